/*
 * Keeps a grid's column widths and hidden columns in the user profile and lets the user hide or
 * show columns from a menu on the heading row. Setting the layout key reads the stored text into
 * two lists, FitColumns applies them to the live columns, ToggleColumn changes lists and columns
 * together, and the destructor writes the result back. A hidden column has a live width of 0, so
 * its real width survives only in the saved list. The key has to be set before FitColumns runs, or
 * the columns are sized by their content instead.
 */
#include "grid/GridCtrlSX.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "grid/GridCellSX.h"
#include "platform/controls/Menu.h"
#include "platform/registry/Profile.h"

IMPLEMENT_DYNCREATE(CGridCtrlSX, CGridCtrl)

BEGIN_MESSAGE_MAP(CGridCtrlSX, CGridCtrl)
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// Widths beyond this come from no grid the program showed: a damaged value.
constexpr long kMostWidth = 32767;

// The "%d" reading of a piece of the layout, with its range checked.
bool ReadDecimal(const std::string& piece, long lowest, long highest, long* value) {
  const char* p = piece.c_str();
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // The sign is stepped over only for the digit test; strtol still gets it. So "-5" reads as minus
  // five and "12abc" as 12, while "abc" or a lone "-" is refused.
  const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(p, &end, 10);
  if (errno == ERANGE || n < lowest || n > highest) return false;
  *value = n;
  return true;
}

}  // namespace

CGridCtrlSX::CGridCtrlSX() : CGridCtrl(0, 0, 0, 0) {
  SetDefaultCellClass(RUNTIME_CLASS(CGridCellSX));
}

CGridCtrlSX::~CGridCtrlSX() {
  // The base class part is still whole here, so the column count and widths can be read.
  if (m_bLayoutKeySet) SaveLayout();
  DestroyChooserMenu();
}

void CGridCtrlSX::SetLayoutKey(LPCSTR section, LPCSTR entry) {
  m_strLayoutSection = section ? section : "";
  m_strLayoutEntry = entry ? entry : "";
  // A null counts as empty, and with either part empty the grid neither loads nor saves.
  m_bLayoutKeySet = !m_strLayoutSection.IsEmpty() && !m_strLayoutEntry.IsEmpty();
  if (m_bLayoutKeySet) LoadLayout();
}

BOOL CGridCtrlSX::LoadLayout() {
  if (!m_bLayoutKeySet) return FALSE;
  // Cleared ahead of the reading, so that each failure below leaves both lists empty and all
  // columns counting as shown.
  m_arSavedWidths.clear();
  m_arVisible.clear();
  m_bLayoutLoaded = FALSE;
  CProfile* profile = AfxGetProfile();
  if (!profile) return FALSE;
  const CString value = profile->GetProfileString(m_strLayoutSection, m_strLayoutEntry, "");
  if (value.IsEmpty()) return FALSE;
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* p = value.GetString();; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!piece.empty()) pieces.push_back(piece);  // empty pieces between commas are skipped
      piece.clear();
      if (*p == '\0') break;
    } else {
      piece += *p;
    }
  }
  long n = 0;
  // The first piece is the column count, and a width and a flag must follow for each column.
  // "2,80,1,60,0" has five pieces, and (5 - 1) / 2 = 2 pairs are enough; a count of 3 there would
  // be refused. Surplus pieces are ignored.
  if (pieces.empty() || !ReadDecimal(pieces[0], 1, INT32_MAX, &n)) return FALSE;
  // Nothing is made for columns the value does not hold.
  if (static_cast<size_t>(n) > (pieces.size() - 1) / 2) return FALSE;
  // Filled aside and swapped in at the end, so a bad piece halfway through cannot leave the
  // members half loaded.
  std::vector<int> widths(static_cast<size_t>(n), 0);
  std::vector<WORD> visible(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    long width = 0, shown = 0;
    if (!ReadDecimal(pieces[1 + 2 * i], 0, kMostWidth, &width) ||
        !ReadDecimal(pieces[2 + 2 * i], INT32_MIN, INT32_MAX, &shown))
      return FALSE;
    widths[i] = static_cast<int>(width);
    visible[i] = shown != 0 ? 1 : 0;
  }
  m_arSavedWidths.swap(widths);
  m_arVisible.swap(visible);
  m_bLayoutLoaded = TRUE;
  return TRUE;
}

