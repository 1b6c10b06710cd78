// The names the area list shows for a panel's areas.
#pragma once

#include "platform/base/String.h"

class CTPLCDNames {
 public:
  // Always true: the name is "<area>:Area <area>".
  static bool GetAreaName(int id1, int id2, CString* name, int area);
};
