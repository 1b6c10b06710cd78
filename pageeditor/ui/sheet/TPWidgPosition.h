// The widget's "Position" page: x, y, width and height on the screen.
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/SpinButtonCtrl.h"

class CTPWidgPosition : public CTPPageShPage {
 public:
  CTPWidgPosition();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CSpinButtonCtrl m_spins[4];
  int m_loaded[4] = {};
};
