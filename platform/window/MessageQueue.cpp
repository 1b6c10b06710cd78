/*
 * Carries messages between threads and windows, with one ThreadQueue per thread, made on first
 * use. GetMessage and PeekMessage first run the sends other threads have queued, then let Retrieve
 * pick the next message; DispatchMessage hands it to CallProc, which looks up the window's
 * procedure and runs it. A send to another thread's window goes into that thread's incoming list
 * while the sender waits on its own queue, still serving sends made to it. The posted and incoming
 * lists and the quit state are guarded by the queue's lock; timers, hooks, key states and the last
 * message belong to the owning thread and are used without it.
 */
#include "platform/window/WindowCore.h"

#include <atomic>

#include "platform/base/ThreadWaits.h"

namespace wincore {

// Milliseconds since g_start, cut to 32 bits: the count wraps to 0 after about 49.7 days, so
// compare two times by their unsigned difference.
DWORD TickNow() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

}  // namespace wincore

namespace {

using namespace wincore;

// The queue of the calling thread; it lives until the thread ends, and then
// refuses whatever other threads still wanted it to run.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  // Closing the queue and taking its waiting sends happen under one lock. SendMessage tests closed
  // under the same lock, so a send is either in the list taken here or turned away; none is left
  // with a sender waiting for ever.
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> refused;
    {
      MutexLock lock(queue->m);
      queue->closed = true;
      refused.swap(queue->incoming);
    }
    for (auto& s : refused) {
      // done is read by the sender under its own queue's lock, so it is set under that lock. This
      // queue's lock is already released: two queue locks are not held together.
      MutexLock lock(s->sender->m);
      s->refused = true;
      s->done = true;
      s->sender->cv.notify_all();
    }
    LockGuard lock(g_mutex);
    g_queues.erase(queue->threadId);
  }
};
thread_local QueueHolder t_queue;

}  // namespace

namespace wincore {

std::shared_ptr<ThreadQueue> CurrentQueueShared() {
  CurrentQueue();
  return t_queue.queue;
}

// A thread that has made no call leading here has no queue, and QueueOf then gives null for it:
// posts and sends to it fail.
ThreadQueue* CurrentQueue() {
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    LockGuard lock(g_mutex);
    g_queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return t_queue.queue.get();
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  LockGuard lock(g_mutex);
  auto it = g_queues.find(threadId);
  // The table holds weak references, so a thread that has ended gives null just like an unknown
  // one. The caller's shared pointer keeps the queue alive while it is used.
  return it == g_queues.end() ? nullptr : it->second.lock();
}

void WakeQueue(ThreadQueue* q) {
  // Both signals are needed for the host's thread: it idles in ProcessEvents, but waits on the
  // condition variable inside SendMessage and MsgWaitForMultipleObjects.
  q->cv.notify_all();
  if (g_host && g_host->HostThreadId() == q->threadId) g_host->Wake();
}

void PushCurrent(ThreadQueue* q, const MSG& m) { q->current.push_back(m); }
void PopCurrent(ThreadQueue* q) { q->current.pop_back(); }

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    // Only the look-up is done under the table's lock. The procedure runs after its release, since
    // it may create or destroy windows or send to another thread that needs the table.
    LockGuard lock(g_mutex);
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
  m.pt = CursorPos();
  PushCurrent(q, m);
  // A destructor takes the entry off, so the stack in current stays right however the procedure is
  // left. Nested calls stack up, and GetCurrentMessage shows the innermost.
  struct Pop {
    ThreadQueue* q;
    ~Pop() { PopCurrent(q); }
  } pop{q};
  return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Result, refusal and done are written together under the sender's lock, the one its wait in
// SendMessage tests done under.
void Complete(const std::shared_ptr<SentMessage>& s, LRESULT result, bool refused) {
  MutexLock lock(s->sender->m);
  s->result = result;
  s->refused = refused;
  s->done = true;
  s->sender->cv.notify_all();
}

// Runs the sends other threads queued for this one.
void ServeIncoming(ThreadQueue* q) {
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      // The lock covers just the taking of one entry. The procedure run below may send or wait
      // itself and come back into this function, which then goes on with the rest of the list.
      MutexLock lock(q->m);
      if (q->incoming.empty()) return;
      s = q->incoming.front();
      q->incoming.pop_front();
    }
    // The window went while the send was waiting. Answering with a refusal lets the sender go on
    // instead of waiting for a result that cannot come.
    if (!Find(s->msg.hwnd)) {
      Complete(s, 0, true);
      continue;
    }
    // Counted, not flagged, because a procedure that waits can be given another send before it
    // returns.
    q->sendDepth++;
    LRESULT r = CallProc(s->msg.hwnd, s->msg.message, s->msg.wParam, s->msg.lParam);
    q->sendDepth--;
    Complete(s, r, false);
  }
}

