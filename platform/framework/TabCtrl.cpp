/*
 * Turns each call into a message to the tab control and casts the reply back. The object adds no
 * state of its own: tabs, selection and image list live in the control, so the window must be
 * created or attached before the other calls mean anything. The InsertItem overloads feed one
 * another and end in the one that takes a TCITEM.
 */
#include "platform/framework/TabCtrl.h"
#include "platform/framework/MessageParams.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

using fwparams::Index;
using fwparams::Ptr;

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window class must be registered before a window of that class can be created.
  RegisterStandardControls();
  return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
}

int CTabCtrl::GetItemCount() const {
  return static_cast<int>(SendMessage(TCM_GETITEMCOUNT));
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  return static_cast<BOOL>(SendMessage(TCM_GETITEM, Index(index), Ptr(item)));
}

BOOL CTabCtrl::SetItem(int index, const TCITEM* item) {
  return static_cast<BOOL>(SendMessage(TCM_SETITEM, Index(index), Ptr(item)));
}

LONG CTabCtrl::InsertItem(int index, const TCITEM* item) {
  return static_cast<LONG>(SendMessage(TCM_INSERTITEM, Index(index), Ptr(item)));
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
  // The -1 and 0 are fillers: the mask names just the text, so the control does not read the image
  // or the param.
  return InsertItem(TCIF_TEXT, index, text, -1, 0);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text, int image) {
  return InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, image, 0);
}

LONG CTabCtrl::InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param) {
  TCITEM item;
  item.mask = mask;
  // The structure serves reading and writing alike, hence its non-const pointer; an insertion only
  // reads the text.
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.lParam = param;
  return InsertItem(index, &item);
}

BOOL CTabCtrl::DeleteItem(int index) {
  return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, Index(index)));
}

BOOL CTabCtrl::DeleteAllItems() {
  return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, Index(index), Ptr(rect)));
}

int CTabCtrl::GetCurSel() const {
  return static_cast<int>(SendMessage(TCM_GETCURSEL));
}

int CTabCtrl::SetCurSel(int index) {
  return static_cast<int>(SendMessage(TCM_SETCURSEL, Index(index)));
}

int CTabCtrl::GetCurFocus() const {
  return static_cast<int>(SendMessage(TCM_GETCURFOCUS));
}

void CTabCtrl::SetCurFocus(int index) {
  SendMessage(TCM_SETCURFOCUS, Index(index));
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
  return static_cast<int>(SendMessage(TCM_HITTEST, 0, Ptr(info)));
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) {
  // The rectangle is converted in place, so the caller's original values are overwritten.
  SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), Ptr(rect));
}

SIZE CTabCtrl::SetItemSize(SIZE size) {
  // Width and height travel as two 16-bit halves, width in the low one: 96 by 20 is sent as
  // 0x00140060. The old size comes back packed the same way. Larger values lose their upper bits.
  const auto old = static_cast<DWORD>(
      SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy))));
  return SIZE{static_cast<LONG>(LOWORD(old)), static_cast<LONG>(HIWORD(old))};
}

void CTabCtrl::SetPadding(SIZE size) {
  SendMessage(TCM_SETPADDING, 0, MAKELPARAM(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy)));
}

int CTabCtrl::SetMinTabWidth(int width) {
  return static_cast<int>(SendMessage(TCM_SETMINTABWIDTH, 0, width));
}

int CTabCtrl::GetRowCount() const {
  return static_cast<int>(SendMessage(TCM_GETROWCOUNT));
}

HIMAGELIST CTabCtrl::GetImageList() const {
  return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
}

HIMAGELIST CTabCtrl::SetImageList(CImageList* list) {
  // A null list detaches the current one. The result is a bare handle, not a CImageList.
  return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, Ptr(list ? list->GetSafeHandle() : nullptr)));
}

void CTabCtrl::RemoveImage(int image) {
  SendMessage(TCM_REMOVEIMAGE, Index(image));
}

HWND CTabCtrl::GetToolTips() const {
  return reinterpret_cast<HWND>(SendMessage(TCM_GETTOOLTIPS));
}

void CTabCtrl::SetToolTips(HWND toolTips) {
  SendMessage(TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(toolTips));
}
