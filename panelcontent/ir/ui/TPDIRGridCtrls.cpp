/*
 * Shows and edits a device's IR components, models and operations in three grids with a shared
 * base. The grids hold no database between calls: a handler reads it for m_device, changes a
 * record and saves it. Row 0 is the heading and row r stands for record r - 1, so grid and
 * database must keep the same order; a changed number therefore sorts the records and reloads the
 * grid. Pasting and clearing run as a batch, in which sorting and reloading wait until the
 * outermost call ends.
 */
#include "panelcontent/ir/ui/TPDIRGridCtrls.h"

#include <algorithm>
#include <vector>

#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "panelcontent/ir/IROptionLists.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/base/MessageBox.h"
#include "platform/framework/View.h"
#include "project/document/KestruneDoc.h"

namespace {

// ScheduleReload posts this to the grid's own window, so that the reload runs from the message
// loop and not inside the edit that asked for it.
constexpr UINT WM_IRGRID_RELOAD = WM_APP + 0x122;
constexpr DWORD kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// Changes only the read-only bit and keeps the cell's other state bits as they were.
void Editable(CGridCtrl* grid, int row, int col, bool editable) {
  const UINT state = grid->GetCellState(row, col);
  grid->SetCellState(row, col, editable ? state & ~static_cast<UINT>(GVIS_READONLY) : state | GVIS_READONLY);
}

// The type is set before the cell is fetched, because the cast succeeds only on a numeric cell. If
// it fails, the cell gets no range or value.
void ShowNumber(CGridCtrl* grid, int row, int col, int minimum, int maximum, int value) {
  grid->SetCellType(row, col, RUNTIME_CLASS(CGridCellSXNumeric));
  auto* cell = dynamic_cast<CGridCellSXNumeric*>(grid->GetCell(row, col));
  if (!cell) return;
  cell->SetRange(minimum, maximum);
  cell->SetValue(value);
  cell->SetText(CString::Formatted("%d", value));  // an edit starts from the value shown
  Editable(grid, row, col, true);
}

void ShowText(CGridCtrl* grid, int row, int col, const CString& text) {
  grid->SetCellText(row, col, text);
  Editable(grid, row, col, true);
}

// Option i pairs texts[i] with values[i], so both arrays must run in the same order. Returns null
// when the cell is not a combo cell.
CGridCellSXCombo* ShowCombo(CGridCtrl* grid, int row, int col, const CStringArray& texts, const CDWordArray& values,
                            int value) {
  grid->SetCellType(row, col, RUNTIME_CLASS(CGridCellSXCombo));
  auto* cell = dynamic_cast<CGridCellSXCombo*>(grid->GetCell(row, col));
  if (!cell) return nullptr;
  cell->SetOptions(&texts, &values);
  bool known = false;
  // Compared as DWORD: a value of -1 matches only an option stored as 4294967295.
  for (INT_PTR i = 0; i < values.GetSize(); ++i) known = known || values[i] == static_cast<DWORD>(value);
  // A value no option has (a component without a model) shows an empty cell.
  if (!known) cell->SetText("");
  cell->SetValue(value);
  Editable(grid, row, col, true);
  return cell;
}

// Any nonzero value counts as on. With readOnly false the cell's state is left alone rather than
// made editable.
void ShowOnOff(CGridCtrl* grid, int row, int col, int on, bool readOnly) {
  grid->SetCellType(row, col, RUNTIME_CLASS(CGridCellSXOnOff));
  auto* cell = dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(row, col));
  if (!cell) return;
  cell->SetOnText("Yes");
  cell->SetOffText("No");
  cell->SetState(on != 0 ? 1 : 0);
  if (readOnly) Editable(grid, row, col, false);
}

// Gives -1 when the cell is not numeric; callers store or clamp that like any other number.
int NumericValue(CGridCtrl* grid, int row, int col) {
  const auto* cell = dynamic_cast<const CGridCellSXNumeric*>(grid->GetCell(row, col));
  return cell ? cell->GetValue() : -1;
}

int ComboValue(CGridCtrl* grid, int row, int col) {
  const auto* cell = dynamic_cast<const CGridCellSXCombo*>(grid->GetCell(row, col));
  return cell ? cell->GetValue() : -1;
}

void AppendComponentRow(CGridCtrl* grid, const CTPDIRFileInfo& info, const CTPDIRComponent& c, int row = -1);

}  // namespace

