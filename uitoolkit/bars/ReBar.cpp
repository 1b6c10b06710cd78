/*
 * Runs a rebar control as a toolkit control bar. Windows enter through AddBar and InsertBand,
 * which asks the window for its band sizes or measures it. From then on the control's
 * notifications drive the work: a height change lays the frame out again, and a child size notice
 * is passed to the band's window. During layout CalcFixedLayout first brings the bands in line
 * with their windows' visibility, then measures the visible ones. DefWindowProc speaks straight to
 * the control, while SendMessage goes through the message map and so reaches the handlers here.
 */
#include "uitoolkit/bars/ReBar.h"

#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "uitoolkit/bars/ReBarBandState.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"

IMPLEMENT_DYNAMIC(CKTReBar, CKTControlBar)

BEGIN_MESSAGE_MAP(CKTReBar, CKTControlBar)
ON_MESSAGE(WM_NCCREATE, &CKTReBar::OnNcCreateMessage)
ON_MESSAGE(WM_NCCALCSIZE, &CKTReBar::OnNcCalcSizeMessage)
ON_MESSAGE(WM_NCPAINT, &CKTReBar::OnNcPaintMessage)
ON_MESSAGE(WM_PAINT, &CKTReBar::OnDefaultPaint)
ON_MESSAGE(WM_ERASEBKGND, &CKTReBar::OnDefaultPaint)
ON_MESSAGE(RB_SHOWBAND, &CKTReBar::OnShowBand)
ON_MESSAGE(WM_RECALCPARENT, &CKTReBar::OnRecalcParent)
ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, &CKTReBar::OnHeightChange)
ON_NOTIFY_REFLECT(RBN_ENDDRAG, &CKTReBar::OnHeightChange)
ON_NOTIFY_REFLECT(RBN_CHILDSIZE, &CKTReBar::OnChildSize)
END_MESSAGE_MAP()

namespace {
// CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY | RBS_VARHEIGHT.
constexpr DWORD kRebarControlStyle = 0x024E;
}  // namespace

CKTReBar::CKTReBar() {
  SetBorders(0, 0, 0, 0);
}

CKTReBar::~CKTReBar() = default;

// The CBRS_ bits are kept in m_dwStyle and masked out of the window style, where they would be
// read as other flags. They are stored before the window is created, because WM_NCCALCSIZE arrives
// during creation and its handler asks IsHorizontal. A parent that is not a frame gets no dock
// site.
BOOL CKTReBar::Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  if (id == AFX_IDW_REBAR) m_dwStyle |= CBRS_HIDE_INPLACE;
  RegisterRebarControl();
  const DWORD windowStyle = (style & ~CBRS_ALL) | ctrlStyle | kRebarControlStyle;
  if (!CWnd::CreateEx(0, REBARCLASSNAME, nullptr, windowStyle, RECT{0, 0, 0, 0}, parent, id)) return FALSE;
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  m_bInReBar = 1;
  return TRUE;
}

LRESULT CKTReBar::OnNcCreateMessage(WPARAM, LPARAM) {
  // The control has to deal with the message itself before RB_SETPARENT can reach it. Returning
  // FALSE when that fails stops the creation of the window.
  if (!Default()) return FALSE;
  // The bands' notifications go to the owner.
  if (m_hWndOwner) DefWindowProc(RB_SETPARENT, reinterpret_cast<WPARAM>(m_hWndOwner), 0);
  return TRUE;
}

