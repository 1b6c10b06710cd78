/*
 * Shows and edits the emergency sensor number of each channel, starts a battery test and displays
 * its results and progress. On opening, a step timer can run a read sequence over the select
 * columns, of which Sensor Assign is the one that sends. The request buttons send straight away,
 * and the answers come back through OnPacket, which fills the rows. ReadSensor is the shared check
 * behind both write buttons and FindRefusedField, so what is refused on checking is also what is
 * not sent.
 */
#include "devicecfg/ui/DimBatteryTest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"

namespace {
const int kBatteryConnectionIds[] = {IDC_BAT_MESSAGES, IDC_BAT_CACHE, IDC_BAT_BASE_INTERFACE, IDC_BAT_CONNECTION_GROUP};
// The columns a sequence runs through, in order; only "Sensor Assign" sends.
const int kSequenceIds[] = {IDC_BAT_SELECT_RESULT_TIME, IDC_BAT_SELECT_RESULT_ID, IDC_BAT_SELECT_SENSOR};
// Must equal the number of entries in kSequenceIds, since m_column indexes that array up to this
// bound.
constexpr int kSequenceColumns = 3;
// The boxes that decide which buttons are offered.
const int kButtonStateIds[] = {IDC_BAT_SELECT_RESULT_TIME, IDC_BAT_SELECT_RESULT_ID, IDC_BAT_SELECT_SENSOR,
                               IDC_BAT_SELECT_PROGRESS_TIME};
constexpr int kEntityChannel = 1;
constexpr int kEmergencySensor = 19;
constexpr int kEntityBatteryTest = 14;
constexpr int kProgress = 0;
constexpr int kResults = 1;
// The longest test in minutes: 1092:15 is 1092 * 60 + 15 = 65535 and fits, 1092:16 does not.
constexpr int kMaxDuration = 0xFFFF;
}  // namespace

BEGIN_MESSAGE_MAP(CDimBatteryTest, CDimPage)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BAT_REQUEST_SELECTED, &CDimBatteryTest::OnRequestSelected)
ON_BN_CLICKED(IDC_BAT_REQUEST_ALL, &CDimBatteryTest::OnRequestAll)
ON_BN_CLICKED(IDC_BAT_WRITE_SELECTED, &CDimBatteryTest::OnWriteSelected)
ON_BN_CLICKED(IDC_BAT_WRITE_ALL, &CDimBatteryTest::OnWriteAll)
ON_BN_CLICKED(IDC_BAT_INITIATE, &CDimBatteryTest::OnInitiate)
ON_BN_CLICKED(IDC_BAT_REQUEST_RESULTS, &CDimBatteryTest::OnRequestResults)
ON_BN_CLICKED(IDC_BAT_REQUEST_PROGRESS, &CDimBatteryTest::OnRequestProgress)
END_MESSAGE_MAP()

CDimBatteryTest::CDimBatteryTest() : CDimPage((RegisterDimSetupDialogResources(), IDD_DIM_BATTERYTEST)) {
  m_messagesId = IDC_BAT_MESSAGES;
  m_cacheId = IDC_BAT_CACHE;
  m_writeButtons = {IDC_BAT_WRITE_SELECTED, IDC_BAT_WRITE_ALL};
  m_cancelButton = IDC_BAT_CANCEL;
}

CDimBatteryTest::~CDimBatteryTest() = default;

// Both numbers must convert and the text must end right after them, which %n checks by giving the
// offset where scanning stopped. "1:05" gives 65, "0:60" fails on the minutes, and "1:005" fails
// because %2d stops after two digits and leaves the 5. On failure *minutes is left untouched.
bool CDimBatteryTest::ParseTestTime(const char* text, int* minutes) {
  if (!text) return false;
  int hours = 0, mins = 0, used = 0;
  if (std::sscanf(text, "%d:%2d%n", &hours, &mins, &used) != 2 || text[used] != '\0') return false;
  if (hours < 0 || mins < 0 || mins >= 60) return false;
  // Widened before multiplying, as a large hour count times 60 would overflow an int.
  const long long total = static_cast<long long>(hours) * 60 + mins;
  if (total > kMaxDuration) return false;
  if (minutes) *minutes = static_cast<int>(total);
  return true;
}

