// What the user is told of each way a transfer can end: the status bar's
// line and, for refusals and failures, the message naming device and reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/TransferNotice.h"
#include "comm/D2FTransfer.h"

namespace {

using O = TransferOutcome;

// Builds an ending from the fields that the tests vary; whatever is not passed keeps the value a
// new TransferOutcome has. By default the device sent no status and the transfer ended at its
// request, so a bare kFailed stands for a device that never answered. Tests that need a length, a
// new name or a board set it on the returned copy.
O Outcome(int operation, const char* name, int code, int box, O::Result result, int status = O::kNoStatus,
          O::Phase phase = O::kPhaseRequest) {
  O o;
  o.operation = operation;
  // The copy is cut to leave one byte free and writes no terminating zero itself, so it relies on
  // the name of a new TransferOutcome being zeroed. A twelve-character flash name such as
  // PAGE0001PAG_ has to fit whole, or the expected texts no longer match.
  std::memcpy(o.name, name, std::min(std::strlen(name), sizeof o.name - 1));
  o.deviceCode = code;
  o.box = box;
  o.result = result;
  o.status = status;
  o.phase = phase;
  return o;
}

// The device written to and the device the image is made for are separate arguments, so a test can
// make them disagree: code 207 with imageDevice 172 gives the message that the image is made for
// another device.
O Firmware(int code, int box, O::Result result, int imageDevice, int status = O::kNoStatus,
           O::Phase phase = O::kPhaseRequest) {
  O o = Outcome(DFTOPFWWRITEa5, "firmware", code, box, result, status, phase);
  o.imageDevice = imageDevice;
  // The high byte is the major version and the low byte the minor one, shown with two digits:
  // 0x0401 with build 300 is told as "4.01 build 300".
  o.imageVersion = 0x0401;
  o.imageBuild = 300;
  return o;
}

// Here code is the device type searched for and imageDevice the type the image is made for; -1
// stands for a file without an image header. Both ends of the range belong to it, and updates
// counts those of the answering devices that need the firmware.
O Range(int code, int first, int last, O::Result result, int answered, int updates, int imageDevice) {
  // The current box starts at the first one of the range. A test of a search under way moves it on
  // afterwards and leaves firstBox and lastBox alone.
  O o = Outcome(DFTOPFWRANGESEARCH, "FWRange", code, first, result);
  o.firstBox = first;
  o.lastBox = last;
  o.answered = answered;
  o.updates = updates;
  o.imageDevice = imageDevice;
  return o;
}

// The text starts with its own blank line, so it can be joined straight onto a message. It must
// match the program's wording to the letter: the table test cuts it off by comparing the end of
// the message, and the batch test expects it whole.
const char kHint[] =
    "\n\nCheck that the device is connected and switched on, and that its device type and box number are right.";

// Each row gives an ending, the exact status line and the exact message. An empty message means
// that the user gets no message box, as after a success, after a stop by the user, or after
// deleting a file that was not there (status 0x85 on a delete that counts as done).
TEST(TransferNotice, EveryEndingNamesTheDeviceAndTheReason) {
  // These three need a field that Outcome does not take: the 5000 bytes appear in the text about
  // flash space, the new name in the rename line, and board 2 turns the image's owner into "DAM
  // 2".
  O written = Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kRefused, 0x87);
  written.length = 5000;
  O renamed = Outcome(DFTOPRENAME, "AREA0001ANM_", 207, 2, O::kDone, 0);
  std::strcpy(renamed.newName, "LOBBY001ANM_");
  O image = Outcome(DFTOPEEIMAGEREAD, "readee", 72, 3, O::kDone);
  image.board = 2;
  struct Case {
    O outcome;
    const char* status;
    const char* problem;
    bool overwriteDeclined = false;  // the write went out after "No" to "Over write existing data?"
  } cases[] = {
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kDone), "Read PAGE0001PAG_ from Touch Panel Box 2.", ""},
      {Outcome(DFTOPDIR, "directory", 207, 2, O::kDone), "Read the file list from Touch Panel Box 2.", ""},
      {image, "Read the EEPROM image of DAM 2 from 12 Channel Dimmer Box 3.", ""},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kRefused, 0x85),
       "Touch Panel Box 2 refused to send PAGE0001PAG_: it has no file of that name.",
       "Touch Panel Box 2 refused to send PAGE0001PAG_: it has no file of that name.\nThe project's list of its "
       "files may be old: Device > Read From Device reads it again."},
      {Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kRefused, 0x84),
       "Touch Panel Box 2 refused to take PAGE0001PAG_: it already has a file of that name.",
       "Touch Panel Box 2 refused to take PAGE0001PAG_: it already has a file of that name.\nAnswer Yes to \"Over "
       "write existing data?\" to replace the device's file.",
       true},
      // A write no question came before (the old format's marker) points to none.
      {Outcome(DFTOPWRITE, "YornFmt.txt", 207, 2, O::kRefused, 0x84),
       "Touch Panel Box 2 refused to take YornFmt.txt: it already has a file of that name.",
       "Touch Panel Box 2 refused to take YornFmt.txt: it already has a file of that name."},
      {written, "Touch Panel Box 2 refused to take PAGE0001PAG_: its flash has too little free space for 5000 bytes.",
       "Touch Panel Box 2 refused to take PAGE0001PAG_: its flash has too little free space for 5000 bytes.\nDelete "
       "files from the device, or format its flash, to make room."},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed), "Touch Panel Box 2 did not answer: PAGE0001PAG_ was not read.",
       "Touch Panel Box 2 did not answer: PAGE0001PAG_ was not read."},
      {Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData),
       "Touch Panel Box 2 stopped answering during the transfer: PAGE0001PAG_ was not written.",
       "Touch Panel Box 2 stopped answering during the transfer: PAGE0001PAG_ was not written."},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseClose),
       "Touch Panel Box 2 did not sign on again after sending PAGE0001PAG_: it was not taken into the project.",
       "Touch Panel Box 2 did not sign on again after sending PAGE0001PAG_: it was not taken into the project."},
      {Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kFailed, 0x86, O::kPhaseClose),
       "Touch Panel Box 2 discarded PAGE0001PAG_ at the end of the transfer: the data reached it damaged (checksum "
       "error) and it discarded them.",
       "Touch Panel Box 2 discarded PAGE0001PAG_ at the end of the transfer: the data reached it damaged (checksum "
       "error) and it discarded them."},
      {Outcome(DFTOPEEIMAGEWRITE, "writeee", 207, 2, O::kFailed, 0x10, O::kPhaseData),
       "Touch Panel Box 2 refused the EEPROM image part way (status 0x10): what it holds may be incomplete.",
       "Touch Panel Box 2 refused the EEPROM image part way (status 0x10): what it holds may be incomplete."},
      {Outcome(DFTOPDELETE, "PAGE0001PAG_", 207, 2, O::kDone, 0), "Deleted PAGE0001PAG_ from Touch Panel Box 2.", ""},
      {Outcome(DFTOPDELETE, "PAGE0001PAG_", 207, 2, O::kDone, 0x85),
       "PAGE0001PAG_ was not on Touch Panel Box 2: nothing to delete.", ""},
      {renamed, "Renamed AREA0001ANM_ to LOBBY001ANM_ on Touch Panel Box 2.", ""},
      {Outcome(DFTOPFORMAT, "", 207, 2, O::kDone), "Sent the format command to Touch Panel Box 2.", ""},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kStopped), "Stopped reading PAGE0001PAG_ from Touch Panel Box 2.",
       ""},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 99, 4, O::kDone), "Read PAGE0001PAG_ from device 99 Box 4.", ""},
      {Firmware(207, 2, O::kDone, 207), "Wrote firmware 4.01 build 300 to Touch Panel Box 2.", ""},
      {Firmware(207, 2, O::kFailed, 172, 0x86, O::kPhaseClose),
       "Touch Panel Box 2 did not take the firmware: the image is made for IR Device (device code 172).",
       "Touch Panel Box 2 did not take the firmware: the image is made for IR Device (device code 172)."},
      {Firmware(207, 2, O::kFailed, 207, O::kNoStatus, O::kPhaseClose),
       "Touch Panel Box 2 did not sign on again after its firmware update: it may be waiting in its loader. Update "
       "its firmware again.",
       "Touch Panel Box 2 did not sign on again after its firmware update: it may be waiting in its loader. Update "
       "its firmware again."},
      {Firmware(207, 2, O::kStopped, 207),
       "Stopped the firmware update of Touch Panel Box 2: it may wait in its loader until it is updated again.", ""},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kNotStarted, O::kNoLink),
       "PAGE0001PAG_ was not read: there is no connection to the network.",
       "PAGE0001PAG_ was not read: there is no connection to the network."},
      {Range(177, 1, 10, O::kDone, 3, 2, 177), "Searched Motion Sensor boxes 1 to 10: 3 answered, 2 to update.", ""},
      {Range(177, 1, 10, O::kDone, 3, 0, 177),
       "Searched Motion Sensor boxes 1 to 10: 3 answered, all have this firmware already.", ""},
      {Range(177, 1, 10, O::kDone, 0, 0, 177), "No device answered in Motion Sensor boxes 1 to 10: no firmware was sent.",
       "No device answered in Motion Sensor boxes 1 to 10: no firmware was sent.\n\nCheck the device type, the box "
       "numbers and the connection."},
      {Range(177, 1, 10, O::kNotStarted, 0, 0, 207),
       "The firmware image is made for Touch Panel (device code 207), not for Motion Sensor: the update of Motion "
       "Sensor boxes 1 to 10 was not started.",
       "The firmware image is made for Touch Panel (device code 207), not for Motion Sensor: the update of Motion "
       "Sensor boxes 1 to 10 was not started."},
      {Range(177, 1, 10, O::kNotStarted, 0, 0, -1),
       "The firmware file holds no firmware image header: the update of Motion Sensor boxes 1 to 10 was not started.",
       "The firmware file holds no firmware image header: the update of Motion Sensor boxes 1 to 10 was not "
       "started."},
      // The IR dialogs tell of their own EEPROM transfers and custom packets.
      {Outcome(DFTOPEERANGEREAD, "readeerange", 172, 1, O::kFailed), "IR Device Box 1 did not answer: EEPROM data was not read.",
       ""},
      {Outcome(DFTOPCUSTOM, "", 172, 1, O::kDone), "", ""},
  };
  for (const Case& c : cases) {
    // The status text names the row in a failure report, since all rows share the same
    // expectations below.
    SCOPED_TRACE(c.status);
    // The empty second argument says that the line itself had no problem, so a silence is put down
    // to the device.
    const TransferNotice notice = DescribeTransferOutcome(c.outcome, CString(), c.overwriteDeclined);
    EXPECT_EQ(notice.status.str(), c.status);
    // Works on a copy, from which the shared hint is cut when the message ends with it. The rows
    // can then hold just the words of their own ending; the hint itself is checked in the batch
    // test.
    std::string problem = notice.problem.str();
    // The hint after a device that does not answer is the same for all of them.
    if (problem.size() > std::strlen(kHint) && problem.compare(problem.size() - std::strlen(kHint), std::string::npos,
                                                               kHint) == 0)
      problem.resize(problem.size() - std::strlen(kHint));
    EXPECT_EQ(problem, c.problem);
  }
}

