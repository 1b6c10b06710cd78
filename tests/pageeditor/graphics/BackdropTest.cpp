/*
 * Checks how CTPBackdrop puts a one-bit panel bitmap on a device context, with zoom, inversion and
 * frame, and how it finds the bitmap's file in a project. The drawing tests share one path:
 * TestBitmap builds panel bytes from TestPixelWhite, the backdrop draws them on a Surface, and the
 * pixels read back are held against the same formula. Neither image nor frame uses the ground
 * colour, so untouched pixels can be counted. DrawBitmapData answers bad data with false and draws
 * nothing, while Draw takes a file and shows a text in its place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsFixtures.h"
#include "pageeditor/TPBackdrop.h"
#include "pageeditor/TPBitmap.h"

using graphics_test::Bytes;
using graphics_test::operator+;
using graphics_test::MemoryProject;
using graphics_test::PanelBitmap;

namespace {

constexpr COLORREF kGround = RGB(0, 128, 0);
// Must equal the colour CTPBackdrop gives its frame, since pixels are compared exactly.
constexpr COLORREF kFrame = RGB(192, 192, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A colour memory surface filled with a ground colour nothing else uses.
class Surface {
 public:
  // The white background set here and the DC's default black text are the colours expected for set
  // and clear bits, unless a test chooses its own.
  Surface(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
    FillSolidRect(dc, 0, 0, w, h, kGround);
    SetBkColor(dc, kWhite);
  }
  // A bitmap cannot be deleted while a DC holds it, so the former one is selected back first.
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  int CountNot(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += At(x, y) != c;
    return n;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// 10 x 10 with a recognisable layout: white where (x + 2y) % 3 == 0.
bool TestPixelWhite(int x, int y) {
  // White runs along diagonals: (4, 1) gives 6 and is white, (1, 0) gives 1 and is black. A shift
  // by one pixel along either axis therefore changes the picture.
  return (x + 2 * y) % 3 == 0;
}
Bytes TestBitmap(int w = 10, int h = 10) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string r;
    for (int x = 0; x < w; ++x) r += TestPixelWhite(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return PanelBitmap(rows);
}

TEST(Backdrop, ConstructionAndSetters) {
  CTPBackdrop b;
  EXPECT_EQ(1.0f, b.GetZoom());
  EXPECT_FALSE(b.GetInvert());
  b.SetZoom(2.5f);
  b.SetInvert(true);
  EXPECT_EQ(2.5f, b.GetZoom());
  EXPECT_TRUE(b.GetInvert());
}

TEST(Backdrop, UnzoomedWithFrameCoversTheFrameAndTheImage) {
  Surface s(30, 30);
  const Bytes data = TestBitmap();
  CTPBackdrop b;
  ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 5, 5, true));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      // The conditions go from the outside in and a later one overrides: ground, then the frame's
      // box 4..15, then the image's box 5..14.
      COLORREF want = kGround;
      if (x >= 4 && x <= 15 && y >= 4 && y <= 15) want = kFrame;
      if (x >= 5 && x <= 14 && y >= 5 && y <= 14) want = TestPixelWhite(x - 5, y - 5) ? kWhite : kBlack;
      ASSERT_EQ(want, s.At(x, y));
    }
}

// A one-bit image has no colours of its own; those of the DC at the time of drawing decide. The
// pixels just right of and below the image must stay ground, as no frame is asked for.
TEST(Backdrop, SetBitsTakeTheBackgroundColourAndClearBitsTheTextColour) {
  Surface s(20, 20);
  SetBkColor(s.dc, RGB(255, 0, 0));
  SetTextColor(s.dc, RGB(0, 0, 255));
  const Bytes data = TestBitmap();
  CTPBackdrop b;
  ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 0, 0, false));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(TestPixelWhite(x, y) ? RGB(255, 0, 0) : RGB(0, 0, 255), s.At(x, y)) << x << "," << y;
  EXPECT_EQ(kGround, s.At(10, 0));
  EXPECT_EQ(kGround, s.At(0, 10));
}

TEST(Backdrop, InvertDrawsEveryPixelInTheOppositeColour) {
  Surface s(20, 20);
  const Bytes data = TestBitmap();
  CTPBackdrop b;
  b.SetInvert(true);
  ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 3, 2, false));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(TestPixelWhite(x, y) ? kBlack : kWhite, s.At(x + 3, y + 2)) << x << "," << y;
}

struct ZoomCase {
  float zoom;
  int side;  // zoomed side of a 10 x 10 image, truncated
};

TEST(Backdrop, ZoomedImageCoversTheTruncatedSize) {
  // Sizes are cut, not rounded: 10 * 1.19 = 11.9 gives 11 pixels.
  const ZoomCase cases[] = {{2.5f, 25}, {2.0f, 20}, {0.5f, 5}, {1.19f, 11}, {3.0f, 30}};
  const Bytes data = TestBitmap();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    Surface s(50, 50);
    CTPBackdrop b;
    b.SetZoom(c.zoom);
    ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 5, 5, true));
    // The count reaches side * side only if no pixel within the zoomed square is left as ground or
    // frame.
    EXPECT_EQ(c.side * c.side, [&] {
      int n = 0;
      for (int y = 5; y < 5 + c.side; ++y)
        for (int x = 5; x < 5 + c.side; ++x) n += s.At(x, y) == kWhite || s.At(x, y) == kBlack;
      return n;
    }());
    // The frame lies one pixel round the zoomed size, and nothing beyond it.
    EXPECT_EQ(kFrame, s.At(4, 4));
    EXPECT_EQ(kFrame, s.At(5 + c.side, 5 + c.side));
    EXPECT_EQ(kGround, s.At(6 + c.side, 6 + c.side));
    // Image and frame together are the whole change: zoom 2.5 gives side 25, so 27 * 27 = 729
    // pixels.
    EXPECT_EQ((c.side + 2) * (c.side + 2), s.CountNot(kGround));
    // Corners come from the source corners.
    EXPECT_EQ(TestPixelWhite(0, 0) ? kWhite : kBlack, s.At(5, 5));
    EXPECT_EQ(TestPixelWhite(9, 9) ? kWhite : kBlack, s.At(4 + c.side, 4 + c.side));
  }
}

// Each source pixel becomes a 3 x 3 block, so integer division leads back to the source: (7, 4)
// comes from (2, 1).
TEST(Backdrop, IntegerZoomReplicatesPixels) {
  Surface s(40, 40);
  const Bytes data = TestBitmap();
  CTPBackdrop b;
  b.SetZoom(3.0f);
  ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 0, 0, false));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(TestPixelWhite(x / 3, y / 3) ? kWhite : kBlack, s.At(x, y)) << x << "," << y;
}

// A zoomed size truncates to whole pixels, down to none: the frame lies one
// pixel round whatever is left.
TEST(Backdrop, SmallZoomsKeepTheFrameRoundTheTruncatedSize) {
  const Bytes data = TestBitmap();
  const struct {
    float zoom;
    int side;
  } cases[] = {{0.05f, 0}, {0.15f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    Surface s(20, 20);
    CTPBackdrop b;
    b.SetZoom(c.zoom);
    ASSERT_TRUE(b.DrawBitmapData(s.dc, data.data(), data.size(), 2, 2, true));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        COLORREF want = kGround;
        // Side 0 leaves a 2 x 2 block of pure frame, because its opposite edges touch; side 1
        // gives a 3 x 3 block with a single image pixel in the middle.
        if (x >= 1 && x <= 2 + c.side && y >= 1 && y <= 2 + c.side) want = kFrame;
        if (x >= 2 && x < 2 + c.side && y >= 2 && y < 2 + c.side) want = TestPixelWhite(0, 0) ? kWhite : kBlack;
        ASSERT_EQ(want, s.At(x, y));
      }
  }
}

// Zoom 0 is refused, although 0.05, which also truncates to no pixels, is accepted and draws its
// frame. A refused zoom must not leave even the frame behind.
TEST(Backdrop, ZoomWithoutADrawableSizeDrawsNothing) {
  const Bytes data = TestBitmap();
  for (float zoom : {0.0f, -1.0f, NAN, INFINITY, 1e9f}) {
    SCOPED_TRACE(zoom);
    Surface s(20, 20);
    CTPBackdrop b;
    b.SetZoom(zoom);
    EXPECT_FALSE(b.DrawBitmapData(s.dc, data.data(), data.size(), 2, 2, true));
    EXPECT_EQ(0, s.CountNot(kGround));
  }
}

TEST(Backdrop, BytesThatHoldNoDrawableBitmapDrawNothing) {
  const Bytes good = TestBitmap();
  // Ten pixels take a two-byte row, so the good data is 8 header bytes plus 20. The cases drop the
  // last byte, keep the header alone, or change one header byte; each must be refused before a
  // pixel is drawn.
  Bytes wrongUnits = good;
  wrongUnits[5] = 3;
  const Bytes cases[] = {Bytes(good.begin(), good.end() - 1), Bytes(good.begin(), good.begin() + 8),
                         wrongUnits};
  for (const auto& data : cases) {
    Surface s(20, 20);
    CTPBackdrop b;
    EXPECT_FALSE(b.DrawBitmapData(s.dc, data.data(), data.size(), 2, 2, true));
    EXPECT_EQ(0, s.CountNot(kGround));
  }
  Surface s(20, 20);
  EXPECT_FALSE(CTPBackdrop().DrawBitmapData(s.dc, nullptr, 100, 0, 0, true));
}

// Pixels changed outside the given box.
int ChangedOutside(const Surface& s, int l, int t, int r, int b) {
  // The right and bottom edges count as outside, as with GDI rectangles.
  int n = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if ((x < l || x >= r || y < t || y >= b) && s.At(x, y) != kGround) ++n;
  return n;
}

TEST(Backdrop, UndrawableFilesShowTheDodgyTextAtThePosition) {
  Bytes oversize = TestBitmap();
  // The width is stored high byte first, 0x0190. Both files so hold fewer row bytes than their
  // header asks for: here 10 rows of 400 pixels, below one row too few.
  oversize[0] = 0x01;
  oversize[1] = 0x90;  // 400 x 10
  Bytes shortRows = TestBitmap();
  shortRows.resize(shortRows.size() - 2);
  for (const Bytes& data : {oversize, shortRows}) {
    CFFile file;
    file.SetName("BACKDROP_BMP");
    file.SetData(data.data(), static_cast<DWORD>(data.size()));
    Surface s(240, 80);
    CTPBackdrop().Draw(s.dc, &file, 20, 30, true);
    SIZE extent{};
    // Measured on the DC that was drawn on, with 17 as the length of the text, so the box follows
    // the font in use.
    GetTextExtentPoint32(s.dc, "Bitmap data dodgy", 17, &extent);
    ASSERT_GT(extent.cx, 0);
    // Guards the next check, which an empty surface would pass too.
    EXPECT_GT(s.CountNot(kGround), 20);
    EXPECT_EQ(0, ChangedOutside(s, 20, 30, 20 + extent.cx, 30 + extent.cy));
    // A frame was asked for, but it goes with an image and not with the text.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) ASSERT_NE(kFrame, s.At(x, y));
  }
}

// Having no data differs from having bad data: an unfilled file, or none at all, draws nothing,
// not even the text.
TEST(Backdrop, DrawOfAFileWithoutDataDrawsNothing) {
  CFFile file;
  file.SetName("BACKDROP_BMP");
  Surface s(20, 20);
  CTPBackdrop().Draw(s.dc, &file, 2, 2, true);
  CTPBackdrop().Draw(s.dc, nullptr, 2, 2, true);
  EXPECT_EQ(0, s.CountNot(kGround));
}

TEST(Backdrop, DrawOfAGoodFileDrawsItsBitmap) {
  const Bytes data = TestBitmap(4, 3);
  CFFile file;
  file.SetName("BACKDROP_BMP");
  file.SetData(data.data(), static_cast<DWORD>(data.size()));
  Surface s(20, 20);
  CTPBackdrop b;
  b.SetInvert(true);
  b.Draw(s.dc, &file, 7, 8, false);
  // 4 x 3 pixels without a frame make 12. Source pixel (3, 2) gives 7 % 3 = 1, black, so inverted
  // it is white at (7 + 3, 8 + 2).
  EXPECT_EQ(12, s.CountNot(kGround));
  EXPECT_EQ(TestPixelWhite(3, 2) ? kBlack : kWhite, s.At(10, 10));
}

// On failure the caller's rectangle must stay untouched, which the 9s show. A size of 320 x 240 is
// still accepted.
TEST(Backdrop, BitmapRectIsTheUnzoomedSizeOfADrawableBitmap) {
  struct Case {
    Bytes data;
    bool ok;
    LONG w, h;
  };
  Bytes oversize = TestBitmap();
  oversize[2] = 0x01;  // 266 rows
  const Case cases[] = {
      {TestBitmap(7, 3), true, 7, 3}, {TestBitmap(320, 240), true, 320, 240}, {oversize, false, 0, 0},
      {Bytes(), false, 0, 0},         {Bytes{0x00, 0x05, 0x00}, false, 0, 0},
  };
  for (const auto& c : cases) {
    CFFile file;
    file.SetName("BACKDROP_BMP");
    if (!c.data.empty()) file.SetData(c.data.data(), static_cast<DWORD>(c.data.size()));
    CRect rect(9, 9, 9, 9);
    EXPECT_EQ(c.ok, CTPBackdrop::GetBitmapRect(&file, &rect));
    EXPECT_EQ(c.ok ? CRect(0, 0, c.w, c.h) : CRect(9, 9, 9, 9), rect);
  }
  EXPECT_FALSE(CTPBackdrop::GetBitmapRect(nullptr, nullptr));
}

TEST(Backdrop, FindsTheProjectFileOfThatDeviceByName) {
  MemoryProject project;
  // Declared after the project, so the scope ends before the project it points to.
  CPanelProjectScope scope(&project);
  // The same name is stored under 3 and under 4, so a lookup that ignored the second number would
  // return the wrong file for one of them.
  CFFile* a = project.Put(150, 3, "PICTURE1BMP_", TestBitmap());
  CFFile* b = project.Put(150, 4, "PICTURE1BMP_", TestBitmap());
  EXPECT_EQ(a, CTPBackdrop::FindBitmapFile(150, 3, "PICTURE1BMP_"));
  EXPECT_EQ(b, CTPBackdrop::FindBitmapFile(150, 4, "PICTURE1BMP_"));
  EXPECT_EQ(nullptr, CTPBackdrop::FindBitmapFile(150, 3, "PICTURE2BMP_"));
  EXPECT_EQ(nullptr, CTPBackdrop::FindBitmapFile(150, 5, "PICTURE1BMP_"));
  EXPECT_EQ(nullptr, CTPBackdrop::FindBitmapFile(150, 3, nullptr));
}

}  // namespace
