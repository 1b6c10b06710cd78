// varnet-sim: a simulated Varnet network on a pseudo-terminal, for trying the
// program without devices:
//
//   varnet-sim [--device CODE:BOX[:v1]]... [--file CODE:BOX:NAME=PATH]... [--baud RATE]
//              [--server [SOCKET]] [--state DIR [--seed DIR] [--fresh]] [--quiet]
//
// It prints the port's path; start the program with KESTRUNE_COM1=<path> and
// Options/Connection set to the direct serial link. With --server the same
// devices sit behind the communications server's socket instead (start the
// program with KESTRUNE_SERVER=<socket>). Every packet is shown; even with
// --quiet each device's sign-on ("sign-on CODE:BOX") and what the devices did
// ("CODE:BOX read NAME", "... wrote NAME" and the like). The devices keep
// flash files, EEPROM and firmware, so transfers work against them; --file
// puts a file from disk into a device's flash before the start.
//
// The devices are switched on with the program that joins the network: each
// signs on then, and again after a reset or a firmware update.
//
// With --state the devices keep what they store in DIR between runs (one
// folder per device, see SimStateFolder.h); a device the folder does not
// know yet starts with what --seed DIR holds for it, if anything. --fresh
// forgets what DIR held first. One network at a time uses a folder. DIR/control
// is a named pipe that takes lines while the network runs:
//
//   power-cycle             every device is switched off and on: each signs on
//   power-cycle CODE:BOX    that device alone
//
// SIGUSR1 prints what the devices hold (each device's main-board EEPROM and
// what the IR device was asked to play) and "end", so that a test can check
// the devices' side of a conversation.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDimmer.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimIRDevice.h"
#include "tools/varnet-sim/SimServedNetwork.h"
#include "tools/varnet-sim/SimStateFolder.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_dump = 0;
void OnSignal(int) { g_stop = 1; }
void OnDump(int) { g_dump = 1; }

// Lines for the output, from any thread; the main loop writes them, so a
// reader that falls behind never holds up a device.
std::mutex g_outLock;
std::vector<std::string> g_lines;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_outLock);
  if (g_lines.size() < 10000) g_lines.push_back(line);
}

void Flush() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> guard(g_outLock);
    lines.swap(g_lines);
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Hex(const varnetsim::Bytes& b) {
  std::string s;
  char buf[4];
  for (std::uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02x ", x);
    s += buf;
  }
  return s;
}

// The sign-ons a device sends of its own accord: the Varnet1 sign-on, and the
// Varnet2 device reply of items 0 and 1 that goes to no one in particular.
bool IsSignOn(const varnetsim::Bytes& p, unsigned* code, unsigned* box) {
  if (p.size() == 8 && p[0] == 0x5C && p[3] == 0x00) {
    *code = p[1];
    *box = p[2];
    return true;
  }
  if (p.size() >= 12 && p[0] == 0xAC && p[2] == 0x81 && p[6] == 0 && p[7] == 0 && p[8] == 0 && (p[9] & 0x1F) <= 1) {
    *code = p[3];
    *box = static_cast<unsigned>((p[4] << 8) | p[5]);
    return true;
  }
  return false;
}

void ShowSignOn(const varnetsim::Bytes& p) {
  unsigned code = 0, box = 0;
  if (IsSignOn(p, &code, &box)) Say("sign-on " + std::to_string(code) + ":" + std::to_string(box));
}

struct DeviceSpec {
  std::uint8_t code;
  std::uint16_t box;
  bool varnet2;
};

// A file the device has in its flash from the start.
struct FileSpec {
  unsigned code = 0;
  unsigned box = 0;
  std::string name;
  varnetsim::Bytes data;
};

