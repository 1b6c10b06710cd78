/*
 * Draws a cell as a push button and flips its state on a click. Draw records the button's
 * rectangle, which OnClick needs to place the point and to repaint, so a cell not yet drawn
 * ignores clicks. A flip by click is reported to the grid, while SetState only repaints.
 */
#include "grid/GridCellSXOnOff.h"

#include <algorithm>

#include "grid/GridCtrlSX.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNCREATE(CGridCellSXOnOff, CGridCellSX)

int CGridCellSXOnOff::SetState(int state) {
  const int previous = m_nOnOff;
  m_nOnOff = state;
  if (!IsRectEmpty(&m_rcButton) && m_pGrid && m_pGrid->GetSafeHwnd())
    InvalidateRect(m_pGrid->GetSafeHwnd(), &m_rcButton, TRUE);
  return previous;
}

BOOL CGridCellSXOnOff::Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd) {
  // The base drawing comes first, so the button covers it.
  const BOOL drawn = CGridCellSX::Draw(dc, row, col, rect, eraseBkgnd);
  m_rcButton = rect;
  if (!dc) return drawn;
  const int saved = SaveDC(dc);
  RECT button = rect;
  DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT);
  SetBkMode(dc, TRANSPARENT);
  if (HFONT font = GetFontObject()) SelectObject(dc, font);
  RECT text = rect;
  const CString& label = m_nOnOff ? m_strOn : m_strOff;
  DrawText(dc, label.GetString(), -1, &text, DT_CENTER | DT_VCENTER);
  RestoreDC(dc, saved);
  return drawn;
}

void CGridCellSXOnOff::OnClick(POINT point) {
  POINT at{point.x + m_rcButton.left, point.y + m_rcButton.top};
  // The right and bottom edges do not count as inside, and an empty rectangle contains no point.
  if (!PtInRect(&m_rcButton, at)) return;
  m_nOnOff = m_nOnOff == 0 ? 1 : 0;
  CGridCtrl* grid = GetGrid();
  if (!grid || !grid->GetSafeHwnd()) return;
  InvalidateRect(grid->GetSafeHwnd(), &m_rcButton, TRUE);
  CCellID cell = grid->CellFromPoint(at, TRUE);
  if (auto* sx = dynamic_cast<CGridCtrlSX*>(grid)) sx->OnCellToggled(&cell);
}

BOOL CGridCellSXOnOff::GetTextRect(RECT* rect) {
  if (!CGridCellSX::GetTextRect(rect)) return FALSE;
  const int margin = static_cast<int>(GetMargin());
  // Stops at the right edge, so a narrow cell gets an empty text rectangle and not a reversed one.
  rect->left = std::min<LONG>(rect->left + GetSystemMetrics(SM_CXHSCROLL) + 2 * margin, rect->right);
  return TRUE;
}

SIZE CGridCellSXOnOff::GetCellExtent(HDC dc) {
  SIZE size = CGridCellSX::GetCellExtent(dc);
  const int more = GetSystemMetrics(SM_CXHSCROLL) + 2 * static_cast<int>(GetMargin());
  size.cx += more;
  size.cy += more;
  return size;
}
