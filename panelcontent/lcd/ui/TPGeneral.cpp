/*
 * Shows settings decoded from an EEPROM image and can encode them back into one. LoadSettings has
 * to succeed before the dialog opens, since OnInitDialog leaves the fields unfilled otherwise.
 */
#include "panelcontent/lcd/ui/TPGeneral.h"

#include "panelcontent/lcd/ui/LCDDialogIds.h"
#include "platform/controls/Controls.h"

// The comma operator registers the templates first and then yields the id for the base class.
CTPGeneral::CTPGeneral() : CPropertyPage((RegisterLCDDialogResources(), IDD_TPGENERAL)) {}

bool CTPGeneral::LoadSettings(const CFFile* image) {
  m_loaded = image && m_settings.Decode(image);
  return m_loaded;
}

bool CTPGeneral::SaveSettings(CFFile* image) const { return image && m_settings.Encode(image); }

BOOL CTPGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!m_loaded) return TRUE;
  const int start = m_settings.GetStartPage();
  CString page;
  if (start == CTPLCDSettings::kNoStartPage)
    page = "None";
  else
    page.Format("%d", start);
  SetDlgItemText(IDC_GEN_STARTPAGE, page);
  SetDlgItemInt(IDC_GEN_BRIGHTNESS, m_settings.GetBrightness());
  SetDlgItemInt(IDC_GEN_CONTRAST, m_settings.GetContrastPercent());
  SetDlgItemInt(IDC_GEN_INACTIVE, m_settings.GetInactiveBrightness());
  return TRUE;
}
