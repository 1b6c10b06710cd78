/*
 * Turns a raw packet into readable text and, alongside it, a table of labelled rows.
 * DecodeToString does the central work: it tells the packet families apart by the start byte,
 * resets the table through InitFieldRows, fills rows, and appends the text parts that the flags
 * ask for. Decode and DecodeColumns wrap it for character buffers, and the row getters read what
 * the last successful decode left in m_table. A decoder object therefore describes one packet at a
 * time, and rows must be read before the next packet is decoded.
 */
#include "comm/VarnetString.h"

#include <algorithm>
#include <cstring>

#include "comm/TextFormat.h"
#include "comm/Varnet1String.h"
#include "comm/VarnetRawPacket.h"
#include "project/DeviceTypeName.h"
#include "project/LevelConversion.h"

using comm_text::Format;

namespace {

std::string LongDeviceName(int code, int box) { return GetDeviceTypeNameString(code, 2, box).str(); }

bool RowOk(int row) { return row >= 0 && row < kFieldRows; }

// Needs size to be at least 1, which both callers check. An empty text returns 0 without touching
// out; a longer one is cut to size - 1 characters, and the count returned is that of the
// characters copied.
int CopyField(const std::string& text, char* out, int size) {
  if (text.empty()) return 0;
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(out, text.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

// setsRow1 says whether DecodeToString writes the name into row 1 of the field table. Where it is
// false, row 1 keeps what DecodePhysical left there.
struct OpcodeName {
  BYTE opcode;
  const char* name;
  bool setsRow1;
};

// Opcode 0xA3 is absent because DeviceOpcodeName takes its name from the field table. The blank at
// the end of the 0x90 and 0x93 names parts them from the data text that may be appended, as in
// File request "ABC".
constexpr OpcodeName kDeviceOpcodes[] = {
    {0x80, "Device reboot/request", false},
    {0x81, "Reply device reboot/request", false},
    {0x82, "Request device status", false},
    {0x83, "Reply with device status", false},
    {0x84, "Request physical entity parameter", false},
    {0x85, "Configure physical entity parameter", false},
    {0x86, "Acknowledge physical entity parameter", false},
    {0x87, "Watchdog Control", false},
    {0x88, "Set Device Time-Date", false},
    {0x89, "Request physical name", false},
    {0x8A, "Write physical name", false},
    {0x8B, "Display physical name", false},
    {0x8E, "Write priviledge request", false},
    {0x8F, "Reply to write priviledge request", false},
    {0x90, "File request ", true},
    {0x91, "Reply to file request", true},
    {0x92, "Request file transfer sequence", true},
    {0x93, "Reply to request file transfer sequence with data ", true},
    {0x9A, "Request read data from device memory", true},
    {0x9B, "Reply to request read data from device memory", true},
    {0x9C, "Request write data from device memory", true},
    {0x9D, "Reply to request write data from device memory", true},
    {0xA0, "Physical channel level control", true},
    {0xA1, "Task-Event control", true},
    {0xA2, "Device Test Control", true},
    {0xA4, "Instant Physical Channel Level", true},
    {0xA5, "Fade Physical Channel Level Range", true},
};

// ExtractText also has a text for 0x83, 0x85 and 0x86, but those are left out here, so
// DecodeToString does not append their parameter lists.
bool HasDataText(BYTE opcode) {
  return opcode == 0x90 || opcode == 0x93 || opcode == 0x9B || opcode == 0x9C || opcode == 0xA3;
}

}  // namespace

void VarnetFieldTable::Clear() {
  for (auto& label : labels) label.clear();
  for (auto& column : values)
    for (auto& value : column) value.clear();
}

void VarnetFieldTable::SetLabel(int row, const std::string& text) {
  if (!RowOk(row)) return;
  labels[static_cast<size_t>(row)] = text.substr(0, kFieldTextSize - 1);
}

// The table is stored column first, then row. A bad row or column is ignored, so callers need not
// test computed row numbers.
void VarnetFieldTable::SetValue(int row, const std::string& text, int column) {
  if (!RowOk(row) || column < 0 || column >= kFieldValueColumns) return;
  values[static_cast<size_t>(column)][static_cast<size_t>(row)] = text.substr(0, kFieldTextSize - 1);
}

// Tests the head alone, not the checksums. The upper limit of 31 keeps the packet within 128 bytes
// (4 * 31 + 4), which the offsets computed from byte 1 rely on.
bool CVarnetString::IsValidVarnet2(const BYTE* p) { return p[0] == kVarnet2Start && p[1] >= 2 && p[1] <= 31; }

void CVarnetString::InitFieldRows(VarnetFieldTable& table, BYTE startByte, BYTE opcode) {
  // Clearing first keeps rows of the previous packet from showing up beside those of a shorter or
  // different one. It also means that values must be set after this call.
  table.Clear();
  table.SetLabel(0, "Message Type");
  switch (startByte) {
    case kVarnet1AreaStart: table.SetValue(0, "Logical (Varnet1)"); break;
    case kVarnet1ChannelSelectStart: table.SetValue(0, "Channel select (Varnet1)"); break;
    case kVarnet1DeviceStart:
      table.SetValue(0, "Physical (Varnet1)");
      table.SetLabel(2, "From-To Device");
      break;
    case kVarnet1BlockStart: table.SetValue(0, "Block (Varnet1)"); break;
    case kVarnet2Start:
      // Bit 7 of the opcode separates device messages from area messages. The opcode matters for
      // this start byte alone; a Varnet1 caller may pass any byte.
      if ((opcode & 0x80) == 0) {
        table.SetValue(0, "Logical (Varnet2)");
        break;
      }
      table.SetValue(0, "Physical (Varnet2)");
      table.SetLabel(1, "OpCode");
      table.SetLabel(2, "From Device");
      table.SetLabel(3, "To Device");
      table.SetLabel(4, "SOP");
      {
        static const char* const kTail[] = {"SSN", "MXS", "FLN", "CKS", "SEQ", "STA", "DTL",
                                            "CHN", "FAD", "LEV", "Filename Length", "Data String"};
        // These labels take rows 27 to 38, so the last one, Data String, sits one row below the
        // end of the 40-row table.
        for (int i = 0; i < 12; ++i) table.SetLabel(27 + i, kTail[i]);
      }
      break;
    default: break;
  }
}

// The value splits into hundredths, seconds and minutes. 9050 is 90 s and 50 hundredths, giving
// "Fade=1m 30.50s"; 250 gives "Fade= 2.50s", where the blank comes from the two-character seconds
// field. Minutes are not carried into hours.
void CVarnetString::FormatFade(int value, std::string& out, bool prefix) {
  const int m = (value / 100) / 60;
  const int s = (value / 100) % 60;
  const int h = value % 100;
  const char* pre = prefix ? "Fade=" : "";
  out = m > 0 ? Format("%s%dm %2d.%02ds", pre, m, s, h) : Format("%s%2d.%02ds", pre, s, h);
}

bool CVarnetString::QuoteText(int count, int first, const BYTE* packet, char* out, int outSize) {
  // Room for at least the two quotes and the terminator.
  if (packet == nullptr || out == nullptr || outSize < 3) return false;
  // ExtractText relies on this test: in a short packet its computed count can be zero or negative,
  // and the refusal then leaves the output as it was.
  if (count < 1 || count > 127 || first < 0 || count + first > 127) return false;
  int length = 0;
  out[length++] = '"';
  for (int i = 0; i < count; ++i) {
    // Stopping here keeps room for the closing quote and the terminator. With outSize 8, four
    // characters go in at positions 1 to 4, the quote at 5 and the terminator at 6.
    if (length > outSize - 4) break;
    const BYTE c = packet[first + i];
    out[length++] = comm_text::IsPrintable(c) ? static_cast<char>(c) : '_';
  }
  out[length++] = '"';
  out[length] = '\0';
  return true;
}

// Unlike the count of QuoteText, end is an index one past the last byte shown. With first 14 and
// end 17, bytes 1, 2 and 255 come out as "PRM:01,02,ff,", or without "PRM:" when plain is set.
bool CVarnetString::FormatParams(int end, int first, const BYTE* packet, char* out, int outSize, bool plain) {
  // The first byte always goes out: "PRM:xx," and the terminator need 8.
  if (packet == nullptr || out == nullptr || outSize < 8) return false;
  if (end < 1 || end > 127 || first < 0 || end + first > 127) return false;
  std::string text = Format(plain ? "%02x," : "PRM:%02x,", packet[first]);
  for (int i = first + 1; i < end; ++i) {
    // Each further byte adds three characters. Below this limit the text grows to at most outSize
    // - 2, so the terminator still fits and no byte is shown half.
    if (static_cast<int>(text.size()) >= outSize - 4) break;
    comm_text::Append(text, "%02x,", packet[i]);
  }
  comm_text::CopyOut(text, out, outSize);
  return true;
}

// The result depends on the opcode, not on whether any text was written. The output is emptied up
// front, so when a helper refuses its arguments the caller gets an empty string along with 1 or 2.
int CVarnetString::ExtractText(const BYTE* p, char* out, int outSize) {
  if (p == nullptr || out == nullptr || outSize < 1) return 0;
  out[0] = '\0';
  if (!IsValidVarnet2(p)) return 0;
  const int n = p[1];
  switch (p[2]) {
    case 0x83:
    case 0x86:
      FormatParams(4 * n - 7, 10, p, out, outSize, false);
      return 1;
    case 0x85:
      FormatParams(4 * n - 7, 9, p, out, outSize, false);
      return 1;
    case 0x90:
      if (p[9] != 127) QuoteText(std::min<int>(p[17], 4 * n - 15), 18, p, out, outSize);
      return 2;
    case 0x93:
      // The count comes from the packet, so it is capped by the bytes present. With n = 5 the
      // packet has 24 bytes and the cap is 8: bytes 14 to 21, just short of the checksums at 22
      // and 23. A stated count of 300 is cut to those 8.
      QuoteText(std::min(p[12] * 256 + p[13], 4 * n - 12), 14, p, out, outSize);
      return 1;
    case 0x9B:
    case 0x9C:
      QuoteText(std::min(p[13] * 256 + p[14], 4 * n - 13), 15, p, out, outSize);
      return 1;
    case 0xA3:
      // The count in bytes 10 and 11 is turned into an end index and limited to 20 values. A count
      // of 3 gives end 17 and shows bytes 14 to 16.
      FormatParams(14 + std::min(p[10] * 256 + p[11], 20), 14, p, out, outSize, true);
      return 1;
    default:
      return 0;
  }
}

std::string CVarnetString::DeviceOpcodeName(const BYTE* p, const VarnetFieldTable& table, bool* setsRow1) {
  *setsRow1 = false;
  // InitFieldRows clears this row's value, so DecodePhysical must have run before for a name to be
  // found. setsRow1 stays false because the name is already in its place.
  if (p[2] == 0xA3) return table.values[0][1];
  for (const OpcodeName& entry : kDeviceOpcodes) {
    if (entry.opcode == p[2]) {
      *setsRow1 = entry.setsRow1;
      return entry.name;
    }
  }
  *setsRow1 = true;
  // An unlisted opcode gets this fixed text, and setsRow1 is true so that row 1 shows it too.
  return "Thats a new one Yorn";
}

int CVarnetString::Decode(const BYTE* packet, char* out, int capacity, int flags) {
  // Leaving before the decode keeps the field table of the previous packet intact.
  if (out == nullptr) return 0;
  std::string text;
  const int result = DecodeToString(packet, flags, text);
  comm_text::CopyOut(text, out, capacity);
  return result;
}

int CVarnetString::DecodeToString(const BYTE* p, int flags, std::string& text) {
  text.clear();
  // Both "Dud message" exits return before InitFieldRows, so the table still holds the packet
  // decoded before. Callers that show rows can't take them as belonging to the dud.
  if (p == nullptr) {
    text = "Dud message";
    return 1;
  }
  if (IsVarnet1StartByte(p[0])) {
    CVarnet1String().DecodeToString(p, flags, text);
    // Has to come before the value is set, since it clears the table. Bytes 1 and 2 then supply
    // the device code and box for row 2.
    InitFieldRows(m_table, p[0], p[3]);
    m_table.SetValue(2, LongDeviceName(p[1], p[2]));
    return 1;
  }
  if (!IsValidVarnet2(p)) {
    text = "Dud message";
    return 1;
  }
  InitFieldRows(m_table, p[0], p[2]);
  const std::string sender = LongDeviceName(p[3], p[4] * 256 + p[5]);
  // Area messages answer to kMessage and kSender alone; with just kTarget or kDataCharacters the
  // text stays empty. Opcode 18 is the one area opcode whose fields are broken down into rows.
  if ((p[2] & 0x80) == 0) {
    if (p[2] == 18) DecodePhysical(m_table, p);
    if (flags & kMessage) text += AreaMessage(p);
    if (flags & kSender) {
      if (flags & kMessage) text += ", from ";
      text += sender;
    }
    return 1;
  }

  int result = 1;
  if (flags & kMessage) text += ":: ";
  // Bytes 6 to 8 name the target in the same form as bytes 3 to 5 name the sender: a code, then
  // the box with its high byte first. Row 3 is filled whether or not kTarget is given.
  const std::string target = LongDeviceName(p[6], p[7] * 256 + p[8]);
  if (flags & kTarget) text += target + " ";
  m_table.SetValue(3, target);
  DecodePhysical(m_table, p);
  if (flags & (kMessage | kDataCharacters)) {
    // Lies inside the flag test, so a 0x81 message decoded for its sender or target alone returns
    // 1.
    if (p[2] == 0x81) result = 2;
    bool setsRow1 = false;
    const std::string name = DeviceOpcodeName(p, m_table, &setsRow1);
    // Overwrites what DecodePhysical may have put in row 1, so it must stay after that call.
    if (setsRow1) m_table.SetValue(1, name);
    if (flags & kMessage) text += name;
    if ((flags & kDataCharacters) && HasDataText(p[2])) {
      char data[kFieldTextSize];
      // ExtractText terminates the buffer before it can refuse anything, so the append below also
      // works when there is no data.
      ExtractText(p, data, sizeof data);
      text += data;
    }
  }
  if (flags & kSender) {
    if (flags & kMessage) text += ", from ";
    text += sender;
  }
  m_table.SetValue(2, sender);
  return result;
}

// Each decode rebuilds the field table, and the sender and target passes do not write the opcode
// name into row 1. Running the data pass last puts it back, so the table is complete afterwards.
// The first result is kept because those two passes would return 1 even for opcode 0x81.
int CVarnetString::DecodeColumns(const BYTE* packet, char (*columns)[kFieldTextSize]) {
  if (columns == nullptr) return 0;
  const int result = Decode(packet, columns[0], kFieldTextSize, kMessage);
  Decode(packet, columns[1], kFieldTextSize, kSender);
  Decode(packet, columns[2], kFieldTextSize, kTarget);
  Decode(packet, columns[4], kFieldTextSize, kDataCharacters);
  return result;
}

int CVarnetString::GetRowLabel(int row, char* out, int size) const {
  if (!RowOk(row) || size < 1 || out == nullptr) return 0;
  return CopyField(m_table.labels[static_cast<size_t>(row)], out, size);
}

int CVarnetString::GetRowValue(int row, char* out, int size, int column) const {
  if (out == nullptr || size < 1) return 0;
  // Terminated before the row and column are tested, so a refused request reads as an empty
  // string.
  out[0] = '\0';
  if (!RowOk(row) || column < 0 || column >= kFieldValueColumns) return 0;
  return CopyField(m_table.values[static_cast<size_t>(column)][static_cast<size_t>(row)], out, size);
}

CString CVarnetString::GetRowLabelText(int row) const {
  return RowOk(row) ? CString(m_table.labels[static_cast<size_t>(row)]) : CString();
}

CString CVarnetString::GetRowValueText(int row, int column) const {
  if (!RowOk(row) || column < 0 || column >= kFieldValueColumns) return CString();
  return CString(m_table.values[static_cast<size_t>(column)][static_cast<size_t>(row)]);
}

std::string CVarnetString::AreaMessage(const BYTE* p) {
  const int k = p[6] * 256 + p[7];
  const int b9 = p[9];
  const int opcode = p[2];
  // Opcodes 16 to 18 hold the fade in bytes 14 to 16, after the channel and level bytes; for the
  // others it is read from bytes 11 to 13. The top bit of the first byte is masked off, leaving 23
  // bits. Bytes 0x00, 0x01, 0xF4 make 500, shown as "Fade= 5.00s". It is worked out for every
  // opcode but used just where the message has a fade.
  const int fadeValue = (opcode >= 16 && opcode <= 18) ? ((p[14] & 0x7F) << 16) | (p[15] << 8) | p[16]
                                                       : ((p[11] & 0x7F) << 16) | (p[12] << 8) | p[13];
  std::string fadeText;
  FormatFade(fadeValue, fadeText, true);
  const char* f = fadeText.c_str();
  const int channel = p[10] * 256 + p[11];
  // Channel 0 addresses the whole area. The pointer taken below refers into this string, so the
  // string must live until the function returns.
  const std::string chText = channel == 0 ? std::string("All Channels") : Format("Channel %u", static_cast<unsigned>(channel));
  const char* ch = chText.c_str();
  const int word1213 = p[12] * 256 + p[13];
  switch (opcode) {
    case 0: return Format("::Area %d Not a valid message", k);
    // The preset number is in bytes 9 and 10 here, high byte first, so byte 9 is not a
    // sub-function as it is in many other opcodes.
    case 1: return Format("::Area %d Preset %d %s", k, b9 * 256 + p[10], f);
    case 2: return Format("::Area %d %s Preset %s", k, f, p[11] != 0 ? "Decrement" : "Increment");
    case 3:
      if (b9 == 0) return Format("::Area %d %s Preset %s", k, "Save", "");
      if (b9 == 1) return Format("::Area %d %s Preset %s", k, "Restore saved", f);
      return Format("::Area %d %s Preset %s", k, "Reset", f);
    case 4: return Format("::Area %d Set Preset offset %d", k, word1213);
    case 16:
      switch (b9) {
        case 0: return Format("::Area %d %s %s %s", k, "Increment", ch, f);
        case 1: return Format("::Area %d %s %s %s", k, "Decrement", ch, f);
        case 2: return Format("::Area %d Set %s to level %d%% %s", k, ch, LevelToPercent(p[12]), f);
        // The level is byte 12 alone, although word1213 spans bytes 12 and 13 for opcodes that
        // carry a preset there.
        case 3: return Format("::Area %d Stop %s fade", k, ch);
        case 4: return Format("::Area %d Reset %s to preset %s", k, ch, f);
        case 5:
          return Format("::Area %d Channels not at 0%% or Dont Care to level %d%% %s %s", k, LevelToPercent(p[12]), ch, f);
        default: return Format("::Area %d Set/(In/De)crement Channel or Area to/by Level", k);
      }
    case 17: return Format("::Area %d Fade %s to Preset %d %s", k, ch, word1213, f);
    case 18: return Format("::Area %d Fade Channel Range Level %s", k, f);
    case 32:
      switch (b9) {
        case 0: return Format("::Area %d Request Current Preset and preset offset", k);
        case 1: return Format("::Area %d Reserved Request", k);
        case 2: return Format("::Area %d Request Area Links", k);
        default: return Format("::Area %d Request ??", k);
      }
    case 33:
      // For this reply bytes 10 and 11 are the preset number, not a channel, so they are read
      // again as a plain number and 0 is not turned into "All Channels".
      if (b9 == 0)
        return Format("::Area %d Reply Current Preset =%u, preset offset=%u", k,
                      static_cast<unsigned>(p[10] * 256 + p[11]), static_cast<unsigned>(word1213));
      return Format("::Area %d Reply to Request Area Data", k);
    case 34:
      switch (b9) {
        case 0: return Format("::Area %d %s Request Level Request ", k, ch);
        case 1: return Format("::Area %d %s Request Level of Preset %d ", k, ch, word1213);
        default: return Format("::Area %d %s Request Channel data ??", k, ch);
      }
    case 35:
      switch (b9) {
        case 0:
          // Byte 14 is the current level in both replies. The arguments are swapped here because
          // this text names the target first.
          return Format("::Area %d %s Target Level %d%% Current Level %d%%", k, ch, LevelToPercent(p[15]),
                        LevelToPercent(p[14]));
        case 1:
          return Format("::Area %d %s Preset %d Current Level %d%% Preset Level %d%%", k, ch, word1213,
                        LevelToPercent(p[14]), LevelToPercent(p[15]));
        default: return Format("::Area %d %s Reply to Request Channel data ??", k, ch);
      }
    case 36:
    case 37:
    case 38: {
      const char* verb = opcode == 36 ? "Request" : opcode == 37 ? "Write" : "Display";
      static const char* const kNames[] = {
          "::Area %d %s Logical Area Name",   "::Area %d %s Logical Channel Name", "::Area %d %s Logical Preset Name",
          "::Area %d %s Logical Page Name",   "::Area %d %s Logical Button Name",  "::Area %d %s Logical Panel Name"};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      // The format is picked at run time, hence the silenced warning. Each entry must take the
      // area number and then the verb, and the bound must match the number of names.
      return Format(b9 < 6 ? kNames[b9] : "::Area %d %s String Name ??", k, verb);
#pragma GCC diagnostic pop
    }
    case 48: return Format("::Area %d Program %s Current Levels to Preset %d", k, ch, word1213);
    case 49: return Format("::Area %d Stop fading %s", k, ch);
    case 64: return Format("::Area %d Blind Program %s", k, ch);
    case 67: return Format("::Area %d Set Fade time for Preset %d", k, b9 * 256 + p[10]);
    case 80:
      switch (b9) {
        case 0: return Format("::Area %d Obey DMX if present, otherwise fall back to Varnet", k);
        case 1: return Format("::Area %d Obey Local / Analogue", k);
        case 2: return Format("::Area %d Obey the highest channel level of DMX or Varnet", k);
        case 3: return Format("::Area %d Obey Varnet only", k);
        default: return Format("::Area %d Configure DMX Priority ??", k);
      }
    case 81: {
      static const char* const kMotion[] = {"Motion suspend",
                                            "Motion resume",
                                            "PE suspend",
                                            "PE resume",
                                            "Motion Request",
                                            "Motion Reply",
                                            "PE Request",
                                            "PE Reply",
                                            "Suspend Motion Control for Current Preset",
                                            "Resume Motion Control for Current Preset",
                                            "Suspend Motion Control for All Presets",
                                            "Resume Motion Control for All Presets",
                                            "Suspend Light Control for Current Preset",
                                            "Resume Light Control for Current Preset",
                                            "Suspend Light Control for All Presets",
                                            "Resume Light Control for All Presets",
                                            "Motion Activity Synchronise"};
      // Sub-functions 0 to 16 index the 17 texts directly, so their order is part of the decoding
      // and a new text also needs a new bound.
      if (b9 <= 16) return Format("::Area %d %s", k, kMotion[b9]);
      return Format("::Area %d Motion-Light Control ??", k);
    }
    case 82:
      switch (b9) {
        case 0: return Format("::Area %d Clear area links", k);
        case 1: return Format("::Area %d Set area links", k);
        default: return Format("::Area %d Are link control ??", k);
      }
    case 83:
      // Byte 9 is the join level itself, with 0 shown as "native" instead of a number.
      return b9 == 0 ? Format("::Area %d Set join Level native", k) : Format("::Area %d Set join Level %d", k, b9);
    case 84:
      switch (b9) {
        case 0: return Format("::Area %d Lock panel", k);
        case 1: return Format("::Area %d Unlock panel", k);
        case 2: return Format("::Area %d Panic", k);
        case 3: return Format("::Area %d Unpanic", k);
        default: return Format("::Area %d Panic-Lock ??", k);
      }
    default: return Format("::Area %d thats a new one Yorn", k);
  }
}
