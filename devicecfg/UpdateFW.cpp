#include "devicecfg/UpdateFW.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/base/File.h"
#include "project/ByteOrder.h"
#include "project/DeviceTable.h"

namespace {

// Longest record line that is looked at; the rest of a longer line is dropped
// (no valid record comes near it: 255 data bytes need 514 characters).
constexpr size_t kMaxLineLength = 1023;
// Longest first line the format tests look at.
constexpr size_t kMaxFirstLineLength = 127;

constexpr unsigned kHighStartAddress = 0x80000;
constexpr unsigned kSRecordAddressSpace = 0x1000000;
// Data of either format that ends above this address is never part of an image.
constexpr unsigned kTopAddress = 0xF9FF;

bool IsHighStartCode(int code) {
  return GetDeviceRow(code).Has(kHighStart);
}

constexpr std::array<signed char, 256> MakeHexTable() {
  std::array<signed char, 256> table{};
  for (auto& v : table) v = -1;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = static_cast<signed char>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
  return table;
}
constexpr std::array<signed char, 256> kHexTable = MakeHexTable();

int HexDigit(char c) {
  return kHexTable[static_cast<unsigned char>(c)];
}

// Two hex digits at pos of line; -1 when they are missing or not hex.
int HexByte(std::string_view line, size_t pos) {
  if (pos + 2 > line.size()) return -1;
  const int hi = HexDigit(line[pos]);
  const int lo = HexDigit(line[pos + 1]);
  if (hi < 0 || lo < 0) return -1;
  return (hi << 4) | lo;
}

bool OnlySpaceFrom(std::string_view line, size_t pos) {
  for (size_t i = pos; i < line.size(); ++i) {
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
  }
  return true;
}

// Walks text line by line: each line without its end, cut to kMaxLineLength.
class LineReader {
 public:
  LineReader(const char* text, size_t length) : m_text(text), m_length(text ? length : 0) {}
  bool Next(std::string_view* line) {
    if (m_pos >= m_length) return false;
    const char* start = m_text + m_pos;
    const void* nl = std::memchr(start, '\n', m_length - m_pos);
    size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : m_length - m_pos;
    m_pos += len + (nl ? 1 : 0);
    if (len > 0 && start[len - 1] == '\r') --len;
    *line = std::string_view(start, std::min(len, kMaxLineLength));
    return true;
  }

