// The simulated devices behind the communications server: every packet a
// client sends is offered to the devices (with the same random damage as on
// the serial bus), and their answers are delivered to the clients. The
// network is switched on with the program that joins it: when a client
// starts to take events, every device signs on.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDevice.h"
#include "tools/varnet-sim/server/CommsServer.h"

namespace varnetsim {

class SimServedNetwork {
 public:
  explicit SimServedNetwork(std::string socketPath);
  ~SimServedNetwork();
  SimServedNetwork(const SimServedNetwork&) = delete;
  SimServedNetwork& operator=(const SimServedNetwork&) = delete;

  void AddDevice(std::unique_ptr<SimDevice> device);
  bool Start(std::string* error = nullptr);
  void Stop();
  void SetRandomFaults(const RandomFaults& faults);
  void SetSignOnAtJoin(bool on) { m_signOnAtJoin = on; }
  // Switches the devices with that code and box off and on (every device
  // when code is 0); each signs on. Returns how many devices were cycled.
  int PowerCycle(std::uint8_t code = 0, std::uint16_t box = 0);
  void Inspect(const std::function<void()>& f) const;
  std::vector<Bytes> Received() const;
  // Whether every packet received is kept for Received (the default); a
  // network that runs for days is better off without.
  void KeepReceived(bool keep) { m_keepReceived = keep; }
  CommsServer& Server() { return *m_server; }

  // Called for every packet a device sends (answers and sign-ons), on the
  // server's thread; set before Start.
  std::function<void(const Bytes& packet)> onDelivered;
  // Called for every packet a client sends, on the server's thread; set before Start.
  std::function<void(const Bytes& packet)> onReceived;

 private:
  void OnPacket(const Bytes& packet);
  void OnJoin();
  void DeliverAll(std::vector<Bytes> packets);
  bool Damage(Bytes& packet);

  std::unique_ptr<CommsServer> m_server;
  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<SimDevice>> m_devices;
  std::vector<Bytes> m_received;
  RandomFaults m_random;
  std::atomic<bool> m_signOnAtJoin{true};
  std::atomic<bool> m_keepReceived{true};
  std::mt19937 m_rng{1};
};

}  // namespace varnetsim
