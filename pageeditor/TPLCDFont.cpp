/*
 * Reads a panel font from its bytes, then measures, copies or renders single characters. LoadBytes
 * copies the file and its header fields; after that LocateGlyph turns a character code into a
 * glyph index through the ranges, and the index into an offset in the copied data. Fixed fonts
 * reach the glyph by multiplication, proportional ones through an offset table and a small record.
 * Rendering unpacks the glyph's bits into a panel bitmap, and BuildImageList collects such bitmaps
 * until the next load drops them.
 */
#include "pageeditor/TPLCDFont.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "project/FFile.h"

namespace {
constexpr int kCodes = 256;

// Glyph rows follow each other without padding, so only the total is rounded up: 6 x 13 is 78
// bits, or 10 bytes.
size_t BitsBytes(int width, int height) {
  return (static_cast<size_t>(width) * height + 7) / 8;
}
}  // namespace

bool CTPLCDFont::Load(const CFFile* file) {
  const BYTE* data = nullptr;
  const DWORD size = file ? file->GetData(&data) : 0;
  return LoadBytes(data, size);
}

bool CTPLCDFont::LoadBytes(const BYTE* data, size_t size) {
  // A refused buffer leaves the font loaded before in place; a null file ends here too, with size
  // 0.
  if (!data || size < static_cast<size_t>(kHeaderSize)) return false;
  m_data.assign(data, data + size);
  // BuildImageList does nothing while a list exists, so one kept here would go on showing the old
  // font's glyphs.
  m_imageList.reset();
  m_flags = data[0];
  m_bbxs = data[1];
  m_bbys = data[2];
  m_bbxb = data[3];
  m_bbyb = data[4];
  m_gapX = data[5];
  m_gapY = data[6];
  m_numRanges = data[7];
  m_numChars = data[8];
  m_bmSize = data[9];
  // Ranges are read only when the count is valid and the file holds them; the
  // old ranges are then still shown but no character is found through them.
  m_rangesRead = false;
  if (m_numRanges >= 1 && m_numRanges <= 3 && size >= RangesEnd()) {
    for (int k = 0; k < m_numRanges; ++k) {
      m_ranges[k][0] = data[kHeaderSize + 2 * k];
      m_ranges[k][1] = data[kHeaderSize + 2 * k + 1];
    }
    m_rangesRead = true;
  }
  // This has to come last, since it looks up glyphs through the fields, ranges and data set above.
  ComputeMaxSize();
  return true;
}

void CTPLCDFont::GetRange(int index, int* first, int* last) const {
  if (index < 0 || index > 2) return;
  if (first) *first = m_ranges[index][0];
  if (last) *last = m_ranges[index][1];
}

bool CTPLCDFont::RangesUsable() const {
  return m_rangesRead && (IsFixed() || IsProportional());
}

// Glyphs are numbered through the ranges in order. With ranges 32..127 and 160..255, code 65 gives
// 33, and code 160 gives 96, the size of the first range. Where ranges overlap, the earlier one
// wins.
bool CTPLCDFont::GetGlyphIndex(int ch, int* index) const {
  if (!RangesUsable() || ch < 0 || ch >= kCodes) return false;
  int before = 0;
  for (int k = 0; k < m_numRanges; ++k) {
    const int first = m_ranges[k][0];
    const int last = m_ranges[k][1];
    if (ch >= first && ch <= last) {
      const int i = ch - first + before;
      // A glyph the header does not count is not in the file.
      if (i > m_numChars) return false;
      if (index) *index = i;
      return true;
    }
    // A range whose last code lies below its first counts as empty; a negative length would shift
    // the glyphs of later ranges.
    before += std::max(0, last - first + 1);
  }
  return false;
}

// Table entries are two bytes, high byte first: 0x01 0x2C reads as 300. A negative index merely
// wraps in the unsigned sum and is turned away before the position is used.
bool CTPLCDFont::ReadTableEntry(int index, size_t* entry) const {
  const size_t at = RangesEnd() + 2u * static_cast<size_t>(index);
  if (index < 0 || index > m_numChars || at + 2 > m_data.size()) return false;
  *entry = (static_cast<size_t>(m_data[at]) << 8) | m_data[at + 1];
  return true;
}

