// The program's cell: the base of every cell kind the record grids use. It
// starts read-only (its grid clears the bit where the user may edit), frames
// itself in the grid-line colour and answers a type code by which the record
// grids tell the kinds apart.
#pragma once

#include "grid/GridCell.h"

// The type codes of the program's cell kinds.
constexpr int GRIDCELLSX_PLAIN = 1;
constexpr int GRIDCELLSX_COMBO = 4;
constexpr int GRIDCELLSX_NUMERIC = 6;
constexpr int GRIDCELLSX_ONOFF = 8;
constexpr int GRIDCELLSX_CHECKRECT = 19;
constexpr int GRIDCELLSX_JOIN = 20;

class CGridCellSX : public CGridCell {
  DECLARE_DYNCREATE(CGridCellSX)
 public:
  CGridCellSX() { m_nState |= GVIS_READONLY; }
  ~CGridCellSX() override = default;

  virtual int GetSXType() const { return GRIDCELLSX_PLAIN; }
  // The plain drawing, then the frame; answers the plain drawing's result.
  BOOL Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd = TRUE) override;

 protected:
  // A one-pixel outline in the grid-line colour around the rectangle and the
  // pixel after it; none for cells at most as far in as the fixed counts.
  void DrawFrame(HDC dc, int row, int col, const RECT& rect) const;
};
