// Owner-drawn popup menus: a hook on the window that owns the menus converts
// the items of every popup it opens to owner-drawn ones showing the images of
// their commands (taken from toolbars), draws check marks, default items,
// disabled images and shortcut texts in the toolkit's look, hides rarely
// used commands behind an expand item and keeps the commands used recently
// in the profile.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/framework/DC.h"
#include "platform/framework/ImageList.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"

class CWnd;

// The record a converted item carries as its item data.
class CKTCoolMenuItem {
 public:
  CKTCoolMenuItem();
  virtual ~CKTCoolMenuItem();
  CKTCoolMenuItem(const CKTCoolMenuItem&) = delete;
  CKTCoolMenuItem& operator=(const CKTCoolMenuItem&) = delete;

  // The record behind an item's data, or null when the data is not one of the toolkit's.
  static CKTCoolMenuItem* FromItemData(ULONG_PTR data);

  CString m_strText;  // with "&" mnemonics and a tab before the shortcut text
  BOOL m_bRemoved = FALSE;
  HMENU m_hMenu = nullptr;
  HMENU m_hSubMenu = nullptr;
  DWORD m_dwTag;
  int m_nPosition = -1;
  int m_nImage = -1;
  UINT m_nCommand = static_cast<UINT>(-1);
  UINT m_nType = 0;
  UINT m_nState = 0;
  UINT m_nFlags = 0;  // kHidden, kNoHiddenAbove, kNoHiddenBelow
  UINT m_nAttachSide = 0;

  static constexpr DWORD kTag = 0x4B544D49;
  static constexpr UINT kNoHiddenAbove = 1;
  static constexpr UINT kNoHiddenBelow = 2;
  static constexpr UINT kHidden = 4;
};

class CKTCoolMenu : public CKTWndHook {
  DECLARE_DYNAMIC(CKTCoolMenu)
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
  virtual void DrawMenuText(CDC* dc, CRect rect, const CString& text, COLORREF colour);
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
  virtual BOOL RestoreHiddenItems(HMENU menu);
  virtual void HideItems(HMENU menu);
  virtual BOOL HasHiddenItems(HMENU menu);
  virtual BOOL AddToRecentItems(UINT id);
  virtual BOOL IsRecentItem(UINT id);
  virtual void AddImage(UINT id, HICON icon, int cx, int cy);
  virtual BOOL IsPopupMenuActive();
  virtual void RemoveAllImages();
  virtual void OnSysColorChange();
  virtual void OnTimer(UINT id);
  virtual void OnInitMenuPopup(HMENU menu, UINT index, BOOL sysMenu);
  virtual BOOL OnMeasureItem(MEASUREITEMSTRUCT* mis);
  virtual BOOL OnDrawItem(DRAWITEMSTRUCT* dis);
  virtual LRESULT OnMenuChar(UINT ch, UINT flags, HMENU menu);
  virtual void OnMenuSelect(UINT id, UINT flags, HMENU menu);

  void EnableHideCommands(BOOL enable) { m_bHideCommands = enable; }
  void SetExpandTimer(UINT delay, UINT id) {
    m_nExpandDelay = delay;
    m_nExpandTimerId = id;
  }

  // The image index of a command, -1 when it has none.
  int ImageOf(UINT id) const;
  int ImageCount() const { return m_images.GetSafeHandle() ? m_images.GetImageCount() : 0; }
  SIZE ImageSize() const { return m_sizeImage; }
  int RecordCount() const { return static_cast<int>(m_items.size()); }

  CImageList m_images;
  CImageList* m_pDisplayImages = nullptr;
  std::map<UINT, int> m_imageMap;
  std::vector<UINT> m_hiddenCommands;
  SIZE m_sizeImage{16, 15};
  SIZE m_sizeCell{16, 15};
  int m_nRecentItems = 5;
  UINT m_nExpandTimerId = 1000;
  UINT m_nExpandDelay = 750;
  BOOL m_bHideCommands = FALSE;
  BOOL m_bExpandTimer = FALSE;
  BOOL m_bKeyboardCues = FALSE;
  BOOL m_bImagesPending = TRUE;
  BOOL m_bPopupLoop = FALSE;
  std::vector<HMENU> m_convertedMenus;
  std::vector<CKTCoolMenuItem*> m_items;

 protected:
  // Builds the display copy of the images when drawing needs it.
  CImageList* DisplayImages();
  void ExpandOpenMenu();
  void DeleteRecord(CKTCoolMenuItem* record);
  BOOL LoadToolbarWindow(HWND toolBar);
  BOOL ReadKeyboardCues() const;
};
