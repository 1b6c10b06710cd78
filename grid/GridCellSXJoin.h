// The join cell: eight toggle rectangles side by side, labelled "1" when on
// and "0" when off, showing an 8-bit join mask with bit 0 at the left.
#pragma once

#include "grid/GridCellSXCheckRect.h"

class CGridCellSXJoin : public CGridCellSXCheckRect {
  DECLARE_DYNCREATE(CGridCellSXJoin)
 public:
  CGridCellSXJoin();
  ~CGridCellSXJoin() override = default;

  // Rectangle i is on exactly when bit i is set; bits above 7 are ignored. Nothing is repainted.
  void SetJoin(int mask);
  // The rectangles' mask, which also becomes the stored join mask.
  int GetJoin();
  int GetSXType() const override { return GRIDCELLSX_JOIN; }

 protected:
  int m_nJoin = 255;
};
