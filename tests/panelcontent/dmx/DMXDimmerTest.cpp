/*
 * Checks how CTPDMXDimChs creates, reads, edits and rewrites a panel's DIMMER__SYS_ file, byte by
 * byte. The helpers build expected images by hand: a 50-byte header, one 32-byte record per
 * channel, then NUL-terminated names and the device name. Most tests put such an image in the
 * in-memory project, read it into an object, change a channel, write it back, and then compare raw
 * bytes or read it again with a second object. A write stores nothing unless the object's latest
 * read found a usable file, so the read has to come before the edits.
 */
#include "panelcontent/dmx/DMXDimCh.h"

#include <gtest/gtest.h>

#include "DmxFixtures.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "project/DeviceTypeName.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using namespace dmxtest;

constexpr int kDimmerPanelCode = 207;
constexpr int kDimmerPanelBox = 1;

// A different box number stands for a different device, which is how tests get a panel that has no
// dimmer file yet.
CDeviceInfo Panel(int box = kDimmerPanelBox) {
  CDeviceInfo info;
  info.m_nDeviceCode = kDimmerPanelCode;
  info.m_nBox = box;
  return info;
}

// The device name a new file carries, and the one reported when a file has no usable name of its
// own. Tests take its length from here, so offsets behind it are computed rather than fixed.
std::string LongName(int box = kDimmerPanelBox) { return GetDeviceTypeNameString(kDimmerPanelCode, 2, box).str(); }

// The 50-byte header from the table.
Fx Header(unsigned channels, unsigned sceneListOffset, unsigned deviceNameOffset) {
  // Numbers are stored high byte first. The tests index three fields directly: the channel count
  // at bytes 8-9, the scene list offset at 22-23 and the device name offset at 36-37. An offset of
  // 0 means the file has no such part.
  return Fx()
      .Str("DIMMER")
      .U16(1)
      .U16(channels)
      .U8(0xEF)
      .U8(0xFF)
      .U32(0)
      .U16(100)
      .U32(0)
      .U16(sceneListOffset)
      .Fill(5, 0xFF)
      .Fill(7, 0)
      .U16(deviceNameOffset)
      .Str("SCENE001SCN_");
}

// Values for one channel record. The defaults are what a newly created file holds, so
// NewThreeChannelFile sets only the DMX number, the channel and the name offset.
struct Rec {
  unsigned dmx = 1, area = 1, channel = 1, bla = 0xFFFF, flags = 0x0F, join = 0xFF, rmask = 0, presetOffset = 0,
           current = 0, stored = 0, min = 0, max = 255, unshown = 0, switchLevel = 0, nameOffset = 0;
};

// Appends exactly 32 bytes, so record i (from 0) starts at 50 + 32 * i: 50, 82, 114. Offsets
// within a record used below: flags 8, join mask 9, preset offset 12, unshown value 22-23, name
// offset 26-27. The literal bytes between the fields are part of the expected image too.
Fx& Record(Fx& f, const Rec& r) {
  return f.U16(r.dmx)
      .U16(r.area)
      .U16(r.channel)
      .U16(r.bla)
      .U8(r.flags)
      .U8(r.join)
      .U8(r.rmask)
      .U8(0xFF)
      .U8(r.presetOffset)
      .U16(r.current)
      .U8(0)
      .U8(0xFF)
      .U8(0)
      .U16(r.stored)
      .U8(r.min)
      .U8(r.max)
      .U16(r.unshown)
      .U8(r.switchLevel)
      .U8(0xFF)
      .U16(r.nameOffset)
      .Fill(4, 0xFF);
}

// A new file of three channels for the test panel.
Bytes NewThreeChannelFile() {
  // Three records end at 50 + 96 = 146, where the names start. "Channel 1" and its NUL take 10
  // bytes, so the names lie at 146, 156 and 166 and the device name at 176. The scene list offset
  // stays 0, since a new file has no list.
  const std::string t = LongName();
  Fx f = Header(3, 0, 176);
  for (unsigned i = 1; i <= 3; ++i) {
    Rec r;
    r.dmx = i;
    r.channel = i;
    r.nameOffset = 146 + 10 * (i - 1);
    Record(f, r);
  }
  return f.Cstr("Channel 1").Cstr("Channel 2").Cstr("Channel 3").Cstr(t).b;
}

