// The bridge windows driven through their controls: the pass filter sheet
// (filters and port settings, range by range, stored only by OK and Apply),
// the translation settings sheet, and the temporary port filter dialog
// sending to a simulated bridge over the serial link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "devicecfg/PassFilter.h"
#include "devicecfg/TranslateSettings.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "devicecfg/ui/PassFilterSetDlg.h"
#include "devicecfg/ui/TranslateSettingsSh.h"
#include "platform/base/File.h"
#include "platform/controls/Controls.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/qt/QtHost.h"
#include "project/DeviceData.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBridge.h"

namespace {

using Bytes = std::vector<BYTE>;

// Runs once around the whole test program, not per test: the Qt host is started and the standard
// controls are registered before the first test, and the host is stopped after the last one. The
// windows in every test below depend on it.
class BridgeHostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment, so the tests can be
    // watched on a real screen without changing code.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because Qt's application object keeps referring to argc and argv for as long as it
    // lives, which is longer than this call.
    static int argc = 1;
    static char name[] = "devicecfg_bridge_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// Registered by a static initializer, so it is in place before main runs the tests. googletest
// owns the environment and deletes it; the pointer here must not be deleted.
const auto* const g_bridgeEnv = ::testing::AddGlobalTestEnvironment(new BridgeHostEnvironment);

// 243 is 0xF3, the byte to look for in the device ranges and serial messages below.
constexpr int kBridge = 243;
constexpr int kBox = 5;

// The order is the sheet's page order: the values are passed to SetActivePage and GetPage and
// compared with GetActiveIndex.
enum Page { kProtocol, kLogical, kPhysical, kArea, kDeviceTo, kDeviceFrom };

// The 44 bytes (10 + 16 + 18) of a filter without ranges. Numbers are stored high byte first:
// bytes 0-1 hold the total length, 0x002C = 44, and bytes 6-7 the physical limit, 0x0400 = 1024.
// The range counts of the area, device-to and device-from tables end in bytes 27, 29 and 31, and
// the ranges themselves follow from byte 44.
Bytes DefaultHeader() {
  Bytes h = {0x00, 0x2C, 0x00, 0x02, 0xFF, 0xFF, 0x04, 0x00, 0x04, 0x00};
  h.insert(h.end(), 16, 0xFF);
  h.insert(h.end(), 18, 0x00);
  return h;
}

// A bridge EEPROM image whose port bytes are known: port 1 RS232 at 19200,
// port 2 with values the page cannot show (protocol 7, parity 3, handshake 1,
// baud 0) and bits it does not use.
Bytes BridgeImage() {
  Bytes image(128);
  // Since 7 is odd, the 128 filler values all differ, so a byte written to the wrong place shows
  // up in a comparison.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 7 + 3);
  const Bytes port1 = {3, 0x0B, 7, 20, 0x01, 0xF4, 0x00, 0x01, 0x02, 0x00, 9, 25, 30, 35, 40, 0x95};
  const Bytes port2 = {7, 0xF0, 0, 2, 0x00, 0x10, 0x00, 0x05, 0x00, 0x20, 1, 2, 3, 4, 5, 0x0F};
  // Each port has 16 bytes of settings, port 1 at 64..79 and port 2 at 80..95. The tests below
  // name their expected changes by these offsets.
  std::copy(port1.begin(), port1.end(), image.begin() + 64);
  std::copy(port2.begin(), port2.end(), image.begin() + 80);
  return image;
}

// BM_CLICK behaves like a user's click: the button changes state and its parent is notified, so
// the page's handlers run. It works on hidden buttons too, so a test that cares about visibility
// has to check it separately.
void Click(HWND page, int id) { ::SendMessage(::GetDlgItem(page, id), BM_CLICK, 0, 0); }

void SetSpin(HWND page, int spin, int value) {
  HWND s = ::GetDlgItem(page, spin);
  ::SendMessage(s, UDM_SETPOS32, 0, value);
}

// Reads the range list as the user sees it, placeholder line included. LB_GETTEXT is not told the
// buffer size, so a line must stay below 256 characters.
std::vector<std::string> Lines(HWND page) {
  HWND list = ::GetDlgItem(page, IDC_RNG_LIST);
  std::vector<std::string> lines;
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

// Gives each test a fresh project holding one bridge, and a profile stored in a temporary folder
// so that settings do not pass from one test to the next.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so that TearDown can put it back: m_profile is a member and dies with the fixture, and
    // the global pointer must not outlive it.
    m_previous = AfxGetProfile();
    RegSetStoreFolder(m_profileDir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    AfxSetProfile(&m_profile);
    // withImage is read here rather than in the constructor, so a derived fixture can still change
    // it in its own constructor. With empty data the bridge has no EEPROM file at all.
    bridge = dim_test::AddProjectDevice(doc, kBridge, kBox, withImage ? BridgeImage() : Bytes());
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  // Without a name the bridge itself is selected and the sheet opens on the protocol page. With a
  // filter file's name that file is selected, and the sheet opens on the logical page for the
  // file's port.
  CSelObj Selection(const char* name = nullptr) const {
    CSelObj sel;
    sel.SetDevice(kBridge, kBox);
    if (name) {
      sel.SetName(name);
      sel.SetKind(kSelFlashFile);
    } else {
      sel.SetKind(kSelDevice);
    }
    return sel;
  }
  // Runs the sheet; `act` works on it once it is up and says how it ends.
  bool RunSheet(const CSelObj& sel, const std::function<int(CPassFiltSh*)>& act) {
    bool acted = false;
    // EditSettings does not return until the sheet closes, so the work has to be done from inside
    // the modal loop. The hook can be called many times and for other windows; the cast and
    // `acted` let `act` run once, on the right sheet.
    SetModalIdleHook([&](CWnd* w) {
      auto* s = dynamic_cast<CPassFiltSh*>(w);
      if (!s || acted) return;
      acted = true;
      const int end = act(s);
      // The value returned by `act` is sent as the command that ends the sheet, IDOK or IDCANCEL.
      // Returning 0 would leave it open with nothing left to close it.
      if (end) s->SendMessage(WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    const bool stored = CPassFilterSet::EditSettings(&doc, &sel);
    // The hook refers to this function's locals, so it must be gone before they are.
    SetModalIdleHook(nullptr);
    return stored;
  }
  const CFFile* ProjectFile(const char* name) {
    CSelObj probe = Selection(name);
    return doc.GetSelectedFile(&probe);
  }
  // A file missing from the project gives empty bytes, so a comparison fails with a readable
  // message instead of crashing.
  Bytes Filter(const char* name) {
    const CFFile* f = ProjectFile(name);
    return f ? f->Data() : Bytes();
  }
  // Needs a bridge with an image: the file pointer is used unchecked, so tests built on
  // BridgeWithoutImageTest must not call it.
  Bytes Eeprom() { return bridge->FindEepromFile(0)->Data(); }
  // Loops call this again under the same name to start each pass from known data, and count on the
  // new file being the one found afterwards. The ASSERT inside leaves just this helper, not the
  // calling test.
  void AddFilterFile(const char* name, const Bytes& data) {
    auto* f = new CFFile;
    f->SetName(name);
    f->SetDevice(kBridge, kBox);
    f->SetData(data.data(), static_cast<DWORD>(data.size()));
    ASSERT_TRUE(doc.AddFile(f, false));
  }

  bool withImage = true;
  CKestruneDoc doc;
  CDeviceData* bridge = nullptr;
  ScriptedMessageBox boxes;

 private:
  TempDir m_profileDir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
};

// Neither filter file exists at the start. OK creates both, although the user looked at neither
// port's filter, and marks port 1's as modified.
TEST_F(BridgeTest, ABridgeWithoutFiltersGetsTwoDefaultFiltersOnOk) {
  const Bytes image = Eeprom();
  EXPECT_TRUE(RunSheet(Selection(), [](CPassFiltSh* s) {
    EXPECT_EQ(s->GetActiveIndex(), kProtocol);
    EXPECT_EQ(s->GetPageCount(), 6);
    EXPECT_EQ(s->GetWindowText().str(), "Message Transmission and Translation Filters");
    return IDOK;
  }));
  EXPECT_EQ(Filter(kPassFilterPort1Name), DefaultHeader());
  EXPECT_EQ(Filter(kPassFilterPort2Name), DefaultHeader());
  EXPECT_TRUE(ProjectFile(kPassFilterPort1Name)->IsModified());
  // The protocol page was only shown: the port bytes stay as they were, even
  // those it cannot show.
  EXPECT_EQ(Eeprom(), image);
}

// Edits on two different pages are dropped together. Port 2's file, which OK would have created,
// must not appear either.
TEST_F(BridgeTest, CancelChangesNothing) {
  AddFilterFile(kPassFilterPort1Name, DefaultHeader());
  const Bytes image = Eeprom();
  EXPECT_FALSE(RunSheet(Selection(), [](CPassFiltSh* s) {
    s->SetActivePage(kArea);
    HWND area = s->AreaPage().m_hWnd;
    SetSpin(area, IDC_RNG_MIN_SPIN, 3);
    SetSpin(area, IDC_RNG_MAX_SPIN, 9);
    Click(area, IDC_RNG_ADD);
    s->SetActivePage(kProtocol);
    Click(s->ProtocolPage().m_hWnd, IDC_CP_PROTOCOL_FIRST + 6);
    return IDCANCEL;
  }));
  EXPECT_EQ(Filter(kPassFilterPort1Name), DefaultHeader());
  EXPECT_EQ(ProjectFile(kPassFilterPort2Name), nullptr);
  EXPECT_EQ(Eeprom(), image);
}

TEST_F(BridgeTest, TheSecondPortsFileOpensTheLogicalPageOnPortTwo) {
  RunSheet(Selection(kPassFilterPort2Name), [](CPassFiltSh* s) {
    EXPECT_EQ(s->GetActiveIndex(), kLogical);
    // Ports count from 0 in the code and from 1 on the page, so 1 is port 2.
    EXPECT_EQ(s->GetCurrentPort(), 1);
    EXPECT_EQ(IsDlgButtonChecked(s->LogicalPage().m_hWnd, IDC_PORT2), BST_CHECKED);
    return IDCANCEL;
  });
}

// Choosing "Block" for "Presets" and then the other port stores code 2 in
// byte 10 bits 6-7 of the first port's filter before the second is shown.
TEST_F(BridgeTest, ThePortChoiceSavesThePortShownFirst) {
  RunSheet(Selection(kPassFilterPort1Name), [](CPassFiltSh* s) {
    HWND page = s->LogicalPage().m_hWnd;
    // A row is four adjacent buttons, so first + 3 is its last column, "Block".
    Click(page, 1087 + 3);
    Click(page, IDC_PORT2);
    BYTE* header = nullptr;
    EXPECT_TRUE(s->GetFilterFile(0)->GetHeader(&header));
    // 0xFF with code 2 (binary 10) in bits 6-7 is 1011 1111 = 0xBF. This reads the sheet's working
    // file while the sheet is still open; the project is checked after OK.
    EXPECT_EQ(header[10], 0xBF);
    EXPECT_EQ(IsDlgButtonChecked(page, 1087), BST_CHECKED);  // port 2 still has "TL + Pass"
    // The same buttons serve both ports, so port 1's choice has to disappear from them once port 2
    // is shown.
    EXPECT_EQ(IsDlgButtonChecked(page, 1087 + 3), BST_UNCHECKED);
    return IDOK;
  });
  Bytes expected = DefaultHeader();
  expected[10] = 0xBF;
  EXPECT_EQ(Filter(kPassFilterPort1Name), expected);
  EXPECT_EQ(Filter(kPassFilterPort2Name), DefaultHeader());
}

// Every row of both modes, in the Part's words: a column chosen on the page
// lands as its code in the row's two bits, and nowhere else.
TEST_F(BridgeTest, TransmissionRowsMapToTheirHeaderBits) {
  struct Row {
    // Control id of the row's first button; the other three columns follow at +1, +2 and +3.
    int first;
    int byte;
    // Lower bit of the row's two-bit field: 6 means bits 6-7.
    int bit;
  };
  const std::vector<Row> logical = {{1087, 10, 6}, {1114, 10, 4}, {1119, 10, 2}, {1139, 13, 0},
                                    {1144, 18, 6}, {1149, 18, 4}, {1154, 18, 2}, {1159, 18, 0},
                                    {1164, 19, 6}, {1174, 21, 0}};
  // Both pages use the same control ids for different header places: row 1087 is byte 10 bits 6-7
  // on the logical page and byte 14 bits 2-3 on the physical one. Hence two tables instead of one.
  const std::vector<Row> physical = {{1087, 14, 2}, {1114, 14, 0}, {1119, 15, 6}, {1124, 15, 4}, {1129, 15, 2},
                                     {1139, 17, 0}, {1179, 14, 6}, {1184, 14, 4}, {1144, 22, 2}, {1149, 22, 0},
                                     {1154, 23, 6}, {1159, 23, 4}, {1164, 23, 2}, {1169, 23, 0}, {1174, 25, 0},
                                     {1189, 22, 6}, {1194, 22, 4}};
  // Indexed by column. The default header has every row at code 3, so clicking column 0 must leave
  // it unchanged.
  const int columnCodes[4] = {3, 0, 1, 2};  // "TL + Pass", "TL + Block", "Pass", "Block"
  for (int mode = 0; mode < 2; ++mode) {
    const auto& rows = mode == 0 ? logical : physical;
    for (int column = 0; column < 4; ++column) {
      SCOPED_TRACE(std::string(mode == 0 ? "logical" : "physical") + " column " + std::to_string(column));
      for (const Row& row : rows) {
        // The previous pass stored its own choice, so the file is reset each time. With 10 logical
        // and 17 physical rows in 4 columns the sheet is run 108 times.
        AddFilterFile(kPassFilterPort1Name, DefaultHeader());
        RunSheet(Selection(), [&](CPassFiltSh* s) {
          s->SetActivePage(mode == 0 ? kLogical : kPhysical);
          HWND page = (mode == 0 ? s->LogicalPage() : s->PhysicalPage()).m_hWnd;
          // A click also reaches a hidden button, so without this check a row missing from the
          // page could still pass.
          EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, row.first)));
          Click(page, row.first + column);
          return IDOK;
        });
        Bytes expected = DefaultHeader();
        // The row's two bits are cleared and the code is put in. Logical row 1114, column 1: byte
        // 10, bits 4-5, code 0, so 0xFF & ~0x30 = 0xCF.
        expected[static_cast<size_t>(row.byte)] = static_cast<BYTE>(
            (expected[static_cast<size_t>(row.byte)] & ~(3 << row.bit)) | (columnCodes[column] << row.bit));
        EXPECT_EQ(Filter(kPassFilterPort1Name), expected) << "row " << row.first;
      }
    }
  }
}

// Edits made on the logical page and then on the physical page must both reach port 1's one
// header.
TEST_F(BridgeTest, HiddenRowsAndTheFlagRowFollowTheMode) {
  RunSheet(Selection(), [](CPassFiltSh* s) {
    s->SetActivePage(kLogical);
    HWND logical = s->LogicalPage().m_hWnd;
    // Seven of these ids are rows of the physical page. 1134 is hidden in both modes, as checked
    // again below.
    for (int id : {1124, 1129, 1134, 1169, 1179, 1184, 1189, 1194, 1204, 1201, 1202})
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(logical, id))) << id;
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(logical, IDC_PFL_FLAG_LABEL)).str(), "3c Messages");
    Click(logical, IDC_PFL_FLAG_BLOCK);
    s->SetActivePage(kPhysical);
    HWND physical = s->PhysicalPage().m_hWnd;
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(physical, IDC_PFL_FLAG_LABEL)).str(), "6c Messages");
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(physical, 1091)).str(), "EE Read-Write");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(physical, 1179)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(physical, 1134)));
    SetSpin(physical, IDC_PFL_LIMIT_SPIN, 300);
    return IDOK;
  });
  Bytes expected = DefaultHeader();
  // This row has a single bit, unlike the two-bit rows: 0xFF without bit 7 is 0x7F.
  expected[4] = 0x7F;  // "3c Messages": TL + Block
  // 300 = 0x012C, high byte first, replaces the default 0x0400.
  expected[6] = 0x01;  // physical limit 300
  expected[7] = 0x2C;
  EXPECT_EQ(Filter(kPassFilterPort1Name), expected);
}