// CODE:BOX:NAME=PATH, with the file's bytes read from PATH.
bool ParseFile(const char* text, FileSpec* out) {
  char name[13] = {};
  int used = 0;
  if (std::sscanf(text, "%u:%u:%12[^=]=%n", &out->code, &out->box, name, &used) < 3 || used == 0) return false;
  out->name = name;
  std::ifstream in(text + used, std::ios::binary);
  if (!in) return false;
  out->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Dimmers and the channels they have: they answer for their channel levels,
// presets and parameters.
int DimmerChannels(std::uint8_t code) {
  switch (code) {
    case 72:
    case 80:
    case 96:
    case 223:
    case 231:
    case 234:
      return 12;
    case 145:
      return 4;
    default:
      return 0;
  }
}

// The IR device takes IR commands, a dimmer its channel commands, besides the
// file transfers every device has.
std::unique_ptr<varnetsim::SimFlashDevice> MakeDevice(const DeviceSpec& d) {
  if (d.code == 172) return std::make_unique<varnetsim::SimIRDevice>(d.box, d.varnet2);
  if (const int channels = DimmerChannels(d.code); channels > 0 && d.varnet2)
    return std::make_unique<varnetsim::SimDimmer>(d.code, d.box, channels);
  return std::make_unique<varnetsim::SimFlashDevice>(d.code, d.box, d.varnet2);
}

// What the devices hold, one line each, ended by "end".
void DumpDevices(const std::vector<varnetsim::SimFlashDevice*>& devices) {
  auto number = [](unsigned v) { return std::to_string(v); };
  for (const varnetsim::SimFlashDevice* d : devices) {
    Say("eeprom " + number(d->Code()) + " " + number(d->Box()) + " " + Hex(d->eeprom[0]));
    if (const auto* ir = dynamic_cast<const varnetsim::SimIRDevice*>(d)) {
      const std::string box = number(d->Box()) + " ";
      for (const auto& play : ir->plays)
        Say("ir-play " + box + std::to_string(play.component) + " " + std::to_string(play.operation) + " " +
            std::to_string(play.sequenceCount));
      for (const auto& sent : ir->transmissions)
        Say("ir-transmit " + box + std::to_string(sent.channel) + " " + std::to_string(sent.sequenceCount) + " " +
            Hex(sent.code));
      Say("ir-learns " + box + std::to_string(ir->learns));
    }
  }
  Say("end");
}

// The devices' storage in the state folder: loaded (or seeded) before the
// start, written back whenever a device may have changed it.
class Keeper {
 public:
  Keeper(const std::string& state, const std::string& seed) : m_state(state) {
    if (!seed.empty()) m_seed = std::make_unique<varnetsim::SimStateFolder>(seed);
  }

  bool Start(bool fresh, const std::vector<varnetsim::SimFlashDevice*>& devices, std::string* error) {
    if (!m_state.Lock(error)) return false;
    if (fresh && !m_state.Clear(error)) return false;
    m_devices = devices;
    m_generations.assign(devices.size(), 0);
    for (varnetsim::SimFlashDevice* d : devices) {
      if (!m_state.Load(*d) && m_seed) m_seed->Load(*d);
      if (!m_state.Save(*d, error)) return false;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) m_generations[i] = devices[i]->Generation();
    return true;
  }

  // Writes back the devices that took messages since the last look; run with the devices held still.
  void SaveChanged(bool all) {
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
      const std::uint64_t now = m_devices[i]->Generation();
      if (!all && now == m_generations[i]) continue;
      std::string error;
      if (!m_state.Save(*m_devices[i], &error)) Say("varnet-sim: cannot keep the devices' state: " + error);
      m_generations[i] = now;
    }
  }

  const std::string& Root() const { return m_state.Root(); }

 private:
  varnetsim::SimStateFolder m_state;
  std::unique_ptr<varnetsim::SimStateFolder> m_seed;
  std::vector<varnetsim::SimFlashDevice*> m_devices;
  std::vector<std::uint64_t> m_generations;
};

