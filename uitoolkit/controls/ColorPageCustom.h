// The colour dialog's "Custom" page: the spectrum and the luminance bar, and
// hue, saturation, luminance, red, green and blue as fields of 0..255.
// Every change becomes the sheet's new colour and shows in the other controls.
#pragma once

#include "platform/framework/PropertySheet.h"
#include "platform/framework/SpinButtonCtrl.h"
#include "uitoolkit/controls/LuminanceBar.h"
#include "uitoolkit/controls/SpectrumCtrl.h"
#include "uitoolkit/core/ResourceSwitch.h"

class CKTColorDialog;

class CKTColorPageCustom : public CKTResourceSwitch, public CPropertyPage {
  DECLARE_DYNAMIC(CKTColorPageCustom)
 public:
  explicit CKTColorPageCustom(CKTColorDialog* sheet = nullptr);
  ~CKTColorPageCustom() override;

  CKTSpectrumCtrl m_spectrum;
  CKTLuminanceBar m_luminance;
  CWnd m_labelSat, m_labelRed, m_labelLum, m_labelHue, m_labelGreen, m_labelBlue;
  CSpinButtonCtrl m_spinSat, m_spinRed, m_spinLum, m_spinHue, m_spinGreen, m_spinBlue;
  CWnd m_editHue, m_editGreen, m_editBlue, m_editLum, m_editRed, m_editSat;
  int m_nRed = 0;
  int m_nBlue = 0;
  int m_nGreen = 0;
  int m_nHue = 0;
  int m_nLum = 0;
  int m_nSat = 0;
  CKTColorDialog* m_pColorSheet = nullptr;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  void OnChangeRGB();
  void OnChangeHue();
  void OnChangeSat();
  void OnChangeLum();
  LRESULT OnColorUpdate(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }

 private:
  void ShowColor(COLORREF color, bool hsl);
  void AfterHSL(CKTColorSampleCtrl* moved, CKTColorSampleCtrl* other);
  // Writing the fields changes them: their notifications are not new input.
  bool m_bWriting = false;

  DECLARE_MESSAGE_MAP()
};