TEST_F(BridgeTest, AreaRangesAreEditedRangeByRange) {
  RunSheet(Selection(), [](CPassFiltSh* s) {
    s->SetActivePage(kArea);
    HWND page = s->AreaPage().m_hWnd;
    // An empty table is shown as one line covering the full span. That line is no stored range, so
    // there is nothing to remove yet.
    EXPECT_EQ(Lines(page), std::vector<std::string>{"From 1 to 65535"});
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_RNG_REMOVE)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, IDC_RNG_DEVICE)));
    // Limits entered the wrong way round are swapped: 500 and 100 give "From 100 to 500". Equal
    // limits are a valid range of one value, and overlapping ranges stay separate lines in the
    // order they were added.
    for (auto [lo, hi] : {std::pair{500, 100}, std::pair{600, 10}, std::pair{7, 7}}) {
      SetSpin(page, IDC_RNG_MIN_SPIN, lo);
      SetSpin(page, IDC_RNG_MAX_SPIN, hi);
      Click(page, IDC_RNG_ADD);
    }
    EXPECT_EQ(Lines(page), (std::vector<std::string>{"From 100 to 500", "From 10 to 600", "From 7 to 7"}));
    ::SendMessage(::GetDlgItem(page, IDC_RNG_LIST), LB_SETCURSEL, 0, 0);
    Click(page, IDC_RNG_REMOVE);
    Click(page, IDC_RNG_BLOCK);
    return IDOK;
  });
  Bytes expected = DefaultHeader();
  // Two ranges of 4 bytes remain: 44 + 2 * 4 = 52.
  expected[1] = 52;
  // 0xFF without bit 5 is 0xDF.
  expected[4] = 0xDF;  // area ranges blocked
  expected[27] = 2;
  // Low then high limit, two bytes each: 0x000A to 0x0258 is 10 to 600, then 7 to 7.
  for (BYTE b : {0x00, 0x0A, 0x02, 0x58, 0x00, 0x07, 0x00, 0x07}) expected.push_back(b);
  EXPECT_EQ(Filter(kPassFilterPort1Name), expected);
  EXPECT_EQ(Filter(kPassFilterPort2Name), DefaultHeader());
}

