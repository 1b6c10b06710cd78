/*
 * Moves bytes between a CFile and the program through one buffer, which holds unwritten bytes when
 * storing and read-ahead when loading. Reads and writes check the direction first and throw
 * CArchiveException if it is wrong. Because of the read-ahead, the file's own position runs ahead
 * of what the caller has consumed; the count checks and the in-place view both correct for the
 * unread part of the buffer. A storing archive should be ended with Close, as the destructor
 * swallows errors from its last flush.
 */
#include "platform/base/Archive.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kBufferSize = 4096;
// Loading reads ahead in larger pieces: projects hold megabytes of small records.
constexpr size_t kReadAheadSize = 65536;

// The length and position of the file a loading archive reads, asked of the
// file once (at the first count check) and then followed as the archive reads
// it, so that the checks before every text and array cost no system calls.
// Loading runs one archive at a time on a thread; another archive, or another
// file, asks the file again.
struct LoadPosition {
  const CArchive* archive = nullptr;
  const CFile* file = nullptr;
  ULONGLONG length = 0;
  ULONGLONG position = 0;
};
thread_local LoadPosition t_load;
}

CString CArchiveException::GetErrorMessage() const {
  CString what;
  switch (m_cause) {
    case endOfFile: what = "it ends unexpectedly"; break;
    case badIndex: what = "it holds a record that is not valid"; break;
    case badClass: what = "it holds an object of an unexpected type"; break;
    case badSchema: what = "it was written by an unsupported version of the program"; break;
    case readOnly: what = "it was opened for loading, not storing"; break;
    case writeOnly: what = "it was opened for storing, not loading"; break;
    default: what = "it is not in the expected format"; break;
  }
  CString text;
  if (m_strFileName.IsEmpty()) {
    text.Format("The data cannot be read: %s", what);
  } else {
    text.Format("\"%s\" cannot be read: %s", m_strFileName, what);
  }
  if (!m_strDetail.IsEmpty()) text.AppendFormat(" (%s)", m_strDetail);
  text += '.';
  return text;
}

CArchive::CArchive(CFile* file, UINT mode) : m_file(file), m_mode(mode) {
  if (IsStoring()) m_buffer.reserve(kBufferSize);
}

CArchive::~CArchive() {
  // A later archive could be created at this same address and would then take over a stale length
  // and position.
  if (t_load.archive == this) t_load = LoadPosition{};
  if (!m_closed && IsStoring() && !(m_mode & bNoFlushOnDelete)) {
    try {
      Flush();
    } catch (...) {
      // A destructor cannot report; callers that care call Close().
    }
  }
}

void CArchive::ThrowError(int cause, const char* detail) const {
  throw CArchiveException(cause, m_file ? m_file->GetFilePath().GetString() : "", detail);
}

void CArchive::CheckMode(bool wantLoad) const {
  if (wantLoad && !IsLoading()) ThrowError(CArchiveException::writeOnly, "");
  if (!wantLoad && IsLoading()) ThrowError(CArchiveException::readOnly, "");
}

// Returns fewer bytes than asked at the end of the file instead of throwing. Large remainders skip
// the buffer: with 100 bytes buffered, a read of 70000 copies those and fetches the other 69900
// straight into the caller's memory.
UINT CArchive::Read(void* buffer, UINT count) {
  CheckMode(true);
  auto* out = static_cast<BYTE*>(buffer);
  UINT done = 0;
  while (done < count) {
    if (m_bufferPos < m_buffer.size()) {
      size_t take = std::min<size_t>(count - done, m_buffer.size() - m_bufferPos);
      std::memcpy(out + done, m_buffer.data() + m_bufferPos, take);
      m_bufferPos += take;
      done += static_cast<UINT>(take);
      continue;
    }
    if (count - done >= kReadAheadSize) {
      done += ReadFile(out + done, count - done);
      break;
    }
    m_buffer.resize(kReadAheadSize);
    UINT n = ReadFile(m_buffer.data(), kReadAheadSize);
    m_buffer.resize(n);
    m_bufferPos = 0;
    if (n == 0) break;
  }
  return done;
}

// File reads go through here so that both followed positions stay in step with the file.
UINT CArchive::ReadFile(void* buffer, UINT count) {
  const UINT n = m_file->Read(buffer, count);
  if (t_load.archive == this) t_load.position += n;
  m_filePos += n;
  return n;
}

// The view must show the same bytes as the file from offset 0, since it is indexed by file
// position. The owner is held to keep those bytes alive.
void CArchive::SetInPlaceView(const BYTE* view, ULONGLONG length, std::shared_ptr<const void> owner) {
  CheckMode(true);
  m_view = view;
  m_viewLength = view ? length : 0;
  m_viewOwner = view ? std::move(owner) : nullptr;
  // Where the read-ahead ends; from here on the archive follows it.
  m_filePos = m_file->GetPosition();
}

const BYTE* CArchive::InPlacePosition() const {
  if (!m_view || !IsLoading()) return nullptr;
  // The consumer's position is the file position less the unread buffer: after one read-ahead of
  // 65536 bytes with 100 consumed, 65536 - 65436 = 100.
  const ULONGLONG at = m_filePos - (m_buffer.size() - m_bufferPos);
  return at <= m_viewLength ? m_view + at : nullptr;
}

