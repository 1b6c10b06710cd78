// The base of the custom colour page's two pictures: the picture is kept in
// a cache bitmap, and a chosen point's colour is read back from that cache.
// A point outside the picture reads no colour and changes nothing.
#pragma once

#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/Wnd.h"

class CKTColorSampleCtrl : public CWnd {
 public:
  CKTColorSampleCtrl();
  ~CKTColorSampleCtrl() override;

  virtual void SetColor(COLORREF color, BOOL moveMarker);
  virtual COLORREF GetColor() const { return m_clrSelected; }
  // Takes the colour of a cache pixel; -1 when the point is outside the picture.
  virtual int SelectPoint(int x, int y, BOOL notify);
  POINT GetMarker() const { return m_ptMarker; }
  double GetHue() const { return m_dHue; }
  double GetSat() const { return m_dSat; }
  double GetLum() const { return m_dLum; }

  // Which picture has the keyboard focus: 0 none, 1 the spectrum, 2 the luminance bar.
  static int s_nFocus;

  void PreSubclassWindow() override;
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  int OnCreate(LPCREATESTRUCT cs);
  LRESULT OnDeferredInit(WPARAM, LPARAM);
  BOOL OnEraseBkgnd(HDC) { return TRUE; }

 protected:
  // The derived picture places its marker for the current hue, saturation and luminance.
  virtual void PlaceMarker() {}
  // Makes the cache when it is missing (or out of date).
  virtual void EnsureCache() {}
  // Client point to picture point.
  virtual POINT ToPicture(POINT client) const { return client; }
  COLORREF CachePixel(int x, int y);
  void MakeCache(int width, int height);
  void EndSheet() const;

  CDC m_cache;
  CBitmap m_cacheBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  SIZE m_cacheSize{};
  COLORREF m_clrSelected = 0;
  BYTE m_bPendingNotify = TRUE;
  double m_dLum = 0;
  double m_dSat = 0;
  double m_dHue = 0;
  POINT m_ptMarker{};

  DECLARE_MESSAGE_MAP()
};
