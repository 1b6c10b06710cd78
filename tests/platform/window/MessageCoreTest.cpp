/*
 * Drives windowing calls on this thread and compares the messages that arrive with exact lists,
 * counts or orders. Most windows belong to one registered class whose procedure appends what it
 * receives to a shared log and then calls the default procedure; a test usually sets up its
 * windows, clears the log, makes the call under test and reads the log back. The fixture empties
 * the thread's queue before a test and destroys leftover windows after it, because the queue, the
 * log and the window class outlive a single test. Tests with worker threads also check which waits
 * let another thread's sends through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/Time.h"
#include "platform/window/TrackLoop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

namespace {

// One received message. The handle is kept only for comparing, so an entry stays usable after its
// window is destroyed.
struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Logged> g_log;
std::vector<UINT> g_ignored = {};

// Logs before it calls the default procedure, so messages that the default handling sends in turn
// stand after the one that caused them. The order checks depend on this.
LRESULT CALLBACK_Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The class stays registered for later tests, so a second call finds it and returns. A failed
// ASSERT leaves only this function; the test body would still run.
void EnsureClass() {
  WNDCLASS wc;
  if (GetClassInfo(nullptr, "KTestRecorder", &wc)) return;
  wc.lpfnWndProc = CALLBACK_Recorder;
  wc.lpszClassName = "KTestRecorder";
  wc.style = CS_DBLCLKS;
  ASSERT_NE(RegisterClass(&wc), 0);
}

// Keeps the order of arrival. Comparing handles is enough even for a dead window, since a handle
// is not given out again while the tests run.
std::vector<UINT> MessagesFor(HWND hwnd) {
  std::vector<UINT> r;
  for (auto& l : g_log)
    if (l.hwnd == hwnd) r.push_back(l.message);
  return r;
}

// Mixes the messages of different windows, so exact comparisons with it suit tests where a single
// window is expected to hear anything.
std::vector<UINT> Messages() {
  std::vector<UINT> r;
  for (auto& l : g_log) r.push_back(l.message);
  return r;
}

// Holds the windows made through Make, so that a test which stops early at a failed ASSERT still
// leaves none of them behind.
class MessageCore : public ::testing::Test {
 protected:
  // The leftover messages are taken but not dispatched, so they reach no window procedure and
  // cannot turn up in the next test's log or queue checks.
  void SetUp() override {
    EnsureClass();
    g_log.clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The IsWindow check covers windows the test destroyed itself, children that went with their
  // parent, and the null handle that a refused creation leaves in the list.
  void TearDown() override {
    for (HWND h : created_)
      if (IsWindow(h)) DestroyWindow(h);
  }
  // The rectangle holds edges, not a size: the default {10, 20, 110, 70} makes a window 100 wide
  // and 50 high at (10, 20). For a child the id travels in the menu parameter, as CreateWindowEx
  // defines it. The handle is recorded even when creation fails.
  HWND Make(DWORD style, HWND parent = nullptr, int id = 0, RECT r = RECT{10, 20, 110, 70}, DWORD ex = 0) {
    HWND h = CreateWindowEx(ex, "KTestRecorder", "t", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    created_.push_back(h);
    return h;
  }
  std::vector<HWND> created_;
};

TEST_F(MessageCore, CreateSendsNcCreateCreateSizeMoveInOrderAndShowsWhenVisible) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  ASSERT_NE(h, nullptr);
  // Three stages in one list: creation up to WM_MOVE, then showing and positioning, then
  // activation, which ends with the focus. Comparing the whole list also catches an extra or
  // repeated message.
  std::vector<UINT> expected = {WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,           WM_SIZE,
                                WM_MOVE,       WM_SHOWWINDOW,        WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                WM_ACTIVATEAPP, WM_NCACTIVATE,       WM_ACTIVATE,          WM_SETFOCUS};
  EXPECT_EQ(MessagesFor(h), expected);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetFocus(), h);
}

// Three generations are needed to tell the two orders apart: WM_DESTROY goes from the top down, so
// a parent hears it while its children still exist, and WM_NCDESTROY comes back from the bottom
// up.
TEST_F(MessageCore, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND parent = Make(WS_POPUP);
  HWND child = Make(WS_CHILD, parent, 5);
  HWND grandchild = Make(WS_CHILD, child, 6);
  g_log.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // Only the two messages of interest are kept, paired with their window, so whatever else
  // destruction sends does not disturb the comparison.
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& l : g_log)
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) seq.push_back({l.hwnd, l.message});
  std::vector<std::pair<HWND, UINT>> expected = {{parent, WM_DESTROY},        {child, WM_DESTROY},
                                                 {grandchild, WM_DESTROY},    {grandchild, WM_NCDESTROY},
                                                 {child, WM_NCDESTROY},       {parent, WM_NCDESTROY}};
  EXPECT_EQ(seq, expected);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(MessageCore, ResizeSendsPosChangingNcCalcSizePosChangedAndSizeWithNewClient) {
  HWND h = Make(WS_POPUP | WS_BORDER);
  g_log.clear();
  ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  // WM_MOVE is missing because of SWP_NOMOVE, and the activation messages because of
  // SWP_NOACTIVATE. WM_NCCALCSIZE has to come before WM_SIZE, since it yields the client size that
  // WM_SIZE reports.
  std::vector<UINT> expected = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE};
  EXPECT_EQ(Messages(), expected);
  // The last entry is WM_SIZE, as just checked. Its lParam carries the client size, not the window
  // size: 200 - 2 = 198 and 100 - 2 = 98.
  EXPECT_EQ(g_log.back().lParam, MAKELPARAM(198, 98));  // one-pixel border on each side
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 198);
  EXPECT_EQ(c.bottom, 98);
}

TEST_F(MessageCore, MoveOnlySendsMoveButNoSize) {
  HWND h = Make(WS_POPUP);
  g_log.clear();
  // The size given is the 100 by 50 that Make uses by default, so only the position changes. If
  // Make's default rectangle changes, these numbers must follow, or a WM_SIZE would rightly
  // appear.
  MoveWindow(h, 30, 40, 100, 50, TRUE);
  auto m = Messages();
  EXPECT_EQ(std::count(m.begin(), m.end(), WM_SIZE), 0);
  ASSERT_EQ(std::count(m.begin(), m.end(), WM_MOVE), 1);
  EXPECT_EQ(g_log.back().message, WM_MOVE);
  EXPECT_EQ(g_log.back().lParam, MAKELPARAM(30, 40));
}

// A handler of WM_WINDOWPOSCHANGING may change the position being set.
LRESULT ClampingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGING) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
    // The change is made in the caller's own structure, which is read again after the message
    // returns. A width of 400 becomes 150, while widths up to 150 pass unchanged.
    wp->cx = std::min(wp->cx, 150);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(MessageCore, PosChangingHandlerCanEditTheWindowPos) {
  HWND h = Make(WS_POPUP);
  // Replaced only after creation, so the clamp acts on the SetWindowPos below and not on the
  // window's first placement.
  SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ClampingProc));
  SetWindowPos(h, nullptr, 0, 0, 400, 60, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 150);
}

TEST_F(MessageCore, ModalLoopRunByGetMessageEndsOnPostedMessage) {
  HWND h = Make(WS_POPUP);
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  // Serves as the end mark of the loop. The message posted after it must still be in the queue
  // when the loop has stopped.
  PostMessage(h, WM_CANCELMODE, 0, 0);
  PostMessage(h, WM_USER + 3, 0, 0);
  std::vector<UINT> seen;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_CANCELMODE) break;
    seen.push_back(m.message);
    DispatchMessage(&m);
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  // The loop took no more than it needed: the message behind the end mark is the next one out.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
}

TEST_F(MessageCore, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  HWND h = Make(WS_POPUP);
  // Asked for before the WM_USER is posted, yet delivered after it: quitting is a state of the
  // queue that is reported once no posted message is left, not an entry with a place in line.
  PostQuitMessage(7);
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  // GetMessage returns FALSE for WM_QUIT but still fills the structure, so the exit code 7 can be
  // read from wParam.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessageCore, APostedQueueHoldsTenThousandMessagesAndRefusesMoreUntilOneIsTaken) {
  HWND h = Make(WS_POPUP);
  for (WPARAM i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessage(h, WM_USER, i, 0)) << i;
  // Cleared so that the check two lines on cannot pass on an error left by an earlier call.
  SetLastError(0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 10000, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  // The limit belongs to the thread's queue and not to the window, so a message posted to the
  // thread itself is refused as well.
  EXPECT_FALSE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 10000, 0));
  MSG m;
  // Taking the oldest message, number 0, frees exactly one place, which the next post fills.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 0u);
  // Numbered 10001 and not 10000, so that a refused message slipping in late would be told apart
  // from this one.
  EXPECT_TRUE(PostMessage(h, WM_USER, 10001, 0));
  // Nothing refused came in later: the rest are in order, the last one posted last.
  WPARAM expected = 1;
  while (PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE)) {
    ASSERT_EQ(m.wParam, expected);
    // The run goes 1, 2, ... 9999 and then jumps to 10001, skipping the refused 10000. After that
    // last message the value is 10002, which the final check uses to prove that nothing is missing
    // at the end.
    expected = expected == 9999 ? 10001 : expected + 1;
  }
  EXPECT_EQ(expected, 10002u);
}

TEST_F(MessageCore, PaintIsGeneratedOnlyWhenNoPostedMessagesRemain) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);  // initial paint
  // Invalidated before the post, yet the paint comes second: WM_PAINT is made from the window's
  // update region when the queue has nothing posted, not stored in line.
  InvalidateRect(h, nullptr, TRUE);
  PostMessage(h, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  EXPECT_EQ(m.hwnd, h);
  DispatchMessage(&m);  // DefWindowProc validates
  // Had the dispatch not emptied the update region, another WM_PAINT would be generated here, and
  // so on without end.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageCore, UpdateRegionIsTheUnionOfInvalidatedRectangles) {
  HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 200});
  // Showing the window leaves it in need of a first paint. Without this the whole client area
  // would already be invalid and would hide the two small rectangles.
  ValidateRect(h, nullptr);
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15}, u;
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  // GetUpdateRect gives the smallest rectangle around both: left min(10, 50) = 10, top min(10, 5)
  // = 5, right max(20, 60) = 60, bottom max(20, 15) = 20.
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_TRUE(EqualRect(&u, std::make_unique<RECT>(RECT{10, 5, 60, 20}).get()));
  // Has the paint handled at once, without the queue. The recorder passes it to the default
  // procedure, which validates the region.
  UpdateWindow(h);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

// The same invalidation that brings a paint to a visible window leaves no update region on a
// hidden one.
TEST_F(MessageCore, HiddenWindowsCollectNoPaint) {
  HWND h = Make(WS_POPUP);
  InvalidateRect(h, nullptr, TRUE);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

TEST_F(MessageCore, MessagesToDestroyedWindowsAreDroppedAndHandlesNotReused) {
  HWND a = Make(WS_POPUP);
  PostMessage(a, WM_USER, 0, 0);
  DestroyWindow(a);
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  // The result 0 alone could also be a real answer, so the last error is what tells a refused send
  // from a handled one.
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  MSG m;
  // The message posted while the window was still alive must be gone too, not only the one refused
  // afterwards.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  HWND b = Make(WS_POPUP);
  EXPECT_NE(a, b);
  g_log.clear();
  // A message taken earlier and dispatched late, built by hand. Window b exists by now, so a
  // reused handle would bring the message to b and into the log.
  MSG stale;
  stale.hwnd = a;
  stale.message = WM_USER;
  EXPECT_EQ(DispatchMessage(&stale), 0);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(MessageCore, TimersFireInDueOrderWhenTheQueueIsEmpty) {
  HWND h = Make(WS_POPUP);
  // Set in the order 30, 10, 20 milliseconds, so the expected 1, 2, 3 can only come from the due
  // times and not from the order of the calls.
  SetTimer(h, 3, 30, nullptr);
  SetTimer(h, 1, 10, nullptr);
  SetTimer(h, 2, 20, nullptr);
  std::vector<WPARAM> fired;
  MSG m;
  while (fired.size() < 3 && GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER) {
      fired.push_back(m.wParam);
      // Killed at its first firing. Otherwise the 10 millisecond timer would be due again before
      // the slower ones and would fill the list.
      KillTimer(h, m.wParam);
    }
  }
  EXPECT_EQ(fired, (std::vector<WPARAM>{1, 2, 3}));
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageCore, TimerKeepsFiringUntilKilledAndDiesWithItsWindow) {
  HWND h = Make(WS_POPUP);
  SetTimer(h, 9, 1, nullptr);
  int count = 0;
  MSG m;
  // The messages are only counted, not dispatched: a timer goes on firing whether or not its
  // message is handled.
  while (count < 3 && GetMessage(&m, nullptr, 0, 0))
    if (m.message == WM_TIMER && m.wParam == 9) ++count;
  EXPECT_EQ(count, 3);
  DestroyWindow(h);
  // Five times the timer's period of 1 millisecond, so a timer that outlived its window would be
  // due by the time of the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

std::vector<UINT_PTR> g_timerProcCalls;
void TimerCallback(HWND, UINT, UINT_PTR id, DWORD) { g_timerProcCalls.push_back(id); }

TEST_F(MessageCore, TimerProcIsCalledByDispatch) {
  g_timerProcCalls.clear();
  // With no window the id passed in is ignored and a new one is returned. That returned id is the
  // one the callback receives and the one KillTimer needs.
  UINT_PTR id = SetTimer(nullptr, 0, 1, TimerCallback);
  ASSERT_NE(id, 0u);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  ASSERT_EQ(m.message, WM_TIMER);
  // No window procedure is involved: the dispatch itself calls the function given to SetTimer.
  DispatchMessage(&m);
  KillTimer(nullptr, id);
  EXPECT_EQ(g_timerProcCalls, (std::vector<UINT_PTR>{id}));
}

// The procedure that was in place before SubclassProc. It must be set before a message is sent
// that SubclassProc passes on.
WNDPROC g_oldProc = nullptr;
std::vector<UINT> g_subclassSeen;
// Shows the two things a subclass can do: answer alone (WM_USER + 5 gives 42) or change the old
// procedure's result (WM_USER + 6 gives 0 + 1000).
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_subclassSeen.push_back(message);
  if (message == WM_USER + 5) return 42;  // handled here, never reaches the old procedure
  return CallWindowProc(g_oldProc, hwnd, message, wParam, lParam) + (message == WM_USER + 6 ? 1000 : 0);
}

TEST_F(MessageCore, SubclassingReplacesTheProcedureAndCanCallTheOldOne) {
  HWND h = Make(WS_POPUP);
  g_subclassSeen.clear();
  // SetWindowLong returns the procedure it replaces, which is the only place the old one is taken
  // from here.
  g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  EXPECT_EQ(g_oldProc, CALLBACK_Recorder);
  g_log.clear();
  EXPECT_EQ(SendMessage(h, WM_USER + 5, 0, 0), 42);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(SendMessage(h, WM_USER + 6, 0, 0), 1000);
  EXPECT_EQ(MessagesFor(h), (std::vector<UINT>{WM_USER + 6}));
  EXPECT_EQ(g_subclassSeen, (std::vector<UINT>{WM_USER + 5, WM_USER + 6}));
  // With the old procedure back, the next send must leave the list at the two entries it had.
  SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_oldProc));
  SendMessage(h, WM_USER + 5, 0, 0);
  EXPECT_EQ(g_subclassSeen.size(), 2u);
}

std::vector<std::pair<int, HWND>> g_cbt;
HHOOK g_cbtHook = nullptr;
HHOOK g_cbtHook2 = nullptr;
bool g_vetoCreate = false;
// Hooks are called with other codes as well, so only creation and destruction are recorded. A
// refusal returns 1 without passing the call on, so the older hook does not hear of a window that
// will not exist.
LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND || code == HCBT_DESTROYWND) g_cbt.push_back({code, reinterpret_cast<HWND>(wParam)});
  if (code == HCBT_CREATEWND && g_vetoCreate) return 1;
  return CallNextHookEx(g_cbtHook, code, wParam, lParam);
}
int g_innerCalls = 0;
// The older of the two hooks. It is reached only when CbtProc passes a call on, so its count shows
// that the chain works.
LRESULT InnerCbtProc(int code, WPARAM wParam, LPARAM lParam) {
  ++g_innerCalls;
  return CallNextHookEx(g_cbtHook2, code, wParam, lParam);
}

TEST_F(MessageCore, CbtHookSeesEveryCreateAndDestroyAndChainsToOlderHooks) {
  g_cbt.clear();
  g_innerCalls = 0;
  // Installed first on purpose: the hook set last is called first, so CbtProc runs before this one
  // and hands over to it.
  g_cbtHook2 = SetWindowsHookEx(WH_CBT, InnerCbtProc, nullptr, GetCurrentThreadId());
  g_cbtHook = SetWindowsHookEx(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  HWND p = Make(WS_POPUP);
  HWND c = Make(WS_CHILD, p, 1);
  DestroyWindow(p);
  // Destroying the parent takes the child with it, but the hook is told only of the window that
  // DestroyWindow was called for.
  EXPECT_EQ(g_cbt, (std::vector<std::pair<int, HWND>>{
                       {HCBT_CREATEWND, p}, {HCBT_CREATEWND, c}, {HCBT_DESTROYWND, p}}));
  EXPECT_GE(g_innerCalls, 3);  // the newer hook passed every call on
  g_vetoCreate = true;
  g_log.clear();
  // The refusal shows as a null handle. Make records it, and TearDown passes over it.
  EXPECT_EQ(Make(WS_POPUP), nullptr);
  EXPECT_TRUE(g_log.empty());  // a vetoed window gets no messages
  g_vetoCreate = false;
  // The hooks hold for the whole thread, so leaving them in place would carry them into the tests
  // that follow.
  UnhookWindowsHookEx(g_cbtHook);
  UnhookWindowsHookEx(g_cbtHook2);
  g_cbt.clear();
  Make(WS_POPUP);
  EXPECT_TRUE(g_cbt.empty());
}

// The code is the one handed to CallMsgFilter, so a filter can act for menus and leave dialogs
// alone. A nonzero result says that the message was dealt with.
LRESULT FilterProc(int code, WPARAM, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  return code == MSGF_MENU && m->message == WM_KEYDOWN ? 1 : 0;
}

// Changes one condition at a time: the wrong code, the wrong message and the hook removed must
// each turn the answer to FALSE.
TEST_F(MessageCore, MessageFilterHookAnswersCallMsgFilter) {
  HHOOK h = SetWindowsHookEx(WH_MSGFILTER, FilterProc, nullptr, GetCurrentThreadId());
  MSG m;
  m.message = WM_KEYDOWN;
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_MENU));
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  m.message = WM_CHAR;
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_MENU));
  UnhookWindowsHookEx(h);
  m.message = WM_KEYDOWN;
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_MENU));
}

TEST_F(MessageCore, CrossThreadSendIsRunByTheOwningThreadAndReturnsItsResult) {
  HWND h = Make(WS_POPUP);
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  DWORD uiThread = GetCurrentThreadId();
  std::thread worker([&] {
    // The title "t" has length 1, so the result is 101. A refused send would give 100, and a
    // worker that never got here would leave 0.
    result = SendMessage(h, WM_GETTEXTLENGTH, 0, 0) + 100;
    done = true;
    // Ends the loop below. A send being served does not make GetMessage return, so without this
    // post the loop would go on waiting.
    PostThreadMessage(uiThread, WM_USER + 9, 0, 0);
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0))
    if (m.message == WM_USER + 9) break;
  // Joined only after the loop. Joining first would block this thread while the worker waits in
  // SendMessage for this same thread to answer.
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(result, 101);
  // It ran on this thread, inside GetMessage.
  auto msgs = MessagesFor(h);
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_GETTEXTLENGTH), msgs.end());
}

// The worker sends to the window while the user-interface thread is stopping it.
struct Worker {
  HWND target;
  HANDLE stop;
  // The atomic fields are written by the worker and read by the test while the worker runs; target
  // and stop are set before it starts and only read after that.
  std::atomic<int> sent{0};
  // Starts at -1 so that no send yet differs from a refused send (0) and from the real answer (4).
  std::atomic<LRESULT> last{-1};
  std::atomic<DWORD> lastError{0};
};

DWORD WorkerMain(void* p) {
  auto* w = static_cast<Worker*>(p);
  // A wait of zero only looks at the event, so the worker goes on sending until the stop is set.
  while (WaitForSingleObject(w->stop, 0) == WAIT_TIMEOUT) {
    w->last = SendMessage(w->target, WM_GETTEXTLENGTH, 0, 0);
    // The last error is kept per thread, so it has to be read here and carried to the test in the
    // structure.
    w->lastError = GetLastError();
    w->sent++;
    Sleep(1);
  }
  // One more send during the stop, as a thread reporting its end would do.
  w->last = SendMessage(w->target, WM_GETTEXTLENGTH, 0, 0);
  w->lastError = GetLastError();
  w->sent++;
  return 0;
}

TEST_F(MessageCore, StoppingThreadThatWaitsServingSendsServesTheWorker) {
  HWND h = Make(WS_POPUP);
  SetWindowText(h, "abcd");
  // A manual-reset event that starts unset: once set it stays set, however often the worker looks
  // at it.
  Worker w{h, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, WorkerMain, &w, 0, nullptr);
  MSG m;
  while (w.sent < 3) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  SetEvent(w.stop);
  // The worker still has a send to make, which only this thread can answer, so the wait must serve
  // sends while it lasts. The limit of 5000 milliseconds makes a mistake fail the test instead of
  // hanging it.
  EXPECT_EQ(WaitServingSends(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(w.last, 4);
  CloseHandle(thread);
  CloseHandle(w.stop);
}

TEST_F(MessageCore, SendToAWindowDestroyedWhileWaitingIsRefusedNotLeftHanging) {
  HWND h = Make(WS_POPUP);
  SetWindowText(h, "abcd");
  Worker w{h, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, WorkerMain, &w, 0, nullptr);
  MSG m;
  while (w.sent < 2) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  // From here on this thread takes no messages until the window is destroyed, so the worker stays
  // in whichever send it makes next, in its loop or the last one.
  SetEvent(w.stop);
  // A plain wait does not serve the worker's last send: it times out ...
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  // ... and destroying the window refuses that send, so the worker ends.
  DestroyWindow(h);
  // A plain wait is enough now: the waiting send is refused, and a further one finds no window and
  // returns at once.
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(w.last, 0);
  EXPECT_EQ(w.lastError, ERROR_INVALID_WINDOW_HANDLE);
  CloseHandle(thread);
  CloseHandle(w.stop);
}

TEST_F(MessageCore, SendToAThreadThatEndedIsRefused) {
  HWND h = nullptr;
  std::thread owner([&] {
    // The window belongs to the thread that makes it, so it ends with that thread although nobody
    // destroys it by name. The class registered by the test's thread serves here too.
    h = CreateWindowEx(0, "KTestRecorder", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  });
  owner.join();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageCore, TranslateMessageTurnsKeyDownIntoCharNext) {
  HWND h = Make(WS_POPUP);
  MSG k;
  k.hwnd = h;
  k.message = WM_KEYDOWN;
  k.wParam = 'A';
  k.lParam = 0x001E0001;
  // The character a key yields travels with the message in this field, and TranslateMessage takes
  // it from there. With 0, as set further down, there is no character and nothing is queued.
  k.lPrivate = 'a';
  // Already waiting when the key is translated. The WM_CHAR must still come out first, or text
  // typed ahead would fall out of step with other messages.
  PostMessage(h, WM_USER, 0, 0);
  EXPECT_TRUE(TranslateMessage(&k));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(m.lParam, 0x001E0001);
  k.lPrivate = 0;
  EXPECT_FALSE(TranslateMessage(&k));
}

TEST_F(MessageCore, CurrentMessageIsTheOneBeingHandled) {
  HWND h = Make(WS_POPUP);
  // Static because the member function of a local class cannot reach the ordinary local variables
  // of the function around it.
  static UINT seen = 0;
  static WPARAM seenW = 0;
  struct P {
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_USER + 3) {
        // Read while the message is being handled. It was sent and not taken from the queue, so
        // the current message has to be kept for sends as well.
        seen = GetCurrentMessage()->message;
        seenW = GetCurrentMessage()->wParam;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
  };
  SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&P::Proc));
  SendMessage(h, WM_USER + 3, 77, 0);
  EXPECT_EQ(seen, WM_USER + 3);
  EXPECT_EQ(seenW, 77u);
}

// Runs until nothing is left, including the characters that TranslateMessage adds and the paints
// made on the way, and does not wait when the queue is empty.
void RunQueue() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// A click that moves the focus and a key typed right after it are in the
// queue together: the key goes where the click put the focus, as it is taken.
TEST_F(MessageCore, KeysGoToTheWindowThatHasTheFocusWhenTheyAreTaken) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND a = Make(WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
  struct P {
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_USER + 9) SetFocus(hwnd);  // stands for a click that focuses the window
      return CALLBACK_Recorder(hwnd, message, wParam, lParam);
    }
  };
  SetWindowLong(b, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&P::Proc));
  SetFocus(a);
  PostMessage(b, WM_USER + 9, 0, 0);
  // Addressed to a, which has the focus at this moment. The message ahead of it moves the focus to
  // b before this one is taken, and the target is settled only then.
  PostInputMessage(a, WM_KEYDOWN, 'X', 0x002D0001, POINT{0, 0}, 'x');
  PostInputMessage(a, WM_KEYUP, 'X', static_cast<LPARAM>(0xC02D0001u), POINT{0, 0});
  // A key the program posts itself keeps its window.
  PostMessage(a, WM_KEYDOWN, 'Y', 0);
  // Cleared after posting, because the SetFocus above has already logged messages; what was posted
  // is not logged until RunQueue.
  g_log.clear();
  RunQueue();
  const std::vector<UINT> toB = MessagesFor(b), toA = MessagesFor(a);
  EXPECT_NE(std::find(toB.begin(), toB.end(), static_cast<UINT>(WM_KEYDOWN)), toB.end());
  EXPECT_NE(std::find(toB.begin(), toB.end(), static_cast<UINT>(WM_CHAR)), toB.end());
  EXPECT_NE(std::find(toB.begin(), toB.end(), static_cast<UINT>(WM_KEYUP)), toB.end());
  // The one left is the 'Y' posted with PostMessage. The 'X' that came as input has gone to b.
  EXPECT_EQ(std::count(toA.begin(), toA.end(), static_cast<UINT>(WM_KEYDOWN)), 1) << "only the program's own";
}

// The user's input queued for a window whose top-level window is disabled
// before it is taken (a click or a key made while the program was busy, and
// then a modal box came up) reaches nobody; the program's own posted messages
// and input for the windows left enabled still do.
TEST_F(MessageCore, InputQueuedBeforeItsTopLevelWindowIsDisabledReachesNobody) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1);
  HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{200, 20, 300, 70});
  struct Case {
    const char* what;
    // A pointer to one of the three variables above, read when its case runs.
    HWND* target;
    UINT message;
    bool fromUser;
    bool disable;
    bool reaches;
  };
  const Case cases[] = {
      {"a press on a child", &child, WM_LBUTTONDOWN, true, true, false},
      {"a release on a child", &child, WM_LBUTTONUP, true, true, false},
      {"a move over the window itself", &top, WM_MOUSEMOVE, true, true, false},
      {"a wheel turn", &child, WM_MOUSEWHEEL, true, true, false},
      {"a press on the caption", &top, WM_NCLBUTTONDOWN, true, true, false},
      {"a key for the focus", &child, WM_KEYDOWN, true, true, false},
      {"a key for a window without the focus", &top, WM_KEYDOWN, true, true, false},
      {"a press on another window, left enabled", &other, WM_LBUTTONDOWN, true, true, true},
      {"a press on a child of an enabled window", &child, WM_LBUTTONDOWN, true, false, true},
      {"a press the program posts itself", &child, WM_LBUTTONDOWN, false, true, true},
  };
  for (const Case& c : cases) {
    // Put back for each case, since disabling the top-level window in the case before may have
    // moved the focus. Emptying the queue and then the log keeps those effects out of the counts.
    SetFocus(child);
    RunQueue();
    g_log.clear();
    const HWND target = *c.target;
    if (c.fromUser)
      PostInputMessage(target, c.message, c.message == WM_KEYDOWN ? 'X' : MK_LBUTTON, MAKELPARAM(5, 5), POINT{15, 25});
    else
      PostMessage(target, c.message, MK_LBUTTON, MAKELPARAM(5, 5));
    // Comes after the posting and before the taking. The child itself stays enabled; it is held
    // back because its top-level window is disabled.
    if (c.disable) EnableWindow(top, FALSE);
    MSG peeked;
    // Looking without removing must give the same answer as taking, or a caller could be told of a
    // message that it then never gets.
    EXPECT_EQ(PeekMessage(&peeked, nullptr, c.message, c.message, PM_NOREMOVE) != FALSE, c.reaches) << c.what;
    RunQueue();
    const std::vector<UINT> seen = MessagesFor(target);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.message) == 1, c.reaches) << c.what;
    // The next case needs the window enabled to give its child the focus and to receive input.
    EnableWindow(top, TRUE);
  }
}

// The user's input taken while its top-level window was enabled, and held
// back when a modal loop disables that window before it is dispatched (a
// filter between the two brought the loop up): it reaches nobody, nor does
// the character of a key translated before the window was disabled. The
// program's own messages still reach the window.
TEST_F(MessageCore, InputTakenBeforeItsTopLevelWindowIsDisabledIsNotDispatched) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1);
  struct Case {
    const char* what;
    UINT message;
    bool fromUser;
    bool translateFirst;  // the key's character is queued before the window is disabled
    UINT absent;          // the message that must not reach the child
  };
  const Case cases[] = {
      {"a press", WM_LBUTTONDOWN, true, false, WM_LBUTTONDOWN},
      {"a key", WM_KEYDOWN, true, false, WM_KEYDOWN},
      {"the character of a key", WM_KEYDOWN, true, true, WM_CHAR},
      {"a press the program posts itself", WM_LBUTTONDOWN, false, false, 0},
  };
  for (const Case& c : cases) {
    SetFocus(child);
    RunQueue();
    g_log.clear();
    const WPARAM w = c.message == WM_KEYDOWN ? 'X' : MK_LBUTTON;
    if (c.fromUser) {
      PostInputMessage(child, c.message, w, MAKELPARAM(5, 5), POINT{15, 25}, c.message == WM_KEYDOWN ? 'x' : 0);
    } else {
      PostMessage(child, c.message, w, MAKELPARAM(5, 5));
    }
    MSG taken;
    // Taken while the window is still enabled, so the check made on taking has passed and only the
    // dispatch can still stop the message.
    ASSERT_TRUE(PeekMessage(&taken, nullptr, c.message, c.message, PM_REMOVE)) << c.what;
    // Two ways in which time passes between taking and handling. Here the key's character is
    // already queued when the window is disabled, and RunQueue must drop it; in the other branch
    // the taken message itself must be dropped.
    if (c.translateFirst) {
      TranslateMessage(&taken);
      EnableWindow(top, FALSE);
      RunQueue();
    } else {
      EnableWindow(top, FALSE);
      DispatchMessage(&taken);
    }
    const std::vector<UINT> seen = MessagesFor(child);
    // A zero in absent marks the case where the message has to arrive, so there its own count is
    // checked instead.
    if (c.absent) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), c.absent), 0) << c.what;
    } else {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), c.message), 1) << c.what;
    }
    EnableWindow(top, TRUE);
  }
}

// A key let go while its window was held back still counts as up.
TEST_F(MessageCore, AKeyLetGoForADisabledWindowIsUpAllTheSame) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  SetFocus(top);
  PostInputMessage(top, WM_KEYDOWN, VK_CONTROL, 0x001D0001, POINT{0, 0});
  RunQueue();
  // A negative value means that the key is down. It is checked first, because the test proves
  // nothing unless the press was noted.
  ASSERT_LT(GetKeyState(VK_CONTROL), 0);
  PostInputMessage(top, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u), POINT{0, 0});
  EnableWindow(top, FALSE);
  g_log.clear();
  // Takes the release and keeps it from the window, but must note the key as up on the way.
  // Otherwise Ctrl would seem held once the window is enabled again.
  RunQueue();
  EXPECT_TRUE(MessagesFor(top).empty());
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EnableWindow(top, TRUE);
}

// Disabling a window ends the capture that it or one of its children holds
// (a pressed button, a drag); another window's capture stays.
TEST_F(MessageCore, DisablingAWindowEndsTheCaptureItsChildrenHold) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1);
  HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{200, 20, 300, 70});
  SetCapture(child);
  g_log.clear();
  // Disabled first as the counter-check: it is not above the child that holds the capture, so the
  // capture must stay.
  EnableWindow(other, FALSE);
  EXPECT_EQ(GetCapture(), child);
  // The capture is held by the child and not by the window disabled here, so the search has to go
  // up through the parents.
  EnableWindow(top, FALSE);
  EXPECT_EQ(GetCapture(), nullptr);
  const std::vector<UINT> told = MessagesFor(child);
  EXPECT_NE(std::find(told.begin(), told.end(), static_cast<UINT>(WM_CAPTURECHANGED)), told.end());
  EnableWindow(top, TRUE);
  EnableWindow(other, TRUE);
}

// Alt pressed and let go with nothing between asks the top-level window for
// its menu (SC_KEYMENU), from whichever child has the focus.
TEST_F(MessageCore, AltAloneAsksTheTopLevelWindowForItsMenu) {
  HWND top = Make(WS_POPUP | WS_VISIBLE);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 1);
  // Codes for the steps of a case, so that a whole sequence of input can be written as one list in
  // the table.
  constexpr UINT kAltDown = 1, kAltRepeat = 2, kAltUp = 3, kLetter = 4, kClick = 5, kMenuOpened = 6;
  struct Case {
    const char* what;
    std::vector<UINT> steps;
    bool menu;
  };
  const Case cases[] = {
      {"Alt alone", {kAltDown, kAltUp}, true},
      {"Alt held a while", {kAltDown, kAltRepeat, kAltRepeat, kAltUp}, true},
      {"Alt+F", {kAltDown, kLetter, kAltUp}, false},
      {"Alt and a click", {kAltDown, kClick, kAltUp}, false},
      {"a menu opened meanwhile", {kAltDown, kMenuOpened, kAltUp}, false},
  };
  for (const Case& c : cases) {
    SetFocus(child);
    g_log.clear();
    for (UINT step : c.steps) {
      switch (step) {
        case kAltDown:
          PostInputMessage(child, WM_SYSKEYDOWN, VK_MENU, 0x20380001, POINT{0, 0});
          break;
        case kAltRepeat:
          // Differs from the first press in one bit only, 0x40000000, which marks a key that was
          // down already. A repeat must not count as something pressed in between.
          PostInputMessage(child, WM_SYSKEYDOWN, VK_MENU, 0x60380001, POINT{0, 0});
          break;
        case kAltUp:
          PostInputMessage(child, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001u), POINT{0, 0});
          break;
        case kLetter:
          PostInputMessage(child, WM_SYSKEYDOWN, 'F', 0x20210001, POINT{0, 0}, 'f');
          PostInputMessage(child, WM_SYSKEYUP, 'F', static_cast<LPARAM>(0xE0210001u), POINT{0, 0});
          break;
        case kClick:
          PostInputMessage(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), POINT{5, 5});
          PostInputMessage(child, WM_LBUTTONUP, 0, MAKELPARAM(5, 5), POINT{5, 5});
          break;
        case kMenuOpened:
          // The Alt press must be taken before it can be forgotten. With the press still queued,
          // ForgetAltAlone would come too early and the release would then count as Alt alone.
          RunQueue();
          ForgetAltAlone();
          break;
        default:
          break;
      }
    }
    RunQueue();
    bool menu = false;
    // The request must go to the top-level window, not to the child that had the keys. The low
    // four bits of wParam are masked off because the system uses them itself.
    for (const Logged& l : g_log)
      menu |= l.hwnd == top && l.message == WM_SYSCOMMAND && (l.wParam & 0xFFF0) == SC_KEYMENU;
    EXPECT_EQ(menu, c.menu) << c.what;
  }
}

TEST_F(MessageCore, OnlyTheOwningThreadDestroysAWindow) {
  HWND h = Make(WS_POPUP);
  // Starts as TRUE, so only a real refusal turns it to FALSE. The error is read on the other
  // thread, since that is where it is kept.
  BOOL result = TRUE;
  DWORD error = 0;
  std::thread other([&] {
    result = DestroyWindow(h);
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(result);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(h));
}

// Shown without SWP_NOACTIVATE, a top-level window becomes the active one, as
// a pop-up that closes when it loses the activation expects; hidden, it hands
// the activation back to its owner.
TEST_F(MessageCore, PlacingAWindowShownActivatesItAndHidingItActivatesItsOwner) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(GetActiveWindow(), owner);
  // Made hidden, so creating it does not take the activation from its owner.
  HWND quiet = Make(WS_POPUP, owner);
  SetWindowPos(quiet, nullptr, 0, 0, 50, 20, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), owner) << "SWP_NOACTIVATE leaves the activation where it is";
  HWND popup = Make(WS_POPUP, owner);
  g_log.clear();
  SetWindowPos(popup, nullptr, 0, 0, 50, 20, SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(GetFocus(), popup);
  bool ownerInactive = false;
  // The owner must be told that it lost the activation, not merely stop being the active window.
  for (const Logged& l : g_log) ownerInactive |= l.hwnd == owner && l.message == WM_ACTIVATE && l.wParam == WA_INACTIVE;
  EXPECT_TRUE(ownerInactive);
  // Moved without the flag while active, nothing changes; a hidden window is never activated.
  HWND hidden = Make(WS_POPUP, owner);
  SetWindowPos(hidden, nullptr, 5, 5, 50, 20, SWP_NOZORDER);
  EXPECT_EQ(GetActiveWindow(), popup);
  g_log.clear();
  // Hiding the active window has to pass on both the activation and the focus, or keys would go to
  // a window that cannot be seen.
  ShowWindow(popup, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  bool inactive = false;
  for (const Logged& l : g_log) inactive |= l.hwnd == popup && l.message == WM_ACTIVATE && l.wParam == WA_INACTIVE;
  EXPECT_TRUE(inactive);
  // A pop-up that destroys itself when it loses the activation hands it on once.
  SetWindowPos(popup, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ASSERT_EQ(GetActiveWindow(), popup);
  // The plus sign turns the lambda into a plain function pointer, which the cast needs.
  SetWindowLongPtr(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                     if (m == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) DestroyWindow(h);
                     return CALLBACK_Recorder(h, m, w, l);
                   }));
  g_log.clear();
  // The pop-up destroys itself in the middle of this call. Both the call and the destruction could
  // activate the owner, so the count below must come to exactly 1.
  SetActiveWindow(owner);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetActiveWindow(), owner);
  int activations = 0;
  for (const Logged& l : g_log) activations += l.hwnd == owner && l.message == WM_ACTIVATE && l.wParam == WA_ACTIVE;
  EXPECT_EQ(activations, 1);
}

// A window made active again gives the keyboard back to the control that had
// it when the window was left, while that control can still take it.
TEST_F(MessageCore, AWindowActiveAgainGivesTheKeyboardBackToTheControlThatHadIt) {
  HWND main = Make(WS_POPUP | WS_VISIBLE);
  HWND first = Make(WS_CHILD | WS_VISIBLE, main, 1);
  HWND second = Make(WS_CHILD | WS_VISIBLE, main, 2);
  HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{200, 20, 300, 70});
  HWND otherChild = Make(WS_CHILD | WS_VISIBLE, other, 3);
  SetActiveWindow(main);
  SetFocus(second);
  // Left for another window's control, and for no window at all (as a modal
  // loop disables the window it holds): each time the keyboard comes back.
  SetFocus(otherChild);
  ASSERT_EQ(GetActiveWindow(), other);
  SetActiveWindow(main);
  EXPECT_EQ(GetFocus(), second);
  SetActiveWindow(other);
  // Disabled and enabled again while another window is active. The control remembered for main
  // must survive this.
  EnableWindow(main, FALSE);
  EnableWindow(main, TRUE);
  SetActiveWindow(main);
  EXPECT_EQ(GetFocus(), second);
  // A control disabled or hidden meanwhile takes nothing: the window keeps the keyboard.
  for (DWORD how : {0u, 1u}) {
    SetActiveWindow(main);
    SetFocus(second);
    SetActiveWindow(other);
    // Round 0 disables the control and round 1 hides it; either makes it unable to take the
    // keyboard.
    if (how == 0) EnableWindow(second, FALSE);
    else ShowWindow(second, SW_HIDE);
    SetActiveWindow(main);
    EXPECT_EQ(GetFocus(), main) << (how == 0 ? "disabled" : "hidden");
    // Both are undone whichever was used, so the second round and the part after the loop start
    // from a usable control.
    EnableWindow(second, TRUE);
    ShowWindow(second, SW_SHOW);
  }
  // Focus moved inside the window is not the window left: the last control counts.
  SetActiveWindow(main);
  SetFocus(first);
  SetFocus(second);
  // The focus goes first, second, first, so a memory that kept only an earlier control, or changed
  // just once, would give the wrong one back.
  SetFocus(first);
  SetActiveWindow(other);
  SetActiveWindow(main);
  EXPECT_EQ(GetFocus(), first);
}

// The program losing the focus: the active window is deactivated, every
// top-level window hears WM_ACTIVATEAPP FALSE, the capture is cancelled and a
// modal drag ends; the keyboard focus waits for the activation to come back.
TEST_F(MessageCore, LosingTheFocusToAnotherProgramDeactivatesAndEndsDrags) {
  HWND main = Make(WS_POPUP | WS_VISIBLE);
  // Left hidden on purpose, to show that WM_ACTIVATEAPP does not depend on a window being visible.
  HWND other = Make(WS_POPUP);
  HWND child = Make(WS_CHILD | WS_VISIBLE, main, 7);
  SetFocus(child);
  g_log.clear();
  NoteApplicationDeactivated();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // The focus is kept although no window is active, so that it is still there when the activation
  // returns.
  EXPECT_EQ(GetFocus(), child);
  bool mainInactive = false, mainApp = false, otherApp = false;
  for (const Logged& l : g_log) {
    mainInactive |= l.hwnd == main && l.message == WM_ACTIVATE && l.wParam == WA_INACTIVE;
    mainApp |= l.hwnd == main && l.message == WM_ACTIVATEAPP && l.wParam == FALSE;
    otherApp |= l.hwnd == other && l.message == WM_ACTIVATEAPP && l.wParam == FALSE;
  }
  EXPECT_TRUE(mainInactive);
  EXPECT_TRUE(mainApp);
  EXPECT_TRUE(otherApp) << "hidden top-level windows hear it too";
  // Back: every top-level window hears WM_ACTIVATEAPP TRUE.
  g_log.clear();
  SetActiveWindow(main);
  bool otherBack = false;
  for (const Logged& l : g_log) otherBack |= l.hwnd == other && l.message == WM_ACTIVATEAPP && l.wParam == TRUE;
  EXPECT_TRUE(otherBack);
  EXPECT_EQ(GetFocus(), child);
  // A drag under way when the focus goes ends.
  TrackOptions options;
  TrackHandlers handlers;
  int moves = 0;
  // The first move takes the activation away from inside the running loop, as happens when the
  // user switches programs in the middle of a drag.
  handlers.move = [&](const MSG&) {
    if (++moves == 1) NoteApplicationDeactivated();
    return true;
  };
  // Queued before the loop starts, so the loop has a move to handle straight away and does not
  // wait for a real mouse.
  PostMessage(child, WM_MOUSEMOVE, 0, 0);
  g_log.clear();
  EXPECT_EQ(RunTrackLoop(child, options, handlers), TrackEnd::CaptureLost);
  EXPECT_EQ(GetCapture(), nullptr);
  const std::vector<UINT> heard = Messages();
  // Counted over the messages of all windows: the drag is cancelled once, not once for each window
  // told of the change.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), static_cast<UINT>(WM_CANCELMODE)), 1);
}

// A window whose hit test lets the mouse through is passed over for what lies below it.
TEST_F(MessageCore, WindowFromPointSkippingPassesOverTheWindowsNamed) {
  HWND below = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 100, 300, 300});
  // A child's place is relative to its parent, so {10, 10, 60, 60} covers 110 to 160 on the screen
  // both ways. The point (120, 120) thus lies in all three windows: tip on top, inner below it,
  // below at the bottom.
  HWND inner = Make(WS_CHILD | WS_VISIBLE, below, 3, RECT{10, 10, 60, 60});
  HWND tip = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{105, 105, 200, 130}, WS_EX_TOPMOST);
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), tip);
  EXPECT_EQ(WindowFromPointSkipping(POINT{120, 120}, {tip}), inner);
  EXPECT_EQ(WindowFromPointSkipping(POINT{120, 120}, {tip, inner}), below);
  // Passing over a window passes over its children too, so inner is not found although it is not
  // named, and nothing else lies under the point.
  EXPECT_EQ(WindowFromPointSkipping(POINT{120, 120}, {tip, below}), nullptr);
}

}  // namespace
