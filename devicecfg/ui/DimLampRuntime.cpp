#include "devicecfg/ui/DimLampRuntime.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"

namespace {
const int kLampConnectionIds[] = {IDC_LRT_MESSAGES, IDC_LRT_CACHE, IDC_LRT_BASE_INTERFACE, IDC_LRT_CONNECTION_GROUP};
constexpr int kLampRuntime = 18;
constexpr int kMaxMinutes = 0xFFFFFF;
}  // namespace

BEGIN_MESSAGE_MAP(CDimLampRuntime, CDimPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_LRT_REQUEST_SELECTED, &CDimLampRuntime::OnRequestSelected)
ON_BN_CLICKED(IDC_LRT_REQUEST_ALL, &CDimLampRuntime::OnRequestAll)
ON_BN_CLICKED(IDC_LRT_WRITE_SELECTED, &CDimLampRuntime::OnWriteSelected)
ON_BN_CLICKED(IDC_LRT_WRITE_ALL, &CDimLampRuntime::OnWriteAll)
END_MESSAGE_MAP()

CDimLampRuntime::CDimLampRuntime() : CDimPage((RegisterDimDialogResources(), IDD_DIM_LAMPRUNTIME)) {
  m_messagesId = IDC_LRT_MESSAGES;
  m_cacheId = IDC_LRT_CACHE;
  m_writeButtons = {IDC_LRT_WRITE_SELECTED, IDC_LRT_WRITE_ALL};
  m_cancelButton = IDC_LRT_CANCEL;
}

CDimLampRuntime::~CDimLampRuntime() = default;

bool CDimLampRuntime::ParseRuntime(const char* text, int* minutes) {
  if (!text) return false;
  int hours = 0, mins = 0, used = 0;
  if (std::sscanf(text, "%d:%2d%n", &hours, &mins, &used) != 2 || text[used] != '\0') return false;
  if (hours < 0 || mins < 0 || mins >= 60) return false;
  const long long total = static_cast<long long>(hours) * 60 + mins;
  if (total > kMaxMinutes) return false;
  if (minutes) *minutes = static_cast<int>(total);
  return true;
}

BOOL CDimLampRuntime::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = std::min(ChannelCount(), kDimRows);
  for (int row = 0; row < kDimRows; ++row) {
    ShowItem(IDC_LRT_RUNTIME_FIRST + row, row < count);
    ShowItem(IDC_LRT_LABEL_FIRST + row, row < count);
  }
  m_selected.SubclassDlgItem(IDC_LRT_SELECTED_SPIN, this);
  m_selected.SetRange32(1, std::max(count, 1));
  m_selected.SetPos32(1);
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_LRT_SELECTED, false);
  }
  CheckDlgButton(m_hWnd, IDC_LRT_SELECT, BST_CHECKED);
  EnableItem(IDC_LRT_SELECT, false);
  SetDlgItemText(IDC_LRT_CANCEL, "Cancel Read");
  SetUpConnectionType(kLampConnectionIds, 4, true);
  m_counter = 0;
  m_passes = 0;
  if (!IsAutoRead())
    EnableItem(IDC_LRT_CANCEL, false);
  else
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
  for (int row = 0; row < count; ++row) SetDlgItemText(IDC_LRT_RUNTIME_FIRST + row, "1:00");
  std::vector<int> rows(kDimRows);
  for (int row = 0; row < kDimRows; ++row) rows[static_cast<size_t>(row)] = IDC_LRT_RUNTIME_FIRST + row;
  TrackDeviceValues(rows);
  m_closing = false;
  return TRUE;
}

bool CDimLampRuntime::FindRefusedField(FieldRefusal* refusal) {
  if (CDimPage::FindRefusedField(refusal)) return true;
  const int count = std::min(ChannelCount(), kDimRows);
  const bool one = CheckingButton() == IDC_LRT_WRITE_SELECTED;
  for (int channel = 1; channel <= count; ++channel) {
    int minutes = 0;
    if ((one && channel != m_selected.GetPos32()) || ReadRuntime(channel, &minutes)) continue;
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = ::GetDlgItem(m_hWnd, IDC_LRT_RUNTIME_FIRST + channel - 1);
      refusal->field = CString::Formatted("runtime of channel %d", channel);
      refusal->form = "hours:minutes it can take";
      refusal->takes = CString::Formatted("0:00 to %d:%02d", kMaxMinutes / 60, kMaxMinutes % 60);
    }
    return true;
  }
  return false;
}

bool CDimLampRuntime::WriteUnwritten() {
  if (!m_hWnd) return false;
  StopStepTimer();
  m_closing = true;
  Start(true);
  return true;
}

void CDimLampRuntime::OnOK() { StopStepTimer(); }

void CDimLampRuntime::OnCancel() { StopStepTimer(); }

bool CDimLampRuntime::ReadRuntime(int channel, int* minutes) const {
  return ParseRuntime(GetDlgItemText(IDC_LRT_RUNTIME_FIRST + channel - 1).GetString(), minutes);
}

