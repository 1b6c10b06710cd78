#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/FFile.h"
#include "project/MappedFileBytes.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Builds record bytes field by field, as the project file lays them out.
struct Bytes {
  std::vector<BYTE> b;
  Bytes& u32(DWORD v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
    return *this;
  }
  Bytes& str0(const char* s) {  // characters and the terminating zero
    for (const char* p = s; *p; ++p) b.push_back(static_cast<BYTE>(*p));
    b.push_back(0);
    return *this;
  }
  Bytes& raw(std::initializer_list<BYTE> bytes) {
    b.insert(b.end(), bytes);
    return *this;
  }
};

std::vector<BYTE> Store(CFFile& f, int version) {
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  f.Serialize(ar, version);
  ar.Close();
  return mem.GetData();
}

void Load(CFFile& f, const std::vector<BYTE>& bytes, int version) {
  CMemFile mem(bytes);
  CArchive ar(&mem, CArchive::load);
  f.Serialize(ar, version);
  EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

std::unique_ptr<CFFile> MakeFile(const char* name, int code, int box, std::vector<BYTE> data = {}) {
  auto f = std::make_unique<CFFile>();
  EXPECT_TRUE(f->SetName(name));
  EXPECT_TRUE(f->SetDevice(code, box));
  if (!data.empty()) {
    EXPECT_TRUE(f->SetData(data.data(), static_cast<DWORD>(data.size())));
  }
  return f;
}

}  // namespace

TEST(FlashName, Validity) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"PAGE0001PAG_", 12}, {"PAGE0001PAG_X", 0}, {"A", 0},   {"AB", 2},        {"AB\x01XYZ", 2},
      {"", 0},              {"readee", 6},        {"a b", 3}, {"\x7F" "ABC", 0}, {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFlashName(c.name), c.expected) << (c.name ? c.name : "null");
  EXPECT_TRUE(IsValidBoardIndex(4));
  EXPECT_FALSE(IsValidBoardIndex(5));
  EXPECT_FALSE(IsValidBoardIndex(-1));
}

TEST(FlashName, SetNameNeedsTheExactLength) {
  CFFile f;
  EXPECT_TRUE(f.SetName("PAGE0001PAG_", 12));
  EXPECT_FALSE(f.SetName("PAGE0002PAG_", 11));
  EXPECT_EQ(f.GetName(), "PAGE0001PAG_");
  EXPECT_FALSE(f.SetName("AB\x01XYZ", 6));
  EXPECT_TRUE(f.SetName("AB\x01XYZ", 2));
  EXPECT_EQ(f.GetName(), "AB");
  EXPECT_TRUE(f.SetName("", 0));
  EXPECT_EQ(f.GetName(), "");
  char buffer[13];
  EXPECT_EQ(f.GetName(buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(FlashName, TypeTable) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"PAGE0001PAG_", 3},  {"PAGE0001PAG", 0},   {"page0001pag_", 0},  {"PASSWORDDAT_", 4},
      {"PASSFLT0BIN_", 6},  {"PASSFLT1BIN_", 6},  {"BITMAP__BMP_", 8},  {"TPSYTEM_FNT_", 9},
      {"FONTDAT_FNT_", 9},  {"FONTENUMFID_", 10}, {"SCENE001SCI_", 12}, {"SCENE001SCN_", 13},
      {"SCENE001SNM_", 14}, {"DIMMER__SYS_", 16}, {"IR_COMP_ICP_", 17}, {"IR_MODL_IMO_", 19},
      {"A_NAMES_DAT_", 20}, {"CHNAMES_DAT_", 21}, {"P_NAMES_DAT_", 22}, {"EVNAMES_DAT_", 23},
      {"D1TOD2__XLT_", 0},  {"FWLoad__HEX_", 0},  {"readee", 0},        {"PASSFLT2BIN_", 0},
  };
  for (const Case& c : cases) {
    CFFile f;
    ASSERT_TRUE(f.SetName(c.name)) << c.name;
    EXPECT_EQ(f.GetFileType(), c.type) << c.name;
  }
  CFFile f;
  f.SetName("PAGE0001PAG_");
  EXPECT_EQ(f.GetFileType(), 3);
  f.SetName("BITMAP__BMP_");  // the cached type is forgotten with the name
  EXPECT_EQ(f.GetFileType(), 8);
}

