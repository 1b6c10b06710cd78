/*
 * Lets the user drag the edge of a docked row or the border between two windows in a row.
 * StartTracking fixes the start value and limits, Track turns mouse movement into a limited value
 * and moves a feedback band, and EndTracking applies the result and asks for a new layout. The
 * base class handles the band and the mouse, while the derived classes decide which number is
 * dragged and how it is applied. The dock bar's sizes stay unchanged until Apply.
 */
#include "uitoolkit/bars/Sash.h"

#include "platform/framework/FrameWnd.h"
#include "platform/gdi/Gdi.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// The band a dragged sash shows: a child of the frame above everything in
// it, showing what lies beneath it inverted through the halftone pattern, or
// wholly inverted (through white) with the flat look, so that it can be seen
// over any colour.
LRESULT FeedbackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // This has to come before the inversion, which would otherwise work on whatever the band's own
    // surface held.
    CopyWhatLiesBeneath(hwnd, dc);
    HBRUSH brush = GetWindowLong(hwnd, GWL_USERDATA) ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                                    : GetHalftoneBrush();
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, 0, 0, r.right, r.bottom, PATINVERT);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Lets the mouse through to the windows under the band, so the feedback does not get in the way
  // of the drag.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LPCSTR FeedbackClass() {
  // The initialiser of the static registers the window class on the first call only.
  static LPCSTR name = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = FeedbackProc;
    wc.lpszClassName = "KTSashFeedback";
    RegisterClass(&wc);
    return "KTSashFeedback";
  }();
  return name;
}

}  // namespace

// The rectangle is in the dock bar's client coordinates. The bar number is a slot: the start of
// the row for a row sash, the sash's own slot for a window sash.
CKTSashTracker::CKTSashTracker(CKTDockBar* dockBar, int kind, const CRect& rect, int firstBar)
    : m_rect(rect), m_nKind(kind), m_nBar(firstBar), m_pDockBar(dockBar) {}

CKTSashTracker::~CKTSashTracker() { HideFeedback(); }

void CKTSashTracker::StartTracking(int x, int y) {
  CFrameWnd* frame = m_pDockBar->GetDockingFrame();
  m_rectTrack = m_rect;
  // The feedback band is a child of the frame, so the rectangle is converted to the frame's
  // coordinates.
  if (frame) ::MapWindowPoints(m_pDockBar->m_hWnd, frame->m_hWnd, reinterpret_cast<POINT*>(&m_rectTrack), 2);
  m_rectTrackStart = m_rectTrack;
  m_ptStart = POINT{x, y};
  InitLimits();
  m_nCurrent = m_nStart;
  ShowFeedback();
}

// Each call works from the start point and start rectangle, so rounding or limits met on the way
// do not add up. In the reversed case a value going from 100 to 120 moves the band by -20.
void CKTSashTracker::Track(int x, int y) {
  const int movement = m_nKind == kMovesHorizontally ? x - m_ptStart.x : y - m_ptStart.y;
  m_nCurrent = ktdock::TrackSash(ktdock::SashRange{m_nStart, m_nMin, m_nMax}, movement, Reversed());
  const int shift = (m_nCurrent - m_nStart) * (Reversed() ? -1 : 1);
  m_rectTrack = m_rectTrackStart;
  if (m_nKind == kMovesHorizontally)
    m_rectTrack.OffsetRect(shift, 0);
  else
    m_rectTrack.OffsetRect(0, shift);
  ShowFeedback();
}

BOOL CKTSashTracker::EndTracking(int x, int y) {
  Track(x, y);
  HideFeedback();
  // A drag that ends on its start value changes nothing and needs no layout.
  if (m_nCurrent == m_nStart) return FALSE;
  Apply();
  if (CFrameWnd* frame = m_pDockBar->GetDockingFrame()) frame->DelayRecalcLayout();
  return TRUE;
}

// Removing the band is enough, as nothing has been applied yet.
void CKTSashTracker::CancelTracking() { HideFeedback(); }

