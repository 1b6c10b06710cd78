// The grid's structure: construction, the window, cell storage, the row and
// column operations, cell state and text, and the notifications.
#include "grid/GridCtrl.h"

#include <new>

#include "grid/InPlaceEdit.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"

IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_MESSAGE(WM_MOUSEWHEEL, &CGridCtrl::OnMouseWheel)
ON_MESSAGE(WM_MOUSEHWHEEL, &CGridCtrl::OnMouseHWheel)
ON_MESSAGE(WM_SETFONT, &CGridCtrl::OnSetFont)
ON_MESSAGE(WM_GETFONT, &CGridCtrl::OnGetFont)
ON_MESSAGE(WM_SYSCOLORCHANGE, &CGridCtrl::OnSysColorChange)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_MESSAGE(WM_CAPTURECHANGED, &CGridCtrl::OnCaptureChanged)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_MESSAGE(WM_IME_CHAR, &CGridCtrl::OnImeChar)
ON_MESSAGE(WM_SYSKEYDOWN, &CGridCtrl::OnSysKeyDown)
ON_MESSAGE(WM_GETDLGCODE, &CGridCtrl::OnGetDlgCode)
ON_NOTIFY(GridNotifyEndEdit, IDC_INPLACE_CONTROL, &CGridCtrl::OnEditorEndEdit)
ON_COMMAND(ID_EDIT_COPY, &CGridCtrl::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, &CGridCtrl::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, &CGridCtrl::OnEditPaste)
ON_COMMAND(ID_EDIT_SELECT_ALL, &CGridCtrl::OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CGridCtrl::OnUpdateEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CGridCtrl::OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CGridCtrl::OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CGridCtrl::OnUpdateEditSelectAll)
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : m_crGridBkColour(GetSysColor(COLOR_3DSHADOW)),
      m_crWindowText(GetSysColor(COLOR_WINDOWTEXT)),
      m_crWindowColour(GetSysColor(COLOR_WINDOW)),
      m_cr3DFace(GetSysColor(COLOR_3DFACE)),
      m_crShadow(GetSysColor(COLOR_3DSHADOW)),
      m_pRtcDefault(RUNTIME_CLASS(CGridCell)) {
  // Create looks the window class up by name, so it has to be registered before a window is asked
  // for.
  RegisterWindowClass();
  // A factory that is already set is kept, so an editor chosen earlier is not replaced by a new
  // grid.
  if (!GetGridEditBoxFactory()) SetGridEditBoxFactory(&OpenInPlaceEdit);
  m_nRowsPerWheelNotch = ReadWheelScrollLines();
  CGridDefaultCell* defaults[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef,
                                  &m_cellFixedRowColDef};
  // The default cells must be ready before the counts below, since new rows take their height and
  // new columns their width from them.
  for (CGridDefaultCell* d : defaults) {
    d->SetGrid(this);
    d->SetTextColour(m_crWindowText);
    d->SetBackColour(d == &m_cellDefault ? m_crWindowColour : m_cr3DFace);
  }
  SetRowCount(rows);
  SetColumnCount(cols);
  // The fixed counts come after the full counts and can raise them: 2 fixed rows in a grid of 1
  // row make it 2 rows.
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
  m_SelectedCellMap.clear();
  m_PrevSelectedCellMap.clear();
  m_SelectedRanges.clear();
  m_PrevSelectedRanges.clear();
}

CGridCtrl::~CGridCtrl() {
  m_pSizingTracker.reset();
  // An open editor must not report into a grid being taken apart.
  CancelCellEdit();
  DeleteAllItems();
  // Done here while the object is still a CGridCtrl; in the base destructor virtual calls would no
  // longer reach this class.
  if (m_hWnd) DestroyWindow();
}

