#include "project/DeviceFeatures.h"

#include <algorithm>
#include <initializer_list>

#include "project/OptKRN.h"

namespace {

bool In(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

constexpr unsigned kTbaPanelChannelLevels = 0x08;

}  // namespace

bool CDeviceFeatures::SetDevice(int code, int box) {
  if (code < 1 || code > 255 || box < 0 || box > 65535) return false;
  m_info.m_nDeviceCode = code;
  m_info.m_nBox = box;

  bool levels = In(code, {72, 80, 96, 104, 144, 145, 146, 166, 168, 176, 194, 223, 231, 232, 233, 234, 236, 237, 238,
                          240});
  if (code == 207 || code == 243) {
    const COptKRN* opt = GetAppOptions();
    levels = opt && (opt->GetTBA() & kTbaPanelChannelLevels) != 0;
  }
  m_bChannelLevels = levels;
  m_bDimmerChannels = levels;
  m_bButtons = In(code, {112, 113, 114, 115, 116, 117, 120, 128, 136, 161, 162, 164, 167, 171, 192});
  m_bMotion = In(code, {165, 169, 177, 192});
  m_bPE = In(code, {165, 169, 177});
  m_bDiagnostics = code == 207 || code == 243;
  m_bPanelFamily = m_bDiagnostics;
  m_bEngineering = true;
  return true;
}

bool CDeviceFeatures::HasFlashFiles() const { return In(m_info.m_nDeviceCode, {172, 207, 243, 245}); }

int CDeviceFeatures::GetChannelCount() const {
  int code = m_info.m_nDeviceCode;
  if (In(code, {72, 80, 96, 144, 176, 223, 231, 232, 233, 234, 236, 237, 238, 241})) return 12;
  if (code == 166) return 8;
  if (code == 145 || code == 168) return 4;
  if (code == 240) return 1;
  return 0;
}

bool SupportsV2Widgets(const CDeviceInfo* info) {
  if (!info || info->m_nDeviceCode != 207) return false;
  if (!COptKRN::GetV2Widgets()) return false;
  return (info->GetVersion(0) & 0xFF) > 0x24;
}
