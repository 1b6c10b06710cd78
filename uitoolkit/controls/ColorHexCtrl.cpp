/*
 * Paints the honeycomb from a bitmap built at the first paint and draws the selection outline over
 * each copy, so a new selection needs no rebuild. Mouse and arrow keys both end in SelectAt, which
 * records the hexagon and sends a changed colour to the parent window. SelectAt, the hexagon
 * anchors and the cached bitmap use picture coordinates, so client points go through ToHoneycomb
 * first. SelectColor sets the colour from outside and sends nothing.
 */
#include "uitoolkit/controls/ColorHexCtrl.h"

#include "platform/controls/Controls.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

BEGIN_MESSAGE_MAP(CKTColorHexCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KT_DEFERREDINIT, &CKTColorHexCtrl::OnDeferredInit)
END_MESSAGE_MAP()

CKTColorHexCtrl::CKTColorHexCtrl() = default;

CKTColorHexCtrl::~CKTColorHexCtrl() {
  // GDI does not delete a bitmap that is still selected into a DC, and m_cacheBitmap is destroyed
  // before m_cache, so the old bitmap goes back first.
  if (m_pOldBitmap) m_cache.SelectObject(m_pOldBitmap);
}

// The template makes a frame static, which owns only its border; the picture is painted whole.
void CKTColorHexCtrl::PreSubclassWindow() {
  CRect r;
  GetClientRect(&r);
  // OnSize leaves this size alone, so the client size measured against it gives the current scale.
  m_sizeNatural = SIZE{r.Width(), r.Height()};
  SetWindowRgn(m_hWnd, nullptr, FALSE);
  PostMessage(WM_KT_DEFERREDINIT, 0, 0);
}

void CKTColorHexCtrl::OnSize(UINT, int, int) {
  SetWindowRgn(m_hWnd, nullptr, TRUE);
}

int CKTColorHexCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (Default() == -1) return -1;
  m_sizeNatural = SIZE{cs->cx, cs->cy};
  SendMessage(WM_KT_DEFERREDINIT, 0, 0);
  return 0;
}

// A static control hears the mouse only with SS_NOTIFY.
LRESULT CKTColorHexCtrl::OnDeferredInit(WPARAM, LPARAM) {
  // Both PreSubclassWindow and OnCreate can deliver this message; the flag lets the first one
  // change the style and makes a later one do nothing.
  if (m_bPendingNotify) {
    m_bPendingNotify = FALSE;
    ModifyStyle(0, SS_NOTIFY);
  }
  return 0;
}

void CKTColorHexCtrl::SelectColor(COLORREF color) {
  m_clrSelected = color;
  const int found = m_honeycomb.Reference(color, POINT{0, 176});  // white: the large one, drawn last
  // Reference answers with the large black hexagon for a colour the honeycomb lacks, so Find is
  // asked too; without it an unknown colour would move the anchor to black.
  if (found >= 0 && m_honeycomb.Find(color) >= 0) {
    m_ptAnchor = m_honeycomb.Hexagons()[static_cast<size_t>(found)].anchor;
    m_nSelKind = m_honeycomb.Hexagons()[static_cast<size_t>(found)].small ? 1 : 0;
  }
  if (m_hWnd) Invalidate(FALSE);
}

SIZE CKTColorHexCtrl::PictureSize() const {
  if (m_sizeNatural.cx > 0 && m_sizeNatural.cy > 0) return m_sizeNatural;
  CRect r;
  GetClientRect(&r);
  return SIZE{r.Width(), r.Height()};
}

POINT CKTColorHexCtrl::ToHoneycomb(POINT client) const {
  CRect r;
  GetClientRect(&r);
  const SIZE picture = PictureSize();
  if (r.Width() <= 0 || r.Height() <= 0 || (r.Width() == picture.cx && r.Height() == picture.cy)) return client;
  // With a picture 200 wide in a control 300 wide, client x 150 becomes 150 * 200 / 300 = 100. The
  // test above also keeps an empty control from dividing by zero.
  return POINT{client.x * picture.cx / r.Width(), client.y * picture.cy / r.Height()};
}

void CKTColorHexCtrl::BuildCache() {
  CClientDC client(this);
  const SIZE size = PictureSize();
  const CRect r(0, 0, size.cx, size.cy);
  m_cache.CreateCompatibleDC(&client);
  m_cacheBitmap.CreateCompatibleBitmap(&client, r.Width(), r.Height());
  m_pOldBitmap = m_cache.SelectObject(&m_cacheBitmap);
  m_cache.FillSolidRect(0, 0, r.Width(), r.Height(), ktAfxData->m_clrBtnFace);
  for (const ColorHexagon& h : m_honeycomb.Hexagons()) {
    for (int dx = 0; dx < ColorHoneycomb::Width(h.small); ++dx) {
      int top = 0;
      int bottom = 0;
      ColorHoneycomb::ColumnSpan(h.small, dx, &top, &bottom);
      // Both ends of the span are inclusive, hence the + 1: a small hexagon's first column runs
      // from 0 to 8 and is 9 pixels high.
      m_cache.FillSolidRect(h.anchor.x + dx, h.anchor.y + top, 1, bottom - top + 1, h.color);
    }
    if (h.color == m_clrSelected) {
      m_ptAnchor = h.anchor;  // white: the large one, drawn later, wins
    }
  }
}