BOOL CGridCtrl::RegisterWindowClass() {
  // The in-place editors are edit and combo boxes.
  RegisterStandardControls();
  WNDCLASS wc;
  // The class is shared by all grids, so a later grid finds it registered and must not register it
  // again.
  if (GetClassInfo(nullptr, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
  wc = WNDCLASS{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Windows takes a system colour as a class brush in the form of its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
  wc.lpszClassName = GRIDCTRL_CLASSNAME;
  return RegisterClass(&wc) != 0;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, style, rect, parent, id)) return FALSE;
  // Heights and widths set before the window exists are dropped: each row and column starts again
  // at the default cell's size.
  m_arRowHeights.RemoveAll();
  m_arRowHeights.SetSize(m_nRows, m_cellDefault.GetHeight());
  m_arColWidths.RemoveAll();
  m_arColWidths.SetSize(m_nCols, m_cellDefault.GetWidth());
  UpdateScrollBars();
  return TRUE;
}

// ---- Cell storage ---------------------------------------------------------------

CGridCtrl::GridRow* CGridCtrl::MakeRow(int row) const {
  // A row's storage is made on first use. Its two arrays run side by side, one entry per column:
  // cells holds the pointer, and made tells whether the slot was ever filled, which a null pointer
  // alone cannot.
  GridRow* r = m_RowData.Get(row);
  if (!r) {
    r = new GridRow;
    r->cells.assign(static_cast<size_t>(m_nCols), nullptr);
    r->made.assign(static_cast<size_t>(m_nCols), 0);
    m_RowData.Set(row, r);
  }
  return r;
}

// Makes the cell on first use and afterwards answers what the slot holds. A slot whose creation
// failed, or that was emptied by DestroyCell or PutCell, stays marked as made and answers null
// from then on.
CGridCellBase* CGridCtrl::CellSlot(int row, int col) const {
  GridRow* r = MakeRow(row);
  auto c = static_cast<size_t>(col);
  if (!r->made[c]) {
    auto* self = const_cast<CGridCtrl*>(this);
    // Marked before CreateCell, so a call that comes back for the same slot finds null and does
    // not create a second cell.
    r->made[c] = 1;
    CGridCellBase* cell = self->CreateCell(row, col);
    r->cells[c] = cell;
    // A selected range may cover cells that do not exist yet. Such a cell takes the selected bit
    // and its map entry at the moment it is made, which keeps the two in step.
    if (cell && self->InSelectedRanges(row, col)) {
      cell->SetCellState(cell->GetCellState() | GVIS_SELECTED);
      self->m_SelectedCellMap[SelectionKey(row, col)] = CCellID(row, col);
    }
  }
  return r->cells[c];
}

CGridCellBase* CGridCtrl::GetCell(int row, int col) const {
  if (!IsValidCell(row, col)) return nullptr;
  return CellSlot(row, col);
}

// Visits existing cells without making new ones, so its cost follows the rows in use and not the
// size of the grid.
void CGridCtrl::ForEachMadeCell(const std::function<void(int, int, CGridCellBase*)>& visit) const {
  m_RowData.ForEachNot(nullptr, [&](int row, GridRow* r) {
    for (size_t c = 0; c < r->cells.size(); ++c)
      if (r->made[c] && r->cells[c]) visit(row, static_cast<int>(c), r->cells[c]);
  });
}

void CGridCtrl::ForEachMadeCellIn(const CCellRange& range,
                                  const std::function<void(int row, int col, CGridCellBase* cell)>& visit) {
  // The rows are gathered first, so visit runs outside the walk over m_RowData. It must not
  // destroy a row of the range, because the list holds plain pointers to them.
  std::vector<std::pair<int, GridRow*>> rows;
  m_RowData.ForEachNot(nullptr, [&](int row, GridRow* r) {
    if (row >= range.GetMinRow() && row <= range.GetMaxRow()) rows.emplace_back(row, r);
  });
  for (auto& [row, r] : rows)
    for (int c = std::max(0, range.GetMinCol());
         c <= range.GetMaxCol() && c < static_cast<int>(r->cells.size()); ++c)
      if (r->made[static_cast<size_t>(c)] && r->cells[static_cast<size_t>(c)])
        visit(row, c, r->cells[static_cast<size_t>(c)]);
}

bool CGridCtrl::InSelectedRanges(int row, int col) const {
  for (const CCellRange& r : m_SelectedRanges)
    if (r.InRange(row, col)) return true;
  return false;
}

// Fits both range lists to the current counts, which must be set before the call. In a grid cut to
// 5 rows a range of rows 2 to 9 becomes 2 to 4; one of rows 6 to 9 becomes 6 to 4 and is put to
// the IsValid test.
void CGridCtrl::ClipSelectedRanges() {
  for (auto* ranges : {&m_SelectedRanges, &m_PrevSelectedRanges}) {
    std::vector<CCellRange> kept;
    for (CCellRange r : *ranges) {
      r.SetMaxRow(std::min(r.GetMaxRow(), m_nRows - 1));
      r.SetMaxCol(std::min(r.GetMaxCol(), m_nCols - 1));
      if (r.IsValid()) kept.push_back(r);
    }
    ranges->swap(kept);
  }
}

// Builds a cell of the default class but does not store it; CellSlot does that. The fixed bits are
// added to the state the class starts with, so a class that begins read-only stays so. With one
// fixed row and one fixed column, cell (0, 0) gets both kinds of bits.
CGridCellBase* CGridCtrl::CreateCell(int row, int col) {
  if (!m_pRtcDefault || !m_pRtcDefault->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return nullptr;
  auto* cell = static_cast<CGridCellBase*>(m_pRtcDefault->CreateObject());
  if (!cell) return nullptr;
  cell->SetGrid(this);
  cell->SetPosition(row, col);
  DWORD state = cell->GetCellState();
  if (col < m_nFixedCols) state |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (row < m_nFixedRows) state |= GVIS_FIXED | GVIS_FIXEDROW;
  cell->SetCellState(state);
  CGridDefaultCell* def = cell->GetDefaultCell();
  if (def) cell->SetFormat(def->GetFormat());
  return cell;
}

// Deletes the cell but leaves its slot marked as made, so it stays empty and is not filled again
// on the next access.
void CGridCtrl::DestroyCell(int row, int col) {
  GridRow* r = m_RowData.Get(row);
  if (!r || !r->made[static_cast<size_t>(col)]) return;
  // Clearing the state removes the cell's selection entry. SetCellState finds the cell through
  // GetCell, which refuses places outside the grid, so callers must destroy cells before they
  // lower the row or column count.
  SetCellState(row, col, 0);
  delete r->cells[static_cast<size_t>(col)];
  r->cells[static_cast<size_t>(col)] = nullptr;
}

void CGridCtrl::DestroyRow(int row) {
  GridRow* r = m_RowData.Get(row);
  if (!r) return;
  for (int c = 0; c < static_cast<int>(r->cells.size()); ++c) DestroyCell(row, c);
  delete r;
  m_RowData.Set(row, nullptr);
}

BOOL CGridCtrl::SetCellType(int row, int col, const CRuntimeClass* cellClass) {
  if (!IsValidCell(row, col) || !cellClass || !cellClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase)))
    return FALSE;
  // An open editor may hold a pointer to the cell that is deleted below, as the combo cell's list
  // does.
  CancelCellEdit();
  auto* cell = static_cast<CGridCellBase*>(cellClass->CreateObject());
  // The new object is made before the old cell is touched, so a failure leaves the slot unchanged.
  if (!cell) return FALSE;
  // GetCell makes a missing cell first, so the replacement can copy the settings a default cell
  // would have had there.
  CGridCellBase* old = GetCell(row, col);
  if (old)
    cell->CopyFrom(*old);
  else
    cell->SetGrid(this);
  PutCell(row, col, cell);
  // Deleted last, once the slot no longer points to it.
  delete old;
  return TRUE;
}

