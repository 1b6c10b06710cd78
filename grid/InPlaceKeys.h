#pragma once
// Keys and child ids the in-place editors share.
#include "platform/window/Window.h"

namespace inplace {

// The id a combo box gives its edit field.
constexpr int kComboEditField = 1001;

inline bool CtrlHeld() {
  return GetKeyState(VK_CONTROL) < 0;
}

// Keys that leave the editor for the grid's own navigation.
inline bool IsNavigationKey(UINT key) {
  return key == static_cast<UINT>(VK_PRIOR) || key == static_cast<UINT>(VK_NEXT) ||
         (key >= static_cast<UINT>(VK_LEFT) && key <= static_cast<UINT>(VK_DOWN));
}

}  // namespace inplace
