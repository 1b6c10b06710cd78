// The frame the page preview draws around the panel's 320 x 240 screen.
#pragma once

class CDC;

class CTPLCD {
 public:
  static constexpr int kScreenWidth = 320;
  static constexpr int kScreenHeight = 240;
  // A red one-pixel rectangle just outside the screen whose top left corner
  // is at (x, y), at the view's whole-number zoom, filled with dc's brush.
  static void DrawScreenOutline(CDC* dc, int x, int y);
  static void DrawScreenOutline(CDC* dc, int x, int y, int zoom);
};
