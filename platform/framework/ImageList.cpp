/*
 * Keeps hold of one native image list and draws its images as flat one-colour shapes. Both Create
 * overloads store their result through Attach, which takes a handle only while the object is
 * empty, and DeleteImageList empties the object through Detach before destroying the list.
 */
#include "platform/framework/ImageList.h"

BOOL CImageList::Attach(HIMAGELIST list) {
  if (m_hImageList || !list) return FALSE;
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  CBitmap bitmap;
  BITMAP bm{};
  // The occupied test comes first, so no bitmap is loaded for an object that already has a list.
  if (m_hImageList || !bitmap.LoadBitmap(bitmapId) || !bitmap.GetBitmap(&bm)) return FALSE;
  if (!Create(cx, bm.bmHeight, ILC_COLOR | (mask != CLR_NONE ? ILC_MASK : 0), 0, grow)) return FALSE;
  // Either Add gives -1 on failure; the new list is then destroyed, leaving the object empty for
  // another Create.
  if ((mask != CLR_NONE ? Add(&bitmap, mask) : Add(&bitmap, static_cast<CBitmap*>(nullptr))) < 0) {
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  return ImageList_Destroy(Detach());
}

BOOL CImageList::DrawSilhouette(CDC* dc, int index, POINT at, COLORREF colour) {
  int cx = 0;
  int cy = 0;
  if (!dc || !GetIconSize(&cx, &cy) || index < 0 || index >= GetImageCount()) return FALSE;
  // The mask: black where the image is opaque, white elsewhere.
  CDC mask;
  mask.CreateCompatibleDC(dc);
  CBitmap maskBits;
  maskBits.CreateCompatibleBitmap(dc, cx, cy);
  CBitmap* oldMask = mask.SelectObject(&maskBits);
  mask.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
  ImageList_Draw(m_hImageList, index, mask.m_hDC, 0, 0, ILD_MASK);
  // The colour where the mask is black.
  CDC paint;
  paint.CreateCompatibleDC(dc);
  CBitmap paintBits;
  paintBits.CreateCompatibleBitmap(dc, cx, cy);
  CBitmap* oldPaint = paint.SelectObject(&paintBits);
  paint.FillSolidRect(0, 0, cx, cy, colour);
  constexpr DWORD kDestAndNotSource = 0x00220326;
  // White mask pixels invert to 0 and blacken the paint bitmap; black ones invert to all ones and
  // keep the colour.
  paint.BitBlt(0, 0, cx, cy, &mask, 0, 0, kDestAndNotSource);
  // AND must precede OR: it blackens the shape on the target and keeps the rest, then OR adds the
  // colour there and black elsewhere.
  dc->BitBlt(at.x, at.y, cx, cy, &mask, 0, 0, SRCAND);
  dc->BitBlt(at.x, at.y, cx, cy, &paint, 0, 0, SRCPAINT);
  // The old bitmaps go back before the destructors run, because GDI does not delete a bitmap that
  // is still selected.
  paint.SelectObject(oldPaint);
  mask.SelectObject(oldMask);
  return TRUE;
}
