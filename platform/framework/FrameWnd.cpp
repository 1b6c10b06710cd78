#include "platform/framework/FrameWnd.h"

#include <algorithm>

#include "platform/base/MessageBox.h"
#include "platform/framework/DocTemplate.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNAMIC(CControlBarBase, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBarBase)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

FrameMenuSupport StandardFrameMenus();

namespace {
FrameMenuSupport g_menu = StandardFrameMenus();
}

void SetFrameMenuSupport(const FrameMenuSupport& support) { g_menu = support; }
const FrameMenuSupport& GetFrameMenuSupport() { return g_menu; }

// ---- CControlBarBase ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CControlBarBase, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBarBase::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

LRESULT CControlBarBase::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CFrameWnd* target = DynamicDowncast<CFrameWnd>(GetOwner());
  if (!target) target = GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

// ---- CStatusBar ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStatusBar, CControlBarBase)
  ON_WM_PAINT()
  ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  m_dwBarStyle = style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  if (!m_dwBarStyle) m_dwBarStyle = CBRS_ALIGN_BOTTOM;
  DWORD windowStyle = (style & ~(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) | WS_CHILD | WS_CLIPSIBLINGS;
  RECT r{0, 0, 0, 0};
  if (!CreateEx(0, AfxWndClassName(), nullptr, windowStyle, r, parent, id)) return FALSE;
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) frame->AddControlBar(this);
  return TRUE;
}

HFONT CStatusBar::Font() const { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  m_panes.clear();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font());
  for (int i = 0; i < count; ++i) {
    Pane p;
    p.id = ids[i];
    if (p.id != ID_SEPARATOR) {
      p.text = AfxFrameworkString(p.id);
      SIZE size;
      GetTextExtentPoint32(dc, p.text, p.text.GetLength(), &size);
      p.width = size.cx;
    } else {
      p.style = SBPS_NOBORDERS | SBPS_STRETCH;
      p.width = 1;
    }
    m_panes.push_back(p);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  if (m_hWnd) Invalidate(TRUE);
  return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i].id == id) return static_cast<int>(i);
  return -1;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  Pane& p = m_panes[static_cast<size_t>(index)];
  if (p.text == (text ? text : "")) return TRUE;
  p.text = text ? text : "";
  if (update && m_hWnd) {
    RECT r;
    GetItemRect(index, &r);
    InvalidateRect(m_hWnd, &r, TRUE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& p = m_panes[static_cast<size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = width;
  if (m_hWnd) Invalidate(TRUE);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (index < 0 || index >= GetCount()) return;
  const Pane& p = m_panes[static_cast<size_t>(index)];
  id = p.id;
  style = p.style;
  width = p.width;
}

// Panes lie left to right with 2-pixel gaps and 2-pixel borders each side;
// a stretchy pane takes the room the others leave.
void CStatusBar::GetItemRect(int index, RECT* rect) const {
  *rect = RECT{};
  if (index < 0 || index >= GetCount()) return;
  RECT client;
  GetClientRect(&client);
  const int border = 2, gap = 2, pad = 8;
  int fixed = 0, stretch = -1;
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    if ((p.style & SBPS_STRETCH) && stretch < 0)
      stretch = i;
    else
      fixed += p.width + pad;
  }
  const int avail = std::max(0, static_cast<int>(client.right) - 2 * border - gap * (GetCount() - 1));
  int x = border;
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    int w = i == stretch ? std::max(p.width, avail - fixed) : p.width + pad;
    if (i == index) {
      *rect = RECT{x, border, x + w, client.bottom - 1};
      return;
    }
    x += w + gap;
  }
}

SIZE CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return SIZE{32767, tm.tmHeight + 8};
}

void CStatusBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < GetCount(); ++i) {
    const Pane& p = m_panes[static_cast<size_t>(i)];
    RECT r;
    GetItemRect(i, &r);
    if (!(p.style & SBPS_NOBORDERS)) {
      RECT edge = r;
      DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    }
    SetTextColor(dc, GetSysColor((p.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = r;
    InflateRect(&text, -3, 0);
    DrawText(dc, p.text, p.text.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, old);
  EndPaint(m_hWnd, &ps);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window text is the first pane's (the message pane).
  int index = CommandToIndex(ID_SEPARATOR);
  if (index < 0) index = 0;
  SetPaneText(index, reinterpret_cast<const char*>(lParam));
  return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  class CPaneCmdUI : public CCmdUI {
   public:
    CStatusBar* bar = nullptr;
    void Enable(BOOL on) override {
      m_bEnableChanged = TRUE;
      UINT id, style;
      int width;
      bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
      UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
      if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
    }
    void SetCheck(int check) override {
      UINT id, style;
      int width;
      bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
      UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
      if (next != style) bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
    }
    void SetText(const char* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
  } ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    ui.m_nID = m_panes[static_cast<size_t>(i)].id;
    ui.m_nIndex = static_cast<UINT>(i);
    if (ui.m_nID == ID_SEPARATOR) continue;
    // Indicator panes are disabled when nothing updates them.
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

// ---- CFrameWnd -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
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
  Default();
  // Never so small that the bars crowd out the view: the frame, the menu,
  // every visible bar and a strip of view stay.
  RECT window, client;
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  LONG height = (window.bottom - window.top) - (client.bottom - client.top) + kMinimumViewHeight;
  for (CControlBarBase* bar : m_listControlBars) {
    // Its own style: the frame may not be showing yet when it is asked.
    if (!bar || !bar->m_hWnd || !(::GetWindowLong(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    ::GetWindowRect(bar->m_hWnd, &r);
    height += r.bottom - r.top;
  }
  info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, height);
  info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinimumViewWidth);
}

CFrameWnd::~CFrameWnd() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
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
  int nl = title.Find('\n');
  if (nl >= 0) title = title.Left(nl);
  m_strTitle = title;
  if (style & FWS_ADDTOTITLE) m_nIdleFlags |= idleTitle;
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
    if (view) SetActiveView(view, FALSE);
  }
  if (makeVisible) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (makeVisible) {
    if (view) view->OnActivateView(TRUE, view, view);
    CWinApp* app = AfxGetApp();
    ShowWindow(app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW);
    OnUpdateFrameTitle(TRUE);
  }
  (void)doc;
  RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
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
  CWnd::PreTranslateMessage(msg);  // tool tips
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && g_menu.translateAccelerator)
    return g_menu.translateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
  return FALSE;
}

void CFrameWnd::AddControlBar(CControlBarBase* bar) {
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBarBase* bar) {
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                          m_listControlBars.end());
}

CControlBarBase* CFrameWnd::GetControlBar(UINT id) const {
  for (CControlBarBase* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBarBase* bar, BOOL show, BOOL delay) {
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  if (delay)
    DelayRecalcLayout();
  else
    RecalcLayout();
}

void CFrameWnd::RepositionBars(UINT first, UINT last, UINT leftOver, RECT* clientOut) {
  RECT client;
  GetClientRect(&client);
  // Top bars stack downwards, bottom bars upwards, in the order they were added.
  for (CControlBarBase* bar : m_listControlBars) {
    if (!bar->m_hWnd) continue;
    UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
    if (id < first || id > last) continue;
    if (!bar->IsWindowVisible()) continue;
    SIZE size = bar->CalcFixedLayout(TRUE, TRUE);
    int h = std::min(static_cast<int>(size.cy), static_cast<int>(client.bottom - client.top));
    if (bar->m_dwBarStyle & CBRS_ALIGN_BOTTOM) {
      ::MoveWindow(bar->m_hWnd, client.left, client.bottom - h, client.right - client.left, h, TRUE);
      client.bottom -= h;
    } else {
      ::MoveWindow(bar->m_hWnd, client.left, client.top, client.right - client.left, h, TRUE);
      client.top += h;
    }
  }
  if (clientOut) *clientOut = client;
  if (HWND rest = ::GetDlgItem(m_hWnd, static_cast<int>(leftOver)))
    ::MoveWindow(rest, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  m_nIdleFlags &= ~idleLayout;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL) { m_nIdleFlags |= idleLayout; }

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd)
    ::SetFocus(m_pViewActive->m_hWnd);
  else
    Default();
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  CDocument* doc = GetActiveDocument();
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
    SendMessage(WM_SETMESSAGESTRING, item);
  }
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
  if (sysMenu || !popup || !g_menu.getItemCount || !g_menu.getItemId) return;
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
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nID = id;
    ui.DoUpdate(this, TRUE);
    // The recent-file update may add or remove items.
    count = g_menu.getItemCount(popup);
    ui.m_nIndexMax = static_cast<UINT>(count);
  }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  CControlBarBase* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    // No such bar here: the item does nothing unless a later target takes it.
    ui->Enable(FALSE);
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBarBase* bar = GetControlBar(id);
  if (!bar) return FALSE;
  ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui) {
  int key = ui->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  ui->Enable((GetKeyState(key) & 1) != 0);
}
