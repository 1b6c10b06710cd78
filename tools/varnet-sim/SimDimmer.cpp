/*
 * Simulates a dimmer by keeping its settings in two stores, numbers in m_store and longer byte
 * blocks in m_blocks, and by applying or reporting them as packets arrive. Answer is the way in:
 * area presets are tried first, then packets addressed to this device are sorted by opcode, and
 * opcodes not handled here go to SimFlashDevice. Width and StatusWidth decide which parameters and
 * status items can be asked for; a width of 0 leads to silence. Requests and configures share one
 * layout, with entity, item and an inclusive index range in bytes 9 to 14.
 */
#include "tools/varnet-sim/SimDimmer.h"

#include <cstdio>
#include <string>

namespace varnetsim {

namespace {

constexpr int kEntityBox = 0;
constexpr int kEntityChannel = 1;
constexpr int kEntityPort = 2;
constexpr int kEntityPresets = 3;
constexpr int kEntityPECell = 4;
constexpr int kEntityMotion = 5;
constexpr int kEntityButtons = 7;
constexpr int kEntityBatteryTest = 14;
constexpr int kBoxNumber = 0;
constexpr int kMaxChannel = 9;
constexpr int kMaxPreset = 34;
constexpr int kLogicalArea = 0;
constexpr int kJoin = 3;  // the channel's non-volatile join
constexpr int kInstances = 8;  // motion sensors, PE cells and buttons of one device
constexpr int kClearPortStatus = 5;
// The values begin at byte 16, after nine bytes of header and the seven that open the body, and
// two sum bytes follow them. That leaves 110 bytes: 55 two-byte values fit and 56 do not.
constexpr int kReplyValueRoom = 128 - 16 - 2;  // a 0x86 reply's value bytes at most

int Word(const Bytes& p, size_t at) { return (p[at] << 8) | p[at + 1]; }

void Put(Bytes& body, std::uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Take(const Bytes& p, size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | p[at + static_cast<size_t>(i)];
  return v;
}

}  // namespace

SimDimmer::SimDimmer(std::uint8_t code, std::uint16_t box, int channels)
    : SimFlashDevice(code, box), m_channels(channels) {
  // A dimmer leaves the factory with every channel in area 1, logical
  // channels numbered as the physical ones and presets at full.
  for (int c = 1; c <= m_channels; ++c) {
    Set(kEntityChannel, 0, c, 1);
    Set(kEntityChannel, 1, c, static_cast<std::uint32_t>(c));
    Set(kEntityChannel, 3, c, 0xFF);
    Set(kEntityChannel, 9, c, 1);
  }
  Set(kEntityBox, 3, 0, 1);  // it signs on when it starts
  // Parameter 34 caps the presets RecallPreset accepts, so a new dimmer takes 1 to 8 until this is
  // configured higher.
  Set(kEntityBox, 34, 0, 8);
  Set(kEntityBox, kMaxChannel, 0, static_cast<std::uint32_t>(m_channels));
}

// The width also selects the storage: 1 to 4 bytes means a number in m_store, more means a block
// in m_blocks, and 0 means the parameter has no value to request or configure. A new parameter has
// to be added here before packets can reach it.
int SimDimmer::Width(int entity, int parameter) {
  if (entity == kEntityChannel) {
    switch (parameter) {
      case 0:   // logical area
      case 1:   // logical channel
      case 2:   // base area
      case 19:  // emergency sensor
        return 2;
      case 3:  // non-volatile join
      case 5:  // duplicate
      case 9:  // switched-dim
        return 1;
      case 18:  // lamp runtime in minutes
        return 3;
      default:
        return 0;
    }
  }
  if (entity == kEntityPresets && parameter == 3) return 1;
  if (entity == kEntityBox) {
    switch (parameter) {
      case kBoxNumber:
      case 4:  // dimmer start preset
      case kMaxChannel:
      case 34:  // maximum preset
        return 2;
      case 3:   // sign-on enable
      case 12:  // Varnet2 native
      case 13:  // start delay
        return 1;
      case 5:  // PE start-up block
        return 25;
      default:
        return 0;
    }
  }
  if (entity == kEntityPort && parameter == 0) return 1;  // communications delay
  if (parameter == 1) {
    if (entity == kEntityPECell) return 22;
    if (entity == kEntityMotion || entity == kEntityButtons) return 18;
  }
  return 0;
}

// The box and port entities have the single index 0, sensors and buttons run from 1 to 8, and
// other entities, presets among them, are indexed by channel.
bool SimDimmer::IsIndex(int entity, int index) const {
  switch (entity) {
    case kEntityBox:
    case kEntityPort:
      return index == 0;
    case kEntityPECell:
    case kEntityMotion:
    case kEntityButtons:
      return index >= 1 && index <= kInstances;
    default:
      return IsChannel(index);
  }
}

Bytes SimDimmer::Block(int entity, int parameter, int index) const {
  const int width = Width(entity, parameter);
  auto it = m_blocks.find({entity, parameter, index});
  Bytes bytes = it != m_blocks.end() ? it->second : Bytes();
  // A block not yet set reads as zeros, and a stored one of another length, as a settings text may
  // bring, is padded or cut to the width. Parameters of 4 bytes or fewer give an empty result.
  bytes.resize(static_cast<size_t>(width > 4 ? width : 0), 0);
  return bytes;
}

void SimDimmer::SetBlock(int entity, int parameter, int index, const Bytes& bytes) {
  m_blocks[{entity, parameter, index}] = bytes;
}

int SimDimmer::StatusWidth(int entity, int item) {
  if (entity == kEntityChannel && item == 1) return 1;  // current level
  if (entity == kEntityChannel && item == 2) return 2;  // load current
  if (entity == 15 && (item == 0 || item == 1)) return 3;
  if (entity == kEntityBatteryTest && (item == 0 || item == 1)) return 2;
  if (entity == kEntityPort) return item == 0 || item == 4 ? 1 : item <= 3 ? 2 : 0;
  return 0;
}

std::uint32_t SimDimmer::Get(int entity, int parameter, int index, int preset) const {
  // The box number lives in SimDevice, where IsAddressed uses it, so Get and Set both go round
  // m_store. Set therefore leaves no copy there for SettingsText to list.
  if (entity == kEntityBox && parameter == kBoxNumber) return Box();
  auto it = m_store.find({entity, parameter, index, preset});
  if (it != m_store.end()) return it->second;
  return entity == kEntityPresets ? 0xFF : 0;
}

void SimDimmer::Set(int entity, int parameter, int index, std::uint32_t value, int preset) {
  if (entity == kEntityBox && parameter == kBoxNumber) {
    SetBox(static_cast<std::uint16_t>(value));
    return;
  }
  m_store[{entity, parameter, index, preset}] = value;
}

std::vector<Bytes> SimDimmer::Answer(const Bytes& packet) {
  if (faults.switchedOff) return {};
  // Area messages name no device, so IsAddressed would turn them away; they have to be tried
  // before it.
  if (AreaPreset(packet)) return {};
  if (!IsAddressed(packet)) return {};
  std::vector<Bytes> replies;
  if (packet[0] == 0xAC) {
    if (!V2SumOk(packet)) return {};
    switch (packet[2]) {
      case 0x84:
        replies = ParameterRequest(packet);
        break;
      case 0x85:
        ParameterConfigure(packet);
        Remember(packet);
        break;
      case 0x82:
        replies = StatusRequest(packet);
        break;
      case 0xA2:
        // Test control: command in 9, arguments in 10-11 and 12-13.
        tests.push_back({packet[9], Word(packet, 10), Word(packet, 12)});
        break;
      case 0xA0:
        // Physical channel level: byte 9 = 2, channel in 10-11, level in 15.
        if (packet.size() >= 20 && packet[9] == 0x02 && IsChannel(Word(packet, 10))) {
          SetLevel(Word(packet, 10), packet[15]);
          ++levelCommandsTaken;
          Remember(packet);
        }
        break;
      default:
        // Identity, files and memory: what every device with storage answers.
        replies = SimFlashDevice::Answer(packet);
        break;
    }
  } else {
    if (!V1SumOk(packet)) return {};
    replies = Varnet1(packet);
  }
  // Checked last, so a dimmer that withholds its replies still carries out what it was told.
  if (withholdReplies) return {};
  return replies;
}

// The result says whether the packet has the shape of a preset message, not whether it was obeyed.
// With a bad sum or no matching channel it is still true, and Answer ends there.
bool SimDimmer::AreaPreset(const Bytes& packet) {
  if (packet.size() == 16 && packet[0] == 0xAC && packet[1] == 3 && packet[2] == 0x01) {
    // Logical preset: area in 6-7, join in 8, preset in 9-10, fade in 11-13.
    if (V2SumOk(packet) && RecallPreset(Word(packet, 6), packet[8], Word(packet, 9))) Remember(packet);
    return true;
  }
  if (packet.size() == 8 && packet[0] == 0x1C && (packet[3] <= 3 || (packet[3] >= 10 && packet[3] <= 13))) {
    // 1C area fade-low opcode fade-high bank join: opcodes 0-3 are presets
    // 1-4 of the bank, 10-13 presets 5-8.
    const int inBank = packet[3] <= 3 ? packet[3] : packet[3] - 6;
    // Opcode 10 with bank 1 gives inBank 4 and so preset 4 + 1 + 8 = 13.
    if (V1SumOk(packet) && RecallPreset(packet[1], packet[6], inBank + 1 + 8 * packet[5])) Remember(packet);
    return true;
  }
  return false;
}

// Returns true only when at least one channel matched; AreaPreset uses that to decide whether the
// packet goes to Remember.
bool SimDimmer::RecallPreset(int area, int join, int preset) {
  if (preset < 1 || preset > static_cast<int>(Get(kEntityBox, kMaxPreset, 0))) return false;
  // The fade is not played out: the channels stand at the preset's levels at once.
  bool taken = false;
  for (int c = 1; c <= m_channels; ++c) {
    if (static_cast<int>(Get(kEntityChannel, kLogicalArea, c)) != area) continue;
    // The join is a bit mask and one shared bit is enough: a channel with 0x0F obeys join 0x01 but
    // not 0x10. A message with join 0 reaches no channel.
    if ((Get(kEntityChannel, kJoin, c) & static_cast<std::uint32_t>(join)) == 0) continue;
    SetLevel(c, static_cast<std::uint8_t>(Get(kEntityPresets, 3, c, preset)));
    taken = true;
  }
  if (taken) Note("recalled preset " + std::to_string(preset) + " in area " + std::to_string(area));
  return taken;
}

std::vector<Bytes> SimDimmer::ParameterRequest(const Bytes& packet) {
  const int entity = packet[9], parameter = packet[10];
  const int first = Word(packet, 11), last = Word(packet, 13);
  const int width = Width(entity, parameter);
  if (width == 0 || last < first) return {};
  Bytes body = {2, static_cast<std::uint8_t>(entity), static_cast<std::uint8_t>(parameter),
                static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                static_cast<std::uint8_t>(last >> 8), static_cast<std::uint8_t>(last)};
  if (width > 4) {
    // A block: one instance at a time.
    if (first != last || !IsIndex(entity, first)) return {};
    const Bytes block = Block(entity, parameter, first);
    body.insert(body.end(), block.begin(), block.end());
  } else if (entity == kEntityBox || entity == kEntityPort) {
    if (first != 0 || last != 0) return {};
    Put(body, Get(entity, parameter, 0), width);
  } else {
    if (!IsIndex(entity, first) || !IsIndex(entity, last)) return {};
    int preset = 0;
    int room = kReplyValueRoom;
    if (entity == kEntityPresets) {
      preset = Word(packet, 15);
      Put(body, static_cast<std::uint32_t>(preset), 2);
      // The preset number takes two of the value bytes, which leaves room for 108 one-byte levels.
      room -= 2;
    }
    if ((last - first + 1) * width > room) return {};
    for (int index = first; index <= last; ++index) Put(body, Get(entity, parameter, index, preset), width);
  }
  return {V2Reply(0x86, packet, body)};
}

// The value branches check the whole range and length before storing anything, so a refused
// message changes no setting and is not counted in writesTaken. Neither outcome is reported back;
// a sender has to request the parameter to see the result.
void SimDimmer::ParameterConfigure(const Bytes& packet) {
  const int entity = packet[9], parameter = packet[10];
  const int first = Word(packet, 11), last = Word(packet, 13);
  if (entity == kEntityPort && parameter == kClearPortStatus) {
    // Clears the error status of the ports named.
    for (int port = first; port <= last && port <= 1; ++port) SetStatus(kEntityPort, 1, port, 0);
    ++writesTaken;
    return;
  }
  const int width = Width(entity, parameter);
  if (width == 0 || last < first) return;
  const size_t end = packet.size() - 2;  // the values stop before the sums
  size_t at = 15;
  if (width > 4) {
    if (first != last || !IsIndex(entity, first) || at + static_cast<size_t>(width) > end) return;
    SetBlock(entity, parameter, first, Bytes(packet.begin() + 15, packet.begin() + 15 + width));
    ++writesTaken;
    return;
  }
  if (entity == kEntityBox || entity == kEntityPort) {
    if (first != 0 || last != 0 || at + static_cast<size_t>(width) > end) return;
    Set(entity, parameter, 0, Take(packet, at, width));
    ++writesTaken;
    return;
  }
  if (!IsIndex(entity, first) || !IsIndex(entity, last)) return;
  int preset = 0;
  if (entity == kEntityPresets) {
    preset = Word(packet, at);
    at += 2;
  }
  // For presets on channels 1 to 4 the preset number fills bytes 15 and 16 and the values 17 to
  // 20. In a 24-byte packet end is 22, and 17 + 4 = 21 fits.
  if (at + static_cast<size_t>((last - first + 1) * width) > end) return;
  for (int index = first; index <= last; ++index, at += static_cast<size_t>(width))
    Set(entity, parameter, index, Take(packet, at, width), preset);
  ++writesTaken;
}

std::vector<Bytes> SimDimmer::StatusRequest(const Bytes& packet) {
  const int entity = packet[9], item = packet[10];
  const int first = Word(packet, 11), last = Word(packet, 13);
  const int width = StatusWidth(entity, item);
  // Channels, or the two communications ports 0 and 1.
  const bool indexes = entity == kEntityPort ? first >= 0 && last <= 1 : IsChannel(first) && IsChannel(last);
  if (width == 0 || !indexes || last < first) return {};
  // Three-byte items reach the limit at 36 indexes, 108 bytes; 37 would need 111.
  if ((last - first + 1) * width > kReplyValueRoom) return {};
  Bytes body = {0, static_cast<std::uint8_t>(entity), static_cast<std::uint8_t>(item),
                static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                static_cast<std::uint8_t>(last >> 8), static_cast<std::uint8_t>(last)};
  for (int c = first; c <= last; ++c) {
    if (entity == kEntityChannel && item == 1)
      body.push_back(Level(c));
    else
      Put(body, GetStatus(entity, item, c), width);
  }
  return {V2Reply(0x83, packet, body)};
}

std::vector<Bytes> SimDimmer::Varnet1(const Bytes& packet) {
  // Cutting the box to a byte loses nothing here, because IsAddressed accepts Varnet1 packets only
  // for boxes below 256.
  const std::uint8_t code = Code(), box = static_cast<std::uint8_t>(Box());
  switch (packet[3]) {
    case 0x91:  // level request: 5C code box 91 channel
      if (!IsChannel(packet[4])) return {};
      return {MakeV1({0x5C, code, box, 0x90, packet[4], Level(packet[4]), 0})};
    case 0x92:  // level command: 5C code box 92 channel level 02
      if (IsChannel(packet[4])) {
        SetLevel(packet[4], packet[5]);
        ++levelCommandsTaken;
        Remember(packet);
      }
      return {};
    default:
      return SimFlashDevice::Answer(packet);
  }
}

// Writes one line per entry: 1 3 2 0 255 is entity 1, parameter 3, index 2, preset 0, value 255.
// Block lines start with the word block, which is how TakeSettingsText tells them apart, and end
// in two hex digits a byte.
std::string SimDimmer::SettingsText() const {
  std::string text;
  char line[64];
  for (const auto& [key, value] : m_store) {
    const auto& [entity, parameter, index, preset] = key;
    std::snprintf(line, sizeof line, "%d %d %d %d %u\n", entity, parameter, index, preset, value);
    text += line;
  }
  for (const auto& [key, bytes] : m_blocks) {
    const auto& [entity, parameter, index] = key;
    std::snprintf(line, sizeof line, "block %d %d %d ", entity, parameter, index);
    text += line;
    for (std::uint8_t b : bytes) {
      std::snprintf(line, sizeof line, "%02x", b);
      text += line;
    }
    text += "\n";
  }
  return text;
}

// Adds to what is stored: entries the text does not name keep their values, and lines that fit
// neither form are passed over. Numbers go through Set, so a line for entity 0, parameter 0
// changes the box number.
void SimDimmer::TakeSettingsText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline is still read; start then lands past the end and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    int entity = 0, parameter = 0, index = 0, preset = 0, used = 0;
    unsigned value = 0;
    // The %n is not counted in the result of 3. It gives the offset of the first hex digit, 12 for
    // "block 4 1 2 ", and used stays 0 if the scan stops earlier.
    if (std::sscanf(line.c_str(), "block %d %d %d %n", &entity, &parameter, &index, &used) == 3 && used > 0) {
      Bytes bytes;
      // Steps by whole pairs, so a lone last digit is ignored, and text that does not scan as hex
      // ends the block with the bytes read so far.
      for (std::size_t at = static_cast<std::size_t>(used); at + 1 < line.size(); at += 2) {
        unsigned b = 0;
        if (std::sscanf(line.c_str() + at, "%2x", &b) != 1) break;
        bytes.push_back(static_cast<std::uint8_t>(b));
      }
      SetBlock(entity, parameter, index, bytes);
    } else if (std::sscanf(line.c_str(), "%d %d %d %d %u", &entity, &parameter, &index, &preset, &value) == 5) {
      Set(entity, parameter, index, value, preset);
    }
  }
}

}  // namespace varnetsim
