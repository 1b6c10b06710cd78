/*
 * Loads the program's settings into the controls of the option pages and writes them back when a
 * page is confirmed. Each page works on the same settings object, reached through m_pOpt:
 * OnInitDialog reads it, OnOK stores the controls or the members exchanged with them. Pages whose
 * settings also matter to the running program then call the host, which may be null. The two pages
 * made of check boxes share ShowBits and ReadBits, which walk a table of masks and control ids.
 * The shortcut page stands apart, since it stores at each press of its button and not in OnOK.
 */
#include "app/dialogs/OptPages.h"

#include "app/dialogs/DialogUtils.h"
#include "app/dialogs/DirDialog.h"
#include "app/dialogs/IRPowerTypeCombo.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

bool COptPage::Checked(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void COptPage::Check(int id, bool on) {
  ::SendMessage(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Bits of word that have no entry in the table are not shown. With the tool-tip table, 0x5 checks
// 1268 and 1270 and clears the other boxes.
void COptPage::ShowBits(std::span<const Bit> bits, unsigned word) {
  for (const Bit& b : bits) Check(b.control, (word & b.mask) != 0);
}

// Starts from word, so bits without a table entry pass through unchanged. With the Yorn table,
// 0x201 and only the 0x2 box checked gives 0x203.
unsigned COptPage::ReadBits(std::span<const Bit> bits, unsigned word) const {
  for (const Bit& b : bits) word = Checked(b.control) ? word | b.mask : word & ~b.mask;
  return word;
}

namespace {
// A spin control's range and position.
void SetSpin(HWND spin, int low, int high, int pos) {
  ::SendMessage(spin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  ::SendMessage(spin, UDM_SETPOS32, 0, pos);
}
// The position as the spin control reports it: an edit without a number in
// range gives the error word in the high half, which no setter accepts.
int SpinPos(HWND spin) { return static_cast<int>(::SendMessage(spin, UDM_GETPOS, 0, 0)); }
}  // namespace

// ---- General ----

BEGIN_MESSAGE_MAP(COptGeneral, CPropertyPage)
  ON_BN_CLICKED(IDC_OPT_RELOAD, &COptGeneral::OnChange)
END_MESSAGE_MAP()

BOOL COptGeneral::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // BM_SETCHECK sends no BN_CLICKED, so filling the box does not run OnChange and the page needs
  // no SetModified(FALSE).
  Check(IDC_OPT_RELOAD, m_pOpt->GetReloadProjectOnStart());
  return TRUE;
}

void COptGeneral::OnOK() {
  m_pOpt->SetReloadProjectOnStart(Checked(IDC_OPT_RELOAD));
  m_pOpt->Save();
}

// ---- Timing ----

BEGIN_MESSAGE_MAP(COptTiming, CPropertyPage)
  ON_EN_CHANGE(IDC_OPT_RETRY_DELAY, &COptTiming::OnChange)
  ON_EN_CHANGE(IDC_OPT_RETRIES, &COptTiming::OnChange)
END_MESSAGE_MAP()

BOOL COptTiming::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  int low = 0, high = 0;
  // The limits come from the settings class, so the page keeps no range of its own.
  COpt::GetRetryDelayLimits(&low, &high);
  // The range goes in before the position because the spin forces a position into its current
  // range. The spin also writes the number into its edit, which raises EN_CHANGE and so runs
  // OnChange; that is why the modified mark is cleared at the end.
  SetSpin(Item(IDC_OPT_RETRY_DELAY_SPIN), low, high, m_pOpt->GetRetryDelay());
  COpt::GetRetryCountLimits(&low, &high);
  SetSpin(Item(IDC_OPT_RETRIES_SPIN), low, high, m_pOpt->GetRetries());
  // Filling the edits is no change of the user's.
  SetModified(FALSE);
  return TRUE;
}

void COptTiming::OnOK() {
  // A value out of range is refused and the previous one stays, without a word.
  m_pOpt->SetRetryDelay(SpinPos(Item(IDC_OPT_RETRY_DELAY_SPIN)));
  m_pOpt->SetRetries(SpinPos(Item(IDC_OPT_RETRIES_SPIN)));
  // Comes after both setters, so that the transfer queue picks up the values just stored.
  if (m_pHost) m_pHost->ApplyTransferSettings();
  m_pOpt->Save();
}

// ---- Requester ----

BEGIN_MESSAGE_MAP(COptRequester, CPropertyPage)
  ON_BN_CLICKED(IDC_OPT_REQUEST, &COptRequester::OnChange)
END_MESSAGE_MAP()

BOOL COptRequester::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // As on the General page, setting the box from code raises no click and leaves the page
  // unmodified.
  Check(IDC_OPT_REQUEST, m_pOpt->GetOptReqestDeviceSettings());
  return TRUE;
}

void COptRequester::OnOK() {
  m_pOpt->SetOptReqestDeviceSettings(Checked(IDC_OPT_REQUEST));
  m_pOpt->Save();
}

// ---- Connection ----

const int COptConnection::kBaudRates[14] = {1200,   2400,   4800,   9600,   14400,  19200,  38400,
                                            57600,  115200, 128000, 153600, 230400, 250000, 256000};

namespace {
// The position in this list carries the meaning: items 0 to 7 are serial ports 1 to 8, and the two
// server entries follow. OnInitDialog and OnOK both convert by position, so a change of order has
// to be made in both.
constexpr const char* kConnectionItems[] = {"Comm: 1", "Comm: 2", "Comm: 3", "Comm: 4",        "Comm: 5",
                                            "Comm: 6", "Comm: 7", "Comm: 8", "Sorvex32Server", "Sorvex32ServerLite"};
// Also the number of serial entries, so an item below it is a port.
constexpr int kServerItem = 8;
// The last item, so deleting it moves no other entry.
constexpr int kServerLiteItem = 9;
}  // namespace

BEGIN_MESSAGE_MAP(COptConnection, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_OPT_CONNECTION, &COptConnection::OnChange)
  ON_CBN_SELCHANGE(IDC_OPT_BAUD, &COptConnection::OnChange)
  ON_BN_CLICKED(IDC_OPT_LOG, &COptConnection::OnChange)
  ON_EN_CHANGE(IDC_OPT_LOG_PATH, &COptConnection::OnChange)
  ON_BN_CLICKED(IDC_OPT_LOG_BROWSE, &COptConnection::OnBrowse)
END_MESSAGE_MAP()

void COptConnection::DoDataExchange(CDataExchange* dx) {
  // OnOK takes the log switch and folder from these members and does not read the controls, so the
  // exchange from the controls has to run before it.
  DDX_Check(dx, IDC_OPT_LOG, m_bLogToFile);
  DDX_Text(dx, IDC_OPT_LOG_PATH, m_strLogPath);
}

BOOL COptConnection::OnInitDialog() {
  HWND connection = Item(IDC_OPT_CONNECTION);
  HWND baud = Item(IDC_OPT_BAUD);
  // The connection list as the template gives it, all ten items.
  for (const char* item : kConnectionItems)
    ::SendMessage(connection, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // The rates are added in array order to a list that does not sort, so the list index is also the
  // index into kBaudRates. OnOK depends on this.
  for (int rate : kBaudRates) {
    const CString text = CString::Formatted("%d", rate);
    ::SendMessage(baud, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
  }
  ::SendMessage(baud, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("9600"));
  // The server-lite choice is not offered: a stored 1 shows no selection.
  ::SendMessage(connection, CB_DELETESTRING, kServerLiteItem, 0);
  int item = -1;
  // Turns the stored type into a list position: 0 is the server, 1 the lite server, and other
  // values mean a serial port, where port 3 gives item 2, "Comm: 3".
  switch (m_pOpt->GetConnection()) {
    case 0: item = kServerItem; break;
    case 1: item = kServerLiteItem; break;
    default: item = m_pOpt->GetSerialPort() - 1; break;
  }
  // Counted after the deletion, so it is 9. Item 9 from a stored 1 fails the test, as does -1 from
  // port 0, and both clear the selection.
  const LRESULT count = ::SendMessage(connection, CB_GETCOUNT, 0, 0);
  ::SendMessage(connection, CB_SETCURSEL, item >= 0 && item < count ? static_cast<WPARAM>(item) : static_cast<WPARAM>(-1),
                0);
  // A stored rate found in the table replaces the 9600 selected above. A rate that is not in the
  // table leaves 9600 selected, and OnOK then stores that.
  for (int i = 0; i < 14; ++i)
    if (kBaudRates[i] == m_pOpt->GetBaud()) ::SendMessage(baud, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  // The members are filled before the base OnInitDialog, because its data exchange copies them
  // into the controls. Set after it, they would not reach the screen.
  m_bLogToFile = COptKRN::GetLogToFile() ? 1 : 0;
  m_strLogPath = COptKRN::GetLogFilePath();
  CPropertyPage::OnInitDialog();
  // The exchange put text into the path edit, which raises EN_CHANGE and marks the page modified.
  SetModified(FALSE);
  return TRUE;
}

void COptConnection::OnBrowse() {
  CDirDialog picker;
  picker.m_strTitle = "Select directory for file search";
  picker.m_strWindowTitle = "Select directory";
  // Starts from the text now in the edit, not from m_strLogPath, so a path typed but not yet
  // confirmed counts.
  picker.m_strSelDir = GetWindowTextString(Item(IDC_OPT_LOG_PATH));
  // Any other result leaves the edit as it was.
  if (picker.DoBrowse(this) != 1) return;
  CString path = picker.m_strPath;
  // The empty test comes first, since an empty path has no last character to look at. "logs"
  // becomes "logs/", while "logs/" stays. Setting the edit raises EN_CHANGE, so a picked folder
  // marks the page modified just as typing does.
  if (path.IsEmpty() || path[path.GetLength() - 1] != '/') path += "/";
  ::SetWindowText(Item(IDC_OPT_LOG_PATH), path);
}

void COptConnection::OnOK() {
  const auto item = static_cast<int>(::SendMessage(Item(IDC_OPT_CONNECTION), CB_GETCURSEL, 0, 0));
  // Type 0 with port 1 is the starting point, and both the server item and an empty selection
  // leave it in place.
  int type = 0;
  int port = 1;
  // Reverses the mapping of OnInitDialog: item 2 becomes type 2 with port 3.
  if (item >= 0 && item < kServerItem) {
    type = 2;
    port = item + 1;
  } else if (item == kServerLiteItem) {
    type = 1;
  }
  const auto baudItem = static_cast<int>(::SendMessage(Item(IDC_OPT_BAUD), CB_GETCURSEL, 0, 0));
  // Index 8 gives 115200. Without a selection CB_GETCURSEL returns -1, and the range test yields 0
  // instead of reading outside the array.
  const int baud = baudItem >= 0 && baudItem < 14 ? kBaudRates[baudItem] : 0;
  // Compares with the startup connection and not with the stored one, so the message returns at
  // each confirmation while the two differ. A new port or rate alone does not raise it. The box
  // only informs; storing goes on afterwards.
  if (type != m_pOpt->GetStartupConnection()) AfxMessageBox(kRestartMessage, MB_OK);
  m_pOpt->SetConnection(type);
  m_pOpt->SetSerialPort(port);
  m_pOpt->SetBaud(baud);
  // The serial link in force takes a new port or rate at once.
  if (type == 2 && m_pOpt->GetStartupConnection() == 2 && m_pHost) m_pHost->SetSerialPort(port, baud);
  m_pOpt->Save();
  // The log settings are static members of COptKRN, so they are set through the class and not
  // through m_pOpt.
  COptKRN::SetLogToFile(m_bLogToFile != 0);
  // The folder is kept as typed; the packet log adds the separator it needs.
  if (m_pHost) m_pHost->ApplyPacketLog(m_bLogToFile != 0, m_strLogPath);
  COptKRN::SetLogFilePath(m_strLogPath);
}

// ---- IR Options ----

BEGIN_MESSAGE_MAP(COptIR, CPropertyPage)
  ON_CBN_SELCHANGE(IDC_OPT_IR_BUFFER, &COptIR::OnChange)
  ON_EN_CHANGE(IDC_OPT_IR_TIMEOUT, &COptIR::OnChange)
  ON_BN_CLICKED(IDC_OPT_IR_DUAL, &COptIR::OnChange)
  ON_BN_CLICKED(IDC_OPT_IR_NO_SPECIAL, &COptIR::OnChange)
  ON_EN_CHANGE(IDC_OPT_IR_SEQUENCE, &COptIR::OnChange)
  ON_CBN_SELCHANGE(IDC_OPT_IR_POWER, &COptIR::OnChange)
  ON_BN_CLICKED(IDC_OPT_IR_CARRIER, &COptIR::OnChange)
END_MESSAGE_MAP()

void COptIR::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_OPT_IR_DUAL, m_bDualCompare);
  DDX_Check(dx, IDC_OPT_IR_NO_SPECIAL, m_bDisableSpecialCodes);
  DDX_Check(dx, IDC_OPT_IR_CARRIER, m_bUseCarrier);
  // The two edits have no member here: this checks their range, and OnOK reads the numbers from
  // the spins. The limits repeat those given to SetSpin in OnInitDialog, so change them together.
  DDV_MinMaxIntControl(dx, GetDlgItem(IDC_OPT_IR_TIMEOUT), 2, 255);
  DDV_MinMaxIntControl(dx, GetDlgItem(IDC_OPT_IR_SEQUENCE), 0, 255);
}

BOOL COptIR::OnInitDialog() {
  HWND buffer = Item(IDC_OPT_IR_BUFFER);
  for (int i = 0; i < 2; ++i) {
    const CString text = CString::Formatted("Buffer %d", i);
    // The buffer number is kept as item data at the position the list returns, so selecting and
    // reading back go by value and not by position.
    const LRESULT at = ::SendMessage(buffer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    ::SendMessage(buffer, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
  }
  SelectComboItemByData(buffer, m_pOpt->m_nLearnBufferSelect);
  // Three characters are enough for 255 but also admit 999, so the text limit does not replace the
  // range check in DoDataExchange.
  SetSpin(Item(IDC_OPT_IR_TIMEOUT_SPIN), 2, 255, m_pOpt->m_nLearnAcqTimeout);
  ::SendMessage(Item(IDC_OPT_IR_TIMEOUT), EM_LIMITTEXT, 3, 0);
  SetSpin(Item(IDC_OPT_IR_SEQUENCE_SPIN), 0, 255, m_pOpt->m_nTestSeqCount);
  ::SendMessage(Item(IDC_OPT_IR_SEQUENCE), EM_LIMITTEXT, 3, 0);
  HWND power = Item(IDC_OPT_IR_POWER);
  // The list must be filled before the stored level can be looked up by its item data.
  FillIRPowerTypeCombo(power);
  SelectComboItemByData(power, m_pOpt->m_nTestPowerLevel);
  // Any nonzero setting becomes 1, the checked state. The three members are set before the base
  // call, whose exchange shows them.
  m_bDualCompare = m_pOpt->m_nLearnDualCompare ? 1 : 0;
  m_bDisableSpecialCodes = m_pOpt->m_nLearnDisableSpecialCodes ? 1 : 0;
  m_bUseCarrier = m_pOpt->m_nTestUseCarrier ? 1 : 0;
  CPropertyPage::OnInitDialog();
  SetModified(FALSE);
  return TRUE;
}

void COptIR::OnOK() {
  m_pOpt->m_nLearnBufferSelect = GetComboSelItemData(Item(IDC_OPT_IR_BUFFER));
  // UDM_GETPOS returns the position in the low word and an error mark in the high word; LOWORD
  // keeps the number alone.
  m_pOpt->m_nLearnAcqTimeout = LOWORD(::SendMessage(Item(IDC_OPT_IR_TIMEOUT_SPIN), UDM_GETPOS, 0, 0));
  m_pOpt->m_nLearnDualCompare = m_bDualCompare;
  m_pOpt->m_nLearnDisableSpecialCodes = m_bDisableSpecialCodes;
  m_pOpt->m_nTestSeqCount = LOWORD(::SendMessage(Item(IDC_OPT_IR_SEQUENCE_SPIN), UDM_GETPOS, 0, 0));
  m_pOpt->m_nTestPowerLevel = GetComboSelItemData(Item(IDC_OPT_IR_POWER));
  m_pOpt->m_nTestUseCarrier = m_bUseCarrier;
  m_pOpt->Save();
}

// ---- ToolTips ----

const COptTPToolTips::Bit COptTPToolTips::kBits[13] = {
    {0x1, 1268, "Title"},
    {0x2, 1269, "Object Number"},
    {0x4, 1270, "Position"},
    {0x8, 1271, "Style"},
    {0x10, 1272, "Attributes"},
    {0x20, 1273, "Goto Page Number"},
    {0x40, 1275, "Bitmap name"},
    {0x80, 1274, "Function"},
    {0x100, 1278, "ID"},
    {0x200, 1279, "Binding"},
    {0x400, 1280, "Font ID"},
    {0x40000000, 1276, "Access Rights (hex)"},
    {0x80000000, 1277, "ShowTT only when ctrl key pressed"},
};

// "Bitmap name" and "Access Rights (hex)" do not mark the page modified; their
// state is stored all the same when the sheet is confirmed.
BEGIN_MESSAGE_MAP(COptTPToolTips, CPropertyPage)
  ON_BN_CLICKED(1268, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1269, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1270, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1271, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1272, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1273, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1274, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1277, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1278, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1279, &COptTPToolTips::OnChange)
  ON_BN_CLICKED(1280, &COptTPToolTips::OnChange)
END_MESSAGE_MAP()

BOOL COptTPToolTips::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowBits(kBits, m_pOpt->GetTPTT());
  return TRUE;
}

void COptTPToolTips::OnOK() {
  // The mask lets bits 11 to 29 through and empties the thirteen that the page shows; ReadBits
  // then sets those whose boxes are checked. A stored 0x801 with only 1269 checked becomes 0x802.
  m_pOpt->SetTPTT(ReadBits(kBits, m_pOpt->GetTPTT() & kKeptBits));
  m_pOpt->Save();
}

// ---- Yorn ----

const COptYorn::Bit COptYorn::kBits[8] = {
    {0x2, 1355, "Bounding Box on button text chars"},
    {0x4, 1356, "Show variable pitch-width fonts in Font select list"},
    {0x8, 1226, "DMX Dimmer"},
    {0x10, 1362, "Enable shortcut key assignment"},
    {0x20, 1363, "Show Toggle in attribute tab"},
    {0x40, 1364, "Enable Varnet2 in Widgets"},
    {0x80, 1365, "Enable V2 Widget placement and edit"},
    {0x100, 1366, "Enable Editing of Hex Code"},
};

BEGIN_MESSAGE_MAP(COptYorn, CPropertyPage)
  ON_BN_CLICKED(1355, &COptYorn::OnChange)
  ON_BN_CLICKED(1356, &COptYorn::OnChange)
  ON_BN_CLICKED(1226, &COptYorn::OnChange)
  ON_BN_CLICKED(1362, &COptYorn::OnChange)
  ON_BN_CLICKED(1363, &COptYorn::OnChange)
  ON_BN_CLICKED(1364, &COptYorn::OnChange)
  ON_BN_CLICKED(1365, &COptYorn::OnChange)
  ON_BN_CLICKED(1366, &COptYorn::OnChange)
END_MESSAGE_MAP()

BOOL COptYorn::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowBits(kBits, m_pOpt->GetTBA());
  return TRUE;
}

void COptYorn::OnOK() {
  // Bit 0 and the bits above 0x100 have no box and are carried over: 0x1 with the 0x8 and 0x10
  // boxes checked gives 0x19. ShowOptionsSheet tests this word for nonzero before it adds this
  // page, and its 0x10 bit before it adds the shortcut page.
  m_pOpt->SetTBA(static_cast<int>(ReadBits(kBits, m_pOpt->GetTBA())));
  if (m_pHost) m_pHost->InvalidateMainWindow();
}

// ---- Shortcut Keys ----

BEGIN_MESSAGE_MAP(COptHotKey, CPropertyPage)
  ON_LBN_SELCHANGE(IDC_OPT_HOTKEY_LIST, &COptHotKey::ShowSelected)
  ON_BN_CLICKED(IDC_OPT_HOTKEY_ASSIGN, &COptHotKey::OnAssign)
END_MESSAGE_MAP()

BOOL COptHotKey::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const CHotKeyData table;
  HWND list = Item(IDC_OPT_HOTKEY_LIST);
  for (int row = 0; row < table.GetCount(); ++row) {
    CString name;
    // A row whose name does not load is left out, so list positions can fall behind table rows.
    // The row number is therefore kept as item data: if row 1 is skipped, row 2 stands at position
    // 1 and still reports 2.
    if (!AfxLoadString(static_cast<UINT>(table.GetNameId(row)), name)) continue;
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), row);
  }
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the first entry's key and description are shown by a
  // direct call.
  ShowSelected();
  return TRUE;
}

