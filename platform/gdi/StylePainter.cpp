// The classic look: edges, frame controls, focus and drag frames, window
// borders and captions, scroll bars.
#include "platform/gdi/StylePainter.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/DcScope.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/SystemTables.h"

using namespace gdi;

// ---- Edges and frame controls ----------------------------------------------------

namespace {
// Bottom and right are drawn after top and left, so where two lines meet the later one wins: with
// every side asked for in a 10 by 10 rectangle at the origin, pixels (9, 0) and (0, 9) end up in
// `br`. The raised and sunken looks depend on this order.
void EdgeLines(HDC hdc, const RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (flags & BF_TOP) FillSolidRect(hdc, r.left, r.top, w, 1, tl);
  if (flags & BF_LEFT) FillSolidRect(hdc, r.left, r.top, 1, h, tl);
  if (flags & BF_BOTTOM) FillSolidRect(hdc, r.left, r.bottom - 1, w, 1, br);
  if (flags & BF_RIGHT) FillSolidRect(hdc, r.right - 1, r.top, 1, h, br);
}
// Moves in only the sides that got a line, so the next ring lies just inside this one. A side
// missing from `flags` stays put, and the next ring and the middle run right up to it.
void Deflate(RECT& r, UINT flags) {
  if (flags & BF_LEFT) r.left++;
  if (flags & BF_TOP) r.top++;
  if (flags & BF_RIGHT) r.right--;
  if (flags & BF_BOTTOM) r.bottom--;
}

// The depth (rows from base to point) of the triangle on a scroll arrow button
// of the size of `button`: its base, twice the depth less one, takes about two
// thirds of the breadth inside the raised edge, and it is one pixel short of
// the length inside the edge, so that the pressed glyph and the highlight
// under a disabled one, both a pixel down and right, stay inside. Taken from
// the whole button, so the glyph keeps its size when the button is pressed.
int ArrowDepth(const RECT& button, UINT state) {
  // The low byte holds the kind as a number, not as bits (DFCS_SCROLLUP is 0), so it has to be
  // compared whole; the flags such as pushed and inactive sit above it.
  const UINT kind = state & 0xFF;
  const bool across = kind == DFCS_SCROLLLEFT || kind == DFCS_SCROLLRIGHT;
  const int w = button.right - button.left - 4, h = button.bottom - button.top - 4;
  const int breadth = across ? h : w, length = across ? w : h;
  // For a 16 by 16 button, `w` and `h` are 12 and the candidates are 4, 6 and 11, giving depth 4
  // and base 7. An up arrow 16 wide and 7 high has length 3, so the last candidate limits it to 2.
  // The outer max keeps at least one pixel when the button is too small for its edges.
  return std::max(1, std::min({(breadth + 2) / 3, breadth / 2, length - 1}));
}

// A filled triangle `depth` rows deep pointing the way the button scrolls,
// centred in `inner` and moved by (ox, oy).
void ArrowGlyph(HDC hdc, const RECT& inner, UINT kind, int depth, int ox, int oy, COLORREF c) {
  // The base is odd, so each row differs from the next by one pixel at either end and the point is
  // a single pixel.
  const int w = inner.right - inner.left, h = inner.bottom - inner.top, base = 2 * depth - 1;
  const bool across = kind == DFCS_SCROLLLEFT || kind == DFCS_SCROLLRIGHT;
  const int x0 = inner.left + ox + (w - (across ? depth : base)) / 2;
  const int y0 = inner.top + oy + (h - (across ? base : depth)) / 2;
  for (int i = 0; i < depth; ++i) {
    // Up and left start at the point and grow (1, 3, 5, 7 pixels for depth 4); down and right
    // start at the base and shrink (7, 5, 3, 1). An unknown kind draws nothing.
    switch (kind) {
      case DFCS_SCROLLUP:
        FillSolidRect(hdc, x0 + depth - 1 - i, y0 + i, 2 * i + 1, 1, c);
        break;
      case DFCS_SCROLLDOWN:
      case DFCS_SCROLLCOMBOBOX:
        FillSolidRect(hdc, x0 + i, y0 + i, base - 2 * i, 1, c);
        break;
      case DFCS_SCROLLLEFT:
        FillSolidRect(hdc, x0 + i, y0 + depth - 1 - i, 1, 2 * i + 1, c);
        break;
      case DFCS_SCROLLRIGHT:
        FillSolidRect(hdc, x0 + i, y0 + i, 1, base - 2 * i, c);
        break;
      default:
        break;
    }
  }
}

// A scroll arrow button: raised (flat or 3D), sunken while pressed, with its
// arrow `depth` rows deep; a disabled arrow is embossed.
BOOL ScrollButton(HDC hdc, const RECT& button, UINT state, int depth) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  // The background colour is saved before the first fill and put back at the end, so the caller's
  // text output is not affected by the fills in between. Edge and FrameControl do the same.
  const COLORREF oldBk = dc->s.bk;
  const bool pushed = state & DFCS_PUSHED;
  RECT r = button;
  // Under BF_FLAT the unpressed edge is a ring in the face colour, which merges with the filled
  // middle, while the pressed one is a ring in the shadow colour. So a flat button shows an
  // outline only while pressed.
  if (state & DFCS_FLAT)
    StylePainter::Edge(hdc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_FLAT);
  else
    StylePainter::Edge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  // Measured from the button and not from the edge that was drawn: a flat edge is one pixel wide
  // and a 3D edge two, yet the arrow must sit in the same place for both.
  RECT inner = button;
  InflateRect(&inner, -2, -2);
  const int shift = pushed ? 1 : 0;
  const UINT kind = state & 0xFF;
  if (state & DFCS_INACTIVE) {
    // The highlight copy goes first, a pixel down and right; the shadow copy then covers all but
    // its lower right rim. In the other order the highlight would eat into the arrow.
    ArrowGlyph(hdc, inner, kind, depth, shift + 1, shift + 1, GetSysColor(COLOR_3DHILIGHT));
    ArrowGlyph(hdc, inner, kind, depth, shift, shift, GetSysColor(COLOR_3DSHADOW));
  } else {
    ArrowGlyph(hdc, inner, kind, depth, shift, shift, GetSysColor(COLOR_BTNTEXT));
  }
  dc->s.bk = oldBk;
  return TRUE;
}
}  // namespace

