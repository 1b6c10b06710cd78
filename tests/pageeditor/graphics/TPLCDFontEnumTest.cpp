/*
 * Checks the font list that a device keeps as a file of its own, and the built-in system font
 * file. The tests write list bytes into a project in memory, run CTPLCDFontEnum on them and
 * compare the stored bytes afterwards. The list object reads the list from the project and changes
 * it by storing a whole new file, so a refusal by the project has to leave both the held copy and
 * the stored one unchanged. The fixture's acceptCalls sets when such refusals begin, and Put
 * bypasses that limit, so a test can still prepare files.
 */
#include <gtest/gtest.h>

#include "GraphicsFixtures.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/SystemFont.h"
#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "platform/resources/Resources.h"
#include "tests/support/ScriptedMessageBox.h"

using namespace graphics_test;

namespace {

constexpr int kCode = 150;
constexpr int kBox = 12;
// A device's list is found by this exact name; FONTENUMFID2 in a later test is passed over.
constexpr char kList[] = "FONTENUMFID_";

// Big-endian, low 16 bits: 0x1234 becomes 0x12 0x34.
Bytes Word(int v) {
  return Bytes{BYTE(v >> 8), BYTE(v)};
}
// Ten bytes: the id, the version 1 and the record count, which sits in bytes 8 and 9.
Bytes Header(int count) {
  return Text("FONTID") + Word(1) + Word(count);
}
// Sixteen bytes when the name has its full 12 characters. The name is not padded here, so a
// shorter one would shift every record behind it.
Bytes Record(int number, int language, const char* name) {
  return Word(number) + Word(language) + Text(name);
}

// The list object is not handed a project; it works on the one in scope. The scope is declared
// after the project so that it ends first.
class FontEnumTest : public testing::Test {
 protected:
  // The device must exist before a list can be stored, because the project refuses files for a
  // device it does not know.
  void SetUp() override { project.AddDevice(kCode, kBox); }
  Bytes List() { return project.DataOf(kCode, kBox, kList); }

  MemoryProject project;
  CPanelProjectScope scope{&project};
};

// Numbers follow the order of the files, and the picture between the two fonts uses none up. Two
// records make 10 + 2 * 16 = 42 bytes.
TEST_F(FontEnumTest, WriteEnumFileNumbersTheFontFilesFromTwo) {
  project.Put(kCode, kBox, "FONTA___FNT_", Bytes(12, 0));
  project.Put(kCode, kBox, "PICTURE_BMP_", Bytes(10, 0));
  project.Put(kCode, kBox, "FONTB___FNT_", Bytes(12, 0));
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.WriteEnumFile(kCode, kBox));
  const Bytes expected = Header(2) + Record(2, 1, "FONTA___FNT_") + Record(3, 1, "FONTB___FNT_");
  ASSERT_EQ(42u, expected.size());
  EXPECT_EQ(expected, List());
  // The list is stored once, with a request to update the views.
  EXPECT_EQ(1, project.viewUpdates);
}

// A device without fonts still gets a list, the bare header. The second call replaces it and does
// not take the list file itself for a font.
TEST_F(FontEnumTest, WriteEnumFileForOneFontAndForNone) {
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.WriteEnumFile(kCode, kBox));
  EXPECT_EQ(Header(0), List());
  project.Put(kCode, kBox, "ONLYFONTFNT_", Bytes(12, 0));
  ASSERT_TRUE(list.WriteEnumFile(kCode, kBox));
  EXPECT_EQ(Header(1) + Record(2, 1, "ONLYFONTFNT_"), List());
}

