// Pictures of an open owner-drawn popup menu: command images, a shortcut,
// a disabled item, a check mark and a radio dot, a submenu, the expand item
// that hides the rarely used commands, the hot item and the toolkit's drop
// shadow, in the flat and in the classic look. Written as PNG files into the
// folder named on the command line, offscreen and under Xvfb alike.
#include <cstdio>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/menus/MenuImages.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuWndHook.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

constexpr UINT kNew = 100, kOpen = 101, kSave = 102, kCut = 103, kWrap = 104, kLarge = 105, kSmall = 106,
               kRare = 107, kExit = 108;
constexpr UINT_PTR kShotTimer = 9;

std::string g_path;
int g_failures = 0;
RECT g_area{20, 20, 420, 340};

void Settle() {
  for (int round = 0; round < 3; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

// The owner: a window with lines of text, so that the shadow has something to darken.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillSolidRect(dc, &client, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(ktAfxData->m_font));
    SetBkMode(dc, TRANSPARENT);
    for (int line = 0; line < 20; ++line) {
      RECT r{8, 4 + 16 * line, client.right, 20 + 16 * line};
      DrawText(dc, "Lighting network commissioning: panels, dimmers and scenes.", -1, &r,
               DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Takes the picture once the popup and its shadow are on the screen, then closes the menu.
void CALLBACK_Shoot(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  HDC screen = GetDC(nullptr);
  const QImage picture =
      DcImage(screen)->copy(g_area.left, g_area.top, g_area.right - g_area.left, g_area.bottom - g_area.top);
  ReleaseDC(nullptr, screen);
  if (!picture.save(QString::fromStdString(g_path), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", g_path.c_str());
    ++g_failures;
  }
  PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

// Selects the second item and shoots once the loop runs.
class Script : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      PostMessage(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
      PostMessage(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
      SetTimer(m_hWnd, kShotTimer, 300, CALLBACK_Shoot);
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};

HMENU BuildMenu() {
  HMENU view = CreatePopupMenu();
  AppendMenu(view, MF_STRING | MF_CHECKED, kLarge, "&Large icons");
  AppendMenu(view, MF_STRING, kSmall, "&Small icons");
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kNew, "&New\tCtrl+N");
  AppendMenu(menu, MF_STRING, kOpen, "&Open...\tCtrl+O");
  AppendMenu(menu, MF_STRING | MF_GRAYED, kSave, "&Save\tCtrl+S");
  AppendMenu(menu, MF_STRING, kCut, "Cu&t\tCtrl+X");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING | MF_CHECKED, kWrap, "&Word wrap");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  AppendMenu(menu, MF_STRING, kRare, "&Rarely used");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kExit, "E&xit");
  CheckMenuRadioItem(view, kLarge, kSmall, kLarge, MF_BYCOMMAND);
  return menu;
}

void Shoot(HWND owner, CKTCoolMenu* cool, bool flat, const std::string& path) {
  ktAfxData->m_bFlatLook = flat ? TRUE : FALSE;
  g_path = path;
  HMENU menu = BuildMenu();
  Script script;
  script.HookWindow(owner);
  {
    CKTPopupMenu popup;
    popup.Attach(menu);
    popup.TrackPopupMenuEx(0, 60, 50, owner, nullptr, FALSE);
  }
  script.HookWindow(static_cast<HWND>(nullptr));
  Settle();
  (void)cool;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  KTGlobalData();
  InstallMenuWindowHooks();
  WNDCLASS wc;
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = "MenuShotOwner";
  RegisterClass(&wc);
  HWND owner =
      CreateWindowEx(0, "MenuShotOwner", "", WS_POPUP, g_area.left, g_area.top, g_area.right - g_area.left,
                     g_area.bottom - g_area.top, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(owner, SW_SHOWNA);
  Settle();

  CKTCoolMenu cool;
  cool.HookWindow(owner);
  HBITMAP strip = MakeCommandStrip();
  const UINT ids[] = {kNew, kOpen, kSave, kCut};
  cool.AddImages(strip, ids, 4);
  DeleteObject(strip);
  cool.AddHiddenCommand(kRare);

  Shoot(owner, &cool, true, out + "/cool-menu-flat.png");
  Shoot(owner, &cool, false, out + "/cool-menu-classic.png");
  cool.HookWindow(static_cast<HWND>(nullptr));
  DestroyWindow(owner);
  StopQtHost();
  return g_failures;
}