// Draws from the outside in: the outer ring, a Deflate, the inner ring, another Deflate, then the
// middle in what is left. With EDGE_RAISED and BF_RECT, a rectangle of 0, 0, 20, 20 leaves 2, 2,
// 18, 18. An unknown DC or a null rectangle returns FALSE before anything is drawn, and `*rect`
// changes only under BF_ADJUST.
BOOL StylePainter::Edge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  const COLORREF oldBk = dc->s.bk;
  RECT r = *rect;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT),
                 shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  // BF_MONO wins over BF_FLAT when both are set. It knows only the outer ring; inner edge bits
  // draw nothing and take no room.
  if (flags & BF_MONO) {
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      EdgeLines(hdc, r, flags, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
      Deflate(r, flags);
    }
  } else if (flags & BF_FLAT) {
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
      EdgeLines(hdc, r, flags, shadow, shadow);
      Deflate(r, flags);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
      EdgeLines(hdc, r, flags, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
      Deflate(r, flags);
    }
  } else {
    // Raised rings are bright at top left and dark at bottom right, sunken ones the reverse. If
    // both bits of one ring are given, raised wins. BF_SOFT swaps the tones of the two rings, so
    // the brightest line of a raised edge moves from the inner ring to the outer one.
    if (edge & BDR_RAISEDOUTER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? hilight : light, dark);
      Deflate(r, flags);
    } else if (edge & BDR_SUNKENOUTER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? dark : shadow, hilight);
      Deflate(r, flags);
    }
    if (edge & BDR_RAISEDINNER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? light : hilight, shadow);
      Deflate(r, flags);
    } else if (edge & BDR_SUNKENINNER) {
      EdgeLines(hdc, r, flags, (flags & BF_SOFT) ? shadow : dark, light);
      Deflate(r, flags);
    }
  }
  // Filled after the rings and only inside them, since `r` has shrunk by each ring drawn. On a
  // side that was not in `flags` the fill reaches the rectangle's own border.
  if (flags & BF_MIDDLE) FillSolidRect(hdc, &r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
  // The caller gets the interior back whether or not the middle was filled, so it can go on
  // drawing inside the edge.
  if (flags & BF_ADJUST) *rect = r;
  dc->s.bk = oldBk;
  return TRUE;
}

// Works on the image's pixels directly instead of through fills. An empty rectangle, an unknown DC
// or a DC without a target image returns FALSE with nothing changed.
BOOL StylePainter::FocusRect(HDC hdc, const RECT& rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || IsRectEmpty(&rect)) return FALSE;
  QImage* img = Target(*dc);
  if (!img) return FALSE;
  // The pixels are written straight into the image's rows below, so the DC's painter is ended
  // before the first of them.
  EndPainter(*dc);
  RECT r = DeviceRect(*dc, rect.left, rect.top, rect.right, rect.bottom);
  // Every other pixel of the frame is inverted, so drawing it twice removes it.
  auto flip = [&](int x, int y) {
    // The parity counts from the frame's own corner, not from the image's, so the same rectangle
    // picks the same pixels each time: the corner is flipped, its right neighbour is not. Clipped
    // pixels are skipped, so the clip must also be the same for a second call to remove the frame.
    if (((x - r.left) + (y - r.top)) % 2 != 0 || !InClip(*dc, x, y)) return;
    // Only the three colour bytes are inverted and the top byte is set to 0xFF: 0xFF123456 becomes
    // 0xFFEDCBA9, and a second pass gives 0xFF123456 again.
    unsigned* p = Row(img, y) + x;
    *p = 0xFF000000u | (~*p & 0xFFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    flip(x, r.top);
    // In a frame one row high the top and bottom rows are the same; without this test each pixel
    // would be flipped twice and vanish.
    if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
  }
  // Starts and stops one row short, because the loop above has already flipped the corners; a
  // second flip would undo them. The test inside does the same job for a frame one column wide.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    flip(r.left, y);
    if (r.right - 1 > r.left) flip(r.right - 1, y);
  }
  Touch(*dc);
  return TRUE;
}

