#include "devicecfg/ui/DimPresetLev.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"
#include "project/LevelConversion.h"

namespace {
const int kConnectionIds[] = {IDC_PRL_MESSAGES, IDC_PRL_CACHE, IDC_PRL_BASE_INTERFACE, IDC_PRL_CONNECTION_GROUP};
constexpr int kEntityBox = 0;
constexpr int kEntityPresets = 3;
constexpr int kPresetLevel = 3;
constexpr int kMaximumPreset = 34;
}  // namespace

BEGIN_MESSAGE_MAP(CDimPresetLev, CDimPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_PRL_REQUEST_SELECTED, &CDimPresetLev::OnRequestSelected)
ON_BN_CLICKED(IDC_PRL_REQUEST_ALL, &CDimPresetLev::OnRequestAll)
ON_BN_CLICKED(IDC_PRL_WRITE_SELECTED, &CDimPresetLev::OnWriteSelected)
ON_BN_CLICKED(IDC_PRL_WRITE_ALL, &CDimPresetLev::OnWriteAll)
ON_BN_CLICKED(IDC_PRL_MAX_REQUEST, &CDimPresetLev::OnMaxRequest)
ON_BN_CLICKED(IDC_PRL_MAX_WRITE, &CDimPresetLev::OnMaxWrite)
END_MESSAGE_MAP()

CDimPresetLev::CDimPresetLev() : CDimPage((RegisterDimDialogResources(), IDD_DIM_PRESETLEV)) {
  m_messagesId = IDC_PRL_MESSAGES;
  m_cacheId = IDC_PRL_CACHE;
}

CDimPresetLev::~CDimPresetLev() = default;

BOOL CDimPresetLev::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = ChannelCount();
  for (int row = 0; row < kDimRows; ++row) {
    ShowItem(IDC_PRL_LEVEL_FIRST + row, row < count);
    ShowItem(IDC_PRL_LABEL_FIRST + row, row < count);
  }
  m_selected.SubclassDlgItem(IDC_PRL_SELECTED_SPIN, this);
  m_selected.SetRange32(1, kDimRows);
  m_selected.SetPos32(1);
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_PRL_SELECTED, false);
    EnableItem(IDC_PRL_REQUEST_ALL, false);
  }
  m_preset.SubclassDlgItem(IDC_PRL_PRESET_SPIN, this);
  m_preset.SetRange32(1, 12);
  m_preset.SetPos32(1);
  m_maxPreset.SubclassDlgItem(IDC_PRL_MAX_PRESET_SPIN, this);
  m_maxPreset.SetRange32(1, 65535);
  m_maxPreset.SetPos32(8);
  CheckDlgButton(m_hWnd, IDC_PRL_SELECT_LEVELS, BST_CHECKED);
  EnableItem(IDC_PRL_SELECT_LEVELS, false);
  SetDlgItemText(IDC_PRL_CANCEL, "Cancel Read");
  SetUpConnectionType(kConnectionIds, 4, false);
  m_counter = 0;
  m_passes = 0;
  if (!IsAutoRead() || IsStepping())
    EnableItem(IDC_PRL_CANCEL, false);
  else
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
  for (int row = 0; row < count && row < kDimRows; ++row) SetDlgItemText(IDC_PRL_LEVEL_FIRST + row, "100%");
  return TRUE;
}

void CDimPresetLev::OnOK() { StopStepTimer(); }

void CDimPresetLev::OnCancel() { StopStepTimer(); }

BOOL CDimPresetLev::OnSetActive() {
  if (!IsStepping() && (!Sheet() || IsAutoRead())) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return CDimPage::OnSetActive();
}

BOOL CDimPresetLev::OnKillActive() {
  StopStepTimer();
  return CDimPage::OnKillActive();
}

