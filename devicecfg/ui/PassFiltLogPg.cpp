/*
 * Shows and edits the 2-bit transmission codes, the flag bit and the packet length limit in one
 * port's filter header. kTransmissionRows drives the work by tying a row of four buttons to a
 * header byte and bit for the page's mode. OnInitDialog hides and restacks the rows once; after
 * that Load copies the header into the controls and Save copies the controls back. The port is
 * shared with the sheet, so a port switch saves the old port before it loads the new one.
 * m_bFilling marks changes made by code rather than by the user.
 */
#include "devicecfg/ui/PassFiltLogPg.h"

#include <algorithm>
#include <vector>

#include "devicecfg/PassFilter.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "platform/controls/Controls.h"

// A row takes five ids, four buttons and then its label. Row 1087, for example, is byte 10, bits 6
// and 7, in the logical mode and byte 14, bits 2 and 3, in the physical mode. Rows 1134 and 1204
// have byte -1 twice and so are hidden in both modes, but their places on the page can still be
// filled by other rows.
const TransmissionRow kTransmissionRows[19] = {
    {1087, 10, 6, 14, 2}, {1114, 10, 4, 14, 0},  {1119, 10, 2, 15, 6},  {1124, -1, 0, 15, 4},
    {1129, -1, 0, 15, 2}, {1134, -1, 0, -1, 0},  {1139, 13, 0, 17, 0},  {1179, -1, 0, 14, 6},
    {1184, -1, 0, 14, 4}, {1144, 18, 6, 22, 2},  {1149, 18, 4, 22, 0},  {1154, 18, 2, 23, 6},
    {1159, 18, 0, 23, 4}, {1164, 19, 6, 23, 2},  {1169, -1, 0, 23, 0},  {1174, 21, 0, 25, 0},
    {1189, -1, 0, 22, 6}, {1194, -1, 0, 22, 4},  {1204, -1, 0, -1, 0},
};

namespace {

constexpr int kFlagRow = IDC_PFL_FLAG_PASS;

struct Relabel {
  int id;
  const char* text;
};
// The texts that differ in the physical mode; the logical page keeps those of the template. The
// plain numbers are row labels, first button + 4, so 1091 belongs to row 1087.
const Relabel kPhysicalLabels[] = {
    {IDC_PFL_V1_GROUP, "Varnet 1 Physical Transmission"},
    {1091, "EE Read-Write"},
    {1118, "Direct Memory"},
    {1123, "Physical Fade"},
    {1128, "Load Current"},
    {1133, "Breaker Trip"},
    {1143, "Others Physical"},
    {IDC_PFL_FLAG_LABEL, "6c Messages"},
    {IDC_PFL_V2_GROUP, "Varnet 2 Physical Transmission"},
    {1148, "Programming"},
    {1153, "Write Names"},
    {1158, "File Transfer Writes"},
    {1163, "EE Read Write"},
    {1168, "Direct Memory"},
    {1173, "Physical Fade level"},
    {1178, "Others Physical"},
    {IDC_PFL_LIMIT_LABEL, "&Physical Packet Length Limit"},
};

// The rows of each group in the order they stand on the page, per mode; the
// template's row places are filled from the top.
const int kV1Slots[] = {1087, 1114, 1119, 1124, 1129, 1134, 1139, 1179, 1184, kFlagRow};
const int kV2Slots[] = {1144, 1149, 1154, 1159, 1164, 1169, 1174, 1189, 1194, 1204};
// A list must name exactly the rows whose byte is not -1 in that mode, plus the flag row in the
// first group. A shown row left out would keep its template place and could overlap a moved one,
// and a hidden row listed here would leave a gap.
const std::vector<int> kV1Logical = {1087, 1114, 1119, 1139, kFlagRow};
const std::vector<int> kV1Physical = {1179, 1184, 1087, 1114, 1119, 1124, 1129, 1139, kFlagRow};
const std::vector<int> kV2Logical = {1144, 1149, 1154, 1159, 1164, 1174};
const std::vector<int> kV2Physical = {1189, 1194, 1144, 1149, 1154, 1159, 1164, 1169, 1174};

int LabelOf(int row) { return row == kFlagRow ? IDC_PFL_FLAG_LABEL : row + 4; }

int RowTop(HWND page, int row) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(page, row), &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(page, &p);
  return p.y;
}

