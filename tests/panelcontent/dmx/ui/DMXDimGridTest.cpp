// The DMX dimmer grid over an in-memory project: the 17 columns filled from a
// dimmer file, each column kind edited by typing, pasting and clicking, and
// the file rewritten with exactly that change; the refusal on a device
// without the file, and the new-file dialog.
#include "panelcontent/dmx/ui/TPDMXDimGridCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "grid/GridCellSXJoin.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/panelcontent/dmx/ui/DmxUiTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

using dmxui_test::Pump;
constexpr int kCode = 207;
constexpr int kBox = 3;

CDeviceInfo Panel() {
  CDeviceInfo info;
  info.m_nDeviceCode = kCode;
  info.m_nBox = kBox;
  return info;
}

// Every field of a channel record.
struct DimRecord {
  // Plain copies of the stored values, so that two readings of the file can be compared whole
  // after the channel objects are gone. The order of the members matters: Records() fills them by
  // position, and two swapped integers would still compile.
  int dmxChannel, area, channel, sw, duplicate, bla, join, rmask, presetOffset, currentPreset, storedPreset, minLevel,
      maxLevel, unshown, switchLevel, settings, presets;
  std::string name;
  // A field missing from this list would drop out of the comparison, and an edit that damaged it
  // would pass unnoticed.
  auto Tie() const {
    return std::tie(dmxChannel, area, channel, sw, duplicate, bla, join, rmask, presetOffset, currentPreset,
                    storedPreset, minLevel, maxLevel, unshown, switchLevel, settings, presets, name);
  }
  bool operator==(const DimRecord& o) const { return Tie() == o.Tie(); }
};
void PrintTo(const DimRecord& r, std::ostream* out) {
  *out << "{dmx " << r.dmxChannel << " area " << r.area << " ch " << r.channel << " sw " << r.sw << " dup "
       << r.duplicate << " bla " << r.bla << " join " << r.join << " rmask " << r.rmask << " offset "
       << r.presetOffset << " current " << r.currentPreset << " stored " << r.storedPreset << " min " << r.minLevel
       << " max " << r.maxLevel << " unshown " << r.unshown << " swlevel " << r.switchLevel << " settings "
       << r.settings << " presets " << r.presets << " '" << r.name << "'}";
}