TEST_F(BridgeTest, DeviceRangesAreEditedPerTable) {
  Bytes start = DefaultHeader();
  // One device-to range (170, 0..9) and one device-from range (243, 1..2).
  start[1] = 60;
  // One range in each table. A device range takes 8 bytes (device, low, device again, high), hence
  // the length 44 + 2 * 8 = 60. The device-to ranges come before the device-from ranges.
  start[29] = 1;
  start[31] = 1;
  for (BYTE b : {0x00, 0xAA, 0x00, 0x00, 0x00, 0xAA, 0x00, 0x09, 0x00, 0xF3, 0x00, 0x01, 0x00, 0xF3, 0x00, 0x02})
    start.push_back(b);
  AddFilterFile(kPassFilterPort2Name, start);
  RunSheet(Selection(kPassFilterPort2Name), [](CPassFiltSh* s) {
    s->SetActivePage(kDeviceTo);
    HWND to = s->DeviceToPage().m_hWnd;
    EXPECT_EQ(IsDlgButtonChecked(to, IDC_PORT2), BST_CHECKED);
    EXPECT_EQ(Lines(to).size(), 1u);
    // The EXPECT above does not stop the test, so an empty list must not be indexed. The range
    // part of the line is compared without the device text before it.
    if (!Lines(to).empty()) {
      EXPECT_NE(Lines(to)[0].find(" From 0 to 9"), std::string::npos);
    }
    // Remove the only range: the "All Devices" line stands in.
    ::SendMessage(::GetDlgItem(to, IDC_RNG_LIST), LB_SETCURSEL, 0, 0);
    Click(to, IDC_RNG_REMOVE);
    EXPECT_EQ(Lines(to), std::vector<std::string>{"All Devices From 0 to 65535"});
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(to, IDC_RNG_REMOVE)));
    s->SetActivePage(kDeviceFrom);
    HWND from = s->GetPage(kDeviceFrom)->m_hWnd;
    // Entered as 10 and 1, stored as 1 to 10.
    SetSpin(from, IDC_RNG_MIN_SPIN, 10);
    SetSpin(from, IDC_RNG_MAX_SPIN, 1);
    Click(from, IDC_RNG_ADD);  // "All Devices" is chosen
    EXPECT_EQ(Lines(from).size(), 2u);
    return IDOK;
  });
  Bytes expected = DefaultHeader();
  // Still 60: one 8-byte range left the device-to table and one joined the device-from table. The
  // count in byte 29 is back to 0, as in the default header.
  expected[1] = 60;
  expected[31] = 2;
  // The kept range for device 243 comes first, then the new one. "All Devices" is written as
  // device 0x00AA = 170.
  for (BYTE b : {0x00, 0xF3, 0x00, 0x01, 0x00, 0xF3, 0x00, 0x02, 0x00, 0xAA, 0x00, 0x01, 0x00, 0xAA, 0x00, 0x0A})
    expected.push_back(b);
  EXPECT_EQ(Filter(kPassFilterPort2Name), expected);
}

