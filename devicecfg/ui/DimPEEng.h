// "PE Engineering": the PE sensor's start-up block (the device's parameter 5).
#pragma once

#include "devicecfg/ui/DimParameterPage.h"

class CDimPEEng : public CDimParameterPage {
 public:
  CDimPEEng();
  ~CDimPEEng() override;

 protected:
  bool SendRequest(CVarnetPacketSender* sender, int code, int box) override;
};
