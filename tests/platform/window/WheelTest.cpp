// The wheel's steps (whole notches, parts of notches of a high-resolution
// wheel, pages), the bar it turns, and the scroll requests a window gets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"

namespace {

std::vector<WPARAM> g_wheelRequests;  // the scroll requests heard, WM_HSCROLL ones with 0x10000 added
std::vector<HWND> g_wheelWindows;     // the windows that heard a wheel message

LRESULT WheelRecorder(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL) g_wheelRequests.push_back(LOWORD(w));
  if (m == WM_HSCROLL) g_wheelRequests.push_back(0x10000 | LOWORD(w));
  if (m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL) {
    g_wheelWindows.push_back(h);
    if (ScrollByWheel(h, m, w)) return 0;
  }
  return DefWindowProc(h, m, w, l);
}

WPARAM Wheel(int delta, WPARAM keys = 0) {
  return MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta)));
}

class WheelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "KWheel", &wc)) {
      wc.lpfnWndProc = WheelRecorder;
      wc.lpszClassName = "KWheel";
      RegisterClass(&wc);
    }
    parent_ = CreateWindowEx(0, "KWheel", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    child_ = CreateWindowEx(0, "KWheel", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, parent_, nullptr,
                            nullptr, nullptr);
    g_wheelRequests.clear();
    g_wheelWindows.clear();
  }
  void TearDown() override { DestroyWindow(parent_); }
  // Gives a window's bar a range larger than its page (or one that fits).
  static void BarRange(HWND h, int bar, bool scrolls) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 999;
    si.nPage = scrolls ? 100 : 1000;
    SetScrollInfo(h, bar, &si, FALSE);
  }
  HWND parent_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(WheelTest, NotchesAndPartsOfNotchesBecomeWholeSteps) {
  struct Turn {
    HWND* window;
    int bar;
    int delta;
    UINT lines;
    int count;
    bool pages;
  };
  struct Case {
    const char* what;
    std::vector<Turn> turns;
  };
  HWND* child = &child_;
  HWND* parent = &parent_;
  const Case cases[] = {
      {"a notch away from the user goes three lines up", {{child, SB_VERT, 120, 3, -3, false}}},
      {"two notches towards the user go ten lines down at five a notch",
       {{child, SB_VERT, -240, 5, 10, false}}},
      {"eighths of a notch add up to a line at three a notch",
       {{child, SB_VERT, -15, 3, 0, false},
        {child, SB_VERT, -15, 3, 0, false},
        {child, SB_VERT, -15, 3, 1, false},
        {child, SB_VERT, -15, 3, 0, false},
        {child, SB_VERT, -20, 3, 1, false}}},
      {"turning back drops what was left the other way",
       {{child, SB_VERT, -30, 1, 0, false},
        {child, SB_VERT, 100, 1, 0, false},
        {child, SB_VERT, 20, 1, -1, false}}},
      {"another window starts afresh",
       {{child, SB_VERT, -60, 1, 0, false}, {parent, SB_VERT, -60, 1, 0, false}}},
      {"another bar starts afresh", {{child, SB_VERT, -60, 1, 0, false}, {child, SB_HORZ, -60, 1, 0, false}}},
      {"a page a notch", {{child, SB_VERT, -360, WHEEL_PAGESCROLL, 3, true}}},
      {"half notches make a page",
       {{child, SB_VERT, 60, WHEEL_PAGESCROLL, 0, true}, {child, SB_VERT, 60, WHEEL_PAGESCROLL, -1, true}}},
      {"no lines a notch scroll nothing", {{child, SB_VERT, -120, 0, 0, false}}},
      {"a flood of lines is held to a hundred a notch", {{child, SB_VERT, -120, 100000, 100, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A turn of another window first, so that nothing is left from the case before.
    TakeWheelSteps(nullptr, SB_VERT, WM_MOUSEWHEEL, Wheel(1), 3);
    for (const Turn& t : c.turns) {
      const WheelSteps s = TakeWheelSteps(*t.window, t.bar, WM_MOUSEWHEEL, Wheel(t.delta), t.lines);
      EXPECT_EQ(s.count, t.count);
      EXPECT_EQ(s.pages, t.pages);
    }
  }
  // The horizontal wheel tilted right goes towards the end.
  EXPECT_EQ(TakeWheelSteps(child_, SB_HORZ, WM_MOUSEHWHEEL, Wheel(120), 3).count, 3);
}

TEST_F(WheelTest, TheWheelTurnsTheBarThatScrollsOrGoesToTheParent) {
  struct Case {
    bool vertical, horizontal;  // which bars scroll
    UINT message;
    WPARAM keys;
    int bar;
  };
  const Case cases[] = {
      {true, true, WM_MOUSEWHEEL, 0, SB_VERT},  {true, true, WM_MOUSEWHEEL, MK_SHIFT, SB_HORZ},
      {true, true, WM_MOUSEHWHEEL, 0, SB_HORZ}, {true, false, WM_MOUSEWHEEL, MK_SHIFT, SB_VERT},
      {true, false, WM_MOUSEHWHEEL, 0, -1},     {false, true, WM_MOUSEWHEEL, 0, SB_HORZ},
      {false, false, WM_MOUSEWHEEL, 0, -1},     {false, false, WM_MOUSEWHEEL, MK_SHIFT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << c.horizontal << " " << c.message << " " << c.keys);
    BarRange(child_, SB_VERT, c.vertical);
    BarRange(child_, SB_HORZ, c.horizontal);
    EXPECT_EQ(WheelBar(child_, c.message, Wheel(-120, c.keys)), c.bar);
  }
  // A bar that is shown but disabled does not scroll.
  BarRange(child_, SB_VERT, true);
  BarRange(child_, SB_HORZ, false);
  EnableScrollBar(child_, SB_VERT, ESB_DISABLE_BOTH);
  EXPECT_EQ(WheelBar(child_, WM_MOUSEWHEEL, Wheel(-120)), -1);
}

TEST_F(WheelTest, AWindowGetsItsScrollRequestsAndOneWithoutBarsPassesTheWheelUp) {
  BarRange(parent_, SB_VERT, true);
  BarRange(child_, SB_VERT, true);
  // Over the child, which scrolls: its lines, then the end of the scroll.
  const int lines = static_cast<int>(GetWheelScrollLines());
  SendMessage(child_, WM_MOUSEWHEEL, Wheel(-120), 0);
  std::vector<WPARAM> expected(static_cast<size_t>(lines), SB_LINEDOWN);
  expected.push_back(SB_ENDSCROLL);
  EXPECT_EQ(g_wheelRequests, expected);
  EXPECT_EQ(g_wheelWindows, std::vector<HWND>{child_});
  // Shift with the wheel over a child that scrolls both ways: its columns.
  BarRange(child_, SB_HORZ, true);
  g_wheelRequests.clear();
  SendMessage(child_, WM_MOUSEWHEEL, Wheel(120, MK_SHIFT), 0);
  expected.assign(static_cast<size_t>(lines), 0x10000 | SB_LINELEFT);
  expected.push_back(0x10000 | SB_ENDSCROLL);
  EXPECT_EQ(g_wheelRequests, expected);
  // A child with nothing to scroll hands the wheel to its parent, which scrolls.
  BarRange(child_, SB_VERT, false);
  BarRange(child_, SB_HORZ, false);
  g_wheelRequests.clear();
  g_wheelWindows.clear();
  SendMessage(child_, WM_MOUSEWHEEL, Wheel(120), 0);
  EXPECT_EQ(g_wheelWindows, (std::vector<HWND>{child_, parent_}));
  expected.assign(static_cast<size_t>(lines), SB_LINEUP);
  expected.push_back(SB_ENDSCROLL);
  EXPECT_EQ(g_wheelRequests, expected);
}

}  // namespace
