#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/window/ScrollBar.h"
#include "platform/window/TrackLoop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

namespace {

std::vector<UINT> g_seen;      // messages the test windows' procedure ran
std::vector<WPARAM> g_scroll;  // WM_VSCROLL requests
LRESULT TrackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(message);
  if (message == WM_VSCROLL) g_scroll.push_back(wParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class TrackLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "KTestTrack", &wc)) {
      wc.lpfnWndProc = TrackProc;
      wc.lpszClassName = "KTestTrack";
      RegisterClass(&wc);
    }
    g_seen.clear();
    g_scroll.clear();
    hwnd_ = Make(RECT{100, 100, 300, 200});
  }
  void TearDown() override {
    ReleaseCapture();
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND Make(RECT r) {
    HWND h = CreateWindowEx(0, "KTestTrack", "t", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  void Move(HWND h, int x, int y) {
    POINT c{x, y};
    ScreenToClient(h, &c);
    PostInputMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y), POINT{x, y});
  }
  void Post(HWND h, UINT message, WPARAM wParam = 0) { PostInputMessage(h, message, wParam, 0, POINT{0, 0}); }

  HWND hwnd_ = nullptr;
  std::vector<HWND> made_;
};

// How each way of ending a drag ends it, and that the capture is given back.
TEST_F(TrackLoop, EndsOnButtonUpEscapeOrQuit) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    TrackOptions options;
    TrackEnd expected;
    bool ended;  // false: the message went on to the window and tracking went on
  };
  TrackOptions rightToo;
  rightToo.endButtons = MK_LBUTTON | MK_RBUTTON;
  TrackOptions noEscape;
  noEscape.escapeCancels = false;
  const Case cases[] = {
      {"left up", WM_LBUTTONUP, 0, {}, TrackEnd::ButtonUp, true},
      {"non-client left up", WM_NCLBUTTONUP, 0, {}, TrackEnd::ButtonUp, true},
      {"right up, left only", WM_RBUTTONUP, 0, {}, TrackEnd::None, false},
      {"right up, both", WM_RBUTTONUP, 0, rightToo, TrackEnd::ButtonUp, true},
      {"escape", WM_KEYDOWN, VK_ESCAPE, {}, TrackEnd::Escape, true},
      {"escape not asked for", WM_KEYDOWN, VK_ESCAPE, noEscape, TrackEnd::None, false},
      {"another key", WM_KEYDOWN, 'A', {}, TrackEnd::None, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.clear();
    HWND before = Make(RECT{0, 0, 10, 10});
    SetCapture(before);
    TrackOptions o = c.options;
    o.restoreCapture = true;
    std::vector<TrackEnd> ends;
    TrackHandlers h;
    h.end = [&](TrackEnd e) {
      ends.push_back(e);
      EXPECT_EQ(GetCapture(), before);  // given back before the end handler runs
    };
    MouseTracker t(hwnd_, o, h);
    t.Begin();
    EXPECT_EQ(GetCapture(), hwnd_);
    MSG m{};
    m.hwnd = hwnd_;
    m.message = c.message;
    m.wParam = c.wParam;
    EXPECT_EQ(t.Handle(m), c.ended);
    EXPECT_EQ(t.Tracking(), !c.ended);
    EXPECT_EQ(t.Result(), c.expected);
    if (c.ended) {
      EXPECT_EQ(ends, std::vector<TrackEnd>{c.expected});
      EXPECT_FALSE(t.Handle(m));  // once ended, messages pass by
    }
    t.Stop();
    ReleaseCapture();
  }
}

TEST_F(TrackLoop, ModalLoopFollowsMovesUntilTheButtonIsReleased) {
  Move(hwnd_, 120, 110);
  Move(hwnd_, 400, 130);  // outside the window: still the capture's
  PostMessage(hwnd_, WM_USER + 1, 0, 0);
  Post(hwnd_, WM_LBUTTONUP);
  PostMessage(hwnd_, WM_USER + 2, 0, 0);  // after the drag
  std::vector<POINT> moves;
  TrackHandlers h;
  h.move = [&](const MSG& m) {
    moves.push_back(m.pt);
    return true;
  };
  EXPECT_EQ(RunTrackLoop(hwnd_, TrackOptions{}, h), TrackEnd::ButtonUp);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].x, 400);
  EXPECT_EQ(GetCapture(), nullptr);
  // Moves never reach the window; other messages are dispatched; later ones wait.
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_MOUSEMOVE), 0);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_USER + 1), 1);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_USER + 2), 0);
}

