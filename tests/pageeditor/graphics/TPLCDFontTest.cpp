/*
 * Checks how a panel font is loaded from raw bytes, how character codes map to glyph data, and how
 * glyphs become panel bitmaps and image lists. A font is first given its bytes by LoadBytes; the
 * queries then answer from that data. Expected values come from three sources: the built-in system
 * font, small fixed and proportional fixture fonts, and bytes patched or cut short to provoke
 * failures. Lookup runs from code to glyph index to data offset to bitmap, and the tests probe
 * these steps separately, because an index can be found where the data is not.
 */
#include <gtest/gtest.h>

#include <random>

#include "FontFixtures.h"
#include "pageeditor/SystemFont.h"
#include "pageeditor/TPLCDFont.h"

using namespace graphics_test;

namespace {

// Fixture rows mark ink with '#', but a rendered panel bitmap has its bits set for paper. Expected
// images are therefore built from swapped rows. The argument is taken by value, so the caller's
// rows stay as they were.
std::vector<std::string> Inverted(std::vector<std::string> rows) {
  for (auto& r : rows)
    for (char& c : r) c = c == '#' ? '.' : '#';
  return rows;
}

// A failed render is recorded with its code but does not stop the test; the caller then compares
// whatever the buffer holds.
Bytes Render(const CTPLCDFont& font, int ch) {
  Bytes out;
  EXPECT_TRUE(font.RenderCharBitmap(ch, &out)) << ch;
  return out;
}

// Loads the system font afresh for each test. The ASSERT in SetUp keeps a test body from running
// on a font that failed to load.
class SystemFontTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(font.LoadBytes(kSystemFontData, kSystemFontSize)); }
  CTPLCDFont font;
};

TEST_F(SystemFontTest, HeaderAndRanges) {
  EXPECT_EQ(0u, font.GetFlags());
  EXPECT_EQ(6, font.GetCharWidth(-1));
  EXPECT_EQ(13, font.GetCharHeight(-1));
  EXPECT_EQ(0, font.GetBBxb());
  EXPECT_EQ(-2, font.GetBByb());
  EXPECT_EQ(0, font.GetGapX());
  EXPECT_EQ(0, font.GetGapY());
  EXPECT_EQ(2u, font.GetNumRanges());
  // The header stores the last glyph index, not the count: 96 codes in 32..127 and 96 in 160..255
  // make 192 glyphs, so 191.
  EXPECT_EQ(191u, font.GetNumChars());
  // 6 x 13 is 78 bits, packed without row padding and rounded up to 10 bytes.
  EXPECT_EQ(10u, font.GetBMSize());
  EXPECT_EQ(6, font.GetMaxWidth());
  EXPECT_EQ(13, font.GetMaxHeight());
  int first = -5, last = -5;
  font.GetRange(0, &first, &last);
  EXPECT_EQ(32, first);
  EXPECT_EQ(127, last);
  font.GetRange(1, &first, &last);
  EXPECT_EQ(160, first);
  EXPECT_EQ(255, last);
  // Slot 2 exists but is unused here and reads as 0..0. Slots 3 and -1 do not exist, so the
  // outputs keep the -5 set before the calls.
  font.GetRange(2, &first, &last);
  EXPECT_EQ(0, first);
  EXPECT_EQ(0, last);
  first = last = -5;
  font.GetRange(3, &first, &last);
  font.GetRange(-1, &first, &last);
  EXPECT_EQ(-5, first);
  EXPECT_EQ(-5, last);
}

// One lookup: the code, whether the font has it, and the index and offset expected when it does.
// Both numbers are ignored for absent codes.
struct CharCase {
  int ch;
  bool present;
  int index;
  int offset;
};

