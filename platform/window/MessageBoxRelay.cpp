#include "platform/window/MessageBoxRelay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadWaits.h"
#include "platform/window/Window.h"

namespace {

constexpr UINT kShowQueued = WM_APP + 0x3A2;
constexpr UINT kAlive = WM_APP + 0x3A3;
constexpr const char* kClassName = "KestruneMessageBoxRelay";
// How long a waiting worker lets the user-interface thread go without a turn
// of its loop before it stops waiting: that thread is stuck in a wait the
// relay cannot see. Far longer than any busy moment of the program.
constexpr auto kPatience = std::chrono::seconds(30);
// How often a waiting worker looks whether the loop still turns.
constexpr auto kLook = std::chrono::milliseconds(50);

enum class BoxState { kQueued, kShown, kAnswered, kLetGo };

struct QueuedBox {
  MessageBoxRequest request;
  bool question = false;  // more than one button: its answer means something
  BoxState state = BoxState::kQueued;
  int answer = 0;
};

class BoxRelay : public IMessageBoxRelay {
 public:
  bool OnBoxThread() const override {
    const DWORD thread = m_thread.load();
    return thread != 0 && GetCurrentThreadId() == thread;
  }

  bool Relay(const MessageBoxRequest& request, bool wait, int* answer) override {
    // The box thread itself cannot wait for its own loop.
    if (wait && OnBoxThread()) {
      *answer = ShowMessageBoxHere(request);
      return true;
    }
    auto box = std::make_shared<QueuedBox>();
    box->request = request;
    int buttons[3] = {IDOK, IDOK, IDOK};
    box->question = MessageBoxButtons(request.type, buttons) > 1;
    HWND window = nullptr;
    {
      std::lock_guard lock(m_lock);
      if (m_closed || !m_window) return false;
      m_queued.push_back(box);
      if (!m_showPosted) {
        m_showPosted = true;
        window = m_window;
      }
    }
    // Posted without the relay's lock: posting takes the window table's.
    if (window && !PostMessage(window, kShowQueued, 0, 0)) {
      std::lock_guard lock(m_lock);
      std::erase(m_queued, box);
      m_showPosted = false;
      return false;
    }
    if (wait) *answer = WaitForAnswer(box);
    return true;
  }

  void Install() {
    static std::once_flag registered;
    std::call_once(registered, [] {
      WNDCLASS wc;
      wc.lpfnWndProc = &WindowProc;
      wc.lpszClassName = kClassName;
      RegisterClass(&wc);
    });
    if (OnBoxThread()) return;  // installed already
    HWND window = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window) return;
    {
      std::lock_guard lock(m_lock);
      m_window = window;
      m_boxThread = std::this_thread::get_id();
      m_closed = false;
      m_showPosted = m_alivePosted = false;
    }
    m_thread = GetCurrentThreadId();
    SetThreadEndWaitObserver(&ThreadEndWaitBegins);
    SetMessageBoxRelay(this);
  }

  void Remove() {
    if (!OnBoxThread()) return;
    SetMessageBoxRelay(nullptr);
    SetThreadEndWaitObserver(nullptr);
    std::deque<std::shared_ptr<QueuedBox>> never;
    HWND window = nullptr;
    {
      std::lock_guard lock(m_lock);
      m_closed = true;
      never.swap(m_queued);
      for (const auto& box : never) box->state = BoxState::kLetGo;
      window = m_window;
      m_window = nullptr;
      m_boxThread = std::thread::id();
    }
    m_changed.notify_all();
    // Not lost: what nobody will see is written where a developer finds it.
    for (const auto& box : never) TellUnshown(box->request);
    if (window) DestroyWindow(window);
    m_thread = 0;
  }

 private:
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void ThreadEndWaitBegins();

