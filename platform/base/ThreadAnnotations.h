// Locks the compiler can check. With clang and -Wthread-safety, a member
// marked GUARDED_BY(lock) may only be touched while that lock is held, and a
// function marked REQUIRES(lock) only called with it held; with other
// compilers the marks are empty. Mutex and MutexLock are std::mutex and
// std::lock_guard with the marks on; RecursiveMutex is std::recursive_mutex.
// CondVar waits on a MutexLock's mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/HeldLocks.h"

// The marks are defined once, here.
#ifndef CAPABILITY
#if defined(__clang__)
#define KESTRUNE_THREAD_ATTR(x) __attribute__((x))
#else
#define KESTRUNE_THREAD_ATTR(x)
#endif
#define CAPABILITY(x) KESTRUNE_THREAD_ATTR(capability(x))
#define SCOPED_CAPABILITY KESTRUNE_THREAD_ATTR(scoped_lockable)
#define GUARDED_BY(x) KESTRUNE_THREAD_ATTR(guarded_by(x))
#define PT_GUARDED_BY(x) KESTRUNE_THREAD_ATTR(pt_guarded_by(x))
#define ACQUIRE(...) KESTRUNE_THREAD_ATTR(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KESTRUNE_THREAD_ATTR(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) KESTRUNE_THREAD_ATTR(try_acquire_capability(__VA_ARGS__))
#define REQUIRES(...) KESTRUNE_THREAD_ATTR(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) KESTRUNE_THREAD_ATTR(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS KESTRUNE_THREAD_ATTR(no_thread_safety_analysis)
#endif

// Both count in the holding thread's HeldLockCount().
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() {
    m_mutex.lock();
    NoteLockTaken();
  }
  void unlock() RELEASE() {
    NoteLockReleased();
    m_mutex.unlock();
  }
  bool try_lock() TRY_ACQUIRE(true) {
    if (!m_mutex.try_lock()) return false;
    NoteLockTaken();
    return true;
  }
  std::mutex& native() { return m_mutex; }

 private:
  std::mutex m_mutex;
};

// Reentrant: the analysis sees each acquisition on its own, so code that
// locks again while holding it keeps its inner locks unmarked.
class CAPABILITY("mutex") RecursiveMutex {
 public:
  void lock() ACQUIRE() {
    m_mutex.lock();
    NoteLockTaken();
  }
  void unlock() RELEASE() {
    NoteLockReleased();
    m_mutex.unlock();
  }
  bool try_lock() TRY_ACQUIRE(true) {
    if (!m_mutex.try_lock()) return false;
    NoteLockTaken();
    return true;
  }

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
  explicit UniqueMutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.native()) { NoteLockTaken(); }
  ~UniqueMutexLock() RELEASE() {
    if (m_lock.owns_lock()) NoteLockReleased();
  }
  // Gives the lock up before the end of the scope.
  void Unlock() RELEASE() {
    NoteLockReleased();
    m_lock.unlock();
  }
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