// Capped at the rows the dialog has, so that first id + channel - 1 stays within a column's
// controls.
int CDimBatteryTest::Count() const { return std::min(ChannelCount(), kDimRows); }

// True means that there is a sender as well as a device, which is why callers use Sender() without
// checking it again.
bool CDimBatteryTest::Device(int* code, int* box) const { return Sender() && GetSheetDevice(code, box); }

BOOL CDimBatteryTest::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = Count();
  for (int row = 0; row < kDimRows; ++row) {
    const bool shown = row < count;
    for (int first : {IDC_BAT_RESULT_TIME_FIRST, IDC_BAT_RESULT_ID_FIRST, IDC_BAT_SENSOR_FIRST,
                      IDC_BAT_PROGRESS_TIME_FIRST, IDC_BAT_PROGRESS_ID_FIRST})
      ShowItem(first + row, shown);
    ShowItem(IDC_BAT_LABEL_FIRST + row, shown);
    if (!shown) continue;
    SetDlgItemText(IDC_BAT_RESULT_TIME_FIRST + row, "0:00");
    SetDlgItemText(IDC_BAT_PROGRESS_TIME_FIRST + row, "0:00");
    for (int first : {IDC_BAT_RESULT_ID_FIRST, IDC_BAT_SENSOR_FIRST, IDC_BAT_PROGRESS_ID_FIRST})
      SetDlgItemText(first + row, "0");
  }
  m_selected.SubclassDlgItem(IDC_BAT_SELECTED_SPIN, this);
  // The upper bound is at least 1, so a device with no channels still gets a valid range.
  m_selected.SetRange32(1, std::max(count, 1));
  m_selected.SetPos32(1);
  // With one channel or none there is nothing to choose, so the selector is locked.
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_BAT_SELECTED, false);
    EnableItem(IDC_BAT_REQUEST_ALL, false);
  }
  // "Sensor Assign" is the one column that can be chosen.
  for (int id : {IDC_BAT_SELECT_RESULT_TIME, IDC_BAT_SELECT_RESULT_ID, IDC_BAT_SELECT_PROGRESS_TIME,
                 IDC_BAT_SELECT_PROGRESS_ID}) {
    CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
    EnableItem(id, false);
  }
  CheckDlgButton(m_hWnd, IDC_BAT_SELECT_SENSOR, BST_CHECKED);
  // Ticked and locked, this box keeps the tick count in ApplyButtonState at 1, which is what the
  // Selected buttons need.
  EnableItem(IDC_BAT_SELECT_SENSOR, false);
  m_testId.SubclassDlgItem(IDC_BAT_TEST_ID_SPIN, this);
  // The test id is read back as a single byte in OnPacket, which matches this range.
  m_testId.SetRange32(0, 255);
  m_testId.SetPos32(2);
  SetDlgItemText(IDC_BAT_TEST_TIME, "0:30");
  SetDlgItemText(IDC_BAT_CANCEL, "Cancel Read");
  // The tests go as messages only: where the choice is offered it is shown, never changed.
  SetUpConnectionType(kBatteryConnectionIds, 4, false);
  for (int id : kBatteryConnectionIds) EnableItem(id, false);
  // Has to follow the ticks set above, because the starting column is found from them; with Sensor
  // Assign alone ticked it is column 2.
  ResetSequence();
  if (!IsAutoRead())
    EnableItem(IDC_BAT_CANCEL, false);
  else
    StartStepTimer(static_cast<UINT>(GetStepInterval()));
  ApplyButtonState();
  return TRUE;
}

void CDimBatteryTest::OnOK() { StopStepTimer(); }

void CDimBatteryTest::OnCancel() { StopStepTimer(); }

// Rewinds to the first ticked column. With none ticked m_column ends at kSequenceColumns, and the
// next timer tick goes straight to StopSequence.
void CDimBatteryTest::ResetSequence() {
  m_counter = 0;
  m_column = 0;
  while (m_column < kSequenceColumns && !IsChecked(kSequenceIds[m_column])) ++m_column;
}

// The Selected buttons act on a single column and need exactly one tick. Request All also wants
// more than one channel, as otherwise it would do the same as Request Selected.
void CDimBatteryTest::ApplyButtonState() {
  int ticked = 0;
  for (int id : kButtonStateIds) ticked += IsChecked(id) ? 1 : 0;
  EnableItem(IDC_BAT_REQUEST_SELECTED, ticked == 1);
  EnableItem(IDC_BAT_WRITE_SELECTED, ticked == 1);
  EnableItem(IDC_BAT_REQUEST_ALL, ticked >= 1 && Count() > 1);
  EnableItem(IDC_BAT_WRITE_ALL, ticked >= 1);
}

