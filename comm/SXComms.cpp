#include "comm/SXComms.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/base/Debug.h"
#include "platform/base/Time.h"

namespace {

constexpr int kReaderWaitMs = 10;
// A silent line with no packet under way has nothing to time: the reader
// sleeps until a byte comes or the port is closed.
constexpr int kReaderIdleWait = -1;

LONGLONG Now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

}  // namespace

SXComms::SXComms(HANDLE packetReady, HANDLE lineIdle) : m_packetReady(packetReady), m_lineIdle(lineIdle) {}

SXComms::~SXComms() { Close(); }

int SXComms::Open(int port, DWORD baud) {
  if (port < 1 || port > 8 || m_open) return 0;
  if (!m_serial.Open(port)) {
    m_lastError = m_serial.LastError();
    m_port = 0;
    return 0;
  }
  m_port = port;
  m_baud = baud;
  m_open = 1;
  if (!SetBaud(baud)) {
    m_lastError = CString::Formatted("Cannot set up %s at %u baud.", SerialPortName(port), baud);
    m_serial.Close();
    m_open = 0;
    m_port = 0;
    return 0;
  }
  // A one-byte read completes as soon as its byte arrives: the port is
  // non-blocking and the reader waits with poll.
  m_serial.SetDtr(true);
  m_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!m_stopEvent) {
    m_serial.Close();
    m_open = 0;
    m_port = 0;
    return 0;
  }
  m_stopSignal.Reset();
  m_readerThread = CreateThread(nullptr, 0, ReaderThreadProc, this, 0, nullptr);
  if (m_readerThread) SetThreadPriority(m_readerThread, THREAD_PRIORITY_TIME_CRITICAL);
  m_writerThread = CreateThread(nullptr, 0, WriterThreadProc, this, 0, nullptr);
  m_lastError.Empty();
  return 1;
}

int SXComms::SetBaud(DWORD baud) {
  if (!IsSupportedBaudRate(baud)) baud = 9600;
  return m_serial.SetBaud(baud) ? 1 : 0;
}

int SXComms::QueueTransmit(const BYTE* bytes, int length) {
  HANDLE event = m_transmitEvent.load();
  if (!bytes || length <= 0 || length > kVarnetMaxPacket || !event) return 0;
  if (m_transmitBusy.load(std::memory_order_acquire) & kPacketReceived) return 0;
  ClearPacketRecord(&m_transmitSlot);
  std::copy(bytes, bytes + length, m_transmitSlot.bytes);
  m_transmitSlot.receivedCount = static_cast<DWORD>(length);
  m_transmitSlot.announcedLength = static_cast<DWORD>(length);
  m_transmitSlot.flags = kPacketReceived;
  m_transmitBusy.store(kPacketReceived, std::memory_order_release);
  SetEvent(event);
  return 1;
}

bool SXComms::IsIdle() const {
  // Until the writer has started there is no one to take a packet: not idle.
  return m_transmitEvent.load() != nullptr &&
         !(m_transmitBusy.load(std::memory_order_acquire) & kPacketReceived) && m_lineBusy.load() == 0;
}

int SXComms::StoreReceived(VarnetRawPacket* record) {
  record->storeTime = Now();
  CheckPacket(record);  // adds the cause bits; the record is kept either way
  try {
    MutexLock guard(m_ringLock);
    if (m_received.size() >= kReceiveLimit) {
      ++m_receivedLost;
      m_lastLost = record->receiveTime;
      m_lastLostAt = record->storeTime;
      return 0;
    }
    m_received.push_back(*record);
  } catch (const std::bad_alloc&) {
    MutexLock guard(m_ringLock);
    ++m_receivedLost;
    m_lastLost = record->receiveTime;
    m_lastLostAt = record->storeTime;
    return 0;
  }
  if (m_packetReady) SetEvent(m_packetReady);
  return 1;
}

bool SXComms::PopReceived(VarnetRawPacket* record) {
  if (!record) return false;
  MutexLock guard(m_ringLock);
  if (m_received.empty()) return false;
  CopyPacketRecord(&m_received.front(), record);
  m_received.pop_front();
  return true;
}

