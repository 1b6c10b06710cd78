// What the user is told of the transfers to and from the devices: a line for
// the status bar while one runs and when it has ended, and, for a refusal or
// a failure, a message that names the device and the reason.
#pragma once

#include <vector>

#include "comm/TransferOutcome.h"
#include "platform/base/String.h"

struct TransferNotice {
  CString status;   // one line for the status bar; empty: nothing worth a line
  CString problem;  // a message for a refusal or a failure; empty when it went well
};

// The device as messages name it: "Touch Panel Box 2", or "device 99 Box 4"
// for a code without a type name.
CString TransferDeviceName(int deviceCode, int box);

// What an operation was to do, with its device: "PAGE0001PAG_ of Touch Panel Box 2".
CString TransferWhat(const TransferOutcome& outcome);

// The notice of an ended operation. lineProblem, when not empty, says why
// nothing answered (the serial line is gone) and replaces "did not answer".
// overwriteDeclined: the write went out after "No" to "Over write existing
// data?", so a refusal for the file the device has points back to it.
TransferNotice DescribeTransferOutcome(const TransferOutcome& outcome, const CString& lineProblem = CString(),
                                       bool overwriteDeclined = false);

// Whether an ended operation is told with the rest of its batch, in one
// sentence with the others of its device and cause: its device did not
// answer (failed without a status, before the close), the length its reply
// announced was too long or not what its blocks held, or the link was gone.
bool IsToldWithItsBatch(const TransferOutcome& outcome);

// Whether an ended operation waited for a device's answer that never came, so
// that a server that went silent or was lost meanwhile explains it: no answer
// before or during the data, or, for a read, no sign-on after it (the file was
// not taken). A write the device took all of, that only its sign-on missed, is
// not among them: the device may hold it.
bool EndedWaitingForAnAnswer(const TransferOutcome& outcome);

// The messages for the operations told with their batch: one per device,
// phase and cause, naming every file that was not done, for one box at the
// end of a batch. lineProblem says why the link was gone.
std::vector<CString> DescribeSilentFailures(const std::vector<TransferOutcome>& outcomes,
                                           const CString& lineProblem = CString());

// The status bar's line while the queue works: the running operation and
// what waits behind it ("Touch Panel Box 2: reading PAGE0001PAG_ (2 more
// waiting)"); empty when nothing runs or waits.
CString DescribeTransferActivity(const TransferOutcome& activity);

// The running operation in the words of a question: "reading PAGE0001PAG_
// from Touch Panel Box 2".
CString DescribeRunningTransfer(const TransferOutcome& activity);
