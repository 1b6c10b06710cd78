// The event sink of the server link: each packet string the server delivers
// becomes a packet record for the application's listener.
#pragma once

#include "comm/PacketListener.h"
#include "platform/com/OutsideServer.h"

class CClientEventSinkPrimitive : public IServerEvents {
 public:
  explicit CClientEventSinkPrimitive(IClientEventSinkPrimitiveListener* listener) : m_listener(listener) {}
  // Dispatch id 1 of the server's event interface; the number is not used.
  void VarnetMessageReceived(LONG number, CPacketString* packet) override;
  void EventsLost(unsigned long count, const SYSTEMTIME& last) override;

 private:
  IClientEventSinkPrimitiveListener* m_listener;  // not owned
};
