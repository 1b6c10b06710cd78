/*
 * Holds a choice from a list of texts paired with 32-bit values and edits it in a drop-down list.
 * Setting a value looks up its text and setting a text looks up its value; a miss leaves the other
 * half as it was. StartEdit keeps the handle of the list window, through which EndEdit and
 * GetEditor reach it again.
 */
#include "grid/GridCellSXCombo.h"
#include "grid/InPlaceKeys.h"

#include "grid/GridCtrl.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNCREATE(CGridCellSXCombo, CGridCellSX)

BOOL CGridCellSXCombo::SetOptions(const CStringArray* texts, const CDWordArray* values) {
  if (!texts || !values) return FALSE;
  std::vector<CString> t;
  std::vector<DWORD> v;
  for (INT_PTR i = 0; i < texts->GetSize(); ++i) t.push_back(texts->GetAt(i));
  for (INT_PTR i = 0; i < values->GetSize(); ++i) v.push_back(values->GetAt(i));
  return SetOptions(t, v);
}

BOOL CGridCellSXCombo::SetOptions(const std::vector<CString>& texts, const std::vector<DWORD>& values) {
  // Fewer values than texts is the caller's mistake: refused, nothing changes.
  if (values.size() < texts.size()) return FALSE;
  m_texts = texts;
  // Surplus values are cut, so both lists have the same length and one index serves both: 2 texts
  // with 3 values keep the first 2.
  m_values.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(texts.size()));
  return TRUE;
}

void CGridCellSXCombo::SetValue(int value) {
  m_nValue = value;
  for (size_t i = 0; i < m_values.size(); ++i)
    if (m_values[i] == static_cast<DWORD>(value)) {
      // Goes straight to the base class, because this class's own SetText would look the text up
      // again.
      CGridCellSX::SetText(m_texts[i]);
      return;
    }
}

int CGridCellSXCombo::OptionNamed(LPCSTR text) const {
  const CString wanted = text ? text : "";
  // The match is exact, case included, and the first of equal texts wins.
  for (size_t i = 0; i < m_texts.size(); ++i)
    if (m_texts[i] == wanted) return static_cast<int>(i);
  return -1;
}

void CGridCellSXCombo::SetText(LPCSTR text) {
  const int named = OptionNamed(text);
  // The option the value already names keeps it when two options share the text.
  bool current = false;
  // With "A" for both 1 and 2 and a stored value of 2, the lookup finds index 0, but the second
  // option is current, so the value stays 2.
  for (size_t i = 0; i < m_values.size() && !current; ++i)
    current = m_values[i] == static_cast<DWORD>(m_nValue) && m_texts[i] == CString(text ? text : "");
  if (named >= 0 && !current) m_nValue = static_cast<int>(m_values[static_cast<size_t>(named)]);
  CGridCellSX::SetText(text);
}

BOOL CGridCellSXCombo::ValidateEdit(LPCSTR text) {
  return OptionNamed(text) >= 0;
}

BOOL CGridCellSXCombo::StartEdit(int row, int col, RECT rect, POINT /*point*/, UINT id, UINT ch) {
  if (m_bEditing) return TRUE;
  if (!m_pGrid || !m_pGrid->GetSafeHwnd()) return FALSE;
  // The list takes int values, so 0xFFFFFFFF is passed as -1.
  std::vector<int> values(m_values.begin(), m_values.end());
  m_bEditing = true;
  auto* list = new CInPlaceList(m_pGrid, rect, CBS_DROPDOWN, id, row, col, GetTextColour(), GetBackColour(),
                                m_texts, m_strText, values, -1, this, ch);
  if (!list->m_hWnd) {
    // Without a window the list object is still owned here, and clearing the flag lets a later
    // StartEdit try again.
    delete list;
    m_bEditing = false;
    return FALSE;
  }
  m_pEditWnd = list->m_hWnd;
  return TRUE;
}

void CGridCellSXCombo::EndEdit() {
  if (!m_pEditWnd || !::IsWindow(m_pEditWnd)) return;
  // The permanent lookup finds an object already tied to the handle and makes no temporary one; a
  // window of another class fails the cast and is left alone.
  if (auto* list = dynamic_cast<CInPlaceList*>(CWnd::FromHandlePermanent(m_pEditWnd))) list->EndEdit();
}

HWND CGridCellSXCombo::GetEditor() const {
  if (!m_bEditing || !m_pEditWnd || !::IsWindow(m_pEditWnd)) return nullptr;
  return ::GetDlgItem(m_pEditWnd, inplace::kComboEditField);
}

BOOL CGridCellSXCombo::Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd) {
  CGridCtrl* grid = GetGrid();
  const int h = GetSystemMetrics(SM_CYHSCROLL);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  // The button needs an editable cell that is both wider and taller than the button's height.
  // Narrowing the rectangle afterwards keeps the base drawing from painting over it.
  if (grid && dc && grid->IsCellEditable(row, col) && !m_bEditing && h < rect.right - rect.left &&
      h < rect.bottom - rect.top) {
    RECT button{rect.right - w, rect.top, rect.right, rect.top + h};
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT);
    rect.right -= w;
  }
  // Nothing shows under the open list.
  if (!m_bEditing) return CGridCellSX::Draw(dc, row, col, rect, eraseBkgnd);
  const CString text = m_strText;
  // Emptied directly and put back after the base drawing, since SetText could change the stored
  // value.
  m_strText.Empty();
  const BOOL drawn = CGridCellSX::Draw(dc, row, col, rect, eraseBkgnd);
  m_strText = text;
  return drawn;
}

SIZE CGridCellSXCombo::GetCellExtent(HDC dc) {
  SIZE size = CGridCellSX::GetCellExtent(dc);
  size.cx += GetSystemMetrics(SM_CXVSCROLL) + 4;
  size.cy += GetSystemMetrics(SM_CYHSCROLL);
  return size;
}
