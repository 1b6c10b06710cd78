/*
 * Builds the list of goto targets, fixed entries first and then the device's page files, and sorts
 * it by goto code. Each row's item data holds its code, which selection, lookup and the first
 * column's sort use; the other columns sort by the text shown. SortColumn serves both FillList and
 * heading clicks and flips a direction flag per column, so FillList's own sort counts as the first
 * click on "Num". Since sorting moves rows, a row index must not be kept across it.
 */
#include "pageeditor/ui/TPPageListCtrl.h"

#include <cstring>

#include "pageeditor/TPPageStat.h"

BEGIN_MESSAGE_MAP(CTPPageListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CTPPageListCtrl::OnColumnClick)
END_MESSAGE_MAP()

const CTPPageListCtrl::FixedTarget CTPPageListCtrl::kFixedTargets[kFixedTargetCount] = {
    {0xFFFF, "No Page Selected"},
    {0x0000, "Start Page"},
    {0xFFFE, "Previous Page"},
    {0xFFFD, "Utils"},
    {0xFFFC, "About"},
    {0xFFFB, "Panel Stats"},
    {0xFFFA, "Programmer"},
    {0xFFF9, "Preset Panel"},
    {0xFFF8, "Netmon"},
    {0xFFF7, "Clock"},
    {0xFFF6, "FileView"},
    {0xFFF5, "LCD Settings"},
    {0xFFF4, "Breaker Trip"},
    {0xFFF3, "Load Current Display"},
    {0xFFF2, "Touch Overlay Setup"},
    {0xFFF1, "Power"},
    {0xFFF0, "Event Edit"},
    {0xFFEF, "Comms Settings"},
    {0xFFEE, "Logon"},
    {0xFFED, "Startup Settings"},
    {0xFFEC, "Page Configuration"},
    {0xFFEB, "DMX Scene Edit"},
};

namespace {

constexpr int kColumns = 3;

// What a sort compares: the list and the column, and the direction.
struct SortContext {
  const CTPPageListCtrl* list;
  int column;
  bool ascending;
};

// Moves two codes to the end of the order: 0x0000 becomes 0xFFFF, just past 0xFFFE, and 0xFFFF
// becomes 0x10000. Page 12 thus comes before 0xFFEB, and that before the start page.
int SortKey(int code) {
  if (code == CTPPageListCtrl::kStartPage) return 0xFFFF;
  if (code == CTPPageListCtrl::kNoPage) return 0x10000;
  return code;
}

// The first column: the rows' goto codes (their item data).
int CompareRowCodes(LPARAM a, LPARAM b, LPARAM data) {
  const auto* context = reinterpret_cast<const SortContext*>(data);
  const int order = CTPPageListCtrl::CompareCodes(static_cast<int>(a), static_cast<int>(b));
  return context->ascending ? order : -order;
}

// The text columns, byte by byte; SortItemsEx hands over row indices.
int CompareRowTexts(LPARAM a, LPARAM b, LPARAM data) {
  const auto* c = reinterpret_cast<const SortContext*>(data);
  const CString ta = c->list->GetItemText(static_cast<int>(a), c->column);
  const CString tb = c->list->GetItemText(static_cast<int>(b), c->column);
  const int order = std::strcmp(ta, tb);
  // Only the sign of strcmp's result is defined, so it is reduced to -1, 0 or 1 before it is
  // negated.
  const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
  return c->ascending ? sign : -sign;
}

}  // namespace

CTPPageListCtrl::~CTPPageListCtrl() {
  // Destroying the window here, and not in the base destructor, lets its last messages still reach
  // this class.
  if (m_hWnd) DestroyWindow();
}

