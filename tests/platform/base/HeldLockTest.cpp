// The locks count what their thread holds, and a message box asked for while
// one is held is reported: its loop would run the handlers that take it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/HeldLocks.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

struct Report {
  std::string what;
  int held;
};
std::vector<Report> g_reports;

void Record(const char* what, int held) {
  g_reports.push_back({what, held});
}

// Reports go to the case instead of failing it.
class HeldLockReports {
 public:
  HeldLockReports() : m_previous(SetHeldLockHandler(&Record)) { g_reports.clear(); }
  ~HeldLockReports() { SetHeldLockHandler(m_previous); }
  HeldLockReports(const HeldLockReports&) = delete;
  HeldLockReports& operator=(const HeldLockReports&) = delete;

 private:
  HeldLockHandler m_previous;
};

// Taken and given back apart, as the table needs.
template <class Lock>
void Take(Lock& lock) NO_THREAD_SAFETY_ANALYSIS {
  lock.lock();
}
template <class Lock>
void Give(Lock& lock) NO_THREAD_SAFETY_ANALYSIS {
  lock.unlock();
}
void TakeEarlyGivenUp(std::optional<UniqueMutexLock>& unique, Mutex& mutex) NO_THREAD_SAFETY_ANALYSIS {
  unique.emplace(mutex);
  unique->Unlock();
}

struct Kind {
  const char* name;
  int held;  // acquisitions that count while it is held
  std::function<void()> take;
  std::function<void()> give;
};

TEST(HeldLocks, EachKindOfLockCountsWhileHeldAndABoxThenIsReported) {
  Mutex mutex;
  RecursiveMutex recursive;
  CCriticalSection section;
  CMutex plain;
  CRITICAL_SECTION raw;
  InitializeCriticalSection(&raw);
  std::optional<UniqueMutexLock> unique;
  Mutex uniqueMutex;
  const Kind kinds[] = {
      {"Mutex", 1, [&] { Take(mutex); }, [&] { Give(mutex); }},
      {"RecursiveMutex taken twice", 2, [&] { Take(recursive), Take(recursive); },
       [&] { Give(recursive), Give(recursive); }},
      {"CCriticalSection", 1, [&] { Take(section); }, [&] { Give(section); }},
      {"CMutex", 1, [&] { Take(plain); }, [&] { Give(plain); }},
      {"critical section", 1, [&] { EnterCriticalSection(&raw); }, [&] { LeaveCriticalSection(&raw); }},
      {"UniqueMutexLock", 1, [&] { unique.emplace(uniqueMutex); }, [&] { unique.reset(); }},
      {"UniqueMutexLock given up early", 0, [&] { TakeEarlyGivenUp(unique, uniqueMutex); },
       [&] { unique.reset(); }},
  };
  ScriptedMessageBox boxes;
  for (const Kind& k : kinds) {
    HeldLockReports reports;
    k.take();
    EXPECT_EQ(HeldLockCount(), k.held) << k.name;
    AfxMessageBox("Transfer failed");
    k.give();
    EXPECT_EQ(HeldLockCount(), 0) << k.name;
    if (k.held == 0) {
      EXPECT_TRUE(g_reports.empty()) << k.name;
      continue;
    }
    ASSERT_EQ(g_reports.size(), 1u) << k.name;
    EXPECT_EQ(g_reports[0].held, k.held) << k.name;
    EXPECT_NE(g_reports[0].what.find("Transfer failed"), std::string::npos) << k.name;
    // Once given back, a box is nothing to report.
    AfxMessageBox("Transfer failed");
    EXPECT_EQ(g_reports.size(), 1u) << k.name;
  }
  DeleteCriticalSection(&raw);
  // The box is still shown (and answered): the user's work goes on.
  EXPECT_EQ(boxes.Count(), 2 * (std::size(kinds) - 1) + 1);
}

TEST(HeldLocks, OnlyTheThreadThatHoldsALockCountsIt) {
  HeldLockReports reports;
  ScriptedMessageBox boxes;
  Mutex lock;
  MutexLock guard(lock);
  int elsewhere = -1;
  std::thread other([&] {
    elsewhere = HeldLockCount();
    MessageBox(nullptr, "from a worker", "Kestrune", MB_OK);
  });
  other.join();
  EXPECT_EQ(elsewhere, 0);
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(HeldLockCount(), 1);
}

}  // namespace
