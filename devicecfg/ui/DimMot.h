// "Motion", "PE Functions" and "Buttons": parameter 1 of one motion sensor,
// PE cell or button (instance 1..8) of the device, by the page's mode.
#pragma once

#include "devicecfg/ui/DimParameterPage.h"

class CDimMot : public CDimParameterPage {
 public:
  enum Mode { kMotion = 0, kPEFunctions = 1, kButtons = 2 };

  // The dialog: 174 "Motion", 177 "PE Functions" or 180 "Buttons".
  explicit CDimMot(UINT dialogId);
  ~CDimMot() override;

  void SetMode(int mode);
  int GetMode() const { return m_mode; }

 protected:
  // Parameter 0 or 1 of the mode's entity.
  bool IsParameter(int parameter) const override { return parameter == 0 || parameter == 1; }
  bool SendRequest(CVarnetPacketSender* sender, int code, int box) override;

 private:
  int m_mode = kMotion;
};
