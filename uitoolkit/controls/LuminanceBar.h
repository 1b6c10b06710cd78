// The custom colour page's luminance bar: a 14-pixel strip from white at the
// top through the selected hue and saturation to black, with a marker beside it.
#pragma once

#include "uitoolkit/controls/ColorSampleCtrl.h"

class CKTLuminanceBar : public CKTColorSampleCtrl {
 public:
  void SetLum(double luminance);
  // y is a row of the strip (0 is four pixels below the control's top); x is not used.
  int SelectPoint(int x, int y, BOOL notify) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int GetMarkerRow() const { return m_nMarkerRow; }
  // The strip: the client less 4 pixels at the top and bottom, 14 pixels wide.
  CRect StripRect() const;

  void OnPaint();
  void OnSetFocus(CWnd* lost);
  void OnKillFocus(CWnd* gained);

 protected:
  void PlaceMarker() override;
  void EnsureCache() override;
  POINT ToPicture(POINT client) const override { return POINT{0, client.y - 4}; }
  void BuildCache();
  void DrawMarker(CDC* dc) const;
  void DrawMarkerNow();

  int m_nMarkerRow = 0;
  double m_dCacheHue = -1;
  double m_dCacheSat = -1;

  DECLARE_MESSAGE_MAP()
};
