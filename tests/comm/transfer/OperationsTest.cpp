// Every transfer operation run end to end against simulated devices that
// answer from their own side, through the queue as the application drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "comm/D2FTransferStack.h"
#include "comm/TransferClock.h"
#include "devicecfg/UpdateFW.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/FlashDirectory.h"
#include "project/OptKRN.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tests/support/TempDir.h"

using namespace transfer_test;

namespace {

// The shared setup wires a transfer stack to a simulated network in both directions: the stack
// sends into the network, and the network hands replies back to the stack as its sink. A test adds
// devices, makes a request, waits until the stack is idle, then checks the device's memory, the
// packets that went out, the finished files, the report or the outcomes. Device state is read and
// changed inside net.Inspect, and a fault is set before the request it is meant to disturb. Tests
// that need the queue or the worker to hold still drop the poll driver first and poll by hand.
class Operations : public ::testing::Test {
 protected:
  // The order matters: the stack needs the network to be built, the network needs the stack as its
  // sink before replies can arrive, and the clock, retry delay and retry count are set before the
  // poll driver starts and a request can run under other values.
  void SetUp() override {
    stack = std::make_unique<CD2FTransferStack>(nullptr, &net);
    net.SetSink(stack.get());
    clock = std::make_shared<DeliveredClock>(net, 0.05, 2);
    stack->GetTransfer()->SetClock(clock);
    stack->SetRetryDelay(100);
    stack->SetRetries(3);
    poll = std::make_unique<PollDriver>(*stack, 3);
  }
  // Taken down in the reverse order of use: the poll driver holds a reference to the stack, so it
  // goes first, and the network lets go of its raw sink pointer before the stack it points to is
  // destroyed.
  void TearDown() override {
    poll.reset();
    net.SetSink(nullptr);
    stack.reset();
  }
  // True when the stack came to rest within the limit. Tests assert it, because a check made while
  // a transfer still runs would look at half-finished device files or reports.
  bool Idle(int ms = 10000) { return WaitIdle(*stack, ms); }
  // The outcome of the last started request (ids count from 1; immediate starts have none).
  std::vector<Bytes> SentWith(BYTE opcode) {
    // Picks the packets that start with 0xAC and carry the opcode in byte 2, in the order they
    // were sent. The list covers the whole test so far, so a test with several requests looks at
    // the back, at a known index, or at the growth since an earlier count.
    std::vector<Bytes> out;
    for (auto& p : net.Sent()) {
      if (p[0] == 0xAC && p[2] == opcode) out.push_back(p);
    }
    return out;
  }
  std::vector<std::string> ReportLines() {
    // Reads the whole report again on each call, so a later call also returns the lines of earlier
    // requests. A report that does not exist gives an empty list, which the size checks then
    // catch.
    std::ifstream in(reportPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::string Comment(const std::string& line) {
    // number, date, time, comment, ...
    std::stringstream ss(line);
    std::string field;
    // Keeps the fourth field, overwriting the first three on the way. A comment that holds a comma
    // is cut there: "Found, requesting update from device" comes back as "Found", so tests that
    // expect that text search the whole line instead.
    for (int i = 0; i < 4; ++i) std::getline(ss, field, ',');
    return field;
  }

  DirectNetwork net;
  std::unique_ptr<CD2FTransferStack> stack;
  std::shared_ptr<CScaledTransferClock> clock;
  std::unique_ptr<PollDriver> poll;
  TempDir dir;
  // Built from dir, so dir has to stay declared above it: members are initialised in the order of
  // their declaration.
  std::string reportPath = dir.File("report.txt").str();
};

TEST_F(Operations, AFileWrittenAndReadBackIsByteIdentical) {
  auto& panel = net.Add(207, 2);
  // The sizes sit around the 108 bytes that one block carries: 107 falls just short, 108 fills one
  // block exactly, 109 spills one byte into a second, and 250 takes two full blocks and 34 bytes.
  // 5000 is 46 full blocks and 32 bytes.
  for (size_t size : {1u, 107u, 108u, 109u, 250u, 5000u}) {
    SCOPED_TRACE(size);
    Bytes data = Pattern(size, static_cast<unsigned>(size));
    auto file = MakeFile("PAGE00000001", 207, 2, data);
    ASSERT_TRUE(stack->RequestWrite(file.get(), 1));
    ASSERT_TRUE(Idle());
    net.Inspect([&] { EXPECT_EQ(panel.files["PAGE00000001"], data); });
    // Whatever the write left under this name is taken away first, so that the file taken after
    // the read can only be what the read brought back.
    TakeFinished(*stack, "PAGE00000001", 207, 2);
    ASSERT_TRUE(stack->RequestRead("PAGE00000001", 207, 2));
    ASSERT_TRUE(Idle());
    auto back = TakeFinished(*stack, "PAGE00000001", 207, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Data(), data);
  }
  // Every read and write ended with a close, a reset and the sign-on.
  net.Inspect([&] { EXPECT_EQ(panel.resets, 12); });
}

TEST_F(Operations, AWriteWithoutDeleteFirstLeavesAnExistingFileAndEndsQuietly) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] { panel.files["BMP000000001"] = Bytes{1, 2, 3}; });
  auto file = MakeFile("BMP000000001", 207, 2, Bytes{9, 9, 9, 9});
  ASSERT_TRUE(stack->RequestWrite(file.get(), 0));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(panel.files["BMP000000001"], (Bytes{1, 2, 3})); });
  // Nothing is handed over as finished, so a caller cannot take the write for one that succeeded
  // although the request itself was accepted.
  EXPECT_EQ(stack->GetFinishedCount(), 0);
  ASSERT_TRUE(stack->RequestWrite(file.get(), 1));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(panel.files["BMP000000001"], (Bytes{9, 9, 9, 9})); });
  // The delete went first, then the plain write request. A slow machine may
  // repeat a request after its scaled-down timeout, so repeats are folded.
  std::vector<int> kinds;
  // Byte 9 of a 0x90 packet tells what is asked. Folding drops a kind only when it equals the one
  // just before it, so 0x82, 0x82, 0x01 becomes 0x82, 0x01 while the order stays. The first entry
  // belongs to the first write, so the overwriting write is seen at indexes 1 and 2.
  for (auto& r : SentWith(0x90)) {
    if (kinds.empty() || kinds.back() != r[9]) kinds.push_back(r[9]);
  }
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[1], 0x82);
  EXPECT_EQ(kinds[2], 0x01);
}

TEST_F(Operations, ADirectoryReadFillsTheListing) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] {
    panel.files["PAGE00000001"] = Pattern(300, 1);
    // 70000 does not fit in 16 bits, so this entry shows that the listing carries longer lengths
    // whole: a length cut to 16 bits would come back as 4464. The one-letter name beside it covers
    // a name far shorter than the usual twelve characters.
    panel.files["FONT00000002"] = Pattern(70000, 2);
    panel.files["a"] = Bytes{1};
  });
  ASSERT_TRUE(stack->RequestDirectory(207, 2));
  ASSERT_TRUE(Idle());
  auto listing = TakeFinished(*stack, "directory", 207, 2);
  ASSERT_NE(listing, nullptr);
  CFlashDirectory directory;
  ASSERT_TRUE(directory.ParseListing(listing->Data().data(), static_cast<int>(listing->GetDataLength())));
  ASSERT_EQ(directory.GetCount(), 3u);
  FLASH_DIR_ENTRY e{};
  ASSERT_TRUE(directory.GetEntry(&e, 0));
  // The entries come in character order, not in the order the files were added: FONT before PAGE,
  // and the lower-case "a" after both, which puts it at index 2.
  EXPECT_STREQ(e.szName, "FONT00000002");
  EXPECT_EQ(e.nLongValue, 70000u);
  ASSERT_TRUE(directory.GetEntry(&e, 2));
  EXPECT_STREQ(e.szName, "a");
}