// ---- The shared part ----

BEGIN_MESSAGE_MAP(CTPDIRGridCtrl, CGridCtrlSX)
ON_NOTIFY_REFLECT(GridNotifyInsertKey, &CTPDIRGridCtrl::OnInsertKey)
ON_NOTIFY_REFLECT(GridNotifyDeleteKey, &CTPDIRGridCtrl::OnDeleteKey)
ON_MESSAGE(WM_IRGRID_RELOAD, &CTPDIRGridCtrl::OnReloadMessage)
END_MESSAGE_MAP()

CTPDIRGridCtrl::CTPDIRGridCtrl(CScrollView* view, const char* layoutEntry) : m_pView(view) {
  EnableColumnChooser(TRUE);
  SetLayoutKey("DIRSettings", layoutEntry);
}

// Runs on every load, also after ReloadKeepingWidths has emptied the grid, so it always starts
// from no columns of its own. The fixed row makes row 0 the heading, which is why records start at
// row 1.
void CTPDIRGridCtrl::InsertColumns(const char* const* headings, int count) {
  for (int i = 0; i < count; ++i) InsertColumn(headings[i], kFormat, -1);
  SetFixedRowCount(1);
  // A column hidden here comes back through the heading's menu, not by a drag.
  SetHiddenColUnhide(FALSE);
}

// Reads the database and tells whether a change can be kept. Within a batch m_bRefused holds back
// every message after the first, so a paste over ten cells shows one box; outside a batch the flag
// is cleared at once, so each refused edit is told.
bool CTPDIRGridCtrl::ReadOrRefuse(CTPDIRFileInfo& info) {
  info.Read(m_device);
  if (info.IsLoaded()) return true;
  // A change the project cannot keep would vanish without a word: refuse it.
  if (!(m_nBatch > 0 && m_bRefused))
    AfxMessageBox("The project holds no IR database for this device, so the change cannot be kept.",
                  MB_OK | MB_ICONEXCLAMATION);
  m_bRefused = true;
  if (m_nBatch == 0) m_bRefused = false;
  return false;
}

// Sets the row range even when it returns false. With both selected rows at -1 the minimum becomes
// 0 and the count is -1 - 0 + 1 = 0, so nothing is asked. Rows 2 to 4 count 3 and use the text in
// several, which must hold one %d.
bool CTPDIRGridCtrl::AskDelete(const CString& oneName, bool oneKnown, const char* noObject, const char* several,
                               int* minRow, int* maxRow) {
  CCellRange range;
  GetSelectedCellRange(&range);
  *minRow = range.GetMinRow() < 0 ? 0 : range.GetMinRow();
  *maxRow = range.GetMaxRow();
  const int count = *maxRow - *minRow + 1;
  if (count <= 0) return false;
  CString question;
  if (count == 1 && oneKnown)
    question.Format("Delete '%s'?", oneName.GetString());
  else if (count == 1)
    question = noObject;
  else
    question.Format(several, count);
  return AfxMessageBox(question, MB_YESNO) == IDYES;
}

// Reload inserts and fits the columns anew, which would lose widths the user had set, so they are
// saved before the grid is emptied.
void CTPDIRGridCtrl::ReloadKeepingWidths() {
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(GetColumnCount()));
  for (int col = 0; col < GetColumnCount(); ++col) widths.push_back(GetColumnWidth(col));
  DeleteAllItems();
  Reload();
  // Widths are matched by column index, so they are put back only if the number of columns is
  // unchanged.
  if (static_cast<int>(widths.size()) == GetColumnCount())
    for (int col = 0; col < GetColumnCount(); ++col) SetColumnWidth(col, widths[static_cast<size_t>(col)]);
  if (m_hWnd) Invalidate(FALSE);
}

// Within a batch the request is only noted, and the batch's end carries it out. With a window one
// posted message serves several requests, as m_bReloadPosted stays set until it arrives; without a
// window the reload happens here.
void CTPDIRGridCtrl::ScheduleReload() {
  if (m_nBatch > 0) {
    m_bReloadPending = true;
  } else if (m_hWnd && ::IsWindow(m_hWnd)) {
    // The edit that asks for it is still at work: reload once it has ended.
    if (!m_bReloadPosted) m_bReloadPosted = PostMessage(WM_IRGRID_RELOAD) != FALSE;
    // A message that could not be posted will never arrive, so the reload is done now.
    if (!m_bReloadPosted) ReloadKeepingWidths();
  } else {
    ReloadKeepingWidths();
  }
}