// Entries are collected under the target's lock and completed after its release, because Complete
// takes the sender's lock; two threads refusing each other's sends while holding their own could
// otherwise block for good.
void RefuseSendsFor(HWND hwnd, DWORD threadId) {
  auto q = QueueOf(threadId);
  if (!q) return;
  std::vector<std::shared_ptr<SentMessage>> refused;
  {
    MutexLock lock(q->m);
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

// Runs just the newest hook of the kind, as SetWindowsHookEx inserts at the front; older ones run
// if that hook passes the call on through CallNextHookEx. The called flag tells a hook that
// answered 0 from no hook at all.
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* called) {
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

bool MatchesFilter(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg) {
  // A window filter lets messages of its child windows through too.
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (minMsg == 0 && maxMsg == 0) return true;
  return m.message >= minMsg && m.message <= maxMsg;
}

void NoteKeyState(ThreadQueue* q, const MSG& m) {
  auto press = [&](int vk, bool down) {
    if (down) {
      // Bit 0x80 means down, bit 1 is the toggle that flips on a real press only. From 0x00 a
      // press gives 0x81, auto-repeat leaves 0x81, the release gives 0x01, and the next press
      // 0x80.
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
      // A first press of Alt may be the start of Alt alone; any other key ends that.
      if (m.wParam == VK_MENU) {
        // Bit 30 of lParam is set when the key was down already, so an auto-repeated Alt does not
        // bring back a mark that another key or a click has cleared.
        if (!(m.lParam & (1 << 30))) q->altAlone = true;
      } else {
        q->altAlone = false;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      press(static_cast<int>(m.wParam & 0xff), false);
      break;
    default:
      // A click while Alt is held is not Alt alone.
      if ((m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK && m.message != WM_LBUTTONUP &&
           m.message != WM_RBUTTONUP && m.message != WM_MBUTTONUP) ||
          (m.message >= WM_NCLBUTTONDOWN && m.message <= WM_NCMBUTTONDBLCLK))
        q->altAlone = false;
      // Client mouse messages carry the buttons, Shift and Control in wParam, which sets right a
      // state whose key or button message this thread did not get.
      if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) {
        press(VK_LBUTTON, m.wParam & MK_LBUTTON);
        press(VK_RBUTTON, m.wParam & MK_RBUTTON);
        press(VK_MBUTTON, m.wParam & MK_MBUTTON);
        press(VK_SHIFT, m.wParam & MK_SHIFT);
        press(VK_CONTROL, m.wParam & MK_CONTROL);
      }
  }
}

// Answers yes once for each lone Alt. It judges by lastMessage, so call it while handling the
// key-up, before another message is taken.
bool TakeAltAlone() {
  ThreadQueue* q = CurrentQueue();
  const MSG& m = q->lastMessage;
  const bool alone = q->altAlone && (m.message == WM_SYSKEYUP || m.message == WM_KEYUP) && m.wParam == VK_MENU;
  if (alone) q->altAlone = false;
  return alone;
}

namespace {

// Compares everything but the cursor position; TakePosted uses it to see whether an entry is still
// at its index after the lock was let go.
bool SameMessage(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time && a.lPrivate == b.lPrivate;
}

}  // namespace

// Input the user gave a window whose top-level window is disabled now: a
// modal loop began after it was queued (a click made while the program was
// busy, a key typed ahead), or after it was taken and before it is
// dispatched. It reaches nobody, as input to a disabled window.
bool HeldBack(const MSG& m) {
  // Without the host's mark a message was posted by code and is not held back, even when its
  // window is disabled.
  if (!(m.lPrivate & kFromHost) || !m.hwnd) return false;
  HWND root = GetAncestor(m.hwnd, GA_ROOT);
  return root && IsWindow(root) && !IsWindowEnabled(root);
}

bool TakePosted(ThreadQueue* q, MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove) {
  // Keys go to the window that has the focus when they are taken, not when
  // they were typed: a key typed right after a click that moves the focus
  // goes where the click put it.
  HWND keys = GetFocus();
  if (!keys) keys = GetActiveWindow();
  // A focus window of another thread is no target for this queue's keys; they then keep the window
  // they were queued with.
  if (auto w = Find(keys); !w || w->threadId != q->threadId) keys = nullptr;
  for (;;) {
    MSG m;
    // The entry as it stands in the queue. The copy in m loses its focus mark and may get another
    // window, so it would no longer compare equal.
    MSG queued;
    size_t index = 0;
    {
      MutexLock lock(q->m);
      bool found = false;
      for (; index < q->posted.size(); ++index) {
        queued = q->posted[index];
        m = queued;
        if (m.lPrivate & kToFocus) {
          m.lPrivate &= ~kToFocus;
          if (keys) m.hwnd = keys;
        }
        // A message without a window is found only by a caller that names no window either.
        const bool ok = m.hwnd ? MatchesFilter(m, hwnd, minMsg, maxMsg)
                               : (hwnd == nullptr && ((minMsg == 0 && maxMsg == 0) ||
                                                      (m.message >= minMsg && m.message <= maxMsg)));
        if (ok) {
          found = true;
          break;
        }
      }
      if (!found) return false;
      if (!(m.lPrivate & kFromHost)) {
        if (remove) q->posted.erase(q->posted.begin() + static_cast<std::ptrdiff_t>(index));
        *out = m;
        return true;
      }
    }
    // The user's input: whether it still reaches its window is looked up
    // without the queue's lock (the window table's lock comes first).
    // It keeps its mark: DispatchMessage looks again.
    const bool held = HeldBack(m);
    {
      MutexLock lock(q->m);
      // Other threads add at the end, or take out the messages of a window
      // they destroy: the message is where it was unless it went.
      if (index >= q->posted.size() || !SameMessage(q->posted[index], queued)) continue;
      // Held input is taken out even when the caller only peeks; left in place, the next pass
      // would find the same entry again and the loop would not end.
      if (held || remove) q->posted.erase(q->posted.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (!held) {
      *out = m;
      return true;
    }
    // The key or button did go down or up: GetKeyState follows it all the same.
    NoteKeyState(q, m);
  }
}

// Zero for both ends means no filter. A range of WM_KEYFIRST to WM_KEYLAST, 0x0100 to 0x0108,
// leaves out WM_TIMER at 0x0113, so a loop reading keys gets no timers.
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
    MutexLock lock(q->m);
    // Quit is a flag looked at after the posted messages: two messages posted before or after
    // PostQuitMessage still come first if they pass the filter. The flag itself heeds no filter,
    // and a peek without PM_REMOVE leaves it set.
    if (q->quit) {
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = static_cast<WPARAM>(q->quitCode);
      out->time = TickNow();
      if (remove) q->quit = false;
      return true;
    }
    // Cleared before the search for a window to paint. A hint set while the search runs then
    // survives and ends the next wait; clearing it afterwards could lose that repaint.
    q->paintHint = false;
  }
  if (InRange(WM_PAINT, minMsg, maxMsg)) {
    HWND h = nullptr;
    {
      LockGuard lock(g_mutex);
      // No WM_PAINT is taken from a list here: it is made up from the state of the windows, so
      // taking it does not by itself end the need to paint.
      h = FindPaintWindow(g_topLevel, q->threadId, hwnd);
    }
    if (h) {
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      out->time = TickNow();
      out->pt = CursorPos();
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
      // The timer longest overdue wins, and of two due at the same moment the one with the lower
      // sequence number. Taking a timer gives it a new number, so equal timers take turns.
      if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    if (best) {
      *out = MSG{};
      out->hwnd = best->hwnd;
      out->message = WM_TIMER;
      out->wParam = best->id;
      out->lParam = reinterpret_cast<LPARAM>(best->proc);
      out->time = TickNow();
      out->pt = CursorPos();
      if (remove) {
        // Counted from now, not from the missed time, so late ticks are not made up: a 100 ms
        // timer due at 1000 and taken at 1350 gives one message and is next due at 1450.
        best->due = now + std::chrono::milliseconds(best->elapse);
        best->seq = ++q->timerSeq;
        q->lastMessage = *out;
      }
      return true;
    }
  }
  return false;
}

// The far end of time stands for no timers, which WaitForWork reads as no deadline.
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
      // The cast drops the fraction, so one is added: 2.4 ms left becomes 3. Rounding down would
      // wake the loop just before the timer is due and make it spin. The cap below keeps a long
      // wait from reading as INFINITE.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      ms = static_cast<DWORD>(std::min<long long>(left, 0x7fffffff));
    }
    g_host->ProcessEvents(ms);
    return;
  }
  UniqueMutexLock lock(q->m);
  // Tested under the lock before the first sleep, so a message queued between Retrieve and here is
  // not missed.
  auto ready = [&]() REQUIRES(q->m) { return !q->posted.empty() || !q->incoming.empty() || q->quit || q->paintHint; };
  if (deadline == Clock::time_point::max())
    q->cv.wait(lock, ready);
  else
    q->cv.wait_until(lock, deadline, ready);
}

}  // namespace wincore

