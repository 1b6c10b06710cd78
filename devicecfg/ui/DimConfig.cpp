/*
 * Reads and writes a grid of channel settings, six columns by up to twelve channels. kColumnTable
 * ties a column to its controls, its parameter number in replies and its width in bytes. A
 * sequence driven by the step timer sends one column at a time, reading or writing according to
 * m_write. InSequence chooses the columns: normally the ticked ones, but on closing those in
 * m_closeColumns, which are written and then read back. OnPacket fills the cells from replies.
 */
#include "devicecfg/ui/DimConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceReply.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "project/OptKRN.h"

namespace {
const int kConfigConnectionIds[] = {IDC_CFG_MESSAGES, IDC_CFG_CACHE, IDC_CFG_BASE_INTERFACE, IDC_CFG_CONNECTION_GROUP};
// These two are indexes into kColumnTable and kColumnNames, so they must change along with the
// order of those tables.
constexpr int kNonDim = 4;
constexpr int kDuplicate = 5;
// The sum of the bit values in kColumnTable, 1 + 2 + 4 + 8 + 16 + 32 = 63.
constexpr int kAllColumnBits = 0x3F;
// The columns' headings.
const char* const kColumnNames[CDimConfig::kColumns] = {"Logical Area", "Logical Channel", "Base Link Area",
                                                        "Join",         "Non dim",         "Duplicate"};
}  // namespace

// In order: select box, first row control, parameter number, width in bytes, whether the cells are
// check boxes, and the bit that stores the tick in the saved options. The saved bit is not 1 <<
// column: Base Link Area is column 2 with bit 8, while Join is column 3 with bit 4. Masks such as
// m_closeColumns use 1 << column, so the two kinds must not be mixed.
const CDimConfig::Column CDimConfig::kColumnTable[kColumns] = {
    {IDC_CFG_SELECT_AREA, IDC_CFG_AREA_FIRST, 0, 2, false, 1},
    {IDC_CFG_SELECT_CHANNEL, IDC_CFG_CHANNEL_FIRST, 1, 2, false, 2},
    {IDC_CFG_SELECT_BASE, IDC_CFG_BASE_FIRST, 2, 2, false, 8},
    {IDC_CFG_SELECT_JOIN, IDC_CFG_JOIN_FIRST, 3, 1, false, 4},
    {IDC_CFG_SELECT_NONDIM, IDC_CFG_NONDIM_FIRST, 9, 1, true, 16},
    {IDC_CFG_SELECT_DUPLICATE, IDC_CFG_DUPLICATE_FIRST, 5, 1, true, 32},
};

BEGIN_MESSAGE_MAP(CDimConfig, CDimPage)
ON_WM_TIMER()
ON_CONTROL_RANGE(BN_CLICKED, IDC_CFG_SELECT_AREA, IDC_CFG_SELECT_BASE, &CDimConfig::OnSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CFG_SELECT_NONDIM, IDC_CFG_SELECT_DUPLICATE, &CDimConfig::OnSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CFG_SELECT_JOIN, IDC_CFG_SELECT_JOIN, &CDimConfig::OnSelect)
ON_BN_CLICKED(IDC_CFG_REQUEST_SELECTED, &CDimConfig::OnRequestSelected)
ON_BN_CLICKED(IDC_CFG_REQUEST_ALL, &CDimConfig::OnRequestAll)
ON_BN_CLICKED(IDC_CFG_WRITE_SELECTED, &CDimConfig::OnWriteSelected)
ON_BN_CLICKED(IDC_CFG_WRITE_ALL, &CDimConfig::OnWriteAll)
END_MESSAGE_MAP()

CDimConfig::CDimConfig() : CDimPage((RegisterDimDialogResources(), IDD_DIM_CONFIG)) {
  m_messagesId = IDC_CFG_MESSAGES;
  m_cacheId = IDC_CFG_CACHE;
  m_writeButtons = {IDC_CFG_WRITE_SELECTED, IDC_CFG_WRITE_ALL};
  m_cancelButton = IDC_CFG_CANCEL;
}

CDimConfig::~CDimConfig() = default;

bool CDimConfig::IsSelected(int column) const { return IsChecked(kColumnTable[column].select); }

// A nonzero m_closeColumns overrides the ticks: the value 5 selects columns 0 and 2 whatever the
// user has ticked.
bool CDimConfig::InSequence(int column) const {
  return m_closeColumns ? (m_closeColumns & (1 << column)) != 0 : IsSelected(column);
}

