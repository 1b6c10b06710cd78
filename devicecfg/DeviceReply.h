// Reading the replies of a device to the settings pages: whether a packet is
// a Varnet2 message of the sheet's device, the heads of the parameter reply
// (0x86) and the status reply (0x83), and their values, each read only when
// its bytes lie inside the packet before its two checksum bytes.
#pragma once

#include "platform/base/Types.h"

namespace devicereply {

constexpr BYTE kStart = 0xAC;
constexpr BYTE kStatusReply = 0x83;
constexpr BYTE kParameterReply = 0x86;
constexpr int kValues = 16;  // the first value byte of both replies

// 4n + 4 for a Varnet2 packet whose n is 2..31; 0 for anything else.
int Length(const BYTE* packet);
// A Varnet2 packet (n 2..31) sent by the device with this code and box.
bool IsFrom(const BYTE* packet, int deviceCode, int box);

// The head of a parameter reply (status 2 = the requested parameter) or of a
// status reply (status 0).
struct Head {
  int opcode = 0;
  int status = 0;
  int entity = 0;
  int parameter = 0;  // the item of a status reply
  int first = 0;
  int last = 0;
};
// False unless the packet is a 0x83 or 0x86 reply long enough for its head.
bool ReadHead(const BYTE* packet, Head* head);
// The big-endian value of width bytes (1..4) at offset; false when those bytes
// are not all before the checksums.
bool ReadValue(const BYTE* packet, int offset, int width, unsigned* value);

}  // namespace devicereply
