// Any bytes with any claimed length: record building, the receive tests, the
// completion, both decoders with every flag set, the field table and the log
// line must stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "comm/PacketLog.h"
#include "comm/Varnet1String.h"
#include "comm/VarnetRawPacket.h"
#include "comm/VarnetString.h"

// Uses four bytes as control values and the rest as the packet, then passes it to each reader in
// turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int claimed = data[0] | (data[1] << 8);  // may exceed 128 or the bytes given
  const int flags = data[2];
  // Signed, so 0xFF gives -1 and negative arguments are tried too.
  const int arg = static_cast<int8_t>(data[3]);
  data += 4;
  size -= 4;

  VarnetRawPacket record;
  // Real bytes are limited to the 128 a packet holds; only the claim may go beyond.
  const int length = static_cast<int>(size < 128 ? size : 128);
  SetFromBytes(&record, data, length);
  // A second fill of the same record, with a shorter claim where there is one.
  SetFromBytes(&record, data, claimed <= length ? claimed : length);

  VarnetRawPacket serial;
  std::memcpy(serial.bytes, data, static_cast<size_t>(length));
  // The claim is stored unchecked, so CheckPacket meets counts larger than the buffer.
  serial.announcedLength = static_cast<DWORD>(claimed);
  serial.receivedCount = static_cast<DWORD>(claimed);
  serial.flags = kPacketReceived;
  CheckPacket(&serial);

  BYTE outgoing[128] = {};
  std::memcpy(outgoing, data, static_cast<size_t>(length));
  CompleteOutgoingPacket(outgoing, static_cast<WORD>(claimed));

  char out[1024];
  CVarnet1String().Decode(serial.bytes, out, sizeof out, flags);
  CVarnetString decoder;
  decoder.Decode(serial.bytes, out, sizeof out, flags);
  // Output sizes from 1 to 1024; a claim of 1024 leaves room for one character.
  decoder.Decode(serial.bytes, out, (claimed % 1024) + 1, flags);
  char columns[kDecodeColumns][kFieldTextSize];
  decoder.DecodeColumns(serial.bytes, columns);
  // Rows and columns run one step past both ends of the table.
  for (int row = -1; row <= kFieldRows; ++row) {
    char cell[255];
    decoder.GetRowLabel(row, cell, (claimed % 255) + 1);
    for (int column = -1; column <= kFieldValueColumns; ++column) decoder.GetRowValue(row, cell, sizeof cell, column);
  }
  CVarnetString::ExtractText(serial.bytes, out, (claimed % 300) + 1);
  // The position runs from -20 to 179, before and beyond the packet, and the output size from 1 to
  // 64.
  CVarnetString::QuoteText(claimed % 200 - 20, arg, serial.bytes, out, (flags % 64) + 1);
  CVarnetString::FormatParams(claimed % 200 - 20, arg, serial.bytes, out, (flags % 64) + 1, (flags & 1) != 0);

  CPacketLog::FormatLine(serial, "0");
  serial.flags |= kPacketBad;
  CPacketLog::FormatLine(serial, "0");
  return 0;
}
