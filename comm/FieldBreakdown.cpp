// The field-by-field breakdown of a Varnet2 device message (and of the area
// channel-range fade) into rows 4 to 38 of the decoder's field table. The
// texts are tables; the code below walks them. A value whose bytes lie past
// the packet's length is shown as "??", never read from the record's tail.
#include <algorithm>
#include <span>
#include <string>

#include "comm/EntityCatalogue.h"
#include "comm/TextFormat.h"
#include "comm/VarnetRawPacket.h"
#include "comm/VarnetString.h"
#include "project/LevelConversion.h"

using comm_text::Format;

namespace {

// Turns one raw packet into labelled text rows. DecodePhysical wraps the bytes in PacketBytes,
// then OpcodeRows writes the rows that depend on the opcode and TransferRows fills or blanks rows
// 27 to 38. Messages about an entity are passed on to DecodeDataFields, which looks up the entity
// and parameter numbers in the catalogues and walks the parameter's fields. The table is expected
// to arrive with labels in place, since many rows get just a value and rows that do not apply have
// their label removed.
constexpr const char* kUnknown = "??";
// DecodeDataFields counts from this row: 5 SOP, 6 PRM, 7 Min, 8 Max, and the parameter's fields
// from 9 on. With 18 fields the last one lands on row 26.
constexpr int kEntityFirstRow = 5;
constexpr int kMaxEntityFields = 18;  // rows 9 to 26; row 27 belongs to the transfer rows

// The packet bytes up to its length R = 4n + 4, with n held to 2..31.
class PacketBytes {
 public:
  // Holding n to 2..31 makes the length 12 to 128 whatever byte 1 says. Bytes 0 to 11 thus always
  // count as present, so the opcode, b9 and b10 are read below without asking Has. The packet is
  // not copied and must outlive this object.
  explicit PacketBytes(const BYTE* packet) : m_p(packet), m_n(std::clamp<int>(packet[1], 2, 31)) {}

  int N() const { return m_n; }
  int Length() const { return 4 * m_n + 4; }
  // True when the whole run lies inside the packet. With n = 3 the length is 16, so Has(14, 2)
  // holds and Has(15, 2) does not.
  bool Has(int first, int count) const { return first >= 0 && first + count <= Length(); }
  // Unchecked, like Value. It returns int, so that the byte can go straight to %d or %x and into
  // arithmetic.
  int operator[](int index) const { return m_p[index]; }
  // Big-endian value of count bytes from first; the caller checks Has.
  unsigned Value(int first, int count) const {
    // Holds four bytes at most; with a larger count the leading ones would be shifted out. The
    // bytes 01 2C give 1 * 256 + 44 = 300.
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | m_p[first + i];
    return value;
  }
  const BYTE* Data() const { return m_p; }

