// The IR device conversations' view of the running application: its sender,
// transfer queue and slots as they are; the settings, the project's EEPROM
// images and the message boxes reached on the user-interface thread.
#pragma once

#include "panelcontent/ir/IRDeviceLink.h"

class CKestruneApp;

class CAppIRDeviceLink : public IIRDeviceLink {
 public:
  explicit CAppIRDeviceLink(CKestruneApp& app) : m_app(app) {}

  IBaseVarnetPacketSender* Sender() override;
  CD2FTransferStack* TransferQueue() override;
  IPacketSlots* Slots() override;
  IRSettings Settings() override;
  EepromImageCopy EepromImage(int deviceCode, int box) override;
  void ShowError(const CString& text) override;
  bool RunOnUiThread(const std::function<void()>& call) override;
  void ShowStatus(const CString& text) override;
  CString DeviceName(int deviceCode, int box) override;

 private:
  CKestruneApp& m_app;
};