void CGridCtrlSX::CoverColumns(int col) {
  // The list's size is the index of the next missing column, so entries are added in column order
  // without a gap.
  while (static_cast<int>(m_arSavedWidths.size()) <= col)
    m_arSavedWidths.push_back(std::max(0, GetColumnWidth(static_cast<int>(m_arSavedWidths.size()))));
  while (static_cast<int>(m_arVisible.size()) <= col) m_arVisible.push_back(1);
}

BOOL CGridCtrlSX::IsColumnShown(int col) const {
  // Has to precede the cast below, which would turn a negative index into a huge one that counts
  // as shown.
  if (col < 0) return FALSE;
  return static_cast<size_t>(col) >= m_arVisible.size() || m_arVisible[static_cast<size_t>(col)] != 0;
}

CString CGridCtrlSX::FormatLayout() const {
  CString text;
  // Two columns, one shown at 80 and one hidden with 60 saved, give "2,80,1,60,0". The count is
  // the grid's but the pairs stop where the width list ends, and LoadLayout refuses a text with
  // too few pairs; SaveLayout therefore covers the columns first.
  text.Format("%d", m_nCols);
  for (int i = 0; i < m_nCols && i < static_cast<int>(m_arSavedWidths.size()); ++i)
    text.AppendFormat(",%d,%d", m_arSavedWidths[static_cast<size_t>(i)], IsColumnShown(i) ? 1 : 0);
  return text;
}

void CGridCtrlSX::SaveLayout() {
  if (!m_bLayoutKeySet) return;
  if (m_nCols > 0) CoverColumns(m_nCols - 1);
  // A hidden column keeps the width it had when it was hidden.
  for (int col = 0; col < m_nCols; ++col)
    if (GetColumnWidth(col) != 0) m_arSavedWidths[static_cast<size_t>(col)] = GetColumnWidth(col);
  if (CProfile* profile = AfxGetProfile())
    profile->WriteProfileString(m_strLayoutSection, m_strLayoutEntry, FormatLayout());
}

int CGridCtrlSX::InsertColumn(LPCSTR heading, DWORD format, int col) {
  const int result = CGridCtrl::InsertColumn(heading, format, col);
  const int last = m_nCols - 1;
  // When a loaded layout already covers the new count nothing is added, and the stored widths wait
  // for FitColumns.
  if (last >= 0 && static_cast<int>(m_arSavedWidths.size()) < m_nCols) {
    CoverColumns(last - 1);
    m_arSavedWidths.push_back(GetColumnWidth(last));
  }
  if (last >= 0 && static_cast<int>(m_arVisible.size()) < m_nCols) CoverColumns(last);
  return result;
}

void CGridCtrlSX::FitColumns() {
  // With the chooser off, a column stored as hidden gets its saved width back: 60 with flag 0
  // gives width 60, but 0 with the chooser on. The chooser setting must therefore be made before
  // this call.
  if (m_bLayoutKeySet && m_bLayoutLoaded) {
    // Columns the lists do not cover keep their width and are shown.
    for (int col = 0; col < m_nCols && col < static_cast<int>(m_arSavedWidths.size()); ++col)
      SetColumnWidth(col, IsColumnShown(col) || !m_bChooserEnabled ? m_arSavedWidths[static_cast<size_t>(col)] : 0);
    return;
  }
  SizeColumnsToContent(0);
  if (!m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Only spare room is shared out; columns that already fill the client area keep their content
  // widths.
  if (GetTotalWidth() < client.right - client.left) SpreadColumnsToWidth(TRUE);
}

void CGridCtrlSX::OnCellToggled(const CCellID* /*cell*/) {}

void CGridCtrlSX::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrl::OnCellEditEnd(row, col, text);
}

