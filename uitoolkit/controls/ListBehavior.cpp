/*
 * Adds column handling to a list control: stored and automatic widths, a subclassed header with a
 * sort arrow, cell hit testing, and copying or moving rows. Most width and column work starts with
 * IsReport, which also fails while the list has no window, so calls made too early do nothing.
 * Widths travel as one comma-separated profile string, written by SaveColumnWidths and read back
 * field by field. OnHeaderNotify takes the header's notifications and applies the sizing lock,
 * sort state and minimum width that the other methods share.
 */
#include "uitoolkit/controls/ListBehavior.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/ResourceSwitch.h"
#include "uitoolkit/core/ToolkitResources.h"

CKTListBehavior::CKTListBehavior(CListCtrl* list)
    : m_pList(list),
      m_nMaxColWidth(GetSystemMetrics(SM_CXFULLSCREEN)),
      m_clrText(GetSysColor(COLOR_WINDOWTEXT)),
      m_clrBack(GetSysColor(COLOR_WINDOW)) {}

CKTListBehavior::~CKTListBehavior() = default;

// The view types are values within the mask, not single flags: list view is 3 and contains
// report's bit 1, so the masked value must be compared whole.
BOOL CKTListBehavior::IsReport() const {
  return m_pList && m_pList->m_hWnd && (m_pList->GetStyle() & LVS_TYPEMASK) == LVS_REPORT ? TRUE : FALSE;
}

// True only once SubclassHeader has attached m_header to the header the list has now; the sort
// arrow calls depend on it.
BOOL CKTListBehavior::HeaderIsFlat() const {
  HWND header = m_pList && m_pList->m_hWnd ? reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER)) : nullptr;
  return header && header == m_header.m_hWnd ? TRUE : FALSE;
}

void CKTListBehavior::SetSortImage(int column, BOOL ascending) {
  if (HeaderIsFlat()) m_header.SetSortImage(column, ascending);
}

CString CKTListBehavior::ReadWidths() const {
  CKTProfileStore store(HKEY_CURRENT_USER);
  return store.GetProfileString(m_strSection, m_strEntry, m_strDefault);
}

// Walks the fields to the one wanted: in "120,80,60," index 1 gives 80. A missing field gives 0,
// while -1 means the list is not in report view.
int CKTListBehavior::GetStoredColumnWidth(int index) {
  if (!IsReport()) return -1;
  const CString widths = ReadWidths();
  const char* p = widths.GetString();
  for (int field = 0; *p; ++field) {
    const char* end = std::strchr(p, ',');
    const CString text = end ? CString(p, static_cast<int>(end - p)) : CString(p);
    if (field == index) return std::atoi(text.GetString());
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

void CKTListBehavior::RestoreColumnWidth(int index) {
  if (!IsReport()) return;
  m_pList->SetColumnWidth(index, GetStoredColumnWidth(index));
}

void CKTListBehavior::RestoreColumnWidths() {
  if (!IsReport()) return;
  const int count = GetColumnCount();
  for (int i = 0; i < count; ++i) RestoreColumnWidth(i);
}

// Call this while the list window still exists, since the widths are read from it. Each width ends
// in a comma, and the reader stops at the empty rest after the last one.
void CKTListBehavior::SaveColumnWidths() {
  if (!IsReport()) return;
  CString widths;
  const int count = GetColumnCount();
  for (int i = 0; i < count; ++i) {
    CString one;
    one.Format("%d,", m_pList->GetColumnWidth(i));
    widths += one;
  }
  CKTProfileStore store(HKEY_CURRENT_USER);
  store.WriteProfileString(m_strSection, m_strEntry, widths);
}

// A negative column sizes all of them. Each gets the wider of its contents and its heading, kept
// within the minimum and maximum; the maximum wins if the two conflict.
void CKTListBehavior::AutoSizeColumn(int column) {
  if (!IsReport()) return;
  // Drawing stays off while widths change, so the list does not repaint at each step. It must be
  // turned on again below, and the Invalidate then shows what was held back.
  m_pList->SendMessage(WM_SETREDRAW, FALSE);
  const int first = column < 0 ? 0 : column;
  const int last = column < 0 ? GetColumnCount() - 1 : column;
  HWND header = reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER));
  for (int c = first; c <= last; ++c) {
    m_pList->SetColumnWidth(c, LVSCW_AUTOSIZE);
    const int w = m_pList->GetColumnWidth(c);
    char text[257] = {};
    LVCOLUMN lvc;
    lvc.mask = LVCF_TEXT;
    lvc.pszText = text;
    lvc.cchTextMax = 256;
    m_pList->GetColumn(c, &lvc);
    HDC dc = GetDC(header);
    // The heading is measured in the header's own font, as a fresh device context would use
    // another. The old font goes back before the release.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(header, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(header, dc);
    // A heading 70 pixels wide needs 82, or 106 when it also carries the sort arrow.
    int h = size.cx + 12;
    if (HeaderIsFlat() && m_header.IsSortArrowShown() && m_header.GetSortColumn() == c) h += 24;
    const int width = std::min(std::max({w, h, m_nMinColWidth}), m_nMaxColWidth);
    m_pList->SetColumnWidth(c, width);
  }
  m_pList->SendMessage(WM_SETREDRAW, TRUE);
  m_pList->Invalidate(TRUE);
}