// Returns -1 when nothing is ticked, which the Selected handlers test for.
int CDimConfig::FirstSelected() const {
  for (int column = 0; column < kColumns; ++column)
    if (IsSelected(column)) return column;
  return -1;
}

BOOL CDimConfig::OnInitDialog() {
  CDimPage::OnInitDialog();
  const int count = ChannelCount();
  for (int row = 0; row < kDimRows; ++row) {
    ShowItem(IDC_CFG_LABEL_FIRST + row, row < count);
    for (const Column& c : kColumnTable) ShowItem(c.first + row, row < count);
  }
  m_selected.SubclassDlgItem(IDC_CFG_SELECTED_SPIN, this);
  // The spin runs over all the dialog's rows, not just the device's, so the Selected handlers
  // check the channel against the channel count themselves.
  m_selected.SetRange32(1, kDimRows);
  m_selected.SetPos32(1);
  if (count <= 1) {
    m_selected.EnableWindow(FALSE);
    EnableItem(IDC_CFG_SELECTED, false);
  }
  // The ticks come from the saved options; OnOK stores them again.
  const int chosen = COptKRN::GetLastCfgSettings();
  for (const Column& c : kColumnTable) CheckDlgButton(m_hWnd, c.select, (chosen & c.bit) ? BST_CHECKED : BST_UNCHECKED);
  // With automatic reading these stay off until the opening sequence ends and FinishSequence
  // applies the button rules.
  EnableItem(IDC_CFG_WRITE_SELECTED, false);
  EnableItem(IDC_CFG_WRITE_ALL, false);
  SetDlgItemText(IDC_CFG_CANCEL, "Cancel Read");
  SetUpConnectionType(kConfigConnectionIds, 4, true);
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(kColumns) * kDimRows);
  for (const Column& c : kColumnTable)
    for (int row = 0; row < kDimRows; ++row) rows.push_back(c.first + row);
  TrackDeviceValues(rows);
  // Cleared before ResetSequence, because the starting column is chosen through InSequence, which
  // a leftover mask would steer.
  m_closeColumns = 0;
  ResetSequence();
  if (!IsAutoRead()) {
    EnableItem(IDC_CFG_CANCEL, false);
    ApplyButtonState();
    return TRUE;
  }
  StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return TRUE;
}

void CDimConfig::ResetSequence() {
  m_counter = 0;
  // Duplicate, the last column, is the fallback when none of the first five is in the sequence, so
  // the loop need not test it.
  m_column = kDuplicate;
  for (int column = 0; column < kDuplicate; ++column) {
    if (InSequence(column)) {
      m_column = column;
      break;
    }
  }
}

// The Selected buttons work on a single column and need exactly one tick; the All buttons need at
// least one.
void CDimConfig::ApplyButtonState() {
  int ticked = 0;
  for (int column = 0; column < kColumns; ++column) ticked += IsSelected(column) ? 1 : 0;
  EnableItem(IDC_CFG_REQUEST_SELECTED, ticked == 1);
  EnableItem(IDC_CFG_WRITE_SELECTED, ticked == 1);
  EnableItem(IDC_CFG_REQUEST_ALL, ticked >= 1);
  EnableItem(IDC_CFG_WRITE_ALL, ticked >= 1);
}

void CDimConfig::OnSelect(UINT /*id*/) { ApplyButtonState(); }

void CDimConfig::OnOK() {
  StopStepTimer();
  // Bits outside the six columns are carried over unchanged, since the saved value may hold more
  // than these ticks.
  int chosen = COptKRN::GetLastCfgSettings() & ~kAllColumnBits;
  for (int column = 0; column < kColumns; ++column)
    if (IsSelected(column)) chosen |= kColumnTable[column].bit;
  COptKRN::SetLastCfgSettings(chosen);
}

void CDimConfig::OnCancel() { StopStepTimer(); }

// Column and counter are kept, so an interrupted sequence goes on from where it stopped.
BOOL CDimConfig::OnSetActive() {
  if (!IsStepping() && (!Sheet() || IsAutoRead() || m_userStarted)) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  return CDimPage::OnSetActive();
}

BOOL CDimConfig::OnKillActive() {
  StopStepTimer();
  // A write cut short by leaving the page does not resume as a write: when OnSetActive restarts
  // the timer, the remaining steps are requests.
  m_write = false;
  return CDimPage::OnKillActive();
}

