// The server link over its socket against the communications server end in
// the same process, with simulated devices answering behind the server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "comm/ClientEventSinkPrimitive.h"
#include "comm/VarnetPacketSender.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerSocketClient.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "project/DeviceInfo.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimDevice.h"
#include "tools/varnet-sim/server/CommsServer.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// Runs this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

bool Varnet2SumsOk(const Bytes& p) {
  if (p.size() < 12 || p.size() != 4u * p[1] + 4u) return false;
  unsigned s = 0, t = 0;
  for (size_t i = 0; i + 2 < p.size(); ++i) {
    s = (s + p[i]) & 0xFF;
    t = (t + s) & 0xFF;
  }
  return p[p.size() - 2] == t && p[p.size() - 1] == s;
}

bool Varnet1SumOk(const Bytes& p) {
  unsigned sum = 0;
  for (BYTE b : p) sum += b;
  return p.size() == 8 && (sum & 0xFF) == 0;
}

struct Listener : IClientEventSinkPrimitiveListener {
  std::vector<VarnetRawPacket> records;
  std::vector<DWORD> threads;
  void OnRawPacket(VarnetRawPacket* p) override {
    records.push_back(*p);
    threads.push_back(GetCurrentThreadId());
  }
};

// Stops the server when it goes out of scope, and so waits until the
// server's thread has left its handlers: a handler that uses a test's locals
// runs on that thread, which would otherwise go on (and may be inside the
// handler) after the locals are gone. Declared right after those locals;
// `release` first lets a handler that is held return.
class StopServerOnExit {
 public:
  explicit StopServerOnExit(varnetsim::CommsServer& server, std::function<void()> release = {})
      : m_server(server), m_release(std::move(release)) {}
  ~StopServerOnExit() {
    if (m_release) m_release();
    m_server.Stop();
  }
  StopServerOnExit(const StopServerOnExit&) = delete;
  StopServerOnExit& operator=(const StopServerOnExit&) = delete;

 private:
  varnetsim::CommsServer& m_server;
  std::function<void()> m_release;
};

// The server with a device behind it: every packet a client sends is
// recorded and offered to the device, whose answers go out as events.
class ServerLink : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.File("server.sock").str();
    setenv("KESTRUNE_SERVER", m_path.c_str(), 1);
    m_server = std::make_unique<varnetsim::CommsServer>(m_path);
    m_server->SetPacketHandler([this](int clientId, const std::vector<std::uint8_t>& packet) {
      {
        std::lock_guard lock(m_lock);
        m_packets.push_back(packet);
        m_clients.push_back(clientId);
      }
      m_changed.notify_all();
      for (const auto& reply : m_device.Answer(packet)) m_server->Deliver(reply.data(), reply.size());
    });
    m_server->SetRequestHandler([this](const varnetsim::ServerRequest& request) {
      std::lock_guard lock(m_lock);
      m_requests.push_back(request);
      return m_reply;
    });
    std::string error;
    ASSERT_TRUE(m_server->Start(&error)) << error;
  }
  void TearDown() override {
    // The handlers use the fixture and reach the server through m_server,
    // which is null while the server is being destroyed: the server's thread
    // is out of them before anything goes.
    if (m_server) m_server->Stop();
    m_server.reset();
    unsetenv("KESTRUNE_SERVER");
  }
  std::vector<Bytes> Packets() {
    std::lock_guard lock(m_lock);
    return m_packets;
  }
  bool WaitForPackets(size_t count, int ms = 3000) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_packets.size() >= count; });
  }

  TempDir m_dir;
  std::string m_path;
  std::unique_ptr<varnetsim::CommsServer> m_server;
  varnetsim::SimDevice m_device{0x11, 0x22};
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Bytes> m_packets;
  std::vector<int> m_clients;
  std::vector<varnetsim::ServerRequest> m_requests;
  varnetsim::ServerReply m_reply;
};

TEST_F(ServerLink, EachClientGetsItsOwnId) {
  HRESULT error = S_OK;
  CString text;
  auto first = CreateServerInstance(kOutsideServerClass, &error, &text);
  ASSERT_TRUE(first) << text.GetString();
  auto second = CreateServerInstance(kOutsideServerClass, &error, &text);
  ASSERT_TRUE(second);
  LONG a = 0, b = 0;
  EXPECT_EQ(first->GetClientId(&a), S_OK);
  EXPECT_EQ(second->GetClientId(&b), S_OK);
  EXPECT_NE(a, b);
  EXPECT_GT(a, 0);
  EXPECT_EQ(m_server->ClientCount(), 2u);
}

