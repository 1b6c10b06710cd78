/*
 * Runs calls from any thread on the thread that made the queue, by way of an invisible window
 * which that thread owns. Post stores a call and posts a message to the window; the owner's
 * message pump brings it to WindowProc, which finds the shared state in a window property and lets
 * RunPending empty the queue.
 */
#include "platform/com/Apartment.h"

#include "platform/base/Sync.h"
#include "platform/window/Window.h"

namespace {

constexpr UINT kRunCallsMessage = WM_APP + 0x3A1;
constexpr const char* kClassName = "KestruneApartmentQueue";

}  // namespace

CApartmentQueue::CApartmentQueue() : m_state(std::make_shared<State>()), m_threadId(GetCurrentThreadId()) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASS wc;
    wc.lpfnWndProc = &CApartmentQueue::WindowProc;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
  });
  m_state->window = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The window keeps the state alive while a call it runs closes the queue.
  if (m_state->window) SetProp(m_state->window, "state", new std::shared_ptr<State>(m_state));
}

CApartmentQueue::~CApartmentQueue() {
  HWND window = nullptr;
  {
    std::lock_guard lock(m_state->lock);
    m_state->closed = true;
    m_state->calls.clear();
    window = m_state->window;
    // Cleared under the lock, so no Post can still send to the window once it is being destroyed
    // below.
    m_state->window = nullptr;
  }
  if (window) {
    delete static_cast<std::shared_ptr<State>*>(RemoveProp(window, "state"));
    DestroyWindow(window);
  }
}

bool CApartmentQueue::Post(std::function<void()> call) {
  std::lock_guard lock(m_state->lock);
  if (m_state->closed || !m_state->window || m_state->calls.size() >= kCallLimit) return false;
  m_state->calls.push_back(std::move(call));
  // One wake-up message covers every call queued before it is handled.
  if (!m_state->wakePending) {
    // A thread whose message queue is full gets its wake-up with the next call.
    m_state->wakePending = PostMessage(m_state->window, kRunCallsMessage, 0, 0) != FALSE;
  }
  return true;
}

void CApartmentQueue::RunPending(State* state) {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(state->lock);
      if (state->calls.empty() || state->closed) {
        // Reset under the same lock that saw the queue empty: a Post coming next sends a new
        // message, and its call is not left lying.
        state->wakePending = false;
        return;
      }
      call = std::move(state->calls.front());
      state->calls.pop_front();
    }
    // Run without the lock, so the call may itself post to this queue or destroy it.
    call();
  }
}

LRESULT CApartmentQueue::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCallsMessage) {
    if (auto* held = static_cast<std::shared_ptr<State>*>(GetProp(hwnd, "state"))) {
      // A copy of its own, since a call may destroy the queue and with it the pointer held by the
      // window.
      std::shared_ptr<State> state = *held;
      RunPending(state.get());
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
