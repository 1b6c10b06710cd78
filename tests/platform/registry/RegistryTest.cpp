/*
 * Calls the registry functions as a program would and checks their result codes, the sizes and
 * data they hand out, and what is left once the store has been read again from its file. Restart()
 * divides the tests of persistence in two: it drops the tree in memory, so keys are opened anew
 * after it and what they hold must have come from the file. The tests of failing saves put a plain
 * file where the store's folder should be, then clear it away so that a flush can succeed. The
 * last test changes environment variables, which ScopedEnv puts back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/base/File.h"
#include "tests/platform/registry/RegistryFixture.h"

namespace {

// One value to write and read back; an empty name stands for the key's default value.
struct ValueCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> data;
};

std::vector<BYTE> AllBytesText(int first) {
  std::vector<BYTE> data;
  // The counter is an int because a BYTE would wrap from FF to 0 and the loop would never end.
  // Starting at 1 gives 255 bytes and the terminator.
  for (int b = first; b <= 0xFF; ++b) data.push_back(static_cast<BYTE>(b));
  data.push_back(0);
  return data;
}

// The order counts, because the restart test picks "Every byte" by its index, 9. The names must
// differ by more than case, or two rows would land in one value and the count would be short.
std::vector<ValueCase> EveryKindOfValue() {
  std::vector<BYTE> large(300);
  // The cast keeps the low byte, so the pattern wraps: index 36 gives 252 and index 37 gives 259,
  // stored as 3.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  return {
      {"Count", REG_DWORD, {0x0a, 0x00, 0x00, 0x00}},
      {"Negative", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {"Short dword", REG_DWORD, {0x01, 0x02}},
      {"", REG_SZ, Bytes(std::string_view("default text\0", 13))},
      {"Path", REG_SZ, Bytes(std::string_view("C:\\Projects\\\"quoted\" = [x];\0", 28))},
      {"Empty text", REG_SZ, {0}},
      {"No terminator", REG_SZ, Bytes("abc")},
      {"No data", REG_SZ, {}},
      {"Inner zero", REG_SZ, Bytes(std::string_view("a\0b\0", 4))},
      {"Every byte", REG_SZ, AllBytesText(0x01)},
      {"Printable bytes", REG_SZ, AllBytesText(0x20)},
      {"Blob", REG_BINARY, {0x00, 0x5c, 0xff}},
      {"Empty blob", REG_BINARY, {}},
      {"Large blob", REG_BINARY, large},
      {"Expand", REG_EXPAND_SZ, Bytes(std::string_view("%HOME%\0", 7))},
      {"Multi", REG_MULTI_SZ, Bytes(std::string_view("one\0two\0\0", 9))},
      {"Quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Caf\xe9 \x80", REG_SZ, Bytes(std::string_view("na\xefve \x93quoted\x94\0", 15))},
  };
}

using RegistryTest = RegistryStoreTest;

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveARestartWithTheirTypes) {
  const std::vector<ValueCase> cases = EveryKindOfValue();
  {
    TestKey key("Software\\Orvelion\\Kestrune\\Types");
    for (const ValueCase& c : cases) {
      // Several rows break the habits of their type, such as a DWORD of two bytes or text without
      // a terminator. They are to be stored as given, neither refused nor repaired.
      ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                ERROR_SUCCESS)
          << c.name;
    }
  }
  Restart();
  TestKey key("Software\\Orvelion\\Kestrune\\Types");
  for (const ValueCase& c : cases) {
    QueriedValue v = Query(key, c.name);
    EXPECT_EQ(v.result, ERROR_SUCCESS) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.data, c.data) << c.name;
  }
  // A second restart reads what the first one wrote back.
  Restart();
  TestKey again("Software\\Orvelion\\Kestrune\\Types");
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(again, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  // Equal counts show that no value was lost or merged with another and that none was added by the
  // two restarts.
  EXPECT_EQ(count, cases.size());
  EXPECT_EQ(Query(again, "Every byte").data, cases[9].data);
}

TEST_F(RegistryTest, CreateTellsNewFromExistingAndOpenNeedsTheKey) {
  HKEY key = nullptr;
  // Opening never creates: a missing key gives an error and the handle stays null.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  // One call makes both missing levels, Orvelion and Kestrune, and the disposition speaks of the
  // last one.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is no longer known, so closing it twice is an error and not a silent success.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  // "Software" is there from the start, as for any user.
  Restart();
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirSpelling) {
  {
    TestKey key("Software\\Orvelion\\MixedCase\xc9t\xe9");
    const BYTE one[4] = {1, 0, 0, 0};
    const BYTE two[4] = {2, 0, 0, 0};
    ASSERT_EQ(RegSetValueEx(key, "BoxNumber", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    // The same name in another case replaces the data but keeps the first spelling, so the key
    // holds one "BoxNumber" with the value 2.
    ASSERT_EQ(RegSetValueEx(key, "BOXNUMBER", 0, REG_DWORD, two, 4), ERROR_SUCCESS);
  }
  Restart();
  HKEY key = nullptr;
  // The accented letters have their case swapped as well, so the comparison must fold more than
  // the letters A to Z.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\orvelion\\mixedcase\xe9T\xc9", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  QueriedValue v = Query(key, "boxnumber");
  EXPECT_EQ(v.data, (std::vector<BYTE>{2, 0, 0, 0}));
  char name[64];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "BoxNumber");
  nameSize = sizeof name;
  // Index 1 is already past the end, which proves that the second spelling did not add a value.
  EXPECT_EQ(RegEnumValue(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);

  TestKey parent("Software\\Orvelion");
  nameSize = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "MixedCase\xc9t\xe9");
  // The size goes in as the room in the buffer and comes back as the length without the
  // terminator, here 12.
  EXPECT_EQ(nameSize, std::strlen("MixedCase\xc9t\xe9"));
}

TEST_F(RegistryTest, QueriesReportSizesAndAskForMoreRoom) {
  TestKey key("Software\\Sizes");
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // With no data buffer the call succeeds and gives just the type and size, which is how Query()
  // learns how much room to make.
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);  // the terminator is part of the data

  char small[4] = {'x', 'x', 'x', 'x'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  // After a refusal the size holds what is needed, so a caller can enlarge its buffer and ask
  // again.
  EXPECT_EQ(size, 6u);

  char exact[6];
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size), ERROR_SUCCESS);
  EXPECT_STREQ(exact, "hello");

  // A buffer without a size is refused, because the call could not know how much it may write.
  EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // The default value answers to a null name and to "".
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x01\x02"), 2), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "").data, (std::vector<BYTE>{1, 2}));
  // Null and "" name the same value, so once it is deleted under one of them it is missing under
  // the other.
  EXPECT_EQ(RegDeleteValue(key, ""), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, nullptr), ERROR_FILE_NOT_FOUND);

  // Null data is refused here because the length claims four bytes; with length 0 other tests set
  // empty values the same way.
  EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EnumerationGivesNamesInOrderWithTypes) {
  TestKey key("Software\\Enum");
  // Each key is closed at the end of its round. They are made out of alphabetical order on
  // purpose, so that the enumeration below can show its own order.
  for (const char* sub : {"gamma", "Alpha", "beta"}) TestKey s((std::string("Software\\Enum\\") + sub).c_str());
  const BYTE dword[4] = {5, 0, 0, 0};
  ASSERT_EQ(RegSetValueEx(key, "Zeta", 0, REG_DWORD, dword, 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "alpha text", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, dword, 3), ERROR_SUCCESS);
  Restart();
  TestKey reopened("Software\\Enum");

  std::vector<std::string> keys;
  char name[32];
  DWORD index = 0;
  for (;; ++index) {
    // Set again in each round, because the call replaces it with the length of the name. After
    // "Alpha" it would be 5, too little for "gamma" and its terminator.
    DWORD size = sizeof name;
    LONG r = RegEnumKeyEx(reopened, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    keys.emplace_back(name, size);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

  struct Expected {
    const char* name;
    DWORD type;
    DWORD size;
  };
  // Values come back in the order they were set, even after a restart, whereas the subkeys above
  // come back sorted by name.
  const Expected expected[] = {{"Zeta", REG_DWORD, 4}, {"alpha text", REG_SZ, 4}, {"Blob", REG_BINARY, 3}};
  for (DWORD i = 0; i < 3; ++i) {
    DWORD nameSize = sizeof name, type = 0, dataSize = 0;
    ASSERT_EQ(RegEnumValue(reopened, i, name, &nameSize, nullptr, &type, nullptr, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, expected[i].name);
    EXPECT_EQ(nameSize, std::strlen(expected[i].name));
    EXPECT_EQ(type, expected[i].type) << expected[i].name;
    EXPECT_EQ(dataSize, expected[i].size) << expected[i].name;
  }
  DWORD nameSize = sizeof name;
  EXPECT_EQ(RegEnumValue(reopened, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Too small a name buffer (the terminator needs room) or data buffer.
  nameSize = 10;  // "alpha text" is 10 characters
  EXPECT_EQ(RegEnumValue(reopened, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // "Alpha" has five characters and so needs room for six.
  nameSize = 5;
  EXPECT_EQ(RegEnumKeyEx(reopened, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  BYTE data[2];
  DWORD dataSize = sizeof data;
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValue(reopened, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  // The size of the data is reported even though the two-byte buffer was too small for it.
  EXPECT_EQ(dataSize, 4u);

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKey(reopened, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                            &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The longest names are counted without a terminator, 5 for "Alpha" and 10 for "alpha text".
  // Data sizes are counted as stored, so "abc" takes four bytes with its terminator.
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 10u);
  EXPECT_EQ(maxData, 4u);
}

TEST_F(RegistryTest, DeleteKeyRefusesChildrenAndDeleteTreeTakesThemAll) {
  { TestKey deep("Software\\Tree\\A\\B\\C"); }
  { TestKey other("Software\\Tree\\Other"); }
  TestKey tree("Software\\Tree");
  HKEY b = nullptr;
  // Kept open while its key is deleted below, to see what becomes of a handle that outlives its
  // key.
  ASSERT_EQ(RegOpenKeyEx(tree, "A\\B", 0, KEY_READ, &b), ERROR_SUCCESS);

  // A still has B below it, so the plain delete refuses it; "Other" has no subkeys and can go.
  EXPECT_EQ(RegDeleteKey(tree, "A"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(tree, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(tree, "Other"), ERROR_SUCCESS);
  // The small letter is deliberate: deleting finds the key whatever its case, and the next call
  // shows that A is gone.
  EXPECT_EQ(RegDeleteTree(tree, "a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(tree, "A"), ERROR_FILE_NOT_FOUND);

  // A handle to a deleted key reports it, and can still be closed.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(b, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueEx(b, "x", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);

  Restart();
  HKEY key = nullptr;
  // The deletions must have reached the file too, or the restart would bring both keys back.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tree\\A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tree\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tree", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // With no subkey named, the key itself is emptied but stays.
  {
    TestKey again("Software\\Tree\\X\\Y");
    ASSERT_EQ(RegSetValueEx(again, "v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  }
  TestKey reopened("Software\\Tree");
  ASSERT_EQ(RegSetValueEx(reopened, "v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(reopened, nullptr), ERROR_SUCCESS);
  // Both start at 9, so the zeros below must have been written by the call.
  DWORD subKeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKey(reopened, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
}

TEST_F(RegistryTest, TheRootAndSoftwareCannotBeDeleted) {
  { TestKey k("Software\\Orvelion"); }
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software"), ERROR_ACCESS_DENIED);
  // With no subkey named, the root is emptied and the call succeeds, yet "Software" must still be
  // there to open afterwards.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, BadNamesAndHandlesAreRefused) {
  struct Case {
    const char* path;
    LONG expected;
  };
  const std::string longName(256, 'k');
  // A name of 255 characters is the longest that is accepted; the one above is a single character
  // too long.
  const std::string longestName(255, 'k');
  // A doubled or leading backslash leaves an empty name in the path and is refused, while a single
  // one at the end is let through.
  const Case cases[] = {
      {"Software\\\\Twice", ERROR_BAD_PATHNAME},
      {"\\Leading", ERROR_BAD_PATHNAME},
      {"Trailing\\", ERROR_SUCCESS},
      {"Line\nBreak", ERROR_INVALID_PARAMETER},
      {longName.c_str(), ERROR_INVALID_PARAMETER},
      {longestName.c_str(), ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    // Declared anew in each round, so that a refused path leaves it null and no handle of an
    // earlier round is closed twice.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, c.path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), c.expected)
        << c.path;
    if (key) RegCloseKey(key);
  }
  std::string tooDeep = "Software";
  // "Software" is itself a level, so REG_MAX_DEPTH more below it make the path one level deeper
  // than that number.
  for (int i = 0; i < REG_MAX_DEPTH; ++i) tooDeep += "\\d";
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, tooDeep.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);

  TestKey k("Software\\Names");
  EXPECT_EQ(RegSetValueEx(k, "two\nlines", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
  // A handle that no call has given out; it must be recognised as unknown and not used as a
  // pointer.
  EXPECT_EQ(RegSetValueEx(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7777)), "v", 0, REG_BINARY, nullptr, 0),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

// Each thread fills a key of its own, but the threads share one tree and one file, so a save by
// one must not drop what another has just set.
TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValues = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::string path = "Software\\Threads\\T" + std::to_string(t);
      HKEY key = nullptr;
      if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
          ERROR_SUCCESS) {
        // Nothing is asserted inside the thread. If the key cannot be made, its values are missing
        // and the check after the join fails.
        return;
      }
      for (int i = 0; i < kValues; ++i) {
        DWORD v = static_cast<DWORD>(t * 1000 + i);
        // The largest number is 3 * 1000 + 24 = 3024, or 0BD0, so two bytes hold it and the upper
        // two stay zero.
        BYTE data[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), 0, 0};
        RegSetValueEx(key, ("V" + std::to_string(i)).c_str(), 0, REG_DWORD, data, 4);
      }
      RegCloseKey(key);
    });
  }
  // The threads must have finished before the restart, which drops the tree they write to.
  for (auto& th : threads) th.join();
  Restart();
  for (int t = 0; t < kThreads; ++t) {
    TestKey key(("Software\\Threads\\T" + std::to_string(t)).c_str());
    for (int i = 0; i < kValues; ++i) {
      QueriedValue v = Query(key, ("V" + std::to_string(i)).c_str());
      ASSERT_EQ(v.result, ERROR_SUCCESS) << t << " " << i;
      EXPECT_EQ(v.data[0] | (v.data[1] << 8), t * 1000 + i);
    }
  }
}

TEST_F(RegistryTest, AFailedWriteKeepsTheValuesAndIsReportedOnce) {
  // A file where the folder should be makes every write fail.
  CString blocker = m_dir.File("blocker");
  TempDir::WriteBytes(blocker, {'x'});
  // The store's folder would lie below a plain file, so it cannot be created.
  RegSetStoreFolder(PathJoin(blocker, "store"));

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE data[4] = {7, 0, 0, 0};
  // The call succeeds although the save behind it fails: the value is kept in memory, and the
  // flush below is what returns the error.
  EXPECT_EQ(RegSetValueEx(key, "A", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "B", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_CANTWRITE);
  std::string err = testing::internal::GetCapturedStderr();
  size_t first = err.find("could not be saved");
  EXPECT_NE(first, std::string::npos) << err;
  // Three saves have failed by now, two from setting values and one from the flush, but the
  // message may appear just once.
  EXPECT_EQ(err.find("could not be saved", first + 1), std::string::npos) << err;
  EXPECT_NE(err.find("blocker/store/user.reg"), std::string::npos) << err;
  EXPECT_EQ(Query(key, "B").data, (std::vector<BYTE>{7, 0, 0, 0}));

  // Once the way is clear, a flush writes everything that was kept.
  ASSERT_TRUE(CFile::Remove(blocker));
  // The flush tries again with the complete tree and can now create the missing folders, so both
  // values reach the file.
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Setting the folder again drops the tree in memory, so the checks below read what the flush has
  // written.
  RegSetStoreFolder(PathJoin(blocker, "store"));
  TestKey reopened("Software\\Kept");
  EXPECT_EQ(Query(reopened, "A").data, (std::vector<BYTE>{7, 0, 0, 0}));
  EXPECT_EQ(Query(reopened, "B").data, (std::vector<BYTE>{7, 0, 0, 0}));
}

// The user hears why the settings were not saved once per failure, with the
// file and the true cause; a save that succeeds again ends it, and the next
// failure is told again.
TEST_F(RegistryTest, ASettingsFileThatCannotBeSavedIsToldOnceWithItsCause) {
  const CString blocker = m_dir.File("blocker");
  TempDir::WriteBytes(blocker, {'x'});
  const CString store = PathJoin(blocker, "store");
  RegSetStoreFolder(store);
  testing::internal::CaptureStderr();
  TestKey key("Software\\Told");
  const BYTE data[4] = {1, 0, 0, 0};
  RegSetValueEx(key, "A", 0, REG_DWORD, data, 4);
  // The message gives the file, then the folder that cannot be used, then the path that stands in
  // its way, which lies one level higher.
  const CString told = "The settings could not be saved to \"" + PathJoin(store, "user.reg") +
                       "\": the folder \"" + store + "\" cannot be used (the folder cannot be created: \"" + blocker +
                       "\" is not a folder).";
  EXPECT_EQ(RegTakeWriteReport(), told);
  RegSetValueEx(key, "B", 0, REG_DWORD, data, 4);
  EXPECT_EQ(RegFlushKey(key), ERROR_CANTWRITE);
  // The save has failed again for the same reason, which the user has already been told, so there
  // is nothing new to take.
  EXPECT_EQ(RegTakeWriteReport(), "") << "once";
  // Saved again, then failing again: told again.
  ASSERT_TRUE(CFile::Remove(blocker));
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegTakeWriteReport(), "");
  ASSERT_TRUE(CFile::Remove(PathJoin(store, "user.reg")));
  // rmdir needs an empty folder, so this also shows that saving left nothing beside user.reg.
  ASSERT_EQ(rmdir(store), 0);
  // The obstacle is now the store's own path and not its parent, which gives the second wording of
  // the cause.
  TempDir::WriteBytes(store, {'x'});
  RegSetValueEx(key, "C", 0, REG_DWORD, data, 4);
  EXPECT_EQ(RegTakeWriteReport(), "The settings could not be saved to \"" + PathJoin(store, "user.reg") +
                                      "\": the folder \"" + store + "\" cannot be used (it is not a folder).");
  // A folder nobody may write (root may, so only others see this row).
  if (geteuid() != 0) {
    ASSERT_TRUE(CFile::Remove(store));
    ASSERT_EQ(mkdir(store, 0555), 0);
    RegSetValueEx(key, "D", 0, REG_DWORD, data, 4);
    // No save has succeeded since the last report, but the cause is a different one, and it is
    // expected to be told as well.
    EXPECT_EQ(RegTakeWriteReport(),
              "The settings could not be saved to \"" + PathJoin(store, "user.reg") + "\": the folder is read-only.");
    ASSERT_EQ(rmdir(store), 0);
    // Puts the plain file back, so that the removal at the end of the test finds the same thing
    // whether or not this branch ran.
    TempDir::WriteBytes(store, {'x'});
  }
  // Ends the capture and drops its text, since this test judges the reports and not what was
  // printed.
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(CFile::Remove(store));
}

// Sets an environment variable for one scope, or removes it when the value is null, and restores
// the earlier state at the end, so that later tests see the environment they would have had.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // Copied into a string, because the text that getenv points to may change once the variable is
    // set again.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* m_name;
  // Empty when the variable was not set at all, which differs from being set to "": the first is
  // undone by unsetenv, the second by setenv.
  std::optional<std::string> m_old;
};

TEST_F(RegistryTest, TheStoreFolderComesFromTheCallTheEnvironmentOrXdg) {
  struct Case {
    const char* configDir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The rows go by precedence. KESTRUNE_CONFIG_DIR is taken as it stands, while the XDG folder
  // gets Orvelion/Kestrune added. An empty variable counts as unset, and a relative XDG path is
  // passed over in favour of .config under HOME.
  const Case cases[] = {
      {"/tmp/kestrune-config", "/x/config", "/home/u", "/tmp/kestrune-config"},
      {nullptr, "/x/config", "/home/u", "/x/config/Orvelion/Kestrune"},
      {"", "/x/config", "/home/u", "/x/config/Orvelion/Kestrune"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/Orvelion/Kestrune"},
      {nullptr, "relative/ignored", "/home/u", "/home/u/.config/Orvelion/Kestrune"},
  };
  for (const Case& c : cases) {
    ScopedEnv config("KESTRUNE_CONFIG_DIR", c.configDir);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    // Null gives up the folder set by the fixture, so the next question is answered from the
    // environment.
    RegSetStoreFolder(nullptr);
    EXPECT_EQ(RegGetStoreFolder(), c.expected);
    EXPECT_EQ(RegGetStorePath(), CString(c.expected) + "/user.reg");
    // Goes back to the test's own folder while the made-up variables still hold, and shows that a
    // folder set by the call wins over them.
    RegSetStoreFolder(m_dir.Path());
    EXPECT_EQ(RegGetStoreFolder(), m_dir.Path());
  }
}

}  // namespace
