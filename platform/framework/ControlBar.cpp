/*
 * Gives a frame's bars their shared behavior: taking a strip of the free rectangle during layout,
 * painting borders and gripper, docking by mouse, and fly-by prompts. In a layout, OnSizeParent
 * settles pending visibility through RecalcDelayShow, asks CalcDynamicLayout for a size and
 * shrinks the rectangle that later bars receive. m_dwStyle decides side, borders and gripper for
 * both layout and painting, while m_nStateFlags holds pending shows and hides and whether a prompt
 * is up. CreateBar enters the bar in its frame's list; OnDestroy or the destructor takes it out
 * again.
 */
#include "platform/framework/ControlBar.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockContext.h"
#include "platform/framework/DockState.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {
// A gripper is two 3-pixel ridges with a 2-pixel margin on each side.
constexpr int kGripperExtent = 7;
// Window style bits that a bar's style argument carries (the rest are CBRS_ bits).
constexpr DWORD kWindowStyleMask = 0xFFFF0000 & ~CBRS_GRIPPER;
}  // namespace

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hwnd, const RECT* rect) {
  if (!layout->hDWP) return;
  // DeferWindowPos may return a different handle, so it has to be stored for the next bar. If it
  // fails it returns null, and the check above turns the remaining moves of this layout into
  // no-ops.
  layout->hDWP = DeferWindowPos(layout->hDWP, hwnd, nullptr, rect->left, rect->top, rect->right - rect->left,
                                rect->bottom - rect->top, SWP_NOACTIVATE | SWP_NOZORDER);
}

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CControlBar::~CControlBar() {
  if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  delete m_pDockContext;
}

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
  // Set before CreateEx so that messages sent during creation already find the bar's style.
  // CBRS_GRIPPER has the same bit as WS_DLGFRAME, which is why the window mask leaves it out: the
  // bar gets a gripper and not a dialog frame.
  m_dwStyle = style & CBRS_ALL;
  const DWORD windowStyle = (style & kWindowStyleMask) | WS_CHILD | WS_CLIPSIBLINGS;
  RECT r{0, 0, 0, 0};
  if (!CreateEx(0, AfxWndClassName(), nullptr, windowStyle, r, parent, id)) return FALSE;
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  return TRUE;
}

namespace {
// While a fly-by prompt shows, the bar looks this often whether the mouse left it.
constexpr UINT_PTR kFlyByTimer = 0xE000;
constexpr UINT kFlyByCheckMs = 200;
}  // namespace

BOOL CControlBar::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if ((m_dwStyle & CBRS_FLYBY) && msg->message == WM_MOUSEMOVE && m_hWnd &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // The halves are signed: with the mouse captured, x can be 0xFFFB, which must read as -5 and
    // not 65531. The point is then mapped from the window that got the message to the bar's
    // coordinates.
    POINT p{static_cast<SHORT>(LOWORD(msg->lParam)), static_cast<SHORT>(HIWORD(msg->lParam))};
    ::MapWindowPoints(msg->hwnd, m_hWnd, &p, 1);
    UpdateFlyBy(p, false);
  }
  return FALSE;
}

// Called from mouse moves and from the timer. A tool hit shows its prompt and restarts the timer;
// -1 brings the idle prompt back and stops the timer, so none runs once the mouse is off the
// tools.
void CControlBar::UpdateFlyBy(POINT point, bool outside) {
  const INT_PTR hit = outside ? -1 : OnToolHitTest(point, nullptr);
  SetStatusText(static_cast<int>(hit));
  if (hit != -1)
    SetTimer(kFlyByTimer, kFlyByCheckMs);
  else
    KillTimer(kFlyByTimer);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kFlyByTimer) {
        // The prompt stays while the mouse is over the bar or one of its children.
        POINT screen;
        ::GetCursorPos(&screen);
        // The bar gets no mouse moves once the mouse is elsewhere, so the timer asks where the
        // cursor is. Another window covering the bar counts as outside, even when the point lies
        // within the bar's rectangle.
        const HWND under = ::WindowFromPoint(screen);
        const bool over = under && (under == m_hWnd || ::IsChild(m_hWnd, under));
        POINT client = screen;
        ::ScreenToClient(m_hWnd, &client);
        UpdateFlyBy(client, !over);
        if (!over && ToolTipsEnabled())
          if (HWND tip = AfxGetToolTipWindow()) {
            // The mouse left for a window that relays nothing: the tip goes with the prompt.
            MSG away{};
            away.hwnd = m_hWnd;
            away.message = WM_MOUSEMOVE;
            away.lParam = MAKELPARAM(client.x, client.y);
            away.pt = screen;
            ::SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&away));
          }
        return 0;
      }
      break;
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      LRESULT result = 0;
      if (OnWndMsg(message, wParam, lParam, &result)) return result;
      CWnd* owner = GetOwner();
      // Comparing the windows matters: a bar that is its own owner would otherwise send itself the
      // same message without end. With no usable owner, the base class gets the message.
      if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd)
        return owner->SendMessage(message, wParam, lParam);
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Leaves both lists while the window still exists, and nulls the pointers so that the destructor
// does not do it again. The dock context stays until the destructor.
void CControlBar::OnDestroy() {
  if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
  m_pDockBar = nullptr;
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  Default();
}