// A sending column takes two ticks. With 4 channels the first tick has c = 0, requests 1 to 4 and
// sets the counter to 4; the second finds c = 4, moves past the last column and stops the
// sequence.
void CDimBatteryTest::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int count = Count();
  if (m_column < kSequenceColumns) {
    const int c = m_counter++;
    if (c < count) {
      EnableItem(IDC_BAT_WRITE_ALL, false);
      int code = 0, box = 0;
      // Other columns send nothing and pass one row per tick.
      if (kSequenceIds[m_column] == IDC_BAT_SELECT_SENSOR) {
        if (Device(&code, &box))
          Sender()->RequestChannelEmergencySensor(code, box, 1, count, nullptr, GetConnectionType());
        // Set even when there was no device to ask, so the sequence moves on instead of trying
        // again.
        m_counter = count;
      }
      return;
    }
    m_counter = 0;
    ++m_column;
    while (m_column < kSequenceColumns && !IsChecked(kSequenceIds[m_column])) ++m_column;
    if (m_column < kSequenceColumns) return;
  }
  StopSequence();
}

void CDimBatteryTest::StopSequence() {
  StopStepTimer();
  ResetSequence();
  EnableItem(IDC_BAT_REQUEST_ALL, true);
  EnableItem(IDC_BAT_WRITE_ALL, true);
  // Runs last so that its rules decide the final state: on a device with one channel it switches
  // Request All off again.
  ApplyButtonState();
}

// Requires a digit first, because strtoul would also accept blanks and a sign and turn "-1" into a
// huge number. An empty box, "12a" and "70000" all return false. A null value pointer just asks
// whether the text is valid.
bool CDimBatteryTest::ReadSensor(int channel, int* value) const {
  const CString text = GetDlgItemText(IDC_BAT_SENSOR_FIRST + channel - 1);
  const char* s = text.GetString();
  if (!s || *s < '0' || *s > '9') return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s, &end, 10);
  // A number wider than the value's 16 bits is not one the device can hold.
  if (*end != '\0' || v > 0xFFFF) return false;
  if (value) *value = static_cast<int>(v);
  return true;
}

bool CDimBatteryTest::FindRefusedField(FieldRefusal* refusal) {
  if (CDimPage::FindRefusedField(refusal)) return true;
  // Write Selected sends one row, so just that row is checked; for another button or on closing,
  // every channel has to read.
  const bool one = CheckingButton() == IDC_BAT_WRITE_SELECTED;
  for (int channel = 1; channel <= Count(); ++channel) {
    if ((one && channel != m_selected.GetPos32()) || ReadSensor(channel, nullptr)) continue;
    if (refusal) {
      *refusal = FieldRefusal();
      // Row controls are numbered from zero and channels from one, hence the - 1.
      refusal->control = ::GetDlgItem(m_hWnd, IDC_BAT_SENSOR_FIRST + channel - 1);
      refusal->field = CString::Formatted("Sensor Assign of channel %d", channel);
      refusal->takes = "0 to 65535";
    }
    return true;
  }
  return false;
}

void CDimBatteryTest::OnRequestSelected() {
  int code = 0, box = 0;
  const int channel = m_selected.GetPos32();
  if (!IsChecked(IDC_BAT_SELECT_SENSOR) || channel < 1 || channel > Count() || !Device(&code, &box)) return;
  Sender()->RequestChannelEmergencySensor(code, box, channel, channel, nullptr, GetConnectionType());
}

// One message covers the whole channel range, so this sends directly and does not start the step
// timer.
void CDimBatteryTest::OnRequestAll() {
  ResetSequence();
  int code = 0, box = 0;
  if (!IsChecked(IDC_BAT_SELECT_SENSOR) || Count() < 1 || !Device(&code, &box)) return;
  Sender()->RequestChannelEmergencySensor(code, box, 1, Count(), nullptr, GetConnectionType());
}

