/*
 * Turns one Varnet1 packet into a line of readable text. DecodeToString checks the start byte and
 * appends the parts its flags ask for; MessageText then picks the area, channel level or device
 * decoder by the start byte, and those switch on the opcode in byte 3. Device messages hand
 * sign-ons, status replies and physical states to decoders of their own. Small helpers shared by
 * all of them format fades, channels and levels, and nothing is kept from one packet to the next.
 */
#include "comm/Varnet1String.h"

#include <algorithm>
#include <cstdlib>

#include "comm/TextFormat.h"
#include "comm/VarnetRawPacket.h"
#include "project/DeviceTable.h"
#include "project/DeviceTypeName.h"
#include "project/LevelConversion.h"

using comm_text::Append;
using comm_text::Format;

namespace {

std::string Fade(int value) {
  std::string s;
  CVarnet1String::FormatFade(value, s, true);
  return s;
}

// Gives the same text as a fade value of 100. Used for the Off and Reset Preset messages, whose
// text takes no fade from the packet.
std::string DefaultFade() { return Format("%s%2d.%02ds", "Fade=", 2, 0); }

// For messages with a zero-based channel in byte 2, where 255 means all. ChanNo below is for
// device messages that count channels from 1 and use 0 for all; mixing the two shifts the channel
// by one.
std::string Chan(const BYTE* p) {
  std::string s;
  CVarnet1String::FormatChannel(s, p);
  return s;
}

std::string ChanNo(int b4) {
  std::string s;
  CVarnet1String::FormatChannelNumber(s, b4);
  return s;
}

// Most levels in area messages are inverted, so callers pass 255 minus the byte. Increment and
// decrement steps and the levels in device messages go in as they are.
int Pct(int level) { return LevelToPercent(level); }

// Level of a "fade to level" byte: 0 means full.
int LevelOf(int x) { return x == 0 ? 100 : Pct(255 - x); }

std::string ShortName(int code) { return GetDeviceTypeNameString(code, 3, -1).str(); }
std::string LongName(int code, int box) { return GetDeviceTypeNameString(code, 2, box).str(); }

// Only device code 239 is told apart as master or slave. Other devices get an empty string, which
// leaves their firmware messages with a leading blank.
std::string Who(const BYTE* p) {
  if (p[1] != 239) return std::string();
  return p[6] != 0 ? "Slave," : "Master,";
}

// The code FormatDeviceRole returns is dropped here; only its text is wanted.
std::string MasterSlaveForm(const BYTE* p) {
  std::string s;
  CVarnet1String::FormatDeviceRole(s, p, false, false);
  return s;
}

// Sign-on variant names of the multi-port devices, by b4.
const char* VariantName(int code, int b4) {
  if (code == 232) {
    if (b4 == 100 || b4 == 101) return "(12 Ch Single Port)";
    if (b4 == 212 || b4 == 213) return "(12 Ch Dual Port)";
    if (b4 == 228 || b4 == 229) return "(6 Ch Dual Port)";
  } else if (code == 233) {
    if (b4 == 244 || b4 == 245) return "(Relay Dual Port)";
  } else if (code == 240) {
    switch (b4) {
      case 0: return "(Switch)";
      case 1: return "(Dimmer)";
      case 2: return "(Relay)";
      case 3: return "(Fan Controller)";
      default: break;
    }
  }
  return "";
}

// Results of the firmware check, reached only through reset reason 16 in BootloaderState. Value 85
// is the one that reports success.
const char* BootloaderCheck(int b4) {
  switch (b4) {
    case 48: return "Application Base address does not exist (= 0xFFFFF)";
    case 49: return "Application Base address out of range";
    case 50: return "Download header does not begin with B";
    case 51: return "Download header version not supported";
    case 52: return "Download header checksum fail";
    case 53: return "Application length out of range";
    case 54: return "Application checksum fail";
    case 55: return "Application header does not begin with S";
    case 56: return "Application header version not supported";
    case 57: return "Device code invalid (0xFF)";
    case 58: return "Mismatch between Device Code in download header, application header and OTP";
    case 59: return "Application base address in application header does not match value in OTP";
    case 60: return "Program start address out of range";
    case 85: return "Application OK!";
    default: return "NA";
  }
}

// The reason is in b5; b4 has a meaning only for reason 16, where it holds the result of the
// check.
const char* BootloaderState(int b4, int b5) {
  switch (b5) {
    case 0: return "Performing reset sequence, still initialising after a reset was performed";
    case 1: return "Safe mode, was reset with service switch pressed";
    case 2: return "Was specifically requested to reset into bootloader (eg: by Varnet)";
    case 3: return "Firmware update initiate, application instructed bootloader to commence a firmware update";
    case 16: return BootloaderCheck(b4);
    case 17: return "Reset from bootloader, was in bootloader and unexpected reset occurred";
    case 255: return "This is not the bootloader, this is the application";
    default: return "NA";
  }
}

const char* DaliProcess(int b4) {
  switch (b4) {
    case 0: return "No Process";
    case 1: return "Auto Enumerating Ballasts";
    case 2: return "Manual Enumerate Ballasts";
    case 3: return "Writing DALI Group Data";
    case 4: return "Checking known ballasts";
    case 5: return "Searching for unknown ballasts";
    case 6: return "Associating relays";
    default: return "NA";
  }
}

// The value is a signed 16-bit count of quarter degrees: 86 gives 21.50. The sign is written by
// the format string, since whole degrees alone would lose it: -2 gives -0.50.
std::string Temperature(int raw) {
  const int v = static_cast<SHORT>(raw & 0xFFFF);
  const int magnitude = std::abs(v);
  return Format(v < 0 ? "-%d.%02d deg C" : "%d.%02d deg C", magnitude / 4, 25 * (magnitude % 4));
}

// Decides how opcode 67 is read: as a key press for devices with keys, as raw diagnostic bytes for
// the others.
bool IsKeyDevice(int code) { return GetDeviceRow(code).Has(kKeys); }

}  // namespace

