#include "platform/framework/DockContext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/DockBar.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/gdi/StylePainter.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TrackLoop.h"

namespace {

// Over a dock bar the outline is a thin white line one pixel inside the drop
// rectangle; where the bar would float, a halftone band as thick as a frame.
constexpr int kDockOutline = 1;
constexpr int kDockOutlineInset = 1;
constexpr int kFloatOutline = 4;
// An empty dock bar still catches a drop this deep at its side of the frame.
constexpr int kEmptyDockDepth = 8;

// The outline is a shaped top-level window over everything, so that it can
// cross window boundaries: only its band is part of the window.
LRESULT OutlineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const int thickness = static_cast<int>(GetWindowLong(hwnd, GWL_USERDATA));
    if (thickness == kDockOutline)
      StylePainter::DockDropLine(dc, r, kDockOutlineInset);
    else
      StylePainter::DockDragOutline(dc, r, thickness);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LPCSTR OutlineClass() {
  static LPCSTR name = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = OutlineProc;
    wc.lpszClassName = "KestruneDockOutline";
    RegisterClass(&wc);
    return "KestruneDockOutline";
  }();
  return name;
}

// A rectangle of the size around the point, the point at the offset inside it
// (kept within the rectangle).
CRect Around(POINT point, SIZE size, POINT offset) {
  const LONG ox = std::clamp<LONG>(offset.x, 0, std::max<LONG>(0, size.cx - 1));
  const LONG oy = std::clamp<LONG>(offset.y, 0, std::max<LONG>(0, size.cy - 1));
  return CRect(point.x - ox, point.y - oy, point.x - ox + size.cx, point.y - oy + size.cy);
}

bool Empty(SIZE s) { return s.cx <= 0 || s.cy <= 0; }

// The window style of the floating frame a bar of this style floats in.
DWORD FloatingFrameStyle(DWORD barStyle) {
  return WS_POPUP | WS_CAPTION | WS_SYSMENU | ((barStyle & CBRS_SIZE_DYNAMIC) ? WS_THICKFRAME : 0);
}

CDockBar* DockBarOf(CFrameWnd* frame, UINT id) { return DynamicDowncast<CDockBar>(frame->GetControlBar(id)); }

}  // namespace

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar) {}

CDockContext::~CDockContext() { HideOutline(); }

void CDockContext::RememberPlace() {
  CDockBar* dock = m_pBar->m_pDockBar;
  if (!dock || !dock->m_hWnd) return;
  if (dock->IsFloatingDockBar()) {
    CRect frame;
    ::GetWindowRect(::GetParent(dock->m_hWnd), &frame);
    m_ptMRUFloatPos = POINT{frame.left, frame.top};
    m_dwMRUFloatStyle = (dock->GetBarStyle() & CBRS_ALIGN_ANY) | (m_pBar->GetBarStyle() & CBRS_FLOAT_MULTI);
  } else {
    CRect r;
    m_pBar->GetWindowRect(&r);
    dock->ScreenToClient(&r);
    m_uMRUDockID = static_cast<UINT>(dock->GetDlgCtrlID());
    m_rectMRUDockPos = r;
  }
}

void CDockContext::InitDrag(POINT point) {
  m_pDockSite = m_pBar->m_pDockSite;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->GetBarStyle();
  m_bFlip = FALSE;
  m_bForceFrame = FALSE;
  m_ptLast = point;
  RememberPlace();

  CRect rect;
  m_pBar->GetWindowRect(&rect);
  const bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  SIZE horz = m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  SIZE vert = m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
  SIZE floating = (m_dwStyle & CBRS_SIZE_DYNAMIC) ? m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH) : horz;
  // A bar that does not say its sizes keeps its own, turned for the other side.
  const SIZE own{rect.Width(), rect.Height()}, turned{rect.Height(), rect.Width()};
  if (Empty(horz)) horz = horizontal ? own : turned;
  if (Empty(vert)) vert = horizontal ? turned : own;
  if (Empty(floating)) floating = horz;
  // The cursor keeps its place in the bar; turned, across and along swap.
  const POINT offset{point.x - rect.left, point.y - rect.top}, swapped{offset.y, offset.x};
  m_rectDragHorz = Around(point, horz, horizontal ? offset : swapped);
  m_rectDragVert = Around(point, vert, horizontal ? swapped : offset);
  // Floating, the frame's caption and border come around the bar.
  CMiniDockFrameWnd* frame = nullptr;
  if (m_pBar->m_pDockBar && m_pBar->m_pDockBar->IsFloatingDockBar())
    frame = DynamicDowncast<CMiniDockFrameWnd>(m_pBar->m_pDockBar->GetParentFrame());
  if (frame) {
    // Dragging a floating bar moves its frame as it is.
    CRect current;
    frame->GetWindowRect(&current);
    m_rectFrameDragHorz = current;
    m_rectFrameDragVert = Around(point, SIZE{current.Height(), current.Width()},
                                 POINT{point.y - current.top, point.x - current.left});
    if (!horizontal) std::swap(m_rectFrameDragHorz, m_rectFrameDragVert);
  } else {
    RECT inset{0, 0, 0, 0};
    ::AdjustWindowRectEx(&inset, FloatingFrameStyle(m_dwStyle), FALSE, WS_EX_TOOLWINDOW);
    auto frameAround = [&inset](const CRect& bar, SIZE size) {
      return CRect(bar.left + inset.left, bar.top + inset.top, bar.left + size.cx + inset.right,
                   bar.top + size.cy + inset.bottom);
    };
    m_rectFrameDragHorz = frameAround(m_rectDragHorz, floating);
    m_rectFrameDragVert = frameAround(m_rectDragVert, vert);
  }
}

