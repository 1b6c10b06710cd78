// The conversions between the PC's file forms and the panel's: a 1-bit Windows
// bitmap into a panel bitmap and back, and the test that a font file from the
// PC is a panel font. They work on bytes alone, so that every check can be
// run on any input without a project or a window.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"

// What a Windows bitmap file says of itself, as far as the conversion needs it.
struct WindowsBitmapInfo {
  int pixelOffset = 0;  // byte 10
  int headerSize = 0;   // byte 14: 40, or 108/124 for the later header forms
  int width = 0;        // byte 18
  int height = 0;       // byte 22, negative for a picture stored top row first
  int planes = 0;
  int bitsPerPixel = 0;  // byte 28
  int compression = 0;   // byte 30
  int paletteOffset = 0;  // 14 + header size
};

// Reads the fields; false when the data is too short to hold the file header
// and an information header of at least 40 bytes.
bool ReadWindowsBitmapInfo(const BYTE* data, size_t size, WindowsBitmapInfo* info);

// True when the data is a Windows bitmap that converts into a panel bitmap:
// "BM", 1..320 x 1..240 pixels stored bottom row first, 1 bit per pixel
// without compression, a palette entry 0 and every row inside the data.
bool CheckWindowsBitmapData(const BYTE* data, size_t size);

// The panel bitmap of a bitmap that CheckWindowsBitmapData accepts: the
// 8-byte header, then the rows top row first in whole 16-bit units. A set bit
// is a lit pixel; the bits of a palette whose entry 0 is not black are
// inverted, so that the lighter colour lights. Bits beyond the width are
// clear. False (out untouched) for any other data.
bool WindowsBitmapToPanelBitmap(const BYTE* data, size_t size, std::vector<BYTE>* out);

// True when the data can be used as a panel font: flags 0 (fixed cell) or 7
// (proportional), a whole header with 1..3 ranges, and at least one character
// whose picture lies inside the file. Empty data passes, as a file that is
// still to be read does.
bool CheckPanelFontData(const BYTE* data, size_t size);