// The scope holds a pointer to the project, so the project must be declared before it and is
// destroyed after it.
class DimmerTest : public ::testing::Test {
 protected:
  CMemoryProjectFiles project;
  CProjectFilesScope scope{&project};
  ScriptedMessageBox boxes;
};

TEST_F(DimmerTest, NewFileOfThreeChannelsToTheByte) {
  ASSERT_FALSE(LongName().empty());
  CTPDMXDimChs chs;
  chs.SetChannelCount(3);
  ASSERT_TRUE(chs.NewDimmerFile(Panel()));
  Bytes expected = NewThreeChannelFile();
  // Header, three records, three names of 10 bytes, then the device name with its NUL. Checking
  // the length first separates a mistake in the helper from one in the created file.
  EXPECT_EQ(expected.size(), 50u + 96u + 30u + LongName().size() + 1u);
  EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), expected);
  EXPECT_EQ(project.ViewUpdates(), 1);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(FindProjectFile(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_")->GetFileType(), 16);
}

// A request of 0 gives the full 64 channels, 1 to 64 are taken as they are, and anything outside
// that range is refused without leaving a file.
TEST_F(DimmerTest, ChannelCountsOfANewFile) {
  struct Case {
    int requested;
    bool created;
    unsigned channels;
  } cases[] = {{0, true, 64}, {1, true, 1}, {64, true, 64}, {65, false, 0}, {-1, false, 0}};
  // Each case moves on to a new box, 11 to 15, so no case meets an earlier file and sets off the
  // replace question.
  int box = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    CTPDMXDimChs chs;
    chs.SetChannelCount(c.requested);
    EXPECT_EQ(chs.NewDimmerFile(Panel(++box)), c.created);
    Bytes data = DataOf(kDimmerPanelCode, box, "DIMMER__SYS_");
    if (!c.created) {
      EXPECT_TRUE(data.empty());
      continue;
    }
    ASSERT_GE(data.size(), 50u);
    EXPECT_EQ((data[8] << 8) | data[9], static_cast<int>(c.channels));
    CTPDMXDimChs back;
    back.ReadDimmerFile(Panel(box));
    ASSERT_TRUE(back.IsLoaded());
    ASSERT_EQ(back.GetSize(), static_cast<INT_PTR>(c.channels));
    EXPECT_EQ(back.GetChannel(back.GetSize() - 1)->GetName(), CString::Formatted("Channel %d", c.channels));
  }
}

// Replacing a file asks; one with changes its device lacks is named in the
// question, and No keeps it.
TEST_F(DimmerTest, ReplacingAnExistingFileIsAsked) {
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", Bytes{1, 2, 3});
  CFFile* older = FindProjectFile(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_");
  ASSERT_NE(older, nullptr);
  // Takes the present bytes as what the device holds, so the first question has no changes to warn
  // about. The SetData call further down makes the file differ from this baseline.
  older->SetDeviceBaseline();
  CTPDMXDimChs chs;
  chs.SetChannelCount(3);
  boxes.Answer({IDNO});
  EXPECT_FALSE(chs.NewDimmerFile(Panel()));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Replace existing Dimmer Data File?");
  EXPECT_EQ(boxes.Last().type & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), (Bytes{1, 2, 3}));
  const Bytes edited{1, 2, 4};
  ASSERT_TRUE(older->SetData(edited.data(), static_cast<DWORD>(edited.size())));
  boxes.Answer({IDNO});
  EXPECT_FALSE(chs.NewDimmerFile(Panel()));
  ASSERT_EQ(boxes.Count(), 2u);
  // A search that may only match at position 0 is a prefix test. The wording between this prefix
  // and the file name is left unchecked.
  const std::string text = boxes.Last().text.str();
  EXPECT_EQ(text.rfind("Replace existing Dimmer Data File?\r\n\r\n1 file in the project has changes that are not on ", 0),
            0u)
      << text;
  EXPECT_NE(text.find(":\r\nDIMMER__SYS_\r\n\r\nReplacing it loses the changes."), std::string::npos) << text;
  EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), edited);
  boxes.Answer({IDYES});
  EXPECT_TRUE(chs.NewDimmerFile(Panel()));
  EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), NewThreeChannelFile());
}

