#include "comm/PacketLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <random>
#include <vector>

#include "comm/TextFormat.h"
#include "comm/VarnetString.h"
#include "platform/base/Heap.h"

using comm_text::Append;
using comm_text::Format;

namespace {

const char* const kHeaderLine = "\r\nDate,Time,Pkt Delay,Message,From,To,Data,XData\r\n";
const char* const kFirstDelay = "00 00 00.000";
constexpr int kGatherMs = 3;
constexpr size_t kLinesPerWrite = 256;
// A batch of this many lines or more was a backlog.
constexpr size_t kLargeBatch = 1024;

// English abbreviations: the 7-bit packing holds no other characters.
const char* MonthName(int month) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
}

bool IsAsciiAlnum(BYTE c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void RandomHeader(BYTE header[kLogHeaderSize]) {
  static std::mt19937 generator(static_cast<unsigned>(std::time(nullptr)) ^ std::random_device{}());
  header[0] = 1;
  for (int i = 1; i < kLogHeaderSize; ++i) header[i] = static_cast<BYTE>(generator() & 0xFF);
}

const char* BadPacketText(DWORD flags) {
  if (flags & kPacketBadStart) return "Bad Sync";
  if (flags & kPacketBadLength) return "Bad Length (Timeout)";
  if (flags & kPacketBadChecksum) return "Bad Checksum";
  return "Bad Packet";
}

int ToMilliseconds(const SYSTEMTIME& t) {
  return ((t.wHour * 3600 + t.wMinute * 60 + t.wSecond) * 1000) + t.wMilliseconds;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\","; }

}  // namespace

SYSTEMTIME TimeBetween(const SYSTEMTIME& current, const SYSTEMTIME& previous) {
  const int now = ToMilliseconds(current);
  const int before = ToMilliseconds(previous);
  const int delay = before > now ? 0 : now - before;
  SYSTEMTIME result;
  result.wMilliseconds = static_cast<WORD>(delay % 1000);
  result.wSecond = static_cast<WORD>((delay / 1000) % 60);
  result.wMinute = static_cast<WORD>((delay / 60000) % 60);
  result.wHour = static_cast<WORD>((delay / 3600000) % 60);
  return result;
}

CPacketLog::CPacketLog() = default;

CPacketLog::~CPacketLog() {
  StopWriter();
  MutexLock guard(m_fileLock);
  if (m_file.IsOpen()) m_file.Abort();
}

void CPacketLog::SetBackgroundWriting(bool on) {
  if (!on) StopWriter();
  CCriticalSectionLock guard(m_lock);
  if (on && !m_background) {
    {
      MutexLock q(m_queueLock);
      m_stopWriter = false;
    }
    m_writer = std::thread([this] { WriterLoop(); });
    m_background = true;
  }
}

void CPacketLog::StopWriter() {
  {
    CCriticalSectionLock guard(m_lock);
    if (!m_background) return;
    m_background = false;  // what comes now is written at once
  }
  {
    MutexLock q(m_queueLock);
    m_stopWriter = true;
  }
  m_queueChanged.notify_all();
  if (m_writer.joinable()) m_writer.join();
}

void CPacketLog::Flush() {
  UniqueMutexLock q(m_queueLock);
  m_queueChanged.wait(q, [this] { return (m_queue.empty() && !m_batchInHand) || !m_writer.joinable(); });
}

void CPacketLog::WriterLoop() {
  std::deque<PendingLine> batch;
  for (;;) {
    {
      UniqueMutexLock q(m_queueLock);
      m_batchInHand = false;
      m_queueChanged.notify_all();  // for Flush
      m_writerWaiting = true;
      m_queueChanged.wait(q, [this] { return !m_queue.empty() || m_stopWriter; });
      m_writerWaiting = false;
      if (m_queue.empty()) return;  // stopping, and everything is written
      batch.swap(m_queue);
      // The records refused came after every one in the batch and before any queued from now on.
      if (m_missed.missed != 0) batch.push_back(std::exchange(m_missed, PendingLine()));
      m_batchInHand = true;
    }
    const bool busy = batch.size() > 1;
    const bool large = batch.size() >= kLargeBatch;
    WriteBatch(batch);
    batch.clear();
    if (large) {
      // A backlog that is gone leaves its memory free: it goes back to the
      // system once no more lines wait, rather than staying the size of the burst.
      bool drained;
      {
        MutexLock q(m_queueLock);
        drained = m_queue.empty();
      }
      if (drained) CompactHeap();
    }
    // While packets keep coming, lines are gathered for a few milliseconds
    // so that each open and write of the file carries many of them.
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(kGatherMs));
  }
}

