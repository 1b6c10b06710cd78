/*
 * Routes a window's messages through a linked chain of hooks. The first hook on a window replaces
 * its procedure with HookWindowProc, which looks up the chain's head and lets it handle the
 * message; removing the last hook puts the old procedure back. KTWindowMap holds the one map that
 * HookWindowProc consults.
 */
#include "uitoolkit/core/WindowMap.h"

#include "platform/framework/Wnd.h"
#include "uitoolkit/core/WndHook.h"

IMPLEMENT_DYNAMIC(CKTWindowMap, CObject)

CKTWindowMap& KTWindowMap() {
  static CKTWindowMap map;
  return map;
}

CKTWndHook* CKTWindowMap::Lookup(HWND hwnd) const {
  auto it = m_heads.find(hwnd);
  return it == m_heads.end() ? nullptr : it->second;
}

void CKTWindowMap::AddHook(HWND hwnd, CKTWndHook* hook) {
  CKTWndHook* head = Lookup(hwnd);
  hook->m_pNext = head;
  m_heads[hwnd] = hook;
  // Later hooks copy the saved procedure; reading it from the window again could return
  // HookWindowProc itself, which would then end up calling itself.
  if (head) {
    hook->m_pfnOldWndProc = head->m_pfnOldWndProc;
  } else {
    hook->m_pfnOldWndProc = reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC));
    SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HookWindowProc));
  }
}

void CKTWindowMap::RemoveHook(CKTWndHook* hook) {
  const HWND hwnd = hook->m_hWnd;
  CKTWndHook* head = Lookup(hwnd);
  if (!head) return;
  if (head == hook) {
    if (hook->m_pNext) {
      m_heads[hwnd] = hook->m_pNext;
    } else {
      m_heads.erase(hwnd);
      if (IsWindow(hwnd)) SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(hook->m_pfnOldWndProc));
    }
    return;
  }
  // The removed hook keeps its own next pointer, so a message passing through
  // it right now still reaches the rest of the chain.
  for (CKTWndHook* h = head; h; h = h->m_pNext) {
    if (h->m_pNext == hook) {
      h->m_pNext = hook->m_pNext;
      return;
    }
  }
}

// Each pass must take the head out of the map, or the loop would never end.
void CKTWindowMap::RemoveAll(HWND hwnd) {
  while (CKTWndHook* head = Lookup(hwnd)) head->HookWindow(static_cast<HWND>(nullptr));
}

LRESULT HookWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CCurrentMessageScope current(hwnd, message, wParam, lParam);
  CKTWindowMap& map = KTWindowMap();
  CKTWndHook* head = map.Lookup(hwnd);
  if (!head) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Every hook lets go before the window's own procedure sees its last message.
    WNDPROC own = head->m_pfnOldWndProc;
    // This empties the chain, so the window's own procedure is copied out of the head beforehand.
    map.RemoveAll(hwnd);
    return CallWindowProc(own, hwnd, message, wParam, lParam);
  }
  return head->WindowProc(message, wParam, lParam);
}
