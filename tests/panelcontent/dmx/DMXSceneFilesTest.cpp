/*
 * Checks the byte layout of scene records, scene files and name files through the class that
 * builds and reads them. The record tests run encoding and decoding over one shared table, so both
 * directions are held to the same bytes. Further tests append scenes to files in memory, or hand
 * in files that are short, broken or claim more than they hold, and expect a refusal rather than a
 * read past the end. The last tests look files up in a memory project. A data object works on the
 * scene file and the name file it holds, so these have to be created, opened or set before scenes
 * and names can be used.
 */
#include <gtest/gtest.h>

#include "DmxFixtures.h"
#include "panelcontent/dmx/DMXSceneData.h"

namespace {

using namespace dmxtest;

// Channels that are not listed stay unset. GetLevel gives -1 for them, which keeps them apart from
// a level of 0.
CTPDMXScene SceneOf(int number, int area, int preset, std::initializer_list<std::pair<int, int>> levels,
                    const char* name = "") {
  CTPDMXScene s;
  s.SetNumber(number);
  s.SetArea(area);
  s.SetPreset(preset);
  s.SetName(name);
  for (auto [c, l] : levels) s.SetLevel(c, l);
  return s;
}

// Pairs a scene with its exact bytes. The encode test and the decode test both run over these
// pairs.
struct RecordCase {
  const char* label;
  CTPDMXScene scene;
  Bytes record;
};

std::vector<RecordCase> RecordCases() {
  // Channel c belongs to block (c - 1) / 16 and has bit (c - 1) % 16 there. Channel 512 is bit 15
  // of block 31, and channel 250 is bit 9 of block 15. Each block named in the 32-bit mask gives
  // its channel mask and then one level per set bit, lowest channel first, so the levels of 20, 17
  // and 32 are stored as 1, 3, 2. Blocks without levels take no bytes.
  return {
      {"channels 1 and 512", SceneOf(5, 2, 3, {{1, 0}, {512, 255}}),
       Fx().U24(5).U16(2).U16(3).U32(0x80000001).U16(0x0001).U8(0).U16(0x8000).U8(255).b},
      {"no channels is 11 bytes", SceneOf(0x123456, 0xABCD, 0xFFFF, {}),
       Fx().U24(0x123456).U16(0xABCD).U16(0xFFFF).U32(0).b},
      {"one block, levels ascending", SceneOf(1, 1, 1, {{20, 3}, {17, 1}, {32, 2}}),
       Fx().U24(1).U16(1).U16(1).U32(0x00000002).U16(0x8009).U8(1).U8(3).U8(2).b},
      {"two middle blocks", SceneOf(9, 0, 0, {{33, 7}, {250, 8}}),
       Fx().U24(9).U16(0).U16(0).U32((1u << 2) | (1u << 15)).U16(0x0001).U8(7).U16(1u << 9).U8(8).b},
  };
}

TEST(DMXSceneRecord, EncodeGivesTheTableLayout) {
  for (const auto& c : RecordCases()) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(CTPDMXSceneData::GetSceneRecordSize(c.scene), static_cast<int>(c.record.size()));
    // The spare bytes behind the record show whether encoding writes past the size it reports.
    Bytes out(c.record.size() + 4, 0xEE);
    EXPECT_EQ(CTPDMXSceneData::EncodeScene(c.scene, out.data()), static_cast<int>(c.record.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.record.size())), c.record);
    EXPECT_EQ(out[c.record.size()], 0xEE);
  }
}

TEST(DMXSceneRecord, DecodeReadsTheTableLayout) {
  for (const auto& c : RecordCases()) {
    SCOPED_TRACE(c.label);
    // Three foreign bytes in front show that reading begins at the given offset and not at the
    // start of the buffer.
    Bytes data = Fx().Fill(3, 0x55).Add(c.record).b;
    CTPDMXScene scene;
    // No case sets channel 100, so the comparison below fails if decoding keeps old levels.
    scene.SetLevel(100, 1);
    ASSERT_TRUE(CTPDMXSceneData::DecodeScene(&scene, data.data(), static_cast<unsigned>(data.size()), 3));
    EXPECT_EQ(scene.GetNumber(), c.scene.GetNumber());
    EXPECT_EQ(scene.GetArea(), c.scene.GetArea());
    EXPECT_EQ(scene.GetPreset(), c.scene.GetPreset());
    for (int ch = 1; ch <= 512; ++ch) ASSERT_EQ(scene.GetLevel(ch), c.scene.GetLevel(ch)) << ch;
  }
}

