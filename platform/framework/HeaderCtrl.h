// CHeaderCtrl: the header control ("SysHeader32") as a CWnd.
#pragma once

#include "platform/controls/Header.h"
#include "platform/framework/Wnd.h"

// Holds no state of its own: each call becomes a message to the control window, with an index or
// count in wParam and a pointer in lParam. The window must exist before the item functions are
// used.
class CHeaderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_HEADER, nullptr, style, rect, parent, id);
  }
  int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
  // Returns the new item's index, or -1 on failure.
  int InsertItem(int index, HDITEM* item) {
    return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
  BOOL GetItem(int index, HDITEM* item) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, HDITEM* item) {
    return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL GetItemRect(int index, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  BOOL Layout(HDLAYOUT* layout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout))); }
  int HitTest(HDHITTESTINFO* info) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  // Returns the list used before, or null if there was none.
  HIMAGELIST SetImageList(HIMAGELIST images) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
  }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)); }
  int OrderToIndex(int order) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(order))); }
  // The array must have room for count entries.
  BOOL GetOrderArray(int* order, int count) const {
    return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  // Takes the count first, the reverse of GetOrderArray.
  BOOL SetOrderArray(int count, int* order) {
    return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
  }
  // The sort arrow of one item: +1 up (ascending), -1 down, 0 none; the others lose theirs.
  void SetSortArrow(int index, int direction) {
    for (int i = 0; i < GetItemCount(); ++i) {
      HDITEM item;
      // Limits both the read and the write back to the format, leaving the item's text, width and
      // other data alone.
      item.mask = HDI_FORMAT;
      GetItem(i, &item);
      // Both bits go before one is set, so turning an ascending item to -1 leaves only the down
      // arrow. The other format flags, such as alignment, are kept.
      item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
      if (i == index && direction > 0) item.fmt |= HDF_SORTUP;
      if (i == index && direction < 0) item.fmt |= HDF_SORTDOWN;
      SetItem(i, &item);
    }
  }
};