LRESULT CTPDIRGridCtrl::OnReloadMessage(WPARAM, LPARAM) {
  // Cleared before the reload, so that a request made during it can post a message of its own.
  m_bReloadPosted = false;
  ReloadKeepingWidths();
  return 0;
}

// Keeps rows and records in step while several cells change. If each pasted number sorted at once,
// a 9 put in row 1 could move that record to the end, and the number meant for row 2 would then
// reach a different record.
BOOL CTPDIRGridCtrl::PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted) {
  ++m_nBatch;
  const BOOL pasted = CGridCtrlSX::PasteFromClipboard(row, col, text, selectPasted);
  // Only the outermost batch does the waiting work. The sort comes first because the reload shows
  // the order saved in the database, and the flags are cleared last because both steps depend on
  // them.
  if (--m_nBatch == 0) {
    if (m_bSortPending) SortAfterBatch();
    if (m_bSortPending || m_bReloadPending) ReloadKeepingWidths();
    m_bSortPending = m_bReloadPending = m_bRefused = false;
  }
  return pasted;
}

// Follows the batch rules of PasteFromClipboard, since clearing may empty number cells in several
// rows.
void CTPDIRGridCtrl::ClearSelectedText() {
  ++m_nBatch;
  CGridCtrlSX::ClearSelectedText();
  if (--m_nBatch == 0) {
    if (m_bSortPending) SortAfterBatch();
    if (m_bSortPending || m_bReloadPending) ReloadKeepingWidths();
    m_bSortPending = m_bReloadPending = m_bRefused = false;
  }
}

// The null sender makes the document tell all its views, with none left out as the origin. The
// selection is passed only when asked for and when the document is a CKestruneDoc; otherwise it
// stays null.
void CTPDIRGridCtrl::UpdateViews(LPARAM hint, bool withSelection) {
  CDocument* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (!doc) {
    // A grid without a view (a test, a tool) tells the project itself.
    if (IIRProjectFiles* project = GetIRProjectFiles()) project->UpdateAllViews(hint);
    return;
  }
  CObject* selection = nullptr;
  if (withSelection)
    if (auto* kestrune = dynamic_cast<CKestruneDoc*>(doc)) selection = kestrune->GetSelection();
  doc->UpdateAllViews(nullptr, hint, selection);
}

void CTPDIRGridCtrl::OnInsertKey(NMHDR*, LRESULT* result) {
  Add();
  *result = 0;
}

void CTPDIRGridCtrl::OnDeleteKey(NMHDR*, LRESULT* result) {
  DeleteSelected();
  *result = 0;
}

// ---- Components ----

namespace {
// The order fixes the column numbers used by AppendComponentRow, CellTextLimit, OnCellEditEnd and
// OnCellToggled, so moving a heading means changing them all.
const char* const kComponentHeadings[] = {"No.", "Component", "Model", "Output", "Power Type", "Carrier"};

// A negative row appends a new one, while any other row is filled again in place. The row's own
// text is the component's id, which the number in column 0 then replaces.
void AppendComponentRow(CGridCtrl* grid, const CTPDIRFileInfo& info, const CTPDIRComponent& c, int row) {
  if (row < 0) {
    row = grid->InsertRow(CString::Formatted("%d", c.m_nId), -1);
    if (row < 0) return;
  }
  ShowNumber(grid, row, 0, 0, CTPDIRComGridCtrl::kMostComponents, c.m_nNumber);
  ShowText(grid, row, 1, c.GetName());
  CStringArray names;
  CDWordArray ids;
  info.GetModelList(names, ids);
  ShowCombo(grid, row, 2, names, ids, c.m_nModelId);
  // The output lists are set up before the combo takes its options from them.
  InitIROutputChannels();
  ShowCombo(grid, row, 3, GetIROutputNames(), GetIROutputValues(), c.m_nOutput);
  CStringArray powerNames;
  CDWordArray powerValues;
  GetIRPowerTypes(powerNames, powerValues);
  ShowCombo(grid, row, 4, powerNames, powerValues, c.m_nPowerType);
  ShowOnOff(grid, row, 5, c.m_nCarrier, false);
}
}  // namespace

