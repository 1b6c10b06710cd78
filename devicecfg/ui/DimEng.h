// "Engineering": a device's box number, sign-on, Varnet2 native mode, start
// delay, start preset and communications delay, read and written one item
// per step; and the device's firmware identity, read with them and shown.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/base/String.h"
#include "project/DeviceInfo.h"

class CDimEng : public CDimPage {
 public:
  static constexpr int kLastStep = 10;

  CDimEng();
  ~CDimEng() override;

  void OnPacket(const BYTE* packet) override;
  // Writes every item as "Write Data" does, then reads them back.
  bool WriteUnwritten() override;
  // Set by the controller before the sheet runs: the device has a start preset.
  void SetStartPresetEnabled(bool enabled) { m_startPreset = enabled; }
  bool IsStartPresetEnabled() const { return m_startPreset; }
  // The box the device was given by a write of this sheet and confirmed by
  // its answer from there (the sheet now talks to it there); -1 when it was
  // not moved.
  int GetMovedBox() const { return m_movedBox; }
  void ForgetMove() {
    m_movedBox = -1;
    m_pendingBox = -1;
    m_boxSent = false;
  }
  // The firmware identity as the page shows it: one line per known value.
  static CString IdentityText(const CDeviceInfo& info);
  const CDeviceInfo& Identity() const { return m_info; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Stopped where it is: a new box sent stays sent, one not sent yet is not sent.
  void StopSequence() override;
  // The Cancel button: the sequence stops; a box number already sent is still awaited.
  void CancelSequence() override { OnStop(); }
  void OnTimer(UINT_PTR id);
  void OnRequest();
  void OnWrite();
  void OnStop();

 private:
  void RunStep(int step, const CDeviceInfo& device);
  void Start(bool write);
  void Finish();
  // The device answered from the box written: the sheet follows it there.
  void Moved();
  // No answer from there by the end of the run: nothing moves, and the box
  // typed counts as not written; said unless the sheet is closing.
  void NotMoved(bool wrote);
  // A spin's value from its buddy's text; false when the text does not read
  // as a number in the spin's range.
  bool SpinValue(int spin, int* value) const;
  void ShowIdentity();

  CDeviceInfo m_info;
  bool m_startPreset = false;
  bool m_write = false;
  int m_step = -1;
  int m_movedBox = -1;
  int m_pendingBox = -1;  // a new box typed, to be written and confirmed
  bool m_boxSent = false;  // it was written: its confirmation is awaited
  bool m_closing = false;  // a write on closing, to be read back when it ends

  DECLARE_MESSAGE_MAP()
};
