/*
 * Recognises configure packets for this bridge's ports, records the filter data and the switch
 * commands without replying, and hands the rest to SimDevice's answer.
 */
#include "tools/varnet-sim/SimBridge.h"

namespace varnetsim {

namespace {

constexpr std::uint8_t kConfigure = 0x85;
constexpr std::uint8_t kPortEntity = 2;

}  // namespace

std::vector<Bytes> SimBridge::Answer(const Bytes& packet) {
  const bool configure = packet.size() >= 20 && packet[0] == 0xAC && packet[2] == kConfigure &&
                         packet.size() == 4u * packet[1] + 4u && IsAddressed(packet) && packet[9] == kPortEntity;
  if (!configure) return SimDevice::Answer(packet);
  const int port = (packet[11] << 8) | packet[12];
  if (port < 0 || port > 1) return {};
  switch (packet[10]) {
    case 2:
      // The 20-byte minimum checked above makes this range at least bytes 15 to 17, so three bytes
      // or more are copied.
      temporaryFilter[port].assign(packet.begin() + 15, packet.end() - 2);
      ++filtersTaken;
      break;
    case 3:
      usingTemporary[port] = packet[15] != 0;
      ++(packet[15] != 0 ? useCommands : revertCommands);
      break;
    default:
      break;
  }
  return {};
}

}  // namespace varnetsim
