// The direct serial link against the far end of a pseudo-terminal: the test
// plays the network, writing bytes with the gaps it chooses and reading what
// the program puts on the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "comm/Varnet.h"
#include "platform/base/Debug.h"
#include "platform/base/Time.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<BYTE>;

// The network side of a pseudo-terminal. The program's port is COM1, mapped
// to the slave through KESTRUNE_COM1.
class Network {
 public:
  Network() {
    int slave = -1;
    char name[128] = {};
    EXPECT_EQ(openpty(&m_master, &slave, name, nullptr, nullptr), 0);
    // Keep a slave descriptor open so the master never sees a hang-up between opens.
    m_slave = slave;
    m_path = name;
    setenv("KESTRUNE_COM1", name, 1);
    int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
  }
  ~Network() {
    unsetenv("KESTRUNE_COM1");
    HangUp();
  }
  // The far end goes away, as an unplugged adapter does: the port's reads fail from now on.
  void HangUp() {
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
    m_master = m_slave = -1;
  }
  void Send(const Bytes& bytes) { ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // Reads exactly count bytes, or fewer when the time runs out.
  Bytes Receive(size_t count, int timeoutMs = 2000) {
    Bytes out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd p{m_master, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        BYTE buf[256];
        ssize_t n = read(m_master, buf, std::min(sizeof buf, count - out.size()));
        if (n > 0) out.insert(out.end(), buf, buf + n);
      }
    }
    return out;
  }
  const CString& Path() const { return m_path; }

 private:
  int m_master = -1;
  int m_slave = -1;
  CString m_path;
};

Bytes V1(std::initializer_list<BYTE> seven) {
  Bytes b(seven);
  BYTE sum = 0;
  for (BYTE x : b) sum = static_cast<BYTE>(sum + x);
  b.push_back(static_cast<BYTE>(0 - sum));
  return b;
}

// A Varnet2 packet of length byte n with checksums, computed here from the wire rules.
Bytes V2(BYTE n, BYTE opcode, BYTE fill = 0) {
  Bytes b(4u * n + 4u, fill);
  b[0] = 0xAC;
  b[1] = n;
  b[2] = opcode;
  BYTE s = 0, t = 0;
  for (size_t i = 0; i + 2 < b.size(); ++i) {
    s = static_cast<BYTE>(s + b[i]);
    t = static_cast<BYTE>(t + s);
  }
  b[b.size() - 2] = t;
  b[b.size() - 1] = s;
  return b;
}

struct Collector : IClientEventSinkPrimitiveListener {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<VarnetRawPacket> records;
  void OnRawPacket(VarnetRawPacket* p) override {
    std::lock_guard<std::mutex> g(lock);
    records.push_back(*p);
    changed.notify_all();
  }
  bool WaitFor(size_t count, int ms = 3000) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return records.size() >= count; });
  }
};

struct LineRecorder : ILineControl {
  std::mutex lock;
  std::vector<std::pair<bool, LONGLONG>> dtr;  // (raised, time in ms)
  void SetDtr(int, bool raised) override {
    std::lock_guard<std::mutex> g(lock);
    dtr.emplace_back(raised, static_cast<LONGLONG>(GetTickCount64()));
  }
  void SetRts(int, bool) override {}
  // A slow line: the port reports bytes still going out until the time given.
  std::atomic<LONGLONG> busyUntil{0};
  int OutputQueued(int) override { return static_cast<LONGLONG>(GetTickCount64()) < busyUntil.load() ? 8 : 0; }
  // The last bytes sit in the UART's own buffer until the time given; the queue above no longer counts them.
  std::atomic<LONGLONG> sentAt{0};
  bool WaitUntilSent(int) override {
    while (static_cast<LONGLONG>(GetTickCount64()) < sentAt.load()) Sleep(1);
    return true;
  }
};

// Polls the condition until it holds or ten seconds have passed; true when it holds.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(1);
  }
  return true;
}

// Pops records from a driver until count arrive or the time runs out.
std::vector<VarnetRawPacket> PopRecords(SXComms& driver, size_t count, int ms = 2000) {
  std::vector<VarnetRawPacket> out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
    VarnetRawPacket r;
    if (driver.PopReceived(&r)) {
      out.push_back(r);
    } else {
      Sleep(2);
    }
  }
  return out;
}

}  // namespace

