// Message boxes shown with Qt. The box is window-modal over the program's
// windows, and while it is up the program's messages keep flowing (timers,
// paints, posted messages), as they do under a system message box.
#pragma once

#include "platform/base/MessageBox.h"

class QtMessageBoxService : public IMessageBoxService {
 public:
  int Show(const MessageBoxRequest& request) override;
};
