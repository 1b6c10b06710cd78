// Owner-drawn popup menus: a hook on a frame converts the items of every
// popup it opens to owner-drawn ones with command images, hides rarely used
// commands behind an expand item and keeps a list of recently used commands
// in the profile.
//
// Declaration only, built with the owner-drawn menus.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/DC.h"
#include "platform/framework/ImageList.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"

class CKTCoolMenuItem {
 public:
  virtual ~CKTCoolMenuItem() = default;
  CString m_strText;
  BOOL m_bRemoved = FALSE;
  HMENU m_hMenu = nullptr;
  HMENU m_hSubMenu = nullptr;
  DWORD m_dwTag = 0;
  int m_nPosition = -1;
  int m_nImage = -1;
  UINT m_nCommand = static_cast<UINT>(-1);
  UINT m_nType = 0;
  UINT m_nState = 0;
  UINT m_nFlags = 0;  // 4 hidden command, 1 no hidden item above, 2 none below
  UINT m_nAttachSide = 0;
};

class CKTCoolMenu : public CKTWndHook {
 public:
  CKTCoolMenu();
  ~CKTCoolMenu() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  virtual BOOL Install(CWnd* wnd);
  virtual BOOL LoadToolbar(CWnd* toolBar);
  virtual BOOL LoadToolbar(UINT toolBarId);
  virtual BOOL LoadToolbars(const UINT* ids, int count);
  virtual BOOL ReservedForCommand(UINT id);
  virtual BOOL AddHiddenCommand(UINT id);
  virtual BOOL ReservedForCommands(const UINT* ids, int count);
  virtual BOOL AddHiddenCommands(const UINT* ids, int count);
  virtual BOOL AddImages(HBITMAP bitmap, const UINT* ids, int count);
  virtual BOOL AddImages(UINT bitmapId, const UINT* ids, int count);
  virtual int FindItemPosition(HMENU menu, UINT id);
  virtual void SetRecentItemCount(int count);
  virtual void ClearRecentItems();
  virtual void DrawMenuText(CDC* dc, CRect rect, CString text, COLORREF colour);
  virtual void DrawCheckMark(CDC* dc, CRect rect, BOOL selected, BOOL disabled, HBITMAP bitmap);
  virtual void DrawChevron(CDC* dc, CRect rect, BOOL selected);
  virtual void ConvertMenu(HMENU menu, BOOL ownerDraw);
  virtual BOOL IsHiddenCommand(UINT id);
  virtual BOOL IsPrevItemHidden(HMENU menu, int pos);
  virtual BOOL IsNextItemHidden(HMENU menu, int pos);
  virtual BOOL IsFirstItem(HMENU menu, int pos);
  virtual BOOL IsLastItem(HMENU menu, int pos, UINT id);
  virtual BOOL UpdateChevron(HMENU menu, BOOL remove);
  virtual BOOL IsSystemMenu(HMENU menu);
  virtual void RestoreHiddenItems(HMENU menu);
  virtual void HideItems(HMENU menu);
  virtual BOOL HasHiddenItems(HMENU menu);
  virtual void AddToRecentItems(UINT id);
  virtual BOOL IsRecentItem(UINT id);
  virtual int AddImage(UINT id, HICON icon, int cx, int cy);
  virtual BOOL IsPopupMenuActive();
  virtual void RemoveAllImages();
  virtual void OnSysColorChange();
  virtual void OnTimer(UINT id);
  virtual void OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu);
  virtual BOOL OnMeasureItem(MEASUREITEMSTRUCT* mis);
  virtual BOOL OnDrawItem(DRAWITEMSTRUCT* dis);
  virtual LRESULT OnMenuChar(UINT ch, UINT flags, HMENU menu);
  virtual void OnMenuSelect(UINT id, UINT flags, HMENU menu);

  void EnableHideCommands(BOOL enable);
  void SetExpandTimer(UINT delay, UINT id);
};
