/*
 * Checks the docking rules of ktdrag as plain functions: literal rectangles, points, flags and
 * style words go in, and the answer is compared with a worked result. No window is created, so a
 * failure here points at a rule and not at layout or message handling. Tests with several cases of
 * one rule keep them in a local table, and rectangles are compared side by side through Same.
 */
#include <gtest/gtest.h>

#include "platform/framework/ControlBar.h"
#include "uitoolkit/bars/DockContextRules.h"

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Both flags have to be TRUE for a live move; one of them FALSE, whichever it is, gives FALSE.
TEST(DragRules, OnlyBarsThatAskMoveLive) {
  EXPECT_TRUE(ktdrag::FullWindowDrag(TRUE, TRUE));
  EXPECT_FALSE(ktdrag::FullWindowDrag(TRUE, FALSE));
  EXPECT_FALSE(ktdrag::FullWindowDrag(FALSE, TRUE));
}

TEST(DragRules, ADockingWindowsDropRectangleSpansTheDockBar) {
  const RECT top{0, 0, 800, 60};
  const RECT left{0, 60, 200, 560};
  struct Case {
    RECT drag, dockBar;
    bool horizontal;
    RECT drop;
  };
  // The first drag rectangle has its centre at y = 90, below the dock bar's 60, so left and right
  // become 0 and 800 while 40 to 140 stays. The second has its centre at y = 50, above the side
  // bar's top of 60, so only top and bottom change.
  for (const Case& c : {
           // Centre outside the dock bar: the whole length.
           Case{{300, 40, 500, 140}, top, true, {0, 40, 800, 140}},
           Case{{20, 0, 160, 100}, left, false, {20, 60, 160, 560}},
           // Centre inside it: the rectangle as it is.
           Case{{300, -20, 500, 80}, top, true, {300, -20, 500, 80}},
           Case{{20, 200, 160, 400}, left, false, {20, 200, 160, 400}},
       })
    EXPECT_TRUE(Same(ktdrag::DockWindowDropRect(c.drag, c.dockBar, c.horizontal), c.drop));
}

TEST(DragRules, EmptyDockBarsCatchDropsEightPixelsDeep) {
  const RECT client{0, 0, 800, 600};
  struct Case {
    RECT dockBar;
    DWORD side;
    RECT catchRect;
  };
  // An empty dock bar grows inwards from its own edge: the bottom one at y = 600 catches from 592
  // to 600, the right one at x = 800 from 792 to 800.
  for (const Case& c : {Case{{0, 0, 800, 0}, CBRS_ALIGN_TOP, {0, 0, 800, 8}},
                        Case{{0, 600, 800, 600}, CBRS_ALIGN_BOTTOM, {0, 592, 800, 600}},
                        Case{{0, 30, 0, 570}, CBRS_ALIGN_LEFT, {0, 30, 8, 570}},
                        Case{{800, 30, 800, 570}, CBRS_ALIGN_RIGHT, {792, 30, 800, 570}},
                        // A dock bar with bars keeps its size, clipped to the client area.
                        Case{{-4, 0, 810, 40}, CBRS_ALIGN_TOP, {0, 0, 800, 40}},
                        // Outside the client area altogether: nothing.
                        Case{{0, 700, 800, 740}, CBRS_ALIGN_BOTTOM, {0, 0, 0, 0}}})
    EXPECT_TRUE(Same(ktdrag::DockBarCatchRect(c.dockBar, c.side, client), c.catchRect)) << std::hex << c.side;
}

TEST(DragRules, ADockBarTakesTheDropUnderTheCursor) {
  const RECT catchRect{0, 0, 800, 8};
  // The drag rectangle is empty here, so the cursor's place alone has to decide.
  EXPECT_TRUE(ktdrag::DockBarTakesDrop(catchRect, catchRect, POINT{400, 4}, RECT{0, 0, 0, 0}));
  // The bottom edge is exclusive: y = 8 lies just outside 0 to 8, and the overlapping drag
  // rectangle does not make up for it.
  EXPECT_FALSE(ktdrag::DockBarTakesDrop(catchRect, catchRect, POINT{400, 8}, RECT{300, 0, 500, 30}));
  // Clipped away: the drag rectangle meeting the dock bar is enough.
  const RECT gone{0, 0, 0, 0};
  EXPECT_TRUE(ktdrag::DockBarTakesDrop(gone, RECT{0, 700, 800, 740}, POINT{400, 650}, RECT{300, 690, 500, 710}));
  // This drag rectangle ends at 690, ten pixels short of the dock bar's top at 700; the one before
  // reached 710.
  EXPECT_FALSE(ktdrag::DockBarTakesDrop(gone, RECT{0, 700, 800, 740}, POINT{400, 650}, RECT{300, 600, 500, 690}));
}