TEST_F(Operations, ScreenCaptureAndEmptyFile) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] { panel.files["EMPTY0000001"] = Bytes{}; });
  ASSERT_TRUE(stack->RequestScreenDump(207, 2));
  ASSERT_TRUE(Idle());
  auto screen = TakeFinished(*stack, "screendump", 207, 2);
  ASSERT_NE(screen, nullptr);
  net.Inspect([&] { EXPECT_EQ(screen->Data(), panel.ScreenPicture()); });
  // Counted after the screen capture, which may have asked for blocks of its own, so that the
  // comparison at the end sees just the read of the empty file. That read must send no block
  // request and still hand over a finished file of length 0.
  size_t blockRequests = SentWith(0x92).size();
  ASSERT_TRUE(stack->RequestRead("EMPTY0000001", 207, 2));
  ASSERT_TRUE(Idle());
  auto empty = TakeFinished(*stack, "EMPTY0000001", 207, 2);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetDataLength(), 0u);
  EXPECT_EQ(SentWith(0x92).size(), blockRequests);
}

TEST_F(Operations, DeleteRenameAndFormatChangeTheDevicesFiles) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] {
    panel.files["PAGE00000001"] = Bytes{1};
    panel.files["PAGE00000002"] = Bytes{2};
  });
  ASSERT_TRUE(stack->RequestDeleteByName("PAGE00000001", 207, 2));
  ASSERT_TRUE(Idle());
  // A rename keeps the content and moves the name: of the two files one was deleted, so a single
  // file holding the byte 2 under the new name is what remains.
  ASSERT_TRUE(stack->RequestRename("PAGE00000002", 207, 2, "PAGE00000009"));
  ASSERT_TRUE(Idle());
  net.Inspect([&] {
    EXPECT_EQ(panel.files.size(), 1u);
    EXPECT_EQ(panel.files["PAGE00000009"], Bytes{2});
  });
  // The false returned here does not mean that nothing happens. The format still runs, as the
  // emptied device and its count of one show, so a caller cannot use the return value to tell
  // whether a format was started.
  EXPECT_FALSE(stack->RequestFormat(207, 2));
  ASSERT_TRUE(Idle());
  net.Inspect([&] {
    EXPECT_TRUE(panel.files.empty());
    EXPECT_EQ(panel.formats, 1);
  });
}

TEST_F(Operations, EepromImagesAndRangesMatchTheSimulatedMemory) {
  auto& panel = net.Add(207, 2);
  auto& relay = net.Add(80, 5);
  // The last argument chooses the board: 0 reads the first EEPROM of the simulated device, and 1,
  // used for the second device below, reads the next one. Both images are filed under "readee",
  // told apart by device code and box.
  ASSERT_TRUE(stack->RequestReadEE(207, 2, 0));
  ASSERT_TRUE(Idle());
  auto image = TakeFinished(*stack, "readee", 207, 2);
  ASSERT_NE(image, nullptr);
  net.Inspect([&] { EXPECT_EQ(image->Data(), panel.eeprom[0]); });

  // An accessory board: 1024 bytes in chunks of 12.
  ASSERT_TRUE(stack->RequestReadEE(80, 5, 1));
  ASSERT_TRUE(Idle());
  auto accessory = TakeFinished(*stack, "readee", 80, 5);
  ASSERT_NE(accessory, nullptr);
  EXPECT_EQ(accessory->GetBoard(), 1);
  net.Inspect([&] { EXPECT_EQ(accessory->Data(), relay.eeprom[1]); });
  // Looks at the last memory read sent: byte 9 tells which kind of memory is read and byte 14 how
  // many bytes are asked for. For this board the two are 0x20 and 12.
  EXPECT_EQ(SentWith(0x9A).back()[9], 0x20);
  EXPECT_EQ(SentWith(0x9A).back()[14], 12);

  // A whole image written back, then a range written and read.
  Bytes fresh = Pattern(8192, 77);
  // The file's name plays no part in an EEPROM image write; device, box and data are what count
  // here.
  auto ee = MakeFile("ignored", 207, 2, fresh);
  ASSERT_TRUE(stack->RequestWriteEE(ee.get()));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(panel.eeprom[0], fresh); });
  Bytes range = Pattern(150, 5);
  // The end address is exclusive: 1000 to 1150 is 150 bytes, the length of the buffer passed in. A
  // buffer shorter than end minus start would be read past its end.
  ASSERT_TRUE(stack->RequestWriteEERange(207, 2, 0, 1000, 1150, range.data(), 0x18, "IR codes"));
  ASSERT_TRUE(Idle());
  net.Inspect(
      [&] { EXPECT_EQ(Bytes(panel.eeprom[0].begin() + 1000, panel.eeprom[0].begin() + 1150), range); });
  // The go-back request ended the range write.
  auto items = SentWith(0x80);
  EXPECT_EQ(items.back()[9], 9);
  // Reads ten bytes more on either side of the range just written, 170 bytes in all, so the result
  // has to join old and new memory without a shift at either edge.
  ASSERT_TRUE(stack->RequestReadEERange(207, 2, 0, 990, 1160, 0x08));
  ASSERT_TRUE(Idle());
  auto back = TakeFinished(*stack, "readeerange", 207, 2);
  ASSERT_NE(back, nullptr);
  net.Inspect(
      [&] { EXPECT_EQ(back->Data(), Bytes(panel.eeprom[0].begin() + 990, panel.eeprom[0].begin() + 1160)); });
}

TEST_F(Operations, DataFlashIsWrittenAfterItsStartStepsAndReadBack) {
  auto& dimmer = net.Add(136, 4);
  Bytes flash = Pattern(4096, 3);
  auto image = MakeFile("x", 136, 4, flash);
  // The same call as for an EEPROM image, and the device code decides where the data goes. The
  // check therefore looks at the simulated data flash, not at the EEPROM.
  ASSERT_TRUE(stack->RequestWriteEE(image.get()));  // device 136 keeps its data in the data flash
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(dimmer.dataFlash, flash); });
  ASSERT_TRUE(stack->RequestReadEE(136, 4, 0));
  ASSERT_TRUE(Idle());
  // A data flash read is filed under "RdDFlsh" and not under "readee", although it was asked for
  // with RequestReadEE. Code that collects the result has to look for the name that fits the
  // device.
  auto back = TakeFinished(*stack, "RdDFlsh", 136, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Data(), flash);
  EXPECT_EQ(SentWith(0x9A).back()[9], 3);
}

TEST_F(Operations, MemoryChunksFollowTheDevice) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] {
    // The device takes reads of at most 48 bytes and writes of at most 40, both below the 64 that
    // the first write asks for, so the stack has to come down to what the device accepts.
    panel.faults.memoryReadLimit = 48;
    panel.faults.memoryWriteLimit = 40;
  });
  ASSERT_TRUE(stack->RequestReadEE(207, 2, 0));
  ASSERT_TRUE(Idle());
  auto image = TakeFinished(*stack, "readee", 207, 2);
  ASSERT_NE(image, nullptr);
  net.Inspect([&] { EXPECT_EQ(image->Data(), panel.eeprom[0]); });
  // With 48-byte chunks, 8192 bytes are 170 full chunks and 32 bytes more. Byte 14 of the last
  // request is still expected to be 48, so the request names the chunk size and not the remainder.
  EXPECT_EQ(SentWith(0x9A).back()[14], 48);
  // Device 207 asks for smaller chunks with 0x70 and a count.
  Bytes fresh = Pattern(8192, 8);
  auto ee = MakeFile("x", 207, 2, fresh);
  ASSERT_TRUE(stack->RequestWriteEE(ee.get()));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(panel.eeprom[0], fresh); });
  auto writes = SentWith(0x9C);
  ASSERT_GE(writes.size(), 3u);
  // Byte 14 is the length and byte 12 part of the address. The first try offers 64 bytes at
  // address 0, and the second offers 40. Had the stack moved on past the refused chunk, byte 12
  // would be 64, and the first bytes of the image would be missing on the device.
  EXPECT_EQ(writes[0][14], 64);
  EXPECT_EQ(writes[1][14], 40);
  EXPECT_EQ(writes[1][12], 0);  // the refused chunk went again at the same address
}