TEST(FFile, DataStaysBelowTheMaximumLength) {
  ScriptedMessageBox boxes;
  CFFile f;
  f.SetName("BITMAP__BMP_");
  std::vector<BYTE> small{1, 2, 3};
  ASSERT_TRUE(f.SetData(small.data(), 3));
  std::vector<BYTE> big(131072, 0x55);
  EXPECT_FALSE(f.SetData(big.data(), 131072));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text,
            "File data exceeds maximum length.\n(File: BITMAP__BMP_, Max Length: 131072, File Length: 131072)");
  EXPECT_EQ(f.Data(), small);
  EXPECT_TRUE(f.SetData(big.data(), 131071));
  EXPECT_EQ(f.GetDataLength(), 131071u);
  EXPECT_FALSE(f.SetData(nullptr, 5));
  EXPECT_FALSE(f.SetData(big.data(), 0));
  EXPECT_EQ(f.GetDataLength(), 131071u);
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST(FFile, RangesOfOwnerBoardAndText) {
  CFFile f;
  EXPECT_FALSE(f.SetDevice(256, 1));
  EXPECT_FALSE(f.SetDevice(1, 65536));
  EXPECT_FALSE(f.SetDevice(-1, 1));
  EXPECT_TRUE(f.SetDevice(207, 65535));
  int code = 0, box = 0;
  EXPECT_TRUE(f.GetDevice(&code, &box));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 65535);
  EXPECT_TRUE(f.SetBoard(7));
  EXPECT_FALSE(f.SetBoard(8));
  EXPECT_EQ(f.GetBoard(), 7);
  std::string longText(256, 't');
  EXPECT_FALSE(f.SetText(longText.c_str(), 256));
  EXPECT_TRUE(f.SetText(longText.c_str(), 255));
  EXPECT_EQ(f.GetText().GetLength(), 255);
  EXPECT_FALSE(f.SetText(nullptr, 0));
  EXPECT_TRUE(f.SetText("", 0));
  EXPECT_EQ(f.GetText(), "");
}

TEST(FFile, IdentityThroughPointers) {
  CDeviceInfo info;
  info.m_nDeviceCode = 207;
  info.m_nBox = 9;
  info.SetVersion(0x0125, 0);
  info.SetMaxTxLength(64, 3);
  CFFile f;
  EXPECT_FALSE(f.SetDeviceInfo(static_cast<const CDeviceInfo*>(nullptr)));
  ASSERT_TRUE(f.SetDeviceInfo(&info));
  info.SetVersion(0x0200, 0);  // the file holds a copy
  CDeviceInfo out;
  EXPECT_FALSE(f.GetDeviceInfo(static_cast<CDeviceInfo*>(nullptr)));
  ASSERT_TRUE(f.GetDeviceInfo(&out));
  EXPECT_EQ(out.m_nDeviceCode, 207);
  EXPECT_EQ(out.m_nBox, 9);
  EXPECT_EQ(out.GetVersion(0), 0x0125);
  EXPECT_EQ(out.GetMaxTxLength(3), 64);
  int code = 0, box = 0;
  ASSERT_TRUE(f.GetDevice(&code, &box));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 9);
  EXPECT_TRUE(f.SetMaxLength(16));
  EXPECT_EQ(f.GetMaxLength(), 16u);
}

TEST(FFile, CopyTakesTheDescriptionAndDataOnlyWhenThereIsSome) {
  auto source = MakeFile("PAGE0001PAG_", 207, 2);
  source->SetBoard(3);
  source->SetModified(true);
  source->SetText("/home/tech/page.bmp", 19);
  CFFile dest;
  std::vector<BYTE> old{9, 9};
  dest.SetData(old.data(), 2);
  EXPECT_TRUE(CFFile::Copy(source.get(), &dest, true));
  EXPECT_EQ(dest.GetName(), "PAGE0001PAG_");
  EXPECT_EQ(dest.GetBoard(), 3);
  EXPECT_TRUE(dest.IsModified());
  EXPECT_EQ(dest.GetText(), "");  // the text is not copied
  EXPECT_EQ(dest.Data(), old);    // a source without data leaves the data
  int code = 0, box = 0;
  dest.GetDevice(&code, &box);
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 2);

  std::vector<BYTE> data{1, 2, 3};
  source->SetData(data.data(), 3);
  EXPECT_TRUE(dest.CopyFrom(source.get(), false));
  EXPECT_EQ(dest.Data(), old);
  EXPECT_TRUE(dest.CopyFrom(source.get(), true));
  EXPECT_EQ(dest.Data(), data);

  CFFile unnamed;
  EXPECT_FALSE(CFFile::Copy(&unnamed, &dest, true));
  EXPECT_FALSE(CFFile::Copy(nullptr, &dest, true));
  EXPECT_EQ(dest.GetName(), "PAGE0001PAG_");
}

