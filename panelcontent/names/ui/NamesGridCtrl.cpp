/*
 * Shows the names of one device's file as grid rows and writes edits, additions and deletions back
 * to that file. Row 0 is the heading, so row r stands for name r - 1 of the file, and the code
 * depends on rows and file staying in the same order. A change loads the file into a local
 * CTPNamesFileInfo, alters its list and saves it. Edits that can change the order, or that are
 * turned down, end in a reload of the grid. Pastes and clears run as a batch that puts off sorting
 * and reloading until the last cell is done.
 */
#include "panelcontent/names/ui/NamesGridCtrl.h"

#include <vector>

#include "grid/GridCellSXNumeric.h"
#include "panelcontent/names/Names.h"
#include "platform/base/MessageBox.h"

BEGIN_MESSAGE_MAP(CTPNamesGridCtrl, CGridCtrlSX)
ON_NOTIFY_REFLECT(GridNotifyInsertKey, &CTPNamesGridCtrl::OnInsertKey)
ON_NOTIFY_REFLECT(GridNotifyDeleteKey, &CTPNamesGridCtrl::OnDeleteKey)
ON_MESSAGE(WM_NAMESGRID_RELOAD, &CTPNamesGridCtrl::OnReloadNames)
END_MESSAGE_MAP()

namespace {

// Upper limit of column 0 in all four kinds; column 1 takes its limit from secondMaximum instead.
constexpr int kNumberMaximum = 255;

// The area number is shown as stored, because firstPlusOne is false. The text sits in column 1, as
// there is no second number.
const NamesGridKind kAreaKind = {1,
                                 "GridAreaNames",
                                 {"Area No.", "Name", nullptr},
                                 false,
                                 0,
                                 false,
                                 1,
                                 "<Edit Area Name Here>",
                                 "Delete Area '%s'?",
                                 "Delete Area Name?",
                                 "Delete these %d Area Names?"};
const NamesGridKind kChannelKind = {2,
                                    "GridChannelNames",
                                    {"Area No.", "Channel No.", "Name"},
                                    true,
                                    255,
                                    false,
                                    2,
                                    "<Edit Channel Name Here>",
                                    "Delete Channel '%s'?",
                                    "Delete Channel Name?",
                                    "Delete these %d Channel Names?"};
// Presets show 1..95 in column 1 and store one less, 0..94. The area number in column 0 is stored
// as shown.
const NamesGridKind kPresetKind = {3,
                                   "GridPresetNames",
                                   {"Area No.", "Preset No.", "Name"},
                                   true,
                                   95,
                                   false,
                                   2,
                                   "<Edit Preset Name Here>",
                                   "Delete Preset '%s'?",
                                   "Delete Preset Name?",
                                   "Delete these %d Preset Names?"};
// Here the first number itself is zero-based: event 1 on screen is stored as 0, and 255 as 254.
const NamesGridKind kEventKind = {4,
                                  "GridEventNames",
                                  {"Event No.", "Name", nullptr},
                                  false,
                                  0,
                                  true,
                                  1,
                                  "<Edit Event Name Here>",
                                  "Delete Event '%s'?",
                                  "Delete Event Name?",
                                  "Delete these %d Event Names?"};

// Shows a number in a numeric cell: the text and the cell's value agree.
void ShowNumber(CGridCtrl* grid, int row, int col, int minimum, int maximum, int value) {
  // The cell must become numeric before it is fetched, or the cast below finds no range and value
  // to set.
  grid->SetCellType(row, col, RUNTIME_CLASS(CGridCellSXNumeric));
  auto* cell = dynamic_cast<CGridCellSXNumeric*>(grid->GetCell(row, col));
  if (!cell) return;
  cell->SetRange(minimum, maximum);
  cell->SetValue(value);
  // The value an edit starts from is the one shown.
  CString text;
  text.Format("%d", value);
  cell->SetText(text);
}

}  // namespace

// The kind is copied, but the copy still points at the caller's strings, so those must outlive the
// grid.
CTPNamesGridCtrl::CTPNamesGridCtrl(CScrollView* view, const NamesGridKind& kind) : m_pView(view), m_kind(kind) {
  EnableColumnChooser(TRUE);
  SetLayoutKey("VeskEdit", m_kind.layoutEntry);
}

// Adds the columns as well as the rows, so a second call on a filled grid would double the
// headings; ReloadNames empties the grid first. Rows are appended in list order, which gives the
// match of row r to name r - 1.
void CTPNamesGridCtrl::LoadNames(const CDeviceInfo& device) {
  m_device = device;
  for (const char* heading : m_kind.columns)
    if (heading) InsertColumn(heading, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
  SetFixedRowCount(1);
  // A column hidden here comes back through the heading's menu, not by a drag.
  SetHiddenColUnhide(FALSE);
  CTPNamesFileInfo info(m_kind.kind);
  info.Load(m_device);
  CTPNames& names = info.GetNames();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    const CTPName* name = names.GetName(i);
    AppendRow(name->GetId(), name->GetFirst(), name->GetSecond(), name->GetName());
  }
  FitColumns();
}

