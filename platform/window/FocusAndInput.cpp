#include "platform/window/WindowCore.h"

#include "platform/window/TrackLoop.h"

#include <algorithm>
#include <atomic>
#include <vector>

using namespace wincore;

namespace {

std::atomic<unsigned> g_deactivations{0};

// The window waiting for WM_MOUSELEAVE (the user-interface thread's).
HWND g_leaveWindow = nullptr;
// The window being told it is no longer active: hidden or destroyed while it
// hears of it, it hands the activation on to nobody (the new one takes it).
HWND g_deactivating = nullptr;

BOOL CollectWindow(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// Every top-level window of the calling thread hears that the program gained
// or lost the activation.
void SendActivateApp(BOOL active) {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND h : windows)
    if (IsWindow(h)) SendMessage(h, WM_ACTIVATEAPP, active, 0);
}

void PostMouseLeave() {
  HWND h = g_leaveWindow;
  g_leaveWindow = nullptr;
  if (h && IsWindow(h)) PostMessage(h, WM_MOUSELEAVE, 0, 0);
}

bool IsMouseInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

std::atomic<DWORD> g_presses{0};

// A key going down (not its repeat), or a mouse button going down in or
// outside a client area.
bool IsPress(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return !(lParam & (1 << 30));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// The keyboard leaves a top-level window (for another window, or for none
// while a modal loop holds it): the window keeps which of its controls had it.
void NoteFocusLeaving(HWND old, HWND next) {
  if (!old || !IsWindow(old)) return;
  const HWND root = GetAncestor(old, GA_ROOT);
  if (!root || root == old || (next && GetAncestor(next, GA_ROOT) == root)) return;
  if (auto w = Find(root)) w->lastFocus = old;
}

}  // namespace

HWND wincore::FocusToGiveBack(HWND top) {
  auto w = Find(top);
  const HWND back = w ? w->lastFocus : nullptr;
  if (!back || !IsWindow(back) || !IsChild(top, back) || !IsWindowVisible(back)) return nullptr;
  // A control that was disabled meanwhile (or sits in a disabled pane) takes no keyboard.
  for (HWND h = back; h && h != top; h = GetParent(h))
    if (!IsWindowEnabled(h)) return nullptr;
  return back;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request) return FALSE;
  if (request->dwFlags & TME_CANCEL) {
    if ((request->dwFlags & TME_LEAVE) && g_leaveWindow == request->hwndTrack) g_leaveWindow = nullptr;
    return TRUE;
  }
  if (!(request->dwFlags & TME_LEAVE)) return TRUE;
  if (!IsWindow(request->hwndTrack)) return FALSE;
  g_leaveWindow = request->hwndTrack;
  return TRUE;
}

void NoteMouseLeft() {
  NotePointerAway();
  PostMouseLeave();
}

void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint, DWORD ch) {
  StoreCursorPos(screenPoint);
  // Mouse input elsewhere, or on the window's own frame, ends its stay.
  if (g_leaveWindow && IsMouseInput(message) && (hwnd != g_leaveWindow || message < WM_MOUSEFIRST))
    PostMouseLeave();
  auto w = Find(hwnd);
  if (!w) return;
  auto q = QueueOf(w->threadId);
  if (!q) return;
  if (IsPress(message, lParam)) NotePress();
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickNow();
  m.pt = screenPoint;
  m.lPrivate = ch | kFromHost;
  // A key for the focus window (or the active one when nothing has the focus)
  // goes to whichever window has it when the key is taken.
  HWND focus = GetFocus();
  if (message >= WM_KEYDOWN && message <= WM_SYSKEYUP && (hwnd == focus || (!focus && hwnd == GetActiveWindow())))
    m.lPrivate |= kToFocus;
  QueuePosted(q.get(), m);
}

void SetAsyncKeyDown(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  g_asyncKeys[vk].store(down ? 0x80 : 0, std::memory_order_relaxed);
}

void NoteCursorPos(POINT screenPoint) { StoreCursorPos(screenPoint); }

DWORD UserPressCount() { return g_presses.load(std::memory_order_acquire); }

