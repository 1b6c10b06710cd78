// A control bar holding a rebar whose bands are toolkit bars, with its band layout in the profile.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "uitoolkit/bars/ControlBar.h"

class CKTReBar : public CKTControlBar {
 public:
  CKTReBar();
  ~CKTReBar() override;
  virtual BOOL Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
};
