// An off-screen device context: painting goes into a bitmap of the covered
// rectangle and reaches the target in one copy when the object goes, so a
// window that paints through it never flickers. Its point (0, 0) is the
// covered rectangle's top-left corner on the target.
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"

class CKTMemDC : public CDC {
 public:
  // Covers `rect`, or the target's clip box when it is empty; fills it first
  // unless `fill` is (COLORREF)-1.
  CKTMemDC(CDC* dc, const CRect& rect, COLORREF fill = static_cast<COLORREF>(-1));
  ~CKTMemDC() override;
  CKTMemDC(const CKTMemDC&) = delete;
  CKTMemDC& operator=(const CKTMemDC&) = delete;

  BOOL IsValid() const { return m_bValid; }
  // Keeps the picture off the target: nothing is copied when the object goes.
  void KeepOffTarget() { m_bValid = FALSE; }
  const CRect& GetRect() const { return m_rect; }
  CBitmap* GetBitmap() { return &m_bitmap; }

 private:
  CDC* m_pDC = nullptr;
  CRect m_rect;
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  BOOL m_bValid = FALSE;
};