void CKTColorHexCtrl::DrawOutline(CDC* dc, POINT anchor, bool small) const {
  for (const ColorHoneycomb::Run& run : ColorHoneycomb::Outline(small))
    dc->FillSolidRect(anchor.x + run.from, anchor.y + run.dy, run.to - run.from + 1, 1,
                      run.white ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

// The outline shows while this control's colour is the sheet's new colour.
void CKTColorHexCtrl::DrawSelection(CDC* dc) const {
  if (m_clrSelected == static_cast<COLORREF>(-1)) return;
  if (m_pSheet && m_pSheet->GetNewColor() != m_clrSelected) return;
  // White is in the honeycomb twice and both are outlined, whichever was picked. The small one is
  // seventh in the row starting at x 16, so its anchor is 16 + 6 * 14 = 100.
  if (m_clrSelected == RGB(255, 255, 255)) {
    DrawOutline(dc, POINT{100, 79}, true);
    DrawOutline(dc, POINT{16, 176}, false);
    return;
  }
  if (m_honeycomb.Find(m_clrSelected) < 0) return;
  // Black exists only as a large hexagon, so it gets the large outline whatever m_nSelKind holds.
  const bool small = m_nSelKind == 1 && m_clrSelected != RGB(0, 0, 0);
  DrawOutline(dc, m_ptAnchor, small);
}

void CKTColorHexCtrl::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  if (!m_cache.m_hDC) BuildCache();
  CKTMemDC dc(&paint, r);
  const SIZE picture = PictureSize();
  if (picture.cx == r.Width() && picture.cy == r.Height()) {
    dc.BitBlt(0, 0, r.Width(), r.Height(), &m_cache, 0, 0, SRCCOPY);
    DrawSelection(&dc);
    return;
  }
  // Scaled: the honeycomb with its outline at its own size, stretched over the control.
  CDC scaled;
  scaled.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, picture.cx, picture.cy);
  CBitmap* old = scaled.SelectObject(&bitmap);
  scaled.BitBlt(0, 0, picture.cx, picture.cy, &m_cache, 0, 0, SRCCOPY);
  DrawSelection(&scaled);
  dc.SetStretchBltMode(COLORONCOLOR);
  dc.StretchBlt(0, 0, r.Width(), r.Height(), &scaled, 0, 0, picture.cx, picture.cy, SRCCOPY);
  // The bitmap is destroyed before the DC, so it must be out of the DC by then.
  scaled.SelectObject(old);
}

BOOL CKTColorHexCtrl::SelectAt(POINT point) {
  const int hit = m_honeycomb.HitTest(point);
  if (hit < 0) return FALSE;
  const ColorHexagon& h = m_honeycomb.Hexagons()[static_cast<size_t>(hit)];
  // Anchor and kind are stored before the colour is compared. Going from the small white to the
  // large one returns FALSE and sends nothing, yet the arrow keys then start from the large one.
  m_ptAnchor = h.anchor;
  m_nSelKind = h.small ? 1 : 0;
  if (h.color == m_clrSelected) return FALSE;
  m_clrSelected = h.color;
  // Sent before the redraw, because DrawSelection compares this colour with the sheet's new colour
  // and must see what the page has set in response.
  if (CWnd* page = GetParent()) page->SendMessage(WM_KTCOLOR_UPDATE, h.color, 0);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return TRUE;
}

void CKTColorHexCtrl::OnLButtonDown(UINT, POINT point) {
  if (::GetFocus() != m_hWnd) SetFocus();
  SelectAt(ToHoneycomb(point));
  m_bTracking = TRUE;
}

void CKTColorHexCtrl::OnMouseMove(UINT, POINT point) {
  if (m_bTracking) SelectAt(ToHoneycomb(point));
}

void CKTColorHexCtrl::OnLButtonUp(UINT, POINT) {
  m_bTracking = FALSE;
}

void CKTColorHexCtrl::OnLButtonDblClk(UINT, POINT point) {
  if (::GetFocus() != m_hWnd) SetFocus();
  point = ToHoneycomb(point);
  // SelectAt's result cannot stand in for this test: it is also FALSE for the colour already
  // selected, which is the usual case after the first click of a double-click.
  if (m_honeycomb.HitTest(point) < 0) return;
  SelectAt(point);
  m_bTracking = TRUE;
  EndSheet();
}

void CKTColorHexCtrl::EndSheet() const {
  // The sheet holding the page: the root of the parents, not the window that owns the sheet.
  HWND sheet = ::GetAncestor(m_hWnd, GA_ROOT);
  if (sheet && sheet != m_hWnd) ::SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

BOOL CKTColorHexCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
    int direction = -1;
    switch (msg->wParam) {
      case VK_LEFT: direction = 0; break;
      case VK_UP: direction = 1; break;
      case VK_RIGHT: direction = 2; break;
      case VK_DOWN: direction = 3; break;
      case VK_RETURN:
      case VK_SPACE: EndSheet(); return TRUE;
      default: break;
    }
    if (direction >= 0) {
      const int from = m_honeycomb.Reference(m_clrSelected, m_ptAnchor);
      const int to = m_honeycomb.Neighbour(from, direction);
      // An anchor is its hexagon's column 0, row 0, which lies inside it, so a key press selects
      // exactly as a click there would.
      if (to >= 0) SelectAt(m_honeycomb.Hexagons()[static_cast<size_t>(to)].anchor);
      // The key is consumed even where there is no neighbour, so at an edge the dialog's own arrow
      // handling does not move the focus.
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}
