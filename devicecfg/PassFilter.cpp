/*
 * Holds a packet filter as one block of bytes: a header with 2-bit transmission codes and three
 * range counts, then the area, device-to and device-from tables back to back. Table positions are
 * not stored but worked out from the counts, so ReadCounts checks these before a range is read or
 * changed. Adds and deletes go through Splice, which rebuilds the block and keeps count and length
 * in step with it. Apart from that, the default files are written from fixed bytes, and the two
 * check functions judge raw file bytes without a CPassFilter object.
 */
#include "devicecfg/PassFilter.h"

#include <cstring>
#include <vector>

#include "platform/base/File.h"
#include "project/ByteOrder.h"

// The two numbers of a row locate one 2-bit pair by header byte and low bit: 18, 6 is bits 6-7 of
// byte 18. The rows name 27 of the 64 pairs in bytes 10..25; setting one row leaves all other
// pairs as they are.
const TransmissionClass kTransmissionClasses[27] = {
    {false, "Varnet 1 Logical Transmission", "Presets", 10, 6},
    {false, "Varnet 1 Logical Transmission", "Repeating", 10, 4},
    {false, "Varnet 1 Logical Transmission", "Programming", 10, 2},
    {false, "Varnet 1 Logical Transmission", "Others", 13, 0},
    {false, "Varnet 2 Logical Transmission", "Presets", 18, 6},
    {false, "Varnet 2 Logical Transmission", "Names", 18, 4},
    {false, "Varnet 2 Logical Transmission", "Programming", 18, 2},
    {false, "Varnet 2 Logical Transmission", "One Touch", 18, 0},
    {false, "Varnet 2 Logical Transmission", "Logical Config Programming", 19, 6},
    {false, "Varnet 2 Logical Transmission", "Others", 21, 0},
    {true, "Varnet 1 Physical Transmission", "Watchdog (Global)", 14, 6},
    {true, "Varnet 1 Physical Transmission", "Other Global", 14, 4},
    {true, "Varnet 1 Physical Transmission", "EE Read-Write", 14, 2},
    {true, "Varnet 1 Physical Transmission", "Direct Memory", 14, 0},
    {true, "Varnet 1 Physical Transmission", "Physical Fade", 15, 6},
    {true, "Varnet 1 Physical Transmission", "Load Current", 15, 4},
    {true, "Varnet 1 Physical Transmission", "Breaker Trip", 15, 2},
    {true, "Varnet 1 Physical Transmission", "Others Physical", 17, 0},
    {true, "Varnet 2 Physical Transmission", "Watchdog (Global)", 22, 6},
    {true, "Varnet 2 Physical Transmission", "Other Global", 22, 4},
    {true, "Varnet 2 Physical Transmission", "Programming", 22, 2},
    {true, "Varnet 2 Physical Transmission", "Write Names", 22, 0},
    {true, "Varnet 2 Physical Transmission", "File Transfer Writes", 23, 6},
    {true, "Varnet 2 Physical Transmission", "EE Read Write", 23, 4},
    {true, "Varnet 2 Physical Transmission", "Direct Memory", 23, 2},
    {true, "Varnet 2 Physical Transmission", "Physical Fade level", 23, 0},
    {true, "Varnet 2 Physical Transmission", "Others Physical", 25, 0},
};

// Words are low byte first here, unlike those CPassFilter writes: 0x2C, 0x00 is the length 44 and
// 0x02, 0x00 the version 2. The length has to match what head, codes and tail add up to, 10 + 8 +
// 8 + 18 bytes.
#define KPF_HEAD(flags) 0x2C, 0x00, 0x02, 0x00, 0xFF, flags, 0x00, 0x04, 0x00, 0x04
#define KPF_X8(b) b, b, b, b, b, b, b, b
#define KPF_TAIL KPF_X8(0), KPF_X8(0), 0, 0

