/*
 * Lets the user name a device by type, box and board, or lets an arriving packet fill in type and
 * box. Values set by the caller go into the controls in OnInitDialog, and OnOK stores them back
 * for the getters; the template must be registered before that. Packets arrive on another thread:
 * OnPacket reads only the two atomics and posts a message, and OnSignOn then changes the controls
 * on the window's own thread.
 */
#include "app/dialogs/ListSearchDlg.h"

#include "app/dialogs/DeviceSelectCombo.h"
#include "comm/VarnetRawPacket.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "project/OptKRN.h"

namespace {
// Posted by the delivering thread: a device signed on (wParam code, lParam box).
constexpr UINT WM_SEARCH_SIGNON = WM_APP + 0x152;
}  // namespace

BEGIN_MESSAGE_MAP(CListSearchDlg, CDialog)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_SEARCH_ON_SIGNON, &CListSearchDlg::OnSignOnClicked)
  ON_MESSAGE(WM_SEARCH_SIGNON, &CListSearchDlg::OnSignOn)
END_MESSAGE_MAP()

CListSearchDlg::CListSearchDlg(CWnd* parent) : CDialog(IDD_LIST_SEARCH, parent) {}

bool CListSearchDlg::SetDevice(int code, int box) {
  if (code < 1 || code > 255 || box < 0 || box > 65535) return false;
  m_nDevice = code;
  m_nBox = box;
  return true;
}

// The members start with device code 0, so this fails until SetDevice or OnOK has stored a valid
// code. Either pointer may be null when the caller needs only one value.
bool CListSearchDlg::GetDevice(int* code, int* box) const {
  if (m_nDevice < 1 || m_nDevice > 255 || m_nBox < 0 || m_nBox > 65535) return false;
  if (code) *code = m_nDevice;
  if (box) *box = m_nBox;
  return true;
}

void CListSearchDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_SEARCH_OPTION1, m_bOption1);
  DDX_Check(dx, IDC_SEARCH_OPTION2, m_bOption2);
}

BOOL CListSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  CDeviceSelectCombo picker;
  picker.SetBoxSpin(::GetDlgItem(m_hWnd, IDC_SEARCH_BOX_SPIN), m_nBox);
  const COptKRN* options = GetAppOptions();
  // Without an options object the short list is offered, as it is when GetD2Features is 0.
  const bool shortList = !options || options->GetD2Features() == 0;
  picker.FillDeviceTypes(::GetDlgItem(m_hWnd, IDC_SEARCH_DEVICE), m_nDevice, false, shortList);
  picker.FillBoards(::GetDlgItem(m_hWnd, IDC_SEARCH_BOARD), m_nBoard);
  if (m_nFlags & kSearchRelabelOldFormat) ::SetWindowText(::GetDlgItem(m_hWnd, IDC_SEARCH_OPTION1), "Old Format");
  // Disabling only blocks the user's input: the controls keep the values set above, and OnOK reads
  // them as usual.
  if (m_nFlags & kSearchDeviceFixed) {
    for (int id : {IDC_SEARCH_BOX, IDC_SEARCH_BOX_SPIN, IDC_SEARCH_DEVICE, IDC_SEARCH_BOARD})
      ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  }
  if (m_nFlags & kSearchHideOption1) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SEARCH_OPTION1), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SEARCH_OPTION2), SW_HIDE);
  // A hidden sign-on box stays unticked, so the OnSignOnClicked call below leaves the dialog not
  // listening.
  if (m_nFlags & kSearchHideSignOn) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SEARCH_ON_SIGNON), SW_HIDE);
  } else {
    // The dialog listens from the start: that is what its sign-on box is for.
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_SEARCH_ON_SIGNON), BM_SETCHECK, BST_CHECKED, 0);
  }
  OnSignOnClicked();
  // The window is published last, when the controls are filled. Until then OnPacket finds a null
  // handle and drops what it receives.
  m_hPostTo.store(m_hWnd);
  return TRUE;
}