TEST(DMXSceneRecord, RecordsThatDoNotFitAreNotRead) {
  // 18 bytes: 11 of header, a mask with two levels, then a mask with one.
  const Bytes full = Fx().U24(5).U16(2).U16(3).U32(0x80000001).U16(0x0003).U8(1).U8(2).U16(0x8000).U8(255).b;
  struct Case {
    const char* label;
    // Bytes kept from the start. 10 is one short of the header, 12 leaves half of the first mask,
    // 14 has one of its two levels, and 16 has half of the second mask.
    size_t keep;
  } cases[] = {{"header cut", 10}, {"first channel mask cut", 12}, {"levels cut", 14}, {"last mask cut", 16},
               {"last level missing", full.size() - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes data(full.begin(), full.begin() + static_cast<long>(c.keep));
    CTPDMXScene scene;
    EXPECT_FALSE(CTPDMXSceneData::DecodeScene(&scene, data.data(), static_cast<unsigned>(data.size()), 0));
    // Levels that were still readable before the cut must not stay in the scene.
    EXPECT_EQ(scene.GetChannelCount(), 0);
  }
  CTPDMXScene scene;
  EXPECT_TRUE(CTPDMXSceneData::DecodeScene(&scene, full.data(), static_cast<unsigned>(full.size()), 0));
  EXPECT_EQ(scene.GetChannelCount(), 3);
}

TEST(DMXSceneData, NewFilesAreTheBareHeaders) {
  CTPDMXSceneData data;
  // File numbers run from 1 to 255, as an index record has one byte for them.
  EXPECT_FALSE(data.NewSceneFile(207, 1, 256, true));
  EXPECT_FALSE(data.NewSceneFile(207, 1, 0, true));
  // With true as the last argument a new name file is started under the same number as the scene
  // file.
  ASSERT_TRUE(data.NewSceneFile(207, 1, 7, true));
  EXPECT_EQ(data.GetSceneFile()->Data(), SceneHeader(0).b);
  EXPECT_EQ(data.GetSceneFile()->GetName(), "SCENE007SCN_");
  EXPECT_EQ(data.GetSceneFile()->GetFileType(), 13);
  EXPECT_EQ(data.GetNameFile()->Data(), NameHeader().b);
  EXPECT_EQ(data.GetNameFile()->GetName(), "SCENE007SNM_");
  EXPECT_EQ(data.GetNameFile()->GetFileType(), 14);
  EXPECT_EQ(data.GetCurrentSceneFileNumber(), 7);
  EXPECT_EQ(data.GetCurrentNameFileNumber(), 7);
  int code = 0, box = 0;
  EXPECT_TRUE(data.GetSceneFile()->GetDevice(&code, &box));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 1);
}

TEST(DMXSceneData, AppendShiftsTheTableAndAddsTheName) {
  CTPDMXSceneData data;
  ASSERT_TRUE(data.NewSceneFile(207, 1, 1, true));
  CTPDMXScene a = SceneOf(5, 2, 3, {{1, 0}, {512, 255}}, "Hall");
  CTPDMXScene b = SceneOf(6, 1, 1, {});
  ASSERT_TRUE(data.AppendScene(&a));
  // The table has one entry at this point, so the record starts at 12 + 2 = 14.
  EXPECT_EQ(a.GetDataOffset(), 14);
  EXPECT_EQ(a.GetDataFileNumber(), 1);
  EXPECT_EQ(a.GetNameFileNumber(), 1);
  EXPECT_EQ(a.GetNameOffset(), 10);
  // The second table entry takes 2 bytes in front of the records. The record of a moves from 14 to
  // 16, and its table entry has to be raised with it.
  ASSERT_TRUE(data.AppendScene(&b));
  const Bytes recA = Fx().U24(5).U16(2).U16(3).U32(0x80000001).U16(1).U8(0).U16(0x8000).U8(255).b;
  const Bytes recB = Fx().U24(6).U16(1).U16(1).U32(0).b;
  EXPECT_EQ(data.GetSceneFile()->Data(), SceneFile({recA, recB}));
  EXPECT_EQ(data.GetNameFile()->Data(), NameHeader().U24(5).Cstr("Hall").b);
  EXPECT_EQ(b.GetNameFileNumber(), 0);  // no name, no entry
  EXPECT_EQ(b.GetNameOffset(), 0);
  EXPECT_EQ(data.GetSceneCount(), 2);
  // Asked of the file and not of a, whose own offset dates from the time when the table had one
  // entry.
  EXPECT_EQ(data.FindSceneOffset(5), 16);
  // recA is 17 bytes long, which puts scene 6 at 33.
  EXPECT_EQ(data.FindSceneOffset(6), 16 + static_cast<int>(recA.size()));
  EXPECT_EQ(data.FindSceneOffset(7), -1);
}

