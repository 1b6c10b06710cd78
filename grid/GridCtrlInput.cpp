// The grid's focus cell, selection, mouse and keyboard.
#include <algorithm>

#include "grid/GridCtrl.h"
#include "platform/gdi/Icon.h"
#include "platform/window/ScrollBar.h"

namespace {

// Function key codes run consecutively on this platform, so the code after VK_F1 is that of F2.
constexpr UINT kF2 = VK_F1 + 1;

// GetKeyState reports a held key in the top bit of a signed SHORT, so held means negative. The
// state is the one that goes with the message being handled, not that of the moment of the call.
bool KeyHeld(int vk) {
  return GetKeyState(vk) < 0;
}

// Left and top belong to the rectangle, right and bottom do not: with left 10 and right 20, x = 19
// is inside and x = 20 is outside. Callers that want the far edges included widen the rectangle by
// one first.
bool InRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// ---- Focus ------------------------------------------------------------------------------------

CCellID CGridCtrl::SetFocusCell(CCellID cell) {
  return SetFocusCell(cell.row, cell.col);
}

// Moves the focus bit from the old cell to the new one and returns the cell that had it. A row or
// column inside the headers is pushed to the first data one: with two fixed rows, row 0 becomes
// row 2. The value -1 passes unclamped and means no focus. Asking for the cell that already has
// the focus returns at once, with nothing repainted.
CCellID CGridCtrl::SetFocusCell(int row, int col) {
  if (CCellID(row, col) == m_idCurrentCell) return m_idCurrentCell;
  CCellID prev = m_idCurrentCell;
  if (row != -1 && row < m_nFixedRows) row = m_nFixedRows;
  if (col != -1 && col < m_nFixedCols) col = m_nFixedCols;
  m_idCurrentCell = CCellID(row, col);
  if (IsValidCell(prev)) {
    SetCellState(prev.row, prev.col, GetCellState(prev.row, prev.col) & ~GVIS_FOCUSED);
    RepaintCell(prev.row, prev.col);
    // The header cells of a column or row are redrawn just when that column or row changed, so a
    // move along one row leaves that row's header alone.
    if (prev.col != col) RepaintFixedRowCells(prev.col);
    if (prev.row != row) RepaintFixedColCells(prev.row);
  }
  if (IsValidCell(m_idCurrentCell)) {
    SetCellState(row, col, GetCellState(row, col) | GVIS_FOCUSED);
    RepaintCell(row, col);
    if (prev.col != col) RepaintFixedRowCells(col);
    if (prev.row != row) RepaintFixedColCells(row);
  }
  return prev;
}

void CGridCtrl::RepaintFixedRowCells(int col) {
  if (col < 0 || col >= m_nCols) return;
  for (int row = 0; row < m_nFixedRows; ++row) RepaintCell(row, col);
}

void CGridCtrl::RepaintFixedColCells(int row) {
  if (row < 0 || row >= m_nRows) return;
  for (int col = 0; col < m_nFixedCols; ++col) RepaintCell(row, col);
}

// ---- Selection ------------------------------------------------------------------------------------

BOOL CGridCtrl::GetSelectedCellRange(CCellRange* range) const {
  // The box starts inside out, so the first cell taken sets all four sides. With nothing selected
  // it stays so: a grid of 100 rows and 5 columns passes (100, 5, -1, -1) to Set, and the result
  // is still TRUE. Callers must look at the range itself.
  int minRow = m_nRows, minCol = m_nCols, maxRow = -1, maxCol = -1;
  auto take = [&](int row, int col) {
    minRow = std::min(minRow, row);
    minCol = std::min(minCol, col);
    maxRow = std::max(maxRow, row);
    maxCol = std::max(maxCol, col);
  };
  for (const auto& [key, cell] : m_SelectedCellMap)
    if (IsValidCell(cell)) take(cell.row, cell.col);
  // Cells of a selected range that are not made yet are selected too.
  for (const CCellRange& r : m_SelectedRanges) {
    // Two opposite corners are enough to stretch the bounding box over a whole range.
    take(r.GetMinRow(), r.GetMinCol());
    take(r.GetMaxRow(), r.GetMaxCol());
  }
  range->Set(minRow, minCol, maxRow, maxCol);
  return TRUE;
}

int CGridCtrl::GetSelectedCount() const {
  // The made cells the map holds, and the cells of the ranges that are not made yet (ranges may overlap).
  int64_t count = static_cast<int64_t>(m_SelectedCellMap.size());
  // Holds the ranges already counted, so that a cell lying in several is counted for the first
  // one. Two ranges in one column, rows 1 to 2 and rows 2 to 3, with no cell made, give 2 + 1 = 3.
  // Each cell of each range is visited, so the cost grows with the selected area.
  std::vector<CCellRange> seen;
  for (const CCellRange& r : m_SelectedRanges) {
    for (int row = r.GetMinRow(); row <= r.GetMaxRow(); ++row) {
      GridRow* cells = m_RowData.Get(row);
      for (int col = r.GetMinCol(); col <= r.GetMaxCol(); ++col) {
        // Made cells are left to the map's size above; counting them here too would count them
        // twice. A row without storage has no made cell, so its whole stretch goes on to the
        // overlap test.
        if (cells && cells->made[static_cast<size_t>(col)]) continue;
        bool before = false;
        for (const CCellRange& s : seen) before = before || s.InRange(row, col);
        if (!before) ++count;
      }
    }
    seen.push_back(r);
  }
  return static_cast<int>(count);
}

// Where there is no cell the answer is not selected, while IsCellEditable answers editable in the
// same case.
BOOL CGridCtrl::IsCellSelected(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell && cell->IsSelected();
}

BOOL CGridCtrl::IsCellEditable(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return !cell || !cell->IsReadOnly();
}

// With select set, this replaces the whole selection: the old one is dropped, the one kept in the
// m_PrevSelected members is put back, and the new range is added. Without it, the selected bit is
// taken off the made cells of the range and the rest is left alone. forceRepaint draws each
// changed cell at once through a device context; otherwise the cells are invalidated for a later
// paint.
BOOL CGridCtrl::SelectRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint, BOOL select) {
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HDC dc = (forceRepaint && m_hWnd) ? GetDC(m_hWnd) : nullptr;
  // Without a window the range stays a default one, which does no harm because repaint leaves
  // before acting on it when there is no window.
  CCellRange vis = m_hWnd ? GetVisibleScrolledRange() : CCellRange();
  auto repaint = [&](int row, int col) {
    // Only what can be seen is drawn again; fixed cells are always in view.
    bool rowShown = row < m_nFixedRows || (row >= vis.GetMinRow() && row <= vis.GetMaxRow());
    bool colShown = col < m_nFixedCols || (col >= vis.GetMinCol() && col <= vis.GetMaxCol());
    if (!m_hWnd || !rowShown || !colShown) return;
    if (dc)
      RepaintCell(row, col, dc);
    else
      InvalidateCell(row, col);
  };
  // A cell whose bit is already right is skipped, so overlapping ranges do not redraw the same
  // cell again and again.
  auto setBit = [&](int row, int col, CGridCellBase* cell, bool on) {
    if (cell->IsSelected() == on) return;
    UINT state = cell->GetCellState();
    SetCellState(row, col, on ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
    repaint(row, col);
  };
  // Bounds inside the headers are moved to the first data row or column. Negative bounds are kept
  // as they are, since they carry the meaning "clear" below.
  if (minRow >= 0 && minRow < m_nFixedRows) minRow = m_nFixedRows;
  if (maxRow >= 0 && maxRow < m_nFixedRows) maxRow = m_nFixedRows;
  if (minCol >= 0 && minCol < m_nFixedCols) minCol = m_nFixedCols;
  if (maxCol >= 0 && maxCol < m_nFixedCols) maxCol = m_nFixedCols;
  CCellRange range(minRow, minCol, maxRow, maxCol);
  // Bounds outside the grid add nothing, but with select set the old selection is still dropped
  // before this is looked at.
  bool usable = minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow < m_nRows &&
                maxCol < m_nCols && maxCol >= minCol;
  bool done = false;
  if (select) {
    // Cells not made yet were never drawn: only made cells lose their bit and are repainted.
    auto selected = std::move(m_SelectedCellMap);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly. The
    // loop below walks the local copy and is not disturbed by changes to the member.
    m_SelectedCellMap.clear();
    m_SelectedRanges.clear();
    for (const auto& [key, cell] : selected) {
      if (!IsValidCell(cell)) continue;
      if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->SetCellState(c->GetCellState() & ~GVIS_SELECTED);
      // Cells inside the new range are not redrawn here: they lose their bit in this loop and are
      // repainted by setBit when they get it back, which spares them a flicker.
      if (!range.InRange(cell)) repaint(cell.row, cell.col);
    }
    // A negative first row asks for clearing alone, so the kept selection is not put back either.
    if (minRow < 0) {
      done = true;
    } else if (minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
      // A Ctrl press keeps the selection it found, and each step of the drag starts from it again.
      // Dragging from row 5 to 8 and back to 6 therefore ends with the kept cells plus rows 5 to
      // 6, without leftovers from rows 7 and 8.
      for (const auto& [key, cell] : m_PrevSelectedCellMap) {
        if (!IsValidCell(cell)) continue;
        if (CGridCellBase* c = GetCell(cell.row, cell.col)) setBit(cell.row, cell.col, c, true);
      }
      for (const CCellRange& r : m_PrevSelectedRanges) {
        ForEachMadeCellIn(r, [&](int row, int col, CGridCellBase* c) { setBit(row, col, c, true); });
        m_SelectedRanges.push_back(r);
      }
    }
  }
  if (!done && usable) {
    if (select) {
      // Made cells take the bit now; the others take it when they are made.
      ForEachMadeCellIn(range, [&](int row, int col, CGridCellBase* c) { setBit(row, col, c, true); });
      m_SelectedRanges.push_back(range);
    } else {
      for (int row = minRow; row <= maxRow; ++row)
        for (int col = minCol; col <= maxCol; ++col)
          if (CGridCellBase* c = GetCell(row, col)) setBit(row, col, c, false);
    }
  }
  if (dc) ReleaseDC(m_hWnd, dc);
  SetCursor(oldCursor);
  return TRUE;
}

// In a grid made of headers alone nothing gets selected: with one row that is fixed, the last row
// 0 is clamped up to 1, which is not below the row count of 1, so SelectRange finds the range
// unusable.
void CGridCtrl::SelectAllCells() {
  SelectRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// Selects the block between the start cell and the given one, whichever way the pointer went:
// start (8, 3) and cell (5, 6) give rows 5 to 8 and columns 3 to 6. Header cells and cells outside
// the grid are ignored, so the selection stays as it was.
void CGridCtrl::SelectCellsTo(CCellID cell, BOOL forceRepaint, BOOL select) {
  if (!IsValidCell(cell) || cell.row < m_nFixedRows || cell.col < m_nFixedCols) return;
  SelectRange(std::min(m_SelectionStartCell.row, cell.row), std::min(m_SelectionStartCell.col, cell.col),
              std::max(m_SelectionStartCell.row, cell.row), std::max(m_SelectionStartCell.col, cell.col),
              forceRepaint, select);
}

// Just the row of the cell counts, so a cell in the fixed columns is accepted; that is what a
// press on a row header passes.
void CGridCtrl::SelectRowsTo(CCellID cell, BOOL forceRepaint, BOOL select) {
  if (!IsValidCell(cell) || cell.row < m_nFixedRows) return;
  SelectRange(std::min(m_SelectionStartCell.row, cell.row), m_nFixedCols,
              std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1, forceRepaint, select);
}

void CGridCtrl::SelectColumnsTo(CCellID cell, BOOL forceRepaint, BOOL select) {
  if (!IsValidCell(cell) || cell.col < m_nFixedCols) return;
  SelectRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
              std::max(m_SelectionStartCell.col, cell.col), forceRepaint, select);
}

// The mouse mode decides what is selected, so callers set m_MouseMode before they come here. In
// other modes, such as a divider drag or a prepared edit, the call has no effect.
void CGridCtrl::ExtendSelection(CCellID cell) {
  switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
      SelectAllCells();
      break;
    case MOUSE_SELECT_COL:
      SelectColumnsTo(cell);
      break;
    case MOUSE_SELECT_ROW:
      SelectRowsTo(cell);
      break;
    case MOUSE_SELECT_CELLS:
      SelectCellsTo(cell);
      break;
    default:
      break;
  }
}