// The named pipe through which a running network takes commands.
class Control {
 public:
  ~Control() {
    if (m_fd >= 0) {
      close(m_fd);
      unlink(m_path.c_str());
    }
  }
  bool Open(const std::string& path, std::string* error) {
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0600) != 0) {
      *error = "cannot make " + path + ": " + std::strerror(errno);
      return false;
    }
    // Read and write: the pipe never reports an end when a writer goes away.
    m_fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
      *error = "cannot open " + path + ": " + std::strerror(errno);
      unlink(path.c_str());
      return false;
    }
    m_path = path;
    return true;
  }
  // Waits up to the time for commands; calls run for each whole line.
  void Wait(int ms, const std::function<void(const std::string&)>& run) {
    if (m_fd < 0) {
      poll(nullptr, 0, ms);
      return;
    }
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    ssize_t n = 0;
    while ((n = read(m_fd, buf, sizeof buf)) > 0) m_input.append(buf, static_cast<std::size_t>(n));
    std::size_t end = 0;
    while ((end = m_input.find('\n')) != std::string::npos) {
      std::string line = m_input.substr(0, end);
      m_input.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      run(line);
    }
    if (m_input.size() > 4096) m_input.clear();  // no line ever gets that long
  }

 private:
  int m_fd = -1;
  std::string m_path;
  std::string m_input;
};

