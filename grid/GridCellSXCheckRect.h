// A program cell that is nothing but a matrix of toggle rectangles: a click
// on one flips it and tells the program grid (CGridCtrlSX::OnCellToggled).
#pragma once

#include "grid/GridCellCheckRect.h"
#include "grid/GridCellSX.h"

class CGridCellSXCheckRect : public CGridCellSX {
  DECLARE_DYNCREATE(CGridCellSXCheckRect)
 public:
  CGridCellSXCheckRect() = default;
  ~CGridCellSXCheckRect() override = default;

  CGridCellCheckRects& GetCheckRects() { return m_rects; }
  const CGridCellCheckRects& GetCheckRects() const { return m_rects; }

  // Only the rectangles: no background, selection, text or frame of its own.
  BOOL Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd = TRUE) override;
  // point: relative to the cell's top-left corner.
  void OnClick(POINT point) override;
  SIZE GetCellExtent(HDC dc) override;
  int GetSXType() const override { return GRIDCELLSX_CHECKRECT; }

 protected:
  CGridCellCheckRects m_rects;
  RECT m_rcCell{};
};
