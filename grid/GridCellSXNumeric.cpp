/*
 * Keeps a bounded integer beside the cell's text. SetText parses and clamps into the stored value
 * but shows the text as given; OnEditEnded then rewrites the text where the two disagree.
 */
#include "grid/GridCellSXNumeric.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/controls/Controls.h"

IMPLEMENT_DYNCREATE(CGridCellSXNumeric, CGridCellSX)

namespace {
CString Decimal(int value) {
  CString s;
  s.Format("%d", value);
  return s;
}
}  // namespace

bool CGridCellSXNumeric::ReadNumber(LPCSTR text, long long* number) {
  if (!text) return false;
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // A digit must follow the sign at once: "-" and "- 5" are both refused.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  // Digits beyond what an int holds saturate rather than overflow.
  long long n = 0;
  // The cap lies far above an int, yet ten times the cap plus 9 still fits a long long.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) n = std::min<long long>(n * 10 + (*p - '0'), 1LL << 40);
  *number = negative ? -n : n;
  return true;
}

void CGridCellSXNumeric::SetRange(int a, int b) {
  m_nMin = std::min(a, b);
  m_nMax = std::max(a, b);
}

void CGridCellSXNumeric::SetValue(int value) {
  CGridCell::SetText(Decimal(value));
}

void CGridCellSXNumeric::SetText(LPCSTR text) {
  long long n = 0;
  // With the default range "70000" is stored as 65535; a text without a number leaves the value
  // alone.
  if (ReadNumber(text, &n)) m_nValue = static_cast<int>(std::clamp<long long>(n, m_nMin, m_nMax));
  CGridCell::SetText(text);
}

BOOL CGridCellSXNumeric::StartEdit(int row, int col, RECT rect, POINT /*point*/, UINT id, UINT ch) {
  if (m_bEditing) {
    // A second start while the editor is open passes the key on instead of opening another.
    if (m_pEditWnd) SendMessage(m_pEditWnd, WM_CHAR, ch, 0);
    return TRUE;
  }
  GridEditBoxFactory open = GetGridEditBoxFactory();
  if (!open) return FALSE;
  m_bEditing = true;
  m_pEditWnd = open(m_pGrid, rect, ES_NUMBER, id, row, col, Decimal(m_nValue), ch);
  if (!m_pEditWnd) m_bEditing = false;
  return m_pEditWnd != nullptr;
}

void CGridCellSXNumeric::OnEditEnded() {
  long long n = 0;
  // Text and value agree after every edit: what the owner stores is what shows.
  if (!ReadNumber(GetText(), &n) || n != m_nValue) SetValue(m_nValue);
  CGridCellSX::OnEditEnded();
}
