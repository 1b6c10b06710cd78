// The store's file: REGEDIT4 text that other tools read and write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/File.h"
#include "platform/registry/RegistryTree.h"
#include "tests/platform/registry/RegistryFixture.h"

namespace {

using RegistryFileTest = RegistryStoreTest;

TEST_F(RegistryFileTest, TheFileIsRegedit4Text) {
  {
    TestKey key("Software\\Orvelion\\Kestrune\\Options");
    // DWORD data is least significant byte first, while the file shows the number the other way
    // round, as 0000000a.
    const BYTE ten[4] = {0x0a, 0, 0, 0};
    const BYTE blob[3] = {0x01, 0x02, 0xff};
    const char path[] = "C:\\Projects\\\"new\"";
    // One byte in memory, three in the file: \x80 is written as the UTF-8 bytes e2 82 ac.
    const char euro[] = "\x80 5";
    ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, ten, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path), ERROR_SUCCESS);
    // The null name sets the default value, which the file writes as @. It stays between "Path"
    // and "Data", where it was set.
    ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(euro), sizeof euro),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Data", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    // Text with a tab in it is not written in quotes but as hex(1), terminator included:
    // 61,09,62,00.
    ASSERT_EQ(RegSetValueEx(key, "Tab", 0, REG_SZ, reinterpret_cast<const BYTE*>("a\tb"), 4), ERROR_SUCCESS);
  }
  // The whole file is compared, so the order, the blank lines and the CRLF ends are part of the
  // format. Parent keys get a section of their own even when they hold no values, and inside
  // quotes a backslash or a quote takes a backslash before it.
  const std::string expected =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Orvelion]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune]\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Options]\r\n"
      "\"Count\"=dword:0000000a\r\n"
      "\"Path\"=\"C:\\\\Projects\\\\\\\"new\\\"\"\r\n"
      "@=\"\xe2\x82\xac 5\"\r\n"
      "\"Data\"=hex:01,02,ff\r\n"
      "\"Tab\"=hex(1):61,09,62,00\r\n"
      "\r\n";
  EXPECT_EQ(FileText(), expected);
}

TEST_F(RegistryFileTest, LongDataWrapsOntoContinuationLines) {
  {
    TestKey key("Software\\Wrap");
    // At three characters a byte, 64 bytes need about 190 characters and cannot fit on one line.
    // The pair "ab" turns up nowhere else in the value, its name included, so counting pairs
    // counts bytes.
    std::vector<BYTE> blob(64, 0xab);
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob.data(), 64), ERROR_SUCCESS);
  }
  std::string text = FileText();
  size_t start = text.find("\"Blob\"=hex:");
  ASSERT_NE(start, std::string::npos);
  // The value ends where the next blank line begins, so its last line is cut off before its CRLF.
  std::string value = text.substr(start, text.find("\r\n\r\n", start) - start);
  size_t lines = 0, bytes = 0;
  size_t pos = 0;
  while (pos <= value.size()) {
    size_t end = value.find("\r\n", pos);
    std::string line = value.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // The limit leaves out the CRLF but counts the indent and the closing backslash.
    EXPECT_LE(line.size(), 80u) << line;
    // The first line begins with the value's name; the lines that continue it are indented by two
    // spaces.
    if (lines > 0) {
      EXPECT_EQ(line.substr(0, 2), "  ");
    }
    // A line with another after it must end in a backslash, or a reader would take the value as
    // finished.
    if (end != std::string::npos) {
      EXPECT_EQ(line.back(), '\\') << line;
    }
    for (size_t i = 0; i + 1 < line.size(); ++i) bytes += line.compare(i, 2, "ab") == 0;
    ++lines;
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  // With a single line the indent and backslash checks would never have run, so this makes sure
  // the data did wrap.
  EXPECT_GT(lines, 1u);
  EXPECT_EQ(bytes, 64u);
}

