/*
 * Ties a view window to its document and frame, and scrolls pictures larger than the window.
 * Creation attaches the view to the document in the create context; destroying the window clears
 * it as the frame's active view, and the destructor detaches it from the document. Painting runs
 * OnPrepareDC before OnDraw, so scrolling needs just a shifted origin there. Bar messages pass
 * through ScrollBy to ScrollToPosition, which clamps and stores the position, while UpdateBars
 * derives the bars' ranges from the total size and the client area.
 */
#include "platform/framework/View.h"

#include <algorithm>

#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/ScrollKeys.h"
#include "platform/window/Wheel.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
  // A click in the view (or a window in it) makes it the frame's active view
  // and gives it the keyboard, unless the focus is in it already.
  KESTRUNE_ON_WM(WM_MOUSEACTIVATE, *result_ = ::DefWindowProc(self_->m_hWnd, WM_MOUSEACTIVATE, wParam_, lParam_);
                 if (*result_ != MA_NOACTIVATE && *result_ != 4 /* no activation, eaten */)
                     self_->OnMouseActivateView();
                 return TRUE)
  ON_COMMAND_RANGE(ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CView::OnUpdateFilePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DIRECT, &CView::OnUpdateFilePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CView::OnUpdateFilePrint)
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// A window class set beforehand by a derived view is kept; the framework's own is the fallback.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxWndClassName();
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Whoever creates the window must pass a CCreateContext or null as the create parameter, since
  // the cast cannot check it. With null the view simply has no document.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // Must happen while the view still exists: PostNcDestroy deletes the object, and the frame would
  // be left pointing at it.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // The null info marks the screen, which is what makes a scroll view apply its position.
  OnPrepareDC(dc, nullptr);
  OnDraw(dc);
  EndPaint(m_hWnd, &ps);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// The first update is an ordinary one without sender or hint, so a view that overrides just
// OnUpdate gets its first filling there too.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

int CView::OnMouseActivateView() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return 0;
  // A view that is a control (a tree, a list) takes the focus with the click
  // itself, and must see then whether it had it before (a second click on a
  // selected label edits it); its docking window looks after the frame's
  // active view.
  if (IsKindOf(RUNTIME_CLASS(CCtrlView))) return 1;
  const HWND focus = ::GetFocus();
  if (frame->GetActiveView() != this) {
    frame->SetActiveView(this);
  } else if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) {
    // Already the active view, but the focus is elsewhere, so it is asked for directly. Focus in a
    // child window stays where it is.
    OnActivateView(TRUE, this, this);
  }
  return 1;
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  // Focus in a child does not count as the view's own here and would be taken from it;
  // OnMouseActivateView therefore tests IsChild before calling.
  if (activate && activateView == this && m_hWnd && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CScrollView -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_MOUSEWHEEL, &CScrollView::OnMouseWheel)
  ON_MESSAGE(WM_MOUSEHWHEEL, &CScrollView::OnMouseHWheel)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line) {
  m_mapMode = mapMode;
  m_totalSize = SIZE{std::max(0, static_cast<int>(total.cx)), std::max(0, static_cast<int>(total.cy))};
  // A page left at zero stays zero: it is then what the view shows at the
  // time, so that Page Down and a click in the trough bring the next screen
  // whatever the picture's length.
  m_pageSize = page;
  m_lineSize = line;
  // Whole-number division: a total of 1000 gives steps of 10, while one below 100 gives 0, which
  // ScrollBy raises to 1.
  if (m_lineSize.cx == 0) m_lineSize.cx = m_totalSize.cx / 100;
  if (m_lineSize.cy == 0) m_lineSize.cy = m_totalSize.cy / 100;
  // Before the window exists the sizes are just stored; OnSize brings the bars up to date later.
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar resizes the client area, and the resulting WM_SIZE comes back here
  // through OnSize; the flag stops that recursion.
  if (m_inUpdateBars) return;
  m_inUpdateBars = true;
  // Showing one bar narrows the client area for the other, so a second pass
  // settles the pages on the final size.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client;
    GetClientRect(&client);
    const int cx = client.right, cy = client.bottom;
    const int maxX = std::max(0, static_cast<int>(m_totalSize.cx) - cx);
    const int maxY = std::max(0, static_cast<int>(m_totalSize.cy) - cy);
    // A grown window or a smaller picture can leave the old position past the end. With a total of
    // 1000 and a client width growing from 300 to 400, the limit falls from 700 to 600 and a
    // position of 700 becomes 600.
    m_scrollPos.x = std::clamp(static_cast<int>(m_scrollPos.x), 0, maxX);
    m_scrollPos.y = std::clamp(static_cast<int>(m_scrollPos.y), 0, maxY);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // nMax is the last position included, hence the minus one: total 1000 and page 300 give 999 -
    // 300 + 1 = 700 as the furthest thumb position, the same as maxX.
    si.nMax = m_totalSize.cx > 0 ? m_totalSize.cx - 1 : 0;
    si.nPage = static_cast<UINT>(std::max(0, cx));
    si.nPos = m_scrollPos.x;
    SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = m_totalSize.cy > 0 ? m_totalSize.cy - 1 : 0;
    si.nPage = static_cast<UINT>(std::max(0, cy));
    si.nPos = m_scrollPos.y;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  m_inUpdateBars = false;
}

