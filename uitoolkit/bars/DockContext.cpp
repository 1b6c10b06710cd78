/*
 * Moves a control bar between dock bars and floating frames as the user drags, resizes or toggles
 * it. StartDrag either lets TrackLive place the bar again at each mouse step or runs Track and
 * places it once at the end; both ways end in DropBar, which docks where CanDock finds a dock bar
 * and floats the bar otherwise. The remembered dock and float places are shared state that drags
 * and toggles both read and write, so a drag copies them first. Focus and the theme's dragging
 * flag are taken before tracking and given back after it.
 */
#include "uitoolkit/bars/DockContext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/DockBar.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TrackLoop.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockContextRules.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Together with SetPlaces this copies the four remembered values out and back as one unit, so a
// cancelled live drag can undo what its steps wrote into them.
ktdrag::Places PlacesOf(const CDockContext& c) {
  ktdrag::Places p;
  p.dockId = c.m_uMRUDockID;
  p.dockRect = c.m_rectMRUDockPos;
  p.floatStyle = c.m_dwMRUFloatStyle;
  p.floatPos = c.m_ptMRUFloatPos;
  return p;
}

void SetPlaces(CDockContext& c, const ktdrag::Places& p) {
  c.m_uMRUDockID = p.dockId;
  c.m_rectMRUDockPos = p.dockRect;
  c.m_dwMRUFloatStyle = p.floatStyle;
  c.m_ptMRUFloatPos = p.floatPos;
}

// The focus given to a window of another top-level window: that one is
// activated first, since its activation takes the focus for itself.
void FocusWindow(HWND window) {
  const HWND root = ::GetAncestor(window, GA_ROOT);
  if (root && root != ::GetActiveWindow()) ::SetActiveWindow(root);
  ::SetFocus(window);
}

// Holds back the drawing in a window and its children for a scope.
class UpdateLock {
 public:
  // A null window locks nothing, and a refused lock leaves m_locked false. Windows allows one
  // locked window at a time, so the destructor must release only a lock this object really got.
  explicit UpdateLock(CWnd* window)
      : m_locked(window && window->m_hWnd && ::LockWindowUpdate(window->m_hWnd)) {}
  ~UpdateLock() {
    if (m_locked) ::LockWindowUpdate(nullptr);
  }
  // A copy would release the lock a second time, possibly while someone else holds it.
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  bool m_locked;
};

// Finds the row through the bar's current dock bar, so it has to run before the bar is docked
// elsewhere or floated. It does nothing for a bar that is not a docking window or not on a
// CKTDockBar.
void ContractRowOf(CControlBar* bar) {
  auto* window = DynamicDowncast<CKTDockWindow>(bar);
  auto* dock = window ? DynamicDowncast<CKTDockBar>(window->m_pDockBar) : nullptr;
  if (dock) dock->ContractRow(window, FALSE);
}

}  // namespace

CKTDockContext::CKTDockContext(CControlBar* bar) : CDockContext(bar) {}

CKTDockContext::~CKTDockContext() = default;

// The caller's rectangle is written even when null is returned, so it means something only with a
// dock bar. The rectangle itself may be null.
CDockBar* CKTDockContext::CanDock(CRect* rect) const {
  CRect drop;
  CDockBar* dock = CDockContext::CanDock(&drop);
  if (dock && DynamicDowncast<CKTDockWindow>(m_pBar)) {
    // A docking window fills a row: its outline spans the dock bar.
    CRect bar;
    dock->GetWindowRect(&bar);
    drop = ktdrag::DockWindowDropRect(drop, bar, (dock->GetBarStyle() & CBRS_ORIENT_HORZ) != 0);
  }
  if (rect) *rect = drop;
  return dock;
}

void CKTDockContext::FloatAt(POINT point, DWORD style) {
  m_ptMRUFloatPos = point;
  m_dwMRUFloatStyle = style;
  m_pDockSite->FloatControlBar(m_pBar, point, style);
}