// Writing a freshly read file, even without an edit, appends a scene list at the next even offset
// and records that offset in the header. Everything before the list stays as it was.
TEST_F(DimmerTest, FirstEditAddsTheSceneList) {
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", NewThreeChannelFile());
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  ASSERT_TRUE(chs.IsLoaded());
  chs.WriteDimmerFile();
  Bytes expected = NewThreeChannelFile();
  if (expected.size() % 2) expected.push_back(0);
  unsigned listAt = static_cast<unsigned>(expected.size());
  expected[22] = static_cast<BYTE>(listAt >> 8);
  expected[23] = static_cast<BYTE>(listAt);
  // With no scenes in the project, the list is the number 1 followed by a closing 0.
  expected = Fx().Add(expected).U16(1).U16(0).b;
  EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), expected);
  // This rewrite leaves the file unmodified and updates no view, whereas creating a file updates
  // the views once.
  EXPECT_FALSE(FindProjectFile(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_")->IsModified());
  EXPECT_EQ(project.ViewUpdates(), 0);
}

// The three scene records begin with 4, 9 and 12, yet the list is expected to hold 1, 2, 3 and the
// closing 0: four 16-bit words, hence the 8 bytes after its offset.
TEST_F(DimmerTest, SceneListNamesTheScenesOfTheIndex) {
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", NewThreeChannelFile());
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "SCENE001SCI_", IndexHeader().Fill(10, 0).b);
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "SCENE001SCN_",
      SceneFile({Fx().U24(4).U16(1).U16(1).U32(0).b, Fx().U24(9).U16(1).U16(1).U32(0).b,
                 Fx().U24(12).U16(1).U16(1).U32(0).b}));
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  chs.WriteDimmerFile();
  Bytes data = DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_");
  unsigned listAt = (data[22] << 8) | data[23];
  EXPECT_EQ(listAt % 2, 0u);
  ASSERT_EQ(data.size(), listAt + 8u);
  EXPECT_EQ(Bytes(data.begin() + listAt, data.end()), Fx().U16(1).U16(2).U16(3).U16(0).b);
}

TEST_F(DimmerTest, LongNamesAreCutAndTheFollowingNamesKeepTheirPlaces) {
  CTPDMXDimChs chs;
  chs.SetChannelCount(3);
  ASSERT_TRUE(chs.NewDimmerFile(Panel()));
  chs.ReadDimmerFile(Panel());
  chs.GetChannel(0)->SetName(CString(std::string(130, 'a')));
  chs.GetChannel(1)->SetName("Bee");
  chs.WriteDimmerFile();
  Bytes data = DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_");
  // Names at 146: 120 a's and a NUL, "Bee", "Channel 3", then the device name.
  EXPECT_EQ((data[50 + 26] << 8) | data[50 + 27], 146);
  // 146 + 120 characters + NUL = 267 for "Bee", 4 bytes more give 271 for "Channel 3", and 10 more
  // give 281 for the device name. The offsets follow the shortened name, not the one that was set.
  EXPECT_EQ((data[82 + 26] << 8) | data[82 + 27], 267);
  EXPECT_EQ((data[114 + 26] << 8) | data[114 + 27], 271);
  EXPECT_EQ((data[36] << 8) | data[37], 281);
  EXPECT_EQ(data[266], 0);
  // The size counts the full 130 characters; the rest is zero.
  size_t full = 50 + 96 + 131 + 4 + 10 + LongName().size() + 1;
  // Rounds up to an even offset, so 291 would become 292, then adds the 4 bytes of a scene list
  // holding 1 and 0.
  size_t size = ((full + 1) & ~size_t{1}) + 4;
  EXPECT_EQ(data.size(), size);
  CTPDMXDimChs back;
  back.ReadDimmerFile(Panel());
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back.GetChannel(0)->GetName().str(), std::string(120, 'a'));
  EXPECT_EQ(back.GetChannel(1)->GetName(), "Bee");
  EXPECT_EQ(back.GetChannel(2)->GetName(), "Channel 3");
  EXPECT_EQ(back.GetDeviceName().str(), LongName());
}

