// The menu records behind HMENU handles, shared by the menu calls, the
// menu loop and the menu bar.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/controls/Menu.h"

namespace menus {

// The pop-up window's own messages for a mouse button pressed or released on
// an item (wParam: the item, lParam: the point in client coordinates).
constexpr UINT MN_BUTTONDOWN = 0x01ED;
constexpr UINT MN_BUTTONUP = 0x01EF;

struct MenuItem {
  UINT type = 0;   // MFT_ bits
  UINT state = 0;  // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  CString text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

extern std::recursive_mutex g_mutex;
std::shared_ptr<Menu> Find(HMENU h);

// A copy of the menu's items (the loop works on copies: owners may change
// menus from WM_INITMENUPOPUP while they are shown).
inline std::vector<MenuItem> ItemsOf(HMENU h) {
  std::lock_guard lock(g_mutex);
  auto m = Find(h);
  return m ? m->items : std::vector<MenuItem>{};
}

bool Disabled(const MenuItem& it);
bool Separator(const MenuItem& it);

// The menu loop, for a pop-up (TrackPopupMenu) or a menu bar (barIndex >= 0).
struct LoopRequest {
  HWND owner = nullptr;
  HMENU menu = nullptr;
  UINT flags = 0;
  POINT at;
  RECT exclude{};
  bool hasExclude = false;
  bool bar = false;
  int barIndex = -1;
  bool keyboard = false;
  // Alt alone and F10: the bar item is only lit; Down, Return or its mnemonic drops its pop-up.
  bool lightOnly = false;
};
UINT RunMenuLoop(const LoopRequest& request, bool* shown);

HWND OpenMenuWindow();
// The bar item the running menu loop of this window lights, or -1; *open
// tells whether its pop-up is down (the item then shows pressed).
int ActiveBarItem(HWND owner, bool* open);
bool EndActiveMenu();
bool ActiveItemRect(HMENU menu, UINT position, RECT* rect);

// Menu bar layout of a window, in window coordinates.
std::vector<RECT> MenuBarItemRects(HWND hwnd);
HFONT MenuFont();
int MenuBarHeight();
void PaintMenuBar(HWND hwnd, int hot, bool pressed);

}  // namespace menus
