/*
 * Sends a filter file to a device as a temporary pass filter and switches the device to it or
 * back. The dialog holds one file per port; the port buttons choose which one is sent, and
 * GetTarget takes the device from the list or from the type and box fields, depending on the
 * source button. The command handlers build a message and give it to Send, which pads it into a
 * fixed packet. The file paths come from the profile when the dialog opens and go back there on
 * OK.
 */
#include "devicecfg/ui/PassFilterSetDlg.h"

#include <cstring>

#include "app/dialogs/DeviceSelectCombo.h"
#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/framework/StandardDialogs.h"
#include "platform/registry/Profile.h"
#include "project/DeviceData.h"
#include "project/DeviceTypeName.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"

namespace {

constexpr const char* kSection = "FilterSet";
constexpr BYTE kConfigure = 0x85;
constexpr BYTE kFilterPortEntity = 2;
constexpr BYTE kTemporaryFilter = 2;
constexpr BYTE kUseTemporary = 3;

// Builds a zero-filled message of total bytes with its first 15 set; the caller writes from byte
// 15 on. total must be a multiple of 4 and large enough for the head, because byte 1 counts the
// 4-byte groups after the first four bytes: 20 gives (20 - 4) / 4 = 4.
std::vector<BYTE> Head(int deviceCode, int box, int port, BYTE parameter, unsigned total) {
  std::vector<BYTE> m(total, 0);
  m[0] = 0xAC;
  m[1] = static_cast<BYTE>((total - 4) / 4);
  m[2] = kConfigure;
  m[3] = 0xD1;
  m[4] = 0x00;
  m[5] = 0x01;
  m[6] = static_cast<BYTE>(deviceCode);
  // Box and port go high byte first: box 300 becomes 0x01, 0x2C.
  m[7] = static_cast<BYTE>(box >> 8);
  m[8] = static_cast<BYTE>(box & 0xFF);
  m[9] = kFilterPortEntity;
  m[10] = parameter;
  // The port is written twice, so port 1 fills bytes 11 to 14 with 00 01 00 01.
  m[11] = m[13] = static_cast<BYTE>(port >> 8);
  m[12] = m[14] = static_cast<BYTE>(port & 0xFF);
  return m;
}

// A missing profile or entry gives an empty path, which OnInitDialog takes as no file for that
// port.
CString ProfilePath(int port) {
  CProfile* profile = AfxGetProfile();
  return profile ? profile->GetProfileString(kSection, port == 0 ? "File1" : "File2", "") : CString();
}

}  // namespace

std::vector<BYTE> BuildTemporaryFilterMessage(int deviceCode, int box, int port, const BYTE* data, unsigned length) {
  // An empty vector means refusal, and Send turns it down.
  if (!data || length == 0 || length > kTemporaryFilterMax) return {};
  // The smallest n with 4n + 4 not below the data length + 17.
  const unsigned n = (length + 13 + 3) / 4;
  // For 20 data bytes n is 36 / 4 = 9 and the message has 40 bytes: 15 of head, 20 of data and 5
  // zeros. The rounding leaves two to five zero bytes behind the data, so the copy below stays
  // inside the vector.
  std::vector<BYTE> m = Head(deviceCode, box, port, kTemporaryFilter, 4 * n + 4);
  std::memcpy(m.data() + 15, data, length);
  return m;
}

std::vector<BYTE> BuildUseTemporaryFilterMessage(int deviceCode, int box, int port, bool use) {
  // Byte 15 carries the switch, and bytes 16 to 19 stay zero.
  std::vector<BYTE> m = Head(deviceCode, box, port, kUseTemporary, 20);
  m[15] = use ? 1 : 0;
  return m;
}

void RunTemporaryPassFilter(CKestruneDoc* doc, CWnd* parent) {
  CPassFilterSetDlg dialog(doc, parent);
  int code = 0, box = 0;
  // Without a selected device the dialog still opens, and the user picks the target there.
  if (doc && doc->GetSelection() && doc->GetSelection()->GetDevice(&code, &box) && code > 0) dialog.SetDevice(code, box);
  dialog.DoModal();
}

