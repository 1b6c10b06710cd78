// The simulated devices behind the communications server: every packet a
// client sends is offered to the devices (with the same random damage as on
// the serial bus), and their answers are delivered to the clients.
#pragma once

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
  void Inspect(const std::function<void()>& f) const;
  std::vector<Bytes> Received() const;
  CommsServer& Server() { return *m_server; }

 private:
  void OnPacket(const Bytes& packet);
  bool Damage(Bytes& packet);

  std::unique_ptr<CommsServer> m_server;
  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<SimDevice>> m_devices;
  std::vector<Bytes> m_received;
  RandomFaults m_random;
  std::mt19937 m_rng{1};
};

}  // namespace varnetsim