// Gives the glyph's box and the place of its bits as an offset into m_data, after checking that
// the bits lie wholly inside it. Callers that read through the offset rely on that check. A null
// glyph just asks whether the character is there.
bool CTPLCDFont::LocateGlyph(int ch, Glyph* glyph) const {
  int index = 0;
  if (!GetGlyphIndex(ch, &index)) return false;
  Glyph g;
  if (IsFixed()) {
    g.width = m_bbxs;
    g.height = m_bbys;
    g.xOffset = GetBBxb();
    g.yOffset = GetBByb();
    // Fixed glyphs lie one after another: index 33 at 10 bytes each starts 330 bytes after the
    // ranges.
    g.bits = RangesEnd() + static_cast<size_t>(index) * m_bmSize;
    g.bitsLength = m_bmSize;
  } else {
    size_t entry = 0;
    if (!ReadTableEntry(index, &entry)) return false;
    // Table entries count from the start of the records. A record is width, height and two signed
    // offsets, then the bits; an offset byte of 0xFE means -2.
    const size_t record = RecordsStart() + entry;
    if (record + 4 > m_data.size()) return false;
    g.width = m_data[record];
    g.height = m_data[record + 1];
    g.xOffset = static_cast<signed char>(m_data[record + 2]);
    g.yOffset = static_cast<signed char>(m_data[record + 3]);
    g.bits = record + 4;
    g.bitsLength = BitsBytes(g.width, g.height);
  }
  // The first test keeps the subtraction from wrapping below zero.
  if (g.bits > m_data.size() || m_data.size() - g.bits < g.bitsLength) return false;
  if (glyph) *glyph = g;
  return true;
}

bool CTPLCDFont::HasChar(int ch) const {
  return LocateGlyph(ch, nullptr);
}

// A fixed font gives its cell for every code, even one outside the ranges, so success here does
// not mean the character exists; HasChar tells that.
bool CTPLCDFont::GetCharBox(int ch, BYTE box[4]) const {
  if (!box) return false;
  if (IsFixed()) {
    box[0] = m_bbxs;
    box[1] = m_bbys;
    box[2] = m_bbxb;
    box[3] = m_bbyb;
    return true;
  }
  Glyph g;
  if (!IsProportional() || !LocateGlyph(ch, &g)) return false;
  box[0] = static_cast<BYTE>(g.width);
  box[1] = static_cast<BYTE>(g.height);
  // A negative offset is kept as its byte, -2 as 254, and GetCharOffset turns it back with a
  // signed cast.
  box[2] = static_cast<BYTE>(g.xOffset);
  box[3] = static_cast<BYTE>(g.yOffset);
  return true;
}

bool CTPLCDFont::GetCharSize(int ch, int* width, int* height) const {
  BYTE box[4];
  if (!GetCharBox(ch, box)) return false;
  if (width) *width = box[0];
  if (height) *height = box[1];
  return true;
}

bool CTPLCDFont::GetCharOffset(int ch, int* x, int* y) const {
  BYTE box[4];
  if (!GetCharBox(ch, box)) return false;
  if (x) *x = static_cast<signed char>(box[2]);
  if (y) *y = static_cast<signed char>(box[3]);
  return true;
}

// Code -1 asks for the font's own cell width. For a proportional font 0 is also the answer for a
// missing character.
int CTPLCDFont::GetCharWidth(int ch) const {
  if (IsFixed() || (IsProportional() && ch == -1)) return m_bbxs;
  Glyph g;
  return IsProportional() && LocateGlyph(ch, &g) ? g.width : 0;
}

int CTPLCDFont::GetCharHeight(int ch) const {
  if (IsFixed() || (IsProportional() && ch == -1)) return m_bbys;
  Glyph g;
  return IsProportional() && LocateGlyph(ch, &g) ? g.height : 0;
}

