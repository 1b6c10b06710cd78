// The looks of tree rows and tab items: dotted tree lines, tree labels in
// their selection states, and tabs with images above or below their page.
#include <algorithm>

#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

void StylePainter::TreeDottedLine(HDC hdc, int x, int y, int length, bool vertical, COLORREF color) {
  if (length <= 0) return;
  // Dots fall where x + y is even, wherever a piece starts: from (5, 10) downwards the first is at
  // y 11. A piece of length 1 may therefore draw nothing.
  if (vertical) {
    for (int yy = y + ((x + y) & 1); yy < y + length; yy += 2) SetPixel(hdc, x, yy, color);
  } else {
    for (int xx = x + ((x + y) & 1); xx < x + length; xx += 2) SetPixel(hdc, xx, y, color);
  }
}

void StylePainter::SizeGrip(HDC hdc, const RECT& r) {
  // Ridges run along the diagonals x + y = const from the corner, four pixels
  // apart: two shadow pixel lines with a light one above them.
  const int size = std::min<int>(12, std::min(r.right - r.left, r.bottom - r.top) - 1);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // d counts diagonals away from the corner pixel, which stays unpainted. Diagonals 1 and 2 are
  // shadow, 3 is light and 4 is left blank, and so on up to 12; the limit of one less than the
  // shorter side keeps the pixels inside r.
  for (int d = 1; d <= size; ++d) {
    const int phase = d % 4;
    if (phase == 0) continue;
    const COLORREF color = phase == 3 ? light : shadow;
    for (int j = 0; j <= d; ++j) SetPixel(hdc, r.right - 1 - j, r.bottom - 1 - (d - j), color);
  }
}

void StylePainter::TreeLabel(HDC hdc, const RECT& r, const TreeLabelLook& look) {
  COLORREF text = look.enabled ? look.textColor : GetSysColor(COLOR_GRAYTEXT);
  // Either highlight replaces the text colour chosen above, even the grey of a disabled label. A
  // plain label is not filled, so its text lands on whatever r already shows.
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
  // The frame inverts pixels, so it must follow the fill and the text.
  if (look.focus) FocusRect(hdc, r);
}

namespace {

// A tab beside its page: the face open towards the page, the image at its head and the text
// turned to run along the tab (upwards at the left, downwards at the right).
void VerticalTab(HDC hdc, RECT r, const StylePainter::TabItemLook& look) {
  const bool right = look.bottom;
  // The selected tab grows 2 pixels at both ends and away from the page, and 1 pixel towards the
  // page, on the side that gets no edge.
  if (look.selected) {
    InflateRect(&r, 0, 2);
    if (right) {
      r.left -= 1;
      r.right += 2;
    } else {
      r.left -= 2;
      r.right += 1;
    }
  }
  FillSolidRect(hdc, &r, GetSysColor(COLOR_BTNFACE));
  RECT edge = r;
  StylePainter::Edge(hdc, &edge, EDGE_RAISED, (right ? BF_RIGHT : BF_LEFT) | BF_TOP | BF_BOTTOM | BF_SOFT);
  LOGFONT lf;
  HFONT base = look.font ? look.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  GetObject(base, sizeof lf, &lf);
  // Angles are in tenths of a degree, counter-clockwise: 900 reads upwards and 2700 downwards. The
  // rest of the font is kept from the base.
  lf.lfEscapement = lf.lfOrientation = right ? 2700 : 900;
  HFONT turned = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(hdc, turned);
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  SIZE text{0, 0};
  // The extent is measured as if the text were horizontal, so text.cx is its length along the tab
  // although the font is turned.
  GetTextExtentPoint32(hdc, look.text, look.text.GetLength(), &text);
  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  int cx = 0, cy = 0;
  const bool image = look.images && look.image >= 0 && ImageList_GetIconSize(look.images, &cx, &cy);
  const int gap = image && text.cx > 0 ? 3 : 0;
  const int length = (image ? cy : 0) + gap + text.cx;
  const int midX = (r.left + r.right) / 2;
  int y = (r.top + r.bottom - length) / 2;
  if (image) {
    ImageList_Draw(look.images, look.image, hdc, midX - cx / 2, y, ILD_TRANSPARENT);
    y += cy + gap;
  }
  // With the default alignment the origin is the text's own top-left corner. At the right the
  // text's top faces right and it runs down from y; at the left its top faces left and it runs up,
  // so it starts at its lower end, y + text.cx.
  if (right)
    TextOut(hdc, midX + tm.tmHeight / 2, y, look.text, look.text.GetLength());
  else
    TextOut(hdc, midX - tm.tmHeight / 2, y + text.cx, look.text, look.text.GetLength());
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  // The turned font has to leave the DC before it can be deleted.
  SelectObject(hdc, oldFont);
  DeleteObject(turned);
  if (look.focus) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    StylePainter::FocusRect(hdc, f);
  }
}

}  // namespace

void StylePainter::TabItem(HDC hdc, RECT r, const TabItemLook& look) {
  if (look.vertical) {
    VerticalTab(hdc, r, look);
    return;
  }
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
  // A 16-pixel image and 30 pixels of text make 49 with the gap; in a tab from 0 to 100 the image
  // starts at 25 and the text at 44.
  const int width = (image ? cx : 0) + gap + textSize.cx;
  int x = (r.left + r.right - width) / 2;
  // The selected tab's content moves one pixel away from the page.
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
  // Three pixels in clears the two-pixel raised edge of r, which is already enlarged for a
  // selected tab.
  if (look.focus) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    FocusRect(hdc, f);
  }
}
