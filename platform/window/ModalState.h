// The hold a modal loop (a dialog, a sheet, a message box, a common dialog)
// has on the program while it runs. Entering it disables every enabled
// top-level window of the thread (the owner, its other dialogs, floating
// bars, tool windows) except the modal window and the pop-ups it owns, so
// that a click on any of them changes nothing and the keys stay with the
// modal window; leaving it enables again exactly the windows it disabled and
// gives the activation back to the owner. Loops nest: an inner one disables
// the outer window and gives it back. Entering also makes sure that the
// thread holds none of the platform's locks (HeldLocks.h) and is the one
// that runs modal loops (CheckModalThread in MessageBox.h).
#pragma once

#include <vector>

#include "platform/window/Window.h"

class CModalState {
 public:
  // owner: any window of the one the loop is modal to (its top-level window
  // is taken; see ResolveModalOwner). window: the loop's own window, which
  // stays enabled, or null when the loop shows no window of the window core
  // (a dialog of the host's own). what: names the loop in the lock check's report.
  CModalState(HWND window, HWND owner, const char* what);
  ~CModalState();
  CModalState(const CModalState&) = delete;
  CModalState& operator=(const CModalState&) = delete;

  HWND Owner() const { return m_owner; }
  HWND Window() const { return m_window; }
  // Makes the loop's window the active one, so that the keys go to it.
  void Activate() const;

 private:
  HWND m_window;
  HWND m_owner;
  std::vector<HWND> m_disabled;
  const CModalState* m_outer;
};

// The top-level window that a modal loop opened for hint is modal to: hint's
// top-level window, else the thread's active window, else null.
HWND ResolveModalOwner(HWND hint);
// The window of the innermost modal loop that runs on this thread (null:
// none, or one that shows no window of the window core).
HWND GetModalWindow();
// Whether a modal loop runs on this thread.
bool IsModalLoopRunning();
