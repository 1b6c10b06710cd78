/*
 * Checks how name lists are read, written, loaded and saved, against bytes laid out by hand. A
 * file holds 16-bit numbers, high byte first: a count, then for each name its first number, second
 * number, text offset and text length with the NUL; the texts follow the last record. The Read and
 * Write tests mostly work on a bare CFFile. Tests that go through Load, Save or FindProjectFile
 * first put a CMemoryProjectFiles in place with a CProjectFilesScope, because those calls take no
 * project argument.
 */
#include "panelcontent/names/Names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScriptedMessageBox.h"
#include "panelcontent/names/ProjectFiles.h"

namespace {

using Bytes = std::vector<BYTE>;

// A small writer of the name-file layout, independent of the one under test.
struct Fixture {
  Bytes bytes;
  // Puts the high byte first and drops what lies above 16 bits: U16(18) adds 00 12. Returning the
  // object lets a whole file be written as one chain.
  Fixture& U16(unsigned v) {
    bytes.push_back(static_cast<BYTE>(v >> 8));
    bytes.push_back(static_cast<BYTE>(v));
    return *this;
  }
  // The length field of a record counts the NUL added here, so "Hall" goes with U16(5).
  Fixture& Text(const std::string& s, bool nul = true) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    if (nul) bytes.push_back(0);
    return *this;
  }
};

// A name as the file can hold it; the id is left out because no record stores it.
struct Expected {
  int first;
  int second;
  std::string text;
};

CDeviceInfo Panel(int box = 3) {
  CDeviceInfo info;
  info.m_nDeviceCode = 207;
  info.m_nBox = box;
  return info;
}

// Empty bytes leave the file without any SetData call, which is the "no data" case of the read
// test. Tests that hand the result to a project release() it into AddFile.
std::unique_ptr<CFFile> FileWith(const Bytes& bytes, const char* name = "A_NAMES_DAT_", int box = 3) {
  auto file = std::make_unique<CFFile>();
  file->SetDevice(207, box);
  file->SetName(name);
  if (!bytes.empty()) file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  return file;
}

Bytes DataOf(const CFFile& file) { return file.Data(); }

std::vector<Expected> ListOf(CTPNamesFileInfo& info) {
  std::vector<Expected> out;
  for (INT_PTR i = 0; i < info.GetNames().GetSize(); ++i) {
    CTPName* n = info.GetNames().GetName(i);
    out.push_back({n->GetFirst(), n->GetSecond(), n->GetName().str()});
  }
  return out;
}

// Compares by position, so the order of the list counts too. The size check must come first: it
// leaves this helper before the loop could index past the shorter list.
void ExpectList(CTPNamesFileInfo& info, const std::vector<Expected>& expected) {
  auto got = ListOf(info);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, expected[i].first) << i;
    EXPECT_EQ(got[i].second, expected[i].second) << i;
    EXPECT_EQ(got[i].text, expected[i].text) << i;
  }
}

TEST(NamesFileName, KindsAndTheirFiles) {
  EXPECT_STREQ(NamesFileName(1), "A_NAMES_DAT_");
  EXPECT_STREQ(NamesFileName(2), "CHNAMES_DAT_");
  EXPECT_STREQ(NamesFileName(3), "P_NAMES_DAT_");
  EXPECT_STREQ(NamesFileName(4), "EVNAMES_DAT_");
  EXPECT_EQ(NamesFileName(0), nullptr);
  EXPECT_EQ(NamesFileName(5), nullptr);
}

struct WriteCase {
  const char* label;
  std::vector<Expected> names;
  Bytes expected;
};

