// "Lamp Runtime": how long each channel's lamps have burnt (hours:minutes),
// read from the device when the page opens and written back by the user.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimLampRuntime : public CDimPage {
 public:
  CDimLampRuntime();
  ~CDimLampRuntime() override;

  void OnPacket(const BYTE* packet) override;
  // Besides the spins, every channel's runtime.
  bool FindRefusedField(FieldRefusal* refusal) override;
  // Writes every runtime as "Write All Channels" does, then reads them back.
  bool WriteUnwritten() override;
  // "hours:minutes" with minutes below 60, as minutes that fit in 24 bits.
  static bool ParseRuntime(const char* text, int* minutes);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  CString WrittenFieldName(int id) const override;
  void StopSequence() override;
  void OnTimer(UINT_PTR id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnWriteSelected();
  void OnWriteAll();

 private:
  void Start(bool write);
  // The buttons once a pass has ended.
  void EnableButtons();
  bool ReadRuntime(int channel, int* minutes) const;

  CSpinButtonCtrl m_selected;
  int m_counter = 0;
  int m_passes = 0;
  bool m_write = false;
  bool m_userStarted = false;
  bool m_closing = false;  // a write on closing, to be read back when it ends

  DECLARE_MESSAGE_MAP()
};
