/*
 * Shows a device's dimmer file as a grid and stores each accepted change straight into that file.
 * kColumns says, in the order of the Column enum, how a column looks and which cell class it gets;
 * m_columns maps that order to the grid's own column numbers. LoadChannels reads the file and
 * AppendRow builds one typed cell per column. Typed text comes back through OnCellEditEnd and
 * clicks through OnCellToggled; both find the channel by row - 1, and both refuse the change with
 * a message when no file could be loaded.
 */
#include "panelcontent/dmx/ui/TPDMXDimGridCtrl.h"

#include <vector>

#include "grid/GridCellSXJoin.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "platform/base/MessageBox.h"

namespace {

// The kind picks the cell class in AppendRow and with it the way back to the file: numeric and
// text cells store in OnCellEditEnd, join and on/off cells in OnCellToggled.
enum class Kind { kNumeric, kJoin, kText, kOnOff };

// Fields that a kind does not use hold 0 or nullptr; AppendRow reads the range for numeric columns
// only and the texts for on/off columns only.
struct ColumnSpec {
  const char* heading;
  Kind kind;
  int minimum;  // numeric ranges
  int maximum;
  const char* onText;  // on/off texts
  const char* offText;
};

// The preset offset lives in one byte (value - 1), so its cell holds 1..256:
// a larger number would be cut to its low byte in the file.
const ColumnSpec kColumns[CTPDMXDimGridCtrl::kColumnCount] = {
    {"DMX Channel", Kind::kNumeric, 1, 512, nullptr, nullptr},
    {"Area", Kind::kNumeric, 1, 65535, nullptr, nullptr},
    {"Join", Kind::kJoin, 0, 0, nullptr, nullptr},
    {"RMask", Kind::kJoin, 0, 0, nullptr, nullptr},
    {"Channel", Kind::kNumeric, 1, 65535, nullptr, nullptr},
    {"BLA", Kind::kNumeric, 1, 65535, nullptr, nullptr},
    {"Channel Name", Kind::kText, 0, 0, nullptr, nullptr},
    {"Switch", Kind::kOnOff, 0, 0, "Sw", "Dim"},
    {"Duplicate", Kind::kOnOff, 0, 0, "Dup", "Org"},
    {"Settings", Kind::kOnOff, 0, 0, "Fixed", "Recorded"},
    {"Presets", Kind::kOnOff, 0, 0, "Prog", "Fixed"},
    {"Preset Offset", Kind::kNumeric, 1, 256, nullptr, nullptr},
    {"Current Preset", Kind::kNumeric, 1, 65535, nullptr, nullptr},
    {"Stored Preset", Kind::kNumeric, 1, 65535, nullptr, nullptr},
    {"Min Level", Kind::kNumeric, 0, 255, nullptr, nullptr},
    {"Max Level", Kind::kNumeric, 0, 255, nullptr, nullptr},
    {"Switch Level", Kind::kNumeric, 0, 255, nullptr, nullptr},
};

// The field of a channel that a numeric or text column shows.
int NumberOf(const CTPDMXDimCh& ch, int column) {
  // Join masks and on/off flags are read here too. The name column falls to the default, as
  // AppendRow takes its text from GetName.
  switch (column) {
    case CTPDMXDimGridCtrl::kColDMXChannel: return ch.GetDMXChannel();
    case CTPDMXDimGridCtrl::kColArea: return ch.GetArea();
    case CTPDMXDimGridCtrl::kColJoin: return ch.GetJoinMask();
    case CTPDMXDimGridCtrl::kColRMask: return ch.GetRMask();
    case CTPDMXDimGridCtrl::kColChannel: return ch.GetChannel();
    case CTPDMXDimGridCtrl::kColBLA: return ch.GetBLA();
    case CTPDMXDimGridCtrl::kColSwitch: return ch.GetSwitch();
    case CTPDMXDimGridCtrl::kColDuplicate: return ch.GetDuplicate();
    case CTPDMXDimGridCtrl::kColSettings: return ch.GetSettingsFixed();
    case CTPDMXDimGridCtrl::kColPresets: return ch.GetPresetsProgrammed();
    case CTPDMXDimGridCtrl::kColPresetOffset: return ch.GetPresetOffset();
    case CTPDMXDimGridCtrl::kColCurrentPreset: return ch.GetCurrentPreset();
    case CTPDMXDimGridCtrl::kColStoredPreset: return ch.GetStoredPreset();
    case CTPDMXDimGridCtrl::kColMinLevel: return ch.GetMinLevel();
    case CTPDMXDimGridCtrl::kColMaxLevel: return ch.GetMaxLevel();
    case CTPDMXDimGridCtrl::kColSwitchLevel: return ch.GetSwitchLevel();
    default: return 0;
  }
}

// Puts a numeric column's value into its field; false for other columns.
bool PutNumber(CTPDMXDimCh* ch, int column, int value) {
  // The columns missing here are stored elsewhere: the name in OnCellEditEnd itself, join masks
  // and on/off flags in OnCellToggled. A false answer makes OnCellEditEnd leave the file
  // unwritten.
  switch (column) {
    case CTPDMXDimGridCtrl::kColDMXChannel: ch->SetDMXChannel(value); return true;
    case CTPDMXDimGridCtrl::kColArea: ch->SetArea(value); return true;
    case CTPDMXDimGridCtrl::kColChannel: ch->SetChannel(value); return true;
    case CTPDMXDimGridCtrl::kColBLA: ch->SetBLA(value); return true;
    case CTPDMXDimGridCtrl::kColPresetOffset: ch->SetPresetOffset(value); return true;
    case CTPDMXDimGridCtrl::kColCurrentPreset: ch->SetCurrentPreset(value); return true;
    case CTPDMXDimGridCtrl::kColStoredPreset: ch->SetStoredPreset(value); return true;
    case CTPDMXDimGridCtrl::kColMinLevel: ch->SetMinLevel(value); return true;
    case CTPDMXDimGridCtrl::kColMaxLevel: ch->SetMaxLevel(value); return true;
    case CTPDMXDimGridCtrl::kColSwitchLevel: ch->SetSwitchLevel(value); return true;
    default: return false;
  }
}

}  // namespace

