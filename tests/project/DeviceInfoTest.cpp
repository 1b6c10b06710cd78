/*
 * Checks the values kept for each board of a device and the record they are stored in. One helper
 * fills an object with distinct values and another writes the same values by hand in record order,
 * so saving and loading are held against bytes the class did not make. A load must take a whole
 * record or change nothing.
 */
#include <gtest/gtest.h>

#include "project/DeviceInfo.h"
#include "TableWriter.h"

namespace {

// Gives every field of every board a distinct value.
void FillDistinct(CDeviceInfo& info) {
  info.m_nDeviceCode = 207;
  info.m_nBox = 0x1234;
  for (int b = 0; b < kBoardCount; ++b) {
    CDeviceInfoVals* v = info.GetVals(b);
    // Boards are 100 apart: board 0 runs from 101 to 108, board 4 from 501 to 508. The reserved
    // bytes run from 0 to 159 over the five boards, so they fit a BYTE without repeating.
    int base = 100 * (b + 1);
    v->m_nVersion = base + 1;
    v->m_nBuild = base + 2;
    v->m_nBootVersion = base + 3;
    v->m_nBootBuild = base + 4;
    v->m_nHardwareId = base + 5;
    v->m_nReserved = base + 6;
    for (int i = 0; i < 32; ++i) v->m_reserved[i] = static_cast<BYTE>(b * 32 + i);
    v->m_nMaxRxLength = base + 7;
    v->m_nMaxTxLength = base + 8;
  }
}

// A version-6 identity record, written from the record table.
TableWriter Version6Record() {
  // Code, box and board count take 12 bytes. A board adds eight 4-byte numbers and 32 reserved
  // bytes, so the record has 12 + 5 * 64 = 332 bytes. The reserved block stands before the two
  // lengths.
  TableWriter w;
  w.I32(207).I32(0x1234).I32(5);
  for (int b = 0; b < 5; ++b) {
    int base = 100 * (b + 1);
    w.I32(base + 1).I32(base + 2).I32(base + 3).I32(base + 4).I32(base + 5).I32(base + 6);
    for (int i = 0; i < 32; ++i) w.Byte(static_cast<std::uint8_t>(b * 32 + i));
    w.I32(base + 7).I32(base + 8);
  }
  return w;
}

}  // namespace

// Setters ignore such a board and number getters return 0, but GetVals returns null, so its
// callers must check the board or the pointer.
TEST(CDeviceInfo, BoardsOutsideZeroToFourAreIgnored) {
  CDeviceInfo info;
  for (int board : {-1, 5, 100}) {
    info.SetVersion(0x0201, board);
    info.SetBuild(9, board);
    info.SetBootVersion(9, board);
    info.SetBootBuild(9, board);
    info.SetHardwareId(9, board);
    info.SetMaxRxLength(9, board);
    info.SetMaxTxLength(9, board);
    EXPECT_EQ(info.GetVersion(board), 0);
    EXPECT_EQ(info.GetMaxTxLength(board), 0);
    EXPECT_EQ(info.GetVals(board), nullptr);
  }
  EXPECT_TRUE(info == CDeviceInfo());
  info.SetVersion(0x0125, 4);
  EXPECT_EQ(info.GetVersion(4), 0x0125);
  EXPECT_EQ(info.GetVersion(0), 0);
}

TEST(CDeviceInfo, CopiesAreIndependent) {
  CDeviceInfo src;
  FillDistinct(src);
  CDeviceInfo copy(src);
  CDeviceInfo assigned;
  assigned.Copy(&src);
  // The source changes after both copies are made. If board data were shared, the copy would show
  // version 1 instead of 101.
  src.SetVersion(1, 0);
  src.GetVals(3)->m_reserved[5] = 0xEE;
  src.m_nBox = 1;
  EXPECT_EQ(copy.GetVersion(0), 101);
  EXPECT_EQ(copy.GetVals(3)->m_reserved[5], 3 * 32 + 5);
  EXPECT_EQ(copy.m_nBox, 0x1234);
  EXPECT_TRUE(copy == assigned);
  EXPECT_FALSE(copy == src);
}

TEST(CDeviceInfo, Version6RecordMatchesTheTable) {
  CDeviceInfo info;
  FillDistinct(info);
  auto bytes = StoreWith([&](CArchive& ar) { info.Serialize(ar, 6); });
  EXPECT_EQ(bytes.size(), 332u);
  EXPECT_EQ(bytes, Version6Record().Bytes());

  CDeviceInfo back;
  bool all = false;
  ASSERT_TRUE(LoadWith(Version6Record().Bytes(), [&](CArchive& ar) { back.Serialize(ar, 6); }, &all));
  EXPECT_TRUE(all);
  EXPECT_TRUE(back == info);
}

// Saving in versions 1 to 5 writes 8 bytes and drops the board values.
TEST(CDeviceInfo, OlderRecordsHoldCodeAndBoxOnly) {
  CDeviceInfo info;
  FillDistinct(info);
  for (int version = 1; version <= 5; ++version) {
    auto bytes = StoreWith([&](CArchive& ar) { info.Serialize(ar, version); });
    TableWriter expected;
    expected.I32(207).I32(0x1234);
    EXPECT_EQ(bytes, expected.Bytes()) << version;

    // Reading keeps the board values that were there.
    CDeviceInfo back;
    back.SetVersion(0x0300, 0);
    TableWriter stored;
    stored.I32(96).I32(7);
    ASSERT_TRUE(LoadWith(stored.Bytes(), [&](CArchive& ar) { back.Serialize(ar, version); }));
    EXPECT_EQ(back.m_nDeviceCode, 96);
    EXPECT_EQ(back.m_nBox, 7);
    EXPECT_EQ(back.GetVersion(0), 0x0300);
  }
}

TEST(CDeviceInfo, StoredBoardCountIsNotUsed) {
  TableWriter w = Version6Record();
  std::vector<std::uint8_t> bytes = w.Bytes();
  // The count follows two 4-byte numbers, so byte 8 is its low byte. If it were obeyed, board 4
  // would not receive its 508.
  bytes[8] = 2;  // board count says 2; five records still follow
  CDeviceInfo back;
  bool all = false;
  ASSERT_TRUE(LoadWith(bytes, [&](CArchive& ar) { back.Serialize(ar, 6); }, &all));
  EXPECT_TRUE(all);
  EXPECT_EQ(back.GetMaxTxLength(4), 508);
}

TEST(CDeviceInfo, ShortRecordFailsAndChangesNothing) {
  std::vector<std::uint8_t> bytes = Version6Record().Bytes();
  // The cuts fall after the code, after the header, within board 1 (bytes 76 to 139) and one byte
  // before the end. Values must be held back until everything is read, or code 207 would replace 5
  // at the first cut.
  for (size_t cut : {size_t{4}, size_t{12}, size_t{100}, size_t{331}}) {
    CDeviceInfo back;
    back.m_nDeviceCode = 5;
    back.SetBuild(77, 2);
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_FALSE(LoadWith(part, [&](CArchive& ar) { back.Serialize(ar, 6); })) << cut;
    EXPECT_EQ(back.m_nDeviceCode, 5) << cut;
    EXPECT_EQ(back.GetBuild(2), 77) << cut;
    EXPECT_EQ(back.GetVersion(0), 0) << cut;
  }
}
