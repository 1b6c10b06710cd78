// Files: CFile over a POSIX descriptor, CStdioFile for text lines, CMemFile in
// memory, and CAtomicFile, which writes a temporary file beside the target and
// renames it into place on Commit so that a failure never destroys the old file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Object.h"

class CFileException : public CException {
 public:
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  CFileException() = default;
  CFileException(int cause, int osError, const char* fileName)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // "Cannot open "x": No such file or directory." and the like: which file, and why.
  CString GetErrorMessage() const override;
  static int CauseFromErrno(int err);

  int m_cause = none;
  int m_lOsError = 0;  // errno
  CString m_strFileName;
  CString m_strAction = "access";  // what was being done: "open", "read", "write", ...
  CString m_strReason;             // the cause in words, where errno's text would mislead
};

// One version of a file on disk: which file (device and inode), its size and
// its modification time. A save compares the one it read with the one on disk
// to tell whether someone else has written the file since.
struct FileIdentity {
  bool exists = false;
  ULONGLONG device = 0;
  ULONGLONG inode = 0;
  ULONGLONG size = 0;
  LONGLONG modified = 0;  // nanoseconds since 1970

  static FileIdentity OfPath(const char* path);
  static FileIdentity OfDescriptor(int fd);
  bool SameFile(const FileIdentity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  bool operator==(const FileIdentity&) const = default;
};

// Whether path names a file that may not be replaced: one without any write
// permission (refused for root too, whom the system would let write it), or
// one this user may not write.
bool IsFileReadOnly(const char* path);

class CFile : public CObject {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const char* path, UINT flags);
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Returns false and fills *error (when given) on failure.
  virtual bool Open(const char* path, UINT flags, CFileException* error = nullptr);
  // Reads up to count bytes; returns how many were read (0 at the end). Throws on I/O errors.
  virtual UINT Read(void* buffer, UINT count);
  // Writes all bytes or throws.
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  bool IsOpen() const { return m_fd >= 0; }

  CString GetFilePath() const { return m_path; }
  CString GetFileName() const;
  int GetDescriptor() const { return m_fd; }

  // Whole-file helpers. ReadAll throws CFileException.
  static std::vector<BYTE> ReadAll(const char* path);
  static bool Exists(const char* path);
  static bool Remove(const char* path, CFileException* error = nullptr);
  static bool Rename(const char* from, const char* to, CFileException* error = nullptr);

 protected:
  [[noreturn]] void ThrowErrno(const char* action, int err) const;

  int m_fd = -1;
  CString m_path;
};

// Lines of text. In text mode (the default) "\n" is written as "\r\n", as the
// program's text files are, and a trailing "\r" is dropped when reading.
class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(const char* path, UINT flags);
  bool Open(const char* path, UINT flags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  void Close() override;
  void Abort() override;

  // Reads the next line without its line end; false at the end of the file.
  bool ReadString(CString& line);
  void WriteString(const char* text);

 private:
  bool FillBuffer();

  bool m_text = true;
  std::vector<char> m_buffer;
  size_t m_bufferPos = 0;
};

// A file in memory, growing as it is written.
class CMemFile : public CFile {
 public:
  CMemFile() = default;
  explicit CMemFile(std::vector<BYTE> data) : m_data(std::move(data)) {}
  CMemFile(const BYTE* data, UINT size) : m_data(data, data + size) {}

  bool Open(const char*, UINT, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override { return m_data.size(); }
  void SetLength(ULONGLONG length) override;
  ULONGLONG GetPosition() const override { return m_pos; }
  void Flush() override {}
  void Close() override {}
  void Abort() override {}

  const std::vector<BYTE>& GetData() const { return m_data; }
  std::vector<BYTE> Detach();

 private:
  std::vector<BYTE> m_data;
  size_t m_pos = 0;
};

// Writes a file so that the old one stays whole until the new one is complete.
// Errors name the target, not the temporary.
class CAtomicFile : public CFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile() override;
  // Creates the temporary file "<path>.XXXXXX.kestrune-tmp" beside path
  // (flags: modeWrite and typeText/typeBinary), locked until it is renamed or
  // removed. A read-only target is refused (IsFileReadOnly).
  bool Open(const char* path, UINT flags, CFileException* error = nullptr) override;
  // Flushes to disk and renames over the target. Throws CFileException.
  void Commit();
  // As Commit, but only while the target is still the file `expected`
  // describes, or is gone. False when someone else has replaced it: the
  // temporary stays open, to be committed anyway or aborted. Saves of one
  // target made this way take turns, so that none misses another's.
  bool CommitIfUnchanged(const FileIdentity& expected);
  // The target as the last successful commit left it.
  const FileIdentity& Committed() const { return m_committed; }
  void Abort() override;
  void Close() override { Commit(); }

 private:
  bool Replace(const FileIdentity* expected);

  CString m_target;
  std::string m_temporary;  // the file system's name of the temporary
  FileIdentity m_committed;
};

// Removes temporary files that CAtomicFile saves of target left behind when
// they were killed before the rename (its own naming pattern only, and only
// files whose writer is gone: a running save holds its lock until it renames).
// A successful Commit calls it.
void RemoveStaleTemporaries(const CString& target);

// A path is the file system's name in the program's text: as the user typed
// it, shown in titles, menus and messages and kept in the settings, with the
// characters Windows-1252 lacks carried marked (CString::FromNameBytes). The
// conversion happens here, where a path is handed to the system or taken from
// it, and nowhere else; it loses nothing either way.
std::string SystemPath(const char* path);
// The text of a path the system gives (a dialog's choice, the command line,
// the environment, a folder's listing).
CString PathFromSystem(std::string_view bytes);
// A path made into the program's plain text, where it becomes part of what
// devices or files of Windows-1252 keep: '?' for each character that text
// cannot hold.
CString TextOfPath(const CString& path);

// The cause of a failed file or folder operation in words, as messages give
// it after the name ("the folder does not exist", "the file system is
// read-only", "it is not a folder" ...). path is what the operation was given;
// a missing or unwritable folder on its way is named as the cause.
CString DescribeFileError(int err, const char* path);
// Why path cannot be opened as a file when it names something else ("it is
// a folder, not a file", "it is a named pipe, not a file" ...); empty for a
// plain file or a path that names nothing.
CString WhyNotAFile(const char* path);
// Why a folder cannot be used to keep files in, or empty when it can (it
// exists or can be made, and is writable).
CString DescribeFolderProblem(const char* folder);

// Path helpers for '/'-separated paths.
CString PathJoin(const CString& folder, const CString& name);
CString PathFolder(const CString& path);    // without the last component and its '/'
CString PathFileName(const CString& path);  // the last component
// Makes the folder and those above it; false, with errno set, when it cannot.
bool MakeDirectories(const CString& folder);
