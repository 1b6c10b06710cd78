/*
 * Checks how a button's task accepts, copies, sends and stores its packet, and how a list of
 * buttons is written to and read from an archive. A packet's kind and length follow from its first
 * bytes, and the sender stub relies on the same rule to know how much to copy. The archive tests
 * compare against records built independently by the table helpers, then feed in broken and
 * shortened ones, which must leave the list empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ProjectTables.h"
#include "project/D2Task.h"

namespace {

class RecordingSender : public ITaskPacketSender {
 public:
  struct Sent {
    std::vector<BYTE> bytes;  // the first 128 bytes the sender could read
    int lead;
  };
  bool SendPacket(const BYTE* packet, int leadValue) override {
    // The call carries no length, so it is worked out from the packet's own head. Exactly that
    // many bytes are kept, which lets a test see the size that was sent.
    int length = CD2Task::PacketLength(packet);
    m_sent.push_back({std::vector<BYTE>(packet, packet + length), leadValue});
    return true;
  }
  std::vector<Sent> m_sent;
};

// The second byte n sets the length to 4 * (n + 1): 2 gives 12 bytes, 3 gives 16 and 31 gives 128.
// The buffer is 128 bytes whatever n is, enough for the longest accepted packet, and the fill
// value marks the bytes after the head.
std::vector<BYTE> V2(int n, BYTE fill = 0x11) {
  std::vector<BYTE> p(128, fill);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  return p;
}

}  // namespace

TEST(CD2Task, PacketKindFollowsTheFirstByte) {
  struct Case {
    std::vector<BYTE> packet;
    int kind;
    int length;
  };
  // Four first bytes make the 8 byte kind 1. 0xAC makes kind 2, but only with a second byte from 2
  // to 31: 1 is too short, and 32 would mean 132 bytes. A kind of 0 stands for refused.
  std::vector<Case> cases = {
      {{0x1C, 1, 2, 3, 4, 5, 6, 7}, 1, 8}, {{0x3C, 1, 2, 3, 4, 5, 6, 7}, 1, 8}, {{0x5C, 1, 2, 3, 4, 5, 6, 7}, 1, 8},
      {{0x6C, 1, 2, 3, 4, 5, 6, 7}, 1, 8}, {V2(2), 2, 12},                       {V2(3), 2, 16},
      {V2(31), 2, 128},                     {V2(1), 0, 0},                        {V2(32), 0, 0},
      {{0x4C, 1, 2, 3, 4, 5, 6, 7}, 0, 0}, {{0x00, 1, 2, 3, 4, 5, 6, 7}, 0, 0},
  };
  for (const Case& c : cases) {
    CD2Task task;
    EXPECT_EQ(task.SetPacket(c.packet.data()), c.kind != 0) << int(c.packet[0]) << "/" << int(c.packet[1]);
    EXPECT_EQ(task.GetKind(), c.kind);
    EXPECT_EQ(task.GetLength(), c.length);
    if (c.kind) {
      BYTE out[128] = {};
      int length = 0;
      ASSERT_TRUE(task.GetPacket(out, sizeof out, &length));
      EXPECT_EQ(length, c.length);
      EXPECT_TRUE(std::equal(out, out + length, c.packet.begin()));
      // A buffer one byte too small is refused rather than filled in part.
      EXPECT_FALSE(task.GetPacket(out, c.length - 1, &length));
    }
  }
  CD2Task task;
  EXPECT_FALSE(task.SetPacket(nullptr));
  // A refused packet leaves the old one.
  std::vector<BYTE> v1 = {0x5C, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(task.SetPacket(v1.data()));
  EXPECT_FALSE(task.SetPacket(V2(40).data()));
  EXPECT_EQ(task.GetKind(), 1);
  EXPECT_EQ(task.GetLength(), 8);
}

TEST(CD2Task, CopiesCarryEverything) {
  CD2Task src;
  ASSERT_TRUE(src.SetPacket(V2(3, 0x42).data()));
  CD2Task copy(src);
  CD2Task assigned;
  std::vector<BYTE> v1 = {0x5C, 1, 2, 3, 4, 5, 6, 7};
  // Gives the target a shorter packet of the other kind first, so the checks show that copying
  // replaces kind, length and bytes together.
  assigned.SetPacket(v1.data());
  assigned.Copy(&src);
  for (const CD2Task* t : {&copy, &assigned}) {
    EXPECT_EQ(t->GetKind(), 2);
    EXPECT_EQ(t->GetLength(), 16);
    EXPECT_EQ(t->GetReserved(), -1);
    BYTE out[16];
    int length = 0;
    ASSERT_TRUE(t->GetPacket(out, 16, &length));
    EXPECT_EQ(out[5], 0x42);
  }
  CD2Task empty;
  // Copying an empty task empties the target, unlike a refused packet, which leaves the old one in
  // place.
  assigned.Copy(&empty);
  BYTE out[16];
  int length = 0;
  EXPECT_EQ(assigned.GetKind(), 0);
  EXPECT_FALSE(assigned.GetPacket(out, 16, &length));
}

TEST(CTPUserButton, RunSendsOnlyWholePackets) {
  RecordingSender sender;
  CTPUserButton fresh;
  // A new button's task is empty, so running it reports failure and the sender is never called.
  EXPECT_FALSE(fresh.Run(&sender));
  EXPECT_TRUE(sender.m_sent.empty());

  CTPUserButton v1;
  std::vector<BYTE> bytes = {0x5C, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00};
  ASSERT_TRUE(v1.GetTask()->SetPacket(bytes.data()));
  EXPECT_TRUE(v1.Run(&sender));
  ASSERT_EQ(sender.m_sent.size(), 1u);
  EXPECT_EQ(sender.m_sent[0].bytes, bytes);  // the checksum byte as stored
  EXPECT_EQ(sender.m_sent[0].lead, 0);

  CTPUserButton v2;
  ASSERT_TRUE(v2.GetTask()->SetPacket(V2(2).data()));
  EXPECT_TRUE(v2.Run(&sender));
  ASSERT_EQ(sender.m_sent.size(), 2u);
  // The buffer given was 128 bytes long, but its head says 4 * (2 + 1) = 12 and only those are
  // sent.
  EXPECT_EQ(sender.m_sent[1].bytes.size(), 12u);
  // The task itself is good here; the missing sender alone makes the run fail.
  EXPECT_FALSE(v2.Run(nullptr));
}

namespace {

// Ten slots with tasks in 0, 3 and 9 and the rest left empty, so both kinds, gaps and the last
// place are covered. Slot 9 has 7 instead of -1 as its reserved value, to show whether that field
// is really read.
std::vector<TableTask> TenTasks() {
  std::vector<TableTask> tasks(10);
  tasks[0] = {1, -1, {0x5C, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x00}};
  std::vector<BYTE> v2 = V2(3, 0x33);
  tasks[3] = {2, -1, std::vector<std::uint8_t>(v2.begin(), v2.begin() + 16)};
  tasks[9] = {1, 7, {0x1C, 1, 0x0A, 0, 0, 0, 0xFF, 0}};
  return tasks;
}

void BuildButtons(CTPUserButtons& buttons) {
  std::vector<TableTask> tasks = TenTasks();
  for (const TableTask& t : tasks) {
    auto* b = new CTPUserButton;
    // Only packet bytes are passed on, so the 7 in slot 9 is lost and the button keeps -1. Empty
    // slots still get a button, which keeps the indexes in step with the table.
    if (t.kind) b->GetTask()->SetPacket(t.packet.data());
    buttons.Add(b);
  }
}

}  // namespace

TEST(CTPUserButtons, RecordsMatchTheTables) {
  CTPUserButtons buttons;
  BuildButtons(buttons);
  for (int version = 5; version <= 6; ++version) {
    std::vector<TableTask> tasks = TenTasks();
    tasks[9].reserved = -1;  // our own tasks carry -1
    TableWriter expected;
    WriteButtons(expected, tasks, version);
    EXPECT_EQ(StoreWith([&](CArchive& ar) { buttons.SerializeButtons(ar, version); }), expected.Bytes()) << version;
  }
  // Before version 5 nothing is written at all, not even a count.
  for (int version = 1; version <= 4; ++version)
    EXPECT_TRUE(StoreWith([&](CArchive& ar) { buttons.SerializeButtons(ar, version); }).empty()) << version;
}

TEST(CTPUserButtons, ReadsEveryVersion) {
  for (int version = 1; version <= 6; ++version) {
    TableWriter w;
    WriteButtons(w, TenTasks(), version);
    // Four marker bytes after the list: if exactly 4 are left after loading, the reader stopped at
    // the end of its own record.
    w.U32(0xDEADBEEF);  // what follows in the project file stays unread
    CTPUserButtons buttons;
    CMemFile file(w.Bytes());
    CArchive ar(&file, CArchive::load);
    buttons.SerializeButtons(ar, version);
    EXPECT_EQ(ar.GetBytesLeft(), 4u) << version;
    ASSERT_EQ(buttons.GetCount(), 10) << version;
    const CD2Task* first = buttons.GetButton(0)->GetTask();
    const CD2Task* last = buttons.GetButton(9)->GetTask();
    // Older versions still yield ten buttons, but each has an empty task, so the packet checks
    // below don't apply.
    if (version < 5) {
      for (int i = 0; i < 10; ++i) EXPECT_EQ(buttons.GetButton(i)->GetTask()->GetKind(), 0);
      continue;
    }
    EXPECT_EQ(first->GetKind(), 1);
    EXPECT_EQ(buttons.GetButton(3)->GetTask()->GetLength(), 16);
    EXPECT_EQ(buttons.GetButton(1)->GetTask()->GetKind(), 0);
    EXPECT_EQ(last->GetReserved(), 7);
    BYTE out[8];
    int length = 0;
    ASSERT_TRUE(first->GetPacket(out, 8, &length));
    EXPECT_EQ(out[6], 0x60);
  }
  // A button stored without a task keeps its empty task.
  TableWriter w;
  WriteButtons(w, std::vector<TableTask>(3), 5, true);
  CTPUserButtons buttons;
  ASSERT_TRUE(LoadWith(w.Bytes(), [&](CArchive& ar) { buttons.SerializeButtons(ar, 5); }));
  ASSERT_EQ(buttons.GetCount(), 3);
  EXPECT_EQ(buttons.GetButton(2)->GetTask()->GetKind(), 0);
}

TEST(CTPUserButtons, ImpossibleTasksAreRefusedWhole) {
  // Builds a list of one button: count 1, task flag 1, kind, reserved -1, length, bytes. The
  // stored length can differ from the bytes that follow, as in the case that announces 8 and holds
  // 3.
  auto one = [](int kind, std::vector<std::uint8_t> packet, int storedLength = -1) {
    TableWriter w;
    w.U32(1).U32(1).I32(kind).I32(-1);
    w.I32(storedLength < 0 ? static_cast<int>(packet.size()) : storedLength).Raw(packet);
    return w;
  };
  std::vector<BYTE> v2 = V2(3);
  std::vector<std::uint8_t> v2bytes(v2.begin(), v2.begin() + 16);
  std::vector<std::uint8_t> v1bytes = {0x5C, 1, 2, 3, 4, 5, 6, 7};
  struct Case {
    const char* what;
    TableWriter record;
  };
  std::vector<Case> cases = {
      {"kind 3", one(3, v1bytes)},
      {"Varnet1 task of 16 bytes", one(1, v2bytes)},
      {"Varnet2 task whose head says 16 but holds 20", one(2, [] {
         // The second byte 3 means 4 * (3 + 1) = 16 bytes, which disagrees with the 20 stored.
         std::vector<std::uint8_t> p(20, 0);
         p[0] = 0xAC;
         p[1] = 3;
         return p;
       }())},
      {"Varnet2 kind holding a Varnet1 packet", one(2, v1bytes)},
      {"kind 0 with bytes", one(0, v1bytes)},
      {"200 bytes", one(2, std::vector<std::uint8_t>(200, 0))},
      {"negative length", one(1, {}, -8)},
      {"length past the data", one(1, {0x5C, 1, 2}, 8)},
  };
  {
    // The first of two buttons is whole and the second has a flag that is neither 0 nor 1. Ending
    // with no buttons shows that the good one isn't kept either.
    TableWriter w;
    w.U32(2).U32(1).I32(1).I32(-1).I32(8).Raw(v1bytes).U32(2);
    cases.push_back({"task flag 2", w});
  }
  {
    TableWriter w;
    // A count with no records behind it; loading has to fail without adding a button.
    w.U32(0x40000000);
    cases.push_back({"huge count", w});
  }
  for (const Case& c : cases) {
    CTPUserButtons buttons;
    EXPECT_FALSE(LoadWith(c.record.Bytes(), [&](CArchive& ar) { buttons.SerializeButtons(ar, 6); })) << c.what;
    EXPECT_EQ(buttons.GetCount(), 0) << c.what;
  }
  // Every cut of a good list fails and appends nothing.
  TableWriter w;
  WriteButtons(w, TenTasks(), 6);
  // Tries each length from 0 up to one byte short of the whole. A cut inside the tenth button must
  // still leave the list empty, although nine could be read.
  for (size_t cut = 0; cut < w.Size(); ++cut) {
    std::vector<BYTE> part(w.Bytes().begin(), w.Bytes().begin() + static_cast<long>(cut));
    CTPUserButtons buttons;
    EXPECT_FALSE(LoadWith(part, [&](CArchive& ar) { buttons.SerializeButtons(ar, 6); })) << cut;
    EXPECT_EQ(buttons.GetCount(), 0) << cut;
  }
}
