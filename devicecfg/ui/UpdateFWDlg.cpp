/*
 * Lets the user pick a firmware file and keeps the loaded image in one file object that the caller
 * takes after OK. Opening the dialog restores the last board and file for the device and tries to
 * load it; Browse, a board change, the option and OK can each load again. A typed path is only
 * noted at first and is read by OnOption or OnOK. Board and options have to be set on the file
 * object before LoadImage, which builds on them, and a filling flag keeps the dialog's own writes
 * from passing for typing.
 */
#include "devicecfg/ui/UpdateFWDlg.h"

#include <vector>

#include "app/dialogs/DeviceSelectCombo.h"
#include "devicecfg/UpdateFW.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/FirmwareLoad.h"
#include "platform/controls/Controls.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"

namespace {


// Decides the option's caption and its value: checked, it gives 2 for these two codes and 1 for
// other devices.
bool IsPSocDevice(int code) { return code == 234 || code == 240; }

CString DiskSizeText(const CPCFile& file) {
  CString text;
  text.Format("File %u bytes\r\n", static_cast<unsigned>(file.GetDiskFileSize()));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateFWDlg, CDialog)
ON_CBN_SELCHANGE(IDC_FW_BOARD, &CUpdateFWDlg::OnBoardChanged)
ON_EN_CHANGE(IDC_FW_PATH, &CUpdateFWDlg::OnPathChanged)
ON_BN_CLICKED(IDC_FW_BROWSE, &CUpdateFWDlg::OnBrowse)
ON_BN_CLICKED(IDC_FW_OPTION, &CUpdateFWDlg::OnOption)
END_MESSAGE_MAP()

CUpdateFWDlg::CUpdateFWDlg(CWnd* parent) : CDialog((RegisterDeviceToolResources(), IDD_UPDATE_FW), parent) {}

bool CUpdateFWDlg::SetDeviceInfo(const CDeviceInfo* info) { return m_file.SetDeviceInfo(info); }

void CUpdateFWDlg::DoDataExchange(CDataExchange* dx) {
  // The previous state is put back rather than cleared, because OnInitDialog and OnBrowse call
  // this with the guard already up. Without a guard, writing the path field would run
  // OnPathChanged, which marks the path as typed and blanks the file information.
  const bool filling = m_bFilling;
  m_bFilling = true;
  DDX_Text(dx, IDC_FW_PATH, m_strPath);
  DDX_Text(dx, IDC_FW_INFO, m_strInfo);
  m_bFilling = filling;
}

CString CUpdateFWDlg::FileInfoText(CPCFile* file) {
  CString text;
  if (!file || file->GetText().IsEmpty()) return text;
  int code = 0, version = 0, build = 0;
  const BYTE* data = nullptr;
  const DWORD length = file->GetData(&data);
  // An image whose header can't be read is still described by its sizes, with zeros for code,
  // version and build. A version of 0x0205 is shown as 2.05: the high byte, then the low byte as
  // two hex digits.
  if (length == 0 || !GetFirmwareImageInfo(data, length, &code, &version, &build)) code = version = build = 0;
  text.Format("%s\nDC=%02x,version=%x.%02x build=%u\nFile %u bytes\r\nData %u bytes (includes header)\r\nData %06x hex "
              "bytes (includes header)",
              file->GetText().GetString(), static_cast<unsigned>(code), static_cast<unsigned>((version >> 8) & 0xFF),
              static_cast<unsigned>(version & 0xFF), static_cast<unsigned>(build),
              static_cast<unsigned>(file->GetDiskFileSize()), static_cast<unsigned>(length),
              static_cast<unsigned>(length));
  return text;
}

// The board comes from the file object, so a new choice must be set there first. The reason for a
// refusal is kept in m_strRefusal, and only OnOK shows it; the other callers fail quietly.
bool CUpdateFWDlg::LoadImage() { return LoadFirmwareInto(&m_file, m_strPath, m_file.GetBoard(), &m_strRefusal); }

BOOL CUpdateFWDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bFilling = true;
  int code = 0, box = 0;
  m_file.GetDevice(&code, &box);
  int board = 0;
  // The board is settled before the file name is fetched, because the last file is remembered per
  // device code and board. With no remembered board, board 0 is used.
  if (!COptKRN::GetLastFirmwareBoard(code, 0, &board)) board = 0;
  m_file.SetBoard(board);
  m_file.SetMaxLength(kFirmwareMaxLength);
  m_file.SetFileKind(kPCFileFirmware);
  CString last;
  COptKRN::GetLastFirmwareFile(&last, code, 0, m_file.GetBoard());
  m_strPath = last;
  m_file.SetText(m_strPath, m_strPath.GetLength());
  m_file.SetLoadExt("s19");
  m_strInfo = DiskSizeText(m_file);
  m_file.SetFirmwareOptions(0);
  // A remembered file that no longer loads does not stop the dialog; only its size on disk is
  // shown.
  if (LoadImage())
    m_strInfo = FileInfoText(&m_file);
  else
    m_strInfo = DiskSizeText(m_file);

