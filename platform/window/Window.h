// Windows and messages: registered classes, window objects with replaceable
// window procedures, the per-thread posted queue with GetMessage/PeekMessage
// for modal loops, timers, paint requests, focus, capture, activation and
// thread hooks. The window system host (platform/qt) is attached through
// WindowHost.h; without one, windows exist only as objects, which is enough
// for tests of the message core.
//
// Cross-thread SendMessage: the sender queues the message for the thread that
// owns the window and waits. The owning thread serves queued sends whenever
// it pumps (GetMessage, PeekMessage, the host's event loop, its own
// cross-thread sends) and while it waits through MsgWaitForMultipleObjects or
// WaitServingSends. A send that cannot be served is refused: SendMessage
// returns 0 with GetLastError() == ERROR_INVALID_WINDOW_HANDLE when the window
// is destroyed, or its thread ends its queue, before the message was run.
// So a worker sending while the user-interface thread stops it never hangs:
// either the stopping thread waits with WaitServingSends and serves the send,
// or it gives up waiting, destroys the window and the send is refused.
//
// Threads: any thread may look windows up, post, send, invalidate and read
// their state (style, placement, visibility, the cursor position). Focus,
// activation, capture, the cursor shape and LockWindowUpdate belong to the
// user-interface thread: only it calls the "State and input" functions below
// that change them (SetFocus, SetActiveWindow, SetCapture, ReleaseCapture,
// SetCursor, LockWindowUpdate), and what they return is only meaningful there.
#pragma once

#include <functional>

#include "platform/window/Messages.h"
#include "platform/window/Rect.h"

// Classes.
using ATOM = WORD;
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
int GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
// Registers (once) a class with a generated name for the given look and returns its name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

// Creation and destruction.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
// A window that waits for the user (a message box) does not go with its
// owner: when the owner is destroyed it passes to the owner's own owner, or
// stands alone, and stays until it is answered.
void SetOutlivesOwner(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Window data.
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
#define GetWindowLongPtr GetWindowLong
#define SetWindowLongPtr SetWindowLong
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
CString GetWindowTextString(HWND hwnd);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

// Procedures and messages.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Puts a message this thread took from its queue back at the queue's head,
// to be taken again before any other: a loop that a message ended (a menu a
// click closed) leaves that message to the loop it returns to.
void PutBackMessage(const MSG& msg);
// Thread messages (no window) reach DispatchMessage when a modal loop (a
// message box, a dialog, a menu, a drag) takes them from the queue instead of
// the program's own loop. They go to this handler rather than being dropped,
// so that a request the program posts to itself is not lost. Returns the
// previous handler; null sets none.
using ThreadMessageHandler = void (*)(const MSG* msg);
ThreadMessageHandler SetThreadMessageHandler(ThreadMessageHandler handler);
BOOL WaitMessage();
BOOL InSendMessage();
LONG GetMessageTime();
DWORD GetMessagePos();
// The message the current window procedure call of this thread is handling.
const MSG* GetCurrentMessage();

constexpr DWORD QS_ALLINPUT = 0x04FF;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
// Waits for the handles (as WaitForMultipleObjects) or, with a wake mask, for
// a posted message (result WAIT_OBJECT_0 + count). Sends from other threads
// are served while waiting. Without a wake for posted messages it is a wait
// for the threads among the handles to end (ThreadWaits.h).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
// Waits for one handle and serves sends from other threads meanwhile; the
// user-interface thread stops its workers with this.
DWORD WaitServingSends(HANDLE handle, DWORD milliseconds);

// Timers. Their WM_TIMER messages are generated when the queue is empty.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Visibility, position and order.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
DECLARE_HANDLE(HDWP);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// Tree.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT command);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND WindowFromPoint(POINT screenPoint);
// Whether the pointer is over a window of the program: false once it went on
// to another program's window or the desktop (GetCursorPos then tells where
// it left), true again with its next move over one of ours.
BOOL IsPointerOverProgram();
constexpr UINT CWP_ALL = 0;
constexpr UINT CWP_SKIPINVISIBLE = 1;
constexpr UINT CWP_SKIPDISABLED = 2;
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);

// Painting requests. Update regions are kept as a bounding rectangle in client coordinates.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Stops drawing in one window and its children until it is unlocked (null),
// which then paints again only what was drawn meanwhile, each window where it
// drew. Only one window is locked at a time.
BOOL LockWindowUpdate(HWND hwnd);
// The pending paint state, taken by BeginPaint: the update rectangle (client
// coordinates) and whether it still needs erasing; validates the window.
struct PendingPaint {
  RECT update;
  bool erase = false;
  bool nonClient = false;
};
PendingPaint TakePendingPaint(HWND hwnd);

// State and input.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
HCURSOR SetCursor(HCURSOR cursor);
// True when the mouse leaves the drag rectangle around the screen point before
// the left button is released (or Escape pressed).
BOOL DragDetect(HWND hwnd, POINT screenPoint);
BOOL MessageBeep(UINT type);
HCURSOR GetCursor();

// Non-client frame widths for a style, as the default WM_NCCALCSIZE uses them.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool decoratedTopLevel);

// Hooks.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilter(MSG* msg, int code);
