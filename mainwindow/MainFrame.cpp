#include "mainwindow/MainFrame.h"

#include <vector>

#include "mainwindow/ViewDefault.h"
#include "mainwindow/ViewDeviceTree.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/core/GlobalData.h"

IMPLEMENT_DYNCREATE(CMainFrame, CKTFrameWnd)

namespace {
// The status bar after creation: the message pane, the progress text, the
// mouse position and the lock keys; the logo pane goes in front of them.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PROGRESS, ID_INDICATOR_MOUSEPOS,
                            ID_INDICATOR_CAPS,  ID_INDICATOR_NUM,      ID_INDICATOR_SCRL};
constexpr int kMessagePane = 1;

const DWORD kToolBarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
// Caption with text, hide and expand buttons.
constexpr DWORD kProjectBarStyle = KTDW_CAPTION | KTDW_CAPTIONTEXT | KTDW_BUTTONS;
// And, docked: a coloured gradient caption with flat buttons.
constexpr DWORD kProjectDockStyle = 0xFB;

const CRuntimeClass* g_projectViewClass = nullptr;

// The command the main view carries out for a "Controls" button.
UINT ViewCommandOfEditor(UINT id) {
  switch (id) {
    case ID_CONTROLS_TEXT:
      return ID_INSERT_TEXT;
    case ID_CONTROLS_BUTTON:
      return ID_INSERT_BUTTON;
    case ID_CONTROLS_SLIDER:
      return ID_INSERT_SLIDER;
    case ID_CONTROLS_PAGE:
      return ID_NEW_PAGE;
    default:
      return 0;
  }
}
}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CKTFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
  ON_WM_SYSCOMMAND()
  ON_MESSAGE(WM_HOTKEY, &CMainFrame::OnHotKey)
  ON_COMMAND(ID_EDIT_DMX_SCENES, &CMainFrame::OnEditDmxScenes)
  ON_COMMAND_RANGE(ID_VIEW_HEX, ID_VIEW_TEXT, &CMainFrame::OnEditorCommand)
  ON_COMMAND_RANGE(ID_CONTROLS_POINTER, ID_CONTROLS_PAGE, &CMainFrame::OnEditorCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_HEX, ID_VIEW_TEXT, &CMainFrame::OnUpdateEditorCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CONTROLS_POINTER, ID_CONTROLS_PAGE, &CMainFrame::OnUpdateEditorCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_1, ID_ZOOM_4, &CMainFrame::OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(ID_SNAP_TO_GRID, &CMainFrame::OnUpdateSnapToGrid)
  ON_UPDATE_COMMAND_UI(ID_SHOW_GRID, &CMainFrame::OnUpdateShowGrid)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

void CMainFrame::SetProjectViewClass(const CRuntimeClass* viewClass) { g_projectViewClass = viewClass; }

const CRuntimeClass* CMainFrame::GetProjectViewClass() {
  return g_projectViewClass ? g_projectViewClass : RUNTIME_CLASS(CViewDeviceTree);
}

IMainFrameOwner* CMainFrame::Owner() const { return dynamic_cast<IMainFrameOwner*>(AfxGetApp()); }

CViewDefault* CMainFrame::GetMainView() const { return dynamic_cast<CViewDefault*>(GetActiveView()); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CKTFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE; }

BOOL CMainFrame::CreateToolBar(CKTToolBar& bar, UINT id, UINT resource, const char* caption) {
  if (!bar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle, CRect(0, 0, 0, 0), id)) return FALSE;
  if (resource != 0 && !bar.LoadToolBar(resource)) return FALSE;
  bar.SetWindowText(caption);
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CKTFrameWnd::OnCreate(cs) == -1) return -1;
  KTGlobalData();
  ktAfxData->m_bFlatLook = TRUE;
  ktAfxData->m_bMenuShadows = TRUE;
  if (!CreateToolBar(m_wndMainBar, kMainToolBarId, IDR_MAIN_TOOLBAR, "Main")) return -1;
  if (!CreateToolBar(m_wndPanelBar, kPanelToolBarId, IDR_PANEL_TOOLBAR, "Panel")) return -1;
  if (!CreateToolBar(m_wndUserBar, kUserToolBarId, 0, "UB")) return -1;
  if (!CreateToolBar(m_wndControlsBar, kControlsToolBarId, IDR_CONTROLS_TOOLBAR, "Controls")) return -1;
  if (!m_wndProjectBar.Create(this, kProjectBarId, "Project", SIZE{200, 150}, WS_CHILD | WS_VISIBLE | CBRS_LEFT,
                              kProjectBarStyle))
    return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) return -1;
  if (!m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) return -1;

  m_wndMainBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndPanelBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndUserBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndControlsBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndProjectBar.EnableDocking(CBRS_ALIGN_ANY, kProjectDockStyle);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndMainBar);
  DockControlBar(&m_wndPanelBar);
  DockControlBar(&m_wndUserBar);
  DockControlBar(&m_wndControlsBar);
  DockControlBar(&m_wndProjectBar);

  CreateProjectBar();
  m_wndUserBar.CreateButtons();
  CreateStatusLogo();
  m_nTimerId = ::SetTimer(m_hWnd, kMainFrameTimerId, kMainFrameTimerMs, nullptr);
  if (IMainFrameOwner* owner = Owner()) owner->OnMainFrameCreated(this);
  return 0;
}

