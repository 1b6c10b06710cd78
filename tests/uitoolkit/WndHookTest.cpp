/*
 * Exercises window hooks against real windows: how several hooks on one window are chained, how
 * they come off, and what they see of the current message. A test sends a message to a window,
 * each hook on it runs and normally calls the base WindowProc to hand the message on, and the
 * window class's own procedure ends the chain. Most participants append their name to one shared
 * log, so the tests compare the log with the expected order of calls. The fixture makes a fresh
 * window for each test and checks at the end that no hook is still registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Wnd.h"
#include "uitoolkit/core/WindowMap.h"
#include "uitoolkit/core/WndHook.h"

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kNested = WM_USER + 2;

std::vector<std::string> g_log;

// Its 100 differs from the 0 seen when nobody answers and the 7 of a swallowing hook, so the
// result alone tells who answered the ping.
LRESULT OwnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) {
    g_log.push_back("own");
    return 100;
  }
  if (message == WM_NCDESTROY) g_log.push_back("own:ncdestroy");
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class LoggingHook : public CKTWndHook {
 public:
  explicit LoggingHook(std::string name) : m_name(std::move(name)) {}
  // The log entry has to come before the base call, while IsWindowHooked still reports the
  // attachment. Detaching an unattached hook logs nothing.
  BOOL HookWindow(HWND hwnd) override {
    if (!hwnd && IsWindowHooked()) g_log.push_back("detach " + m_name);
    return CKTWndHook::HookWindow(hwnd);
  }
  using CKTWndHook::HookWindow;
  // The name is logged before the message is handed on, so the log lists hooks in the order they
  // receive it. Detaching also comes before the base call, which then has to pass on a message for
  // a hook no longer attached.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing || message == WM_NCDESTROY) g_log.push_back(m_name + (message == kPing ? "" : ":ncdestroy"));
    if (message == kPing && m_detachWhilePassing) HookWindow(static_cast<HWND>(nullptr));
    // Returning without the base call ends the chain here: older hooks and the window's own
    // procedure get nothing.
    if (message == kPing && m_swallow) return 7;
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  bool m_detachWhilePassing = false;
  bool m_swallow = false;

 private:
  std::string m_name;
};

class WndHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    WNDCLASS wc;
    wc.lpfnWndProc = &OwnProc;
    wc.lpszClassName = "HookTarget";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "HookTarget", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
  }
  void TearDown() override {
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    // Hooks are locals of the test bodies and already destroyed by now, so an entry left in the
    // map means a detach failed to clean up.
    EXPECT_EQ(KTWindowMap().GetCount(), 0U);
  }
  // SendMessage returns only after the whole chain has run, so the log is complete when it is
  // copied. Clearing it first also drops entries from earlier detaches.
  std::vector<std::string> Ping() {
    g_log.clear();
    m_result = SendMessage(m_hwnd, kPing, 0, 0);
    return g_log;
  }
  using Log = std::vector<std::string>;
  HWND m_hwnd = nullptr;
  LRESULT m_result = 0;
};

TEST_F(WndHookTest, ChainRunsNewestFirstAndComesApartInAnyOrder) {
  const auto own = GetWindowLong(m_hwnd, GWL_WNDPROC);
  LoggingHook first("first");
  LoggingHook second("second");
  LoggingHook third("third");
  EXPECT_TRUE(first.HookWindow(m_hwnd));
  EXPECT_TRUE(second.HookWindow(m_hwnd));
  EXPECT_TRUE(third.HookWindow(m_hwnd));
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&HookWindowProc));
  // The map holds the newest hook, the one that gets messages first; the older ones are reached
  // through it.
  EXPECT_EQ(KTWindowMap().Lookup(m_hwnd), &third);
  EXPECT_EQ(Ping(), (Log{"third", "second", "first", "own"}));
  EXPECT_EQ(m_result, 100);

  // Taking out the middle hook must join its neighbours: third now hands on to first.
  second.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_FALSE(second.IsWindowHooked());
  EXPECT_EQ(Ping(), (Log{"third", "first", "own"}));
  third.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(KTWindowMap().Lookup(m_hwnd), &first);
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&HookWindowProc));
  EXPECT_EQ(Ping(), (Log{"first", "own"}));
  first.HookWindow(static_cast<HWND>(nullptr));
  // The original procedure returns only when the last hook goes; until then HookWindowProc stays
  // installed.
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), own);
  EXPECT_EQ(Ping(), (Log{"own"}));

  // Taken off oldest first, or re-attached after a detach.
  first.HookWindow(m_hwnd);
  second.HookWindow(m_hwnd);
  first.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(Ping(), (Log{"second", "own"}));
  second.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), own);
}

TEST_F(WndHookTest, HookCanSwallowAndDeletingDetaches) {
  const auto own = GetWindowLong(m_hwnd, GWL_WNDPROC);
  LoggingHook first("first");
  auto second = std::make_unique<LoggingHook>("second");
  first.HookWindow(m_hwnd);
  second->HookWindow(m_hwnd);
  second->m_swallow = true;
  EXPECT_EQ(Ping(), (Log{"second"}));
  EXPECT_EQ(m_result, 7);
  // Deletes the hook while it is still attached and in front, so its destruction has to make first
  // the head of the chain again.
  second.reset();
  EXPECT_EQ(Ping(), (Log{"first", "own"}));
  first.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), own);
}

TEST_F(WndHookTest, HookTakenOffWhileAMessagePassesStillPassesItOn) {
  LoggingHook first("first");
  LoggingHook second("second");
  LoggingHook third("third");
  first.HookWindow(m_hwnd);
  second.HookWindow(m_hwnd);
  third.HookWindow(m_hwnd);
  second.m_detachWhilePassing = true;
  // second is already detached when it calls the base, yet first and the window still get this
  // ping. The next ping skips second altogether.
  EXPECT_EQ(Ping(), (Log{"third", "second", "detach second", "first", "own"}));
  EXPECT_EQ(Ping(), (Log{"third", "first", "own"}));
  third.HookWindow(static_cast<HWND>(nullptr));
  first.HookWindow(static_cast<HWND>(nullptr));
}

TEST_F(WndHookTest, OldestTakenOffWhilePassingAndReattachedElsewhere) {
  const auto own = GetWindowLong(m_hwnd, GWL_WNDPROC);
  LoggingHook first("first");
  LoggingHook second("second");
  first.HookWindow(m_hwnd);
  second.HookWindow(m_hwnd);
  first.m_detachWhilePassing = true;  // the oldest lets go as the message reaches it
  // No "own" appears: once the oldest hook has let go, its base call has no successor to use,
  // unlike the middle hook in the test above.
  EXPECT_EQ(Ping(), (Log{"second", "first", "detach first"}));
  EXPECT_EQ(m_result, 0);  // nothing was left to hand it to
  EXPECT_EQ(Ping(), (Log{"second", "own"}));

  // Attaching an attached hook to another window moves it there.
  HWND other = CreateWindowEx(0, "HookTarget", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const auto otherOwn = GetWindowLong(other, GWL_WNDPROC);
  g_log.clear();
  second.HookWindow(other);
  // The override logs only for a null window, so this entry shows that moving a hook goes through
  // a virtual HookWindow(nullptr) first.
  EXPECT_EQ(g_log, (Log{"detach second"}));
  EXPECT_EQ(GetWindowLong(m_hwnd, GWL_WNDPROC), own);
  EXPECT_EQ(KTWindowMap().Lookup(other), &second);
  EXPECT_NE(GetWindowLong(other, GWL_WNDPROC), otherOwn);
  g_log.clear();
  SendMessage(other, kPing, 0, 0);
  EXPECT_EQ(g_log, (Log{"second", "own"}));
  DestroyWindow(other);
  EXPECT_FALSE(second.IsWindowHooked());
}

TEST_F(WndHookTest, DestroyedWindowDetachesEveryHookNewestFirst) {
  auto first = std::make_unique<LoggingHook>("first");
  auto second = std::make_unique<LoggingHook>("second");
  auto third = std::make_unique<LoggingHook>("third");
  first->HookWindow(m_hwnd);
  second->HookWindow(m_hwnd);
  third->HookWindow(m_hwnd);
  g_log.clear();
  DestroyWindow(m_hwnd);
  // The hooks are gone before WM_NCDESTROY could reach their WindowProc, otherwise entries such as
  // "third:ncdestroy" would be here. Only the window's own procedure sees it.
  EXPECT_EQ(g_log, (Log{"detach third", "detach second", "detach first", "own:ncdestroy"}));
  EXPECT_FALSE(first->IsWindowHooked());
  EXPECT_FALSE(third->IsWindowHooked());
  EXPECT_EQ(KTWindowMap().Lookup(m_hwnd), nullptr);
  // Deleting them afterwards touches nothing.
  g_log.clear();
  second.reset();
  first.reset();
  third.reset();
  EXPECT_TRUE(g_log.empty());
}

// Records what CWnd::GetCurrentMessage says while it runs, and may send a
// nested message to another window meanwhile.
class RecordingHook : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing || message == kNested) {
      // Stores a copy, since the message behind the pointer changes with nested sends.
      m_seen.push_back(*CWnd::GetCurrentMessage());
      // Nesting only on kPing keeps the kNested message from sending another one.
      if (m_nestedTarget && message == kPing) {
        SendMessage(m_nestedTarget, kNested, 5, 6);
        m_seen.push_back(*CWnd::GetCurrentMessage());
      }
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  HWND m_nestedTarget = nullptr;
  std::vector<MSG> m_seen;
};

TEST_F(WndHookTest, HookSeesTheCurrentMessageAndTheOuterOneComesBack) {
  HWND other = CreateWindowEx(0, "HookTarget", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  RecordingHook outer;
  RecordingHook inner;
  outer.m_nestedTarget = other;
  outer.HookWindow(m_hwnd);
  inner.HookWindow(other);
  // Taken outside any send to these windows; the same values must be back once the ping is over.
  const MSG before = *CWnd::GetCurrentMessage();
  SendMessage(m_hwnd, kPing, 1, 2);
  // outer records twice, before and after its nested send; inner has no target and records once.
  ASSERT_EQ(outer.m_seen.size(), 2U);
  ASSERT_EQ(inner.m_seen.size(), 1U);
  EXPECT_EQ(outer.m_seen[0].hwnd, m_hwnd);
  EXPECT_EQ(outer.m_seen[0].message, kPing);
  EXPECT_EQ(outer.m_seen[0].wParam, 1U);
  EXPECT_EQ(outer.m_seen[0].lParam, 2);
  EXPECT_EQ(inner.m_seen[0].hwnd, other);
  EXPECT_EQ(inner.m_seen[0].message, kNested);
  EXPECT_EQ(inner.m_seen[0].lParam, 6);
  EXPECT_EQ(outer.m_seen[1].message, kPing);  // back after the nested message
  EXPECT_EQ(outer.m_seen[1].hwnd, m_hwnd);
  const MSG after = *CWnd::GetCurrentMessage();
  EXPECT_EQ(after.hwnd, before.hwnd);
  EXPECT_EQ(after.message, before.message);
  EXPECT_EQ(after.wParam, before.wParam);
  DestroyWindow(other);
  outer.HookWindow(static_cast<HWND>(nullptr));
}

// A framework window: its handlers' Default still reaches the window's own
// procedure while hooks sit in front of it, and its clean-up at the end runs.
class PlainWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing) {
      g_log.push_back("wnd");
      // Default reaches OwnProc, which returns 100, so the sender gets 101. That proves both
      // procedures ran and the result travelled back through the hook.
      return Default() + 1;  // through to the class procedure
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(WndHookTest, FrameworkWindowBehindHooks) {
  auto wnd = std::make_unique<PlainWnd>();
  // Uses the class registered by SetUp, which makes OwnProc the procedure behind this window too.
  ASSERT_TRUE(wnd->CreateEx(0, "HookTarget", "framework", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
  LoggingHook hook("hook");
  hook.HookWindow(wnd.get());
  g_log.clear();
  EXPECT_EQ(SendMessage(wnd->m_hWnd, kPing, 0, 0), 101);
  EXPECT_EQ(g_log, (Log{"hook", "wnd", "own"}));
  // The object outlives its window here, so m_hWnd can still be read to check that the framework's
  // clean-up ran despite the hook.
  wnd->DestroyWindow();
  EXPECT_EQ(wnd->m_hWnd, nullptr);
  EXPECT_FALSE(hook.IsWindowHooked());
}

}  // namespace
