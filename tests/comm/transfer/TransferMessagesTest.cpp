// The transfer messages byte by byte, and the worker's message sequences as
// a recording sender sees them, with replies fed in by hand.
#include <gtest/gtest.h>

#include "comm/D2FTransfer.h"
#include "comm/TransferMessages.h"
#include "tests/comm/transfer/TransferTestSupport.h"

using namespace transfer_test;
using namespace transfer;

namespace {

// A reply from a device as a 128-byte record: head, body from byte 9, sums left zero.
Bytes Reply(BYTE opcode, int code, int box, std::initializer_list<int> body, int n) {
  // The record starts as zeros, so byte 7, the places behind the body and both sums stay zero
  // unless set below. The length byte n is stored as given and not worked out from the body, which
  // lets a test announce a length that doesn't match.
  Bytes p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = static_cast<BYTE>(code);
  p[4] = static_cast<BYTE>(box >> 8);
  p[5] = static_cast<BYTE>(box);
  p[6] = 0xD1;
  p[8] = 1;
  size_t i = 9;
  // The index isn't checked: a body can hold at most 128 - 9 = 119 values.
  for (int b : body) p[i++] = static_cast<BYTE>(b);
  return p;
}

// The size is 4m + 4 with a ceiling of 128: code 4 gives 20 and 30 gives 124, while 40 would give
// 164 and is held at 128.
TEST(TransferMessages, PacketSizeComesFromTheDevicesCode) {
  struct {
    int m, size;
  } cases[] = {{4, 20}, {30, 124}, {31, 128}, {40, 128}};
  for (auto c : cases) EXPECT_EQ(PacketSizeFromCode(c.m), c.size) << c.m;
}

TEST(TransferMessages, FileRequestNamesArePaddedAndLimited) {
  BYTE p[128];
  // Twelve characters is the longest name that fits, so the name field is full and needs no
  // padding.
  ASSERT_TRUE(BuildFileRequest(p, 207, 0x0102, kSubRead, 0xFF, 0, "ABCDEFGHIJKL"));
  // Length byte 7 stands for 4 * 7 + 4 = 32 bytes: 18 of head, 12 of name and 2 for the sums. The
  // box goes high byte first, and byte 17 holds the unpadded name length.
  Bytes head = {0xAC, 7, 0x90, 0xD1, 0x00, 0x01, 207, 0x01, 0x02, 0x11, 0xFF, 0x1E, 0, 0, 0, 0, 0, 12};
  EXPECT_EQ(Bytes(p, p + 18), head);
  EXPECT_EQ(Bytes(p + 18, p + 30), Bytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'}));
  ASSERT_TRUE(BuildFileRequest(p, 207, 2, kSubWrite, 0xFF, 0x012345, "ABCDE"));
  EXPECT_EQ(Bytes(p + 12, p + 15), Bytes({0x01, 0x23, 0x45}));
  EXPECT_EQ(p[17], 5);
  // The buffer still holds the letters F to L of the first request, so these zeros prove that the
  // builder clears what a shorter name leaves over: seven name places and the two sum places.
  EXPECT_EQ(Bytes(p + 23, p + 32), Bytes(9, 0));
  EXPECT_FALSE(BuildFileRequest(p, 207, 2, kSubRead, 0xFF, 0, "ABCDEFGHIJKLM"));
  EXPECT_FALSE(BuildFileRequest(p, 207, 2, kSubRead, 0xFF, 0, ""));
}

// The length byte is the smallest n whose packet holds 15 head bytes, the data and 2 sum bytes.
// For 7 data bytes that is 24 = 4 * 5 + 4, an exact fit; 64 need 81 bytes, which n = 19 (80)
// misses and n = 20 (84) holds.
TEST(TransferMessages, MemoryWriteLengthHoldsTheData) {
  struct {
    int count, n;
  } cases[] = {{64, 20}, {3, 4}, {1, 4}, {4, 5}, {12, 7}, {7, 5}};
  for (auto c : cases) {
    EXPECT_EQ(MemoryWriteLengthByte(c.count), c.n) << c.count;
    // The data and both sums fit in 4n + 4 bytes.
    EXPECT_LE(15 + c.count + 2, 4 * c.n + 4) << c.count;
  }
  BYTE p[128];
  BYTE data[64];
  // Counting from 1 keeps zero out of the data, so a data byte can't be mistaken for padding.
  for (int i = 0; i < 64; ++i) data[i] = static_cast<BYTE>(i + 1);
  BuildMemoryWrite(p, 207, 2, WithBoard(0, 2), 0x012345, data, 64);
  EXPECT_EQ(Bytes(p, p + 15), Bytes({0xAC, 20, 0x9C, 0xD1, 0, 1, 207, 0, 2, 0x40, 0x01, 0x23, 0x45, 0, 64}));
  // Data starts at byte 15, so the last of the 64 bytes sits at 15 + 63 = 78, and byte 79 is the
  // first one behind it.
  EXPECT_EQ(p[78], 64);
  EXPECT_EQ(p[79], 0);
}

TEST(TransferMessages, FileChecksumIsZeroMinusTheSum) {
  BYTE three[] = {1, 2, 3};
  EXPECT_EQ(FileChecksum(three, 3), 0xFFFA);
  // A length above 65535 shows that neither the count nor the sum may stop at 16 bits too early:
  // 70000 * 255 = 17850000, and zero minus that, cut to 16 bits, is 41328.
  Bytes big(70000, 0xFF);
  EXPECT_EQ(FileChecksum(big.data(), 70000), static_cast<WORD>(0u - 70000u * 255u));
}

TEST(TransferMessages, MemorySizeByDeviceCode) {
  // The board matters for some codes only: 80 has 16384 bytes on board 0 and 1024 on board 1,
  // while 207 answers 8192 for boards 0 and 2 alike.
  struct {
    int code, board;
    DWORD size;
  } cases[] = {{72, 0, 32768},  {246, 0, 32768}, {80, 0, 16384}, {80, 1, 1024},
               {145, 3, 1024},  {207, 0, 8192},  {207, 2, 8192}, {136, 0, 4096},
               {172, 0, 16384}, {239, 0, 6144},  {1, 0, 2048},   {165, 0, 2048}};
  for (auto c : cases)
    EXPECT_EQ(CD2FTransfer::GetMemorySize(c.code, c.board), c.size) << c.code << "/" << c.board;
}

TEST(TransferMessages, VarnetOneBlockDevicesAndFlashDirectories) {
  for (int code : {72, 112, 117, 207, 243, 246}) EXPECT_TRUE(IsV1BlockEepromDevice(code)) << code;
  // Codes 111, 118 and 242 lie right beside accepted ones, so a comparison widened to a range
  // would fail here.
  for (int code : {111, 118, 166, 203, 242, 1}) EXPECT_FALSE(IsV1BlockEepromDevice(code)) << code;
  // For codes 166 and 203 the second argument decides. With 166 the change lies exactly between
  // 0x0110 and 0x0111, and without the argument both codes answer false.
  EXPECT_TRUE(IsV1BlockEepromDevice(166, 0x0111));
  EXPECT_FALSE(IsV1BlockEepromDevice(166, 0x0110));
  EXPECT_TRUE(IsV1BlockEepromDevice(203, 0x0100));
  for (int code : {72, 165, 192, 246}) EXPECT_FALSE(CD2FTransfer::HasFlashDirectory(code)) << code;
  for (int code : {207, 172, 1}) EXPECT_TRUE(CD2FTransfer::HasFlashDirectory(code)) << code;
}

TEST(TransferMessages, RepliesCountOnlyFromTheAddressedDevice) {
  Bytes ok = Reply(0x91, 207, 0x0102, {1}, 4);
  EXPECT_TRUE(IsV2ReplyFrom(ok.data(), 207, 0x0102));
  EXPECT_FALSE(IsV2ReplyFrom(ok.data(), 207, 0x0103));
  EXPECT_FALSE(IsV2ReplyFrom(ok.data(), 206, 0x0102));
  // Length byte 32 would mean 4 * 32 + 4 = 132 bytes, more than a 128-byte record holds, so the
  // reply is refused although its address matches.
  Bytes longOne = Reply(0x91, 207, 2, {}, 32);
  EXPECT_FALSE(IsV2ReplyFrom(longOne.data(), 207, 2));
  BYTE v1[8] = {0x5C, 207, 0x02, 0x00};
  EXPECT_TRUE(IsV1ReplyFrom(v1, 207, 2, false));
  EXPECT_FALSE(IsV1ReplyFrom(v1, 207, 0x0102, false));  // Varnet1 cannot reach boxes above 255
  EXPECT_TRUE(IsV1ReplyFrom(v1, 207, 0x0102, true));    // except the sign-on wait's low-byte test
}

// Runs a worker against a sender that only records, so a test plays the device by feeding replies.
// The worker is declared last and therefore destroyed first, while the sender its thread may still
// be using exists.
class WorkerSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    worker.SetClock(clock);
    worker.SetRetryDelay(100);
  }
  // The packet is handled on the calling thread, and the tests rely on that when they read the
  // worker's state straight after feeding.
  void Feed(const Bytes& reply) { worker.OnPacket(reply.data()); }
  // Looks once a millisecond, because the state can also change on the worker's thread. A state
  // that passes between two looks is missed, so wait for ones that stay.
  bool WaitState(int state, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (worker.GetState() != state) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  RecordingSender sender;
  std::shared_ptr<CScaledTransferClock> clock = std::make_shared<CScaledTransferClock>(0.2, 1);
  CD2FTransfer worker{nullptr, &sender};
};

// A 124-byte packet has 14 bytes before the data and 2 sum bytes behind it, which leaves 108 for
// the file: 250 = 108 + 108 + 34.
TEST_F(WorkerSequence, A250ByteFileGoesOutAsThreeFullBlocks) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);  // nothing is resent
  worker.SetClock(clock);
  Bytes data = Pattern(250, 1);
  ASSERT_TRUE(worker.StartWrite("PAGE00000001", 207, 2, data.data(), 250, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  // The answer gives handle 0x33 and size code 30, from which the worker takes its 124-byte
  // packets.
  Feed(Reply(0x91, 207, 2, {2, 0x33, 30}, 4));
  // Each block goes out only after the one before it is acknowledged, so the test must see block k
  // before it feeds the answer to k. The request counts as the first packet, hence 1 + block.
  for (int block = 1; block <= 3; ++block) {
    ASSERT_TRUE(sender.WaitForCount(1 + static_cast<size_t>(block)));
    Feed(Reply(0x92, 207, 2, {0x33, 0, block}, 3));
  }
  ASSERT_TRUE(WaitState(DFTWRITECLOSE));
  // The state changes while the last answer is handled, but the close packet may go out later, so
  // its arrival is awaited separately.
  ASSERT_TRUE(sender.WaitForCount(5));
  auto sent = sender.Sent();
  const int counts[] = {108, 108, 34};
  for (int k = 0; k < 3; ++k) {
    const Bytes& b = sent[1 + static_cast<size_t>(k)];
    ASSERT_EQ(b.size(), 124u);
    EXPECT_EQ(b[1], 30);
    EXPECT_EQ(b[2], 0x93);
    EXPECT_EQ(b[9], 0x33);
    EXPECT_EQ(b[11], k + 1);
    EXPECT_EQ(b[13], counts[k]);
    EXPECT_EQ(Bytes(b.begin() + 14, b.begin() + 14 + counts[k]),
              Bytes(data.begin() + 108 * k, data.begin() + 108 * k + counts[k]));
  }
  // The short block still fills a whole packet: its data ends at 14 + 34 = 48, and zeros follow up
  // to the sums at 122.
  EXPECT_EQ(Bytes(sent[3].begin() + 48, sent[3].begin() + 122), Bytes(74, 0));
  // The close carries the handle, P/4 - 1, the length and the checksum.
  const Bytes& close = sent[4];
  WORD sum = FileChecksum(data.data(), 250);
  EXPECT_EQ(Bytes(close.begin() + 9, close.begin() + 18),
            Bytes({0x7F, 0x33, 30, 0, 0, 250, static_cast<BYTE>(sum >> 8), static_cast<BYTE>(sum), 0}));
  for (int lead : sender.Leads()) EXPECT_EQ(lead, 0);
}

TEST_F(WorkerSequence, ReceivedBlocksAreCheckedAndProgressCounts) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  ASSERT_TRUE(worker.StartRead("PAGE00000001", 207, 2, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  // The length comes in three bytes, high first: 0x00021C is 540, which is exactly five blocks of
  // 108.
  Feed(Reply(0x91, 207, 2, {1, 7, 30, 0, 0x02, 0x1C}, 4));  // 540 bytes
  ASSERT_EQ(worker.GetPacketSize(), 124);
  // Fills a block with its own number, so the stored bytes tell which block wrote them. The bound
  // of 126 keeps the filling off the two sum places, whatever count is announced.
  auto block = [&](int k, int count, int n) {
    Bytes p = Reply(0x93, 207, 2, {7, 0, k, 0, count}, n);
    for (int i = 0; i < count && 14 + i < 126; ++i) p[14 + static_cast<size_t>(i)] = static_cast<BYTE>(k);
    return p;
  };
  // A count above the payload, and one above what the packet carries, are refused.
  for (int k = 1; k <= 3; ++k) Feed(block(k, 108, 30));
  int progress = -1;
  worker.GetProgress(&progress);
  // Progress is in thousandths: 3 * 108 = 324 of 540 bytes gives 600.
  EXPECT_EQ(progress, 600);
  BYTE* data = nullptr;
  // The full announced length is reported although two blocks are still to come; their part of the
  // buffer reads as zero.
  ASSERT_EQ(worker.GetData(&data), 540u);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[323], 3);
  EXPECT_EQ(data[324], 0);
  // Every block before the last is full (a short one would end the file
  // before its announced length).
  Feed(block(4, 108, 30));
  EXPECT_EQ(worker.GetState(), DFTREADDATA);
  // Length byte 8 makes 36 bytes, and 36 - 16 leaves room for just 20 data bytes.
  Feed(block(5, 40, 8));  // count 40 in a 36-byte packet: refused
  EXPECT_EQ(worker.GetState(), DFTENDED);
  EXPECT_EQ(data[324], 4);
  EXPECT_EQ(data[431], 4);
  EXPECT_EQ(data[432], 0);  // nothing of the refused block was stored
}

TEST_F(WorkerSequence, BlockCountAbovePayloadIsRefusedAndLeavesTheData) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  ASSERT_TRUE(worker.StartRead("PAGE00000001", 207, 2, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  Feed(Reply(0x91, 207, 2, {1, 7, 5, 0, 0, 10}, 4));  // P = 24, 8 bytes a block
  // Length byte 6 makes a 28-byte packet that really carries its 9 bytes. It is refused for
  // exceeding the 8 agreed when the file was opened, not for being cut short.
  Bytes p = Reply(0x93, 207, 2, {7, 0, 1, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6);
  Feed(p);
  EXPECT_EQ(worker.GetState(), DFTENDED);
  BYTE* data = nullptr;
  ASSERT_EQ(worker.GetData(&data), 10u);
  // The count is checked before anything is copied, so not even the 8 bytes that would have fitted
  // are stored.
  EXPECT_EQ(Bytes(data, data + 10), Bytes(10, 0));
}

TEST_F(WorkerSequence, FirmwareToASilentDeviceSendsSevenAlternatingRequests) {
  Bytes image = FirmwareImage(207, 0x0102, 3);
  ASSERT_TRUE(worker.StartWrite("firmware", 207, 2, image.data(), static_cast<DWORD>(image.size()), 0, 0));
  ASSERT_TRUE(WaitState(DFTFAILED, 20000));
  auto sent = sender.Sent();
  // One request and six repeats, six being the retry count a worker starts with. The list is read
  // after the failure, when no more requests follow.
  ASSERT_EQ(sent.size(), 7u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i][9], 0x0F);
    EXPECT_EQ(sent[i][10], i % 2 ? 0x5A : 0xA5) << i;
  }
}

TEST_F(WorkerSequence, TheFirstImageChunkHalvesOnLaterTries) {
  Bytes image = Pattern(8192, 2);
  ASSERT_TRUE(worker.StartWrite("writeee", 207, 2, image.data(), 8192, 0, 0));
  ASSERT_TRUE(WaitState(DFTFAILED, 20000));
  auto sent = sender.Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0][2], 0x80);
  EXPECT_EQ(sent[0][9], 8);
  std::vector<int> counts;
  for (size_t i = 1; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i][2], 0x9C);
    // Repeats of the same size are folded into one entry, so the test fixes the order of the sizes
    // and not how many tries each one gets.
    if (counts.empty() || counts.back() != sent[i][14]) counts.push_back(sent[i][14]);
  }
  EXPECT_EQ(counts, (std::vector<int>{64, 32, 16, 8}));
}

