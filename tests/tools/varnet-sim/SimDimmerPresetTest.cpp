// The simulated dimmer recalls its presets on the area preset messages, as
// they are put on the line (Varnet2 logical preset, Varnet1 preset opcodes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/varnet-sim/SimDimmer.h"

using namespace varnetsim;

namespace {

// Area 1: channels 1 (on join 0x01) and 2 (on join 0x02); area 2: channel 3;
// area 260: channel 4. Preset p holds 10 * p + channel on every channel.
SimDimmer SiteDimmer() {
  SimDimmer dimmer(72, 3, 4);
  const int areas[] = {1, 1, 2, 260};
  for (int c = 1; c <= 4; ++c) {
    dimmer.Set(1, 0, c, static_cast<std::uint32_t>(areas[c - 1]));
    dimmer.SetLevel(c, 0);
    // Levels are stored for presets 11 and 12 too, although the highest is set to 10 below. If
    // preset 11 were recalled by mistake, channel 1 would show 111 instead of staying at 0.
    for (int p = 1; p <= 12; ++p) dimmer.Set(3, 3, c, static_cast<std::uint32_t>(10 * p + c), p);
  }
  dimmer.Set(1, 3, 1, 0x01);
  dimmer.Set(1, 3, 2, 0x02);
  dimmer.Set(0, 34, 0, 10);  // presets 1..10
  return dimmer;
}

// The area is split over two arguments: 260 is 0x0104, so 0x01 goes in the first and 0x04 joins
// the join byte as 0x04FF. Preset and fade follow with the high byte first; a fade of 200 becomes
// 0, 0, 0xC8.
Bytes V2Preset(int area, int join, int preset, int fadeTens = 200) {
  return MakeV2(0x01, 0xD1, 1, static_cast<std::uint8_t>(area >> 8),
                static_cast<std::uint16_t>(((area & 0xFF) << 8) | join),
                {static_cast<std::uint8_t>(preset >> 8), static_cast<std::uint8_t>(preset),
                 static_cast<std::uint8_t>(fadeTens >> 16), static_cast<std::uint8_t>(fadeTens >> 8),
                 static_cast<std::uint8_t>(fadeTens)});
}

// Presets count from 1 here and go out as a bank of eight and an opcode, 0 to 3 or 10 to 13.
// Preset 5 gives p = 4, so opcode 10 in bank 0; preset 9 gives p = 8, so opcode 0 in bank 1. The
// area has only one byte.
Bytes V1Preset(int area, int join, int preset) {
  const int p = preset - 1;
  const int opcode = p % 8 <= 3 ? p % 8 : p % 8 + 6;
  return MakeV1({0x1C, static_cast<std::uint8_t>(area), 100, static_cast<std::uint8_t>(opcode), 0,
                 static_cast<std::uint8_t>(p / 8), static_cast<std::uint8_t>(join)});
}

// Channel 1 is at index 0.
std::vector<int> Levels(const SimDimmer& dimmer) {
  std::vector<int> levels;
  for (int c = 1; c <= dimmer.Channels(); ++c) levels.push_back(dimmer.Level(c));
  return levels;
}

}  // namespace

TEST(SimDimmerPresets, ChannelsOfTheAreaOnTheJoinTakeThePresetsLevels) {
  struct Case {
    const char* what;
    Bytes packet;
    std::vector<int> levels;
  };
  Bytes damaged = V2Preset(1, 0xFF, 2);
  // The bit is flipped after MakeV2 has built the packet, so the checksum no longer matches the
  // content.
  damaged[10] ^= 1;
  const Case cases[] = {
      {"Varnet2, area 1, every join", V2Preset(1, 0xFF, 2), {21, 22, 0, 0}},
      {"Varnet2, area 1, join 1 only", V2Preset(1, 0x01, 2), {21, 0, 0, 0}},
      {"Varnet2, area 2", V2Preset(2, 0xFF, 7), {0, 0, 73, 0}},
      {"Varnet2, an area above 255", V2Preset(260, 0xFF, 3), {0, 0, 0, 34}},
      {"Varnet2, an area without channels", V2Preset(5, 0xFF, 2), {0, 0, 0, 0}},
      {"Varnet2, a preset above the device's highest", V2Preset(1, 0xFF, 11), {0, 0, 0, 0}},
      {"Varnet2, preset 0", V2Preset(1, 0xFF, 0), {0, 0, 0, 0}},
      {"Varnet2, a damaged checksum", damaged, {0, 0, 0, 0}},
      {"Varnet1, preset 1", V1Preset(1, 0xFF, 1), {11, 12, 0, 0}},
      {"Varnet1, preset 5 (opcode 0x0A)", V1Preset(1, 0xFF, 5), {51, 52, 0, 0}},
      {"Varnet1, preset 9 (bank 1)", V1Preset(2, 0xFF, 9), {0, 0, 93, 0}},
      {"Varnet1, join 2 only", V1Preset(1, 0x02, 4), {0, 42, 0, 0}},
      {"Varnet1, area 4 is not area 260", V1Preset(4, 0xFF, 3), {0, 0, 0, 0}},
      {"Varnet1, an area message that is no preset", MakeV1({0x1C, 1, 0, 4, 0, 0, 0xFF}), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A new dimmer for each case starts with all levels at 0, so a 0 in the expected levels means
    // the channel was left alone.
    SimDimmer dimmer = SiteDimmer();
    // A recall gets no reply on the line, whether it was carried out or not.
    EXPECT_TRUE(dimmer.Answer(c.packet).empty()) << c.what;
    EXPECT_EQ(Levels(dimmer), c.levels) << c.what;
    // What it did is told, and what changed is counted for its keeper.
    const bool changed = c.levels != std::vector<int>{0, 0, 0, 0};
    // One recall counts once even when it moves two channels, and a message that changes nothing
    // counts as 0.
    EXPECT_EQ(dimmer.events.size(), changed ? 1u : 0u) << c.what;
    EXPECT_EQ(dimmer.Generation(), changed ? 1u : 0u) << c.what;
  }
}

TEST(SimDimmerPresets, ARecallIsToldWithItsPresetAndArea) {
  SimDimmer dimmer = SiteDimmer();
  dimmer.Answer(V2Preset(2, 0xFF, 5));
  ASSERT_EQ(dimmer.events.size(), 1u);
  EXPECT_EQ(dimmer.events[0], "recalled preset 5 in area 2");
  // A dimmer that is switched off hears nothing.
  dimmer.faults.switchedOff = true;
  dimmer.Answer(V2Preset(1, 0xFF, 5));
  // Channel 3 still has 5 * 10 + 3 = 53 from the first recall; had the second been heard, channels
  // 1 and 2 would be at 51 and 52.
  EXPECT_EQ(Levels(dimmer), (std::vector<int>{0, 0, 53, 0}));
}
