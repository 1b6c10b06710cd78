// The IR device's commands, the checks of its IR data and the conversations
// that wait for it, against a simulated IR device that plays its own side.
#include <gtest/gtest.h>

#include "panelcontent/ir/IRAckWait.h"
#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRStatusText.h"
#include "tests/panelcontent/ir/IRDeviceTestSupport.h"

using namespace ir_test;

namespace {

// Drives the IR command builders and the conversations that wait for an answer, against a
// simulated device at box 9. The calls reach that device through the link, which records the
// packets, the messages and the requested sleeps for the assertions to read. Replies and queue
// polling run on threads of their own, so tests look at device state under the network's lock and
// poll for results that arrive later. Packets are compared by their first seven bytes; the eighth,
// the checksum, is checked by summing.
Bytes Head(const Bytes& p) { return Bytes(p.begin(), p.begin() + 7); }

TEST(IRStatusText, EveryCodeWithATextAndNoneElse) {
  struct Row {
    int status;
    const char* text;
  } rows[] = {
      {1, "Subopcode not supported for the IR configure instruction."},
      {67, "TX error: The resident dataset file does not contain a IR database structure."},
      {129, "Learn error: Cannot demodulate RC5/RC5X/RC6 learnt codes properly (part of detecting RC5/RC5X/RC6 "
            "codes, will ultimately fall back to style 0x0000)"},
      {130, "Learn error: Cannot demodulate RC5/RC5X/RC6 learnt codes properly (part of detecting RC5/RC5X/RC6 "
            "codes, will ultimately fall back to style 0x0000)"},
      {133, "Learn error: No signal detected within set time period."},
      {0x185, "Learn error: No signal detected within set time period."},  // the low byte counts
      {234, "Diagnostic error: Found that channel 4 is interferring with learner during a 'Channel 4 interference "
            "with Learner' Test."},
      {0, "<No Details>"},
      {4, "<No Details>"},
      {68, "<No Details>"},
      {255, "<No Details>"},
  };
  // Status 0x185 is 389; its low byte 0x85 is 133, so it must give the same text as 133.
  for (const Row& r : rows) EXPECT_STREQ(IRStatusText(r.status), r.text) << r.status;
  EXPECT_EQ(IRStatusTextCount(), 81);
  // Counting over the whole byte range catches a text given to a code that the rows above don't
  // list.
  int withText = 0;
  for (int code = 0; code < 256; ++code) withText += std::string(IRStatusText(code)) != "<No Details>";
  EXPECT_EQ(withText, 81);
  CString out;
  FormatIRStatus(0x185, out);
  EXPECT_STREQ(out, "Code 133 - Learn error: No signal detected within set time period.");
}

TEST(IRCommandBytes, OptionBitsAsTheDeviceReadsThem) {
  // Comparing the calls separates the bits: the first learn flag gives 0x10 and the second 0x03,
  // while the first buffer flag gives 0x02 and the second 0x80.
  EXPECT_EQ(IRLearnOptions(true, true), 0x13);
  EXPECT_EQ(IRBufferOptions(true, true), 0x82);
  EXPECT_EQ(IRLearnOptions(false, false), 0x00);
  EXPECT_EQ(IRBufferOptions(false, false), 0x00);
  EXPECT_EQ(IRLearnOptions(true, false), 0x10);
  EXPECT_EQ(IRBufferOptions(false, true), 0x80);
  // Leaving the carrier out adds 4 to the level, so 2 becomes 6; with the carrier, 3 stays 3.
  EXPECT_EQ(IRTransmitPower(2, false), 6);  // High without carrier
  EXPECT_EQ(IRTransmitPower(3, true), 3);
}

class IRDevice : public ::testing::Test {
 protected:
  // The link takes its EEPROM image from this device; while the pointer is null it reports the
  // image as not present. The network owns the device through a unique_ptr, so the address stays
  // valid if more devices are added.
  void SetUp() override { link.device = &link.network.AddIR(9); }
  // Runs f under the lock that SendPacket holds while the device answers, so f can't meet a
  // half-made change. The lock isn't recursive: f must not call back into the network. The result
  // is returned by value and stays usable after the lock is released.
  template <typename F>
  auto Device(F f) {
    return link.network.Inspect([&] { return f(*link.device); });
  }
  // The count is the total since the fixture was built, not the number of new commands. More
  // commands than asked for also end the wait; false means the time ran out.
  bool WaitForCommands(size_t count, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (link.network.IRCommands().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Installs itself as the program's device link when built and restores the previous one when
  // destroyed, which is how the free functions under test reach this network. Each test gets a
  // fresh one, so packets and messages start out empty.
  TestLink link;
};

TEST_F(IRDevice, EveryBuilderSendsItsBytes) {
  struct Case {
    const char* what;
    std::function<bool()> send;
    Bytes head;
  } cases[] = {
      {"identify", [] { return IdentifyIRChannels(172, 9); }, {0x5C, 0xAC, 9, 0x01, 0x33, 0x03, 0x00}},
      {"learn mode", [] { return SendLearnMode(0, 9); }, {0x5C, 0xAC, 9, 0x01, 0x33, 0x01, 0x00}},
      {"start learn", [] { return SendStartLearn(172, 9, true, true, true); }, {0x5C, 0xAC, 9, 0xC1, 0x13, 0x82, 0x10}},
      {"transmit mode", [] { return SendTransmitMode(172, 9); }, {0x5C, 0xAC, 9, 0x01, 0x33, 0x00, 0x00}},
      {"from database", [] { return SendTransmitFromDatabase(172, 9, 12, 255, 3); }, {0x5C, 0xAC, 9, 0xC0, 12, 255, 3}},
      {"from buffer", [] { return SendTransmitFromBuffer(172, 9, 7, 2, false, 1); }, {0x5C, 0xAC, 9, 0xC1, 7, 1, 6}},
      {"access begin", [] { return SendEEAccessBegin(172, 9); }, {0x5C, 0xAC, 9, 0x01, 0x01, 0x01, 0x00}},
      {"access end", [] { return SendEEAccessEnd(172, 9); }, {0x5C, 0xAC, 9, 0x01, 0x01, 0x00, 0x00}},
  };
  size_t sent = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(c.send()) << c.what;
    // One command is sent and awaited at a time, so the last one recorded belongs to this case.
    ASSERT_TRUE(WaitForCommands(++sent)) << c.what;
    const Bytes last = link.network.IRCommands().back();
    EXPECT_EQ(Head(last), c.head) << c.what;
    // The eight bytes must add up to a multiple of 256. For identify the first seven give 328,
    // which leaves 72, so the last byte has to be 184.
    unsigned sum = 0;
    for (BYTE b : last) sum += b;
    EXPECT_EQ(sum & 0xFF, 0u) << c.what << ": the packet path completes the checksum";
  }
}

TEST_F(IRDevice, WithoutSenderOrQueueNothingIsSent) {
  // With both flags off the link hands out null for the sender and for the queue, so neither route
  // is left.
  link.withSender = false;
  link.withQueue = false;
  EXPECT_FALSE(IdentifyIRChannels(172, 9));
  EXPECT_FALSE(SendLearnMode(172, 9));
  EXPECT_FALSE(SendTransmitFromBuffer(172, 9, 0, 1, true, 1));
  CString error;
  // A failed send must end the conversation at once with its own text, not with the one for a
  // device that doesn't answer.
  EXPECT_FALSE(LearnAndWait(172, 9, false, false, false, error));
  EXPECT_STREQ(error, "Failed to send command.");
  EXPECT_FALSE(link.packetSlots.HasListener()) << "the listener leaves the slot on every path";
  EXPECT_TRUE(link.network.IRCommands().empty());
}

TEST_F(IRDevice, BoxesAboveVarnet1sRangeAreRefusedBeforeAnythingIsSent) {
  // 255 is the highest box that fits the packet's single box byte; 256 is the first one refused.
  EXPECT_TRUE(CheckIRBox(255));
  EXPECT_TRUE(link.Messages().empty());
  EXPECT_FALSE(CheckIRBox(256));
  ASSERT_EQ(link.Messages().size(), 1u);
  EXPECT_NE(link.Messages()[0].find("Box 256"), std::string::npos);
  // Box 265 would reach box 9 (265 & 0xFF): the builders never send it.
  EXPECT_FALSE(IdentifyIRChannels(172, 265));
  EXPECT_FALSE(SendLearnMode(172, 265));
  EXPECT_FALSE(SendTransmitFromDatabase(172, 265, 1, 1, 1));
  // The poll thread goes round every few milliseconds, so this pause gives a wrongly queued packet
  // time to appear before the list is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(link.network.IRCommands().empty());
}

TEST_F(IRDevice, TheIRDataChecksGiveTheirMessagesInOrder) {
  // Each failing row passes the checks of the rows before it, which pins their order. Length 169
  // is one below 0x00AA (170) and carries a good vector, so only the length can fail it.
  struct Case {
    bool present;
    size_t length;
    BYTE vectorHigh, vectorLow;
    const char* message;  // null: the checks pass
  } cases[] = {
      {false, 0, 0, 0, "EEPROM file missing."},
      {true, 0, 0, 0, "EEPROM file not yet uploaded."},
      {true, 169, 0x00, 0x80, "EEPROM data file appears to be invalid (length < 0x00AA).\r\nUnable to proceed."},
      {true, 170, 0x00, 0x81,
       "IR data vector is incorrect.\r\nDevice needs to be factory-set before IR operations can be configured."},
      {true, 170, 0x00, 0x80, nullptr},
  };
  for (const Case& c : cases) {
    auto image = std::make_unique<EepromImageCopy>();
    image->present = c.present;
    image->data.assign(c.length, 0);
    // The vector is stored high byte first at 53 and 54; the empty images have no room for it.
    if (c.length > 54) {
      image->data[53] = c.vectorHigh;
      image->data[54] = c.vectorLow;
    }
    link.imageOverride = std::move(image);
    // Messages pile up over the rows, so each row is measured against the count before its call.
    const size_t before = link.Messages().size();
    const std::vector<BYTE> vector = GetIRVector(172, 9);
    if (c.message) {
      EXPECT_TRUE(vector.empty());
      ASSERT_EQ(link.Messages().size(), before + 1);
      EXPECT_EQ(link.Messages().back(), c.message);
    } else {
      EXPECT_EQ(vector.size(), c.length);
      EXPECT_EQ(link.Messages().size(), before);
    }
  }
  EXPECT_TRUE(link.network.IRCommands().empty());
}

TEST_F(IRDevice, ABufferBelowTheFixedAreaIsNoBuffer) {
  auto image = std::make_unique<EepromImageCopy>();
  image->present = true;
  image->data.assign(2048, 0);
  // Together with the zero at 53 this forms the vector 0x0080, which the IR data checks accept.
  image->data[54] = 0x80;
  // The buffer pointers are two bytes each, high byte first, with buffer n at 146 + 2n.
  image->data[146] = 0;
  image->data[147] = 169;  // buffer 0 at 169: none
  image->data[148] = 0;
  image->data[149] = 170;  // buffer 1 at 170: used
  link.imageOverride = std::move(image);
  EXPECT_EQ(GetIRBufferPointer(172, 9, 0), 0);
  EXPECT_EQ(GetIRBufferPointer(172, 9, 1), 170);
}

TEST_F(IRDevice, ALearntCodeComesBackFromTheSelectedBuffer) {
  for (int buffer : {0, 1}) {
    // ReadLearntCode takes no buffer argument and follows this setting, so it has to agree with
    // the buffer chosen by the last argument of LearnAndWait.
    link.settings.learnBufferSelect = buffer;
    // The last byte is 0x78 or 0x79, so the second round can't pass on the code left from the
    // first.
    const Bytes remote = {0x12, 0x34, 0x56, static_cast<BYTE>(0x78 + buffer)};
    // The trailing 0 makes the lambda return an int instead of a copy of the assigned code.
    Device([&](varnetsim::SimIRDevice& d) { return d.remoteCode = remote, 0; });
    CString error;
    ASSERT_TRUE(SendLearnMode(172, 9));
    ASSERT_TRUE(LearnAndWait(172, 9, false, false, buffer == 1, error)) << error.GetString();
    SendTransmitMode(172, 9);
    // The leftover byte shows that the read replaces the contents rather than appending to them.
    std::vector<BYTE> code = {0xEE};
    ASSERT_TRUE(ReadLearntCode(172, 9, code)) << buffer;
    EXPECT_EQ(code, remote) << buffer;
  }
  EXPECT_FALSE(link.packetSlots.HasListener());
  EXPECT_FALSE(link.packetSlots.HasRangeNotifier());
}

TEST_F(IRDevice, AcknowledgementsCarryTheDevicesStatusOrNeverCome) {
  CString error;
  // Not in learn mode: the device says so.
  EXPECT_FALSE(LearnAndWait(172, 9, false, false, false, error));
  EXPECT_STREQ(error, "Code 137 - Learn error: Learn command received whilst device not in Learn mode.");
  Device([](varnetsim::SimIRDevice& d) { return d.learnStatus = 133; });
  ASSERT_TRUE(SendLearnMode(172, 9));
  EXPECT_FALSE(LearnAndWait(172, 9, false, false, false, error));
  EXPECT_STREQ(error, "Code 133 - Learn error: No signal detected within set time period.");
  // A device that stops answering ends the wait with its own message.
  link.waits.playAck = 150;
  // Withholds one acknowledgement; the device still carries out the play.
  Device([](varnetsim::SimIRDevice& d) { return d.silentAcks = 1; });
  EXPECT_FALSE(PlayAndWait(172, 9, 3, 4, 1, error));
  EXPECT_STREQ(error, "No response from device.");
  // The next play is acknowledged, and the device played what was asked.
  link.waits.playAck = 10000;
  EXPECT_TRUE(PlayAndWait(172, 9, 3, 255, 2, error)) << error.GetString();
  const auto plays = Device([](varnetsim::SimIRDevice& d) { return d.plays; });
  // The unanswered play is recorded too, so the acknowledged one is at index 1.
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].component, 3);
  EXPECT_EQ(plays[1].operation, 255);
  EXPECT_EQ(plays[1].sequenceCount, 2);
  EXPECT_FALSE(link.packetSlots.HasListener());
}