TEST_F(TrackLoop, MoveHandlerCanStopTheDrag) {
  Move(hwnd_, 120, 110);
  Move(hwnd_, 130, 110);
  Move(hwnd_, 140, 110);
  int seen = 0;
  TrackHandlers h;
  h.move = [&](const MSG&) { return ++seen < 2; };
  EXPECT_EQ(RunTrackLoop(hwnd_, TrackOptions{}, h), TrackEnd::Stopped);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackLoop, LosingTheCaptureEndsTheDrag) {
  HWND other = Make(RECT{0, 0, 10, 10});
  // A window that takes the capture while the drag runs (as a message box would).
  PostMessage(hwnd_, WM_USER + 3, 0, 0);
  TrackHandlers h;
  h.message = [&](const MSG& m) {
    if (m.message != WM_USER + 3) return false;
    SetCapture(other);
    return true;
  };
  std::vector<TrackEnd> ends;
  h.end = [&](TrackEnd e) { ends.push_back(e); };
  EXPECT_EQ(RunTrackLoop(hwnd_, TrackOptions{}, h), TrackEnd::CaptureLost);
  EXPECT_EQ(ends, std::vector<TrackEnd>{TrackEnd::CaptureLost});
  EXPECT_EQ(GetCapture(), other);  // the new holder keeps it

  // A window procedure that feeds its own messages learns of the loss by WM_CAPTURECHANGED.
  MouseTracker t(hwnd_, TrackOptions{}, TrackHandlers{});
  t.Begin();
  ASSERT_EQ(GetCapture(), hwnd_);
  ReleaseCapture();
  MSG changed{};
  changed.hwnd = hwnd_;
  changed.message = WM_CAPTURECHANGED;
  EXPECT_TRUE(t.Handle(changed));
  EXPECT_EQ(t.Result(), TrackEnd::CaptureLost);

  // And a window destroyed under the drag ends it too.
  HWND doomed = Make(RECT{0, 0, 10, 10});
  PostMessage(hwnd_, WM_USER + 4, 0, 0);
  TrackHandlers kill;
  kill.message = [&](const MSG& m) {
    if (m.message == WM_USER + 4) DestroyWindow(doomed);
    return false;
  };
  EXPECT_EQ(RunTrackLoop(doomed, TrackOptions{}, kill), TrackEnd::CaptureLost);
}

TEST_F(TrackLoop, QuitEndsTheDragAndIsPostedAgain) {
  PostQuitMessage(7);
  EXPECT_EQ(RunTrackLoop(hwnd_, TrackOptions{}, TrackHandlers{}), TrackEnd::Quit);
  MSG m;
  ASSERT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(TrackLoop, TimersOfTheWindowGoToTheTimerHandler) {
  SetTimer(hwnd_, 5, 1, nullptr);
  int ticks = 0;
  TrackHandlers h;
  h.timer = [&](UINT_PTR id) {
    if (id != 5) return false;  // not ours: dispatched
    if (++ticks == 3) Post(hwnd_, WM_LBUTTONUP);
    return true;
  };
  SetTimer(hwnd_, 6, 1, nullptr);
  EXPECT_EQ(RunTrackLoop(hwnd_, TrackOptions{}, h), TrackEnd::ButtonUp);
  KillTimer(hwnd_, 5);
  KillTimer(hwnd_, 6);
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(std::count(g_seen.begin(), g_seen.end(), WM_TIMER), 1);  // timer 6 reached the window
}

TEST_F(TrackLoop, ProceedAndTheMessageFilterRunBeforeEachMessage) {
  TrackOptions o;
  o.takeCapture = false;
  o.endButtons = 0;
  PostMessage(hwnd_, WM_USER + 5, 0, 0);
  PostMessage(hwnd_, WM_USER + 6, 0, 0);
  bool done = false;
  TrackHandlers h;
  h.proceed = [&] { return !done; };
  h.message = [&](const MSG& m) {
    if (m.message == WM_USER + 6) done = true;
    return false;
  };
  EXPECT_EQ(RunTrackLoop(hwnd_, o, h), TrackEnd::Stopped);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_USER + 5), 1);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_USER + 6), 1);
}

// Hot tracking: entering a region makes it hot, moving between regions moves
// it, leaving the regions or the window clears it; each change is reported once.
TEST_F(TrackLoop, HitRegionsTrackTheHotRegion) {
  HitRegionList list;
  list.Add(1, RECT{0, 0, 10, 10});
  list.Add(2, RECT{10, 0, 20, 10});
  list.Add(3, RECT{5, 0, 15, 5});  // added last: on top
  std::vector<std::pair<int, int>> changes;
  list.onHotChange = [&](int from, int to) { changes.push_back({from, to}); };
  struct Step {
    POINT at;  // {-1, -1}: the mouse leaves the window
    int hot;
    bool changed;
  } steps[] = {
      {{2, 7}, 1, true},   {{3, 8}, 1, false},  {{7, 2}, 3, true},   {{12, 7}, 2, true},
      {{30, 30}, -1, true}, {{12, 7}, 2, true},  {{-1, -1}, -1, true}, {{-1, -1}, -1, false},
  };
  size_t expectedChanges = 0;
  for (const auto& s : steps) {
    const bool changed = s.at.x < 0 ? list.MouseLeave() : list.MouseMove(nullptr, s.at);
    EXPECT_EQ(changed, s.changed) << s.at.x << "," << s.at.y;
    EXPECT_EQ(list.Hot(), s.hot);
    if (changed) ++expectedChanges;
  }
  EXPECT_EQ(changes.size(), expectedChanges);
  EXPECT_EQ(changes.front(), (std::pair<int, int>{-1, 1}));
  EXPECT_EQ(changes.back(), (std::pair<int, int>{2, -1}));

  EXPECT_EQ(list.HitTest(POINT{7, 2}), 3);
  list.Remove(3);
  EXPECT_EQ(list.HitTest(POINT{7, 2}), 1);
  list.Set(1, RECT{100, 100, 110, 110});
  EXPECT_EQ(list.HitTest(POINT{7, 2}), HitRegionList::kNone);
  ASSERT_NE(list.Find(1), nullptr);
  EXPECT_EQ(list.Find(1)->left, 100);
}

