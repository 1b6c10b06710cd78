// The looks of list views, headers and trackbars.
#include <algorithm>

#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

void StylePainter::HeaderSortArrow(HDC hdc, const RECT& r, bool up) {
  // A solid triangle five rows high, nine pixels at its base.
  constexpr int kRows = 5;
  const int cx = (r.left + r.right) / 2;
  const int top = (r.top + r.bottom - kRows) / 2;
  const COLORREF ink = GetSysColor(COLOR_3DSHADOW);
  for (int k = 0; k < kRows; ++k) {
    // Pointing up, half runs from 0 to 4 and the rows widen from 1 to 9 pixels; pointing down, the
    // same rows come in reverse.
    const int half = up ? k : kRows - 1 - k;
    FillSolidRect(hdc, cx - half, top + k, 2 * half + 1, 1, ink);
  }
}

void StylePainter::ListCheckBox(HDC hdc, int x, int y, bool checked, bool disabled) {
  RECT box{x, y, x + kListCheckBoxSize, y + kListCheckBoxSize};
  FrameControl(hdc, &box, DFC_BUTTON,
               DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0) | (disabled ? DFCS_INACTIVE : 0));
}

void StylePainter::TrackbarChannel(HDC hdc, const RECT& channel, const RECT& selection) {
  RECT r = channel;
  Edge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillSolidRect(hdc, &r, GetSysColor(COLOR_WINDOW));
  // The selection is cut to the inside of the edge, which BF_ADJUST left in r; one that is empty
  // or lies outside is not drawn.
  const RECT sel{std::max(selection.left, r.left), std::max(selection.top, r.top), std::min(selection.right, r.right),
                 std::min(selection.bottom, r.bottom)};
  if (sel.right > sel.left && sel.bottom > sel.top) FillSolidRect(hdc, &sel, GetSysColor(COLOR_HIGHLIGHT));
}

namespace {

// Whether (a, l) lies in a thumb `across` wide and `along` long that points towards l's end:
// a block, then a point that narrows one pixel on each side per row.
bool InPointedThumb(int a, int l, int across, int along) {
  if (a < 0 || l < 0 || a >= across || l >= along) return false;
  // With across 11 and along 21 the point takes 5 rows: l 0 to 15 is the full block, l 16 keeps a
  // 1 to 9, and l 20 keeps only a 5.
  const int tip = across / 2;
  if (l < along - tip) return true;
  const int k = l - (along - tip) + 1;
  return a >= k && a <= across - 1 - k;
}

}  // namespace

void StylePainter::TrackbarThumb(HDC hdc, const RECT& r, UINT pointing, bool pressed, bool disabled) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // Takes coordinates relative to r and turns them so that l grows towards the point. Positions
  // outside the thumb give false, which lets the colour tests below probe neighbours past its
  // edges.
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    switch (pointing) {
      case BF_BOTTOM:
        return InPointedThumb(x, y, w, h);
      case BF_TOP:
        return InPointedThumb(x, h - 1 - y, w, h);
      case BF_RIGHT:
        return InPointedThumb(y, x, h, w);
      case BF_LEFT:
        return InPointedThumb(y, w - 1 - x, h, w);
      default:
        return true;
    }
  };
  const COLORREF face = GetSysColor(pressed || disabled ? COLOR_3DLIGHT : COLOR_3DFACE);
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  for (int y = 0; y < h; ++y) {
    // Runs of one colour along the row keep the number of fills small.
    int runStart = 0;
    COLORREF runColor = CLR_INVALID;
    // CLR_INVALID marks pixels outside the thumb; their runs are not filled, so the background
    // beside the point stays.
    auto flush = [&](int end) {
      if (runColor != CLR_INVALID && end > runStart) FillSolidRect(hdc, r.left + runStart, r.top + y, end - runStart, 1, runColor);
    };
    for (int x = 0; x < w; ++x) {
      COLORREF c = CLR_INVALID;
      if (inside(x, y)) {
        // The order decides shared pixels: the dark right and bottom outline wins over the light
        // left and top one, and shadow comes last. In a plain block 10 wide, a middle row is light
        // at 0, face from 1 to 7, shadow at 8 and dark at 9.
        if (!inside(x + 1, y) || !inside(x, y + 1))
          c = dark;
        else if (!inside(x - 1, y) || !inside(x, y - 1))
          c = light;
        else if (!inside(x + 2, y) || !inside(x, y + 2))
          c = shadow;
        else
          c = face;
      }
      if (c != runColor) {
        flush(x);
        runStart = x;
        runColor = c;
      }
    }
    // The loop flushes only when the colour changes, so the run that reaches the right end is
    // still unpainted here.
    flush(w);
  }
}

void StylePainter::TrackbarTic(HDC hdc, int x, int y, int length, bool vertical) {
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  if (vertical)
    FillSolidRect(hdc, x, y, length, 1, ink);
  else
    FillSolidRect(hdc, x, y, 1, length, ink);
}
