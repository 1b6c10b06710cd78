// The bytes of a project file, mapped rather than copied while the project
// is read, so that the read touches no fresh memory for the files' data: in
// a fresh process each fresh page costs a fault (and on a virtual machine
// often the host's backing of it too), while the file's pages are in the
// page cache already. Records keep pointers into the bytes and share this
// object; once the read is over, the bytes are copied into the process's own
// memory behind the program's back, at the same addresses, so that nothing
// done to the file afterwards reaches the records.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class MappedFileBytes {
 public:
  // The first length bytes of the open file fd, or null where they cannot be mapped.
  static std::shared_ptr<MappedFileBytes> Map(int fd, std::size_t length);
  ~MappedFileBytes();
  MappedFileBytes(const MappedFileBytes&) = delete;
  MappedFileBytes& operator=(const MappedFileBytes&) = delete;

  const unsigned char* data() const { return m_bytes; }
  std::size_t size() const { return m_length; }

  // Starts copying the bytes into the process's own memory, in a thread of
  // its own; readers see the same bytes throughout.
  void KeepPrivately();
  // Waits for that copy; true when the bytes are the process's own (for tests).
  bool WaitPrivate();

 private:
  MappedFileBytes(int fd, unsigned char* bytes, std::size_t length, void* reserved,
                  std::size_t reservedLength);
  void CopyPrivately();

  int m_fd;  // a descriptor of its own, closed once the copy is made
  unsigned char* m_bytes;
  std::size_t m_length;
  void* m_reserved;  // the whole address range reserved for the bytes
  std::size_t m_reservedLength;
  std::mutex m_start;
  std::thread m_copier;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_private{false};
};