// Holds one in-memory project with one device, and a parent window for the grid. A test puts a
// dimmer file into the project, opens the grid on it, drives the grid by its own calls and then
// reads the file back with CTPDMXDimChs, so the check rests on what was stored and not on what the
// grid remembers.
class DimGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemTables();
    // The registry store goes to the temporary folder, so settings kept during a test stay out of
    // the user's own.
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    // Kept so that TearDown can put it back: m_profile dies with the fixture, and the global
    // pointer must not outlive it.
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_project.AddDevice(kCode, kBox);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "dimmer", WS_POPUP | WS_VISIBLE, 40, 40, 900, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The grid was created as a child of m_parent, so it goes first, while its parent window still
    // exists.
    m_grid.reset();
    m_parent.DestroyWindow();
    Pump();
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  // A new file of three channels, as the new-item command makes it.
  void PutNewFile(int channels = 3) {
    CTPDMXDimChs chs;
    chs.SetChannelCount(channels);
    ASSERT_TRUE(chs.NewDimmerFile(Panel()));  // "Replace existing ...?" answered Yes
    // Drops the record of that question, so a test that expects no message box counts from zero.
    m_boxes.Clear();
    // Stores() counts from here, so the setup's own store is not taken for one made by the grid.
    m_stores = m_project.AddFileCalls();
  }
  // A file of three channels whose every field differs from channel to channel and from the defaults.
  void PutVariedFile() {
    PutNewFile();
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    ASSERT_EQ(chs.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
      CTPDMXDimCh* ch = chs.GetChannel(i);
      ch->SetArea(10 + i);
      ch->SetChannel(20 + i);
      // A flag has two values and can differ just between neighbours: the switch runs 0, 1, 0 and
      // the duplicate flag 1, 0, 1, so the two also differ within each channel and a swap of them
      // would show.
      ch->SetSwitch(static_cast<BYTE>(i % 2));
      ch->SetDuplicate(static_cast<BYTE>((i + 1) % 2));
      ch->SetBLA(100 + i);
      ch->SetJoinMask(0x10 + i);
      ch->SetRMask(0x21 + i);
      ch->SetPresetOffset(3 + i);
      ch->SetCurrentPreset(30 + i);
      ch->SetStoredPreset(40 + i);
      ch->SetMinLevel(5 + i);
      ch->SetMaxLevel(200 + i);
      // Gives 0x0101, 0x0202 and 0x0303. None of the 17 columns edits this value, so it shows
      // whether a rewrite keeps data the grid does not display.
      ch->SetUnshownValue(0x0101 * (i + 1));
      ch->SetSwitchLevel(50 + i);
      ch->SetSettingsFixed(static_cast<BYTE>(i % 2));
      ch->SetPresetsProgrammed(static_cast<BYTE>((i + 1) % 2));
    }
    chs.WriteDimmerFile();
    m_stores = m_project.AddFileCalls();
  }
  std::vector<DimRecord> Records() {
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    std::vector<DimRecord> out;
    for (INT_PTR i = 0; i < chs.GetSize(); ++i) {
      const CTPDMXDimCh& c = *chs.GetChannel(i);
      out.push_back({c.GetDMXChannel(), c.GetArea(), c.GetChannel(), c.GetSwitch(), c.GetDuplicate(), c.GetBLA(),
                     c.GetJoinMask(), c.GetRMask(), c.GetPresetOffset(), c.GetCurrentPreset(), c.GetStoredPreset(),
                     c.GetMinLevel(), c.GetMaxLevel(), c.GetUnshownValue(), c.GetSwitchLevel(), c.GetSettingsFixed(),
                     c.GetPresetsProgrammed(), c.GetName().GetString()});
    }
    return out;
  }
  std::vector<BYTE> FileBytes() {
    const CFFile* file = FindProjectFile(kCode, kBox, dimmerfile::kFileName);
    const BYTE* data = nullptr;
    const DWORD length = file ? file->GetData(&data) : 0;
    return data ? std::vector<BYTE>(data, data + length) : std::vector<BYTE>();
  }
  int Stores() const { return m_project.AddFileCalls() - m_stores; }
  CTPDMXDimGridCtrl* Open() {
    // Assigning over m_grid destroys a grid that is still open, so the test goes on with a new
    // one.
    m_grid = std::make_unique<CTPDMXDimGridCtrl>();
    EXPECT_TRUE(m_grid->Create(RECT{0, 0, 880, 200}, &m_parent, 100));
    m_grid->LoadChannels(Panel());
    return m_grid.get();
  }
  // The channel of the file at index i, read back by the file's own reader.
  std::unique_ptr<CTPDMXDimCh> Channel(int i) {
    // chs goes out of scope on return, so the caller gets a copy and not a pointer into it; a null
    // from GetChannel is passed on as null.
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    const CTPDMXDimCh* ch = chs.GetChannel(i);
    return ch ? std::make_unique<CTPDMXDimCh>(*ch) : nullptr;
  }

  // Members are destroyed in reverse order, and this list depends on it: m_scope ends before
  // m_project goes, and m_grid goes before m_parent.
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  CMemoryProjectFiles m_project;
  CProjectFilesScope m_scope{&m_project};
  CWnd m_parent;
  std::unique_ptr<CTPDMXDimGridCtrl> m_grid;
  ScriptedMessageBox m_boxes;
  int m_stores = 0;
};

