/*
 * Runs the small owned windows that floating bars live in. Create makes the popup and then the
 * dock bar inside it, and most later behaviour looks up the first bar there for the title,
 * dragging, resizing and closing. WindowProc takes over caption painting and mouse presses on the
 * frame before the base class sees them, and passes activation changes on to the owner frame. Idle
 * updates refresh the title, and a separate message destroys the window once the dock bar is
 * empty.
 */
#include "platform/framework/MiniDockFrameWnd.h"

#include "platform/framework/DockContext.h"
#include "platform/gdi/StylePainter.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

// ---- CMiniFrameWnd ---------------------------------------------------------------

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The base fills in cs first, so the style bits changed below have the last word.
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Its own small caption, never the window manager's.
  cs.dwExStyle = (cs.dwExStyle | WS_EX_TOOLWINDOW) & ~static_cast<DWORD>(WS_EX_APPWINDOW);
  return TRUE;
}

// The rectangle is in screen coordinates and is turned into a position and a size. WS_POPUP makes
// parent the owner instead of a container, so the window is not clipped to it.
BOOL CMiniFrameWnd::CreateMini(LPCSTR title, DWORD style, const RECT& rect, CWnd* parent) {
  return CreateEx(WS_EX_TOOLWINDOW, nullptr, title, style | WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr);
}

// ---- CMiniDockFrameWnd -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMiniDockFrameWnd::OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_DESTROYIFEMPTY, &CMiniDockFrameWnd::OnDestroyIfEmpty)
END_MESSAGE_MAP()

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD style) {
  m_dwFrameStyle |= FWS_SNAPTOBARS;
  // A bar that sizes itself is resized by its frame's edges.
  const DWORD frameStyle = WS_CAPTION | WS_SYSMENU | ((style & CBRS_SIZE_DYNAMIC) ? WS_THICKFRAME : 0);
  // m_ptInitial must be set before Create. The 10 by 10 size is only a start until the frame is
  // fitted to its bars.
  const RECT at{m_ptInitial.x, m_ptInitial.y, m_ptInitial.x + 10, m_ptInitial.y + 10};
  if (!CreateMini(nullptr, frameStyle, at, parent)) return FALSE;
  // A parent that is not a CFrameWnd leaves site null.
  auto* site = DynamicDowncast<CFrameWnd>(parent);
  // Only a purely vertical style aligns left; horizontal, both or neither align at the top.
  const DWORD align = (style & CBRS_ORIENT_VERT) && !(style & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
  return m_wndDockBar.Create(this, align | (style & (CBRS_SIZE_DYNAMIC | CBRS_FLOAT_MULTI)), AFX_IDW_DOCKBAR_FLOAT,
                             site);
}

CControlBar* CMiniDockFrameWnd::GetFloatingBar() const {
  // The array can hold null entries, so the first element is not necessarily a bar.
  for (CControlBar* bar : m_wndDockBar.m_arrBars)
    if (bar) return bar;
  return nullptr;
}

void CMiniDockFrameWnd::UpdateTitle() {
  CControlBar* bar = GetFloatingBar();
  if (!bar || !bar->m_hWnd) return;
  const CString title = bar->GetWindowText();
  // This runs at every idle update, so an unchanged title is not set again and causes no repaint.
  if (GetWindowText() != title) SetWindowText(title);
}

bool CMiniDockFrameWnd::CaptionActive() const {
  // Active with the frame it belongs to, as floating bars are.
  HWND active = ::GetActiveWindow();
  if (!active) return false;
  if (active == m_hWnd) return true;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // The owner may be a child window, so its top-level ancestor is what gets compared with the
  // active window.
  return owner && ::GetAncestor(owner, GA_ROOT) == active;
}

void CMiniDockFrameWnd::PaintCaption() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  CRect window;
  GetWindowRect(&window);
  // A window DC has its origin at the window's own corner: a window from 100,50 to 300,250 is
  // painted as 0,0 to 200,200.
  RECT r{0, 0, window.Width(), window.Height()};
  StylePainter::WindowBorder(dc, &r, GetStyle(), GetExStyle());
  StylePainter::Caption(dc, &r, GetWindowText(), CaptionActive(), true, (GetStyle() & WS_SYSMENU) != 0);
  ::ReleaseDC(m_hWnd, dc);
}

