// Drawing: lines, shapes, fills and pixels, raster operations and DIBs.

#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

namespace gdi {

// Works bit by bit, so each colour channel is combined alone. Inverting modes also set the bits
// above 24, which callers mask off. An unlisted mode acts as R2_COPYPEN. With R2_XORPEN, p
// 0xFFFFFF turns d 0x123456 into 0xEDCBA9, and a second pass brings 0x123456 back.
unsigned Rop2(int rop2, unsigned p, unsigned d) {
  switch (rop2) {
    case R2_BLACK:
      return 0;
    case R2_NOTMERGEPEN:
      return ~(p | d);
    case R2_MASKNOTPEN:
      return ~p & d;
    case R2_NOTCOPYPEN:
      return ~p;
    case R2_MASKPENNOT:
      return p & ~d;
    case R2_NOT:
      return ~d;
    case R2_XORPEN:
      return p ^ d;
    case R2_NOTMASKPEN:
      return ~(p & d);
    case R2_MASKPEN:
      return p & d;
    case R2_NOTXORPEN:
      return ~(p ^ d);
    case R2_NOP:
      return d;
    case R2_MERGENOTPEN:
      return ~p | d;
    case R2_MERGEPENNOT:
      return p | ~d;
    case R2_MERGEPEN:
      return p | d;
    case R2_WHITE:
      return 0xFFFFFF;
  }
  return p;
}

// A clip rectangle excludes its right and bottom edges. PlotRop2, SetPixel and GetPixel index the
// image after this test, so the effective clip must not reach past the target.
bool InClip(Dc& dc, int x, int y) {
  POINT p{x, y};
  for (const RECT& r : EffectiveClip(dc))
    if (PtInRect(&r, p)) return true;
  return false;
}

void PlotRop2(Dc& dc, QImage* img, int x, int y, unsigned rgb) {
  if (!InClip(dc, x, y)) return;
  unsigned* px = Row(img, y) + x;
  // Copy mode needs no read of the old pixel. Other modes combine full colours first, and the
  // result is then reduced to black or white on a monochrome target, so that it holds only those
  // two values.
  unsigned v = dc.s.rop2 == R2_COPYPEN ? rgb : Rop2(dc.s.rop2, rgb, *px & 0xFFFFFF) & 0xFFFFFF;
  if (TargetIsMono(dc)) v = ToMonoPixel(v);
  *px = 0xFF000000u | v;
}

namespace {

// 1-pixel cosmetic pen patterns (on, off, ...).
std::vector<int> DashPattern(int style) {
  // Lengths alternate between drawn and skipped, starting with drawn. Solid pens, like other
  // styles without a case, get an empty list, which WalkThinLine takes as a line without gaps.
  switch (style) {
    case PS_DASH:
      return {18, 6};
    case PS_DOT:
      return {3, 3};
    case PS_DASHDOT:
      return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
      return {9, 3, 3, 3, 3, 3};
  }
  return {};
}

// Walks a thin line from (x0, y0) towards (x1, y1), the end point excluded,
// with Bresenham and the pen's dashes: plot(x, y, colour) for every point
// drawn, in the pen's colour or, in a gap of an opaque dash, the background.
template <class Plot>
void WalkThinLine(Dc& dc, int x0, int y0, int x1, int y1, Plot plot) {
  const unsigned color = TargetColor(dc, dc.s.pen->color);
  const unsigned bk = TargetColor(dc, dc.s.bk);
  auto dash = DashPattern(dc.s.pen->penStyle);
  int dashTotal = 0;
  for (int d : dash) dashTotal += d;
  // err weighs steps in x against steps in y, with dy kept negative. From (0, 0) to (3, 1), dx is
  // 3, dy is -1 and err starts at 2: the points are (0, 0), (1, 0) and (2, 1), and the walk stops
  // on reaching (3, 1). If both ends coincide, nothing is drawn.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int step = 0;
  while (!(x0 == x1 && y0 == y1)) {
    bool on = true;
    if (dashTotal) {
      // Finds the dash entry that holds this step; even entries are drawn. For PS_DASHDOT at step
      // 16, taking off 9 and then 6 leaves 1 in entry 2, so the point is drawn.
      int pos = step % dashTotal, i = 0;
      while (pos >= dash[static_cast<size_t>(i)]) pos -= dash[static_cast<size_t>(i++)];
      on = (i % 2) == 0;
    }
    if (on)
      plot(x0, y0, color);
    else if (dc.s.bkMode == OPAQUE)
      plot(x0, y0, bk);
    ++step;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A thin line in device coordinates.
void DrawThinLine(Dc& dc, int x0, int y0, int x1, int y1) {
  QImage* img = Target(dc);
  if (!img) return;
  // Pixels are written straight into the image from here on, so a painter open on it has to end
  // first.
  EndPainter(dc);
  WalkThinLine(dc, x0, y0, x1, y1, [&](int x, int y, unsigned rgb) { PlotRop2(dc, img, x, y, rgb); });
}

// A thin line on a scaled DC: the pixels the line covers in logical units,
// each drawn as the block of device pixels that logical pixel covers, so a
// scaled drawing keeps its shape (a one-unit line is one unit wide).
void DrawScaledThinLine(Dc& dc, int x0, int y0, int x1, int y1) {
  QImage* img = Target(dc);
  if (!img) return;
  EndPainter(dc);
  WalkThinLine(dc, x0, y0, x1, y1, [&](int x, int y, unsigned rgb) {
    // x and y are logical here, so dashes are counted in logical pixels too. At a scale of 2 with
    // no offset, logical pixel (3, 4) fills device columns 6 and 7 and rows 8 and 9.
    const RECT r = DeviceRect(dc, x, y, x + 1, y + 1);
    for (int py = r.top; py < r.bottom; ++py)
      for (int px = r.left; px < r.right; ++px)
        if (px >= 0 && py >= 0 && px < img->width() && py < img->height()) PlotRop2(dc, img, px, py, rgb);
  });
}

// The pen's width on the target: logical units scaled by the mapping; a
// width of 0 or 1 on an unscaled DC is the one-pixel cosmetic pen.
int DevicePenWidth(const Dc& dc) {
  const int w = dc.s.pen->penWidth;
  if (!Scaled(dc)) return w;
  return std::max(1, ScaleX(dc, std::max(1, w)));
}

// Serves what Qt draws: wide lines, ellipses and polygons. Thin lines and rectangles go through
// Rop2 instead. R2_COPYPEN has no case and takes the final return, where an opaque colour replaces
// the destination.
QPainter::CompositionMode CompositionFor(int rop2) {
  switch (rop2) {
    case R2_XORPEN:
      return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT:
      return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN:
      return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN:
      return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN:
      return QPainter::RasterOp_NotSource;
  }
  return QPainter::CompositionMode_SourceOver;
}

QBrush QtBrush(Dc& dc, const ObjectPtr& b) {
  if (!b || b->brushStyle == BS_NULL) return Qt::NoBrush;
  // A brush with a sysColor index looks its colour up at each use, so it follows a change of the
  // system colours; its own colour counts only when the index is negative.
  if (b->brushStyle == BS_SOLID)
    return QBrush(QColor::fromRgb(TargetColor(dc, b->sysColor >= 0 ? SysColor(b->sysColor) : b->color)));
  // Patterns and hatches: an 8 x 8 tile made of the DC colours.
  QImage tile(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned v;
      if (b->brushStyle == BS_HATCHED) {
        bool on = false;
        switch (b->hatch) {
          case HS_HORIZONTAL:
            on = y == 0;
            break;
          case HS_VERTICAL:
            on = x == 0;
            break;
          case HS_FDIAGONAL:
            on = x == y;
            break;
          case HS_BDIAGONAL:
            on = x + y == 7;
            break;
          case HS_CROSS:
            on = x == 0 || y == 0;
            break;
          case HS_DIAGCROSS:
            on = x == y || x + y == 7;
            break;
        }
        v = on ? TargetColor(dc, b->color) : TargetColor(dc, dc.s.bk);
      } else {
        unsigned p = b->pattern.pixel(x % b->pattern.width(), y % b->pattern.height()) & 0xFFFFFF;
        v = b->patternMono ? (p ? TargetColor(dc, dc.s.bk) : TargetColor(dc, dc.s.text))
                           : TargetColor(dc, PixelToColor(p));
      }
      tile.setPixel(x, y, 0xFF000000u | v);
    }
  QBrush brush(tile);
  // The tile is anchored at the DC origin plus the brush origin, not at each shape, so
  // neighbouring fills join without a seam. BrushPixel uses the same anchor, and the two must
  // agree for rectangles and ellipses to match.
  QPoint origin(dc.devOrigin.x + dc.s.brushOrg.x, dc.devOrigin.y + dc.s.brushOrg.y);
  brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
  return brush;
}

}  // namespace

unsigned ToMonoPixel(unsigned rgb) {
  // The largest sum is 765, and 382 is half of it, rounded down. Grey 0x808080 sums to 384 and
  // becomes white; 0x7F7F7F sums to 381 and becomes black, as does pure red with 255.
  unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum > 382 ? 0xFFFFFF : 0;  // the nearer of black and white
}

unsigned TargetColor(Dc& dc, COLORREF c) {
  unsigned rgb = ColorToPixel(c) & 0xFFFFFF;
  return TargetIsMono(dc) ? ToMonoPixel(rgb) : rgb;
}

// rgb must already fit the target, as TargetColor returns it, because nothing is converted here.
// The right and bottom edges of r are not filled.
void FillDeviceRect(Dc& dc, RECT r, unsigned rgb) {
  QImage* img = Target(dc);
  if (!img) return;
  const unsigned v = 0xFF000000u | rgb;
  for (const RECT& c : EffectiveClip(dc)) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) std::fill_n(Row(img, y) + i.left, i.right - i.left, v);
  }
}

// The brush's colour at a device pixel, as 0x00RRGGBB on the DC's target.
unsigned BrushPixel(Dc& dc, const ObjectPtr& b, int x, int y) {
  if (!b || b->brushStyle == BS_NULL) return TargetColor(dc, RGB(255, 255, 255));
  if (b->brushStyle == BS_SOLID) return TargetColor(dc, b->sysColor >= 0 ? SysColor(b->sysColor) : b->color);
  // The % operator keeps the sign of its left side, so 8 is added before the second one. At x 3
  // with an origin of 5 the difference is -2 and px becomes 6, a valid pattern column.
  int px = ((x - dc.devOrigin.x - dc.s.brushOrg.x) % 8 + 8) % 8;
  int py = ((y - dc.devOrigin.y - dc.s.brushOrg.y) % 8 + 8) % 8;
  // These tests repeat the ones in QtBrush, so a change to a hatch belongs in both places.
  if (b->brushStyle == BS_HATCHED) {
    bool on = false;
    switch (b->hatch) {
      case HS_HORIZONTAL:
        on = py == 0;
        break;
      case HS_VERTICAL:
        on = px == 0;
        break;
      case HS_FDIAGONAL:
        on = px == py;
        break;
      case HS_BDIAGONAL:
        on = px + py == 7;
        break;
      case HS_CROSS:
        on = px == 0 || py == 0;
        break;
      case HS_DIAGCROSS:
        on = px == py || px + py == 7;
        break;
    }
    return on ? TargetColor(dc, b->color) : TargetColor(dc, dc.s.bk);
  }
  const QImage& pat = b->pattern;
  if (pat.isNull()) return 0;
  unsigned p = pat.pixel(px % pat.width(), py % pat.height()) & 0xFFFFFF;
  // Monochrome patterns take the DC's colours: 0 the text colour, 1 the background colour.
  if (b->patternMono) return p ? TargetColor(dc, dc.s.bk) : TargetColor(dc, dc.s.text);
  return TargetIsMono(dc) ? ToMonoPixel(p) : p;
}

}  // namespace gdi

