#include "panelcontent/lcd/ui/TPLCDSh.h"

#include <algorithm>
#include <vector>

#include "panelcontent/lcd/ui/LCDDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/FFile.h"
#include "project/document/KestruneDoc.h"

namespace {

constexpr int kTimeMax = 0xFFFF;
constexpr int kSliderMax = 100;

bool Checked(const CWnd* page, int id) { return IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }

}  // namespace

// ---- Global ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTPLCDGlobal, CPropertyPage)
ON_BN_CLICKED(IDC_LCD_NEVER, &CTPLCDGlobal::OnNever)
END_MESSAGE_MAP()

CTPLCDGlobal::CTPLCDGlobal() : CPropertyPage((RegisterLCDDialogResources(), IDD_TPLCD_GLOBAL)) {}

CTPLCDSh* CTPLCDGlobal::Sheet() const { return dynamic_cast<CTPLCDSh*>(GetSheet()); }

BOOL CTPLCDGlobal::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_spin.SubclassDlgItem(IDC_LCD_TIMEOUT_SPIN, this);
  m_spin.SetRange32(0, kTimeMax);
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return TRUE;
  const CTPLCDSettings* s = sheet->GetSettings();
  m_initialTime = s->GetTimeout();
  m_initialNever = s->IsTimeoutNever();
  m_spin.SetPos32(m_initialTime);
  CheckDlgButton(m_hWnd, IDC_LCD_NEVER, m_initialNever ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_LCD_BEEP, s->IsBeepEnabled() ? BST_CHECKED : BST_UNCHECKED);
  EnableTime();
  return TRUE;
}

void CTPLCDGlobal::EnableTime() {
  const BOOL enable = !Checked(this, IDC_LCD_NEVER);
  if (CWnd* edit = GetDlgItem(IDC_LCD_TIMEOUT)) edit->EnableWindow(enable);
  m_spin.EnableWindow(enable);
}

void CTPLCDGlobal::OnNever() { EnableTime(); }

void CTPLCDGlobal::OnOK() {
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return;
  CTPLCDSettings* s = sheet->GetSettings();
  const bool never = Checked(this, IDC_LCD_NEVER);
  if (never) {
    // Both stored forms of "never" are kept as the panel has them.
    if (!m_initialNever) s->SetTimeout(CTPLCDSettings::kTimeoutNever);
  } else {
    const int time = m_spin.GetPos32();
    if (m_initialNever || time != m_initialTime) s->SetTimeout(std::clamp(time, 0, kTimeMax));
  }
  s->SetBeepEnabled(Checked(this, IDC_LCD_BEEP));
}

// ---- Start Page -------------------------------------------------------------------

CTPLCDGeneral::CTPLCDGeneral() : CPropertyPage((RegisterLCDDialogResources(), IDD_TPLCD_STARTPAGE)) {}

CTPLCDSh* CTPLCDGeneral::Sheet() const { return dynamic_cast<CTPLCDSh*>(GetSheet()); }

BOOL CTPLCDGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_LCD_PAGES, this);
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return TRUE;
  int code = 0, box = 0;
  sheet->GetDevice(&code, &box);
  m_list.FillList(code, box, CTPPageListCtrl::kUtilsOnly);
  if (!m_list.SelectPage(sheet->GetSettings()->GetStartPage())) m_list.SelectUtilsPage();
  m_initialSelected = m_list.GetSelectedPage(&m_initialCode);
  return TRUE;
}

void CTPLCDGeneral::OnOK() {
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return;
  int code = 0;
  const bool selected = m_list.GetSelectedPage(&code);
  // The entry shown at opening stands for the stored value, which may be one
  // the picker does not list.
  if (selected == m_initialSelected && (!selected || code == m_initialCode)) return;
  if (!selected || code == 0) code = CTPLCDSettings::kNoStartPage;
  sheet->GetSettings()->SetStartPage(code);
}

// ---- LCD Display ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTPLCDDisplay, CPropertyPage)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CTPLCDDisplay::CTPLCDDisplay() : CPropertyPage((RegisterLCDDialogResources(), IDD_TPLCD_DISPLAY)) {}

