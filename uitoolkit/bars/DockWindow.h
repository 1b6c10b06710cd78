// A resizable docking window: a control bar hosting one child below a caption with a hide and an expand button,
// with separate docked and floating sizes.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/core/Button.h"

class CKTBarButton : public CKTButton {
 public:
  CKTBarButton();
  ~CKTBarButton() override;
};

class CKTDockWindow : public CKTControlBar {
 public:
  CKTDockWindow();
  ~CKTDockWindow() override;
};