// Puts the bar where the drag outlines now stand. With live set it runs once per mouse step, so it
// must be cheap when nothing changes.
void CKTDockContext::DropBar(bool live) {
  CRect rect;
  if (CDockBar* dock = CanDock(&rect)) {
    // The top left corner alone is compared: if docking would leave the bar where it is, the step
    // ends here rather than docking and laying out again.
    if (live && m_pBar->m_pDockBar == dock) {
      // Already on this dock bar: only its place along the row changes.
      CRect now;
      m_pBar->GetWindowRect(&now);
      if (now.left == rect.left && now.top == rect.top) return;
    }
    // A move within the same dock bar skips this; when the dock bar changes, the old row is
    // contracted while m_pDockBar still names it.
    if (m_pBar->m_pDockBar != dock) ContractRowOf(m_pBar);
    m_uMRUDockID = static_cast<UINT>(dock->GetDlgCtrlID());
    m_rectMRUDockPos = rect;
    // The remembered position is kept in the dock bar's client coordinates, while DockControlBar
    // below still gets the screen rectangle. ToggleDocking converts back when it reuses the
    // position.
    dock->ScreenToClient(&m_rectMRUDockPos);
    m_pDockSite->DockControlBar(m_pBar, dock, &rect);
    m_pDockSite->RecalcLayout(FALSE);
    m_bLayoutRecalculated = TRUE;
    return;
  }
  const bool horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const CRect& frame = FloatsHorizontally() ? m_rectFrameDragHorz : m_rectFrameDragVert;
  ContractRowOf(m_pBar);
  FloatAt(POINT{frame.left, frame.top}, ktdrag::FloatStyle(horizontal, m_bFlip != FALSE, m_pBar->GetBarStyle()));
  if (auto* window = DynamicDowncast<CKTDockWindow>(m_pBar)) window->RestoreFloatSize();
  m_bLayoutRecalculated = TRUE;
}