CTPLCDSh* CTPLCDDisplay::Sheet() const { return dynamic_cast<CTPLCDSh*>(GetSheet()); }

BOOL CTPLCDDisplay::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_brightness.SubclassDlgItem(IDC_LCD_BRIGHTNESS, this);
  m_contrast.SubclassDlgItem(IDC_LCD_CONTRAST, this);
  m_inactive.SubclassDlgItem(IDC_LCD_INACTIVE, this);
  for (CSliderCtrl* slider : {&m_brightness, &m_contrast, &m_inactive}) {
    slider->SetRange(0, kSliderMax, TRUE);
    slider->SetPageSize(10);
  }
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return TRUE;
  const CTPLCDSettings* s = sheet->GetSettings();
  m_initialNormal = s->IsRotationNormal();
  CheckRadioButton(m_hWnd, IDC_LCD_NORMAL, IDC_LCD_REVERSE, m_initialNormal ? IDC_LCD_NORMAL : IDC_LCD_REVERSE);
  m_brightness.SetPos(kSliderMax - s->GetBrightness());
  m_contrast.SetPos(kSliderMax - s->GetContrastPercent());
  m_inactive.SetPos(kSliderMax - s->GetInactiveBrightness());
  // What the sliders show (a raw value above 100 shows at the top).
  m_initialBrightness = m_brightness.GetPos();
  m_initialContrast = m_contrast.GetPos();
  m_shownContrast = kSliderMax - m_initialContrast;
  m_initialInactive = m_inactive.GetPos();
  for (int id : {IDC_LCD_BRIGHTNESS, IDC_LCD_CONTRAST, IDC_LCD_INACTIVE}) ShowValue(id);
  return TRUE;
}

void CTPLCDDisplay::ShowValue(int slider) {
  const CSliderCtrl* control = slider == IDC_LCD_BRIGHTNESS ? &m_brightness
                               : slider == IDC_LCD_CONTRAST ? &m_contrast
                                                            : &m_inactive;
  const int edit = slider == IDC_LCD_BRIGHTNESS ? IDC_LCD_BRIGHTNESS_VALUE
                   : slider == IDC_LCD_CONTRAST ? IDC_LCD_CONTRAST_VALUE
                                                : IDC_LCD_INACTIVE_VALUE;
  const int value = kSliderMax - control->GetPos();
  // A contrast thumb still being dragged shows the value it will stop at.
  SetDlgItemInt(edit, slider == IDC_LCD_CONTRAST ? CTPLCDSettings::ContrastPercent(CTPLCDSettings::ContrastRaw(value))
                                                 : value);
}

void CTPLCDDisplay::OnVScroll(UINT code, UINT /*pos*/, CWnd* bar) {
  if (!bar) return;
  const int id = bar->GetDlgCtrlID();
  if (id == IDC_LCD_CONTRAST) KeepContrastShown(code);
  if (id == IDC_LCD_BRIGHTNESS || id == IDC_LCD_CONTRAST || id == IDC_LCD_INACTIVE) ShowValue(id);
}

// The panel keeps fewer contrast values than the slider has positions: the
// slider stops only where a value is kept, so that what it shows is what the
// panel reads back. A step down that would land on the same value goes on to
// the next lower one; a thumb being dragged settles when it is let go.
void CTPLCDDisplay::KeepContrastShown(UINT code) {
  if (code == TB_THUMBTRACK) return;
  const int wanted = kSliderMax - m_contrast.GetPos();
  int raw = CTPLCDSettings::ContrastRaw(wanted);
  int kept = CTPLCDSettings::ContrastPercent(raw);
  const bool down = code == TB_LINEDOWN || code == TB_PAGEDOWN;
  if (down && kept > wanted && kept >= m_shownContrast && raw < CTPLCDSettings::kContrastNone)
    kept = CTPLCDSettings::ContrastPercent(++raw);
  m_shownContrast = kept;
  if (kept != wanted) m_contrast.SetPos(kSliderMax - kept);
}

