// Byte helpers shared by the request builders of CVarnetPacketSender.
#pragma once

#include "comm/VarnetRawPacket.h"

namespace sender_detail {

constexpr int kProtocolPacket = 2;
constexpr BYTE kSourceD1 = 0xD1;
constexpr BYTE kSourceD3 = 0xD3;

inline BYTE Lo(long long v) { return static_cast<BYTE>(v & 0xFF); }
inline void Put16(BYTE* p, long long v) {
  p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
  p[1] = Lo(v);
}
inline void Put24(BYTE* p, long long v) {
  p[0] = static_cast<BYTE>((v >> 16) & 0xFF);
  Put16(p + 1, v);
}

// The smallest n whose 4n + 4 bytes hold bytes 0 .. end-1 and the two
// checksum bytes.
inline BYTE LengthByteFor(int end) {
  int n = (end - 2 + 3) / 4;
  return static_cast<BYTE>(n < 2 ? 2 : n);
}

// Bytes 0-8 of a device message (byte 1 is set when the packet is sent).
inline void PutDeviceHead(BYTE* p, BYTE opcode, BYTE source, int deviceCode, int box) {
  p[0] = kVarnet2Start;
  p[2] = opcode;
  p[3] = source;
  p[4] = 0x00;
  p[5] = 0x01;
  p[6] = Lo(deviceCode);
  Put16(p + 7, box);
}

// Bytes 0-8 of an area message.
inline void PutAreaHead(BYTE* p, BYTE opcode, BYTE source, int area, int join) {
  p[0] = kVarnet2Start;
  p[2] = opcode;
  p[3] = source;
  p[4] = 0x00;
  p[5] = 0x01;
  Put16(p + 6, area);
  p[8] = Lo(join);
}

// P01 and P21: the protocol values the server gets for a builder's argument.
inline LONG P01(int protocol) { return protocol != 0 ? 1 : 0; }
inline LONG P21(int protocol) { return protocol == 0 ? 2 : 1; }

}  // namespace sender_detail
