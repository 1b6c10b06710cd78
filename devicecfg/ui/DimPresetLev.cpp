/*
 * Edits the levels of one preset, a percent per channel, and the device's maximum preset. Each row
 * remembers the raw level and the text shown for it, so that a row left alone goes back with its
 * exact level and not one converted from a percent. Replies and successful writes both pass
 * through ShowDeviceLevel before the base class records the value as confirmed or as written. The
 * step timer requests all channels once after opening; later passes send nothing. Writes to
 * several channels are all or nothing: one unreadable row stops them.
 */
#include "devicecfg/ui/DimPresetLev.h"

#include <algorithm>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "platform/framework/MessageBoxDialog.h"
#include "project/LevelConversion.h"

namespace {
const int kConnectionIds[] = {IDC_PRL_MESSAGES, IDC_PRL_CACHE, IDC_PRL_BASE_INTERFACE, IDC_PRL_CONNECTION_GROUP};
constexpr int kEntityBox = 0;
constexpr int kEntityPresets = 3;
constexpr int kPresetLevel = 3;
constexpr int kMaximumPreset = 34;
// The value GetConnectionType gives for "Messages"; SendLevels uses it to choose its message.
constexpr int kConnectionMessages = 2;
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
  m_writeButtons = {IDC_PRL_WRITE_SELECTED, IDC_PRL_WRITE_ALL, IDC_PRL_MAX_WRITE};
  m_cancelButton = IDC_PRL_CANCEL;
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
  // With one channel or none there is nothing to select, and requesting all would add nothing to
  // requesting the selected one.
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_PRL_SELECTED, false);
    EnableItem(IDC_PRL_REQUEST_ALL, false);
  }
  m_preset.SubclassDlgItem(IDC_PRL_PRESET_SPIN, this);
  m_preset.SetRange32(1, 12);
  m_preset.SetPos32(1);
  m_maxPreset.SubclassDlgItem(IDC_PRL_MAX_PRESET_SPIN, this);
  // The upper bound is the largest number that fits the two bytes OnPacket reads for this value.
  m_maxPreset.SetRange32(1, 65535);
  m_maxPreset.SetPos32(8);
  // Ticked and then disabled, so the user cannot untick it and the checks in the two "selected"
  // handlers hold.
  CheckDlgButton(m_hWnd, IDC_PRL_SELECT_LEVELS, BST_CHECKED);
  EnableItem(IDC_PRL_SELECT_LEVELS, false);
  SetDlgItemText(IDC_PRL_CANCEL, "Cancel Read");
  SetUpConnectionType(kConnectionIds, 4, false);
  m_counter = 0;
  m_passes = 0;
  // StartStepTimer enables the cancel button itself, so only the case without a start needs it
  // disabled here.
  if (!IsAutoRead() || IsStepping())
    EnableItem(IDC_PRL_CANCEL, false);
  else
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
  std::vector<int> edits;
  for (int row = 0; row < count && row < kDimRows; ++row) {
    // -1 means the device has not yet told this row's level. Until it does, LevelToWrite reads the
    // text, so an untouched "100%" is written as 100 percent.
    m_deviceLevel[row] = -1;
    m_shownText[row] = "100%";
    SetDlgItemText(IDC_PRL_LEVEL_FIRST + row, m_shownText[row]);
    edits.push_back(IDC_PRL_LEVEL_FIRST + row);
  }
  // Comes after the texts are set, so that the initial "100%" does not count as typed.
  TrackDeviceValues(edits);
  return TRUE;
}

void CDimPresetLev::OnOK() { StopStepTimer(); }

void CDimPresetLev::OnCancel() { StopStepTimer(); }

// Coming back to the page restarts the timer, but once a pass has ended m_passes is above 0 and
// OnTimer sends no further request, so returning does not read the levels again.
BOOL CDimPresetLev::OnSetActive() {
  if (!IsStepping() && (!Sheet() || IsAutoRead())) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return CDimPage::OnSetActive();
}

BOOL CDimPresetLev::OnKillActive() {
  // Stops the timer only, not the sequence: m_counter and m_passes stay, so a page left before its
  // first tick still sends its request when it is shown again.
  StopStepTimer();
  return CDimPage::OnKillActive();
}

void CDimPresetLev::OnTimer(UINT_PTR id) {
  if (id != kStepTimer || !m_hWnd) return;
  const int count = ChannelCount();
  // On the first pass with 4 channels, tick one has c = 0, requests channels 1 to 4 and moves the
  // counter to 4; tick two has c = 4 and ends the pass. On later passes the ticks only count up to
  // 4 before the end. Without a device the count is 0, and the first tick ends the pass.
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
  StopSequence();
}

