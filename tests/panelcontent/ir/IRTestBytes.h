// Byte helpers for the IR tests: big-endian writes and a bit-by-bit
// CRC-16/XMODEM written from its definition, independent of the program's.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace irtest {

using Bytes = std::vector<BYTE>;

inline void Put8(Bytes& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
}
// The high byte goes first, so 0x0102 is stored as 01 02; bits above 16 are dropped by the casts.
inline void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v >> 8));
  b.push_back(static_cast<BYTE>(v));
}
inline void Put32(Bytes& b, unsigned v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
// The length prefix is one byte, so s must not exceed 255 characters. No terminator follows.
inline void PutStr(Bytes& b, const std::string& s) {
  Put8(b, static_cast<unsigned>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// Overwrites two bytes that must already exist: at + 1 has to be below b.size(), and nothing
// checks it.
inline void Set16(Bytes& b, size_t at, unsigned v) {
  b[at] = static_cast<BYTE>(v >> 8);
  b[at + 1] = static_cast<BYTE>(v);
}
inline void Set32(Bytes& b, size_t at, unsigned v) {
  Set16(b, at, v >> 16);
  Set16(b, at + 2, v & 0xFFFF);
}

inline unsigned ReadU16(const Bytes& b, size_t at) {
  return static_cast<unsigned>(b[at] << 8 | b[at + 1]);
}
// The left operand is a copy, so constants can be used as a base. Argument lookup finds only std
// for this alias, so callers need the using directive.
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline unsigned BitwiseCrcXmodem(const BYTE* data, size_t length) {
  unsigned crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<unsigned>(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
      // unsigned is wider than the register, so the bit shifted out must be cleared.
      crc &= 0xFFFF;
    }
  }
  return crc;
}

}  // namespace irtest
