// The sashes of a toolkit dock bar: the strips between rows of docking
// windows (CKTRowSash, also between the last row and the frame's client
// area) and between neighbouring docking windows of one row (CKTWindowSash).
// Dragging one shows a band where it would go; releasing it resizes the row
// or the windows beside it, within limits that leave every window its caption.
#pragma once

#include "platform/base/Rect.h"
#include "uitoolkit/bars/DockBarLayout.h"

class CKTDockBar;

class CKTSashTracker {
 public:
  // Kinds: a vertical strip that moves horizontally, a horizontal one that moves vertically.
  enum Kind { kMovesHorizontally = 1, kMovesVertically = 2 };

  CKTSashTracker(CKTDockBar* dockBar, int kind, const CRect& rect, int firstBar);
  virtual ~CKTSashTracker();
  CKTSashTracker(const CKTSashTracker&) = delete;
  CKTSashTracker& operator=(const CKTSashTracker&) = delete;

  // The mouse (dock-bar client coordinates) moved while the sash is dragged.
  virtual void Track(int x, int y);
  virtual void StartTracking(int x, int y);
  // Ends the drag at the point: the change is applied when there is one.
  // Returns whether it was.
  virtual BOOL EndTracking(int x, int y);
  virtual void Apply() = 0;
  virtual void InitLimits() = 0;
  // Ends the drag without applying it.
  void CancelTracking();

  CRect m_rect;      // dock-bar client coordinates
  int m_nKind;
  int m_nBar;        // the slot of the first bar after the sash
  CKTDockBar* m_pDockBar;
  CRect m_rectTrack{0, 0, 0, 0};  // frame client coordinates
  POINT m_ptStart{0, 0};
  int m_nStart = 0;
  int m_nCurrent = 0;
  int m_nMax = 0;
  int m_nMin = 0;

 protected:
  // Row sashes of right and bottom dock bars: the row grows as the mouse moves left or up.
  virtual bool Reversed() const { return false; }
  void ShowFeedback();
  void HideFeedback();
  CRect m_rectTrackStart{0, 0, 0, 0};
  HWND m_hwndFeedback = nullptr;
};

class CKTRowSash : public CKTSashTracker {
 public:
  using CKTSashTracker::CKTSashTracker;
  void Apply() override;
  void InitLimits() override;

 protected:
  bool Reversed() const override;
};

class CKTWindowSash : public CKTSashTracker {
 public:
  using CKTSashTracker::CKTSashTracker;
  void Apply() override;
  void InitLimits() override;
};
