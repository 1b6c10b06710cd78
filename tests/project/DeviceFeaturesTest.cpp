/*
 * Checks which abilities a device code is given and when the answers are worked out. SetDevice
 * computes them and keeps them in the object, so a changed option shows only after the next
 * SetDevice. SupportsV2Widgets instead judges a device info and the profile setting at each call.
 * The fixture loads one options object and installs it globally for the length of a test.
 */
#include <gtest/gtest.h>

#include "tests/support/ProfileFixture.h"
#include "project/DeviceFeatures.h"
#include "project/OptKRN.h"

namespace {

class FeaturesTest : public ProfileTest {
 protected:
  // The base fixture goes first so that Load runs with its profile in place. TearDown works in the
  // opposite order and clears the global pointer, because m_opt is destroyed with the fixture.
  void SetUp() override {
    ProfileTest::SetUp();
    m_opt.Load();
    SetAppOptions(&m_opt);
  }
  void TearDown() override {
    SetAppOptions(nullptr);
    ProfileTest::TearDown();
  }
  COptKRN m_opt;
};

// Expected answers for one code, in the column order of the table below. The values levels,
// diagnostics and touch are each compared with two getters, which must therefore agree.
struct Flags {
  bool levels, buttons, motion, pe, diagnostics, flash, touch;
  int channels;
};

}  // namespace

TEST_F(FeaturesTest, FlagsByDeviceCode) {
  // Levels and channel count do not follow from each other: 241 has 12 channels but no levels, and
  // 104 has levels but 0 channels.
  struct Case {
    int code;
    Flags f;
  } cases[] = {
      {192, {false, true, true, false, false, false, false, 0}},
      {165, {false, false, true, true, false, false, false, 0}},
      {177, {false, false, true, true, false, false, false, 0}},
      {169, {false, false, true, true, false, false, false, 0}},
      {207, {false, false, false, false, true, true, true, 0}},
      {243, {false, false, false, false, true, true, false, 0}},
      {172, {false, false, false, false, false, true, false, 0}},
      {245, {false, false, false, false, false, true, false, 0}},
      {255, {false, false, false, false, false, false, false, 0}},
      {1, {false, false, false, false, false, false, false, 0}},
      {96, {true, false, false, false, false, false, false, 12}},
      {241, {false, false, false, false, false, false, false, 12}},
      {104, {true, false, false, false, false, false, false, 0}},
      {146, {true, false, false, false, false, false, false, 0}},
      {194, {true, false, false, false, false, false, false, 0}},
      {166, {true, false, false, false, false, false, false, 8}},
      {145, {true, false, false, false, false, false, false, 4}},
      {168, {true, false, false, false, false, false, false, 4}},
      {240, {true, false, false, false, false, false, false, 1}},
      {238, {true, false, false, false, false, false, false, 12}},
      {112, {false, true, false, false, false, false, false, 0}},
      {136, {false, true, false, false, false, false, false, 0}},
  };
  for (const Case& c : cases) {
    CDeviceFeatures f;
    ASSERT_TRUE(f.SetDevice(c.code, 5)) << c.code;
    EXPECT_EQ(f.HasChannelLevels(), c.f.levels) << c.code;
    EXPECT_EQ(f.HasDimmerChannels(), c.f.levels) << c.code;
    EXPECT_EQ(f.HasButtons(), c.f.buttons) << c.code;
    EXPECT_EQ(f.HasMotionSensor(), c.f.motion) << c.code;
    EXPECT_EQ(f.HasPE(), c.f.pe) << c.code;
    EXPECT_EQ(f.HasDiagnostics(), c.f.diagnostics) << c.code;
    EXPECT_EQ(f.IsPanelFamily(), c.f.diagnostics) << c.code;
    EXPECT_EQ(f.HasFlashFiles(), c.f.flash) << c.code;
    EXPECT_EQ(f.IsTouchPanel(), c.f.touch) << c.code;
    EXPECT_EQ(f.IsTouchPanelDevice(), c.f.touch) << c.code;
    EXPECT_EQ(f.GetChannelCount(), c.f.channels) << c.code;
    EXPECT_TRUE(f.HasEngineering()) << c.code;
  }
}

TEST_F(FeaturesTest, PanelChannelLevelsFollowTheDeveloperBitAtTheCall) {
  for (int code : {207, 243}) {
    CDeviceFeatures f;
    f.SetDevice(code, 1);
    EXPECT_FALSE(f.HasChannelLevels()) << code;
    m_opt.SetTBA(0x08);
    EXPECT_FALSE(f.HasChannelLevels()) << code;  // computed at SetDevice
    f.SetDevice(code, 1);
    EXPECT_TRUE(f.HasChannelLevels()) << code;
    EXPECT_TRUE(f.HasDimmerChannels()) << code;
    // 0xF7 is every bit of a byte except 0x08, so the other bits must not switch the levels on.
    m_opt.SetTBA(0xF7);
    f.SetDevice(code, 1);
    EXPECT_FALSE(f.HasChannelLevels()) << code;
    // The next code has to start with the bit off again.
    m_opt.SetTBA(0);
  }
  // The bit means nothing for other codes.
  m_opt.SetTBA(0x08);
  CDeviceFeatures other;
  other.SetDevice(172, 1);
  EXPECT_FALSE(other.HasChannelLevels());
}

// Before a first accepted device the answers are false. After 192 is accepted, a bad code or box
// must leave its answers standing, not clear them or take over those of 207.
TEST_F(FeaturesTest, RefusedDeviceKeepsThePreviousAnswers) {
  CDeviceFeatures f;
  EXPECT_FALSE(f.SetDevice(0, 1));
  EXPECT_FALSE(f.HasEngineering());
  EXPECT_FALSE(f.IsTouchPanel());
  ASSERT_TRUE(f.SetDevice(192, 1));
  EXPECT_FALSE(f.SetDevice(256, 1));
  EXPECT_FALSE(f.SetDevice(207, 65536));
  EXPECT_FALSE(f.SetDevice(207, -1));
  EXPECT_TRUE(f.HasButtons());
  EXPECT_FALSE(f.IsTouchPanel());
}

// The main-board version has to reach 0x0125: 0x0124 fails and 0x01FF passes. The setting goes
// straight to the profile without another Load, and the next call must already see it.
TEST_F(FeaturesTest, Version2WidgetsNeedPanelSettingAndFirmware) {
  CDeviceInfo panel;
  panel.m_nDeviceCode = 207;
  panel.SetVersion(0x0125, 0);
  EXPECT_FALSE(SupportsV2Widgets(&panel));  // setting off
  m_profile.WriteProfileInt("Options", "V2Widgets", 1);
  EXPECT_TRUE(SupportsV2Widgets(&panel));
  panel.SetVersion(0x0124, 0);
  EXPECT_FALSE(SupportsV2Widgets(&panel));
  panel.SetVersion(0x0225, 1);  // another board does not count
  EXPECT_FALSE(SupportsV2Widgets(&panel));
  panel.SetVersion(0x01FF, 0);
  EXPECT_TRUE(SupportsV2Widgets(&panel));
  // The copy keeps version 0x01FF, so the code alone decides this answer.
  CDeviceInfo other(panel);
  other.m_nDeviceCode = 243;
  EXPECT_FALSE(SupportsV2Widgets(&other));
  EXPECT_FALSE(SupportsV2Widgets(nullptr));
}
