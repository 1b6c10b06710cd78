// The toolkit's floating frame: a small caption with its own buttons around a floating bar.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/FrameWnd.h"

// Meant to derive from the framework's CMiniDockFrameWnd (not there yet).
class CKTMiniDockFrameWnd : public CFrameWnd {
 public:
  CKTMiniDockFrameWnd();
  ~CKTMiniDockFrameWnd() override;
};
