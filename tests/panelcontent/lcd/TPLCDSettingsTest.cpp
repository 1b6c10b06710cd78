// The panel settings codec: every field read from and written to its own
// bytes, the conversions of contrast and brightness, the flag bits, and the
// images it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "panelcontent/lcd/TPLCDNames.h"
#include "panelcontent/lcd/TPLCDSettings.h"
#include "tests/panelcontent/lcd/LCDImage.h"

namespace {

using lcd_test::Image;
using lcd_test::PatternImage;

// Checks CTPLCDSettings against panel images built by hand. A test makes bytes with PatternImage,
// overwrites chosen ones with Put, wraps them in a CFFile through Image, then decodes, changes and
// encodes them and compares whole byte vectors. The conversion tests need no image and use the
// setters and getters of a fresh settings object. Put works on its own copy and does no bounds
// check, so the offset plus the number of values must stay within the vector.
std::vector<BYTE> Put(std::vector<BYTE> bytes, size_t offset, std::initializer_list<BYTE> values) {
  for (BYTE v : values) bytes[offset++] = v;
  return bytes;
}

TEST(LCDSettingsCodec, DecodesEveryField) {
  auto bytes = PatternImage();
  bytes = Put(bytes, 5, {0x9A, 0x24});
  bytes = Put(bytes, 96, {113, 80, 20});
  // Multi-byte fields are stored high byte first: 00 0C is start page 12, 00 03 00 05 is mask
  // 0x30005, and 01 2C is 256 + 44 = 300 for the time-out.
  bytes = Put(bytes, 116, {0x00, 0x0C, 0x00, 0x03, 0x00, 0x05, 0x01, 0x2C});
  auto image = Image(bytes, 207, 12);
  CTPLCDSettings s;
  ASSERT_TRUE(s.Decode(image.get()));
  EXPECT_EQ(s.GetByte5(), 0x9A);
  // 0x24 has bit 0x04 set, which is the beep, and the value 2 in the two bits under 0x30, which is
  // normal rotation.
  EXPECT_EQ(s.GetFlags(), 0x24);
  EXPECT_TRUE(s.IsBeepEnabled());
  EXPECT_TRUE(s.IsRotationNormal());
  EXPECT_EQ(s.GetContrast(), 113);
  // 49, 50 and 51 % all store 113: it shows as the highest of them.
  EXPECT_EQ(s.GetContrastPercent(), 51);
  EXPECT_EQ(s.GetBrightness(), 80);
  EXPECT_EQ(s.GetInactiveBrightness(), 20);
  EXPECT_EQ(s.GetStartPage(), 12);
  EXPECT_EQ(s.GetPasswordMask(), 0x30005u);
  EXPECT_EQ(s.GetTimeout(), 300);
  int code = 0, box = 0;
  EXPECT_TRUE(s.GetDevice(&code, &box));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 12);
}

TEST(LCDSettingsCodec, EncodingWhatWasDecodedLeavesTheImageAsItWas) {
  // 257 bytes is the shortest image the codec accepts; the longer ones show that bytes past the
  // last field are carried through as they were.
  for (size_t length : {257u, 300u, 4096u}) {
    const auto bytes = PatternImage(length);
    auto image = Image(bytes);
    CTPLCDSettings s;
    ASSERT_TRUE(s.Decode(image.get()));
    ASSERT_TRUE(s.Encode(image.get()));
    EXPECT_EQ(image->Data(), bytes) << length;
  }
}