// The value counts steps of 20 ms, 50 to the second. 3125 is 62 seconds and 25 steps, so it reads
// 1m  2.50s; the minutes are left out when they are zero.
void CVarnet1String::FormatFade(int value, std::string& out, bool prefix) {
  const int m = (value / 50) / 60;
  const int s = (value / 50) % 60;
  const int h = (value % 50) * 2;
  const char* pre = prefix ? "Fade=" : "";
  out = m > 0 ? Format("%s%dm %2d.%02ds", pre, m, s, h) : Format("%s%2d.%02ds", pre, s, h);
}

void CVarnet1String::FormatChannel(std::string& out, const BYTE* packet) {
  out = packet[2] == 255 ? std::string("All channels") : Format("Channel %d", packet[2] + 1);
}

void CVarnet1String::FormatChannelNumber(std::string& out, int b4) {
  out = b4 == 0 ? std::string("All channels") : Format("Channel %d", b4);
}

// Byte 6 has four layouts, chosen by the two flags; SignOn takes them from the device's row. The
// text goes to out, replacing what was there. The return value depends only on the top two bits
// and is the same for every layout.
int CVarnet1String::FormatDeviceRole(std::string& out, const BYTE* p, bool moduleForm, bool portForm) {
  const int b6 = p[6];
  out.clear();
  if (moduleForm && portForm) {
    // Bit 6 marks the boot loader, the low four bits the module with 0 as master, and bits 4-5 the
    // port from zero. 0x53 reads as boot loader, AM3, Port2.
    if (b6 & 0x40) out += " Boot Loader ";
    if (b6 & 0x0F) {
      Append(out, "(AM%d)", b6 & 0x0F);
    } else {
      out += "Master";
    }
    Append(out, " (Port%d)", ((b6 / 16) & 3) + 1);
  } else if (moduleForm) {
    out = (b6 & 0x1F) ? Format("(AM%d)", b6 & 0x7F) : std::string("Master");
  } else if (portForm) {
    if (b6 == 255) {
      out = "(Connected Port)";
    } else if (b6 & 0x40) {
      out = "Boot Loader ";
    }
    // The port is counted from zero in the low five bits: 0x41 gives Boot Loader (Port2).
    Append(out, "(Port%d)", (b6 & 0x1F) + 1);
  } else {
    // Bit 7 is masked out because SignOn reads it as the reset flag. Values above 4 leave the text
    // empty.
    switch (b6 & 0x7F) {
      case 0: out = "(Master)"; break;
      case 1: out = "(Slave)"; break;
      case 2: out = "(Slave 2)"; break;
      case 3: out = "(Slave 3)"; break;
      case 4: out = "(Slave 4)"; break;
      default: break;
    }
  }
  // The codes do not follow the order of the bits: 0x40 returns 3 and 0x80 returns 2.
  switch (b6 & 0xC0) {
    case 0x00: return 1;
    case 0x40: return 3;
    case 0x80: return 2;
    default: return 4;
  }
}

const char* CVarnet1String::DayName(int index) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Callers pass the top three bits of a byte, which can be 7, so the upper check is needed for
  // packet data.
  return index >= 0 && index < 7 ? kDays[index] : "";
}

// When the packet is null or has an unknown start byte, the buffer is left as it was, without even
// a terminator. A caller that shows the buffer anyway must fill it beforehand.
void CVarnet1String::Decode(const BYTE* packet, char* out, int capacity, int flags) {
  if (packet == nullptr || out == nullptr) return;
  std::string text;
  if (!DecodeToString(packet, flags, text)) return;
  comm_text::CopyOut(text, out, capacity);
}

