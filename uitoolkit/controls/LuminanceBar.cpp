/*
 * Draws the luminance strip from a cached bitmap with a marker beside it, and turns a row of the
 * strip into a colour. Arrow keys move the row through SelectPoint, which reads the colour back
 * from the cache, tells the parent and redraws the marker. The cache has one line for each row of
 * the strip, so a marker row is also a cache row.
 */
#include "uitoolkit/controls/LuminanceBar.h"

#include <algorithm>

#include "uitoolkit/controls/ColorMath.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

BEGIN_MESSAGE_MAP(CKTLuminanceBar, CKTColorSampleCtrl)
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CRect CKTLuminanceBar::StripRect() const {
  CRect r;
  GetClientRect(&r);
  return CRect(r.left, r.top + 4, r.left + 14, r.bottom - 4);
}

void CKTLuminanceBar::BuildCache() {
  const CRect strip = StripRect();
  // At least one row, so that a control eight pixels high or less still asks for a valid bitmap
  // size.
  const int h = std::max(strip.Height(), 1);
  MakeCache(14, h);
  for (int row = 0; row < h; ++row) m_cache.FillSolidRect(0, row, 14, 1, LuminanceColorAt(row, h, m_dHue, m_dSat));
  m_dCacheHue = m_dHue;
  m_dCacheSat = m_dSat;
}

// The strip follows the hue and saturation of the selected colour.
void CKTLuminanceBar::EnsureCache() {
  if (!m_hWnd) return;
  // Luminance is not compared: it only picks a row and does not change the picture.
  if (!m_cache.m_hDC || m_dCacheHue != m_dHue || m_dCacheSat != m_dSat) BuildCache();
}

void CKTLuminanceBar::PlaceMarker() {
  if (!m_hWnd) return;
  m_nMarkerRow = LuminanceRowOf(m_dLum, StripRect().Height());
  m_ptMarker.y = m_nMarkerRow;
}

void CKTLuminanceBar::SetLum(double luminance) {
  m_dLum = luminance;
  m_nMarkerRow = LuminanceRowOf(luminance, StripRect().Height());
  m_ptMarker.y = m_nMarkerRow;
  SelectPoint(m_ptMarker.x, m_nMarkerRow, FALSE);
}

int CKTLuminanceBar::SelectPoint(int, int y, BOOL notify) {
  const COLORREF color = CachePixel(0, y);
  // No pixel at this row: the selection and the marker stay as they were, and the parent hears
  // nothing.
  if (color == CLR_INVALID) return -1;
  m_clrSelected = color;
  if (notify)
    if (CWnd* page = GetParent()) page->SendMessage(WM_KTCOLOR_UPDATE, color, 0);
  m_ptMarker = POINT{0, y};
  m_nMarkerRow = y;
  DrawMarkerNow();
  return 0;
}

// A triangle pointing at the strip, black while the bar has the focus, else shadow with a black edge.
void CKTLuminanceBar::DrawMarker(CDC* dc) const {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client.left + 17, 0, client.right - client.left - 17, client.Height(), ktAfxData->m_clrBtnFace);
  const int t = std::min(m_nMarkerRow + 4, client.Height() - 5);
  const int starts[] = {24, 22, 20, 18, 17, 19, 21, 23, 25};
  const bool focused = s_nFocus == 2;
  const COLORREF fill = focused ? RGB(0, 0, 0) : ktAfxData->m_clrBtnShadow;
  // Each line runs from its start to x 25: the first starts at 24 and is 2 pixels wide, the middle
  // one starts at 17 and is 9.
  for (int k = 0; k < 9; ++k) dc->FillSolidRect(starts[k], t - 4 + k, 25 - starts[k] + 1, 1, fill);
  if (focused) return;
  for (int k = 0; k < 8; ++k) dc->FillSolidRect(starts[k], t - 4 + k, std::min(2, 25 - starts[k] + 1), 1, RGB(0, 0, 0));
  dc->FillSolidRect(25, t - 4, 1, 9, RGB(0, 0, 0));
}

void CKTLuminanceBar::DrawMarkerNow() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawMarker(&dc);
}

void CKTLuminanceBar::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  CKTMemDC dc(&paint, r, ktAfxData->m_clrBtnFace);
  BuildCache();
  const CRect strip = StripRect();
  dc.BitBlt(strip.left, strip.top, 14, strip.Height(), &m_cache, 0, 0, SRCCOPY);
  DrawMarker(&dc);
}

void CKTLuminanceBar::OnSetFocus(CWnd*) {
  Default();
  // The value 2 stands for this bar having the focus; DrawMarker and PreTranslateMessage test for
  // it.
  s_nFocus = 2;
  DrawMarkerNow();
}

void CKTLuminanceBar::OnKillFocus(CWnd*) {
  Default();
  s_nFocus = 0;
  DrawMarkerNow();
}

BOOL CKTLuminanceBar::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && s_nFocus == 2) {
    const int last = StripRect().Height() - 1;
    int y = m_ptMarker.y;
    switch (msg->wParam) {
      case VK_UP: y = std::max(y - 1, 0); break;
      case VK_DOWN: y = std::min(y + 1, last); break;
      case VK_RETURN:
      case VK_SPACE: EndSheet(); return TRUE;
      default: return CWnd::PreTranslateMessage(msg);
    }
    SelectPoint(0, y, TRUE);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}
