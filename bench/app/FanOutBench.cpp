// Packets through the whole program: kestrune runs as its own process on the
// slave side of a pseudo-terminal with the packet log on, and this benchmark
// writes numbered packets into the master side at a fixed rate. Every packet
// that reached the program's listener is a line in the log, so the log read
// back against what was sent says how many were lost, in what order they
// came, and whether their bytes are intact.
//
//   fanout_bench [--rate N] [--seconds S] [--mix] [--busy] [--runs R] [--baud B] [--quick]
//
// --mix sends one full-length Varnet2 packet (128 bytes) after every nine
// Varnet1 packets and paces by the line's byte rate at --baud instead of by
// --rate; --busy keeps every core busy with spinning processes meanwhile.
// Without options it runs the standard set: 1,440/s quiet; 3,200/s and the
// mix at 256000 baud, busy; 14,400/s quiet.
#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchPackets.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/PacketLogText.h"
#include "comm/PacketLog.h"
#include "comm/VarnetRawPacket.h"
#include "platform/base/File.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using Packet = std::vector<unsigned char>;

struct Scenario {
  std::string name;
  double rate = 1440;   // packets a second (Varnet1 only)
  double seconds = 2;
  bool mix = false;     // paced by the byte rate of baud
  bool busy = false;
  int baud = 115200;
};

struct Outcome {
  long sent = 0;
  long logged = 0;      // lines that matched a sent packet, in order
  long foreign = 0;     // lines that matched none (out of order or damaged)
  double sendSeconds = 0;
  double drainSeconds = 0;
  bool ok = false;
  std::string error;
};

std::string DataText(const Packet& p) {
  std::string s;
  char hex[4];
  for (size_t i = 0; i < p.size(); ++i) {
    std::snprintf(hex, sizeof hex, i + 1 < p.size() ? "%02x," : "%02x", p[i]);
    s += hex;
  }
  return s;
}

// The Data field (the seventh) of every packet line of every log in the folder, in file order.
std::vector<std::string> LoggedData(const std::string& folder) {
  std::vector<std::string> data;
  for (const std::string& line : bench::LoggedLines(folder)) {
    if (line.empty() || line[0] != '"') continue;
    // Fields are "text", one after another; the seventh is the data.
    size_t pos = 0;
    std::string field;
    for (int f = 0; f < 7 && pos < line.size(); ++f) {
      size_t open = line.find('"', pos);
      size_t close = open == std::string::npos ? std::string::npos : line.find("\",", open + 1);
      if (close == std::string::npos) break;
      field = line.substr(open + 1, close - open - 1);
      pos = close + 2;
      if (f == 6) data.push_back(field);
    }
  }
  return data;
}

bool ReadUntil(int fd, int timeoutMs, const std::function<bool(const std::string&)>& done, std::string* seen) {
  const long long end = bench::MonotonicNs() + static_cast<long long>(timeoutMs) * 1000000LL;
  while (bench::MonotonicNs() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      char buf[512];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) seen->append(buf, static_cast<size_t>(n));
      if (done(*seen)) return true;
    }
  }
  return false;
}