BOOL CKTReBar::IsChildVisible(HWND child) {
  if (!child) return FALSE;
  if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child))) return bar->IsVisible();
  return (GetWindowLong(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Fills in the caller's info in place and appends the band. Returns FALSE, with info untouched,
// when the bar, its window or info is missing.
BOOL CKTReBar::InsertBand(CWnd* bar, REBARBANDINFO* info) {
  if (!bar || !bar->m_hWnd || !info) return FALSE;
  info->fMask |= RBBIM_CHILD;
  info->cbSize = sizeof(REBARBANDINFO);
  info->hwndChild = bar->m_hWnd;
  const BOOL horizontal = IsHorizontal();
  // A nonzero answer means the bar has seen to its sizes itself. Otherwise a control bar is
  // measured by its unstretched fixed layout and any other window by its present size, and that
  // becomes the smallest size of the child.
  if (!bar->SendMessage(WM_KTBAR_BANDINFO, static_cast<WPARAM>(horizontal), reinterpret_cast<LPARAM>(info))) {
    SIZE size{0, 0};
    if (auto* controlBar = dynamic_cast<CControlBar*>(bar)) {
      size = controlBar->CalcFixedLayout(FALSE, horizontal);
    } else {
      CRect window;
      bar->GetWindowRect(&window);
      size = SIZE{window.Width(), window.Height()};
    }
    info->cxMinChild = static_cast<UINT>(size.cx);
    info->cyMinChild = static_cast<UINT>(size.cy);
    info->fMask |= RBBIM_CHILDSIZE;
  }
  // Older common controls leave no room for the band's edge.
  if (KTGlobalData().m_nComCtlVersion < CKTGlobalData::kMinComCtlVersion) info->cxMinChild += 4;
  // Index -1 appends the band after the existing ones.
  const auto result =
      static_cast<BOOL>(DefWindowProc(RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(info)));
  if (CFrameWnd* frame = GetParentFrame()) {
    bar->SetOwner(frame);
    // The layout is put off, so that adding several bars in a row need not lay the frame out for
    // each.
    frame->DelayRecalcLayout(TRUE);
  }
  return result;
}

// A mask bit is set only for what the caller gave, so without text or bitmap the control ignores
// those fields. The cast is needed because lpText also serves for reading text back; inserting
// only reads it.
BOOL CKTReBar::AddBar(CWnd* bar, LPCSTR text, CBitmap* background, DWORD bandStyle, UINT bandId) {
  REBARBANDINFO info;
  info.fMask = RBBIM_STYLE;
  if (text) {
    info.fMask |= RBBIM_TEXT;
    info.lpText = const_cast<LPSTR>(text);
  }
  if (background) {
    info.fMask |= RBBIM_BACKGROUND;
    info.hbmBack = static_cast<HBITMAP>(background->GetSafeHandle());
  }
  info.fMask |= RBBIM_ID;
  info.wID = bandId;
  info.fStyle = bandStyle;
  return InsertBand(bar, &info);
}

BOOL CKTReBar::AddBar(CWnd* bar, COLORREF foreground, COLORREF background, LPCSTR text, DWORD bandStyle,
                      UINT bandId) {
  REBARBANDINFO info;
  info.fMask = RBBIM_STYLE | RBBIM_COLORS;
  info.clrFore = foreground;
  info.clrBack = background;
  if (text) {
    info.fMask |= RBBIM_TEXT;
    info.lpText = const_cast<LPSTR>(text);
  }
  info.fMask |= RBBIM_ID;
  info.wID = bandId;
  info.fStyle = bandStyle;
  return InsertBand(bar, &info);
}

// Gives the size of the rectangle around all visible bands plus the borders. Bands of (0, 0, 200,
// 24) and (0, 26, 300, 50) make 300 by 50.
SIZE CKTReBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  const int count = GetBandCount();
  // The bands follow their windows' visibility.
  for (int i = count - 1; i >= 0; --i) {
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILD;
    DefWindowProc(RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    const BOOL windowVisible = IsChildVisible(info.hwndChild);
    const BOOL bandVisible = (info.fStyle & RBBS_HIDDEN) == 0;
    // Sent rather than passed to DefWindowProc, so that OnShowBand runs too. It finds the window
    // already agreeing with the band and leaves it alone.
    if (windowVisible != bandVisible) SendMessage(RB_SHOWBAND, static_cast<WPARAM>(i), windowVisible);
  }
  CRect all(0, 0, 0, 0);
  for (int i = count - 1; i >= 0; --i) {
    REBARBANDINFO info;
    info.fMask = RBBIM_STYLE;
    DefWindowProc(RB_GETBANDINFO, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    if (info.fStyle & RBBS_HIDDEN) continue;
    CRect band(0, 0, 0, 0);
    DefWindowProc(RB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&band));
    ::UnionRect(&all, &all, &band);
  }
  if (!all.IsRectEmpty()) {
    // The borders come around the bands.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horizontal);
    // The inside rectangle starts empty, so borders turn its width and height negative and
    // subtracting them enlarges the result. With (2, 2, -2, -2) the width is -4, and 300 becomes
    // 304.
    all.right -= inside.Width();
    all.bottom -= inside.Height();
  }
  // 32767 stands for as much room as there is in the stretched direction; the other direction
  // keeps the measured size.
  return SIZE{horizontal && stretch ? 32767 : all.Width(), !horizontal && stretch ? 32767 : all.Height()};
}

SIZE CKTReBar::CalcDynamicLayout(int length, DWORD mode) {
  (void)length;
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CKTReBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  UpdateDialogControls(target, disableIfNoHandler);
}

INT_PTR CKTReBar::OnToolHitTest(POINT point, TOOLINFO* info) const {
  // Hidden children are skipped, so the window of a hidden band cannot answer. A child without a
  // permanent CWnd object falls through to the base class, as does a point on the rebar itself.
  HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
  if (child && child != m_hWnd) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(child)) {
      POINT at = point;
      ::MapWindowPoints(m_hWnd, child, &at, 1);
      return wnd->OnToolHitTest(at, info);
    }
  }
  return CKTControlBar::OnToolHitTest(point, info);
}

