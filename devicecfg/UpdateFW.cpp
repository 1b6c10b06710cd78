/*
 * Turns a firmware text file of S-records or Intel hex records into a binary image: a download
 * header followed by the data. LoadFirmwareImage picks the format from the file's first character,
 * sets up a CUpdateFW with the device, board and options, and has it load the file. The loader
 * feeds the lines to a scan object, which decodes records, gathers their data and stops at the
 * first damaged one. The scan's Finish then judges the file as a whole and has BuildDownloadHeader
 * complete the image. An empty image means a refusal, whose reason goes into a FirmwareProblem.
 */
#include "devicecfg/UpdateFW.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/File.h"
#include "project/ByteOrder.h"
#include "project/DeviceTable.h"

namespace {

// Longest record line that is looked at; the rest of a longer line is dropped
// (no valid record comes near it: 255 data bytes need 514 characters).
constexpr size_t kMaxLineLength = 1023;
// Longest first line the format tests look at.
constexpr size_t kMaxFirstLineLength = 127;

// For a device with the high-start flag, S-record data may also begin anywhere above this address,
// not just at the window's start.
constexpr unsigned kHighStartAddress = 0x80000;
// One past the highest 24-bit address, which is the most an S2 record can name.
constexpr unsigned kSRecordAddressSpace = 0x1000000;
// Data of either format that ends above this address is never part of an image.
constexpr unsigned kTopAddress = 0xF9FF;

bool IsHighStartCode(int code) {
  return GetDeviceRow(code).Has(kHighStart);
}

// Gives 0 to 15 for a hex digit in either case and -1 for every other byte. The entries are signed
// so that -1 fits.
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
  // The cast keeps a byte of 0x80 or more from becoming a negative index where char is signed.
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
  // A null text reads as no lines. The views that Next hands out point into the text, so it must
  // outlive them.
  LineReader(const char* text, size_t length) : m_text(text), m_length(text ? length : 0) {}
  bool Next(std::string_view* line) {
    if (m_pos >= m_length) return false;
    const char* start = m_text + m_pos;
    const void* nl = std::memchr(start, '\n', m_length - m_pos);
    size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : m_length - m_pos;
    // The position moves past the whole line before the '\r' is trimmed and the line cut, so
    // dropped characters do not come back as a line of their own.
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

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf only measures, but it uses up args, so the second needs a copy taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra 1 lets vsnprintf put its closing zero on the string's own terminator. A format error
  // gives a negative length and so an empty text.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// One data record: where it goes and its decoded bytes.
struct DataRecord {
  unsigned address = 0;
  unsigned count = 0;
  // No record overruns this: an S1 carries at most 252 data bytes, an S2 251 and an Intel hex
  // record 255.
  std::array<BYTE, 256> data{};
};

// Skip is a line the parser does not handle, which is no error. Data is a record whose digits and
// checksum hold. Bad comes with a reason in *why.
enum class RecordResult { Skip, Data, Bad };

// Checks the hex digits of a record line from `from` to `end` (exclusive) and
// that nothing but spaces follows; *why says what is wrong.
bool RecordDigitsOk(std::string_view line, size_t from, size_t end, unsigned count, std::string* why) {
  if (line.size() < end) {
    *why = Formatted("its byte count says %u bytes but the line holds %zu", count, (line.size() - from) / 2);
    return false;
  }
  // Once these digits are proven, the parsers can use HexByte on them without testing for -1.
  for (size_t pos = from; pos < end; ++pos) {
    if (HexDigit(line[pos]) < 0) {
      *why = Formatted("character %zu is not a hex digit", pos + 1);
      return false;
    }
  }
  if (!OnlySpaceFrom(line, end)) {
    *why = Formatted("characters follow its checksum at character %zu", end + 1);
    return false;
  }
  return true;
}

// An S1 or S2 line: count, address, data and a checksum that makes the
// ones' complement of the byte sum.
RecordResult ParseSRecordLine(std::string_view line, DataRecord* out, std::string* why) {
  // Other lines go back as Skip, so that the caller can offer them to ParseSRecordMark.
  if (line.size() < 2 || line[0] != 'S' || (line[1] != '1' && line[1] != '2')) return RecordResult::Skip;
  const unsigned addressBytes = line[1] == '1' ? 2 : 3;
  const int count = HexByte(line, 2);
  if (count < 0) {
    *why = "its byte count is not two hex digits";
    return RecordResult::Bad;
  }
  // The count takes in address, data and checksum, so an S1 needs at least 3 and an S2 at least 4.
  if (static_cast<unsigned>(count) < addressBytes + 1) {
    *why = Formatted("its byte count %d is too small for an S%c record", count, line[1]);
    return RecordResult::Bad;
  }
  // The record ends after two characters of type, two of count and two for each counted byte:
  // S1050000ABCD82 has count 5 and 4 + 10 = 14 characters.
  if (!RecordDigitsOk(line, 2, 4 + 2 * static_cast<size_t>(count), static_cast<unsigned>(count), why))
    return RecordResult::Bad;
  unsigned sum = static_cast<unsigned>(count);
  unsigned address = 0;
  unsigned n = 0;
  // In S1050000ABCD82 bytes 0 and 1 make the address 0, bytes 2 and 3 are the data AB CD, and byte
  // 4 is the checksum, which is summed but not stored.
  for (int i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned>(HexByte(line, 4 + 2 * static_cast<size_t>(i)));
    sum += b;
    if (static_cast<unsigned>(i) < addressBytes) {
      address = (address << 8) | b;
    } else if (i < count - 1) {
      out->data[n++] = static_cast<BYTE>(b);
    }
  }
  // For S1050000ABCD82 the sum 05 + AB + CD + 82 is 0x1FF, whose low byte is FF as required.
  if ((sum & 0xFF) != 0xFF) {
    // The sum already includes the given checksum, so that is taken off before the right one is
    // worked out: 0x1FF - 0x82 = 0x17D, and the complement of 7D is 82.
    const unsigned given = static_cast<unsigned>(HexByte(line, 2 + 2 * static_cast<size_t>(count)));
    *why = Formatted("its checksum is %02X where its bytes make %02X", given, (~(sum - given)) & 0xFF);
    return RecordResult::Bad;
  }
  out->address = address;
  out->count = n;
  return RecordResult::Data;
}

// The other S-records that the loader looks at: S5 and S6 (how many data
// records came before) and S7 to S9 (the end). *type is the record's digit,
// *value its count (S5, S6). S3 stays unread, as every other record type.
RecordResult ParseSRecordMark(std::string_view line, int* type, unsigned* value, std::string* why) {
  if (line.size() < 2 || line[0] != 'S') return RecordResult::Skip;
  // Address or count bytes of S0 to S9; 0 for the records not looked at here.
  static constexpr std::array<unsigned, 10> kFieldBytes = {0, 0, 0, 0, 0, 2, 3, 4, 3, 2};
  if (line[1] < '0' || line[1] > '9') return RecordResult::Skip;
  const unsigned fieldBytes = kFieldBytes[static_cast<size_t>(line[1] - '0')];
  // S0, S3 and S4 leave here before their digits or checksum are looked at.
  if (fieldBytes == 0) return RecordResult::Skip;
  const int count = HexByte(line, 2);
  if (count < 0) {
    *why = "its byte count is not two hex digits";
    return RecordResult::Bad;
  }
  if (static_cast<unsigned>(count) < fieldBytes + 1) {
    *why = Formatted("its byte count %d is too small for an S%c record", count, line[1]);
    return RecordResult::Bad;
  }
  if (!RecordDigitsOk(line, 2, 4 + 2 * static_cast<size_t>(count), static_cast<unsigned>(count), why))
    return RecordResult::Bad;
  unsigned sum = static_cast<unsigned>(count);
  unsigned field = 0;
  for (int i = 0; i < count; ++i) {
    const auto b = static_cast<unsigned>(HexByte(line, 4 + 2 * static_cast<size_t>(i)));
    sum += b;
    // Bytes past the field are summed but not kept. For S7 to S9 the field is an address, which
    // SRecordScan::Mark does not use.
    if (static_cast<unsigned>(i) < fieldBytes) field = (field << 8) | b;
  }
  if ((sum & 0xFF) != 0xFF) {
    const unsigned given = static_cast<unsigned>(HexByte(line, 2 + 2 * static_cast<size_t>(count)));
    *why = Formatted("its checksum is %02X where its bytes make %02X", given, (~(sum - given)) & 0xFF);
    return RecordResult::Bad;
  }
  *type = line[1] - '0';
  *value = field;
  return RecordResult::Data;
}

// An Intel hex line: ':', count, 16-bit address, type, data and a checksum
// that makes the byte sum 0. *type receives the record type.
RecordResult ParseIntelHexLine(std::string_view line, DataRecord* out, int* type, std::string* why) {
  if (line.empty() || line[0] != ':') return RecordResult::Skip;
  const int count = HexByte(line, 1);
  if (count < 0) {
    *why = "its byte count is not two hex digits";
    return RecordResult::Bad;
  }
  // Eleven characters surround the data: the ':', two of count, four of address, two of type and
  // two of checksum. :02000000ABCD86 has count 2 and ends at 15.
  const size_t end = 11 + 2 * static_cast<size_t>(count);
  // Count, address, type and checksum add 5 bytes to the data, which makes the number comparable
  // with the digit pairs after the ':'.
  if (!RecordDigitsOk(line, 1, end, static_cast<unsigned>(count) + 5, why)) return RecordResult::Bad;
  unsigned sum = 0;
  unsigned n = 0;
  for (size_t pos = 1; pos < end; pos += 2) {
    const auto b = static_cast<unsigned>(HexByte(line, pos));
    sum += b;
    // Data begins at character 9. The last pair is the checksum, so it is summed but not stored.
    if (pos >= 9 && pos + 2 < end) out->data[n++] = static_cast<BYTE>(b);
  }
  // In :02000000ABCD86 the bytes before the checksum make 0x17A, and 0x86 brings that to 0x200,
  // whose low byte is 0.
  if ((sum & 0xFF) != 0) {
    const unsigned given = static_cast<unsigned>(HexByte(line, end - 2));
    *why = Formatted("its checksum is %02X where its bytes make %02X", given, (0u - (sum - given)) & 0xFF);
    return RecordResult::Bad;
  }
  out->address = static_cast<unsigned>((HexByte(line, 3) << 8) | HexByte(line, 5));
  out->count = n;
  *type = HexByte(line, 7);
  return RecordResult::Data;
}

// A null problem is allowed, for callers that want only the image.
void Say(FirmwareProblem* problem, FirmwareLoadResult verdict, int line, std::string reason) {
  if (!problem) return;
  problem->verdict = verdict;
  problem->line = line;
  problem->reason = std::move(reason);
}

// The file's own first and last data address, the image those make (with the
// header, padded to whole 32-byte blocks) and the limit it passes.
std::string TooLargeReason(unsigned lowest, unsigned highestEnd) {
  // highestEnd is one past the last data byte, so this is the whole span, gaps between records
  // included.
  const size_t data = static_cast<size_t>(highestEnd) - lowest;
  // Must round as SRecordScan::Finish does, or the text would name a length other than the one
  // tested.
  const size_t image = (data + FirmwareDownloadHeader::kSize + 31) / 32 * 32;
  return Formatted(
      "its data runs from address 0x%X to 0x%X (%zu bytes); with the %u-byte download header, padded "
      "to a multiple of 32 bytes, that is an image of %zu bytes, and no device takes an image of more "
      "than %u bytes",
      lowest, highestEnd - 1, data, FirmwareDownloadHeader::kSize, image, kLargestFirmwareImage);
}

constexpr const char* kCutShort = "it ends without its end record: it may be cut short";

// Feeds the lines of a text to a scan (numbered from 1, each without its
// end and cut to kMaxLineLength) until the scan stops.
template <class Scan>
void ScanText(const char* text, size_t length, Scan& scan) {
  LineReader reader(text, length);
  std::string_view line;
  for (int number = 1; reader.Next(&line); ++number) {
    if (!scan.Line(line, number)) return;
  }
}

// The same from a file, a piece at a time, so that only one line is kept;
// false when the file cannot be read.
template <class Scan>
bool ScanFile(const char* path, Scan& scan) {
  if (path == nullptr || *path == '\0') return false;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
  std::vector<char> chunk(1 << 16);
  std::string line;
  bool cut = false;  // the rest of an over-long line is dropped
  int number = 1;
  try {
    for (;;) {
      const UINT got = file.Read(chunk.data(), static_cast<UINT>(chunk.size()));
      if (got == 0) break;
      for (UINT i = 0; i < got; ++i) {
        const char c = chunk[i];
        if (c == '\n') {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          // A line of exactly 1024 characters is not cut while it is gathered, since its last one
          // might have been a '\r'. It is cut here instead.
          if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
          if (!scan.Line(line, number++)) {
            file.Abort();
            // A scan that stops still counts as a file that was read: the scan holds the failure,
            // and its Finish returns an empty image.
            return true;
          }
          line.clear();
          cut = false;
        } else if (!cut) {
          line.push_back(c);
          // One more than the longest line, so that a cut "\r" is still seen.
          if (line.size() > kMaxLineLength + 1) {
            line.resize(kMaxLineLength);
            cut = true;
          }
        }
      }
    }
  } catch (const CFileException&) {
    file.Abort();
    return false;
  }
  file.Abort();
  // A last line without '\n' is scanned too. Otherwise a file whose end record lacks one would be
  // refused as cut short.
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    scan.Line(line, number);
  }
  return true;
}

// Moves the image into a raw buffer that the caller owns and frees with delete[]. For an empty
// image or a failed allocation it returns 0 and leaves *image as it was.
unsigned HandOver(std::vector<BYTE> data, BYTE** image) {
  if (data.empty() || image == nullptr) return 0;
  BYTE* buffer = new (std::nothrow) BYTE[data.size()];
  if (buffer == nullptr) return 0;
  std::memcpy(buffer, data.data(), data.size());
  *image = buffer;
  return static_cast<unsigned>(data.size());
}

// S-records of one target: the records inside its window go into a buffer
// that reaches the largest image's length either side of the first one, so a
// file is held in bounded memory. Once its data spans more, only the extent
// is kept, so that the refusal can say where the file's data really ends.
// A file must end with its end record (S7 to S9) or carry a count (S5, S6)
// that matches its data records: a file cut at a record boundary reads as
// sound records otherwise, and half an image would go to the device.
class SRecordScan {
 public:
  SRecordScan(unsigned start, unsigned limit, bool highStart, FirmwareProblem* problem)
      : m_start(start), m_limit(limit), m_highStart(highStart), m_problem(problem) {}

