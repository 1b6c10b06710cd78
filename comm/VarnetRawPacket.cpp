/*
 * Applies the framing rules of both packet families through free functions that keep no state
 * between calls. Incoming data is judged on two paths: CheckPacket tests a record whose announced
 * length is already set and adds cause bits to its flags, while SetFromBytes fills a record from
 * raw bytes and sets the flags afresh. CompleteOutgoingPacket serves the sending side with the
 * same checksum functions that the receive tests use, so both directions change together.
 */
#include "comm/VarnetRawPacket.h"

#include <cstring>

int CopyPacketRecord(const VarnetRawPacket* source, VarnetRawPacket* destination) {
  if (source == nullptr || destination == nullptr) return 0;
  if (source != destination) *destination = *source;
  return 1;
}

int ClearPacketRecord(VarnetRawPacket* record) {
  if (record == nullptr) return 0;
  *record = VarnetRawPacket{};
  return 1;
}

bool IsVarnet1StartByte(BYTE b) {
  return b == kVarnet1AreaStart || b == kVarnet1ChannelSelectStart || b == kVarnet1DeviceStart ||
         b == kVarnet1BlockStart;
}

bool IsStartByte(BYTE b) { return IsVarnet1StartByte(b) || b == kVarnet2Start; }

// Since t adds up the running s, it depends on byte order as well as content. Bytes 1, 2, 3 give s
// = 1, 3, 6 and t = 1, 4, 10, while 3, 2, 1 ends with the same s but t = 14.
void Varnet2Checksum(const BYTE* bytes, int count, BYTE* t, BYTE* s) {
  unsigned sum = 0;
  unsigned running = 0;
  for (int i = 0; i < count; ++i) {
    sum = (sum + bytes[i]) & 0xFF;
    running = (running + sum) & 0xFF;
  }
  *t = static_cast<BYTE>(running);
  *s = static_cast<BYTE>(sum);
}

BYTE Varnet1Checksum(const BYTE* bytes) {
  unsigned sum = 0;
  for (int i = 0; i < 7; ++i) sum += bytes[i];
  return static_cast<BYTE>(0x100 - (sum & 0xFF));
}

namespace {

bool Varnet1SumIsZero(const BYTE* bytes) {
  unsigned sum = 0;
  for (int i = 0; i < kVarnet1Length; ++i) sum += bytes[i];
  return (sum & 0xFF) == 0;
}

// Length checked by the caller: 3..128.
bool Varnet2SumsMatch(const BYTE* bytes, int length) {
  BYTE t = 0;
  BYTE s = 0;
  Varnet2Checksum(bytes, length - 2, &t, &s);
  return t == bytes[length - 2] && s == bytes[length - 1];
}

}  // namespace

DWORD AnnouncedLength(const BYTE* bytes) {
  if (bytes[0] == kVarnet2Start && bytes[1] >= 2 && bytes[1] <= 31) return 4U * bytes[1] + 4U;
  return kVarnet1Length;
}

// A Varnet2 record needs announcedLength filled in beforehand, and it must agree with byte 1: n =
// 2 calls for 12. The range test comes first because the length decides where the checksum bytes
// are read.
bool CheckPacket(VarnetRawPacket* record) {
  const BYTE* bytes = record->bytes;
  if (bytes[0] == kVarnet2Start) {
    const DWORD length = record->announcedLength;
    if (length > kVarnetMaxPacket || length < kVarnet2MinLength || length != 4U * bytes[1] + 4U) {
      record->flags |= kPacketBad | kPacketBadLength;
      return false;
    }
    if (Varnet2SumsMatch(bytes, static_cast<int>(length))) return true;
  } else if (Varnet1SumIsZero(bytes)) {
    return true;
  }
  record->flags |= kPacketBad | kPacketBadChecksum;
  return false;
}

bool SetFromBytes(VarnetRawPacket* record, const BYTE* bytes, int length) {
  if (record == nullptr || bytes == nullptr || length < 0 || length > kVarnetMaxPacket) return false;
  // The clear wipes the whole record, so bytes must not point into it, and the lengths and time
  // can be set only afterwards.
  ClearPacketRecord(record);
  std::memcpy(record->bytes, bytes, static_cast<size_t>(length));
  record->receivedCount = static_cast<DWORD>(length);
  record->announcedLength = static_cast<DWORD>(length);
  GetLocalTime(&record->receiveTime);

  // Bytes not given stay zero from the clear, so a short input is tested
  // against zeros rather than against whatever lay beyond it.
  const BYTE* b = record->bytes;
  if (IsVarnet1StartByte(b[0])) {
    if (length != kVarnet1Length) {
      record->flags = kPacketReceived | kPacketBad | kPacketBadLength;
    } else {
      record->flags = Varnet1SumIsZero(b) ? kPacketReceived : (kPacketBad | kPacketBadChecksum);
    }
  } else if (b[0] == kVarnet2Start) {
    if (length < kVarnet2MinLength || length != 4 * b[1] + 4) {
      record->flags = kPacketReceived | kPacketBad | kPacketBadLength;
    } else {
      record->flags = Varnet2SumsMatch(b, length) ? kPacketReceived : (kPacketBad | kPacketBadChecksum);
    }
  } else {
    record->flags = kPacketReceived | kPacketBad | kPacketBadStart;
  }
  // True means the record was filled, not that the packet is good; that verdict is in the flags. A
  // length of 0 also ends here, marked as a bad start.
  return true;
}

int CompleteOutgoingPacket(BYTE* packet, WORD ownBox) {
  if (packet == nullptr) return 0;
  if (packet[0] == kVarnet2Start) {
    const int n = packet[1];
    // With n at most 31 the length is at most 128, so both checksum bytes land inside the buffer.
    if (n < 2 || n > 31) return 0;
    packet[3] = 0xD3;
    packet[4] = static_cast<BYTE>(ownBox >> 8);
    packet[5] = static_cast<BYTE>(ownBox & 0xFF);
    const int length = 4 * n + 4;
    // The sums cover bytes 3 to 5, so this must follow the writes above.
    Varnet2Checksum(packet, length - 2, &packet[length - 2], &packet[length - 1]);
    return length;
  }
  packet[7] = Varnet1Checksum(packet);
  return kVarnet1Length;
}
