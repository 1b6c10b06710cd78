/*
 * Places a window behind its owner and paints a darkened copy of the background into two bands.
 * Create and a move of the visible window both go through SetRegion, which clips the window and
 * drops the cached picture, so the next OnPaint takes a new one into m_pShaded. A move of the
 * visible window hides it in OnWindowPosChanging and shows it again in OnWindowPosChanged, with
 * m_nMoveState telling that move from the messages the handlers cause themselves.
 */
#include "uitoolkit/core/DropShadowWnd.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/StylePainter.h"
#include "uitoolkit/core/MemDC.h"

void DarkenShadowEdges(CDC* dc, CRect r, int intensity) {
  if (dc) StylePainter::ShadowEdges(dc->m_hDC, r, intensity);
}

BEGIN_MESSAGE_MAP(CKTDropShadowWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_WINDOWPOSCHANGING, &CKTDropShadowWnd::OnWindowPosChanging)
  ON_MESSAGE(WM_WINDOWPOSCHANGED, &CKTDropShadowWnd::OnWindowPosChanged)
  ON_MESSAGE(WM_MOUSEACTIVATE, &CKTDropShadowWnd::OnMouseActivate)
END_MESSAGE_MAP()

CKTDropShadowWnd::~CKTDropShadowWnd() {
  delete m_pShaded;
  // The window owns whatever is put into the public m_pBackground.
  delete m_pBackground;
}

// For a 104 by 54 client the right band is (100, 4, 104, 54) and the bottom band (4, 50, 100, 54).
// They do not overlap: the corner belongs to the right band.
void CKTDropShadowWnd::Bands(const CRect& client, CRect* right, CRect* bottom) {
  const int w = client.Width();
  const int h = client.Height();
  *right = CRect(w - kDepth, kDepth, w, h);
  *bottom = CRect(kDepth, h - kDepth, w - kDepth, h);
}

CRect CKTDropShadowWnd::OwnerRect() const {
  CRect r;
  ::GetWindowRect(m_hOwner, &r);
  r.right += kDepth;
  r.bottom += kDepth;
  if (!m_bOwnerIsPopup) {
    // A child window is placed in its parent's client coordinates, so the screen rectangle is
    // converted.
    HWND parent = ::GetParent(m_hOwner);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

BOOL CKTDropShadowWnd::Create(HWND owner) {
  m_hOwner = owner;
  m_bOwnerIsPopup = (GetWindowLong(owner, GWL_STYLE) & WS_POPUP) != 0;
  const CRect r = OwnerRect();
  HWND parent = ::GetParent(owner);
  if (!CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_CLASSDC), "Shadow",
                m_bOwnerIsPopup ? WS_POPUP : WS_CHILD, r.left, r.top, r.Width(), r.Height(), parent, nullptr)) {
    return FALSE;
  }
  StayBehindOwner();
  CRect own;
  GetWindowRect(&own);
  SetRegion(CRect(0, 0, own.Width(), own.Height()));
  return TRUE;
}

void CKTDropShadowWnd::StayBehindOwner() {
  ::SetWindowPos(m_hWnd, m_hOwner, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CKTDropShadowWnd::SetRegion(const CRect& client) {
  CRect right;
  CRect bottom;
  Bands(client, &right, &bottom);
  HRGN region = CreateRectRgnIndirect(&right);
  HRGN second = CreateRectRgnIndirect(&bottom);
  CombineRgn(region, region, second, RGN_OR);
  DeleteObject(second);
  SetWindowRgn(m_hWnd, region, FALSE);  // the window owns the region now
  m_bImageValid = false;
}

void CKTDropShadowWnd::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetWindowRect(&r);
  if (!m_bImageValid) {
    delete m_pShaded;
    m_pShaded = nullptr;
    // The screen here is composed from the windows' own pictures, so the
    // shadow steps out of it while it takes the picture of what lies under it.
    SetWindowRgn(m_hWnd, CreateRectRgn(0, 0, 0, 0), FALSE);
    HDC screenDC = GetDC(nullptr);
    CDC* screen = CDC::FromHandle(screenDC);
    auto* shaded = new CKTMemDC(screen, r);
    // The picture is kept for later paints while its target DC is released below, so its
    // destructor must not copy to that DC.
    shaded->KeepOffTarget();
    shaded->BitBlt(0, 0, r.Width(), r.Height(), m_pBackground ? m_pBackground : screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screenDC);
    DarkenShadowEdges(shaded, CRect(0, 0, r.Width(), r.Height()), m_nIntensity);
    m_pShaded = shaded;
    SetRegion(CRect(0, 0, r.Width(), r.Height()));
    // Has to follow SetRegion, which clears the flag; otherwise each paint would take a new
    // picture.
    m_bImageValid = true;
  }
  const CRect client(0, 0, r.Width(), r.Height());
  CRect right;
  CRect bottom;
  Bands(client, &right, &bottom);
  for (const CRect& band : {right, bottom})
    dc.BitBlt(band.left, band.top, band.Width(), band.Height(), m_pShaded, band.left, band.top, SRCCOPY);
}

void CKTDropShadowWnd::OnSetFocus(CWnd* lost) {
  // Hands the focus straight back to the window that lost it.
  if (lost && lost->m_hWnd && lost->m_hWnd != m_hWnd) ::SetFocus(lost->m_hWnd);
}

LRESULT CKTDropShadowWnd::OnWindowPosChanging(WPARAM wParam, LPARAM lParam) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
  const bool movesOrSizes = (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
  if (movesOrSizes && IsWindowVisible() && m_nMoveState == 0) {
    ShowWindow(SW_HIDE);
    // Set only after the hide, whose own WM_WINDOWPOSCHANGED would otherwise be taken for the end
    // of the move.
    m_nMoveState = 1;
  }
  // Whatever Z order was asked for, the shadow goes directly behind its owner.
  if (!(pos->flags & SWP_NOZORDER)) pos->hwndInsertAfter = m_hOwner;
  // Copied pixels would show the background of the old place.
  pos->flags |= SWP_NOCOPYBITS;
  return CWnd::DefWindowProc(WM_WINDOWPOSCHANGING, wParam, lParam);
}

LRESULT CKTDropShadowWnd::OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::DefWindowProc(WM_WINDOWPOSCHANGED, wParam, lParam);
  if (m_nMoveState == 1) {
    // State 2 keeps the messages sent by the two calls below from entering this branch again.
    m_nMoveState = 2;
    ShowWindow(SW_SHOWNA);
    StayBehindOwner();
    m_nMoveState = 0;
    CRect own;
    GetWindowRect(&own);
    SetRegion(CRect(0, 0, own.Width(), own.Height()));  // the next paint takes the picture at the new place
  }
  return result;
}

void CKTDropShadowWnd::UpdatePosition(HWND owner) {
  m_hOwner = owner;
  const CRect wanted = OwnerRect();
  CRect now;
  GetWindowRect(&now);
  // Both rectangles must be in the same coordinates before they are compared.
  if (!m_bOwnerIsPopup) MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&now), 2);
  // An unchanged rectangle is left alone, which saves a hide, a show and a new picture.
  if (EqualRect(&wanted, &now)) return;
  ::SetWindowPos(m_hWnd, nullptr, wanted.left, wanted.top, wanted.Width(), wanted.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}