TEST_F(FontEnumTest, WriteEnumFileRefusedByTheProjectLeavesTheOldList) {
  const Bytes old = Header(1) + Record(5, 1, "OLDFONT_FNT_");
  project.Put(kCode, kBox, kList, old);
  project.Put(kCode, kBox, "FONTA___FNT_", Bytes(12, 0));
  // Set after the files are in place. Put does not count as a call of AddFile, so the very next
  // store is the one refused.
  project.acceptCalls = 0;
  CTPLCDFontEnum list;
  EXPECT_FALSE(list.WriteEnumFile(kCode, kBox));
  EXPECT_EQ(old, List());
  EXPECT_FALSE(list.WriteEnumFile(kCode + 1, kBox));  // no such device
}

// The second record starts at byte 26 and the data ends at 30. Its number can be read from the two
// bytes there, but the language is refused although its bytes exist, because that getter asks for
// all 16 bytes.
TEST_F(FontEnumTest, ReadsFieldsOnlyWhereTheListHoldsThem) {
  // Two records counted, the second cut after its number and language.
  const Bytes bytes = Header(2) + Record(2, 7, "FONTA___FNT_") + Word(9) + Word(1);
  project.Put(kCode, kBox, kList, bytes);
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  CString id;
  ASSERT_TRUE(list.GetHeaderId(&id));
  EXPECT_EQ(CString("FONTID"), id);
  EXPECT_EQ(1, list.GetVersion());
  EXPECT_EQ(2, list.GetCount());
  int number = 0, language = 0;
  CString name;
  ASSERT_TRUE(list.GetFontNumber(&number, 0));
  ASSERT_TRUE(list.GetFontLanguage(&language, 0));
  ASSERT_TRUE(list.GetFileName(&name, 0));
  EXPECT_EQ(2, number);
  EXPECT_EQ(7, language);
  EXPECT_EQ(CString("FONTA___FNT_"), name);
  ASSERT_TRUE(list.GetFontNumber(&number, 1));
  EXPECT_EQ(9, number);
  language = name.GetLength();
  EXPECT_FALSE(list.GetFontLanguage(&language, 1));  // needs the whole record
  EXPECT_FALSE(list.GetFileName(&name, 1));
  EXPECT_FALSE(list.GetFontNumber(&number, 2));
  EXPECT_FALSE(list.GetFontNumber(&number, -1));
  int index = -1;
  // Searching needs the number alone, so the cut record is found as well.
  EXPECT_TRUE(list.FindFont(9, &index));
  EXPECT_EQ(1, index);
  // Setters on the cut record fail without storing, so the project still has the original bytes.
  EXPECT_FALSE(list.SetFileName("FONTB___FNT_", 1));
  EXPECT_FALSE(list.SetFontLanguage(3, 1));
  EXPECT_EQ(bytes, List());
}

TEST_F(FontEnumTest, HeaderValuesOfAShortListAreZero) {
  // Eight bytes of the ten-byte header. The version is present but reads as 0, because the header
  // counts as a whole or not at all.
  project.Put(kCode, kBox, kList, Text("FONTID") + Word(1));
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  CString id("x");
  EXPECT_FALSE(list.GetHeaderId(&id));
  EXPECT_EQ(0, list.GetVersion());
  EXPECT_EQ(0, list.GetCount());
  EXPECT_FALSE(list.SetCount(1));
  // A list that was never read has nothing to store.
  CTPLCDFontEnum none;
  EXPECT_EQ(0, none.GetCount());
  EXPECT_FALSE(none.Store());
}

TEST_F(FontEnumTest, SettersStoreAtOnce) {
  project.Put(kCode, kBox, kList, Header(1) + Record(2, 1, "FONTA___FNT_"));
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  ASSERT_TRUE(list.SetFontNumber(0x1234, 0));
  ASSERT_TRUE(list.SetFontLanguage(9, 0));
  ASSERT_TRUE(list.SetFileName("FONTZ___FNT_", 0));
  // A name must have exactly 12 characters; 5 and 13 are both refused.
  EXPECT_FALSE(list.SetFileName("SHORT", 0));
  EXPECT_FALSE(list.SetFileName("FONTZ___FNT_X", 0));
  EXPECT_EQ(Header(1) + Record(0x1234, 9, "FONTZ___FNT_"), List());
  ASSERT_TRUE(list.SetCount(0));
  // Lowering the count changes the header alone; the record's bytes stay behind it.
  EXPECT_EQ(Header(0) + Record(0x1234, 9, "FONTZ___FNT_"), List());
  // One store for each of the four setters that succeeded. The two refused names did not reach the
  // project.
  EXPECT_EQ(4, project.addCalls);
}