TEST_F(DimmerTest, NonAsciiByteDoesNotShiftTheNamesAfterIt) {
  // A file from elsewhere: "K\xFC" "che" then "Bar".
  Fx f = Header(2, 0, 0);
  // Two records end at 50 + 64 = 114. The first name fills 6 bytes with its NUL, which puts "Bar"
  // at 120. The literal is split because the hex escape would otherwise swallow the following "c".
  Rec r;
  r.nameOffset = 114;
  Record(f, r);
  r.dmx = 2;
  r.nameOffset = 120;
  Record(f, r);
  f.Cstr("K\xFC" "che").Cstr("Bar");
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", f.b);
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  ASSERT_TRUE(chs.IsLoaded());
  ASSERT_EQ(chs.GetSize(), 2);
  // Reading a name stops at the byte it can't show, but the next name still starts after the NUL.
  EXPECT_EQ(chs.GetChannel(0)->GetName(), "K");
  EXPECT_EQ(chs.GetChannel(1)->GetName(), "Bar");
  EXPECT_EQ(chs.GetDeviceName().str(), LongName());  // offset 0: no device name in the file

  // A name typed with such a byte is written as far as the file can carry it.
  chs.GetChannel(0)->SetName("K\xFC" "che");
  chs.WriteDimmerFile();
  CTPDMXDimChs back;
  back.ReadDimmerFile(Panel());
  // The byte goes out as a question mark, so the name keeps its length and is no longer cut when
  // read.
  EXPECT_EQ(back.GetChannel(0)->GetName(), "K?che");
  EXPECT_EQ(back.GetChannel(1)->GetName(), "Bar");
}

// Names are read one after another from the end of the records: both records here keep a name
// offset of 0, and the names are still found. A channel left without a name is called "Ch" plus
// its DMX number.
TEST_F(DimmerTest, ReadNamesAndFallBacks) {
  struct Case {
    const char* label;
    Bytes tail;  // after the two records
    unsigned deviceNameOffset;
    std::vector<std::string> names;
    std::string deviceName;
  };
  const std::string t = LongName();
  // The tail starts at 114, so in the first case "One" is at 114, "Two" at 118 and "Dev" at 122.
  // Offset 60 falls inside the records, and 117 is the final NUL after "A" and "B"; both give the
  // default device name, as does an offset past the end. A last name without a NUL runs to the end
  // of the file.
  const std::vector<Case> cases = {
      {"names and device name", Fx().Cstr("One").Cstr("Two").Cstr("Dev").b, 122, {"One", "Two"}, "Dev"},
      {"names area ends early", Fx().Cstr("One").b, 0, {"One", "Ch12"}, t},
      {"no names at all", {}, 0, {"Ch11", "Ch12"}, t},
      {"unterminated last name", Fx().Cstr("One").Str("Tw").b, 0, {"One", "Tw"}, t},
      {"device name offset inside the records", Fx().Cstr("A").Cstr("B").Cstr("C").b, 60, {"A", "B"}, t},
      {"device name offset at the last byte", Fx().Cstr("A").Cstr("B").b, 117, {"A", "B"}, t},
      {"device name offset past the end", Fx().Cstr("A").Cstr("B").b, 0xFFFF, {"A", "B"}, t},
      {"control byte inside a name", Fx().Str("Ab").U8(0x07).Cstr("cd").Cstr("Next").b, 0, {"Ab", "Next"}, t},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Fx f = Header(2, 0, c.deviceNameOffset);
    Rec r;
    r.dmx = 11;
    Record(f, r);
    r.dmx = 12;
    Record(f, r);
    f.Add(c.tail);
    Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", f.b);
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    ASSERT_TRUE(chs.IsLoaded());
    ASSERT_EQ(chs.GetSize(), 2);
    EXPECT_EQ(chs.GetChannel(0)->GetName().str(), c.names[0]);
    EXPECT_EQ(chs.GetChannel(1)->GetName().str(), c.names[1]);
    EXPECT_EQ(chs.GetDeviceName().str(), c.deviceName);
  }
}

TEST_F(DimmerTest, FileWithoutChannelsKeepsItsDeviceName) {
  // With no records the device name directly follows the header, at 50.
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", Header(0, 0, 50).Cstr("Lobby").b);
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  ASSERT_TRUE(chs.IsLoaded());
  EXPECT_EQ(chs.GetSize(), 0);
  EXPECT_EQ(chs.GetDeviceName(), "Lobby");
  chs.WriteDimmerFile();
  CTPDMXDimChs back;
  back.ReadDimmerFile(Panel());
  EXPECT_EQ(back.GetDeviceName(), "Lobby");
}

