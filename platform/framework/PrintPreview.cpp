/*
 * Shows a view's pages in a modal window by having the view draw each page at printer resolution
 * on a DC the dialog owns, which a child window then shrinks onto the screen. Buttons, keys and
 * wheel end in ShowPage, which draws a page and tells the child to repaint, or in SetZoom, which
 * changes the scale without drawing the page again. The dialog and the view share the CPrintInfo,
 * whose current page and continue flag ShowPage rewrites, so view and info must outlive the
 * dialog. The child must exist and have the DC before the first page is shown.
 */
#include "platform/framework/PrintPreview.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/View.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/ScrollKeys.h"
#include "platform/window/Wheel.h"

namespace {

// The gap counts on both sides and the shadow once, so the sheet's surroundings take 2 * 8 + 3 =
// 19 pixels in each direction.
constexpr int kSheetGap = 8;    // pixels between the sheet and the area's edges
constexpr int kShadow = 3;      // the sheet's shadow

}  // namespace

// ---- CPreviewPageWnd -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewPageWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_MESSAGE(WM_MOUSEWHEEL, &CPreviewPageWnd::OnMouseWheel)
  ON_MESSAGE(WM_MOUSEHWHEEL, &CPreviewPageWnd::OnMouseHWheel)
END_MESSAGE_MAP()

LRESULT CPreviewPageWnd::OnMouseWheel(WPARAM wParam, LPARAM) {
  // A notch the sheet did not use goes to Default(), which is how it reaches the dialog's own
  // wheel handler.
  return ScrollByWheel(m_hWnd, WM_MOUSEWHEEL, wParam) ? 0 : Default();
}

LRESULT CPreviewPageWnd::OnMouseHWheel(WPARAM wParam, LPARAM) {
  return ScrollByWheel(m_hWnd, WM_MOUSEHWHEEL, wParam) ? 0 : Default();
}

// The DC is borrowed: the dialog creates and deletes it.
void CPreviewPageWnd::SetPage(HDC page, const PrinterPageFormat& format) {
  m_page = page;
  m_format = format;
  UpdateBars();
  if (m_hWnd) Invalidate(FALSE);
}

void CPreviewPageWnd::SetZoom(int zoom) {
  // The clamp lets the dialog pass the current zoom plus or minus 1 unchecked. The scroll position
  // belongs to the old scale, so it restarts at the top left.
  m_zoom = std::clamp(zoom, 0, kMaxZoom);
  m_scroll = POINT{0, 0};
  UpdateBars();
  if (m_hWnd) Invalidate(FALSE);
}

void CPreviewPageWnd::PageChanged() {
  if (m_hWnd) Invalidate(FALSE);
}

// In a 619 x 419 window 600 x 400 is left for the sheet. A4 portrait (2381 x 3368) is then limited
// by its height, at a scale of about 0.119, and comes out at about 282 x 400; zoom 2 makes that
// four times as large. Without a window or a page format the size is 0 x 0.
SIZE CPreviewPageWnd::SheetSize() const {
  if (!m_hWnd || m_format.paper.cx <= 0 || m_format.paper.cy <= 0) return SIZE{0, 0};
  // Fit the whole sheet into the area with its scroll bars, then zoom: the
  // size must not change as the bars come and go, or a bar that shows at
  // one scroll position and not at the next moves the sheet under the keys.
  RECT area;
  GetWindowRect(&area);
  const int w = std::max(1, static_cast<int>(area.right - area.left) - 2 * kSheetGap - kShadow);
  const int h = std::max(1, static_cast<int>(area.bottom - area.top) - 2 * kSheetGap - kShadow);
  const double fit = std::min(static_cast<double>(w) / m_format.paper.cx, static_cast<double>(h) / m_format.paper.cy);
  const double scale = fit * (1 << m_zoom);
  return SIZE{std::max(1, static_cast<int>(m_format.paper.cx * scale)),
              std::max(1, static_cast<int>(m_format.paper.cy * scale))};
}