TEST(DMXSceneData, LongNamesAreCutToOneHundredCharacters) {
  CTPDMXSceneData data;
  ASSERT_TRUE(data.NewSceneFile(207, 1, 1, true));
  CTPDMXScene s = SceneOf(3, 1, 1, {}, std::string(150, 'n').c_str());
  ASSERT_TRUE(data.AppendScene(&s));
  // The 100 characters do not include the closing zero byte, so the entry is 3 + 100 + 1 = 104
  // bytes long.
  EXPECT_EQ(data.GetNameFile()->Data(), NameHeader().U24(3).Cstr(std::string(100, 'n')).b);
}

TEST(DMXSceneData, FileStaysBelowTheLimit) {
  // 110 full scenes: 12 + 110 x 589 = 64802 bytes; the 111th would pass 65280.
  CTPDMXSceneData data;
  ASSERT_TRUE(data.NewSceneFile(207, 1, 1, true));
  CTPDMXScene full;
  for (int c = 1; c <= 512; ++c) full.SetLevel(c, c & 0xFF);
  // 11 bytes of header, 32 masks of 2 bytes and 512 levels.
  ASSERT_EQ(CTPDMXSceneData::GetSceneRecordSize(full), 587);
  for (int n = 1; n <= 110; ++n) {
    // One scene object serves for all records, because appending puts its data into the file and
    // keeps no tie to it.
    full.SetNumber(n);
    ASSERT_TRUE(data.AppendScene(&full)) << n;
  }
  EXPECT_EQ(data.GetSceneFile()->GetDataLength(), 64802u);
  full.SetNumber(111);
  EXPECT_FALSE(data.AppendScene(&full));
  // A refused append leaves the length as it was, so no table entry was added for the missing
  // record.
  EXPECT_EQ(data.GetSceneFile()->GetDataLength(), 64802u);
  CTPDMXScene back;
  ASSERT_TRUE(data.GetScene(&back, 109));
  EXPECT_EQ(back.GetNumber(), 110);
  // Channel 512 was given 512 & 0xFF = 0, and it reads back as a set 0 and not as -1.
  EXPECT_EQ(back.GetLevel(512), 0);
  EXPECT_EQ(back.GetLevel(255), 255);
}

TEST(DMXSceneData, AppendRefusals) {
  CTPDMXSceneData data;
  // This scene is valid throughout, so each refusal of it is due to the file that is held, or to
  // there being none.
  CTPDMXScene s = SceneOf(1, 1, 1, {});
  EXPECT_FALSE(data.AppendScene(&s));  // no file held
  ASSERT_TRUE(data.NewSceneFile(207, 1, 1, true));
  EXPECT_FALSE(data.AppendScene(nullptr));
  CTPDMXScene zero = SceneOf(0, 1, 1, {}, "zero");
  EXPECT_FALSE(data.AppendScene(&zero));  // a 0 would end the name walk
  // One more than 3 bytes can hold.
  CTPDMXScene wide = SceneOf(0x1000000, 1, 1, {});
  EXPECT_FALSE(data.AppendScene(&wide));
  // 8 bytes, less than the 12-byte header.
  auto shortFile = MakeFile(207, 1, "SCENE001SCN_", Fx().U16(0x40).U16(1).Str("SCEN").b);
  data.SetSceneFile(shortFile.get());
  EXPECT_FALSE(data.AppendScene(&s));
  // A table claiming more entries than the file holds is not extended.
  auto lying = MakeFile(207, 1, "SCENE001SCN_", SceneHeader(40).b);
  data.SetSceneFile(lying.get());
  EXPECT_FALSE(data.AppendScene(&s));
}

