// Editing the grid's cells: opening and ending in-place edits, and the
// changes the grid makes itself (clear and paste).
#include <cstring>

#include "grid/GridCtrl.h"

BOOL CGridCtrl::ValidateCellText(int row, int col, LPCSTR text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->ValidateEdit(text) : TRUE;
}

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
  const char* now = text ? text : "";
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
  OnCellEditEnd(info->item.row, info->item.col, text);
  const UINT key = static_cast<UINT>(info->item.lParam);
  if (key == static_cast<UINT>(VK_TAB) || (key >= static_cast<UINT>(VK_PRIOR) && key <= static_cast<UINT>(VK_DOWN))) {
    CGridCtrl::OnKeyDown(key, 0, 0);
    BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, key);
  }
}