CTPDIRComGridCtrl::CTPDIRComGridCtrl(CScrollView* view) : CTPDIRGridCtrl(view, "DIRCompsInfo") {}

// Keeps the device first, because Reload and the edit handlers read the database by m_device. The
// columns are fitted last, when the rows' contents are there to measure.
void CTPDIRComGridCtrl::LoadComponents(const CDeviceInfo& device) {
  m_device = device;
  InsertColumns(kComponentHeadings, 6);
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRComponents& components = info.GetComponents();
  for (INT_PTR i = 0; i < components.GetSize(); ++i)
    if (const CTPDIRComponent* c = components.GetComponent(i)) AppendComponentRow(this, info, *c, -1);
  FitColumns();
}

void CTPDIRComGridCtrl::Reload() { LoadComponents(m_device); }

void CTPDIRComGridCtrl::FillModelCell(int row, const CTPDIRFileInfo& info, int modelId) {
  CStringArray names;
  CDWordArray ids;
  info.GetModelList(names, ids);
  ShowCombo(this, row, 2, names, ids, modelId);
}

// The count is checked before ReadOrRefuse reads the database again, so a full list gets its own
// message. The new row goes to the end of the grid, which relies on the new record being last in
// the list.
void CTPDIRComGridCtrl::AddComponent() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  // The message spells out its number, so a change to kMostComponents must be made there too.
  if (info.GetComponents().GetSize() >= kMostComponents) {
    AfxMessageBox("Maximum number of components reached (16).", MB_OK);
    return;
  }
  if (!ReadOrRefuse(info)) return;
  const CTPDIRComponent* c = info.AddComponent("<New Component>");
  if (!c) return;
  AppendComponentRow(this, info, *c, -1);
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
}

void CTPDIRComGridCtrl::DeleteSelectedComponents() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRComponents& components = info.GetComponents();
  CCellRange range;
  GetSelectedCellRange(&range);
  const int first = range.GetMinRow() < 0 ? 0 : range.GetMinRow();
  // Names the first selected record for the question: row 3 gives index 2, and the heading or a
  // row past the records gives null.
  const CTPDIRComponent* one = first >= 1 && first - 1 < components.GetSize() ? components.GetComponent(first - 1) : nullptr;
  int minRow = 0, maxRow = 0;
  if (!AskDelete(one ? one->GetName() : CString(), one != nullptr, "Delete Component?", "Delete these %d Components?",
                 &minRow, &maxRow))
    return;
  // Reached only after the user agreed to delete; ReadOrRefuse is called here for its message.
  if (!info.IsLoaded()) {
    ReadOrRefuse(info);
    return;
  }
  // Goes from the bottom up so that a deletion does not shift the rows still to come: rows 2 to 4
  // go as 4, 3, 2. The heading and rows without a record are passed over.
  for (int row = maxRow; row >= minRow; --row) {
    if (row < 1 || row - 1 >= components.GetSize()) continue;
    // The id is taken first, because the component is gone after the deletion.
    const int id = components.GetComponent(row - 1)->m_nId;
    DeleteRow(row);
    info.DeleteComponent(id);
  }
  // Works out the in-use marks again without the deleted components, before the save, so that
  // DeleteSelectedModels sees the new state.
  info.UpdateModelsInUse();
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
  RefreshModelLists();
}

// Gives every component row the current model list and choice, with component i in row i + 1. It
// reads the database anew, so callers save first.
void CTPDIRComGridCtrl::RefreshModelLists() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRComponents& components = info.GetComponents();
  for (INT_PTR i = 0; i < components.GetSize(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (row >= GetRowCount()) break;
    FillModelCell(row, info, components.GetComponent(i)->m_nModelId);
  }
  UpdateViews(kHintRefresh, false);
}

// Called at the end of a batch, before the reload. It stays silent without a database, since the
// batch's edits have already been refused with a message.
void CTPDIRComGridCtrl::SortAfterBatch() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  if (!info.IsLoaded()) return;
  info.GetComponents().SortByNumber();
  info.Save(FALSE);
  // This fills model cells while the rows still have the old order; the reload that follows a
  // pending sort rebuilds them.
  RefreshModelLists();
}

int CTPDIRComGridCtrl::CellTextLimit(int /*row*/, int col) const {
  return col == 1 ? kIRTextLimit : 0;
}

