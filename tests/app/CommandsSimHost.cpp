// The simulated network on a pseudo-terminal for the menu-command tests of
// the real program, reporting what the devices hold: a touch panel (207,
// box 2) with two files, an IR device (172, box 1) and a twelve-channel
// dimmer (72, box 3) with its channels at 255, 200, 0, 128, 0 ... It prints the port's
// path, then every packet it hears ("<- " and hex), the identity answers of
// the devices (Varnet2 device replies, "-> " and hex) and, whenever a device's
// storage changes, a state line:
//
//   state CODE:BOX files=NAME:LENGTH:SUM,... eeprom0=LENGTH:SUM formats=N resets=N firmware=N power=on|off stall=N
//         box=N start-delay=N contrast=N
//
// (CODE:BOX the device's first address; box= where it answers now) and, for the IR device,
// " ir-mode=transmit|learn|indicate buffer0=HEX buffer1=HEX" at its end (each code buffer's length and code);
// for the dimmer:
//
//   state 72:3 levels=L1,L2,...,L12 presets=P1,P2,...,P12 writes=N comms-delay=N areas=A1,A2,...,A12
//
// (presets: the channels' levels in preset 1, which start at 63, 153, 255, 1,
// 128, 200, 7, 254, 0, 100, 250, 3; writes: the parameter writes it took)
//
// (SUM is the sum of the bytes). Started with "--sensor", the network has a
// motion and PE sensor (177, box 4) too, reported as
//
//   state 177:4 pe1=HEX startup=HEX writes=N
//
// (the bytes of its PE cell 1's parameter 1 and of its PE start-up block). A line "poke" on its input changes a byte
// of the panel's EEPROM, "drop NAME" removes a file of the panel, as the
// device itself might, and "fill NAME SIZE" gives it a file of that many
// bytes. "off" and "on" switch the panel's power, as a technician does on
// site (switched off it answers nothing), and "stall N" leaves its next N
// block requests or blocks unanswered, as a busy line loses them. It runs
// until it is stopped.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDimmer.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimIRDevice.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

unsigned long Sum(const varnetsim::Bytes& bytes) { return std::accumulate(bytes.begin(), bytes.end(), 0UL); }

std::string State(const varnetsim::SimFlashDevice& d, int code, int box) {
  std::string s = "state " + std::to_string(code) + ":" + std::to_string(box) + " files=";
  bool first = true;
  for (const auto& [name, data] : d.files) {
    if (!first) s += ",";
    first = false;
    s += name + ":" + std::to_string(data.size()) + ":" + std::to_string(Sum(data));
  }
  s += " eeprom0=" + std::to_string(d.eeprom[0].size()) + ":" + std::to_string(Sum(d.eeprom[0]));
  s += " formats=" + std::to_string(d.formats) + " resets=" + std::to_string(d.resets) +
       " firmware=" + std::to_string(d.firmwareWrites);
  s += std::string(" power=") + (d.faults.switchedOff ? "off" : "on") +
       " stall=" + std::to_string(d.faults.silentBlocks);
  // The box it answers at now, its start delay (box parameter 13) and the
  // LCD contrast its EEPROM holds (byte 96).
  s += " box=" + std::to_string(d.Box()) + " start-delay=" + std::to_string(d.PanelSetting(0, 13)) +
       " contrast=" + std::to_string(d.eeprom[0].size() > 96 ? d.eeprom[0][96] : -1);
  return s;
}

std::string State(const varnetsim::SimDimmer& d, int code, int box) {
  std::string s = "state " + std::to_string(code) + ":" + std::to_string(box) + " levels=";
  for (int c = 1; c <= d.Channels(); ++c) s += (c > 1 ? "," : "") + std::to_string(d.Level(c));
  s += " presets=";
  for (int c = 1; c <= d.Channels(); ++c) s += (c > 1 ? "," : "") + std::to_string(d.Get(3, 3, c, 1));
  s += " writes=" + std::to_string(d.writesTaken);
  // Its stored communications delay (port entity 2, parameter 0) and channel areas (channel entity 1, parameter 0).
  s += " comms-delay=" + std::to_string(d.Get(2, 0, 0)) + " areas=";
  for (int c = 1; c <= d.Channels(); ++c) s += (c > 1 ? "," : "") + std::to_string(d.Get(1, 0, c));
  return s;
}

