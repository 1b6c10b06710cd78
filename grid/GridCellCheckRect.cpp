/*
 * Draws labelled toggle rectangles inside one grid cell and flips them when a point hits them. The
 * container hands the whole cell rectangle to each item, and each item works out its own place
 * from its index, columns and rows. Drawing stores that place and hit testing reads it, so an item
 * must have been drawn before a click can land on it.
 */
#include "grid/GridCellCheckRect.h"

namespace {
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
}  // namespace

BOOL CGridCellCheckRect::Draw(HDC dc, int /*row*/, int /*col*/, RECT cellRect, BOOL /*eraseBkgnd*/) {
  m_rcCell = cellRect;
  // Keeps the divisions below from dividing by zero. The hit rectangle of the last full drawing
  // stays in force.
  if (!dc || m_nColumns <= 0 || m_nRows <= 0) return TRUE;
  const int saved = SaveDC(dc);
  HBRUSH grey = CreateSolidBrush(kGrey);
  HGDIOBJ previous = grey ? SelectObject(dc, grey) : nullptr;
  SIZE m{0, 0};
  GetTextExtentPoint32(dc, "M", 1, &m);
  // Whole pixels only: 83 pixels over 8 columns give 10 each, and the 3 left over stay unused at
  // the right.
  const int w = (cellRect.right - cellRect.left) / m_nColumns;
  const int h = (cellRect.bottom - cellRect.top) / m_nRows;
  const int x0 = cellRect.left + w * (m_nIndex % m_nColumns);
  // The row wraps: with 8 columns and 1 row, index 8 lands on the place of index 0.
  const int y0 = cellRect.top + h * ((m_nIndex / m_nColumns) % m_nRows);
  const int x1 = x0 + w;
  const int y1 = y0 + h;
  const int x = x0 + (w - m.cx) / 2;
  int d = (h - m.cy) / 2;
  // Lifts the label one pixel above the centre: a height of 20 and text of 16 give 2, then 1.
  if (d != 0) d -= 1;
  const int y = y0 + d;
  const CString* label = &m_strOn;
  // When the two texts differ, the label tells the state and the text colour is left as the caller
  // set it. When they are equal, colours tell it: black on white for on, white on grey for off.
  if (m_strOn != m_strOff) {
    if (previous) SelectObject(dc, previous);
    SetBkColor(dc, kWhite);
    Rectangle(dc, x0, y0, x1, y1);
    if (!m_bState) label = &m_strOff;
  } else if (m_bState) {
    if (previous) SelectObject(dc, previous);
    SetBkColor(dc, kWhite);
    Rectangle(dc, x0, y0, x1, y1);
    SetTextColor(dc, kBlack);
  } else {
    SetBkColor(dc, kGrey);
    Rectangle(dc, x0, y0, x1, y1);
    SetTextColor(dc, kWhite);
  }
  TextOut(dc, x, y, label->GetString(), label->GetLength());
  RestoreDC(dc, saved);
  m_rcHit = RECT{x0, y0, x1, y1};
  // The brush can go only now, because RestoreDC has taken it out of the device context.
  if (grey) DeleteObject(grey);
  return TRUE;
}

BOOL CGridCellCheckRect::HitTest(POINT point) {
  if (!PtInRect(&m_rcHit, point)) return FALSE;
  m_bState = !m_bState;
  return TRUE;
}

BOOL CGridCellCheckRects::Draw(HDC dc, int row, int col, RECT cellRect, BOOL eraseBkgnd) {
  m_rcCell = cellRect;
  for (auto& item : m_items) item->Draw(dc, row, col, cellRect, eraseBkgnd);
  return TRUE;
}

BOOL CGridCellCheckRects::HitTest(POINT point) {
  // The items keep client coordinates, so the cell's corner is added: (5, 3) in a cell at (100,
  // 40) becomes (105, 43).
  const POINT at{point.x + m_rcCell.left, point.y + m_rcCell.top};
  BOOL hit = FALSE;
  // The loop goes on after a hit, so rectangles sharing a place flip together.
  for (auto& item : m_items)
    if (item->HitTest(at)) hit = TRUE;
  return hit;
}

BOOL CGridCellCheckRects::Add(LPCSTR onText, LPCSTR offText) {
  auto item = std::make_unique<CGridCellCheckRect>();
  item->m_strOn = onText ? onText : "";
  item->m_strOff = offText ? offText : "";
  // Read before the push, so the first item gets index 0.
  item->m_nIndex = GetCount();
  m_items.push_back(std::move(item));
  return TRUE;
}

void CGridCellCheckRects::SetColumns(int columns) {
  m_nColumns = columns;
  if (columns == 0) return;
  for (auto& item : m_items) item->m_nColumns = columns;
}

void CGridCellCheckRects::SetState(int index, bool on) {
  if (CGridCellCheckRect* item = GetAt(index)) item->m_bState = on;
}

DWORD CGridCellCheckRects::GetMask() const {
  DWORD mask = 0;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->m_bState) mask |= 1u << (i % 32);
  return mask;
}
