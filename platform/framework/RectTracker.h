// CRectTracker: a rectangle the user moves and sizes with the mouse. It draws
// itself (outline and the eight square handles), tells which handle or the
// body lies under a point, gives each handle its sizing cursor, and tracks a
// drag: the captured mouse moves the edges the handle owns (the body moves
// all four), the window shows the rectangle as an inverted dotted outline
// while it moves, and Escape or a lost capture puts it back.
//
// Hit codes: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 top,
// 5 right, 6 bottom, 7 left, 8 the body (hitMiddle), -1 nothing.
//
// During a drag every change of the rectangle is offered to AdjustRect
// (before it is shown) and reported to OnChangedRect (after), which may change
// m_rect again: the next mouse position is measured from where the drag began,
// so a derived class can snap or refuse a change without the drag losing the
// mouse.
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"
#include "platform/framework/Wnd.h"

class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };
  static constexpr int kDefaultHandleSize = 6;

  CRectTracker() = default;
  CRectTracker(const RECT* rect, UINT style);
  virtual ~CRectTracker() = default;
  CRectTracker(const CRectTracker&) = delete;
  CRectTracker& operator=(const CRectTracker&) = delete;

  CRect m_rect;
  UINT m_nStyle = 0;
  int m_nHandleSize = kDefaultHandleSize;
  // The smallest width and height a drag leaves when the rectangle may not turn over.
  SIZE m_sizeMin{0, 0};

  // Outline by the style, and the handles when the style resizes.
  void Draw(CDC* dc) const;
  // The rectangle with the handles when they lie outside.
  void GetTrueRect(RECT* out) const;
  // For WM_SETCURSOR: in the client area over a handle or the body, sets the
  // handle's cursor and returns TRUE; else FALSE (the caller goes on as usual).
  BOOL SetCursor(CWnd* wnd, UINT hitTest) const;
  // The hit code at a client point.
  int HitTest(POINT point) const;
  // The hit code as it applies to the rectangle turned over (an inverted
  // rectangle's left handle is its right one).
  int NormalizeHit(int handle) const;
  // Bits 0-7: which handles are shown; side handles hide when the rectangle
  // is too small to hold them apart from the corners.
  virtual UINT GetHandleMask() const;

  // Runs the drag from a mouse press at point (client coordinates of wnd):
  // TRUE when the button was released with the rectangle changed (m_rect then
  // holds it, normalised), FALSE when nothing was hit, nothing changed, or
  // Escape or a lost capture cancelled it (m_rect is then as before).
  BOOL Track(CWnd* wnd, POINT point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
  // Drags a new rectangle from point by its bottom-right corner: TRUE when the
  // released rectangle is not empty.
  BOOL TrackRubberBand(CWnd* wnd, POINT point, BOOL allowInvert = TRUE);

  // The drag without its loop, as Track runs it, for code that feeds the
  // mouse itself: BeginDrag at the press, DragTo for each position, EndDrag
  // with the outcome (false puts the rectangle back). DragTo returns true when
  // the rectangle changed.
  void BeginDrag(int handle, POINT start, bool allowInvert);
  bool DragTo(POINT point);
  void EndDrag(bool accept);
  int DragHandle() const { return m_dragHandle; }

 protected:
  // The handle's rectangle may be adjusted before it is shown.
  virtual void AdjustRect(int handle, RECT* rect);
  // Called after each change of m_rect while tracking; rectOld is the rectangle before it.
  virtual void OnChangedRect(const CRect& rectOld);
  // The drag outline: an inverted dotted frame, erased by drawing it again.
  virtual void DrawTrackerRect(const RECT* rect, CWnd* clipTo, CDC* dc, CWnd* wnd);

 private:
  void GetHandleRect(int handle, RECT* out) const;
  int HitTestHandles(POINT point) const;
  BOOL TrackHandle(int handle, CWnd* wnd, POINT point, CWnd* clipTo);

  // While dragging.
  int m_dragHandle = hitNothing;
  bool m_allowInvert = false;
  POINT m_dragStart{0, 0};
  CRect m_startRect;
};
