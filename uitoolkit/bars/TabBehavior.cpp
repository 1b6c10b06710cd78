/*
 * Ties the tabs of a tab control to child windows. m_items runs parallel to the control's tabs, so
 * one index serves both, and adding or deleting a tab changes the two together. When the user
 * selects a tab, OnSelChanging remembers the old one; OnSelChange then hides its window, moves the
 * frame's activation and shows the new window through ActivateView. Initialize looks up the frame
 * and the window to notify; until it has run, m_pFrame is null and the activation steps are
 * skipped. CondenseLabels fits the labels to the control.
 */
#include "uitoolkit/bars/TabBehavior.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"

namespace {

// Whether the object still is the window it was when remembered.
bool StillExists(CWnd* wnd, HWND hwnd) {
  // The handle is checked before the pointer is ever used, since the object may be deleted.
  // Comparing the permanent object also catches a handle that the system has given to another
  // window.
  return wnd && hwnd && ::IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == wnd;
}

}  // namespace

CKTTabBehavior::CKTTabBehavior() { m_bBoldSelected = FALSE; }

CKTTabBehavior::~CKTTabBehavior() {
  // Frees the tab records only; the windows they point to are left alone.
  for (CKTTabItem* item : m_items) delete item;
  m_items.clear();
  // The handle is borrowed from the control. Left in place, it would make the destructor of m_tips
  // destroy a tooltip window that is not its own.
  m_tips.m_hWnd = nullptr;
}

const CKTTabItem* CKTTabBehavior::GetTabItem(int index) const {
  return index >= 0 && index < GetTabCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

int CKTTabBehavior::IndexOf(CWnd* wnd) const {
  for (int i = 0; i < GetTabCount(); ++i)
    if (m_items[static_cast<size_t>(i)]->m_pWnd == wnd) return i;
  return -1;
}

int CKTTabBehavior::IndexOf(const CRuntimeClass* viewClass) const {
  for (int i = 0; i < GetTabCount(); ++i) {
    CWnd* w = m_items[static_cast<size_t>(i)]->m_pWnd;
    // Derived classes match too, and the first match in tab order wins. Tabs whose window does not
    // exist are passed over.
    if (w && w->m_hWnd && viewClass && w->IsKindOf(viewClass)) return i;
  }
  return -1;
}

// ---- Fonts and tooltips ----------------------------------------------------------------

void CKTTabBehavior::UpdateTabFont() {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return;
  const DWORD style = m_pTabWnd->GetStyle();
  CFont* font = &ktAfxData->m_fontHorz;
  // Vertical tabs need a rotated font: the 270 one on the right side, the 90 one on the left.
  if (style & TCS_VERTICAL) font = (style & TCS_RIGHT) ? &ktAfxData->m_fontVert270 : &ktAfxData->m_fontVert90;
  const auto handle = reinterpret_cast<WPARAM>(font->GetSafeHandle());
  if (ktAfxData->m_bWin95)
    m_pTabWnd->PostMessage(WM_SETFONT, handle, TRUE);
  else
    m_pTabWnd->SendMessage(WM_SETFONT, handle, TRUE);
}

CToolTipCtrl* CKTTabBehavior::GetToolTips() {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return nullptr;
  // Asked anew on each call, because SetToolTips may have given the control another tooltip
  // window.
  m_tips.m_hWnd = reinterpret_cast<HWND>(m_pTabWnd->SendMessage(TCM_GETTOOLTIPS));
  return m_tips.m_hWnd ? &m_tips : nullptr;
}

void CKTTabBehavior::SetToolTips(CToolTipCtrl* tips) {
  if (m_pTabWnd && m_pTabWnd->m_hWnd)
    m_pTabWnd->SendMessage(TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips ? tips->m_hWnd : nullptr));
}

void CKTTabBehavior::AddToolTip(UINT toolId, LPCTSTR text) {
  CToolTipCtrl* tips = GetToolTips();
  if (!tips) return;
  const RECT empty{0, 0, 0, 0};
  tips->AddTool(m_pTabWnd, text, toolId ? &empty : nullptr, toolId);
}

