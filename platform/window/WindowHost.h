// The seam between the message core and the window system host (Qt in
// platform/qt) and the drawing layer (platform/gdi). Parts never use it.
#pragma once

#include <functional>
#include <vector>

#include "platform/window/Window.h"

// What changed on a window, for IWindowHost::WindowChanged.
enum WindowChange : unsigned {
  kChangeGeometry = 1,
  kChangeVisibility = 2,
  kChangeZOrder = 4,
  kChangeParent = 8,
  kChangeText = 16,
  kChangeEnabled = 32,
  kChangeRegion = 64,
  kChangeFrame = 128,
  // With kChangeVisibility: a top-level window came into view without the
  // activation (SW_SHOWNA, SWP_NOACTIVATE); the desktop must not activate it either.
  kChangeShownInactive = 256,
};

class IWindowHost {
 public:
  virtual ~IWindowHost() = default;
  // The thread whose windows the host shows (Qt's main thread).
  virtual DWORD HostThreadId() const = 0;
  virtual void WindowCreated(HWND hwnd) = 0;
  virtual void WindowDestroyed(HWND hwnd) = 0;
  virtual void WindowChanged(HWND hwnd, unsigned changes) = 0;
  // The window's surface has new pixels to show.
  virtual void SurfaceChanged(HWND hwnd) = 0;
  virtual void FocusChanged(HWND hwnd) = 0;
  // A modal window closes and gives the activation back to hwnd: the
  // desktop's keyboard moves to hwnd's native window now, while the modal
  // window still shows, so that no key typed after it closed is lost.
  virtual void GiveKeyboardBack(HWND hwnd) {}
  virtual void CaptureChanged(HWND hwnd) = 0;
  // SetCursor chose another cursor (null hides it).
  virtual void CursorChanged(HCURSOR cursor) {}
  virtual void Beep() {}
  // Lines a notch of the mouse wheel scrolls, as the desktop sets it (a
  // negative number: a page a notch).
  virtual int WheelScrollLines() const { return 3; }
  // Runs the host's events on its thread for at most the given time, or
  // until Wake is called; returns at once if events were pending.
  virtual void ProcessEvents(DWORD milliseconds) = 0;
  // Thread-safe: something was queued for the host thread.
  virtual void Wake() = 0;
};

// For a host that runs its own event loop (a Qt dialog, say): the time until
// the calling thread's next timer is due, 0 when one is due, INFINITE for none.
DWORD MillisecondsToNextTimer();

// Installs the host (null detaches it); windows created afterwards on the
// host thread get a native counterpart.
void SetWindowHost(IWindowHost* host);
IWindowHost* GetWindowHost();

// Default handling that the drawing layer supplies to DefWindowProc.
struct DefaultPainters {
  void (*paint)(HWND) = nullptr;                     // WM_PAINT: BeginPaint/EndPaint
  LRESULT (*eraseBackground)(HWND, HDC) = nullptr;   // WM_ERASEBKGND with the class brush
  void (*paintNonClient)(HWND) = nullptr;            // WM_NCPAINT: borders and edges
  void (*print)(HWND, HDC, LPARAM) = nullptr;        // WM_PRINT into a DC
  void (*printClient)(HWND, HDC, LPARAM) = nullptr;  // WM_PRINTCLIENT into a DC
};
void SetDefaultPainters(const DefaultPainters& painters);

// Input from the host. The message is posted to the window's thread queue
// with the given time and cursor position; key and button state are
// recorded for GetAsyncKeyState, and GetKeyState follows when the message
// is retrieved. For key-down messages, ch is the character TranslateMessage
// will produce (0: none).
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint, DWORD ch = 0);
// Whether input the host posted to this thread (PostInputMessage) is still
// waiting in its queue, not yet taken by the program.
bool UserInputWaiting();
void SetAsyncKeyDown(int virtualKey, bool down);
// How many times the user has pressed a key or a mouse button in the program
// (a key's repeats are no new press): each command the user gives begins after
// a press that the count already holds. PostInputMessage counts the presses it
// posts; NotePress counts one.
DWORD UserPressCount();
void NotePress();
// Alt pressed and let go with nothing between enters the menu bar of the
// window that has the focus. A menu that opens or closes meanwhile takes that
// Alt for itself: it calls this, and the Alt's release then does nothing.
void ForgetAltAlone();
// The window under a screen point, passing over the windows in skip: a window
// whose hit test answered HTTRANSPARENT lets the mouse through to what lies
// below it (a tooltip, a group box, a static text).
HWND WindowFromPointSkipping(POINT screenPoint, const std::vector<HWND>& skip);
// The program lost the focus to another program: its active window is
// deactivated, every top-level window of the thread hears WM_ACTIVATEAPP
// FALSE, and the capture, a drag or an open menu end, as they do when a
// desktop's focus moves on. The keyboard focus stays where it was, for the
// window that is activated again.
void NoteApplicationDeactivated();
// Records the cursor position without moving anything (host mouse moves).
void NoteCursorPos(POINT screenPoint);
// The mouse left every window of the program: a window tracking the leave
// (TrackMouseEvent) gets its WM_MOUSELEAVE.
void NoteMouseLeft();

// True while drawing in the window is held back by LockWindowUpdate.
bool IsWindowUpdateLocked(HWND hwnd);
// Drawing into the area (window coordinates) of a locked window was held
// back: the window is painted there again when the lock ends.
void NoteDrawingHeldBack(HWND hwnd, const RECT& area);

// The window's client rectangle relative to its window rectangle.
RECT GetClientOffsetRect(HWND hwnd);
// True for top-level windows that keep the window manager's decoration.
bool IsDecoratedTopLevel(HWND hwnd);
// The window's shape as set by SetWindowRgn, as rectangles in window coordinates (empty: none).
bool GetWindowShape(HWND hwnd, const std::function<void(const RECT&)>& visit);
void SetWindowShape(HWND hwnd, const RECT* rects, int count, bool hasShape, BOOL redraw);
