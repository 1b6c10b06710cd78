/*
 * Checks one device's identity, name, flash files and EEPROM images, and the list of devices in a
 * project, through direct calls, identity packets and archives. A packet handed to the list must
 * reach the device with the same code and box, and from there the files it holds. For archives the
 * same two-device project is described twice, once as plain tables and once through the classes,
 * so stored bytes are compared with bytes the classes did not produce. A load that fails must
 * leave its target as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProjectTables.h"
#include "tests/support/ScriptedMessageBox.h"
#include "project/DeviceData.h"
#include "project/DeviceTypeName.h"

namespace {

// The caller owns the result until a list accepts it. SetData is skipped for empty data, which
// gives a file with a name but no content.
CFFile* MakeFile(const std::string& name, std::vector<BYTE> data, int board = 0) {
  auto* f = new CFFile;
  EXPECT_TRUE(f->SetName(name.c_str(), static_cast<int>(name.size())));
  if (!data.empty()) {
    EXPECT_TRUE(f->SetData(data.data(), static_cast<DWORD>(data.size())));
  }
  f->SetBoard(board);
  return f;
}

// A device 207/3 with two flash files and EEPROM images of boards 0 and 1.
std::unique_ptr<CDeviceData> PanelDevice() {
  // Version 0x0120 is the value that IdentityReplies expects after a packet that changes nothing.
  // The images get no device info here, so their own identity values start at 0.
  auto d = std::make_unique<CDeviceData>();
  d->SetDevice(207, 3, 0x0120);
  d->GetFlashFiles()->AddFile(MakeFile("PAGE0001PAG_", {1, 2, 3}));
  d->GetFlashFiles()->AddFile(MakeFile("BITMAP__BMP_", {4}));
  d->AddEepromFile(MakeFile("readee", {9, 9}, 0));
  d->AddEepromFile(MakeFile("readee", {8}, 1));
  return d;
}

// A Varnet2 identity reply of 4n+4 bytes; the checksum positions hold 0xEE
// so that a value taken from them shows.
std::vector<BYTE> Reply(int n, int code, int box, BYTE item, BYTE kind, std::vector<BYTE> values, BYTE opcode = 0x81) {
  // The buffer stays 128 bytes whatever n is, so the packet's end has to be taken from byte 1 and
  // not from the vector's size. n may be at most 31, which gives exactly 128.
  std::vector<BYTE> p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = static_cast<BYTE>(code);
  p[4] = static_cast<BYTE>(box >> 8);
  p[5] = static_cast<BYTE>(box);
  p[9] = item;
  p[10] = kind;
  for (size_t i = 0; i < values.size(); ++i) p[11 + i] = values[i];
  // With n = 4 the length is 20 and the checksums are bytes 18 and 19, clear of five values at 11
  // to 15. With n = 3 it is 16, and bytes 14 and 15 replace the fourth and fifth value. With n = 2
  // it is 12, and bytes 10 and 11 replace the kind and the first value. This works because the
  // checksums are written last.
  size_t length = 4 * static_cast<size_t>(n) + 4;
  p[length - 2] = 0xEE;
  p[length - 1] = 0xEE;
  return p;
}

// The box has a single byte here, so a box above 255 would lose its high part, unlike in Reply.
// The version goes high byte first: 0x0131 becomes 0x01, 0x31.
std::vector<BYTE> SignOn(int code, int box, int version, BYTE op = 0, BYTE flags = 0) {
  std::vector<BYTE> p(128, 0);
  p[0] = 0x5C;
  p[1] = static_cast<BYTE>(code);
  p[2] = static_cast<BYTE>(box);
  p[3] = op;
  p[4] = static_cast<BYTE>(version >> 8);
  p[5] = static_cast<BYTE>(version);
  p[6] = flags;
  p[7] = 0x77;
  return p;
}

// Gathers the values of board 0 so that one comparison covers them all.
struct Main {
  int version, build, hardwareId, maxRx, maxTx;
  bool operator==(const Main& o) const {
    return version == o.version && build == o.build && hardwareId == o.hardwareId && maxRx == o.maxRx &&
           maxTx == o.maxTx;
  }
};
Main MainOf(const CDeviceInfo& i) {
  return {i.GetVersion(0), i.GetBuild(0), i.GetHardwareId(0), i.GetMaxRxLength(0), i.GetMaxTxLength(0)};
}
// GoogleTest finds this operator through the namespace of Main, so the two must stay together for
// failures to print readable values. Numbers appear in decimal: version 0x0125 shows as v293.
std::ostream& operator<<(std::ostream& os, const Main& m) {
  return os << "v" << m.version << " b" << m.build << " hw" << m.hardwareId << " rx" << m.maxRx << " tx" << m.maxTx;
}

}  // namespace

TEST(CDeviceData, NameIsCutTo127Characters) {
  CDeviceData d;
  std::string longName(200, 'q');
  ASSERT_TRUE(d.SetName(longName.c_str(), 200));
  // Room for the longest name and the terminator, which std::string(buffer) needs to find the end.
  char buffer[CDeviceData::kMaxName + 1];
  EXPECT_EQ(d.GetName(buffer), 127);
  EXPECT_EQ(std::string(buffer), std::string(127, 'q'));
  EXPECT_FALSE(d.SetName(nullptr, 3));
  // Copying stops at the terminator even when the length says more.
  ASSERT_TRUE(d.SetName("Hall", 50));
  EXPECT_EQ(d.GetName(), "Hall");
  // Length 0 is accepted and clears the name, although the text is not empty.
  ASSERT_TRUE(d.SetName("Hall", 0));
  EXPECT_EQ(d.GetName(buffer), 0);
  EXPECT_EQ(d.GetName(nullptr), 0);
}

// A code must lie in 0 to 255 and a box in 0 to 65535; the accepted call uses both upper limits. A
// refused call must not store its valid parts either: 256/1 with version 5 leaves the version at
// 0.
TEST(CDeviceData, SetDeviceChecksRanges) {
  CDeviceData d;
  EXPECT_FALSE(d.SetDevice(256, 1, 5));
  EXPECT_FALSE(d.SetDevice(1, 65536, 5));
  EXPECT_FALSE(d.SetDevice(-1, 1, 5));
  // Starting at -1 tells a value written by GetDevice from one left untouched, since an unset
  // device must report code 0.
  int code = -1, box = -1;
  d.GetDevice(&code, &box);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(d.GetVersion(), 0);
  EXPECT_TRUE(d.SetDevice(255, 65535, 0x0301));
  d.GetDevice(&code, &box);
  EXPECT_EQ(code, 255);
  EXPECT_EQ(box, 65535);
  EXPECT_EQ(d.GetVersion(), 0x0301);
}

// An image is keyed by its board, 0 to 4, so a second image for board 2 replaces the first instead
// of lengthening the list. Adding also appends the board to the name: "readee" becomes "readee2",
// while board 0 gets no suffix.
TEST(CDeviceData, EepromImagesAreOnePerBoard) {
  CDeviceData d;
  ASSERT_TRUE(d.AddEepromFile(MakeFile("readee", {1}, 2)));
  ASSERT_TRUE(d.AddEepromFile(MakeFile("readee", {2, 2}, 2)));
  ASSERT_EQ(d.GetEepromFiles()->GetCount(), 1);
  CFFile* image = d.FindEepromFile(2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetName(), "readee2");
  EXPECT_EQ(image->GetDataLength(), 2u);

  CDeviceData all;
  for (int board = 0; board <= 4; ++board) ASSERT_TRUE(all.AddEepromFile(MakeFile("readee", {BYTE(board)}, board)));
  // All five boards are taken, so this image has to replace the one of board 4: the count stays 5
  // and the length goes from 1 to 3.
  ASSERT_TRUE(all.AddEepromFile(MakeFile("readee", {7, 7, 7}, 4)));
  EXPECT_EQ(all.GetEepromFiles()->GetCount(), 5);
  EXPECT_EQ(all.FindEepromFile(4)->GetDataLength(), 3u);
  EXPECT_EQ(all.FindEepromFile(0)->GetName(), "readee");
  EXPECT_EQ(all.FindEepromFile(3)->GetName(), "readee3");
  EXPECT_TRUE(all.HasEepromData(1));
  EXPECT_EQ(all.FindEepromFile(5), nullptr);
  EXPECT_EQ(all.FindEepromFile(-1), nullptr);

  // A board-0 image keeps the name it arrived with.
  CDeviceData flash;
  ASSERT_TRUE(flash.AddEepromFile(MakeFile("RdDFlsh", {1}, 0)));
  EXPECT_EQ(flash.FindEepromFile(0)->GetName(), "RdDFlsh");
  EXPECT_FALSE(flash.HasEepromData(1));
}

// The old image may be dropped only once the new one is known to be accepted; otherwise a refused
// file would leave the board without an image.
TEST(CDeviceData, RefusedImageLeavesTheOldOne) {
  CDeviceData d;
  ASSERT_TRUE(d.AddEepromFile(MakeFile("readee", {1, 2, 3}, 0)));
  // Board 5 is one past the last valid board. A refused file is not taken over by the device, so
  // the unique_ptr keeps it and passes a plain pointer.
  std::unique_ptr<CFFile> badBoard(MakeFile("readee", {5}, 5));
  EXPECT_FALSE(d.AddEepromFile(badBoard.get()));
  EXPECT_FALSE(d.AddEepromFile(nullptr));
  // An unnamed board-0 image is refused by the list: the old image stays.
  auto unnamed = std::make_unique<CFFile>();
  EXPECT_FALSE(d.AddEepromFile(unnamed.get()));
  ASSERT_NE(d.FindEepromFile(0), nullptr);
  EXPECT_EQ(d.FindEepromFile(0)->GetDataLength(), 3u);
}

// Sends each packet to a list with a fresh PanelDevice, then looks at the device, its flash files
// and its images. A case that expects start is a packet that must be ignored.
TEST(CDeviceData, IdentityReplies) {
  const Main start{0x0120, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<BYTE> packet;
    Main device;           // the device's main-board values afterwards
    int fileVersion;       // the flash files' main-board version afterwards
  };
  // A full reply gives the hardware id in byte 11, the version in bytes 12 and 13 and the two
  // lengths in bytes 14 and 15. A length byte L stands for 4 * (L + 1): 31 gives 128 and 15 gives
  // 64. A build reply needs item 6 with kind 6 and takes 0x1020 from bytes 12 and 13. Bits 5 to 7
  // of the item hold the board, so 0x20 means board 1 and must leave the main board alone.
  std::vector<Case> cases = {
      {"version item 0, 20 bytes", Reply(4, 207, 3, 0, 0, {0x42, 0x01, 0x25, 31, 15}), {0x0125, 0, 0x42, 128, 64}, 0x0125},
      {"version item 1, 20 bytes", Reply(4, 207, 3, 1, 0, {0x42, 0x01, 0x25, 31, 15}), {0x0125, 0, 0x42, 128, 64}, 0x0125},
      {"16 bytes: lengths would be checksums", Reply(3, 207, 3, 1, 0, {0x42, 0x01, 0x25}), {0x0125, 0, 0x42, 0, 0}, 0x0125},
      {"12 bytes: every value would be a checksum", Reply(2, 207, 3, 0, 0, {}), start, 0x0120},
      {"boot-loader version item", Reply(4, 207, 3, 2, 0, {0x42, 0x01, 0x25, 31, 15}), start, 0x0120},
      {"boot-loader build item", Reply(4, 207, 3, 7, 6, {0, 0x10, 0x20}), start, 0x0120},
      {"byte 10 not 0", Reply(4, 207, 3, 0, 1, {0x42, 0x01, 0x25, 31, 15}), start, 0x0120},
      {"board 1 in bits 5-7", Reply(4, 207, 3, 0x20, 0, {0x42, 0x01, 0x25, 31, 15}), start, 0x0120},
      {"not an identity reply", Reply(4, 207, 3, 0, 0, {0x42, 0x01, 0x25, 31, 15}, 0x82), start, 0x0120},
      {"another box", Reply(4, 207, 4, 0, 0, {0x42, 0x01, 0x25, 31, 15}), start, 0x0120},
      {"another code", Reply(4, 243, 3, 0, 0, {0x42, 0x01, 0x25, 31, 15}), start, 0x0120},
      {"build reply", Reply(3, 207, 3, 6, 6, {0, 0x10, 0x20}), {0x0120, 0x1020, 0, 0, 0}, 0x0120},
      {"build reply, item 6 kind 0", Reply(3, 207, 3, 6, 0, {0, 0x10, 0x20}), start, 0x0120},
      {"Varnet1 sign-on", SignOn(207, 3, 0x0131), {0x0131, 0, 0, 0, 0}, 0x0131},
      {"Varnet1 sign-on, bit 7 of byte 6", SignOn(207, 3, 0x0131, 0, 0x80), {0x0131, 0, 0, 0, 0}, 0x0131},
      {"Varnet1, byte 3 not 0", SignOn(207, 3, 0x0131, 1), start, 0x0120},
      {"Varnet1, low bits of byte 6", SignOn(207, 3, 0x0131, 0, 0x01), start, 0x0120},
      {"Varnet1, another box", SignOn(207, 4, 0x0131), start, 0x0120},
  };
  for (const Case& c : cases) {
    CDeviceDataCol list;
    auto device = PanelDevice();
    // Files carry the device's identity, as after a load.
    for (INT_PTR i = 0; i < device->GetFlashFiles()->GetCount(); ++i)
      device->GetFlashFiles()->GetFile(i)->SetDeviceInfo(device->GetDeviceInfo());
    // The list owns the device after Add, so the plain pointer is taken before release and is
    // valid as long as the list lives.
    CDeviceData* d = device.get();
    list.Add(device.release());
    list.OnPacket(c.packet.data(), c.packet.size());
    EXPECT_EQ(list.GetCount(), 1) << c.what;
    EXPECT_EQ(MainOf(d->GetDeviceInfo()), c.device) << c.what;
    for (INT_PTR i = 0; i < d->GetFlashFiles()->GetCount(); ++i) {
      const CDeviceInfo& fi = d->GetFlashFiles()->GetFile(i)->DeviceInfo();
      // The flash files started with the device's info, so they must still agree with it after the
      // packet; only the version has an expected value of its own.
      Main expected = c.device;
      expected.version = c.fileVersion;
      EXPECT_EQ(MainOf(fi), expected) << c.what << " file " << i;
      EXPECT_EQ(fi.m_nDeviceCode, 207) << c.what;
    }
    // The first EEPROM image follows; the others keep their values.
    EXPECT_EQ(MainOf(d->GetEepromFiles()->GetFile(0)->DeviceInfo()).build, c.device.build) << c.what;
    // The version of this image is not compared, because the images did not start with the
    // device's 0x0120. Build and maxRx start at 0 on both sides, so they can be.
    EXPECT_EQ(MainOf(d->GetEepromFiles()->GetFile(0)->DeviceInfo()).maxRx, c.device.maxRx) << c.what;
    EXPECT_EQ(MainOf(d->GetEepromFiles()->GetFile(1)->DeviceInfo()), (Main{0, 0, 0, 0, 0})) << c.what;
  }
}

// The two bytes of box 0x0102 differ, so a swapped byte order would find no device. Device 96/1
// stands first in the list and has to be passed over, keeping its version 0.
TEST(CDeviceDataCol, RoutesRepliesToTheFirstMatchingDeviceOnly) {
  CDeviceDataCol list;
  auto a = std::make_unique<CDeviceData>();
  a->SetDevice(96, 1, 0);
  auto b = std::make_unique<CDeviceData>();
  b->SetDevice(207, 0x0102, 0);
  CDeviceData* pb = b.get();
  list.Add(a.release());
  list.Add(b.release());
  EXPECT_FALSE(list.Add(nullptr));
  auto p = Reply(4, 207, 0x0102, 0, 0, {1, 0x01, 0x30, 2, 3});
  list.OnPacket(p.data(), p.size());
  EXPECT_EQ(pb->GetVersion(), 0x0130);
  EXPECT_EQ(list.GetDevice(0)->GetVersion(), 0);
  // A reply from a device that is not in the project adds nothing.
  auto q = Reply(4, 100, 5, 0, 0, {1, 0x01, 0x30, 2, 3});
  list.OnPacket(q.data(), q.size());
  EXPECT_EQ(list.GetCount(), 2);
  // A length that runs past the buffer is not read.
  list.OnPacket(p.data(), 12);
  // Indexes count from 0, so the device added second is at 1. Code and box must both match: 207
  // with box 0x0103 is not found.
  int index = -1;
  EXPECT_TRUE(list.FindDevice(207, 0x0102, &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.FindDevice(207, 0x0103, &index));
  EXPECT_EQ(list.GetDevice(2), nullptr);
  EXPECT_EQ(list.GetDevice(-1), nullptr);
}

namespace {

// Gives the numbers of one identity distinct values, so that a swapped or skipped field shows.
// Boards are 16 apart: with seed 0x10, board 0 has version 0x11 and maxTx 0x18, board 1 has 0x21
// and 0x28. The reserved block shifts by one per board.
TableIdentity IdentityWith(int code, int box, int seed) {
  TableIdentity id;
  id.code = code;
  id.box = box;
  for (int b = 0; b < 5; ++b) {
    TableBoard& x = id.boards[b];
    x.version = seed + b * 16 + 1;
    x.build = seed + b * 16 + 2;
    x.bootVersion = seed + b * 16 + 3;
    x.bootBuild = seed + b * 16 + 4;
    x.hardwareId = seed + b * 16 + 5;
    x.reserved = seed + b * 16 + 6;
    for (int i = 0; i < 32; ++i) x.reservedBlock[static_cast<size_t>(i)] = static_cast<std::uint8_t>(seed + b + i);
    x.maxRx = seed + b * 16 + 7;
    x.maxTx = seed + b * 16 + 8;
  }
  return id;
}

// Goes through GetVals to fill the reserved fields along with the others. The copy relies on both
// blocks holding 32 bytes, and the loop must stay within boards 0 to 4, since GetVals returns null
// outside them.
void ApplyIdentity(CDeviceInfo& info, const TableIdentity& id) {
  info.m_nDeviceCode = id.code;
  info.m_nBox = id.box;
  for (int b = 0; b < 5; ++b) {
    CDeviceInfoVals* v = info.GetVals(b);
    const TableBoard& x = id.boards[b];
    v->m_nVersion = x.version;
    v->m_nBuild = x.build;
    v->m_nBootVersion = x.bootVersion;
    v->m_nBootBuild = x.bootBuild;
    v->m_nHardwareId = x.hardwareId;
    v->m_nReserved = x.reserved;
    std::memcpy(v->m_reserved, x.reservedBlock.data(), 32);
    v->m_nMaxRxLength = x.maxRx;
    v->m_nMaxTxLength = x.maxTx;
  }
}

// Two devices as the tables describe them.
std::vector<TableDevice> TableProject() {
  TableDevice panel;
  // Taking the caption from the program's own function keeps the expected bytes independent of its
  // wording.
  panel.typeCaption = GetDeviceTypeNameString(207, 1, 3).GetString();
  panel.name = "Foyer panel";
  panel.identity = IdentityWith(207, 3, 0x10);
  // BuildProject must produce these same two entries from raw listing bytes.
  panel.listing = {{0x0102, 0x030405, "PAGE0001PAG_"}, {7, 8, "FONTDAT_FNT_"}};
  TableFile page;
  page.owner.code = 207;
  page.owner.box = 3;
  page.name = "PAGE0001PAG_";
  page.text = "/home/user/page1.pag";
  page.data = {1, 2, 3, 4, 5};
  page.modified = true;
  TableFile empty;
  empty.owner = page.owner;
  empty.name = "FONTDAT_FNT_";
  panel.files = {page, empty};
  TableFile ee;
  ee.owner = page.owner;
  ee.name = "readee";
  ee.data = {0xEE, 0xEE};
  TableFile ee2 = ee;
  // The table spells out the final name, whereas BuildProject passes "readee" and lets
  // AddEepromFile append the 2.
  ee2.name = "readee2";
  ee2.board = 2;
  ee2.data = {0x22};
  panel.eeprom = {ee, ee2};

  // Has no name, listing or files, which covers empty text and empty lists in the stored format.
  TableDevice dimmer;
  dimmer.typeCaption = GetDeviceTypeNameString(96, 1, 0x1234).GetString();
  dimmer.identity = IdentityWith(96, 0x1234, 0x40);
  return {panel, dimmer};
}

// The same project built through our classes.
void BuildProject(CDeviceDataCol& list) {
  auto panel = std::make_unique<CDeviceData>();
  panel->SetName("Foyer panel", 11);
  ApplyIdentity(panel->GetDeviceInfo(), IdentityWith(207, 3, 0x10));
  // An entry is a 2-byte and a 3-byte number, high byte first, then the length of the name and its
  // characters. 01 02 03 04 05 12 gives 0x0102, 0x030405 and a 12-character name; the second entry
  // gives 7 and 8.
  std::vector<BYTE> reply = {0x01, 0x02, 0x03, 0x04, 0x05, 12};
  reply.insert(reply.end(), {'P', 'A', 'G', 'E', '0', '0', '0', '1', 'P', 'A', 'G', '_'});
  reply.insert(reply.end(), {0x00, 0x07, 0x00, 0x00, 0x08, 12});
  reply.insert(reply.end(), {'F', 'O', 'N', 'T', 'D', 'A', 'T', '_', 'F', 'N', 'T', '_'});
  panel->GetDirectory()->ParseListing(reply.data(), static_cast<int>(reply.size()));
  CFFile* page = MakeFile("PAGE0001PAG_", {1, 2, 3, 4, 5});
  page->SetText("/home/user/page1.pag", 20);
  page->SetModified(true);
  page->SetDeviceInfo(panel->GetDeviceInfo());
  panel->GetFlashFiles()->AddFile(page);
  CFFile* font = MakeFile("FONTDAT_FNT_", {});
  font->SetDeviceInfo(panel->GetDeviceInfo());
  panel->GetFlashFiles()->AddFile(font);
  for (CFFile* ee : {MakeFile("readee", {0xEE, 0xEE}, 0), MakeFile("readee", {0x22}, 2)}) {
    ee->SetDeviceInfo(panel->GetDeviceInfo());
    // Only the image for board 2 is one byte long, so the length tells the two apart. The board
    // must be right before AddEepromFile, which uses it for the slot and the name suffix.
    ee->SetBoard(ee->GetDataLength() == 1 ? 2 : 0);
    ee->SetDeviceBaseline();  // as read from the panel: stored unflagged
    panel->AddEepromFile(ee);
  }
  list.Add(panel.release());
  auto dimmer = std::make_unique<CDeviceData>();
  ApplyIdentity(dimmer->GetDeviceInfo(), IdentityWith(96, 0x1234, 0x40));
  list.Add(dimmer.release());
}

}  // namespace

// Because the expected bytes come from the tables, an error that saving and loading share would
// still show.
TEST(CDeviceDataCol, Version6OutputMatchesTheTables) {
  CDeviceDataCol list;
  BuildProject(list);
  TableWriter expected;
  WriteDeviceList(expected, TableProject(), 6);
  auto bytes = StoreWith([&](CArchive& ar) { list.Serialize(ar, 6); });
  ASSERT_EQ(bytes.size(), expected.Size());
  // The size is asserted first, which keeps the index inside both arrays.
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected.Bytes()[i]) << "byte " << i;
}

// Older formats hold less: an image's board is kept from version 3, a file's modified flag from
// version 4. What is absent must load as board 0 and unmodified.
TEST(CDeviceDataCol, ReadsEveryVersionFromTheTables) {
  for (int version = 1; version <= 6; ++version) {
    std::vector<TableDevice> project = TableProject();
    // Files of old versions carry an owner of their own; loading replaces it.
    project[0].files[0].owner.code = 1;
    project[0].files[0].owner.box = 1;
    TableWriter w;
    WriteDeviceList(w, project, version);
    CDeviceDataCol list;
    bool all = false;
    ASSERT_TRUE(LoadWith(w.Bytes(), [&](CArchive& ar) { list.Serialize(ar, version); }, &all)) << version;
    EXPECT_TRUE(all) << version;
    ASSERT_EQ(list.GetCount(), 2) << version;

    CDeviceData* panel = list.GetDevice(0);
    EXPECT_EQ(panel->GetName(), "Foyer panel");
    int code = 0, box = 0;
    panel->GetDevice(&code, &box);
    EXPECT_EQ(code, 207);
    EXPECT_EQ(box, 3);
    // Board values exist only in version 6.
    EXPECT_EQ(panel->GetDeviceInfo().GetMaxTxLength(4), version == 6 ? 0x10 + 4 * 16 + 8 : 0) << version;
    EXPECT_EQ(panel->GetDirectory()->GetCount(), 2u);
    ASSERT_EQ(panel->GetFlashFiles()->GetCount(), 2);
    CFFile* page = panel->GetFlashFiles()->GetFile(0);
    EXPECT_EQ(page->GetName(), "PAGE0001PAG_");
    EXPECT_EQ(page->GetText(), "/home/user/page1.pag");
    EXPECT_EQ(page->GetDataLength(), 5u);
    EXPECT_EQ(page->IsModified(), version >= 4) << version;
    EXPECT_TRUE(page->DeviceInfo() == panel->GetDeviceInfo()) << version;
    ASSERT_EQ(panel->GetEepromFiles()->GetCount(), 2);
    CFFile* ee2 = panel->GetEepromFiles()->GetFile(1);
    // Below version 3 both images come back with board 0 and both stay in the list, so loading
    // does not replace per board as AddEepromFile does.
    EXPECT_EQ(ee2->GetBoard(), version >= 3 ? 2 : 0) << version;
    EXPECT_TRUE(ee2->DeviceInfo() == panel->GetDeviceInfo()) << version;
    EXPECT_EQ(list.GetDevice(1)->GetName(), "");
    list.GetDevice(1)->GetDevice(&code, &box);
    EXPECT_EQ(box, 0x1234);
  }
}

// A stored name of 127 characters is the longest one accepted. Longer ones leave the name empty
// instead of being cut as in SetName, yet the load succeeds, so only the name is lost.
TEST(CDeviceDataCol, StoredNameOf128OrMoreIsNotTaken) {
  for (size_t length : {size_t{127}, size_t{128}, size_t{300}}) {
    std::vector<TableDevice> project = TableProject();
    project[1].name = std::string(length, 'n');
    TableWriter w;
    WriteDeviceList(w, project, 6);
    CDeviceDataCol list;
    ASSERT_TRUE(LoadWith(w.Bytes(), [&](CArchive& ar) { list.Serialize(ar, 6); }));
    EXPECT_EQ(list.GetDevice(1)->GetName().GetLength(), length == 127 ? 127 : 0) << length;
  }
}

// Tries every length from 0 to one byte short of the whole. Even when the first device is complete
// the list must end up empty, and loading itself must not open a message box.
TEST(CDeviceDataCol, ATruncatedListLoadsNothing) {
  ScriptedMessageBox boxes;
  TableWriter w;
  WriteDeviceList(w, TableProject(), 6);
  const auto& full = w.Bytes();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<BYTE> part(full.begin(), full.begin() + static_cast<long>(cut));
    CDeviceDataCol list;
    EXPECT_FALSE(LoadWith(part, [&](CArchive& ar) { list.Serialize(ar, 6); })) << cut;
    EXPECT_EQ(list.GetCount(), 0) << cut;
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// No device data follows the count, so loading has to fail without first making room for about two
// billion devices.
TEST(CDeviceDataCol, ImpossibleCountsAreRefusedBeforeReading) {
  TableWriter w;
  w.Text("Number of devices=1").U32(0x7FFFFFFF);
  CDeviceDataCol list;
  EXPECT_FALSE(LoadWith(w.Bytes(), [&](CArchive& ar) { list.Serialize(ar, 6); }));
  EXPECT_EQ(list.GetCount(), 0);
}

// Losing the last 3 bytes makes the load fail when nearly all of the record has been read. The
// record also holds two flash files and two images, so the counts alone would not reveal a
// replacement. The second file's name does: FONTDAT_FNT_ in the record, BITMAP__BMP_ in the
// device.
TEST(CDeviceData, AFailedRecordLeavesTheDeviceAsItWas) {
  std::vector<TableDevice> project = TableProject();
  TableWriter w;
  WriteDevice(w, project[0], 6);
  std::vector<BYTE> bytes = w.Bytes();
  bytes.resize(bytes.size() - 3);
  auto d = PanelDevice();
  d->SetName("Kept", 4);
  EXPECT_FALSE(LoadWith(bytes, [&](CArchive& ar) { d->Serialize(ar, 6); }));
  EXPECT_EQ(d->GetName(), "Kept");
  EXPECT_EQ(d->GetFlashFiles()->GetCount(), 2);
  EXPECT_EQ(d->GetFlashFiles()->GetFile(1)->GetName(), "BITMAP__BMP_");
  EXPECT_EQ(d->GetEepromFiles()->GetCount(), 2);
  EXPECT_EQ(d->GetVersion(), 0x0120);
}
