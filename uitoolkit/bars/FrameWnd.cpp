/*
 * Carries out the frame's docking, layout storage, view replacement and toolbar customisation.
 * Saving writes the dock state and then the sizes of the docking windows, one section for each.
 * Loading reads and checks those sizes first, applies them in a second pass, and hands over the
 * dock state last. Customisation takes two messages: WM_KTFRAME_CUSTOMIZEBAR leaves a toolbar in a
 * pointer shared by the whole program, and a later menu command takes it out and passes the
 * request on to it.
 */
#include "uitoolkit/bars/FrameWnd.h"

#include <utility>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/Document.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockState.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/core/GlobalData.h"

IMPLEMENT_DYNCREATE(CKTFrameWnd, CFrameWnd)

namespace {

// The toolbar waiting for customisation, one for the program.
CControlBar* g_waitingToolbar = nullptr;

constexpr UINT kTbCustomize = WM_USER + 27;  // TB_CUSTOMIZE

}  // namespace

CKTFrameImpl::CKTFrameImpl() = default;
CKTFrameImpl::~CKTFrameImpl() = default;

CKTFrameWnd::CKTFrameWnd() = default;

CKTFrameWnd::~CKTFrameWnd() = default;

CControlBar* CKTFrameWnd::GetWaitingToolbar() const { return g_waitingToolbar; }

// May be called again to add sides. If a dock bar cannot be made, the exception leaves those
// already created in place.
void CKTFrameWnd::EnableDocking(DWORD dockStyle) {
  m_pFloatingFrameClass = RUNTIME_CLASS(CKTMiniDockFrameWnd);
  for (const DockBarSide& side : kDockBarSides) {
    // Masking with CBRS_ALIGN_ANY keeps other style bits in dockStyle from matching a side.
    if (!(side.style & dockStyle & CBRS_ALIGN_ANY) || GetControlBar(side.id)) continue;
    auto* dockBar = new CKTDockBar;
    dockBar->m_bAutoDelete = TRUE;
    if (!dockBar->Create(this, side.style, side.id)) {
      delete dockBar;
      throw CResourceException();
    }
  }
}

// The style goes to every toolkit dock bar the frame has by now, those from earlier calls
// included, not just to the sides named in this call.
void CKTFrameWnd::EnableDocking(DWORD dockStyle, DWORD dockBarStyleEx) {
  EnableDocking(dockStyle);
  for (const DockBarSide& side : kDockBarSides)
    if (auto* dock = DynamicDowncast<CKTDockBar>(GetControlBar(side.id))) dock->m_dwStyleEx = dockBarStyleEx;
}

void CKTFrameWnd::DockControlBarLeftOf(CControlBar* bar, CControlBar* leftOf) {
  if (!bar || !leftOf || !leftOf->m_hWnd) return;
  // Brings the layout up to date first, since the rectangle read next decides where the bar lands.
  RecalcLayout(TRUE);
  CRect rect;
  leftOf->GetWindowRect(&rect);
  // One pixel to the right keeps the rectangle in the same row but past the other bar's start: 100
  // to 300 becomes 101 to 301.
  rect.OffsetRect(1, 0);
  const DWORD style = leftOf->GetBarStyle();
  UINT id = 0;
  if (style & CBRS_ALIGN_TOP)
    id = AFX_IDW_DOCKBAR_TOP;
  else if (style & CBRS_ALIGN_BOTTOM)
    id = AFX_IDW_DOCKBAR_BOTTOM;
  else if (style & CBRS_ALIGN_LEFT)
    id = AFX_IDW_DOCKBAR_LEFT;
  else if (style & CBRS_ALIGN_RIGHT)
    id = AFX_IDW_DOCKBAR_RIGHT;
  DockControlBar(bar, id, &rect);
}

void CKTFrameWnd::GetDockState(CDockState& state) const { CFrameWnd::GetDockState(state); }

void CKTFrameWnd::SetDockState(const CDockState& state) { CFrameWnd::SetDockState(state); }

