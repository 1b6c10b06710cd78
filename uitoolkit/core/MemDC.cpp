/*
 * Builds a bitmap-backed memory DC whose destructor copies the picture to the target, which must
 * therefore still exist then unless KeepOffTarget was called.
 */
#include "uitoolkit/core/MemDC.h"

CKTMemDC::CKTMemDC(CDC* dc, const CRect& rect, COLORREF fill) : m_pDC(dc), m_rect(rect) {
  if (!dc) return;
  if (m_rect.IsRectEmpty()) dc->GetClipBox(&m_rect);
  if (!CreateCompatibleDC(dc)) return;
  SetMapMode(CDC::FromHandle(dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC)->GetMapMode());
  if (m_bitmap.CreateCompatibleBitmap(dc, m_rect.Width(), m_rect.Height())) {
    m_pOldBitmap = SelectObject(&m_bitmap);
    if (fill != static_cast<COLORREF>(-1)) FillSolidRect(0, 0, m_rect.Width(), m_rect.Height(), fill);
  }
  m_bValid = TRUE;
}

CKTMemDC::~CKTMemDC() {
  if (m_bValid && m_pDC) m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, 0, 0, SRCCOPY);
  if (m_pOldBitmap) {
    // GDI does not delete a bitmap that is selected into a DC, so the earlier one goes back first.
    SelectObject(m_pOldBitmap);
    m_bitmap.DeleteObject();
  }
  DeleteDC();
}
