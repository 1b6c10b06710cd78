// The panel bitmap: an 8-byte big-endian header (width 1..320, height 1..240,
// 16-bit units per row, row data bytes) and the rows, top row first, each row
// a whole number of 16-bit units, leftmost pixel in the most significant bit,
// a set bit white. The header operations, the check that a bitmap's header
// agrees with its data, and the conversions of the rows to a monochrome image
// and to a 1-bit Windows bitmap file.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"

constexpr int kPanelBitmapMaxWidth = 320;
constexpr int kPanelBitmapMaxHeight = 240;

// Writes the four fields (their low 16 bits); false and the header untouched
// for a null header or a size outside 1..320 x 1..240.
bool PackPanelBitmapHeader(BYTE* header, int width, int height, int unitsPerRow, int dataBytes);
// Reads the four fields without checking them; false only for a null header.
bool UnpackPanelBitmapHeader(const BYTE* header, int* width, int* height, int* unitsPerRow, int* dataBytes);
int GetPanelBitmapHeaderSize();

struct PanelBitmapLayout {
  int width = 0;
  int height = 0;
  int unitsPerRow = 0;
  int rowBytes = 0;   // unitsPerRow x 2
  int dataBytes = 0;  // height x rowBytes, the bytes after the header that are read
};

// True when the bitmap can be drawn: the size is 1..320 x 1..240, the units
// per row are (width + 15) / 16 and the data holds every row. The header's
// data-bytes field is not used to read anything and is not compared.
bool CheckPanelBitmap(const BYTE* data, size_t size, PanelBitmapLayout* layout);

// A monochrome image with 16-bit aligned rows, top row first, leftmost pixel
// in the most significant bit, a set bit white: the layout of a monochrome
// device bitmap, so it goes to CreateBitmap(width, height, 1, 1, bits) as it is.
struct CMonoImage {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  std::vector<BYTE> bits;

  bool GetPixel(int x, int y) const {  // true for white
    return (bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  }
};

// The panel rows as a monochrome image; the bits beyond the width are cleared.
// False (image untouched) for a bitmap that CheckPanelBitmap refuses.
bool PanelBitmapToMonoImage(const BYTE* data, size_t size, CMonoImage* image);

// The bitmap as a 1-bit Windows bitmap file: file header "BM" with pixel
// offset 62, a 40-byte information header at 2783 pixels per metre, the
// palette black then white, then the rows. bottomUp false keeps the panel's
// row order and 16-bit row length (the form only this program reads);
// bottomUp true writes the standard form, rows padded to 32 bits and stored
// bottom row first. The image size and file size count the rows as written.
// False (out untouched) for a bitmap that CheckPanelBitmap refuses.
bool PanelBitmapToWindowsBmp(const BYTE* data, size_t size, bool bottomUp, std::vector<BYTE>* out);