// Sends one range request for a column; the default case is Duplicate. The two check box columns
// take no connection type.
void CDimConfig::Request(int column, int first, int last) {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !GetSheetDevice(&code, &box)) return;
  const int type = GetConnectionType();
  switch (column) {
    case 0:
      sender->RequestChannelAreas(code, box, first, last, nullptr, type);
      break;
    case 1:
      sender->RequestChannelLogicalChannels(code, box, first, last, nullptr, type);
      break;
    case 2:
      sender->RequestChannelBaseAreas(code, box, first, last, nullptr, type);
      break;
    case 3:
      sender->RequestChannelJoins(code, box, first, last, nullptr, type);
      break;
    case kNonDim:
      sender->RequestChannelSwitchedDim(code, box, first, last);
      break;
    default:
      sender->RequestChannelDuplicates(code, box, first, last);
      break;
  }
}

// Turns a cell into the raw value to send and returns false if the text is not a number that fits
// the column. For Non dim the sense is reversed: a ticked box gives 0. OnPacket applies the same
// reversal when it shows a reply.
bool CDimConfig::ReadValue(int column, int channel, int* value) const {
  const Column& c = kColumnTable[column];
  if (c.box) {
    const bool ticked = IsChecked(c.first + channel - 1);
    *value = column == kNonDim ? (ticked ? 0 : 1) : (ticked ? 1 : 0);
    return true;
  }
  const CString text = GetDlgItemText(c.first + channel - 1);
  const char* begin = text.GetString();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  const long number = std::strtol(begin, &end, 10);
  if (end == begin || *end != '\0' || errno != 0) return false;
  // The shown form of a 16-bit value is signed, that of a byte is not;
  // anything wider than the parameter is not a value of it.
  const long high = (1L << (8 * c.width)) - 1;
  // Two-byte columns take -32768 to 65535 and one-byte columns 0 to 255. The mask below folds a
  // negative entry into its unsigned form, so -1 goes out as 65535.
  const long low = c.width == 2 ? -(1L << 15) : 0;
  if (number < low || number > high) return false;
  *value = static_cast<int>(number & high);
  return true;
}

// Reads the whole range before sending, so one bad cell means that nothing goes out. Returns true
// when the sender accepted the message.
bool CDimConfig::Write(int column, int first, int last) {
  int code = 0, box = 0;
  CVarnetPacketSender* sender = Sender();
  if (!sender || !GetSheetDevice(&code, &box) || last < first) return false;
  std::vector<int> values;
  for (int channel = first; channel <= last; ++channel) {
    int value = 0;
    if (!ReadValue(column, channel, &value)) return false;
    values.push_back(value);
  }
  const int type = GetConnectionType();
  bool sent = false;
  switch (column) {
    case 0:
      sent = sender->SetChannelAreas(code, box, first, last, values.data(), type);
      break;
    case 1:
      sent = sender->SetChannelLogicalChannels(code, box, first, last, values.data(), type);
      break;
    case 2:
      sent = sender->SetChannelBaseAreas(code, box, first, last, values.data(), type);
      break;
    case 3:
      sent = sender->SetChannelJoins(code, box, first, last, values.data(), type);
      break;
    default: {
      // The check box calls take bytes; ReadValue gives just 0 or 1 for these columns, so nothing
      // is lost in the conversion.
      std::vector<BYTE> bytes(values.begin(), values.end());
      sent = column == kNonDim ? sender->SetChannelSwitchedDim(code, box, first, last, bytes.data())
                               : sender->SetChannelDuplicates(code, box, first, last, bytes.data());
      break;
    }
  }
  // Cells are noted as written just after a successful send; after a failed one their state stays
  // as it was.
  if (sent)
    for (int channel = first; channel <= last; ++channel) KeepAsWritten(kColumnTable[column].first + channel - 1);
  return sent;
}

// Finds the column by control id, as a column's row controls have consecutive ids starting at its
// first.
CString CDimConfig::WrittenFieldName(int id) const {
  for (int column = 0; column < kColumns; ++column)
    if (id >= kColumnTable[column].first && id < kColumnTable[column].first + kDimRows) return kColumnNames[column];
  return CDimPage::WrittenFieldName(id);
}