BEGIN_MESSAGE_MAP(CPassFilterSetDlg, CDialog)
ON_BN_CLICKED(IDC_TPF_LOADED, &CPassFilterSetDlg::OnSource)
ON_BN_CLICKED(IDC_TPF_LISTED, &CPassFilterSetDlg::OnSource)
ON_BN_CLICKED(IDC_PORT1, &CPassFilterSetDlg::OnPort)
ON_BN_CLICKED(IDC_PORT2, &CPassFilterSetDlg::OnPort)
ON_LBN_SELCHANGE(IDC_TPF_LIST, &CPassFilterSetDlg::OnListChanged)
ON_CBN_SELCHANGE(IDC_TPF_DEVICE, &CPassFilterSetDlg::OnDeviceChanged)
ON_EN_CHANGE(IDC_TPF_BOX, &CPassFilterSetDlg::OnBoxChanged)
ON_BN_CLICKED(IDC_TPF_BROWSE1, &CPassFilterSetDlg::OnBrowse1)
ON_BN_CLICKED(IDC_TPF_BROWSE2, &CPassFilterSetDlg::OnBrowse2)
ON_BN_CLICKED(IDC_TPF_SEND, &CPassFilterSetDlg::OnSend)
ON_BN_CLICKED(IDC_TPF_USE, &CPassFilterSetDlg::OnUse)
ON_BN_CLICKED(IDC_TPF_REVERT, &CPassFilterSetDlg::OnRevert)
ON_BN_CLICKED(IDC_TPF_BEEP, &CPassFilterSetDlg::OnBeep)
ON_BN_CLICKED(IDC_TPF_DEFAULTS, &CPassFilterSetDlg::OnDefaults)
END_MESSAGE_MAP()

CPassFilterSetDlg::CPassFilterSetDlg(CKestruneDoc* doc, CWnd* parent)
    : CDialog((RegisterDeviceToolResources(), IDD_TEMP_FILTER), parent), m_doc(doc) {}

bool CPassFilterSetDlg::SetDevice(int code, int box) {
  if (!m_file1.SetDevice(code, box) || !m_file2.SetDevice(code, box)) return false;
  m_nCode = code;
  m_nBox = box;
  return true;
}

// Port 0 is the answer whenever the second button is not checked, so the result is a valid port
// index in either case.
int CPassFilterSetDlg::ChosenPort() const { return IsDlgButtonChecked(m_hWnd, IDC_PORT2) == BST_CHECKED ? 1 : 0; }

BOOL CPassFilterSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filling the combo box and the spin control can call OnDeviceChanged and OnBoxChanged, which
  // would then read half-filled controls; the flag holds them off until the end.
  m_bFilling = true;
  m_strPath1 = ProfilePath(0);
  m_strPath2 = ProfilePath(1);
  for (int port = 0; port < 2; ++port) {
    CPCFile& file = PortFile(port);
    file.SetFileKind(kPCFileBridgeFilter);
    const CString& path = GetPath(port);
    if (path.IsEmpty()) continue;
    // Read into a scratch file first, so that content failing the check does not reach the port's
    // file and Send stays disabled for that port.
    CPCFile read;
    if (!read.ReadDiskFile(path)) continue;
    // A file that changed since it was chosen is sent only while it is still a filter.
    CString problem;
    if (!CheckTemporaryFilterFile(read.Data().data(), read.GetDataLength(), &problem)) {
      AfxMessageBox(CString::Formatted("The port %d file\n%s\nis not a bridge filter: %s\nChoose a filter file with "
                                       "Browse.",
                                       port + 1, path.GetString(), problem.GetString()),
                    MB_OK | MB_ICONEXCLAMATION);
      // The path is still shown and is saved again on OK, although the port has no data to send.
      continue;
    }
    if (file.SetData(read.Data().data(), read.GetDataLength())) file.SetText(path, path.GetLength());
  }
  SetDlgItemText(IDC_TPF_FILE1, m_strPath1);
  SetDlgItemText(IDC_TPF_FILE2, m_strPath2);

  HWND list = ::GetDlgItem(m_hWnd, IDC_TPF_LIST);
  const int count = m_doc ? m_doc->GetDeviceCount() : 0;
  for (int i = 0; i < count; ++i) {
    const CDeviceData* device = m_doc->GetDevice(i);
    if (!device) continue;
    int code = 0, box = 0;
    device->GetDevice(&code, &box);
    CString text = device->GetName();
    if (text.IsEmpty()) text = GetDeviceTypeNameString(code, 2, box);
    // The item data goes to the index the list returns, not to i, because a sorted list may place
    // the line elsewhere. It packs code and box into one number: code 177 and box 3 give 177 *
    // 65536 + 3 = 11599875.
    const auto index =
        static_cast<WPARAM>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())));
    ::SendMessage(list, LB_SETITEMDATA, index, static_cast<LPARAM>(box) + static_cast<LPARAM>(code) * 65536);
  }
  // With no device in the list that source could not yield a target, so it is disabled and the
  // type and box fields are used.
  const bool loaded = ::SendMessage(list, LB_GETCOUNT, 0, 0) > 0;
  CheckRadioButton(m_hWnd, IDC_TPF_LOADED, IDC_TPF_LISTED, loaded ? IDC_TPF_LOADED : IDC_TPF_LISTED);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TPF_LOADED), loaded ? TRUE : FALSE);

  CDeviceSelectCombo select;
  select.FillDeviceTypes(::GetDlgItem(m_hWnd, IDC_TPF_DEVICE), m_nCode, false, false);
  select.SetBoxSpin(::GetDlgItem(m_hWnd, IDC_TPF_BOX_SPIN), m_nBox);
  // Reads the source button, so it has to follow the CheckRadioButton call above; in the same way
  // EnableSend below depends on the port button being set.
  ShowSource();
  CheckRadioButton(m_hWnd, IDC_PORT1, IDC_PORT2, IDC_PORT1);
  SelectListLine(m_nCode, m_nBox);
  EnableSend();
  m_bFilling = false;
  return TRUE;
}

