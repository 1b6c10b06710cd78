// The simulated devices as a live network: what they send on their own
// (their sign-ons when they start, when the program joins, after a reset),
// and the state folder that keeps what they store between runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDimmer.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimIRDevice.h"
#include "tools/varnet-sim/SimServedNetwork.h"
#include "tools/varnet-sim/SimStateFolder.h"

using namespace varnetsim;
namespace fs = std::filesystem;

namespace {

// Every whole packet that arrives on a file descriptor within the time, cut
// as the program's receiver cuts them.
std::vector<Bytes> ReadPackets(int fd, std::size_t wanted, int timeoutMs) {
  std::vector<Bytes> packets;
  Framer framer([&](const Bytes& p) { packets.push_back(p); }, [](std::uint8_t) {});
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (packets.size() < wanted) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    std::uint8_t buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) framer.Feed(buf, static_cast<std::size_t>(n));
  }
  return packets;
}

// The packets that come, waiting as long as they take (a busy machine delays
// them) until as many as expected came, then a moment more for any that
// should not come.
std::vector<Bytes> ReadExpected(int fd, std::size_t expected) {
  std::vector<Bytes> packets = ReadPackets(fd, expected, 30000);
  for (Bytes& more : ReadPackets(fd, 1, 200)) packets.push_back(std::move(more));
  return packets;
}

Bytes V1SignOn(std::uint8_t code, std::uint8_t box, std::uint16_t version, std::uint8_t status) {
  return MakeV1({0x5C, code, box, 0x00, static_cast<std::uint8_t>(version >> 8),
                 static_cast<std::uint8_t>(version), status});
}

const Bytes kProgramSignOn = MakeV1({0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12});
const Bytes kPcNodeQuery = MakeV1({0x5C, 0xD6, 0x00, 0x80, 0x00, 0x00, 0x00});

}  // namespace

TEST(SimSignOn, DevicesSignOnAsTheyStart) {
  SimFlashDevice panel(207, 2);
  panel.boards[0].version = 0x0213;
  SimFlashDevice bigBox(207, 300);
  bigBox.boards[0].version = 0x0213;
  bigBox.boards[0].hardwareId = 5;
  SimFlashDevice oldBigBox(120, 300, false);
  oldBigBox.boards[0].version = 0x0105;
  SimFlashDevice off(207, 4);
  off.faults.switchedOff = true;
  SimDimmer dimmer(112, 3);
  SimDimmer silentDimmer(112, 4);
  silentDimmer.Set(0, 3, 0, 0);  // its sign-on is disabled

  const Bytes bigBoxSignOn = MakeV2(0x81, 207, 300, 0, 0, {1, 0, 5, 0x02, 0x13, 31, 31, 0, 0});
  const Bytes bigBoxReset = MakeV2(0x81, 207, 300, 0, 0, {0, 0, 5, 0x02, 0x13, 31, 31, 0, 0});
  struct Case {
    const char* name;
    SimDevice& device;
    bool afterReset;
    std::vector<Bytes> expected;
  } cases[] = {
      {"switched on", panel, false, {V1SignOn(207, 2, 0x0213, 0x00)}},
      {"after a reset, the reset bit", panel, true, {V1SignOn(207, 2, 0x0213, 0x80)}},
      {"a box beyond a byte, Varnet2", bigBox, false, {bigBoxSignOn}},
      {"a box beyond a byte, reset", bigBox, true, {bigBoxReset}},
      {"a Varnet1 device gives the box's low byte",
       oldBigBox,
       false,
       {V1SignOn(120, 300 & 0xFF, 0x0105, 0x00)}},
      {"switched off", off, false, {}},
      {"a dimmer", dimmer, false, {V1SignOn(112, 3, 0x0100, 0x00)}},
      {"a dimmer whose sign-on is disabled", silentDimmer, false, {}},
  };
  for (Case& c : cases) EXPECT_EQ(c.device.SignOn(c.afterReset), c.expected) << c.name;
  EXPECT_EQ(panel.signOns, 2);
  EXPECT_EQ(off.signOns, 0);
}