 private:
  const BYTE* m_p;
  int m_n;
};

struct CodeText {
  int code;
  const char* text;
};

// Returns nullptr for a code that is not listed, so that the caller can choose what to show:
// nothing, "unknown SOP" or the bare hex byte.
const char* TextFor(std::span<const CodeText> table, int code) {
  for (const CodeText& entry : table)
    if (entry.code == code) return entry.text;
  return nullptr;
}

// Device request items (0x80), by b9 and 0x1F.
constexpr CodeText kRequestItems[] = {
    {0, "Reset the device"},
    {1, "Request device version"},
    {2, "Request device bootloader version"},
    {3, "Request device operating tempeature"},
    {4, "Request device circuit-breaker status"},
    {5, "Request new firmware block validation"},
    {6, "Request device's firmware build number"},
    {7, "Request device's bootloader firmware build number"},
    {8, "Silence. Listen to me"},
    {9, "Go back to work"},
    {10, "Request Serial number"},
    {11, "Request Hardware ID"},
};

// Whole-byte requests of the boot-loader firmware steps; the system sends
// 0xA5 and 0x5A without a board field, so they are not item plus module.
// (136 is not among them: it is item 8 for board 4, which the system sends.)
constexpr CodeText kWholeByteRequests[] = {
    {0x5A, "Update firmware confirm"},
    {0xA5, "Update firmware request"},
};

// Device request replies (0x81), by b9 and 0x1F.
constexpr CodeText kReplyItems[] = {
    {0, "Device Reset"},
    {1, "Device sign on"},
    {2, "Device bootloader sign on"},
    {3, "Device temperature data"},
    {4, "Device circuit breaker status"},
    {5, "Reply new firmware block validation"},
    {6, "Device's firmware build number"},
    {7, "Device's bootloader firmware build number"},
    {8, "Silence. Listen to me"},
    {9, "Go back to work"},
    {10, "Serial number"},
    {11, "Hardware ID"},
    {31, "Failure during Firmware upgrade"},
};

// Status reply (0x83), by b9.
constexpr CodeText kStatusResults[] = {
    {0, "Status retrieval successful"},
    {1, "Error! No such item."},
    {2, "Data not yet available."},
};

// Parameter acknowledge (0x86), by b9.
constexpr CodeText kParameterResults[] = {
    {0, "Parameter change OK"},
    {1, "Parameter change successful to partial range."},
    {2, "Reply to opcode 84h with requested parameter"},
    {3, "Could not write new parameter."},
    {4, "Invalid parameter, did not change value."},
    {5, "Invalid parameter value, did not change value."},
    {6, "Not enough memory to complete operation."},
    {7, "Bad parameter range, did not complete operation."},
};

// File request (0x90), by b9.
constexpr CodeText kFileRequests[] = {
    {1, "Request file write"},
    {2, "Request memory write"},
    {15, "Request upgrade firmware write"},
    {16, "Request file directory"},
    {17, "Request file read"},
    {18, "Request memory read"},
    {19, "Request file read from utility"},
    {127, "checksum"},
    {128, "Request to rename file"},
    {129, "Rename file"},
    {130, "Delete file"},
};

// File reply (0x91), by b9.
constexpr CodeText kFileReplies[] = {
    {0, "OK, command success"},
    {1, "OK, commence transfer to client"},
    {2, "OK, commence transfer to server"},
    {127, "checksum"},
    {129, "Aborted, or file length was zero"},
    {130, "Aborted, insufficient access rights"},
    {131, "Aborted, insufficient memory"},
    {132, "Aborted, file already exists"},
    {133, "Aborted, specified file not found"},
    {134, "Aborted, file checksum error, file discarded"},
    {135, "Aborted, insuficient free space in file system"},
};

// Physical channel level control (0xA0), by b9.
constexpr CodeText kChannelControls[] = {
    {0, "Increment Level"},
    {1, "Decrement Level"},
    {2, "Fade channel"},
    {3, "Stop Fade"},
};

// Device test control (0xA2), by b9.
constexpr CodeText kDeviceTests[] = {
    {0, "Start Battery Test"},
    {1, "Stop battery test"},
    {2, "Initiate reference test"},
    {3, "Initiate detailed test"},
    {4, "Enumerate DALI Ballasts"},
    {5, "Clear DALI Ballasts"},
    {6, "Manual Enumerate DALI Ballasts"},
    {7, "Update Group Data"},
};

// Tunnelled Modbus packet flags (0xA3), by b14 and 7.
constexpr const char* kModbusPacketFlags[] = {
    " OK, Master Request",      " CRC OK, Slave Reply",     " CRC Bad, Slave Reply",
    " Bad packet, Slave Reply", " Bad packet, Slave Reply", " Bad packet, Slave Reply",
    " Bad packet, Slave Reply", " Bad packet, Slave Reply",
};

std::string Hex9(const PacketBytes& p) {
  return Format("    %02x hex ", p[9]);
}

// The module suffix, for sub-operations that carry a module in bits 5 to 7.
std::string Module(const PacketBytes& p) {
  // Module 0 gets no suffix. For b9 = 0x66 the quotient 102 / 32 is 3 and the text is ", AM 3";
  // the low five bits are the item.
  return p[9] >= 32 ? Format(", AM %d", p[9] / 32) : std::string();
}

// Needed where a TextFor result is joined to a string, because building a std::string from a null
// pointer is undefined.
std::string OrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

void SetRow(VarnetFieldTable& table, int row, const char* label, const std::string& value) {
  table.SetLabel(row, label);
  table.SetValue(row, value);
}

// Rows 5 to 10 of a reply to a device request.
void DeviceReplyRows(VarnetFieldTable& table, const PacketBytes& p) {
  if ((p[9] & 0x1F) == 4) {
    std::string breakers = kUnknown;
    if (p.Has(14, 2)) {
      const unsigned bits = p.Value(14, 2);
      breakers.clear();
      // Bit 0 stands for channel 1, so bits of 0x0005 show Ch1 and Ch3 as Tripped and the other
      // ten as OK. The top four bits of the word are not shown.
      for (int channel = 1; channel <= 12; ++channel)
        comm_text::Append(breakers, channel == 1 ? "Ch%d=%s" : ",Ch%d=%s", channel,
                          (bits >> (channel - 1) & 1) != 0 ? "Tripped" : "OK");
    }
    SetRow(table, 5, "Breakers", breakers);
  }
  if (p[10] == 0) {
    SetRow(table, 5, "FW Version ", p.Has(12, 2) ? Format("%2x.%02x", p[12], p[13]) : kUnknown);
    SetRow(table, 6, "HW Version ", p.Has(11, 1) ? Format("%02x hex", p[11]) : kUnknown);
    SetRow(table, 7, "Max Packet Rx", p.Has(14, 1) ? Format("%d dec", p[14]) : kUnknown);
    SetRow(table, 8, "Min Packet Tx", p.Has(15, 1) ? Format("%d dec", p[15]) : kUnknown);
    // The port is the low four bits counted from 1, beside the full byte: 18 is shown as "18 dec
    // (Port 3)".
    SetRow(table, 9, "Port ID",
           p.Has(16, 1) ? Format("%d dec (Port %d)", p[16], (p[16] & 15) + 1) : kUnknown);
    std::string slave = kUnknown;
    if (p.Has(17, 1)) slave = p[17] == 0 ? "0 dec (Master)" : Format("%d dec (AM-Slave %d)", p[17], p[17]);
    SetRow(table, 10, "Slave # ", slave);
  } else if (p[10] == 6) {
    SetRow(table, 5, "FW Build ", p.Has(12, 2) ? Format("%d", static_cast<int>(p.Value(12, 2))) : kUnknown);
  }
}

// Min, Max, the fade and the level list of a channel-range message.
void LevelRows(VarnetFieldTable& table, const PacketBytes& p, bool withFade) {
  const bool haveFirst = p.Has(10, 2);
  const bool haveLast = p.Has(12, 2);
  const int first = haveFirst ? static_cast<int>(p.Value(10, 2)) : 0;
  const int last = haveLast ? static_cast<int>(p.Value(12, 2)) : 0;
  SetRow(table, 5, "Min", haveFirst ? Format("%d", first) : kUnknown);
  SetRow(table, 6, "Max", haveLast ? Format("%d", last) : kUnknown);
  int listRow = 7;
  int levelsAt = 14;
  if (withFade) {
    std::string fade = kUnknown;
    if (p.Has(14, 3)) {
      // The fade counts hundredths of a second: 1234 becomes "12.34secs" and 1205 becomes
      // "12.05secs", where %02d keeps the zero.
      const int t = static_cast<int>(p.Value(14, 3));
      fade = Format("%d.%02dsecs", t / 100, t % 100);
    }
    SetRow(table, 7, "Fade", fade);
    listRow = 8;
    levelsAt = 17;
  }
  // Without both ends the levels can be neither counted nor given channel numbers, so the rows
  // stop here.
  if (!haveFirst || !haveLast) return;
  const int count = last - first + 1;
  // Rejects a reversed range and one that claims more levels than this packet size allows. For n =
  // 5 the limit is 9, and for n = 2 it is negative, so no list is shown. The Min and Max rows have
  // been written by then and stay.
  if (count < 1 || count > 4 * p.N() - 11) return;
  std::string list;
  // At most the first 12 levels are listed, even when the range is longer.
  for (int i = 0; i < std::min(count, 12); ++i) {
    if (i > 0) list += ", ";
    // The fade form's levels start three bytes later, so its last ones can
    // lie past the packet.
    if (p.Has(levelsAt + i, 1))
      comm_text::Append(list, "%d:%03d%%", first + i, LevelToPercent(p[levelsAt + i]));
    else
      comm_text::Append(list, "%d:%s", first + i, kUnknown);
  }
  SetRow(table, listRow, "Levels", list);
}

// A tunnelled Modbus RTU header (0xA3 with b9 = 3).
void ModbusRows(VarnetFieldTable& table, const PacketBytes& p) {
  table.SetValue(1, "Data Tunneling - Modbus RTU");
  table.SetValue(4, Format("%02x hex Modbus RTU", p[9]));
  auto word = [&](int at) { return p.Has(at, 2) ? Format("%u", p.Value(at, 2)) : std::string(kUnknown); };
  SetRow(table, 5, "Length", word(10));
  SetRow(table, 6, "Offset", word(12));
  if (!p.Has(14, 1)) {
    // Without the flags the header rows are still listed, but whether row 12
    // holds a register quantity or a byte count is not known.
    SetRow(table, 7, "Packet Flags", kUnknown);
    SetRow(table, 8, "Cookie", kUnknown);
    SetRow(table, 9, "Modbus slave address", kUnknown);
    SetRow(table, 10, "Modbus function code", kUnknown);
    SetRow(table, 11, "Address", kUnknown);
    return;
  }
  const int flags = p[14];
  // The low three bits are 0 for the master's request and anything else for a slave's reply. The
  // mask also keeps the index into kModbusPacketFlags within its eight entries.
  const bool slaveReply = (flags & 7) != 0;
  SetRow(table, 7, "Packet Flags", Format("%02x hex ", flags) + kModbusPacketFlags[flags & 7]);
  SetRow(table, 8, "Cookie", p.Has(15, 1) ? Format("%u (%02x hex) ", p[15], p[15]) : kUnknown);
  SetRow(table, 9, "Modbus slave address", p.Has(16, 1) ? Format("%u", p[16]) : kUnknown);
  std::string function = kUnknown;
  if (p.Has(17, 1)) {
    const int code = p[17];
    const char* to = slaveReply ? "Slave reply to " : "";
    // Only the two register reads, 3 and 4, are named. Other codes show their number, with "Slave
    // reply to " in front when it is a reply.
    if (code == 3)
      function = Format("%u (%02xhex): %sRead Holding Register", code, code, to);
    else if (code == 4)
      function = Format("%u (%02xhex): %sRead Input Register", code, code, to);
    else
      function = Format("%u (%02xhex): %s", code, code, to);
  }
  SetRow(table, 10, "Modbus function code", function);
  // Request and reply differ from byte 18 on. A request has the start address at 18 and the
  // quantity at 20, while a reply to a register read has its byte count at 18 and does not repeat
  // the address, hence "unknown".
  if (slaveReply) {
    SetRow(table, 11, "Address", "unknown");
    SetRow(table, 12, "Byte count", p.Has(18, 1) ? Format("%u", p[18]) : kUnknown);
  } else {
    SetRow(table, 11, "Address", word(18));
    SetRow(table, 12, "Quantity of registers", word(20));
  }
}

// Row 4 and the rows special to the opcode.
void OpcodeRows(VarnetFieldTable& table, const PacketBytes& p) {
  const int b9 = p[9];
  // The entity block starts at byte 9 in requests and settings, but at byte 10 in the replies 0x83
  // and 0x86, where byte 9 is the result code. The length passed along must be reduced by the same
  // 9 or 10, since DecodeDataFields counts from the start of the block.
  const BYTE* e9 = p.Data() + 9;
  const BYTE* e10 = p.Data() + 10;
  const int length = p.Length();
  switch (p[2]) {
    case 0x80: {
      // Has to come before the split into item and module: 0xA5 is 5 * 32 + 5 and would otherwise
      // be shown as item 5, the block validation request, for AM 5.
      if (const char* whole = TextFor(kWholeByteRequests, b9)) {
        table.SetValue(4, Hex9(p) + whole);
        break;
      }
      table.SetValue(4, Hex9(p) + OrEmpty(TextFor(kRequestItems, b9 & 0x1F)) + Module(p));
      break;
    }
    case 0x81:
      table.SetValue(4, Hex9(p) + OrEmpty(TextFor(kReplyItems, b9 & 0x1F)) + Module(p));
      DeviceReplyRows(table, p);
      break;
    case 0x82:
      SetRow(table, 4, " ", " ");
      table.SetValue(1, "Request Device Status");
      CVarnetString::DecodeDataFields(table, kEntityFirstRow, e9, p[10] == 14, true, true, length - 9);
      break;
    case 0x83:
      table.SetValue(4, OrEmpty(TextFor(kStatusResults, b9)));
      table.SetValue(1, "Reply with Device Status");
      CVarnetString::DecodeDataFields(table, kEntityFirstRow, e10, true, true, true, length - 10);
      // A status reply carries values, so they are decoded from the status catalogue under the
      // "data" labels.
      break;
    case 0x84:
      SetRow(table, 4, " ", " ");
      table.SetValue(1, "Request Physical Entity Parameter ");
      // A parameter request names the entity, parameter and range but holds no values, so just the
      // first four rows of the block are filled.
      CVarnetString::DecodeDataFields(table, kEntityFirstRow, e9, false, false, true, length - 9);
      break;
    case 0x85:
      SetRow(table, 4, " ", " ");
      table.SetValue(1, "Configure Physical Entity Parameter");
      CVarnetString::DecodeDataFields(table, kEntityFirstRow, e9, true, false, false, length - 9);
      // Values are present but dataLabels is false, so the first two rows keep the plain labels
      // "SOP" and "PRM".
      break;
    case 0x86:
      table.SetValue(4, OrEmpty(TextFor(kParameterResults, b9)));
      table.SetValue(1, "Acknowledge physical entity parameter");
      // Codes above 2 are failures and get the text in row 4 without an entity block.
      if (b9 <= 2) {
        // Code 2 answers a request and brings values. A plain OK may or may not repeat them, which
        // the size decides: with n = 3 the packet is 16 bytes and bytes 10 to 15 hold just the
        // numbers and the range, so n must be at least 4.
        const bool values = b9 == 2 || (b9 == 0 && p.N() > 3);
        CVarnetString::DecodeDataFields(table, kEntityFirstRow, e10, values, false, true, length - 10);
      }
      break;
    case 0x90: {
      const char* text = TextFor(kFileRequests, b9);
      table.SetValue(4, Hex9(p) + (text != nullptr ? text : "unknown SOP"));
      break;
    }
    case 0x91: {
      const char* text = TextFor(kFileReplies, b9);
      table.SetValue(4, Hex9(p) + (text != nullptr ? text : "unknown SOP"));
      break;
    }
    case 0x9A:
      table.SetValue(4, Hex9(p) + ((b9 & 0x0F) != 0 ? "Read Memory " : "Read EE ") + Module(p));
      break;
    case 0x9B:
      // Bit 4 marks a failure and bits 5 to 7 still give the module, so 0x30 reads "Data error, AM
      // 1". The write reply 0x9D works the same way.
      table.SetValue(4, Hex9(p) + ((b9 & 0x10) != 0 ? "Data error" : "Read OK") + Module(p));
      break;
    case 0x9C: {
      const char* text = (b9 & 0x0F) == 0 ? "Write EE" : (b9 & 0x0F) == 1 ? "Write memory" : "";
      table.SetValue(4, Hex9(p) + text + Module(p));
      break;
    }
    case 0x9D:
      table.SetValue(4, Hex9(p) + ((b9 & 0x10) != 0 ? "Data error" : "Write OK") + Module(p));
      break;
    case 0xA0:
      table.SetValue(4, Hex9(p) + OrEmpty(TextFor(kChannelControls, b9)));
      break;
    case 0xA2: {
      const char* text = TextFor(kDeviceTests, b9);
      // A known test is shown by its text alone, an unknown one by its hex byte alone.
      table.SetValue(4, text != nullptr ? std::string(text) : Hex9(p));
      break;
    }
    case 0xA3:
      table.SetValue(1, "Data Tunneling");
      if (b9 == 3) ModbusRows(table, p);
      break;
    case 0xA4:
      // The level layout is applied for b9 = 0 alone; for other values the hex byte is shown and
      // rows 5 on are left as they were. The fade case below has the same rule.
      if (b9 != 0) {
        table.SetValue(4, Format("%02x hex ", b9));
        break;
      }
      table.SetValue(4, "Instant Physical Channel Level ");
      LevelRows(table, p, false);
      break;
    case 0xA5:
    // Opcode 18 has the same byte layout as 0xA5 and shares its decoding.
    case 18:
      if (b9 != 0) {
        table.SetValue(4, Format("%02x hex ", b9));
        break;
      }
      table.SetValue(4, "Fade Physical Channel Level Range");
      LevelRows(table, p, true);
      break;
    // These two transfer opcodes have nothing for row 4; their rows 27, 31 and 33 come from
    // kTransferRows.
    case 0x92:
    case 0x93:
    default:
      table.SetLabel(4, "");
      break;
  }
}

// The file-transfer and channel rows 27 to 36: value shown when R > minLength,
// else "??". Rows with no entry for the opcode lose their label.
struct TransferRow {
  int row;
  BYTE firstOpcode;
  BYTE lastOpcode;
  int minLength;
  std::string (*value)(const PacketBytes& p);
};

// Three bytes reach at most 16777215, so the conversion to int cannot turn negative.
std::string Triple(const PacketBytes& p, int at) {
  return Format("%6d dec", static_cast<int>(p.Value(at, 3)));
}

// A row may appear more than once, as 27 and 33 do, provided its opcode ranges do not overlap.
// Packet lengths are multiples of four, so the limit of 13 for row 29 is first passed at 16 bytes,
// which covers bytes 12 to 14.
constexpr TransferRow kTransferRows[] = {
    {27, 0x90, 0x91, 0, [](const PacketBytes& p) { return Format("%6d dec", p[10]); }},
    {27, 0x92, 0x93, 0, [](const PacketBytes& p) { return Format("%6d dec", p[9]); }},
    {28, 0x90, 0x91, 10,
     [](const PacketBytes& p) { return Format("%6d dec (%d bytes)", p[11], 4 * p[11] + 4); }},
    {29, 0x90, 0x91, 13, [](const PacketBytes& p) { return Triple(p, 12); }},
    // The checksum's second byte is b16, so the packet must hold 17 bytes.
    {30, 0x90, 0x91, 16, [](const PacketBytes& p) { return Format("  %04x hex", p.Value(15, 2)); }},
    {31, 0x92, 0x93, 10,
     [](const PacketBytes& p) { return Format("%6d dec", static_cast<int>(p.Value(10, 2))); }},
    {32, 0x9A, 0x9D, 11,
     [](const PacketBytes& p) {
       const int address = static_cast<int>(p.Value(10, 3));
       return Format("%6d dec, (%06x hex)", address, static_cast<unsigned>(address));
     }},
    {33, 0x93, 0x93, 12,
     [](const PacketBytes& p) {
       const int d = static_cast<int>(p.Value(12, 2));
       // Count times sequence reaches 32 bits; keep it whole rather than negative.
       const long long position = static_cast<long long>(d) * p.Value(10, 2);
       return Format("%6d dec (pos=%lld (%llx hex))", d, position, static_cast<unsigned long long>(position));
     }},
    {33, 0x9A, 0x9D, 13,
     [](const PacketBytes& p) { return Format("%6d dec", static_cast<int>(p.Value(13, 2))); }},
    {34, 0xA0, 0xA0, 19,
     [](const PacketBytes& p) { return Format("%4d dec", static_cast<int>(p.Value(10, 2))); }},
    {35, 0xA0, 0xA0, 19, [](const PacketBytes& p) { return Triple(p, 12); }},
    {36, 0xA0, 0xA0, 19,
     [](const PacketBytes& p) { return Format("%3d%% dec (%3d dec)", LevelToPercent(p[15]), p[15]); }},
};

void TransferRows(VarnetFieldTable& table, const PacketBytes& p) {
  const int opcode = p[2];
  for (int row = 27; row <= 36; ++row) {
    const TransferRow* entry = nullptr;
    for (const TransferRow& candidate : kTransferRows)
      if (candidate.row == row && opcode >= candidate.firstOpcode && opcode <= candidate.lastOpcode)
        entry = &candidate;
    if (entry == nullptr) {
      table.SetLabel(row, "");
      continue;
    }
    table.SetValue(row, p.Length() > entry->minLength ? entry->value(p) : std::string(kUnknown));
  }

  char data[kFieldTextSize];
  // Must run before rows 37 and 38 are settled, because both depend on whether the packet yielded
  // any text.
  CVarnetString::ExtractText(p.Data(), data, sizeof data);
  if (data[0] != '\0') {
    table.SetValue(38, data);
  } else {
    table.SetLabel(38, "");
  }
  if (opcode == 0x90 && data[0] != '\0')
    table.SetValue(37, Format("%6d dec", p[17]));
  else
    table.SetLabel(37, "");
}

std::string FieldValue(const BYTE* entity, int offset, int width, int dataLength) {
  if (width < 1 || width > 4) return std::string();
  if (offset + width > dataLength) return kUnknown;
  unsigned value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | entity[offset + i];
  // Four-byte values are printed unsigned, since the top bit would make them negative as int;
  // narrower ones always fit.
  return width == 4 ? Format("%u", value) : Format("%d", static_cast<int>(value));
}

}  // namespace

