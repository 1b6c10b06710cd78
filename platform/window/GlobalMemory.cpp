/*
 * Keeps zero-filled memory blocks in a table under one mutex. A handle is a key into that table,
 * not an address, so a null or freed handle is looked up and refused, not dereferenced.
 */
#include "platform/window/GlobalMemory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Sync.h"

namespace {
struct Block {
  std::vector<BYTE> bytes;
  int locks = 0;
};
std::mutex g_globalMemoryMutex;
std::map<std::uintptr_t, std::unique_ptr<Block>> g_blocks;
std::uintptr_t g_next = 0x400000;
constexpr SIZE_T kMaxBlock = 256u << 20;

// The caller must hold g_globalMemoryMutex, and the result lasts only until that block is erased.
Block* Find(HGLOBAL h) {
  auto it = g_blocks.find(reinterpret_cast<std::uintptr_t>(h));
  return it == g_blocks.end() ? nullptr : it->second.get();
}
}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  if (bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto b = std::make_unique<Block>();
  b->bytes.assign(bytes, 0);
  std::lock_guard lock(g_globalMemoryMutex);
  auto h = g_next;
  // Handles only climb, 0x400000 then 0x400008, so a freed number does not come to name a later
  // block.
  g_next += 8;
  g_blocks[h] = std::move(b);
  return reinterpret_cast<HGLOBAL>(h);
}

LPVOID GlobalLock(HGLOBAL h) {
  std::lock_guard lock(g_globalMemoryMutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  b->locks++;
  // A block of size zero still gives a valid, distinct pointer.
  if (b->bytes.empty()) b->bytes.reserve(1);
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard lock(g_globalMemoryMutex);
  Block* b = Find(h);
  if (!b || b->locks == 0) return FALSE;
  // After two locks the first unlock returns TRUE and the second FALSE, meaning none are left.
  return --b->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL h) {
  std::lock_guard lock(g_globalMemoryMutex);
  Block* b = Find(h);
  return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  std::lock_guard lock(g_globalMemoryMutex);
  auto it = g_blocks.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == g_blocks.end()) return h;
  // Pointers from GlobalLock end here, whatever the lock count.
  g_blocks.erase(it);
  return nullptr;
}