// The kept selection is emptied as well, or the next SelectRange would bring it back.
void CGridCtrl::ClearSelection() {
  m_PrevSelectedCellMap.clear();
  m_PrevSelectedRanges.clear();
  SelectRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
}

// The parent is told before and after the change. The first notice names the last pressed cell and
// the second the focus cell, so the two can differ.
void CGridCtrl::OnEditSelectAll() {
  NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GridNotifySelChanging);
  SelectAllCells();
  NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, GridNotifySelChanged);
}

// ---- Dividers ------------------------------------------------------------------------------------

BOOL CGridCtrl::IsOnColumnDivider(POINT point) {
  // Dividers can be grabbed in the header rows alone. With a capture range of 3 and a column from
  // x = 100 to 180, the points 102 (left edge) and 178 (right edge) both count as on a divider,
  // while 140 does not.
  if (point.y >= GetFixedRowHeight()) return FALSE;
  CCellID cell = CellFromPoint(point);
  POINT origin;
  if (!IsValidCell(cell) || !GetCellOrigin(cell.row, cell.col, &origin)) return FALSE;
  int end = origin.x + GetColumnWidth(cell.col);
  // A left edge is the divider of the column before it; with hidden columns
  // kept hidden, of the nearest shown one, so there must be one.
  const bool leftEdge = point.x - origin.x <= m_nResizeCaptureRange && cell.col != 0 &&
                        (m_bHiddenColUnhide || ShownColumnBefore(cell.col) >= 0);
  return leftEdge || end - point.x <= m_nResizeCaptureRange;
}