// The same failed read is told in two ways depending on its phase: at the request the line's
// problem takes the device's place, at the close the device is still named. The last part passes a
// format with and without a line problem.
TEST(TransferNotice, AGoneLineIsTheReasonInsteadOfASilentDevice) {
  const CString line = "the serial port COM1 (/dev/ttyUSB0) stopped working: Input/output error";
  TransferNotice n = DescribeTransferOutcome(Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed), line);
  EXPECT_EQ(n.problem.str(), "PAGE0001PAG_ was not read: " + line.str());
  // A device that stopped after the data had arrived is still the device's doing.
  n = DescribeTransferOutcome(
      Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseClose), line);
  // "Touch Panel Box 2 " is 18 characters long, so position 18 means that the phrase follows
  // directly on the device's name, with nothing about the line before it.
  EXPECT_EQ(n.problem.Find("did not sign on again"), 18);
  // A format is never answered: only the line tells that it did not arrive.
  n = DescribeTransferOutcome(Outcome(DFTOPFORMAT, "", 207, 2, O::kDone), line);
  // The outcome is kDone, yet a message is expected: for a format the text of the line problem
  // decides, not the result. The next check passes no such text and expects no message.
  EXPECT_EQ(n.problem.str(), "The format command did not reach Touch Panel Box 2: " + line.str() + ".");
  EXPECT_TRUE(DescribeTransferOutcome(Outcome(DFTOPFORMAT, "", 207, 2, O::kDone)).problem.IsEmpty());
}