TEST(SerialDriver, RecordsCarryTheFlagsOfWhatArrived) {
  Network net;
  SXComms driver(nullptr, nullptr);
  ASSERT_EQ(driver.Open(1, 115200), 1) << driver.LastError().GetString();
  Bytes good1 = V1({0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12});
  Bytes badSum = good1;
  badSum[7] = static_cast<BYTE>(badSum[7] + 1);
  Bytes v2max = V2(31, 0x81, 0x11);
  struct Case {
    const char* what;
    Bytes bytes;
    // (received count, flags); where the bytes past the count decide 0x04, it is not compared
    std::vector<std::pair<DWORD, DWORD>> records;
  } cases[] = {
      {"good Varnet1", good1, {{8, 0x01}}},
      {"bad Varnet1 sum", badSum, {{8, 0x07}}},
      {"128-byte Varnet2", v2max, {{128, 0x01}}},
      {"Varnet2 length byte 1 is cut at 8", V2(2, 0x81), {}},  // replaced below
      {"stray byte before a packet", {}, {{1, 0x13}, {8, 0x01}}},
  };
  Bytes shortLength(8, 0);
  shortLength[0] = 0xAC;
  shortLength[1] = 1;
  cases[3].bytes = shortLength;
  cases[3].records = {{8, 0x0B}};
  cases[4].bytes = Bytes{0x55};
  cases[4].bytes.insert(cases[4].bytes.end(), good1.begin(), good1.end());
  for (const Case& c : cases) {
    net.Send(c.bytes);
    auto got = PopRecords(driver, c.records.size());
    ASSERT_EQ(got.size(), c.records.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].receivedCount, c.records[i].first) << c.what;
      EXPECT_EQ(got[i].flags & ~kPacketBadChecksum, c.records[i].second & ~kPacketBadChecksum) << c.what << " flags " << got[i].flags;
      if (c.records[i].first == 8 || c.records[i].first == 128) {
        EXPECT_EQ(got[i].flags, c.records[i].second) << c.what;  // whole packets: every bit is fixed
      }
    }
    if (c.records.size() == 1 && c.records[0].second == 0x01) {
      EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), got[0].bytes)) << c.what;
      EXPECT_GT(got[0].storeTime, 0);
      EXPECT_GE(got[0].storeTime, got[0].firstByteTime);
    }
  }
  EXPECT_EQ(driver.Close(), 1);
  EXPECT_EQ(driver.Close(), 0);
}