// Looks at columns strictly before the given one and returns -1 when none is shown. With widths
// 50, 0, 0, 40, column 3 gives 0 and column 0 gives -1.
int CGridCtrl::ShownColumnBefore(int col) {
  for (int c = std::min(col, m_nCols) - 1; c >= 0; --c)
    if (GetColumnWidth(c) != 0) return c;
  return -1;
}

// The counterpart for rows, tested in the fixed columns. Unlike with columns, hidden rows play no
// part: the top edge of every row but the first counts.
BOOL CGridCtrl::IsOnRowDivider(POINT point) {
  if (point.x >= GetFixedColumnWidth()) return FALSE;
  CCellID cell = CellFromPoint(point);
  POINT origin;
  if (!IsValidCell(cell) || !GetCellOrigin(cell.row, cell.col, &origin)) return FALSE;
  int end = origin.y + GetRowHeight(cell.row);
  return (point.y - origin.y <= m_nResizeCaptureRange && cell.row != 0) ||
         end - point.y <= m_nResizeCaptureRange;
}

// Inverting the same pixels twice restores them, so one call draws the line and a second at the
// same position removes it. Callers must therefore remember exactly where the line stands;
// m_LastMousePoint holds that place during a drag.
void CGridCtrl::DrawSizingLine(int pos, bool vertical) {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT line = vertical ? RECT{pos, client.top, pos + 2, client.bottom}
                       : RECT{client.left, pos, client.right, pos + 2};
  InvertRect(dc, &line);
  ReleaseDC(m_hWnd, dc);
}

POINT CGridCtrl::ConfinedPoint(POINT point) const {
  if (!m_bConfine) return point;
  // The right and bottom edges are exclusive, hence the minus one. The inner max keeps the upper
  // bound from falling below the lower one, for which std::clamp is undefined: left 401 and right
  // 400 give the bounds 401 and 401.
  point.x = std::clamp(point.x, m_rcConfine.left, std::max(m_rcConfine.left, m_rcConfine.right - 1));
  point.y = std::clamp(point.y, m_rcConfine.top, std::max(m_rcConfine.top, m_rcConfine.bottom - 1));
  return point;
}

// ---- Mouse ---------------------------------------------------------------------------------------------

