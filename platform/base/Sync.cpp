#include "platform/base/Sync.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/base/ThreadWaits.h"

namespace {

// All kernel objects share one lock. A waiting thread waits on a condition of
// its own, listed with every object it waits for; signalling an object wakes
// only the threads waiting for it, so that a busy event does not wake every
// waiting thread of the process. Never destroyed: detached threads may still
// signal after static destruction has begun at process exit.
std::mutex& g_syncLock = *new std::mutex;
thread_local DWORD t_lastError = 0;
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

struct KernelObject {
  enum Kind { kEvent, kThread };
  explicit KernelObject(Kind k) : kind(k) {}
  Kind kind;
  int refs = 1;  // handles plus, for threads, the running thread itself
  bool signalled = false;
  bool manualReset = true;
  // Threads.
  DWORD exitCode = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  DWORD threadId = 0;
  bool suspended = false;
  pthread_t native{};
  std::thread::id running;  // until the procedure has returned
  bool started = false;
  // A suspended thread's procedure, started by ResumeThread.
  LPTHREAD_START_ROUTINE pendingStart = nullptr;
  void* pendingParameter = nullptr;
  // The conditions of the threads waiting for this object.
  std::vector<std::condition_variable*> waiters;
};

// Called with g_syncLock held: the waiting threads cannot leave their wait (and
// take their condition with them) until it is released.
void WakeWaiters(KernelObject* obj) {
  for (std::condition_variable* waiter : obj->waiters) waiter->notify_one();
}

std::unordered_set<KernelObject*>& LiveObjects() {
  static auto* live = new std::unordered_set<KernelObject*>;
  return *live;
}

KernelObject* Lookup(HANDLE h) {
  auto* obj = static_cast<KernelObject*>(h);
  if (!obj || LiveObjects().count(obj) == 0) return nullptr;
  return obj;
}

void Release(KernelObject* obj) {
  if (--obj->refs == 0) {
    LiveObjects().erase(obj);
    delete obj;
  }
}

// Takes a satisfied object; auto-reset events go back to non-signalled.
void Consume(KernelObject* obj) {
  if (obj->kind == KernelObject::kEvent && !obj->manualReset) obj->signalled = false;
}

void ApplyPriority(KernelObject* obj) {
  if (!obj->started) return;
  // Real-time scheduling needs privileges; without them the thread keeps the
  // normal policy, which is what an unprivileged user gets anyway.
  if (obj->priority >= THREAD_PRIORITY_TIME_CRITICAL) {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(obj->native, SCHED_FIFO, &param);
  }
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char*) {
  auto* obj = new KernelObject(KernelObject::kEvent);
  obj->manualReset = manualReset != 0;
  obj->signalled = initialState != 0;
  std::lock_guard<std::mutex> guard(g_syncLock);
  LiveObjects().insert(obj);
  return obj;
}

BOOL SetEvent(HANDLE event) {
  {
    std::lock_guard<std::mutex> guard(g_syncLock);
    KernelObject* obj = Lookup(event);
    if (!obj || obj->kind != KernelObject::kEvent) {
      t_lastError = ERROR_INVALID_HANDLE;
      return FALSE;
    }
    obj->signalled = true;
    WakeWaiters(obj);
  }
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(event);
  if (!obj || obj->kind != KernelObject::kEvent) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  obj->signalled = false;
  return TRUE;
}

namespace {

void StartNative(KernelObject* obj, LPTHREAD_START_ROUTINE start, void* parameter) {
  // Called with g_syncLock held.
  std::thread t([obj, start, parameter, id = obj->threadId] {
    t_threadId = id;
    DWORD code = start(parameter);
    {
      std::lock_guard<std::mutex> guard(g_syncLock);
      obj->running = std::thread::id();
      obj->exitCode = code;
      obj->signalled = true;
      WakeWaiters(obj);
      Release(obj);
    }
  });
  obj->native = t.native_handle();
  obj->running = t.get_id();
  obj->started = true;
  t.detach();
  ApplyPriority(obj);
}

}  // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId) {
  if (!start) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  auto* obj = new KernelObject(KernelObject::kThread);
  obj->refs = 2;  // the handle and the running thread
  obj->threadId = g_nextThreadId++;
  std::lock_guard<std::mutex> guard(g_syncLock);
  LiveObjects().insert(obj);
  if (flags & CREATE_SUSPENDED) {
    obj->suspended = true;
    obj->pendingStart = start;
    obj->pendingParameter = parameter;
  } else {
    StartNative(obj, start, parameter);
  }
  if (threadId) *threadId = obj->threadId;
  return obj;
}