using namespace wincore;

DWORD MillisecondsToNextTimer() {
  ThreadQueue* q = CurrentQueue();
  auto due = NextTimerDue(q);
  // All ones means no timer, 0 means one is due already; otherwise the time left is rounded up as
  // in WaitForWork.
  if (due == Clock::time_point::max()) return 0xFFFFFFFF;
  auto now = Clock::now();
  if (due <= now) return 0;
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindOrFail(hwnd);
  if (!w) return 0;
  ThreadQueue* me = CurrentQueue();
  // A window of the calling thread is called directly, ahead of whatever is queued. The rest of
  // the function is for windows of other threads.
  if (w->threadId == me->threadId) return CallProc(hwnd, message, wParam, lParam);
  auto target = QueueOf(w->threadId);
  auto s = std::make_shared<SentMessage>();
  s->msg.hwnd = hwnd;
  s->msg.message = message;
  s->msg.wParam = wParam;
  s->msg.lParam = lParam;
  s->msg.time = TickNow();
  s->sender = me;
  // The sender may wake, return and end its thread while the other thread is still inside
  // Complete; this reference keeps the sender's lock and condition variable alive until then.
  s->senderHold = t_queue.queue;
  {
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    MutexLock lock(target->m);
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
    // Serving while waiting is what lets two threads send to each other: if A sends to B and B's
    // procedure sends back to A, A runs that call here and B can then finish.
    ServeIncoming(me);
    UniqueMutexLock lock(me->m);
    if (s->done) break;
    me->cv.wait(lock, [&]() REQUIRES(me->m) { return s->done || !me->incoming.empty(); });
    if (s->done) break;
  }
  if (s->refused) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return s->result;
}

