/*
 * Moves settings between the sheet's public fields and the controls of its two pages. A page fills
 * its controls from the sheet in OnInitDialog and writes them back in OnOK, so the sheet keeps its
 * old values while the user edits. The range page also holds a firmware file of its own and copies
 * it to the sheet only once it is loaded for the chosen device type. In both pages m_bFilling
 * separates control notices raised by the code from edits by the user.
 */
#include "devicecfg/ui/UpdateFWPSh.h"
#include "devicecfg/ui/FirmwareLoad.h"

#include "app/dialogs/DeviceSelectCombo.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/FirmwareLoad.h"
#include "devicecfg/ui/PathParts.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "platform/controls/Controls.h"
#include "platform/framework/CommonDialogs.h"
#include "project/FirmwareImage.h"
#include "project/OptKRN.h"

namespace {

constexpr int kSheetDefaultDeviceCode = 177;
// The six bits the report page owns: bit 0 for the disable box, bits 1 to 5 for the flag boxes.
constexpr DWORD kReportFlagBits = 0x3F;

bool Checked(const CWnd* page, int id) { return IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }

// Asks the spin control, not its edit box, for the number. The last argument is null, so the
// control's error result is not collected.
int SpinPos(const CWnd* page, int id) {
  return static_cast<int>(::SendMessage(::GetDlgItem(page->m_hWnd, id), UDM_GETPOS32, 0, 0));
}

// The range goes in before the position, because an up-down control limits a new position to the
// range it has at that moment.
void SetSpin(const CWnd* page, int id, int lower, int upper, int pos) {
  HWND spin = ::GetDlgItem(page->m_hWnd, id);
  ::SendMessage(spin, UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
  ::SendMessage(spin, UDM_SETPOS32, 0, static_cast<LPARAM>(pos));
}

}  // namespace

// ---- Range page ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUpdateFWRngPPg, CPropertyPage)
ON_CBN_SELCHANGE(IDC_FW_DEVICE, &CUpdateFWRngPPg::OnDeviceChanged)
ON_EN_CHANGE(IDC_FW_PATH, &CUpdateFWRngPPg::OnPathChanged)
ON_BN_CLICKED(IDC_FW_BROWSE, &CUpdateFWRngPPg::OnBrowse)
ON_BN_CLICKED(IDC_FWR_FORCE_D1, &CUpdateFWRngPPg::OnChanged)
ON_EN_CHANGE(IDC_FWR_MIN_BOX, &CUpdateFWRngPPg::OnChanged)
ON_EN_CHANGE(IDC_FWR_MAX_BOX, &CUpdateFWRngPPg::OnChanged)
ON_EN_CHANGE(IDC_FWR_RETRIES, &CUpdateFWRngPPg::OnChanged)
END_MESSAGE_MAP()

CUpdateFWRngPPg::CUpdateFWRngPPg() : CPropertyPage((RegisterDeviceToolResources(), IDD_UPDATE_FW_RANGE)) {}

CUpdateFWPSh* CUpdateFWRngPPg::Sheet() const { return dynamic_cast<CUpdateFWPSh*>(GetSheet()); }

// Filling an edit box raises EN_CHANGE, which would mark the page modified, so the flag is up
// during the exchange. The old value is put back rather than false, since OnInitDialog calls this
// with the flag already set.
void CUpdateFWRngPPg::DoDataExchange(CDataExchange* dx) {
  const bool filling = m_bFilling;
  m_bFilling = true;
  DDX_Text(dx, IDC_FW_PATH, m_strPath);
  DDX_Text(dx, IDC_FWR_INFO, m_strInfo);
  m_bFilling = filling;
}

int CUpdateFWRngPPg::SelectedCode() const {
  CDeviceSelectCombo select;
  int code = kSheetDefaultDeviceCode;
  // The default is assigned again on failure, so the result does not depend on what the failed
  // call left in code.
  if (!select.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_FW_DEVICE), code)) code = kSheetDefaultDeviceCode;
  return code;
}

// m_strLoadedPath moves only on success. OnOK compares it with the path in the box to tell whether
// m_file still holds the file named there.
bool CUpdateFWRngPPg::LoadImage() {
  if (!LoadFirmwareInto(&m_file, m_strPath, 0, &m_strRefusal)) return false;
  m_strLoadedPath = m_strPath;
  return true;
}

void CUpdateFWRngPPg::ShowInfo() { m_strInfo = CUpdateFWDlg::FileInfoText(&m_file); }