  // The user-interface thread: the boxes one after the other, each when the
  // one before it is closed (a box asked for meanwhile waits its turn, also
  // when the loop of the box that is up takes the request to show it).
  void ShowQueued() {
    {
      std::lock_guard lock(m_lock);
      m_showPosted = false;
    }
    if (m_showing) return;
    m_showing = true;
    for (;;) {
      std::shared_ptr<QueuedBox> box;
      {
        std::lock_guard lock(m_lock);
        if (m_closed || m_queued.empty()) break;
        box = m_queued.front();
        m_queued.pop_front();
        if (box->state == BoxState::kQueued) box->state = BoxState::kShown;
      }
      const int answer = ShowMessageBoxHere(box->request);
      {
        std::lock_guard lock(m_lock);
        box->answer = answer;
        if (box->state == BoxState::kShown) box->state = BoxState::kAnswered;
      }
      m_changed.notify_all();
    }
    m_showing = false;
  }

  void NoteTurn() {
    {
      std::lock_guard lock(m_lock);
      m_alivePosted = false;
      ++m_turns;
    }
    m_changed.notify_all();
  }

  void WakeWaiting() {
    // Taken so that a worker between its look and its wait does not miss this.
    { std::lock_guard lock(m_lock); }
    m_changed.notify_all();
  }

  // The asking worker: waits for the box to close while the user-interface
  // thread turns its loop (it takes a message posted to it now and then) and
  // waits for nothing this worker must do first.
  int WaitForAnswer(const std::shared_ptr<QueuedBox>& box) {
    using Clock = std::chrono::steady_clock;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_lock);
    std::uint64_t turns = m_turns;
    Clock::time_point since = Clock::now();
    const char* why = nullptr;
    for (;;) {
      if (box->state == BoxState::kAnswered) return box->answer;
      if (m_closed || box->state == BoxState::kLetGo) break;  // the program ends: said on stderr already
      if (WaitsForThreadEnd(m_boxThread, self)) {
        why = "the user-interface thread waits for the asking thread to end";
        break;
      }
      if (!m_alivePosted && m_window) {
        m_alivePosted = true;
        HWND window = m_window;
        lock.unlock();
        const bool posted = PostMessage(window, kAlive, 0, 0);
        lock.lock();
        if (!posted) {
          why = "the user-interface thread has ended";
          break;
        }
        continue;  // looked at again: the lock was given up meanwhile
      }
      m_changed.wait_for(lock, kLook);
      const Clock::time_point now = Clock::now();
      if (m_turns != turns) {
        turns = m_turns;
        since = now;
      } else if (now - since > kPatience) {
        why = "the user-interface thread runs no loop";
        break;
      }
    }
    // A question asked of nobody is not shown later; its answer is settled
    // now. A box that only tells is still shown.
    const bool shown = box->state == BoxState::kShown;
    if (box->question && box->state == BoxState::kQueued) std::erase(m_queued, box);
    if (box->question || shown) box->state = BoxState::kLetGo;
    lock.unlock();
    if (why && box->question) {
      std::fprintf(stderr, "Kestrune: the question \"%s\" %s, as %s: taken as not answered\n",
                   box->request.text.ToUtf8().c_str(), shown ? "is left open" : "is not shown", why);
      std::fflush(stderr);
    }
    return MessageBoxCancelResult(box->request.type);
  }

  static void TellUnshown(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.ToUtf8().c_str(), request.text.ToUtf8().c_str());
    std::fflush(stderr);
  }

  std::atomic<DWORD> m_thread{0};
  std::mutex m_lock;
  std::condition_variable m_changed;
  HWND m_window = nullptr;
  std::thread::id m_boxThread;
  bool m_closed = true;
  bool m_showPosted = false;
  bool m_alivePosted = false;
  std::uint64_t m_turns = 0;
  std::deque<std::shared_ptr<QueuedBox>> m_queued;
  bool m_showing = false;  // the user-interface thread's
};

// Never destroyed: a worker may still ask while the program ends.
BoxRelay& TheRelay() {
  static BoxRelay* relay = new BoxRelay;
  return *relay;
}

LRESULT BoxRelay::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kShowQueued) {
    TheRelay().ShowQueued();
    return 0;
  }
  if (message == kAlive) {
    TheRelay().NoteTurn();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void BoxRelay::ThreadEndWaitBegins() { TheRelay().WakeWaiting(); }

}  // namespace

void InstallMessageBoxRelay() { TheRelay().Install(); }
void RemoveMessageBoxRelay() { TheRelay().Remove(); }