TEST_F(FontEnumTest, ARefusedStoreKeepsTheHeldListAsTheProjectHasIt) {
  const Bytes bytes = Header(1) + Record(2, 1, "FONTA___FNT_");
  project.Put(kCode, kBox, kList, bytes);
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  project.acceptCalls = 0;
  EXPECT_FALSE(list.SetFontNumber(7, 0));
  int number = 0;
  // Reading the old number back shows that the change was not kept in memory after the project
  // turned it down.
  ASSERT_TRUE(list.GetFontNumber(&number, 0));
  EXPECT_EQ(2, number);
  EXPECT_EQ(bytes, List());
}

TEST_F(FontEnumTest, FindsTheFontFileByNumber) {
  CFFile* b = project.Put(kCode, kBox, "FONTB___FNT_", Bytes(12, 0));
  project.Put(kCode, kBox, "FONTA___FNT_", Bytes(12, 0));
  project.Put(
      kCode, kBox, kList,
      Header(3) + Record(4, 1, "FONTB___FNT_") + Record(5, 1, "MISSING_FNT_") + Record(4, 1, "FONTA___FNT_"));
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  // Counts the font files on the device, not the three records of the list.
  EXPECT_EQ(2, list.CountFontFiles());
  CFFile* file = nullptr;
  ASSERT_TRUE(list.GetFontFile(&file, 4));  // the first record with the number
  EXPECT_EQ(b, file);
  file = nullptr;
  // Number 5 has a record but its file is missing, and 6 has no record. Both fail and leave the
  // pointer null.
  EXPECT_FALSE(list.GetFontFile(&file, 5));
  EXPECT_FALSE(list.GetFontFile(&file, 6));
  EXPECT_EQ(nullptr, file);
  // This index runs over the font files in project order, where FONTB___FNT_ is 0 and FONTA___FNT_
  // is 1, and has nothing to do with the font numbers.
  ASSERT_TRUE(list.GetFontFileAt(&file, 1));
  EXPECT_EQ(CString("FONTA___FNT_"), file->GetName());
  EXPECT_FALSE(list.GetFontFileAt(&file, 2));
}

TEST_F(FontEnumTest, DeviceHasFontList) {
  EXPECT_FALSE(CTPLCDFontEnum::DeviceHasFontList(kCode, kBox));
  EXPECT_FALSE(CTPLCDFontEnum::DeviceHasFontList(kCode, kBox + 1));
  project.Put(kCode, kBox, kList, Header(0));
  EXPECT_TRUE(CTPLCDFontEnum::DeviceHasFontList(kCode, kBox));
  CTPLCDFontEnum list;
  EXPECT_FALSE(list.ReadForDevice(kCode, kBox + 1));
}

// number is the font number expected on success and is ignored for refused lists.
struct AddCase {
  const char* what;
  Bytes list;
  bool ok;
  int number;
};