// The text is cleared before any check, so it is empty after a false. True means only that the
// start byte is known: if no flag applies to the packet, the text is empty as well.
bool CVarnet1String::DecodeToString(const BYTE* p, int flags, std::string& text) {
  text.clear();
  if (p == nullptr || !IsVarnet1StartByte(p[0])) return false;
  if (flags & kMessage) text += MessageText(p);
  // Only device messages have a device code in byte 1 and a box in byte 2. In area messages byte 1
  // is the area, so a name looked up from it would be meaningless.
  if ((flags & kDevice) && p[0] == kVarnet1DeviceStart) {
    if (flags & kMessage) text += ", from-to ";
    text += LongName(p[1], p[2]);
  }
  if ((flags & kDataCharacters) && p[0] == kVarnet1BlockStart) {
    // Each of the six data bytes gives exactly one character, with an underscore for an
    // unprintable one, so positions in the text match positions in the block.
    for (int i = 1; i <= 6; ++i) text += comm_text::IsPrintable(p[i]) ? static_cast<char>(p[i]) : '_';
  }
  return true;
}

std::string CVarnet1String::MessageText(const BYTE* p) {
  switch (p[0]) {
    case kVarnet1BlockStart:
      return "Block Data";
    case kVarnet1ChannelSelectStart: {
      // One of the top bits selects the channel within a group of four, and anything else counts
      // as the fourth. Byte 2 is the group less one, wrapping at 255: 255 means channels 1-4, 0
      // means 5-8. So group byte 0 with 0x40 is channel 6.
      const int k = p[3] == 0x80 ? 1 : p[3] == 0x40 ? 2 : p[3] == 0x20 ? 3 : 4;
      return Format("Area %u Channel %d Channel Selector", p[1], k + 4 * ((p[2] + 1) % 256));
    }
    case kVarnet1AreaStart:
      // Opcodes below 0x80 are area commands and 0x80-0x8F channel levels. Higher ones leave the
      // switch and get the general text at the end.
      if (p[3] < 0x80) return AreaMessage(p);
      if (p[3] < 0x90) return ChannelLevelMessage(p);
      break;
    case kVarnet1DeviceStart:
      return DeviceMessage(p);
    default:
      break;
  }
  return "Varnet1 Message";
}

