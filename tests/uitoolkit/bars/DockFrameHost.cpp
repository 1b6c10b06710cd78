// A toolkit frame with toolbars and docking windows, for the pictures and for
// the test with the real mouse: "Standard" and "Edit" toolbars at the top,
// the "Project" and "Properties" docking windows sharing the left side,
// "Output" at the bottom.
//
//   uitoolkit_dock_host --picture FILE [docked|floating-toolbar|floating-window]
//       writes a picture of the frame (and its floating frames) and ends;
//   uitoolkit_dock_host
//       runs, reporting on standard output, one line each:
//         ready
//         bar NAME DOCKBAR LEFT TOP RIGHT BOTTOM   (screen; DOCKBAR the dock bar id, 0 hidden)
//         end                                      (after the bars, whenever any moved)
//       until it is closed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// A toolbar stand-in: a toolkit bar of a fixed length with a row of button faces.
class CSampleBar : public CKTControlBar {
 public:
  explicit CSampleBar(int buttons) : m_buttons(buttons) {}
  BOOL Create(CWnd* parent, const char* name, DWORD style, UINT id) {
    if (!CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id)) return FALSE;
    SetWindowText(name);
    return TRUE;
  }
  // The size is the button row plus the borders. CalcInsideRect shrinks an empty rectangle, which
  // leaves left greater than right, so left minus right is the width the borders take. Seven
  // buttons lying flat give 7 * 23 = 161 by 22 before that is added.
  SIZE CalcDynamicLayout(int, DWORD mode) override {
    const bool horz = (mode & LM_HORZ) != 0;
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    const LONG along = m_buttons * 23, across = 22;
    SIZE size = horz ? SIZE{along, across} : SIZE{across, along};
    size.cx += inside.left - inside.right;
    size.cy += inside.top - inside.bottom;
    return size;
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  BOOL WantsFullWindowDrag() override { return TRUE; }
  void DoPaint(HDC dc) override {
    CRect r;
    GetClientRect(&r);
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CalcInsideRect(r, horz);
    for (int i = 0; i < m_buttons; ++i) {
      // Each face is 16 pixels square, set 3 pixels into a cell 23 pixels long, so button 2 of a
      // flat bar starts 2 * 23 + 3 = 49 pixels from the inside edge. A standing bar steps along y
      // instead.
      const int x = horz ? r.left + i * 23 + 3 : r.left + 3, y = horz ? r.top + 3 : r.top + i * 23 + 3;
      ::FillSolidRect(dc, x, y, 16, 16, ktAfxData->m_clrBtnShadow);
      ::FillSolidRect(dc, x + 1, y + 1, 14, 14, i % 2 ? RGB(0, 128, 128) : RGB(128, 0, 0));
    }
  }

 private:
  int m_buttons;
};

// The child of a docking window: a white pane with its name.
class CPane : public CWnd {
 public:
  // Only WM_PAINT is handled here. Returning 0 keeps the base class from painting again, and
  // EndPaint must be reached, since it closes what BeginPaint opened.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT r;
      ::GetClientRect(m_hWnd, &r);
      ::FillSolidRect(dc, &r, RGB(255, 255, 255));
      ::SelectObject(dc, ktAfxData->m_font.m_hObject);
      ::SetBkMode(dc, TRANSPARENT);
      const CString text = GetWindowText();
      r.left += 4;
      r.top += 4;
      ::DrawText(dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_NOPREFIX);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct Named {
  const char* name;
  CControlBar* bar;
};
// The pointers are borrowed: the bars are locals of main, so the list may be read only while main
// is running.
std::vector<Named> g_bars;

std::string State() {
  std::string out;
  for (const Named& n : g_bars) {
    CRect r;
    n.bar->GetWindowRect(&r);
    // A hidden bar reports 0 even while it still belongs to a dock bar, so a reader can tell
    // hidden from docked by this number alone.
    const int dock = n.bar->IsWindowVisible() && n.bar->m_pDockBar ? n.bar->m_pDockBar->GetDlgCtrlID() : 0;
    char line[160];
    std::snprintf(line, sizeof line, "bar %s %d %d %d %d %d\n", n.name, dock, r.left, r.top, r.right, r.bottom);
    out += line;
  }
  return out + "end\n";
}

bool SavePicture(CFrameWnd* frame, const char* path) {
  // The frame comes first in the list, so the floating frames are drawn over it and not under it.
  std::vector<HWND> windows{frame->m_hWnd};
  for (const Named& n : g_bars)
    if (n.bar->IsFloating() && n.bar->m_pDockBar && n.bar->IsWindowVisible())
      windows.push_back(::GetParent(n.bar->m_pDockBar->m_hWnd));
  CRect all(0, 0, 0, 0);
  for (HWND w : windows) {
    CRect r;
    ::GetWindowRect(w, &r);
    ::UnionRect(&all, all.IsRectEmpty() ? &r : &all, &r);
  }
  ::InflateRect(&all, 10, 10);
  // The picture is as large as the union of the windows with its 10 pixel margin. Each window is
  // drawn relative to the union's corner: with the frame leftmost at x = 60 the union starts at
  // 50, and the frame lands at x = 10.
  QImage picture(all.Width(), all.Height(), QImage::Format_RGB32);
  picture.fill(ColorToPixel(GetSysColor(COLOR_APPWORKSPACE)));
  QPainter painter(&picture);
  for (HWND w : windows) {
    CRect r;
    ::GetWindowRect(w, &r);
    painter.drawImage(QPoint(r.left - all.left, r.top - all.top), ComposeWindow(w));
  }
  // The painter has to let go of the image before the image is written out.
  painter.end();
  return picture.save(path, "PNG");
}

// Each pass empties the queue, and the repeats pick up messages that arrive afterwards. A quit
// message is removed without being dispatched, so draining cannot end the program.
void Drain() {
  MSG m;
  for (int i = 0; i < 3; ++i)
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
}

}  // namespace

