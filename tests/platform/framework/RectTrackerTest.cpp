// The rectangle tracker: hit codes of the handles and the body, the handle
// mask, how a drag of each handle changes the rectangle, turning over, and
// the real tracking loop fed with input messages (release, Escape, rubber band).
#include <gtest/gtest.h>

#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/framework/RectTracker.h"
#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"

namespace {

constexpr UINT kResize = CRectTracker::solidLine | CRectTracker::resizeInside;

POINT Centre(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(RectTracker, HitCodesOfHandlesBodyAndOutside) {
  CRect r(40, 30, 140, 90);
  struct Case {
    POINT p;
    int hit;
  };
  // Handles of 6 pixels inside the rectangle.
  const Case cases[] = {
      {{41, 31}, CRectTracker::hitTopLeft},     {{138, 31}, CRectTracker::hitTopRight},
      {{138, 88}, CRectTracker::hitBottomRight}, {{41, 88}, CRectTracker::hitBottomLeft},
      {{90, 31}, CRectTracker::hitTop},          {{138, 60}, CRectTracker::hitRight},
      {{90, 88}, CRectTracker::hitBottom},       {{41, 60}, CRectTracker::hitLeft},
      {{90, 60}, CRectTracker::hitMiddle},       {{60, 31}, CRectTracker::hitMiddle},
      {{39, 60}, CRectTracker::hitNothing},      {{140, 60}, CRectTracker::hitNothing},
      {{90, 90}, CRectTracker::hitNothing},
  };
  CRectTracker tracker(&r, kResize);
  for (const Case& c : cases) EXPECT_EQ(tracker.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

  // Outside handles lie beyond the edges and belong to the true rectangle.
  CRectTracker outside(&r, CRectTracker::solidLine | CRectTracker::resizeOutside);
  EXPECT_EQ(outside.HitTest(POINT{36, 26}), CRectTracker::hitTopLeft);
  EXPECT_EQ(outside.HitTest(POINT{143, 93}), CRectTracker::hitBottomRight);
  EXPECT_EQ(outside.HitTest(POINT{41, 31}), CRectTracker::hitMiddle);
  RECT whole;
  outside.GetTrueRect(&whole);
  EXPECT_EQ(CRect(whole), CRect(34, 24, 146, 96));

  // Without a resize style only the body hits.
  CRectTracker plain(&r, CRectTracker::solidLine);
  EXPECT_EQ(plain.HitTest(POINT{41, 31}), CRectTracker::hitMiddle);
}

TEST(RectTracker, SideHandlesHideOnSmallRectangles) {
  CRect wide(0, 0, 100, 10);
  CRectTracker tracker(&wide, kResize);
  EXPECT_EQ(tracker.GetHandleMask(), 0x5Fu);  // corners, top and bottom
  tracker.m_rect = CRect(0, 0, 10, 100);
  EXPECT_EQ(tracker.GetHandleMask(), 0xAFu);  // corners, right and left
  tracker.m_rect = CRect(0, 0, 100, 100);
  EXPECT_EQ(tracker.GetHandleMask(), 0xFFu);
}

TEST(RectTracker, EachHandleMovesItsEdges) {
  const CRect start(40, 30, 140, 90);
  struct Case {
    int handle;
    CRect expected;
  };
  // A drag by (+7, -4) from the handle.
  const Case cases[] = {
      {CRectTracker::hitTopLeft, {47, 26, 140, 90}},    {CRectTracker::hitTopRight, {40, 26, 147, 90}},
      {CRectTracker::hitBottomRight, {40, 30, 147, 86}}, {CRectTracker::hitBottomLeft, {47, 30, 140, 86}},
      {CRectTracker::hitTop, {40, 26, 140, 90}},         {CRectTracker::hitRight, {40, 30, 147, 90}},
      {CRectTracker::hitBottom, {40, 30, 140, 86}},      {CRectTracker::hitLeft, {47, 30, 140, 90}},
      {CRectTracker::hitMiddle, {47, 26, 147, 86}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    CRectTracker tracker(&start, kResize);
    const POINT from{60, 50};
    tracker.BeginDrag(c.handle, from, false);
    EXPECT_TRUE(tracker.DragTo(POINT{from.x + 3, from.y - 1}));
    tracker.DragTo(POINT{from.x + 7, from.y - 4});  // measured from the press, not the last move
    tracker.EndDrag(true);
    EXPECT_EQ(tracker.m_rect, c.expected);
    EXPECT_EQ(tracker.DragHandle(), CRectTracker::hitNothing);
  }
}

TEST(RectTracker, TurningOverIsStoppedOrNormalised) {
  const CRect start(40, 30, 140, 90);
  CRectTracker held(&start, kResize);
  held.m_sizeMin = SIZE{8, 8};
  held.BeginDrag(CRectTracker::hitLeft, POINT{40, 60}, false);
  held.DragTo(POINT{200, 60});
  EXPECT_EQ(held.m_rect, CRect(132, 30, 140, 90));
  held.EndDrag(true);

  CRectTracker turned(&start, kResize);
  turned.BeginDrag(CRectTracker::hitLeft, POINT{40, 60}, true);
  turned.DragTo(POINT{200, 60});
  EXPECT_EQ(turned.m_rect, CRect(200, 30, 140, 90));
  // On the turned rectangle the grabbed left handle now sits on the right.
  EXPECT_EQ(turned.NormalizeHit(CRectTracker::hitLeft), CRectTracker::hitRight);
  EXPECT_EQ(turned.NormalizeHit(CRectTracker::hitTopLeft), CRectTracker::hitTopRight);
  EXPECT_EQ(turned.NormalizeHit(CRectTracker::hitMiddle), CRectTracker::hitMiddle);
  turned.EndDrag(true);
  EXPECT_EQ(turned.m_rect, CRect(140, 30, 200, 90));

  CRectTracker cancelled(&start, kResize);
  cancelled.BeginDrag(CRectTracker::hitMiddle, POINT{50, 50}, false);
  cancelled.DragTo(POINT{90, 10});
  cancelled.EndDrag(false);
  EXPECT_EQ(cancelled.m_rect, start);
}

// A tracker that records its change notifications and can refuse changes.
class RecordingTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  void OnChangedRect(const CRect& rectOld) override {
    olds.push_back(rectOld);
    if (refuseRightOf && m_rect.right > refuseRightOf) m_rect = rectOld;
  }
  std::vector<CRect> olds;
  int refuseRightOf = 0;
};

TEST(RectTracker, ChangesAreReportedWithThePreviousRectangle) {
  const CRect start(10, 10, 50, 50);
  RecordingTracker tracker(&start, kResize);
  tracker.refuseRightOf = 60;
  tracker.BeginDrag(CRectTracker::hitRight, POINT{50, 30}, false);
  EXPECT_TRUE(tracker.DragTo(POINT{55, 30}));
  EXPECT_FALSE(tracker.DragTo(POINT{70, 30}));  // refused: the rectangle stays
  EXPECT_FALSE(tracker.DragTo(POINT{55, 30}));  // no change, no notice
  EXPECT_TRUE(tracker.DragTo(POINT{58, 32}));
  tracker.EndDrag(true);
  ASSERT_EQ(tracker.olds.size(), 3u);
  EXPECT_EQ(tracker.olds[0], start);
  EXPECT_EQ(tracker.olds[1], CRect(10, 10, 55, 50));
  EXPECT_EQ(tracker.olds[2], CRect(10, 10, 55, 50));
  EXPECT_EQ(tracker.m_rect, CRect(10, 10, 58, 50));
}

class RectTrackerLoop : public ::testing::Test {
 protected:
  static constexpr int kX = 100;
  static constexpr int kY = 120;
  void SetUp() override {
    EnsureFrameworkHost();
    ASSERT_TRUE(wnd.CreateEx(0, AfxWndClassName(), "track", WS_POPUP | WS_VISIBLE, kX, kY, 300, 200, nullptr,
                             nullptr));
    DrainMessages();
  }
  void TearDown() override {
    ReleaseCapture();
    wnd.DestroyWindow();
    DrainMessages();
  }
  // Input as the host posts it: client point, screen point.
  void Post(UINT message, POINT client, WPARAM wParam = MK_LBUTTON) {
    PostInputMessage(wnd.m_hWnd, message, wParam, MAKELPARAM(client.x, client.y),
                     POINT{client.x + kX, client.y + kY});
  }
  void PostKey(int vk) { PostInputMessage(wnd.m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 0, POINT{0, 0}); }
  // The window painted white, with the tracker drawn on it.
  void DrawOnWhite(const CRectTracker& tracker) {
    HDC hdc = GetDC(wnd.m_hWnd);
    CDC dc;
    dc.Attach(hdc);
    dc.FillSolidRect(0, 0, 300, 200, RGB(255, 255, 255));
    tracker.Draw(&dc);
    dc.Detach();
    ReleaseDC(wnd.m_hWnd, hdc);
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(wnd.m_hWnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(wnd.m_hWnd, dc);
    return c;
  }
  CWnd wnd;
};

TEST_F(RectTrackerLoop, ReleaseKeepsTheDraggedRectangleAndErasesTheOutline) {
  const CRect start(40, 30, 140, 90);
  CRectTracker tracker(&start, kResize);
  const COLORREF ground = Pixel(150, 60);
  Post(WM_MOUSEMOVE, POINT{150, 70});
  Post(WM_MOUSEMOVE, POINT{162, 75});
  Post(WM_LBUTTONUP, POINT{165, 76}, 0);
  EXPECT_TRUE(tracker.Track(&wnd, Centre(RECT{134, 57, 140, 63})));  // the right handle
  EXPECT_EQ(tracker.m_rect, CRect(40, 30, 168, 90));  // pressed at x 137, released at 165
  EXPECT_EQ(GetCapture(), nullptr);
  // The inverted outline is gone again.
  EXPECT_EQ(Pixel(165, 60), ground);
  EXPECT_EQ(Pixel(150, 30), ground);
}

TEST_F(RectTrackerLoop, EscapeAndMissesLeaveTheRectangle) {
  const CRect start(40, 30, 140, 90);
  CRectTracker tracker(&start, kResize);
  Post(WM_MOUSEMOVE, POINT{100, 100});
  PostKey(VK_ESCAPE);
  EXPECT_FALSE(tracker.Track(&wnd, POINT{90, 60}));
  EXPECT_EQ(tracker.m_rect, start);
  DrainMessages();
  // A press outside starts nothing.
  EXPECT_FALSE(tracker.Track(&wnd, POINT{5, 5}));
  EXPECT_EQ(tracker.m_rect, start);
  // A release where the press was changes nothing.
  Post(WM_LBUTTONUP, POINT{90, 60}, 0);
  EXPECT_FALSE(tracker.Track(&wnd, POINT{90, 60}));
  EXPECT_EQ(tracker.m_rect, start);
}

TEST_F(RectTrackerLoop, RubberBandFromThePress) {
  CRectTracker tracker(nullptr, CRectTracker::dottedLine);
  Post(WM_MOUSEMOVE, POINT{80, 20});
  Post(WM_LBUTTONUP, POINT{30, 70}, 0);
  EXPECT_TRUE(tracker.TrackRubberBand(&wnd, POINT{60, 50}));
  EXPECT_EQ(tracker.m_rect, CRect(30, 50, 60, 70));
  Post(WM_LBUTTONUP, POINT{60, 50}, 0);
  EXPECT_FALSE(tracker.TrackRubberBand(&wnd, POINT{60, 50}));
}

TEST_F(RectTrackerLoop, DrawsOutlineAndHandles) {
  const CRect r(40, 30, 140, 90);
  CRectTracker tracker(&r, kResize);
  DrawOnWhite(tracker);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  EXPECT_EQ(Pixel(40, 30), black);    // top-left handle
  EXPECT_EQ(Pixel(45, 35), black);
  EXPECT_EQ(Pixel(46, 36), white);    // inside, past the handle
  EXPECT_EQ(Pixel(70, 30), black);    // the outline
  EXPECT_EQ(Pixel(87, 33), black);    // top handle: 87..92 across
  EXPECT_EQ(Pixel(70, 33), white);
  EXPECT_EQ(Pixel(139, 89), black);   // bottom-right handle
  EXPECT_EQ(Pixel(140, 90), white);   // outside
}

// The page editor's style: a hatched band round the rectangle, between it and
// the true rectangle, leaves what the rectangle frames in sight.
TEST_F(RectTrackerLoop, HatchedBorderLiesOutsideTheRectangle) {
  const CRect r(40, 30, 140, 90);
  CRectTracker tracker(&r, CRectTracker::hatchedBorder | CRectTracker::resizeInside);
  DrawOnWhite(tracker);
  const COLORREF white = RGB(255, 255, 255);
  auto inked = [&](const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += Pixel(x, y) != white;
    return n;
  };
  // Each band outside carries hatching; inside, between the handles, nothing.
  EXPECT_GT(inked(CRect(50, 24, 80, 30)), 0);    // above
  EXPECT_GT(inked(CRect(50, 90, 80, 96)), 0);    // below
  EXPECT_GT(inked(CRect(34, 40, 40, 55)), 0);    // left
  EXPECT_GT(inked(CRect(140, 40, 146, 55)), 0);  // right
  EXPECT_EQ(inked(CRect(47, 30, 86, 90)), 0);
  EXPECT_EQ(inked(CRect(40, 37, 140, 57)), 0);
  EXPECT_EQ(inked(CRect(0, 0, 300, 23)), 0);  // nothing beyond the true rectangle
  EXPECT_EQ(Pixel(40, 30), RGB(0, 0, 0));     // the handles stay inside
  EXPECT_EQ(Pixel(139, 89), RGB(0, 0, 0));
}

}  // namespace