void CTPLCDDisplay::OnOK() {
  CTPLCDSh* sheet = Sheet();
  if (!sheet) return;
  CTPLCDSettings* s = sheet->GetSettings();
  const bool normal = Checked(this, IDC_LCD_NORMAL);
  if (normal != m_initialNormal) s->SetRotationNormal(normal);
  // An unmoved slider keeps the stored value: the contrast conversion is
  // not its own inverse, and a raw value may lie outside the slider.
  if (m_brightness.GetPos() != m_initialBrightness) s->SetBrightness(kSliderMax - m_brightness.GetPos());
  if (m_contrast.GetPos() != m_initialContrast) s->SetContrastPercent(kSliderMax - m_contrast.GetPos());
  if (m_inactive.GetPos() != m_initialInactive) s->SetInactiveBrightness(kSliderMax - m_inactive.GetPos());
}

// ---- The sheet ---------------------------------------------------------------------

CTPLCDSh::CTPLCDSh(const char* caption, CWnd* parent, UINT selectPage) : CPropertySheet(caption, parent, selectPage) {
  m_dwFlags |= PSH_NOAPPLYNOW;
}

CTPLCDSh::CTPLCDSh(UINT captionId, CWnd* parent, UINT selectPage) : CPropertySheet(nullptr, parent, selectPage) {
  char caption[256] = {};
  LoadString(AfxGetResourceHandle(), captionId, caption, sizeof caption);
  m_strCaption = caption;
  m_dwFlags |= PSH_NOAPPLYNOW;
}

bool CTPLCDSh::LoadSettings(const CFFile* image) { return image && m_settings.Decode(image); }

bool CTPLCDSet::EditImage(CFFile* image, CWnd* parent) {
  return RunSheet(image, parent, [image] { return image; });
}

bool CTPLCDSet::RunSheet(const CFFile* image, CWnd* parent, const std::function<CFFile*()>& target) {
  if (!image) return false;
  // The pages outlive the sheet that holds them.
  CTPLCDGlobal global;
  CTPLCDGeneral start;
  CTPLCDDisplay display;
  CTPLCDSh sheet("LCD Settings", parent);
  if (!sheet.LoadSettings(image)) {
    AfxMessageBox("The panel's EEPROM image is missing settings or does not belong to a touch panel.\n"
                  "Its LCD settings cannot be edited.",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const std::vector<BYTE> opened = image->Data();
  sheet.AddPage(&global);
  sheet.AddPage(&start);
  sheet.AddPage(&display);
  if (sheet.DoModal() != IDOK) return false;
  // The timer work runs while the sheet is open: a read of the panel may have
  // replaced the image the sheet was opened on.
  CFFile* now = target();
  if (!now || now->Data() != opened) {
    AfxMessageBox("The panel's EEPROM image changed while LCD Settings was open (it was read from the panel "
                  "again), so the settings were not stored.\nOpen LCD Settings again to change the image as it "
                  "is now.",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!sheet.GetSettings()->Encode(now)) return false;
  now->SetModified(true);
  return true;
}

void CTPLCDSet::EditSettings(CKestruneDoc* doc, CWnd* parent) {
  if (!doc) return;
  CSelObj* current = doc->GetSelection();
  int code = 0, box = 0;
  if (!current || !current->GetDevice(&code, &box) || code != CTPLCDSettings::kPanelDeviceCode) return;
  // The selection names the panel's image from now on: Save to device then
  // writes it, and Read reads it (after its dialog).
  current->SetKind(kSelFlashFile | kSelEeprom);
  const CSelObj selection = *current;
  const CFFile* image = doc->GetSelectedFile(&selection);
  if (!image) return;
  if (!RunSheet(image, parent, [&] { return doc->GetSelectedFile(&selection); })) return;
  CFFile* stored = doc->GetSelectedFile(&selection);
  // The views show the image as it now is (its hex dump among them).
  doc->UpdateAllViews(nullptr, kHintFile, stored);
  doc->SetModifiedFlag(TRUE);
}
