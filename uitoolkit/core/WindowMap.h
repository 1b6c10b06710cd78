// The process-wide map from a hooked window to the newest hook of its chain,
// and the window procedure that every hooked window runs while it has hooks.
// Invariants: a window is in the map exactly while a hook is attached to it,
// its procedure is then HookWindowProc, and all hooks of one chain hold the
// window procedure it had before the first of them.
#pragma once

#include <unordered_map>

#include "platform/base/Object.h"
#include "platform/window/Window.h"

class CKTWndHook;

class CKTWindowMap : public CObject {
  DECLARE_DYNAMIC(CKTWindowMap)
 public:
  CKTWindowMap() = default;
  CKTWindowMap(const CKTWindowMap&) = delete;
  CKTWindowMap& operator=(const CKTWindowMap&) = delete;

  // The newest hook of the window, null when it has none.
  CKTWndHook* Lookup(HWND hwnd) const;
  // Makes the hook the newest of the window's chain.
  void AddHook(HWND hwnd, CKTWndHook* hook);
  // Unlinks an attached hook from its chain; the last one out gives the window its procedure back.
  void RemoveHook(CKTWndHook* hook);
  // Detaches every hook of the window, newest first, through their HookWindow(null).
  void RemoveAll(HWND hwnd);
  size_t GetCount() const { return m_heads.size(); }

 private:
  std::unordered_map<HWND, CKTWndHook*> m_heads;
};

// The one map of the process.
CKTWindowMap& KTWindowMap();

LRESULT HookWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
