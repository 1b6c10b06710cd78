// The menu bar's hooks: one on its frame (server forwarding, the frame's
// activation, the expand command, popup and MDI menu messages) and one on
// the MDI client.
#pragma once

#include "uitoolkit/core/WndHook.h"

class CKTMenuBar;

class CKTMBarWndHook : public CKTWndHook {
  DECLARE_DYNAMIC(CKTMBarWndHook)
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual BOOL Install(CKTMenuBar* bar, HWND hwnd);

 protected:
  // The messages both hooks handle alike; TRUE with *result when the message stops here.
  BOOL HandleCommon(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  CKTMenuBar* m_pMenuBar = nullptr;
};

class CKTMBarMDIWndHook : public CKTMBarWndHook {
  DECLARE_DYNAMIC(CKTMBarMDIWndHook)
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The MDI messages the menu bar's hooks answer.
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