TEST_F(BridgeTest, ApplyStoresWithoutClosingAndCancelKeepsIt) {
  RunSheet(Selection(), [](CPassFiltSh* s) {
    s->SetActivePage(kArea);
    HWND page = s->AreaPage().m_hWnd;
    SetSpin(page, IDC_RNG_MIN_SPIN, 600);
    SetSpin(page, IDC_RNG_MAX_SPIN, 10);
    Click(page, IDC_RNG_ADD);
    // Apply stores both ports' filters, port 2's included although it was not touched. The Cancel
    // that follows must not undo that.
    s->SendMessage(WM_COMMAND, ID_APPLY_NOW, 0);
    EXPECT_TRUE(::IsWindow(s->m_hWnd));
    return IDCANCEL;
  });
  Bytes expected = DefaultHeader();
  // One area range of 4 bytes: 44 + 4 = 48.
  expected[1] = 48;
  expected[27] = 1;
  for (BYTE b : {0x00, 0x0A, 0x02, 0x58}) expected.push_back(b);
  EXPECT_EQ(Filter(kPassFilterPort1Name), expected);
  EXPECT_EQ(Filter(kPassFilterPort2Name), DefaultHeader());
  // The image got the (unchanged) port settings and is marked as changed.
  EXPECT_TRUE(bridge->FindEepromFile(0)->IsModified());
}