TEST_F(DimGrid, SeventeenColumnsOfTheirKindsFromTheFile) {
  PutNewFile();
  Open();
  const std::vector<std::string> headings = {
      "DMX Channel", "Area",          "Join",           "RMask",         "Channel",   "BLA",
      "Channel Name", "Switch",       "Duplicate",      "Settings",      "Presets",   "Preset Offset",
      "Current Preset", "Stored Preset", "Min Level",   "Max Level",     "Switch Level"};
  ASSERT_EQ(m_grid->GetColumnCount(), 17);
  for (int c = 0; c < 17; ++c) EXPECT_EQ(std::string(m_grid->GetCellText(0, c).GetString()), headings[size_t(c)]);
  // One heading row and three channels, so DMX channel n of a new file stands in row n.
  ASSERT_EQ(m_grid->GetRowCount(), 4);
  EXPECT_EQ(m_grid->GetFixedRowCount(), 1);
  EXPECT_TRUE(m_grid->IsColumnChooserEnabled());
  // A hidden column comes back through the heading's menu only, not by a drag.
  EXPECT_FALSE(m_grid->GetHiddenColUnhide());
  // Row 2 is DMX channel 2 of a new file.
  struct Expect {
    int col;
    int type;
    const char* text;  // numeric and text cells
    int value;         // join masks and on/off states
    int low, high;     // numeric ranges
  };
  // The upper limits here are the ones the typed cases of the next test run into: 512, 256 and
  // 255. A current or stored preset of 0 lies below its column's minimum of 1, and the cell must
  // still show it.
  const Expect cells[] = {
      {0, GRIDCELLSX_NUMERIC, "2", 0, 1, 512},       {1, GRIDCELLSX_NUMERIC, "1", 0, 1, 65535},
      {2, GRIDCELLSX_JOIN, nullptr, 0xFF, 0, 0},     {3, GRIDCELLSX_JOIN, nullptr, 0, 0, 0},
      {4, GRIDCELLSX_NUMERIC, "2", 0, 1, 65535},     {5, GRIDCELLSX_NUMERIC, "65535", 0, 1, 65535},
      {6, GRIDCELLSX_PLAIN, "Channel 2", 0, 0, 0},   {7, GRIDCELLSX_ONOFF, "Dim", 0, 0, 0},
      {8, GRIDCELLSX_ONOFF, "Org", 0, 0, 0},         {9, GRIDCELLSX_ONOFF, "Recorded", 0, 0, 0},
      {10, GRIDCELLSX_ONOFF, "Fixed", 0, 0, 0},      {11, GRIDCELLSX_NUMERIC, "1", 0, 1, 256},
      {12, GRIDCELLSX_NUMERIC, "0", 0, 1, 65535},    {13, GRIDCELLSX_NUMERIC, "0", 0, 1, 65535},
      {14, GRIDCELLSX_NUMERIC, "0", 0, 0, 255},      {15, GRIDCELLSX_NUMERIC, "255", 0, 0, 255},
      {16, GRIDCELLSX_NUMERIC, "0", 0, 0, 255},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(e.col);
    CGridCellBase* base = m_grid->GetCell(2, e.col);
    ASSERT_NE(base, nullptr);
    if (e.type == GRIDCELLSX_NUMERIC) {
      auto* cell = dynamic_cast<CGridCellSXNumeric*>(base);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(std::string(cell->GetText()), e.text);
      EXPECT_EQ(cell->GetMinimum(), e.low);
      EXPECT_EQ(cell->GetMaximum(), e.high);
      EXPECT_TRUE(m_grid->IsCellEditable(2, e.col));
    } else if (e.type == GRIDCELLSX_JOIN) {
      auto* cell = dynamic_cast<CGridCellSXJoin*>(base);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->GetJoin(), e.value);
    } else if (e.type == GRIDCELLSX_ONOFF) {
      auto* cell = dynamic_cast<CGridCellSXOnOff*>(base);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->GetState(), e.value);
      // The state picks which of the two texts is on show, so this checks the wording and the
      // meaning of state 0 together.
      EXPECT_EQ(std::string(cell->GetState() ? cell->GetOnText() : cell->GetOffText()), e.text);
    } else {
      EXPECT_EQ(std::string(m_grid->GetCellText(2, e.col).GetString()), e.text);
      EXPECT_TRUE(m_grid->IsCellEditable(2, e.col));
    }
  }
  EXPECT_EQ(Stores(), 0);
}

