// Hooks on the popup-menu windows themselves, found through the thread's CBT
// hook: while any menu is open the system's menu animation is off and its
// drop-shadow setting is the toolkit's; a menu drawn by a cool menu gets the
// flat look's borderless frame, the toolkit's own shadow where the system
// draws none, and the screen behind it back when it closes; a click on a
// highlighted expand item expands the menu.
#pragma once

#include <vector>

#include "platform/base/Rect.h"
#include "platform/controls/Menu.h"
#include "uitoolkit/core/WndHook.h"

class CKTCoolMenu;
class CKTDropShadow;
class CKTMemDC;
class CDC;

// The menu window's own messages, used by number.
constexpr UINT MN_SETHMENU_PRIVATE = 0x01E2;    // the menu window repaints its items
constexpr UINT MN_FIRSTMOUSE_PRIVATE = 0x01EB;  // first of the menu window's mouse messages
constexpr UINT MN_LASTMOUSE_PRIVATE = 0x01F0;   // last of them
constexpr UINT WM_THEMECHANGED_PRIVATE = 0x00AF;
constexpr UINT WM_KTMENU_REFRESHITEMS = 0x800A;  // repaint the items after the theme painted
constexpr UINT WM_KTMENU_UPDATESHADOW = 0x800B;  // show the shadow after the menu painted

class CKTMenuWndHook : public CKTWndHook {
 public:
  CKTMenuWndHook();
  ~CKTMenuWndHook() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Saves the screen under the rectangle (null: the window) and its shadow band.
  void CaptureBackground(const CRect* rect);
  // Paints the saved screen back and forgets it.
  void DropBackground();
  void ShowShadow();
  void RemoveShadow();
  BOOL WantsOwnShadow();
  // Reads every item and writes it back unchanged, so the menu repaints it.
  void RefreshItems();

  HMENU m_hMenu = nullptr;
  CKTDropShadow* m_pShadow = nullptr;
  CKTMemDC* m_pBackground = nullptr;
  BOOL m_bShadowSuppressed = FALSE;
  CKTCoolMenu* m_pCoolMenu = nullptr;
  CDC* m_pScreenDC = nullptr;
};

// The hooks of the open popup-menu windows, newest last.
class CKTMenuWndHookList {
 public:
  std::vector<CKTMenuWndHook*> m_hooks;
  CKTMenuWndHook* Newest() const { return m_hooks.empty() ? nullptr : m_hooks.back(); }
};
CKTMenuWndHookList& KTMenuWndHooks();

// The hand-over of the menu handle from a cool menu to the hook of the window
// that shows it: the newest hook still waiting for its menu, or the menu kept
// for the next hook.
extern HMENU ktPendingMenu;
extern CKTMenuWndHook* ktWaitingMenuHook;

// TRUE for windows of the popup-menu class "#32768".
BOOL IsMenuWindow(HWND hwnd);
// The thread's CBT procedure that hooks every popup-menu window.
LRESULT CoolMenuCbtHook(int code, WPARAM wParam, LPARAM lParam);
// Installs the CBT procedure for this thread when none is installed yet; the
// program's start does this once, tests may call it again.
void InstallMenuWindowHooks();
void RemoveMenuWindowHooks();
// The number of live menu-window hooks.
int MenuWindowHookCount();
