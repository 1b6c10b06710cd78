/*
 * Fills the inherited matrix with eight toggles and converts between their states and a mask: 5
 * turns on rectangles 0 and 2.
 */
#include "grid/GridCellSXJoin.h"

IMPLEMENT_DYNCREATE(CGridCellSXJoin, CGridCellSXCheckRect)

CGridCellSXJoin::CGridCellSXJoin() {
  for (int i = 0; i < 8; ++i) {
    m_rects.Add("1", "0");
    m_rects.SetState(i, (m_nJoin >> i) & 1);
  }
  // Comes after the additions, because SetColumns reaches only rectangles already present.
  m_rects.SetColumns(8);
}

void CGridCellSXJoin::SetJoin(int mask) {
  m_nJoin = mask;
  for (int i = 0; i < 8; ++i) m_rects.SetState(i, ((mask >> i) & 1) != 0);
}

int CGridCellSXJoin::GetJoin() {
  m_nJoin = static_cast<int>(m_rects.GetMask());
  return m_nJoin;
}