const BYTE* CArchive::TakeInPlace(UINT count) {
  if (!m_view || !IsLoading()) return nullptr;
  const ULONGLONG at = m_filePos - (m_buffer.size() - m_bufferPos);
  // Subtracting instead of adding at + count keeps the test free of overflow. A null return has
  // consumed nothing, so the caller can still read the bytes normally.
  if (at > m_viewLength || count > m_viewLength - at) return nullptr;
  // Read past them all the same: a file that ends before them is refused as
  // ever, and the view is only handed out for bytes the file still holds.
  UINT left = count;
  while (left > 0) {
    if (m_bufferPos == m_buffer.size()) {
      m_buffer.resize(kReadAheadSize);
      const UINT n = ReadFile(m_buffer.data(), kReadAheadSize);
      m_buffer.resize(n);
      m_bufferPos = 0;
      if (n == 0) ThrowError(CArchiveException::endOfFile, "");
    }
    const size_t take = std::min<size_t>(left, m_buffer.size() - m_bufferPos);
    m_bufferPos += take;
    left -= static_cast<UINT>(take);
  }
  return m_view + at;
}

void CArchive::ReadExactFromFile(void* buffer, UINT count) {
  if (Read(buffer, count) != count) ThrowError(CArchiveException::endOfFile, "");
}

void CArchive::Write(const void* buffer, UINT count) {
  CheckMode(false);
  const auto* in = static_cast<const BYTE*>(buffer);
  // Older bytes go out first to keep the order. With 4000 buffered, a write of 200 flushes the
  // 4000 and buffers the 200; a block of 4096 or more goes directly to the file.
  if (m_buffer.size() + count > kBufferSize) {
    Flush();
    if (count >= kBufferSize) {
      m_file->Write(in, count);
      return;
    }
  }
  m_buffer.insert(m_buffer.end(), in, in + count);
}

void CArchive::Flush() {
  if (IsStoring()) {
    if (!m_buffer.empty()) {
      std::vector<BYTE> pending;
      // The buffer is emptied before the write, so if that throws, the destructor does not write
      // the same bytes again.
      pending.swap(m_buffer);
      m_file->Write(pending.data(), static_cast<UINT>(pending.size()));
    }
  }
}

void CArchive::Close() {
  if (m_closed) return;
  Flush();
  m_closed = true;
}

// Drops what is still buffered; marking the archive closed also stops the destructor from
// flushing. Bytes already written to the file stay there.
void CArchive::Abort() {
  m_buffer.clear();
  m_closed = true;
}

// Unread buffer plus the rest of the file: for 100000 bytes, with 65536 read ahead and 100
// consumed, 65436 + 34464 = 99900.
ULONGLONG CArchive::GetBytesLeft() const {
  if (!IsLoading()) return 0;
  ULONGLONG buffered = m_buffer.size() - m_bufferPos;
  if (t_load.archive != this || t_load.file != m_file) {
    t_load.archive = this;
    t_load.file = m_file;
    t_load.length = m_file->GetLength();
    t_load.position = m_file->GetPosition();
  }
  return buffered + (t_load.length > t_load.position ? t_load.length - t_load.position : 0);
}

void CArchive::CheckCount(ULONGLONG count, ULONGLONG itemSize, const char* what) {
  ULONGLONG left = GetBytesLeft();
  // Dividing avoids an overflow of count * itemSize. With 10 bytes left, 3 items of 4 bytes are
  // refused, as 10 / 4 is 2. Items of size 0 may number at most one more than the bytes left.
  if ((itemSize && count > left / itemSize) || (!itemSize && count > left + 1)) {
    CString detail;
    detail.Format("%s: %llu, more than the %llu bytes left can hold", what, count, left);
    ThrowError(CArchiveException::badIndex, detail);
  }
}

// The length takes 1, 3 or 7 bytes: 254 fits the single byte, 255 needs the marker and a WORD,
// 65534 the marker, 0xFFFF and a UINT. 0xFFFE is not written as a WORD length because
// ReadStringLength takes it for Unicode text.
void CArchive::WriteStringLength(ULONGLONG length) {
  if (length < 0xFF) {
    *this << static_cast<BYTE>(length);
  } else if (length < 0xFFFE) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
  } else if (length < 0xFFFFFFFF) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<UINT>(length);
  } else {
    ThrowError(CArchiveException::genericException, "text too long");
  }
}

ULONGLONG CArchive::ReadStringLength() {
  BYTE b = 0;
  *this >> b;
  if (b < 0xFF) return b;
  WORD w = 0;
  *this >> w;
  if (w == 0xFFFE) ThrowError(CArchiveException::genericException, "Unicode text");
  if (w < 0xFFFE) return w;
  UINT d = 0;
  *this >> d;
  if (d == 0xFFFFFFFF) ThrowError(CArchiveException::genericException, "text too long");
  return d;
}

CArchive& CArchive::operator<<(const CString& s) {
  WriteStringLength(static_cast<ULONGLONG>(s.GetLength()));
  Write(s.GetString(), static_cast<UINT>(s.GetLength()));
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  ULONGLONG length = ReadStringLength();
  // Checked before the string is allocated, so a damaged length ends in an exception rather than a
  // request for up to 4 GB.
  CheckCount(length, 1, "text longer than the data");
  std::string bytes(static_cast<size_t>(length), '\0');
  ReadExact(bytes.data(), static_cast<UINT>(length));
  s = CString(std::move(bytes));
  return *this;
}
