// The window core's shared state, for the files that implement Window.h:
// the window table and tree (WindowTable.cpp), message queues and sends
// (MessageQueue.cpp), the default window procedure and the move/size loop
// (DefWindowProc.cpp), geometry and placement (WindowGeometry.cpp), painting
// requests (PaintRequests.cpp), focus and input (FocusAndInput.cpp).
// Nothing outside platform/window includes it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"

namespace wincore {

using Clock = std::chrono::steady_clock;

// Threads. A window belongs to the thread that made it; only that thread runs
// its procedure, and the focus, active and capture windows, the cursor shape
// and the locked window are that thread's too (the user-interface thread):
// other threads do not read or change them. What other threads may touch is
// guarded: the window table (g_mutex) with each window's paint state and
// placement, a queue's posted and sent messages (its own lock), and the few
// fields that are read without a lock are atomic (style, the destroying and
// redraw flags, the cursor position, the asynchronous key state). Lock order:
// a queue's lock may be taken while g_mutex is held, never the other way.
extern RecursiveMutex g_mutex;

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

struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<ClassEntry> cls;
  std::atomic<DWORD> style{0};
  std::atomic<DWORD> exStyle{0};
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // for child windows
  HWND owner = nullptr;   // for top-level windows
  // For top-level windows: the control that had the keyboard when it last
  // left the window (user-interface thread only); activated again, the
  // window gives the keyboard back to it.
  HWND lastFocus = nullptr;
  CString text;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  // Looked up by the caller's own string (std::less<>): the controls ask for
  // their state property at every message, and a key made for each lookup
  // would be an allocation each time.
  std::map<std::string, HANDLE, std::less<>> props;
  RECT rect;    // window rectangle: parent client coordinates, or screen for top-level windows
  RECT client;  // client rectangle relative to the window rectangle's top-left corner
  RECT normal GUARDED_BY(g_mutex);  // restored position, for placements
  std::vector<HWND> children;  // z-order, top first
  DWORD threadId = 0;
  std::atomic<bool> destroying{false};
  std::atomic<bool> outlivesOwner{false};
  std::atomic<bool> redrawOff{false};
  bool hasUpdate GUARDED_BY(g_mutex) = false;
  bool erase GUARDED_BY(g_mutex) = false;
  bool internalPaint GUARDED_BY(g_mutex) = false;
  bool ncPending GUARDED_BY(g_mutex) = false;
  RECT update GUARDED_BY(g_mutex);
  bool hasShape = false;
  std::vector<RECT> shape;
};

struct SentMessage {
  MSG msg;
  LRESULT result = 0;
  bool done = false;
  bool refused = false;
  struct ThreadQueue* sender = nullptr;
  std::shared_ptr<struct ThreadQueue> senderHold;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
  std::uint64_t seq = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  int id = 0;
  HOOKPROC proc = nullptr;
};

// Marks a posted key from the keyboard (in MSG::lPrivate, beside its
// character): it goes to the focus window of the moment it is taken.
constexpr DWORD kToFocus = 0x80000000u;
// Marks a posted message as the user's input from the host (in MSG::lPrivate):
// it reaches nobody when its window's top-level window is disabled by the time
// it is taken or dispatched, as when a modal loop began after it was queued.
constexpr DWORD kFromHost = 0x40000000u;
// Whether the message is such input and its top-level window is disabled now.
bool HeldBack(const MSG& m);

struct ThreadQueue {
  DWORD threadId = 0;
  Mutex m;
  CondVar cv;
  std::deque<MSG> posted GUARDED_BY(m);
  std::deque<std::shared_ptr<SentMessage>> incoming GUARDED_BY(m);
  bool quit GUARDED_BY(m) = false;
  int quitCode GUARDED_BY(m) = 0;
  bool closed GUARDED_BY(m) = false;
  bool paintHint GUARDED_BY(m) = false;  // set from other threads that invalidate windows of this one
  // Owner-thread state.
  std::vector<Timer> timers;
  std::uint64_t timerSeq = 0;
  std::vector<Hook> hooks;  // newest first
  BYTE keyState[256] = {};
  bool altAlone = false;  // Alt is down and nothing else was pressed since
  MSG lastMessage;
  std::vector<MSG> current;
  int sendDepth = 0;
};

