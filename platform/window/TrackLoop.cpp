/*
 * Runs mouse drags as a small state machine fed one message at a time, and keeps a list of
 * rectangles with one hot entry. Begin takes the capture, Handle turns each message into an end, a
 * handler call or a refusal, and a running drag ends through Finish, which does its work once. The
 * modal loop checks what can change without a message, fetches the next one, and dispatches what
 * Handle refuses. The hit list is independent of the tracker.
 */
#include "platform/window/TrackLoop.h"

#include <algorithm>
#include <utility>

namespace {

bool IsMouseMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }

bool IsKey(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool EndsDrag(UINT message, WPARAM buttons) {
  if ((buttons & MK_LBUTTON) && (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP)) return true;
  if ((buttons & MK_RBUTTON) && (message == WM_RBUTTONUP || message == WM_NCRBUTTONUP)) return true;
  return false;
}

}  // namespace

MouseTracker::MouseTracker(HWND hwnd, TrackOptions options, TrackHandlers handlers)
    : m_hwnd(hwnd), m_options(options), m_handlers(std::move(handlers)) {}

// A tracker destroyed in mid-drag still gives back the capture and calls the end handler.
MouseTracker::~MouseTracker() { Finish(TrackEnd::Stopped); }

void MouseTracker::Begin() {
  if (m_tracking) return;
  m_result = TrackEnd::None;
  if (!IsWindow(m_hwnd)) {
    m_result = TrackEnd::CaptureLost;
    return;
  }
  m_tracking = true;
  m_deactivations = DeactivationCount();
  if (m_options.takeCapture) m_previousCapture = SetCapture(m_hwnd);
}

void MouseTracker::Finish(TrackEnd reason) {
  if (!m_tracking) return;
  // Cleared first, so that a Finish or Stop reached from the capture calls or the end handler
  // returns at once.
  m_tracking = false;
  m_result = reason;
  // When another window has taken the capture meanwhile, it keeps it.
  if (m_options.takeCapture && GetCapture() == m_hwnd) {
    if (m_options.restoreCapture && m_previousCapture && IsWindow(m_previousCapture))
      SetCapture(m_previousCapture);
    else
      ReleaseCapture();
  }
  if (m_handlers.end) m_handlers.end(reason);
}

bool MouseTracker::FocusLostSince() const { return DeactivationCount() != m_deactivations; }

bool MouseTracker::Handle(const MSG& m) {
  if (!m_tracking) return false;
  if (m.message == WM_QUIT) {
    Finish(TrackEnd::Quit);
    return true;
  }
  // WM_CAPTURECHANGED comes after the capture moved on, so the check covers it.
  if (m_options.takeCapture && GetCapture() != m_hwnd) {
    Finish(TrackEnd::CaptureLost);
    // The drag is over either way, but an ordinary message still belongs to its window and is left
    // for dispatch.
    return m.message == WM_CAPTURECHANGED;
  }
  if (IsMouseMove(m.message)) {
    if (m_handlers.move && !m_handlers.move(m)) Finish(TrackEnd::Stopped);
    return true;
  }
  if (EndsDrag(m.message, m_options.endButtons)) {
    Finish(TrackEnd::ButtonUp);
    return true;
  }
  if (m_options.escapeCancels && m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
    Finish(TrackEnd::Escape);
    return true;
  }
  if (m.message == WM_TIMER && m.hwnd == m_hwnd && m_handlers.timer && m_handlers.timer(m.wParam)) return true;
  if (m_handlers.message && m_handlers.message(m)) return true;
  // Comes after the message handler, which therefore sees the keys before they are dropped.
  if (m_options.swallowKeys && IsKey(m.message)) return true;
  return false;
}

TrackEnd RunTrackLoop(MouseTracker& tracker) {
  tracker.Begin();
  MSG m;
  while (tracker.Tracking()) {
    if (const auto& proceed = tracker.Handlers().proceed; proceed && !proceed()) {
      tracker.Stop();
      break;
    }
    if (!IsWindow(tracker.Window())) {
      tracker.Finish(TrackEnd::CaptureLost);
      break;
    }
    // Tested before GetMessage, which may block: a drag whose capture is already gone must not
    // wait for another message to end.
    if ((tracker.Options().takeCapture && GetCapture() != tracker.Window()) || tracker.FocusLostSince()) {
      tracker.Finish(TrackEnd::CaptureLost);
      break;
    }
    if (!GetMessage(&m, nullptr, 0, 0)) {
      tracker.Finish(TrackEnd::Quit);
      // GetMessage has removed the WM_QUIT, so it is posted again with its exit code for the loop
      // outside.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (tracker.Options().messageFilter >= 0 && CallMsgFilter(&m, tracker.Options().messageFilter)) continue;
    if (tracker.Handle(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return tracker.Result();
}

TrackEnd RunTrackLoop(HWND hwnd, const TrackOptions& options, const TrackHandlers& handlers) {
  MouseTracker tracker(hwnd, options, handlers);
  return RunTrackLoop(tracker);
}

// ---- Hit regions ------------------------------------------------------------

void HitRegionList::Clear() {
  m_regions.clear();
  SetHot(kNone);
}

void HitRegionList::Add(int id, const RECT& rect) { m_regions.push_back(Region{id, rect}); }

void HitRegionList::Set(int id, const RECT& rect) {
  for (auto& r : m_regions)
    if (r.id == id) {
      r.rect = rect;
      return;
    }
  Add(id, rect);
}

void HitRegionList::Remove(int id) {
  m_regions.erase(std::remove_if(m_regions.begin(), m_regions.end(), [&](const Region& r) { return r.id == id; }),
                  m_regions.end());
  if (m_hot == id) SetHot(kNone);
}

int HitRegionList::HitTest(POINT p) const {
  // Walks backwards so that of two overlapping regions the one added last wins.
  for (auto it = m_regions.rbegin(); it != m_regions.rend(); ++it)
    if (PtInRect(&it->rect, p)) return it->id;
  return kNone;
}

const RECT* HitRegionList::Find(int id) const {
  for (auto& r : m_regions)
    if (r.id == id) return &r.rect;
  return nullptr;
}

bool HitRegionList::MouseMove(HWND hwnd, POINT p) {
  if (hwnd && !m_leaveTracked) {
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = hwnd;
    // A failed request leaves the flag clear, and the next move asks again.
    m_leaveTracked = TrackMouseEvent(&t) != FALSE;
  }
  return SetHot(HitTest(p));
}

bool HitRegionList::MouseLeave() {
  m_leaveTracked = false;
  return SetHot(kNone);
}

bool HitRegionList::SetHot(int id) {
  if (id == m_hot) return false;
  const int old = m_hot;
  // Stored before the callback, so that Hot() called there already gives the new id.
  m_hot = id;
  if (onHotChange) onHotChange(old, id);
  return true;
}