void CMainFrame::CreateProjectBar() {
  CDocument* doc = nullptr;
  if (CDocTemplate* tmpl = AfxGetApp() ? AfxGetApp()->GetFirstDocTemplate() : nullptr)
    doc = tmpl->GetFirstDocument();
  m_wndProjectBar.AddView("Files", GetProjectViewClass(), doc, nullptr, -1);
  if (!m_tabImages.Create(IDB_PROJECT_TABS, 16, 1, RGB(0, 255, 0))) return;
  m_wndProjectBar.SetTabImageList(&m_tabImages);
  m_wndProjectBar.SetActiveView(0);
}

void CMainFrame::CreateStatusLogo() {
  if (!m_wndLogo.Create("Orvelion", &m_wndStatusBar, WS_CHILD | WS_VISIBLE, kLogoWindowId)) return;
  m_wndLogo.CalcTextExtent();
  const int width = m_wndLogo.GetTextExtent().cx + 2;
  m_wndStatusBar.InsertIndicator(kLogoPaneId, 0);
  m_wndStatusBar.ResizePane(0, width);
  UINT id = 0;
  UINT style = 0;
  int paneWidth = 0;
  m_wndStatusBar.GetPaneInfo(0, id, style, paneWidth);
  m_wndStatusBar.SetPaneInfo(0, id, style | SBPS_POPOUT, paneWidth);
  m_wndStatusBar.AddPaneControl(&m_wndLogo, kLogoPaneId, FALSE);
}

RECT CMainFrame::ProgressRect(const RECT& pane) {
  RECT r = pane;
  r.left += (r.right - r.left) / 2;
  r.top += 1;
  r.bottom -= 1;
  return r;
}

void CMainFrame::PlaceProgressCtrl() {
  if (!m_hProgress || !m_wndStatusBar.m_hWnd) return;
  RECT pane{};
  m_wndStatusBar.GetItemRect(kMessagePane, &pane);
  const RECT r = ProgressRect(pane);
  ::MoveWindow(m_hProgress, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CMainFrame::RecalcLayout(BOOL notify) {
  CKTFrameWnd::RecalcLayout(notify);
  PlaceProgressCtrl();
}

void CMainFrame::OnTimer(UINT_PTR id) {
  (void)id;
  ++m_nTicks;
  if (IMainFrameOwner* owner = Owner()) owner->OnTimerWork();
  // The timer work may have closed the window through a modal box's loop.
  if (!m_hWnd) return;
  if (!m_hProgress) {
    if (!m_wndStatusBar.m_hWnd) return;
    RECT pane{};
    m_wndStatusBar.GetItemRect(kMessagePane, &pane);
    const RECT r = ProgressRect(pane);
    m_hProgress = ::CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, m_wndStatusBar.m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kProgressCtrlId)), nullptr, nullptr);
    if (m_hProgress) {
      ::SendMessage(m_hProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
      ::SendMessage(m_hProgress, PBM_SETSTEP, 1, 0);
      ::ShowWindow(m_hProgress, SW_SHOW);
    }
    return;
  }
  if (auto* doc = dynamic_cast<CKestruneDoc*>(GetActiveDocument())) doc->ShowProgress();
  // A tick with nothing to do changes nothing: the timer rests (the program
  // sleeps) until the transfer queue has work again.
  IMainFrameOwner* owner = Owner();
  if (m_nTimerId != 0 && owner && !owner->WantsTimerWork()) {
    ::KillTimer(m_hWnd, kMainFrameTimerId);
    m_nTimerId = 0;
    m_bTimerResting = true;
  }
}

