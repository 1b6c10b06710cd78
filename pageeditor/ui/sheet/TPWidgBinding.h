// The widget's "Binding" page: which other unbound button or slider this
// widget is grouped to, or none (255).
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/SpinButtonCtrl.h"

class CTPWidgBinding : public CTPPageShPage {
 public:
  static constexpr BYTE kNotBound = 255;

  CTPWidgBinding();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNotBound();
  void OnSelect();

 private:
  CSpinButtonCtrl m_spin;

  DECLARE_MESSAGE_MAP()
};
