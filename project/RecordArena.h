// Memory for the records a project file holds: tens of thousands of flash
// files, each an object and a data block. Read into a fresh process they
// would take fresh heap pages one 4 KB page fault at a time, and on a
// virtual machine those faults cost many times the reading itself. While a
// RecordArenaScope is open on a thread, records made there take their memory
// from large blocks mapped for them, in huge pages where the kernel gives
// them; a block is given back when the last record in it goes. Records made
// anywhere else come from the heap as before.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace record_arena {

struct Block;

// Memory for a record of the given size, from the open scope's blocks or the
// heap. Throws std::bad_alloc when there is none.
void* Allocate(std::size_t bytes);
// Gives back memory from Allocate, from any thread.
void Free(void* memory) noexcept;
// Blocks mapped now (for tests).
std::size_t LiveBlocks();
// Whether memory from Allocate lies in a block (for tests).
bool InBlock(const void* memory);

}  // namespace record_arena

// Records made on this thread while the scope is open take their memory from
// blocks sized from the bytes the caller expects them to take (the length of
// the file they are read from, say). Scopes nest; the inner one is in force.
class RecordArenaScope {
 public:
  explicit RecordArenaScope(std::size_t expectedBytes);
  ~RecordArenaScope();
  RecordArenaScope(const RecordArenaScope&) = delete;
  RecordArenaScope& operator=(const RecordArenaScope&) = delete;

 private:
  friend void* record_arena::Allocate(std::size_t bytes);
  void* Take(std::size_t bytes);

  RecordArenaScope* m_outer;
  std::size_t m_blockSize;
  record_arena::Block* m_block = nullptr;
};

// A standard allocator over record_arena, for the data blocks of records.
// Elements made without a value are left for the caller to fill, as a record
// read from a file is: its bytes are written once, not zeroed first.
template <class T>
struct RecordAllocator {
  using value_type = T;
  RecordAllocator() = default;
  template <class U>
  RecordAllocator(const RecordAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(record_arena::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { record_arena::Free(p); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const RecordAllocator&, const RecordAllocator&) { return true; }
};
