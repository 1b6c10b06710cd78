#include "devicecfg/ui/DimLoadCurr.h"

#include <algorithm>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"

namespace {
const int kLoadConnectionIds[] = {IDC_LDC_MESSAGES, IDC_LDC_CACHE, IDC_LDC_BASE_INTERFACE, IDC_LDC_CONNECTION_GROUP};
const int kSelectIds[] = {IDC_LDC_SELECT_REFERENCE, IDC_LDC_SELECT_DETAILED, IDC_LDC_SELECT_INSTANT};
constexpr int kTwoChannelInstant = 234;
constexpr int kLoadEntityChannel = 1;
constexpr int kEntityLoadTest = 15;
}  // namespace

BEGIN_MESSAGE_MAP(CDimLoadCurr, CDimPage)
ON_WM_TIMER()
ON_CONTROL_RANGE(BN_CLICKED, IDC_LDC_SELECT_REFERENCE, IDC_LDC_SELECT_REFERENCE, &CDimLoadCurr::OnSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_LDC_SELECT_DETAILED, IDC_LDC_SELECT_DETAILED, &CDimLoadCurr::OnSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_LDC_SELECT_INSTANT, IDC_LDC_SELECT_INSTANT, &CDimLoadCurr::OnSelect)
ON_BN_CLICKED(IDC_LDC_REQUEST_SELECTED, &CDimLoadCurr::OnRequestSelected)
ON_BN_CLICKED(IDC_LDC_REQUEST_ALL, &CDimLoadCurr::OnRequestAll)
ON_BN_CLICKED(IDC_LDC_INIT_REFERENCE, &CDimLoadCurr::OnInitReference)
ON_BN_CLICKED(IDC_LDC_INIT_DETAILED, &CDimLoadCurr::OnInitDetailed)
END_MESSAGE_MAP()

CDimLoadCurr::CDimLoadCurr() : CDimPage((RegisterDimDialogResources(), IDD_DIM_LOADCURRENT)) {
  m_messagesId = IDC_LDC_MESSAGES;
  m_cacheId = IDC_LDC_CACHE;
  m_cancelButton = IDC_LDC_CANCEL;
}

CDimLoadCurr::~CDimLoadCurr() = default;

CString CDimLoadCurr::FormatCurrent(unsigned milliamperes) {
  CString text;
  text.Format("%u.%03u", milliamperes / 1000, milliamperes % 1000);
  return text;
}

bool CDimLoadCurr::IsSelected(int column) const { return column >= 0 && column < kNone && IsChecked(kSelectIds[column]); }

int CDimLoadCurr::LastChannel(int column) const {
  int code = 0, box = 0;
  const int count = std::min(ChannelCount(), kDimRows);
  if (column == kInstant && GetSheetDevice(&code, &box) && code == kTwoChannelInstant) return std::min(count, 2);
  return count;
}

BOOL CDimLoadCurr::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = std::min(ChannelCount(), kDimRows);
  int code = 0, box = 0;
  const bool twoInstant = GetSheetDevice(&code, &box) && code == kTwoChannelInstant;
  for (int row = 0; row < kDimRows; ++row) {
    const bool shown = row < count;
    for (int first : {IDC_LDC_REFERENCE_FIRST, IDC_LDC_DETAILED_FIRST, IDC_LDC_DETAILED_ID_FIRST, IDC_LDC_INSTANT_FIRST})
      ShowItem(first + row, shown);
    ShowItem(IDC_LDC_LABEL_FIRST + row, shown);
    if (shown) {
      for (int first : {IDC_LDC_REFERENCE_FIRST, IDC_LDC_DETAILED_FIRST, IDC_LDC_INSTANT_FIRST})
        SetDlgItemText(first + row, "0");
    }
    if (twoInstant && row >= 2) ShowItem(IDC_LDC_INSTANT_FIRST + row, false);
  }
  m_selected.SubclassDlgItem(IDC_LDC_SELECTED_SPIN, this);
  m_selected.SetRange32(1, std::max(count, 1));
  m_selected.SetPos32(1);
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_LDC_SELECTED, false);
  }
  CheckDlgButton(m_hWnd, IDC_LDC_SELECT_REFERENCE, BST_CHECKED);
  CheckDlgButton(m_hWnd, IDC_LDC_SELECT_DETAILED, BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_LDC_SELECT_INSTANT, BST_UNCHECKED);
  EnableItem(IDC_LDC_WRITE_SELECTED, false);
  EnableItem(IDC_LDC_WRITE_ALL, false);
  m_testId.SubclassDlgItem(IDC_LDC_TEST_ID_SPIN, this);
  m_testId.SetRange32(0, 255);
  m_testId.SetPos32(2);
  SetDlgItemText(IDC_LDC_CANCEL, "Cancel Read");
  SetUpConnectionType(kLoadConnectionIds, 4, true);
  ResetSequence();
  if (!IsAutoRead())
    EnableItem(IDC_LDC_CANCEL, false);
  else
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
  ApplyButtonState();
  return TRUE;
}

