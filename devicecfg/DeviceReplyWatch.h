// Whether the device of a settings sheet answers what is asked of it: a
// device, status or parameter request to the device starts a wait, and any
// packet from the device ends it. A device may leave some requests
// unanswered while it answers others, so a wait becomes a silence only when
// the last request, too, is older than the limit; a silence is told once
// until the device is heard again. Requests are seen on the thread that
// sends them, replies on the thread that delivers them.
#pragma once

#include <atomic>

#include "platform/base/Types.h"

class CDeviceReplyWatch {
 public:
  void SetDevice(int deviceCode, int box);
  void SetLimit(DWORD milliseconds) { m_limit.store(milliseconds); }
  // A packet put on the network at the time given (ms).
  void OnSent(const BYTE* packet, DWORD now);
  // A packet received from the network.
  void OnReceived(const BYTE* packet);
  // True, once, when a request has waited longer than the limit.
  bool TakeSilence(DWORD now);
  // A request is still waiting for the device's answer.
  bool IsWaiting() const { return m_waiting.load(); }
  // How many packets the device has sent since the watch began.
  unsigned Replies() const { return m_replies.load(); }
  // Whether the device was heard since the watch began.
  bool Heard() const { return m_heard.load(); }
  // Whether anything other than a request (a setting, a test command) was
  // sent to the device since it was last heard.
  bool WroteSinceHeard() const { return m_wrote.load(); }

 private:
  std::atomic<int> m_code{-1};
  std::atomic<int> m_box{-1};
  std::atomic<DWORD> m_limit{2000};
  std::atomic<bool> m_waiting{false};
  std::atomic<DWORD> m_lastAskedAt{0};
  std::atomic<bool> m_told{false};
  std::atomic<bool> m_heard{false};
  std::atomic<unsigned> m_replies{0};
  std::atomic<bool> m_wrote{false};
};