TEST_F(ServerLink, NoServerListeningShowsCouldNotConnectOnce) {
  m_server.reset();
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  CString text = boxes.Last().text;
  EXPECT_EQ(text.Left(36), "Could not connect to Sorvex32Server\n");
  EXPECT_NE(text.Find("No such file or directory"), -1) << text.GetString();
  EXPECT_EQ(sender.GetConnection()->GetMode(), CSX32Connection::kOwnServer);
  EXPECT_FALSE(sender.HasServer());
  EXPECT_EQ(sender.GetServer(), nullptr);
  EXPECT_FALSE(sender.LockPanel(1, 2, 0));
  BYTE p[128] = {0x5C};
  sender.SendPacket(p, 0);  // goes nowhere
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(ServerLink, PacketsArriveCompletedByTheServer) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last().text.GetString();
  ASSERT_TRUE(sender.HasServer());
  CDeviceInfo device;
  device.m_nDeviceCode = 0x11;
  device.m_nBox = 0x2233;
  static const int areas[] = {0x0203, 0x0506, 0x0809};
  EXPECT_TRUE(sender.RequestDeviceVersion(&device, 3));
  EXPECT_TRUE(sender.SetChannelAreas(0x11, 0x2233, 1, 3, areas, 2));
  sender.SetVarnet2Mode(false);
  EXPECT_TRUE(sender.SelectPreset(0x0102, 0x030405, 0x66, 0x0107));
  ASSERT_TRUE(WaitForPackets(3));
  auto packets = Packets();
  // The server completes the sums and leaves the source as built.
  EXPECT_EQ(Bytes(packets[0].begin(), packets[0].end() - 2), (Bytes{0xAC, 0x02, 0x80, 0xD3, 0x00, 0x01, 0x11, 0x22, 0x33, 0x61}));
  EXPECT_TRUE(Varnet2SumsOk(packets[0]));
  ASSERT_EQ(packets[1].size(), 24u);
  EXPECT_TRUE(Varnet2SumsOk(packets[1]));
  EXPECT_EQ(Bytes(packets[2].begin(), packets[2].end() - 1), (Bytes{0x1C, 0x02, 0x05, 0x0C, 0x04, 0x20, 0xFF}));
  EXPECT_TRUE(Varnet1SumOk(packets[2]));
  LONG id = 0;
  sender.GetConnection()->GetMain()->GetClientId(&id);
  EXPECT_EQ(sender.GetConnection()->GetClientId(), id);
  std::lock_guard lock(m_lock);
  for (int client : m_clients) EXPECT_EQ(client, id);
}

TEST_F(ServerLink, RequestMethodsReachTheServerWithTheirArguments) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  const LONG id = sender.GetConnection()->GetClientId();
  m_reply.out1 = 0x64;
  int level = -1;
  ASSERT_TRUE(sender.RequestChannelLevel(0x11, 0x2233, 5, &level, nullptr, 1));
  EXPECT_EQ(level, 0x64);
  ASSERT_TRUE(sender.RequestChannelJoins(0x11, 0x2233, 5, 7, nullptr, 0));
  ASSERT_TRUE(sender.SuspendMotion(0x0102, 0x33, 0x44, 0x0506, 1));
  EXPECT_TRUE(Packets().empty());
  std::lock_guard lock(m_lock);
  ASSERT_EQ(m_requests.size(), 3u);
  EXPECT_EQ(m_requests[0].method, 19);
  EXPECT_EQ(m_requests[0].args, (std::vector<std::int32_t>{id, 1, 0x11, 0x2233, 4}));
  EXPECT_EQ(m_requests[1].method, 25);
  EXPECT_EQ(m_requests[1].args, (std::vector<std::int32_t>{id, 2, 0x11, 0x2233, 4, 6}));
  EXPECT_EQ(m_requests[2].method, 78);
  EXPECT_EQ(m_requests[2].args, (std::vector<std::int32_t>{id, 1, 0x0102, 0x33, 0x44, 0x0506}));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ServerLink, ServerErrorsAreShownWithTheirText) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  m_reply.error = true;
  m_reply.errorCode = static_cast<std::int32_t>(0x80040201u);
  m_reply.text = "Device 17 does not answer.";
  m_reply.description = "timeout";
  EXPECT_FALSE(sender.Panic(1, 2, 3, 0));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Device 17 does not answer.");
  EXPECT_TRUE(sender.RequestChannelAreas(1, 2, 1, 2, nullptr, 0));
  EXPECT_EQ(boxes.Count(), 1u);
}

// A call made with the Varnet2 mode switched holds the mode lock: its
// server error is shown once the lock is given back (a box's loop runs the
// program's handlers, and other threads wait for the lock meanwhile).
TEST_F(ServerLink, AServerErrorInAModeScopeIsShownAfterTheModeLockIsGivenBack) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  m_reply.error = true;
  m_reply.errorCode = static_cast<std::int32_t>(0x80040201u);
  m_reply.text = "Device 17 does not answer.";
  {
    CVarnet2ModeScope outer(&sender, false);
    {
      CVarnet2ModeScope inner(&sender, false);
      EXPECT_FALSE(sender.Panic(1, 2, 3, 0));
    }
    EXPECT_EQ(boxes.Count(), 0u) << "shown with the lock held";
    EXPECT_FALSE(sender.Panic(1, 2, 3, 0));
  }
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last().text, "Device 17 does not answer.");
  EXPECT_TRUE(sender.IsVarnet2Mode());
  // Outside a scope the box comes at once.
  EXPECT_FALSE(sender.Panic(1, 2, 3, 0));
  EXPECT_EQ(boxes.Count(), 3u);
}