BOOL CUpdateFWRngPPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CUpdateFWPSh* sheet = Sheet();
  if (!sheet) return TRUE;
  // Up for the whole setup, because setting the spin positions changes their edit boxes and would
  // otherwise enable Apply before the user has done anything.
  m_bFilling = true;
  m_file.SetFileKind(kPCFileFirmware);
  m_file.SetMaxLength(kFirmwareMaxLength);
  CDeviceSelectCombo select;
  select.FillDeviceTypes(::GetDlgItem(m_hWnd, IDC_FW_DEVICE), sheet->m_nDeviceCode, false, false);
  SetSpin(this, IDC_FWR_MIN_BOX_SPIN, 0, 0xFFFF, sheet->m_nMinBox);
  SetSpin(this, IDC_FWR_MAX_BOX_SPIN, 0, 0xFFFF, sheet->m_nMaxBox);
  SetSpin(this, IDC_FWR_RETRIES_SPIN, 2, 20, sheet->m_nRetries);
  CheckDlgButton(m_hWnd, IDC_FWR_FORCE_D1, sheet->m_bForceD1 ? BST_CHECKED : BST_UNCHECKED);
  m_file.SetDevice(sheet->m_nDeviceCode, 1);
  m_strPath = sheet->m_file.GetText();
  m_file.SetText(m_strPath, m_strPath.GetLength());
  // The result is ignored so that the page opens even when the remembered file cannot be loaded;
  // OnOK is where a failed load is reported.
  LoadImage();
  ShowInfo();
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

// Switching the type drops whatever path was in the box and takes the last file remembered for the
// new type. The file's kind, device and length limit are set before the load.
void CUpdateFWRngPPg::OnDeviceChanged() {
  const int code = SelectedCode();
  m_strPath = COpt::GetLastFWFile(code, 0);
  m_file.SetText(m_strPath, m_strPath.GetLength());
  m_file.SetFileKind(kPCFileFirmware);
  m_file.SetDevice(code, 1);
  m_file.SetBoard(0);
  m_file.SetMaxLength(kFirmwareMaxLength);
  // The image loaded before was built for another device type.
  m_strLoadedPath.Empty();
  LoadImage();
  ShowInfo();
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
  SetModified(TRUE);
}

// Typing only marks the page modified. The file is read in OnOK, not at each keystroke.
void CUpdateFWRngPPg::OnPathChanged() {
  if (m_bFilling) return;
  SetModified(TRUE);
}

void CUpdateFWRngPPg::OnChanged() {
  if (!m_bFilling) SetModified(TRUE);
}

void CUpdateFWRngPPg::OnBrowse() {
  // Read straight from the control, since m_strPath follows typed text only when UpdateData(TRUE)
  // runs.
  m_strPath = GetDlgItemText(IDC_FW_PATH);
  CPathParts parts(m_strPath);
  CString name;
  if (!ExtractShortFileName(m_strPath, &name)) name.Empty();
  if (!name.IsEmpty()) m_file.SetName(name);
  m_file.SetText(m_strPath, m_strPath.GetLength());
  CString extension;
  if (!ExtractFileExtension(m_strPath, &extension)) extension.Empty();
  m_file.SetLoadExt(extension);
  m_file.SetFolder(parts.m_strDirectory, parts.m_strDirectory.GetLength());
  m_file.SetDevice(SelectedCode(), 1);
  if (!m_file.LoadFromDisk()) return;
  m_strPath = m_file.GetText();
  // Recording the path as loaded lets OnOK use this image without reading the file a second time.
  m_strLoadedPath = m_strPath;
  ShowInfo();
  SetModified(TRUE);
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
}

// A failed exchange returns FALSE, which keeps the user on this page.
BOOL CUpdateFWRngPPg::OnKillActive() { return UpdateData(TRUE); }

void CUpdateFWRngPPg::OnOK() {
  CUpdateFWPSh* sheet = Sheet();
  if (!sheet || !m_hWnd) return;
  UpdateData(TRUE);
  const int code = SelectedCode();
  // The image sent must be the file named, read for the device type chosen.
  int owner = 0, box = 0;
  m_file.GetDevice(&owner, &box);
  // Three cases call for a fresh load: no image at all, a path typed since the last load, or an
  // image set for another device type. The box number is fetched with the owner but plays no part.
  if (m_file.GetDataLength() == 0 || m_strPath != m_strLoadedPath || owner != code) {
    m_file.SetDevice(code, 1);
    m_file.SetBoard(0);
    if (!LoadImage()) {
      if (!m_strRefusal.IsEmpty()) AfxMessageBox(m_strRefusal, MB_OK);
      m_bRefused = true;
      // Leaves before the first write to the sheet, so a refused file changes none of the sheet's
      // settings. OnApply reads m_bRefused to keep the sheet open.
      return;
    }
    ShowInfo();
    SetDlgItemText(IDC_FWR_INFO, m_strInfo);
  }
  m_bRefused = false;
  sheet->m_nMinBox = SpinPos(this, IDC_FWR_MIN_BOX_SPIN);
  sheet->m_nMaxBox = SpinPos(this, IDC_FWR_MAX_BOX_SPIN);
  sheet->m_nDeviceCode = code;
  sheet->m_nRetries = SpinPos(this, IDC_FWR_RETRIES_SPIN);
  sheet->m_bForceD1 = Checked(this, IDC_FWR_FORCE_D1);
  sheet->m_file.CopyFrom(&m_file, true);
  // Path and device are set after CopyFrom, so they are the values that stay on the sheet's file.
  sheet->m_file.SetText(m_strPath, m_strPath.GetLength());
  sheet->m_file.SetDevice(code, 1);
  int imageCode = 0, version = 0, build = 0;
  const BYTE* data = nullptr;
  const DWORD length = sheet->m_file.GetData(&data);
  // With no data the length test ends the condition first and the null pointer is not parsed. An
  // image without readable information gets version 0.
  if (length == 0 || !GetFirmwareImageInfo(data, length, &imageCode, &version, &build)) version = 0;
  // The device information is changed in a local copy, so it has to be stored back to take effect.
  CDeviceInfo info = sheet->m_file.DeviceInfo();
  info.SetVersion(version, 0);
  sheet->m_file.SetDeviceInfo(info);
}

