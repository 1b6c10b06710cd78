// The toolkit's own resources (its strings and the docking windows' caption
// glyphs), added to the resource module the toolkit settings name when they
// are set up.
#pragma once

#include "platform/base/Types.h"

constexpr UINT kIdsSettingsSection = 4536;  // "Settings"
constexpr UINT kIdsWindowPosition = 4538;   // "Window Position"
// Nine 10 x 10 caption glyphs side by side on magenta (the transparent colour).
constexpr UINT kIdbKTDockWindowGlyphs = 4500;
constexpr int kKTDockWindowGlyphSize = 10;
constexpr int kKTDockWindowGlyphCount = 9;

void AddToolkitResources(HINSTANCE module);