// Shifts the buttons and the label by one common distance, so the label keeps its offset from the
// buttons and the columns stay where they are.
void MoveRow(HWND page, int row, int top) {
  const int delta = top - RowTop(page, row);
  if (delta == 0) return;
  for (int id : {row, row + 1, row + 2, row + 3, LabelOf(row)}) {
    HWND control = ::GetDlgItem(page, id);
    if (!control) continue;
    RECT r{};
    ::GetWindowRect(control, &r);
    POINT p{r.left, r.top};
    ::ScreenToClient(page, &p);
    ::SetWindowPos(control, nullptr, p.x, p.y + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CPassFiltLogPg, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PORT1, IDC_PORT2, &CPassFiltLogPg::OnPort)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PFL_FIRST_RADIO, IDC_PFL_LAST_RADIO, &CPassFiltLogPg::OnRadio)
ON_EN_CHANGE(IDC_PFL_LIMIT, &CPassFiltLogPg::OnLimitChanged)
END_MESSAGE_MAP()

CPassFiltLogPg::CPassFiltLogPg() : CPropertyPage((RegisterDeviceToolResources(), IDD_PASSFILT_LOG)) {}

CPassFiltSh* CPassFiltLogPg::Sheet() const { return dynamic_cast<CPassFiltSh*>(GetSheet()); }

BOOL CPassFiltLogPg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Filling the controls can send change notifications; the flag keeps the handlers from marking
  // the page as modified.
  m_bFilling = true;
  if (CPassFiltSh* sheet = Sheet()) m_nPort = sheet->GetCurrentPort();
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_PFL_LIMIT_SPIN), UDM_SETRANGE32, kPacketLengthLimitMin,
                kPacketLengthLimitMax);
  const bool physical = m_nMode == kPhysical;
  if (physical)
    for (const Relabel& r : kPhysicalLabels) SetDlgItemText(r.id, r.text);
  for (const TransmissionRow& row : kTransmissionRows) {
    const bool shown = (physical ? row.physicalByte : row.logicalByte) >= 0;
    if (shown) continue;
    // The upper bound takes in the label at firstId + 4, so it disappears with the buttons.
    for (int id = row.firstId; id <= row.firstId + 4; ++id) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  }
  // The flag is a single bit, so its row needs two of its four buttons.
  for (int id : {IDC_PFL_FLAG_PASS + 2, IDC_PFL_FLAG_PASS + 3}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  // The rows shown fill their group from the top.
  auto stack = [this](const int* slots, size_t count, const std::vector<int>& rows) {
    std::vector<int> tops;
    // The tops of the whole group are read before a row moves, since MoveRow changes the positions
    // RowTop reports. Sorting makes the result independent of the slot order: the five logical
    // rows of the first group take the five highest of its ten places.
    for (size_t i = 0; i < count; ++i) tops.push_back(RowTop(m_hWnd, slots[i]));
    std::sort(tops.begin(), tops.end());
    for (size_t i = 0; i < rows.size() && i < tops.size(); ++i) MoveRow(m_hWnd, rows[i], tops[i]);
  };
  stack(kV1Slots, std::size(kV1Slots), physical ? kV1Physical : kV1Logical);
  stack(kV2Slots, std::size(kV2Slots), physical ? kV2Physical : kV2Logical);
  m_bFilling = false;
  Load();
  return TRUE;
}

// Without a sheet or a filter header the port buttons are still set, and the other controls keep
// what they showed.
void CPassFiltLogPg::Load() {
  CPassFiltSh* sheet = Sheet();
  CPassFilter* filter = sheet ? sheet->GetFilterFile(m_nPort) : nullptr;
  m_bFilling = true;
  CheckRadioButton(m_hWnd, IDC_PORT1, IDC_PORT2, m_nPort == 1 ? IDC_PORT2 : IDC_PORT1);
  BYTE* header = nullptr;
  if (filter && filter->GetHeader(&header)) {
    const bool physical = m_nMode == kPhysical;
    for (const TransmissionRow& row : kTransmissionRows) {
      const int byte = physical ? row.physicalByte : row.logicalByte;
      if (byte < 0) continue;
      const int bit = physical ? row.physicalBit : row.logicalBit;
      // In the logical mode row 1087 with header[10] = 0xC0 gives (0xC0 >> 6) & 3 = 3, which is
      // then turned into a column, because codes and columns are numbered separately.
      const int column = TransmissionCodeToColumn((header[byte] >> bit) & 3);
      CheckRadioButton(m_hWnd, row.firstId, row.firstId + 3, row.firstId + column);
    }
    const BYTE flag = physical ? kFilterFlag6cPass : kFilterFlag3cPass;
    CheckRadioButton(m_hWnd, IDC_PFL_FLAG_PASS, IDC_PFL_FLAG_PASS + 3,
                     (header[kPassFilterFlagsOffset] & flag) ? IDC_PFL_FLAG_PASS : IDC_PFL_FLAG_BLOCK);
    const unsigned offset = physical ? kPassFilterPhysicalLimitOffset : kPassFilterLogicalLimitOffset;
    // The limit is stored high byte first: 0x01 and 0x2C read as 300.
    const int limit = (header[offset] << 8) | header[offset + 1];
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_PFL_LIMIT_SPIN), UDM_SETPOS32, 0, limit);
  }
  m_bFilling = false;
}