TEST(FFiles, NamesAreUniqueAndMatchesUseOwnerAndBoard) {
  CFFiles list;
  ASSERT_TRUE(list.AddFile(MakeFile("PAGE0001PAG_", 207, 2).release()));
  auto twin = MakeFile("PAGE0001PAG_", 243, 9);
  EXPECT_FALSE(list.AddFile(twin.get()));  // same name, other owner: refused, caller keeps it
  EXPECT_FALSE(list.AddFile(nullptr));
  CFFile unnamed;
  EXPECT_FALSE(list.AddFile(&unnamed));
  ASSERT_TRUE(list.AddFile(MakeFile("BITMAP__BMP_", 207, 2).release()));
  EXPECT_EQ(list.GetCount(), 2);
  int index = -1;
  EXPECT_TRUE(list.FindByName("BITMAP__BMP_", &index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.FindByName("bitmap__bmp_", &index));
  EXPECT_FALSE(list.FindByName("A", &index));
  EXPECT_FALSE(list.FindMatching(twin.get(), &index));
  auto same = MakeFile("PAGE0001PAG_", 207, 2);
  EXPECT_TRUE(list.FindMatching(same.get(), &index));
  EXPECT_EQ(index, 0);
  same->SetBoard(1);
  EXPECT_FALSE(list.FindMatching(same.get(), &index));
  EXPECT_EQ(list.GetFile(2), nullptr);
  EXPECT_EQ(list.GetFile(-1), nullptr);
  std::unique_ptr<CFFile> removed(list.RemoveAt(0));
  EXPECT_EQ(removed->GetName(), "PAGE0001PAG_");
  EXPECT_EQ(list.GetCount(), 1);
}

// A list taken whole keeps its order and loses no file: into an empty list
// at once, into a list with files as AddFile takes them, names already there
// staying with the list they came from.
TEST(FFiles, TakingAListKeepsTheOrderAndLeavesRefusedFilesBehind) {
  struct Case {
    const char* what;
    std::vector<const char*> before, taken;
    std::vector<const char*> after, left;
  } cases[] = {
      {"into an empty list", {}, {"PAGE0002PAG_", "PAGE0001PAG_", "BITMAP__BMP_"},
       {"PAGE0002PAG_", "PAGE0001PAG_", "BITMAP__BMP_"}, {}},
      {"into a list with a name of its own", {"PAGE0001PAG_"}, {"PAGE0002PAG_", "PAGE0001PAG_", "BITMAP__BMP_"},
       {"PAGE0001PAG_", "PAGE0002PAG_", "BITMAP__BMP_"}, {"PAGE0001PAG_"}},
      {"nothing to take", {"PAGE0001PAG_"}, {}, {"PAGE0001PAG_"}, {}},
  };
  auto names = [](const CFFiles& list) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetFile(i)->GetName().GetString());
    return out;
  };
  for (const Case& c : cases) {
    CFFiles to, from;
    for (const char* n : c.before) ASSERT_TRUE(to.AddFile(MakeFile(n, 207, 2).release()));
    for (const char* n : c.taken) ASSERT_TRUE(from.AddFile(MakeFile(n, 207, 2).release()));
    to.TakeAll(from);
    EXPECT_EQ(names(to), std::vector<std::string>(c.after.begin(), c.after.end())) << c.what;
    EXPECT_EQ(names(from), std::vector<std::string>(c.left.begin(), c.left.end())) << c.what;
  }
}

TEST(FFileRecord, LayoutOfEveryVersion) {
  auto f = MakeFile("PAGE0001PAG_", 207, 0x0102, {0xA1, 0xA2});
  f->SetText("C:x", 3);
  f->SetBoard(2);
  f->SetModified(true);
  struct Case {
    int version;
    std::vector<BYTE> bytes;
  } cases[] = {
      {1, Bytes().u32(207).u32(0x0102).u32(12).u32(3).u32(2).str0("PAGE0001PAG_").str0("C:x").raw({0xA1, 0xA2, 0}).b},
      {2, Bytes().u32(207).u32(0x0102).u32(12).u32(3).u32(2).str0("PAGE0001PAG_").str0("C:x").raw({0xA1, 0xA2}).b},
      {3, Bytes().u32(207).u32(0x0102).u32(12).u32(3).u32(2).str0("PAGE0001PAG_").str0("C:x").raw({0xA1, 0xA2})
              .u32(2).u32(0).b},
      {4, Bytes().u32(207).u32(0x0102).u32(12).u32(3).u32(2).str0("PAGE0001PAG_").str0("C:x").raw({0xA1, 0xA2})
              .u32(2).u32(0).u32(1).b},
      {6, Bytes().u32(12).u32(3).u32(2).str0("PAGE0001PAG_").str0("C:x").raw({0xA1, 0xA2}).u32(2).u32(0).u32(1).b},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Store(*f, c.version), c.bytes) << "version " << c.version;
    CFFile back;
    Load(back, c.bytes, c.version);
    EXPECT_EQ(back.GetName(), "PAGE0001PAG_");
    EXPECT_EQ(back.GetText(), "C:x");
    EXPECT_EQ(back.Data(), f->Data());
    EXPECT_EQ(back.GetBoard(), c.version >= 3 ? 2 : 0) << c.version;
    EXPECT_EQ(back.IsModified(), c.version >= 4) << c.version;
    int code = 0, box = 0;
    back.GetDevice(&code, &box);
    EXPECT_EQ(code, c.version < 6 ? 207 : 0) << c.version;
    EXPECT_EQ(box, c.version < 6 ? 0x0102 : 0) << c.version;
  }
  // Without data, version 1 has no extra byte; the modified flag reads bit 0 only.
  CFFile empty;
  empty.SetName("AB");
  EXPECT_EQ(Store(empty, 1), Bytes().u32(0).u32(0).u32(2).u32(0).u32(0).str0("AB").b);
  CFFile flagged;
  Load(flagged, Bytes().u32(2).u32(0).u32(0).str0("AB").u32(0).u32(0).u32(0xFE).b, 6);
  EXPECT_FALSE(flagged.IsModified());
}