// The first eight code bytes become header bytes 10..17, the next eight 18..25. In the third file
// byte 14 is 0xFE, which is 3, 3, 3, 2 from the high pair down, so there only "Direct Memory" of
// Varnet 1 has the 2.
const DefaultFilterFile kDefaultFilterFiles[4] = {
    {"PassVarnet2TranslateD1.kpf", {KPF_HEAD(0x3F), KPF_X8(0xAA), KPF_X8(0xFF), KPF_TAIL}},
    {"TranslateVarnet2BlockD1.kpf", {KPF_HEAD(0x3F), KPF_X8(0x00), KPF_X8(0xAA), KPF_TAIL}},
    {"PassVarnet2TranslateD1Ex5C.kpf",
     {KPF_HEAD(0x7F), 0xAA, 0xAA, 0xAA, 0xAA, 0xFE, 0xAF, 0xAB, 0xAA, KPF_X8(0xFF), KPF_TAIL}},
    {"BlockMostD1TranslateD2.kpf",
     {KPF_HEAD(0x7F), 0x00, 0x00, 0x00, 0x00, 0xFC, 0x0F, 0x03, 0x00, KPF_X8(0xAA), KPF_TAIL}},
};

#undef KPF_HEAD
#undef KPF_X8
#undef KPF_TAIL

// The inverse of ColumnToTransmissionCode; -1 marks a code that has no column.
int TransmissionCodeToColumn(int code) {
  for (int column = 0; column < 4; ++column) {
    if (kTransmissionColumns[column] == code) return column;
  }
  return -1;
}

int ColumnToTransmissionCode(int column) {
  return column >= 0 && column < 4 ? kTransmissionColumns[column] : -1;
}

int GetTransmissionCode(const BYTE* header, const TransmissionClass& cls) {
  return (header[cls.byte] >> cls.lowBit) & 0x3;
}

// Replaces one pair and keeps its neighbours: code 3 at low bit 4 turns 0xAA into 0xBA. The mask
// cuts a code to two bits but does not refuse it, so the -1 of ColumnToTransmissionCode would be
// stored as 3; test for it before calling.
void SetTransmissionCode(BYTE* header, const TransmissionClass& cls, int code) {
  const BYTE mask = static_cast<BYTE>(0x3 << cls.lowBit);
  header[cls.byte] = static_cast<BYTE>((header[cls.byte] & ~mask) | ((code << cls.lowBit) & mask));
}

namespace {

// The second device code sits between the two box limits; GetRecord and CheckFilter rely on this
// order.
void PutRecord(BYTE* p, const DeviceRangeRecord& r) {
  WriteU16BE(p, r.deviceCode);
  WriteU16BE(p + 2, r.boxMin);
  WriteU16BE(p + 4, r.deviceCode2);
  WriteU16BE(p + 6, r.boxMax);
}

DeviceRangeRecord GetRecord(const BYTE* p) {
  DeviceRangeRecord r;
  r.deviceCode = ReadU16BE(p);
  r.boxMin = ReadU16BE(p + 2);
  r.deviceCode2 = ReadU16BE(p + 4);
  r.boxMax = ReadU16BE(p + 6);
  return r;
}

}  // namespace

// A new filter is a header alone, with its range counts left at 0 by the zeroed array, so all
// three tables start out empty.
CPassFilter::CPassFilter() {
  BYTE header[kPassFilterHeaderSize] = {};
  WriteU16BE(header + kPassFilterLengthOffset, kPassFilterHeaderSize);
  WriteU16BE(header + kPassFilterVersionOffset, 2);
  header[4] = 0xFF;
  header[5] = 0xFF;
  WriteU16BE(header + kPassFilterPhysicalLimitOffset, kPacketLengthLimitMax);
  WriteU16BE(header + kPassFilterLogicalLimitOffset, kPacketLengthLimitMax);
  // Bytes 10..25 hold the transmission codes; 0xFF sets the four pairs of a byte to 3.
  std::memset(header + 10, 0xFF, 16);
  SetData(header, sizeof header);
}

