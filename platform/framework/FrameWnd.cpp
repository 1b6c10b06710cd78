/*
 * Runs a frame window: it creates the menu and the view, lays the control bars out around that
 * view, docks, floats and restores bars, and routes commands from the active view to the frame and
 * then the application. m_listControlBars is the shared list that lookup, minimum size and dock
 * state work from. Changes to bars end in RecalcLayout, at once or, through a flag in
 * m_nIdleFlags, at the next idle update. Menu work goes through the replaceable table g_menu,
 * which LoadFrame reads, so a different table has to be set before the frame is loaded.
 */
#include "platform/framework/FrameWnd.h"

#include <algorithm>

#include "platform/base/MessageBox.h"
#include "platform/framework/DocTemplate.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockState.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

FrameMenuSupport StandardFrameMenus();

namespace {
// Each entry is tested before it is called in the code below, so a replacement table may leave
// operations empty; the frame then does without them.
FrameMenuSupport g_menu = StandardFrameMenus();
}

void SetFrameMenuSupport(const FrameMenuSupport& support) { g_menu = support; }
const FrameMenuSupport& GetFrameMenuSupport() { return g_menu; }

// ---- CFrameWnd -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_WM_ERASEBKGND()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
  ON_MESSAGE(WM_POPMESSAGESTRING, &CFrameWnd::OnPopMessageString)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
  ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, &CFrameWnd::OnUpdateControlBarMenu)
  ON_COMMAND_EX_RANGE(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, &CFrameWnd::OnBarCheck)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

void CFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The default handling comes first, so that the limits computed below only ever raise the
  // minimum it leaves in info.
  Default();
  // Never so small that the bars crowd out the view: the frame, the menu,
  // every visible bar and a strip of view stay.
  RECT window, client;
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  // Window size less client size is what border, caption and menu take. A frame 300 high with a
  // client area of 250 and one horizontal bar of 28 needs 50 + 28 = 78, plus kMinimumViewHeight.
  LONG height = (window.bottom - window.top) - (client.bottom - client.top) + kMinimumViewHeight;
  LONG width = (window.right - window.left) - (client.right - client.left) + kMinimumViewWidth;
  for (CControlBar* bar : m_listControlBars) {
    // Its own style: the frame may not be showing yet when it is asked.
    if (!bar || !bar->m_hWnd || bar->IsFloating() || !(::GetWindowLong(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE))
      continue;
    RECT r;
    ::GetWindowRect(bar->m_hWnd, &r);
    // A vertical bar takes width from the view, any other bar takes height.
    if (bar->GetBarStyle() & CBRS_ORIENT_VERT)
      width += r.right - r.left;
    else
      height += r.bottom - r.top;
  }
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, height);
  info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, width);
}

