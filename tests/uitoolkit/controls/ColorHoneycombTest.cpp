// The standard colour page's honeycomb without a window: pixels, colours, neighbours, outlines.
#include "uitoolkit/controls/ColorHoneycomb.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks the honeycomb's shapes, list, hit test, arrow moves and outlines as plain calculations. A
// hexagon is known by its index in the list, which HitTest, Neighbour and Reference return, the
// first two with -1 for none. Pixels adds up the column spans of one hexagon size, counting both
// end rows, and expects the column just past the width to be refused; the overlap test walks the
// same spans from each anchor.
int Pixels(bool small) {
  int count = 0;
  for (int dx = 0; dx < ColorHoneycomb::Width(small); ++dx) {
    int top = 0;
    int bottom = 0;
    EXPECT_TRUE(ColorHoneycomb::ColumnSpan(small, dx, &top, &bottom));
    count += bottom - top + 1;
  }
  int top = 0;
  int bottom = 0;
  EXPECT_FALSE(ColorHoneycomb::ColumnSpan(small, ColorHoneycomb::Width(small), &top, &bottom));
  return count;
}

TEST(ColorHoneycomb, HexagonsHaveTheirSizes) {
  EXPECT_EQ(Pixels(true), 168);
  EXPECT_EQ(Pixels(false), 691);
}

TEST(ColorHoneycomb, ListOrderAndColours) {
  ColorHoneycomb comb;
  ASSERT_EQ(comb.Count(), 144);
  // Indexes 127 to 134 and 135 to 141 are two rows of greys in steps of 14 pixels (51 + 7 x 14 =
  // 149); the large white and the large black come last.
  const struct {
    int index;
    COLORREF color;
    POINT anchor;
  } cases[] = {
      {0, RGB(0x00, 0x33, 0x66), {58, 7}},     {6, RGB(0x00, 0x00, 0x66), {142, 7}},
      {63, RGB(0xFF, 0xFF, 0xFF), {100, 79}},  {126, RGB(0xA5, 0x00, 0x21), {142, 151}},
      {127, RGB(0xF8, 0xF8, 0xF8), {51, 176}}, {134, RGB(0x08, 0x08, 0x08), {149, 176}},
      {135, RGB(0xEA, 0xEA, 0xEA), {58, 188}}, {141, RGB(0x11, 0x11, 0x11), {142, 188}},
      {142, RGB(255, 255, 255), {16, 176}},    {143, RGB(0, 0, 0), {169, 176}},
  };
  for (const auto& c : cases) {
    const ColorHexagon& h = comb.Hexagons()[static_cast<size_t>(c.index)];
    EXPECT_EQ(h.color, c.color) << c.index;
    EXPECT_EQ(h.anchor.x, c.anchor.x) << c.index;
    EXPECT_EQ(h.anchor.y, c.anchor.y) << c.index;
    EXPECT_EQ(h.small, c.index < 142) << c.index;
  }
}

// Every hexagon's pixels belong to it alone, so a click finds exactly one.
TEST(ColorHoneycomb, HexagonsDoNotOverlap) {
  ColorHoneycomb comb;
  // Holds the pixels taken so far; insert refuses one that is already there, which shows that two
  // hexagons share it.
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < comb.Count(); ++i) {
    const ColorHexagon& h = comb.Hexagons()[static_cast<size_t>(i)];
    EXPECT_EQ(comb.HitTest(h.anchor), i);
    for (int dx = 0; dx < ColorHoneycomb::Width(h.small); ++dx) {
      int top = 0;
      int bottom = 0;
      ColorHoneycomb::ColumnSpan(h.small, dx, &top, &bottom);
      for (int dy = top; dy <= bottom; ++dy)
        EXPECT_TRUE(seen.insert({h.anchor.x + dx, h.anchor.y + dy}).second) << i;
    }
  }
  EXPECT_EQ(comb.HitTest(POINT{0, 0}), -1);
  EXPECT_EQ(comb.HitTest(POINT{2, 120}), -1);
}

TEST(ColorHoneycomb, ArrowKeysFollowTheNeighbours) {
  ColorHoneycomb comb;
  // The values are passed on as plain numbers, so this order is part of what Neighbour expects: 0
  // left, 1 up, 2 right, 3 down.
  enum { kLeft, kUp, kRight, kDown };
  // Moves can follow list order across the end of a row, as from 6 right to 7. The two grey rows
  // are staggered by 7 pixels and read as one zigzag: 135 at x = 58 goes right to 128 at 65.
  const struct {
    int from;
    int direction;
    int to;
  } cases[] = {
      {0, kLeft, -1},   {0, kUp, -1},     {0, kRight, 1},    {0, kDown, 8},    {7, kUp, -1},
      {15, kUp, 6},     {16, kUp, 7},     {57, kUp, 44},     {7, kLeft, 6},    {6, kRight, 7},
      {6, kDown, 14},   {69, kDown, 82},  {58, kDown, 71},   {70, kUp, 57},    {119, kDown, 142},
      {120, kDown, 121}, {126, kDown, 142}, {126, kRight, 142}, {102, kDown, 112}, {111, kDown, 120},
      {142, kLeft, 126}, {142, kRight, 127}, {127, kDown, 135}, {135, kRight, 128}, {128, kUp, 135},
      {134, kRight, 143}, {141, kRight, 134}, {143, kDown, -1}, {143, kRight, -1}, {143, kLeft, 134},
  };
  for (const auto& c : cases) EXPECT_EQ(comb.Neighbour(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(ColorHoneycomb, TheReferenceOfAColour) {
  ColorHoneycomb comb;
  // White is in the list twice, at 63 and 142, so the point decides between them; a colour found
  // nowhere falls back to the large black.
  EXPECT_EQ(comb.Reference(RGB(255, 255, 255), POINT{100, 79}), ColorHoneycomb::kSmallWhite);
  EXPECT_EQ(comb.Reference(RGB(255, 255, 255), POINT{16, 176}), ColorHoneycomb::kLargeWhite);
  EXPECT_EQ(comb.Reference(RGB(10, 20, 30), POINT{}), ColorHoneycomb::kLargeBlack);
  EXPECT_EQ(comb.Reference(RGB(0xA5, 0x00, 0x21), POINT{}), 126);
}

TEST(ColorHoneycomb, OutlinesRingTheHexagon) {
  for (const bool small : {true, false}) {
    const auto& runs = ColorHoneycomb::Outline(small);
    int minDy = 100;
    int maxDy = -100;
    int whites = 0;
    for (const auto& r : runs) {
      EXPECT_LE(r.from, r.to);
      minDy = std::min(minDy, r.dy);
      maxDy = std::max(maxDy, r.dy);
      whites += r.white ? r.to - r.from + 1 : 0;
    }
    EXPECT_EQ(minDy, small ? -5 : -8);
    EXPECT_EQ(maxDy, small ? 13 : 24);
    EXPECT_GT(whites, 0);
    // Rows k above the top and k below the bottom are the same.
    const int mid = small ? 8 : 16;
    for (const auto& r : runs) {
      // Starting from the rows up to 0 is enough to reach the lower edge: in the small outline row
      // -5 needs the same run at 8 + 5 = 13, in the large one row -8 needs it at 16 + 8 = 24.
      if (r.dy > 0) continue;
      bool mirrored = false;
      for (const auto& m : runs) mirrored |= m.dy == mid - r.dy && m.from == r.from && m.to == r.to && m.white == r.white;
      EXPECT_TRUE(mirrored) << r.dy << " " << r.from;
    }
  }
}

}  // namespace