void CControlBar::OnLButtonDown(UINT, POINT point) {
  if (!m_pDockContext || !m_pDockSite) {
    Default();
    return;
  }
  ::ClientToScreen(m_hWnd, &point);
  m_pDockContext->StartDrag(point);
}

void CControlBar::OnLButtonDblClk(UINT, POINT) {
  if (!m_pDockContext || !m_pDockSite) {
    Default();
    return;
  }
  m_pDockContext->ToggleDocking();
}

void CControlBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // A pending hide makes IsVisible false while the window is still on screen; then only the face
  // is filled. BeginPaint and EndPaint run in either case, since the update region would otherwise
  // stay invalid and bring WM_PAINT again.
  if (IsVisible()) DoPaint(dc);
  EndPaint(m_hWnd, &ps);
}

// The 32767 means as long as possible; OnSizeParent clamps it to the free rectangle. A stretched
// horizontal bar yields 32767 by 0, and without stretch both sides are 0, so a bar with content
// must override this or CalcDynamicLayout to get any thickness.
SIZE CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  // Stretched along its side; across it, nothing but what a subclass adds.
  return SIZE{stretch && horizontal ? 32767 : 0, stretch && !horizontal ? 32767 : 0};
}

SIZE CControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL horizontal) const {
  const int cx2 = 2 * GetSystemMetrics(SM_CXBORDER), cy2 = 2 * GetSystemMetrics(SM_CYBORDER);
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += cx2;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += cy2;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= cx2;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= cy2;
  // True only with the gripper bit set and the floating bit clear; DrawGripper tests the same, so
  // space is kept exactly when ridges are drawn.
  const bool gripper = (m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER;
  if (horizontal) {
    // With the default borders, a gripper, CBRS_BORDER_BOTTOM and 1-pixel system borders, a 200 by
    // 30 horizontal bar goes from (0, 0, 200, 30) to (13, 1, 194, 27): left 6 + 7, top 1, right 6,
    // bottom 2 + 1.
    rect.left += m_cxLeftBorder + (gripper ? kGripperExtent : 0);
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder + (gripper ? kGripperExtent : 0);
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
}

void CControlBar::DoPaint(HDC dc) {
  CRect rect;
  GetClientRect(&rect);
  DrawBorders(dc, rect);
  DrawGripper(dc, rect);
}

// A shadow line on each side with a border bit, and a light line inside it
// with CBRS_BORDER_3D; the rectangle shrinks by what was drawn.
void CControlBar::DrawBorders(HDC dc, CRect& rect) {
  const DWORD style = m_dwStyle;
  if (!(style & CBRS_BORDER_ANY)) return;
  const UINT sides = ((style & CBRS_BORDER_LEFT) ? BF_LEFT : 0) | ((style & CBRS_BORDER_TOP) ? BF_TOP : 0) |
                     ((style & CBRS_BORDER_RIGHT) ? BF_RIGHT : 0) |
                     ((style & CBRS_BORDER_BOTTOM) ? BF_BOTTOM : 0);
  StylePainter::BarBorder(dc, rect, sides, style & CBRS_BORDER_3D);
  const int cx2 = 2 * GetSystemMetrics(SM_CXBORDER), cy2 = 2 * GetSystemMetrics(SM_CYBORDER);
  if (style & CBRS_BORDER_LEFT) rect.left += cx2;
  if (style & CBRS_BORDER_TOP) rect.top += cy2;
  if (style & CBRS_BORDER_RIGHT) rect.right -= cx2;
  if (style & CBRS_BORDER_BOTTOM) rect.bottom -= cy2;
}

// Two raised ridges across the bar's leading end: standing at the left of
// a horizontal bar, lying at the top of a vertical one.
void CControlBar::DrawGripper(HDC dc, const CRect& rect) {
  if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
  // Upright ridges for a horizontal bar, lying ones for a vertical bar.
  StylePainter::Gripper(dc, rect, m_dwStyle & CBRS_ORIENT_HORZ, 2);
}

void CControlBar::DelayShow(BOOL show) {
  // Clearing both flags first keeps at most one pending and lets opposite requests cancel out: for
  // a hidden bar, DelayShow(TRUE) sets delayShow, and DelayShow(FALSE) before the next layout
  // leaves nothing to do.
  m_nStateFlags &= ~(delayHide | delayShow);
  const bool visible = m_hWnd && (GetStyle() & WS_VISIBLE);
  if (show && !visible)
    m_nStateFlags |= delayShow;
  else if (!show && visible)
    m_nStateFlags |= delayHide;
}

BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  return (m_nStateFlags & delayShow) || (m_hWnd && (GetStyle() & WS_VISIBLE));
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* layout) {
  // Works on a copy, so a layout that only asks sizes already counts the bar as it will be, while
  // the flags stay pending until a layout with hDWP.
  DWORD style = GetStyle();
  if (m_nStateFlags & delayShow) style |= WS_VISIBLE;
  if (m_nStateFlags & delayHide) style &= ~WS_VISIBLE;
  // Only a layout that moves windows carries the change out.
  if (layout->hDWP && (m_nStateFlags & (delayShow | delayHide))) {
    layout->hDWP = DeferWindowPos(layout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0,
                                  SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                      ((m_nStateFlags & delayShow) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    m_nStateFlags &= ~(delayShow | delayHide);
  }
  return style;
}

void CControlBar::OnBarStyleChange(DWORD, DWORD) {}

void CControlBar::SetBarStyle(DWORD style) {
  style &= CBRS_ALL;
  if (m_dwStyle == style) return;
  // The member is changed before the hook runs, so an override reads the new style from
  // GetBarStyle and must take the old one from its argument.
  const DWORD old = m_dwStyle;
  m_dwStyle = style;
  OnBarStyleChange(old, style);
}

void CControlBar::SetBorders(int left, int top, int right, int bottom) {
  m_cxLeftBorder = left;
  m_cyTopBorder = top;
  m_cxRightBorder = right;
  m_cyBottomBorder = bottom;
}

void CControlBar::EnableDocking(DWORD dockStyle) {
  m_dwDockStyle = dockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  if (!m_pDockContext) m_pDockContext = new CDockContext(this);
  // Commands keep going to the frame when the bar moves into a dock bar.
  if (GetParent()) SetOwner(GetOwner());
}

void CControlBar::GetBarInfo(CControlBarInfo* info) {
  info->m_pBar = this;
  info->m_nBarID = static_cast<UINT>(GetDlgCtrlID());
  info->m_bVisible = IsVisible();
  info->m_bFloating = FALSE;
  info->m_bDockBar = FALSE;
  info->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  info->m_nMRUWidth = m_nMRUWidth;
  info->m_pointPos = POINT{-1, -1};
  if (m_pDockBar) {
    // Its place in its dock bar.
    CRect r;
    GetWindowRect(&r);
    ::ScreenToClient(m_pDockBar->m_hWnd, reinterpret_cast<POINT*>(&r.left));
    info->m_pointPos = POINT{r.left, r.top};
  }
  info->m_bDocking = m_pDockContext != nullptr;
  if (m_pDockContext) {
    info->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
    info->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
    info->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
    info->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
  }
}

void CControlBar::SetBarInfo(CControlBarInfo* info, CFrameWnd*) {
  m_nMRUWidth = info->m_nMRUWidth;
  // Drops a pending DelayShow, which would otherwise override the restored visibility at the next
  // layout. The comparison below then looks at the real window style, so ShowWindow is called only
  // for a change.
  m_nStateFlags &= ~(delayShow | delayHide);
  if (m_hWnd && ((GetStyle() & WS_VISIBLE) != 0) != (info->m_bVisible != FALSE))
    ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
  if (m_hWnd && m_pDockBar && info->m_pointPos.x != -1 && info->m_pointPos.y != -1)
    SetWindowPos(nullptr, info->m_pointPos.x, info->m_pointPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pDockContext && info->m_bDocking) {
    m_pDockContext->m_uMRUDockID = info->m_uMRUDockID;
    m_pDockContext->m_rectMRUDockPos = info->m_rectMRUDockPos;
    m_pDockContext->m_dwMRUFloatStyle = info->m_dwMRUFloatStyle;
    m_pDockContext->m_ptMRUFloatPos = info->m_ptMRUFloatPos;
  }
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  return m_pDockSite ? m_pDockSite : GetParentFrame();
}

BOOL CControlBar::SetStatusText(int hit) {
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (!owner) return FALSE;
  if (hit == -1) {
    // Without a prompt of its own the bar sends nothing, so it does not wipe a message that
    // something else put in the pane.
    if (!(m_nStateFlags & statusSet)) return FALSE;
    owner->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    m_nStateFlags &= ~statusSet;
    return TRUE;
  }
  // Mouse moves over one tool come here again and again; with hit 5 shown, another 5 sends
  // nothing, while 6 replaces it.
  if ((m_nStateFlags & statusSet) && m_nLastStatus == hit) return FALSE;
  owner->SendMessage(WM_SETMESSAGESTRING, static_cast<WPARAM>(hit));
  m_nStateFlags |= statusSet;
  m_nLastStatus = hit;
  return TRUE;
}

// The bar takes its strip from the free rectangle: along the top or bottom
// (its height, the width it asks up to the width free), along the left or
// right (its width, the height it asks). A floating bar in a frame that
// snaps to its bars asks its most recent floating width.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  const DWORD style = RecalcDelayShow(layout);
  if (!(style & WS_VISIBLE)) return 0;
  const bool floating =
      (m_dwStyle & (CBRS_FLOATING | CBRS_SIZE_DYNAMIC)) == (CBRS_FLOATING | CBRS_SIZE_DYNAMIC);
  if (!floating && !(m_dwStyle & CBRS_ALIGN_ANY)) return 0;
  CRect rect = layout->rect;
  // Negative space is raised to 0 because std::clamp needs an upper bound that is not below the
  // lower one.
  const LONG availX = std::max<LONG>(0, rect.Width()), availY = std::max<LONG>(0, rect.Height());
  DWORD mode = layout->bStretch ? LM_STRETCH : 0;
  if (floating)
    mode |= LM_HORZ | LM_MRUWIDTH;
  else if (m_dwStyle & CBRS_ORIENT_HORZ)
    mode |= LM_HORZ | LM_HORZDOCK;
  else
    mode |= LM_VERTDOCK;
  SIZE size = CalcDynamicLayout(-1, mode);
  // With (0, 0, 800, 600) free, a stretched top bar 28 high asks 32767 by 28 and gets 800 by 28;
  // sizeTotal.cy grows by 28 and the next bar finds (0, 28, 800, 600).
  size.cx = std::clamp<LONG>(size.cx, 0, availX);
  size.cy = std::clamp<LONG>(size.cy, 0, availY);
  if (floating || (m_dwStyle & CBRS_ORIENT_HORZ)) {
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
      rect.top = rect.bottom - size.cy;
      layout->rect.bottom -= size.cy;
    } else {
      layout->rect.top += size.cy;
    }
  } else {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    if (m_dwStyle & CBRS_ALIGN_RIGHT) {
      rect.left = rect.right - size.cx;
      layout->rect.right -= size.cx;
    } else {
      layout->rect.left += size.cx;
    }
  }
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  AfxRepositionWindow(layout, m_hWnd, &rect);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // Looks at the real window style: a bar waiting for a delayed show gets no updates until a
  // layout has shown it.
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CFrameWnd* target = DynamicDowncast<CFrameWnd>(GetOwner());
  if (!target) target = GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}
