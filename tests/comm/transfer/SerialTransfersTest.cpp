// Transfers over the real serial link (CVarnet on a pseudo-terminal) against
// the simulated bus, with and without a lossy line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "comm/D2FTransferStack.h"
#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tools/varnet-sim/SimBus.h"

using namespace transfer_test;

namespace {

// The application's fan-out: good packets go to the queue's packet input.
struct QueueListener : IClientEventSinkPrimitiveListener {
  // Held for the whole of OnPacket, so Set(nullptr) returns only after a packet being handled is
  // done. TearDown relies on this before it destroys the stack.
  std::mutex lock;
  CD2FTransferStack* stack = nullptr;
  void OnRawPacket(VarnetRawPacket* p) override {
    std::lock_guard<std::mutex> g(lock);
    if (stack && p->flags == kPacketReceived) stack->OnPacket(1, p->bytes, nullptr);
  }
  void Set(CD2FTransferStack* s) {
    std::lock_guard<std::mutex> g(lock);
    stack = s;
  }
};

class SerialTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.IsValid());
    // Must come before the CVarnet is constructed, because the port is expected to be open as soon
    // as the constructor returns.
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    auto device = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
    // The bus takes ownership below. This raw pointer stays usable for the tests, which go through
    // bus.Inspect to look at the device while the bus runs.
    panel = device.get();
    bus.AddDevice(std::move(device));
    bus.Start();
    link = std::make_unique<CVarnet>(&listener);
    ASSERT_TRUE(link->IsPortOpen()) << link->LastOpenError().GetString();
    sender = std::make_unique<CVarnetPacketSender>(nullptr, nullptr, 0, link.get());
    stack = std::make_unique<CD2FTransferStack>(link.get(), sender.get());
    // The line holds each packet for its length + 10 ms: waits stay above that.
    stack->GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(0.5, 170));
    stack->SetRetryDelay(100);
    stack->SetRetries(5);
    // Until this call the listener drops packets, so none reaches a stack whose clock and retries
    // are not yet set.
    listener.Set(stack.get());
    poll = std::make_unique<PollDriver>(*stack, 20);
  }
  void TearDown() override {
    // Users go before what they use: the poll holds a reference to the stack, the sender was given
    // the link's raw pointer, and the link was given the listener's address.
    poll.reset();
    listener.Set(nullptr);
    stack.reset();
    sender.reset();
    link.reset();
    bus.Stop();
    unsetenv("KESTRUNE_COM1");
  }
  // Runs f inside bus.Inspect and hands back its result by value, so the test compares a copy. The
  // result type must be default constructible.
  template <typename F>
  auto Device(F f) {
    decltype(f()) out{};
    bus.Inspect([&] { out = f(); });
    return out;
  }

  varnetsim::SimBus bus;
  varnetsim::SimFlashDevice* panel = nullptr;
  QueueListener listener;
  std::unique_ptr<CVarnet> link;
  std::unique_ptr<CVarnetPacketSender> sender;
  std::unique_ptr<CD2FTransferStack> stack;
  std::unique_ptr<PollDriver> poll;
};

TEST_F(SerialTransfers, EveryKindOfTransferCrossesTheLine) {
  Bytes data = Pattern(500, 11);
  auto file = MakeFile("PAGE00000007", 207, 2, data);
  ASSERT_TRUE(stack->RequestWrite(file.get(), 1));
  // Queued behind the write of the same name, so the read has a file to find.
  ASSERT_TRUE(stack->RequestRead("PAGE00000007", 207, 2));
  ASSERT_TRUE(stack->RequestDirectory(207, 2));
  ASSERT_TRUE(stack->RequestReadEERange(207, 2, 0, 256, 512, 0x08));
  auto fw = MakeFile("firmware", 207, 2, FirmwareImage(207, 0x0402, 3, 300));
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(WaitIdle(*stack, 60000));
  EXPECT_EQ(Device([&] { return panel->files["PAGE00000007"]; }), data);
  auto back = TakeFinished(*stack, "PAGE00000007", 207, 2);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Data(), data);
  auto listing = TakeFinished(*stack, "directory", 207, 2);
  ASSERT_NE(listing, nullptr);
  // The 12 is the length of the name PAGE00000007.
  EXPECT_EQ(listing->GetDataLength(), 5u + 1u + 12u);
  auto range = TakeFinished(*stack, "readeerange", 207, 2);
  ASSERT_NE(range, nullptr);
  Bytes memory = Device([&] { return panel->eeprom[0]; });
  // The end offset is exclusive: 256 to 512 gives 256 bytes.
  EXPECT_EQ(range->Data(), Bytes(memory.begin() + 256, memory.begin() + 512));
  EXPECT_EQ(Device([&] { return panel->firmwareSlot; }), FirmwareImage(207, 0x0402, 3, 300));
  // What the device saw came from this system's node with correct sums.
  for (auto& p : bus.Received()) {
    if (p[0] == 0xAC) {
      EXPECT_EQ(p[3], 0xD3);
      EXPECT_TRUE(varnetsim::V2SumOk(p));
    }
  }
}