// Stored numbers become shown numbers here, and OnCellEditEnd reverses the step, so the two must
// change together. For a channel with first 3 and second 4 the row shows 3 and 5. At the end the
// read-only flag is taken off the cells of the new row so that they can be edited.
void CTPNamesGridCtrl::AppendRow(int id, int first, int second, const CString& text) {
  CString heading;
  heading.Format("%d", id);
  const int row = InsertRow(heading, -1);
  if (row < 0) return;
  ShowNumber(this, row, 0, 1, kNumberMaximum, m_kind.firstPlusOne ? first + 1 : first);
  if (m_kind.hasSecondNumber) ShowNumber(this, row, 1, 1, m_kind.secondMaximum, second + 1);
  SetCellText(row, m_kind.textColumn, text);
  for (int col = 0; col < GetColumnCount(); ++col)
    SetCellState(row, col, GetCellState(row, col) & ~static_cast<UINT>(GVIS_READONLY));
}

// Within a batch m_bRefused stays set until EndBatch clears it, which holds back repeated
// messages. Outside a batch the callers clear it themselves.
void CTPNamesGridCtrl::RefuseMissingFile() {
  if (m_nBatch > 0 && m_bRefused) return;  // one message for a whole paste
  m_bRefused = true;
  CString text;
  text.Format("The project holds no file \"%s\" for this device, so the names cannot be changed.",
              NamesFileName(m_kind.kind));
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// At 255 names the call returns without a message. Otherwise the new name goes into the loaded
// list first, and the row is built from what AddName returned, so id and numbers on screen are
// those of the file.
void CTPNamesGridCtrl::AddName() {
  CTPNamesFileInfo info(m_kind.kind);
  info.Load(m_device);
  if (info.GetNames().GetSize() >= kMostNames) return;
  // A row the file cannot hold would be lost without a word: refuse it.
  if (!info.IsLoaded()) {
    RefuseMissingFile();
    m_bRefused = false;
    return;
  }
  const CTPName* name = info.AddName(m_kind.newText);
  if (!name) return;
  AppendRow(name->GetId(), name->GetFirst(), name->GetSecond(), name->GetName());
  if (m_hWnd) Invalidate(FALSE);
  info.Save(false);
}

// Works on the whole span of rows from the lowest to the highest selected one. The names are
// loaded before the question is asked, so that a single row can be named in it.
void CTPNamesGridCtrl::DeleteSelectedNames() {
  CTPNamesFileInfo info(m_kind.kind);
  info.Load(m_device);
  CCellRange range;
  GetSelectedCellRange(&range);
  // A range of -1 to -1 gives minRow 0 and a count of -1 - 0 + 1 = 0, which ends the call before
  // any question.
  const int minRow = range.GetMinRow() < 0 ? 0 : range.GetMinRow();
  const int maxRow = range.GetMaxRow();
  const int count = maxRow - minRow + 1;
  if (count <= 0) return;
  CTPNames& names = info.GetNames();
  CString question;
  if (count == 1 && names.GetName(minRow - 1))
    question.Format(m_kind.deleteOne, names.GetName(minRow - 1)->GetName().GetString());
  else if (count == 1)
    question = m_kind.deleteUnnamed;
  else
    question.Format(m_kind.deleteSeveral, count);
  if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
  // From the bottom up, because a deletion shifts what follows it. For rows 2 to 4 the names 3, 2
  // and 1 go in that order, and the indexes still to come stay valid. A row without a name is
  // passed over.
  for (int row = maxRow; row >= minRow; --row) {
    const CTPName* name = names.GetName(row - 1);
    if (!name) continue;
    const int id = name->GetId();
    DeleteRow(row);
    info.DeleteName(id);
  }
  if (m_hWnd) Invalidate(FALSE);
  info.Save(false);
}

// The numeric columns return 0; their bounds come from the range that ShowNumber sets.
int CTPNamesGridCtrl::CellTextLimit(int /*row*/, int col) const {
  return col == m_kind.textColumn ? CTPName::kMaxTextLength : 0;
}

// Turns one edited cell into a change of name row - 1. The new value is tried on a copy first, so
// a clash of numbers leaves the loaded name and the file as they were. A text edit keeps the order
// and needs no reload; a number edit may move the name, so it sorts and reloads.
void CTPNamesGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrlSX::OnCellEditEnd(row, col, text);
  if (row <= 0) return;
  CTPNamesFileInfo info(m_kind.kind);
  info.Load(m_device);
  if (!info.IsLoaded()) {
    // The file went away under the grid: say so and show what the project holds.
    RefuseMissingFile();
    if (m_nBatch == 0) m_bRefused = false;
    ScheduleReload();
    return;
  }
  CTPNames& names = info.GetNames();
  CTPName* name = names.GetName(row - 1);
  if (!name) return;
  CTPName copy(*name);
  bool numeric = false;
  if (col == 0 || (col == 1 && m_kind.hasSecondNumber)) {
    const auto* cell = dynamic_cast<const CGridCellSXNumeric*>(GetCell(row, col));
    if (!cell) return;
    // Back from shown to stored: an event typed as 7 is kept as 6, while an area typed as 7 stays
    // 7.
    const int value = cell->GetValue();
    if (col == 0)
      copy.SetFirst(m_kind.firstPlusOne ? value - 1 : value);
    else
      copy.SetSecond(value - 1);
    numeric = true;
  } else if (col == m_kind.textColumn) {
    copy.SetName(GetCellText(row, col));
  } else {
    return;
  }
  // Two names with the same numbers: nothing is stored and the rows show the file again.
  const CTPName* same = names.FindPair(copy);
  // The search also meets the edited name itself when its numbers have not changed, hence the
  // comparison of ids.
  if (same && same->GetId() != copy.GetId()) {
    ScheduleReload();
    return;
  }
  name->Assign(copy);
  // Within a paste the rows keep the file's order until it ends, so that each
  // pasted cell reaches the name its row shows.
  if (numeric && m_nBatch == 0) names.Sort();
  info.Save(false);
  if (!numeric) return;
  if (m_nBatch > 0)
    m_bSortPending = true;
  else
    ScheduleReload();
}

