// Page editing in the main view: selecting, moving and sizing widgets with
// the tracker, inserting and deleting them, new pages, the property sheets,
// the alignment grid, the row commands of the record grids and the popup.
#include <algorithm>
#include <memory>

#include "mainwindow/ContentPage.h"
#include "mainwindow/PageEditGrid.h"
#include "mainwindow/PageEditMenu.h"
#include "mainwindow/ViewDefault.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "project/DeviceData.h"
#include "project/DeviceInfo.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"
#include "resources/CommandIds.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {
constexpr int kPageWidth = 320;
constexpr int kPageHeight = 240;
constexpr int kTouchPanel = 207;
constexpr UINT kTrackerShown = CRectTracker::hatchedBorder | CRectTracker::resizeInside;

int Spacing(const CGrid& grid) {
  return std::clamp(grid.GetSpacing(), CViewGrid::kMinSpacing, CViewGrid::kMaxSpacing);
}
}  // namespace

bool CViewDefault::IsPageShown() const {
  if (ViewMode() == kViewHex) return false;
  const CFFile* file = GetSelectedFile();
  return file && file->GetFileType() == kFilePage && m_pageEd.IsSameFile(file);
}

bool CViewDefault::SyncPageEditor() {
  if (ViewMode() == kViewHex) return false;
  const CSelObj* selection = GetSelection();
  CFFile* file = GetSelectedFile();
  if (!selection || !(selection->GetKind() & SELKIND_FLASHFILE) || !file || file->GetFileType() != kFilePage ||
      file->GetDataLength() == 0)
    return false;
  // Every edit starts from the project's bytes: an edit made elsewhere, or one
  // a cancelled sheet left in the editor, never reaches the file by the way.
  if (!m_pageEd.IsSameFile(file) || m_pageEd.Data() != file->Data()) {
    if (!m_pageEd.SetFile(file)) return false;
  }
  return IsPageShown();
}

void CViewDefault::StoreBack() {
  CKestruneDoc* doc = GetDocument();
  CFFile* file = GetSelectedFile();
  // Only into the file the editor holds: never over another file of the project.
  if (!doc || !file || !m_pageEd.IsSameFile(file)) return;
  if (!file->CopyFrom(&m_pageEd, true)) return;
  file->SetModified(true);
  doc->SetModifiedFlag(TRUE);
}

void CViewDefault::InvalidateTracker(BOOL erase) {
  if (!m_hWnd) return;
  TrackerFollowsScroll();
  CRect shown;
  m_tracker.GetTrueRect(&shown);
  ::InvalidateRect(m_hWnd, &shown, erase);
}

// ---- Selection and the tracker -----------------------------------------------------------

void CViewDefault::AdvanceInsertPoint() {
  m_insertPoint = POINT{m_lastInsertPoint.x + 10, m_lastInsertPoint.y + 10};
}

bool CViewDefault::SelectAt() {
  const int hit = SyncPageEditor() ? m_pageEd.HitTest(m_insertPoint.x, m_insertPoint.y, true) : -1;
  if (hit == m_nSelectedObject) return false;
  if (hit > 0) {
    m_tracker.m_nStyle = kTrackerShown;
    m_nSelectedObject = hit;
    RefitTracker(hit);
    return true;
  }
  InvalidateTracker(FALSE);
  m_nSelectedObject = hit;
  HideTracker();
  return true;
}

POINT CViewDefault::TrackerGridOffset() const {
  const int z = ZoomFactor();
  const int s = Spacing(m_grid);
  if (!(m_grid.GetFlags() & CGrid::kCentred)) return POINT{0, 0};
  return POINT{z * ((kPageWidth / 2) % s), z * ((kPageHeight / 2) % s)};
}

bool CViewDefault::RefitTracker(int n) {
  m_tracker.SetGridSpacing(ZoomFactor() * Spacing(m_grid));
  const POINT offset = TrackerGridOffset();
  m_tracker.SetGridOffset(offset.x, offset.y);
  if (m_tracker.m_nStyle != 0) InvalidateTracker(FALSE);
  const POINT origin = PageToView(POINT{0, 0});
  m_tracker.SetPageOrigin(origin.x, origin.y);
  CRect rect;
  if (!m_pageEd.GetObjectRect(&rect, n)) return false;
  PlaceTracker(rect);
  InvalidateTracker(FALSE);
  return true;
}

void CViewDefault::PlaceTracker(const CRect& pageRect) {
  m_tracker.m_rect = PageToView(pageRect);
  m_trackerScroll = GetScrollPosition();
}

