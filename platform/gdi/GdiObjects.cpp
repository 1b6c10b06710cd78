// GDI objects: the handle table, stock objects, pens, brushes, fonts, bitmaps
// and regions.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace gdi {

// Keeps GDI objects in one handle-keyed table and implements the calls that create, select, query
// and delete them, together with the rectangle arithmetic behind regions. A create function fills
// an Object and passes it to Register; later calls turn the handle back into a shared pointer
// through Lookup, LookupBrush or Region. DC states hold shared pointers as well, and SelectObject
// keeps the count that DeleteObject checks before it drops a table entry. InitStock must run
// before g_stock or g_sysBrushes is read. The mutex is recursive, so code that already holds it
// can still call Register, HandleOf or Lookup.
std::recursive_mutex g_mutex;

namespace {

// Holds one reference per live handle. Erasing an entry ends the handle, but the object lives on
// while another shared pointer refers to it.
std::unordered_map<std::uintptr_t, ObjectPtr> g_objects;
// Starts far above the small COLOR_x + 1 values that LookupBrush treats as system colours, so the
// two ranges do not collide. It only counts up, so a deleted handle is not handed out again.
std::uintptr_t g_nextObject = 0x100000;
// Indexed by the stock constants. Indexes without an object stay null, and the slot after
// DEFAULT_GUI_FONT holds the default bitmap.
ObjectPtr g_stock[20];
ObjectPtr g_sysBrushes[kSysColorCount];

}  // namespace

HGDIOBJ Register(ObjectPtr o) {
  std::lock_guard lock(g_mutex);
  auto h = g_nextObject;
  g_nextObject += 4;
  // Written before the move below, which empties o. HandleOf relies on this field to find the
  // entry again.
  o->handle = h;
  g_objects[h] = std::move(o);
  return reinterpret_cast<HGDIOBJ>(h);
}

// The object's handle while the table holds it; null once it is deleted.
// SelectObject asks for every object it hands back, so this is a lookup, not
// a search of every object the program has made.
HGDIOBJ HandleOf(const ObjectPtr& o) {
  if (!o) return nullptr;
  std::lock_guard lock(g_mutex);
  auto it = g_objects.find(o->handle);
  // The pointer comparison makes sure the entry is this very object. One that was never registered
  // has handle 0, which the table does not contain.
  return it != g_objects.end() && it->second == o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr;
}

// Only marks the object as stock, which makes DeleteObject refuse it. Registering it is left to
// InitStock.
ObjectPtr MakeStock(Kind kind) {
  auto o = std::make_shared<Object>();
  o->kind = kind;
  o->stock = true;
  return o;
}

void InitStock() {
  // Makes repeated calls cheap, so each accessor can call InitStock first without caring who came
  // before.
  static bool done = false;
  if (done) return;
  done = true;
  auto brush = [](UINT style, COLORREF c) {
    auto o = MakeStock(Kind::Brush);
    o->brushStyle = style;
    o->color = c;
    return o;
  };
  auto pen = [](int style, COLORREF c) {
    auto o = MakeStock(Kind::Pen);
    o->penStyle = style;
    o->color = c;
    return o;
  };
  auto font = [](LONG height, const char* face) {
    auto o = MakeStock(Kind::Font);
    // A negative height asks for a character height, a positive one for a cell height that
    // includes internal leading.
    o->logFont.lfHeight = height;
    o->logFont.lfWeight = FW_NORMAL;
    std::strncpy(o->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return o;
  };
  g_stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  g_stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  g_stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  g_stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  g_stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_BRUSH] = brush(BS_NULL, 0);
  g_stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  g_stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  g_stock[NULL_PEN] = pen(PS_NULL, 0);
  g_stock[OEM_FIXED_FONT] = font(-12, "Courier New");
  g_stock[ANSI_FIXED_FONT] = font(-12, "Courier New");
  g_stock[ANSI_VAR_FONT] = font(-11, "MS Sans Serif");
  g_stock[SYSTEM_FONT] = font(-13, "MS Sans Serif");
  g_stock[DEFAULT_GUI_FONT] = font(-11, "MS Sans Serif");
  auto bitmap = MakeStock(Kind::Bitmap);
  bitmap->image = QImage(1, 1, QImage::Format_RGB32);
  bitmap->image.fill(0xFF000000u);
  bitmap->mono = true;
  g_stock[1 + DEFAULT_GUI_FONT] = bitmap;  // the 1 x 1 monochrome bitmap of new memory DCs
  // Stock objects need handles too: SelectObject returns the handle of what it replaces, and
  // callers pass that back to restore it.
  for (auto& s : g_stock)
    if (s) Register(s);
  for (int i = 0; i < kSysColorCount; ++i) {
    g_sysBrushes[i] = brush(BS_SOLID, 0);
    // The stored colour 0 is only a filler. Readers must check sysColor first and ask SysColor for
    // the current value, as GetObject does.
    g_sysBrushes[i]->sysColor = i;
    Register(g_sysBrushes[i]);
  }
}

