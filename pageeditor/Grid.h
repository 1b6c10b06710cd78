// The alignment grid the page view draws over the 320 x 240 page: lines of
// one colour every `spacing` page pixels, starting at the top-left corner or
// placed so that a line runs through the page centre. The flags also carry
// the snap switch, which the tracker reads; the grid itself only draws.
#pragma once

#include "platform/framework/DC.h"

class CGrid {
 public:
  static constexpr int kShown = 0x1;
  static constexpr int kSnap = 0x2;
  static constexpr int kCentred = 0x4;
  static constexpr COLORREF kLineColour = RGB(128, 128, 192);

  CGrid() = default;
  virtual ~CGrid() = default;

  void SetFlags(int flags) { m_flags = flags; }
  int GetFlags() const { return m_flags; }
  void SetSpacing(int spacing) { m_spacing = spacing; }
  int GetSpacing() const { return m_spacing; }

  // Draws the grid with page pixel (0, 0) at (x0, y0); positions scale by the
  // zoom's integer part. Nothing when the grid is hidden, dc is null or the
  // spacing is below 2.
  void Draw(CDC* dc, int x0, int y0, float zoom) const;

  // The first grid line's page coordinate across (x) and down (y).
  int FirstLineX() const;
  int FirstLineY() const;

 private:
  int m_spacing = 10;
  int m_flags = 0;
};