RECT CPreviewPageWnd::SheetRect() const {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) GetClientRect(&client);
  const SIZE s = SheetSize();
  // Centred while it fits, else from the scroll position.
  const int room = client.right - 2 * kSheetGap - kShadow;
  const int roomY = client.bottom - 2 * kSheetGap - kShadow;
  // With room for 600 pixels a sheet 282 wide starts at 8 + 159 = 167. One too wide for the room,
  // scrolled by 50, starts at 8 - 50 = -42. Each direction is decided by itself.
  const int x = s.cx <= room ? kSheetGap + (room - s.cx) / 2 : kSheetGap - m_scroll.x;
  const int y = s.cy <= roomY ? kSheetGap + (roomY - s.cy) / 2 : kSheetGap - m_scroll.y;
  return RECT{x, y, x + s.cx, y + s.cy};
}

void CPreviewPageWnd::UpdateBars() {
  // Showing a bar resizes the client area, which comes back here through WM_SIZE.
  if (!m_hWnd || m_inUpdateBars) return;
  m_inUpdateBars = true;
  // Taken once for both passes, as the size does not depend on whether the bars show.
  const SIZE s = SheetSize();
  // The first pass may show or hide a bar and so change the client area; the second sets limits
  // and page sizes from the area that results.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client;
    GetClientRect(&client);
    const int totalX = s.cx + 2 * kSheetGap + kShadow, totalY = s.cy + 2 * kSheetGap + kShadow;
    // Brings the position back into range after a zoom, a resize or a scroll; ScrollBy leaves its
    // limits to this. It is 0 when everything fits.
    m_scroll.x = std::clamp(static_cast<int>(m_scroll.x), 0, std::max(0, totalX - static_cast<int>(client.right)));
    m_scroll.y = std::clamp(static_cast<int>(m_scroll.y), 0, std::max(0, totalY - static_cast<int>(client.bottom)));
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // The range includes its last value, hence the - 1: a total of 1150 in a client 600 wide
    // scrolls from 0 to 550. At zoom 0 the empty range keeps the bar away.
    si.nMax = m_zoom ? totalX - 1 : 0;
    si.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.right)));
    si.nPos = m_scroll.x;
    SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = m_zoom ? totalY - 1 : 0;
    si.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom)));
    si.nPos = m_scroll.y;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  m_inUpdateBars = false;
}

void CPreviewPageWnd::OnSize(UINT, int, int) {
  UpdateBars();
  Invalidate(FALSE);
}

void CPreviewPageWnd::ScrollBy(int bar, UINT code) {
  RECT client;
  GetClientRect(&client);
  const bool horz = bar == SB_HORZ;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(m_hWnd, bar, &si);
  // A page step leaves 20 pixels of the old view in sight, one line step.
  const int page = std::max(1, static_cast<int>(horz ? client.right : client.bottom) - 20);
  int pos = horz ? m_scroll.x : m_scroll.y;
  switch (code) {
    case SB_LINEUP: pos -= 20; break;
    case SB_LINEDOWN: pos += 20; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // Beyond the last valid position on purpose; UpdateBars pulls it back to the end.
    case SB_BOTTOM: pos = si.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    // Other codes, such as the end of a scroll, move nothing and need no repaint.
    default: return;
  }
  (horz ? m_scroll.x : m_scroll.y) = pos;
  UpdateBars();
  Invalidate(FALSE);
}

void CPreviewPageWnd::OnHScroll(UINT code, UINT, CWnd*) { ScrollBy(SB_HORZ, code); }
void CPreviewPageWnd::OnVScroll(UINT code, UINT, CWnd*) { ScrollBy(SB_VERT, code); }

