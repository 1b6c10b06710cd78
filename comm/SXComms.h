// The serial driver of the direct link: a reader thread that cuts the byte
// stream into packet records and queues them for the dispatch, and a writer
// thread that sends one packet at a time from a single transmit slot with DTR
// dropped around the transmission. The receive queue holds many seconds of
// a fast line, so that a dispatch held up for a while loses nothing; past
// that bound (a line that sends faster than anything can take) the newest
// records are counted instead of held, so that memory stays bounded.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "comm/VarnetRawPacket.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/serial/SerialPort.h"

class SXComms {
 public:
  // lineIdle (optional, not owned) is signalled whenever the line turns idle:
  // the owner's dispatch can then send without waiting for its next time-out.
  explicit SXComms(HANDLE packetReady, HANDLE lineIdle = nullptr);
  virtual ~SXComms();
  SXComms(const SXComms&) = delete;
  SXComms& operator=(const SXComms&) = delete;

  // Opens COM1..COM8; returns 1 on success, 0 on failure (LastError says why).
  int Open(int port, DWORD baud);
  int SetBaud(DWORD baud);
  // Places a complete packet in the transmit slot; 0 when the slot is taken,
  // the length is 0 or above 128, or the writer has not started.
  int QueueTransmit(const BYTE* bytes, int length);
  // The transmit slot is free and no byte was seen or sent in the last quiet wait.
  bool IsIdle() const;
  bool PopReceived(VarnetRawPacket* record);
  // Stops both threads (waiting until they have ended), purges and closes; 0 when not open.
  int Close();

  bool IsOpen() const { return m_open != 0; }
  int GetPort() const { return m_port; }
  DWORD GetBaudRate() const { return m_baud; }  // as given to the last Open
  DWORD GetPortRate() const { return m_serial.GetBaud(); }  // as the port runs now
  CString LastError() const { return m_lastError; }
  // What keeps the open port from working (a hung-up adapter, a read or
  // write that fails), naming the port; empty while it works.
  CString LineProblem() const;
  // Tests drive the modem lines through a recorder; null restores the real lines.
  void SetLineControl(ILineControl* lines) { m_serial.SetLineControl(lines); }
  // Stores a record in the receive queue as the reader does; 0 when the
  // queue holds kReceiveLimit records (the record is counted, not stored) or
  // there is no memory for it.
  int StoreReceived(VarnetRawPacket* record);
  // Records stored and not yet taken.
  size_t ReceivedWaiting() const;
  // Records not stored, when the last of them came before a record stored at
  // storedAt (a performance-counter time): their count, and the last one's
  // receive time; 0 when there are none or they came later.
  unsigned long TakeReceivedLost(LONGLONG storedAt, SYSTEMTIME* last);
  static constexpr size_t kReceiveLimit = 32768;

 private:
  static DWORD ReaderThreadProc(void* self);
  static DWORD WriterThreadProc(void* self);
  void ReaderLoop();
  void WriterLoop();
  void TransmitPacket(const VarnetRawPacket& packet);
  void MarkLineIdle();

  std::atomic<DWORD> m_lineBusy{0};
  std::atomic<HANDLE> m_transmitEvent{nullptr};
  HANDLE m_readerThread = nullptr;
  HANDLE m_writerThread = nullptr;
  mutable Mutex m_ringLock;  // the received records
  std::deque<VarnetRawPacket> m_received GUARDED_BY(m_ringLock);
  unsigned long m_receivedLost GUARDED_BY(m_ringLock) = 0;
  SYSTEMTIME m_lastLost GUARDED_BY(m_ringLock);
  LONGLONG m_lastLostAt GUARDED_BY(m_ringLock) = 0;
  VarnetRawPacket m_transmitSlot;
  std::atomic<DWORD> m_transmitBusy{0};  // the slot's occupied bit, published after its contents
  DWORD m_baud = 0;
  HANDLE m_packetReady;
  HANDLE m_lineIdle;
  int m_open = 0;
  CSerialPort m_serial;
  int m_port = 0;
  HANDLE m_stopEvent = nullptr;
  CStopSignal m_stopSignal;  // wakes the reader's and writer's port waits
  CString m_lastError;
  // The error of the last failed read or write (-1: the line hung up); 0 once bytes flow again.
  std::atomic<int> m_lineFault{0};
};