// Hands out a pointer into the filter's own bytes, so writing through it changes the filter
// directly. Fetch it again after adding or deleting a range, because Splice replaces the data.
bool CPassFilter::GetHeader(BYTE** header) {
  BYTE* data = nullptr;
  if (header == nullptr || GetData(&data) < kPassFilterHeaderSize) return false;
  *header = data;
  return true;
}

int CPassFilter::GetVersion() const {
  const FileBytes data = Data();
  return data.size() >= 32 ? ReadU16BE(data.data() + kPassFilterVersionOffset) : 0;
}

// Splice sets the length word itself; this is for data whose size changed in another way.
void CPassFilter::UpdateLength() {
  BYTE* data = nullptr;
  const DWORD length = GetData(&data);
  if (length >= 32) WriteU16BE(data + kPassFilterLengthOffset, length);
}

// Each range read, add and delete starts here. The result is written only on success. Bytes behind
// the three tables are tolerated, whereas CheckFilter wants an exact fit.
bool CPassFilter::ReadCounts(Counts* counts) const {
  const FileBytes data = Data();
  if (data.size() < kPassFilterHeaderSize) return false;
  Counts c;
  c.area = ReadU16BE(data.data() + kPassFilterAreaCountOffset);
  c.to = ReadU16BE(data.data() + kPassFilterDeviceToCountOffset);
  c.from = ReadU16BE(data.data() + kPassFilterDeviceFromCountOffset);
  // The three tables follow each other, so they are valid only together.
  const size_t needed = kPassFilterHeaderSize + size_t{c.area} * kAreaRangeSize +
                        size_t{c.to} * kDeviceRangeSize + size_t{c.from} * kDeviceRangeSize;
  if (needed > data.size()) return false;
  *counts = c;
  return true;
}

bool CPassFilter::TablesValid() const {
  Counts c;
  return ReadCounts(&c);
}

// A 0 stands for an empty table and also for tables that do not fit the data; TablesValid tells
// the two apart.
int CPassFilter::GetAreaCount() const {
  Counts c;
  return ReadCounts(&c) ? static_cast<int>(c.area) : 0;
}

int CPassFilter::GetDeviceToCount() const {
  Counts c;
  return ReadCounts(&c) ? static_cast<int>(c.to) : 0;
}

int CPassFilter::GetDeviceFromCount() const {
  Counts c;
  return ReadCounts(&c) ? static_cast<int>(c.from) : 0;
}

bool CPassFilter::GetAreaRange(int index, int* min, int* max) const {
  Counts c;
  if (!ReadCounts(&c) || index < 0 || static_cast<unsigned>(index) >= c.area) return false;
  const BYTE* p = Data().data() + kPassFilterHeaderSize + static_cast<unsigned>(index) * kAreaRangeSize;
  if (min) *min = ReadU16BE(p);
  if (max) *max = ReadU16BE(p + 2);
  return true;
}

// Checks only the index and the output pointer. The offset and count must come from a successful
// ReadCounts on the same data, or the record could lie outside it.
bool CPassFilter::GetDeviceRange(unsigned tableOffset, unsigned count, int index,
                                 DeviceRangeRecord* out) const {
  if (index < 0 || static_cast<unsigned>(index) >= count || out == nullptr) return false;
  *out = GetRecord(Data().data() + tableOffset + static_cast<unsigned>(index) * kDeviceRangeSize);
  return true;
}

bool CPassFilter::GetDeviceToRange(int index, DeviceRangeRecord* out) const {
  Counts c;
  if (!ReadCounts(&c)) return false;
  return GetDeviceRange(kPassFilterHeaderSize + c.area * kAreaRangeSize, c.to, index, out);
}

// This table lies behind the other two, so its start moves with each area or device-to range added
// or deleted.
bool CPassFilter::GetDeviceFromRange(int index, DeviceRangeRecord* out) const {
  Counts c;
  if (!ReadCounts(&c)) return false;
  return GetDeviceRange(kPassFilterHeaderSize + c.area * kAreaRangeSize + c.to * kDeviceRangeSize, c.from,
                        index, out);
}

