#include "comm/Varnet.h"

#include <climits>

#include "platform/registry/Profile.h"

namespace {

constexpr DWORD kDispatchWaitMs = 10;

int ProfileInt(const char* entry, int defaultValue) {
  CProfile* profile = AfxGetProfile();
  return profile ? static_cast<int>(profile->GetProfileInt("Options", entry, defaultValue)) : defaultValue;
}

}  // namespace

CVarnet::CVarnet(IClientEventSinkPrimitiveListener* listener) : m_listener(listener) {
  int port = ProfileInt("SerialPort", 1);
  DWORD baud = static_cast<DWORD>(ProfileInt("Baud", 9600));
  m_ownBox = static_cast<WORD>(ProfileInt("BoxNumber", 1));
  int delay = ProfileInt("TxMsgDelay", 20);
  m_packetReady = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_transport = std::make_unique<CTL>(port, baud, m_ownBox, m_packetReady, m_wake);
  m_transport->SetDelay(delay);
  m_dispatchThread = CreateThread(nullptr, 0, DispatchThreadProc, this, 0, nullptr);
}

CVarnet::~CVarnet() {
  if (m_dispatchThread) {
    SetEvent(m_stopEvent);
    // The thread wakes on the stop within one wait; it is waited for to the end
    // so that nothing it uses is freed under it.
    WaitForSingleObject(m_dispatchThread, INFINITE);
    CloseHandle(m_dispatchThread);
  }
  m_transport.reset();
  CloseHandle(m_stopEvent);
  CloseHandle(m_packetReady);
  CloseHandle(m_wake);
}

bool CVarnet::SendPacket(const BYTE* bytes) {
  if (!m_transport) return false;
  m_transport->SendRaw(bytes);
  return true;
}

bool CVarnet::SetPort(int port, DWORD baud) {
  if (!m_transport) return false;
  m_transport->Close();
  if (CProfile* profile = AfxGetProfile()) {
    profile->WriteProfileInt("Options", "SerialPort", port);
    profile->WriteProfileInt("Options", "Baud", static_cast<int>(baud));
  }
  return m_transport->Open(port, baud);
}

DWORD CVarnet::DispatchThreadProc(void* self) {
  static_cast<CVarnet*>(self)->DispatchLoop();
  return 0;
}

void CVarnet::DispatchLoop() {
  // Received records come first; sending waits for a quiet wait of the
  // dispatch thread, or for the moment a packet is queued or the line turns
  // idle, so that a waiting packet leaves as soon as the line allows. With
  // nothing waiting to be sent there is nothing to time: the thread sleeps
  // until a record arrives, a packet is queued or the link stops.
  HANDLE waits[3] = {m_packetReady, m_stopEvent, m_wake};
  for (;;) {
    const DWORD wait = m_transport && m_transport->HasWaiting() ? kDispatchWaitMs : INFINITE;
    DWORD r = WaitForMultipleObjects(3, waits, FALSE, wait);
    if (r == WAIT_OBJECT_0) {
      DeliverReceived();
    } else if (r == WAIT_OBJECT_0 + 1) {
      return;
    } else if ((r == WAIT_TIMEOUT || r == WAIT_OBJECT_0 + 2) && m_transport) {
      m_transport->Tick();
    }
  }
}

bool CVarnet::DeliverReceived() {
  VarnetRawPacket record;
  ClearPacketRecord(&record);
  const bool popped = m_transport->PopReceived(&record);
  // Records the driver could not keep are told before the first that came after them.
  SYSTEMTIME last;
  const unsigned long lost = m_transport->TakeReceivedLost(popped ? record.storeTime : LLONG_MAX, &last);
  if (lost != 0 && m_listener) m_listener->OnRecordsLost(lost, last);
  if (!popped) return false;
  if (m_listener) m_listener->OnRawPacket(&record);
  SetEvent(m_packetReady);  // come straight back for the next record
  return true;
}
