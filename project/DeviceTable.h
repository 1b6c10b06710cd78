// What the system knows per device code, in one table: memory images,
// flash files, firmware, Varnet1 EEPROM, sign-on texts and the features the
// settings offer. A code the table does not list gets the defaults of
// DeviceRow. The transfer engine, the firmware loader, the packet texts and
// the device features all read their facts from here.
#pragma once

#include "platform/base/Types.h"

// Bits of DeviceRow::flags.
enum : unsigned {
  kFlashDirectory = 1u << 0,   // answers a "directory" read
  kEepromFirmware = 1u << 1,   // firmware is written into EEPROM ("EEfirmware")
  kDataFlashImage = 1u << 2,   // its memory image lives in data flash, not EEPROM
  kHighStart = 1u << 3,        // S-record files may start above 0x80000
  kAltHexWindow = 1u << 4,     // option bit 1 selects the wide Intel hex window
  kLowHexStart = 1u << 5,      // Intel hex data starts at 0x720
  kOldStyleHeader = 1u << 6,   // takes old-style (format 1) download headers
  kChannelLevels = 1u << 7,    // dimmer channels with levels
  kPanelLevels = 1u << 8,      // channel levels when Options/TBA asks for them
  kButtons = 1u << 9,
  kMotion = 1u << 10,
  kPE = 1u << 11,
  kDiagnostics = 1u << 12,     // the touch-panel family's diagnostics
  kFlashFiles = 1u << 13,      // flash files the user edits
  kKeys = 1u << 14,            // its diagnostic reports are key presses
};

// When a device keeps its EEPROM in Varnet1 blocks.
enum class V1Eeprom : BYTE {
  kV1No,
  kV1Yes,
  kV1IfVersion166,  // version bit 8 set and minor above 16
  kV1IfVersion203,  // version bit 8 set
};

// How a Varnet1 sign-on names the device's role from its b6.
enum class RoleFormat : BYTE {
  kRoleUnlisted,     // no role; a reset only when b6 is exactly 80 hex
  kRoleNone,         // no role; a reset when bit 7 of b6 is set
  kRoleModulePort,   // accessory module and port
  kRoleModule,       // accessory module
  kRolePort,         // port
  kRoleMasterSlave,  // master or slave n
  kRoleVariant,      // the variant named by b4; a reset only when b6 is exactly 80 hex
};

// Where the S-record data of a firmware file lies.
enum class FirmwareWindow : BYTE {
  kWindowFull,    // anywhere below 0x1000000
  kWindowDimmer,  // 0x8000 on the main board, 0x980 on modules 1..4, up to 0xF9FF
  kWindow8000,    // 0x8000..0xF9FF
  kWindowEC00,    // 0xEC00..0xF9FF
};

struct DeviceRow {
  int code = 0;
  DWORD memory = 2048;        // EEPROM (or data-flash) image of the main board, bytes
  DWORD moduleMemory = 2048;  // of an accessory module (boards 1 and up)
  int firmwareBase = 0x1000;  // EEPROM address where EEPROM firmware begins
  const char* typeCode = "";  // device type in download headers; empty for none
  V1Eeprom v1Eeprom = V1Eeprom::kV1No;
  RoleFormat role = RoleFormat::kRoleUnlisted;
  int resetVersion = 0;       // b4 that a reset sign-on must carry; 0 for any
  int channels = 0;
  FirmwareWindow window = FirmwareWindow::kWindowFull;
  unsigned flags = kFlashDirectory;

  bool Has(unsigned flag) const { return (flags & flag) != 0; }
  DWORD MemorySize(int board) const { return board == 0 ? memory : moduleMemory; }
  bool IsV1Eeprom(int mainVersion) const;
};

// The row of a device code; the defaults for a code the table does not list
// (or one outside 0..255).
const DeviceRow& GetDeviceRow(int code);
