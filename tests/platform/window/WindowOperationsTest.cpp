/*
 * Drives the window calls on small windows and checks the geometry, order, messages and state that
 * come out. The fixture's windows share one window procedure, which logs each message in a global
 * list before default handling; a test clears that list just before the step whose messages it
 * compares, since whole lists are compared. Windows made through the fixture are remembered and
 * those still alive are destroyed after the test. Expected numbers are mostly sums of frame widths
 * and offsets, so a change of a frame metric shows up in several tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Sync.h"
#include "platform/window/Window.h"

namespace {

// Global because a window procedure is a plain function and can't reach the fixture. Entries stay
// in order of arrival, and the tests rely on that order.
std::vector<std::pair<HWND, UINT>> g_operationsLog;
// Logging comes before the default handling, so messages sent from inside that handling land after
// the one that caused them.
LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_operationsLog.push_back({hwnd, message});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowOps : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    // The class stays registered from one test to the next, so only the first test to get here
    // registers it.
    if (!GetClassInfo(nullptr, "KTestOps", &wc)) {
      wc.lpfnWndProc = Recorder;
      wc.lpszClassName = "KTestOps";
      RegisterClass(&wc);
    }
    g_operationsLog.clear();
  }
  void TearDown() override {
    // Destroying a parent takes its children along, and parents were made first, so later handles
    // may already be dead. That is why each is checked.
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  // Takes the rectangle as edges and passes on a size: {10, 20, 60, 70} becomes 50 x 50 at (10,
  // 20), relative to the parent's client area for a child. The id travels in the menu parameter,
  // where a child window expects it.
  HWND Make(DWORD style, HWND parent, RECT r, int id = 0, DWORD ex = 0) {
    HWND h = CreateWindowEx(ex, "KTestOps", "w", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> made_;
};

TEST_F(WindowOps, NonClientInsetsFollowStyles) {
  // Insets add up: a border takes 1 and a client edge 2, so both give 3. A caption adds 18 below
  // the 3 wide dialog frame, hence a top of 21; the tool window's is 15 below the 4 wide thick
  // frame, hence 19.
  struct Case {
    DWORD style, ex;
    RECT client;  // of a 100 x 100 window at the origin
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 100, 100}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 99, 99}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 98, 98}},
      {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 97, 97}},
      {WS_POPUP | WS_DLGFRAME, 0, {3, 3, 97, 97}},
      {WS_POPUP | WS_THICKFRAME, 0, {4, 4, 96, 96}},
      {WS_POPUP | WS_CAPTION, 0, {3, 21, 97, 97}},
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW, {4, 19, 96, 96}},
      {WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, {0, 0, 100, 100}},  // the window manager draws the frame
  };
  for (const auto& c : cases) {
    HWND h = Make(c.style, nullptr, RECT{0, 0, 100, 100}, 0, c.ex);
    RECT cr;
    GetClientRect(h, &cr);
    // A client rectangle starts at (0, 0), so its right and bottom are sizes. Adding the origin on
    // the screen gives edges: origin (3, 21) and size 94 x 76 make {3, 21, 97, 97}.
    POINT o{0, 0};
    ClientToScreen(h, &o);
    RECT got{o.x, o.y, o.x + cr.right, o.y + cr.bottom};
    EXPECT_TRUE(EqualRect(&got, &c.client)) << std::hex << c.style << " " << c.ex << ": " << std::dec << got.left
                                            << "," << got.top << "," << got.right << "," << got.bottom;
    // The way back: growing the expected client area by the same styles has to return the full 100
    // x 100 window, so both calculations must use the same insets.
    RECT adj = c.client;
    AdjustWindowRectEx(&adj, c.style, FALSE, c.ex);
    RECT whole{0, 0, 100, 100};
    EXPECT_TRUE(EqualRect(&adj, &whole));
  }
}

TEST_F(WindowOps, DefaultHitTestNamesTheFrameParts) {
  // The window covers x 100 to 299 and y 100 to 249, its right and bottom edges being exclusive:
  // (299, 249) is still a corner, while x = 300 is outside. Points are in screen coordinates.
  HWND h = Make(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, nullptr, RECT{100, 100, 300, 250});
  struct Case {
    int x, y;
    LRESULT ht;
  } cases[] = {
      {150, 150, HTCLIENT}, {150, 110, HTCAPTION},    {101, 170, HTLEFT},  {298, 170, HTRIGHT},
      {150, 101, HTTOP},    {150, 248, HTBOTTOM},     {101, 101, HTTOPLEFT}, {299, 249, HTBOTTOMRIGHT},
      {99, 150, HTNOWHERE}, {300, 150, HTNOWHERE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.ht) << c.x << "," << c.y;
}

TEST_F(WindowOps, ChildCoordinatesFollowTheParentClientArea) {
  HWND p = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, RECT{50, 60, 250, 260});
  HWND c = Make(WS_CHILD | WS_VISIBLE, p, RECT{10, 20, 60, 70}, 3);
  RECT r;
  GetWindowRect(c, &r);
  // 50 for the parent, 1 for its border and 10 for the child's own offset make 61; down the other
  // axis 60 + 1 + 20 = 81.
  EXPECT_EQ(r.left, 61);
  EXPECT_EQ(r.top, 81);
  POINT pt{5, 5};
  ClientToScreen(c, &pt);
  EXPECT_EQ(pt.x, 66);
  EXPECT_EQ(pt.y, 86);
  // The parent's client area begins at (51, 61), so the screen point (66, 86) becomes (15, 25).
  ScreenToClient(p, &pt);
  EXPECT_EQ(pt.x, 15);
  EXPECT_EQ(pt.y, 25);
  // Only the parent is moved, yet the child's screen position follows: 0 + 1 + 10 = 11.
  MoveWindow(p, 0, 0, 200, 200, TRUE);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(GetDlgItem(p, 3), c);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  EXPECT_EQ(GetParent(c), p);
  EXPECT_TRUE(IsChild(p, c));
}

TEST_F(WindowOps, ZOrderAndGetWindow) {
  HWND p = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 200, 200});
  HWND a = Make(WS_CHILD | WS_VISIBLE, p, RECT{0, 0, 100, 100}, 1);
  HWND b = Make(WS_CHILD | WS_VISIBLE, p, RECT{50, 50, 150, 150}, 2);
  HWND c = Make(WS_CHILD | WS_VISIBLE, p, RECT{0, 0, 10, 10}, 3);
  // New children go to the bottom: the first created is on top.
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  // This point lies in both a (up to 100) and b (from 50), so the hit tells which of them is on
  // top.
  POINT overlap{75, 75};
  EXPECT_EQ(WindowFromPoint(overlap), a);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(overlap), b);
  // The second argument is the window to go behind. From b, a, c this puts b right below c and
  // gives a, c, b.
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  EXPECT_EQ(WindowFromPoint(overlap), a);
  EnableWindow(a, FALSE);  // disabled children are looked through
  EXPECT_EQ(WindowFromPoint(overlap), b);
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(overlap), p);
  std::vector<HWND> order;
  // Enumeration runs from top to bottom and still lists a, which is disabled, and b, which is
  // hidden, although the hit test passes over both.
  EnumChildWindows(
      p, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
      reinterpret_cast<LPARAM>(&order));
  EXPECT_EQ(order, (std::vector<HWND>{a, c, b}));
}

TEST_F(WindowOps, FocusAndCaptureChangesAreAnnounced) {
  HWND p = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 200, 200});
  HWND a = Make(WS_CHILD | WS_VISIBLE, p, RECT{0, 0, 10, 10}, 1);
  HWND b = Make(WS_CHILD | WS_VISIBLE, p, RECT{0, 0, 10, 10}, 2);
  // Done before the log is cleared, so that b has a window to take the focus from and the messages
  // of this first change don't count.
  SetFocus(a);
  g_operationsLog.clear();
  EXPECT_EQ(SetFocus(b), a);
  // The loser hears of the change before the winner does.
  EXPECT_EQ(g_operationsLog, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EXPECT_EQ(GetFocus(), b);
  g_operationsLog.clear();
  // Nobody held the capture before, so this call logs nothing. The next one tells a that it lost
  // the capture, and the release tells b.
  SetCapture(a);
  SetCapture(b);
  ReleaseCapture();
  EXPECT_EQ(g_operationsLog, (std::vector<std::pair<HWND, UINT>>{{a, WM_CAPTURECHANGED}, {b, WM_CAPTURECHANGED}}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Disabling the focus window takes the focus away.
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(b));
}

TEST_F(WindowOps, KeyStateFollowsRetrievedMessages) {
  HWND p = Make(WS_POPUP, nullptr, RECT{0, 0, 10, 10});
  PostMessage(p, WM_KEYDOWN, VK_SHIFT, 0);
  PostMessage(p, WM_KEYUP, VK_SHIFT, 0);
  // Posting alone changes nothing; the state moves only when a message is taken from the queue, so
  // each step below needs its own PeekMessage.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // The low bit flips with each press. Its value depends on the presses before, so it is saved and
  // compared rather than expected to be 0 or 1.
  SHORT toggled = GetKeyState(VK_SHIFT) & 1;
  PostMessage(p, WM_KEYDOWN, VK_SHIFT, 0);
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_NE(GetKeyState(VK_SHIFT) & 1, toggled);
  // No key message for Control is posted: its state comes from the flags in the mouse message. A
  // held key sets the top bit, which makes the SHORT negative.
  PostMessage(p, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0);
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WindowOps, PlacementRoundTripsAndMaximizeRestores) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{40, 30, 240, 130});
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  WINDOWPLACEMENT wp;
  GetWindowPlacement(h, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // While the window is maximized, the placement keeps reporting the rectangle it had before, and
  // restoring goes back to exactly that.
  RECT normal{40, 30, 240, 130};
  EXPECT_TRUE(EqualRect(&wp.rcNormalPosition, &normal));
  ShowWindow(h, SW_RESTORE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &normal));
  // A placement far outside the screen is brought back onto it.
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{5000, 4000, 5200, 4100};
  SetWindowPlacement(h, &wp);
  GetWindowRect(h, &r);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  RECT vis;
  EXPECT_TRUE(IntersectRect(&vis, &r, &screen));
  // Only the position is corrected; the width of 5200 - 5000 = 200 survives.
  EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(WindowOps, WindowDataAndTextAndProps) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "KTestExtra", &wc)) {
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "KTestExtra";
    wc.cbWndExtra = 16;
    RegisterClass(&wc);
  }
  HWND h = CreateWindowEx(0, "ktestextra", "Caption", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Made without the fixture's helper, which knows only the other class, so it is added by hand
  // for the cleanup.
  made_.push_back(h);
  ASSERT_NE(h, nullptr);  // class names compare without case
  // Returns the previous value, which is 0 because extra bytes start out cleared.
  EXPECT_EQ(SetWindowLong(h, 8, 1234), 0);
  EXPECT_EQ(GetWindowLong(h, 8), 1234);
  EXPECT_EQ(GetWindowLong(h, 12), 0);  // past the extra bytes: refused
  EXPECT_EQ(GetWindowTextString(h), CString("Caption"));
  SetWindowText(h, "New");
  char buf[3];
  // Three chars hold two letters and the terminator, and the terminator isn't counted in the
  // result.
  EXPECT_EQ(GetWindowText(h, buf, 3), 2);
  EXPECT_STREQ(buf, "Ne");
  SetProp(h, "k", reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(GetProp(h, "k"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(RemoveProp(h, "k"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(GetProp(h, "k"), nullptr);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowOps, RedrawWindowFlags) {
  HWND p = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 100, 100});
  HWND c = Make(WS_CHILD | WS_VISIBLE, p, RECT{0, 0, 50, 50}, 1);
  // Clears whatever update area creation left behind, so that the checks see only what the calls
  // below invalidate.
  ValidateRect(p, nullptr);
  ValidateRect(c, nullptr);
  RECT u;
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE);
  EXPECT_TRUE(GetUpdateRect(p, &u, FALSE));
  EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(GetUpdateRect(c, &u, FALSE));
  g_operationsLog.clear();
  // Paints at once instead of waiting for the queue, the parent before its child.
  RedrawWindow(p, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(g_operationsLog, (std::vector<std::pair<HWND, UINT>>{{p, WM_PAINT}, {c, WM_PAINT}}));
  RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE);
  RedrawWindow(p, nullptr, nullptr, RDW_VALIDATE);
  EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
  SendMessage(p, WM_SETREDRAW, FALSE, 0);
  // With redraw switched off an invalidation leaves no update area, so the area is invalidated
  // afresh once redraw is on again.
  InvalidateRect(p, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(p, &u, FALSE));
  SendMessage(p, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(p, nullptr, TRUE);
  EXPECT_TRUE(GetUpdateRect(p, &u, FALSE));
}

TEST_F(WindowOps, DeferredPositionsApplyTogether) {
  HWND p = Make(WS_POPUP, nullptr, RECT{0, 0, 100, 100});
  HWND a = Make(WS_CHILD, p, RECT{0, 0, 10, 10}, 1);
  HWND b = Make(WS_CHILD, p, RECT{0, 0, 10, 10}, 2);
  HDWP d = BeginDeferWindowPos(2);
  // The returned handle replaces the old one, since a call may hand back a different one. Until
  // the end call the move is only noted, so a's left edge still reads 0.
  d = DeferWindowPos(d, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
  d = DeferWindowPos(d, b, nullptr, 30, 5, 20, 20, SWP_NOZORDER);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 0);
  EndDeferWindowPos(d);
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 5);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.left, 30);
}

}  // namespace

// A destroyed window takes its owned windows with it, but for one that waits
// for the user: that one passes to the nearest owner that stays, or to none.
TEST_F(WindowOps, AWindowThatOutlivesItsOwnerPassesToTheOwnersOwner) {
  // Each case builds the chain top, middle, box, where every popup is owned by the one before it,
  // then destroys either the middle or the top. Destroying the top takes the middle along, so the
  // middle is gone in all three.
  struct Case {
    const char* what;
    bool outlives;
    bool destroyMiddleFirst;  // the middle window goes (its owner, the top, stays)
    bool expectLives;
    int expectOwner;  // 0 none, 1 the top window
  } cases[] = {
      {"an owned window goes with its owner", false, true, false, 0},
      {"a waiting one passes to its owner's owner", true, true, true, 1},
      {"with the whole chain gone it stands alone", true, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = Make(WS_POPUP, nullptr, RECT{0, 0, 300, 300});
    HWND middle = Make(WS_POPUP, top, RECT{10, 10, 200, 200});
    HWND box = Make(WS_POPUP, middle, RECT{20, 20, 100, 100});
    ASSERT_EQ(GetWindow(box, GW_OWNER), middle);
    // Has to be set before the destruction, which is when the box's fate is decided.
    if (c.outlives) SetOutlivesOwner(box);
    DestroyWindow(c.destroyMiddleFirst ? middle : top);
    EXPECT_FALSE(IsWindow(middle));
    EXPECT_EQ(IsWindow(box) != FALSE, c.expectLives);
    if (c.expectLives) EXPECT_EQ(GetWindow(box, GW_OWNER), c.expectOwner ? top : nullptr);
    // The box may have outlived both others, so it is ended here before the next case. The handles
    // stay in the fixture's list, where the cleanup skips dead ones.
    for (HWND h : {box, top})
      if (IsWindow(h)) DestroyWindow(h);
  }
}
