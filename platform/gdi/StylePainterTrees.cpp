// The looks of tree rows and tab items: dotted tree lines, tree labels in
// their selection states, and tabs with images above or below their page.
#include <algorithm>

#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

void StylePainter::TreeDottedLine(HDC hdc, int x, int y, int length, bool vertical, COLORREF color) {
  if (length <= 0) return;
  if (vertical) {
    for (int yy = y + ((x + y) & 1); yy < y + length; yy += 2) SetPixel(hdc, x, yy, color);
  } else {
    for (int xx = x + ((x + y) & 1); xx < x + length; xx += 2) SetPixel(hdc, xx, y, color);
  }
}

void StylePainter::TreeLabel(HDC hdc, const RECT& r, const TreeLabelLook& look) {
  COLORREF text = look.enabled ? look.textColor : GetSysColor(COLOR_GRAYTEXT);
  if (look.highlight == kTreeLabelSelected) {
    FillSolidRect(hdc, &r, GetSysColor(COLOR_HIGHLIGHT));
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (look.highlight == kTreeLabelInactive) {
    FillSolidRect(hdc, &r, GetSysColor(COLOR_BTNFACE));
    text = GetSysColor(COLOR_BTNTEXT);
  }
  HGDIOBJ oldFont = look.font ? SelectObject(hdc, look.font) : nullptr;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(hdc, text);
  RECT t = r;
  t.left += 2;
  DrawText(hdc, look.text, look.text.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  if (oldFont) SelectObject(hdc, oldFont);
  if (look.focus) FocusRect(hdc, r);
}

void StylePainter::TabItem(HDC hdc, RECT r, const TabItemLook& look) {
  if (look.selected) {
    InflateRect(&r, 2, 0);
    if (look.bottom) {
      r.top -= 1;  // the selected tab joins the page above it
      r.bottom += 2;
    } else {
      r.top -= 2;
      r.bottom += 1;
    }
  }
  FillSolidRect(hdc, &r, GetSysColor(COLOR_BTNFACE));
  RECT edge = r;
  Edge(hdc, &edge, EDGE_RAISED, (look.bottom ? BF_BOTTOM : BF_TOP) | BF_LEFT | BF_RIGHT | BF_SOFT);
  HGDIOBJ oldFont = look.font ? SelectObject(hdc, look.font) : nullptr;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  int cx = 0, cy = 0;
  const bool image = look.images && look.image >= 0 && ImageList_GetIconSize(look.images, &cx, &cy);
  SIZE textSize{0, 0};
  GetTextExtentPoint32(hdc, look.text, look.text.GetLength(), &textSize);
  // Image and text side by side, centred together.
  const int gap = image && textSize.cx > 0 ? 3 : 0;
  const int width = (image ? cx : 0) + gap + textSize.cx;
  int x = (r.left + r.right - width) / 2;
  const int shift = look.selected ? (look.bottom ? 1 : -1) : 0;
  if (image) {
    ImageList_Draw(look.images, look.image, hdc, x, (r.top + r.bottom - cy) / 2 + shift, ILD_TRANSPARENT);
    x += cx + gap;
  }
  RECT t{x, r.top + shift, r.right, r.bottom + shift};
  DrawText(hdc, look.text, look.text.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  if (oldFont) SelectObject(hdc, oldFont);
  if (look.focus) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    FocusRect(hdc, f);
  }
}