 private:
  const char* m_text;
  size_t m_length;
  size_t m_pos = 0;
};

// One data record: where it goes, and where its decoded bytes are kept.
struct DataRecord {
  unsigned address;
  unsigned count;
  size_t payload;  // offset of the data bytes in the reader's byte store
};

enum class RecordResult { Skip, Data, Bad };

// An S1 or S2 line: count, address, data and a checksum that makes the
// ones' complement of the byte sum.
RecordResult ParseSRecordLine(std::string_view line, DataRecord* out, std::vector<BYTE>* payload) {
  if (line.size() < 2 || line[0] != 'S' || (line[1] != '1' && line[1] != '2')) return RecordResult::Skip;
  const unsigned addressBytes = line[1] == '1' ? 2 : 3;
  const int count = HexByte(line, 2);
  if (count < 0 || static_cast<unsigned>(count) < addressBytes + 1) return RecordResult::Bad;
  const size_t end = 4 + 2 * static_cast<size_t>(count);
  if (line.size() < end || !OnlySpaceFrom(line, end)) return RecordResult::Bad;
  const size_t mark = payload->size();
  unsigned sum = static_cast<unsigned>(count);
  unsigned address = 0;
  for (int i = 0; i < count; ++i) {
    const int b = HexByte(line, 4 + 2 * static_cast<size_t>(i));
    if (b < 0) return RecordResult::Bad;
    sum += static_cast<unsigned>(b);
    if (static_cast<unsigned>(i) < addressBytes) {
      address = (address << 8) | static_cast<unsigned>(b);
    } else if (i < count - 1) {
      payload->push_back(static_cast<BYTE>(b));
    }
  }
  if ((sum & 0xFF) != 0xFF) {
    payload->resize(mark);
    return RecordResult::Bad;
  }
  out->address = address;
  out->count = static_cast<unsigned>(count) - addressBytes - 1;
  out->payload = mark;
  return RecordResult::Data;
}

// An Intel hex line: ':', count, 16-bit address, type, data and a checksum
// that makes the byte sum 0. *type receives the record type.
RecordResult ParseIntelHexLine(std::string_view line, DataRecord* out, int* type,
                               std::vector<BYTE>* payload) {
  if (line.empty() || line[0] != ':') return RecordResult::Skip;
  const int count = HexByte(line, 1);
  if (count < 0) return RecordResult::Bad;
  const size_t end = 11 + 2 * static_cast<size_t>(count);
  if (line.size() < end || !OnlySpaceFrom(line, end)) return RecordResult::Bad;
  const size_t mark = payload->size();
  unsigned sum = 0;
  for (size_t pos = 1; pos < end; pos += 2) {
    const int b = HexByte(line, pos);
    if (b < 0) {
      payload->resize(mark);
      return RecordResult::Bad;
    }
    sum += static_cast<unsigned>(b);
    if (pos >= 9 && pos + 2 < end) payload->push_back(static_cast<BYTE>(b));
  }
  if ((sum & 0xFF) != 0) {
    payload->resize(mark);
    return RecordResult::Bad;
  }
  out->address = static_cast<unsigned>((HexByte(line, 3) << 8) | HexByte(line, 5));
  out->count = static_cast<unsigned>(count);
  out->payload = mark;
  *type = HexByte(line, 7);
  return RecordResult::Data;
}

// Copies the record's bytes for addresses from..to-1 to image offset
// 32 + address - base, as far as the image reaches.
void CopyRecordBytes(const DataRecord& record, const std::vector<BYTE>& payload, unsigned from, unsigned to,
                     unsigned base, std::vector<BYTE>* image) {
  const unsigned first = std::max(record.address, from);
  const unsigned last = std::min(record.address + record.count, to);
  for (unsigned address = first; address < last; ++address) {
    const size_t offset = FirmwareDownloadHeader::kSize + (address - base);
    if (offset >= image->size()) break;
    (*image)[offset] = payload[record.payload + (address - record.address)];
  }
}

bool ReadWholeFile(const char* path, std::vector<char>* text) {
  if (path == nullptr || *path == '\0') return false;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
  try {
    size_t used = 0;
    text->resize(static_cast<size_t>(file.GetLength()) + 1);
    for (;;) {
      if (used == text->size()) text->resize(text->size() * 2);
      const UINT got =
          file.Read(text->data() + used, static_cast<UINT>(std::min<size_t>(text->size() - used, 1u << 30)));
      if (got == 0) break;
      used += got;
    }
    text->resize(used);
  } catch (const CFileException&) {
    file.Abort();
    return false;
  }
  file.Abort();
  return true;
}

unsigned HandOver(std::vector<BYTE> data, BYTE** image) {
  if (data.empty() || image == nullptr) return 0;
  BYTE* buffer = new (std::nothrow) BYTE[data.size()];
  if (buffer == nullptr) return 0;
  std::memcpy(buffer, data.data(), data.size());
  *image = buffer;
  return static_cast<unsigned>(data.size());
}

bool FirstLineStartsWith(const char* path, const char* extension, char a, char b) {
  if (path == nullptr || *path == '\0' || extension == nullptr || *extension == '\0') return false;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
  char first[kMaxFirstLineLength + 1] = {};
  UINT got = 0;
  try {
    got = file.Read(first, kMaxFirstLineLength);
  } catch (const CFileException&) {
    got = 0;
  }
  file.Abort();
  return got > 0 && (first[0] == a || first[0] == b);
}

}  // namespace

bool FirmwareDownloadHeader::Unpack(const BYTE* image, unsigned length, FirmwareDownloadHeader* out) {
  if (image == nullptr || out == nullptr || length < kSize) return false;
  out->signature = image[0];
  out->format = image[1];
  out->length = ReadU32BE(image + 2);
  out->dataChecksum = ReadU32BE(image + 6);
  out->deviceCode = image[13];
  std::memcpy(out->deviceType, image + 14, 4);
  out->checksum = image[31];
  return true;
}

const char* FirmwareDeviceTypeCode(int deviceCode) {
  const char* code = GetDeviceRow(deviceCode).typeCode;
  return *code ? code : nullptr;
}

bool CUpdateFW::SetDeviceInfo(const CDeviceInfo* info) {
  if (info == nullptr) return false;
  m_info.Copy(info);
  return true;
}

