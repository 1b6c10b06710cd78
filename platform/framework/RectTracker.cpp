/*
 * Draws, hit-tests and drags a rectangle by its edges and corners. A handle code is turned into
 * four edge flags, and both the drag arithmetic and the lookup of mirrored handles work on those
 * flags. Track tests the press, then runs BeginDrag, DragTo for each mouse position and EndDrag
 * around a modal loop. While a drag goes on m_rect may be turned over, with right less than left,
 * so drawing and measuring use a normalised copy.
 */
#include "platform/framework/RectTracker.h"

#include <algorithm>

#include "platform/gdi/DcScope.h"
#include "platform/gdi/Icon.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TrackLoop.h"

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);

// Which edges each hit code moves.
struct Edges {
  bool left, top, right, bottom;
};
// Codes 0 to 8 each give a different set of flags, which lets NormalizeHit search from flags back
// to a code. Any other value, hitNothing included, moves no edge.
Edges EdgesOf(int handle) {
  switch (handle) {
    case CRectTracker::hitTopLeft: return {true, true, false, false};
    case CRectTracker::hitTopRight: return {false, true, true, false};
    case CRectTracker::hitBottomRight: return {false, false, true, true};
    case CRectTracker::hitBottomLeft: return {true, false, false, true};
    case CRectTracker::hitTop: return {false, true, false, false};
    case CRectTracker::hitRight: return {false, false, true, false};
    case CRectTracker::hitBottom: return {false, false, false, true};
    case CRectTracker::hitLeft: return {true, false, false, false};
    case CRectTracker::hitMiddle: return {true, true, true, true};
    default: return {false, false, false, false};
  }
}

CRect Normalized(CRect r) {
  r.NormalizeRect();
  return r;
}

LPCSTR CursorOf(int handle) {
  switch (handle) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight: return IDC_SIZENWSE;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft: return IDC_SIZENESW;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom: return IDC_SIZENS;
    case CRectTracker::hitLeft:
    case CRectTracker::hitRight: return IDC_SIZEWE;
    default: return IDC_SIZEALL;
  }
}

}  // namespace

CRectTracker::CRectTracker(const RECT* rect, UINT style) : m_nStyle(style) {
  if (rect) m_rect = *rect;
}

UINT CRectTracker::GetHandleMask() const {
  // Corners always; a side handle only when it keeps a handle's width clear of both corners.
  UINT mask = 0x0F;
  const CRect r = Normalized(m_rect);
  // Inside, two corner squares and the side square share one edge; outside, the corners lie beyond
  // it. With a handle size of 6 the edge must be longer than 18 inside or 12 outside.
  const int room = (m_nStyle & resizeOutside) ? 2 : 3;
  // Bits follow the hit codes: 0x50 is bits 4 and 6, hitTop and hitBottom.
  if (r.Width() > room * m_nHandleSize) mask |= 0x50;   // top and bottom
  if (r.Height() > room * m_nHandleSize) mask |= 0xA0;  // right and left
  return mask;
}

// For a rectangle from x 0 to 100 and size 6, the right handle covers 94 to 100 inside or 100 to
// 106 outside, and the middle ones 47 to 53. hitMiddle and unknown codes get a square at the
// centre.
void CRectTracker::GetHandleRect(int handle, RECT* out) const {
  const CRect r = Normalized(m_rect);
  const int size = m_nHandleSize;
  const bool outside = (m_nStyle & resizeOutside) != 0;
  // The near edge of a handle square at each corner or side.
  const int xLeft = outside ? r.left - size : r.left;
  const int xRight = outside ? r.right : r.right - size;
  const int xMid = r.left + (r.Width() - size) / 2;
  const int yTop = outside ? r.top - size : r.top;
  const int yBottom = outside ? r.bottom : r.bottom - size;
  const int yMid = r.top + (r.Height() - size) / 2;
  int x = xMid, y = yMid;
  switch (handle) {
    case hitTopLeft: x = xLeft, y = yTop; break;
    case hitTopRight: x = xRight, y = yTop; break;
    case hitBottomRight: x = xRight, y = yBottom; break;
    case hitBottomLeft: x = xLeft, y = yBottom; break;
    case hitTop: y = yTop; break;
    case hitRight: x = xRight; break;
    case hitBottom: y = yBottom; break;
    case hitLeft: x = xLeft; break;
    default: break;
  }
  *out = RECT{x, y, x + size, y + size};
}