TEST(FFileRecord, MalformedRecordsFailAndLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"name longer than 12", Bytes().u32(13).u32(0).u32(0).str0("PAGE0001PAG_X").u32(0).u32(0).u32(0).b},
      {"text longer than 255", Bytes().u32(2).u32(256).u32(0).str0("AB").b},
      {"data longer than the file", Bytes().u32(2).u32(0).u32(0x7FFFFFF0).str0("AB").raw({1, 2, 3}).b},
      {"cut inside the data", Bytes().u32(2).u32(0).u32(4).str0("AB").raw({1, 2, 3}).b},
      {"cut before the flags", Bytes().u32(2).u32(0).u32(0).str0("AB").u32(0).b},
      {"name with a control character", Bytes().u32(3).u32(0).u32(0).raw({'A', 1, 'B', 0}).u32(0).u32(0).u32(0).b},
  };
  for (const Case& c : cases) {
    auto f = MakeFile("KEEPME__BMP_", 1, 2, {7});
    CMemFile mem(c.bytes);
    CArchive ar(&mem, CArchive::load);
    EXPECT_THROW(f->Serialize(ar, 6), CArchiveException) << c.what;
    EXPECT_EQ(f->GetName(), "KEEPME__BMP_") << c.what;
    EXPECT_EQ(f->Data(), std::vector<BYTE>{7}) << c.what;
  }
}

TEST(FFileRecord, StoredDataAboveTheDefaultMaximumIsKept) {
  ScriptedMessageBox boxes;
  std::vector<BYTE> image(200000, 0x3C);
  Bytes b;
  b.u32(7).u32(0).u32(static_cast<DWORD>(image.size())).str0("FWimage");
  b.b.insert(b.b.end(), image.begin(), image.end());
  b.u32(0).u32(0).u32(0);
  CFFile f;
  Load(f, b.b, 6);
  EXPECT_EQ(f.Data(), image);
  EXPECT_GT(f.GetMaxLength(), image.size());
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(FFilesRecord, ListRoundTripDiscardsRefusedRecordsAndFailsWhole) {
  Bytes b;
  b.u32(3);
  b.u32(12).u32(0).u32(1).str0("PAGE0001PAG_").raw({0x11}).u32(0).u32(0).u32(0);
  b.u32(12).u32(0).u32(1).str0("PAGE0001PAG_").raw({0x22}).u32(0).u32(0).u32(0);  // duplicate: discarded
  b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);                                     // no name: discarded
  CFFiles list;
  {
    CMemFile mem(b.b);
    CArchive ar(&mem, CArchive::load);
    list.Serialize(ar, 6);
  }
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetFile(0)->Data(), std::vector<BYTE>{0x11});

  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    list.Serialize(ar, 6);
  }
  Bytes expected;
  expected.u32(1).u32(12).u32(0).u32(1).str0("PAGE0001PAG_").raw({0x11}).u32(0).u32(0).u32(0);
  EXPECT_EQ(out.GetData(), expected.b);

  // A count the data cannot hold, or a bad record, leaves the list unchanged.
  for (std::vector<BYTE> bad : {Bytes().u32(1000000).b, Bytes().u32(2).u32(2).u32(0).u32(0).str0("AB").b}) {
    CMemFile mem(bad);
    CArchive ar(&mem, CArchive::load);
    EXPECT_THROW(list.Serialize(ar, 6), CArchiveException);
    EXPECT_EQ(list.GetCount(), 1);
  }
}

TEST(FFilesRecord, OfANameReadAgainTheFirstStaysAndTheOrderIsKept) {
  // Names that share their first eight characters, or begin another, are other names.
  const char* names[] = {"BB", "PAGE0001PAG_", "BB", "BBC", "PAGE0001PAGX", "PAGE0001PAG_", "BB", "DD"};
  Bytes b;
  b.u32(static_cast<DWORD>(std::size(names)));
  for (size_t i = 0; i < std::size(names); ++i)
    b.u32(static_cast<DWORD>(std::strlen(names[i]))).u32(0).u32(1).str0(names[i]).raw({BYTE(i)}).u32(0).u32(0).u32(0);
  CFFiles list;
  CMemFile mem(b.b);
  CArchive ar(&mem, CArchive::load);
  list.Serialize(ar, 6);
  const std::pair<const char*, BYTE> expected[] = {
      {"BB", 0}, {"PAGE0001PAG_", 1}, {"BBC", 3}, {"PAGE0001PAGX", 4}, {"DD", 7}};
  ASSERT_EQ(list.GetCount(), static_cast<INT_PTR>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(list.GetFile(static_cast<INT_PTR>(i))->GetName(), expected[i].first) << i;
    EXPECT_EQ(list.GetFile(static_cast<INT_PTR>(i))->Data(), std::vector<BYTE>{expected[i].second}) << i;
  }
}