// The entry point for a packet. A null pointer or another start byte leaves the table untouched.
void CVarnetString::DecodePhysical(VarnetFieldTable& table, const BYTE* packet) {
  if (packet == nullptr || packet[0] != kVarnet2Start) return;
  const PacketBytes p(packet);
  OpcodeRows(table, p);
  TransferRows(table, p);
}

// Decodes an entity block into rows from a on. In the block e[0] is the entity, e[1] the
// parameter, e[2..3] and e[4..5] the first and last index, and values start at e[6]. dataLength
// counts the bytes available from e. When a number is missing or not in the catalogue, the method
// returns early and leaves what it has written so far.
void CVarnetString::DecodeDataFields(VarnetFieldTable& table, int a, const BYTE* e, bool valuesPresent,
                                     bool statusCatalogue, bool dataLabels, int dataLength) {
  if (e == nullptr) return;
  const bool dataForm = valuesPresent && dataLabels;
  auto has = [&](int offset, int count) { return offset + count <= dataLength; };
  SetRow(table, a, dataForm ? "data SOP" : "SOP", kUnknown);
  SetRow(table, a + 1, dataForm ? "data PRM" : "PRM", kUnknown);
  const int first = has(2, 2) ? e[2] << 8 | e[3] : 0;
  const int last = has(4, 2) ? e[4] << 8 | e[5] : 0;
  SetRow(table, a + 2, "Min", has(2, 2) ? Format("%d", first) : kUnknown);
  SetRow(table, a + 3, "Max", has(4, 2) ? Format("%d", last) : kUnknown);
  if (!has(0, 2)) return;

  const std::span<const CatalogueEntity> catalogue =
      statusCatalogue ? StatusCatalogue() : ParameterCatalogue();
  const size_t entityNumber = e[0];
  const size_t parameterNumber = e[1];
  if (entityNumber >= catalogue.size()) return;
  const CatalogueEntity& entity = catalogue[entityNumber];
  if (entity.name != nullptr) table.SetValue(a, entity.name);
  if (parameterNumber >= entity.parameters.size()) return;
  const CatalogueParameter& parameter = entity.parameters[parameterNumber];
  table.SetValue(a + 1, parameter.name);
  if (!valuesPresent) return;

  const int recordSize = parameter.RecordSize();
  // A range of more than one index has further records behind the first, and the second is shown
  // beside it in column 1. For indexes 3 to 7 the columns hold 3 and 4; the rest are not shown. A
  // record size of 0 would make both columns read the same bytes.
  const bool secondRecord = recordSize != 0 && has(2, 4) && last - first >= 1;
  // A catalogue parameter may have 20 fields but there are rows for 18. recordSize still counts
  // all of them, because it has to give the true distance to the second record.
  const int fields = std::min(parameter.FieldCount(), kMaxEntityFields);
  int offset = 0;
  for (int i = 0; i < fields && a + 4 + i < kFieldRows; ++i) {
    const CatalogueField& field = parameter.fields[i];
    const int row = a + 4 + i;
    // A field of width 0 is not written, yet its row stays reserved because the row number follows
    // i.
    if (field.width != 0) {
      table.SetLabel(row, field.name);
      table.SetValue(row, FieldValue(e, 6 + offset, field.width, dataLength));
      if (secondRecord)
        table.SetValue(row, FieldValue(e, 6 + recordSize + offset, field.width, dataLength), 1);
    }
    offset += field.width;
    if (offset + 6 >= dataLength) break;
  }
}
