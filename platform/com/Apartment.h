// Calls handed to one thread: a queue that any thread posts to and that runs
// its calls on the thread that made it, whenever that thread pumps its
// messages (the user-interface thread's loop, GetMessage or PeekMessage).
// Server events reach the program's sink this way.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/Types.h"

class CApartmentQueue {
 public:
  // Made on the thread that will run the calls.
  CApartmentQueue();
  // On the same thread: calls not yet run are dropped.
  ~CApartmentQueue();
  CApartmentQueue(const CApartmentQueue&) = delete;
  CApartmentQueue& operator=(const CApartmentQueue&) = delete;

  // Any thread; false once the queue is closed, or while kCallLimit calls
  // wait (a thread that does not keep up does not make it grow without end).
  bool Post(std::function<void()> call);
  static constexpr size_t kCallLimit = 32768;
  DWORD ThreadId() const { return m_threadId; }
  bool IsValid() const { return m_state && m_state->window != nullptr; }

 private:
  struct State {
    std::mutex lock;
    std::deque<std::function<void()>> calls;
    HWND window = nullptr;
    bool closed = false;
    bool wakePending = false;
  };
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void RunPending(State* state);

  std::shared_ptr<State> m_state;
  DWORD m_threadId;
};