void CGridCtrl::OnLButtonDown(UINT flags, POINT point) {
  ::SetFocus(m_hWnd);
  // Kept for the release: EndDividerDrag compares the two points to tell a drag from a plain
  // click.
  m_LeftClickDownPoint = point;
  m_bLMouseButtonDown = TRUE;
  m_LeftClickDownCell = CellFromPoint(point);
  if (!IsValidCell(m_LeftClickDownCell)) return;
  bool shift = (flags & MK_SHIFT) != 0;
  bool ctrl = (flags & MK_CONTROL) != 0;
  // Shift keeps the start cell of the earlier selection, so the new one reaches from there to the
  // pressed cell. A press without Shift makes the pressed cell the new start.
  if (shift) {
    if (!IsValidCell(m_SelectionStartCell)) m_SelectionStartCell = m_idCurrentCell;
  } else {
    m_SelectionStartCell = m_LeftClickDownCell;
  }
  EndCellEdit();
  CGridCellBase* clicked = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
  if (clicked) clicked->OnClickDown(PointInCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point));

  // A press on the text of the cell that already has the focus prepares an edit, which OnLButtonUp
  // then opens. Returning here leaves the selection alone and takes no capture.
  if (m_LeftClickDownCell == m_idCurrentCell && !ctrl && clicked) {
    RECT text;
    if (GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, &text)) {
      clicked->GetTextRect(&text);
      RECT inclusive{text.left, text.top, text.right + 1, text.bottom + 1};
      if (InRect(inclusive, point) && IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col)) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
      }
    }
  }

  bool isFixed = m_LeftClickDownCell.row < m_nFixedRows || m_LeftClickDownCell.col < m_nFixedCols;
  // A press on an unselected cell moves the focus there, or takes it away when a header was
  // pressed; over a divider the focus stays put. Ctrl on a selected cell deselects instead, and
  // with Shift as well it does so for the whole block from the start cell.
  if (!IsCellSelected(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
    if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE)
      SetFocusCell(isFixed ? CCellID(-1, -1) : m_LeftClickDownCell);
  } else if (ctrl) {
    SetFocusCell(m_LeftClickDownCell);
    SelectCellsTo(m_LeftClickDownCell, TRUE, FALSE);
    return;
  }

  // With the capture, moves and the release arrive even when the pointer has left the window.
  SetCapture(m_hWnd);
  // Usually OnMouseMove has already found the divider. This covers a press that arrives while the
  // mode is still MOUSE_NOTHING.
  if (m_MouseMode == MOUSE_NOTHING) {
    if (IsOnColumnDivider(point)) {
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      m_MouseMode = MOUSE_OVER_COL_DIVIDE;
    } else if (IsOnRowDivider(point)) {
      SetCursor(LoadCursor(nullptr, IDC_SIZENS));
      m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
    }
  }

  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    if (!BeginDividerDrag(m_MouseMode == MOUSE_OVER_COL_DIVIDE, point, client)) return;
  } else {
    NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GridNotifySelChanging);
    // Without Ctrl the kept selection is empty and the new one replaces everything. With Ctrl the
    // present selection is copied before the drag touches it, and SelectRange puts it back on each
    // step.
    m_PrevSelectedCellMap.clear();
    m_PrevSelectedRanges.clear();
    if (ctrl) {
      m_PrevSelectedCellMap = m_SelectedCellMap;
      m_PrevSelectedRanges = m_SelectedRanges;
    }
    // The header rows are tested first, so a press in the corner goes to OnColumnHeaderClick,
    // which selects all.
    if (m_LeftClickDownCell.row < m_nFixedRows) {
      OnColumnHeaderClick(m_LeftClickDownCell);
    } else if (m_LeftClickDownCell.col < m_nFixedCols) {
      OnRowHeaderClick(m_LeftClickDownCell);
    } else {
      m_MouseMode = MOUSE_SELECT_CELLS;
      ExtendSelection(m_LeftClickDownCell);
      // The timer keeps the selection growing while the pointer rests outside the data area and
      // sends no moves. It runs for cell selection, not for presses on headers.
      m_nTimerID = SetTimer(GRID_AUTOSCROLL_TIMER, static_cast<UINT>(m_nTimerInterval));
    }
  }
  m_LastMousePoint = point;
}

// A press on a divider starts its drag: the divider of a column (columns) or
// of a row. The press may lie just after the divider, in the next column or
// row; the one before is then sized, except the last when it is wide enough
// to be grabbed by its own right or bottom edge. The drag's line stays right
// of (below) the sized one's start. False when no cell origin can be had.
bool CGridCtrl::BeginDividerDrag(bool columns, POINT& point, const RECT& client) {
  m_MouseMode = columns ? MOUSE_SIZING_COL : MOUSE_SIZING_ROW;
  // These three helpers read width or height, x or y, and column or row origin, so that one body
  // serves both directions.
  auto size = [&](int i) { return columns ? GetColumnWidth(i) : GetRowHeight(i); };
  auto along = [&](POINT p) { return columns ? p.x : p.y; };
  auto origin = [&](int i, POINT* o) { return columns ? GetCellOrigin(0, i, o) : GetCellOrigin(i, 0, o); };
  int index = columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row;
  const int pressed = index;
  const int last = (columns ? m_nCols : m_nRows) - 1;
  if (size(last) < m_nResizeCaptureRange) {
    RECT vis;
    GetVisibleScrolledRange(&vis);
    if (std::abs(along(point) - (columns ? vis.right : vis.bottom)) < m_nResizeCaptureRange) index = last;
  }
  POINT start;
  if (!origin(index, &start)) return false;
  // With a capture range of 3, a press 1 pixel into column 4 (not the last) means the divider of
  // column 3, so the index steps back. A press at x = 158 in a column that starts at 100 is 58
  // pixels in and keeps its own column.
  if (along(point) - along(start) < m_nResizeCaptureRange &&
      !(index == last && size(last) >= m_nResizeCaptureRange)) {
    --index;
    if (!origin(index, &start)) return false;
  }
  // The divider of a hidden column is passed over when hidden columns stay
  // hidden; with none shown before it, the pressed column itself is sized.
  if (columns && !m_bHiddenColUnhide && index >= 0 && size(index) == 0) {
    const int shown = ShownColumnBefore(index);
    index = shown >= 0 ? shown : pressed;
    if (!origin(index, &start)) return false;
  }
  (columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row) = index;
  m_rcConfine = columns ? RECT{start.x + 1, client.top, client.right, client.bottom}
                        : RECT{client.left, start.y + 1, client.right, client.bottom};
  m_bConfine = true;
  // The point is passed by reference, so the caller also stores the confined position as
  // m_LastMousePoint. It has to match the line drawn next, or the first move would invert the
  // wrong place.
  point = ConfinedPoint(point);
  DrawSizingLine(along(point), columns);
  BeginSizing(point);
  return true;
}

