/*
 * Shows the item selected in the document and writes hex edits back to its file. GetDisplayType
 * turns the selection, its file and the view mode into a display type; OnDraw keeps one page
 * object for it and replaces that page when the type or the selection changes. OnUpdate answers
 * the document's hints by dropping the selection frame, repainting and refilling the hex editor.
 * That editor is a single child window laid over the client area, filled by RefreshHexEdit and
 * read by OnHexEditChange. Zoom and view mode live in the application options and are read afresh
 * at each use.
 */
#include "mainwindow/ViewDefault.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "grid/CellID.h"
#include "grid/GridCtrlSX.h"
#include "mainwindow/ContentPage.h"
#include "mainwindow/pcfile/FlashFileCheck.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemTables.h"
#include "project/OptKRN.h"
#include "resources/CommandIds.h"
#include "project/document/KestruneDoc.h"

IMPLEMENT_DYNCREATE(CViewDefault, CScrollView)

namespace {
// The touch panels whose pages the view edits.
constexpr int kTouchPanelCode = 207;
// Bytes the hex editor may grow by past the file's length.
constexpr int kHexEditHeadroom = 4096;
// The grid spacing the settings may give, as the grid dialog allows it.
constexpr int kMinGridSpacing = 2;
// The same range as CViewGrid::kMinSpacing and kMaxSpacing, but held separately: change both pairs
// together, or OnInitialUpdate clamps to other limits than the dialog.
constexpr int kMaxGridSpacing = 239;
// Bounds re-entry into RefreshHexEdit and OnHexEditChange, whose window calls can send messages
// that lead back to them. A nesting of 1000 still works; the 1001st call returns at once.
constexpr int kMaxRefreshDepth = 1000;
// Tips break only where their text has a line break.
constexpr int kTipMaxWidth = 0x7FFF;

// Counts the nesting of a call while it lives.
class DepthGuard {
 public:
  // Holds a reference to a counter of the view, so the depth adds up over calls that re-enter
  // through the message queue's handlers.
  explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
  ~DepthGuard() { --m_depth; }
  // A copy would count down once more than was counted up.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool TooDeep() const { return m_depth > kMaxRefreshDepth; }

 private:
  int& m_depth;
};

// The kind is a set of bits: one with the device bit and also a file or EEPROM bit is not a device
// node.
bool IsDeviceNode(const CSelObj* selection) {
  return selection && (selection->GetKind() & kSelDevice) && !(selection->GetKind() & (kSelFlashFile | kSelEeprom));
}

// An empty selection: nothing chosen in the tree.
bool IsNoSelection(const CSelObj* selection) {
  // All three must be zero. Kind 0 with device code 5 counts as a selection, and DisplayTypeFor
  // then gives it kDisplayDevice when there is no file.
  return !selection || (selection->GetKind() == 0 && selection->m_nDeviceCode == 0 && selection->m_nBox == 0);
}
}  // namespace