std::string CVarnet1String::AreaMessage(const BYTE* p) {
  const unsigned a = p[1];
  const int b2 = p[2];
  const int b3 = p[3];
  const int b4 = p[4];
  const int b5 = p[5];
  // Two fade forms are used below. With one byte, b5 counts tenths of a second, five steps of 20
  // ms each: 30 gives 3.00s. With two bytes, b5 is the high and b4 the low byte of a count of 20
  // ms steps.
  const std::string f5 = Fade(b5 * 5);
  const std::string f45 = Fade(b5 * 256 + b4);
  switch (b3) {
    // A bank has eight presets, split over opcodes 0-3 and 10-13 because 4-9 have other meanings.
    // Opcode 2 with b5 = 1 is preset 3 of bank 2, preset 11 overall. The fade here has b4 as its
    // high byte and b2 as its low one, unlike f45.
    case 0: case 1: case 2: case 3:
      return Format("Area %u Preset %d (P%d,B%d) %s ", a, b3 + 1 + 8 * b5, b3 + 1, b5 + 1, Fade(b4 * 256 + b2).c_str());
    case 4: return Format("Area %u Off %s", a, DefaultFade().c_str());
    case 5: return Format("Area %u Down", a);
    case 6: return Format("Area %u Up", a);
    case 7: return Format("Area %u Program in", a);
    case 8: return Format("Area %u Program out", a);
    case 9: return Format("Area %u Hold Program Preset %d", a, b2 + 1);
    // Presets 5-8 of the bank: opcode 10 less 5 gives 5, with bank and fade as above.
    case 10: case 11: case 12: case 13:
      return Format("Area %u Preset %d (P%d,B%d) %s ", a, b3 - 5 + 8 * b5, b3 - 5, b5 + 1, Fade(b4 * 256 + b2).c_str());
    case 14: return Format("Area %u Illegal Command", a);
    case 15: return Format("Area %u Reset Preset %s", a, DefaultFade().c_str());
    case 20:
      if (b2 == 0) return Format("Area %u Join Native", a);
      // Join levels 1-4 sit in the high half of the byte, so 48 is level 3. Other values are shown
      // as decimal and hex.
      if (b2 == 16 || b2 == 32 || b2 == 48 || b2 == 64) return Format("Area %u Join Level %d", a, b2 / 16);
      return Format("Area %u Join to %d(%02xhex)", a, b2, b2);
    case 32: return Format("Area %u Set Links %02x %02x %02x", a, b2, b4, b5);
    case 33: return Format("Area %u Clear Links %02x %02x %02x", a, b2, b4, b5);
    case 34: return Format("Area %u Reply Links %02x %02x %02x", a, b2, b4, b5);
    case 35: return Format("Area %u Request Links", a);
    case 44: return Format("Area %u Suspend motion detection", a);
    case 45: return Format("Area %u Resume motion detection", a);
    case 96: {
      // A zero byte is shown as x in this report, whereas the fade commands below read zero as
      // full through LevelOf.
      const std::string target = b4 == 0 ? std::string("x") : Format("%hd%%", static_cast<short>(Pct(255 - b4)));
      const std::string current = b5 == 0 ? std::string("x") : Format("%hd%%", static_cast<short>(Pct(255 - b5)));
      return Format("Area %u Ch %hd Target Lev: %s Current Lev: %s", a, static_cast<short>(b2 + 1), target.c_str(),
                    current.c_str());
    }
    case 97: return Format("Area %u Channel %hd Level Request", a, static_cast<short>(b2 + 1));
    case 98: {
      // Bit 7 says the area is off and the rest is the preset from zero: 0x83 reads as preset 4,
      // currently off.
      std::string s = Format("Area %u Preset is %hd", a, static_cast<short>((b2 & 0x7F) + 1));
      if (b2 & 0x80) s += " currently off";
      return s;
    }
    case 99: return Format("Area %u Preset Request", a);
    case 100:
      // Bit 7 selects between two commands: 0x85 sets offset 5, 0x05 sets bank 5.
      return (b2 & 0x80) ? Format(" Area %u Set preset Offset %d ", a, b2 & 0x7F) : Format(" Area %u Set Bank %d ", a, b2);
    case 101: return Format(" Area %u Preset %d  %s ", a, b2 + 1, f45.c_str());
    case 102: return Format(" Store Current Preset Area %u", a);
    case 103: return Format(" Restore Stored Preset Area %u", a);
    case 104: return Format(" Area %u Start fading %s to off %s", a, Chan(p).c_str(), f5.c_str());
    case 105: return Format(" Area %u start fading %s to full %s", a, Chan(p).c_str(), f5.c_str());
    case 106: return Format(" Area %u stop fading %s, program to preset %d", a, Chan(p).c_str(), b4 + 1);
    case 107: return Format(" Area %u start fading %s to preset %d", a, Chan(p).c_str(), b4 + 1);
    case 108: return Format(" Area %u %s set toggle preset", a, Chan(p).c_str());
    case 109: return Format(" Area %u %s Stop fading, set current preset", a, Chan(p).c_str());
    case 110: return Format(" Area %u %s Fade to Toggle %s", a, Chan(p).c_str(), f5.c_str());
    case 111: return Format(" Area %u %s fade to current preset %s", a, Chan(p).c_str(), f5.c_str());
    case 112: return Format(" Area %u %s Toggle Level %s", a, Chan(p).c_str(), f5.c_str());
    // Opcodes 113-115 are one command in three time units. A b5 of 25 means 2.5 seconds, 25
    // seconds or 25 minutes.
    case 113:
      return Format("Area %u %s Fade %s to Level %d%%", a, Chan(p).c_str(), Format("%0.1fsec", b5 * 0.1).c_str(),
                    LevelOf(b4));
    case 114:
      return Format("Area %u %s Fade %s to Level %d%%", a, Chan(p).c_str(), Format("%dsec", b5).c_str(), LevelOf(b4));
    case 115:
      return Format(" Area %u %s Fade %s to Level %d%%", a, Chan(p).c_str(), Format("%dmin", b5).c_str(), LevelOf(b4));
    case 116: return Format(" Area %u %s Fade to Off %s", a, Chan(p).c_str(), f45.c_str());
    case 117: return Format(" Area %u %s Fade On %s", a, Chan(p).c_str(), f45.c_str());
    case 118: return Format(" Area %u %s Stop Fade", a, Chan(p).c_str());
    case 119:
      // b4 is a step and not a level, so it is not inverted. 255 is written as 100 directly.
      return Format(" Area %u %s Increment Level by %d%% %s", a, Chan(p).c_str(), b4 == 255 ? 100 : Pct(b4), f5.c_str());
    case 120:
      return Format(" Area %u %s Decrement Level by %d%% %s", a, Chan(p).c_str(), b4 == 255 ? 100 : Pct(b4), f5.c_str());
    // The command is for the whole area, so byte 2 holds the level instead of a channel, and b4
    // and b5 are both free for the fade.
    case 121: return Format(" Area %u Fade to %d%% %s", a, b2 == 0 ? 100 : Pct(255 - b2), f45.c_str());
    case 122: return Format(" Area %u Stop Fade", a);
    case 123: return Format(" Area %u Increment Level by %d %s", a, b2, f45.c_str());
    case 124: return Format(" Area %u Decrement Level by %d %s", a, b2, f45.c_str());
    case 125: {
      // Zero leaves the level open here, so LevelOf, which would print 100%, cannot be used.
      const std::string level = b5 == 0 ? std::string("Don't care") : Format("%d%%", Pct(255 - b5));
      return Format(" Area %u %s Program preset %d to %s", a, Chan(p).c_str(), b4 + 1, level.c_str());
    }
    case 126: return Format(" Area %u Channel %d Request Toggle preset", a, b2 + 1);
    case 127: return Format(" Area %u Channel %d Toggle preset is %d%%", a, b2 + 1, LevelOf(b4));
    default: return "Varnet1 Message";
  }
}

