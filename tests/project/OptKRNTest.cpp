/*
 * Checks the settings objects against a test profile: defaults, limits, the keys written and their
 * order, and values that bypass the object. A COptKRN takes its values from the profile in Load,
 * keeps changes in memory and writes them back in Save, while some setters and the static
 * functions go to the profile directly. Tests therefore check both the getter and the stored
 * entry. The log folder tests depend on process-wide environment variables, which are set for one
 * scope and then put back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/File.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/TempDir.h"
#include "project/DeviceTypeName.h"
#include "project/OptKRN.h"

namespace {

// Records the section and entry of each reported write, in order and without the value. The
// constructor installs the object as observer and the destructor sets the observer to null, not to
// an earlier one, so two logs must not overlap.
class WriteLog : public IProfileWriteObserver {
 public:
  WriteLog() { COpt::SetWriteObserver(this); }
  ~WriteLog() override { COpt::SetWriteObserver(nullptr); }
  void OnProfileWrite(const char* section, const char* entry) override {
    m_writes.push_back(std::string(section) + "/" + entry);
  }
  std::vector<std::string> m_writes;
};

class SettingsTest : public ProfileTest {
 protected:
  // 0x5A5A is the default returned for a missing entry, so Has takes an entry as absent when it
  // reads that number. A test must not store 0x5A5A itself and then ask Has about it.
  UINT Int(const char* section, const char* entry) { return m_profile.GetProfileInt(section, entry, 0x5A5A); }
  bool Has(const char* section, const char* entry) { return Int(section, entry) != 0x5A5A; }
};

}  // namespace

TEST_F(SettingsTest, EmptyProfileGivesTheDefaults) {
  COptKRN opt;
  // The connection type is off in a new object and is turned on by Load, even with an empty
  // profile.
  EXPECT_FALSE(opt.IsConnectionTypeEnabled());
  ASSERT_TRUE(opt.Load());
  EXPECT_TRUE(opt.IsConnectionTypeEnabled());
  EXPECT_EQ(opt.GetRetryDelay(), 400);
  EXPECT_EQ(opt.GetRetries(), 6);
  EXPECT_EQ(opt.GetViewIndex(), 1);
  EXPECT_FLOAT_EQ(opt.GetZoom(), 1.0f);
  EXPECT_EQ(opt.GetGridFlags(), 0);
  EXPECT_EQ(opt.GetGridSize(), 10);
  EXPECT_EQ(opt.GetTPTT(), 63u);
  EXPECT_TRUE(opt.GetOptReqestDeviceSettings());
  EXPECT_FALSE(opt.GetReloadProjectOnStart());
  EXPECT_EQ(opt.GetConnection(), 0);
  EXPECT_EQ(opt.GetStartupConnection(), 0);
  EXPECT_EQ(opt.GetSerialPort(), 1);
  EXPECT_EQ(opt.GetBaud(), 9600);
  EXPECT_EQ(opt.GetD2Features(), 0u);
  EXPECT_EQ(opt.GetTBA(), 0u);
  EXPECT_EQ(opt.GetWidgetSheetTab(), 0);
  EXPECT_EQ(opt.GetPageSheetTab(), 0);
  EXPECT_EQ(opt.m_nLearnBufferSelect, 0);
  EXPECT_EQ(opt.m_nLearnAcqTimeout, 5);
  EXPECT_EQ(opt.m_nLearnDualCompare, 0);
  EXPECT_EQ(opt.m_nLearnDisableSpecialCodes, 0);
  EXPECT_EQ(opt.m_nTestSeqCount, 1);
  EXPECT_EQ(opt.m_nTestPowerLevel, 1);
  EXPECT_EQ(opt.m_nTestUseCarrier, 1);
  // Values read on every call.
  EXPECT_FALSE(COptKRN::GetLogToFile());
  EXPECT_FALSE(COptKRN::GetV2Widgets());
  EXPECT_FALSE(COptKRN::GetD2Presets());
  EXPECT_EQ(COptKRN::GetLastCfgSettings(), 1);
  EXPECT_EQ(COptKRN::GetDMXLastOptions(), 0);
  EXPECT_EQ(COptKRN::GetDMXLastActiveScnNum(), 1);
  EXPECT_EQ(COptKRN::GetDMXLastSceneTab(), 0);
  EXPECT_EQ(COptKRN::GetDMXNewRange(), "");
  EXPECT_EQ(COpt::GetReportNum(), 0);
  EXPECT_EQ(COpt::GetSearchRetries(), 2);
  EXPECT_EQ(COpt::GetSearchForceD1(), 0);
  EXPECT_EQ(COpt::GetReportFile(), "");
  // These are the bounds that Load clamps to and the setters check against: 100 to 2000 for the
  // delay and 1 to 20 for the count.
  int min = 0, max = 0;
  COpt::GetRetryDelayLimits(&min, &max);
  EXPECT_EQ(min, 100);
  EXPECT_EQ(max, 2000);
  COpt::GetRetryCountLimits(&min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 20);
  // Loading writes nothing.
  EXPECT_FALSE(Has("Options", "RetryDelay"));
}

// Load pulls an out-of-range value to the nearest limit, comparing it as unsigned. A stored -1 is
// then 4294967295 and becomes the maximum, 2000 or 20, while 0 becomes the minimum, 100 or 1.
TEST_F(SettingsTest, LoadClampsRetryDelayAndRetriesAsUnsigned) {
  struct Case {
    int stored;
    int delay;   // as RetryDelay
    int count;   // as Retries
  } cases[] = {{50, 100, 20}, {5000, 2000, 20}, {-1, 2000, 20}, {0, 100, 1},  {25, 100, 20},
               {-3, 2000, 20}, {100, 100, 20}, {2000, 2000, 20}, {1, 100, 1}, {20, 100, 20}, {7, 100, 7}};
  for (const Case& c : cases) {
    // One stored number serves both keys, so a row shows both ranges at once: 25 is below the
    // smallest delay and gives 100, but above the largest count and gives 20.
    m_profile.WriteProfileInt("Options", "RetryDelay", c.stored);
    m_profile.WriteProfileInt("Options", "Retries", c.stored);
    COptKRN opt;
    opt.Load();
    EXPECT_EQ(opt.GetRetryDelay(), c.delay) << c.stored;
    EXPECT_EQ(opt.GetRetries(), c.count) << c.stored;
  }
}

TEST_F(SettingsTest, SettersRefuseOutOfRangeRetries) {
  COptKRN opt;
  opt.Load();
  // Unlike Load, a setter does not clamp: out of range it returns false and the former value
  // stays, here the default 400. The limits themselves are accepted.
  EXPECT_FALSE(opt.SetRetryDelay(99));
  EXPECT_FALSE(opt.SetRetryDelay(2001));
  EXPECT_EQ(opt.GetRetryDelay(), 400);
  EXPECT_TRUE(opt.SetRetryDelay(100));
  EXPECT_TRUE(opt.SetRetryDelay(2000));
  EXPECT_EQ(opt.GetRetryDelay(), 2000);
  EXPECT_FALSE(opt.SetRetries(0));
  EXPECT_FALSE(opt.SetRetries(21));
  EXPECT_EQ(opt.GetRetries(), 6);
  EXPECT_TRUE(opt.SetRetries(20));
  EXPECT_EQ(opt.GetRetries(), 20);
}

TEST_F(SettingsTest, SaveWritesTheKeysInOrder) {
  COptKRN opt;
  opt.Load();
  // The log starts after Load, so it holds the writes of Save alone.
  WriteLog log;
  opt.Save();
  std::vector<std::string> expected = {
      "Options/RetryDelay",           "Options/Retries",          "Options/ReloadProjectOnStart",
      "Options/OptReqestDeviceSettings", "Options/Connection",    "Options/SerialPort",
      "Options/Baud",                 "View/Index",               "View/Zoom",
      "View/Grid",                    "View/GridSize",            "VeskEdit/TPTT",
      "DIRSettings/LearnBufferSelect", "DIRSettings/LearnAcqTimeout", "DIRSettings/LearnDualCompare",
      "DIRSettings/LearnDisableSpecialCodes", "DIRSettings/TestSeqCount", "DIRSettings/TestPowerLevel",
      "DIRSettings/TestUseCarrier"};
  EXPECT_EQ(log.m_writes, expected);
  // Save leaves these four entries out. TBA and the two sheet tabs are written by their own
  // setters when they change.
  EXPECT_FALSE(Has("Options", "D2Features"));
  EXPECT_FALSE(Has("Options", "TBA"));
  EXPECT_FALSE(Has("VeskEdit", "WTab"));
  EXPECT_FALSE(Has("VeskEdit", "PgTab"));

  log.m_writes.clear();
  opt.SaveViewAndIRSettings();
  // The smaller save writes a part of the same list in the same order: positions 9 and 10, Grid
  // and GridSize, then everything from position 12, the DIRSettings entries. Position 11, TPTT, is
  // skipped, and so are Index and Zoom. A key added to the list above shifts these offsets.
  std::vector<std::string> view(expected.begin() + 9, expected.begin() + 11);
  view.insert(view.end(), expected.begin() + 12, expected.end());
  EXPECT_EQ(log.m_writes, view);
}

TEST_F(SettingsTest, LoadThenSaveKeepsStoredValues) {
  struct Value {
    const char* section;
    const char* entry;
    int value;
  } values[] = {{"Options", "RetryDelay", 750},   {"Options", "Retries", 9},         {"Options", "ReloadProjectOnStart", 1},
                {"Options", "OptReqestDeviceSettings", 0}, {"Options", "Connection", 2}, {"Options", "SerialPort", 4},
                {"Options", "Baud", 115200},       {"View", "Index", 2},              {"View", "Zoom", 700},
                {"View", "Grid", 5},               {"View", "GridSize", 16},          {"VeskEdit", "TPTT", 0x21},
                {"DIRSettings", "LearnBufferSelect", 1}, {"DIRSettings", "LearnAcqTimeout", 30},
                {"DIRSettings", "LearnDualCompare", 1}, {"DIRSettings", "LearnDisableSpecialCodes", 1},
                {"DIRSettings", "TestSeqCount", 200}, {"DIRSettings", "TestPowerLevel", 3},
                {"DIRSettings", "TestUseCarrier", 0}};
  // Each value differs from its default, so a key that Load ignored would show up after Save. The
  // two retry values lie within their limits, or clamping would change them.
  for (const Value& v : values) m_profile.WriteProfileInt(v.section, v.entry, v.value);
  COptKRN opt;
  opt.Load();
  EXPECT_EQ(opt.GetStartupConnection(), 2);
  EXPECT_EQ(opt.m_nTestSeqCount, 200);
  // Overwriting the profile after Load proves that Save writes every listed entry from memory; one
  // it skipped would still read -12345.
  for (const Value& v : values) m_profile.WriteProfileInt(v.section, v.entry, -12345);
  opt.Save();
  for (const Value& v : values) EXPECT_EQ(Int(v.section, v.entry), static_cast<UINT>(v.value)) << v.entry;
}

TEST_F(SettingsTest, ZoomIsStoredInThousandths) {
  struct Case {
    int stored;
    float factor;
  } loads[] = {{1500, 1.5f}, {1000, 1.0f}, {250, 0.25f}};
  for (const Case& c : loads) {
    m_profile.WriteProfileInt("View", "Zoom", c.stored);
    COptKRN opt;
    opt.Load();
    EXPECT_FLOAT_EQ(opt.GetZoom(), c.factor) << c.stored;
  }
  // Saved in thousandths, truncated toward zero, never rounded up.
  struct Save {
    float factor;
    int stored;
  } saves[] = {{1.2345f, 1234}, {1.999995f, 1999}, {0.0019999f, 1}, {2.5f, 2500}, {-1.2345f, -1234}};
  for (const Save& c : saves) {
    COptKRN opt;
    opt.Load();
    // Load comes first, so the zoom set here replaces the loaded one. 1.999995 is 1999.995
    // thousandths and is stored as 1999, and -1.2345 becomes -1234, cut toward zero and not down
    // to -1235.
    opt.SetZoom(c.factor);
    opt.Save();
    // The profile reads back unsigned, so the expected number is cast too: -1234 is compared as
    // 4294966062.
    EXPECT_EQ(Int("View", "Zoom"), static_cast<UINT>(c.stored)) << c.factor;
  }
  // Stored zooms come back unchanged, although the factor is a float.
  for (int stored : {700, 1100, 300, 900, 1300, 4100, 3, 251, 999, 8191, 65537}) {
    // The float nearest to 0.7 is slightly below it, about 0.69999999. Multiplied by 1000 in
    // double precision that is just under 700, and cutting it would store 699. A change to the
    // conversion must keep 700 here and still give 1999 for 1.999995 above.
    m_profile.WriteProfileInt("View", "Zoom", stored);
    COptKRN again;
    again.Load();
    again.Save();
    EXPECT_EQ(Int("View", "Zoom"), static_cast<UINT>(stored));
  }
}

TEST_F(SettingsTest, StartupConnectionStaysAsLoaded) {
  m_profile.WriteProfileInt("Options", "Connection", 2);
  COptKRN opt;
  opt.Load();
  // Load fills both the current and the startup connection from the one stored entry.
  // SetConnection changes the current one, and Save stores that, so the two differ until the next
  // Load.
  opt.SetConnection(1);
  EXPECT_EQ(opt.GetConnection(), 1);
  EXPECT_EQ(opt.GetStartupConnection(), 2);
  opt.Save();
  EXPECT_EQ(Int("Options", "Connection"), 1u);
  EXPECT_EQ(opt.GetStartupConnection(), 2);
}

TEST_F(SettingsTest, SomeSettersWriteAtOnceOthersWaitForSave) {
  COptKRN opt;
  opt.Load();
  // The first three setters write their entry at once, while the view index and grid size stay in
  // memory until Save, which is not called here.
  opt.SetTBA(0x108);
  opt.SetWidgetSheetTab(3);
  opt.SetPageSheetTab(2);
  opt.SetViewIndex(0);
  opt.SetGridSize(20);
  EXPECT_EQ(Int("Options", "TBA"), 0x108u);
  EXPECT_EQ(Int("VeskEdit", "WTab"), 3u);
  EXPECT_EQ(Int("VeskEdit", "PgTab"), 2u);
  EXPECT_FALSE(Has("View", "Index"));
  EXPECT_FALSE(Has("View", "GridSize"));
  EXPECT_EQ(opt.GetTBA(), 0x108u);
  // A second object sees the values because they are already in the profile, not because the first
  // one shares them.
  COptKRN reloaded;
  reloaded.Load();
  EXPECT_EQ(reloaded.GetTBA(), 0x108u);
  EXPECT_EQ(reloaded.GetWidgetSheetTab(), 3);
}

namespace {

// Sets environment variables for one scope (null: unset) and puts them back.
class ScopedEnvironment {
 public:
  // Name each variable once. The old values are put back in the order given, so for a name listed
  // twice the last one restored would be the first value set here, not the original.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      // The old value is copied before setenv runs, since the pointer from getenv may not survive
      // a change to the environment. An unset variable is kept as nullopt, apart from one set to
      // an empty string.
      m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
  }
  // A variable that was not set before is unset again, so code that tests for its presence finds
  // the same state as before.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace

// The log's default folder is the user's state folder, never the program's
// own folder (not writable once installed).
TEST(LogFolder, DefaultIsTheUsersStateFolder) {
  // An absolute XDG_STATE_HOME is used with or without its final slash and gives a single slash
  // before the rest. Null, empty and relative values fall back to .local/state under HOME.
  const struct {
    const char* state;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/state", "/home/tech", "/state/kestrune/log/"},
      {"/state/", "/home/tech", "/state/kestrune/log/"},
      {nullptr, "/home/tech", "/home/tech/.local/state/kestrune/log/"},
      {"", "/home/tech", "/home/tech/.local/state/kestrune/log/"},
      {"relative/state", "/home/tech", "/home/tech/.local/state/kestrune/log/"},  // not absolute: ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Declared inside the loop, so the environment is restored before the next case sets its own.
    ScopedEnvironment env({{"XDG_STATE_HOME", c.state}, {"HOME", c.home}});
    EXPECT_EQ(COpt::GetDefaultLogFolder(), c.folder);
  }
}

TEST_F(SettingsTest, OnlyTheDefaultLogFolderIsMade) {
  TempDir state;
  // Points the default folder into the temporary directory, so the test makes nothing in the
  // user's real state folder. HOME can stay as it is, because XDG_STATE_HOME comes first.
  ScopedEnvironment env({{"XDG_STATE_HOME", state.Path().GetString()}});
  const CString stored = state.File("stored/log");
  COpt::PrepareLogFolder(stored);
  EXPECT_FALSE(CFile::Exists(stored)) << "a stored folder is used as it stands";
  // Both kestrune and log are missing at this point, so the whole path has to be made, not just
  // its last folder.
  COpt::PrepareLogFolder(COpt::GetDefaultLogFolder());
  EXPECT_TRUE(CFile::Exists(state.File("kestrune/log")));
}

TEST_F(SettingsTest, LogFolderGetters) {
  CString folder = COpt::GetDefaultLogFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder.Right(1), "/");
  // With nothing stored, both classes give the default folder.
  EXPECT_EQ(COpt::GetLogFilePath(), folder);
  EXPECT_EQ(COptKRN::GetLogFilePath(), folder);
  // An empty stored path is where the two getters part: COpt returns it as stored, and COptKRN
  // puts the default folder in its place. Code that needs a usable folder has to mind which one it
  // calls.
  COptKRN::SetLogFilePath("");
  EXPECT_EQ(COpt::GetLogFilePath(), "");
  EXPECT_EQ(COptKRN::GetLogFilePath(), folder);
  COptKRN::SetLogFilePath("/var/log/kestrune/");
  EXPECT_EQ(COpt::GetLogFilePath(), "/var/log/kestrune/");
  EXPECT_EQ(COptKRN::GetLogFilePath(), "/var/log/kestrune/");
  COptKRN::SetLogToFile(true);
  EXPECT_TRUE(COptKRN::GetLogToFile());
  EXPECT_EQ(Int("Options", "LogToFile"), 1u);
}

TEST_F(SettingsTest, FirmwareValueNames) {
  // The names are built on this prefix and not on a literal, so the test does not depend on the
  // device's display name.
  CString prefix = GetDeviceTypeNameString(207, 3, -1);
  ASSERT_FALSE(prefix.IsEmpty());
  struct Case {
    int version, board;
    // After the prefix comes the high byte of the version in lower-case hex with ".xx", then "AM"
    // and the board. 0x0203 gives "2.xx" and 0x1A03 gives "1a.xx", the low byte being dropped.
    // Version 0 and board 0 add nothing, and board 0x104 gives AM4, without its 0x100 bit.
    CString name;
  } cases[] = {{0, 0, prefix}, {0x0203, 1, prefix + "2.xxAM1"}, {0x1A03, 0, prefix + "1a.xx"}, {0, 4, prefix + "AM4"},
               {0x0203, 0x104, prefix + "2.xxAM4"}};
  for (const Case& c : cases) {
    CString name;
    EXPECT_TRUE(COptKRN::FirmwareKeyName(&name, 207, c.version, c.board));
    EXPECT_EQ(name, c.name) << c.version << "/" << c.board;
  }
  // Here the device code is two hex digits, 207 as cf and 5 as 05, and the second number is added
  // after a dash unless it is 0.
  EXPECT_EQ(COpt::LastFWFileName(207, 0), "LastFWFilecf");
  EXPECT_EQ(COpt::LastFWFileName(207, 2), "LastFWFilecf-2");
  EXPECT_EQ(COpt::LastFWFileName(5, 0), "LastFWFile05");
  COpt::SetLastFWFile("/fw/panel.hex", 207, 2);
  EXPECT_EQ(m_profile.GetProfileString("Search", "LastFWFilecf-2", "none"), "/fw/panel.hex");
  EXPECT_EQ(COpt::GetLastFWFile(207, 2), "/fw/panel.hex");
  // The file stored for number 2 is not found under 0, as they are separate entries.
  EXPECT_EQ(COpt::GetLastFWFile(207, 0), "");
}

TEST_F(SettingsTest, LastFirmwareBoardIsOnePerMajorVersion) {
  int board = 42;
  // When nothing is stored the getter returns false and leaves the caller's variable alone, so 42
  // remains.
  EXPECT_FALSE(COptKRN::GetLastFirmwareBoard(207, 0x0203, &board));
  EXPECT_EQ(board, 42);
  EXPECT_TRUE(COptKRN::SetLastFirmwareBoard(207, 0x0203, 3));
  // Versions 0x0203 and 0x0250 share the high byte 2 and so one entry; 0x0303 has 3 and finds
  // nothing.
  EXPECT_TRUE(COptKRN::GetLastFirmwareBoard(207, 0x0250, &board));
  EXPECT_EQ(board, 3);
  board = 42;
  EXPECT_FALSE(COptKRN::GetLastFirmwareBoard(207, 0x0303, &board));
  EXPECT_EQ(board, 42);
  CString key;
  // The entry name is "Last" and the firmware name for board 0, since the board is the value
  // stored here and cannot be part of the key.
  COptKRN::FirmwareKeyName(&key, 207, 0x0203, 0);
  EXPECT_EQ(Int("Firmware", "Last" + key), 3u);

  // One file per board.
  COptKRN::SetLastFirmwareFile("/fw/main.hex", 207, 0x0203, 0);
  COptKRN::SetLastFirmwareFile("/fw/dam1.hex", 207, 0x0203, 1);
  CString path;
  // The file stored under 0x0203 is found for 0x0210, as the low byte is not part of the name,
  // while boards 0 and 1 keep separate paths.
  EXPECT_TRUE(COptKRN::GetLastFirmwareFile(&path, 207, 0x0210, 1));
  EXPECT_EQ(path, "/fw/dam1.hex");
  EXPECT_TRUE(COptKRN::GetLastFirmwareFile(&path, 207, 0x0203, 0));
  EXPECT_EQ(path, "/fw/main.hex");
  // Unlike the board getter, a failed file lookup clears the output, so the path from the call
  // before does not remain.
  EXPECT_FALSE(COptKRN::GetLastFirmwareFile(&path, 207, 0x0203, 2));
  EXPECT_EQ(path, "");
}

TEST_F(SettingsTest, SearchAndDmxValuesGoStraightToTheProfile) {
  // These functions are called on the class, with no object, Load or Save, so a value must be
  // readable right after it is set.
  COpt::SetReportNum(17);
  COpt::SetBMin(3);
  COpt::SetBMax(40);
  COpt::SetDCode(207);
  COpt::SetSearchForceD1(1);
  COpt::SetReportFile("/tmp/report.txt");
  COptKRN::SetDMXNewRange("1,2,3");
  COptKRN::SetD2Presets(true);
  COptKRN::SetLastCfgSettings(0x2A);
  EXPECT_EQ(Int("Search", "ReportNum"), 17u);
  EXPECT_EQ(COpt::GetReportNum(), 17);
  EXPECT_EQ(COpt::GetBMin(), 3);
  EXPECT_EQ(COpt::GetBMax(), 40);
  EXPECT_EQ(COpt::GetDCode(), 207);
  EXPECT_EQ(COpt::GetSearchForceD1(), 1);
  CString file;
  // The report file and the DMX range can also be read through an output pointer, besides the
  // returning form used in the defaults test; both forms must give what was stored.
  COpt::GetReportFile(&file);
  EXPECT_EQ(file, "/tmp/report.txt");
  CString range;
  COptKRN::GetDMXNewRange(&range);
  EXPECT_EQ(range, "1,2,3");
  EXPECT_TRUE(COptKRN::GetD2Presets());
  EXPECT_EQ(Int("DimmerSettings", "LastCfgSettings"), 0x2Au);
}