// Loss and damage in both directions: every transfer either delivers the
// right bytes or delivers nothing; the device's files are never half written.
void Soak(SerialTransfers& t, varnetsim::SimBus& bus, CD2FTransferStack& stack,
          varnetsim::SimFlashDevice* panel, int rounds, unsigned seed) {
  bus.SetRandomFaults({0.10, 0.01, seed});
  // Counts up to two results a round, the file and the memory range. Three rounds can give six,
  // and the check at the end asks for at least three.
  int good = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    char name[16];
    // Four letters and eight digits make 12 characters, and the modulo keeps the number from
    // growing past eight digits.
    std::snprintf(name, sizeof name, "SOAK%08d", round % 100000000);
    // The modulo applies to the product, so lengths run from 150 to 549: round 3 gives 150 + 111 =
    // 261, round 11 gives 150 + 7 = 157.
    Bytes data = Pattern(150 + static_cast<size_t>(round) * 37 % 400, seed + static_cast<unsigned>(round));
    auto file = MakeFile(name, 207, 2, data);
    ASSERT_TRUE(stack.RequestWrite(file.get(), 1));
    ASSERT_TRUE(stack.RequestRead(name, 207, 2));
    // The start moves in steps of 64 and wraps after eight rounds: round 9 reads 64 to 264.
    ASSERT_TRUE(stack.RequestReadEERange(207, 2, 0, 64 * static_cast<unsigned>(round % 8),
                                         64 * static_cast<unsigned>(round % 8) + 200, 0x08));
    ASSERT_TRUE(WaitIdle(stack, 120000));
    Bytes stored;
    bool present = false;
    Bytes memory;
    bus.Inspect([&] {
      // Uses find because operator[] would create an empty file and hide that the write never
      // arrived.
      auto it = panel->files.find(name);
      present = it != panel->files.end();
      if (present) stored = it->second;
      memory = panel->eeprom[0];
    });
    // A missing file is accepted as a failed write; a present one must match in full.
    if (present) {
      EXPECT_EQ(stored, data);
    }
    auto written = TakeFinished(stack, name, 207, 2);
    if (written) {
      EXPECT_EQ(written->Data(), data);
      ++good;
    }
    auto range = TakeFinished(stack, "readeerange", 207, 2);
    if (range) {
      unsigned start = 64 * static_cast<unsigned>(round % 8);
      EXPECT_EQ(range->Data(), Bytes(memory.begin() + start, memory.begin() + start + 200));
      ++good;
    }
  }
  (void)t;
  // A lossy line slows the transfers down but most of them get through.
  EXPECT_GE(good, rounds);
  bus.SetRandomFaults({});
}

TEST_F(SerialTransfers, ALossyLineNeverYieldsWrongBytes) {
  const char* env = std::getenv("KESTRUNE_SOAK_ROUNDS");
  // Text that is not a number makes atoi return 0, and then no round runs.
  int rounds = env ? std::atoi(env) : 3;
  Soak(*this, bus, *stack, panel, rounds, 20261212);
  // Shows that the line really lost something; otherwise the soak could pass without testing
  // recovery.
  EXPECT_GT(bus.RandomLosses(), 0u);
}

}  // namespace
