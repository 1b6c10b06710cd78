#include "pageeditor/V2WidgetSupport.h"

#include <utility>

namespace {
V2WidgetSupportCheck& Check() {
  static V2WidgetSupportCheck check;
  return check;
}
}  // namespace

void SetV2WidgetSupportCheck(V2WidgetSupportCheck check) { Check() = std::move(check); }

bool OwnerSupportsV2Widgets(const CDeviceInfo& identity) {
  const V2WidgetSupportCheck& check = Check();
  return check ? check(identity) : V2WidgetRule(identity, false);
}

bool V2WidgetRule(const CDeviceInfo& identity, bool settingOn) {
  return identity.m_nDeviceCode == 207 && settingOn && (identity.GetVersion(0) & 0xFF) > 0x24;
}
