/*
 * Builds a fixed list of 144 hexagons and answers questions about it by list position. Positions 0
 * to 126 are the colour rows, 127 to 141 the small greys, 142 the large white and 143 the large
 * black; the constants in the class and the neighbour links depend on that order. The constructor
 * places the hexagons first and links them afterwards. ColumnSpan defines the shape for both hit
 * testing and drawing, while Outline holds separate run tables that must fit the same shape.
 */
#include "uitoolkit/controls/ColorHoneycomb.h"

#include <cstdint>

namespace {

// The tables are written as RRGGBB, but a COLORREF keeps red in its low byte: 0x003366 becomes
// 0x00663300.
constexpr COLORREF Hex(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

struct Row {
  int y;
  int firstX;
  std::vector<std::uint32_t> colors;
};

// Thirteen rows, 12 pixels apart, grow from 7 to 13 hexagons and shrink back, each starting half a
// hexagon (7 pixels) further left or right. The lengths must add up to kColorCount, and white must
// stay at position 57 + 6 = 63, which is kSmallWhite.
const std::vector<Row>& ColorRows() {
  static const std::vector<Row> rows = {
      {7, 58, {0x003366, 0x336699, 0x3366CC, 0x003399, 0x000099, 0x0000CC, 0x000066}},
      {19, 51, {0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399}},
      {31, 44, {0x008080, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699}},
      {43, 37, {0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF, 0x6600CC}},
      {55,
       30,
       {0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF,
        0x9900FF}},
      {67,
       23,
       {0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCECFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF,
        0xCC00FF, 0x9900CC}},
      {79,
       16,
       {0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF,
        0xFF00FF, 0xCC00CC, 0x660066}},
      {91,
       23,
       {0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC, 0xFF33CC,
        0xCC0099, 0x800080}},
      {103,
       30,
       {0x333300, 0x669900, 0x99FF33, 0xCCFF66, 0xFFFF99, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399, 0xCC3399,
        0x990099}},
      {115, 37, {0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF7C80, 0xFF0066, 0xD60093, 0x993366}},
      {127, 44, {0x808000, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033}},
      {139, 51, {0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033}},
      {151, 58, {0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0xA50021}},
  };
  return rows;
}

// Rows below the anchor's y covered by the first half of each hexagon's columns.
struct Band {
  // Adjacent columns, counted on from the previous band, that share one height.
  int columns;
  int up;  // rows above the anchor's y
};
// The columns of each list add up to Width: 14 for small, 29 for large. The small list ends in a
// band of one column where it began with two, which lets hexagons 14 pixels apart interlock
// without sharing a pixel.
const std::vector<Band>& Bands(bool small) {
  static const std::vector<Band> smallBands = {{2, 0}, {2, 1}, {2, 2}, {3, 3}, {2, 2}, {2, 1}, {1, 0}};
  static const std::vector<Band> largeBands = {{2, 0}, {2, 1}, {2, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 7},
                                               {2, 6}, {2, 5}, {2, 4}, {1, 3}, {2, 2}, {2, 1}, {2, 0}};
  return small ? smallBands : largeBands;
}

// Completes an outline from its upper part: copies it, repeats the middle row's runs for every dy
// from middleFrom to middleTo, then reflects the upper part below.
std::vector<ColorHoneycomb::Run> Mirror(const std::vector<ColorHoneycomb::Run>& upper, int middleFrom, int middleTo,
                                        const std::vector<ColorHoneycomb::Run>& middle) {
  std::vector<ColorHoneycomb::Run> runs = upper;
  for (int dy = middleFrom; dy <= middleTo; ++dy)
    for (ColorHoneycomb::Run r : middle) {
      r.dy = dy;
      runs.push_back(r);
    }
  // The rows below the middle mirror the rows from 0 upwards.
  for (const ColorHoneycomb::Run& r : upper) {
    if (r.dy > 0) continue;
    ColorHoneycomb::Run m = r;
    // For the small outline middleTo is 7, so row 0 is repeated at row 8 and the top row -5 at row
    // 13.
    m.dy = middleTo + 1 - r.dy;
    runs.push_back(m);
  }
  return runs;
}

}  // namespace

// Walks the bands until one holds dx. For a small hexagon, dx 7 falls in the fourth band (columns
// 6 to 8, up 3), giving rows -3 to 11, the full 15. A dx outside the hexagon returns false and
// leaves top and bottom untouched.
bool ColorHoneycomb::ColumnSpan(bool small, int dx, int* top, int* bottom) {
  const int height = small ? 9 : 17;  // rows of the outermost columns
  int x = 0;
  for (const Band& b : Bands(small)) {
    if (dx >= x && dx < x + b.columns) {
      *top = -b.up;
      *bottom = height - 1 + b.up;
      return true;
    }
    x += b.columns;
  }
  return false;
}

ColorHoneycomb::ColorHoneycomb() {
  // The colour rows.
  std::vector<int> rowStart;
  for (const Row& row : ColorRows()) {
    rowStart.push_back(Count());
    int x = row.firstX;
    for (std::uint32_t c : row.colors) {
      ColorHexagon h;
      h.anchor = POINT{x, row.y};
      h.color = Hex(c);
      m_hexagons.push_back(h);
      // The step equals the width of a small hexagon.
      x += 14;
    }
  }
  // An end mark, so that rowStart[r + 1] - 1 also gives the last position of the last row, 126.
  rowStart.push_back(Count());
  // The greys and the two large hexagons.
  const std::uint32_t greys1[] = {0xF8F8F8, 0xDDDDDD, 0xB2B2B2, 0x808080, 0x5F5F5F, 0x333333, 0x1C1C1C, 0x080808};
  const std::uint32_t greys2[] = {0xEAEAEA, 0xC0C0C0, 0x969696, 0x777777, 0x4D4D4D, 0x292929, 0x111111};
  // Eight greys take positions 127 to 134 and the seven below them 135 to 141, so the large white
  // and black land on 142 and 143. The chain below uses these numbers directly.
  for (int i = 0; i < 8; ++i) m_hexagons.push_back(ColorHexagon{-1, -1, -1, -1, true, {51 + 14 * i, 176}, Hex(greys1[i])});
  for (int i = 0; i < 7; ++i) m_hexagons.push_back(ColorHexagon{-1, -1, -1, -1, true, {58 + 14 * i, 188}, Hex(greys2[i])});
  m_hexagons.push_back(ColorHexagon{-1, -1, -1, -1, false, {16, 176}, RGB(255, 255, 255)});
  m_hexagons.push_back(ColorHexagon{-1, -1, -1, -1, false, {169, 176}, RGB(0, 0, 0)});

  // Finds a colour hexagon by its exact anchor; -1 means the honeycomb has none there.
  auto at = [&](int x, int y) {
    for (int i = 0; i < kColorCount; ++i)
      if (m_hexagons[i].anchor.x == x && m_hexagons[i].anchor.y == y) return i;
    return -1;
  };
  const int rows = static_cast<int>(ColorRows().size());
  for (int r = 0; r < rows; ++r) {
    const int first = rowStart[r];
    const int last = rowStart[r + 1] - 1;
    for (int i = first; i <= last; ++i) {
      ColorHexagon& h = m_hexagons[i];
      // Left and right follow list order across row ends: the first hexagon of a row leads left to
      // the last of the row above. Position 0 gets -1.
      h.left = i - 1;
      h.right = i == kColorCount - 1 ? kLargeWhite : i + 1;
      // Rows are offset by half a hexagon, so up means up and left, and down means down and right.
      // Position 8 at (65, 19) goes up to position 0 at (58, 7), and down leads back.
      h.up = at(h.anchor.x - 7, h.anchor.y - 12);
      // While the rows widen, their first hexagon has nothing up and left. The first of row 2,
      // position 15, goes to rowStart[1] - 1 = 6, the end of row 0.
      if (i == first && r >= 2 && r <= 6) h.up = rowStart[r - 1] - 1;  // the last of the row two above
      h.down = at(h.anchor.x + 7, h.anchor.y + 12);
      // The mirror case: where rows narrow, the last hexagon has nothing down and right, so the
      // last of row 6, position 69, goes to rowStart[8] = 82. Row 11 has no colour row two below
      // and goes to the large white instead.
      if (i == last && r >= 6 && r <= 10) h.down = rowStart[r + 2];
      if (i == last && r == 11) h.down = kLargeWhite;
      if (r == 12) h.down = i == kColorCount - 1 ? kLargeWhite : i + 1;
    }
  }
  // The grey chain from the large white to the large black.
  std::vector<int> chain = {kLargeWhite};
  // Alternates between the two grey rows, giving 142, 127, 135, 128, 136 and so on to 141, 134,
  // 143, which runs steadily from light to dark.
  for (int i = 0; i < 7; ++i) {
    chain.push_back(127 + i);
    chain.push_back(135 + i);
  }
  chain.push_back(134);
  chain.push_back(kLargeBlack);
  for (size_t k = 0; k < chain.size(); ++k) {
    ColorHexagon& h = m_hexagons[static_cast<size_t>(chain[k])];
    const int back = k == 0 ? kColorCount - 1 : chain[k - 1];
    const int forward = k + 1 < chain.size() ? chain[k + 1] : -1;
    // The chain is a single path, so up equals left and down equals right. It joins the colours at
    // position 126 and ends at the large black.
    h.left = h.up = back;
    h.right = h.down = forward;
  }
}

bool ColorHoneycomb::Contains(int index, POINT point) const {
  if (index < 0 || index >= Count()) return false;
  const ColorHexagon& h = m_hexagons[static_cast<size_t>(index)];
  int top = 0;
  int bottom = 0;
  if (!ColumnSpan(h.small, point.x - h.anchor.x, &top, &bottom)) return false;
  const int dy = point.y - h.anchor.y;
  return dy >= top && dy <= bottom;
}

int ColorHoneycomb::HitTest(POINT point) const {
  for (int i = 0; i < Count(); ++i)
    if (Contains(i, point)) return i;
  return -1;
}

int ColorHoneycomb::Find(COLORREF color) const {
  for (int i = 0; i < Count(); ++i)
    if (m_hexagons[static_cast<size_t>(i)].color == color) return i;
  return -1;
}

int ColorHoneycomb::Reference(COLORREF color, POINT anchor) const {
  // Find would give the small white every time, so the row of the anchor decides between the two.
  if (color == RGB(255, 255, 255)) return anchor.y < 176 ? kSmallWhite : kLargeWhite;
  const int found = Find(color);
  return found >= 0 ? found : Find(RGB(0, 0, 0));
}

int ColorHoneycomb::Neighbour(int index, int direction) const {
  // Passing on a -1 from a failed lookup is allowed and gives -1 again.
  if (index < 0 || index >= Count()) return -1;
  const ColorHexagon& h = m_hexagons[static_cast<size_t>(index)];
  switch (direction) {
    case 0: return h.left;
    case 1: return h.up;
    case 2: return h.right;
    case 3: return h.down;
    default: return -1;
  }
}

const std::vector<ColorHoneycomb::Run>& ColorHoneycomb::Outline(bool small) {
  using R = Run;
  // A white line between two black ones, reaching past the hexagon's own pixels: columns -2 to 30
  // for a width of 29. The middle rows are 1 to 15, so the reflected half starts at row 16.
  static const std::vector<Run> large = Mirror(
      {
          R{-8, 12, 16, false},
          R{-7, 10, 11, false}, R{-7, 12, 16, true}, R{-7, 17, 18, false},
          R{-6, 8, 9, false},   R{-6, 10, 18, true}, R{-6, 19, 20, false},
          R{-5, 6, 7, false},   R{-5, 8, 12, true},  R{-5, 13, 15, false}, R{-5, 16, 20, true},  R{-5, 21, 22, false},
          R{-4, 4, 5, false},   R{-4, 6, 10, true},  R{-4, 11, 12, false}, R{-4, 16, 17, false},
          R{-4, 18, 22, true},  R{-4, 23, 24, false},
          R{-3, 2, 3, false},   R{-3, 4, 8, true},   R{-3, 9, 10, false},  R{-3, 18, 19, false},
          R{-3, 20, 24, true},  R{-3, 25, 26, false},
          R{-2, 0, 1, false},   R{-2, 2, 6, true},   R{-2, 7, 8, false},   R{-2, 20, 21, false},
          R{-2, 22, 26, true},  R{-2, 27, 28, false},
          R{-1, -1, -1, false}, R{-1, 0, 4, true},   R{-1, 5, 6, false},   R{-1, 22, 23, false},
          R{-1, 24, 28, true},  R{-1, 29, 29, false},
          R{0, -2, -2, false},  R{0, -1, 2, true},   R{0, 3, 4, false},    R{0, 24, 25, false},
          R{0, 26, 29, true},   R{0, 30, 30, false},
      },
      1, 15,
      {R{0, -2, -2, false}, R{0, -1, 1, true}, R{0, 2, 2, false}, R{0, 26, 26, false}, R{0, 27, 29, true},
       R{0, 30, 30, false}});
  static const std::vector<Run> smallOutline = Mirror(
      {
          R{-5, 5, 9, false},
          R{-4, 3, 4, false},   R{-4, 5, 9, true},   R{-4, 10, 11, false},
          R{-3, 1, 2, false},   R{-3, 3, 11, true},  R{-3, 12, 13, false},
          R{-2, -1, 0, false},  R{-2, 1, 5, true},   R{-2, 6, 8, false},   R{-2, 9, 13, true},   R{-2, 14, 15, false},
          R{-1, -2, -2, false}, R{-1, -1, 3, true},  R{-1, 4, 5, false},   R{-1, 9, 10, false},
          R{-1, 11, 15, true},  R{-1, 16, 16, false},
          R{0, -2, -2, false},  R{0, -1, 1, true},   R{0, 2, 3, false},    R{0, 11, 12, false},
          R{0, 13, 15, true},   R{0, 16, 16, false},
      },
      1, 7,
      {R{0, -2, -2, false}, R{0, -1, 0, true}, R{0, 1, 1, false}, R{0, 13, 13, false}, R{0, 14, 15, true},
       R{0, 16, 16, false}});
  return small ? smallOutline : large;
}
