// The toolbar's button painting: flat and classic looks, hot, pressed, checked and disabled states.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/DC.h"

class CKTToolBarPainter {
 public:
  virtual ~CKTToolBarPainter() = default;
};