TEST(DMXSceneData, GettersGuardShortFiles) {
  CTPDMXSceneData data;
  CString text;
  CTPDMXScene scene;
  // With no file held the getters answer 0, false or -1.
  EXPECT_EQ(data.GetSceneFileVersion(), 0);
  EXPECT_EQ(data.GetSceneCount(), 0);
  EXPECT_FALSE(data.GetScene(&scene, 0));
  EXPECT_FALSE(data.GetSceneFileHeaderId(&text));
  EXPECT_EQ(data.FindSceneOffset(1), -1);
  EXPECT_EQ(data.GetNameFileVersion(), 0);
  EXPECT_FALSE(data.GetNameFileHeaderId(&text));
  EXPECT_EQ(data.GetNameCount(), 0);

  // One byte short of the header. The version at bytes 2 and 3 is there in full but is not
  // reported, because the header counts only as a whole.
  auto eleven = MakeFile(207, 1, "SCENE001SCN_", Fx().U16(0x40).U16(7).Str("SCENES").U8(0).b);
  data.SetSceneFile(eleven.get());
  EXPECT_EQ(data.GetSceneFileVersion(), 0);
  EXPECT_FALSE(data.GetSceneFileHeaderId(&text));
  auto twelve = MakeFile(207, 1, "SCENE001SCN_", Fx().U16(0x40).U16(7).Str("SCENES").U16(0).b);
  data.SetSceneFile(twelve.get());
  EXPECT_EQ(data.GetSceneFileVersion(), 7);
  ASSERT_TRUE(data.GetSceneFileHeaderId(&text));
  EXPECT_EQ(text, "SCENES");
  EXPECT_EQ(data.FindSceneOffset(0), -1);  // below 14 bytes
  // The header id runs up to the first zero byte, at most 12 characters.
  auto longId = MakeFile(207, 1, "SCENE001SCN_", Fx().U16(0x40).U16(1).Str("ABCDEFGHIJKLMNOP").b);
  data.SetSceneFile(longId.get());
  ASSERT_TRUE(data.GetSceneFileHeaderId(&text));
  EXPECT_EQ(text, "ABCDEFGHIJKL");

  // Exactly the 10 bytes of the name header, so the id ends with the file and not at a zero byte.
  auto names = MakeFile(207, 1, "SCENE001SNM_", Fx().U16(0x41).U16(3).Str("SCNAME").b);
  data.SetNameFile(names.get());
  EXPECT_EQ(data.GetNameFileVersion(), 3);
  ASSERT_TRUE(data.GetNameFileHeaderId(&text));
  EXPECT_EQ(text, "SCNAME");
}

