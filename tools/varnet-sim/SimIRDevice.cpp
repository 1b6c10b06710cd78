/*
 * Packets of eight bytes that start with 0x5C, are addressed to this device and have a good sum
 * are searched for IR operations; everything else goes to the flash device's own Answer. A learn
 * copies remoteCode into a code buffer inside eeprom[0], and a transmit reads it back from there,
 * so both depend on the buffer pointers that FactorySet writes. A configure packet has to select
 * learn mode before a learn can succeed.
 */
#include "tools/varnet-sim/SimIRDevice.h"

namespace varnetsim {

namespace {
constexpr std::uint8_t kIRCode = 172;
constexpr std::uint8_t kAck = 0xC2;
// Two bytes in board 0's EEPROM. The pair 0x00 0x80 counts as a vector, and any other pair gets
// status 3.
constexpr std::size_t kVectorAt = 53;
// Two big-endian addresses in a row: bytes 146 and 147 for buffer 0, 148 and 149 for buffer 1.
constexpr std::size_t kBufferPointersAt = 146;
constexpr std::size_t kFixedArea = 170;   // buffers live above the fixed common area
// That is 980 bytes. With the 35 bytes before the code a buffer takes 1015, which fits the 1024
// between the default starts 0x0200 and 0x0600.
constexpr std::size_t kBufferWords = 490;  // a code buffer holds this many words

// Status bytes the device reports.
constexpr int kNoVector = 3;
constexpr int kNoSequence = 39;
constexpr int kBadChannel = 55;
constexpr int kNotInLearnMode = 137;
constexpr int kBadBufferPointer = 210;
constexpr int kBufferTooBig = 211;
}  // namespace

SimIRDevice::SimIRDevice(std::uint16_t box, bool varnet2) : SimFlashDevice(kIRCode, box, varnet2) {
  // A short raw code: style 0x0000, a few words of marks and spaces.
  remoteCode = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x00, 0x00, 0x04, 0x00, 0x60, 0x00, 0x18,
                0x00, 0x30, 0x00, 0x18, 0x00, 0x18, 0x00, 0x18, 0x00, 0x30, 0x03, 0xE8};
  // FactorySet writes up to byte 149 without a size check, so eeprom[0] must have its size by now.
  FactorySet();
}

void SimIRDevice::FactorySet(std::uint16_t buffer0, std::uint16_t buffer1) {
  Bytes& e = eeprom[0];
  e[kVectorAt] = 0x00;
  e[kVectorAt + 1] = 0x80;
  e[kBufferPointersAt] = static_cast<std::uint8_t>(buffer0 >> 8);
  e[kBufferPointersAt + 1] = static_cast<std::uint8_t>(buffer0);
  e[kBufferPointersAt + 2] = static_cast<std::uint8_t>(buffer1 >> 8);
  e[kBufferPointersAt + 3] = static_cast<std::uint8_t>(buffer1);
  for (std::uint16_t start : {buffer0, buffer1}) {
    // Bytes 33 and 34 of a buffer hold the code's length, high byte first, and the code starts at
    // byte 35. A zero length is enough to empty it; a buffer that would not fit the EEPROM is
    // skipped.
    if (start + 35u <= e.size()) e[start + 33u] = e[start + 34u] = 0;  // empty buffers
  }
}

void SimIRDevice::ClearFactorySettings() { eeprom[0][kVectorAt] = eeprom[0][kVectorAt + 1] = 0xFF; }

std::uint16_t SimIRDevice::BufferStart(int buffer) const {
  const Bytes& e = eeprom[0];
  const std::size_t at = kBufferPointersAt + (buffer == 1 ? 2 : 0);
  return static_cast<std::uint16_t>((e[at] << 8) | e[at + 1]);
}

// An empty result stands for a pointer outside the usable area, a length running past the EEPROM's
// end, or a buffer with nothing learnt.
Bytes SimIRDevice::BufferCode(int buffer) const {
  const Bytes& e = eeprom[0];
  const std::size_t start = BufferStart(buffer);
  if (start < kFixedArea || start + 35 > e.size()) return {};
  const std::size_t length = static_cast<std::size_t>((e[start + 33] << 8) | e[start + 34]);
  if (start + 35 + length > e.size()) return {};
  return Bytes(e.begin() + static_cast<std::ptrdiff_t>(start + 35),
               e.begin() + static_cast<std::ptrdiff_t>(start + 35 + length));
}