using namespace gdi;

// Declares dc in the calling function and returns ret when the handle is unknown. It expects a
// parameter called hdc and, being two statements, cannot be the body of an if without braces.
#define DC_OR(ret)        \
  Dc* dc = LookupDc(hdc); \
  if (!dc) return ret

// ---- Drawing -------------------------------------------------------------------

BOOL LineTo(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT a = ToDevice(*dc, dc->s.pos.x, dc->s.pos.y), b = ToDevice(*dc, x, y);
  const POINT from = dc->s.pos;
  // The position is kept in logical units and moves even for a PS_NULL pen, so a chain of LineTo
  // calls holds together whatever the pen.
  dc->s.pos = POINT{x, y};
  if (dc->s.pen->penStyle == PS_NULL) return TRUE;
  if (Scaled(*dc) && dc->s.pen->penWidth <= 1) {
    DrawScaledThinLine(*dc, from.x, from.y, x, y);
  } else if (dc->s.pen->penWidth <= 1) {
    DrawThinLine(*dc, a.x, a.y, b.x, b.y);
  } else if (QPainter* p = Painter(*dc)) {
    QPen pen(QColor::fromRgb(TargetColor(*dc, dc->s.pen->color)), DevicePenWidth(*dc), Qt::SolidLine,
             Qt::RoundCap);
    p->setPen(pen);
    p->setCompositionMode(CompositionFor(dc->s.rop2));
    p->drawLine(a.x, a.y, b.x, b.y);
  }
  Touch(*dc);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  POINT old;
  // LineTo carries the current position from point to point, so the old one is saved here and put
  // back at the end. Thin segments leave out their last point: the next segment plots the joint,
  // and the final point stays undrawn. Dashes start afresh in each segment.
  MoveToEx(hdc, points[0].x, points[0].y, &old);
  for (int i = 1; i < count; ++i) LineTo(hdc, points[i].x, points[i].y);
  MoveToEx(hdc, old.x, old.y, nullptr);
  return TRUE;
}