// The release ends a divider's drag: the line goes, and the column (row)
// reaches from its start to the release point, unless the pointer never
// moved or the release came without a position.
void CGridCtrl::EndDividerDrag(bool columns, POINT point, POINT line) {
  DrawSizingLine(columns ? line.x : line.y, columns);
  const int index = columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row;
  POINT start;
  if ((point.x != m_LeftClickDownPoint.x || point.y != m_LeftClickDownPoint.y) &&
      (point.x != 0 || point.y != 0) &&
      (columns ? GetCellOrigin(0, index, &start) : GetCellOrigin(index, 0, &start))) {
    // The new size is the distance from the start to the release, not below zero: a column that
    // starts at x = 120 and is released at 200 becomes 80 wide, and released at 90 it gets width 0
    // and is hidden.
    if (columns)
      SetColumnWidth(index, std::max(0, static_cast<int>(point.x - start.x)));
    else
      SetRowHeight(index, std::max(0, static_cast<int>(point.y - start.y)));
    UpdateScrollBars();
    Invalidate();
  }
}

// ---- Divider drags --------------------------------------------------------------------------------------

// The drag of a divider runs on the platform's tracker, fed from this window's
// own messages: it holds the capture, takes the moves, and ends on the release
// (which then finishes the resize in OnLButtonUp) or when the capture is lost.
void CGridCtrl::BeginSizing(POINT point) {
  m_LastMousePoint = point;
  TrackOptions options;
  options.endButtons = MK_LBUTTON;
  options.escapeCancels = false;
  TrackHandlers handlers;
  // Under capture the pointer can be left of or above the window, where client positions are
  // negative. The cast to SHORT keeps the sign: a low word of 65531 is read as -5.
  handlers.move = [this](const MSG& m) {
    if (m.message == WM_MOUSEMOVE)
      SizingMove(POINT{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))});
    return true;
  };
  handlers.end = [this](TrackEnd end) { EndSizing(end); };
  // The tracker is stored before it begins, since WindowProc looks at this member to decide where
  // messages go.
  m_pSizingTracker = std::make_unique<MouseTracker>(m_hWnd, options, handlers);
  m_pSizingTracker->Begin();
}

// Takes the line away at its old place, draws it at the new one and records that place. The stored
// point must be the confined one, because it tells the next call what to invert back.
void CGridCtrl::SizingMove(POINT point) {
  point = ConfinedPoint(point);
  bool vertical = m_MouseMode == MOUSE_SIZING_COL;
  DrawSizingLine(vertical ? m_LastMousePoint.x : m_LastMousePoint.y, vertical);
  DrawSizingLine(vertical ? point.x : point.y, vertical);
  m_LastMousePoint = point;
}

void CGridCtrl::EndSizing(TrackEnd end) {
  if (end == TrackEnd::ButtonUp) return;  // OnLButtonUp finishes the resize
  // The capture went elsewhere: the line goes and the sizes stay.
  if (m_MouseMode == MOUSE_SIZING_COL || m_MouseMode == MOUSE_SIZING_ROW) {
    bool vertical = m_MouseMode == MOUSE_SIZING_COL;
    DrawSizingLine(vertical ? m_LastMousePoint.x : m_LastMousePoint.y, vertical);
  }
  // Resetting the mode here keeps a later button release from being read by OnLButtonUp as the end
  // of this drag.
  m_MouseMode = MOUSE_NOTHING;
  m_bLMouseButtonDown = FALSE;
  m_bConfine = false;
}