void CViewDefault::TrackerFollowsScroll() {
  // The tracker's rectangle is in window coordinates: scrolled (by the scroll
  // bars, or to the top when a zoom changes the page's size), the widget it
  // frames moved in the window, and the frame goes with it.
  const POINT now = GetScrollPosition();
  if (now.x == m_trackerScroll.x && now.y == m_trackerScroll.y) return;
  m_tracker.m_rect.OffsetRect(m_trackerScroll.x - now.x, m_trackerScroll.y - now.y);
  m_trackerScroll = now;
  const POINT origin = PageToView(POINT{0, 0});
  m_tracker.SetPageOrigin(origin.x, origin.y);
}

// ---- Mouse and keys ----------------------------------------------------------------------

void CViewDefault::OnMouseMove(UINT, POINT point) {
  m_insertPoint = ViewToPage(point);
  if (CKestruneDoc* doc = GetDocument()) doc->SetMousePosition(m_insertPoint.x, m_insertPoint.y);
  const int hit = IsPageShown() ? m_pageEd.HitTest(m_insertPoint.x, m_insertPoint.y, true) : -1;
  if (!m_toolTip.m_hWnd) return;
  if (hit < 0) {
    m_toolTip.Activate(FALSE);
    return;
  }
  const bool ctrlOnly = m_toolTip.LoadOptions();
  m_toolTip.Activate(!ctrlOnly || (GetKeyState(VK_CONTROL) & 0x8000) ? TRUE : FALSE);
  if (hit != m_nHoveredObject) {
    m_toolTip.UpdateWidgetTip(this, &m_pageEd, hit);
    m_nHoveredObject = hit;
  }
}

void CViewDefault::OnLButtonDown(UINT, POINT point) {
  m_insertPoint = ViewToPage(point);
  if (CKestruneDoc* doc = GetDocument()) doc->SetMousePosition(m_insertPoint.x, m_insertPoint.y);
  TrackerFollowsScroll();
  SelectAt();
  if (m_tracker.m_nStyle != 0 && m_nSelectedObject > 0) {
    const int hit = m_tracker.HitTest(point);
    if (hit >= 0) {
      const CRect limit = PageToView(CRect(0, 0, kPageWidth, kPageHeight));
      m_tracker.SetLimitRect(limit.left, limit.top, limit.right, limit.bottom);
      m_tracker.SetDragHandle(hit);
      if (m_tracker.Track(this, point, FALSE)) {
        const int n = m_nSelectedObject;
        CRect stored;
        if (m_pageEd.SetObjectRect(ViewToPage(m_tracker.m_rect), n) && m_pageEd.GetObjectRect(&stored, n)) {
          PlaceTracker(stored);
          StoreBack();
        } else {
          RefitTracker(n);
        }
      }
      m_tracker.SetDragHandle(-1);
      // The old place of the widget goes too.
      Invalidate(TRUE);
    }
  }
  Default();
}

void CViewDefault::OnLButtonDblClk(UINT, POINT point) {
  m_insertPoint = ViewToPage(point);
  SelectAt();
  if (m_nSelectedObject != -1) OnEditSettings();
  Default();
}

void CViewDefault::OnRButtonDown(UINT, POINT point) {
  ShowPopupMenu(point, false);
  // The button's release must not ask for the menu a second time.
  m_bRightClickMenu = true;
  Default();
}

void CViewDefault::OnContextMenu(CWnd*, POINT screen) {
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard: at the selected widget, or the page's corner.
    POINT client = m_tracker.m_nStyle != 0 ? POINT{m_tracker.m_rect.left, m_tracker.m_rect.top}
                                           : PageToView(POINT{0, 0});
    ShowPopupMenu(client, true);
    return;
  }
  if (m_bRightClickMenu) {
    m_bRightClickMenu = false;
    return;
  }
  POINT client = screen;
  ::ScreenToClient(m_hWnd, &client);
  ShowPopupMenu(client, false);
}

BOOL CViewDefault::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  TrackerFollowsScroll();
  if (m_tracker.m_nStyle != 0 && wnd == this && m_tracker.SetCursor(this, hitTest)) return TRUE;
  return static_cast<BOOL>(Default());
}

// Delete removes the selected widget; the scrolling keys scroll the view as
// in every scroll view.
void CViewDefault::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_DELETE && !(m_pViewPage && m_pViewPage->GetKind() == kViewPageGrid)) OnDeleteWidget();
  CScrollView::OnKeyDown(key, repeat, flags);
}

