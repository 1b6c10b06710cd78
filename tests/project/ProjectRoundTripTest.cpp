/*
 * Builds one project in memory, stores it in each of the file versions 1 to 6, loads the bytes
 * into empty collections and compares the two sides field by field. Older versions hold less, so
 * the expected value of a field depends on the version, and what a version does not store must
 * come back as its default. Devices are written before buttons, and loading has to follow the same
 * order because both share one archive. Finally the loaded project is stored once more and must
 * give identical bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TableWriter.h"
#include "project/D2Task.h"
#include "project/DeviceData.h"

namespace {

// Byte i is seed + i * 7 cut to eight bits, so files made with different seeds differ: seed 1
// gives 1, 8, 15. With length 0 SetData is not called and the file stays empty. The record is a
// bare pointer that the callers here hand to a device's list.
CFFile* NewFile(const std::string& name, size_t dataLength, BYTE seed, int board = 0) {
  auto* f = new CFFile;
  f->SetName(name.c_str(), static_cast<int>(name.size()));
  std::vector<BYTE> data(dataLength);
  for (size_t i = 0; i < dataLength; ++i) data[i] = static_cast<BYTE>(seed + i * 7);
  if (dataLength) f->SetData(data.data(), static_cast<DWORD>(dataLength));
  f->SetBoard(board);
  return f;
}

// Three devices with files, EEPROM images of several boards and listings,
// and ten user buttons of which some hold packets.
void BuildProject(CDeviceDataCol& devices, CTPUserButtons& buttons) {
  struct Spec {
    // Box 0x0102 is 258, so a box number cut to one byte on the way would come back as 2 and fail
    // the comparison. The third device has an empty name, to cover a text of length zero.
    int code, box;
    const char* name;
  } specs[] = {{207, 3, "Foyer panel"}, {243, 0x0102, "Stage panel"}, {96, 40, ""}};
  int seed = 1;
  for (const Spec& s : specs) {
    auto d = std::make_unique<CDeviceData>();
    d->SetDevice(s.code, s.box, 0x0100 + seed);
    d->SetName(s.name, static_cast<int>(std::strlen(s.name)));
    CDeviceInfo& info = d->GetDeviceInfo();
    for (int b = 0; b < 5; ++b) {
      info.SetBuild(seed * 10 + b, b);
      info.SetMaxRxLength(64 + b, b);
      // The byte sits at a different place for each board, so boards stored in the wrong order
      // would not compare equal.
      info.GetVals(b)->m_reserved[b] = static_cast<BYTE>(seed);
    }
    std::vector<BYTE> listing;
    for (const char* n : {"PAGE0001PAG_", "BITMAP__BMP_", "A_NAMES_DAT_"}) {
      // An entry is six bytes of header and a name of 12 characters, which the last header byte
      // announces. Three entries make 54 bytes.
      listing.insert(listing.end(), {0x00, static_cast<BYTE>(seed), 0x01, 0x02, static_cast<BYTE>(seed), 12});
      listing.insert(listing.end(), n, n + 12);
    }
    d->GetDirectory()->ParseListing(listing.data(), static_cast<int>(listing.size()));
    CFFile* page = NewFile("PAGE0001PAG_", 300, static_cast<BYTE>(seed));
    page->SetText("/projects/foyer/page1.pag", 25);
    page->SetModified(true);
    d->GetFlashFiles()->AddFile(page);
    d->GetFlashFiles()->AddFile(NewFile("A_NAMES_DAT_", 0, 0));
    CFFile* big = NewFile("FWLoad__HEX_", 0, 0);
    // The maximum is raised before the image of 200000 bytes goes in. That length does not fit 16
    // bits, so it also exercises the upper half of the stored 32-bit length.
    big->SetMaxLength(300000);
    std::vector<BYTE> image(200000, static_cast<BYTE>(seed));
    big->SetData(image.data(), static_cast<DWORD>(image.size()));
    d->GetFlashFiles()->AddFile(big);
    // The seed includes the board, so the first device's images start with 1, 2 and 5 and cannot
    // be mistaken for one another where the version drops the board number.
    for (int board : {0, 1, 4}) d->AddEepromFile(NewFile("readee", 64, static_cast<BYTE>(board + seed), board));
    // The files take on the finished device info, because the comparison after loading expects a
    // file's info to equal that of its device.
    for (INT_PTR i = 0; i < d->GetFlashFiles()->GetCount(); ++i) d->GetFlashFiles()->GetFile(i)->SetDeviceInfo(info);
    for (INT_PTR i = 0; i < d->GetEepromFiles()->GetCount(); ++i) d->GetEepromFiles()->GetFile(i)->SetDeviceInfo(info);
    // The unmarked copies are as their device holds them (read from it); the marked page holds edits.
    for (CFFiles* files : {d->GetFlashFiles(), d->GetEepromFiles()})
      for (INT_PTR i = 0; i < files->GetCount(); ++i)
        if (!files->GetFile(i)->IsModified()) files->GetFile(i)->SetDeviceBaseline();
    // The collection takes ownership here, so the unique_ptr has to let go.
    devices.Add(d.release());
    ++seed;
  }
  // Buttons 0, 3, 6 and 9 get an 8-byte packet, buttons 1, 4 and 7 a 20-byte one, and 2, 5 and 8
  // none. The button number is part of the packet, so swapped buttons show up.
  for (int i = 0; i < CTPUserButtons::kButtonCount; ++i) {
    auto* b = new CTPUserButton;
    if (i % 3 == 0) {
      BYTE v1[8] = {0x5C, static_cast<BYTE>(i), 0x20, 0x30, 0x40, 0x50, 0x60, 0x00};
      b->GetTask()->SetPacket(v1);
    } else if (i % 3 == 1) {
      // Ten bytes are given; the language fills the other ten with zeros.
      BYTE v2[20] = {0xAC, 4, 0x81, 0xD3, 0, 1, 0, 1, 0xFF, static_cast<BYTE>(i)};
      b->GetTask()->SetPacket(v2);
    }
    buttons.Add(b);
  }
}

std::vector<BYTE> Store(CDeviceDataCol& devices, CTPUserButtons& buttons, int version) {
  return StoreWith([&](CArchive& ar) {
    devices.Serialize(ar, version);
    buttons.SerializeButtons(ar, version);
  });
}

// A button whose GetPacket fails gives an empty vector, so buttons without a packet can be
// compared like the others.
std::vector<BYTE> PacketOf(const CTPUserButton* b) {
  BYTE buffer[128];
  int length = 0;
  if (!b->GetTask()->GetPacket(buffer, sizeof buffer, &length)) return {};
  return std::vector<BYTE>(buffer, buffer + length);
}

}  // namespace

TEST(ProjectRoundTrip, EveryVersionKeepsWhatItStores) {
  CDeviceDataCol devices;
  CTPUserButtons buttons;
  BuildProject(devices, buttons);
  for (int version = 1; version <= 6; ++version) {
    std::vector<BYTE> bytes = Store(devices, buttons, version);
    CDeviceDataCol back;
    CTPUserButtons backButtons;
    bool all = false;
    // An archive error ends this version's check at once, since a half-read project has nothing
    // useful to compare. The flag then tells whether bytes were left over, which would mean that
    // reader and writer disagree about the record's size.
    ASSERT_TRUE(LoadWith(bytes, [&](CArchive& ar) {
      back.Serialize(ar, version);
      backButtons.SerializeButtons(ar, version);
    }, &all)) << version;
    EXPECT_TRUE(all) << version;

    ASSERT_EQ(back.GetCount(), 3) << version;
    for (INT_PTR i = 0; i < 3; ++i) {
      const CDeviceData* a = devices.GetDevice(i);
      const CDeviceData* b = back.GetDevice(i);
      EXPECT_EQ(a->GetName(), b->GetName()) << version;
      int ac = 0, ab = 0, bc = 0, bb = 0;
      a->GetDevice(&ac, &ab);
      b->GetDevice(&bc, &bb);
      EXPECT_EQ(ac, bc);
      EXPECT_EQ(ab, bb);
      // Board values travel in version 6 only.
      EXPECT_EQ(a->GetDeviceInfo() == b->GetDeviceInfo(), version == 6) << version;
      ASSERT_EQ(b->GetDirectory()->GetCount(), 3u);
      for (UINT e = 0; e < 3; ++e) {
        // Both entries start zeroed, so members that GetEntry leaves alone cannot make the byte
        // comparison fail.
        FLASH_DIR_ENTRY x{}, y{};
        a->GetDirectory()->GetEntry(&x, e);
        b->GetDirectory()->GetEntry(&y, e);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
      }
      for (auto lists : {std::pair{a->GetFlashFiles(), b->GetFlashFiles()},
                         std::pair{a->GetEepromFiles(), b->GetEepromFiles()}}) {
        ASSERT_EQ(lists.first->GetCount(), lists.second->GetCount()) << version;
        for (INT_PTR f = 0; f < lists.first->GetCount(); ++f) {
          const CFFile* x = lists.first->GetFile(f);
          const CFFile* y = lists.second->GetFile(f);
          EXPECT_EQ(x->GetName(), y->GetName());
          EXPECT_EQ(x->GetText(), y->GetText());
          EXPECT_EQ(x->Data(), y->Data()) << version << " " << x->GetName().GetString();
          // The image of board 4 comes back with board 0 from versions 1 and 2, and with board 4
          // from version 3 on.
          EXPECT_EQ(y->GetBoard(), version >= 3 ? x->GetBoard() : 0) << version;
          EXPECT_EQ(y->IsModified(), version >= 4 && x->IsModified()) << version;
          // The file is compared with the loaded device rather than the original one, whose board
          // values the versions below 6 lose.
          EXPECT_TRUE(y->DeviceInfo() == b->GetDeviceInfo()) << version;
        }
      }
    }
    ASSERT_EQ(backButtons.GetCount(), 10) << version;
    for (INT_PTR i = 0; i < 10; ++i) {
      // Before version 5 no packets are stored, yet ten buttons must still be there after loading,
      // each with an empty packet.
      std::vector<BYTE> expected = version >= 5 ? PacketOf(buttons.GetButton(i)) : std::vector<BYTE>{};
      EXPECT_EQ(PacketOf(backButtons.GetButton(i)), expected) << version << " button " << i;
    }
    // What was read is written again to the byte.
    EXPECT_EQ(Store(back, backButtons, version), bytes) << version;
  }
}
