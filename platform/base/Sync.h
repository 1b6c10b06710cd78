// Threads, events and critical sections. Events and threads are kernel
// objects behind HANDLEs that WaitForSingleObject and WaitForMultipleObjects
// wait on; a thread's handle is signalled when its procedure returns.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/base/HeldLocks.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/base/Types.h"

// A plain (non-recursive) mutex the analysis knows as a lock, and its scope.
using CMutex = Mutex;
using CMutexLock = MutexLock;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7fffffff;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// Events. The attributes and name are accepted and ignored (no named events).
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Threads.
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* threadId);
DWORD ResumeThread(HANDLE thread);
// Priorities are recorded; raising the real scheduling priority is best effort.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();
// The running thread behind a thread handle; a default id for another handle,
// or for a thread that has not started or has ended.
std::thread::id ThreadOfHandle(HANDLE handle);

// Waits. Satisfying a wait on an auto-reset event resets it. A wait that may
// block on thread handles is noted as a wait for those threads' end
// (ThreadWaits.h).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// Closes a handle; the object lives on while a thread still runs or another handle refers to it.
BOOL CloseHandle(HANDLE handle);
// The error of the last failed call of this thread (ERROR_INVALID_HANDLE, ...).
DWORD GetLastError();
void SetLastError(DWORD error);

// Critical sections: recursive locks.
struct CRITICAL_SECTION {
  std::recursive_mutex* mutex = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// A lock the analysis knows: members marked GUARDED_BY a critical section are
// touched only while it is held. It is reentrant (the analysis sees each
// acquisition on its own). std::lock_guard and std::unique_lock work with it
// but are invisible to the analysis; CCriticalSectionLock is seen.
class CAPABILITY("mutex") CCriticalSection {
 public:
  void Lock() ACQUIRE() {
    m_mutex.lock();
    NoteLockTaken();
  }
  bool TryLock() TRY_ACQUIRE(true) {
    if (!m_mutex.try_lock()) return false;
    NoteLockTaken();
    return true;
  }
  void Unlock() RELEASE() {
    NoteLockReleased();
    m_mutex.unlock();
  }
  // Makes the class usable with std::lock_guard and std::unique_lock.
  void lock() ACQUIRE() { Lock(); }
  void unlock() RELEASE() { Unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return TryLock(); }

 private:
  std::recursive_mutex m_mutex;
};

// Holds a CCriticalSection for its scope.
class SCOPED_CAPABILITY CCriticalSectionLock {
 public:
  explicit CCriticalSectionLock(CCriticalSection& section) ACQUIRE(section) : m_section(section) { m_section.Lock(); }
  ~CCriticalSectionLock() RELEASE() { m_section.Unlock(); }
  CCriticalSectionLock(const CCriticalSectionLock&) = delete;
  CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

 private:
  CCriticalSection& m_section;
};

// An event object that closes its handle.
class CEvent {
 public:
  explicit CEvent(bool initiallyOwn = false, bool manualReset = false)
      : m_handle(CreateEvent(nullptr, manualReset, initiallyOwn, nullptr)) {}
  ~CEvent() { CloseHandle(m_handle); }
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;
  bool SetEvent() { return ::SetEvent(m_handle) != 0; }
  bool ResetEvent() { return ::ResetEvent(m_handle) != 0; }
  bool Lock(DWORD timeout = INFINITE) { return WaitForSingleObject(m_handle, timeout) == WAIT_OBJECT_0; }
  HANDLE GetHandle() const { return m_handle; }
  operator HANDLE() const { return m_handle; }  // NOLINT(google-explicit-constructor)

 private:
  HANDLE m_handle;
};

inline LONG InterlockedIncrement(volatile LONG* v) { return __atomic_add_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(volatile LONG* v) { return __atomic_sub_fetch(v, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(volatile LONG* v, LONG value) {
  return __atomic_exchange_n(v, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* v, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(v, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
