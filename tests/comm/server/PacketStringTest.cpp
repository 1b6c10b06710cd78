// The string form of packets between the program and the server, both ways.
#include <gtest/gtest.h>

#include <mutex>

#include "comm/ClientEventSinkPrimitive.h"
#include "comm/SX32Connection.h"

namespace {

// One packet head and the string it must give. units counts the lead character too, so eight
// packet bytes make 9 units.
struct PacketToStringCase {
  const char* name;
  std::vector<BYTE> head;  // the rest of the 128 bytes are filled with 0x11
  BYTE lead;
  int units;  // -1: refused
};

// A Varnet2 packet takes 4 * n + 4 bytes. With the lead, n=2 gives 12 + 1 = 13 units and n=31
// gives 128 + 1 = 129, while n=32 would need 132 bytes and is refused.
TEST(PacketToBstr, LengthFollowsTheHead) {
  const std::vector<PacketToStringCase> cases = {
      {"Varnet1", {0x5C, 0xD6}, 0, 9},
      {"Varnet1 with a lead value", {0x1C}, 7, 9},
      {"any other first byte goes as eight bytes", {0x00}, 0, 9},
      {"Varnet2 n=2", {0xAC, 0x02}, 0, 13},
      {"Varnet2 n=31", {0xAC, 0x1F}, 0, 129},
      {"Varnet2 n=32", {0xAC, 0x20}, 0, -1},
      {"Varnet2 n=1", {0xAC, 0x01}, 0, -1},
      {"Varnet2 n=255", {0xAC, 0xFF}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE packet[128];
    std::fill(std::begin(packet), std::end(packet), 0x11);
    std::copy(c.head.begin(), c.head.end(), packet);
    // This text has nine characters, as many as a Varnet1 string, so the length alone would not
    // show that it was replaced. The comparisons of the characters do.
    CPacketString string = u"untouched";
    bool ok = PacketToBstr(&string, packet, c.lead);
    EXPECT_EQ(ok, c.units > 0);
    if (!ok) continue;
    ASSERT_EQ(static_cast<int>(string.size()), c.units);
    EXPECT_EQ(string[0], c.lead);
    // The lead shifts the packet by one place: character i holds byte i - 1.
    for (int i = 1; i < c.units; ++i) ASSERT_EQ(string[static_cast<size_t>(i)], packet[i - 1]) << i;
  }
}

struct Recorder : IClientEventSinkPrimitiveListener {
  std::vector<VarnetRawPacket> records;
  void OnRawPacket(VarnetRawPacket* p) override { records.push_back(*p); }
};

CPacketString StringOf(BYTE lead, const std::vector<BYTE>& bytes) {
  CPacketString s(1, lead);
  for (BYTE b : bytes) s.push_back(b);
  return s;
}

// Builds a packet of 4 * n + 4 bytes whose last two hold the sums over all bytes before them. For
// n=31 the sums cover bytes 0 to 125 and stand at 126 and 127.
std::vector<BYTE> Varnet2WithSums(int n) {
  std::vector<BYTE> b(static_cast<size_t>(4 * n + 4), 0x42);
  b[0] = 0xAC;
  b[1] = static_cast<BYTE>(n);
  unsigned s = 0, t = 0;
  for (size_t i = 0; i + 2 < b.size(); ++i) {
    s = (s + b[i]) & 0xFF;
    // t adds up the values that s passes through, so s must be updated first. After 0xAC and 0x1F,
    // s is 0xCB and t is 0x77.
    t = (t + s) & 0xFF;
  }
  b[b.size() - 2] = static_cast<BYTE>(t);
  b[b.size() - 1] = static_cast<BYTE>(s);
  return b;
}

struct SinkCase {
  const char* name;
  CPacketString string;
  // Damaged packets still give a record, told apart by its flags; -1 means no record at all.
  int flags;  // -1: dropped
  int count;
};

TEST(ClientEventSinkPrimitive, StringsBecomeRecords) {
  // The bytes add up to 0x5C + 0xD6 + 0xCE = 0x200, whose low byte is 0. The "bad sum" case ends
  // in 0xCF and misses that by one.
  CPacketString wideLead = StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE});
  wideLead[0] = 0x0100;  // only the low byte of the lead must be 0
  CPacketString wideByte = StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE});
  wideByte[2] = 0x01D6;  // high bytes of packet characters are ignored
  std::vector<BYTE> longest = Varnet2WithSums(31);
  CPacketString tooLong = StringOf(0, longest);
  // One character past the longest packet: 129 after the lead, so the string is dropped rather
  // than cut.
  tooLong.push_back(0);
  const std::vector<SinkCase> cases = {
      {"good Varnet1", StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE}), 0x01, 8},
      {"bad sum", StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCF}), 0x06, 8},
      {"short Varnet1", StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0}), 0x0B, 7},
      {"128-byte Varnet2", StringOf(0, longest), 0x01, 128},
      {"129 packet bytes", tooLong, -1, 0},
      {"lead 1", StringOf(1, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE}), -1, 0},
      {"lead 0x100", wideLead, 0x01, 8},
      {"wide packet character", wideByte, 0x01, 8},
      {"lead alone", StringOf(0, {}), 0x13, 0},
      {"empty string", CPacketString(), -1, 0},
      {"not a start byte", StringOf(0, {0x00, 1, 2}), 0x13, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    CClientEventSinkPrimitive sink(&recorder);
    CPacketString string = c.string;
    sink.VarnetMessageReceived(5, &string);
    if (c.flags < 0) {
      EXPECT_TRUE(recorder.records.empty());
      continue;
    }
    // Stops the test here on a wrong count, as the lines below index the first record.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].flags, static_cast<DWORD>(c.flags));
    EXPECT_EQ(recorder.records[0].receivedCount, static_cast<DWORD>(c.count));
    EXPECT_EQ(recorder.records[0].firstByteTime, 0);
  }
  // Nothing is expected of these calls but that they return, with no listener to tell and then
  // with no string either.
  CClientEventSinkPrimitive noListener(nullptr);
  CPacketString s = StringOf(0, {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE});
  noListener.VarnetMessageReceived(0, &s);
  noListener.VarnetMessageReceived(0, nullptr);
}

}  // namespace