// A range entry takes each id between its ends, so the order of the command ids matters here: an
// unrelated id placed inside a range would be routed to its handler.
BEGIN_MESSAGE_MAP(CViewDefault, CScrollView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_WM_SETCURSOR()
  ON_WM_KEYDOWN()
  ON_COMMAND_RANGE(ID_INSERT_BUTTON, ID_INSERT_12, &CViewDefault::OnAddWidgetCommand)
  ON_COMMAND(ID_DELETE_WIDGET, &CViewDefault::OnDeleteWidget)
  ON_COMMAND(ID_NEW_PAGE, &CViewDefault::OnNewPage)
  ON_UPDATE_COMMAND_UI(ID_NEW_PAGE, &CViewDefault::OnUpdateNewPage)
  ON_COMMAND(ID_SHOW_GRID, &CViewDefault::OnShowGrid)
  ON_COMMAND(ID_GRID_SETTINGS, &CViewDefault::OnGridSettings)
  ON_COMMAND(ID_SNAP_TO_GRID, &CViewDefault::OnSnapToGrid)
  ON_COMMAND(ID_EDIT_PROPERTIES, &CViewDefault::OnEditSettings)
  ON_COMMAND(ID_ADD_ROW, &CViewDefault::OnAddRow)
  ON_COMMAND(ID_DELETE_ROW, &CViewDefault::OnDeleteRow)
  ON_WM_ERASEBKGND()
  ON_COMMAND(ID_VIEW_HEX, &CViewDefault::OnHexDump)
  ON_COMMAND(ID_VIEW_GRAPHIC, &CViewDefault::OnGraphicView)
  ON_COMMAND(ID_VIEW_TEXT, &CViewDefault::OnTextView)
  ON_COMMAND_RANGE(ID_ZOOM_1, ID_ZOOM_4, &CViewDefault::OnZoomCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_HEX, ID_VIEW_TEXT, &CViewDefault::OnUpdateEditorCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CONTROLS_TEXT, ID_CONTROLS_SLIDER, &CViewDefault::OnUpdateEditorCommand)
  ON_UPDATE_COMMAND_UI(ID_CONTROLS_PAGE, &CViewDefault::OnUpdateEditorCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INSERT_BUTTON, ID_INSERT_SLIDER, &CViewDefault::OnUpdatePageCommand)
  ON_UPDATE_COMMAND_UI(ID_DELETE_WIDGET, &CViewDefault::OnUpdatePageCommand)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PROPERTIES, &CViewDefault::OnUpdatePageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ADD_ROW, ID_DELETE_ROW, &CViewDefault::OnUpdatePageCommand)
  ON_EN_CHANGE(kHexEditId, &CViewDefault::OnHexEditChangeCommand)
  ON_COMMAND_RANGE(ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CViewDefault::CViewDefault() {
  m_tracker.m_rect = CRect(10, 10, 101, 101);
  // Style 0 means that no frame is shown; OnUpdate and OnZoom test it before they touch the
  // tracker.
  m_tracker.m_nStyle = 0;
}

CViewDefault::~CViewDefault() {
  // A grid page owns a child window: it goes before the view's window does.
  m_pViewPage.reset();
}

// Null without a document and also for a document of another class, so callers test the result.
CKestruneDoc* CViewDefault::GetDocument() const { return dynamic_cast<CKestruneDoc*>(m_pDocument); }

CSelObj* CViewDefault::GetSelection() const {
  CKestruneDoc* doc = GetDocument();
  return doc ? doc->GetSelection() : nullptr;
}

CFFile* CViewDefault::GetSelectedFile() const {
  CKestruneDoc* doc = GetDocument();
  return doc ? doc->GetSelectedFile(doc->GetSelection()) : nullptr;
}

// ---- Settings ---------------------------------------------------------------------------

int CViewDefault::ZoomFactor() {
  // The fraction is dropped and the result held to 1..4: 2.7 gives 2, 0.5 gives 1, 7 gives 4. It
  // is never 0, which ViewToPage relies on when it divides by it.
  const COptKRN* options = GetAppOptions();
  const float zoom = options ? options->GetZoom() : 1.0f;
  if (!(zoom >= 1.0f)) return 1;  // also NaN
  if (zoom >= 4.0f) return 4;
  return static_cast<int>(zoom);
}

int CViewDefault::ViewMode() {
  const COptKRN* options = GetAppOptions();
  return options ? options->GetViewIndex() : kViewGraphic;
}

unsigned CViewDefault::DeveloperFlags() {
  const COptKRN* options = GetAppOptions();
  // Without options no bit is set, so the hex editor is off and hex mode shows the dump page.
  return options ? options->GetTBA() : 0;
}

// ---- Display type -----------------------------------------------------------------------

int CViewDefault::DisplayTypeFor(const CSelObj* selection, const CFFile* file, int viewMode, unsigned tba) {
  // The order of the tests decides. An empty selection and an IR model are settled before the file
  // is looked at, because neither needs one.
  if (IsNoSelection(selection)) return kDisplayNoSelection;
  if (selection->GetKind() & kSelIRModel) return kDisplayIrModelCodes;
  // A file or image the device lists but the project has not read (no copy,
  // or one without data) says so, and how to read it.
  const bool fileSelected = (selection->GetKind() & (kSelFlashFile | kSelEeprom)) != 0;
  if (!file) return fileSelected ? kDisplayNotUploaded : kDisplayDevice;
  const int type = file->GetFileType();
  // The IR types come before the length and hex tests: an IR file without data still gets its
  // grid, and hex mode does not turn it into a dump.
  if (type == kFileIrComponents) return kDisplayIrComponents;
  if (type == kFileIrModels) return kDisplayIrModels;
  if (file->GetDataLength() == 0) return fileSelected ? kDisplayNotUploaded : kDisplayDevice;
  // Hex mode overrides the types below; the developer bit chooses between the editor window and
  // the drawn dump.
  if (viewMode == kViewHex) return (tba & kTbaHexEditor) ? kDisplayHexEditor : kDisplayHexDump;
  // Text mode changes only the four name lists, which become a dump instead of a grid. A page file
  // in text mode is still kDisplayPage.
  const bool text = viewMode == kViewText;
  switch (type) {
    case kFilePage: return kDisplayPage;
    case kFileBitmap: return kDisplayBitmap;
    case kFileFont: return kDisplayFont;
    case kFileFontList: return kDisplayFontList;
    case kFileDmxSceneIndex: return kDisplayDmxSceneIndex;
    case kFileDmxSceneData: return kDisplayDmxScenes;
    case kFileDmxSceneNames: return kDisplayDmxSceneNames;
    case kFileDimmer: return kDisplayDimmerGrid;
    case kFileAreaNames: return text ? kDisplayHexDump : kDisplayAreaNames;
    case kFileChannelNames: return text ? kDisplayHexDump : kDisplayChannelNames;
    case kFilePresetNames: return text ? kDisplayHexDump : kDisplayPresetNames;
    case kFileEventNames: return text ? kDisplayHexDump : kDisplayEventNames;
    default: return kDisplayHexDump;
  }
}

int CViewDefault::GetDisplayType() const {
  const CSelObj* selection = GetSelection();
  const int type = DisplayTypeFor(selection, GetSelectedFile(), ViewMode(), DeveloperFlags());
  // The check runs on the file's data at each call. Hex types report no problem, so a damaged file
  // can still be seen as bytes.
  return ContentProblem(type).IsEmpty() ? type : kDisplayDamaged;
}

// An empty string means that the content may be shown. Pass the type from DisplayTypeFor, not from
// GetDisplayType: kDisplayDamaged falls to the default case and would give no text.
CString CViewDefault::ContentProblem(int displayType) const {
  const CFFile* file = GetSelectedFile();
  CString problem;
  switch (displayType) {
    case kDisplayPage:
    case kDisplayBitmap:
    case kDisplayFont:
    case kDisplayFontList:
    case kDisplayDmxSceneIndex:
    case kDisplayDmxScenes:
    case kDisplayDmxSceneNames:
    case kDisplayDimmerGrid:
    case kDisplayAreaNames:
    case kDisplayChannelNames:
    case kDisplayPresetNames:
    case kDisplayEventNames:
      if (file && !CheckFlashFileData(file->GetName(), file->Data().data(), file->GetDataLength(), &problem))
        return CString::Formatted("%s is damaged and is not shown:\r\n%s", file->GetName().GetString(),
                                  problem.GetString());
      return CString();
    case kDisplayIrComponents:
    case kDisplayIrModels:
    case kDisplayIrModelCodes: {
      // The IR grids show the device's database, read from its three files.
      const CSelObj* selection = GetSelection();
      CKestruneDoc* doc = GetDocument();
      int code = 0, box = 0;
      // Without a device there are no files to check, so nothing is reported.
      if (!selection || !doc || !selection->GetDevice(&code, &box)) return CString();
      const CDeviceData* device = doc->FindDevice(code, box);
      const CFFiles* files = device ? device->GetFlashFiles() : nullptr;
      if (!files) return CString();
      for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName}) {
        int index = -1;
        // A file the device does not have is passed over. Of those present, the first damaged one
        // is reported, in the order dataset, components, models.
        if (!files->FindByName(name, &index)) continue;
        const CFFile* part = files->GetFile(index);
        if (!part) continue;
        const FileBytes data = part->Data();
        // A models file of another version is the database's own message to give.
        if (std::strcmp(name, kIRModelsName) == 0 && (data.empty() || (data[0] != 1 && data[0] != 2))) continue;
        if (!CheckFlashFileData(name, data.data(), data.size(), &problem))
          return CString::Formatted("The IR files of this device are damaged and are not shown:\r\n%s: %s", name,
                                    problem.GetString());
      }
      return CString();
    }
    default: return CString();
  }
}