// The window table: windows, classes and the top-level z-order.
extern std::unordered_map<std::uintptr_t, std::shared_ptr<Wnd>> g_windows GUARDED_BY(g_mutex);
extern std::map<std::string, std::shared_ptr<ClassEntry>> g_classes GUARDED_BY(g_mutex);  // by lower-case name
extern std::vector<HWND> g_topLevel GUARDED_BY(g_mutex);  // z-order, top first
// Threads still running at exit take their queue out of it when they end, after
// the program's own globals are gone: it is never destroyed.
extern std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>>& g_queues GUARDED_BY(g_mutex);
extern std::uintptr_t g_nextHandle GUARDED_BY(g_mutex);
extern std::uintptr_t g_nextHook GUARDED_BY(g_mutex);
// Set once, before windows are made.
extern IWindowHost* g_host;
extern DefaultPainters g_painters;
// The user-interface thread's (see above).
extern HWND g_locked;
extern HWND g_focus;
extern HWND g_active;
extern HWND g_capture;
extern HCURSOR g_cursor;
// Written by the host as input arrives, read by any thread that posts.
POINT CursorPos();
void StoreCursorPos(POINT p);
void NotePointerAway();
bool PointerAway();
extern std::atomic<BYTE> g_asyncKeys[256];
extern const Clock::time_point g_start;
extern const HWND g_desktop;
extern RECT g_screen;

// Window table and tree (WindowTable.cpp).
std::string LowerName(LPCSTR s);
// Every call of the API looks its window up: kept inline.
inline std::shared_ptr<Wnd> Find(HWND hwnd) {
  LockGuard lock(g_mutex);
  auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}
inline std::shared_ptr<Wnd> FindOrFail(HWND hwnd) {
  auto w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}
IWindowHost* HostFor(const Wnd& w);
POINT WindowScreenOrigin(const Wnd& w);
POINT ClientScreenOrigin(HWND hwnd);
std::vector<HWND>* SiblingList(Wnd& w) REQUIRES(g_mutex);
void Unlink(Wnd& w) REQUIRES(g_mutex);
bool IsChildStyle(const Wnd& w);
bool DecoratedTopLevel(const Wnd& w);
bool IsVisibleChain(HWND hwnd);
void NotifyHost(HWND hwnd, unsigned changes);
void InsertZ(Wnd& w, HWND after) REQUIRES(g_mutex);
// The window and its descendants, parent first, children in z-order.
void DestroyTree(HWND hwnd, std::vector<HWND>& order);

// Message queues and sends (MessageQueue.cpp).
DWORD TickNow();
ThreadQueue* CurrentQueue();
// The calling thread's queue as a shared pointer, for senders that wait on it.
std::shared_ptr<ThreadQueue> CurrentQueueShared();
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId);
void WakeQueue(ThreadQueue* q);
// How many posted messages a thread's queue holds at most: past it a post
// fails (ERROR_NOT_ENOUGH_QUOTA), so that a thread that stops taking its
// messages does not grow its queue without end.
constexpr size_t kPostedLimit = 10000;
// Queues a posted message and wakes the thread; false when the queue is closed or full.
bool QueuePosted(ThreadQueue* q, const MSG& m) EXCLUDES(q->m);
void PushCurrent(ThreadQueue* q, const MSG& m);
void PopCurrent(ThreadQueue* q);
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void Complete(const std::shared_ptr<SentMessage>& s, LRESULT result, bool refused);
void ServeIncoming(ThreadQueue* q);
void RefuseSendsFor(HWND hwnd, DWORD threadId);
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* called = nullptr);
bool MatchesFilter(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg);
void NoteKeyState(ThreadQueue* q, const MSG& m);
// True once, when the Alt being let go (the message in hand) was pressed alone.
bool TakeAltAlone();
bool TakePosted(ThreadQueue* q, MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove) EXCLUDES(q->m);
bool InRange(UINT message, UINT minMsg, UINT maxMsg);
bool Retrieve(ThreadQueue* q, MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags);
Clock::time_point NextTimerDue(ThreadQueue* q);
void WaitForWork(ThreadQueue* q, Clock::time_point deadline);

// Painting requests (PaintRequests.cpp).
bool NeedsPaint(const Wnd& w) REQUIRES(g_mutex);
HWND FindPaintWindow(const std::vector<HWND>& list, DWORD threadId, HWND filter) REQUIRES(g_mutex);
void Invalidate(Wnd& w, const RECT* rect, bool erase) REQUIRES(g_mutex);
void HintPaint(DWORD threadId);

// Activation (FocusAndInput.cpp): the active window is hidden or destroyed,
// the window it belongs to takes the activation over.
void PassActivationOn(HWND going);
// The control of a top-level window that had the keyboard when it last left
// the window, while it can still take it; null otherwise.
HWND FocusToGiveBack(HWND top);

// Default window procedure (DefWindowProc.cpp).
LRESULT DefaultHitTest(HWND hwnd, POINT screen);

// Geometry (WindowGeometry.cpp).
bool InShape(const Wnd& w, POINT windowPoint);
// The window under a screen point, passing over the windows in skip (and
// what they hold) as over windows that are not there.
HWND ChildFromScreenPoint(const std::vector<HWND>& list, POINT screen, bool topLevel,
                          const std::vector<HWND>* skip = nullptr);

}  // namespace wincore