CTPDMXDimGridCtrl::CTPDMXDimGridCtrl() {
  // -1 marks a column that is not in the grid; AppendRow skips such columns.
  for (int& index : m_columns) index = -1;
  EnableColumnChooser(TRUE);
  SetLayoutKey("DMXSettings", "DMXDimSysInfo");
}

void CTPDMXDimGridCtrl::LoadChannels(const CDeviceInfo& device) {
  // Kept because every later edit reads this device's file again. Reload passes this very member
  // in, so the line must bear self-assignment.
  m_device = device;
  CTPDMXDimChs channels;
  channels.ReadDimmerFile(m_device);
  for (int col = 0; col < kColumnCount; ++col)
    m_columns[col] = InsertColumn(kColumns[col].heading, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
  // Row 0 becomes the heading row, so the first channel, index 0, stands in row 1.
  SetFixedRowCount(1);
  // A column hidden here comes back through the heading's menu, not by a drag.
  SetHiddenColUnhide(FALSE);
  for (INT_PTR i = 0; i < channels.GetSize(); ++i)
    if (const CTPDMXDimCh* ch = channels.GetChannel(i)) AppendRow(*ch);
  FitColumns();
}

void CTPDMXDimGridCtrl::AppendRow(const CTPDMXDimCh& channel) {
  CString heading;
  heading.Format("%d", channel.GetDMXChannel());
  const int row = InsertRow(heading, -1);
  if (row < 0) return;
  for (int kind = 0; kind < kColumnCount; ++kind) {
    const int col = m_columns[kind];
    if (col < 0) continue;
    const ColumnSpec& spec = kColumns[kind];
    switch (spec.kind) {
      case Kind::kNumeric: {
        SetCellType(row, col, RUNTIME_CLASS(CGridCellSXNumeric));
        // The cell is fetched after SetCellType, since only then is it of the numeric class and
        // the cast can succeed.
        auto* cell = dynamic_cast<CGridCellSXNumeric*>(GetCell(row, col));
        if (!cell) break;
        cell->SetRange(spec.minimum, spec.maximum);
        // The value an edit starts from is the one shown.
        cell->SetText(CString::Formatted("%d", NumberOf(channel, kind)));
        // Clears only the read-only bit and keeps the cell's other state bits, which opens the
        // cell for typing.
        SetCellState(row, col, GetCellState(row, col) & ~static_cast<UINT>(GVIS_READONLY));
        break;
      }
      case Kind::kJoin: {
        SetCellType(row, col, RUNTIME_CLASS(CGridCellSXJoin));
        if (auto* cell = dynamic_cast<CGridCellSXJoin*>(GetCell(row, col))) cell->SetJoin(NumberOf(channel, kind));
        break;
      }
      case Kind::kOnOff: {
        SetCellType(row, col, RUNTIME_CLASS(CGridCellSXOnOff));
        auto* cell = dynamic_cast<CGridCellSXOnOff*>(GetCell(row, col));
        if (!cell) break;
        cell->SetOnText(spec.onText);
        cell->SetOffText(spec.offText);
        // Any stored value other than 0 counts as on: a stored 7 shows the on text, and a later
        // click writes just 0 or 1.
        cell->SetState(NumberOf(channel, kind) != 0 ? 1 : 0);
        break;
      }
      case Kind::kText:
        SetCellText(row, col, channel.GetName());
        SetCellState(row, col, GetCellState(row, col) & ~static_cast<UINT>(GVIS_READONLY));
        break;
    }
  }
}

void CTPDMXDimGridCtrl::RefuseMissingFile() {
  CString text;
  text.Format("The project holds no file \"%s\" for this device, so the dimmer data cannot be changed.",
              dimmerfile::kFileName);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The grid is emptied and built anew, which would lose the widths that the user has set. They are
// saved by column number first and put back only if the column count is still the same.
void CTPDMXDimGridCtrl::Reload() {
  std::vector<int> widths;
  widths.reserve(static_cast<size_t>(GetColumnCount()));
  for (int col = 0; col < GetColumnCount(); ++col) widths.push_back(GetColumnWidth(col));
  DeleteAllItems();
  LoadChannels(m_device);
  if (static_cast<int>(widths.size()) == GetColumnCount())
    for (int col = 0; col < GetColumnCount(); ++col) SetColumnWidth(col, widths[static_cast<size_t>(col)]);
  if (m_hWnd) Invalidate(FALSE);
}

int CTPDMXDimGridCtrl::CellTextLimit(int /*row*/, int col) const {
  // Only the name column gets a limit, the longest text that the file takes; the others answer 0.
  return col == m_columns[kColName] ? dimmerfile::kMaxText : 0;
}

void CTPDMXDimGridCtrl::OnCellEditEnd(int row, int col, LPCSTR text) {
  CGridCtrlSX::OnCellEditEnd(row, col, text);
  if (row <= 0) return;
  CTPDMXDimChs channels;
  channels.ReadDimmerFile(m_device);
  if (!channels.IsLoaded()) {
    RefuseMissingFile();
    return;
  }
  CTPDMXDimCh* ch = channels.GetChannel(row - 1);
  if (!ch) return;
  if (col == m_columns[kColName]) {
    // The name is read back from the cell after the base class has handled the edit, not taken
    // from the text argument.
    ch->SetName(GetCellText(row, col));
  } else {
    auto* cell = dynamic_cast<CGridCellSXNumeric*>(GetCell(row, col));
    if (!cell) return;  // the join and on/off columns store on a click
    const int value = cell->GetValue();
    // The ranges in kColumns start at 0 or 1, so -1 is no value of theirs; the edit ends without a
    // write.
    if (value == -1) return;
    int kind = -1;
    // Turns the grid column back into its kind, the reverse of m_columns, so that PutNumber can
    // pick the field.
    for (int k = 0; k < kColumnCount; ++k)
      if (m_columns[k] == col) kind = k;
    if (kind < 0 || !PutNumber(ch, kind, value)) return;
    // The cell shows what is stored: a number beyond the range was clamped.
    cell->SetText(CString::Formatted("%d", value));
  }
  channels.WriteDimmerFile();
}

void CTPDMXDimGridCtrl::OnCellToggled(const CCellID* cell) {
  if (!cell || cell->row <= 0) return;
  CTPDMXDimChs channels;
  channels.ReadDimmerFile(m_device);
  if (!channels.IsLoaded()) {
    // The click changed the cell, not the file: say so and show the file.
    RefuseMissingFile();
    Reload();
    return;
  }
  CTPDMXDimCh* ch = channels.GetChannel(cell->row - 1);
  if (!ch) return;
  CGridCellBase* base = GetCell(cell->row, cell->col);
  const int col = cell->col;
  // The class alone does not settle it: the cell's SX type must say join as well. The column then
  // decides which of the two masks gets the value.
  if (auto* join = dynamic_cast<CGridCellSXJoin*>(base); join && join->GetSXType() == GRIDCELLSX_JOIN) {
    if (col == m_columns[kColJoin])
      ch->SetJoinMask(join->GetJoin());
    else if (col == m_columns[kColRMask])
      ch->SetRMask(join->GetJoin());
    else
      return;
  } else if (auto* onOff = dynamic_cast<CGridCellSXOnOff*>(base); onOff && onOff->GetSXType() == GRIDCELLSX_ONOFF) {
    // The cell has already flipped when this runs, so its state is the new value to store.
    const BYTE on = onOff->GetState() != 0 ? 1 : 0;
    if (col == m_columns[kColSwitch])
      ch->SetSwitch(on);
    else if (col == m_columns[kColDuplicate])
      ch->SetDuplicate(on);
    else if (col == m_columns[kColSettings])
      ch->SetSettingsFixed(on);
    else if (col == m_columns[kColPresets])
      ch->SetPresetsProgrammed(on);
    else
      return;
  } else {
    return;
  }
  // Reached only after a field was set; the other paths have returned, so a click on any other
  // cell does not rewrite the file.
  channels.WriteDimmerFile();
}