void CRectTracker::GetTrueRect(RECT* out) const {
  CRect r = Normalized(m_rect);
  if (m_nStyle & (resizeOutside | hatchedBorder)) {
    const int grow = m_nHandleSize;
    r.SetRect(r.left - grow, r.top - grow, r.right + grow, r.bottom + grow);
  }
  *out = r;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  DcScope scope(dc->m_hDC);
  scope.Save();
  // The rectangle is in the window's pixels, whatever mapping and origin a
  // scrolled view prepared the DC with.
  SetMapMode(dc->m_hDC, MM_TEXT);
  SetViewportOrgEx(dc->m_hDC, 0, 0, nullptr);
  SetWindowOrgEx(dc->m_hDC, 0, 0, nullptr);
  const CRect r = Normalized(m_rect);
  if (m_nStyle & (solidLine | dottedLine)) {
    scope.Select(CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, kInk), DcScope::kDelete);
    scope.Select(GetStockObject(NULL_BRUSH));
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetBkMode(OPAQUE);
    dc->Rectangle(&r);
  }
  if (m_nStyle & (hatchedBorder | hatchInside)) {
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kInk);
    // Set back from the outline's opaque mode, so that what lies under the hatch shows between its
    // lines.
    dc->SetBkMode(TRANSPARENT);
    if (m_nStyle & hatchInside) ::FillRect(dc->m_hDC, &r, hatch);
    if (m_nStyle & hatchedBorder) {
      // The band lies outside the rectangle, within the true rectangle, so
      // that what the rectangle frames stays in sight.
      RECT outer;
      GetTrueRect(&outer);
      const int s = m_nHandleSize;
      const CRect band(outer);
      // The side bands stop short of the top and bottom ones, so no corner is painted twice.
      const CRect bands[] = {{band.left, band.top, band.right, band.top + s},
                             {band.left, band.bottom - s, band.right, band.bottom},
                             {band.left, band.top + s, band.left + s, band.bottom - s},
                             {band.right - s, band.top + s, band.right, band.bottom - s}};
      for (const CRect& b : bands) ::FillRect(dc->m_hDC, &b, hatch);
    }
    DeleteObject(hatch);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int handle = 0; handle < 8; ++handle) {
      if (!(mask & (1U << handle))) continue;
      RECT h;
      GetHandleRect(handle, &h);
      dc->FillSolidRect(&h, kInk);
    }
  }
}

// Handles are tested before the body because inside handles overlap it, and the mask keeps hidden
// ones from being hit. In the margin GetTrueRect adds, a point that misses the handles counts as
// the body. The code returned is the place on screen, not yet matched to a turned-over m_rect.
int CRectTracker::HitTestHandles(POINT point) const {
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int handle = 0; handle < 8; ++handle) {
      if (!(mask & (1U << handle))) continue;
      RECT h;
      GetHandleRect(handle, &h);
      if (CRect(h).PtInRect(point)) return handle;
    }
  }
  RECT whole;
  GetTrueRect(&whole);
  return CRect(whole).PtInRect(point) ? hitMiddle : hitNothing;
}

int CRectTracker::HitTest(POINT point) const {
  return NormalizeHit(HitTestHandles(point));
}

// With m_rect.left 100 and m_rect.right 20, a hit on the top-left square on screen has its left
// and right flags swapped and becomes hitTopRight, so a drag moves m_rect.right, the edge the user
// sees on the left.
int CRectTracker::NormalizeHit(int handle) const {
  if (handle < 0 || handle == hitMiddle) return handle;
  const bool flipX = m_rect.right < m_rect.left;
  const bool flipY = m_rect.bottom < m_rect.top;
  Edges e = EdgesOf(handle);
  if (flipX) std::swap(e.left, e.right);
  if (flipY) std::swap(e.top, e.bottom);
  for (int h = 0; h < 8; ++h) {
    const Edges c = EdgesOf(h);
    if (c.left == e.left && c.top == e.top && c.right == e.right && c.bottom == e.bottom) return h;
  }
  return handle;
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
  if (!wnd || hitTest != static_cast<UINT>(HTCLIENT)) return FALSE;
  POINT p;
  if (!GetCursorPos(&p)) return FALSE;
  ::ScreenToClient(wnd->m_hWnd, &p);
  const int handle = HitTest(p);
  if (handle < 0) return FALSE;
  ::SetCursor(LoadCursor(nullptr, CursorOf(handle)));
  return TRUE;
}

void CRectTracker::AdjustRect(int handle, RECT* rect) {
  (void)handle;
  (void)rect;
}

void CRectTracker::OnChangedRect(const CRect& rectOld) { (void)rectOld; }

void CRectTracker::DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd) {
  (void)clipTo;
  (void)wnd;
  if (!dc || !rect) return;
  const CRect r = Normalized(*rect);
  dc->DrawFocusRect(&r);
}

void CRectTracker::BeginDrag(int handle, POINT start, bool allowInvert) {
  m_dragHandle = handle;
  m_allowInvert = allowInvert;
  m_dragStart = start;
  m_startRect = m_rect;
}

