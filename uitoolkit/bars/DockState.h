// The toolkit's bar layout record, saved under the profile name "Control Bar State".
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/base/Object.h"

// Meant to derive from the framework's CDockState (not there yet).
class CKTDockState : public CObject {
 public:
  CKTDockState();
  ~CKTDockState() override;
};
