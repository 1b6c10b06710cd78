// "General" of the page record: the page number (chosen only for a new
// page), the title and the two page flags.
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/framework/SpinButtonCtrl.h"

class CTPPageGeneral : public CTPPageShPage {
 public:
  CTPPageGeneral();

 protected:
  BOOL OnInitDialog() override;
  // A new page whose number another page of the device carries is stored
  // only when the user agrees to replace that page; else the sheet stays open.
  BOOL OnApply() override;
  void OnOK() override;

 private:
  CSpinButtonCtrl m_spin;
};
