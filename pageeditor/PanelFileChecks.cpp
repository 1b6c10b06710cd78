/*
 * Checks whole page, bitmap, font and font list files before they are used, and words the first
 * problem found for the user. Each check runs from the header inwards, and its order matters: an
 * earlier test proves that the bytes read by a later one exist. Except where a page block of
 * length 0 ends the walk through its record, the contents must account for the file's length
 * exactly. The problem text is written only on failure and may be null. Messages count records and
 * glyphs from 0, but blocks, character ranges and fonts from 1.
 */
#include "pageeditor/PanelFileChecks.h"

#include <cstring>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/TPPageOb.h"
#include "project/ByteOrder.h"
#include "project/FFile.h"

namespace {

// Returns false in every case, so that a check can store its message and leave in one statement.
bool Fail(CString* problem, const CString& text) {
  if (problem) *problem = text;
  return false;
}

// Gives sizes the exact type that %llu expects, whatever the width of size_t.
unsigned long long Size(size_t size) {
  return static_cast<unsigned long long>(size);
}

// The blocks of a version-2 record must fill it exactly, as far as the block
// walk reaches: a block of length 0 does not move it on, so what follows is
// never read; a block shorter than its head is stepped over by its length.
bool CheckBlocks(const BYTE* data, unsigned start, unsigned end, int index, CString* problem) {
  // The caller has made sure that the record reaches kPageV2BodyStart, so the count can be read.
  const unsigned count = ReadU16BE(data + start + kPageHeadSize32);
  unsigned at = start + kPageV2BodyStart;
  for (unsigned b = 0; b < count; ++b) {
    // The position never passes the end, because each length is tested before the step; the
    // unsigned difference therefore cannot wrap.
    if (end - at < 4)
      return Fail(problem,
                  CString::Formatted("record %d announces %u blocks but has room for %u", index, count, b));
    const unsigned length = ReadU16BE(data + at);
    if (length == 0) return true;
    if (length > end - at)
      return Fail(problem,
                  CString::Formatted("block %u of record %d runs past the end of the record", b + 1, index));
    at += length;
  }
  // With 20 bytes of room, blocks of 12 and 8 end exactly; blocks of 12 and 6 leave 2 bytes and
  // are refused.
  if (at != end)
    return Fail(problem, CString::Formatted("record %d has %u bytes after its last block", index, end - at));
  return true;
}

}  // namespace

// Walks the records from offset 0, each step taking the length word at byte 10 of the record's
// head.
bool CheckPageFile(const BYTE* data, size_t size, CString* problem) {
  if (!data || size == 0) return Fail(problem, "the page holds no data");
  // This limit comes before the cast, so the length is not cut down to fit an unsigned.
  if (size > kPageMaxSize)
    return Fail(problem, CString::Formatted("the page is %llu bytes long; a page holds at most %u bytes",
                                            Size(size), kPageMaxSize));
  const auto length = static_cast<unsigned>(size);
  unsigned at = 0;
  int index = 0;
  for (; at < length; ++index) {
    // The index starts at 0, so exactly kPageMaxIndex records pass and one more is refused.
    if (index >= kPageMaxIndex)
      return Fail(problem, CString::Formatted("the page holds more than %d records", kPageMaxIndex));
    if (length - at < kPageHeadSize32)
      return Fail(problem, CString::Formatted("record %d is cut short: %u bytes are left of its %u-byte head",
                                              index, length - at, kPageHeadSize32));
    const BYTE* head = data + at;
    // The byte after the tag must be zero as well, so a longer text that merely starts with
    // "<page>" is refused.
    if (index == 0 && (std::memcmp(head, "<page>", 6) != 0 || head[6] != 0))
      return Fail(problem, "it does not begin with the page record \"<page>\"");
    if (head[0] != '<' || head[5] != '>')
      return Fail(problem,
                  CString::Formatted("record %d at offset %u has no tag in angle brackets", index, at));
    const unsigned recordLength = ReadU16BE(head + 10);
    // The minimum also keeps the walk moving, as a length of 0 would leave it on the same record.
    if (recordLength < kPageHeadSize32)
      return Fail(problem, CString::Formatted("record %d gives the length %u, shorter than its %u-byte head",
                                              index, recordLength, kPageHeadSize32));
    if (recordLength > length - at)
      return Fail(problem,
                  CString::Formatted("record %d (length %u at offset %u) runs past the end of the %u bytes",
                                     index, recordLength, at, length));
    // The tag's last character, just before '>', tells the version: '2' means a body of blocks,
    // anything else is version 1.
    const bool version2 = head[4] == '2';
    if (version2 && index == 0) return Fail(problem, "the page record is not a version-1 record");
    // A version-1 record is read as 160 bytes whatever its length word says.
    if (!version2 && length - at < kPageV1RecordSize)
      return Fail(problem, CString::Formatted("record %d is read as %u bytes from offset %u, which run past the "
                                              "end of the %u bytes",
                                              index, kPageV1RecordSize, at, length));
    if (version2) {
      if (recordLength < kPageV2BodyStart)
        return Fail(problem, CString::Formatted("record %d is %u bytes long, too short for its block count",
                                                index, recordLength));
      if (!CheckBlocks(data, at, at + recordLength, index, problem)) return false;
    }
    // A version-1 record also advances by its length word, not by the fixed size tested above. The
    // position can reach the end but not pass it, so the loop ends with every byte assigned to a
    // record.
    at += recordLength;
  }
  return true;
}

