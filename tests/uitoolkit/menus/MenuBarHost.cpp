// A frame whose menu is a toolkit menu bar, its popups drawn by a cool menu
// with command images, for the pictures and for the test with real keys.
//
//   uitoolkit_menubar_host --picture FOLDER
//       writes pictures of the frame with the "File" popup open, flat and classic, and ends;
//   uitoolkit_menubar_host
//       runs, reporting on standard output "ready" and then "command ID" for
//       every command the frame gets, until it is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/menus/MenuImages.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuBar.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

constexpr UINT kNew = 200, kOpen = 201, kSave = 202, kExit = 203, kCut = 210, kUndo = 211, kWrap = 212,
               kAbout = 230, kRare = 204;

// The frame reports its commands; the menu bar sees every key before it is dispatched.
class HostFrame : public CFrameWnd {
 public:
  // Every command is there, except "Save", which has nothing to save.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    // This class has no handlers for its commands, and the framework greys items whose commands
    // nobody handles. Answering the update request here keeps them enabled.
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->Enable(id != kSave);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    std::printf("command %u\n", static_cast<unsigned>(LOWORD(wParam)));
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the
    // command in time.
    std::fflush(stdout);
    // Posted, so that the frame is closed only after this command has been dealt with.
    if (LOWORD(wParam) == kExit) PostMessage(WM_CLOSE);
    return TRUE;
  }
};

// The caller gets one handle: popups appended to a menu belong to it and are destroyed with it.
HMENU BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, kNew, "&New\tCtrl+N");
  AppendMenu(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
  AppendMenu(file, MF_STRING | MF_GRAYED, kSave, "&Save\tCtrl+S");
  AppendMenu(file, MF_STRING, kRare, "&Properties");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, kExit, "E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, kUndo, "&Undo\tCtrl+Z");
  AppendMenu(edit, MF_STRING, kCut, "Cu&t\tCtrl+X");
  AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenu(edit, MF_STRING | MF_CHECKED, kWrap, "&Word wrap");
  HMENU help = CreatePopupMenu();
  AppendMenu(help, MF_STRING, kAbout, "&About Kestrune...");
  HMENU menu = CreateMenu();
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
  return menu;
}

// Dispatching and painting can cause further messages, so the host's events, the queue and the
// redraw are gone through three times. A WM_QUIT found on the way is dropped.
void Settle() {
  for (int round = 0; round < 3; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

// A timer callback has no parameter for data of its own, so the file name, the screen area and the
// count of failed saves are shared through globals.
std::string g_picture;
RECT g_area;
int g_failures = 0;

void CALLBACK_Shoot(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // Timers repeat, so this one is stopped first to take just one picture per popup.
  KillTimer(hwnd, id);
  HDC screen = GetDC(nullptr);
  const QImage picture =
      DcImage(screen)->copy(g_area.left, g_area.top, g_area.right - g_area.left, g_area.bottom - g_area.top);
  ReleaseDC(nullptr, screen);
  if (!picture.save(QString::fromStdString(g_picture), "PNG")) ++g_failures;
  // Escape closes the popup, which lets the blocked TrackPopup call in main return.
  PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Moves to the "Open" item and shoots once the popup is open.
class Shooter : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      // The first Down selects "New", the second "Open". The keys wait in the queue until the menu
      // loop fetches them, and the timer gives the popup 300 milliseconds to be drawn.
      PostMessage(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
      PostMessage(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
      SetTimer(m_hWnd, 7, 300, CALLBACK_Shoot);
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* pictures = nullptr;
  // The bound leaves room for the folder: "--picture" as the last argument is ignored, and the
  // program runs in its interactive mode.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--picture") == 0) pictures = argv[i + 1];
  // The host is told of one argument, the program's name, so it does not see this program's own
  // options.
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  KTGlobalData();
  InstallMenuWindowHooks();
  ktAfxData->m_bFlatLook = TRUE;

  // Made with new because the frame deletes itself when its window is destroyed.
  auto* frame = new HostFrame;
  if (!frame->CreateEx(0, nullptr, "Menu bar sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 460, 300,
                       nullptr, nullptr))
    return 1;
  CWnd view;
  // The pane id makes the frame fit this window into the space the bars leave, so the size of 10
  // by 10 is only a start.
  view.CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, frame,
                AFX_IDW_PANE_FIRST);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  CKTMenuBar bar;
  bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER, 0xE81F);
  bar.EnableDocking(CBRS_ALIGN_ANY);
  bar.SetMDIMenu(BuildMenu(), nullptr);
  // Docking comes after both the frame and the bar have enabled it and after the bar has its menu.
  frame->DockControlBar(&bar);
  frame->RecalcLayout();

  CKTCoolMenu cool;
  cool.Install(frame);
  HBITMAP strip = MakeCommandStrip();
  const UINT ids[] = {kNew, kOpen, kSave, kCut};
  cool.AddImages(strip, ids, 4);
  DeleteObject(strip);
  Settle();

  int code = 0;
  if (pictures) {
    ::SetActiveWindow(frame->m_hWnd);
    RECT wr;
    ::GetWindowRect(frame->m_hWnd, &wr);
    // The area reaches 60 pixels past the frame's right edge: a frame 460 wide gives a picture 520
    // wide.
    g_area = RECT{wr.left, wr.top, wr.right + 60, wr.bottom};
    Shooter shooter;
    shooter.HookWindow(frame->m_hWnd);
    for (const bool flat : {true, false}) {
      ktAfxData->m_bFlatLook = flat ? TRUE : FALSE;
      // Changing the flag repaints nothing by itself, so the frame, its border and its children
      // are redrawn before the popup opens.
      RedrawWindow(frame->m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      Settle();
      g_picture = std::string(pictures) + (flat ? "/menubar-flat.png" : "/menubar-classic.png");
      // Does not return until the popup has closed, so the file name has to be set before it. Item
      // 1 is "File".
      bar.TrackPopup(1);
      Settle();
    }
    shooter.HookWindow(static_cast<HWND>(nullptr));
    code = g_failures;
    cool.HookWindow(static_cast<HWND>(nullptr));
    frame->DestroyWindow();
  } else {
    // Where the bar's items are on the screen, for the mouse.
    for (size_t i = 0; i < bar.m_items.size(); ++i) {
      auto* button = dynamic_cast<CKTMenuBarButton*>(bar.m_items[i].get());
      if (!button) continue;
      // The rectangle is in the bar's client coordinates; its two corners are converted to the
      // screen one after the other.
      CRect r = bar.GetItemRect(static_cast<int>(i));
      ::ClientToScreen(bar.m_hWnd, reinterpret_cast<POINT*>(&r.left));
      ::ClientToScreen(bar.m_hWnd, reinterpret_cast<POINT*>(&r.right));
      std::printf("item %d %ld %ld %ld %ld\n", button->m_nPosition, static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
    }
    // Printed after the item lines, so a reader that sees it already has all the positions.
    std::printf("ready\n");
    std::fflush(stdout);
    const HWND window = frame->m_hWnd;  // the frame deletes itself when closed
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
      // The bar gets each message first, and one it takes is neither translated nor dispatched.
      if (bar.TranslateFrameMessage(&m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
      // Tests the saved handle and not the frame object, which may be gone by now, so the loop
      // also ends without a WM_QUIT.
      if (!::IsWindow(window)) break;
    }
    cool.HookWindow(static_cast<HWND>(nullptr));
  }
  StopQtHost();
  return code;
}
