/*
 * Computes the CRC one byte at a time through a table built at compile time. Passing an earlier
 * result as crc continues it over further data; a length of 0 returns crc unchanged.
 */
#include "panelcontent/ir/Crc16Xmodem.h"

#include <array>

namespace {

constexpr std::array<WORD, 256> MakeTable() {
  std::array<WORD, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<WORD>(crc);
  }
  return table;
}

constexpr std::array<WORD, 256> kTable = MakeTable();

}  // namespace

WORD Crc16Xmodem(const BYTE* data, size_t length, WORD crc) {
  for (size_t i = 0; i < length; ++i)
    crc = static_cast<WORD>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}