bool CUpdateFW::SetTarget(int deviceCode, int box) {
  if (deviceCode < 0 || deviceCode > 255 || box < 0 || box > 65535) return false;
  m_info.m_nDeviceCode = deviceCode;
  m_info.m_nBox = box;
  return true;
}

bool CUpdateFW::SetBoard(int board) {
  if (board < 0 || board > 7) return false;
  m_board = board;
  return true;
}

void CUpdateFW::GetAddressWindow(unsigned* limit, unsigned* start) const {
  unsigned s = 0;
  unsigned l = kSRecordAddressSpace;
  switch (GetDeviceRow(m_info.m_nDeviceCode).window) {
    case FirmwareWindow::kWindowDimmer:
      s = (m_board >= 1 && m_board <= 4) ? 0x980 : 0x8000;
      l = kTopAddress;
      break;
    case FirmwareWindow::kWindow8000:
      s = 0x8000;
      l = kTopAddress;
      break;
    case FirmwareWindow::kWindowEC00:
      s = 0xEC00;
      l = kTopAddress;
      break;
    case FirmwareWindow::kWindowFull:
      break;
  }
  if (limit) *limit = l;
  if (start) *start = s;
}

void CUpdateFW::GetIntelHexWindow(unsigned* limit, unsigned* start) const {
  const DeviceRow& row = GetDeviceRow(m_info.m_nDeviceCode);
  unsigned s = 0xB20;
  unsigned l = 0x1FFC;
  if (row.Has(kAltHexWindow) && (m_options & 0x2) != 0) {
    s = 0x1020;
    l = 0x3FFC;
  } else if (row.Has(kLowHexStart)) {
    s = 0x720;
  }
  if (limit) *limit = l;
  if (start) *start = s;
}

std::vector<BYTE> CUpdateFW::ParseSRecord(const char* text, size_t length) const {
  if (!HasTarget()) return {};
  unsigned start = 0;
  unsigned limit = 0;
  GetAddressWindow(&limit, &start);

  std::vector<DataRecord> records;
  std::vector<BYTE> payload;
  unsigned lowest = 0xFFFFFF;
  unsigned highestEnd = 0;
  LineReader reader(text, length);
  std::string_view line;
  while (reader.Next(&line)) {
    DataRecord record{};
    const RecordResult result = ParseSRecordLine(line, &record, &payload);
    if (result == RecordResult::Bad) return {};
    if (result == RecordResult::Skip) continue;
    const unsigned end = record.address + record.count;
    if (end > limit) continue;
    lowest = std::min(lowest, record.address);
    highestEnd = std::max(highestEnd, end);
    records.push_back(record);
  }

  const bool startOk =
      lowest == start || (IsHighStartCode(m_info.m_nDeviceCode) && lowest > kHighStartAddress);
  if (!startOk || lowest >= highestEnd || highestEnd > kSRecordAddressSpace) return {};

  size_t imageLength = highestEnd - lowest + FirmwareDownloadHeader::kSize;
  imageLength = (imageLength + 31) / 32 * 32;
  std::vector<BYTE> image(imageLength, 0);
  for (const DataRecord& record : records) {
    CopyRecordBytes(record, payload, lowest, highestEnd, lowest, &image);
  }
  BuildDownloadHeader(image.data(), static_cast<unsigned>(image.size()));
  return image;
}

std::vector<BYTE> CUpdateFW::ParseIntelHex(const char* text, size_t length) const {
  if (!HasTarget()) return {};
  std::vector<DataRecord> records;
  std::vector<BYTE> payload;
  unsigned lowest = 0xFFFFFFFF;
  unsigned highestEnd = 0;
  LineReader reader(text, length);
  std::string_view line;
  while (reader.Next(&line)) {
    DataRecord record{};
    int type = 0;
    const RecordResult result = ParseIntelHexLine(line, &record, &type, &payload);
    if (result == RecordResult::Bad) return {};
    if (result == RecordResult::Skip) continue;
    if (type == 0x02 || type == 0x04) {
      // A non-zero segment or upper address would fold higher data onto the
      // low addresses; such a file is not for these devices.
      if (record.count != 2) return {};
      const int hi = HexByte(line, 9);
      const int lo = HexByte(line, 11);
      if (hi != 0 || lo != 0) return {};
      continue;
    }
    if (type != 0x00) continue;
    const unsigned end = record.address + record.count;
    if (end > kTopAddress) continue;
    lowest = std::min(lowest, record.address);
    highestEnd = std::max(highestEnd, end);
    records.push_back(record);
  }
  if (records.empty() || lowest != 0 || highestEnd < 1 || highestEnd > 65535) return {};

  unsigned start = 0;
  unsigned limit = 0;
  GetIntelHexWindow(&limit, &start);
  if (highestEnd >= limit) highestEnd = limit;
  if (highestEnd <= start) return {};

  std::vector<BYTE> image(highestEnd - start + FirmwareDownloadHeader::kSize, 0);
  for (const DataRecord& record : records) {
    // Bytes of a record that runs past the clamped end still count up to it.
    if (record.address + record.count < start || record.address > highestEnd) continue;
    CopyRecordBytes(record, payload, start, highestEnd, start, &image);
  }
  BuildDownloadHeader(image.data(), static_cast<unsigned>(image.size()));
  return image;
}