TEST(DMXSceneData, CorruptTablesAndRecordsAreNeverReadPastTheEnd) {
  const Bytes good = Fx().U24(4).U16(1).U16(2).U32(1).U16(0x0001).U8(99).b;
  struct Case {
    const char* label;
    Bytes file;
    int index;
    bool readable;
  };
  // The size of a record follows from its masks, so the masks must be checked against the bytes
  // that are left. 32 blocks need at least 64 bytes of channel masks where 2 follow, and 0xFFFF
  // needs 16 levels where 2 follow. Offset 14 in a file of 14 bytes is the first position out of
  // range.
  const std::vector<Case> cases = {
      {"good record", SceneFile({good}), 0, true},
      {"index past the count", SceneFile({good}), 1, false},
      {"table entry past the end", SceneHeader(3).U16(18).Add(good).b, 2, false},
      {"offset at the end", SceneHeader(1).U16(14).b, 0, false},
      {"offset far past the end", SceneHeader(1).U16(0xFFF0).Add(good).b, 0, false},
      {"record header cut", SceneHeader(1).U16(14).U24(4).U16(1).b, 0, false},
      {"block mask claims 32 blocks", SceneHeader(1).U16(14).U24(4).U16(1).U16(2).U32(0xFFFFFFFF).U16(1).U8(5).b, 0,
       false},
      {"channel mask claims 16 levels", SceneHeader(1).U16(14).U24(4).U16(1).U16(2).U32(1).U16(0xFFFF).U8(1).U8(2).b,
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTPDMXSceneData data;
    auto file = MakeFile(207, 1, "SCENE001SCN_", c.file);
    data.SetSceneFile(file.get());
    CTPDMXScene scene;
    EXPECT_EQ(data.GetScene(&scene, c.index), c.readable);
    if (c.readable) {
      EXPECT_EQ(scene.GetLevel(1), 99);
    }
  }
}

TEST(DMXSceneData, FindSceneOffsetSkipsRecordsThatDoNotFit) {
  // Entry 0 points at a record of scene 4 whose levels run past the end;
  // entry 1 at a whole record of scene 4.
  const Bytes good = Fx().U24(4).U16(1).U16(2).U32(0).b;
  // The table ends at 12 + 4 = 16, where the whole record lies; the broken one follows at 16 + 11
  // = 27.
  Bytes file = SceneHeader(2).U16(16 + 11).U16(16).Add(good).U24(4).U16(1).U16(2).U32(1).U16(0xFFFF).b;
  CTPDMXSceneData data;
  auto f2 = MakeFile(207, 1, "SCENE001SCN_", file);
  data.SetSceneFile(f2.get());
  // The search meets the broken record first. It must neither return 27 for the matching number
  // nor give up, but go on to entry 1.
  EXPECT_EQ(data.FindSceneOffset(4), 16);
}

struct WalkCase {
  const char* label;
  Bytes file;
  std::vector<std::pair<int, std::string>> entries;
};

TEST(DMXSceneNames, WalkOfTheNameFile) {
  const std::string n100(100, 'a');
  const std::string n101 = n100 + "b";
  // An entry is a 3-byte number and a name that ends at a zero byte, after 101 bytes or with the
  // file, whichever comes first. Byte 101 is used up but is not part of the name. So n101 without
  // a zero byte yields n100, and the next entry starts right behind the b.
  const std::vector<WalkCase> cases = {
      {"shorter than the header", Fx().U16(0x41).U16(1).Str("SCNAM").b, {}},
      {"header only", NameHeader().b, {}},
      {"two entries", NameHeader().U24(3).Cstr("Red").U24(70000).Cstr("").b, {{3, "Red"}, {70000, ""}}},
      {"number 0 ends the walk", NameHeader().U24(3).Cstr("Red").U24(0).U24(4).Cstr("Blue").b, {{3, "Red"}}},
      {"two bytes left end the walk", NameHeader().U24(3).Cstr("Red").U16(4).b, {{3, "Red"}}},
      {"a name that runs to the end counts", NameHeader().U24(8).Str("Gre").b, {{8, "Gre"}}},
      {"101 characters without NUL, next entry follows directly",
       NameHeader().U24(1).Str(n101).U24(2).Cstr("x").b,
       {{1, n100}, {2, "x"}}},
      {"a 100-character name with its NUL", NameHeader().U24(1).Cstr(n100).U24(2).Cstr("y").b, {{1, n100}, {2, "y"}}},
      {"number bytes right at the end", NameHeader().U24(9).b, {{9, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTPDMXSceneData data;
    auto file = MakeFile(207, 1, "SCENE001SNM_", c.file);
    data.SetNameFile(file.get());
    ASSERT_EQ(data.GetNameCount(), static_cast<int>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      CTPDMXScene scene;
      ASSERT_TRUE(data.GetNameEntry(&scene, static_cast<int>(i)));
      EXPECT_EQ(scene.GetNumber(), c.entries[i].first);
      EXPECT_EQ(scene.GetName().str(), c.entries[i].second);
    }
    CTPDMXScene none;
    // The position just behind the last entry is refused, also when the file has no entries at
    // all.
    EXPECT_FALSE(data.GetNameEntry(&none, static_cast<int>(c.entries.size())));
  }
}

TEST(DMXSceneNames, EntryForAnotherNumberClearsTheSceneFirst) {
  CTPDMXSceneData data;
  auto file = MakeFile(207, 1, "SCENE001SNM_", NameHeader().U24(5).Cstr("Five").b);
  data.SetNameFile(file.get());
  // The scene already has the number of the entry, so the name is added and the level and area
  // stay.
  CTPDMXScene same = SceneOf(5, 2, 3, {{1, 10}});
  ASSERT_TRUE(data.GetNameEntry(&same, 0));
  EXPECT_EQ(same.GetLevel(1), 10);
  EXPECT_EQ(same.GetArea(), 2);
  EXPECT_EQ(same.GetName(), "Five");
  // Here the entry belongs to scene 5. Keeping the data of scene 6 would mix two scenes, so the
  // levels and the area go before number and name are taken over.
  CTPDMXScene other = SceneOf(6, 2, 3, {{1, 10}});
  ASSERT_TRUE(data.GetNameEntry(&other, 0));
  EXPECT_EQ(other.GetLevel(1), -1);
  EXPECT_EQ(other.GetArea(), 0);
  EXPECT_EQ(other.GetNumber(), 5);
}

TEST(DMXSceneFiles, LookUpsInTheProject) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  EXPECT_EQ(CTPDMXSceneData::FindFreeSceneFileNumber(207, 1), 1);  // no such device
  Put(project, 207, 1, "SCENE001SCN_", SceneFile({}));
  Put(project, 207, 1, "SCENE002SCN_", SceneFile({}));
  Put(project, 207, 1, "SCENE004SCN_", SceneFile({}));
  EXPECT_TRUE(CTPDMXSceneData::SceneFileExists(207, 1, 2));
  EXPECT_FALSE(CTPDMXSceneData::SceneFileExists(207, 1, 3));
  // The lowest gap is taken, not the highest number plus one, which would be 5.
  EXPECT_EQ(CTPDMXSceneData::FindFreeSceneFileNumber(207, 1), 3);
  for (int n = 1; n <= 99; ++n) Put(project, 207, 2, dmxfile::SceneFileName(n), SceneFile({}));
  EXPECT_EQ(CTPDMXSceneData::FindFreeSceneFileNumber(207, 2), 101);

  CTPDMXSceneData data;
  // File 3 is not in the project, and 256 is outside the range of file numbers.
  EXPECT_FALSE(data.OpenSceneFile(207, 1, 3));
  EXPECT_FALSE(data.OpenSceneFile(207, 1, 256));
  EXPECT_TRUE(data.OpenSceneFile(207, 1, 4));
  EXPECT_EQ(data.GetSceneFile()->GetName(), "SCENE004SCN_");
}

TEST(DMXSceneFiles, ContinueNameFileKeepsAFullFileIntact) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  CTPDMXSceneData data;
  EXPECT_FALSE(data.ContinueNameFile(207, 1));  // device not in the project
  Put(project, 207, 1, "SCENE001SNM_", NameHeader().U24(1).Cstr("One").b);
  // The name file found in the project is taken over with its entries, so later names can follow
  // them.
  ASSERT_TRUE(data.ContinueNameFile(207, 1));
  EXPECT_EQ(data.GetNameFile()->Data(), NameHeader().U24(1).Cstr("One").b);
  EXPECT_EQ(data.GetCurrentNameFileNumber(), 1);

  // At 65633 bytes the file is full: a new name file follows it instead of
  // an empty file 1 that would replace it.
  Fx full = NameHeader();
  // The size is read before the filling starts, so the total comes to 65633 bytes.
  full.Fill(65633 - full.size(), 'x');
  Put(project, 207, 3, "SCENE001SNM_", full.b);
  CTPDMXSceneData other;
  ASSERT_TRUE(other.ContinueNameFile(207, 3));
  EXPECT_EQ(other.GetNameFile()->GetName(), "SCENE002SNM_");
  EXPECT_EQ(other.GetNameFile()->Data(), NameHeader().b);
  EXPECT_EQ(other.GetCurrentNameFileNumber(), 2);
  EXPECT_EQ(DataOf(207, 3, "SCENE001SNM_").size(), 65633u);

  // No name file yet: a new empty file 1.
  Put(project, 207, 4, "SCENE001SCN_", SceneFile({}));
  CTPDMXSceneData fresh;
  // With false the name file is continued from the project instead of taking the number of the
  // scene file. None exists yet, so it becomes file 1 although the scene file is 2.
  ASSERT_TRUE(fresh.NewSceneFile(207, 4, 2, false));
  EXPECT_EQ(fresh.GetNameFile()->GetName(), "SCENE001SNM_");
  EXPECT_EQ(fresh.GetNameFile()->Data(), NameHeader().b);
}

}  // namespace
