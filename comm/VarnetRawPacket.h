// The received-packet record and the Varnet1/Varnet2 framing: start bytes,
// checksums, the receive tests and the completion of outgoing packets.
#pragma once

#include "platform/base/Time.h"
#include "platform/base/Types.h"

constexpr int kVarnetMaxPacket = 128;
constexpr int kVarnet1Length = 8;
constexpr int kVarnet2MinLength = 12;

constexpr BYTE kVarnet1AreaStart = 0x1C;
constexpr BYTE kVarnet1ChannelSelectStart = 0x3C;
constexpr BYTE kVarnet1DeviceStart = 0x5C;
constexpr BYTE kVarnet1BlockStart = 0x6C;
constexpr BYTE kVarnet2Start = 0xAC;

// Flag bits of a record.
constexpr DWORD kPacketReceived = 0x01;
constexpr DWORD kPacketBad = 0x02;
constexpr DWORD kPacketBadChecksum = 0x04;
constexpr DWORD kPacketBadLength = 0x08;
constexpr DWORD kPacketBadStart = 0x10;

struct VarnetRawPacket {
  DWORD receivedCount = 0;
  DWORD flags = 0;
  BYTE bytes[kVarnetMaxPacket] = {};
  DWORD announcedLength = 0;
  LONGLONG firstByteTime = 0;
  SYSTEMTIME receiveTime;
  LONGLONG storeTime = 0;
};

int CopyPacketRecord(const VarnetRawPacket* source, VarnetRawPacket* destination);
int ClearPacketRecord(VarnetRawPacket* record);

bool IsVarnet1StartByte(BYTE b);
bool IsStartByte(BYTE b);

// Varnet2 running sums over bytes[0 .. count-1]: s adds each byte, t adds s.
void Varnet2Checksum(const BYTE* bytes, int count, BYTE* t, BYTE* s);
// 0 minus the sum of bytes 0..6.
BYTE Varnet1Checksum(const BYTE* bytes);

// The length a packet's head calls for: 8 for Varnet1, 4n+4 for Varnet2 with
// n in 2..31, otherwise 8.
DWORD AnnouncedLength(const BYTE* bytes);

// The serial driver's test of a stored record: ORs the cause bits into the
// record's flags and returns true when the packet is good.
bool CheckPacket(VarnetRawPacket* record);

// Fills the record from raw bytes (the server link's path); false, record
// untouched, for missing bytes or more than 128 of them.
bool SetFromBytes(VarnetRawPacket* record, const BYTE* bytes, int length);

// Completes an outgoing packet in a 128-byte buffer for the serial wire:
// Varnet2 gets this system's source code and box and its checksums, Varnet1
// its checksum byte. Returns the length to send, or 0 when refused.
int CompleteOutgoingPacket(BYTE* packet, WORD ownBox);
