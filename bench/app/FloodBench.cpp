// Memory under a flood: kestrune runs as its own process, and either a
// communications server of this benchmark's own sends it valid event frames
// as fast as the socket takes them, or random bytes are written into its
// serial line (the slave side of a pseudo-terminal) as fast as the line takes
// them, the way a line at the wrong baud rate looks to the program. The
// program's resident memory is sampled throughout: its peak during the flood
// and what it holds 10 s after are set against what the program held before
// the flood, with the packet log on and off. With the log on, the log is read
// back: the lines it holds and the packets it says it did not log.
//
//   flood_bench [--seconds S] [--after S] [--only server|serial] [--log on|off] [--program PATH] [--quick]
//
// --program runs another build of the program (an earlier one, to compare).
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchPackets.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/PacketLogText.h"
#include "comm/VarnetRawPacket.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct Scenario {
  std::string name;
  bool server = true;
  bool log = true;
};

struct Figures {
  double baseMb = 0;
  double peakMb = 0;
  double endMb = 0;
  double sentMb = 0;       // what the flood sent: event frames or serial bytes
  long lines = 0;          // packet lines in the log
  unsigned long missed = 0;  // packets the log says it did not log
  std::string error;
};

double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.substr(6).c_str()) / 1024.0;
  return 0;
}