TEST_F(DimmerTest, FilesTooShortAreTreatedAsAbsent) {
  struct Case {
    const char* label;
    Bytes file;
  };
  // Announces two records but holds one: 82 bytes where 114 are needed. The last case below
  // announces 65535 records, over two million bytes, in a file of 150.
  Fx twoRecords = Header(2, 0, 0);
  Record(twoRecords, Rec());
  const std::vector<Case> cases = {
      {"49 bytes", Header(0, 0, 0).b.size() == 50 ? Bytes(49, 0) : Bytes()},
      {"records cut", twoRecords.b},
      {"count far beyond the data", Header(0xFFFF, 0, 0).Fill(100, 0).b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", c.file);
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    EXPECT_FALSE(chs.IsLoaded());
    EXPECT_EQ(chs.GetSize(), 0);
    // Counts from here, so only calls made by the write itself can change the number.
    int calls = project.AddFileCalls();
    chs.WriteDimmerFile();
    EXPECT_EQ(project.AddFileCalls(), calls);
  }
  CTPDMXDimChs none;
  none.ReadDimmerFile(Panel(77));
  EXPECT_FALSE(none.IsLoaded());
}

TEST_F(DimmerTest, ReadingAgainWithoutAUsableFileIsNotLoaded) {
  // An object that read a good file and then reads a device without one (or
  // with a damaged one) must not store its edits as that device's file.
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", NewThreeChannelFile());
  Put(project, kDimmerPanelCode, 31, "DIMMER__SYS_", Bytes(49, 0));
  struct Case {
    const char* label;
    int box;
  } cases[] = {{"no file", 30}, {"file too short", 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    ASSERT_TRUE(chs.IsLoaded());
    chs.ReadDimmerFile(Panel(c.box));
    // The failed read must also drop the three channels of the first file, not just clear the
    // loaded state.
    EXPECT_FALSE(chs.IsLoaded());
    EXPECT_EQ(chs.GetSize(), 0);
    Bytes before = DataOf(kDimmerPanelCode, c.box, "DIMMER__SYS_");
    int calls = project.AddFileCalls();
    // Gives the object something to store, so an unchanged project shows that the write was
    // refused and not merely empty.
    chs.Add(new CTPDMXDimCh);
    chs.WriteDimmerFile();
    EXPECT_EQ(project.AddFileCalls(), calls);
    EXPECT_EQ(DataOf(kDimmerPanelCode, c.box, "DIMMER__SYS_"), before);
  }
}

TEST_F(DimmerTest, FieldsRoundTripAndUnshownBytesAreKept) {
  Fx f = Header(1, 0, 0);
  Rec r;
  r.dmx = 300;
  r.area = 0xBEEF;
  r.channel = 77;
  r.bla = 5;
  // 0xAF: duplicate (0x80) and switch (0x20) are set, settings fixed (0x40) and presets programmed
  // (0x10) are clear. Mixing them shows up getters that test the wrong bit.
  r.flags = 0x80 | 0x20 | 0x0F;
  r.join = 0x5A;
  r.rmask = 0xC3;
  r.presetOffset = 0x05;
  r.current = 0x1234;
  r.stored = 0x4321;
  r.min = 10;
  r.max = 200;
  r.unshown = 0x1234;
  r.switchLevel = 99;
  // The single record ends at 50 + 32 = 82, where its name starts.
  r.nameOffset = 82;
  Record(f, r);
  f.Cstr("Spot");
  Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", f.b);
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  ASSERT_EQ(chs.GetSize(), 1);
  const CTPDMXDimCh& ch = *chs.GetChannel(0);
  EXPECT_EQ(ch.GetDMXChannel(), 300);
  EXPECT_EQ(ch.GetArea(), 0xBEEF);
  EXPECT_EQ(ch.GetChannel(), 77);
  EXPECT_EQ(ch.GetBLA(), 5);
  EXPECT_EQ(ch.GetDuplicate(), 1);
  EXPECT_EQ(ch.GetSettingsFixed(), 0);
  EXPECT_EQ(ch.GetSwitch(), 1);
  EXPECT_EQ(ch.GetPresetsProgrammed(), 0);
  EXPECT_EQ(ch.GetJoinMask(), 0x5A);
  EXPECT_EQ(ch.GetRMask(), 0xC3);
  // The file holds the preset offset less one, so the stored 5 reads as 6 and is written back as
  // 5.
  EXPECT_EQ(ch.GetPresetOffset(), 6);
  EXPECT_EQ(ch.GetCurrentPreset(), 0x1234);
  EXPECT_EQ(ch.GetStoredPreset(), 0x4321);
  EXPECT_EQ(ch.GetMinLevel(), 10);
  EXPECT_EQ(ch.GetMaxLevel(), 200);
  EXPECT_EQ(ch.GetUnshownValue(), 0x1234);
  EXPECT_EQ(ch.GetSwitchLevel(), 99);
  EXPECT_EQ(ch.GetName(), "Spot");

  // Editing another field rewrites the record with bytes 12 and 22-23 as read.
  chs.GetChannel(0)->SetArea(2);
  chs.WriteDimmerFile();
  Bytes data = DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_");
  Fx rec;
  r.area = 2;
  Record(rec, r);
  // Compares the record alone, because the write also adds a scene list and changes the header.
  EXPECT_EQ(Bytes(data.begin() + 50, data.begin() + 82), rec.b);
}

// The four flags use the high bits, 0x80 down to 0x10, above a low half that stays 0x0F. The join
// mask has a byte of its own, so that case must leave the flags at 0x0F.
TEST_F(DimmerTest, EachFlagHasItsBit) {
  struct Case {
    const char* label;
    void (*set)(CTPDMXDimCh&);
    BYTE flags;
  } cases[] = {
      {"duplicate", [](CTPDMXDimCh& c) { c.SetDuplicate(1); }, 0x8F},
      {"settings fixed", [](CTPDMXDimCh& c) { c.SetSettingsFixed(1); }, 0x4F},
      {"switch", [](CTPDMXDimCh& c) { c.SetSwitch(1); }, 0x2F},
      {"presets programmed", [](CTPDMXDimCh& c) { c.SetPresetsProgrammed(1); }, 0x1F},
      {"join", [](CTPDMXDimCh& c) { c.SetJoinMask(0x81); }, 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", NewThreeChannelFile());
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    c.set(*chs.GetChannel(1));
    chs.WriteDimmerFile();
    Bytes data = DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_");
    // The edit was made to the second record, at 82; the check of the first record, at 50, shows
    // that its neighbour was not touched.
    EXPECT_EQ(data[82 + 8], c.flags);
    EXPECT_EQ(data[50 + 8], 0x0F);
    EXPECT_EQ(data[82 + 9], std::string(c.label) == "join" ? 0x81 : 0xFF);
    CTPDMXDimChs back;
    back.ReadDimmerFile(Panel());
    EXPECT_EQ(back.GetChannel(1)->GetDuplicate(), c.flags == 0x8F);
    EXPECT_EQ(back.GetChannel(1)->GetSettingsFixed(), c.flags == 0x4F);
    EXPECT_EQ(back.GetChannel(1)->GetSwitch(), c.flags == 0x2F);
    EXPECT_EQ(back.GetChannel(1)->GetPresetsProgrammed(), c.flags == 0x1F);
  }
}

// One byte can't hold 256, so the value is stored less one: 2 as 1, 256 as 255. Values outside the
// range are limited first, so 0 is stored as 0 and reads back as 1, and 300 is stored as 255 and
// reads back as 256.
TEST_F(DimmerTest, PresetOffsetIsOneToTwoHundredFiftySix) {
  struct Case {
    int value;
    BYTE stored;
    int readBack;
  } cases[] = {{1, 0, 1}, {2, 1, 2}, {256, 255, 256}, {0, 0, 1}, {300, 255, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Put(project, kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_", NewThreeChannelFile());
    CTPDMXDimChs chs;
    chs.ReadDimmerFile(Panel());
    EXPECT_EQ(chs.GetChannel(0)->GetPresetOffset(), 1);
    chs.GetChannel(0)->SetPresetOffset(c.value);
    chs.WriteDimmerFile();
    EXPECT_EQ(DataOf(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_")[50 + 12], c.stored);
    CTPDMXDimChs back;
    back.ReadDimmerFile(Panel());
    EXPECT_EQ(back.GetChannel(0)->GetPresetOffset(), c.readBack);
    EXPECT_EQ(back.GetChannel(0)->GetUnshownValue(), 0);
  }
}

// Writing never creates the file; for a device without one, only NewDimmerFile does.
TEST_F(DimmerTest, EditsOfADeviceWithoutTheFileAreNotStored) {
  CTPDMXDimChs chs;
  chs.ReadDimmerFile(Panel());
  chs.Add(new CTPDMXDimCh);
  chs.WriteDimmerFile();
  EXPECT_EQ(project.AddFileCalls(), 0);
  EXPECT_EQ(FindProjectFile(kDimmerPanelCode, kDimmerPanelBox, "DIMMER__SYS_"), nullptr);
}

}  // namespace