TEST_F(RegistryFileTest, ReadsWhatOtherToolsWrite) {
  // This text differs from what the store writes itself: a byte order mark, bare LF line ends, a
  // comment, spaces round the equals sign, a short dword, capital hex digits, a root in small
  // letters, and lines that delete a value or a key. Reading must accept them all.
  WriteFileText(
      "\xEF\xBB\xBFREGEDIT4\n"
      "; exported by hand\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Options]\n"
      "\"SerialPort\"=dword:0000000A\n"
      "\"Baud\" = dword:2580\n"
      "@=\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x9cquoted\xe2\x80\x9d\"\n"
      "\"Expand\"=hex(2):25,00\n"
      "\"Long\"=hex:00,01,02,\\\n"
      "  03,04,\\\n"
      "  05\n"
      "\"Gone\"=\"soon\"\n"
      "\"Gone\"=-\n"
      "\n"
      "[hkey_current_user\\Software\\Orvelion\\Old]\n"
      "\"x\"=\"y\"\n"
      "[-HKEY_CURRENT_USER\\Software\\Orvelion\\Old]\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Options", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  QueriedValue port = Query(key, "SerialPort");
  EXPECT_EQ(port.type, REG_DWORD);
  EXPECT_EQ(port.data, (std::vector<BYTE>{10, 0, 0, 0}));
  // The digits are hexadecimal although there are only four: 2580 is 9600, stored as 80 25 00 00.
  EXPECT_EQ(Query(key, "Baud").data, (std::vector<BYTE>{0x80, 0x25, 0, 0}));
  QueriedValue text = Query(key, nullptr);
  EXPECT_EQ(text.type, REG_SZ);
  // The length is given because a view made from the bare literal would stop at the zero. The
  // UTF-8 letters and quotes have become one byte each, which makes 14 characters and the
  // terminator.
  EXPECT_EQ(text.data, Bytes(std::string_view("Gr\xfc\xdf" "e \x93quoted\x94\0", 15)));
  QueriedValue expand = Query(key, "Expand");
  EXPECT_EQ(expand.type, REG_EXPAND_SZ);
  EXPECT_EQ(expand.data, (std::vector<BYTE>{0x25, 0}));
  QueriedValue longValue = Query(key, "Long");
  EXPECT_EQ(longValue.type, REG_BINARY);
  // The three lines joined by backslashes give one run of six bytes.
  EXPECT_EQ(longValue.data, (std::vector<BYTE>{0, 1, 2, 3, 4, 5}));
  // Lines take effect in order, so "Gone"=- removes the value that the line before it had set.
  EXPECT_EQ(Query(key, "Gone").result, ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // The section with the minus sign removes the key that the section before it made, along with
  // its value.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Old", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFileTest, AMissingFileIsEmptyAndNothingIsWrittenUntilAChange) {
  HKEY key = nullptr;
  // A failed open is only a read, so it must not bring the file into being.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CFile::Exists(StorePath()));
  { TestKey created("Software\\Orvelion"); }
  EXPECT_TRUE(CFile::Exists(StorePath()));
}

// Settings are often saved back as they were read; on a slow disk each
// rewrite of the file (written out and synced) is slow. A value set as it
// stands leaves the file alone; any real change (type, bytes, length) writes it.
TEST_F(RegistryFileTest, AValueSetAsItStandsLeavesTheFileAlone) {
  TestKey key("Software\\Orvelion\\Kestrune\\Options");
  const BYTE two[4] = {2, 0, 0, 0};
  ASSERT_EQ(RegSetValueEx(key, "Connection", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
  // The file's contents cannot show that the same text was written again, but its inode number
  // can: a save is expected to put a new file in the old one's place.
  auto inode = [this] {
    struct stat st {};
    EXPECT_EQ(::stat(StorePath().GetString(), &st), 0);
    return st.st_ino;
  };
  const ino_t written = inode();
  ASSERT_EQ(RegSetValueEx(key, "Connection", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
  EXPECT_EQ(inode(), written) << "the same value rewrote the file";

  const BYTE three[4] = {3, 0, 0, 0};
  // Each row starts from the state the row before it left and changes one thing: the bytes, then
  // the type, then the length, then the length down to nothing. The last two lines include the
  // CRLF, since "hex:03" alone would also match the longer value of the second row.
  const struct {
    const char* what;
    DWORD type;
    const BYTE* data;
    DWORD size;
    const char* line;
  } changes[] = {
      {"other bytes", REG_DWORD, three, 4, "\"Connection\"=dword:00000003"},
      {"other type", REG_BINARY, three, 4, "\"Connection\"=hex:03,00,00,00"},
      {"shorter", REG_BINARY, three, 1, "\"Connection\"=hex:03\r\n"},
      {"empty", REG_BINARY, three, 0, "\"Connection\"=hex:\r\n"},
  };
  for (const auto& change : changes) {
    const ino_t before = inode();
    ASSERT_EQ(RegSetValueEx(key, "Connection", 0, change.type, change.data, change.size), ERROR_SUCCESS) << change.what;
    EXPECT_NE(inode(), before) << change.what;
    EXPECT_NE(FileText().find(change.line), std::string::npos) << change.what << "\n" << FileText();
    // And once more as it now stands: nothing written.
    const ino_t after = inode();
    ASSERT_EQ(RegSetValueEx(key, "Connection", 0, change.type, change.data, change.size), ERROR_SUCCESS) << change.what;
    EXPECT_EQ(inode(), after) << change.what;
  }
  // A new value of the same bytes under another name is a change too.
  const ino_t before = inode();
  // The name is new and the data is empty, so a missing value must not be taken for one that
  // already holds no bytes.
  ASSERT_EQ(RegSetValueEx(key, "Baud", 0, REG_BINARY, three, 0), ERROR_SUCCESS);
  EXPECT_NE(inode(), before);
  Restart();
  EXPECT_NE(FileText().find("\"Baud\"=hex:\r\n"), std::string::npos);
}

// A batch holds the file back until the last open batch closes; then the
// file holds every change at once. RegFlushKey writes at once all the same,
// and a store folder changed under an open batch gets what was made for it.
TEST_F(RegistryFileTest, ABatchWritesItsChangesOnceWhenTheLastOpenBatchCloses) {
  { TestKey created("Software\\Orvelion\\Kestrune"); }
  auto inode = [this] {
    struct stat st {};
    EXPECT_EQ(::stat(StorePath().GetString(), &st), 0);
    return st.st_ino;
  };
  const BYTE one[4] = {1, 0, 0, 0};
  const ino_t before = inode();
  {
    // Batches nest, and the closing of this outer one is what lets the file be written.
    CRegistryBatch outer;
    {
      // Declared before the keys of its scope, so that it is destroyed after their handles are
      // closed.
      CRegistryBatch inner;
      TestKey key("Software\\Orvelion\\Kestrune\\Control Bar State-Bar0");
      ASSERT_EQ(RegSetValueEx(key, "BarID", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
      // Bar0 is made, filled and deleted within the batch, so no trace of it may reach the file.
      // Its handle is still open here and is closed at the end of the scope.
      ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Control Bar State-Bar0"),
                ERROR_SUCCESS);
      TestKey again("Software\\Orvelion\\Kestrune\\Control Bar State-Bar1");
      ASSERT_EQ(RegSetValueEx(again, "BarID", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    }
    // The inner batch has closed by now, but the outer one is still open and must go on holding
    // the file back.
    EXPECT_EQ(inode(), before) << "the inner batch wrote the file";
    EXPECT_EQ(FileText().find("State-Bar1"), std::string::npos);
  }
  EXPECT_NE(inode(), before);
  EXPECT_NE(FileText().find("[HKEY_CURRENT_USER\\Software\\Orvelion\\Kestrune\\Control Bar State-Bar1]\r\n"
                            "\"BarID\"=dword:00000001"),
            std::string::npos)
      << FileText();
  EXPECT_EQ(FileText().find("State-Bar0"), std::string::npos);

  // Flushing inside a batch writes now; closing it then has nothing left to write.
  {
    CRegistryBatch batch;
    TestKey key("Software\\Orvelion\\Kestrune\\Settings");
    ASSERT_EQ(RegSetValueEx(key, "Flushed", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    EXPECT_EQ(FileText().find("Flushed"), std::string::npos);
    // The flush overrides the open batch, so the value is in the file before the batch closes.
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_NE(FileText().find("\"Flushed\"=dword:00000001"), std::string::npos);
  }

  // A new store folder under an open batch: the old folder's file gets the
  // changes made before, the new one only those made after.
  TempDir other;
  {
    // The other folder is declared outside this scope, so it still exists when the closing batch
    // writes its file there.
    CRegistryBatch batch;
    {
      TestKey key("Software\\Orvelion\\Kestrune\\Settings");
      ASSERT_EQ(RegSetValueEx(key, "First", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    }
    // Changes still held back belong to the old folder and must be written there before the store
    // moves on.
    RegSetStoreFolder(other.Path());
    // The first key was closed before the switch; this one is opened in the new folder's store.
    TestKey key("Software\\Orvelion\\Kestrune\\Settings");
    ASSERT_EQ(RegSetValueEx(key, "Second", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  }
  EXPECT_NE(FileText().find("\"First\""), std::string::npos);
  EXPECT_EQ(FileText().find("\"Second\""), std::string::npos);
  // FileText() reads the fixture's own folder, so the file in the other folder has to be read
  // directly.
  std::vector<BYTE> bytes = TempDir::ReadBytes(other.File("user.reg"));
  const std::string otherText(bytes.begin(), bytes.end());
  EXPECT_NE(otherText.find("\"Second\""), std::string::npos);
  EXPECT_EQ(otherText.find("\"First\""), std::string::npos);
}

// One kind of damage: a label that also names the test, the file's bytes, and the line the report
// must point to, counted from 1.
struct DamageCase {
  const char* what;
  std::string text;
  int line;  // 0: no line is named
};

class DamagedFileTest : public RegistryStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsReportedOnceKeptBesideAndTreatedAsEmpty) {
  const DamageCase& c = GetParam();
  WriteFileText(c.text);
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  // The first open loads the file and finds the damage. The second must find an empty store
  // without reporting again.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  std::string err = testing::internal::GetCapturedStderr();

  size_t first = err.find("damaged");
  ASSERT_NE(first, std::string::npos) << err;
  // The search goes on from the end of the first report's line, because that line may hold the
  // word again in the name of the backup file.
  EXPECT_EQ(err.find("damaged", err.find('\n', first)), std::string::npos) << "reported twice: " << err;
  EXPECT_NE(err.find(StorePath().str()), std::string::npos) << err;
  if (c.line > 0) {
    EXPECT_NE(err.find("line " + std::to_string(c.line)), std::string::npos) << err;
  }
  // The same report waits, once, for the program to show the user.
  const CString report = RegTakeLoadReport();
  // The report has to name both the file that failed and the copy kept of it, so that the user can
  // find the old settings.
  EXPECT_NE(report.Find(StorePath()), -1) << report.GetString();
  EXPECT_NE(report.Find(StorePath() + ".damaged"), -1) << report.GetString();
  if (c.line > 0) {
    EXPECT_NE(report.Find(CString::Formatted("line %d", c.line)), -1) << report.GetString();
  }
  // Taking the report clears it, so a program that asks again does not show it twice.
  EXPECT_TRUE(RegTakeLoadReport().IsEmpty());

  // The damaged file is kept whole beside, and the next write starts afresh.
  CString backup = StorePath() + ".damaged";
  EXPECT_EQ(TempDir::ReadBytes(backup), Bytes(c.text));
  {
    TestKey fresh("Software\\Orvelion\\Kestrune");
    const BYTE one[4] = {1, 0, 0, 0};
    EXPECT_EQ(RegSetValueEx(fresh, "After", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  }
  // A new capture, so that the empty result below speaks for the second load alone: the file
  // written after the damage must read without complaint.
  testing::internal::CaptureStderr();
  Restart();
  TestKey reopened("Software\\Orvelion\\Kestrune");
  EXPECT_EQ(Query(reopened, "After").data, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Loading the good file must leave the backup as it was.
  EXPECT_EQ(TempDir::ReadBytes(backup), Bytes(c.text));
}

std::string Valid(const std::string& body) { return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvelion]\r\n" + body; }

// Each case breaks one rule of the format, for example three digits in a hex byte or nine in a
// dword. A continuation with nothing after it is reported on the line that ends in the backslash.
// The binary case gives its length of 12, since its first byte is zero and would otherwise end the
// string at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(DamageCase{"wrong header", "REGEDIT5\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvelion]\r\n", 1},
                      DamageCase{"empty file", "", 0},
                      DamageCase{"garbage line", Valid("\"a\"=dword:00000001\r\ngarbage\r\n"), 5},
                      DamageCase{"bad hex", Valid("\"a\"=hex:01,0g\r\n"), 4},
                      DamageCase{"hex byte too wide", Valid("\"a\"=hex:123\r\n"), 4},
                      DamageCase{"dword too long", Valid("\"a\"=dword:123456789\r\n"), 4},
                      DamageCase{"dword not hex", Valid("\"a\"=dword:xyz\r\n"), 4},
                      DamageCase{"unterminated text", Valid("\"a\"=\"open\r\n"), 4},
                      DamageCase{"bad escape", Valid("\"a\"=\"\\n\"\r\n"), 4},
                      DamageCase{"continuation at the end", Valid("\"a\"=hex:01,\\\r\n"), 4},
                      DamageCase{"value before any key", "REGEDIT4\r\n\"a\"=dword:00000001\r\n", 2},
                      DamageCase{"another root", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n", 2},
                      DamageCase{"empty key name", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\\\x]\r\n", 2},
                      DamageCase{"unclosed key", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\r\n", 2},
                      DamageCase{"binary junk", std::string("\x00\xff\xfe\x01REGEDIT4", 12), 1}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      // gtest accepts only letters, digits and underscores in the name of a parameterised test, so
      // "bad hex" becomes bad_hex. The labels must stay different from each other after this
      // change.
      std::string name = info.param.what;
      for (char& ch : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(RegistryFileTest, ASecondDamagedFileDoesNotReplaceTheFirstBackup) {
  WriteFileText("first damage");
  testing::internal::CaptureStderr();
  { TestKey k("Software\\A"); }
  // Creating Software\A has already written a good file in place of the first damaged one; this
  // spoils it again.
  WriteFileText("second damage");
  // Without dropping the tree in memory the second damaged text would never be read.
  Restart();
  { TestKey k("Software\\B"); }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("user.reg.damaged.1"), std::string::npos) << err;
  EXPECT_EQ(TempDir::ReadBytes(StorePath() + ".damaged"), Bytes("first damage"));
  EXPECT_EQ(TempDir::ReadBytes(StorePath() + ".damaged.1"), Bytes("second damage"));
}

TEST_F(RegistryFileTest, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
  // Every backup name is taken.
  TempDir::WriteBytes(StorePath() + ".damaged", Bytes("old"));
  // With the plain ".damaged" name above, these fill 1000 names, up to ".damaged.999".
  for (int n = 1; n < 1000; ++n) TempDir::WriteBytes(StorePath() + CString::Formatted(".damaged.%d", n), Bytes("old"));
  WriteFileText("not a registry file");
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Setting a value succeeds because it is kept in memory; that it cannot be saved shows only in
  // the flush that follows.
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_CANTWRITE);
  RegCloseKey(key);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be set aside"), std::string::npos) << err;
  // The file that could not be set aside is the sole copy of its contents, so it must still be
  // there byte for byte after the failed flush.
  EXPECT_EQ(FileText(), "not a registry file");
}

TEST(RegistryText, EveryCutOfAValidFileParsesOrFailsCleanly) {
  RegKey source(CString("HKEY_CURRENT_USER"));
  auto key = source.AddSubkey("Software")->AddSubkey("K\xe9y");
  key->SetValue("d", REG_DWORD, {1, 2, 3, 4});
  key->SetValue("s", REG_SZ, Bytes(std::string_view("t\xe9xt \"q\" \\\0", 12)));
  // Sixty bytes are enough to wrap, so some of the cuts below fall inside continuation lines.
  key->SetValue("b", REG_BINARY, std::vector<BYTE>(60, 0x5a));
  key->SetValue("", REG_MULTI_SZ, Bytes(std::string_view("a\0\0", 3)));
  const std::string text = RegWriteText(source);
  // Both ends are included: a cut of 0 is the empty text, and the last one is the complete file.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    RegKey root(CString("HKEY_CURRENT_USER"));
    RegParseError error;
    if (!RegParseText(std::string_view(text).substr(0, cut), root, error)) {
      // The empty text has no line to blame; a failure at a longer cut must name one.
      EXPECT_TRUE(cut == 0 || error.line > 0) << cut;
      // A failed parse must leave the root as it was. Keys read before the fault would otherwise
      // pass for a full set of settings.
      EXPECT_TRUE(root.Subkeys().empty() && root.Values().empty()) << "half-loaded at " << cut;
    }
  }
  RegKey whole(CString("HKEY_CURRENT_USER"));
  RegParseError error;
  ASSERT_TRUE(RegParseText(text, whole, error)) << error.reason.GetString();
  // Writing what was parsed gives the same text again, so neither direction loses or reorders
  // anything in this tree.
  EXPECT_EQ(RegWriteText(whole), text);
}

// Key and value names are read as a file system's names: a byte that is not UTF-8 among them (found by
// the fuzz target) is written back as that byte, so that the file reads back to the same keys and text.
TEST(RegistryText, NamesWithABytesThatIsNotUtf8ReadBackAsTheyWereRead) {
  const struct {
    const char* what;
    std::string text;
    std::string kept;  // as it stands in the file written back
  } cases[] = {
      {"a key name", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Ke\xfe\xfeUSER]\r\n\"a\"=dword:00000001\r\n\r\n",
       "\\Ke\xfe\xfeUSER]"},
      {"a value name", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"N\xfe\"=dword:00000002\r\n\r\n",
       "\"N\xfe\"=dword:00000002"},
      {"a key and a value name with letters beyond one code page",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\\xc5\x81\xc3\xb3" "d\xc5\xba\xff]\r\n\"\xe6\x97\xa5\x80\"=\"x\"\r\n\r\n",
       "\\\xc5\x81\xc3\xb3" "d\xc5\xba\xff]\r\n\"\xe6\x97\xa5\x80\"=\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegKey root(CString("HKEY_CURRENT_USER"));
    RegParseError error;
    ASSERT_TRUE(RegParseText(c.text, root, error)) << error.reason.GetString();
    const std::string written = RegWriteText(root);
    // The bytes are looked for as they stood in the input, so a name may not come back with a
    // replacement character or in an escaped form.
    EXPECT_NE(written.find(c.kept), std::string::npos) << written;
    RegKey again(CString("HKEY_CURRENT_USER"));
    ASSERT_TRUE(RegParseText(written, again, error)) << error.reason.GetString();
    // Writing, reading and writing once more must settle on the same text; otherwise names would
    // change a little with each save.
    EXPECT_EQ(RegWriteText(again), written);
  }
}

}  // namespace
