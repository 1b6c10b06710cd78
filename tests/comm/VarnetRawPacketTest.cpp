/*
 * Checks the framing of Varnet packets: completing an outgoing packet, testing received bytes, and
 * copying or clearing the record that holds them. Varnet1 and Varnet2 build well-formed packets
 * without using the code under test, and WithByte and Cut then damage them for the tables. Two
 * entry points are compared: SetFromBytes takes a whole message and sets the flags afresh, while
 * CheckPacket tests a record already filled and adds bits to the flags it has.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "comm/VarnetRawPacket.h"

namespace {

// Independent checksum writers, straight from the wire tables.
std::vector<BYTE> Varnet2(int n, BYTE opcode) {
  std::vector<BYTE> p(static_cast<size_t>(4 * n + 4), 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  for (size_t i = 9; i + 2 < p.size(); ++i) p[i] = static_cast<BYTE>(i * 7);
  // s is the running sum and t the sum of those running sums, over everything but the last two
  // bytes. On the wire t comes first.
  int s = 0, t = 0;
  for (size_t i = 0; i + 2 < p.size(); ++i) {
    s = (s + p[i]) % 256;
    t = (t + s) % 256;
  }
  p[p.size() - 2] = static_cast<BYTE>(t);
  p[p.size() - 1] = static_cast<BYTE>(s);
  return p;
}

std::vector<BYTE> Varnet1(std::vector<BYTE> seven) {
  int sum = 0;
  for (BYTE b : seven) sum += b;
  // Makes the eight bytes add up to 0 modulo 256: 0x5C + 0xD6 is 0x132, so the last byte is 0xCE.
  // The outer modulo covers a sum that is already a multiple of 256, which needs 0 and not 256.
  seven.push_back(static_cast<BYTE>((256 - sum % 256) % 256));
  return seven;
}

// The running sum goes AC, AE, AF and stays there through the seven zero bytes, but t grows on
// each of them: 172 + 174 + 8 x 175 = 1746, which is 210 or 0xD2 modulo 256.
TEST(VarnetFraming, Varnet2ChecksumWorkedExample) {
  const BYTE bytes[] = {0xAC, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0};
  BYTE t = 0, s = 0;
  Varnet2Checksum(bytes, 10, &t, &s);
  EXPECT_EQ(s, 0xAF);
  EXPECT_EQ(t, 0xD2);
}

struct CompletionCase {
  std::vector<BYTE> in;
  WORD box;
  std::vector<BYTE> out;
  // The full packet length, or 0 for a refusal.
  int length;
};

class CompletionTable : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTable, CompletesOrRefuses) {
  const CompletionCase& c = GetParam();
  BYTE buffer[128] = {};
  std::memcpy(buffer, c.in.data(), c.in.size());
  EXPECT_EQ(CompleteOutgoingPacket(buffer, c.box), c.length);
  // Compares as many bytes as the row lists, so a refused row checks the first four.
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + c.out.size()), c.out);
}

// A Varnet2 packet gets 0xD3 in byte 3, over whatever stood there, and the box number in bytes 4
// and 5, high byte first. This has to come before the checksum, which covers them: for box 1, 0xAF
// + 0xD3 + 0x01 ends in 0x83. A Varnet1 packet gets its sum byte and no box number.
INSTANTIATE_TEST_SUITE_P(
    Vectors, CompletionTable,
    ::testing::Values(
        CompletionCase{{0xAC, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1,
                       {0xAC, 0x02, 0x01, 0xD3, 0x00, 0x01, 0, 0, 0, 0, 0x9C, 0x83}, 12},
        CompletionCase{{0x5C, 0xD6, 0, 0, 0, 0, 0, 0}, 1, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE}, 8},
        CompletionCase{{0xAC, 0x02, 0x01, 0xD1, 0x00, 0x01, 0, 0, 0, 0, 0, 0}, 0x1234,
                       {0xAC, 0x02, 0x01, 0xD3, 0x12, 0x34, 0, 0, 0, 0, 0x07, 0xC8}, 12},
        // Length bytes outside 2..31 are refused and the packet left alone.
        CompletionCase{{0xAC, 0x01, 0x01, 0xD1}, 1, {0xAC, 0x01, 0x01, 0xD1}, 0},
        CompletionCase{{0xAC, 0x20, 0x01, 0xD1}, 1, {0xAC, 0x20, 0x01, 0xD1}, 0}));

TEST(VarnetFraming, CompletedPacketsPassTheReceiveTest) {
  // A packet has 4n + 4 bytes, so n = 31 fills the 128-byte buffer exactly.
  for (int n = 2; n <= 31; ++n) {
    BYTE buffer[128] = {0xAC, static_cast<BYTE>(n), 0x90};
    for (int i = 9; i < 4 * n + 2; ++i) buffer[i] = static_cast<BYTE>(i * 31);
    const int length = CompleteOutgoingPacket(buffer, 77);
    ASSERT_EQ(length, 4 * n + 4);
    VarnetRawPacket record;
    ASSERT_TRUE(SetFromBytes(&record, buffer, length));
    EXPECT_EQ(record.flags, kPacketReceived) << n;
  }
}

struct ServerCase {
  const char* name;
  std::vector<BYTE> bytes;
  DWORD flags;
};

class SetFromBytesTable : public ::testing::TestWithParam<ServerCase> {};

TEST_P(SetFromBytesTable, SetsTheFlags) {
  const ServerCase& c = GetParam();
  VarnetRawPacket record;
  ASSERT_TRUE(SetFromBytes(&record, c.bytes.data(), static_cast<int>(c.bytes.size())));
  EXPECT_EQ(record.flags, c.flags) << c.name;
  EXPECT_EQ(record.receivedCount, c.bytes.size());
  EXPECT_EQ(record.announcedLength, c.bytes.size());
  EXPECT_EQ(0, std::memcmp(record.bytes, c.bytes.data(), c.bytes.size()));
}

// The addition wraps, so a delta of 0xFF takes 1 away and turns a length byte of 2 into 1.
std::vector<BYTE> WithByte(std::vector<BYTE> p, size_t i, BYTE delta) {
  p[i] = static_cast<BYTE>(p[i] + delta);
  return p;
}

std::vector<BYTE> Cut(std::vector<BYTE> p, size_t n) {
  p.resize(n);
  return p;
}

// A wrong checksum gives 0x06, without the 0x01 of a good packet; a wrong length gives 0x0B and an
// unknown start byte 0x13. The start byte outranks the checksum: the 0x2C row has a correct sum
// and still gets 0x13. The row "v2 length not 4n+4" keeps n = 3, which calls for 16 bytes, but
// hands over 12.
INSTANTIATE_TEST_SUITE_P(
    Flags, SetFromBytesTable,
    ::testing::Values(
        ServerCase{"v1 good", Varnet1({0x5C, 0xCF, 0x02, 0x00, 0, 0, 0}), 0x01},
        ServerCase{"v1 sum 1", WithByte(Varnet1({0x1C, 0x01, 0x00, 0x04, 0, 0, 0}), 7, 1), 0x06},
        ServerCase{"v1 seven bytes", Cut(Varnet1({0x5C, 0xCF, 0x02, 0x00, 0, 0, 0}), 7), 0x0B},
        ServerCase{"v1 block", Varnet1({0x6C, 'a', 'b', 'c', 'd', 'e', 'f'}), 0x01},
        ServerCase{"v1 channel select", Varnet1({0x3C, 1, 2, 3, 4, 5, 6}), 0x01},
        ServerCase{"v2 n=2", Varnet2(2, 0x80), 0x01},
        ServerCase{"v2 n=31", Varnet2(31, 0x93), 0x01},
        ServerCase{"v2 bad t", WithByte(Varnet2(5, 0x80), 22, 1), 0x06},
        ServerCase{"v2 bad s", WithByte(Varnet2(5, 0x80), 23, 1), 0x06},
        ServerCase{"v2 n=1", WithByte(Varnet2(2, 0x80), 1, 0xFF), 0x0B},
        ServerCase{"v2 length not 4n+4", Cut(Varnet2(3, 0x80), 12), 0x0B},
        ServerCase{"v2 short", Cut(Varnet2(3, 0x80), 8), 0x0B},
        ServerCase{"bad start", std::vector<BYTE>(8, 0), 0x13},
        ServerCase{"bad start long", std::vector<BYTE>(128, 0), 0x13},
        ServerCase{"bad start 0x2C", Varnet1({0x2C, 1, 2, 3, 4, 5, 6}), 0x13},
        // Only the lead byte given: the missing bytes are not read.
        ServerCase{"lead only v2", {0xAC}, 0x0B},
        ServerCase{"lead only v1", {0x5C}, 0x0B}));

TEST(VarnetFraming, SetFromBytesRefusesMissingOrLongInput) {
  VarnetRawPacket record;
  // A marker value: a refusal must leave the record as it was, so 0x55 has to survive all three
  // calls below.
  record.flags = 0x55;
  std::vector<BYTE> big(129, 0xAC);
  EXPECT_FALSE(SetFromBytes(&record, big.data(), 129));
  EXPECT_FALSE(SetFromBytes(&record, nullptr, 8));
  EXPECT_FALSE(SetFromBytes(&record, big.data(), -1));
  EXPECT_EQ(record.flags, 0x55u);
  // No bytes at all: the cleared record is tested, not the bytes beyond.
  EXPECT_TRUE(SetFromBytes(&record, big.data(), 0));
  EXPECT_EQ(record.flags, 0x13u);
  EXPECT_EQ(record.receivedCount, 0u);
}

struct SerialCase {
  const char* name;
  std::vector<BYTE> bytes;
  DWORD announced;
  DWORD startFlags;
  DWORD flags;
  bool good;
};

class CheckPacketTable : public ::testing::TestWithParam<SerialCase> {};

TEST_P(CheckPacketTable, OrsTheCauseBits) {
  const SerialCase& c = GetParam();
  VarnetRawPacket record;
  std::memcpy(record.bytes, c.bytes.data(), c.bytes.size());
  record.receivedCount = static_cast<DWORD>(c.bytes.size());
  record.announcedLength = c.announced;
  record.flags = c.startFlags;
  EXPECT_EQ(CheckPacket(&record), c.good) << c.name;
  EXPECT_EQ(record.flags, c.flags) << c.name;
}

// Causes are ORed into the flags already there, so a bad sum turns 0x01 into 0x07, where
// SetFromBytes gives 0x06. The return value speaks for this check alone: eight zero bytes add up
// to 0, so the last row returns true while 0x13 stays set. A caller has to look at the flags as
// well.
INSTANTIATE_TEST_SUITE_P(
    Flags, CheckPacketTable,
    ::testing::Values(
        SerialCase{"v1 good", Varnet1({0x5C, 0xCF, 0x02, 0, 0, 0, 0}), 8, 0x01, 0x01, true},
        SerialCase{"v1 sum 1", WithByte(Varnet1({0x5C, 0xCF, 0x02, 0, 0, 0, 0}), 7, 1), 8, 0x01, 0x07, false},
        SerialCase{"v2 n=31", Varnet2(31, 0x80), 128, 0x01, 0x01, true},
        SerialCase{"v2 bad sum", WithByte(Varnet2(4, 0x80), 10, 1), 20, 0x01, 0x07, false},
        SerialCase{"v2 n=32", WithByte(Varnet2(31, 0x80), 1, 1), 128, 0x01, 0x0B, false},
        SerialCase{"v2 n=1", WithByte(Varnet2(2, 0x80), 1, 0xFF), 8, 0x01, 0x0B, false},
        SerialCase{"v2 announced above 128", Varnet2(31, 0x80), 132, 0x01, 0x0B, false},
        SerialCase{"timeout, bytes fail", {0xAC, 0x05, 0x80, 1, 2}, 24, 0x0B, 0x0F, false},
        // OR, not addition: 0x13 with 0x06 is 0x17.
        SerialCase{"bad start, sum fails", {0x00, 0x01}, 8, 0x13, 0x17, false},
        SerialCase{"bad start, sum zero", std::vector<BYTE>(8, 0), 8, 0x13, 0x13, true}));

bool SameRecord(const VarnetRawPacket& a, const VarnetRawPacket& b) {
  // Goes field by field because padding may differ between equal records. A field added to the
  // record must be added here too, or the copy test will not notice it.
  return a.receivedCount == b.receivedCount && a.flags == b.flags && std::memcmp(a.bytes, b.bytes, 128) == 0 &&
         a.announcedLength == b.announcedLength && a.firstByteTime == b.firstByteTime &&
         std::memcmp(&a.receiveTime, &b.receiveTime, sizeof a.receiveTime) == 0 && a.storeTime == b.storeTime;
}

// Each field that SameRecord compares gets a value other than zero, so one left out of the copy or
// the clear shows up. firstByteTime needs more than 32 bits, which exposes a narrowed copy.
TEST(VarnetFraming, CopyAndClearWholeRecords) {
  VarnetRawPacket source;
  source.receivedCount = 12;
  source.flags = 0x07;
  for (int i = 0; i < 128; ++i) source.bytes[i] = static_cast<BYTE>(255 - i);
  source.announcedLength = 12;
  source.firstByteTime = 0x123456789ALL;
  source.receiveTime.wYear = 2026;
  source.receiveTime.wMilliseconds = 999;
  source.storeTime = -5;
  VarnetRawPacket copy;
  EXPECT_EQ(CopyPacketRecord(&source, &copy), 1);
  EXPECT_TRUE(SameRecord(copy, source));
  EXPECT_EQ(ClearPacketRecord(&copy), 1);
  EXPECT_TRUE(SameRecord(copy, VarnetRawPacket{}));
}

}  // namespace