// While a divider is dragged the tracker sees each message first, and those it takes do not reach
// the normal dispatch. The release is therefore handed to OnLButtonUp by hand, with the mode still
// at sizing so that the resize is finished there. Messages the tracker declines go the usual way.
LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pSizingTracker && m_pSizingTracker->Tracking()) {
    MSG m;
    m.hwnd = m_hWnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(GetMessageTime());
    if (m_pSizingTracker->Handle(m)) {
      if (message == WM_LBUTTONUP)
        OnLButtonUp(static_cast<UINT>(wParam),
                    POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CGridCtrl::OnColumnHeaderClick(CCellID cell) {
  if (!IsValidCell(cell)) return;
  // The corner above the fixed columns selects everything. The mode has to be set before
  // ExtendSelection, which reads it.
  m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
  ExtendSelection(cell);
}

void CGridCtrl::OnRowHeaderClick(CCellID cell) {
  if (!IsValidCell(cell)) return;
  m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
  ExtendSelection(cell);
}

void CGridCtrl::OnMouseMove(UINT /*flags*/, POINT point) {
  // With the button down the move extends a selection or a divider drag; otherwise it is a hover
  // that looks for dividers and sets the mode which OnSetCursor and OnLButtonDown read.
  if (m_bLMouseButtonDown && m_MouseMode != MOUSE_NOTHING) {
    switch (m_MouseMode) {
      case MOUSE_SELECT_COL:
      case MOUSE_SELECT_ROW:
      case MOUSE_SELECT_CELLS:
        if (IsValidCell(m_LeftClickDownCell)) {
          CCellID cell = CellFromPoint(point);
          if (!IsValidCell(cell)) return;
          // Moves inside the cell that has the focus change nothing, so the selection is rebuilt
          // when the pointer enters another cell and not for each pixel.
          if (cell != m_idCurrentCell) {
            ExtendSelection(cell);
            bool fixed = cell.row < m_nFixedRows || cell.col < m_nFixedCols;
            // In a cell selection the focus does not follow the pointer onto a header. In row or
            // column selection it may, and SetFocusCell then moves it to the first data row or
            // column.
            if (m_MouseMode != MOUSE_SELECT_CELLS || !fixed) SetFocusCell(cell);
          }
        }
        break;
      case MOUSE_SIZING_ROW:
      case MOUSE_SIZING_COL:
        SizingMove(point);
        // Leaves at once because SizingMove has stored the confined point; the assignment after
        // the switch would overwrite it with the raw one.
        return;
      default:
        break;
    }
    m_LastMousePoint = point;
    return;
  }
  if (IsOnColumnDivider(point)) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    m_MouseMode = MOUSE_OVER_COL_DIVIDE;
  } else if (IsOnRowDivider(point)) {
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
  } else if (m_MouseMode != MOUSE_NOTHING) {
    m_MouseMode = MOUSE_NOTHING;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  }
  if (m_MouseMode == MOUSE_NOTHING) {
    CCellID cell = CellFromPoint(point);
    if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnMouseOver();
  }
  m_LastMousePoint = point;
}

void CGridCtrl::OnLButtonUp(UINT flags, POINT point) {
  CWnd::DefWindowProc(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
  m_bLMouseButtonDown = FALSE;
  // The release point itself is not confined: a divider dragged past the column's left edge hides it.
  POINT line = ConfinedPoint(m_LastMousePoint);
  // Cleared after the line's position was worked out, since ConfinedPoint returns the point
  // unchanged once this is off.
  m_bConfine = false;
  // Giving up the capture also raises WM_CAPTURECHANGED, whose handler may stop the timer first.
  // Both places set the id to 0, so the timer is not killed twice.
  if (::GetCapture() == m_hWnd) {
    ReleaseCapture();
    if (m_nTimerID) KillTimer(m_nTimerID);
    m_nTimerID = 0;
  }
  switch (m_MouseMode) {
    case MOUSE_PREPARE_EDIT:
      BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col,
                    PointInCell(m_idCurrentCell.row, m_idCurrentCell.col, point), VK_LBUTTON);
      break;
    case MOUSE_SIZING_COL:
    case MOUSE_SIZING_ROW:
      EndDividerDrag(m_MouseMode == MOUSE_SIZING_COL, point, line);
      break;
    default: {
      // The end of a selection: the parent hears of the change first, then the focus cell gets its
      // click, and last comes NM_CLICK for the cell that was pressed, which need not be the focus
      // cell.
      NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, GridNotifySelChanged);
      if (CGridCellBase* focus = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        focus->OnClick(PointInCell(m_idCurrentCell.row, m_idCurrentCell.col, point));
      NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(NM_CLICK));
      break;
    }
  }
  m_MouseMode = MOUSE_NOTHING;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // Posted rather than sent, so the owner reacts after this handler has finished. The owner window
  // is preferred, and the parent stands in when there is none.
  if (IsValidCell(m_LeftClickDownCell)) {
    CWnd* owner = GetOwner();
    if (!owner || !owner->m_hWnd) owner = GetParent();
    if (owner && owner->m_hWnd)
      ::PostMessage(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0),
                    reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CGridCtrl::OnLButtonDblClk(UINT flags, POINT point) {
  CCellID cell = CellFromPoint(point);
  // A double click on no cell does nothing at all.
  if (!IsValidCell(cell)) return;
  // The release before a double click ended any mode; the pointer's place decides afresh.
  if (m_MouseMode == MOUSE_NOTHING) {
    if (IsOnColumnDivider(point))
      m_MouseMode = MOUSE_OVER_COL_DIVIDE;
    else if (IsOnRowDivider(point))
      m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
  }
  POINT origin{};
  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
    int col = cell.col;
    // Near the left edge the divider belongs to the column before. Hidden columns are then passed
    // over as well, and when none is left (-1) nothing is sized.
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.x - origin.x <= m_nResizeCaptureRange) --col;
    while (col >= 0 && GetColumnWidth(col) == 0) --col;
    if (col >= 0) {
      SizeColumnToContent(col, 3, TRUE);
      Invalidate();
    }
  } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    int row = cell.row;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.y - origin.y <= m_nResizeCaptureRange) --row;
    while (row >= 0 && GetRowHeight(row) == 0) --row;
    if (row >= 0) {
      SizeRowToContent(row, TRUE);
      Invalidate();
    }
  } else if (m_MouseMode == MOUSE_NOTHING) {
    CGridCellBase* c = GetCell(cell.row, cell.col);
    POINT rel = PointInCell(cell.row, cell.col, point);
    // A double click on the text of a data cell opens the editor. The cell's own handler and the
    // parent's notice follow in any case, also when no edit was begun.
    if (cell.row >= m_nFixedRows && cell.col >= m_nFixedCols && IsValidCell(m_LeftClickDownCell) && c) {
      RECT text;
      if (GetCellRect(cell.row, cell.col, &text)) {
        c->GetTextRect(&text);
        RECT inclusive{text.left, text.top, text.right + 1, text.bottom + 1};
        if (InRect(inclusive, point)) BeginCellEdit(cell.row, cell.col, rel, VK_LBUTTON);
      }
    }
    if (c) c->OnDoubleClick(rel);
    NotifyParent(cell.row, cell.col, static_cast<int>(NM_DBLCLK));
  }
  CWnd::DefWindowProc(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
}

void CGridCtrl::OnTimer(UINT_PTR id) {
  if (id != GRID_AUTOSCROLL_TIMER) {
    CWnd::DefWindowProc(WM_TIMER, id, 0);
    return;
  }
  // A timer message has no pointer position of its own, so the present one is asked for and turned
  // into client coordinates.
  POINT pt;
  if (!GetCursorPos(&pt)) return;
  ::ScreenToClient(m_hWnd, &pt);
  RECT rect;
  ::GetClientRect(m_hWnd, &rect);
  int fixedH = GetFixedRowHeight();
  int fixedW = GetFixedColumnWidth();
  // The pointer may be far outside; clamping gives a point along the edge at which a cell can be
  // looked up.
  int x = std::clamp(pt.x, rect.left, rect.right);
  int y = std::clamp(pt.y, rect.top, rect.bottom);
  // A sent arrow key moves the focus and scrolls. OnKeyDown leaves the selection alone while a
  // mouse mode is active, so it is extended here to the cell at the edge. The two directions are
  // tested separately: a pointer past the lower right corner moves both down and right.
  if (pt.y > rect.bottom) {
    SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    ExtendSelection(CellFromPoint(POINT{x, rect.bottom}));
  } else if (pt.y < fixedH) {
    SendMessage(WM_KEYDOWN, VK_UP, 0);
    ExtendSelection(CellFromPoint(POINT{x, fixedH + 1}));
  }
  if (pt.x > rect.right) {
    SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    ExtendSelection(CellFromPoint(POINT{rect.right, y}));
  } else if (pt.x < fixedW) {
    SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    ExtendSelection(CellFromPoint(POINT{fixedW + 1, y}));
  }
}

