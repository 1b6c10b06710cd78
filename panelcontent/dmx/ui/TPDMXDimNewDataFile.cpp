/*
 * Lets the user choose a channel count with a spin and makes a dimmer file of that size.
 * NewDimmerDataFile seeds m_nChannels before DoModal, OnInitDialog shows it, and OnOK writes it
 * back only once the count has passed its check. Cancelling gives false and makes no file.
 */
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"

#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "platform/controls/Controls.h"

CTPDMXDimNewDataFile::CTPDMXDimNewDataFile(CWnd* parent) : CDialog(IDD_DMX_NEWDIMFILE, parent) {
  RegisterDMXDialogResources();
}

BOOL CTPDMXDimNewDataFile::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND spin = ::GetDlgItem(m_hWnd, IDC_DIM_COUNT_SPIN);
  ::SendMessage(spin, UDM_SETRANGE32, 1, dimmerfile::kMaxNewChannels);
  ::SendMessage(spin, UDM_SETPOS32, 0, m_nChannels);
  return TRUE;
}

void CTPDMXDimNewDataFile::OnOK() {
  HWND spin = ::GetDlgItem(m_hWnd, IDC_DIM_COUNT_SPIN);
  BOOL error = FALSE;
  const auto pos = static_cast<int>(::SendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
  // A typed count that is no number or lies outside 1..64 never reaches the file.
  if (error || pos < 1 || pos > dimmerfile::kMaxNewChannels) {
    ::SendMessage(spin, UDM_SETPOS32, 0, pos < 1 ? 1 : dimmerfile::kMaxNewChannels);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_DIM_COUNT));
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_DIM_COUNT), EM_SETSEL, 0, -1);
    // CDialog::OnOK is not reached, so the dialog stays open with the count selected for retyping.
    return;
  }
  m_nChannels = pos;
  CDialog::OnOK();
}

bool NewDimmerDataFile(int deviceCode, int box, CWnd* parent) {
  CTPDMXDimNewDataFile dialog(parent);
  dialog.m_nChannels = dimmerfile::kDefaultChannels;
  if (dialog.DoModal() != IDOK) return false;
  CTPDMXDimChs channels;
  // The count is set before NewDimmerFile, whose argument carries only the device and not the
  // size.
  channels.SetChannelCount(dialog.m_nChannels);
  CDeviceInfo device;
  device.m_nDeviceCode = deviceCode;
  device.m_nBox = box;
  return channels.NewDimmerFile(device);
}
