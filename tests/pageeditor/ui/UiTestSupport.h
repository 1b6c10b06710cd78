// The Qt host (offscreen unless a display is asked for) with the standard
// controls for the page editor's window tests, and a drain of posted messages.
#pragma once

#include "platform/framework/Wnd.h"

void EnsureUiHost();
void DrainMessages();

// A plain top-level window to hold controls, destroyed with the object.
class TestParent : public CWnd {
 public:
  explicit TestParent(int width = 400, int height = 300);
  ~TestParent() override;
};