namespace {
// Rectangle passes useRop2 as true, so its fill obeys the DC's drawing mode; FillRect and
// FrameRect pass false and simply overwrite. A null brush leaves the pixels alone.
void FillWithBrush(Dc& dc, RECT r, const ObjectPtr& brush, bool useRop2) {
  if (!brush || brush->brushStyle == BS_NULL) return;
  QImage* img = Target(dc);
  if (!img) return;
  EndPainter(dc);
  if (brush->brushStyle == BS_SOLID && (!useRop2 || dc.s.rop2 == R2_COPYPEN)) {
    FillDeviceRect(dc, r, BrushPixel(dc, brush, 0, 0));
    return;
  }
  for (const RECT& c : EffectiveClip(dc)) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      unsigned* row = Row(img, y);
      for (int x = i.left; x < i.right; ++x) {
        unsigned v = BrushPixel(dc, brush, x, y);
        if (useRop2) v = Rop2(dc.s.rop2, v, row[x] & 0xFFFFFF) & 0xFFFFFF;
        if (TargetIsMono(dc)) v = ToMonoPixel(v);
        row[x] = 0xFF000000u | v;
      }
    }
  }
}
}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(FALSE);
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  const auto& pen = dc->s.pen;
  if (pen->penStyle == PS_NULL) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    FillWithBrush(*dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, dc->s.brush, true);
    Touch(*dc);
    return TRUE;
  }
  // On a scaled DC even a thin frame is a band of the unit's device width.
  const bool thinScaled = Scaled(*dc) && pen->penWidth <= 1;
  const int w = thinScaled ? std::max(1, ScaleX(*dc, 1)) : DevicePenWidth(*dc);
  // A wide pen is centred on the edge. For (10, 10, 50, 40) and a solid pen of width 3 on an
  // unscaled DC, in is 1 and outer is (9, 9, 51, 41): the left band covers columns 9 to 11, the
  // right one 48 to 50. inner is then (12, 12, 48, 38).
  const int in = pen->penStyle == PS_INSIDEFRAME || thinScaled ? 0 : w / 2;
  RECT outer{r.left - in, r.top - in, r.right - in + w - 1, r.bottom - in + w - 1};
  if (w <= 1 || thinScaled) outer = r;
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  FillWithBrush(*dc, inner, dc->s.brush, true);
  if (w <= 1) {
    // Each side leaves out its end point, where the next side starts. In a rectangle at least two
    // pixels each way a corner is thus plotted once, and an XOR pen does not cancel itself there.
    DrawThinLine(*dc, r.left, r.top, r.right - 1, r.top);
    DrawThinLine(*dc, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    DrawThinLine(*dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
    DrawThinLine(*dc, r.left, r.bottom - 1, r.left, r.top);
  } else {
    // The frame is painted as four filled bands, so clipping and drawing mode apply as in the
    // interior. The side bands leave out the rows of the top and bottom bands, which keeps corners
    // from being combined twice.
    auto solid = std::make_shared<Object>();
    solid->kind = Kind::Brush;
    solid->color = pen->color;
    FillWithBrush(*dc, RECT{outer.left, outer.top, outer.right, outer.top + w}, solid, true);
    FillWithBrush(*dc, RECT{outer.left, outer.bottom - w, outer.right, outer.bottom}, solid, true);
    FillWithBrush(*dc, RECT{outer.left, outer.top + w, outer.left + w, outer.bottom - w}, solid, true);
    FillWithBrush(*dc, RECT{outer.right - w, outer.top + w, outer.right, outer.bottom - w}, solid, true);
  }
  Touch(*dc);
  return TRUE;
}

namespace {
void SetupShapePainter(Dc& dc, QPainter* p) {
  const auto& pen = dc.s.pen;
  if (pen->penStyle == PS_NULL) {
    p->setPen(Qt::NoPen);
  } else {
    const int w = DevicePenWidth(dc);
    QPen q(QColor::fromRgb(TargetColor(dc, pen->color)), w <= 1 ? 0 : w);
    p->setPen(q);
  }
  p->setBrush(QtBrush(dc, dc.s.brush));
  p->setCompositionMode(CompositionFor(dc.s.rop2));
}
}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DC_OR(FALSE);
  RECT r = DeviceRect(*dc, left, top, right, bottom);
  QPainter* p = Painter(*dc);
  if (!p) return FALSE;
  SetupShapePainter(*dc, p);
  // Qt's outline reaches one pixel past the size it is given. Taking 1 off keeps a thin outline
  // inside the exclusive right and bottom: for (0, 0, 20, 10) the size is 19 x 9 and the outline
  // spans columns 0 to 19.
  p->drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
  Touch(*dc);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  DC_OR(FALSE);
  if (!points || count < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) {
    POINT d = ToDevice(*dc, points[i].x, points[i].y);
    poly << QPoint(d.x, d.y);
  }
  QPainter* p = Painter(*dc);
  if (!p) return FALSE;
  SetupShapePainter(*dc, p);
  // drawPolygon joins the last point to the first, so callers need not repeat it. The fill rule
  // matters only where edges cross or overlap.
  p->drawPolygon(poly, dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  Touch(*dc);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC_OR(0);
  auto b = LookupBrush(brush);
  if (!rect || !b) return 0;
  FillWithBrush(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), b, false);
  Touch(*dc);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC_OR(0);
  auto b = LookupBrush(brush);
  if (!rect || !b || IsRectEmpty(rect)) return 0;
  RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // One logical unit thick: one pixel unless the mapping scales.
  const int tx = ScaleX(*dc, 1), ty = ScaleY(*dc, 1);
  // The top and bottom bands run the full width and the side bands only between them. One pixel
  // thick, a frame of (0, 0, 10, 10) has rows 0 and 9, with rows 1 to 8 at the sides.
  FillWithBrush(*dc, RECT{r.left, r.top, r.right, r.top + ty}, b, false);
  FillWithBrush(*dc, RECT{r.left, r.bottom - ty, r.right, r.bottom}, b, false);
  FillWithBrush(*dc, RECT{r.left, r.top + ty, r.left + tx, r.bottom - ty}, b, false);
  FillWithBrush(*dc, RECT{r.right - tx, r.top + ty, r.right, r.bottom - ty}, b, false);
  Touch(*dc);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  // DSTINVERT uses neither brush nor source, so a second call with the same rectangle restores the
  // pixels.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

void FillSolidRect(HDC hdc, const RECT* rect, COLORREF color) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return;
  // The colour stays behind as the DC's background colour, so later hatches, monochrome patterns
  // and monochrome blits on this DC use it.
  dc->s.bk = color & 0xFFFFFF;
  FillDeviceRect(*dc, DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom),
                 TargetColor(*dc, color));
  Touch(*dc);
}