std::string CVarnet1String::ChannelLevelMessage(const BYTE* p) {
  const unsigned a = p[1];
  // The group wraps as in the channel selector, with b4 of 255 for channels 1-4. The low two
  // opcode bits give the place in it: b4 = 0 with opcode 0x81 is channel 6.
  const int c = 4 * ((p[4] + 1) % 256) + (p[3] & 3) + 1;
  const int level = std::min(100, Pct(255 - p[2]));
  // One byte of 20 ms steps reaches 5.10 seconds at most, so the minutes can stay a fixed 0. A
  // value of 125 gives 2.50s.
  const std::string fade = Format("Fade=%dm %2d.%02ds", 0, p[5] / 50, (p[5] % 50) * 2);
  // Bit 3 of the opcode turns a set into a reset, and bit 2 drops the fade from the text.
  switch (p[3] & 0x0C) {
    case 0: return Format("Area %u Channel %d Set Level %d%% Fade %s", a, c, level, fade.c_str());
    case 4: return Format("Area %u Channel %d Set Level %d%%", a, c, level);
    case 8: return Format("Area %u Channel %d ReSet Fade %s", a, c, fade.c_str());
    default: return Format("Area %u Channel %d ReSet Level", a, c);
  }
}

std::string CVarnet1String::DeviceMessage(const BYTE* p) {
  const int d = p[1];
  const int b2 = p[2];
  const int b4 = p[4];
  const int b5 = p[5];
  const int b6 = p[6];
  // Bytes 4 and 5 as one number with the high byte first, used for addresses and scene numbers.
  const int word45 = b4 * 256 + b5;
  switch (p[3]) {
    case 0: return SignOn(p);
    case 1:
      // Only b4 = 1 has sub-commands. A b5 outside the listed ones ends the setup, so it is not
      // reported as unknown.
      if (b4 == 1) {
        switch (b5) {
          case 1: return "Setup Listen to me";
          case 47: return "Setup Init Replace Firmware";
          case 48: return "Setup Request AM attention";
          case 49: return "Setup Reply AM attention";
          default: return "Setup Go back to work";
        }
      }
      return "Setup";
    case 2: return "Reboot device";
    case 3: return Format("Read EE Addr %04Xhex", word45);
    case 4: return Format("Write EE Addr %04Xhex Data %02Xhex", word45, b6);
    case 5: return Format("Echo EE Addr %04Xhex Data %02Xhex", word45, b6);
    case 6: return Format("Vrms Request Phase %c", 'A' + b4);
    // Voltages are in steps of 1/128 V: bytes 78 00 are 30720 steps, or 240.0 Vrms.
    case 7: return Format("Phase %c %.1f Vrms", 'A' + b4, (b5 * 256 + b6) / 128.0);
    case 8: return Format("CALIBRATE Phase %c to %.1f Vrms", 'A' + b4, (b5 * 256 + b6) / 128.0);
    case 9: return "Raw Light Level Request";
    case 10:
      // Device code 165 sends a 24-bit level with b4 as its top byte. For other devices the level
      // has 16 bits and b4 only says whether it is unfiltered.
      if (d == 165) {
        const long level = b4 * 65536L + b5 * 256L + b6;
        return Format("Raw Light Level of PE Cell is %ld (%6lXhex)", level, static_cast<unsigned long>(level));
      }
      return Format(b4 != 0 ? "Unfiltered Raw Light Level of PE Cell is %u" : "Raw Light Level of PE Cell is %u",
                    static_cast<unsigned>(b5 * 256 + b6));
    case 15: return Format("Recall Scene %d, %s", word45, Fade(b6).c_str());
    case 16: {
      std::string s = Format("Start task %02d", b4);
      if (b4 == 0) s += "(ALL)";
      return s;
    }
    // Block messages address two-byte words, so the address is doubled to show bytes: 0100 on the
    // line reads 0200hex.
    case 48: return Format("Block EE Read Enable Addr %04Xhex", 2 * word45);
    case 49: return Format("Block EE Read Ack Addr %04Xhex Err %02Xhex", 2 * word45, b6);
    case 50: return Format("Block EE Write Enable Addr %04Xhex", 2 * word45);
    case 51: return Format("Block EE Write Ack Addr %04Xhex Err %02Xhex", 2 * word45, b6);
    // A doubled flash address can reach 1FFFE, hence five digits here.
    case 52: return Format("Block Flash Read Enable Addr %05lXhex", 2UL * static_cast<unsigned long>(word45));
    case 53:
      return Format("Block Flash Read Ack Addr %05lXhex Err %02Xhex", 2UL * static_cast<unsigned long>(word45), b6);
    case 54: return Format("Block Flash Write Enable Addr %05lXhex", 2UL * static_cast<unsigned long>(word45));
    case 55:
      return Format("Block Flash Write Ack Addr %05lXhex Err %02Xhex", 2UL * static_cast<unsigned long>(word45), b6);
    // 36 is the same selector that ReplyStatus uses for the DALI progress.
    case 64: return b6 == 36 ? "Request DALI Progress" : "Request Status";
    case 65: return ReplyStatus(p);
    case 66: return d == 161 ? Format("Request Status Key %d", b4) : Format("Request Key Status %02x", b4);
    case 67:
      if (IsKeyDevice(d)) return Format("Key %d %s", b4, b6 != 0 ? "Pressed" : "Released");
      return Format("Device Diag %02x%02x%02x", b4, b5, b6);
    case 68: {
      // The high half of b5 numbers a group of twelve breakers: 0x10 gives 13 to 24.
      const int g = 12 * (b5 / 16);
      return Format("Request CB Status Ch's %2d to %2d", g + 1, g + 12);
    }
    case 69: {
      const int g = 12 * (b5 / 16);
      if (b4 == 0) return Format("CB Status Ch's %2d to %2d: Not Supported", g + 1, g + 12);
      // The reply has twelve state bits, so a larger count is cut to twelve to keep the loop
      // within them.
      const int n = std::min(b4, 12);
      std::string s = Format("CB Ch %2d-%2d:", g + 1, g + n);
      // The low half of b5 and all of b6 hold the states, lowest bit first; the mask removes the
      // group number. With b4 = 3, b5 = 0x10 and b6 = 0x05, channels 13 and 15 are on and 14 is
      // off.
      const int bits = (b5 * 256 + b6) & 0xFFF;
      for (int i = 0; i < n; ++i) {
        const bool on = (bits >> i) & 1;
        s += on ? " On" : " Off";
        if (i == 3 || i == 7) s += ",";
        // The extra blank makes On as wide as Off, so the columns line up.
        if (on) s += " ";
      }
      return s;
    }
    case 76: {
      std::string s = Format("Request Channel Status, Ch %d", b5 + 1);
      if (b4 == 1) s += " Dali Status bits";
      if (b4 == 2) s += " Ballast";
      return s;
    }
    case 77: {
      std::string s = Format("Reply With Channel Status, Ch %d", b5 + 1);
      // b4 names the kind of status asked for, and b6 is read by it: bit 1 is a failed lamp for
      // kind 1, bit 0 a ballast online for kind 2. Another kind adds no text.
      if (b4 == 1) Append(s, " Dali Status bits %02xhex %s", b6, (b6 & 2) ? "Lamp Failed" : "Lamp OK");
      if (b4 == 2) s += (b6 & 1) ? " Ballast Online" : " Ballast Offline";
      return s;
    }
    // Times and dates are printed in hex because that shows packed decimal digits as they stand:
    // 0x23 reads 23.
    case 80: return Format("Write Time:%x:%02x:%02x", b4, b5, b6);
    case 81: return "Request Time";
    case 82:
      // Bit 6 of the hour is the daylight saving flag and must be masked out: 0x54 is hour 14 in
      // daylight saving time.
      return Format("Report Time:%x:%02x:%02x, %s", b4 & 0x3F, b5, b6,
                    (b4 & 0x40) ? "Daylight Saving Time" : "Standard Time");
    // b5 holds the weekday in its top three bits and two packed digits in the rest: 0x72 is Wed
    // and 12.
    case 83: return Format("Write Date: %s %02x-%02x-%02x", DayName(b5 / 32), b4, b5 & 0x1F, b6);
    case 84: return "Request Date";
    case 85: return Format("Report Date: %s %02x-%02x-%02x", DayName(b5 / 32), b4, b5 & 0x1F, b6);
    case 112: return Format("%s Request Validate Firmware", Who(p).c_str());
    case 113:
      switch (b4) {
        case 0: return Format("Validate Firmware Failed CS:%02x%02x", b5, b6);
        case 1: return Format("%s Firmware Header CS Failure", Who(p).c_str());
        case 2: return Format("%s Firmware CS Failure", Who(p).c_str());
        case 3: return Format("%s Devicecode match error", Who(p).c_str());
        case 85: return Format("%s Validate Firmware Succeded v%x.%02x", Who(p).c_str(), b5, b6);
        default: return Format("%s Validate Firmware ??", Who(p).c_str());
      }
    case 114: return Format("%s Update Firmware", Who(p).c_str());
    case 128: return Format("Request Version %s ", MasterSlaveForm(p).c_str());
    case 146:
      // The level goes to Pct uninverted, unlike in the area messages, and channel 0 is not
      // accepted as all channels.
      return b4 != 0 ? Format("Set Physical channel %d to level %d", b4, Pct(b5))
                     : std::string("Set Physical channel, invalid param");
    case 147: return "Request LED status";
    case 148: return Format("Reply LED status %02x-%02x-%02x", b4, b5, b6);
    case 149: return Format("Set LED %02x-%02x-%02x", b4, b5, b6);
    case 162:
      return b4 == 204 ? std::string("Calibrate device to zero amps")
                       : Format("Request Load Current %s ", ChanNo(b4).c_str());
    case 163: {
      // The current is in hundredths of an ampere: 1234 reads 12.34Amps.
      const int amps = b5 * 256 + b6;
      return Format("Report Load Current %s %d.%02dAmps", ChanNo(b4).c_str(), amps / 100, amps % 100);
    }
    case 166: return Format("Request PE Level %s ", ChanNo(b4).c_str());
    case 167: return Format("Reply PE Level %s Lev=%d", ChanNo(b4).c_str(), b6);
    case 168: return Format("Request Result Of Battery test %s Seq=%d", ChanNo(b4).c_str(), b5);
    case 169:
      return Format("Reply Result Of Battery test %s Seq=%d %s", ChanNo(b4).c_str(), b5,
                    Format("Battery failed after %dmins", b6).c_str());
    case 170: {
      const std::string test = b6 == 0 ? std::string("Abort any test running") : Format("Test for %dmins", b6);
      return Format("Initiate Battery test Process %s Seq=%d %s", ChanNo(b4).c_str(), b5, test.c_str());
    }
    case 183: case 184: case 185: return PhysicalState(p);
    case 189:
      return b4 != 0 ? std::string(" Reserved") : Format(" Who Has %s Box %d? ", ShortName(d).c_str(), b2);
    case 190:
      if (b4 == 1) return Format(" I am %s Box %d ", ShortName(d).c_str(), b2);
      // Two devices are named here: the one that reports, in bytes 1 and 2, and the one it has, in
      // b5 and b6.
      if (b4 == 2) return Format(" %s Box %d has %s", ShortName(d).c_str(), b2, LongName(b5, b6).c_str());
      return " Reserved";
    case 191: return " Reserved";
    case 232: {
      std::string s = Format("Request Device Connected %s", (b6 & 1) ? "ReInit Cookie " : "");
      s += ShortName(b4);
      // With b4 at 170 the request is shown without any box.
      if (b4 != 170) {
        // Bit 2 turns the box into an upper limit and bit 1 then adds the order to talk. The
        // double test must come first, or the single one would catch it. A b5 of 9 reads Less than
        // Box 10, but without bit 2 it reads Box 9.
        if ((b6 & 6) == 6) {
          Append(s, " Less than Box %d, Start Talking", b5 + 1);
        } else if (b6 & 4) {
          Append(s, " Less than Box %d", b5 + 1);
        } else {
          Append(s, " Box %d", b5);
        }
      }
      return s;
    }
    case 233: return Format("Reply Device Connected, Cookie %d", b6);
    case 234: {
      std::string what;
      // The low three bits of b6 choose the action, and b4 is the cookie that the reply below
      // shows in the same byte.
      switch (b6 & 7) {
        case 1: what = Format("Be Quiet, Cookie=%d", b4); break;
        case 2: what = Format("Change Box from %d to %d, Cookie=%d", b2, b5, b4); break;
        case 4: what = "Answer Device presence messages"; break;
        default: what = "??"; break;
      }
      return Format("Configure Device %s", what.c_str());
    }
    case 235: {
      std::string what;
      switch (b6 & 7) {
        case 1: case 2: what = Format("Changed Box to %d, Cookie=%d", b5, b4); break;
        case 3: what = Format("Changed Box high byte to %d, Cookie=%d", b5, b4); break;
        default: what = "??"; break;
      }
      return Format("Reply Device Config %s", what.c_str());
    }
    default: return "Varnet1 Message";
  }
}

