// The content pages that host a record grid of the selected device: DMX
// dimmer data, the IR database's components, models and model codes, and
// the touch panel's four name files.
#include "mainwindow/ContentPage.h"
#include "mainwindow/ViewDefault.h"
#include "panelcontent/dmx/ui/TPDMXDimGridCtrl.h"
#include "panelcontent/ir/ui/TPDIRGridCtrls.h"
#include "panelcontent/names/ui/NamesGridCtrl.h"

namespace {
// Sets just the two fields that identify a device; the others stay as the constructor of
// CDeviceInfo leaves them.
CDeviceInfo DeviceIdentity(int code, int box) {
  CDeviceInfo device;
  device.m_nDeviceCode = code;
  device.m_nBox = box;
  return device;
}

// Gives null for a null grid as well as for one of another class, so AddRow and DeleteRow do
// nothing while no grid exists.
template <class Grid>
Grid* As(CGridCtrlSX* grid) {
  return dynamic_cast<Grid*>(grid);
}
}  // namespace

CViewPageGrid::~CViewPageGrid() { DestroyGrid(); }

// The window is destroyed while the C++ object still exists, and only then is the object freed.
// Calling this without a grid is harmless.
void CViewPageGrid::DestroyGrid() {
  if (m_pGrid && m_pGrid->m_hWnd) m_pGrid->DestroyWindow();
  m_pGrid.reset();
}

// Painting is what creates, replaces and places the grid. The DC is not used because the grid is a
// child window that paints itself.
void CViewPageGrid::DrawContent(CDC*) {
  CRect client;
  m_pView->GetClientRect(&client);
  // The grid scrolls itself: the view shows no scroll bars of its own.
  const SIZE total = m_pView->GetTotalSize();
  // The total size is made equal to the client area, and only when it differs, so an ordinary
  // paint does not set it again.
  if (total.cx != client.Width() || total.cy != client.Height())
    m_pView->SetScrollSizes(MM_TEXT_SCROLL, SIZE{client.Width(), client.Height()});
  m_pView->ScrollToPosition(POINT{0, 0});
  const CSelObj* selection = m_pView->GetSelection();
  int code = 0;
  int box = 0;
  if (selection) selection->GetDevice(&code, &box);
  // With nothing selected, code and box are 0, so a grid made for another device is removed and no
  // new one is made.
  if (m_pGrid && (code != m_nDeviceCode || box != m_nBox)) DestroyGrid();
  if (!m_pGrid && selection) {
    std::unique_ptr<CGridCtrlSX> grid = MakeGrid();
    // The new grid stays in a local pointer until its window exists. If creation fails it is freed
    // on return, and m_pGrid remains null.
    if (!grid || !grid->Create(client, m_pView, kContentGridId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
      return;  // the next paint tries again
    m_pGrid = std::move(grid);
    // Remembers which device the grid was made for; the comparison above relies on it in later
    // paints.
    m_nDeviceCode = code;
    m_nBox = box;
    // Runs once per grid, not on every paint, so edits and the cell selection in the grid are not
    // overwritten by a reload.
    Load(m_pGrid.get(), code, box);
  }
  if (!m_pGrid) return;
  CRect placed;
  m_pGrid->GetWindowRect(&placed);
  // GetWindowRect gives screen coordinates, which must be converted before they can be compared
  // with the client rectangle. The grid is moved only when the view's size has changed.
  m_pView->ScreenToClient(&placed);
  if (placed != client) m_pGrid->MoveWindow(client, TRUE);
}

// ---- DMX dimmer data --------------------------------------------------------------------

std::unique_ptr<CGridCtrlSX> CViewPageDMXDimmerSys::MakeGrid() { return std::make_unique<CTPDMXDimGridCtrl>(); }

void CViewPageDMXDimmerSys::Load(CGridCtrlSX* grid, int code, int box) {
  if (auto* dimmer = As<CTPDMXDimGridCtrl>(grid)) dimmer->LoadChannels(DeviceIdentity(code, box));
}

// ---- IR database ------------------------------------------------------------------------

std::unique_ptr<CGridCtrlSX> CViewPageDIRComponents::MakeGrid() {
  return std::make_unique<CTPDIRComGridCtrl>(m_pView);
}

void CViewPageDIRComponents::Load(CGridCtrlSX* grid, int code, int box) {
  if (auto* components = As<CTPDIRComGridCtrl>(grid)) components->LoadComponents(DeviceIdentity(code, box));
}

void CViewPageDIRComponents::AddRow() {
  if (auto* components = As<CTPDIRComGridCtrl>(m_pGrid.get())) components->AddComponent();
}

void CViewPageDIRComponents::DeleteRow() {
  if (auto* components = As<CTPDIRComGridCtrl>(m_pGrid.get())) components->DeleteSelectedComponents();
}

std::unique_ptr<CGridCtrlSX> CViewPageDIRModels::MakeGrid() { return std::make_unique<CTPDIRModGridCtrl>(m_pView); }

void CViewPageDIRModels::Load(CGridCtrlSX* grid, int code, int box) {
  if (auto* models = As<CTPDIRModGridCtrl>(grid)) models->LoadModels(DeviceIdentity(code, box));
}

void CViewPageDIRModels::AddRow() {
  if (auto* models = As<CTPDIRModGridCtrl>(m_pGrid.get())) models->AddModel();
}

void CViewPageDIRModels::DeleteRow() {
  if (auto* models = As<CTPDIRModGridCtrl>(m_pGrid.get())) models->DeleteSelectedModels();
}

std::unique_ptr<CGridCtrlSX> CViewPageDIRModelCodes::MakeGrid() {
  return std::make_unique<CTPDIRMcdGridCtrl>(m_pView);
}

void CViewPageDIRModelCodes::Load(CGridCtrlSX* grid, int code, int box) {
  // The model index is fixed when the page is constructed, and the base class makes the grid again
  // only for another device. Showing another model of the same device therefore takes a new page
  // object.
  if (auto* codes = As<CTPDIRMcdGridCtrl>(grid)) codes->LoadOperations(DeviceIdentity(code, box), m_nModelIndex);
}

void CViewPageDIRModelCodes::AddRow() {
  if (auto* codes = As<CTPDIRMcdGridCtrl>(m_pGrid.get())) codes->AddOperation();
}

void CViewPageDIRModelCodes::DeleteRow() {
  if (auto* codes = As<CTPDIRMcdGridCtrl>(m_pGrid.get())) codes->DeleteSelectedOperations();
}

// ---- Name files -------------------------------------------------------------------------

template <class Grid>
std::unique_ptr<CGridCtrlSX> CViewPageNames<Grid>::MakeGrid() {
  return std::make_unique<Grid>(m_pView);
}

template <class Grid>
void CViewPageNames<Grid>::Load(CGridCtrlSX* grid, int code, int box) {
  if (auto* names = As<Grid>(grid)) names->LoadNames(DeviceIdentity(code, box));
}

template <class Grid>
void CViewPageNames<Grid>::AddRow() {
  if (auto* names = As<Grid>(m_pGrid.get())) names->AddName();
}

template <class Grid>
void CViewPageNames<Grid>::DeleteRow() {
  if (auto* names = As<Grid>(m_pGrid.get())) names->DeleteSelectedNames();
}

// The template's bodies are in a source file, so other files can link only to the classes
// instantiated here. A further grid class needs its own line.
template class CViewPageNames<CTPAreaNamesGridCtrl>;
template class CViewPageNames<CTPChannelNamesGridCtrl>;
template class CViewPageNames<CTPPresetNamesGridCtrl>;
template class CViewPageNames<CTPEventNamesGridCtrl>;
