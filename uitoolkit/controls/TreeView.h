// The toolkit tree view: a tree view that paints without flicker, gives items
// their own text colour, font and bold state, finds items by text, selects the
// item under a right click, and can select several items at once (Ctrl and
// Shift clicks, Shift and Ctrl arrow keys, a rubber band).
//
// In multiple-selection mode the tree's caret (TVIS_FOCUSED as this class
// reports it) and its selection (TVIS_SELECTED) are separate: any number of
// items may carry the selected bit while one is the caret.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/base/Rect.h"
#include "platform/framework/TreeView.h"

class CKTTreeView : public CTreeView {
  DECLARE_DYNCREATE(CKTTreeView)
 public:
  CKTTreeView();
  ~CKTTreeView() override;

  // Depth-first navigation and search.
  virtual HTREEITEM GetNextTreeItem(HTREEITEM item);
  virtual HTREEITEM GetNextItem(HTREEITEM item, UINT code);
  virtual HTREEITEM GetPrevTreeItem(HTREEITEM item);
  // The deepest last descendant of the item (of the last root item for null).
  virtual HTREEITEM GetLastTreeItem(HTREEITEM item);
  virtual HTREEITEM FindItem(const CString& text, BOOL caseSensitive, BOOL downwards, BOOL wholeWord,
                             HTREEITEM start);

  // Item looks. A colour of (COLORREF)-1 is the window text colour; a font with
  // an empty face name is the tree's own font.
  virtual void SetItemFont(HTREEITEM item, const LOGFONT& font);
  virtual BOOL GetItemFont(HTREEITEM item, LOGFONT* font);
  virtual void SetItemBold(HTREEITEM item, BOOL bold);
  virtual BOOL GetItemBold(HTREEITEM item);
  virtual void SetItemColor(HTREEITEM item, COLORREF color);
  virtual COLORREF GetItemColor(HTREEITEM item);

  // Multiple selection. Returns the previous mode.
  virtual BOOL EnableMultiSelect(BOOL enable);
  virtual HTREEITEM GetPrevSelectedItem(HTREEITEM item);
  virtual LRESULT SendNotify(NMHDR* header);
  virtual void SelectAllExcept(BOOL select, HTREEITEM except);
  // The mouse entry of the multiple-selection mode: non-zero when the tree's
  // own handling of the button should follow.
  virtual BOOL OnButtonDown(BOOL left, UINT keyFlags, POINT point);
  virtual void DoPreSelection(HTREEITEM item, BOOL left, UINT keyFlags);
  virtual void DoAction(HTREEITEM item, BOOL left, UINT keyFlags, POINT point);
  virtual void SelectByRubberBand(UINT keyFlags, POINT point);
  virtual void SelectItemsInRect(CRect rect, UINT keyFlags, std::vector<HTREEITEM>* before);
  // Whether the search may stop at this item; a subclass narrows the search.
  virtual BOOL IsFindValid(HTREEITEM item);

  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL IsSelected(HTREEITEM item) const;
  BOOL IsMultiSelect() const { return m_bMulti; }
  // Makes the item the caret; null takes the caret state off the current one.
  BOOL FocusItem(HTREEITEM item);
  HTREEITEM GetFirstSelectedItem() const;
  HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
  UINT GetSelectedCount() const;
  void GetSelectedList(std::vector<HTREEITEM>& list) const;
  void SelectAll(BOOL select = TRUE);
  void SelectRange(HTREEITEM from, HTREEITEM to, BOOL only = TRUE);
  // Returns TRUE when the caret was among the children visited.
  BOOL SelectChildren(HTREEITEM parent, BOOL select = TRUE, BOOL recurse = TRUE);

  // The end of a Shift range.
  HTREEITEM GetAnchor() const { return m_hAnchor; }

  // How one item draws when it has a colour or font of its own.
  struct ItemStyle {
    COLORREF color = static_cast<COLORREF>(-1);
    LOGFONT font{};
  };

 protected:
  void OnLButtonDown(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnSetFocus(CWnd* lost);
  void OnKillFocus(CWnd* gained);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnItemExpanding(NMHDR* header, LRESULT* result);
  // A deleted item's colour and font go with it, so that an item that later
  // gets the same handle starts plain.
  BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
  BOOL OnEraseBkgnd(HDC) { return FALSE; }
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bMulti = FALSE;
  HTREEITEM m_hAnchor = nullptr;
  // Passed whenever an item rectangle is asked for.
  BOOL m_bTextOnly = TRUE;
  std::unordered_map<HTREEITEM, ItemStyle> m_styles;

 private:
  HTREEITEM Caret() const;
  UINT ControlState(HTREEITEM item, UINT mask) const;
  BOOL SetControlState(HTREEITEM item, UINT state, UINT mask);
  void InvalidateSelected();
  void PaintStyledItem(CDC* dc, HTREEITEM item, const ItemStyle& style, CRect* highlight);
  BOOL NotifySelection(UINT code, HTREEITEM item, BOOL selecting);
  LRESULT NotifyParentSimple(UINT code, HWND target);
};
