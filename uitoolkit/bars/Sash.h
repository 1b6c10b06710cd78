// The sashes of the dock bars: between rows (CKTRowSash) and between windows of a row (CKTWindowSash), dragged
// with one tracker.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"

class CKTSashTracker {
 public:
  CKTSashTracker();
  virtual ~CKTSashTracker();
};

class CKTRowSash : public CKTSashTracker {
 public:
  CKTRowSash();
};

class CKTWindowSash : public CKTSashTracker {
 public:
  CKTWindowSash();
};
