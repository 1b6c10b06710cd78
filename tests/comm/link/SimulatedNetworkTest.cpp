// The serial link end to end against the simulated network.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "comm/Varnet.h"
#include "platform/base/Time.h"
#include "tools/varnet-sim/SimBus.h"

namespace {

using varnetsim::Bytes;

// Gathers what the link delivers so that a test can wait for it. The link reports through
// OnRawPacket, which copies the record and wakes waiters, while the test body blocks in WaitFor
// and then inspects a copy from Take. Records pile up in arrival order and Take does not empty the
// list, so a test with several phases has to clear it itself.
struct NetworkCollector : IClientEventSinkPrimitiveListener {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<VarnetRawPacket> records;
  void OnRawPacket(VarnetRawPacket* p) override {
    std::lock_guard<std::mutex> g(lock);
    records.push_back(*p);
    changed.notify_all();
  }
  // The count is a minimum: records already present satisfy it at once, and more than count also
  // returns true. False means the time ran out, so a test that needs an exact number must compare
  // sizes afterwards.
  bool WaitFor(size_t count, int ms = 3000) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return records.size() >= count; });
  }
  std::vector<VarnetRawPacket> Take() {
    std::lock_guard<std::mutex> g(lock);
    return records;
  }
};

// The port variable is set before the test body constructs its CVarnet. Each link is a local of
// the test body, so it is destroyed before TearDown stops the bus and before the listener it
// points to goes away.
class SimulatedNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.IsValid());
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    bus.Start();
  }
  void TearDown() override {
    unsetenv("KESTRUNE_COM1");
    bus.Stop();
  }
  // A device request as the program's builders make it: source D1 0001, checksums left zero.
  static Bytes Query(std::uint8_t code, std::uint16_t box, std::uint8_t item) {
    // The box number goes in high byte first: box 0x0102 gives p[7] = 0x01 and p[8] = 0x02. Bytes
    // not assigned here stay zero.
    Bytes p(12, 0);
    p[0] = 0xAC;
    p[1] = 2;
    p[2] = 0x80;
    p[3] = 0xD1;
    p[5] = 0x01;
    p[6] = code;
    p[7] = static_cast<std::uint8_t>(box >> 8);
    p[8] = static_cast<std::uint8_t>(box);
    p[9] = item;
    return p;
  }
  varnetsim::SimBus bus;
  NetworkCollector listener;
};

}  // namespace

TEST_F(SimulatedNetwork, SignOnIsCompletedAndTheNetworkQueriesThePcNode) {
  CVarnet link(&listener);
  ASSERT_TRUE(link.IsPortOpen()) << link.LastOpenError().GetString();
  BYTE signOn[8] = {0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12, 0x00};
  link.SendPacket(signOn);
  Bytes seen;
  ASSERT_TRUE(bus.WaitForReceived([](const Bytes& p) { return p[0] == 0x5C; }, 2000, &seen));
  // MakeV1 gets only the first seven bytes, so the eighth, sent as zero above, must arrive as the
  // checksum that MakeV1 appends.
  EXPECT_EQ(seen, varnetsim::MakeV1({0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12}));
  ASSERT_TRUE(listener.WaitFor(1));
  VarnetRawPacket query = listener.Take()[0];
  EXPECT_EQ(query.flags, kPacketReceived);
  EXPECT_EQ(query.bytes[0], 0x5C);
  EXPECT_EQ(query.bytes[1], 0xD6);
}

TEST_F(SimulatedNetwork, DevicesAnswerIdentityQueriesThroughTheLink) {
  auto& panel = bus.AddDevice(207, 2);
  panel.boards[0].version = 0x0213;
  bus.AddDevice(172, 1);
  CVarnet link(&listener);
  ASSERT_TRUE(link.IsPortOpen());
  // The vector from Query is a temporary, so its pointer is valid only until this statement ends.
  link.SendPacket(Query(207, 2, 1).data());
  link.SendPacket(Query(172, 1, 6).data());
  ASSERT_TRUE(listener.WaitFor(2));
  auto got = listener.Take();
  EXPECT_EQ(got[0].flags, kPacketReceived);
  EXPECT_EQ(got[0].bytes[2], 0x81);
  EXPECT_EQ(got[0].bytes[3], 207);
  // The version comes back high byte first: 0x02 and 0x13 combine to 0x0213, the value set on
  // board 0.
  EXPECT_EQ((got[0].bytes[12] << 8) | got[0].bytes[13], 0x0213);
  EXPECT_EQ(got[1].bytes[3], 172);
  EXPECT_EQ(got[1].bytes[10], 6);
  // What the devices saw carried this system's source and correct checksums.
  auto sent = bus.Received();
  ASSERT_GE(sent.size(), 2u);
  // Query wrote 0xD1 here, so 0xD3 shows that the link replaces the source byte on the way out.
  EXPECT_EQ(sent[0][3], 0xD3);
  EXPECT_TRUE(varnetsim::V2SumOk(sent[0]));
}