void CKTTabBehavior::UpdateTabTip(const CRuntimeClass* viewClass, LPCTSTR text) {
  const int index = IndexOf(viewClass);
  if (index >= 0) UpdateTabTip(index, text);
}

void CKTTabBehavior::UpdateTabTip(int index, LPCTSTR text) {
  if (index < 0 || index >= GetTabCount()) return;
  CKTTabItem* item = m_items[static_cast<size_t>(index)];
  // The text is kept in the item even when there is no tooltip window, so ResetToolTipIds can send
  // it again later.
  item->m_strTip = text ? text : "";
  if (CToolTipCtrl* tips = GetToolTips()) tips->UpdateTipText(item->m_strTip, m_pTabWnd, item->m_nToolId);
}

void CKTTabBehavior::ResetToolTipIds() {
  CToolTipCtrl* tips = GetToolTips();
  for (int i = 0; i < GetTabCount(); ++i) {
    CKTTabItem* item = m_items[static_cast<size_t>(i)];
    // Tool ids follow tab positions. Inserting at 0 before two tabs first gives the new tab id 2;
    // this loop then makes the ids 0, 1, 2 and sends each text again under its new id.
    item->m_nToolId = static_cast<UINT>(i);
    if (tips) tips->UpdateTipText(item->m_strTip, m_pTabWnd, item->m_nToolId);
  }
}

BOOL CKTTabBehavior::EnableToolTips(BOOL enable) {
  CToolTipCtrl* tips = GetToolTips();
  if (!tips) return FALSE;
  tips->Activate(enable);
  return TRUE;
}

// ---- Tabs and their windows --------------------------------------------------------------

BOOL CKTTabBehavior::AddView(LPCTSTR label, CView* view, int index, int icon) {
  return AddControl(label, view, index, icon);
}

BOOL CKTTabBehavior::AddView(LPCTSTR label, const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context,
                             int index, int icon) {
  CWnd* view = CreateTabView(viewClass, doc, context);
  if (!view) return FALSE;
  return AddControl(label, view, index, icon);
}

BOOL CKTTabBehavior::AddControl(LPCTSTR label, CWnd* wnd, int index, int icon) {
  if (!wnd || !m_pTabWnd || !m_pTabWnd->m_hWnd) return FALSE;
  // The window becomes a child of the tab control, which ResizeView relies on when it places it in
  // the control's coordinates. A window not created yet still gets a tab, but SetActiveView passes
  // it over.
  if (wnd->m_hWnd) ::SetParent(wnd->m_hWnd, m_pTabWnd->m_hWnd);
  auto* item = new CKTTabItem;
  item->m_pWnd = wnd;
  item->m_strLabel = label ? label : "";
  item->m_strTip = item->m_strLabel;
  // The ids in use run from 0 to count - 1, so the count is free for the new tool until
  // ResetToolTipIds renumbers them.
  item->m_nToolId = static_cast<UINT>(GetTabCount());
  const int count = GetTabCount();
  if (index < 0 || index >= count) index = count;
  m_items.insert(m_items.begin() + index, item);
  TCITEM tc;
  tc.mask = TCIF_TEXT | TCIF_IMAGE;
  tc.pszText = const_cast<LPSTR>(item->m_strLabel.GetString());
  // Uses the index after the range check above: a tab appended as the fourth gets image 3.
  tc.iImage = icon == -1 ? index : icon;
  m_pTabWnd->SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tc));
  item->m_strShown = item->m_strLabel;
  AddToolTip(item->m_nToolId, item->m_strLabel);
  ResetToolTipIds();
  SetActiveView(index);
  return TRUE;
}