// Returns true when the button was released without a cancel. A click that never passes the drag
// threshold also counts as completed, with the bar untouched.
bool CKTDockContext::TrackLive() {
  m_bDragging = TRUE;
  const POINT start = m_ptLast;
  bool moved = false, cancelled = false;
  const int dragX = GetSystemMetrics(SM_CXDRAG), dragY = GetSystemMetrics(SM_CYDRAG);
  TrackHandlers handlers;
  handlers.move = [&](const MSG& m) {
    // The button went up without the loop seeing it, so the drag is given up rather than left
    // stuck to the mouse.
    if (m.message == WM_MOUSEMOVE && !(m.wParam & MK_LBUTTON)) {
      cancelled = true;
      return false;
    }
    // Both axes must stay below the threshold for the move to be ignored: with a drag size of 4, a
    // move of 3 by 3 does nothing and one of 4 by 0 starts. m_ptLast still holds the start point
    // then, so the first step carries the whole distance.
    if (!moved && std::abs(m.pt.x - start.x) < dragX && std::abs(m.pt.y - start.y) < dragY) return true;
    moved = true;
    if (m.pt.x == m_ptLast.x && m.pt.y == m_ptLast.y) return true;
    if (m.message == WM_MOUSEMOVE) m_bForceFrame = (m.wParam & MK_CONTROL) ? TRUE : FALSE;
    const LONG dx = m.pt.x - m_ptLast.x, dy = m.pt.y - m_ptLast.y;
    // All four outlines move together, because DropBar may pick either orientation at any step.
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
      r->OffsetRect(dx, dy);
    m_ptLast = m.pt;
    {
      // A docked bar's step shows nothing of itself in the dock site until it
      // is done; then what it changed is painted, once.
      const UpdateLock lock(m_pBar->IsFloating() ? nullptr : m_pDockSite);
      DropBar(true);
      // Layouts the step left pending are done inside the lock, so they show in the same single
      // repaint.
      for (CFrameWnd* frame : m_arrLayoutChanged)
        if (frame->m_hWnd && (frame->m_nIdleFlags & CFrameWnd::idleLayout)) frame->RecalcLayout(FALSE);
      m_arrLayoutChanged.clear();
    }
    return ::IsWindow(m_pBar->m_hWnd) != FALSE;
  };
  handlers.message = [&](const MSG& m) {
    // A key press changes just the flags; the bar follows at the next mouse step, where DropBar
    // reads them.
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
      if (m.wParam == VK_CONTROL) m_bForceFrame = m.message == WM_KEYDOWN;
      if (m.wParam == VK_SHIFT) m_bFlip = m.message == WM_KEYDOWN;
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
  m_bDragging = FALSE;
  return end == TrackEnd::ButtonUp && !cancelled;
}

void CKTDockContext::StartDrag(POINT point) {
  if (!m_pBar->m_pDockSite || m_bDragging || !m_pBar->m_hWnd) return;
  if (::GetCapture() && ::GetCapture() != m_pBar->m_hWnd) return;
  m_ptStartCursor = point;
  m_bFullWindow =
      ktdrag::FullWindowDrag(ktAfxData->m_bFullWindowDrag, m_pBar->SendMessage(WM_KTBAR_DRAGQUERY, 0, 0) != 0);
  InitDrag(point);
  // Must come before tracking, since DropBar overwrites these places at each step.
  const ktdrag::Places before = PlacesOf(*this);
  const BOOL wasFloating = m_pBar->IsFloating();
  CDockBar* startDock = m_pBar->m_pDockBar;
  CRect startRect;
  m_pBar->GetWindowRect(&startRect);
  CRect startFrame;
  if (wasFloating && startDock) ::GetWindowRect(::GetParent(startDock->m_hWnd), &startFrame);
  if (!wasFloating) {
    SIZE size{m_rectFrameDragHorz.Width(), m_rectFrameDragHorz.Height()};
    // The bar may supply another floating size, and the outline then ends at the cursor with its
    // bottom right corner: 200 by 100 at point (500, 300) gives (300, 200) to (500, 300).
    if (m_pBar->SendMessage(WM_KTBAR_STARTDRAG, 0, reinterpret_cast<LPARAM>(&size)))
      m_rectFrameDragHorz = CRect(point.x - size.cx, point.y - size.cy, point.x, point.y);
  }
  const HWND focus = TakeFocus();
  m_bLayoutRecalculated = FALSE;
  bool completed = false;
  // While the loop runs, a button under the cursor must not draw pressed.
  GetTheme()->SetDragging(TRUE);
  if (m_bFullWindow) {
    completed = TrackLive();
    if (!completed && ::IsWindow(m_pBar->m_hWnd)) {
      // Cancelled: the bar goes back where it was.
      if (wasFloating)
        FloatAt(POINT{startFrame.left, startFrame.top}, before.floatStyle ? before.floatStyle : CBRS_ALIGN_TOP);
      else if (startDock && startDock->m_hWnd)
        m_pDockSite->DockControlBar(m_pBar, startDock, &startRect);
      // Last, because FloatAt has just written the remembered floating place itself.
      SetPlaces(*this, before);
    }
  } else if (Track()) {
    DropBar(false);
    completed = true;
  }
  // Combines the places from before the drag with those DropBar left, depending on whether the bar
  // ended up floating.
  if (completed && ::IsWindow(m_pBar->m_hWnd)) SetPlaces(*this, ktdrag::AfterDrag(before, PlacesOf(*this), m_pBar->IsFloating() != FALSE));
  if (::IsWindow(m_pBar->m_hWnd)) m_pBar->SendMessage(WM_KTBAR_REHOOKFRAME, 0, 0);
  if (m_pDockSite && m_pDockSite->m_hWnd) m_pDockSite->RecalcLayout(TRUE);
  m_bLayoutRecalculated = TRUE;
  GetTheme()->SetDragging(FALSE);
  GiveFocusBack(focus);
}

void CKTDockContext::StartResize(int hitTest, POINT point) {
  if (!CanStartResize(hitTest) || !m_pBar->m_hWnd) return;
  // A bar that moves live (a toolbar) is resized live too.
  m_bFullWindow =
      ktdrag::FullWindowDrag(ktAfxData->m_bFullWindowDrag, m_pBar->SendMessage(WM_KTBAR_DRAGQUERY, 0, 0) != 0);
  // Stretch reads this flag, so it has to be set before the framework's StartResize and cleared
  // after it.
  m_bLiveResize = m_bFullWindow != FALSE;
  const HWND focus = TakeFocus();
  GetTheme()->SetDragging(TRUE);
  CDockContext::StartResize(hitTest, point);
  m_bLiveResize = false;
  GetTheme()->SetDragging(FALSE);
  GiveFocusBack(focus);
}

// Returns the window that had the focus, possibly null, for GiveFocusBack once tracking is over.
HWND CKTDockContext::TakeFocus() {
  // Keys pressed while the mouse moves the bar reach the loop, not the window that was typed in.
  const HWND focus = ::GetFocus();
  if (focus != m_pBar->m_hWnd) FocusWindow(m_pBar->m_hWnd);
  return focus;
}

void CKTDockContext::GiveFocusBack(HWND focus) {
  if (focus && ::IsWindow(focus)) {
    FocusWindow(focus);
    return;
  }
  // The window that had the keyboard went meanwhile: the keyboard goes to the
  // frame (and its view) rather than staying on the bar, which takes no keys.
  const HWND now = ::GetFocus();
  const HWND bar = ::IsWindow(m_pBar->m_hWnd) ? m_pBar->m_hWnd : nullptr;
  // Focus that has meanwhile gone to a window other than the bar or its children is left there.
  if ((!now || now == bar || (bar && ::IsChild(bar, now))) && m_pDockSite && ::IsWindow(m_pDockSite->m_hWnd))
    FocusWindow(m_pDockSite->m_hWnd);
}

// A docking window dragged by a corner changes width and height at once; edges and other bars take
// the framework's path.
void CKTDockContext::Stretch(POINT point) {
  const bool left = m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT;
  const bool right = m_nHitTest == HTTOPRIGHT || m_nHitTest == HTBOTTOMRIGHT;
  const bool top = m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT;
  if (!DynamicDowncast<CKTDockWindow>(m_pBar) || (!left && !right)) {
    CDockContext::Stretch(point);
    // Live: the bar and its frame take the new size at once.
    if (m_bLiveResize && ::IsWindow(m_pBar->m_hWnd)) EndResize();
    return;
  }
  m_ptLast = point;
  // The floating frame's caption and borders around the window.
  RECT inset{0, 0, 0, 0};
  ::AdjustWindowRectEx(&inset, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
  const LONG extraX = inset.right - inset.left, extraY = inset.bottom - inset.top;
  CRect r = m_rectResizeStart;
  const LONG dx = point.x - m_ptResizeStart.x, dy = point.y - m_ptResizeStart.y;
  if (left)
    r.left += dx;
  else
    r.right += dx;
  if (top)
    r.top += dy;
  else
    r.bottom += dy;
  // The width is offered first and its result dropped; the second call offers the height and its
  // answer supplies both sizes. Frame extras come off before asking and go back on after: with
  // extraX 10, an outline 220 wide offers 210. Clamping keeps an outline dragged past itself from
  // offering a negative length.
  m_pBar->CalcDynamicLayout(std::max<LONG>(0, r.Width() - extraX), LM_HORZ);
  const SIZE size = m_pBar->CalcDynamicLayout(std::max<LONG>(0, r.Height() - extraY), LM_HORZ | LM_LENGTHY);
  // The corner opposite the one moved stays.
  if (left)
    r.left = r.right - size.cx - extraX;
  else
    r.right = r.left + size.cx + extraX;
  if (top)
    r.top = r.bottom - size.cy - extraY;
  else
    r.bottom = r.top + size.cy + extraY;
  // Both orientations get the same outline, so it does not matter which one is drawn or applied.
  m_rectFrameDragHorz = m_rectFrameDragVert = r;
  ShowOutline();
}

// Floats a docked bar, or docks a floating one at its remembered place. The dock site and style
// are read afresh from the bar, since no drag has set them up.
void CKTDockContext::ToggleDocking() {
  m_pDockSite = m_pBar->m_pDockSite;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  if (!m_pDockSite || !m_pBar->m_hWnd) return;
  auto* window = DynamicDowncast<CKTDockWindow>(m_pBar);
  if (!m_pBar->IsFloating()) {
    RememberPlace();
    CRect docked = m_rectMRUDockPos;
    if (CDockBar* dock = m_pBar->m_pDockBar) dock->ClientToScreen(&docked);
    const POINT at = ktdrag::ToggleFloatPoint(m_ptMRUFloatPos, docked);
    if (window && window->IsExpanded()) ContractRowOf(m_pBar);
    const DWORD style = CBRS_ALIGN_TOP | (m_pBar->GetBarStyle() & CBRS_FLOAT_MULTI);
    if (window) window->RestoreFloatSize();
    const POINT keep = m_ptMRUFloatPos;
    m_pDockSite->FloatControlBar(m_pBar, at, style);
    // A remembered point with a negative coordinate counts as none: (-1, -1) is replaced by the
    // point just used, while (300, 200) is kept.
    m_ptMRUFloatPos = keep.x < 0 || keep.y < 0 ? at : keep;
    m_dwMRUFloatStyle = style;
    return;
  }
  if (!(m_dwDockStyle & CBRS_ALIGN_ANY)) return;
  RememberPlace();
  auto* dock = m_uMRUDockID ? DynamicDowncast<CDockBar>(m_pDockSite->GetControlBar(m_uMRUDockID)) : nullptr;
  // Set before docking, so that the row keeps this window's docked length and its neighbours make
  // room.
  if (window) window->SetBarStyleEx(window->GetBarStyleEx() | KTDW_NEWCOMER);
  if (dock) {
    // Converted in a copy, so the remembered position stays in client coordinates.
    CRect r = m_rectMRUDockPos;
    dock->ClientToScreen(&r);
    m_pDockSite->DockControlBar(m_pBar, dock, &r);
  } else {
    // With no remembered dock bar, or one the site no longer finds, the dock site chooses the
    // place.
    m_pDockSite->DockControlBar(m_pBar, static_cast<UINT>(0), nullptr);
  }
  m_pDockSite->RecalcLayout(TRUE);
}

// Looks for another frame that accepts the bar, trying the site's active frame before its parent.
// The dock site itself and floating mini frames are passed over; null means there is no such
// frame.
CFrameWnd* CKTDockContext::FindDockFrame() {
  auto* bar = DynamicDowncast<CKTControlBar>(m_pBar);
  if (!bar || !m_pDockSite) return nullptr;
  for (CFrameWnd* frame : {m_pDockSite->GetActiveFrame(), m_pDockSite->GetParentFrame()})
    if (frame && frame != m_pDockSite && !DynamicDowncast<CMiniDockFrameWnd>(frame) && bar->CanDockInFrame(frame))
      return frame;
  return nullptr;
}
