// CTreeCtrl: the framework's object for a tree view control; every operation
// is the control's message of the same meaning (TVM_...), and items are the
// control's HTREEITEM handles.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/Wnd.h"

// Reading relations goes through GetNextItem and moving the selection through Select; the named
// inline variants differ just in the TVGN_ code they pass.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Items.
  HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
  // mask (TVIF_ flags) says which of the following values count; a value whose flag is missing is
  // ignored.
  HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM param,
                       HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM item, UINT code);
  UINT GetCount() const;
  // The caller sets item->mask and item->hItem first; to get the text it also supplies pszText and
  // its size in cchTextMax.
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(const TVITEM* item);
  BOOL SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
               LPARAM param);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCSTR text);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT stateMask) const;
  // Bits outside stateMask keep their value: state 0 with mask TVIS_BOLD ends bold and leaves the
  // selection as it is.
  BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  BOOL ItemHasChildren(HTREEITEM item) const;
  // The tick of a check-box tree: state image 2 is ticked, 1 is not.
  BOOL GetCheck(HTREEITEM item) const;
  // The state image's index sits in bits 12 to 15 of the item state, so ticked is 2 << 12 = 0x2000
  // and unticked 1 << 12 = 0x1000.
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

  // Navigation.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  // Null when there are no children. To walk them, start here and follow GetNextSiblingItem until
  // it gives null; fetch the next sibling before deleting the current item, whose handle dies with
  // it.
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  // Queries about the whole tree start from no item, hence the null.
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

  // Selection and view.
  BOOL Select(HTREEITEM item, UINT code);
  // Null leaves the tree with no selected item; SelectDropTarget takes null likewise to remove the
  // drop highlight.
  BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
  BOOL EnsureVisible(HTREEITEM item);
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
  UINT GetVisibleCount() const;
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  // The caller fills info->pt in client coordinates; the control fills in the flags and the item,
  // null where there is none.
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
  BOOL SortChildren(HTREEITEM item);
  // sort->hParent names the item whose children are sorted. The callback compares the items'
  // lParam values, not their handles, so the data must be set beforehand.
  BOOL SortChildrenCB(const TVSORTCB* sort);

  // Label editing: the edit box while a label is open.
  CWnd* EditLabel(HTREEITEM item);
  CWnd* GetEditControl() const;
  // TRUE drops the typed text, FALSE offers it as the new label.
  BOOL EndEditLabelNow(BOOL cancel);

  // Looks.
  HIMAGELIST GetImageList(int which) const;
  // Attaches the list (or none) as the normal (TVSIL_NORMAL) or state (TVSIL_STATE) images; returns the old one.
  HIMAGELIST SetImageList(CImageList* list, int which);
  UINT GetIndent() const;
  void SetIndent(UINT indent);
  int GetItemHeight() const;
  int SetItemHeight(int height);
  COLORREF GetBkColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetTextColor(COLORREF color);
};
