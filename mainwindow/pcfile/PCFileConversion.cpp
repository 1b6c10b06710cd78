/*
 * Turns a 1-bit Windows bitmap into a panel bitmap and tests whether bytes from a PC file load as
 * a panel font. The bitmap path runs in one direction: the converter first calls the check, the
 * check reads the header fields, and the row loop then relies on the bounds proved there instead
 * of testing them again. File fields are little-endian, while the panel header is written
 * big-endian by PackPanelBitmapHeader. The font test leaves the parsing to CTPLCDFont and asks it
 * about each character. Nothing is kept between calls.
 */
#include "mainwindow/pcfile/PCFileConversion.h"

#include <cstdint>
#include <utility>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/TPLCDFont.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int kMinInfoHeaderSize = 40;

int Le16(const BYTE* p) { return p[0] | (p[1] << 8); }
// The bytes are joined unsigned and then read as a signed 32-bit value, so FF FF FF FF gives -1
// and a negative height stays negative for the check to refuse.
long long Le32(const BYTE* p) {
  return static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                                     (static_cast<uint32_t>(p[2]) << 16) |
                                                     (static_cast<uint32_t>(p[3]) << 24)));
}

// Source rows are padded to 32 bits; 16-bit units of the panel row plus one when odd.
size_t SourceStride(int units) { return 2 * static_cast<size_t>(units + (units & 1)); }

}  // namespace

bool ReadWindowsBitmapInfo(const BYTE* data, size_t size, WindowsBitmapInfo* info) {
  // The first 54 bytes must be present, which covers every field read below; info is unchanged on
  // false.
  if (!data || !info || size < kFileHeaderSize + kMinInfoHeaderSize) return false;
  const long long header = Le32(data + 14);
  const long long offset = Le32(data + 10);
  // The cap on the header size keeps paletteOffset small, and refusing a negative offset lets
  // callers cast it to size_t.
  if (header < kMinInfoHeaderSize || header > 0x10000 || offset < 0 || offset > 0x7FFFFFFF) return false;
  info->pixelOffset = static_cast<int>(offset);
  info->headerSize = static_cast<int>(header);
  info->width = static_cast<int>(Le32(data + 18));
  info->height = static_cast<int>(Le32(data + 22));
  info->planes = Le16(data + 26);
  info->bitsPerPixel = Le16(data + 28);
  info->compression = static_cast<int>(Le32(data + 30));
  info->paletteOffset = static_cast<int>(kFileHeaderSize + header);
  return true;
}

bool CheckWindowsBitmapData(const BYTE* data, size_t size) {
  if (!data || size == 0) return false;
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return false;
  WindowsBitmapInfo info;
  if (!ReadWindowsBitmapInfo(data, size, &info)) return false;
  // A negative height (rows stored top row first) is refused with the rest.
  if (info.width > kPanelBitmapMaxWidth || info.height > kPanelBitmapMaxHeight) return false;
  // Both sizes must be positive before they are cast to size_t below, where a negative value would
  // become huge.
  if (info.width <= 0 || info.height <= 0) return false;
  if (info.bitsPerPixel != 1 || info.compression != 0) return false;
  // Width 40 takes 3 units, or 6 bytes, which SourceStride pads to 8; width 20 takes 2 units and
  // stays at 4.
  const int units = (info.width + 15) / 16;
  const size_t rows = static_cast<size_t>(info.height) * SourceStride(units);
  // The length the classic layout (pixels at 62) needs, and the rows where the file says they are.
  if (size < 62 + rows) return false;
  if (static_cast<size_t>(info.paletteOffset) + 4 > size) return false;
  // The offset is compared with the size first, so the subtraction cannot wrap.
  if (static_cast<size_t>(info.pixelOffset) > size || size - static_cast<size_t>(info.pixelOffset) < rows) return false;
  return true;
}

bool WindowsBitmapToPanelBitmap(const BYTE* data, size_t size, std::vector<BYTE>* out) {
  if (!out || !CheckWindowsBitmapData(data, size)) return false;
  WindowsBitmapInfo info;
  ReadWindowsBitmapInfo(data, size, &info);
  const int units = (info.width + 15) / 16;
  const size_t rowBytes = 2 * static_cast<size_t>(units);
  const size_t dataBytes = static_cast<size_t>(info.height) * rowBytes;
  // The zero fill clears the unit bytes that the row loop skips: width 20 uses 3 bytes of a 4-byte
  // row.
  std::vector<BYTE> panel(static_cast<size_t>(GetPanelBitmapHeaderSize()) + dataBytes, 0);
  if (!PackPanelBitmapHeader(panel.data(), info.width, info.height, units, static_cast<int>(dataBytes))) return false;
  const BYTE* palette0 = data + info.paletteOffset;
  // A nonzero value in any of the entry's four bytes, the fourth included, counts as not black.
  const bool invert = (palette0[0] | palette0[1] | palette0[2] | palette0[3]) != 0;
  const size_t stride = SourceStride(units);
  // The last bits of a row that belong to the picture.
  const int tailBits = info.width % 8;
  const size_t usedBytes = (static_cast<size_t>(info.width) + 7) / 8;
  for (int y = 0; y < info.height; ++y) {
    // The file's last row is the picture's top row.
    const BYTE* src = data + info.pixelOffset + static_cast<size_t>(info.height - 1 - y) * stride;
    BYTE* dst = panel.data() + GetPanelBitmapHeaderSize() + static_cast<size_t>(y) * rowBytes;
    for (size_t i = 0; i < usedBytes; ++i) dst[i] = invert ? static_cast<BYTE>(~src[i]) : src[i];
    // Inverting also turns clear padding bits on, so the mask must follow the copy: width 20
    // leaves 4 tail bits and the mask 0xF0.
    if (tailBits) dst[usedBytes - 1] &= static_cast<BYTE>(0xFF << (8 - tailBits));
  }
  *out = std::move(panel);
  return true;
}

bool CheckPanelFontData(const BYTE* data, size_t size) {
  if (!data || size == 0) return true;
  if (data[0] != 0 && data[0] != 7) return false;
  CTPLCDFont font;
  if (!font.LoadBytes(data, size)) return false;
  const int ranges = static_cast<int>(font.GetNumRanges());
  // The range table must lie inside the data before GetRange is asked about it.
  if (ranges < 1 || ranges > 3 || size < static_cast<size_t>(CTPLCDFont::kHeaderSize) + 2 * static_cast<size_t>(ranges)) return false;
  int characters = 0;
  for (int r = 0; r < ranges; ++r) {
    int first = 0, last = -1;
    font.GetRange(r, &first, &last);
    if (last < first) return false;
    for (int ch = first; ch <= last; ++ch) {
      // A character whose picture lies beyond the file means the file was cut short.
      if (!font.HasChar(ch)) return false;
      ++characters;
    }
  }
  return characters > 0;
}
