// A window hook: an object that sees the messages of a window that is not
// its own by taking over the window's procedure. Several hooks may sit on one
// window, installed and removed independently in any order; the newest sees a
// message first and passes it on (WindowProc of this base) to the one
// installed before it, the oldest to the window's own procedure.
#pragma once

#include "platform/base/Object.h"
#include "platform/window/Window.h"

class CWnd;
LRESULT HookWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class CKTWndHook : public CObject {
  DECLARE_DYNAMIC(CKTWndHook)
 public:
  CKTWndHook() = default;
  ~CKTWndHook() override;
  CKTWndHook(const CKTWndHook&) = delete;
  CKTWndHook& operator=(const CKTWndHook&) = delete;

  virtual BOOL IsWindowHooked() const { return m_hWnd != nullptr; }
  // Attaches to the window, or detaches with null. A hook that is attached
  // already is detached first. Returns TRUE.
  virtual BOOL HookWindow(HWND hwnd);
  virtual BOOL HookWindow(CWnd* wnd);
  // Passes the message on: to the hook installed before this one, or to the
  // window's own procedure. Overrides do their work and call this to pass the
  // message on, or return without calling it to swallow the message.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Passes the thread's current message on as WindowProc does.
  LRESULT Default();

  HWND GetHookedWindow() const { return m_hWnd; }

 protected:
  friend class CKTWindowMap;
  friend LRESULT HookWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_hWnd = nullptr;
  WNDPROC m_pfnOldWndProc = nullptr;  // the window's procedure before the first hook of its chain
  CKTWndHook* m_pNext = nullptr;      // the hook installed on the window before this one
};