// A file named as a transfer keyword is refused as a file to write, whether
// the worker is free or busy: "firmware" would flash the device, "directory"
// would stand in the device's list, and so on.
TEST_F(Operations, NoFileNamedAsATransferKeywordIsWrittenToADevice) {
  auto& dimmer = net.Add(72, 3);
  // A well-formed firmware image for this very device, so that a keyword name that slipped through
  // would show up in the device's count of firmware writes instead of being turned down for its
  // content.
  const Bytes image = FirmwareImage(72, 0x0305, 77, 64);
  for (const char* name : {"firmware", "EEfirmware", "directory", "screendump", "readee", "readee1", "readeerange",
                           "RdDFlsh", "FWRange", "writeee", "writeeerange", "WrDFlsh"}) {
    SCOPED_TRACE(name);
    for (bool busy : {false, true}) {
      // A read of the device's list keeps the worker busy for the second try: the write would be queued.
      if (busy) ASSERT_TRUE(stack->RequestDirectory(72, 3));
      // Remembers how many open requests were sent before the tries. The directory request above
      // may put its own on the line before or after this count, which is why the loop below
      // accepts requests of kind 0x10 and no other.
      const size_t opens = SentWith(0x90).size();
      auto file = MakeFile(name, 72, 3, image);
      // Refused at the call itself, with and without leave to overwrite, and in the busy case
      // before the write can enter the queue. A refusal made later, when the queue reaches it,
      // would return true here.
      EXPECT_FALSE(stack->RequestWrite(file.get(), 1));
      EXPECT_FALSE(stack->RequestWrite(file.get(), 0));
      ASSERT_TRUE(Idle());
      for (size_t i = opens; i < SentWith(0x90).size(); ++i)
        EXPECT_EQ(SentWith(0x90)[i][9], 0x10) << "only the list was asked for";
      while (stack->GetFinishedCount() > 0) delete stack->GetFinishedFile(0, true);
    }
  }
  net.Inspect([&] {
    EXPECT_EQ(dimmer.firmwareWrites, 0);
    EXPECT_TRUE(dimmer.files.empty());
  });
  // Any other name is written as a file.
  auto file = MakeFile("D1TOD2__XLT_", 72, 3, Bytes{1, 2, 3});
  // Shows that the refusal above comes from the exact keywords: a name with digits and underscores
  // goes through and arrives as an ordinary file.
  ASSERT_TRUE(stack->RequestWrite(file.get(), 0));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(dimmer.files["D1TOD2__XLT_"], (Bytes{1, 2, 3})); });
}

TEST_F(Operations, FirmwareReachesTheSlotAndTheReportSaysSo) {
  auto& panel = net.Add(207, 2);
  Bytes image = FirmwareImage(207, 0x0305, 77, 2000);
  auto fw = MakeFile("firmware", 207, 2, image);
  // Set before the request, so that the startup line and the lines of this write all go to the
  // test's own file.
  stack->GetTransfer()->Report().SetFileName(reportPath.c_str());
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(Idle());
  net.Inspect([&] {
    EXPECT_EQ(panel.firmwareSlot, image);
    EXPECT_EQ(panel.boards[0].version, 0x0305);
  });
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Comment(lines[0]), "**Report Startup**");
  EXPECT_EQ(Comment(lines[1]), "Commence Update FW to");
  // The fields after the comment are device, box twice, version and build. Version 0x0305 is
  // written in decimal, 3 x 256 + 5 = 773. The opening line carries the image's build 77, while
  // the success line ends in 0.
  EXPECT_NE(lines[1].find(",207,2,2,773,77"), std::string::npos) << lines[1];
  EXPECT_EQ(Comment(lines[2]), "Update FW success D2 signon");
  EXPECT_NE(lines[2].find(",207,2,2,773,0"), std::string::npos) << lines[2];
  // The request alternated its mark and was sent as sub-operation 0x0F.
  EXPECT_EQ(SentWith(0x90)[0][9], 0x0F);
  EXPECT_EQ(SentWith(0x90)[0][10], 0xA5);
}

TEST_F(Operations, EepromFirmwareIsWrittenAtItsBaseAndConfirmed) {
  auto& unit = net.Add(165, 3);
  Bytes image = FirmwareImage(165, 0x0102, 5, 250);  // its EEPROM ends 256 bytes past the base
  auto fw = MakeFile("firmware", 165, 3, image);
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(Idle());
  // The image does not start at address 0 of the EEPROM but at a base that depends on the device
  // code, so the comparison takes the 250 bytes from there.
  const int base = GetEEFirmwareBaseAddress(165);
  net.Inspect([&] {
    EXPECT_EQ(Bytes(unit.eeprom[0].begin() + base, unit.eeprom[0].begin() + base + 250), image);
    EXPECT_GE(unit.firmwareConfirms, 1);
  });
  // Preset, and not checked afterwards: the call must return false, since no request with id 1 was
  // ever queued, and then the flag carries no meaning.
  bool failed = true;
  // Immediate starts carry no request id; the worker's state tells the outcome.
  EXPECT_FALSE(stack->GetStartedOutcome(1, &failed));
  // The result is filed under "EEfirmware" although the file was handed in as "firmware", which
  // tells a write into EEPROM from one into the firmware slot.
  auto result = TakeFinished(*stack, "EEfirmware", 165, 3);
  EXPECT_NE(result, nullptr);
}

TEST_F(Operations, TheReportSaysWhenAFirmwareWriteStartsAndWhenItsDataCannotBeWritten) {
  struct Case {
    const char* what;
    BYTE code;
    WORD box;
    std::function<void(varnetsim::SimFlashDevice&)> fault;
    // The full list of comments expected in the report, in order. Its first entry must be there
    // even when the write then fails, so that the report shows the attempt as well as its end.
    std::vector<std::string> comments;  // after the startup line
    // The box stands twice, and 0x0102 reads as 1 x 256 + 2 = 258, so a write to box 4 with build
    // 5 gives ",165,4,4,258,5".
    const char* fields;                 // device, boxes, version and build of the first line
  };
  const Case cases[] = {
      {"an EEPROM firmware write", 165, 3, [](varnetsim::SimFlashDevice&) {},
       {"Commence Update FW (EE)", "Update FW success D2 signon"}, ",165,3,3,258,5"},
      {"an EEPROM firmware write the device refuses", 165, 4,
       [](varnetsim::SimFlashDevice& d) { d.faults.refuseMemoryWrites = true; },
       {"Commence Update FW (EE)", "Update FW Failed during EE Write"}, ",165,4,4,258,5"},
      {"an EEPROM firmware write to a device that stops answering", 165, 5,
       [](varnetsim::SimFlashDevice& d) { d.faults.switchedOff = true; },
       {"Commence Update FW (EE)", "Update FW Failed during EE Write"}, ",165,5,5,258,5"},
      {"a firmware file whose blocks go unanswered", 207, 6,
       [](varnetsim::SimFlashDevice& d) { d.faults.silentBlocks = 1000; },
       {"Commence Update FW to", "Update FW Failed during EE Write"}, ",207,6,6,258,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(c.code, c.box);
    net.Inspect([&] { c.fault(device); });
    // One report file for each case, named after its box, so that the lines of one case cannot
    // satisfy the checks of another.
    const std::string path = dir.File((std::to_string(c.box) + ".txt").c_str()).str();
    stack->GetTransfer()->Report().SetFileName(path.c_str());
    auto fw = MakeFile("firmware", c.code, c.box, FirmwareImage(c.code, 0x0102, 5, 250));
    ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
    ASSERT_TRUE(Idle(20000));
    std::ifstream in(path);
    std::vector<std::string> lines, comments;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (auto& l : lines) comments.push_back(Comment(l));
    // The startup line is accepted where present and not demanded. It is removed from both lists
    // together, so that lines[0] and comments[0] go on describing the same report line.
    if (!comments.empty() && comments[0] == "**Report Startup**") {
      comments.erase(comments.begin());
      lines.erase(lines.begin());
    }
    EXPECT_EQ(comments, c.comments);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.fields), std::string::npos) << lines[0];
  }
}

