/*
 * Checks the resources built into the program: the system font looked up by number, and the two 8
 * x 8 patterns both as packed DIB bytes and as loaded bitmaps. The lookups depend on the resources
 * having been registered when the test environment was set up. The DIB test fixes the byte layout,
 * and the bitmap test reads pixels back through a memory DC, which also covers the row flip.
 */
#include <gtest/gtest.h>

#include "GraphicsFixtures.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/SystemFont.h"
#include "platform/resources/Resources.h"

using graphics_test::Bytes;

namespace {

TEST(PanelResources, TheSystemFontIsBinaryResource227) {
  HRSRC resource = FindResource(nullptr, "#227", "BinaryData");
  ASSERT_NE(nullptr, resource);
  ASSERT_EQ(1934u, SizeofResource(nullptr, resource));
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
  EXPECT_EQ(Bytes(kSystemFontData, kSystemFontData + kSystemFontSize), Bytes(data, data + 1934));
}

// Header, palette (index 0 black, 15 white) and rows bottom row first, from the DIB layout.
TEST(PanelResources, PatternResourcesArePacked4BitDibs) {
  const Bytes dib = PanelPatternDib(IDB_PATTERN_BLOCKS);
  // A 40-byte header, 16 palette entries of 4 bytes, and 8 rows of 4 bytes, since 8 pixels at 4
  // bits fill one DWORD.
  ASSERT_EQ(40u + 64u + 32u, dib.size());
  EXPECT_EQ((Bytes{40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 32, 0, 0, 0}),
            Bytes(dib.begin(), dib.begin() + 24));
  EXPECT_EQ((Bytes{0, 0, 0, 0}), Bytes(dib.begin() + 40, dib.begin() + 44));
  // Entry 15 starts at 40 + 15 * 4 = 100.
  EXPECT_EQ((Bytes{255, 255, 255, 0}), Bytes(dib.begin() + 100, dib.begin() + 104));
  // Bottom row (y = 7) first: y 6-7 start white, y 0-1 start black.
  EXPECT_EQ((Bytes{0xFF, 0x00, 0xFF, 0x00}), Bytes(dib.begin() + 104, dib.begin() + 108));
  EXPECT_EQ((Bytes{0x00, 0xFF, 0x00, 0xFF}), Bytes(dib.end() - 4, dib.end()));
  EXPECT_TRUE(PanelPatternDib(198).empty());
}

struct PatternCase {
  int id;
  int block;  // side of the black and white squares
};

TEST(PanelResources, PatternBitmapsAlternateBlackAndWhiteFromABlackCorner) {
  for (const PatternCase c : {PatternCase{IDB_PATTERN_CHECKER, 1}, PatternCase{IDB_PATTERN_BLOCKS, 2}}) {
    SCOPED_TRACE(c.id);
    HBITMAP bitmap = LoadPanelPatternBitmap(c.id);
    ASSERT_NE(nullptr, bitmap);
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    EXPECT_EQ(8, info.bmWidth);
    EXPECT_EQ(8, info.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // With block 2, pixel (2, 0) gives 1 + 0, odd and so white, while (2, 2) gives 1 + 1 and
        // is black.
        const bool white = ((x / c.block) + (y / c.block)) % 2 == 1;
        ASSERT_EQ(white ? RGB(255, 255, 255) : RGB(0, 0, 0), GetPixel(dc, x, y)) << x << "," << y;
      }
    // A bitmap must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  EXPECT_EQ(nullptr, LoadPanelPatternBitmap(195));
}

}  // namespace
