/*
 * Checks the panel bitmap format and its conversions to a mono image and to a Windows bitmap. The
 * header is eight bytes, four big-endian 16-bit fields for width, height, 16-bit units per row and
 * data bytes, followed by the rows. Inputs come from the fixture's PanelBitmap builder or are
 * spelled out as bytes, and the expected Windows bitmaps are assembled here, so the converters are
 * not compared with themselves. Packing and unpacking are tested apart from the check that decides
 * whether a bitmap can be drawn.
 */
#include <gtest/gtest.h>

#include "GraphicsFixtures.h"
#include "pageeditor/PanelBitmap.h"

using graphics_test::Bytes;
using graphics_test::operator+;
using graphics_test::PanelBitmap;

namespace {

// One call of the packer. The header stays empty for refused sizes, because the test then expects
// the caller's buffer back unchanged.
struct PackCase {
  int width, height, units, dataBytes;
  bool accepted;
  Bytes header;  // expected when accepted
};

// The largest size taken is 320 x 240, with 20 units per row and 240 * 20 * 2 = 9600 = 0x2580 data
// bytes. One pixel more either way, a zero or a negative size is refused.
TEST(PanelBitmapHeader, PacksBigEndianFieldsOrRefusesAndLeavesTheHeader) {
  const PackCase cases[] = {
      {1, 1, 1, 2, true, {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02}},
      {17, 3, 2, 12, true, {0x00, 0x11, 0x00, 0x03, 0x00, 0x02, 0x00, 0x0C}},
      {320, 240, 20, 9600, true, {0x01, 0x40, 0x00, 0xF0, 0x00, 0x14, 0x25, 0x80}},
      // Units and data bytes are written unchecked, low 16 bits.
      {5, 5, 0x12345, 0x7FFFF, true, {0x00, 0x05, 0x00, 0x05, 0x23, 0x45, 0xFF, 0xFF}},
      {321, 10, 21, 420, false, {}},
      {10, 0, 1, 0, false, {}},
      {0, 10, 0, 0, false, {}},
      {10, 241, 1, 482, false, {}},
      {-1, 10, 1, 20, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // The 0xAA filler makes a write visible: a refused call that had already stored a field would
    // change the pattern.
    Bytes header(8, 0xAA);
    EXPECT_EQ(c.accepted, PackPanelBitmapHeader(header.data(), c.width, c.height, c.units, c.dataBytes));
    EXPECT_EQ(c.accepted ? c.header : Bytes(8, 0xAA), header);
  }
  EXPECT_FALSE(PackPanelBitmapHeader(nullptr, 1, 1, 1, 2));
  EXPECT_EQ(8, GetPanelBitmapHeaderSize());
}

// Fields are read as unsigned, so 0xFF 0xFE gives 65534 and not -2. Height 0 is returned too;
// judging the values is left to CheckPanelBitmap.
TEST(PanelBitmapHeader, UnpackReadsWithoutCheckingRanges) {
  const Bytes header = {0xFF, 0xFE, 0x00, 0x00, 0x12, 0x34, 0xAB, 0xCD};
  int w = 0, h = 0, u = 0, d = 0;
  ASSERT_TRUE(UnpackPanelBitmapHeader(header.data(), &w, &h, &u, &d));
  EXPECT_EQ(0xFFFE, w);
  EXPECT_EQ(0, h);
  EXPECT_EQ(0x1234, u);
  EXPECT_EQ(0xABCD, d);
  EXPECT_FALSE(UnpackPanelBitmapHeader(nullptr, &w, &h, &u, &d));
}

// Rows are rounded up to whole 16-bit units: 1 pixel takes 2 bytes, 17 pixels take two units or 4
// bytes, and 320 pixels take 40 bytes.
TEST(PanelBitmapHeader, SizesFromTheFormat) {
  EXPECT_EQ(10u, PanelBitmap({"#"}).size());
  EXPECT_EQ(8u + 4u, PanelBitmap({std::string(17, '.')}).size());
  EXPECT_EQ(8u + 40u, PanelBitmap({std::string(320, '.')}).size());
}

struct CheckCase {
  const char* what;
  Bytes data;
  bool drawable;
};

// The check and both converters are run on the same bytes and must give the same verdict, so a
// caller may go by any of the three.
TEST(PanelBitmapCheck, AcceptsOnlyHeadersThatAgreeWithTheirData) {
  const Bytes good = PanelBitmap({"#..#", ".##."});  // 4 x 2, one unit, 4 data bytes
  // Offsets into the header: 0-1 width, 2-3 height, 4-5 units, 6-7 data bytes. The values are
  // big-endian, so changing the odd byte sets the low half.
  Bytes wrongUnits = good;
  wrongUnits[5] = 2;
  Bytes noUnits = good;
  noUnits[5] = 0;
  Bytes wrongCount = good;
  wrongCount[7] = 99;  // not used to read anything
  Bytes oversize = good;
  oversize[0] = 0x01;
  oversize[1] = 0x90;  // 400 wide
  Bytes tall = good;
  tall[2] = 0x00;
  // 0xF1 is 241, one row over the limit.
  tall[3] = 0xF1;
  Bytes zeroWidth = good;
  zeroWidth[1] = 0;
  const CheckCase cases[] = {
      {"good", good, true},
      {"good with trailing bytes", good + Bytes{1, 2, 3}, true},
      {"one row byte missing", Bytes(good.begin(), good.end() - 1), false},
      {"header only", Bytes(good.begin(), good.begin() + 8), false},
      {"short header", Bytes(good.begin(), good.begin() + 7), false},
      {"empty", Bytes{}, false},
      {"units too many", wrongUnits, false},
      {"units zero", noUnits, false},
      {"data-bytes field disagrees", wrongCount, true},
      {"width 400", oversize, false},
      {"height 241", tall, false},
      {"width 0", zeroWidth, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PanelBitmapLayout layout;
    EXPECT_EQ(c.drawable, CheckPanelBitmap(c.data.data(), c.data.size(), &layout));
    CMonoImage image;
    EXPECT_EQ(c.drawable, PanelBitmapToMonoImage(c.data.data(), c.data.size(), &image));
    Bytes bmp;
    EXPECT_EQ(c.drawable, PanelBitmapToWindowsBmp(c.data.data(), c.data.size(), true, &bmp));
    // bmp starts empty, so this shows that a refused conversion leaves no partial file in the
    // output.
    EXPECT_EQ(c.drawable, !bmp.empty());
  }
}

TEST(PanelBitmapImage, KeepsPixelsAndClearsBitsPastTheWidth) {
  // A 3-pixel row whose unit carries stray set bits past the width.
  Bytes data = {0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x04, 0b10111111, 0xFF, 0b01011111, 0x0F};
  CMonoImage image;
  ASSERT_TRUE(PanelBitmapToMonoImage(data.data(), data.size(), &image));
  EXPECT_EQ(3, image.width);
  EXPECT_EQ(2, image.height);
  EXPECT_EQ(2, image.stride);
  // The top three bits of each row survive: 10111111 becomes 10100000 and 01011111 becomes
  // 01000000. The second byte of each unit lies wholly past the width and is cleared.
  EXPECT_EQ((Bytes{0b10100000, 0x00, 0b01000000, 0x00}), image.bits);
  EXPECT_TRUE(image.GetPixel(0, 0));
  EXPECT_FALSE(image.GetPixel(1, 0));
  EXPECT_TRUE(image.GetPixel(1, 1));
}

// Writes the expected Windows bitmap from its field table, independently of the converter.
Bytes ExpectedBmp(int width, int height, int rowBytes, const std::vector<Bytes>& storedRows) {
  auto le32 = [](unsigned v) { return Bytes{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; };
  auto le16 = [](unsigned v) { return Bytes{BYTE(v), BYTE(v >> 8)}; };
  const unsigned imageSize = static_cast<unsigned>(rowBytes * height);
  // Pixel data starts at 62: 14 bytes of file header, 40 of info header and two palette entries of
  // 4 bytes.
  Bytes b = Bytes{'B', 'M'} + le32(62 + imageSize) + le32(0) + le32(62);
  b = b + le32(40) + le32(width) + le32(height) + le16(1) + le16(1) + le32(0) + le32(imageSize) + le32(2783) +
      le32(2783) + le32(0) + le32(0);
  // Palette entry 0 is black and entry 1 white, which matches the panel's meaning of a set bit, so
  // the row bits need no inverting.
  b = b + Bytes{0, 0, 0, 0} + Bytes{0xFF, 0xFF, 0xFF, 0};
  for (const auto& r : storedRows) b = b + r;
  return b;
}

// Rows kept top first stay at the panel's 2 bytes, while bottom-up rows are padded to 4. The first
// row "#.#" is 0xA0 and the last "##." is 0xC0, so a wrong order shows.
TEST(PanelBitmapWindowsBmp, BothRowOrdersToTheByte) {
  const Bytes panel = PanelBitmap({"#.#", "...", "##."});
  Bytes topDown;
  ASSERT_TRUE(PanelBitmapToWindowsBmp(panel.data(), panel.size(), false, &topDown));
  EXPECT_EQ(ExpectedBmp(3, 3, 2, {{0xA0, 0x00}, {0x00, 0x00}, {0xC0, 0x00}}), topDown);

  Bytes bottomUp;
  ASSERT_TRUE(PanelBitmapToWindowsBmp(panel.data(), panel.size(), true, &bottomUp));
  EXPECT_EQ(ExpectedBmp(3, 3, 4, {{0xC0, 0, 0, 0}, {0, 0, 0, 0}, {0xA0, 0, 0, 0}}), bottomUp);
}

TEST(PanelBitmapWindowsBmp, WideRowsKeepTheirUnitsAndPadToWords) {
  std::string row(33, '.');
  // Pixels 0, 16 and 32 are the leading bits of the three units, which puts 0x80 in bytes 0, 2 and
  // 4.
  row[0] = row[16] = row[32] = '#';
  const Bytes panel = PanelBitmap({row});  // three units: 6 bytes, padded to 8
  Bytes bmp;
  ASSERT_TRUE(PanelBitmapToWindowsBmp(panel.data(), panel.size(), true, &bmp));
  EXPECT_EQ(ExpectedBmp(33, 1, 8, {{0x80, 0, 0x80, 0, 0x80, 0, 0, 0}}), bmp);
  // bmp still holds the 70-byte result of the call above; the 68 bytes expected now show that old
  // output is replaced and not appended to.
  ASSERT_TRUE(PanelBitmapToWindowsBmp(panel.data(), panel.size(), false, &bmp));
  EXPECT_EQ(ExpectedBmp(33, 1, 6, {{0x80, 0, 0x80, 0, 0x80, 0}}), bmp);
}

}  // namespace