BOOL CGridCtrl::SetDefaultCellClass(const CRuntimeClass* cellClass) {
  if (!cellClass || !cellClass->IsDerivedFrom(RUNTIME_CLASS(CGridCellBase))) return FALSE;
  // Affects cells made from now on; existing ones keep their class.
  m_pRtcDefault = cellClass;
  return TRUE;
}

// Puts the pointer in the slot, and the grid deletes that cell later in DestroyCell. The cell that
// was there is not deleted, so the caller must have kept its pointer, as SetCellType does. A null
// cell leaves the slot empty for good, because the slot counts as made.
BOOL CGridCtrl::PutCell(int row, int col, CGridCellBase* cell) {
  if (!IsValidCell(row, col)) return FALSE;
  if (cell) cell->SetPosition(row, col);
  GridRow* r = MakeRow(row);
  r->made[static_cast<size_t>(col)] = 1;
  r->cells[static_cast<size_t>(col)] = cell;
  return TRUE;
}

CGridDefaultCell* CGridCtrl::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const {
  auto* self = const_cast<CGridCtrl*>(this);
  if (fixedRow && fixedCol) return &self->m_cellFixedRowColDef;
  if (fixedRow) return &self->m_cellFixedRowDef;
  if (fixedCol) return &self->m_cellFixedColDef;
  return &self->m_cellDefault;
}