void CKTFrameWnd::SaveBarState(LPCTSTR profileName) const {
  CKTDockState state;
  GetDockState(state);
  // Must come before the loop, which looks for the windows' sections under the same profile name.
  state.SaveState(profileName);
  for (CControlBar* bar : m_listControlBars) {
    auto* window = DynamicDowncast<CKTDockWindow>(bar);
    if (!window || !window->m_hWnd) continue;
    const int section = CKTDockState::FindBarSection(profileName, static_cast<UINT>(window->GetDlgCtrlID()));
    // A docking window without a section ends the step.
    if (section < 0) return;
    window->SaveBarPosition(CKTDockState::BarSection(profileName, section));
  }
}

void CKTFrameWnd::LoadBarState(LPCTSTR profileName) {
  CKTDockState state;
  state.LoadState(profileName);
  // Nothing stored, a damaged layout, or one for other bars: the frame keeps its own layout.
  if (state.m_arrBarInfo.empty() || !CanApplyDockState(state)) return;
  // Every docking window's sizes are read (and checked) before anything is applied.
  std::vector<std::pair<CKTDockWindow*, CKTDockWindowSizes>> sizes;
  for (CControlBar* bar : m_listControlBars) {
    auto* window = DynamicDowncast<CKTDockWindow>(bar);
    if (!window || !window->m_hWnd) continue;
    const int section = CKTDockState::FindBarSection(profileName, static_cast<UINT>(window->GetDlgCtrlID()));
    // Starts from the window's present sizes and lets the stored record overwrite them. A failure
    // here returns before any window has been touched.
    CKTDockWindowSizes read = window->Sizes();
    if (section < 0 || !CKTDockWindow::ReadBarPosition(CKTDockState::BarSection(profileName, section), &read)) return;
    sizes.emplace_back(window, read);
  }
  for (auto& [window, read] : sizes) {
    // The extended style comes from the live window, not from the profile.
    const auto record = EncodeBarPosition(read, window->GetBarStyleEx());
    window->ApplyBarPosition(record.data());
  }
  SetDockState(state);
}

BOOL CKTFrameWnd::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

BOOL CKTFrameWnd::PreCreateWindow(CREATESTRUCT& cs, UINT iconId) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // A class of its own that carries the icon: no class style, cursor or background.
  cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, LoadIconResource(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId)));
  return TRUE;
}

// A context passed in is used as it is; viewClass and doc then play no part. Without a doc, the
// new view takes over the old view's document.
void CKTFrameWnd::ReplaceView(const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context) {
  CView* old = GetActiveView();
  if (!doc && old) doc = old->GetDocument();
  CCreateContext made;
  if (!context) {
    made.m_pNewViewClass = viewClass;
    made.m_pCurrentDoc = doc;
    made.m_pNewDocTemplate = doc ? doc->GetDocTemplate() : nullptr;
    made.m_pLastView = old;
    made.m_pCurrentFrame = this;
    context = &made;
  }
  auto* view = DynamicDowncast<CView>(CreateView(context, AFX_IDW_PANE_FIRST));
  // On failure the old view stays active and untouched.
  if (!view) return;
  view->SendMessage(WM_INITIALUPDATE, 0, 0);
  SetActiveView(view);
  RecalcLayout(TRUE);
  // The old view goes last, once the new one is initialised, active and laid out.
  if (old && old->m_hWnd) old->DestroyWindow();
}

LRESULT CKTFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: {
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      KTGlobalData().UpdateSysColors();
      return result;
    }
    case WM_KTFRAME_CUSTOMIZEBAR: {
      // Cleared before the checks, so a refused request does not leave an earlier toolbar waiting.
      g_waitingToolbar = nullptr;
      if (!wParam) return -1;
      // Only a toolbar can be customised; the menu bar is one that cannot.
      auto* bar = reinterpret_cast<CControlBar*>(wParam);
      if (KTIsKindOfName(bar, "CKTToolBar") && !KTIsKindOfName(bar, "CKTMenuBar")) g_waitingToolbar = bar;
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_KT_CUSTOMIZE_TOOLBAR && lParam == 0) {
        // Taking the pointer out clears it, so one request serves one command; a second command
        // finds null and returns 0.
        CControlBar* toolbar = std::exchange(g_waitingToolbar, nullptr);
        return toolbar && toolbar->m_hWnd ? toolbar->SendMessage(kTbCustomize, 0, 0) : 0;
      }
      break;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
