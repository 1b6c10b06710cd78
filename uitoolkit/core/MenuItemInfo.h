// A menu-item record sized for the running system: the whole record, or on
// NT 4.0 the record without its item bitmap, which that system did not know.
#pragma once

#include "platform/controls/Menu.h"

class CKTMenuItemInfo : public MENUITEMINFO {
 public:
  CKTMenuItemInfo();
  // The size field the running system takes.
  static UINT RecordSize();
};
