#include <gtest/gtest.h>

#include "project/LevelConversion.h"

namespace {

struct Conversion {
  int in;
  int out;
};

}  // namespace

TEST(LevelConversion, LevelToPercent) {
  const Conversion cases[] = {{0, 0},    {1, 1},    {2, 1},     {3, 2},   {5, 2},    {6, 3},    {127, 51},
                              {247, 99}, {248, 100}, {250, 100}, {254, 100}, {255, 100}, {300, 100}, {-5, 0},
                              {-1, 0}};
  for (const Conversion& c : cases) EXPECT_EQ(LevelToPercent(c.in), c.out) << c.in;
}

TEST(LevelConversion, PercentToLevel) {
  const Conversion cases[] = {{0, 0},    {1, 2},   {2, 5},    {10, 25}, {50, 125}, {51, 127},
                              {99, 247}, {100, 254}, {101, 254}, {-1, 0},  {-100, 0}};
  for (const Conversion& c : cases) EXPECT_EQ(PercentToLevel(c.in), c.out) << c.in;
}

// A level and the level its percentage converts back to show the same
// percentage, and the way back gives the highest such level.
TEST(LevelConversion, RoundTripGivesTheHighestLevelOfThePercentage) {
  for (int level = 0; level <= 254; ++level) {
    const int percent = LevelToPercent(level);
    const int back = PercentToLevel(percent);
    EXPECT_GE(back, level) << level;
    EXPECT_EQ(LevelToPercent(back), percent) << level;
    if (back < 254) {
      EXPECT_NE(LevelToPercent(back + 1), percent) << level;
    }
  }
  for (int percent = 0; percent <= 99; ++percent) EXPECT_EQ(PercentToLevel(percent), 5 * percent / 2) << percent;
}

// Every level read and left as shown goes back as read; every percent set
// reads back as itself; a percent typed over a level takes the highest level.
TEST(LevelConversion, KeepingThePercentKeepsTheLevelRead) {
  for (int level = 0; level <= 255; ++level) EXPECT_EQ(LevelKeepingPercent(level, LevelToPercent(level)), level) << level;
  for (int percent = 0; percent <= 100; ++percent) {
    const int sent = LevelKeepingPercent(-1, percent);
    EXPECT_EQ(sent, PercentToLevel(percent));
    EXPECT_EQ(LevelToPercent(sent), percent) << percent;
    // Typed over a level that shows another percent.
    EXPECT_EQ(LevelToPercent(LevelKeepingPercent(percent == 0 ? 255 : 0, percent)), percent) << percent;
  }
  EXPECT_EQ(LevelKeepingPercent(63, 26), 63);
  EXPECT_EQ(LevelKeepingPercent(63, 27), 67);
  EXPECT_EQ(LevelKeepingPercent(255, 100), 255);
}

TEST(LevelConversion, ReadPercentText) {
  struct Case {
    const char* text;
    bool taken;
    int percent;
  };
  const Case cases[] = {{"40%", true, 40},   {"40", true, 40},   {" 40 % ", true, 40}, {"0%", true, 0},
                        {"100%", true, 100}, {"007", true, 7},   {"101%", false, 0},  {"-1%", false, 0},
                        {"abc", false, 0},   {"", false, 0},     {"%", false, 0},     {"4.5%", false, 0},
                        {"40x", false, 0},   {"40%%", false, 0}, {"4 0", false, 0},   {"99999999999", false, 0}};
  for (const Case& c : cases) {
    int percent = -7;
    EXPECT_EQ(ReadPercentText(c.text, &percent), c.taken) << c.text;
    if (c.taken) { EXPECT_EQ(percent, c.percent) << c.text; }
  }
  EXPECT_FALSE(ReadPercentText(nullptr, nullptr));
}