// The port settings go into bytes 64..95 as edited, and nothing else changes:
// values the page cannot show stay unless another value is chosen.
TEST_F(BridgeTest, PortSettingsChangeExactlyTheirBytes) {
  struct Case {
    const char* what;
    std::function<void(HWND page)> act;
    // Offsets into the image with the value expected there after OK; every other byte must equal
    // the fresh image.
    std::vector<std::pair<size_t, BYTE>> bytes;
  };
  // Stored codes are not always the button's position or the typed number: the seventh protocol
  // button is written as 14, and the DMX idle time is kept in steps of 4, so 1001 / 4 = 250 with
  // the remainder dropped. In the first four cases port 2 is not shown, so its baud code 0 stays
  // 0.
  const std::vector<Case> cases = {
      {"nothing", [](HWND) {}, {}},
      {"closed", [](HWND p) { Click(p, IDC_CP_PROTOCOL_FIRST + 6); }, {{64, 14}}},
      {"DMX idle 1001",
       [](HWND p) { ::SetWindowText(::GetDlgItem(p, kCommSpinBuddies[5]), "1001"); },
       {{64 + 11, 250}}},
      {"even parity, 7 data bits, 2 stop bits",
       [](HWND p) {
         // The three choices share byte 65, so 0x0B (0000 1011) becomes 0x1F (0001 1111) in one
         // write. Parity is bits 4-5, which go from 0 to 1 for even.
         Click(p, IDC_CP_PARITY_FIRST + 1);
         Click(p, IDC_CP_DATA_FIRST + 1);
         Click(p, IDC_CP_STOP_FIRST + 1);
       },
       {{65, 0x1F}}},
      // Port 2 once shown: its baud code 0 shows 9600 and is written as 9.
      {"port 2: RTS CTS and odd parity, its unknown protocol kept",
       [](HWND p) {
         Click(p, IDC_PORT2);
         HWND combo = ::GetDlgItem(p, IDC_CP_HANDSHAKE);
         ::SendMessage(combo, CB_SETCURSEL, 1, 0);
         // Parity goes from 3 to 2, so 0xF0 becomes 0xE0 and the unused bits 6-7 stay set. The
         // handshake is bits 3-4 of byte 95: list entry 1 is stored as 2, turning 0x0F into 0x17.
         Click(p, IDC_CP_PARITY_FIRST + 2);
       },
       {{81, 0xE0}, {82, 9}, {95, 0x17}}},
      {"port 2: Varnet chosen", [](HWND p) {
         Click(p, IDC_PORT2);
         Click(p, IDC_CP_PROTOCOL_FIRST);
       }, {{80, 0}, {82, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass starts from the original image because the pass before stored into it. The
    // modified mark is cleared as well, so the check at the end proves that this pass set it, even
    // in the case that edits nothing.
    auto* image = bridge->FindEepromFile(0);
    const Bytes fresh = BridgeImage();
    image->SetData(fresh.data(), static_cast<DWORD>(fresh.size()));
    image->SetModified(false);
    RunSheet(Selection(), [&](CPassFiltSh* s) {
      c.act(s->ProtocolPage().m_hWnd);
      return IDOK;
    });
    Bytes expected = fresh;
    for (auto [at, value] : c.bytes) expected[at] = value;
    EXPECT_EQ(Eeprom(), expected);
    EXPECT_TRUE(image->IsModified());
  }
}

TEST_F(BridgeTest, TheProtocolChoosesTheOptionBoxes) {
  RunSheet(Selection(), [](CPassFiltSh* s) {
    HWND p = s->ProtocolPage().m_hWnd;
    // Port 1 is RS232.
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(p, IDC_CP_HANDSHAKE)));
    // One control is relabelled by protocol: "Echo" for RS232, "Auto collision Recovery" for
    // Detect. Code reading it has to know the protocol first.
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(p, IDC_CP_OPTION_A)).str(), "Echo");
    Click(p, IDC_CP_PROTOCOL_FIRST + 4);  // DMX
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(p, IDC_CP_HANDSHAKE)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(p, IDC_CP_OPTION_A)));
    Click(p, IDC_CP_PROTOCOL_FIRST + 5);  // Detect
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(p, IDC_CP_PASS_VARNET)));
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(p, IDC_CP_PASS_VARNET)).str(), "DMX Zero levels on loss of DMX");
    EXPECT_EQ(GetWindowTextString(::GetDlgItem(p, IDC_CP_OPTION_A)).str(), "Auto collision Recovery");
    return IDCANCEL;
  });
}

class BridgeWithoutImageTest : public BridgeTest {
 protected:
  // The constructor runs before SetUp, which reads the flag when it adds the bridge.
  BridgeWithoutImageTest() { withImage = false; }
};

TEST_F(BridgeWithoutImageTest, SettingsAreZeroAndNotStored) {
  RunSheet(Selection(), [](CPassFiltSh* s) {
    HWND p = s->ProtocolPage().m_hWnd;
    // With no image the settings are taken as zero: protocol 0 is the first button and baud code 0
    // shows as 9600, as it does for port 2 of the test image.
    EXPECT_EQ(IsDlgButtonChecked(p, IDC_CP_PROTOCOL_FIRST), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(p, IDC_CP_BAUD_FIRST + 3), BST_CHECKED);  // 9600
    return IDOK;
  });
  // OK must not create an image just to hold port settings, yet the filters are still stored.
  EXPECT_EQ(bridge->FindEepromFile(0), nullptr);
  EXPECT_EQ(Filter(kPassFilterPort1Name), DefaultHeader());
}

// ---- Translation settings ---------------------------------------------------------------

