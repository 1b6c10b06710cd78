#include "platform/framework/MiniDockFrameWnd.h"

#include "platform/framework/DockContext.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

// ---- CMiniFrameWnd ---------------------------------------------------------------

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Its own small caption, never the window manager's.
  cs.dwExStyle = (cs.dwExStyle | WS_EX_TOOLWINDOW) & ~static_cast<DWORD>(WS_EX_APPWINDOW);
  return TRUE;
}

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
  if (!CreateMini(nullptr, WS_CAPTION | WS_SYSMENU, RECT{0, 0, 10, 10}, parent)) return FALSE;
  auto* site = DynamicDowncast<CFrameWnd>(parent);
  const DWORD align = (style & CBRS_ORIENT_VERT) && !(style & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
  return m_wndDockBar.Create(this, align | (style & (CBRS_SIZE_DYNAMIC | CBRS_FLOAT_MULTI)), AFX_IDW_DOCKBAR_FLOAT,
                             site);
}

CControlBar* CMiniDockFrameWnd::GetFloatingBar() const {
  for (CControlBar* bar : m_wndDockBar.m_arrBars)
    if (bar) return bar;
  return nullptr;
}

void CMiniDockFrameWnd::UpdateTitle() {
  CControlBar* bar = GetFloatingBar();
  if (!bar || !bar->m_hWnd) return;
  const CString title = bar->GetWindowText();
  if (GetWindowText() != title) SetWindowText(title);
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK) && wParam == HTCAPTION) {
    CControlBar* bar = GetFloatingBar();
    if (bar && bar->m_pDockContext && !(m_wndDockBar.GetBarStyle() & CBRS_FLOAT_MULTI)) {
      ::SetActiveWindow(m_hWnd);
      if (message == WM_NCLBUTTONDOWN)
        bar->m_pDockContext->StartDrag(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      else
        bar->m_pDockContext->ToggleDocking();
      return 0;
    }
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// The close box hides the bar; the frame hides with it.
void CMiniDockFrameWnd::OnClose() {
  CControlBar* bar = GetFloatingBar();
  CFrameWnd* site = bar ? bar->m_pDockSite : nullptr;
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
  if (m_wndDockBar.GetDockedCount() == 0) DestroyWindow();
  return 0;
}
