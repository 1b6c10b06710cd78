/*
 * Pins the byte layout of a filter and the way edits change it. A filter is a 44-byte header, then
 * a table of 4-byte area entries, then the device-to and device-from tables of 8-byte entries,
 * with big-endian counts at bytes 26, 28 and 30. Some tests edit through the Add and Delete calls
 * and compare the data with images spelled in hex, while others load hand-built images through
 * SetData to see how bad counts, short data and size limits are met. The transmission code tests
 * work on plain 44-byte arrays, and the default files are checked by reading them back from a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "devicecfg/PassFilter.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// "00 2C 00 02" -> bytes.
std::vector<BYTE> HexBytes(const std::string& text) {
  std::vector<BYTE> bytes;
  // The bound i + 1 keeps substr(i, 2) a full pair, so a lone last character is not parsed. Adding
  // on the left instead of subtracting from the unsigned size() also makes an empty text give an
  // empty vector.
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // Two hex digits give 0 to 255, so the cast loses nothing. A pair such as "GG" makes std::stoi
    // throw, which fails the test that holds the typing error.
    bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Each copy ends in a space, so results can be joined to more hex text without a separator:
// Repeat("FF", 2) gives "FF FF ".
std::string Repeat(const char* byte, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(byte) + " ";
  return s;
}

// 10 + 16 + 18 bytes make the 44-byte header. The first word 00 2C is 44, the length of the whole
// data, and the second is the version 2. The last 18 bytes start at byte 26 with the three counts,
// all zero.
const std::string kDefaultHeader = "00 2C 00 02 FF FF 04 00 04 00 " + Repeat("FF", 16) + Repeat("00", 18);

// Returns a copy, so a snapshot taken before an edit keeps the old bytes while the filter changes.
std::vector<BYTE> Bytes(const CPassFilter& filter) {
  return filter.Data();
}

TEST(PassFilterTest, NewFilterHasTheDefaultHeader) {
  CPassFilter filter;
  EXPECT_EQ(Bytes(filter), HexBytes(kDefaultHeader));
  EXPECT_EQ(filter.GetVersion(), 2);
  EXPECT_EQ(filter.GetAreaCount(), 0);
  BYTE* header = nullptr;
  // ASSERT and not EXPECT, because the loop below reads through the pointer that this call fills
  // in.
  ASSERT_TRUE(filter.GetHeader(&header));
  // Bytes 10 to 25 are all FF in the default header, so both bits of each class are set and each
  // reads as code 3.
  for (const TransmissionClass& cls : kTransmissionClasses)
    EXPECT_EQ(GetTransmissionCode(header, cls), kTlPass);
}

TEST(PassFilterTest, AddAreaRangeStoresLowerFirstAndGrowsTheFile) {
  CPassFilter filter;
  ASSERT_TRUE(filter.AddAreaRange(600, 10));
  // One entry adds 4 bytes, so the length word goes from 00 2C (44) to 00 30 (48) and the area
  // count becomes 1. The arguments were 600 and 10, yet 10 is stored first: 00 0A, then 02 58.
  EXPECT_EQ(Bytes(filter), HexBytes("00 30 00 02 FF FF 04 00 04 00 " + Repeat("FF", 16) + "00 01 " +
                                    Repeat("00", 16) + "00 0A 02 58"));
  EXPECT_EQ(filter.GetAreaCount(), 1);
  int min = -1, max = -1;
  ASSERT_TRUE(filter.GetAreaRange(0, &min, &max));
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 600);
  // Index 1 equals the count, so it is the first index past the end.
  EXPECT_FALSE(filter.GetAreaRange(1, &min, &max));
}

TEST(PassFilterTest, RangesAreInsertedInTheirOwnTable) {
  CPassFilter filter;
  DeviceRangeRecord to{170, 10, 170, 1};
  ASSERT_TRUE(filter.AddDeviceToRange(&to));
  // The call puts the boxes in order in the caller's own record: 10 and 1 come back as 1 and 10.
  // Later comparisons with that record therefore use the ordered form, which is also what the
  // table holds.
  EXPECT_EQ(to.boxMin, 1);
  EXPECT_EQ(to.boxMax, 10);
  DeviceRangeRecord from{72, 5, 72, 9};
  ASSERT_TRUE(filter.AddDeviceFromRange(&from));
  // Device entries exist by now, so the area entry has to push both device tables up by 4 bytes.
  ASSERT_TRUE(filter.AddAreaRange(1, 2));
  DeviceRangeRecord to2{207, 3, 207, 4};
  // Goes behind the first device-to entry but in front of the device-from entry that was added
  // earlier. The table decides the place, not the order of the calls.
  ASSERT_TRUE(filter.AddDeviceToRange(&to2));

  const std::vector<BYTE> data = Bytes(filter);
  // Header 44, one area entry of 4 and three device entries of 8 make 72 bytes, the 0x48 expected
  // in the length word below.
  ASSERT_EQ(data.size(), 44u + 4 + 8 * 3);
  EXPECT_EQ(std::vector<BYTE>(data.begin(), data.begin() + 2), HexBytes("00 48"));
  // The counts in table order: 1 area, 2 device-to, 1 device-from.
  EXPECT_EQ(std::vector<BYTE>(data.begin() + 26, data.begin() + 32), HexBytes("00 01 00 02 00 01"));
  EXPECT_EQ(
      std::vector<BYTE>(data.begin() + 44, data.end()),
      HexBytes("00 01 00 02  00 AA 00 01 00 AA 00 0A  00 CF 00 03 00 CF 00 04  00 48 00 05 00 48 00 09"));
  DeviceRangeRecord out;
  ASSERT_TRUE(filter.GetDeviceToRange(1, &out));
  EXPECT_EQ(out, to2);
  ASSERT_TRUE(filter.GetDeviceFromRange(0, &out));
  EXPECT_EQ(out, from);
  EXPECT_FALSE(filter.GetDeviceFromRange(1, &out));
}

TEST(PassFilterTest, DeleteRemovesOnlyTheFirstEqualEntry) {
  CPassFilter filter;
  ASSERT_TRUE(filter.AddAreaRange(5, 6));
  ASSERT_TRUE(filter.AddAreaRange(1, 2));
  ASSERT_TRUE(filter.AddAreaRange(5, 6));
  DeviceRangeRecord r{170, 0, 170, 9};
  ASSERT_TRUE(filter.AddDeviceToRange(&r));
  ASSERT_TRUE(filter.AddDeviceToRange(&r));
  ASSERT_TRUE(filter.AddDeviceFromRange(&r));

  // The list 5-6, 1-2, 5-6 loses its first entry and becomes 1-2, 5-6. Finding 1 at index 0 tells
  // this apart from removing the last match, which would leave 5-6 in front.
  ASSERT_TRUE(filter.DeleteAreaRange(5, 6));
  EXPECT_EQ(filter.GetAreaCount(), 2);
  int min = 0, max = 0;
  ASSERT_TRUE(filter.GetAreaRange(0, &min, &max));
  EXPECT_EQ(min, 1);
  ASSERT_TRUE(filter.GetAreaRange(1, &min, &max));
  EXPECT_EQ(min, 5);

  // The same record stands twice in the device-to table and once in the device-from table, so one
  // deletion must leave a count of 1 in both.
  ASSERT_TRUE(filter.DeleteDeviceToRange(&r));
  EXPECT_EQ(filter.GetDeviceToCount(), 1);
  EXPECT_EQ(filter.GetDeviceFromCount(), 1);
  EXPECT_EQ(Bytes(filter).size(), 44u + 8 + 16);

  const std::vector<BYTE> before = Bytes(filter);
  // Differs from the stored record in its last field alone, so a match has to compare the whole
  // record.
  DeviceRangeRecord missing{170, 0, 170, 8};
  EXPECT_FALSE(filter.DeleteDeviceToRange(&missing));
  EXPECT_FALSE(filter.DeleteDeviceFromRange(&missing));
  // An area 5-6 is still stored, but 6, 5 does not find it: deletion takes the bounds as given,
  // whereas AddAreaRange puts them in order.
  EXPECT_FALSE(filter.DeleteAreaRange(6, 5));
  EXPECT_EQ(Bytes(filter), before);
}

TEST(PassFilterTest, AreaValuesOutsideSixteenBitsAreRefused) {
  CPassFilter filter;
  // Each pair has one bad value, once on each side, because both bounds go into 16-bit words. Cut
  // to 16 bits, 65536 would become 0.
  const std::pair<int, int> refused[] = {{-1, 5}, {5, -1}, {65536, 0}, {0, 65536}};
  for (auto [a, b] : refused) EXPECT_FALSE(filter.AddAreaRange(a, b)) << a << " " << b;
  EXPECT_TRUE(filter.AddAreaRange(0, 65535));
  EXPECT_EQ(filter.GetAreaCount(), 1);
}

TEST(PassFilterTest, KpfFileReadAsFilterShowsSwappedWords) {
  CPassFilter filter;
  // The default files keep their words low byte first: 2C 00 02 00. SetData takes the bytes as
  // they are, so read high byte first the version is 0x0200, or 512, and the length word is
  // 0x2C00, or 11264.
  ASSERT_TRUE(filter.SetData(kDefaultFilterFiles[0].bytes, sizeof kDefaultFilterFiles[0].bytes));
  EXPECT_EQ(filter.GetVersion(), 512);
  const std::vector<BYTE>& data = filter.Data();
  EXPECT_EQ((data[0] << 8) | data[1], 11264);
}

// Counts that the data cannot hold, each table measured after the ones before it.
TEST(PassFilterTest, InconsistentCountsReadAsEmptyAndRefuseEdits) {
  struct Case {
    const char* what;
    unsigned length;
    int area, to, from;
    bool valid;
  };
  // The tables end at 44 + 4 * area, then 8 * to further, then 8 * from further. With 56 bytes,
  // one device-to entry ends at 52 and fits, while the device-from entry would end at 60, so it is
  // the last table that fails. More bytes than the tables need are allowed.
  const Case cases[] = {
      {"all tables fit exactly", 44 + 8 + 8 + 8, 2, 1, 1, true},
      {"device-to table runs past the end", 52, 2, 1, 0, false},
      {"device-from table runs past the end", 56, 0, 1, 1, false},
      {"area count alone too large", 44 + 4, 2, 0, 0, false},
      {"huge counts", 44, 0xFFFF, 0xFFFF, 0xFFFF, false},
      {"trailing bytes after the tables", 44 + 4 + 3, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filler makes the entries read as 0x1111, so the deletion of 0x1111 below would find a
    // match if the tables were searched in spite of their bad counts.
    std::vector<BYTE> data(c.length, 0x11);
    const std::vector<BYTE> header = HexBytes(kDefaultHeader);
    // Copies the header up to the counts only. The counts follow by hand, and bytes 32 to 43 keep
    // the filler.
    std::copy(header.begin(), header.begin() + 26, data.begin());
    data[26] = static_cast<BYTE>(c.area >> 8), data[27] = static_cast<BYTE>(c.area);
    data[28] = static_cast<BYTE>(c.to >> 8), data[29] = static_cast<BYTE>(c.to);
    data[30] = static_cast<BYTE>(c.from >> 8), data[31] = static_cast<BYTE>(c.from);
    CPassFilter filter;
    // Bad counts do not make SetData fail. They show afterwards, in TablesValid and in counts that
    // read as 0.
    ASSERT_TRUE(filter.SetData(data.data(), static_cast<DWORD>(data.size())));
    EXPECT_EQ(filter.TablesValid(), c.valid);
    EXPECT_EQ(filter.GetAreaCount(), c.valid ? c.area : 0);
    EXPECT_EQ(filter.GetDeviceToCount(), c.valid ? c.to : 0);
    EXPECT_EQ(filter.GetDeviceFromCount(), c.valid ? c.from : 0);
    DeviceRangeRecord r;
    int min = 0, max = 0;
    if (!c.valid) {
      EXPECT_FALSE(filter.GetAreaRange(0, &min, &max));
      EXPECT_FALSE(filter.GetDeviceToRange(0, &r));
      EXPECT_FALSE(filter.GetDeviceFromRange(0, &r));
      EXPECT_FALSE(filter.AddAreaRange(1, 2));
      EXPECT_FALSE(filter.AddDeviceToRange(&r));
      EXPECT_FALSE(filter.AddDeviceFromRange(&r));
      EXPECT_FALSE(filter.DeleteAreaRange(0x1111, 0x1111));
      EXPECT_FALSE(filter.DeleteDeviceFromRange(&r));
      // The refused edits above must not have changed a single byte, the bad counts included.
      EXPECT_EQ(filter.Data(), data);
    } else {
      ASSERT_TRUE(filter.AddAreaRange(7, 8));
      EXPECT_EQ(filter.GetAreaCount(), c.area + 1);
      // The new entry lands at the end of the area table, so its index is the old count.
      ASSERT_TRUE(filter.GetAreaRange(c.area, &min, &max));
      EXPECT_EQ(min, 7);
      EXPECT_EQ(filter.Data().size(), c.length + 4);
      // The bytes after the tables stay at the end.
      EXPECT_EQ(filter.Data().back(), 0x11);
    }
  }
}

TEST(PassFilterTest, ShortFilesHaveNoHeader) {
  CPassFilter filter;
  const std::vector<BYTE> shortData(43, 0xFF);
  ASSERT_TRUE(filter.SetData(shortData.data(), 43));
  BYTE* header = nullptr;
  EXPECT_FALSE(filter.GetHeader(&header));
  EXPECT_EQ(filter.GetAreaCount(), 0);
  EXPECT_FALSE(filter.AddAreaRange(1, 2));
  // The version needs fewer bytes than the whole header: 43 bytes still give the stored FF FF,
  // while 31 bytes give 0.
  EXPECT_EQ(filter.GetVersion(), 0xFFFF);
  ASSERT_TRUE(filter.SetData(shortData.data(), 31));
  EXPECT_EQ(filter.GetVersion(), 0);
  // With so little data the length word must stay FF FF instead of becoming 00 1F for the 31
  // bytes.
  filter.UpdateLength();
  EXPECT_EQ(filter.Data(), std::vector<BYTE>(31, 0xFF));
}

TEST(PassFilterTest, AnEditTheFileRefusesLeavesItUnchanged) {
  ScriptedMessageBox boxes;
  CPassFilter filter;
  // The 44-byte header fits under this limit, but one area entry of 4 bytes would reach 48
  // exactly.
  filter.SetMaxLength(48);  // data must stay below 48 bytes
  EXPECT_FALSE(filter.AddAreaRange(1, 2));
  EXPECT_EQ(filter.Data(), HexBytes(kDefaultHeader));
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST(PassFilterTest, TransmissionCodesTouchOnlyTheirTwoBits) {
  ASSERT_EQ(sizeof kTransmissionClasses / sizeof kTransmissionClasses[0], 27u);
  int logical = 0;
  for (const TransmissionClass& cls : kTransmissionClasses) logical += cls.physical ? 0 : 1;
  EXPECT_EQ(logical, 10);
  for (const TransmissionClass& cls : kTransmissionClasses) {
    SCOPED_TRACE(std::string(cls.group) + " / " + cls.label);
    for (int code = 0; code < 4; ++code) {
      BYTE header[44];
      // Gives 44 different byte values, as 37 is odd, so the bits that must stay are compared with
      // a mixed pattern and not with plain zeros.
      for (int i = 0; i < 44; ++i) header[i] = static_cast<BYTE>(i * 37 + 5);
      BYTE expected[44];
      std::copy(header, header + 44, expected);
      // Covers the two bits of the class: with lowBit 6 the mask is 0xC0, and code 2 then puts in
      // 0x80.
      const int mask = 3 << cls.lowBit;
      expected[cls.byte] = static_cast<BYTE>((expected[cls.byte] & ~mask) | (code << cls.lowBit));
      SetTransmissionCode(header, cls, code);
      EXPECT_TRUE(std::equal(header, header + 44, expected));
      EXPECT_EQ(GetTransmissionCode(header, cls), code);
    }
  }
  // Byte 10 bits 6-7 is "Presets" of Varnet 1.
  BYTE header[44] = {};
  SetTransmissionCode(header, kTransmissionClasses[0], kBlock);
  EXPECT_EQ(header[10], 0x80);
}

TEST(PassFilterTest, ColumnsMapToCodes) {
  // Column 0 is code 3, and each other column is its code plus one. Both directions answer -1 for
  // the first value outside the range.
  const std::pair<int, int> columns[] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
  for (auto [column, code] : columns) {
    EXPECT_EQ(ColumnToTransmissionCode(column), code);
    EXPECT_EQ(TransmissionCodeToColumn(code), column);
  }
  EXPECT_EQ(ColumnToTransmissionCode(4), -1);
  EXPECT_EQ(TransmissionCodeToColumn(4), -1);
}

TEST(PassFilterDefTest, DefaultFilesMatchTheirBytes) {
  struct Case {
    const char* name;
    std::string hex;
  };
  // The words are low byte first here, unlike in the filter's own default header: 2C 00 is the
  // length 44 and 02 00 the version 2.
  const std::string head3F = "2C 00 02 00 FF 3F 00 04 00 04 ";
  const std::string head7F = "2C 00 02 00 FF 7F 00 04 00 04 ";
  const std::string tail = Repeat("00", 18);
  const Case cases[] = {
      {"PassVarnet2TranslateD1.kpf", head3F + Repeat("AA", 8) + Repeat("FF", 8) + tail},
      {"TranslateVarnet2BlockD1.kpf", head3F + Repeat("00", 8) + Repeat("AA", 8) + tail},
      {"PassVarnet2TranslateD1Ex5C.kpf", head7F + "AA AA AA AA FE AF AB AA " + Repeat("FF", 8) + tail},
      {"BlockMostD1TranslateD2.kpf", head7F + "00 00 00 00 FC 0F 03 00 " + Repeat("AA", 8) + tail},
  };
  TempDir dir;
  CPassFilterDef def;
  ASSERT_TRUE(def.WriteDefaultFiles(dir.Path()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> expected = HexBytes(c.hex);
    // Checks the typed hex itself, 10 + 16 + 18 bytes, before it is used to judge the written
    // file.
    ASSERT_EQ(expected.size(), 44u);
    EXPECT_EQ(TempDir::ReadBytes(dir.File(c.name)), expected);
  }
  // Overwritten, not appended, on a second run.
  ASSERT_TRUE(def.WriteDefaultFiles(dir.Path()));
  EXPECT_EQ(TempDir::ReadBytes(dir.File(cases[0].name)).size(), 44u);
  EXPECT_FALSE(def.WriteDefaultFiles((dir.Path() + "/missing/folder").GetString()));
}

}  // namespace

namespace {

// The length field has 16 bits; a file it cannot describe is not made.
TEST(PassFilterTest, EditsStopWhereTheLengthFieldEnds) {
  CPassFilter filter;
  std::vector<BYTE> data = filter.Data();
  // 65531 bytes leave room for exactly one area entry: 4 more make 65535, the largest value of the
  // length word. The next entry would need 65539 and is refused.
  data.resize(0xFFFF - 4, 0x22);  // trailing bytes after empty tables
  ASSERT_TRUE(filter.SetData(data.data(), static_cast<DWORD>(data.size())));
  ASSERT_TRUE(filter.AddAreaRange(1, 2));
  EXPECT_EQ((filter.Data()[0] << 8) | filter.Data()[1], 0xFFFF);
  EXPECT_FALSE(filter.AddAreaRange(3, 4));
  EXPECT_EQ(filter.Data().size(), 0xFFFFu);
  EXPECT_EQ(filter.GetAreaCount(), 1);
}

}  // namespace

namespace {

// Every message class at the byte and bits the bridge reads it from, typed
// from the filter format rather than taken from the program's own table.
TEST(PassFilterTest, EachClassSitsAtItsByteAndBits) {
  struct Row {
    bool physical;
    const char* group;
    const char* label;
    int byte;
    BYTE blockValue;  // the byte after storing "Block" (2) into a zero header
  };
  const char* l1 = "Varnet 1 Logical Transmission";
  const char* l2 = "Varnet 2 Logical Transmission";
  const char* p1 = "Varnet 1 Physical Transmission";
  const char* p2 = "Varnet 2 Physical Transmission";
  // The block value also tells the position of the two bits. Code 2 sets the upper bit of the
  // pair, so 0x80, 0x20, 0x08 and 0x02 stand for a lowBit of 6, 4, 2 and 0.
  const Row rows[] = {
      {false, l1, "Presets", 10, 0x80},
      {false, l1, "Repeating", 10, 0x20},
      {false, l1, "Programming", 10, 0x08},
      {false, l1, "Others", 13, 0x02},
      {false, l2, "Presets", 18, 0x80},
      {false, l2, "Names", 18, 0x20},
      {false, l2, "Programming", 18, 0x08},
      {false, l2, "One Touch", 18, 0x02},
      {false, l2, "Logical Config Programming", 19, 0x80},
      {false, l2, "Others", 21, 0x02},
      {true, p1, "Watchdog (Global)", 14, 0x80},
      {true, p1, "Other Global", 14, 0x20},
      {true, p1, "EE Read-Write", 14, 0x08},
      {true, p1, "Direct Memory", 14, 0x02},
      {true, p1, "Physical Fade", 15, 0x80},
      {true, p1, "Load Current", 15, 0x20},
      {true, p1, "Breaker Trip", 15, 0x08},
      {true, p1, "Others Physical", 17, 0x02},
      {true, p2, "Watchdog (Global)", 22, 0x80},
      {true, p2, "Other Global", 22, 0x20},
      {true, p2, "Programming", 22, 0x08},
      {true, p2, "Write Names", 22, 0x02},
      {true, p2, "File Transfer Writes", 23, 0x80},
      {true, p2, "EE Read Write", 23, 0x20},
      {true, p2, "Direct Memory", 23, 0x08},
      {true, p2, "Physical Fade level", 23, 0x02},
      {true, p2, "Others Physical", 25, 0x02},
  };
  // Equal sizes, together with each row being found exactly once below, mean that the program's
  // table has no entry beyond these rows.
  ASSERT_EQ(std::size(rows), std::size(kTransmissionClasses));
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.group) + " / " + row.label);
    const TransmissionClass* found = nullptr;
    for (const TransmissionClass& cls : kTransmissionClasses) {
      if (cls.physical == row.physical && std::string(cls.group) == row.group &&
          std::string(cls.label) == row.label) {
        ASSERT_EQ(found, nullptr) << "listed twice";
        found = &cls;
      }
    }
    ASSERT_NE(found, nullptr);
    BYTE header[44] = {};
    SetTransmissionCode(header, *found, kBlock);
    for (int i = 0; i < 44; ++i) EXPECT_EQ(header[i], i == row.byte ? row.blockValue : 0) << "byte " << i;
    // Reading a "TL + Block" class from a full header leaves the others alone.
    BYTE full[44];
    std::fill(std::begin(full), std::end(full), 0xFF);
    SetTransmissionCode(full, *found, kTlBlock);
    // The block value joined with itself shifted right by one is the two-bit mask: 0x20 gives
    // 0x30. Both bits must end up clear, so this code is 0.
    EXPECT_EQ(full[row.byte], static_cast<BYTE>(0xFF & ~(row.blockValue | (row.blockValue >> 1))));
    EXPECT_EQ(GetTransmissionCode(full, *found), kTlBlock);
  }
}

}  // namespace
