// CRect: a RECT with the member helpers the editors use. Right and bottom are
// exclusive, as for RECT.
#pragma once

#include <utility>

#include "platform/base/Types.h"

class CRect : public RECT {
 public:
  CRect() = default;
  CRect(LONG l, LONG t, LONG r, LONG b) { SetRect(l, t, r, b); }
  CRect(const RECT& r) : RECT(r) {}  // NOLINT(google-explicit-constructor)

  void SetRect(LONG l, LONG t, LONG r, LONG b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void OffsetRect(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  bool operator==(const RECT& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  // Exact matches, so that CRect == CRect is not ambiguous with the reversed form (C++20).
  bool operator==(const CRect& r) const { return *this == static_cast<const RECT&>(r); }
  bool operator!=(const CRect& r) const { return !(*this == r); }
};