// ---- State and text ----------------------------------------------------------------

UINT CGridCtrl::GetCellState(int row, int col) const {
  // Even this read makes the cell when it does not exist yet.
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetCellState() : 0;
}

// Replaces the whole state, so a caller that wants to keep other bits must pass them in. It also
// keeps m_SelectedCellMap in step with the selected bit; changing that bit on the cell directly
// would leave the map wrong.
BOOL CGridCtrl::SetCellState(int row, int col, UINT state) {
  CGridCellBase* cell = GetCell(row, col);
  // A missing cell has nothing to select: no key is kept for an empty slot.
  if (!cell) return FALSE;
  uint64_t key = SelectionKey(row, col);
  bool was = (cell->GetCellState() & GVIS_SELECTED) != 0;
  bool now = (state & GVIS_SELECTED) != 0;
  if (was && !now)
    m_SelectedCellMap.erase(key);
  else if (!was && now)
    m_SelectedCellMap[key] = CCellID(row, col);
  cell->SetCellState(state);
  return TRUE;
}

CString CGridCtrl::GetCellText(int row, int col) const {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? CString(cell->GetText()) : CString();
}

BOOL CGridCtrl::SetCellText(int row, int col, LPCSTR text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  cell->SetText(text);
  MarkModified(TRUE, row, col);
  return TRUE;
}

void CGridCtrl::MarkModified(BOOL modified, int row, int col) {
  // A negative row or column means the grid's own flag. Marking one cell also marks the grid, but
  // clearing one cell leaves the grid's flag as it is.
  if (row < 0 || col < 0) {
    m_bModified = modified;
  } else if (CGridCellBase* cell = GetCell(row, col)) {
    if (modified) {
      SetCellState(row, col, cell->GetCellState() | GVIS_MODIFIED);
      m_bModified = TRUE;
    } else {
      SetCellState(row, col, cell->GetCellState() & ~GVIS_MODIFIED);
    }
  }
  // A grid that is not modified may hold no modified cell, so the bit is cleared from each
  // existing cell. Setting the state directly is fine here, since the selected bit does not
  // change.
  if (!m_bModified)
    ForEachMadeCell(
        [](int, int, CGridCellBase* cell) { cell->SetCellState(cell->GetCellState() & ~GVIS_MODIFIED); });
}

// ---- Rows and columns ------------------------------------------------------------------

BOOL CGridCtrl::SetRowCount(int rows) {
  if (rows < 0) return FALSE;
  if (rows == m_nRows) return TRUE;
  // Only shrinking can destroy the cell being edited; growing leaves the editor open.
  if (rows < m_nRows) CancelCellEdit();
  BOOL result = TRUE;
  m_idTopLeftCell = CCellID();
  if (m_nFixedRows > rows) m_nFixedRows = rows;
  // The focus is dropped while its row still exists, before the cells go.
  if (m_idCurrentCell.row >= rows) SetFocusCell(-1, -1);
  if (rows < m_nRows) {
    // Only rows whose cells were made have anything to destroy.
    std::vector<int> made;
    // Row numbers are collected first, because DestroyRow writes to the array that is being
    // walked.
    m_RowData.ForEachNot(nullptr, [&](int row, GridRow*) {
      if (row >= rows) made.push_back(row);
    });
    for (int r : made) DestroyRow(r);
    // Lowered only after the cells are gone, since DestroyCell must still find them inside the
    // grid.
    m_nRows = rows;
  }
  try {
    int height = m_cellDefault.GetHeight();
    m_arRowHeights.SetSize(rows, height);
    // New rows get a null entry, so enlarging the grid allocates no cells.
    m_RowData.SetSize(rows, nullptr);
    // The new rows' cells are made when they are first shown or used.
    m_nRows = rows;
    ClipSelectedRanges();
  } catch (const std::bad_alloc&) {
    // Brings both arrays back to the length that m_nRows states.
    m_arRowHeights.SetSize(m_nRows, 0);
    m_RowData.SetSize(m_nRows, nullptr);
    result = FALSE;
  }
  MarkModified(TRUE, -1, -1);
  UpdateScrollBars();
  if (m_hWnd) Invalidate();
  return result;
}

