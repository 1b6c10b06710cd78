// The toolkit's flat column header: items drawn flat by the header itself,
// a sort arrow in the sorted column, and a right-click menu that sorts a
// column or sets its alignment.
#pragma once

#include "platform/framework/DC.h"
#include "uitoolkit/controls/HeaderCtrl.h"

// The commands of the header's column menu.
constexpr UINT ID_KT_HEADER_SORTASC = 52773;
constexpr UINT ID_KT_HEADER_SORTDESC = 52774;
constexpr UINT ID_KT_HEADER_ALIGNLEFT = 52775;
constexpr UINT ID_KT_HEADER_ALIGNCENTER = 52776;
constexpr UINT ID_KT_HEADER_ALIGNRIGHT = 52777;

class CKTFlatHeaderCtrl : public CKTHeaderCtrl {
  DECLARE_DYNAMIC(CKTFlatHeaderCtrl)
 public:
  CKTFlatHeaderCtrl();
  ~CKTFlatHeaderCtrl() override;

  // A menu of the caller's in place of the built-in column menu.
  virtual void SetPopupMenu(UINT menuId, int popupIndex);
  virtual void InitializeHeader(BOOL bold);
  virtual void SetHeaderFont(BOOL bold);
  // Stores the sort column and direction; returns the previous sort column.
  virtual int SetSortImage(int column, BOOL ascending);
  virtual void ShowSortArrow(BOOL show);
  virtual int HitTest(int x, int y);
  virtual void SetColumnAlignment(int format);
  virtual void DrawBorders(CDC* dc, const CRect& rect);
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  BOOL SetColumnBitmap(int column, UINT bitmapId, int clearFormat);
  void EnableContextMenu(BOOL on) { m_bContextMenu = on; }

  int GetSortColumn() const { return m_nSortColumn; }
  // 1 ascending, 0 descending, -1 not sorted.
  int GetSortDirection() const { return m_nSortDirection; }
  BOOL IsSortArrowShown() const { return m_bShowSortArrow; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void PreSubclassWindow() override;
  void OnHeaderPaint();
  void OnRightClick(POINT point);
  void OnSortCommand(BOOL ascending);
  BOOL ParentHasNoSortHeader() const;
  BOOL ParentIsList() const;

  POINT m_ptLastRClick{-1, -1};
  UINT m_nMenuId = 0;
  int m_nPopupIndex = 0;
  int m_nArrowSize = 6;
  int m_nSortColumn = -1;
  BOOL m_bLButtonDown = FALSE;
  int m_nSortDirection = -1;
  BOOL m_bShowSortArrow = FALSE;
  BOOL m_bContextMenu = TRUE;
  BOOL m_bDeferredInit = TRUE;
};