void CDockContext::StartDrag(POINT point) {
  if (!m_pBar->m_pDockSite || m_bDragging) return;
  InitDrag(point);
  if (Track()) EndDrag();
}

bool CDockContext::Track() {
  m_bDragging = TRUE;
  const POINT start = m_ptLast;
  bool moved = false, cancelled = false;
  const int dragX = GetSystemMetrics(SM_CXDRAG), dragY = GetSystemMetrics(SM_CYDRAG);
  auto keyState = [this](BOOL* flag, bool down) {
    if (*flag == (down ? TRUE : FALSE)) return;
    *flag = down ? TRUE : FALSE;
    if (m_bDragging && m_hwndOutline) ShowOutline();
  };
  TrackHandlers handlers;
  handlers.move = [&](const MSG& m) {
    if (m.message == WM_MOUSEMOVE && !(m.wParam & MK_LBUTTON)) {
      // The button went up where we did not see it.
      cancelled = true;
      return false;
    }
    // A press that does not move is no drag (a double click may follow).
    if (!moved && std::abs(m.pt.x - start.x) < dragX && std::abs(m.pt.y - start.y) < dragY) return true;
    moved = true;
    if (m.message == WM_MOUSEMOVE) m_bForceFrame = (m.wParam & MK_CONTROL) ? TRUE : FALSE;
    if (m.pt.x == m_ptLast.x && m.pt.y == m_ptLast.y && m_hwndOutline) return true;
    if (m_nHitTest)
      Stretch(m.pt);
    else
      Move(m.pt);
    return true;
  };
  handlers.message = [&](const MSG& m) {
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
      if (m.wParam == VK_CONTROL) keyState(&m_bForceFrame, m.message == WM_KEYDOWN);
      if (m.wParam == VK_SHIFT) keyState(&m_bFlip, m.message == WM_KEYDOWN);
      return m.wParam == VK_CONTROL || m.wParam == VK_SHIFT;
    }
    if (m.message == WM_RBUTTONDOWN) {
      cancelled = true;
      return true;
    }
    return false;
  };
  handlers.proceed = [&] { return !cancelled; };
  TrackOptions options;
  options.endButtons = MK_LBUTTON;
  options.escapeCancels = true;
  const TrackEnd end = RunTrackLoop(m_pBar->m_hWnd, options, handlers);
  HideOutline();
  m_bDragging = FALSE;
  return end == TrackEnd::ButtonUp && moved && !cancelled && ::IsWindow(m_pBar->m_hWnd);
}

void CDockContext::Move(POINT point) {
  const LONG dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
  for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
    r->OffsetRect(dx, dy);
  m_ptLast = point;
  ShowOutline();
}