// The program joins over the serial line with its sign-on: the network asks
// for the PC node and every device signs on.
TEST(SimSignOn, TheDevicesSignOnWhenTheProgramJoinsTheSerialLine) {
  for (bool signOnAtJoin : {true, false}) {
    SimBus bus;
    ASSERT_TRUE(bus.IsValid());
    bus.AddDevice(std::make_unique<SimFlashDevice>(207, 2));
    bus.AddDevice(std::make_unique<SimIRDevice>(1));
    bus.SetSignOnAtJoin(signOnAtJoin);
    bus.Start();
    int port = open(bus.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    ASSERT_EQ(write(port, kProgramSignOn.data(), kProgramSignOn.size()),
              static_cast<ssize_t>(kProgramSignOn.size()));
    std::vector<Bytes> expected = {kPcNodeQuery};
    if (signOnAtJoin) {
      expected.push_back(V1SignOn(207, 2, 0x0100, 0));
      expected.push_back(V1SignOn(172, 1, 0x0100, 0));
    }
    EXPECT_EQ(ReadExpected(port, expected.size()), expected) << signOnAtJoin;
    // The technician switches the panel off and on: it alone signs on.
    EXPECT_EQ(bus.PowerCycle(207, 2), 1);
    EXPECT_EQ(ReadExpected(port, 1), std::vector<Bytes>{V1SignOn(207, 2, 0x0100, 0)});
    EXPECT_EQ(bus.PowerCycle(207, 9), 0);
    close(port);
    bus.Stop();
  }
}

// A client of the communications server joins when it asks for events.
TEST(SimSignOn, TheDevicesSignOnWhenAClientOfTheServerAsksForEvents) {
  TempDir dir;
  const std::string path = std::string(dir.Path().GetString()) + "/server.sock";
  // Before the network: its thread uses them until it is stopped, however the test ends.
  std::vector<Bytes> delivered;
  std::mutex lock;
  SimServedNetwork network(path);
  network.KeepReceived(false);
  network.AddDevice(std::make_unique<SimFlashDevice>(207, 2));
  network.AddDevice(std::make_unique<SimFlashDevice>(243, 5));
  network.onDelivered = [&](const Bytes& p) {
    std::lock_guard<std::mutex> guard(lock);
    delivered.push_back(p);
  };
  ASSERT_TRUE(network.Start());
  int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  auto frame = [&](std::uint8_t type, const Bytes& payload) {
    Bytes f{type, static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8)};
    f.insert(f.end(), payload.begin(), payload.end());
    ASSERT_EQ(write(client, f.data(), f.size()), static_cast<ssize_t>(f.size()));
  };
  auto waitFor = [&](std::size_t count) {
    // Bounded only against a network that never delivers: a busy machine takes its time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (delivered.size() >= count) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  frame(0x01, {1, 0});  // hello
  frame(0x04, {});      // advise: the client takes events from now on
  ASSERT_TRUE(waitFor(2));
  frame(0x04, {});  // asked again: no second join
  EXPECT_EQ(network.PowerCycle(243, 5), 1);
  ASSERT_TRUE(waitFor(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(delivered, (std::vector<Bytes>{V1SignOn(207, 2, 0x0100, 0), V1SignOn(243, 5, 0x0100, 0),
                                             V1SignOn(243, 5, 0x0100, 0)}));
  }
  close(client);
  network.Stop();
}

// Switched off and on, a device forgets the transfer it was in and keeps its files.
TEST(SimSignOn, APowerCycleEndsTransfersAndKeepsTheFiles) {
  SimFlashDevice panel(207, 2);
  panel.files["PAGE0001PAG_"] = Bytes(300, 7);
  Bytes open = MakeV2(0x90, 0xD1, 1, 207, 2, [] {
    Bytes body(21, 0);
    body[0] = 0x11;
    body[1] = 0xFF;
    body[2] = 0x1E;
    body[8] = 12;
    std::memcpy(body.data() + 9, "PAGE0001PAG_", 12);
    return body;
  }());
  auto reply = panel.Answer(open);
  ASSERT_EQ(reply.size(), 1u);
  ASSERT_EQ(reply[0][9], 1);  // the device sends the file
  const std::uint8_t handle = reply[0][10];
  const Bytes firstBlock = MakeV2(0x92, 0xD1, 1, 207, 2, {handle, 0, 1, 0, 0});
  EXPECT_EQ(panel.Answer(firstBlock).size(), 1u);
  EXPECT_EQ(panel.PowerCycle(), std::vector<Bytes>{V1SignOn(207, 2, 0x0100, 0)});
  EXPECT_TRUE(panel.Answer(firstBlock).empty()) << "the transfer did not survive";
  EXPECT_EQ(panel.files.at("PAGE0001PAG_"), Bytes(300, 7));
}

TEST(SimStateFolder, NamesOfFlashFilesBecomeFileNamesAndBack) {
  struct Case {
    std::string flash;
    std::string file;
  } cases[] = {
      {"PAGE0001PAG_", "PAGE0001PAG_"},
      {"default.qds", "default.qds"},
      {".hidden", "%2Ehidden"},
      {"a/b c", "a%2Fb%20c"},
      {"..", "%2E."},
      {"100%", "100%25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SimStateFolder::EncodeName(c.flash), c.file) << c.flash;
    std::string back;
    EXPECT_TRUE(SimStateFolder::DecodeName(c.file, &back)) << c.file;
    EXPECT_EQ(back, c.flash);
  }
  // What no flash name becomes: a file left half-written, a bad escape, a name too long.
  for (const char* stray : {"PAGE0001PAG_~", "%2", "%zz", "lock~", "ABCDEFGHIJKLM", ""}) {
    std::string back;
    EXPECT_FALSE(SimStateFolder::DecodeName(stray, &back)) << stray;
  }
}

TEST(SimStateFolder, KeepsWhatADeviceStoresFromOneRunToTheNext) {
  TempDir dir;
  const std::string root = std::string(dir.Path().GetString()) + "/network";
  {
    SimStateFolder state(root);
    SimFlashDevice panel(207, 2);
    EXPECT_FALSE(state.Load(panel)) << "a new folder holds nothing";
    panel.files["PAGE0001PAG_"] = Bytes{1, 2, 3};
    panel.files["a/b c"] = Bytes{4};
    panel.files["gone"] = Bytes{5};
    panel.eeprom[0][100] = 0xAB;
    panel.eeprom[3][5] = 0xCD;
    panel.firmwareSlot = Bytes{'B', 2, 9};
    panel.boards[0].version = 0x0231;
    panel.boards[0].build = 12;
    panel.bootLoaderReady = true;
    std::string error;
    ASSERT_TRUE(state.Save(panel, &error)) << error;
    panel.files.erase("gone");  // deleted on the device: gone from the folder too
    ASSERT_TRUE(state.Save(panel, &error)) << error;
  }
  SimStateFolder state(root);
  SimFlashDevice panel(207, 2);
  panel.files["not kept"] = Bytes{9};
  ASSERT_TRUE(state.Load(panel));
  EXPECT_EQ(panel.files, (std::map<std::string, Bytes>{{"PAGE0001PAG_", {1, 2, 3}}, {"a/b c", {4}}}));
  EXPECT_EQ(panel.eeprom[0][100], 0xAB);
  EXPECT_EQ(panel.eeprom[3][5], 0xCD);
  EXPECT_EQ(panel.eeprom[0].size(), SimFlashDevice::EepromSize(207, 0));
  EXPECT_EQ(panel.firmwareSlot, (Bytes{'B', 2, 9}));
  EXPECT_EQ(panel.boards[0].version, 0x0231);
  EXPECT_EQ(panel.boards[0].build, 12);
  EXPECT_TRUE(panel.bootLoaderReady);
  SimFlashDevice other(207, 3);
  EXPECT_FALSE(state.Load(other)) << "another box is another device";
}

TEST(SimStateFolder, StoredPiecesThatDoNotFitAreTakenAsFarAsTheyGo) {
  TempDir dir;
  const fs::path device = fs::path(dir.Path().GetString()) / "207-2";
  fs::create_directories(device / "files");
  std::ofstream(device / "eeprom0", std::ios::binary)
      << std::string(9000, 'x');                                // larger than the panel's 8 KB
  std::ofstream(device / "eeprom1", std::ios::binary) << "yz";  // shorter
  std::ofstream(device / "identity")
      << "board 0 version 1ffff build 3\nboard 9 version 0200 build 1\nnonsense\n";
  std::ofstream(device / "files" / "PAGE0001PAG_~") << "half";  // a write that was cut off
  SimStateFolder state(dir.Path().GetString());
  SimFlashDevice panel(207, 2);
  const Bytes eeprom1 = panel.eeprom[1];
  ASSERT_TRUE(state.Load(panel));
  EXPECT_EQ(panel.eeprom[0], Bytes(8192, 'x'));
  EXPECT_EQ(panel.eeprom[1][0], 'y');
  EXPECT_EQ(panel.eeprom[1][1], 'z');
  EXPECT_EQ(panel.eeprom[1][2], eeprom1[2]);
  EXPECT_EQ(panel.boards[0].version, 0x0100) << "a version beyond 16 bits is no version";
  EXPECT_TRUE(panel.files.empty());
}

TEST(SimStateFolder, OneNetworkAtATimeAndAFreshStartForgetsTheDevicesOnly) {
  TempDir dir;
  const std::string root = dir.Path().GetString();
  SimStateFolder first(root);
  std::string error;
  ASSERT_TRUE(first.Lock(&error)) << error;
  SimStateFolder second(root);
  EXPECT_FALSE(second.Lock(&error));
  EXPECT_NE(error.find("pid " + std::to_string(getpid())), std::string::npos) << error;

  SimFlashDevice panel(207, 2);
  ASSERT_TRUE(first.Save(panel, &error)) << error;
  std::ofstream(fs::path(root) / "varnet-sim.log") << "kept";
  ASSERT_TRUE(first.Clear(&error)) << error;
  EXPECT_FALSE(first.Has(207, 2));
  EXPECT_TRUE(fs::exists(fs::path(root) / "varnet-sim.log"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "lock"));
  // A cleared device is written whole again, not only what changed since.
  panel.files["x"] = Bytes{1};
  ASSERT_TRUE(first.Save(panel, &error)) << error;
  EXPECT_TRUE(fs::exists(fs::path(root) / "207-2" / "eeprom0"));
}