TEST_F(Operations, ARangeUpdateNamesWhatItAsksOfEachDevice) {
  // The image carries 3.05; each device answers with its own version.
  struct Case {
    WORD box;
    WORD version;
    const char* comment;
  };
  // The four answers to an image of 3.05: the same version needs nothing, 2.07 differs in the high
  // byte and is named as another major version, and 3.07 and 3.02 share the major version and are
  // told apart as downgrade and update by the low byte.
  const Case cases[] = {
      {1, 0x0305, "Found device - FW Same - No Update requested"},
      {2, 0x0207, "Found different major version - requesting update"},
      {3, 0x0307, "Found - requesting downgrade for device"},
      {4, 0x0302, "Found, requesting update from device"},
  };
  for (const Case& c : cases) {
    auto& d = net.Add(207, c.box);
    net.Inspect([&] { d.boards[0].version = c.version; });
  }
  Bytes image = FirmwareImage(207, 0x0305, 9, 300);
  auto fw = MakeFile("firmware", 207, 1, image);
  CDeviceInfo info;
  info.m_nDeviceCode = 207;
  info.m_nBox = 1;
  // Gives the file the same device and version as the header inside its image, so both
  // descriptions of the firmware agree.
  info.SetVersion(0x0305, 0);
  fw->SetDeviceInfo(info);
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 1, 4, 0, reportPath.c_str(), false));
  ASSERT_TRUE(Idle(30000));
  const auto lines = ReportLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    // The line names the device, its box twice and the version it answered.
    const std::string fields = ",207," + std::to_string(c.box) + "," + std::to_string(c.box) + "," +
                               std::to_string(c.version) + ",0";
    // (The comment "Found, requesting update from device" holds a comma of its own.)
    const std::string tail = std::string(",") + c.comment + fields;
    // Compares the end of the line, because it starts with a number, date and time that change
    // from run to run. For box 3 the tail is ",Found - requesting downgrade for
    // device,207,3,3,775,0". The size check comes first so that the subtraction cannot wrap below
    // zero on a short line.
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    });
    EXPECT_NE(line, lines.end()) << tail << "\n" << ::testing::PrintToString(lines);
  }
}

TEST_F(Operations, RangeUpdateAsksForTheDevicesThatNeedIt) {
  auto& same = net.Add(207, 1);
  auto& older = net.Add(207, 2);
  auto& loader = net.Add(207, 3);
  net.Inspect([&] {
    same.boards[0].version = 0x0305;
    older.boards[0].version = 0x0207;
    // This device sits in its boot loader and is asked to update on that account; no version was
    // set for it in this test.
    loader.bootLoaderReady = true;
  });
  Bytes image = FirmwareImage(207, 0x0305, 9, 900);
  auto fw = MakeFile("firmware", 207, 1, image);
  CDeviceInfo info;
  info.m_nDeviceCode = 207;
  info.m_nBox = 1;
  info.SetVersion(0x0305, 0);
  fw->SetDeviceInfo(info);
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 1, 5, 0, reportPath.c_str(), false));
  ASSERT_TRUE(Idle(20000));
  net.Inspect([&] {
    EXPECT_TRUE(same.firmwareSlot.empty());
    EXPECT_EQ(older.firmwareSlot, image);
    EXPECT_EQ(loader.firmwareSlot, image);
  });
  std::vector<std::string> comments;
  for (auto& l : ReportLines()) comments.push_back(Comment(l));
  // The order of the lines shows two passes: the whole range is searched first, and the writes
  // start after the last device found has been reported. Boxes 4 and 5, where no device is, leave
  // no line at all.
  std::vector<std::string> expected = {"**Report Startup**",
                                       "Scanning for devices to update FW",
                                       "Found device - FW Same - No Update requested",
                                       "Found different major version - requesting update",
                                       "Found running Bootloader - requesting update",
                                       "Commence Update FW to",
                                       "Update FW success D2 signon",
                                       "Commence Update FW to",
                                       "Update FW success D2 signon"};
  EXPECT_EQ(comments, expected);
  // Boxes 4 and 5 were probed twice each.
  int probes4 = 0;
  // Byte 8 holds the box, and byte 9 equal to 1 marks the probe among the other requests that
  // share opcode 0x80, such as the go-back request with a 9 there.
  for (auto& p : SentWith(0x80)) probes4 += (p[8] == 4 && p[9] == 1);
  EXPECT_EQ(probes4, 2);
}

TEST_F(Operations, AnImageForAnotherDeviceEndsTheRangeUpdateBeforeAnyWrite) {
  auto& panel = net.Add(207, 1);
  // The header inside the image names device 172 while the file is addressed to 207. The header
  // decides, and the update ends before a single packet goes out, not even a probe.
  Bytes image = FirmwareImage(172, 0x0305, 9);
  auto fw = MakeFile("firmware", 207, 1, image);
  // The report is Windows-1252 text: a letter of the image's path that it lacks is '?'.
  const CString path = "/Pr\xFC" "fung/\x81" "0065E5\x81" "01F600/panel.s19";
  fw->SetText(path, path.GetLength());
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 1, 3, 0, reportPath.c_str(), false));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_TRUE(panel.firmwareSlot.empty()); });
  EXPECT_TRUE(net.Sent().empty());
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Comment(lines[1]), "Firmware file dud /Pr\xFC" "fung/?" "?/panel.s19 - is for device 172 (achex)");
  // An image without a firmware header names no device: it is refused the same way.
  auto raw = MakeFile("firmware", 207, 1, Pattern(300, 1));
  ASSERT_TRUE(stack->RequestFirmwareRange(raw.get(), 1, 3, 0, reportPath.c_str(), false));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(net.Sent().empty());
  lines = ReportLines();
  // The second refusal adds one line to the same report, without another startup line: two lines
  // before, three now.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(Comment(lines[2]).find("Firmware file dud"), std::string::npos);
}

TEST_F(Operations, AQueuedRangeUpdateReportsToTheWholePath) {
  auto& panel = net.Add(207, 1);
  net.Inspect([&] { panel.files["PAGE00000001"] = Pattern(5000, 1); });
  // The file name alone is 204 characters long. The check that follows makes sure the whole path
  // is over 127 characters, since with a short path this test would pass without proving anything.
  std::string longPath = dir.File((std::string(200, 'r') + ".txt").c_str()).str();
  ASSERT_GT(longPath.size(), 127u);
  Bytes image = FirmwareImage(207, 0x0305, 9);
  auto fw = MakeFile("firmware", 207, 1, image);
  ASSERT_TRUE(stack->RequestRead("PAGE00000001", 207, 1));  // keeps the worker busy
  // Asked for while the read still runs, so the path has to survive the wait in the queue. If it
  // were cut on the way, the report would be opened under another name and the file read below
  // would not exist.
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 1, 1, 0, longPath.c_str(), false));
  ASSERT_TRUE(Idle());
  std::ifstream in(longPath);
  std::string first;
  ASSERT_TRUE(std::getline(in, first));
  EXPECT_EQ(Comment(first), "**Report Startup**");
}

struct FaultCase {
  const char* what;
  std::function<void(varnetsim::SimFlashDevice&)> fault;
  enum { Read, Write, EeWrite, Firmware } op;
  // What the outcome flag must say, which is not the same as success. A refused open expects false
  // here and still delivers no file, so the test also checks what was left behind as finished.
  bool expectFailed;
};

