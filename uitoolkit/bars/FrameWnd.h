// The toolkit frame: docking on every side with the toolkit's dock bars, floating frames and drag tracker, bar
// layout persistence, and the hand-on of menu messages to the owner-drawn menus.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/FrameWnd.h"

class CKTFrameImpl {
 public:
  CKTFrameImpl();
  virtual ~CKTFrameImpl();
};

class CKTFrameWnd : public CFrameWnd {
 public:
  CKTFrameWnd();
  ~CKTFrameWnd() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
