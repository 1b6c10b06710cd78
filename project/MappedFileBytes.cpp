#include "project/MappedFileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The copy is made in pieces, so that a project closed meanwhile stops it soon.
constexpr std::size_t kCopyPiece = std::size_t{4} << 20;

std::size_t PageRound(std::size_t n) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

unsigned char* HugeAligned(void* raw) {
  return reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) &
                                          ~(std::uintptr_t{kHugePage} - 1));
}

}  // namespace

std::shared_ptr<MappedFileBytes> MappedFileBytes::Map(int fd, std::size_t length) {
  if (fd < 0 || length == 0) return nullptr;
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  // On a huge-page boundary, so that the private copy can take huge pages
  // at the same addresses.
  const std::size_t mapped = PageRound(length);
  const std::size_t reservedLength = mapped + kHugePage;
  void* reserved =
      mmap(nullptr, reservedLength, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    close(own);
    return nullptr;
  }
  unsigned char* at = HugeAligned(reserved);
  if (mmap(at, mapped, PROT_READ, MAP_PRIVATE | MAP_FIXED, own, 0) == MAP_FAILED) {
    munmap(reserved, reservedLength);
    close(own);
    return nullptr;
  }
  return std::shared_ptr<MappedFileBytes>(new MappedFileBytes(own, at, length, reserved, reservedLength));
}

MappedFileBytes::MappedFileBytes(int fd, unsigned char* bytes, std::size_t length, void* reserved,
                                 std::size_t reservedLength)
    : m_fd(fd), m_bytes(bytes), m_length(length), m_reserved(reserved), m_reservedLength(reservedLength) {}

MappedFileBytes::~MappedFileBytes() {
  m_stop.store(true, std::memory_order_relaxed);
  {
    const std::lock_guard<std::mutex> lock(m_start);
    if (m_copier.joinable()) m_copier.join();
  }
  munmap(m_reserved, m_reservedLength);
  if (m_fd >= 0) close(m_fd);
}

void MappedFileBytes::KeepPrivately() {
  const std::lock_guard<std::mutex> lock(m_start);
  if (m_copier.joinable() || m_private.load(std::memory_order_acquire)) return;
  try {
    m_copier = std::thread([this] { CopyPrivately(); });
  } catch (const std::system_error&) {
    // No thread: the bytes stay mapped, as valid as the file is.
  }
}

bool MappedFileBytes::WaitPrivate() {
  const std::lock_guard<std::mutex> lock(m_start);
  if (m_copier.joinable()) m_copier.join();
  return m_private.load(std::memory_order_acquire);
}

// Reads the file again into memory of the process's own and puts that in the
// mapping's place. The file's pages are the bytes the mapping shows, so the
// copy holds the same bytes; readers meanwhile see one or the other.
void MappedFileBytes::CopyPrivately() {
  // Behind the program's own work, but never starved by a busy machine: until
  // the copy is in place, a file changed or cut short in place by another
  // program reaches the project (cut short, its pages can no longer be read).
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  const std::size_t mapped = PageRound(m_length);
  const std::size_t rawLength = mapped + kHugePage;
  void* raw =
      mmap(nullptr, rawLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) return;
  unsigned char* copy = HugeAligned(raw);
  madvise(copy, mapped, MADV_HUGEPAGE);
  std::size_t got = 0;
  while (got < m_length && !m_stop.load(std::memory_order_relaxed)) {
    const std::size_t want = m_length - got < kCopyPiece ? m_length - got : kCopyPiece;
    const ssize_t n = pread(m_fd, copy + got, want, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file cut short meanwhile, or a project closed: the mapping stays.
  if (got != m_length || mprotect(copy, mapped, PROT_READ) != 0 ||
      mremap(copy, mapped, mapped, MREMAP_MAYMOVE | MREMAP_FIXED, m_bytes) == MAP_FAILED) {
    munmap(raw, rawLength);
    return;
  }
  // What is left of the copy's range around the moved pages.
  auto* rawStart = static_cast<unsigned char*>(raw);
  if (copy > rawStart) munmap(rawStart, static_cast<std::size_t>(copy - rawStart));
  if (unsigned char* tail = copy + mapped; tail < rawStart + rawLength)
    munmap(tail, static_cast<std::size_t>(rawStart + rawLength - tail));
  close(m_fd);
  m_fd = -1;
  m_private.store(true, std::memory_order_release);
}
