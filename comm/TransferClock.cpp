#include "comm/TransferClock.h"

#include <algorithm>

DWORD CTransferClock::Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) {
  HANDLE handles[2] = {stop, kick};
  return WaitForMultipleObjects(2, handles, FALSE, milliseconds);
}

DWORD CScaledTransferClock::Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) {
  DWORD scaled = std::max(m_minimum, static_cast<DWORD>(milliseconds * m_scale));
  HANDLE handles[2] = {stop, kick};
  DWORD result = WaitForMultipleObjects(2, handles, FALSE, scaled);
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
