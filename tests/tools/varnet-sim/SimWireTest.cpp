#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDevice.h"
#include "tools/varnet-sim/SimWire.h"

using namespace varnetsim;

TEST(SimWire, ChecksumsFollowTheWireRules) {
  Bytes head = {0xAC, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0};
  std::uint8_t t = 0, s = 0;
  V2Sums(head.data(), head.size(), &t, &s);
  EXPECT_EQ(s, 0xAF);
  EXPECT_EQ(t, 0xD2);
  EXPECT_EQ(MakeV1({0x5C, 0xD6, 0, 0, 0, 0, 0}).back(), 0xCE);
  Bytes v2 = MakeV2(0x81, 207, 2, 0xD3, 1, Bytes(9, 0));
  EXPECT_EQ(v2.size(), 20u);  // 9 + 9 + 2 fits n = 4
  EXPECT_TRUE(V2SumOk(v2));
  EXPECT_TRUE(MakeV2(0x93, 1, 1, 2, 2, Bytes(120, 1)).empty());  // too long for n = 31
}

TEST(SimWire, FramerCutsPacketsAndJunk) {
  std::vector<Bytes> packets;
  int junk = 0;
  Framer f([&](const Bytes& p) { packets.push_back(p); }, [&](std::uint8_t) { ++junk; });
  Bytes stream = {0x00, 0x55};
  Bytes a = MakeV1({0x1C, 1, 2, 3, 4, 5, 6});
  Bytes b = MakeV2(0x80, 0xD3, 1, 207, 2, {0x01});
  stream.insert(stream.end(), a.begin(), a.end());
  stream.insert(stream.end(), b.begin(), b.end());
  f.Feed(stream.data(), 5);  // split anywhere
  f.Feed(stream.data() + 5, stream.size() - 5);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0], a);
  EXPECT_EQ(packets[1], b);
  EXPECT_EQ(junk, 2);
}

TEST(SimDevice, AnswersIdentityQueriesAddressedToIt) {
  SimDevice panel(207, 2);
  panel.boards[0].version = 0x0213;
  panel.boards[0].build = 77;
  panel.boards[1].version = 0x0105;
  panel.boards[0].rxCode = 7;
  struct Case {
    std::uint8_t item;
    std::uint8_t byte10;
    std::uint16_t value;
  } cases[] = {{1, 0, 0x0213}, {6, 6, 77}, {1 | (1 << 5), 0, 0x0105}};
  for (const Case& c : cases) {
    auto replies = panel.Answer(MakeV2(0x80, 0xD3, 1, 207, 2, {c.item}));
    ASSERT_EQ(replies.size(), 1u) << int(c.item);
    const Bytes& r = replies[0];
    EXPECT_TRUE(V2SumOk(r));
    EXPECT_EQ(r[2], 0x81);
    EXPECT_EQ(r[3], 207);
    EXPECT_EQ((r[4] << 8) | r[5], 2);
    EXPECT_EQ(r[6], 0xD3);  // back to whoever asked
    EXPECT_EQ(r[9], c.item);
    EXPECT_EQ(r[10], c.byte10);
    EXPECT_EQ((r[12] << 8) | r[13], c.value);
  }
  auto serial = panel.Answer(MakeV2(0x80, 0xD3, 1, 207, 2, {10}));
  ASSERT_EQ(serial.size(), 1u);
  EXPECT_EQ((serial[0][11] << 24) | (serial[0][12] << 16) | (serial[0][13] << 8) | serial[0][14], 0x12345);
  EXPECT_TRUE(panel.Answer(MakeV2(0x80, 0xD3, 1, 207, 3, {1})).empty());  // another box
  Bytes bad = MakeV2(0x80, 0xD3, 1, 207, 2, {1});
  bad.back() ^= 1;
  EXPECT_TRUE(panel.Answer(bad).empty());  // a damaged request is ignored

  auto v1 = panel.Answer(MakeV1({0x5C, 207, 2, 0x80, 0, 0, 0}));
  ASSERT_EQ(v1.size(), 1u);
  EXPECT_EQ(v1[0], MakeV1({0x5C, 207, 2, 0x00, 0x02, 0x13, 0x00}));
}

// A program that keeps asking but no longer reads: the replies fill the line
// until the bus cannot write; stopping the bus must still end its thread.
TEST(SimBus, StopsWhileItsRepliesAreNotRead) {
  SimBus bus;
  ASSERT_TRUE(bus.IsValid());
  bus.AddDevice(207, 2);
  bus.SetAutoPcNodeQuery(false);
  bus.Start();
  int port = open(bus.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(port, 0);
  Bytes query = MakeV2(0x80, 0xD3, 1, 207, 2, {1});
  // Replies are 20 bytes; some tens of KB of them fill what the line buffers,
  // the bus waits to write them and takes no more queries, and then the
  // queries no longer go either. The line holds far less than the most
  // queries sent here: a slow machine makes the filling slower, never shorter.
  constexpr std::size_t kMostQueries = 100000;
  bool full = false;
  for (std::size_t sent = 0; !full && sent < kMostQueries;) {
    if (write(port, query.data(), query.size()) == static_cast<ssize_t>(query.size())) {
      ++sent;
      continue;
    }
    full = bus.IsWaitingForLine();
    if (!full) {
      pollfd writable{port, POLLOUT, 0};
      poll(&writable, 1, 10);  // room again, or a look at the bus once more
    }
  }
  ASSERT_TRUE(full) << "the line never filled";
  ASSERT_GT(bus.Received().size(), 100u);
  auto stopped = std::async(std::launch::async, [&] { bus.Stop(); });
  // A stop that ends without the line being read is the point. A bus caught
  // in its write would never stop: the bound is far beyond what a loaded
  // machine takes and only lets the test end, by reading the line, if so.
  bool prompt = stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  std::uint8_t sink[4096];
  while (stopped.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    [[maybe_unused]] ssize_t n = read(port, sink, sizeof sink);
  }
  close(port);
  EXPECT_TRUE(prompt);
}