void FillSolidRect(HDC hdc, int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(hdc, &r, color);
}

void Draw3dRect(HDC hdc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(hdc, x, y, cx - 1, 1, topLeft);
  FillSolidRect(hdc, x, y, 1, cy - 1, topLeft);
  // A size of -1 names the column or row just before the far edge and relies on DeviceRect putting
  // the edges in order: with x 5 and cx 10 it is column 14. These two strips also hold the top
  // right and bottom left corners, which the first two leave out.
  FillSolidRect(hdc, x + cx, y, -1, cy, bottomRight);
  FillSolidRect(hdc, x, y + cy, cx, -1, bottomRight);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC_OR(CLR_INVALID);
  POINT p = ToDevice(*dc, x, y);
  if (!Target(*dc) || !InClip(*dc, p.x, p.y)) return CLR_INVALID;
  EndPainter(*dc);
  // The value stored is also the value returned, so on a monochrome target the caller gets black
  // or white whatever colour was asked for.
  unsigned v = TargetColor(*dc, color);
  Row(Target(*dc), p.y)[p.x] = 0xFF000000u | v;
  Touch(*dc);
  return PixelToColor(v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC_OR(CLR_INVALID);
  POINT p = ToDevice(*dc, x, y);
  if (!Target(*dc) || !InClip(*dc, p.x, p.y)) return CLR_INVALID;
  EndPainter(*dc);
  return PixelToColor(Row(Target(*dc), p.y)[p.x]);
}

// ---- Raster operations ---------------------------------------------------------

namespace {

// The documented ternary rule: bit (P<<2 | S<<1 | D) of the index gives the result bit.
inline unsigned Rop3(unsigned index, unsigned p, unsigned s, unsigned d) {
  switch (index) {
    case 0x00:
      return 0;
    case 0xFF:
      return 0xFFFFFF;
    case 0xCC:
      return s;
    case 0xF0:
      return p;
    case 0x55:
      return ~d & 0xFFFFFF;
    case 0x5A:
      return p ^ d;
    case 0x66:
      return s ^ d;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x33:
      return ~s & 0xFFFFFF;
  }
  // Each set bit i of the index adds the case where p, s and d match the three bits of i. For
  // 0x88, bits 3 and 7 are set: (~p & s & d) | (p & s & d), which is s & d, as in the direct case
  // above.
  unsigned r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((index >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

// The source matters when the result bits for S = 1 differ from those for S = 0, two places lower.
// For 0xCC this compares 0x33 with 0 and is true; for 0xF0 it compares 0x30 with 0x30 and is
// false.
bool RopUsesSource(unsigned index) {
  return ((index >> 2) & 0x33) != (index & 0x33);
}
bool RopUsesPattern(unsigned index) {
  return ((index >> 4) & 0x0F) != (index & 0x0F);
}

// A source image with the colour conversion the destination needs.
struct Source {
  // Borrowed: the image has to outlive the Blit call.
  const QImage* image = nullptr;
  bool mono = false;
  unsigned bkPixel = 0;  // the source DC's background colour, for colour-to-monochrome
};

// d is in device pixels, and nothing is drawn if it is empty. sx, sy, sw and sh are pixels of the
// source image, and a negative sw or sh mirrors. Without a source, s counts as 0. Pixels whose
// source position falls outside the source image keep their old value.
void Blit(Dc& dst, RECT d, const Source* src, int sx, int sy, int sw, int sh, DWORD rop) {
  QImage* img = Target(dst);
  if (!img) return;
  EndPainter(dst);
  const unsigned index = (rop >> 16) & 0xFF;
  const bool dstMono = TargetIsMono(dst);
  const bool usesPattern = RopUsesPattern(index);
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (dw <= 0 || dh <= 0) return;
  // Copy the source first when it is the destination, so overlapping blits read old pixels.
  QImage copy;
  const QImage* simg = src ? src->image : nullptr;
  if (simg == img) {
    copy = img->copy();
    simg = &copy;
  }
  const unsigned text = ColorToPixel(dst.s.text) & 0xFFFFFF, bk = ColorToPixel(dst.s.bk) & 0xFFFFFF;
  const bool solidPattern = dst.s.brush && dst.s.brush->brushStyle == BS_SOLID;
  const unsigned solidP = usesPattern && solidPattern ? BrushPixel(dst, dst.s.brush, 0, 0) : 0;
  const bool mirrorX = sw < 0, mirrorY = sh < 0;
  const int asw = std::abs(sw), ash = std::abs(sh);
  const int sourceWidth = simg ? simg->width() : 0, sourceHeight = simg ? simg->height() : 0;
  // Most blits are one to one: a source column then follows from the
  // destination column without a division, and a plain copy between colour
  // images is a copy of each row's run of pixels.
  const bool unscaledX = asw == dw, unscaledY = ash == dh;
  // Only the columns have to be one to one. The source row is picked before the copy, so a blit
  // stretched or flipped vertically can still take this path.
  const bool plainCopy = simg && index == 0xCC && !src->mono && !dstMono && unscaledX && !mirrorX;
  for (const RECT& c : EffectiveClip(dst)) {
    RECT i;
    if (!IntersectRect(&i, &d, &c)) continue;
    for (int y = i.top; y < i.bottom; ++y) {
      unsigned* row = Row(img, y);
      const unsigned* srow = nullptr;
      if (simg) {
        // Maps to a source row by integer division: 5 rows stretched over 10 give row 3 for offset
        // 7, or 5 - 1 - 3 = 1 when mirrored.
        const int oy = unscaledY ? y - d.top : ((y - d.top) * ash) / dh;
        const int syy = sy + (mirrorY ? ash - 1 - oy : oy);
        if (syy < 0 || syy >= sourceHeight) continue;
        srow = reinterpret_cast<const unsigned*>(simg->constScanLine(syy));
      }
      if (plainCopy) {
        // The columns whose source pixel lies in the source image.
        const int from = std::max<int>(i.left, d.left - sx), to = std::min<int>(i.right, d.left - sx + sourceWidth);
        // With d.left 10 and sx -3 the copy starts at column 13 and the shift is -13, so row[13]
        // takes srow[0].
        const int shift = sx - d.left;
        for (int x = from; x < to; ++x) row[x] = 0xFF000000u | (srow[x + shift] & 0xFFFFFFu);
        continue;
      }
      for (int x = i.left; x < i.right; ++x) {
        unsigned s = 0;
        if (srow) {
          const int ox = unscaledX ? x - d.left : ((x - d.left) * asw) / dw;
          const int sxx = sx + (mirrorX ? asw - 1 - ox : ox);
          if (sxx < 0 || sxx >= sourceWidth) continue;
          s = srow[sxx] & 0xFFFFFF;
          if (src->mono && !dstMono) {
            s = s ? bk : text;  // monochrome to colour: 1 the background colour, 0 the text colour
          } else if (!src->mono && dstMono) {
            s = s == src->bkPixel ? 0xFFFFFF : 0;  // colour to monochrome: the background colour is white
          }
        }
        unsigned p = usesPattern ? (solidPattern ? solidP : BrushPixel(dst, dst.s.brush, x, y)) : 0;
        unsigned v = Rop3(index, p, s, row[x] & 0xFFFFFF);
        if (dstMono) v = ToMonoPixel(v);
        row[x] = 0xFF000000u | v;
      }
    }
  }
  Touch(dst);
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DC_OR(FALSE);
  RECT d = DeviceRect(*dc, x, y, x + width, y + height);
  Blit(*dc, d, nullptr, 0, 0, 0, 0, rop);
  return TRUE;
}

BOOL StretchBlt(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  Dc* dst = LookupDc(dstDc);
  if (!dst) return FALSE;
  const unsigned index = (rop >> 16) & 0xFF;
  // Only the source size carries a flip into Blit, and two flips cancel out: width -20 with
  // srcWidth 20 makes srcWidth -20, while -20 with -20 makes it 20.
  RECT d = DeviceRect(*dst, x, y, x + width, y + height);
  // A negative destination size mirrors, as a negative source size does.
  if ((width < 0) != (srcWidth < 0))
    srcWidth = -std::abs(srcWidth);
  else
    srcWidth = std::abs(srcWidth);
  if ((height < 0) != (srcHeight < 0))
    srcHeight = -std::abs(srcHeight);
  else
    srcHeight = std::abs(srcHeight);
  // Operations such as PATCOPY or BLACKNESS run before srcDc is looked up, so it may be null for
  // them.
  if (!RopUsesSource(index)) {
    Blit(*dst, d, nullptr, 0, 0, 0, 0, rop);
    return TRUE;
  }
  Dc* src = LookupDc(srcDc);
  if (!src) return FALSE;
  QImage* simg = Target(*src);
  if (!simg) return FALSE;
  EndPainter(*src);
  POINT so = ToDevice(*src, srcX, srcY);
  Source s;
  s.image = simg;
  s.mono = TargetIsMono(*src);
  s.bkPixel = ColorToPixel(src->s.bk) & 0xFFFFFF;
  int sx = so.x, sy = so.y;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  // A monochrome source is left out because Blit still has to see its two values to map them to
  // the DC's colours. Mirrored sources and blits that shrink in neither direction take the plain
  // path below as well.
  if (dst->s.stretchMode == HALFTONE && !s.mono && srcWidth > 0 && srcHeight > 0 && dw > 0 && dh > 0 &&
      (dw < srcWidth || dh < srcHeight)) {
    // Shrinking in halftone mode: each destination pixel is the average of
    // the source pixels it covers, so thin lines stay visible.
    QImage part = simg->copy(sx, sy, srcWidth, srcHeight)
                      .scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    // The part already has the destination's size, so Blit copies it one to one from (0, 0).
    s.image = &part;
    Blit(*dst, d, &s, 0, 0, dw, dh, rop);
    return TRUE;
  }
  Blit(*dst, d, &s, sx, sy, srcWidth, srcHeight, rop);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// ---- DIBs ----------------------------------------------------------------------

namespace {

// Decodes an uncompressed DIB of 1, 4, 8, 24 or 32 bits into an image (top row first).
bool DecodeDib(const BITMAPINFO* info, const void* bits, QImage* out, bool* mono) {
  if (!info || !bits) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1) return false;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int w = h.biWidth, hh = std::abs(h.biHeight);
  if (w <= 0 || hh <= 0 || w > 32767 || hh > 32767) return false;
  const bool bottomUp = h.biHeight > 0;
  // The colour table follows the header (whatever its size) and holds biClrUsed entries, or all of them.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  const unsigned maxColors = bpp <= 8 ? 1u << bpp : 0;
  const unsigned colors = bpp <= 8 ? (h.biClrUsed && h.biClrUsed < maxColors ? h.biClrUsed : maxColors) : 0;
  // Rows are padded to whole 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16
  // bytes. The buffer must hold this many bytes for each row.
  const long stride = ((static_cast<long>(w) * bpp + 31) / 32) * 4;
  const auto* p = static_cast<const BYTE*>(bits);
  *out = QImage(w, hh, QImage::Format_RGB32);
  if (out->isNull()) return false;
  // An index past the table gives opaque black without a read: with biClrUsed 2 in a 4-bit DIB,
  // that is what pixel value 5 becomes.
  auto entry = [&](unsigned i) -> unsigned {
    if (i >= colors) return 0xFF000000u;
    return 0xFF000000u | (table[i].rgbRed << 16) | (table[i].rgbGreen << 8) | table[i].rgbBlue;
  };
  for (int row = 0; row < hh; ++row) {
    const BYTE* src = p + stride * row;
    unsigned* dst = reinterpret_cast<unsigned*>(out->scanLine(bottomUp ? hh - 1 - row : row));
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1:
          dst[x] = entry((src[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          dst[x] = entry((src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
          break;
        case 8:
          dst[x] = entry(src[x]);
          break;
        case 24:
          dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
          break;
        case 32:
          dst[x] = 0xFF000000u | (src[4 * x + 2] << 16) | (src[4 * x + 1] << 8) | src[4 * x];
          break;
      }
    }
  }
  if (mono) {
    *mono = bpp == 1 && colors == 2 && entry(0) == 0xFF000000u && entry(1) == 0xFFFFFFFFu;
  }
  return true;
}

}  // namespace

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
  Dc* dc = LookupDc(hdc);
  QImage img;
  // The decoded image has its top row first, so srcY is turned round for a bottom-up DIB: 100
  // rows, srcY 10 and srcHeight 30 start at row 60.
  if (!dc || !DecodeDib(info, bits, &img, nullptr)) return 0;
  // Source coordinates count from the bottom-left corner of a bottom-up DIB.
  int top = info->bmiHeader.biHeight > 0 ? img.height() - srcY - std::abs(srcHeight) : srcY;
  Source s;
  // mono stays false even for a 1-bit DIB, so its own colour table decides the colours and not the
  // DC's text and background colours.
  s.image = &img;
  RECT d = DeviceRect(*dc, x, y, x + width, y + height);
  int sw = ((width < 0) != (srcWidth < 0)) ? -std::abs(srcWidth) : std::abs(srcWidth);
  int sh = ((height < 0) != (srcHeight < 0)) ? -std::abs(srcHeight) : std::abs(srcHeight);
  Blit(*dc, d, &s, srcX, top, sw, sh, rop);
  return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info || startScan != 0) return 0;  // banded output is not used
  const int h = std::abs(info->bmiHeader.biHeight);
  // The rows have to come in one call; fewer than the DIB's height draws nothing and returns 0.
  if (static_cast<int>(scanLines) < h) return 0;
  return StretchDIBits(hdc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY)
             ? static_cast<int>(scanLines)
             : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT) {
  if (!header) return nullptr;
  HBITMAP h = CreateCompatibleBitmap(hdc, header->biWidth, std::abs(header->biHeight));
  if (!h || !(init & CBM_INIT)) return h;
  QImage img;
  if (!DecodeDib(info, bits, &img, nullptr)) {
    DeleteObject(h);
    return nullptr;
  }
  auto o = Lookup(h);
  // Blit takes any non-zero pixel of a monochrome source as 1, so a dark grey left here would
  // count as background.
  if (o->mono) {
    for (int yy = 0; yy < img.height(); ++yy)
      for (int xx = 0; xx < img.width(); ++xx)
        img.setPixel(xx, yy, 0xFF000000u | ToMonoPixel(img.pixel(xx, yy) & 0xFFFFFF));
  }
  o->image = img;
  return h;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT) {
  auto o = Lookup(bitmap);
  if (!o || o->kind != Kind::Bitmap || !info) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  const int w = o->image.width(), hh = o->image.height();
  // A bit count of 0 asks for the bitmap's format: the header is filled in, and the code goes on
  // with those values.
  if (h.biBitCount == 0) {
    h.biWidth = w;
    h.biHeight = hh;
    h.biPlanes = 1;
    h.biBitCount = o->mono ? 1 : 32;
    h.biCompression = BI_RGB;
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  if (h.biWidth != w || std::abs(h.biHeight) != hh) return 0;
  const long stride = ((static_cast<long>(w) * bpp + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(stride * hh);
  if (!bits) return hh;
  // Palettes: black and white for 1 bit, a grey ramp for 4 and 8 bits.
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + h.biSize);
  const int colors = bpp <= 8 ? 1 << bpp : 0;
  for (int i = 0; i < colors; ++i) {
    // The steps are 17 for 16 entries and 1 for 256, so at 8 bits the index is the grey itself.
    // info must have room for the whole table.
    BYTE v = static_cast<BYTE>(i * 255 / (colors - 1));
    table[i] = RGBQUAD{v, v, v, 0};
  }
  const bool bottomUp = h.biHeight > 0;
  // Bitmaps hold 32-bit pixels, read straight from their rows.
  const bool direct = o->image.format() == QImage::Format_RGB32 || o->image.format() == QImage::Format_ARGB32;
  auto* out = static_cast<BYTE*>(bits);
  UINT done = 0;
  // Scans count in stored order, so scan 0 of a bottom-up DIB is the bottom line. Output begins at
  // the start of the buffer whatever startScan is. Asking for 4 scans from scan 8 of a 10-row
  // bitmap returns 2.
  for (UINT row = startScan; row < startScan + scanLines && static_cast<int>(row) < hh; ++row, ++done) {
    const int yy = bottomUp ? hh - 1 - static_cast<int>(row) : static_cast<int>(row);
    BYTE* d = out + stride * (row - startScan);
    // The 1-bit and 4-bit cases only set bits, so the row must start as zeros; this also clears
    // the padding.
    std::memset(d, 0, static_cast<size_t>(stride));
    const auto* pixels = reinterpret_cast<const unsigned*>(o->image.constScanLine(yy));
    for (int x = 0; x < w; ++x) {
      unsigned p = direct ? pixels[x] : o->image.pixel(x, yy);
      unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      switch (bpp) {
        case 1:
          if ((r + g + b) > 382) d[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          break;
        case 4:
          // The weights add up to 100, so the grey stays within 0 to 255 and the index within 0 to
          // 15. Grey 128 gives 128 * 15 / 255 = 7, whose palette entry is 119.
          d[x / 2] |= static_cast<BYTE>(((r * 30 + g * 59 + b * 11) / 100 * 15 / 255) << (x % 2 ? 0 : 4));
          break;
        case 8:
          d[x] = static_cast<BYTE>((r * 30 + g * 59 + b * 11) / 100);
          break;
        case 24:
          d[3 * x] = static_cast<BYTE>(b);
          d[3 * x + 1] = static_cast<BYTE>(g);
          d[3 * x + 2] = static_cast<BYTE>(r);
          break;
        case 32:
          d[4 * x] = static_cast<BYTE>(b);
          d[4 * x + 1] = static_cast<BYTE>(g);
          d[4 * x + 2] = static_cast<BYTE>(r);
          break;
      }
    }
  }
  return static_cast<int>(done);
}