// A lost server is the reason, and no device is blamed for it.
TEST(TransferNotice, ALostServerIsTheReasonAndNoDeviceIsBlamed) {
  // The server's problem goes in through the same argument as a serial line's; the status kNoLink
  // in the outcomes is what marks the connection as lost.
  const CString server = "the communications server did not answer in time";
  TransferNotice n = DescribeTransferOutcome(
      Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoLink, O::kPhaseData), server);
  EXPECT_EQ(n.problem.str(), "PAGE0001PAG_ was not read: " + server.str() + ".");
  // A transfer that never started gets the same reason as one cut off midway. The name "directory"
  // is not shown as it stands but as "The file list", with a capital because it begins the
  // sentence.
  n = DescribeTransferOutcome(Outcome(DFTOPDIR, "directory", 207, 2, O::kNotStarted, O::kNoLink), server);
  EXPECT_EQ(n.status.str(), "The file list was not read: " + server.str() + ".");
}

// A device that stopped answering through a batch: one message per device,
// phase and kind of work, naming every file; a lone file keeps its own words.
TEST(TransferNotice, SilentFailuresOfABatchAreToldTogetherNamingEveryFile) {
  // Five failures make three groups. The first three share device, phase and direction, and the
  // EEPROM image counts as a read although its operation differs. The write to the same device
  // stands apart because its text ends in "written", and the last one has another device and
  // phase.
  const std::vector<O> batch = {
      Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData),
      Outcome(DFTOPREAD, "PAGE0002PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData),
      Outcome(DFTOPEEIMAGEREAD, "readee", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData),
      Outcome(DFTOPWRITE, "PAGE0003PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData),
      Outcome(DFTOPREAD, "PAGE0004PAG_", 243, 5, O::kFailed, O::kNoStatus, O::kPhaseRequest),
  };
  const std::vector<CString> texts = DescribeSilentFailures(batch);
  // The texts come in the order in which each group first appears in the batch, which the indexes
  // below depend on.
  ASSERT_EQ(texts.size(), 3u);
  // Several files turn "transfer" and "was" into their plurals, and the last name is joined with
  // "and". The hint comes once for the group, not once per file.
  EXPECT_EQ(texts[0].str(),
            "Touch Panel Box 2 stopped answering during the transfers: PAGE0001PAG_, PAGE0002PAG_ and the EEPROM "
            "image were not read." + std::string(kHint));
  EXPECT_EQ(texts[1].str(),
            "Touch Panel Box 2 stopped answering during the transfer: PAGE0003PAG_ was not written." +
                std::string(kHint));
  // rfind with position 0 finds the text only at the very start, so this checks how the message
  // begins and leaves its ending open.
  EXPECT_EQ(texts[2].str().rfind("Touch Panel Mk2 Box 5 did not answer: PAGE0004PAG_ was not read.", 0), 0u)
      << texts[2].str();
  EXPECT_TRUE(DescribeSilentFailures({}).empty());
}

// Makes a transfer that ended on the length or the content of the device's reply. The status says
// which of these it was; for a wrong length, announced against received picks the wording.
O Length(const char* name, int status, DWORD announced, DWORD received, int operation = DFTOPREAD) {
  // The result is kRefused, the same as for a real refusal, so only the special status keeps the
  // word "refused" out of the message.
  O o = Outcome(operation, name, 207, 2, O::kRefused, status, O::kPhaseData);
  o.announced = announced;
  o.received = received;
  return o;
}

// A device whose reply announced a length the read could not take did send:
// it is told as what it is, never as a refusal.
TEST(TransferNotice, ALengthTheReadCouldNotTakeIsNoRefusal) {
  // The numbers show each choice. 0xFFFFFF is 16777215, above the limit of 131072 bytes. With 64
  // announced, 108 received is "sent more"; with 1000 announced, 700 received is "ended after
  // 700".
  const struct {
    O outcome;
    const char* problem;
  } cases[] = {
      {Length("ARROW_DNBMP_", O::kTooLong, 0xFFFFFF, 0),
       "Touch Panel Box 2 announced ARROW_DNBMP_ as 16777215 bytes, more than a project file can hold (131072 "
       "bytes): it was not read."},
      {Length("ARROW_DNBMP_", O::kWrongLength, 64, 108),
       "Touch Panel Box 2 sent more of ARROW_DNBMP_ than the 64 bytes it announced: it was not read, and nothing "
       "of it was kept."},
      {Length("ARROW_DNBMP_", O::kWrongLength, 1000, 700),
       "Touch Panel Box 2 announced ARROW_DNBMP_ as 1000 bytes, but its blocks ended after 700: it was not read, "
       "and nothing of it was kept."},
      {Length("directory", O::kWrongLength, 64, 400, DFTOPDIR),
       "Touch Panel Box 2 sent more of the file list than the 64 bytes it announced: it was not read, and nothing "
       "of it was kept."},
      {[] {
         // Announced and received are both 40 here, so the length is not at fault: the reason
         // comes from detail, which is put into the sentence word for word.
         O o = Length("directory", O::kBadListing, 40, 40, DFTOPDIR);
         o.detail = "entry 3 (at byte 20) gives a name length of 0, where a flash name has 1 to 12 characters";
         return o;
       }(),
       "Touch Panel Box 2 sent the file list, but it cannot be used: entry 3 (at byte 20) gives a name length of 0, "
       "where a flash name has 1 to 12 characters. It was not read: the project keeps the list it had, and no file "
       "was read from this one."},
  };
  for (const auto& c : cases) {
    const TransferNotice n = DescribeTransferOutcome(c.outcome);
    EXPECT_EQ(n.problem.str(), c.problem);
    // For these endings the status bar gets the full message too, unlike a refusal, whose message
    // may add advice that the status line leaves out.
    EXPECT_EQ(n.status.str(), c.problem);
    EXPECT_TRUE(IsToldWithItsBatch(c.outcome));
  }
}

// The files of one device that ended on the same cause are named together;
// a link that is gone names every transfer it ended, with the line's problem.
TEST(TransferNotice, ABatchNamesEveryFileByItsCause) {
  // Six outcomes with three causes: two too long, one of a wrong length, three on a lost link. The
  // last three are in different phases and still belong together, whereas silent devices are
  // grouped by phase.
  std::vector<O> batch = {
      Length("ARROW_DNBMP_", O::kTooLong, 0xFFFFFF, 0),
      Length("ARROW_UPBMP_", O::kTooLong, 0xFFFFFF, 0),
      Length("PAGE0001PAG_", O::kWrongLength, 64, 108),
      Outcome(DFTOPREAD, "LAMP____BMP_", 207, 2, O::kFailed, O::kNoLink, O::kPhaseData),
      Outcome(DFTOPREAD, "PAGE0002PAG_", 207, 2, O::kFailed, O::kNoLink, O::kPhaseRequest),
      Outcome(DFTOPEEIMAGEREAD, "readee", 207, 2, O::kFailed, O::kNoLink, O::kPhaseRequest),
  };
  for (const O& o : batch) EXPECT_TRUE(IsToldWithItsBatch(o));
  const char line[] = "the serial port COM1 (/dev/pts/4) stopped working: the line hung up";
  const std::vector<CString> texts = DescribeSilentFailures(batch, line);
  ASSERT_EQ(texts.size(), 3u);
  // With two files the announced sizes are dropped and only the limit is given; a lone file, as in
  // the next text, keeps its own numbers.
  EXPECT_EQ(texts[0].str(),
            "Touch Panel Box 2 announced ARROW_DNBMP_ and ARROW_UPBMP_ as longer than a project file can hold "
            "(131072 bytes): they were not read.");
  EXPECT_EQ(texts[1].str(),
            "Touch Panel Box 2 sent more of PAGE0001PAG_ than the 64 bytes it announced: it was not read, and "
            "nothing of it was kept.");
  // The line's problem appears only in this group, although it was passed for the whole batch: the
  // other two have a cause of their own in their status.
  EXPECT_EQ(texts[2].str(), "Touch Panel Box 2: LAMP____BMP_, PAGE0002PAG_ and the EEPROM image were not read: " +
                                std::string(line) + ".");
  // Refusals and endings at the close keep their own messages.
  EXPECT_FALSE(IsToldWithItsBatch(Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kRefused, 0x85)));
  // No status came here either, but the phase is kPhaseClose, so this silence is not gathered with
  // those at the request or in the data.
  EXPECT_FALSE(IsToldWithItsBatch(Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus,
                                          O::kPhaseClose)));
}