// Paints the whole client area, background included, because OnEraseBkgnd erases nothing. The
// order is back to front: shadow, white sheet, page, and the frame last so that the page cannot
// cover it.
void CPreviewPageWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(&client);
  FillSolidRect(dc, &client, GetSysColor(COLOR_APPWORKSPACE));
  const RECT sheet = SheetRect();
  if (m_page && sheet.right > sheet.left) {
    FillSolidRect(dc, sheet.left + kShadow, sheet.top + kShadow, sheet.right - sheet.left, sheet.bottom - sheet.top,
                  RGB(64, 64, 64));
    FillSolidRect(dc, &sheet, RGB(255, 255, 255));
    // The printable area, shrunk with its pixels averaged.
    const double sx = static_cast<double>(sheet.right - sheet.left) / m_format.paper.cx;
    const double sy = static_cast<double>(sheet.bottom - sheet.top) / m_format.paper.cy;
    const RECT& p = m_format.printable;
    const int x = sheet.left + static_cast<int>(p.left * sx), y = sheet.top + static_cast<int>(p.top * sy);
    // The difference of the two scaled edges, not a scaled width, so both edges round the same
    // way. On a sheet 282 wide, A4's 72 and 2309 become 8 and 273, a width of 265.
    const int w = static_cast<int>(p.right * sx) - static_cast<int>(p.left * sx);
    const int h = static_cast<int>(p.bottom * sy) - static_cast<int>(p.top * sy);
    const int old = SetStretchBltMode(dc, HALFTONE);
    // The source starts at 0, 0 because the page DC's first pixel is the corner of the printable
    // area, not of the sheet.
    StretchBlt(dc, x, y, w, h, m_page, 0, 0, p.right - p.left, p.bottom - p.top, SRCCOPY);
    SetStretchBltMode(dc, old);
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &sheet, frame);
    DeleteObject(frame);
  }
  EndPaint(m_hWnd, &ps);
}

// ---- CPrintPreviewDialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrintPreviewDialog, CDialog)
  ON_WM_SIZE()
  ON_MESSAGE(WM_MOUSEWHEEL, &CPrintPreviewDialog::OnMouseWheel)
END_MESSAGE_MAP()

CPrintPreviewDialog::CPrintPreviewDialog(CView* view, CPrintInfo* info, CWnd* parent)
    : m_pView(view), m_pInfo(info), m_format(PageFormatFor(info->m_setup)) {
  m_box.caption = "Print Preview";
  m_box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  m_box.cx = 400;
  m_box.cy = 280;
  auto& items = m_box.items;
  struct Button {
    int id;
    const char* text;
  };
  const Button buttons[] = {{IDC_PREVIEW_PRINT, "&Print..."},     {IDC_PREVIEW_NEXT, "&Next Page"},
                            {IDC_PREVIEW_PREV, "Pre&v Page"},     {IDC_PREVIEW_ZOOM_IN, "Zoom &In"},
                            {IDC_PREVIEW_ZOOM_OUT, "Zoom &Out"}, {IDCANCEL, "&Close"}};
  // One row: six buttons, then the page number; it fits a window 310 units wide.
  short x = 4;
  for (const Button& b : buttons) {
    items.push_back(DialogItem(WC_BUTTON, b.id, b.text, BS_PUSHBUTTON | WS_TABSTOP, x, 4, 42, 14));
    x = static_cast<short>(x + 44);
  }
  // After six steps of 44 from 4, x is 268, so the text runs from 270 to 306.
  items.push_back(DialogItem(WC_STATIC, IDC_PREVIEW_PAGE_TEXT, "", SS_LEFT | SS_NOPREFIX, x + 2, 7, 36, 8));
  m_template = &m_box;
  m_pParentWnd = parent;
  m_defId = IDC_PREVIEW_PRINT;
  // Owned by this dialog until its destructor. If it is null, ShowPage refuses every page.
  m_page = CreatePrinterDC(m_format);
}

CPrintPreviewDialog::~CPrintPreviewDialog() {
  if (m_page) DeleteDC(m_page);
}

BOOL CPrintPreviewDialog::OnInitDialog() {
  // Over the frame, as large as it is.
  if (CWnd* frame = m_pView ? m_pView->GetTopLevelFrame() : nullptr) {
    if (frame->m_hWnd && ::IsWindowVisible(frame->m_hWnd)) {
      RECT r;
      ::GetWindowRect(frame->m_hWnd, &r);
      MoveWindow(r, FALSE);
    }
  }
  // The size is a placeholder; PlacePageWindow sets the real one.
  m_pageWnd.CreateEx(0, AfxWndClassName(), "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, RECT{0, 0, 10, 10},
                     this, IDC_PREVIEW_PAGE);
  PlacePageWindow();
  m_pageWnd.SetPage(m_page, m_format);
  ShowPage(m_pInfo->GetMinPage());
  // ShowPage updates the controls only when it succeeds, so they are set here for a first page
  // that could not be drawn.
  UpdateControls();
  GotoDlgCtrl(::GetDlgItem(m_hWnd, IDC_PREVIEW_PRINT));
  // FALSE says the focus has been set here, so the dialog must not move it.
  return FALSE;
}

