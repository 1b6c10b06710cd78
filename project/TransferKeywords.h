// The names under which the transfer engine asks for what is not a flash
// file: a transfer started with one of them runs that operation, and its
// result is filed under the same name.
#pragma once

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
