// The Varnet2 file-transfer messages: every message the transfer worker sends
// and the reply fields it reads. Messages are built in a zeroed 128-byte
// buffer with the checksum bytes left zero; the sending path completes them.
// Multi-byte numbers are big-endian.
#pragma once

#include "platform/base/Types.h"

namespace transfer {

constexpr int kBufferSize = 128;
constexpr BYTE kOwnDeviceCode = 0xD1;
constexpr int kOwnBox = 1;
constexpr int kClosedPacketSize = 16;  // P before the first file reply
constexpr int kMaxNameLength = 12;
// Data of 16 MiB or more gets no file checksum.
constexpr DWORD kChecksumLimit = 16777216;

// Opcodes.
constexpr BYTE kDeviceRequest = 0x80;
constexpr BYTE kDeviceReply = 0x81;
constexpr BYTE kFileRequest = 0x90;
constexpr BYTE kFileReply = 0x91;
constexpr BYTE kBlockRequest = 0x92;
constexpr BYTE kBlockData = 0x93;
constexpr BYTE kMemoryRead = 0x9A;
constexpr BYTE kMemoryReadReply = 0x9B;
constexpr BYTE kMemoryWrite = 0x9C;
constexpr BYTE kMemoryWriteReply = 0x9D;

// File request sub-operations.
constexpr BYTE kSubWrite = 0x01;
constexpr BYTE kSubFirmware = 0x0F;
constexpr BYTE kSubDirectory = 0x10;
constexpr BYTE kSubRead = 0x11;
constexpr BYTE kSubScreen = 0x13;
constexpr BYTE kSubClose = 0x7F;
constexpr BYTE kSubRenameOld = 0x80;
constexpr BYTE kSubRenameNew = 0x81;
constexpr BYTE kSubDelete = 0x82;

// File reply status codes.
constexpr BYTE kStatusSuccess = 0x00;
constexpr BYTE kStatusToClient = 0x01;
constexpr BYTE kStatusToServer = 0x02;
constexpr BYTE kStatusExists = 0x84;
constexpr BYTE kStatusNotFound = 0x85;

// Memory codes.
constexpr int kMemoryEeprom = 0;
constexpr int kMemoryDataFlash = 3;

// Varnet1 device opcodes.
constexpr BYTE kV1SignOn = 0x00;
constexpr BYTE kV1Setup = 0x01;
constexpr BYTE kV1Reboot = 0x02;
constexpr BYTE kV1ReadByte = 0x03;
constexpr BYTE kV1WriteByte = 0x04;
constexpr BYTE kV1WriteEcho = 0x05;
constexpr BYTE kV1BlockReadEnable = 0x30;
constexpr BYTE kV1BlockReadAck = 0x31;
constexpr BYTE kV1BlockWriteEnable = 0x32;
constexpr BYTE kV1BlockWriteAck = 0x33;
constexpr BYTE kV1FirmwareFinish = 0x72;
constexpr BYTE kV1Probe = 0x80;

// Byte 9 of messages that carry a board: the code with the board in the top three bits.
inline BYTE WithBoard(int code, int board) {
  return static_cast<BYTE>((code & 0x1F) | ((board & 7) << 5));
}

// Fills bytes 0-8 of a Varnet2 message in a zeroed buffer.
void PutHead(BYTE* p, int n, BYTE opcode, int deviceCode, int box);
void PutBig(BYTE* p, int bytes, DWORD value);
DWORD GetBig(const BYTE* p, int bytes);

// A file request; false (buffer untouched) for a name of 0 or more than 12 characters.
bool BuildFileRequest(BYTE* p, int deviceCode, int box, BYTE subOperation, BYTE mark, DWORD length,
                      const char* name);
void BuildFileClose(BYTE* p, int deviceCode, int box, int handle, int packetSize, DWORD length,
                    WORD checksum);
void BuildBlockRequest(BYTE* p, int deviceCode, int box, int handle, int block);
// Block `block` (from 1) at the full packet size P, the last one zero padded;
// returns the count of file bytes it carries, or -1 when the block lies past the data.
int BuildBlockData(BYTE* p, int deviceCode, int box, int handle, int block, int packetSize, const BYTE* data,
                   DWORD length);
void BuildDeviceRequest(BYTE* p, int deviceCode, int box, BYTE item);
void BuildMemoryRead(BYTE* p, int deviceCode, int box, BYTE memoryByte, DWORD address, int count);
void BuildMemoryWrite(BYTE* p, int deviceCode, int box, BYTE memoryByte, DWORD address, const BYTE* data,
                      int count);
// The length byte of a memory write of count bytes.
int MemoryWriteLengthByte(int count);
// A Varnet1 device message: 5C, code, low byte of the box, opcode, three data bytes.
void BuildV1(BYTE* p, int deviceCode, int box, BYTE opcode, BYTE b4, BYTE b5, BYTE b6);
void BuildV1Block(BYTE* p, const BYTE six[6]);

// P from a packet size code m: 4m + 4, at most 128.
int PacketSizeFromCode(int m);
WORD FileChecksum(const BYTE* data, DWORD length);

// EEPROM or data-flash image size of a device code and board.
DWORD MemorySize(int deviceCode, int board);
bool IsV1BlockEepromDevice(int deviceCode, int mainVersion = 0);

// Reply matching: a Varnet2 reply from the addressed device, a Varnet1 reply
// from it (the sign-on wait compares the low byte of the box only).
bool IsV2ReplyFrom(const BYTE* p, int deviceCode, int box);
bool IsV1ReplyFrom(const BYTE* p, int deviceCode, int box, bool signOnWait);

// Names of 1..12 printable characters.
bool IsTransferName(const char* name);

}  // namespace transfer