// In a fixed font the glyphs follow the 10 header bytes and 2 bytes per range, so they start at
// 14. 'A' is 65 - 32 = index 33, at 14 + 33 x 10 = 344. Code 160 continues at index 96, right
// after 127, since the gap between the ranges takes no indexes.
TEST_F(SystemFontTest, GlyphIndexesAndOffsets) {
  const CharCase cases[] = {
      {'A', true, 33, 344},   {32, true, 0, 14},  {127, true, 95, 964}, {160, true, 96, 974},
      {255, true, 191, 1924}, {128, false, 0, 0}, {159, false, 0, 0},   {31, false, 0, 0},
      {0, false, 0, 0},       {256, false, 0, 0}, {-1, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ch);
    // The value -7 shows that a failed lookup leaves its output untouched.
    int index = -7, offset = -7;
    EXPECT_EQ(c.present, font.GetGlyphIndex(c.ch, &index));
    EXPECT_EQ(c.present, font.HasChar(c.ch));
    EXPECT_EQ(c.present, font.GetCharDataOffset(c.ch, &offset));
    EXPECT_EQ(c.present ? c.index : -7, index);
    EXPECT_EQ(c.present ? c.offset : -7, offset);
  }
  int pos = 0;
  ASSERT_TRUE(font.GetCharDataPos(&pos));
  EXPECT_EQ(24, pos);  // the font page's "Char Data Pos": BMSize + 10 + 2 x ranges
  EXPECT_FALSE(font.GetTableIndex(&pos));
}

TEST_F(SystemFontTest, EveryCodeHasTheCellBoxAndTextIsMeasuredByIt) {
  // Codes 128 and 0 are not in the font, yet a fixed font still reports its common cell for them.
  for (int ch : {int('a'), 128, 0, 255}) {
    BYTE box[4] = {};
    ASSERT_TRUE(font.GetCharBox(ch, box));
    EXPECT_EQ(6, box[0]);
    EXPECT_EQ(13, box[1]);
    EXPECT_EQ(0, box[2]);
    // The y offset -2 as a raw byte.
    EXPECT_EQ(0xFE, box[3]);
    int x = 0, y = 0, bytes = 0;
    EXPECT_TRUE(font.GetCharOffset(ch, &x, &y));
    EXPECT_EQ(-2, y);
    EXPECT_TRUE(font.GetCharBitmapSize(ch, &bytes));
    EXPECT_EQ(10, bytes);
  }
  // The scale is cut to a whole number before use: 2.9 counts as 2, giving 3 x 6 x 2 = 36, and 0.5
  // counts as 0. Huge scales are capped at 65536. Absent codes such as 0x80 still take a full
  // cell.
  struct {
    const char* text;
    float scale;
    int width;
  } cases[] = {{"abc", 1.0f, 18},       {"abc", 2.9f, 36}, {"abc", 0.0f, 0},          {"", 3.0f, 0},
               {"a\x80\x01", 1.0f, 18}, {"abc", 0.5f, 0},  {"abc", 1e30f, 18 * 65536}};
  for (const auto& c : cases)
    EXPECT_EQ(c.width, font.GetTextWidth(c.text, c.scale)) << c.text << " " << c.scale;
}

TEST_F(SystemFontTest, RenderingAGlyphGivesAPanelBitmapOfTheCell) {
  const Bytes bitmap = Render(font, 'A');
  ASSERT_EQ(34u, bitmap.size());
  // Four words, high byte first: width 6, height 13, one 16-pixel unit per row, and 13 x 2 = 26
  // data bytes. With these 8 header bytes the size is 34.
  EXPECT_EQ((Bytes{0x00, 0x06, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x1A}),
            Bytes(bitmap.begin(), bitmap.begin() + 8));
  // The glyph bits of 'A' as stored at offset 344, read row by row.
  const BYTE* bits = kSystemFontData + 344;
  for (int r = 0; r < 13; ++r) {
    WORD expected = 0;
    for (int c = 0; c < 6; ++c) {
      // Rows follow one another without padding, so row 1 starts at bit 6 of the first byte; the
      // highest bit of a byte comes first.
      const int b = r * 6 + c;
      const bool ink = (bits[b / 8] >> (7 - b % 8)) & 1;
      // Paper sets the bit and ink leaves it clear. The 10 columns past the cell also stay 0, so
      // they are not marked as paper.
      if (!ink) expected |= WORD(0x8000 >> c);
    }
    EXPECT_EQ(expected, WORD(bitmap[8 + 2 * r] << 8 | bitmap[9 + 2 * r])) << "row " << r;
  }
  Bytes out;
  EXPECT_FALSE(font.RenderCharBitmap(128, &out));
  EXPECT_TRUE(out.empty());
}