// The offsets count from the start of the file. With two names the texts begin at 2 + 2 * 8 = 18;
// "Ab" and its NUL take 3 bytes, so "C" starts at 21. Numbers wrap to 16 bits: -1 becomes FFFF and
// 65543 becomes 7.
TEST(NamesWrite, BytesFollowTheLayout) {
  const std::string s62(62, 'x');
  // The tail has other letters than the kept part, so a cut at the wrong place shows up in the
  // bytes.
  const std::string s70 = std::string(62, 'y') + "ZZZZZZZZ";
  const std::vector<WriteCase> cases = {
      {"empty list", {}, Fixture().U16(0).bytes},
      {"one name", {{1, 0, "Hall"}}, Fixture().U16(1).U16(1).U16(0).U16(10).U16(5).Text("Hall").bytes},
      {"two names packed",
       {{2, 4, "Ab"}, {1, 0, "C"}},
       Fixture().U16(2).U16(2).U16(4).U16(18).U16(3).U16(1).U16(0).U16(21).U16(2).Text("Ab").Text("C").bytes},
      {"62 characters whole", {{1, 0, s62}}, Fixture().U16(1).U16(1).U16(0).U16(10).U16(63).Text(s62).bytes},
      {"70 characters cut to 62",
       {{1, 0, s70}},
       Fixture().U16(1).U16(1).U16(0).U16(10).U16(63).Text(std::string(62, 'y')).bytes},
      {"empty text is one NUL", {{5, 0, ""}}, Fixture().U16(1).U16(5).U16(0).U16(10).U16(1).Text("").bytes},
      {"numbers as their low 16 bits",
       {{256, -1, "A"}, {65536 + 7, 70000, "B"}},
       Fixture().U16(2).U16(0x0100).U16(0xFFFF).U16(18).U16(2).U16(7).U16(70000 & 0xFFFF).U16(20).U16(2).Text("A").Text("B").bytes},
      {"Windows-1252 bytes kept", {{1, 0, "K\xFC" "che"}}, Fixture().U16(1).U16(1).U16(0).U16(10).U16(6).Text("K\xFC" "che").bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTPNamesFileInfo info(1);
    for (const auto& n : c.names) {
      // AddName picks a first number by itself, so both numbers are set afterwards to get the ones
      // in the table.
      CTPName* name = info.AddName(n.text.c_str());
      name->SetFirst(n.first);
      name->SetSecond(n.second);
    }
    CFFile file;
    ASSERT_TRUE(info.Write(&file));
    EXPECT_EQ(DataOf(file), c.expected);
  }
}

struct ReadCase {
  const char* label;
  Bytes bytes;
  std::vector<Expected> expected;
};

// Reading keeps the names before the first broken record and drops the rest. With a count of 3 and
// only two records, the third would need bytes 18 to 25, but the file ends at 22. In the case of
// the text past the end, offset 20 plus length 9 gives 29 in a file of 24 bytes.
TEST(NamesRead, TruncatedAndInconsistentFiles) {
  const std::vector<ReadCase> cases = {
      {"no data", {}, {}},
      {"one byte", {0x05}, {}},
      {"two zero bytes", {0x00, 0x00}, {}},
      {"one name", Fixture().U16(1).U16(3).U16(9).U16(10).U16(5).Text("Stage").bytes, {{3, 9, "Stage"}}},
      {"count claims more records than exist",
       Fixture().U16(3).U16(1).U16(0).U16(18).U16(2).U16(2).U16(0).U16(20).U16(2).Text("A").Text("B").bytes,
       {{1, 0, "A"}, {2, 0, "B"}}},
      {"a record cut short ends the list",
       Fixture().U16(2).U16(1).U16(0).U16(10).U16(2).Text("A").U16(0x0303).bytes,
       {{1, 0, "A"}}},
      {"a text past the end stops before that name",
       Fixture().U16(2).U16(1).U16(0).U16(18).U16(2).U16(2).U16(0).U16(20).U16(9).Text("A").Text("BCD").bytes,
       {{1, 0, "A"}}},
      {"a NUL inside the stated length ends the text",
       Fixture().U16(1).U16(1).U16(0).U16(10).U16(6).Text("Ab", true).Text("cd", true).bytes,
       {{1, 0, "Ab"}}},
      {"length 0 is an empty text", Fixture().U16(1).U16(4).U16(2).U16(10).U16(0).bytes, {{4, 2, ""}}},
      {"offset far past the end", Fixture().U16(1).U16(1).U16(0).U16(0xFFF0).U16(3).Text("AB").bytes, {}},
      {"records in file order, not sorted",
       Fixture().U16(2).U16(9).U16(0).U16(18).U16(2).U16(1).U16(0).U16(20).U16(2).Text("Z").Text("A").bytes,
       {{9, 0, "Z"}, {1, 0, "A"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTPNamesFileInfo info(1);
    // Read must replace the list, not add to it: this name may not survive, even when the file
    // gives no names at all.
    info.AddName("left over");
    auto file = FileWith(c.bytes);
    info.Read(file.get());
    ExpectList(info, c.expected);
  }
}

// The ids start at 1 for the first record read, and AddName carries on from there, so the added
// name gets 3.
TEST(NamesRead, IdsCountUpInReadingOrderAndAreNotStored) {
  CTPNamesFileInfo info(2);
  auto file = FileWith(Fixture().U16(2).U16(1).U16(0).U16(18).U16(2).U16(1).U16(1).U16(20).U16(2).Text("A").Text("B").bytes);
  info.Read(file.get());
  ASSERT_EQ(info.GetNames().GetSize(), 2);
  EXPECT_EQ(info.GetNames().GetName(0)->GetId(), 1);
  EXPECT_EQ(info.GetNames().GetName(1)->GetId(), 2);
  EXPECT_EQ(info.AddName("C")->GetId(), 3);
}

TEST(NamesWrite, RoundTripKeepsEveryName) {
  CTPNamesFileInfo info(3);
  for (int i = 0; i < 255; ++i) {
    // The lengths run from 0 to 69, so both the empty text and the cut at 62 characters are
    // covered.
    CTPName* n = info.AddName(std::string(static_cast<size_t>(i % 70), static_cast<char>('a' + i % 26)).c_str());
    n->SetSecond(i % 95);
  }
  CFFile file;
  ASSERT_TRUE(info.Write(&file));
  // 71 is the most one name can take: 8 bytes of record, 62 characters and the NUL.
  EXPECT_LE(file.GetDataLength(), 2u + 255u * 71u);
  CTPNamesFileInfo back(3);
  back.Read(&file);
  ASSERT_EQ(back.GetNames().GetSize(), 255);
  for (int i = 0; i < 255; ++i) {
    CTPName* n = back.GetNames().GetName(i);
    EXPECT_EQ(n->GetFirst(), i + 1);
    EXPECT_EQ(n->GetSecond(), i % 95);
    EXPECT_EQ(n->GetName().GetLength(), std::min(i % 70, 62));
  }
}

// With the loaded name there are 1101 records, so the texts begin at 8810 and the last one at 8810
// + 2 + 1099 * 63 = 78049, which a 16-bit offset can't hold. Write must then leave its target
// empty, and Save must show its message without handing the project a file.
TEST(NamesWrite, ListBeyondSixteenBitOffsetsIsRefusedAndNothingStored) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  ScriptedMessageBox boxes;
  auto original = FileWith(Fixture().U16(1).U16(1).U16(0).U16(10).U16(2).Text("A").bytes);
  ASSERT_TRUE(project.AddFile(original.release(), false));
  CTPNamesFileInfo info(1);
  info.Load(Panel());
  ASSERT_TRUE(info.IsLoaded());
  // 1100 names of 62 characters put the later texts past offset 65535.
  for (int i = 0; i < 1100; ++i) info.AddName(std::string(62, 'n').c_str());
  CFFile scratch;
  EXPECT_FALSE(info.Write(&scratch));
  EXPECT_EQ(scratch.GetDataLength(), 0u);
  // Adding the original file went through AddFile as well, so only the change in the count
  // matters.
  int calls = project.AddFileCalls();
  info.Save(false);
  EXPECT_EQ(project.AddFileCalls(), calls);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Save aborted");
  CFFile* kept = FindProjectFile(207, 3, "A_NAMES_DAT_");
  ASSERT_NE(kept, nullptr);
  // 12 bytes are the original file: 2 for the count, 8 for the record and 2 for "A" with its NUL.
  EXPECT_EQ(kept->GetDataLength(), 12u);
}

TEST(NamesWrite, LargestAddressableListIsAccepted) {
  // The last text may start at offset 65535 exactly.
  CTPNamesFileInfo info(1);
  // 2 + 8N + 63(N - 1) <= 65535 with 62-character texts: N = 923.
  for (int i = 0; i < 923; ++i) info.AddName(std::string(62, 'n').c_str());
  CFFile file;
  EXPECT_TRUE(info.Write(&file));
  // With 923 names the last text starts at 2 + 7384 + 58086 = 65472. One more name moves that
  // start to 2 + 7392 + 58149 = 65543, past the limit.
  info.AddName(std::string(62, 'n').c_str());
  CFFile refused;
  EXPECT_FALSE(info.Write(&refused));
}

TEST(NamesWrite, NullFileIsRefused) {
  CTPNamesFileInfo info(1);
  EXPECT_FALSE(info.Write(nullptr));
  info.Read(nullptr);  // does nothing
  EXPECT_EQ(info.GetNames().GetSize(), 0);
}

// The new number is the first number of the last entry plus one, not the size of the list: after 7
// comes 8. The second number starts at 0.
TEST(NamesFileInfo, AddNameFollowsTheLastFirstNumber) {
  CTPNamesFileInfo info(1);
  EXPECT_EQ(info.AddName("a")->GetFirst(), 1);
  info.AddName("b");
  CTPName* third = info.AddName("c");
  third->SetFirst(7);
  CTPName* fourth = info.AddName("d");
  EXPECT_EQ(fourth->GetFirst(), 8);
  EXPECT_EQ(fourth->GetSecond(), 0);
  EXPECT_EQ(info.GetNames().GetSize(), 4);
}

// The result is the index the name had before it was removed, or -1 when no name has that id. The
// names left keep their numbers, so "c" stays 3.
TEST(NamesFileInfo, DeleteNameByIdReturnsItsIndex) {
  CTPNamesFileInfo info(1);
  info.AddName("a");
  int id = info.AddName("b")->GetId();
  info.AddName("c");
  EXPECT_EQ(info.DeleteName(999), -1);
  EXPECT_EQ(info.GetNames().GetSize(), 3);
  EXPECT_EQ(info.DeleteName(id), 1);
  EXPECT_EQ(info.DeleteName(id), -1);
  ExpectList(info, {{1, 0, "a"}, {3, 0, "c"}});
}

TEST(Names, FindPairIgnoresTheIdAndSortOrdersByBothNumbers) {
  CTPNamesFileInfo info(2);
  auto add = [&](int first, int second, const char* text) {
    CTPName* n = info.AddName(text);
    n->SetFirst(first);
    n->SetSecond(second);
  };
  add(3, 1, "c");
  add(1, 5, "b");
  add(1, 2, "a");
  add(2, 0, "d");
  // The probe has another id and an empty text, so only the numbers 1 and 5 can make it match "b".
  CTPName probe(42, 1, 5, "");
  ASSERT_NE(info.GetNames().FindPair(probe), nullptr);
  EXPECT_EQ(info.GetNames().FindPair(probe)->GetName(), "b");
  EXPECT_EQ(info.GetNames().FindPair(CTPName(0, 1, 6, "")), nullptr);
  info.GetNames().Sort();
  ExpectList(info, {{1, 2, "a"}, {1, 5, "b"}, {2, 0, "d"}, {3, 1, "c"}});
}

TEST(Names, CopyAndAssignTakeAllFourFields) {
  CTPName a(4, 5, 6, "seven");
  CTPName b(a);
  CTPName c(0, 0, 0, "");
  c.Assign(a);
  for (const CTPName* n : {&b, &c}) {
    EXPECT_EQ(n->GetId(), 4);
    EXPECT_EQ(n->GetFirst(), 5);
    EXPECT_EQ(n->GetSecond(), 6);
    EXPECT_EQ(n->GetName(), "seven");
  }
}

// The project knows the device but holds no event-name file for it. Load then leaves the list
// unloaded, and Save without force doesn't create the file.
TEST(NamesSave, DeviceWithoutTheFileStoresNothing) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  project.AddDevice(207, 3);
  CTPNamesFileInfo info(4);
  info.Load(Panel());
  EXPECT_FALSE(info.IsLoaded());
  info.AddName("Fire");
  info.Save(false);
  EXPECT_EQ(project.AddFileCalls(), 0);
  EXPECT_EQ(FindProjectFile(207, 3, "EVNAMES_DAT_"), nullptr);
}

TEST(NamesSave, LoadedFileIsReplacedAndMarkedModified) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  ASSERT_TRUE(project.AddFile(FileWith(Fixture().U16(1).U16(1).U16(0).U16(10).U16(2).Text("A").bytes, "P_NAMES_DAT_").release(), false));
  ASSERT_TRUE(project.AddFile(FileWith(Fixture().U16(0).bytes, "A_NAMES_DAT_", 4).release(), false));
  CTPNamesFileInfo info(3);
  info.Load(Panel());
  ASSERT_TRUE(info.IsLoaded());
  ExpectList(info, {{1, 0, "A"}});
  info.AddName("B");
  info.Save(false);
  // Looked up after Save, so the checks see what the project holds now and not the object that was
  // loaded.
  CFFile* saved = FindProjectFile(207, 3, "P_NAMES_DAT_");
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(saved->IsModified());
  EXPECT_EQ(project.ViewUpdates(), 0);  // views only update with force
  EXPECT_EQ(DataOf(*saved), Fixture().U16(2).U16(1).U16(0).U16(18).U16(2).U16(2).U16(0).U16(20).U16(2).Text("A").Text("B").bytes);
  // The other device's file is untouched.
  EXPECT_EQ(DataOf(*FindProjectFile(207, 4, "A_NAMES_DAT_")), Fixture().U16(0).bytes);
}

// Neither box 9 nor a file for it was set up, yet force stores the list and updates the views
// once.
TEST(NamesSave, ForceStoresEvenWithoutALoadedFileAndUpdatesViews) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  CTPNamesFileInfo info(1);
  info.Load(Panel(9));
  info.AddName("Lobby");
  info.Save(true);
  CFFile* saved = FindProjectFile(207, 9, "A_NAMES_DAT_");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(project.ViewUpdates(), 1);
  EXPECT_EQ(DataOf(*saved), Fixture().U16(1).U16(1).U16(0).U16(10).U16(6).Text("Lobby").bytes);
}

