/*
 * Shows channel levels on vertical sliders and sends a new level when a slider moves. A step timer
 * asks for the whole channel range in one request, and ShowLevel puts the answers on the sliders,
 * whether they come from OnPacket or from a cached read. m_deviceLevel remembers the raw level
 * last read or sent for a channel, so that converting to percent and back need not alter it. The
 * timer stops when the page loses activation and may start again when it returns.
 */
#include "devicecfg/ui/DimChLevel.h"

#include <algorithm>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "project/LevelConversion.h"

namespace {
// Delay before the first read after the dialog opens; later starts of the timer use the sheet's
// step interval.
constexpr UINT kOpeningInterval = 1000;
const int kLevelConnectionIds[] = {IDC_CHL_CONNECTION_GROUP, IDC_CHL_MESSAGES, IDC_CHL_BASE_INTERFACE, IDC_CHL_CACHE};
}  // namespace

BEGIN_MESSAGE_MAP(CDimChLevel, CDimPage)
ON_WM_TIMER()
ON_WM_VSCROLL()
ON_BN_CLICKED(IDC_CHL_REQUEST_SELECTED, &CDimChLevel::OnRequestSelected)
ON_BN_CLICKED(IDC_CHL_REQUEST_ALL, &CDimChLevel::OnRequestAll)
END_MESSAGE_MAP()

CDimChLevel::CDimChLevel() : CDimPage((RegisterDimDialogResources(), IDD_DIM_CHLEVEL)) {
  m_messagesId = IDC_CHL_MESSAGES;
  m_cacheId = IDC_CHL_CACHE;
}

CDimChLevel::~CDimChLevel() = default;

// Channel numbers come from packets and control ids, so one without a slider gives null for the
// caller to test.
CSliderCtrl* CDimChLevel::Slider(int channel) {
  return channel >= 1 && channel <= kDimRows ? &m_sliders[channel - 1] : nullptr;
}

int CDimChLevel::SelectedChannel() const { return m_hWnd ? m_selected.GetPos32() : 1; }

BOOL CDimChLevel::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = ChannelCount();
  for (int row = 0; row < kDimRows; ++row) {
    // Hidden rows are attached too, so a pointer from Slider always refers to a real control once
    // the dialog is open.
    m_sliders[row].SubclassDlgItem(IDC_CHL_SLIDER_FIRST + row, this);
    m_sliders[row].SetRange(0, 100, TRUE);
    m_sliders[row].SetPageSize(10);
    const bool shown = row < count;
    for (int id : {IDC_CHL_SLIDER_FIRST + row, IDC_CHL_PERCENT_FIRST + row, IDC_CHL_LABEL_FIRST + row})
      ShowItem(id, shown);
    // Agrees with the slider's starting position 0, which is the top and stands for 100 percent.
    if (shown) SetDlgItemInt(IDC_CHL_PERCENT_FIRST + row, 100);
  }
  m_selected.SubclassDlgItem(IDC_CHL_SELECTED_SPIN, this);
  m_selected.SetRange32(1, std::max(count, 1));
  m_selected.SetPos32(1);
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_CHL_SELECTED, false);
    EnableItem(IDC_CHL_REQUEST_ALL, false);
  }
  m_counter = 0;
  if (IsAutoRead() || !Sheet()) StartStepTimer(kOpeningInterval);
  // The write buttons stay off because a level goes out as soon as its slider moves.
  EnableItem(IDC_CHL_WRITE_SELECTED, false);
  EnableItem(IDC_CHL_WRITE_ALL, false);
  SetUpConnectionType(kLevelConnectionIds, 4, true);
  return TRUE;
}

void CDimChLevel::OnOK() { StopStepTimer(); }

void CDimChLevel::OnCancel() { StopStepTimer(); }

// The counter is not rewound: a read that was cut short is sent now, while after a finished one
// the first tick just stops the timer. Right after OnInitDialog the opening timer is already
// running and keeps its longer delay.
BOOL CDimChLevel::OnSetActive() {
  if (!IsStepping() && (!Sheet() || IsAutoRead() || m_userStarted)) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return CDimPage::OnSetActive();
}

BOOL CDimChLevel::OnKillActive() {
  StopStepTimer();
  return CDimPage::OnKillActive();
}