TEST_F(SystemFontTest, RenderIntoAFile) {
  CFFile file;
  ASSERT_TRUE(font.RenderCharBitmap('x', &file));
  EXPECT_EQ(34u, file.GetDataLength());
  CFFile untouched;
  EXPECT_FALSE(font.RenderCharBitmap(140, &untouched));
  EXPECT_EQ(0u, untouched.GetDataLength());
}

// The range order decides the index: 'A' and 'B' take 0 and 1, so code 200 is glyph 2.
TEST(FixedFont, FixtureCharactersAndRendering) {
  CTPLCDFont font;
  ASSERT_TRUE(font.LoadBytes(FixedFont().data(), FixedFont().size()));
  EXPECT_EQ(1, font.GetGapX());
  EXPECT_EQ(-1, font.GetGapY());
  EXPECT_EQ(-1, font.GetBByb());
  int index = 0;
  ASSERT_TRUE(font.GetGlyphIndex(200, &index));
  EXPECT_EQ(2, index);
  EXPECT_EQ(PanelBitmap(Inverted(FixedGlyphA())), Render(font, 'A'));
  EXPECT_EQ(PanelBitmap(Inverted(FixedGlyphB())), Render(font, 'B'));
  EXPECT_EQ(PanelBitmap(Inverted(FixedGlyph200())), Render(font, 200));
  BYTE data[8] = {};
  // The length goes in as the room in the buffer and comes back as the bytes delivered: 8 becomes
  // 2, while room for 1 gives a shortened glyph and still succeeds.
  int length = 8;
  ASSERT_TRUE(font.GetCharData('B', data, &length));
  EXPECT_EQ(2, length);
  // GetCharData returns the stored bits, in which ink is set, so these rows are not inverted.
  EXPECT_EQ(PackGlyph(FixedGlyphB()), Bytes(data, data + 2));
  length = 1;
  ASSERT_TRUE(font.GetCharData('A', data, &length));
  EXPECT_EQ(1, length);
  EXPECT_EQ(2, font.GetMaxCharBitmapSize());
}

TEST(ProportionalFont, FixtureBoxesOffsetsAndPositions) {
  CTPLCDFont font;
  const Bytes bytes = ProportionalFont();
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  const auto glyphs = ProportionalGlyphs();
  const int codes[] = {'M', 'N', 199, 200};
  // Walks the records in step with the glyphs. A record is a 4-byte box followed by the packed
  // bits, so the data offset is the record's start plus 4.
  int record = 24;  // 12 + 2 x ranges + 2 x NumChars
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(codes[i]);
    const auto& g = glyphs[i];
    int w = 0, h = 0, x = 9, y = 9, offset = 0, index = 0, bytesOfBits = 0;
    ASSERT_TRUE(font.GetGlyphIndex(codes[i], &index));
    EXPECT_EQ(i, index);
    ASSERT_TRUE(font.GetCharSize(codes[i], &w, &h));
    ASSERT_TRUE(font.GetCharOffset(codes[i], &x, &y));
    EXPECT_EQ(g.width, w);
    EXPECT_EQ(g.height, h);
    EXPECT_EQ(g.xOffset, x);
    EXPECT_EQ(g.yOffset, y);
    EXPECT_EQ(g.width, font.GetCharWidth(codes[i]));
    EXPECT_EQ(g.height, font.GetCharHeight(codes[i]));
    ASSERT_TRUE(font.GetCharDataOffset(codes[i], &offset));
    EXPECT_EQ(record + 4, offset);
    ASSERT_TRUE(font.GetCharBitmapSize(codes[i], &bytesOfBits));
    EXPECT_EQ((g.width * g.height + 7) / 8, bytesOfBits);
    EXPECT_EQ(PanelBitmap(Inverted(g.rows)), Render(font, codes[i]));
    record += 4 + bytesOfBits;
  }
  // Code -1 asks for the header's cell, 8 x 10, which is independent of the largest glyph box, 20
  // x 7, reported by the maximum queries.
  EXPECT_EQ(8, font.GetCharWidth(-1));
  EXPECT_EQ(10, font.GetCharHeight(-1));
  EXPECT_EQ(20, font.GetMaxWidth());
  EXPECT_EQ(7, font.GetMaxHeight());
  EXPECT_EQ(8, font.GetMaxCharBitmapSize());
  int pos = 0;
  ASSERT_TRUE(font.GetTableIndex(&pos));
  // The offset table follows the header and two ranges: 10 + 4 = 14. Its five 2-byte entries, the
  // last for code 201, end at 24, where the records start.
  EXPECT_EQ(14, pos);
  ASSERT_TRUE(font.GetCharDataPos(&pos));
  EXPECT_EQ(24, pos);
}

