/*
 * Hosts the honeycomb control on a property page and hands its colours to the sheet. The
 * constructor gives the control the sheet pointer, and DoDataExchange later binds it to the
 * template's static. A WM_KTCOLOR_UPDATE message that reaches the page has its wParam set as the
 * sheet's new colour.
 */
#include "uitoolkit/controls/ColorPageStandard.h"

#include "platform/framework/DC.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/ColorResources.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTColorPageStandard, CPropertyPage)

BEGIN_MESSAGE_MAP(CKTColorPageStandard, CPropertyPage)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KTCOLOR_UPDATE, &CKTColorPageStandard::OnColorUpdate)
END_MESSAGE_MAP()

CKTColorPageStandard::CKTColorPageStandard(CKTColorDialog* sheet)
    : CPropertyPage(IDD_KT_COLOR_STANDARD), m_pColorSheet(sheet) {
  m_dwFlags &= ~PSP_HASHELP;
  m_hexCtrl.SetSheet(sheet);
}

CKTColorPageStandard::~CKTColorPageStandard() = default;

void CKTColorPageStandard::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_KT_COLOR_HONEYCOMB, m_hexCtrl);
}

BOOL CKTColorPageStandard::OnInitDialog() {
  // The base call runs DoDataExchange, so the honeycomb is attached before the font and layout
  // change below.
  CPropertyPage::OnInitDialog();
  // The toolkit's font, the layout scaled with it (the pictures follow their controls' sizes).
  ApplyDialogFont(this, &ktAfxData->m_font);
  return TRUE;
}

void CKTColorPageStandard::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  CKTMemDC dc(&paint, r, ktAfxData->m_clrBtnFace);
}

LRESULT CKTColorPageStandard::OnColorUpdate(WPARAM wParam, LPARAM) {
  // A page made without a sheet drops the colour.
  if (m_pColorSheet) m_pColorSheet->SetNewColor(static_cast<COLORREF>(wParam), FALSE);
  return 0;
}