// Check boxes and scroll arrows are finished in branches of their own; push buttons, caption
// buttons and the rest share the raised or sunken box further down. The work is done on the copy
// `r`, so the caller's rectangle stays as it was, unlike in Edge with BF_ADJUST.
BOOL StylePainter::FrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  const COLORREF oldBk = dc->s.bk;
  if (type == DFC_BUTTON && !(state & DFCS_BUTTONPUSH)) {
    // Check box: a sunken white box with a tick when checked.
    Edge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    FillSolidRect(hdc, &r, GetSysColor((state & DFCS_INACTIVE) ? COLOR_3DFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
      COLORREF c = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
      int cx = (r.left + r.right) / 2 - 3, cy = (r.top + r.bottom) / 2 - 1;
      for (int i = 0; i < 7; ++i) {
        // Seven columns, each three pixels high, go down for three steps and then up for four. In
        // a 13 by 13 box at the origin `cx` is 3 and `cy` is 5, so the column tops are 5, 6, 7, 6,
        // 5, 4, 3 and the tick fills rows 3 to 9.
        int yy = i < 3 ? cy + i : cy + 4 - i;
        FillSolidRect(hdc, cx + i, yy, 1, 3, c);
      }
    }
    dc->s.bk = oldBk;
    return TRUE;
  }
  if (type == DFC_SCROLL) {
    dc->s.bk = oldBk;
    return ScrollButton(hdc, *rect, state, ArrowDepth(*rect, state));
  }
  const bool pushed = state & DFCS_PUSHED;
  if (state & DFCS_FLAT)
    Edge(hdc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_FLAT);
  else
    Edge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
  // A push button has no glyph; its caller draws the label, so only the box is needed.
  if (type == DFC_BUTTON) {
    dc->s.bk = oldBk;
    return TRUE;
  }
  // `r` is already the inside of the edge here, so only the glyph moves and seems to sink with the
  // button.
  if (pushed) OffsetRect(&r, 1, 1);
  const bool inactive = state & DFCS_INACTIVE;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Leaves about two pixels of air on each side of the glyph. For the 15 by 13 close button of a
  // normal caption the inside is 11 by 9, so the glyph size is 5.
  const int size = std::max(1, std::min(w, h) - 4);
  const int gx = r.left + (w - size) / 2, gy = r.top + (h - size) / 2;
  auto glyph = [&](int ox, int oy, COLORREF c) {
    const UINT kind = state & 0xFF;
    // Other types get the box alone, since no glyph is drawn for them.
    if (type == DFC_CAPTION) {
      switch (kind) {
        case DFCS_CAPTIONCLOSE:
          // Two strokes, two pixels wide, cross over `size - 1` rows. With size 5 the first starts
          // at columns 0, 1, 2, 3 and the second at 3, 2, 1, 0.
          for (int i = 0; i < size - 1; ++i) {
            FillSolidRect(hdc, gx + ox + i, gy + oy + i, 2, 1, c);
            FillSolidRect(hdc, gx + ox + size - 2 - i, gy + oy + i, 2, 1, c);
          }
          break;
        case DFCS_CAPTIONMIN:
          FillSolidRect(hdc, gx + ox + 1, gy + oy + size - 3, std::max(2, size - 4), 2, c);
          break;
        case DFCS_CAPTIONMAX:
          FillSolidRect(hdc, gx + ox, gy + oy, size - 1, 2, c);
          Draw3dRect(hdc, gx + ox, gy + oy, size - 1, size - 1, c, c);
          break;
        case DFCS_CAPTIONRESTORE: {
          // Two overlapping windows, each about two thirds of the glyph: with size 9 they are 6
          // pixels square and 2 pixels apart both ways.
          int s2 = std::max(3, size * 2 / 3);
          FillSolidRect(hdc, gx + ox + size - 1 - s2, gy + oy, s2, 2, c);
          Draw3dRect(hdc, gx + ox + size - 1 - s2, gy + oy, s2, s2, c, c);
          // The front window's area is cleared to the face colour first, otherwise the lines of
          // the one behind would show through it.
          FillSolidRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, s2, GetSysColor(COLOR_3DFACE));
          FillSolidRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, 2, c);
          Draw3dRect(hdc, gx + ox, gy + oy + size - 1 - s2, s2, s2, c, c);
          break;
        }
        case DFCS_CAPTIONHELP:
          FillSolidRect(hdc, gx + ox + size / 2 - 1, gy + oy + size - 2, 2, 2, c);
          FillSolidRect(hdc, gx + ox + size / 2 - 1, gy + oy + size / 2, 2, size / 4, c);
          Draw3dRect(hdc, gx + ox + size / 4, gy + oy, size / 2, size / 2, c, c);
          break;
      }
    }
  };
  if (inactive) {
    glyph(1, 1, GetSysColor(COLOR_3DHILIGHT));
    glyph(0, 0, GetSysColor(COLOR_3DSHADOW));
  } else {
    glyph(0, 0, GetSysColor(COLOR_BTNTEXT));
  }
  dc->s.bk = oldBk;
  return TRUE;
}