// Callers may pass positions out of range, as they are clamped here. An unchanged result returns
// early and saves a repaint.
void CScrollView::ScrollToPosition(POINT pt) {
  RECT client;
  GetClientRect(&client);
  const int maxX = std::max(0, static_cast<int>(m_totalSize.cx) - static_cast<int>(client.right));
  const int maxY = std::max(0, static_cast<int>(m_totalSize.cy) - static_cast<int>(client.bottom));
  POINT next{std::clamp(static_cast<int>(pt.x), 0, maxX), std::clamp(static_cast<int>(pt.y), 0, maxY)};
  if (next.x == m_scrollPos.x && next.y == m_scrollPos.y) return;
  m_scrollPos = next;
  SetScrollPos(m_hWnd, SB_HORZ, m_scrollPos.x, TRUE);
  SetScrollPos(m_hWnd, SB_VERT, m_scrollPos.y, TRUE);
  Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(HDC dc, CPrintInfo* info) {
  CView::OnPrepareDC(dc, info);
  // The origin moves against the scrolling: at y = 200, picture row 200 is drawn at client row 0.
  if (!info) SetViewportOrgEx(dc, -m_scrollPos.x, -m_scrollPos.y, nullptr);
}

void CScrollView::OnSize(UINT, int, int) {
  Default();
  UpdateBars();
}

void CScrollView::ScrollBy(int bar, UINT code, int trackPos) {
  RECT client;
  GetClientRect(&client);
  const bool horz = bar == SB_HORZ;
  int pos = horz ? m_scrollPos.x : m_scrollPos.y;
  const int line = std::max(1, static_cast<int>(horz ? m_lineSize.cx : m_lineSize.cy));
  const int set = horz ? m_pageSize.cx : m_pageSize.cy;
  // Without a set page size the current client size is the step, and at least 1, so that paging
  // moves even in an empty client area.
  const int page = std::max(1, set > 0 ? set : static_cast<int>(horz ? client.right : client.bottom));
  const int total = horz ? m_totalSize.cx : m_totalSize.cy;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // Deliberately past the end; ScrollToPosition cuts it back to the last full screen.
    case SB_BOTTOM: pos = total; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = trackPos; break;
    // Other codes, such as SB_ENDSCROLL, move nothing.
    default: return;
  }
  ScrollToPosition(horz ? POINT{pos, m_scrollPos.y} : POINT{m_scrollPos.x, pos});
}

void CScrollView::OnHScroll(UINT code, UINT pos, CWnd*) {
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS;
  // The message carries just 16 bits of the thumb position, so the full value is read from the
  // bar; otherwise pictures over 65535 pixels could not be dragged to their end.
  GetScrollInfo(m_hWnd, SB_HORZ, &si);
  (void)pos;
  ScrollBy(SB_HORZ, code, si.nTrackPos);
}

LRESULT CScrollView::OnMouseWheel(WPARAM wParam, LPARAM) {
  return ScrollByWheel(m_hWnd, WM_MOUSEWHEEL, wParam) ? 0 : Default();
}

LRESULT CScrollView::OnMouseHWheel(WPARAM wParam, LPARAM) {
  return ScrollByWheel(m_hWnd, WM_MOUSEHWHEEL, wParam) ? 0 : Default();
}

void CScrollView::OnKeyDown(UINT key, UINT, UINT) {
  if (!ScrollByKey(m_hWnd, key)) Default();
}

void CScrollView::OnVScroll(UINT code, UINT pos, CWnd*) {
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS;
  GetScrollInfo(m_hWnd, SB_VERT, &si);
  (void)pos;
  ScrollBy(SB_VERT, code, si.nTrackPos);
}

// ---- CCtrlView -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  // Replaces any class already set, unlike CView, because the view has to be that control. CView's
  // version is not called, so WS_CLIPSIBLINGS is added here again.
  cs.lpszClass = m_strClass;
  cs.style |= static_cast<LONG>(m_dwDefaultStyle | WS_CLIPSIBLINGS);
  return TRUE;
}
