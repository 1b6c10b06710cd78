// A simulated IR device on an in-process network, with the application's
// side played as the program plays it: the transfer queue polled on a timer,
// finished range reads handed to the range slot, every received packet
// offered to the listener slot first. The link makes the waits short.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/D2FTransferStack.h"
#include "comm/TransferClock.h"
#include "comm/VarnetPacketSender.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "project/FFile.h"
#include "project/TransferKeywords.h"
#include "project/document/PacketSlots.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tools/varnet-sim/SimIRDevice.h"

namespace ir_test {

using Bytes = std::vector<BYTE>;

// The application's slots, with the locks the application holds while it
// calls through them.
class TestSlots : public IPacketSlots {
 public:
  void SetPacketListener(CVarnetPacketListener* listener) override {
    std::lock_guard<std::mutex> g(m_listenerLock);
    m_listener = listener;
  }
  void SetReadEERangeNotifier(CTPNotifyREADEERange* notifier) override {
    std::lock_guard<std::mutex> g(m_rangeLock);
    m_range = notifier;
  }
  void SetOpenDialog(CTPOpenDialog*) override {}

  void OfferPacket(const BYTE* packet) {
    std::lock_guard<std::mutex> g(m_listenerLock);
    if (m_listener) m_listener->OnPacket(packet);
  }
  void OfferRange(CFFile* block) {
    std::lock_guard<std::mutex> g(m_rangeLock);
    if (m_range) {
      m_range->OnReadEERange(block);
    } else {
      ++lateBlocks;
      delete block;
    }
  }
  bool HasListener() {
    std::lock_guard<std::mutex> g(m_listenerLock);
    return m_listener != nullptr;
  }
  bool HasRangeNotifier() {
    std::lock_guard<std::mutex> g(m_rangeLock);
    return m_range != nullptr;
  }
  std::atomic<int> lateBlocks{0};

 private:
  std::mutex m_listenerLock;
  std::mutex m_rangeLock;
  CVarnetPacketListener* m_listener = nullptr;
  CTPNotifyREADEERange* m_range = nullptr;
};

// The devices answer on a delivery thread, as the serial dispatch thread
// hands packets on: listener slot first, then the transfer queue.
class IRNetwork : public IBaseVarnetPacketSender {
 public:
  explicit IRNetwork(TestSlots& packetSlots) : m_slots(packetSlots), m_thread([this] { Deliver(); }) {}
  ~IRNetwork() override {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  varnetsim::SimIRDevice& AddIR(std::uint16_t box) {
    std::lock_guard<std::mutex> g(m_lock);
    auto device = std::make_unique<varnetsim::SimIRDevice>(box);
    varnetsim::SimIRDevice& d = *device;
    m_devices.push_back(std::move(device));
    return d;
  }
  void SetQueue(CD2FTransferStack* stack) {
    std::lock_guard<std::mutex> g(m_sinkLock);
    m_stack = stack;
  }
  // Replies wait this long before they are delivered.
  void SetReplyDelay(int ms) { m_delayMs = ms; }
  template <typename F>
  auto Inspect(F f) {
    std::lock_guard<std::mutex> g(m_lock);
    return f();
  }
  // The Varnet1 IR commands sent so far (configure, learn and transmit).
  std::vector<Bytes> IRCommands() {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Bytes> out;
    for (const Bytes& p : m_sent) {
      if (p.size() == 8 && p[0] == 0x5C && p[1] == 172 && (p[3] == 0x01 || p[3] == 0xC0 || p[3] == 0xC1))
        out.push_back(p);
    }
    return out;
  }

  bool SendPacket(const BYTE* packet, int) override {
    const Bytes p = transfer_test::Complete(transfer_test::Cut(packet));
    std::lock_guard<std::mutex> g(m_lock);
    m_sent.push_back(p);
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_delayMs.load());
    for (auto& d : m_devices) {
      for (auto& r : d->Answer(p)) m_queue.push_back({due, Bytes(r.begin(), r.end())});
    }
    m_changed.notify_all();
    return true;
  }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    Bytes bytes;
  };
  void Deliver() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
      m_changed.wait(g, [&] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      Pending next = m_queue.front();
      if (std::chrono::steady_clock::now() < next.due) {
        m_changed.wait_until(g, next.due);
        continue;
      }
      m_queue.pop_front();
      g.unlock();
      BYTE record[128] = {};
      std::memcpy(record, next.bytes.data(), std::min<size_t>(next.bytes.size(), 128));
      m_slots.OfferPacket(record);
      {
        std::lock_guard<std::mutex> sink(m_sinkLock);
        if (m_stack) m_stack->OnPacket(1, record, nullptr);
      }
      g.lock();
    }
  }

  TestSlots& m_slots;
  std::mutex m_lock;
  std::mutex m_sinkLock;
  std::condition_variable m_changed;
  std::vector<std::unique_ptr<varnetsim::SimIRDevice>> m_devices;
  std::deque<Pending> m_queue;
  std::vector<Bytes> m_sent;
  CD2FTransferStack* m_stack = nullptr;
  std::atomic<int> m_delayMs{0};
  bool m_stop = false;
  std::thread m_thread;
};

