/*
 * Asks one device for two numbers and shows each as its reply arrives. SetDevice has to run before
 * the dialog opens, because the caption and the requests use that target. The timer only sends
 * requests; answers come separately through OnPacket, which matches them by item number, so their
 * order does not matter and a late one is still shown after polling has stopped.
 */
#include "devicecfg/ui/SerialNumberDlg.h"

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/controls/Controls.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"

namespace {
constexpr BYTE kSerialDeviceReply = 0x81;
constexpr int kValue = 11;  // the 32-bit value's first byte
}  // namespace

BEGIN_MESSAGE_MAP(CSerialNumberDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SN_APPLY_SERIAL, &CSerialNumberDlg::OnApplySerialNumber)
ON_BN_CLICKED(IDC_SN_APPLY_MODEL, &CSerialNumberDlg::OnApplyModelCode)
END_MESSAGE_MAP()

CSerialNumberDlg::CSerialNumberDlg(CWnd* parent)
    : CDialog((RegisterDimSetupDialogResources(), IDD_SERIALNUMBER), parent) {}

CSerialNumberDlg::~CSerialNumberDlg() = default;

bool CSerialNumberDlg::SetDevice(int deviceCode, int box) {
  if (deviceCode < 0 || deviceCode > 255 || box < 0 || box > 65535) return false;
  m_device.m_nDeviceCode = deviceCode;
  m_device.m_nBox = box;
  return true;
}

BOOL CSerialNumberDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  char name[256] = {};
  GetDeviceTypeName(name, m_device.m_nDeviceCode, 2, m_device.m_nBox);
  m_caption.Format("Apply new values to\n%s", name);
  SetDlgItemText(IDC_SN_CAPTION, m_caption);
  m_step = -1;
  const COptKRN* options = GetAppOptions();
  // The interval is the application's retry delay, or 400 ms when there are no options.
  m_timer = SetTimer(kTimer, static_cast<UINT>(options ? options->GetRetryDelay() : 400));
  return TRUE;
}

void CSerialNumberDlg::OnTimer(UINT_PTR id) {
  if (id != kTimer) return;
  if (m_timer == 0) {
    m_step = -1;
    return;
  }
  // The step counts up from -1: the first tick asks for the serial number, the second for the
  // hardware id, the third does nothing and the fourth stops the timer. The step advances even
  // when there is no sender, so polling ends either way.
  const int step = m_step++;
  CVarnetPacketSender* sender = GetDeviceSettingsSender();
  if (step == -1) {
    if (sender) sender->RequestSerialNumber(&m_device, 0);
  } else if (step == 0) {
    if (sender) sender->RequestHardwareId(&m_device, 0);
  } else if (step >= 2) {
    KillTimer(m_timer);
    m_timer = 0;
  }
}

void CSerialNumberDlg::OnDestroy() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  CDialog::OnDestroy();
}

// Nothing is defined for a device to take either value.
void CSerialNumberDlg::OnApplySerialNumber() {}

void CSerialNumberDlg::OnApplyModelCode() {}

void CSerialNumberDlg::OnPacket(const BYTE* packet) {
  if (!packet || !m_hWnd || !::IsWindow(m_hWnd)) return;
  if (!devicereply::IsFrom(packet, m_device.m_nDeviceCode, m_device.m_nBox) || packet[2] != kSerialDeviceReply) return;
  const int item = packet[9];
  if (item != kSerialNumber && item != kModelCode) return;
  // A reply too short for its value is not read past its end.
  unsigned value = 0;
  // The value takes up bytes 11 to 14; if it can't be read, the field keeps what it showed before.
  if (!devicereply::ReadValue(packet, kValue, 4, &value)) return;
  CString text;
  text.Format("%u", value);
  if (item == kSerialNumber) {
    m_serial = value;
    SetDlgItemText(IDC_SN_SERIAL, text);
  } else {
    m_model = value;
    SetDlgItemText(IDC_SN_MODEL, text);
  }
}