  // Returns false to stop the reading. Each line is tried as a data record, then as a count or end
  // record, and passed over when it is neither.
  bool Line(std::string_view line, int number) {
    DataRecord record;
    std::string why;
    RecordResult result = ParseSRecordLine(line, &record, &why);
    if (result == RecordResult::Skip) {
      int type = 0;
      unsigned value = 0;
      result = ParseSRecordMark(line, &type, &value, &why);
      if (result == RecordResult::Data) return Mark(type, value, number);
    }
    if (result == RecordResult::Skip) return true;
    if (result == RecordResult::Bad)
      return Fail(FirmwareLoadResult::Damaged, number, Formatted("line %d: ", number) + why);
    // Counted before the window test, because S5 and S6 count the data records wherever their data
    // lies.
    ++m_dataRecords;
    const unsigned end = record.address + record.count;
    // The limit is exclusive and a record that crosses it is dropped whole: with the limit 0xF9FF,
    // 16 bytes at 0xF9F0 would end at 0xFA00 and are not taken.
    if (end > m_limit) return true;
    m_inWindow = true;
    m_lowest = std::min(m_lowest, record.address);
    m_highestEnd = std::max(m_highestEnd, end);
    // Once the data is too large only the extent still grows. The buffer has been released and
    // must not be written.
    if (m_tooLarge) return true;
    if (m_buffer.empty()) {
      // The first record lands in the middle of the buffer, since later ones may lie below it. The
      // base is signed because it is negative when the first address is smaller than the largest
      // image.
      m_base = static_cast<long long>(record.address) - kLargestFirmwareImage;
      m_buffer.assign(2 * static_cast<size_t>(kLargestFirmwareImage), 0);
    }
    // Has to come before the copy: while the span stays within the limit, each address lies less
    // than one limit away from the first record's, so the index fits the buffer.
    if (m_highestEnd - m_lowest + FirmwareDownloadHeader::kSize > kLargestFirmwareImage) {
      m_tooLarge = true;
      m_buffer.clear();
      m_buffer.shrink_to_fit();
      return true;
    }
    for (unsigned i = 0; i < record.count; ++i)
      m_buffer[static_cast<size_t>(record.address + i - m_base)] = record.data[i];
    return true;
  }

