// A simulated Varnet network behind a pseudo-terminal. The program opens the
// slave side as its serial port; the bus owns the master side, cuts what the
// program sends into packets as a device's receiver would, lets every
// simulated device answer what is addressed to it, and can be told to send
// anything itself: the PC-node query, raw bytes with gaps, damaged packets.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/varnet-sim/SimDevice.h"

namespace varnetsim {

// What the bus does wrong on purpose to the next replies its devices send.
struct FaultPlan {
  int dropReplies = 0;      // the next N replies are not sent
  int corruptReplies = 0;   // the next N replies go out with a wrong last byte
  int cutReplies = 0;       // the next N replies lose their second half
  int strayBeforeReplies = 0;  // the next N replies are preceded by a byte that starts no packet
  int replyDelayMs = 0;     // every reply waits this long before it is sent
};

// Random damage on the wire in both directions: each packet, from the program
// or from a device, is lost or has one byte changed with these chances.
struct RandomFaults {
  double loss = 0;
  double corruption = 0;
  unsigned seed = 1;
};

class SimBus {
 public:
  SimBus();
  ~SimBus();
  SimBus(const SimBus&) = delete;
  SimBus& operator=(const SimBus&) = delete;

  // The path the program opens (give it as KESTRUNE_COMn).
  const std::string& SlavePath() const { return m_slavePath; }
  bool IsValid() const { return m_master >= 0; }

  SimDevice& AddDevice(std::uint8_t code, std::uint16_t box, bool varnet2 = true);
  void AddDevice(std::unique_ptr<SimDevice> device);

  void Start();
  void Stop();

  // After the program's own sign-on (5C D6 01 00 ...) the network queries the
  // PC node once, as a real network master does. On by default.
  void SetAutoPcNodeQuery(bool on) { m_autoQuery = on; }
  void SendPcNodeQuery();
  // The network is switched on with the program that joins it: after the
  // program's sign-on every device signs on. On by default.
  void SetSignOnAtJoin(bool on) { m_signOnAtJoin = on; }
  // Switches the devices with that code and box off and on (every device
  // when code is 0); each signs on. Returns how many devices were cycled.
  int PowerCycle(std::uint8_t code = 0, std::uint16_t box = 0);

  // Paces what the bus writes as a line at this rate would (0: as fast as the
  // pseudo-terminal takes it).
  void SetLineRate(unsigned baud) { m_lineRate = baud; }
  void SetFaults(const FaultPlan& plan);
  void SetRandomFaults(const RandomFaults& faults);
  // Packets lost and damaged by the random faults so far.
  std::size_t RandomLosses() const;
  std::size_t RandomCorruptions() const;

  // Writes bytes in one go (paced by the line rate).
  void Send(const Bytes& bytes);
  // Writes bytes one at a time with a gap after each.
  void SendWithGaps(const Bytes& bytes, int gapMs);

  // Runs f with the devices held still (the bus thread answers under the same lock).
  void Inspect(const std::function<void()>& f) const {
    std::lock_guard<std::mutex> guard(m_lock);
    f();
  }

  // Every whole packet the program sent, in order, and bytes that started none.
  std::vector<Bytes> Received() const;
  // Whether every packet received is kept for Received and WaitForReceived
  // (the default); a network that runs for days is better off without.
  void KeepReceived(bool keep) { m_keepReceived = keep; }
  std::size_t JunkCount() const;
  // Whether a write of the bus is waiting for room on the line: the program
  // does not read what the devices send, and the bus takes nothing meanwhile.
  bool IsWaitingForLine() const { return m_waitingForLine; }
  // Waits until a packet the program sent matches; the first match is returned in *out.
  bool WaitForReceived(const std::function<bool(const Bytes&)>& match, int timeoutMs, Bytes* out = nullptr);

  // Called on the bus thread for every packet received and every packet sent by a device.
  std::function<void(const Bytes& packet)> onReceived;
  std::function<void(const Bytes& packet)> onReplied;

 private:
  void ReaderLoop();
  void Dispatch(const Bytes& packet);
  void SendReply(Bytes reply);
  void WriteAll(const std::uint8_t* data, std::size_t count);

  int m_master = -1;
  int m_slave = -1;  // held open so the master never sees the line drop between opens
  int m_stopPipe[2] = {-1, -1};
  std::string m_slavePath;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_autoQuery{true};
  std::atomic<bool> m_signOnAtJoin{true};
  std::atomic<bool> m_keepReceived{true};
  std::atomic<unsigned> m_lineRate{0};
  std::atomic<bool> m_waitingForLine{false};
  std::mutex m_writeLock;
  std::vector<std::unique_ptr<SimDevice>> m_devices;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Bytes> m_received;
  std::size_t m_junk = 0;
  FaultPlan m_faults;
  // Applies the random faults to one packet; false when it is lost.
  bool Damage(Bytes& packet);
  RandomFaults m_random;
  std::mt19937 m_rng{1};
  std::size_t m_losses = 0;
  std::size_t m_corruptions = 0;
};

}  // namespace varnetsim