TEST_F(ServerLink, ARefusedSendIsFalseWithoutABox) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  m_server->SetSendResult(static_cast<std::int32_t>(0x80004005u));
  BYTE p[128] = {0x5C, 1};
  EXPECT_FALSE(sender.SendPacket(p, 0));
  m_server->SetSendResult(0);
  EXPECT_TRUE(sender.SendPacket(p, 0));
  // A lead value the server does not know is refused by it.
  EXPECT_FALSE(sender.SendPacket(p, 1));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ServerLink, DevicesAnswerThroughEventsOnTheAdvisingThread) {
  ScriptedMessageBox boxes;
  Listener listener;
  CClientEventSinkPrimitive sink(&listener);
  HRESULT error;
  CString text;
  auto main = CreateServerInstance(kOutsideServerClass, &error, &text);
  ASSERT_TRUE(main);
  DWORD cookie = 0;
  ASSERT_EQ(main->Advise(&sink, &cookie), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return m_server->AdvisedCount() == 1; }));
  LONG id = 0;
  main->GetClientId(&id);
  CVarnetPacketSender sender(main, main->GetSender(), id, nullptr);
  CDeviceInfo device;
  device.m_nDeviceCode = 0x11;
  device.m_nBox = 0x22;
  ASSERT_TRUE(sender.RequestSerialNumber(&device, 0));
  ASSERT_TRUE(WaitForPackets(1));
  // Nothing runs until this thread looks at its messages.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(listener.records.empty());
  ASSERT_TRUE(PumpUntil([&] { return listener.records.size() == 1; }));
  const VarnetRawPacket& reply = listener.records[0];
  EXPECT_EQ(reply.flags, kPacketReceived);
  EXPECT_EQ(reply.bytes[2], 0x81);
  EXPECT_EQ(reply.bytes[3], 0x11);
  EXPECT_EQ(reply.bytes[9], 0x0A);
  EXPECT_EQ(listener.threads[0], GetCurrentThreadId());

  // Varnet1 in, Varnet1 out.
  sender.SetVarnet2Mode(false);
  ASSERT_TRUE(sender.RequestDeviceVersion(&device, 0));
  ASSERT_TRUE(PumpUntil([&] { return listener.records.size() == 2; }));
  EXPECT_EQ(listener.records[1].receivedCount, 8u);
  EXPECT_EQ(listener.records[1].bytes[0], 0x5C);
  EXPECT_EQ(listener.records[1].flags, kPacketReceived);

  // Strings that are not packets never reach the listener; bad packets do, marked.
  m_server->DeliverString(std::u16string(131, u'\0'));
  m_server->DeliverString(u"\x0001\x005C");
  m_server->DeliverString(std::u16string());
  const std::uint8_t damaged[8] = {0x5C, 1, 2, 3, 4, 5, 6, 7};
  m_server->Deliver(damaged, 8);
  ASSERT_TRUE(PumpUntil([&] { return listener.records.size() == 3; }));
  EXPECT_EQ(listener.records[2].flags, kPacketBad | kPacketBadChecksum);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(listener.records.size(), 3u);

  EXPECT_EQ(main->Unadvise(cookie), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return m_server->AdvisedCount() == 0; }));
  m_server->Deliver(damaged, 8);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(listener.records.size(), 3u);
  EXPECT_EQ(boxes.Count(), 0u);
}