void CDimBatteryTest::OnWriteSelected() {
  int code = 0, box = 0, value = 0;
  const int channel = m_selected.GetPos32();
  // The tests run left to right, so the channel is known to have a row before its text is read,
  // and nothing is sent if the text is no valid number.
  if (!IsChecked(IDC_BAT_SELECT_SENSOR) || channel < 1 || channel > Count() || !ReadSensor(channel, &value) ||
      !Device(&code, &box))
    return;
  Sender()->SetChannelEmergencySensor(code, box, channel, channel, &value, GetConnectionType());
}

void CDimBatteryTest::OnWriteAll() {
  const int count = Count();
  int code = 0, box = 0;
  if (!IsChecked(IDC_BAT_SELECT_SENSOR) || count < 1 || !Device(&code, &box)) return;
  // The values are gathered before anything is sent: one unreadable row cancels the write for all
  // channels. Channel 1 is at index 0.
  std::vector<int> values(static_cast<size_t>(count));
  for (int channel = 1; channel <= count; ++channel)
    if (!ReadSensor(channel, &values[static_cast<size_t>(channel - 1)])) return;
  Sender()->SetChannelEmergencySensor(code, box, 1, count, values.data(), GetConnectionType());
}

void CDimBatteryTest::OnInitiate() {
  int minutes = 0;
  // An unreadable time is reported to the user and no test is started.
  if (!ParseTestTime(GetDlgItemText(IDC_BAT_TEST_TIME).GetString(), &minutes)) {
    MessageBox(m_hWnd, "Error in time string\r\nShould be hours:minutes", GetMessageBoxAppName().GetString(),
               MB_OK | MB_ICONERROR);
    return;
  }
  int code = 0, box = 0;
  if (Device(&code, &box)) Sender()->InitiateBatteryTest(code, box, m_testId.GetPos32(), minutes);
}

// Just sends the request; the rows change when OnPacket receives the reply.
void CDimBatteryTest::OnRequestResults() {
  int code = 0, box = 0;
  if (Count() >= 1 && Device(&code, &box)) Sender()->RequestBatteryTestResults(code, box, 1, Count());
}

void CDimBatteryTest::OnRequestProgress() {
  int code = 0, box = 0;
  if (Count() >= 1 && Device(&code, &box)) Sender()->RequestBatteryTestProgress(code, box, 1, Count());
}

// Accepts two reply shapes from the sheet's device: test results or progress, with a time byte and
// an id byte per channel, and sensor assignments, with a 16-bit value per channel. Other packets
// are ignored.
void CDimBatteryTest::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head)) return;
  // Channels beyond the rows shown are dropped.
  const int last = std::min(head.last, Count());
  if (head.opcode == devicereply::kStatusReply && head.status == 0 && head.entity == kEntityBatteryTest &&
      (head.parameter == kProgress || head.parameter == kResults)) {
    const bool results = head.parameter == kResults;
    const int timeFirst = results ? IDC_BAT_RESULT_TIME_FIRST : IDC_BAT_PROGRESS_TIME_FIRST;
    const int idFirst = results ? IDC_BAT_RESULT_ID_FIRST : IDC_BAT_PROGRESS_ID_FIRST;
    for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
      unsigned time = 0, testId = 0;
      // The offset counts from the reply's own first channel, even when the loop starts later. In
      // a reply that begins at channel 2, channel 3 has its time at kValues + 2 and its id at
      // kValues + 3.
      const int offset = devicereply::kValues + 2 * (channel - head.first);
      // A packet that ends early leaves the remaining rows as they were.
      if (!devicereply::ReadValue(packet, offset, 1, &time) || !devicereply::ReadValue(packet, offset + 1, 1, &testId))
        break;
      CString text;
      // The byte is in minutes, so 90 is shown as 1:30.
      text.Format("%u:%02u", time / 60, time % 60);
      SetDlgItemText(timeFirst + channel - 1, text);
      SetDlgItemInt(idFirst + channel - 1, static_cast<int>(testId));
    }
    return;
  }
  if (head.opcode == devicereply::kParameterReply && head.status == 2 && head.entity == kEntityChannel &&
      head.parameter == kEmergencySensor) {
    for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
      unsigned sensor = 0;
      if (!devicereply::ReadValue(packet, devicereply::kValues + 2 * (channel - head.first), 2, &sensor)) break;
      SetDlgItemInt(IDC_BAT_SENSOR_FIRST + channel - 1, static_cast<int>(sensor));
    }
  }
}
