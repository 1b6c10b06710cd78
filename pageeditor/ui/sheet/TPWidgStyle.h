// The widget's "Style" page: border and fill, and a slider's value display.
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"

class CTPWidgStyle : public CTPPageShPage {
 public:
  CTPWidgStyle();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnChange();
  void OnValueChange();

 private:
  bool m_slider = false;
  bool m_valueTouched = false;

  DECLARE_MESSAGE_MAP()
};
