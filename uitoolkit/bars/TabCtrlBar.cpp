/*
 * Hosts a tab control as the single child of a docking window and forwards the tab operations to
 * it. The child is created during WM_CREATE, after the base class has succeeded, and handed over
 * through SetChild. Selection messages from the tab control come into WindowProc, go through the
 * virtual OnTabSelChange or OnTabSelChanging, and leave through PassToOwner under this window's
 * own id. During command updates the bar also checks whether the frame's active view should still
 * be one of its tabs.
 */
#include "uitoolkit/bars/TabCtrlBar.h"

#include "platform/framework/FrameWnd.h"
#include "platform/framework/ImageList.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTTabCtrlBar, CKTDockWindow)

CKTTabCtrlBar::CKTTabCtrlBar() {
  // Set before the window exists; the tab control reads the auto-condense flag when its position
  // changes.
  m_tabCtrl.SetAutoCondense(TRUE);
  m_tabCtrl.SendInitialUpdate(TRUE);
}

CKTTabCtrlBar::~CKTTabCtrlBar() = default;

LRESULT CKTTabCtrlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CKTDockWindow::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      // Created with an empty rectangle, so its real size has to come from later layout. A failure
      // returns -1, which makes the creation of the docking window fail too.
      if (!m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_TOOLTIPS | TCS_BOTTOM, CRect(0, 0, 0, 0),
                            this, kTabCtrlId))
        return -1;
      SetChild(&m_tabCtrl);
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      const LRESULT result = CKTDockWindow::WindowProc(message, wParam, lParam);
      // Read after the base class has run, so the flags tested are the ones it left in the
      // structure.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos && !(pos->flags & SWP_HIDEWINDOW) && m_tabCtrl.m_hWnd) {
        // Floating, the tab control lets its views draw over it; docked it clips them.
        const bool clip = !IsFloating();
        // The style is changed only when it differs from what is wanted, because this message
        // arrives on each move or resize.
        const bool has = (m_tabCtrl.GetStyle() & WS_CLIPCHILDREN) != 0;
        if (clip != has) m_tabCtrl.ModifyStyle(clip ? 0 : WS_CLIPCHILDREN, clip ? WS_CLIPCHILDREN : 0);
      }
      return result;
    }
    // Handled completely here: the base class does not see the two selection messages, and the
    // sender gets 0.
    case WM_KTTAB_SELCHANGE:
      OnTabSelChange(wParam, lParam);
      return 0;
    case WM_KTTAB_SELCHANGING:
      OnTabSelChanging(wParam, lParam);
      return 0;
    default:
      break;
  }
  return CKTDockWindow::WindowProc(message, wParam, lParam);
}

void CKTTabCtrlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CKTDockWindow::OnUpdateCmdUI(target, disableIfNoHandler);
  CFrameWnd* frame = DynamicDowncast<CFrameWnd>(m_pParentWnd);
  if (!frame) return;
  CView* active = frame->GetActiveView();
  // Goes on only when the frame's active view lives inside this bar; otherwise there is no
  // activation to hand back.
  if (!active || !::IsChild(m_hWnd, active->m_hWnd)) return;
  const HWND focus = ::GetFocus();
  const bool focusInside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  // A docked bar keeps the activation while the focus is on it or inside it. A floating bar gives
  // it up in either case.
  if (IsFloating() || !focusInside) m_tabCtrl.GiveActivationBack();
}

LRESULT CKTTabCtrlBar::PassToOwner(UINT message, LPARAM lParam) {
  // The owner is asked first and the parent is the fallback. With neither, the message is dropped
  // and 0 is returned all the same.
  CWnd* target = GetOwner();
  if (!target) target = GetParent();
  if (target) target->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), lParam);
  return 0;
}

LRESULT CKTTabCtrlBar::OnTabSelChange(WPARAM, LPARAM lParam) { return PassToOwner(WM_KTTAB_SELCHANGE, lParam); }

LRESULT CKTTabCtrlBar::OnTabSelChanging(WPARAM, LPARAM lParam) { return PassToOwner(WM_KTTAB_SELCHANGING, lParam); }

CKTTabCtrl* CKTTabCtrlBar::GetTabCtrl() { return &m_tabCtrl; }

CImageList* CKTTabCtrlBar::SetTabImageList(CImageList* images) {
  m_tabCtrl.SetImageList(images);
  // The previous list is returned from this class's own record, not from the control, so a list
  // set directly on the tab control is not reported here.
  CImageList* old = m_pTabImages;
  m_pTabImages = images;
  return old;
}

