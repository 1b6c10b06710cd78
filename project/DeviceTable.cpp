/*
 * Answers what is known of a device by its code, from rows fixed at compile time. kRows lists the
 * known codes; MakeIndex spreads them over 256 slots, so GetDeviceRow finds a row by a plain array
 * access instead of a search. A caller reads fields and flags from the returned row, and asks
 * IsV1Eeprom where the answer may also depend on the main-board version. Row values are positional
 * and must keep the order in which DeviceRow takes them. Nothing here changes at run time, so
 * calls need no order and returned references stay valid until the program ends.
 */
#include "project/DeviceTable.h"

#include <array>

namespace {

using enum V1Eeprom;
using enum RoleFormat;
using enum FirmwareWindow;

// code, memory (main, module), EEPROM firmware base, download type code,
// Varnet1 EEPROM, sign-on role, reset version, channels, S-record window, flags.
constexpr DeviceRow kRows[] = {
    {72, 32768, 32768, 0x1000, "DM12", kV1Yes, kRoleModulePort, 0, 12, kWindowFull, kHighStart | kChannelLevels},
    {80, 16384, 1024, 0x960, "DP12", kV1Yes, kRoleModule, 0, 12, kWindowDimmer, kEepromFirmware | kChannelLevels},
    {88, 32768, 32768, 0x1000, "RLYM", kV1Yes, kRoleModulePort, 0, 0, kWindowFull, kHighStart},
    {96, 16384, 1024, 0x1000, "SD12", kV1Yes, kRoleModulePort, 0, 12, kWindowFull, kHighStart | kChannelLevels},
    {104, 32768, 32768, 0x1000, "CHIF", kV1No, kRoleModulePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kChannelLevels},
    {112, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {113, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {114, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {115, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {116, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {117, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {120, 8192, 8192, 0x1000, "KPAD", kV1Yes, kRolePort, 0, 0, kWindowFull, kHighStart | kButtons},
    {128, 8192, 8192, 0x1000, "WSWP", kV1Yes, kRolePort, 0, 0, kWindowFull, kHighStart | kButtons},
    {136, 4096, 4096, 0x1000, "BPDF", kV1Yes, kRolePort, 0, 0, kWindowFull, kDataFlashImage | kHighStart | kButtons},
    {144, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {145, 16384, 1024, 0x1000, "DIM4", kV1Yes, kRoleModulePort, 0, 4, kWindowFull, kHighStart | kChannelLevels},
    {146, 2048, 2048, 0x1000, "COMD", kV1No, kRoleModulePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kChannelLevels},
    {161, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {162, 2048, 2048, 0x1000, "", kV1No, kRoleNone, 4, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {164, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 0, kWindowFull, kFlashDirectory | kButtons | kKeys},
    {165, 2048, 2048, 0x700, "MLSN", kV1No, kRoleNone, 0, 0, kWindowEC00, kEepromFirmware | kLowHexStart | kMotion | kPE},
    {166, 2048, 2048, 0x1000, "", kV1IfVersion166, kRoleNone, 0, 8, kWindowFull, kFlashDirectory | kChannelLevels | kKeys},
    {167, 16384, 16384, 0x1000, "LCDB", kV1Yes, kRoleNone, 0, 0, kWindow8000, kEepromFirmware | kButtons | kKeys},
    {168, 2048, 2048, 0x1000, "", kV1Yes, kRoleNone, 0, 4, kWindowFull, kFlashDirectory | kChannelLevels},
    {169, 2048, 2048, 0x1000, "", kV1No, kRoleNone, 0, 0, kWindowFull, kFlashDirectory | kMotion | kPE},
    {171, 2048, 2048, 0x700, "BSPN", kV1No, kRoleNone, 0, 0, kWindowEC00, kEepromFirmware | kButtons | kKeys},
    {172, 16384, 16384, 0x1000, "IRDV", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kFlashFiles},
    {176, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {177, 8192, 8192, 0x1000, "MSEN", kV1Yes, kRolePort, 0, 0, kWindowFull, kHighStart | kMotion | kPE},
    {184, 16384, 16384, 0x1000, "NPSU", kV1Yes, kRolePort, 0, 0, kWindowFull, kHighStart},
    {192, 2048, 2048, 0x1000, "BPMS", kV1No, kRoleNone, 0, 0, kWindowEC00, kEepromFirmware | kButtons | kMotion | kKeys},
    {194, 32768, 32768, 0x1000, "CHIF", kV1No, kRoleModulePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kChannelLevels},
    {201, 16384, 16384, 0x1000, "NREP", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart},
    {203, 2048, 2048, 0x1000, "", kV1IfVersion203, kRoleNone, 0, 0, kWindowFull, kFlashDirectory},
    {205, 2048, 2048, 0x1000, "TPIM", kV1Yes, kRoleNone, 3, 0, kWindowFull, kFlashDirectory | kEepromFirmware},
    {207, 8192, 8192, 0x1000, "TPIM", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kOldStyleHeader | kPanelLevels | kDiagnostics | kFlashFiles},
    {223, 16384, 16384, 0x1000, "LE12", kV1Yes, kRolePort, 0, 12, kWindowFull, kHighStart | kChannelLevels},
    {231, 2048, 2048, 0x1000, "", kV1No, kRoleNone, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {232, 2048, 2048, 0x1000, "", kV1No, kRoleVariant, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {233, 2048, 2048, 0x1000, "", kV1No, kRoleVariant, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {234, 2048, 2048, 0x1000, "PS12", kV1No, kRoleNone, 0, 12, kWindow8000, kEepromFirmware | kAltHexWindow | kChannelLevels},
    {235, 2048, 2048, 0x1000, "LCTL", kV1No, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart},
    {236, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {237, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {238, 2048, 2048, 0x1000, "", kV1No, kRoleUnlisted, 0, 12, kWindowFull, kFlashDirectory | kChannelLevels},
    {239, 6144, 6144, 0x1000, "TPMS", kV1No, kRoleMasterSlave, 0, 0, kWindowFull, kEepromFirmware},
    {240, 2048, 2048, 0x1000, "", kV1No, kRoleVariant, 0, 1, kWindowFull, kFlashDirectory | kEepromFirmware | kAltHexWindow | kChannelLevels},
    {241, 16384, 16384, 0x1000, "OM12", kV1Yes, kRolePort, 0, 12, kWindowFull, kHighStart},
    {243, 8192, 8192, 0x1000, "TPMS", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kOldStyleHeader | kPanelLevels | kDiagnostics | kFlashFiles},
    {244, 32768, 32768, 0x1000, "", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart},
    {245, 32768, 32768, 0x1000, "", kV1Yes, kRolePort, 0, 0, kWindowFull, kFlashDirectory | kHighStart | kFlashFiles},
    {246, 32768, 32768, 0x1000, "DMXG", kV1Yes, kRoleModulePort, 0, 0, kWindowFull, kHighStart},
};

// Copies each listed row to the slot of its code, so the order of kRows does not matter unless a
// code appears twice: the later row then wins without a warning. A row code outside 0..255 would
// index past the array, which stops the build because kIndex is evaluated at compile time.
constexpr std::array<DeviceRow, 256> MakeIndex() {
  std::array<DeviceRow, 256> index{};
  // An unlisted code still gets a row that names it: slot 73 holds code 73 and DeviceRow's
  // defaults for the rest. A matching code in the returned row therefore does not prove that the
  // device is listed.
  for (int code = 0; code < 256; ++code) index[static_cast<size_t>(code)].code = code;
  // The whole row is replaced, so a listed slot keeps nothing from the first pass: slot 72 ends up
  // with 12 channels and the "DM12" type code.
  for (const DeviceRow& row : kRows) index[static_cast<size_t>(row.code)] = row;
  return index;
}

constexpr std::array<DeviceRow, 256> kIndex = MakeIndex();
// Serves codes that have no slot, such as -1 or 256. Unlike the rows of kIndex, it does not carry
// the code that was asked for.
const DeviceRow kUnlisted{};

}  // namespace

// The version matters just for the two conditional settings; a plain yes or no row ignores it. A
// setting without a case of its own would end in false.
bool DeviceRow::IsV1Eeprom(int mainVersion) const {
  switch (v1Eeprom) {
    case kV1Yes:
      return true;
    case kV1IfVersion166:
      // Bit 8 must be set and the low byte must be above 16: 0x0111 passes with 17, 0x0110 fails
      // on the low byte and 0x0211 fails on the bit.
      return (mainVersion & 0x100) && (mainVersion & 0xFF) > 16;
    case kV1IfVersion203:
      // Bit 8 alone decides, so 0x0100 and 0x0300 pass and 0x0200 does not.
      return (mainVersion & 0x100) != 0;
    case kV1No:
      break;
  }
  return false;
}

const DeviceRow& GetDeviceRow(int code) {
  // The range test has to come before the cast, which would turn a negative code into a huge
  // index. There is a row for every int, so callers such as CDeviceFeatures use the result without
  // a check, even with code 0 before any SetDevice.
  return code >= 0 && code < 256 ? kIndex[static_cast<size_t>(code)] : kUnlisted;
}
