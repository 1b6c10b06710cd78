#include "platform/base/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------- exception

int CFileException::CauseFromErrno(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case EWOULDBLOCK: return lockViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case ESPIPE:
    case EINVAL: return badSeek;
    default: return genericException;
  }
}

CString CFileException::GetErrorMessage() const {
  CString why;
  if (!m_strReason.IsEmpty()) {
    why = m_strReason;
  } else if (m_cause == endOfFile) {
    why = "the file ended unexpectedly";
  } else if (m_cause == lockViolation) {
    why = "it is in use by another program";
  } else if (m_lOsError) {
    why = DescribeFileError(m_lOsError, m_strFileName);
  } else {
    why = "an unexpected error occurred";
  }
  CString text;
  text.Format("Cannot %s \"%s\": %s.", m_strAction, m_strFileName, why);
  return text;
}

// ---------------------------------------------------------------- paths and causes

std::string SystemPath(const char* path) { return path ? CString(path).ToNameBytes() : std::string(); }

CString PathFromSystem(std::string_view bytes) { return CString::FromNameBytes(bytes); }

CString TextOfPath(const CString& path) { return CString::FromUtf16(path.ToUtf16()); }

namespace {

// What a thing that is not a plain file is, as the reason a file cannot be
// opened; null for a plain file.
const char* KindOfNonFile(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is a device, not a file";
}

const char* NotAFile(const char* path) {
  struct stat st {};
  return ::stat(SystemPath(path).c_str(), &st) == 0 ? KindOfNonFile(st.st_mode) : nullptr;
}

// The closest folder above path that exists, with what it is; empty when none.
CString ExistingAncestor(const CString& path, struct stat* st) {
  CString at = PathFolder(path);
  while (!at.IsEmpty()) {
    if (::stat(SystemPath(at).c_str(), st) == 0) return at;
    if (at == "/") break;
    at = PathFolder(at);
  }
  return CString();
}

CString InWords(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "permission is denied";
    case EROFS: return "the file system is read-only";
    case EISDIR: return "it is a folder, not a file";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "its links go round in a circle";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EIO: return "the disk could not be read or written";
    default: return CString::FromUtf8(std::strerror(err));
  }
}

// Why nothing can be made in folder (which exists): empty when it can.
CString WhyNotWritable(const CString& folder, const struct stat& st) {
  if (::faccessat(AT_FDCWD, SystemPath(folder).c_str(), W_OK, AT_EACCESS) == 0) return CString();
  const int err = errno;
  if ((err == EACCES || err == EPERM) && (st.st_mode & 0222) == 0) return "the folder is read-only";
  return InWords(err);
}

}  // namespace

CString DescribeFileError(int err, const char* path) {
  const CString name = path ? path : "";
  if (err == ENOENT || err == ENOTDIR) {
    // The file itself, or a folder on its way: the first missing or wrong part.
    struct stat st {};
    const CString folder = PathFolder(name);
    if (err == ENOTDIR || (!folder.IsEmpty() && ::stat(SystemPath(folder).c_str(), &st) != 0)) {
      const CString above = ExistingAncestor(name, &st);
      if (!above.IsEmpty() && !S_ISDIR(st.st_mode)) return "\"" + above + "\" is not a folder";
      return "the folder does not exist";
    }
    return "the file does not exist";
  }
  if (err == EACCES || err == EPERM || err == EROFS) {
    // Whether it is the file or its folder that may not be written.
    struct stat st {};
    if (err == EROFS || ::stat(SystemPath(name).c_str(), &st) != 0) return InWords(err);
    // A file that can be read but has no write permission at all refused a write.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0 &&
        ::faccessat(AT_FDCWD, SystemPath(name).c_str(), R_OK, AT_EACCESS) == 0)
      return "the file is read-only";
  }
  return InWords(err);
}

CString WhyNotAFile(const char* path) {
  const char* kind = path ? NotAFile(path) : nullptr;
  return kind ? CString(kind) : CString();
}

