/*
 * Checks the scroll bars a window carries: the stored range, page and position, and the client
 * space, hit areas and thumb that follow from them. Each test gets a new 200 by 150 popup at
 * screen position (100, 100), and the expected pixels follow from that size and from bars and
 * arrows 16 pixels thick. State carries over from call to call inside a test, so its steps depend
 * on their order.
 */
#include <gtest/gtest.h>

#include "platform/window/ScrollBar.h"

namespace {

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class ScrollBars : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "KScroll", &wc)) {
      wc.lpfnWndProc = Plain;
      wc.lpszClassName = "KScroll";
      RegisterClass(&wc);
    }
    hwnd_ = CreateWindowEx(0, "KScroll", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
  }
  void TearDown() override { DestroyWindow(hwnd_); }
  HWND hwnd_ = nullptr;
};

// The last position is max - page + 1, so that the final page ends at max: 99 - 10 + 1 = 90 turns
// 95 into 90, and 20 - 5 + 1 = 16 turns 18 into 16. Page 0 lets the position reach max itself. A
// page of 20 over the ten values 0 to 9 is cut to 10, which leaves 0 as the single position.
TEST_F(ScrollBars, PositionIsClampedToTheLastFullPage) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    int expectPos;
    UINT expectPage;
  } cases[] = {
      {0, 99, 10, 50, 50, 10},   {0, 99, 10, 95, 90, 10},  {0, 99, 10, -5, 0, 10},
      {0, 99, 0, 120, 99, 0},    {0, 9, 20, 5, 0, 10},      {10, 20, 5, 18, 16, 5},
  };
  for (auto& c : cases) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = c.min;
    si.nMax = c.max;
    si.nPage = c.page;
    si.nPos = c.pos;
    EXPECT_EQ(SetScrollInfo(hwnd_, SB_VERT, &si, TRUE), c.expectPos) << c.max << " " << c.page << " " << c.pos;
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &got));
    EXPECT_EQ(got.nPos, c.expectPos);
    EXPECT_EQ(got.nPage, c.expectPage);
  }
}

TEST_F(ScrollBars, BarsAppearWhenTheRangeScrollsAndTakeClientSpace) {
  RECT c;
  GetClientRect(hwnd_, &c);
  EXPECT_EQ(c.right, 200);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(hwnd_, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(hwnd_, &c);
  EXPECT_EQ(c.right, 184);
  // The hit test takes screen coordinates: x 190 inside the window lies past the client edge at
  // 184, so it falls on the bar.
  EXPECT_EQ(SendMessage(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(100 + 190, 100 + 50)), HTVSCROLL);
  ScrollBarLayout l = GetScrollBarLayout(hwnd_, SB_VERT);
  ASSERT_TRUE(l.visible);
  EXPECT_EQ(l.arrow1.top, 0);
  EXPECT_EQ(l.arrow2.bottom, 150);
  EXPECT_EQ(l.thumb.top, 16);                            // at the top for position 0
  EXPECT_EQ(l.thumb.bottom - l.thumb.top, 118 * 10 / 100);  // a tenth of the track
  SetScrollPos(hwnd_, SB_VERT, 90, TRUE);
  l = GetScrollBarLayout(hwnd_, SB_VERT);
  EXPECT_EQ(l.thumb.bottom, 150 - 16);                   // at the end for the last page
  // A page that covers the range hides the bar again, unless told to disable it.
  si.nPage = 100;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(hwnd_, GWL_STYLE) & WS_VSCROLL);
  // The mask still holds range and page, so the same covering page is sent again and the flag
  // alone makes the difference.
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(hwnd_, GWL_STYLE) & WS_VSCROLL);
  l = GetScrollBarLayout(hwnd_, SB_VERT);
  EXPECT_FALSE(l.enabled);
  EXPECT_TRUE(IsRectEmpty(&l.thumb));
  ShowScrollBar(hwnd_, SB_BOTH, TRUE);
  GetClientRect(hwnd_, &c);
  EXPECT_EQ(c.bottom, 134);
  EXPECT_EQ(SendMessage(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(100 + 50, 100 + 140)), HTHSCROLL);
}

TEST_F(ScrollBars, RangeAndPositionCallsShareTheRecord) {
  SetScrollRange(hwnd_, SB_HORZ, 0, 50, FALSE);
  EXPECT_EQ(SetScrollPos(hwnd_, SB_HORZ, 20, FALSE), 0);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_HORZ), 20);
  int lo = -1, hi = -1;
  GetScrollRange(hwnd_, SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
  // SetScrollPos returns the position before the call, so the clamping of 80 to 50 shows up in the
  // next read.
  EXPECT_EQ(SetScrollPos(hwnd_, SB_HORZ, 80, FALSE), 20);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_HORZ), 50);
}

}  // namespace