// Queues the request behind a custom packet so that it carries an id, runs
// the polls until the queue is empty, and returns the request's outcome.
bool RunQueued(DirectNetwork& net, CD2FTransferStack& stack, int* nextId,
               const std::function<void()>& request, bool* failed) {
  // The custom packet takes an id of its own, so the count moves on before the request gets one.
  // Starting from 1, the first call gives the packet id 1 and the request id 2, the next call 3
  // and 4. A caller has to keep one counter for the life of the stack.
  BYTE custom[8] = {0x1C, 1, 2, 3, 4, 5, 6, 0};
  stack.RequestCustomPacket(0x11, 1, "hold", custom);
  ++*nextId;
  // No late reply of an earlier request may clear the worker meanwhile.
  net.SetSink(nullptr);
  // An empty packet serves as a poll: it lets the stack take up the custom packet, so the request
  // that follows finds the worker occupied and is queued. With the network's sink still cut off,
  // no reply can free the worker in between.
  stack.OnPacket(0, nullptr, nullptr);
  request();
  net.SetSink(&stack);
  const int id = (*nextId)++;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls before testing, so at least one poll runs. Both conditions are needed: an empty queue
  // may still have its last request running, and an idle worker may still have requests waiting.
  // After 20 seconds the loop gives up and the outcome is asked for as it stands.
  do {
    stack.OnPacket(0, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while ((stack.GetPendingCount() > 0 || stack.GetTransfer()->GetBusyState() != 0) &&
           std::chrono::steady_clock::now() < end);
  return stack.GetStartedOutcome(id, failed);
}

TEST_F(Operations, FaultsNeverTurnIntoSuccessOrWrongData) {
  // RunQueued does its own polling. A second source of polls could start the request at the wrong
  // moment and upset the ids it counts.
  poll.reset();
  const Bytes data = Pattern(700, 4);
  FaultCase cases[] = {
      {"device discards the written file at its close", [](auto& d) { d.faults.closeStatus = 0x86; },
       FaultCase::Write, true},
      {"device never signs on after a read", [](auto& d) { d.faults.neverSignOnAgain = true; },
       FaultCase::Read, true},
      {"device never signs on after a write", [](auto& d) { d.faults.neverSignOnAgain = true; },
       FaultCase::Write, true},
      {"open refused", [](auto& d) { d.faults.refuseOpens = 0x83; }, FaultCase::Read, false},
      {"packet size too small for any file byte", [](auto& d) { d.packetSizeCode = 3; }, FaultCase::Read,
       false},
      {"packet size too small to write", [](auto& d) { d.packetSizeCode = 2; }, FaultCase::Write, false},
      {"block count larger than the packet", [](auto& d) { d.faults.wrongBlockCount = true; },
       FaultCase::Read, false},
      {"block requests lost beyond every retry", [](auto& d) { d.faults.silentBlocks = 100; },
       FaultCase::Read, true},
      {"memory write refused", [](auto& d) { d.faults.refuseMemoryWrites = true; }, FaultCase::EeWrite, true},
      {"firmware built for another device", [](auto&) {}, FaultCase::Firmware, true},
      {"nothing wrong", [](auto&) {}, FaultCase::Read, false},
  };
  int nextId = 1;
  // Every case gets a device in a box of its own, so a fault set for one case cannot reach into
  // the next.
  std::uint16_t box = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(207, box);
    net.Inspect([&] {
      device.files["SMALL0000001"] = Bytes(data.begin(), data.begin() + 20);
      c.fault(device);
    });
    // Starts as the opposite of what is expected, so a call that returns true without setting the
    // flag fails the check.
    bool failed = !c.expectFailed;
    ASSERT_TRUE(RunQueued(
        net, *stack, &nextId,
        [&] {
          if (c.op == FaultCase::Read) {
            stack->RequestRead("SMALL0000001", 207, box);
          } else if (c.op == FaultCase::Write) {
            auto file = MakeFile("NEW000000001", 207, box, data);
            stack->RequestWrite(file.get(), 0);
          } else if (c.op == FaultCase::EeWrite) {
            auto image = MakeFile("x", 207, box, Pattern(8192, 1));
            stack->RequestWriteEE(image.get());
          } else {
            auto image = MakeFile("firmware", 207, box, FirmwareImage(172, 0x0100, 1));
            stack->RequestFirmwareWrite(image.get(), false);
          }
        },
        &failed));
    EXPECT_EQ(failed, c.expectFailed);
    // Looks under the name the operation files its result by; an EEPROM image write goes by
    // "writeee", not by the file's own name "x". In every case but the last nothing may be found,
    // whether the request failed or was refused.
    auto result = TakeFinished(*stack,
                               c.op == FaultCase::Read      ? "SMALL0000001"
                               : c.op == FaultCase::Write   ? "NEW000000001"
                               : c.op == FaultCase::EeWrite ? "writeee"
                                                            : "firmware",
                               207, box);
    if (std::string(c.what) == "nothing wrong") {
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->Data(), Bytes(data.begin(), data.begin() + 20));
    } else {
      EXPECT_EQ(result, nullptr);
    }
    ++box;
  }
}

TEST_F(Operations, ARefusedCloseAndAMissingSignOnAreReportedAsFailures) {
  auto& panel = net.Add(207, 2);
  net.Inspect([&] { panel.faults.closeStatus = 0x86; });
  stack->GetTransfer()->Report().SetFileName(reportPath.c_str());
  auto fw = MakeFile("firmware", 207, 2, FirmwareImage(207, 0x0400, 1));
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(Idle());
  auto lines = ReportLines();
  ASSERT_EQ(lines.size(), 3u);
  // The data blocks got through, but the device turned the file down at its close, so the line
  // must read as a failure and the firmware slot must stay empty.
  EXPECT_EQ(Comment(lines[2]), "Update FW Failed");
  net.Inspect([&] { EXPECT_TRUE(panel.firmwareSlot.empty()); });
  auto& mute = net.Add(207, 3);
  net.Inspect([&] { mute.faults.neverSignOnAgain = true; });
  auto fw3 = MakeFile("firmware", 207, 3, FirmwareImage(207, 0x0400, 1));
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw3.get(), false));
  ASSERT_TRUE(Idle(30000));
  lines = ReportLines();
  // The second write adds its opening line and its failure to the three lines already there; the
  // startup line is not repeated.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(Comment(lines[4]), "Update FW Failed");
  EXPECT_EQ(stack->GetFinishedCount(), 0);
}

TEST_F(Operations, Varnet1RangeWriteAndReadUseBlocksAndBytes) {
  auto& panel = net.Add(207, 2);
  Bytes range = Pattern(20, 9);  // three blocks of six and two single bytes
  // With 0x04 as the mode the range goes out in packets that start with 0x6C and 0x5C, where the
  // range write in the EEPROM test passes 0x18 and ends with a 0xAC packet.
  ASSERT_TRUE(stack->RequestWriteEERange(207, 2, 0, 100, 120, range.data(), 0x04, "codes"));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(Bytes(panel.eeprom[0].begin() + 100, panel.eeprom[0].begin() + 120), range); });
  int blocks = 0, bytes = 0;
  for (auto& p : net.Sent()) {
    // Adds one for each match. The byte 3 test keeps other 0x5C packets out of the count of single
    // bytes, and with 20 = 3 x 6 + 2 the totals must be exactly 3 and 2.
    blocks += p[0] == 0x6C;
    bytes += p[0] == 0x5C && p[3] == 0x04;
  }
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(bytes, 2);
  // Reads 60 bytes although 20 were written, so the rest comes from memory that was there before
  // and the comparison covers both parts.
  ASSERT_TRUE(stack->RequestReadEERange(207, 2, 0, 100, 160, 0x04));
  ASSERT_TRUE(Idle());
  auto back = TakeFinished(*stack, "readeerange", 207, 2);
  ASSERT_NE(back, nullptr);
  net.Inspect(
      [&] { EXPECT_EQ(back->Data(), Bytes(panel.eeprom[0].begin() + 100, panel.eeprom[0].begin() + 160)); });
}

// With Search/SearchForceD1 set, firmware goes through the Varnet1 boot-loader
// entry and range updates probe with the Varnet1 version request.
TEST_F(Operations, ForcedVarnet1EntersTheBootLoaderAndProbesInVarnet1) {
  TempDir profileDir;
  RegSetStoreFolder(profileDir.Path());
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  // The profile is a local object that the process-wide pointer refers to while the test runs, so
  // the earlier pointer is kept here and put back at the end, before the local one is destroyed.
  CProfile* previous = AfxGetProfile();
  AfxSetProfile(&profile);
  COpt::SetSearchForceD1(1);
  // This number sets how often a silent box is probed: box 5 has no device, and the check further
  // down expects exactly 3 probes for it.
  COpt::SetSearchRetries(3);

  auto& first = net.Add(207, 4);
  auto& second = net.Add(207, 6);
  net.Inspect([&] { second.boards[0].version = 0x0101; });
  Bytes image = FirmwareImage(207, 0x0500, 2, 400);
  auto fw = MakeFile("firmware", 207, 4, image);
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(Idle());
  net.Inspect([&] { EXPECT_EQ(first.firmwareSlot, image); });
  bool sawEntry = false;
  // Remembers whether a packet with these marks was sent at any point; the OR keeps a match that
  // later packets do not repeat.
  for (auto& p : net.Sent()) sawEntry |= p[0] == 0x5C && p[3] == 0x01 && p[4] == 0x32;
  EXPECT_TRUE(sawEntry);

  // Uses the file made for box 4 again for boxes 5 to 6: the range comes from the arguments, not
  // from the box in the file.
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 5, 6, 0, reportPath.c_str(), false));
  ASSERT_TRUE(Idle(20000));
  net.Inspect([&] { EXPECT_EQ(second.firmwareSlot, image); });
  int probes5 = 0;
  for (auto& p : net.Sent()) probes5 += p[0] == 0x5C && p[2] == 5 && p[3] == 0x80;
  EXPECT_EQ(probes5, 3);
  auto lines = ReportLines();
  // The line looked at is the third, after the startup and the scanning line, because the silent
  // box 5 adds none. Version 0x0101 appears as 257.
  ASSERT_GE(lines.size(), 3u);
  // The text carries its own comma; the fields after it stay in order.
  EXPECT_NE(lines[2].find(",Found, requesting update from device,207,6,6,257,0"), std::string::npos)
      << lines[2];

  AfxSetProfile(previous);
  RegSetStoreFolder(nullptr);
}

