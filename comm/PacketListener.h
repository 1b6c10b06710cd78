// The interfaces through which received packets leave the links.
#pragma once

#include "comm/VarnetRawPacket.h"

// The one operation both links call with every received record (good and bad);
// the application implements it.
class IClientEventSinkPrimitiveListener {
 public:
  virtual ~IClientEventSinkPrimitiveListener() = default;
  virtual void OnRawPacket(VarnetRawPacket* packet) = 0;
  // Records a link received and could not keep, because they came faster
  // than they were taken: their count and the last one's receive time, told
  // in their place among the records.
  virtual void OnRecordsLost(unsigned long /*count*/, const SYSTEMTIME& /*last*/) {}
};