unsigned CUpdateFW::ReadSRecord(const char* path, BYTE** image) {
  if (image == nullptr || !HasTarget()) return 0;
  std::vector<char> text;
  if (!ReadWholeFile(path, &text)) return 0;
  return HandOver(ParseSRecord(text.data(), text.size()), image);
}

unsigned CUpdateFW::ReadIntelHex(const char* path, BYTE** image) {
  if (image == nullptr || !HasTarget()) return 0;
  std::vector<char> text;
  if (!ReadWholeFile(path, &text)) return 0;
  return HandOver(ParseIntelHex(text.data(), text.size()), image);
}

bool CUpdateFW::BuildDownloadHeader(BYTE* image, unsigned length) const {
  if (image == nullptr || length < FirmwareDownloadHeader::kSize) return false;
  std::memset(image, 0, FirmwareDownloadHeader::kSize);
  image[0] = 'B';
  image[1] = 2;
  if (m_oldStyle && GetDeviceRow(m_info.m_nDeviceCode).Has(kOldStyleHeader)) {
    image[1] = 1;
    WriteU32BE(image + 2, length);
  } else {
    WriteU32BE(image + 2, length - FirmwareDownloadHeader::kSize);
  }
  image[10] = 1;
  image[11] = 1;
  image[12] = 0xFF;
  if (const char* code = FirmwareDeviceTypeCode(m_info.m_nDeviceCode)) {
    image[13] = static_cast<BYTE>(m_info.m_nDeviceCode);
    std::memcpy(image + 14, code, 4);
  }
  image[18] = 3;
  image[19] = 2;
  DWORD sum = 0;
  for (unsigned i = FirmwareDownloadHeader::kSize; i < length; ++i) sum += image[i];
  WriteU32BE(image + 6, 0u - sum);
  unsigned headerSum = 0;
  for (unsigned i = 0; i < 31; ++i) headerSum += image[i];
  image[31] = static_cast<BYTE>(0u - headerSum);
  return true;
}

FirmwareLoadResult LoadFirmwareImage(const char* path, const CDeviceInfo& target, int board, DWORD options,
                                     std::vector<BYTE>* image) {
  if (image) image->clear();
  if (path == nullptr || image == nullptr) return FirmwareLoadResult::NotFirmware;
  const size_t length = std::strlen(path);
  const char* extension = path + (length > 3 ? length - 3 : 0);
  const bool srec = IsSRecordFile(path, extension);
  if (!srec && !IsIntelHexFile(path, extension)) return FirmwareLoadResult::NotFirmware;
  CUpdateFW loader;
  loader.SetDeviceInfo(&target);
  loader.SetOldStyle((options & 1) != 0);
  loader.m_options = options;
  if (!loader.SetBoard(board)) return FirmwareLoadResult::NotSuitable;
  std::vector<char> text;
  if (!ReadWholeFile(path, &text)) return FirmwareLoadResult::NotSuitable;
  *image =
      srec ? loader.ParseSRecord(text.data(), text.size()) : loader.ParseIntelHex(text.data(), text.size());
  return image->empty() ? FirmwareLoadResult::NotSuitable : FirmwareLoadResult::Loaded;
}

bool IsSRecordFile(const char* path, const char* extension) {
  return FirstLineStartsWith(path, extension, 'S', 's');
}

bool IsIntelHexFile(const char* path, const char* extension) {
  return FirstLineStartsWith(path, extension, ':', ':');
}
