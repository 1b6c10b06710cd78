// The wire as a device sees it: Varnet1 and Varnet2 packets, their checksums
// and the cutting of a byte stream into packets. Written for the simulated
// network on its own, so that it can disagree with the program's link code.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace varnetsim {

using Bytes = std::vector<std::uint8_t>;

// Varnet1: 8 bytes whose sum is 0 modulo 256. Takes 7 bytes, adds the eighth.
Bytes MakeV1(std::initializer_list<std::uint8_t> seven);
Bytes MakeV1(const Bytes& seven);
bool V1SumOk(const Bytes& packet);

// Varnet2: AC, n, opcode, source code, source box (2), target (3), body,
// then t and s. The body is zero padded to the smallest n (2..31) that holds
// it. Returns an empty packet when the body does not fit.
Bytes MakeV2(std::uint8_t opcode, std::uint8_t sourceCode, std::uint16_t sourceBox, std::uint8_t targetCode,
             std::uint16_t targetBox, const Bytes& body, int minimumN = 2);
// s is the running sum of every byte before the checksums, t the sum of the running sums.
void V2Sums(const std::uint8_t* bytes, std::size_t count, std::uint8_t* t, std::uint8_t* s);
bool V2SumOk(const Bytes& packet);
bool IsStart(std::uint8_t b);

// Cuts a byte stream into packets the way a device's receiver does: a packet
// starts with a start byte; Varnet1 packets are 8 bytes, Varnet2 packets
// 4n + 4. Bytes that cannot start a packet are handed on alone as junk.
class Framer {
 public:
  using PacketSink = std::function<void(const Bytes& packet)>;
  using JunkSink = std::function<void(std::uint8_t byte)>;
  Framer(PacketSink onPacket, JunkSink onJunk) : m_onPacket(std::move(onPacket)), m_onJunk(std::move(onJunk)) {}
  void Feed(const std::uint8_t* bytes, std::size_t count);
  // Drops a partial packet (after a quiet gap on the line).
  void Reset() { m_frame.clear(); }
  bool InPacket() const { return !m_frame.empty(); }

 private:
  PacketSink m_onPacket;
  JunkSink m_onJunk;
  Bytes m_frame;
  std::size_t m_expected = 8;
};

}  // namespace varnetsim
