/*
 * Recolours pixels in two steps through a one-bit mask: the target is copied into the mask, which
 * is then blitted back to black out the matching pixels and OR in the new colour. Create must
 * succeed before ReplaceColor is called. ReplaceColor leaves the target's text and background
 * colours changed, and they are restored only on destruction, so the target must outlive this
 * object.
 */
#include "uitoolkit/core/ColorMapDC.h"

CKTColorMapDC::CKTColorMapDC(CDC* target, int width, int height)
    : m_pTarget(target),
      m_oldText(target->GetTextColor()),
      m_oldBk(target->GetBkColor()),
      m_width(width),
      m_height(height) {}

CKTColorMapDC::~CKTColorMapDC() {
  // GDI does not delete a bitmap that is still selected into a DC, so the mask is deselected
  // first.
  if (m_bSelected) SelectObject(m_pOldBitmap);
  m_pTarget->SetTextColor(m_oldText);
  m_pTarget->SetBkColor(m_oldBk);
  m_mask.DeleteObject();
  DeleteDC();
}

BOOL CKTColorMapDC::Create() {
  if (!CreateCompatibleDC(m_pTarget)) return FALSE;
  if (!m_mask.CreateBitmap(m_width, m_height, 1, 1, nullptr)) return FALSE;
  m_pOldBitmap = SelectObject(&m_mask);
  m_bSelected = TRUE;
  return TRUE;
}

BOOL CKTColorMapDC::ReplaceColor(COLORREF from, COLORREF to) {
  if (from == to) return TRUE;
  // The mask: 1 where the target has `from`.
  m_pTarget->SetBkColor(from);
  if (!BitBlt(0, 0, m_width, m_height, m_pTarget, 0, 0, SRCCOPY)) return FALSE;
  // Matching pixels turn black, the others stay.
  m_pTarget->SetTextColor(RGB(255, 255, 255));
  m_pTarget->SetBkColor(RGB(0, 0, 0));
  if (!m_pTarget->BitBlt(0, 0, m_width, m_height, this, 0, 0, SRCAND)) return FALSE;
  // ORing black would change nothing, so the second blit is skipped.
  if (to == RGB(0, 0, 0)) return TRUE;
  // Matching pixels take `to`.
  m_pTarget->SetBkColor(to);
  m_pTarget->SetTextColor(RGB(0, 0, 0));
  return m_pTarget->BitBlt(0, 0, m_width, m_height, this, 0, 0, SRCPAINT);
}
