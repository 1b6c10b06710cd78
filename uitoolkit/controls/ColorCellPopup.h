// The colour picker popup: a grid of colour cells with "Automatic", "No Fill" and "More Colors...", telling its
// owner with the WM_KTCOLOR_ messages.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/Wnd.h"
#include "uitoolkit/core/ToolkitMessages.h"

class CKTColorCellPopup : public CWnd {
 public:
  CKTColorCellPopup();
  ~CKTColorCellPopup() override;
};