// Reached from the end of a pass, from the cancel button and from StopSteps. Raising m_passes
// means that a cancel before the first tick also gives up the automatic request.
void CDimPresetLev::StopSequence() {
  StopStepTimer();
  m_counter = 0;
  ++m_passes;
  EnableItem(IDC_PRL_REQUEST_ALL, true);
  EnableItem(IDC_PRL_WRITE_ALL, true);
}

// Compares the text itself, so "50" typed over "50%" counts as a change.
std::vector<int> CDimPresetLev::UnwrittenChannels() const {
  std::vector<int> channels;
  if (!m_hWnd) return channels;
  const int count = std::min(ChannelCount(), kDimRows);
  for (int channel = 1; channel <= count; ++channel)
    if (GetDlgItemText(IDC_PRL_LEVEL_FIRST + channel - 1) != m_shownText[channel - 1])
      channels.push_back(channel);
  return channels;
}

// Gives the level to send for a row, or false, with *level untouched, when the text does not read
// as a percent. A level read from the device is one byte with 256 possible values, while 0 to 100
// percent has only 101, so several levels must share a percent; converting an untouched row back
// could change its level.
bool CDimPresetLev::LevelToWrite(int channel, int* level) const {
  const int id = IDC_PRL_LEVEL_FIRST + channel - 1;
  const CString text = GetDlgItemText(id);
  const int known = m_deviceLevel[channel - 1];
  // Left as shown, the level goes back as the device holds it; typed (even
  // the same text again), it is the percent typed.
  const bool typed = ::SendMessage(::GetDlgItem(m_hWnd, id), EM_GETMODIFY, 0, 0) != 0;
  // All three conditions are needed: a level from the device, no typing, and the very text shown
  // for that level.
  if (known >= 0 && !typed && text == m_shownText[channel - 1]) {
    *level = known;
    return true;
  }
  int percent = 0;
  if (!ReadPercentText(text, &percent)) return false;
  *level = PercentToLevel(percent);
  return true;
}

// Reports the first row that cannot be sent, after the refusals of the base class. With channel 3
// selected and bad text in row 5, "Write Selected" goes ahead, while "Write All" and closing are
// refused at channel 5. A null refusal asks only whether there is one.
bool CDimPresetLev::FindRefusedField(FieldRefusal* refusal) {
  if (CDimPage::FindRefusedField(refusal)) return true;
  if (!m_hWnd) return false;
  // Write Selected sends the selected channel only; the other buttons and
  // the sheet's write on closing send every channel.
  const int checking = CheckingButton();
  // This button sends the maximum preset alone, so a bad level must not hold it up.
  if (checking == IDC_PRL_MAX_WRITE) return false;
  const int count = std::min(ChannelCount(), kDimRows);
  for (int channel = 1; channel <= count; ++channel) {
    int level = 0;
    if ((checking == IDC_PRL_WRITE_SELECTED && channel != m_selected.GetPos32()) || LevelToWrite(channel, &level))
      continue;
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = ::GetDlgItem(m_hWnd, IDC_PRL_LEVEL_FIRST + channel - 1);
      refusal->field = CString::Formatted("level of channel %d", channel);
      refusal->form = "a percent it can take";
      refusal->takes = "0% to 100%";
    }
    return true;
  }
  return false;
}