TEST_F(Operations, EepromFirmwareInBootLoaderModeHasNoEndAndFails) {
  auto& unit = net.Add(165, 3);
  (void)unit;
  // Without the poll driver nothing here drives the stack to an idle state, so the test watches
  // the worker's own state until it turns to failed, for at most ten seconds.
  poll.reset();
  auto fw = MakeFile("firmware", 165, 3, FirmwareImage(165, 0x0102, 5, 100));
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), true));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (stack->GetTransfer()->GetState() != DFTFAILED && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(stack->GetTransfer()->GetState(), DFTFAILED);
  std::vector<int> finish;
  for (auto& p : net.Sent()) {
    // Reduces each 0x5C packet to one number: 0x72 where byte 3 says so, otherwise byte 5. The
    // expected list is the round 0x00, 0x01, 0x72 run twice and then begun a third time, seven
    // packets in all, so an extra or a missing repeat fails the test.
    if (p[0] == 0x5C) finish.push_back(p[3] == 0x72 ? 0x72 : p[5]);
  }
  EXPECT_EQ(finish, (std::vector<int>{0x00, 0x01, 0x72, 0x00, 0x01, 0x72, 0x00}));
}

// The outcome a request ended with: the last one of the operation and device.
TransferOutcome LastOutcome(std::vector<TransferOutcome>& seen, CD2FTransferStack& stack) {
  // TakeOutcomes hands each outcome over once, so they are collected in seen for checks after the
  // loop. If a request left no outcome, the last entry is still that of an earlier case; callers
  // compare the box, which differs from case to case, to notice this.
  for (auto& o : stack.TakeOutcomes()) seen.push_back(o);
  return seen.empty() ? TransferOutcome() : seen.back();
}

TEST_F(Operations, EveryEndingIsToldWithItsReason) {
  using O = TransferOutcome;
  const Bytes data = Pattern(300, 9);
  struct Case {
    const char* what;
    std::function<void(varnetsim::SimFlashDevice&)> setUp;
    std::function<void(CD2FTransferStack&, int box)> request;
    int operation;
    O::Result result;
    int status;
    // Compared for failed requests alone. In the other cases the value merely fills the field.
    O::Phase phase;
  };
  // The file made here is a temporary in the calls below and is destroyed as soon as the request
  // returns, before the test waits for the transfer to end. The request therefore has to have all
  // it needs by then.
  auto file = [&](const char* name, int box) { return MakeFile(name, 207, box, data); };
  // The first and the last case are looked at again after the loop, for the file name and for the
  // header of the firmware, so new cases belong between them. Status 0x85 has two meanings for the
  // result: a read of a missing file is refused, while a deletion of one counts as done.
  const Case cases[] = {
      {"a file read", [&](auto& d) { d.files["PAGE00000001"] = data; },
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kDone, O::kNoStatus,
       O::kPhaseRequest},
      {"a file the device does not have", [](auto&) {},
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kRefused, 0x85,
       O::kPhaseRequest},
      {"a write over a file without leave to overwrite", [&](auto& d) { d.files["PAGE00000001"] = data; },
       [&](auto& s, int box) { s.RequestWrite(file("PAGE00000001", box).get(), 0); }, DFTOPWRITE, O::kRefused,
       0x84, O::kPhaseRequest},
      {"a write the device has no room for", [](auto& d) { d.freeSpace = 10; },
       [&](auto& s, int box) { s.RequestWrite(file("PAGE00000001", box).get(), 0); }, DFTOPWRITE, O::kRefused,
       0x87, O::kPhaseRequest},
      {"a write that arrives", [](auto&) {},
       [&](auto& s, int box) { s.RequestWrite(file("PAGE00000001", box).get(), 0); }, DFTOPWRITE, O::kDone,
       O::kNoStatus, O::kPhaseRequest},
      {"a write the device discards at its close", [](auto& d) { d.faults.closeStatus = 0x86; },
       [&](auto& s, int box) { s.RequestWrite(file("PAGE00000001", box).get(), 0); }, DFTOPWRITE, O::kFailed,
       0x86, O::kPhaseClose},
      {"a deletion", [&](auto& d) { d.files["PAGE00000001"] = data; },
       [](auto& s, int box) { s.RequestDeleteByName("PAGE00000001", 207, box); }, DFTOPDELETE, O::kDone, 0,
       O::kPhaseRequest},
      {"a deletion of a file that is not there", [](auto&) {},
       [](auto& s, int box) { s.RequestDeleteByName("PAGE00000001", 207, box); }, DFTOPDELETE, O::kDone, 0x85,
       O::kPhaseRequest},
      {"a rename", [&](auto& d) { d.files["PAGE00000001"] = data; },
       [](auto& s, int box) { s.RequestRename("PAGE00000001", 207, box, "PAGE00000002"); }, DFTOPRENAME,
       O::kDone, 0, O::kPhaseRequest},
      {"a format", [](auto&) {}, [](auto& s, int box) { s.RequestFormat(207, box); }, DFTOPFORMAT, O::kDone,
       O::kNoStatus, O::kPhaseRequest},
      {"a device that is not there", [](auto& d) { d.faults.switchedOff = true; },
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kFailed, O::kNoStatus,
       O::kPhaseRequest},
      {"a device that stops answering during the data", [&](auto& d) {
         // The file has to exist, or the device would refuse the request for a missing file and
         // the fault in the data would not be reached.
         d.files["PAGE00000001"] = data;
         d.faults.silentBlocks = 100;
       },
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kFailed, O::kNoStatus,
       O::kPhaseData},
      {"a device that does not sign on after the transfer", [&](auto& d) {
         // The read itself goes through; the fault strikes once the data is complete, which is why
         // the failure belongs to the close.
         d.files["PAGE00000001"] = data;
         d.faults.neverSignOnAgain = true;
       },
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kFailed, O::kNoStatus,
       O::kPhaseClose},
      {"a reply that cannot carry its blocks", [&](auto& d) {
         d.files["PAGE00000001"] = data;
         d.faults.wrongBlockCount = true;
       },
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, DFTOPREAD, O::kRefused, O::kBadReply,
       O::kPhaseRequest},
      {"an EEPROM image read", [](auto&) {}, [](auto& s, int box) { s.RequestReadEE(207, box, 0); },
       DFTOPEEIMAGEREAD, O::kDone, O::kNoStatus, O::kPhaseRequest},
      {"an EEPROM image of a device that is not there", [](auto& d) { d.faults.switchedOff = true; },
       [](auto& s, int box) { s.RequestReadEE(207, box, 0); }, DFTOPEEIMAGEREAD, O::kFailed, O::kNoStatus,
       O::kPhaseRequest},
      {"an EEPROM image the device will not take", [](auto& d) { d.faults.refuseMemoryWrites = true; },
       [](auto& s, int box) { s.RequestWriteEE(MakeFile("x", 207, box, Pattern(8192, 1)).get()); },
       DFTOPEEIMAGEWRITE, O::kFailed, 0x10, O::kPhaseData},
      {"firmware built for another device", [](auto&) {},
       [](auto& s, int box) {
         s.RequestFirmwareWrite(MakeFile("firmware", 207, box, FirmwareImage(172, 0x0100, 1)).get(), false);
       },
       DFTOPFWWRITEa5, O::kFailed, 0x86, O::kPhaseClose},
  };
  std::vector<TransferOutcome> seen;
  std::uint16_t box = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(207, box);
    net.Inspect([&] { c.setUp(device); });
    c.request(*stack, box);
    ASSERT_TRUE(Idle(20000));
    const TransferOutcome o = LastOutcome(seen, *stack);
    EXPECT_EQ(o.operation, c.operation);
    EXPECT_EQ(o.deviceCode, 207);
    EXPECT_EQ(o.box, box);
    EXPECT_EQ(o.result, c.result);
    // Compares the low nine bits on both sides, so 0x86 matches 0x86 whatever the higher bits
    // hold.
    EXPECT_EQ(o.status & 0x1FF, c.status & 0x1FF);
    if (c.result == O::kFailed) {
      EXPECT_EQ(o.phase, c.phase);
    }
    ++box;
  }
  // The firmware's own header travels with its outcome.
  EXPECT_EQ(seen.back().imageDevice, 172);
  EXPECT_EQ(seen.back().imageVersion, 0x0100);
  EXPECT_STREQ(seen.front().name, "PAGE00000001");
}

