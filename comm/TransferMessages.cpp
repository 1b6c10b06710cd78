/*
 * Builds the outgoing transfer messages field by field and checks who sent a reply. Each Varnet2
 * builder clears the whole buffer, lets PutHead write bytes 0-8 and then fills its own fields from
 * byte 9, so the clearing must come first. The length byte n stands for a message of 4n + 4 bytes,
 * which has to cover the fields and two checksum bytes.
 */
#include "comm/TransferMessages.h"

#include <algorithm>
#include <cstring>

#include "project/DeviceTable.h"

namespace transfer {

// Writes the lowest byte last, so 0x1234 in two bytes gives 12 34. Bits above the given width are
// dropped.
void PutBig(BYTE* p, int bytes, DWORD value) {
  for (int i = bytes - 1; i >= 0; --i) {
    p[i] = static_cast<BYTE>(value & 0xFF);
    value >>= 8;
  }
}

DWORD GetBig(const BYTE* p, int bytes) {
  DWORD value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

void PutHead(BYTE* p, int n, BYTE opcode, int deviceCode, int box) {
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = kOwnDeviceCode;
  PutBig(p + 4, 2, kOwnBox);
  p[6] = static_cast<BYTE>(deviceCode);
  PutBig(p + 7, 2, static_cast<DWORD>(box));
}

bool IsTransferName(const char* name) {
  if (!name) return false;
  // Looking one character past the limit tells a name of 12 from a longer one without reading
  // further.
  size_t length = strnlen(name, kMaxNameLength + 1);
  if (length == 0 || length > kMaxNameLength) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool BuildFileRequest(BYTE* p, int deviceCode, int box, BYTE subOperation, BYTE mark, DWORD length,
                      const char* name) {
  if (!name) return false;
  size_t nameLength = strnlen(name, kMaxNameLength + 1);
  if (nameLength == 0 || nameLength > kMaxNameLength) return false;
  std::memset(p, 0, kBufferSize);
  // Length byte 7 means 32 bytes: 18 before the name, 12 for the longest name and two checksum
  // bytes.
  PutHead(p, 7, kFileRequest, deviceCode, box);
  p[9] = subOperation;
  p[10] = mark;
  p[11] = 0x1E;  // the largest packet this system takes: 124 bytes
  PutBig(p + 12, 3, length & 0xFFFFFF);
  p[17] = static_cast<BYTE>(nameLength);
  std::memcpy(p + 18, name, nameLength);
  return true;
}

void BuildFileClose(BYTE* p, int deviceCode, int box, int handle, int packetSize, DWORD length,
                    WORD checksum) {
  std::memset(p, 0, kBufferSize);
  PutHead(p, 4, kFileRequest, deviceCode, box);
  p[9] = kSubClose;
  p[10] = static_cast<BYTE>(handle);
  // The inverse of PacketSizeFromCode: 124 bytes give code 30.
  p[11] = static_cast<BYTE>(packetSize / 4 - 1);
  PutBig(p + 12, 3, length & 0xFFFFFF);
  PutBig(p + 15, 2, checksum);
}

void BuildBlockRequest(BYTE* p, int deviceCode, int box, int handle, int block) {
  std::memset(p, 0, kBufferSize);
  PutHead(p, 3, kBlockRequest, deviceCode, box);
  p[9] = static_cast<BYTE>(handle);
  PutBig(p + 10, 2, static_cast<DWORD>(block));
}

int BuildBlockData(BYTE* p, int deviceCode, int box, int handle, int block, int packetSize, const BYTE* data,
                   DWORD length) {
  // 14 bytes of fields and two checksum bytes leave the rest for data. With 124-byte packets and
  // 250 bytes of data, block 3 starts at 216 and carries 34.
  int payload = packetSize - 16;
  if (payload <= 0 || block < 1 || !data) return -1;
  unsigned long long offset = static_cast<unsigned long long>(block - 1) * static_cast<unsigned>(payload);
  // Also ends an empty file: with length 0 even block 1 lies past the data.
  if (offset >= length) return -1;
  int count = static_cast<int>(std::min<unsigned long long>(static_cast<unsigned>(payload), length - offset));
  std::memset(p, 0, kBufferSize);
  PutHead(p, packetSize / 4 - 1, kBlockData, deviceCode, box);
  p[9] = static_cast<BYTE>(handle);
  PutBig(p + 10, 2, static_cast<DWORD>(block));
  PutBig(p + 12, 2, static_cast<DWORD>(count));
  std::memcpy(p + 14, data + offset, static_cast<size_t>(count));
  return count;
}

void BuildDeviceRequest(BYTE* p, int deviceCode, int box, BYTE item) {
  std::memset(p, 0, kBufferSize);
  PutHead(p, 2, kDeviceRequest, deviceCode, box);
  p[9] = item;
}

void BuildMemoryRead(BYTE* p, int deviceCode, int box, BYTE memoryByte, DWORD address, int count) {
  std::memset(p, 0, kBufferSize);
  PutHead(p, 4, kMemoryRead, deviceCode, box);
  p[9] = memoryByte;
  PutBig(p + 10, 3, address & 0xFFFFFF);
  PutBig(p + 13, 2, static_cast<DWORD>(count));
}

int MemoryWriteLengthByte(int count) {
  int n = (count + 17) / 4;
  // The message needs count + 17 bytes, rounded up to whole fours. When that is already a multiple
  // of four the division gives one too many: 3 data bytes make 20, so n is 4 and not 5.
  if (count % 4 == 3) --n;
  return n;
}

void BuildMemoryWrite(BYTE* p, int deviceCode, int box, BYTE memoryByte, DWORD address, const BYTE* data,
                      int count) {
  count = std::clamp(count, 0, 111);  // 15 + count data bytes and two sums within 128
  std::memset(p, 0, kBufferSize);
  PutHead(p, MemoryWriteLengthByte(count), kMemoryWrite, deviceCode, box);
  p[9] = memoryByte;
  PutBig(p + 10, 3, address & 0xFFFFFF);
  PutBig(p + 13, 2, static_cast<DWORD>(count));
  if (count > 0 && data) std::memcpy(p + 15, data, static_cast<size_t>(count));
}

void BuildV1(BYTE* p, int deviceCode, int box, BYTE opcode, BYTE b4, BYTE b5, BYTE b6) {
  std::memset(p, 0, kBufferSize);
  p[0] = 0x5C;
  p[1] = static_cast<BYTE>(deviceCode);
  p[2] = static_cast<BYTE>(box & 0xFF);
  p[3] = opcode;
  p[4] = b4;
  p[5] = b5;
  p[6] = b6;
}

// The buffer is cleared before the copy, so the six bytes must not lie inside it.
void BuildV1Block(BYTE* p, const BYTE six[6]) {
  std::memset(p, 0, kBufferSize);
  p[0] = 0x6C;
  std::memcpy(p + 1, six, 6);
}

int PacketSizeFromCode(int m) {
  return std::min(4 * m + 4, 128);
}

WORD FileChecksum(const BYTE* data, DWORD length) {
  if (!data || length >= kChecksumLimit) return 0;
  unsigned sum = 0;
  for (DWORD i = 0; i < length; ++i) sum += data[i];
  // The negated sum makes data and checksum add up to zero in 16 bits: bytes 01 02 give FFFD.
  return static_cast<WORD>(0u - sum);
}

DWORD MemorySize(int deviceCode, int board) {
  return GetDeviceRow(deviceCode).MemorySize(board);
}

bool IsV1BlockEepromDevice(int deviceCode, int mainVersion) {
  return GetDeviceRow(deviceCode).IsV1Eeprom(mainVersion);
}

bool IsV2ReplyFrom(const BYTE* p, int deviceCode, int box) {
  // Replies carry their sender where PutHead puts our own code and box, in bytes 3-5.
  return p[0] == 0xAC && p[1] >= 2 && p[1] <= 31 && p[3] == static_cast<BYTE>(deviceCode) &&
         static_cast<int>(GetBig(p + 4, 2)) == box;
}

bool IsV1ReplyFrom(const BYTE* p, int deviceCode, int box, bool signOnWait) {
  if (p[0] != 0x5C || p[1] != static_cast<BYTE>(deviceCode)) return false;
  if (signOnWait) return p[2] == static_cast<BYTE>(box & 0xFF);
  // A single byte cannot hold a box above 255, so such a box matches in the sign-on wait alone,
  // where 300 is compared as 44.
  return box < 256 && p[2] == box;
}

}  // namespace transfer
