// Helpers of the transfer tests: a sender that records what the worker sends,
// an in-process network that lets simulated devices answer at once, a poll
// driver standing in for the application's 200 ms timer, and image builders.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "comm/D2FTransferStack.h"
#include "comm/TransferClock.h"
#include "comm/VarnetPacketSender.h"
#include "tools/varnet-sim/SimFlashDevice.h"

namespace transfer_test {

using Bytes = std::vector<BYTE>;

// The bytes of a packet as built (128-byte buffer cut to its length).
inline Bytes Cut(const BYTE* p) {
  size_t length = p[0] == 0xAC ? 4u * p[1] + 4u : 8u;
  if (length > 128) length = 128;
  return Bytes(p, p + length);
}

// Records every packet; answers nothing.
class RecordingSender : public IBaseVarnetPacketSender {
 public:
  bool SendPacket(const BYTE* packet, int lead) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_sent.push_back(Cut(packet));
    m_leads.push_back(lead);
    m_changed.notify_all();
    return true;
  }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}
  std::vector<Bytes> Sent() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sent;
  }
  bool WaitForCount(size_t count, int ms = 5000) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_sent.size() >= count; });
  }
  std::vector<int> Leads() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_leads;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Bytes> m_sent;
  std::vector<int> m_leads;
};

// Completes the checksums the way the sending path does.
inline Bytes Complete(Bytes p) {
  if (p[0] == 0xAC) {
    unsigned s = 0, t = 0;
    for (size_t i = 0; i + 2 < p.size(); ++i) {
      s = (s + p[i]) & 0xFF;
      t = (t + s) & 0xFF;
    }
    p[p.size() - 2] = static_cast<BYTE>(t);
    p[p.size() - 1] = static_cast<BYTE>(s);
  } else {
    unsigned sum = 0;
    for (size_t i = 0; i < 7; ++i) sum += p[i];
    p[7] = static_cast<BYTE>(0u - sum);
  }
  return p;
}

// Simulated devices answering in-process; replies reach the queue's packet
// input on a delivery thread, as the serial dispatch thread would hand them.
class DirectNetwork : public IBaseVarnetPacketSender {
 public:
  DirectNetwork() : m_thread([this] { Deliver(); }) {}
  ~DirectNetwork() override {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  varnetsim::SimFlashDevice& Add(std::uint8_t code, std::uint16_t box, bool varnet2 = true) {
    std::lock_guard<std::mutex> g(m_lock);
    m_devices.push_back(std::make_unique<varnetsim::SimFlashDevice>(code, box, varnet2));
    return *m_devices.back();
  }
  void SetSink(CD2FTransferStack* stack) {
    std::lock_guard<std::mutex> g(m_sinkLock);
    m_stack.store(stack);
  }
  void SetRandomFaults(double loss, double corruption, unsigned seed) {
    std::lock_guard<std::mutex> g(m_lock);
    m_loss = loss;
    m_corruption = corruption;
    m_rng.seed(seed);
  }
  // Runs f with the devices held still.
  void Inspect(const std::function<void()>& f) {
    std::lock_guard<std::mutex> g(m_lock);
    f();
  }
  std::vector<Bytes> Sent() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sent;
  }

  // Waits until every answer the devices gave has been handed to the stack
  // (at most the given time); true when nothing is left on the way.
  bool WaitDelivered(int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(ms),
                              [&] { return m_stop || (m_queue.empty() && !m_delivering); });
  }
  bool SendPacket(const BYTE* packet, int) override {
    Bytes p = Complete(Cut(packet));
    std::lock_guard<std::mutex> g(m_lock);
    m_sent.push_back(p);
    if (!Damage(p)) return true;
    for (auto& d : m_devices) {
      for (auto& r : d->Answer(p)) {
        Bytes reply(r.begin(), r.end());
        if (Damage(reply)) m_queue.push_back(reply);
      }
    }
    m_changed.notify_all();
    return true;
  }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}

 private:
  bool Damage(Bytes& p) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (m_loss > 0 && chance(m_rng) < m_loss) return false;
    if (m_corruption > 0 && chance(m_rng) < m_corruption) {
      std::uniform_int_distribution<size_t> at(0, p.size() - 1);
      p[at(m_rng)] ^= 0x5A;
    }
    return true;
  }
  // Packets with bad sums are dropped here, as both links drop them.
  static bool SumsOk(const Bytes& p) {
    if (p.empty()) return false;
    if (p[0] == 0xAC) {
      if (p.size() != 4u * p[1] + 4u) return false;
      return Complete(p) == p;
    }
    if (p.size() != 8) return false;
    unsigned sum = 0;
    for (BYTE b : p) sum += b;
    return (sum & 0xFF) == 0;
  }
  void Deliver() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
      m_changed.wait(g, [&] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      Bytes p = m_queue.front();
      m_queue.pop_front();
      m_delivering = true;
      g.unlock();
      BYTE record[128] = {};
      std::memcpy(record, p.data(), std::min<size_t>(p.size(), 128));
      {
        std::lock_guard<std::mutex> sink(m_sinkLock);
        CD2FTransferStack* stack = m_stack.load();
        if (stack && SumsOk(p)) stack->OnPacket(1, record, nullptr);
      }
      g.lock();
      m_delivering = false;
      m_changed.notify_all();
    }
  }

  std::mutex m_lock;
  std::mutex m_sinkLock;
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<varnetsim::SimFlashDevice>> m_devices;
  std::deque<Bytes> m_queue;
  std::vector<Bytes> m_sent;
  std::atomic<CD2FTransferStack*> m_stack{nullptr};
  bool m_stop = false;
  bool m_delivering = false;
  double m_loss = 0, m_corruption = 0;
  std::mt19937 m_rng{1};
  std::thread m_thread;
};

