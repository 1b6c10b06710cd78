// Whether the owner of a page file takes version-2 widget records. The rule
// needs the device identity and the V2Widgets setting; the application puts
// its own check in here once the settings are loaded.
#pragma once

#include <functional>

#include "project/DeviceInfo.h"

using V2WidgetSupportCheck = std::function<bool(const CDeviceInfo&)>;

// An empty check restores the default, which treats the V2Widgets setting as
// off (its profile default), so no device gets version-2 records.
void SetV2WidgetSupportCheck(V2WidgetSupportCheck check);
bool OwnerSupportsV2Widgets(const CDeviceInfo& identity);

// The rule itself, given the setting: a touch panel (code 207) whose
// main-board firmware minor version is above 0x24.
bool V2WidgetRule(const CDeviceInfo& identity, bool settingOn);
