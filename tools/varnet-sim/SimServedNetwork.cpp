/*
 * Client packets pass through random damage to every device, and the devices' answers pass through
 * it again on their way back to the clients. The devices, the random generator and the record of
 * packets are shared under m_lock. Replies are collected under the lock but delivered after it is
 * released, so the delivery callbacks can use Received or Inspect.
 */
#include "tools/varnet-sim/SimServedNetwork.h"

namespace varnetsim {

SimServedNetwork::SimServedNetwork(std::string socketPath)
    : m_server(std::make_unique<CommsServer>(std::move(socketPath))) {
  m_server->SetPacketHandler([this](int, const std::vector<std::uint8_t>& packet) { OnPacket(packet); });
  m_server->SetAdviseHandler([this](int) { OnJoin(); });
}

SimServedNetwork::~SimServedNetwork() {
  // The handlers use members that are destroyed before m_server, which is declared first, so the
  // server has to stop here.
  Stop();
}

void SimServedNetwork::AddDevice(std::unique_ptr<SimDevice> device) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_devices.push_back(std::move(device));
}

bool SimServedNetwork::Start(std::string* error) {
  return m_server->Start(error);
}

void SimServedNetwork::Stop() {
  m_server->Stop();
}

void SimServedNetwork::SetRandomFaults(const RandomFaults& faults) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_random = faults;
  m_rng.seed(faults.seed);
}

void SimServedNetwork::Inspect(const std::function<void()>& f) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Runs with the lock held: f must not call a method that takes it again, such as PowerCycle or
  // Received.
  f();
}

std::vector<Bytes> SimServedNetwork::Received() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_received;
}

// Returns false for a lost packet. The caller must hold m_lock, since the random generator is
// shared.
bool SimServedNetwork::Damage(Bytes& packet) {
  if (m_random.loss <= 0 && m_random.corruption <= 0) return true;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (chance(m_rng) < m_random.loss) return false;
  if (!packet.empty() && chance(m_rng) < m_random.corruption) {
    std::uniform_int_distribution<std::size_t> at(0, packet.size() - 1);
    // Zero is left out because XOR with it would change nothing; 0x5C with 1 becomes 0x5D.
    std::uniform_int_distribution<int> flip(1, 255);
    packet[at(m_rng)] ^= static_cast<std::uint8_t>(flip(m_rng));
  }
  return true;
}

void SimServedNetwork::DeliverAll(std::vector<Bytes> packets) {
  std::vector<Bytes> heard;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (Bytes& p : packets) {
      if (Damage(p)) heard.push_back(std::move(p));
    }
  }
  for (const Bytes& p : heard) {
    if (onDelivered) onDelivered(p);
    m_server->Deliver(p.data(), p.size());
  }
}

void SimServedNetwork::OnJoin() {
  if (!m_signOnAtJoin) return;
  std::vector<Bytes> signOns;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& device : m_devices) {
      for (Bytes& s : device->SignOn(false)) signOns.push_back(std::move(s));
    }
  }
  DeliverAll(std::move(signOns));
}

int SimServedNetwork::PowerCycle(std::uint8_t code, std::uint16_t box) {
  std::vector<Bytes> signOns;
  int cycled = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    cycled = PowerCycleDevices(m_devices, code, box, &signOns);
  }
  DeliverAll(std::move(signOns));
  return cycled;
}

void SimServedNetwork::OnPacket(const Bytes& packet) {
  if (onReceived) onReceived(packet);
  std::vector<Bytes> replies;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept before the damage, so Received shows what the client sent and not what the devices
    // heard.
    if (m_keepReceived) m_received.push_back(packet);
    Bytes heard = packet;
    // One draw serves all devices: a lost request reaches none of them, while each reply below has
    // its own chance.
    if (!Damage(heard)) return;
    for (auto& device : m_devices) {
      for (Bytes& r : device->Answer(heard)) {
        if (Damage(r)) replies.push_back(std::move(r));
      }
    }
  }
  for (const Bytes& r : replies) {
    if (onDelivered) onDelivered(r);
    m_server->Deliver(r.data(), r.size());
  }
}

}  // namespace varnetsim