TEST_F(WorkerSequence, ARangeSearchWithNobodyThereProbesEachBoxTwice) {
  Bytes image = FirmwareImage(207, 0x0102, 3);
  CFFile file;
  file.SetName("firmware");
  file.SetDevice(207, 1);
  file.SetData(image.data(), static_cast<DWORD>(image.size()));
  ASSERT_TRUE(worker.StartFirmwareRange(&file, 1, 3, 0, nullptr, 0));
  ASSERT_TRUE(WaitState(DFTFINISHED, 20000));
  auto sent = sender.Sent();
  std::vector<int> boxes;
  for (auto& p : sent) {
    EXPECT_EQ(p[2], 0x80);
    EXPECT_EQ(p[9], 1);
    boxes.push_back(p[8]);
  }
  // Both probes of a box go out before the next box is tried. Finding nobody finishes the search;
  // it doesn't fail it.
  EXPECT_EQ(boxes, (std::vector<int>{1, 1, 2, 2, 3, 3}));
  EXPECT_FALSE(worker.IsResultReady());
  // A finished transfer takes two polls to clear: the first moves it to ended, the second to idle.
  EXPECT_TRUE(worker.Poll(0, nullptr, nullptr));
  EXPECT_EQ(worker.GetState(), DFTENDED);
  EXPECT_TRUE(worker.Poll(0, nullptr, nullptr));
  EXPECT_EQ(worker.GetState(), DFTIDLE);
}

