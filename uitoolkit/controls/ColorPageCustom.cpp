/*
 * Keeps six number fields, the spectrum, the luminance strip and the sheet's new colour showing
 * one colour. A change enters through an edit handler, a WM_KTCOLOR_UPDATE message or the page's
 * activation, and is passed to the controls that do not yet have it. Writing the fields raises the
 * same change notifications as typing, so m_bWriting must be set around each write; the edit
 * handlers return at once while it is. From here the sheet is told with notifyPages FALSE.
 */
#include "uitoolkit/controls/ColorPageCustom.h"

#include "platform/framework/DC.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/ColorMath.h"
#include "uitoolkit/controls/ColorResources.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ToolkitMessages.h"

IMPLEMENT_DYNAMIC(CKTColorPageCustom, CPropertyPage)

BEGIN_MESSAGE_MAP(CKTColorPageCustom, CPropertyPage)
  ON_EN_CHANGE(IDC_KT_COLOR_RED, &CKTColorPageCustom::OnChangeRGB)
  ON_EN_CHANGE(IDC_KT_COLOR_GREEN, &CKTColorPageCustom::OnChangeRGB)
  ON_EN_CHANGE(IDC_KT_COLOR_BLUE, &CKTColorPageCustom::OnChangeRGB)
  ON_EN_CHANGE(IDC_KT_COLOR_HUE, &CKTColorPageCustom::OnChangeHue)
  ON_EN_CHANGE(IDC_KT_COLOR_SAT, &CKTColorPageCustom::OnChangeSat)
  ON_EN_CHANGE(IDC_KT_COLOR_LUM, &CKTColorPageCustom::OnChangeLum)
  ON_MESSAGE(WM_KTCOLOR_UPDATE, &CKTColorPageCustom::OnColorUpdate)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKTColorPageCustom::CKTColorPageCustom(CKTColorDialog* sheet)
    : CPropertyPage(IDD_KT_COLOR_CUSTOM), m_pColorSheet(sheet) {
  // Without this flag the sheet offers no help for the page.
  m_dwFlags &= ~PSP_HASHELP;
}

CKTColorPageCustom::~CKTColorPageCustom() = default;

void CKTColorPageCustom::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_KT_COLOR_SPECTRUM, m_spectrum);
  DDX_Control(dx, IDC_KT_COLOR_LUMINANCE, m_luminance);
  DDX_Control(dx, IDC_KT_COLOR_SAT_LABEL, m_labelSat);
  DDX_Control(dx, IDC_KT_COLOR_RED_LABEL, m_labelRed);
  DDX_Control(dx, IDC_KT_COLOR_LUM_LABEL, m_labelLum);
  DDX_Control(dx, IDC_KT_COLOR_HUE_LABEL, m_labelHue);
  DDX_Control(dx, IDC_KT_COLOR_GREEN_LABEL, m_labelGreen);
  DDX_Control(dx, IDC_KT_COLOR_BLUE_LABEL, m_labelBlue);
  DDX_Control(dx, IDC_KT_COLOR_SAT_SPIN, m_spinSat);
  DDX_Control(dx, IDC_KT_COLOR_RED_SPIN, m_spinRed);
  DDX_Control(dx, IDC_KT_COLOR_LUM_SPIN, m_spinLum);
  DDX_Control(dx, IDC_KT_COLOR_HUE_SPIN, m_spinHue);
  DDX_Control(dx, IDC_KT_COLOR_GREEN_SPIN, m_spinGreen);
  DDX_Control(dx, IDC_KT_COLOR_BLUE_SPIN, m_spinBlue);
  DDX_Control(dx, IDC_KT_COLOR_HUE, m_editHue);
  DDX_Control(dx, IDC_KT_COLOR_GREEN, m_editGreen);
  DDX_Control(dx, IDC_KT_COLOR_BLUE, m_editBlue);
  DDX_Control(dx, IDC_KT_COLOR_LUM, m_editLum);
  DDX_Control(dx, IDC_KT_COLOR_RED, m_editRed);
  DDX_Control(dx, IDC_KT_COLOR_SAT, m_editSat);
  DDX_Text(dx, IDC_KT_COLOR_RED, m_nRed);
  // Each range check directly follows its own field's DDX_Text, because MFC reports a failed check
  // on the control exchanged last.
  DDV_MinMaxInt(dx, m_nRed, 0, 255);
  DDX_Text(dx, IDC_KT_COLOR_BLUE, m_nBlue);
  DDV_MinMaxInt(dx, m_nBlue, 0, 255);
  DDX_Text(dx, IDC_KT_COLOR_GREEN, m_nGreen);
  DDV_MinMaxInt(dx, m_nGreen, 0, 255);
  DDX_Text(dx, IDC_KT_COLOR_HUE, m_nHue);
  DDV_MinMaxInt(dx, m_nHue, 0, 255);
  DDX_Text(dx, IDC_KT_COLOR_LUM, m_nLum);
  DDV_MinMaxInt(dx, m_nLum, 0, 255);
  DDX_Text(dx, IDC_KT_COLOR_SAT, m_nSat);
  DDV_MinMaxInt(dx, m_nSat, 0, 255);
}