// A read's blocks add up to the length its reply announced, or nothing of it
// is kept: a device that announces less than it holds, or more, or more than
// a project file can hold, ends the read with that cause, for a file and for
// the file list alike.
TEST_F(Operations, AReadWhoseBlocksDoNotAddUpToItsAnnouncedLengthIsNotKept) {
  using O = TransferOutcome;
  // 700 bytes are six blocks of 108 and a last one of 52; the expected received counts below
  // follow from that.
  const Bytes data = Pattern(700, 5);
  struct Case {
    const char* what;
    // Passed straight to the simulated device, where -1 leaves the true length in place. In the
    // cases that fail it is also the length the outcome must report as announced.
    long announced;  // -1: as long as it is
    bool list;       // the file list, not a file
    O::Result result;
    int status;
    // Counted in whole blocks up to the one that went past the length. With 592 announced, five
    // blocks give 540, which is not yet enough, and the sixth brings 648, past the end. With 701
    // announced all 700 bytes arrive and one is missing. A 0 means the number is not compared.
    DWORD received;  // what the blocks held when they did not add up
  };
  const Case cases[] = {
      {"a file announced as it is", -1, false, O::kDone, O::kNoStatus, 0},
      {"a file announced shorter (its first block goes on past it)", 0x40, false, O::kRefused, O::kWrongLength, 108},
      {"a file announced one block shorter", 700 - 108, false, O::kRefused, O::kWrongLength, 648},
      {"a file announced longer (its last block ends early)", 1000, false, O::kRefused, O::kWrongLength, 700},
      {"a file announced a byte longer", 701, false, O::kRefused, O::kWrongLength, 700},
      {"a file announced longer than a project file", 0xFFFFFF, false, O::kRefused, O::kTooLong, 0},
      {"a file list announced shorter", 0x08, true, O::kRefused, O::kWrongLength, 0},
      {"a file list announced as it is", -1, true, O::kDone, O::kNoStatus, 0},
  };
  std::vector<TransferOutcome> seen;
  std::uint16_t box = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(207, box);
    net.Inspect([&] {
      device.files["PAGE00000001"] = data;
      device.files["PAGE00000002"] = Pattern(30, 1);
      device.faults.announcedLength = c.announced;
    });
    if (c.list) {
      stack->RequestDirectory(207, box);
    } else {
      stack->RequestRead("PAGE00000001", 207, box);
    }
    ASSERT_TRUE(Idle(20000));
    const TransferOutcome o = LastOutcome(seen, *stack);
    EXPECT_EQ(o.operation, c.list ? DFTOPDIR : DFTOPREAD);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.status, c.status);
    auto kept = TakeFinished(*stack, c.list ? "directory" : "PAGE00000001", 207, box);
    if (c.result == O::kDone) {
      ASSERT_NE(kept, nullptr);
      if (!c.list) EXPECT_EQ(kept->Data(), data);
    } else {
      EXPECT_EQ(kept, nullptr) << "nothing of it is kept";
      EXPECT_EQ(o.announced, static_cast<DWORD>(c.announced));
      if (c.received != 0) EXPECT_EQ(o.received, c.received);
      // The exact size of the list is not fixed here, so it is enough that more arrived than the 8
      // bytes announced.
      if (c.list) EXPECT_GT(o.received, o.announced);
    }
    ++box;
  }
}

// A file list that came whole but is damaged, or longer than a project keeps,
// fails its read with what is wrong with it, and nothing of it is kept.
TEST_F(Operations, AFileListThatCannotBeUsedFailsItsReadWithWhatIsWrong) {
  using O = TransferOutcome;
  struct Case {
    const char* what;
    std::vector<std::string> names;  // the files the device holds
    const char* detail;              // nullptr: the list is read
  };
  std::vector<std::string> many;
  // Each name is exactly twelve characters, the longest allowed: four letters, four digits and
  // "PAG_". With 101 of them the count is the one thing wrong; the first 100 make the longest list
  // still accepted.
  for (int i = 0; i < 101; ++i) many.push_back(CString::Formatted("PAGE%04dPAG_", i).str());
  std::vector<std::string> hundred(many.begin(), many.begin() + 100);
  // The byte given for the second entry follows from the first: its name has 12 characters and the
  // entry takes 6 bytes besides, so the next one starts at 18. The names are listed in character
  // order, which puts the empty name and "A_NAMES_DAT_" first.
  const Case cases[] = {
      {"a name of no characters", {"", "PAGE0001PAG_"}, "entry 1 (at byte 0) gives a name length of 0, where a flash name has 1 to 12 characters"},
      {"a name of 13 characters", {"A_NAMES_DAT_", "PAGE0001PAG_X"},
       "entry 2 (at byte 18) gives a name length of 13, where a flash name has 1 to 12 characters"},
      {"101 files", many, "it lists 101 files, and a project keeps a list of at most 100"},
      {"100 files", hundred, nullptr},
  };
  std::vector<TransferOutcome> seen;
  std::uint16_t box = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(207, box);
    net.Inspect([&] {
      for (const std::string& name : c.names) device.files[name] = Pattern(20, 3);
    });
    stack->RequestDirectory(207, box);
    ASSERT_TRUE(Idle(20000));
    const TransferOutcome o = LastOutcome(seen, *stack);
    EXPECT_EQ(o.operation, DFTOPDIR);
    auto kept = TakeFinished(*stack, "directory", 207, box);
    if (!c.detail) {
      EXPECT_EQ(o.result, O::kDone);
      EXPECT_NE(kept, nullptr);
    } else {
      EXPECT_EQ(o.result, O::kRefused);
      EXPECT_EQ(o.status, O::kBadListing);
      // The whole sentence is compared, so a change to its wording has to be made here as well.
      EXPECT_EQ(o.detail.str(), c.detail);
      EXPECT_EQ(kept, nullptr) << "nothing of it is kept";
    }
    ++box;
  }
}