// Here b6 says which item is reported, and b4 and b5 hold its value, high byte first. Numbers of
// 32 bits come as two replies, a low and a high word, and each is shown by itself because no
// packet is remembered.
std::string CVarnet1String::ReplyStatus(const BYTE* p) {
  const int b4 = p[4];
  const int b5 = p[5];
  const int b6 = p[6];
  const int n = b4 * 256 + b5;
  const unsigned un = static_cast<unsigned>(n);
  switch (b6) {
    case 6: return Format("Firmware Build %d", n);
    case 7: return Format("Bootloader v%x.%02x", b4, b5);
    case 11: return Format("Hardware ID LoWord %04x", n);
    case 12: return Format("Hardware ID HiWord %04x", n);
    case 13: return Format("Serial Number LoWord %u", un);
    case 14: return Format("Serial Number HiWord %u", un);
    case 15: return Format("Number of channels %u", un);
    case 16: return Format("Number of circuit breakers %u", un);
    case 17: return Format("Number of Tasks %u", un);
    case 18: return Format("Silicon %u (%04xhex)", un, un);
    case 21: return Format("Bootloader Build %u", un);
    case 22: return std::string("Bootloader Status ") + BootloaderState(b4, b5);
    case 36: {
      std::string s = std::string("Reply DALI Progress ") + DaliProcess(b4);
      // Progress runs from 0 to 255 and is scaled to percent: 128 gives 50%. It is shown only for
      // the processes that DaliProcess names as work under way.
      if (b4 >= 1 && b4 <= 6) Append(s, " %d%%", b5 * 100 / 255);
      return s;
    }
    case 37: return Format("PCB Assembly Number Version %u (%04x hex)", un, un);
    case 38: return Format("PCB Assembly Number Revision %u", static_cast<unsigned>(b5));
    case 42:
    case 47: {
      const std::string universe = b4 == 0 ? std::string("All") : Format("%d", b4);
      return Format(b6 == 42 ? "Report DALI Universe %s Level %d%%" : "Report unassigned channel %s Level %d%%",
                    universe.c_str(), Pct(b5));
    }
    case 46: {
      const char* phase = b4 == 0 ? "A" : b4 == 1 ? "B" : b4 == 2 ? "C" : "?";
      return Format("Phase %s status", phase) +
             Format(" %s, Number of fail-restart cycles since device reset %d", (b5 & 1) ? "Failed" : "OK",
                    (b5 / 2) & 3);
    }
    case 50: return Format("Light level OTP gradient %u (%04xhex)", un, un);
    case 51: return Format("Light level OTP offset %d (%04xhex)", n, un);
    default: return Format("Reply Status, %02x-%02x-%02x.", b4, b5, b6);
  }
}

