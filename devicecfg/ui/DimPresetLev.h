// "Preset Levels": the level each channel takes in one preset, read from the
// device when the page opens and written back by the user, and the device's
// highest preset number.
#pragma once

#include <vector>

#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimPage.h"
#include "platform/base/String.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimPresetLev : public CDimPage {
 public:
  CDimPresetLev();
  ~CDimPresetLev() override;

  void OnPacket(const BYTE* packet) override;
  // The channels whose level edit holds something typed and not written.
  std::vector<int> UnwrittenChannels() const;
  // The sheet's write on closing: every level typed and not written, as
  // "Write All Channels" sends them, then read back.
  bool WriteUnwritten() override;
  // A level edit whose text reads as no percent of 0 to 100 (the channels a
  // Write button sends).
  bool FindRefusedField(FieldRefusal* refusal) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // The reading stops, counted as a pass that ended; the buttons are offered again.
  void StopSequence() override;
  void OnTimer(UINT_PTR id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnWriteSelected();
  void OnWriteAll();
  void OnMaxRequest();
  void OnMaxWrite();

 private:
  // The level to write for a channel: the level read (or last written) while
  // its edit still shows it, else the typed percent. False when the edit
  // holds no level.
  bool LevelToWrite(int channel, int* level) const;
  // Sends the levels of channels first..last; false, said, when they cannot go.
  bool SendLevels(CVarnetPacketSender* sender, int code, int box, int first, int last, const int* levels);
  // The device holds that level for the channel: the edit shows it.
  void ShowDeviceLevel(int channel, int level);
  // Reads every channel's level; false when one holds no level.
  bool LevelsToWrite(std::vector<int>* levels) const;

  CSpinButtonCtrl m_selected;
  CSpinButtonCtrl m_preset;
  CSpinButtonCtrl m_maxPreset;
  int m_counter = 0;
  int m_passes = 0;
  // Per channel: the level the device holds as last read or written (-1 while
  // unknown) and the text the edit was given for it. An edit whose text
  // differs holds something typed.
  int m_deviceLevel[kDimRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  CString m_shownText[kDimRows];

  DECLARE_MESSAGE_MAP()
};