TEST_F(IRDevice, ATestCodeIsWrittenWithItsLengthAndSentOnEveryOutput) {
  const int start = GetIRBufferPointer(172, 9, 0);
  ASSERT_GE(start, 170);
  const Bytes code = {0x00, 0x00, 0x00, 0x6D, 0x01, 0x02, 0x03, 0x04};
  ASSERT_TRUE(WriteIRCodeBuffer(172, 9, start, code));
  // The link's Sleep adds up the time instead of waiting, so the settling pause can be checked
  // without spending it.
  EXPECT_EQ(link.slept.load(), link.waits.writeSettle);
  // The write is queued; the device holds it once the queue has sent it.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Bytes held;
  while (std::chrono::steady_clock::now() < end) {
    held = Device([&](varnetsim::SimIRDevice& d) {
      const Bytes& e = d.eeprom[0];
      // The code's length is at offset 33 from the buffer's start, high byte first, and the code
      // follows at 35: these eight bytes are stored as 0x00, 0x08 and then the code.
      const size_t length = static_cast<size_t>((e[start + 33] << 8) | e[start + 34]);
      return Bytes(e.begin() + start + 35, e.begin() + start + 35 + static_cast<long>(length));
    });
    if (held == code) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The loop ends on a match or on the time limit; this tells the two apart.
  ASSERT_EQ(held, code);
  Device([](varnetsim::SimIRDevice& d) { return d.silentChannels = {2}, 0; });
  // The outputs that answer are given all the time a busy machine may need; the silent one a short
  // wait, which ends it.
  CString error;
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_TRUE(TransmitLocalAndWait(172, 9, channel, 1, true, 1, error)) << "output " << channel << ": " << error;
  link.waits.transmitAck = 150;
  EXPECT_FALSE(TransmitLocalAndWait(172, 9, 2, 1, true, 1, error));
  EXPECT_STREQ(error, "No response from device.");
  const auto sent = Device([](varnetsim::SimIRDevice& d) { return d.transmissions; });
  // The silent output transmits as well and lacks only its acknowledgement, hence three and not
  // two.
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& t : sent) EXPECT_EQ(t.code, code);
}