// Replaces removeSize bytes at offset with insertSize new ones and moves one count by delta. It
// works on a copy, so a refused change leaves the filter as it was. Sizes and delta must agree:
// one entry in goes with 1, one entry out with -1.
bool CPassFilter::Splice(unsigned offset, const BYTE* insert, unsigned insertSize, unsigned removeSize,
                         unsigned countOffset, int delta) {
  const std::vector<BYTE>& old = Data();
  if (offset + removeSize > old.size()) return false;
  std::vector<BYTE> data;
  data.reserve(old.size() + insertSize);
  data.insert(data.end(), old.begin(), old.begin() + offset);
  if (insertSize) data.insert(data.end(), insert, insert + insertSize);
  data.insert(data.end(), old.begin() + offset + removeSize, old.end());
  // The count words lie in the header, ahead of every table, so the splice has not shifted them.
  const int count = ReadU16BE(data.data() + countOffset) + delta;
  // Counts and length are 16-bit words, so a change that takes one of them past 65535 is refused
  // instead of wrapping round.
  if (count < 0 || count > 0xFFFF || data.size() > 0xFFFF) return false;
  WriteU16BE(data.data() + countOffset, static_cast<unsigned>(count));
  WriteU16BE(data.data() + kPassFilterLengthOffset, static_cast<unsigned>(data.size()));
  return SetData(data.data(), static_cast<DWORD>(data.size()));
}

// Appends behind the last area range, which pushes both device tables up by one entry. Limits
// given as 20, 5 are stored as 5, 20. Equal ranges already present are not looked for, so
// duplicates are possible.
bool CPassFilter::AddAreaRange(int min, int max) {
  Counts c;
  if (!ReadCounts(&c) || min < 0 || min > 0xFFFF || max < 0 || max > 0xFFFF) return false;
  if (min > max) std::swap(min, max);
  BYTE entry[kAreaRangeSize];
  WriteU16BE(entry, static_cast<unsigned>(min));
  WriteU16BE(entry + 2, static_cast<unsigned>(max));
  return Splice(kPassFilterHeaderSize + c.area * kAreaRangeSize, entry, sizeof entry, 0,
                kPassFilterAreaCountOffset, 1);
}

// The limits are swapped in the caller's record too, so it comes back in the order stored. Both
// device codes are written as given; CheckFilter accepts only equal codes up to 255, so set both
// before adding.
bool CPassFilter::AddDeviceRange(DeviceRangeRecord* range, bool to) {
  Counts c;
  if (range == nullptr || !ReadCounts(&c)) return false;
  if (range->boxMin > range->boxMax) std::swap(range->boxMin, range->boxMax);
  BYTE entry[kDeviceRangeSize];
  PutRecord(entry, *range);
  // This is the end of the device-to table and also the start of the device-from table; adding the
  // size of the latter gives its end.
  unsigned offset = kPassFilterHeaderSize + c.area * kAreaRangeSize + c.to * kDeviceRangeSize;
  if (!to) offset += c.from * kDeviceRangeSize;
  return Splice(offset, entry, sizeof entry, 0,
                to ? kPassFilterDeviceToCountOffset : kPassFilterDeviceFromCountOffset, 1);
}

bool CPassFilter::AddDeviceToRange(DeviceRangeRecord* range) {
  return AddDeviceRange(range, true);
}
bool CPassFilter::AddDeviceFromRange(DeviceRangeRecord* range) {
  return AddDeviceRange(range, false);
}

// Removes the first range that matches exactly; one that merely contains min..max does not count.
// The arguments are not put in order, so a range added as 20, 5 must be deleted as 5, 20.
bool CPassFilter::DeleteAreaRange(int min, int max) {
  Counts c;
  if (!ReadCounts(&c)) return false;
  for (unsigned i = 0; i < c.area; ++i) {
    const unsigned offset = kPassFilterHeaderSize + i * kAreaRangeSize;
    const BYTE* p = Data().data() + offset;
    if (ReadU16BE(p) == min && ReadU16BE(p + 2) == max) {
      // Leave the loop at once: after Splice the counts in c and the pointer p describe the old
      // data.
      return Splice(offset, nullptr, 0, kAreaRangeSize, kPassFilterAreaCountOffset, -1);
    }
  }
  return false;
}