void CDimLoadCurr::OnOK() { StopStepTimer(); }

void CDimLoadCurr::OnCancel() { StopStepTimer(); }

void CDimLoadCurr::ResetSequence() {
  m_counter = 0;
  m_column = IsSelected(kReference) ? kReference : IsSelected(kDetailed) ? kDetailed : kInstant;
}

void CDimLoadCurr::ApplyButtonState() {
  int ticked = 0;
  for (int column = 0; column < kNone; ++column) ticked += IsSelected(column) ? 1 : 0;
  EnableItem(IDC_LDC_REQUEST_SELECTED, ticked == 1);
  EnableItem(IDC_LDC_REQUEST_ALL, ticked >= 1);
  // The results are the device's: nothing here is written.
  EnableItem(IDC_LDC_WRITE_SELECTED, false);
  EnableItem(IDC_LDC_WRITE_ALL, false);
}

void CDimLoadCurr::OnSelect(UINT /*id*/) { ApplyButtonState(); }

void CDimLoadCurr::Request(int column, int first, int last) {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !GetSheetDevice(&code, &box) || last < first) return;
  switch (column) {
    case kReference:
      sender->RequestReferenceTestResults(code, box, first, last);
      break;
    case kDetailed:
      sender->RequestDetailedTestResults(code, box, first, last);
      break;
    default:
      sender->RequestChannelLoadCurrents(code, box, first, last, nullptr, GetConnectionType());
      break;
  }
}

void CDimLoadCurr::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int count = std::min(ChannelCount(), kDimRows);
  if (m_counter < count) {
    EnableItem(IDC_LDC_WRITE_ALL, false);
    Request(m_column, 1, LastChannel(m_column));
    m_counter = count;
    return;
  }
  m_counter = 0;
  for (int next = m_column + 1; next < kNone; ++next) {
    if (IsSelected(next)) {
      m_column = next;
      return;
    }
  }
  StopSequence();
}

void CDimLoadCurr::StopSequence() {
  StopStepTimer();
  ResetSequence();
  EnableItem(IDC_LDC_REQUEST_ALL, true);
  ApplyButtonState();
}

void CDimLoadCurr::OnRequestSelected() {
  const int channel = m_selected.GetPos32();
  for (int column = 0; column < kNone; ++column) {
    if (!IsSelected(column)) continue;
    if (channel >= 1 && channel <= LastChannel(column)) Request(column, channel, channel);
    return;
  }
}

void CDimLoadCurr::OnRequestAll() {
  ResetSequence();
  if (!IsStepping()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  for (int button = IDC_LDC_REQUEST_SELECTED; button <= IDC_LDC_WRITE_ALL; ++button) EnableItem(button, false);
  EnableItem(IDC_LDC_CANCEL, true);
  SetDlgItemText(IDC_LDC_CANCEL, "Cancel Read");
}

void CDimLoadCurr::OnInitReference() {
  int code = 0, box = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
    sender->InitiateReferenceTest(code, box);
}

void CDimLoadCurr::OnInitDetailed() {
  int code = 0, box = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
    sender->InitiateDetailedTest(code, box, m_testId.GetPos32());
}

void CDimLoadCurr::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kStatusReply || head.status != 0) return;
  int column = kNone;
  if (head.entity == kEntityLoadTest && head.parameter == 0) column = kReference;
  if (head.entity == kEntityLoadTest && head.parameter == 1) column = kDetailed;
  if (head.entity == kLoadEntityChannel && head.parameter == 2) column = kInstant;
  if (column == kNone) return;
  const int width = column == kInstant ? 2 : 3;
  const int first = column == kReference ? IDC_LDC_REFERENCE_FIRST
                    : column == kDetailed ? IDC_LDC_DETAILED_FIRST
                                          : IDC_LDC_INSTANT_FIRST;
  const int last = std::min(head.last, LastChannel(column));
  for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
    const int offset = devicereply::kValues + width * (channel - head.first);
    unsigned current = 0;
    if (!devicereply::ReadValue(packet, offset, 2, &current)) break;
    if (width == 3 && !devicereply::ReadValue(packet, offset + 2, 1, nullptr)) break;
    SetDlgItemText(first + channel - 1, FormatCurrent(current));
    if (column == kDetailed) {
      unsigned testId = 0;
      devicereply::ReadValue(packet, offset + 2, 1, &testId);
      SetDlgItemInt(IDC_LDC_DETAILED_ID_FIRST + channel - 1, static_cast<int>(testId));
    }
  }
}