CWnd* CKTTabBehavior::CreateTabView(const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context) {
  if (!viewClass || !m_pTabWnd || !m_pTabWnd->m_hWnd) return nullptr;
  CCreateContext own;
  // A context on the stack is enough, because the view uses it while Create is running.
  if (!context) {
    own.m_pNewViewClass = viewClass;
    own.m_pCurrentDoc = doc;
    own.m_pNewDocTemplate = doc ? doc->GetDocTemplate() : nullptr;
    context = &own;
  }
  CWnd* view = nullptr;
  try {
    view = dynamic_cast<CWnd*>(viewClass->CreateObject());
  } catch (...) {
    view = nullptr;
  }
  if (!view) return nullptr;
  const DWORD style = (m_bOwnDrawing || !ktAfxData->m_bFlatLook) ? WS_CHILD | WS_VISIBLE | WS_BORDER
                                                                   : WS_CHILD | WS_VISIBLE;
  const UINT id = AFX_IDW_PANE_FIRST + static_cast<UINT>(GetTabCount());
  if (!view->Create(nullptr, nullptr, style, CRect(0, 0, 0, 0), m_pTabWnd, id, context)) {
    // A view deletes itself when its window goes; anything else is ours to delete.
    if (!CWnd::LastCreateDestroyedObject()) delete view;
    return nullptr;
  }
  // While a deferred initialisation is pending the message is left to OnDeferredInit, which sends
  // it to all descendants; sending it here as well would update the view twice.
  if (m_bSendInitialUpdate && !m_bInitPending) view->SendMessage(WM_INITIALUPDATE);
  if (m_pNotifyWnd) view->SetOwner(m_pNotifyWnd);
  return view;
}

CWnd* CKTTabBehavior::GetView(int index) {
  if (index < 0 || index >= GetTabCount()) return nullptr;
  CWnd* w = m_items[static_cast<size_t>(index)]->m_pWnd;
  return w && w->m_hWnd ? w : nullptr;
}

CWnd* CKTTabBehavior::GetView(const CRuntimeClass* viewClass) { return GetView(IndexOf(viewClass)); }

CWnd* CKTTabBehavior::GetActiveView() {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return nullptr;
  // Without a selection the control answers -1, which GetView turns into null.
  return GetView(static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL)));
}

void CKTTabBehavior::ActivateView(CWnd* wnd) {
  // Hides and disables every tab window, not just the last one shown, so the result does not
  // depend on which was visible. With a null wnd the page is left empty.
  for (CKTTabItem* item : m_items) {
    if (!item->m_pWnd || !item->m_pWnd->m_hWnd) continue;
    item->m_pWnd->ShowWindow(SW_HIDE);
    item->m_pWnd->EnableWindow(FALSE);
  }
  if (!wnd || !wnd->m_hWnd) return;
  // Enabling and showing come before SetFocus, since a disabled window cannot take the focus.
  wnd->EnableWindow(TRUE);
  wnd->ShowWindow(SW_SHOW);
  wnd->SetFocus();
  // Views from CreateTabView start with an empty rectangle and get their real size here at the
  // latest.
  ResizeView(wnd);
}

void CKTTabBehavior::SetActiveView(int index) {
  CWnd* wnd = GetView(index);
  if (!wnd) return;
  // TCM_SETCURSEL sends no selection notifications, so OnSelChanging and OnSelChange do not run
  // for a change made here, and the owner gets no message from them.
  m_pTabWnd->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index));
  ActivateView(wnd);
}

void CKTTabBehavior::SetActiveView(CWnd* wnd) {
  const int index = IndexOf(wnd);
  if (index >= 0) SetActiveView(index);
}

void CKTTabBehavior::SetActiveView(const CRuntimeClass* viewClass) {
  const int index = IndexOf(viewClass);
  if (index >= 0) SetActiveView(index);
}

void CKTTabBehavior::ResizeView(CWnd* wnd) {
  if (!wnd || !wnd->m_hWnd) return;
  CRect r;
  GetChildRect(&r);
  wnd->MoveWindow(r, TRUE);
}

bool CKTTabBehavior::TabWindowIsActiveView() const {
  if (!m_pFrame) return false;
  CWnd* active = m_pFrame->GetActiveView();
  return active && IndexOf(active) >= 0;
}

CWnd* CKTTabBehavior::GetEarlierView() const {
  return StillExists(m_pEarlierView, m_hEarlierView) ? m_pEarlierView : nullptr;
}

