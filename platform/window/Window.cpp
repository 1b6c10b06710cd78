/*
 * Carries out the Win32 windowing calls on its own tables: window records under numeric handles,
 * one message queue for a thread, and program-wide focus, capture and cursor state. SendMessage
 * calls the procedure directly on the window's own thread; for another thread it queues the call
 * and waits, serving sends to itself meanwhile. GetMessage and PeekMessage serve such sends first,
 * then hand out posted messages, quit, paint requests and timers in that order. A host, when one
 * is set, supplies input and hears of changes to windows of its own thread. g_mutex guards the
 * window table and a queue's own mutex its cross-thread fields; a thread holding g_mutex must not
 * take a queue lock, because the posted-message filter nests them the other way round.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// Windows of one class share this entry through a shared_ptr, so a change made by SetClassLong
// reaches them all at once. The procedure is the exception: each window copies it at creation and
// may replace its own copy later.
struct ClassEntry {
  CString name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// The record behind a window handle. Callers hold it by shared_ptr, so its fields stay readable
// after the window is destroyed; only finding the handle in g_windows tells that the window still
// exists.
struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<ClassEntry> cls;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // for child windows
  HWND owner = nullptr;   // for top-level windows
  CString text;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  // Sized from the class's wndExtra and filled with zeros. GetWindowLong and SetWindowLong read
  // and write whole LONG_PTR values in it at byte offsets.
  std::vector<BYTE> extra;
  std::map<std::string, HANDLE> props;
  RECT rect;    // window rectangle: parent client coordinates, or screen for top-level windows
  // Example: a 100 by 100 child at (10, 20) with a one-pixel border has rect {10, 20, 110, 120}
  // and client {1, 1, 99, 99}, whatever its position in the parent.
  RECT client;  // client rectangle relative to the window rectangle's top-left corner
  // Follows rect while the window is neither maximized nor minimized and stands still otherwise,
  // which is what lets SW_RESTORE bring the old place back.
  RECT normal;  // restored position, for placements
  std::vector<HWND> children;  // z-order, top first
  DWORD threadId = 0;
  // Set on the whole tree before the first WM_DESTROY goes out. From then on the window takes no
  // posts and no invalidation and cannot be destroyed a second time, but sends still reach its
  // procedure.
  bool destroying = false;
  // Switched by WM_SETREDRAW. Areas invalidated while it is set are dropped, not saved up, so
  // whoever turns drawing on again has to invalidate the window to show what changed.
  bool redrawOff = false;
  bool hasUpdate = false;
  bool erase = false;
  // Asks for a WM_PAINT although no area is invalid.
  bool internalPaint = false;
  // The frame is waiting to be painted. This alone is enough to bring a WM_PAINT, even with no
  // client area to update.
  bool ncPending = false;
  // One bounding rectangle, in client coordinates, around everything invalid. Its value means
  // something only while hasUpdate is set.
  RECT update;
  bool hasShape = false;
  // Rectangles in window coordinates that together make up the shape, looked at only while
  // hasShape is set. With hasShape set and the list empty, no point lies inside the window.
  std::vector<RECT> shape;
};

// One send from thread to thread, held by both sides. The answer fields are written under the
// sender's mutex, because the sender waits for them on its own queue's condition variable.
struct SentMessage {
  MSG msg;
  LRESULT result = 0;
  bool done = false;
  bool refused = false;
  struct ThreadQueue* sender = nullptr;
  // Keeps the sender's queue in being for as long as the receiver may still write an answer
  // through the plain pointer above.
  std::shared_ptr<struct ThreadQueue> senderHold;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
  // Renewed whenever the timer is set or taken. Between timers due at the same instant the lower
  // number wins, so they take turns and none shuts out the others.
  std::uint64_t seq = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  int id = 0;
  HOOKPROC proc = nullptr;
};

// A thread's message queue. Other threads reach the fields down to paintHint and must hold m for
// them; those below belong to the owning thread alone and are used without a lock.
struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex m;
  // Serves two kinds of wait: the owner waiting for new work, and the owner waiting for the answer
  // to a send of its own. Hence notify_all and a predicate at each wait.
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  // A flag and not a queued message, so that WM_QUIT comes out only after the posted messages that
  // pass the filter.
  bool quit = false;
  int quitCode = 0;
  // Set when the thread ends. PostMessage and SendMessage test it under m and fail, where a send
  // would otherwise wait for a thread that no longer answers.
  bool closed = false;
  bool paintHint = false;  // set from other threads that invalidate windows of this one
  // Owner-thread state.
  std::vector<Timer> timers;
  std::uint64_t timerSeq = 0;
  std::vector<Hook> hooks;  // newest first
  // Bit 0x80 says the key is down, bit 0x01 flips with each fresh press. The state is that of the
  // messages taken so far, which may lag behind the keyboard itself.
  BYTE keyState[256] = {};
  MSG lastMessage;
  // A stack of the messages being handled, innermost last, since a procedure may send further
  // messages before it returns.
  std::vector<MSG> current;
  // How many sends from other threads are running at this moment, one inside the other.
  // InSendMessage reads it.
  int sendDepth = 0;
};

// Recursive because code holding it calls helpers such as Find, IsChild and GetAncestor, which
// lock it again. It is released before a window procedure or hook is called: the procedure may
// wait for another thread, and that thread may need this lock.
std::recursive_mutex g_mutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<Wnd>> g_windows;
std::map<std::string, std::shared_ptr<ClassEntry>> g_classes;  // by lower-case name
std::vector<HWND> g_topLevel;                                   // z-order, top first
// Weak, so that the table does not keep a queue alive past its thread; the thread's own holder
// owns it.
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> g_queues;
std::uintptr_t g_nextHandle = 0x10020;
std::uintptr_t g_nextHook = 0x20000;
std::uintptr_t g_nextDefer = 0x30000;
IWindowHost* g_host = nullptr;
HWND g_locked = nullptr;
DefaultPainters g_painters;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HCURSOR g_cursor = nullptr;
POINT g_cursorPos;
BYTE g_asyncKeys[256] = {};
const Clock::time_point g_start = Clock::now();
// A handle without a Wnd behind it, so Find fails for it. Calls that accept the desktop test for
// it before they look anything up.
const HWND g_desktop = reinterpret_cast<HWND>(std::uintptr_t{0x10010});
RECT g_screen{0, 0, 1280, 1024};

// Milliseconds since the program started, cut to 32 bits, so the count wraps to zero after about
// 49.7 days. Differences between two ticks stay right across the wrap; plain comparisons do not.
DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

std::string LowerName(LPCSTR s) {
  std::string r = s ? s : "";
  for (char& c : r) c = Cp1252ToLower(c);
  return r;
}

// The pointer returned keeps the record alive but not the window. After anything that sends a
// message, the handle has to be looked up again before the window is taken to exist.
std::shared_ptr<Wnd> Find(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}

std::shared_ptr<Wnd> FindOrFail(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The queue of the calling thread; it lives until the thread ends, and then
// refuses whatever other threads still wanted it to run.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // Runs when the thread ends. Closing the queue and taking its waiting sends happen under one
  // lock, so a send is either in the list refused here or sees closed and fails. The senders are
  // answered after that lock is released, as each answer takes the sender's own lock.
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> refused;
    {
      std::lock_guard lock(queue->m);
      queue->closed = true;
      refused.swap(queue->incoming);
    }
    for (auto& s : refused) {
      std::lock_guard lock(s->sender->m);
      s->refused = true;
      s->done = true;
      s->sender->cv.notify_all();
    }
    std::lock_guard lock(g_mutex);
    g_queues.erase(queue->threadId);
  }
};
thread_local QueueHolder t_queue;

// Makes the queue on a thread's first use of the windowing calls. Until then QueueOf finds nothing
// for that thread and messages cannot be posted to it.
ThreadQueue* CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    std::lock_guard lock(g_mutex);
    g_queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return t_queue.queue.get();
}

// Null for a thread that has no queue or has ended. The pointer keeps the queue itself alive, but
// its thread may end meanwhile, so a caller that adds to it tests closed under the queue's lock.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  std::lock_guard lock(g_mutex);
  auto it = g_queues.find(threadId);
  return it == g_queues.end() ? nullptr : it->second.lock();
}

// The host's thread sleeps inside the host's event wait, where the condition variable does not
// reach it; other threads sleep on the variable. Both are signalled, so the caller need not know
// which kind it is waking.
void WakeQueue(ThreadQueue* q) {
  q->cv.notify_all();
  if (g_host && g_host->HostThreadId() == q->threadId) g_host->Wake();
}

// The host hears only of windows made on its own thread. For others this gives null and the
// callers leave the host out.
IWindowHost* HostFor(const Wnd& w) { return g_host && g_host->HostThreadId() == w.threadId ? g_host : nullptr; }

POINT ClientScreenOrigin(HWND hwnd);

// Climbs from parent to parent, adding each client origin. Example: a child at (10, 20), in a
// parent at screen (100, 100) whose client area starts at (4, 22), lies at (114, 142).
POINT WindowScreenOrigin(const Wnd& w) {
  POINT p{w.rect.left, w.rect.top};
  if (w.parent && w.parent != g_desktop) {
    POINT o = ClientScreenOrigin(w.parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

POINT ClientScreenOrigin(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return POINT{};
  POINT p = WindowScreenOrigin(*w);
  return POINT{p.x + w->client.left, p.y + w->client.top};
}

// The z-order list the window belongs in, or null when its parent is gone. The pointer leads into
// shared state, so g_mutex must be held for as long as it is used.
std::vector<HWND>* SiblingList(Wnd& w) {
  if (w.parent && w.parent != g_desktop) {
    auto p = Find(w.parent);
    return p ? &p->children : nullptr;
  }
  return &g_topLevel;
}

// Finds the list through the window's present parent. It must therefore run before parent is
// changed, or the handle stays behind in the old list.
void Unlink(Wnd& w) {
  if (auto* list = SiblingList(w)) list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
}

// Asks for the style and a parent both: a window with WS_CHILD but no parent is handled as
// top-level, which keeps the code that climbs parents off a null handle.
bool IsChildStyle(const Wnd& w) { return (w.style & WS_CHILD) && w.parent; }

// Such a window gets no frame of its own: NonClientInsets gives zero widths for it, so its client
// area fills the window rectangle.
bool DecoratedTopLevel(const Wnd& w) { return !(w.style & WS_CHILD) && (w.exStyle & WS_EX_APPWINDOW); }

void PushCurrent(ThreadQueue* q, const MSG& m) { q->current.push_back(m); }
void PopCurrent(ThreadQueue* q) { q->current.pop_back(); }

// Copies the procedure out under the lock and calls it with the lock released, so it may create,
// destroy and send freely. The message goes on the current stack for the length of the call. An
// unknown window gives 0.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == g_windows.end()) return 0;
    proc = it->second->proc;
  }
  ThreadQueue* q = CurrentQueue();
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = g_cursorPos;
  PushCurrent(q, m);
  // Takes the message off the stack on the way out, also when the procedure leaves by an
  // exception.
  struct Pop {
    ThreadQueue* q;
    ~Pop() { PopCurrent(q); }
  } pop{q};
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Writes the answer under the sender's lock, the same one under which the sender tests done.
// Without it the signal could fall between that test and the wait, and the sender would sleep on.
void Complete(const std::shared_ptr<SentMessage>& s, LRESULT result, bool refused) {
  std::lock_guard lock(s->sender->m);
  s->result = result;
  s->refused = refused;
  s->done = true;
  s->sender->cv.notify_all();
}

// Runs the sends other threads queued for this one.
void ServeIncoming(ThreadQueue* q) {
  // One send at a time, with the lock released during the call: the procedure may itself send and
  // come back here for later entries. The loop ends only when the list is empty, so sends that
  // arrive meanwhile are run too.
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard lock(q->m);
      if (q->incoming.empty()) return;
      s = q->incoming.front();
      q->incoming.pop_front();
    }
    // The window may have gone since the send was queued. The sender is told of a refusal, which
    // it can tell apart from a procedure that answered 0.
    if (!Find(s->msg.hwnd)) {
      Complete(s, 0, true);
      continue;
    }
    q->sendDepth++;
    LRESULT r = CallProc(s->msg.hwnd, s->msg.message, s->msg.wParam, s->msg.lParam);
    q->sendDepth--;
    Complete(s, r, false);
  }
}

// Picks the sends out under the queue's lock and answers them after releasing it, because Complete
// locks the sender's queue and two queue locks are not to be held together.
void RefuseSendsFor(HWND hwnd, DWORD threadId) {
  auto q = QueueOf(threadId);
  if (!q) return;
  std::vector<std::shared_ptr<SentMessage>> refused;
  {
    std::lock_guard lock(q->m);
    for (auto it = q->incoming.begin(); it != q->incoming.end();) {
      if ((*it)->msg.hwnd == hwnd) {
        refused.push_back(*it);
        it = q->incoming.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : refused) Complete(s, 0, true);
}

// Calls the newest hook of the kind on the calling thread and no other; older ones run only if
// that hook passes the call on with CallNextHookEx. A result of 0 may mean no hook or a hook's
// answer, and called tells the two apart.
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* called = nullptr) {
  ThreadQueue* q = CurrentQueue();
  for (auto& h : q->hooks) {
    if (h.id == idHook) {
      if (called) *called = true;
      return h.proc(code, wParam, lParam);
    }
  }
  if (called) *called = false;
  return 0;
}

// A window filter also lets through messages for its descendants at any depth. Limits of 0 and 0
// let every message number through.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (minMsg == 0 && maxMsg == 0) return true;
  return m.message >= minMsg && m.message <= maxMsg;
}

// Runs when a message is taken and not when it is posted, so that GetKeyState agrees with the
// message in hand however much input is still queued behind it.
void NoteKeyState(ThreadQueue* q, const MSG& m) {
  auto press = [&](int vk, bool down) {
    if (down) {
      // Flips the toggle only when the key goes from up to down, so auto-repeat leaves it alone.
      // From 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next
      // press 0x80.
      if (!(q->keyState[vk] & 0x80)) q->keyState[vk] ^= 1;
      q->keyState[vk] |= 0x80;
    } else {
      q->keyState[vk] &= static_cast<BYTE>(~0x80);
    }
  };
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      press(static_cast<int>(m.wParam & 0xff), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      press(static_cast<int>(m.wParam & 0xff), false);
      break;
    default:
      // These mouse messages carry the buttons, Shift and Control in wParam, so the table is put
      // right from them even when this thread did not see the key messages.
      if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) {
        press(VK_LBUTTON, m.wParam & MK_LBUTTON);
        press(VK_RBUTTON, m.wParam & MK_RBUTTON);
        press(VK_MBUTTON, m.wParam & MK_MBUTTON);
        press(VK_SHIFT, m.wParam & MK_SHIFT);
        press(VK_CONTROL, m.wParam & MK_CONTROL);
      }
  }
}

bool NeedsPaint(const Wnd& w) {
  return (w.hasUpdate || w.internalPaint || w.ncPending) && !w.redrawOff && !w.destroying;
}

// Parents before children, top of the z-order first.
HWND FindPaintWindow(const std::vector<HWND>& list, DWORD threadId, HWND filter) {
  // The caller holds g_mutex, which is why the table is read directly and the lists are walked
  // without a copy.
  for (HWND h : list) {
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == g_windows.end()) continue;
    Wnd& w = *it->second;
    // A hidden window is passed over with everything inside it, since none of it can be seen.
    if (!(w.style & WS_VISIBLE)) continue;
    if (w.threadId == threadId && NeedsPaint(w) && (!filter || filter == h || IsChild(filter, h))) return h;
    // Goes down even into windows of other threads, because their children may belong to this one.
    if (HWND c = FindPaintWindow(w.children, threadId, filter)) return c;
  }
  return nullptr;
}

// Takes the oldest message that fits and leaves those passed over in their order. With remove
// false the message stays queued and is found again by the next call.
bool TakePosted(ThreadQueue* q, MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove) {
  std::lock_guard lock(q->m);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    // A message without a window belongs to the thread, so it fits only when the caller asks for
    // no particular window.
    bool ok = it->hwnd ? MatchesFilter(*it, hwnd, minMsg, maxMsg)
                       : (hwnd == nullptr && ((minMsg == 0 && maxMsg == 0) ||
                                              (it->message >= minMsg && it->message <= maxMsg)));
    if (!ok) continue;
    *out = *it;
    if (remove) q->posted.erase(it);
    return true;
  }
  return false;
}

bool InRange(UINT message, UINT minMsg, UINT maxMsg) {
  return (minMsg == 0 && maxMsg == 0) || (message >= minMsg && message <= maxMsg);
}

// Takes the next message in the order: posted, quit, paint, timer.
bool Retrieve(ThreadQueue* q, MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags) {
  const bool remove = flags & PM_REMOVE;
  if (TakePosted(q, out, hwnd, minMsg, maxMsg, remove)) {
    if (remove) {
      NoteKeyState(q, *out);
      q->lastMessage = *out;
    }
    return true;
  }
  {
    std::lock_guard lock(q->m);
    // The filters are not applied to quitting, so a loop that waits for only a few messages still
    // learns that it should end.
    if (q->quit) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(q->quitCode);
      out->time = TickNow();
      // WM_QUIT is handed out once. An inner loop that takes it has to call PostQuitMessage again,
      // or the loop around it runs on.
      if (remove) q->quit = false;
      return true;
    }
    // Cleared before the search for a window to paint. An invalidation from another thread during
    // the search sets it again, and the next wait then returns at once.
    q->paintHint = false;
  }
  if (InRange(WM_PAINT, minMsg, maxMsg)) {
    HWND h = nullptr;
    {
      std::lock_guard lock(g_mutex);
      h = FindPaintWindow(g_topLevel, q->threadId, hwnd);
    }
    if (h) {
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      out->time = TickNow();
      out->pt = g_cursorPos;
      // Nothing is taken off a queue here: WM_PAINT is made from the window's state and comes
      // again until that state is cleared, by TakePendingPaint for instance.
      if (remove) q->lastMessage = *out;
      return true;
    }
  }
  if (InRange(WM_TIMER, minMsg, maxMsg) && !q->timers.empty()) {
    auto now = Clock::now();
    Timer* best = nullptr;
    for (auto& t : q->timers) {
      if (t.due > now) continue;
      if (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd)) continue;
      // The timer longest overdue goes first; at equal times the lower seq decides.
      if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    if (best) {
      *out = MSG{};
      out->hwnd = best->hwnd;
      out->message = WM_TIMER;
      out->wParam = best->id;
      out->lParam = reinterpret_cast<LPARAM>(best->proc);
      out->time = TickNow();
      out->pt = g_cursorPos;
      if (remove) {
        // Counts from now and not from the time it was due, so a late timer fires once and not in
        // a burst. A 100 ms timer due at 1000 but taken at 1350 is next due at 1450.
        best->due = now + std::chrono::milliseconds(best->elapse);
        best->seq = ++q->timerSeq;
        q->lastMessage = *out;
      }
      return true;
    }
  }
  return false;
}

// Gives time_point::max() when there are no timers, which the waiting code reads as no deadline.
Clock::time_point NextTimerDue(ThreadQueue* q) {
  Clock::time_point due = Clock::time_point::max();
  for (auto& t : q->timers) due = std::min(due, t.due);
  return due;
}

// Blocks until something may have arrived for this thread, or the deadline.
void WaitForWork(ThreadQueue* q, Clock::time_point deadline) {
  auto now = Clock::now();
  if (deadline <= now) return;
  if (g_host && g_host->HostThreadId() == q->threadId) {
    DWORD ms = INFINITE;
    if (deadline != Clock::time_point::max()) {
      // The cast drops fractions, so one is added to avoid waking too soon: with 2.4 ms left the
      // wait is 3 ms. A wait of 2 would return before the timer is due and go round again.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      // The upper limit keeps a long finite wait from turning into INFINITE, or from being cut
      // down in the cast to DWORD.
      ms = static_cast<DWORD>(std::min<long long>(left, 0x7fffffff));
    }
    g_host->ProcessEvents(ms);
    return;
  }
  std::unique_lock lock(q->m);
  // Guards against wake-ups without cause and against signals sent before the wait began. The
  // paint hint has to be part of it because an invalid area lives in the window table, not in this
  // queue.
  auto ready = [&] { return !q->posted.empty() || !q->incoming.empty() || q->quit || q->paintHint; };
  if (deadline == Clock::time_point::max())
    q->cv.wait(lock, ready);
  else
    q->cv.wait_until(lock, deadline, ready);
}

// Clips the area to the client rectangle and joins it to the one already waiting. The result is a
// bounding box: {0, 0, 10, 10} and {90, 90, 100, 100} become {0, 0, 100, 100}. A request to erase
// stays set until the area is painted or validated, even if later calls do not ask for it. Callers
// hold g_mutex.
void Invalidate(Wnd& w, const RECT* rect, bool erase) {
  if (w.destroying || w.redrawOff) return;
  RECT r{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
  if (rect) IntersectRect(&r, &r, rect);
  if (IsRectEmpty(&r)) return;
  if (w.hasUpdate)
    UnionRect(&w.update, &w.update, &r);
  else
    w.update = r;
  w.hasUpdate = true;
  if (erase) w.erase = true;
}

// The calling thread finds its own invalid windows when it next asks for a message, so at most the
// host needs waking. Another thread may be asleep and gets the flag as well as the signal. It
// takes a queue lock, so g_mutex must be free by now.
void HintPaint(DWORD threadId) {
  if (threadId == GetCurrentThreadId()) {
    if (g_host && g_host->HostThreadId() == threadId) g_host->Wake();
    return;
  }
  if (auto q = QueueOf(threadId)) {
    {
      std::lock_guard lock(q->m);
      q->paintHint = true;
    }
    WakeQueue(q.get());
  }
}

// Every window from this one up to its top-level window must be visible; owners are not asked. A
// null handle passes, which is why IsWindowVisible looks the window up as well.
bool IsVisibleChain(HWND hwnd) {
  while (hwnd && hwnd != g_desktop) {
    auto w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    hwnd = IsChildStyle(*w) ? w->parent : nullptr;
  }
  return true;
}

void NotifyHost(HWND hwnd, unsigned changes) {
  auto w = Find(hwnd);
  if (!w) return;
  if (auto* host = HostFor(*w)) host->WindowChanged(hwnd, changes);
}

// Takes the window out of its list first, so it does not count as its own neighbour, then puts it
// back. An ordinary window sent to HWND_TOP goes below the leading topmost ones: with two topmost
// windows and one ordinary in the list, it becomes the third of four. When after names a window,
// this one goes directly below it, or to the top if that window is not a sibling. Callers hold
// g_mutex.
void InsertZ(Wnd& w, HWND after) {
  auto* list = SiblingList(w);
  if (!list) return;
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
  if (after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto firstNonTopmost = [&] {
    auto it = list->begin();
    // The topmost style was updated just above, so a window that has now become topmost goes to
    // the very front.
    if (w.exStyle & WS_EX_TOPMOST) return it;
    while (it != list->end()) {
      auto o = g_windows.find(reinterpret_cast<std::uintptr_t>(*it));
      if (o == g_windows.end() || !(o->second->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
    return it;
  };
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list->insert(firstNonTopmost(), w.hwnd);
  } else if (after == HWND_BOTTOM) {
    list->push_back(w.hwnd);
  } else {
    auto it = std::find(list->begin(), list->end(), after);
    if (it == list->end())
      list->insert(firstNonTopmost(), w.hwnd);
    else
      list->insert(it + 1, w.hwnd);
  }
}

// Destroys nothing: it lists the window and all its descendants, parents before children and
// siblings in z-order. Read backwards the list has children first, which destruction needs;
// enumeration and repainting use it forwards.
void DestroyTree(HWND hwnd, std::vector<HWND>& order) {
  auto w = Find(hwnd);
  if (!w) return;
  order.push_back(hwnd);
  std::vector<HWND> kids;
  {
    std::lock_guard lock(g_mutex);
    kids = w->children;
  }
  for (HWND c : kids) DestroyTree(c, order);
}

// Tries the parts from the inside out: client area, scroll bars, caption, then the sizing edges.
// Whatever is left inside the window rectangle is HTBORDER.
LRESULT DefaultHitTest(HWND hwnd, POINT screen) {
  auto w = Find(hwnd);
  if (!w) return HTNOWHERE;
  POINT o = WindowScreenOrigin(*w);
  RECT wr{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  RECT cr = w->client;
  OffsetRect(&cr, o.x, o.y);
  if (PtInRect(&cr, screen)) return HTCLIENT;
  for (int bar : {SB_VERT, SB_HORZ}) {
    ScrollBarLayout l = GetScrollBarLayout(hwnd, bar);
    POINT local{screen.x - o.x, screen.y - o.y};
    if (l.visible && PtInRect(&l.bar, local)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  // The scroll bar styles are masked out so that right and bottom are border widths alone;
  // otherwise 16 pixels of scroll bar would be counted as edge.
  RECT ins = NonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle, DecoratedTopLevel(*w));
  // The top inset is border plus caption and the bottom one border only, so their difference is
  // the caption height. With a sizing frame that is 22 - 4 = 18 rows directly above the client
  // area.
  if ((w->style & WS_CAPTION) == WS_CAPTION && screen.y >= cr.top - (ins.top - ins.bottom) && screen.y < cr.top &&
      screen.x >= cr.left && screen.x < cr.right) {
    // The close box where the caption painter draws it: a square at the
    // caption's right end, inside the frame and two pixels in.
    const int h = (w->exStyle & WS_EX_TOOLWINDOW) ? 15 : 18;
    // Takes the sunken edge widths off again to get the outer frame: a sizing frame with a client
    // edge has an inset of 6, of which 4 are frame.
    const int frame = ins.left - ((w->exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((w->exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    const LONG right = wr.right - frame, top = wr.top + frame;
    if ((w->style & WS_SYSMENU) && screen.x >= right - h + 1 && screen.x < right - 2 && screen.y >= top + 2 &&
        screen.y < top + h - 3)
      return HTCLOSE;
    return HTCAPTION;
  }
  if (w->style & WS_THICKFRAME) {
    // Corners reach 16 pixels along both sides, far more than the border is thick, so that they
    // are easy to hit. This is why they are tested before the plain edges.
    const int corner = 16;
    bool left = screen.x < wr.left + ins.left, right = screen.x >= wr.right - ins.right;
    // The top edge is measured with the bottom inset, since the top inset includes the caption.
    bool top = screen.y < wr.top + ins.bottom, bottom = screen.y >= wr.bottom - ins.bottom;
    bool nearLeft = screen.x < wr.left + corner, nearRight = screen.x >= wr.right - corner;
    bool nearTop = screen.y < wr.top + corner, nearBottom = screen.y >= wr.bottom - corner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return HTBORDER;
}

bool InShape(const Wnd& w, POINT windowPoint) {
  if (!w.hasShape) return true;
  for (auto& r : w.shape)
    if (PtInRect(&r, windowPoint)) return true;
  return false;
}

// Goes down to the innermost window under the point, topmost first. A disabled child is passed
// over, so the point falls to a sibling below it or to the parent; a disabled top-level window is
// still returned.
HWND ChildFromScreenPoint(const std::vector<HWND>& list, POINT screen, bool topLevel) {
  for (HWND h : list) {
    auto w = Find(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    POINT o = WindowScreenOrigin(*w);
    RECT wr{o.x, o.y, o.x + w->rect.right - w->rect.left, o.y + w->rect.bottom - w->rect.top};
    if (!PtInRect(&wr, screen) || !InShape(*w, POINT{screen.x - o.x, screen.y - o.y})) continue;
    if (!topLevel && (w->style & WS_DISABLED)) continue;
    std::vector<HWND> kids;
    {
      std::lock_guard lock(g_mutex);
      kids = w->children;
    }
    if (HWND c = ChildFromScreenPoint(kids, screen, false)) return c;
    return h;
  }
  return nullptr;
}

struct DeferredPos {
  HWND hwnd, after;
  int x, y, cx, cy;
  UINT flags;
};
// Batches opened by BeginDeferWindowPos and not yet applied, under the number that serves as their
// handle.
std::map<std::uintptr_t, std::vector<DeferredPos>> g_deferred;

}  // namespace

// ---- Host seam -------------------------------------------------------------

void SetWindowHost(IWindowHost* host) { g_host = host; }

// For the calling thread's timers: 0 when one is already due, 0xFFFFFFFF when there are none.
// Other values are rounded up, so that a wait of that length does not end before the timer is due.
DWORD MillisecondsToNextTimer() {
  ThreadQueue* q = CurrentQueue();
  auto due = NextTimerDue(q);
  if (due == Clock::time_point::max()) return 0xFFFFFFFF;
  auto now = Clock::now();
  if (due <= now) return 0;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1);
}
IWindowHost* GetWindowHost() { return g_host; }
void SetDefaultPainters(const DefaultPainters& painters) { g_painters = painters; }

// Puts input into the same queue as posted messages, which keeps them in order of arrival. ch
// travels in lPrivate, and TranslateMessage later makes the character message from it. The cursor
// position is noted even if the window no longer exists.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint, DWORD ch) {
  g_cursorPos = screenPoint;
  auto w = Find(hwnd);
  if (!w) return;
  auto q = QueueOf(w->threadId);
  if (!q) return;
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = screenPoint;
  m.lPrivate = ch;
  {
    std::lock_guard lock(q->m);
    q->posted.push_back(m);
  }
  WakeQueue(q.get());
}

void SetAsyncKeyDown(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  g_asyncKeys[vk] = down ? 0x80 : 0;
}

void NoteCursorPos(POINT screenPoint) { g_cursorPos = screenPoint; }

// The client rectangle measured from the window's corner, so its left and top are the frame
// widths. GetClientRect, by contrast, starts at (0, 0).
RECT GetClientOffsetRect(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->client : RECT{};
}

bool IsDecoratedTopLevel(HWND hwnd) {
  auto w = Find(hwnd);
  return w && DecoratedTopLevel(*w);
}

// False means the window has no shape and is a full rectangle. True with no call to visit means a
// shape that is empty.
bool GetWindowShape(HWND hwnd, std::function<void(const RECT&)> visit) {
  auto w = Find(hwnd);
  if (!w || !w->hasShape) return false;
  for (auto& r : w->shape) visit(r);
  return true;
}

void SetWindowShape(HWND hwnd, const RECT* rects, int count, bool hasShape, BOOL redraw) {
  auto w = Find(hwnd);
  if (!w) return;
  {
    std::lock_guard lock(g_mutex);
    w->hasShape = hasShape;
    // Without a shape the count is ignored and the list emptied, so rects may be null in that
    // case.
    w->shape.assign(rects, rects + (hasShape ? count : 0));
  }
  NotifyHost(hwnd, kChangeRegion);
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// The one source of frame widths for WM_NCCALCSIZE, hit testing and AdjustWindowRectEx, which must
// agree to the pixel. Example: a sizing frame with a caption and a vertical scroll bar gives 4 on
// the left, 4 + 18 = 22 on top, 4 + 16 = 20 on the right and 4 at the bottom.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool decoratedTopLevel) {
  RECT r{};  // left, top, right, bottom widths
  if (decoratedTopLevel) return r;
  int b = 0;
  if (style & WS_THICKFRAME)
    b = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = 3;
  else if (style & WS_BORDER)
    b = 1;
  if (exStyle & WS_EX_CLIENTEDGE) b += 2;
  if (exStyle & WS_EX_STATICEDGE) b += 1;
  r = RECT{b, b, b, b};
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be there; testing for
  // either would give a caption to a window that has only a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += (exStyle & WS_EX_TOOLWINDOW) ? 15 : 18;
  if (style & WS_VSCROLL) r.right += 16;
  if (style & WS_HSCROLL) r.bottom += 16;
  return r;
}

// ---- Classes ---------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(g_mutex);
  // Classes are kept under the lower-case name, so names differing only in case are one class. The
  // name as given is kept in the entry for GetClassName.
  std::string key = LowerName(wc->lpszClassName);
  if (g_classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<ClassEntry>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // A negative size is taken as none, because it later becomes the length of a vector.
  c->wndExtra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  g_classes[key] = c;
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  std::lock_guard lock(g_mutex);
  auto it = g_classes.find(LowerName(className));
  if (it == g_classes.end()) return FALSE;
  for (auto& [h, w] : g_windows)
    if (w->cls == it->second) return FALSE;  // still in use
  g_classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
  std::lock_guard lock(g_mutex);
  auto it = g_classes.find(LowerName(className));
  if (it == g_classes.end() || !out) return FALSE;
  const ClassEntry& c = *it->second;
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbWndExtra = c.wndExtra;
  out->hInstance = c.instance;
  out->hIcon = c.icon;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszClassName = c.name;
  return TRUE;
}

// Copies at most maxCount - 1 characters and ends them with a zero: with room for 4, the name
// Button comes back as But and the result is 3.
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
  auto w = FindOrFail(hwnd);
  if (!w || !buffer || maxCount <= 0) return 0;
  int n = std::min(maxCount - 1, w->cls->name.GetLength());
  std::memcpy(buffer, w->cls->name.GetString(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

DWORD GetClassLong(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard lock(g_mutex);
  switch (index) {
    case GCL_STYLE:
      return w->cls->style;
    case GCL_HBRBACKGROUND:
      return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->background));
    case GCL_HCURSOR:
      return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->cursor));
  }
  return 0;
}

// Changes the entry shared by the class, so windows that already exist are affected too. An index
// not listed changes nothing and gives 0.
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard lock(g_mutex);
  DWORD old = 0;
  switch (index) {
    case GCL_STYLE:
      old = w->cls->style;
      w->cls->style = static_cast<UINT>(value);
      break;
    case GCL_HBRBACKGROUND:
      old = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->background));
      w->cls->background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(static_cast<DWORD>(value)));
      break;
    case GCL_HCURSOR:
      old = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w->cls->cursor));
      w->cls->cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(static_cast<DWORD>(value)));
      break;
  }
  return old;
}

// Builds the class name from the four attributes, so asking again for the same combination finds
// the same class. The lock is held from the look-up to the registration, or two threads could both
// find the name free. The text returned belongs to the class entry, since the local name ends with
// the call.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  CString name = CString::Formatted("Afx:%x:%llx:%llx:%llx", classStyle,
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(cursor)),
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(background)),
                                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(icon)));
  std::lock_guard lock(g_mutex);
  auto it = g_classes.find(LowerName(name));
  if (it != g_classes.end()) return it->second->name;
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return g_classes[LowerName(name)]->name;
}

// ---- Creation and destruction ----------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  // The queue has to exist before the window does, so that other threads can send to the window as
  // soon as it is in the table.
  ThreadQueue* q = CurrentQueue();
  auto w = std::make_shared<Wnd>();
  {
    std::lock_guard lock(g_mutex);
    auto it = g_classes.find(LowerName(className));
    if (it == g_classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (parent && parent != g_desktop && !g_windows.count(reinterpret_cast<std::uintptr_t>(parent))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if ((style & WS_CHILD) && (!parent || parent == g_desktop)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w->cls = it->second;
    w->proc = w->cls->proc;
    w->extra.assign(static_cast<size_t>(w->cls->wndExtra), 0);
    w->hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;  // never reused
    // Visibility is held back until the end, where ShowWindow makes the window visible with the
    // proper messages. The CREATESTRUCT still shows the style as it was asked for.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->text = windowName ? windowName : "";
    w->threadId = q->threadId;
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = reinterpret_cast<LONG_PTR>(menuOrId);
    } else if (parent && parent != g_desktop) {
      // An owner is always a top-level window: if a child is given, the root above it becomes the
      // owner.
      HWND root = GetAncestor(parent, GA_ROOT);
      w->owner = root ? root : parent;
    }
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    if (x == CW_USEDEFAULT) {
      // A top-level window the program does not place starts in the middle of
      // the screen, where the window manager would put it too.
      x = y = 0;
      if (!IsChildStyle(*w)) {
        // A 640 by 480 window on a screen of 1280 by 1024 starts at (320, 272). A window larger
        // than the screen starts at the screen's corner, not to the left of it or above. The y
        // passed in is ignored once x is CW_USEDEFAULT.
        x = g_screen.left + std::max(0, (static_cast<int>(g_screen.right - g_screen.left) - width) / 2);
        y = g_screen.top + std::max(0, (static_cast<int>(g_screen.bottom - g_screen.top) - height) / 2);
      }
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->normal = w->rect;
    // Provisional: the whole window counts as client area until WM_NCCALCSIZE has been answered
    // further down.
    w->client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    g_windows[reinterpret_cast<std::uintptr_t>(w->hwnd)] = w;
    if (IsChildStyle(*w)) {
      // A new child goes to the bottom of its siblings, so those made earlier lie above it; a
      // top-level window goes to the top.
      g_windows[reinterpret_cast<std::uintptr_t>(parent)]->children.push_back(w->hwnd);
    } else {
      InsertZ(*w, HWND_TOP);
    }
  }
  HWND hwnd = w->hwnd;
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  CBT_CREATEWND cbt{&cs, HWND_TOP};
  // The hook runs before the first message, with the window already in the table, so it can use
  // the handle, for example to replace the procedure. If it answers other than 0, the window is
  // removed without WM_DESTROY, as it had not been told of its creation.
  if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) != 0) {
    std::lock_guard lock(g_mutex);
    Unlink(*w);
    g_windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
    return nullptr;
  }
  if (auto* host = HostFor(*w)) host->WindowCreated(hwnd);
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  {
    RECT r = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    std::lock_guard lock(g_mutex);
    // The answer is in the parent's coordinates, or the screen's for a top-level window;
    // subtracting the window's corner makes it an offset that stays right when the window moves.
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  }
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The handlers of WM_CREATE may have destroyed the window. The record in w is still readable
  // then, but the handle must not be given out.
  if (!IsWindow(hwnd)) return nullptr;
  NotifyHost(hwnd, kChangeGeometry | kChangeFrame);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
  if (IsChildStyle(*w) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    // The notice climbs through the ancestors and stops at the first one that is not a child or
    // has WS_EX_NOPARENTNOTIFY; that one still receives it.
    for (HWND p = w->parent; p;) {
      auto pw = Find(p);
      if (!pw) break;
      SendMessage(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<unsigned>(w->id)),
                  reinterpret_cast<LPARAM>(hwnd));
      if (!IsChildStyle(*pw) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
      p = pw->parent;
    }
  }
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// The order matters. The hook may refuse; owned windows go; the parent is told; the window is
// hidden; the tree is marked; capture and focus are taken away. Then WM_DESTROY goes from the
// parent down, while the whole tree still exists, and WM_NCDESTROY with the removal from the table
// goes from the children up.
BOOL DestroyWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w || w->destroying) return FALSE;
  // Only the thread that made a window destroys it.
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0) != 0) return FALSE;
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    // Collected first and destroyed afterwards, because each destruction changes the table being
    // walked.
    std::lock_guard lock(g_mutex);
    for (auto& [h, o] : g_windows)
      if (o->owner == hwnd && !o->destroying) owned.push_back(o->hwnd);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (IsChildStyle(*w) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && Find(w->parent))
    SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<unsigned>(w->id)),
                reinterpret_cast<LPARAM>(hwnd));
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<HWND> order;
  DestroyTree(hwnd, order);
  for (HWND h : order)
    if (auto x = Find(h)) x->destroying = true;
  if (g_capture && std::find(order.begin(), order.end(), g_capture) != order.end()) ReleaseCapture();
  if (g_focus && std::find(order.begin(), order.end(), g_focus) != order.end()) {
    HWND p = IsChildStyle(*w) ? w->parent : nullptr;
    // Cleared before SetFocus, so that the window being destroyed is not sent WM_KILLFOCUS as the
    // one losing the focus.
    g_focus = nullptr;
    if (p && IsWindow(p)) SetFocus(p);
  }
  if (g_active == hwnd) g_active = nullptr;
  for (HWND h : order) SendMessage(h, WM_DESTROY, 0, 0);  // parent first
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    HWND h = *it;
    // Keeps the record alive after the table entry is erased; the host and queue clean-up below
    // still read it.
    auto x = Find(h);
    if (!x) continue;
    SendMessage(h, WM_NCDESTROY, 0, 0);  // children first
    {
      std::lock_guard lock(g_mutex);
      Unlink(*x);
      g_windows.erase(reinterpret_cast<std::uintptr_t>(h));
    }
    if (auto* host = HostFor(*x)) host->WindowDestroyed(h);
    // Posted messages, sends and timers for the window are dropped.
    if (auto q = QueueOf(x->threadId)) {
      {
        std::lock_guard lock(q->m);
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                        q->posted.end());
      }
      // A child may belong to another thread, and timers are that thread's own unlocked state, so
      // they are touched only here on their own thread.
      if (x->threadId == GetCurrentThreadId()) {
        auto& t = q->timers;
        t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& tm) { return tm.hwnd == h; }), t.end());
      }
    }
    // Answers threads still waiting on a send to this window now, not when the queue is next
    // served.
    RefuseSendsFor(h, x->threadId);
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (hwnd == g_desktop) return TRUE;
  auto w = Find(hwnd);
  return w != nullptr;
}

// All windows count as belonging to one process, number 1, which is written even when the window
// is unknown; the result is then 0.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (processId) *processId = 1;
  auto w = Find(hwnd);
  return w ? w->threadId : 0;
}

// ---- Window data -----------------------------------------------------------

LONG_PTR GetWindowLong(HWND hwnd, int index) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  std::lock_guard lock(g_mutex);
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      // For a top-level window this index gives the owner, as it has no parent.
      return reinterpret_cast<LONG_PTR>(IsChildStyle(*w) ? w->parent : w->owner);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA:
      return w->userData;
    case GWL_ID:
      return w->id;
  }
  // The whole value must fit: with 16 extra bytes and a LONG_PTR of 8, offsets 0 to 8 are allowed.
  // It is copied by memcpy because an offset need not be aligned.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Only the two style indices reach the host, and they do so after the lock is released. A style
// that alters the frame does not by itself recompute the client area; that takes a SetWindowPos
// with SWP_FRAMECHANGED.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  unsigned changes = 0;
  {
    std::lock_guard lock(g_mutex);
    switch (index) {
      case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWL_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
      case GWL_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // A child is left as it is, because changing its parent also means moving it between
        // sibling lists, which SetParent does.
        if (!IsChildStyle(*w)) w->owner = reinterpret_cast<HWND>(value);
        return old;
      case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
      case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
      case GWL_STYLE: {
        old = static_cast<LONG>(w->style);
        DWORD keep = w->style & WS_VISIBLE;  // visibility changes only through ShowWindow
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
        changes = kChangeFrame | kChangeEnabled;
        break;
      }
      case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        changes = kChangeFrame;
        break;
      default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
          std::memcpy(&old, w->extra.data() + index, sizeof old);
          std::memcpy(w->extra.data() + index, &value, sizeof value);
          return old;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
  }
  if (changes) NotifyHost(hwnd, changes);
  return old;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = Find(hwnd);
  return w && IsChildStyle(*w) ? static_cast<int>(w->id) : 0;
}

// Looks at direct children only and takes the first in z-order if several share the identifier.
HWND GetDlgItem(HWND parent, int id) {
  auto p = Find(parent);
  if (!p) return nullptr;
  std::lock_guard lock(g_mutex);
  for (HWND c : p->children) {
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(c));
    if (it != g_windows.end() && it->second->id == id) return c;
  }
  return nullptr;
}

// Goes through the window's procedure, so a control can treat its text in its own way and a window
// of another thread is reached too. A null text becomes an empty one.
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

CString GetWindowTextString(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // One more than the length for the closing zero. The text may change between the two sends, so
  // the string is then cut to the length actually copied.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, got)));
  return CString(s);
}

// A name set again replaces its value; names are told apart by case. Only the handle's value is
// kept, and nothing here frees what it refers to when the window goes.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = FindOrFail(hwnd);
  if (!w || !name) return FALSE;
  std::lock_guard lock(g_mutex);
  w->props[name] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard lock(g_mutex);
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  auto w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard lock(g_mutex);
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- Procedures and messages -----------------------------------------------

namespace {

// A caption button pressed: true when the button is released over the same
// button (the mouse is the window's until then; Escape cancels).
bool TrackCaptionButton(HWND hwnd, LRESULT button) {
  SetCapture(hwnd);
  bool chosen = false;
  MSG m;
  // Ends as well when something else takes the capture, which counts as not chosen.
  while (GetCapture() == hwnd) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // GetMessage has used up the quit request, so it is posted again for the loop that called
      // this one.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      // The message's screen position is packed into two 16-bit halves, as the hit test expects.
      // Masking lets negative positions through: -5 becomes 0xFFFB and is read back as a SHORT of
      // -5.
      chosen = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(static_cast<unsigned>(m.pt.x) & 0xFFFF,
                                                             static_cast<unsigned>(m.pt.y) & 0xFFFF)) == button;
      break;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    // Mouse messages are swallowed, so nothing else reacts to the mouse while the button is held.
    // Timers, painting and the rest go on as usual.
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || m.message == WM_NCMOUSEMOVE) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return chosen && IsWindow(hwnd);
}

// The system's move and size loop: the window follows the mouse until the
// button is released (Escape puts it back), within the WM_GETMINMAXINFO limits.
void MoveSizeLoop(HWND hwnd, int edge, bool move, POINT start) {
  RECT original;
  GetWindowRect(hwnd, &original);
  // The point passed in is replaced by the cursor's present position, so the window does not jump
  // by whatever the mouse moved in the meantime.
  if (GetCursorPos(&start) == FALSE) return;
  MINMAXINFO mm;
  // Defaults set before the window is asked: it may change them, and what it leaves alone stays in
  // force.
  mm.ptMinTrackSize = POINT{16, 16};
  mm.ptMaxTrackSize = POINT{RectWidth(g_screen) + 16, RectHeight(g_screen) + 16};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  // Edges as the sizing codes give them: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 and 8 the bottom corners.
  const bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
  const bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
  // SetWindowPos takes a child's position in its parent's client coordinates.
  auto place = [hwnd](RECT r, UINT flags) {
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && parent != GetDesktopWindow()) {
      POINT o{0, 0};
      ClientToScreen(parent, &o);
      OffsetRect(&r, -o.x, -o.y);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE | flags);
  };
  MSG m;
  while (GetCapture() == hwnd && GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      place(original, 0);
      break;
    }
    if (m.message != WM_MOUSEMOVE && m.message != WM_NCMOUSEMOVE) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      continue;
    }
    POINT now = m.pt;
    const int dx = now.x - start.x, dy = now.y - start.y;
    // Starts again from the original rectangle at each move. Adding to the last one would let the
    // clamping build up, and the edge would no longer follow the mouse after a limit was hit.
    RECT r = original;
    if (move) {
      OffsetRect(&r, dx, dy);
      // The window may alter the rectangle in its handler, to snap it for example, and the altered
      // one is what gets placed.
      SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
      // The opposite edge stays put and limits the moving one. With the right edge at 300 and
      // widths from 16 to 1296, the left edge may lie from -996 to 284.
      if (left) r.left = std::clamp<LONG>(r.left + dx, r.right - mm.ptMaxTrackSize.x, r.right - mm.ptMinTrackSize.x);
      if (right) r.right = std::clamp<LONG>(r.right + dx, r.left + mm.ptMinTrackSize.x, r.left + mm.ptMaxTrackSize.x);
      if (top) r.top = std::clamp<LONG>(r.top + dy, r.bottom - mm.ptMaxTrackSize.y, r.bottom - mm.ptMinTrackSize.y);
      if (bottom) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + mm.ptMinTrackSize.y, r.top + mm.ptMaxTrackSize.y);
      SendMessage(hwnd, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
    }
    place(r, move ? SWP_NOSIZE : 0);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// What a window does with messages its own procedure passes on. The record in w stays readable
// through the nested sends below, even if one of them destroys the window. Messages not listed
// give 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE: {
      // With wParam set, lParam leads to NCCALCSIZE_PARAMS, otherwise to a single RECT. Either way
      // the first rectangle comes in as the window and goes out as the client area.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      RECT ins = NonClientInsets(w->style, w->exStyle, DecoratedTopLevel(*w));
      r->left += ins.left;
      r->top += ins.top;
      r->right -= ins.right;
      r->bottom -= ins.bottom;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST:
      // The halves are read as signed, so that points left of or above the screen's origin
      // survive: 0xFFF6 is -10, not 65526.
      return DefaultHitTest(hwnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    case WM_NCPAINT:
      if (g_painters.paintNonClient) g_painters.paintNonClient(hwnd);
      return 0;
    case WM_PAINT:
      if (g_painters.paint) {
        g_painters.paint(hwnd);
      } else {
        // With no painter set the request is still taken and dropped; otherwise the same WM_PAINT
        // would come back without end.
        TakePendingPaint(hwnd);
      }
      return 0;
    case WM_PRINT:
      if (g_painters.print) g_painters.print(hwnd, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_PRINTCLIENT:
      if (g_painters.printClient) g_painters.printClient(hwnd, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_ERASEBKGND:
      return g_painters.eraseBackground ? g_painters.eraseBackground(hwnd, reinterpret_cast<HDC>(wParam)) : 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // After a SetWindowPos, WM_SIZE and WM_MOVE come from here. A procedure that handles
      // WM_WINDOWPOSCHANGED without passing it on does not get them.
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
      return 0;
    }
    case WM_SETTEXT: {
      {
        std::lock_guard lock(g_mutex);
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      }
      NotifyHost(hwnd, kChangeText);
      if (!DecoratedTopLevel(*w) && (w->style & WS_CAPTION) == WS_CAPTION)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPSTR>(lParam);
      if (!out || wParam == 0) return 0;
      std::lock_guard lock(g_mutex);
      int n = std::min(static_cast<int>(wParam) - 1, w->text.GetLength());
      std::memcpy(out, w->text.GetString(), static_cast<size_t>(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(g_mutex);
      return w->text.GetLength();
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETREDRAW:
      w->redrawOff = !wParam;
      return 0;
    case WM_SETCURSOR: {
      // The parent is asked first, and if it answers other than 0 the cursor is its choice.
      if (IsChildStyle(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      const SHORT ht = static_cast<SHORT>(LOWORD(lParam));
      if (ht == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      // Sizing borders show the sizing cursors (the documented system cursor identifiers).
      std::uintptr_t id = 32512;  // arrow
      if (ht == HTLEFT || ht == HTRIGHT) id = 32644;
      if (ht == HTTOP || ht == HTBOTTOM) id = 32645;
      if (ht == HTTOPLEFT || ht == HTBOTTOMRIGHT) id = 32642;
      if (ht == HTTOPRIGHT || ht == HTBOTTOMLEFT) id = 32643;
      // Over a client area whose class has no cursor nothing is set, so a cursor chosen elsewhere
      // stays.
      if (ht != HTCLIENT || id != 32512) SetCursor(reinterpret_cast<HCURSOR>(id));
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (IsChildStyle(*w)) {
        LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_RBUTTONUP: {
      // The context menu request follows a right click the window let through.
      POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                  MAKELPARAM(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF));
      return 0;
    }
    case WM_SYSCHAR:
      // Alt with a letter is the menu's, whichever child has the focus: it
      // goes up to the window whose menu bar takes it.
      if (IsChildStyle(*w) && w->parent) return SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
      // F10 alone opens the menu bar, from a child too.
      if (message == WM_SYSKEYDOWN && wParam == VK_F1 + 9 && !(GetKeyState(VK_SHIFT) & 0x8000) &&
          IsChildStyle(*w) && w->parent)
        return SendMessage(w->parent, message, wParam, lParam);
      // From the keyboard (the menu key, or Shift+F10) the point is (-1, -1).
      if ((message == WM_KEYUP && wParam == VK_APPS) ||
          (message == WM_SYSKEYDOWN && wParam == VK_F1 + 9 && (GetKeyState(VK_SHIFT) & 0x8000)))
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(0xFFFFFFFF));
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // lParam holds screen coordinates in both messages, so it can go up to the parent unchanged.
      // Each parent that leaves the message to this default passes it on, up to the top-level
      // window.
      if (IsChildStyle(*w)) return SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // A focus already inside the window stays where it is, so activation does not take it from
        // a control.
        if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_NCACTIVATE:
      RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return TRUE;
    case WM_NCLBUTTONDOWN: {
      const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      const LRESULT ht = static_cast<LRESULT>(wParam);
      if (ht == HTVSCROLL || ht == HTHSCROLL) {
        TrackWindowScrollBar(hwnd, ht == HTVSCROLL ? SB_VERT : SB_HORZ, at);
      } else if (ht == HTCAPTION && !IsChildStyle(*w)) {
        SetActiveWindow(hwnd);
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      } else if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT && (w->style & WS_THICKFRAME)) {
        // Turns the hit code into the edge number MoveSizeLoop reads: HTLEFT is 10 and gives 1,
        // HTBOTTOMRIGHT is 17 and gives 8.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (ht - HTLEFT + 1), lParam);
      } else if (ht == HTCLOSE && TrackCaptionButton(hwnd, ht)) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (static_cast<LRESULT>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && !IsChildStyle(*w))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry the edge or hit code, so they are masked off to get the command:
      // SC_MOVE + HTCAPTION is 0xF012 and compares as 0xF010.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE:
          MoveSizeLoop(hwnd, static_cast<int>(wParam & 0x000F), (wParam & 0xFFF0) == SC_MOVE,
                       POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
          break;
      }
      return 0;
  }
  return 0;
}

// Returns only when the procedure has answered. While it waits for another thread it runs the
// sends that come in for this one, so two threads sending to each other do not block. The
// consequence is that procedures of this thread's windows may run during such a call.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  ThreadQueue* me = CurrentQueue();
  if (w->threadId == me->threadId) return CallProc(hwnd, message, wParam, lParam);
  auto target = QueueOf(w->threadId);
  auto s = std::make_shared<SentMessage>();
  s->msg.hwnd = hwnd;
  s->msg.message = message;
  s->msg.wParam = wParam;
  s->msg.lParam = lParam;
  s->msg.time = TickNow();
  s->sender = me;
  s->senderHold = t_queue.queue;
  {
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Tested under the same lock under which an ending thread sets closed and empties its list, so
    // a send cannot be added after the list was emptied.
    std::lock_guard lock(target->m);
    if (target->closed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->incoming.push_back(s);
  }
  WakeQueue(target.get());
  // A window destroyed between the look-up and the queueing: refuse now.
  if (!Find(hwnd)) RefuseSendsFor(hwnd, w->threadId);
  for (;;) {
    ServeIncoming(me);
    std::unique_lock lock(me->m);
    if (s->done) break;
    // New sends must end this wait too: the receiver may be waiting for an answer from this very
    // thread before it can finish.
    me->cv.wait(lock, [&] { return s->done || !me->incoming.empty(); });
    if (s->done) break;
  }
  if (s->refused) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return s->result;
}

// Returns without waiting, so anything the parameters point to must still exist when the message
// is handled. Time and cursor position are those of the posting. A null window posts to the
// calling thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  auto w = FindOrFail(hwnd);
  if (!w || w->destroying) return FALSE;
  std::shared_ptr<ThreadQueue> q = QueueOf(w->threadId);
  if (!q) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = g_cursorPos;
  {
    std::lock_guard lock(q->m);
    if (q->closed) return FALSE;
    q->posted.push_back(m);
  }
  WakeQueue(q.get());
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // Makes the calling thread's queue if need be, so that it can post to itself before its first
  // message call. Another thread must already have made its own.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  auto q = QueueOf(threadId);
  if (!q) return FALSE;
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = g_cursorPos;
  {
    std::lock_guard lock(q->m);
    if (q->closed) return FALSE;
    q->posted.push_back(m);
  }
  WakeQueue(q.get());
  return TRUE;
}

// Only raises the flag; messages already posted are still handed out before it. A second call
// before it is taken replaces the exit code.
void PostQuitMessage(int exitCode) {
  ThreadQueue* q = CurrentQueue();
  {
    std::lock_guard lock(q->m);
    q->quit = true;
    q->quitCode = exitCode;
  }
  WakeQueue(q);
}

// Sends from other threads are run here and not returned as messages. Zero is returned for WM_QUIT
// alone, after msg has been filled in, so its wParam holds the exit code.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  ThreadQueue* q = CurrentQueue();
  for (;;) {
    ServeIncoming(q);
    if (Retrieve(q, msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    if (g_host && g_host->HostThreadId() == q->threadId) {
      // Host events may turn into posted input; look once more before blocking.
      g_host->ProcessEvents(0);
      ServeIncoming(q);
      if (Retrieve(q, msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    }
    // Sleeps until the next timer at the latest and then looks again. Waking is no promise of a
    // message, since a filter may reject what arrived.
    WaitForWork(q, NextTimerDue(q));
  }
}

// The same search as GetMessage without the wait. Without PM_REMOVE the key state and the last
// message stay as they were.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  ThreadQueue* q = CurrentQueue();
  ServeIncoming(q);
  if (Retrieve(q, msg, hwnd, filterMin, filterMax, removeFlags)) return TRUE;
  if (g_host && g_host->HostThreadId() == q->threadId) {
    g_host->ProcessEvents(0);
    ServeIncoming(q);
    return Retrieve(q, msg, hwnd, filterMin, filterMax, removeFlags);
  }
  return FALSE;
}

// TRUE says only that it is time to look, not that a message is there: the wait also ends for
// sends from other threads.
BOOL WaitMessage() {
  ThreadQueue* q = CurrentQueue();
  MSG m;
  if (Retrieve(q, &m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  WaitForWork(q, NextTimerDue(q));
  return TRUE;
}

// Works only on key messages that came with a character in lPrivate; others give FALSE. The
// character goes to the front of the queue, so it directly follows its key press and does not fall
// behind input already waiting.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || !msg->lPrivate) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  ThreadQueue* q = CurrentQueue();
  MSG c = *msg;
  c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = msg->lPrivate;
  c.lPrivate = 0;
  {
    std::lock_guard lock(q->m);
    q->posted.push_front(c);
  }
  return TRUE;
}

namespace {
std::atomic<ThreadMessageHandler> g_threadMessageHandler{nullptr};
}

// Gives back the handler it replaces, so the caller can restore it or pass messages on to it.
ThreadMessageHandler SetThreadMessageHandler(ThreadMessageHandler handler) {
  return g_threadMessageHandler.exchange(handler);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a procedure of its own carries its address in lParam and bypasses the window's
  // procedure, which lets it work without a window too.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) {
    if (ThreadMessageHandler handler = g_threadMessageHandler.load()) handler(msg);
    return 0;
  }
  if (!msg->hwnd || !IsWindow(msg->hwnd)) return 0;  // dropped: thread messages and dead windows
  ThreadQueue* q = CurrentQueue();
  auto w = Find(msg->hwnd);
  // A procedure runs only on the thread that made its window; a message for another thread's
  // window is dropped here.
  if (!w || w->threadId != q->threadId) return 0;
  LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that did not paint would be asked again at once.
    auto x = Find(msg->hwnd);
    // An internal paint has no area to validate, so its flag is cleared once the procedure has had
    // its turn. An update area is left alone and asks again.
    if (x && x->internalPaint) x->internalPaint = false;
  }
  return r;
}

// Counts sends from other threads only; a send within the thread goes straight to the procedure
// and leaves it FALSE.
BOOL InSendMessage() { return CurrentQueue()->sendDepth > 0; }
LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue()->lastMessage.time); }
// The cursor position noted when the last message was made, x in the low word and y in the high
// one. It may differ from where the cursor is by now.
DWORD GetMessagePos() {
  const POINT& p = CurrentQueue()->lastMessage.pt;
  return MAKELONG(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
}

// The innermost message being handled, or the last one taken when no procedure is running. The
// pointer leads into the queue's own storage and holds only until the thread handles or takes
// another message.
const MSG* GetCurrentMessage() {
  ThreadQueue* q = CurrentQueue();
  return q->current.empty() ? &q->lastMessage : &q->current.back();
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  ThreadQueue* q = CurrentQueue();
  auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    ServeIncoming(q);
    if (count > 0) {
      // Polled without waiting, so that sends go on being served between two looks.
      DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    // Posted messages end the wait only when the mask asks for more than sends. The result is then
    // one past the handles: with 2 handles, WAIT_OBJECT_0 + 2.
    if (wakeMask & ~QS_SENDMESSAGE) {
      std::lock_guard lock(q->m);
      if (!q->posted.empty() || q->quit) return WAIT_OBJECT_0 + count;
    }
    auto now = Clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    // The handles cannot be waited on together with the queue: wait in short slices.
    auto slice = std::min(deadline, now + std::chrono::milliseconds(2));
    std::unique_lock lock(q->m);
    // A send ends the slice early, so other threads need not wait it out.
    q->cv.wait_until(lock, slice, [&] { return !q->incoming.empty(); });
  }
}

// Needed when the thread behind the handle may itself send to a window of this one: a plain wait
// would leave both waiting for each other.
DWORD WaitServingSends(HANDLE handle, DWORD milliseconds) {
  return MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds, QS_SENDMESSAGE);
}

// ---- Timers ----------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  ThreadQueue* q = CurrentQueue();
  if (hwnd) {
    auto w = FindOrFail(hwnd);
    if (!w || w->threadId != q->threadId) return 0;
  } else {
    // Timers without a window get an identifier of their own.
    static UINT_PTR next = 0x7F00;
    id = ++next;
  }
  // An interval of zero would leave the timer due at every look, so it becomes 1 ms.
  elapse = std::max<UINT>(elapse, 1);
  // Setting a timer that already exists for the window restarts it with the new interval and
  // procedure; a second one is not added.
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = Clock::now() + std::chrono::milliseconds(elapse);
      t.seq = ++q->timerSeq;
      return hwnd ? id : t.id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.proc = proc;
  t.due = Clock::now() + std::chrono::milliseconds(elapse);
  t.seq = ++q->timerSeq;
  q->timers.push_back(t);
  if (g_host && g_host->HostThreadId() == q->threadId) g_host->Wake();
  return hwnd ? (id ? id : 1) : t.id;
}

// Searches only the calling thread's timers, so a timer has to be stopped on the thread that set
// it.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  ThreadQueue* q = CurrentQueue();
  auto& t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already taken is not recalled; one still in the queue is.
  std::lock_guard lock(q->m);
  q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                 [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                  q->posted.end());
  return TRUE;
}

// ---- Visibility, position and order ----------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // The result is this earlier visibility, not success. The code works out a target rectangle and
  // flags, and leaves the placing and the WS_VISIBLE bit to SetWindowPos.
  const bool wasVisible = w->style & WS_VISIBLE;
  const bool show = command != SW_HIDE;
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_SHOWMINNOACTIVE || command == SW_HIDE ||
      IsChildStyle(*w))
    flags |= SWP_NOACTIVATE;
  RECT target = w->rect;
  bool resize = false;
  if (command == SW_SHOWMAXIMIZED) {
    // Saved only when leaving the restored state. Going from maximized to minimized must not
    // overwrite the old place with the screen's rectangle. The style changes before SetWindowPos
    // runs, which for the same reason keeps normal as it is.
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = w->rect;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    if (IsChildStyle(*w)) {
      GetClientRect(w->parent, &target);
    } else {
      target = g_screen;
    }
    resize = true;
  } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = w->rect;
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    // Minimizing leaves rect unchanged, so no SetWindowPos reports it; the host and the window are
    // told here.
    NotifyHost(hwnd, kChangeVisibility);
    SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    target = w->normal;
    resize = true;
    NotifyHost(hwnd, kChangeVisibility);
  }
  if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (resize) {
    // Position and size count only for a change of state; a plain show or hide leaves them out.
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
  }
  if (show != wasVisible) flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  if (resize || show != wasVisible)
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
  if (show && !(flags & SWP_NOACTIVATE) && !IsChildStyle(*w) && IsWindow(hwnd)) SetActiveWindow(hwnd);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(hwnd) && Find(hwnd) != nullptr; }

BOOL IsIconic(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  auto w = Find(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Changes to a window's place, z-order and visibility come together here. The window may first
// alter the proposal in WM_WINDOWPOSCHANGING; frame and client area are computed; everything is
// stored under one lock; and only then do the host and WM_WINDOWPOSCHANGED hear of it.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : cx;
  wp.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : cy;
  wp.flags = flags;
  // Showing a visible window or hiding a hidden one is taken out of the flags, so the later steps
  // act only on a real change.
  if ((w->style & WS_VISIBLE) && (flags & SWP_SHOWWINDOW)) wp.flags &= ~SWP_SHOWWINDOW;
  if (!(w->style & WS_VISIBLE) && (flags & SWP_HIDEWINDOW)) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!IsWindow(hwnd)) return FALSE;
  // Read back because the window may have changed the flags along with the numbers.
  flags = wp.flags;
  RECT old = w->rect, oldClient = w->client;
  RECT nr = old;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, wp.x - old.left, wp.y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    nr.right = nr.left + std::max(0, wp.cx);
    nr.bottom = nr.top + std::max(0, wp.cy);
  }
  const bool moved = nr.left != old.left || nr.top != old.top;
  const bool sized = RectWidth(nr) != RectWidth(old) || RectHeight(nr) != RectHeight(old);
  RECT client = oldClient;
  if (sized || moved || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = nr;
    p.rgrc[1] = old;
    p.rgrc[2] = oldClient;
    // Client offsets become coordinates in the parent, the form the other two rectangles already
    // have.
    OffsetRect(&p.rgrc[2], old.left, old.top);
    p.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    client = RECT{p.rgrc[0].left - nr.left, p.rgrc[0].top - nr.top, p.rgrc[0].right - nr.left,
                  p.rgrc[0].bottom - nr.top};
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
  }
  const bool clientSized = RectWidth(client) != RectWidth(oldClient) || RectHeight(client) != RectHeight(oldClient);
  // Compares places in the parent, not offsets. If the window goes from 100 to 98 while its client
  // offset grows from 4 to 6, the client area stays at 104 and has not moved.
  const bool clientMoved =
      nr.left + client.left != old.left + oldClient.left || nr.top + client.top != old.top + oldClient.top;
  unsigned changes = 0;
  bool becameVisible = false;
  {
    std::lock_guard lock(g_mutex);
    w->rect = nr;
    w->client = client;
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal = nr;
    if (moved || sized || (flags & SWP_FRAMECHANGED)) changes |= kChangeGeometry;
    if (flags & SWP_FRAMECHANGED) changes |= kChangeFrame;
    if (!(flags & SWP_NOZORDER)) {
      InsertZ(*w, insertAfter);
      changes |= kChangeZOrder;
    }
    if (flags & SWP_SHOWWINDOW) {
      w->style |= WS_VISIBLE;
      becameVisible = true;
      changes |= kChangeVisibility;
    }
    if (flags & SWP_HIDEWINDOW) {
      w->style &= ~WS_VISIBLE;
      // A waiting area is forgotten on hiding, as showing the window again invalidates all of it.
      w->hasUpdate = false;
      changes |= kChangeVisibility;
    }
  }
  // A move alone repaints nothing here; showing, sizing or a changed frame does.
  if (IsWindowVisible(hwnd) && !(flags & SWP_NOREDRAW) && (becameVisible || sized || (flags & SWP_FRAMECHANGED))) {
    // The owner's queue is told after the window table is released (queue locks come first).
    struct Hint {
      DWORD thread;
      ~Hint() { HintPaint(thread); }
    } hint{w->threadId};
    std::lock_guard lock(g_mutex);
    Invalidate(*w, nullptr, true);
    w->ncPending = true;
    if (becameVisible) {
      // Children that are visible come into view with their parent.
      std::vector<HWND> order;
      DestroyTree(hwnd, order);
      for (HWND h : order) {
        auto c = g_windows.find(reinterpret_cast<std::uintptr_t>(h));
        if (c != g_windows.end() && IsVisibleChain(h)) {
          Invalidate(*c->second, nullptr, true);
          c->second->ncPending = true;
        }
      }
    }
  }
  if (changes) NotifyHost(hwnd, changes);
  // A hidden window must not keep the keyboard: the focus goes to the parent, or to no window when
  // this one is top-level.
  if ((flags & SWP_HIDEWINDOW) && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
    HWND p = IsChildStyle(*w) ? w->parent : nullptr;
    SetFocus(p);
  }
  wp.x = nr.left;
  wp.y = nr.top;
  wp.cx = RectWidth(nr);
  wp.cy = RectHeight(nr);
  wp.flags = flags;
  // The flags now tell what did not happen, and the default procedure leaves out WM_SIZE or
  // WM_MOVE accordingly.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
  if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// The number of windows expected is ignored, as the list grows by itself. The handle is good for
// one EndDeferWindowPos.
HDWP BeginDeferWindowPos(int) {
  std::lock_guard lock(g_mutex);
  auto h = g_nextDefer++;
  g_deferred[h];
  return reinterpret_cast<HDWP>(h);
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  std::lock_guard lock(g_mutex);
  auto it = g_deferred.find(reinterpret_cast<std::uintptr_t>(info));
  if (it == g_deferred.end() || !g_windows.count(reinterpret_cast<std::uintptr_t>(hwnd))) return nullptr;
  it->second.push_back(DeferredPos{hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

BOOL EndDeferWindowPos(HDWP info) {
  std::vector<DeferredPos> list;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_deferred.find(reinterpret_cast<std::uintptr_t>(info));
    if (it == g_deferred.end()) return FALSE;
    list = std::move(it->second);
    g_deferred.erase(it);
  }
  // Applied one after another in the order they were added. The list was taken out of the table
  // first, because each step sends messages and the windows may use batches of their own.
  for (auto& d : list) SetWindowPos(d.hwnd, d.after, d.x, d.y, d.cx, d.cy, d.flags);
  return TRUE;
}

// Screen coordinates for a child window too, although rect itself is kept relative to the parent.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == g_desktop) {
    *rect = g_screen;
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  POINT o = WindowScreenOrigin(*w);
  *rect = RECT{o.x, o.y, o.x + RectWidth(w->rect), o.y + RectHeight(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  if (hwnd == g_desktop) {
    *rect = RECT{0, 0, RectWidth(g_screen), RectHeight(g_screen)};
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  *rect = RECT{0, 0, RectWidth(w->client), RectHeight(w->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  if (!pt) return FALSE;
  if (hwnd == g_desktop) return TRUE;
  if (!Find(hwnd)) return FALSE;
  POINT o = ClientScreenOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  if (!pt) return FALSE;
  if (hwnd == g_desktop) return TRUE;
  if (!Find(hwnd)) return FALSE;
  POINT o = ClientScreenOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// A null window or the desktop stands for the screen. From a client origin of (114, 142) to one of
// (100, 100) each point gains (14, 42). The shift is returned packed in two words even if there
// are no points.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a = from && from != g_desktop ? ClientScreenOrigin(from) : POINT{};
  POINT b = to && to != g_desktop ? ClientScreenOrigin(to) : POINT{};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<unsigned>(dx), static_cast<unsigned>(dy));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = FindOrFail(hwnd);
  if (!w || !placement) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->normal;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = FindOrFail(hwnd);
  if (!w || !placement) return FALSE;
  RECT r = placement->rcNormalPosition;
  if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return FALSE;
  // A placement stored on a larger screen still lands where it can be seen.
  if (!IsChildStyle(*w)) {
    RECT vis;
    // Less than 32 by 16 pixels in view counts as lost: the window then moves to the screen's
    // corner and keeps its size.
    if (!IntersectRect(&vis, &r, &g_screen) || RectWidth(vis) < 32 || RectHeight(vis) < 16)
      OffsetRect(&r, g_screen.left - r.left, g_screen.top - r.top);
  }
  // Stored even while the window is maximized or minimized, so a later restore uses the new place.
  w->normal = r;
  if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)))
    SetWindowPos(hwnd, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

// The reverse of WM_NCCALCSIZE: from the client area wanted to the window around it. With a sizing
// frame and a caption, {0, 0, 200, 100} becomes {-4, -22, 204, 104}.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT ins = NonClientInsets(style, exStyle, !(style & WS_CHILD) && (exStyle & WS_EX_APPWINDOW));
  rect->left -= ins.left;
  rect->top -= ins.top;
  rect->right += ins.right;
  rect->bottom += ins.bottom;
  return TRUE;
}

// ---- Tree ------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  return IsChildStyle(*w) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = FindOrFail(child);
  if (!w) return nullptr;
  if (newParent == g_desktop) newParent = nullptr;
  // A window may not go under itself or one of its descendants; the loops that climb from parent
  // to parent would then have no end.
  if (newParent && (!Find(newParent) || newParent == child || IsChild(child, newParent))) return nullptr;
  HWND old = w->parent;
  {
    std::lock_guard lock(g_mutex);
    // Comes before the parent changes, because the old list is found through it.
    Unlink(*w);
    if (newParent && (w->style & WS_CHILD)) {
      w->parent = newParent;
      g_windows[reinterpret_cast<std::uintptr_t>(newParent)]->children.insert(
          g_windows[reinterpret_cast<std::uintptr_t>(newParent)]->children.begin(), child);
    } else {
      w->parent = newParent;
      if (!(w->style & WS_CHILD)) {
        w->parent = nullptr;
        w->owner = newParent;
      }
      InsertZ(*w, HWND_TOP);
    }
  }
  NotifyHost(child, kChangeParent | kChangeGeometry);
  // A former top-level window reports the desktop, so that null can only mean failure.
  return old ? old : g_desktop;
}

// GA_ROOT follows parents only and stops at the top-level window. GA_ROOTOWNER goes on through
// owners, so from a control in an owned dialog it reaches the window that owns the dialog.
HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return IsChildStyle(*w) ? w->parent : g_desktop;
    case GA_ROOT:
      while (w && IsChildStyle(*w)) w = Find(w->parent);
      return w ? w->hwnd : nullptr;
    case GA_ROOTOWNER: {
      HWND h = hwnd;
      for (HWND p = GetParent(h); p; p = GetParent(h)) h = p;
      return h;
    }
  }
  return nullptr;
}

// The desktop has no record, so its first child is read from the top-level list. Next means
// further down in z-order and previous further up; past either end the result is null.
HWND GetWindow(HWND hwnd, UINT command) {
  if (hwnd == g_desktop && command == GW_CHILD) {
    std::lock_guard lock(g_mutex);
    return g_topLevel.empty() ? nullptr : g_topLevel.front();
  }
  auto w = Find(hwnd);
  if (!w) return nullptr;
  std::lock_guard lock(g_mutex);
  if (command == GW_OWNER) return IsChildStyle(*w) ? nullptr : w->owner;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_ENABLEDPOPUP) {
    for (HWND h : g_topLevel) {
      auto o = g_windows[reinterpret_cast<std::uintptr_t>(h)];
      if (o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  auto* list = SiblingList(*w);
  if (!list || list->empty()) return nullptr;
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST:
      return list->front();
    case GW_HWNDLAST:
      return list->back();
    case GW_HWNDNEXT:
      return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : g_desktop, GW_CHILD); }
HWND GetDesktopWindow() { return g_desktop; }

// True at any depth below parent. A window is not its own child, and an owned window is not a
// child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  auto w = Find(hwnd);
  while (w && IsChildStyle(*w)) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

// Walks a copy of the list without the lock, since the callback may create or destroy windows.
// Those gone by their turn are skipped, and a callback that returns 0 ends the walk with FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard lock(g_mutex);
    list = g_topLevel;
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!parent || parent == g_desktop) return EnumWindows(proc, lParam);
  std::vector<HWND> list;
  DestroyTree(parent, list);  // parent, then descendants depth first in z-order
  // Starts at 1 because the first entry is the parent itself.
  for (size_t i = 1; i < list.size(); ++i)
    if (IsWindow(list[i]) && !proc(list[i], lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard lock(g_mutex);
    for (HWND h : g_topLevel)
      if (g_windows[reinterpret_cast<std::uintptr_t>(h)]->threadId == threadId) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

HWND WindowFromPoint(POINT screenPoint) {
  std::vector<HWND> list;
  {
    std::lock_guard lock(g_mutex);
    list = g_topLevel;
  }
  return ChildFromScreenPoint(list, screenPoint, true);
}

// Looks one level down only, unlike WindowFromPoint. A point outside the client area gives null,
// and one that meets no child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags) {
  auto p = Find(parent);
  if (!p) return nullptr;
  RECT cr;
  GetClientRect(parent, &cr);
  if (!PtInRect(&cr, clientPoint)) return nullptr;
  std::vector<HWND> kids;
  {
    std::lock_guard lock(g_mutex);
    kids = p->children;
  }
  for (HWND h : kids) {
    auto c = Find(h);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if (PtInRect(&c->rect, clientPoint)) return h;
  }
  return parent;
}

// ---- Painting requests ------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    std::vector<HWND> list;
    {
      std::lock_guard lock(g_mutex);
      list = g_topLevel;
    }
    for (HWND h : list) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  // Counts as success with nothing recorded, because becoming visible invalidates the whole
  // window.
  if (!IsWindowVisible(hwnd)) return TRUE;
  {
    std::lock_guard lock(g_mutex);
    Invalidate(*w, rect, erase);
  }
  HintPaint(w->threadId);
  return TRUE;
}

// Without a rectangle every paint request of the window is cleared, the frame's included. With one
// only the update area shrinks: from {0, 0, 100, 100}, validating {0, 0, 100, 40} leaves {0, 40,
// 100, 100}, while {0, 0, 50, 50} covers no whole side and changes nothing.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(g_mutex);
  if (!rect) {
    w->hasUpdate = false;
    w->erase = false;
    w->internalPaint = false;
    w->ncPending = false;
    return TRUE;
  }
  if (w->hasUpdate) {
    // A bounding rectangle can only shrink when a whole side is covered.
    RECT u = w->update;
    if (rect->left <= u.left && rect->right >= u.right) {
      if (rect->top <= u.top) u.top = std::max(u.top, rect->bottom);
      if (rect->bottom >= u.bottom) u.bottom = std::min(u.bottom, rect->top);
    }
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
      if (rect->left <= u.left) u.left = std::max(u.left, rect->right);
      if (rect->right >= u.right) u.right = std::min(u.right, rect->left);
    }
    w->update = u;
    if (IsRectEmpty(&u)) {
      w->hasUpdate = false;
      w->erase = false;
    }
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  auto w = Find(hwnd);
  if (!w) return FALSE;
  std::lock_guard lock(g_mutex);
  if (rect) *rect = w->hasUpdate ? w->update : RECT{};
  return w->hasUpdate;
}

// Reads and clears the requests under one lock. An invalidation that comes while the caller is
// still painting therefore starts a new request and is not wiped out with the old one.
PendingPaint TakePendingPaint(HWND hwnd) {
  PendingPaint p;
  auto w = Find(hwnd);
  if (!w) return p;
  std::lock_guard lock(g_mutex);
  p.update = w->hasUpdate ? w->update : RECT{};
  p.erase = w->hasUpdate && w->erase;
  p.nonClient = w->ncPending;
  w->hasUpdate = false;
  w->erase = false;
  w->internalPaint = false;
  w->ncPending = false;
  return p;
}

// Sends WM_PAINT past the queue, ahead of anything posted, and only if the window is visible and
// has something waiting.
BOOL UpdateWindow(HWND hwnd) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (IsWindowVisible(hwnd) && NeedsPaint(*w)) SendMessage(hwnd, WM_PAINT, 0, 0);
  // A procedure that does not validate is not asked twice here.
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd) hwnd = GetDesktopWindow();
  if (hwnd == g_desktop) {
    std::vector<HWND> list;
    {
      std::lock_guard lock(g_mutex);
      list = g_topLevel;
    }
    // For the desktop the rectangle is left out and each top-level window is redrawn with its
    // children.
    for (HWND h : list) RedrawWindow(h, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  if (IsWindowVisible(hwnd)) {
    std::lock_guard lock(g_mutex);
    if (flags & RDW_INVALIDATE) Invalidate(*w, rect, flags & RDW_ERASE);
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_FRAME) w->ncPending = true;
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_VALIDATE) {
      if (!rect) {
        w->hasUpdate = false;
        w->erase = false;
      }
      if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
      if (flags & RDW_NOFRAME) w->ncPending = false;
    }
  }
  // Validating a part goes through ValidateRect, which knows how to shrink the bounding rectangle.
  if ((flags & RDW_VALIDATE) && rect) ValidateRect(hwnd, rect);
  if (flags & RDW_ALLCHILDREN) {
    std::vector<HWND> kids;
    {
      std::lock_guard lock(g_mutex);
      kids = w->children;
    }
    // Children are redrawn whole, as rect is in this window's coordinates. The update flag is held
    // back so that painting starts only after the entire tree has been marked, the parent first.
    for (HWND c : kids) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  HintPaint(w->threadId);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN) {
      std::vector<HWND> all;
      DestroyTree(hwnd, all);
      for (size_t i = 1; i < all.size(); ++i) UpdateWindow(all[i]);
    }
  } else if ((flags & RDW_ERASENOW) && w->erase && g_painters.eraseBackground) {
    UpdateWindow(hwnd);
  }
  return TRUE;
}

// One window is locked at a time, and a lock whose window is gone does not stand in the way. Null
// releases it and invalidates the window with its children, frames too, to bring up what was not
// drawn meanwhile.
BOOL LockWindowUpdate(HWND hwnd) {
  if (hwnd) {
    if (g_locked && IsWindow(g_locked)) return FALSE;
    if (!IsWindow(hwnd)) return FALSE;
    g_locked = hwnd;
    return TRUE;
  }
  HWND was = g_locked;
  g_locked = nullptr;
  if (was && IsWindow(was)) {
    RedrawWindow(was, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return TRUE;
}

// Descendants of the locked window count as locked. A lock left by a destroyed window is cleared
// here.
bool IsWindowUpdateLocked(HWND hwnd) {
  if (!g_locked) return false;
  if (!IsWindow(g_locked)) {
    g_locked = nullptr;
    return false;
  }
  return hwnd == g_locked || IsChild(g_locked, hwnd);
}

// ---- State and input --------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = w->style & WS_DISABLED;
  // Already in the state asked for: nothing is sent. The result says whether the window was
  // disabled before, not whether the call worked.
  if (wasDisabled == !enable) return wasDisabled;
  {
    std::lock_guard lock(g_mutex);
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    // The focus is also taken from a window inside the one disabled, since it would go on
    // receiving keys.
    if (g_focus == hwnd || IsChild(hwnd, g_focus)) SetFocus(nullptr);
    if (g_capture == hwnd) ReleaseCapture();
  }
  NotifyHost(hwnd, kChangeEnabled);
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old = g_focus;
  if (hwnd == old) return old;
  if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)) != 0)
    return nullptr;
  if (hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root && root != g_active) SetActiveWindow(root);
    // Activating the root sends WM_ACTIVATE, whose handler may set the focus itself. That choice
    // stands and is not overridden here.
    if (g_focus != old) return old;  // activation moved the focus already
  }
  // Changed before the messages go out, so that GetFocus is already right in their handlers.
  g_focus = hwnd;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // Tested again because the WM_KILLFOCUS handler may have moved the focus; a window that no
  // longer has it is not told that it does.
  if (g_focus == hwnd && hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (g_host) g_host->FocusChanged(g_focus);
  return old;
}

HWND GetFocus() { return g_focus; }

// A child stands for its top-level window. The old window is told while it is still the active
// one, the new one after the change. Null comes back both when a hook refuses and when no window
// was active before.
HWND SetActiveWindow(HWND hwnd) {
  if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
  HWND old = g_active;
  if (hwnd == old) return old;
  if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0) != 0) return nullptr;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  g_active = hwnd;
  if (hwnd) {
    // Sent only when no window was active, that is when activity comes to the program from
    // outside.
    if (!old) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() { return g_active; }
// SetActiveWindow also gives null when nothing was active before, so the outcome is checked as
// well.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || g_active == hwnd; }
HWND GetForegroundWindow() { return g_active; }

// The new holder is in place before the old one hears of it, so loops that run while GetCapture()
// is their window see that it is lost.
HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  if (hwnd == old) return old;
  g_capture = hwnd;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  if (g_host) g_host->CaptureChanged(g_capture);
  return old;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  g_capture = nullptr;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  if (old && g_host) g_host->CaptureChanged(nullptr);
  return TRUE;
}

HWND GetCapture() { return g_capture; }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = g_cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  g_cursorPos = POINT{x, y};
  return TRUE;
}

// The state as of the last message taken, with 0x8000 for down, which makes the result negative,
// and bit 1 for the toggle. GetAsyncKeyState gives the state last reported through SetAsyncKeyDown
// and has no toggle.
SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = CurrentQueue()->keyState[vk];
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return static_cast<SHORT>((g_asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  // The host hears of real changes only, as the cursor is set again with nearly every mouse move.
  if (g_host && old != cursor) g_host->CursorChanged(cursor);
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL DragDetect(HWND hwnd, POINT start) {
  if (!IsWindow(hwnd)) return FALSE;
  // PtInRect leaves out the right and bottom edges, so from 100 the positions 98 to 102 still
  // count as a click, and 97 or 103 makes a drag.
  RECT drag{start.x - 2, start.y - 2, start.x + 3, start.y + 3};  // the drag distance of the metric tables: 4 pixels
  HWND old = SetCapture(hwnd);
  BOOL dragged = FALSE;
  MSG m;
  for (;;) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // The quit request was used up by GetMessage and is posted again for the outer loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      if (!PtInRect(&drag, m.pt)) {
        dragged = TRUE;
        break;
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE))
      break;
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Gives the capture back to whoever had it before, unless it has gone to another window in the
  // meantime.
  if (GetCapture() == hwnd) {
    if (old && IsWindow(old))
      SetCapture(old);
    else
      ReleaseCapture();
  }
  return dragged;
}

BOOL MessageBeep(UINT) {
  if (g_host) g_host->Beep();
  return TRUE;
}

// ---- Hooks -----------------------------------------------------------------

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || (idHook != WH_CBT && idHook != WH_MSGFILTER)) return nullptr;
  // Only thread hooks: a hook for another thread or for all threads is refused.
  if (threadId != 0 && threadId != GetCurrentThreadId()) return nullptr;
  ThreadQueue* q = CurrentQueue();
  Hook h;
  {
    std::lock_guard lock(g_mutex);
    h.handle = reinterpret_cast<HHOOK>(g_nextHook++);
  }
  h.id = idHook;
  h.proc = proc;
  // Goes to the front, as CallHooks calls the first match and CallNextHookEx works towards the
  // older ones.
  q->hooks.insert(q->hooks.begin(), h);
  return h.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  ThreadQueue* q = CurrentQueue();
  auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == q->hooks.end()) return FALSE;
  q->hooks.erase(it);
  return TRUE;
}

// Passes the call to the next older hook of the same kind on this thread, stepping over other
// kinds. The last in the chain, or a handle not found, gives 0, which lets the action go ahead.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* q = CurrentQueue();
  auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == q->hooks.end()) return 0;
  int id = it->id;
  for (++it; it != q->hooks.end(); ++it)
    if (it->id == id) return it->proc(code, wParam, lParam);
  return 0;
}

// TRUE means a hook has dealt with the message, so the caller should not translate or dispatch it.
BOOL CallMsgFilter(MSG* msg, int code) {
  return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
