// More locks the compiler can check, beside CMutex in Sync.h (which also
// defines the marks: GUARDED_BY, REQUIRES, ...): Mutex with UniqueMutexLock
// for waiting on a CondVar, RecursiveMutex, and LockGuard for either.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/Sync.h"

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { m_mutex.lock(); }
  void unlock() RELEASE() { m_mutex.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
  std::mutex& native() { return m_mutex; }

 private:
  std::mutex m_mutex;
};

// Reentrant: the analysis sees each acquisition on its own, so code that
// locks again while holding it keeps its inner locks unmarked.
class CAPABILITY("mutex") RecursiveMutex {
 public:
  void lock() ACQUIRE() { m_mutex.lock(); }
  void unlock() RELEASE() { m_mutex.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};

template <typename M>
class SCOPED_CAPABILITY LockGuard {
 public:
  explicit LockGuard(M& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~LockGuard() RELEASE() { m_mutex.unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  M& m_mutex;
};
using MutexLock = LockGuard<Mutex>;

// A lock on a Mutex that a CondVar can wait with.
class SCOPED_CAPABILITY UniqueMutexLock {
 public:
  explicit UniqueMutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.native()) {}
  ~UniqueMutexLock() RELEASE() {}
  // Gives the lock up before the end of the scope.
  void Unlock() RELEASE() { m_lock.unlock(); }
  UniqueMutexLock(const UniqueMutexLock&) = delete;
  UniqueMutexLock& operator=(const UniqueMutexLock&) = delete;
  std::unique_lock<std::mutex>& native() { return m_lock; }

 private:
  std::unique_lock<std::mutex> m_lock;
};

class CondVar {
 public:
  void notify_one() { m_cv.notify_one(); }
  void notify_all() { m_cv.notify_all(); }
  template <typename Predicate>
  void wait(UniqueMutexLock& lock, Predicate ready) {
    m_cv.wait(lock.native(), ready);
  }
  template <typename Clock, typename Duration, typename Predicate>
  bool wait_until(UniqueMutexLock& lock, const std::chrono::time_point<Clock, Duration>& deadline,
                  Predicate ready) {
    return m_cv.wait_until(lock.native(), deadline, ready);
  }
  template <typename Rep, typename Period, typename Predicate>
  bool wait_for(UniqueMutexLock& lock, const std::chrono::duration<Rep, Period>& timeout, Predicate ready) {
    return m_cv.wait_for(lock.native(), timeout, ready);
  }

 private:
  std::condition_variable m_cv;
};
