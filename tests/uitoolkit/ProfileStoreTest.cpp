/*
 * These tests run the toolkit's settings store against both places it can write to, the registry
 * and an ini file. Values go in through a CKTProfileStore and are checked by another route as
 * well: raw registry queries, a second store, the application's own profile or the text of the
 * file. A store settles on the ini file when it is constructed, if ktAfxData names one, so that
 * name has to be set beforehand. Deletion, missing values and wrong sizes are covered too, along
 * with the letter-pair text that carries binary data in the ini file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/base/Rect.h"
#include "tests/support/ProfileFixture.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {

// The raw value as the registry keeps it, read past the store.
bool RawValue(const char* section, const char* entry, DWORD* type, std::vector<BYTE>* data) {
  // Gives false when the section's key or the value does not exist.
  HKEY key = nullptr;
  CString path = CString("Software\\Orvelion\\Kestrune\\") + section;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  // The first query asks only for the size, and the second fills a buffer of that size. The second
  // is skipped if the first failed, but the key is closed either way.
  bool ok = RegQueryValueEx(key, entry, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
  data->resize(size);
  ok = ok && RegQueryValueEx(key, entry, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

class ToolkitProfileTest : public ProfileTest {};

TEST_F(ToolkitProfileTest, ValuesLandInTheRegistryWithTheirTypes) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  EXPECT_TRUE(store.WriteProfileInt("Toolbars", "Count", -7));
  EXPECT_TRUE(store.WriteProfileString("Toolbars", "Name", "Main"));
  // The zero byte at the front shows that a block is stored by its length and not cut like a
  // string.
  const BYTE block[] = {0x00, 0x5C, 0xFF, 0x10};
  EXPECT_TRUE(store.WriteProfileBinary("Toolbars", "Layout", block, sizeof block));

  DWORD type = 0;
  std::vector<BYTE> raw;
  ASSERT_TRUE(RawValue("Toolbars", "Count", &type, &raw));
  EXPECT_EQ(type, REG_DWORD);
  // -7 is 0xFFFFFFF9 in 32 bits, stored with the low byte first.
  EXPECT_EQ(raw, (std::vector<BYTE>{0xF9, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(RawValue("Toolbars", "Name", &type, &raw));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(raw, (std::vector<BYTE>{'M', 'a', 'i', 'n', 0}));  // the terminator is stored
  ASSERT_TRUE(RawValue("Toolbars", "Layout", &type, &raw));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(raw, std::vector<BYTE>(block, block + sizeof block));

  // A second store reads them back through the application's own profile too.
  CKTProfileStore again(HKEY_CURRENT_USER);
  EXPECT_EQ(again.GetProfileInt("Toolbars", "Count", 0), -7);
  EXPECT_EQ(again.GetProfileString("Toolbars", "Name"), CString("Main"));
  BYTE* data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(again.GetProfileBinary("Toolbars", "Layout", &data, &bytes));
  // The block was allocated for the caller with new[]. Taking ownership at once frees it even if
  // the ASSERT below leaves the test early.
  std::unique_ptr<BYTE[]> owned(data);
  ASSERT_EQ(bytes, sizeof block);
  EXPECT_EQ(0, std::memcmp(data, block, bytes));
  EXPECT_EQ(m_profile.GetProfileString("Toolbars", "Name"), CString("Main"));

  // Missing things give the defaults.
  EXPECT_EQ(again.GetProfileInt("Toolbars", "Missing", 42), 42);
  EXPECT_EQ(again.GetProfileString("Toolbars", "Missing", nullptr), CString(""));
  EXPECT_EQ(again.GetProfileString("Toolbars", "Missing", "x"), CString("x"));
  // Just a handy non-null address, never read through. It lets the checks below prove that a
  // failed read resets both the pointer and the count.
  data = reinterpret_cast<BYTE*>(&bytes);
  EXPECT_FALSE(again.GetProfileBinary("Toolbars", "Missing", &data, &bytes));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(bytes, 0U);
  // A value shorter than four bytes is no number.
  EXPECT_TRUE(again.WriteProfileBinary("Toolbars", "Short", block, 2));
  EXPECT_EQ(again.GetProfileInt("Toolbars", "Short", 5), 5);
}

TEST_F(ToolkitProfileTest, TypedValuesKeepTheirSize) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  const RECT r{1, -2, 300, 400};
  const POINT p{-5, 6};
  const DWORD d = 0x12345678;
  EXPECT_TRUE(store.WriteProfileValue("Typed", "Rect", r));
  EXPECT_TRUE(store.WriteProfileValue("Typed", "Point", p));
  EXPECT_TRUE(store.WriteProfileValue("Typed", "Dword", d));
  DWORD type = 0;
  std::vector<BYTE> raw;
  ASSERT_TRUE(RawValue("Typed", "Dword", &type, &raw));
  // A DWORD keeps its own registry type, while structures are stored as their raw bytes; a POINT
  // is two 4-byte numbers, hence 8.
  EXPECT_EQ(type, REG_DWORD);
  ASSERT_TRUE(RawValue("Typed", "Point", &type, &raw));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(raw.size(), 8U);

  RECT rr{};
  POINT pp{};
  DWORD dd = 0;
  EXPECT_TRUE(store.GetProfileValue("Typed", "Rect", &rr));
  EXPECT_TRUE(EqualRect(&rr, &r));
  EXPECT_TRUE(store.GetProfileValue("Typed", "Point", &pp));
  EXPECT_EQ(pp.x, -5);
  EXPECT_EQ(pp.y, 6);
  EXPECT_TRUE(store.GetProfileValue("Typed", "Dword", &dd));
  EXPECT_EQ(dd, d);
  // A value of another size, or none, leaves the object as it was.
  POINT untouched{9, 9};
  // The stored RECT has 16 bytes and a POINT takes 8. The read is refused rather than cut short.
  EXPECT_FALSE(store.GetProfileValue("Typed", "Rect", &untouched));
  EXPECT_FALSE(store.GetProfileValue("Typed", "Nothing", &untouched));
  EXPECT_EQ(untouched.x, 9);
}

TEST_F(ToolkitProfileTest, EnumeratesAndDeletes) {
  CKTProfileStore store(HKEY_CURRENT_USER);
  store.WriteProfileInt("Bars\\Bar0", "Id", 1);
  store.WriteProfileInt("Bars\\Bar1", "Id", 2);
  store.WriteProfileInt("Bars\\Bar1\\Deep", "Id", 3);
  store.WriteProfileInt("Bars", "Count", 2);
  store.WriteProfileString("Bars", "Name", "x");
  CStringArray keys;
  // An element already in the array shows that EnumProfileKeys() appends: the return value counts
  // the two new names, while the array holds three.
  keys.Add("kept");
  // Only direct children are listed, so Deep below Bar1 does not count.
  EXPECT_EQ(store.EnumProfileKeys("Bars", keys), 2);
  ASSERT_EQ(keys.GetSize(), 3);
  EXPECT_EQ(keys[1], CString("Bar0"));
  EXPECT_EQ(keys[2], CString("Bar1"));
  std::map<CString, DWORD> types;
  CStringArray names;
  EXPECT_EQ(store.EnumProfileValues("Bars", &types, &names), 2);
  EXPECT_EQ(types[CString("Count")], REG_DWORD);
  EXPECT_EQ(types[CString("Name")], REG_SZ);
  // Both outputs are optional; the count alone can be asked for.
  EXPECT_EQ(store.EnumProfileValues("Bars", nullptr, nullptr), 2);

  EXPECT_TRUE(store.DeleteProfileKey("Bars", "Bar1"));  // with the key below it
  // Cleared by hand because the next call would append to the old names.
  keys.RemoveAll();
  EXPECT_EQ(store.EnumProfileKeys("Bars", keys), 1);
  // Deleting what is already gone reports failure, for keys here and for values below.
  EXPECT_FALSE(store.DeleteProfileKey("Bars", "Bar1"));
  EXPECT_TRUE(store.DeleteProfileValue("Bars", "Count"));
  EXPECT_FALSE(store.DeleteProfileValue("Bars", "Count"));
  EXPECT_EQ(store.GetProfileInt("Bars", "Count", -1), -1);

  EXPECT_TRUE(store.WriteProfileString("Bars", "Name", nullptr));  // the entry goes
  EXPECT_EQ(store.GetProfileString("Bars", "Name", "gone"), CString("gone"));
  // Bar0 still exists under the section at this point, so the deletion has to remove subkeys as
  // well.
  EXPECT_TRUE(store.WriteProfileString("Bars", nullptr, nullptr));  // the whole section goes
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Bars", 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

TEST_F(ToolkitProfileTest, WithoutARegistryKeyNothingIsWritten) {
  CProfile bare;
  // The store takes its registry location from the application's profile, and this one has been
  // given none. Reads then fall back to the default and writes report failure.
  AfxSetProfile(&bare);
  CKTProfileStore store(HKEY_CURRENT_USER);
  EXPECT_EQ(store.GetProfileInt("S", "E", 17), 17);
  EXPECT_FALSE(store.WriteProfileInt("S", "E", 1));
  EXPECT_FALSE(store.WriteProfileString("S", "E", "t"));
  const BYTE b = 1;
  EXPECT_FALSE(store.WriteProfileBinary("S", "E", &b, 1));
  EXPECT_EQ(store.GetAppRegistryKey(), nullptr);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  // Starts at a value other than zero so that a failed query cannot pass for an empty key.
  DWORD subkeys = 99;
  RegQueryInfoKey(software, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  RegCloseKey(software);
  // The refused writes must not leave even an empty key behind.
  EXPECT_EQ(subkeys, 0U);
}

TEST_F(ToolkitProfileTest, IniFileTakesLetterPairs) {
  const CString ini = m_dir.File("toolkit.ini");
  ktAfxData->m_strProfileFile = ini;
  {
    CKTProfileStore store(HKEY_CURRENT_USER);
    ktAfxData->m_strProfileFile.Empty();  // the store copied it when it was made
    const BYTE block[] = {0x5C, 0x00, 0xA7};
    EXPECT_TRUE(store.WriteProfileBinary("Layout", "Bytes", block, sizeof block));
    EXPECT_TRUE(store.WriteProfileInt("Layout", "Count", -3));
    EXPECT_TRUE(store.WriteProfileValue("Layout", "Point", POINT{1, 2}));
    // Each byte becomes two letters counted from A, low half first: 0x5C gives 12 and 5, so M and
    // F; 0x00 gives AA; 0xA7 gives 7 and 10, so H and K.
    EXPECT_EQ(store.GetProfileString("Layout", "Bytes"), CString("MFAAHK"));
    EXPECT_EQ(store.GetProfileInt("Layout", "Count", 0), -3);
    BYTE* data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(store.GetProfileBinary("Layout", "Bytes", &data, &bytes));
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(bytes, 3U);
    EXPECT_EQ(0, std::memcmp(data, block, 3));
    POINT p{};
    EXPECT_TRUE(store.GetProfileValue("Layout", "Point", &p));
    EXPECT_EQ(p.y, 2);
    // The bytes of a POINT go through the same encoding: 1 is stored as 01 00 00 00, which reads
    // BA and then six times A, and 2 starts with CA.
    EXPECT_EQ(store.GetProfileString("Layout", "Point"), CString("BAAAAAAACAAAAAAA"));

    // An odd last letter is dropped.
    EXPECT_TRUE(store.WriteProfileString("Layout", "Odd", "MFB"));
    data = nullptr;
    ASSERT_TRUE(store.GetProfileBinary("Layout", "Odd", &data, &bytes));
    // Frees the first block and takes over the new one.
    owned.reset(data);
    // MF makes 0x5C, and the B has no partner.
    ASSERT_EQ(bytes, 1U);
    EXPECT_EQ(data[0], 0x5C);
    EXPECT_TRUE(store.WriteProfileString("Layout", "Odd", nullptr));
    EXPECT_EQ(store.GetProfileString("Layout", "Odd", "none"), CString("none"));
  }
  // The file is read only after the store has been destroyed, so anything written at that point
  // would be included.
  std::ifstream in(ini.GetString());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[Layout]"), std::string::npos);
  EXPECT_NE(text.str().find("Bytes=MFAAHK"), std::string::npos);
  // Numbers go into the file as plain decimal text, unlike binary blocks.
  EXPECT_NE(text.str().find("Count=-3"), std::string::npos);
  // Nothing went to the registry.
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Layout", 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

TEST(LetterPairs, EncodeAndDecode) {
  const BYTE bytes[] = {0x00, 0x5C, 0xFF};
  EXPECT_EQ(CKTProfileStore::EncodeLetterPairs(bytes, 3), CString("AAMFPP"));
  BYTE out[3] = {};
  // Seven letters hold three whole pairs. The result counts the bytes written, and the last
  // argument is the room in the buffer.
  EXPECT_EQ(CKTProfileStore::DecodeLetterPairs("AAMFPPA", out, 3), 3U);
  EXPECT_EQ(0, std::memcmp(out, bytes, 3));
  // Letters outside A..P still decode modulo 256 and never overrun.
  EXPECT_EQ(CKTProfileStore::DecodeLetterPairs("zz", out, 1), 1U);
  // 'z' - 'A' is 57, and 57 + 16 * 57 is 969, which leaves 201 in a byte.
  EXPECT_EQ(out[0], static_cast<BYTE>(('z' - 'A') + 16 * ('z' - 'A')));
}

}  // namespace