CString DescribeFolderProblem(const char* folder) {
  const CString path = folder && *folder ? folder : ".";
  struct stat st {};
  if (::stat(SystemPath(path).c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    return WhyNotWritable(path, st);
  }
  if (errno != ENOENT && errno != ENOTDIR) return InWords(errno);
  // Missing, or a file on its way: say why it cannot be made, when it cannot.
  const CString above = ExistingAncestor(path, &st);
  if (above.IsEmpty()) return "the folder does not exist";
  if (!S_ISDIR(st.st_mode)) return "the folder cannot be created: \"" + above + "\" is not a folder";
  const CString why = WhyNotWritable(above, st);
  if (!why.IsEmpty()) return "the folder does not exist and cannot be created in \"" + above + "\": " + why;
  return "the folder does not exist";
}

// ---------------------------------------------------------------- CFile

CFile::CFile(const char* path, UINT flags) {
  CFileException e;
  if (!Open(path, flags, &e)) throw e;
}

CFile::~CFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CFile::Open(const char* path, UINT flags, CFileException* error) {
  if (m_fd >= 0) Abort();
  m_path = path ? path : "";
  int oflags = O_CLOEXEC;
  switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
  }
  if (flags & modeCreate) {
    oflags |= O_CREAT;
  }
  // Truncation waits until the lock below is held, so a file in use elsewhere is never emptied.
  const bool truncate = (flags & modeCreate) && !(flags & modeNoTruncate);
  // Without waiting: a named pipe would hold the open until something writes
  // to it. Anything but a plain file is refused below, before any read.
  int fd = ::open(SystemPath(m_path).c_str(), oflags | O_NONBLOCK, 0666);
  int err = errno;
  const char* notAFile = nullptr;
  if (fd < 0 && err == ENXIO) notAFile = NotAFile(m_path);  // a pipe nobody reads, a missing device
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      err = errno;
      ::close(fd);
      fd = -1;
    } else if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
      notAFile = KindOfNonFile(st.st_mode);
    } else if ((flags & 3) != modeRead && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
      // A file nobody may write stays as it is, for root too, whom the system
      // would let write it: its permissions say what its owner meant.
      ::close(fd);
      fd = -1;
      err = EACCES;
    }
  }
  if (fd >= 0) {
    // Sharing modes become advisory locks: exclusive use or deny-write take a
    // write lock, deny-read a shared one.
    UINT share = flags & 0x70;
    int lock = 0;
    if (share == shareExclusive || share == shareDenyWrite) lock = LOCK_EX;
    if (share == shareDenyRead) lock = LOCK_SH;
    if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
      err = EWOULDBLOCK;
      ::close(fd);
      fd = -1;
    }
  }
  if (fd >= 0 && truncate && ::ftruncate(fd, 0) != 0) {
    err = errno;
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd < 0) {
    if (error) {
      *error = CFileException(CFileException::CauseFromErrno(err), err, m_path);
      error->m_strAction = "open";
      if (notAFile) error->m_strReason = notAFile;
    }
    return false;
  }
  m_fd = fd;
  return true;
}

void CFile::ThrowErrno(const char* action, int err) const {
  CFileException e(CFileException::CauseFromErrno(err), err, m_path);
  e.m_strAction = action;
  throw e;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (m_fd < 0) ThrowErrno("read", EBADF);
  auto* p = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t n = ::read(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", errno);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (m_fd < 0) ThrowErrno("write", EBADF);
  const auto* p = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    ssize_t n = ::write(m_fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", errno);
    }
    done += static_cast<UINT>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
  off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  if (pos < 0) ThrowErrno("seek in", errno);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) ThrowErrno("read", m_fd < 0 ? EBADF : errno);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
  if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowErrno("write", errno);
}

ULONGLONG CFile::GetPosition() const {
  off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
  if (pos < 0) ThrowErrno("read", errno);
  return static_cast<ULONGLONG>(pos);
}

void CFile::Flush() {
  if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno("write", errno);
}

void CFile::Close() {
  if (m_fd >= 0) {
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno("close", errno);
  }
}

void CFile::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

CString CFile::GetFileName() const { return PathFileName(m_path); }