// An IR code buffer as the device's EEPROM holds it: its length (two bytes)
// and the code, in hex; "-" when the buffer lies outside the EEPROM.
std::string BufferHex(const varnetsim::SimIRDevice& d, int buffer) {
  const varnetsim::Bytes& e = d.eeprom[0];
  const std::size_t start = d.BufferStart(buffer);
  if (start + 35 > e.size()) return "-";
  const std::size_t length = static_cast<std::size_t>((e[start + 33] << 8) | e[start + 34]);
  const std::size_t end = std::min(e.size(), start + 35 + length);
  std::string text;
  char two[3];
  for (std::size_t i = start + 33; i < end; ++i) {
    std::snprintf(two, sizeof two, "%02x", e[i]);
    text += two;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withSensor = argc > 1 && std::string(argv[1]) == "--sensor";
  varnetsim::SimBus bus;
  if (!bus.IsValid()) {
    std::fprintf(stderr, "commands sim: cannot create a pseudo-terminal\n");
    return 1;
  }
  auto panel = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
  varnetsim::SimFlashDevice* panelRaw = panel.get();
  panel->files["PAGE0001PAG_"] = varnetsim::Bytes(40, 0x21);
  panel->files["AREANAMEANM_"] = varnetsim::Bytes{'L', 'o', 'b', 'b', 'y'};
  bus.AddDevice(std::move(panel));
  auto ir = std::make_unique<varnetsim::SimIRDevice>(1);
  varnetsim::SimIRDevice* irRaw = ir.get();
  bus.AddDevice(std::move(ir));
  auto dimmer = std::make_unique<varnetsim::SimDimmer>(72, 3);
  varnetsim::SimDimmer* dimmerRaw = dimmer.get();
  const std::uint8_t levels[] = {255, 200, 0, 128};
  for (int c = 1; c <= 4; ++c) dimmer->SetLevel(c, levels[c - 1]);
  // Preset 1 holds levels that no percent gives back exactly.
  const std::uint32_t presets[] = {63, 153, 255, 1, 128, 200, 7, 254, 0, 100, 250, 3};
  for (int c = 1; c <= 12; ++c) dimmer->Set(3, 3, c, presets[c - 1], 1);
  bus.AddDevice(std::move(dimmer));
  varnetsim::SimDimmer* sensorRaw = nullptr;
  if (withSensor) {
    auto sensor = std::make_unique<varnetsim::SimDimmer>(177, 4, 0);
    sensorRaw = sensor.get();
    bus.AddDevice(std::move(sensor));
  }

  std::mutex outLock;
  auto print = [&outLock](const char* way, const varnetsim::Bytes& p) {
    std::string line = way;
    char hex[4];
    for (std::uint8_t b : p) {
      std::snprintf(hex, sizeof hex, "%02x ", b);
      line += hex;
    }
    std::lock_guard<std::mutex> guard(outLock);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  bus.onReceived = [&print](const varnetsim::Bytes& p) { print("<- ", p); };
  // Only the identity answers: every answer would fill the pipe while a test waits on the program.
  bus.onReplied = [&print](const varnetsim::Bytes& p) {
    if (p.size() > 2 && p[0] == 0xAC && p[2] == 0x81) print("-> ", p);
  };
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bus.Start();
  std::printf("%s\n", bus.SlavePath().c_str());
  std::fflush(stdout);
  std::thread([&bus, panelRaw] {
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
      std::string command(line);
      while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
      if (command == "poke")
        bus.Inspect([panelRaw] {
          if (panelRaw->eeprom[0].size() > 100) panelRaw->eeprom[0][100] ^= 0xFF;
        });
      else if (command == "off" || command == "on")
        bus.Inspect([panelRaw, off = command == "off"] { panelRaw->faults.switchedOff = off; });
      else if (command.rfind("stall ", 0) == 0)
        bus.Inspect([panelRaw, count = std::atoi(command.c_str() + 6)] { panelRaw->faults.silentBlocks = count; });
      else if (command.rfind("drop ", 0) == 0)
        bus.Inspect([panelRaw, name = command.substr(5)] { panelRaw->files.erase(name); });
      else if (command.rfind("fill ", 0) == 0) {
        // "fill NAME SIZE": the panel gets a file of SIZE bytes (as another tool might write it).
        const std::string rest = command.substr(5);
        const size_t space = rest.find(' ');
        if (space == std::string::npos) continue;
        const std::string name = rest.substr(0, space);
        const unsigned long size = std::strtoul(rest.c_str() + space + 1, nullptr, 10);
        if (size == 0 || size > 131072) continue;
        bus.Inspect([panelRaw, name, size] {
          varnetsim::Bytes data(size);
          for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
          panelRaw->files[name] = data;
        });
      }
    }
  }).detach();
  std::map<std::string, std::string> shown;
  while (!g_stop) {
    std::vector<std::pair<std::string, std::string>> now;
    bus.Inspect([&] {
      now.emplace_back("207:2", State(*panelRaw, 207, 2));
      static const char* const kModes[] = {"transmit", "learn", "indicate"};
      now.emplace_back("172:1", State(*irRaw, 172, 1) + " ir-mode=" + kModes[static_cast<int>(irRaw->mode)] +
                                    " buffer0=" + BufferHex(*irRaw, 0) + " buffer1=" + BufferHex(*irRaw, 1));
      now.emplace_back("72:3", State(*dimmerRaw, 72, 3));
      if (sensorRaw) {
        auto hex = [](const varnetsim::Bytes& bytes) {
          std::string text;
          char two[3];
          for (std::uint8_t b : bytes) {
            std::snprintf(two, sizeof two, "%02x", b);
            text += two;
          }
          return text;
        };
        now.emplace_back("177:4", "state 177:4 pe1=" + hex(sensorRaw->Block(4, 1, 1)) +
                                      " startup=" + hex(sensorRaw->Block(0, 5, 0)) +
                                      " writes=" + std::to_string(sensorRaw->writesTaken));
      }
    });
    for (const auto& [key, line] : now) {
      if (shown[key] == line) continue;
      shown[key] = line;
      std::lock_guard<std::mutex> guard(outLock);
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  bus.Stop();
  return 0;
}
