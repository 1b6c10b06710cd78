/*
 * Carries outgoing packets from callers to the serial driver and received records back. SendRaw
 * checks and copies the bytes, Frame completes them and Enqueue puts them in the ring; Tick,
 * called repeatedly, later hands one record at a time to an idle driver. The driver and the ring
 * have separate locks, so queueing a packet does not wait for a port being opened or closed. The
 * ring belongs to this layer, not to the driver, so packets queued while no port is open wait for
 * the next one.
 */
#include "comm/TL.h"

#include <cstring>

#include "comm/VarnetRawPacket.h"

namespace {

// Gives raw performance-counter ticks, not milliseconds; add only values converted by
// MicrosecondsToTicks.
LONGLONG NowMs() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

LONGLONG MicrosecondsToTicks(LONGLONG us) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // Multiplying first keeps the fraction: 30000 us at 10,000,000 ticks per second gives 300000
  // ticks.
  return us * f.QuadPart / 1000000;
}

}  // namespace

CTL::CTL(int port, DWORD baud, WORD ownBox, HANDLE packetReady, HANDLE wake)
    : m_ownBox(ownBox), m_packetReady(packetReady), m_wake(wake) {
  m_lastSendTime = NowMs();
  m_nextSendTime = m_lastSendTime + MicrosecondsToTicks(m_sendDelayUs);
  Open(port, baud);
}

CTL::~CTL() { Close(); }

bool CTL::Open(int port, DWORD baud) {
  MutexLock guard(m_driverLock);
  if (m_driver) return false;
  auto driver = std::make_unique<SXComms>(m_packetReady, m_wake);
  // Must come before the driver's Open, which already raises DTR.
  if (m_lines) driver->SetLineControl(m_lines);
  if (!driver->Open(port, baud)) {
    m_lastOpenError = driver->LastError();
    return false;
  }
  m_lastOpenError.Empty();
  // Stored only once the port is open, so a non-null m_driver means an opened port.
  m_driver = std::move(driver);
  return true;
}

bool CTL::Close() {
  MutexLock guard(m_driverLock);
  if (!m_driver) return false;
  // Waits for the driver's threads with m_driverLock held; they must therefore never call back
  // into this class. Received records not yet popped go with the driver.
  m_driver->Close();
  m_driver.reset();
  return true;
}

bool CTL::HasDriver() const {
  MutexLock guard(m_driverLock);
  return m_driver != nullptr;
}

CString CTL::LineProblem() const {
  MutexLock guard(m_driverLock);
  return m_driver ? m_driver->LineProblem() : CString();
}

CString CTL::LastOpenError() const {
  MutexLock guard(m_driverLock);
  return m_lastOpenError;
}

void CTL::SetLineControl(ILineControl* lines) {
  MutexLock guard(m_driverLock);
  m_lines = lines;
  if (m_driver) m_driver->SetLineControl(lines);
}

int CTL::SetDelay(int milliseconds) {
  MutexLock guard(m_ringLock);
  m_sendDelayUs = static_cast<LONGLONG>(milliseconds) * 1000;
  return milliseconds;
}

int CTL::SendRaw(const BYTE* bytes) {
  if (!bytes) return 0;
  TransmitRecord record;
  if (IsVarnet1StartByte(bytes[0])) {
    // Reads only seven bytes from the caller's buffer.
    std::memcpy(record.packet.bytes, bytes, 7);
  } else if (bytes[0] == kVarnet2Start) {
    int length = 4 * bytes[1] + 4;
    // The length byte is checked before the copy: 31 gives 128 bytes, the largest packet, while 32
    // would give 132 and is refused.
    if (length < kVarnet2MinLength || length > kVarnetMaxPacket) return 0;
    std::memcpy(record.packet.bytes, bytes, static_cast<size_t>(length));
  } else {
    return 0;
  }
  Frame(record);  // a full ring loses the packet without notice
  return 1;
}