void StylePainter::SpinButtons(HDC hdc, const RECT& r, bool horizontal, int pressed, bool enabled) {
  RECT first = r, second = r;
  UINT firstKind = DFCS_SCROLLUP, secondKind = DFCS_SCROLLDOWN;
  // `pressed` is a direction: 1 is up or right, -1 is down or left, and 0 is neither. Left comes
  // first in a horizontal pair, hence the change of sign below.
  int firstWay = 1;
  if (horizontal) {
    first.right = second.left = r.left + (r.right - r.left) / 2;
    firstKind = DFCS_SCROLLLEFT;
    secondKind = DFCS_SCROLLRIGHT;
    firstWay = -1;
  } else {
    first.bottom = second.top = r.top + (r.bottom - r.top) / 2;
  }
  // With an odd breadth the second half is a pixel larger and could get a larger arrow. In a
  // vertical pair 16 wide and 17 high the halves are 8 and 9 high and would give depths 3 and 4;
  // both use 3.
  const int depth = std::min(ArrowDepth(first, firstKind), ArrowDepth(second, secondKind));
  const UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  ScrollButton(hdc, first, firstKind | inactive | (pressed == firstWay ? DFCS_PUSHED : 0), depth);
  ScrollButton(hdc, second, secondKind | inactive | (pressed == -firstWay ? DFCS_PUSHED : 0), depth);
}

// `r` is a copy that shrinks ring by ring, so the caller must move its own rectangle in
// afterwards, as WindowBorder does.
void StylePainter::SolidFrame(HDC hdc, RECT r, int width, COLORREF color) {
  for (int i = 0; i < width; ++i) {
    Draw3dRect(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, color, color);
    InflateRect(&r, -1, -1);
  }
}

// ---- Drag feedback ---------------------------------------------------------------

namespace {
std::vector<RECT> Frame(const RECT& r, SIZE size) {
  RECT inner{r.left + size.cx, r.top + size.cy, r.right - size.cx, r.bottom - size.cy};
  // When the borders meet there is no hole left and the frame is the whole rectangle: a 10 by 10
  // one with borders of 2 has a 6 by 6 hole, with borders of 5 none.
  return IsRectEmpty(&inner) ? std::vector<RECT>{r} : Subtract({r}, inner);
}
// PATINVERT combines the brush with the pixels by exclusive or, so the same call with the same
// brush undoes itself. The rectangles must not overlap, or the shared part would be inverted back
// at once.
void InvertRects(HDC hdc, const std::vector<RECT>& rects, HBRUSH brush) {
  HGDIOBJ old = SelectObject(hdc, brush);
  // The halftone pattern takes the DC's colours: keep them black and white.
  COLORREF text = SetTextColor(hdc, RGB(0, 0, 0)), bk = SetBkColor(hdc, RGB(255, 255, 255));
  for (const RECT& r : rects) PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
  SetTextColor(hdc, text);
  SetBkColor(hdc, bk);
  SelectObject(hdc, old);
}
}  // namespace

// Drag feedback runs in a chain: the first call has no `last`, each later one passes the previous
// frame as `last`, and a final call without `rect` wipes it. The sizes and brushes passed for
// `last` must be those it was drawn with, or traces stay on the screen.
void StylePainter::DragRect(HDC hdc, const RECT* rect, SIZE size, const RECT* last, SIZE sizeLast,
                            HBRUSH brush, HBRUSH brushLast) {
  if (!brush) brush = GetHalftoneBrush();
  // A missing old brush means the same brush as now, which leads to the cheaper path that touches
  // only the difference.
  if (!brushLast) brushLast = brush;
  std::vector<RECT> now = rect ? Frame(*rect, size) : std::vector<RECT>{};
  std::vector<RECT> before = last ? Frame(*last, sizeLast) : std::vector<RECT>{};
  if (brush == brushLast) {
    // Only where the frames differ: inverting twice would leave no trace.
    InvertRects(hdc, Union(Subtract(now, before), Subtract(before, now)), brush);
  } else {
    // With different brushes the shared pixels cannot be skipped: they need the old pattern taken
    // out and the new one put in.
    InvertRects(hdc, before, brushLast);
    InvertRects(hdc, now, brush);
  }
}