// Events come faster than the advising thread takes them: the queue of its
// calls holds its bound, the events past it are counted, and the count is
// told before the first event after them, in its place.
TEST_F(ServerLink, EventsPastTheBoundOfTheQueueAreCountedAndToldInTheirPlace) {
  struct Counting : IClientEventSinkPrimitiveListener {
    std::vector<long> seen;  // a record's number, or minus the count of records lost
    void OnRawPacket(VarnetRawPacket* p) override { seen.push_back(p->bytes[1] | p->bytes[2] << 8 | p->bytes[3] << 16); }
    void OnRecordsLost(unsigned long count, const SYSTEMTIME&) override { seen.push_back(-static_cast<long>(count)); }
  };
  ScriptedMessageBox boxes;
  Counting listener;
  CClientEventSinkPrimitive sink(&listener);
  HRESULT error;
  CString text;
  auto main = CreateServerInstance(kOutsideServerClass, &error, &text);
  ASSERT_TRUE(main);
  DWORD cookie = 0;
  ASSERT_EQ(main->Advise(&sink, &cookie), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return m_server->AdvisedCount() == 1; }));
  auto deliver = [&](long number) {
    const std::uint8_t packet[8] = {0x1C, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                                    static_cast<std::uint8_t>(number >> 16), 0, 0, 0, 0};
    m_server->Deliver(packet, 8);
  };
  const long limit = static_cast<long>(CApartmentQueue::kCallLimit);
  for (long i = 0; i < limit + 50; ++i) deliver(i);
  // The answer comes after every event sent before it: the link has read them all.
  LONG id = 0;
  ASSERT_EQ(main->GetClientId(&id), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return listener.seen.size() == static_cast<size_t>(limit); }));
  deliver(900000);
  ASSERT_TRUE(PumpUntil([&] { return listener.seen.size() == static_cast<size_t>(limit) + 2; }));
  for (long i = 0; i < limit; ++i) ASSERT_EQ(listener.seen[static_cast<size_t>(i)], i);
  EXPECT_EQ(listener.seen[static_cast<size_t>(limit)], -50);
  EXPECT_EQ(listener.seen[static_cast<size_t>(limit) + 1], 900000);
  EXPECT_EQ(main->Unadvise(cookie), S_OK);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ServerLink, AVanishingServerTurnsIntoErrorsNotHangs) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  CDeviceInfo device;
  device.m_nDeviceCode = 0x11;
  device.m_nBox = 0x22;
  ASSERT_TRUE(sender.RequestDeviceVersion(&device, 0));
  m_server->Stop();
  auto start = Clock::now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(sender.RequestDeviceVersion(&device, 0));
    EXPECT_FALSE(sender.LockPanel(1, 2, 0));
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // One box says what happened and what to do; the sends after it fail quietly.
  ASSERT_EQ(boxes.Count(), 1u);
  const std::string text = boxes.Last().text.str();
  EXPECT_EQ(text.rfind("The communications server closed the connection.\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("Sorvex32Server (" + m_path + ")"), std::string::npos) << text;
  EXPECT_NE(text.find("again to connect to the server"), std::string::npos) << text;
}

// A server that takes a packet and does not answer for a while: the send
// gives up after its time-out and the silence is told in one box; the sends
// and requests after it fail at once instead of each waiting out the
// time-out again, without a box of their own. The link is not over: once the
// server answers again (its late answer to the call that timed out), the next
// send goes through, and a later silence is told again.
TEST_F(ServerLink, AServerThatStopsAnsweringIsToldOnceAndAskedAgainWhenItAnswers) {
  ScriptedMessageBox boxes;
  std::atomic<bool> hung{false};
  std::atomic<int> takenWhileHung{0};
  std::atomic<int> taken{0};
  m_server->SetPacketHandler([&](int, const std::vector<std::uint8_t>&) {
    ++taken;
    if (hung.load()) ++takenWhileHung;
    while (hung.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  StopServerOnExit stop(*m_server, [&] { hung = false; });
  HRESULT error = S_OK;
  CString text;
  auto client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 300);
  ASSERT_TRUE(client) << text.GetString();
  LONG id = 0;
  ASSERT_EQ(client->GetClientId(&id), S_OK);
  CVarnetPacketSender sender(client, client->GetSender(), id, nullptr);
  BYTE p[128] = {0x5C, 1};
  ASSERT_TRUE(sender.SendPacket(p, 0));
  EXPECT_FALSE(sender.GetConnection()->IsLost());
  hung = true;
  EXPECT_FALSE(sender.SendPacket(p, 0));
  // Asked no more while it keeps silent: nothing after the timed-out send
  // reaches the server. Failing at once, the ten calls take far less than the
  // 3 s their time-outs would: the bound is half that, so that a busy
  // machine's delays never reach it.
  const auto start = Clock::now();
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(sender.SendPacket(p, 0));
    EXPECT_FALSE(sender.LockPanel(1, 2, 0));
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(takenWhileHung.load(), 1);
  PumpUntil([&] { return boxes.Count() > 1; }, 200);
  ASSERT_EQ(boxes.Count(), 1u);
  const std::string told = boxes.Last().text.str();
  EXPECT_EQ(told.rfind("The communications server did not answer in time.\n\n", 0), 0u) << told;
  EXPECT_NE(told.find(m_path), std::string::npos) << told;
  EXPECT_NE(told.find("The next command asks the server again."), std::string::npos) << told;
  EXPECT_EQ(told.find("again to connect"), std::string::npos) << told;
  EXPECT_EQ(sender.GetConnection()->LinkProblem(), "the communications server did not answer in time");
  EXPECT_FALSE(sender.GetConnection()->IsLost());
  EXPECT_EQ(sender.GetConnection()->LossReports(), 1);
  // The server answers again: the late answer comes, and the next send and
  // request go through, with no word.
  const int before = taken.load();
  hung = false;
  ASSERT_TRUE(PumpUntil([&] { return sender.SendPacket(p, 0); }, 10000));
  EXPECT_TRUE(sender.LockPanel(1, 2, 0));
  EXPECT_GT(taken.load(), before);
  EXPECT_EQ(sender.GetConnection()->LinkProblem(), "");
  // A later silence is a new one, told again.
  hung = true;
  EXPECT_FALSE(sender.SendPacket(p, 0));
  PumpUntil([&] { return boxes.Count() > 1; }, 3000);
  EXPECT_EQ(boxes.Count(), 2u);
  hung = false;
}

// A server that sends what is not a frame of its protocol has not closed the
// connection: the box says what came, and that the program gave the
// connection up.
TEST_F(ServerLink, DataThatAreNotOfTheProtocolAreNamedAsSuch) {
  m_server.reset();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  struct Garbage {
    const char* what;
    std::vector<BYTE> frame;
    const char* named;
  } cases[] = {
      {"a frame longer than any", {0x84, 0xFF, 0xFF, 1, 2, 3}, "a frame of type 0x84 announcing 65535 bytes"},
      {"an answer too short for its fields", {0x82, 0x02, 0x00, 1, 0}, "a frame of type 0x82 whose 2 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedMessageBox boxes;
    std::thread server([&] {
      int peer = accept(fd, nullptr, nullptr);
      if (peer < 0) return;
      BYTE hello[5];
      if (recv(peer, hello, sizeof hello, MSG_WAITALL) == sizeof hello) {
        const BYTE welcome[] = {0x81, 6, 0, 1, 0, 7, 0, 0, 0};
        send(peer, welcome, sizeof welcome, MSG_NOSIGNAL);
        send(peer, c.frame.data(), c.frame.size(), MSG_NOSIGNAL);
        // Held open: the program, not this end, ends the connection.
        BYTE rest[64];
        while (recv(peer, rest, sizeof rest, 0) > 0) {
        }
      }
      close(peer);
    });
    HRESULT error = S_OK;
    CString text;
    auto client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 2000);
    if (client) {
      CVarnetPacketSender sender(client, client->GetSender(), 7, nullptr);
      BYTE p[128] = {0x5C, 1};
      ASSERT_TRUE(PumpUntil([&] { return !client->IsConnected(); }, 10000));
      EXPECT_FALSE(sender.SendPacket(p, 0));
      ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }));
      const std::string told = boxes.Last().text.str();
      EXPECT_EQ(told.rfind("The communications server sent data that are not of its protocol (", 0), 0u) << told;
      EXPECT_NE(told.find(c.named), std::string::npos) << told;
      EXPECT_EQ(told.find("closed the connection"), std::string::npos) << told;
      EXPECT_TRUE(sender.GetConnection()->IsLost());
    } else {
      ADD_FAILURE() << text.GetString();
    }
    client.reset();
    server.join();
  }
  close(fd);
  unlink(m_path.c_str());
}

