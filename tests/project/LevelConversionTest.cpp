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