void CKTTabBehavior::GiveActivationBack() {
  if (!m_pFrame) return;
  if (CWnd* earlier = GetEarlierView()) {
    // The cast holds because OnSelChange stores only a CView in m_pEarlierView.
    m_pFrame->SetActiveView(static_cast<CView*>(earlier), TRUE);
  } else {
    // With no earlier view left, the frame gets no active view, and the stale pair is forgotten.
    m_pFrame->SetActiveView(nullptr, FALSE);
    m_pEarlierView = nullptr;
    m_hEarlierView = nullptr;
  }
}

// Removes the record and its window but not the control's tab, which the caller must delete to
// keep the indexes equal. With destroy FALSE the window is only hidden and stays a child of the
// tab control.
void CKTTabBehavior::RemoveListItem(size_t pos, BOOL destroy) {
  if (pos >= m_items.size()) return;
  CKTTabItem* item = m_items[pos];
  if (item->m_pWnd && item->m_pWnd->m_hWnd) {
    if (destroy)
      item->m_pWnd->DestroyWindow();
    else
      item->m_pWnd->ShowWindow(SW_HIDE);
  }
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(pos));
  delete item;
}

void CKTTabBehavior::DeleteView(int index, BOOL destroy) {
  if (index < 0 || index >= GetTabCount()) return;
  CWnd* wnd = m_items[static_cast<size_t>(index)]->m_pWnd;
  // Activation moves away before the window is destroyed, so the frame is not left pointing at a
  // dead view.
  if (m_pFrame && wnd && m_pFrame->GetActiveView() == wnd) GiveActivationBack();
  RemoveListItem(static_cast<size_t>(index), destroy);
  m_pTabWnd->SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index));
  if (GetTabCount() > 0) {
    // The left neighbour is selected, whichever tab was selected before: deleting tab 2 selects 1,
    // and deleting 0 selects the tab that moved into its place.
    SetActiveView(index == 0 ? 0 : index - 1);
    ResetToolTipIds();
  }
}

void CKTTabBehavior::DeleteView(CWnd* wnd, BOOL destroy) { DeleteView(IndexOf(wnd), destroy); }

void CKTTabBehavior::DeleteView(const CRuntimeClass* viewClass, BOOL destroy) {
  DeleteView(IndexOf(viewClass), destroy);
}

LPCTSTR CKTTabBehavior::GetViewName(int index) {
  if (index < 0 || index >= GetTabCount()) return nullptr;
  // This is the full label, even while the control shows a shortened one. The pointer belongs to
  // the item and ends with the tab.
  return m_items[static_cast<size_t>(index)]->m_strLabel.GetString();
}

LPCTSTR CKTTabBehavior::GetViewName(const CRuntimeClass* viewClass) { return GetViewName(IndexOf(viewClass)); }

BOOL CKTTabBehavior::DeleteAllViews() {
  // One handover before the loop is enough, as it leaves no tab window active while they are
  // destroyed.
  if (TabWindowIsActiveView()) GiveActivationBack();
  while (!m_items.empty()) RemoveListItem(0, TRUE);
  if (m_pTabWnd && m_pTabWnd->m_hWnd) m_pTabWnd->SendMessage(TCM_DELETEALLITEMS);
  return TRUE;
}

int CKTTabBehavior::HitTest(POINT point) {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return -1;
  TCHITTESTINFO info;
  info.pt = point;
  if (point.x == 0 && point.y == 0) {
    ::GetCursorPos(&info.pt);
    ::ScreenToClient(m_pTabWnd->m_hWnd, &info.pt);
  }
  return static_cast<int>(m_pTabWnd->SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CKTTabBehavior::IsChildView(CWnd* wnd) { return wnd && IndexOf(wnd) >= 0; }

BOOL CKTTabBehavior::ModifyTabStyle(DWORD remove, DWORD add, UINT flags) {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return FALSE;
  // ModifyStyle returns FALSE when no style bit changed, so the font is chosen again only after a
  // real change, such as horizontal to vertical tabs.
  if (!m_pTabWnd->ModifyStyle(remove, add, flags)) return FALSE;
  UpdateTabFont();
  return TRUE;
}

void CKTTabBehavior::SetTabMenu(UINT menuId, int popupIndex) {
  m_nMenuId = menuId;
  m_nMenuPopup = popupIndex;
}

UINT CKTTabBehavior::GetTabMenu() { return m_nMenuId; }

void CKTTabBehavior::SendInitialUpdate(BOOL send) { m_bSendInitialUpdate = send; }

// ---- Selection -------------------------------------------------------------------------------

void CKTTabBehavior::SendSelMessage(UINT message) {
  CWnd* target = m_pTabWnd->GetOwner();
  if (!target) target = m_pTabWnd->GetParent();
  if (target)
    target->SendMessage(message, static_cast<WPARAM>(m_pTabWnd->GetDlgCtrlID()),
                        reinterpret_cast<LPARAM>(m_pTabWnd));
}

void CKTTabBehavior::OnSelChanging() {
  // Must be read now: by the time OnSelChange runs, the control already reports the new tab.
  m_nPrevSel = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL));
  SendSelMessage(WM_KTTAB_SELCHANGING);
}

