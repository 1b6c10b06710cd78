// "Preset Levels": the level each channel takes in one preset, read from the
// device when the page opens and written back by the user, and the device's
// highest preset number.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimPresetLev : public CDimPage {
 public:
  CDimPresetLev();
  ~CDimPresetLev() override;

  void OnPacket(const BYTE* packet) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnTimer(UINT_PTR id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnWriteSelected();
  void OnWriteAll();
  void OnMaxRequest();
  void OnMaxWrite();

 private:
  // A level edit's percent, when its text reads as one (0..100).
  bool ReadPercent(int channel, bool needPercentSign, int* percent) const;

  CSpinButtonCtrl m_selected;
  CSpinButtonCtrl m_preset;
  CSpinButtonCtrl m_maxPreset;
  int m_counter = 0;
  int m_passes = 0;

  DECLARE_MESSAGE_MAP()
};