// Removes the first equal record of the chosen table. The record is compared as given, so its box
// limits must be in the order AddDeviceRange left them.
bool CPassFilter::DeleteDeviceRange(const DeviceRangeRecord* range, bool to) {
  Counts c;
  if (range == nullptr || !ReadCounts(&c)) return false;
  unsigned table = kPassFilterHeaderSize + c.area * kAreaRangeSize;
  if (!to) table += c.to * kDeviceRangeSize;
  const unsigned count = to ? c.to : c.from;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned offset = table + i * kDeviceRangeSize;
    if (GetRecord(Data().data() + offset) == *range) {
      return Splice(offset, nullptr, 0, kDeviceRangeSize,
                    to ? kPassFilterDeviceToCountOffset : kPassFilterDeviceFromCountOffset, -1);
    }
  }
  return false;
}

bool CPassFilter::DeleteDeviceToRange(const DeviceRangeRecord* range) {
  return DeleteDeviceRange(range, true);
}
bool CPassFilter::DeleteDeviceFromRange(const DeviceRangeRecord* range) {
  return DeleteDeviceRange(range, false);
}

bool CPassFilterDef::WriteDefaultFiles() {
  return WriteDefaultFiles(".");
}

// One file written is enough for true; WriteDefaultFilesInto tells which ones failed.
bool CPassFilterDef::WriteDefaultFiles(const char* folder) {
  bool any = false;
  for (const DefaultFileOutcome& outcome : WriteDefaultFilesInto(folder)) any = any || outcome.problem.IsEmpty();
  return any;
}

// Tries each file on its own, so one failure does not stop the rest, and returns one outcome per
// file in table order.
std::vector<DefaultFileOutcome> CPassFilterDef::WriteDefaultFilesInto(const char* folder) {
  std::vector<DefaultFileOutcome> outcomes;
  for (const DefaultFilterFile& file : kDefaultFilterFiles) {
    DefaultFileOutcome outcome{file.name, {}};
    const CString path = PathJoin(CString(folder), CString(file.name));
    CAtomicFile out;
    CFileException error;
    try {
      // A failed Open returns false; throwing the error it filled in sends it to the same handler
      // as a CFileException from Write or Commit.
      if (!out.Open(path, CFile::modeWrite | CFile::typeBinary, &error)) throw error;
      out.Write(file.bytes, sizeof file.bytes);
      // The last step in the try block, so an empty problem means that the commit went through as
      // well.
      out.Commit();
    } catch (const CFileException& e) {
      out.Abort();
      outcome.problem = e.m_strReason.IsEmpty() ? DescribeFileError(e.m_lOsError, path) : e.m_strReason;
    }
    outcomes.push_back(outcome);
  }
  return outcomes;
}