BOOL CGridCtrl::SetColumnCount(int cols) {
  if (cols < 0) return FALSE;
  if (cols == m_nCols) return TRUE;
  if (cols < m_nCols) CancelCellEdit();
  BOOL result = TRUE;
  m_idTopLeftCell = CCellID();
  if (m_nFixedCols > cols) m_nFixedCols = cols;
  if (m_idCurrentCell.col >= cols) SetFocusCell(-1, -1);
  if (cols < m_nCols)
    m_RowData.ForEachNot(nullptr, [&](int row, GridRow* r) {
      for (int c = cols; c < static_cast<int>(r->cells.size()); ++c) DestroyCell(row, c);
    });
  try {
    // New columns take the fixed column default's width, whereas new rows take the height of the
    // ordinary default cell.
    m_arColWidths.SetSize(cols, m_cellFixedColDef.GetWidth());
    // Only existing rows need resizing; MakeRow gives later ones the new length. Each row's arrays
    // must be as long as m_nCols, since slots are indexed without a further check.
    m_RowData.ForEachNot(nullptr, [&](int, GridRow* r) {
      r->cells.resize(static_cast<size_t>(cols), nullptr);
      r->made.resize(static_cast<size_t>(cols), 0);
    });
    m_nCols = cols;
    ClipSelectedRanges();
  } catch (const std::bad_alloc&) {
    // Keep every row array as long as the column count says.
    m_RowData.ForEachNot(nullptr, [&](int, GridRow* r) {
      r->cells.resize(static_cast<size_t>(m_nCols), nullptr);
      r->made.resize(static_cast<size_t>(m_nCols), 0);
    });
    m_arColWidths.SetSize(m_nCols, 0);
    result = FALSE;
  }
  MarkModified(TRUE, -1, -1);
  UpdateScrollBars();
  if (m_hWnd) Invalidate();
  return result;
}

