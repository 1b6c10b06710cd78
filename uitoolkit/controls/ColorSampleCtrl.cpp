/*
 * Turns mouse input on a cached picture into a selected colour. A press, drag or double click maps
 * its point through ToPicture to SelectPoint, which reads the pixel with CachePixel and notifies
 * the parent. CachePixel calls EnsureCache first, where a derived class can build its bitmap
 * through MakeCache. SetColor works the other way: it takes a colour from outside and lets
 * PlaceMarker find the point.
 */
#include "uitoolkit/controls/ColorSampleCtrl.h"

#include "platform/controls/Controls.h"
#include "uitoolkit/core/ColorValue.h"
#include "uitoolkit/core/ToolkitMessages.h"

int CKTColorSampleCtrl::s_nFocus = 0;

BEGIN_MESSAGE_MAP(CKTColorSampleCtrl, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KT_DEFERREDINIT, &CKTColorSampleCtrl::OnDeferredInit)
END_MESSAGE_MAP()

CKTColorSampleCtrl::CKTColorSampleCtrl() {
  CKTColorValue(m_clrSelected).ToHSL(&m_dHue, &m_dSat, &m_dLum);
}

CKTColorSampleCtrl::~CKTColorSampleCtrl() {
  // GDI does not delete a bitmap that is still selected into a DC, so the original goes back
  // first.
  if (m_pOldBitmap) m_cache.SelectObject(m_pOldBitmap);
}

// The template makes a frame static, which owns only its border; the picture is painted whole.
void CKTColorSampleCtrl::PreSubclassWindow() {
  SetWindowRgn(m_hWnd, nullptr, FALSE);
  // Posted for a control that is being subclassed; OnCreate sends the same message directly.
  PostMessage(WM_KT_DEFERREDINIT, 0, 0);
}

void CKTColorSampleCtrl::OnSize(UINT, int, int) {
  SetWindowRgn(m_hWnd, nullptr, TRUE);
}

int CKTColorSampleCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  SendMessage(WM_KT_DEFERREDINIT, 0, 0);
  return 0;
}

LRESULT CKTColorSampleCtrl::OnDeferredInit(WPARAM, LPARAM) {
  if (m_bPendingNotify) {
    m_bPendingNotify = FALSE;
    // Without SS_NOTIFY a static is transparent to hit tests and gets no mouse input. The flag
    // makes a second request do nothing.
    ModifyStyle(0, SS_NOTIFY);
  }
  return 0;
}

void CKTColorSampleCtrl::MakeCache(int width, int height) {
  if (m_pOldBitmap) m_cache.SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_cache.DeleteDC();
  m_cacheBitmap.DeleteObject();
  CClientDC client(this);
  m_cache.CreateCompatibleDC(&client);
  m_cacheBitmap.CreateCompatibleBitmap(&client, width, height);
  m_pOldBitmap = m_cache.SelectObject(&m_cacheBitmap);
  m_cacheSize = SIZE{width, height};
}

COLORREF CKTColorSampleCtrl::CachePixel(int x, int y) {
  EnsureCache();
  // The far edges are exclusive: in a cache 100 wide, x 99 is read and x 100 gives CLR_INVALID.
  if (!m_cache.m_hDC || x < 0 || y < 0 || x >= m_cacheSize.cx || y >= m_cacheSize.cy) return CLR_INVALID;
  return m_cache.GetPixel(x, y);
}

void CKTColorSampleCtrl::SetColor(COLORREF color, BOOL moveMarker) {
  if (color == CLR_INVALID) return;
  m_clrSelected = color;
  CKTColorValue(color).ToHSL(&m_dHue, &m_dSat, &m_dLum);
  if (m_hWnd) Invalidate(TRUE);
  // Comes after ToHSL, since the marker is placed from the new hue, saturation and luminance.
  if (moveMarker) PlaceMarker();
}

int CKTColorSampleCtrl::SelectPoint(int x, int y, BOOL notify) {
  const COLORREF color = CachePixel(x, y);
  m_ptMarker = POINT{x, y};
  if (color == CLR_INVALID) return -1;
  m_clrSelected = color;
  if (notify)
    if (CWnd* page = GetParent()) page->SendMessage(WM_KTCOLOR_UPDATE, color, 0);
  return 0;
}

void CKTColorSampleCtrl::OnLButtonDown(UINT, POINT point) {
  Default();
  ::SetCapture(m_hWnd);
  const POINT p = ToPicture(point);
  SelectPoint(p.x, p.y, TRUE);
  if (::GetFocus() != m_hWnd) SetFocus();
}

void CKTColorSampleCtrl::OnMouseMove(UINT flags, POINT point) {
  Default();
  // The capture taken on the press keeps a drag's moves coming from outside the window.
  if (!(flags & MK_LBUTTON)) return;
  const POINT p = ToPicture(point);
  SelectPoint(p.x, p.y, TRUE);
  if (::GetFocus() != m_hWnd) SetFocus();
}

void CKTColorSampleCtrl::OnLButtonUp(UINT, POINT) {
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  Default();
}

void CKTColorSampleCtrl::OnLButtonDblClk(UINT, POINT point) {
  Default();
  const POINT p = ToPicture(point);
  SelectPoint(p.x, p.y, TRUE);
  EndSheet();
}

// OK on the sheet (the root of the parents, not the window that owns the sheet) ends it.
void CKTColorSampleCtrl::EndSheet() const {
  HWND sheet = ::GetAncestor(m_hWnd, GA_ROOT);
  // Command id 1 is IDOK. A picture that is its own root has no sheet to end.
  if (sheet && sheet != m_hWnd) ::SendMessage(sheet, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
}
