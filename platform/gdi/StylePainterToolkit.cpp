// The looks the docking-bar toolkit adds: drop-shadow edges and the
// checkerboard fill of pressed flat buttons and menus.
#include <algorithm>

#include "platform/gdi/StylePainter.h"

void StylePainter::ShadowEdges(HDC hdc, const RECT& r, int intensity) {
  constexpr int kDepth = 4;
  constexpr int kWeights[kDepth] = {60, 45, 30, 15};  // innermost first
  auto darken = [&](int x, int y) {
    for (int i = 0; i < kDepth; ++i) {
      const int in = kDepth - 1 - i;  // the ring deflated by 3, 2, 1 and 0
      if (x < r.left + in || x >= r.right - in || y < r.top + in || y >= r.bottom - in) continue;
      const int amount = intensity * kWeights[i] / 100;
      const COLORREF c = GetPixel(hdc, x, y);
      auto channel = [amount](int v) { return std::clamp(v - amount, 0, 255); };
      SetPixel(hdc, x, y, RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c))));
      return;
    }
  };
  for (int y = r.top + kDepth; y < r.bottom; ++y)
    for (int x = r.right - kDepth; x < r.right; ++x) darken(x, y);
  for (int y = r.bottom - kDepth; y < r.bottom; ++y)
    for (int x = r.left + kDepth; x <= r.right - kDepth - 1; ++x) darken(x, y);
}

void StylePainter::Checkerboard(HDC hdc, const RECT& r, COLORREF even, COLORREF odd) {
  // An 8 x 8 monochrome pattern of rows 0x55 and 0xAA: 0 bits take the text
  // colour, 1 bits the background colour.
  const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
  if (brush) {
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    const COLORREF oldBk = SetBkColor(hdc, odd);
    const COLORREF oldText = SetTextColor(hdc, even);
    PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    SelectObject(hdc, oldBrush);
    SetBkColor(hdc, oldBk);
    SetTextColor(hdc, oldText);
    DeleteObject(brush);
  }
  if (pattern) DeleteObject(pattern);
}
