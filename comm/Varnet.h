// The network object of the direct serial link: reads its settings from the
// profile, owns the transport layer and runs the dispatch thread, which hands
// every received record to the application's listener and, whenever nothing
// is waiting, lets the transport layer send the next packet.
#pragma once

#include <memory>

#include "comm/PacketListener.h"
#include "comm/TL.h"

class CVarnet {
 public:
  explicit CVarnet(IClientEventSinkPrimitiveListener* listener);
  virtual ~CVarnet();
  CVarnet(const CVarnet&) = delete;
  CVarnet& operator=(const CVarnet&) = delete;

  bool SendPacket(const BYTE* bytes);
  // Reopens the link on another port; the profile takes the new values even when the port fails.
  bool SetPort(int port, DWORD baud);
  WORD GetOwnBox() const { return m_ownBox; }
  // Why the port did not open (empty when it did).
  CString LastOpenError() const { return m_transport ? m_transport->LastOpenError() : CString(); }
  bool IsPortOpen() const { return m_transport && m_transport->HasDriver(); }
  // Why the open port does not work now (the adapter is gone); empty while it does.
  CString LineProblem() const { return m_transport ? m_transport->LineProblem() : CString(); }
  CTL* Transport() const { return m_transport.get(); }

 private:
  static DWORD DispatchThreadProc(void* self);
  void DispatchLoop();
  bool DeliverReceived();

  WORD m_ownBox = 1;
  IClientEventSinkPrimitiveListener* m_listener;
  HANDLE m_dispatchThread = nullptr;
  HANDLE m_stopEvent = nullptr;
  HANDLE m_packetReady = nullptr;
  HANDLE m_wake = nullptr;  // a packet was queued or the line turned idle
  std::unique_ptr<CTL> m_transport;
};