// Fails on a closed queue or a full one; just the full one sets an error code. The wake comes
// after the lock is released, so the woken thread can take it at once.
bool wincore::QueuePosted(ThreadQueue* q, const MSG& m) {
  {
    MutexLock lock(q->m);
    if (q->closed) return false;
    if (q->posted.size() >= kPostedLimit) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    q->posted.push_back(m);
  }
  WakeQueue(q);
  return true;
}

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
  m.pt = CursorPos();
  return QueuePosted(q.get(), m) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // Makes the caller's own queue if it has none, so a thread can post to itself before its first
  // GetMessage.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  auto q = QueueOf(threadId);
  if (!q) return FALSE;
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = CursorPos();
  return QueuePosted(q.get(), m) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue* q = CurrentQueue();
  {
    MutexLock lock(q->m);
    // Being a flag, quit cannot be turned away by a full queue, and several calls before it is
    // taken yield one WM_QUIT with the last exit code.
    q->quit = true;
    q->quitCode = exitCode;
  }
  WakeQueue(q);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // A null record gives -1, which counts as true in a plain while loop; 0 is kept for WM_QUIT.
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
    // Wakes for new work or the next timer, then looks again from the top; a wake that brings
    // nothing for this filter gives the caller nothing.
    WaitForWork(q, NextTimerDue(q));
  }
}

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

