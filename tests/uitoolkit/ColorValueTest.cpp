/*
 * Pins the channel arithmetic and hue conversions of CKTColorValue by exact results. The first
 * test runs a table of operator results, then the compound operators and the channel helpers; the
 * second converts colours to HSL and HSV and back. Hue is a fraction of a full turn, so green sits
 * at 1/3 and blue at 2/3. The two models turn fractions into channels differently, HSL by
 * truncation and HSV by rounding, and the round trips are as strict as that allows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "uitoolkit/core/ColorValue.h"

namespace {

struct ArithmeticCase {
  const char* what;
  COLORREF result;
  COLORREF expected;
};

TEST(ColorValue, ChannelArithmeticSaturates) {
  const CKTColorValue c(RGB(200, 100, 50));
  // Channels saturate one by one without carrying into a neighbour: 10 - 20 gives 0 while the
  // green beside it gives 10 - 5 = 5. Integer operands are clamped to 0..255 before use, so
  // subtracting -50 subtracts 0. Division truncates, 200 / 3 = 66, and a zero divisor leaves its
  // channel as it was.
  const ArithmeticCase cases[] = {
      {"plus integer", c + 100, RGB(255, 200, 150)},
      {"minus colour", CKTColorValue(RGB(10, 10, 10)) - RGB(20, 5, 20), RGB(0, 5, 0)},
      {"plus colour", c + RGB(100, 200, 250), RGB(255, 255, 255)},
      {"times integer", c * 2, RGB(255, 200, 100)},
      {"integer clamped first", c + 1000, RGB(255, 255, 255)},
      {"negative integer clamped to 0", c - (-50), RGB(200, 100, 50)},
      {"divide integer", c / 3, RGB(66, 33, 16)},
      {"divide colour", c / RGB(2, 4, 5), RGB(100, 25, 10)},
      {"divide by zero channel keeps it", c / RGB(0, 2, 0), RGB(200, 50, 50)},
      {"divide by zero keeps the colour", c / 0, RGB(200, 100, 50)},
      {"times colour", CKTColorValue(RGB(2, 3, 200)) * RGB(3, 100, 2), RGB(6, 255, 255)},
      {"blend black with white", CKTColorValue(RGB(0, 0, 0)).BlendWith(RGB(255, 255, 255), 50), RGB(127, 127, 127)},
      {"blend beyond 100 clamps", CKTColorValue(RGB(100, 100, 100)).BlendWith(RGB(255, 0, 0), 200),
       RGB(255, 0, 0)},
      {"clamped rgb", CKTColorValue::MakeClampedRGB(-5, 300, 12), RGB(0, 255, 12)},
  };
  for (const auto& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;

  // Saturation is not remembered: red goes 250 + 10 to 255, and taking 255 away then leaves 0, not
  // 5.
  CKTColorValue sum(RGB(250, 10, 0));
  sum += CKTColorValue(RGB(10, 10, 10));
  EXPECT_EQ(static_cast<COLORREF>(sum), RGB(255, 20, 10));
  sum -= CKTColorValue(RGB(255, 30, 5));
  EXPECT_EQ(static_cast<COLORREF>(sum), RGB(0, 0, 5));

  // The percentage weighs the first argument: 200 * 30% + 100 * 70% = 130. Swapped weights would
  // give 170.
  EXPECT_EQ(CKTColorValue::BlendChannels(200, 100, 30), 130);
  EXPECT_EQ(CKTColorValue::AddChannels(200, 100), 255);
  EXPECT_EQ(CKTColorValue::ClampChannel(-1), 0);
  CKTColorValue set;
  // SetRGB keeps the low byte instead of clamping: 0x102 becomes 2, where MakeClampedRGB turns 300
  // into 255.
  set.SetRGB(0x1FF, 0x102, 3);
  EXPECT_EQ(static_cast<COLORREF>(set), RGB(255, 2, 3));
}

TEST(ColorValue, HslAndHsvConversions) {
  double h = -1;
  double s = -1;
  double l = -1;
  CKTColorValue(RGB(255, 0, 0)).ToHSL(&h, &s, &l);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
  EXPECT_EQ(CKTColorValue::HSLToRGB(0, 1, 0.5), RGB(255, 0, 0));
  EXPECT_EQ(CKTColorValue::HSLToRGB(0, 0, 0.5), RGB(127, 127, 127));  // truncated
  EXPECT_EQ(CKTColorValue::HSVToRGB(0, 0, 0.5), RGB(128, 128, 128));  // rounded

  // The largest channel picks the third of the circle: with blue on top the hue is (4 + (40 - 60)
  // / 160) / 6, about 0.646.
  CKTColorValue(RGB(40, 60, 200)).ToHSL(&h, &s, &l);
  EXPECT_GT(h, 0.5);
  EXPECT_LT(h, 5.0 / 6);
  CKTColorValue(RGB(40, 200, 60)).ToHSL(&h, &s, &l);
  EXPECT_GT(h, 1.0 / 6);
  EXPECT_LT(h, 0.5);
  CKTColorValue(RGB(255, 0, 128)).ToHSL(&h, &s, &l);  // red maximum, blue above green: wraps to below 1
  EXPECT_GT(h, 5.0 / 6);
  EXPECT_LT(h, 1);

  double v = -1;
  // Black has a zero maximum, which saturation would divide by; hue and saturation are defined as
  // 0 here.
  CKTColorValue(RGB(0, 0, 0)).ToHSV(&h, &s, &v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 0);
  CKTColorValue(RGB(0, 255, 0)).ToHSV(&h, &s, &v);
  EXPECT_DOUBLE_EQ(h, 1.0 / 3);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(v, 1);

  // Round trips through both models for a spread of colours.
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(10, 200, 90),
                     RGB(212, 208, 200), RGB(1, 2, 3)}) {
    CKTColorValue(c).ToHSV(&h, &s, &v);
    EXPECT_EQ(CKTColorValue::HSVToRGB(h, s, v), c);
    CKTColorValue(c).ToHSL(&h, &s, &l);
    const COLORREF back = CKTColorValue::HSLToRGB(h, s, l);
    // Truncation may lose one step per channel, never more.
    EXPECT_LE(std::abs(GetRValue(back) - GetRValue(c)), 1);
    EXPECT_LE(std::abs(GetGValue(back) - GetGValue(c)), 1);
    EXPECT_LE(std::abs(GetBValue(back) - GetBValue(c)), 1);
  }
  CKTColorValue fromHsv;
  fromHsv.FromHSV(2.0 / 3 + 1, 1, 1);  // the whole turns of the hue are dropped
  EXPECT_EQ(static_cast<COLORREF>(fromHsv), RGB(0, 0, 255));
  // A hue that is not a number has no sector, and the result is black even at full saturation and
  // value.
  EXPECT_EQ(CKTColorValue::HSVToRGB(std::nan(""), 1, 1), RGB(0, 0, 0));
}

}  // namespace