CWnd* CMiniDockFrameWnd::OwnerFrame() const {
  HWND owner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  // The permanent lookup gives null for a window that has no lasting C++ object, and activation is
  // then not passed on.
  return owner ? CWnd::FromHandlePermanent(::GetAncestor(owner, GA_ROOT)) : nullptr;
}

void CMiniDockFrameWnd::SyncOwnerActivation(bool active, HWND other) {
  CWnd* owner = OwnerFrame();
  if (!owner || !owner->m_hWnd) return;
  if (active) {
    // The frame keeps its active look while its floating bar has the focus.
    owner->m_nFlags |= WF_STAYACTIVE;
    ::SendMessage(owner->m_hWnd, WM_NCACTIVATE, TRUE, 0);
    return;
  }
  // Focus going to the frame itself or to another of its floating bars keeps it active.
  if (other) {
    HWND root = ::GetAncestor(other, GA_ROOT);
    if (root == owner->m_hWnd) {
      // The frame is being activated in its own right, so it drops the borrowed look without being
      // told to draw inactive.
      owner->m_nFlags &= ~WF_STAYACTIVE;
      return;
    }
    HWND otherOwner = ::GetWindow(root, GW_OWNER);
    // Another floating frame of the same owner takes over, so the flag stays set and the owner's
    // caption does not flicker.
    if (otherOwner && ::GetAncestor(otherOwner, GA_ROOT) == owner->m_hWnd &&
        DynamicDowncast<CMiniDockFrameWnd>(CWnd::FromHandlePermanent(root)))
      return;
  }
  // The flag goes before the message, so the owner is no longer marked to stay active when told to
  // look inactive.
  owner->m_nFlags &= ~WF_STAYACTIVE;
  ::SendMessage(owner->m_hWnd, WM_NCACTIVATE, FALSE, 0);
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) {
    const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
    // LOWORD separates the activation kind from the minimised state in the high word. The other
    // window can be null.
    SyncOwnerActivation(LOWORD(wParam) != WA_INACTIVE, reinterpret_cast<HWND>(lParam));
    return result;
  }
  if (message == WM_NCPAINT) {
    // The base is skipped here, as its own painting would cover this caption.
    PaintCaption();
    return 0;
  }
  if ((message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK) && wParam == HTCAPTION) {
    CControlBar* bar = GetFloatingBar();
    // A frame that may hold several bars but holds one is that bar's own:
    // its caption drags the bar to dock it and a double click docks it again.
    const bool single = !(m_wndDockBar.GetBarStyle() & CBRS_FLOAT_MULTI) || m_wndDockBar.GetDockedCount() == 1;
    // With several bars the press falls through to the base class, which handles it as an ordinary
    // caption press.
    if (bar && bar->m_pDockContext && single) {
      ::SetActiveWindow(m_hWnd);
      // Screen coordinates are signed: on a monitor left of the main one, 0xFFF6 must be read as
      // -10, hence the SHORT casts.
      if (message == WM_NCLBUTTONDOWN)
        bar->m_pDockContext->StartDrag(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      else
        bar->m_pDockContext->ToggleDocking();
      return 0;
    }
  }
  // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
  // corners.
  if (message == WM_NCLBUTTONDOWN && wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
    CControlBar* bar = GetFloatingBar();
    if (bar && bar->m_pDockContext && (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC)) {
      ::SetActiveWindow(m_hWnd);
      // The hit code goes along so that the resize knows which edge or corner was grabbed.
      bar->m_pDockContext->StartResize(static_cast<int>(wParam),
                                       POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    }
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// The close box hides the bar; the frame hides with it.
void CMiniDockFrameWnd::OnClose() {
  CControlBar* bar = GetFloatingBar();
  CFrameWnd* site = bar ? bar->m_pDockSite : nullptr;
  // With a dock site the bar is hidden through it; without a bar or a site, only this window is
  // hidden.
  if (site)
    site->ShowControlBar(bar, FALSE, FALSE);
  else
    ShowWindow(SW_HIDE);
}

LRESULT CMiniDockFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) {
  UpdateTitle();
  return CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
}

LRESULT CMiniDockFrameWnd::OnDestroyIfEmpty(WPARAM, LPARAM) {
  // Bars are counted when the message arrives, so one that has joined by then keeps the frame
  // alive.
  if (m_wndDockBar.GetDockedCount() == 0) DestroyWindow();
  return 0;
}
