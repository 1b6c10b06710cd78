// Any 128 bytes behind a Varnet2 start byte through the field breakdown, and
// the entity walk with any first row and any data length the record allows.
// Every field must stay within the table's 1023 characters and the walk
// inside the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comm/VarnetString.h"

namespace {

void CheckTable(const VarnetFieldTable& table) {
  for (int row = 0; row < kFieldRows; ++row) {
    if (table.labels[static_cast<size_t>(row)].size() >= kFieldTextSize) std::abort();
    for (int column = 0; column < kFieldValueColumns; ++column)
      if (table.values[static_cast<size_t>(column)][static_cast<size_t>(row)].size() >= kFieldTextSize)
        std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int firstRow = data[0] % 48 - 4;
  const int offset = data[1] % 128;
  const int flags = data[2];
  data += 3;
  size -= 3;

  BYTE packet[128] = {};
  std::memcpy(packet, data, size < sizeof packet ? size : sizeof packet);
  packet[0] = 0xAC;

  VarnetFieldTable table;
  CVarnetString::DecodePhysical(table, packet);
  CheckTable(table);

  CVarnetString decoder;
  char out[kFieldTextSize];
  decoder.Decode(packet, out, sizeof out, flags);
  CheckTable(decoder.Table());
  packet[2] &= 0x7F;  // the area form (opcode 18 is broken down too)
  decoder.Decode(packet, out, sizeof out, flags);
  CheckTable(decoder.Table());

  // The walk is told how many bytes follow the entity byte; give it exactly
  // the rest of a heap copy so that any read past them is caught.
  const int rest = 128 - offset;
  BYTE* copy = new BYTE[static_cast<size_t>(rest)];
  std::memcpy(copy, packet + offset, static_cast<size_t>(rest));
  VarnetFieldTable fields;
  CVarnetString::DecodeDataFields(fields, firstRow, copy, (flags & 1) != 0, (flags & 2) != 0,
                                  (flags & 4) != 0, (flags & 8) != 0 ? rest : rest % 17);
  CheckTable(fields);
  delete[] copy;
  return 0;
}