void CDimLampRuntime::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int count = std::min(ChannelCount(), kDimRows);
  const int c = m_counter++;
  if (c < count) {
    EnableItem(IDC_LRT_WRITE_ALL, false);
    int code = 0, box = 0;
    CVarnetPacketSender* sender = Sender();
    if (m_passes == 0 && sender && GetSheetDevice(&code, &box)) {
      if (m_write) {
        std::vector<int> values;
        for (int channel = 1; channel <= count; ++channel) {
          int minutes = 0;
          if (!ReadRuntime(channel, &minutes)) break;
          values.push_back(minutes);
        }
        if (static_cast<int>(values.size()) == count &&
            sender->SetChannelLampRuntime(code, box, 1, count, values.data(), GetConnectionType()))
          for (int channel = 1; channel <= count; ++channel) KeepAsWritten(IDC_LRT_RUNTIME_FIRST + channel - 1);
      } else {
        sender->RequestChannelLampRuntimes(code, box, 1, count, nullptr, GetConnectionType());
      }
    }
    // One request or one write covers every channel of the pass.
    m_counter = count;
    return;
  }
  m_counter = 0;
  ++m_passes;
  StopStepTimer();
  EnableButtons();
  const bool wrote = m_write;
  m_write = false;
  if (!m_closing) return;
  // A write on closing is read back, for the sheet to see what the device took.
  if (wrote)
    Start(false);
  else
    m_closing = false;
}

void CDimLampRuntime::EnableButtons() {
  EnableItem(IDC_LRT_REQUEST_ALL, true);
  EnableItem(IDC_LRT_WRITE_ALL, true);
  EnableItem(IDC_LRT_CANCEL, false);
  const bool selected = IsChecked(IDC_LRT_SELECT);
  for (int button = IDC_LRT_REQUEST_SELECTED; button <= IDC_LRT_WRITE_ALL; ++button) EnableItem(button, selected);
}

void CDimLampRuntime::StopSequence() {
  StopStepTimer();
  m_counter = 0;
  m_write = false;
  m_closing = false;
  m_userStarted = false;
  EnableButtons();
}

CString CDimLampRuntime::WrittenFieldName(int id) const {
  if (id >= IDC_LRT_RUNTIME_FIRST && id < IDC_LRT_RUNTIME_FIRST + kDimRows) return "Runtime";
  return CDimPage::WrittenFieldName(id);
}

void CDimLampRuntime::Start(bool write) {
  for (int button = IDC_LRT_REQUEST_SELECTED; button <= IDC_LRT_WRITE_ALL; ++button) EnableItem(button, false);
  m_write = write;
  m_counter = 0;
  m_passes = 0;
  if (!IsStepping()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  if (write) {
    std::vector<int> rows;
    for (int channel = 1; channel <= std::min(ChannelCount(), kDimRows); ++channel)
      rows.push_back(IDC_LRT_RUNTIME_FIRST + channel - 1);
    BeginWrite(rows);
  }
  m_userStarted = true;
  EnableItem(IDC_LRT_CANCEL, true);
  SetDlgItemText(IDC_LRT_CANCEL, write ? "Cancel Write" : "Cancel Read");
}

void CDimLampRuntime::OnRequestAll() { Start(false); }

void CDimLampRuntime::OnWriteAll() { Start(true); }

void CDimLampRuntime::OnRequestSelected() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  const int channel = m_selected.GetPos32();
  if (!sender || !GetSheetDevice(&code, &box) || channel < 1 || channel > std::min(ChannelCount(), kDimRows)) return;
  sender->RequestChannelLampRuntimes(code, box, channel, channel, nullptr, GetConnectionType());
}

void CDimLampRuntime::OnWriteSelected() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  const int channel = m_selected.GetPos32();
  if (!sender || !GetSheetDevice(&code, &box) || channel < 1 || channel > std::min(ChannelCount(), kDimRows)) return;
  int minutes = 0;
  if (!ReadRuntime(channel, &minutes)) return;
  if (sender->SetChannelLampRuntime(code, box, channel, channel, &minutes, GetConnectionType()))
    KeepAsWritten(IDC_LRT_RUNTIME_FIRST + channel - 1);
}

void CDimLampRuntime::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2 ||
      head.entity != 1 || head.parameter != kLampRuntime)
    return;
  const int last = std::min({head.last, ChannelCount(), kDimRows});
  for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
    unsigned minutes = 0;
    if (!devicereply::ReadValue(packet, devicereply::kValues + 3 * (channel - head.first), 3, &minutes)) break;
    CString text;
    text.Format("%u:%02u", minutes / 60, minutes % 60);
    SetDlgItemText(IDC_LRT_RUNTIME_FIRST + channel - 1, text);
    KeepAsDeviceValue(IDC_LRT_RUNTIME_FIRST + channel - 1);
  }
}