TEST(FFilesRecord, ListReadForADeviceGivesEveryFileItsIdentity) {
  CDeviceInfo owner;
  owner.m_nDeviceCode = 207;
  owner.m_nBox = 12;
  owner.SetVersion(0x0305, 0);
  owner.SetMaxTxLength(64, 4);
  Bytes b;
  b.u32(2);
  b.u32(2).u32(0).u32(0).str0("AA").u32(0).u32(0).u32(0);
  b.u32(2).u32(0).u32(0).str0("BB").u32(0).u32(0).u32(0);
  CFFiles list;
  CMemFile mem(b.b);
  CArchive ar(&mem, CArchive::load);
  list.Serialize(ar, 6, &owner);
  ASSERT_EQ(list.GetCount(), 2);
  for (INT_PTR i = 0; i < 2; ++i) EXPECT_TRUE(list.GetFile(i)->DeviceInfo() == owner) << i;
}

TEST(FFileRecord, ATextReadOverALongerOneIsAllTheTextAfterwards) {
  CFFile f;
  const std::string longText = "/home/site/projects/foyer/page-one.pag";
  ASSERT_TRUE(f.SetText(longText.c_str(), static_cast<int>(longText.size())));
  Load(f, Bytes().u32(2).u32(3).u32(0).str0("AB").str0("C:x").u32(0).u32(0).u32(0).b, 6);
  EXPECT_EQ(f.GetText(), "C:x");
  char buffer[256];
  EXPECT_EQ(f.GetText(buffer), 3);
  EXPECT_STREQ(buffer, "C:x");
  // A stored text with a zero inside it ends there.
  Load(f, Bytes().u32(2).u32(3).u32(0).str0("AB").raw({'x', 0, 'y', 0}).u32(0).u32(0).u32(0).b, 6);
  EXPECT_EQ(f.GetText(), "x");
  // And a record without a text leaves none.
  Load(f, Bytes().u32(2).u32(0).u32(0).str0("AB").u32(0).u32(0).u32(0).b, 6);
  EXPECT_EQ(f.GetText(), "");
}

// Whether a copy holds edits its device lacks is told by its bytes against
// those last read from or confirmed written to the device, whatever changed
// them and whatever its modified flag says.
TEST(FFileDeviceBytes, EveryChangeOfTheBytesCountsAndNothingElse) {
  const std::vector<BYTE> read = {1, 2, 3}, edit = {1, 9, 3};
  struct Case {
    const char* what;
    std::function<void(CFFile&)> after;  // applied to a copy just read from the device
    bool differs;
  };
  const Case cases[] = {
      {"just read", [](CFFile&) {}, false},
      {"only marked modified", [](CFFile& f) { f.SetModified(true); }, false},
      {"bytes set", [&](CFFile& f) { f.SetData(edit.data(), 3); }, true},
      {"bytes set and set back", [&](CFFile& f) { f.SetData(edit.data(), 3), f.SetData(read.data(), 3); }, false},
      {"a byte written through the data pointer",
       [](CFFile& f) {
         BYTE* data = nullptr;
         f.GetData(&data);
         data[1] = 9;
       },
       true},
      {"the data pointer taken, nothing written",
       [](CFFile& f) {
         BYTE* data = nullptr;
         f.GetData(&data);
       },
       false},
      {"bytes copied in from an editor's copy",
       [&](CFFile& f) {
         auto editor = MakeFile("PAGE0001PAG_", 207, 2, edit);
         CFFile::Copy(editor.get(), &f, true);
       },
       true},
      {"changed, then a write of the change confirmed",
       [&](CFFile& f) {
         f.SetData(edit.data(), 3);
         f.SetDeviceBaseline(FileBytes(edit.data(), edit.size()));
       },
       false},
      {"changed twice, the first change confirmed written",
       [&](CFFile& f) {
         f.SetData(edit.data(), 3);
         const std::vector<BYTE> again = {7, 7, 7};
         f.SetData(again.data(), 3);
         f.SetDeviceBaseline(FileBytes(edit.data(), edit.size()));
       },
       true},
      {"changed, then read again", [&](CFFile& f) { f.SetData(edit.data(), 3), f.SetDeviceBaseline(); }, false},
  };
  for (const Case& c : cases) {
    auto f = MakeFile("PAGE0001PAG_", 207, 2, read);
    f->SetDeviceBaseline();
    c.after(*f);
    EXPECT_EQ(f->DiffersFromDevice(), c.differs) << c.what;
  }
  // Bytes the device was never known to hold differ, marked or not.
  auto made = MakeFile("PAGE0001PAG_", 207, 2, read);
  EXPECT_TRUE(made->DiffersFromDevice());
  // A copy of a read copy is a copy the device was never known to hold, until it takes the read one's place.
  auto copy = std::make_unique<CFFile>();
  auto original = MakeFile("PAGE0001PAG_", 207, 2, read);
  original->SetDeviceBaseline();
  CFFile::Copy(original.get(), copy.get(), true);
  EXPECT_TRUE(copy->DiffersFromDevice());
}