// WM_MOUSELEAVE arrives when the mouse moves on to another window, or out of
// every window, after the window asked for it; only once per request.
TEST_F(TrackLoop, MouseLeaveFollowsTrackMouseEvent) {
  HWND other = Make(RECT{400, 100, 500, 200});
  HitRegionList list;
  list.Add(1, RECT{0, 0, 50, 50});
  ASSERT_TRUE(list.MouseMove(hwnd_, POINT{10, 10}));
  auto leaves = [&](HWND h) {
    g_seen.clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.hwnd == h && m.message == WM_MOUSELEAVE) list.MouseLeave();
      DispatchMessage(&m);
    }
    return std::count(g_seen.begin(), g_seen.end(), WM_MOUSELEAVE);
  };
  Move(hwnd_, 120, 110);
  EXPECT_EQ(leaves(hwnd_), 0);  // still inside
  Move(other, 450, 150);
  EXPECT_EQ(leaves(hwnd_), 1);
  EXPECT_EQ(list.Hot(), HitRegionList::kNone);
  Move(other, 460, 150);
  EXPECT_EQ(leaves(hwnd_), 0);  // asked once, told once

  ASSERT_TRUE(list.MouseMove(hwnd_, POINT{10, 10}));  // asks again
  NoteMouseLeft();
  EXPECT_EQ(leaves(hwnd_), 1);

  // A cancelled request is not answered.
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = hwnd_;
  ASSERT_TRUE(TrackMouseEvent(&t));
  t.dwFlags = TME_LEAVE | TME_CANCEL;
  ASSERT_TRUE(TrackMouseEvent(&t));
  Move(other, 450, 150);
  EXPECT_EQ(leaves(hwnd_), 0);
}

// The system's loops on the tracker: moving and sizing a window, and dragging
// a window scroll bar's thumb.
TEST_F(TrackLoop, MoveAndSizeFollowTheMouseAndEscapePutsTheWindowBack) {
  struct Case {
    const char* name;
    WPARAM command;
    POINT to;
    bool escape;
    RECT expected;
  } cases[] = {
      {"move", SC_MOVE + HTCAPTION, {170, 140}, false, {120, 130, 320, 230}},
      {"move, escaped", SC_MOVE + HTCAPTION, {170, 140}, true, {100, 100, 300, 200}},
      {"size bottom right", SC_SIZE + 8, {180, 150}, false, {100, 100, 330, 240}},
      {"size left", SC_SIZE + 1, {130, 110}, false, {80, 100, 300, 200}},
      {"size below the minimum", SC_SIZE + 8, {-300, -300}, false, {100, 100, 116, 116}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindowPos(hwnd_, nullptr, 100, 100, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    Move(hwnd_, c.to.x, c.to.y);
    Post(hwnd_, c.escape ? WM_KEYDOWN : WM_LBUTTONUP, c.escape ? VK_ESCAPE : 0);
    SetCursorPos(150, 110);  // where the drag starts
    g_seen.clear();
    SendMessage(hwnd_, WM_SYSCOMMAND, c.command, MAKELPARAM(150, 110));
    RECT r;
    GetWindowRect(hwnd_, &r);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_EXITSIZEMOVE), 1);
  }
}

TEST_F(TrackLoop, WindowScrollBarThumbFollowsTheMouse) {
  SetWindowPos(hwnd_, nullptr, 100, 100, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
  const ScrollBarLayout l = GetScrollBarLayout(hwnd_, SB_VERT);
  ASSERT_EQ(l.thumb.top, 16);
  // Grab the thumb one pixel below its top and pull it halfway down the track.
  const int track = 150 - 32 - (l.thumb.bottom - l.thumb.top);
  Move(hwnd_, 290, 100 + 17 + track / 2);
  Move(hwnd_, 900, 100 + 17 + track / 2);  // far to the side: the thumb stays where it is
  Post(hwnd_, WM_LBUTTONUP);
  SendMessage(hwnd_, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(290, 117));
  const int pos = track / 2 * 90 / track;
  const std::vector<WPARAM> expected{MAKEWPARAM(SB_THUMBTRACK, pos), MAKEWPARAM(SB_THUMBPOSITION, pos),
                                     MAKEWPARAM(SB_ENDSCROLL, 0)};
  EXPECT_EQ(g_scroll, expected);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
