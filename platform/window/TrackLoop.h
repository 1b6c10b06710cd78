// One capture-and-track loop for every drag the mouse makes with a button
// held, and one list of hit regions with hot tracking, so that moving and
// sizing windows, drag detection, the menu loop, both scroll bars, and later
// docking drags, splitters, header dividers, toolbar and grid tracking share
// the same rules:
// - the tracker holds the capture while it runs; losing it ends the drag;
// - releasing an ending button ends it, Escape cancels it (when asked for);
// - every mouse move goes to the move handler, none reaches a window;
// - a WM_QUIT met on the way ends the drag and is posted again.
// A MouseTracker is fed messages: RunTrackLoop feeds it from the thread's
// queue until it ends (a modal drag), or a window procedure feeds it its own
// mouse and timer messages (a control that tracks without a modal loop).
#pragma once

#include <functional>
#include <vector>

#include "platform/window/Window.h"

// Leave tracking: after TrackMouseEvent(TME_LEAVE), the window gets one
// WM_MOUSELEAVE when the mouse moves on to another window, to its own frame,
// or out of every window of the program (NoteMouseLeft in WindowHost.h).
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

// How a drag ended.
enum class TrackEnd {
  None,         // still tracking, or never began
  ButtonUp,     // an ending button was released
  Escape,       // Escape was pressed
  CaptureLost,  // another window took the capture, or the window went away
  Quit,         // WM_QUIT arrived (it is posted again)
  Stopped,      // a handler ended it (Stop, move returned false, proceed returned false)
};

struct TrackOptions {
  // Buttons whose release ends the drag: MK_LBUTTON, MK_RBUTTON, or 0 for none.
  WPARAM endButtons = MK_LBUTTON;
  // Escape ends the drag with TrackEnd::Escape.
  bool escapeCancels = true;
  // Other keyboard messages are dropped instead of dispatched.
  bool swallowKeys = false;
  // Take the capture for the tracking window while tracking, and give it back
  // afterwards: to its previous holder when restoreCapture is set, else none.
  bool takeCapture = true;
  bool restoreCapture = false;
  // A WH_MSGFILTER code run for each message of the modal loop, or -1.
  int messageFilter = -1;
};

struct TrackHandlers {
  // Every mouse move (client or non-client, of any window). False ends the drag.
  std::function<bool(const MSG&)> move;
  // WM_TIMER of the tracking window; true when taken (other timers are dispatched).
  std::function<bool(UINT_PTR id)> timer;
  // Any other message; true when taken (it is then not dispatched).
  std::function<bool(const MSG&)> message;
  // Asked before each message of the modal loop; false ends the drag.
  std::function<bool()> proceed;
  // Once, when the drag ends, after the capture is given back.
  std::function<void(TrackEnd)> end;
};

class MouseTracker {
 public:
  MouseTracker(HWND hwnd, TrackOptions options, TrackHandlers handlers);
  ~MouseTracker();
  MouseTracker(const MouseTracker&) = delete;
  MouseTracker& operator=(const MouseTracker&) = delete;

  // Takes the capture (if asked to) and starts tracking.
  void Begin();
  // Feeds one message; true when the tracker took it, false when the caller
  // should dispatch it as usual. After the drag ends every message is false.
  bool Handle(const MSG& m);
  // Ends the drag from a handler or from outside (TrackEnd::Stopped).
  void Stop() { Finish(TrackEnd::Stopped); }
  // Ends the drag with the given reason; nothing when it already ended.
  void Finish(TrackEnd reason);

  bool Tracking() const { return m_tracking; }
  // True once the program lost the focus after the drag began.
  bool FocusLostSince() const;
  TrackEnd Result() const { return m_result; }
  HWND Window() const { return m_hwnd; }
  const TrackOptions& Options() const { return m_options; }
  const TrackHandlers& Handlers() const { return m_handlers; }

 private:
  HWND m_hwnd;
  TrackOptions m_options;
  TrackHandlers m_handlers;
  HWND m_previousCapture = nullptr;
  unsigned m_deactivations = 0;  // DeactivationCount() when the drag began
  bool m_tracking = false;
  TrackEnd m_result = TrackEnd::None;
};

// How often the program has lost the focus to another program
// (NoteApplicationDeactivated); a modal drag or menu that began before ends.
unsigned DeactivationCount();

// Runs a modal drag: begins the tracker and feeds it the thread's messages
// (dispatching what it does not take) until it ends. Returns how it ended.
TrackEnd RunTrackLoop(MouseTracker& tracker);
TrackEnd RunTrackLoop(HWND hwnd, const TrackOptions& options, const TrackHandlers& handlers);

// Regions (rectangles with ids, in one coordinate space) that a window tests
// the mouse against, and the hot one under it. Regions added later lie on top.
// Hot tracking follows WM_MOUSEMOVE and WM_MOUSELEAVE: the first move over the
// window asks for WM_MOUSELEAVE (TrackMouseEvent), a leave clears the hot
// region, and every change is reported to onHotChange.
class HitRegionList {
 public:
  static constexpr int kNone = -1;

  void Clear();
  void Add(int id, const RECT& rect);
  // Replaces the rectangle of a region (adds it when missing).
  void Set(int id, const RECT& rect);
  void Remove(int id);
  // The region under the point, top first, or kNone.
  int HitTest(POINT p) const;
  // The rectangle of a region, or null.
  const RECT* Find(int id) const;
  size_t Size() const { return m_regions.size(); }

  // The mouse moved to p over hwnd (null: no leave tracking); true when the hot region changed.
  bool MouseMove(HWND hwnd, POINT p);
  // The mouse left the window; true when a region was hot.
  bool MouseLeave();
  // Sets the hot region directly (keyboard, or a drag that holds it); true when it changed.
  bool SetHot(int id);
  int Hot() const { return m_hot; }

  std::function<void(int oldHot, int newHot)> onHotChange;

 private:
  struct Region {
    int id;
    RECT rect;
  };
  std::vector<Region> m_regions;
  int m_hot = kNone;
  bool m_leaveTracked = false;
};
