// How often the program wakes while nothing happens: kestrune runs on a
// pseudo-terminal with the serial link open and the line silent, and with no
// link, and the context switches of all its threads
// (/proc/<pid>/task/*/status) are counted over a while. Each switch is a
// thread going to sleep after a wake-up. The memory the idle program holds
// (resident set) is compared with a bare Qt window's, measured the same way.
//
//   idle_bench [--seconds S] [--quick]
#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "comm/VarnetRawPacket.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;

long long ContextSwitches(pid_t pid) {
  long long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atoll(line.substr(line.find(':') + 1).c_str());
    }
  }
  return total;
}

long long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.substr(6).c_str());
  return -1;
}

// The resident memory of a bare Qt window after it has settled.
long long BareWindowKb() {
  pid_t pid = bench::Spawn({BARE_QWIDGET, "--text"}, {{"QT_QPA_PLATFORM", "offscreen"}});
  usleep(1500000);
  const long long kb = ResidentKb(pid);
  kill(pid, SIGKILL);
  bench::WaitChild(pid, 10000);
  return kb;
}

struct Idle {
  double wakeups = -1;  // a second
  long long kb = -1;    // resident after the count
};

// Wakeups a second of the program on a silent line; negative when it did not start.
Idle Measure(int connection, double seconds) {
  const fs::path root = fs::temp_directory_path() / ("kestrune-idle-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "config");
  RegSetStoreFolder((root / "config").string().c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", connection);
    profile.WriteProfileInt("Options", "Baud", 115200);
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegSetStoreFolder(nullptr);
  int master = -1, slave = -1;
  char slaveName[128] = {};
  if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) return {};
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  pid_t pid = bench::Spawn({KESTRUNE_PROGRAM}, {{"QT_QPA_PLATFORM", "offscreen"},
                                                 {"KESTRUNE_CONFIG_DIR", (root / "config").string()},
                                                 {"KESTRUNE_COM1", slaveName},
                                                 {"KESTRUNE_SERVER", (root / "no-server").string()}});
  if (connection == 2) {
    // Wait for the sign-on, then answer as the network's PC-node query does.
    std::string seen;
    const long long end = bench::MonotonicNs() + 30000000000LL;
    while (seen.find("\x5C\xD6\x01") == std::string::npos && bench::MonotonicNs() < end) {
      pollfd p{master, POLLIN, 0};
      char buf[256];
      if (poll(&p, 1, 50) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) seen.append(buf, static_cast<size_t>(n));
      }
    }
    unsigned char query[8] = {kVarnet1DeviceStart, 0xD6, 0x00, 0x80, 0x00, 0x00, 0x00, 0};
    query[7] = Varnet1Checksum(query);
    if (write(master, query, sizeof query) != sizeof query) return {};
  }
  // Settle (the answer goes out, start-up work ends), then count.
  usleep(1500000);
  char buf[256];
  fcntl(master, F_SETFL, O_NONBLOCK);
  while (read(master, buf, sizeof buf) > 0) {
  }
  const long long before = ContextSwitches(pid);
  const long long t0 = bench::MonotonicNs();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  const long long after = ContextSwitches(pid);
  const double elapsed = static_cast<double>(bench::MonotonicNs() - t0) / 1e9;
  Idle idle;
  idle.kb = ResidentKb(pid);
  kill(pid, SIGKILL);
  bench::WaitChild(pid, 10000);
  close(master);
  close(slave);
  fs::remove_all(root);
  if (before == 0) return {};
  idle.wakeups = static_cast<double>(after - before) / elapsed;
  return idle;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = bench::HasFlag(argc, argv, "--quick") ? 1 : 5;
  if (const char* v = bench::FlagValue(argc, argv, "--seconds")) seconds = std::atof(v);
  const Idle serial = Measure(2, seconds);
  const Idle none = Measure(1, seconds);
  const long long bareKb = BareWindowKb();
  if (serial.wakeups < 0 || none.wakeups < 0) {
    std::printf("the program did not start\n");
    return 1;
  }
  std::printf("idle wakeups a second over %.0f s: serial link open, line silent %.1f; no link %.1f\n", seconds,
              serial.wakeups, none.wakeups);
  std::printf("resident memory: no link %lld kB, serial link %lld kB, bare Qt window with text %lld kB\n", none.kb,
              serial.kb, bareKb);
  char text[64];
  std::snprintf(text, sizeof text, "%.1f /s", serial.wakeups);
  bench::TableValue("idle: wakeups, serial link open and silent", text, "<= 10 /s");
  std::snprintf(text, sizeof text, "%.1f /s", none.wakeups);
  bench::TableValue("idle: wakeups, no link", text, "<= 2 /s");
  if (bareKb > 0 && none.kb > 0)
    bench::TableRow("idle: memory of the empty program / a bare Qt window", static_cast<double>(none.kb),
                    static_cast<double>(bareKb), "kB", "<= 1.60");
  return 0;
}