CFrameWnd::~CFrameWnd() {
  CWinApp* app = AfxGetApp();
  // The application must not keep a pointer to a deleted frame; if another window is the main one
  // by now, it stays.
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A class brush given as a system colour is the colour's index plus one, so that index 0 is not
  // taken for no brush.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // The frame draws its title itself from the document's name.
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  cs.style |= WS_CLIPCHILDREN;
  // A top-level frame is the window manager's (title bar, move, size,
  // minimise, maximise, close); floating tool windows draw their own caption.
  if (!(cs.style & WS_CHILD) && !(cs.dwExStyle & WS_EX_TOOLWINDOW)) cs.dwExStyle |= WS_EX_APPWINDOW;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title = AfxLoadString(resourceId);
  // The string resource holds several parts separated by line breaks; the first is the frame's
  // title.
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  m_strTitle = title;
  if (style & FWS_ADDTOTITLE) m_nIdleFlags |= idleTitle;
  // Has to be set before CreateEx: creation runs OnCreate, whose RecalcLayout already reads
  // FWS_SNAPTOBARS from here. The FWS bits themselves are masked out of the style the window is
  // created with.
  m_dwFrameStyle = style;
  HMENU menu = nullptr;
  if (g_menu.loadMenu) menu = g_menu.loadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
  m_hMenuDefault = menu;
  if (g_menu.loadAccelerators)
    m_hAccelTable = g_menu.loadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId));
  if (!CreateEx(0, nullptr, m_strTitle, style & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS), CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr, context))
    return FALSE;
  if (menu && g_menu.setMenu) g_menu.setMenu(m_hWnd, menu);
  OnUpdateFrameTitle(TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The context given to LoadFrame arrives here through the creation parameters. Returning -1
  // makes Windows abandon the window, and CreateEx in LoadFrame then fails.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  CObject* obj = context->m_pNewViewClass->CreateObject();
  auto* view = DynamicDowncast<CWnd>(obj);
  if (!view) {
    delete obj;
    return nullptr;
  }
  // The view starts empty because the RecalcLayout that follows in OnCreate sizes it. That layout
  // gives the remaining space to the child with id AFX_IDW_PANE_FIRST, so a view under another id
  // does not get it.
  RECT r{0, 0, 0, 0};
  if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, id,
                      context)) {
    // A view whose window was made and destroyed has deleted itself; one that never had a window is ours.
    if (!CWnd::LastCreateDestroyedObject()) delete view;
    return nullptr;
  }
  return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  CView* view = GetActiveView();
  if (!view) {
    CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST));
    view = DynamicDowncast<CView>(pane);
    // Set without notice, because the view is told of its activation further down, after
    // WM_INITIALUPDATE has reached it.
    if (view) SetActiveView(view, FALSE);
  }
  // The views get their initial update before they are activated and shown, so that they do not
  // appear without content. With makeVisible false, only the active view is chosen and the layout
  // redone.
  if (makeVisible) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (makeVisible) {
    if (view) view->OnActivateView(TRUE, view, view);
    CWinApp* app = AfxGetApp();
    // The main window opens the way the program was asked to start, for instance maximised; other
    // frames are simply shown.
    ShowWindow(app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW);
    OnUpdateFrameTitle(TRUE);
  }
  (void)doc;
  RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  // Changed before either notice goes out, so that code run by OnActivateView already finds the
  // new view here. The old view hears first, then the new one; either may be null.
  m_pViewActive = view;
  if (notify && old) old->OnActivateView(FALSE, view, old);
  if (notify && view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view (and through it its document) first, then the frame, then the application.
  if (CView* view = GetActiveView())
    if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // The result is dropped on purpose: the base class only gets to see the message, and a key must
  // still reach the accelerator table.
  CWnd::PreTranslateMessage(msg);  // tool tips
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && g_menu.translateAccelerator)
    return g_menu.translateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
  return FALSE;
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // A bar listed twice would be counted twice in the minimum size and saved twice in the dock
  // state.
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                          m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (bar->IsFloating() && bar->m_pDockBar) {
    // A floating bar shows and hides with its floating frame, at once.
    bar->m_nStateFlags &= ~(CControlBar::delayShow | CControlBar::delayHide);
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (CFrameWnd* floating = bar->m_pDockBar->GetParentFrame()) {
      floating->RecalcLayout();
      // The bar must be shown or hidden before this count is taken: hiding the last visible bar
      // hides its floating frame, and showing one brings the frame back.
      floating->ShowWindow(bar->m_pDockBar->GetDockedVisibleCount() ? SW_SHOWNA : SW_HIDE);
    }
    return;
  }
  if (delay) {
    // Shown or hidden with the next layout, so that several changes cost one.
    bar->DelayShow(show);
    DelayRecalcLayout();
  } else {
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
  }
}

void CFrameWnd::EnableDocking(DWORD dockStyle) {
  for (const DockBarSide& side : kDockBarSides) {
    // Sides that already have their dock bar are passed over, so a later call can add further
    // sides. A side whose bar cannot be created does not stop the others.
    if (!(side.style & dockStyle & CBRS_ALIGN_ANY) || GetControlBar(side.id)) continue;
    auto* dockBar = new CDockBar;
    dockBar->m_bAutoDelete = TRUE;
    if (!dockBar->Create(this, side.style, side.id)) {
      delete dockBar;
      continue;
    }
  }
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect) {
  // Id 0, and likewise an id that belongs to no dock bar here, gives null, and the overload below
  // then picks the side from the bar's own alignment.
  CDockBar* dockBar = dockBarId ? DynamicDowncast<CDockBar>(GetControlBar(dockBarId)) : nullptr;
  DockControlBar(bar, dockBar, rect);
}

void CFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, const RECT* rect) {
  if (!bar || !bar->m_hWnd) return;
  if (!dockBar) {
    // The side the bar's alignment names exactly.
    for (const DockBarSide& side : kDockBarSides)
      if ((side.style & CBRS_ALIGN_ANY) == (bar->GetBarStyle() & CBRS_ALIGN_ANY)) {
        dockBar = DynamicDowncast<CDockBar>(GetControlBar(side.id));
        break;
      }
  }
  // A bar that may lie on several sides has several alignment bits set, which equal no single
  // side's; without an explicit dock bar it stays where it is.
  if (!dockBar) return;
  dockBar->DockControlBar(bar, rect);
  // The bar stays in this frame's list wherever it docks.
  if (bar->m_pDockSite != this) {
    // The bar leaves its former site's list before it joins this one, so that two frames never
    // both lay claim to it.
    if (bar->m_pDockSite) bar->m_pDockSite->RemoveControlBar(bar);
    bar->m_pDockSite = this;
    AddControlBar(bar);
  }
  RecalcLayout();
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD style) {
  const CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CObject* object = cls->CreateObject();
  auto* frame = DynamicDowncast<CMiniDockFrameWnd>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  // CreateFloatingFrame takes its position from m_ptNextFloatingFrame, not from a parameter;
  // callers set that point just before the call and put it back to 0,0 afterwards.
  frame->m_ptInitial = m_ptNextFloatingFrame;
  if (!frame->Create(this, style)) {
    // A frame whose window was made and destroyed has deleted itself.
    if (!frame->m_hWnd && !CWnd::LastCreateDestroyedObject()) delete frame;
    return nullptr;
  }
  return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT point, DWORD style) {
  if (!bar || !bar->m_hWnd) return;
  CDockBar* current = bar->m_pDockBar;
  if (current && current->IsFloatingDockBar() && current->GetDockedCount() == 1 &&
      (current->GetBarStyle() & style & CBRS_ALIGN_ANY)) {
    // Alone in a floating frame that lies the right way: the frame just moves.
    ::SetWindowPos(::GetParent(current->m_hWnd), nullptr, point.x, point.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  m_ptNextFloatingFrame = point;
  CMiniDockFrameWnd* frame = CreateFloatingFrame(style | (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC));
  m_ptNextFloatingFrame = POINT{0, 0};
  if (!frame) return;
  frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Docking comes before the title and layout calls below, because the frame takes its size from
  // the bars it holds.
  frame->m_wndDockBar.DockControlBar(bar);
  if (bar->m_pDockSite != this) {
    if (bar->m_pDockSite) bar->m_pDockSite->RemoveControlBar(bar);
    bar->m_pDockSite = this;
    AddControlBar(bar);
  }
  frame->UpdateTitle();
  frame->RecalcLayout();
  // A hidden bar keeps its new frame hidden too, until ShowControlBar shows both.
  if (bar->GetStyle() & WS_VISIBLE) {
    frame->ShowWindow(SW_SHOWNA);
    frame->UpdateWindow();
  }
  // This frame is laid out as well, to close the gap the bar may have left at its old place.
  RecalcLayout();
}

void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd) continue;
    // A floating frame emptied by a drag is on its way out.
    if (auto* dock = DynamicDowncast<CDockBar>(bar); dock && dock->IsFloatingDockBar() && !dock->GetDockedCount())
      continue;
    auto info = std::make_unique<CControlBarInfo>();
    bar->GetBarInfo(info.get());
    state.m_arrBarInfo.push_back(std::move(info));
  }
}

// Only checks and changes nothing, so that LoadBarState can turn down a whole layout before a
// single bar has moved. Entries for floating frames need no existing dock bar, since SetDockState
// creates their frames, but the bars they list must be here.
BOOL CFrameWnd::CanApplyDockState(const CDockState& state) const {
  std::vector<UINT> seen;
  for (const auto& info : state.m_arrBarInfo) {
    if (!info->m_bFloating) {
      CControlBar* bar = GetControlBar(info->m_nBarID);
      // The bar must be here, and be a dock bar exactly when the info lists bars.
      if (!bar || (!info->m_arrBarID.empty() && !bar->IsDockBar())) return FALSE;
    }
    for (UINT id : info->m_arrBarID) {
      if (!id) continue;
      CControlBar* bar = GetControlBar(id & 0xFFFF);
      // The low 16 bits are the bar's id and one more bit, 0x10000, is allowed above them: 0x1E800
      // refers to bar 0xE800, while 0x2E800 is refused. Dock bars cannot be docked themselves.
      if (!bar || bar->IsDockBar() || (id & ~0x1FFFFu)) return FALSE;
      // No bar docks in two places.
      if (std::find(seen.begin(), seen.end(), id & 0xFFFF) != seen.end()) return FALSE;
      seen.push_back(id & 0xFFFF);
    }
  }
  return TRUE;
}