void CPrintPreviewDialog::PlacePageWindow() {
  // A size message can come before OnInitDialog has created the page window.
  if (!m_pageWnd.m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  RECT bar{0, 0, 0, 22};  // the button row and its gap, in dialog units
  MapDialogRect(&bar);
  // In a window lower than the button row the area shrinks to no height instead of a negative one.
  const RECT area{0, bar.bottom, client.right, std::max(bar.bottom, client.bottom)};
  m_pageWnd.MoveWindow(area);
}

void CPrintPreviewDialog::OnSize(UINT, int, int) { PlacePageWindow(); }

// The sheet passes on the wheel it cannot scroll: all of it while it shows
// whole, and then a notch is a page, as PageDown and PageUp are.
LRESULT CPrintPreviewDialog::OnMouseWheel(WPARAM wParam, LPARAM) {
  // While zoomed, notches the sheet had no use for are swallowed, so wheeling past its foot does
  // not turn the page.
  if (GetZoom() > 0) return 0;
  const WheelSteps steps = TakeWheelSteps(m_hWnd, SB_VERT, WM_MOUSEWHEEL, wParam, 1);
  // The sign of the count picks the loop that runs. Steps beyond the first or last page do
  // nothing, as NextPage and PrevPage check for themselves.
  for (int i = steps.count; i > 0; --i) NextPage();
  for (int i = steps.count; i < 0; ++i) PrevPage();
  return 0;
}

bool CPrintPreviewDialog::ShowPage(UINT n) {
  if (!m_page || !m_pView) return false;
  const UINT max = m_pInfo->GetMaxPage();
  // Whether a page follows: known from the count, else asked of the view.
  bool next = false;
  if (max != 0xFFFF) {
    next = n < max;
  } else {
    // With n = 3 the view is asked to prepare page 4, and it clears m_bContinuePrinting if there
    // is none. This must come before the drawing, since both use the same DC and CPrintInfo; the
    // two fields are set back for page n below.
    m_pInfo->m_nCurPage = n + 1;
    m_pInfo->m_bContinuePrinting = TRUE;
    ResetPrinterPage(m_page);
    m_pView->OnPrepareDC(m_page, m_pInfo);
    next = m_pInfo->m_bContinuePrinting != FALSE;
  }
  m_pInfo->m_nCurPage = n;
  m_pInfo->m_bContinuePrinting = TRUE;
  if (!m_pView->PrintPage(m_page, m_pInfo)) return false;
  // Changed only after the page has been drawn, so a refused page leaves the page number and the
  // buttons as they were.
  m_nPage = n;
  m_bNextPage = next;
  m_pageWnd.PageChanged();
  UpdateControls();
  return true;
}

void CPrintPreviewDialog::UpdateControls() {
  if (!m_hWnd) return;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREVIEW_NEXT), m_bNextPage);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREVIEW_PREV), m_nPage > m_pInfo->GetMinPage());
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREVIEW_ZOOM_IN), GetZoom() < CPreviewPageWnd::kMaxZoom);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREVIEW_ZOOM_OUT), GetZoom() > 0);
  CString text;
  // The description serves as the format string and needs one place for an unsigned number: "Page
  // %u" gives "Page 3".
  text.Format(m_pInfo->m_strPageDesc.GetString(), m_nPage);
  ::SetWindowText(::GetDlgItem(m_hWnd, IDC_PREVIEW_PAGE_TEXT), text);
  // A button that has just been disabled hands the focus on.
  HWND focus = ::GetFocus();
  // Close takes the focus because it is never disabled here. On a disabled button the focus would
  // leave the page keys without effect.
  if (!focus || (::IsChild(m_hWnd, focus) && !::IsWindowEnabled(focus)))
    GotoDlgCtrl(::GetDlgItem(m_hWnd, IDCANCEL));
}

