// What the bar tests share: a memory surface to paint on and read back.
#pragma once

#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"

namespace bartest {

// A memory DC over a w x h bitmap filled with one colour.
class Surface {
 public:
  Surface(int w, int h, COLORREF fill) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(w, h, 1, 32, nullptr);
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, w, h, fill);
  }
  ~Surface() { m_dc.SelectObject(m_old); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  CDC* dc() { return &m_dc; }
  HDC hdc() { return m_dc.m_hDC; }
  COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }

 private:
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

}  // namespace bartest

#include <vector>

namespace bartest {

// A 24-bit bottom-up DIB (no file header) of w x h, coloured by fn(x, y).
template <class Fn>
std::vector<BYTE> Bmp24(int w, int h, Fn fn) {
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> v(40 + static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  auto put32 = [&](size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<DWORD>(w));
  put32(8, static_cast<DWORD>(h));
  v[12] = 1;
  v[14] = 24;
  for (int y = 0; y < h; ++y) {
    BYTE* row = &v[40 + static_cast<size_t>(stride) * static_cast<size_t>(h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      const COLORREF c = fn(x, y);
      row[x * 3] = GetBValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetRValue(c);
    }
  }
  return v;
}

// The colour the test strips give image i: a square in it on light grey.
inline COLORREF ImageColour(int i) {
  static const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 120, 0),
                                     RGB(120, 0, 160), RGB(0, 140, 140)};
  return colours[i % 6];
}

// A strip of `count` images of w x h: each a coloured square (inset 3) on light grey.
inline std::vector<BYTE> ImageStrip(int count, int w, int h) {
  return Bmp24(w * count, h, [w, h](int x, int y) {
    const int i = x / w;
    const int ix = x % w;
    const bool inside = ix >= 3 && ix < w - 3 && y >= 3 && y < h - 3;
    return inside ? ImageColour(i) : RGB(192, 192, 192);
  });
}

}  // namespace bartest