bool CRectTracker::DragTo(POINT point) {
  if (m_dragHandle < 0) return false;
  const Edges e = EdgesOf(m_dragHandle);
  const int dx = point.x - m_dragStart.x;
  const int dy = point.y - m_dragStart.y;
  CRect r = m_startRect;
  if (e.left) r.left += dx;
  if (e.right) r.right += dx;
  if (e.top) r.top += dy;
  if (e.bottom) r.bottom += dy;
  // With left 10, right 50 and a minimum width of 20, moving the left edge by 35 gives 45, which
  // is held at 30. A minimum of 0 still stops the edges from crossing. The body is left out
  // because the clamp would stretch a rectangle that is already below the minimum.
  if (!m_allowInvert && m_dragHandle != hitMiddle) {
    // The moving edge stops where the rectangle would get smaller than the minimum.
    const int minW = std::max<int>(0, m_sizeMin.cx);
    const int minH = std::max<int>(0, m_sizeMin.cy);
    if (e.left) r.left = std::min<LONG>(r.left, r.right - minW);
    if (e.right) r.right = std::max<LONG>(r.right, r.left + minW);
    if (e.top) r.top = std::min<LONG>(r.top, r.bottom - minH);
    if (e.bottom) r.bottom = std::max<LONG>(r.bottom, r.top + minH);
  }
  // AdjustRect sees the proposal after the clamp, while m_rect still holds the old rectangle.
  // Setting the proposal back to m_rect refuses the step, and OnChangedRect is then not called.
  AdjustRect(m_dragHandle, &r);
  if (r == m_rect) return false;
  const CRect old = m_rect;
  m_rect = r;
  OnChangedRect(old);
  // Compared again because OnChangedRect may have put the old rectangle back.
  return m_rect != old;
}

// A refused drag restores m_startRect exactly, even if it was turned over. Clearing the handle
// makes a later DragTo do nothing.
void CRectTracker::EndDrag(bool accept) {
  if (accept)
    m_rect.NormalizeRect();
  else
    m_rect = m_startRect;
  m_dragHandle = hitNothing;
}

BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, POINT point, CWnd* clipTo) {
  if (!wnd || !::IsWindow(wnd->m_hWnd)) return FALSE;
  const HWND hwnd = wnd->m_hWnd;
  BeginDrag(handle, point, m_allowInvert);
  const CRect before = m_rect;
  CRect shown = m_rect;
  bool outlineUp = false;
  // The outline is drawn and erased by inverting, through a fresh DC each time
  // so that painting in between does not matter.
  auto flip = [&](const CRect& r) {
    CClientDC dc(wnd);
    DrawTrackerRect(&r, clipTo, &dc, wnd);
  };
  auto follow = [&](POINT screen) {
    POINT p = screen;
    ::ScreenToClient(hwnd, &p);
    // m_rect is also compared with the outline on screen, as it can differ from it even when this
    // step reports no change.
    if (!DragTo(p) && m_rect == shown) return;
    if (outlineUp) flip(shown);
    shown = m_rect;
    flip(shown);
    outlineUp = true;
  };
  TrackHandlers handlers;
  handlers.move = [&](const MSG& m) {
    follow(m.pt);
    return true;
  };
  TrackOptions options;
  options.swallowKeys = true;
  const TrackEnd end = RunTrackLoop(hwnd, options, handlers);
  if (end == TrackEnd::ButtonUp && ::IsWindow(hwnd)) {
    // The release point counts as the last move.
    const DWORD pos = GetMessagePos();
    // The position comes as two unsigned 16-bit halves; SHORT restores the sign, so 65526 reads as
    // -10, a point left of the primary monitor.
    follow(POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))});
  }
  if (outlineUp && ::IsWindow(hwnd)) flip(shown);
  EndDrag(end == TrackEnd::ButtonUp);
  // EndDrag has normalised m_rect, so the start must be normalised too, or a turned-over rectangle
  // released in place would count as changed.
  return end == TrackEnd::ButtonUp && m_rect != Normalized(before);
}

BOOL CRectTracker::Track(CWnd* wnd, POINT point, BOOL allowInvert, CWnd* clipTo) {
  const int handle = HitTest(point);
  if (handle < 0) return FALSE;
  m_allowInvert = allowInvert != FALSE;
  return TrackHandle(handle, wnd, point, clipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, POINT point, BOOL allowInvert) {
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  m_allowInvert = allowInvert != FALSE;
  // The result is ignored: a cancelled drag restores the empty rectangle at the press point, which
  // the test below reports as FALSE. With inverting allowed, a press at 50,50 released at 20,80
  // ends as 20 to 50 across and 50 to 80 down.
  TrackHandle(hitBottomRight, wnd, point, nullptr);
  m_rect.NormalizeRect();
  return !m_rect.IsRectEmpty();
}