void CPassFilterSetDlg::ShowSource() {
  const bool loaded = IsDlgButtonChecked(m_hWnd, IDC_TPF_LOADED) == BST_CHECKED;
  for (int id : {IDC_TPF_LIST, IDC_TPF_LIST_LABEL}) ::ShowWindow(::GetDlgItem(m_hWnd, id), loaded ? SW_SHOW : SW_HIDE);
  for (int id : {IDC_TPF_DEVICE, IDC_TPF_DEVICE_LABEL, IDC_TPF_BOX, IDC_TPF_BOX_SPIN, IDC_TPF_BOX_LABEL})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), loaded ? SW_HIDE : SW_SHOW);
}

void CPassFilterSetDlg::EnableSend() {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TPF_SEND), PortFile(ChosenPort()).GetDataLength() > 0 ? TRUE : FALSE);
}

// Finds the line by the packed number from OnInitDialog. When none matches, the list keeps its
// current selection.
void CPassFilterSetDlg::SelectListLine(int code, int box) {
  HWND list = ::GetDlgItem(m_hWnd, IDC_TPF_LIST);
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == box + code * 65536) {
      ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

void CPassFilterSetDlg::OnSource() { ShowSource(); }

void CPassFilterSetDlg::OnPort() { EnableSend(); }

void CPassFilterSetDlg::OnListChanged() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_TPF_LIST);
  const auto sel = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  // The list box reports a negative index when no line is selected.
  if (sel < 0) return;
  const auto data = static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  // Undoes the packing: 11599875 / 65536 is 177, and the remainder 3 is the box.
  m_nCode = data / 65536;
  m_nBox = data % 65536;
  // The hidden type and box fields follow the list, so a change of source shows the same device.
  // The flag stops their handlers from selecting in the list again.
  m_bFilling = true;
  CDeviceSelectCombo select;
  select.SelectByDeviceCode(::GetDlgItem(m_hWnd, IDC_TPF_DEVICE), m_nCode);
  select.SetBoxSpin(::GetDlgItem(m_hWnd, IDC_TPF_BOX_SPIN), m_nBox);
  m_bFilling = false;
}

void CPassFilterSetDlg::OnDeviceChanged() {
  if (m_bFilling) return;
  CDeviceSelectCombo select;
  int code = 0;
  if (!select.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_TPF_DEVICE), code)) return;
  SelectListLine(code, select.GetBoxSpin(::GetDlgItem(m_hWnd, IDC_TPF_BOX_SPIN)));
}

void CPassFilterSetDlg::OnBoxChanged() {
  if (m_bFilling) return;
  BOOL error = FALSE;
  const auto box = static_cast<int>(
      ::SendMessage(::GetDlgItem(m_hWnd, IDC_TPF_BOX_SPIN), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
  // The spin control reports an error while its field holds no usable number, for instance when it
  // has just been cleared. A box above 0xFFFF would spill into the code half of the packed number
  // and could match another device.
  if (error || box < 0 || box > 0xFFFF) return;
  CDeviceSelectCombo select;
  int code = 0;
  if (select.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_TPF_DEVICE), code)) SelectListLine(code, box);
}

// Works on the text the field shows: "C:/filters/a.bin" gives "C:/filters". A bare name, or a file
// directly under "/", gives an empty folder.
CString CPassFilterSetDlg::FieldFolder(int port) const {
  const CString shown = GetDlgItemText(port == 0 ? IDC_TPF_FILE1 : IDC_TPF_FILE2);
  const int slash = shown.ReverseFind('/');
  return slash > 0 ? shown.Left(slash) : CString();
}

CString CPassFilterSetDlg::DefaultFilesFolder() const { return FileDialogStartFolder(FieldFolder(ChosenPort())); }

void CPassFilterSetDlg::Browse(int port) {
  CPCFile& file = PortFile(port);
  file.SetFileKind(kPCFileBridgeFilter);
  // The file dialog starts in the folder of the path the port's field holds.
  const CString folder = FieldFolder(port);
  if (!folder.IsEmpty()) file.SetFolder(folder.GetString(), folder.GetLength());
  // When no file is loaded, the stored path and the field stay as they were.
  if (!file.LoadFromDisk()) return;
  (port == 0 ? m_strPath1 : m_strPath2) = file.GetText();
  SetDlgItemText(port == 0 ? IDC_TPF_FILE1 : IDC_TPF_FILE2, file.GetText());
  EnableSend();
}

