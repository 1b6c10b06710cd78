// Editing the grid's cells: opening and ending in-place edits, and the
// changes the grid makes itself (clear and paste).
#include <algorithm>
#include <cstring>
#include <string>

#include "grid/GridCtrl.h"
#include "platform/controls/Controls.h"
#include "platform/framework/CmdTarget.h"
#include "platform/window/Clipboard.h"

BOOL CGridCtrl::ValidateCellText(int row, int col, LPCSTR text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->ValidateEdit(text) : TRUE;
}

namespace {

// The text as far as the cell keeps it, never ending inside a character.
CString WithinLimit(const char* text, int limit) {
  CString whole(text ? text : "");
  if (limit <= 0 || whole.GetLength() <= limit) return whole;
  return whole.Left(CharStart(whole.view(), limit));
}

}  // namespace

void CGridCtrl::BeginCellEdit(int row, int col, POINT point, UINT ch) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || cell->IsReadOnly() || !m_hWnd) return;
  ScrollToCell(row, col);
  RECT rect;
  if (!GetCellRect(row, col, &rect)) return;
  if (NotifyParent(row, col, GridNotifyBeginEdit) < 0) return;
  CString text = cell->GetText();
  cell->SetText(text);
  cell->StartEdit(row, col, rect, point, IDC_INPLACE_CONTROL, ch);
  const int limit = CellTextLimit(row, col);
  if (limit > 0)
    if (HWND editor = ::GetDlgItem(m_hWnd, static_cast<int>(IDC_INPLACE_CONTROL)))
      ::SendMessage(editor, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void CGridCtrl::EndCellEdit() {
  if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
    if (cell->IsEditing()) cell->EndEdit();
}

void CGridCtrl::CancelCellEdit() {
  if (!m_hWnd) return;
  HWND editor = ::GetDlgItem(m_hWnd, static_cast<int>(IDC_INPLACE_CONTROL));
  if (editor) ::SendMessage(editor, WM_GRIDEDITOR_CANCEL, 0, 0);
  // Only made cells can be editing.
  ForEachMadeCell([](int, int, CGridCellBase* cell) {
    if (cell->IsEditing()) cell->OnEditEnded();
  });
}

void CGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  const CString old = cell->GetText();
  const CString kept = WithinLimit(text, CellTextLimit(row, col));
  const char* now = kept.GetString();
  if (std::strcmp(old.GetString(), now) != 0) {
    SetCellText(row, col, now);
    if (ValidateCellText(row, col, now) && NotifyParent(row, col, GridNotifyEndEdit) >= 0) {
      MarkModified(TRUE, row, col);
      RepaintCell(row, col);
    } else {
      SetCellText(row, col, old);
    }
  }
  // The parent may have changed the grid while it was told.
  if (CGridCellBase* still = GetCell(row, col)) still->OnEditEnded();
}

void CGridCtrl::OnEditorEndEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  auto* info = reinterpret_cast<GridDispInfo*>(header);
  const CString text = info->item.strText;
  const int row = info->item.row, col = info->item.col;
  OnCellEditEnd(row, col, text);
  // The cell shows what the edit left in it: the cell and the grid's owner
  // may have put it in their own form (a bounded number, a rebuilt code).
  if (::IsWindow(m_hWnd) && GetCell(row, col)) RepaintCell(row, col);
  const UINT key = static_cast<UINT>(info->item.lParam);
  if (key == static_cast<UINT>(VK_TAB) ||
      (key >= static_cast<UINT>(VK_PRIOR) && key <= static_cast<UINT>(VK_DOWN))) {
    CGridCtrl::OnKeyDown(key, 0, 0);
    BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, key);
  }
}

// ---- Changes the grid makes itself -------------------------------------------------------------

void CGridCtrl::ReplaceCellText(int row, int col, LPCSTR text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || cell->IsReadOnly()) return;
  if (NotifyParent(row, col, GridNotifyBeginEdit) < 0) return;
  // The parent may have changed the grid while it was told.
  cell = GetCell(row, col);
  if (!cell) return;
  const CString kept = WithinLimit(text, CellTextLimit(row, col));
  const char* now = kept.GetString();
  const CString old = cell->GetText();
  if (std::strcmp(old.GetString(), now) == 0) return;
  SetCellText(row, col, now);
  if (ValidateCellText(row, col, now) && NotifyParent(row, col, GridNotifyEndEdit) >= 0) {
    MarkModified(TRUE, row, col);
    RepaintCell(row, col);
    OnCellTextReplaced(row, col, now);
    // Shown as the owner left it (it may have put the text in its own form).
    if (m_hWnd && ::IsWindow(m_hWnd) && GetCell(row, col)) RepaintCell(row, col);
  } else {
    SetCellText(row, col, old);
  }
}