TEST_F(ServerLink, DroppedClientsGetErrorsWhileTheServerListensOn) {
  ScriptedMessageBox boxes;
  CVarnetPacketSender sender(nullptr, nullptr, 0, nullptr);
  BYTE p[128] = {0x5C, 1};
  ASSERT_TRUE(sender.SendPacket(p, 0));
  m_server->DropClients();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(sender.SendPacket(p, 0));
  EXPECT_EQ(boxes.Count(), 1u);
  // A new connection works again.
  CVarnetPacketSender again(nullptr, nullptr, 0, nullptr);
  EXPECT_TRUE(again.SendPacket(p, 0));
  EXPECT_EQ(boxes.Count(), 1u);
}

// The server answers the first call only once the test lets it, after the
// call gave up: the call can only have ended by its time-out, however long a
// busy machine takes.
TEST_F(ServerLink, ASilentServerTimesOut) {
  std::atomic<bool> answer{false};
  std::atomic<int> calls{0};
  m_server->SetRequestHandler([&](const varnetsim::ServerRequest&) {
    if (++calls == 1)
      while (!answer.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return varnetsim::ServerReply();
  });
  StopServerOnExit stop(*m_server, [&] { answer = true; });
  HRESULT error;
  CString text;
  auto client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 1000);
  ASSERT_TRUE(client) << text.GetString();
  client->SetCallTimeout(100);
  try {
    client->Request(84, {1, 1, 2, 3}, nullptr, nullptr);
    FAIL() << "no error";
  } catch (const CServerError& e) {
    EXPECT_EQ(e.Error(), RPC_E_TIMEOUT);
  }
  EXPECT_TRUE(client->IsStalled());
  answer = true;
  // The late answer is thrown away, and ends the stall; the next call gets its own.
  ASSERT_TRUE(PumpUntil([&] { return !client->IsStalled(); }, 10000));
  client->SetCallTimeout(30000);
  EXPECT_EQ(client->Request(84, {1, 1, 2, 3}, nullptr, nullptr), S_OK);
  EXPECT_EQ(calls.load(), 2);
}

