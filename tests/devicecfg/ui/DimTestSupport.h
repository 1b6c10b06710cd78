// A simulated network behind a pseudo-terminal, opened by the program's own
// serial link and packet sender, with the application's side played as the
// program plays it: every good packet the link receives is handed to the
// settings controller on the user-interface thread (here: whenever the test
// pumps, and in a script's modal loop before each message it takes, as the
// program's hand-on is served before any of them). The settings live in a
// temporary profile.
#pragma once

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/PacketListener.h"
#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "platform/base/MessageBox.h"
#include "platform/framework/Wnd.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "project/DeviceData.h"
#include "project/OptKRN.h"
#include "project/document/KestruneDoc.h"
#include "project/document/PacketSlots.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimDimmer.h"

namespace dim_test {

using Bytes = std::vector<std::uint8_t>;

class Inbox : public IClientEventSinkPrimitiveListener {
 public:
  void OnRawPacket(VarnetRawPacket* p) override {
    if (!p || p->flags != kPacketReceived) return;
    std::lock_guard<std::mutex> g(m_lock);
    m_packets.emplace_back(p->bytes, p->bytes + sizeof p->bytes);
  }
  // Hands what arrived to the sink, on the calling (user-interface) thread.
  int Deliver(CDevicePacketSink* sink) {
    std::deque<Bytes> packets;
    {
      std::lock_guard<std::mutex> g(m_lock);
      packets.swap(m_packets);
    }
    for (const Bytes& p : packets)
      if (sink) sink->OnPacket(p.data());
    return static_cast<int>(packets.size());
  }

 private:
  std::mutex m_lock;
  std::deque<Bytes> m_packets;
};

class Network {
 public:
  explicit Network(int stepMs = 100) {
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_profile.WriteProfileInt("Options", "SerialPort", 1);
    m_profile.WriteProfileInt("Options", "Baud", 57600);
    m_profile.WriteProfileInt("Options", "BoxNumber", 0x0102);
    m_profile.WriteProfileInt("Options", "TxMsgDelay", 2);
    options.SetRetryDelay(stepMs);
    options.SetOptReqestDeviceSettings(true);
    m_previousOptions = GetAppOptions();
    SetAppOptions(&options);
    bus.SetAutoPcNodeQuery(false);
  }
  ~Network() {
    SetDeviceSettingsSender(m_previousSender);
    sender.reset();
    varnet.reset();
    bus.Stop();
    unsetenv("KESTRUNE_COM1");
    SetAppOptions(m_previousOptions);
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  varnetsim::SimDimmer& AddDimmer(std::uint8_t code, std::uint16_t box, int channels) {
    auto device = std::make_unique<varnetsim::SimDimmer>(code, box, channels);
    varnetsim::SimDimmer& d = *device;
    bus.AddDevice(std::move(device));
    return d;
  }
  // Starts the network and opens the program's link to it.
  bool Open() {
    if (!bus.IsValid()) return false;
    bus.Start();
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    varnet = std::make_unique<CVarnet>(&inbox);
    sender = std::make_unique<CVarnetPacketSender>(nullptr, nullptr, 0, varnet.get());
    m_previousSender = SetDeviceSettingsSender(sender.get());
    return true;
  }
  // Reads a simulated device's state with the network held still.
  template <typename F>
  auto Inspect(F f) {
    decltype(f()) result{};
    bus.Inspect([&] { result = f(); });
    return result;
  }
  // The received packets of the bus that match.
  int CountReceived(const std::function<bool(const Bytes&)>& match) {
    int n = 0;
    for (const Bytes& p : bus.Received())
      if (match(p)) ++n;
    return n;
  }

  COptKRN options;
  varnetsim::SimBus bus;
  Inbox inbox;
  std::unique_ptr<CVarnet> varnet;
  std::unique_ptr<CVarnetPacketSender> sender;

 private:
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  COptKRN* m_previousOptions = nullptr;
  CVarnetPacketSender* m_previousSender = nullptr;
};

// A project with devices (and optionally their main-board EEPROM images).
inline CDeviceData* AddProjectDevice(CKestruneDoc& doc, int code, int box, const std::vector<BYTE>& image = {}) {
  auto* device = new CDeviceData;
  device->SetDevice(code, box, 1);
  if (!doc.Devices().Add(device)) {
    delete device;
    return nullptr;
  }
  if (!image.empty()) {
    auto* file = new CFFile;
    file->SetName("readee");
    file->SetDevice(code, box);
    file->SetData(image.data(), static_cast<DWORD>(image.size()));
    device->AddEepromFile(file);
  }
  return device;
}

// Drives a modal sheet from its idle loop: the packets that arrived are
// handed to the controller, then the current step acts once its condition
// holds. A step that waits too long fails the script and closes the sheet.
// While the script lives, the packets that arrived are also handed on before
// every message of the modal loop: the program's link hands each packet on
// with a message sent to the user-interface thread, which is served before a
// due timer, so a sheet's reply check never sees a reply left unread because
// the thread was busy (on a loaded machine, for longer than the reply wait).
struct Step {
  const char* name;
  std::function<bool()> ready;
  std::function<void()> act;
};

class Script {
 public:
  Script(Inbox& inbox, CDevicePacketSink* sink, std::vector<Step> steps, int stepTimeoutMs = 30000)
      : m_inbox(inbox), m_sink(sink), m_steps(std::move(steps)), m_timeout(stepTimeoutMs) {
    if (t_current) return;  // a script run inside another's loop: the outer one hands on
    t_current = this;
    m_filter = ::SetWindowsHookEx(WH_MSGFILTER, &Script::HandOnFirst, nullptr, ::GetCurrentThreadId());
  }
  ~Script() {
    if (t_current != this) return;
    if (m_filter) ::UnhookWindowsHookEx(m_filter);
    t_current = nullptr;
  }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  // Called by the idle hook with the sheet's window.
  void Tick(CWnd* sheet) {
    m_inbox.Deliver(m_sink);
    if (m_next >= m_steps.size()) return;
    const auto now = std::chrono::steady_clock::now();
    if (!m_started) {
      m_started = true;
      m_since = now;
    }
    Step& step = m_steps[m_next];
    if (!step.ready || step.ready()) {
      ++m_next;
      m_since = now;
      if (step.act) step.act();
      return;
    }
    if (now - m_since > std::chrono::milliseconds(m_timeout)) {
      failed = step.name;
      m_next = m_steps.size();
      sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool Finished() const { return m_next >= m_steps.size(); }
  std::string failed;

 private:
  static LRESULT HandOnFirst(int code, WPARAM wParam, LPARAM lParam) {
    Script* script = t_current;
    if (!script) return 0;
    script->m_inbox.Deliver(script->m_sink);
    return ::CallNextHookEx(script->m_filter, code, wParam, lParam);
  }

  static inline thread_local Script* t_current = nullptr;
  Inbox& m_inbox;
  CDevicePacketSink* m_sink;
  std::vector<Step> m_steps;
  int m_timeout;
  size_t m_next = 0;
  bool m_started = false;
  std::chrono::steady_clock::time_point m_since;
  HHOOK m_filter = nullptr;
};

}  // namespace dim_test
