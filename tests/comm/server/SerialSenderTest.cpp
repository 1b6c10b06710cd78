// The sender over the direct serial link: the transport layer completes each
// request on the wire, and the simulated network's devices answer it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "comm/VarnetPacketSender.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/DeviceInfo.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps a copy of each record for the test's thread, which sleeps in WaitFor while the records
// come in on another one. The mutex guards the list between the two.
struct Collector : IClientEventSinkPrimitiveListener {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<VarnetRawPacket> records;
  void OnRawPacket(VarnetRawPacket* p) override {
    std::lock_guard g(lock);
    records.push_back(*p);
    changed.notify_all();
  }
  // Looks through all records kept so far, so one that came before the call counts as well. match
  // runs with the lock held and must not take it again. The result is false when ms pass without a
  // match.
  bool WaitFor(const std::function<bool(const VarnetRawPacket&)>& match, int ms = 3000) {
    std::unique_lock g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(ms), [&] {
      for (const auto& r : records)
        if (match(r)) return true;
      return false;
    });
  }
};

class SerialSender : public ::testing::Test {
 protected:
  // The tests create their CVarnet after this has run, so the options, the running bus and
  // KESTRUNE_COM1 are in place before the port is opened.
  void SetUp() override {
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    // Stored before the first assertion, because gtest runs TearDown even when SetUp fails.
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_profile.WriteProfileInt("Options", "SerialPort", 1);
    m_profile.WriteProfileInt("Options", "Baud", 57600);
    // Comes back on the wire as bytes 4 and 5 of a Varnet2 packet, high byte first: 0x01, 0x02.
    m_profile.WriteProfileInt("Options", "BoxNumber", 0x0102);
    m_profile.WriteProfileInt("Options", "TxMsgDelay", 5);
    ASSERT_TRUE(m_bus.IsValid());
    m_bus.SetAutoPcNodeQuery(false);
    // The same code and box as the device the first test asks, so that its requests find someone
    // to answer.
    m_bus.AddDevice(0x11, 0x22);
    m_bus.Start();
    setenv("KESTRUNE_COM1", m_bus.SlavePath().c_str(), 1);
  }
  // The profile, the variable and the store folder hold for the whole process. They are given up
  // here, while m_profile and m_dir still exist, so that nothing later points to a destroyed
  // member.
  void TearDown() override {
    m_bus.Stop();
    unsetenv("KESTRUNE_COM1");
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
  varnetsim::SimBus m_bus;
};

TEST_F(SerialSender, RequestsAreCompletedOnTheWireAndAnswered) {
  ScriptedMessageBox boxes;
  // Each object is given a pointer to the one before it, so the order of declaration matters: the
  // sender goes first, then the link, then the listener.
  Collector listener;
  CVarnet varnet(&listener);
  ASSERT_TRUE(varnet.IsPortOpen()) << varnet.LastOpenError().GetString();
  CVarnetPacketSender sender(nullptr, nullptr, 0, &varnet);
  EXPECT_EQ(sender.GetConnection()->GetMode(), CSX32Connection::kSerial);
  EXPECT_FALSE(sender.HasServer());
  EXPECT_EQ(sender.GetServer(), nullptr);

  CDeviceInfo device;
  device.m_nDeviceCode = 0x11;
  device.m_nBox = 0x22;
  ASSERT_TRUE(sender.RequestFirmwareBuild(&device, 0));
  Bytes sent;
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& p) { return p.size() == 12 && p[2] == 0x80; }, 3000, &sent));
  // The transport layer puts in this system's source and box and the sums.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 10),
            (Bytes{0xAC, 0x02, 0x80, 0xD3, 0x01, 0x02, 0x11, 0x00, 0x22, 0x06}));
  // Works the sums out anew from the ten bytes before them. For the packet expected above they end
  // at t = 0x2D and s = 0x3D, and t goes out first.
  unsigned s = 0, t = 0;
  for (size_t i = 0; i < 10; ++i) {
    s = (s + sent[i]) & 0xFF;
    t = (t + s) & 0xFF;
  }
  EXPECT_EQ(sent[10], t);
  EXPECT_EQ(sent[11], s);
  // The answer carries 0x81 where the request had 0x80, and repeats the request's 0x06 in byte 9.
  ASSERT_TRUE(listener.WaitFor([](const VarnetRawPacket& r) {
    return r.flags == kPacketReceived && r.bytes[0] == 0xAC && r.bytes[2] == 0x81 && r.bytes[9] == 0x06;
  }));

  // The Varnet1 form of the version request, with its checksum byte.
  sender.SetVarnet2Mode(false);
  ASSERT_TRUE(sender.RequestDeviceVersion(&device, 0));
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& p) { return p.size() == 8 && p[3] == 0x80; }, 3000, &sent));
  // Varnet1 has one checksum byte, which brings the low byte of the total to 0: 0x5C + 0x11 + 0x22
  // + 0x80 = 0x10F, and 0xF1 more makes 0x200.
  EXPECT_EQ(sent, (Bytes{0x5C, 0x11, 0x22, 0x80, 0x00, 0x00, 0x00, 0xF1}));
  ASSERT_TRUE(listener.WaitFor([](const VarnetRawPacket& r) { return r.receivedCount == 8 && r.bytes[0] == 0x5C; }));

  // Requests of the server path go nowhere on the serial link.
  EXPECT_FALSE(sender.RequestChannelJoins(0x11, 0x22, 1, 2, nullptr, 0));
  // Refused calls return false quietly; the count of boxes below covers both.
  EXPECT_FALSE(sender.LockPanel(1, 2, 1));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SerialSender, EveryBuilderFamilyLeavesTheWireWithGoodSums) {
  ScriptedMessageBox boxes;
  Collector listener;
  CVarnet varnet(&listener);
  ASSERT_TRUE(varnet.IsPortOpen()) << varnet.LastOpenError().GetString();
  CVarnetPacketSender sender(nullptr, nullptr, 0, &varnet);
  // 111 joins fill a packet up to 128 bytes, the longest there is (n=31).
  static const int joins[111] = {};
  ASSERT_TRUE(sender.SetChannelJoins(0x30, 0x0405, 1, 111, joins, 2));
  ASSERT_TRUE(sender.Panic(0x0102, 0x33, 0x0506, 2));
  ASSERT_TRUE(sender.SetPhysicalChannelLevel(0x30, 0x0405, 2, 0x40, 2));
  Bytes p;
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& b) { return b.size() == 128; }, 3000, &p));
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& b) { return b.size() == 16 && b[2] == 0x54; }, 3000, &p));
  EXPECT_EQ(p[3], 0xD3);
  ASSERT_TRUE(m_bus.WaitForReceived([](const Bytes& b) { return b.size() == 20 && b[2] == 0xA0; }, 3000, &p));
  // The three waits above make sure that the packets of all three calls are in this list. Varnet1
  // packets are passed over, having no pair of sums.
  for (const Bytes& b : m_bus.Received()) {
    if (b[0] != 0xAC) continue;
    unsigned s = 0, t = 0;
    for (size_t i = 0; i + 2 < b.size(); ++i) {
      s = (s + b[i]) & 0xFF;
      t = (t + s) & 0xFF;
    }
    EXPECT_EQ(b[b.size() - 2], t);
    EXPECT_EQ(b[b.size() - 1], s);
    EXPECT_EQ(b[4], 0x01);
    EXPECT_EQ(b[5], 0x02);
  }
}

}  // namespace
