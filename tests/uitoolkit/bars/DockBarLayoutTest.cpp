/*
 * Checks the arithmetic that shares one side of a dock bar among the bars in a row, using plain
 * RowEntry values and no windows. FitRow turns a row and the available length into one length per
 * entry, and RowFits tells whether a row already fills that length. Both depend on where
 * SashBefore puts the sashes between docking windows. The tests first compare FitRow with fixed
 * answers, then feed its results back through RowFits, and last check the sash places.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "uitoolkit/bars/DockBarLayout.h"

using ktdock::RowEntry;

namespace {

// Length and docked length start out equal; the case about expanded lengths builds its entries by
// hand to make them differ.
RowEntry Window(int docked, int caption = 24, bool newcomer = false) {
  RowEntry e;
  e.dockWindow = true;
  e.length = docked;
  e.docked = docked;
  e.caption = caption;
  e.newcomer = newcomer;
  return e;
}

RowEntry Bar(int length) {
  RowEntry e;
  e.length = length;
  return e;
}

// What the row takes along the side once fitted: every bar and every sash.
int RowTotal(const std::vector<RowEntry>& row, const std::vector<int>& lengths) {
  // The sashes must be added because FitRow returns lengths for the entries alone.
  int total = std::accumulate(lengths.begin(), lengths.end(), 0);
  for (size_t i = 0; i < row.size(); ++i)
    if (ktdock::SashBefore(row, i)) total += ktdock::kSashSize;
  return total;
}

struct FitCase {
  const char* what;
  std::vector<RowEntry> row;
  int available;
  std::vector<int> lengths;
};

class FitRowTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRowTest, SharesTheSide) {
  const FitCase& c = GetParam();
  const std::vector<int> got = ktdock::FitRow(c.row, c.available);
  EXPECT_EQ(got, c.lengths) << c.what;
}

// With two windows of 100 and 150 in 400, the 6-pixel sash leaves 394, so 144 are spare and each
// gains 72. For 100 and 30 in 60, 54 remain and 76 are missing; an equal share is 38, but the
// second can give only 6 before its caption's 24, so the first gives 70. Test names may not hold
// spaces, hence the numbered names.
INSTANTIATE_TEST_SUITE_P(
    Rows, FitRowTest,
    ::testing::Values(
        FitCase{"a lone docking window spans the side", {Window(200)}, 500, {500}},
        FitCase{"a lone docking window beside a toolbar takes what the toolbar leaves",
                {Bar(150), Window(100)}, 500, {150, 350}},
        FitCase{"two windows gain equal shares of free room", {Window(100), Window(150)}, 400, {172, 222}},
        FitCase{"integer shares go in row order, the last takes the remainder",
                {Window(100), Window(100), Window(100)}, 322, {103, 103, 104}},
        FitCase{"a newcomer keeps its docked length, the others make room",
                {Window(100), Window(80, 24, true)}, 300, {214, 80}},
        FitCase{"a newcomer in front keeps its docked length too",
                {Window(80, 24, true), Window(100), Window(100)}, 400, {80, 154, 154}},
        FitCase{"missing room is taken in equal shares", {Window(100), Window(100)}, 100, {47, 47}},
        FitCase{"no window goes below its caption; the rest give up what it cannot",
                {Window(100), Window(30)}, 60, {30, 24}},
        FitCase{"a row of only toolbars is left alone", {Bar(120), Bar(80)}, 500, {120, 80}},
        FitCase{"expanded lengths are forgotten: the row starts from docked lengths",
                {RowEntry{true, 900, 24, 100, false}, RowEntry{true, 24, 24, 100, false}}, 206, {100, 100}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return "Case" + std::to_string(info.index); });

TEST(FitRow, FittedRowsAddUpToTheSide) {
  const std::vector<std::vector<RowEntry>> rows = {
      {Window(100), Window(150)},
      {Window(100), Window(100), Window(100)},
      {Window(100), Window(80, 24, true)},
      {Window(100), Window(100)},
      {Window(100), Window(30)},
      {Window(90), Bar(60), Window(70)},
  };
  for (const auto& row : rows) {
    for (int available : {60, 100, 301, 777}) {
      std::vector<RowEntry> fitted = row;
      const std::vector<int> lengths = ktdock::FitRow(row, available);
      for (size_t i = 0; i < row.size(); ++i) {
        fitted[i].length = lengths[i];
        // RowFits refuses a row with a newcomer whatever its total, so the mark is cleared once
        // the lengths are in.
        fitted[i].newcomer = false;
        if (row[i].dockWindow) {
          EXPECT_GE(lengths[i], row[i].caption);
        }
      }
      // The least the row can take: toolbars, sashes and each window's caption. Three windows need
      // 12 + 72 = 84, so at 60 the exact total is not asked for.
      int captions = ktdock::LengthUsedByOthers(row);
      for (const RowEntry& e : row) captions += e.dockWindow ? e.caption : 0;
      // When the captions fit, the row fills the side exactly.
      if (captions <= available) {
        EXPECT_EQ(RowTotal(row, lengths), available) << "available " << available;
        EXPECT_TRUE(ktdock::RowFits(fitted, available));
      }
    }
  }
}

// 100 + 94 and a 6-pixel sash make exactly 200. Falling one pixel short counts as a misfit too,
// and a toolbar beside a single window adds no sash.
TEST(FitRow, NewcomersAndMisfitsNeedFitting) {
  EXPECT_TRUE(ktdock::RowFits({Window(100), Window(94)}, 200));
  EXPECT_FALSE(ktdock::RowFits({Window(100), Window(94)}, 201));
  EXPECT_FALSE(ktdock::RowFits({Window(100), Window(94, 24, true)}, 200));
  EXPECT_TRUE(ktdock::RowFits({Bar(50), Window(150)}, 200));
}

// An entry has a sash before it when a docking window comes earlier in the row and another stands
// at or after it. A toolbar between two windows therefore has one on each side: 40 + 6 + 6 = 52.
// The used length leaves out the windows' own lengths.
TEST(Sashes, StandBetweenDockingWindowsOnly) {
  struct Case {
    std::vector<RowEntry> row;
    std::vector<bool> before;
    int used;
  };
  const std::vector<Case> cases = {
      {{Window(10), Window(10)}, {false, true}, 6},
      {{Bar(40), Window(10), Window(10)}, {false, false, true}, 46},
      {{Window(10), Bar(40), Window(10)}, {false, true, true}, 52},
      {{Window(10), Bar(40)}, {false, false}, 40},
      {{Bar(40), Bar(30)}, {false, false}, 70},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.row.size(); ++i) EXPECT_EQ(ktdock::SashBefore(c.row, i), c.before[i]) << i;
    EXPECT_EQ(ktdock::LengthUsedByOthers(c.row), c.used);
  }
}

}  // namespace