TEST_F(WorkerSequence, AReadIsReadyOnlyAfterTheDeviceSignsOnAgain) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  // Box 0x0102 is above 255 on purpose: the sign-on below carries only its low byte, 2, and must
  // still be accepted.
  ASSERT_TRUE(worker.StartRead("PAGE00000001", 207, 0x0102, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  Feed(Reply(0x91, 207, 0x0102, {1, 9, 30, 0, 0, 3}, 4));
  ASSERT_TRUE(sender.WaitForCount(2));
  Feed(Reply(0x93, 207, 0x0102, {9, 0, 1, 0, 3, 7, 8, 9}, 5));
  ASSERT_TRUE(sender.WaitForCount(3));  // the close
  EXPECT_EQ(sender.Sent()[2][9], 0x7F);
  Feed(Reply(0x91, 207, 0x0102, {0, 9}, 4));
  ASSERT_TRUE(sender.WaitForCount(4));  // the reset
  EXPECT_EQ(sender.Sent()[3][2], 0x80);
  EXPECT_EQ(sender.Sent()[3][9], 0);
  EXPECT_FALSE(worker.IsResultReady());
  // A Varnet1 sign-on with the reset bit set, from the low byte of the box.
  Bytes signOn(128, 0);
  signOn[0] = 0x5C;
  signOn[1] = 207;
  signOn[2] = 0x02;
  signOn[6] = 0x80;
  Feed(signOn);
  EXPECT_TRUE(worker.IsResultReady());
  // The busy state is 0 when idle, 1 while a transfer runs and 2 here, where the result waits to
  // be taken.
  EXPECT_EQ(worker.GetBusyState(), 2);
  BYTE* data = nullptr;
  ASSERT_EQ(worker.GetData(&data), 3u);
  EXPECT_EQ(Bytes(data, data + 3), Bytes({7, 8, 9}));
}

TEST_F(WorkerSequence, AFileTooLargeForTheProjectIsNotFetched) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  struct {
    int high, mid, low;
    int state;
  } cases[] = {{0x01, 0xFF, 0xFF, DFTREADDATA}, {0x02, 0x00, 0x00, DFTENDED}, {0xFF, 0xFF, 0xFF, DFTENDED}};
  for (auto c : cases) {
    ASSERT_TRUE(worker.StartRead("PAGE00000001", 207, 2, 0, 0));
    Feed(Reply(0x91, 207, 2, {1, 7, 30, c.high, c.mid, c.low}, 4));
    EXPECT_EQ(worker.GetState(), c.state) << c.high;
    BYTE* data = nullptr;
    EXPECT_LT(worker.GetData(&data), 131072u);
    worker.Poll(0, nullptr, nullptr);
    worker.Poll(0, nullptr, nullptr);
    // The next case can't start while the worker is busy. An ended transfer is cleared by the two
    // polls above, but the accepted one is still open, and with this clock its waits are too long
    // to run out, so the loop steps it by hand.
    while (worker.GetState() != DFTIDLE) {
      worker.Poll(0, nullptr, nullptr);
      worker.Step(&sender);  // a transfer left open fails after its tries
      if (worker.GetState() == DFTREADDATA) Feed(Reply(0x91, 207, 2, {0x81, 7}, 4));
    }
  }
}

