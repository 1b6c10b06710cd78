// The menu bar: a dockable control bar that shows a frame's menu as a row
// (or, docked left or right, a column of rotated texts) of buttons, opens
// their popups by mouse and keyboard (Alt, F10, mnemonics, arrows between
// popups), and in an MDI frame carries the maximized child's icon and
// buttons and keeps the list of children in the window menu. Two hooks
// follow the frame and the MDI client for it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/controls/Menu.h"
#include "platform/framework/ImageList.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/menus/MenuBarItem.h"

class CKTMBarWndHook;
class CKTMBarMDIWndHook;
class CKTPopupMenu;

class CKTMenuBar : public CKTControlBar {
  DECLARE_DYNAMIC(CKTMenuBar)
 public:
  CKTMenuBar();
  ~CKTMenuBar() override;

  // Overrides of the bars.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  INT_PTR OnToolHitTest(POINT point, TOOLINFO* ti) const override { return -1; }
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;
  BOOL IsDockedHorizontal() const override;
  BOOL IsFloating() const override;
  COLORREF GetBackColor() const override;
  BOOL GetBandInfo(REBARBANDINFO* info, BOOL horz) override;
  void OnBandLayout(WPARAM horz, LPARAM data) override;
  BOOL WantsFullWindowDrag() override { return TRUE; }
  BOOL OnStartDrag(LPARAM size) override;

  virtual BOOL TranslateFrameMessage(MSG* msg);
  virtual BOOL Create(CWnd* parent, DWORD style, UINT id);
  virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect borders, UINT id);
  virtual BOOL HideCommand(UINT id);
  virtual BOOL HideCommands(const UINT* ids, int count);
  virtual POINT GetPopupPosition(CRect* itemRect, TPMPARAMS* params);
  virtual void UpdateWindowMenu();
  virtual BOOL OnMDIButtonMouse(UINT message, UINT flags, int x, int y);
  virtual int HitTest(int x, int y, const int* first, const int* last);
  virtual BOOL OnMenuFilterMessage(MSG* msg, BOOL clientPoint);
  virtual int GetTrackingState(int* item);
  virtual void RefreshWindowMenu() { UpdateWindowMenu(); }
  virtual void ShowMDIButtonTip(int x, int y, int type);

  BOOL LoadMenuBar(LPCTSTR name);
  BOOL LoadMenuBar(UINT id);
  HMENU SetMDIMenu(HMENU menu, HMENU windowMenu);
  HMENU GetMenu() const { return m_hMenu; }
  void UpdateMaximizedChild(BOOL redraw);
  void NoteMenuSelect(HMENU menu, UINT item);
  // The window of an in-place server that owns the menu a message concerns, or null.
  HWND GetMenuMessageTarget(BOOL* send, UINT message, WPARAM wParam, LPARAM lParam);
  void LayoutItems(BOOL horz);
  CRect GetItemRect(int item) const;
  void DrawItem(CDC* dc, int item);
  void DrawMDIButton(CDC* dc, const CRect& rect, int glyph, int item);
  void SetTrackingMode(int mode, int item);
  void TrackPopup(int item);
  void RequestPopup(int item);
  int GetNextItem(int item, BOOL backwards) const;
  void SetShowMnemonics(BOOL show);
  void SetHoverTimer(UINT delay, UINT id) {
    m_nHoverDelay = delay;
    m_nHoverTimerId = id;
  }
  int WrapItems(int length);
  void SizeToLength(int length, BOOL horz);
  SIZE CalcLayout(DWORD mode, int length);
  int GetRowLength(BOOL horz) const;
  // TRUE while the bar is being dragged to another place.
  BOOL Dragging() const;
  SIZE GetExtent() const;
  // The layout refresh after a change of the menu or the state.
  void RefreshLayout();
  void ResetTracking();

  // The frame's, the MDI client's and the active child's windows.
  HWND GetMDIClient() const { return m_hWndMDIClient; }
  HWND GetActiveChild(BOOL* maximized) const;
  CWnd* GetOwnerWindow() const;
  BOOL IsMenuItemIndex(int item) const { return item >= 1 && item < static_cast<int>(m_items.size()) - 3; }
  BOOL IsMDIButtonIndex(int item) const {
    return item >= static_cast<int>(m_items.size()) - 3 && item < static_cast<int>(m_items.size());
  }

  std::vector<std::unique_ptr<CKTMenuBarItem>> m_items;
  std::vector<UINT> m_hiddenCommands;
  std::map<int, int> m_serverItems;
  CKTMBarWndHook* m_pFrameHook = nullptr;
  CKTMBarMDIWndHook* m_pMDIHook = nullptr;
  POINT m_ptLastMouse{};
  BOOL m_bLastMouseValid = FALSE;
  int m_nPressedItem = -1;
  int m_nPressedMDIButton = -1;
  int m_nHotItem = -1;
  int m_nTrackedItem = -1;
  int m_nNextItem = -1;
  int m_nOpenItem = -1;
  UINT m_nHoverTimerId = 1000;
  UINT m_nHoverDelay = 4500;
  UINT m_nMenuResourceId = 0;
  int m_nRowLength = -1;
  BOOL m_bKeyboardCues = TRUE;
  BOOL m_bFrameActive = TRUE;
  BOOL m_bMaximizedChild = FALSE;
  HWND m_hWndMDIClient = nullptr;
  HMENU m_hMenu = nullptr;
  HMENU m_hLoadedMenu = nullptr;
  HMENU m_hOpenPopup = nullptr;
  HMENU m_hWindowMenu = nullptr;
  int m_nMode = 0;
  BOOL m_bHoverTimerSet = FALSE;
  BOOL m_bMoreWindows = TRUE;
  BOOL m_bMDIButtonsAtRowEnd = TRUE;
  BOOL m_bShowMDIButtons = TRUE;
  BOOL m_bPointerInPressed = FALSE;
  BOOL m_bRightMoves = FALSE;
  BOOL m_bLeftMoves = FALSE;
  BOOL m_bEscapePressed = FALSE;
  HWND m_hWndToolTip = nullptr;
  CImageList m_mdiGlyphs;

 protected:
  void OnPaint();
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  BOOL IsVisibleItem(int item) const { return !m_items[static_cast<size_t>(item)]->IsHidden(); }
  void InvalidateItem(int item);
  void SetHotItem(int item);
  void SetPressedItem(int item, BOOL now);
  void RebuildServerItems();
  int MDIButtonGlyph(int item) const;

 public:
  // The toolkit popup menu that holds the bar's menu while the bar tracks.
  CKTPopupMenu* m_pTrackingMenu = nullptr;
};

// The message-filter procedure that watches the keyboard and the mouse for
// the bar whose popup is open.
LRESULT MenuBarMsgFilterHook(int code, WPARAM wParam, LPARAM lParam);
