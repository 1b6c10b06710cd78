// The panel's built-in system font: a fixed-cell panel font of 1934 bytes,
// cell 6 x 13 at offset (0, -2), codes 32..127 and 160..255, 10 bytes a
// glyph. The glyphs come from the public-domain X11 misc-fixed 6x13 font;
// tools/fontgen/make_system_font.py generates SystemFontData.cpp.
#pragma once

#include "platform/base/Types.h"

constexpr DWORD kSystemFontSize = 1934;
extern const BYTE kSystemFontData[kSystemFontSize];

// The flash name the system font is handed out under (spelled so).
constexpr char kSystemFontName[] = "TPSYTEM_FNT_";
