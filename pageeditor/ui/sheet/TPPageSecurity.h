// "Security" of the page record: the six access groups (style bits 0-5).
#pragma once

#include "pageeditor/ui/sheet/TPPageSh.h"

class CTPPageSecurity : public CTPPageShPage {
 public:
  static constexpr int kGroups = 6;

  CTPPageSecurity();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnGroup(UINT id);

  DECLARE_MESSAGE_MAP()
};