int CTPPageListCtrl::CompareCodes(int a, int b) {
  const int ka = SortKey(a), kb = SortKey(b);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

int CTPPageListCtrl::AddRow(int code, const char* number, const char* name, const char* title) {
  const int row = InsertItem(GetItemCount(), number);
  if (row < 0) return row;
  SetItemData(row, static_cast<DWORD_PTR>(code));
  SetItemText(row, 1, name);
  if (title && *title) SetItemText(row, 2, title);
  return row;
}

void CTPPageListCtrl::FillList(int deviceCode, int box, int mode) {
  m_deviceCode = deviceCode;
  m_box = box;
  m_mode = mode;
  DeleteAllItems();
  // Columns are removed from the front until none is left, so a refill does not add a second set.
  while (DeleteColumn(0)) {
  }
  RECT client;
  GetClientRect(&client);
  const int width = static_cast<int>(client.right - client.left);
  InsertColumn(0, "Num", LVCFMT_LEFT, 40);
  InsertColumn(1, "Name / File Name", LVCFMT_LEFT, (width - 55) / 3);
  // A client width of 355 gives 40, 100 and 200 here, which leaves 15 pixels free.
  InsertColumn(2, "Description / Title", LVCFMT_LEFT, (2 * width - 110) / 3);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  if (mode == kUtilsOnly) {
    AddRow(kUtils, "", "Utils", nullptr);
  } else {
    for (const FixedTarget& target : kFixedTargets) AddRow(target.code, "", target.name, nullptr);
  }
  const CTPPageStat stat;
  const int count = stat.CountPageFiles(deviceCode, box);
  for (int n = 0; n < count; ++n) {
    CString name, title, number;
    if (!stat.GetPageFileName(deviceCode, box, &name, n)) continue;
    if (!stat.GetPageTitle(deviceCode, box, &title, n)) title.Empty();
    int page = 0;
    if (stat.GetPageNumber(deviceCode, box, n, &page)) {
      number.Format("#%d", page);
    } else {
      // A file without a readable number keeps an empty first column and sorts with code 0, beside
      // "Start Page".
      page = 0;
    }
    AddRow(page, number, name, title);
  }
  SortColumn(0);
  // The widths above cut the page names and the headings in a list of the
  // usual width: each column is widened to its longest text and its heading,
  // and the last one takes the rest of the list's width.
  for (int column = 0; column < 2; ++column) {
    const int given = GetColumnWidth(column);
    SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    // Autosizing may also narrow a column; the width given at insertion is the lower bound.
    if (GetColumnWidth(column) < given) SetColumnWidth(column, given);
  }
  SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
}

bool CTPPageListCtrl::GetSelectedPage(int* code) const {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return false;
  int value = static_cast<int>(GetItemData(row));
  // The row stores kUtils so that SelectUtilsPage finds it, yet callers get kNoPage in this mode.
  if (m_mode == kUtilsOnly && value == kUtils) value = kNoPage;
  if (code) *code = value;
  return true;
}

bool CTPPageListCtrl::SelectPage(int code) {
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row) {
    if (static_cast<int>(GetItemData(row)) != code) continue;
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(row, FALSE);
    return (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  }
  return false;
}

void CTPPageListCtrl::SortColumn(int column) {
  if (column < 0 || column >= kColumns) return;
  const int selected = GetNextItem(-1, LVNI_SELECTED);
  // Code and name are saved before the sort, since the selected index may belong to another row
  // afterwards.
  const DWORD_PTR selectedCode = selected >= 0 ? GetItemData(selected) : 0;
  const CString selectedName = selected >= 0 ? GetItemText(selected, 1) : CString();
  // The context lives on the stack, which is enough because both sort calls finish before they
  // return.
  SortContext context{this, column, m_ascending[column]};
  if (column == 0)
    SortItems(CompareRowCodes, reinterpret_cast<DWORD_PTR>(&context));
  else
    SortItemsEx(CompareRowTexts, reinterpret_cast<DWORD_PTR>(&context));
  m_ascending[column] = !m_ascending[column];
  if (selected < 0) return;
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row) {
    // The code alone may match several rows, as files without a number share 0 with "Start Page".
    if (GetItemData(row) == selectedCode && GetItemText(row, 1) == selectedName) {
      SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      EnsureVisible(row, FALSE);
      break;
    }
  }
}

void CTPPageListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
  if (view) SortColumn(view->iSubItem);
  if (result) *result = 0;
}