// On failure it tells the user and returns false, and the callers then leave without marking any
// row, so the typed values still count as unwritten.
bool CDimPresetLev::SendLevels(CVarnetPacketSender* sender, int code, int box, int first, int last,
                               const int* levels) {
  const int connection = GetConnectionType();
  if (sender->SetPresetLevels(code, box, first, last, m_preset.GetPos32(), levels, connection)) return true;
  AfxMessageBox(connection != kConnectionMessages
                    ? "Preset levels are written only through \"Messages\": nothing was written."
                    : "The preset levels could not be sent: nothing was written.",
                MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// Puts level, remembered text and edit in step. Setting the text also clears the edit's modified
// flag, which makes the row untouched for LevelToWrite.
void CDimPresetLev::ShowDeviceLevel(int channel, int level) {
  if (channel < 1 || channel > kDimRows) return;
  m_deviceLevel[channel - 1] = level;
  m_shownText[channel - 1].Format("%d%%", LevelToPercent(level));
  SetDlgItemText(IDC_PRL_LEVEL_FIRST + channel - 1, m_shownText[channel - 1]);
}

// Appends in channel order, so channel n is at index n - 1 if the vector comes in empty. After a
// false return it may hold the first few levels and must not be sent.
bool CDimPresetLev::LevelsToWrite(std::vector<int>* levels) const {
  const int count = std::min(ChannelCount(), kDimRows);
  for (int channel = 1; channel <= count; ++channel) {
    int level = 0;
    if (!LevelToWrite(channel, &level)) return false;
    levels->push_back(level);
  }
  return true;
}

bool CDimPresetLev::WriteUnwritten() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!m_hWnd || !sender || !GetSheetDevice(&code, &box)) return false;
  std::vector<int> levels;
  if (!LevelsToWrite(&levels) || levels.empty()) return false;
  const int count = static_cast<int>(levels.size());
  // Sends every row, changed or not, as one range starting at channel 1.
  if (!SendLevels(sender, code, box, 1, count, levels.data())) return false;
  for (int channel = 1; channel <= count; ++channel) {
    // Must come before KeepAsWritten, which records the text shown. A typed "50" first becomes
    // text with a percent sign, as a reply would show it; recorded as "50", it would not match the
    // reply and would be reported as not taken.
    ShowDeviceLevel(channel, levels[static_cast<size_t>(channel - 1)]);
    KeepAsWritten(IDC_PRL_LEVEL_FIRST + channel - 1);
  }
  // Read back, for the sheet to see what the device took.
  sender->RequestPresetLevels(code, box, 1, count, m_preset.GetPos32(), nullptr, GetConnectionType());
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
  // The spin runs to kDimRows whatever the device has, so it can name a channel that does not
  // exist there.
  if (channel < 1 || channel > std::min(ChannelCount(), kDimRows)) return;
  // The button's check has refused a level that does not read.
  int level = 0;
  if (!LevelToWrite(channel, &level)) return;
  if (!SendLevels(sender, code, box, channel, channel, &level)) return;
  // Same order as in WriteUnwritten: the row is shown in its final form, then recorded as written.
  ShowDeviceLevel(channel, level);
  KeepAsWritten(IDC_PRL_LEVEL_FIRST + channel - 1);
}

void CDimPresetLev::OnWriteAll() {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!GetSheetDevice(&code, &box) || !sender) return;
  const int count = std::min(ChannelCount(), kDimRows);
  std::vector<int> levels;
  // One edit that holds no level stops the whole write (the button's check
  // has said which): nothing goes out.
  if (!LevelsToWrite(&levels) || levels.empty()) return;
  if (!SendLevels(sender, code, box, 1, count, levels.data())) return;
  for (int channel = 1; channel <= count; ++channel) {
    ShowDeviceLevel(channel, levels[static_cast<size_t>(channel - 1)]);
    KeepAsWritten(IDC_PRL_LEVEL_FIRST + channel - 1);
  }
}

void CDimPresetLev::OnMaxRequest() {
  int code = 0, box = 0;
  // The maximum preset is not among the tracked controls: it neither counts as unwritten nor waits
  // for a reading back.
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
  // Several devices can answer on the same connection, so a packet from another one is dropped
  // before its contents are looked at.
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2) return;
  if (head.entity == kEntityPresets && head.parameter == kPresetLevel) {
    // Only the rows the device has, and only levels inside the packet.
    const int last = std::min({head.last, ChannelCount(), kDimRows});
    // Starts at 1 even if the reply names a lower first channel; the offset below is still counted
    // from head.first.
    for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
      unsigned level = 0;
      // The levels are single bytes in channel order, two bytes past kValues. With head.first = 3,
      // channel 5 is at kValues + 4. A reply cut short ends the loop, and the rows already read
      // keep their new levels.
      if (!devicereply::ReadValue(packet, devicereply::kValues + 2 + channel - head.first, 1, &level)) break;
      ShowDeviceLevel(channel, static_cast<int>(level));
      // Runs after the row shows the reply, so a waiting write is compared with the device's own
      // level.
      KeepAsDeviceValue(IDC_PRL_LEVEL_FIRST + channel - 1);
    }
  } else if (head.entity == kEntityBox && head.parameter == kMaximumPreset) {
    unsigned value = 0;
    if (devicereply::ReadValue(packet, devicereply::kValues, 2, &value)) m_maxPreset.SetPos32(static_cast<int>(value));
  }
}
