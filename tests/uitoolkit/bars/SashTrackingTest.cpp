/*
 * Checks the arithmetic of dragging a docking sash with plain numbers and no windows. A range
 * function gives the sash's start and limits, TrackSash turns a pointer movement into a position
 * within them, and ApplyWindowSash turns a distance moved into new window lengths.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "uitoolkit/bars/DockBarLayout.h"

namespace {

TEST(RowSash, StaysBetweenTheBarsNeedAndTheRoomLeft) {
  const ktdock::SashRange range = ktdock::RowSashRange(120, 2, 300);
  EXPECT_EQ(range.start, 120);
  EXPECT_EQ(range.minimum, 2);
  EXPECT_EQ(range.maximum, 420);
  struct Case {
    int movement;
    bool reversed;
    int value;
  };
  // The movement is added to the start, or subtracted when reversed, then held within 2 to 420:
  // 120 - 50 = 70, while 120 - 500 = -380 becomes 2.
  for (const Case& c : {Case{50, false, 170}, Case{50, true, 70}, Case{-50, true, 170}, Case{-500, false, 2},
                        Case{1000, false, 420}, Case{1000, true, 2}, Case{-1000, true, 420}, Case{0, true, 120}})
    EXPECT_EQ(ktdock::TrackSash(range, c.movement, c.reversed), c.value) << c.movement << " " << c.reversed;
}

TEST(RowSash, AnUpsideDownRangeHoldsAtItsMinimum) {
  // 10 + 5 = 15 is below both limits, and the minimum of 30 wins over the maximum of 20.
  EXPECT_EQ(ktdock::TrackSash(ktdock::SashRange{10, 30, 20}, 5, false), 30);
}

TEST(WindowSash, LimitsLeaveEveryWindowItsCaption) {
  const std::vector<int> lengths{100, 150, 80};
  const std::vector<int> captions{24, 24, 24};
  // A window can give up its length less its caption, here 76, 126 and 56, so the minimum is 106 -
  // 76 = 30.
  const ktdock::SashRange first = ktdock::WindowSashRange(106, lengths, captions, 1);
  EXPECT_EQ(first.minimum, 30);
  EXPECT_EQ(first.maximum, 106 + 126 + 56);
  const ktdock::SashRange second = ktdock::WindowSashRange(262, lengths, captions, 2);
  EXPECT_EQ(second.minimum, 262 - 76 - 126);
  EXPECT_EQ(second.maximum, 262 + 56);
}

TEST(WindowSash, MovingItResizesTheNeighboursAndPassesTheRestOn) {
  const std::vector<int> lengths{100, 150, 80};
  const std::vector<int> captions{24, 24, 24};
  struct Case {
    size_t firstAfter;
    int diff;
    std::vector<int> result;
  };
  // The nearest window shrinks first: for 140 the second gives its 126 and the third the other 14.
  for (const Case& c : {Case{1, 50, {150, 100, 80}}, Case{1, -70, {30, 220, 80}}, Case{1, 140, {240, 24, 66}},
                        Case{2, -150, {76, 24, 230}}, Case{2, 56, {100, 206, 24}}, Case{1, 0, {100, 150, 80}}}) {
    const std::vector<int> got = ktdock::ApplyWindowSash(lengths, captions, c.firstAfter, c.diff);
    EXPECT_EQ(got, c.result) << c.firstAfter << " " << c.diff;
    // Within the sash's limits the row keeps its length.
    EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), 330);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_GE(got[i], captions[i]);
  }
}

TEST(WindowSash, ASashOutsideTheRowChangesNothingItCannotReach) {
  // No window lies after sash 7, so the last one grows by 30 and none shrinks.
  EXPECT_EQ(ktdock::ApplyWindowSash({100, 100}, {24, 24}, 7, 30), (std::vector<int>{100, 130}));
  EXPECT_EQ(ktdock::ApplyWindowSash({100, 100}, {24}, 1, 30), (std::vector<int>{130, 100}));
}

}  // namespace