BOOL CGridCtrl::SetFixedRowCount(int fixedRows) {
  if (fixedRows < 0) return FALSE;
  if (fixedRows == m_nFixedRows) return TRUE;
  m_PrevSelectedCellMap.clear();
  m_PrevSelectedRanges.clear();
  SelectRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
  m_idTopLeftCell = CCellID();
  // Asking for more fixed rows than there are enlarges the grid: 3 fixed in a grid of 2 rows makes
  // 3 rows. If that fails, the fixed count stays as it was.
  if (fixedRows > m_nRows && !SetRowCount(fixedRows)) return FALSE;
  if (m_idCurrentCell.row < fixedRows) SetFocusCell(-1, -1);
  int old = m_nFixedRows;
  // Rows whose cells exist change their bits now; the others are made with the new count.
  for (int row = old; row < fixedRows; ++row) {
    GridRow* r = m_RowData.Get(row);
    if (!r) continue;
    for (size_t c = 0; c < r->cells.size(); ++c) {
      CGridCellBase* cell = r->cells[c];
      if (!cell) continue;
      SetCellState(row, static_cast<int>(c), cell->GetCellState() | GVIS_FIXED | GVIS_FIXEDROW);
      // Colours the cell had as an ordinary one are lost when it becomes fixed.
      cell->SetBackColour(CLR_DEFAULT);
      cell->SetTextColour(CLR_DEFAULT);
    }
  }
  // Going from 3 fixed rows to 1 frees rows 1 and 2. Of the two loops at most one has anything to
  // do.
  for (int row = fixedRows; row < old; ++row) {
    GridRow* r = m_RowData.Get(row);
    if (!r) continue;
    for (size_t c = 0; c < r->cells.size(); ++c) {
      CGridCellBase* cell = r->cells[c];
      if (!cell) continue;
      // A cell in a fixed column is still fixed, so it loses only the row bit and keeps its
      // colours.
      if (static_cast<int>(c) < m_nFixedCols) {
        SetCellState(row, static_cast<int>(c), cell->GetCellState() & ~GVIS_FIXEDROW);
      } else {
        SetCellState(row, static_cast<int>(c), cell->GetCellState() & ~(GVIS_FIXED | GVIS_FIXEDROW));
        cell->SetBackColour(CLR_DEFAULT);
        cell->SetTextColour(CLR_DEFAULT);
      }
    }
  }
  m_nFixedRows = fixedRows;
  // The scrolled part changed with it.
  UpdateScrollBars();
  if (m_hWnd) Invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int fixedCols) {
  if (fixedCols < 0) return FALSE;
  if (fixedCols == m_nFixedCols) return TRUE;
  m_PrevSelectedCellMap.clear();
  m_PrevSelectedRanges.clear();
  SelectRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
  m_idTopLeftCell = CCellID();
  if (fixedCols > m_nCols && !SetColumnCount(fixedCols)) return FALSE;
  int old = m_nFixedCols;
  m_RowData.ForEachNot(nullptr, [&](int row, GridRow* r) {
    // One loop serves both directions: from 1 to 3 or from 3 to 1 it visits columns 1 and 2, and
    // the test against the new count decides whether bits are added or removed.
    for (int c = std::min(old, fixedCols);
         c < std::max(old, fixedCols) && c < static_cast<int>(r->cells.size()); ++c) {
      CGridCellBase* cell = r->cells[static_cast<size_t>(c)];
      if (!cell) continue;
      DWORD state = cell->GetCellState();
      if (c < fixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
      else if (row < m_nFixedRows)
        state &= ~GVIS_FIXEDCOL;
      else
        state &= ~(GVIS_FIXED | GVIS_FIXEDCOL);
      SetCellState(row, c, state);
      cell->SetBackColour(CLR_DEFAULT);
      cell->SetTextColour(CLR_DEFAULT);
    }
  });
  m_nFixedCols = fixedCols;
  UpdateScrollBars();
  if (m_hWnd) Invalidate();
  return TRUE;
}

int CGridCtrl::InsertRow(LPCSTR heading, int row) {
  // A negative row appends. A row equal to the count is refused, unlike in InsertColumn, and so is
  // a place among the fixed rows.
  if (row >= 0 && (row < m_nFixedRows || row >= m_nRows)) return -1;
  m_idTopLeftCell = CCellID();
  m_PrevSelectedCellMap.clear();
  m_PrevSelectedRanges.clear();
  SelectRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
  // A grid without columns gets one, so that the heading has a cell to go into.
  if (m_nCols < 1) SetColumnCount(1);
  int index = row < 0 ? m_nRows : row;
  // The height starts at 0 and is set below, once the first cell exists and can measure the
  // heading.
  m_arRowHeights.InsertAt(index, 0);
  m_RowData.InsertAt(index, nullptr);
  // The count must include the new row before GetCell is asked for its first cell.
  ++m_nRows;
  for (int c = 0; c < m_nCols; ++c) CellSlot(index, c);
  CGridCellBase* first = GetCell(index, 0);
  if (first) {
    first->SetText(heading);
    MarkModified(TRUE, index, 0);
  }
  int height = 0;
  if (heading && *heading && first)
    height = first->GetTextExtent(heading).cy;
  else
    height = m_cellFixedRowDef.GetHeight();
  m_arRowHeights.Set(index, height);
  UpdateScrollBars();
  MarkModified(TRUE, -1, -1);
  return index;
}

int CGridCtrl::InsertColumn(LPCSTR heading, DWORD format, int col) {
  // A column equal to the count is allowed and appends, as a negative one does.
  if (col >= 0 && (col < m_nFixedCols || col > m_nCols)) return -1;
  m_idTopLeftCell = CCellID();
  m_PrevSelectedCellMap.clear();
  m_PrevSelectedRanges.clear();
  SelectRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
  if (m_nRows < 1) SetRowCount(1);
  int index = col < 0 ? m_nCols : col;
  m_arColWidths.InsertAt(index, 0);
  // Every row gets its cell of the new column now, so that each takes the format.
  for (int row = 0; row < m_nRows; ++row) {
    // MakeRow has to run before the column count is raised. With 3 columns a row made here has 3
    // slots and the insertions bring it to 4; made after the count changed, it would end with 5.
    GridRow* r = MakeRow(row);
    r->cells.insert(r->cells.begin() + index, nullptr);
    r->made.insert(r->made.begin() + index, 0);
  }
  ++m_nCols;
  for (int row = 0; row < m_nRows; ++row) CellSlot(row, index);
  CGridCellBase* head = GetCell(0, index);
  if (head) {
    head->SetText(heading);
    MarkModified(TRUE, 0, index);
  }
  for (int row = 0; row < m_nRows; ++row)
    if (CGridCellBase* cell = GetCell(row, index)) cell->SetFormat(format);
  // Without a heading text the column starts 0 pixels wide.
  int width = 0;
  if (head && heading && *heading) width = head->GetTextExtent(heading).cx;
  m_arColWidths.Set(index, width);
  UpdateScrollBars();
  MarkModified(TRUE, -1, -1);
  return index;
}

BOOL CGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= m_nRows) return FALSE;
  CancelCellEdit();
  ClearSelection();
  // Must come before the row leaves the arrays and the count, because destroying its cells looks
  // them up by their row number.
  DestroyRow(row);
  m_RowData.RemoveAt(row);
  m_arRowHeights.RemoveAt(row);
  --m_nRows;
  // Deleting a fixed row leaves one fixed row fewer, so the next ordinary row does not become
  // fixed.
  if (row < m_nFixedRows) --m_nFixedRows;
  m_idTopLeftCell = CCellID();
  UpdateScrollBars();
  MarkModified(TRUE, -1, -1);
  return TRUE;
}