BOOL CUpdateFWRngPPg::OnApply() {
  OnOK();
  return m_bRefused ? FALSE : TRUE;
}

// ---- Report page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUpdateFWRptPPg, CPropertyPage)
ON_BN_CLICKED(IDC_FW_BROWSE, &CUpdateFWRptPPg::OnBrowse)
ON_EN_CHANGE(IDC_FW_PATH, &CUpdateFWRptPPg::OnChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_FWP_FIRST_FLAG, IDC_FWP_DISABLE, &CUpdateFWRptPPg::OnFlag)
END_MESSAGE_MAP()

CUpdateFWRptPPg::CUpdateFWRptPPg() : CPropertyPage((RegisterDeviceToolResources(), IDD_UPDATE_FW_REPORT)) {}

CUpdateFWPSh* CUpdateFWRptPPg::Sheet() const { return dynamic_cast<CUpdateFWPSh*>(GetSheet()); }

void CUpdateFWRptPPg::DoDataExchange(CDataExchange* dx) {
  const bool filling = m_bFilling;
  m_bFilling = true;
  DDX_Text(dx, IDC_FW_PATH, m_strPath);
  m_bFilling = filling;
}

BOOL CUpdateFWRptPPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CUpdateFWPSh* sheet = Sheet();
  if (!sheet) return TRUE;
  sheet->GetReportFile(&m_strPath);
  const DWORD flags = sheet->m_nReportFlags;
  CheckDlgButton(m_hWnd, IDC_FWP_DISABLE, (flags & 1) ? BST_CHECKED : BST_UNCHECKED);
  // Bit n belongs to control IDC_FWP_FIRST_FLAG + n - 1. Flags 0x05 check the disable box (bit 0)
  // and the second flag box (bit 2).
  for (int bit = 1; bit <= 5; ++bit)
    CheckDlgButton(m_hWnd, IDC_FWP_FIRST_FLAG + bit - 1, (flags >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
  return TRUE;
}

void CUpdateFWRptPPg::OnChanged() {
  if (!m_bFilling) SetModified(TRUE);
}

// Needs no m_bFilling test, because CheckDlgButton sends no BN_CLICKED.
void CUpdateFWRptPPg::OnFlag(UINT) { SetModified(TRUE); }

void CUpdateFWRptPPg::OnBrowse() {
  m_strPath = GetDlgItemText(IDC_FW_PATH);
  CPathParts parts(m_strPath);
  // An open dialog without OFN_FILEMUSTEXIST, so the user may name a report file that does not
  // exist yet; its folder must exist.
  CFileDialog dialog(TRUE, nullptr, m_strPath, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     "Text files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
  dialog.m_request.initialDir = parts.m_strDirectory;
  if (dialog.DoModal() != IDOK) return;
  m_strPath = dialog.GetPathName();
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
  SetModified(TRUE);
}

void CUpdateFWRptPPg::OnOK() {
  CUpdateFWPSh* sheet = Sheet();
  if (!sheet || !m_hWnd) return;
  UpdateData(TRUE);
  sheet->SetReportFile(m_strPath);
  // Bits above 5 are kept for whoever set them. Flags 0x141 become 0x140 here, and 0x142 if only
  // the first flag box is checked.
  DWORD flags = sheet->m_nReportFlags & ~kReportFlagBits;
  if (Checked(this, IDC_FWP_DISABLE)) flags |= 1;
  for (int bit = 1; bit <= 5; ++bit)
    if (Checked(this, IDC_FWP_FIRST_FLAG + bit - 1)) flags |= 1u << bit;
  sheet->m_nReportFlags = flags;
}

// ---- Sheet ---------------------------------------------------------------------------

CUpdateFWPSh::CUpdateFWPSh(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  AddPages();
}

CUpdateFWPSh::CUpdateFWPSh(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(nullptr, parent, selectPage) {
  // The text is loaded after the base is built with a null caption. The zeroed buffer gives an
  // empty caption if the string is not found, and longer texts are cut at 255 characters.
  char caption[256] = {};
  LoadString(AfxGetResourceHandle(), captionId, caption, sizeof caption);
  m_strCaption = caption;
  AddPages();
}

// Shared by both constructors. The range page is added first, so selectPage 0 opens it. The pages
// are members and live as long as the sheet.
void CUpdateFWPSh::AddPages() {
  m_file.SetFileKind(kPCFileFirmware);
  m_file.SetMaxLength(kFirmwareMaxLength);
  AddPage(&m_range);
  AddPage(&m_report);
}