// The caller must still give the page its view through SetView. The result is null for
// kDisplayHexEditor, which is a window and not a drawn page, and for kDisplayDamaged, whose page
// OnDraw makes with its text.
std::unique_ptr<CViewPage> CViewDefault::CreateViewPage(int displayType, const CSelObj* selection) {
  switch (displayType) {
    case kDisplayNoSelection: return std::make_unique<CViewPageNoObj>();
    case kDisplayNotUploaded: return std::make_unique<CViewPageEEPROMNotUploaded>();
    case kDisplayDevice: return std::make_unique<CViewPageDeviceSelected>();
    case kDisplayHexDump: return std::make_unique<CViewPageHex>();
    case kDisplayPage: return std::make_unique<CViewPageVeskPage>();
    case kDisplayBitmap: return std::make_unique<CViewPageVeskBMP>();
    case kDisplayFont: return std::make_unique<CViewPageVeskFont>();
    case kDisplayFontList: return std::make_unique<CViewPageVeskFontEnum>();
    case kDisplayDmxSceneIndex: return std::make_unique<CViewPageDMXSci>();
    case kDisplayDmxScenes: return std::make_unique<CViewPageDMXScn>();
    case kDisplayDmxSceneNames: return std::make_unique<CViewPageDMXSnm>();
    case kDisplayDimmerGrid: return std::make_unique<CViewPageDMXDimmerSys>();
    case kDisplayIrComponents: return std::make_unique<CViewPageDIRComponents>();
    case kDisplayIrModels: return std::make_unique<CViewPageDIRModels>();
    case kDisplayIrModelCodes:
      if (!selection) return nullptr;
      // The index is fixed when the page is made, so another model needs another page; OnDraw's
      // comparison of selections sees to that.
      return std::make_unique<CViewPageDIRModelCodes>(selection->GetIndex());
    case kDisplayAreaNames: return std::make_unique<CViewPageTPAreaNames>();
    case kDisplayChannelNames: return std::make_unique<CViewPageTPChannelNames>();
    case kDisplayPresetNames: return std::make_unique<CViewPageTPPresetNames>();
    case kDisplayEventNames: return std::make_unique<CViewPageTPEventNames>();
    default: return nullptr;
  }
}