bool CDimConfig::FindRefusedField(FieldRefusal* refusal) {
  if (CDimPage::FindRefusedField(refusal)) return true;
  const int count = std::min(ChannelCount(), kDimRows);
  // A Write button sends the ticked columns, Write Selected Channel only its
  // row; closing sends whole each column that holds a cell typed and not written.
  const int button = CheckingButton();
  // One bit per column, 1 << column, for the columns that hold unwritten cells.
  int typed = 0;
  if (!button)
    for (int id : UnwrittenControls())
      for (int column = 0; column < kColumns; ++column)
        if (id >= kColumnTable[column].first && id < kColumnTable[column].first + kDimRows) typed |= 1 << column;
  for (int column = 0; column < kColumns; ++column) {
    const Column& c = kColumnTable[column];
    if (button ? !IsSelected(column) : !(typed & (1 << column))) continue;
    // Check boxes always give a value, so their columns are skipped.
    for (int channel = 1; channel <= count && !c.box; ++channel) {
      int value = 0;
      if ((button == IDC_CFG_WRITE_SELECTED && channel != m_selected.GetPos32()) ||
          ReadValue(column, channel, &value))
        continue;
      if (refusal) {
        *refusal = FieldRefusal();
        refusal->control = ::GetDlgItem(m_hWnd, c.first + channel - 1);
        refusal->field = CString::Formatted("%s of channel %d", kColumnNames[column], channel);
        // These texts state the limits ReadValue applies and have to change with them.
        refusal->takes = c.width == 2 ? "-32768 to 65535" : "0 to 255";
      }
      return true;
    }
  }
  return false;
}

// Returns true when a closing write was started. Zero means nothing is unwritten and -1 that a
// cell does not read; neither starts one.
bool CDimConfig::WriteUnwritten() {
  const int columns = UnwrittenColumns();
  if (columns <= 0) return false;
  // Must be set before StartSequence, which picks its first column through InSequence.
  m_closeColumns = columns;
  StartSequence(true);
  return true;
}

// Returns a mask of the columns with unwritten cells, or -1 if a row in one of them is no valid
// value. Unwritten cells in Logical Area and Join give 1 | 8 = 9.
int CDimConfig::UnwrittenColumns() {
  if (!m_hWnd) return 0;
  int columns = 0;
  for (int id : UnwrittenControls())
    for (int column = 0; column < kColumns; ++column)
      if (id >= kColumnTable[column].first && id < kColumnTable[column].first + kDimRows) columns |= 1 << column;
  // A column goes out whole: every row of it must read.
  const int count = std::min(ChannelCount(), kDimRows);
  for (int column = 0; column < kColumns; ++column) {
    if (!(columns & (1 << column))) continue;
    for (int channel = 1; channel <= count; ++channel) {
      int value = 0;
      if (!ReadValue(column, channel, &value)) return -1;
    }
  }
  return columns;
}

// A column takes two ticks, one to send and one to move on. With columns 0 and 3 chosen, tick 1
// sends column 0, tick 2 selects column 3, tick 3 sends it and tick 4 finishes.
void CDimConfig::OnTimer(UINT_PTR id) {
  if (id != kStepTimer) return;
  const int count = std::min(ChannelCount(), kDimRows);
  const int c = m_counter++;
  if (c < count) {
    EnableItem(IDC_CFG_WRITE_ALL, false);
    if (m_write)
      Write(m_column, 1, count);
    else
      Request(m_column, 1, count);
    // One message covers the full range, so the counter jumps past the count and the next tick
    // moves to another column.
    m_counter = count + 1;
    return;
  }
  m_counter = 0;
  for (int next = m_column + 1; next < kColumns; ++next) {
    if (InSequence(next)) {
      m_column = next;
      return;
    }
  }
  FinishSequence();
}

void CDimConfig::FinishSequence() {
  StopStepTimer();
  // Saved because m_write is cleared before the choice at the end depends on it.
  const bool wrote = m_write;
  EnableItem(IDC_CFG_REQUEST_ALL, true);
  EnableItem(IDC_CFG_WRITE_ALL, true);
  EnableItem(IDC_CFG_CANCEL, false);
  // Follows the two enables above, so that with no column ticked the All buttons go off again.
  ApplyButtonState();
  m_write = false;
  // After a closing write the mask stays set, so the read that follows covers the same columns.
  // When that read finishes, wrote is false and the mask is cleared, which ends the cycle.
  if (!m_closeColumns) return;
  // A write on closing is read back, for the sheet to see what the device took.
  if (wrote)
    StartSequence(false);
  else
    m_closeColumns = 0;
}