// Works in steps: create the floating frames and pair each bar with its saved info, apply the dock
// bars, apply the other bars, then title, size and show the new frames. The info pointers belong
// to state and are used only during this call.
void CFrameWnd::SetDockState(const CDockState& state) {
  std::vector<CMiniDockFrameWnd*> made;
  std::vector<std::pair<CControlBar*, CControlBarInfo*>> targets;
  for (const auto& info : state.m_arrBarInfo) {
    CControlBar* bar = nullptr;
    if (info->m_bFloating) {
      // The saved point is where the frame's client area starts.
      RECT r{info->m_pointPos.x, info->m_pointPos.y, info->m_pointPos.x + 10, info->m_pointPos.y + 10};
      ::AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
      m_ptNextFloatingFrame = POINT{r.left, r.top};
      CMiniDockFrameWnd* frame = CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      m_ptNextFloatingFrame = POINT{0, 0};
      if (!frame) continue;
      // Computed again with the styles the frame really got, since the first rectangle only
      // assumed them. With a border of 3 and a caption of 20, a client area saved at 200,100 puts
      // the window at 197,77.
      r = RECT{info->m_pointPos.x, info->m_pointPos.y, info->m_pointPos.x + 10, info->m_pointPos.y + 10};
      ::AdjustWindowRectEx(&r, frame->GetStyle(), FALSE, frame->GetExStyle());
      frame->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      made.push_back(frame);
      bar = &frame->m_wndDockBar;
    } else {
      bar = GetControlBar(info->m_nBarID);
    }
    if (!bar) continue;
    bar->m_nMRUWidth = info->m_nMRUWidth;
    targets.emplace_back(bar, info.get());
  }
  // Dock bars first take their bars, then each bar its own place and state.
  for (auto& [bar, info] : targets)
    if (bar->IsDockBar()) bar->SetBarInfo(info, this);
  for (auto& [bar, info] : targets)
    if (!bar->IsDockBar()) bar->SetBarInfo(info, this);
  for (CMiniDockFrameWnd* frame : made) {
    // A frame whose dock bar took no bars would stay on screen empty, so it is destroyed instead
    // of shown.
    if (frame->m_wndDockBar.GetDockedCount() == 0) {
      frame->DestroyWindow();
      continue;
    }
    frame->UpdateTitle();
    frame->RecalcLayout();
    if (frame->m_wndDockBar.GetDockedVisibleCount()) frame->ShowWindow(SW_SHOWNA);
  }
  RecalcLayout();
}

void CFrameWnd::SaveBarState(const char* profileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(profileName);
}

void CFrameWnd::LoadBarState(const char* profileName) {
  CDockState state;
  state.LoadState(profileName);
  // Nothing saved, or saved for other bars: the frame keeps its own layout.
  if (state.m_arrBarInfo.empty() || !CanApplyDockState(state)) return;
  SetDockState(state);
}

void CFrameWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, RECT* rectParam,
                               const RECT* rectClient, BOOL stretch) {
  // The rectangle starts as the whole client area, and each bar that answers WM_SIZEPARENT cuts
  // its own strip from it. What is left at the end belongs to the leftOver child.
  AFX_SIZEPARENTPARAMS layout;
  layout.bStretch = stretch;
  if (rectClient)
    layout.rect = *rectClient;
  else
    GetClientRect(&layout.rect);
  // Without a deferred-move handle the bars only measure; that is how a query leaves every window
  // in place.
  layout.hDWP = (flags & reposQuery) ? nullptr : ::BeginDeferWindowPos(8);
  // Bars take their strips in the order they were created: a bar made
  // later lies inside the ones made before it.
  HWND rest = nullptr;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    // Tested before the range, because RecalcLayout passes 0 to 0xFFFF, which includes the pane's
    // own id; the pane must not be asked for a strip.
    if (id == leftOver)
      rest = child;
    else if (id >= first && id <= last)
      ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  if (flags & reposQuery) {
    // A stretched query returns the rectangle still free, an unstretched one the total size the
    // bars want, placed at 0,0.
    if (rectParam)
      *rectParam = stretch ? layout.rect : RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
    return;
  }
  if ((flags & reposExtra) && rectParam) {
    // The border is given as four widths, not as a rectangle: with 4 on the left and 4 on the
    // right, a free strip from 0 to 400 becomes 4 to 396.
    layout.rect.left += rectParam->left;
    layout.rect.top += rectParam->top;
    layout.rect.right -= rectParam->right;
    layout.rect.bottom -= rectParam->bottom;
  }
  // Placed last, once all bars have taken their strips. Ending the deferred batch then moves the
  // windows together.
  if (rest && !(flags & reposNoPosLeftOver)) AfxRepositionWindow(&layout, rest, &layout.rect);
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Resizing the window below sends WM_SIZE, and OnSize calls back into this method; the flag
  // stops that nested layout.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  // This layout also settles any delayed request, so the next idle update need not repeat it.
  m_nIdleFlags &= ~idleLayout;
  if (m_dwFrameStyle & FWS_SNAPTOBARS) {
    // A floating bar's frame: its client area is what its bars need.
    RECT need{0, 0, 32767, 32767};
    // The same rectangle is input and output, which works because RepositionBars copies the
    // available space before it writes the result. Starting from 32767 each way keeps the bars
    // from being limited by the frame's present size.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &need, &need, FALSE);
    RECT window{0, 0, need.right + m_rectBorder.left + m_rectBorder.right,
                need.bottom + m_rectBorder.top + m_rectBorder.bottom};
    ::AdjustWindowRectEx(&window, GetStyle(), g_menu.getMenu && g_menu.getMenu(m_hWnd),
                         static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL) { m_nIdleFlags |= idleLayout; }

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimised frame has no useful client area; laying out the bars in it would squeeze them to
  // nothing.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    ::SetFocus(m_pViewActive->m_hWnd);
  else
    Default();
}

void CFrameWnd::OnActivate(UINT, CWnd*, BOOL) {
  Default();
  // Floating frames show the active state of this frame in their captions, so their non-client
  // area is redrawn whenever it changes.
  for (CControlBar* bar : m_listControlBars) {
    auto* dock = DynamicDowncast<CDockBar>(bar);
    if (dock && dock->IsFloatingDockBar() && dock->m_hWnd)
      ::RedrawWindow(::GetParent(dock->m_hWnd), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  }
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  CDocument* doc = GetActiveDocument();
  // Kept in a local because the object may be deleted while the documents close; after that, only
  // this handle may be used to find out whether the window still exists.
  HWND self = m_hWnd;
  if (app && app->m_pMainWnd == this) {
    // Closing the main window ends the program, once every document agrees.
    if (!app->SaveAllModified()) return;
    // Closing the documents may destroy this frame (and delete this object).
    app->CloseAllDocuments(FALSE);
    if (!IsWindow(self)) return;
  } else if (doc && !doc->CanCloseFrame(this)) {
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // Windows destroys the child windows after the parent's WM_DESTROY, so the list is emptied now,
  // before its pointers can go stale.
  m_listControlBars.clear();
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) PostQuitMessage(0);
  Default();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!m_hWnd) return;
  CString title = m_strTitle;
  CDocument* doc = GetActiveDocument();
  if (addToTitle && doc) {
    CString name = doc->GetTitle();
    // "Document - Program", the order a Windows user expects of single-document programs.
    title = name.IsEmpty() ? m_strTitle : name + " - " + m_strTitle;
  }
  // This runs at every idle update; writing the caption only when it differs avoids needless
  // repainting.
  if (GetWindowText() != title) SetWindowText(title);
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const {
  message = AfxFrameworkString(id);
  int nl = message.Find('\n');
  if (nl >= 0) message = message.Left(nl);  // "prompt\ntooltip": the prompt
}

void CFrameWnd::SetMessageText(const char* text) {
  CWnd* bar = GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR));
  if (bar) bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id, 0); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT last = m_nIDLastMessage;
  CWnd* bar = GetDlgItem(static_cast<int>(AFX_IDW_STATUS_BAR));
  if (bar) {
    CString text;
    // A text in lParam wins over the string id in wParam, and with neither the status bar is
    // cleared. The id is remembered in any case, even without a status bar, and the previous one
    // is returned.
    if (lParam) {
      text = reinterpret_cast<const char*>(lParam);
    } else if (wParam) {
      GetMessageString(static_cast<UINT>(wParam), text);
    }
    bar->SetWindowText(text);
  }
  m_nIDLastMessage = static_cast<UINT>(wParam);
  m_nIDTracking = static_cast<UINT>(wParam);
  return last;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  return OnSetMessageString(wParam ? wParam : AFX_IDS_IDLEMESSAGE, lParam);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (m_nIdleFlags & idleLayout) RecalcLayout();
  OnUpdateFrameTitle(TRUE);
  return 0;
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
  // Leaving the menu (flags 0xFFFF, no menu) brings back the idle prompt.
  if (flags == 0xFFFF && !menu) {
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  } else if (!(flags & (0x0010 /* MF_POPUP */ | 0x0800 /* MF_SEPARATOR */)) && item) {
    // Popups, separators and items with id 0 have no prompt of their own, so the last one shown
    // stays.
    SendMessage(WM_SETMESSAGESTRING, item);
  }
}

