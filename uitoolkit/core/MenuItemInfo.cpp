/*
 * Zeroes a menu-item record and sets cbSize, which the menu calls check, to suit the running
 * system.
 */
#include "uitoolkit/core/MenuItemInfo.h"

#include <cstddef>

#include "uitoolkit/core/OSVersion.h"

UINT CKTMenuItemInfo::RecordSize() {
  return IsWinNT4(*GetOSVersionInfo()) ? static_cast<UINT>(offsetof(MENUITEMINFO, hbmpItem))
                                       : static_cast<UINT>(sizeof(MENUITEMINFO));
}

CKTMenuItemInfo::CKTMenuItemInfo() : MENUITEMINFO() { cbSize = RecordSize(); }
