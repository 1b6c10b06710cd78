/*
 * Edits a working copy of one device's translation settings and files it into the project.
 * EditSettings loads the device's existing file into the sheet, and the page moves values between
 * its controls and the sheet's settings with Load and Store. The project changes only in
 * FileSettings, which hands over a separate copy on Apply or OK, so edits made after the last
 * Apply are dropped by Cancel. The page also keeps a baseline of the settings, which decides
 * whether typing counts as a change.
 */
#include "devicecfg/ui/TranslateSettingsSh.h"

#include "devicecfg/ui/DeviceToolIds.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/DeviceTypeName.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"

namespace {

struct FlagBox {
  int id;
  int bit;
};
// Pairs each check box with its flag bit; Load and Store both walk this table, so a box added here
// is shown and saved alike.
const FlagBox kFlagBoxes[6] = {
    {IDC_XLT_ENABLE, kTranslateEnable},         {IDC_XLT_PROCESSES, kTranslateProcesses},
    {IDC_XLT_PHYSICAL, kTranslatePhysical},     {IDC_XLT_LOGICAL_1C, kTranslateLogical1c},
    {IDC_XLT_PHYSICAL_5C, kTranslatePhysical5c}, {IDC_XLT_BLOCK_6C, kTranslateBlock6c},
};

struct OffsetSpin {
  int spin;
  int (CTranslateSettings::*get)() const;
  void (CTranslateSettings::*set)(int);
};
// Pairs each spin with the getter and setter of its offset, so Load and Store can't mix up the
// fields.
const OffsetSpin kOffsetSpins[4] = {
    {IDC_XLT_BOX_SPIN, &CTranslateSettings::GetBoxOffset, &CTranslateSettings::SetBoxOffset},
    {IDC_XLT_AREA_SPIN, &CTranslateSettings::GetAreaOffset, &CTranslateSettings::SetAreaOffset},
    {IDC_XLT_CHANNEL_SPIN, &CTranslateSettings::GetChannelOffset, &CTranslateSettings::SetChannelOffset},
    {IDC_XLT_PRESET_SPIN, &CTranslateSettings::GetPresetOffset, &CTranslateSettings::SetPresetOffset},
};

}  // namespace

BEGIN_MESSAGE_MAP(CTranslateSettingsVarnetPg, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_XLT_ENABLE, IDC_XLT_BLOCK_6C, &CTranslateSettingsVarnetPg::OnCheck)
ON_CONTROL_RANGE(BN_CLICKED, IDC_XLT_BOX_HEX, IDC_XLT_AREA_HEX, &CTranslateSettingsVarnetPg::OnHex)
ON_CONTROL_RANGE(EN_CHANGE, IDC_XLT_BOX, IDC_XLT_PRESET, &CTranslateSettingsVarnetPg::OnEditChanged)
ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_XLT_BOX_SPIN, IDC_XLT_PRESET_SPIN, &CTranslateSettingsVarnetPg::OnSpinDelta)
END_MESSAGE_MAP()

CTranslateSettingsVarnetPg::CTranslateSettingsVarnetPg()
    : CPropertyPage((RegisterDeviceToolResources(), IDD_TRANSLATE)) {}

CTranslateSettingsSh* CTranslateSettingsVarnetPg::Sheet() const {
  return dynamic_cast<CTranslateSettingsSh*>(GetSheet());
}

BOOL CTranslateSettingsVarnetPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CTranslateSettingsSh* sheet = Sheet();
  if (!sheet) return TRUE;
  m_start.CopyFrom(sheet->GetSettings(), true);
  // Setting a spin can change its edit field and so raise EN_CHANGE. Without this guard
  // OnEditChanged would call Store and write these temporary zeros over the loaded settings before
  // Load has shown them.
  m_bFilling = true;
  for (const OffsetSpin& o : kOffsetSpins) {
    HWND spin = ::GetDlgItem(m_hWnd, o.spin);
    ::SendMessage(spin, UDM_SETRANGE32, 0, 0xFFFF);
    ::SendMessage(spin, UDM_SETPOS32, 0, 0);
  }
  m_bFilling = false;
  Load();
  return TRUE;
}

void CTranslateSettingsVarnetPg::Load() {
  CTranslateSettingsSh* sheet = Sheet();
  if (!sheet) return;
  const CTranslateSettings* s = sheet->GetSettings();
  // The guard keeps a half-filled page from being stored: the first spin's change would otherwise
  // save the old positions of the others.
  m_bFilling = true;
  const int flags = s->GetFlags();
  for (const FlagBox& f : kFlagBoxes) CheckDlgButton(m_hWnd, f.id, (flags & f.bit) ? BST_CHECKED : BST_UNCHECKED);
  for (const OffsetSpin& o : kOffsetSpins)
    ::SendMessage(::GetDlgItem(m_hWnd, o.spin), UDM_SETPOS32, 0, (s->*o.get)());
  m_bFilling = false;
}

void CTranslateSettingsVarnetPg::Store() {
  CTranslateSettingsSh* sheet = Sheet();
  if (!sheet || !m_hWnd) return;
  CTranslateSettings* s = sheet->GetSettings();
  int checked = 0;
  for (const FlagBox& f : kFlagBoxes)
    if (IsDlgButtonChecked(m_hWnd, f.id) == BST_CHECKED) checked |= f.bit;
  // The current flags go in together with the bits of the checked boxes, so the result depends on
  // both.
  s->SetFlags(CTranslateSettings::MergeFlags(s->GetFlags(), checked));
  for (const OffsetSpin& o : kOffsetSpins)
    (s->*o.set)(static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, o.spin), UDM_GETPOS32, 0, 0)));
}

