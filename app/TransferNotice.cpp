/*
 * Turns the record of a file transfer into sentences for the user: a short status line and, when
 * something went wrong, a longer problem text. DoingOf first reduces the operation code to a kind
 * of work and a noun phrase, and the text builders then choose their wording by that kind, the
 * result, the phase and the status. DescribeTransferOutcome covers one finished transfer,
 * DescribeTransferActivity the one still running, and DescribeSilentFailures gathers many failures
 * into few sentences. The two predicates before it sort outcomes by how they failed. The functions
 * keep no state between calls; everything comes from the outcome and the line problem passed in.
 */
#include "app/TransferNotice.h"

#include <algorithm>
#include <cctype>

#include "comm/D2FTransfer.h"
#include "project/DeviceTypeName.h"
#include "project/EditedCopies.h"
#include "project/FFile.h"

namespace {

// What an operation does to its file, for the sentences below.
enum class Way { Read, Write, Firmware, Delete, Rename, Format, Range, None };

// The common ground of the sentence builders: the kind of work picks the verb, and the phrase
// fills the gap after it. The phrase is therefore in lower case and has no full stop; Capitalised
// adapts it where it opens a sentence.
struct Doing {
  Way way = Way::None;
  CString what;  // "PAGE0001PAG_", "the file list", "firmware 4.01 build 300"
  // Part of an IR operation, whose own dialog tells how it went: a status line only.
  bool quiet = false;
};

// The leading space belongs to the suffix, so that a board of 0 or less adds nothing at all: "the
// EEPROM image" against "the EEPROM image of DAM 2".
CString BoardSuffix(int board) {
  return board > 0 ? CString::Formatted(" of DAM %d", board) : CString();
}

// An operation without a case here yields Way::None, on which DescribeTransferOutcome returns an
// empty notice and DescribeSilentFailures skips the record. A new operation therefore stays untold
// until it gets a case.
Doing DoingOf(const TransferOutcome& o) {
  const CString name = o.name;
  switch (o.operation) {
    case DFTOPREAD:
      return {Way::Read, name};
    case DFTOPDIR:
      return {Way::Read, "the file list"};
    case DFTOPSCNCAP:
      return {Way::Read, "the screen"};
    case DFTOPEEIMAGEREAD:
      return {Way::Read, "the EEPROM image" + BoardSuffix(o.board)};
    case DFTOPDFREAD:
      return {Way::Read, "the data flash image" + BoardSuffix(o.board)};
    case DFTOPEERANGEREAD:
      return {Way::Read, "EEPROM data", true};
    case DFTOPEERANGEWRITE:
      return {Way::Write, "EEPROM data", true};
    case DFTOPWRITE:
      return {Way::Write, name};
    case DFTOPEEIMAGEWRITE:
      return {Way::Write, "the EEPROM image" + BoardSuffix(o.board)};
    case DFTOPDFSTART1:
      return {Way::Write, "the data flash image" + BoardSuffix(o.board)};
    case DFTOPFWWRITE:
    case DFTOPFWWRITEa5:
    case DFTOPEEFIRMWARE:
      // A negative imageDevice means that no image header was found, so version and build are left
      // out. The version prints as hexadecimal digits, high byte first: 0x0401 with build 300
      // reads "firmware 4.01 build 300".
      if (o.imageDevice >= 0)
        return {Way::Firmware, CString::Formatted("firmware %x.%02x build %d", (o.imageVersion >> 8) & 0xFF,
                                                  o.imageVersion & 0xFF, o.imageBuild)};
      return {Way::Firmware, "the firmware"};
    case DFTOPDELETE:
      return {Way::Delete, name};
    case DFTOPRENAME:
      return {Way::Rename, name};
    case DFTOPFORMAT:
      return {Way::Format, "the flash file system"};
    case DFTOPFWRANGESEARCH:
    case DFTOPFWRANGESEARCHD1:
      return {Way::Range, "firmware"};
    default:
      return {};
  }
}

// Works on its own copy. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
CString Capitalised(CString text) {
  if (!text.IsEmpty()) text.SetAt(0, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  return text;
}

// "was not read", "was not written" ...
CString NotDone(Way way) {
  // Writing and firmware share the default wording. DescribeSilentFailures cuts the first three
  // letters off these texts, so each must begin with "was".
  switch (way) {
    case Way::Read:
      return "was not read";
    case Way::Delete:
      return "was not deleted";
    case Way::Rename:
      return "was not renamed";
    case Way::Format:
      return "was not formatted";
    default:
      return "was not written";
  }
}

// Why a device refused, by the status of its reply.
CString Reason(int status, const TransferOutcome& o) {
  // The result is a clause without a full stop, as the callers place it after a colon and end the
  // sentence themselves. The low codes come from the device, while the named TransferOutcome
  // values stand for faults found on this side.
  switch (status) {
    case 0x00:
      return "it answered without opening the file";
    case 0x81:
      return "it aborted the transfer (or the file is empty)";
    case 0x82:
      return "it does not allow this (insufficient access rights)";
    case 0x83:
      return "it has too little memory for it";
    case 0x84:
      return "it already has a file of that name";
    case 0x85:
      return "it has no file of that name";
    case 0x86:
      return "the data reached it damaged (checksum error) and it discarded them";
    case 0x87:
      return CString::Formatted("its flash has too little free space for %u bytes",
                                static_cast<unsigned>(o.length));
    case TransferOutcome::kBadReply:
      return "its reply could not be used (the transfer block it offered does not fit)";
    case TransferOutcome::kTooLong:
      return CString::Formatted("the file is longer than a project file can be (%u bytes)",
                                static_cast<unsigned>(kDefaultMaxFileLength));
    case TransferOutcome::kWrongLength:
      return "its blocks do not add up to the length it announced";
    case TransferOutcome::kBadListing:
      return "the file list it sent is damaged";
    case TransferOutcome::kNoMemory:
      return "this computer has no memory left for it";
    case TransferOutcome::kNoLink:
      return "there is no connection to the network";
    // The mask keeps the number to two hexadecimal digits whatever the sign or size of the status.
    default:
      return CString::Formatted("it answered with status 0x%02X", status & 0xFF);
  }
}

// The blank line at the start matters: FirstLine cuts there, so the hint shows in the problem text
// but stays out of the status line.
const char kNoAnswerHint[] =
    "\n\nCheck that the device is connected and switched on, and that its device type and box number are "
    "right.";

CString RangeDevices(const TransferOutcome& o) {
  return CString::Formatted("%s boxes %d to %d", GetDeviceTypeNameString(o.deviceCode, 1, 0).GetString(),
                            o.firstBox, o.lastBox);
}

// Meant for a device that answered and said no. Advice is added after a line break, which keeps it
// out of the status line that DescribeTransferOutcome takes from the first line.
CString RefusalText(const TransferOutcome& o, const Doing& d, const CString& device, bool overwriteDeclined) {
  const CString reason = Reason(o.status, o);
  switch (d.way) {
    case Way::Read: {
      CString text = CString::Formatted("%s refused to send %s: %s.", device.GetString(), d.what.GetString(),
                                        reason.GetString());
      // Only a read gets this advice, since a missing file then suggests that the list the name
      // was picked from is out of date.
      if (o.status == 0x85)
        text += "\nThe project's list of its files may be old: Device > Read From Device reads it again.";
      return text;
    }
    case Way::Delete:
      return CString::Formatted("%s refused to delete %s: %s.", device.GetString(), d.what.GetString(),
                                reason.GetString());
    case Way::Rename:
      return CString::Formatted("%s refused to rename %s to %s: %s.", device.GetString(), d.what.GetString(),
                                o.newName, reason.GetString());
    case Way::Format:
      return CString::Formatted("%s refused to format its flash: %s.", device.GetString(),
                                reason.GetString());
    // Serves both plain writes and firmware. The overwrite advice needs a plain write, status 0x84
    // and a declined overwrite together; the advice on space depends on status 0x87 alone.
    default: {
      CString text = CString::Formatted("%s refused to take %s: %s.", device.GetString(), d.what.GetString(),
                                        reason.GetString());
      if (o.status == 0x84 && d.way == Way::Write && overwriteDeclined)
        text += "\nAnswer Yes to \"Over write existing data?\" to replace the device's file.";
      if (o.status == 0x87) text += "\nDelete files from the device, or format its flash, to make room.";
      return text;
    }
  }
}

// A read that ended on the length its reply announced: the device did send,
// so this is no refusal.
bool IsLengthFault(int status) {
  // These statuses have to be tested before any wording that says "refused".
  // DescribeTransferOutcome does so for refused results, and FailureText does it first of all.
  return status == TransferOutcome::kTooLong || status == TransferOutcome::kWrongLength ||
         status == TransferOutcome::kBadListing;
}

// The listing and size faults are picked by status, and what is left is told apart by the byte
// counts. With 1000 bytes announced, 1200 received reads as "sent more", while 800 received reads
// as "its blocks ended after 800".
CString LengthFaultText(const TransferOutcome& o, const Doing& d, const CString& device) {
  if (o.status == TransferOutcome::kBadListing)
    return CString::Formatted("%s sent %s, but it cannot be used: %s. It was not read: the project keeps the list "
                              "it had, and no file was read from this one.",
                              device.GetString(), d.what.GetString(),
                              o.detail.IsEmpty() ? "it is damaged" : o.detail.GetString());
  if (o.status == TransferOutcome::kTooLong)
    return CString::Formatted("%s announced %s as %u bytes, more than a project file can hold (%u bytes): it was "
                              "not read.",
                              device.GetString(), d.what.GetString(), static_cast<unsigned>(o.announced),
                              static_cast<unsigned>(kDefaultMaxFileLength));
  if (o.received > o.announced)
    return CString::Formatted("%s sent more of %s than the %u bytes it announced: it was not read, and nothing "
                              "of it was kept.",
                              device.GetString(), d.what.GetString(), static_cast<unsigned>(o.announced));
  return CString::Formatted("%s announced %s as %u bytes, but its blocks ended after %u: it was not read, and "
                            "nothing of it was kept.",
                            device.GetString(), d.what.GetString(), static_cast<unsigned>(o.announced),
                            static_cast<unsigned>(o.received));
}

// The order of the tests decides the sentence: faults with a cause of their own come first, then
// statuses the device sent, then trouble on the line, and plain silence last. Moving the silence
// tests up would hide the more exact reasons.
CString FailureText(const TransferOutcome& o, const Doing& d, const CString& device,
                    const CString& lineProblem) {
  if (IsLengthFault(o.status)) return LengthFaultText(o, d, device);
  const CString what = d.what;
  const CString notDone = NotDone(d.way);
  // The device is not named here, as it had no part in the failure. The caller's account of the
  // line is preferred, with a general sentence when it is empty.
  if (o.status == TransferOutcome::kNoLink)
    return CString::Formatted("%s %s: %s.", Capitalised(what).GetString(), notDone.GetString(),
                              lineProblem.IsEmpty() ? "there is no connection to the network"
                                                    : lineProblem.GetString());
  // A status in the closing phase means the device took the data and then turned it down, so the
  // text says "discarded".
  if (o.phase == TransferOutcome::kPhaseClose && o.status != TransferOutcome::kNoStatus) {
    // An image made for another device type explains the rejection better than the status does.
    // The check needs a known imageDevice, as a negative one would not match any device code.
    if (d.way == Way::Firmware && o.imageDevice >= 0 && o.imageDevice != o.deviceCode) {
      return CString::Formatted("%s did not take the firmware: the image is made for %s (device code %d).",
                                device.GetString(), GetDeviceTypeNameString(o.imageDevice, 1, 0).GetString(),
                                o.imageDevice);
    }
    return CString::Formatted("%s discarded %s at the end of the transfer: %s.", device.GetString(),
                              what.GetString(), Reason(o.status, o).GetString());
  }
  // Part of the data had already gone over, hence the warning about what the device holds and no
  // claim that nothing changed.
  if (o.phase == TransferOutcome::kPhaseData && o.status != TransferOutcome::kNoStatus) {
    return CString::Formatted("%s refused %s part way (status 0x%02X): what it holds may be incomplete.",
                              device.GetString(), what.GetString(), o.status & 0xFF);
  }
  // A line fault explains the silence better than blaming the device. The closing phase is left
  // out because its texts below tell what state the device or the project may be in.
  if (!lineProblem.IsEmpty() && o.phase != TransferOutcome::kPhaseClose)
    return CString::Formatted("%s %s: %s", Capitalised(what).GetString(), notDone.GetString(),
                              lineProblem.GetString());
  if (o.phase == TransferOutcome::kPhaseData) {
    return CString::Formatted("%s stopped answering during the transfer: %s %s.", device.GetString(),
                              what.GetString(), notDone.GetString()) +
           kNoAnswerHint;
  }
  // All the data had passed by now and only the final sign-on is missing, so what remains in doubt
  // depends on the direction: a read is not taken in, updated firmware may leave the device in its
  // loader, and a written file may not have been kept.
  if (o.phase == TransferOutcome::kPhaseClose) {
    switch (d.way) {
      case Way::Read:
        return CString::Formatted(
            "%s did not sign on again after sending %s: it was not taken into the project.",
            device.GetString(), what.GetString());
      case Way::Firmware:
        return CString::Formatted(
            "%s did not sign on again after its firmware update: it may be waiting in its loader. Update its "
            "firmware again.",
            device.GetString());
      default:
        return CString::Formatted("%s did not sign on again after taking %s: it may not have kept it.",
                                  device.GetString(), what.GetString());
    }
  }
  // Reached when the phase is neither data nor close, so the text speaks of no answer at all and
  // not of one that stopped.
  return CString::Formatted("%s did not answer: %s %s.", device.GetString(), what.GetString(),
                            notDone.GetString()) +
         kNoAnswerHint;
}

// Gives one line for the status pane. A range search has its own wording in RangeNotice and gets
// an empty string here.
CString DoneText(const TransferOutcome& o, const Doing& d, const CString& device) {
  switch (d.way) {
    case Way::Read:
      return CString::Formatted("Read %s from %s.", d.what.GetString(), device.GetString());
    case Way::Write:
    case Way::Firmware:
      return CString::Formatted("Wrote %s to %s.", d.what.GetString(), device.GetString());
    case Way::Delete:
      // A delete can count as done although the device reported no such file: the file is gone
      // either way, but the text does not claim that it was deleted.
      if (o.status == 0x85)
        return CString::Formatted("%s was not on %s: nothing to delete.", d.what.GetString(),
                                  device.GetString());
      return CString::Formatted("Deleted %s from %s.", d.what.GetString(), device.GetString());
    case Way::Rename:
      return CString::Formatted("Renamed %s to %s on %s.", d.what.GetString(), o.newName, device.GetString());
    case Way::Format:
      // Says "sent" and not "formatted", because a format brings no answer that could confirm it.
      return CString::Formatted("Sent the format command to %s.", device.GetString());
    default:
      return CString();
  }
}

// A stop is the user's choice, so these texts go to the status line alone. Firmware differs from
// the rest in that it warns of the state the device may be left in.
CString StoppedText(const Doing& d, const CString& device) {
  switch (d.way) {
    case Way::Read:
      return CString::Formatted("Stopped reading %s from %s.", d.what.GetString(), device.GetString());
    case Way::Firmware:
      return CString::Formatted(
          "Stopped the firmware update of %s: it may wait in its loader until it is updated again.",
          device.GetString());
    case Way::Delete:
      return CString::Formatted("Stopped deleting %s from %s.", d.what.GetString(), device.GetString());
    case Way::Rename:
      return CString::Formatted("Stopped renaming %s on %s.", d.what.GetString(), device.GetString());
    case Way::Format:
      return CString::Formatted("Stopped formatting %s.", device.GetString());
    case Way::Range:
      return CString::Formatted("Stopped the firmware search of %s.", device.GetString());
    default:
      return CString::Formatted("Stopped writing %s to %s.", d.what.GetString(), device.GetString());
  }
}

// Fills either problem or status, not both; DescribeTransferOutcome then derives the missing
// status from the problem. The result is tested before the counts, since the counts only describe
// a search that ran to its end.
TransferNotice RangeNotice(const TransferOutcome& o) {
  TransferNotice n;
  const CString devices = RangeDevices(o);
  if (o.result == TransferOutcome::kNotStarted) {
    // Two reasons keep an update from starting: no header in the file, shown by a negative
    // imageDevice, or an image for another device type, in which case both types are named.
    if (o.imageDevice < 0) {
      n.problem = CString::Formatted(
          "The firmware file holds no firmware image header: the update of %s was not started.",
          devices.GetString());
    } else {
      n.problem = CString::Formatted(
          "The firmware image is made for %s (device code %d), not for %s: the update of %s was not started.",
          GetDeviceTypeNameString(o.imageDevice, 1, 0).GetString(), o.imageDevice,
          GetDeviceTypeNameString(o.deviceCode, 1, 0).GetString(), devices.GetString());
    }
  } else if (o.result == TransferOutcome::kStopped) {
    n.status = CString::Formatted("Stopped the firmware search of %s at box %d.", devices.GetString(), o.box);
  } else if (o.answered == 0) {
    n.problem = CString::Formatted("No device answered in %s: no firmware was sent.", devices.GetString()) +
                "\n\nCheck the device type, the box numbers and the connection.";
  } else if (o.updates == 0) {
    n.status = CString::Formatted("Searched %s: %d answered, all have this firmware already.",
                                  devices.GetString(), o.answered);
  } else {
    // With five answers and two devices on other firmware this reads "5 answered, 2 to update".
    n.status = CString::Formatted("Searched %s: %d answered, %d to update.", devices.GetString(), o.answered,
                                  o.updates);
  }
  return n;
}

// Find gives a negative index when there is no line break, and the text then comes back whole.
CString FirstLine(const CString& text) {
  const int end = text.Find('\n');
  return end < 0 ? text : text.Left(end);
}

}  // namespace

CString TransferDeviceName(int deviceCode, int box) { return MessageDeviceName(deviceCode, box); }

// Names a transfer without saying how it went, such as "the file list of" followed by the device.
// An empty phrase, as an unlisted operation gives, becomes "a command".
CString TransferWhat(const TransferOutcome& o) {
  const Doing d = DoingOf(o);
  const CString device = d.way == Way::Range ? RangeDevices(o) : TransferDeviceName(o.deviceCode, o.box);
  return (d.what.IsEmpty() ? CString("a command") : d.what) + " of " + device;
}

// The status is set for each result handled below, while the problem stays empty for transfers
// that were done or stopped. A caller can therefore take a non-empty problem as the sign that
// there is something to show beyond the status line.
TransferNotice DescribeTransferOutcome(const TransferOutcome& o, const CString& lineProblem, bool overwriteDeclined) {
  const Doing d = DoingOf(o);
  if (d.way == Way::None) return {};
  // Handled before the device name is made, because a search concerns a span of boxes and not one.
  if (d.way == Way::Range) {
    TransferNotice n = RangeNotice(o);
    if (n.status.IsEmpty()) n.status = FirstLine(n.problem);
    return n;
  }
  const CString device = TransferDeviceName(o.deviceCode, o.box);
  TransferNotice n;
  // A format has no answer: only a line that is gone says it did not arrive.
  if (o.result == TransferOutcome::kDone && d.way == Way::Format && !lineProblem.IsEmpty()) {
    n.problem = CString::Formatted("The format command did not reach %s: %s.", device.GetString(),
                                   lineProblem.GetString());
    // One sentence without a line break, so the status can take it whole.
    n.status = n.problem;
    return n;
  }
  // Done and stopped return at once; the other results set only the problem and share the steps
  // after the switch.
  switch (o.result) {
    case TransferOutcome::kDone:
      n.status = DoneText(o, d, device);
      return n;
    case TransferOutcome::kStopped:
      n.status = StoppedText(d, device);
      return n;
    case TransferOutcome::kRefused:
      n.problem =
          IsLengthFault(o.status) ? LengthFaultText(o, d, device) : RefusalText(o, d, device, overwriteDeclined);
      break;
    // Work that did not start shares the wording of failed work, where a missing link is among the
    // first causes tested.
    case TransferOutcome::kFailed:
    case TransferOutcome::kNotStarted:
      n.problem = FailureText(o, d, device, lineProblem);
      break;
  }
  // The status must be taken before a quiet operation has its problem emptied, or IR transfers
  // would fail without any trace in the status line.
  n.status = FirstLine(n.problem);
  // The IR dialogs tell of their own EEPROM transfers.
  if (d.quiet) n.problem.Empty();
  return n;
}

// Gives a lower-case phrase without a full stop, to be set into a longer text.
// DescribeTransferActivity cuts the device off its end, so a new wording should end in one of the
// four joining words tested there.
CString DescribeRunningTransfer(const TransferOutcome& a) {
  const Doing d = DoingOf(a);
  const CString device = TransferDeviceName(a.deviceCode, a.box);
  switch (d.way) {
    case Way::Read:
      return CString::Formatted("reading %s from %s", d.what.GetString(), device.GetString());
    case Way::Write:
    case Way::Firmware:
      return CString::Formatted("writing %s to %s", d.what.GetString(), device.GetString());
    case Way::Delete:
      return CString::Formatted("deleting %s from %s", d.what.GetString(), device.GetString());
    case Way::Rename:
      return CString::Formatted("renaming %s on %s", d.what.GetString(), device.GetString());
    case Way::Format:
      return CString::Formatted("formatting the flash of %s", device.GetString());
    case Way::Range:
      return CString::Formatted("searching %s for devices to update (box %d)", RangeDevices(a).GetString(),
                                a.box);
    default:
      return CString::Formatted("sending to %s", device.GetString());
  }
}

// Empty when nothing runs and nothing waits. An operation of 0 means that no transfer is running,
// and then only the queue is told.
CString DescribeTransferActivity(const TransferOutcome& a) {
  CString text;
  if (a.operation != 0) {
    // The device first: the progress bar covers the right half of the pane.
    const Doing d = DoingOf(a);
    const CString device = d.way == Way::Range ? RangeDevices(a) : TransferDeviceName(a.deviceCode, a.box);
    CString running = DescribeRunningTransfer(a);
    const CString tail = " from " + device;
    const CString to = " to " + device;
    const CString on = " on " + device;
    const CString of = " of " + device;
    // The device already stands in front, so it is dropped from the end: "reading the screen from"
    // plus the device becomes "reading the screen". A match counts only when it reaches the end of
    // the phrase, which keeps a file name containing such words whole.
    for (const CString* part : {&tail, &to, &on, &of}) {
      const int at = running.Find(*part);
      if (at > 0 && at + part->GetLength() == running.GetLength()) {
        running = running.Left(at);
        break;
      }
    }
    // The search phrase has its devices in the middle, where the loop cannot remove them, so it is
    // written anew with the box number only.
    if (d.way == Way::Range) running.Format("searching box %d for devices to update", a.box);
    text = device + ": " + running;
    if (a.waiting > 0) text.AppendFormat(" (%d more waiting)", a.waiting);
  } else if (a.waiting > 0) {
    text.Format("%d transfer%s waiting ...", a.waiting, a.waiting == 1 ? "" : "s");
  }
  return text;
}

// Selects the failures DescribeSilentFailures has grouped sentences for: length faults, a missing
// link, and silence before the closing phase. A refusal with a status such as 0x85 gives false,
// since its reason belongs to that one file.
bool IsToldWithItsBatch(const TransferOutcome& o) {
  if (o.result != TransferOutcome::kFailed && o.result != TransferOutcome::kRefused) return false;
  if (IsLengthFault(o.status) || o.status == TransferOutcome::kNoLink) return true;
  return o.result == TransferOutcome::kFailed && o.status == TransferOutcome::kNoStatus &&
         o.phase != TransferOutcome::kPhaseClose;
}

// Differs from the test above in two ways: length faults and a missing link do not count, and
// silence in the closing phase does count when the work was a read.
bool EndedWaitingForAnAnswer(const TransferOutcome& o) {
  return o.result == TransferOutcome::kFailed && o.status == TransferOutcome::kNoStatus &&
         (o.phase != TransferOutcome::kPhaseClose || DoingOf(o).way == Way::Read);
}

// Works in two passes: the first sorts the outcomes into groups, the second writes one text for
// each group. Groups keep the order in which their first outcome appeared, so the texts follow the
// order of the work.
std::vector<CString> DescribeSilentFailures(const std::vector<TransferOutcome>& outcomes,
                                           const CString& lineProblem) {
  // One sentence per device, phase, kind of work and cause, naming every file that was not done.
  struct Group {
    int deviceCode = 0;
    int box = 0;
    bool data = false;
    Way way = Way::None;
    int cause = TransferOutcome::kNoStatus;  // no answer, or the length fault
    std::vector<CString> what;
    // Points into the caller's vector, which is not changed during the call, so the pointer holds
    // until the texts are made.
    const TransferOutcome* first = nullptr;
  };
  std::vector<Group> groups;
  for (const TransferOutcome& o : outcomes) {
    const Doing d = DoingOf(o);
    if (d.way == Way::None || d.way == Way::Range) continue;
    // Any status other than a length fault or a missing link is folded into "no answer", so that
    // such outcomes can share a group.
    const int cause = IsLengthFault(o.status) || o.status == TransferOutcome::kNoLink ? o.status
                                                                                      : TransferOutcome::kNoStatus;
    // Where a device stopped answering tells what it may hold; a cause of its own does not need it.
    const bool data = cause == TransferOutcome::kNoStatus && o.phase == TransferOutcome::kPhaseData;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.deviceCode == o.deviceCode && g.box == o.box && g.data == data && g.way == d.way &&
             g.cause == cause;
    });
    if (it == groups.end()) {
      // Adding to the vector may move its elements, so the iterator is taken again from the end
      // before it is used.
      groups.push_back(Group{o.deviceCode, o.box, data, d.way, cause, {}, &o});
      it = groups.end() - 1;
    }
    it->what.push_back(d.what);
  }
  std::vector<CString> texts;
  for (const Group& g : groups) {
    const CString device = TransferDeviceName(g.deviceCode, g.box);
    // A lone file gets the fuller wording of FailureText. The line problem is passed on only for a
    // missing link; otherwise it would replace the sentence about the silent device.
    if (g.what.size() == 1) {
      texts.push_back(FailureText(*g.first, DoingOf(*g.first), device,
                                  g.cause == TransferOutcome::kNoLink ? lineProblem : CString()));
      continue;
    }
    CString list;
    for (size_t i = 0; i < g.what.size(); ++i) {
      // Joins the names as in a spoken list: three files read "A, B and C", two read "A and B".
      if (i > 0) list += i + 1 == g.what.size() ? " and " : ", ";
      list += g.what[i];
    }
    // "was not read" -> "were not read"
    const CString notDone = "were" + NotDone(g.way).Mid(3);
    // The text for one damaged list serves the whole group, with the detail taken from its first
    // outcome.
    if (g.cause == TransferOutcome::kBadListing) {
      texts.push_back(LengthFaultText(*g.first, DoingOf(*g.first), device));
      continue;
    }
    if (g.cause == TransferOutcome::kTooLong) {
      texts.push_back(CString::Formatted("%s announced %s as longer than a project file can hold (%u bytes): they %s.",
                                         device.GetString(), list.GetString(),
                                         static_cast<unsigned>(kDefaultMaxFileLength), notDone.GetString()));
      continue;
    }
    if (g.cause == TransferOutcome::kNoLink) {
      texts.push_back(CString::Formatted("%s: %s %s: %s.", device.GetString(), list.GetString(),
                                         notDone.GetString(),
                                         lineProblem.IsEmpty() ? "there is no connection to the network"
                                                               : lineProblem.GetString()));
      continue;
    }
    if (g.cause == TransferOutcome::kWrongLength) {
      texts.push_back(CString::Formatted("The blocks %s sent of %s did not add up to the lengths it announced: "
                                         "they %s, and nothing of them was kept.",
                                         device.GetString(), list.GetString(), notDone.GetString()));
      continue;
    }
    // What is left is silence. The data flag separates devices that fell silent part way from
    // those that did not answer at all, and the hint about connection and box number suits both.
    texts.push_back(CString::Formatted(g.data ? "%s stopped answering during the transfers: %s %s."
                                              : "%s did not answer: %s %s.",
                                       device.GetString(), list.GetString(), notDone.GetString()) +
                    kNoAnswerHint);
  }
  return texts;
}
