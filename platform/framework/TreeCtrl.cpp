/*
 * Drives a tree-view control through its messages, naming items by their HTREEITEM handles. The
 * object holds no copy of the tree, so every query asks the control. The small getters and setters
 * for text, image, data and state mostly fill a TVITEM whose mask names the fields concerned and
 * pass it through GetItem or SetItem. Fields outside the mask are ignored, which is why many calls
 * pass zeros and nulls.
 */
#include "platform/framework/TreeCtrl.h"
#include "platform/framework/MessageParams.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

using fwparams::Ptr;

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Creation needs the tree's window class, so it is registered first.
  RegisterStandardControls();
  return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, Ptr(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT is;
  is.hParent = parent;
  is.hInsertAfter = after;
  // The mask decides which of the values below count; the shorter overloads rely on this when they
  // pass 0 for the rest.
  is.item.mask = mask;
  is.item.pszText = const_cast<LPSTR>(text);
  is.item.iImage = image;
  is.item.iSelectedImage = selectedImage;
  is.item.state = state;
  is.item.stateMask = stateMask;
  is.item.lParam = param;
  return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, Ptr(item)));
}

BOOL CTreeCtrl::DeleteAllItems() {
  // Deleting the root pseudo-item removes every item in the tree.
  return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, Ptr(TVI_ROOT)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, Ptr(item)));
}

UINT CTreeCtrl::GetCount() const {
  return static_cast<UINT>(SendMessage(TVM_GETCOUNT));
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const {
  return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, Ptr(item)));
}

BOOL CTreeCtrl::SetItem(const TVITEM* item) {
  return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, Ptr(item)));
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM param) {
  // All arguments are copied in, but the control applies just those named by mask. SetItemState,
  // for instance, passes a null text without clearing the label.
  TVITEM it;
  it.hItem = item;
  it.mask = mask;
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  it.iSelectedImage = selectedImage;
  it.state = state;
  it.stateMask = stateMask;
  it.lParam = param;
  return SetItem(&it);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Labels are short; a longer one is read again with room enough.
  for (int size = 256;; size *= 4) {
    // Each round gets a new zeroed buffer, so nothing is left over from the shorter read. The
    // sizes go 256, 1024, 4096 and so on.
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer.data();
    it.cchTextMax = size;
    // A failed read gives an empty string, which the caller cannot tell from an empty label.
    if (!GetItem(&it)) return CString();
    CString text(buffer.data());
    // A text that fills the buffer may have been cut, so it is read again: with 256 bytes, 254
    // characters are accepted and 255 cause another round. The limit of 1 << 20 bytes ends the
    // loop, and a label longer than that comes back cut.
    if (text.GetLength() < size - 1 || size >= (1 << 20)) return text;
  }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEM it;
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  // On failure both outputs keep the caller's values.
  if (!GetItem(&it)) return FALSE;
  image = it.iImage;
  selectedImage = it.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
  // Unlike the other getters this needs no TVITEM: the item goes in wParam and the mask in lParam.
  return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), stateMask));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask) {
  // Bits outside stateMask stay as they are, so one flag can be changed without reading the state
  // first.
  return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, stateMask, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  // A result of 0 can mean a failed read or a stored 0.
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM it;
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  return GetItem(&it) && it.cChildren != 0;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const {
  // The check box is a state image whose index sits in bits 12 to 15: 1 is unchecked and 2 is
  // checked. A state of 0x2000 shifts down to 2, so it reads as checked; an item with no state
  // image gives 0 and reads as unchecked.
  return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
  // The mask limits the change to the state image bits, so selection, expansion and the other
  // flags survive.
  return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, Ptr(item)));
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, Ptr(item)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, Ptr(item)));
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  // The item goes in where the rectangle comes out.
  static_assert(sizeof(RECT) >= sizeof(void*));
  // Copied bytewise because a RECT need not be aligned for a pointer, and writing through a cast
  // pointer would break the aliasing rules.
  std::memcpy(static_cast<void*>(rect), &item, sizeof(void*));
  // Check the result before using rect: when the call fails, its first bytes may still hold the
  // item handle rather than coordinates.
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, Ptr(rect)));
}

UINT CTreeCtrl::GetVisibleCount() const {
  return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT));
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  // The control writes the flags into info during this call, so they are read afterwards. The
  // flags pointer may be null.
  HTREEITEM item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, Ptr(info)));
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  // The item is the parent whose children are sorted, not one of those being sorted.
  return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, Ptr(item)));
}

BOOL CTreeCtrl::SortChildrenCB(const TVSORTCB* sort) {
  // The structure carries the parent item, the compare function and the value handed to that
  // function.
  return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, Ptr(sort)));
}

CWnd* CTreeCtrl::EditLabel(HTREEITEM item) {
  HWND edit = reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, Ptr(item)));
  // Null means that no edit control was opened; the handle is wrapped just when there is one.
  return edit ? CWnd::FromHandle(edit) : nullptr;
}

CWnd* CTreeCtrl::GetEditControl() const {
  HWND edit = reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL));
  return edit ? CWnd::FromHandle(edit) : nullptr;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
  // TRUE drops the typed text; FALSE ends the edit and keeps it.
  return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, cancel));
}

HIMAGELIST CTreeCtrl::GetImageList(int which) const {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

HIMAGELIST CTreeCtrl::SetImageList(CImageList* list, int which) {
  // A null list removes the one attached for this kind; which selects between the normal and the
  // state images.
  return reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), Ptr(list ? list->GetSafeHandle() : nullptr)));
}

UINT CTreeCtrl::GetIndent() const {
  return static_cast<UINT>(SendMessage(TVM_GETINDENT));
}

void CTreeCtrl::SetIndent(UINT indent) {
  SendMessage(TVM_SETINDENT, indent);
}

int CTreeCtrl::GetItemHeight() const {
  return static_cast<int>(SendMessage(TVM_GETITEMHEIGHT));
}

int CTreeCtrl::SetItemHeight(int height) {
  // The cast through SHORT keeps the sign, so -1 reaches the control as -1. Heights beyond 16 bits
  // wrap: 70000 becomes 4464.
  return static_cast<int>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<SHORT>(height))));
}

COLORREF CTreeCtrl::GetBkColor() const {
  return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR));
}

COLORREF CTreeCtrl::SetBkColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}

COLORREF CTreeCtrl::GetTextColor() const {
  return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR));
}

COLORREF CTreeCtrl::SetTextColor(COLORREF color) {
  // The reply is the previous colour, which a caller can keep to restore it later.
  return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}