// A server that drops a call and then says nothing: the calls of the same
// command fail at once without reaching it, the next command (a press of the
// user's since) asks it again and gets its own answer even when the late
// answer to the dropped call comes first, and a silence met again in a later
// command is told again.
TEST_F(ServerLink, TheNextCommandAsksASilentServerAgain) {
  m_server.reset();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  std::atomic<int> calls{0};
  // The server: drops the first and the fourth call; answers the second with
  // the late answer to the first before its own.
  std::thread server([&] {
    int peer = accept(fd, nullptr, nullptr);
    if (peer < 0) return;
    auto answer = [&](DWORD seq, LONG result, LONG out1) {
      BYTE frame[19] = {0x82, 16, 0};
      const DWORD fields[] = {seq, static_cast<DWORD>(result), static_cast<DWORD>(out1), 0};
      for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 4; ++i) frame[3 + 4 * f + i] = static_cast<BYTE>(fields[f] >> (8 * i));
      send(peer, frame, sizeof frame, MSG_NOSIGNAL);
    };
    BYTE hello[5];
    if (recv(peer, hello, sizeof hello, MSG_WAITALL) == sizeof hello) {
      const BYTE welcome[] = {0x81, 6, 0, 1, 0, 7, 0, 0, 0};
      send(peer, welcome, sizeof welcome, MSG_NOSIGNAL);
      DWORD dropped = 0;
      for (;;) {
        BYTE head[3];
        if (recv(peer, head, sizeof head, MSG_WAITALL) != sizeof head) break;
        std::vector<BYTE> payload(static_cast<size_t>(head[1] | (head[2] << 8)));
        if (!payload.empty() &&
            recv(peer, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size()))
          break;
        if ((head[0] != 0x02 && head[0] != 0x03) || payload.size() < 4) continue;
        const DWORD seq = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<DWORD>(payload[3]) << 24);
        const int call = ++calls;
        if (call == 1 || call == 4) {
          dropped = seq;
          continue;
        }
        if (call == 2) answer(dropped, static_cast<LONG>(E_FAIL), 111);
        answer(seq, S_OK, 200 + call);
      }
    }
    close(peer);
  });
  ScriptedMessageBox boxes;
  HRESULT error = S_OK;
  CString text;
  auto client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 2000);
  if (client) {
    CVarnetPacketSender sender(client, client->GetSender(), 7, nullptr);
    BYTE p[128] = {0x5C, 1};
    client->SetCallTimeout(200);
    // The first call is dropped: it times out, and the silence is told.
    EXPECT_FALSE(sender.SendPacket(p, 0));
    EXPECT_TRUE(client->IsStalled());
    // The same command goes on: its calls fail at once, unheard and untold.
    EXPECT_FALSE(sender.SendPacket(p, 0));
    EXPECT_THROW(client->Request(84, {1, 1, 2, 3}, nullptr, nullptr), CServerError);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }));
    EXPECT_EQ(calls.load(), 1);
    // The next command asks again, though nothing came: it takes its own
    // answer, not the late one to the dropped call.
    NotePress();
    client->SetCallTimeout(30000);
    LONG out1 = 0;
    LONG out2 = -1;
    EXPECT_EQ(client->Request(84, {1, 1, 2, 3}, &out1, &out2), S_OK);
    EXPECT_EQ(out1, 202);
    EXPECT_EQ(out2, 0);
    EXPECT_FALSE(client->IsStalled());
    EXPECT_TRUE(sender.SendPacket(p, 0));
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(sender.GetConnection()->LinkProblem(), "");
    // A silence met by a later command is told again, once.
    client->SetCallTimeout(200);
    NotePress();
    EXPECT_FALSE(sender.SendPacket(p, 0));
    EXPECT_FALSE(sender.SendPacket(p, 0));
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 1; }));
    PumpUntil([&] { return boxes.Count() > 2; }, 200);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(calls.load(), 4);
    EXPECT_FALSE(sender.GetConnection()->IsLost());
    const std::string told = boxes.Last().text.str();
    EXPECT_EQ(told.rfind("The communications server did not answer in time.\n\n", 0), 0u) << told;
    EXPECT_NE(told.find("The next command asks the server again."), std::string::npos) << told;
    EXPECT_EQ(told.find("keeps silent"), std::string::npos) << told;
  } else {
    ADD_FAILURE() << text.GetString();
  }
  client.reset();
  server.join();
  close(fd);
  unlink(m_path.c_str());
}

// A server of the tests' own at a socket path: it greets, and then answers
// each call and send with a result (out1 the call's number), or, while it
// holds, keeps them unanswered. release() answers what it held (a stopped
// server that goes on); forget() drops it unanswered (a server that dropped
// calls and answers only the next ones).
class HoldingServer {
 public:
  struct Frame {
    BYTE type;
    int method;  // of a call; -1 for a send
  };
  explicit HoldingServer(const std::string& path) : m_path(path) {
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    m_listening = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_listener, 1) == 0;
    if (m_listening) m_thread = std::thread([this] { Serve(); });
  }
  ~HoldingServer() {
    shutdown(m_listener, SHUT_RDWR);
    {
      std::lock_guard lock(m_lock);
      if (m_peer >= 0) shutdown(m_peer, SHUT_RDWR);
    }
    if (m_thread.joinable()) m_thread.join();
    close(m_listener);
    unlink(m_path.c_str());
  }
  bool Listening() const { return m_listening; }
  void Hold() {
    std::lock_guard lock(m_lock);
    m_holding = true;
  }
  void Release(bool answerHeld) {
    std::lock_guard lock(m_lock);
    m_holding = false;
    if (answerHeld)
      for (DWORD seq : m_held) AnswerLocked(seq);
    m_held.clear();
  }
  std::vector<Frame> Frames() {
    std::lock_guard lock(m_lock);
    return m_frames;
  }
  bool WaitFrames(size_t count) {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_frames.size() >= count; });
  }

 private:
  void AnswerLocked(DWORD seq) {
    BYTE frame[19] = {0x82, 16, 0};
    const DWORD fields[] = {seq, 0, seq, 0};
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 4; ++i) frame[3 + 4 * f + i] = static_cast<BYTE>(fields[f] >> (8 * i));
    send(m_peer, frame, sizeof frame, MSG_NOSIGNAL);
  }
  void Serve() {
    int peer = accept(m_listener, nullptr, nullptr);
    if (peer < 0) return;
    {
      std::lock_guard lock(m_lock);
      m_peer = peer;
    }
    BYTE hello[5];
    if (recv(peer, hello, sizeof hello, MSG_WAITALL) == sizeof hello) {
      const BYTE welcome[] = {0x81, 6, 0, 1, 0, 7, 0, 0, 0};
      send(peer, welcome, sizeof welcome, MSG_NOSIGNAL);
      for (;;) {
        BYTE head[3];
        if (recv(peer, head, sizeof head, MSG_WAITALL) != sizeof head) break;
        std::vector<BYTE> payload(static_cast<size_t>(head[1] | (head[2] << 8)));
        if (!payload.empty() &&
            recv(peer, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size()))
          break;
        if ((head[0] != 0x02 && head[0] != 0x03) || payload.size() < 6) continue;
        const DWORD seq = payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<DWORD>(payload[3]) << 24);
        std::lock_guard lock(m_lock);
        m_frames.push_back({head[0], head[0] == 0x02 ? payload[4] | (payload[5] << 8) : -1});
        if (m_holding)
          m_held.push_back(seq);
        else
          AnswerLocked(seq);
        m_changed.notify_all();
      }
    }
    std::lock_guard lock(m_lock);
    close(peer);
    m_peer = -1;
  }

  std::string m_path;
  int m_listener = -1;
  bool m_listening = false;
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_peer = -1;
  bool m_holding = false;
  std::vector<DWORD> m_held;
  std::vector<Frame> m_frames;
  std::thread m_thread;
};