// Null names fall back to resource strings. The widths are restored at once and only for columns
// that exist, so add the columns before calling this.
void CKTListBehavior::SetColumnWidthsKey(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  CKTResourceSwitch resources;
  EnsureKTControlResources();
  m_strSection = section ? CString(section) : AfxLoadString(kIdsSettingsSection);
  m_strEntry = entry ? CString(entry) : AfxLoadString(kIdsKTColumnInfo);
  m_strDefault = defaultValue ? defaultValue : "";
  m_bSaveWidthsOnDestroy = TRUE;
  RestoreColumnWidths();
}

// Works once: while m_header is attached, a second call returns FALSE and changes nothing.
BOOL CKTListBehavior::SubclassHeader(BOOL bold) {
  if (!m_pList || !m_pList->m_hWnd || m_header.m_hWnd) return FALSE;
  HWND header = reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER));
  if (!header || !m_header.SubclassWindow(header)) return FALSE;
  m_header.InitializeHeader(bold);
  return TRUE;
}

// Leaves the rows as they are; OnHeaderNotify calls it after updating the arrow and ignores the
// result.
BOOL CKTListBehavior::SortList(int /*column*/, BOOL /*ascending*/) { return TRUE; }

// Adds to the styles already set, so it cannot turn one off.
void CKTListBehavior::SetExtendedStyle(DWORD styles) {
  if (!m_pList || !m_pList->m_hWnd) return;
  m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | styles);
}

DWORD CKTListBehavior::GetExtendedStyle() {
  return m_pList && m_pList->m_hWnd ? m_pList->GetExtendedStyle() : 0;
}

void CKTListBehavior::LockColumnSizing(BOOL lock) { m_bLockColumnSizing = lock; }

// Outside report view the list's own hit test answers and the column stays 0. In report view a
// miss gives -1.
int CKTListBehavior::HitTestEx(POINT point, int* column) {
  if (column) *column = 0;
  if (!m_pList || !m_pList->m_hWnd) return -1;
  if (!IsReport()) return m_pList->HitTest(point);
  const int top = m_pList->GetTopIndex();
  const int last = std::min(top + m_pList->GetCountPerPage(), m_pList->GetItemCount());
  const int columns = GetColumnCount();
  for (int row = top; row < last; ++row) {
    RECT r;
    if (!m_pList->GetItemRect(row, &r, LVIR_BOUNDS)) continue;
    if (point.y < r.top || point.y >= r.bottom) continue;
    // The row's left edge already includes horizontal scrolling, so the widths can simply be added
    // up from it. A shared edge goes to the left column: with widths 100 and 50 from 0, x = 100 is
    // column 0 and 101 is column 1.
    int x = r.left;
    for (int c = 0; c < columns; ++c) {
      const int w = m_pList->GetColumnWidth(c);
      if (point.x >= x && point.x <= x + w) {
        if (column) *column = c;
        return row;
      }
      x += w;
    }
  }
  return -1;
}

// A width of -1 copies the last column's width, or gives 0 when there is none yet.
int CKTListBehavior::AddColumn(LPCTSTR text, int width, int format) {
  if (!IsReport()) return -1;
  const int count = GetColumnCount();
  if (width == -1) width = count > 0 ? m_pList->GetColumnWidth(count - 1) : 0;
  const int index = m_pList->InsertColumn(count, text, format, width);
  if (index >= 0 && HeaderIsFlat()) m_header.Invalidate(TRUE);
  return index;
}

