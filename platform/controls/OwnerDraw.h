// Owner drawing: an owner-drawn item (of a button, static, list box, combo
// box or menu) is measured and drawn by the window that owns it, with
// WM_MEASUREITEM and WM_DRAWITEM. Every control and the menus send them here.
#pragma once

#include "platform/controls/Controls.h"

namespace controls {

// An owner-drawn item and the window that answers for it.
struct OwnerDrawItem {
  UINT type = 0;         // ODT_BUTTON, ODT_STATIC, ODT_LISTBOX, ODT_COMBOBOX or ODT_MENU
  HWND owner = nullptr;  // measures and draws; nothing is sent without one
  UINT ctlId = 0;        // the control's id, also the message's wParam (0 for menus)
  HWND item = nullptr;   // the control's window; for menus the menu handle
  UINT itemId = 0;       // the list index or the menu command
  ULONG_PTR itemData = 0;
};

// An item of a control: its notification target is the owner, its id the
// control's.
OwnerDrawItem ControlOwnerItem(HWND control, UINT type, UINT itemId = 0, ULONG_PTR itemData = 0);
// An item of a menu, owned by the window whose menu loop shows it.
OwnerDrawItem MenuOwnerItem(HWND owner, HMENU menu, UINT itemId, ULONG_PTR itemData);

// WM_MEASUREITEM: the owner may change the given width and height; answers
// what it left.
MEASUREITEMSTRUCT SendMeasureItem(const OwnerDrawItem& item, UINT width, UINT height);
// WM_DRAWITEM: the owner draws the item into rect of dc in the ODS_ state.
void SendDrawItem(const OwnerDrawItem& item, HDC dc, const RECT& rect, UINT state,
                  UINT action = ODA_DRAWENTIRE);

}  // namespace controls