  // The image, or empty with the problem said.
  std::vector<BYTE> Finish(const CUpdateFW& loader) {
    // The order of the tests decides which reason is told: a file cut short is reported before its
    // addresses are judged, and a size over the limit before a wrong start.
    if (m_failed) return {};
    if (m_dataRecords == 0) {
      Say(m_problem, FirmwareLoadResult::Damaged, 0, "it holds no S1 or S2 data records");
      return {};
    }
    if (!m_ended) {
      Say(m_problem, FirmwareLoadResult::Damaged, 0, kCutShort);
      return {};
    }
    if (!m_inWindow) {
      Say(m_problem, FirmwareLoadResult::NotSuitable, 0,
          Formatted("all its data lies above address 0x%X, where the device's firmware ends", m_limit - 1));
      return {};
    }
    if (m_tooLarge) {
      Say(m_problem, FirmwareLoadResult::TooLarge, 0, TooLargeReason(m_lowest, m_highestEnd));
      return {};
    }
    // The data must begin exactly at the window's start. A high-start device also takes any
    // beginning above 0x80000, but not 0x80000 itself.
    const bool startOk = m_lowest == m_start || (m_highStart && m_lowest > kHighStartAddress);
    if (!startOk) {
      Say(m_problem, FirmwareLoadResult::NotSuitable, 0,
          Formatted("its data begins at address 0x%X, where the device's firmware begins at 0x%X", m_lowest,
                    m_start));
      return {};
    }
    // Records with an address but no data leave an empty extent: a lone S1 of count 3 at 0x8000
    // begins and ends there.
    if (m_lowest >= m_highestEnd || m_highestEnd > kSRecordAddressSpace) {
      Say(m_problem, FirmwareLoadResult::Damaged, 0, "its records carry no data bytes");
      return {};
    }
    size_t imageLength = m_highestEnd - m_lowest + FirmwareDownloadHeader::kSize;
    // Rounds up to whole 32-byte blocks: 132 becomes 163 / 32 * 32 = 160, while 128 stays 128.
    imageLength = (imageLength + 31) / 32 * 32;
    if (imageLength > kLargestFirmwareImage) {
      Say(m_problem, FirmwareLoadResult::TooLarge, 0, TooLargeReason(m_lowest, m_highestEnd));
      return {};
    }
    // The zero fill is the padding after the data. Gaps between records are zero as well, from the
    // fill of m_buffer.
    std::vector<BYTE> image(imageLength, 0);
    // Records may come in any order, so the image is taken from the lowest address seen, wherever
    // that lies in the buffer.
    const auto from = static_cast<size_t>(m_lowest - m_base);
    std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(from),
              m_buffer.begin() + static_cast<std::ptrdiff_t>(from + (m_highestEnd - m_lowest)),
              image.begin() + FirmwareDownloadHeader::kSize);
    // Must follow the copy, because the header holds a checksum of the data.
    loader.BuildDownloadHeader(image.data(), static_cast<unsigned>(image.size()));
    return image;
  }

