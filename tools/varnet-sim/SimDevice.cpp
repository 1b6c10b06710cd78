/*
 * Decides whether a packet is meant for one device and builds the identity replies and sign-ons
 * that device sends. Answer checks the address and the sum before it picks the Varnet2 or Varnet1
 * branch, and the helpers behind it rely on that, indexing the packet without checks of their own.
 * A query that is not understood gets an empty list, which means silence on the line.
 */
#include "tools/varnet-sim/SimDevice.h"

namespace varnetsim {

SimDevice::SimDevice(std::uint8_t code, std::uint16_t box, bool varnet2)
    : m_code(code), m_box(box), m_varnet2(varnet2) {}

bool SimDevice::IsAddressed(const Bytes& packet) const {
  // Box 300 is 0x012C, so bytes 7 and 8 hold 01 and 2C. Varnet1 has one byte for the box, hence
  // the limit of 256 below: box 300 must not react to a message for box 44.
  if (packet.size() >= 12 && packet[0] == 0xAC) {
    if (!(packet[2] & 0x80)) return false;  // area message
    std::uint16_t box = static_cast<std::uint16_t>((packet[7] << 8) | packet[8]);
    return m_varnet2 && packet[6] == m_code && box == m_box;
  }
  // Varnet1 device messages carry the code and the low byte of the box.
  return packet.size() == 8 && packet[0] == 0x5C && packet[1] == m_code && m_box < 256 && packet[2] == m_box;
}

Bytes SimDevice::V2Reply(std::uint8_t opcode, const Bytes& request, const Bytes& body) const {
  // Replies come from this device and go back to whoever asked.
  std::uint16_t pcBox = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
  return MakeV2(opcode, m_code, m_box, request[3], pcBox, body);
}

std::vector<Bytes> SimDevice::Answer(const Bytes& packet) {
  if (!IsAddressed(packet)) return {};
  if (packet[0] == 0xAC) {
    if (!V2SumOk(packet)) return {};
    if (packet[2] == 0x80) return AnswerV2Query(packet);
    return {};
  }
  if (!V1SumOk(packet)) return {};
  return AnswerV1(packet);
}

std::vector<Bytes> SimDevice::SignOn(bool afterReset) {
  if (!SignOnEnabled()) return {};
  const BoardIdentity& id = boards[0];
  if (!m_varnet2 || m_box < 256) {
    const std::uint8_t status = afterReset ? 0x80 : 0x00;
    return {MakeV1({0x5C, m_code, static_cast<std::uint8_t>(m_box), 0x00, static_cast<std::uint8_t>(id.version >> 8),
                    static_cast<std::uint8_t>(id.version), status})};
  }
  const Bytes body{static_cast<std::uint8_t>(afterReset ? 0 : 1), 0, id.hardwareId,
                   static_cast<std::uint8_t>(id.version >> 8), static_cast<std::uint8_t>(id.version), id.rxCode,
                   id.txCode, id.portId, id.slaveNumber};
  return {MakeV2(0x81, m_code, m_box, 0, 0, body)};
}

std::vector<Bytes> SimDevice::AnswerV2Query(const Bytes& packet) {
  // The top three bits choose the board and the low five the item: 0x46 is board 2, item 6. Three
  // bits reach 7, but boards has five entries, so 5 to 7 get no answer.
  std::uint8_t itemByte = packet[9];
  int item = itemByte & 0x1F;
  int board = itemByte >> 5;
  if (board > 4) return {};
  const BoardIdentity& id = boards[board];
  Bytes body(9, 0);  // bytes 9..17 of the reply
  body[0] = itemByte;
  switch (item) {
    case 0:  // reset: the device signs on again with its version
    case 1:
    case 2:
    case 6:
    case 7: {
      std::uint16_t value = item == 2 ? id.bootVersion : item == 6 ? id.build : item == 7 ? id.bootBuild : id.version;
      body[1] = (item == 6 || item == 7) ? 6 : 0;
      body[2] = id.hardwareId;
      body[3] = static_cast<std::uint8_t>(value >> 8);
      body[4] = static_cast<std::uint8_t>(value);
      body[5] = id.rxCode;
      body[6] = id.txCode;
      body[7] = id.portId;
      body[8] = id.slaveNumber;
      break;
    }
    case 10:
    case 11: {
      // These numbers belong to the device, so the reply is the same for each board apart from the
      // echoed item byte.
      std::uint32_t v = item == 10 ? serialNumber : hardwareId;
      body[2] = static_cast<std::uint8_t>(v >> 24);
      body[3] = static_cast<std::uint8_t>(v >> 16);
      body[4] = static_cast<std::uint8_t>(v >> 8);
      body[5] = static_cast<std::uint8_t>(v);
      break;
    }
    default:
      return {};
  }
  return {V2Reply(0x81, packet, body)};
}

std::vector<Bytes> SimDevice::AnswerV1(const Bytes& packet) {
  // Version request: 5C code box 80 00 00 board.
  if (packet[3] == 0x80) {
    // A board number above 4 falls back to board 0 here, where the Varnet2 query stays silent.
    int board = packet[6] <= 4 ? packet[6] : 0;
    const BoardIdentity& id = boards[board];
    std::uint8_t status = bootLoaderReady ? 0xC0 : 0x00;
    return {MakeV1({0x5C, m_code, static_cast<std::uint8_t>(m_box), 0x00, static_cast<std::uint8_t>(id.version >> 8),
                    static_cast<std::uint8_t>(id.version), status})};
  }
  return {};
}

}  // namespace varnetsim