TEST_F(DimGrid, ATypedOrPastedCellChangesExactlyItsField) {
  struct Case {
    int col;
    const char* typed;
    // A pointer to the member under test lets one loop handle each numeric field without a branch
    // per column.
    int DimRecord::*field;  // null: the name
    int stored;
    const char* storedName;
  };
  // Numbers beyond a column's maximum are stored as the maximum: 900 becomes 512 for the DMX
  // channel, 1000 becomes 256 for the preset offset, and 300 becomes 255 for the minimum level.
  const Case cases[] = {
      {0, "40", &DimRecord::dmxChannel, 40, nullptr},
      {0, "900", &DimRecord::dmxChannel, 512, nullptr},
      {1, "300", &DimRecord::area, 300, nullptr},
      {4, "17", &DimRecord::channel, 17, nullptr},
      {5, "9", &DimRecord::bla, 9, nullptr},
      {6, "Cyc wash", nullptr, 0, "Cyc wash"},
      {11, "200", &DimRecord::presetOffset, 200, nullptr},
      {11, "1000", &DimRecord::presetOffset, 256, nullptr},
      {12, "1234", &DimRecord::currentPreset, 1234, nullptr},
      {13, "77", &DimRecord::storedPreset, 77, nullptr},
      {14, "300", &DimRecord::minLevel, 255, nullptr},
      {15, "128", &DimRecord::maxLevel, 128, nullptr},
      {16, "64", &DimRecord::switchLevel, 64, nullptr},
  };
  // Typing and pasting must end in the same stored field, so every case runs both ways, each time
  // on a newly written file.
  for (bool paste : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.col) + (paste ? " pasted " : " typed ") + c.typed);
      PutVariedFile();
      Open();
      // Taken before the edit. Row 2 of the grid is element 1 here, since row 0 is the heading and
      // the vector starts at 0.
      std::vector<DimRecord> expected = Records();
      ASSERT_EQ(expected.size(), 3u);
      ASSERT_EQ(expected[1].unshown, 0x0202);  // the varied file was stored
      if (paste)
        m_grid->PasteFromClipboard(2, c.col, c.typed, FALSE);
      else
        m_grid->OnCellEditEnd(2, c.col, c.typed);
      EXPECT_EQ(Stores(), 1);
      if (c.field)
        expected[1].*c.field = c.stored;
      else
        expected[1].name = c.storedName;
      // Every field of every channel but the edited one is as it was.
      EXPECT_EQ(Records(), expected);
      // The cell shows what was stored.
      if (c.field) {
        // After 900 is typed into column 0 the cell must read 512, so the grid has to show the
        // stored number and not the typed text.
        EXPECT_EQ(std::atoi(m_grid->GetCellText(2, c.col)), c.stored);
      } else {
        EXPECT_EQ(std::string(m_grid->GetCellText(2, c.col).GetString()), c.storedName);
      }
      m_grid.reset();
    }
  }
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// A paste over several cells of two channels, and a cleared block, change
// exactly the fields under them.
TEST_F(DimGrid, APastedOrClearedBlockChangesExactlyItsFields) {
  PutVariedFile();
  Open();
  std::vector<DimRecord> expected = Records();
  // Channel, BLA, name: rows 2 and 3.
  m_grid->PasteFromClipboard(2, 4, "70\t71\tLeft\r\n80\t81\tRight\r\n", FALSE);
  expected[1].channel = 70;
  expected[1].bla = 71;
  expected[1].name = "Left";
  expected[2].channel = 80;
  expected[2].bla = 81;
  expected[2].name = "Right";
  EXPECT_EQ(Records(), expected);
  // A cleared block: the name empties, the numbers keep their values (no number to store), the cells show them.
  m_grid->SelectRange(1, 5, 3, 6);
  m_grid->ClearSelectedText();
  for (DimRecord& r : expected) r.name = "";
  EXPECT_EQ(Records(), expected);
  for (int row = 1; row <= 3; ++row)
    EXPECT_EQ(std::atoi(m_grid->GetCellText(row, 5)), expected[size_t(row - 1)].bla) << row;
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(DimGrid, ANameIsStoredAndTheOthersKeepTheirPlaces) {
  PutNewFile();
  Open();
  m_grid->OnCellEditEnd(1, 6, "Stage left wash");
  ASSERT_TRUE(Channel(0));
  EXPECT_EQ(Channel(0)->GetName(), "Stage left wash");
  EXPECT_EQ(Channel(1)->GetName(), "Channel 2");
  // One column of two lines fills downwards from row 2, so it reaches the channels at index 1 and
  // 2 of the file.
  m_grid->PasteFromClipboard(2, 6, "Cyc\r\nHouse\r\n", FALSE);
  EXPECT_EQ(Channel(1)->GetName(), "Cyc");
  EXPECT_EQ(Channel(2)->GetName(), "House");
  // A cut or a cleared name is stored empty.
  m_grid->SelectRange(3, 6, 3, 6);
  m_grid->ClearSelectedText();
  EXPECT_EQ(Channel(2)->GetName(), "");
}

TEST_F(DimGrid, AClickedJoinOrSwitchCellSetsItsBit) {
  struct Case {
    int col;
    std::function<void(CGridCellBase*)> click;
    std::function<int(const CTPDMXDimCh&)> field;
    int stored;
  };
  // Changes the cell alone, as a click does before the grid hears of it; the OnCellToggled call
  // below is what stores the value.
  auto join = [](int mask) {
    return [mask](CGridCellBase* c) { dynamic_cast<CGridCellSXJoin*>(c)->SetJoin(mask); };
  };
  // A new file has each of these flags at 0, so one flip gives the 1 that the cases expect.
  auto flip = [](CGridCellBase* c) {
    auto* cell = dynamic_cast<CGridCellSXOnOff*>(c);
    cell->SetState(cell->GetState() ? 0 : 1);
  };
  const Case cases[] = {
      {2, join(0x7E), [](const CTPDMXDimCh& c) { return c.GetJoinMask(); }, 0x7E},
      {3, join(0x81), [](const CTPDMXDimCh& c) { return c.GetRMask(); }, 0x81},
      {7, flip, [](const CTPDMXDimCh& c) { return int(c.GetSwitch()); }, 1},
      {8, flip, [](const CTPDMXDimCh& c) { return int(c.GetDuplicate()); }, 1},
      {9, flip, [](const CTPDMXDimCh& c) { return int(c.GetSettingsFixed()); }, 1},
      {10, flip, [](const CTPDMXDimCh& c) { return int(c.GetPresetsProgrammed()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    PutNewFile();
    Open();
    c.click(m_grid->GetCell(3, c.col));
    // Row 3 is the channel at index 2; its neighbour at index 1 is checked afterwards and must
    // still have the defaults 0xFF and 0.
    const CCellID id(3, c.col);
    m_grid->OnCellToggled(&id);
    EXPECT_EQ(Stores(), 1);
    EXPECT_EQ(c.field(*Channel(2)), c.stored);
    EXPECT_EQ(Channel(1)->GetJoinMask(), 0xFF);
    EXPECT_EQ(Channel(1)->GetSwitch(), 0);
    m_grid.reset();
  }
  // A click on a cell of another kind stores nothing.
  PutNewFile();
  Open();
  const CCellID numeric(1, 1);
  m_grid->OnCellToggled(&numeric);
  EXPECT_EQ(Stores(), 0);
}

TEST_F(DimGrid, TheFirstEditOfANewFileAddsTheSceneList) {
  PutNewFile();
  const size_t newSize = FileBytes().size();
  Open();
  m_grid->OnCellEditEnd(1, 1, "2");
  const std::vector<BYTE> bytes = FileBytes();
  // Bytes 22 and 23 hold a big-endian offset: 01 2C would be 300, and the file must then be 304
  // bytes long. The offset has to be even, so the list need not start right at the old end, and
  // the size is compared with >= and not ==.
  const size_t list = (static_cast<size_t>(bytes[22]) << 8) | bytes[23];
  EXPECT_EQ(list % 2, 0u);
  ASSERT_EQ(bytes.size(), list + 4);
  EXPECT_GE(list, newSize);
  EXPECT_EQ(std::vector<BYTE>(bytes.end() - 4, bytes.end()), (std::vector<BYTE>{0, 1, 0, 0}));
}

TEST_F(DimGrid, ADeviceWithoutTheFileShowsNoRowsAndRefusesWithAMessage) {
  Open();
  EXPECT_EQ(m_grid->GetRowCount(), 1);
  // The file went away under a grid that shows it.
  PutNewFile();
  m_grid.reset();
  Open();
  // Has the same device but no dimmer file, so the grid's next store finds nothing to change.
  CMemoryProjectFiles empty;
  empty.AddDevice(kCode, kBox);
  {
    // Makes the empty project the current one for this block; the fixture's project is current
    // again at its end.
    CProjectFilesScope other(&empty);
    m_boxes.Answer({IDOK});
    m_grid->OnCellEditEnd(1, 1, "9");
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_NE(std::string(m_boxes.Last().text.GetString()).find("DIMMER__SYS_"), std::string::npos);
    m_boxes.Answer({IDOK});
    const CCellID id(1, 7);
    dynamic_cast<CGridCellSXOnOff*>(m_grid->GetCell(1, 7))->SetState(1);
    m_grid->OnCellToggled(&id);
    EXPECT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(empty.AddFileCalls(), 0);
    // The grid shows what the project holds: nothing.
    EXPECT_EQ(m_grid->GetRowCount(), 1);
  }
}

TEST_F(DimGrid, TheNewFileDialogGivesTheChosenCount) {
  struct Case {
    const char* typed;
    int answer;
    bool made;
    int channels;
  };
  const Case cases[] = {{"12", IDOK, true, 12}, {"1", IDOK, true, 1}, {"64", IDOK, true, 64}, {"5", IDCANCEL, false, 0}};
  int box = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new box number per case gives a device that has no file yet, so no replace question comes
    // up and the cancelled case reads back zero channels.
    ++box;
    m_project.AddDevice(kCode, box);
    // Runs inside the dialog while NewDimmerDataFile waits: it checks the proposed 64, replaces it
    // and sends the command of the chosen button.
    dmxui_test::DialogScript script([&](HWND dialog) {
      EXPECT_EQ(dmxui_test::Text(::GetDlgItem(dialog, IDC_DIM_COUNT)), "64");
      ::SetWindowText(::GetDlgItem(dialog, IDC_DIM_COUNT), c.typed);
      ::SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.answer), 0);
    });
    EXPECT_EQ(NewDimmerDataFile(kCode, box, &m_parent), c.made);
    CDeviceInfo device;
    device.m_nDeviceCode = kCode;
    device.m_nBox = box;
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(device);
    EXPECT_EQ(static_cast<int>(chs.GetSize()), c.channels);
  }
}

}  // namespace
