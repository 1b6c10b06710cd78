// Toolbar buttons, separators and the divider in the classic look.
#include <algorithm>

#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

namespace {

// A face of alternate highlight and face pixels: checked buttons.
void DitheredFace(HDC hdc, const RECT& r) {
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  FillSolidRect(hdc, &r, face);
  // Light pixels are those where x + y is even, whatever r.left is: with r.left 3 and y 4 the row
  // starts at 4. Faces side by side therefore line up.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left + ((y + r.left) & 1); x < r.right; x += 2) SetPixel(hdc, x, y, light);
}

}  // namespace

void StylePainter::ToolbarButtonFace(HDC hdc, const RECT& r, const ToolbarButtonLook& look) {
  const bool down = look.pressed || look.checked;
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  // The dither covers only the inner rectangle; a checked button gets a sunken edge below in
  // either look, and that edge paints the one-pixel ring left out here.
  if (look.checked && !look.pressed && !look.hot && !look.disabled)
    DitheredFace(hdc, inner);
  else
    FillSolidRect(hdc, &r, GetSysColor(COLOR_3DFACE));
  RECT edge = r;
  // A flat button gets no edge unless it is down, or hot and enabled; down is tested first, so a
  // checked button stays sunken while hot.
  if (look.flat) {
    if (down)
      Edge(hdc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (look.hot && !look.disabled)
      Edge(hdc, &edge, BDR_RAISEDINNER, BF_RECT);
    return;
  }
  if (down)
    Edge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
  else
    Edge(hdc, &edge, EDGE_RAISED, BF_RECT);
}

void StylePainter::ToolbarDropArrow(HDC hdc, const RECT& r, const ToolbarButtonLook& look) {
  ToolbarButtonFace(hdc, r, look);
  const int off = look.pressed ? 1 : 0;
  const int cx = (r.left + r.right) / 2 + off;
  const int cy = (r.top + r.bottom) / 2 - 1 + off;
  // Rows of 5, 3 and 1 pixels start at cx - 2, cx - 1 and cx, which puts the point at cx.
  auto arrow = [&](int dx, int dy, COLORREF color) {
    for (int i = 0; i < 3; ++i) FillSolidRect(hdc, cx - 2 + i + dx, cy + i + dy, 5 - 2 * i, 1, color);
  };
  if (look.disabled) {
    arrow(1, 1, GetSysColor(COLOR_3DHILIGHT));
    arrow(0, 0, GetSysColor(COLOR_3DSHADOW));
  } else {
    arrow(0, 0, GetSysColor(COLOR_BTNTEXT));
  }
}

void StylePainter::ToolbarSeparator(HDC hdc, const RECT& r) {
  // The two columns straddle the middle: for an r from 0 to 8 they are 3 and 4.
  const int x = (r.left + r.right) / 2 - 1;
  FillSolidRect(hdc, x, r.top, 1, r.bottom - r.top, GetSysColor(COLOR_3DSHADOW));
  FillSolidRect(hdc, x + 1, r.top, 1, r.bottom - r.top, GetSysColor(COLOR_3DHILIGHT));
}

void StylePainter::ToolbarDivider(HDC hdc, const RECT& r) {
  FillSolidRect(hdc, r.left, r.top, r.right - r.left, 1, GetSysColor(COLOR_3DSHADOW));
  FillSolidRect(hdc, r.left, r.top + 1, r.right - r.left, 1, GetSysColor(COLOR_3DHILIGHT));
}
