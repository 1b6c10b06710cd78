/*
 * Shows and edits the communication settings of two ports. Both ports' settings are copied from
 * the sheet once, when the dialog starts; Load puts the shown port's copy into the controls and
 * Save reads them back into it, so edits survive a change of port or page. The sheet's own
 * settings are written in OnOK, both ports together. The chosen protocol also picks a row of
 * kLayouts, which decides which option controls appear. m_bFilling is set while code fills the
 * controls, so that this does not mark the page as changed.
 */
#include "devicecfg/ui/CommProtocal.h"

#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "platform/controls/Controls.h"

namespace {

constexpr int kProtocolButtons = 7;
constexpr int kBaudButtons = 14;
constexpr const char* kCollision = "Auto collision Recovery";
constexpr const char* kLineNoise = "Line noise does not reset comms";

// One row for each protocol button, in button order. A null text leaves the control's caption as
// it is.
const ProtocolLayout kLayouts[kProtocolButtons] = {
    {true, kCollision, true, kLineNoise, false, nullptr, false},
    {true, kCollision, true, kLineNoise, false, nullptr, false},
    {true, kCollision, true, kLineNoise, false, nullptr, false},
    {true, "Echo", true, "Modem", true, "Transmision Pass Varnet", true},
    {false, nullptr, false, nullptr, false, nullptr, false},
    {true, kCollision, true, kLineNoise, true, "DMX Zero levels on loss of DMX", false},
    {false, kCollision, false, kLineNoise, false, nullptr, false},
};

struct SpinField {
  int lower;
  int upper;
  int (CCommsSettings::*get)() const;
  void (CCommsSettings::*set)(int);
};
// Row n belongs to the control IDC_CP_SPIN_FIRST + n, so rows and control ids must keep the same
// order, and the loops that count to 9 must follow the number of rows.
const SpinField kSpinFields[9] = {
    {0, 255, &CCommsSettings::GetCommsDelay, &CCommsSettings::SetCommsDelay},
    {0, 5000, &CCommsSettings::GetRetryDelay, &CCommsSettings::SetRetryDelay},
    {1, 511, &CCommsSettings::GetDMXStart, &CCommsSettings::SetDMXStart},
    {1, 512, &CCommsSettings::GetDMXMax, &CCommsSettings::SetDMXMax},
    {0, 255, &CCommsSettings::GetDMXId, &CCommsSettings::SetDMXId},
    {0, 1020, &CCommsSettings::GetDMXIdleTime, &CCommsSettings::SetDMXIdleTime},
    {0, 1020, &CCommsSettings::GetDMXBreakTime, &CCommsSettings::SetDMXBreakTime},
    {0, 1020, &CCommsSettings::GetDMXMABTime, &CCommsSettings::SetDMXMABTime},
    {0, 1020, &CCommsSettings::GetDMXStopTime, &CCommsSettings::SetDMXStopTime},
};

// An index outside the group, such as -1, clears all its buttons, so a setting without a button
// shows as no choice.
void Check(HWND page, int first, int count, int index) {
  for (int i = 0; i < count; ++i) CheckDlgButton(page, first + i, i == index ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

const ProtocolLayout& GetProtocolLayout(int choice) {
  return kLayouts[choice >= 0 && choice < kProtocolButtons ? choice : 0];
}

BEGIN_MESSAGE_MAP(CCommProtocal, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PORT1, IDC_PORT2, &CCommProtocal::OnPort)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_PROTOCOL_FIRST, IDC_CP_PROTOCOL_FIRST + 6, &CCommProtocal::OnProtocol)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_DUPLEX_FIRST, IDC_CP_DUPLEX_FIRST + 3, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_BAUD_FIRST, IDC_CP_BAUD_FIRST + 13, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_PARITY_FIRST, IDC_CP_PARITY_FIRST + 2, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_DATA_FIRST, IDC_CP_STOP_FIRST + 1, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_OPTION_A, IDC_CP_OPTION_B, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CP_PASS_VARNET, IDC_CP_DECODE_VARNET, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_CP_HANDSHAKE, IDC_CP_HANDSHAKE, &CCommProtocal::OnChanged)
ON_CONTROL_RANGE(EN_CHANGE, 1029, 1033, &CCommProtocal::OnSpinChanged)
ON_CONTROL_RANGE(EN_CHANGE, 1062, 1065, &CCommProtocal::OnSpinChanged)
END_MESSAGE_MAP()

CCommProtocal::CCommProtocal() : CPropertyPage((RegisterDeviceToolResources(), IDD_COMM_PROTOCOL)) {}

CPassFiltSh* CCommProtocal::Sheet() const { return dynamic_cast<CPassFiltSh*>(GetSheet()); }

int CCommProtocal::CheckedIn(int first, int count) const {
  for (int i = 0; i < count; ++i)
    if (IsDlgButtonChecked(m_hWnd, first + i) == BST_CHECKED) return i;
  return -1;
}

BOOL CCommProtocal::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  for (int n = 0; n < 9; ++n)
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_CP_SPIN_FIRST + n), UDM_SETRANGE32,
                  static_cast<WPARAM>(kSpinFields[n].lower), kSpinFields[n].upper);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_CP_HANDSHAKE);
  // Load and Save use the position in this list as the handshake choice, so the order of the
  // entries matters.
  for (const char* item : {"No Handshake", "RTS CTS", "V24"})
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  for (int id : {IDC_CP_PASS_VARNET, IDC_CP_PASS_OTHER, IDC_CP_DECODE_VARNET})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  if (CPassFiltSh* sheet = Sheet()) {
    m_nPort = sheet->GetCurrentPort();
    m_copy1.Copy(sheet->GetCommsSettings(0));
    m_copy2.Copy(sheet->GetCommsSettings(1));
  }
  m_bFilling = false;
  Load();
  ApplyLayout();
  return TRUE;
}