TEST(ProportionalFont, TwentyPixelGlyphTakesTwoUnitsPerRow) {
  CTPLCDFont font;
  const Bytes bytes = ProportionalFont();
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  const Bytes bitmap = Render(font, 200);
  ASSERT_EQ(8u + 3 * 4, bitmap.size());
  EXPECT_EQ((Bytes{0x00, 0x14, 0x00, 0x03, 0x00, 0x02, 0x00, 0x0C}),
            Bytes(bitmap.begin(), bitmap.begin() + 8));
  // Row 0: ink at 0 and 19, paper between; the 12 bits past the width are 0.
  EXPECT_EQ((Bytes{0x7F, 0xFF, 0xE0, 0x00}), Bytes(bitmap.begin() + 8, bitmap.begin() + 12));
}

TEST(ProportionalFont, MeasuresEachCharacterWithItsOwnWidth) {
  CTPLCDFont font;
  const Bytes bytes = ProportionalFont();
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(20, font.GetTextWidth("\xC8", 1.0f));
  EXPECT_EQ(20 + 5 + 6 + 3, font.GetTextWidth("\xC8MN\xC7", 1.0f));
  // Unlike in a fixed font, absent codes add no width: (5 + 6) x 2 = 22.
  EXPECT_EQ(2 * (5 + 6), font.GetTextWidth("MAN\xC9", 2.0f));  // A and 201 are not in the font
}

// The index comes from the ranges and the glyph count, so it is found for 201. Whatever needs the
// record must fail or give 0, which is why HasChar, not GetGlyphIndex, tells whether a character
// can be drawn.
TEST(ProportionalFont, AGlyphWhoseRecordLiesBeyondTheFileIsAbsent) {
  CTPLCDFont font;
  const Bytes bytes = ProportionalFont();
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  int index = 0, offset = 0, w = 0, h = 0, size = 0;
  EXPECT_TRUE(font.GetGlyphIndex(201, &index));
  EXPECT_EQ(4, index);
  EXPECT_FALSE(font.HasChar(201));
  EXPECT_FALSE(font.GetCharDataOffset(201, &offset));
  EXPECT_FALSE(font.GetCharSize(201, &w, &h));
  EXPECT_FALSE(font.GetCharBitmapSize(201, &size));
  EXPECT_EQ(0, font.GetCharWidth(201));
  Bytes out;
  EXPECT_FALSE(font.RenderCharBitmap(201, &out));
  BYTE data[4];
  int length = 4;
  EXPECT_FALSE(font.GetCharData(201, data, &length));
}