LRESULT CKTReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Prompt and help messages are handed to the owner, or to the parent when there is no owner;
  // with no window to take them the answer is 0.
  if (message == WM_SETMESSAGESTRING || message == WM_HELPPROMPTADDR) {
    CWnd* to = GetOwner();
    if (!to) to = GetParent();
    return to && to->m_hWnd ? to->SendMessage(message, wParam, lParam) : 0;
  }
  return CKTControlBar::WindowProc(message, wParam, lParam);
}

LRESULT CKTReBar::OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam) {
  // With a nonzero wParam lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the one to
  // change; otherwise it points to a plain RECT.
  RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
  if (!r) return 0;
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, IsHorizontal());
  r->left += inside.left;
  r->top += inside.top;
  r->right += inside.right;
  r->bottom += inside.bottom;
  // Keeps a window smaller than its borders from getting an inverted client area. With borders of
  // 2, left 10 and right 13 become 12 and 11, and right is then set to 12.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
  return 0;
}

LRESULT CKTReBar::OnNcPaintMessage(WPARAM, LPARAM) {
  PaintNonClient();
  return 0;
}

// The rebar control paints itself.
LRESULT CKTReBar::OnDefaultPaint(WPARAM, LPARAM) {
  return Default();
}

LRESULT CKTReBar::OnShowBand(WPARAM wParam, LPARAM) {
  // The control changes the band first, and the style is read back afterwards, so the window
  // follows what the band really became. If the control refuses, the window stays as it is.
  const LRESULT result = Default();
  if (!result) return result;
  REBARBANDINFO info;
  info.fMask = RBBIM_STYLE | RBBIM_CHILD;
  DefWindowProc(RB_GETBANDINFO, wParam, reinterpret_cast<LPARAM>(&info));
  const BOOL bandVisible = (info.fStyle & RBBS_HIDDEN) == 0;
  if (info.hwndChild && IsChildVisible(info.hwndChild) != bandVisible)
    ::ShowWindow(info.hwndChild, bandVisible ? SW_SHOW : SW_HIDE);
  return result;
}

void CKTReBar::OnHeightChange(NMHDR*, LRESULT* result) {
  if (CFrameWnd* frame = GetParentFrame()) {
    // CalcFixedLayout can show or hide bands while the frame is laying out, and the height change
    // then arrives inside that layout. Posting a message puts the new layout after the running one
    // instead of nesting it.
    if (frame->m_bInRecalcLayout)
      PostMessage(WM_RECALCPARENT);
    else
      frame->RecalcLayout(TRUE);
  }
  *result = 0;
}

LRESULT CKTReBar::OnRecalcParent(WPARAM, LPARAM) {
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
  return 0;
}

// Passes the band's sizes and the notification itself to the child, which can adjust its rectangle
// through the pointer before the control uses it. Both structures are valid only while the message
// is being sent.
void CKTReBar::OnChildSize(NMHDR* header, LRESULT* result) {
  auto* notify = reinterpret_cast<NMREBARCHILDSIZE*>(header);
  REBARBANDINFO band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_IDEALSIZE;
  DefWindowProc(RB_GETBANDINFO, notify->uBand, reinterpret_cast<LPARAM>(&band));
  KT_BANDLAYOUTINFO layout;
  layout.band = &band;
  layout.notify = notify;
  if (band.hwndChild)
    ::SendMessage(band.hwndChild, WM_KTBAR_BANDLAYOUT, static_cast<WPARAM>(IsHorizontal()),
                  reinterpret_cast<LPARAM>(&layout));
  *result = 0;
}

void CKTReBar::SaveBandState(LPCSTR section) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  SaveRebarBandState(m_hWnd, store, section);
}

// Call this after the bars have been added, with the same band ids as when the state was saved,
// since bands are looked up by id and their number must match.
void CKTReBar::LoadBandState(LPCSTR section) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  LoadRebarBandState(m_hWnd, store, section);
}