// ---- Widgets -----------------------------------------------------------------------------

void CViewDefault::OnAddWidgetCommand(UINT id) { OnAddWidget(id); }

void CViewDefault::OnAddWidget(UINT id) {
  int kind = -1;
  if (id == ID_INSERT_BUTTON) {
    kind = kKindButton;
  } else if (id == ID_INSERT_TEXT) {
    kind = kKindText;
  } else if (id == ID_INSERT_SLIDER) {
    kind = kKindSlider;
  }
  if (kind < 0) return;
  if (SyncPageEditor() && m_pageEd.AddWidget(m_insertPoint.x, m_insertPoint.y, kind)) {
    StoreBack();
    m_lastInsertPoint = m_insertPoint;
  }
  m_tracker.SetDragHandle(-1);
  if (m_hWnd) Invalidate(FALSE);
}

void CViewDefault::OnDeleteWidget() {
  if (!SyncPageEditor() || !m_pageEd.DeleteWidget(m_nSelectedObject)) return;
  StoreBack();
  InvalidateTracker(TRUE);
  HideTracker();
  m_nSelectedObject = -1;
  m_nHoveredObject = -1;
  if (m_hWnd) Invalidate(TRUE);
}

// ---- Pages and properties ----------------------------------------------------------------

void CViewDefault::OnNewPage() {
  CKestruneDoc* doc = GetDocument();
  if (!doc) return;
  int code = 0;
  int box = 0;
  // The shown page's device; else the device of the selection.
  if (IsPageShown()) {
    m_pageEd.GetPageDevice(&code, &box);
  } else if (const CSelObj* selection = GetSelection()) {
    selection->GetDevice(&code, &box);
  }
  if (code == 0 && box == 0) return;
  CDeviceInfo owner;
  if (CDeviceData* device = doc->FindDevice(code, box)) owner = device->GetDeviceInfo();
  owner.m_nDeviceCode = code;
  owner.m_nBox = box;
  std::unique_ptr<CFFile> page = CTPPageSh::NewPageProperties(owner, this);
  if (!page) return;
  // The document owns what it takes; a file it refuses goes with the pointer.
  if (doc->AddFile(page.get(), true)) static_cast<void>(page.release());
}

void CViewDefault::OnUpdateNewPage(CCmdUI* ui) {
  if (!ui) return;
  int code = 0;
  int box = 0;
  if (IsPageShown()) {
    m_pageEd.GetPageDevice(&code, &box);
  } else if (const CSelObj* selection = GetSelection(); selection && selection->GetKind() != 0) {
    selection->GetDevice(&code, &box);
  }
  ui->Enable(code == kTouchPanel ? TRUE : FALSE);
}

