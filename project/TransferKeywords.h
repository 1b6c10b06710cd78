// The names under which the transfer engine asks for what is not a flash
// file: a transfer started with one of them runs that operation, and its
// result is filed under the same name.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

inline constexpr char kKeywordDirectory[] = "directory";
inline constexpr char kKeywordScreenDump[] = "screendump";
inline constexpr char kKeywordReadEE[] = "readee";  // also the stem of a board's EEPROM image name
inline constexpr char kKeywordReadEERange[] = "readeerange";
inline constexpr char kKeywordReadDataFlash[] = "RdDFlsh";
inline constexpr char kKeywordFirmwareRange[] = "FWRange";
inline constexpr char kKeywordFirmware[] = "firmware";
inline constexpr char kKeywordEEFirmware[] = "EEfirmware";
inline constexpr char kKeywordWriteEE[] = "writeee";
inline constexpr char kKeywordWriteEERange[] = "writeeerange";
inline constexpr char kKeywordWriteDataFlash[] = "WrDFlsh";

// Whether a name is one of the keywords, or the name of an accessory board's
// EEPROM image ("readee1" .. "readee4"): such a name never names a device's
// file, so nothing of that name is filed or written as one. A write of
// "firmware" would flash the device.
inline bool IsTransferKeyword(const char* name) {
  if (!name) return false;
  for (const char* keyword :
       {kKeywordDirectory, kKeywordScreenDump, kKeywordReadEE, kKeywordReadEERange, kKeywordReadDataFlash,
        kKeywordFirmwareRange, kKeywordFirmware, kKeywordEEFirmware, kKeywordWriteEE, kKeywordWriteEERange,
        kKeywordWriteDataFlash}) {
    if (std::strcmp(name, keyword) == 0) return true;
  }
  const size_t stem = sizeof kKeywordReadEE - 1;
  return std::strncmp(name, kKeywordReadEE, stem) == 0 && name[stem] >= '1' && name[stem] <= '4' &&
         name[stem + 1] == '\0';
}