 private:
  // S5 and S6 must match the count of the data records read (S1, S2; a file
  // whose count takes in S3 data, which no device here takes, is refused by
  // it); S7 to S9 end the file.
  bool Mark(int type, unsigned value, int number) {
    // An S5 count holds the low 16 bits of the number of records before it, S6 the low 24.
    const auto records = static_cast<unsigned>(m_dataRecords);
    // After 70000 data records an S5 has to say 70000 - 65536 = 4464, while an S6 says 70000.
    const unsigned counted = type == 5 ? records & 0xFFFF : records & 0xFFFFFF;
    if ((type == 5 || type == 6) && value != counted)
      return Fail(FirmwareLoadResult::Damaged, number,
                  Formatted("line %d: its record count says %u data records where the file has %u before it: it "
                            "may be cut short or pieced together",
                            number, value, counted));
    // A count that matches proves the file as complete as an end record does, so either satisfies
    // Finish.
    m_ended = true;
    return true;
  }

  // Marks the scan as failed, so that Finish returns empty and leaves this reason in place. The
  // false result is what Line returns to stop the reading.
  bool Fail(FirmwareLoadResult verdict, int number, std::string reason) {
    Say(m_problem, verdict, number, std::move(reason));
    m_failed = true;
    return false;
  }

  unsigned m_start, m_limit;
  bool m_highStart;
  FirmwareProblem* m_problem;
  bool m_failed = false;
  bool m_tooLarge = false;
  bool m_ended = false;
  bool m_inWindow = false;
  int m_dataRecords = 0;
  unsigned m_lowest = 0xFFFFFF;
  unsigned m_highestEnd = 0;
  long long m_base = 0;
  std::vector<BYTE> m_buffer;
};

