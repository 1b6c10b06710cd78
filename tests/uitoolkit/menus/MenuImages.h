// Command images for the menu pictures and demos: a strip of 16 x 15 images
// drawn in code (a page, a folder, a disk, scissors) on the button face, which
// the image list takes as transparent.
#pragma once

#include "platform/gdi/Gdi.h"
#include "uitoolkit/core/GlobalData.h"

inline HBITMAP MakeCommandStrip() {
  HBITMAP strip = CreateBitmap(64, 15, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  FillSolidRect(dc, 0, 0, 64, 15, ktAfxData->m_clrBtnFace);
  // A page with a folded corner.
  FillSolidRect(dc, 3, 1, 10, 13, RGB(0, 0, 0));
  FillSolidRect(dc, 4, 2, 8, 11, RGB(255, 255, 255));
  FillSolidRect(dc, 10, 1, 3, 3, ktAfxData->m_clrBtnFace);
  // A yellow folder.
  FillSolidRect(dc, 16 + 1, 4, 14, 9, RGB(128, 96, 0));
  FillSolidRect(dc, 16 + 2, 5, 12, 7, RGB(255, 220, 64));
  FillSolidRect(dc, 16 + 2, 2, 5, 2, RGB(128, 96, 0));
  // A blue disk with its label.
  FillSolidRect(dc, 32 + 2, 1, 12, 13, RGB(0, 0, 128));
  FillSolidRect(dc, 32 + 4, 2, 8, 5, RGB(255, 255, 255));
  FillSolidRect(dc, 32 + 5, 10, 6, 4, RGB(192, 192, 192));
  // Scissors: two red rings and crossed blades.
  for (int i = 0; i < 7; ++i) {
    SetPixel(dc, 48 + 4 + i, 1 + i, RGB(0, 0, 0));
    SetPixel(dc, 48 + 11 - i, 1 + i, RGB(0, 0, 0));
  }
  FillSolidRect(dc, 48 + 2, 9, 5, 5, RGB(200, 0, 0));
  FillSolidRect(dc, 48 + 3, 10, 3, 3, ktAfxData->m_clrBtnFace);
  FillSolidRect(dc, 48 + 9, 9, 5, 5, RGB(200, 0, 0));
  FillSolidRect(dc, 48 + 10, 10, 3, 3, ktAfxData->m_clrBtnFace);
  SelectObject(dc, old);
  DeleteDC(dc);
  return strip;
}
