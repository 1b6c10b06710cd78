/*
 * Runs the port diagnostics page. With auto read on, opening the page starts a step timer that
 * asks for the connected port until a reply names one or the tries run out; the retrieve buttons
 * ask for one status item of the chosen port. Replies come back separately through OnPacket, which
 * refills the text line and the list. m_polls counts the timer steps, and m_connectedKnown lets
 * only the first connected-port reply mark a radio button.
 */
#include "devicecfg/ui/DimDiags.h"

#include "comm/VarnetPacketSender.h"
#include "comm/VarnetString.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"

namespace {
constexpr int kEntityPort = 2;
constexpr int kClearStatus = 5;
constexpr int kPolls = 3;
constexpr int kFirstDiagRow = 9;
constexpr int kLastDiagRow = 39;
constexpr int kDescriptionRow = 6;

// Gives the status item a button asks for. The same numbers come back as the reply's parameter,
// which is why OnPacket accepts 0 to 4; the default case serves IDC_DIAG_TYPE.
int ItemOf(UINT id) {
  switch (id) {
    case IDC_DIAG_CONNECTED:
      return 0;
    case IDC_DIAG_ERRORS:
      return 1;
    case IDC_DIAG_BUFFER:
      return 2;
    case IDC_DIAG_QUEUE:
      return 3;
    default:
      return 4;
  }
}
}  // namespace

// The retrieve buttons need several ranges because the Clear button's id, 1187, lies among theirs:
// a single range 1185..1189 would cover Clear too.
BEGIN_MESSAGE_MAP(CDimDiags, CDimPage)
ON_WM_TIMER()
ON_CONTROL_RANGE(BN_CLICKED, IDC_DIAG_CONNECTED, IDC_DIAG_ERRORS, &CDimDiags::OnRetrieve)
ON_CONTROL_RANGE(BN_CLICKED, IDC_DIAG_BUFFER, IDC_DIAG_QUEUE, &CDimDiags::OnRetrieve)
ON_CONTROL_RANGE(BN_CLICKED, IDC_DIAG_TYPE, IDC_DIAG_TYPE, &CDimDiags::OnRetrieve)
ON_BN_CLICKED(IDC_DIAG_CLEAR, &CDimDiags::OnClear)
ON_CONTROL_RANGE(BN_CLICKED, IDC_DIAG_PORT1, IDC_DIAG_PORT2, &CDimDiags::OnPort)
END_MESSAGE_MAP()

CDimDiags::CDimDiags() : CDimPage((RegisterDimDialogResources(), IDD_DIM_DIAGS)) {}

CDimDiags::~CDimDiags() = default;

int CDimDiags::SelectedPort() const { return IsChecked(IDC_DIAG_PORT1) ? 0 : 1; }

BOOL CDimDiags::OnInitDialog() {
  CDimPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DIAG_LIST, this);
  for (const char* heading : {"Field", "Data 1", "Data 2", "Data 3"})
    m_list.InsertColumn(m_list.GetHeaderCtrl()->GetItemCount(), heading, LVCFMT_LEFT, 100);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  CheckRadioButton(m_hWnd, IDC_DIAG_PORT1, IDC_DIAG_PORT2, IDC_DIAG_PORT1);
  m_connectedKnown = false;
  m_polls = -1;
  if (IsAutoRead()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return TRUE;
}

// Ends the polling without calling the base class.
void CDimDiags::OnOK() { StopStepTimer(); }

void CDimDiags::OnCancel() { StopStepTimer(); }

void CDimDiags::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  // m_polls starts at -1, so the steps numbered -1, 0 and 1 each send a request and the fourth,
  // numbered 2, stops the timer.
  const int poll = m_polls++;
  int code = 0, box = 0;
  if (poll <= kPolls - 2) {
    if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
      sender->RequestPortStatus(code, box, 0, 0);
  } else {
    StopStepTimer();
  }
}

void CDimDiags::OnRetrieve(UINT id) {
  int code = 0, box = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
    sender->RequestPortStatus(code, box, ItemOf(id), SelectedPort());
}

void CDimDiags::OnClear() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !GetSheetDevice(&code, &box)) return;
  BYTE data[128] = {};
  EntityParameterRecord record;
  record.entity = kEntityPort;
  record.parameter = kClearStatus;
  // First and last index are equal, so the write covers just the chosen port.
  record.firstIndex = SelectedPort();
  record.lastIndex = SelectedPort();
  record.data = data;
  sender->WriteEntityParameter(code, box, &record);
}

// What is shown belongs to the port chosen before. Nothing new is asked until a retrieve button is
// pressed.
void CDimDiags::OnPort(UINT /*id*/) {
  SetDlgItemText(IDC_DIAG_TEXT, "");
  m_list.DeleteAllItems();
}

void CDimDiags::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kStatusReply || head.status != 0 ||
      head.entity != kEntityPort || head.parameter < 0 || head.parameter > 4)
    return;
  unsigned port = 0;
  if (head.parameter == 0 && !m_connectedKnown && devicereply::ReadValue(packet, devicereply::kValues, 1, &port)) {
    if (port <= 1) {
      const int radio = port == 0 ? IDC_DIAG_PORT1 : IDC_DIAG_PORT2;
      SetDlgItemText(radio, GetDlgItemText(radio) + " (Connected)");
      m_polls = -1;
      StopStepTimer();
    }
  }
  // Set by any reply for item 0, whatever value it held, so " (Connected)" is added to a caption
  // once at most.
  if (head.parameter == 0) m_connectedKnown = true;
  CVarnetString decoder;
  char columns[5][kFieldTextSize] = {};
  decoder.DecodeColumns(packet, columns);
  SetDlgItemText(IDC_DIAG_TEXT, decoder.GetRowValueText(kDescriptionRow, 0).GetString());
  m_list.DeleteAllItems();
  RECT client;
  m_list.GetClientRect(&client);
  // The field column takes what three data columns of 100 leave: a client width of 520 gives 220.
  m_list.SetColumnWidth(0, static_cast<int>(client.right - client.left) - 100 * 3);
  m_list.SetColumnWidth(1, 100);
  for (int row = kFirstDiagRow; row <= kLastDiagRow; ++row) {
    const CString label = decoder.GetRowLabelText(row);
    if (label.IsEmpty()) continue;
    const int item = m_list.InsertItem(m_list.GetItemCount(), label.GetString());
    if (item < 0) continue;
    for (int column = 0; column < 3; ++column) {
      const CString value = decoder.GetRowValueText(row, column);
      if (!value.IsEmpty()) m_list.SetItemText(item, column + 1, value.GetString());
    }
    // For the connected-port item the first data column is overwritten with the reply's index
    // counted from 1, so index 0 shows as "Port 1".
    if (head.parameter == 0) {
      CString text;
      text.Format("Port %d", head.first + 1);
      m_list.SetItemText(item, 1, text.GetString());
    }
  }
}
