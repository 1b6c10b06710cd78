#include "pageeditor/PanelResources.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "pageeditor/SystemFont.h"

namespace {

constexpr int kPatternSide = 8;
constexpr int kPatternStride = 4;  // 8 pixels of 4 bits, already a whole 32-bit word
constexpr size_t kPatternDibSize = 40 + 16 * 4 + kPatternSide * kPatternStride;

// A packed 4-bit DIB: header, the 16-colour palette, rows bottom row first.
struct PatternDib {
  alignas(4) std::array<BYTE, kPatternDibSize> bytes{};
};

void PutLE(BYTE* p, unsigned value, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
}

// blockSide 1 gives the checkerboard, 2 the 2 x 2 blocks; pixel (0, 0) is black.
PatternDib MakePattern(int blockSide) {
  static const BYTE palette[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                      {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                      {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  PatternDib dib;
  BYTE* p = dib.bytes.data();
  PutLE(p, 40, 4);
  PutLE(p + 4, kPatternSide, 4);
  PutLE(p + 8, kPatternSide, 4);
  PutLE(p + 12, 1, 2);
  PutLE(p + 14, 4, 2);
  PutLE(p + 20, kPatternSide * kPatternStride, 4);
  for (int i = 0; i < 16; ++i) {
    BYTE* q = p + 40 + 4 * i;  // blue, green, red, reserved
    q[0] = palette[i][2];
    q[1] = palette[i][1];
    q[2] = palette[i][0];
  }
  BYTE* rows = p + 40 + 64;
  for (int y = 0; y < kPatternSide; ++y) {
    BYTE* row = rows + (kPatternSide - 1 - y) * kPatternStride;
    for (int x = 0; x < kPatternSide; ++x) {
      const bool white = ((x / blockSide) + (y / blockSide)) % 2 == 1;
      const BYTE index = white ? 15 : 0;
      row[x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
    }
  }
  return dib;
}

const PatternDib& Pattern(int id) {
  static const PatternDib checker = MakePattern(1);
  static const PatternDib blocks = MakePattern(2);
  return id == IDB_PATTERN_CHECKER ? checker : blocks;
}

// "#123" names resource 123; -1 for anything else.
int ResourceNumber(const char* name) {
  if (!name || name[0] != '#' || name[1] == '\0') return -1;
  int value = 0;
  for (const char* c = name + 1; *c; ++c) {
    if (*c < '0' || *c > '9' || value > 65535) return -1;
    value = value * 10 + (*c - '0');
  }
  return value;
}

}  // namespace

bool FindPanelResource(const char* type, const char* name, const BYTE** data, DWORD* size) {
  if (!type) return false;
  const int number = ResourceNumber(name);
  const BYTE* found = nullptr;
  DWORD length = 0;
  if (std::strcmp(type, kBinaryDataType) == 0 && number == IDR_SYSTEM_FONT) {
    found = kSystemFontData;
    length = kSystemFontSize;
  } else if (std::strcmp(type, kBitmapType) == 0 &&
             (number == IDB_PATTERN_CHECKER || number == IDB_PATTERN_BLOCKS)) {
    found = Pattern(number).bytes.data();
    length = static_cast<DWORD>(kPatternDibSize);
  }
  if (!found) return false;
  if (data) *data = found;
  if (size) *size = length;
  return true;
}

HBITMAP LoadPanelPatternBitmap(int id) {
  char name[16];
  std::snprintf(name, sizeof name, "#%d", id);
  const BYTE* dib = nullptr;
  if (!FindPanelResource(kBitmapType, name, &dib, nullptr)) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  return CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, dib + 40 + 16 * 4, info, DIB_RGB_COLORS);
}