void CPacketLog::Queue(PendingLine&& line) {
  bool wake;
  {
    MutexLock q(m_queueLock);
    if (m_queue.size() >= kBacklogLimit) {
      // The disk or the writer is slower than the packets: the newest are
      // counted instead of held, so that memory stays bounded.
      m_missed.missed += line.missed != 0 ? line.missed : 1;
      m_missed.path = std::move(line.path);
      m_missed.record.receiveTime = line.record.receiveTime;
      return;
    }
    m_queue.push_back(std::move(line));
    wake = m_writerWaiting;
  }
  if (wake) m_queueChanged.notify_all();
}

void CPacketLog::WriteBatch(std::deque<PendingLine>& batch) {
  HeaderSource headerSource;
  {
    CCriticalSectionLock guard(m_lock);
    headerSource = m_headerSource;
  }
  MutexLock guard(m_fileLock);
  // Lines for one file go in with one open and one write; each still counts
  // as its own append, so the bytes are those of one append per line.
  std::vector<std::string> pieces;
  for (size_t i = 0; i < batch.size();) {
    size_t end = i + 1;
    while (end < batch.size() && batch[end].path == batch[i].path) ++end;
    CFileException error;
    bool written = false;
    if (m_file.Open(batch[i].path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                        CFile::typeBinary, &error)) {
      // A few hundred lines a write keep the formatted text small however long the batch.
      written = true;
      for (size_t from = i; from < end && written; from += kLinesPerWrite) {
        pieces.clear();
        for (size_t k = from; k < end && k < from + kLinesPerWrite; ++k) {
          if (batch[k].text) {
            pieces.emplace_back(batch[k].text);
          } else if (batch[k].missed != 0) {
            AddMissedPieces(batch[k].missed, batch[k].record.receiveTime, pieces);
          } else {
            AddLinePieces(batch[k].record, pieces);
          }
        }
        try {
          WritePieces(pieces, headerSource);
        } catch (const CFileException& e) {
          error = e;
          written = false;
        }
      }
      m_file.Abort();
    }
    NoteWritten(batch[i].path, written, error.m_lOsError);
    i = end;
  }
}

void CPacketLog::SetEnabled(bool enabled) {
  CCriticalSectionLock guard(m_lock);
  m_enabled = enabled;
}

void CPacketLog::SetPath(const CString& folder) {
  CCriticalSectionLock guard(m_lock);
  m_folder = folder;
}

void CPacketLog::SetProgramName(const CString& name) {
  CCriticalSectionLock guard(m_lock);
  m_programName = name;
}

void CPacketLog::SetHeaderSource(HeaderSource source) {
  CCriticalSectionLock guard(m_lock);
  m_headerSource = std::move(source);
}

CString CPacketLog::CurrentFilePath() const {
  CCriticalSectionLock guard(m_lock);
  return PathForNow();
}

CString CPacketLog::PathForNow() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The name changes with the hour: it is made again only then.
  const std::tuple<int, int, int, int> hour{now.wYear, now.wMonth, now.wDay, now.wHour};
  if (m_pathHour == hour && m_pathFolder == m_folder && m_pathProgram == m_programName) return m_path;
  m_pathHour = hour;
  m_pathFolder = m_folder;
  m_pathProgram = m_programName;
  CString name;
  name.Format("%s Log m%02dd%02dh%02d.elg", m_programName.GetString(), now.wMonth, now.wDay, now.wHour);
  // The folder is stored as typed: join with a separator when it has none.
  m_path = PathJoin(m_folder, name);
  return m_path;
}

