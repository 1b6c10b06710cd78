// Printer DCs: the page's capabilities, the scaling mappings on them, and
// the halftone shrink the print preview draws with.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PrinterDC.h"

namespace {

// Letter at 288 dpi with a quarter-inch strip on each side.
PrinterPageFormat Letter() {
  PrinterPageFormat f;
  f.dpi = 288;
  f.paper = SIZE{2448, 3168};
  f.printable = RECT{72, 72, 2448 - 72, 3168 - 72};
  return f;
}

struct Page {
  HDC dc = CreatePrinterDC(Letter());
  ~Page() { DeleteDC(dc); }
  COLORREF At(int x, int y) const { return GetPrinterPagePixel(dc, x, y); }
};

void ScreenMapping(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 96, 96, nullptr);
  SetViewportExtEx(dc, 288, 288, nullptr);
}

TEST(PrinterDc, AnswersForItsPage) {
  Page page;
  ASSERT_NE(page.dc, nullptr);
  EXPECT_TRUE(IsPrinterDC(page.dc));
  struct Row {
    int index, value;
  };
  const Row rows[] = {{TECHNOLOGY, DT_RASPRINTER}, {LOGPIXELSX, 288},       {LOGPIXELSY, 288},
                      {HORZRES, 2304},             {VERTRES, 3024},         {PHYSICALWIDTH, 2448},
                      {PHYSICALHEIGHT, 3168},      {PHYSICALOFFSETX, 72},   {PHYSICALOFFSETY, 72},
                      {HORZSIZE, 203},             {VERTSIZE, 267}};
  for (const Row& r : rows) EXPECT_EQ(GetDeviceCaps(page.dc, r.index), r.value) << r.index;
  EXPECT_EQ(page.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(page.At(2304, 0), CLR_INVALID);
  // A memory DC is no printer and keeps the screen's answers.
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(IsPrinterDC(mem));
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(mem);
  // A printable area outside the sheet makes no DC.
  PrinterPageFormat bad = Letter();
  bad.printable.right = bad.paper.cx + 1;
  EXPECT_EQ(CreatePrinterDC(bad), nullptr);
}

TEST(PrinterDc, AnisotropicMappingScalesFillsLinesFramesAndText) {
  Page page;
  ScreenMapping(page.dc);
  EXPECT_EQ(GetMapMode(page.dc), MM_ANISOTROPIC);
  // A 96-unit square is one inch: 288 pixels.
  FillSolidRect(page.dc, 0, 0, 96, 96, RGB(0, 0, 0));
  EXPECT_EQ(page.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(page.At(287, 287), RGB(0, 0, 0));
  EXPECT_EQ(page.At(288, 100), RGB(255, 255, 255));
  EXPECT_EQ(page.At(100, 288), RGB(255, 255, 255));
  // A one-unit line is three pixels thick, its end excluded.
  MoveToEx(page.dc, 200, 10, nullptr);
  LineTo(page.dc, 210, 10);
  for (int y = 30; y < 33; ++y) {
    EXPECT_EQ(page.At(600, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(page.At(629, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(page.At(630, y), RGB(255, 255, 255)) << y;
  }
  EXPECT_EQ(page.At(600, 29), RGB(255, 255, 255));
  EXPECT_EQ(page.At(600, 33), RGB(255, 255, 255));
  // A frame of one unit is a band three pixels wide.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT frame{300, 300, 310, 310};
  FrameRect(page.dc, &frame, red);
  DeleteObject(red);
  EXPECT_EQ(page.At(900, 905), RGB(255, 0, 0));
  EXPECT_EQ(page.At(902, 905), RGB(255, 0, 0));
  EXPECT_EQ(page.At(903, 905), RGB(255, 255, 255));
  EXPECT_EQ(page.At(927, 905), RGB(255, 0, 0));
  EXPECT_EQ(page.At(930, 905), RGB(255, 255, 255));
  // Text keeps its logical metrics and is drawn three times as large.
  HFONT font = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
  HGDIOBJ old = SelectObject(page.dc, font);
  SIZE logical;
  GetTextExtentPoint32(page.dc, "MMMM", 4, &logical);
  SetBkMode(page.dc, TRANSPARENT);
  TextOut(page.dc, 400, 400, "MMMM", 4);
  int left = 100000, right = -1, top = 100000, bottom = -1;
  for (int y = 1150; y < 1350; ++y)
    for (int x = 1150; x < 1600; ++x)
      if (page.At(x, y) == RGB(0, 0, 0)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  SelectObject(page.dc, old);
  DeleteObject(font);
  ASSERT_GE(right, 0);
  // The ink spans about three times the logical width (the advance includes a little side bearing).
  EXPECT_GT(right - left + 1, 3 * logical.cx - 3 * 6);
  EXPECT_LE(right - left + 1, 3 * logical.cx);
  EXPECT_GE(left, 1200);
  EXPECT_GT(bottom - top + 1, 3 * 12);  // capitals of a 20-unit font are over 12 units high
}

TEST(PrinterDc, PointsConvertBothWaysAndTextModeStaysOneToOne) {
  Page page;
  ScreenMapping(page.dc);
  SetViewportOrgEx(page.dc, 30, 60, nullptr);
  POINT p{10, 20};
  LPtoDP(page.dc, &p, 1);
  EXPECT_EQ(p.x, 60);
  EXPECT_EQ(p.y, 120);
  DPtoLP(page.dc, &p, 1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  RECT box;
  IntersectClipRect(page.dc, 0, 0, 100, 50);
  GetClipBox(page.dc, &box);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 50);
  // Back to MM_TEXT: the extents reset and setting them changes nothing.
  EXPECT_EQ(SetMapMode(page.dc, MM_TEXT), MM_ANISOTROPIC);
  SetWindowExtEx(page.dc, 1, 5, nullptr);
  SIZE ext;
  GetWindowExtEx(page.dc, &ext);
  EXPECT_EQ(ext.cx, 1);
  EXPECT_EQ(ext.cy, 1);
  EXPECT_EQ(SetMapMode(page.dc, 3), 0);  // a mode the platform has not got
}

TEST(PrinterDc, IsotropicKeepsUnitsSquare) {
  Page page;
  SetMapMode(page.dc, MM_ISOTROPIC);
  SetWindowExtEx(page.dc, 100, 100, nullptr);
  SetViewportExtEx(page.dc, 400, 200, nullptr);
  SIZE v;
  GetViewportExtEx(page.dc, &v);
  EXPECT_EQ(v.cx, 200);
  EXPECT_EQ(v.cy, 200);
}

TEST(PrinterDc, ResetGivesAWhitePageAndFreshState) {
  Page page;
  ScreenMapping(page.dc);
  FillSolidRect(page.dc, 0, 0, 10, 10, RGB(0, 0, 255));
  ASSERT_EQ(page.At(5, 5), RGB(0, 0, 255));
  ASSERT_TRUE(ResetPrinterPage(page.dc));
  EXPECT_EQ(page.At(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetMapMode(page.dc), MM_TEXT);
}

TEST(PrinterDc, HalftoneShrinkKeepsAThinLineVisible) {
  Page page;
  // A one-pixel vertical line, shrunk to a sixth.
  for (int y = 0; y < 600; ++y) SetPixel(page.dc, 300, y, RGB(0, 0, 0));
  auto shrink = [&](int mode) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(100, 100, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    SetStretchBltMode(mem, mode);
    StretchBlt(mem, 0, 0, 100, 100, page.dc, 0, 0, 600, 600, SRCCOPY);
    int dark = 0;
    for (int x = 0; x < 100; ++x) dark += GetPixel(mem, x, 50) != RGB(255, 255, 255);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return dark;
  };
  EXPECT_EQ(shrink(COLORONCOLOR), 1);  // source column 300 is column 50's pick
  EXPECT_GE(shrink(HALFTONE), 1);
  // A line the pick misses vanishes without halftone and stays grey with it.
  for (int y = 0; y < 600; ++y) SetPixel(page.dc, 301, y, RGB(255, 255, 255));
  for (int y = 0; y < 600; ++y) SetPixel(page.dc, 300, y, RGB(255, 255, 255));
  for (int y = 0; y < 600; ++y) SetPixel(page.dc, 303, y, RGB(0, 0, 0));
  EXPECT_EQ(shrink(COLORONCOLOR), 0);
  EXPECT_GE(shrink(HALFTONE), 1);
  EXPECT_LE(shrink(HALFTONE), 2);
}

}  // namespace
