#include "mainwindow/MainFrame.h"

#include <cstring>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/registry/Profile.h"
#include "project/document/KestruneDoc.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_COMMAND_RANGE(32863, 32865, &CMainFrame::OnViewMode)
  ON_MESSAGE(WM_HOTKEY, &CMainFrame::OnHotKey)
END_MESSAGE_MAP()

namespace {
// Pane 0 holds the prompts; the progress control sits in pane 1.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PROGRESS, ID_INDICATOR_MESSAGES, ID_INDICATOR_MOUSEPOS};
constexpr int kProgressPane = 1;
static_assert(sizeof(WINDOWPLACEMENT) == 44, "the stored placement is the 44-byte record");
}  // namespace

IMainFrameOwner* CMainFrame::Owner() const { return dynamic_cast<IMainFrameOwner*>(AfxGetApp()); }

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndStatusBar.Create(this)) return -1;
  m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(sizeof kIndicators / sizeof kIndicators[0]));
  RecalcLayout();
  ::SetTimer(m_hWnd, kMainFrameTimerId, kMainFrameTimerMs, nullptr);
  if (IMainFrameOwner* owner = Owner()) owner->OnMainFrameCreated(this);
  return 0;
}

void CMainFrame::PlaceProgressCtrl() {
  if (!m_hProgress || !m_wndStatusBar.m_hWnd) return;
  RECT r{};
  m_wndStatusBar.GetItemRect(kProgressPane, &r);
  ::MoveWindow(m_hProgress, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, TRUE);
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != kMainFrameTimerId) return;
  if (IMainFrameOwner* owner = Owner()) owner->OnTimerWork();
  // The timer work may have closed the window through a modal box's loop.
  if (!m_hWnd) return;
  if (++m_nTicks == 1) {
    if (m_wndStatusBar.m_hWnd) {
      m_hProgress = ::CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD, 0, 0, 0, 0, m_wndStatusBar.m_hWnd, nullptr,
                                     nullptr, nullptr);
      if (m_hProgress) {
        ::SendMessage(m_hProgress, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        PlaceProgressCtrl();
      }
    }
    return;
  }
  if (auto* doc = dynamic_cast<CKestruneDoc*>(GetActiveDocument())) doc->ShowProgress();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == ID_DISPATCH_PACKET && nCode == 0 && pHandlerInfo == nullptr) {
    if (IMainFrameOwner* owner = Owner()) owner->DispatchPacketOnUiThread();
  }
  if (nID == ID_RUN_UI_CALL && nCode == 0 && pHandlerInfo == nullptr) {
    if (IMainFrameOwner* owner = Owner()) owner->RunUiCall();
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnViewMode(UINT id) {
  if (IMainFrameOwner* owner = Owner()) owner->SetViewMode(id);
}

LRESULT CMainFrame::OnHotKey(WPARAM id, LPARAM keys) {
  (void)keys;
  const auto command = static_cast<UINT>(id);
  IMainFrameOwner* owner = Owner();
  if ((command >= 32839 && command <= 32841) || (command >= 32858 && command <= 32861)) {
    // The widget-insert and zoom commands belong to the main view, when it is the active one.
    if (CView* view = GetActiveView(); view && view->m_hWnd)
      view->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
  } else if (command == 32856 || command == 32857) {
    // LCD settings and DMX channel assignment run as the menu commands do,
    // through the frame's command routing to whoever handles them.
    SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
  } else if (command >= 32863 && command <= 32865) {
    if (owner) owner->SetViewMode(command);
  }
  return 0;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  PlaceProgressCtrl();
}

void CMainFrame::RestoreLayout(int showCommand) {
  std::vector<BYTE> data;
  CProfile* profile = AfxGetProfile();
  WINDOWPLACEMENT placement{};
  if (profile && profile->GetProfileBinary(kLayoutSection, kLayoutPlacement, data) &&
      data.size() == sizeof placement) {
    std::memcpy(&placement, data.data(), sizeof placement);
    const RECT& r = placement.rcNormalPosition;
    // A placement that cannot be a window is ignored.
    if (placement.length == sizeof placement && r.right > r.left && r.bottom > r.top && r.right - r.left < 20000 &&
        r.bottom - r.top < 20000) {
      placement.flags = 0;
      placement.showCmd = (placement.showCmd == SW_SHOWMAXIMIZED) ? SW_SHOWMAXIMIZED : static_cast<UINT>(showCommand);
      ::SetWindowPlacement(m_hWnd, &placement);
      return;
    }
  }
  ShowWindow(showCommand);
}

void CMainFrame::SaveLayout() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!m_hWnd || !::GetWindowPlacement(m_hWnd, &placement)) return;
  if (CProfile* profile = AfxGetProfile())
    profile->WriteProfileBinary(kLayoutSection, kLayoutPlacement, reinterpret_cast<const BYTE*>(&placement),
                                sizeof placement);
}

void CMainFrame::OnClose() {
  SaveLayout();
  CFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
  ::KillTimer(m_hWnd, kMainFrameTimerId);
  if (IMainFrameOwner* owner = Owner()) owner->OnMainFrameDestroyed();
  m_hProgress = nullptr;
  CFrameWnd::OnDestroy();
}
