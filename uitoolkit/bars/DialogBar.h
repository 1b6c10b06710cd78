// A control bar holding a dialog template's controls.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "uitoolkit/bars/ControlBar.h"

class CKTDialogBar : public CKTControlBar {
 public:
  CKTDialogBar();
  ~CKTDialogBar() override;
  virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
};
