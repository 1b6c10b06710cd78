// Which threads wait for which others to end. A thread that waits for
// another to end (joins it, waits for its thread handle) runs nothing else
// meanwhile: a request it was to serve for the other thread (a message box
// that thread waits to see answered) would keep both waiting for ever. The
// waits are noted here, so that whoever serves such requests can tell that
// the thread serving them waits for the asker's end, itself or through the
// threads it waits for, and let the asker go.
//
// WaitForSingleObject, WaitForMultipleObjects, WaitServingSends and a
// MsgWaitForMultipleObjects that does not wake for posted messages note their
// waits on thread handles themselves; std::thread is joined with JoinThread.
#pragma once

#include <thread>
#include <vector>

// For its scope, the calling thread waits for the threads added to end.
class CThreadEndWait {
 public:
  CThreadEndWait() = default;
  explicit CThreadEndWait(std::thread::id waited) { Add(waited); }
  ~CThreadEndWait();
  CThreadEndWait(const CThreadEndWait&) = delete;
  CThreadEndWait& operator=(const CThreadEndWait&) = delete;

  // Notes the wait (a default id is ignored) and tells the observer.
  void Add(std::thread::id waited);

 private:
  std::vector<std::thread::id> m_waited;
};

// Whether waiter waits for waited to end, itself or through a thread it waits
// for (and so on).
bool WaitsForThreadEnd(std::thread::id waiter, std::thread::id waited);

// Called whenever a thread begins to wait for another's end, on the waiting
// thread and without the registry's lock. Returns the previous observer.
using ThreadEndWaitObserver = void (*)();
ThreadEndWaitObserver SetThreadEndWaitObserver(ThreadEndWaitObserver observer);

// Joins the thread, with the wait noted. A thread that is not joinable is left alone.
void JoinThread(std::thread& thread);
