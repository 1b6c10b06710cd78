#include "platform/base/ThreadWaits.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Never destroyed: detached threads may still wait while the process ends.
std::mutex& g_waitsLock = *new std::mutex;
// Each waiting thread with the threads it waits for, one entry per wait noted.
auto& g_waits = *new std::unordered_multimap<std::thread::id, std::thread::id>;
std::atomic<ThreadEndWaitObserver> g_waitObserver{nullptr};

}  // namespace

void CThreadEndWait::Add(std::thread::id waited) {
  if (waited == std::thread::id()) return;
  {
    std::lock_guard guard(g_waitsLock);
    g_waits.emplace(std::this_thread::get_id(), waited);
  }
  m_waited.push_back(waited);
  if (ThreadEndWaitObserver observer = g_waitObserver.load()) observer();
}

CThreadEndWait::~CThreadEndWait() {
  if (m_waited.empty()) return;
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard guard(g_waitsLock);
  for (std::thread::id waited : m_waited) {
    auto [begin, end] = g_waits.equal_range(self);
    auto it = std::find_if(begin, end, [&](const auto& entry) { return entry.second == waited; });
    if (it != end) g_waits.erase(it);
  }
}

bool WaitsForThreadEnd(std::thread::id waiter, std::thread::id waited) {
  if (waiter == std::thread::id() || waited == std::thread::id() || waiter == waited) return false;
  std::lock_guard guard(g_waitsLock);
  // The threads reached so far; chains are short, and a cycle (two threads
  // joining each other) ends the search as well.
  std::vector<std::thread::id> reached{waiter};
  for (size_t next = 0; next < reached.size(); ++next) {
    auto [begin, end] = g_waits.equal_range(reached[next]);
    for (auto it = begin; it != end; ++it) {
      if (it->second == waited) return true;
      if (std::find(reached.begin(), reached.end(), it->second) == reached.end()) reached.push_back(it->second);
    }
  }
  return false;
}

ThreadEndWaitObserver SetThreadEndWaitObserver(ThreadEndWaitObserver observer) {
  return g_waitObserver.exchange(observer);
}

void JoinThread(std::thread& thread) {
  if (!thread.joinable()) return;
  CThreadEndWait wait(thread.get_id());
  thread.join();
}