std::vector<CCellID> CGridCtrl::SelectedCells() const {
  // Every made cell that is selected is in the map; cells not made yet hold no text.
  std::vector<CCellID> cells;
  cells.reserve(m_SelectedCellMap.size());
  for (const auto& [key, cell] : m_SelectedCellMap)
    if (IsValidCell(cell)) cells.push_back(cell);
  std::sort(cells.begin(), cells.end(), [](const CCellID& a, const CCellID& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return cells;
}

void CGridCtrl::ClearSelectedText() {
  // An open edit ends first, as it does before a scroll or a click.
  EndCellEdit();
  for (const CCellID& cell : SelectedCells()) ReplaceCellText(cell.row, cell.col, "");
}

// ---- Clipboard ------------------------------------------------------------------------------------

HGLOBAL CGridCtrl::CopyToDataSource() {
  CCellRange range = GetSelectedCellRange();
  if (!range.IsValid() || range.GetMaxRow() >= m_nRows || range.GetMaxCol() >= m_nCols) return nullptr;
  std::string text;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    if (GetRowHeight(row) == 0) continue;  // a hidden row leaves its line out, line break and all
    for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
      if (GetColumnWidth(col) == 0) continue;
      if (IsCellSelected(row, col)) text += GetCellText(row, col).GetString();
      if (col < range.GetMaxCol()) text += '\t';
    }
    if (row < range.GetMaxRow()) text += '\n';
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, text.size() + 1);
  if (!block) return nullptr;
  auto* bytes = static_cast<char*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

bool CGridCtrl::PutOnClipboard(HGLOBAL block) {
  if (!OpenClipboard(m_hWnd)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  // The clipboard takes the block over when it accepts it.
  const bool taken = SetClipboardData(CF_TEXT, block) != nullptr;
  if (!taken) GlobalFree(block);
  CloseClipboard();
  return taken;
}

void CGridCtrl::OnEditCopy() {
  EndCellEdit();
  if (HGLOBAL block = CopyToDataSource()) PutOnClipboard(block);
}

void CGridCtrl::OnEditCut() {
  EndCellEdit();
  HGLOBAL block = CopyToDataSource();
  // Text that could not be put on the clipboard is not cleared either.
  if (!block || !PutOnClipboard(block)) return;
  ClearSelectedText();
}

void CGridCtrl::OnEditPaste() {
  CCellID target;
  CCellRange range = GetSelectedCellRange();
  if (range.IsValid())
    target = CCellID(range.GetMinRow(), range.GetMinCol());
  else if (IsValidCell(m_idCurrentCell))
    target = m_idCurrentCell;
  else
    target = GetTopLeftScrolledCell();
  if (!IsValidCell(target)) return;
  // An open edit box takes the text itself.
  if (CGridCellBase* cell = GetCell(target.row, target.col); cell && cell->IsEditing()) {
    HWND editor = cell->GetEditor();
    char cls[16] = {};
    if (editor && ::IsWindow(editor) && ::GetClassName(editor, cls, sizeof cls) > 0 &&
        std::strcmp(cls, WC_EDIT) == 0) {
      ::SendMessage(editor, WM_PASTE, 0, 0);
      return;
    }
  }
  EndCellEdit();
  if (!OpenClipboard(m_hWnd)) return;
  std::string text;
  bool haveText = false;
  if (auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes) {
      const size_t size = GlobalSize(block);
      size_t n = 0;
      while (n < size && bytes[n]) ++n;
      text.assign(bytes, n);
      haveText = true;
      GlobalUnlock(block);
    }
  }
  // The clipboard is not held while the cells change and the parent is told.
  CloseClipboard();
  PasteFromClipboard(target.row, target.col, haveText ? text.c_str() : nullptr, TRUE);
}

namespace {

std::string Trimmed(const std::string& s) {
  const char* space = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

BOOL CGridCtrl::PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted) {
  if (!IsValidCell(row, col)) return FALSE;
  CGridCellBase* target = GetCell(row, col);
  if (!target || target->IsReadOnly() || !text) return FALSE;
  CCellRange pasted(row, col, -1, -1);
  const std::string all = text;
  int lineOffset = 0;
  size_t lineStart = 0;
  while (true) {
    const size_t lineEnd = all.find('\n', lineStart);
    const std::string line =
        all.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    // Hidden rows take no line: the line and all after it move down.
    while (row + lineOffset < m_nRows && GetRowHeight(row + lineOffset) == 0) ++lineOffset;
    const int targetRow = row + lineOffset;
    std::string rest = line;
    int fieldOffset = 0;
    // A tab or a comma ends a field; a separator at the end of the line adds no field.
    while (!rest.empty()) {
      const size_t sep = rest.find_first_of("\t,");
      const std::string field = rest.substr(0, sep);
      rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
      while (col + fieldOffset < m_nCols && GetColumnWidth(col + fieldOffset) == 0) ++fieldOffset;
      const int targetCol = col + fieldOffset;
      if (IsValidCell(targetRow, targetCol)) {
        ReplaceCellText(targetRow, targetCol, Trimmed(field).c_str());
        SetCellState(targetRow, targetCol, GetCellState(targetRow, targetCol) & ~GVIS_SELECTED);
        pasted.SetMaxRow(std::max(pasted.GetMaxRow(), targetRow));
        pasted.SetMaxCol(std::max(pasted.GetMaxCol(), targetCol));
      }
      ++fieldOffset;
    }
    ++lineOffset;
    if (lineEnd == std::string::npos) break;
    lineStart = lineEnd + 1;
  }
  if (selectPasted) {
    SelectRange(pasted.GetMinRow(), pasted.GetMinCol(), pasted.GetMaxRow(), pasted.GetMaxCol(), TRUE);
  } else {
    ClearSelection();
    if (m_hWnd) Invalidate();
  }
  return TRUE;
}

// ---- Command states --------------------------------------------------------------------------------

bool CGridCtrl::AnyCellSelected() const {
  return !m_SelectedCellMap.empty() || !m_SelectedRanges.empty();
}

void CGridCtrl::OnUpdateEditCopy(CCmdUI* cmdUI) {
  cmdUI->Enable(AnyCellSelected());
}

void CGridCtrl::OnUpdateEditCut(CCmdUI* cmdUI) {
  cmdUI->Enable(AnyCellSelected());
}

void CGridCtrl::OnUpdateEditPaste(CCmdUI* cmdUI) {
  const CCellID focus = m_idCurrentCell;
  cmdUI->Enable(IsValidCell(focus) && !(GetCellState(focus.row, focus.col) & GVIS_READONLY) &&
                IsClipboardFormatAvailable(CF_TEXT));
}

void CGridCtrl::OnUpdateEditSelectAll(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
}