// A device that answered a write's request twice (the request went again
// when the first answer came late) sends the second answer while the next
// transfer, a read, waits for its own: "the file exists" and "send it to me"
// answer only a write, and the read waits on for its answer.
TEST_F(WorkerSequence, AReadTakesNoWritesAnswerThatCameLate) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  ASSERT_TRUE(worker.StartRead("PAGE00000001", 207, 2, 0, 0));
  // A read that took either answer would leave the request state here and miss the real answer fed
  // afterwards.
  for (BYTE late : {BYTE{0x84}, BYTE{0x02}}) {
    Feed(Reply(0x91, 207, 2, {late, 7, 30}, 4));
    EXPECT_EQ(worker.GetState(), DFTREADREQUEST) << static_cast<int>(late);
  }
  Feed(Reply(0x91, 207, 2, {1, 7, 30, 0x00, 0x01, 0x00}, 4));
  EXPECT_EQ(worker.GetState(), DFTREADDATA);
}

TEST_F(WorkerSequence, AReplyWithATinyPacketSizeEndsTheTransfer) {
  clock = std::make_shared<CScaledTransferClock>(100.0, 60000);
  worker.SetClock(clock);
  Bytes data = Pattern(40, 3);
  ASSERT_TRUE(worker.StartWrite("PAGE00000001", 207, 2, data.data(), 40, 0, 0));
  ASSERT_TRUE(sender.WaitForCount(1));
  // A block size of zero would never get through the 40 bytes, so the worker gives up instead of
  // sending blocks.
  Feed(Reply(0x91, 207, 2, {2, 1, 3}, 4));  // P = 16: no room for a file byte
  EXPECT_EQ(worker.GetState(), DFTENDED);
}

}  // namespace
