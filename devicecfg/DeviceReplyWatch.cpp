#include "devicecfg/DeviceReplyWatch.h"

#include "devicecfg/DeviceReply.h"

namespace {
// The requests a device answers: device (0x80), status (0x82) and parameter (0x84) requests.
bool IsRequest(BYTE opcode) {
  return opcode == 0x80 || opcode == 0x82 || opcode == 0x84;
}
}  // namespace

void CDeviceReplyWatch::SetDevice(int deviceCode, int box) {
  m_code.store(deviceCode);
  m_box.store(box);
  m_waiting.store(false);
  m_told.store(false);
  m_heard.store(false);
  m_wrote.store(false);
}

void CDeviceReplyWatch::OnSent(const BYTE* p, DWORD now) {
  if (!p || p[0] != devicereply::kStart) return;
  if (p[6] != m_code.load() || ((p[7] << 8) | p[8]) != m_box.load()) return;
  if (!IsRequest(p[2])) {
    m_wrote.store(true);
    return;
  }
  m_lastAskedAt.store(now);
  m_waiting.store(true);
}

void CDeviceReplyWatch::OnReceived(const BYTE* p) {
  if (!p) return;
  const int code = m_code.load(), box = m_box.load();
  // A Varnet2 message of the device, or a Varnet1 device message from it.
  const bool fromDevice =
      devicereply::IsFrom(p, code, box) || (p[0] == 0x5C && p[1] == code && p[2] == (box & 0xFF));
  if (!fromDevice) return;
  m_waiting.store(false);
  m_told.store(false);
  m_heard.store(true);
  m_replies.fetch_add(1);
  m_wrote.store(false);
}

bool CDeviceReplyWatch::TakeSilence(DWORD now) {
  if (!m_waiting.load() || m_told.load()) return false;
  if (now - m_lastAskedAt.load() < m_limit.load()) return false;
  m_waiting.store(false);
  m_told.store(true);
  return true;
}