// Covers two refusals: the file turns down the data, then the project turns down the file. After
// the second, the project must still hold the empty list it began with.
TEST(NamesSave, DataRefusedByTheFileAbortsAndKeepsTheProjectFile) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  ScriptedMessageBox boxes;
  ASSERT_TRUE(project.AddFile(FileWith(Fixture().U16(0).bytes, "CHNAMES_DAT_").release(), false));
  CTPNamesFileInfo info(2);
  info.Load(Panel());
  info.AddName("x");
  CFFile small;
  small.SetName("CHNAMES_DAT_");
  // One name "x" needs 2 + 8 + 2 = 12 bytes, so a limit of 5 makes the file refuse them.
  small.SetMaxLength(5);
  EXPECT_FALSE(info.Write(&small));
  EXPECT_EQ(boxes.Count(), 1u);  // the file's own message
  boxes.Clear();
  // Through Save: the project refuses nothing here, so force a refusal.
  project.SetRefuseFiles(true);
  info.Save(false);
  EXPECT_EQ(DataOf(*FindProjectFile(207, 3, "CHNAMES_DAT_")), Fixture().U16(0).bytes);
}

// Kind 7 lies outside the kinds 1 to 4 that have a file name, so Load stays without a file
// although the device has one of another kind.
TEST(NamesLoad, UnknownKindFindsNoFile) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  ASSERT_TRUE(project.AddFile(FileWith(Fixture().U16(0).bytes, "A_NAMES_DAT_").release(), false));
  CTPNamesFileInfo info(7);
  info.Load(Panel());
  EXPECT_FALSE(info.IsLoaded());
}

}  // namespace