void CPassFilterSetDlg::OnBrowse1() { Browse(0); }
void CPassFilterSetDlg::OnBrowse2() { Browse(1); }

// Reads whichever source is chosen. False means that no device could be determined, and the
// callers then send nothing.
bool CPassFilterSetDlg::GetTarget(int* code, int* box) const {
  if (IsDlgButtonChecked(m_hWnd, IDC_TPF_LOADED) == BST_CHECKED) {
    HWND list = ::GetDlgItem(m_hWnd, IDC_TPF_LIST);
    const auto sel = ::SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return false;
    const auto data = static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    *code = data / 65536;
    *box = data % 65536;
    return true;
  }
  // The box is cut to 16 bits, the width it has in the message.
  CDeviceSelectCombo select;
  if (!select.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_TPF_DEVICE), *code)) return false;
  *box = select.GetBoxSpin(::GetDlgItem(m_hWnd, IDC_TPF_BOX_SPIN)) & 0xFFFF;
  return true;
}

bool CPassFilterSetDlg::Send(const std::vector<BYTE>& message) {
  CVarnetPacketSender* sender = GetDeviceSettingsSender();
  // SendPacket gets a buffer and no length, so a shorter message is padded with zeros to the full
  // 128 bytes; the message states its own size in byte 1.
  if (!sender || message.empty() || message.size() > 128) return false;
  BYTE packet[128] = {};
  std::memcpy(packet, message.data(), message.size());
  return sender->SendPacket(packet, 0);
}

void CPassFilterSetDlg::OnSend() {
  int code = 0, box = 0;
  if (!GetTarget(&code, &box)) return;
  const CPCFile& file = PortFile(ChosenPort());
  if (file.GetDataLength() == 0) return;
  // BuildTemporaryFilterMessage has the same limit, but its empty result would be dropped by Send
  // without a word, so the user is told here.
  if (file.GetDataLength() > kTemporaryFilterMax) {
    CString text;
    text.Format("The filter file is too large to send as a temporary filter.\n(File: %s, %u bytes, at most %u)",
                file.GetText().GetString(), static_cast<unsigned>(file.GetDataLength()), kTemporaryFilterMax);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Send(BuildTemporaryFilterMessage(code, box, ChosenPort(), file.Data().data(), file.GetDataLength()));
}

// Differs from OnRevert in one byte of the message, 1 to use the temporary filter and 0 to go
// back. Neither looks at the port's file or checks that a filter was sent before.
void CPassFilterSetDlg::OnUse() {
  int code = 0, box = 0;
  if (GetTarget(&code, &box)) Send(BuildUseTemporaryFilterMessage(code, box, ChosenPort(), true));
}

void CPassFilterSetDlg::OnRevert() {
  int code = 0, box = 0;
  if (GetTarget(&code, &box)) Send(BuildUseTemporaryFilterMessage(code, box, ChosenPort(), false));
}

void CPassFilterSetDlg::OnBeep() {
  CString text;
  text.Format("Size of sFilterV2 =%d\r\nsFilterV2[0]=%d", static_cast<int>(kPassFilterHeaderSize), 0);
  AfxMessageBox(text, MB_OK);
  Beep(1000, 100);
}

void CPassFilterSetDlg::OnDefaults() {
  // Where the chosen port's Browse opens, so that the files are found there.
  const CString folder = DefaultFilesFolder();
  CPassFilterDef defaults;
  CString written, failed;
  // The outcomes are collected file by file, so one failure does not hide the files that were
  // written; the message can hold both lists, and a single failure turns its icon into a warning.
  for (const DefaultFileOutcome& file : defaults.WriteDefaultFilesInto(folder)) {
    if (file.problem.IsEmpty())
      written += "\n" + file.name;
    else
      failed += "\n" + file.name + ": " + file.problem;
  }
  CString text;
  if (!written.IsEmpty()) text.Format("The default filter files were written to %s:%s", folder.GetString(), written.GetString());
  if (!failed.IsEmpty())
    text += CString(text.IsEmpty() ? "" : "\n\n") +
            CString::Formatted("These default filter files could not be written to %s:%s", folder.GetString(),
                               failed.GetString());
  AfxMessageBox(text, MB_OK | (failed.IsEmpty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// The paths are remembered here and not in Browse, so leaving with Cancel keeps the former ones,
// while messages already sent are not taken back.
void CPassFilterSetDlg::OnOK() {
  if (CProfile* profile = AfxGetProfile()) {
    profile->WriteProfileString(kSection, "File1", m_strPath1);
    profile->WriteProfileString(kSection, "File2", m_strPath2);
  }
  EndDialog(IDOK);
}
