// "Load Current": each channel's reference and detailed load test results
// and its instant load current, in amperes, read one chosen column per step;
// and the load tests started on the device.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/base/String.h"
#include "platform/framework/SpinButtonCtrl.h"

class CDimLoadCurr : public CDimPage {
 public:
  CDimLoadCurr();
  ~CDimLoadCurr() override;

  void OnPacket(const BYTE* packet) override;
  // Milliamperes as amperes with three decimals (2005 gives "2.005").
  static CString FormatCurrent(unsigned milliamperes);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The reading stops; the buttons are offered as when it ends.
  void StopSequence() override;
  void OnTimer(UINT_PTR id);
  void OnSelect(UINT id);
  void OnRequestSelected();
  void OnRequestAll();
  void OnInitReference();
  void OnInitDetailed();

 private:
  enum Column { kReference, kDetailed, kInstant, kNone };
  void ResetSequence();
  void ApplyButtonState();
  bool IsSelected(int column) const;
  // The channels a column covers: the instant currents of device 234 stop at 2.
  int LastChannel(int column) const;
  void Request(int column, int first, int last);

  CSpinButtonCtrl m_selected;
  CSpinButtonCtrl m_testId;
  int m_column = kReference;
  int m_counter = 0;

  DECLARE_MESSAGE_MAP()
};