// Stricter than CheckPanelBitmap: the declared byte count must agree with the size, and nothing
// may follow the rows.
bool CheckPanelBitmapFile(const BYTE* data, size_t size, CString* problem) {
  const auto header = static_cast<size_t>(GetPanelBitmapHeaderSize());
  if (!data || size < header)
    return Fail(problem,
                CString::Formatted("the bitmap is %llu bytes long, shorter than its %llu-byte header",
                                   Size(size), Size(header)));
  int width = 0, height = 0, units = 0, declared = 0;
  UnpackPanelBitmapHeader(data, &width, &height, &units, &declared);
  if (width < 1 || width > kPanelBitmapMaxWidth || height < 1 || height > kPanelBitmapMaxHeight)
    return Fail(problem,
                CString::Formatted("the bitmap gives the size %d x %d; a panel bitmap is 1..%d x 1..%d",
                                   width, height, kPanelBitmapMaxWidth, kPanelBitmapMaxHeight));
  if (units != (width + 15) / 16)
    return Fail(problem, CString::Formatted("the bitmap gives %d units per row; %d pixels take %d", units,
                                            width, (width + 15) / 16));
  // A 20 x 10 bitmap has 2 units a row, so 10 * 2 * 2 = 40 bytes of rows and a file of 48 bytes.
  const int rows = height * units * 2;
  if (declared != rows)
    return Fail(problem, CString::Formatted("the bitmap gives %d bytes of rows; %d x %d pixels take %d",
                                            declared, width, height, rows));
  if (size - header != static_cast<size_t>(rows))
    return Fail(problem, CString::Formatted("the bitmap holds %llu bytes of rows; its header gives %d",
                                            Size(size - header), rows));
  return true;
}