// Intel hex data records: 16-bit addresses, so one 64 KiB buffer holds them.
class IntelHexScan {
 public:
  explicit IntelHexScan(FirmwareProblem* problem) : m_problem(problem) {}

  bool Line(std::string_view line, int number) {
    DataRecord record;
    int type = 0;
    std::string why;
    const RecordResult result = ParseIntelHexLine(line, &record, &type, &why);
    if (result == RecordResult::Skip) return true;
    if (result == RecordResult::Bad) {
      Say(m_problem, FirmwareLoadResult::Damaged, number, Formatted("line %d: ", number) + why);
      m_failed = true;
      return false;
    }
    if (type == 0x02 || type == 0x04) {
      // A non-zero segment or upper address would fold higher data onto the
      // low addresses; such a file is not for these devices.
      if (record.count != 2) {
        Say(m_problem, FirmwareLoadResult::Damaged, number,
            Formatted("line %d: an extended address record holds %u bytes, not 2", number, record.count));
        m_failed = true;
        return false;
      }
      if (record.data[0] != 0 || record.data[1] != 0) {
        Say(m_problem, FirmwareLoadResult::NotSuitable, number,
            Formatted("line %d sets an extended address of %02X%02X: its data lies above the 64 KiB that the "
                      "device's firmware has",
                      number, record.data[0], record.data[1]));
        m_failed = true;
        return false;
      }
      // An extended address of zero leaves the 16-bit addresses as they are, so the record has no
      // effect.
      return true;
    }
    if (type == 0x01) {
      m_ended = true;
      return true;
    }
    if (type != 0x00) return true;
    ++m_dataRecords;
    const unsigned end = record.address + record.count;
    // A record that ends past 0xF9FF is dropped whole, which also keeps the copy below inside the
    // 64 KiB buffer.
    if (end > kTopAddress) return true;
    if (m_buffer.empty()) m_buffer.assign(0x10000, 0);
    m_lowest = std::min(m_lowest, record.address);
    m_highestEnd = std::max(m_highestEnd, end);
    // Where two records cover the same address, the later one wins.
    std::copy(record.data.begin(), record.data.begin() + record.count,
              m_buffer.begin() + static_cast<std::ptrdiff_t>(record.address));
    return true;
  }

