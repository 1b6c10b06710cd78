// The colour dialog with its standard and custom pages and their controls.
//
// Declaration only: the issue that builds these fills them in.
#pragma once

#include "platform/framework/PropertySheet.h"
#include "uitoolkit/core/ResourceSwitch.h"
#include "uitoolkit/core/ToolkitMessages.h"

class CKTColorHexCtrl : public CWnd {
 public:
  CKTColorHexCtrl();
  ~CKTColorHexCtrl() override;
};

class CKTColorSampleCtrl : public CWnd {
 public:
  CKTColorSampleCtrl();
  ~CKTColorSampleCtrl() override;
};

class CKTSpectrumCtrl : public CWnd {
 public:
  void SetHue(int hue);
  void SetSat(int sat);
  void SelectPoint(POINT point);
};

class CKTLuminanceBar : public CWnd {
 public:
  void SetLum(int lum);
  void SelectPoint(POINT point);
};

class CKTColorPageStandard : public CPropertyPage {
 public:
  CKTColorPageStandard();
  ~CKTColorPageStandard() override;
};

class CKTColorPageCustom : public CPropertyPage {
 public:
  CKTColorPageCustom();
  ~CKTColorPageCustom() override;
};

class CKTColorDialog : public CPropertySheet {
 public:
  CKTColorDialog();
  ~CKTColorDialog() override;
};
