// The standard colour page's honeycomb: a static control that draws the
// hexagons of ColorHoneycomb from a cached picture, outlines the selected
// one, and selects with the mouse and the arrow keys. Every selection is
// handed to the page with WM_KTCOLOR_UPDATE.
#pragma once

#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/Wnd.h"
#include "uitoolkit/controls/ColorHoneycomb.h"

class CKTColorDialog;

class CKTColorHexCtrl : public CWnd {
 public:
  CKTColorHexCtrl();
  ~CKTColorHexCtrl() override;

  void SelectColor(COLORREF color);
  COLORREF GetSelectedColor() const { return m_clrSelected; }
  // The sheet whose new colour decides whether the outline shows.
  void SetSheet(CKTColorDialog* sheet) { m_pSheet = sheet; }
  const ColorHoneycomb& Honeycomb() const { return m_honeycomb; }
  POINT GetAnchor() const { return m_ptAnchor; }
  // Selects the hexagon under a point of the honeycomb; false on a miss or the same colour.
  BOOL SelectAt(POINT point);
  // The honeycomb is drawn for the control's size from the dialog template; a dialog font that
  // scales the page scales the picture with it. A client point in honeycomb coordinates:
  POINT ToHoneycomb(POINT client) const;
  SIZE GetNaturalSize() const { return m_sizeNatural; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void PreSubclassWindow() override;
  void OnSize(UINT type, int cx, int cy);

  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  int OnCreate(LPCREATESTRUCT cs);
  LRESULT OnDeferredInit(WPARAM, LPARAM);

 private:
  void BuildCache();
  SIZE PictureSize() const;
  void DrawOutline(CDC* dc, POINT anchor, bool small) const;
  void DrawSelection(CDC* dc) const;
  void EndSheet() const;

  BYTE m_bPendingNotify = TRUE;
  BOOL m_bTracking = FALSE;
  int m_nSelKind = 1;  // 1 small, 0 large
  POINT m_ptAnchor{};
  SIZE m_sizeNatural{};
  COLORREF m_clrSelected = static_cast<COLORREF>(-1);
  ColorHoneycomb m_honeycomb;
  CDC m_cache;
  CBitmap m_cacheBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CKTColorDialog* m_pSheet = nullptr;

  DECLARE_MESSAGE_MAP()
};