  // The file's data must begin at address 0, yet only the part inside the device's window goes
  // into the image. With the window 0xB20 to 0x1FFC and data from 0 up to 0x3000, that part is
  // 0x14DC = 5340 bytes.
  std::vector<BYTE> Finish(const CUpdateFW& loader) {
    if (m_failed) return {};
    if (m_dataRecords == 0) {
      Say(m_problem, FirmwareLoadResult::Damaged, 0, "it holds no data records");
      return {};
    }
    // Without its end-of-file record a file cut at a line end reads as sound.
    if (!m_ended) {
      Say(m_problem, FirmwareLoadResult::Damaged, 0, kCutShort);
      return {};
    }
    // The buffer is made by the first record below the top address, so an empty one means that
    // there was none.
    if (m_buffer.empty()) {
      Say(m_problem, FirmwareLoadResult::NotSuitable, 0,
          Formatted("all its data lies above address 0x%X, where the device's firmware ends",
                    kTopAddress - 1));
      return {};
    }
    if (m_lowest != 0 || m_highestEnd < 1 || m_highestEnd > 65535) {
      Say(m_problem, FirmwareLoadResult::NotSuitable, 0,
          Formatted("its data begins at address 0x%X, where the device's firmware begins at 0", m_lowest));
      return {};
    }
    unsigned start = 0;
    unsigned limit = 0;
    loader.GetIntelHexWindow(&limit, &start);
    // Data above the window is cut off. Data that stops inside it gives a shorter image.
    unsigned highestEnd = std::min(m_highestEnd, limit);
    if (highestEnd <= start) {
      Say(m_problem, FirmwareLoadResult::NotSuitable, 0,
          Formatted("its data ends at address 0x%X, before the device's firmware begins at 0x%X", highestEnd - 1,
                    start));
      return {};
    }
    // The length is the window part plus the header, without the rounding to 32-byte blocks that
    // S-record images get.
    std::vector<BYTE> image(highestEnd - start + FirmwareDownloadHeader::kSize, 0);
    std::copy(m_buffer.begin() + start, m_buffer.begin() + highestEnd,
              image.begin() + FirmwareDownloadHeader::kSize);
    loader.BuildDownloadHeader(image.data(), static_cast<unsigned>(image.size()));
    return image;
  }

 private:
  FirmwareProblem* m_problem;
  bool m_failed = false;
  bool m_ended = false;
  int m_dataRecords = 0;
  unsigned m_lowest = 0xFFFFFFFF;
  unsigned m_highestEnd = 0;
  std::vector<BYTE> m_buffer;
};

// Only the file's very first character decides, so a leading space or blank line makes the test
// fail. The extension must not be empty, but its text is not compared.
bool FirstLineStartsWith(const char* path, const char* extension, char a, char b) {
  if (path == nullptr || *path == '\0' || extension == nullptr || *extension == '\0') return false;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return false;
  char first[kMaxFirstLineLength + 1] = {};
  UINT got = 0;
  try {
    got = file.Read(first, kMaxFirstLineLength);
  } catch (const CFileException&) {
    // A read error is treated like an empty file, so the answer is false and no exception leaves
    // here.
    got = 0;
  }
  file.Abort();
  return got > 0 && (first[0] == a || first[0] == b);
}

}  // namespace

// Copies the fields out as they stand, without testing the signature or either checksum. False
// when a pointer is null or the image is shorter than a header.
bool FirmwareDownloadHeader::Unpack(const BYTE* image, unsigned length, FirmwareDownloadHeader* out) {
  if (image == nullptr || out == nullptr || length < kSize) return false;
  out->signature = image[0];
  out->format = image[1];
  // The offsets here mirror those in BuildDownloadHeader, so the two must change together.
  out->length = ReadU32BE(image + 2);
  out->dataChecksum = ReadU32BE(image + 6);
  out->deviceCode = image[13];
  std::memcpy(out->deviceType, image + 14, 4);
  out->checksum = image[31];
  return true;
}

// Returns null for a device without a type code, and BuildDownloadHeader then leaves bytes 13 to
// 17 zero.
const char* FirmwareDeviceTypeCode(int deviceCode) {
  const char* code = GetDeviceRow(deviceCode).typeCode;
  return *code ? code : nullptr;
}

