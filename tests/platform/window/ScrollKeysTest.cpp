// The scrolling keys: the scroll requests each asks of a window's bars, and
// the requests a window gets when it scrolls and when it does not.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Messages.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/ScrollKeys.h"

namespace {

std::vector<WPARAM> g_keyRequests;  // the scroll requests heard, WM_HSCROLL ones with 0x10000 added

// Records before passing the message on, so the list holds the requests in the order they arrive.
// LOWORD keeps the request code and drops the position that thumb messages carry in the high word.
LRESULT KeyRecorder(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL) g_keyRequests.push_back(LOWORD(w));
  // The vertical and horizontal codes share their numbers (SB_LINEDOWN and SB_LINERIGHT are both
  // 1). The added bit lies just above the 16 bits of LOWORD, so it tells the bars apart without
  // touching the code.
  if (m == WM_HSCROLL) g_keyRequests.push_back(0x10000 | LOWORD(w));
  return DefWindowProc(h, m, w, l);
}

constexpr bool kCtrl = true;
constexpr bool kShift = true;
constexpr bool kAlt = true;

// ScrollKeyRequests works from the flags passed in, so this table needs no window. The paging and
// end keys turn to the horizontal bar when it is the one that scrolls, but the arrows stay with
// their own direction. Ctrl counts with Home and End, where it asks both bars, vertical first, and
// leaves out a bar that does not scroll. An empty list means the key is not used for scrolling.
TEST(ScrollKeys, EachKeyAsksItsBarForALinePageOrEnd) {
  using R = ScrollKeyRequest;
  using Rs = std::vector<ScrollKeyRequest>;
  struct Case {
    const char* what;
    UINT vk;
    bool ctrl, shift, alt;
    bool vertical, horizontal;  // which bars scroll
    Rs requests;
  };
  const Case cases[] = {
      {"Down a line down", VK_DOWN, false, false, false, true, true, Rs{R{SB_VERT, SB_LINEDOWN}}},
      {"Up a line up", VK_UP, false, false, false, true, true, Rs{R{SB_VERT, SB_LINEUP}}},
      {"Right a column right", VK_RIGHT, false, false, false, true, true, Rs{R{SB_HORZ, SB_LINERIGHT}}},
      {"Left a column left", VK_LEFT, false, false, false, true, true, Rs{R{SB_HORZ, SB_LINELEFT}}},
      {"Page Down a page down", VK_NEXT, false, false, false, true, true, Rs{R{SB_VERT, SB_PAGEDOWN}}},
      {"Page Up a page up", VK_PRIOR, false, false, false, true, true, Rs{R{SB_VERT, SB_PAGEUP}}},
      {"Home to the top", VK_HOME, false, false, false, true, true, Rs{R{SB_VERT, SB_TOP}}},
      {"End to the bottom", VK_END, false, false, false, true, true, Rs{R{SB_VERT, SB_BOTTOM}}},
      {"Ctrl+Home to the top left", VK_HOME, kCtrl, false, false, true, true,
       Rs{R{SB_VERT, SB_TOP}, R{SB_HORZ, SB_LEFT}}},
      {"Ctrl+End to the bottom right", VK_END, kCtrl, false, false, true, true,
       Rs{R{SB_VERT, SB_BOTTOM}, R{SB_HORZ, SB_RIGHT}}},
      {"Ctrl+End on a picture as wide as the window", VK_END, kCtrl, false, false, true, false,
       Rs{R{SB_VERT, SB_BOTTOM}}},
      {"only sideways: Page Down a page right", VK_NEXT, false, false, false, false, true,
       Rs{R{SB_HORZ, SB_PAGERIGHT}}},
      {"only sideways: End to the right end", VK_END, false, false, false, false, true,
       Rs{R{SB_HORZ, SB_RIGHT}}},
      {"only sideways: Down asks nothing", VK_DOWN, false, false, false, false, true, Rs{}},
      {"only up and down: Right asks nothing", VK_RIGHT, false, false, false, true, false, Rs{}},
      {"nothing scrolls: nothing asked", VK_NEXT, false, false, false, false, false, Rs{}},
      {"Ctrl+Home where nothing scrolls", VK_HOME, kCtrl, false, false, false, false, Rs{}},
      {"Ctrl with an arrow is not a scrolling key", VK_DOWN, kCtrl, false, false, true, true, Rs{}},
      {"Ctrl+Page Down is not one", VK_NEXT, kCtrl, false, false, true, true, Rs{}},
      {"Shift with an arrow is not one", VK_DOWN, false, kShift, false, true, true, Rs{}},
      {"Alt with Home is not one", VK_HOME, false, false, kAlt, true, true, Rs{}},
      {"Delete is not one", VK_DELETE, false, false, false, true, true, Rs{}},
      {"Return is not one", VK_RETURN, false, false, false, true, true, Rs{}},
  };
  for (const Case& c : cases) {
    const Rs got = ScrollKeyRequests(c.vk, c.ctrl, c.shift, c.alt, c.vertical, c.horizontal);
    // Stops here on a wrong count, because the loop below indexes the expected list by the size of
    // the actual one.
    ASSERT_EQ(got.size(), c.requests.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bar, c.requests[i].bar) << c.what;
      EXPECT_EQ(got[i].code, c.requests[i].code) << c.what;
    }
  }
}

class ScrollKeysWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    // The class outlives a single test, so it is registered just when the lookup does not find it.
    if (!GetClassInfo(nullptr, "KScrollKeys", &wc)) {
      wc.lpfnWndProc = KeyRecorder;
      wc.lpszClassName = "KScrollKeys";
      RegisterClass(&wc);
    }
    window_ = CreateWindowEx(0, "KScrollKeys", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    // The list is global and outlives the fixture. Clearing it after the window exists drops what
    // an earlier test left as well as anything heard during creation.
    g_keyRequests.clear();
  }
  void TearDown() override { DestroyWindow(window_); }
  // Makes one bar scroll or not through its page size alone. Over a range of 0 to 999, a page of
  // 1000 covers everything and leaves nowhere to go, while a page of 100 leaves positions up to
  // 900.
  void BarRange(int bar, bool scrolls) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 999;
    si.nPage = scrolls ? 100 : 1000;
    SetScrollInfo(window_, bar, &si, FALSE);
  }
  HWND window_ = nullptr;
};

// ScrollByKey returns true when it has sent the window a request, followed by SB_ENDSCROLL on the
// same bar. The bars are changed between the steps, so each expectation rests on the ranges set
// just before it.
TEST_F(ScrollKeysWindow, AWindowThatScrollsGetsTheRequestThenTheEndOfTheScroll) {
  BarRange(SB_VERT, true);
  BarRange(SB_HORZ, false);
  EXPECT_TRUE(ScrollByKey(window_, VK_NEXT));
  EXPECT_EQ(g_keyRequests, (std::vector<WPARAM>{SB_PAGEDOWN, SB_ENDSCROLL}));
  // Without this, the check that the refused key sent nothing would still see the Page Down
  // requests.
  g_keyRequests.clear();
  // Sideways it does not scroll: the key is the caller's to pass on.
  EXPECT_FALSE(ScrollByKey(window_, VK_RIGHT));
  EXPECT_TRUE(g_keyRequests.empty());
  BarRange(SB_HORZ, true);
  EXPECT_TRUE(ScrollByKey(window_, VK_RIGHT));
  // Both entries carry the horizontal bit, so the closing SB_ENDSCROLL is shown to go to the bar
  // that scrolled.
  EXPECT_EQ(g_keyRequests, (std::vector<WPARAM>{0x10000 | SB_LINERIGHT, 0x10000 | SB_ENDSCROLL}));
  // A disabled bar scrolls nothing; a window that is gone takes no key.
  EnableScrollBar(window_, SB_BOTH, ESB_DISABLE_BOTH);
  g_keyRequests.clear();
  // The vertical range still has room from the first step, so the refusal comes from the disabled
  // state and not from the range.
  EXPECT_FALSE(ScrollByKey(window_, VK_DOWN));
  EXPECT_TRUE(g_keyRequests.empty());
  EXPECT_FALSE(ScrollByKey(nullptr, VK_DOWN));
}

}  // namespace
