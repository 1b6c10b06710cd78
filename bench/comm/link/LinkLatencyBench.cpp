// Latency of the serial link: from the moment a simulated device writes its
// reply to the moment the record reaches the listener on the dispatch thread.
// Reported as median and 99th percentile, and as a ratio to a bare
// pseudo-terminal read of the same bytes (the floor any link has to pay).
//
//   link_latency_bench [rounds]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "comm/Varnet.h"
#include "tools/varnet-sim/SimBus.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
  double median;
  double p99;
};

// Takes a copy, so sorting leaves the caller's samples in order. The input must not be empty, as
// the indexing relies on at least one element. With 300 samples the median is element 150 and the
// 99th percentile element 297.
Stats Summarise(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Hands the arrival time from the link's thread to the measuring loop. The time and the count
// change together under the lock, so a waiter that sees a higher count also sees the matching
// time.
struct Timed : IClientEventSinkPrimitiveListener {
  std::mutex lock;
  std::condition_variable arrived;
  Clock::time_point at;
  int count = 0;
  void OnRawPacket(VarnetRawPacket*) override {
    std::lock_guard<std::mutex> g(lock);
    at = Clock::now();
    ++count;
    arrived.notify_all();
  }
};

std::vector<double> LinkRounds(int rounds) {
  varnetsim::SimBus bus;
  bus.AddDevice(207, 2);
  // Holds raw steady_clock ticks in an atomic, as the bus callback writes it while the measuring
  // loop reads it; the loop turns it back into a time point.
  std::atomic<long long> repliedAt{0};
  bus.onReplied = [&](const varnetsim::Bytes&) {
    repliedAt = Clock::now().time_since_epoch().count();
  };
  // Must be set before the link is constructed, since the port is already expected to be open
  // right after that.
  setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
  bus.Start();
  Timed listener;
  std::vector<double> us;
  {
    // The inner scope destroys the link before the bus stops and the variable is cleared, while
    // the listener it points to still exists.
    CVarnet link(&listener);
    if (!link.IsPortOpen()) {
      std::fprintf(stderr, "cannot open the simulated port: %s\n", link.LastOpenError().GetString());
      std::exit(1);
    }
    BYTE query[12] = {0xAC, 0x02, 0x80, 0xD1, 0x00, 0x01, 207, 0x00, 0x02, 0x01, 0, 0};
    for (int i = 0; i < rounds; ++i) {
      int before;
      {
        std::lock_guard<std::mutex> g(listener.lock);
        // The count is read before sending. Read afterwards, it could already include a fast
        // reply, and the wait would then run to its timeout.
        before = listener.count;
      }
      link.SendPacket(query);
      std::unique_lock<std::mutex> g(listener.lock);
      // The predicate is tested before sleeping, so a reply that lands between the send and this
      // lock isn't missed. A round without a reply in 2 seconds adds no sample, so the result can
      // be shorter than rounds.
      if (!listener.arrived.wait_for(g, std::chrono::seconds(2), [&] { return listener.count > before; })) continue;
      Clock::time_point replied{Clock::duration(repliedAt.load())};
      // The lock is still held here, which keeps the arrival time steady while it is read.
      us.push_back(std::chrono::duration<double, std::micro>(listener.at - replied).count());
    }
  }
  bus.Stop();
  unsetenv("KESTRUNE_COM1");
  return us;
}

std::vector<double> BarePtyRounds(int rounds) {
  int master = -1, slave = -1;
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  termios tio{};
  tcgetattr(slave, &tio);
  // Raw mode lets bytes through as they come; in the default line mode the read would wait for a
  // newline, and the input would be echoed to the master.
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  std::vector<double> us;
  unsigned char packet[20] = {0xAC, 0x04, 0x81};
  unsigned char buf[64];
  for (int i = 0; i < rounds; ++i) {
    // The clock starts before the write, so the floor includes the cost of writing as well as
    // reading.
    auto t0 = Clock::now();
    [[maybe_unused]] ssize_t w = write(master, packet, sizeof packet);
    size_t got = 0;
    // A read may return part of the packet, so the counts are added up until all 20 bytes are in.
    while (got < sizeof packet) {
      pollfd p{slave, POLLIN, 0};
      poll(&p, 1, 1000);
      ssize_t n = read(slave, buf, sizeof buf);
      if (n > 0) got += static_cast<size_t>(n);
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  close(master);
  close(slave);
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number becomes 0 and is raised to 10, as is a request for 5; without an
  // argument 300 rounds are run.
  int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  std::vector<double> link = LinkRounds(rounds);
  std::vector<double> bare = BarePtyRounds(rounds);
  // Has to come before Summarise, which can't take an empty list. The bare list has one sample per
  // round, so it needs no such check.
  if (link.empty()) {
    std::fprintf(stderr, "no replies arrived\n");
    return 1;
  }
  Stats l = Summarise(link), b = Summarise(bare);
  std::printf("rounds: %zu of %d replies timed\n", link.size(), rounds);
  std::printf("reply to listener:     median %8.1f us   p99 %8.1f us\n", l.median, l.p99);
  std::printf("bare pseudo-terminal:  median %8.1f us   p99 %8.1f us\n", b.median, b.p99);
  std::printf("ratio link / bare:     median %8.1f      p99 %8.1f\n", l.median / b.median, l.p99 / b.p99);
  bench::TableRow("link: reply to listener / bare pty read (median)", l.median, b.median, "us", "small");
  return 0;
}