// Every prefix of a font file: characters whose data is cut off are absent,
// the others unchanged; nothing is read beyond the copy (checked under the
// address sanitizer).
TEST(FontTruncation, CutFilesLoseOnlyTheCharactersTheyCut) {
  for (const Bytes& whole :
       {ProportionalFont(), FixedFont(), Bytes(kSystemFontData, kSystemFontData + kSystemFontSize)}) {
    CTPLCDFont reference;
    ASSERT_TRUE(reference.LoadBytes(whole.data(), whole.size()));
    // Ten bytes is the shortest length LoadBytes accepts. Prefixes that cut into the range table
    // still load, but without characters.
    for (size_t length = 10; length < whole.size(); ++length) {
      CTPLCDFont font;
      ASSERT_TRUE(font.LoadBytes(whole.data(), length));
      for (int ch = 0; ch < 256; ++ch) {
        int offset = 0, bytes = 0;
        const bool whole_present =
            reference.GetCharDataOffset(ch, &offset) && reference.GetCharBitmapSize(ch, &bytes);
        // A character survives if its last bitmap byte is inside the prefix: 'A' of the system
        // font, at 344 with 10 bytes, needs a length of at least 354.
        const bool fits = whole_present && static_cast<size_t>(offset + bytes) <= length;
        ASSERT_EQ(fits, font.HasChar(ch)) << "length " << length << " code " << ch;
        Bytes a, b;
        if (fits) {
          ASSERT_TRUE(font.RenderCharBitmap(ch, &a));
          ASSERT_TRUE(reference.RenderCharBitmap(ch, &b));
          ASSERT_EQ(b, a);
        }
      }
    }
  }
}

// A refused load must leave the font usable, so the old glyphs and the full old data are checked
// after four failures.
TEST(FontLoad, ShortOrEmptyFilesAreRefusedAndThePreviousFontKept) {
  CTPLCDFont font;
  ASSERT_TRUE(font.LoadBytes(kSystemFontData, kSystemFontSize));
  EXPECT_FALSE(font.LoadBytes(kSystemFontData, 9));
  EXPECT_FALSE(font.LoadBytes(nullptr, 100));
  CFFile empty;
  EXPECT_FALSE(font.Load(&empty));
  EXPECT_FALSE(font.Load(nullptr));
  EXPECT_TRUE(font.HasChar('A'));
  EXPECT_EQ(kSystemFontSize, font.Data().size());
}

// Values patched into header bytes 0, 7 and 8, and whether a character remains findable
// afterwards.
struct HeaderCase {
  const char* what;
  BYTE flags;
  BYTE numRanges;
  BYTE numChars;
  bool hasCharacters;
};