bool WriteAll(int fd, const unsigned char* data, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void WriteProfile(const std::string& configDir, const std::string& logDir, int baud) {
  RegSetStoreFolder(configDir.c_str());
  {
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    profile.WriteProfileInt("Options", "Connection", 2);
    profile.WriteProfileInt("Options", "SerialPort", 1);
    profile.WriteProfileInt("Options", "Baud", baud);
    profile.WriteProfileInt("Options", "LogToFile", 1);
    profile.WriteProfileString("Options", "LogFilePath", logDir.c_str());
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegSetStoreFolder(nullptr);
}

Outcome RunOnce(const Scenario& s) {
  Outcome out;
  const fs::path root = fs::temp_directory_path() / ("kestrune-fanout-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "config");
  fs::create_directories(root / "log");
  WriteProfile((root / "config").string(), (root / "log").string(), s.baud);

  int master = -1, slave = -1;
  char slaveName[128] = {};
  if (openpty(&master, &slave, slaveName, nullptr, nullptr) != 0) {
    out.error = "no pseudo-terminal";
    return out;
  }
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);

  pid_t program = bench::Spawn({KESTRUNE_PROGRAM}, {{"QT_QPA_PLATFORM", "offscreen"},
                                                     {"KESTRUNE_CONFIG_DIR", (root / "config").string()},
                                                     {"KESTRUNE_COM1", slaveName},
                                                     {"KESTRUNE_SERVER", (root / "no-server").string()}});
  // The program signs on once its port is open.
  std::string seen;
  const std::string signOn = "\x5C\xD6\x01\x00\x01\x01\x12";
  if (!ReadUntil(master, 30000, [&](const std::string& b) { return b.find(signOn) != std::string::npos; }, &seen)) {
    out.error = "the program did not sign on";
    kill(program, SIGKILL);
    bench::WaitChild(program, 5000);
    close(master);
    close(slave);
    fs::remove_all(root);
    return out;
  }
  // Whatever the program sends from now on is read and dropped.
  std::atomic<bool> draining{true};
  std::thread drain([&] {
    char buf[512];
    while (draining) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN) && read(master, buf, sizeof buf) <= 0) usleep(1000);
    }
  });

  // The network's query of the PC node comes first, as on a real bus.
  std::vector<Packet> packets;
  Packet query = {kVarnet1DeviceStart, 0xD6, 0x00, 0x80, 0x00, 0x00, 0x00, 0};
  query[7] = Varnet1Checksum(query.data());
  packets.push_back(query);
  const long count = static_cast<long>(s.mix ? s.seconds * s.baud / 10.0 / (9 * 8 + 128) * 10 : s.rate * s.seconds);
  for (long i = 0; i < count; ++i) {
    const unsigned seq = static_cast<unsigned>(i);
    packets.push_back(s.mix && i % 10 == 9 ? bench::Varnet2(seq) : bench::Varnet1(seq));
  }
  out.sent = static_cast<long>(packets.size());

  bench::BusyLoad load;
  if (s.busy) load.Start(bench::Cores(), s.seconds + 20);

  // Packets leave on a schedule: by packet count, or by the bytes a line at
  // the baud rate carries; every millisecond what is due is written at once.
  const long long start = bench::MonotonicNs();
  const double bytesPerNs = s.baud / 10.0 / 1e9;
  double bytesDue = 0, written = 0;
  size_t next = 0;
  std::vector<unsigned char> chunk;
  while (next < packets.size()) {
    const long long now = bench::MonotonicNs();
    chunk.clear();
    if (s.mix) {
      bytesDue = static_cast<double>(now - start) * bytesPerNs;
      while (next < packets.size() && written + static_cast<double>(packets[next].size()) <= bytesDue + 8) {
        chunk.insert(chunk.end(), packets[next].begin(), packets[next].end());
        written += static_cast<double>(packets[next].size());
        ++next;
      }
    } else {
      const size_t due = static_cast<size_t>(static_cast<double>(now - start) * s.rate / 1e9) + 1;
      while (next < packets.size() && next < due) {
        chunk.insert(chunk.end(), packets[next].begin(), packets[next].end());
        ++next;
      }
    }
    if (!chunk.empty() && !WriteAll(master, chunk.data(), chunk.size())) {
      out.error = "the line closed";
      break;
    }
    timespec wait{0, 1000000};
    nanosleep(&wait, nullptr);
  }
  out.sendSeconds = static_cast<double>(bench::MonotonicNs() - start) / 1e9;

  // The log catches up: wait until it holds every packet, or stops growing.
  std::vector<std::string> expected;
  for (const Packet& p : packets) expected.push_back(DataText(p));
  const long long drainStart = bench::MonotonicNs();
  size_t lines = 0, stableFor = 0;
  for (int i = 0; i < 600; ++i) {
    usleep(100000);
    size_t now = LoggedData((root / "log").string()).size();
    if (now >= expected.size()) break;
    stableFor = now == lines ? stableFor + 1 : 0;
    lines = now;
    if (stableFor >= 30) break;
  }
  out.drainSeconds = static_cast<double>(bench::MonotonicNs() - drainStart) / 1e9;
  load.Stop();

  kill(program, SIGTERM);
  const int status = bench::WaitChild(program, 20000);
  draining = false;
  drain.join();
  close(master);
  close(slave);

  const std::vector<std::string> logged = LoggedData((root / "log").string());
  size_t e = 0;
  for (const std::string& line : logged) {
    size_t k = e;
    while (k < expected.size() && expected[k] != line) ++k;
    if (k == expected.size()) {
      ++out.foreign;
    } else {
      ++out.logged;
      e = k + 1;
    }
  }
  fs::remove_all(root);
  out.ok = status == 0;
  if (!out.ok) out.error = "the program did not end cleanly (status " + std::to_string(status) + ")";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  std::vector<Scenario> scenarios;
  if (const char* rate = bench::FlagValue(argc, argv, "--rate"); rate || bench::HasFlag(argc, argv, "--mix")) {
    Scenario s;
    s.rate = rate ? std::atof(rate) : 1440;
    s.mix = bench::HasFlag(argc, argv, "--mix");
    s.busy = bench::HasFlag(argc, argv, "--busy");
    if (const char* v = bench::FlagValue(argc, argv, "--seconds")) s.seconds = std::atof(v);
    if (const char* v = bench::FlagValue(argc, argv, "--baud")) s.baud = std::atoi(v);
    s.name = s.mix ? "mix at " + std::to_string(s.baud) + " baud" : std::to_string(static_cast<int>(s.rate)) + "/s";
    if (s.busy) s.name += ", busy";
    scenarios.push_back(s);
  } else if (quick) {
    scenarios.push_back({"1440/s quick", 1440, 0.3, false, false, 115200});
  } else {
    scenarios.push_back({"1440/s at 115200, quiet", 1440, 3, false, false, 115200});
    scenarios.push_back({"3200/s at 256000, busy", 3200, 3, false, true, 256000});
    scenarios.push_back({"V1+V2 mix at 256000, busy", 0, 3, true, true, 256000});
    scenarios.push_back({"14400/s, quiet", 14400, 2, false, false, 256000});
  }
  int runs = 1;
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));

  bool failed = false;
  for (const Scenario& s : scenarios) {
    long worst = 0;
    std::string each;
    for (int r = 0; r < runs; ++r) {
      const double load = bench::LoadAverage();
      Outcome o = RunOnce(s);
      if (!o.error.empty()) {
        std::printf("%s: run %d FAILED: %s\n", s.name.c_str(), r + 1, o.error.c_str());
        failed = true;
        continue;
      }
      const long lost = o.sent - o.logged;
      worst = std::max(worst, lost);
      each += (each.empty() ? "" : " ") + std::to_string(lost);
      std::printf("%s: run %d: sent %ld, logged %ld, lost %ld (%.2f %%), out of order or damaged %ld; "
                  "sent in %.2f s, log complete %.2f s later (%.0f packets/s through); load average %.1f\n",
                  s.name.c_str(), r + 1, o.sent, o.logged, lost, 100.0 * static_cast<double>(lost) / static_cast<double>(o.sent),
                  o.foreign, o.sendSeconds, o.drainSeconds,
                  static_cast<double>(o.logged) / (o.sendSeconds + o.drainSeconds), load);
      std::fflush(stdout);
    }
    bench::TableValue("fan-out " + s.name + ": packets lost per run", each.empty() ? "-" : each, "0 in every run");
  }
  return failed ? 1 : 0;
}
