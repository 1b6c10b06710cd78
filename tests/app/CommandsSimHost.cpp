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
// block requests or blocks unanswered, as a busy line loses them. "hold NAME
// BLOCK" keys such a silence to what the program asks: once the program asks
// for block BLOCK, or a later one, of the transfer that it opened for the
// file NAME (read or written), the panel answers none of its block requests
// or blocks, whatever their transfer, until "release"; the panel's state line
// then ends in " held=BLOCK" (the block it held at; 0 while it holds none).
// A hold is used once: "hold" given while the panel holds arms the next one,
// which "release" leaves armed. It runs until it is stopped.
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

// A hold of the panel's blocks keyed to a transfer's block (see "hold" above).
class Hold {
 public:
  void Arm(const std::string& name, int block) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_name = name;
    m_block = block;
  }

  // Ends the silence it holds; a hold armed meanwhile stays armed.
  void Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_heldAt = 0;
  }

  int HeldAt() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_heldAt;
  }

  // A packet the program sent the panel: true when it is the block at which the armed hold begins.
  bool Heard(const varnetsim::Bytes& p) {
    if (!ToPanel(p)) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (p[2] == 0x90 && p[9] != 0x7F) {
      // An open: its reply gives the transfer's handle.
      const std::size_t length = std::min<std::size_t>(p[17], 12);
      if (p.size() >= 18 + length) m_opening.assign(p.begin() + 18, p.begin() + 18 + static_cast<std::ptrdiff_t>(length));
      return false;
    }
    if ((p[2] != 0x92 && p[2] != 0x93) || m_name.empty()) return false;
    auto it = m_handles.find(p[9]);
    const int block = (p[10] << 8) | p[11];
    if (it == m_handles.end() || it->second != m_name || block < m_block) return false;
    m_name.clear();
    m_heldAt = block;
    return true;
  }

  // A reply of the panel's: an open that it granted names the transfer's handle.
  void Replied(const varnetsim::Bytes& r) {
    if (r.size() < 12 || r[0] != 0xAC || r[2] != 0x91 || r[3] != 207 || ((r[4] << 8) | r[5]) != 2) return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_opening.empty() && (r[9] == 1 || r[9] == 2)) m_handles[r[10]] = m_opening;
    m_opening.clear();
  }

 private:
  static bool ToPanel(const varnetsim::Bytes& p) {
    return p.size() >= 16 && p[0] == 0xAC && p[6] == 207 && ((p[7] << 8) | p[8]) == 2;
  }

  mutable std::mutex m_lock;
  std::string m_name;  // the file whose transfer the armed hold waits for (empty: none armed)
  int m_block = 0;
  int m_heldAt = 0;
  std::string m_opening;  // the file of the open the panel has not answered yet
  std::map<int, std::string> m_handles;
};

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
  Hold hold;
  // Called before the devices answer the packet: a hold that begins at it silences the panel's answer to it.
  bus.onReceived = [&print, &hold, &bus, panelRaw](const varnetsim::Bytes& p) {
    print("<- ", p);
    if (hold.Heard(p)) bus.Inspect([panelRaw] { panelRaw->faults.silentBlocks = 1 << 30; });
  };
  // Only the identity answers: every answer would fill the pipe while a test waits on the program.
  bus.onReplied = [&print, &hold](const varnetsim::Bytes& p) {
    if (p.size() > 2 && p[0] == 0xAC && p[2] == 0x81) print("-> ", p);
    hold.Replied(p);
  };
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bus.Start();
  std::printf("%s\n", bus.SlavePath().c_str());
  std::fflush(stdout);
  std::thread([&bus, &hold, panelRaw] {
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
      else if (command.rfind("hold ", 0) == 0) {
        const std::string rest = command.substr(5);
        const size_t space = rest.find(' ');
        if (space == std::string::npos) continue;
        hold.Arm(rest.substr(0, space), std::atoi(rest.c_str() + space + 1));
      } else if (command == "release") {
        // Answered from the program's next try on.
        hold.Release();
        bus.Inspect([panelRaw] { panelRaw->faults.silentBlocks = 0; });
      } else if (command.rfind("drop ", 0) == 0)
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
      now.emplace_back("207:2", State(*panelRaw, 207, 2) + " held=" + std::to_string(hold.HeldAt()));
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