void CPassFiltLogPg::Save() {
  CPassFiltSh* sheet = Sheet();
  CPassFilter* filter = sheet ? sheet->GetFilterFile(m_nPort) : nullptr;
  BYTE* header = nullptr;
  // A page that has no window yet must not save: with no button checked, its rows would be stored
  // as column 0 over the real filter.
  if (!m_hWnd || !filter || !filter->GetHeader(&header)) return;
  const bool physical = m_nMode == kPhysical;
  for (const TransmissionRow& row : kTransmissionRows) {
    const int byte = physical ? row.physicalByte : row.logicalByte;
    if (byte < 0) continue;
    const int bit = physical ? row.physicalBit : row.logicalBit;
    int column = 0;  // a row without a checked button stores its first column
    for (int c = 0; c < 4; ++c)
      if (IsDlgButtonChecked(m_hWnd, row.firstId + c) == BST_CHECKED) column = c;
    const int code = ColumnToTransmissionCode(column);
    // Clears the two bits and then sets them, so the rest of the byte survives. With bit 4 and
    // code 2, 0xFF becomes 0xCF and then 0xEF.
    header[byte] = static_cast<BYTE>((header[byte] & ~(3 << bit)) | (code << bit));
  }
  const BYTE flag = physical ? kFilterFlag6cPass : kFilterFlag3cPass;
  if (IsDlgButtonChecked(m_hWnd, IDC_PFL_FLAG_PASS) == BST_CHECKED)
    header[kPassFilterFlagsOffset] |= flag;
  else
    header[kPassFilterFlagsOffset] &= static_cast<BYTE>(~flag);
  // Held to the bounds that OnInitDialog gave the spin control, so the value also fits the two
  // header bytes.
  const int limit = std::clamp(
      static_cast<int>(::SendMessage(::GetDlgItem(m_hWnd, IDC_PFL_LIMIT_SPIN), UDM_GETPOS32, 0, 0)),
      kPacketLengthLimitMin, kPacketLengthLimitMax);
  const unsigned offset = physical ? kPassFilterPhysicalLimitOffset : kPassFilterLogicalLimitOffset;
  header[offset] = static_cast<BYTE>(limit >> 8);
  header[offset + 1] = static_cast<BYTE>(limit & 0xFF);
}

BOOL CPassFiltLogPg::OnSetActive() {
  const BOOL result = CPropertyPage::OnSetActive();
  // Another page may have switched the port while this one was hidden, so it is fetched before
  // loading.
  if (CPassFiltSh* sheet = Sheet()) m_nPort = sheet->GetCurrentPort();
  Load();
  return result;
}

BOOL CPassFiltLogPg::OnKillActive() {
  // The page can be left whatever it shows, because Save clamps the limit instead of refusing it.
  Save();
  return TRUE;
}

void CPassFiltLogPg::OnOK() { Save(); }

BOOL CPassFiltLogPg::OnApply() {
  Save();
  return TRUE;
}

void CPassFiltLogPg::OnPort(UINT id) {
  const int port = id == static_cast<UINT>(IDC_PORT2) ? 1 : 0;
  if (port == m_nPort) return;
  // Has to run before m_nPort changes, since Save writes into the filter of the port named there;
  // the other way round, the old port's settings would land in the new port's filter.
  Save();
  m_nPort = port;
  if (CPassFiltSh* sheet = Sheet()) sheet->SetCurrentPort(port);
  Load();
}

void CPassFiltLogPg::OnRadio(UINT) {
  if (!m_bFilling) SetModified(TRUE);
}

void CPassFiltLogPg::OnLimitChanged() {
  if (!m_bFilling) SetModified(TRUE);
}
