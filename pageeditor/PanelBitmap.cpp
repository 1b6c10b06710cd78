/*
 * Packs, checks and converts panel bitmaps. Both conversions pass through CheckPanelBitmap, which
 * derives the row layout from the header; PanelBitmapToMonoImage then copies the rows and clears
 * their unused bits, and PanelBitmapToWindowsBmp builds its file from that cleaned image. Output
 * objects are written only after the input has been accepted. The panel header is big-endian and
 * the Windows fields are little-endian, hence the separate helpers.
 */
#include "pageeditor/PanelBitmap.h"

#include <cstring>

namespace {

constexpr int kHeaderSize = 8;
constexpr int kBmpFileHeader = 14;
constexpr int kBmpInfoHeader = 40;
constexpr int kBmpPixelOffset = kBmpFileHeader + kBmpInfoHeader + 8;  // two palette entries
constexpr int kPixelsPerMetre = 2783;

int ReadU16(const BYTE* p) {
  return (p[0] << 8) | p[1];
}

void PutU16LE(std::vector<BYTE>& v, size_t at, unsigned value) {
  v[at] = static_cast<BYTE>(value);
  v[at + 1] = static_cast<BYTE>(value >> 8);
}
void PutU32LE(std::vector<BYTE>& v, size_t at, unsigned value) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// Mask of the pixels of the last byte of a row that lie inside the width.
BYTE LastByteMask(int width) {
  // Width 20 uses 4 bits of its last byte and gives 0xF0; width 16 fills it and gives 0xFF.
  const int used = width % 8;
  return used == 0 ? 0xFF : static_cast<BYTE>(0xFF << (8 - used));
}

}  // namespace

bool PackPanelBitmapHeader(BYTE* header, int width, int height, int unitsPerRow, int dataBytes) {
  if (!header || width < 1 || width > kPanelBitmapMaxWidth || height < 1 || height > kPanelBitmapMaxHeight)
    return false;
  // The largest row data, 240 rows of 40 bytes, is 9600, so each field of a valid bitmap fits its
  // 16 bits.
  const int fields[4] = {width, height, unitsPerRow, dataBytes};
  for (int i = 0; i < 4; ++i) {
    header[2 * i] = static_cast<BYTE>(fields[i] >> 8);
    header[2 * i + 1] = static_cast<BYTE>(fields[i]);
  }
  return true;
}

bool UnpackPanelBitmapHeader(const BYTE* header, int* width, int* height, int* unitsPerRow, int* dataBytes) {
  if (!header) return false;
  if (width) *width = ReadU16(header);
  if (height) *height = ReadU16(header + 2);
  if (unitsPerRow) *unitsPerRow = ReadU16(header + 4);
  if (dataBytes) *dataBytes = ReadU16(header + 6);
  return true;
}

int GetPanelBitmapHeaderSize() {
  return kHeaderSize;
}

bool CheckPanelBitmap(const BYTE* data, size_t size, PanelBitmapLayout* layout) {
  if (!data || size < static_cast<size_t>(kHeaderSize)) return false;
  PanelBitmapLayout l;
  int declared = 0;
  UnpackPanelBitmapHeader(data, &l.width, &l.height, &l.unitsPerRow, &declared);
  if (l.width < 1 || l.width > kPanelBitmapMaxWidth || l.height < 1 || l.height > kPanelBitmapMaxHeight)
    return false;
  // The unit count must match exactly, since the row length and the bounds test below are built on
  // it: width 20 needs 2 units, or 4 bytes a row.
  if (l.unitsPerRow != (l.width + 15) / 16) return false;
  l.rowBytes = l.unitsPerRow * 2;
  l.dataBytes = l.rowBytes * l.height;
  // The size is known to be at least the header's, so the subtraction cannot wrap. Bytes after the
  // last row are accepted and ignored.
  if (size - kHeaderSize < static_cast<size_t>(l.dataBytes)) return false;
  if (layout) *layout = l;
  return true;
}

bool PanelBitmapToMonoImage(const BYTE* data, size_t size, CMonoImage* image) {
  PanelBitmapLayout l;
  if (!image || !CheckPanelBitmap(data, size, &l)) return false;
  image->width = l.width;
  image->height = l.height;
  image->stride = l.rowBytes;
  image->bits.assign(data + kHeaderSize, data + kHeaderSize + l.dataBytes);
  // Bits beyond the width carry no pixel; clear them so images compare equal.
  const int lastByte = (l.width - 1) / 8;
  const BYTE mask = LastByteMask(l.width);
  for (int y = 0; y < l.height; ++y) {
    BYTE* row = image->bits.data() + static_cast<size_t>(y) * l.rowBytes;
    row[lastByte] &= mask;
    for (int b = lastByte + 1; b < l.rowBytes; ++b) row[b] = 0;
  }
  return true;
}

bool PanelBitmapToWindowsBmp(const BYTE* data, size_t size, bool bottomUp, std::vector<BYTE>* out) {
  CMonoImage image;
  if (!out || !PanelBitmapToMonoImage(data, size, &image)) return false;
  // A stride of 6 becomes 8 in the standard form and stays 6 otherwise.
  const int rowBytes = bottomUp ? (image.stride + 3) / 4 * 4 : image.stride;
  const unsigned imageSize = static_cast<unsigned>(rowBytes * image.height);
  // The zero fill supplies the row padding, the black palette entry and every header field not set
  // below.
  std::vector<BYTE> file(kBmpPixelOffset + imageSize, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutU32LE(file, 2, static_cast<unsigned>(file.size()));
  PutU32LE(file, 10, kBmpPixelOffset);
  PutU32LE(file, 14, kBmpInfoHeader);
  PutU32LE(file, 18, static_cast<unsigned>(image.width));
  // The height is written positive for both row orders, so the header does not tell them apart.
  PutU32LE(file, 22, static_cast<unsigned>(image.height));
  PutU16LE(file, 26, 1);
  PutU16LE(file, 28, 1);
  PutU32LE(file, 30, 0);
  PutU32LE(file, 34, imageSize);
  PutU32LE(file, 38, kPixelsPerMetre);
  PutU32LE(file, 42, kPixelsPerMetre);
  // Colours used and important stay 0; palette entry 0 black, entry 1 white.
  file[kBmpFileHeader + kBmpInfoHeader + 4] = 0xFF;
  file[kBmpFileHeader + kBmpInfoHeader + 5] = 0xFF;
  file[kBmpFileHeader + kBmpInfoHeader + 6] = 0xFF;
  for (int y = 0; y < image.height; ++y) {
    // With height 240, panel row 0 goes to file row 239 in the bottom-up form.
    const int target = bottomUp ? image.height - 1 - y : y;
    // Only the image's stride is copied; the rest of a longer file row stays zero.
    std::memcpy(file.data() + kBmpPixelOffset + static_cast<size_t>(target) * rowBytes,
                image.bits.data() + static_cast<size_t>(y) * image.stride, image.stride);
  }
  *out = std::move(file);
  return true;
}
