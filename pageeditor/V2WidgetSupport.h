// Whether the owner of a page file takes version-2 widget records: by
// default SupportsV2Widgets (device code, firmware version and the V2Widgets
// setting). Tests put a check of their own in its place.
#pragma once

#include <functional>

#include "project/DeviceInfo.h"

using V2WidgetSupportCheck = std::function<bool(const CDeviceInfo&)>;

// An empty check restores the default.
void SetV2WidgetSupportCheck(V2WidgetSupportCheck check);
bool OwnerSupportsV2Widgets(const CDeviceInfo& identity);
