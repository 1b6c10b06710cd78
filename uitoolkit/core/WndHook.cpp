#include "uitoolkit/core/WndHook.h"

#include "platform/framework/Wnd.h"
#include "uitoolkit/core/WindowMap.h"

IMPLEMENT_DYNAMIC(CKTWndHook, CObject)

CKTWndHook::~CKTWndHook() {
  if (m_hWnd) {
    KTWindowMap().RemoveHook(this);
    m_pfnOldWndProc = nullptr;
    m_hWnd = nullptr;
  }
}

BOOL CKTWndHook::HookWindow(HWND hwnd) {
  if (hwnd && m_hWnd) HookWindow(static_cast<HWND>(nullptr));  // one window at a time
  if (hwnd) {
    m_hWnd = hwnd;
    KTWindowMap().AddHook(hwnd, this);
  } else if (m_hWnd) {
    KTWindowMap().RemoveHook(this);
    m_pfnOldWndProc = nullptr;
  }
  m_hWnd = hwnd;
  return TRUE;
}

BOOL CKTWndHook::HookWindow(CWnd* wnd) { return HookWindow(wnd ? wnd->GetSafeHwnd() : nullptr); }

LRESULT CKTWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pNext) return m_pNext->WindowProc(message, wParam, lParam);
  // A hook taken off while the message passed through it has nothing left to hand it to.
  if (!m_pfnOldWndProc) return 0;
  return CallWindowProc(m_pfnOldWndProc, m_hWnd, message, wParam, lParam);
}

LRESULT CKTWndHook::Default() {
  const MSG* m = CWnd::GetCurrentMessage();
  return CKTWndHook::WindowProc(m->message, m->wParam, m->lParam);
}
