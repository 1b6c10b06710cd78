/*
 * Describes an owner-drawn item once and turns it into the two messages its owner answers. A
 * builder for controls or for menus fills an OwnerDrawItem, and either sender copies it into a
 * Windows record on its own stack. SendMessage returns only when the owner is done, so that record
 * lives as long as the owner needs it.
 */
#include "platform/controls/OwnerDraw.h"

#include "platform/controls/ControlsInternal.h"

namespace controls {

OwnerDrawItem ControlOwnerItem(HWND control, UINT type, UINT itemId, ULONG_PTR itemData) {
  OwnerDrawItem it;
  it.type = type;
  it.owner = NotifyTarget(control);
  it.ctlId = static_cast<UINT>(ControlId(control));
  it.item = control;
  it.itemId = itemId;
  it.itemData = itemData;
  return it;
}

OwnerDrawItem MenuOwnerItem(HWND owner, HMENU menu, UINT itemId, ULONG_PTR itemData) {
  OwnerDrawItem it;
  it.type = ODT_MENU;
  it.owner = owner;
  // For ODT_MENU the owner must cast hwndItem back to HMENU.
  it.item = reinterpret_cast<HWND>(menu);
  it.itemId = itemId;
  it.itemData = itemData;
  return it;
}

MEASUREITEMSTRUCT SendMeasureItem(const OwnerDrawItem& item, UINT width, UINT height) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = item.type;
  mis.CtlID = item.ctlId;
  mis.itemID = item.itemId;
  mis.itemWidth = width;
  mis.itemHeight = height;
  mis.itemData = item.itemData;
  // Without an owner the caller's own width and height come back unchanged.
  if (item.owner) SendMessage(item.owner, WM_MEASUREITEM, item.ctlId, reinterpret_cast<LPARAM>(&mis));
  return mis;
}

void SendDrawItem(const OwnerDrawItem& item, HDC dc, const RECT& rect, UINT state, UINT action) {
  if (!item.owner) return;
  DRAWITEMSTRUCT dis;
  dis.CtlType = item.type;
  dis.CtlID = item.ctlId;
  dis.itemID = item.itemId;
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = item.item;
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = item.itemData;
  SendMessage(item.owner, WM_DRAWITEM, item.ctlId, reinterpret_cast<LPARAM>(&dis));
}

}  // namespace controls
