// "Set Channel Level": each channel's current level on a slider (full at the
// top), read from the device when the page opens, and set live on the device
// as a slider moves.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/SliderCtrl.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimChLevel : public CDimPage {
 public:
  CDimChLevel();
  ~CDimChLevel() override;

  void OnPacket(const BYTE* packet) override;
  int SelectedChannel() const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnTimer(UINT_PTR id);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  void OnRequestSelected();
  void OnRequestAll();

 private:
  void ShowLevel(int channel, int level);
  CSliderCtrl* Slider(int channel);

  CSliderCtrl m_sliders[12];
  CSpinButtonCtrl m_selected;
  int m_counter = 0;
  bool m_userStarted = false;
  // The level each channel holds as last read or sent; -1 while unknown.
  int m_deviceLevel[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  DECLARE_MESSAGE_MAP()
};