void CFrameWnd::KeepGreyed(HMENU popup, std::vector<UINT> ids) {
  m_hMenuKeepGreyed = popup;
  // The ids apply to this one popup only; passing a null popup drops the list.
  m_keepGreyed = popup ? std::move(ids) : std::vector<UINT>{};
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup || !g_menu.getItemCount || !g_menu.getItemId) return;
  // Passes what update handlers decide to the menu item at m_nIndex, through the g_menu table. One
  // object serves the whole popup, with position and id set anew for each item.
  class CMenuCmdUI : public CCmdUI {
   public:
    void Enable(BOOL on) override {
      m_bEnableChanged = TRUE;
      if (g_menu.enableItem) g_menu.enableItem(m_pMenu, m_nIndex, 0x0400 | (on ? 0 : 0x0001 | 0x0002));
    }
    void SetCheck(int check) override {
      if (g_menu.checkItem) g_menu.checkItem(m_pMenu, m_nIndex, 0x0400 | (check ? 0x0008 : 0));
    }
    void SetRadio(BOOL on) override {
      if (g_menu.setRadioCheck)
        g_menu.setRadioCheck(m_pMenu, m_nIndex, on);
      else
        SetCheck(on ? 1 : 0);
    }
    void SetText(const char* text) override {
      if (g_menu.setItemText) g_menu.setItemText(m_pMenu, m_nIndex, text);
    }
  } ui;
  ui.m_pMenu = popup;
  int count = g_menu.getItemCount(popup);
  ui.m_nIndexMax = static_cast<UINT>(count);
  for (int i = 0; i < count; ++i) {
    UINT id = g_menu.getItemId(popup, i);
    if (id == 0 || id == 0xFFFFFFFF) continue;  // separators and popups
    // These items are left out of the update altogether, so no handler can enable them again.
    if (popup == m_hMenuKeepGreyed &&
        std::find(m_keepGreyed.begin(), m_keepGreyed.end(), id) != m_keepGreyed.end())
      continue;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nID = id;
    ui.DoUpdate(this, TRUE);
    // The recent-file update may add or remove items.
    count = g_menu.getItemCount(popup);
    ui.m_nIndexMax = static_cast<UINT>(count);
  }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  CControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    // No such bar here: the item does nothing unless a later target takes it.
    ui->Enable(FALSE);
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  // FALSE lets the command travel on to later targets, as no bar here has that id.
  if (!bar) return FALSE;
  ShowControlBar(bar, !bar->IsVisible(), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui) {
  int key = ui->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  // The lowest bit of the key state is the toggle, not whether the key is held down, so the
  // indicator lights while the lock is on.
  ui->Enable((GetKeyState(key) & 1) != 0);
}
