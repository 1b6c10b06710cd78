// The serial link end to end against the simulated network on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppFixture.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimWire.h"

namespace {

using varnetsim::Bytes;

struct UiSink : CDevicePacketSink {
  void OnPacket(const BYTE* p) override {
    threads.push_back(GetCurrentThreadId());
    packets.emplace_back(p, p + 8);
  }
  std::vector<DWORD> threads;
  std::vector<Bytes> packets;
};

class SerialLinkTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(bus.IsValid());
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    SetInt("Options", "Connection", kConnectionSerial);
    SetInt("Options", "SerialPort", 1);
    m_beforeStart = [](CKestruneApp& app) {
      app.SetVersionSource([](FileVersion* v) {
        *v = FileVersion{{3, 2, 1, 67}};
        return true;
      });
    };
  }
  void TearDown() override {
    AppTest::TearDown();
    bus.Stop();
    unsetenv("KESTRUNE_COM1");
  }
  size_t CountReceived(const Bytes& packet) {
    size_t n = 0;
    for (const Bytes& p : bus.Received()) n += (p == packet);
    return n;
  }
  varnetsim::SimBus bus;
};

TEST_F(SerialLinkTest, SignOnIsTheFirstPacketAndTheQueryIsAnsweredOnce) {
  bus.Start();
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->GetVarnet(), nullptr);
  ASSERT_TRUE(m_app->GetVarnet()->IsPortOpen());
  auto* sink = new UiSink;
  m_app->SetSettingsController(sink);
  const Bytes signOn = varnetsim::MakeV1({0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12});
  const Bytes answer = varnetsim::MakeV1({0x5C, 0xD6, 0x01, 0x41, 0x00, 67, 0x06});
  // The network asks for the PC node after the sign-on; the program answers.
  ASSERT_TRUE(PumpUntil([&] { return CountReceived(answer) == 1; }, 5000));
  auto received = bus.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], signOn);
  EXPECT_TRUE(m_app->IsPCNodeAnswered());
  // The query also reached the user-interface consumers, on this thread.
  ASSERT_TRUE(PumpUntil([&] { return !sink->packets.empty(); }, 2000));
  EXPECT_EQ(sink->packets[0][0], 0x5C);
  EXPECT_EQ(sink->packets[0][1], 0xD6);
  for (DWORD t : sink->threads) EXPECT_EQ(t, GetCurrentThreadId());
  // A later query gets no second answer.
  size_t before = sink->packets.size();
  bus.SendPcNodeQuery();
  ASSERT_TRUE(PumpUntil([&] { return sink->packets.size() > before; }, 3000));
  PumpFor(200);
  EXPECT_EQ(CountReceived(answer), 1u);
  for (int i = 0; i < 30; ++i) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u);
}

TEST_F(SerialLinkTest, ShutDownWhileTheNetworkKeepsTalkingEndsCleanly) {
  bus.SetAutoPcNodeQuery(false);
  bus.Start();
  ASSERT_TRUE(Start());
  m_app->SetSettingsController(new UiSink);
  // Queries arrive while the program exits: the dispatch thread may be
  // handing one over to this thread when the link is stopped.
  std::atomic<bool> talking{true};
  std::thread chatter([&] {
    while (talking) {
      bus.SendPcNodeQuery();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  PumpFor(100);
  EXPECT_EQ(Stop(), 0);
  talking = false;
  chatter.join();
}

}  // namespace