bool CUpdateFW::SetDeviceInfo(const CDeviceInfo* info) {
  if (info == nullptr) return false;
  m_info.Copy(info);
  return true;
}

// Both values are tested before either is stored, so a refusal leaves the old target whole.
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

// The window for S-records: start is where the data has to begin, and limit is one past the last
// address taken. Either pointer may be null.
void CUpdateFW::GetAddressWindow(unsigned* limit, unsigned* start) const {
  unsigned s = 0;
  unsigned l = kSRecordAddressSpace;
  switch (GetDeviceRow(m_info.m_nDeviceCode).window) {
    case FirmwareWindow::kWindowDimmer:
      // Boards 1 to 4 begin at 0x980. Board 0 and boards 5 to 7 begin at 0x8000.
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
    // Keeps the values set at the top: start 0 and the whole 24-bit address space.
    case FirmwareWindow::kWindowFull:
      break;
  }
  if (limit) *limit = l;
  if (start) *start = s;
}

// Unlike the S-record window, this one selects a part of the file's data: IntelHexScan::Finish
// cuts to it and does not ask that the data begin at its start.
void CUpdateFW::GetIntelHexWindow(unsigned* limit, unsigned* start) const {
  const DeviceRow& row = GetDeviceRow(m_info.m_nDeviceCode);
  unsigned s = 0xB20;
  unsigned l = 0x1FFC;
  // The option bit counts only for a row with the flag. Such a row without the bit can still get
  // the low start 0x720 below.
  if (row.Has(kAltHexWindow) && (m_options & 0x2) != 0) {
    s = 0x1020;
    l = 0x3FFC;
  } else if (row.Has(kLowHexStart)) {
    s = 0x720;
  }
  if (limit) *limit = l;
  if (start) *start = s;
}

// Without a target there is no window to test against, so the result is empty and problem is left
// untouched.
std::vector<BYTE> CUpdateFW::ParseSRecord(const char* text, size_t length, FirmwareProblem* problem) const {
  if (!HasTarget()) return {};
  unsigned start = 0;
  unsigned limit = 0;
  GetAddressWindow(&limit, &start);
  SRecordScan scan(start, limit, IsHighStartCode(m_info.m_nDeviceCode), problem);
  ScanText(text, length, scan);
  return scan.Finish(*this);
}

std::vector<BYTE> CUpdateFW::ParseIntelHex(const char* text, size_t length, FirmwareProblem* problem) const {
  if (!HasTarget()) return {};
  IntelHexScan scan(problem);
  ScanText(text, length, scan);
  return scan.Finish(*this);
}

// Runs the scan that ParseSRecord runs, fed from the file. When reading fails, Finish is not
// asked, since a partly read file would be judged as cut short.
std::vector<BYTE> CUpdateFW::LoadSRecordFile(const char* path, FirmwareProblem* problem) const {
  if (!HasTarget()) return {};
  unsigned start = 0;
  unsigned limit = 0;
  GetAddressWindow(&limit, &start);
  SRecordScan scan(start, limit, IsHighStartCode(m_info.m_nDeviceCode), problem);
  if (!ScanFile(path, scan)) {
    Say(problem, FirmwareLoadResult::NotFirmware, 0, "it cannot be read");
    return {};
  }
  return scan.Finish(*this);
}

std::vector<BYTE> CUpdateFW::LoadIntelHexFile(const char* path, FirmwareProblem* problem) const {
  if (!HasTarget()) return {};
  IntelHexScan scan(problem);
  if (!ScanFile(path, scan)) {
    Say(problem, FirmwareLoadResult::NotFirmware, 0, "it cannot be read");
    return {};
  }
  return scan.Finish(*this);
}

// For callers that take a raw buffer: returns its length, or 0 with *image unchanged. The buffer
// is theirs to free with delete[], and the reason for a refusal is not passed on.
unsigned CUpdateFW::ReadSRecord(const char* path, BYTE** image) {
  if (image == nullptr || !HasTarget()) return 0;
  return HandOver(LoadSRecordFile(path), image);
}

unsigned CUpdateFW::ReadIntelHex(const char* path, BYTE** image) {
  if (image == nullptr || !HasTarget()) return 0;
  return HandOver(LoadIntelHexFile(path), image);
}