void CKTTabBehavior::OnSelChange() {
  const int sel = static_cast<int>(m_pTabWnd->SendMessage(TCM_GETCURSEL));
  if (sel < 0) return;
  // With no remembered tab (-1), or one whose window is gone, there is nothing to hide.
  if (CWnd* previous = GetView(m_nPrevSel)) {
    previous->ShowWindow(SW_HIDE);
    previous->EnableWindow(FALSE);
    // Happens even if the new tab holds no view; activation then rests with the earlier view
    // instead of a hidden window.
    if (m_pFrame && m_pFrame->GetActiveView() == previous) GiveActivationBack();
  }
  if (CWnd* next = GetView(sel)) {
    auto* view = DynamicDowncast<CView>(next);
    // The frame can only activate a view among its own descendants. Other windows skip this step
    // and are just shown.
    if (view && m_pFrame && ::IsChild(m_pFrame->m_hWnd, view->m_hWnd)) {
      CView* current = m_pFrame->GetActiveView();
      // Only a view outside this tab control is remembered. Otherwise switching between tabs would
      // make one tab's view the place to return to when another closes.
      if (current && current->GetParent() != m_pTabWnd) {
        m_pEarlierView = current;
        m_hEarlierView = current->m_hWnd;
      }
      m_pFrame->SetActiveView(view, TRUE);
    }
    ActivateView(next);
  }
  // Sent after the switch, so the receiver already finds the new window shown.
  SendSelMessage(WM_KTTAB_SELCHANGE);
}

// ---- Initialisation and labels ----------------------------------------------------------------

void CKTTabBehavior::PostDeferredInit() {
  // Each posting carries its own number and outdates those before it. From the initial 1, two
  // postings carry 2 and 3, and OnDeferredInit acts only on 3.
  ++m_nInitCounter;
  m_bInitPending = TRUE;
  m_pTabWnd->PostMessage(WM_KT_DEFERREDINIT, 0, m_nInitCounter);
}

void CKTTabBehavior::OnDeferredInit(LPARAM counter) {
  if (counter != m_nInitCounter) return;
  // Runs before Initialize clears m_bInitPending, so views created while this is sent do not send
  // themselves an extra update.
  if (m_bSendInitialUpdate) m_pTabWnd->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  Initialize();
}

void CKTTabBehavior::Initialize() {
  // A direct call thus also cancels a posting still in the queue.
  ++m_nInitCounter;
  m_bInitPending = FALSE;
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd) return;
  UpdateTabFont();
  m_pNotifyWnd = m_pTabWnd->GetParent();
  m_pFrame = m_pTabWnd->GetParentFrame();
  // In a floating dock bar the nearest frame is the mini frame; the views belong to the frame
  // above it.
  if (m_pFrame && m_pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) m_pFrame = m_pFrame->GetParentFrame();
  for (CKTTabItem* item : m_items) ResizeView(item->m_pWnd);
  if (m_bAutoCondense) CondenseLabels();
}

void CKTTabBehavior::SetAutoCondense(BOOL condense) {
  m_bAutoCondense = condense;
  // Needed when switching off as well: CondenseLabels then puts the full labels back.
  CondenseLabels();
}