bool UserInputWaiting() {
  ThreadQueue* q = CurrentQueue();
  MutexLock lock(q->m);
  return std::any_of(q->posted.begin(), q->posted.end(), [](const MSG& m) { return (m.lPrivate & kFromHost) != 0; });
}

void NotePress() { g_presses.fetch_add(1, std::memory_order_acq_rel); }

void ForgetAltAlone() { CurrentQueue()->altAlone = false; }

// ---- State and input --------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = FindOrFail(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = w->style & WS_DISABLED;
  if (wasDisabled == !enable) return wasDisabled;
  {
    LockGuard lock(g_mutex);
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    if (g_focus == hwnd || IsChild(hwnd, g_focus)) SetFocus(nullptr);
    // A disabled window takes no input, its children neither: a drag or a
    // pressed button inside it ends (a modal loop disables the windows it
    // holds while one of them may still track the mouse).
    if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) ReleaseCapture();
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
    if (g_focus != old) return old;  // activation moved the focus already
  }
  NoteFocusLeaving(old, hwnd);
  g_focus = hwnd;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (g_focus == hwnd && hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (g_host) g_host->FocusChanged(g_focus);
  return old;
}

HWND GetFocus() { return g_focus; }

HWND SetActiveWindow(HWND hwnd) {
  if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
  HWND old = g_active;
  if (hwnd == old) return old;
  if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0) != 0) return nullptr;
  if (old && IsWindow(old)) {
    const HWND outer = g_deactivating;
    g_deactivating = old;
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    g_deactivating = outer;
  }
  if (hwnd && !IsWindow(hwnd)) return old;  // gone while the old one heard of it
  g_active = hwnd;
  if (hwnd) {
    if (!old) SendActivateApp(TRUE);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() { return g_active; }

void wincore::PassActivationOn(HWND going) {
  if (g_active != going || going == g_deactivating) return;
  // As a desktop does: the window it belongs to takes over, when it can.
  const HWND owner = GetWindow(going, GW_OWNER);
  if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) SetActiveWindow(owner);
}

unsigned DeactivationCount() { return g_deactivations.load(std::memory_order_relaxed); }

void NoteApplicationDeactivated() {
  const HWND old = g_active;
  if (old && IsWindow(old)) {
    const HWND outer = g_deactivating;
    g_deactivating = old;
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    g_deactivating = outer;
  }
  g_active = nullptr;
  SendActivateApp(FALSE);
  // A drag or a menu ends with the focus gone: the capture is cancelled, and
  // a modal tracking loop waiting for input wakes to see it.
  if (HWND capture = GetCapture()) {
    SendMessage(capture, WM_CANCELMODE, 0, 0);
    if (GetCapture() == capture) ReleaseCapture();
  }
  g_deactivations.fetch_add(1, std::memory_order_relaxed);
  PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || g_active == hwnd; }
HWND GetForegroundWindow() { return g_active; }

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
  *pt = CursorPos();
  return TRUE;
}

BOOL IsPointerOverProgram() { return PointerAway() ? FALSE : TRUE; }

BOOL SetCursorPos(int x, int y) {
  StoreCursorPos(POINT{x, y});
  return TRUE;
}

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE s = CurrentQueue()->keyState[vk];
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return static_cast<SHORT>((g_asyncKeys[vk].load(std::memory_order_relaxed) & 0x80) ? 0x8000 : 0);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  if (g_host && old != cursor) g_host->CursorChanged(cursor);
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL DragDetect(HWND hwnd, POINT start) {
  if (!IsWindow(hwnd)) return FALSE;
  const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  RECT drag{start.x - cx / 2, start.y - cy / 2, start.x + cx / 2 + 1, start.y + cy / 2 + 1};
  TrackOptions options;
  options.endButtons = MK_LBUTTON | MK_RBUTTON;
  options.swallowKeys = true;
  options.restoreCapture = true;
  TrackHandlers handlers;
  handlers.move = [&](const MSG& m) { return m.message != WM_MOUSEMOVE || PtInRect(&drag, m.pt); };
  return RunTrackLoop(hwnd, options, handlers) == TrackEnd::Stopped ? TRUE : FALSE;
}

BOOL MessageBeep(UINT) {
  if (g_host) g_host->Beep();
  return TRUE;
}