// The data must already stand behind the header space. The order matters: clear the header, fill
// in its fields, store the data checksum in bytes 6 to 9, and take the header checksum last
// because it covers all of these.
bool CUpdateFW::BuildDownloadHeader(BYTE* image, unsigned length) const {
  if (image == nullptr || length < FirmwareDownloadHeader::kSize) return false;
  std::memset(image, 0, FirmwareDownloadHeader::kSize);
  image[0] = 'B';
  image[1] = 2;
  // The old form needs both the caller's setting and the device's flag. Its length field counts
  // the header, so an image of 160 bytes stores 160, where the other form stores 160 less the
  // header size.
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
    // Copies four bytes whatever the string's length, so each non-empty type code must have that
    // many to read.
    std::memcpy(image + 14, code, 4);
  }
  image[18] = 3;
  image[19] = 2;
  DWORD sum = 0;
  for (unsigned i = FirmwareDownloadHeader::kSize; i < length; ++i) sum += image[i];
  // The data's byte sum plus this field is 0 in 32 bits: a sum of 0x1234 stores 0xFFFFEDCC.
  WriteU32BE(image + 6, 0u - sum);
  unsigned headerSum = 0;
  // Byte 31 is left out because it takes the result. Bytes 0 to 31 then add up to 0 in 8 bits: a
  // sum of 0x2C5 stores 0x3B.
  for (unsigned i = 0; i < 31; ++i) headerSum += image[i];
  image[31] = static_cast<BYTE>(0u - headerSum);
  return true;
}

// Clears both outputs first, so that nothing from an earlier call survives a refusal. On success
// problem stays in that reset state, and image holds the header and data.
FirmwareLoadResult LoadFirmwareImage(const char* path, const CDeviceInfo& target, int board, DWORD options,
                                     std::vector<BYTE>* image, FirmwareProblem* problem) {
  if (image) image->clear();
  if (problem) *problem = FirmwareProblem();
  if (path == nullptr || image == nullptr) return FirmwareLoadResult::NotFirmware;
  const size_t length = std::strlen(path);
  // The last three characters, or the whole path when it is shorter. The format tests only need it
  // to be non-empty, so an empty path ends as NotFirmware.
  const char* extension = path + (length > 3 ? length - 3 : 0);
  const bool srec = IsSRecordFile(path, extension);
  if (!srec && !IsIntelHexFile(path, extension)) {
    Say(problem, FirmwareLoadResult::NotFirmware, 1,
        "its first line is neither an S-record nor an Intel hex record");
    return FirmwareLoadResult::NotFirmware;
  }
  CUpdateFW loader;
  loader.SetDeviceInfo(&target);
  // Bit 0 of the options asks for the old header form. Bit 1 is read later by GetIntelHexWindow,
  // through m_options.
  loader.SetOldStyle((options & 1) != 0);
  loader.m_options = options;
  if (!loader.SetBoard(board)) {
    Say(problem, FirmwareLoadResult::NotSuitable, 0, Formatted("the device has no board %d", board));
    return FirmwareLoadResult::NotSuitable;
  }
  FirmwareProblem found;
  // A loader without a target returns an empty image and gives no reason, so this preset decides
  // the verdict in that case.
  found.verdict = FirmwareLoadResult::NotSuitable;
  *image = srec ? loader.LoadSRecordFile(path, &found) : loader.LoadIntelHexFile(path, &found);
  if (!image->empty()) return FirmwareLoadResult::Loaded;
  if (problem) *problem = found;
  return found.verdict;
}

// Builds the message for the user from the verdict. Only the last form names the device, and a
// file in the wrong format gets a fixed text without the reason.
std::string FirmwareRefusalText(const char* path, const char* deviceName, const FirmwareProblem& problem) {
  switch (problem.verdict) {
    case FirmwareLoadResult::Damaged:
      return Formatted("File %s\nIs damaged: %s.\nFile not loaded", path, problem.reason.c_str());
    case FirmwareLoadResult::TooLarge:
      return Formatted("File %s\nIs too large for any device: %s.\nFile not loaded", path, problem.reason.c_str());
    case FirmwareLoadResult::NotFirmware:
      return "File is not correct Format\nFile not loaded";
    case FirmwareLoadResult::NotSuitable:
    case FirmwareLoadResult::Loaded:
      break;
  }
  std::string text = Formatted("File %s\nIs not suitable for the device %s\nFile not loaded", path, deviceName);
  // The test also guards reason[0] below, which needs at least one character.
  if (!problem.reason.empty()) {
    std::string reason = problem.reason;
    // The reason is worded to follow a colon, so it gets a capital to stand alone: "its data
    // begins" becomes "Its data begins". The inner cast is needed because toupper is undefined for
    // negative values other than EOF.
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    text += "\n\n" + reason + ".";
  }
  return text;
}

bool IsSRecordFile(const char* path, const char* extension) {
  return FirstLineStartsWith(path, extension, 'S', 's');
}

// The helper takes two accepted characters and this format has one, so ':' is passed twice.
bool IsIntelHexFile(const char* path, const char* extension) {
  return FirstLineStartsWith(path, extension, ':', ':');
}