int CTL::Frame(TransmitRecord& record) {
  int length = CompleteOutgoingPacket(record.packet.bytes, m_ownBox);
  if (length == 0) return 0;
  record.packet.receivedCount = static_cast<DWORD>(length);
  record.packet.announcedLength = static_cast<DWORD>(length);
  // State and progress both at 1 are what Tick takes as waiting; they must be set before Enqueue
  // copies the record.
  record.state = 1;
  record.progress = 1;
  Enqueue(record);
  return 1;
}

int CTL::Enqueue(const TransmitRecord& record) {
  {
    MutexLock guard(m_ringLock);
    int next = (m_writeIndex + 1) % kRingSlots;
    // The slot at m_sendIndex is never overwritten, as it may still be waiting. With m_sendIndex
    // at 0, slots 1 to 99 fill and the next packet is refused.
    if (next == m_sendIndex) return 0;
    m_ring[next] = record;
    m_writeIndex = next;
  }
  // Signalled after the lock is released, so the woken thread does not run straight into it.
  if (m_wake) SetEvent(m_wake);
  return 1;
}

// m_sendIndex rests on the last record handed over, and m_writeIndex on the last one queued. From
// 0 and 0, a queued packet goes to slot 1; Tick steps to 1, sends it and marks it sent, and the
// next call finds equal indexes and nothing waiting. The driver's lock is held throughout so that
// Close cannot destroy the driver between IsIdle and QueueTransmit.
int CTL::Tick() {
  MutexLock driverGuard(m_driverLock);
  MutexLock ringGuard(m_ringLock);
  auto waiting = [](const TransmitRecord& r) { return r.state == 1 && r.progress == 1; };
  if (m_sendIndex == m_writeIndex && !waiting(m_ring[m_sendIndex])) return 0;
  if (!m_driver) return 0;
  if (!m_driver->IsIdle()) return 0;
  if (!waiting(m_ring[m_sendIndex]) && m_sendIndex != m_writeIndex) {
    m_sendIndex = (m_sendIndex + 1) % kRingSlots;
    m_lastSendTime = NowMs();
    m_nextSendTime = m_lastSendTime + MicrosecondsToTicks(m_sendDelayUs);
  }
  TransmitRecord& slot = m_ring[m_sendIndex];
  if (waiting(slot)) {
    // The driver is idle, so its slot is free; should it refuse all the same,
    // the record stays waiting for the next tick rather than being lost.
    if (!m_driver->QueueTransmit(slot.packet.bytes, static_cast<int>(slot.packet.receivedCount))) return 0;
    slot.progress = 2;
    // Ends the waiting state, so the record is not sent again while m_sendIndex stays on it.
    slot.state = 0;
    m_lastSendTime = NowMs();
    m_nextSendTime = m_lastSendTime + MicrosecondsToTicks(50000);
  } else if (m_sendIndex != m_writeIndex) {
    m_sendIndex = (m_sendIndex + 1) % kRingSlots;
  }
  if (m_sendIndex >= kRingSlots) m_sendIndex = 0;
  return 1;
}

bool CTL::HasWaiting() const {
  MutexLock guard(m_ringLock);
  const TransmitRecord& slot = m_ring[m_sendIndex];
  // Equal indexes alone do not mean empty: a record the driver refused still waits at m_sendIndex.
  // The result does not depend on a driver being open.
  return m_sendIndex != m_writeIndex || (slot.state == 1 && slot.progress == 1);
}

bool CTL::PopReceived(VarnetRawPacket* record) {
  MutexLock guard(m_driverLock);
  return m_driver && m_driver->PopReceived(record);
}

unsigned long CTL::TakeReceivedLost(LONGLONG storedAt, SYSTEMTIME* last) {
  MutexLock guard(m_driverLock);
  return m_driver ? m_driver->TakeReceivedLost(storedAt, last) : 0;
}
