/*
 * Makes a whole grid cell out of a toggle matrix: it draws the matrix in the cell's font, passes
 * clicks to it and reports a flip to the grid. Draw stores the cell rectangle that OnClick later
 * uses to repaint and to turn the cell-relative point into a client one.
 */
#include "grid/GridCellSXCheckRect.h"

#include "grid/GridCtrlSX.h"

IMPLEMENT_DYNCREATE(CGridCellSXCheckRect, CGridCellSX)

BOOL CGridCellSXCheckRect::Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd) {
  if (!dc) return FALSE;
  const int saved = SaveDC(dc);
  m_rcCell = rect;
  if (HFONT font = GetFontObject()) SelectObject(dc, font);
  m_rects.Draw(dc, row, col, rect, eraseBkgnd);
  RestoreDC(dc, saved);
  return TRUE;
}

void CGridCellSXCheckRect::OnClick(POINT point) {
  // A cell never drawn has no rectangles to hit.
  if (!m_rects.HitTest(point)) return;
  CGridCtrl* grid = GetGrid();
  // The toggle has already flipped here; without a grid window only the repaint and the report are
  // left out.
  if (!grid || !grid->GetSafeHwnd()) return;
  InvalidateRect(grid->GetSafeHwnd(), &m_rcCell, TRUE);
  CCellID cell = grid->CellFromPoint(POINT{point.x + m_rcCell.left, point.y + m_rcCell.top}, TRUE);
  if (auto* sx = dynamic_cast<CGridCtrlSX*>(grid)) sx->OnCellToggled(&cell);
}

SIZE CGridCellSXCheckRect::GetCellExtent(HDC dc) {
  CGridCtrl* grid = GetGrid();
  HDC own = nullptr;
  // Remembers a borrowed device context in own, so that one passed in by the caller is not
  // released below.
  if (!dc && grid && grid->GetSafeHwnd()) dc = own = GetDC(grid->GetSafeHwnd());
  SIZE mm{0, 0};
  if (dc) {
    HGDIOBJ old = nullptr;
    if (HFONT font = GetFontObject()) old = SelectObject(dc, font);
    GetTextExtentPoint32(dc, "MM", 2, &mm);
    if (old) SelectObject(dc, old);
  }
  const SIZE plain = GetTextExtent(GetText(), dc);
  if (own) ReleaseDC(grid->GetSafeHwnd(), own);
  // Each column is two letters M wide: 8 columns at 20 pixels ask for 160.
  return SIZE{mm.cx * m_rects.GetColumns(), m_rects.GetRows() * plain.cy};
}
