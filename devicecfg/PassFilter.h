// A bridge port's pass filter ("PASSFLT0BIN_" for port 1, "PASSFLT1BIN_" for
// port 2): a 44-byte header of flags, length limits and 2-bit transmission
// codes per message class, then the area, device-to and device-from range
// tables. Numbers are big-endian.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "project/FFile.h"

constexpr const char* kPassFilterPort1Name = "PASSFLT0BIN_";
constexpr const char* kPassFilterPort2Name = "PASSFLT1BIN_";

// Header layout.
constexpr unsigned kPassFilterHeaderSize = 44;
constexpr unsigned kPassFilterLengthOffset = 0;
constexpr unsigned kPassFilterVersionOffset = 2;
constexpr unsigned kPassFilterFlagsOffset = 4;
constexpr unsigned kPassFilterPhysicalLimitOffset = 6;
constexpr unsigned kPassFilterLogicalLimitOffset = 8;
constexpr unsigned kPassFilterAreaCountOffset = 26;
constexpr unsigned kPassFilterDeviceToCountOffset = 28;
constexpr unsigned kPassFilterDeviceFromCountOffset = 30;
constexpr unsigned kAreaRangeSize = 4;
constexpr unsigned kDeviceRangeSize = 8;
constexpr int kPacketLengthLimitMin = 12;
constexpr int kPacketLengthLimitMax = 1024;

// Bits of the flags byte (4). Bits 0-2 belong to the bridge and are kept.
constexpr BYTE kFilterFlag3cPass = 0x80;
constexpr BYTE kFilterFlag6cPass = 0x40;
constexpr BYTE kFilterFlagAreaPass = 0x20;  // only meaningful above version 1
constexpr BYTE kFilterFlagDeviceToPass = 0x10;
constexpr BYTE kFilterFlagDeviceFromPass = 0x08;

// Transmission codes, and the sheet's four columns in order.
enum TransmissionCode : int { kTlBlock = 0, kPass = 1, kBlock = 2, kTlPass = 3 };
constexpr int kTransmissionColumns[4] = {kTlPass, kTlBlock, kPass,
                                         kBlock};  // "TL + Pass", "TL + Block", "Pass", "Block"
int TransmissionCodeToColumn(int code);
int ColumnToTransmissionCode(int column);

// One message class: where its 2-bit code sits in the header.
struct TransmissionClass {
  bool physical;      // on the "Physical" page, else "Logical"
  const char* group;  // the group box
  const char* label;  // the row
  int byte;
  int lowBit;  // 6 for bits 6-7, 4, 2 or 0
};
extern const TransmissionClass kTransmissionClasses[27];

// A filter image as a bridge keeps it: the length field equals the file's
// length, version 1 or 2, both length limits 12..1024, and the three tables
// fill the file to its end with ranges that run upwards and device codes
// 0..255. problem says what is wrong otherwise.
bool CheckPassFilterFile(const BYTE* data, size_t size, CString* problem);
// A temporary filter loaded for sending: a filter image in either byte order
// (the default ".kpf" files store their words low byte first) that fits one
// configure message (at most 111 bytes).
bool CheckTemporaryFilterFile(const BYTE* data, size_t size, CString* problem);
constexpr unsigned kTemporaryFilterLimit = 112;

int GetTransmissionCode(const BYTE* header, const TransmissionClass& cls);
// Replaces only the class's two bits.
void SetTransmissionCode(BYTE* header, const TransmissionClass& cls, int code);

// A device range in host order: device code, lowest box, device code again,
// highest box. Code 170 stands for all devices.
struct DeviceRangeRecord {
  WORD deviceCode = 170;
  WORD boxMin = 0;
  WORD deviceCode2 = 170;
  WORD boxMax = 65535;
  bool operator==(const DeviceRangeRecord&) const = default;
};

class CPassFilter : public CFFile {
 public:
  // An unnamed file holding the default header: length 44, version 2, every
  // flag set, both limits 1024, every code 3, no ranges.
  CPassFilter();

  // The header for in-place edits; false when the data is shorter than 44 bytes.
  bool GetHeader(BYTE** header);
  int GetVersion() const;
  void UpdateLength();

  // True when the data holds the header and all three tables as counted.
  // Otherwise every count reads 0 and the tables cannot be edited.
  bool TablesValid() const;
  int GetAreaCount() const;
  int GetDeviceToCount() const;
  int GetDeviceFromCount() const;

  bool GetAreaRange(int index, int* min, int* max) const;
  bool GetDeviceToRange(int index, DeviceRangeRecord* out) const;
  bool GetDeviceFromRange(int index, DeviceRangeRecord* out) const;

  // Values outside 0..65535 are refused; the two are stored lower first.
  bool AddAreaRange(int min, int max);
  // The boxes are put in order, in the caller's record too.
  bool AddDeviceToRange(DeviceRangeRecord* range);
  bool AddDeviceFromRange(DeviceRangeRecord* range);

  // Remove the first equal entry; false when there is none.
  bool DeleteAreaRange(int min, int max);
  bool DeleteDeviceToRange(const DeviceRangeRecord* range);
  bool DeleteDeviceFromRange(const DeviceRangeRecord* range);

 private:
  struct Counts {
    unsigned area = 0;
    unsigned to = 0;
    unsigned from = 0;
  };
  bool ReadCounts(Counts* counts) const;
  bool GetDeviceRange(unsigned tableOffset, unsigned count, int index, DeviceRangeRecord* out) const;
  // Splices size bytes in at offset (insert) or out of it (remove), adjusts
  // the count at countOffset by delta and rewrites the length.
  bool Splice(unsigned offset, const BYTE* insert, unsigned insertSize, unsigned removeSize,
              unsigned countOffset, int delta);
  bool AddDeviceRange(DeviceRangeRecord* range, bool to);
  bool DeleteDeviceRange(const DeviceRangeRecord* range, bool to);
};

// The four ready-made ".kpf" filter files, sent byte for byte as temporary
// filters. Unlike project filter files their words are stored low byte first.
struct DefaultFilterFile {
  const char* name;
  BYTE bytes[kPassFilterHeaderSize];
};
extern const DefaultFilterFile kDefaultFilterFiles[4];

// What writing one default file did: its name, and why it could not be
// written (empty when it was).
struct DefaultFileOutcome {
  CString name;
  CString problem;
};

class CPassFilterDef {
 public:
  virtual ~CPassFilterDef() = default;
  // Writes the four files into the process's current folder; a file that
  // cannot be written is skipped. True when at least one was written.
  bool WriteDefaultFiles();
  bool WriteDefaultFiles(const char* folder);
  // The same into folder, each file's outcome in the order of the table.
  std::vector<DefaultFileOutcome> WriteDefaultFilesInto(const char* folder);
};