// The base class goes first so that the cell holds the new value, which is then read back from the
// cell instead of from text.
void CTPDIRComGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrlSX::OnCellEditEnd(row, col, text);
  if (row <= 0) return;
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) {
    // The cell already shows the refused entry; the reload replaces it with what the database
    // gives.
    ScheduleReload();
    return;
  }
  CTPDIRComponents& components = info.GetComponents();
  if (row - 1 >= components.GetSize()) return;
  CTPDIRComponent* c = components.GetComponent(row - 1);
  switch (col) {
    case 0:
      c->m_nNumber = NumericValue(this, row, col);
      // The number is saved but the records keep their places, so the batch's next cells still
      // find their records by row.
      if (InBatch()) {
        m_bSortPending = true;
        info.Save(FALSE);
        return;
      }
      // With numbers 1, 2, 3, changing the first to 5 moves that record to third place while its
      // row is still first, so the grid needs the reload below.
      components.SortByNumber();
      info.Save(FALSE);
      ScheduleReload();
      RefreshModelLists();
      return;
    case 1:
      c->SetName(GetCellText(row, col));
      break;
    case 2:
      c->m_nModelId = ComboValue(this, row, col);
      // Must precede the save: the old model may have lost its last user and the new one gained
      // its first.
      info.UpdateModelsInUse();
      info.Save(FALSE);
      RefreshModelLists();
      return;
    case 3:
      c->m_nOutput = ComboValue(this, row, col);
      break;
    case 4:
      c->m_nPowerType = ComboValue(this, row, col);
      break;
    // The carrier in column 5 is saved by OnCellToggled.
    default:
      return;
  }
  info.Save(FALSE);
}

// Saves the state the cell has after the toggle, as 0 or 1. Clicks in other columns and in the
// heading are ignored.
void CTPDIRComGridCtrl::OnCellToggled(const CCellID* cell) {
  if (!cell || cell->row <= 0 || cell->col != 5) return;
  auto* onOff = dynamic_cast<CGridCellSXOnOff*>(GetCell(cell->row, cell->col));
  if (!onOff || onOff->GetSXType() != GRIDCELLSX_ONOFF) return;
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) {
    ScheduleReload();
    return;
  }
  CTPDIRComponents& components = info.GetComponents();
  if (cell->row - 1 >= components.GetSize()) return;
  components.GetComponent(cell->row - 1)->m_nCarrier = onOff->GetState() != 0 ? 1 : 0;
  info.Save(FALSE);
}

// ---- Models ----

namespace {
const char* const kModelHeadings[] = {"Model", "Description", "In Use"};

void AppendModelRow(CGridCtrl* grid, const CTPDIRModel& m) {
  const int row = grid->InsertRow(CString::Formatted("%d", m.m_nId), -1);
  if (row < 0) return;
  ShowText(grid, row, 0, m.GetName());
  ShowText(grid, row, 1, m.GetDescription());
  // Read-only because the mark follows from the components that use the model and is not entered
  // by hand.
  ShowOnOff(grid, row, 2, m.m_bInUse, true);
}
}  // namespace

CTPDIRModGridCtrl::CTPDIRModGridCtrl(CScrollView* view) : CTPDIRGridCtrl(view, "DIRModelsInfo") {}

void CTPDIRModGridCtrl::LoadModels(const CDeviceInfo& device) {
  m_device = device;
  InsertColumns(kModelHeadings, 3);
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRModels& models = info.GetModels();
  for (INT_PTR i = 0; i < models.GetSize(); ++i)
    if (const CTPDIRModel* m = models.GetModel(i)) AppendModelRow(this, *m);
  FitColumns();
}

void CTPDIRModGridCtrl::Reload() { LoadModels(m_device); }

// Saves before UpdateViews, so that a view reading the project in response finds the new model.
void CTPDIRModGridCtrl::AddModel() {
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) return;
  const CTPDIRModel* m = info.AddModel("<New Model>", "<Description>");
  if (!m) return;
  AppendModelRow(this, *m);
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
  UpdateViews(kHintIRItem, true);
}

