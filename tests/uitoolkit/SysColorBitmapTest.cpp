/*
 * Checks that LoadSysColorBitmap repaints the greys of a bitmap resource in the current system
 * colours, and that CKTColorMapDC replaces single colours on a target DC. The helpers build small
 * DIBs byte by byte; the fixture registers one as a resource, loads it and reads it back pixel by
 * pixel, top row first. SetUp() gives four system colours values that do not occur in the images,
 * so a repainted pixel can be told from an untouched one. Those colours and the resource are
 * shared state, which TearDown() has to put back. Damaged data must come back as an empty list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "uitoolkit/core/ColorMapDC.h"
#include "uitoolkit/core/SysColorBitmap.h"

namespace {

// Low byte first, as DIB fields are stored: 40 becomes 0x28, 0, 0, 0.
void PutDword(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}
void PutWord(std::vector<BYTE>& v, WORD x) {
  v.push_back(static_cast<BYTE>(x));
  v.push_back(static_cast<BYTE>(x >> 8));
}

// A 40-byte uncompressed header. A positive height means the rows run from the bottom up, and a
// colorsUsed of 0 means a full table, 16 entries at 4 bits.
std::vector<BYTE> DibHeader(int width, int height, int bpp, DWORD colorsUsed = 0) {
  std::vector<BYTE> v;
  PutDword(v, 40);
  PutDword(v, static_cast<DWORD>(width));
  PutDword(v, static_cast<DWORD>(height));
  PutWord(v, 1);
  PutWord(v, static_cast<WORD>(bpp));
  PutDword(v, 0);
  PutDword(v, 0);
  PutDword(v, 2835);
  PutDword(v, 2835);
  PutDword(v, colorsUsed);
  PutDword(v, 0);
  return v;
}

// A 4 x 2, 4-bit strip: top row black, dark grey, light grey, white; bottom
// row a light grey entry with a non-zero fourth byte, red, black, black.
std::vector<BYTE> FourBitStrip() {
  std::vector<BYTE> v = DibHeader(4, 2, 4);
  // Entries are blue, green, red and a fourth byte, so {0, 0, 255, 0} is red. The ten entries not
  // given are zero, thus black.
  const BYTE table[16][4] = {{0, 0, 0, 0},       {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0},
                             {192, 192, 192, 1}, {0, 0, 255, 0}};
  for (const auto& e : table) v.insert(v.end(), e, e + 4);
  // Bottom-up rows, 4 bytes each.
  const BYTE rows[] = {0x45, 0x00, 0, 0, 0x01, 0x23, 0, 0};
  v.insert(v.end(), rows, rows + sizeof rows);
  return v;
}

// A 4 x 1, 24-bit strip: black, exact light grey, almost light grey, white.
std::vector<BYTE> TrueColourStrip() {
  std::vector<BYTE> v = DibHeader(4, 1, 24);
  const BYTE pixels[] = {0, 0, 0, 192, 192, 192, 192, 192, 191, 255, 255, 255};  // blue, green, red
  v.insert(v.end(), pixels, pixels + sizeof pixels);
  return v;
}

class SysColorBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const INT indices[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
    const COLORREF colors[] = {kText, kShadow, kFace, kHilite};
    SetSysColors(4, indices, colors);
  }
  void TearDown() override {
    ResetSystemTables();
    RemoveResource(RT_BITMAP, 9001);
  }
  // Loads the DIB as a resource and reads the result's pixels.
  std::vector<COLORREF> Load(std::vector<BYTE> dib, BOOL mono, int w, int h) {
    // A test may load several images under the one id, so the previous one has to go first.
    RemoveResource(RT_BITMAP, 9001);
    AddBitmapResource(9001, std::move(dib));
    HRSRC res = FindResourceOf(nullptr, 9001, RT_BITMAP);
    HBITMAP bitmap = LoadSysColorBitmap(nullptr, res, mono);
    if (!bitmap) return {};
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(dc.GetPixel(x, y));
    // A bitmap must not be deleted while it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    return out;
  }
  static constexpr COLORREF kText = RGB(220, 220, 220);
  static constexpr COLORREF kShadow = RGB(10, 10, 10);
  static constexpr COLORREF kFace = RGB(40, 40, 60);
  static constexpr COLORREF kHilite = RGB(90, 90, 120);
};

TEST_F(SysColorBitmapTest, PaletteImageTakesTheSchemeEntryByEntry) {
  // Entry 4 stays light grey although its colour equals entry 2: its fourth byte is 1, and the
  // match takes in all four bytes.
  EXPECT_EQ(Load(FourBitStrip(), FALSE, 4, 2),
            (std::vector<COLORREF>{kText, kShadow, kFace, kHilite, RGB(192, 192, 192), RGB(255, 0, 0), kText,
                                   kText}));
  const COLORREF white = RGB(255, 255, 255);
  // In mono, black stays black while both greys and white turn white; the other entries stay as
  // they are.
  EXPECT_EQ(Load(FourBitStrip(), TRUE, 4, 2),
            (std::vector<COLORREF>{RGB(0, 0, 0), white, white, white, RGB(192, 192, 192), RGB(255, 0, 0),
                                   RGB(0, 0, 0), RGB(0, 0, 0)}));
  // The same with its file header in front.
  std::vector<BYTE> file = {'B', 'M'};
  // The rest of the 14 header bytes is zero, the pixel offset included, so the pixels must be
  // found from the DIB itself.
  file.resize(14);
  const std::vector<BYTE> dib = FourBitStrip();
  file.insert(file.end(), dib.begin(), dib.end());
  EXPECT_EQ(Load(file, FALSE, 4, 2)[2], kFace);
}

TEST_F(SysColorBitmapTest, TrueColourImageIsRepaintedThroughMasks) {
  // Only exact colours match: the third pixel, one step of red away from light grey, is left
  // alone.
  EXPECT_EQ(Load(TrueColourStrip(), FALSE, 4, 1),
            (std::vector<COLORREF>{kText, kFace, RGB(191, 192, 192), kHilite}));
  EXPECT_EQ(Load(TrueColourStrip(), TRUE, 4, 1),
            (std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255), RGB(191, 192, 192), RGB(255, 255, 255)}));
  // Rows run one after the other: black made dark grey is then made the shadow colour.
  const INT index = COLOR_BTNTEXT;
  const COLORREF grey = RGB(128, 128, 128);
  // Black first becomes 128, 128, 128; the step for dark grey then finds that value and turns it
  // into kShadow.
  SetSysColors(1, &index, &grey);
  EXPECT_EQ(Load(TrueColourStrip(), FALSE, 4, 1)[0], kShadow);
}

TEST_F(SysColorBitmapTest, DamagedResourcesGiveNothing) {
  std::vector<BYTE> cut = FourBitStrip();
  cut.resize(cut.size() - 3);  // pixels missing
  EXPECT_TRUE(Load(cut, FALSE, 4, 2).empty());
  std::vector<BYTE> header = DibHeader(4, 2, 4);  // no table
  EXPECT_TRUE(Load(header, FALSE, 4, 2).empty());
  // The header claims two rows of 300000 bytes and no pixels follow.
  std::vector<BYTE> huge = DibHeader(100000, 2, 24);
  EXPECT_TRUE(Load(huge, FALSE, 4, 2).empty());
  EXPECT_EQ(LoadSysColorBitmap(nullptr, nullptr, FALSE), nullptr);
  // A short table (biClrUsed) puts the pixels right after it.
  std::vector<BYTE> small = DibHeader(2, 1, 8, 2);
  const BYTE table[] = {192, 192, 192, 0, 255, 255, 255, 0};
  small.insert(small.end(), table, table + 8);
  const BYTE pixels[] = {1, 0, 0, 0};
  small.insert(small.end(), pixels, pixels + 4);
  // The two-entry table takes 8 bytes; pixels 1 and 0 pick white and light grey, and the two bytes
  // left over pad the row.
  EXPECT_EQ(Load(small, FALSE, 2, 1), (std::vector<COLORREF>{kHilite, kFace}));
}

TEST(ColorMapDC, ReplacesOneColourOnly) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(3, 1, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.SetPixel(0, 0, RGB(1, 2, 3));
  dc.SetPixel(1, 0, RGB(9, 9, 9));
  dc.SetPixel(2, 0, RGB(1, 2, 3));
  dc.SetTextColor(RGB(5, 5, 5));
  dc.SetBkColor(RGB(6, 6, 6));
  {
    CKTColorMapDC map(&dc, 3, 1);
    ASSERT_TRUE(map.Create());
    EXPECT_TRUE(map.ReplaceColor(RGB(1, 2, 3), RGB(200, 100, 50)));
    EXPECT_TRUE(map.ReplaceColor(RGB(9, 9, 9), RGB(0, 0, 0)));
    // Neither a colour that is absent nor one replaced by itself counts as a failure.
    EXPECT_TRUE(map.ReplaceColor(RGB(7, 7, 7), RGB(7, 7, 7)));
  }
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(2, 0), RGB(200, 100, 50));
  EXPECT_EQ(dc.GetTextColor(), RGB(5, 5, 5));  // the target's colours come back
  EXPECT_EQ(dc.GetBkColor(), RGB(6, 6, 6));
  // The bitmap is destroyed before the DC, being declared after it, so it must be taken out first.
  dc.SelectObject(old);
}

}  // namespace
