/*
 * Connects a native tab control's messages to the tab behaviour class it also inherits from. A tab
 * change arrives as two reflected notifications: the first switches redrawing off and calls
 * OnSelChanging, the second calls OnSelChange, switches redrawing on and paints the result once.
 * PreSubclassWindow and OnCreate both ask for deferred set-up, which runs when its message reaches
 * OnDeferredInitMessage. The entries of m_items belong to the control and are deleted in
 * OnDestroy.
 */
#include "uitoolkit/bars/TabCtrl.h"

#include "platform/controls/Menu.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTTabCtrl, CTabCtrl)

namespace {
constexpr WPARAM kKeyF6 = VK_F1 + 5;
}  // namespace

BEGIN_MESSAGE_MAP(CKTTabCtrl, CTabCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_SETTINGCHANGE, &CKTTabCtrl::OnSettingChange)
  ON_MESSAGE(WM_SYSCOLORCHANGE, &CKTTabCtrl::OnSysColorChange)
  ON_WM_RBUTTONDOWN()
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_NOTIFY_REFLECT(TCN_SELCHANGE, &CKTTabCtrl::OnSelChangeReflect)
  ON_NOTIFY_REFLECT(TCN_SELCHANGING, &CKTTabCtrl::OnSelChangingReflect)
  ON_MESSAGE(WM_WINDOWPOSCHANGED, &CKTTabCtrl::OnWindowPosChanged)
  ON_MESSAGE(WM_KT_DEFERREDINIT, &CKTTabCtrl::OnDeferredInitMessage)
  ON_MESSAGE(WM_INITIALUPDATE, &CKTTabCtrl::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CKTTabCtrl::CKTTabCtrl() { m_pTabWnd = this; }

CKTTabCtrl::~CKTTabCtrl() = default;

BOOL CKTTabCtrl::EnableToolTips(BOOL enable) { return CKTTabBehavior::EnableToolTips(enable); }

BOOL CKTTabCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The visible tab window hears commands first.
  if (CWnd* active = GetActiveView())
    if (active->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CTabCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CKTTabCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN &&
      ((msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) || msg->wParam == kKeyF6)) {
    const int count = GetTabCount();
    // With no tabs the key is not consumed and goes on to the base class.
    if (count > 0) {
      // Both directions wrap. With three tabs, forward from 2 gives 0 and backward from 0 gives 2.
      // With nothing selected (-1), forward gives 0 and backward gives 2.
      int sel = GetCurSel();
      if (GetKeyState(VK_SHIFT) < 0)
        sel = sel <= 0 ? count - 1 : sel - 1;
      else
        sel = sel + 1 >= count ? 0 : sel + 1;
      SetActiveView(sel);
      SetFocus();
      return TRUE;
    }
  }
  return CTabCtrl::PreTranslateMessage(msg);
}

BOOL CKTTabCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* h = reinterpret_cast<NMHDR*>(lParam);
  // Only the tab control's own tooltip is answered here; its idFrom is used as the tab index.
  if (h && h->code == TTN_GETDISPINFO && h->hwndFrom == reinterpret_cast<HWND>(SendMessage(TCM_GETTOOLTIPS))) {
    const CKTTabItem* item = GetTabItem(static_cast<int>(h->idFrom));
    if (item) {
      auto* info = reinterpret_cast<NMTTDISPINFO*>(h);
      // Points into the item's own string, so the item has to outlive the tip's use of the text.
      info->lpszText = const_cast<LPSTR>(item->m_strTip.GetString());
      *result = 0;
      return TRUE;
    }
  }
  return CTabCtrl::OnNotify(wParam, lParam, result);
}

void CKTTabCtrl::PreSubclassWindow() {
  CTabCtrl::PreSubclassWindow();
  PostDeferredInit();
}

int CKTTabCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  PostDeferredInit();
  return 0;
}

void CKTTabCtrl::OnDestroy() {
  while (!m_items.empty()) {
    // The entry leaves the list before it is deleted, so m_items never holds a dangling pointer.
    CKTTabItem* item = m_items.front();
    if (item->m_pWnd && item->m_pWnd->m_hWnd && ::IsWindow(item->m_pWnd->m_hWnd))
      ::PostMessage(item->m_pWnd->m_hWnd, WM_CLOSE, 0, 0);
    m_items.erase(m_items.begin());
    delete item;
  }
  Default();
}

void CKTTabCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CKTMemDC dc(&paint, client, ktAfxData->m_clrBtnFace);
  // The control paints itself into the memory DC handed over as wParam, so both branches draw to
  // the same buffer.
  if (m_bOwnDrawing || !ktAfxData->m_bFlatLook)
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  else
    DrawFlat(&dc);
}

LRESULT CKTTabCtrl::OnSettingChange(WPARAM, LPARAM) {
  UpdateEdge();
  return Default();
}

LRESULT CKTTabCtrl::OnSysColorChange(WPARAM, LPARAM) {
  // The pens carry the colours they were created with, so a colour change means making them again.
  CreatePens();
  return Default();
}

void CKTTabCtrl::OnRButtonDown(UINT, POINT point) {
  if (!m_nMenuId) return;
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nMenuId));
  if (!menu) return;
  if (HMENU popup = ::GetSubMenu(menu, m_nMenuPopup)) {
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // The menu's commands go to the parent frame, else to the parent, else to this control.
    CWnd* owner = GetParentFrame();
    if (!owner) owner = GetParent();
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner ? owner->m_hWnd : m_hWnd, nullptr);
  }
  ::DestroyMenu(menu);
}

void CKTTabCtrl::OnSelChangingReflect(NMHDR*, LRESULT* result) {
  // Redrawing stays off until OnSelChangeReflect, which hides the steps between the two tabs.
  SendMessage(WM_SETREDRAW, FALSE);
  OnSelChanging();
  *result = 0;
}

void CKTTabCtrl::OnSelChangeReflect(NMHDR*, LRESULT* result) {
  OnSelChange();
  SendMessage(WM_SETREDRAW, TRUE);
  Invalidate(TRUE);
  UpdateWindow();
  *result = 0;
}

LRESULT CKTTabCtrl::OnWindowPosChanged(WPARAM, LPARAM lParam) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (pos && (pos->flags & SWP_HIDEWINDOW)) {
    if (TabWindowIsActiveView()) GiveActivationBack();
  } else {
    for (CKTTabItem* item : m_items) ResizeView(item->m_pWnd);
  }
  const LRESULT result = Default();
  // Runs after Default, so the labels are fitted once the control has handled its new position and
  // size.
  if (m_bAutoCondense) CondenseLabels();
  return result;
}

LRESULT CKTTabCtrl::OnDeferredInitMessage(WPARAM, LPARAM lParam) {
  OnDeferredInit(lParam);
  return 0;
}

LRESULT CKTTabCtrl::OnInitialUpdateMessage(WPARAM, LPARAM) {
  Initialize();
  return 0;
}