bool CTPLCDFont::GetCharBitmapSize(int ch, int* bytes) const {
  if (IsFixed()) {
    if (bytes) *bytes = m_bmSize;
    return true;
  }
  Glyph g;
  if (!IsProportional() || !LocateGlyph(ch, &g)) return false;
  if (bytes) *bytes = static_cast<int>(g.bitsLength);
  return true;
}

int CTPLCDFont::GetMaxCharBitmapSize() const {
  if (IsFixed()) return m_bmSize;
  int largest = 0;
  // Proportional glyphs differ in size, so each code is tried; missing ones are skipped.
  for (int ch = 0; ch < kCodes; ++ch) {
    int bytes = 0;
    if (GetCharBitmapSize(ch, &bytes)) largest = std::max(largest, bytes);
  }
  return largest;
}

bool CTPLCDFont::GetCharDataOffset(int ch, int* offset) const {
  Glyph g;
  if (!LocateGlyph(ch, &g)) return false;
  // m_data is a copy of the whole file, so this is also the position in the file.
  if (offset) *offset = static_cast<int>(g.bits);
  return true;
}

bool CTPLCDFont::GetTableIndex(int* pos) const {
  if (!(m_flags & 1)) return false;
  if (pos) *pos = static_cast<int>(RangesEnd());
  return true;
}

bool CTPLCDFont::GetCharDataPos(int* pos) const {
  if (IsFixed()) {
    if (pos) *pos = static_cast<int>(m_bmSize + RangesEnd());
    return true;
  }
  if (!(m_flags & 1)) return false;
  size_t entry = 0;
  if (!ReadTableEntry(0, &entry)) return false;
  if (pos) *pos = static_cast<int>(entry + RecordsStart());
  return true;
}

bool CTPLCDFont::GetCharData(int ch, BYTE* buffer, int* length) const {
  Glyph g;
  if (!buffer || !length || !LocateGlyph(ch, &g)) return false;
  // On entry *length is the room in the buffer, on return the bytes copied. A larger glyph is cut
  // short and still reported as true; a negative room counts as 0.
  const size_t count = std::min(g.bitsLength, static_cast<size_t>(std::max(0, *length)));
  std::memcpy(buffer, m_data.data() + g.bits, count);
  *length = static_cast<int>(count);
  return true;
}

int CTPLCDFont::GetTextWidth(const CString& text, float scale) const {
  if (text.IsEmpty() || scale == 0.0f) return 0;
  long long sum = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    BYTE box[4];
    // The BYTE cast keeps codes from 128 up from turning negative where char is signed. A
    // character without a box adds nothing.
    if (GetCharBox(static_cast<BYTE>(text[i]), box)) sum += box[0];
  }
  // The scale is truncated first; out-of-range scales saturate instead of overflowing.
  const float clamped = std::clamp(scale, -65536.0f, 65536.0f);
  // Three characters 6 wide at scale 1.5 give 18 * 1 = 18, and a scale of 0.5 gives 0.
  const long long width = sum * static_cast<long long>(clamped);
  return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

// Returns 16 pixels of a row, leftmost in the top bit, with ink turned from 1 into 0. For width 6,
// row 1, unit 0 the row starts at bit 6: the three bytes from byte 0 shifted right by 2 leave bits
// 6 to 21 in the low word. After inversion the mask 0xFC00 keeps the six pixels of this row and
// clears those of the next rows.
WORD CTPLCDFont::ReadGlyphRow(const BYTE* bits, size_t bitsLength, int width, int row, int unit) {
  // The three-byte window can run past the glyph: row 12 of a 10-byte 6 x 13 glyph starts in byte
  // 9 and also asks for bytes 10 and 11.
  auto byteAt = [&](size_t i) -> unsigned { return bits && i < bitsLength ? bits[i] : 0u; };
  const size_t b = static_cast<size_t>(width) * row;
  const size_t p = b / 8 + 2u * unit;
  const unsigned v = ((byteAt(p) << 16) | (byteAt(p + 1) << 8) | byteAt(p + 2)) >> (8 - b % 8);
  unsigned value = ~v & 0xFFFFu;
  // Bits past the width carry no pixel: written as 0.
  const int used = width - 16 * unit;
  if (used < 16) value &= used <= 0 ? 0u : (0xFFFFu << (16 - used)) & 0xFFFFu;
  return static_cast<WORD>(value);
}

