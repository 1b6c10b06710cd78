// The toolbar's chevron button and the popup that shows the buttons that do not fit.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/Button.h"
#include "uitoolkit/core/WndHook.h"

class CKTExpButton : public CKTButton {
 public:
  CKTExpButton();
  ~CKTExpButton() override;
};

class CKTHiddenButtonsToolbar : public CKTToolBar {
 public:
  CKTHiddenButtonsToolbar();
  ~CKTHiddenButtonsToolbar() override;
};

class CKTExpMenuWnd : public CWnd {
 public:
  CKTExpMenuWnd();
  ~CKTExpMenuWnd() override;
  virtual BOOL Create(CKTToolBar* toolBar, POINT at);
};

class CKTHiddenButtonsWndHook : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
