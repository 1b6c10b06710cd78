// The worker's waits, limits, starts and polls, the queue's requests and
// lists, and the report's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "comm/D2FTransferStack.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

using namespace transfer_test;

namespace {

// The state changes on the worker's thread, so it is looked at every millisecond until the time is
// up. Only states that last, such as failed, can be awaited reliably.
bool WaitState(CD2FTransfer& worker, int state, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (worker.GetState() != state) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Gives the lengths the worker asked for, not the scaled time really spent, so the tests can
// compare the nominal milliseconds while running much faster.
std::vector<DWORD> Asked(const CScaledTransferClock& clock) {
  std::vector<DWORD> out;
  for (auto& r : clock.Records()) out.push_back(r.asked);
  return out;
}

// A directory read has its own waits, 1000 ms plus 250 for each request already sent, and the
// retry delay of 340 plays no part in them.
TEST(WorkerTimeouts, ADirectoryReadWaitsLongerAfterEachRequest) {
  RecordingSender sender;
  auto clock = std::make_shared<CScaledTransferClock>(0.01, 1);
  CD2FTransfer worker(nullptr, &sender);
  worker.SetClock(clock);  // the retry delay stays at its first value, 340 ms
  ASSERT_TRUE(worker.StartRead("directory", 207, 2, 0, 0));
  ASSERT_TRUE(WaitState(worker, DFTFAILED));
  auto asked = Asked(*clock);
  ASSERT_GE(asked.size(), 4u);
  EXPECT_EQ(asked[0], 1000u);  // before the first request, cut short by the start's kick
  EXPECT_EQ(asked[1], 1250u);
  EXPECT_EQ(asked[2], 1500u);
  EXPECT_EQ(asked[3], 1750u);
  // The first request and six repeats, from the starting retry count of 6.
  EXPECT_EQ(sender.Sent().size(), 7u);
  EXPECT_EQ(sender.Sent()[0][9], 0x10);
}

TEST(WorkerTimeouts, AWriteClosesWithTheLongWaitsOfItsLastState) {
  RecordingSender sender;
  auto clock = std::make_shared<CScaledTransferClock>(0.005, 1);
  CD2FTransfer worker(nullptr, &sender);
  worker.SetClock(clock);
  // The longest delay the worker accepts, so the waits checked below are the longest this setting
  // can give.
  worker.SetRetryDelay(2000);
  // The device answers the request and the block at once: the worker's time
  // stands still until the close, however long the test takes to answer.
  clock->Hold();
  Bytes data = Pattern(50, 1);
  ASSERT_TRUE(worker.StartWrite("PAGE00000001", 207, 2, data.data(), 50, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  // A raw record whose body starts at byte 9: the go-ahead for a write, handle 0x21 and size code
  // 30. Blocks may then hold 108 bytes, so the 50-byte file needs just one.
  BYTE open[128] = {0xAC, 4, 0x91, 207, 0, 2, 0xD1, 0, 1, 2, 0x21, 30};
  worker.OnPacket(open);
  ASSERT_TRUE(sender.WaitForCount(2));  // the block
  // Acknowledges block 1 under the handle given above. It is the last block, so the worker goes on
  // to the close.
  BYTE ack[128] = {0xAC, 3, 0x92, 207, 0, 2, 0xD1, 0, 1, 0x21, 0, 1};
  worker.OnPacket(ack);
  ASSERT_TRUE(sender.WaitForCount(3));  // the close, which nothing answers
  clock->Release();
  ASSERT_TRUE(WaitState(worker, DFTFAILED));
  EXPECT_EQ(sender.Sent().size(), 9u) << "the request, the block and seven closes";
  // Until the release every wait ended on a kick; the first to time out
  // followed the first close. A failed worker waits on, at its own length.
  auto records = clock->Records();
  // The number of waits that end on a kick depends on how the threads run, so the closes are found
  // from the first timeout and not at a fixed index.
  auto first = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.timedOut; });
  // Checked before the loop, which would otherwise run past the end of the records.
  ASSERT_GE(records.end() - first, 7);
  std::vector<DWORD> closes;
  for (auto r = first; r != first + 7; ++r) {
    EXPECT_TRUE(r->timedOut);
    closes.push_back(r->asked);
  }
  // The waits grow by 700 ms from 3500: the seventh is 3500 + 6 * 700 = 7700.
  EXPECT_EQ(closes, (std::vector<DWORD>{3500, 4200, 4900, 5600, 6300, 7000, 7700}));
}

// Delays from 100 to 2000 and counts from 1 to 20 are taken; a value outside leaves the former one
// standing.
TEST(WorkerLimits, RetryDelayAndCountOutsideTheirRangesAreIgnored) {
  RecordingSender sender;
  CD2FTransfer worker(nullptr, &sender);
  struct {
    // The rows share one worker, so their order matters: the first two still expect the starting
    // values 340 and 6, and the last expects the 2000 and 20 set by the row before it.
    int delay, expectDelay, retries, expectRetries;
  } cases[] = {
      {99, 340, 0, 6}, {2001, 340, 21, 6}, {100, 100, 1, 1}, {2000, 2000, 20, 20}, {-5, 2000, -1, 20}};
  for (auto c : cases) {
    worker.SetRetryDelay(c.delay);
    worker.SetRetries(c.retries);
    EXPECT_EQ(worker.GetRetryDelay(), c.expectDelay) << c.delay;
    EXPECT_EQ(worker.GetRetries(), c.expectRetries) << c.retries;
  }
}

TEST(WorkerStarts, BadNamesAndBusyWorkersAreRefused) {
  RecordingSender sender;
  CD2FTransfer worker(nullptr, &sender);
  // Waits this long keep the read below from running out of tries, so the worker is still busy
  // when the other starts are refused.
  worker.SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
  BYTE data[4] = {1, 2, 3, 4};
  // A name needs 1 to 12 printable characters: empty, 13 long, and ones holding a control
  // character or 0x7F are refused. The new name of a rename is held to the same rule.
  EXPECT_FALSE(worker.StartRead("", 207, 2, 0, 0));
  EXPECT_FALSE(worker.StartRead("ABCDEFGHIJKLM", 207, 2, 0, 0));
  EXPECT_FALSE(worker.StartRead("PAGE\x01", 207, 2, 0, 0));
  EXPECT_FALSE(worker.StartWrite("PAGE1", 207, 2, nullptr, 4, 0, 0));
  EXPECT_FALSE(worker.StartRename("PAGE1", 207, 2, "bad\x7F"));
  EXPECT_EQ(worker.GetBusyState(), 0);
  ASSERT_TRUE(worker.StartRead("A", 207, 2, 0, 0));
  EXPECT_FALSE(worker.StartWrite("PAGE1", 207, 2, data, 4, 0, 0));
  EXPECT_FALSE(worker.StartDelete("PAGE1", 207, 2));
  EXPECT_FALSE(worker.StartFormat(207, 2));
  EXPECT_EQ(worker.GetBusyState(), 1);
  // Room for the longest name, 12 characters, and its terminator.
  char name[13] = {};
  ASSERT_TRUE(worker.GetName(name));
  // The refused starts must leave the running transfer as it was, its name included.
  EXPECT_STREQ(name, "A");
  // Without a sender nothing can go out: nothing starts.
  CD2FTransfer lonely(nullptr, nullptr);
  EXPECT_FALSE(lonely.StartRead("PAGE1", 207, 2, 0, 0));
  EXPECT_EQ(lonely.GetBusyState(), 0);
}

TEST(WorkerPoll, FinishedEndsThenClearsAndFailedReportsOnce) {
  RecordingSender sender;
  CD2FTransfer worker(nullptr, &sender);
  BYTE custom[8] = {0x5C, 0x11, 0x01, 0x22, 0x33, 0x44, 0x55, 0xEE};
  ASSERT_TRUE(worker.SendCustomPacket(0x11, 1, custom));
  ASSERT_EQ(sender.Sent().size(), 1u);
  // The caller's last byte, 0xEE, is replaced by zero, because that place belongs to the checksum,
  // which is filled in on the sending path.
  EXPECT_EQ(sender.Sent()[0], Bytes({0x5C, 0x11, 0x01, 0x22, 0x33, 0x44, 0x55, 0x00}));
  EXPECT_EQ(worker.GetOperation(), DFTOPCUSTOM);
  // Nothing answers a custom packet, so the transfer is finished as soon as the packet is sent.
  EXPECT_EQ(worker.GetState(), DFTFINISHED);
  int progress = -1;
  EXPECT_TRUE(worker.Poll(0, nullptr, &progress));
  EXPECT_EQ(worker.GetState(), DFTENDED);
  EXPECT_EQ(progress, 1000);
  EXPECT_TRUE(worker.Poll(0, nullptr, nullptr));
  EXPECT_EQ(worker.GetState(), DFTIDLE);
  // The first byte picks the operation: 0x5C was a plain custom packet, 0x1C is one for an area.
  BYTE area[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  ASSERT_TRUE(worker.SendCustomPacket(0x11, 1, area));
  EXPECT_EQ(worker.GetOperation(), DFTOPCUSTOMAREA);
  // Two polls bring the finished packet to idle; without them the delete below would be refused as
  // busy.
  worker.Poll(0, nullptr, nullptr);
  worker.Poll(0, nullptr, nullptr);

  worker.SetClock(std::make_shared<CScaledTransferClock>(0.01, 1));
  ASSERT_TRUE(worker.StartDelete("PAGE00000001", 207, 2));
  ASSERT_TRUE(WaitState(worker, DFTFAILED));
  progress = 123;
  // A failure goes straight to idle with a single false from the poll, without the ended state in
  // between. The poll after it answers true again, so a caller hears of the failure once.
  EXPECT_FALSE(worker.Poll(0, nullptr, &progress));
  EXPECT_EQ(worker.GetState(), DFTIDLE);
  EXPECT_TRUE(worker.Poll(0, nullptr, nullptr));
}

// Sends nothing until released, as a server send that hangs would.
class BlockingSender : public RecordingSender {
 public:
  // The lock and condition here are this class's own and hide the private ones of the base. The
  // base call at the end locks a different mutex, so holding this one doesn't deadlock.
  bool SendPacket(const BYTE* packet, int lead) override {
    entered = true;
    std::unique_lock<std::mutex> g(m_lock);
    m_changed.wait(g, [&] { return m_released; });
    return RecordingSender::SendPacket(packet, lead);
  }
  // The flag is set under the lock, so a sender about to wait can't miss it. It stays set, and
  // later sends pass straight through.
  void Release() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_released = true;
    }
    m_changed.notify_all();
  }
  // Set on the worker's thread and read by the test, which learns from it that the thread is
  // inside the send.
  std::atomic<bool> entered{false};

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_released = false;
};

TEST(WorkerThread, DestructionWaitsForTheThreadWhateverItTakes) {
  BlockingSender sender;
  std::atomic<bool> destroyed{false};
  auto worker = std::make_unique<CD2FTransfer>(nullptr, &sender);
  Bytes data = Pattern(300, 1);
  ASSERT_TRUE(worker->StartWrite("PAGE00000001", 207, 2, data.data(), 300, 0, 0));
  while (!sender.entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Destruction blocks, so it runs on a thread of its own while the test watches that it doesn't
  // finish.
  std::thread killer([&] {
    worker.reset();
    destroyed = true;
  });
  // Longer than any bounded wait for the thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_FALSE(destroyed);
  // Must come before the join: the killer waits for the worker's thread, and that thread waits for
  // this release.
  sender.Release();
  killer.join();
  EXPECT_TRUE(destroyed);
}

// ---------------------------------------------------------------------------

class Queue : public ::testing::Test {
 protected:
  // One retry at the shortest accepted delay lets a request on the silent network fail quickly, so
  // a whole queue drains in a short time.
  void SetUp() override {
    stack.GetTransfer()->SetClock(clock);
    stack.SetRetryDelay(100);
    stack.SetRetries(1);
  }
  // Polls the way the application's timer would, since a queued request starts, and a finished one
  // clears, through polls. It gives up after ten seconds without reporting it, so the checks
  // behind it have to notice a queue that got stuck.
  void Drain() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      stack.OnPacket(0, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((stack.GetPendingCount() > 0 || stack.GetTransfer()->GetBusyState() != 0) &&
             std::chrono::steady_clock::now() < end);
  }
  RecordingSender sender;
  std::shared_ptr<CScaledTransferClock> clock = std::make_shared<CScaledTransferClock>(0.01, 1);
  // Declared last so that it is destroyed first, while the sender its worker uses still exists.
  CD2FTransferStack stack{nullptr, &sender};
};

TEST_F(Queue, AnIdleRequestStartsAtOnceAndLaterOnesQueueInOrder) {
  ASSERT_TRUE(stack.RequestRead("PAGE00000001", 207, 2));
  // The first read went straight to the worker, so it is busy although nothing is pending.
  EXPECT_EQ(stack.GetPendingCount(), 0);
  EXPECT_NE(stack.GetTransfer()->GetBusyState(), 0);
  ASSERT_TRUE(stack.RequestRead("PAGE00000002", 207, 2));
  ASSERT_TRUE(stack.RequestDeleteByName("PAGE00000003", 207, 2));
  ASSERT_TRUE(stack.RequestRename("PAGE00000004", 207, 2, "PAGE00000005"));
  EXPECT_EQ(stack.GetPendingCount(), 3);
  Drain();
  // Each failed on a silent network and was marked so by a later poll.
  for (int id = 1; id <= 3; ++id) {
    bool failed = false;
    ASSERT_TRUE(stack.GetStartedOutcome(id, &failed)) << id;
    EXPECT_TRUE(failed) << id;
  }
  EXPECT_FALSE(stack.GetStartedOutcome(4, nullptr));
  // Neighbouring equal values are folded together, which hides the repeats but also makes the two
  // reads look like one 0x11.
  std::vector<int> subs;
  for (auto& p : sender.Sent()) {
    if (p[2] == 0x90 && (subs.empty() || subs.back() != p[9])) subs.push_back(p[9]);
  }
  EXPECT_EQ(subs, (std::vector<int>{0x11, 0x82, 0x80, 0x81}));
  // Keeps the name from the last 0x11 packet, taken from its twelve name bytes at 18. This shows
  // that the second read went out too, which the folded list can't.
  std::string second;
  for (auto& p : sender.Sent()) {
    if (p[2] == 0x90 && p[9] == 0x11) second = std::string(p.begin() + 18, p.begin() + 30);
  }
  EXPECT_EQ(second, "PAGE00000002");
}

TEST_F(Queue, AFailureClearedByAPacketIsStillRecorded) {
  clock = std::make_shared<CScaledTransferClock>(0.01, 1);
  BYTE hold[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  // A custom packet is queued even when the worker is idle, which gives it id 1 and keeps the
  // worker occupied until it is polled away.
  ASSERT_TRUE(stack.RequestCustomPacket(0x11, 1, "hold", hold));  // id 1
  stack.OnPacket(0, nullptr, nullptr);
  ASSERT_TRUE(stack.RequestRead("PAGE00000001", 207, 2));  // id 2, queued
  stack.OnPacket(0, nullptr, nullptr);                     // 4 -> 5
  stack.OnPacket(0, nullptr, nullptr);                     // cleared; the read starts
  ASSERT_EQ(stack.GetTransfer()->GetCurrentRequestId(), 2);
  ASSERT_TRUE(WaitState(*stack.GetTransfer(), DFTFAILED));
  // A packet from another device, code 1 and box 1. Handling it while the worker stands in the
  // failed state clears that state before a poll has seen it.
  BYTE stray[128] = {0xAC, 2, 0x81, 1, 0, 1, 0xD1, 0, 1};
  stack.OnPacket(1, stray, nullptr);
  EXPECT_EQ(stack.GetTransfer()->GetState(), DFTIDLE);
  // The worker is already idle at this poll, so the outcome can't come from its state: the failure
  // must have been kept for request 2 when the packet cleared it.
  stack.OnPacket(0, nullptr, nullptr);
  bool failed = false;
  ASSERT_TRUE(stack.GetStartedOutcome(2, &failed));
  EXPECT_TRUE(failed);
}

TEST_F(Queue, KeywordsFollowTheDeviceCode) {
  // The queue picks a keyword as the transfer's name, and the device code can change it: an EEPROM
  // read is "RdDFlsh" for 136 but "readee" for 207. Some requests pass a file that is gone once
  // the call returns, so the queue must have copied its data by then.
  struct Case {
    const char* what;
    std::function<void(CD2FTransferStack&)> request;
    const char* name;
  };
  Bytes image = FirmwareImage(165, 0x0101, 1);
  Case cases[] = {
      {"EEPROM read of 136", [](auto& s) { s.RequestReadEE(136, 2, 0); }, "RdDFlsh"},
      {"EEPROM read of 207", [](auto& s) { s.RequestReadEE(207, 2, 0); }, "readee"},
      {"EEPROM write of 136", [&](auto& s) { s.RequestWriteEE(MakeFile("ee", 136, 2, image).get()); },
       "WrDFlsh"},
      {"EEPROM write of 207", [&](auto& s) { s.RequestWriteEE(MakeFile("ee", 207, 2, image).get()); },
       "writeee"},
      {"firmware of 165",
       [&](auto& s) { s.RequestFirmwareWrite(MakeFile("fw", 165, 2, image).get(), false); }, "EEfirmware"},
      {"firmware of 207",
       [&](auto& s) { s.RequestFirmwareWrite(MakeFile("fw", 207, 2, image).get(), false); }, "firmware"},
      {"directory", [](auto& s) { s.RequestDirectory(207, 2); }, "directory"},
      {"screen", [](auto& s) { s.RequestScreenDump(207, 2); }, "screendump"},
      {"range read", [](auto& s) { s.RequestReadEERange(207, 2, 0, 10, 20, 8); }, "readeerange"},
  };
  for (auto& c : cases) {
    // Each case gets a fresh queue, so its request starts at once, and the slow clock keeps it
    // running while the name is read from the worker.
    RecordingSender quiet;
    CD2FTransferStack s(nullptr, &quiet);
    s.GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
    c.request(s);
    char name[13] = {};
    ASSERT_TRUE(s.GetTransfer()->GetName(name)) << c.what;
    EXPECT_STREQ(name, c.name) << c.what;
  }
}

TEST_F(Queue, ArgumentsAreCheckedBeforeAnythingIsQueued) {
  BYTE data[4] = {1, 2, 3, 4};
  // Device codes run from 0 to 255 and boxes from 0 to 65535; the values just outside are refused,
  // as is a range that starts at 20 and ends at 10.
  EXPECT_FALSE(stack.RequestRead("PAGE1", 256, 2));
  EXPECT_FALSE(stack.RequestRead("PAGE1", -1, 2));
  EXPECT_FALSE(stack.RequestRead("PAGE1", 207, 65536));
  EXPECT_FALSE(stack.RequestDirectory(207, -1));
  EXPECT_FALSE(stack.RequestReadEERange(207, 2, 0, 20, 10, 8));
  EXPECT_FALSE(stack.RequestWriteEERange(207, 2, 0, 20, 10, data, 8, "x"));
  EXPECT_FALSE(stack.RequestWrite(nullptr, 0));
  EXPECT_FALSE(stack.RequestWriteEE(nullptr));
  EXPECT_FALSE(stack.RequestFirmwareWrite(nullptr, false));
  EXPECT_FALSE(stack.RequestFirmwareRange(nullptr, 1, 2, 0, "r", false));
  EXPECT_FALSE(stack.RequestDeleteByName("", 207, 2));
  EXPECT_FALSE(stack.RequestRename("PAGE1", 207, 2, ""));
  EXPECT_FALSE(stack.RequestRename("", 207, 2, "PAGE2"));
  // None of the refused calls may have reached the worker; a single one accepted would show as
  // busy.
  EXPECT_EQ(stack.GetTransfer()->GetBusyState(), 0);
  // Files without data do nothing, successfully.
  CFFile empty;
  empty.SetName("PAGE1");
  EXPECT_TRUE(stack.RequestWrite(&empty, 0));
  EXPECT_TRUE(stack.RequestWriteEE(&empty));
  EXPECT_EQ(stack.GetTransfer()->GetBusyState(), 0);
  // A format answers false even when it started.
  EXPECT_FALSE(stack.RequestFormat(207, 2));
  EXPECT_EQ(stack.GetTransfer()->GetBusyState(), 1);
  // The worker is busy with the first format, so this one is queued. The return value is false
  // both times and doesn't tell whether the request was taken; the pending count does.
  EXPECT_FALSE(stack.RequestFormat(207, 3));
  EXPECT_EQ(stack.GetPendingCount(), 1);
  // A range write of no bytes cannot be filled: accepted, then dropped.
  EXPECT_TRUE(stack.RequestWriteEERange(207, 2, 0, 10, 10, data, 8, "x"));
  EXPECT_EQ(stack.GetPendingCount(), 1);
  // An index equal to the count is one past the end; like -1 it gives null.
  EXPECT_EQ(stack.GetFinishedFile(stack.GetFinishedCount(), true), nullptr);
  EXPECT_EQ(stack.GetFinishedFile(-1, true), nullptr);
}

TEST_F(Queue, StartedRequestsKeepTheirOutcomeButNotTheirData) {
  BYTE hold[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  // Sent by the poll below and left finished but not cleared, this packet keeps the worker busy,
  // so that the two writes have to queue with their data.
  ASSERT_TRUE(stack.RequestCustomPacket(0x11, 1, "hold", hold));
  stack.OnPacket(0, nullptr, nullptr);
  Bytes big = Pattern(100000, 1);
  auto file = MakeFile("BIG000000001", 207, 2, big);
  ASSERT_TRUE(stack.RequestWrite(file.get(), 0));
  ASSERT_TRUE(stack.RequestWriteEE(MakeFile("ee", 207, 2, Pattern(8192, 2)).get()));
  Drain();
  EXPECT_EQ(stack.GetStartedCount(), 3);
  // The queue held copies of 100000 and 8192 bytes. Each is let go once its request has started,
  // while the small record of the outcome stays.
  EXPECT_EQ(stack.GetStartedDataBytes(), 0u);
  bool failed = false;
  // The custom packet took id 1, so id 2 is the large write, which failed on the silent network.
  ASSERT_TRUE(stack.GetStartedOutcome(2, &failed));
  EXPECT_TRUE(failed);
}

// The queue and its worker copy an image under their locks: a copy refused
// for its length would open a message box there, whose loop runs the timer
// work that takes them. An image goes on as it is, queued or at once.
TEST_F(Queue, ImagesLongerThanAFlashFileAreCopiedWholeAndNoBoxOpens) {
  ScriptedMessageBox boxes;
  // 131104 is 32 bytes above 128 KB, so a copy held to the length of a flash file would be
  // refused.
  Bytes data = FirmwareImage(207, 0x0104, 1, 131104);
  CFFile image;
  image.SetName("fw");
  image.SetDevice(207, 2);
  // Must come before the data is set: the file's own limit has to admit the long image first.
  image.SetMaxLength(0x1000000);
  ASSERT_TRUE(image.SetData(data.data(), static_cast<DWORD>(data.size())));
  struct Case {
    const char* what;
    std::function<bool(CD2FTransferStack&)> request;
  } cases[] = {
      {"a firmware write behind another", [&](auto& s) { return s.RequestFirmwareWrite(&image, false); }},
      {"an EEPROM image behind another", [&](auto& s) { return s.RequestWriteEE(&image); }},
      {"a range write behind another",
       [&](auto& s) { return s.RequestWriteEERange(207, 2, 0, 0, 131104, data.data(), 8, "big"); }},
      {"a range update behind another",
       [&](auto& s) { return s.RequestFirmwareRange(&image, 1, 3, 1, "", false); }},
  };
  for (const Case& c : cases) {
    RecordingSender quiet;
    CD2FTransferStack s(nullptr, &quiet);
    s.GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
    // Keeps the worker busy, so the request under test has to copy the image into the queue. The
    // pending count of 1 afterwards shows that it was kept and not dropped.
    ASSERT_TRUE(s.RequestRead("PAGE00000001", 207, 2)) << c.what;
    ASSERT_TRUE(c.request(s)) << c.what;
    EXPECT_EQ(s.GetPendingCount(), 1) << c.what;
    EXPECT_EQ(boxes.Count(), 0u) << c.what;
  }
  // At once, a range update keeps the whole image for the devices it finds.
  RecordingSender quiet;
  CD2FTransferStack s(nullptr, &quiet);
  s.GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
  // With an idle worker the image is copied straight into the worker and not into the queue, so
  // this exercises the other copy.
  ASSERT_TRUE(s.RequestFirmwareRange(&image, 1, 3, 1, "", false));
  EXPECT_NE(s.GetTransfer()->GetBusyState(), 0);
  EXPECT_EQ(boxes.Count(), 0u);
}

// The application hands finished transfers on when the queue says so, not at
// its next tick: every start and every end must be told, whichever thread
// sees it, and the queue must say what a poll would move on.
TEST(QueueNotifier, EveryQueuedRequestStartAndEndIsToldAndThePollsItNeedsAreKnown) {
  struct Case {
    const char* what;
    // Brings the queue to the event; true when it got there.
    std::function<bool(CD2FTransferStack&, RecordingSender&)> act;
    int told;         // notices the event gives, at least
    bool needsPoll;   // what the queue says right after it
  };
  BYTE hold[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  // An answer from device 207, box 2, with 0x85 in the place where an accepted request has 1 or 2;
  // the worker ends the transfer on it.
  BYTE notFound[128] = {0xAC, 4, 0x91, 207, 0, 2, 0xD1, 0, 1, 0x85, 0, 30};
  Case cases[] = {
      {"a read started at once",
       [](auto& s, auto&) { return s.RequestRead("PAGE00000001", 207, 2); }, 1, false},
      {"a custom packet, always queued, waits for the poll",
       [&](auto& s, auto&) { return s.RequestCustomPacket(0x11, 1, "hold", hold); }, 1, true},
      {"a read refused by the device ends on the delivering thread",
       [&](auto& s, auto& sender) {
         s.RequestRead("PAGE00000001", 207, 2);
         // The request must be out before its answer is handed in, as it would be with a real
         // device.
         if (!sender.WaitForCount(1)) return false;
         s.OnPacket(1, notFound, nullptr);
         return s.GetTransfer()->GetState() == DFTENDED;
       },
       2, true},
      {"a read the network never answers fails on the worker's thread",
       [](auto& s, auto&) {
         // Replaces the real clock, so that the one retry and its waits run out within the test's
         // time.
         s.GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(0.01, 1));
         s.SetRetries(1);
         s.RequestRead("PAGE00000001", 207, 2);
         return WaitState(*s.GetTransfer(), DFTFAILED);
       },
       2, true},
      {"a queued custom packet sent by the poll finishes at once",
       [&](auto& s, auto&) {
         s.RequestCustomPacket(0x11, 1, "hold", hold);
         s.OnPacket(0, nullptr, nullptr);
         return s.GetTransfer()->GetState() == DFTFINISHED;
       },
       2, true},
  };
  for (const Case& c : cases) {
    RecordingSender sender;
    CD2FTransferStack stack(nullptr, &sender);
    // Atomic because a notice can come from the test's thread or from the worker's.
    std::atomic<int> told{0};
    stack.SetNotifier([&] { ++told; });
    EXPECT_FALSE(stack.HasWork()) << c.what;
    ASSERT_TRUE(c.act(stack, sender)) << c.what;
    // A lower limit only, since extra notices do no harm but a missing one would leave a finished
    // transfer lying until the next tick.
    EXPECT_GE(told.load(), c.told) << c.what;
    // A running read is work, but no poll would move it on. A queued packet with an idle worker,
    // and a transfer that is finished, ended or failed, all wait for one.
    EXPECT_EQ(stack.NeedsPoll(), c.needsPoll) << c.what;
    EXPECT_TRUE(stack.HasWork()) << c.what;
    // Polls as the application's hand-on makes them, until nothing moves.
    for (int i = 0; i < 4 && stack.NeedsPoll(); ++i) stack.OnPacket(0, nullptr, nullptr);
    EXPECT_FALSE(stack.NeedsPoll()) << c.what;
  }
}

TEST(QueueResults, ResultsOfOtherDevicesAreKeptAndOnlyTheSameFileIsReplaced) {
  DirectNetwork net;
  auto& a = net.Add(207, 1);
  auto& b = net.Add(207, 2);
  CD2FTransferStack stack(nullptr, &net);
  // The network was built before the queue and outlives it, so the queue is connected here and
  // disconnected again by hand.
  net.SetSink(&stack);
  stack.GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(0.05, 2));
  stack.SetRetryDelay(100);
  // The devices answer on whichever thread sends, so their files are changed only while the
  // network's lock is held.
  net.Inspect([&] {
    a.files["PAGE00000001"] = Bytes{1};
    b.files["PAGE00000001"] = Bytes{2};
  });
  {
    PollDriver poll(stack, 2);
    ASSERT_TRUE(stack.RequestDirectory(207, 1));
    ASSERT_TRUE(stack.RequestDirectory(207, 2));
    ASSERT_TRUE(stack.RequestRead("PAGE00000001", 207, 1));
    // The first read must be over before the content changes, or it could already fetch the new
    // byte and the replacement would prove nothing.
    ASSERT_TRUE(WaitIdle(stack, 10000));
    net.Inspect([&] { a.files["PAGE00000001"] = Bytes{3}; });
    ASSERT_TRUE(stack.RequestRead("PAGE00000001", 207, 1));
    ASSERT_TRUE(WaitIdle(stack, 10000));
  }
  // The poll thread has been joined by the end of the block above. Clearing the sink then waits
  // for a delivery in progress, so the network's thread can't call a queue that is being
  // destroyed.
  net.SetSink(nullptr);
  // Four requests leave three results: two directories, kept apart by their box, and one page,
  // whose second read replaced the first.
  ASSERT_EQ(stack.GetFinishedCount(), 3);
  EXPECT_NE(TakeFinished(stack, "directory", 207, 1), nullptr);
  EXPECT_NE(TakeFinished(stack, "directory", 207, 2), nullptr);
  auto page = TakeFinished(stack, "PAGE00000001", 207, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Data(), Bytes{3});
}

// ---------------------------------------------------------------------------

timespec g_now{};
// The clock source is a plain function that takes only the place for the result, so the time it
// hands out has to lie in a global.
void FixedClock(timespec* now) {
  *now = g_now;
}

class Report : public ::testing::Test {
 protected:
  // Stops the clock at 4 March 2026, 09:05:03.007 UTC. Years count from 1900 and months from 0, so
  // month 2 is March. Converting with timegm keeps the expected text the same in whatever time
  // zone the tests run.
  void SetUp() override {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    g_now.tv_sec = timegm(&t);
    g_now.tv_nsec = 7'000'000;
    SetWallClockSource(FixedClock);
  }
  // The source is shared by the whole program, so leaving it set would stop the clock for tests
  // that run later.
  void TearDown() override { SetWallClockSource(nullptr); }
  // A file that can't be opened reads as an empty string, so a missing report shows up as a text
  // difference.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempDir dir;
};

TEST_F(Report, LinesAreNumberedFromTheLoadedNumberWithUtcDateAndTime) {
  RecordingSender sender;
  CD2FTransfer worker(nullptr, &sender);
  worker.SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
  worker.SetReportNumber(41);
  // The report prints version and build in decimal: 0x0203 appears as 515 and 0x1234 as 4660.
  Bytes image = FirmwareImage(207, 0x0203, 0x1234);
  CFFile file;
  file.SetName("firmware");
  file.SetDevice(207, 3);
  file.SetData(image.data(), static_cast<DWORD>(image.size()));
  std::string path = dir.File("fw.txt").str();
  ASSERT_TRUE(worker.StartFirmwareRange(&file, 3, 9, 0, path.c_str(), 0));
  // Day, month, hour, minute and second have no leading zeros, but the milliseconds have three
  // digits. Both lines are there as soon as the start returns.
  EXPECT_EQ(Read(path),
            "41,4/3/2026,9:5:3.007,**Report Startup**,0,0,0,0,0\n"
            "42,4/3/2026,9:5:3.007,Scanning for devices to update FW,207,3,9,515,4660\n");
  EXPECT_EQ(worker.GetReportNumber(), 43);
}

// A path too long to keep is not cut (a cut path names another file): it is
// refused by name and nothing is written until a path is kept.
TEST_F(Report, ATooLongPathIsToldAndLinesWithoutAFileStillTakeTheirNumber) {
  CD2FTReport report;
  report.Log("early", 1, 2, 3, 4, 5);
  EXPECT_EQ(report.GetLineNumber(), 2);
  // One character above the limit of 512.
  const std::string longer(513, 'x');
  report.SetFileName(longer.c_str());
  EXPECT_EQ(report.GetFileName(), "");
  EXPECT_EQ(report.TakeProblem().str(), "The firmware report path \"" + longer +
                                            "\" is longer than the 512 characters a report path can have. "
                                            "Its lines are not written.");
  // Still without a file, since the refused path wasn't kept: the line is lost but uses up number
  // 2.
  report.Log("lost", 1, 2, 3, 4, 5);
  EXPECT_EQ(report.GetLineNumber(), 3);
  std::string path = dir.File("r.txt").str();
  report.SetFileName(path.c_str());  // the first path kept: the startup line, number 3
  report.Log("Update FW Failed", 207, 2, 2, 0, 0);
  const std::string lines =
      "3,4/3/2026,9:5:3.007,**Report Startup**,0,0,0,0,0\n"
      "4,4/3/2026,9:5:3.007,Update FW Failed,207,2,2,0,0\n";
  EXPECT_EQ(Read(path), lines);
  report.SetFileName(nullptr);
  report.Log("gone", 0, 0, 0, 0, 0);
  EXPECT_EQ(report.GetLineNumber(), 6);
  EXPECT_EQ(Read(path), lines);
}

// A report file that cannot take a line loses it, and says so once, naming
// the file and the cause, until a line goes in again; a read-only file is not
// written even by root, whom the system would let append.
TEST_F(Report, AFileThatCannotTakeALineSaysSoOnceNamingItAndWhy) {
  // Each row is a different reason why the path can't be written, with the words the message must
  // give for it.
  const struct {
    const char* what;
    const char* name;
    mode_t mode;  // 0: the file is not made
    const char* cause;
  } cases[] = {
      {"read-only", "read-only.txt", 0444, "the file is read-only"},
      {"in a missing folder", "missing/report.txt", 0, "the folder does not exist"},
      {"a folder", "folder", 0, "it is a folder, not a file"},
      // Held open for reading here, so that a writer that does not look first
      // writes into it instead of waiting for a reader.
      {"a named pipe", "pipe", 0, "it is a named pipe, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(c.name).str();
    if (c.mode) {
      // The stream is a temporary and closes at the end of the statement, so the text is in the
      // file before its mode is taken down to read-only.
      std::ofstream(path) << "kept\n";
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    }
    if (std::string(c.name) == "folder") { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }
    int reader = -1;
    if (std::string(c.name) == "pipe") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      // Opening without blocking returns at once although nobody writes to the pipe; a plain open
      // for reading would wait for a writer.
      reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
    }
    CD2FTReport report;
    report.SetFileName(path.c_str());
    report.Log("Update FW Failed", 207, 2, 2, 0, 0);
    // Setting the path already tried the startup line and failed, and so did the line after it,
    // but there is one message for both. Taking it removes it.
    const std::string problem = report.TakeProblem().str();
    EXPECT_EQ(problem, "The firmware report cannot be written to \"" + path + "\": " + c.cause +
                           ". Its lines are lost until it can be.");
    report.Log("Update FW Failed", 207, 3, 3, 0, 0);
    EXPECT_EQ(report.TakeProblem(), "") << "told once";
    // The startup line took 1 and the two failures 2 and 3, so the line that later goes in below
    // carries number 4.
    EXPECT_EQ(report.GetLineNumber(), 4) << "lost lines keep their numbers";
    if (c.mode) {
      EXPECT_EQ(Read(path), "kept\n");
      // Writable again: the next line goes in, and the next failure is told again.
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      report.Log("Update FW success D2 signon", 207, 4, 4, 0, 0);
      // The old content is still in front, so the report appends, and the lines lost in between
      // are not written later.
      EXPECT_EQ(Read(path), "kept\n4,4/3/2026,9:5:3.007,Update FW success D2 signon,207,4,4,0,0\n");
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      report.Log("Update FW Failed", 207, 5, 5, 0, 0);
      // The line that went in ended the silence, so this new failure gives the same message a
      // second time.
      EXPECT_EQ(report.TakeProblem().str(), problem);
    }
    if (reader >= 0) {
      char taken[64];
      // The read gives 0 when no writer holds the pipe and -1 when one does but has sent nothing;
      // a positive count would mean that a line went in.
      EXPECT_LE(read(reader, taken, sizeof taken), 0) << "nothing went into the pipe";
      close(reader);
    }
  }
}

}  // namespace
