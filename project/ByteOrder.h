// Big-endian access for the panel file formats and wire data. Callers check
// bounds before they call.
#pragma once

#include "platform/base/Types.h"

inline WORD ReadU16BE(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
inline void WriteU16BE(BYTE* p, unsigned v) {
  p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
  p[1] = static_cast<BYTE>(v & 0xFF);
}
inline DWORD ReadU32BE(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}
inline void WriteU32BE(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}
