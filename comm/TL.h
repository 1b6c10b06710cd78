// The serial transport layer: completes outgoing packets for the wire, keeps
// them in a ring of 100 transmit records and hands them to the serial driver
// one at a time when the line is idle; passes received records on.
#pragma once

#include <memory>
#include <mutex>

#include "comm/SXComms.h"

struct TransmitRecord {
  DWORD state = 0;     // 1 waiting to be sent; 0 free or sent
  WORD progress = 0;   // 1 completed; 2 handed to the driver
  VarnetRawPacket packet;
};

class CTL {
 public:
  static constexpr int kRingSlots = 100;

  // Opens the port at once; a port that does not open leaves the layer without a driver.
  // wake (optional, not owned) is signalled when a packet is queued or the
  // line turns idle: a moment at which Tick may have something to do.
  // ownBox is the box number that completes outgoing packets.
  CTL(int port, DWORD baud, WORD ownBox, HANDLE packetReady, HANDLE wake = nullptr);
  virtual ~CTL();
  CTL(const CTL&) = delete;
  CTL& operator=(const CTL&) = delete;

  bool Open(int port, DWORD baud);
  bool Close();
  int SetDelay(int milliseconds);
  // Completes and queues raw packet bytes; 1 when taken (even if a full ring then drops them), 0 when refused.
  int SendRaw(const BYTE* bytes);
  int Frame(TransmitRecord& record);
  int Enqueue(const TransmitRecord& record);
  // Hands at most one waiting record to an idle driver.
  int Tick();
  // A record is waiting to be handed to the driver.
  bool HasWaiting() const;
  bool PopReceived(VarnetRawPacket* record);
  // Records the driver could not keep (see SXComms::TakeReceivedLost).
  unsigned long TakeReceivedLost(LONGLONG storedAt, SYSTEMTIME* last);

  bool HasDriver() const;
  CString LastOpenError() const;
  // Why the open port does not work now; empty while it does.
  CString LineProblem() const;
  // Tests: the modem lines of every driver this layer opens.
  void SetLineControl(ILineControl* lines);

 private:
  const WORD m_ownBox;
  HANDLE m_packetReady;
  HANDLE m_wake;
  // Tick takes the driver's lock before the ring's.
  mutable Mutex m_driverLock;
  mutable Mutex m_ringLock;
  LONGLONG m_sendDelayUs GUARDED_BY(m_ringLock) = 30000;
  LONGLONG m_nextSendTime GUARDED_BY(m_ringLock) = 0;
  LONGLONG m_lastSendTime GUARDED_BY(m_ringLock) = 0;
  int m_writeIndex GUARDED_BY(m_ringLock) = 0;
  int m_sendIndex GUARDED_BY(m_ringLock) = 0;
  TransmitRecord m_ring[kRingSlots] GUARDED_BY(m_ringLock);
  std::unique_ptr<SXComms> m_driver GUARDED_BY(m_driverLock);
  CString m_lastOpenError GUARDED_BY(m_driverLock);
  ILineControl* m_lines GUARDED_BY(m_driverLock) = nullptr;
};
