/*
 * Writes settings through CProfile by section and entry, then reads them back, often after
 * Restart() has dropped the tree in memory so that the answer must come from the store's file. The
 * fixture points the store at a temporary folder before it names the registry key and the profile,
 * so its keys lie under Software\Orvelion\Kestrune. Where the stored form matters, a test goes
 * round CProfile and looks at the same key with TestKey and Query, or at the file's text. The last
 * test uses no store and covers the global profile pointer, which it must leave null.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/base/File.h"
#include "platform/registry/Profile.h"
#include "tests/platform/registry/RegistryFixture.h"

namespace {

class ProfileTest : public RegistryStoreTest {
 protected:
  void SetUp() override {
    RegistryStoreTest::SetUp();
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
  }
  CProfile m_profile;
};

TEST_F(ProfileTest, WithoutARegistryKeyReadsGiveDefaultsAndWritesFail) {
  // A profile name without a registry key leaves the profile with no place in the store, so reads
  // fall back to the default and writes are refused.
  CProfile bare;
  bare.SetProfileName("Kestrune");
  EXPECT_EQ(bare.GetProfileInt("Options", "Baud", 9600), 9600u);
  EXPECT_FALSE(bare.WriteProfileInt("Options", "Baud", 1));
  EXPECT_FALSE(bare.WriteProfileString("Options", "Name", "x"));
  EXPECT_EQ(bare.GetProfileString("Options", "Name", "def"), "def");
  const BYTE b[1] = {1};
  EXPECT_FALSE(bare.WriteProfileBinary("Options", "Blob", b, 1));
  // Starts with a byte in it, so that the check for empty proves that a failed read clears the
  // caller's vector.
  std::vector<BYTE> data{9};
  EXPECT_FALSE(bare.GetProfileBinary("Options", "Blob", data));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(bare.GetAppRegistryKey(), nullptr);
  // The refused writes must not have created the store's file on the way.
  EXPECT_FALSE(CFile::Exists(StorePath()));
}

TEST_F(ProfileTest, IntegersAreStoredAsDwordsAndReadBackUnsigned) {
  struct Case {
    const char* entry;
    int written;
    // The read side is unsigned: -1 is stored as four FF bytes and comes back as 4294967295, not
    // as a negative number.
    UINT read;
  };
  const Case cases[] = {
      {"Zero", 0, 0u}, {"Small", 10, 10u}, {"MinusOne", -1, 0xFFFFFFFFu},
      {"Max", INT_MAX, 0x7FFFFFFFu}, {"Min", INT_MIN, 0x80000000u},
  };
  for (const Case& c : cases) ASSERT_TRUE(m_profile.WriteProfileInt("Options", c.entry, c.written)) << c.entry;
  Restart();
  TestKey key("Software\\Orvelion\\Kestrune\\Options");
  for (const Case& c : cases) {
    // The default of 77 is none of the written values, so a lost entry cannot pass for one that
    // was read.
    EXPECT_EQ(m_profile.GetProfileInt("Options", c.entry, 77), c.read) << c.entry;
    QueriedValue v = Query(key, c.entry);
    EXPECT_EQ(v.type, REG_DWORD) << c.entry;
    EXPECT_EQ(v.data.size(), 4u) << c.entry;
  }
  // A negative default goes through the same conversion as a value: -5 comes back as 4294967291.
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Missing", -5), static_cast<UINT>(-5));
  EXPECT_EQ(m_profile.GetProfileInt("Missing section", "Zero", 3), 3u);
}

TEST_F(ProfileTest, OnlyAFourByteDwordCountsAsAnInteger) {
  TestKey key("Software\\Orvelion\\Kestrune\\Odd");
  // Widened to four bytes these would read as 0x1234, or 4660; the default of 42 shows that a
  // short DWORD is rejected instead.
  const BYTE two[2] = {0x34, 0x12};
  const BYTE four[4] = {1, 0, 0, 0};
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("123"), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Short", 0, REG_DWORD, two, 2), ERROR_SUCCESS);
  // Four bytes that would be a valid DWORD of 1, so that the type alone makes the read fall back
  // to the default.
  ASSERT_EQ(RegSetValueEx(key, "Binary", 0, REG_BINARY, four, 4), ERROR_SUCCESS);
  EXPECT_EQ(m_profile.GetProfileInt("Odd", "Text", 42), 42u);
  EXPECT_EQ(m_profile.GetProfileInt("Odd", "Short", 42), 42u);
  EXPECT_EQ(m_profile.GetProfileInt("Odd", "Binary", 42), 42u);
  // and a number is not text
  ASSERT_TRUE(m_profile.WriteProfileInt("Odd", "Number", 5));
  EXPECT_EQ(m_profile.GetProfileString("Odd", "Number", "none"), "none");
}

TEST_F(ProfileTest, StringsRoundTripAndNullsDelete) {
  EXPECT_EQ(m_profile.GetProfileString("Options", "Folder"), "");
  EXPECT_EQ(m_profile.GetProfileString("Options", "Folder", "C:\\"), "C:\\");
  ASSERT_TRUE(m_profile.WriteProfileString("Options", "Folder", "D:\\Projekte \x80"));
  ASSERT_TRUE(m_profile.WriteProfileString("Options", "Empty", ""));
  ASSERT_TRUE(m_profile.WriteProfileString("Other", "Keep", "yes"));
  Restart();
  EXPECT_EQ(m_profile.GetProfileString("Options", "Folder", "x"), "D:\\Projekte \x80");
  // The default "x" tells a stored empty string from a missing entry.
  EXPECT_EQ(m_profile.GetProfileString("Options", "Empty", "x"), "");
  TestKey key("Software\\Orvelion\\Kestrune\\Options");
  QueriedValue v = Query(key, "Folder");
  EXPECT_EQ(v.type, REG_SZ);
  // The data handed out has one byte per character, the \x80 included: 13 characters and the
  // terminator make 14 bytes.
  EXPECT_EQ(v.data.size(), std::strlen("D:\\Projekte \x80") + 1);

  // A null value deletes the entry; a null entry the whole section.
  EXPECT_TRUE(m_profile.WriteProfileString("Options", "Folder", nullptr));
  EXPECT_EQ(m_profile.GetProfileString("Options", "Folder", "gone"), "gone");
  EXPECT_EQ(m_profile.GetProfileString("Options", "Empty", "x"), "");
  EXPECT_TRUE(m_profile.WriteProfileString("Options", nullptr, nullptr));
  Restart();
  HKEY section = nullptr;
  // Opened rather than made with TestKey, which would create the section again and hide a failed
  // delete.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Options", 0, KEY_READ, &section),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(m_profile.GetProfileString("Other", "Keep"), "yes");
}

// A path in the settings is stored as the user typed it, in UTF-8, and reads
// back as the path that names the same file; a byte of a name that is not
// UTF-8 is kept in the hex form that registry files give such text. Settings
// an earlier build wrote read as they did.
TEST_F(ProfileTest, PathsAreStoredAsTypedAndReadBackWhole) {
  const struct {
    const char* what;
    std::string system;  // the path's bytes on disk
    // In the last row the hex bytes are '/', 'a', 8d, 'F', 'F' and the terminator: the disk byte
    // FF is held in the string as 8d followed by its two hex digits.
    std::string stored;  // the line in the settings file
  } cases[] = {
      {"plain letters", "/home/t/plan.qnp", "\"File1\"=\"/home/t/plan.qnp\""},
      {"accented letters", "/B\u00fchne/\u00e4 \u20ac.qnp", "\"File1\"=\"/B\u00fchne/\u00e4 \u20ac.qnp\""},
      {"Japanese and an emoji", "/\u00e4-\u65e5\u672c-\U0001F600/Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp",
       "\"File1\"=\"/\u00e4-\u65e5\u672c-\U0001F600/Pr\u00fcfung-\u65e5\u672c-\U0001F600.qnp\""},
      {"a byte that is not UTF-8", "/a\xFF",
       "\"File1\"=hex(1):2f,61,8d,46,46,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CString path = PathFromSystem(c.system);
    ASSERT_TRUE(m_profile.WriteProfileString("Recent File List", "File1", path));
    const std::string text = FileText();
    // The line end belongs to the search, so a stored line with anything after the expected text
    // does not match.
    EXPECT_NE(text.find(c.stored + "\r\n"), std::string::npos) << text;
    Restart();
    const CString read = m_profile.GetProfileString("Recent File List", "File1");
    EXPECT_EQ(read, path);
    EXPECT_EQ(SystemPath(read), c.system);
  }
  // An earlier build wrote Windows-1252 text as UTF-8: the same path comes back.
  WriteFileText(
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Options]\r\n"
      "\"LogFilePath\"=\"/B\xc3\xbchne S\xc3\xbc" "d \xe2\x82\xac/\"\r\n\r\n");
  Restart();
  // The literal is split before the d because a hex escape takes in every hex digit that follows
  // it; \xFCd would be one escape, too large for a char.
  EXPECT_EQ(m_profile.GetProfileString("Options", "LogFilePath"), "/B\xFChne S\xFC" "d \x80/");
}

TEST_F(ProfileTest, TextStoredWithoutTerminatorEndsAtTheData) {
  TestKey key("Software\\Orvelion\\Kestrune\\Raw");
  ASSERT_EQ(RegSetValueEx(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  // The six bytes are ab, a zero, cd and the terminator; reading must stop at the first zero and
  // give "ab".
  ASSERT_EQ(RegSetValueEx(key, "Early", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab\0cd"), 6), ERROR_SUCCESS);
  EXPECT_EQ(m_profile.GetProfileString("Raw", "Bare"), "abc");
  EXPECT_EQ(m_profile.GetProfileString("Raw", "Early"), "ab");
}

TEST_F(ProfileTest, BinaryBlocksRoundTripAndOtherTypesAreRefused) {
  std::vector<BYTE> placement(48);
  // The bytes run from F0 down to C1 and none repeats, so a shifted or swapped byte would show.
  for (size_t i = 0; i < placement.size(); ++i) placement[i] = static_cast<BYTE>(0xF0 - i);
  ASSERT_TRUE(m_profile.WriteProfileBinary("Settings", "Window Position", placement.data(), 48));
  ASSERT_TRUE(m_profile.WriteProfileBinary("Settings", "Nothing", nullptr, 0));
  ASSERT_TRUE(m_profile.WriteProfileString("Settings", "Text", "abcd"));
  Restart();
  std::vector<BYTE> data;
  EXPECT_TRUE(m_profile.GetProfileBinary("Settings", "Window Position", data));
  EXPECT_EQ(data, placement);
  // The vector still holds the 48 bytes of the read before, so it ends up empty only if a stored
  // empty block replaces its contents.
  EXPECT_TRUE(m_profile.GetProfileBinary("Settings", "Nothing", data));
  EXPECT_TRUE(data.empty());
  data = {1};
  EXPECT_FALSE(m_profile.GetProfileBinary("Settings", "Text", data));
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(m_profile.GetProfileBinary("Settings", "Missing", data));
  // A null pointer is accepted with length 0, as for "Nothing" above, but not with a length that
  // promises bytes.
  EXPECT_FALSE(m_profile.WriteProfileBinary("Settings", "Bad", nullptr, 4));
}

TEST_F(ProfileTest, KeysLieUnderSoftwareCompanyAndProfileName) {
  HKEY app = m_profile.GetAppRegistryKey();
  ASSERT_NE(app, nullptr);
  // Nothing was written before, so this call has to create the section. The caller owns the handle
  // and closes it, as with the application key.
  HKEY section = m_profile.GetSectionKey("Recent File List");
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(RegSetValueEx(section, "File1", 0, REG_SZ, reinterpret_cast<const BYTE*>("a.qnp"), 6), ERROR_SUCCESS);
  RegCloseKey(section);
  char name[64];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(app, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Recent File List");
  RegCloseKey(app);
  // Read without a restart or a flush: the value is in the file as soon as RegSetValueEx returns.
  EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Recent File List]\r\n"
                            "\"File1\"=\"a.qnp\"\r\n"),
            std::string::npos);
  EXPECT_EQ(m_profile.GetSectionKey(nullptr), nullptr);
}

TEST(AfxProfile, IsNullUntilSet) {
  EXPECT_EQ(AfxGetProfile(), nullptr);
  CProfile profile;
  AfxSetProfile(&profile);
  EXPECT_EQ(AfxGetProfile(), &profile);
  // The global keeps the address of a local object, so it must be cleared before the profile goes
  // out of scope.
  AfxSetProfile(nullptr);
  EXPECT_EQ(AfxGetProfile(), nullptr);
}

}  // namespace
