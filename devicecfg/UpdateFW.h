// Firmware files (S-records and Intel hex) turned into download images for
// one target device: a 32-byte download header followed by the part of the
// file's address space that the target's address window selects.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "project/DeviceInfo.h"
#include "project/FFile.h"
#include "project/FirmwareImage.h"

// The longest download image (header included) that reaches a device: every
// transfer request carries its data as a flash file, whose default maximum
// length refuses 0x20000 bytes and more.
constexpr unsigned kLargestFirmwareImage = kDefaultMaxFileLength - 1;

// What a firmware file turned out to be. NotSuitable: a sound file whose data
// does not fit the target's memory (another device's or board's firmware).
enum class FirmwareLoadResult { Loaded, NotFirmware, NotSuitable, Damaged, TooLarge };

// Why a file gave no image: the verdict, the line at fault (0 when no one
// line is) and the reason in words.
struct FirmwareProblem {
  FirmwareLoadResult verdict = FirmwareLoadResult::Loaded;
  int line = 0;
  std::string reason;
};

// The 32-byte header in front of every download image. Multi-byte numbers
// are big-endian in the image.
struct FirmwareDownloadHeader {
  static constexpr unsigned kSize = 32;

  BYTE signature = 0;  // 'B'
  BYTE format = 0;     // 2; 1 for an old-style image
  DWORD length = 0;    // data length (format 2) or whole image length (format 1)
  DWORD dataChecksum = 0;
  BYTE deviceCode = 0;
  char deviceType[4] = {};
  BYTE checksum = 0;

  // Reads the header fields of an image; false when it is shorter than the header.
  static bool Unpack(const BYTE* image, unsigned length, FirmwareDownloadHeader* out);
};

// The four-character device-type code that a device's boot loader expects in
// a download header; null when the device code has none.
const char* FirmwareDeviceTypeCode(int deviceCode);

class CUpdateFW {
 public:
  CUpdateFW() = default;
  virtual ~CUpdateFW() = default;

  // Copies the target's whole identity; the loader uses its code and box.
  bool SetDeviceInfo(const CDeviceInfo* info);
  // The same for a bare code and box; false outside 0..255 and 0..65535.
  bool SetTarget(int deviceCode, int box);
  int GetDeviceCode() const { return m_info.m_nDeviceCode; }
  void SetOldStyle(bool on) { m_oldStyle = on; }
  // 0 main board, 1..4 accessory modules; false outside 0..7.
  bool SetBoard(int board);
  int GetBoard() const { return m_board; }

  // Bit 1 selects the alternative Intel hex window of codes 234 and 240.
  DWORD m_options = 0;

  // Read a file into a new image (header included) handed over through
  // *image, to be freed with delete[]. 0 and no buffer on refusal.
  unsigned ReadSRecord(const char* path, BYTE** image);
  unsigned ReadIntelHex(const char* path, BYTE** image);

  // The same from text already in memory; an empty vector on refusal, and
  // then *problem (when given) says why.
  std::vector<BYTE> ParseSRecord(const char* text, size_t length, FirmwareProblem* problem = nullptr) const;
  std::vector<BYTE> ParseIntelHex(const char* text, size_t length, FirmwareProblem* problem = nullptr) const;
  // The same from a file, read a piece at a time: data past the largest
  // image is no longer kept, only where it runs, for the refusal to say.
  std::vector<BYTE> LoadSRecordFile(const char* path, FirmwareProblem* problem = nullptr) const;
  std::vector<BYTE> LoadIntelHexFile(const char* path, FirmwareProblem* problem = nullptr) const;

  // Fills bytes 0..31 of an image of that total length; false for a null
  // buffer or an image shorter than the header.
  bool BuildDownloadHeader(BYTE* image, unsigned length) const;

  // S-record address window of the target.
  void GetAddressWindow(unsigned* limit, unsigned* start) const;
  // Intel hex address window of the target and option word.
  void GetIntelHexWindow(unsigned* limit, unsigned* start) const;

 private:
  bool HasTarget() const { return m_info.m_nDeviceCode != 0 && m_info.m_nBox >= 0; }

  CDeviceInfo m_info;
  bool m_oldStyle = false;
  int m_board = 0;
};

// Loads a firmware file for a target in one step, so that no caller can
// forget the board or the option word: the format is taken from the first
// line (S-records first), bit 0 of the options is the old-style flag.
FirmwareLoadResult LoadFirmwareImage(const char* path, const CDeviceInfo& target, int board, DWORD options,
                                     std::vector<BYTE>* image, FirmwareProblem* problem = nullptr);

// The message for a file refused with that problem, naming the file and the
// target device (its long device-type name).
std::string FirmwareRefusalText(const char* path, const char* deviceName, const FirmwareProblem& problem);

// First-line format tests. The extension is only checked for being non-empty.
bool IsSRecordFile(const char* path, const char* extension);
bool IsIntelHexFile(const char* path, const char* extension);
