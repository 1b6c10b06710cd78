/*
 * Shows a hue and saturation field from a cached bitmap and draws a crosshair over it at the
 * chosen point. The setters, the arrow keys and other selections meet in SelectPoint, which lets
 * the base class take the point and then redraws at once. Focus decides the crosshair's colour and
 * whether the keys act.
 */
#include "uitoolkit/controls/SpectrumCtrl.h"

#include <algorithm>

#include "uitoolkit/controls/ColorMath.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"

BEGIN_MESSAGE_MAP(CKTSpectrumCtrl, CKTColorSampleCtrl)
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CKTSpectrumCtrl::EnsureCache() {
  // Colouring pixel by pixel is slow, so it is done only while no cache DC exists.
  if (m_cache.m_hDC || !m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  const int w = r.Width();
  const int h = r.Height();
  MakeCache(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = h - 1; y >= 0; --y) m_cache.SetPixel(x, y, SpectrumColorAt(x, y, w, h));
}

void CKTSpectrumCtrl::PlaceMarker() {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  m_ptMarker = SpectrumPointOf(m_dHue, m_dSat, r.Width(), r.Height());
}

void CKTSpectrumCtrl::SetHue(double hue) {
  m_dHue = hue;
  CRect r;
  GetClientRect(&r);
  // At a width of 200, a hue of 0.25 puts the marker at x = 50.
  m_ptMarker.x = static_cast<int>(r.Width() * hue);
  SelectPoint(m_ptMarker.x, m_ptMarker.y, FALSE);
}

void CKTSpectrumCtrl::SetSat(double saturation) {
  m_dSat = saturation;
  CRect r;
  GetClientRect(&r);
  // Saturation grows upwards while y grows downwards: 1 gives y = 0, and 0 gives the full height.
  m_ptMarker.y = r.Height() - static_cast<int>(r.Height() * saturation);
  SelectPoint(m_ptMarker.x, m_ptMarker.y, FALSE);
}

int CKTSpectrumCtrl::SelectPoint(int x, int y, BOOL notify) {
  const int result = CKTColorSampleCtrl::SelectPoint(x, y, notify);
  if (m_hWnd) DrawNow();
  return result;
}

// Arms three pixels thick and five long, five pixels out from the centre.
void CKTSpectrumCtrl::DrawCrosshair(CDC* dc) const {
  const COLORREF c = s_nFocus == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  const int x = m_ptMarker.x;
  const int y = m_ptMarker.y;
  // Covers x - 9 to x - 5; with the arm opposite, the nine pixels around the centre stay open to
  // show the chosen colour.
  dc->FillSolidRect(x - 9, y - 1, 5, 3, c);
  dc->FillSolidRect(x + 5, y - 1, 5, 3, c);
  dc->FillSolidRect(x - 1, y - 9, 3, 5, c);
  dc->FillSolidRect(x - 1, y + 5, 3, 5, c);
}

void CKTSpectrumCtrl::DrawNow() {
  CClientDC client(this);
  CRect r;
  GetClientRect(&r);
  EnsureCache();
  // Declared after the client DC, so it is destroyed first, while the DC it was built on still
  // exists.
  CKTMemDC dc(&client, r, ktAfxData->m_clrBtnFace);
  dc.BitBlt(0, 0, r.Width(), r.Height(), &m_cache, 0, 0, SRCCOPY);
  DrawCrosshair(&dc);
}

void CKTSpectrumCtrl::OnPaint() {
  // Needed even though DrawNow paints the same picture: CPaintDC validates the update region,
  // without which WM_PAINT would keep coming.
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  EnsureCache();
  CKTMemDC dc(&paint, r, ktAfxData->m_clrBtnFace);
  dc.BitBlt(0, 0, r.Width(), r.Height(), &m_cache, 0, 0, SRCCOPY);
  DrawCrosshair(&dc);
}

// A crosshair near the edge reaches over the frame: the page draws again.
void CKTSpectrumCtrl::InvalidatePageWhenNearEdge() {
  CRect r;
  GetClientRect(&r);
  ::InflateRect(&r, -10, -10);
  // The arms reach nine pixels, hence the margin of ten: at a width of 200, a marker at x = 195
  // lies outside 10 to 190.
  if (!r.PtInRect(m_ptMarker))
    if (CWnd* page = GetParent()) page->Invalidate(TRUE);
}

void CKTSpectrumCtrl::OnSetFocus(CWnd*) {
  Default();
  // Set before DrawNow, which takes the crosshair's colour from it.
  s_nFocus = 1;
  DrawNow();
  InvalidatePageWhenNearEdge();
}

void CKTSpectrumCtrl::OnKillFocus(CWnd*) {
  Default();
  s_nFocus = 0;
  DrawNow();
  InvalidatePageWhenNearEdge();
}

BOOL CKTSpectrumCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && s_nFocus == 1) {
    CRect r;
    GetClientRect(&r);
    POINT p = m_ptMarker;
    switch (msg->wParam) {
      case VK_LEFT: p.x = std::max<LONG>(p.x - 1, 0); break;
      // The limit includes r.right, the same position SetHue gives for a hue of 1.
      case VK_RIGHT: p.x = std::min<LONG>(p.x + 1, r.right); break;
      case VK_UP: p.y = std::max<LONG>(p.y - 1, 0); break;
      case VK_DOWN: p.y = std::min<LONG>(p.y + 1, r.bottom); break;
      case VK_RETURN:
      case VK_SPACE: EndSheet(); return TRUE;
      default: return CWnd::PreTranslateMessage(msg);
    }
    // Unlike the setters, a key press asks for notification. Returning TRUE then keeps the arrows
    // from dialog navigation.
    SelectPoint(p.x, p.y, TRUE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}