DWORD ResumeThread(HANDLE thread) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(thread);
  if (!obj || obj->kind != KernelObject::kThread) {
    t_lastError = ERROR_INVALID_HANDLE;
    return static_cast<DWORD>(-1);
  }
  if (!obj->suspended) return 0;
  obj->suspended = false;
  StartNative(obj, obj->pendingStart, obj->pendingParameter);
  return 1;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(thread);
  if (!obj || obj->kind != KernelObject::kThread) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  obj->priority = priority;
  if (!obj->signalled) ApplyPriority(obj);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(thread);
  if (!obj || obj->kind != KernelObject::kThread) return THREAD_PRIORITY_ERROR_RETURN;
  return obj->priority;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(thread);
  if (!obj || obj->kind != KernelObject::kThread || !exitCode) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  *exitCode = obj->exitCode;
  return TRUE;
}

DWORD GetCurrentThreadId() {
  if (!t_threadId) t_threadId = g_nextThreadId++;
  return t_threadId;
}

std::thread::id ThreadOfHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(handle);
  return obj && obj->kind == KernelObject::kThread ? obj->running : std::thread::id();
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, TRUE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return WAIT_FAILED;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Noted before the wait begins, without the objects' lock: whoever is told
  // of it may look at other threads' waits.
  CThreadEndWait ends;
  if (milliseconds != 0)
    for (DWORD i = 0; i < count; ++i) ends.Add(ThreadOfHandle(handles[i]));
  std::unique_lock<std::mutex> lock(g_syncLock);
  for (;;) {
    KernelObject* objs[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
      objs[i] = Lookup(handles[i]);
      if (!objs[i]) {
        t_lastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
      }
    }
    if (waitAll) {
      bool all = true;
      for (DWORD i = 0; i < count && all; ++i) all = objs[i]->signalled;
      if (all) {
        for (DWORD i = 0; i < count; ++i) Consume(objs[i]);
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) {
        if (objs[i]->signalled) {
          Consume(objs[i]);
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    if (milliseconds == 0) return WAIT_TIMEOUT;
    thread_local std::condition_variable t_changed;
    for (DWORD i = 0; i < count; ++i) objs[i]->waiters.push_back(&t_changed);
    bool timedOut = false;
    if (milliseconds == INFINITE) {
      t_changed.wait(lock);
    } else if (t_changed.wait_until(lock, deadline) == std::cv_status::timeout &&  // NOLINT(bugprone-spuriously-wake-up-functions): the loop looks again
               std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
    }
    // Objects closed meanwhile are gone together with their lists.
    for (DWORD i = 0; i < count; ++i) {
      if (KernelObject* obj = Lookup(handles[i])) {
        auto& list = obj->waiters;
        auto it = std::find(list.begin(), list.end(), &t_changed);
        if (it != list.end()) list.erase(it);
      }
    }
    // One last look: the object may have been signalled as time ran out.
    if (timedOut) milliseconds = 0;
  }
}

BOOL CloseHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(g_syncLock);
  KernelObject* obj = Lookup(handle);
  if (!obj) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (obj->kind == KernelObject::kThread && obj->suspended) {
    // A thread that never ran is discarded with its handle, together with
    // the reference the running thread would have dropped.
    obj->suspended = false;
    --obj->refs;
  }
  // Threads still waiting for it look again, and fail when it is gone.
  WakeWaiters(obj);
  Release(obj);
  return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->mutex = new std::recursive_mutex; }

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete cs->mutex;
  cs->mutex = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) {
  cs->mutex->lock();
  NoteLockTaken();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
  if (!cs->mutex->try_lock()) return FALSE;
  NoteLockTaken();
  return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  NoteLockReleased();
  cs->mutex->unlock();
}