  CDeviceSelectCombo select;
  select.SetBoxSpin(::GetDlgItem(m_hWnd, IDC_FW_BOX_SPIN), box);
  select.FillDeviceTypes(::GetDlgItem(m_hWnd, IDC_FW_DEVICE), code, false, false);
  select.FillBoards(::GetDlgItem(m_hWnd, IDC_FW_BOARD), m_file.GetBoard());
  // The target is fixed by the caller.
  for (int id : {IDC_FW_BOX, IDC_FW_BOX_SPIN, IDC_FW_DEVICE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);

  m_bPathTyped = false;
  m_bRemember = false;
  const COptKRN* options = GetAppOptions();
  if (!options || options->GetD2Features() == 0)
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_FW_OPTION), SW_HIDE);
  else if (IsPSocDevice(code))
    SetDlgItemText(IDC_FW_OPTION, "PSoc Device");
  // Done while the guard is still up, so showing the remembered path does not count as typing and
  // OK won't load or remember it again.
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CUpdateFWDlg::ShowInfo() {
  m_strInfo = FileInfoText(&m_file);
  SetDlgItemText(IDC_FW_INFO, m_strInfo);
}

void CUpdateFWDlg::OnBoardChanged() {
  CDeviceSelectCombo select;
  const int board = select.GetBoardIndex(::GetDlgItem(m_hWnd, IDC_FW_BOARD));
  // A negative index means no board is chosen, and the file keeps its present one.
  if (board < 0) return;
  m_file.SetBoard(board);
  // An image is built for one board's address window: read it again.
  if (!m_bPathTyped && !m_strPath.IsEmpty() && LoadImage()) ShowInfo();
}

void CUpdateFWDlg::OnPathChanged() {
  if (m_bFilling) return;
  // The image in memory no longer matches the field, so its description is cleared. Nothing is
  // loaded on each keystroke; OnOK reads the finished path.
  m_bPathTyped = true;
  m_bRemember = true;
  m_strInfo.Empty();
  SetDlgItemText(IDC_FW_INFO, "");
}

void CUpdateFWDlg::OnBrowse() {
  // The path as the field holds it now, typed or not: the dialog starts from it.
  m_strPath = GetDlgItemText(IDC_FW_PATH);
  CString name;
  if (!ExtractShortFileName(m_strPath, &name)) name.Empty();
  if (!name.IsEmpty()) m_file.SetName(name);
  m_file.SetText(m_strPath, m_strPath.GetLength());
  CString extension;
  if (!ExtractFileExtension(m_strPath, &extension)) extension.Empty();
  m_file.SetLoadExt(extension);
  // When nothing is loaded the typed mark stays as it was, so a path typed before Browse is still
  // read on OK.
  if (!m_file.LoadFromDisk()) return;
  m_strPath = m_file.GetText();
  m_bPathTyped = false;
  m_bRemember = true;
  m_strInfo = FileInfoText(&m_file);
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
}

void CUpdateFWDlg::OnOption() {
  int code = 0, box = 0;
  m_file.GetDevice(&code, &box);
  int options = 0;
  // An unchecked box gives 0. The value is set before LoadImage so that the image is read with the
  // new option.
  if (IsDlgButtonChecked(m_hWnd, IDC_FW_OPTION) == BST_CHECKED) options = IsPSocDevice(code) ? 2 : 1;
  m_file.SetFirmwareOptions(options);
  // A path typed but not yet loaded is the one to read.
  m_strPath = GetDlgItemText(IDC_FW_PATH);
  // If the load fails, a typed path stays marked as typed, so OK tries it again and can show the
  // reason.
  if (LoadImage()) {
    m_bPathTyped = false;
    ShowInfo();
  }
}

void CUpdateFWDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  int code = 0, box = 0;
  m_file.GetDevice(&code, &box);
  // Only a typed path needs loading here; one chosen with Browse was loaded at that time. A
  // failure leaves the dialog open so the path can be corrected.
  if (m_bPathTyped) {
    m_file.SetText(m_strPath, m_strPath.GetLength());
    if (!LoadImage()) {
      if (!m_strRefusal.IsEmpty()) AfxMessageBox(m_strRefusal, MB_OK);
      return;
    }
    m_bPathTyped = false;
    ShowInfo();
  }
  // Without an image there is nothing to send, and a panel must not get its
  // loader alone: the dialog stays open and says so.
  if (m_file.GetDataLength() == 0) {
    CString text;
    text.Format("No firmware image is loaded, so nothing would be sent to %s.\n\nChoose a firmware file with "
                "Browse... (or type its path) and press OK again.",
                GetDeviceTypeNameString(code, 2, box).GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Set by typing or Browse alone, so accepting the restored file unchanged writes nothing. The
  // file is saved under code and board and the board under the code, matching the order in which
  // OnInitDialog reads them back.
  if (m_bRemember) {
    COptKRN::SetLastFirmwareFile(m_file.GetText(), code, 0, m_file.GetBoard());
    COptKRN::SetLastFirmwareBoard(code, 0, m_file.GetBoard());
    m_file.SetText(m_strPath, m_strPath.GetLength());
  }
  CDeviceSelectCombo select;
  // The board list is read once more so the file handed to the caller carries the selected board;
  // with no selection the earlier board stays.
  const int board = select.GetBoardIndex(::GetDlgItem(m_hWnd, IDC_FW_BOARD));
  if (board >= 0) m_file.SetBoard(board);
  EndDialog(IDOK);
}