// The application's link: its queue polled every few milliseconds with the
// finished range reads handed to the range slot, short waits, the messages
// recorded instead of shown.
class TestLink : public IIRDeviceLink {
 public:
  TestLink() : network(packetSlots) {
    queue = std::make_unique<CD2FTransferStack>(nullptr, &network);
    queue->GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(0.05, 2));
    queue->SetRetryDelay(100);
    queue->SetRetries(3);
    network.SetQueue(queue.get());
    m_previous = SetIRDeviceLink(this);
    m_poll = std::thread([this] { Poll(); });
  }
  ~TestLink() override {
    m_stop = true;
    m_poll.join();
    SetIRDeviceLink(m_previous);
    network.SetQueue(nullptr);
    queue.reset();
  }
  TestLink(const TestLink&) = delete;
  TestLink& operator=(const TestLink&) = delete;

  IBaseVarnetPacketSender* Sender() override { return withSender ? &network : nullptr; }
  CD2FTransferStack* TransferQueue() override { return withQueue ? queue.get() : nullptr; }
  IPacketSlots* Slots() override { return &packetSlots; }
  IRSettings Settings() override { return settings; }
  EepromImageCopy EepromImage(int deviceCode, int box) override {
    if (imageOverride) return *imageOverride;
    EepromImageCopy copy;
    network.Inspect([&] {
      (void)deviceCode;
      (void)box;
      if (device) {
        copy.present = true;
        copy.data = device->eeprom[0];
      }
      return 0;
    });
    return copy;
  }
  void ShowError(const CString& text) override {
    std::lock_guard<std::mutex> g(m_messagesLock);
    m_messages.emplace_back(text.GetString());
  }
  IRWaits Waits() override { return waits; }
  void Sleep(int ms) override { slept += ms; }
  void ShowStatus(const CString& text) override {
    std::lock_guard<std::mutex> g(m_messagesLock);
    m_statuses.emplace_back(text.GetString());
  }

  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> g(m_messagesLock);
    return m_messages;
  }
  // The status bar's lines, oldest first.
  std::vector<std::string> Statuses() {
    std::lock_guard<std::mutex> g(m_messagesLock);
    return m_statuses;
  }
  std::string LastStatus() {
    std::lock_guard<std::mutex> g(m_messagesLock);
    return m_statuses.empty() ? std::string() : m_statuses.back();
  }

  TestSlots packetSlots;
  IRNetwork network;
  std::unique_ptr<CD2FTransferStack> queue;
  varnetsim::SimIRDevice* device = nullptr;  // whose EEPROM the project holds
  std::unique_ptr<EepromImageCopy> imageOverride;
  IRSettings settings;
  // Generous waits: a loaded machine may take seconds; the tests that
  // wait for a time-out set short ones of their own.
  IRWaits waits{10000, 0, 10000, 10000, 10000};
  std::atomic<int> slept{0};
  std::atomic<bool> withSender{true};
  std::atomic<bool> withQueue{true};
  std::atomic<bool> holdRanges{false};      // finished range reads wait until released
  std::atomic<bool> truncateRanges{false};  // finished range reads lose their last byte

 private:
  void Poll() {
    while (!m_stop) {
      int progress = 0;
      queue->OnPacket(0, nullptr, &progress);
      for (int n = queue->GetFinishedCount(); n > 0; n = queue->GetFinishedCount()) {
        CFFile* finished = queue->GetFinishedFile(n - 1, true);
        if (finished && finished->GetName() == kKeywordReadEERange) {
          if (truncateRanges && finished->GetDataLength() > 0) {
            const Bytes data(finished->Data().begin(), finished->Data().begin() + finished->GetDataLength() - 1);
            finished->SetData(data.data(), static_cast<DWORD>(data.size()));
          }
          std::lock_guard<std::mutex> g(m_heldLock);
          m_held.push_back(finished);
        } else {
          delete finished;
        }
      }
      if (!holdRanges) {
        std::vector<CFFile*> held;
        {
          std::lock_guard<std::mutex> g(m_heldLock);
          held.swap(m_held);
        }
        for (CFFile* f : held) packetSlots.OfferRange(f);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::lock_guard<std::mutex> g(m_heldLock);
    for (CFFile* f : m_held) delete f;
  }

  IIRDeviceLink* m_previous = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_poll;
  std::mutex m_heldLock;
  std::vector<CFFile*> m_held;
  std::mutex m_messagesLock;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_statuses;
};

}  // namespace ir_test