BOOL CGridCtrl::DeleteAllItems() {
  CancelCellEdit();
  ClearSelection();
  m_arColWidths.RemoveAll();
  m_arRowHeights.RemoveAll();
  std::vector<int> made;
  m_RowData.ForEachNot(nullptr, [&](int row, GridRow*) { made.push_back(row); });
  for (int r : made) DestroyRow(r);
  m_RowData.RemoveAll();
  m_idCurrentCell = CCellID();
  m_idTopLeftCell = CCellID();
  // Set to zero only after the rows are destroyed, since DestroyCell needs the old counts. The
  // default cells and the default class are kept.
  m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
  UpdateScrollBars();
  MarkModified(TRUE, -1, -1);
  return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const {
  if (row < 0 || row >= m_nRows) return -1;
  return m_arRowHeights.Get(row);
}

int CGridCtrl::GetColumnWidth(int col) const {
  if (col < 0 || col >= m_nCols) return -1;
  return m_arColWidths.Get(col);
}

// ---- Notifications ------------------------------------------------------------------------

LRESULT CGridCtrl::NotifyParent(int row, int col, int code) {
  if (!m_hWnd || !IsWindow(m_hWnd)) return 0;
  // The structure lives on the stack and is valid only while SendMessage runs, so a receiver that
  // needs it later must copy it.
  GridNotify notify;
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notify.hdr.code = static_cast<UINT>(code);
  notify.iRow = row;
  notify.iColumn = col;
  CWnd* owner = GetOwner();
  // The owner comes first, and the parent stands in when the owner has no window. With neither the
  // answer is 0, which a caller cannot tell from a receiver that answered 0.
  if (!owner || !owner->m_hWnd) owner = GetParent();
  if (!owner || !owner->m_hWnd) return 0;
  return ::SendMessage(owner->m_hWnd, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}
