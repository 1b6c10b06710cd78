/*
 * Checks reading and writing of INI-style settings through the private profile functions, using
 * real files in a temporary folder. The fixture writes a known sample before a test body runs, and
 * the tests compare results with exact bytes, lengths and return codes. Reads cover single values,
 * integers and lists of names. Writes are judged by reloading the raw file, so changes to line
 * endings, blank lines and untouched entries show up too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/File.h"
#include "platform/registry/Profile.h"
#include "tests/support/TempDir.h"

namespace {

// Mixes bare LF with CRLF, pads names and values with spaces, and holds non-ASCII bytes. The blank
// line before the second section matters to the write tests, which expect it to go when the first
// section is deleted.
const char kSample[] =
    "; settings written by hand\n"
    "[Options]\n"
    "  Port = 3 \n"
    "Name=\"quoted value\"\n"
    "Empty=\n"
    "Neg=-12\n"
    "Mixed=42abc\n"
    "Huge=99999999999\n"
    "Caf\xe9=cr\xe8me\n"
    "\n"
    "[ Other ]\r\n"
    "port=7\r\n";

class PrivateProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.File("kestrune.ini");
    TempDir::WriteBytes(m_path, std::vector<BYTE>(kSample, kSample + std::strlen(kSample)));
  }
  // Returns the bytes untranslated, so CR and LF can be compared exactly.
  std::string Text() const {
    std::vector<BYTE> b = TempDir::ReadBytes(m_path);
    return std::string(b.begin(), b.end());
  }
  TempDir m_dir;
  CString m_path;
};

TEST_F(PrivateProfileTest, StringsAreFoundIgnoringCaseAndCutToTheBuffer) {
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    DWORD size;
    const char* text;
    DWORD result;
  };
  // The size counts the terminating zero: size 5 leaves room for "quot" and returns 4, and size 1
  // yields an empty string. A present but empty key returns "" rather than the default, and
  // trailing spaces are cut from the default as well. The \xc9 key must match \xe9, so case
  // folding has to reach beyond ASCII.
  const Case cases[] = {
      {"options", "PORT", "x", 64, "3", 1},
      {"Options", "Name", "x", 64, "quoted value", 12},
      {"Options", "Name", "x", 5, "quot", 4},
      {"Options", "Empty", "x", 64, "", 0},
      {"Options", "Missing", "def  ", 64, "def", 3},
      {"Options", "Missing", nullptr, 64, "", 0},
      {"Missing", "Port", "d", 64, "d", 1},
      {"OTHER", "Port", "d", 64, "7", 1},
      {"Options", "CAF\xc9", "d", 64, "cr\xe8me", 5},
      {"Options", "Port", "x", 1, "", 0},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The filler makes a write past the stated size visible at buffer[c.size]. Cases that use all
    // 64 bytes have no spare byte to check.
    std::memset(buffer, 'z', sizeof buffer);
    DWORD n = GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer, c.size, m_path);
    EXPECT_EQ(n, c.result) << c.section << "/" << c.key;
    EXPECT_STREQ(buffer, c.text) << c.section << "/" << c.key;
    if (c.size < sizeof buffer) {
      EXPECT_EQ(buffer[c.size], 'z') << "wrote past the buffer";
    }
  }
  // This overload returns the string itself, so no size is passed. A missing file behaves like a
  // missing key and gives the default.
  EXPECT_EQ(GetPrivateProfileString("Options", "Name", nullptr, m_path), "quoted value");
  EXPECT_EQ(GetPrivateProfileString("Options", "Missing", "fallback ", m_path), "fallback");
  EXPECT_EQ(GetPrivateProfileString("Options", "Port", "x", m_dir.File("missing.ini")), "x");
}

TEST_F(PrivateProfileTest, IntegersTakeTheLeadingDigits) {
  struct Case {
    const char* key;
    UINT expected;
  };
  // The default 55 applies to missing and empty values, whereas text without leading digits gives
  // 0. Huge exceeds 32 bits and must stop at 0xFFFFFFFF; wrapping around would give 1215752191.
  const Case cases[] = {
      {"Port", 3},          {"Neg", static_cast<UINT>(-12)}, {"Mixed", 42},       {"Empty", 55},
      {"Missing", 55},      {"Name", 0},                     {"Huge", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("Options", c.key, 55, m_path), c.expected) << c.key;
}

TEST_F(PrivateProfileTest, ANullKeyListsTheKeysANullSectionTheSections) {
  char buffer[128];
  DWORD n = GetPrivateProfileString("options", nullptr, "x", buffer, sizeof buffer, m_path);
  const char keys[] = "Port\0Name\0Empty\0Neg\0Mixed\0Huge\0Caf\xe9\0";  // and the final zero
  // The count includes the zero after the last name but not the final one that ends the list: 36
  // here, with sizeof keys being 37.
  ASSERT_EQ(n, sizeof keys - 1);
  EXPECT_EQ(std::string(buffer, n + 1), std::string(keys, sizeof keys));

  // Cut to fit, still ending in two zeros.
  std::memset(buffer, 'z', sizeof buffer);
  n = GetPrivateProfileString("options", nullptr, "x", buffer, 8, m_path);
  // A truncated list returns size minus 2: "Port", a zero and "N" make 6, and two zeros fill the 8
  // bytes.
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buffer, 8), std::string("Port\0N\0\0", 8));
  EXPECT_EQ(buffer[8], 'z');

  n = GetPrivateProfileString(nullptr, nullptr, "x", buffer, sizeof buffer, m_path);
  EXPECT_EQ(std::string(buffer, n + 1), std::string("Options\0Other\0\0", 15));
  // When listing the keys of a missing section, the default "x" is not used; the result is an
  // empty list.
  n = GetPrivateProfileString("Missing", nullptr, "x", buffer, sizeof buffer, m_path);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));
}

TEST_F(PrivateProfileTest, WritesChangeOnlyTheirLinesAndUseCrLf) {
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    const char* expected;  // null: the file is unchanged
  };
  const char* kRest = "\r\n[ Other ]\r\nport=7\r\n";
  const std::string options =
      "; settings written by hand\r\n[Options]\r\n  Port = 3 \r\nName=\"quoted value\"\r\nEmpty=\r\nNeg=-12\r\n"
      "Mixed=42abc\r\nHuge=99999999999\r\nCaf\xe9=cr\xe8me\r\n";
  // The replaced line takes the caller's spelling of the key and loses its old indentation and
  // spacing.
  const std::string replaced = std::string(
      "; settings written by hand\r\n[Options]\r\nPORT=4\r\nName=\"quoted value\"\r\nEmpty=\r\nNeg=-12\r\n"
      "Mixed=42abc\r\nHuge=99999999999\r\nCaf\xe9=cr\xe8me\r\n") + kRest;
  // A new key goes right after the section's last entry, ahead of the blank separator line.
  const std::string added = options + "New=n\r\n" + kRest;
  const std::string keyDeleted = std::string(
      "; settings written by hand\r\n[Options]\r\nName=\"quoted value\"\r\nEmpty=\r\nNeg=-12\r\n"
      "Mixed=42abc\r\nHuge=99999999999\r\nCaf\xe9=cr\xe8me\r\n") + kRest;
  const std::string sectionDeleted = "; settings written by hand\r\n[ Other ]\r\nport=7\r\n";
  const std::string appended = options + kRest + "\r\n[Third]\r\nk=v w\r\n";
  // Deleting something absent succeeds without rewriting, so the sample keeps its LF endings.
  // Rejected names and values also leave the file alone; a line break in a value would otherwise
  // add lines of its own, such as a new section header.
  const Case cases[] = {
      {"replace", "options", "PORT", "4", TRUE, replaced.c_str()},
      {"add to section", "Options", "New", "n", TRUE, added.c_str()},
      {"delete key", "OPTIONS", "port", nullptr, TRUE, keyDeleted.c_str()},
      {"delete section", "options", nullptr, nullptr, TRUE, sectionDeleted.c_str()},
      {"new section", "Third", "k", "v w", TRUE, appended.c_str()},
      {"delete missing key", "Options", "Nope", nullptr, TRUE, nullptr},
      {"delete missing section", "Nope", nullptr, nullptr, TRUE, nullptr},
      {"line break in value", "Options", "Port", "1\r\n[Evil]", FALSE, nullptr},
      {"line break in key", "Options", "a\nb", "1", FALSE, nullptr},
      {"equals in key", "Options", "a=b", "1", FALSE, nullptr},
      {"bracket in section", "a]b", "k", "1", FALSE, nullptr},
      {"no section", nullptr, "k", "1", FALSE, nullptr},
  };
  for (const Case& c : cases) {
    // Restores the sample, since the previous case may have changed the file.
    SetUp();
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, m_path), c.result) << c.what;
    EXPECT_EQ(Text(), c.expected ? std::string(c.expected) : std::string(kSample)) << c.what;
  }
}

TEST_F(PrivateProfileTest, ANewFileIsCreatedAndReadBack) {
  CString path = m_dir.File("new.ini");
  EXPECT_TRUE(WritePrivateProfileString("Section", "Key", "value", path));
  EXPECT_TRUE(WritePrivateProfileString("Section", "Number", "-7", path));
  EXPECT_EQ(Text().size(), std::strlen(kSample));  // the other file is untouched
  std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  // The first section of a new file gets no blank line before it, unlike one appended to existing
  // content.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[Section]\r\nKey=value\r\nNumber=-7\r\n");
  EXPECT_EQ(GetPrivateProfileInt("section", "number", 0, path), static_cast<UINT>(-7));

  // The value is longer than the 4096-byte buffer below, so the string overload must return all
  // 5000 characters while the buffer version stops at 4095 plus the zero.
  const std::string longValue(5000, 'v');
  EXPECT_TRUE(WritePrivateProfileString("Section", "Long", longValue.c_str(), path));
  EXPECT_EQ(GetPrivateProfileString("Section", "Long", nullptr, path), longValue.c_str());
  char buffer[4096];
  EXPECT_EQ(GetPrivateProfileString("Section", "Long", nullptr, buffer, sizeof buffer, path), 4095u);

  // Missing parent folders are not created, so the write reports failure.
  EXPECT_FALSE(WritePrivateProfileString("Section", "Key", "v", m_dir.File("no/such/folder.ini")));
}

}  // namespace
