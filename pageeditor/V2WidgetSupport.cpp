/*
 * Keeps one replaceable check for the whole program; while it is empty, SupportsV2Widgets decides.
 */
#include "pageeditor/V2WidgetSupport.h"

#include <utility>

#include "project/DeviceFeatures.h"

namespace {
V2WidgetSupportCheck& Check() {
  // Built on first use, so it is ready even during static initialisation.
  static V2WidgetSupportCheck check;
  return check;
}
}  // namespace

void SetV2WidgetSupportCheck(V2WidgetSupportCheck check) {
  Check() = std::move(check);
}

bool OwnerSupportsV2Widgets(const CDeviceInfo& identity) {
  const V2WidgetSupportCheck& check = Check();
  return check ? check(identity) : SupportsV2Widgets(&identity);
}
