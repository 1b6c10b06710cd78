// An independent reader checks the Windows bitmaps that the conversion
// writes: netpbm's bmptopnm turns them into plain PBM/PNM text, whose pixels
// must be the panel rows. Skipped where netpbm is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "GraphicsFixtures.h"
#include "pageeditor/PanelBitmap.h"
#include "tests/support/TempDir.h"

using graphics_test::Bytes;
using graphics_test::HasProgram;
using graphics_test::ReadCommand;

namespace {

// Plain PBM (P1: 1 is black) or plain PGM/PPM (P2/P3: maxval is white) as
// rows of '#' (white) and '.'.
std::vector<std::string> ParsePlainPnm(const std::string& text) {
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0, maxval = 1;
  in >> magic >> w >> h;
  if (magic != "P1") in >> maxval;
  const int samples = magic == "P3" ? 3 : 1;
  std::vector<std::string> rows(h, std::string(w, '?'));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (magic == "P1") {
        // Plain PBM digits need not be separated.
        char bit = ' ';
        in >> bit;
        rows[y][x] = bit == '0' ? '#' : (bit == '1' ? '.' : '?');
        continue;
      }
      int sum = 0;
      for (int s = 0; s < samples; ++s) {
        int v = 0;
        in >> v;
        sum += v;
      }
      rows[y][x] = sum == maxval * samples ? '#' : (sum == 0 ? '.' : '?');
    }
  return rows;
}

TEST(BmpIndependentReader, NetpbmReadsThePanelRows) {
  if (!HasProgram("bmptopnm") || !HasProgram("pnmtoplainpnm"))
    GTEST_SKIP() << "netpbm (bmptopnm, pnmtoplainpnm) is not installed";
  TempDir dir;
  std::mt19937 random(4120);
  const std::pair<int, int> sizes[] = {{1, 1},  {7, 3},  {16, 2}, {17, 5},
                                       {31, 4}, {33, 9}, {64, 1}, {320, 240}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (auto& r : rows)
      for (char& c : r) c = random() % 2 ? '#' : '.';
    Bytes panel = graphics_test::PanelBitmap(rows);
    // Stray bits past the width must not reach the picture.
    if (w % 16) panel[8 + ((w + 15) / 16) * 2 - 1] |= 0x01;
    Bytes bmp;
    ASSERT_TRUE(PanelBitmapToWindowsBmp(panel.data(), panel.size(), true, &bmp));
    const std::string path = dir.File("picture.bmp").str();
    TempDir::WriteBytes(path.c_str(), bmp);
    const std::string text = ReadCommand("bmptopnm " + path + " 2>/dev/null | pnmtoplainpnm");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(rows, ParsePlainPnm(text));
  }
}

}  // namespace