TEST(FontHeader, FlagsAndCountsThatGiveNoCharacters) {
  const HeaderCase cases[] = {
      {"fixed", 0, 2, 191, true},        {"flags 1", 1, 2, 191, false},      {"flags 3", 3, 2, 191, false},
      {"flags 8", 8, 2, 191, false},     {"flags 255", 255, 2, 191, false},  {"no ranges", 0, 0, 191, false},
      {"four ranges", 0, 4, 191, false}, {"255 ranges", 0, 255, 191, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(kSystemFontData, kSystemFontData + kSystemFontSize);
    bytes[0] = c.flags;
    bytes[7] = c.numRanges;
    bytes[8] = c.numChars;
    CTPLCDFont font;
    ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
    int any = 0;
    for (int ch = 0; ch < 256; ++ch) any += font.HasChar(ch);
    EXPECT_EQ(c.hasCharacters, any > 0);
    if (c.flags != 0) {
      BYTE box[4];
      EXPECT_FALSE(font.GetCharBox('A', box));
      EXPECT_EQ(0, font.GetCharWidth(-1));
      EXPECT_EQ(0, font.GetCharWidth('A'));
      EXPECT_EQ(0, font.GetTextWidth("abc", 1.0f));
      EXPECT_EQ(0, font.GetMaxWidth());
      int pos = 0;
      // The table position depends on bit 0 of the flags alone, so 3 and 255 report one although
      // no character can be found; 8 does not.
      EXPECT_EQ((c.flags & 1) != 0, font.GetTableIndex(&pos));
    }
  }
}

// GetRange is no proof of a valid font: after loading a count of 4, it still returns the ranges of
// the previous load. HasChar gives the reliable answer.
TEST(FontHeader, RangesOfAnInvalidCountKeepTheirOldValuesButFindNothing) {
  CTPLCDFont font;
  ASSERT_TRUE(font.LoadBytes(kSystemFontData, kSystemFontSize));
  Bytes bytes(kSystemFontData, kSystemFontData + kSystemFontSize);
  bytes[7] = 4;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  int first = 0, last = 0;
  font.GetRange(0, &first, &last);
  EXPECT_EQ(32, first);
  EXPECT_EQ(127, last);
  EXPECT_FALSE(font.HasChar('A'));
}

TEST(FontHeader, GlyphsBeyondTheCountedNumberAreAbsent) {
  Bytes bytes = FixedFont();
  bytes[8] = 1;  // two glyphs counted: 'A' and 'B'; 200 would be the third
  CTPLCDFont font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  EXPECT_TRUE(font.HasChar('B'));
  EXPECT_FALSE(font.HasChar(200));
}

// Reference: the unit's 16 pixels read one bit at a time from the stream.
WORD ReferenceUnit(const Bytes& bits, size_t length, int width, int row, int unit) {
  WORD v = 0;
  for (int i = 0; i < 16; ++i) {
    const int col = 16 * unit + i;
    if (col >= width) break;
    const size_t b = static_cast<size_t>(width) * row + col;
    const bool ink = b / 8 < length && ((bits[b / 8] >> (7 - b % 8)) & 1);
    if (!ink) v |= WORD(0x8000 >> i);
  }
  return v;
}

TEST(GlyphRow, EveryBitPhaseWidthAndUnitMatchesABitByBitRead) {
  // The fixed seed makes a failure repeatable. 64 bytes suffice, as the largest case, 8 rows of 40
  // pixels, needs 40.
  std::mt19937 random(13);
  Bytes bits(64);
  for (auto& b : bits) b = BYTE(random());
  for (int width = 1; width <= 40; ++width)
    for (int row = 0; row < 8; ++row)
      for (int unit = 0; unit < (width + 15) / 16; ++unit)
        for (size_t length : {bits.size(), static_cast<size_t>(width * row / 8 + 1), size_t{0}})
          ASSERT_EQ(ReferenceUnit(bits, length, width, row, unit),
                    CTPLCDFont::ReadGlyphRow(bits.data(), length, width, row, unit))
              << "width " << width << " row " << row << " unit " << unit << " length " << length;
}

TEST(GlyphImageList, OneImagePerRenderedCharacterInCodeOrder) {
  CTPLCDFont font;
  const Bytes bytes = ProportionalFont();
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(nullptr, font.GetImageList());
  font.BuildImageList();
  const CGlyphImageList* list = font.GetImageList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(20, list->width);
  EXPECT_EQ(7, list->height);
  // Code 201 has an index but no readable record, so it gets no image. Codes and images run in
  // parallel: images[1] is 'N'.
  EXPECT_EQ((std::vector<int>{'M', 'N', 199, 200}), list->codes);
  ASSERT_EQ(4u, list->images.size());
  CMonoImage expected;
  const Bytes n = PanelBitmap(Inverted(ProportionalGlyphs()[1].rows));
  ASSERT_TRUE(PanelBitmapToMonoImage(n.data(), n.size(), &expected));
  EXPECT_EQ(expected.bits, list->images[1].bits);
  // Building again does nothing while a list exists, so it must be freed before a new one can be
  // built, as is done here before the next font is loaded.
  font.BuildImageList();
  EXPECT_EQ(list, font.GetImageList());  // an existing list is kept
  font.FreeImageList();
  EXPECT_EQ(nullptr, font.GetImageList());

  Bytes single = FixedFont();
  single[8] = 0;  // one glyph: NumChars 0 builds no list
  ASSERT_TRUE(font.LoadBytes(single.data(), single.size()));
  font.BuildImageList();
  EXPECT_EQ(nullptr, font.GetImageList());
}

}  // namespace
