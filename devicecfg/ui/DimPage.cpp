#include "devicecfg/ui/DimPage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimSetSh.h"
#include "platform/controls/Controls.h"
#include "project/DeviceFeatures.h"
#include "project/OptKRN.h"

CDimPage::CDimPage(UINT templateId) : CPropertyPage(templateId) {}

BOOL CDimPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && std::find(m_writeButtons.begin(), m_writeButtons.end(), id) != m_writeButtons.end()) {
    m_checkingButton = id;
    const BOOL fine = CheckFields();
    m_checkingButton = 0;
    if (!fine) return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

CDimSetSh* CDimPage::Sheet() const { return m_hWnd ? dynamic_cast<CDimSetSh*>(GetSheet()) : nullptr; }

CVarnetPacketSender* CDimPage::Sender() { return GetDeviceSettingsSender(); }

bool CDimPage::GetSheetDevice(int* code, int* box) const {
  const CDimSetSh* sheet = Sheet();
  return sheet && sheet->GetDevice(code, box);
}

int CDimPage::GetStepInterval() const {
  const CDimSetSh* sheet = Sheet();
  return sheet ? sheet->GetStepInterval() : 250;
}

bool CDimPage::IsAutoRead() const {
  const CDimSetSh* sheet = Sheet();
  return sheet ? sheet->IsAutoRead() : true;
}

int CDimPage::GetConnectionType() const {
  if (IsChecked(m_messagesId)) return 2;
  return IsChecked(m_cacheId) ? 1 : 0;
}

int CDimPage::ChannelCount() const {
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) return 0;
  CDeviceFeatures features;
  return features.SetDevice(code, box) ? features.GetChannelCount() : 0;
}

bool CDimPage::StartStepTimer(UINT ms) {
  if (!m_hWnd) return false;
  m_timer = SetTimer(kStepTimer, ms);
  return m_timer != 0;
}

void CDimPage::StopStepTimer() {
  if (m_hWnd && m_timer) KillTimer(kStepTimer);
  m_timer = 0;
}

bool CDimPage::IsChecked(int id) const { return id && m_hWnd && IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CDimPage::ShowItem(int id, bool show) {
  if (CWnd* item = GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDimPage::EnableItem(int id, bool enable) {
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable);
}

void CDimPage::SetUpConnectionType(const int* ids, int count, bool disableOnSerial) {
  CheckDlgButton(m_hWnd, m_messagesId, BST_CHECKED);
  const COptKRN* options = GetAppOptions();
  const bool offered = options && options->IsConnectionTypeEnabled() && options->GetD2Features() != 0;
  const bool serial = options && options->GetStartupConnection() == 2;
  for (int i = 0; i < count; ++i) {
    if (!offered)
      ShowItem(ids[i], false);
    else if (disableOnSerial && serial)
      EnableItem(ids[i], false);
  }
}

CString CDimPage::ShownValue(int id) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  if (!item) return {};
  char cls[32] = {};
  ::GetClassName(item, cls, sizeof cls);
  if (CString(cls).CompareNoCase(WC_BUTTON) == 0) return IsChecked(id) ? "1" : "0";
  CString text = GetDlgItemText(id);
  text.Trim();
  const char* begin = text.GetString();
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(begin, &end, 10);
  if (end == begin || *end != '\0' || errno != 0) return text;
  CString shown;
  shown.Format("%ld", number);
  return shown;
}

void CDimPage::TrackDeviceValues(const std::vector<int>& ids) {
  m_deviceValues.clear();
  ForgetWrites();
  for (int id : ids) m_deviceValues[id] = ShownValue(id);
}

void CDimPage::KeepAsDeviceValue(int id) {
  auto it = m_deviceValues.find(id);
  if (it == m_deviceValues.end()) return;
  it->second = ShownValue(id);
  auto written = m_written.find(id);
  if (written == m_written.end()) return;
  if (written->second != it->second) m_notTaken.push_back(id);
  m_written.erase(written);
}

void CDimPage::KeepAsWritten(int id) {
  auto it = m_deviceValues.find(id);
  if (it == m_deviceValues.end()) return;
  it->second = ShownValue(id);
  m_written[id] = it->second;
}

void CDimPage::ForgetWrites() {
  m_written.clear();
  m_notTaken.clear();
}

void CDimPage::ExpectWrites() {
  for (int id : UnwrittenControls()) m_written[id] = ShownValue(id);
}

std::vector<int> CDimPage::UnconfirmedControls() const {
  std::vector<int> ids = m_notTaken;
  for (const auto& entry : m_written) ids.push_back(entry.first);
  return ids;
}

std::vector<int> CDimPage::UnwrittenControls() const {
  std::vector<int> changed;
  if (!m_hWnd) return changed;
  for (const auto& [id, value] : m_deviceValues) {
    HWND item = ::GetDlgItem(m_hWnd, id);
    // A hidden row is no value of this device (the page itself may be hidden behind another).
    if (!item || !(::GetWindowLong(item, GWL_STYLE) & WS_VISIBLE)) continue;
    if (ShownValue(id) != value) changed.push_back(id);
  }
  return changed;
}