void CGridCtrlSX::OnCellTextReplaced(int row, int col, LPCSTR text) {
  // Goes through the virtual OnCellEditEnd, so an override of that one method also sees replaced
  // text.
  OnCellEditEnd(row, col, text);
}

// ---- Column chooser ------------------------------------------------------------------------------

void CGridCtrlSX::DestroyChooserMenu() {
  if (m_hChooserMenu) DestroyMenu(m_hChooserMenu);
  // Cleared so that a second call does nothing instead of destroying a dead handle.
  m_hChooserMenu = nullptr;
}

void CGridCtrlSX::OnRButtonDown(UINT flags, POINT point) {
  CGridCtrl::OnRButtonDown(flags, point);
  const CCellID cell = CellFromPoint(point, TRUE);
  if (!IsValidCell(cell) || cell.row != 0 || !m_bChooserEnabled || m_nFixedRows < 1) return;
  // A menu dismissed without a choice sends no command and is still held from the last right
  // click.
  DestroyChooserMenu();
  m_hChooserMenu = CreatePopupMenu();
  if (!m_hChooserMenu) return;
  // Column 0 is never listed: it cannot be hidden.
  for (int col = 1; col < m_nCols; ++col)
    AppendMenu(m_hChooserMenu, MF_STRING | (IsColumnShown(col) ? MF_CHECKED : MF_UNCHECKED),
               static_cast<UINT_PTR>(col) + GRIDSX_CHOOSER_BASE, GetCellText(0, col));
  POINT screen{};
  GetCursorPos(&screen);
  TrackChooserMenu(m_hChooserMenu, screen);
}

void CGridCtrlSX::TrackChooserMenu(HMENU menu, POINT screen) {
  // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND for OnCommand, which is why the menu
  // is kept after this call.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
}

void CGridCtrlSX::ToggleColumn(int col) {
  if (col < 0 || col >= m_nCols) return;
  CoverColumns(col);
  const int width = GetColumnWidth(col);
  // The live width decides, not the visibility flag. A column at 80 has 80 saved before it is set
  // to 0; the next call finds 0 and restores 80.
  if (width != 0) {
    m_arSavedWidths[static_cast<size_t>(col)] = width;
    SetColumnWidth(col, 0);
    m_arVisible[static_cast<size_t>(col)] = 0;
  } else {
    SetColumnWidth(col, m_arSavedWidths[static_cast<size_t>(col)]);
    m_arVisible[static_cast<size_t>(col)] = 1;
  }
}

BOOL CGridCtrlSX::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A zero high word and a zero lParam mark a menu choice, as opposed to an accelerator or a
  // control's notice. With 4 columns the accepted ids are 1000 to 1002, that is columns 1 to 3.
  if (m_bChooserEnabled && HIWORD(wParam) == 0 && lParam == 0 && id >= GRIDSX_CHOOSER_BASE + 1 &&
      static_cast<int>(id) <= m_nCols + static_cast<int>(GRIDSX_CHOOSER_BASE) - 1) {
    ToggleColumn(static_cast<int>(id - GRIDSX_CHOOSER_BASE));
    DestroyChooserMenu();
    if (m_hWnd) Invalidate();
  }
  return CGridCtrl::OnCommand(wParam, lParam);
}

// ---- Keys ---------------------------------------------------------------------------------------------

void CGridCtrlSX::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Insert and Delete belong to the record grid (they add and remove records),
  // before the grid's own Ctrl+Insert and Shift+Insert.
  if (key == static_cast<UINT>(VK_INSERT)) {
    NotifyParent(-1, -1, GridNotifyInsertKey);
    return;
  }
  if (key == static_cast<UINT>(VK_DELETE)) {
    NotifyParent(-1, -1, GridNotifyDeleteKey);
    return;
  }
  CGridCtrl::OnKeyDown(key, repeat, flags);
  // Sent after the base class has handled the key, so it names the cell the key led to. It goes
  // out even if the focus cell did not move.
  if (IsValidCell(m_idCurrentCell)) NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, GridNotifySelChanged);
}