std::vector<BYTE> CFile::ReadAll(const char* path) {
  CFile f(path, modeRead | typeBinary);
  std::vector<BYTE> data;
  BYTE chunk[65536];
  for (;;) {
    UINT n = f.Read(chunk, sizeof chunk);
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  return data;
}

bool CFile::Exists(const char* path) {
  struct stat st {};
  return path && ::stat(SystemPath(path).c_str(), &st) == 0;
}

bool CFile::Remove(const char* path, CFileException* error) {
  if (::unlink(SystemPath(path).c_str()) == 0) return true;
  if (error) {
    *error = CFileException(CFileException::CauseFromErrno(errno), errno, path);
    error->m_strAction = "remove";
  }
  return false;
}

bool CFile::Rename(const char* from, const char* to, CFileException* error) {
  if (::rename(SystemPath(from).c_str(), SystemPath(to).c_str()) == 0) return true;
  if (error) {
    *error = CFileException(CFileException::CauseFromErrno(errno), errno, from);
    error->m_strAction = "rename";
  }
  return false;
}

// ---------------------------------------------------------------- CStdioFile

CStdioFile::CStdioFile(const char* path, UINT flags) {
  CFileException e;
  if (!Open(path, flags, &e)) throw e;
}

bool CStdioFile::Open(const char* path, UINT flags, CFileException* error) {
  m_text = !(flags & typeBinary);
  m_buffer.clear();
  m_bufferPos = 0;
  return CFile::Open(path, flags, error);
}

bool CStdioFile::FillBuffer() {
  if (m_bufferPos < m_buffer.size()) return true;
  m_buffer.resize(8192);
  UINT n = CFile::Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
  m_buffer.resize(n);
  m_bufferPos = 0;
  return n > 0;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  auto* p = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count && FillBuffer()) {
    size_t take = std::min<size_t>(count - done, m_buffer.size() - m_bufferPos);
    std::memcpy(p + done, m_buffer.data() + m_bufferPos, take);
    m_bufferPos += take;
    done += static_cast<UINT>(take);
  }
  return done;
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  if (from == current) offset -= static_cast<LONGLONG>(m_buffer.size() - m_bufferPos);
  m_buffer.clear();
  m_bufferPos = 0;
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const {
  return CFile::GetPosition() - (m_buffer.size() - m_bufferPos);
}

void CStdioFile::Close() {
  m_buffer.clear();
  m_bufferPos = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_buffer.clear();
  m_bufferPos = 0;
  CFile::Abort();
}

bool CStdioFile::ReadString(CString& line) {
  std::string s;
  bool any = false;
  while (FillBuffer()) {
    any = true;
    const char* start = m_buffer.data() + m_bufferPos;
    size_t avail = m_buffer.size() - m_bufferPos;
    const void* nl = std::memchr(start, '\n', avail);
    if (nl) {
      size_t n = static_cast<const char*>(nl) - start;
      s.append(start, n);
      m_bufferPos += n + 1;
      if (m_text && !s.empty() && s.back() == '\r') s.pop_back();
      line = CString(std::move(s));
      return true;
    }
    s.append(start, avail);
    m_bufferPos = m_buffer.size();
  }
  if (m_text && !s.empty() && s.back() == '\r') s.pop_back();
  line = CString(std::move(s));
  return any;
}

void CStdioFile::WriteString(const char* text) {
  if (!text) return;
  if (!m_text) {
    CFile::Write(text, static_cast<UINT>(std::strlen(text)));
    return;
  }
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += '\r';
    out += *p;
  }
  CFile::Write(out.data(), static_cast<UINT>(out.size()));
}

// ---------------------------------------------------------------- CMemFile

bool CMemFile::Open(const char*, UINT, CFileException*) { return true; }

UINT CMemFile::Read(void* buffer, UINT count) {
  size_t take = m_pos < m_data.size() ? std::min<size_t>(count, m_data.size() - m_pos) : 0;
  if (take) std::memcpy(buffer, m_data.data() + m_pos, take);
  m_pos += take;
  return static_cast<UINT>(take);
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
  if (count) std::memcpy(m_data.data() + m_pos, buffer, count);
  m_pos += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
  LONGLONG base = from == current ? static_cast<LONGLONG>(m_pos)
                                  : (from == end ? static_cast<LONGLONG>(m_data.size()) : 0);
  LONGLONG pos = base + offset;
  if (pos < 0) {
    CFileException e(CFileException::badSeek, EINVAL, "memory");
    e.m_strAction = "seek in";
    throw e;
  }
  m_pos = static_cast<size_t>(pos);
  return m_pos;
}

