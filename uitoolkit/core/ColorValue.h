// A colour (one COLORREF: red in bits 0-7, green 8-15, blue 16-23) with
// channel arithmetic that saturates at 0 and 255, percentage blending and
// conversions to and from hue, saturation and lightness or value. Every
// value it computes has the top byte zero.
#pragma once

#include "platform/base/Types.h"

class CKTColorValue {
 public:
  CKTColorValue() = default;
  CKTColorValue(COLORREF color) : m_color(color) {}  // NOLINT(google-explicit-constructor)
  CKTColorValue& operator=(COLORREF color) {
    m_color = color;
    return *this;
  }
  operator COLORREF() const { return m_color; }  // NOLINT(google-explicit-constructor)

  void SetRGB(int red, int green, int blue);
  int Red() const { return GetRValue(m_color); }
  int Green() const { return GetGValue(m_color); }
  int Blue() const { return GetBValue(m_color); }

  static int ClampChannel(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }
  static COLORREF MakeClampedRGB(int red, int green, int blue);
  static int AddChannels(int a, int b) { return ClampChannel(a + b); }
  // (a x percent + b x (100 - percent)) / 100, clamped.
  static int BlendChannels(int a, int b, int percent);
  // Each channel becomes (this x (100 - percent) + other x percent) / 100, clamped; percent is not limited.
  CKTColorValue& BlendWith(COLORREF other, int percent);

  // Channel by channel with a colour, clamped. A channel divided by a zero channel stays as it was.
  CKTColorValue& operator+=(COLORREF c);
  CKTColorValue& operator-=(COLORREF c);
  CKTColorValue& operator*=(COLORREF c);
  CKTColorValue& operator/=(COLORREF c);
  // With an integer: clamped to 0..255 first and applied to all three channels.
  // Division by zero leaves the colour as it was.
  CKTColorValue& operator+=(int n);
  CKTColorValue& operator-=(int n);
  CKTColorValue& operator*=(int n);
  CKTColorValue& operator/=(int n);
  CKTColorValue& operator+=(const CKTColorValue& c) { return *this += c.m_color; }
  CKTColorValue& operator-=(const CKTColorValue& c) { return *this -= c.m_color; }

  friend CKTColorValue operator+(CKTColorValue a, COLORREF b) { return a += b; }
  friend CKTColorValue operator-(CKTColorValue a, COLORREF b) { return a -= b; }
  friend CKTColorValue operator*(CKTColorValue a, COLORREF b) { return a *= b; }
  friend CKTColorValue operator/(CKTColorValue a, COLORREF b) { return a /= b; }
  friend CKTColorValue operator+(CKTColorValue a, int n) { return a += n; }
  friend CKTColorValue operator-(CKTColorValue a, int n) { return a -= n; }
  friend CKTColorValue operator*(CKTColorValue a, int n) { return a *= n; }
  friend CKTColorValue operator/(CKTColorValue a, int n) { return a /= n; }

  // All three in 0..1.
  void ToHSL(double* hue, double* saturation, double* lightness) const;
  void ToHSV(double* hue, double* saturation, double* value) const;
  void FromHSL(double hue, double saturation, double lightness) { m_color = HSLToRGB(hue, saturation, lightness); }
  void FromHSV(double hue, double saturation, double value) { m_color = HSVToRGB(hue, saturation, value); }
  // HSL truncates each channel, HSV rounds half up.
  static COLORREF HSLToRGB(double hue, double saturation, double lightness);
  static COLORREF HSVToRGB(double hue, double saturation, double value);

 private:
  template <class Op>
  CKTColorValue& Apply(COLORREF other, Op op);

  COLORREF m_color = 0;
};