void CDimConfig::StartSequence(bool write) {
  // Relies on the four request and write buttons having consecutive ids.
  for (int id = IDC_CFG_REQUEST_SELECTED; id <= IDC_CFG_WRITE_ALL; ++id) EnableItem(id, false);
  m_write = write;
  // Starts from the first column again, even when a sequence is already under way; a running timer
  // is kept.
  ResetSequence();
  if (!IsStepping()) StartStepTimer(static_cast<UINT>(GetStepInterval()));
  if (write) {
    std::vector<int> rows;
    const int count = std::min(ChannelCount(), kDimRows);
    // Collects the cells this write will send. The current column is included without asking
    // InSequence, because ResetSequence may have fallen back to it and OnTimer sends it
    // regardless.
    for (int column = m_column; column < kColumns; ++column)
      if (column == m_column || InSequence(column))
        for (int channel = 1; channel <= count; ++channel) rows.push_back(kColumnTable[column].first + channel - 1);
    BeginWrite(rows);
  }
  // Lets OnSetActive continue the sequence when automatic reading is off.
  m_userStarted = true;
  EnableItem(IDC_CFG_CANCEL, true);
  SetDlgItemText(IDC_CFG_CANCEL, write ? "Cancel Write" : "Cancel Read");
}

void CDimConfig::OnRequestAll() { StartSequence(false); }

void CDimConfig::OnWriteAll() { StartSequence(true); }

void CDimConfig::OnRequestSelected() {
  const int column = FirstSelected();
  const int channel = m_selected.GetPos32();
  // Also covers a spin position beyond the device's channels, which the spin's fixed range allows.
  if (column < 0 || channel < 1 || channel > std::min(ChannelCount(), kDimRows)) return;
  Request(column, channel, channel);
}

void CDimConfig::OnWriteSelected() {
  const int column = FirstSelected();
  const int channel = m_selected.GetPos32();
  if (column < 0 || channel < 1 || channel > std::min(ChannelCount(), kDimRows)) return;
  // A range of one channel; Write itself declines to send a cell that does not read.
  Write(column, channel, channel);
}

void CDimConfig::OnCancelSequence() {
  StopStepTimer();
  // Cleared before ResetSequence so that the next sequence follows the ticks again.
  m_closeColumns = 0;
  m_write = false;
  ResetSequence();
  // Without automatic reading, coming back to the page then leaves the cancelled sequence stopped.
  m_userStarted = false;
  EnableItem(IDC_CFG_CANCEL, false);
  ApplyButtonState();
}

// Takes parameter replies from the sheet's device, finds the column by parameter number and fills
// its cells. A parameter that is not in the table is ignored.
void CDimConfig::OnPacket(const BYTE* packet) {
  if (!m_hWnd || !packet) return;
  int code = 0, box = 0;
  if (!GetSheetDevice(&code, &box) || !devicereply::IsFrom(packet, code, box)) return;
  devicereply::Head head;
  if (!devicereply::ReadHead(packet, &head) || head.opcode != devicereply::kParameterReply || head.status != 2 ||
      head.entity != 1)
    return;
  const Column* column = nullptr;
  int index = 0;
  for (; index < kColumns; ++index) {
    if (kColumnTable[index].parameter == head.parameter) {
      column = &kColumnTable[index];
      break;
    }
  }
  if (!column) return;
  // Limited by the reply, the device's channels and the dialog's rows, so the control id stays
  // inside the column.
  const int last = std::min({head.last, ChannelCount(), kDimRows});
  for (int channel = std::max(head.first, 1); channel <= last; ++channel) {
    unsigned value = 0;
    // Counted from the reply's first channel: in a two-byte column with a reply from channel 2,
    // channel 4 is at kValues + 4.
    const int offset = devicereply::kValues + (channel - head.first) * column->width;
    if (!devicereply::ReadValue(packet, offset, column->width, &value)) break;
    const int id = column->first + channel - 1;
    // Non dim is ticked for 0 and Duplicate for any other value. Two-byte numbers are shown
    // signed, so 65535 appears as -1, which ReadValue turns back into 65535.
    if (index == kNonDim)
      CheckDlgButton(m_hWnd, id, value == 0 ? BST_CHECKED : BST_UNCHECKED);
    else if (index == kDuplicate)
      CheckDlgButton(m_hWnd, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
    else if (column->width == 2)
      SetDlgItemInt(id, static_cast<short>(value));
    else
      SetDlgItemInt(id, static_cast<int>(value));
    // Called after the control has its new content, and just for cells the packet really covered.
    KeepAsDeviceValue(id);
  }
}