unsigned long SXComms::TakeReceivedLost(LONGLONG storedAt, SYSTEMTIME* last) {
  MutexLock guard(m_ringLock);
  if (m_receivedLost == 0 || m_lastLostAt >= storedAt) return 0;
  if (last) *last = m_lastLost;
  return std::exchange(m_receivedLost, 0UL);
}

size_t SXComms::ReceivedWaiting() const {
  MutexLock guard(m_ringLock);
  return m_received.size();
}

int SXComms::Close() {
  if (!m_open) return 0;
  SetEvent(m_stopEvent);
  m_stopSignal.Set();
  // Both threads wake on the stop at once and touch nothing of ours after they
  // end, so they are waited for to the end before anything is freed.
  HANDLE threads[2];
  DWORD count = 0;
  if (m_readerThread) threads[count++] = m_readerThread;
  if (m_writerThread) threads[count++] = m_writerThread;
  if (count) WaitForMultipleObjects(count, threads, TRUE, INFINITE);
  ResetEvent(m_stopEvent);
  m_stopSignal.Reset();
  m_serial.Purge();
  m_serial.Close();
  for (HANDLE* h : {&m_readerThread, &m_writerThread, &m_stopEvent}) {
    if (*h) CloseHandle(*h);
    *h = nullptr;
  }
  m_open = 0;
  m_port = 0;
  m_transmitEvent.store(nullptr);
  m_transmitBusy.store(0);
  return 1;
}

DWORD SXComms::ReaderThreadProc(void* self) {
  static_cast<SXComms*>(self)->ReaderLoop();
  return 0;
}

DWORD SXComms::WriterThreadProc(void* self) {
  static_cast<SXComms*>(self)->WriterLoop();
  return 0;
}

void SXComms::ReaderLoop() {
  BYTE frame[kVarnetMaxPacket] = {};
  DWORD b = 0;      // bytes collected
  DWORD a = 8;      // bytes expected
  int quiet = 0;    // consecutive quiet waits inside a packet
  LONGLONG firstByteTime = 0;
  SYSTEMTIME receiveTime{};

  auto stamp = [&] {
    firstByteTime = Now();
    GetLocalTime(&receiveTime);
  };
  auto store = [&](DWORD count, DWORD announced, DWORD flags) {
    VarnetRawPacket record;
    std::copy(frame, frame + kVarnetMaxPacket, record.bytes);
    record.receivedCount = count;
    record.announcedLength = announced;
    record.flags = flags;
    record.firstByteTime = firstByteTime;
    record.receiveTime = receiveTime;
    StoreReceived(&record);
  };
  auto reset = [&] {
    b = 0;
    a = 8;
    quiet = 0;
  };
  auto process = [&](BYTE byte) {
    frame[b++] = byte;
    quiet = 0;
    if (b == a) {
      store(b, a, kPacketReceived);
      m_serial.SetDtr(true);
      reset();
    } else if (b == 1 && IsStartByte(byte)) {
      stamp();
    } else if (b == 1) {
      stamp();
      store(1, 8, kPacketReceived | kPacketBad | kPacketBadStart);
      reset();
    } else if (b == 2) {
      DWORD length = 4u * frame[1] + 4u;
      a = (frame[0] == kVarnet2Start && length >= 12 && length <= kVarnetMaxPacket) ? length : 8;
    }
  };

  // A read that failed or brought nothing resets the frame. A line that is gone
  // (a hung-up adapter or pseudo-terminal) stays readable and fails at once on
  // every read, so the reader looks again only after a quiet wait: true when
  // the stop came during it.
  auto failed = [&](int error) {
    m_lineFault.store(error != 0 ? error : -1);
    reset();
    m_lineBusy.store(0);
    return WaitForSingleObject(m_stopEvent, kReaderWaitMs) == WAIT_OBJECT_0;
  };

  // A read is pending from the start; the line counts as busy until a wait
  // ends quiet, and again whenever a byte arrives. Quiet waits of 10 ms run
  // only while there is something to time: a packet under way, or the quiet
  // that must follow the last byte before the line counts as idle.
  m_lineBusy.store(1);
  for (;;) {
    const bool timing = b > 0 || m_lineBusy.load() != 0;
    CSerialPort::WaitResult r = m_serial.WaitReadable(timing ? kReaderWaitMs : kReaderIdleWait, &m_stopSignal);
    if (r == CSerialPort::kStopped) return;
    if (r == CSerialPort::kTimeout) {
      if (b > 0) {
        if (quiet >= 2) {
          // About 30 ms of silence inside a packet: deliver what came.
          stamp();
          store(b, a, kPacketReceived | kPacketBad | kPacketBadLength);
          reset();
        } else {
          ++quiet;
        }
      }
      MarkLineIdle();
      continue;
    }
    if (r == CSerialPort::kError) {
      OutputDebugString("GetOverlappedResult (in Reader)\n");
      if (failed(0)) return;
      continue;
    }
    m_lineBusy.store(1);
    BYTE chunk[256];
    int n = m_serial.ReadAvailable(chunk, sizeof chunk);
    if (n < 0) {
      const int error = errno;
      OutputDebugString("GetOverlappedResult (in Reader)\n");
      if (failed(error)) return;
      continue;
    }
    if (n == 0) {
      OutputDebugString("Read timed out overlapped.\n");
      if (failed(0)) return;
      continue;
    }
    m_lineFault.store(0);
    for (int i = 0; i < n; ++i) process(chunk[i]);
  }
}