bool CPacketLog::OpenFile(int* osError) {
  CFileException error;
  const bool open = m_file.Open(PathForNow(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                                  CFile::typeBinary, &error);
  *osError = error.m_lOsError;
  return open;
}

CString CPacketLog::WhyNotWritten(const CString& path, int osError, const CString& fallback) {
  // What is wrong with the folder itself comes before the file's own error.
  const CString folder = PathFolder(path).IsEmpty() ? CString(".") : PathFolder(path);
  if (CString problem = DescribeFolderProblem(folder); !problem.IsEmpty()) return problem;
  if (osError == ENOSPC || osError == EDQUOT) return "the disk is full";
  return osError ? CString::FromUtf8(std::strerror(osError)) : fallback;
}

void CPacketLog::NoteWritten(const CString& path, bool written, int osError) {
  const ULONGLONG end = m_appendEnd;
  m_appendEnd = 0;
  MutexLock guard(m_problemLock);
  if (written) {
    // Lines that fit into what a failed append left free are no sign of room:
    // only an append that gets past where the failed one would have ended is.
    if (m_failing && path == m_failedPath && end < m_failedEnd) return;
    m_failing = false;
    return;
  }
  if (m_failing) return;
  m_failing = true;
  m_failedPath = path;
  m_failedEnd = end;
  const CString folder = PathFolder(path).IsEmpty() ? CString(".") : PathFolder(path);
  m_writeProblem = CString::Formatted(
      "Packets are no longer logged to \"%s\": %s.\n\nThe log keeps the lines written before; logging takes up "
      "again by itself as soon as the folder can be written.",
      folder.GetString(), WhyNotWritten(path, osError, "the file cannot be written").GetString());
}

CString CPacketLog::TakeWriteProblem() {
  MutexLock guard(m_problemLock);
  return std::exchange(m_writeProblem, CString());
}

bool CPacketLog::Open() {
  bool background = false;
  {
    CCriticalSectionLock guard(m_lock);
    m_openProblem.Empty();
    if (!m_enabled) return true;
    background = m_background;
  }
  // Lines logged before reach their files ahead of the header.
  if (background) Flush();
  CCriticalSectionLock guard(m_lock);
  MutexLock fileGuard(m_fileLock);
  if (!m_enabled) return true;
  CFileException error;
  const CString path = PathForNow();
  bool written = m_file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                       CFile::typeBinary, &error);
  if (written) {
    try {
      WriteLine(kHeaderLine);
    } catch (const CFileException& e) {
      error = e;
      written = false;
    }
    m_file.Abort();
  }
  return NoteOpened(path, written ? CString() : WhyNotWritten(path, error.m_lOsError, error.GetErrorMessage()));
}

bool CPacketLog::CheckFolder() {
  CCriticalSectionLock guard(m_lock);
  m_openProblem.Empty();
  if (!m_enabled) return true;
  MutexLock fileGuard(m_fileLock);
  const CString path = PathForNow();
  struct stat st {};
  if (::stat(SystemPath(path).c_str(), &st) != 0) {
    // No file yet: the first line makes it, if the folder takes files.
    return NoteOpened(path, DescribeFolderProblem(PathFolder(path).IsEmpty() ? CString(".") : PathFolder(path)));
  }
  CFileException error;
  const bool open = m_file.Open(path, CFile::modeReadWrite | CFile::typeBinary, &error);
  if (open) m_file.Abort();
  return NoteOpened(path, open ? CString() : WhyNotWritten(path, error.m_lOsError, error.GetErrorMessage()));
}

bool CPacketLog::NoteOpened(const CString& path, const CString& problem) {
  {
    // A log that cannot start is told by the caller; its next failures are not news.
    MutexLock problemGuard(m_problemLock);
    m_failing = !problem.IsEmpty();
  }
  if (problem.IsEmpty()) return true;
  const CString folder = PathFolder(path).IsEmpty() ? CString(".") : PathFolder(path);
  m_openProblem = CString::Formatted("Packets cannot be logged to \"%s\": %s.", folder.GetString(), problem.GetString());
  return false;
}

CString CPacketLog::OpenProblem() const {
  CCriticalSectionLock guard(m_lock);
  return m_openProblem;
}

std::string CPacketLog::FormatLine(const VarnetRawPacket& record, const std::string& delay) {
  std::string line;
  for (const std::string& field : LineFields(record, delay)) line += Quoted(field);
  line += "\r\n";
  return line;
}