// ---- Drawing ----------------------------------------------------------------------------

BOOL CViewDefault::OnEraseBkgnd(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  // TRUE tells Windows that the background is done, so it does not erase it again.
  return TRUE;
}

void CViewDefault::OnDraw(HDC hdc) {
  ++m_paints;
  const int type = GetDisplayType();
  const CSelObj* selection = GetSelection();
  // Stands in for a missing selection, so the comparison, the page's creation and the copy below
  // need no null test.
  CSelObj empty;
  const CSelObj* current = selection ? selection : &empty;
  // Two selections that differ in anything, the model index included, get
  // their own page: a grid must never edit what another item shows.
  if (type != m_nDisplayType || !m_viewPageSelection.IsEqual(current)) {
    // The old page goes first. Assigning alone would build the new page while the old one, perhaps
    // with a child window, still existed.
    m_pViewPage.reset();
    if (type == kDisplayDamaged) {
      // The type before the damage was found, since only that one leads ContentProblem to the
      // message.
      const int shown = DisplayTypeFor(selection, GetSelectedFile(), ViewMode(), DeveloperFlags());
      m_pViewPage = std::make_unique<CViewPageDamaged>(
          ContentProblem(shown) + "\r\n\r\nThe file is kept as it is: View > Hex Data shows its bytes.");
    } else {
      m_pViewPage = CreateViewPage(type, current);
    }
    if (m_pViewPage) m_pViewPage->SetView(this);
    ++m_pagesMade;
    // Stored even when no page was made, so the next paint with the same type and selection does
    // not try again.
    m_nDisplayType = type;
    m_viewPageSelection.Copy(current);
  }
  if ((type == kDisplayDevice || type == kDisplayHexEditor) && selection) {
    int code = 0;
    int box = 0;
    selection->GetDevice(&code, &box);
    m_pageEd.SetDevice(code, box);
  }
  if (m_pViewPage) {
    CDC dc;
    dc.Attach(hdc);
    // The page may change the DC's settings; the caller gets them back as they were.
    const int saved = dc.SaveDC();
    m_pViewPage->Draw(&dc);
    dc.RestoreDC(saved);
    // The wrapper must let go of the handle before it is destroyed, because the DC belongs to the
    // caller.
    dc.Detach();
  }
  if (m_nDisplayType != kDisplayHexEditor) {
    if (m_hexEdit.m_hWnd && m_hexEdit.IsWindowVisible()) m_hexEdit.ShowWindow(SW_HIDE);
  } else {
    // Runs at each paint in this mode; RefreshHexEdit compares the contents first, so a repaint
    // does not refill the editor.
    RefreshHexEdit(TRUE);
  }
}

BOOL CViewDefault::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CViewDefault::OnBeginPrinting(HDC dc, CPrintInfo* info) { CScrollView::OnBeginPrinting(dc, info); }

void CViewDefault::OnPrint(HDC dc, CPrintInfo* info) { CScrollView::OnPrint(dc, info); }

void CViewDefault::OnEndPrinting(HDC dc, CPrintInfo* info) { CScrollView::OnEndPrinting(dc, info); }

BOOL CViewDefault::CanPrint() const {
  if (!CScrollView::CanPrint()) return FALSE;
  const int type = GetDisplayType();
  // The types that refuse printing are a range of enumerators: a new one placed between
  // kDisplayDimmerGrid and kDisplayHexEditor would refuse it too.
  return type >= kDisplayDimmerGrid && type <= kDisplayHexEditor ? FALSE : TRUE;
}

// Returns true when the sizes changed, after going back to the top and asking for a repaint. With
// unchanged sizes it does nothing, so repeated calls neither lose the scroll position nor cause
// repaint after repaint.
bool CViewDefault::FitScrollTotal(SIZE total, SIZE line) {
  const SIZE now = GetTotalSize();
  // The line as SetScrollSizes makes it: a hundredth of the total by default.
  const SIZE wanted{line.cx ? line.cx : total.cx / 100, line.cy ? line.cy : total.cy / 100};
  if (now.cx == total.cx && now.cy == total.cy && m_lineSize.cx == wanted.cx && m_lineSize.cy == wanted.cy)
    return false;
  SetScrollSizes(MM_TEXT_SCROLL, total, SIZE{0, 0}, line);
  ScrollToPosition(POINT{0, 0});
  Invalidate(TRUE);
  return true;
}

