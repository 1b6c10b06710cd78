/*
 * Runs conversations with the IR device that block until it acknowledges, and the detached thread
 * that jobs run on. SendAndWait puts a listener into the link's packet slot before it sends; the
 * delivering thread then stores the status and signals, and the waiting thread wakes and turns a
 * nonzero status into text. A listener empties the slot when it goes, so two conversations must
 * not overlap.
 */
#include "panelcontent/ir/IRAckWait.h"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "panelcontent/ir/IRStatusText.h"

// ---- Worker thread ----------------------------------------------------------------------------

int CTPWorkerThread::Routine(CTPRunnable* job) {
  if (!job) return 0;
  // Every way out of Run comes past here, so the job always hears its end.
  std::string failure;
  bool failed = false;
  try {
    job->Run();
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  } catch (...) {
    failed = true;
  }
  // An exception whose what() is empty gets this text too, so RunEnded is not handed an empty
  // reason.
  if (failed && failure.empty()) failure = "an error of unknown kind";
  try {
    // An exception that left the thread function would end the whole process through
    // std::terminate, so one from RunEnded stops here.
    job->RunEnded(failed ? failure.c_str() : nullptr);
  } catch (...) {
    return 1;
  }
  return failed ? 1 : 0;
}

bool CTPWorkerThread::Start(CTPRunnable* job) {
  m_job = job;
  try {
    // The thread gets only the job pointer, not this object, so the CTPWorkerThread may go first
    // while the job must outlive its RunEnded call.
    std::thread(&CTPWorkerThread::Routine, job).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void CTPWorkerThread::RunInPlace(CTPRunnable* job) {
  m_job = job;
  Routine(job);
}

// ---- Acknowledgement listeners ---------------------------------------------------------------------

CIRAckListener::CIRAckListener(int deviceCode, int box) : m_deviceCode(deviceCode), m_box(box) {
  if (IPacketSlots* slots = GetIRDeviceLink() ? GetIRDeviceLink()->Slots() : nullptr) slots->SetPacketListener(this);
}

CIRAckListener::~CIRAckListener() {
  // Once the slot is empty the delivering thread can no longer be inside
  // OnPacket, so the listener may go.
  if (IPacketSlots* slots = GetIRDeviceLink() ? GetIRDeviceLink()->Slots() : nullptr) slots->SetPacketListener(nullptr);
}

void CIRAckListener::OnPacket(const BYTE* packet) {
  if (!packet || packet[0] != 0x5C || packet[1] != static_cast<BYTE>(m_deviceCode) ||
      packet[2] != static_cast<BYTE>(m_box) || packet[3] != kIRAcknowledge) {
    return;
  }
  // Stored before the signal, so a waiter that wakes finds the status in place.
  m_status.store(packet[5]);
  m_event.SetEvent();
}

namespace {

template <typename Listener, typename Send>
bool SendAndWait(int deviceCode, int box, int waitMs, Send send, CString& error) {
  Listener listener(deviceCode, box);
  // Has to come before the send: a reset after it could wipe out an acknowledgement that had
  // already arrived.
  listener.Reset();
  if (!send()) {
    error = "Failed to send command.";
    return false;
  }
  if (!listener.Wait(waitMs)) {
    error = "No response from device.";
    return false;
  }
  const BYTE status = listener.Status();
  if (status == 0) return true;
  FormatIRStatus(status, error);
  return false;
}

// Without a link the default waits are returned, which keeps the callers free of a null check.
IRWaits Waits() {
  IIRDeviceLink* link = GetIRDeviceLink();
  return link ? link->Waits() : IRWaits();
}

}  // namespace

bool LearnAndWait(int deviceCode, int box, bool dualCompare, bool disableSpecialCodes, bool buffer1,
                  CString& error) {
  return SendAndWait<CLearnIRCodeAckListener>(
      deviceCode, box, Waits().learnAck,
      [&] { return SendStartLearn(deviceCode, box, dualCompare, disableSpecialCodes, buffer1); }, error);
}

bool PlayAndWait(int deviceCode, int box, int componentNumber, int operationNumber, int sequenceCount,
                 CString& error) {
  return SendAndWait<CTransmitIRCodeDBAckListener>(
      deviceCode, box, Waits().playAck,
      [&] { return SendTransmitFromDatabase(deviceCode, box, componentNumber, operationNumber, sequenceCount); },
      error);
}

bool TransmitLocalAndWait(int deviceCode, int box, int channel, int power, bool carrier, int sequenceCount,
                          CString& error) {
  return SendAndWait<CTransmitLocalAckListener>(
      deviceCode, box, Waits().transmitAck,
      [&] { return SendTransmitFromBuffer(deviceCode, box, channel, power, carrier, sequenceCount); }, error);
}
