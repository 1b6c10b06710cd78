// A window whose menu bar holds an owner-drawn "Colours" item with a pop-up
// of owner-drawn colour swatches, driven by real input from outside (see
// owner_drawn_menu_xvfb.sh). It writes into the directory named on the
// command line:
//   points   "bar X Y" once shown, "item X Y" once the pop-up is open: the
//            screen points of the bar item and of the "Green" swatch;
//   ownerdrawn-menu.png  the open pop-up with "Green" selected;
//   ownerdrawn-bar.png   the window meanwhile, its bar item pressed;
//   result   "chosen ID" for the command the menu gave.
// It ends with 0 when "Green" was chosen by the mouse and its picture taken.
#include <cstdio>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"

namespace {

constexpr UINT kRed = 501, kGreen = 502, kBlue = 503, kPlain = 504;
constexpr ULONG_PTR kBarData = 0xC0;
constexpr UINT_PTR kShownTimer = 1, kOpenTimer = 2, kPictureTimer = 3, kWatchdogTimer = 9;

std::string g_dir;
HMENU g_bar = nullptr;
HMENU g_colours = nullptr;
bool g_pictureTaken = false;
bool g_pictureQueued = false;
UINT g_chosen = 0;

void Append(const char* file, const std::string& line) {
  const std::string path = g_dir + "/" + file;
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void WritePoint(const char* name, HWND hwnd, HMENU menu, UINT position) {
  RECT r;
  if (!GetMenuItemRect(hwnd, menu, position, &r)) return;
  Append("points", std::string(name) + " " + std::to_string((r.left + r.right) / 2) + " " +
                       std::to_string((r.top + r.bottom) / 2));
}

const char* NameOf(UINT id) {
  switch (id) {
    case kRed:
      return "Red";
    case kGreen:
      return "Green";
    default:
      return "Blue";
  }
}

// A swatch of the item's colour and its name, on the highlight when selected.
void DrawSwatch(const DRAWITEMSTRUCT& d) {
  const bool selected = d.itemState & ODS_SELECTED;
  FillSolidRect(d.hDC, &d.rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (d.itemData == kBarData) {
    RECT text = d.rcItem;
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(d.hDC, "Colours", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  RECT swatch{d.rcItem.left + 20, d.rcItem.top + 5, d.rcItem.left + 40, d.rcItem.bottom - 5};
  FillSolidRect(d.hDC, &swatch, static_cast<COLORREF>(d.itemData));
  FrameRect(d.hDC, &swatch, GetSysColorBrush(COLOR_MENUTEXT));
  RECT text{swatch.right + 8, d.rcItem.top, d.rcItem.right, d.rcItem.bottom};
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawText(d.hDC, NameOf(d.itemID), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      m->itemWidth = m->itemData == kBarData ? 64 : 110;
      if (m->itemData != kBarData) m->itemHeight = 24;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      DrawSwatch(*d);
      if (d->itemID == kGreen && (d->itemState & ODS_SELECTED) && !g_pictureQueued) {
        g_pictureQueued = true;
        SetTimer(hwnd, kPictureTimer, 150, nullptr);
      }
      return TRUE;
    }
    case WM_INITMENUPOPUP:
      if (reinterpret_cast<HMENU>(wParam) == g_colours) SetTimer(hwnd, kOpenTimer, 100, nullptr);
      return 0;
    case WM_TIMER:
      KillTimer(hwnd, wParam);
      if (wParam == kShownTimer) WritePoint("bar", hwnd, g_bar, 0);
      if (wParam == kOpenTimer) WritePoint("item", hwnd, g_colours, 1);
      if (wParam == kPictureTimer) {
        if (HWND popup = GetOpenMenuWindow())
          g_pictureTaken = SaveWindowPng(popup, (g_dir + "/ownerdrawn-menu.png").c_str()) &&
                           SaveWindowPng(hwnd, (g_dir + "/ownerdrawn-bar.png").c_str());
      }
      if (wParam == kWatchdogTimer) {
        std::fprintf(stderr, "no command within the time allowed\n");
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_COMMAND:
      g_chosen = LOWORD(wParam);
      Append("result", "chosen " + std::to_string(g_chosen));
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
    return 2;
  }
  g_dir = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  InstallDefaultPainters();
  RegisterStandardControls();
  WNDCLASS wc;
  wc.lpfnWndProc = DemoProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = "OwnerDrawnMenuDemo";
  RegisterClass(&wc);

  g_colours = CreatePopupMenu();
  AppendMenu(g_colours, MF_OWNERDRAW, kRed, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(RGB(220, 0, 0))));
  AppendMenu(g_colours, MF_OWNERDRAW, kGreen,
             reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(RGB(0, 170, 0))));
  AppendMenu(g_colours, MF_OWNERDRAW, kBlue, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(RGB(0, 0, 220))));
  AppendMenu(g_colours, MF_SEPARATOR, 0, nullptr);
  AppendMenu(g_colours, MF_STRING, kPlain, "&Plain text");
  g_bar = CreateMenu();
  AppendMenu(g_bar, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(g_colours),
             reinterpret_cast<LPCSTR>(kBarData));
  AppendMenu(g_bar, MF_STRING, 600, "&Help");

  HWND w = CreateWindowEx(0, "OwnerDrawnMenuDemo", "Owner-drawn menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                          60, 360, 240, nullptr, nullptr, nullptr, nullptr);
  SetMenu(w, g_bar);
  UpdateWindow(w);
  SetTimer(w, kShownTimer, 300, nullptr);
  SetTimer(w, kWatchdogTimer, 30000, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DestroyMenu(g_bar);
  if (g_chosen != kGreen) {
    std::fprintf(stderr, "chosen %u instead of %u\n", g_chosen, kGreen);
    return 1;
  }
  if (!g_pictureTaken) {
    std::fprintf(stderr, "the selected swatch was never pictured\n");
    return 1;
  }
  return 0;
}