// ---- Coordinates ------------------------------------------------------------------------

POINT CViewDefault::ViewToPage(POINT point) const {
  // Unscrolled at zoom 2, a point 7 past kPageOrigin gives 7 / 2 = 3. A point one pixel before the
  // page gives -1 / 2 = 0, so a result of 0 does not prove that the point lies on the page.
  const int z = ZoomFactor();
  const POINT scroll = GetScrollPosition();
  // Integer division towards zero, as the page arithmetic has it.
  return POINT{(point.x + scroll.x - kPageOrigin) / z, (point.y + scroll.y - kPageOrigin) / z};
}

// Gives the first view pixel of a page unit, so a round trip can lose a remainder: at zoom 2 an
// offset of 7 becomes page 3 and comes back as 6.
POINT CViewDefault::PageToView(POINT point) const {
  const int z = ZoomFactor();
  const POINT scroll = GetScrollPosition();
  return POINT{z * point.x + kPageOrigin - scroll.x, z * point.y + kPageOrigin - scroll.y};
}

// The corners are converted one by one, so the width depends on the place: at zoom 2, offsets 1
// and 4 become 0 and 2, a width of 2, though 3 / 2 is 1.
CRect CViewDefault::ViewToPage(const CRect& rect) const {
  const POINT a = ViewToPage(POINT{rect.left, rect.top});
  const POINT b = ViewToPage(POINT{rect.right, rect.bottom});
  return CRect(a.x, a.y, b.x, b.y);
}

CRect CViewDefault::PageToView(const CRect& rect) const {
  const POINT a = PageToView(POINT{rect.left, rect.top});
  const POINT b = PageToView(POINT{rect.right, rect.bottom});
  return CRect(a.x, a.y, b.x, b.y);
}

// ---- Updates ----------------------------------------------------------------------------

void CViewDefault::OnUpdate(CView*, LPARAM hint, CObject*) {
  // kHintNewPage is tested as a bit and may come with others; the remaining hints are compared as
  // whole values, so a combination of them counts as an ordinary update and repaints.
  m_lastHint = hint;
  ++m_updates;
  // A new page is asked for: page editing makes it; nothing else happens here.
  if (hint & kHintNewPage) {
    OnNewPage();
    return;
  }
  if (m_toolTip.m_hWnd) m_toolTip.Activate(FALSE);
  // Every update ends the selection, the view's own edits too (their
  // store-back marks the project modified): no frame is left around a widget
  // that an edit may have moved, or around the one selected before an insert.
  if (m_tracker.m_nStyle != 0) {
    InvalidateTracker(TRUE);
    HideTracker();
    m_nSelectedObject = -1;
    m_nHoveredObject = -1;
  }
  if (hint == kHintModified || hint == kHintIRItem) {
    // No repaint: the modified flag and the IR model list do not change what is shown.
  } else {
    // Forgetting the type makes the next OnDraw build a new page even when the type and the
    // selection are the same as before.
    if (hint == kHintViewMode || hint == kHintFile) m_nDisplayType = kDisplayNone;
    if (m_hWnd) Invalidate(TRUE);
  }
  // The editor is filled again unless its own edit caused the hint.
  if (m_bWritingHexEdit) return;
  const bool show = GetDisplayType() == kDisplayHexEditor;
  // With FALSE a hidden editor is still brought up to date but stays hidden; one that is visible
  // is hidden on the next line.
  RefreshHexEdit(show ? TRUE : FALSE);
  if (!show && m_hexEdit.m_hWnd && m_hexEdit.IsWindowVisible()) m_hexEdit.ShowWindow(SW_HIDE);
}

void CViewDefault::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT_SCROLL, SIZE{300, 2000});
  if (const COptKRN* options = GetAppOptions()) {
    m_grid.SetFlags(options->GetGridFlags());
    // The options may hold a spacing outside the range, such as 0, which becomes 2.
    m_grid.SetSpacing(std::clamp(options->GetGridSize(), kMinGridSpacing, kMaxGridSpacing));
  }
  // The tracker works in view pixels and the grid in page units: a spacing of 10 at zoom 3 is 30
  // here. OnZoom repeats this when the factor changes.
  m_tracker.SetGridSpacing(m_grid.GetSpacing() * ZoomFactor());
  m_tracker.SetSnap((m_grid.GetFlags() & CGrid::kSnap) != 0);
  m_tracker.SetPageOrigin(kPageOrigin, kPageOrigin);
  // The window test keeps a second initial update from creating another tip.
  if (!m_toolTip.m_hWnd && m_toolTip.Create(this, TTS_ALWAYSTIP)) {
    m_toolTip.AddTool(this, "");
    m_toolTip.SetMaxTipWidth(kTipMaxWidth);
    // The delays are in milliseconds: a tip stays for about 33 seconds and appears after a fifth
    // of a second.
    m_toolTip.SetDelayTime(TTDT_AUTOPOP, 0x7FFF);
    m_toolTip.SetDelayTime(TTDT_INITIAL, 200);
    m_toolTip.SetDelayTime(TTDT_RESHOW, 200);
    m_toolTip.Activate(FALSE);
  }
  PrepareHexEdit();
  if (ViewMode() == kViewHex) RefreshHexEdit(TRUE);
}