bool CTPLCDFont::RenderCharBitmap(int ch, std::vector<BYTE>* out) const {
  Glyph g;
  if (!out || !LocateGlyph(ch, &g)) return false;
  // Rows are padded to whole 16-bit units: width 6 takes one unit, so 13 rows take 26 bytes after
  // the header.
  const int units = (g.width + 15) / 16;
  const size_t header = static_cast<size_t>(GetPanelBitmapHeaderSize());
  std::vector<BYTE> bitmap(header + static_cast<size_t>(units) * g.height * 2, 0);
  if (!PackPanelBitmapHeader(bitmap.data(), g.width, g.height, units, units * g.height * 2)) return false;
  const BYTE* bits = m_data.data() + g.bits;
  // Each row starts on its own bit; bytes beyond the glyph read as 0 (no ink).
  size_t at = header;
  for (int r = 0; r < g.height; ++r)
    for (int u = 0; u < units; ++u) {
      const WORD value = ReadGlyphRow(bits, g.bitsLength, g.width, r, u);
      // The high byte goes first, so the leftmost pixels come first in the file.
      bitmap[at++] = static_cast<BYTE>(value >> 8);
      bitmap[at++] = static_cast<BYTE>(value);
    }
  *out = std::move(bitmap);
  return true;
}

bool CTPLCDFont::RenderCharBitmap(int ch, CFFile* out) const {
  std::vector<BYTE> bitmap;
  // Rendering goes to a local buffer first, so a missing character leaves the file as it was.
  if (!out || !RenderCharBitmap(ch, &bitmap)) return false;
  return out->SetData(bitmap.data(), static_cast<DWORD>(bitmap.size()));
}

void CTPLCDFont::ComputeMaxSize() {
  if (IsFixed()) {
    m_maxWidth = m_bbxs;
    m_maxHeight = m_bbys;
    return;
  }
  m_maxWidth = 0;
  m_maxHeight = 0;
  for (int ch = 0; ch < kCodes; ++ch) {
    Glyph g;
    // A font that is neither fixed nor proportional finds no glyph and keeps a size of 0 x 0.
    if (!IsProportional() || !LocateGlyph(ch, &g)) continue;
    m_maxWidth = std::max(m_maxWidth, g.width);
    m_maxHeight = std::max(m_maxHeight, g.height);
  }
}

void CTPLCDFont::BuildImageList() {
  if (m_data.empty() || m_numChars == 0 || m_imageList) return;
  auto list = std::make_unique<CGlyphImageList>();
  list->width = m_maxWidth;
  list->height = m_maxHeight;
  list->Create(m_maxWidth, m_maxHeight, ILC_COLOR, 0, m_numChars);
  for (int ch = 0; ch < kCodes; ++ch) {
    std::vector<BYTE> bitmap;
    // A code without a glyph is skipped, while a failure further down ends the loop and keeps the
    // glyphs gathered so far.
    if (!RenderCharBitmap(ch, &bitmap)) continue;
    CMonoImage image;
    if (!PanelBitmapToMonoImage(bitmap.data(), bitmap.size(), &image)) break;
    CBitmap glyph;
    if (!glyph.CreateBitmap(image.width, image.height, 1, 1, image.bits.data())) break;
    list->Add(&glyph, static_cast<CBitmap*>(nullptr));
    // The image is moved only after the bitmap was made from its bits. Image and code are added
    // together, so images[i] belongs to codes[i]; the position is not the character code.
    list->images.push_back(std::move(image));
    list->codes.push_back(ch);
  }
  m_imageList = std::move(list);
}
