// The toolkit's drag tracker: the framework's dock context with the
// toolkit's rules. A toolbar moves live (the bar itself docks and floats as
// the mouse goes) while other bars show an outline; a docking window's
// outline over a dock bar spans the dock bar, since it fills a row; docking
// windows keep their row and size bookkeeping; the last docked and floating
// places survive a drag that ends elsewhere; every drop re-hooks the bar's frame.
#pragma once

#include <vector>

#include "platform/framework/DockContext.h"
#include "platform/framework/FrameWnd.h"

class CKTControlBar;

class CKTDockContext : public CDockContext {
 public:
  explicit CKTDockContext(CControlBar* bar);
  ~CKTDockContext() override;
  CKTDockContext(const CKTDockContext&) = delete;
  CKTDockContext& operator=(const CKTDockContext&) = delete;

  void StartDrag(POINT point) override;
  void StartResize(int hitTest, POINT point) override;
  void ToggleDocking() override;
  // Another top-level frame the bar may be dropped into (only for bars that allow it), or null.
  virtual CFrameWnd* FindDockFrame();
  CDockBar* CanDock(CRect* rect = nullptr) const override;
  // A docking window resized by a corner takes both the width and the height.
  void Stretch(POINT point) override;

  std::vector<CFrameWnd*> m_arrLayoutChanged;
  POINT m_ptStartCursor{0, 0};
  BOOL m_bFullWindow = FALSE;
  BOOL m_bLayoutRecalculated = TRUE;

 protected:
  // The drop at the end of an outline drag, or at each step of a live one.
  void DropBar(bool live);
  // The live drag's loop; false when it was cancelled.
  bool TrackLive();
  void FloatAt(POINT point, DWORD style);
  // The keyboard is the bar's while a drag or resize runs; the window that had it gets it back.
  HWND TakeFocus();
  void GiveFocusBack(HWND focus);
};
