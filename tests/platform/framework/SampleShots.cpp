// Draws the sample program's window, its values dialog, both pages of its
// options sheet and a message box, and writes each as a PNG file into the
// folder named on the command line. Run under Xvfb for pictures as a person
// sees them, or offscreen.
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/StandardDialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Registry.h"

namespace {

std::string g_out;
int g_failures = 0;

// A bar of the plain control-bar look: borders, gripper, a fixed thickness.
class CSampleBar : public CControlBar {
 public:
  explicit CSampleBar(int thickness) : m_thickness(thickness) {}
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override {
    const SIZE along = CControlBar::CalcFixedLayout(stretch, horizontal);
    return horizontal ? SIZE{along.cx, m_thickness} : SIZE{m_thickness, along.cy};
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

 private:
  int m_thickness;
};

void Shot(HWND hwnd, const char* name) {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessage(&m);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  std::string path = g_out + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  } else {
    std::printf("%s\n", path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  RegSetStoreFolder(g_out.c_str());
  InstallDialogMessageBoxes();
  InstallStandardCommonDialogs();
  // The file dialog looks into a folder both runs share, so their pictures agree.
  std::string files = g_out + "/../files";
  MakeDirectories(files.c_str());
  for (const char* name : {"/rig.smp", "/show.smp", "/notes.txt"}) {
    CFile f;
    if (f.Open((files + name).c_str(), CFile::modeCreate | CFile::modeWrite)) f.Close();
  }
  MakeDirectories((files + "/archive").c_str());
  if (chdir(files.c_str()) != 0) return 1;
  int code = 0;
  {
    CSampleApp app;
    app.m_argc = 1;
    app.m_argv = argv;
    if (!app.InitInstance()) return 1;
    CFrameWnd* frame = app.Frame();
    frame->MoveWindow(RECT{40, 40, 520, 360});
    CSampleDoc* doc = app.Document();
    doc->m_count = 42;
    doc->m_name = "Stage lights";
    doc->m_enabled = 1;
    doc->m_interval = 15;
    doc->m_grid = 1;
    doc->SetTitle("show.smp");
    doc->UpdateAllViews(nullptr);
    app.OnIdle(0);
    Shot(frame->m_hWnd, "sample-window.png");

    // Each modal window takes its picture when it first waits for input, then closes.
    std::function<void(CWnd*)> next;
    SetModalIdleHook([&](CWnd* w) {
      auto step = std::move(next);
      next = nullptr;
      if (step)
        step(w);
      else
        w->SendMessage(WM_CLOSE);
    });
    next = [](CWnd* d) {
      Shot(d->m_hWnd, "sample-dialog.png");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    frame->SendMessage(WM_COMMAND, ID_EDIT_VALUES, 0);
    next = [&next](CWnd* s) {
      Shot(s->m_hWnd, "sample-sheet-general.png");
      static_cast<CPropertySheet*>(s)->SetActivePage(1);
      next = [](CWnd* s2) {
        Shot(s2->m_hWnd, "sample-sheet-display.png");
        s2->SendMessage(WM_COMMAND, IDCANCEL, 0);
      };
    };
    frame->SendMessage(WM_COMMAND, ID_EDIT_OPTIONS, 0);
    next = [](CWnd* b) {
      Shot(b->m_hWnd, "sample-message.png");
      b->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    AfxMessageBox("Save changes to show.smp?", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    next = [](CWnd* f) {
      Shot(f->m_hWnd, "sample-file-dialog.png");
      f->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    // The print dialog and the print preview of the view, on A4.
    app.m_printSetup.paper = PaperSize::A4;
    app.m_printSetup.orientation = PageOrientation::Portrait;
    next = [](CWnd* p) {
      Shot(p->m_hWnd, "sample-print-dialog.png");
      p->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    next = [&next](CWnd* p) {
      Shot(p->m_hWnd, "sample-print-preview.png");
      p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREVIEW_ZOOM_IN, BN_CLICKED), 0);
      next = [](CWnd* p2) {
        Shot(p2->m_hWnd, "sample-print-preview-zoomed.png");
        p2->SendMessage(WM_COMMAND, IDCANCEL, 0);
      };
    };
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    SetModalIdleHook(nullptr);

    // A frame with a bar on each side and a status bar, laid out around its view.
    auto* bars = new CFrameWnd;
    bars->CreateEx(0, nullptr, "Control bars", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60, 60, 360,
                   240, nullptr, nullptr);
    CSampleBar top(26), left(28), right(22);
    CStatusBar status;
    top.Create(bars, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_3D, AFX_IDW_TOOLBAR);
    status.Create(bars);
    const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
    status.SetIndicators(panes, 2);
    status.SetPaneText(0, "Ready");
    left.Create(bars, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER, AFX_IDW_TOOLBAR + 0x10);
    right.Create(bars, WS_CHILD | WS_VISIBLE | CBRS_RIGHT | CBRS_BORDER_3D, AFX_IDW_TOOLBAR + 0x11);
    CWnd view;
    view.CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, bars,
                  AFX_IDW_PANE_FIRST);
    bars->RecalcLayout();
    Shot(bars->m_hWnd, "sample-bars.png");
    bars->DestroyWindow();

    doc->SetModifiedFlag(FALSE);
    app.CloseAllDocuments(FALSE);
    code = g_failures ? 1 : 0;
  }
  StopQtHost();
  return code;
}