BOOL CKTColorPageCustom::OnInitDialog() {
  // The base class fills the edits through UpdateData(FALSE), which would otherwise run the change
  // handlers before the page is set up.
  m_bWriting = true;
  CPropertyPage::OnInitDialog();
  // The toolkit's font, the layout scaled with it (the pictures follow their controls' sizes).
  ApplyDialogFont(this, &ktAfxData->m_font);
  const struct {
    CSpinButtonCtrl* spin;
    CWnd* edit;
  } pairs[] = {{&m_spinHue, &m_editHue}, {&m_spinSat, &m_editSat},     {&m_spinLum, &m_editLum},
               {&m_spinRed, &m_editRed}, {&m_spinGreen, &m_editGreen}, {&m_spinBlue, &m_editBlue}};
  for (const auto& p : pairs) {
    p.spin->SetBuddy(p.edit);
    // The same limits as the checks in DoDataExchange.
    p.spin->SetRange(0, 255);
  }
  m_bWriting = false;
  return TRUE;
}

// Puts a colour in the fields: red, green and blue always, hue, saturation and luminance when asked.
void CKTColorPageCustom::ShowColor(COLORREF color, bool hsl) {
  m_nRed = GetRValue(color);
  m_nGreen = GetGValue(color);
  m_nBlue = GetBValue(color);
  // Without hsl the three members keep their values, and UpdateData below writes those back
  // unchanged.
  if (hsl) {
    const ColorHSL255 v = RGBToHSL255(color);
    m_nHue = v.hue;
    m_nSat = v.saturation;
    m_nLum = v.luminance;
  }
  m_bWriting = true;
  UpdateData(FALSE);
  m_bWriting = false;
}

BOOL CKTColorPageCustom::OnSetActive() {
  // The sheet's colour may have changed while another page was in front, so it is fetched anew at
  // each activation; without a sheet the page shows black.
  const COLORREF c = m_pColorSheet ? m_pColorSheet->GetNewColor() : RGB(0, 0, 0);
  m_spectrum.SetColor(c, TRUE);
  m_luminance.SetColor(c, TRUE);
  m_nRed = GetRValue(c);
  m_nGreen = GetGValue(c);
  m_nBlue = GetBValue(c);
  const ColorHSL255 v = RGBToHSL255(c);
  m_nHue = v.hue;
  m_nSat = v.saturation;
  m_nLum = v.luminance;
  // The members are filled before the base call and the guard already covers it, since MFC's base
  // version can itself write the fields from them.
  m_bWriting = true;
  const BOOL result = CPropertyPage::OnSetActive();
  UpdateData(FALSE);
  m_bWriting = false;
  return result;
}

void CKTColorPageCustom::OnChangeRGB() {
  // The window test covers notifications that arrive before DoDataExchange has attached the
  // spectrum.
  if (m_bWriting || !m_spectrum.m_hWnd) return;
  UpdateData(TRUE);
  const COLORREF c = RGB(m_nRed & 0xFF, m_nGreen & 0xFF, m_nBlue & 0xFF);
  if (c != m_spectrum.GetColor()) m_spectrum.SetColor(c, TRUE);
  if (c != m_luminance.GetColor()) m_luminance.SetColor(c, TRUE);
  if (m_pColorSheet && c != m_pColorSheet->GetNewColor()) m_pColorSheet->SetNewColor(c, FALSE);
}

// Takes the finished colour from the control that was just given a hue, saturation or luminance
// and passes it to the other control and the sheet. Only red, green and blue are recomputed: with
// saturation 0 the colour is a grey, and converting it back would replace the typed hue with 0.
void CKTColorPageCustom::AfterHSL(CKTColorSampleCtrl* moved, CKTColorSampleCtrl* other) {
  const COLORREF c = moved->GetColor();
  if (c != other->GetColor()) other->SetColor(c, FALSE);
  if (m_pColorSheet && c != m_pColorSheet->GetNewColor()) m_pColorSheet->SetNewColor(c, FALSE);
  ShowColor(c, false);  // the typed hue, saturation and luminance stay as typed
}

void CKTColorPageCustom::OnChangeHue() {
  if (m_bWriting || !m_spectrum.m_hWnd) return;
  UpdateData(TRUE);
  // The division must be in floating point: 51 becomes 0.2 and 255 becomes 1, where integers would
  // give 0 for everything below 255.
  m_spectrum.SetHue(m_nHue / 255.0);
  AfterHSL(&m_spectrum, &m_luminance);
}

void CKTColorPageCustom::OnChangeSat() {
  if (m_bWriting || !m_spectrum.m_hWnd) return;
  UpdateData(TRUE);
  m_spectrum.SetSat(m_nSat / 255.0);
  AfterHSL(&m_spectrum, &m_luminance);
}

void CKTColorPageCustom::OnChangeLum() {
  if (m_bWriting || !m_luminance.m_hWnd) return;
  UpdateData(TRUE);
  m_luminance.SetLum(m_nLum / 255.0);
  // Luminance is set on the strip, so here the strip supplies the colour and the spectrum follows.
  AfterHSL(&m_luminance, &m_spectrum);
}

LRESULT CKTColorPageCustom::OnColorUpdate(WPARAM wParam, LPARAM) {
  const auto c = static_cast<COLORREF>(wParam);
  if (c != m_spectrum.GetColor()) m_spectrum.SetColor(c, FALSE);
  if (c != m_luminance.GetColor()) m_luminance.SetColor(c, FALSE);
  if (m_pColorSheet && c != m_pColorSheet->GetNewColor()) m_pColorSheet->SetNewColor(c, FALSE);
  // The colour arrives whole, with no typed hue, saturation or luminance to preserve, so all six
  // fields are recomputed.
  ShowColor(c, true);
  return 0;
}

void CKTColorPageCustom::OnPaint() {
  // Needed although no drawing calls follow: CPaintDC validates the window, and without that
  // WM_PAINT would keep coming. It is declared before the memory DC so that it outlives it.
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  CKTMemDC dc(&paint, r, ktAfxData->m_clrBtnFace);
}