// A file, EEPROM image or EEPROM range write that ended as asked tells the
// bytes the device took (a range, where they went), whether it started at
// once or waited in the queue; no other ending does, and no read.
TEST_F(Operations, OnlyAWriteThatEndedAsAskedTellsTheBytesTheDeviceTook) {
  using O = TransferOutcome;
  const Bytes data = Pattern(300, 21), image = Pattern(8192, 5), range = Pattern(40, 9);
  // The range runs from 288 up to, but not including, 328: the 40 bytes of the pattern.
  constexpr unsigned kRangeStart = 0x120;
  struct Case {
    const char* what;
    std::function<void(varnetsim::SimFlashDevice&)> setUp;
    bool queued;  // asked while a read of another device runs
    std::function<void(CD2FTransferStack&, int box)> request;
    O::Result result;
    // Points at one of the three patterns above. The address matters as well as the content, since
    // the start check below recognises the range write by it.
    const Bytes* written;  // null: none told
  };
  auto write = [&](int box) { return MakeFile("PAGE00000001", 207, box, data); };
  const Case cases[] = {
      {"a file write", [](auto&) {}, false, [&](auto& s, int box) { s.RequestWrite(write(box).get(), 1); },
       O::kDone, &data},
      {"a file write that waited", [](auto&) {}, true,
       [&](auto& s, int box) { s.RequestWrite(write(box).get(), 1); }, O::kDone, &data},
      {"a file write refused", [&](auto& d) { d.files["PAGE00000001"] = data; }, false,
       [&](auto& s, int box) { s.RequestWrite(write(box).get(), 0); }, O::kRefused, nullptr},
      {"a file write discarded at its close", [](auto& d) { d.faults.closeStatus = 0x86; }, false,
       [&](auto& s, int box) { s.RequestWrite(write(box).get(), 1); }, O::kFailed, nullptr},
      {"a file write to a device that is not there", [](auto& d) { d.faults.switchedOff = true; }, false,
       [&](auto& s, int box) { s.RequestWrite(write(box).get(), 1); }, O::kFailed, nullptr},
      {"an EEPROM image write", [](auto&) {}, false,
       [&](auto& s, int box) { s.RequestWriteEE(MakeFile("x", 207, box, image).get()); }, O::kDone, &image},
      {"an EEPROM image the device will not take", [](auto& d) { d.faults.refuseMemoryWrites = true; }, false,
       [&](auto& s, int box) { s.RequestWriteEE(MakeFile("x", 207, box, image).get()); }, O::kFailed,
       nullptr},
      {"a file read", [&](auto& d) { d.files["PAGE00000001"] = data; }, false,
       [](auto& s, int box) { s.RequestRead("PAGE00000001", 207, box); }, O::kDone, nullptr},
      {"an EEPROM range write", [](auto&) {}, false,
       [&](auto& s, int box) {
         s.RequestWriteEERange(207, box, 0, kRangeStart, kRangeStart + 40, range.data(), 8, "x");
       },
       O::kDone, &range},
      {"an EEPROM range the device will not take", [](auto& d) { d.faults.refuseMemoryWrites = true; }, false,
       [&](auto& s, int box) {
         s.RequestWriteEERange(207, box, 0, kRangeStart, kRangeStart + 40, range.data(), 8, "x");
       },
       O::kFailed, nullptr},
  };
  std::vector<TransferOutcome> seen;
  std::uint16_t box = 40;
  auto& other = net.Add(207, 99);
  // 3000 bytes take 28 blocks, so this read keeps the worker occupied while the write is asked
  // for. The device sits in box 99, out of reach of the boxes counted up from 40.
  net.Inspect([&] { other.files["PAGE00000009"] = Pattern(3000, 1); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& device = net.Add(207, box);
    net.Inspect([&] { c.setUp(device); });
    if (c.queued) { ASSERT_TRUE(stack->RequestRead("PAGE00000009", 207, 99)); }
    c.request(*stack, box);
    if (c.queued) { EXPECT_EQ(stack->GetPendingCount(), 1) << "the write waits behind the read"; }
    ASSERT_TRUE(Idle(20000));
    // In the queued case the read of box 99 leaves an outcome too. The write ran after it, so its
    // outcome is the last, and the box check confirms that the right one was picked.
    const TransferOutcome o = LastOutcome(seen, *stack);
    EXPECT_EQ(o.box, box);
    EXPECT_EQ(o.result, c.result);
    if (c.written) {
      ASSERT_NE(o.written, nullptr);
      EXPECT_EQ(*o.written, *c.written);
      // A range tells where in the EEPROM it went.
      EXPECT_EQ(o.start, c.written == &range ? kRangeStart : 0u);
    } else {
      EXPECT_EQ(o.written, nullptr);
    }
    while (stack->GetFinishedCount() > 0) delete stack->GetFinishedFile(0, true);
    ++box;
  }
}

TEST_F(Operations, ARangeUpdateTellsWhatItFoundAndAnImageForAnotherDeviceIsNotStarted) {
  auto& older = net.Add(207, 2);
  auto& same = net.Add(207, 3);
  net.Inspect([&] {
    older.boards[0].version = 0x0207;
    same.boards[0].version = 0x0305;
  });
  Bytes image = FirmwareImage(207, 0x0305, 9, 900);
  auto fw = MakeFile("firmware", 207, 1, image);
  CDeviceInfo info;
  info.m_nDeviceCode = 207;
  info.m_nBox = 1;
  info.SetVersion(0x0305, 0);
  fw->SetDeviceInfo(info);
  ASSERT_TRUE(stack->RequestFirmwareRange(fw.get(), 1, 4, 0, "", false));
  ASSERT_TRUE(Idle(20000));
  std::vector<TransferOutcome> outcomes = stack->TakeOutcomes();
  ASSERT_FALSE(outcomes.empty());
  // A reference into the outcomes vector, valid until the vector is assigned again further down;
  // it must not be used after that.
  const TransferOutcome& search = outcomes.front();
  EXPECT_EQ(search.operation, DFTOPFWRANGESEARCH);
  EXPECT_EQ(search.result, TransferOutcome::kDone);
  EXPECT_EQ(search.firstBox, 1);
  EXPECT_EQ(search.lastBox, 4);
  // Of the four boxes, 2 and 3 hold devices, which makes two answers. Box 3 already runs 3.05, so
  // one update is asked for, and exactly one write outcome follows the search.
  EXPECT_EQ(search.answered, 2);
  EXPECT_EQ(search.updates, 1);
  EXPECT_EQ(search.imageDevice, 207);
  // Then the one firmware write it asked for.
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].operation, DFTOPFWWRITEa5);
  EXPECT_EQ(outcomes[1].box, 2);
  EXPECT_EQ(outcomes[1].result, TransferOutcome::kDone);
  // An image for another device: nothing starts, and the outcome says for which device it is.
  auto dud = MakeFile("firmware", 207, 1, FirmwareImage(172, 0x0305, 9));
  ASSERT_TRUE(stack->RequestFirmwareRange(dud.get(), 1, 4, 0, "", false));
  ASSERT_TRUE(Idle());
  outcomes = stack->TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  // The request is accepted, yet ends as not started: the outcome keeps both the device asked for,
  // 207, and the one the image is built for, 172, so a message can name both.
  EXPECT_EQ(outcomes[0].result, TransferOutcome::kNotStarted);
  EXPECT_EQ(outcomes[0].imageDevice, 172);
  EXPECT_EQ(outcomes[0].deviceCode, 207);
}

TEST_F(Operations, StoppingEndsTheRunningTransferAndDropsTheWaitingOnes) {
  // Without polls the two waiting requests stay in the queue, so the counts below do not depend on
  // timing.
  poll.reset();
  auto& panel = net.Add(207, 2);
  net.Inspect([&] { panel.faults.switchedOff = true; });
  // A slow clock: the read waits long between its requests, so it runs when stopped.
  stack->GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(100.0, 60000));
  ASSERT_TRUE(stack->RequestRead("PAGE00000001", 207, 2));
  ASSERT_TRUE(stack->RequestDirectory(207, 2));
  ASSERT_TRUE(stack->RequestWrite(MakeFile("PAGE00000001", 207, 2, Pattern(40, 1)).get(), 1));
  TransferOutcome activity;
  ASSERT_TRUE(stack->GetActivity(&activity));
  EXPECT_EQ(activity.operation, DFTOPREAD);
  EXPECT_STREQ(activity.name, "PAGE00000001");
  EXPECT_EQ(activity.waiting, 2);
  // Counts the running read and the two waiting requests. The waiting ones are dropped without a
  // trace in the outcomes: three are stopped here, and a single outcome, that of the read, is
  // found below.
  EXPECT_EQ(stack->StopAll(), 3);
  // Counted once stopped: the read's first request may go out on its own thread up to the stop.
  const size_t sent = net.Sent().size();
  EXPECT_FALSE(stack->GetActivity(&activity));
  // With nothing running the call clears the structure it was given, so the values from the
  // earlier call do not linger.
  EXPECT_EQ(activity.operation, 0);
  EXPECT_EQ(stack->GetPendingCount(), 0);
  EXPECT_EQ(stack->GetTransfer()->GetBusyState(), 0);
  auto outcomes = stack->TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].result, TransferOutcome::kStopped);
  EXPECT_EQ(outcomes[0].phase, TransferOutcome::kPhaseRequest);
  // Nothing more goes out, and nothing is left to stop.
  stack->OnPacket(0, nullptr, nullptr);
  stack->OnPacket(0, nullptr, nullptr);
  EXPECT_EQ(net.Sent().size(), sent);
  EXPECT_EQ(stack->StopAll(), 0);
  EXPECT_TRUE(stack->TakeOutcomes().empty());
}

}  // namespace
