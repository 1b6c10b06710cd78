// Valid Varnet packets a benchmark sends, each numbered so that none repeats.
#pragma once

#include <vector>

#include "comm/VarnetRawPacket.h"

namespace bench {

using Packet = std::vector<unsigned char>;

// A Varnet1 area message; the number stands in its three address bytes.
inline Packet Varnet1(unsigned seq) {
  Packet p = {kVarnet1AreaStart, static_cast<unsigned char>(seq), static_cast<unsigned char>(seq >> 8),
              static_cast<unsigned char>(seq >> 16), 0x20, 0x00, 0x00, 0};
  p[7] = Varnet1Checksum(p.data());
  return p;
}

// A full-length block of file data from a panel to another node, numbered in its body.
inline Packet Varnet2(unsigned seq) {
  Packet p(128, 0);
  p[0] = kVarnet2Start;
  p[1] = 31;
  p[2] = 0x93;
  p[3] = 207;
  p[5] = 0x02;
  p[6] = 0x55;
  p[8] = 0x09;
  p[9] = static_cast<unsigned char>(seq);
  p[10] = static_cast<unsigned char>(seq >> 8);
  p[11] = static_cast<unsigned char>(seq >> 16);
  for (int i = 12; i < 126; ++i) p[static_cast<size_t>(i)] = static_cast<unsigned char>('A' + (i + seq) % 26);
  Varnet2Checksum(p.data(), 126, &p[126], &p[127]);
  return p;
}

}  // namespace bench
