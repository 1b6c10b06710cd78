// The colour dialog's conversions: what the fields, the markers and the hex caption show for a colour.
#include "uitoolkit/controls/ColorMath.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "uitoolkit/core/ColorValue.h"

namespace {

TEST(ColorMath, FieldsMarkersAndCaptionOfAColour) {
  constexpr int w = 178, h = 139;  // the spectrum's size on the page
  struct Case {
    COLORREF color;
    int hue, sat, lum;
    const char* hex;
    POINT marker;  // the spectrum's crosshair
    int lumRow;    // the luminance bar's marker row
  };
  const Case cases[] = {
      {RGB(255, 0, 0), 0, 255, 127, "Hex: FF0000", {0, 0}, 70},  // 0.5 x 139 = 69.5, truncated
      {RGB(0, 0, 0), 0, 0, 0, "Hex: 000000", {0, h}, h},
      {RGB(255, 255, 255), 0, 0, 255, "Hex: FFFFFF", {0, h}, 0},
      {RGB(128, 128, 128), 0, 0, 128, "Hex: 808080", {0, h}, 70},  // a grey: the crosshair below the picture
      {RGB(10, 200, 255), 137, 255, 132, "Hex: 0AC8FF", {95, 0}, 67},
      {RGB(0, 255, 0), 85, 255, 127, "Hex: 00FF00", {59, 0}, 70},
      {RGB(0, 0, 255), 170, 255, 127, "Hex: 0000FF", {118, 0}, 70},
      {RGB(51, 102, 153), 148, 127, 102, "Hex: 336699", {103, 70}, 84},
  };
  for (const Case& c : cases) {
    const ColorHSL255 v = RGBToHSL255(c.color);
    EXPECT_EQ(v.hue, c.hue) << c.hex;
    EXPECT_EQ(v.saturation, c.sat) << c.hex;
    EXPECT_EQ(v.luminance, c.lum) << c.hex;
    EXPECT_EQ(CString(FormatColorHex(c.color)), c.hex);
    double hue = 0;
    double sat = 0;
    double lum = 0;
    CKTColorValue(c.color).ToHSL(&hue, &sat, &lum);
    const POINT p = SpectrumPointOf(hue, sat, w, h);
    EXPECT_EQ(p.x, c.marker.x) << c.hex;
    EXPECT_EQ(p.y, c.marker.y) << c.hex;
    EXPECT_EQ(LuminanceRowOf(lum, h), c.lumRow) << c.hex;
  }
}

// A colour picked on the spectrum puts the crosshair back where it was picked (within the
// truncation of one pixel) when the page shows that colour again.
TEST(ColorMath, ASpectrumPickComesBackToItsPoint) {
  constexpr int w = 178, h = 139;
  for (int x = 0; x < w; x += 7) {
    for (int y = 0; y < h; y += 5) {
      const COLORREF c = SpectrumColorAt(x, y, w, h);
      double hue = 0;
      double sat = 0;
      double lum = 0;
      CKTColorValue(c).ToHSL(&hue, &sat, &lum);
      // Near the bottom row the colours are nearly grey: their hue is lost in the channels' steps.
      if (y >= h - 10) continue;
      const POINT p = SpectrumPointOf(hue, sat, w, h);
      EXPECT_LE(std::abs(p.y - y), 2) << x << "," << y;
      // Hue wraps round: the last columns are near red again.
      const int dx = std::abs(p.x - x);
      EXPECT_TRUE(dx <= 2 || dx >= w - 2) << x << "," << y << " -> " << p.x;
      EXPECT_NEAR(lum, 0.5, 0.01);
    }
  }
}

TEST(ColorMath, TheLuminanceStripRunsFromWhiteToBlack) {
  constexpr int h = 121;
  const double hue = 0.6;
  const double sat = 0.8;
  EXPECT_EQ(LuminanceColorAt(0, h, hue, sat), RGB(255, 255, 255));
  for (int row = h - 4; row < h; ++row) EXPECT_EQ(LuminanceColorAt(row, h, hue, sat), RGB(0, 0, 0)) << row;
  int previous = 3 * 255;
  for (int row = 0; row < h; ++row) {
    const COLORREF c = LuminanceColorAt(row, h, hue, sat);
    const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    EXPECT_LE(sum, previous) << row;
    previous = sum;
  }
  // A colour at the middle row has the hue and saturation the strip was drawn for.
  const COLORREF middle = LuminanceColorAt(LuminanceRowOf(0.5, h), h, hue, sat);
  double mh = 0;
  double ms = 0;
  double ml = 0;
  CKTColorValue(middle).ToHSL(&mh, &ms, &ml);
  EXPECT_NEAR(mh, hue, 0.01);
  EXPECT_NEAR(ms, sat, 0.02);
}

}  // namespace
