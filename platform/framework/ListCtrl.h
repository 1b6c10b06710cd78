// CListCtrl: the list view ("SysListView32") as a CWnd.
#pragma once

#include "platform/controls/ListView.h"
#include "platform/framework/HeaderCtrl.h"
#include "platform/framework/Wnd.h"

// Turns typed calls into list view messages, so the items, columns and colours live in the control
// and not in this object. The calls therefore need a created window. Convenience overloads fill a
// structure and hand it to the overload or message that takes one, with a mask saying which fields
// count where the message needs it. The one piece of local state is a header wrapper, whose handle
// is refreshed on request and cleared before destruction.
class CListCtrl : public CWnd {
 public:
  CListCtrl() = default;
  // This body runs before the member's own destructor, which then finds no window handle to act
  // on.
  ~CListCtrl() override { m_headerView.m_hWnd = nullptr; }  // the view never owns the header

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
  }

  // ---- Columns ----
  int InsertColumn(int index, const LVCOLUMN* column) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
  }
  // A negative width or subItem means "not given": its mask bit stays clear and the control
  // ignores the field. Zero is a real value for both, so a width of 0 is sent as such.
  int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1) {
    LVCOLUMN column;
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(heading);
    column.fmt = format;
    if (width >= 0) {
      column.mask |= LVCF_WIDTH;
      column.cx = width;
    }
    if (subItem >= 0) {
      column.mask |= LVCF_SUBITEM;
      column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
  }
  BOOL DeleteColumn(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index))); }
  BOOL GetColumn(int index, LVCOLUMN* column) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
  }
  BOOL SetColumn(int index, const LVCOLUMN* column) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
  }
  int GetColumnWidth(int index) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
  }
  // The width travels in the low 16 bits, so LVSCW_AUTOSIZE (-1) goes out as 0xFFFF and a larger
  // number loses its upper bits.
  BOOL SetColumnWidth(int index, int width) {
    return static_cast<BOOL>(
        SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(static_cast<WORD>(width), 0)));
  }
  // The array must have room for count integers. The count comes last here but first in
  // SetColumnOrderArray.
  BOOL GetColumnOrderArray(int* order, int count) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  BOOL SetColumnOrderArray(int count, int* order) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  // The handle is asked for at each call, so a pointer kept from earlier shows whatever header the
  // latest call found. The pointer is to a member and must not be deleted or outlive this object;
  // null means the control has no header.
  CHeaderCtrl* GetHeaderCtrl() {
    m_headerView.m_hWnd = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return m_headerView.m_hWnd ? &m_headerView : nullptr;
  }

  // ---- Items ----
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  // LVS_OWNERDATA: how many items the parent keeps.
  BOOL SetItemCount(int count) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count))); }
  // The default flag spares the repaint of the whole list when the count changes, which suits a
  // virtual list that grows at its end.
  BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags)));
  }
  int InsertItem(const LVITEM* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
  }
  // Without an image the mask leaves LVIF_IMAGE out, so the -1 in iImage is not read.
  // I_IMAGECALLBACK is also -1 and so cannot be asked for here; use the LVITEM overload for it.
  int InsertItem(int index, LPCSTR text, int image = -1) {
    LVITEM item;
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    return InsertItem(&item);
  }
  BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetItem(LVITEM* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // Holds at most 1023 characters and the terminator; longer text comes back cut. The buffer
  // starts zeroed, so a message that writes nothing gives an empty string.
  CString GetItemText(int index, int subItem) const {
    char buffer[1024] = {};
    LVITEM item;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(sizeof buffer);
    SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return CString(buffer);
  }
  // The message takes the row from wParam and needs no mask, so only the column and the text are
  // filled in.
  BOOL SetItemText(int index, int subItem, LPCSTR text) {
    LVITEM item;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
  }
  // A result of 0 can mean a failed lookup or a stored 0; callers that must tell them apart need
  // GetItem.
  DWORD_PTR GetItemData(int index) const {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
  }
  // With LVIF_PARAM alone in the mask, the item's text, image and state stay as they are.
  BOOL SetItemData(int index, DWORD_PTR data) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
  }
  UINT GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
  }
  // Only bits set in mask change, to their value in state. An index of -1 addresses all items:
  // SetItemState(-1, 0, LVIS_SELECTED) clears the whole selection.
  BOOL SetItemState(int index, UINT state, UINT mask) {
    LVITEM item;
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
  }
  // The state image number sits in bits 12 to 15, where 1 is an empty box and 2 a ticked one. A
  // state of 0x2000 shifts down to 2 and gives TRUE; an item without a box has 0 and gives FALSE.
  BOOL GetCheck(int index) const { return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  // The reverse of GetCheck: 2 becomes 0x2000 and 1 becomes 0x1000. The mask keeps selection and
  // focus untouched.
  BOOL SetCheck(int index, BOOL check = TRUE) {
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  // The search leaves out start itself, so pass -1 for the first match and then each result in
  // turn; -1 also marks the end.
  int GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
  }
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
  // The search begins after start, and -1 includes the first item. No match gives -1.
  int FindItem(const LVFINDINFO* find, int start = -1) const {
    return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
  }
  // Sorts with compare(lParam1, lParam2, data); SortItemsEx passes the items' indices instead.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
  }
  BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data) {
    // With indices the callback can read the text of cells, while SortItems depends on each item's
    // lParam leading to its data.
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMSEX, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
  }
  CWnd* EditLabel(int index) { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(index)))); }
  CWnd* GetEditControl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL))); }

  // ---- Geometry and scrolling ----
  BOOL GetItemRect(int index, RECT* rect, UINT code) const {
    if (!rect) return FALSE;
    // The structure carries input too: left holds the LVIR_ code on the way in and is overwritten
    // by the result.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  BOOL GetSubItemRect(int index, int subItem, int code, RECT& rect) const {
    // Here top carries the column and left the LVIR_ code, so whatever the caller had in rect is
    // lost even if the message fails.
    rect.top = subItem;
    rect.left = code;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
  }
  int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  // The point is in client coordinates. A miss returns -1, and flags then tells where the point
  // lay.
  int HitTest(POINT point, UINT* flags = nullptr) const {
    LVHITTESTINFO info;
    info.pt = point;
    const int item = HitTest(&info);
    if (flags) *flags = info.flags;
    return item;
  }
  // Unlike HitTest, this also fills in iSubItem, so the column under the point is known.
  int SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
  }
  BOOL EnsureVisible(int index, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
  }
  BOOL Scroll(SIZE size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  // The range includes last. The items are only marked for repainting, which happens with the next
  // paint message.
  BOOL RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
  }
  BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
  int GetStringWidth(LPCSTR text) const {
    return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text)));
  }

  // ---- Look ----
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // The zero wParam means no mask, so style replaces the entire extended style. To add one bit,
  // combine it with GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
  }
  // Returns the list that was set before, or null. The control destroys its lists along with
  // itself unless it has LVS_SHAREIMAGELISTS, so a list still owned by a CImageList needs that
  // style.
  HIMAGELIST SetImageList(HIMAGELIST images, int which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(images)));
  }
  HIMAGELIST GetImageList(int which) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
  }
  COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
  BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
  COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
  BOOL SetTextColor(COLORREF color) {
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
  }
  UINT GetCallbackMask() const { return static_cast<UINT>(SendMessage(LVM_GETCALLBACKMASK)); }
  // For the state bits in mask the control keeps no value of its own and asks its parent instead.
  BOOL SetCallbackMask(UINT mask) { return static_cast<BOOL>(SendMessage(LVM_SETCALLBACKMASK, mask)); }

 private:
  CHeaderCtrl m_headerView;  // GetHeaderCtrl's view of the header window
};
