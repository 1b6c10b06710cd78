// What a combo box and its dropped list say to each other.
#pragma once

#include "platform/window/Messages.h"

namespace controls {
// list -> combo: wParam the item the user released the mouse on.
constexpr UINT kComboListPicked = WM_USER + 0x3F0;
// list -> combo: a click outside the dropped list.
constexpr UINT kComboListCancel = WM_USER + 0x3F1;
// list -> combo: a list notification (wParam the LBN_ code).
constexpr UINT kComboListNotify = WM_USER + 0x3F2;
}  // namespace controls