void CDimChLevel::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int count = ChannelCount();
  // The increment leaves m_counter at the one-based first channel to ask for: with 4 channels, c =
  // 0 requests 1 to 4. The counter then jumps to 4, and the next tick stops the timer.
  const int c = m_counter++;
  int code = 0, box = 0;
  if (c < count && GetSheetDevice(&code, &box)) {
    if (CVarnetPacketSender* sender = Sender())
      sender->RequestChannelLevels(code, box, m_counter, count, nullptr, nullptr, GetConnectionType());
    m_counter = count;
  } else {
    StopStepTimer();
  }
}

void CDimChLevel::OnRequestSelected() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender) return;
  const int channel = SelectedChannel();
  int level = 0;
  sender->RequestChannelLevel(code, box, channel, &level, nullptr, GetConnectionType());
  // In cache mode the level is taken from the call itself and shown at once; in message mode it
  // arrives later through OnPacket.
  if (IsChecked(IDC_CHL_CACHE) && !IsChecked(IDC_CHL_MESSAGES)) ShowLevel(channel, level);
}

void CDimChLevel::OnRequestAll() {
  m_counter = 0;
  if (!IsStepping()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  // Lets OnSetActive start the timer again even when automatic reading is off.
  m_userStarted = true;
}

void CDimChLevel::OnVScroll(UINT /*code*/, UINT /*pos*/, CWnd* bar) {
  if (!bar) return;
  // A scroll from a control outside the slider ids maps to no slider and is dropped below.
  const int channel = bar->GetDlgCtrlID() - (IDC_CHL_SLIDER_FIRST - 1);
  CSliderCtrl* slider = Slider(channel);
  if (!slider) return;
  // Full at the top: the slider's position is 100 minus the percent. A
  // thumb left where the level read put it sends that level itself.
  const int percent = 100 - slider->GetPos();
  // A reference into the array, so the remembered level changes just when the send succeeds.
  int& known = m_deviceLevel[channel - 1];
  const int level = LevelKeepingPercent(known, percent);
  int code = 0, box = 0;
  if (GetSheetDevice(&code, &box)) {
    if (CVarnetPacketSender* sender = Sender();
        sender && sender->SetPhysicalChannelLevel(code, box, channel, level, GetConnectionType()))
      known = level;
    m_selected.SetPos32(channel);
  }
  SetDlgItemInt(IDC_CHL_PERCENT_FIRST + channel - 1, percent);
}

void CDimChLevel::ShowLevel(int channel, int level) {
  // Only the rows the device has; anything else in a reply is not ours to show.
  CSliderCtrl* slider = Slider(channel);
  if (!slider || channel > ChannelCount()) return;
  // A slider moved since the levels were asked for has sent its level: an
  // answer to that older request does not put it back.
  if (IsLateFor(IDC_CHL_SLIDER_FIRST + channel - 1)) return;
  // The inverse of what a slider sends: a level set to N % shows N % again.
  m_deviceLevel[channel - 1] = level;
  // A level of 70 percent puts the thumb at position 30.
  slider->SetPos(100 - LevelToPercent(level));
  SetDlgItemInt(IDC_CHL_PERCENT_FIRST + channel - 1, LevelToPercent(level));
}

void CDimChLevel::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet || !IsChecked(IDC_CHL_MESSAGES)) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box)) return;
  if (packet[0] == 0x5C) {
    // This short form carries one channel and its level in bytes 4 and 5. It holds just the low
    // byte of the box number, so box 300 is compared as 44.
    if (packet[1] == code && packet[2] == (box & 0xFF) && packet[3] == 0x90) ShowLevel(packet[4], packet[5]);
    return;
  }
  if (!devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kStatusReply || head.status != 0 ||
      head.entity != 1 || head.parameter != 1)
    return;
  // Sounds once per accepted range reply, not once per channel.
  Beep(3000, 10);
  // Every channel of a range reply, each level byte inside the packet.
  for (int channel = head.first; channel <= head.last; ++channel) {
    unsigned level = 0;
    // One byte per channel: in a reply starting at channel 3, channel 5 is at kValues + 2.
    // ShowLevel ignores channels the device does not have.
    if (!devicereply::ReadValue(packet, devicereply::kValues + channel - head.first, 1, &level)) break;
    ShowLevel(channel, static_cast<int>(level));
  }
}