int COptHotKey::SelectedRow() const {
  HWND list = Item(IDC_OPT_HOTKEY_LIST);
  const LRESULT sel = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  // LB_ERR is negative; asking for item data with it would not give a row.
  if (sel < 0) return -1;
  return static_cast<int>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void COptHotKey::ShowSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  const CHotKeyData table;
  int vk = 0, mods = 0, flags = 0;
  m_pOpt->GetHotKey(table.GetCommand(row), &vk, &mods);
  // Stored modifiers and the hot-key control's flags are coded differently, so they are converted
  // in both directions. The control takes the key in the low byte and the flags in the high byte:
  // Ctrl+F5 is 0x0274.
  ModifiersToHotKey(mods, &flags);
  ::SendMessage(Item(IDC_OPT_HOTKEY), HKM_SETHOTKEY, MAKEWORD(static_cast<unsigned>(vk) & 0xFF, static_cast<unsigned>(flags)),
                0);
  CString description;
  // Emptied on failure, so the text of the previously selected command does not stay on the page.
  if (!AfxLoadString(static_cast<UINT>(table.GetDescriptionId(row)), description)) description.Empty();
  ::SetWindowText(Item(IDC_OPT_HOTKEY_TEXT), description);
}

// Takes the control's word apart again, the reverse of ShowSelected. The page is not marked
// modified, because its OnOK has nothing to store.
void COptHotKey::OnAssign() {
  const int row = SelectedRow();
  if (row < 0) return;
  const auto value = static_cast<WORD>(::SendMessage(Item(IDC_OPT_HOTKEY), HKM_GETHOTKEY, 0, 0));
  int mods = 0;
  HotKeyToModifiers(HIBYTE(value), &mods);
  // The profile changes now; the key takes effect when the sheet closes.
  m_pOpt->SetHotKey(CHotKeyData().GetCommand(row), LOBYTE(value), mods);
}