void CMemFile::SetLength(ULONGLONG length) {
  m_data.resize(static_cast<size_t>(length));
  if (m_pos > m_data.size()) m_pos = m_data.size();
}

std::vector<BYTE> CMemFile::Detach() {
  m_pos = 0;
  return std::move(m_data);
}

// ---------------------------------------------------------------- identity

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = static_cast<ULONGLONG>(st.st_dev);
  id.inode = static_cast<ULONGLONG>(st.st_ino);
  id.size = static_cast<ULONGLONG>(st.st_size);
  id.modified = static_cast<LONGLONG>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

FileIdentity FileIdentity::OfPath(const char* path) {
  struct stat st {};
  if (!path || ::stat(SystemPath(path).c_str(), &st) != 0) return {};
  return IdentityOf(st);
}

FileIdentity FileIdentity::OfDescriptor(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return IdentityOf(st);
}

bool IsFileReadOnly(const char* path) {
  struct stat st {};
  if (!path || ::stat(SystemPath(path).c_str(), &st) != 0) return false;  // a missing file is made anew
  // Root may write anything: the file's own permissions say what its owner meant.
  if ((st.st_mode & 0222) == 0) return true;
  if (::faccessat(AT_FDCWD, SystemPath(path).c_str(), W_OK, AT_EACCESS) == 0) return false;
  // A read-only file system is not the file's doing: the write fails with its own cause.
  return errno == EACCES || errno == EPERM;
}

// ---------------------------------------------------------------- CAtomicFile

namespace {

// A temporary file is "<target>.<6 letters or digits>.kestrune-tmp"; the
// letters are mkstemps's.
constexpr char kTemporarySuffix[] = ".kestrune-tmp";
constexpr size_t kTemporaryLetters = 6;
// How long a save waits for another program's save of the same file to finish.
constexpr int kTurnWaitMs = 10000;

bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (name.size() != target.size() + 1 + kTemporaryLetters + suffix) return false;
  if (name.compare(0, target.size(), target) != 0 || name[target.size()] != '.') return false;
  if (name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) return false;
  for (size_t i = target.size() + 1; i < target.size() + 1 + kTemporaryLetters; ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether path (in the file system's bytes) still names the file open on fd.
bool StillNames(const std::string& path, int fd) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const FileIdentity named = FileIdentity::OfDescriptor(fd);
  return named.exists && named.device == static_cast<ULONGLONG>(st.st_dev) &&
         named.inode == static_cast<ULONGLONG>(st.st_ino);
}

[[noreturn]] void ThrowFor(const CString& target, int err, const char* action = "write") {
  CFileException e(CFileException::CauseFromErrno(err), err, target);
  e.m_strAction = action;
  throw e;
}

// Waits, a bounded time, for the exclusive lock on an open file.
bool LockWithin(int fd, int waitMs) {
  for (int waited = 0;; waited += 5) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= waitMs) return false;
    ::usleep(5000);
  }
}

}  // namespace

