// The colour dialog's conversions between a colour and what its pages show:
// hue, saturation and luminance as fields of 0..255, the spectrum's and the
// luminance strip's pictures and marker positions, and the hex caption.
// Fields and positions are truncated toward zero, as the pages show them.
#pragma once

#include "platform/base/Types.h"
#include "platform/base/String.h"

struct ColorHSL255 {
  int hue = 0;
  int saturation = 0;
  int luminance = 0;
};

// Hue, saturation and luminance x 255, truncated (0 hue and saturation for a grey).
ColorHSL255 RGBToHSL255(COLORREF color);
// The spectrum's picture, w x h: hue grows to the right, saturation upwards, luminance 0.5.
COLORREF SpectrumColorAt(int x, int y, int width, int height);
// Where the spectrum's marker stands for a hue and saturation (0..1): x in 0..w, y in 0..h.
POINT SpectrumPointOf(double hue, double saturation, int width, int height);
// The luminance strip of height h: row 0 white, luminance falling to the bottom; the last four rows black.
COLORREF LuminanceColorAt(int row, int height, double hue, double saturation);
// The strip row of a luminance (0..1): 0 for white, h for black.
int LuminanceRowOf(double luminance, int height);
// "Hex: RRGGBB" with upper-case digits.
CString FormatColorHex(COLORREF color);
