// "Battery Test": each channel's emergency sensor assignment, read and
// written; a battery test started on the device for a time; the test's
// results and progress read back per channel.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimBatteryTest : public CDimPage {
 public:
  CDimBatteryTest();
  ~CDimBatteryTest() override;

  void OnPacket(const BYTE* packet) override;
  // Besides the spins, every channel's Sensor Assign.
  bool FindRefusedField(FieldRefusal* refusal) override;
  // "hours:minutes" with minutes below 60, as minutes that fit the test
  // command's 16 bits; false for anything else.
  static bool ParseTestTime(const char* text, int* minutes);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The reading stops; the buttons are offered as when it ends.
  void StopSequence() override;
  void OnTimer(UINT_PTR id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnWriteSelected();
  void OnWriteAll();
  void OnInitiate();
  void OnRequestResults();
  void OnRequestProgress();

 private:
  void ResetSequence();
  void ApplyButtonState();
  int Count() const;
  // The sensor edit of a channel as a 16-bit number.
  bool ReadSensor(int channel, int* value) const;
  bool Device(int* code, int* box) const;

  CSpinButtonCtrl m_selected;
  CSpinButtonCtrl m_testId;
  int m_column = 0;  // the index of the sequence's column among its select boxes
  int m_counter = 0;

  DECLARE_MESSAGE_MAP()
};