TEST(DragRules, DockBarsQualifyBySideVisibilityAndKind) {
  struct Case {
    BOOL visible;
    DWORD side;
    BOOL floating;
    DWORD dockStyle, barStyle;
    bool qualifies;
  };
  // The side must be among the bar's allowed sides, and a floating dock bar takes only a bar with
  // CBRS_FLOAT_MULTI.
  for (const Case& c : {Case{TRUE, CBRS_ALIGN_TOP, FALSE, CBRS_ALIGN_ANY, 0, true},
                        Case{FALSE, CBRS_ALIGN_TOP, FALSE, CBRS_ALIGN_ANY, 0, false},
                        Case{TRUE, CBRS_ALIGN_LEFT, FALSE, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, 0, false},
                        Case{TRUE, CBRS_ALIGN_TOP, TRUE, CBRS_ALIGN_ANY, 0, false},
                        Case{TRUE, CBRS_ALIGN_TOP, TRUE, CBRS_ALIGN_ANY, CBRS_FLOAT_MULTI, true}})
    EXPECT_EQ(ktdrag::DockBarQualifies(c.visible, c.side, c.floating, c.dockStyle, c.barStyle), c.qualifies);
}

TEST(DragRules, ShiftTurnsTheFloatingBar) {
  EXPECT_EQ(ktdrag::FloatStyle(true, false, 0), CBRS_ALIGN_TOP);
  EXPECT_EQ(ktdrag::FloatStyle(true, true, 0), CBRS_ALIGN_LEFT);
  EXPECT_EQ(ktdrag::FloatStyle(false, false, 0), CBRS_ALIGN_LEFT);
  // Of the extra style bits CBRS_FLOAT_MULTI is carried over and CBRS_GRIPPER is dropped.
  EXPECT_EQ(ktdrag::FloatStyle(false, true, CBRS_FLOAT_MULTI | CBRS_GRIPPER), CBRS_ALIGN_TOP | CBRS_FLOAT_MULTI);
}

TEST(DragRules, ADragKeepsThePlacesItDidNotEndAt) {
  ktdrag::Places before;
  before.dockId = 59419;
  before.dockRect = RECT{0, 0, 300, 26};
  before.floatStyle = CBRS_ALIGN_TOP;
  before.floatPos = POINT{500, 400};
  ktdrag::Places during;  // what the live drag left behind
  during.dockId = 59420;
  during.dockRect = RECT{0, 10, 26, 300};
  during.floatStyle = CBRS_ALIGN_LEFT;
  during.floatPos = POINT{80, 90};

  // A drag that ended floating takes the new floating place and style, but keeps the old docked
  // place for a later return.
  const ktdrag::Places floated = ktdrag::AfterDrag(before, during, true);
  EXPECT_EQ(floated.dockId, 59419u);
  EXPECT_TRUE(Same(floated.dockRect, before.dockRect));
  EXPECT_EQ(floated.floatPos.x, 80);
  EXPECT_EQ(floated.floatStyle, CBRS_ALIGN_LEFT);

  const ktdrag::Places docked = ktdrag::AfterDrag(before, during, false);
  EXPECT_EQ(docked.dockId, 59420u);
  EXPECT_TRUE(Same(docked.dockRect, during.dockRect));
  EXPECT_EQ(docked.floatPos.x, 500);
  EXPECT_EQ(docked.floatPos.y, 400);
  EXPECT_EQ(docked.floatStyle, CBRS_ALIGN_TOP);
}

TEST(DragRules, ADoubleClickFloatsAtTheLastFloatingPlace) {
  const RECT docked{10, 20, 310, 46};
  struct Case {
    POINT mru;
    POINT at;
  };
  // A negative x, as in {-5, 300}, means no usable floating place, so the docked corner is taken;
  // {0, 0} is a real place.
  for (const Case& c : {Case{{400, 300}, {400, 300}}, Case{{-1, -1}, {10, 20}}, Case{{-5, 300}, {10, 20}},
                        Case{{0, 0}, {0, 0}}}) {
    const POINT p = ktdrag::ToggleFloatPoint(c.mru, docked);
    EXPECT_EQ(p.x, c.at.x);
    EXPECT_EQ(p.y, c.at.y);
  }
}

}  // namespace