// The client connected to a server that holds calls when told to, in place
// of the simulated one; the boxes it shows are counted.
class HeldServerLink : public ServerLink {
 protected:
  void SetUp() override {
    ServerLink::SetUp();
    m_server.reset();
    m_holding = std::make_unique<HoldingServer>(m_path);
    ASSERT_TRUE(m_holding->Listening());
    HRESULT error = S_OK;
    CString text;
    m_client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 2000);
    ASSERT_TRUE(m_client) << text.GetString();
  }
  void TearDown() override {
    // The client goes while its boxes are still counted, then its server.
    m_client.reset();
    m_holding.reset();
    ServerLink::TearDown();
  }

  ScriptedMessageBox m_boxes;
  std::unique_ptr<HoldingServer> m_holding;
  std::shared_ptr<CServerSocketClient> m_client;
};

// A server stops (keeps every call unanswered) and goes on later, and no key
// or button is pressed meanwhile: the calls of timers and workers fail at
// once, none waiting for the silent server, while the client asks the server
// on its own thread, one trial at a time; once the server answers, the next
// call without input goes through, and the silence was told once.
TEST_F(HeldServerLink, AStoppedServerThatGoesOnIsFoundAgainWithNoInputBehindTheCalls) {
  HoldingServer& server = *m_holding;
  const std::shared_ptr<CServerSocketClient>& client = m_client;
  const ScriptedMessageBox& boxes = m_boxes;
  CVarnetPacketSender sender(client, client->GetSender(), 7, nullptr);
  BYTE p[128] = {0x5C, 1};
  ASSERT_TRUE(sender.SendPacket(p, 0));
  server.Hold();
  client->SetCallTimeout(200);
  EXPECT_FALSE(sender.SendPacket(p, 0));
  ASSERT_TRUE(client->IsStalled());
  // From now on a trial waits as long as the server keeps silent, and may
  // come at once: the calls below return only because they do not wait.
  client->SetCallTimeout(600000);
  client->SetTrialInterval(0);
  std::atomic<int> failedAtOnce{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      BYTE q[128] = {0x5C, 1};
      for (int i = 0; i < 25; ++i) {
        try {
          client->Send(7, 1, CPacketString(9, u'\x01'));
        } catch (const CServerError& e) {
          if (e.Error() == RPC_E_TIMEOUT) ++failedAtOnce;
        }
        if (!sender.SendPacket(q, 0)) ++failedAtOnce;
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(failedAtOnce.load(), 200);
  // Of them all, one trial reached the server: the client id, which sends
  // nothing to the network.
  ASSERT_TRUE(server.WaitFrames(3));
  auto frames = server.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].type, 0x02);
  EXPECT_EQ(frames[2].method, 7);
  EXPECT_TRUE(client->IsStalled());
  // The server goes on: it answers what it held, and a call with nothing
  // pressed since goes through.
  server.Release(true);
  ASSERT_TRUE(PumpUntil([&] { return !client->IsStalled(); }, 30000));
  client->SetCallTimeout(30000);
  EXPECT_TRUE(sender.SendPacket(p, 0));
  EXPECT_EQ(sender.GetConnection()->LinkProblem(), "");
  EXPECT_EQ(server.Frames().size(), 4u);
  PumpUntil([&] { return boxes.Count() > 1; }, 200);
  EXPECT_EQ(boxes.Count(), 1u);
}