void CViewDefault::PrepareHexEdit() {
  // One editor serves the view for its whole life, so a second call leaves the existing window and
  // its contents alone.
  if (m_hexEdit.m_hWnd) return;
  m_hexEdit.m_bVScroll = TRUE;
  m_hexEdit.m_bHScroll = TRUE;
  m_hexEdit.SetAddressBase(0);
  m_hexEdit.SetOptions(TRUE, TRUE, TRUE, FALSE);
  // Read-only contents (a device's name, "No data to display") are shown
  // on the same white as editable bytes, only their text greyed.
  m_hexEdit.m_clrWindowDisabled = m_hexEdit.m_clrWindow;
  // Created without WS_VISIBLE and one pixel in size; RefreshHexEdit fits it to the client area
  // and shows it. The id ties it to the EN_CHANGE entry of the message map.
  m_hexEdit.Create("Edit", "HEXEDIT", WS_CHILD | ES_MULTILINE, CRect(0, 0, 1, 1), this, kHexEditId);
}

BOOL CViewDefault::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The state of the menu entries takes the same way as the commands, so an entry is enabled by
  // the window that will carry it out.
  if (nID >= ID_EDIT_CLEAR && nID <= ID_EDIT_UNDO && (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI) &&
      m_hWnd) {
    // Edit commands go first to the window with the focus and then up through its parents,
    // stopping below the view. The first one that handles the command ends the search; otherwise
    // the usual routing follows.
    for (HWND h = ::GetFocus(); h && h != m_hWnd && ::IsChild(m_hWnd, h); h = ::GetParent(h)) {
      // Null for a window that has no permanent CWnd object; the walk then goes on to its parent.
      CWnd* child = CWnd::FromHandlePermanent(h);
      if (child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
  }
  return CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CViewDefault::PreTranslateMessage(MSG* msg) {
  // The mouse messages of the view (not the double clicks) reach the widget tip.
  if (msg && m_toolTip.m_hWnd && msg->hwnd == m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONUP &&
      msg->message != WM_LBUTTONDBLCLK && msg->message != WM_RBUTTONDBLCLK)
    m_toolTip.RelayEvent(msg);
  // The tip gets only a look at the message, which still takes its normal way to the view.
  return CScrollView::PreTranslateMessage(msg);
}

void CViewDefault::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  // A hidden editor is left at its old size, since RefreshHexEdit fits it before it is shown.
  if (m_hexEdit.m_hWnd && m_hexEdit.IsWindowVisible()) {
    CRect client;
    GetClientRect(&client);
    m_hexEdit.MoveWindow(client, FALSE);
  }
}

void CViewDefault::OnSetFocus(CWnd*) {
  Default();
  RefreshHexEdit(TRUE);
}

// ---- Commands ---------------------------------------------------------------------------

void CViewDefault::OnHexDump() {
  // Stored first, because the paint and the display type read the mode from the options.
  if (COptKRN* options = GetAppOptions()) options->SetViewIndex(kViewHex);
  Invalidate(TRUE);
  // Without the developer bit this call only disables the editor, and the next paint shows the
  // dump page.
  RefreshHexEdit(TRUE);
}

void CViewDefault::OnGraphicView() {
  // Hidden at once, without waiting for the paint in which OnDraw would hide it.
  if (m_hexEdit.m_hWnd) m_hexEdit.ShowWindow(SW_HIDE);
  if (COptKRN* options = GetAppOptions()) options->SetViewIndex(kViewGraphic);
  Invalidate(TRUE);
}

void CViewDefault::OnTextView() {
  if (m_hexEdit.m_hWnd) m_hexEdit.ShowWindow(SW_HIDE);
  if (COptKRN* options = GetAppOptions()) options->SetViewIndex(kViewText);
  Invalidate(TRUE);
}

void CViewDefault::OnZoomCommand(UINT id) { OnZoom(id); }

void CViewDefault::OnZoom(UINT id) {
  // ID_ZOOM_1 and any id not named below give a factor of 1.
  float zoom = 1.0f;
  if (id == ID_ZOOM_4) {
    zoom = 4.0f;
  } else if (id == ID_ZOOM_3) {
    zoom = 3.0f;
  } else if (id == ID_ZOOM_2) {
    zoom = 2.0f;
  }
  if (COptKRN* options = GetAppOptions()) options->SetZoom(zoom);
  // Must follow SetZoom, because ZoomFactor reads the option: a spacing of 10 goes from 10 to 40
  // between zoom 1 and 4.
  m_tracker.SetGridSpacing(m_grid.GetSpacing() * ZoomFactor());
  // The frame lies in view pixels, so it no longer fits its object after the factor changes.
  if (m_tracker.m_nStyle != 0) RefitTracker(m_nSelectedObject);
  if (m_hWnd) Invalidate(TRUE);
}

// Stricter on the mode than CanEditPage: it wants the graphic mode, while CanEditPage refuses only
// hex and so also accepts text.
bool CViewDefault::HasSelectedPage() const {
  if (ViewMode() != kViewGraphic) return false;
  const CFFile* file = GetSelectedFile();
  return file && file->GetFileType() == kFilePage && file->GetDataLength() > 0;
}

void CViewDefault::OnUpdateEditorCommand(CCmdUI* ui) {
  if (!ui) return;
  const UINT id = ui->m_nID;
  if (id >= ID_VIEW_HEX && id <= ID_VIEW_TEXT) {
    ui->Enable(TRUE);
    // The distance from ID_VIEW_HEX is the view mode itself, 0 to 2, so the ids must keep the
    // order of the modes.
    ui->SetCheck(ViewMode() == static_cast<int>(id - ID_VIEW_HEX) ? 1 : 0);
  } else if (id >= ID_CONTROLS_TEXT && id <= ID_CONTROLS_SLIDER) {
    ui->Enable(HasSelectedPage() ? TRUE : FALSE);
  } else if (id == ID_CONTROLS_PAGE) {
    int code = 0;
    int box = 0;
    // Needs an attached page editor whose device is a touch panel; the view mode and the selected
    // file play no part.
    const bool panel = m_pageEd.IsAttached() && m_pageEd.GetPageDevice(&code, &box) && code == kTouchPanelCode;
    ui->Enable(panel ? TRUE : FALSE);
  }
}

bool CViewDefault::CanEditPage() const {
  // What SyncPageEditor needs: a page of the project with data, not shown as a dump.
  if (ViewMode() == kViewHex) return false;
  const CSelObj* selection = GetSelection();
  const CFFile* file = GetSelectedFile();
  return selection && (selection->GetKind() & SELKIND_FLASHFILE) && file && file->GetFileType() == kFilePage &&
         file->GetDataLength() > 0;
}

void CViewDefault::OnUpdatePageCommand(CCmdUI* ui) {
  if (!ui) return;
  const UINT id = ui->m_nID;
  if (id == ID_ADD_ROW || id == ID_DELETE_ROW) {
    // Only a grid of records that can be added and deleted; a deletion needs the rows selected.
    const auto* grid = dynamic_cast<const CViewPageGrid*>(m_pViewPage.get());
    // The cast gives null both without a page and for a page that is not a grid, and the entry is
    // then greyed.
    bool rows = grid && grid->TakesRows();
    if (rows && id == ID_DELETE_ROW) {
      CCellRange selected;
      rows = grid->GetGrid() && grid->GetGrid()->GetSelectedCellRange(&selected) && selected.IsValid();
    }
    ui->Enable(rows ? TRUE : FALSE);
    return;
  }
  // Inserting, deleting and the properties work on the page on show; deleting
  // on a selected widget of it.
  const bool page = CanEditPage();
  // The selected object is -1 for nothing and 0 for the page itself, so only 1 and above is a
  // widget that can be deleted.
  ui->Enable((page && (id != ID_DELETE_WIDGET || m_nSelectedObject > 0)) ? TRUE : FALSE);
}

// ---- Hex editor -------------------------------------------------------------------------

void CViewDefault::RefreshHexEdit(BOOL show) {
  // Brings the editor's place, contents and enabled state in line with the selection, then shows
  // it if asked. With show FALSE a hidden editor stays hidden, and a visible one stays visible.
  DepthGuard guard(m_nRefreshDepth);
  if (guard.TooDeep()) return;
  if (!(DeveloperFlags() & kTbaHexEditor)) {
    if (m_hexEdit.m_hWnd) m_hexEdit.EnableWindow(FALSE);
    return;
  }
  if (!m_hexEdit.m_hWnd) return;
  m_hexEdit.EnableWindow(TRUE);
  CRect client;
  GetClientRect(&client);
  CRect placed;
  m_hexEdit.GetWindowRect(&placed);
  ScreenToClient(&placed);
  // Moved only when its place differs: a move repaints, and OnDraw calls this method again.
  if (placed != client) m_hexEdit.MoveWindow(client, TRUE);
  const CSelObj* selection = GetSelection();
  if (selection && selection->GetKind() != 0) {
    const CFFile* file = GetSelectedFile();
    const CString name = selection->GetNameString();
    // What the editor is to hold, and how.
    std::vector<BYTE> bytes;
    int perRow = 16;
    int limit = 0;
    bool columns = true;
    bool enabled = false;
    if (IsDeviceNode(selection) && !name.IsEmpty()) {
      bytes.assign(name.GetString(), name.GetString() + name.GetLength());
      // The name fills exactly one row, and a limit equal to its length leaves no room to add
      // bytes: a name of 6 characters gives 6 for both.
      perRow = name.GetLength();
      limit = name.GetLength();
      columns = false;
    } else if (file && file->GetDataLength() > 0 && !IsDeviceNode(selection)) {
      bytes = file->Data();
      // A file of 100 bytes may grow to 4196 in the editor; whether the file accepts that length
      // is decided by its SetData.
      limit = static_cast<int>(bytes.size()) + kHexEditHeadroom;
      enabled = true;
    } else {
      static const char kNoData[] = "No data to display";
      bytes.assign(kNoData, kNoData + sizeof kNoData);  // the terminating zero too
      // The 18 characters and the zero make 19, so the notice stands in one row.
      perRow = static_cast<int>(sizeof kNoData);
      limit = perRow;
      columns = false;
    }
    const HexEditModel& model = m_hexEdit.Model();
    // Filled again only when it holds something else: a repaint or a hint
    // caused by the user's own edit must leave the caret where it is.
    const bool same = model.HasData() && model.Limit() == limit && model.BytesPerRow() == perRow &&
                      model.ShowAddress() == columns && model.Length() == static_cast<int>(bytes.size()) &&
                      std::equal(bytes.begin(), bytes.end(), model.Bytes());
    if (!same) {
      m_hexEdit.SetBytesPerRow(perRow);
      m_hexEdit.SetOptions(columns, TRUE, columns, FALSE);
      m_hexEdit.SetData(bytes.data(), static_cast<int>(bytes.size()), limit);
    }
    // Overrules the enabling above for a device's name and the notice: of the three contents, only
    // a file's bytes can be edited.
    m_hexEdit.EnableWindow(enabled ? TRUE : FALSE);
  }
  if (!m_hexEdit.IsWindowVisible()) {
    if (!show) return;
    m_hexEdit.ShowWindow(SW_SHOW);
  }
  // The editor covers the client area and scrolls by itself, so the view's own scroll range is
  // emptied. Doing so only when it is not yet zero avoids needless layout work at each refresh.
  const SIZE total = GetTotalSize();
  if (total.cx != 0 || total.cy != 0) SetScrollSizes(MM_TEXT_SCROLL, SIZE{0, 0});
}

void CViewDefault::OnHexEditChangeCommand() { OnHexEditChange(); }

void CViewDefault::OnHexEditChange() {
  if (!(DeveloperFlags() & kTbaHexEditor)) return;
  DepthGuard guard(m_nChangeDepth);
  if (guard.TooDeep()) return;
  if (!m_hexEdit.m_hWnd) return;
  const CSelObj* selection = GetSelection();
  // A device's name is shown in the same control but belongs to no file, so it is not written
  // back.
  if (!selection || selection->GetKind() == 0 || IsDeviceNode(selection)) return;
  CFFile* file = GetSelectedFile();
  // Keeps the notice shown for a missing or empty file from being stored as that file's data.
  if (!file || file->GetDataLength() == 0) return;
  // The control's whole length: a paste past the file's maximum is refused by
  // the file with its message, never cut short without a word.
  const int length = m_hexEdit.GetDataLength();
  // At least one byte, so that the buffer pointer is valid even when the editor is empty.
  std::vector<BYTE> bytes(static_cast<size_t>(std::max(length, 1)));
  const int count = m_hexEdit.GetData(bytes.data(), length);
  // An editor that gives no bytes leaves the file as it was.
  if (count <= 0) return;
  // Equal contents must not mark the project as modified. The lengths are compared first, so
  // std::equal does not run past the end of the file's data.
  if (count == static_cast<int>(file->GetDataLength()) &&
      std::equal(bytes.begin(), bytes.begin() + count, file->Data().begin()))
    return;
  // When the file refuses the bytes, neither it nor the project is marked as modified.
  if (!file->SetData(bytes.data(), static_cast<DWORD>(count))) return;
  file->SetModified(true);
  // Set only around the call below, which can lead back to OnUpdate: there it stops the refill
  // that would disturb the user's typing. Left set, it would also keep later hints from refreshing
  // the editor.
  m_bWritingHexEdit = true;
  if (CKestruneDoc* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
  m_bWritingHexEdit = false;
}
