// CArchive: loading and storing of the program's records. Numbers are little
// endian; texts are archive texts: a length prefix (one byte below 255; else
// 0xFF and 16 bits below 0xFFFE; else 0xFF, 0xFFFF and 32 bits) and the bytes
// without a terminator. A short or malformed stream raises CArchiveException.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/File.h"

class CArchiveException : public CException {
 public:
  enum Cause {
    none,
    genericException,
    readOnly,
    endOfFile,
    writeOnly,
    badIndex,
    badClass,
    badSchema,
    bufferFull
  };

  explicit CArchiveException(int cause = genericException, const char* fileName = "",
                             const char* detail = "")
      : m_cause(cause), m_strFileName(fileName), m_strDetail(detail) {}
  CString GetErrorMessage() const override;

  int m_cause;
  CString m_strFileName;
  CString m_strDetail;  // what was wrong, for the message
};

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

  CArchive(CFile* file, UINT mode);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return (m_mode & load) != 0; }
  bool IsStoring() const { return !IsLoading(); }
  CFile* GetFile() const { return m_file; }

  // Reads up to count bytes and returns how many were read.
  UINT Read(void* buffer, UINT count);
  // Reads exactly count bytes or throws endOfFile. Most fields of a record
  // come from the read-ahead, without a call.
  void ReadExact(void* buffer, UINT count) {
    if (IsLoading() && m_buffer.size() - m_bufferPos >= count) {
      std::memcpy(buffer, m_buffer.data() + m_bufferPos, count);
      m_bufferPos += count;
      return;
    }
    ReadExactFromFile(buffer, count);
  }
  void Write(const void* buffer, UINT count);
  void Flush();
  void Close();
  void Abort();

  // Loading a file whose bytes are also mapped (view holds length bytes from
  // offset 0 of the file; owner keeps them): long fields can then be taken
  // where they lie instead of copied. Set before the first read.
  void SetInPlaceView(const BYTE* view, ULONGLONG length, std::shared_ptr<const void> owner);
  // The next count bytes where they lie in the view, read past as ReadExact
  // would (endOfFile when the file ends first); null, and nothing read, where
  // the archive has no view or the bytes lie beyond it.
  const BYTE* TakeInPlace(UINT count);
  // Where the read position lies in the view; null without one.
  const BYTE* InPlacePosition() const;
  // What keeps the view's bytes, for those who keep pointers into it.
  const std::shared_ptr<const void>& InPlaceOwner() const { return m_viewOwner; }

  // Bytes left to read; reads use it to refuse lengths the stream cannot hold.
  ULONGLONG GetBytesLeft() const;
  // Throws badIndex when count items of itemSize bytes cannot be left in the stream.
  void CheckCount(ULONGLONG count, ULONGLONG itemSize, const char* what);

  CArchive& operator<<(BYTE v) { return WriteValue(v); }
  CArchive& operator<<(char v) { return WriteValue(v); }
  CArchive& operator<<(SHORT v) { return WriteValue(v); }
  CArchive& operator<<(WORD v) { return WriteValue(v); }
  CArchive& operator<<(int v) { return WriteValue(v); }
  CArchive& operator<<(UINT v) { return WriteValue(v); }
  CArchive& operator<<(LONGLONG v) { return WriteValue(v); }
  CArchive& operator<<(ULONGLONG v) { return WriteValue(v); }
  CArchive& operator<<(float v) { return WriteValue(v); }
  CArchive& operator<<(double v) { return WriteValue(v); }
  CArchive& operator<<(const CString& s);
  CArchive& operator<<(const char* s) { return *this << CString(s); }

  CArchive& operator>>(BYTE& v) { return ReadValue(v); }
  CArchive& operator>>(char& v) { return ReadValue(v); }
  CArchive& operator>>(SHORT& v) { return ReadValue(v); }
  CArchive& operator>>(WORD& v) { return ReadValue(v); }
  CArchive& operator>>(int& v) { return ReadValue(v); }
  CArchive& operator>>(UINT& v) { return ReadValue(v); }
  CArchive& operator>>(LONGLONG& v) { return ReadValue(v); }
  CArchive& operator>>(ULONGLONG& v) { return ReadValue(v); }
  CArchive& operator>>(float& v) { return ReadValue(v); }
  CArchive& operator>>(double& v) { return ReadValue(v); }
  CArchive& operator>>(CString& s);

  // The length prefix of an archive text alone.
  void WriteStringLength(ULONGLONG length);
  ULONGLONG ReadStringLength();

  [[noreturn]] void ThrowError(int cause, const char* detail) const;

 private:
  template <class T>
  CArchive& WriteValue(T v) {
    Write(&v, sizeof v);  // the host is little endian, as the files are
    return *this;
  }
  template <class T>
  CArchive& ReadValue(T& v) {
    ReadExact(&v, sizeof v);
    return *this;
  }
  void CheckMode(bool wantLoad) const;
  void ReadExactFromFile(void* buffer, UINT count);
  UINT ReadFile(void* buffer, UINT count);

  CFile* m_file;
  UINT m_mode;
  std::vector<BYTE> m_buffer;  // read-ahead when loading, pending bytes when storing
  size_t m_bufferPos = 0;
  bool m_closed = false;
  // The file's mapped bytes when loading in place, and the file offset the
  // read-ahead ends at.
  const BYTE* m_view = nullptr;
  ULONGLONG m_viewLength = 0;
  std::shared_ptr<const void> m_viewOwner;
  ULONGLONG m_filePos = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "archives assume a little-endian host");
