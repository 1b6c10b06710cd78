/*
 * Checks how a scene index is loaded from the files of a project, edited in memory and written
 * back as index, data and name files. The usual path is Load, then AddScene or DeleteScene, then
 * WriteSceneIndex; the result is compared byte by byte or read back through a second index object.
 * The fixture tests start from a memory project that already holds an index without scenes,
 * because a rewrite needs a successful Load first. The plain tests set up their own project, or
 * none where the index is used in memory alone. A scope object makes the project current, so the
 * index calls take no project argument.
 */
#include "panelcontent/dmx/DMXIndexData.h"

#include <gtest/gtest.h>

#include "DmxFixtures.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "platform/base/Beep.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using namespace dmxtest;

constexpr int kCode = 207;
constexpr int kBox = 12;

// The caller owns the scene until AddScene accepts it. The preset is cut to 16 bits because a
// record gives it two bytes while the scene number has three: scene 0xFFFFFF gets preset 0xFFFF.
CTPDMXScene* NewScene(int number, const char* name = "", std::initializer_list<std::pair<int, int>> levels = {}) {
  auto* s = new CTPDMXScene;
  s->SetNumber(number);
  s->SetArea(1);
  s->SetPreset(number & 0xFFFF);
  s->SetName(name);
  for (auto [c, l] : levels) s->SetLevel(c, l);
  return s;
}

// Sets all 512 channels, which gives the largest record: 11 header bytes, 32 channel masks of 2
// bytes and 512 levels make 587 bytes. A level that comes out as 0, such as channel 249 of scene
// 7, is still set and still takes its byte. Adding the number makes neighbouring scenes differ, so
// a mixed-up record shows.
CTPDMXScene* FullScene(int number) {
  auto* s = NewScene(number);
  for (int c = 1; c <= 512; ++c) s->SetLevel(c, (c + number) & 0xFF);
  return s;
}

class DMXIndexDataTest : public ::testing::Test {
 protected:
  // The ten zero bytes are the trailer of an index without records. Load fails on an empty
  // project, so the tests need this file in place.
  void SetUp() override { Put(project, kCode, kBox, "SCENE001SCI_", IndexHeader().Fill(10, 0).b); }
  CMemoryProjectFiles project;
  // Declared after project, so it is built once the project exists and is destroyed before it.
  CProjectFilesScope scope{&project};
};

