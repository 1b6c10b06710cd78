/*
 * Builds the toolkit's strings and caption glyphs in code and registers them with a module. The
 * glyphs are drawn as characters in a table, which GlyphStrip turns into one 90 x 10 picture and
 * hands to PackedDib24. AddToolkitResources then adds the result under the bitmap id, beside the
 * two strings.
 */
#include "uitoolkit/core/ToolkitResources.h"

#include <vector>

#include "platform/resources/Resources.h"

namespace {

// The caption glyphs: 0 hide; 2 and 6 expand and contract a window whose
// caption is at its left (a row along the top or bottom), 4 and 8 one whose
// caption runs along its top; 1 and 3 are 2 and 4 disabled ('+' grey), and 5
// and 7 are not shown.
const char* const kGlyphs[kKTDockWindowGlyphCount][kKTDockWindowGlyphSize] = {
    {"..........", ".##....##.", "..##..##..", "...####...", "....##....", "...####...", "..##..##..",
     ".##....##.", "..........", ".........."},
    {"..........", "..+.......", "..++......", "..+++.....", "..++++....", "..+++.....", "..++......",
     "..+.......", "..........", ".........."},
    {"..........", "..#.......", "..##......", "..###.....", "..####....", "..###.....", "..##......",
     "..#.......", "..........", ".........."},
    {"..........", "..........", "+++++++...", ".+++++....", "..+++.....", "...+......", "..........",
     "..........", "..........", ".........."},
    {"..........", "..........", "#######...", ".#####....", "..###.....", "...#......", "..........",
     "..........", "..........", ".........."},
    {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
     "..........", "..........", ".........."},
    {"..........", ".....#....", "....##....", "...###....", "..####....", "...###....", "....##....",
     ".....#....", "..........", ".........."},
    {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
     "..........", "..........", ".........."},
    {"..........", "..........", "...#......", "..###.....", ".#####....", "#######...", "..........",
     "..........", "..........", ".........."},
};

std::vector<BYTE> GlyphStrip() {
  constexpr int kWidth = kKTDockWindowGlyphSize * kKTDockWindowGlyphCount;
  // Starts all magenta, so a '.' needs no write. Magenta, black and this grey stay the same with
  // red and blue swapped, so the channel order doesn't matter here.
  std::vector<DWORD> pixels(static_cast<size_t>(kWidth * kKTDockWindowGlyphSize), 0xFF00FF);
  for (int glyph = 0; glyph < kKTDockWindowGlyphCount; ++glyph)
    for (int y = 0; y < kKTDockWindowGlyphSize; ++y)
      for (int x = 0; x < kKTDockWindowGlyphSize; ++x) {
        // A table row needs its full 10 characters: the terminator of a 9-character row would
        // count as a pixel and come out grey, being neither '.' nor '#'.
        const char c = kGlyphs[glyph][y][x];
        if (c == '.') continue;
        // Glyph 2, y 3, x 4 gives 3 * 90 + 2 * 10 + 4 = 294.
        const int at = y * kWidth + glyph * kKTDockWindowGlyphSize + x;
        pixels[static_cast<size_t>(at)] = c == '#' ? 0x000000 : 0x808080;
      }
  return PackedDib24(kWidth, kKTDockWindowGlyphSize, pixels);
}

}  // namespace

void AddToolkitResources(HINSTANCE module) {
  AddStringResources(
      {
          {kIdsSettingsSection, "Settings"},
          {kIdsWindowPosition, "Window Position"},
      },
      module);
  AddBitmapResource(MAKEINTRESOURCE(kIdbKTDockWindowGlyphs), GlyphStrip(), module);
}