class TranslationTest : public BridgeTest {
 protected:
  // Works like RunSheet for the translation sheet, except that the closing command is an argument,
  // not the result of `act`.
  bool Run(const std::function<void(CTranslateSettingsSh*)>& act, int end = IDOK) {
    bool acted = false;
    SetModalIdleHook([&](CWnd* w) {
      auto* s = dynamic_cast<CTranslateSettingsSh*>(w);
      if (!s || acted) return;
      acted = true;
      // Copied while the window exists; the test compares it after the sheet is gone.
      caption = s->GetWindowText().str();
      act(s);
      s->SendMessage(WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    CSelObj sel = Selection();
    const bool stored = CTranslateSettingsSet::EditSettings(&doc, &sel);
    SetModalIdleHook(nullptr);
    return stored;
  }
  // The default settings with the flags in bytes 8-9 and the box offset in bytes 10-11, high byte
  // first: Settings(0xFFFF, 255) has FF FF 00 FF there.
  static Bytes Settings(int flags, int box = 0) {
    Bytes b(kDefaultTranslateSettings, kDefaultTranslateSettings + kTranslateSettingsSize);
    b[8] = static_cast<BYTE>(flags >> 8);
    b[9] = static_cast<BYTE>(flags);
    b[10] = static_cast<BYTE>(box >> 8);
    b[11] = static_cast<BYTE>(box);
    return b;
  }
  std::string caption;
};

TEST_F(TranslationTest, ChecksAndOffsetsEditTheFile) {
  struct Case {
    const char* what;
    Bytes start;  // empty: no file
    std::function<void(HWND)> act;
    Bytes expected;
  };
  // The case without a file must stay first, as later passes leave one in the project. Enable is
  // bit 15, so clearing it turns 0xFFFF into 0x7FFF. The check boxes cover bits 10-15, so from
  // 0x0401 bit 10 is cleared and bit 0 survives.
  const std::vector<Case> cases = {
      {"no file, OK", {}, [](HWND) {}, Settings(0xFFFF)},
      {"enable cleared", Settings(0xFFFF), [](HWND p) { Click(p, IDC_XLT_ENABLE); }, Settings(0x7FFF)},
      {"all cleared keeps bits 0-9", Settings(0x0401),
       [](HWND p) {
         // Sets the state directly: a click would toggle, switching on the boxes that start
         // cleared. No click is reported to the page, so the stored flags must come from the
         // boxes' state on OK.
         for (int id = IDC_XLT_ENABLE; id <= IDC_XLT_BLOCK_6C; ++id)
           CheckDlgButton(p, id, BST_UNCHECKED);
       },
       Settings(0x0001)},
      {"hex box offset FF", Settings(0xFFFF),
       [](HWND p) {
         // The base is switched before typing, so that "FF" is read as 255.
         Click(p, IDC_XLT_BOX_HEX);
         ::SetWindowText(::GetDlgItem(p, IDC_XLT_BOX), "FF");
       },
       Settings(0xFFFF, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.start.empty()) AddFilterFile(kTranslateSettingsName, c.start);
    EXPECT_TRUE(Run([&](CTranslateSettingsSh* s) { c.act(s->Page().m_hWnd); }));
    EXPECT_EQ(Filter(kTranslateSettingsName), c.expected);
  }
  // rfind at position 0 is a "starts with" test; what follows the prefix is not compared.
  EXPECT_EQ(caption.rfind("Packet translation settings ", 0), 0u);
}

TEST_F(TranslationTest, HexShowsTheOffsetInBaseSixteenAndCancelStoresNothing) {
  AddFilterFile(kTranslateSettingsName, Settings(0xFFFF, 255));
  std::string shown;
  EXPECT_FALSE(Run(
      [&](CTranslateSettingsSh* s) {
        HWND p = s->Page().m_hWnd;
        Click(p, IDC_XLT_BOX_HEX);
        shown = GetWindowTextString(::GetDlgItem(p, IDC_XLT_BOX)).str();
        // A change that OK would store, so that the unchanged file below shows Cancel at work.
        Click(p, IDC_XLT_ENABLE);
      },
      IDCANCEL));
  // Base 16 as the spin control writes it.
  EXPECT_EQ(std::stoi(shown, nullptr, 16), 255);
  EXPECT_NE(shown.find("FF"), std::string::npos);
  EXPECT_EQ(Filter(kTranslateSettingsName), Settings(0xFFFF, 255));
}

// Apply files what the page shows; a Cancel after it drops only what was
// typed after the Apply; opened again, the page starts from what was filed.
TEST_F(TranslationTest, ApplyFilesAndALaterCancelKeepsIt) {
  AddFilterFile(kTranslateSettingsName, Settings(0xFFFF));
  // Looked up anew at each use, because the sheet opened the second time has its own windows.
  auto area = [](CTranslateSettingsSh* s) { return ::GetDlgItem(s->Page().m_hWnd, IDC_XLT_AREA); };
  // True in spite of the Cancel: the result says whether anything was stored, and Apply did that.
  EXPECT_TRUE(Run(
      [&](CTranslateSettingsSh* s) {
        ::SetWindowText(area(s), "9");
        s->SendMessage(WM_COMMAND, static_cast<WPARAM>(ID_APPLY_NOW), 0);
        EXPECT_TRUE(s->WasApplied());
        Bytes filed = Settings(0xFFFF);
        // Byte 13 is the low byte of the area offset.
        filed[13] = 9;
        EXPECT_EQ(Filter(kTranslateSettingsName), filed);
        ::SetWindowText(area(s), "12");
      },
      IDCANCEL));
  Bytes expected = Settings(0xFFFF);
  expected[13] = 9;
  EXPECT_EQ(Filter(kTranslateSettingsName), expected);
  std::string shown;
  // This run applies nothing before its Cancel, so the result is false. The field shows 9, not the
  // 12 that was typed after the Apply.
  EXPECT_FALSE(Run([&](CTranslateSettingsSh* s) { shown = GetWindowTextString(area(s)).str(); }, IDCANCEL));
  EXPECT_EQ(shown, "9");
  EXPECT_EQ(Filter(kTranslateSettingsName), expected);
}

// ---- Temporary port filter ----------------------------------------------------------------

TEST(TemporaryFilterMessageTest, MessagesAreBuiltToTheByte) {
  const Bytes kpf(kDefaultFilterFiles[0].bytes, kDefaultFilterFiles[0].bytes + 44);
  // The size comes to 15 head bytes + 44 filter bytes + 3 padding + 2 checksum places = 64. The
  // second byte counts groups of four less one: 0x0F gives (15 + 1) * 4 = 64, and the 0x04 of the
  // message below gives 20.
  Bytes send = BuildTemporaryFilterMessage(243, 5, 1, kpf.data(), 44);
  Bytes head = {0xAC, 0x0F, 0x85, 0xD1, 0x00, 0x01, 0xF3, 0x00, 0x05, 0x02, 0x02, 0x00, 0x01, 0x00, 0x01};
  Bytes expected = head;
  expected.insert(expected.end(), kpf.begin(), kpf.end());
  expected.insert(expected.end(), 5, 0x00);  // three zero bytes and the two checksum places
  EXPECT_EQ(send, expected);
  EXPECT_EQ(BuildUseTemporaryFilterMessage(200, 0x1234, 0, true),
            (Bytes{0xAC, 0x04, 0x85, 0xD1, 0x00, 0x01, 200, 0x12, 0x34, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                   0x00, 0x00, 0x00}));
  // Byte 15 is the switch: 1 to use the temporary filter, 0 to revert.
  EXPECT_EQ(BuildUseTemporaryFilterMessage(243, 5, 1, false)[15], 0);
  const Bytes big(112, 0x11);
  // The limit is 128 bytes. A filter of 111 fits exactly without padding, 15 + 111 + 2 = 128; one
  // of 112 would need 129, and the builder returns an empty message.
  EXPECT_TRUE(BuildTemporaryFilterMessage(243, 5, 0, big.data(), 112).empty());
  EXPECT_EQ(BuildTemporaryFilterMessage(243, 5, 0, big.data(), 111).size(), 128u);
}

// Puts a simulated bridge on the bus and the same bridge into the project, so that what the dialog
// sends can be checked at the receiving end.
class TemporaryFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto device = std::make_unique<varnetsim::SimBridge>(kBridge, kBox);
    // Taken before the move, since `device` is empty afterwards. The bus then owns the bridge and
    // `sim` just looks at it.
    sim = device.get();
    net.bus.AddDevice(std::move(device));
    ASSERT_TRUE(net.Open());
    dim_test::AddProjectDevice(doc, 72, 9);
    dim_test::AddProjectDevice(doc, kBridge, kBox);
  }
  void TearDown() override { SetModalIdleHook(nullptr); }
  template <typename F>
  bool WaitFor(F done) {
    // Polls for up to 500 * 10 ms = 5 seconds, as messages take time to cross the link. The
    // condition runs inside Inspect, which is how the tests here read the bridge's state; reading
    // it directly could meet it in mid-change.
    for (int i = 0; i < 500; ++i) {
      if (net.Inspect([&] { return done(); })) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Runs the dialog; `act` works on it once it is up.
  void Run(const std::function<void(CPassFilterSetDlg*)>& act, int end = IDOK) {
    bool acted = false;
    SetModalIdleHook([&](CWnd* w) {
      auto* d = dynamic_cast<CPassFilterSetDlg*>(w);
      if (!d || acted) return;
      acted = true;
      act(d);
      d->SendMessage(WM_COMMAND, static_cast<WPARAM>(end), 0);
    });
    CPassFilterSetDlg dialog(&doc);
    // The target is set before DoModal, so the dialog opens with it already chosen.
    dialog.SetDevice(kBridge, kBox);
    dialog.DoModal();
    SetModalIdleHook(nullptr);
  }

  dim_test::Network net;
  varnetsim::SimBridge* sim = nullptr;
  CKestruneDoc doc;
  ScriptedMessageBox boxes;
  TempDir files;
};

TEST_F(TemporaryFilterTest, AFilterReachesTheBridgeAndRevertIsSent) {
  ASSERT_TRUE(CPassFilterDef().WriteDefaultFiles(files.Path()));
  const CString kpf = files.File(kDefaultFilterFiles[2].name);
  const CString big = files.File("big.kpf");
  // One byte over the 111 that a message can carry.
  TempDir::WriteBytes(big, Bytes(112, 0x22));
  // The dialog fills its two path fields from these entries when it opens, so they must be written
  // before Run.
  AfxGetProfile()->WriteProfileString("FilterSet", "File1", big);
  AfxGetProfile()->WriteProfileString("FilterSet", "File2", kpf);
  Run([&](CPassFilterSetDlg* d) {
    HWND w = d->m_hWnd;
    EXPECT_EQ(IsDlgButtonChecked(w, IDC_TPF_LOADED), BST_CHECKED);
    EXPECT_EQ(::SendMessage(::GetDlgItem(w, IDC_TPF_LIST), LB_GETCURSEL, 0, 0), 1);
    // Port 1's file is too large for the message: it is not sent, and the user is told which file.
    Click(w, IDC_TPF_SEND);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.Find(big), -1) << boxes.Last().text.GetString();
    EXPECT_EQ(d->PortFile(0).GetDataLength(), 0u);
    Click(w, IDC_PORT2);
    Click(w, IDC_TPF_SEND);
    Click(w, IDC_TPF_USE);
  });
  // The bridge keeps 47 bytes: the 44 of the file and the 3 padding zeros, without the checksum.
  const Bytes expected = [&] {
    Bytes b(kDefaultFilterFiles[2].bytes, kDefaultFilterFiles[2].bytes + 44);
    b.insert(b.end(), 3, 0);
    return b;
  }();
  // Waits for the command sent last; by then the filter sent before it has arrived too. A filter
  // count of 1 then shows that the oversized file did not go out.
  ASSERT_TRUE(WaitFor([&] { return sim->useCommands == 1; }));
  net.Inspect([&] {
    EXPECT_EQ(sim->filtersTaken, 1);
    EXPECT_EQ(sim->temporaryFilter[1], expected);
    EXPECT_TRUE(sim->usingTemporary[1]);
    return true;
  });
  // The paths were stored by OK and are loaded again; revert goes to the target chosen by type and box.
  Run(
      [&](CPassFilterSetDlg* d) {
        HWND w = d->m_hWnd;
        EXPECT_EQ(d->GetPath(1).str(), kpf.str());
        EXPECT_EQ(d->PortFile(1).GetDataLength(), 44u);
        // Switches from the project's device list to choosing the target by type and box; the
        // controls of the one replace those of the other.
        Click(w, IDC_TPF_LISTED);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(w, IDC_TPF_DEVICE)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, IDC_TPF_LIST)));
        Click(w, IDC_PORT2);
        Click(w, IDC_TPF_REVERT);
      },
      IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return sim->revertCommands == 1; }));
  net.Inspect([&] {
    EXPECT_FALSE(sim->usingTemporary[1]);
    return true;
  });
}

