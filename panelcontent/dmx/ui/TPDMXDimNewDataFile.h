// "New DMX Dimmer Data Fiel": asks how many channels (1..64) a new dimmer
// data file gets.
#pragma once

#include "platform/framework/Dialog.h"

class CTPDMXDimNewDataFile : public CDialog {
 public:
  explicit CTPDMXDimNewDataFile(CWnd* parent = nullptr);

  int m_nChannels = 64;  // set by the caller before the dialog runs

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The new-item command for dimmer data: runs the dialog for the device and,
// on OK, makes a new file of the chosen number of channels. True when a file
// was made.
bool NewDimmerDataFile(int deviceCode, int box, CWnd* parent = nullptr);