TEST(SerialDriver, APacketThatStopsIsDeliveredAfterAboutThirtyMilliseconds) {
  Network net;
  SXComms driver(nullptr, nullptr);
  ASSERT_EQ(driver.Open(1, 9600), 1);
  Bytes partial = V1({0x1C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  partial.pop_back();
  const auto t0 = std::chrono::steady_clock::now();
  net.Send(partial);
  // Without the cut the packet would wait for its last byte for ever.
  auto got = PopRecords(driver, 1, 10000);
  const auto elapsed = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].receivedCount, 7u);
  EXPECT_EQ(got[0].announcedLength, 8u);
  EXPECT_EQ(got[0].flags & ~kPacketBadChecksum, 0x0Bu);
  // The cut comes after three quiet waits of 10 ms that follow the read of the
  // bytes, never sooner; how much later depends on the machine.
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));

  // Gaps well inside the cut keep a packet whole. A machine that holds the
  // sender up past the cut between two bytes makes a real gap of 30 ms, which
  // the line rightly cuts: such a try is sent again, and one whole packet
  // out of a few tries is required.
  Bytes whole = V1({0x1C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  std::vector<DWORD> cuts;
  bool kept = false;
  for (int attempt = 0; attempt < 8 && !kept; ++attempt) {
    std::vector<VarnetRawPacket> records;
    for (BYTE b : whole) {
      net.Send({b});
      Sleep(3);
    }
    DWORD received = 0;
    while (received < whole.size()) {
      got = PopRecords(driver, 1, 10000);
      ASSERT_EQ(got.size(), 1u) << "nothing delivered of " << whole.size() - received << " bytes";
      received += got[0].receivedCount;
      records.push_back(got[0]);
    }
    ASSERT_EQ(received, whole.size());
    kept = records.size() == 1;
    if (kept) {
      EXPECT_EQ(records[0].flags, 0x01u);
      EXPECT_TRUE(std::equal(whole.begin(), whole.end(), records[0].bytes));
    } else {
      for (const auto& r : records) cuts.push_back(r.receivedCount);
    }
  }
  EXPECT_TRUE(kept) << "every try was cut, into pieces of " << ::testing::PrintToString(cuts);
}

// A lone auto-reset event, closed with the test.
struct Event {
  HANDLE handle = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { CloseHandle(handle); }
};

TEST(SerialDriver, ALineThatGoesAwayIsLookedAtOncePerQuietWait) {
  std::atomic<int> reports{0};
  SetDebugOutputSink([&](const char*) { ++reports; });
  // A packet under way when the line goes is dropped with it. It is under way
  // only while the line has not been quiet for the 30 ms that cut it: the
  // hang-up must follow the bytes sooner than that. A try that the machine
  // held up longer shows nothing and is made again with a new line.
  using Clock = std::chrono::steady_clock;
  bool shown = false;
  for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
    Network net;
    Event idle;
    SXComms driver(nullptr, idle.handle);
    ASSERT_EQ(driver.Open(1, 9600), 1);
    ASSERT_EQ(WaitForSingleObject(idle.handle, 10000), WAIT_OBJECT_0);  // quiet after the open
    const auto sent = Clock::now();
    net.Send({0x5C, 0xD6, 0x01});
    // The line turns idle after the first quiet wait that follows the read of
    // the bytes: they are in the reader's packet now.
    ASSERT_EQ(WaitForSingleObject(idle.handle, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(driver.LineProblem().IsEmpty());
    reports = 0;
    const auto hungUp = Clock::now();
    net.HangUp();
    shown = Clock::now() - sent < std::chrono::milliseconds(30);
    // The line that went is named as the reason nothing answers.
    auto end = Clock::now() + std::chrono::seconds(10);
    while ((driver.LineProblem().IsEmpty() || reports.load() < 3) && Clock::now() < end) Sleep(1);
    EXPECT_EQ(driver.LineProblem().Find("the serial port COM1 ("), 0) << driver.LineProblem().str();
    EXPECT_NE(driver.LineProblem().Find("stopped working"), -1);
    // One failed look, then a quiet wait of 10 ms before the next: not a
    // spinning reader. The count is read before the time, so that the time
    // covers every look counted.
    const int seen = reports.load();
    const auto looked = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - hungUp).count();
    EXPECT_GE(seen, 3);
    EXPECT_LE(seen, looked / 10 + 2) << "looks in " << looked << " ms";
    // The reader ends at once on the close; a reader that did not would hold it for ever.
    EXPECT_EQ(driver.Close(), 1);
    VarnetRawPacket r;
    const bool delivered = driver.PopReceived(&r);
    // The cut packet was dropped with the line, not delivered.
    if (shown) EXPECT_FALSE(delivered) << "the partial packet was delivered after the line went";
  }
  SetDebugOutputSink({});
  EXPECT_TRUE(shown) << "the line never went within 30 ms of the bytes";
}

TEST(SerialDriver, TheReceiveQueueKeepsEveryRecordInOrderUpToItsBound) {
  // However long the dispatch is held up, nothing received is dropped until
  // the queue holds its bound of records; past it the newest are counted, not
  // stored, and the count is taken at the first record stored after them.
  SXComms driver(nullptr, nullptr);
  VarnetRawPacket r;
  Bytes good = V1({0x5C, 1, 2, 3, 4, 5, 6});
  std::copy(good.begin(), good.end(), r.bytes);
  r.receivedCount = r.announcedLength = 8;
  const int limit = static_cast<int>(SXComms::kReceiveLimit);
  ASSERT_GE(limit, 20000);
  for (int i = 0; i < limit; ++i) {
    r.bytes[1] = static_cast<BYTE>(i);
    r.bytes[2] = static_cast<BYTE>(i >> 8);
    ASSERT_EQ(driver.StoreReceived(&r), 1) << i;
  }
  EXPECT_EQ(driver.ReceivedWaiting(), SXComms::kReceiveLimit);
  for (int i = 0; i < 3; ++i) {
    r.receiveTime.wMilliseconds = static_cast<WORD>(100 + i);
    EXPECT_EQ(driver.StoreReceived(&r), 0) << i;
  }
  EXPECT_EQ(driver.ReceivedWaiting(), SXComms::kReceiveLimit);
  VarnetRawPacket out;
  SYSTEMTIME last{};
  for (int i = 0; i < limit; ++i) {
    ASSERT_TRUE(driver.PopReceived(&out)) << i;
    ASSERT_EQ(out.bytes[1] | out.bytes[2] << 8, i & 0xFFFF);
    // Every record waiting came before the ones lost.
    ASSERT_EQ(driver.TakeReceivedLost(out.storeTime, &last), 0u) << i;
  }
  EXPECT_FALSE(driver.PopReceived(&out));
  r.bytes[1] = 0xAA;
  EXPECT_EQ(driver.StoreReceived(&r), 1);
  ASSERT_TRUE(driver.PopReceived(&out));
  EXPECT_EQ(out.bytes[1], 0xAA);
  EXPECT_EQ(driver.TakeReceivedLost(out.storeTime, &last), 3u);
  EXPECT_EQ(last.wMilliseconds, 102);
  EXPECT_EQ(driver.TakeReceivedLost(LLONG_MAX, &last), 0u) << "taken once";
}

TEST(SerialDriver, OpenRefusesBadPortsAndUnknownRatesBecome9600) {
  Network net;
  SXComms driver(nullptr, nullptr);
  EXPECT_EQ(driver.Open(9, 9600), 0);
  EXPECT_EQ(driver.Open(0, 9600), 0);
  ASSERT_EQ(driver.Open(1, 300), 1);
  EXPECT_EQ(driver.GetPortRate(), 9600u);
  EXPECT_EQ(driver.GetBaudRate(), 300u);  // the rate the driver was given
  EXPECT_EQ(driver.Open(1, 19200), 0);  // already open: nothing changes
  EXPECT_EQ(driver.GetBaudRate(), 300u);
  EXPECT_EQ(driver.GetPortRate(), 9600u);
  EXPECT_EQ(driver.SetBaud(250000), 1);
  EXPECT_EQ(driver.GetPortRate(), 250000u);

  unsetenv("KESTRUNE_COM2");
  setenv("KESTRUNE_COM2", "/dev/kestrune-missing", 1);
  SXComms missing(nullptr, nullptr);
  EXPECT_EQ(missing.Open(2, 9600), 0);
  EXPECT_NE(missing.LastError().Find("COM2"), -1);
  EXPECT_NE(missing.LastError().Find("does not exist"), -1) << missing.LastError().GetString();
  unsetenv("KESTRUNE_COM2");
}

TEST(SerialDriver, TransmitDropsDtrAroundThePacketAndRaisesItOnlyAfterTheHold) {
  Network net;
  LineRecorder lines;
  SXComms driver(nullptr, nullptr);
  driver.SetLineControl(&lines);
  ASSERT_EQ(driver.Open(1, 115200), 1);
  // The packet stays on the line until the slot has been seen taken, however
  // late this thread gets to look.
  lines.busyUntil = static_cast<LONGLONG>(GetTickCount64()) + 100000;
  // The writer creates its transmit event when it starts.
  EXPECT_TRUE(Eventually([&] { return driver.QueueTransmit(V1({0x5C, 1, 2, 3, 4, 5, 6}).data(), 8) != 0; }));
  EXPECT_EQ(driver.QueueTransmit(V1({0x5C, 9, 9, 9, 9, 9, 9}).data(), 8), 0);  // slot taken
  lines.busyUntil = 0;
  Bytes wire = net.Receive(8);
  EXPECT_EQ(wire, V1({0x5C, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Eventually([&] { return driver.IsIdle(); }));
  EXPECT_TRUE(driver.IsIdle());
  std::lock_guard<std::mutex> g(lines.lock);
  // Raised on open, dropped for the packet, raised after at least 8 + 10 ms.
  ASSERT_GE(lines.dtr.size(), 3u);
  EXPECT_TRUE(lines.dtr[0].first);
  EXPECT_FALSE(lines.dtr[1].first);
  EXPECT_TRUE(lines.dtr[2].first);
  EXPECT_GE(lines.dtr[2].second - lines.dtr[1].second, 17);
  EXPECT_EQ(driver.QueueTransmit(nullptr, 8), 0);
  EXPECT_EQ(driver.QueueTransmit(wire.data(), 0), 0);
  EXPECT_EQ(driver.QueueTransmit(wire.data(), 129), 0);
}

// Stamps DTR with the performance counter. Each packet's bytes take until
// 8.95 ms after DTR dropped to leave the line, so a hold of 18 ms that ended
// on a whole millisecond would leave DTR low about 0.95 ms too long.
struct FineLineRecorder : ILineControl {
  static LONGLONG Counter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
  }
  static LONGLONG Ticks(double ms) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<LONGLONG>(static_cast<double>(f.QuadPart) * ms / 1000.0);
  }
  std::mutex lock;
  std::vector<std::pair<bool, LONGLONG>> dtr;  // (raised, counter)
  std::atomic<LONGLONG> droppedAt{0};
  void SetDtr(int, bool raised) override {
    const LONGLONG now = Counter();
    if (!raised) droppedAt = now;
    std::lock_guard<std::mutex> g(lock);
    dtr.emplace_back(raised, now);
  }
  void SetRts(int, bool) override {}
  int OutputQueued(int) override { return 0; }
  bool WaitUntilSent(int) override {
    const LONGLONG until = droppedAt.load() + Ticks(8.95);
    while (Counter() < until) {
    }
    return true;
  }
};

TEST(SerialDriver, DtrRisesOnTheHoldsDeadlineByTheCounterNotAWholeMillisecondLate) {
  Network net;
  FineLineRecorder lines;
  SXComms driver(nullptr, nullptr);
  driver.SetLineControl(&lines);
  ASSERT_EQ(driver.Open(1, 115200), 1);
  constexpr int kPackets = 40;
  for (int i = 0; i < kPackets; ++i) {
    Bytes packet = V1({0x5C, static_cast<BYTE>(i), 2, 3, 4, 5, 6});
    EXPECT_TRUE(Eventually([&] { return driver.QueueTransmit(packet.data(), 8) != 0; }));
    ASSERT_EQ(net.Receive(8), packet);
    EXPECT_TRUE(Eventually([&] { return driver.IsIdle(); }));
    ASSERT_TRUE(driver.IsIdle());
  }
  std::lock_guard<std::mutex> g(lines.lock);
  // How late DTR rose after each drop, against the hold of 8 + 10 ms.
  std::vector<double> late;
  for (size_t k = 0; k + 1 < lines.dtr.size(); ++k) {
    if (lines.dtr[k].first || !lines.dtr[k + 1].first) continue;
    const LONGLONG held = lines.dtr[k + 1].second - lines.dtr[k].second;
    late.push_back(static_cast<double>(held - FineLineRecorder::Ticks(18)) /
                   static_cast<double>(FineLineRecorder::Ticks(1)));
  }
  ASSERT_EQ(late.size(), static_cast<size_t>(kPackets));
  // Never early (the hold counts from the counter read just before the drop).
  for (double ms : late) EXPECT_GE(ms, -1.0);
  // A loaded machine wakes a sleeper late, often by milliseconds, and never
  // early; a hold that ended on the next whole millisecond would leave every
  // packet at least about 0.95 ms late. One packet in the run must see DTR
  // rise within 0.75 ms of the deadline.
  const double best = *std::min_element(late.begin(), late.end());
  EXPECT_LE(best, 0.75) << "DTR rose " << best << " ms late or more for every packet";
}

TEST(SerialDriver, DtrWaitsForTheBytesToLeaveASlowLine) {
  // At 1200 baud eight bytes take about 67 ms, longer than the 18 ms hold.
  Network net;
  LineRecorder lines;
  SXComms driver(nullptr, nullptr);
  driver.SetLineControl(&lines);
  ASSERT_EQ(driver.Open(1, 1200), 1);
  Bytes packet = V1({0x5C, 1, 2, 3, 4, 5, 6});
  lines.busyUntil = static_cast<LONGLONG>(GetTickCount64()) + 100000;  // until the packet is queued
  EXPECT_TRUE(Eventually([&] { return driver.QueueTransmit(packet.data(), 8) != 0; }));
  lines.busyUntil = static_cast<LONGLONG>(GetTickCount64()) + 70;
  EXPECT_EQ(net.Receive(8), packet);
  EXPECT_TRUE(Eventually([&] { return driver.IsIdle(); }));
  std::lock_guard<std::mutex> g(lines.lock);
  ASSERT_GE(lines.dtr.size(), 3u);
  EXPECT_FALSE(lines.dtr[1].first);
  EXPECT_TRUE(lines.dtr[2].first);
  EXPECT_GE(lines.dtr[2].second, lines.busyUntil.load());
}

TEST(SerialDriver, DtrWaitsForTheLastBytesInThePortsOwnBuffer) {
  // At 1200 baud the 16 bytes a UART holds take about 130 ms; the port's queue
  // is empty long before they are out.
  Network net;
  LineRecorder lines;
  SXComms driver(nullptr, nullptr);
  driver.SetLineControl(&lines);
  ASSERT_EQ(driver.Open(1, 1200), 1);
  Bytes packet = V1({0x5C, 1, 2, 3, 4, 5, 6});
  lines.sentAt = static_cast<LONGLONG>(GetTickCount64()) + 100000;  // until the packet is queued
  EXPECT_TRUE(Eventually([&] { return driver.QueueTransmit(packet.data(), 8) != 0; }));
  lines.sentAt = static_cast<LONGLONG>(GetTickCount64()) + 70;
  EXPECT_EQ(net.Receive(8), packet);
  EXPECT_TRUE(Eventually([&] { return driver.IsIdle(); }));
  std::lock_guard<std::mutex> g(lines.lock);
  ASSERT_GE(lines.dtr.size(), 3u);
  EXPECT_FALSE(lines.dtr[1].first);
  EXPECT_TRUE(lines.dtr[2].first);
  EXPECT_GE(lines.dtr[2].second, lines.sentAt.load());
}

TEST(Transport, CompletesQueuesAndSendsInOrderOnePerTick) {
  Network net;
  CTL tl(1, 115200, 1, nullptr);
  ASSERT_TRUE(tl.HasDriver()) << tl.LastOpenError().GetString();
  BYTE v1[8] = {0x5C, 0xD6, 0, 0, 0, 0, 0, 0x77};
  EXPECT_EQ(tl.SendRaw(v1), 1);
  Bytes v2 = {0xAC, 0x02, 0x01, 0xD1, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(tl.SendRaw(v2.data()), 1);
  for (BYTE n : {1, 32}) {
    Bytes bad(132, 0);
    bad[0] = 0xAC;
    bad[1] = n;
    EXPECT_EQ(tl.SendRaw(bad.data()), 0) << int(n);
  }
  BYTE stray[8] = {0x00};
  EXPECT_EQ(tl.SendRaw(stray), 0);
  EXPECT_EQ(tl.SendRaw(nullptr), 0);

  Bytes wire;
  for (int i = 0; i < 400 && wire.size() < 20; ++i) {
    tl.Tick();
    Bytes got = net.Receive(20 - wire.size(), 10);
    wire.insert(wire.end(), got.begin(), got.end());
  }
  Bytes expected = {0x5C, 0xD6, 0, 0, 0, 0, 0, 0xCE, 0xAC, 0x02, 0x01, 0xD3, 0x00, 0x01, 0, 0, 0, 0, 0x9C, 0x83};
  EXPECT_EQ(wire, expected);
}

TEST(Transport, AFullRingLosesTheHundredthPacketAndTheRestGoOutInOrder) {
  Network net;
  CTL tl(1, 230400, 1, nullptr);
  ASSERT_TRUE(tl.HasDriver());
  for (int i = 0; i < 100; ++i) {
    BYTE p[8] = {0x1C, static_cast<BYTE>(i), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(tl.SendRaw(p), 1);
  }
  Bytes wire;
  for (int i = 0; i < 5000 && wire.size() < 99 * 8; ++i) {
    tl.Tick();
    Bytes got = net.Receive(99 * 8 - wire.size(), 5);
    wire.insert(wire.end(), got.begin(), got.end());
  }
  ASSERT_EQ(wire.size(), 99u * 8u);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(wire[static_cast<size_t>(i) * 8 + 1], i);
  EXPECT_TRUE(net.Receive(8, 100).empty());
}

// A fresh profile in a temporary folder: the link reads and writes its settings there.
using NetworkObject = ProfileTest;

TEST_F(NetworkObject, DeliversEveryRecordInOrderToTheListener) {
  Network net;
  Collector listener;
  m_profile.WriteProfileInt("Options", "BoxNumber", 0x0102);
  {
    CVarnet varnet(&listener);
    ASSERT_TRUE(varnet.IsPortOpen()) << varnet.LastOpenError().GetString();
    EXPECT_EQ(varnet.GetOwnBox(), 0x0102);
    Bytes burst;
    for (BYTE i = 0; i < 5; ++i) {
      Bytes p = V1({0x1C, i, 1, 2, 3, 4, 5});
      burst.insert(burst.end(), p.begin(), p.end());
    }
    net.Send(burst);
    ASSERT_TRUE(listener.WaitFor(5));
    for (BYTE i = 0; i < 5; ++i) EXPECT_EQ(listener.records[i].bytes[1], i);

    Bytes v2 = {0xAC, 0x02, 0x01, 0xD1, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(varnet.SendPacket(v2.data()));
    Bytes wire = net.Receive(12);
    ASSERT_EQ(wire.size(), 12u);
    EXPECT_EQ(wire[3], 0xD3);
    EXPECT_EQ(wire[4], 0x01);
    EXPECT_EQ(wire[5], 0x02);
  }
  // The object is gone: nothing more reaches the listener.
  size_t seen = listener.records.size();
  net.Send(V1({0x1C, 9, 9, 9, 9, 9, 9}));
  Sleep(50);
  EXPECT_EQ(listener.records.size(), seen);
}

TEST_F(NetworkObject, WorksWithoutAPortAndAPortChangeIsStored) {
  setenv("KESTRUNE_COM1", "/dev/kestrune-missing", 1);
  Collector listener;
  CVarnet varnet(&listener);
  EXPECT_FALSE(varnet.IsPortOpen());
  EXPECT_NE(varnet.LastOpenError().Find("COM1"), -1);
  BYTE p[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  EXPECT_TRUE(varnet.SendPacket(p));
  EXPECT_EQ(m_profile.GetProfileInt("Options", "SerialPort", 99), 99u);  // nothing written
  unsetenv("KESTRUNE_COM1");

  Network net;  // appears as COM1
  setenv("KESTRUNE_COM2", "/dev/kestrune-missing", 1);
  EXPECT_FALSE(varnet.SetPort(2, 19200));
  EXPECT_EQ(m_profile.GetProfileInt("Options", "SerialPort", 0), 2u);
  EXPECT_EQ(m_profile.GetProfileInt("Options", "Baud", 0), 19200u);
  unsetenv("KESTRUNE_COM2");
  EXPECT_TRUE(varnet.SetPort(1, 9600));
  // The packet queued while there was no port goes out now.
  Bytes wire = net.Receive(8);
  EXPECT_EQ(wire, V1({0x1C, 1, 2, 3, 4, 5, 6}));
}

// Context switches of this process's threads that went to sleep by themselves.
long long VoluntarySwitches() {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atoll(line.c_str() + 24);
  }
  return total;
}

TEST_F(NetworkObject, ASilentLineLetsTheLinkThreadsSleep) {
  // A link that looks at a silent line every 10 ms wakes its threads about 30
  // times in 300 ms each; with nothing to cut, send or time out they sleep.
  Network net;
  Collector listener;
  CVarnet varnet(&listener);
  ASSERT_TRUE(varnet.IsPortOpen()) << varnet.LastOpenError().GetString();
  net.Send(V1({0x1C, 1, 1, 2, 3, 4, 5}));
  ASSERT_TRUE(listener.WaitFor(1));
  Sleep(100);  // the line turns idle
  const long long before = VoluntarySwitches();
  Sleep(300);
  EXPECT_LE(VoluntarySwitches() - before, 10);
  // Still awake to what comes.
  net.Send(V1({0x1C, 2, 1, 2, 3, 4, 5}));
  ASSERT_TRUE(listener.WaitFor(2));
  EXPECT_EQ(listener.records[1].bytes[1], 2);
}
