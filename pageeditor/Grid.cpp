/*
 * Computes where the grid lines start and draws them across the whole page.
 */
#include "pageeditor/Grid.h"

#include "pageeditor/WidgetRect.h"

int CGrid::FirstLineX() const {
  if (m_spacing < 1) return 0;
  // With spacing 50 a centred grid starts at 160 % 50 = 10, so a line falls on 160.
  return (m_flags & kCentred) ? (kPanelWidth / 2) % m_spacing : m_spacing;
}

int CGrid::FirstLineY() const {
  if (m_spacing < 1) return 0;
  return (m_flags & kCentred) ? (kPanelHeight / 2) % m_spacing : m_spacing;
}

void CGrid::Draw(CDC* dc, int x0, int y0, float zoom) const {
  if (!(m_flags & kShown) || !dc || m_spacing < 2) return;
  CPen pen(PS_SOLID, 1, kLineColour);
  CPen* old = dc->SelectObject(&pen);
  const int z = static_cast<int>(zoom);
  for (int x = FirstLineX(); x < kPanelWidth; x += m_spacing) {
    dc->MoveTo(x0 + z * x, y0);
    dc->LineTo(x0 + z * x, y0 + z * kPanelHeight);
  }
  for (int y = FirstLineY(); y < kPanelHeight; y += m_spacing) {
    dc->MoveTo(x0, y0 + z * y);
    dc->LineTo(x0 + z * kPanelWidth, y0 + z * y);
  }
  // The pen must be deselected before it is destroyed on return.
  dc->SelectObject(old);
}
