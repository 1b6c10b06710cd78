// The custom colour page's spectrum: hue from left to right, saturation from
// the bottom up, at luminance 0.5, with a crosshair at the chosen point.
#pragma once

#include "uitoolkit/controls/ColorSampleCtrl.h"

class CKTSpectrumCtrl : public CKTColorSampleCtrl {
 public:
  void SetHue(double hue);
  void SetSat(double saturation);
  int SelectPoint(int x, int y, BOOL notify) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void OnPaint();
  void OnSetFocus(CWnd* lost);
  void OnKillFocus(CWnd* gained);

 protected:
  void PlaceMarker() override;
  void EnsureCache() override;
  void DrawCrosshair(CDC* dc) const;
  void DrawNow();
  void InvalidatePageWhenNearEdge();

  DECLARE_MESSAGE_MAP()
};