// A copy that takes another's place in the project (an editor's store, an
// import) is compared with what the one it replaces knew of the device; a
// copy received from the device keeps its own.
TEST(FFileDeviceBytes, AReplacingCopyTakesWhatTheOlderKnewOfTheDevice) {
  const std::vector<BYTE> device = {1, 2, 3}, edit = {4, 5, 6};
  struct Case {
    const char* what;
    int older;  // 0: never on the device, 1: read, 2: read and changed since (the device's bytes held apart)
    const std::vector<BYTE>* newer;
    bool newerFromDevice;
    bool differs;
  };
  const Case cases[] = {
      {"an edit over a read copy", 1, &edit, false, true},
      {"the same bytes over a read copy", 1, &device, false, false},
      {"an edit over a changed copy", 2, &edit, false, true},
      {"the device's bytes back over a changed copy", 2, &device, false, false},
      {"anything over a copy never on the device", 0, &device, false, true},
      {"a read over a changed copy", 2, &edit, true, false},
  };
  for (const Case& c : cases) {
    auto older = MakeFile("SCENE001SCN_", 207, 2, device);
    if (c.older >= 1) older->SetDeviceBaseline();
    if (c.older == 2) older->SetData(edit.data(), 3);
    auto newer = MakeFile("SCENE001SCN_", 207, 2, *c.newer);
    if (c.newerFromDevice) newer->SetDeviceBaseline();
    newer->InheritDeviceBaseline(*older);
    EXPECT_EQ(newer->DiffersFromDevice(), c.differs) << c.what;
  }
}

// A confirmed write of part of an image records those bytes as the device's
// where the copy holds them: an image edited there and written there no
// longer differs, one edited elsewhere still does, a part the device took of
// its own (a learnt code the copy lacks) makes no copy count as edited, and
// nothing is recorded where the rest of the device's bytes is not known or
// the part does not fit. A copy the program made holds no edits until its
// bytes change.
TEST(FFileDeviceBytes, APartWrittenIsRecordedAsTheDevicesAndAMadeCopyIsUnedited) {
  const std::vector<BYTE> device = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    int state;               // 0: never on the device, 1: read, 2: made by the program
    std::vector<BYTE> edit;  // the copy's bytes afterwards (empty: unchanged)
    std::size_t start;
    std::vector<BYTE> written;  // the part written (empty: no write)
    bool differs;
  };
  const Case cases[] = {
      {"read, untouched", 1, {}, 0, {}, false},
      {"made, untouched", 2, {}, 0, {}, false},
      {"made, then changed", 2, {1, 2, 9, 4, 5, 6}, 0, {}, true},
      {"read, edited in the part written, the part written", 1, {1, 2, 9, 9, 5, 6}, 2, {9, 9}, false},
      {"read, edited at its end, the end written", 1, {1, 2, 3, 4, 5, 7}, 5, {7}, false},
      {"read, edited in two places, one written", 1, {8, 2, 9, 9, 5, 6}, 2, {9, 9}, true},
      {"read, unedited, a part written that the copy lacks", 1, {}, 1, {7}, false},
      {"read, edited there, another part written there", 1, {1, 8, 3, 4, 5, 6}, 1, {7}, true},
      {"never on the device, the edit written", 0, {1, 2, 9, 9, 5, 6}, 2, {9, 9}, true},
      {"read, edited, a part that runs past the end", 1, {1, 2, 3, 4, 9, 9}, 4, {9, 9, 9}, true},
      {"read, edited, a part that starts past the end", 1, {1, 2, 3, 4, 5, 9}, 7, {9}, true},
  };
  for (const Case& c : cases) {
    auto copy = MakeFile("readee", 207, 2, device);
    if (c.state == 1) copy->SetDeviceBaseline();
    if (c.state == 2) copy->SetMadeBaseline();
    if (!c.edit.empty()) copy->SetData(c.edit.data(), static_cast<DWORD>(c.edit.size()));
    if (!c.written.empty()) copy->SetDeviceRange(c.start, FileBytes(c.written.data(), c.written.size()));
    EXPECT_EQ(copy->DiffersFromDevice(), c.differs) << c.what;
  }
}

