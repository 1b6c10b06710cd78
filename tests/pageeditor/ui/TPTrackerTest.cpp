// The page tracker's rules, table by table: what a drag of each handle and
// of the body does with and without snap, where the grid lines fall with an
// origin and a centred grid's offset, the page limit and the minimum sizes.
#include <gtest/gtest.h>

#include "pageeditor/ui/TPTracker.h"

namespace {

struct Drag {
  int handle;
  int dx, dy;
  CRect expected;
};

// Drags like the view does: the drag handle is set for the drag, and every
// position goes through the platform tracker, which calls OnChangedRect.
CRect RunDrag(CTPTracker& tracker, const CRect& start, int handle, POINT from, POINT to) {
  tracker.m_rect = start;
  tracker.SetDragHandle(handle);
  tracker.BeginDrag(handle, from, false);
  // Through an intermediate point: the result must not depend on the path.
  tracker.DragTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
  tracker.DragTo(to);
  tracker.EndDrag(true);
  tracker.SetDragHandle(-1);
  return tracker.m_rect;
}

void Check(CTPTracker& tracker, const CRect& start, const Drag* drags, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Drag& d = drags[i];
    SCOPED_TRACE(testing::Message() << "handle " << d.handle << " by " << d.dx << "," << d.dy);
    const POINT from{70, 60};
    const CRect got = RunDrag(tracker, start, d.handle, from, POINT{from.x + d.dx, from.y + d.dy});
    EXPECT_EQ(got.left, d.expected.left);
    EXPECT_EQ(got.top, d.expected.top);
    EXPECT_EQ(got.right, d.expected.right);
    EXPECT_EQ(got.bottom, d.expected.bottom);
  }
}

const CRect kStart(40, 40, 100, 80);

TEST(TPTracker, ConstructedAsTheViewExpects) {
  CTPTracker tracker;
  EXPECT_EQ(tracker.GetLimitRect(), CRect(0, 0, 0xFFFF, 0xFFFF));
  EXPECT_EQ(tracker.GetDragHandle(), -1);
  EXPECT_EQ(tracker.GetGridSpacing(), 10);
  EXPECT_FALSE(tracker.GetSnap());
}

TEST(TPTracker, WithoutSnapEachHandleFollowsTheMouse) {
  const Drag drags[] = {
      {CRectTracker::hitTopLeft, 17, 16, {57, 56, 100, 80}},    {CRectTracker::hitTopRight, 17, 16, {40, 56, 117, 80}},
      {CRectTracker::hitBottomRight, 17, 16, {40, 40, 117, 96}}, {CRectTracker::hitBottomLeft, 17, 16, {57, 40, 100, 96}},
      {CRectTracker::hitTop, 17, 16, {40, 56, 100, 80}},         {CRectTracker::hitRight, 17, 16, {40, 40, 117, 80}},
      {CRectTracker::hitBottom, 17, 16, {40, 40, 100, 96}},      {CRectTracker::hitLeft, 17, 16, {57, 40, 100, 80}},
      {CRectTracker::hitMiddle, 17, 16, {57, 56, 117, 96}},
      // Squeezed below 5 pixels: held at 5.
      {CRectTracker::hitRight, -58, 0, {40, 40, 45, 80}},        {CRectTracker::hitBottom, 0, -39, {40, 40, 100, 45}},
      {CRectTracker::hitLeft, 58, 0, {98, 40, 103, 80}},  // the right edge gives way
  };
  CTPTracker tracker;
  Check(tracker, kStart, drags, std::size(drags));
}

TEST(TPTracker, WithSnapTheHandlesEdgesGoToTheGrid) {
  const Drag drags[] = {
      {CRectTracker::hitTopLeft, 17, 16, {50, 50, 100, 80}},    {CRectTracker::hitTopRight, 17, 16, {40, 50, 110, 80}},
      {CRectTracker::hitBottomRight, 17, 16, {40, 40, 110, 90}}, {CRectTracker::hitBottomLeft, 17, 16, {50, 40, 100, 90}},
      {CRectTracker::hitTop, 17, 16, {40, 50, 100, 80}},         {CRectTracker::hitRight, 17, 16, {40, 40, 110, 80}},
      {CRectTracker::hitBottom, 17, 16, {40, 40, 100, 90}},      {CRectTracker::hitLeft, 17, 16, {50, 40, 100, 80}},
      // The body snaps its top-left corner and keeps its size.
      {CRectTracker::hitMiddle, 17, 16, {50, 50, 110, 90}},      {CRectTracker::hitMiddle, -7, 3, {30, 40, 90, 80}},
      // Thinner than a spacing: widened to one spacing.
      {CRectTracker::hitRight, -55, 0, {40, 40, 50, 80}},        {CRectTracker::hitBottom, 0, -35, {40, 40, 100, 50}},
  };
  CTPTracker tracker;
  tracker.SetSnap(true);
  Check(tracker, kStart, drags, std::size(drags));
}

