/*
 * Builds the two 8 x 8 pattern bitmaps as packed DIBs in memory and registers them, with the
 * system font, as program resources. Loading goes by id through the resource tables, so a pattern
 * is found only once AddPanelResources has run.
 */
#include "pageeditor/PanelResources.h"

#include "pageeditor/SystemFont.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kPatternSide = 8;
constexpr int kPatternStride = 4;  // 8 pixels of 4 bits, already a whole 32-bit word
constexpr size_t kDibHeaderSize = 40;
constexpr size_t kPaletteSize = 16 * 4;

// Stores the low width bytes of value, lowest first, which is the order DIB headers use, whatever
// the machine's own byte order.
void PutLE(BYTE* p, unsigned value, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
}

// blockSide 1 gives the checkerboard, 2 the 2 x 2 blocks; pixel (0, 0) is black.
std::vector<BYTE> MakePattern(int blockSide) {
  static const BYTE palette[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                      {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                      {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  // 40 + 64 + 32 = 136 bytes. The zero fill is needed: header fields not written below must read
  // 0, and the pixels are ORed into the rows.
  std::vector<BYTE> dib(kDibHeaderSize + kPaletteSize + kPatternSide * kPatternStride, 0);
  BYTE* p = dib.data();
  PutLE(p, kDibHeaderSize, 4);
  PutLE(p + 4, kPatternSide, 4);
  PutLE(p + 8, kPatternSide, 4);
  PutLE(p + 12, 1, 2);
  PutLE(p + 14, 4, 2);
  PutLE(p + 20, kPatternSide * kPatternStride, 4);
  for (int i = 0; i < 16; ++i) {
    BYTE* q = p + kDibHeaderSize + 4 * i;  // blue, green, red, reserved
    q[0] = palette[i][2];
    q[1] = palette[i][1];
    q[2] = palette[i][0];
  }
  BYTE* rows = p + kDibHeaderSize + kPaletteSize;
  for (int y = 0; y < kPatternSide; ++y) {
    // A positive height means bottom row first, so y = 0 goes to the last row, at offset 28.
    BYTE* row = rows + (kPatternSide - 1 - y) * kPatternStride;
    for (int x = 0; x < kPatternSide; ++x) {
      // With blocks of 2, (2, 0) gives 1 + 0 and is white, (2, 2) gives 1 + 1 and is black.
      const bool white = ((x / blockSide) + (y / blockSide)) % 2 == 1;
      const BYTE index = white ? 15 : 0;
      // The left pixel of a pair is the high nibble: black then white gives 0x0F.
      row[x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
    }
  }
  return dib;
}

}  // namespace

std::vector<BYTE> PanelPatternDib(int id) {
  if (id == IDB_PATTERN_CHECKER) return MakePattern(1);
  if (id == IDB_PATTERN_BLOCKS) return MakePattern(2);
  return {};
}

void AddPanelResources(HINSTANCE module) {
  AddBinaryResource(kBinaryDataType, IDR_SYSTEM_FONT,
                    std::vector<BYTE>(kSystemFontData, kSystemFontData + kSystemFontSize), module);
  AddBitmapResource(IDB_PATTERN_CHECKER, PanelPatternDib(IDB_PATTERN_CHECKER), module);
  AddBitmapResource(IDB_PATTERN_BLOCKS, PanelPatternDib(IDB_PATTERN_BLOCKS), module);
}

HBITMAP LoadPanelPatternBitmap(int id) {
  return LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}
