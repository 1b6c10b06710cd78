/*
 * Exercises the Win32 event, thread, wait and critical section calls that the platform layer
 * offers, checking return codes as well as effects. Events come first on one thread, with zero
 * timeouts used to look at a state without blocking. The ping case then drives a worker through a
 * request and reply pair until a third event stops it. The remaining cases cover waiting for all
 * objects, suspended threads, closed handles, recursive locking and the interlocked calls.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/Sync.h"
#include "platform/base/Time.h"

TEST(Events, TimeOutWhenNotSignalled) {
  HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ULONGLONG t0 = GetTickCount64();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount64() - t0, 29u);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Events, AutoResetWakesOneWaitManualResetStays) {
  HANDLE autoEvent = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  HANDLE manual = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  CloseHandle(autoEvent);
  CloseHandle(manual);
}

namespace {
struct Ping {
  HANDLE request;
  HANDLE reply;
  HANDLE stop;
  int rounds = 0;
};

DWORD PingThread(void* p) {
  auto* ping = static_cast<Ping*>(p);
  // The stop event stands first because the lowest signalled index is reported: with both set, the
  // thread ends instead of serving another round.
  HANDLE waits[2] = {ping->stop, ping->request};
  for (;;) {
    // A timeout matches neither branch, so after a second without signals the loop simply waits
    // again.
    DWORD r = WaitForMultipleObjects(2, waits, FALSE, 1000);
    if (r == WAIT_OBJECT_0) return 77;
    if (r == WAIT_OBJECT_0 + 1) {
      ++ping->rounds;
      SetEvent(ping->reply);
    }
  }
}
}  // namespace

TEST(Threads, EventsSignalAcrossThreadsAndTheThreadHandleSignalsAtExit) {
  // Request and reply reset themselves when a wait takes them, so each round starts clean; stop is
  // manual-reset and stays set.
  Ping ping{CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr),
            CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, PingThread, &ping, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_TIME_CRITICAL);
  for (int i = 0; i < 50; ++i) {
    // Each request waits for its reply, because setting an event that is already set leaves one
    // signal, and rounds would fall short of 50.
    SetEvent(ping.request);
    ASSERT_EQ(WaitForSingleObject(ping.reply, 2000), WAIT_OBJECT_0);
  }
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(ping.stop);
  EXPECT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 77u);
  // A plain int, read only after the wait on t has seen the thread end.
  EXPECT_EQ(ping.rounds, 50);
  for (HANDLE h : {t, ping.request, ping.reply, ping.stop}) EXPECT_TRUE(CloseHandle(h));
}

TEST(Threads, WaitAllNeedsEveryObject) {
  HANDLE a = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  HANDLE b = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[2] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);  // consumed by the wait
  CloseHandle(a);
  CloseHandle(b);
}

TEST(Threads, SuspendedThreadRunsOnResumeAndClosedHandlesAreRefused) {
  static std::atomic<int> ran{0};
  HANDLE t = CreateThread(
      nullptr, 0, [](void*) -> DWORD { return static_cast<DWORD>(++ran); }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
  EXPECT_EQ(ran.load(), 0);
  ResumeThread(t);
  EXPECT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  EXPECT_EQ(ran.load(), 1);
  CloseHandle(t);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(t));
}

TEST(CriticalSections, AreRecursiveAndExclude) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the same thread may enter again
  // Starts true, so that false proves the other thread tried and was refused.
  std::atomic<bool> got{true};
  std::thread other([&] { got = TryEnterCriticalSection(&cs) != 0; });
  other.join();
  EXPECT_FALSE(got);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread again([&] {
    got = TryEnterCriticalSection(&cs) != 0;
    if (got) LeaveCriticalSection(&cs);
  });
  again.join();
  EXPECT_TRUE(got);
  DeleteCriticalSection(&cs);

  volatile LONG n = 0;
  // Increment returns the new value, the other two the old one: n goes 0, 1, 5, 9.
  EXPECT_EQ(InterlockedIncrement(&n), 1);
  EXPECT_EQ(InterlockedExchange(&n, 5), 1);
  EXPECT_EQ(InterlockedCompareExchange(&n, 9, 5), 5);
  EXPECT_EQ(n, 9);
}