std::vector<std::string> CPacketLog::LineFields(const VarnetRawPacket& record, const std::string& delay) {
  const SYSTEMTIME& t = record.receiveTime;
  std::vector<std::string> fields;
  fields.push_back(Format("%02d %s %02d", t.wDay, MonthName(t.wMonth), t.wYear % 100));
  fields.push_back(Format("%2d %02d %02d.%03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
  fields.push_back(delay);

  const BYTE* b = record.bytes;
  char columns[kDecodeColumns][kFieldTextSize] = {};
  bool haveColumns = false;
  if (record.flags & kPacketBad) {
    fields.push_back(BadPacketText(record.flags));
    fields.push_back("");
    fields.push_back("");
  } else {
    CVarnetString().DecodeColumns(b, columns);
    haveColumns = true;
    fields.push_back(columns[0]);
    fields.push_back(columns[1]);
    fields.push_back(columns[2]);
  }

  int n = kVarnet1Length;
  if (b[0] == kVarnet2Start) n = 4 * b[1] + 4 <= kVarnetMaxPacket ? 4 * b[1] + 4 : kVarnet2MinLength;
  const DWORD received = record.receivedCount < kVarnetMaxPacket ? record.receivedCount : kVarnetMaxPacket;
  if (static_cast<DWORD>(n) > received) n = static_cast<int>(received);

  std::string data;
  for (int i = 0; i < n; ++i) Append(data, i + 1 < n ? "%02x," : "%02x", b[i]);
  std::string xdata;
  if (b[0] == kVarnet1BlockStart) {
    for (int i = 0; i < n; ++i) xdata += IsAsciiAlnum(b[i]) ? static_cast<char>(b[i]) : '_';
  } else if (b[0] == kVarnet2Start) {
    if (!haveColumns) CVarnetString().Decode(b, columns[4], kFieldTextSize, CVarnetString::kDataCharacters);
    xdata = columns[4];
    if (xdata.size() >= 2 && xdata.front() == '"' && xdata.back() == '"') xdata = xdata.substr(1, xdata.size() - 2);
  }
  if (xdata.empty()) xdata = ".";
  fields.push_back(data);
  fields.push_back(xdata);
  return fields;
}

void CPacketLog::LogPacket(const VarnetRawPacket& record) {
  CCriticalSectionLock guard(m_lock);
  if (!m_enabled) return;
  PendingLine line;
  line.path = PathForNow();
  line.record = record;
  if (m_background) {
    Queue(std::move(line));
  } else {
    WriteAtOnce(line);
  }
}

void CPacketLog::CountMissed(unsigned long count, const SYSTEMTIME& last) {
  CCriticalSectionLock guard(m_lock);
  if (!m_enabled || count == 0) return;
  PendingLine line;
  line.path = PathForNow();
  line.record.receiveTime = last;
  line.missed = count;
  if (m_background) {
    Queue(std::move(line));
  } else {
    WriteAtOnce(line);
  }
}

void CPacketLog::WriteAtOnce(const PendingLine& line) {
  MutexLock fileGuard(m_fileLock);
  int osError = 0;
  if (!OpenFile(&osError)) {
    NoteWritten(line.path, false, osError);
    return;
  }
  std::vector<std::string> pieces;
  if (line.missed != 0) {
    AddMissedPieces(line.missed, line.record.receiveTime, pieces);
  } else {
    AddLinePieces(line.record, pieces);
  }
  bool written = true;
  try {
    WritePieces(pieces, m_headerSource);
  } catch (const CFileException& e) {
    written = false;
    osError = e.m_lOsError;
  }
  m_file.Abort();
  NoteWritten(line.path, written, osError);
}

void CPacketLog::AddLinePieces(const VarnetRawPacket& record, std::vector<std::string>& pieces) {
  std::string delay;
  if (m_hasPrevious) {
    const SYSTEMTIME d = TimeBetween(record.receiveTime, m_previous);
    delay = Format("%2d %02d %02d.%03d", d.wHour, d.wMinute, d.wSecond, d.wMilliseconds);
  } else {
    delay = kFirstDelay;
    m_hasPrevious = true;
  }
  m_previous = record.receiveTime;
  // Every quote, text and comma is its own append. A piece that ends a group
  // at its seventh character closes that group at seven bytes, so one append
  // of the whole line would give a different file.
  for (const std::string& field : LineFields(record, delay)) {
    pieces.insert(pieces.end(), {"\"", field, "\"", ","});
  }
  pieces.push_back("\r\n");
}

void CPacketLog::AddMissedPieces(unsigned long count, const SYSTEMTIME& last, std::vector<std::string>& pieces) {
  const SYSTEMTIME& t = last;
  const std::vector<std::string> fields = {
      Format("%02d %s %02d", t.wDay, MonthName(t.wMonth), t.wYear % 100),
      Format("%2d %02d %02d.%03d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds),
      "",
      Format("%lu packets not logged: they came faster than they could be kept", count),
      "",
      "",
      "",
      "."};
  // The next line's delay counts from the last packet received, logged or not.
  m_previous = last;
  m_hasPrevious = true;
  for (const std::string& field : fields) pieces.insert(pieces.end(), {"\"", field, "\"", ","});
  pieces.push_back("\r\n");
}

int CPacketLog::Pack7(const char in[8], BYTE out[8]) {
  ULONGLONG v = 0;
  for (int k = 0; k < 8; ++k) v |= static_cast<ULONGLONG>(static_cast<BYTE>(in[k]) & 0x7F) << (7 * k);
  int count = 0;
  for (int j = 0; j < 7; ++j) {
    out[j] = static_cast<BYTE>((v >> (8 * j)) & 0xFF);
    if (out[j] != 0) count = j + 1;
  }
  out[7] = 0;
  return count;
}

int CPacketLog::Unpack7(const BYTE in[7], char out[8]) {
  ULONGLONG v = 0;
  for (int j = 0; j < 7; ++j) v |= static_cast<ULONGLONG>(in[j]) << (8 * j);
  int count = 0;
  for (int k = 0; k < 8; ++k) {
    out[k] = static_cast<char>((v >> (7 * k)) & 0x7F);
    if (out[k] != 0) count = k + 1;
  }
  return count;
}

void CPacketLog::WriteLine(const std::string& text) { WritePieces({text}, m_headerSource); }

void CPacketLog::WritePieces(const std::vector<std::string>& pieces, const HeaderSource& headerSource) {
  const ULONGLONG before = m_file.GetLength();
  // The bytes from the last whole group on, as they were: an append that
  // fails part way (a full disk) is cut back to them, so that the file never
  // ends in half a line.
  std::vector<BYTE> tail;
  const ULONGLONG tailAt = before >= kLogHeaderSize ? before - (before % 7) : 0;
  if (before >= kLogHeaderSize && tailAt < before) {
    tail.resize(static_cast<size_t>(before - tailAt));
    m_file.Seek(static_cast<LONGLONG>(tailAt), CFile::begin);
    if (m_file.Read(tail.data(), static_cast<UINT>(tail.size())) != tail.size()) return;
  }
  try {
    AppendPieces(pieces, headerSource);
  } catch (const CFileException&) {
    try {
      m_file.SetLength(before >= kLogHeaderSize ? before : 0);
      if (!tail.empty()) {
        m_file.Seek(static_cast<LONGLONG>(tailAt), CFile::begin);
        m_file.Write(tail.data(), static_cast<UINT>(tail.size()));
      }
    } catch (const CFileException&) {
      // Nothing more can be done with this file now.
    }
    throw;
  }
}

void CPacketLog::AppendPieces(const std::vector<std::string>& pieces, const HeaderSource& headerSource) {
  BYTE header[kLogHeaderSize];
  ULONGLONG length = m_file.GetLength();
  if (length < kLogHeaderSize) {
    // A new file, or a damaged one too short to hold its header: its few
    // bytes cannot be read back, so it starts again.
    if (length != 0) m_file.SetLength(0);
    if (headerSource) {
      headerSource(header);
    } else {
      RandomHeader(header);
    }
    m_file.SeekToBegin();
    m_file.Write(header, kLogHeaderSize);
    length = kLogHeaderSize;
  } else {
    m_file.SeekToBegin();
    if (m_file.Read(header, kLogHeaderSize) != kLogHeaderSize) return;
  }
  const unsigned step = kStepTable[header[3] % 6];
  const unsigned k0 = header[4] % 20;
  auto key = [&](ULONGLONG offset) { return kKeyTable[(k0 + step * offset) % 20]; };

  // Each piece is appended as if on its own: the partial group at the end is
  // unpacked, the piece's characters added, and the groups packed again. The
  // pieces are applied to the end of the file held in memory and written once.
  const ULONGLONG start = length - (length % 7);
  std::vector<BYTE> region(static_cast<size_t>(length - start));
  if (!region.empty()) {
    m_file.Seek(static_cast<LONGLONG>(start), CFile::begin);
    if (m_file.Read(region.data(), static_cast<UINT>(region.size())) != region.size()) return;
  }
  std::vector<char> work;
  for (const std::string& text : pieces) {
    const ULONGLONG end = start + region.size();
    const ULONGLONG whole = end - (end % 7);
    const size_t tailAt = static_cast<size_t>(whole - start);
    work.clear();
    if (end != whole) {
      BYTE tail[7] = {};
      for (size_t i = tailAt; i < region.size(); ++i) tail[i - tailAt] = region[i] ^ key(start + i);
      char carried[8];
      const int count = Unpack7(tail, carried);
      for (int i = 0; i < count; ++i)
        if (carried[i] != 0) work.push_back(carried[i]);
    }
    for (char c : text) {
      if (c == 0) continue;
      work.push_back(static_cast<BYTE>(c) > 0x7F ? '?' : c);
    }
    region.resize(tailAt);
    ULONGLONG at = whole;
    for (size_t i = 0; i < work.size(); i += 8) {
      char take[8] = {};
      for (size_t j = 0; j < 8 && i + j < work.size(); ++j) take[j] = work[i + j];
      BYTE packed[8];
      const int count = Pack7(take, packed);
      for (int j = 0; j < count; ++j) region.push_back(packed[j] ^ key(at++));
    }
  }
  m_appendEnd = start + region.size();
  m_file.Seek(static_cast<LONGLONG>(start), CFile::begin);
  if (!region.empty()) m_file.Write(region.data(), static_cast<UINT>(region.size()));
}
