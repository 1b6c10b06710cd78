/*
 * Checks the drawing layer pixel by pixel: blits and their raster operations, conversions between
 * one-bit and colour bitmaps, brushes, pens, clipping, DIBs, edges, regions and the system tables.
 * Most tests draw into a MemDc, a small off-screen bitmap, and compare GetPixel with a value
 * worked out by hand or by a rule written in the test. Dib builds the packed input for the DIB
 * tests in memory. System colours and metrics are shared by the whole process, so the test that
 * changes them resets them before and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemTables.h"

namespace {

// A memory DC with a colour bitmap of the given size, deleted at the end.
struct MemDc {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  // With mono set the bitmap has one bit per pixel, which makes blits to and from it convert
  // through the text and background colours.
  MemDc(int w, int h, bool mono = false) {
    bmp = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
  }
  // The bitmap must leave the DC before it is deleted, so the old one is selected back first.
  ~MemDc() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // The rectangle is larger than the bitmaps used here; drawing is cut off at their edges. A clip
  // set on the DC limits the fill as well.
  void Fill(COLORREF c) {
    RECT r{0, 0, 1000, 1000};
    FillSolidRect(dc, &r, c);
  }
};

COLORREF Grey(unsigned v) { return RGB(v, v, v); }

// With P = F0, S = CC and D = AA in every channel, each bit of the result
// holds one row of the truth table; the expected values come from the
// documented boolean expressions.
TEST(Raster, TernaryRopsFollowTheirBooleanExpressions) {
  const unsigned P = 0xF0, S = 0xCC, D = 0xAA;
  // The result byte is also bits 16 to 23 of the operation code. For PSDPxax: AA ^ F0 = 5A, 5A &
  // CC = 48, 48 ^ F0 = B8, the B8 in 0x00B8074A.
  struct Case {
    const char* name;
    DWORD rop;
    unsigned expected;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCAND", SRCAND, S & D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & (~D & 0xFF)},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFF},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & 0xFF},
      {"MERGECOPY", MERGECOPY, P & S},
      {"MERGEPAINT", MERGEPAINT, (~S & 0xFF) | D},
      {"PATCOPY", PATCOPY, P},
      {"PATPAINT", PATPAINT, P | (~S & 0xFF) | D},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, ~D & 0xFF},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFF},
      {"PSDPxax", 0x00B8074A, ((D ^ P) & S) ^ P},
  };
  MemDc src(3, 2), dst(3, 2);
  src.Fill(Grey(S));
  HBRUSH pat = CreateSolidBrush(Grey(P));
  // The pattern operand comes from the brush selected into the destination DC, not from an
  // argument of BitBlt.
  HGDIOBJ oldBrush = SelectObject(dst.dc, pat);
  for (const auto& c : cases) {
    // The previous operation overwrote the destination, so D has to be put back before the next
    // one.
    dst.Fill(Grey(D));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, c.rop));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dst.dc, x, y), Grey(c.expected)) << c.name << " " << x << "," << y;
  }
  SelectObject(dst.dc, oldBrush);
  DeleteObject(pat);
}

// Each destination pixel inside the blit, the clip and reach of the source
// takes the operation of its own source pixel and its old value; every other
// pixel keeps its old value. Sources that hang over the source image's edges,
// clips, mirrors and a blit of a DC onto itself are each compared with that rule.
TEST(Raster, BlitsTakeEachPixelFromItsOwnSourcePixel) {
  constexpr int kSw = 8, kSh = 6, kDw = 12, kDh = 10;
  // Within a picture no two pixels have the same colour, and the two pictures share none (blue 7
  // with red at most 145, against red 200). A pixel fetched from the wrong place therefore shows
  // up as a mismatch.
  auto source = [](int x, int y) { return RGB(x * 20 + 5, y * 30 + 3, 7); };
  auto old = [](int x, int y) { return RGB(200, x * 9, y * 11); };
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy, sw, sh;
    DWORD rop;
    RECT clip;  // empty: none
    bool self;  // the destination DC is its own source
  } cases[] = {
      {"copy inside", 2, 1, 5, 4, 1, 1, 5, 4, SRCCOPY, {}, false},
      {"copy over the source's right and bottom edges", 3, 2, 8, 7, 4, 2, 8, 7, SRCCOPY, {}, false},
      {"copy from left of and above the source", 1, 1, 6, 5, -2, -1, 6, 5, SRCCOPY, {}, false},
      {"copy past the destination's edges", -2, -1, 16, 14, 0, 0, 16, 14, SRCCOPY, {}, false},
      {"copy into a clip", 0, 0, 8, 6, 0, 0, 8, 6, SRCCOPY, {2, 1, 5, 9}, false},
      {"invert over the source's edge", 4, 3, 7, 5, 3, 2, 7, 5, SRCINVERT, {}, false},
      {"and into a clip from outside the source", 2, 2, 6, 6, -1, 1, 6, 6, SRCAND, {3, 0, 12, 5}, false},
      {"mirrored copy", 2, 1, 5, 4, 1, 1, -5, 4, SRCCOPY, {}, false},
      {"copy onto itself, overlapping", 3, 2, 6, 5, 1, 1, 6, 5, SRCCOPY, {}, true},
  };
  MemDc src(kSw, kSh);
  for (int y = 0; y < kSh; ++y)
    for (int x = 0; x < kSw; ++x) SetPixel(src.dc, x, y, source(x, y));
  for (const Case& c : cases) {
    // A fresh bitmap for the case, so neither pixels nor a clip carry over from the one before.
    MemDc dst(kDw, kDh);
    for (int y = 0; y < kDh; ++y)
      for (int x = 0; x < kDw; ++x) SetPixel(dst.dc, x, y, old(x, y));
    // An empty clip in the table means no clip. Intersecting with it would instead shut out all
    // drawing.
    if (c.clip.right > c.clip.left) IntersectClipRect(dst.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, c.self ? dst.dc : src.dc, c.sx, c.sy, c.sw, c.sh, c.rop)) << c.name;
    // GetPixel answers CLR_INVALID outside the clip, so the clip has to go before the pixels are
    // compared.
    SelectClipRgn(dst.dc, nullptr);
    const int width = c.self ? kDw : kSw, height = c.self ? kDh : kSh;
    for (int y = 0; y < kDh; ++y)
      for (int x = 0; x < kDw; ++x) {
        COLORREF want = old(x, y);
        const bool inBlit = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const bool inClip = c.clip.right <= c.clip.left ||
                            (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
        const int ox = x - c.x;
        // A negative source width reads the columns backwards. In the mirrored case sx = 1 and sw
        // = -5, so the first column comes from 1 + 5 - 1 - 0 = 5 and the last, ox = 4, from column
        // 1.
        const int fromX = c.sx + (c.sw < 0 ? -c.sw - 1 - ox : ox), fromY = c.sy + y - c.y;
        if (inBlit && inClip && fromX >= 0 && fromX < width && fromY >= 0 && fromY < height) {
          // For the blit onto itself the expected colour comes from the picture before the blit.
          // An implementation that read pixels it had already overwritten in the overlap would
          // fail here.
          const COLORREF s = c.self ? old(fromX, fromY) : source(fromX, fromY);
          // The last branch stands for SRCAND; a case with another operation needs its own branch.
          want = c.rop == SRCCOPY ? s : c.rop == SRCINVERT ? (s ^ want) & 0xFFFFFF : s & want;
        }
        EXPECT_EQ(GetPixel(dst.dc, x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(Raster, MonochromeSourceTakesTheDestinationTextAndBackgroundColours) {
  MemDc mono(4, 1, true);
  // Black gives 0 bits and the white pixels set next give 1 bits, so the row reads 0, 1, 0, 1.
  mono.Fill(RGB(0, 0, 0));
  SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
  SetPixel(mono.dc, 3, 0, RGB(255, 255, 255));
  MemDc colour(4, 1);
  colour.Fill(RGB(9, 9, 9));
  SetTextColor(colour.dc, RGB(255, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 255));
  BitBlt(colour.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(255, 0, 0));  // 0 bits: text colour
  EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(0, 0, 255));  // 1 bits: background colour
  EXPECT_EQ(GetPixel(colour.dc, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(colour.dc, 3, 0), RGB(0, 0, 255));
  // The classic transparent blit: a mask ANDed in, then the image ORed.
  colour.Fill(RGB(0x40, 0x80, 0xC0));
  // With black text and white background the mask's 0 bits become 000000 and its 1 bits FFFFFF, so
  // the AND clears the first and keeps the second.
  SetTextColor(colour.dc, RGB(0, 0, 0));
  SetBkColor(colour.dc, RGB(255, 255, 255));
  BitBlt(colour.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCAND);
  EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(0x40, 0x80, 0xC0));
}

TEST(Raster, ColourSourceToMonochromeMakesTheSourceBackgroundWhite) {
  MemDc colour(3, 1);
  colour.Fill(RGB(255, 0, 255));
  SetPixel(colour.dc, 1, 0, RGB(10, 20, 30));
  SetPixel(colour.dc, 2, 0, RGB(255, 255, 255));
  // The source DC's background colour decides which pixels turn white, so it is set on colour and
  // not on mono.
  SetBkColor(colour.dc, RGB(255, 0, 255));
  MemDc mono(3, 1, true);
  BitBlt(mono.dc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono.dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mono.dc, 2, 0), RGB(0, 0, 0));  // white but not the background colour
}

TEST(Raster, MonochromePatternBrushUsesTheDcColoursAndTilesFromTheOrigin) {
  // Rows of device bitmaps are padded to 16 bits: each row is two bytes, leftmost pixel in the high bit.
  const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};  // checkerboard
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(bits);
  MemDc dc(16, 2);
  // The brush holds only bits; its colours come from the DC it draws on. 0 bits take the text
  // colour and 1 bits the background colour.
  SetTextColor(dc.dc, RGB(1, 2, 3));
  SetBkColor(dc.dc, RGB(200, 201, 202));
  RECT r{0, 0, 16, 2};
  // The 16-pixel width holds two copies of the 8-pixel pattern, so the loop also checks that the
  // second tile joins the first.
  FillRect(dc.dc, &r, brush);
  for (int x = 0; x < 16; ++x) {
    const bool set = ((x % 8) % 2) == 0;  // 0xAA: bits 7, 5, 3, 1 of the first row
    EXPECT_EQ(GetPixel(dc.dc, x, 0), set ? RGB(200, 201, 202) : RGB(1, 2, 3)) << x;
    EXPECT_EQ(GetPixel(dc.dc, x, 1), set ? RGB(1, 2, 3) : RGB(200, 201, 202)) << x;
  }
  // PATINVERT twice gives the destination back (the drag-rectangle feedback).
  HGDIOBJ old = SelectObject(dc.dc, brush);
  dc.Fill(RGB(50, 60, 70));
  PatBlt(dc.dc, 0, 0, 16, 2, PATINVERT);
  // Makes sure the first pass changed something; otherwise the check after the second would pass
  // with no drawing at all.
  EXPECT_NE(GetPixel(dc.dc, 0, 0), RGB(50, 60, 70));
  PatBlt(dc.dc, 0, 0, 16, 2, PATINVERT);
  EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(50, 60, 70));
  SelectObject(dc.dc, old);
  DeleteObject(brush);
  DeleteObject(bits);
}

TEST(Raster, LinesExcludeTheirEndPointAndRectanglesTheirRightAndBottom) {
  MemDc dc(10, 10);
  dc.Fill(RGB(255, 255, 255));
  MoveToEx(dc.dc, 1, 1, nullptr);
  LineTo(dc.dc, 5, 1);
  EXPECT_EQ(GetPixel(dc.dc, 4, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 5, 1), RGB(255, 255, 255));
  POINT pos;
  // The current position moves to the end point even though that pixel is not drawn, so a
  // following LineTo would start there.
  GetCurrentPositionEx(dc.dc, &pos);
  EXPECT_EQ(pos.x, 5);
  dc.Fill(RGB(255, 255, 255));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc.dc, red);
  // The outline runs along 2 and 5, since 6 is excluded, and the brush fills 3 to 4. Each probe
  // sits on the border, inside or just outside.
  Rectangle(dc.dc, 2, 2, 6, 6);
  struct Probe {
    int x, y;
    COLORREF c;
  } probes[] = {{2, 2, RGB(0, 0, 0)},      {5, 5, RGB(0, 0, 0)},   {6, 5, RGB(255, 255, 255)},
                {3, 3, RGB(255, 0, 0)},    {4, 4, RGB(255, 0, 0)}, {5, 6, RGB(255, 255, 255)}};
  for (auto& p : probes) EXPECT_EQ(GetPixel(dc.dc, p.x, p.y), p.c) << p.x << "," << p.y;
  // Without a pen the fill is one pixel smaller on the right and bottom.
  dc.Fill(RGB(255, 255, 255));
  // With NULL_PEN the fill covers 2 to 4, so (4,4) is red while (5,5), an outline pixel before,
  // stays white.
  HGDIOBJ oldPen = SelectObject(dc.dc, GetStockObject(NULL_PEN));
  Rectangle(dc.dc, 2, 2, 6, 6);
  EXPECT_EQ(GetPixel(dc.dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 4, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 5, 5), RGB(255, 255, 255));
  SelectObject(dc.dc, oldPen);
  SelectObject(dc.dc, oldBrush);
  DeleteObject(red);
}

TEST(Raster, XorPenLinesUndoThemselves) {
  MemDc dc(8, 8);
  dc.Fill(RGB(10, 100, 200));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc.dc, pen);
  SetROP2(dc.dc, R2_XORPEN);
  for (int i = 0; i < 2; ++i) {
    MoveToEx(dc.dc, 0, 3, nullptr);
    LineTo(dc.dc, 8, 3);
    // XOR with white gives 10 ^ 255 = 245, 100 ^ 255 = 155 and 200 ^ 255 = 55; the second pass
    // turns these back into the old colour.
    EXPECT_EQ(GetPixel(dc.dc, 2, 3), i == 0 ? RGB(245, 155, 55) : RGB(10, 100, 200));
  }
  SelectObject(dc.dc, old);
  DeleteObject(pen);
}

TEST(Raster, ClippingOriginsAndSavedStates) {
  MemDc dc(10, 10);
  dc.Fill(RGB(255, 255, 255));
  int saved = SaveDC(dc.dc);
  IntersectClipRect(dc.dc, 2, 2, 8, 8);
  // Cuts a hole into the clip, leaving a ring. The clip box still spans 2 to 8, because it bounds
  // the ring and ignores the hole.
  ExcludeClipRect(dc.dc, 4, 4, 6, 6);
  SetTextColor(dc.dc, RGB(1, 1, 1));
  RECT all{0, 0, 10, 10};
  FillSolidRect(dc.dc, &all, RGB(0, 0, 255));
  RECT box;
  EXPECT_EQ(GetClipBox(dc.dc, &box), COMPLEXREGION);
  RECT expectedBox{2, 2, 8, 8};
  EXPECT_TRUE(EqualRect(&box, &expectedBox));
  // Brings back the clip and the text colour together. It must come before the pixel checks, since
  // (1,1) and (4,4) lie outside the clip set above.
  RestoreDC(dc.dc, saved);
  EXPECT_EQ(GetTextColor(dc.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.dc, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc.dc, 4, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.dc, 7, 7), RGB(0, 0, 255));
  // The window origin moves logical coordinates.
  SetWindowOrgEx(dc.dc, 5, 5, nullptr);
  // With the window origin at (5,5), logical (5,5) is device (0,0). The origin is then reset so
  // that the reads below use device coordinates again.
  SetPixel(dc.dc, 5, 5, RGB(9, 9, 9));
  SetWindowOrgEx(dc.dc, 0, 0, nullptr);
  EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dc.dc, 10, 0), CLR_INVALID);
}

TEST(Raster, SystemColourBrushValuesAndObjectsInUse) {
  MemDc dc(2, 2);
  RECT r{0, 0, 2, 2};
  // A colour index plus one can stand in for a brush handle; the one keeps index 0 from looking
  // like a null handle.
  FillRect(dc.dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_3DFACE + 1)));
  EXPECT_EQ(GetPixel(dc.dc, 0, 0), GetSysColor(COLOR_3DFACE));
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dc.dc, b);
  // A refused delete leaves the brush usable, so it still has to be deleted once it is out of the
  // DC.
  EXPECT_FALSE(DeleteObject(b));  // still selected
  SelectObject(dc.dc, old);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
}

// Writes a bottom-up DIB by hand from the documented layout.
struct Dib {
  // info holds the header followed by the colour table, and bits the packed rows. Both are byte
  // vectors because their sizes depend on the depth and the table.
  std::vector<BYTE> info, bits;
  // value gives the pixel at (x, y) with y = 0 at the top: a table index up to 8 bits, or 0xRRGGBB
  // at 24. It must fit the depth, because 1-bit and 4-bit values are ORed in without a mask.
  Dib(int w, int h, int bpp, std::vector<RGBQUAD> table, std::function<unsigned(int x, int y)> value) {
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = static_cast<WORD>(bpp);
    hdr.biClrUsed = static_cast<DWORD>(table.size());
    // The extra RGBQUAD keeps the buffer at least as large as a BITMAPINFO, which includes one
    // table entry, even when the table is empty.
    info.resize(sizeof hdr + table.size() * sizeof(RGBQUAD) + sizeof(RGBQUAD));
    std::memcpy(info.data(), &hdr, sizeof hdr);
    if (!table.empty()) std::memcpy(info.data() + sizeof hdr, table.data(), table.size() * sizeof(RGBQUAD));
    // Rows are padded to 4 bytes. Nine pixels at 1 bit give (9 + 31) / 32 = 1 word, 4 bytes; two
    // at 24 bits give (48 + 31) / 32 = 2 words, 8 bytes.
    const int stride = ((w * bpp + 31) / 32) * 4;
    // The bytes have to start at 0, because the 1-bit and 4-bit cases below OR their pixels in.
    bits.assign(static_cast<size_t>(stride * h), 0);
    for (int y = 0; y < h; ++y) {
      // The bottom row comes first in memory, so y = 0 goes into the last stride.
      BYTE* row = bits.data() + stride * (h - 1 - y);
      for (int x = 0; x < w; ++x) {
        unsigned v = value(x, y);
        switch (bpp) {
          // The leftmost pixel is the high bit: x = 0 shifts by 7, and x = 8 starts the next byte,
          // again at bit 7.
          case 1: row[x / 8] |= static_cast<BYTE>(v << (7 - x % 8)); break;
          // Two pixels share a byte, the even x in the high half.
          case 4: row[x / 2] |= static_cast<BYTE>(v << (x % 2 ? 0 : 4)); break;
          case 8: row[x] = static_cast<BYTE>(v); break;
          case 24:
            row[3 * x] = static_cast<BYTE>(v & 0xFF);  // blue, green, red
            row[3 * x + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<BYTE>((v >> 16) & 0xFF);
            break;
        }
      }
    }
  }
  // Points into info, so the result is valid only while this Dib exists.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

TEST(Raster, DibsOfEveryDepthDrawTopRowFirst) {
  // RGBQUAD stores blue, green, red, so {0, 0, 255, 0} is red. The entries follow the order of
  // colours below.
  const std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  auto pal = [](int x, int y) { return static_cast<unsigned>((x + 2 * y) % 4); };
  const COLORREF colours[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  struct Case {
    int bpp;
    std::vector<RGBQUAD> table;
  } cases[] = {{4, table}, {8, table}};
  for (const auto& c : cases) {
    Dib dib(5, 3, c.bpp, c.table, pal);
    MemDc dc(5, 3);
    ASSERT_EQ(StretchDIBits(dc.dc, 0, 0, 5, 3, 0, 0, 5, 3, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(GetPixel(dc.dc, x, y), colours[pal(x, y)]) << c.bpp << ":" << x << "," << y;
  }
  // Nine pixels make x = 8 spill into a second byte. The rows are opposites, so an upside-down
  // image would swap the two colours checked below.
  Dib mono(9, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, [](int x, int y) { return unsigned((x + y) % 2); });
  MemDc dc1(9, 2);
  StretchDIBits(dc1.dc, 0, 0, 9, 2, 0, 0, 9, 2, mono.bits.data(), mono.Info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(dc1.dc, 8, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc1.dc, 8, 1), RGB(255, 255, 255));
  Dib rgb(2, 2, 24, {}, [](int x, int y) { return x == 0 && y == 0 ? 0x123456u : 0xABCDEFu; });
  MemDc dc24(4, 4);
  // Stretched to twice its size.
  StretchDIBits(dc24.dc, 0, 0, 4, 4, 0, 0, 2, 2, rgb.bits.data(), rgb.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Source pixel (0,0) grows to cover 0 to 1 both ways, so (1,1) still has its colour while x = 2
  // belongs to the next source pixel.
  EXPECT_EQ(GetPixel(dc24.dc, 1, 1), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixel(dc24.dc, 2, 1), RGB(0xAB, 0xCD, 0xEF));
  // A 24-bit read-back gives the same bytes in the documented layout.
  BITMAPINFO bi{};
  // The positive height below asks for rows from the bottom up. Four pixels of 3 bytes make 12,
  // already a multiple of 4, so the rows have no padding.
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biBitCount = 24;
  std::vector<BYTE> out(16 * 4);
  ASSERT_EQ(GetDIBits(dc24.dc, dc24.bmp, 0, 4, out.data(), &bi, DIB_RGB_COLORS), 4);
  // Bottom-up: the first row in memory is the bottom row (x 0..1 of it are the 0xABCDEF pixels).
  EXPECT_EQ(out[0], 0xEF);
  EXPECT_EQ(out[1], 0xCD);
  EXPECT_EQ(out[2], 0xAB);
  // Top row, first pixel.
  EXPECT_EQ(out[12 * 3 + 0], 0x56);
  // The top row is the fourth in memory and starts at byte 36. Its first pixel is stored blue
  // first: 56, 34, 12.
  EXPECT_EQ(out[12 * 3 + 2], 0x12);
}

TEST(Raster, ShortColourTablesAndBadHeadersAreRefusedOrBounded) {
  // Two colours in an 8-bit DIB: indices past the table draw black and read nothing beyond it.
  Dib dib(3, 1, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}}, [](int x, int) { return unsigned(x == 2 ? 200 : x); });
  MemDc dc(3, 1);
  StretchDIBits(dc.dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc.dc, 2, 0), RGB(0, 0, 0));
  BITMAPINFO bad{};
  bad.bmiHeader.biWidth = 3;
  bad.bmiHeader.biHeight = 1;
  bad.bmiHeader.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(dc.dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), 0);
  // Goes back to a valid depth so that the refusal comes from the header size alone.
  bad.bmiHeader.biBitCount = 8;
  bad.bmiHeader.biSize = 12;  // smaller than the header we read
  EXPECT_EQ(StretchDIBits(dc.dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Raster, EdgesUseTheClassicColoursAndFocusRectanglesToggle) {
  MemDc dc(10, 10);
  dc.Fill(RGB(1, 1, 1));
  RECT r{0, 0, 10, 10};
  // A raised edge is two one-pixel lines on each side, so BF_ADJUST shrinks r from 0..10 to 2..8.
  // Without BF_MIDDLE the inside is left unpainted.
  DrawEdge(dc.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(GetPixel(dc.dc, 0, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetPixel(dc.dc, 9, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(GetPixel(dc.dc, 1, 5), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(GetPixel(dc.dc, 8, 5), GetSysColor(COLOR_3DSHADOW));
  RECT inner{2, 2, 8, 8};
  EXPECT_TRUE(EqualRect(&r, &inner));
  EXPECT_EQ(GetPixel(dc.dc, 5, 5), RGB(1, 1, 1));
  RECT sunk{0, 0, 10, 10};
  // An etched edge is sunken outside and raised inside, so on top the shadow line comes first and
  // the highlight below it.
  DrawEdge(dc.dc, &sunk, EDGE_ETCHED, BF_TOP);
  EXPECT_EQ(GetPixel(dc.dc, 5, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(GetPixel(dc.dc, 5, 1), GetSysColor(COLOR_3DHILIGHT));
  dc.Fill(RGB(0, 0, 0));
  RECT f{1, 1, 7, 5};
  // The frame is dotted: on the top row (1,1) is inverted and (2,1) is not. Inverting again
  // removes it, so the caller must pass the same rectangle both times.
  DrawFocusRect(dc.dc, &f);
  EXPECT_EQ(GetPixel(dc.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc.dc, 2, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.dc, 3, 3), RGB(0, 0, 0));  // inside untouched
  DrawFocusRect(dc.dc, &f);
  EXPECT_EQ(GetPixel(dc.dc, 1, 1), RGB(0, 0, 0));
}

TEST(Raster, RegionsCombine) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  // The squares overlap from 5 to 9. RGN_DIFF is a without b, so (2,7) is in and the shared (7,7)
  // is out; for RGN_OR, (12,2) lies in the bounding box but in neither square.
  struct Case {
    int mode;
    POINT in, out;
  } cases[] = {
      {RGN_AND, {7, 7}, {2, 2}},
      {RGN_OR, {12, 12}, {12, 2}},
      {RGN_XOR, {2, 2}, {7, 7}},
      {RGN_DIFF, {2, 7}, {7, 7}},
  };
  for (const auto& c : cases) {
    // CombineRgn writes into an existing region, which is why d is created empty first. Its old
    // contents are replaced, so one d serves all the modes.
    EXPECT_NE(CombineRgn(d, a, b, c.mode), ERROR);
    EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
  }
  CombineRgn(d, a, b, RGN_OR);
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
  RECT expected{0, 0, 15, 15};
  EXPECT_TRUE(EqualRect(&box, &expected));
  HRGN e = CreateRectRgn(0, 0, 0, 0);
  // The operands are swapped: equality depends on the area covered, not on how the region was
  // built.
  CombineRgn(e, b, a, RGN_OR);
  EXPECT_TRUE(EqualRgn(d, e));
  for (HRGN r : {a, b, d, e}) DeleteObject(r);
}

TEST(Raster, SystemTablesAreFixedAndOverridable) {
  // The tables are shared by the process, so the test starts from the defaults whatever ran before
  // it.
  ResetSystemTables();
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  INT idx = COLOR_3DFACE;
  COLORREF c = RGB(1, 2, 3);
  SetSysColors(1, &idx, &c);
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(1, 2, 3));
  MemDc dc(1, 1);
  RECT r{0, 0, 1, 1};
  FillRect(dc.dc, &r, GetSysColorBrush(COLOR_3DFACE));  // system brushes follow the table
  EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(1, 2, 3));
  SetSystemMetricOverride(SM_CXEDGE, 5);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 5);
  OSVERSIONINFO v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  NONCLIENTMETRICS ncm;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_STREQ(ncm.lfMenuFont.lfFaceName, "Tahoma");
  // Starts as TRUE so that the check proves the call wrote FALSE.
  BOOL on = TRUE;
  SystemParametersInfo(SPI_GETDROPSHADOW, 0, &on, 0);
  EXPECT_FALSE(on);
  // Undoes the changed colour and metric for the tests that follow; the two checks below confirm
  // it.
  ResetSystemTables();
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
  EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(192, 192, 192));
  // 8 * 96 / 72 = 10.67 rounds to 11, and the negative value to -11, where plain integer division
  // would give 10 and -10. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(-8, 96, 72), -11);
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

}  // namespace