void CCommProtocal::Load() {
  m_bFilling = true;
  const CCommsSettings& s = Copy(m_nPort);
  CheckRadioButton(m_hWnd, IDC_PORT1, IDC_PORT2, m_nPort == 1 ? IDC_PORT2 : IDC_PORT1);
  Check(m_hWnd, IDC_CP_PROTOCOL_FIRST, kProtocolButtons, s.GetProtocolChoice());
  Check(m_hWnd, IDC_CP_BAUD_FIRST, kBaudButtons, s.GetBaudChoice());
  Check(m_hWnd, IDC_CP_DUPLEX_FIRST, 4, s.GetDuplex());
  // Parity 3 has no button of its own and is shown on the first one; Save allows for that.
  Check(m_hWnd, IDC_CP_PARITY_FIRST, 3, s.GetParity() == 3 ? 0 : s.GetParity());
  Check(m_hWnd, IDC_CP_DATA_FIRST, 2, s.GetDataBits());
  Check(m_hWnd, IDC_CP_STOP_FIRST, 2, s.GetStopBits());
  CheckDlgButton(m_hWnd, IDC_CP_OPTION_A, s.GetOptionA() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_CP_OPTION_B, s.GetOptionB() ? BST_CHECKED : BST_UNCHECKED);
  // The control clamps a position to its range: a stored DMX maximum of 600 would be shown, and
  // later saved, as 512.
  for (int n = 0; n < 9; ++n)
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_CP_SPIN_FIRST + n), UDM_SETPOS32, 0, (s.*kSpinFields[n].get)());
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_CP_HANDSHAKE), CB_SETCURSEL, static_cast<WPARAM>(s.GetHandshakeChoice()), 0);
  m_bFilling = false;
}