// The project file's flag is whether the copy holds edits its device lacks;
// reopened, a copy stored flagged holds edits and one stored unflagged is
// taken as the device's.
TEST(FFileDeviceBytes, TheStoredFlagIsTheCopysEditsAndReopensAsThem) {
  const std::vector<BYTE> data = {1, 2, 3}, edit = {1, 2, 4};
  struct Case {
    const char* what;
    bool fromDevice;
    bool marked;
    bool changed;
    DWORD stored;
  };
  const Case cases[] = {
      {"read", true, false, false, 0},
      {"read and only marked (a sheet closed without a change)", true, true, false, 0},
      {"read and changed by an editor that does not mark", true, false, true, 1},
      {"made in the program, unmarked", false, false, false, 1},
      {"made in the program and marked", false, true, false, 1},
  };
  for (const Case& c : cases) {
    auto f = MakeFile("AB", 207, 2, data);
    if (c.fromDevice) f->SetDeviceBaseline();
    f->SetModified(c.marked);
    if (c.changed) f->SetData(edit.data(), 3);
    const std::vector<BYTE> bytes = Store(*f, 6);
    ASSERT_GE(bytes.size(), 4u);
    // The record ends with the flag, a little-endian 32-bit number.
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - 4, bytes.end()), Bytes().u32(c.stored).b) << c.what;
    CFFile back;
    Load(back, bytes, 6);
    EXPECT_EQ(back.DiffersFromDevice(), c.stored != 0) << c.what;
    EXPECT_EQ(back.IsModified(), c.stored != 0) << c.what;
    // The same bytes stored again: a project reopened and saved unchanged is the same file.
    EXPECT_EQ(Store(back, 6), bytes) << c.what;
  }
  // A file without data holds no edits, marked or not.
  CFFile empty;
  empty.SetName("AB");
  empty.SetModified(true);
  const std::vector<BYTE> stored = Store(empty, 6);
  EXPECT_EQ(std::vector<BYTE>(stored.end() - 4, stored.end()), Bytes().u32(0).b);
}

// ---- Lists read where they lie in a mapped project file ------------------------------------

namespace {

// A list read from bytes written to a file and mapped, as a project is opened.
struct MappedList {
  explicit MappedList(const std::vector<BYTE>& bytes, int version = 6, const CDeviceInfo* owner = nullptr) {
    path = dir.File("list.qnp");
    TempDir::WriteBytes(path, bytes);
    EXPECT_TRUE(file.Open(path, CFile::modeRead));
    mapped = MappedFileBytes::Map(file.GetDescriptor(), bytes.size());
    EXPECT_NE(mapped, nullptr);
    CArchive ar(&file, CArchive::load);
    ar.SetInPlaceView(mapped->data(), mapped->size(), mapped);
    list.Serialize(ar, version, owner);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
  }
  TempDir dir;
  CString path;
  CFile file;
  std::shared_ptr<MappedFileBytes> mapped;
  CFFiles list;
};

std::vector<BYTE> StoreList(CFFiles& list) {
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  list.Serialize(ar, 6);
  ar.Close();
  return out.GetData();
}

}  // namespace

TEST(FFilesInPlace, ReadsAsACopiedListDoes) {
  const char* names[] = {"BB", "PAGE0001PAG_", "", "BB", "BBC", "PAGE0001PAG_", "DD"};
  Bytes b;
  b.u32(static_cast<DWORD>(std::size(names)));
  for (size_t i = 0; i < std::size(names); ++i) {
    std::vector<BYTE> data(i * 300 + 1, static_cast<BYTE>(i));
    b.u32(static_cast<DWORD>(std::strlen(names[i]))).u32(i == 4 ? 3 : 0).u32(static_cast<DWORD>(data.size()));
    if (*names[i]) b.str0(names[i]);
    if (i == 4) b.str0("txt");
    b.b.insert(b.b.end(), data.begin(), data.end());
    b.u32(static_cast<DWORD>(i % 5)).u32(0).u32(i % 2);
  }
  CDeviceInfo owner;
  owner.m_nDeviceCode = 207;
  owner.m_nBox = 12;
  owner.SetVersion(0x0305, 0);
  CFFiles copied;
  {
    CMemFile mem(b.b);
    CArchive ar(&mem, CArchive::load);
    copied.Serialize(ar, 6, &owner);
  }
  MappedList mapped(b.b, 6, &owner);
  // Counted before any file is made; made alike, and stored byte for byte alike.
  ASSERT_EQ(mapped.list.GetCount(), 4);
  ASSERT_EQ(copied.GetCount(), 4);
  for (INT_PTR i = 0; i < 4; ++i) {
    const CFFile* a = copied.GetFile(i);
    const CFFile* m = mapped.list.GetFile(i);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetName(), a->GetName()) << i;
    EXPECT_EQ(m->GetText(), a->GetText()) << i;
    EXPECT_EQ(m->Data(), a->Data()) << i;
    EXPECT_EQ(m->GetBoard(), a->GetBoard()) << i;
    EXPECT_EQ(m->IsModified(), a->IsModified()) << i;
    EXPECT_EQ(m->DiffersFromDevice(), a->DiffersFromDevice()) << i;
    EXPECT_TRUE(m->DeviceInfo() == owner) << i;
  }
  EXPECT_EQ(StoreList(mapped.list), StoreList(copied));
  // A malformed list read in place fails as a copied one does, and changes nothing.
  MappedList same(b.b);
  for (const std::vector<BYTE>& bad :
       {Bytes().u32(1000000).b, Bytes().u32(2).u32(2).u32(0).u32(0).str0("AB").b}) {
    TempDir dir;
    TempDir::WriteBytes(dir.File("bad.qnp"), bad);
    CFile file;
    ASSERT_TRUE(file.Open(dir.File("bad.qnp"), CFile::modeRead));
    auto view = MappedFileBytes::Map(file.GetDescriptor(), bad.size());
    ASSERT_NE(view, nullptr);
    CArchive ar(&file, CArchive::load);
    ar.SetInPlaceView(view->data(), view->size(), view);
    EXPECT_THROW(same.list.Serialize(ar, 6), CArchiveException);
    EXPECT_EQ(same.list.GetCount(), 4);
  }
}

