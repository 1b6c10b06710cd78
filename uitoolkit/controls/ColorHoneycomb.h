// The honeycomb of the colour dialog's standard page without a window: 127
// colour hexagons, 15 small greys and a large white and black, their pixels,
// their neighbours for the arrow keys and the selection outlines.
#pragma once

#include <vector>

#include "platform/base/Types.h"

struct ColorHexagon {
  int left = -1;  // neighbours: list positions, -1 for none
  int up = -1;
  int right = -1;
  int down = -1;
  bool small = true;  // 14 x 15 pixels, else 29 x 31
  POINT anchor{};
  COLORREF color = 0;
};

class ColorHoneycomb {
 public:
  static constexpr int kColorCount = 127;
  static constexpr int kLargeWhite = 142;
  static constexpr int kLargeBlack = 143;
  static constexpr int kSmallWhite = 63;  // FFFFFF in the middle of row 7

  ColorHoneycomb();
  const std::vector<ColorHexagon>& Hexagons() const { return m_hexagons; }
  int Count() const { return static_cast<int>(m_hexagons.size()); }

  // Rows covered by a hexagon's column dx (0..width-1), relative to its anchor's y.
  static bool ColumnSpan(bool small, int dx, int* top, int* bottom);
  static int Width(bool small) { return small ? 14 : 29; }
  bool Contains(int index, POINT point) const;
  // The first hexagon (in list order) under a point, -1 when none.
  int HitTest(POINT point) const;
  // The first hexagon of a colour, -1 when none.
  int Find(COLORREF color) const;
  // The hexagon the arrow keys start from for a selected colour; for white the small or large one
  // after the anchor's row; the large black one when the colour is in none.
  int Reference(COLORREF color, POINT anchor) const;
  // The neighbour in a direction (0 left, 1 up, 2 right, 3 down), -1 for none.
  int Neighbour(int index, int direction) const;

  // One run of an outline row: columns from..to (relative to the anchor), black or white.
  struct Run {
    int dy;
    int from;
    int to;
    bool white;
  };
  static const std::vector<Run>& Outline(bool small);

 private:
  std::vector<ColorHexagon> m_hexagons;
};
