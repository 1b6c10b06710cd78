#include "uitoolkit/core/ToolkitResources.h"

#include "platform/resources/Resources.h"

void AddToolkitResources(HINSTANCE module) {
  AddStringResources(
      {
          {kIdsSettingsSection, "Settings"},
          {kIdsWindowPosition, "Window Position"},
      },
      module);
}