void CPrintPreviewDialog::NextPage() {
  if (m_bNextPage) ShowPage(m_nPage + 1);
}

void CPrintPreviewDialog::PrevPage() {
  // The test also keeps the unsigned page number from going below the first page.
  if (m_nPage > m_pInfo->GetMinPage()) ShowPage(m_nPage - 1);
}

void CPrintPreviewDialog::FirstPage() {
  if (m_nPage != m_pInfo->GetMinPage()) ShowPage(m_pInfo->GetMinPage());
}

// A known count takes the same walk: from page 1 of 5 it draws 2, 3, 4 and 5. It also stops when
// ShowPage fails, so a page that was announced but cannot be drawn does not keep it going.
void CPrintPreviewDialog::LastPage() {
  // A view that does not say how many pages it has is asked page by page.
  bool more = m_bNextPage;
  while (more) more = ShowPage(m_nPage + 1) && m_bNextPage;
}

// False leaves the key to the dialog's normal handling. Shift and Alt combinations are left to it,
// and so is Ctrl with anything but Home and End.
bool CPrintPreviewDialog::OnScrollKey(UINT vk) {
  if ((GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return false;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool zoomed = GetZoom() > 0;
  HWND sheet = m_pageWnd.m_hWnd;
  if (vk == VK_HOME || vk == VK_END) {
    // The first or the last page; zoomed, its top or its foot.
    if (ctrl || !zoomed) {
      if (vk == VK_HOME) FirstPage();
      else LastPage();
    }
    // Runs after the page change, so Ctrl+End ends at the foot of the last page.
    if (zoomed) ScrollByKey(sheet, vk);
    return true;
  }
  if (ctrl) return false;
  if (vk == VK_NEXT || vk == VK_PRIOR) {
    // Zoomed, the sheet scrolls a screen; from its foot Page Down goes on to
    // the top of the next page, from its top Page Up back to the foot of the
    // one before.
    const UINT page = m_nPage;
    // Whether the sheet really moved is read from its position: a page key at the foot or top
    // leaves it unchanged, and that is the sign to turn the page.
    const int before = GetScrollPos(sheet, SB_VERT);
    if (zoomed && ScrollByKey(sheet, vk) && GetScrollPos(sheet, SB_VERT) != before) return true;
    if (vk == VK_NEXT) NextPage();
    else PrevPage();
    // Only after a real page change: Page Down at the foot of the last page must not jump back to
    // its top.
    if (zoomed && m_nPage != page) ::SendMessage(sheet, WM_VSCROLL, vk == VK_NEXT ? SB_TOP : SB_BOTTOM, 0);
    return true;
  }
  // Unzoomed, the arrow keys stay with the dialog, which can use them to move between its buttons.
  return zoomed && ScrollByKey(sheet, vk);
}

void CPrintPreviewDialog::ZoomIn() {
  m_pageWnd.SetZoom(GetZoom() + 1);
  UpdateControls();
}

void CPrintPreviewDialog::ZoomOut() {
  m_pageWnd.SetZoom(GetZoom() - 1);
  UpdateControls();
}

// Key messages go to the focused child, usually a button, so they are caught here, before the
// dialog's own key handling sees them.
BOOL CPrintPreviewDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
      OnScrollKey(static_cast<UINT>(msg->wParam)))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CPrintPreviewDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_PREVIEW_PRINT:
        // Nothing is printed here: the preview closes with the button's id as its result, which
        // tells the caller to print. Close is not in this switch and goes to the base class.
        EndDialog(IDC_PREVIEW_PRINT);
        return TRUE;
      case IDC_PREVIEW_NEXT:
        NextPage();
        return TRUE;
      case IDC_PREVIEW_PREV:
        PrevPage();
        return TRUE;
      case IDC_PREVIEW_ZOOM_IN:
        ZoomIn();
        return TRUE;
      case IDC_PREVIEW_ZOOM_OUT:
        ZoomOut();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}