void CDimPresetLev::OnTimer(UINT_PTR id) {
  if (id != kStepTimer || !m_hWnd) return;
  const int count = ChannelCount();
  const int c = m_counter++;
  if (c < count) {
    EnableItem(IDC_PRL_WRITE_ALL, false);
    int code = 0, box = 0;
    if (GetSheetDevice(&code, &box) && m_passes == 0) {
      if (CVarnetPacketSender* sender = Sender())
        sender->RequestPresetLevels(code, box, 1, count, m_preset.GetPos32(), nullptr, GetConnectionType());
      m_counter = count;
    }
    return;
  }
  m_counter = 0;
  ++m_passes;
  StopStepTimer();
  EnableItem(IDC_PRL_REQUEST_ALL, true);
  EnableItem(IDC_PRL_WRITE_ALL, true);
  EnableItem(IDC_PRL_CANCEL, false);
}

bool CDimPresetLev::ReadPercent(int channel, bool needPercentSign, int* percent) const {
  const CString text = GetDlgItemText(IDC_PRL_LEVEL_FIRST + channel - 1);
  int value = 0;
  char sign = 0;
  const int read = std::sscanf(text.GetString(), "%d%c", &value, &sign);
  if (read < 1 || (needPercentSign && (read < 2 || sign != '%'))) return false;
  // A level travels in one byte: a percent outside 0..100 is not a level.
  if (value < 0 || value > 100) return false;
  if (percent) *percent = value;
  return true;
}

void CDimPresetLev::OnRequestSelected() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender || !IsChecked(IDC_PRL_SELECT_LEVELS)) return;
  const int channel = m_selected.GetPos32();
  sender->RequestPresetLevels(code, box, channel, channel, m_preset.GetPos32(), nullptr, GetConnectionType());
}

void CDimPresetLev::OnRequestAll() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender) return;
  sender->RequestPresetLevels(code, box, 1, ChannelCount(), m_preset.GetPos32(), nullptr, GetConnectionType());
}

void CDimPresetLev::OnWriteSelected() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender || !IsChecked(IDC_PRL_SELECT_LEVELS)) return;
  const int channel = m_selected.GetPos32();
  int percent = 0;
  if (channel < 1 || channel > ChannelCount() || !ReadPercent(channel, false, &percent)) return;
  const int level = PercentToLevel(percent);
  sender->SetPresetLevels(code, box, channel, channel, m_preset.GetPos32(), &level, GetConnectionType());
}

void CDimPresetLev::OnWriteAll() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender) return;
  const int count = std::min(ChannelCount(), kDimRows);
  std::vector<int> levels;
  for (int channel = 1; channel <= count; ++channel) {
    int percent = 0;
    if (!ReadPercent(channel, true, &percent)) return;  // nothing is sent
    levels.push_back(PercentToLevel(percent));
  }
  if (levels.empty()) return;
  sender->SetPresetLevels(code, box, 1, count, m_preset.GetPos32(), levels.data(), GetConnectionType());
}

void CDimPresetLev::OnMaxRequest() {
  int code = 0, box = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
    sender->RequestMaximumPreset(code, box);
}

void CDimPresetLev::OnMaxWrite() {
  int code = 0, box = 0;
  if (CVarnetPacketSender* sender = Sender(); sender && GetSheetDevice(&code, &box))
    sender->SetMaximumPreset(code, box, m_maxPreset.GetPos32());
}

void CDimPresetLev::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2) return;
  if (head.entity == kEntityPresets && head.parameter == kPresetLevel) {
    // Only the rows the device has, and only levels inside the packet.
    const int last = std::min({head.last, ChannelCount(), kDimRows});
    for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
      unsigned level = 0;
      if (!devicereply::ReadValue(packet, devicereply::kValues + 2 + channel - head.first, 1, &level)) break;
      CString text;
      text.Format("%d%%", LevelToPercent(static_cast<int>(level)));
      SetDlgItemText(IDC_PRL_LEVEL_FIRST + channel - 1, text);
    }
  } else if (head.entity == kEntityBox && head.parameter == kMaximumPreset) {
    unsigned value = 0;
    if (devicereply::ReadValue(packet, devicereply::kValues, 2, &value)) m_maxPreset.SetPos32(static_cast<int>(value));
  }
}