// The file dialogs asked for, each cancelled.
class CancelledDialogs : public ICommonDialogService {
 public:
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    // An empty result is what a cancelled dialog gives, so the path fields keep what was typed.
    return {};
  }
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest&) override { return {}; }
  std::vector<FileDialogRequest> requests;
};

TEST_F(TemporaryFilterTest, BrowseOpensInTheFolderOfThePathTheFieldHolds) {
  CancelledDialogs dialogs;
  // The service is shared by the whole process and `dialogs` is a local, so the former one must be
  // put back before the test ends.
  ICommonDialogService* before = SetCommonDialogService(&dialogs);
  Run(
      [&](CPassFilterSetDlg* d) {
        HWND w = d->m_hWnd;
        // Typed, as the technician may: the folder need not exist yet for the dialog to be told it.
        ::SetWindowText(::GetDlgItem(w, IDC_TPF_FILE1), "/srv/filters/site.kpf");
        ::SetWindowText(::GetDlgItem(w, IDC_TPF_FILE2), "/srv/other/port2.kpf");
        Click(w, IDC_TPF_BROWSE1);
        Click(w, IDC_TPF_BROWSE2);
      },
      IDCANCEL);
  SetCommonDialogService(before);
  // ASSERT rather than EXPECT, because the next lines index the two requests.
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].initialDir.str(), "/srv/filters");
  EXPECT_EQ(dialogs.requests[1].initialDir.str(), "/srv/other");
}