void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& out, unsigned v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool WriteAll(int fd, const unsigned char* data, size_t count, const std::atomic<bool>& stop) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      if (stop) return false;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 50);
      continue;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFully(int fd, unsigned char* data, size_t count) {
  while (count > 0) {
    ssize_t n = read(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The frame of one event: the packet string is a lead unit 0 and one unit per byte.
void AddEvent(Bytes& out, const Bytes& packet) {
  out.push_back(0x84);
  Put16(out, static_cast<unsigned>(4 + 2 + 2 * (packet.size() + 1)));
  Put32(out, 0);
  Put16(out, static_cast<unsigned>(packet.size() + 1));
  Put16(out, 0);
  for (unsigned char b : packet) Put16(out, b);
}

// A server that answers every call and send at once, and floods the events
// of a connection that asked for them while told to.
class FloodServer {
 public:
  explicit FloodServer(const std::string& path) {
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 1) != 0) {
      close(m_listen);
      m_listen = -1;
      return;
    }
    m_accepter = std::thread([this] { Serve(); });
  }
  ~FloodServer() {
    m_stop = true;
    m_flood = false;
    if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
    if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    if (m_accepter.joinable()) m_accepter.join();
    if (m_flooder.joinable()) m_flooder.join();
    if (m_fd >= 0) close(m_fd);
    if (m_listen >= 0) close(m_listen);
  }
  FloodServer(const FloodServer&) = delete;
  FloodServer& operator=(const FloodServer&) = delete;

  bool Listening() const { return m_listen >= 0; }
  bool Advised() const { return m_advised; }
  // Events go out while flooding is on.
  void Flood(bool on) { m_flood = on; }
  // Sends one event (the network's query of the PC node comes first, as on a real network).
  void Event(const Bytes& packet) {
    Bytes frame;
    AddEvent(frame, packet);
    Write(frame);
  }
  double SentMb() const { return static_cast<double>(m_sent.load()) / (1024.0 * 1024.0); }

 private:
  void Serve() {
    m_fd = accept(m_listen, nullptr, nullptr);
    if (m_fd < 0) return;
    m_flooder = std::thread([this] { FloodLoop(); });
    for (;;) {
      unsigned char head[3];
      if (!ReadFully(m_fd, head, 3)) return;
      Bytes payload(static_cast<size_t>(head[1] | (head[2] << 8)));
      if (!payload.empty() && !ReadFully(m_fd, payload.data(), payload.size())) return;
      Bytes answer;
      if (head[0] == 0x01) {
        answer.push_back(0x81);
        Put16(answer, 6);
        Put16(answer, 1);
        Put32(answer, 1);
      } else if ((head[0] == 0x02 || head[0] == 0x03) && payload.size() >= 4) {
        answer.push_back(0x82);
        Put16(answer, 16);
        answer.insert(answer.end(), payload.begin(), payload.begin() + 4);
        Put32(answer, 0);
        Put32(answer, 1);  // out1: the client id, where one is asked for
        Put32(answer, 0);
      } else if (head[0] == 0x04) {
        m_advised = true;
      } else if (head[0] == 0x05) {
        m_advised = false;
      }
      if (!answer.empty()) Write(answer);
    }
  }

  void FloodLoop() {
    // A batch of frames written at once: nine Varnet1 packets, then a full Varnet2 block.
    Bytes batch;
    unsigned seq = 0;
    while (!m_stop) {
      if (!m_flood || !m_advised) {
        usleep(2000);
        continue;
      }
      batch.clear();
      for (int i = 0; i < 200; ++i, ++seq) AddEvent(batch, seq % 10 == 9 ? bench::Varnet2(seq) : bench::Varnet1(seq));
      if (!Write(batch)) return;
    }
  }

  bool Write(const Bytes& bytes) {
    std::lock_guard guard(m_writeLock);
    if (!WriteAll(m_fd, bytes.data(), bytes.size(), m_stop)) return false;
    m_sent += static_cast<long long>(bytes.size());
    return true;
  }

  int m_listen = -1;
  int m_fd = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_flood{false};
  std::atomic<bool> m_advised{false};
  std::atomic<long long> m_sent{0};
  std::mutex m_writeLock;
  std::thread m_accepter;
  std::thread m_flooder;
};

void WriteProfile(const std::string& configDir, const std::string& logDir, bool server, bool log) {
  RegSetStoreFolder(configDir.c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", server ? 0 : 2);
    profile.WriteProfileInt("Options", "SerialPort", 1);
    profile.WriteProfileInt("Options", "Baud", 256000);
    profile.WriteProfileInt("Options", "LogToFile", log ? 1 : 0);
    profile.WriteProfileString("Options", "LogFilePath", logDir.c_str());
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegSetStoreFolder(nullptr);
}

// Waits until cond holds, up to timeoutMs.
template <class Cond>
bool WaitFor(int timeoutMs, Cond cond) {
  const long long end = bench::MonotonicNs() + static_cast<long long>(timeoutMs) * 1000000LL;
  while (bench::MonotonicNs() < end) {
    if (cond()) return true;
    usleep(10000);
  }
  return cond();
}

// A program past this is stopped: the machine is shared, and the figure is plain enough.
constexpr double kCapMb = 3000;

// Samples the program's memory every 20 ms for the given time, or until it
// holds more than kCapMb; the largest sample.
double SampleFor(pid_t pid, double seconds, double peak) {
  const long long end = bench::MonotonicNs() + static_cast<long long>(seconds * 1e9);
  while (bench::MonotonicNs() < end && peak <= kCapMb) {
    peak = std::max(peak, ResidentMb(pid));
    usleep(20000);
  }
  return peak;
}

// The program once it has started and its memory has settled: the samples of
// a second differ by less than 1 % (at most 20 s).
double Settled(pid_t pid) {
  double before = ResidentMb(pid);
  for (int i = 0; i < 20; ++i) {
    usleep(1000000);
    const double now = ResidentMb(pid);
    if (std::abs(now - before) < before / 100) return now;
    before = now;
  }
  return before;
}

Figures RunOnce(const Scenario& s, const std::string& programPath, double seconds, double after) {
  Figures out;
  const fs::path root = fs::temp_directory_path() / ("kestrune-flood-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "config");
  fs::create_directories(root / "log");
  WriteProfile((root / "config").string(), (root / "log").string(), s.server, s.log);
  const std::string socketPath = (root / "server.sock").string();

  std::unique_ptr<FloodServer> server;
  int master = -1, slave = -1;
  char slaveName[128] = {};
  std::vector<std::pair<std::string, std::string>> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                          {"KESTRUNE_CONFIG_DIR", (root / "config").string()},
                                                          {"KESTRUNE_SERVER", socketPath}};
  if (s.server) {
    server = std::make_unique<FloodServer>(socketPath);
    if (!server->Listening()) out.error = "the server could not listen";
  } else {
    if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) {
      out.error = "no pseudo-terminal";
    } else {
      termios tio{};
      tcgetattr(slave, &tio);
      cfmakeraw(&tio);
      tcsetattr(slave, TCSANOW, &tio);
      fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
      env.emplace_back("KESTRUNE_COM1", slaveName);
    }
  }
  if (!out.error.empty()) {
    fs::remove_all(root);
    return out;
  }
  const pid_t program = bench::Spawn({programPath}, env);

  std::atomic<bool> stop{false};
  std::thread drain;
  bool ready = false;
  if (s.server) {
    ready = WaitFor(30000, [&] { return server->Advised(); });
  } else {
    // The program signs on once its port is open; what it sends from then on is read and dropped.
    std::string seen;
    const std::string signOn = "\x5C\xD6\x01\x00\x01\x01\x12";
    ready = WaitFor(30000, [&] {
      char buf[512];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) seen.append(buf, static_cast<size_t>(n));
      return seen.find(signOn) != std::string::npos;
    });
    drain = std::thread([&] {
      char buf[4096];
      while (!stop) {
        if (read(master, buf, sizeof buf) <= 0) usleep(1000);
      }
    });
  }
  Bytes query = {kVarnet1DeviceStart, 0xD6, 0x00, 0x80, 0x00, 0x00, 0x00, 0};
  query[7] = Varnet1Checksum(query.data());
  if (!ready) {
    out.error = s.server ? "the program did not ask for events" : "the program did not sign on";
  } else {
    if (s.server) {
      server->Event(query);
    } else {
      WriteAll(master, query.data(), query.size(), stop);
    }
    out.baseMb = Settled(program);
    std::atomic<long long> sent{0};
    std::thread flood;
    if (s.server) {
      server->Flood(true);
    } else {
      flood = std::thread([&] {
        std::mt19937 random(12345);
        Bytes chunk(4096);
        while (!stop) {
          for (unsigned char& b : chunk) b = static_cast<unsigned char>(random());
          if (!WriteAll(master, chunk.data(), chunk.size(), stop)) break;
          sent += static_cast<long long>(chunk.size());
        }
      });
    }
    out.peakMb = SampleFor(program, seconds, out.baseMb);
    if (s.server) {
      server->Flood(false);
      out.sentMb = server->SentMb();
    } else {
      stop = true;
      flood.join();
      out.sentMb = static_cast<double>(sent.load()) / (1024.0 * 1024.0);
    }
    if (out.peakMb > kCapMb) {
      out.error = "the program held more than " + std::to_string(static_cast<int>(kCapMb)) + " MB (" +
                  std::to_string(static_cast<int>(out.baseMb)) + " MB before) and was stopped";
      kill(program, SIGKILL);
    } else {
      out.peakMb = SampleFor(program, after, out.peakMb);
      out.endMb = ResidentMb(program);
      if (kill(program, 0) != 0) out.error = "the program ended during the flood";
    }
  }
  kill(program, SIGTERM);
  const int status = bench::WaitChild(program, 30000);
  stop = true;
  if (drain.joinable()) drain.join();
  server.reset();
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
  if (out.error.empty() && status != 0) out.error = "the program did not end cleanly (status " + std::to_string(status) + ")";
  if (s.log) {
    for (const std::string& line : bench::LoggedLines((root / "log").string())) {
      const size_t at = line.find(" packets not logged");
      if (at != std::string::npos) {
        out.missed += std::strtoul(line.substr(line.rfind('"', at) + 1).c_str(), nullptr, 10);
      } else if (!line.empty() && line[0] == '"') {
        ++out.lines;
      }
    }
  }
  fs::remove_all(root);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  double seconds = quick ? 3 : 30;
  double after = quick ? 2 : 10;
  if (const char* v = bench::FlagValue(argc, argv, "--seconds")) seconds = std::atof(v);
  if (const char* v = bench::FlagValue(argc, argv, "--after")) after = std::atof(v);
  const char* only = bench::FlagValue(argc, argv, "--only");
  const char* log = bench::FlagValue(argc, argv, "--log");
  const char* programFlag = bench::FlagValue(argc, argv, "--program");
  const std::string programPath = programFlag ? programFlag : KESTRUNE_PROGRAM;

  std::vector<Scenario> scenarios;
  for (const bool server : {true, false}) {
    if (only && std::string(only) != (server ? "server" : "serial")) continue;
    for (const bool on : {true, false}) {
      if (log && std::string(log) != (on ? "on" : "off")) continue;
      scenarios.push_back({std::string(server ? "flood from the server" : "random bytes on the serial line") +
                               (on ? ", log on" : ", log off"),
                           server, on});
    }
  }
  bool failed = false;
  for (const Scenario& s : scenarios) {
    const Figures f = RunOnce(s, programPath, seconds, after);
    if (!f.error.empty()) {
      std::printf("%s: FAILED: %s\n", s.name.c_str(), f.error.c_str());
      failed = true;
      // What was measured before the failure is told all the same.
      if (f.endMb <= 0) continue;
    }
    std::printf("%s: %.0f s, %.1f MB sent; memory before %.1f MB, peak %.1f MB, %.0f s after %.1f MB", s.name.c_str(),
                seconds, f.sentMb, f.baseMb, f.peakMb, after, f.endMb);
    if (s.log) std::printf("; the log holds %ld packet lines and says %lu were not logged", f.lines, f.missed);
    std::printf("\n");
    bench::TableRow(s.name + ": peak memory against the program's before", f.peakMb, f.baseMb, "MB", "<= 2.00");
    bench::TableRow(s.name + ": memory " + std::to_string(static_cast<int>(after)) + " s after, against before",
                    f.endMb, f.baseMb, "MB", "<= 1.20");
  }
  return failed ? 1 : 0;
}