ObjectPtr StockObjectPtr(int index) {
  InitStock();
  return index >= 0 && index < static_cast<int>(std::size(g_stock)) ? g_stock[index] : nullptr;
}

ObjectPtr DefaultBitmap() {
  InitStock();
  return g_stock[1 + DEFAULT_GUI_FONT];
}

// Regions as lists of non-overlapping rectangles.
std::vector<RECT> Subtract(const std::vector<RECT>& a, const RECT& b) {
  // Cuts b out of each rectangle, leaving up to four pieces. Taking {4,4,6,6} from {0,0,10,10}
  // gives {0,0,10,4} above, {0,6,10,10} below, {0,4,4,6} left and {6,4,10,6} right. The top and
  // bottom pieces span the full width and the side pieces only the height of the overlap, so the
  // pieces never overlap each other.
  std::vector<RECT> out;
  for (const RECT& r : a) {
    RECT i;
    if (!IntersectRect(&i, &r, &b)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  return out;
}

std::vector<RECT> Subtract(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = a;
  // Each pass cuts the pieces left by the previous one. An empty b returns a unchanged.
  for (const RECT& r : b) out = Subtract(out, r);
  return out;
}

std::vector<RECT> Intersect(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out;
  // Tests each pair. If neither input overlaps itself, the results cannot overlap either.
  for (const RECT& x : a)
    for (const RECT& y : b) {
      RECT i;
      if (IntersectRect(&i, &x, &y)) out.push_back(i);
    }
  return out;
}

std::vector<RECT> Union(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = a;
  // Adds only the part of b outside a, which keeps the list free of overlaps. With a = {0,0,10,10}
  // and b = {5,0,15,10}, the piece added is {10,0,15,10}.
  for (const RECT& r : Subtract(b, a)) out.push_back(r);
  return out;
}

RECT Box(const std::vector<RECT>& rects) {
  RECT box{};
  // UnionRect ignores an empty rectangle, so the zero starting box does not pull the result
  // towards 0,0. An empty list returns that zero box.
  for (const RECT& r : rects) UnionRect(&box, &box, &r);
  return box;
}

int Complexity(const std::vector<RECT>& rects) {
  // Judges by the number of entries, not the outline: a rectangle stored as two adjacent halves
  // counts as COMPLEXREGION.
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

ObjectPtr Lookup(HGDIOBJ handle) {
  std::lock_guard lock(g_mutex);
  auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  // Returns a shared pointer, so the object stays valid for the caller even if its handle is
  // deleted meanwhile.
  return it == g_objects.end() ? nullptr : it->second;
}

ObjectPtr LookupBrush(HBRUSH brush) {
  auto v = reinterpret_cast<std::uintptr_t>(brush);
  // Values from 1 to kSysColorCount are a colour index plus one, so 6 gives g_sysBrushes[5]. Zero
  // falls through to the table and finds nothing.
  if (v >= 1 && v <= static_cast<std::uintptr_t>(kSysColorCount)) {
    InitStock();
    return g_sysBrushes[v - 1];
  }
  auto o = Lookup(brush);
  return o && o->kind == Kind::Brush ? o : nullptr;
}

COLORREF SysColor(int index) {
  return GetSysColor(index);
}

}  // namespace gdi

using namespace gdi;

// ---- Objects -------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
  InitStock();
  // The upper bound keeps the default bitmap, one slot further on, out of reach of callers.
  if (index < 0 || index > DEFAULT_GUI_FONT || !g_stock[index]) return nullptr;
  return HandleOf(g_stock[index]);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Pen;
  o->penStyle = style;
  // Width 0 means the thinnest line, so it is stored as 1 pixel; negative widths end up the same.
  o->penWidth = std::max(1, width);
  // Drops the top byte of the COLORREF, leaving just the three colour channels.
  o->color = color & 0xFFFFFF;
  return static_cast<HPEN>(Register(o));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Only the x member of the width point counts; y is ignored.
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->brushStyle = BS_HATCHED;
  o->hatch = hatch;
  o->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto b = Lookup(bitmap);
  if (!b || b->kind != Kind::Bitmap || b->image.isNull()) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Brush;
  o->brushStyle = BS_PATTERN;
  // Copies at most the top left 8 x 8 pixels, so a 16 x 4 bitmap gives an 8 x 4 pattern. The brush
  // owns this copy, and the caller may delete the bitmap straight away.
  o->pattern = b->image.copy(0, 0, std::min(8, b->image.width()), std::min(8, b->image.height()));
  o->patternMono = b->mono;
  return static_cast<HBRUSH>(Register(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
      return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
      // For pattern brushes lbHatch carries a bitmap handle instead of a hatch index.
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL:
      // Hands out the shared stock brush, so a later DeleteObject on it returns FALSE and changes
      // nothing.
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  return nullptr;
}

HBRUSH GetSysColorBrush(int index) {
  InitStock();
  if (index < 0 || index >= kSysColorCount) return nullptr;
  return static_cast<HBRUSH>(HandleOf(g_sysBrushes[index]));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Font;
  o->logFont = *lf;
  // The caller's array may be filled to its last byte, so the terminator is forced here.
  o->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Register(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies one character less than the array holds; CreateFontIndirect sets the last byte.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {
HBITMAP NewBitmap(int width, int height, bool mono) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  auto o = std::make_shared<Object>();
  o->kind = Kind::Bitmap;
  // Monochrome bitmaps are stored with 32 bits per pixel too. Only the mono flag sets them apart,
  // so pixel code can share one row layout.
  o->image = QImage(width, height, QImage::Format_RGB32);
  if (o->image.isNull()) return nullptr;
  o->image.fill(0xFF000000u);
  o->mono = mono;
  return static_cast<HBITMAP>(Register(o));
}
}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  HBITMAP h = NewBitmap(width, height, bitsPerPixel == 1);
  // Without initial bits the bitmap stays black, as NewBitmap filled it.
  if (!h || !bits) return h;
  auto o = Lookup(h);
  const auto* p = static_cast<const BYTE*>(bits);
  if (bitsPerPixel == 1) {
    // Width 17 needs 3 bytes and is padded to 4: (17 + 15) / 16 = 2 words.
    const int stride = ((width + 15) / 16) * 2;  // rows of device bitmaps are word aligned
    for (int y = 0; y < height; ++y) {
      unsigned* row = Row(&o->image, y);
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit. Pixel 10 is in byte 1 and is shifted down by 7 -
        // 2 = 5.
        bool white = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
        row[x] = white ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
  } else {
    const int bpp = static_cast<int>(bitsPerPixel) / 8;
    // Rounds up to an even byte count: 3 pixels of 24 bits take 9 bytes and are padded to 10.
    const int stride = ((width * bpp + 1) / 2) * 2;
    for (int y = 0; y < height; ++y) {
      unsigned* row = Row(&o->image, y);
      for (int x = 0; x < width; ++x) {
        const BYTE* q = p + y * stride + x * bpp;
        // Source bytes run blue, green, red, so 10 20 30 in hex becomes 0xFF302010. A fourth byte
        // is skipped and alpha is set to opaque.
        row[x] = 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
      }
    }
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc* dc = LookupDc(hdc);
  // An unknown DC gives a colour bitmap rather than a failure.
  bool mono = dc && TargetIsMono(*dc);
  return NewBitmap(width, height, mono);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  // Tried first because a COLOR_x + 1 value is not in the table and Lookup alone would miss it.
  ObjectPtr o = LookupBrush(static_cast<HBRUSH>(object));
  if (!o) o = Lookup(object);
  if (!o) return nullptr;
  ObjectPtr* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      slot = &dc->s.pen;
      break;
    case Kind::Brush:
      slot = &dc->s.brush;
      break;
    case Kind::Font:
      slot = &dc->s.font;
      break;
    case Kind::Bitmap:
      if (dc->type != Dc::kMemory) return nullptr;
      // A bitmap can be selected into one memory DC at a time.
      if (o->selected > 0 && dc->s.bitmap != o && o != DefaultBitmap()) return nullptr;
      // The painter is tied to the old bitmap's image, so it has to end before the slot changes.
      EndPainter(*dc);
      slot = &dc->s.bitmap;
      // Clip data cached for the old bitmap carries the earlier version number, which no longer
      // matches.
      dc->clipVersion++;
      break;
    case Kind::Region: {
      // A region is not kept in a slot and its selection count is untouched. The return value is
      // the region's complexity, not a previous handle.
      SelectClipRgn(hdc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(Complexity(o->rects)));
    }
  }
  // Keeps the previous object alive past the assignment. Counting it down before counting the new
  // one up leaves the count unchanged when both are the same object.
  ObjectPtr old = *slot;
  if (old) old->selected--;
  *slot = o;
  o->selected++;
  return HandleOf(old);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return HandleOf(dc->s.pen);
    case OBJ_BRUSH:
      return HandleOf(dc->s.brush);
    case OBJ_FONT:
      return HandleOf(dc->s.font);
    case OBJ_BITMAP:
      return HandleOf(dc->s.bitmap);
  }
  return nullptr;
}

DWORD GetObjectType(HGDIOBJ object) {
  // Looks only in the table, so a COLOR_x + 1 value gives 0 here although SelectObject accepts it.
  auto o = Lookup(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Region:
      return OBJ_REGION;
  }
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto o = Lookup(object);
  // Refuses stock objects and objects selected into a DC, so callers must select something else
  // back before deleting.
  if (!o || o->stock || o->selected > 0) return FALSE;
  std::lock_guard lock(g_mutex);
  g_objects.erase(reinterpret_cast<std::uintptr_t>(object));
  return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  auto o = LookupBrush(static_cast<HBRUSH>(object));
  if (!o) o = Lookup(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Bitmap: {
      // In each case below, a null buffer asks for the size needed, and a buffer that is too small
      // returns 0 with nothing written.
      if (!out) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      BITMAP bm;
      bm.bmWidth = o->image.width();
      bm.bmHeight = o->image.height();
      bm.bmBitsPixel = o->mono ? 1 : 32;
      // Matches the row size CreateBitmap expects: a monochrome width of 17 gives 4 bytes, a
      // colour width of 17 gives 68.
      bm.bmWidthBytes = o->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      std::memcpy(out, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case Kind::Font:
      if (!out) return sizeof(LOGFONT);
      if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
      std::memcpy(out, &o->logFont, sizeof(LOGFONT));
      return sizeof(LOGFONT);
    case Kind::Brush: {
      if (!out) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb;
      lb.lbStyle = o->brushStyle;
      // A system colour brush stores 0 as its own colour, so the current table entry is reported
      // instead.
      lb.lbColor = o->sysColor >= 0 ? SysColor(o->sysColor) : o->color;
      lb.lbHatch = static_cast<ULONG_PTR>(o->hatch);
      std::memcpy(out, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
      if (!out) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      LOGPEN lp;
      lp.lopnStyle = static_cast<UINT>(o->penStyle);
      lp.lopnWidth.x = o->penWidth;
      lp.lopnColor = o->color;
      std::memcpy(out, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case Kind::Region:
      return 0;
  }
  return 0;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
  auto o = Lookup(bitmap);
  if (!o || o->kind != Kind::Bitmap || !bits || count <= 0) return 0;
  auto* out = static_cast<BYTE*>(bits);
  const int w = o->image.width(), h = o->image.height();
  LONG written = 0;
  if (o->mono) {
    const int stride = ((w + 15) / 16) * 2;
    // Bits are only ever set below, so the bytes must start at zero. This also clears the padding
    // at the end of rows.
    std::memset(out, 0, static_cast<size_t>(std::min<LONG>(count, stride * h)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        LONG at = y * stride + x / 8;
        // Offsets never decrease in this scan, so the first one past the buffer means the buffer
        // is full.
        if (at >= count) return count;
        if (o->image.pixel(x, y) & 0xFFFFFF) out[at] |= static_cast<BYTE>(0x80 >> (x % 8));
        written = std::max(written, at + 1);
      }
    // Counts row padding as well: an 8 x 2 bitmap returns 4 bytes although only 2 carry pixels.
    return std::min<LONG>(count, stride * h);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned p = o->image.pixel(x, y);
      for (int k = 0; k < 4; ++k) {
        if (written >= count) return written;
        // Writes blue, green, red and then 0 in place of alpha, an order CreateBitmap reads back
        // at 32 bits per pixel.
        out[written++] = static_cast<BYTE>(k == 3 ? 0 : (p >> (8 * k)) & 0xFF);
      }
    }
  return written;
}

// ---- Regions -------------------------------------------------------------------

namespace {
ObjectPtr Region(HRGN h) {
  auto o = Lookup(h);
  // Treats a handle of another kind like an unknown one, so region calls need just one null check.
  return o && o->kind == Kind::Region ? o : nullptr;
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::Region;
  // Sorts the corners, so (10, 10, 0, 0) gives the same region as (0, 0, 10, 10). A rectangle
  // without area leaves the list empty, which Complexity reports as NULLREGION.
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!IsRectEmpty(&r)) o->rects.push_back(r);
  return static_cast<HRGN>(Register(o));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = Region(dst), ra = Region(a), rb = Region(b);
  // RGN_COPY does not use b, so a null handle is fine there. On ERROR the destination keeps its
  // old contents.
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // Built apart from the inputs, because dst may be the same region as a or b.
  std::vector<RECT> r;
  switch (mode) {
    case RGN_AND:
      r = Intersect(ra->rects, rb->rects);
      break;
    case RGN_OR:
      r = Union(ra->rects, rb->rects);
      break;
    case RGN_XOR:
      // The two differences have no area in common, so joining them yields exactly what lies in
      // one region but not both.
      r = Union(Subtract(ra->rects, rb->rects), Subtract(rb->rects, ra->rects));
      break;
    case RGN_DIFF:
      r = Subtract(ra->rects, rb->rects);
      break;
    case RGN_COPY:
      r = ra->rects;
      break;
    default:
      return ERROR;
  }
  d->rects = std::move(r);
  return Complexity(d->rects);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto o = Region(region);
  if (!o) return FALSE;
  o->rects.clear();
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!IsRectEmpty(&r)) o->rects.push_back(r);
  return TRUE;
}

int GetRgnBox(HRGN region, RECT* rect) {
  auto o = Region(region);
  if (!o) return ERROR;
  if (rect) *rect = Box(o->rects);
  return Complexity(o->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto o = Region(region);
  if (!o) return FALSE;
  // PtInRect leaves out the right and bottom edges, so a point on the seam of two adjacent
  // rectangles belongs to only one.
  for (const RECT& r : o->rects)
    if (PtInRect(&r, POINT{x, y})) return TRUE;
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Region(a), rb = Region(b);
  if (!ra || !rb) return FALSE;
  // Compares area, not lists: {0,0,10,10} equals {0,0,5,10} plus {5,0,10,10}, since nothing
  // remains in either direction.
  return Subtract(ra->rects, rb->rects).empty() && Subtract(rb->rects, ra->rects).empty();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto o = Region(region);
  if (!o) return ERROR;
  // Moving each rectangle by the same amount keeps them from overlapping.
  for (RECT& r : o->rects) OffsetRect(&r, dx, dy);
  return Complexity(o->rects);
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto o = Region(region);
  if (!o) return FALSE;
  // The rectangles do not overlap, so no part of the region is filled twice.
  for (const RECT& r : o->rects) FillRect(hdc, &r, brush);
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  if (!IsWindow(hwnd)) return 0;
  auto o = Region(region);
  // A null region removes the window's shape, while a non-null handle that is no region is an
  // error.
  if (region && !o) return 0;
  if (o) {
    SetWindowShape(hwnd, o->rects.data(), static_cast<int>(o->rects.size()), true, redraw);
    // The caller must not use the handle after success. The local pointer keeps the rectangles
    // alive until this function returns.
    DeleteObject(region);  // the window owns it now
  } else {
    SetWindowShape(hwnd, nullptr, 0, false, redraw);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  auto o = Region(region);
  if (!o) return ERROR;
  std::vector<RECT> rects;
  // Without a shape to report, the function returns ERROR and leaves the caller's region as it
  // was.
  if (!GetWindowShape(hwnd, [&](const RECT& r) { rects.push_back(r); })) return ERROR;
  o->rects = rects;
  return Complexity(rects);
}

// ---- Drag feedback brush and font enumeration ------------------------------------

HBRUSH GetHalftoneBrush() {
  // Built on the first call and shared afterwards, so callers get the same handle each time.
  static HBRUSH brush = [] {
    // An 8 pixel row takes a whole word, ((8 + 15) / 16) * 2 = 2 bytes, so the second byte of each
    // pair is padding.
    const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(pattern);
    // The brush already has its own copy of the pixels.
    DeleteObject(pattern);
    if (auto o = Lookup(b)) o->stock = true;  // shared: never deleted
    return b;
  }();
  return brush;
}

int EnumFontFamiliesEx(HDC hdc, const LOGFONT* font, FONTENUMPROC proc, LPARAM lParam, DWORD) {
  if (!proc) return 0;
  static const char* const kFaces[] = {"Arial", "Courier New", "MS Sans Serif", "Tahoma", "Times New Roman"};
  std::string wanted = font ? font->lfFaceName : "";
  // Both names are lowered before comparing, so the match ignores case. An empty name lists each
  // face in the table.
  for (char& c : wanted) c = Cp1252ToLower(c);
  int result = 1;
  for (const char* face : kFaces) {
    std::string lower = face;
    for (char& c : lower) c = Cp1252ToLower(c);
    if (!wanted.empty() && wanted != lower) continue;
    LOGFONT lf = font ? *font : LOGFONT{};
    // Clears the template's name completely, including the last byte, which strncpy does not
    // reach.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    if (lf.lfHeight == 0) lf.lfHeight = -11;
    // Measures in a separate memory DC, so the caller's DC keeps its own font.
    HDC mem = CreateCompatibleDC(hdc);
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(mem, f);
    TEXTMETRIC tm;
    GetTextMetrics(mem, &tm);
    // The old font must go back first, because DeleteObject refuses a font that is still selected.
    SelectObject(mem, old);
    DeleteObject(f);
    DeleteDC(mem);
    // Both structures are locals of this pass, so the callback must copy what it wants to keep.
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    // A zero from the callback stops the listing and becomes the return value. If no face matches,
    // the result stays 1.
    if (!result) break;
  }
  return result;
}
