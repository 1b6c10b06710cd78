// Golden-image comparison for drawings made through the platform DC. Each
// golden is a PNG under golden/ next to these tests, looked at and approved
// by a person before it is committed. A drawing that differs (or has no
// golden yet) fails; the actual image and a difference picture are written
// to $KESTRUNE_GOLDEN_OUT (default: <temp>/kestrune-golden) for review, the
// difference showing every differing pixel in red over a faded golden.
// KESTRUNE_UPDATE_GOLDENS=1 writes the actual image as the new golden.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/gdi/Gdi.h"

namespace golden {

// A memory DC over a colour bitmap, filled with a ground colour.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF ground);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return m_dc; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
  // The drawing as an image (a copy).
  QImage Image() const;

 private:
  int m_width;
  int m_height;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

std::string OutputDir();
// Compares with golden/<name>.png pixel by pixel (alpha ignored).
testing::AssertionResult MatchesGolden(const QImage& actual, const std::string& name);

}  // namespace golden