void CKTTabBehavior::CondenseLabels() {
  if (!m_pTabWnd || !m_pTabWnd->m_hWnd || m_items.empty()) return;
  CClientDC dc(m_pTabWnd);
  // Text is measured in the control's own font, since a new device context starts with the system
  // font.
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(m_pTabWnd->GetFont()));
  TEXTMETRIC tm{};
  ::GetTextMetrics(dc.GetSafeHdc(), &tm);
  // Tabs at or below this width are not shortened further: with an average character width of 7 it
  // is 54.
  const int minimum = 6 * tm.tmAveCharWidth + 12;
  HIMAGELIST images = Images();
  const int count = GetTabCount();
  std::vector<CString> work(static_cast<size_t>(count));
  std::vector<int> widths(static_cast<size_t>(count));
  std::vector<bool> hasImage(static_cast<size_t>(count));
  const auto widthOf = [&](int i, const CString& label) {
    // Estimates the tab's width from its text: 40 pixels of text take 52, or 74 with an image.
    int w = dc.GetTextExtent(label).cx + 12;
    if (label.GetLength() == 1) w += 1;
    if (hasImage[static_cast<size_t>(i)]) w += 22;
    return w;
  };
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<size_t>(i);
    TCITEM tc;
    tc.mask = TCIF_IMAGE;
    m_pTabWnd->SendMessage(TCM_GETITEM, k, reinterpret_cast<LPARAM>(&tc));
    hasImage[k] = images && tc.iImage >= 0;
    // Every pass starts from the full label, so labels grow back when the control gets wider.
    work[k] = m_items[k]->m_strLabel;
    widths[k] = widthOf(i, work[k]);
    sum += widths[k];
  }
  CRect client;
  m_pTabWnd->GetClientRect(&client);
  const DWORD style = m_pTabWnd->GetStyle();
  const int available = (style & TCS_VERTICAL) ? client.Height() : client.Width();
  // A control with no room yet keeps its shortened labels (switched off, the full ones still come back).
  if (available == 0 && m_bAutoCondense) {
    dc.SelectObject(oldFont);
    return;
  }
  if (m_bAutoCondense) {
    int total = sum + (((style & TCS_VERTICAL) || (style & TCS_MULTILINE)) ? 5 : 4);
    std::vector<bool> finished(static_cast<size_t>(count), false);
    // Each round shortens the widest unfinished tab, the first one on a tie, so long labels lose
    // characters before short ones. A round either narrows a tab or marks it finished, so the loop
    // ends even if the labels never fit.
    while (total > available) {
      int widest = -1;
      for (int i = 0; i < count; ++i)
        if (!finished[static_cast<size_t>(i)] && (widest < 0 || widths[static_cast<size_t>(i)] > widths[static_cast<size_t>(widest)]))
          widest = i;
      if (widest < 0) break;
      const auto k = static_cast<size_t>(widest);
      const int before = widths[k];
      CString& label = work[k];
      if (label.Right(3) != "...") label += "...";
      int width = widthOf(widest, label);
      while (true) {
        if (label == "..." || width <= minimum) {
          finished[k] = true;
          break;
        }
        // Drops one character before the dots: "Output..." has 9 characters, so 5 are kept and it
        // becomes "Outpu...".
        label = label.Left(label.GetLength() - 4) + "...";
        width = widthOf(widest, label);
        // Adding the dots first widens the label, so several characters may have to go before the
        // tab is narrower than at the start of the round.
        if (width < before) break;
      }
      widths[k] = width;
      // Keeps the sum right without measuring all tabs again: going from 80 to 74 takes 6 off the
      // total.
      total += width - before;
    }
  }
  dc.SelectObject(oldFont);
  for (int i = 0; i < count; ++i) {
    CKTTabItem* item = m_items[static_cast<size_t>(i)];
    const CString& label = work[static_cast<size_t>(i)];
    // Only labels that differ from what the control shows are sent, which spares it needless
    // redrawing.
    if (item->m_strShown == label) continue;
    item->m_strShown = label;
    TCITEM tc;
    tc.mask = TCIF_TEXT;
    tc.pszText = const_cast<LPSTR>(item->m_strShown.GetString());
    m_pTabWnd->SendMessage(TCM_SETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tc));
  }
}
