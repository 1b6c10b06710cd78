/*
 * Turns a device code into feature flags through the code's table row: SetDevice stores the flags,
 * while the flash file and channel count queries look the row up at each call.
 */
#include "project/DeviceFeatures.h"

#include "project/DeviceTable.h"
#include "project/OptKRN.h"

namespace {

constexpr unsigned kTbaPanelChannelLevels = 0x08;

}  // namespace

bool CDeviceFeatures::SetDevice(int code, int box) {
  if (code < 1 || code > 255 || box < 0 || box > 65535) return false;
  m_info.m_nDeviceCode = code;
  m_info.m_nBox = box;

  const DeviceRow& row = GetDeviceRow(code);
  bool levels = row.Has(kChannelLevels);
  // For these rows the option replaces the row's own channel-level flag: a TBA of 0x08 turns
  // levels on, 0x07 or missing options turn them off.
  if (row.Has(kPanelLevels)) {
    const COptKRN* opt = GetAppOptions();
    levels = opt && (opt->GetTBA() & kTbaPanelChannelLevels) != 0;
  }
  m_bChannelLevels = levels;
  m_bDimmerChannels = levels;
  m_bButtons = row.Has(kButtons);
  m_bMotion = row.Has(kMotion);
  m_bPE = row.Has(kPE);
  m_bDiagnostics = row.Has(kDiagnostics);
  m_bPanelFamily = m_bDiagnostics;
  m_bEngineering = true;
  return true;
}

bool CDeviceFeatures::HasFlashFiles() const { return GetDeviceRow(m_info.m_nDeviceCode).Has(kFlashFiles); }

int CDeviceFeatures::GetChannelCount() const { return GetDeviceRow(m_info.m_nDeviceCode).channels; }

bool SupportsV2Widgets(const CDeviceInfo* info) {
  if (!info || info->m_nDeviceCode != 207) return false;
  if (!COptKRN::GetV2Widgets()) return false;
  // 0x0125 passes and 0x0224 does not.
  return (info->GetVersion(0) & 0xFF) > 0x24;
}