// The scenes go in as 7, then 3, and must come out in number order in the data file as well as in
// the index.
TEST_F(DMXIndexDataTest, RewriteGivesTheThreeFilesToTheByte) {
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  ASSERT_TRUE(index.AddScene(NewScene(7, "Seven", {{1, 100}})));
  ASSERT_TRUE(index.AddScene(NewScene(3)));
  ASSERT_TRUE(index.WriteSceneIndex());

  // Two scenes make a table of 4 bytes behind the 12-byte header, so rec3 starts at 16. It is 11
  // bytes long, which puts rec7 at 27.
  const Bytes rec3 = Fx().U24(3).U16(1).U16(3).U32(0).b;
  const Bytes rec7 = Fx().U24(7).U16(1).U16(7).U32(1).U16(1).U8(100).b;
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCN_"), SceneFile({rec3, rec7}));
  // Scene 3 has no name and gets no entry; its index record holds name file 0 and name offset 0
  // instead.
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SNM_"), NameHeader().U24(7).Cstr("Seven").b);
  // A 10-byte record is a zero byte, the number in 3 bytes, the data file, the name file, the data
  // offset and the name offset.
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCI_"), IndexHeader()
                                                   .U8(0).U24(3).U8(1).U8(0).U16(16).U16(0)
                                                   .U8(0).U24(7).U8(1).U8(1).U16(27).U16(10)
                                                   .Fill(10, 0)
                                                   .b);
  EXPECT_GE(project.ViewUpdates(), 3);

  int number = 0, dataFile = 0, dataOffset = 0, nameFile = 0, nameOffset = 0;
  // Records count from 0 in number order, so record 1 is scene 7.
  ASSERT_TRUE(index.GetRecord(1, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(dataFile, 1);
  EXPECT_EQ(dataOffset, 27);
  EXPECT_EQ(nameFile, 1);
  EXPECT_EQ(nameOffset, 10);
  EXPECT_EQ(index.GetVersion(), 1);
  CString id;
  ASSERT_TRUE(index.GetHeaderId(&id));
  EXPECT_EQ(id, "SCNIDX");
}

TEST_F(DMXIndexDataTest, RoundTripThroughTheProject) {
  {
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    // These scenes sit at the ends of the ranges: channels 1 and 512, levels 0 and 255, and below
    // them the largest number that fits in 3 bytes.
    index.AddScene(NewScene(1, "First", {{1, 0}, {512, 255}}));
    index.AddScene(NewScene(0xFFFFFF, std::string(150, 'L').c_str(), {{256, 17}}));
    index.AddScene(NewScene(40));
    ASSERT_TRUE(index.WriteSceneIndex());
  }
  CTPDMXIndexData back;
  ASSERT_TRUE(back.Load(kCode, kBox));
  ASSERT_EQ(back.GetSceneCount(), 3);
  CTPDMXScene* s = nullptr;
  ASSERT_TRUE(back.FindScene(&s, 1));
  EXPECT_EQ(s->GetName(), "First");
  EXPECT_EQ(s->GetLevel(1), 0);
  EXPECT_EQ(s->GetLevel(512), 255);
  // Channel 1 counts although its level is 0: a level of 0 is set and differs from a channel
  // without a level.
  EXPECT_EQ(s->GetChannelCount(), 2);
  ASSERT_TRUE(back.FindScene(&s, 0xFFFFFF));
  // 150 characters went in; the first 100 survive the round trip.
  EXPECT_EQ(s->GetName().str(), std::string(100, 'L'));
  EXPECT_EQ(s->GetLevel(256), 17);
  ASSERT_TRUE(back.FindScene(&s, 40));
  EXPECT_TRUE(s->GetName().IsEmpty());
  EXPECT_EQ(s->GetDataOffset(), 0);  // file fields are 0 after a load
}

// A full scene costs 587 bytes and a 2-byte table entry. 110 of them give 12 + 110 x 589 = 64802
// bytes, while 111 would need 65391, which is over the limit for one data file.
TEST_F(DMXIndexDataTest, OneHundredAndElevenFullScenesNeedTwoDataFiles) {
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  for (int n = 1; n <= 111; ++n) ASSERT_TRUE(index.AddScene(FullScene(n)));
  ASSERT_TRUE(index.WriteSceneIndex());
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCN_").size(), 64802u);
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE002SCN_").size(), 12u + 2u + 587u);
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE003SCN_").size(), 0u);
  int number = 0, dataFile = 0, dataOffset = 0, nameFile = 0, nameOffset = 0;
  // Record 109 is the last scene of file 1. Record 110 opens file 2, where a table of one entry
  // ends at 12 + 2 = 14.
  ASSERT_TRUE(index.GetRecord(109, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
  EXPECT_EQ(number, 110);
  EXPECT_EQ(dataFile, 1);
  ASSERT_TRUE(index.GetRecord(110, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
  EXPECT_EQ(number, 111);
  EXPECT_EQ(dataFile, 2);
  EXPECT_EQ(dataOffset, 14);
  EXPECT_EQ(nameFile, 0);

  CTPDMXIndexData back;
  ASSERT_TRUE(back.Load(kCode, kBox));
  ASSERT_EQ(back.GetSceneCount(), 111);
  CTPDMXScene* s = nullptr;
  ASSERT_TRUE(back.FindScene(&s, 111));
  for (int c = 1; c <= 512; ++c) ASSERT_EQ(s->GetLevel(c), (c + 111) & 0xFF) << c;
}

// The index takes 10 bytes of header, 10 per scene and 10 of trailer. 6551 scenes give 65530
// bytes; 6552 would give 65540, more than 16 bits can count.
TEST_F(DMXIndexDataTest, SceneCountLimitOfTheIndex) {
  struct Case {
    int scenes;
    bool written;
    size_t indexSize;
  } cases[] = {{6551, true, 65530}, {6552, false, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenes);
    // A new recorder in each round, so that Count covers the messages of this round alone.
    ScriptedMessageBox boxes;
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    // The second round loads the scenes the first one wrote.
    for (int n = 1; n <= c.scenes; ++n) {
      // AddScene refuses a number that is already held, which in the second round is true of 1 to
      // 6551. The unique_ptr frees a refused scene; after a success release() leaves it to the
      // index.
      std::unique_ptr<CTPDMXScene> scene(NewScene(n));
      if (index.AddScene(scene.get())) scene.release();
    }
    ASSERT_EQ(index.GetSceneCount(), c.scenes);
    // Read just before the rewrite: an unchanged count afterwards shows that the refusal came
    // before a file was handed to the project.
    int calls = project.AddFileCalls();
    EXPECT_EQ(index.WriteSceneIndex(), c.written);
    if (c.written) {
      EXPECT_EQ(boxes.Count(), 0u);
      EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCI_").size(), c.indexSize);
    } else {
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Last().text, "Scene file too large\ntoo many scenes.");
      EXPECT_EQ(project.AddFileCalls(), calls);
    }
  }
  // The refused rewrite left the accepted one in place.
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCI_").size(), 65530u);
}

// Load takes its scenes from the data files in the project, so files left over from a larger
// rewrite would bring deleted scenes back. The rewrite therefore has to empty them.
TEST_F(DMXIndexDataTest, FewerDataFilesNeverBringOldScenesBack) {
  {
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    for (int n = 1; n <= 300; ++n) index.AddScene(FullScene(n));
    ASSERT_TRUE(index.WriteSceneIndex());
  }
  // 300 full scenes put 110 into each of files 1 and 2 and leave 80 for file 3.
  ASSERT_EQ(DataOf(kCode, kBox, "SCENE003SCN_").size(), 12u + 80u * 589u);
  {
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    ASSERT_EQ(index.GetSceneCount(), 300);
    // Leaves scenes 1 to 5, which fit into file 1.
    for (int n = 6; n <= 300; ++n) {
      CTPDMXScene* s = nullptr;
      ASSERT_TRUE(index.FindScene(&s, n));
      ASSERT_TRUE(index.DeleteScene(s));
    }
    CTPDMXScene* two = nullptr;
    ASSERT_TRUE(index.FindScene(&two, 2));
    // Channel 1 of scene 2 held 1 + 2 = 3, so reading 1 at the end shows that file 1 was rewritten
    // too.
    two->SetLevel(1, 1);
    ASSERT_TRUE(index.WriteSceneIndex());
  }
  // Files 2 and 3 are still in the project, now empty.
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE002SCN_"), SceneFile({}));
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE003SCN_"), SceneFile({}));
  CTPDMXIndexData back;
  ASSERT_TRUE(back.Load(kCode, kBox));
  EXPECT_EQ(back.GetSceneCount(), 5);
  CTPDMXScene* two = nullptr;
  ASSERT_TRUE(back.FindScene(&two, 2));
  EXPECT_EQ(two->GetLevel(1), 1);
}

TEST_F(DMXIndexDataTest, StaleNameFilesDoNotRenameScenes) {
  // An old second name file naming scene 2 must not give it back its name.
  Put(project, kCode, kBox, "SCENE002SNM_", NameHeader().U24(2).Cstr("Old name").b);
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  // The old entry has no scene to name yet. It would take effect at the next Load, once scene 2 is
  // in a data file.
  index.AddScene(NewScene(2, "", {{3, 3}}));
  ASSERT_TRUE(index.WriteSceneIndex());
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE002SNM_"), NameHeader().b);
  CTPDMXIndexData back;
  ASSERT_TRUE(back.Load(kCode, kBox));
  CTPDMXScene* s = nullptr;
  ASSERT_TRUE(back.FindScene(&s, 2));
  EXPECT_TRUE(s->GetName().IsEmpty());
}

TEST_F(DMXIndexDataTest, NamesBeyondOneNameFileGoToTheNextOne) {
  // 700 names of 100 characters need 72,800 bytes: more than 16-bit offsets reach.
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  for (int n = 1; n <= 700; ++n) {
    std::string name = std::to_string(n);
    // Padding to 100 characters makes each entry 3 + 100 + 1 = 104 bytes long, while the leading
    // number keeps the names distinct.
    name.resize(100, '.');
    index.AddScene(NewScene(n, name.c_str()));
  }
  ASSERT_TRUE(index.WriteSceneIndex());
  Bytes first = DataOf(kCode, kBox, "SCENE001SNM_");
  Bytes second = DataOf(kCode, kBox, "SCENE002SNM_");
  EXPECT_LE(first.size(), 65535u);
  // 630 entries end at 10 + 630 x 104 = 65530. One more would end at 65634, so scene 631 opens
  // file 2 at offset 10, right behind the header.
  EXPECT_EQ(first.size(), 10u + 630u * 104u);
  EXPECT_EQ(second.size(), 10u + 70u * 104u);
  int number = 0, dataFile = 0, dataOffset = 0, nameFile = 0, nameOffset = 0;
  ASSERT_TRUE(index.GetRecord(630, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
  EXPECT_EQ(number, 631);
  EXPECT_EQ(nameFile, 2);
  EXPECT_EQ(nameOffset, 10);
  ASSERT_TRUE(index.GetRecord(629, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
  EXPECT_EQ(nameFile, 1);
  EXPECT_EQ(nameOffset, 10 + 629 * 104);

  CTPDMXIndexData back;
  ASSERT_TRUE(back.Load(kCode, kBox));
  // The first and last scene of each name file.
  for (int n : {1, 630, 631, 700}) {
    CTPDMXScene* s = nullptr;
    ASSERT_TRUE(back.FindScene(&s, n));
    std::string name = std::to_string(n);
    name.resize(100, '.');
    EXPECT_EQ(s->GetName().str(), name) << n;
  }
}

// With the project refusing files, the rewrite must report failure, keep the index from SetUp and
// add no data file.
TEST_F(DMXIndexDataTest, RefusedHandOverLeavesTheProjectFilesAsTheyWere) {
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  index.AddScene(NewScene(1, "x"));
  Bytes before = DataOf(kCode, kBox, "SCENE001SCI_");
  project.SetRefuseFiles(true);
  EXPECT_FALSE(index.WriteSceneIndex());
  project.SetRefuseFiles(false);
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCI_"), before);
  EXPECT_EQ(FindProjectFile(kCode, kBox, "SCENE001SCN_"), nullptr);
}

// Runs without the fixture, so there is no index file and Load fails. Holding a scene does not
// make up for that: the rewrite stops before a file reaches the project.
TEST(DMXIndexData, RewriteNeedsALoadedIndex) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  CTPDMXIndexData index;
  EXPECT_FALSE(index.Load(kCode, kBox));
  index.AddScene(NewScene(1));
  EXPECT_FALSE(index.WriteSceneIndex());
  EXPECT_EQ(project.AddFileCalls(), 0);
  EXPECT_EQ(index.GetVersion(), 0);
  CString id;
  EXPECT_FALSE(index.GetHeaderId(&id));
  // There is no record 0 to return, so the null output pointers do not matter.
  EXPECT_FALSE(index.GetRecord(0, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// SCENE002SCN_ is put first and so stands first in the file list; the number in the file name does
// not decide the order. For scene records the first one found wins, for names the last one does.
TEST(DMXIndexData, LoadTakesTheFirstRecordOfANumberInFileListOrder) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  Put(project, kCode, kBox, "SCENE002SCN_", SceneFile({Fx().U24(5).U16(9).U16(1).U32(0).b}));
  Put(project, kCode, kBox, "SCENE001SCI_", IndexHeader().Fill(10, 0).b);
  Put(project, kCode, kBox, "SCENE001SCN_",
      SceneFile({Fx().U24(5).U16(1).U16(1).U32(0).b, Fx().U24(6).U16(1).U16(1).U32(1).U16(2).U8(44).b}));
  // Number 99 has no scene record, and a name alone does not create a scene.
  Put(project, kCode, kBox, "SCENE001SNM_", NameHeader().U24(6).Cstr("Early").U24(99).Cstr("Nobody").b);
  Put(project, kCode, kBox, "SCENE002SNM_", NameHeader().U24(6).Cstr("Late").b);
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  ASSERT_EQ(index.GetSceneCount(), 2);
  CTPDMXScene* s = nullptr;
  ASSERT_TRUE(index.FindScene(&s, 5));
  // Area 9 comes from SCENE002SCN_; the later record of scene 5 in SCENE001SCN_ has area 1.
  EXPECT_EQ(s->GetArea(), 9);
  ASSERT_TRUE(index.FindScene(&s, 6));
  EXPECT_EQ(s->GetLevel(2), 44);
  EXPECT_EQ(s->GetName(), "Late");
  EXPECT_FALSE(index.FindScene(&s, 99));
  EXPECT_EQ(index.GetSceneFileCount(kCode, kBox), 2);
  EXPECT_EQ(index.GetNameFileCount(kCode, kBox), 2);
  CFFile* file = nullptr;
  ASSERT_TRUE(CTPDMXIndexData::GetSceneFileAt(kCode, kBox, &file, 1));
  EXPECT_EQ(file->GetName(), "SCENE001SCN_");
  EXPECT_FALSE(CTPDMXIndexData::GetSceneFileAt(kCode, kBox, &file, 2));
  EXPECT_EQ(CTPDMXIndexData::GetSceneFileCount(1, 1), 0);
}

TEST(DMXIndexData, LoadSkipsDamagedRecordsAndKeepsTheRest) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  Put(project, kCode, kBox, "SCENE001SCI_", IndexHeader().Fill(10, 0).b);
  // A good record, an offset past the end, a good record, and a record
  // numbered 0, which is no scene.
  Bytes good1 = Fx().U24(1).U16(1).U16(1).U32(0).b;
  Bytes good2 = Fx().U24(2).U16(1).U16(1).U32(0).b;
  Bytes zero = Fx().U24(0).U16(1).U16(1).U32(0).b;
  // The table of 4 entries ends at 12 + 8 = 20, and the 11-byte records follow at 20, 31 and 42.
  Put(project, kCode, kBox, "SCENE001SCN_",
      SceneHeader(4).U16(20).U16(0xFFFF).U16(31).U16(42).Add(good1).Add(good2).Add(zero).b);
  Put(project, kCode, kBox, "SCENE001SNM_", NameHeader().U24(2).Str("Unterminated").b);
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  EXPECT_EQ(index.GetSceneCount(), 2);
  CTPDMXScene* s = nullptr;
  ASSERT_TRUE(index.FindScene(&s, 2));
  EXPECT_EQ(s->GetName(), "Unterminated");
}

TEST(DMXIndexData, CreateSceneIndexHoldsOneZeroRecordPerDataFile) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  struct Beeps {
    int count = 0;
    DWORD frequency = 0;
    DWORD duration = 0;
  } beeps;
  // Records the beeps instead of sounding them. The lambda captures nothing and reaches the
  // counters through the context pointer.
  BeepHandler previous = SetBeepHandler(
      [](DWORD f, DWORD d, void* context) {
        auto* b = static_cast<Beeps*>(context);
        ++b->count;
        b->frequency = f;
        b->duration = d;
      },
      &beeps);
  Put(project, kCode, kBox, "SCENE001SCN_", SceneFile({}));
  Put(project, kCode, kBox, "SCENE004SCN_", SceneFile({}));
  Put(project, kCode, kBox, "SCENE001SNM_", NameHeader().b);
  EXPECT_FALSE(CTPDMXIndexData::HasIndexFile(kCode, kBox));
  ASSERT_TRUE(CTPDMXIndexData::CreateSceneIndex(kCode, kBox));
  EXPECT_TRUE(CTPDMXIndexData::HasIndexFile(kCode, kBox));
  // Two data files give two zero records, 20 bytes, and the trailer adds 10. The gap between files
  // 1 and 4 does not matter, and the name file adds no record.
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCI_"), IndexHeader().Fill(30, 0).b);
  EXPECT_EQ(beeps.count, 2);
  EXPECT_EQ(beeps.frequency, 3000u);
  EXPECT_EQ(beeps.duration, 10u);
  EXPECT_EQ(project.ViewUpdates(), 1);

  ASSERT_TRUE(CTPDMXIndexData::CreateSceneIndex(kCode, 99));  // no data files: header and trailer
  EXPECT_EQ(DataOf(kCode, 99, "SCENE001SCI_"), IndexHeader().Fill(10, 0).b);
  project.SetRefuseFiles(true);
  EXPECT_FALSE(CTPDMXIndexData::CreateSceneIndex(kCode, 100));
  // The handler points at the local beeps, so the previous one goes back while beeps still exists.
  SetBeepHandler(previous);
}

// Of 25 bytes the first 15 stay as they are. A buffer shorter than ten bytes is zeroed as a whole.
TEST(DMXIndexData, ClearTrailerZeroesTheLastTenBytes) {
  Bytes data(25, 0xAB);
  CTPDMXIndexData::ClearTrailer(data.data(), static_cast<unsigned>(data.size()));
  EXPECT_EQ(data, Fx().Fill(15, 0xAB).Fill(10, 0).b);
  Bytes tiny(4, 0xAB);
  CTPDMXIndexData::ClearTrailer(tiny.data(), 4);
  EXPECT_EQ(tiny, Bytes(4, 0));
}

TEST(DMXIndexData, FreeNumbers) {
  CTPDMXIndexData index;
  // An empty index proposes 1 for a free scene or preset, while 0 as the lowest number means that
  // no scene is held.
  EXPECT_EQ(index.GetFreeSceneNumber(), 1);
  EXPECT_EQ(index.GetFreePresetNumber(1), 1);
  EXPECT_EQ(index.GetLowestSceneNumber(), 0);
  for (int n : {4, 1, 2}) {
    CTPDMXScene* s = NewScene(n);
    s->SetArea(n == 4 ? 2 : 1);
    s->SetPreset(n);
    index.AddScene(s);
  }
  EXPECT_EQ(index.GetLowestSceneNumber(), 1);
  // 3 is the first gap in 1, 2, 4. Presets are looked at per area: area 1 holds 1 and 2, area 2
  // holds just 4, and area 3 holds none.
  EXPECT_EQ(index.GetFreeSceneNumber(), 3);
  EXPECT_EQ(index.GetFreePresetNumber(1), 3);
  EXPECT_EQ(index.GetFreePresetNumber(2), 1);
  EXPECT_EQ(index.GetFreePresetNumber(3), 1);
  // 1, 2 and 4 are held already, so these are refused and freed; the other 1020 close the range.
  for (int n = 1; n <= 1023; ++n) {
    std::unique_ptr<CTPDMXScene> s(NewScene(n));
    if (index.AddScene(s.get())) s.release();
  }
  EXPECT_EQ(index.GetSceneCount(), 1023);
  // A held number is never proposed: with 1..1023 held the search goes on.
  EXPECT_EQ(index.GetFreeSceneNumber(), 1024);
  EXPECT_FALSE(index.AddScene(nullptr));
  CTPDMXScene stranger;
  stranger.SetNumber(5000);
  EXPECT_FALSE(index.DeleteScene(&stranger));
  EXPECT_FALSE(index.DeleteScene(nullptr));
  // DeleteScene goes by the number and not by the address, so an outside scene can name the held
  // one to remove.
  stranger.SetNumber(4);
  EXPECT_TRUE(index.DeleteScene(&stranger));  // the held scene 4 goes
  CTPDMXScene* s = nullptr;
  EXPECT_FALSE(index.FindScene(&s, 4));
  EXPECT_EQ(index.GetFreeSceneNumber(), 4);
}

TEST(DMXIndexData, TheFreeSceneNumberIsNeverHeld) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> held;  // ranges of held numbers
    int free;
  };
  // In the first row neither the count plus one, 1025, nor the highest number plus one, 1026, is
  // right: 1025 is held and the gap is 1024.
  const Case cases[] = {
      {"1..1023 and 1025", {{1, 1023}, {1025, 1025}}, 1024},
      {"1..2000", {{1, 2000}}, 2001},
      {"beyond 65534 does not count", {{1, 1023}, {65535, 65540}}, 1024},
      {"gaps above 1023", {{1, 1030}, {1032, 1040}}, 1031},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTPDMXIndexData index;
    // Adding from the top down shows that the answer does not depend on scenes arriving in
    // ascending order.
    for (auto [first, last] : c.held)
      for (int n = last; n >= first; --n) {
        std::unique_ptr<CTPDMXScene> s(NewScene(n));
        ASSERT_TRUE(index.AddScene(s.get()));
        s.release();
      }
    EXPECT_EQ(index.GetFreeSceneNumber(), c.free);
  }
}

}  // namespace

namespace {

// Builds the same files in two ways, all at once through the index and one by one through
// AppendScene, and expects equal bytes.
TEST_F(DMXIndexDataTest, RewriteMatchesSceneBySceneAppending) {
  CTPDMXIndexData index;
  ASSERT_TRUE(index.Load(kCode, kBox));
  CTPDMXSceneData appended;
  ASSERT_TRUE(appended.NewSceneFile(kCode, kBox, 1, true));
  // The numbers rise because appending keeps the order of the calls while the rewrite sorts by
  // number. Each fourth scene has no name, so entries are skipped in both name files.
  for (int n = 1; n <= 60; ++n) {
    CTPDMXScene* s = NewScene(n * 3, n % 4 ? CString::Formatted("S%d", n).GetString() : "");
    // Start and step change with n, so the masks differ from scene to scene: n = 1 sets channels
    // 1, 7, 13 and so on, n = 2 sets 2, 9, 16.
    for (int c = n; c <= 512; c += n + 5) s->SetLevel(c, (c * n) & 0xFF);
    // AppendScene writes file numbers and offsets into the scene it is given, so it works on a
    // copy and leaves the scene for the index as it is.
    CTPDMXScene copy;
    copy.CopyFrom(*s);
    ASSERT_TRUE(appended.AppendScene(&copy));
    ASSERT_TRUE(index.AddScene(s));
  }
  ASSERT_TRUE(index.WriteSceneIndex());
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SCN_"), appended.GetSceneFile()->Data());
  EXPECT_EQ(DataOf(kCode, kBox, "SCENE001SNM_"), appended.GetNameFile()->Data());
  for (int i = 0; i < 60; ++i) {
    int number = 0, dataFile = 0, dataOffset = 0, nameFile = 0, nameOffset = 0;
    ASSERT_TRUE(index.GetRecord(i, &number, &dataFile, &dataOffset, &nameFile, &nameOffset));
    // Looked up once all scenes are in, since each append moves the earlier records by the 2 bytes
    // of a new table entry.
    EXPECT_EQ(dataOffset, appended.FindSceneOffset(number)) << number;
  }
}

// A number has 3 bytes in the files, so 0x1000000 does not fit, and a 0 would end the walk through
// a name file. One such scene stops the whole rewrite, although scene 1 could be written.
TEST_F(DMXIndexDataTest, SceneNumbersTheFilesCannotCarryStopTheRewrite) {
  for (int bad : {0, 0x1000000}) {
    SCOPED_TRACE(bad);
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    index.AddScene(NewScene(1));
    index.AddScene(NewScene(bad));
    int calls = project.AddFileCalls();
    EXPECT_FALSE(index.WriteSceneIndex());
    EXPECT_EQ(project.AddFileCalls(), calls);
  }
}

}  // namespace
