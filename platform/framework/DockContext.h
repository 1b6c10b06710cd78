// CDockContext: moves a control bar with the mouse. A drag from the bar (or
// its floating frame's caption) shows where the bar would go: a thin outline
// over a dock bar where it would dock, a thick one where it would float in a
// frame of its own. Releasing the button puts it there; Escape or the right
// button cancels; holding Ctrl keeps it from docking, Shift turns it the
// other way. A double click switches between the last docked and the last
// floating place. The bar owns its context (made by EnableDocking).
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/ControlBar.h"

class CDockBar;

class CDockContext {
 public:
  explicit CDockContext(CControlBar* bar);
  virtual ~CDockContext();
  CDockContext(const CDockContext&) = delete;
  CDockContext& operator=(const CDockContext&) = delete;

  // A drag from the screen point; returns once the button is released or the drag cancelled.
  virtual void StartDrag(POINT point);
  // A floating bar that sizes itself (CBRS_SIZE_DYNAMIC) resized by an edge or
  // corner of its frame (hitTest HTLEFT .. HTBOTTOMRIGHT) from the screen point:
  // the bar gives the size for the length asked, and keeps it (LM_COMMIT).
  virtual void StartResize(int hitTest, POINT point);
  // Whether StartResize would run its loop for the edge.
  bool CanStartResize(int hitTest) const;
  // Docked: floats at the last floating place; floating: docks at the last docked place.
  virtual void ToggleDocking();

  // The steps of a drag, for the loop and for derived contexts.
  void InitDrag(POINT point);
  void Move(POINT point);
  // The dock bar the drag is over (null: it would float), with the rectangle it would take.
  virtual CDockBar* CanDock(CRect* rect = nullptr) const;
  void EndDrag();
  virtual void Stretch(POINT point);
  void EndResize();
  // Whether the bar would lie (horizontal) where it floats.
  bool FloatsHorizontally() const;

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite = nullptr;
  POINT m_ptLast{0, 0};
  // Where the bar would be, docked lying and standing, and (its frame) floating.
  CRect m_rectDragHorz{0, 0, 0, 0};
  CRect m_rectDragVert{0, 0, 0, 0};
  CRect m_rectFrameDragHorz{0, 0, 0, 0};
  CRect m_rectFrameDragVert{0, 0, 0, 0};
  DWORD m_dwDockStyle = 0;  // where the bar may dock
  DWORD m_dwStyle = 0;      // the bar's style when the drag began
  BOOL m_bFlip = FALSE;        // Shift: turned the other way
  BOOL m_bForceFrame = FALSE;  // Ctrl: no docking
  BOOL m_bDragging = FALSE;
  int m_nHitTest = 0;  // the edge a resize moves (0 while dragging)
  // The last docked place (dock bar id, rectangle in its client coordinates)
  // and the last floating one (frame position, style).
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos{0, 0, 0, 0};
  DWORD m_dwMRUFloatStyle = 0;
  POINT m_ptMRUFloatPos{-1, -1};

 protected:
  // Runs the modal loop; true when the button was released after a move.
  bool Track();
  CRect m_rectResizeStart{0, 0, 0, 0};  // the floating frame when a resize began
  POINT m_ptResizeStart{0, 0};
  // Remembers where the bar is now as its last docked or floating place.
  void RememberPlace();
  void ShowOutline();
  void HideOutline();
  HWND m_hwndOutline = nullptr;  // the outline window while dragging
  // A resize that sizes the bar itself as the mouse moves: no outline is shown.
  bool m_bLiveResize = false;
};
