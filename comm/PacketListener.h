// The interfaces through which received packets leave the links.
#pragma once

#include "comm/VarnetRawPacket.h"

// The one operation both links call with every received record (good and bad);
// the application implements it.
class IClientEventSinkPrimitiveListener {
 public:
  virtual ~IClientEventSinkPrimitiveListener() = default;
  virtual void OnRawPacket(VarnetRawPacket* packet) = 0;
};
