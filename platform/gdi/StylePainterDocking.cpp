/*
 * Paints the feedback of a docking drag onto the caller's DC, as a halftone band or a one-pixel
 * white frame; both overwrite pixels rather than invert them, so drawing again does not erase the
 * mark.
 */
#include "platform/gdi/StylePainter.h"

#include <algorithm>

void StylePainter::DockDragOutline(HDC hdc, const RECT& r, int thickness) {
  const COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(hdc, RGB(255, 255, 255));
  HBRUSH halftone = GetHalftoneBrush();
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Half the shorter side is the limit, so opposite bands cannot overlap: a 10 x 6 rectangle with
  // thickness 4 gets 3, and its side bands, now empty, are skipped.
  const int t = std::min(thickness, std::min(w, h) / 2);
  const RECT bands[4] = {{r.left, r.top, r.right, r.top + t},
                         {r.left, r.bottom - t, r.right, r.bottom},
                         {r.left, r.top + t, r.left + t, r.bottom - t},
                         {r.right - t, r.top + t, r.right, r.bottom - t}};
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRect(hdc, &band, halftone);
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBack);
}

void StylePainter::DockDropLine(HDC hdc, const RECT& r, int inset) {
  const RECT line{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  if (line.right <= line.left || line.bottom <= line.top) return;
  SolidFrame(hdc, line, 1, RGB(255, 255, 255));
}