// What a server's silence explains: a device's answer that never came, but not a write the device
// took whole and only its sign-on missed (it may hold the file).
TEST(TransferNotice, AServersSilenceExplainsEveryAnswerThatNeverCameButAWriteTakenWhole) {
  struct Case {
    O outcome;
    bool waited;
  };
  // To count as waiting, an ending must be kFailed with no status. A refusal is itself an answer,
  // and kNoLink already names its cause. At the close the direction decides: a read or a file list
  // still counts, a write does not.
  const Case cases[] = {
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseRequest), true},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData), true},
      {Outcome(DFTOPREAD, "A_NAMES_DAT_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseClose), true},
      {Outcome(DFTOPDIR, "", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseClose), true},
      {Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseData), true},
      {Outcome(DFTOPWRITE, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoStatus, O::kPhaseClose), false},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kRefused, 0x85), false},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kFailed, O::kNoLink, O::kPhaseData), false},
      {Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kDone), false},
  };
  // The rows have no text of their own, so the operation, name and phase are printed to tell which
  // one failed.
  for (const Case& c : cases)
    EXPECT_EQ(EndedWaitingForAnAnswer(c.outcome), c.waited)
        << c.outcome.operation << " " << c.outcome.name << " phase " << c.outcome.phase;
}

// The outcomes here describe work still under way; their kDone is only a value for the builder's
// argument and does not show in the texts.
TEST(TransferNotice, TheRunningOperationAndTheQueueBehindIt) {
  O reading = Outcome(DFTOPREAD, "PAGE0001PAG_", 207, 2, O::kDone);
  reading.waiting = 2;
  EXPECT_EQ(DescribeTransferActivity(reading).str(), "Touch Panel Box 2: reading PAGE0001PAG_ (2 more waiting)");
  // This form starts with the verb in lower case and puts the device at the end, while
  // DescribeTransferActivity puts the device first and adds the queue.
  O firmware = Firmware(207, 2, O::kDone, 207);
  EXPECT_EQ(DescribeRunningTransfer(firmware).str(), "writing firmware 4.01 build 300 to Touch Panel Box 2");
  O search = Range(177, 1, 10, O::kDone, 0, 0, 177);
  // The search has moved from box 1 to box 4: the text names the box being tried and still gives
  // the whole range.
  search.box = 4;
  EXPECT_EQ(DescribeTransferActivity(search).str(),
            "Motion Sensor boxes 1 to 10: searching box 4 for devices to update");
  O formatting = Outcome(DFTOPFORMAT, "", 207, 2, O::kDone);
  EXPECT_EQ(DescribeTransferActivity(formatting).str(), "Touch Panel Box 2: formatting the flash");
  // No operation is set, so there is no device to name and the count alone is told. With nothing
  // waiting either, the text is empty.
  O waitingOnly;
  waitingOnly.waiting = 3;
  EXPECT_EQ(DescribeTransferActivity(waitingOnly).str(), "3 transfers waiting ...");
  EXPECT_TRUE(DescribeTransferActivity(O()).IsEmpty());
}

}  // namespace
