#include "comm/ClientEventSinkPrimitive.h"

namespace {

// A lead character and at most 128 packet bytes.
constexpr size_t kMaxPacketString = kVarnetMaxPacket + 1;

}  // namespace

void CClientEventSinkPrimitive::VarnetMessageReceived(LONG /*number*/, CPacketString* packet) {
  if (!packet) return;
  const CPacketString copy = *packet;
  // An empty string has no lead character to test: dropped like any malformed one.
  if (copy.empty() || copy.size() > kMaxPacketString || (copy[0] & 0xFF) != 0) return;
  BYTE bytes[kVarnetMaxPacket] = {};
  const int length = static_cast<int>(copy.size()) - 1;
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(copy[static_cast<size_t>(i) + 1] & 0xFF);
  if (!m_listener) return;
  VarnetRawPacket record;
  ClearPacketRecord(&record);
  if (SetFromBytes(&record, bytes, length)) m_listener->OnRawPacket(&record);
}

void CClientEventSinkPrimitive::EventsLost(unsigned long count, const SYSTEMTIME& last) {
  if (m_listener) m_listener->OnRecordsLost(count, last);
}