// The scaled clock, made independent of the machine's load: a wait for an
// answer times out only when the devices have nothing more on the way. On a
// busy machine the delivering thread may not have run within the scaled
// time; the answer it still holds then ends the wait, as it would have on an
// idle machine. A device that never answers still times out.
class DeliveredClock : public CScaledTransferClock {
 public:
  DeliveredClock(DirectNetwork& net, double scale, DWORD minimumMs)
      : CScaledTransferClock(scale, minimumMs), m_net(net) {}
  DWORD Wait(HANDLE stop, HANDLE kick, DWORD milliseconds) override {
    DWORD result = CScaledTransferClock::Wait(stop, kick, milliseconds);
    if (result != WAIT_TIMEOUT) return result;
    m_net.WaitDelivered(10000);
    HANDLE handles[2] = {stop, kick};
    return WaitForMultipleObjects(2, handles, FALSE, 0);
  }

 private:
  DirectNetwork& m_net;
};

// Calls the queue's poll every period on a thread of its own, as the
// application's timer does, until destroyed.
class PollDriver {
 public:
  PollDriver(CD2FTransferStack& stack, int periodMs)
      : m_stack(stack), m_period(periodMs), m_thread([this] { Loop(); }) {}
  ~PollDriver() {
    m_stop = true;
    m_thread.join();
  }
  int LastProgress() const { return m_progress.load(); }

 private:
  void Loop() {
    while (!m_stop) {
      int progress = -1;
      m_stack.OnPacket(0, nullptr, &progress);
      m_progress = progress;
      std::this_thread::sleep_for(std::chrono::milliseconds(m_period));
    }
  }
  CD2FTransferStack& m_stack;
  int m_period;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_progress{-1};
  std::thread m_thread;
};

// Waits until the queue has nothing pending and the worker is idle.
inline bool WaitIdle(CD2FTransferStack& stack, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (stack.GetPendingCount() == 0 && stack.GetTransfer()->GetBusyState() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Takes the finished file of that name for that device, or null.
inline std::unique_ptr<CFFile> TakeFinished(CD2FTransferStack& stack, const char* name, int code, int box) {
  for (int i = 0; i < stack.GetFinishedCount(); ++i) {
    CFFile* f = stack.GetFinishedFile(i, false);
    int c = -1, b = -1;
    f->GetDevice(&c, &b);
    if (f->GetName() == name && c == code && b == box)
      return std::unique_ptr<CFFile>(stack.GetFinishedFile(i, true));
  }
  return nullptr;
}

inline Bytes Pattern(size_t length, unsigned seed) {
  Bytes b(length);
  std::mt19937 rng(seed);
  for (auto& x : b) x = static_cast<BYTE>(rng());
  return b;
}

// A firmware image whose own header names a device code, version and build.
inline Bytes FirmwareImage(int deviceCode, int version, int build, size_t length = 700) {
  Bytes image = Pattern(length, static_cast<unsigned>(deviceCode * 7 + version));
  image[0] = 'B';
  image[1] = 2;
  image[34] = static_cast<BYTE>(deviceCode);
  image[35] = static_cast<BYTE>(version >> 8);
  image[36] = static_cast<BYTE>(version);
  image[54] = static_cast<BYTE>(build >> 8);
  image[55] = static_cast<BYTE>(build);
  return image;
}

inline std::unique_ptr<CFFile> MakeFile(const char* name, int code, int box, const Bytes& data,
                                        int board = 0) {
  auto f = std::make_unique<CFFile>();
  f->SetName(name);
  f->SetDevice(code, box);
  f->SetBoard(board);
  if (!data.empty()) f->SetData(data.data(), static_cast<DWORD>(data.size()));
  return f;
}

}  // namespace transfer_test
