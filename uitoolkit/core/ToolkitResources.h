// The toolkit's own resources (its strings), added to the resource module the
// toolkit settings name when they are set up.
#pragma once

#include "platform/base/Types.h"

constexpr UINT kIdsSettingsSection = 4536;  // "Settings"
constexpr UINT kIdsWindowPosition = 4538;   // "Window Position"

void AddToolkitResources(HINSTANCE module);
