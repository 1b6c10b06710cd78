/*
 * Turns preset and channel-level requests into Varnet1 or Varnet2 packets, with the mode flag
 * choosing the layout. Packets built here pass through SendBuilt or SendVarnet1 into SendPacket,
 * which shows them to the observer before the connection gets them. CallServer is the other route:
 * it calls a method on the main interface, so the observer sees nothing of it. The observer and
 * the mode flag each have their own lock.
 */
#include "comm/VarnetPacketSender.h"

#include <mutex>

#include "comm/VarnetPacketSenderDetail.h"

using namespace sender_detail;

CVarnetPacketSender::CVarnetPacketSender(std::shared_ptr<IServerMain> main, std::shared_ptr<IServerSender> sender,
                                         LONG clientId, CVarnet* serial)
    : m_connection(std::make_unique<CSX32Connection>(std::move(main), std::move(sender), clientId, serial)) {}

CVarnetPacketSender::~CVarnetPacketSender() = default;

bool CVarnetPacketSender::SendPacket(const BYTE* packet, int lead) {
  if (!m_connection) return false;
  {
    // The observer runs under this lock, so it must not call SetSentObserver itself. The lock is
    // released before the connection sends, so a slow send does not hold up a change of observer.
    MutexLock guard(m_observerLock);
    if (m_sentObserver && packet) m_sentObserver(packet);
  }
  return m_connection->SendPacket(packet, static_cast<BYTE>(lead));
}

void CVarnetPacketSender::SetSentObserver(SentObserver observer) {
  MutexLock guard(m_observerLock);
  m_sentObserver = std::move(observer);
}

void CVarnetPacketSender::SetVarnet2Mode(bool flag) {
  CCriticalSectionLock lock(m_modeLock);
  m_varnet2Mode = flag;
}

bool CVarnetPacketSender::IsVarnet2Mode() const {
  // CVarnet2ModeScope calls this while its thread already holds the mode lock, so the lock must
  // stay re-entrant.
  CCriticalSectionLock lock(m_modeLock);
  return m_varnet2Mode;
}

bool CVarnetPacketSender::Varnet2() const { return IsVarnet2Mode(); }

void CVarnetPacketSender::SetThreadSink(IServerSender* sender) {
  if (m_connection) m_connection->SetThreadInterface(sender);
}

CString CVarnetPacketSender::LinkProblem() const {
  if (!m_connection) return CString();
  const CString server = m_connection->LinkProblem();
  // A server problem hides a line problem; the line is asked only when the server has nothing to
  // report.
  return server.IsEmpty() ? m_connection->LineProblem() : server;
}

bool CVarnetPacketSender::HasServer() { return m_connection && m_connection->GetSender() != nullptr; }

IServerSender* CVarnetPacketSender::GetServer() {
  // Not counted: the connection keeps the interface while it lives.
  return m_connection ? m_connection->GetSender().get() : nullptr;
}

bool CVarnetPacketSender::SendBuilt(BYTE* packet, int end) {
  // Only Varnet2 carries a length in byte 1; in a Varnet1 packet that byte is the area or device
  // code. end is the position after the last byte filled.
  if (packet[0] == kVarnet2Start) packet[1] = LengthByteFor(end);
  return SendPacket(packet, 0);
}

bool CVarnetPacketSender::SendVarnet1(BYTE b0, int b1, int b2, int b3, int b4, int b5, int b6) {
  BYTE packet[kVarnetMaxPacket] = {b0, Lo(b1), Lo(b2), Lo(b3), Lo(b4), Lo(b5), Lo(b6)};
  return SendPacket(packet, 0);
}

bool CVarnetPacketSender::CallServer(int method, const std::vector<LONG>& args, LONG* out1, LONG* out2,
                                     bool quietErrors) {
  std::shared_ptr<IServerMain> main = m_connection ? m_connection->GetMain() : nullptr;
  // A lost server was reported once; it is not asked again.
  if (!main || m_connection->IsLost()) return false;
  try {
    main->Request(method, args, out1, out2);
    m_connection->ServerAnswered();
    return true;
  } catch (const CServerError& e) {
    // The channel-area request reads the description and carries on.
    if (quietErrors) {
      // A quiet error counts as success but skips ServerAnswered.
      static_cast<void>(e.Description());
      return true;
    }
    m_connection->ReportServerError(e);
    return false;
  }
}

bool CVarnetPacketSender::SetPhysicalChannelLevel(int deviceCode, int box, int channel, int level, int protocol) {
  if (protocol == kProtocolPacket) {
    if (!Varnet2()) return SendVarnet1(kVarnet1DeviceStart, deviceCode, box, 0x92, channel, level, 0x02);
    BYTE p[kVarnetMaxPacket] = {};
    PutDeviceHead(p, 0xA0, kSourceD1, deviceCode, box);
    p[9] = 0x02;
    Put16(p + 10, channel);
    p[12] = 0x00;
    p[13] = 0x00;
    p[14] = 0x02;
    p[15] = Lo(level);
    return SendBuilt(p, 16);
  }
  const LONG clientId = m_connection ? m_connection->GetClientId() : 0;
  // The server method takes the channel counted from zero, while both packet forms carry it as
  // given.
  return CallServer(kMethodSetChannelLevel, {clientId, 0, deviceCode, box, channel - 1, 2, level});
}

bool CVarnetPacketSender::SelectPreset(int area, int fade, int join, int preset) {
  if (Varnet2()) {
    BYTE p[kVarnetMaxPacket] = {};
    PutAreaHead(p, 0x01, kSourceD1, area, join);
    Put16(p + 9, preset);
    Put24(p + 11, fade);
    return SendBuilt(p, 14);
  }
  if (preset < 1 || preset > 1019) return false;
  const int index = preset - 1;
  const int step = index % 8;
  // Steps 0-3 keep their value and 4-7 become 10-13. Preset 14 gives index 13, step 5, opcode 11
  // and bank 1; the limit of 1019 keeps the bank at 127 or below.
  const int opcode = step < 4 ? step : step + 6;
  return SendVarnet1(kVarnet1AreaStart, area, fade, opcode, fade / 256, index / 8, 0xFF);
}