void CCommProtocal::Save() {
  if (!m_hWnd) return;
  CCommsSettings& s = Copy(m_nPort);
  // Codes the page cannot show stay as they are until another button is chosen.
  const int protocol = CheckedIn(IDC_CP_PROTOCOL_FIRST, kProtocolButtons);
  // Once a protocol button has been clicked for this port, the code listed for the checked button
  // is stored; before that the button's index goes through SetProtocolChoice.
  if (m_protocolChosen[m_nPort] && protocol >= 0)
    s.SetProtocol(kProtocolChoices[protocol].code);
  else
    s.SetProtocolChoice(protocol);
  const int baud = CheckedIn(IDC_CP_BAUD_FIRST, kBaudButtons);
  // With no button checked, a stored code of 16 or more is left alone; a checked button is stored
  // whatever the old code was.
  if (baud >= 0 || s.GetBaudCode() <= 15) s.SetBaudChoice(baud);
  const int duplex = CheckedIn(IDC_CP_DUPLEX_FIRST, 4);
  s.SetDuplex(duplex < 0 ? 0 : duplex);
  const int parity = CheckedIn(IDC_CP_PARITY_FIRST, 3);
  // The first button stands for both 0 and 3: while it is checked a stored 3 stays 3, but a stored
  // 1 becomes 0. With no button checked (-1) the parity is kept.
  if (parity > 0 || (parity == 0 && s.GetParity() != 3)) s.SetParity(parity);
  const int data = CheckedIn(IDC_CP_DATA_FIRST, 2);
  if (data >= 0) s.SetDataBits(data);
  const int stop = CheckedIn(IDC_CP_STOP_FIRST, 2);
  if (stop >= 0) s.SetStopBits(stop);
  s.SetOptionA(IsDlgButtonChecked(m_hWnd, IDC_CP_OPTION_A) == BST_CHECKED);
  s.SetOptionB(IsDlgButtonChecked(m_hWnd, IDC_CP_OPTION_B) == BST_CHECKED);
  for (int n = 0; n < 9; ++n) {
    const auto pos =
        static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_CP_SPIN_FIRST + n), UDM_GETPOS32, 0, 0));
    (s.*kSpinFields[n].set)(pos);
  }
  const auto item = static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_CP_HANDSHAKE), CB_GETCURSEL, 0, 0));
  // The first entry leaves a stored handshake of 1 as it is; in the other cases the selected entry
  // is written.
  if (item != 0 || s.GetHandshake() != 1) s.SetHandshakeChoice(item);
}

void CCommProtocal::ApplyLayout() {
  // After a click the settings copy is out of date until Save runs, so the buttons are asked first
  // and the copy only when none is checked.
  int choice = CheckedIn(IDC_CP_PROTOCOL_FIRST, kProtocolButtons);
  if (choice < 0) choice = Copy(m_nPort).GetProtocolChoice();
  const ProtocolLayout& layout = GetProtocolLayout(choice);
  auto show = [this](int id, bool shown, const char* text) {
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (text) ::SetWindowText(control, text);
    ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
  };
  show(IDC_CP_OPTION_A, layout.showA, layout.textA);
  show(IDC_CP_OPTION_B, layout.showB, layout.textB);
  show(IDC_CP_PASS_VARNET, layout.showPass, layout.textPass);
  for (int id : {IDC_CP_PASS_OTHER, IDC_CP_DECODE_VARNET, IDC_CP_HANDSHAKE, IDC_CP_HANDSHAKE_LABEL})
    show(id, layout.showRS232, nullptr);
}

BOOL CCommProtocal::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  // Another page may have switched the sheet's port. OnKillActive has already saved the controls
  // under the old m_nPort, so it can change here.
  if (CPassFiltSh* sheet = Sheet()) m_nPort = sheet->GetCurrentPort();
  Load();
  ApplyLayout();
  return result;
}

BOOL CCommProtocal::OnKillActive() {
  Save();
  return TRUE;
}

void CCommProtocal::OnOK() {
  // A page that was never opened has not filled its copies from the sheet, and writing them back
  // would overwrite the sheet's settings.
  if (!m_hWnd) return;
  Save();
  if (CPassFiltSh* sheet = Sheet()) {
    sheet->GetCommsSettings(0)->Copy(&m_copy1);
    sheet->GetCommsSettings(1)->Copy(&m_copy2);
  }
}

void CCommProtocal::OnPort(UINT id) {
  const int port = id == static_cast<UINT>(IDC_PORT2) ? 1 : 0;
  if (port == m_nPort) return;
  // Save picks the copy by m_nPort, so it must run before the port changes; otherwise the old
  // port's controls would end up in the new port's copy.
  Save();
  m_nPort = port;
  if (CPassFiltSh* sheet = Sheet()) sheet->SetCurrentPort(port);
  Load();
  ApplyLayout();
}

void CCommProtocal::OnProtocol(UINT) {
  // CheckDlgButton sends no BN_CLICKED, so Load filling the buttons does not set this flag.
  m_protocolChosen[m_nPort == 1 ? 1 : 0] = true;
  ApplyLayout();
  SetModified(TRUE);
}

void CCommProtocal::OnChanged(UINT) {
  if (!m_bFilling) SetModified(TRUE);
}

void CCommProtocal::OnSpinChanged(UINT) {
  // Setting a spin position can change the text of its edit field and so send EN_CHANGE during
  // Load; m_bFilling keeps that from counting as an edit.
  if (!m_bFilling) SetModified(TRUE);
}
