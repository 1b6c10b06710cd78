/*
 * Turns a device code, a style and a box number into the text that names the device.
 * GetDeviceTypeName rejects unusable styles, looks the code up once in a constant table, and sends
 * styles 1 and 2 to the long-name writer and 3 to 6 to the short-name writer. Both writers fall
 * back to the decimal code when the table has no name, so an unlisted device still gets a label.
 * GetDeviceTypeNameString wraps the same path around a local buffer. No state is kept between
 * calls.
 */
#include "project/DeviceTypeName.h"

#include <cstdio>
#include <cstring>

namespace {

// Every write into a caller's buffer is bounded by this constant, because only a pointer is passed
// in. Raising it means every caller's buffer must grow too.
constexpr int kNameBufferSize = 128;

// One row per named device code. shortFormat holds one "%s" for the box
// suffix unless fixedShort is set; secondShort is the style-chosen
// alternative prefix of codes 144, 164 and 169.
struct DeviceTypeEntry {
  int code;
  const char* longName;     // nullptr: the code has no long name
  const char* shortFormat;  // nullptr: the code has no short name
  bool fixedShort;
  const char* secondShort;
};

// Each code appears once, so the order of rows does not affect the lookup. A row without
// fixedShort has its short text used as a printf format, so it must keep exactly one "%s" and no
// other conversion.
constexpr DeviceTypeEntry kDeviceTypes[] = {
    {72, "12 Channel Dimmer", "Dim%s", false, nullptr},
    {80, "12 Channel Dimmer Pack", "DimP%s", false, nullptr},
    {88, "Relay Module", "Rly%s", false, nullptr},
    {96, "12 Channel Switch Dimmer", "SwD%s", false, nullptr},
    {104, "Channel Controller", "ChC%s", false, nullptr},
    {112, "Button Panel Bank 1", "BP1%s", false, nullptr},
    {113, "Button Panel Bank 2", "BP2%s", false, nullptr},
    {114, "Button Panel Bank 3", "BP3%s", false, nullptr},
    {115, "Button Panel Bank 4", "BP4%s", false, nullptr},
    {116, "Button Panel Bank 5", "BP5%s", false, nullptr},
    {117, "Button Panel Bank 6", "BP6%s", false, nullptr},
    {120, "Keypad", "Kp%s", false, nullptr},
    {128, "Wall Switch Panel", "WSw%s", false, nullptr},
    {136, "Button Panel with Data Flash", "BPDF%s", false, nullptr},
    {144, "Dimmer Rack", "DR%s", false, "Rack%s"},
    {145, "4 Channel Dimmer", "Dim4%s", false, nullptr},
    {146, "Channel Output Module", "COM%s", false, nullptr},
    {161, "Scene Plate", "ScP%s", false, nullptr},
    {162, "Large Scene Plate", "ScL%s", false, nullptr},
    {163, "Time Clock", "TC%s", false, nullptr},
    {164, "Rotary Panel", "Rot%s", false, "RP%s"},
    {165, "Motion and Light Sensor", "MLS%s", false, nullptr},
    {166, "8 Channel Dimmer", "Dim8%s", false, nullptr},
    {167, "LCD Button Panel", "LCD%s", false, nullptr},
    {168, "4 Channel Relay Dimmer", "RD4%s", false, nullptr},
    {169, "Ceiling Sensor", "CS%s", false, "Sen%s"},
    {170, "All Devices", "All Devices", true, nullptr},
    {171, "Button and Sensor Panel", "BSP%s", false, nullptr},
    {172, "IR Device", "IR%s", false, nullptr},
    {176, "12 Channel Dimmer Cabinet", "Cab%s", false, nullptr},
    {177, "Motion Sensor", "MS%s", false, nullptr},
    {184, "Network Power Supply", "PSU%s", false, nullptr},
    {192, "Button Panel with Motion Sensor", "BPM%s", false, nullptr},
    {194, "Channel Interface", "CI%s", false, nullptr},
    {201, "Network Repeater", "Rep%s", false, nullptr},
    {202, "Network Bridge", "Brg%s", false, nullptr},
    {203, "Serial Gateway", "SGw%s", false, nullptr},
    {204, "Central Controller", "CCtrl", true, nullptr},
    {205, "Input Module", "In%s", false, nullptr},
    {206, "Network Monitor", "NetMon", true, nullptr},
    {207, "Touch Panel", "TP%s", false, nullptr},
    {208, nullptr, "Config", true, nullptr},
    {209, "PC Interface", "PCIf", true, nullptr},
    {211, "PC Interface Mk2", "PCIf2", true, nullptr},
    {214, "Kestrune", "Kestrune", true, nullptr},
    {215, "Network Server", "Server", true, nullptr},
    {223, "12 Channel Leading Edge Dimmer", "LEDim%s", false, nullptr},
    {231, "12 Channel Trailing Edge Dimmer", "TEDim%s", false, nullptr},
    {232, "Multi-Port Dimmer", "MPD%s", false, nullptr},
    {233, "Multi-Port Relay Dimmer", "MPR%s", false, nullptr},
    {234, "12 Channel PSoc Dimmer", "PSD%s", false, nullptr},
    {235, "Lighting Controller", "LC%s", false, nullptr},
    {236, "12 Channel Fluorescent Dimmer", "FD%s", false, nullptr},
    {237, "12 Channel Relay Module", "Rly12%s", false, nullptr},
    {238, "12 Channel DALI Gateway", "DALI%s", false, nullptr},
    {239, "Master Slave Controller", "MSC%s", false, nullptr},
    {240, "Single Channel Device", "SCD%s", false, nullptr},
    {241, "12 Channel Output Module", "OM%s", false, nullptr},
    {242, "Audio Interface", "Aud%s", false, nullptr},
    {243, "Touch Panel Mk2", "TP2%s", false, nullptr},
    {244, "Wireless Gateway", "WGw%s", false, nullptr},
    {245, "Panel Controller", "PCtl%s", false, nullptr},
    {246, "DMX Gateway", "DMX%s", false, nullptr},
};

// Device codes travel as one byte; only the low byte names the kind.
const DeviceTypeEntry* FindDeviceType(int deviceCode) {
  // For example, 400 (0x190) is looked up as 144 and gives the Dimmer Rack row.
  const int code = deviceCode & 0xFF;
  for (const DeviceTypeEntry& entry : kDeviceTypes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Reached only with styles 3 to 6. Code 144 changes prefix at style 6 alone, 164 from style 4 on,
// and 169 from style 5 on.
const char* ShortFormatFor(const DeviceTypeEntry& entry, int style) {
  if (entry.secondShort != nullptr) {
    if (entry.code == 144 && style == 6) return entry.secondShort;
    if (entry.code == 164 && style >= 4) return entry.secondShort;
    if (entry.code == 169 && style >= 5) return entry.secondShort;
  }
  return entry.shortFormat;
}

void WriteLongName(char* buffer, const DeviceTypeEntry* entry, int deviceCode) {
  if (entry != nullptr && entry->longName != nullptr) {
    std::snprintf(buffer, kNameBufferSize, "%s", entry->longName);
  } else {
    // Taken for unlisted codes and for 208, whose long name is null. MessageDeviceName recognises
    // an unnamed type by this text being all digits, so any added wording here would break that
    // test.
    std::snprintf(buffer, kNameBufferSize, "%d", deviceCode & 0xFF);
  }
}

void WriteShortName(char* buffer, const DeviceTypeEntry* entry, int deviceCode, int style, int box) {
  const int code = deviceCode & 0xFF;
  char suffix[32] = "";
  // A bare prefix shows only the kind of device, and 170 (all devices) has no box.
  if (box == -1 || code == 170) {
    // no suffix
  } else if (code == 169 && style != 5) {
    // This case must come before the general style 4 test, or code 169 would lose its offset of
    // 256. Box 2 gives "CS258" in style 4 and "Sen B258" in style 6, while style 5 falls through
    // to the plain box and gives "Sen002".
    std::snprintf(suffix, sizeof suffix, style == 4 ? "%03d" : " B%d", box + 256);
  } else if (style == 4 || style == 5) {
    // Three digits is a minimum width: box 7 becomes "007", and box 1234 keeps all four digits.
    std::snprintf(suffix, sizeof suffix, "%03d", box);
  } else {
    std::snprintf(suffix, sizeof suffix, " B%d", box);
  }

  if (entry == nullptr || entry->shortFormat == nullptr) {
    // Code 99 with box 2 in style 3 reads "99 B2".
    std::snprintf(buffer, kNameBufferSize, "%d%s", code, suffix);
  } else if (entry->fixedShort) {
    // The suffix built above is dropped, so code 204 reads "CCtrl" whatever the box.
    std::snprintf(buffer, kNameBufferSize, "%s", entry->shortFormat);
  } else {
    // The formats are the fixed table above, each with exactly one "%s".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, kNameBufferSize, ShortFormatFor(*entry, style), suffix);
#pragma GCC diagnostic pop
  }
}

}  // namespace

// Compares the whole code, so the caller must first mask it to the low byte, as GetDeviceTypeName
// does. The offsets are multiples of 256, the high byte of the shown number: box 2 of code 113
// becomes 514.
int ChannelBankOffset(int box, int deviceCode) {
  switch (deviceCode) {
    case 112:
    case 144:
    case 169:
      return box + 256;
    case 113:
      return box + 512;
    case 114:
      return box + 768;
    case 115:
      return box + 1024;
    case 116:
      return box + 1280;
    case 117:
      return box + 1536;
    default:
      return box;
  }
}

int GetDeviceTypeName(char* buffer, int deviceCode, int style, int box) {
  // The buffer is left untouched here, so a caller that ignores the result must have initialised
  // it.
  if (style == 0 || buffer == nullptr) return 0;
  // The cast turns a negative style into a large number, so one comparison rejects both ends of
  // the range. The buffer still receives the code's number although the result is 0.
  if (static_cast<unsigned>(style) > 6U) {
    std::snprintf(buffer, kNameBufferSize, "%d", deviceCode & 0xFF);
    return 0;
  }
  const DeviceTypeEntry* entry = FindDeviceType(deviceCode);
  if (style == 1 || style == 2) {
    WriteLongName(buffer, entry, deviceCode);
    if (style == 2 && (deviceCode & 0xFF) != 170) {
      const size_t used = std::strlen(buffer);
      // The long name was cut to fit the buffer with its terminator, so the remaining size is at
      // least 1 and cannot wrap around. Code 113 with box 2 in style 2 gives "Button Panel Bank 2
      // Box 514".
      std::snprintf(buffer + used, kNameBufferSize - used, " Box %d", ChannelBankOffset(box, deviceCode & 0xFF));
    }
    return 1;
  }
  WriteShortName(buffer, entry, deviceCode, style, box);
  return 1;
}

CString GetDeviceTypeNameString(int deviceCode, int style, int box) {
  // Starting empty matters for style 0, which writes nothing: the result is then an empty string.
  char buffer[kNameBufferSize] = "";
  GetDeviceTypeName(buffer, deviceCode, style, box);
  return CString(buffer);
}
