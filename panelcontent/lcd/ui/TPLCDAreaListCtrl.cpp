/*
 * Lists areas as rows of number and name and keeps the area number as each row's item data.
 * FillAreas sets the two ids that AppendRow uses to look up names, so it has to run before AddArea
 * for the names to match the wanted device. Sorting moves rows about, so finding, removing and
 * selecting go through FindAreaIndex, which compares item data instead of trusting a row's
 * position.
 */
#include "panelcontent/lcd/ui/TPLCDAreaListCtrl.h"

#include <algorithm>
#include <cstring>

#include "panelcontent/lcd/TPLCDNames.h"

BEGIN_MESSAGE_MAP(CTPLCDAreaListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CTPLCDAreaListCtrl::OnColumnClick)
END_MESSAGE_MAP()

namespace {

struct SortContext {
  const CTPLCDAreaListCtrl* list;
  bool ascending;
};

// SortItems passes the rows' item data, so a and b are area numbers and 2 sorts before 10, which a
// text comparison would reverse.
int CompareAreas(LPARAM a, LPARAM b, LPARAM data) {
  const auto* c = reinterpret_cast<const SortContext*>(data);
  const int order = a < b ? -1 : a > b ? 1 : 0;
  return c->ascending ? order : -order;
}

// SortItemsEx passes row indexes instead of item data, which is what lets the names be read from
// column 1. strcmp compares bytes, so upper case sorts before lower case.
int CompareNames(LPARAM a, LPARAM b, LPARAM data) {
  const auto* c = reinterpret_cast<const SortContext*>(data);
  const int order = std::strcmp(c->list->GetItemText(static_cast<int>(a), 1), c->list->GetItemText(static_cast<int>(b), 1));
  const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
  return c->ascending ? sign : -sign;
}

}  // namespace

CTPLCDAreaListCtrl::~CTPLCDAreaListCtrl() {
  if (m_hWnd) DestroyWindow();
}

void CTPLCDAreaListCtrl::AddColumns() {
  // The flag keeps a second FillAreas or AddArea from inserting the two columns again.
  if (m_columns) return;
  RECT client;
  GetClientRect(&client);
  InsertColumn(0, "Num", LVCFMT_LEFT, 35);
  // The name column gets the client width less 35 for "Num" and 16 left free: 186 pixels give 135.
  InsertColumn(1, "Name", LVCFMT_LEFT, static_cast<int>(client.right - client.left) - 51);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_columns = true;
}

int CTPLCDAreaListCtrl::AppendRow(int area) {
  CString number, name;
  number.Format("%d", area);
  CTPLCDNames::GetAreaName(m_id1, m_id2, &name, area);
  const int row = InsertItem(GetItemCount(), number);
  if (row < 0) return row;
  SetItemText(row, 1, name);
  SetItemData(row, static_cast<DWORD_PTR>(area));
  return row;
}

void CTPLCDAreaListCtrl::FillAreas(int mode, int id1, int id2, int from, int to) {
  m_mode = mode;
  m_id1 = id1;
  m_id2 = id2;
  DeleteAllItems();
  AddColumns();
  if (from < 0 || to < 0 || mode != 0) return;
  // The bounds may come in either order: 5 and 2 list areas 2, 3 and 4, while equal bounds list
  // nothing.
  for (int area = std::min(from, to); area < std::max(from, to); ++area) AppendRow(area);
}

bool CTPLCDAreaListCtrl::FindAreaIndex(int area, int* index) const {
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row) {
    if (static_cast<int>(GetItemData(row)) != area) continue;
    if (index) *index = row;
    return true;
  }
  return false;
}

bool CTPLCDAreaListCtrl::HasArea(int area) const { return FindAreaIndex(area, nullptr); }

// An area already listed is refused; a new one goes to the end, whatever column the list was last
// sorted by.
bool CTPLCDAreaListCtrl::AddArea(int area) {
  if (HasArea(area)) return false;
  AddColumns();
  return AppendRow(area) >= 0;
}

bool CTPLCDAreaListCtrl::RemoveArea(int area) {
  int row = -1;
  return FindAreaIndex(area, &row) && DeleteItem(row);
}

bool CTPLCDAreaListCtrl::SelectArea(int area) {
  int row = -1;
  if (!FindAreaIndex(area, &row)) return false;
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(row, FALSE);
  return true;
}

bool CTPLCDAreaListCtrl::ClearSelection() {
  const int count = GetItemCount();
  for (int row = 0; row < count; ++row) SetItemState(row, 0, LVIS_SELECTED);
  return true;
}

// m_next remembers the row reached, not the area, so rows should not be removed or sorted between
// this call and the GetNextSelectedArea calls that follow.
int CTPLCDAreaListCtrl::GetFirstSelectedArea() {
  m_next = GetNextItem(-1, LVNI_SELECTED);
  return m_next < 0 ? -1 : static_cast<int>(GetItemData(m_next));
}

int CTPLCDAreaListCtrl::GetNextSelectedArea() {
  // Once the end is reached the walk stays there; passing -1 on to GetNextItem would start again
  // from the top.
  if (m_next < 0) return -1;
  m_next = GetNextItem(m_next, LVNI_SELECTED);
  return m_next < 0 ? -1 : static_cast<int>(GetItemData(m_next));
}

void CTPLCDAreaListCtrl::SortColumn(int column) {
  if (column < 0 || column > 1) return;
  // The context can live on the stack because the sort is finished when the call returns.
  SortContext context{this, m_ascending[column]};
  if (column == 0)
    SortItems(CompareAreas, reinterpret_cast<DWORD_PTR>(&context));
  else
    SortItemsEx(CompareNames, reinterpret_cast<DWORD_PTR>(&context));
  // Each column has its own direction, turned after the sort: the first click sorts ascending, the
  // second descending.
  m_ascending[column] = !m_ascending[column];
  const int first = GetNextItem(-1, LVNI_SELECTED);
  if (first < 0) return;
  SetItemState(first, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EnsureVisible(first, FALSE);
}

void CTPLCDAreaListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  const auto* view = reinterpret_cast<const NMLISTVIEW*>(header);
  if (view) SortColumn(view->iSubItem);
  if (result) *result = 0;
}
