// Checks every glyph of the built-in system font against the public-domain
// 6x13 font it was made from, read as BDF through pcf2bdf. Skipped where the
// X11 fonts or pcf2bdf are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GraphicsFixtures.h"
#include "pageeditor/SystemFont.h"
#include "pageeditor/TPLCDFont.h"
#include "tests/support/TempDir.h"

using graphics_test::Bytes;
using graphics_test::HasProgram;
using graphics_test::ReadCommand;

namespace {

constexpr char kSource[] = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";

struct BdfGlyph {
  int w = 0, h = 0, x = 0, y = 0;
  std::vector<unsigned> rows;
};

bool Exists(const char* path) {
  return std::ifstream(path).good();
}

std::map<int, BdfGlyph> ParseBdf(const std::string& text, int* defaultChar) {
  std::map<int, BdfGlyph> glyphs;
  std::istringstream in(text);
  std::string line;
  int encoding = -1;
  BdfGlyph g;
  bool inBitmap = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "DEFAULT_CHAR") {
      words >> *defaultChar;
    } else if (key == "STARTCHAR") {
      g = BdfGlyph();
      encoding = -1;
    } else if (key == "ENCODING") {
      words >> encoding;
    } else if (key == "BBX") {
      words >> g.w >> g.h >> g.x >> g.y;
    } else if (key == "BITMAP") {
      inBitmap = true;
    } else if (key == "ENDCHAR") {
      inBitmap = false;
      glyphs[encoding] = g;
    } else if (inBitmap) {
      g.rows.push_back(static_cast<unsigned>(std::stoul(key, nullptr, 16)));
    }
  }
  return glyphs;
}

// The glyph placed in the 6 x 13 cell whose bottom lies 2 rows below the
// baseline, as the rendered panel bitmap should show it: paper set, ink clear.
Bytes ExpectedBitmap(const BdfGlyph& g) {
  std::vector<std::string> cell(13, std::string(6, '#'));
  const int bytesPerRow = (g.w + 7) / 8;
  for (int j = 0; j < g.h && j < static_cast<int>(g.rows.size()); ++j) {
    const int y = g.y + g.h - 1 - j;  // above the baseline
    const int r = 10 - y;
    if (r < 0 || r >= 13) continue;
    for (int i = 0; i < g.w; ++i) {
      const int c = g.x + i;
      if (c >= 0 && c < 6 && ((g.rows[j] >> (8 * bytesPerRow - 1 - i)) & 1)) cell[r][c] = '.';
    }
  }
  return graphics_test::PanelBitmap(cell);
}

TEST(SystemFontSource, EveryGlyphIsTheSourceFontsGlyph) {
  if (!Exists(kSource)) GTEST_SKIP() << "the X11 misc fonts (Debian xfonts-base) are not installed";
  if (!HasProgram("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed";
  int defaultChar = -1;
  const auto glyphs = ParseBdf(ReadCommand(std::string("gzip -dc ") + kSource + " | pcf2bdf"), &defaultChar);
  ASSERT_GT(glyphs.size(), 190u);
  CTPLCDFont font;
  ASSERT_TRUE(font.LoadBytes(kSystemFontData, kSystemFontSize));
  int checked = 0;
  for (int range : {0, 1}) {
    int first = 0, last = 0;
    font.GetRange(range, &first, &last);
    for (int ch = first; ch <= last; ++ch) {
      auto it = glyphs.find(ch);
      if (it == glyphs.end()) {
        // The source has no glyph for DEL; the font carries the default character.
        ASSERT_EQ(127, ch);
        it = glyphs.find(defaultChar);
        ASSERT_NE(glyphs.end(), it);
      }
      Bytes rendered;
      ASSERT_TRUE(font.RenderCharBitmap(ch, &rendered)) << ch;
      EXPECT_EQ(ExpectedBitmap(it->second), rendered) << "code " << ch;
      ++checked;
    }
  }
  EXPECT_EQ(192, checked);
}

// The raw copy beside the generator's notes is the same bytes as the compiled-in font.
TEST(SystemFontSource, CompiledFontMatchesTheCommittedResourceFile) {
  const Bytes file = TempDir::ReadBytes(KESTRUNE_SOURCE_ROOT "/resources/panel/system-font.bin");
  EXPECT_EQ(Bytes(kSystemFontData, kSystemFontData + kSystemFontSize), file);
}

}  // namespace
