/*
 * Connects the menu bar to the windows it serves by looking at their messages before the normal
 * hook handling. The frame's hook first offers each message to a server window, then to
 * HandleCommon, then adjusts popup and selection messages for the bar. The MDI client's hook runs
 * HandleCommon alone. Both go straight to the base hook when the bar has no window, so
 * HandleCommon may use m_pMenuBar unchecked.
 */
#include "uitoolkit/menus/MBarWndHook.h"

#include "platform/framework/Wnd.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/menus/MenuBar.h"
#include "uitoolkit/menus/MenuState.h"

IMPLEMENT_DYNAMIC(CKTMBarWndHook, CKTWndHook)
IMPLEMENT_DYNAMIC(CKTMBarMDIWndHook, CKTMBarWndHook)

BOOL CKTMBarWndHook::Install(CKTMenuBar* bar, HWND hwnd) {
  m_pMenuBar = bar;
  return HookWindow(hwnd);
}

// Most cases update the bar and return FALSE, so the window still gets the message. The two MDI
// menu messages return TRUE, as the bar answers them in place of the window.
BOOL CKTMBarWndHook::HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT:
      if (m_hWnd == m_pMenuBar->GetMDIClient()) m_pMenuBar->UpdateMaximizedChild(TRUE);
      break;
    case WM_NCACTIVATE: {
      // Active while the owner stays active for one of its floating frames;
      // grey while it is disabled (a modal dialog is up).
      CWnd* owner = m_pMenuBar->GetOwner();
      if (owner && (owner->m_nFlags & WF_STAYACTIVE))
        m_pMenuBar->m_bFrameActive = TRUE;
      else if (owner && !::IsWindowEnabled(owner->GetSafeHwnd()))
        m_pMenuBar->m_bFrameActive = FALSE;
      else
        m_pMenuBar->m_bFrameActive = wParam != 0 ? TRUE : FALSE;
      ::InvalidateRect(m_pMenuBar->GetSafeHwnd(), nullptr, TRUE);
      break;
    }
    case WM_COMMAND:
      ktExpandCommand = wParam == ID_KT_MENU_EXPAND;
      break;
    case WM_MDISETMENU: {
      m_pMenuBar->SetMDIMenu(reinterpret_cast<HMENU>(wParam), reinterpret_cast<HMENU>(lParam));
      // SetMDIMenu has put the menu on the bar, so the frame must not show one of its own.
      if (CWnd* owner = m_pMenuBar->GetOwner()) ::SetMenu(owner->GetSafeHwnd(), nullptr);
      *result = 0;
      return TRUE;
    }
    case WM_MDIREFRESHMENU:
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

LRESULT CKTMBarWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_pMenuBar || !::IsWindow(m_pMenuBar->GetSafeHwnd()))
    return CKTWndHook::WindowProc(message, wParam, lParam);
  BOOL send = FALSE;
  if (HWND server = m_pMenuBar->GetMenuMessageTarget(&send, message, wParam, lParam))
    return send ? ::SendMessage(server, message, wParam, lParam)
                : ::PostMessage(server, message, wParam, lParam);
  LRESULT result = 0;
  if (HandleCommon(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SYSCOLORCHANGE:
      ::SendMessage(m_pMenuBar->GetSafeHwnd(), WM_SETFONT,
                    reinterpret_cast<WPARAM>(static_cast<HFONT>(ktAfxData->m_fontHorz)), TRUE);
      break;
    case WM_INITMENUPOPUP: {
      if (HIWORD(lParam) == 0 && reinterpret_cast<HMENU>(wParam) == m_pMenuBar->m_hWindowMenu)
        m_pMenuBar->UpdateWindowMenu();
      // The popup's index is replaced by the bar's open item, while the high word, the system menu
      // flag, is kept. With item 2 open the low word becomes 2; with none open, -1 is masked to
      // 0xFFFF.
      const auto open = static_cast<unsigned>(m_pMenuBar->m_nOpenItem) & 0xFFFFu;
      lParam = MAKELPARAM(open, HIWORD(lParam));
      break;
    }
    case WM_MENUSELECT:
      m_pMenuBar->NoteMenuSelect(reinterpret_cast<HMENU>(lParam), LOWORD(wParam));
      break;
    default:
      break;
  }
  return CKTWndHook::WindowProc(message, wParam, lParam);
}

LRESULT CKTMBarMDIWndHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pMenuBar && ::IsWindow(m_pMenuBar->GetSafeHwnd())) {
    LRESULT result = 0;
    if (HandleCommon(message, wParam, lParam, &result)) return result;
  }
  // Past the frame hook's own handling, which the MDI client does not get.
  return CKTWndHook::WindowProc(message, wParam, lParam);  // NOLINT(bugprone-parent-virtual-call)
}
