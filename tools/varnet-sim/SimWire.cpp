/*
 * Builds, checks and cuts apart the two packet kinds of the simulated wire. MakeV1 and MakeV2
 * append the checksums that V1SumOk and V2SumOk verify, with V2Sums shared by the Varnet2 pair.
 * Framer decides only where a packet ends; checking its sums is left to whoever receives it.
 */
#include "tools/varnet-sim/SimWire.h"

namespace varnetsim {

Bytes MakeV1(std::initializer_list<std::uint8_t> seven) { return MakeV1(Bytes(seven)); }

Bytes MakeV1(const Bytes& seven) {
  Bytes p(seven.begin(), seven.begin() + static_cast<long>(std::min<std::size_t>(seven.size(), 7)));
  p.resize(7, 0);
  unsigned sum = 0;
  for (std::uint8_t b : p) sum += b;
  // A sum of 0x1F3 gives 256 - 0xF3 = 0x0D; a sum already divisible by 256 gives 0.
  p.push_back(static_cast<std::uint8_t>((256 - (sum & 0xFF)) & 0xFF));
  return p;
}

bool V1SumOk(const Bytes& packet) {
  if (packet.size() != 8) return false;
  unsigned sum = 0;
  for (std::uint8_t b : packet) sum += b;
  return (sum & 0xFF) == 0;
}

void V2Sums(const std::uint8_t* bytes, std::size_t count, std::uint8_t* t, std::uint8_t* s) {
  unsigned runningS = 0, runningT = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Bytes 1, 2 give s = 3 and t = 1 + 3 = 4, so t also depends on the order of the bytes.
    runningS = (runningS + bytes[i]) & 0xFF;
    runningT = (runningT + runningS) & 0xFF;
  }
  *t = static_cast<std::uint8_t>(runningT);
  *s = static_cast<std::uint8_t>(runningS);
}

Bytes MakeV2(std::uint8_t opcode, std::uint8_t sourceCode, std::uint16_t sourceBox, std::uint8_t targetCode,
             std::uint16_t targetBox, const Bytes& body, int minimumN) {
  // Head (9) + body + checksums (2) in 4n + 4 bytes.
  std::size_t needed = 9 + body.size() + 2;
  // A 5-byte body needs 16 bytes, so n goes from 2 to 3. The largest n, 31, leaves 117 bytes for
  // the body.
  int n = minimumN < 2 ? 2 : minimumN;
  while (4 * static_cast<std::size_t>(n) + 4 < needed) ++n;
  if (n > 31) return {};
  Bytes p(static_cast<std::size_t>(4 * n + 4), 0);
  p[0] = 0xAC;
  p[1] = static_cast<std::uint8_t>(n);
  p[2] = opcode;
  p[3] = sourceCode;
  p[4] = static_cast<std::uint8_t>(sourceBox >> 8);
  p[5] = static_cast<std::uint8_t>(sourceBox);
  p[6] = targetCode;
  p[7] = static_cast<std::uint8_t>(targetBox >> 8);
  p[8] = static_cast<std::uint8_t>(targetBox);
  std::copy(body.begin(), body.end(), p.begin() + 9);
  V2Sums(p.data(), p.size() - 2, &p[p.size() - 2], &p[p.size() - 1]);
  return p;
}

bool V2SumOk(const Bytes& packet) {
  if (packet.size() < 12 || packet[0] != 0xAC || packet.size() != 4u * packet[1] + 4u) return false;
  std::uint8_t t = 0, s = 0;
  V2Sums(packet.data(), packet.size() - 2, &t, &s);
  return t == packet[packet.size() - 2] && s == packet[packet.size() - 1];
}

bool IsStart(std::uint8_t b) { return b == 0x1C || b == 0x3C || b == 0x5C || b == 0x6C || b == 0xAC; }

void Framer::Feed(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t b = bytes[i];
    if (m_frame.empty()) {
      if (!IsStart(b)) {
        m_onJunk(b);
        continue;
      }
      m_expected = 8;
    }
    m_frame.push_back(b);
    if (m_frame.size() == 2 && m_frame[0] == 0xAC) {
      std::size_t length = 4u * b + 4u;
      // An n outside 2..31 cannot give a Varnet2 length, so the frame ends after 8 bytes instead.
      m_expected = (length >= 12 && length <= 128) ? length : 8;
    }
    if (m_frame.size() == m_expected) {
      Bytes packet;
      // Empties m_frame before the sink runs, so InPacket() is already false there.
      packet.swap(m_frame);
      m_onPacket(packet);
    }
  }
}

}  // namespace varnetsim