void CTranslateSettingsVarnetPg::OnOK() { Store(); }

void CTranslateSettingsVarnetPg::Filed() {
  // Moves the baseline to the filed values. If the page opened with 3 and 5 was applied, typing 3
  // again must count as a change, which a comparison with the old baseline would miss.
  if (CTranslateSettingsSh* sheet = Sheet()) m_start.CopyFrom(sheet->GetSettings(), true);
}

void CTranslateSettingsVarnetPg::OnCheck(UINT) { SetModified(TRUE); }

void CTranslateSettingsVarnetPg::OnHex(UINT id) {
  // The fields are read in the old number base before it switches. A decimal 10 is stored as ten
  // and Load then shows ten in hexadecimal; read after the switch, the same digits would mean
  // sixteen. Changing the base does not mark the page as modified.
  Store();
  const int spin = id == static_cast<UINT>(IDC_XLT_BOX_HEX) ? IDC_XLT_BOX_SPIN : IDC_XLT_AREA_SPIN;
  const bool hex = IsDlgButtonChecked(m_hWnd, static_cast<int>(id)) == BST_CHECKED;
  m_bFilling = true;
  ::SendMessage(::GetDlgItem(m_hWnd, spin), UDM_SETBASE, hex ? 16 : 10, 0);
  m_bFilling = false;
  Load();
}

void CTranslateSettingsVarnetPg::OnEditChanged(UINT) {
  if (m_bFilling) return;
  CTranslateSettingsSh* sheet = Sheet();
  if (!sheet) return;
  // Typing marks the page only once the settings differ from where it started.
  Store();
  if (!sheet->GetSettings()->IsSame(&m_start)) SetModified(TRUE);
}

void CTranslateSettingsVarnetPg::OnSpinDelta(UINT, NMHDR*, LRESULT* result) {
  // Zero lets the spin make its move. The notification comes before the position changes, so there
  // is no new value to compare with the baseline yet and the page is marked at once.
  if (result) *result = 0;
  SetModified(TRUE);
}

CTranslateSettingsSh::CTranslateSettingsSh(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  AddPage(&m_page);
}

CTranslateSettingsSh::CTranslateSettingsSh(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(nullptr, parent, selectPage) {
  // The caption comes from a string resource, so the base class starts without one and it is set
  // here, before the sheet is shown.
  char caption[256] = {};
  LoadString(AfxGetResourceHandle(), captionId, caption, sizeof caption);
  m_strCaption = caption;
  AddPage(&m_page);
}

BEGIN_MESSAGE_MAP(CTranslateSettingsSh, CPropertySheet)
ON_COMMAND(ID_APPLY_NOW, &CTranslateSettingsSh::OnApplyNow)
END_MESSAGE_MAP()

BOOL CTranslateSettingsSh::OnInitDialog() {
  m_settings.SetName(kTranslateSettingsName);
  m_filed = false;
  return TRUE;
}

bool CTranslateSettingsSh::FileSettings() {
  int code = 0, box = 0;
  // Without a target document or a device in the settings nothing is filed.
  if (!m_doc || !m_settings.GetDevice(&code, &box)) return false;
  auto* copy = new CFFile;
  copy->CopyFrom(&m_settings, true);
  copy->SetName(kTranslateSettingsName);
  copy->SetDevice(code, box);
  copy->SetModified(true);
  // The copy belongs to this function until the document accepts it; on refusal it is deleted
  // here, and after success it must not be touched as its owner. The sheet's own settings stay
  // separate, so later edits do not reach the filed copy.
  if (!m_doc->AddFile(copy, true)) {
    delete copy;
    return false;
  }
  m_doc->UpdateAllViews(nullptr, 0, nullptr);
  return true;
}

void CTranslateSettingsSh::OnApplyNow() {
  // The page stores what it shows; a later Cancel drops only what follows.
  CPropertyPage* current = GetActivePage();
  // The active page has to agree to be left and the pages have to be applied before filing, since
  // FileSettings copies the sheet's settings and not the controls.
  if (current && current->m_hWnd && !current->OnKillActive()) return;
  if (!ApplyPages(TRUE)) return;
  m_bApplied = TRUE;
  // The baseline moves only after successful filing; otherwise the page still compares with the
  // last values that were filed or loaded.
  if (FileSettings()) {
    m_filed = true;
    m_page.Filed();
  }
}

bool CTranslateSettingsSet::EditSettings(CKestruneDoc* doc, const CSelObj* sel, UINT command, CWnd* parent) {
  (void)command;
  if (!doc || !sel) return false;
  int code = 0, box = 0;
  if (!sel->GetDevice(&code, &box)) return false;
  const CString caption = "Packet translation settings " + GetDeviceTypeNameString(code, 2, box);
  CTranslateSettingsSh sheet(caption, parent);
  if (!sheet.SetDevice(code, box)) return false;
  // The project file is looked up through a made-up selection holding device, name and kind. When
  // there is no such file, the sheet opens with the settings it was constructed with.
  CSelObj probe;
  probe.SetDevice(code, box);
  probe.SetName(kTranslateSettingsName);
  probe.SetKind(kSelFlashFile);
  if (const CFFile* file = doc->GetSelectedFile(&probe)) sheet.LoadFrom(file);
  // Needed before DoModal, because Apply files into this document while the sheet is still open.
  sheet.SetTarget(doc);
  // Cancel after an Apply still returns true, as the project has already changed.
  if (sheet.DoModal() != IDOK) return sheet.WasFiled();
  sheet.FileSettings();
  return true;
}
