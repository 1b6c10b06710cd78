#include "devicecfg/ui/DimPage.h"

#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/DimSetSh.h"
#include "platform/controls/Controls.h"
#include "project/DeviceFeatures.h"
#include "project/OptKRN.h"

CDimPage::CDimPage(UINT templateId) : CPropertyPage(templateId) {}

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
