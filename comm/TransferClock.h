// How the transfer worker waits between its messages. The worker asks for a
// wait of the time its rules give; a test clock can shorten every wait by a
// scale, keep a lower bound, hold its time still while the test plays the
// device, and records what was asked.
#pragma once

#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"

class ITransferClock {
 public:
  virtual ~ITransferClock() = default;
  // Waits for stop (WAIT_OBJECT_0), kick (WAIT_OBJECT_0 + 1) or the time-out (WAIT_TIMEOUT).
  virtual DWORD Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) = 0;
};

class CTransferClock : public ITransferClock {
 public:
  DWORD Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) override;
};

class CScaledTransferClock : public ITransferClock {
 public:
  // Each wait lasts max(minimum, milliseconds x scale).
  CScaledTransferClock(double scale, DWORD minimumMs);
  ~CScaledTransferClock() override;
  CScaledTransferClock(const CScaledTransferClock&) = delete;
  CScaledTransferClock& operator=(const CScaledTransferClock&) = delete;
  DWORD Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) override;
  // While held no wait times out: each ends on its stop or kick only. A wait
  // under way at the release runs its scaled time from the release.
  void Hold();
  void Release();
  // The waits asked for, in order, and whether each ended on its time-out.
  struct Record {
    DWORD asked;
    bool timedOut;
  };
  std::vector<Record> Records() const;
  void Clear();

 private:
  double m_scale;
  DWORD m_minimum;
  HANDLE m_running;  // manual reset: signalled while the clock is not held
  mutable Mutex m_lock;
  std::vector<Record> m_records;
};
