// A simulated device on the Varnet network: its address, the identity of each
// of its boards, and the answers it gives to the queries addressed to it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tools/varnet-sim/SimWire.h"

namespace varnetsim {

struct BoardIdentity {
  std::uint16_t version = 0x0100;  // high byte major, low byte minor
  std::uint16_t build = 1;
  std::uint16_t bootVersion = 0x0100;
  std::uint16_t bootBuild = 1;
  std::uint8_t hardwareId = 0;
  std::uint8_t rxCode = 31;  // the board receives packets of 4 * rxCode + 4 bytes
  std::uint8_t txCode = 31;
  std::uint8_t portId = 0;
  std::uint8_t slaveNumber = 0;
};

class SimDevice {
 public:
  SimDevice(std::uint8_t code, std::uint16_t box, bool varnet2 = true);
  virtual ~SimDevice() = default;

  std::uint8_t Code() const { return m_code; }
  std::uint16_t Box() const { return m_box; }
  bool SpeaksVarnet2() const { return m_varnet2; }

  BoardIdentity boards[5];
  std::uint32_t serialNumber = 0x00012345;
  std::uint32_t hardwareId = 0x00A1B2C3;
  bool bootLoaderReady = false;  // answers Varnet1 version requests as a waiting boot loader

  // True when the packet is a device message for this device.
  bool IsAddressed(const Bytes& packet) const;
  // The packets the device sends back (none when it does not answer).
  virtual std::vector<Bytes> Answer(const Bytes& packet);

  // What the device sends on its own when it starts: when it is switched on
  // (afterReset false) or comes back from a reset. A device whose box fits a
  // byte, and every Varnet1 device, sends the Varnet1 sign-on (5C code box 00,
  // version, byte 6 with bit 7 set after a reset); a Varnet2 device with a
  // larger box announces itself with the device reply of item 1 (item 0 after
  // a reset) to no one in particular. Nothing while its sign-on is disabled.
  virtual std::vector<Bytes> SignOn(bool afterReset);
  // Switched off and on again: the device starts afresh and signs on.
  virtual std::vector<Bytes> PowerCycle() { return SignOn(false); }
  // Whether the device signs on when it starts (a setting of the device).
  virtual bool SignOnEnabled() const { return signOnEnabled; }
  bool signOnEnabled = true;

 protected:
  // A device given a new box number answers there at once.
  void SetBox(std::uint16_t box) { m_box = box; }
  std::vector<Bytes> AnswerV2Query(const Bytes& packet);
  std::vector<Bytes> AnswerV1(const Bytes& packet);
  Bytes V2Reply(std::uint8_t opcode, const Bytes& request, const Bytes& body) const;

 private:
  std::uint8_t m_code;
  std::uint16_t m_box;
  bool m_varnet2;
};

// Switches off and on the devices of that code and box (code 0: all of them),
// adding what each says as it starts to signOns; returns how many there were.
inline int PowerCycleDevices(const std::vector<std::unique_ptr<SimDevice>>& devices, std::uint8_t code,
                             std::uint16_t box, std::vector<Bytes>* signOns) {
  int cycled = 0;
  for (const auto& device : devices) {
    if (code != 0 && (device->Code() != code || device->Box() != box)) continue;
    ++cycled;
    for (Bytes& s : device->PowerCycle()) signOns->push_back(std::move(s));
  }
  return cycled;
}

}  // namespace varnetsim
