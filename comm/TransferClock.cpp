/*
 * Waits for a stop or kick event with a time-out, either plainly or on a clock that scales the
 * time, can be held and records its waits. One event holds the held state; a mutex guards the
 * records.
 */
#include "comm/TransferClock.h"

#include <algorithm>

DWORD CTransferClock::Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) {
  HANDLE handles[2] = {stop, kick};
  return WaitForMultipleObjects(2, handles, FALSE, milliseconds);
}

CScaledTransferClock::CScaledTransferClock(double scale, DWORD minimumMs)
    : m_scale(scale), m_minimum(minimumMs), m_running(CreateEvent(nullptr, TRUE, TRUE, nullptr)) {}

CScaledTransferClock::~CScaledTransferClock() {
  if (m_running) CloseHandle(m_running);
}

void CScaledTransferClock::Hold() { ResetEvent(m_running); }

void CScaledTransferClock::Release() { SetEvent(m_running); }

DWORD CScaledTransferClock::Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) {
  DWORD scaled = std::max(m_minimum, static_cast<DWORD>(milliseconds * m_scale));
  HANDLE handles[3] = {stop, kick, m_running};
  // Stop and kick come first: a held clock ends its wait on them alone.
  DWORD result = m_running ? WaitForMultipleObjects(3, handles, FALSE, INFINITE) : WAIT_OBJECT_0 + 2;
  // The scaled time starts only here, once the clock runs: 100 ms at scale 0.1 with a minimum of
  // 20 waits 20 ms.
  if (result == WAIT_OBJECT_0 + 2) result = WaitForMultipleObjects(2, handles, FALSE, scaled);
  // Locked after the waiting, so Records and Clear are not blocked for its length.
  MutexLock guard(m_lock);
  m_records.push_back({milliseconds, result == WAIT_TIMEOUT});
  return result;
}

std::vector<CScaledTransferClock::Record> CScaledTransferClock::Records() const {
  MutexLock guard(m_lock);
  return m_records;
}

void CScaledTransferClock::Clear() {
  MutexLock guard(m_lock);
  m_records.clear();
}
