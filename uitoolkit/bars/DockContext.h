// The toolkit's drag tracker: moves and docks its bars, drags a whole bar when the bar asks for it and may drop
// a bar into another frame.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/FrameWnd.h"

class CKTControlBar;

// Meant to derive from the framework's CDockContext (not there yet).
class CKTDockContext {
 public:
  explicit CKTDockContext(CKTControlBar* bar);
  virtual ~CKTDockContext();
  virtual void StartDrag(POINT point);
  virtual void StartResize(int hitTest, POINT point);
  virtual void ToggleDocking();
  virtual CFrameWnd* FindDockFrame();
};