void CKTSashTracker::ShowFeedback() {
  CFrameWnd* frame = m_pDockBar->GetDockingFrame();
  if (!frame || !frame->m_hWnd) return;
  CRect band = m_rectTrack;
  // One pixel thinner across than the sash.
  if (m_nKind == kMovesHorizontally)
    ::InflateRect(&band, -(1), -(0));
  else
    ::InflateRect(&band, -(0), -(1));
  // One pixel comes off both edges, so a sash 6 wide shows a band 4 wide, and one of 2 or less
  // leaves nothing to show.
  if (band.IsRectEmpty()) {
    HideFeedback();
    frame->Invalidate(FALSE);
    return;
  }
  if (!m_hwndFeedback)
    m_hwndFeedback = ::CreateWindowEx(0, FeedbackClass(), "", WS_CHILD, band.left, band.top, band.Width(),
                                      band.Height(), frame->m_hWnd, nullptr, nullptr, nullptr);
  if (!m_hwndFeedback) return;
  // The choice of brush is kept in the window's user data, where FeedbackProc reads it. The band
  // is then repainted at once, so it keeps up with the mouse.
  const bool white = (m_pDockBar->m_dwStyleEx & 0x80) || ktAfxData->m_bFlatLook;
  ::SetWindowLong(m_hwndFeedback, GWL_USERDATA, white ? 1 : 0);
  ::SetWindowPos(m_hwndFeedback, HWND_TOP, band.left, band.top, band.Width(), band.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(m_hwndFeedback, nullptr, FALSE);
  ::UpdateWindow(m_hwndFeedback);
}

void CKTSashTracker::HideFeedback() {
  // The frame destroys its children with itself, so the handle may already be dead. Clearing it
  // lets the next ShowFeedback create a new window.
  if (m_hwndFeedback && ::IsWindow(m_hwndFeedback)) ::DestroyWindow(m_hwndFeedback);
  m_hwndFeedback = nullptr;
}

// ---- CKTRowSash ------------------------------------------------------------------

bool CKTRowSash::Reversed() const {
  // A row on the right or bottom grows towards the left or top: with a thickness of 200, dragging
  // 30 to the left gives 230, if the limits allow.
  const ktdock::Side side = m_pDockBar->GetSide();
  return side == ktdock::Side::Right || side == ktdock::Side::Bottom;
}

void CKTRowSash::InitLimits() {
  // The dragged value here is the thickness of the row, not a coordinate.
  m_nStart = m_nCurrent = m_pDockBar->RowThickness(m_nBar);
  const ktdock::SashRange range =
      ktdock::RowSashRange(m_nStart, m_pDockBar->MinimumRowThickness(m_nBar), m_pDockBar->RoomOnSide());
  m_nMin = range.minimum;
  m_nMax = range.maximum;
}

void CKTRowSash::Apply() {
  m_pDockBar->SetRowThickness(m_nBar, m_nCurrent);
  // Runs after the new thickness is set and stops at the first expanded window that shares the
  // row; a window alone in its row is passed over.
  for (CKTDockWindow* window : m_pDockBar->RowWindows(m_nBar))
    if (window->IsExpanded() && !window->IsAloneInRow()) {
      m_pDockBar->ExpandInRow(window, FALSE);
      break;
    }
}

// ---- CKTWindowSash ---------------------------------------------------------------

namespace {

// The three vectors run in parallel, one entry per window of the row. firstAfter is the index of
// the first window behind the sash.
struct RowSizes {
  std::vector<CKTDockWindow*> windows;
  std::vector<int> lengths, captions;
  size_t firstAfter = 0;
};

RowSizes Measure(CKTDockBar* dockBar, int sashSlot) {
  RowSizes row;
  const int start = dockBar->RowStartOf(sashSlot);
  const bool along = dockBar->IsHorzDock();
  for (CKTDockWindow* w : dockBar->RowWindows(start)) {
    // Counts the windows in slots before the sash: with windows in slots 3, 4 and 6 and the sash
    // in slot 5, firstAfter is 2.
    if (dockBar->FindBar(w) < sashSlot) ++row.firstAfter;
    row.windows.push_back(w);
    row.lengths.push_back(along ? w->GetCurrentWidth() : w->GetCurrentHeight());
    row.captions.push_back(w->GetCaptionSize());
  }
  return row;
}

}  // namespace

void CKTWindowSash::InitLimits() {
  // Here the dragged value is the sash's left or top coordinate in the dock bar, so only its
  // difference from the start has a meaning for the window lengths.
  m_nStart = m_nCurrent = m_nKind == kMovesHorizontally ? m_rect.left : m_rect.top;
  const RowSizes row = Measure(m_pDockBar, m_nBar);
  const ktdock::SashRange range = ktdock::WindowSashRange(m_nStart, row.lengths, row.captions, row.firstAfter);
  m_nMin = range.minimum;
  m_nMax = range.maximum;
}

void CKTWindowSash::Apply() {
  const RowSizes row = Measure(m_pDockBar, m_nBar);
  const std::vector<int> lengths =
      ktdock::ApplyWindowSash(row.lengths, row.captions, row.firstAfter, m_nCurrent - m_nStart);
  const bool along = m_pDockBar->IsHorzDock();
  CKTDockWindow* expanded = nullptr;
  for (size_t i = 0; i < row.windows.size(); ++i) {
    CKTDockWindow* w = row.windows[i];
    if (w->IsExpanded()) expanded = w;
    // Only the length along the row changes; the size across it is taken over from the window.
    const SIZE size = along ? SIZE{lengths[i], w->GetCurrentHeight()} : SIZE{w->GetCurrentWidth(), lengths[i]};
    w->SetDockedSize(size);
    // Only the size is set here; the positions are left to the layout that EndTracking asks for
    // after Apply.
    w->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (expanded) m_pDockBar->ContractRow(expanded, FALSE);
}
