/*
 * Decodes device packets, deriving the length from the count in byte 1. The other functions all
 * start from Length, so a null or malformed packet fails each of them. The buffer must really hold
 * as many bytes as that count announces.
 */
#include "devicecfg/DeviceReply.h"

namespace devicereply {

int Length(const BYTE* packet) {
  if (!packet || packet[0] != kStart || packet[1] < 2 || packet[1] > 31) return 0;
  return 4 * packet[1] + 4;
}

bool IsFrom(const BYTE* packet, int deviceCode, int box) {
  return Length(packet) != 0 && packet[3] == deviceCode && packet[4] == ((box >> 8) & 0xFF) &&
         packet[5] == (box & 0xFF);
}

bool ReadValue(const BYTE* packet, int offset, int width, unsigned* value) {
  const int length = Length(packet);
  // With n = 4 the packet has 20 bytes and the checksums are 18 and 19: two bytes at offset 16
  // pass, three do not.
  if (length == 0 || offset < 0 || width < 1 || width > 4 || offset + width > length - 2) return false;
  unsigned v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | packet[offset + i];
  if (value) *value = v;
  return true;
}

bool ReadHead(const BYTE* packet, Head* head) {
  const int length = Length(packet);
  if (length < kValues + 2 || (packet[2] != kStatusReply && packet[2] != kParameterReply)) return false;
  if (head) {
    head->opcode = packet[2];
    head->status = packet[9];
    head->entity = packet[10];
    head->parameter = packet[11];
    head->first = (packet[12] << 8) | packet[13];
    head->last = (packet[14] << 8) | packet[15];
  }
  return true;
}

}  // namespace devicereply