bool CDockContext::FloatsHorizontally() const { return ((m_dwStyle & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE); }

CDockBar* CDockContext::CanDock(CRect* rect) const {
  if (m_bForceFrame || !m_pDockSite || !m_pDockSite->m_hWnd) return nullptr;
  CRect client;
  m_pDockSite->GetClientRect(&client);
  m_pDockSite->ClientToScreen(&client);
  // The way the bar lies now is tried first (Shift turns that around).
  const bool horizontalFirst = FloatsHorizontally();
  for (bool horizontal : {horizontalFirst, !horizontalFirst}) {
    const DWORD sides = m_dwDockStyle & (horizontal ? CBRS_ORIENT_HORZ : CBRS_ORIENT_VERT);
    if (!sides) continue;
    for (CControlBar* bar : m_pDockSite->m_listControlBars) {
      auto* dock = DynamicDowncast<CDockBar>(bar);
      if (!dock || dock->IsFloatingDockBar() || !dock->m_hWnd || !dock->IsWindowVisible()) continue;
      const DWORD side = dock->GetBarStyle() & CBRS_ALIGN_ANY;
      if (!(side & sides)) continue;
      CRect r;
      dock->GetWindowRect(&r);
      // An empty (or thin) dock bar catches drops a few pixels deep into the frame.
      if (side == CBRS_ALIGN_TOP && r.Height() < kEmptyDockDepth) r.bottom = r.top + kEmptyDockDepth;
      if (side == CBRS_ALIGN_BOTTOM && r.Height() < kEmptyDockDepth) r.top = r.bottom - kEmptyDockDepth;
      if (side == CBRS_ALIGN_LEFT && r.Width() < kEmptyDockDepth) r.right = r.left + kEmptyDockDepth;
      if (side == CBRS_ALIGN_RIGHT && r.Width() < kEmptyDockDepth) r.left = r.right - kEmptyDockDepth;
      CRect inside;
      if (!::IntersectRect(&inside, &r, &client) || !inside.PtInRect(m_ptLast)) continue;
      if (rect) *rect = horizontal ? m_rectDragHorz : m_rectDragVert;
      return dock;
    }
  }
  return nullptr;
}

void CDockContext::ShowOutline() {
  if (m_bLiveResize && m_nHitTest) return;
  CRect r;
  int thickness = kDockOutline;
  int inset = kDockOutlineInset;
  if (m_nHitTest || !CanDock(&r)) {
    r = FloatsHorizontally() ? m_rectFrameDragHorz : m_rectFrameDragVert;
    thickness = kFloatOutline;
    inset = 0;
  }
  if (!m_hwndOutline)
    m_hwndOutline = ::CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, OutlineClass(), "", WS_POPUP, r.left, r.top,
                                     r.Width(), r.Height(), m_pDockSite ? m_pDockSite->m_hWnd : nullptr, nullptr,
                                     nullptr, nullptr);
  if (!m_hwndOutline) return;
  ::SetWindowLong(m_hwndOutline, GWL_USERDATA, thickness);
  // Only the band is the window: what lies inside it stays in sight.
  HRGN band = ::CreateRectRgn(inset, inset, r.Width() - inset, r.Height() - inset);
  HRGN hole = ::CreateRectRgn(inset + thickness, inset + thickness, r.Width() - inset - thickness,
                              r.Height() - inset - thickness);
  ::CombineRgn(band, band, hole, RGN_DIFF);
  ::DeleteObject(hole);
  ::SetWindowRgn(m_hwndOutline, band, FALSE);
  ::SetWindowPos(m_hwndOutline, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(m_hwndOutline, nullptr, FALSE);
  ::UpdateWindow(m_hwndOutline);
}

void CDockContext::HideOutline() {
  if (m_hwndOutline && ::IsWindow(m_hwndOutline)) ::DestroyWindow(m_hwndOutline);
  m_hwndOutline = nullptr;
}

bool CDockContext::CanStartResize(int hitTest) const {
  CDockBar* dock = m_pBar->m_pDockBar;
  return m_pBar->m_pDockSite && !m_bDragging && hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT && dock &&
         dock->IsFloatingDockBar() && (m_pBar->GetBarStyle() & CBRS_SIZE_DYNAMIC);
}

void CDockContext::StartResize(int hitTest, POINT point) {
  if (!CanStartResize(hitTest)) return;
  CDockBar* dock = m_pBar->m_pDockBar;
  m_pDockSite = m_pBar->m_pDockSite;
  m_dwStyle = m_pBar->GetBarStyle();
  m_bFlip = m_bForceFrame = FALSE;
  m_ptLast = m_ptResizeStart = point;
  ::GetWindowRect(::GetParent(dock->m_hWnd), &m_rectResizeStart);
  m_rectFrameDragHorz = m_rectFrameDragVert = m_rectResizeStart;
  m_nHitTest = hitTest;
  const bool done = Track();
  if (done)
    EndResize();
  else if (m_bLiveResize && ::IsWindow(m_pBar->m_hWnd))
    Stretch(m_ptResizeStart);  // a live resize cancelled: the size at the start again
  m_nHitTest = 0;
}

void CDockContext::Stretch(POINT point) {
  m_ptLast = point;
  RECT inset{0, 0, 0, 0};
  ::AdjustWindowRectEx(&inset, FloatingFrameStyle(m_dwStyle), FALSE, WS_EX_TOOLWINDOW);
  const LONG extraX = inset.right - inset.left, extraY = inset.bottom - inset.top;
  const LONG dx = point.x - m_ptResizeStart.x, dy = point.y - m_ptResizeStart.y;
  const bool left = m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT;
  const bool right = m_nHitTest == HTRIGHT || m_nHitTest == HTTOPRIGHT || m_nHitTest == HTBOTTOMRIGHT;
  const bool top = m_nHitTest == HTTOP || m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT;
  CRect r = m_rectResizeStart;
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (!left && !right) {
    if (top)
      r.top += dy;
    else
      r.bottom += dy;
  }
  // The bar says how big it is for the length asked: its width when a side
  // edge or corner moves, its height when the top or bottom edge does.
  const SIZE size = (left || right) ? m_pBar->CalcDynamicLayout(std::max<LONG>(0, r.Width() - extraX), LM_HORZ)
                                    : m_pBar->CalcDynamicLayout(std::max<LONG>(0, r.Height() - extraY),
                                                                LM_HORZ | LM_LENGTHY);
  // The edge or corner opposite the one moved stays.
  if (left)
    r.left = r.right - size.cx - extraX;
  else
    r.right = r.left + size.cx + extraX;
  if (top)
    r.top = r.bottom - size.cy - extraY;
  else
    r.bottom = r.top + size.cy + extraY;
  m_rectFrameDragHorz = m_rectFrameDragVert = r;
  ShowOutline();
}

void CDockContext::EndResize() {
  RECT inset{0, 0, 0, 0};
  ::AdjustWindowRectEx(&inset, FloatingFrameStyle(m_dwStyle), FALSE, WS_EX_TOOLWINDOW);
  const CRect& r = m_rectFrameDragHorz;
  m_pBar->CalcDynamicLayout(r.Width() - (inset.right - inset.left), LM_HORZ | LM_COMMIT);
  m_ptMRUFloatPos = POINT{r.left, r.top};
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, CBRS_ALIGN_TOP | (m_dwStyle & CBRS_FLOAT_MULTI));
  // The frame takes the bar's new size around it.
  if (m_pBar->m_pDockBar)
    if (CFrameWnd* frame = m_pBar->m_pDockBar->GetParentFrame()) frame->RecalcLayout();
}

