#include "uitoolkit/core/ToolkitCursors.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/gdi/Icon.h"

namespace {

constexpr int kSize = 32;

// 'X' black, 'o' white, '.' transparent.
class Canvas {
 public:
  Canvas() { m_rows.fill(std::string(kSize, '.')); }
  void Put(int x, int y, char c) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) m_rows[y][x] = c;
  }
  char At(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize ? m_rows[y][x] : '.'; }
  void Picture(int x0, int y0, std::initializer_list<const char*> rows) {
    int y = y0;
    for (const char* row : rows) {
      for (int x = 0; row[x]; ++x)
        if (row[x] != ' ') Put(x0 + x, y, row[x]);
      ++y;
    }
  }
  void Fill(int l, int t, int r, int b, char c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Put(x, y, c);
  }
  // A white rim around every black pixel that touches a transparent one.
  void Outline() {
    Canvas copy = *this;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (copy.At(x, y) != '.') continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (copy.At(x + dx, y + dy) == 'X') Put(x, y, 'o');
      }
  }

 private:
  std::array<std::string, kSize> m_rows;
};

void Arrow(Canvas& c) {
  c.Picture(0, 0, {"X", "XX", "XoX", "XooX", "XoooX", "XooooX", "XoooooX", "XooooooX", "XoooooooX", "XooooooooX",
                   "XoooooooooX", "XooooooXXXXX", "XoooXooX", "XooX XooX", "XoX  XooX", "XX    XooX",
                   "X     XooX", "       XooX", "       XooX", "        XX"});
}

void Page(Canvas& c) {
  c.Fill(9, 19, 20, 30, 'X');
  c.Fill(10, 20, 19, 29, 'o');
}

// A 9 x 9 box at (x, y) with a plus or a cross.
void MarkBox(Canvas& c, int x, int y, bool plus) {
  c.Fill(x, y, x + 9, y + 9, 'X');
  c.Fill(x + 1, y + 1, x + 8, y + 8, 'o');
  for (int i = 2; i <= 6; ++i) {
    if (plus) {
      c.Put(x + 4, y + i, 'X');
      c.Put(x + i, y + 4, 'X');
    } else {
      c.Put(x + i, y + i, 'X');
      c.Put(x + 8 - i, y + i, 'X');
    }
  }
}

void Hand(Canvas& c) {
  c.Picture(6, 0, {"     XX", "    XooX", "    XooX", "    XooX", "    XooX", "    XooXXX", "    XooXooXXX",
                   "    XooXooXooXX", " XX XooXooXooXoX", "XooXXooooooooXoX", "XoooXooooooooooX",
                   " XooXoooooooooX", "  XoXoooooooooX", "  XooooooooooX", "   XoooooooooX", "   XooooooooX",
                   "    XoooooooX", "    XoooooooX", "    XXXXXXXXX"});
}

// A ring with a slash, centred at (cx, cy).
void NoEntry(Canvas& c, int cx, int cy) {
  for (int y = -6; y <= 6; ++y)
    for (int x = -6; x <= 6; ++x) {
      const double d = std::sqrt(static_cast<double>(x * x + y * y));
      if (d > 6.3) continue;
      const bool ring = d >= 4.0;
      const bool slash = std::abs(x - y) <= 1 && d < 4.5;
      c.Put(cx + x, cy + y, ring || slash ? 'X' : 'o');
    }
}

// Two bars across the middle with arrows pointing away from them, left-right
// (or up-down when transposed).
void Split(Canvas& c, bool upDown) {
  const int m = kSize / 2;
  auto put = [&](int along, int across) { upDown ? c.Put(across, along, 'X') : c.Put(along, across, 'X'); };
  for (int a = m - 9; a < m + 9; ++a) {  // the two bars
    put(m - 2, a);
    put(m + 1, a);
  }
  for (int side : {-1, 1}) {
    for (int i = 3; i <= 11; ++i) {  // the shaft
      put(m + side * i - (side < 0 ? 1 : 0), m - 1);
      put(m + side * i - (side < 0 ? 1 : 0), m);
    }
    for (int i = 0; i < 4; ++i) {  // the head
      const int x = m + side * (11 - i) - (side < 0 ? 1 : 0);
      for (int a = m - 1 - i; a <= m + i; ++a) put(x, a);
    }
  }
  c.Outline();
}

HCURSOR Make(const Canvas& c, int hotX, int hotY) {
  // The mask is white where the screen shows through ('.'); the picture is
  // white where the cursor is white ('o'). Both are made from their bits:
  // mask rows are word aligned, leftmost pixel in the high bit; picture
  // pixels are blue, green, red and an unused byte.
  constexpr int kMaskStride = (kSize + 15) / 16 * 2;
  std::array<BYTE, kMaskStride * kSize> maskBits{};
  std::array<DWORD, kSize * kSize> colorBits{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const auto row = static_cast<size_t>(y), column = static_cast<size_t>(x);
      if (c.At(x, y) == '.') maskBits[row * kMaskStride + column / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      if (c.At(x, y) == 'o') colorBits[row * kSize + column] = 0x00FFFFFFu;
    }
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, maskBits.data());
  HBITMAP color = CreateBitmap(kSize, kSize, 1, 32, colorBits.data());
  HCURSOR cursor = nullptr;
  if (mask && color) {
    ICONINFO info;
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(hotX);
    info.yHotspot = static_cast<DWORD>(hotY);
    info.hbmMask = mask;
    info.hbmColor = color;
    cursor = reinterpret_cast<HCURSOR>(CreateIconIndirect(&info));
  }
  if (mask) DeleteObject(mask);
  if (color) DeleteObject(color);
  return cursor;
}

}  // namespace

HCURSOR LoadToolkitCursor(HINSTANCE /*module*/, UINT id) {
  Canvas c;
  switch (id) {
    case kIdcDragCopy:
    case kIdcDragMove:
    case kIdcDragNone:
      Page(c);
      Arrow(c);
      if (id != kIdcDragMove) MarkBox(c, 19, 22, id == kIdcDragCopy);
      return Make(c, 0, 0);
    case kIdcHand:
    case kIdcHandNone:
      Hand(c);
      if (id == kIdcHandNone) NoEntry(c, 23, 24);
      return Make(c, 11, 0);
    case kIdcSplitHorz:
    case kIdcSplitVert:
      Split(c, id == kIdcSplitVert);
      return Make(c, kSize / 2, kSize / 2);
    default:
      return nullptr;
  }
}