LRESULT CGridCtrl::OnCaptureChanged(WPARAM, LPARAM lParam) {
  // lParam names the window that gains the capture. When it is another one, or none, the drag can
  // no longer scroll and the timer stops.
  if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
    if (m_nTimerID) KillTimer(m_nTimerID);
    m_nTimerID = 0;
  }
  return 0;
}

void CGridCtrl::OnRButtonDown(UINT flags, POINT point) {
  CWnd::DefWindowProc(WM_RBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CGridCtrl::OnRButtonUp(UINT flags, POINT point) {
  CWnd::DefWindowProc(WM_RBUTTONUP, flags, MAKELPARAM(point.x, point.y));
  CCellID cell = CellFromPoint(point);
  EndCellEdit();
  if (!IsValidCell(cell)) {
    NotifyParent(-1, -1, static_cast<int>(NM_RCLICK));
    return;
  }
  // The focus is dropped first so that the next call does not return early on an unchanged cell; a
  // right click on the focus cell thus repaints it too. The selection is not touched.
  SetFocusCell(-1, -1);
  SetFocusCell(cell.row, cell.col);
  if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnRightClick(PointInCell(cell.row, cell.col, point));
  NotifyParent(cell.row, cell.col, static_cast<int>(NM_RCLICK));
}

BOOL CGridCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT)
    return static_cast<BOOL>(CWnd::DefWindowProc(
        WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd ? wnd->m_hWnd : nullptr), MAKELPARAM(hitTest, message)));
  if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
  } else if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
  } else {
    // The message carries no position, so that of the last message is used. It is in screen
    // coordinates, which are negative on a monitor left of or above the main one, hence the signed
    // casts.
    DWORD pos = GetMessagePos();
    POINT pt{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    ::ScreenToClient(m_hWnd, &pt);
    CCellID cell = CellFromPoint(pt);
    if (CGridCellBase* c = GetCell(cell.row, cell.col)) return c->OnSetCursor();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  }
  return TRUE;
}

// ---- Keyboard ---------------------------------------------------------------------------------------------

LRESULT CGridCtrl::OnGetDlgCode(WPARAM, LPARAM) {
  // In a dialog these keys would otherwise move between controls. Tab is asked for as long as Ctrl
  // is up, so Ctrl+Tab remains with the dialog.
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (!KeyHeld(VK_CONTROL)) code |= DLGC_WANTTAB;
  return code;
}

