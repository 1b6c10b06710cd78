#include "project/RecordArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

// Under the address sanitizer the blocks are checked as the heap is: a record
// is usable only while it lives, and what records point to is not a leak.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ARENA_ASAN 1
#endif
#endif
#ifdef KESTRUNE_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define ARENA_ROOT(p, n) __lsan_register_root_region(p, n)
#define ARENA_UNROOT(p, n) __lsan_unregister_root_region(p, n)
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#define ARENA_ROOT(p, n) ((void)(p), (void)(n))
#define ARENA_UNROOT(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr std::size_t kAlign = 16;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinBlock = std::size_t{64} << 10;
// A record that outlives the others keeps its whole block mapped: blocks stay
// small enough for that not to matter.
constexpr std::size_t kMaxBlock = std::size_t{8} << 20;

thread_local RecordArenaScope* t_scope = nullptr;
std::atomic<std::size_t> g_liveBlocks{0};

}  // namespace

// At the start of its own mapping.
struct record_arena::Block {
  std::atomic<std::size_t> refs{1};  // the records in it, and the scope while it fills it
  void* mapping = nullptr;
  std::size_t length = 0;
  std::byte* next = nullptr;
  std::byte* end = nullptr;
};

namespace {

using record_arena::Block;

// Before every record: the block it lies in (null for the heap) and the
// bytes it takes there, header included.
struct alignas(kAlign) Header {
  Block* block;
  std::size_t size;
};
static_assert(sizeof(Header) == kAlign);

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

Header* HeaderOf(const void* memory) {
  return reinterpret_cast<Header*>(const_cast<std::byte*>(static_cast<const std::byte*>(memory)) - sizeof(Header));
}

void Release(Block* block) noexcept {
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  void* mapping = block->mapping;
  const std::size_t length = block->length;
  ARENA_UNROOT(mapping, length);
  ARENA_UNPOISON(mapping, length);
  munmap(mapping, length);
  g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

// A block of the given length, on a huge-page boundary when it holds whole
// huge pages, so that the kernel can back it with them.
Block* MapBlock(std::size_t length) {
  const bool huge = length >= kHugePage;
  const std::size_t asked = huge ? length + kHugePage : length;
  void* raw = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  if (huge) {
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + asked - (aligned + length); tail > 0)
      munmap(reinterpret_cast<void*>(aligned + length), tail);
    start = aligned;
    // A hint: without it the pages are small. A fault in a hinted block may
    // compact memory (defrag "madvise") but seldom does: with free memory the
    // huge page comes off the free lists. Where a fresh process's first open
    // is slow, it is the first touch of memory the machine (a virtual one)
    // had not backed yet, which small pages pay too, 512 faults for each
    // huge one; project_open_bench counts the compaction stalls beside it.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  }
  auto* base = reinterpret_cast<std::byte*>(start);
  auto* block = new (base) Block;
  block->mapping = base;
  block->length = length;
  block->next = base + RoundUp(sizeof(Block), kAlign);
  block->end = base + length;
  ARENA_POISON(block->next, static_cast<std::size_t>(block->end - block->next));
  ARENA_ROOT(base, length);
  g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

}  // namespace

RecordArenaScope::RecordArenaScope(std::size_t expectedBytes)
    : m_outer(t_scope), m_blockSize(std::clamp(RoundUp(expectedBytes, kMinBlock), kMinBlock, kMaxBlock)) {
  t_scope = this;
}

RecordArenaScope::~RecordArenaScope() {
  t_scope = m_outer;
  if (m_block) Release(m_block);
}

// Room in the scope's block, or null when the record is better on the heap.
void* RecordArenaScope::Take(std::size_t bytes) {
  if (bytes > m_blockSize / 4) return nullptr;
  if (!m_block || static_cast<std::size_t>(m_block->end - m_block->next) < bytes) {
    Block* fresh = MapBlock(m_blockSize);
    if (!fresh) return nullptr;
    if (m_block) Release(m_block);
    m_block = fresh;
  }
  std::byte* at = m_block->next;
  m_block->next += bytes;
  m_block->refs.fetch_add(1, std::memory_order_relaxed);
  ARENA_UNPOISON(at, bytes);
  *reinterpret_cast<Header*>(at) = Header{m_block, bytes};
  return at + sizeof(Header);
}

namespace record_arena {

void* Allocate(std::size_t bytes) {
  const std::size_t total = RoundUp(std::max<std::size_t>(bytes, 1), kAlign) + sizeof(Header);
  if (total < bytes) throw std::bad_alloc();
  if (t_scope)
    if (void* memory = t_scope->Take(total)) return memory;
  auto* base = static_cast<std::byte*>(::operator new(total));
  *reinterpret_cast<Header*>(base) = Header{nullptr, total};
  return base + sizeof(Header);
}

void Free(void* memory) noexcept {
  if (!memory) return;
  Header* header = HeaderOf(memory);
  if (Block* block = header->block) {
    // Its memory is not used again: the block goes when its last record does.
    ARENA_POISON(header, header->size);
    Release(block);
  } else {
    ::operator delete(static_cast<void*>(header));
  }
}

std::size_t LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }

bool InBlock(const void* memory) { return memory && HeaderOf(memory)->block != nullptr; }

}  // namespace record_arena