// Asks once for the whole selection and then checks each model. One still in use is kept with a
// warning, and the loop goes on with the others.
void CTPDIRModGridCtrl::DeleteSelectedModels() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRModels& models = info.GetModels();
  CCellRange range;
  GetSelectedCellRange(&range);
  const int first = range.GetMinRow() < 0 ? 0 : range.GetMinRow();
  const CTPDIRModel* one = first >= 1 && first - 1 < models.GetSize() ? models.GetModel(first - 1) : nullptr;
  int minRow = 0, maxRow = 0;
  if (!AskDelete(one ? one->GetName() : CString(), one != nullptr, "Delete Model?", "Delete these %d Models?", &minRow,
                 &maxRow))
    return;
  if (!info.IsLoaded()) {
    ReadOrRefuse(info);
    return;
  }
  // From the bottom up, so that the rows still to be handled keep their numbers.
  for (int row = maxRow; row >= minRow; --row) {
    if (row < 1 || row - 1 >= models.GetSize()) continue;
    const CTPDIRModel* m = models.GetModel(row - 1);
    if (m->m_bInUse) {
      MessageBox(m_hWnd, "Cannot delete model used with one or more component(s)", "Warning",
                 MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    const int id = m->m_nId;
    DeleteRow(row);
    info.DeleteModel(id);
  }
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
  UpdateViews(kHintIRItem, true);
}

int CTPDIRModGridCtrl::CellTextLimit(int /*row*/, int col) const {
  return col <= 1 ? kIRTextLimit : 0;
}

// Stores the name or description and then tells the views. Column 2 returns before the save, as it
// holds nothing to type.
void CTPDIRModGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrlSX::OnCellEditEnd(row, col, text);
  if (row <= 0) return;
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) {
    ScheduleReload();
    return;
  }
  CTPDIRModels& models = info.GetModels();
  if (row - 1 >= models.GetSize()) return;
  CTPDIRModel* m = models.GetModel(row - 1);
  if (col == 0)
    m->SetName(GetCellText(row, col));
  else if (col == 1)
    m->SetDescription(GetCellText(row, col));
  else
    return;
  info.Save(FALSE);
  UpdateViews(kHintIRItem, true);
}

// Undoes the user's click: the state is set again from the stored in-use mark, or to off when the
// row has no model.
void CTPDIRModGridCtrl::OnCellToggled(const CCellID* cell) {
  if (!cell || cell->row <= 0 || cell->col != 2) return;
  auto* onOff = dynamic_cast<CGridCellSXOnOff*>(GetCell(cell->row, cell->col));
  if (!onOff) return;
  CTPDIRFileInfo info;
  info.Read(m_device);
  const CTPDIRModel* m = cell->row - 1 < info.GetModels().GetSize() ? info.GetModels().GetModel(cell->row - 1) : nullptr;
  onOff->SetState(m && m->m_bInUse ? 1 : 0);
}

// ---- Operations ----

namespace {
const char* const kOperationHeadings[] = {"No.", "Operation", "Lead Delay (ms)", "Code"};

void AppendOperationRow(CGridCtrl* grid, const CTPDIROperation& op) {
  const int row = grid->InsertRow(CString::Formatted("%d", op.m_nId), -1);
  if (row < 0) return;
  ShowNumber(grid, row, 0, 0, CTPDIRMcdGridCtrl::kMostOperations, op.m_nNumber);
  ShowText(grid, row, 1, op.GetName());
  // The range is that of the WORD in which the delay is stored.
  ShowNumber(grid, row, 2, 0, 65535, op.m_wLeadDelay);
  ShowText(grid, row, 3, op.m_strHex);
}
}  // namespace

CTPDIRMcdGridCtrl::CTPDIRMcdGridCtrl(CScrollView* view) : CTPDIRGridCtrl(view, "DIRMCodesInfo") {}

// Remembers the model's place in the list, which is not its id; Reload and the edits find the
// model by it again. An index outside the list leaves only the heading.
void CTPDIRMcdGridCtrl::LoadOperations(const CDeviceInfo& device, int modelIndex) {
  m_device = device;
  m_nModelIndex = modelIndex;
  InsertColumns(kOperationHeadings, 4);
  CTPDIRFileInfo info;
  info.Read(m_device);
  CTPDIRModels& models = info.GetModels();
  if (modelIndex >= 0 && modelIndex < models.GetSize()) {
    const CTPDIRModel* m = models.GetModel(modelIndex);
    for (INT_PTR i = 0; i < m->GetOperationCount(); ++i)
      if (const CTPDIROperation* op = m->GetOperation(i)) AppendOperationRow(this, *op);
  }
  FitColumns();
}

void CTPDIRMcdGridCtrl::Reload() { LoadOperations(m_device, m_nModelIndex); }

