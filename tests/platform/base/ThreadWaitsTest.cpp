// The waits for other threads' end that the platform notes: each way of
// waiting for a thread to end is seen while it lasts and forgotten after,
// through chains of waiting threads, and only for the threads waited for.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Sync.h"
#include "platform/base/ThreadWaits.h"

namespace {

// Counts the waits that begin (told by the observer), so that a case looks
// at the registry only once the wait it set up is noted.
struct BegunWaits {
  static inline std::mutex lock;
  static inline std::condition_variable changed;
  static inline int count = 0;
  static void Observe() {
    {
      std::lock_guard guard(lock);
      ++count;
    }
    changed.notify_all();
  }
  static void WaitFor(int wanted) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return count >= wanted; });
  }
};

class ThreadWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    BegunWaits::count = 0;
    m_previous = SetThreadEndWaitObserver(&BegunWaits::Observe);
  }
  void TearDown() override { SetThreadEndWaitObserver(m_previous); }

 private:
  ThreadEndWaitObserver m_previous = nullptr;
};

// A platform thread that runs body; its handle is signalled when it ends.
HANDLE StartPlatformThread(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  return CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        std::unique_ptr<std::function<void()>> call(static_cast<std::function<void()>*>(p));
        (*call)();
        return 0;
      },
      owned, 0, nullptr);
}

// Each way of waiting for a thread's end: while the waiter waits, it waits
// for the blocked thread and nobody else; once the wait is over, for nobody.
TEST_F(ThreadWaits, EachWayOfWaitingIsSeenWhileItLasts) {
  struct Way {
    const char* what;
    // Waits, on the calling thread, for the end of a thread that runs body.
    std::function<void(std::function<void()> body, std::thread::id* waited)> wait;
  };
  const Way ways[] = {
      {"JoinThread",
       [](std::function<void()> body, std::thread::id* waited) {
         std::thread t(std::move(body));
         *waited = t.get_id();
         JoinThread(t);
       }},
      {"WaitForSingleObject on a thread handle",
       [](std::function<void()> body, std::thread::id* waited) {
         HANDLE h = StartPlatformThread(std::move(body));
         *waited = ThreadOfHandle(h);
         WaitForSingleObject(h, INFINITE);
         CloseHandle(h);
       }},
      {"WaitForMultipleObjects with an event beside the thread",
       [](std::function<void()> body, std::thread::id* waited) {
         HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
         HANDLE h = StartPlatformThread(std::move(body));
         *waited = ThreadOfHandle(h);
         const HANDLE both[2] = {event, h};
         WaitForMultipleObjects(2, both, FALSE, INFINITE);
         CloseHandle(h);
         CloseHandle(event);
       }},
  };
  for (const Way& way : ways) {
    BegunWaits::count = 0;
    CEvent release(false, true);
    // Written by the waiting thread before its wait begins: read once it began.
    std::thread::id waited;
    std::thread waiting([&] { way.wait([&] { release.Lock(); }, &waited); });
    BegunWaits::WaitFor(1);
    const std::thread::id waiter = waiting.get_id();
    ASSERT_NE(waited, std::thread::id()) << way.what;
    EXPECT_TRUE(WaitsForThreadEnd(waiter, waited)) << way.what;
    EXPECT_FALSE(WaitsForThreadEnd(waited, waiter)) << way.what << ": not the other way";
    EXPECT_FALSE(WaitsForThreadEnd(std::this_thread::get_id(), waited)) << way.what << ": nobody else";
    release.SetEvent();
    waiting.join();
    EXPECT_FALSE(WaitsForThreadEnd(waiter, waited)) << way.what << ": the wait is over";
  }
}

// While the wait lasts: a chain of three threads, each waiting for the next
// to end (as the program's stop waits for a helper that stops a worker). The
// first waits for the last through the middle one; nobody waits up the chain.
TEST_F(ThreadWaits, AChainOfWaitsReachesTheLastThread) {
  CEvent release(false, true);
  std::thread::id last, middle;
  std::mutex idLock;
  std::condition_variable known;
  std::thread first([&] {
    std::thread mid([&] {
      std::thread end([&] { release.Lock(); });
      {
        std::lock_guard guard(idLock);
        last = end.get_id();
        middle = std::this_thread::get_id();
      }
      known.notify_all();
      JoinThread(end);
    });
    JoinThread(mid);
  });
  BegunWaits::WaitFor(2);
  {
    std::unique_lock guard(idLock);
    known.wait(guard, [&] { return last != std::thread::id(); });
  }
  const std::thread::id top = first.get_id();
  struct Case {
    const char* what;
    std::thread::id waiter, waited;
    bool waits;
  };
  const Case cases[] = {
      {"the first for the middle one", top, middle, true},
      {"the first for the last, through the middle one", top, last, true},
      {"the middle one for the last", middle, last, true},
      {"the last for the first", last, top, false},
      {"the middle one for the first", middle, top, false},
      {"a thread for itself", top, top, false},
      {"this thread for any of them", std::this_thread::get_id(), last, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WaitsForThreadEnd(c.waiter, c.waited), c.waits) << c.what;
  release.SetEvent();
  first.join();
  EXPECT_FALSE(WaitsForThreadEnd(top, last)) << "the waits are over";
}

// A wait that cannot block (a look at the handle) and a wait for an event
// are no waits for a thread's end.
TEST_F(ThreadWaits, LooksAndEventWaitsAreNotNoted) {
  CEvent release(false, true);
  HANDLE h = StartPlatformThread([&] { release.Lock(); });
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  CEvent other(true, true);
  EXPECT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(BegunWaits::count, 0);
  release.SetEvent();
  WaitForSingleObject(h, INFINITE);
  EXPECT_EQ(BegunWaits::count, 1);
  CloseHandle(h);
}

}  // namespace