// Callers do their work first, so a suppressed acknowledgement still leaves the learnt code or the
// recorded play behind, as when only the reply is lost.
std::vector<Bytes> SimIRDevice::Acknowledge(int status) {
  if (silentAcks > 0) {
    --silentAcks;
    return {};
  }
  return {MakeV1({0x5C, kIRCode, static_cast<std::uint8_t>(Box()), kAck, 0x00, static_cast<std::uint8_t>(status),
                  0x00})};
}

std::vector<Bytes> SimIRDevice::Answer(const Bytes& packet) {
  // The size is tested first because the byte reads here and below rely on eight bytes.
  if (packet.size() != 8 || packet[0] != 0x5C || !IsAddressed(packet) || !V1SumOk(packet)) {
    return SimFlashDevice::Answer(packet);
  }
  const std::uint8_t op = packet[3];
  if (op == 0x01 && packet[4] == 0x33) {  // configure: the device's IR mode
    Remember(packet);
    switch (packet[5]) {
      case 0x00:
        mode = Mode::Transmit;
        break;
      case 0x01:
        mode = Mode::Learn;
        break;
      case 0x03:
        mode = Mode::IndicateChannels;
        break;
      default:
        break;
    }
    return {};
  }
  if (op == 0x01 && packet[4] == 0x01) {  // EEPROM access bracket
    Remember(packet);
    ++eeAccessBrackets;
    return {};
  }
  if (op == 0xC1) {
    Remember(packet);
    // Start learn carries 0x10 in byte 6, transmit the power type (1..7).
    return (packet[6] & 0x10) ? StartLearn(packet) : TransmitFromBuffer(packet);
  }
  if (op == 0xC0) {
    Remember(packet);
    // Checked before the play is recorded, so a refused one never appears in plays.
    if (eeprom[0][kVectorAt] != 0x00 || eeprom[0][kVectorAt + 1] != 0x80) return Acknowledge(kNoVector);
    plays.push_back({packet[4], packet[5], packet[6]});
    return Acknowledge(playStatus);
  }
  return SimFlashDevice::Answer(packet);
}

std::vector<Bytes> SimIRDevice::StartLearn(const Bytes& p) {
  ++learns;
  // The order of the tests decides which status is reported: outside learn mode it is 137, even if
  // the vector is missing too.
  if (mode != Mode::Learn) return Acknowledge(kNotInLearnMode);
  if (eeprom[0][kVectorAt] != 0x00 || eeprom[0][kVectorAt + 1] != 0x80) return Acknowledge(kNoVector);
  if (learnStatus != 0) return Acknowledge(learnStatus);
  const int buffer = (p[5] & 0x02) ? 1 : 0;
  const std::size_t start = BufferStart(buffer);
  Bytes& e = eeprom[0];
  if (start < kFixedArea || start + 35 > e.size()) return Acknowledge(kBadBufferPointer);
  // Tested before anything is written, so a refused learn keeps the buffer's old code. The
  // constructor's 24-byte code in a buffer at 512 fills bytes 547 to 570.
  if (remoteCode.size() > 2 * kBufferWords || start + 35 + remoteCode.size() > e.size())
    return Acknowledge(kBufferTooBig);
  e[start + 33] = static_cast<std::uint8_t>(remoteCode.size() >> 8);
  e[start + 34] = static_cast<std::uint8_t>(remoteCode.size());
  std::copy(remoteCode.begin(), remoteCode.end(), e.begin() + static_cast<std::ptrdiff_t>(start + 35));
  return Acknowledge(0);
}

std::vector<Bytes> SimIRDevice::TransmitFromBuffer(const Bytes& p) {
  const int channel = p[4];
  if (channel > 7) return Acknowledge(kBadChannel);
  Bytes code = BufferCode(0);
  if (code.empty()) return Acknowledge(kNoSequence);
  // The low two bits of byte 6 are the power, and a set 0x04 bit means no carrier: 0x05 gives
  // power 1 without carrier, 0x03 power 3 with it.
  transmissions.push_back({channel, p[5], p[6] & 0x03, (p[6] & 0x04) == 0, code});
  if (silentChannels.count(channel)) return {};
  return Acknowledge(0);
}

}  // namespace varnetsim
