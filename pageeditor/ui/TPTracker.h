// The tracker with which the page view moves and sizes a widget. It keeps
// the rectangle inside a limit (the page), and either holds it to at least
// 5 x 5 view pixels or, with snap on, puts the edges the dragged handle owns
// on the grid lines and holds it to at least one grid spacing. All values are
// view pixels: the grid spacing is already zoomed, and the grid lines lie at
// page origin + grid offset + a multiple of the spacing.
#pragma once

#include "platform/framework/RectTracker.h"

class CTPTracker : public CRectTracker {
 public:
  static constexpr int kMinUnsnapped = 5;

  CTPTracker() = default;

  void SetLimitRect(int left, int top, int right, int bottom) { m_limit.SetRect(left, top, right, bottom); }
  // The platform's hit code of the handle being dragged; -1 for none.
  void SetDragHandle(int hit) { m_dragHandle = hit; }
  void SetGridSpacing(int pixels) { m_spacing = pixels; }
  void SetPageOrigin(int x, int y) { m_originX = x, m_originY = y; }
  void SetSnap(bool snap) { m_snap = snap; }
  void SetGridOffset(int x, int y) { m_offsetX = x, m_offsetY = y; }
  // Kept for the view; the tracker's own minimums are the ones above.
  void SetMinSize(int size) { m_minSize = size; }

  const CRect& GetLimitRect() const { return m_limit; }
  int GetDragHandle() const { return m_dragHandle; }
  int GetGridSpacing() const { return m_spacing; }
  bool GetSnap() const { return m_snap; }
  int GetMinSize() const { return m_minSize; }

  // Keeps the new rectangle inside the limit, then snaps and sizes it.
  void OnChangedRect(const CRect& rectOld) override;

 private:
  int SnapX(int v) const;
  int SnapY(int v) const;

  int m_minSize = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  int m_originX = 0;
  int m_originY = 0;
  bool m_snap = false;
  int m_spacing = 10;
  int m_dragHandle = -1;
  CRect m_limit{0, 0, 0xFFFF, 0xFFFF};
};