// Serves the request, the reply and the set command, which share the item number in b4 and a
// 16-bit value in bytes 5 and 6. An unlisted item is shown as its two raw value bytes.
std::string CVarnet1String::PhysicalState(const BYTE* p) {
  const int op = p[3];
  const int b4 = p[4];
  const int v = p[5] * 256 + p[6];
  const unsigned uv = static_cast<unsigned>(v);
  const char* verb = op == 183 ? "Request" : op == 184 ? "Reply" : "Set";
  std::string item;
  std::string value;
  switch (b4) {
    case 1: case 8: item = "Adjusted Light Level "; value = Format("%u Lux", uv); break;
    case 2: item = "Motion Timeout "; value = Format("%u secs", uv); break;
    case 3: item = "Temperature "; value = Temperature(v); break;
    case 4: item = "Temperature Set Point "; value = Temperature(v); break;
    case 9: item = "Track Length "; value = Format("%u units", uv); break;
    case 10: item = "Fixture Position - Raw "; value = Format("%u units", uv); break;
    case 11: item = "Fixture Position - Scaled "; value = Format("%u units", uv); break;
    case 13: item = "Motion Power Level "; value = Format("%u ", uv); break;
    case 14: case 15: item = "Light Level (direct) "; value = Format("%u Lux", uv); break;
    default: item = " "; value = Format("%d,%d", p[5], p[6]); break;
  }
  // Items 8 and 15 share their label with 1 and 14, so only this suffix tells them apart.
  if (b4 == 8 || b4 == 15) item += "(unfiltered) ";
  // A request has no value yet, so the one formatted above is dropped.
  if (op == 183) value.clear();
  return Format("Physical state %s %s%s", verb, item.c_str(), value.c_str());
}