void CKTTabCtrlBar::SetTabMenu(UINT menuId, int popupIndex) { m_tabCtrl.SetTabMenu(menuId, popupIndex); }
UINT CKTTabCtrlBar::GetTabMenu() { return m_tabCtrl.GetTabMenu(); }
void CKTTabCtrlBar::GetInsideRect(CRect& rect) {
  CKTDockWindow::GetInsideRect(rect);
  // Applies only when docked with the flat look. An inside rectangle ending at 100 then ends at
  // 105; a floating bar keeps 100.
  if (!IsFloating() && ktAfxData->m_bFlatLook) rect.bottom += 5;
}

void CKTTabCtrlBar::GetChildRect(CRect* rect) { m_tabCtrl.GetChildRect(rect); }
void CKTTabCtrlBar::ResizeView(CWnd* wnd) { m_tabCtrl.ResizeView(wnd); }
void CKTTabCtrlBar::UpdateTabFont() { m_tabCtrl.UpdateTabFont(); }
BOOL CKTTabCtrlBar::ModifyTabStyle(DWORD remove, DWORD add, UINT flags) {
  return m_tabCtrl.ModifyTabStyle(remove, add, flags);
}
CToolTipCtrl* CKTTabCtrlBar::GetToolTips() { return m_tabCtrl.GetToolTips(); }
// Named through the base class because the tab control brings in SetToolTips from both of its
// bases.
void CKTTabCtrlBar::SetToolTips(CToolTipCtrl* tips) { m_tabCtrl.CKTTabBehavior::SetToolTips(tips); }
void CKTTabCtrlBar::AddToolTip(UINT toolId, LPCTSTR text) { m_tabCtrl.AddToolTip(toolId, text); }
void CKTTabCtrlBar::UpdateTabTip(const CRuntimeClass* viewClass, LPCTSTR text) {
  m_tabCtrl.UpdateTabTip(viewClass, text);
}
void CKTTabCtrlBar::UpdateTabTip(int index, LPCTSTR text) { m_tabCtrl.UpdateTabTip(index, text); }
void CKTTabCtrlBar::ResetToolTipIds() { m_tabCtrl.ResetToolTipIds(); }
BOOL CKTTabCtrlBar::EnableToolTips(BOOL enable) { return m_tabCtrl.EnableToolTips(enable); }
BOOL CKTTabCtrlBar::AddView(LPCTSTR label, CView* view, int index, int icon) {
  return m_tabCtrl.AddView(label, view, index, icon);
}
BOOL CKTTabCtrlBar::AddView(LPCTSTR label, const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context,
                            int index) {
  // This overload takes no icon and passes -1 in its place.
  return m_tabCtrl.AddView(label, viewClass, doc, context, index, -1);
}
BOOL CKTTabCtrlBar::AddControl(LPCTSTR label, CWnd* wnd, int index) { return m_tabCtrl.AddControl(label, wnd, index, -1); }
CWnd* CKTTabCtrlBar::GetView(int index) { return m_tabCtrl.GetView(index); }
CWnd* CKTTabCtrlBar::GetView(const CRuntimeClass* viewClass) { return m_tabCtrl.GetView(viewClass); }
CWnd* CKTTabCtrlBar::GetActiveView() { return m_tabCtrl.GetActiveView(); }
void CKTTabCtrlBar::SetActiveView(int index) { m_tabCtrl.SetActiveView(index); }
void CKTTabCtrlBar::SetActiveView(CWnd* wnd) { m_tabCtrl.SetActiveView(wnd); }
void CKTTabCtrlBar::SetActiveView(const CRuntimeClass* viewClass) { m_tabCtrl.SetActiveView(viewClass); }
void CKTTabCtrlBar::DeleteView(const CRuntimeClass* viewClass, BOOL destroy) { m_tabCtrl.DeleteView(viewClass, destroy); }
void CKTTabCtrlBar::DeleteView(CWnd* wnd, BOOL destroy) { m_tabCtrl.DeleteView(wnd, destroy); }
void CKTTabCtrlBar::DeleteView(int index, BOOL destroy) { m_tabCtrl.DeleteView(index, destroy); }
LPCTSTR CKTTabCtrlBar::GetViewName(const CRuntimeClass* viewClass) { return m_tabCtrl.GetViewName(viewClass); }
LPCTSTR CKTTabCtrlBar::GetViewName(int index) { return m_tabCtrl.GetViewName(index); }
BOOL CKTTabCtrlBar::DeleteAllViews() { return m_tabCtrl.DeleteAllViews(); }
int CKTTabCtrlBar::HitTest(POINT point) { return m_tabCtrl.CKTTabBehavior::HitTest(point); }
BOOL CKTTabCtrlBar::IsChildView(CWnd* wnd) { return m_tabCtrl.IsChildView(wnd); }