void CMainFrame::WakeTimer() {
  if (!m_bTimerResting || !m_hWnd) return;
  m_bTimerResting = false;
  m_nTimerId = ::SetTimer(m_hWnd, kMainFrameTimerId, kMainFrameTimerMs, nullptr);
}

void CMainFrame::StopTimer() {
  if (m_hWnd) ::KillTimer(m_hWnd, kMainFrameTimerId);
  m_nTimerId = 0;
  m_bTimerResting = false;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A query for a handler (pHandlerInfo set) runs nothing.
  if (nID == ID_DISPATCH_PACKET && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
    if (IMainFrameOwner* owner = Owner()) owner->DispatchPacketOnUiThread();
  }
  if (nID == ID_RUN_UI_CALL && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
    if (IMainFrameOwner* owner = Owner()) owner->RunUiCall();
  }
  return CKTFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::SendToMainView(UINT command) {
  if (CViewDefault* view = GetMainView(); view && view->m_hWnd)
    view->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT CMainFrame::OnHotKey(WPARAM id, LPARAM keys) {
  (void)keys;
  const auto command = static_cast<UINT>(id);
  if ((command >= ID_INSERT_BUTTON && command <= ID_INSERT_SLIDER) || (command >= ID_ZOOM_1 && command <= ID_ZOOM_4)) {
    // The widget-insert and zoom keys belong to the main view, when it is the active one.
    SendToMainView(command);
  } else if (command == ID_LCD_SETTINGS || command == ID_EDIT_DMX_SCENES) {
    // LCD settings and the DMX scenes run as their menu commands do, through
    // the frame's command routing to the document and the application.
    SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
  } else if (command >= ID_VIEW_HEX && command <= ID_VIEW_TEXT) {
    if (IMainFrameOwner* owner = Owner()) owner->SetViewMode(command);
  }
  return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KESTRUNE_TRANSFERS) {
    WakeTimer();
    if (IMainFrameOwner* owner = Owner()) owner->HandOnTransfers();
    return 0;
  }
  return CKTFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnSysCommand(UINT id, LPARAM) {
  // The window's activation hot key is acknowledged with a short high beep.
  if ((id & 0xFFF0) == SC_HOTKEY) Beep(4000, 20);
  Default();
}

void CMainFrame::OnEditDmxScenes() {
  // Reached only when neither the view nor the document took the command.
  if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(ID_EDIT_DMX_SCENES, CN_COMMAND, nullptr, nullptr);
}

void CMainFrame::OnEditorCommand(UINT id) {
  CViewDefault* view = GetMainView();
  if (!view) return;
  AdvanceInsertPoint(view);
  if (id >= ID_VIEW_HEX && id <= ID_VIEW_TEXT) {
    if (IMainFrameOwner* owner = Owner()) owner->SetViewMode(id);
    return;
  }
  if (const UINT command = ViewCommandOfEditor(id); command != 0) SendToMainView(command);
}

void CMainFrame::OnUpdateEditorCommand(CCmdUI* ui) {
  CViewDefault* view = GetMainView();
  if (!view) {
    ui->Enable(FALSE);
    return;
  }
  // The main view decides: view-mode check marks, inserts on a shown page,
  // a new page for a touch panel's page; the pointer and the empty button
  // keep the state they show.
  view->OnUpdateEditorCommand(ui);
}

BOOL CMainFrame::MainViewHandles(UINT command) const {
  CViewDefault* view = GetMainView();
  AFX_CMDHANDLERINFO info{};
  return view && view->OnCmdMsg(command, CN_COMMAND, nullptr, &info) ? TRUE : FALSE;
}

void CMainFrame::AdvanceInsertPoint(CViewDefault* view) {
  // The main view's insert point steps on by (10, 10) before each insert from the "Controls" bar.
  if (view) view->AdvanceInsertPoint();
}

void CMainFrame::OnUpdateZoom(CCmdUI* ui) {
  // Zoom is the main view's: with another view active it is not offered.
  ui->Enable(MainViewHandles(ui->m_nID));
  const COptKRN* options = GetAppOptions();
  const float zoom = options ? options->GetZoom() : 1.0f;
  ui->SetCheck(zoom == static_cast<float>(ui->m_nID - ID_ZOOM_1 + 1) ? 1 : 0);
}

void CMainFrame::OnUpdateSnapToGrid(CCmdUI* ui) {
  ui->Enable(MainViewHandles(ui->m_nID));
  const COptKRN* options = GetAppOptions();
  ui->SetCheck(options && (options->GetGridFlags() & 2) != 0 ? 1 : 0);
}

// The menu bar's "View Grid" shows the grid's state as the page's popup menu does.
void CMainFrame::OnUpdateShowGrid(CCmdUI* ui) {
  ui->Enable(MainViewHandles(ui->m_nID));
  const COptKRN* options = GetAppOptions();
  ui->SetCheck(options && (options->GetGridFlags() & 1) != 0 ? 1 : 0);
}

void CMainFrame::SetIdleText(const CString& text) {
  m_idleText = text;
  // A menu's prompt stays until the menu closes, which brings this line back.
  if (m_hWnd && (m_nIDTracking == 0 || m_nIDTracking == AFX_IDS_IDLEMESSAGE))
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void CMainFrame::GetMessageString(UINT id, CString& message) const {
  if (id == AFX_IDS_IDLEMESSAGE && !m_idleText.IsEmpty()) {
    message = m_idleText;
    return;
  }
  CKTFrameWnd::GetMessageString(id, message);
}

void CMainFrame::SaveLayout() {
  if (!m_hWnd) return;
  // The placement and every bar's state reach the settings file in one write.
  CRegistryBatch batch;
  m_placement.SaveWindowPlacement(this);
  SaveBarState(kBarStateSection);
}

void CMainFrame::OnClose() {
  SaveLayout();
  CKTFrameWnd::OnClose();
}

void CMainFrame::RestoreLayout(int showCommand) {
  (void)showCommand;
  LoadBarState(kBarStateSection);
  if (m_placement.RestoreWindowPlacement(this)) {
    // A placement that leaves the window off every screen (a display that is
    // gone, a damaged value) is not kept: the window comes back where it was made.
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT visible{};
    if (!::IntersectRect(&visible, &r, &screen) || visible.right - visible.left < 40 ||
        visible.bottom - visible.top < 20) {
      m_placement.m_wp.showCmd = SW_SHOW;
      ::MoveWindow(m_hWnd, 40, 40, 800, 600, TRUE);
    }
  }
  ShowWindow(static_cast<int>(m_placement.m_wp.showCmd));
  RecalcLayout();
}

BOOL CMainFrame::DestroyWindow() {
  if (m_nTimerId != 0 && m_hWnd) ::KillTimer(m_hWnd, m_nTimerId);
  m_nTimerId = 0;
  return CKTFrameWnd::DestroyWindow();
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CKTFrameWnd::OnActivate(state, other, minimized);
  if (state != WA_INACTIVE && !minimized) RaiseOwnedPopups();
}

void CMainFrame::OnShowWindow(BOOL show, UINT status) {
  CKTFrameWnd::OnShowWindow(show, status);
  if (show) RaiseOwnedPopups();
}

void CMainFrame::RaiseOwnedPopups() {
  if (!m_hWnd) return;
  std::vector<HWND> owned;
  for (HWND w = ::GetWindow(m_hWnd, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLong(w, GWL_STYLE);
    // Captioned windows are the window manager's dialogs, kept above by it.
    if (w != m_hWnd && ::GetWindow(w, GW_OWNER) == m_hWnd && (style & WS_VISIBLE) && (style & WS_CAPTION) != WS_CAPTION)
      owned.push_back(w);
  }
  // From the bottom up, so that they keep their order among themselves.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    ::SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CMainFrame::OnDestroy() {
  StopTimer();
  if (IMainFrameOwner* owner = Owner()) owner->OnMainFrameDestroyed();
  m_hProgress = nullptr;
  CKTFrameWnd::OnDestroy();
}