void CTPDIRMcdGridCtrl::AddOperation() {
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) return;
  CTPDIRModels& models = info.GetModels();
  if (m_nModelIndex < 0 || m_nModelIndex >= models.GetSize()) return;
  CTPDIRModel* m = models.GetModel(m_nModelIndex);
  // A full model gets no new operation and no message.
  if (m->GetOperationCount() >= kMostOperations) return;
  const CTPDIROperation* op = info.AddOperation(m, "<New Operation>");
  if (!op) return;
  AppendOperationRow(this, *op);
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
}

void CTPDIRMcdGridCtrl::DeleteSelectedOperations() {
  CTPDIRFileInfo info;
  // Without the database there is nothing to delete from: say so rather than do nothing.
  if (!ReadOrRefuse(info)) return;
  if (m_nModelIndex < 0 || m_nModelIndex >= info.GetModels().GetSize()) return;
  CTPDIRModel* m = info.GetModels().GetModel(m_nModelIndex);
  CCellRange range;
  GetSelectedCellRange(&range);
  const int first = range.GetMinRow() < 0 ? 0 : range.GetMinRow();
  const CTPDIROperation* one = first >= 1 && first - 1 < m->GetOperationCount() ? m->GetOperation(first - 1) : nullptr;
  int minRow = 0, maxRow = 0;
  if (!AskDelete(one ? one->GetName() : CString(), one != nullptr, "Delete Operation?", "Delete these %d Operations?",
                 &minRow, &maxRow))
    return;
  // Bottom up again, and each id is read before its operation is deleted.
  for (int row = maxRow; row >= minRow; --row) {
    if (row < 1 || row - 1 >= m->GetOperationCount()) continue;
    const int id = m->GetOperation(row - 1)->m_nId;
    DeleteRow(row);
    info.DeleteOperation(m, id);
  }
  if (m_hWnd) Invalidate(FALSE);
  info.Save(FALSE);
}

// Sorts only the shown model's operations and saves them; the batch's reload then shows the new
// order.
void CTPDIRMcdGridCtrl::SortAfterBatch() {
  CTPDIRFileInfo info;
  info.Read(m_device);
  if (!info.IsLoaded() || m_nModelIndex < 0 || m_nModelIndex >= info.GetModels().GetSize()) return;
  info.GetModels().GetModel(m_nModelIndex)->SortOperations();
  info.Save(FALSE);
}

int CTPDIRMcdGridCtrl::CellTextLimit(int /*row*/, int col) const {
  return col == 1 ? kIRTextLimit : 0;
}

void CTPDIRMcdGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrlSX::OnCellEditEnd(row, col, text);
  if (row <= 0) return;
  CTPDIRFileInfo info;
  if (!ReadOrRefuse(info)) {
    ScheduleReload();
    return;
  }
  if (m_nModelIndex < 0 || m_nModelIndex >= info.GetModels().GetSize()) return;
  CTPDIRModel* m = info.GetModels().GetModel(m_nModelIndex);
  if (row - 1 >= m->GetOperationCount()) return;
  CTPDIROperation* op = m->GetOperation(row - 1);
  switch (col) {
    case 0:
      op->m_nNumber = NumericValue(this, row, col);
      // As with the components, sorting now would send the batch's remaining cells to the wrong
      // operations.
      if (InBatch()) {
        m_bSortPending = true;
        info.Save(FALSE);
        return;
      }
      m->SortOperations();
      info.Save(FALSE);
      ScheduleReload();
      return;
    case 1:
      op->SetName(GetCellText(row, col));
      break;
    case 2:
      // Clamped before the cast, which would otherwise wrap: 70000 is stored as 65535 and not as
      // 4464, and the -1 of a cell that is not numeric becomes 0.
      op->m_wLeadDelay = static_cast<WORD>(std::clamp(NumericValue(this, row, col), 0, 65535));
      // A pasted number beyond the range shows as the value stored.
      SetCellText(row, col, CString::Formatted("%d", op->m_wLeadDelay));
      break;
    case 3:
      // The typed text is turned into the code, and the hex text is then made again from that
      // code, so the cell shows what is stored and not what was typed. UpdateHexText must run
      // before m_strHex is shown.
      op->SetCodeFromHex(GetCellText(row, col));
      op->UpdateHexText();
      SetCellText(row, col, op->m_strHex);
      break;
    default:
      return;
  }
  info.Save(FALSE);
}