int main(int argc, char** argv) {
  const char* picture = nullptr;
  std::string scene = "docked";
  // The bound i + 1 < argc means a trailing --picture without a file name is ignored. The scene
  // after the file name is optional and stays "docked" when absent.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--picture") == 0) {
      picture = argv[i + 1];
      if (i + 2 < argc) scene = argv[i + 2];
    }
  // The host is told of one argument, the program name, so it does not see the picture options.
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  ktAfxData->m_bFlatLook = TRUE;

  auto* frame = new CKTFrameWnd;
  if (!frame->CreateEx(0, nullptr, "Toolkit docking sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 760, 520,
                       nullptr, nullptr))
    return 1;
  CPane view;
  view.CreateEx(WS_EX_CLIENTEDGE, nullptr, "View", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame,
                AFX_IDW_PANE_FIRST);
  const DWORD barStyle = CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY;
  CSampleBar standard(7), edit(4);
  standard.Create(frame, "Standard", barStyle, AFX_IDW_TOOLBAR);
  edit.Create(frame, "Edit", barStyle, AFX_IDW_TOOLBAR + 1);
  CKTDockWindow project, properties, output;
  const DWORD windowStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER;
  project.Create(frame, 0xE820, "Project", SIZE{190, 100}, windowStyle | CBRS_ALIGN_LEFT, 0x23);
  properties.Create(frame, 0xE821, "Properties", SIZE{190, 100}, windowStyle | CBRS_ALIGN_LEFT, 0x23);
  output.Create(frame, 0xE822, "Output", SIZE{300, 110}, windowStyle | CBRS_ALIGN_BOTTOM, 0x23);
  CPane panes[3];
  CKTDockWindow* windows[3] = {&project, &properties, &output};
  for (int i = 0; i < 3; ++i) {
    panes[i].CreateEx(0, nullptr, windows[i]->GetWindowText(), WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10},
                      windows[i], 100);
    windows[i]->SetChild(&panes[i]);
  }
  // The bars enter the list before docking is enabled, because the loop below walks it, as State
  // and SavePicture do later.
  g_bars = {{"Standard", &standard}, {"Edit", &edit}, {"Project", &project}, {"Properties", &properties},
            {"Output", &output}};
  frame->EnableDocking(CBRS_ALIGN_ANY);
  for (const Named& n : g_bars) n.bar->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&standard);
  // The first argument ends up after the second in the same row, so Edit stands to the right of
  // Standard.
  frame->DockControlBarLeftOf(&edit, &standard);
  frame->DockControlBar(&project);
  // Properties is docked on the left on its own first, and moved in beside Project only after a
  // layout has run.
  frame->DockControlBar(&properties, AFX_IDW_DOCKBAR_LEFT);
  frame->DockControlBar(&output);
  frame->RecalcLayout();
  // Project and Properties share one column at the left.
  frame->DockControlBarLeftOf(&properties, &project);
  frame->RecalcLayout();
  Drain();

  if (scene == "floating-toolbar") {
    frame->FloatControlBar(&edit, POINT{520, 130});
  } else if (scene == "floating-window") {
    // The floating size is put back before the window is floated, so that its frame is not built
    // around the docked size.
    output.RestoreFloatSize();
    frame->FloatControlBar(&output, POINT{520, 330});
  }
  frame->RecalcLayout();
  Drain();

  // The caption buttons take their states as the idle update gives them.
  frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  int code = 0;
  if (picture) {
    for (int i = 0; i < 5; ++i) Drain();
    ::SetActiveWindow(frame->m_hWnd);
    // The frame and the floating frames are redrawn at once, so the picture does not catch a
    // window whose painting is still pending.
    std::vector<HWND> all{frame->m_hWnd};
    for (const Named& n : g_bars)
      if (n.bar->IsFloating() && n.bar->m_pDockBar) all.push_back(::GetParent(n.bar->m_pDockBar->m_hWnd));
    for (HWND w : all)
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    code = SavePicture(frame, picture) ? 0 : 1;
    frame->DestroyWindow();
  } else {
    std::printf("ready\n");
    std::string last;
    // The state is reported whenever it changes, looked at every 50 ms.
    frame->SetTimer(1, 50);
    // The handle is kept apart from the frame object, because dispatching a message may destroy
    // the window, and then only the handle may be asked about.
    const HWND window = frame->m_hWnd;
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      // This check comes before State, which would otherwise ask bars whose windows went with the
      // frame.
      if (!::IsWindow(window)) break;
      if (m.message == WM_TIMER) {
        const std::string now = State();
        // The whole text is compared, so a change in one bar reports all of them. The first timer
        // message reports too, since nothing was kept before it.
        if (now != last) {
          std::fputs(now.c_str(), stdout);
          // Without the flush a reader at the other end of a pipe would get the lines only when
          // the buffer fills.
          std::fflush(stdout);
          last = now;
        }
      }
    }
  }
  StopQtHost();
  return code;
}