TEST_F(IRDevice, ACodeTooLongOrWithNoQueueToTakeItIsRefusedWithAMessage) {
  const int start = GetIRBufferPointer(172, 9, 0);
  EXPECT_FALSE(WriteIRCodeBuffer(172, 9, start, Bytes(982, 0x11)));
  ASSERT_EQ(link.Messages().size(), 1u);
  EXPECT_NE(link.Messages()[0].find("too long"), std::string::npos);
  EXPECT_EQ(link.slept.load(), 0) << "nothing was written";
  // Without a transfer queue the write goes nowhere: said, not failed in silence.
  link.withQueue = false;
  // The sender is still available here, so the refusal comes from the missing queue alone.
  EXPECT_FALSE(WriteIRCodeBuffer(172, 9, start, Bytes(4, 0x11)));
  ASSERT_EQ(link.Messages().size(), 2u);
  EXPECT_EQ(link.Messages()[1], "The IR code was not written to the device: there is no connection to the network.");
}

TEST_F(IRDevice, RangeReadsOfTheWrongLengthOrTooLateFail) {
  IREepromAccess access(172, 9, 2);
  ASSERT_TRUE(access.Begin());
  BYTE out[16] = {};
  ASSERT_TRUE(ReadEERange(access, 200, 16, out));
  const Bytes expected = Device([](varnetsim::SimIRDevice& d) { return Bytes(d.eeprom[0].begin() + 200, d.eeprom[0].begin() + 216); });
  EXPECT_EQ(Bytes(out, out + 16), expected);
  // A block of another length than asked for.
  link.truncateRanges = true;
  // The poll thread cuts the last byte off the finished block, so 15 bytes arrive where 16 were
  // asked for, and the read must not accept them.
  EXPECT_FALSE(ReadEERange(access, 200, 16, out));
  link.truncateRanges = false;
  // A block that comes after the wait finds the slot empty; the application deletes it.
  link.holdRanges = true;
  link.waits.rangeRead = 50;
  // The finished block is held back past the 50 ms wait. The read has to take its notifier out of
  // the slot before it returns, or the late block would reach a reader that has gone.
  EXPECT_FALSE(ReadEERange(access, 200, 16, out));
  EXPECT_FALSE(link.packetSlots.HasRangeNotifier());
  link.holdRanges = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (link.packetSlots.lateBlocks.load() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(link.packetSlots.lateBlocks.load(), 1);
  // A closed access reads nothing.
  access.End();
  EXPECT_FALSE(ReadEERange(access, 200, 16, out));
}

TEST_F(IRDevice, AccessModeOneBracketsTheAccess) {
  {
    IREepromAccess access(172, 9, 1);
    // In both modes the write mode is the read flags plus 16: 4 and 20 here, 8 and 24 for mode 2.
    EXPECT_EQ(access.ReadFlags(), 4);
    EXPECT_EQ(access.WriteMode(), 20);
    ASSERT_TRUE(access.Begin());
  }  // ends with the end packet
  ASSERT_TRUE(WaitForCommands(2));
  const auto sent = link.network.IRCommands();
  EXPECT_EQ(Head(sent[0]), (Bytes{0x5C, 0xAC, 9, 0x01, 0x01, 0x01, 0x00}));
  EXPECT_EQ(Head(sent[1]), (Bytes{0x5C, 0xAC, 9, 0x01, 0x01, 0x00, 0x00}));
  IREepromAccess mode2(172, 9, 2);
  EXPECT_EQ(mode2.ReadFlags(), 8);
  EXPECT_EQ(mode2.WriteMode(), 24);
}

}  // namespace
