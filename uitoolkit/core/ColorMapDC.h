// Repaints the pixels of one colour in a target DC with another, through a
// monochrome mask of the target's size.
#pragma once

#include "platform/framework/DC.h"

class CKTColorMapDC : public CDC {
 public:
  CKTColorMapDC(CDC* target, int width, int height);
  ~CKTColorMapDC() override;
  CKTColorMapDC(const CKTColorMapDC&) = delete;
  CKTColorMapDC& operator=(const CKTColorMapDC&) = delete;

  // A memory DC compatible with the target holding the monochrome mask.
  BOOL Create();
  // Every target pixel of colour `from` becomes `to`.
  BOOL ReplaceColor(COLORREF from, COLORREF to);

 private:
  CBitmap m_mask;
  CBitmap* m_pOldBitmap = nullptr;
  BOOL m_bSelected = FALSE;
  CDC* m_pTarget;
  COLORREF m_oldText;
  COLORREF m_oldBk;
  int m_width;
  int m_height;
};