TEST(FFilesInPlace, AChangeIsTheFilesOwnAndTheFileOnDiskNeverChanges) {
  Bytes b;
  b.u32(2);
  b.u32(2).u32(0).u32(3).str0("AA").raw({1, 2, 3}).u32(0).u32(0).u32(0);
  b.u32(2).u32(0).u32(3).str0("BB").raw({4, 5, 6}).u32(0).u32(0).u32(0);
  CDeviceInfo owner;
  owner.m_nDeviceCode = 96;
  owner.m_nBox = 40;
  MappedList mapped(b.b, 6, &owner);
  CFFile* first = mapped.list.GetFile(0);
  ASSERT_NE(first, nullptr);
  BYTE* data = nullptr;
  ASSERT_EQ(first->GetData(&data), 3u);
  data[0] = 9;
  EXPECT_TRUE(first->DiffersFromDevice());
  EXPECT_EQ(first->Data(), (std::vector<BYTE>{9, 2, 3}));
  EXPECT_EQ(mapped.list.GetFile(1)->Data(), (std::vector<BYTE>{4, 5, 6}));
  EXPECT_FALSE(mapped.list.GetFile(1)->DiffersFromDevice());
  // The identity is shared until one file changes its own.
  ASSERT_TRUE(first->SetDevice(97, 41));
  int code = 0, box = 0;
  ASSERT_TRUE(mapped.list.GetFile(1)->GetDevice(&code, &box));
  EXPECT_EQ(code, 96);
  EXPECT_EQ(box, 40);
  EXPECT_EQ(TempDir::ReadBytes(mapped.path), b.b);
}

TEST(FFilesInPlace, OnceTheBytesAreTheProgramsOwnTheFileMayChange) {
  Bytes b;
  b.u32(1).u32(2).u32(0).u32(4).str0("AA").raw({1, 2, 3, 4}).u32(0).u32(0).u32(0);
  MappedList mapped(b.b);
  mapped.mapped->KeepPrivately();
  ASSERT_TRUE(mapped.mapped->WaitPrivate());
  // Rewritten in place, and then cut short, by another program.
  {
    std::vector<BYTE> other(b.b.size(), 0xEE);
    CFile out(mapped.path, CFile::modeWrite);
    out.Write(other.data(), static_cast<UINT>(other.size()));
    out.SetLength(3);
  }
  // The list, made only now, holds what was read.
  ASSERT_EQ(mapped.list.GetCount(), 1);
  EXPECT_EQ(mapped.list.GetFile(0)->GetName(), "AA");
  EXPECT_EQ(mapped.list.GetFile(0)->Data(), (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_EQ(StoreList(mapped.list), b.b);
}

TEST(FFilesInPlace, ListsTakenAndDroppedBeforeTheyAreMade) {
  Bytes b;
  b.u32(2);
  b.u32(2).u32(0).u32(1).str0("AA").raw({1}).u32(0).u32(0).u32(0);
  b.u32(2).u32(0).u32(1).str0("BB").raw({2}).u32(0).u32(0).u32(0);
  std::weak_ptr<MappedFileBytes> bytes;
  CFFiles taken;
  {
    MappedList mapped(b.b);
    bytes = mapped.mapped;
    taken.TakeAll(mapped.list);
    EXPECT_EQ(mapped.list.GetCount(), 0);
    EXPECT_EQ(mapped.list.GetFile(0), nullptr);
  }
  // The list keeps the bytes while it holds files read from them.
  EXPECT_FALSE(bytes.expired());
  ASSERT_EQ(taken.GetCount(), 2);
  // Into a list that has files, they come one by one, refused names staying behind.
  MappedList more(b.b);
  CFFiles other;
  other.AddFile(MakeFile("BB", 1, 1, {7}).release());
  other.TakeAll(more.list);
  ASSERT_EQ(other.GetCount(), 2);
  EXPECT_EQ(other.GetFile(0)->Data(), std::vector<BYTE>{7});
  EXPECT_EQ(other.GetFile(1)->GetName(), "AA");
  EXPECT_EQ(more.list.GetCount(), 1);
  taken.RemoveAll();
  EXPECT_EQ(taken.GetCount(), 0);
  EXPECT_TRUE(bytes.expired());
}