TEST(TPTracker, GridLinesStartAtTheOriginPlusTheOffset) {
  CTPTracker tracker;
  tracker.SetSnap(true);
  // The right edge dragged to view x 27 lands on 20.
  EXPECT_EQ(RunDrag(tracker, CRect(0, 0, 15, 15), CRectTracker::hitRight, POINT{15, 5}, POINT{27, 5}).right, 20);
  // A 25-wide widget moved so that its left lands at 33 goes to 30..55.
  const CRect moved = RunDrag(tracker, CRect(10, 10, 35, 30), CRectTracker::hitMiddle, POINT{20, 20}, POINT{43, 20});
  EXPECT_EQ(moved.left, 30);
  EXPECT_EQ(moved.right, 55);

  // Zoom 2, centred grid of spacing 7: spacing 14, offset (2 x (160 mod 7), 2 x (120 mod 7)) = (12, 2),
  // the page drawn at (8, 6). Lines across at 20, 34, 48 ...; down at 8, 22, 36 ...
  tracker.SetGridSpacing(14);
  tracker.SetGridOffset(12, 2);
  tracker.SetPageOrigin(8, 6);
  const Drag drags[] = {
      {CRectTracker::hitTopLeft, 3, 0, {34, 36, 100, 80}},
      {CRectTracker::hitBottomRight, 3, 3, {40, 40, 90, 78}},
      {CRectTracker::hitMiddle, 9, 9, {48, 36, 108, 76}},
      // Before the first line the division truncates toward zero: view x 10 goes to the line at 20.
      {CRectTracker::hitLeft, -30, 0, {20, 40, 100, 80}},
      {CRectTracker::hitLeft, -35, 0, {6, 40, 100, 80}},
  };
  Check(tracker, kStart, drags, std::size(drags));
}

TEST(TPTracker, LeavingTheLimitKeepsThePreviousRectangle) {
  CTPTracker tracker;
  tracker.SetLimitRect(0, 0, 320, 240);
  const CRect nearEdge(280, 200, 310, 230);
  struct Case {
    int handle;
    POINT to;
    CRect expected;
  };
  const Case cases[] = {
      {CRectTracker::hitMiddle, {85, 65}, nearEdge},  // the right edge would be at 325
      {CRectTracker::hitRight, {80, 60}, {280, 200, 320, 230}},  // on the limit is inside
      {CRectTracker::hitBottom, {70, 70}, {280, 200, 310, 240}},
      {CRectTracker::hitBottom, {70, 71}, nearEdge},
      {CRectTracker::hitMiddle, {-300, 60}, nearEdge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    // One step only, so the previous rectangle is the start.
    tracker.m_rect = nearEdge;
    tracker.SetDragHandle(c.handle);
    tracker.BeginDrag(c.handle, POINT{70, 60}, false);
    tracker.DragTo(c.to);
    tracker.EndDrag(true);
    EXPECT_EQ(tracker.m_rect, c.expected);
  }
  // Stepwise: the last position inside the page is kept.
  const CRect stepped = RunDrag(tracker, nearEdge, CRectTracker::hitMiddle, POINT{70, 60}, POINT{90, 60});
  EXPECT_EQ(stepped, CRect(290, 200, 320, 230));
}

TEST(TPTracker, MinimumSizeIsStoredButNotUsed) {
  CTPTracker tracker;
  tracker.SetMinSize(40);
  EXPECT_EQ(tracker.GetMinSize(), 40);
  EXPECT_EQ(RunDrag(tracker, kStart, CRectTracker::hitRight, POINT{100, 60}, POINT{60, 60}), CRect(40, 40, 60, 80));
}

}  // namespace