// A server that dropped a call and answers only the next one, and nothing is
// pressed after it: the trial is that next call. It comes only a while after
// the server was last asked, and is what finds the server again.
TEST_F(HeldServerLink, AServerThatDroppedACallIsAskedAgainAWhileAfterWithNoInput) {
  HoldingServer& server = *m_holding;
  const std::shared_ptr<CServerSocketClient>& client = m_client;
  const ScriptedMessageBox& boxes = m_boxes;
  CVarnetPacketSender sender(client, client->GetSender(), 7, nullptr);
  BYTE p[128] = {0x5C, 1};
  client->SetTrialInterval(600000);
  client->SetCallTimeout(200);
  server.Hold();
  EXPECT_FALSE(sender.SendPacket(p, 0));
  server.Release(false);
  // Within the interval nobody asks it: the calls fail at once, unheard.
  client->SetCallTimeout(30000);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(sender.SendPacket(p, 0));
  EXPECT_TRUE(client->IsStalled());
  EXPECT_EQ(server.Frames().size(), 1u);
  // A while after, the next call has the server asked, and fails at once
  // itself; the trial's answer ends the silence, and the calls go through.
  client->SetTrialInterval(0);
  EXPECT_FALSE(sender.SendPacket(p, 0));
  ASSERT_TRUE(PumpUntil([&] { return !client->IsStalled(); }, 30000));
  EXPECT_TRUE(sender.SendPacket(p, 0));
  const auto frames = server.Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].method, 7);
  EXPECT_EQ(frames[2].method, -1);
  EXPECT_EQ(sender.GetConnection()->LinkProblem(), "");
  EXPECT_EQ(boxes.Count(), 1u);
}

// A key or a button pressed while the server keeps silent starts a command
// that asks the server again, once: of the calls of its threads, one reaches
// the server and waits out the time-out, and every other call of the command
// takes that trial's outcome instead of waiting in turn.
TEST_F(HeldServerLink, APressDuringASilenceCostsOneTrialNotOnePerCall) {
  HoldingServer& server = *m_holding;
  const std::shared_ptr<CServerSocketClient>& client = m_client;
  client->SetTrialInterval(600000);
  client->SetCallTimeout(200);
  server.Hold();
  EXPECT_THROW(client->Send(7, 1, CPacketString(9, u'\x01')), CServerError);
  NotePress();
  std::atomic<int> timedOut{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        try {
          client->Request(84, {1, 1, 2, 3}, nullptr, nullptr);
        } catch (const CServerError& e) {
          if (e.Error() == RPC_E_TIMEOUT) ++timedOut;
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(timedOut.load(), 20);
  const auto frames = server.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].method, 84);
  EXPECT_TRUE(client->IsStalled());
  // The server goes on; the next command reaches it.
  server.Release(false);
  NotePress();
  client->SetCallTimeout(30000);
  LONG out1 = 0;
  EXPECT_EQ(client->Request(84, {1, 1, 2, 3}, &out1, nullptr), S_OK);
  EXPECT_FALSE(client->IsStalled());
  EXPECT_EQ(server.Frames().size(), 3u);
}

TEST_F(ServerLink, SomethingElseOnTheSocketIsNotAServer) {
  m_server.reset();
  // A listener that never greets.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  HRESULT error = S_OK;
  CString text;
  auto client = CServerSocketClient::Connect(m_path.c_str(), &error, &text, 200);
  EXPECT_FALSE(client);
  EXPECT_EQ(error, RPC_E_TIMEOUT);
  close(fd);
  unlink(m_path.c_str());
}

TEST(ServerSocketPath, FollowsTheEnvironment) {
  const char* saved = std::getenv("KESTRUNE_SERVER");
  std::string keep = saved ? saved : "";
  setenv("KESTRUNE_SERVER", "/tmp/x/y.sock", 1);
  EXPECT_EQ(DefaultServerSocketPath(), "/tmp/x/y.sock");
  EXPECT_EQ(varnetsim::CommsServer::DefaultSocketPath(), "/tmp/x/y.sock");
  unsetenv("KESTRUNE_SERVER");
  setenv("XDG_RUNTIME_DIR", "/run/user/4321", 1);
  EXPECT_EQ(DefaultServerSocketPath(), "/run/user/4321/kestrune/server.sock");
  EXPECT_EQ(varnetsim::CommsServer::DefaultSocketPath(), "/run/user/4321/kestrune/server.sock");
  if (saved) setenv("KESTRUNE_SERVER", keep.c_str(), 1);
}

TEST(InProcessServer, ARegisteredClassIsCreatedByName) {
  struct Stub : IServerMain {
    HRESULT GetClientId(LONG* id) override {
      *id = 9;
      return S_OK;
    }
    std::shared_ptr<IServerSender> GetSender() override { return nullptr; }
    std::shared_ptr<IServerSender> MarshalSender() override { return nullptr; }
    HRESULT Advise(IServerEvents*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT Request(int, const std::vector<LONG>&, LONG*, LONG*) override { return S_OK; }
  };
  RegisterServerClass("TestServer", [] { return std::make_shared<Stub>(); });
  HRESULT error = S_OK;
  CString text;
  auto server = CreateServerInstance("TestServer", &error, &text);
  ASSERT_TRUE(server);
  LONG id = 0;
  server->GetClientId(&id);
  EXPECT_EQ(id, 9);
  RegisterServerClass("TestServer", nullptr);
  EXPECT_FALSE(CreateServerInstance("TestServer", &error, &text));
  EXPECT_EQ(error, REGDB_E_CLASSNOTREG);
}

}  // namespace