// Works in two steps: the switch finds the next cell from the key, then the code after it moves
// selection, focus and scroll position there. Keys that change no position, such as Delete, leave
// next equal to the focus cell and skip the second step. Without a focus cell every key goes to
// the default handling.
void CGridCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  auto defaultKey = [&] { CWnd::DefWindowProc(WM_KEYDOWN, key, MAKELPARAM(repeat, flags)); };
  if (!IsValidCell(m_idCurrentCell)) {
    defaultKey();
    return;
  }
  bool ctrl = KeyHeld(VK_CONTROL);
  bool shift = KeyHeld(VK_SHIFT);
  // Ctrl keys not listed here fall through, so that Ctrl+Home and Ctrl+End reach the switch below.
  if (ctrl) {
    bool handled = true;
    switch (key) {
      case VK_INSERT:
      case 'C':
        OnEditCopy();
        break;
      case 'A':
        OnEditSelectAll();
        break;
      case 'V':
        OnEditPaste();
        break;
      case 'X':
        OnEditCut();
        break;
      default:
        handled = false;
        break;
    }
    if (handled) {
      defaultKey();
      return;
    }
  }
  if (shift && key == static_cast<UINT>(VK_INSERT)) {
    OnEditPaste();
    defaultKey();
    return;
  }

  CCellID next = m_idCurrentCell;
  int r = next.row;
  int c = next.col;
  bool vScrolled = false, hScrolled = false;
  int wrapped = 0;  // 1: Tab wrapped to the next row; -1: Shift+Tab wrapped to the row above
  // The four helpers find the nearest data column or row of nonzero size in their direction and
  // return -1 when there is none, in which case an arrow key leaves the position as it is.
  auto colLeft = [&](int from) {
    for (int k = from - 1; k >= m_nFixedCols; --k)
      if (GetColumnWidth(k) > 0) return k;
    return -1;
  };
  auto colRight = [&](int from) {
    for (int k = from + 1; k < m_nCols; ++k)
      if (GetColumnWidth(k) > 0) return k;
    return -1;
  };
  auto rowUp = [&](int from) {
    for (int k = from - 1; k >= m_nFixedRows; --k)
      if (GetRowHeight(k) > 0) return k;
    return -1;
  };
  auto rowDown = [&](int from) {
    for (int k = from + 1; k < m_nRows; ++k)
      if (GetRowHeight(k) > 0) return k;
    return -1;
  };
  switch (key) {
    case VK_LEFT:
      if (int k = colLeft(c); k >= 0) next.col = k;
      break;
    case VK_RIGHT:
      if (int k = colRight(c); k >= 0) next.col = k;
      break;
    case VK_UP:
      if (int k = rowUp(r); k >= 0) next.row = k;
      break;
    case VK_DOWN:
      if (int k = rowDown(r); k >= 0) next.row = k;
      break;
    case VK_TAB:
      if (!shift) {
        if (c < m_nCols - 1) {
          if (int k = colRight(c); k >= 0) next.col = k;
        } else {
          int k = rowDown(r);
          // On the last row, or with just hidden rows below, there is nowhere to wrap to, and Tab
          // goes to the default handling.
          if (r >= m_nRows - 1 || k < 0) {
            defaultKey();
            return;
          }
          next = CCellID(k, m_nFixedCols);
          wrapped = 1;
        }
      } else {
        if (c > m_nFixedCols) {
          if (int k = colLeft(c); k >= 0) next.col = k;
        } else {
          int k = rowUp(r);
          if (r <= m_nFixedRows || k < 0) {
            defaultKey();
            return;
          }
          int last = m_nCols - 1;
          while (last > m_nFixedCols && GetColumnWidth(last) == 0) --last;
          next = CCellID(k, last);
          wrapped = -1;
        }
      }
      break;
    case VK_PRIOR: {
      // The page scroll is sent, so it is complete on return and the change of the top row tells
      // how far to move. If the top goes from 20 to 10, a focus in row 25 goes to 15. If it did
      // not move, the view is at its start and the first data row is taken.
      int before = GetTopLeftScrolledCell().row;
      SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
      vScrolled = true;
      int after = GetTopLeftScrolledCell().row;
      if (after == before)
        next.row = m_nFixedRows;
      else
        next.row = std::max(m_nFixedRows, r + (after - before));
      break;
    }
    case VK_NEXT: {
      int before = GetTopLeftScrolledCell().row;
      SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
      vScrolled = true;
      int after = GetTopLeftScrolledCell().row;
      // The mirror of paging up: a top row going from 20 to 30 takes the focus from 25 to 35, held
      // at the last row. An unmoved view means the end was reached.
      if (after == before)
        next.row = m_nRows - 1;
      else
        next.row = std::min(m_nRows - 1, r + (after - before));
      break;
    }
    case VK_HOME: {
      SendMessage(WM_HSCROLL, SB_TOP, 0);
      hScrolled = true;
      if (ctrl) {
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        vScrolled = true;
        next.row = m_nFixedRows;
      }
      // Starts at the first data column and steps over hidden ones. Without Ctrl the row is kept.
      next.col = m_nFixedCols;
      while (next.col < m_nCols - 1 && GetColumnWidth(next.col) == 0) ++next.col;
      while (next.row < m_nRows - 1 && GetRowHeight(next.row) == 0) ++next.row;
      break;
    }
    case VK_END: {
      SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
      hScrolled = true;
      if (ctrl) {
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        vScrolled = true;
        next.row = m_nRows - 1;
      }
      next.col = m_nCols - 1;
      while (next.col > m_nFixedCols + 1 && GetColumnWidth(next.col) == 0) --next.col;
      while (next.row > m_nFixedRows + 1 && GetRowHeight(next.row) == 0) --next.row;
      break;
    }
    case VK_DELETE:
      ClearSelectedText();
      break;
    case kF2:
      // The point (-1, -1) stands for an edit opened without a mouse position; the typing handlers
      // pass the same.
      BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, VK_LBUTTON);
      break;
    default:
      defaultKey();
      return;
  }

  if (next != m_idCurrentCell) {
    // During a mouse drag, when OnTimer sends arrow keys, just the focus and the view move here.
    // Otherwise the mode is set to cell selection for the moment, because ExtendSelection acts by
    // mode, and is put back afterwards.
    if (m_MouseMode == MOUSE_NOTHING) {
      m_PrevSelectedCellMap.clear();
      m_PrevSelectedRanges.clear();
      m_MouseMode = MOUSE_SELECT_CELLS;
      // Without Shift the selection restarts at the new cell. Tab restarts it in any case, since
      // Shift with Tab means the backward direction and not an extension.
      if (!shift || key == static_cast<UINT>(VK_TAB)) m_SelectionStartCell = next;
      NotifyParent(next.row, next.col, GridNotifySelChanging);
      ExtendSelection(next);
      NotifyParent(next.row, next.col, GridNotifySelChanged);
      m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next);
    if (!IsCellShown(next.row, next.col)) {
      // A wrap jumps to the other end of a row, so the horizontal position goes to its start or
      // its maximum along with the one line of vertical scroll.
      if (wrapped == 1) {
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        SetScrollPos32(SB_HORZ, 0);
        vScrolled = hScrolled = true;
      } else if (wrapped == -1) {
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        SetScrollPos32(SB_HORZ, m_nHScrollMax);
        vScrolled = hScrolled = true;
      } else {
        switch (key) {
          case VK_RIGHT:
          case VK_TAB:
          case VK_END:
            SendMessage(WM_HSCROLL, shift && key == static_cast<UINT>(VK_TAB) ? SB_LINELEFT : SB_LINERIGHT,
                        0);
            hScrolled = true;
            break;
          case VK_LEFT:
          case VK_HOME:
            SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
            hScrolled = true;
            break;
          case VK_DOWN:
          case VK_NEXT:
            SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
            vScrolled = true;
            break;
          case VK_UP:
          case VK_PRIOR:
            SendMessage(WM_VSCROLL, SB_LINEUP, 0);
            vScrolled = true;
            break;
          default:
            break;
        }
      }
      ScrollToCell(next.row, next.col);
      Invalidate();
    }
    ScrollToCell(next.row, next.col);
    // Each direction scrolled above is closed with an end-of-scroll message, as a scroll bar does
    // after its own actions.
    if (hScrolled) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
    if (vScrolled) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
  }
}

void CGridCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
  // Typing opens the editor on the focus cell and hands it the character. Escape (27) and Tab (9)
  // also arrive as characters and must not start an edit; neither must Ctrl combinations or keys
  // pressed during a mouse action.
  if (!KeyHeld(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && ch != 27 && ch != 9)
    BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, ch);
  CWnd::DefWindowProc(WM_CHAR, ch, MAKELPARAM(repeat, flags));
}

LRESULT CGridCtrl::OnImeChar(WPARAM wParam, LPARAM) {
  if (!KeyHeld(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && wParam != 27)
    BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, static_cast<UINT>(wParam));
  // Not passed to the default handling, which would turn it into a WM_CHAR and deliver the
  // character a second time.
  return 0;
}

LRESULT CGridCtrl::OnSysKeyDown(WPARAM wParam, LPARAM lParam) {
  return CWnd::DefWindowProc(WM_SYSKEYDOWN, wParam, lParam);
}
