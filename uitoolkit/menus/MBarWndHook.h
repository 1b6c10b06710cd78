// The menu bar's hooks: one on its frame (server forwarding, activation,
// the expand command, popup and MDI menu messages) and one on the MDI client.
//
// Declaration only, built with the menu bar.
#pragma once

#include "uitoolkit/core/WndHook.h"

class CKTMenuBar;

class CKTMBarWndHook : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual BOOL Install(CKTMenuBar* bar, HWND hwnd);

 protected:
  CKTMenuBar* m_pMenuBar = nullptr;
};

class CKTMBarMDIWndHook : public CKTMBarWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
