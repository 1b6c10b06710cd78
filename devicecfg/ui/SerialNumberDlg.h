// "Device Model Settings": a device's serial number and model code, asked for
// one per timer tick when the dialog opens and shown as the device's replies
// come in (the application hands it every received packet while it is open).
#pragma once

#include "platform/framework/Dialog.h"
#include "project/DeviceInfo.h"
#include "project/document/PacketSlots.h"

class CSerialNumberDlg : public CDialog, public CDevicePacketSink {
 public:
  static constexpr UINT_PTR kTimer = 1;
  static constexpr int kSerialNumber = 10;
  static constexpr int kModelCode = 11;

  explicit CSerialNumberDlg(CWnd* parent = nullptr);
  ~CSerialNumberDlg() override;

  // Code 0..255 and box 0..65535; anything else is refused and changes nothing.
  bool SetDevice(int deviceCode, int box);
  void OnPacket(const BYTE* packet) override;
  unsigned GetSerialNumber() const { return m_serial; }
  unsigned GetModelCode() const { return m_model; }
  bool IsPolling() const { return m_timer != 0; }

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnApplySerialNumber();
  void OnApplyModelCode();
  void OnDestroy();

 private:
  CDeviceInfo m_device;
  UINT_PTR m_timer = 0;
  unsigned m_serial = 0;
  unsigned m_model = 0;
  CString m_caption;
  int m_step = -1;

  DECLARE_MESSAGE_MAP()
};
