/*
 * Converts between colours and the numbers, picture pixels and marker positions that show them.
 * Vertical positions are flipped throughout, since rows count downwards while saturation and
 * luminance grow upwards.
 */
#include "uitoolkit/controls/ColorMath.h"

#include <cstdio>

#include "uitoolkit/core/ColorValue.h"

ColorHSL255 RGBToHSL255(COLORREF color) {
  double h = 0;
  double s = 0;
  double l = 0;
  CKTColorValue(color).ToHSL(&h, &s, &l);
  // The casts drop the fraction: luminance 0.5 gives 127, not 128.
  return ColorHSL255{static_cast<int>(h * 255), static_cast<int>(s * 255), static_cast<int>(l * 255)};
}

COLORREF SpectrumColorAt(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return CKTColorValue::HSLToRGB(static_cast<double>(x) / width, static_cast<double>(height - 1 - y) / height, 0.5);
}

POINT SpectrumPointOf(double hue, double saturation, int width, int height) {
  // Saturation 0 gives y = height, one past the last row.
  return POINT{static_cast<int>(width * hue), height - static_cast<int>(height * saturation)};
}

COLORREF LuminanceColorAt(int row, int height, double hue, double saturation) {
  // With height 100, row 95 still has luminance 0.05 and row 96 is black.
  if (height <= 0 || row > height - 5) return RGB(0, 0, 0);
  return CKTColorValue::HSLToRGB(hue, saturation, static_cast<double>(height - row) / height);
}

int LuminanceRowOf(double luminance, int height) {
  return height - static_cast<int>(height * luminance);
}

CString FormatColorHex(COLORREF color) {
  char text[16];
  std::snprintf(text, sizeof text, "Hex: %02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
  return CString(text);
}