bool CViewDefault::StoreEdited(const CTPPageEd& edited) {
  CKestruneDoc* doc = GetDocument();
  int code = 0;
  int box = 0;
  CDeviceData* device = doc && edited.GetDevice(&code, &box) ? doc->FindDevice(code, box) : nullptr;
  int index = -1;
  CFFile* file = device && device->GetFlashFiles()->FindByName(edited.GetName(), &index)
                     ? device->GetFlashFiles()->GetFile(index)
                     : nullptr;
  if (!file || !edited.IsSameFile(file) || !file->CopyFrom(&edited, true)) {
    AfxMessageBox(
        "The page " + edited.GetName() + " is no longer in the project: the changes could not be stored.",
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  file->SetModified(true);
  if (m_pageEd.IsSameFile(file)) m_pageEd.SetFile(file);
  doc->SetModifiedFlag(TRUE);
  return true;
}

bool CViewDefault::PageProperties() {
  if (m_nSelectedObject > 0) return false;
  if (!SyncPageEditor()) return false;
  // The sheet edits a copy of its own: the editor behind it follows the
  // project whenever the view paints, and the edit must land on this page.
  CTPPageEd edited;
  if (!edited.SetFile(&m_pageEd) || !CTPPageSh::EditPageProperties(&edited, this)) return false;
  if (!StoreEdited(edited)) return false;
  if (m_hWnd) Invalidate(TRUE);
  return true;
}

void CViewDefault::OnEditSettings() {
  if (m_nSelectedObject <= 0) {
    PageProperties();
    return;
  }
  const int n = m_nSelectedObject;
  if (!SyncPageEditor()) return;
  CTPPageEd edited;
  if (!edited.SetFile(&m_pageEd) || !CTPPageSh::EditWidgetProperties(&edited, n, this)) return;
  if (!StoreEdited(edited)) return;
  InvalidateTracker(TRUE);
  CRect rect;
  if (m_tracker.m_nStyle != 0 && m_pageEd.GetObjectRect(&rect, n)) {
    PlaceTracker(rect);
    InvalidateTracker(FALSE);
  }
  // Title, style and place may all have changed.
  if (m_hWnd) Invalidate(TRUE);
}

// ---- The grid ----------------------------------------------------------------------------

namespace {
void SaveGrid(const CGrid& grid) {
  if (COptKRN* options = GetAppOptions()) {
    options->SetGridFlags(grid.GetFlags());
    options->SetGridSize(grid.GetSpacing());
    options->SaveViewAndIRSettings();
  }
}
}  // namespace

void CViewDefault::OnShowGrid() {
  m_grid.SetFlags(m_grid.GetFlags() ^ CGrid::kShown);
  SaveGrid(m_grid);
  if (m_hWnd) Invalidate(TRUE);
}

void CViewDefault::OnSnapToGrid() {
  m_grid.SetFlags(m_grid.GetFlags() ^ CGrid::kSnap);
  m_tracker.SetSnap((m_grid.GetFlags() & CGrid::kSnap) != 0);
  SaveGrid(m_grid);
  if (m_hWnd) Invalidate(TRUE);
}

void CViewDefault::OnGridSettings() {
  CViewSh sheet("Editor view settings", this);
  CViewGrid page;
  page.SetFlags(m_grid.GetFlags());
  page.SetSpacing(Spacing(m_grid));
  sheet.AddPage(&page);
  // Cancel after Apply keeps what Apply stored in the page.
  if (sheet.DoModal() != IDOK && !sheet.WasApplied()) return;
  m_grid.SetFlags(page.GetFlags());
  m_grid.SetSpacing(std::clamp(page.GetSpacing(), CViewGrid::kMinSpacing, CViewGrid::kMaxSpacing));
  m_tracker.SetSnap((m_grid.GetFlags() & CGrid::kSnap) != 0);
  m_tracker.SetGridSpacing(ZoomFactor() * Spacing(m_grid));
  const POINT offset = TrackerGridOffset();
  m_tracker.SetGridOffset(offset.x, offset.y);
  SaveGrid(m_grid);
  if (m_hWnd) Invalidate(TRUE);
}

// ---- Rows --------------------------------------------------------------------------------

void CViewDefault::OnAddRow() {
  if (auto* grid = dynamic_cast<CViewPageGrid*>(m_pViewPage.get())) grid->AddRow();
}

void CViewDefault::OnDeleteRow() {
  if (auto* grid = dynamic_cast<CViewPageGrid*>(m_pViewPage.get())) grid->DeleteRow();
}

// ---- The popup menu ----------------------------------------------------------------------

void CViewDefault::ShowPopupMenu(POINT client, bool fromKeyboard) {
  if (!fromKeyboard) {
    m_insertPoint = ViewToPage(client);
    SelectAt();
  }
  RegisterPageEditResources();
  CKTPopupMenu menu;
  if (!menu.LoadMenu(IDR_VIEW_POPUP)) return;
  CKTPopupMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  ViewPopupFacts facts;
  facts.viewMode = ViewMode();
  facts.zoom = ZoomFactor();
  facts.selectedObject = m_nSelectedObject;
  facts.gridPage = m_pViewPage && m_pViewPage->GetKind() == kViewPageGrid;
  facts.gridFlags = m_grid.GetFlags();
  if (const CSelObj* selection = GetSelection()) {
    int code = 0;
    int box = 0;
    selection->GetDevice(&code, &box);
    facts.panelSelected = selection->GetKind() != 0 && code == kTouchPanel;
  }
  PrepareViewPopup(popup->GetSafeHmenu(), facts);
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  if (!fromKeyboard) GetCursorPos(&screen);
  TrackPopup(popup, screen);
}

void CViewDefault::TrackPopup(CKTPopupMenu* popup, POINT screen) {
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CViewDefault::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CScrollView::OnCommand(wParam, lParam)) return TRUE;
  // A popup command that neither the view nor the document takes ("Save to
  // Device", "Save to disk") goes the frame's way to the application.
  if (lParam != 0) return FALSE;
  HWND frame = ::GetParent(m_hWnd);
  if (!frame) return FALSE;
  ::SendMessage(frame, WM_COMMAND, wParam, 0);
  return TRUE;
}