// Both arrays need count entries. A failure stops the loop but leaves the columns already added in
// place.
BOOL CKTListBehavior::AddColumnsFromResources(int count, const int* widths, const UINT* stringIds) {
  for (int i = 0; i < count; ++i)
    if (AddColumn(AfxLoadString(stringIds[i]), widths[i], LVCFMT_LEFT) < 0) return FALSE;
  return TRUE;
}

BOOL CKTListBehavior::AddColumns(int count, const int* widths, const LPCTSTR* texts) {
  for (int i = 0; i < count; ++i)
    if (AddColumn(texts[i], widths[i], LVCFMT_LEFT) < 0) return FALSE;
  return TRUE;
}

void CKTListBehavior::SetListColors(COLORREF text, COLORREF background) {
  m_clrText = text;
  m_clrBack = background;
  if (m_pList && m_pList->m_hWnd) m_pList->Invalidate(TRUE);
}

int CKTListBehavior::GetColumnCount() {
  if (!m_pList || !m_pList->m_hWnd) return 0;
  HWND header = reinterpret_cast<HWND>(m_pList->SendMessage(LVM_GETHEADER));
  return header ? static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// Copies the texts only, not images or item data. Inserting above the source pushes it down by
// one: from 5 to 2, the other columns are read from row 6. The first text is fetched before that
// shift.
BOOL CKTListBehavior::CopyRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || !m_pList || !m_pList->m_hWnd) return FALSE;
  const int source = to < from ? from + 1 : from;
  const CString first = m_pList->GetItemText(from, 0);
  if (m_pList->InsertItem(to, first) < 0) return FALSE;
  const int columns = GetColumnCount();
  for (int c = 1; c < columns; ++c) m_pList->SetItemText(to, c, m_pList->GetItemText(source, c));
  return TRUE;
}

// The target is a position in the list before the move. From 2 to 5, the copy goes in at 5 and
// deleting row 2 leaves it at 4.
BOOL CKTListBehavior::MoveRow(int from, int to) {
  if (!CopyRow(from, to)) return FALSE;
  return m_pList->DeleteItem(to < from ? from + 1 : from);
}

BOOL CKTListBehavior::OnHeaderNotify(NMHDR* notification, LRESULT* result) {
  switch (notification->code) {
    case HDN_BEGINTRACK:
    case HDN_DIVIDERDBLCLICK:
      // A TRUE result stops the header from starting a drag; the double-click that would fit the
      // column is refused as well.
      if (m_bLockColumnSizing) {
        *result = TRUE;
        return TRUE;
      }
      break;
    case HDN_ITEMCLICK: {
      if (!HeaderIsFlat() || notification->hwndFrom != m_header.m_hWnd) break;
      auto* nm = reinterpret_cast<NMHEADER*>(notification);
      BOOL ascending;
      // A left click sorts a new column ascending and reverses the current one; a right click
      // takes the direction the header already holds.
      if (nm->iButton == 0)
        ascending = nm->iItem != m_nSortColumn || !m_bSortAscending;
      else if (nm->iButton == 1)
        ascending = m_header.GetSortDirection() != 0;
      else
        break;
      m_nSortColumn = nm->iItem;
      m_bSortAscending = ascending;
      m_header.SetSortImage(m_nSortColumn, m_bSortAscending);
      SortList(m_nSortColumn, m_bSortAscending);
      break;
    }
    case HDN_ITEMCHANGING:
    case HDN_ENDTRACK: {
      auto* nm = reinterpret_cast<NMHEADER*>(notification);
      // The width field counts only when the mask names it, and the item pointer may be null. The
      // proposed width is raised in the notification itself.
      if (nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < m_nMinColWidth)
        nm->pitem->cxy = m_nMinColWidth;
      break;
    }
    default:
      break;
  }
  return FALSE;
}

// The list does not take ownership of the font, so the toolkit's font must outlive its use there.
void CKTListBehavior::UpdateFont() {
  if (!m_bUseToolkitFont || !m_pList || !m_pList->m_hWnd) return;
  const auto font = reinterpret_cast<WPARAM>(static_cast<HFONT>(ktAfxData->m_font));
  if (ktAfxData->m_bWin95)
    m_pList->PostMessage(WM_SETFONT, font, TRUE);
  else
    m_pList->SendMessage(WM_SETFONT, font, TRUE);
}