void CTPNamesGridCtrl::OnCellToggled(const CCellID* /*cell*/) {}

// The cells pasted by the base class arrive in OnCellEditEnd while m_nBatch is above zero, which
// is what makes it put off the sort.
BOOL CTPNamesGridCtrl::PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted) {
  BeginBatch();
  const BOOL pasted = CGridCtrlSX::PasteFromClipboard(row, col, text, selectPasted);
  EndBatch();
  return pasted;
}

void CTPNamesGridCtrl::ClearSelectedText() {
  BeginBatch();
  CGridCtrlSX::ClearSelectedText();
  EndBatch();
}

// Only the outermost batch does the pending work. The sorted list has to be saved before
// ReloadNames, which reads the file again and would otherwise show the old order.
void CTPNamesGridCtrl::EndBatch() {
  if (--m_nBatch > 0) return;
  m_nBatch = 0;
  if (m_bSortPending) {
    CTPNamesFileInfo info(m_kind.kind);
    info.Load(m_device);
    info.GetNames().Sort();
    info.Save(false);
  }
  if (m_bSortPending || m_bReloadPending) ReloadNames();
  m_bSortPending = m_bReloadPending = m_bRefused = false;
}

// In a batch the request is just noted. With a window one message is posted, however many requests
// come before it arrives; if posting fails, or there is no window, the reload happens at once.
void CTPNamesGridCtrl::ScheduleReload() {
  if (m_nBatch > 0) {
    m_bReloadPending = true;
  } else if (m_hWnd && ::IsWindow(m_hWnd)) {
    if (!m_bReloadPosted) m_bReloadPosted = PostMessage(WM_NAMESGRID_RELOAD) != FALSE;
    if (!m_bReloadPosted) ReloadNames();
  } else {
    ReloadNames();
  }
}

LRESULT CTPNamesGridCtrl::OnReloadNames(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  // Cleared before the reload, so that a request made while it runs can post a new message.
  m_bReloadPosted = false;
  ReloadNames();
  return 0;
}

// Emptying the grid loses the user's column widths, so they are read beforehand. They are put back
// only if the column count is the same again, since they are matched by position.
void CTPNamesGridCtrl::ReloadNames() {
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(GetColumnCount()));
  for (int col = 0; col < GetColumnCount(); ++col) widths.push_back(GetColumnWidth(col));
  DeleteAllItems();
  LoadNames(m_device);
  if (static_cast<int>(widths.size()) == GetColumnCount())
    for (int col = 0; col < GetColumnCount(); ++col) SetColumnWidth(col, widths[static_cast<size_t>(col)]);
  if (m_hWnd) Invalidate(FALSE);
}

void CTPNamesGridCtrl::OnInsertKey(NMHDR* /*header*/, LRESULT* result) {
  AddName();
  *result = 0;
}

void CTPNamesGridCtrl::OnDeleteKey(NMHDR* /*header*/, LRESULT* result) {
  DeleteSelectedNames();
  *result = 0;
}

CTPAreaNamesGridCtrl::CTPAreaNamesGridCtrl(CScrollView* view) : CTPNamesGridCtrl(view, kAreaKind) {}
CTPChannelNamesGridCtrl::CTPChannelNamesGridCtrl(CScrollView* view) : CTPNamesGridCtrl(view, kChannelKind) {}
CTPPresetNamesGridCtrl::CTPPresetNamesGridCtrl(CScrollView* view) : CTPNamesGridCtrl(view, kPresetKind) {}
CTPEventNamesGridCtrl::CTPEventNamesGridCtrl(CScrollView* view) : CTPNamesGridCtrl(view, kEventKind) {}
