// Any string the server delivers, and any packet buffer the program sends:
// the sink and the string builder never read or write out of bounds, and
// what reaches the listener is a whole, consistent record.
#include <cstdlib>
#include <cstring>

#include "comm/ClientEventSinkPrimitive.h"
#include "comm/SX32Connection.h"

namespace {

struct Checker : IClientEventSinkPrimitiveListener {
  void OnRawPacket(VarnetRawPacket* p) override {
    if (p->receivedCount > kVarnetMaxPacket || p->announcedLength != p->receivedCount) std::abort();
    if ((p->flags & kPacketReceived) == 0 && p->flags != (kPacketBad | kPacketBadChecksum)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CPacketString string;
  for (size_t i = 0; i + 1 < size; i += 2) string.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  Checker checker;
  CClientEventSinkPrimitive sink(&checker);
  sink.VarnetMessageReceived(0, &string);

  BYTE packet[kVarnetMaxPacket] = {};
  std::memcpy(packet, data, size < sizeof packet ? size : sizeof packet);
  CPacketString out;
  if (PacketToBstr(&out, packet, 0) && (out.size() < 9 || out.size() > 129)) std::abort();
  return 0;
}