void RemoveStaleTemporaries(const CString& target) {
  // In the file system's own names throughout.
  CString folder = PathFolder(target);
  if (folder.IsEmpty()) folder = ".";
  const std::string system = SystemPath(folder);
  const std::string base = SystemPath(PathFileName(target));
  DIR* dir = ::opendir(system.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    if (IsTemporaryNameOf(entry->d_name, base)) stale.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) {
    std::string path = system;
    if (path.back() != '/') path += '/';
    path += name;
    // Only plain files, and only those whose writer is gone: a save still
    // running holds its lock until it has renamed the file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The name may have gone to another file meanwhile (renamed, then made again).
      struct stat now {};
      if (::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

CAtomicFile::~CAtomicFile() { Abort(); }

bool CAtomicFile::Open(const char* path, UINT flags, CFileException* error) {
  (void)flags;
  Abort();
  m_target = path ? path : "";
  m_path = m_target;
  auto fail = [&](int err, const char* reason) {
    if (error) {
      *error = CFileException(CFileException::CauseFromErrno(err), err, m_target);
      error->m_strAction = "write";
      if (reason) error->m_strReason = reason;
    }
    return false;
  };
  if (IsFileReadOnly(m_target)) return fail(EACCES, "the file is read-only");
  int fd = -1;
  std::string name;
  // Another save's sweep may take a temporary between its making and its
  // lock, and remove it: then another is made.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    name = SystemPath(m_target) + "." + std::string(kTemporaryLetters, 'X') + kTemporarySuffix;
    fd = ::mkostemps(name.data(), static_cast<int>(sizeof kTemporarySuffix - 1), O_CLOEXEC);
    if (fd < 0) {
      // The temporary is made in the target's folder: a refusal there is the folder's.
      const int err = errno;
      const CString folder = DescribeFolderProblem(PathFolder(m_target).IsEmpty() ? CString(".") : PathFolder(m_target));
      return fail(err, (err == EACCES || err == EPERM || err == EROFS) && !folder.IsEmpty() ? folder.GetString() : nullptr);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNames(name, fd)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return fail(EBUSY, nullptr);
  // Keep the permissions of the file being replaced, else the usual ones.
  struct stat st {};
  mode_t mode = ::stat(SystemPath(m_target).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  m_fd = fd;
  m_temporary = name;
  return true;
}

void CAtomicFile::Commit() { Replace(nullptr); }

bool CAtomicFile::CommitIfUnchanged(const FileIdentity& expected) { return Replace(&expected); }

bool CAtomicFile::Replace(const FileIdentity* expected) {
  if (m_fd < 0) return true;
  if (::fsync(m_fd) != 0 && errno != EINVAL) {
    int err = errno;
    Abort();
    ThrowFor(m_target, err);
  }
  const FileIdentity written = FileIdentity::OfDescriptor(m_fd);
  // The turn of this save: a lock on the file it replaces, held from the
  // check to the rename.
  int turn = -1;
  if (expected) {
    for (;;) {
      turn = ::open(SystemPath(m_target).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (turn < 0) break;  // gone (nothing to lose) or unreadable: the check alone
      if (!LockWithin(turn, kTurnWaitMs)) {
        ::close(turn);
        Abort();
        CFileException e(CFileException::lockViolation, EWOULDBLOCK, m_target);
        e.m_strAction = "write";
        throw e;
      }
      if (StillNames(SystemPath(m_target), turn)) break;
      ::close(turn);  // replaced while this save waited: lock the new one
    }
    const FileIdentity now = FileIdentity::OfPath(m_target);
    if (now.exists && !(now == *expected)) {
      if (turn >= 0) ::close(turn);
      return false;
    }
  }
  // The temporary stays open, and locked, until it has its new name: no sweep
  // can take it for one whose writer is gone.
  const int renamed = ::rename(m_temporary.c_str(), SystemPath(m_target).c_str());
  const int err = errno;
  if (turn >= 0) ::close(turn);
  if (renamed != 0) {
    Abort();
    ThrowFor(m_target, err);
  }
  ::close(m_fd);
  m_fd = -1;
  m_temporary.clear();
  m_committed = written;
  // Saves killed halfway left their temporaries; this one succeeded.
  RemoveStaleTemporaries(m_target);
  return true;
}

void CAtomicFile::Abort() {
  if (m_fd >= 0) {
    // Removed while still locked, so no sweep meets it half gone.
    ::unlink(m_temporary.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
  }
}

// ---------------------------------------------------------------- paths

CString PathJoin(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return name;
  if (folder[folder.GetLength() - 1] == '/') return folder + name;
  return folder + "/" + name;
}

CString PathFolder(const CString& path) {
  int slash = path.ReverseFind('/');
  if (slash < 0) return CString();
  if (slash == 0) return "/";
  return path.Left(slash);
}

CString PathFileName(const CString& path) { return path.Mid(path.ReverseFind('/') + 1); }

bool MakeDirectories(const CString& folder) {
  if (folder.IsEmpty()) return true;
  std::string p = SystemPath(folder);
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
