// The toolkit's dock bars: rows of docked bars along one side of a frame, with sashes between rows and windows.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/ControlBar.h"

// Meant to derive from the framework's CDockBar (not there yet).
class CKTDockBar : public CControlBar {
 public:
  CKTDockBar();
  ~CKTDockBar() override;
};