namespace {

// The filter checks read 16-bit words in the order the file uses.
WORD ReadWord(const BYTE* p, bool bigEndian) {
  return bigEndian ? ReadU16BE(p) : static_cast<WORD>(p[0] | (p[1] << 8));
}

// The checks build on each other: the size comes first so that the header words can be read, and
// the tables are walked only once the counts are known to fit. The first problem found ends the
// check. The problem pointer may be null, and its text is left alone on success.
bool CheckFilter(const BYTE* data, size_t size, bool bigEndian, CString* problem) {
  auto fail = [problem](const CString& text) {
    if (problem) *problem = text;
    return false;
  };
  if (!data || size < kPassFilterHeaderSize)
    return fail(CString::Formatted("the filter is %u bytes long, shorter than its %u-byte header",
                                   static_cast<unsigned>(size), kPassFilterHeaderSize));
  const unsigned length = ReadWord(data + kPassFilterLengthOffset, bigEndian);
  if (length != size)
    return fail(CString::Formatted("its length field gives %u bytes but the file is %u bytes long", length,
                                   static_cast<unsigned>(size)));
  const unsigned version = ReadWord(data + kPassFilterVersionOffset, bigEndian);
  if (version < 1 || version > 2) return fail(CString::Formatted("it has the version %u; versions 1 and 2 are read", version));
  for (unsigned at : {kPassFilterPhysicalLimitOffset, kPassFilterLogicalLimitOffset}) {
    const int limit = ReadWord(data + at, bigEndian);
    if (limit < kPacketLengthLimitMin || limit > kPacketLengthLimitMax)
      return fail(CString::Formatted("it gives the packet length limit %d; limits are %d..%d", limit,
                                     kPacketLengthLimitMin, kPacketLengthLimitMax));
  }
  const size_t areas = ReadWord(data + kPassFilterAreaCountOffset, bigEndian);
  const size_t to = ReadWord(data + kPassFilterDeviceToCountOffset, bigEndian);
  const size_t from = ReadWord(data + kPassFilterDeviceFromCountOffset, bigEndian);
  const size_t needed = kPassFilterHeaderSize + areas * kAreaRangeSize + (to + from) * kDeviceRangeSize;
  // Besides finding missing or surplus bytes, this equality is what keeps both loops below inside
  // the data.
  if (needed != size)
    return fail(CString::Formatted("its tables count %u area, %u device-to and %u device-from ranges, which take %u "
                                   "bytes, but the file is %u bytes long",
                                   static_cast<unsigned>(areas), static_cast<unsigned>(to),
                                   static_cast<unsigned>(from), static_cast<unsigned>(needed),
                                   static_cast<unsigned>(size)));
  const BYTE* p = data + kPassFilterHeaderSize;
  for (size_t i = 0; i < areas; ++i, p += kAreaRangeSize)
    if (ReadWord(p, bigEndian) > ReadWord(p + 2, bigEndian))
      return fail(CString::Formatted("area range %u runs backwards", static_cast<unsigned>(i + 1)));
  // Both device tables are walked as one run, so the number in a message continues across them:
  // after three device-to ranges the first device-from range is number 4.
  for (size_t i = 0; i < to + from; ++i, p += kDeviceRangeSize) {
    const unsigned code = ReadWord(p, bigEndian);
    if (code > 255 || ReadWord(p + 4, bigEndian) != code)
      return fail(CString::Formatted("device range %u does not give one device code 0..255",
                                     static_cast<unsigned>(i + 1)));
    if (ReadWord(p + 2, bigEndian) > ReadWord(p + 6, bigEndian))
      return fail(CString::Formatted("device range %u runs backwards", static_cast<unsigned>(i + 1)));
  }
  return true;
}

}  // namespace

bool CheckPassFilterFile(const BYTE* data, size_t size, CString* problem) {
  return CheckFilter(data, size, true, problem);
}

bool CheckTemporaryFilterFile(const BYTE* data, size_t size, CString* problem) {
  // The limit itself is already too long, which is why the message names one byte less.
  if (size >= kTemporaryFilterLimit) {
    if (problem)
      *problem = CString::Formatted("it is %u bytes long; a temporary filter is sent in one message and holds at most "
                                    "%u bytes",
                                    static_cast<unsigned>(size), kTemporaryFilterLimit - 1);
    return false;
  }
  // The byte order is the one whose length field matches the file.
  const bool littleEndian =
      data && size >= 2 && ReadU16BE(data) != size && static_cast<size_t>(data[0] | (data[1] << 8)) == size;
  // Big-endian is assumed unless only the other reading fits: a 44-byte file starting 0x2C, 0x00
  // reads as 11264 or 44, so it is little-endian. When neither fits, CheckFilter reports the
  // big-endian length as wrong.
  return CheckFilter(data, size, !littleEndian, problem);
}

