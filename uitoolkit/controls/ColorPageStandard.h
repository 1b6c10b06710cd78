// The colour dialog's "Standard" page: the honeycomb of standard colours.
#pragma once

#include "platform/framework/PropertySheet.h"
#include "uitoolkit/controls/ColorHexCtrl.h"
#include "uitoolkit/core/ResourceSwitch.h"

class CKTColorDialog;

// The base order matters: CKTResourceSwitch is constructed before CPropertyPage, so it is already
// in place when the page is given its template id, and it is destroyed after the page.
class CKTColorPageStandard : public CKTResourceSwitch, public CPropertyPage {
  DECLARE_DYNAMIC(CKTColorPageStandard)
 public:
  explicit CKTColorPageStandard(CKTColorDialog* sheet = nullptr);
  ~CKTColorPageStandard() override;

  CKTColorHexCtrl m_hexCtrl;
  // Not owned; may be null.
  CKTColorDialog* m_pColorSheet = nullptr;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  LRESULT OnColorUpdate(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