void SXComms::WriterLoop() {
  HANDLE transmit = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (!transmit) return;
  m_transmitEvent.store(transmit);
  HANDLE waits[2] = {m_stopEvent, transmit};
  for (;;) {
    DWORD r = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0) break;
    if (r != WAIT_OBJECT_0 + 1) continue;
    if (!(m_transmitBusy.load(std::memory_order_acquire) & kPacketReceived)) continue;
    VarnetRawPacket copy;
    CopyPacketRecord(&m_transmitSlot, &copy);
    TransmitPacket(copy);
    m_transmitBusy.store(0, std::memory_order_release);
    if (m_lineIdle) SetEvent(m_lineIdle);
  }
  m_transmitEvent.store(nullptr);
  CloseHandle(transmit);
}

CString SXComms::LineProblem() const {
  const int fault = m_lineFault.load();
  if (fault == 0 || !m_open) return CString();
  CString text;
  text.Format("the serial port %s (%s) stopped working: %s", SerialPortName(m_port).GetString(),
              SerialPortPath(m_port).GetString(), fault > 0 ? std::strerror(fault) : "the line hung up");
  return text;
}

void SXComms::MarkLineIdle() {
  if (m_lineBusy.exchange(0) != 0 && m_lineIdle) SetEvent(m_lineIdle);
}

void SXComms::TransmitPacket(const VarnetRawPacket& packet) {
  LONGLONG start = Now();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  m_serial.SetDtr(false);
  m_lineBusy.store(1);
  int length = static_cast<int>(std::min<DWORD>(packet.announcedLength, kVarnetMaxPacket));
  if (!m_serial.WriteAll(packet.bytes, length, &m_stopSignal) && !m_stopSignal.IsSet()) {
    const int error = errno;
    m_lineFault.store(error != 0 && error != EAGAIN ? error : -1);
  }
  // DTR rises only when the bytes have left the port and at least
  // (length + 10) ms after the write began; at low rates the bytes take longer
  // than that.
  m_serial.WaitDrained(&m_stopSignal);
  // The hold ends on the counter's deadline, not on the next whole
  // millisecond, and without spinning a core; a stop raises DTR at once.
  const LONGLONG hold = (frequency.QuadPart / 1000) * (length + 10);
  m_stopSignal.WaitUntil(start + hold);
  m_serial.SetDtr(true);
  m_lineBusy.store(0);
}
