// A frame with docking bars for the pictures and for the tests with the real
// mouse: "Tools" docked at the top, "Palette" at the left, "Colours" floating,
// and a status bar. Every bar may dock on any side.
//
//   platform_framework_docking_host --picture FILE
//       writes a picture of the frame with its floating bar and ends;
//   platform_framework_docking_host
//       runs, reporting on standard output, one line each:
//         ready
//         bar NAME DOCKBAR LEFT TOP RIGHT BOTTOM   (screen; DOCKBAR the dock bar id)
//         end                                      (after the bars, whenever any moved)
//       until it is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include <QImage>
#include <QPainter>

#include "platform/controls/Controls.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/framework/StatusBar.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

// A bar of a fixed length and thickness with its name written along it.
class CNamedBar : public CControlBar {
 public:
  CNamedBar(int length, int thickness) : m_length(length), m_thickness(thickness) {}
  BOOL Create(CWnd* parent, const char* name, DWORD style, UINT id) {
    if (!CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id)) return FALSE;
    SetWindowText(name);
    return TRUE;
  }
  SIZE CalcDynamicLayout(int, DWORD mode) override {
    SIZE size = (mode & LM_HORZ) ? SIZE{m_length, m_thickness} : SIZE{m_thickness, m_length};
    // Room for the gripper and borders around the face.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, (mode & LM_HORZ) != 0);
    size.cx += inside.left - inside.right;
    size.cy += inside.top - inside.bottom;
    return size;
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  void DoPaint(HDC dc) override {
    CControlBar::DoPaint(dc);
    CRect r;
    GetClientRect(&r);
    CalcInsideRect(r, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const CString name = GetWindowText();
    if (m_dwStyle & CBRS_ORIENT_HORZ)
      DrawText(dc, name, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    else  // standing, the bar shows its initial
      DrawText(dc, name.Left(1), -1, &r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
  }

 private:
  int m_length;
  int m_thickness;
};

CNamedBar* g_bars[3] = {};

std::string State() {
  std::string out;
  for (CNamedBar* bar : g_bars) {
    CRect r;
    bar->GetWindowRect(&r);
    const int dock = bar->m_pDockBar ? bar->m_pDockBar->GetDlgCtrlID() : 0;
    char line[160];
    std::snprintf(line, sizeof line, "bar %s %d %d %d %d %d\n", static_cast<const char*>(bar->GetWindowText()),
                  dock, r.left, r.top, r.right, r.bottom);
    out += line;
  }
  return out + "end\n";
}

// The frame and its floating frames as they lie on the screen, over the desktop.
bool SavePicture(CFrameWnd* frame, const char* path) {
  std::vector<HWND> windows{frame->m_hWnd};
  for (CNamedBar* bar : g_bars)
    if (bar->IsFloating() && bar->m_pDockBar) windows.push_back(::GetParent(bar->m_pDockBar->m_hWnd));
  CRect all(0, 0, 0, 0);
  for (HWND w : windows) {
    CRect r;
    ::GetWindowRect(w, &r);
    ::UnionRect(&all, all.IsRectEmpty() ? &r : &all, &r);
  }
  all.left -= 10, all.top -= 10, all.right += 10, all.bottom += 10;
  QImage picture(all.Width(), all.Height(), QImage::Format_RGB32);
  picture.fill(ColorToPixel(GetSysColor(COLOR_APPWORKSPACE)));
  QPainter painter(&picture);
  for (HWND w : windows) {
    CRect r;
    ::GetWindowRect(w, &r);
    painter.drawImage(QPoint(r.left - all.left, r.top - all.top), ComposeWindow(w));
  }
  painter.end();
  return picture.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  const char* picture = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--picture") == 0) picture = argv[i + 1];
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();

  auto* frame = new CFrameWnd;
  if (!frame->CreateEx(0, nullptr, "Docking sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 480, 320, nullptr,
                       nullptr))
    return 1;
  CWnd view;
  view.CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame,
                AFX_IDW_PANE_FIRST);
  CStatusBar status;
  status.Create(frame);
  const UINT panes[] = {ID_SEPARATOR};
  status.SetIndicators(panes, 1);
  status.SetPaneText(0, "Ready");
  CNamedBar tools(120, 22), palette(110, 22), colours(100, 22);
  tools.Create(frame, "Tools", CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_BORDER_3D, AFX_IDW_TOOLBAR);
  palette.Create(frame, "Palette", CBRS_LEFT | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_BORDER_3D, AFX_IDW_TOOLBAR + 1);
  colours.Create(frame, "Colours", CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_BORDER_3D, AFX_IDW_TOOLBAR + 2);
  g_bars[0] = &tools;
  g_bars[1] = &palette;
  g_bars[2] = &colours;
  frame->EnableDocking(CBRS_ALIGN_ANY);
  for (CNamedBar* bar : g_bars) bar->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&tools);
  frame->DockControlBar(&palette);
  frame->FloatControlBar(&colours, POINT{440, 150});
  frame->RecalcLayout();

  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessage(&m);
  int code = 0;
  if (picture) {
    ::SetActiveWindow(frame->m_hWnd);
    for (HWND w : {frame->m_hWnd, ::GetParent(colours.m_pDockBar->m_hWnd)})
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    code = SavePicture(frame, picture) ? 0 : 1;
    frame->DestroyWindow();
  } else {
    std::printf("ready\n");
    std::string last;
    // The state is reported whenever it changes, looked at every 50 ms.
    frame->SetTimer(1, 50);
    const HWND window = frame->m_hWnd;  // the frame deletes itself when closed
    while (GetMessage(&m, nullptr, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      if (!::IsWindow(window)) break;
      if (m.message == WM_TIMER) {
        const std::string now = State();
        if (now != last) {
          std::fputs(now.c_str(), stdout);
          std::fflush(stdout);
          last = now;
        }
      }
    }
  }
  StopQtHost();
  return code;
}