// ---- Window frame and caption ----------------------------------------------------

void StylePainter::WindowBorder(HDC hdc, RECT* r, DWORD style, DWORD ex) {
  // The order of the tests matters, because WS_CAPTION contains both WS_DLGFRAME and WS_BORDER: a
  // captioned window must get the dialog border, not the thin one. `*r` moves in by 4, 3 or 1
  // pixels, or stays as it is without a border style.
  if (style & WS_THICKFRAME) {
    Edge(hdc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    SolidFrame(hdc, *r, 2, GetSysColor(COLOR_ACTIVEBORDER));
    InflateRect(r, -2, -2);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    Edge(hdc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    SolidFrame(hdc, *r, 1, GetSysColor(COLOR_3DFACE));
    InflateRect(r, -1, -1);
  } else if (style & WS_BORDER) {
    SolidFrame(hdc, *r, 1, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(r, -1, -1);
  }
}

void StylePainter::Caption(HDC hdc, RECT* r, const CString& title, bool active, bool toolWindow,
                           bool closeBox) {
  // The height includes a last row in the face colour that parts the caption from what lies below,
  // so the coloured band is 17 or 14 rows high.
  const int h = toolWindow ? 15 : 18;
  RECT cap{r->left, r->top, r->right, r->top + h - 1};
  FillSolidRect(hdc, &cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  RECT line{r->left, r->top + h - 1, r->right, r->top + h};
  FillSolidRect(hdc, &line, GetSysColor(COLOR_3DFACE));
  LOGFONT lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Tahoma");
  DcScope scope(hdc);
  scope.Select(CreateFontIndirect(&lf), DcScope::kDelete);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text = cap;
  text.left += 3;
  // The close button starts `h - 1` pixels from the right edge, so stopping the text at `h + 2`
  // leaves a gap of three pixels before it.
  text.right -= closeBox ? h + 2 : 2;
  DrawText(hdc, title, title.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // Done here, not left to the end of the function, so that the caption's font and text colours
  // are gone before the button is drawn.
  scope.Restore();
  if (closeBox) {
    RECT button{cap.right - h + 1, cap.top + 2, cap.right - 2, cap.bottom - 2};
    FrameControl(hdc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE | (active ? 0 : DFCS_INACTIVE));
  }
  // Leaves `*r` as the area below the caption, ready for the next part of the window.
  r->top += h;
}

void StylePainter::ClientEdges(HDC hdc, RECT* r, DWORD ex) {
  // Each edge shrinks `*r`, so with both styles the static edge lies inside the client edge and
  // the client area loses three pixels on each side.
  if (ex & WS_EX_CLIENTEDGE) Edge(hdc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) Edge(hdc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// ---- Scroll bars -----------------------------------------------------------------

void StylePainter::ScrollBar(HDC hdc, const ScrollBarLook& l) {
  // The track: the classic dither of highlight and face, anchored at the DC's logical origin.
  if (!IsRectEmpty(&l.track)) {
    // Rows of a one-bit bitmap are padded to 16 bits, so each row of 8 pixels takes two bytes and
    // only the even ones carry pixels. 0xAA and 0x55 are alternate bits shifted by one, which
    // makes a checkerboard.
    BYTE rows[16] = {};
    for (int k = 0; k < 8; ++k) rows[2 * k] = (k & 1) ? 0x55 : 0xAA;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    POINT view{}, window{}, oldOrg{};
    GetViewportOrgEx(hdc, &view);
    GetWindowOrgEx(hdc, &window);
    // The brush origin is given in device pixels, and logical (0, 0) lies at viewport less window
    // origin. Tying the pattern to it keeps the dither in step between repaints when the DC's
    // origin moves.
    SetBrushOrgEx(hdc, view.x - window.x, view.y - window.y, &oldOrg);
    // In a one-bit pattern the 0 bits take the text colour and the 1 bits the background colour,
    // so the two colours must be set before the fill.
    const COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_3DFACE));
    const COLORREF oldBk = SetBkColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    FillRect(hdc, &l.track, brush);
    SetTextColor(hdc, oldText);
    SetBkColor(hdc, oldBk);
    SetBrushOrgEx(hdc, oldOrg.x, oldOrg.y, nullptr);
    DeleteObject(brush);
    DeleteObject(pattern);
  }
  // The pressed page area is painted over the dithered track, so it has to come after it; the
  // thumb comes last for the same reason.
  if (l.pressed == kScrollPage1 && !IsRectEmpty(&l.page1))
    FillSolidRect(hdc, &l.page1, GetSysColor(COLOR_3DDKSHADOW));
  if (l.pressed == kScrollPage2 && !IsRectEmpty(&l.page2))
    FillSolidRect(hdc, &l.page2, GetSysColor(COLOR_3DDKSHADOW));
  // FrameControl takes a pointer to a changeable rectangle, while the look is const, hence the
  // copies.
  RECT a1 = l.arrow1, a2 = l.arrow2;
  FrameControl(hdc, &a1, DFC_SCROLL,
               (l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (l.arrow1Inactive ? DFCS_INACTIVE : 0) |
                   (l.pressed == kScrollArrow1 ? DFCS_PUSHED | DFCS_FLAT : 0));
  FrameControl(hdc, &a2, DFC_SCROLL,
               (l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (l.arrow2Inactive ? DFCS_INACTIVE : 0) |
                   (l.pressed == kScrollArrow2 ? DFCS_PUSHED | DFCS_FLAT : 0));
  // An empty thumb means there is none to show; the track and arrows are still drawn.
  if (!IsRectEmpty(&l.thumb)) {
    RECT t = l.thumb;
    Edge(hdc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

void StylePainter::ScrollBarCorner(HDC hdc, const RECT& r) {
  FillSolidRect(hdc, &r, GetSysColor(COLOR_3DFACE));
}

// ---- Text --------------------------------------------------------------------------

void StylePainter::EmbossedText(HDC hdc, const CString& text, const RECT& r, UINT format) {
  RECT shadow = r;
  OffsetRect(&shadow, 1, 1);
  SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
  DrawText(hdc, text, text.GetLength(), &shadow, format);
  // The second copy lands on top of the first, so the DC must be in TRANSPARENT mode, or the text
  // background would wipe out the highlight. The text colour is left at grey, and a caller that
  // needs its own must restore it.
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT main = r;
  DrawText(hdc, text, text.GetLength(), &main, format);
}

void StylePainter::EmbossedShape(HDC hdc, int x, int y, int cx, int cy,
                                 const std::function<bool(int, int)>& ink) {
  // The whole highlight pass comes before the shadow pass, so no highlight pixel covers the shape.
  // `ink` is asked about each cell once per pass, in coordinates from the shape's corner, and must
  // answer the same both times. The highlight reaches one pixel beyond `cx` by `cy`.
  for (const auto& [offset, color] : {std::pair{1, COLOR_3DHILIGHT}, std::pair{0, COLOR_3DSHADOW}}) {
    const COLORREF c = GetSysColor(color);
    for (int yy = 0; yy < cy; ++yy)
      for (int xx = 0; xx < cx; ++xx)
        if (ink(xx, yy)) SetPixel(hdc, x + xx + offset, y + yy + offset, c);
  }
}

// ---- Buttons -----------------------------------------------------------------------

RECT StylePainter::PushButtonFace(HDC hdc, const RECT& face, UINT state) {
  RECT r = face;
  if (state & kFaceDefault) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // Pushed wins over checked and flat: it gives a plain shadow outline and not a sunken edge.
  if (state & kFacePushed) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(hdc, &inner, GetSysColorBrush(COLOR_3DFACE));
  } else {
    RECT e = r;
    Edge(hdc, &e, (state & kFaceChecked) ? EDGE_SUNKEN : EDGE_RAISED,
         BF_RECT | BF_MIDDLE | ((state & kFaceFlat) ? BF_FLAT : 0));
  }
  // Only the default frame is taken off, not the edge: a default face of 0, 0, 75, 23 returns 1,
  // 1, 74, 22, and without that flag it comes back unchanged.
  return r;
}

namespace {
// The classic radio circle: s shadow, k dark shadow, h highlight, l light, w window, o the dot.
constexpr const char* kRadio[12] = {
    "....ssss....", "..sskkkkss..", ".skkwwwwllh.", ".skwwwwwwlh.", "skwwwoowwwlh", "skwwoooowwlh",
    "skwwoooowwlh", "skwwwoowwwlh", ".slwwwwwwlh.", ".hllwwwwllh.", "..hhllllhh..", "....hhhh....",
};
}  // namespace

void StylePainter::RadioButton(HDC hdc, int x, int y, bool checked, bool inactive) {
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 12; ++col) {
      // The system colour indexes start at 0, so -1 can stand for a pixel outside the circle,
      // which keeps whatever is behind it.
      int color = -1;
      switch (kRadio[row][col]) {
        case 's':
          color = COLOR_3DSHADOW;
          break;
        case 'k':
          color = COLOR_3DDKSHADOW;
          break;
        case 'h':
          color = COLOR_3DHILIGHT;
          break;
        case 'l':
          color = COLOR_3DLIGHT;
          break;
        case 'w':
          color = inactive ? COLOR_3DFACE : COLOR_WINDOW;
          break;
        case 'o':
          // The dot's cells are painted even when unchecked, in the colour of the field, so
          // drawing over a checked button removes its dot.
          color = checked ? (inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)
                          : (inactive ? COLOR_3DFACE : COLOR_WINDOW);
          break;
        default:
          break;
      }
      if (color >= 0) SetPixel(hdc, x + col, y + row, GetSysColor(color));
    }
  }
}

// ---- Menus -------------------------------------------------------------------------

void StylePainter::MenuFrame(HDC hdc, const RECT& client) {
  FillSolidRect(hdc, &client, GetSysColor(COLOR_MENU));
  RECT edge = client;
  Edge(hdc, &edge, EDGE_RAISED, BF_RECT);
}

void StylePainter::MenuBackground(HDC hdc, const RECT& client) { FillSolidRect(hdc, &client, GetSysColor(COLOR_MENU)); }

void StylePainter::MenuSeparator(HDC hdc, const RECT& r) {
  // Two rows about the middle: BF_TOP makes Edge draw the sunken outer line in the first and,
  // after moving down one, the raised inner line in the second. For an item from 0 to 8 these are
  // rows 3 and 4.
  RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
  Edge(hdc, &line, EDGE_ETCHED, BF_TOP);
}

void StylePainter::MenuCheck(HDC hdc, const RECT& r, int checkColumn, bool radio, COLORREF color) {
  const int cx = r.left + checkColumn / 2, cy = (r.top + r.bottom) / 2;
  if (radio) {
    // A small round dot.
    static const int widths[] = {2, 4, 6, 6, 4, 2};
    for (int i = 0; i < 6; ++i) FillSolidRect(hdc, cx - widths[i] / 2, cy - 3 + i, widths[i], 1, color);
    return;
  }
  for (int i = 0; i < 7; ++i) {
    // The same tick as in FrameControl, with column tops running from `cy - 1` down to `cy + 1`
    // and up to `cy - 3`, so it spans seven rows centred on `cy`.
    const int yy = i < 3 ? cy - 1 + i : cy + 3 - i;
    FillSolidRect(hdc, cx - 3 + i, yy, 1, 3, color);
  }
}

void StylePainter::MenuItem(HDC hdc, const RECT& r, const MenuItemLook& look) {
  // An unselected item paints no background, so the menu colour must already be there, for
  // instance from MenuBackground.
  if (look.selected) FillSolidRect(hdc, &r, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF textColor = look.disabled
                                 ? GetSysColor(COLOR_GRAYTEXT)
                                 : GetSysColor(look.selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  // Both the text and the shortcut use this one box, one from the left and one from the right. The
  // caller must make the item wide enough for both.
  RECT tr{r.left + look.checkColumn, r.top, r.right - look.arrowColumn, r.bottom};
  auto drawTexts = [&](RECT box, COLORREF color) {
    SetTextColor(hdc, color);
    DrawText(hdc, look.text, look.text.GetLength(), &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (!look.shortcut.IsEmpty())
      DrawText(hdc, look.shortcut, look.shortcut.GetLength(), &box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  };
  // A selected disabled item is drawn without the highlight copy, in plain grey on the selection
  // colour.
  if (look.disabled && !look.selected) {
    RECT shadow = tr;
    OffsetRect(&shadow, 1, 1);
    drawTexts(shadow, GetSysColor(COLOR_3DHILIGHT));
  }
  drawTexts(tr, textColor);
  if (look.checked) MenuCheck(hdc, r, look.checkColumn, look.radio, textColor);
  if (look.submenu) MenuSubmenuArrow(hdc, r, look.arrowColumn, textColor);
}

void StylePainter::MenuSubmenuArrow(HDC hdc, const RECT& r, int arrowColumn, COLORREF color) {
  const int ax = r.right - arrowColumn / 2 - 1, ay = (r.top + r.bottom) / 2;
  // Columns of 7, 5, 3 and 1 pixels form an arrow pointing right.
  for (int k = 0; k < 4; ++k) FillSolidRect(hdc, ax + k, ay - 3 + k, 1, 7 - 2 * k, color);
}

void StylePainter::MenuBarItem(HDC hdc, const RECT& r, const CString& text, bool hot, bool pressed,
                               bool disabled) {
  if (hot) {
    RECT e = r;
    Edge(hdc, &e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  RECT t = r;
  // `pressed` counts only together with `hot`; alone it changes neither the edge nor the text
  // position.
  if (hot && pressed) OffsetRect(&t, 1, 1);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (disabled) {
    EmbossedText(hdc, text, t, format);
    return;
  }
  SetTextColor(hdc, GetSysColor(COLOR_MENUTEXT));
  DrawText(hdc, text, text.GetLength(), &t, format);
}

// ---- Tabs --------------------------------------------------------------------------

void StylePainter::TabBody(HDC hdc, const RECT& body) {
  RECT r = body;
  Edge(hdc, &r, EDGE_RAISED, BF_RECT);
}

void StylePainter::Tab(HDC hdc, RECT r, const CString& text, bool selected) {
  if (selected) {
    // The selected tab grows over its neighbours and one row down into the body, so it has to be
    // drawn after them or they would cut into it.
    InflateRect(&r, 2, 0);
    r.top -= 2;
    r.bottom += 1;  // the selected tab joins the body
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  RECT edge = r;
  // There is no bottom line, so the tab stays open towards the body.
  Edge(hdc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
  RECT t = r;
  DrawText(hdc, text, text.GetLength(), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- Pieces of bars, headers and trees ---------------------------------------------

void StylePainter::Gripper(HDC hdc, const RECT& r, bool vertical, int ridges) {
  for (int i = 0; i < ridges; ++i) {
    RECT ridge = vertical ? RECT{r.left + 2 + 3 * i, r.top + 2, r.left + 5 + 3 * i, r.bottom - 2}
                          : RECT{r.left + 2, r.top + 2 + 3 * i, r.right - 2, r.top + 5 + 3 * i};
    // Ridges are three pixels apart, and a bar too thin to leave room between the margins of 2
    // gets none. Nothing stops them at the far end: three ridges need 11 pixels from the start of
    // `r`, so the count must suit the length.
    if (ridge.right > ridge.left && ridge.bottom > ridge.top) Edge(hdc, &ridge, BDR_RAISEDINNER, BF_RECT);
  }
}

void StylePainter::BarBorder(HDC hdc, const RECT& r, UINT sides, bool raised) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (sides & BF_LEFT) FillSolidRect(hdc, r.left, r.top, 1, h, shadow);
  if (sides & BF_TOP) FillSolidRect(hdc, r.left, r.top, w, 1, shadow);
  if (sides & BF_RIGHT) FillSolidRect(hdc, r.right - 1, r.top, 1, h, shadow);
  if (sides & BF_BOTTOM) FillSolidRect(hdc, r.left, r.bottom - 1, w, 1, shadow);
  // The highlight follows only the left and top lines, one pixel further in, and takes an extra
  // pixel that the bar's contents must leave free.
  if (raised) {
    if (sides & BF_LEFT) FillSolidRect(hdc, r.left + 1, r.top, 1, h, light);
    if (sides & BF_TOP) FillSolidRect(hdc, r.left, r.top + 1, w, 1, light);
  }
}

void StylePainter::Splitter(HDC hdc, const RECT& r) {
  RECT e = r;
  Edge(hdc, &e, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
}

void StylePainter::Chevron(HDC hdc, const RECT& r, bool vertical, COLORREF color) {
  // Two arrow heads of three strokes each, two pixels thick, four pixels apart.
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int head = 0; head < 2; ++head)
    for (int i = 0; i < 3; ++i) {
      // The two strokes of each head close in by one pixel per step, so the heads point down when
      // vertical and right otherwise.
      if (vertical) {
        const int y = cy - 3 + head * 4 + i;
        FillSolidRect(hdc, cx - 3 + i, y, 2, 1, color);
        FillSolidRect(hdc, cx + 2 - i, y, 2, 1, color);
      } else {
        const int x = cx - 3 + head * 4 + i;
        FillSolidRect(hdc, x, cy - 3 + i, 1, 2, color);
        FillSolidRect(hdc, x, cy + 2 - i, 1, 2, color);
      }
    }
}

void StylePainter::HeaderItem(HDC hdc, const RECT& r, bool pressed) {
  RECT e = r;
  if (pressed) {
    FillSolidRect(hdc, &e, GetSysColor(COLOR_3DFACE));
    FrameRect(hdc, &e, GetSysColorBrush(COLOR_3DSHADOW));
  } else {
    Edge(hdc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  }
}

void StylePainter::TreeExpander(HDC hdc, const RECT& box, bool expanded) {
  FillSolidRect(hdc, &box, GetSysColor(COLOR_WINDOW));
  FrameRect(hdc, &box, GetSysColorBrush(COLOR_3DSHADOW));
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // In a 9 by 9 box the arm is 2, so the bar is 5 pixels long with one free pixel between it and
  // the frame at either end. The lower limit of 1 keeps the sign visible in tiny boxes.
  const int arm = std::max<int>(1, (std::min(box.right - box.left, box.bottom - box.top) - 5) / 2);
  FillSolidRect(hdc, cx - arm, cy, 2 * arm + 1, 1, ink);
  if (!expanded) FillSolidRect(hdc, cx, cy - arm, 1, 2 * arm + 1, ink);
}

// ---- The API's names ---------------------------------------------------------------

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  return StylePainter::Edge(hdc, rect, edge, flags);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  // FocusRect takes a reference, so null has to be caught here; Edge and FrameControl test the
  // pointer themselves, and DragRect takes null as no frame.
  return rect ? StylePainter::FocusRect(hdc, *rect) : FALSE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  return StylePainter::FrameControl(hdc, rect, type, state);
}

void DrawDragRect(HDC hdc, const RECT* rect, SIZE size, const RECT* last, SIZE sizeLast, HBRUSH brush,
                  HBRUSH brushLast) {
  StylePainter::DragRect(hdc, rect, size, last, sizeLast, brush, brushLast);
}