// Each setter changes exactly the bytes of its field, to the expected values.
TEST(LCDSettingsCodec, EachFieldWritesOnlyItsOwnBytes) {
  struct Case {
    const char* name;
    std::function<void(CTPLCDSettings&)> change;
    std::vector<std::pair<size_t, BYTE>> bytes;
  };
  // Pattern bytes: 6 -> 0x2D (beep on, rotation 2 = normal), 96 -> 0xA3.
  const std::vector<Case> cases = {
      {"beep off", [](CTPLCDSettings& s) { s.SetBeepEnabled(false); }, {{6, 0x29}}},
      {"rotation reverse", [](CTPLCDSettings& s) { s.SetRotationNormal(false); }, {{6, 0x1D}}},
      {"contrast 50 %", [](CTPLCDSettings& s) { s.SetContrastPercent(50); }, {{96, 113}}},
      {"brightness", [](CTPLCDSettings& s) { s.SetBrightness(42); }, {{97, 42}}},
      {"inactive brightness", [](CTPLCDSettings& s) { s.SetInactiveBrightness(7); }, {{98, 7}}},
      {"start page", [](CTPLCDSettings& s) { s.SetStartPage(0x1234); }, {{116, 0x12}, {117, 0x34}}},
      {"protection",
       [](CTPLCDSettings& s) { s.SetPasswordMask(0x000A0021u); },
       {{118, 0x00}, {119, 0x0A}, {120, 0x00}, {121, 0x21}}},
      {"time-out", [](CTPLCDSettings& s) { s.SetTimeout(0xFFFF); }, {{122, 0xFF}, {123, 0xFF}}},
  };
  const auto original = PatternImage();
  // The flag bytes expected above are worked out from 0x2D: clearing 0x04 gives 0x29, and changing
  // the rotation bits from 2 to 1 gives 0x1D. Another pattern would make them wrong, so the test
  // stops here.
  ASSERT_EQ(original[6], 0x2D);
  for (const auto& c : cases) {
    auto image = Image(original);
    CTPLCDSettings s;
    ASSERT_TRUE(s.Decode(image.get()));
    c.change(s);
    ASSERT_TRUE(s.Encode(image.get()));
    // Starts from the full original, so a stray write at any offset fails the comparison, not just
    // a wrong value in the field.
    auto expected = original;
    for (auto [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(image->Data(), expected) << c.name;
  }
}

TEST(LCDSettingsCodec, ContrastConversionTruncatesAndClamps) {
  struct Case {
    int raw;
    int percent;
  };
  // The results match (137 - raw) * 100 / 47 with the fraction dropped: raw 112 gives 2500 / 47 =
  // 53.2, so 53. Raw values outside 90 to 137 show as 100 or 0.
  for (const Case c : {Case{90, 100}, {91, 97}, {112, 53}, {113, 51}, {136, 2}, {137, 0}, {0, 100}, {89, 100},
                       {200, 0}}) {
    CTPLCDSettings s;
    s.SetContrast(c.raw);
    EXPECT_EQ(s.GetContrastPercent(), c.percent) << c.raw;
  }
  // The other way, 137 - percent * 47 / 100 is rounded down as a whole: 50 % gives 113.5, so 113,
  // and 52 % gives 112.56, so 112. Percents outside 0 to 100 count as the nearer end.
  for (const Case c : {Case{90, 100}, {112, 52}, {113, 50}, {137, 0}, {90, 150}, {137, -5}}) {
    CTPLCDSettings s;
    s.SetContrastPercent(c.percent);
    EXPECT_EQ(s.GetContrast(), c.raw) << c.percent;
  }
}

// Whatever percent is set, what it reads back as stores the same raw value and
// reads back as itself; every raw value the panel can hold goes back unchanged.
TEST(LCDSettingsCodec, ContrastReadsBackAsShown) {
  for (int percent = 0; percent <= 100; ++percent) {
    CTPLCDSettings s;
    s.SetContrastPercent(percent);
    const int raw = s.GetContrast();
    const int shown = s.GetContrastPercent();
    EXPECT_GE(shown, percent) << percent;
    // 47 raw steps cover 100 percent, a little over 2 percent each, so the shown value can exceed
    // the one set: 1 % stores 136, which reads back as 2 %.
    EXPECT_LE(shown - percent, 2) << percent;
    s.SetContrastPercent(shown);
    EXPECT_EQ(s.GetContrast(), raw) << percent;
    EXPECT_EQ(s.GetContrastPercent(), shown) << percent;
  }
  for (int raw = CTPLCDSettings::kContrastFull; raw <= CTPLCDSettings::kContrastNone; ++raw) {
    CTPLCDSettings s;
    s.SetContrast(raw);
    s.SetContrastPercent(s.GetContrastPercent());
    EXPECT_EQ(s.GetContrast(), raw) << raw;
  }
}

TEST(LCDSettingsCodec, BrightnessIsClampedToAPercentage) {
  for (auto [in, out] : {std::pair{-1, 0}, {0, 0}, {55, 55}, {100, 100}, {101, 100}}) {
    CTPLCDSettings s;
    s.SetBrightness(in);
    s.SetInactiveBrightness(in);
    EXPECT_EQ(s.GetBrightness(), out);
    EXPECT_EQ(s.GetInactiveBrightness(), out);
  }
}

TEST(LCDSettingsCodec, RotationKeepsTheOtherFlagBits) {
  auto image = Image(Put(PatternImage(), 6, {0x24}));
  CTPLCDSettings s;
  ASSERT_TRUE(s.Decode(image.get()));
  EXPECT_TRUE(s.IsBeepEnabled());
  EXPECT_TRUE(s.IsRotationNormal());
  s.SetRotationNormal(false);
  EXPECT_EQ(s.GetFlags(), 0x14);
  EXPECT_FALSE(s.IsRotationNormal());
  s.SetRotationNormal(true);
  EXPECT_EQ(s.GetFlags(), 0x24);
  // Rotation bits 3 (neither) read as not normal.
  auto odd = Image(Put(PatternImage(), 6, {0xB0}));
  // Decodes into the object used above, so its earlier flags must be replaced. 0xB0 has rotation
  // bits 3, the beep bit clear and 0x80 set, and 0x80 must survive the change to 0xB4.
  ASSERT_TRUE(s.Decode(odd.get()));
  EXPECT_FALSE(s.IsRotationNormal());
  EXPECT_FALSE(s.IsBeepEnabled());
  s.SetBeepEnabled(true);
  EXPECT_EQ(s.GetFlags(), 0xB4);
}

TEST(LCDSettingsCodec, TimeoutZeroAndAllOnesMeanNever) {
  for (auto [raw, never] : {std::pair{0, true}, {0xFFFF, true}, {1, false}, {0xFFFE, false}}) {
    CTPLCDSettings s;
    s.SetTimeout(raw);
    EXPECT_EQ(s.IsTimeoutNever(), never) << raw;
  }
}

TEST(LCDSettingsCodec, ProtectionMaskLabels) {
  std::vector<std::string> on;
  for (const auto& bit : CTPLCDSettings::kPasswordBits)
    if (0x30005u & bit.bit) on.emplace_back(bit.label);
  EXPECT_EQ(on, (std::vector<std::string>{"Programming", "Panel Edit", "Group 1", "Group 3"}));
  std::set<unsigned> bits;
  for (const auto& bit : CTPLCDSettings::kPasswordBits) bits.insert(bit.bit);
  EXPECT_EQ(bits.size(), 10u);
}

TEST(LCDSettingsCodec, RefusesShortImagesOtherDevicesAndNoImage) {
  struct Case {
    const char* name;
    size_t length;
    int code;
  };
  for (const Case c : {Case{"256 bytes", 256, 207}, {"empty", 0, 207}, {"a dimmer", 300, 101}, {"IR device", 300, 172}}) {
    const auto bytes = PatternImage(c.length);
    auto image = Image(bytes, c.code);
    CTPLCDSettings s;
    EXPECT_FALSE(s.Decode(image.get())) << c.name;
    // A refused image leaves the contrast at 0. The code variable starts at -1, so the 0 expected
    // in it must have been written by GetDevice.
    EXPECT_EQ(s.GetContrast(), 0) << c.name;
    int code = -1, box = -1;
    s.GetDevice(&code, &box);
    EXPECT_EQ(code, 0) << c.name;
    // A setter call after the refusal must not make Encode accept the image.
    s.SetStartPage(77);
    EXPECT_FALSE(s.Encode(image.get())) << c.name;
    EXPECT_EQ(image->Data(), bytes) << c.name;
  }
  CTPLCDSettings s;
  EXPECT_FALSE(s.Decode(static_cast<const CFFile*>(nullptr)));
  EXPECT_FALSE(s.Encode(static_cast<CFFile*>(nullptr)));
  // Exactly 257 bytes is enough.
  auto image = Image(PatternImage(257));
  EXPECT_TRUE(s.Decode(image.get()));
}

TEST(LCDNames, AreaNamesRepeatTheNumber) {
  CString name;
  for (int area : {0, 5, 255, 1000}) {
    EXPECT_TRUE(CTPLCDNames::GetAreaName(1, 2, &name, area));
    EXPECT_EQ(std::string(name.GetString()), std::to_string(area) + ":Area " + std::to_string(area));
  }
  // A null output pointer is accepted and still reports success.
  EXPECT_TRUE(CTPLCDNames::GetAreaName(0, 0, nullptr, 3));
}

}  // namespace
