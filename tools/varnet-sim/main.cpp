// varnet-sim: a simulated Varnet network on a pseudo-terminal, for trying the
// program without devices:
//
//   varnet-sim [--device CODE:BOX[:v1]]... [--baud RATE] [--quiet]
//
// It prints the port's path; start the program with KESTRUNE_COM1=<path> and
// Options/Connection set to the direct serial link. Every packet is shown.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/varnet-sim/SimBus.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::string Hex(const varnetsim::Bytes& b) {
  std::string s;
  char buf[4];
  for (std::uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02x ", x);
    s += buf;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  varnetsim::SimBus bus;
  if (!bus.IsValid()) {
    std::fprintf(stderr, "varnet-sim: cannot create a pseudo-terminal\n");
    return 1;
  }
  bool quiet = false;
  bool anyDevice = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      unsigned code = 0, box = 0;
      char kind[8] = {};
      int got = std::sscanf(argv[++i], "%u:%u:%7s", &code, &box, kind);
      if (got < 2 || code > 255 || box > 65535) {
        std::fprintf(stderr, "varnet-sim: --device wants CODE:BOX[:v1], got %s\n", argv[i]);
        return 2;
      }
      bus.AddDevice(static_cast<std::uint8_t>(code), static_cast<std::uint16_t>(box), std::strcmp(kind, "v1") != 0);
      anyDevice = true;
    } else if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      bus.SetLineRate(static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10)));
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: varnet-sim [--device CODE:BOX[:v1]]... [--baud RATE] [--quiet]\n");
      return 2;
    }
  }
  if (!anyDevice) {
    bus.AddDevice(207, 2);  // a touch panel
    bus.AddDevice(172, 1);  // the IR device
    bus.AddDevice(243, 5);  // a second touch panel
    bus.AddDevice(112, 3);  // a dimmer
  }
  if (!quiet) {
    bus.onReceived = [](const varnetsim::Bytes& p) { std::printf("<- %s\n", Hex(p).c_str()); std::fflush(stdout); };
    bus.onReplied = [](const varnetsim::Bytes& p) { std::printf("-> %s\n", Hex(p).c_str()); std::fflush(stdout); };
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bus.Start();
  std::printf("%s\n", bus.SlavePath().c_str());
  std::printf("start Kestrune with: KESTRUNE_COM1=%s\n", bus.SlavePath().c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bus.Stop();
  return 0;
}
