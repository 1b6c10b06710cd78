#include <gtest/gtest.h>

#include "pageeditor/PanelResources.h"
#include "pageeditor/SystemFont.h"

namespace {

TEST(PanelResources, FoundByTypeAndNumberedName) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(FindPanelResource("BinaryData", "#227", &data, &size));
  EXPECT_EQ(kSystemFontData, data);
  EXPECT_EQ(1934u, size);
  ASSERT_TRUE(FindPanelResource(kBitmapType, "#196", &data, &size));
  EXPECT_EQ(136u, size);
  const struct {
    const char* type;
    const char* name;
  } missing[] = {
      {"BinaryData", "#228"}, {"BinaryData", "227"}, {"BinaryData", "#"}, {"BinaryData", nullptr},
      {"Bitmap", "#227"},     {kBitmapType, "#227"}, {nullptr, "#227"},   {"BinaryData", "#99999999999"}};
  for (const auto& m : missing) {
    data = nullptr;
    EXPECT_FALSE(FindPanelResource(m.type, m.name, &data, &size));
    EXPECT_EQ(nullptr, data);
  }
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
        const bool white = ((x / c.block) + (y / c.block)) % 2 == 1;
        ASSERT_EQ(white ? RGB(255, 255, 255) : RGB(0, 0, 0), GetPixel(dc, x, y)) << x << "," << y;
      }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  EXPECT_EQ(nullptr, LoadPanelPatternBitmap(195));
}

}  // namespace
