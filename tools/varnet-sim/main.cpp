// varnet-sim: a simulated Varnet network on a pseudo-terminal, for trying the
// program without devices:
//
//   varnet-sim [--device CODE:BOX[:v1]]... [--file CODE:BOX:NAME=PATH]... [--baud RATE]
//              [--server [SOCKET]] [--quiet]
//
// Behind the server, SIGUSR1 prints what the devices hold (each device's
// main-board EEPROM and what the IR device was asked to play) and "end", so
// that a test can check the devices' side of a conversation.
//
// It prints the port's path; start the program with KESTRUNE_COM1=<path> and
// Options/Connection set to the direct serial link. With --server the same
// devices sit behind the communications server's socket instead (start the
// program with KESTRUNE_SERVER=<socket>). Every packet is shown. The devices
// keep flash files, EEPROM and firmware, so transfers work against them;
// --file puts a file from disk into a device's flash before the start.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimIRDevice.h"
#include "tools/varnet-sim/SimServedNetwork.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_dump = 0;
void OnSignal(int) { g_stop = 1; }
void OnDump(int) { g_dump = 1; }

std::string Hex(const varnetsim::Bytes& b) {
  std::string s;
  char buf[4];
  for (std::uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02x ", x);
    s += buf;
  }
  return s;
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

// The IR device takes IR commands besides the file transfers every device has.
std::unique_ptr<varnetsim::SimFlashDevice> MakeDevice(const DeviceSpec& d, const std::vector<FileSpec>& files) {
  std::unique_ptr<varnetsim::SimFlashDevice> device;
  if (d.code == 172) {
    device = std::make_unique<varnetsim::SimIRDevice>(d.box, d.varnet2);
  } else {
    device = std::make_unique<varnetsim::SimFlashDevice>(d.code, d.box, d.varnet2);
  }
  for (const FileSpec& f : files)
    if (f.code == d.code && f.box == d.box) device->files[f.name] = f.data;
  return device;
}

// What the devices hold, one line each, ended by "end".
void DumpDevices(const std::vector<const varnetsim::SimFlashDevice*>& devices) {
  for (const varnetsim::SimFlashDevice* d : devices) {
    std::printf("eeprom %u %u %s\n", d->Code(), d->Box(), Hex(d->eeprom[0]).c_str());
    if (const auto* ir = dynamic_cast<const varnetsim::SimIRDevice*>(d)) {
      for (const auto& play : ir->plays)
        std::printf("ir-play %u %d %d %d\n", d->Box(), play.component, play.operation, play.sequenceCount);
      for (const auto& sent : ir->transmissions)
        std::printf("ir-transmit %u %d %d %s\n", d->Box(), sent.channel, sent.sequenceCount, Hex(sent.code).c_str());
      std::printf("ir-learns %u %d\n", d->Box(), ir->learns);
    }
  }
  std::printf("end\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  bool server = false;
  std::string socketPath;
  unsigned baud = 0;
  std::vector<DeviceSpec> devices;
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
      devices.push_back({static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(box), std::strcmp(kind, "v1") != 0});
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
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else {
      std::fprintf(stderr,
                   "usage: varnet-sim [--device CODE:BOX[:v1]]... [--file CODE:BOX:NAME=PATH]... [--baud RATE] "
                   "[--server [SOCKET]] [--quiet]\n");
      return 2;
    }
  }
  if (devices.empty()) {
    devices = {{207, 2, true},   // a touch panel
               {172, 1, true},   // the IR device
               {243, 5, true},   // a second touch panel
               {112, 3, true}};  // a dimmer
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGUSR1, OnDump);

  if (server) {
    // The devices behind the communications server's socket.
    if (socketPath.empty()) socketPath = varnetsim::CommsServer::DefaultSocketPath();
    varnetsim::SimServedNetwork network(socketPath);
    std::vector<const varnetsim::SimFlashDevice*> served;
    for (const DeviceSpec& d : devices) {
      auto device = MakeDevice(d, files);
      served.push_back(device.get());
      network.AddDevice(std::move(device));
    }
    std::string error;
    if (!network.Start(&error)) {
      std::fprintf(stderr, "varnet-sim: cannot serve on %s: %s\n", socketPath.c_str(), error.c_str());
      return 1;
    }
    std::printf("%s\n", socketPath.c_str());
    std::printf("start Kestrune with: KESTRUNE_SERVER=%s\n", socketPath.c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!g_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (g_dump) {
        g_dump = 0;
        network.Inspect([&] { DumpDevices(served); });
      }
      if (quiet) continue;
      auto received = network.Received();
      for (; shown < received.size(); ++shown) std::printf("<- %s\n", Hex(received[shown]).c_str());
      std::fflush(stdout);
    }
    network.Stop();
    return 0;
  }

  varnetsim::SimBus bus;
  if (!bus.IsValid()) {
    std::fprintf(stderr, "varnet-sim: cannot create a pseudo-terminal\n");
    return 1;
  }
  bus.SetLineRate(baud);
  for (const DeviceSpec& d : devices) {
    bus.AddDevice(MakeDevice(d, files));
  }
  if (!quiet) {
    bus.onReceived = [](const varnetsim::Bytes& p) { std::printf("<- %s\n", Hex(p).c_str()); std::fflush(stdout); };
    bus.onReplied = [](const varnetsim::Bytes& p) { std::printf("-> %s\n", Hex(p).c_str()); std::fflush(stdout); };
  }
  bus.Start();
  std::printf("%s\n", bus.SlavePath().c_str());
  std::printf("start Kestrune with: KESTRUNE_COM1=%s\n", bus.SlavePath().c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bus.Stop();
  return 0;
}