// The device's row decides how byte 6 is read, both for the role and for telling a reset from a
// plain sign-on. Bytes 4 and 5 are the version, printed in hex. A master/slave device with bytes
// 3, 7 and 0x81 and no reset version reads Reset (Slave) v3.07.
std::string CVarnet1String::SignOn(const BYTE* p) {
  const int d = p[1];
  const int b4 = p[4];
  const int b6 = p[6];
  const bool bit7 = (b6 & 0x80) != 0;
  const DeviceRow& row = GetDeviceRow(d);
  std::string role;
  // A row with a reset version trusts bit 7 only when the device reports exactly that version; 0
  // accepts it for all versions.
  bool reset = bit7 && (row.resetVersion == 0 || b4 == row.resetVersion);
  switch (row.role) {
    case RoleFormat::kRoleModulePort:
      FormatDeviceRole(role, p, true, true);
      break;
    case RoleFormat::kRoleModule:
      FormatDeviceRole(role, p, true, false);
      break;
    case RoleFormat::kRolePort:
      FormatDeviceRole(role, p, false, true);
      break;
    case RoleFormat::kRoleMasterSlave:
      FormatDeviceRole(role, p, false, false);
      break;
    case RoleFormat::kRoleNone:
      break;
    case RoleFormat::kRoleVariant:
      role = VariantName(d, b4);
      // For these two kinds the whole byte must equal 0x80, so 0x81 counts as a plain sign-on.
      reset = b6 == 0x80;
      break;
    case RoleFormat::kRoleUnlisted:
      reset = b6 == 0x80;
      break;
  }
  return Format(reset ? "Reset %s v%x.%02x" : "Sign-on %s v%x.%02x", role.c_str(), b4, p[5]);
}
