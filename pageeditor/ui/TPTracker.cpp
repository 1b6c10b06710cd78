/*
 * Corrects a dragged rectangle in a fixed order: the limit check, then the snap of the edges the
 * handle owns, and last the minimum size.
 */
#include "pageeditor/ui/TPTracker.h"

int CTPTracker::SnapX(int v) const {
  const int ox = m_originX + m_offsetX;
  // The division drops the remainder, so v moves to the grid line on the origin's side: with ox 3
  // and spacing 10, 27 gives 3 + 10 * 2 = 23.
  return ox + m_spacing * ((v - ox) / m_spacing);
}

int CTPTracker::SnapY(int v) const {
  const int oy = m_originY + m_offsetY;
  return oy + m_spacing * ((v - oy) / m_spacing);
}

void CTPTracker::OnChangedRect(const CRect& rectOld) {
  CRect& r = m_rect;
  // Crossing one side takes back the whole change instead of clipping that edge.
  if (r.right > m_limit.right || r.bottom > m_limit.bottom || r.left < m_limit.left || r.top < m_limit.top)
    r = rectOld;
  // A spacing of 0 must leave here, as SnapX and SnapY divide by it.
  if (!m_snap || m_spacing <= 0) {
    if (r.Width() < kMinUnsnapped) r.right = r.left + kMinUnsnapped;
    if (r.Height() < kMinUnsnapped) r.bottom = r.top + kMinUnsnapped;
    return;
  }
  switch (m_dragHandle) {
    case hitTopLeft:
      r.left = SnapX(r.left);
      r.top = SnapY(r.top);
      break;
    case hitTopRight:
      r.right = SnapX(r.right);
      r.top = SnapY(r.top);
      break;
    case hitBottomRight:
      r.right = SnapX(r.right);
      r.bottom = SnapY(r.bottom);
      break;
    case hitBottomLeft:
      r.bottom = SnapY(r.bottom);
      r.left = SnapX(r.left);
      break;
    case hitTop: r.top = SnapY(r.top); break;
    case hitRight: r.right = SnapX(r.right); break;
    case hitBottom: r.bottom = SnapY(r.bottom); break;
    case hitLeft: r.left = SnapX(r.left); break;
    // Opposite edges shift by the same amount, so a move keeps the size.
    case hitMiddle: {
      const int dx = SnapX(r.left) - r.left;
      const int dy = SnapY(r.top) - r.top;
      r.OffsetRect(dx, dy);
      break;
    }
    default: break;
  }
  // The right and bottom edges give way, whichever handle is dragged.
  if (r.Width() < m_spacing) r.right = r.left + m_spacing;
  if (r.Height() < m_spacing) r.bottom = r.top + m_spacing;
}
