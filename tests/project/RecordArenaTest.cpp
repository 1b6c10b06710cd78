/*
 * Checks where records get their memory: from a shared block while a RecordArenaScope is open on
 * the current thread, and from the heap otherwise. A block must last until its scope has closed
 * and its last record is freed, whichever comes later. The tests follow this by comparing
 * LiveBlocks with the count taken at their start, so blocks that already exist do not matter.
 * InBlock tells the two kinds of memory apart, and Free has to accept both.
 */
#include "project/RecordArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "project/DeviceData.h"
#include "project/FFile.h"

namespace {

TEST(RecordArena, RecordsMadeOutsideAScopeComeFromTheHeap) {
  const std::size_t blocks = record_arena::LiveBlocks();
  auto file = std::make_unique<CFFile>();
  const BYTE data[3] = {1, 2, 3};
  ASSERT_TRUE(file->SetData(data, 3));
  EXPECT_FALSE(record_arena::InBlock(file.get()));
  // The data buffer is checked apart from the record, because it is an allocation of its own.
  EXPECT_FALSE(record_arena::InBlock(file->Data().data()));
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
}

TEST(RecordArena, RecordsOfAScopeShareABlockThatGoesWithTheLastOfThem) {
  const std::size_t blocks = record_arena::LiveBlocks();
  std::unique_ptr<CFFile> first, second;
  std::unique_ptr<CDeviceData> device;
  {
    RecordArenaScope scope(100000);
    first = std::make_unique<CFFile>();
    second = std::make_unique<CFFile>();
    device = std::make_unique<CDeviceData>();
    // The first byte is 9 and the rest are zero; the 9 is read back once the scope has closed.
    const BYTE data[256] = {9};
    ASSERT_TRUE(first->SetData(data, sizeof data));
    EXPECT_TRUE(record_arena::InBlock(first.get()));
    EXPECT_TRUE(record_arena::InBlock(second.get()));
    EXPECT_TRUE(record_arena::InBlock(device.get()));
    EXPECT_TRUE(record_arena::InBlock(first->Data().data()));
    // Three records and one data buffer together add a single block.
    EXPECT_EQ(record_arena::LiveBlocks(), blocks + 1);
  }
  // The records outlive the scope, and their memory with them.
  EXPECT_EQ(record_arena::LiveBlocks(), blocks + 1);
  EXPECT_EQ(first->Data()[0], 9);
  // Any order of release must do. Here the oldest record goes first, and the block stays for as
  // long as the second one lives.
  first.reset();
  device.reset();
  EXPECT_EQ(record_arena::LiveBlocks(), blocks + 1);
  second.reset();
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
}

// A block is made for the first allocation and not by the scope itself, so even a large size costs
// nothing until it is used.
TEST(RecordArena, AScopeWithNothingMadeMapsNothing) {
  const std::size_t blocks = record_arena::LiveBlocks();
  { RecordArenaScope scope(1 << 20); }
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
}

TEST(RecordArena, FullBlocksAreFollowedByNewOnesAndAllGoWithTheirRecords) {
  const std::size_t blocks = record_arena::LiveBlocks();
  std::vector<void*> records;
  {
    RecordArenaScope scope(0);  // the smallest blocks
    // A thousand records of 1000 bytes come to about a megabyte, which has to spill over into
    // further blocks.
    for (int i = 0; i < 1000; ++i) {
      void* memory = record_arena::Allocate(1000);
      // Usable, and aligned as operator new aligns.
      std::memset(memory, i & 0xFF, 1000);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u);
      records.push_back(memory);
    }
    EXPECT_GT(record_arena::LiveBlocks(), blocks + 1);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The last byte of each record is read after all others were filled, so overlapping records
    // would show. Record 300 must hold 300 - 256 = 44.
    EXPECT_EQ(static_cast<unsigned char*>(records[i])[999], i & 0xFF);
    record_arena::Free(records[i]);
  }
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
}

// Being inside a scope is no promise of block memory: 1048576 bytes do not fit the smallest
// blocks, and Free must still recognize the result as a heap record.
TEST(RecordArena, ARecordTooLargeForTheBlocksComesFromTheHeap) {
  RecordArenaScope scope(0);
  void* large = record_arena::Allocate(std::size_t{1} << 20);
  EXPECT_FALSE(record_arena::InBlock(large));
  record_arena::Free(large);
}

TEST(RecordArena, TheInnerScopeIsInForceAndTheOuterOneAfterIt) {
  const std::size_t blocks = record_arena::LiveBlocks();
  void *outer = nullptr, *inner = nullptr, *again = nullptr;
  {
    RecordArenaScope a(0);
    outer = record_arena::Allocate(64);
    {
      RecordArenaScope b(0);
      inner = record_arena::Allocate(64);
      // Each scope fills a block of its own, even when the outer scope's block still has room.
      EXPECT_EQ(record_arena::LiveBlocks(), blocks + 2);
    }
    // The outer scope goes on in the block it had begun, so no third block appears. The inner
    // block still counts because its record has not been freed. The next record starts 80 bytes
    // after the first, 64 for the record and 16 on top.
    again = record_arena::Allocate(64);
    EXPECT_EQ(record_arena::LiveBlocks(), blocks + 2);
  }
  // Records of the same scope lie side by side; the inner scope's elsewhere.
  EXPECT_EQ(static_cast<char*>(again) - static_cast<char*>(outer), 64 + 16);
  EXPECT_TRUE(record_arena::InBlock(inner));
  // The records are freed after both scopes have closed; each block goes with its own last record.
  for (void* p : {outer, inner, again}) record_arena::Free(p);
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
}

TEST(RecordArena, OtherThreadsMakeTheirRecordsOnTheHeapAndMayFreeAnyRecord) {
  const std::size_t blocks = record_arena::LiveBlocks();
  void* theirs = nullptr;
  {
    RecordArenaScope scope(0);
    void* mine = record_arena::Allocate(100);
    EXPECT_TRUE(record_arena::InBlock(mine));
    // The join comes right after the start, so the two threads never touch the arena at the same
    // time and theirs can be read afterwards without a lock.
    std::thread([&] {
      // A scope counts only for the thread that opened it, so this allocation does not see it.
      theirs = record_arena::Allocate(100);
      // This empties the block while its scope is open. The block must survive that, as the scope
      // may still place records in it.
      record_arena::Free(mine);
    }).join();
    EXPECT_FALSE(record_arena::InBlock(theirs));
    EXPECT_EQ(record_arena::LiveBlocks(), blocks + 1);  // the scope still fills its block
  }
  // Its last record went on the other thread.
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
  record_arena::Free(theirs);
}

}  // namespace
