/*
 * Does colour arithmetic on a packed COLORREF and converts it to and from hue-based models. The
 * operators and BlendWith all pass through Apply, which works on each channel as an int and clamps
 * only the result. The integer operators first turn their operand into a grey and then reuse the
 * colour operators. The conversions work in doubles and return to bytes through Truncated for HSL
 * and Rounded for HSV.
 */
#include "uitoolkit/core/ColorValue.h"

#include <algorithm>
#include <cmath>

void CKTColorValue::SetRGB(int red, int green, int blue) { m_color = RGB(red & 0xFF, green & 0xFF, blue & 0xFF); }

COLORREF CKTColorValue::MakeClampedRGB(int red, int green, int blue) {
  return RGB(ClampChannel(red), ClampChannel(green), ClampChannel(blue));
}

// Here percent is the weight of a, while in BlendWith it is the weight of the other colour. With
// 200, 100 and 25 this gives (5000 + 7500) / 100 = 125, whereas BlendWith gives 175.
int CKTColorValue::BlendChannels(int a, int b, int percent) {
  return ClampChannel((a * percent + b * (100 - percent)) / 100);
}

CKTColorValue& CKTColorValue::BlendWith(COLORREF other, int percent) {
  return Apply(other, [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; });
}

template <class Op>
CKTColorValue& CKTColorValue::Apply(COLORREF other, Op op) {
  m_color = MakeClampedRGB(op(GetRValue(m_color), GetRValue(other)), op(GetGValue(m_color), GetGValue(other)),
                           op(GetBValue(m_color), GetBValue(other)));
  return *this;
}

namespace {
COLORREF Grey(int n) {
  const int v = CKTColorValue::ClampChannel(n);
  return RGB(v, v, v);
}
int Divide(int a, int b) { return b == 0 ? a : a / b; }
}  // namespace

CKTColorValue& CKTColorValue::operator+=(COLORREF c) { return Apply(c, [](int a, int b) { return a + b; }); }
CKTColorValue& CKTColorValue::operator-=(COLORREF c) { return Apply(c, [](int a, int b) { return a - b; }); }
CKTColorValue& CKTColorValue::operator*=(COLORREF c) { return Apply(c, [](int a, int b) { return a * b; }); }
CKTColorValue& CKTColorValue::operator/=(COLORREF c) { return Apply(c, Divide); }
// Grey clamps n first, so a negative n counts as 0: adding -20 leaves the colour unchanged, and
// multiplying by -1 gives black.
CKTColorValue& CKTColorValue::operator+=(int n) { return *this += Grey(n); }
CKTColorValue& CKTColorValue::operator-=(int n) { return *this -= Grey(n); }
CKTColorValue& CKTColorValue::operator*=(int n) { return *this *= Grey(n); }
CKTColorValue& CKTColorValue::operator/=(int n) { return *this /= Grey(n); }

void CKTColorValue::ToHSL(double* hue, double* saturation, double* lightness) const {
  const double r = GetRValue(m_color) * (1.0 / 255);
  const double g = GetGValue(m_color) * (1.0 / 255);
  const double b = GetBValue(m_color) * (1.0 / 255);
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double l = (mx + mn) * 0.5;
  double h = 0;
  double s = 0;
  // Greys skip this block and keep hue and saturation 0, which also avoids dividing by a zero
  // range.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // The largest channel picks the third of the colour circle, and the other two give the offset
    // within it, in sixths of a turn. Pure blue gives 0 + 4, so 4/6 = 0.667. Reds leaning to blue
    // come out negative and are wrapped by adding 1.
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h *= 1.0 / 6;
    if (h < 0) h += 1;
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (lightness) *lightness = l;
}

void CKTColorValue::ToHSV(double* hue, double* saturation, double* value) const {
  const int r = GetRValue(m_color);
  const int g = GetGValue(m_color);
  const int b = GetBValue(m_color);
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  double h = 0;
  double s = 0;
  const double v = mx * (1.0 / 255);
  if (mx != 0) s = static_cast<double>(mx - mn) / mx;
  // A zero saturation means black or grey, where span would be 0, so hue stays 0.
  if (s != 0) {
    const double span = mx - mn;
    const double rc = (mx - r) / span;
    const double gc = (mx - g) / span;
    const double bc = (mx - b) / span;
    // The same circle as in ToHSL, built from each channel's distance to the maximum. Cyan (0,
    // 255, 255) has rc 1, gc 0 and bc 0, so h = 2 + 1 - 0 = 3 and the hue is 0.5.
    if (r == mx)
      h = bc - gc;
    else if (g == mx)
      h = 2 + rc - bc;
    else
      h = 4 + gc - rc;
    h /= 6;
    if (h < 0) h += 1;
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = v;
}

namespace {
// Rises from m1 to m2 over the first sixth of the turn, holds m2 up to one half, falls back by two
// thirds and then stays at m1. It wraps h by a single turn only, enough for a hue in 0..1 shifted
// by a third.
double HueChannel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * h * 6;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}
// The two differ at halves: 0.5 is 127.5 on the byte scale, which gives 127 here and 128 in
// Rounded.
int Truncated(double x) { return CKTColorValue::ClampChannel(static_cast<int>(x * 255)); }
int Rounded(double x) { return CKTColorValue::ClampChannel(static_cast<int>(std::floor(x * 255 + 0.5))); }
}  // namespace

COLORREF CKTColorValue::HSLToRGB(double hue, double saturation, double lightness) {
  if (saturation == 0) {
    const int v = Truncated(lightness);
    return RGB(v, v, v);
  }
  // m2 is the largest channel value and m1 the smallest, placed evenly around the lightness.
  // Saturation 1 and lightness 0.5 give m2 = 1 and m1 = 0, so hue 0 yields pure red.
  const double m2 = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double m1 = 2 * lightness - m2;
  return RGB(Truncated(HueChannel(m1, m2, hue + 1.0 / 3)), Truncated(HueChannel(m1, m2, hue)),
             Truncated(HueChannel(m1, m2, hue - 1.0 / 3)));
}

COLORREF CKTColorValue::HSVToRGB(double hue, double saturation, double value) {
  if (saturation == 0) {
    const int v = Rounded(value);
    return RGB(v, v, v);
  }
  // Taking off the floor wraps hues outside 0..1, so 1.25 and 0.25 give the same colour. The whole
  // part of h6 selects the sector and f is the position inside it.
  const double h6 = (hue - std::floor(hue)) * 6;
  const double f = h6 - std::floor(h6);
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  double r = 0;
  double g = 0;
  double b = 0;
  // An infinite or NaN hue ends up as NaN here, and converting that to int in the switch would be
  // undefined.
  if (std::isnan(h6)) return RGB(0, 0, 0);
  switch (static_cast<int>(std::floor(h6))) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    case 5: r = value, g = p, b = q; break;
    default: return RGB(0, 0, 0);
  }
  return RGB(Rounded(r), Rounded(g), Rounded(b));
}