// "Create default files" writes the four files where the chosen port's Browse
// opens (the folder of the path its field holds, else the process's current
// folder) and says which went where, and why any could not.
TEST_F(TemporaryFilterTest, DefaultFilesGoWhereBrowseOpensAndTheBoxSaysSo) {
  auto exists = [](const CString& path) { return ::access(SystemPath(path).c_str(), F_OK) == 0; };
  // Builds the list of file names as the message box shows it, one per line, leaving out index
  // `except`; -1 leaves out none.
  auto names = [](int except) {
    CString list;
    for (int i = 0; i < 4; ++i)
      if (i != except) list += CString("\n") + kDefaultFilterFiles[i].name;
    return list;
  };
  TempDir chosen, current;
  char before[4096] = {};
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  // Changes the folder of the whole process, so that a field without a path leads to a known,
  // empty place.
  ASSERT_EQ(::chdir(SystemPath(current.Path()).c_str()), 0);
  // The second file's name is taken by a folder: that file cannot be written.
  ASSERT_EQ(::mkdir(SystemPath(chosen.File(kDefaultFilterFiles[1].name)).c_str(), 0755), 0);
  Run(
      [&](CPassFilterSetDlg* d) {
        HWND w = d->m_hWnd;
        // Port 1's field names no folder: the current one, where its Browse opens.
        Click(w, IDC_TPF_DEFAULTS);
        ::SetWindowText(::GetDlgItem(w, IDC_TPF_FILE2), chosen.File("site.kpf"));
        // Port 2's field now holds a path but port 1 is still chosen, so the files go to the
        // current folder again, over the first ones, and the box repeats its text.
        Click(w, IDC_TPF_DEFAULTS);  // still port 1
        Click(w, IDC_PORT2);
        Click(w, IDC_TPF_DEFAULTS);
      },
      IDCANCEL);
  // Restored before the checks that can end the test early, and before the temporary folder is
  // removed.
  ASSERT_EQ(::chdir(before), 0);
  ASSERT_EQ(boxes.Count(), 3u);
  const CString written = "The default filter files were written to ";
  EXPECT_EQ(boxes.Shown()[0].text, written + current.Path() + ":" + names(-1));
  EXPECT_EQ(boxes.Shown()[1].text, boxes.Shown()[0].text);
  // A partial failure is told in one box: the three files written first, then the one that failed
  // with its reason.
  EXPECT_EQ(boxes.Shown()[2].text, written + chosen.Path() + ":" + names(1) +
                                       "\n\nThese default filter files could not be written to " + chosen.Path() +
                                       ":\n" + kDefaultFilterFiles[1].name + ": it is a folder, not a file");
  EXPECT_TRUE(boxes.Shown()[2].type & MB_ICONEXCLAMATION);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(TempDir::ReadBytes(current.File(kDefaultFilterFiles[i].name)),
              Bytes(kDefaultFilterFiles[i].bytes, kDefaultFilterFiles[i].bytes + 44));
    // Index 1 is skipped since the folder made above has that name and would count as existing.
    if (i != 1) EXPECT_TRUE(exists(chosen.File(kDefaultFilterFiles[i].name))) << i;
  }
}

TEST_F(TemporaryFilterTest, TheCommandTargetsTheSelectedDevice) {
  CSelObj selection;
  selection.SetDevice(kBridge, kBox);
  selection.SetKind(kSelDevice);
  // The command takes its target from the document's selection, so this must come before the call.
  doc.SetSelection(&selection);
  // Starts at a value that no list line has, so the test fails if the dialog does not open.
  int line = -1;
  bool acted = false;
  // The fixture's Run cannot be used here: it builds the dialog and sets the device itself, and
  // that step is what the command has to do on its own.
  SetModalIdleHook([&](CWnd* w) {
    auto* d = dynamic_cast<CPassFilterSetDlg*>(w);
    if (!d || acted) return;
    acted = true;
    line = static_cast<int>(::SendMessage(::GetDlgItem(d->m_hWnd, IDC_TPF_LIST), LB_GETCURSEL, 0, 0));
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  RunTemporaryPassFilter(&doc);
  SetModalIdleHook(nullptr);
  EXPECT_EQ(line, 1);
}

TEST_F(TemporaryFilterTest, WithoutProjectDevicesTheTypeAndBoxChoose) {
  CKestruneDoc empty;
  bool acted = false;
  SetModalIdleHook([&](CWnd* w) {
    auto* d = dynamic_cast<CPassFilterSetDlg*>(w);
    if (!d || acted) return;
    acted = true;
    // With no project devices there is no list to choose from, so the type and box choice is
    // preset and the other one is disabled.
    EXPECT_EQ(IsDlgButtonChecked(d->m_hWnd, IDC_TPF_LISTED), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_TPF_LOADED)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_TPF_SEND)));
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  RunTemporaryPassFilter(&empty);
  SetModalIdleHook(nullptr);
  // The checks above sit in the hook; without this one the test would pass even if no dialog had
  // opened.
  EXPECT_TRUE(acted);
}

}  // namespace