void CDockContext::EndDrag() {
  CRect rect;
  if (CDockBar* dock = CanDock(&rect)) {
    m_pDockSite->DockControlBar(m_pBar, dock, &rect);
    RememberPlace();
    return;
  }
  const bool horizontal = FloatsHorizontally();
  const CRect& frame = horizontal ? m_rectFrameDragHorz : m_rectFrameDragVert;
  const DWORD style = (horizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | (m_dwStyle & CBRS_FLOAT_MULTI);
  m_ptMRUFloatPos = POINT{frame.left, frame.top};
  m_dwMRUFloatStyle = style;
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, style);
}

void CDockContext::ToggleDocking() {
  m_pDockSite = m_pBar->m_pDockSite;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  if (!m_pDockSite || !m_pBar->m_hWnd) return;
  RememberPlace();
  if (m_pBar->IsFloating()) {
    if (!(m_dwDockStyle & CBRS_ALIGN_ANY)) return;
    CDockBar* dock = m_uMRUDockID ? DockBarOf(m_pDockSite, m_uMRUDockID) : nullptr;
    if (dock) {
      CRect r = m_rectMRUDockPos;
      dock->ClientToScreen(&r);
      m_pDockSite->DockControlBar(m_pBar, dock, &r);
      return;
    }
    // Never docked yet: the first side it may dock on.
    for (const DockBarSide& side : kDockBarSides)
      if ((side.style & m_dwDockStyle & CBRS_ALIGN_ANY) && (dock = DockBarOf(m_pDockSite, side.id))) break;
    if (dock) m_pDockSite->DockControlBar(m_pBar, dock, nullptr);
    return;
  }
  POINT at = m_ptMRUFloatPos;
  if (at.x < 0 || at.y < 0) {
    // Never floated yet: where it is docked now.
    CRect r;
    m_pBar->GetWindowRect(&r);
    at = POINT{r.left, r.top};
  }
  const DWORD style = (m_dwMRUFloatStyle & CBRS_ALIGN_ANY) ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP;
  m_pDockSite->FloatControlBar(m_pBar, at, style | (m_pBar->GetBarStyle() & CBRS_FLOAT_MULTI));
}