// The new number is one above the highest in use, but at least 2: a highest of 7 gives 8, and a
// highest of 1 gives 2. After 0xFFFE the next would be 0xFFFF, which is not a font number, so the
// list is full.
TEST_F(FontEnumTest, AddFontTakesTheNextNumber) {
  const AddCase cases[] = {
      {"highest 7", Header(2) + Record(7, 1, "FONTA___FNT_") + Record(3, 1, "FONTB___FNT_"), true, 8},
      {"only 0 and 1", Header(2) + Record(0, 1, "FONTA___FNT_") + Record(1, 1, "FONTB___FNT_"), true, 2},
      {"no records", Header(0), true, 2},
      // A reusable 0xFFFF record is not a font number.
      {"reusable 0xFFFF", Header(2) + Record(0xFFFF, 1, "FONTA___FNT_") + Record(3, 1, "FONTB___FNT_"), true,
       4},
      {"full", Header(1) + Record(0xFFFE, 1, "FONTA___FNT_"), false, 0},
      {"fewer records than counted", Header(2) + Record(3, 1, "FONTA___FNT_"), false, 0},
      {"short header", Text("FONTID"), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.Put(kCode, kBox, kList, c.list);
    CTPLCDFontEnum list;
    int number = -1;
    EXPECT_EQ(c.ok, list.AddFont(kCode, kBox, &number, 3, "NEWFONT_FNT_"));
    if (c.ok) {
      EXPECT_EQ(c.number, number);
      // Adding one to the low byte is enough here, since the counts in the table are far below
      // 255.
      const int count = (c.list[8] << 8 | c.list[9]) + 1;
      Bytes expected = c.list + Record(c.number, 3, "NEWFONT_FNT_");
      expected[9] = BYTE(count);
      EXPECT_EQ(expected, List());
    } else {
      // On failure the caller's number and the stored list are both untouched.
      EXPECT_EQ(-1, number);
      EXPECT_EQ(c.list, List());
    }
    // Put appends without replacing a file of the same name, so the list must go before the next
    // case. RemoveAt gives up ownership, hence the delete.
    delete project.GetDeviceFiles(kCode, kBox)->RemoveAt(0);
  }
}

// The list grows by one record however many bytes follow its counted
// records; the new record goes right after them.
TEST_F(FontEnumTest, AddFontGrowsTheListBySixteenBytes) {
  // With three bytes over, 29 bytes grow to 45: the new record is written at offset 26 over the
  // old bytes, and the 3 that remain behind it are zero. The uncounted record is overwritten in
  // the same way, and 42 bytes grow to 58.
  const Bytes r3 = Record(3, 1, "FONTA___FNT_");
  const Bytes added = Record(4, 3, "NEWFONT_FNT_");
  const struct {
    const char* what;
    Bytes list;
    Bytes result;
  } cases[] = {
      {"three bytes after the records", Header(1) + r3 + Bytes{0xEE, 0xEE, 0xEE},
       Header(2) + r3 + added + Bytes(3, 0)},
      {"an uncounted record after the records", Header(1) + r3 + Record(9, 1, "STALE___FNT_"),
       Header(2) + r3 + added + Bytes(16, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.Put(kCode, kBox, kList, c.list);
    CTPLCDFontEnum list;
    int number = -1;
    ASSERT_TRUE(list.AddFont(kCode, kBox, &number, 3, "NEWFONT_FNT_"));
    EXPECT_EQ(4, number);
    EXPECT_EQ(c.result, List());
    delete project.GetDeviceFiles(kCode, kBox)->RemoveAt(0);
  }
}

// The 9 stands in a file whose name differs in its last character, so the highest number stays 3.
// A device that does not exist gives 0.
TEST_F(FontEnumTest, AddFontCountsEveryListOfTheDevice) {
  project.Put(kCode, kBox, kList, Header(1) + Record(3, 1, "FONTA___FNT_"));
  project.Put(kCode, kBox, "FONTENUMFID2", Header(1) + Record(9, 1, "FONTB___FNT_"));  // not a list name
  CTPLCDFontEnum list;
  EXPECT_EQ(3, list.GetMaxFontNumber(kCode, kBox));
  EXPECT_EQ(0, list.GetMaxFontNumber(kCode, kBox + 1));
}

TEST_F(FontEnumTest, AddFontRefusesBadNamesAndMissingLists) {
  CTPLCDFontEnum list;
  int number = -1;
  EXPECT_FALSE(list.AddFont(kCode, kBox, &number, 1, "NEWFONT_FNT_"));  // no list
  project.Put(kCode, kBox, kList, Header(0));
  EXPECT_FALSE(list.AddFont(kCode, kBox, &number, 1, "NEWFONT"));
  // Without a place to return the number, nothing is added either, as the bare header checked
  // below shows.
  EXPECT_FALSE(list.AddFont(kCode, kBox, nullptr, 1, "NEWFONT_FNT_"));
  EXPECT_EQ(-1, number);
  EXPECT_EQ(Header(0), List());
}

// The new record reaches the project in one piece: a project that takes only
// one more file gets the whole record, never a count without its record.
TEST_F(FontEnumTest, AddFontStoresTheWholeRecordAtOnce) {
  project.Put(kCode, kBox, kList, Header(0));
  // One store is allowed, so an AddFont that wrote the count and the record separately would fail
  // here. The second font is then refused and the list stays as it was.
  project.acceptCalls = 1;
  CTPLCDFontEnum list;
  int number = 0;
  ASSERT_TRUE(list.AddFont(kCode, kBox, &number, 1, "NEWFONT_FNT_"));
  EXPECT_EQ(Header(1) + Record(2, 1, "NEWFONT_FNT_"), List());
  EXPECT_FALSE(list.AddFont(kCode, kBox, &number, 1, "NEXTFONTFNT_"));
  EXPECT_EQ(Header(1) + Record(2, 1, "NEWFONT_FNT_"), List());
}

// result is the list expected in the project afterwards; for refused cases it equals the input.
struct DefaultCase {
  const char* what;
  Bytes list;
  int number;
  bool ok;
  Bytes result;
};

// The default font is a record numbered 1 that copies the language and name of the chosen font. It
// goes into the first record numbered 0, 1 or 0xFFFF, or is appended when there is none. Choosing
// 5 copies language 4 and FONTB___FNT_, while the record numbered 5 stays. An older record 1
// further back is left alone, and if the chosen number occurs twice the last one is copied.
TEST_F(FontEnumTest, SetDefaultFontReusesOrAppendsARecord) {
  const Bytes r2 = Record(2, 1, "FONTA___FNT_");
  const Bytes r5 = Record(5, 4, "FONTB___FNT_");
  const DefaultCase cases[] = {
      {"reuse a 0 record", Header(3) + r2 + r5 + Record(0, 0, "............"), 5, true,
       Header(3) + r2 + r5 + Record(1, 4, "FONTB___FNT_")},
      {"append", Header(2) + r2 + r5, 5, true, Header(3) + r2 + r5 + Record(1, 4, "FONTB___FNT_")},
      {"reuse the first reusable",
       Header(4) + Record(0xFFFF, 0, "XXXXXXXXXXXX") + r2 + r5 + Record(1, 9, "OLDDEF__FNT_"), 2, true,
       Header(4) + Record(1, 1, "FONTA___FNT_") + r2 + r5 + Record(1, 9, "OLDDEF__FNT_")},
      {"the last record with the number",
       Header(3) + r2 + Record(2, 7, "FONTC___FNT_") + Record(1, 0, "OLD_____FNT_"), 2, true,
       Header(3) + r2 + Record(2, 7, "FONTC___FNT_") + Record(1, 7, "FONTC___FNT_")},
      {"slot is the target", Header(2) + Record(1, 3, "DEFAULT_FNT_") + r2, 1, true,
       Header(2) + Record(1, 3, "DEFAULT_FNT_") + r2},
      {"append after bytes beyond the records", Header(2) + r2 + r5 + Bytes{0xEE, 0xEE}, 5, true,
       Header(3) + r2 + r5 + Record(1, 4, "FONTB___FNT_") + Bytes(2, 0)},
      {"no such number", Header(2) + r2 + r5, 6, false, Header(2) + r2 + r5},
      {"no whole record", Header(1) + Word(5), 5, false, Header(1) + Word(5)},
      {"counts records it does not hold", Header(0x7000) + r2 + r5, 5, false, Header(0x7000) + r2 + r5},
  };
  // A count of 0x7000 would need 10 + 28672 * 16 = 458762 bytes where the list has 42, so the call
  // must fail before it follows the count past the data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.Put(kCode, kBox, kList, c.list);
    CTPLCDFontEnum list;
    EXPECT_EQ(c.ok, list.ReadAndSetDefaultFont(kCode, kBox, c.number));
    EXPECT_EQ(c.result, List());
    // The list is the device's single file in both outcomes, since a successful store replaces the
    // old one. Removing index 0 therefore empties the device for the next case.
    delete project.GetDeviceFiles(kCode, kBox)->RemoveAt(0);
  }
  CTPLCDFontEnum list;
  EXPECT_FALSE(list.ReadAndSetDefaultFont(kCode, kBox, 2));  // no list
}

TEST_F(FontEnumTest, SetDefaultFontRefusedByTheProjectChangesNothing) {
  const Bytes bytes = Header(2) + Record(2, 1, "FONTA___FNT_") + Record(5, 4, "FONTB___FNT_");
  project.Put(kCode, kBox, kList, bytes);
  project.acceptCalls = 0;
  CTPLCDFontEnum list;
  EXPECT_FALSE(list.ReadAndSetDefaultFont(kCode, kBox, 5));
  EXPECT_EQ(bytes, List());
  // The list was read before the store failed, so its held count must still be 2 and not the 3 of
  // the refused version.
  EXPECT_EQ(2, list.GetCount());
}

TEST(SystemFontFile, IsTheBuiltInFontUnderItsName) {
  CFFile file;
  ASSERT_TRUE(CTPLCDFontEnum::GetSystemFontFile(&file));
  EXPECT_EQ(CString("TPSYTEM_FNT_"), file.GetName());
  EXPECT_EQ(kFileFont, file.GetFileType());
  ASSERT_EQ(1934u, file.GetDataLength());
  EXPECT_EQ((Bytes{0x00, 0x06, 0x0D, 0x00, 0xFE, 0x00, 0x00, 0x02, 0xBF, 0x0A, 0x20, 0x7F, 0xA0, 0xFF}),
            Bytes(file.Data().begin(), file.Data().begin() + 14));
  CTPLCDFont font;
  ASSERT_TRUE(font.Load(&file));
  int count = 0;
  // HasChar adds one for each code the font can draw, so the sum is the number of glyphs over the
  // 256 codes.
  for (int ch = 0; ch < 256; ++ch) count += font.HasChar(ch);
  EXPECT_EQ(192, count);
  EXPECT_FALSE(CTPLCDFontEnum::GetSystemFontFile(nullptr));
}

TEST(SystemFontFile, AMissingResourceIsAFailure) {
  ASSERT_TRUE(RemoveResource("BinaryData", 227));
  CFFile file;
  EXPECT_FALSE(CTPLCDFontEnum::GetSystemFontFile(&file));
  // The failed call leaves the file without data and without a name, so it cannot be mistaken for
  // a font.
  EXPECT_EQ(0u, file.GetDataLength());
  EXPECT_EQ(CString(), file.GetName());
  // The resource table is shared by the tests of this program, so the font has to be put back for
  // those that run later.
  AddPanelResources();
  EXPECT_TRUE(CTPLCDFontEnum::GetSystemFontFile(&file));
}

TEST(SystemFontFile, RefusedDataIsAFailure) {
  ScriptedMessageBox boxes;
  CFFile file;
  // The font needs 1934 bytes, so a limit of 1000 makes the file refuse the data even though the
  // resource was found.
  file.SetMaxLength(1000);
  EXPECT_FALSE(CTPLCDFontEnum::GetSystemFontFile(&file));
  EXPECT_EQ(0u, file.GetDataLength());
}

}  // namespace
