// Panel font fixtures written from the format's table: a 10-byte header, the
// ranges, then fixed glyphs or an offset table with per-character records.
// Glyph pictures are rows of '#' (ink) and '.'; the packer here writes them
// as one most-significant-bit-first stream, rows without padding.
#pragma once

#include <string>
#include <vector>

#include "GraphicsFixtures.h"

namespace graphics_test {

inline Bytes PackGlyph(const std::vector<std::string>& rows) {
  Bytes out;
  int bit = 0;
  for (const auto& row : rows)
    for (char c : row) {
      if (bit % 8 == 0) out.push_back(0);
      if (c == '#') out.back() |= BYTE(0x80 >> (bit % 8));
      ++bit;
    }
  return out;
}

struct ProportionalGlyph {
  int width, height, xOffset, yOffset;
  std::vector<std::string> rows;
};

// Flags 0, cell 5 x 3 at (0, -1), gaps 1 and -1, ranges 'A'..'B' and 200..200.
inline const std::vector<std::string>& FixedGlyphA() {
  static const std::vector<std::string> g = {"#...#", ".#.#.", "..#.."};
  return g;
}
inline const std::vector<std::string>& FixedGlyphB() {
  static const std::vector<std::string> g = {"####.", "#...#", "####."};
  return g;
}
inline const std::vector<std::string>& FixedGlyph200() {
  static const std::vector<std::string> g = {".....", "#####", "....."};
  return g;
}
inline Bytes FixedFont() {
  Bytes b = {0x00, 5, 3, 0x00, 0xFF, 0x01, 0xFF, 2, 2, 2, 'A', 'B', 200, 200};
  return b + PackGlyph(FixedGlyphA()) + PackGlyph(FixedGlyphB()) + PackGlyph(FixedGlyph200());
}

// Flags 7, cell 8 x 10 at (0, -2), ranges 'M'..'N' and 199..201; code 201's
// table entry points past the end of the file.
inline std::vector<ProportionalGlyph> ProportionalGlyphs() {
  return {
      {5, 7, 0, 0, {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"}},
      {6, 7, 1, 0, {"#....#", "##...#", "#.#..#", "#..#.#", "#...##", "#....#", "#....#"}},
      {3, 2, -1, -2, {"#.#", ".#."}},
      {20, 3, 1, 0, {"#..................#", ".##################.", "#.#.#.#.#.#.#.#.#.#."}},
  };
}
inline Bytes ProportionalFont() {
  const auto glyphs = ProportionalGlyphs();
  Bytes header = {0x07, 8, 10, 0x00, 0xFE, 0x00, 0x00, 2, 4, 0, 'M', 'N', 199, 201};
  Bytes table;
  Bytes records;
  for (const auto& g : glyphs) {
    table = table + Bytes{BYTE(records.size() >> 8), BYTE(records.size())};
    records =
        records + Bytes{BYTE(g.width), BYTE(g.height), BYTE(g.xOffset), BYTE(g.yOffset)} + PackGlyph(g.rows);
  }
  table = table + Bytes{0x01, 0x00};  // 201: offset 256, beyond the records
  return header + table + records;
}

}  // namespace graphics_test