bool CheckPanelFontFile(const BYTE* data, size_t size, CString* problem) {
  constexpr size_t kHeader = 10;
  if (!data || size < kHeader)
    return Fail(problem, CString::Formatted("the font is %llu bytes long, shorter than its 10-byte header",
                                            Size(size)));
  const int flags = data[0];
  if (flags != 0 && flags != 7)
    return Fail(problem,
                CString::Formatted(
                    "the font gives the kind %d; a panel font is 0 (fixed) or 7 (proportional)", flags));
  const int ranges = data[7];
  if (ranges < 1 || ranges > 3)
    return Fail(problem, CString::Formatted("the font gives %d character ranges; a font has 1 to 3", ranges));
  // Each range takes two bytes, its first and last character, directly after the header.
  const size_t table = kHeader + 2 * static_cast<size_t>(ranges);
  if (size < table) return Fail(problem, "the font is cut short in its character ranges");
  int characters = 0;
  for (int r = 0; r < ranges; ++r) {
    const int first = data[kHeader + 2 * r];
    const int last = data[kHeader + 2 * r + 1];
    if (first > last)
      return Fail(problem,
                  CString::Formatted("character range %d runs backwards (%d..%d)", r + 1, first, last));
    characters += last - first + 1;
  }
  // Byte 8 holds the glyph count less one: a single range 32..126 has 95 characters and needs the
  // value 94. A character in two ranges counts twice.
  const int glyphs = data[8] + 1;
  if (characters != glyphs)
    return Fail(problem, CString::Formatted("the font's ranges hold %d characters but it has %d glyphs",
                                            characters, glyphs));
  if (flags == 0) {
    const int width = data[1], height = data[2];
    if (width < 1 || height < 1)
      return Fail(problem, CString::Formatted("the font gives the cell %d x %d", width, height));
    // A glyph's bits run on without padding at the row ends: a 5 x 7 cell has 35 bits and takes 5
    // bytes.
    const int glyphBytes = (width * height + 7) / 8;
    if (data[9] != glyphBytes)
      return Fail(problem, CString::Formatted("the font gives %d bytes a glyph; a %d x %d cell takes %d",
                                              data[9], width, height, glyphBytes));
    // One range of 95 characters in a 5 x 7 cell gives 10 + 2 + 95 * 5 = 487 bytes.
    const size_t expected = table + static_cast<size_t>(glyphs) * static_cast<size_t>(glyphBytes);
    if (size != expected)
      return Fail(problem, CString::Formatted("the font is %llu bytes long; its header gives %llu",
                                              Size(size), Size(expected)));
    return true;
  }
  // Proportional: an offset table, then one record (box and bits) per glyph.
  const size_t records = table + 2 * static_cast<size_t>(glyphs);
  if (size < records) return Fail(problem, "the font is cut short in its glyph table");
  // Starts at the end of the offset table and moves to the furthest glyph end found, so glyphs may
  // be stored in any order or share a record.
  size_t end = records;
  for (int g = 0; g < glyphs; ++g) {
    // The offsets count from the end of the offset table, not from the start of the file.
    const size_t at = records + ReadU16BE(data + table + 2 * static_cast<size_t>(g));
    if (at > size || size - at < 4)
      return Fail(problem, CString::Formatted("glyph %d lies past the end of the font", g));
    // The record's first two bytes multiply to the number of bits, which follow its 4-byte head; a
    // box of 5 x 7 takes 4 + 5 bytes.
    const size_t bits = (static_cast<size_t>(data[at]) * data[at + 1] + 7) / 8;
    // The test above left at least 4 bytes here, so this subtraction cannot wrap.
    if (size - at - 4 < bits)
      return Fail(problem, CString::Formatted("glyph %d runs past the end of the font", g));
    if (at + 4 + bits > end) end = at + 4 + bits;
  }
  if (end != size)
    return Fail(problem,
                CString::Formatted("the font has %llu bytes after its last glyph", Size(size - end)));
  return true;
}

bool CheckFontListFile(const BYTE* data, size_t size, CString* problem) {
  constexpr size_t kHeader = 10;
  constexpr size_t kRecord = 16;
  if (!data || size < kHeader)
    return Fail(
        problem,
        CString::Formatted("the font list is %llu bytes long, shorter than its 10-byte header", Size(size)));
  if (std::memcmp(data, "FONTID", 6) != 0) return Fail(problem, "it does not begin with \"FONTID\"");
  if (ReadU16BE(data + 6) != 1)
    return Fail(problem, CString::Formatted("the font list has the version %u; version 1 is read",
                                            ReadU16BE(data + 6)));
  const size_t count = ReadU16BE(data + 8);
  // Three fonts take 10 + 16 * 3 = 58 bytes. A list of no fonts is just the header and passes.
  if (size != kHeader + kRecord * count)
    return Fail(problem,
                CString::Formatted("the font list gives %llu fonts, which take %llu bytes, but it is %llu "
                                   "bytes long",
                                   Size(count), Size(kHeader + kRecord * count), Size(size)));
  for (size_t i = 0; i < count; ++i) {
    // The extra zeroed byte terminates a name that fills all kFlashNameMax characters.
    char name[kFlashNameMax + 1] = {};
    std::memcpy(name, data + kHeader + kRecord * i + 4, kFlashNameMax);
    // Only a result equal to the full name length passes, and one bad name refuses the whole list.
    if (IsValidFlashName(name) != kFlashNameMax)
      return Fail(problem, CString::Formatted("font %llu has no valid flash file name", Size(i + 1)));
  }
  return true;
}