BOOL WaitMessage() {
  ThreadQueue* q = CurrentQueue();
  MSG m;
  if (Retrieve(q, &m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  // One wait, no loop: a send from another thread ends it too, so TRUE does not promise a message.
  WaitForWork(q, NextTimerDue(q));
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  // lPrivate carries the character and the host's mark together; the mark is masked off first, or
  // a key without a character would look as if it had one.
  if (!msg || !(msg->lPrivate & ~kFromHost)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  ThreadQueue* q = CurrentQueue();
  MSG c = *msg;
  c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = msg->lPrivate & ~kFromHost;
  // The character is the user's input as its key was.
  c.lPrivate = msg->lPrivate & kFromHost;
  {
    MutexLock lock(q->m);
    // Put at the front so the character follows its own key: with A and B typed ahead, the order
    // is A down, its character, B down. At the end it would come after B.
    q->posted.push_front(c);
  }
  return TRUE;
}

// The message becomes the next one found, if it passes the filter. To put several back in order,
// start with the last.
void PutBackMessage(const MSG& msg) {
  ThreadQueue* q = CurrentQueue();
  MutexLock lock(q->m);
  q->posted.push_front(msg);
}

namespace {
std::atomic<ThreadMessageHandler> g_threadMessageHandler{nullptr};
}

// Gives back the handler that was set before, so a caller can restore it; null turns the handling
// of thread messages off.
ThreadMessageHandler SetThreadMessageHandler(ThreadMessageHandler handler) {
  return g_threadMessageHandler.exchange(handler);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // Comes before the test for a window, because a timer set without one still has its procedure in
  // lParam.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) {
    if (ThreadMessageHandler handler = g_threadMessageHandler.load()) handler(msg);
    return 0;
  }
  if (!msg->hwnd || !IsWindow(msg->hwnd)) return 0;  // dropped: thread messages and dead windows
  // The user's input taken before a modal loop held its window.
  if (HeldBack(*msg)) return 0;
  ThreadQueue* q = CurrentQueue();
  auto w = Find(msg->hwnd);
  // A window's procedure runs on its own thread; a message for another thread's window is dropped
  // here.
  if (!w || w->threadId != q->threadId) return 0;
  LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that did not paint would be asked again at once.
    if (auto x = Find(msg->hwnd)) {
      LockGuard lock(g_mutex);
      x->internalPaint = false;
    }
  }
  return r;
}

// Counts sends from other threads; one made within the thread goes straight to CallProc and does
// not show.
BOOL InSendMessage() { return CurrentQueue()->sendDepth > 0; }
LONG GetMessageTime() { return static_cast<LONG>(CurrentQueue()->lastMessage.time); }
DWORD GetMessagePos() {
  const POINT& p = CurrentQueue()->lastMessage.pt;
  // x is in the low 16 bits, y in the high. Read each as a signed 16-bit number: x = -5 is stored
  // as 0xFFFB.
  return MAKELONG(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
}

const MSG* GetCurrentMessage() {
  ThreadQueue* q = CurrentQueue();
  // Inside a procedure this is the call being run, sent or dispatched; outside, the last message
  // taken. Copy what is needed, since the entry is gone when the procedure returns.
  return q->current.empty() ? &q->lastMessage : &q->current.back();
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  ThreadQueue* q = CurrentQueue();
  auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(milliseconds);
  // The handles are looked at without waiting below: a wait for threads' end
  // is noted here, once. One that wakes for posted messages is a turn of the
  // caller's loop, which goes on while the threads run.
  CThreadEndWait ends;
  if (milliseconds != 0 && !(wakeMask & ~QS_SENDMESSAGE))
    for (DWORD i = 0; i < count && handles; ++i) ends.Add(ThreadOfHandle(handles[i]));
  for (;;) {
    ServeIncoming(q);
    if (count > 0) {
      // Looked at before the deadline, so a wait of 0 ms still reports a handle that is signalled.
      DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    // With QS_SENDMESSAGE alone, posted messages stay queued and do not end the wait. With other
    // bits, count past WAIT_OBJECT_0 says the queue has something, even if it was there before the
    // call.
    if (wakeMask & ~QS_SENDMESSAGE) {
      MutexLock lock(q->m);
      if (!q->posted.empty() || q->quit) return WAIT_OBJECT_0 + count;
    }
    auto now = Clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    // The handles cannot be waited on together with the queue: wait in short slices.
    auto slice = std::min(deadline, now + std::chrono::milliseconds(2));
    UniqueMutexLock lock(q->m);
    // A send ends the slice at once; a handle or a posted message is noticed when the slice is
    // over, after about 2 ms.
    q->cv.wait_until(lock, slice, [&]() REQUIRES(q->m) { return !q->incoming.empty(); });
  }
}

DWORD WaitServingSends(HANDLE handle, DWORD milliseconds) {
  return MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds, QS_SENDMESSAGE);
}

// ---- Timers ----------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  ThreadQueue* q = CurrentQueue();
  if (hwnd) {
    auto w = FindOrFail(hwnd);
    // Timers lie in the queue of the thread that sets them, so a window of another thread is
    // refused with 0.
    if (!w || w->threadId != q->threadId) return 0;
  } else {
    // Timers without a window get an identifier of their own.
    static std::atomic<UINT_PTR> next{0x7F00};
    id = ++next;
  }
  elapse = std::max<UINT>(elapse, 1);
  for (auto& t : q->timers) {
    // Setting a timer that exists restarts it with the new time and procedure instead of adding a
    // second one.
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
  // 0 would read as failure, so a new window timer with id 0 reports 1. It is still stored under
  // 0, the id that WM_TIMER carries and KillTimer looks for.
  return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  ThreadQueue* q = CurrentQueue();
  auto& t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER already taken is not recalled; one still in the queue is.
  MutexLock lock(q->m);
  q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                 [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
                  q->posted.end());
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
    LockGuard lock(g_mutex);
    h.handle = reinterpret_cast<HHOOK>(g_nextHook++);
  }
  h.id = idHook;
  h.proc = proc;
  // Newest first: CallHooks takes the first match from the front and CallNextHookEx walks on to
  // the older ones.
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

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  ThreadQueue* q = CurrentQueue();
  auto it = std::find_if(q->hooks.begin(), q->hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  // A hook that removed itself before passing the call on is not found, and the chain ends here
  // with 0.
  if (it == q->hooks.end()) return 0;
  int id = it->id;
  for (++it; it != q->hooks.end(); ++it)
    if (it->id == id) return it->proc(code, wParam, lParam);
  return 0;
}

BOOL CallMsgFilter(MSG* msg, int code) {
  // A hook's nonzero answer means it has dealt with the message; with no hook set the result is
  // FALSE.
  return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