TEST_F(SimulatedNetwork, DamagedRepliesArriveFlagged) {
  bus.AddDevice(207, 2);
  CVarnet link(&listener);
  ASSERT_TRUE(link.IsPortOpen());
  struct Case {
    const char* what;
    // As the rows show, the entries in order are drop, bad checksum, cut, stray byte and delay.
    varnetsim::FaultPlan plan;
    std::vector<DWORD> flags;  // records expected, flags without the 0x04 cause bit of cut packets
  } cases[] = {
      {"bad checksum", {0, 1, 0, 0, 0}, {0x07}},
      {"cut short", {0, 0, 1, 0, 0}, {0x0B}},
      {"stray byte first", {0, 0, 0, 1, 0}, {0x13, 0x01}},
      {"dropped", {1, 0, 0, 0, 0}, {}},
      {"late", {0, 0, 0, 0, 80}, {0x01}},
  };
  for (const Case& c : cases) {
    {
      // Leftovers from the previous case would satisfy WaitFor immediately, so the list is
      // emptied, under the lock that OnRawPacket also takes.
      std::lock_guard<std::mutex> g(listener.lock);
      listener.records.clear();
    }
    bus.SetFaults(c.plan);
    link.SendPacket(Query(207, 2, 1).data());
    if (c.flags.empty()) {
      // Success here means the wait times out, so this case always costs the full 300 ms.
      EXPECT_FALSE(listener.WaitFor(1, 300)) << c.what;
      continue;
    }
    ASSERT_TRUE(listener.WaitFor(c.flags.size())) << c.what;
    // WaitFor returns as soon as enough records exist. The pause gives a surplus record time to
    // arrive, so that the exact size check can catch it.
    Sleep(50);
    auto got = listener.Take();
    ASSERT_EQ(got.size(), c.flags.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      // Cut and stray records may or may not carry the checksum bit, so it is masked out for them:
      // 0x0F and 0x0B both pass as 0x0B. Other cases are compared in full.
      DWORD flags = c.flags[i] == 0x0B || c.flags[i] == 0x13 ? got[i].flags & ~kPacketBadChecksum : got[i].flags;
      EXPECT_EQ(flags, c.flags[i]) << c.what << " record " << i;
    }
  }
}

// Back-to-back packets at line speed with about one in a hundred damaged:
// every good packet arrives once and in order, every damaged one is flagged.
// KESTRUNE_SOAK_PACKETS sets the count (the long run uses 100000) and
// KESTRUNE_SOAK_BAUD the line rate (38400 by default: the receive ring of 100
// records then covers a pause of the dispatch thread of about 200 ms).
TEST_F(SimulatedNetwork, SoakEveryGoodPacketOnceAndInOrder) {
  int count = 2000;
  // Text that is not a number makes atoi return 0, which the lower limit turns into 1, so the
  // loops and the final flush still have a packet.
  if (const char* env = std::getenv("KESTRUNE_SOAK_PACKETS")) count = std::max(1, std::atoi(env));
  unsigned baud = 38400;
  if (const char* env = std::getenv("KESTRUNE_SOAK_BAUD")) baud = static_cast<unsigned>(std::max(1200, std::atoi(env)));
  CVarnet link(&listener);
  ASSERT_TRUE(link.IsPortOpen());
  bus.SetLineRate(baud);
  std::vector<bool> damaged(static_cast<size_t>(count));
  Bytes burst;
  int expectedRecords = 0;
  for (int i = 0; i < count; ++i) {
    // Sequence number in bytes 1..2 of a Varnet1 area message.
    Bytes p = varnetsim::MakeV1({0x1C, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 0x10, 0x20,
                                 0x30, static_cast<std::uint8_t>(i * 7)});
    // Hits packets 37, 137, 237 and so on, which is 20 of the default 2000.
    bool bad = (i % 100) == 37;
    // XOR with a nonzero value always changes the checksum byte. The sequence number in bytes 1
    // and 2 stays intact, so damaged packets can be checked for order too.
    if (bad) p[7] = static_cast<std::uint8_t>(p[7] ^ 0x5A);
    damaged[static_cast<size_t>(i)] = bad;
    burst.insert(burst.end(), p.begin(), p.end());
    // Damaged packets count as well, since they are delivered with flags rather than discarded.
    ++expectedRecords;
    // Packets are 8 bytes, so a burst leaves after every 64. The test on the last index flushes
    // the remainder: 2000 packets make 31 full bursts and one of 16.
    if (burst.size() >= 512 || i == count - 1) {
      bus.Send(burst);
      burst.clear();
    }
  }
  // The limit grows with the count once 3 ms per packet exceeds a minute: 2000 packets get 60 s,
  // 100000 get 300 s.
  ASSERT_TRUE(listener.WaitFor(static_cast<size_t>(expectedRecords), std::max(60000, count * 3)))
      << listener.Take().size() << " of " << expectedRecords;
  auto got = listener.Take();
  ASSERT_EQ(got.size(), static_cast<size_t>(expectedRecords));
  for (int i = 0; i < count; ++i) {
    const VarnetRawPacket& r = got[static_cast<size_t>(i)];
    // Two bytes hold the sequence number, so it wraps: packet 65536 carries 0. The mask keeps runs
    // longer than that comparable.
    ASSERT_EQ((r.bytes[1] << 8) | r.bytes[2], i & 0xFFFF) << "record " << i;
    EXPECT_EQ(r.flags, damaged[static_cast<size_t>(i)] ? 0x07u : 0x01u) << "record " << i;
  }
}
