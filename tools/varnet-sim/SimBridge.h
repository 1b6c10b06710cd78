// A simulated bridge: a device with two communication ports that takes a
// temporary pass filter per port in a parameter configure message (entity 2,
// parameter 2, indexes the port, the filter's bytes from byte 15) and is told
// to use it or to go back to its normal filter (parameter 3, byte 15 = 1 or
// 0). It answers identity queries like any device.
#pragma once

#include "tools/varnet-sim/SimDevice.h"

namespace varnetsim {

class SimBridge : public SimDevice {
 public:
  SimBridge(std::uint8_t code, std::uint16_t box) : SimDevice(code, box, true) {}

  std::vector<Bytes> Answer(const Bytes& packet) override;

  // Per port: the payload of the last temporary filter message (the filter
  // bytes and the zero bytes after them, up to the checksums), whether the
  // temporary filter is in use, and how often each was asked for.
  Bytes temporaryFilter[2];
  bool usingTemporary[2] = {false, false};
  int filtersTaken = 0;
  int useCommands = 0;
  int revertCommands = 0;
};

}  // namespace varnetsim