// Copies the tick into an atomic, so the delivering thread need not query a control. OnInitDialog
// calls it too, because setting the check by message sends no click notification.
void CListSearchDlg::OnSignOnClicked() {
  m_bListening.store(::SendMessage(::GetDlgItem(m_hWnd, IDC_SEARCH_ON_SIGNON), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

// Both atomics are cleared before the base class handles the message, so packets that come later
// are not posted to a window that is going away.
void CListSearchDlg::OnDestroy() {
  m_hPostTo.store(nullptr);
  m_bListening.store(false);
  CDialog::OnDestroy();
}

void CListSearchDlg::OnOK() {
  // When the data exchange fails, the dialog stays open and the stored device, board and box are
  // unchanged.
  if (!UpdateData(TRUE)) return;
  CDeviceSelectCombo picker;
  int code = 0;
  // With no type selected, the code stored earlier is kept.
  if (picker.GetSelectedDeviceCode(::GetDlgItem(m_hWnd, IDC_SEARCH_DEVICE), code)) m_nDevice = code;
  m_nBoard = picker.GetBoardIndex(::GetDlgItem(m_hWnd, IDC_SEARCH_BOARD));
  m_nBox = picker.GetBoxSpin(::GetDlgItem(m_hWnd, IDC_SEARCH_BOX_SPIN));
  EndDialog(IDOK);
}

// Accepts two packet layouts and writes code and box only for a match, so callers must not use
// them after false.
bool CListSearchDlg::SignOnOf(const VarnetRawPacket& packet, int* code, int* box) {
  if (packet.flags & kPacketBad) return false;
  const BYTE* p = packet.bytes;
  // The short layout has a single byte for the box, which limits it to 0..255.
  if (p[0] == 0x5C && p[3] == 0) {
    *code = p[1];
    *box = p[2];
    return true;
  }
  // The long layout carries a 16-bit box, high byte first: bytes 0x01 and 0x2C give box 300. Byte
  // 9 must be 0, 1, 2 or 4.
  if (p[0] == 0xAC && p[2] == 0x81 && (p[9] == 0 || p[9] == 1 || p[9] == 2 || p[9] == 4)) {
    *code = p[3];
    *box = (p[4] << 8) | p[5];
    return true;
  }
  return false;
}

// Runs on the delivering thread. The packet is decoded here and only the two numbers are posted,
// so the message does not depend on how long the record lives.
void CListSearchDlg::OnPacket(VarnetRawPacket* packet) {
  if (!packet || !m_bListening.load()) return;
  int code = 0, box = 0;
  if (!SignOnOf(*packet, &code, &box)) return;
  // The user-interface thread fills the controls; a later sign-on overwrites an earlier one.
  if (HWND to = m_hPostTo.load()) ::PostMessage(to, WM_SEARCH_SIGNON, static_cast<WPARAM>(code), box);
}

LRESULT CListSearchDlg::OnSignOn(WPARAM code, LPARAM box) {
  // Checked again because the box may have been unticked after the message was posted.
  if (!m_bListening.load()) return 0;
  Beep(2000, 20);
  CDeviceSelectCombo picker;
  picker.SetBoxSpin(::GetDlgItem(m_hWnd, IDC_SEARCH_BOX_SPIN), static_cast<int>(box));
  picker.SelectByDeviceCode(::GetDlgItem(m_hWnd, IDC_SEARCH_DEVICE), static_cast<int>(code));
  return 0;
}

void RegisterListSearchResources() {
  static const bool done = [] {
    DialogTemplate t;
    t.caption = "Search-List devices";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    // Wide enough for the titles the EEPROM commands give it.
    t.cx = 232;
    t.cy = 126;
    // Item order matters. The up-down control takes the window created just before it as its buddy
    // (UDS_AUTOBUDDY), so it must directly follow the box edit. Each label likewise precedes its
    // control, so that its access key moves the focus there.
    t.items = {
        DialogItem(WC_STATIC, -1, "&Device", SS_LEFT, 7, 9, 62, 8),
        DialogItem(WC_COMBOBOX, IDC_SEARCH_DEVICE, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 72, 7, 153, 160),
        DialogItem(WC_STATIC, -1, "&Accessory Module", SS_LEFT, 7, 27, 62, 8),
        DialogItem(WC_COMBOBOX, IDC_SEARCH_BOARD, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 72, 25, 70, 80),
        DialogItem(WC_STATIC, -1, "Box &Number", SS_LEFT, 7, 45, 62, 8),
        DialogItem(WC_EDIT, IDC_SEARCH_BOX, "", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 72, 43, 50, 12),
        DialogItem(UPDOWN_CLASS, IDC_SEARCH_BOX_SPIN, "",
                   UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 10, 12),
        DialogItem(WC_BUTTON, IDC_SEARCH_OPTION1, "Load &EE Config", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 62, 120, 10),
        DialogItem(WC_BUTTON, IDC_SEARCH_OPTION2, "Load &file data", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 74, 120, 10),
        DialogItem(WC_BUTTON, IDC_SEARCH_ON_SIGNON, "Load device on &signon", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 86,
                   120, 10),
        DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 121, 105, 50, 14),
        DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 175, 105, 50, 14),
    };
    AddDialogResource(IDD_LIST_SEARCH, t);
    return true;
  }();
  (void)done;
}
