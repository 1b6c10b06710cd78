// While it lives, the toolkit's resource module is the one resources are
// loaded from; the previous one is back when it ends. The program keeps the
// toolkit's resources in its own module, so this changes nothing here.
#pragma once

#include "platform/base/Types.h"

class CKTResourceSwitch {
 public:
  CKTResourceSwitch();
  ~CKTResourceSwitch();
  CKTResourceSwitch(const CKTResourceSwitch&) = delete;
  CKTResourceSwitch& operator=(const CKTResourceSwitch&) = delete;

 private:
  HINSTANCE m_previous;
};
