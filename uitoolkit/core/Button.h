// The toolkit's flat button: caption buttons of the docking windows and the toolbar's chevron derive from it.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"

// Meant to derive from the platform's button class (not there yet).
class CKTButton : public CWnd {
 public:
  CKTButton();
  ~CKTButton() override;
};