// One command line from the control pipe.
void RunCommand(const std::string& line, const std::function<int(std::uint8_t, std::uint16_t)>& powerCycle) {
  unsigned code = 0, box = 0;
  char rest = 0;
  if (line == "power-cycle") {
    Say("power-cycled " + std::to_string(powerCycle(0, 0)) + " devices");
  } else if (std::sscanf(line.c_str(), "power-cycle %u:%u%c", &code, &box, &rest) == 2 && code >= 1 && code <= 255 &&
             box <= 65535) {
    const int n = powerCycle(static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(box));
    Say(n ? "power-cycled " + std::to_string(code) + ":" + std::to_string(box)
          : "varnet-sim: no device " + std::to_string(code) + ":" + std::to_string(box));
  } else if (!line.empty()) {
    Say("varnet-sim: unknown command: " + line);
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnet-sim [--device CODE:BOX[:v1]]... [--file CODE:BOX:NAME=PATH]... [--baud RATE] "
               "[--server [SOCKET]] [--state DIR [--seed DIR] [--fresh]] [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  bool server = false;
  bool fresh = false;
  std::string socketPath;
  std::string statePath;
  std::string seedPath;
  unsigned baud = 0;
  std::vector<DeviceSpec> specs;
  std::vector<FileSpec> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      unsigned code = 0, box = 0;
      char kind[8] = {};
      int got = std::sscanf(argv[++i], "%u:%u:%7s", &code, &box, kind);
      if (got < 2 || code > 255 || box > 65535) {
        std::fprintf(stderr, "varnet-sim: --device wants CODE:BOX[:v1], got %s\n", argv[i]);
        return 2;
      }
      specs.push_back({static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(box), std::strcmp(kind, "v1") != 0});
    } else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
      FileSpec file;
      if (!ParseFile(argv[++i], &file)) {
        std::fprintf(stderr, "varnet-sim: --file wants CODE:BOX:NAME=PATH of a readable file, got %s\n", argv[i]);
        return 2;
      }
      files.push_back(std::move(file));
    } else if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      baud = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--server") == 0) {
      server = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') socketPath = argv[++i];
    } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
      statePath = argv[++i];
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seedPath = argv[++i];
    } else if (std::strcmp(argv[i], "--fresh") == 0) {
      fresh = true;
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else {
      return Usage();
    }
  }
  if (statePath.empty() && (fresh || !seedPath.empty())) return Usage();
  if (specs.empty()) {
    specs = {{207, 2, true},  // a touch panel
             {172, 1, true},  // the IR device
             {243, 5, true},  // a second touch panel
             {72, 3, true}};  // a 12-channel dimmer
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGUSR1, OnDump);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::unique_ptr<varnetsim::SimFlashDevice>> made;
  std::vector<varnetsim::SimFlashDevice*> devices;
  for (const DeviceSpec& d : specs) {
    made.push_back(MakeDevice(d));
    devices.push_back(made.back().get());
  }
  std::unique_ptr<Keeper> keeper;
  Control control;
  if (!statePath.empty()) {
    keeper = std::make_unique<Keeper>(statePath, seedPath);
    std::string error;
    if (!keeper->Start(fresh, devices, &error) || !control.Open(statePath + "/control", &error)) {
      std::fprintf(stderr, "varnet-sim: %s\n", error.c_str());
      return 1;
    }
  }
  // Files named on the command line go over whatever the devices kept.
  for (varnetsim::SimFlashDevice* d : devices) {
    for (const FileSpec& f : files)
      if (f.code == d->Code() && f.box == d->Box()) d->files[f.name] = f.data;
  }

  // The two ways to reach the devices, behind one set of calls.
  std::unique_ptr<varnetsim::SimServedNetwork> served;
  std::unique_ptr<varnetsim::SimBus> bus;
  std::function<void(const std::function<void()>&)> inspect;
  std::function<int(std::uint8_t, std::uint16_t)> powerCycle;
  if (server) {
    if (socketPath.empty()) socketPath = varnetsim::CommsServer::DefaultSocketPath();
    served = std::make_unique<varnetsim::SimServedNetwork>(socketPath);
    for (auto& d : made) served->AddDevice(std::move(d));
    served->KeepReceived(false);
    served->onDelivered = [](const varnetsim::Bytes& p) { ShowSignOn(p); };
    served->onReceived = [quiet](const varnetsim::Bytes& p) {
      if (!quiet) Say("<- " + Hex(p));
    };
    std::string error;
    if (!served->Start(&error)) {
      std::fprintf(stderr, "varnet-sim: cannot serve on %s: %s\n", socketPath.c_str(), error.c_str());
      return 1;
    }
    inspect = [&](const std::function<void()>& f) { served->Inspect(f); };
    powerCycle = [&](std::uint8_t code, std::uint16_t box) { return served->PowerCycle(code, box); };
    Say(socketPath);
    Say("start Kestrune with: KESTRUNE_SERVER=" + socketPath);
  } else {
    bus = std::make_unique<varnetsim::SimBus>();
    if (!bus->IsValid()) {
      std::fprintf(stderr, "varnet-sim: cannot create a pseudo-terminal\n");
      return 1;
    }
    bus->SetLineRate(baud);
    bus->KeepReceived(false);
    for (auto& d : made) bus->AddDevice(std::move(d));
    bus->onReceived = [quiet](const varnetsim::Bytes& p) {
      if (!quiet) Say("<- " + Hex(p));
    };
    bus->onReplied = [quiet](const varnetsim::Bytes& p) {
      if (!quiet) Say("-> " + Hex(p));
      ShowSignOn(p);
    };
    bus->Start();
    inspect = [&](const std::function<void()>& f) { bus->Inspect(f); };
    powerCycle = [&](std::uint8_t code, std::uint16_t box) { return bus->PowerCycle(code, box); };
    Say(bus->SlavePath());
    Say("start Kestrune with: KESTRUNE_COM1=" + bus->SlavePath());
  }
  if (keeper) Say("the devices keep their state in " + keeper->Root());
  Flush();

  while (!g_stop) {
    control.Wait(100, [&](const std::string& line) { RunCommand(line, powerCycle); });
    if (g_dump) {
      g_dump = 0;
      inspect([&] { DumpDevices(devices); });
    }
    // What the devices did, after their state is kept: whoever reads of a
    // write finds it in the state folder.
    std::vector<std::string> events;
    inspect([&] {
      if (keeper) keeper->SaveChanged(false);
      for (varnetsim::SimFlashDevice* d : devices) {
        for (const std::string& e : d->events)
          events.push_back(std::to_string(d->Code()) + ":" + std::to_string(d->Box()) + " " + e);
        d->events.clear();
      }
    });
    for (const std::string& e : events) Say(e);
    Flush();
  }
  Flush();
  if (served) served->Stop();
  if (bus) bus->Stop();
  if (keeper) keeper->SaveChanged(true);
  return 0;
}
