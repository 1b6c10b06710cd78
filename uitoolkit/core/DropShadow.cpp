/*
 * Keeps a shadow window in step with its popup. The popup's show, hide, position and destroy
 * messages reach the hook's WindowProc, which passes them on to the shadow window. The hook is a
 * member of the attachment, so deleting the attachment ends the hook as well, and that has to wait
 * until no WindowProc call is still running.
 */
#include "uitoolkit/core/DropShadow.h"

#include "uitoolkit/core/DropShadowWnd.h"

CKTDropShadow::CKTDropShadow(HWND popup, BOOL showNow, BOOL hookPopup)
    : m_hOwner(popup), m_pShadow(new CKTDropShadowWnd), m_hook(this), m_bDeferredShow(!showNow) {
  if (hookPopup) m_hook.HookWindow(popup);
  // When creation fails, m_bCreated stays false and turns ShowShadow and HideShadow into no-ops.
  m_bCreated = m_pShadow->Create(popup) != FALSE;
  if (!m_bDeferredShow) ShowShadow();
}

CKTDropShadow::~CKTDropShadow() {
  HideShadow();
  if (m_pShadow->m_hWnd) m_pShadow->DestroyWindow();
  delete m_pShadow;
  m_pShadow = nullptr;
  // The hook lets go of the popup as it is destroyed with this object.
}

void CKTDropShadow::ShowShadow() {
  if (!m_bCreated || m_pShadow->IsWindowVisible()) return;
  m_pShadow->Invalidate(TRUE);
  m_pShadow->ShowWindow(SW_SHOWNA);
}

void CKTDropShadow::HideShadow() {
  if (m_bCreated && m_pShadow && m_pShadow->m_hWnd) m_pShadow->ShowWindow(SW_HIDE);
}

LRESULT CKTDropShadowHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handling one message can send another to the same popup. If WM_DESTROY arrives at depth 2, it
  // only sets the flag, and the outer call deletes the attachment when the count returns to 0.
  ++m_nDepth;
  LRESULT result = 0;
  switch (message) {
    case WM_DESTROY:
      m_bDeleteWhenDone = true;
      m_pOwner->HideShadow();
      result = CKTWndHook::WindowProc(message, wParam, lParam);
      break;
    case WM_SHOWWINDOW:
      if (wParam)
        m_pOwner->ShowShadow();
      else
        m_pOwner->HideShadow();
      result = CKTWndHook::WindowProc(message, wParam, lParam);
      break;
    case WM_WINDOWPOSCHANGED: {
      result = CKTWndHook::WindowProc(message, wParam, lParam);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      CKTDropShadowWnd* shadow = m_pOwner->m_pShadow;
      if (m_pOwner->m_bCreated && shadow->m_hWnd) {
        // Only a real move or resize changes the rectangle, but the call below runs each time,
        // since the popup's Z order may have changed.
        if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
          shadow->UpdatePosition(m_pOwner->m_hOwner);
        ::SetWindowPos(shadow->m_hWnd, m_pOwner->m_hOwner, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      }
      break;
    }
    default:
      result = CKTWndHook::WindowProc(message, wParam, lParam);
      break;
  }
  if (--m_nDepth == 0 && m_bDeleteWhenDone) {
    delete m_pOwner;  // this hook goes with it: nothing of it is touched after this
  }
  return result;
}

CKTDropShadow* AttachDropShadow(HWND popup, BOOL showNow, BOOL hookPopup) {
  return new CKTDropShadow(popup, showNow, hookPopup);
}
