#include "grid/GridCellSX.h"

#include "grid/GridCtrl.h"

IMPLEMENT_DYNCREATE(CGridCellSX, CGridCell)

BOOL CGridCellSX::Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd) {
  const BOOL drawn = CGridCell::Draw(dc, row, col, rect, eraseBkgnd);
  DrawFrame(dc, row, col, rect);
  return drawn;
}

void CGridCellSX::DrawFrame(HDC dc, int row, int col, const RECT& rect) const {
  CGridCtrl* grid = GetGrid();
  if (!grid || !dc) return;
  // "At most", not "below": with one fixed row and no fixed column, column 0
  // of rows 0 and 1 has no frame. The record grids rely on the look.
  if (row <= grid->GetFixedRowCount() && col <= grid->GetFixedColumnCount()) return;
  HPEN pen = CreatePen(PS_SOLID, 1, grid->GetGridLineColour());
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  const POINT outline[] = {{rect.left, rect.top},
                           {rect.right + 1, rect.top},
                           {rect.right + 1, rect.bottom + 1},
                           {rect.left, rect.bottom + 1},
                           {rect.left, rect.top}};
  Polyline(dc, outline, 5);
  SelectObject(dc, old);
  DeleteObject(pen);
}
