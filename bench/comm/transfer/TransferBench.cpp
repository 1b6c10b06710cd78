// A file written to and read back from a simulated device over the serial
// link, against the protocol's own floor. A paced line between the program
// and the simulated bus carries the bytes of both directions no faster than a
// real line at the baud rate. Each exchange takes at least the longer of the
// hold of (length + 10) ms after each packet this system sends, and the line
// time of the packet and of the device's answer followed by the reader's
// quiet wait of 10 ms that must pass before the line is free again. The
// ratio shows what the engine and the link's threads add on top; the
// engine's own share, from a reply reaching the listener to the next packet
// handed to the sender, is shown on its own. Runs at 9600 and 115200 baud.
//
//   transfer_bench [--bytes N] [--baud B] [--quick]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "bench/comm/transfer/PacedLine.h"
#include "bench/support/BenchSupport.h"
#include "comm/D2FTransferStack.h"
#include "comm/Varnet.h"
#include "comm/VarnetPacketSender.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimFlashDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kQuietMs = 10;
double g_baud = 115200;

double LineMs(double bytes) {
  return bytes * 10.0 * 1000.0 / g_baud;
}
// One exchange: a packet of this system and the device's answer (0 for none).
double ExchangeMs(double sent, double answer) {
  return std::max(sent + 10.0, LineMs(sent) + LineMs(answer) + kQuietMs);
}

struct Listener : IClientEventSinkPrimitiveListener {
  std::mutex lock;
  CD2FTransferStack* stack = nullptr;
  Clock::time_point lastReply{};
  void OnRawPacket(VarnetRawPacket* p) override {
    std::lock_guard<std::mutex> g(lock);
    lastReply = Clock::now();
    if (stack && p->flags == kPacketReceived) stack->OnPacket(1, p->bytes, nullptr);
  }
};

// Forwards to the link and notes how long after the last reply each packet left the engine.
struct TimedSender : IBaseVarnetPacketSender {
  TimedSender(IBaseVarnetPacketSender& inner, Listener& listener) : inner(inner), listener(listener) {}
  bool SendPacket(const BYTE* packet, int lead) override {
    {
      std::lock_guard<std::mutex> g(listener.lock);
      double us = std::chrono::duration<double, std::micro>(Clock::now() - listener.lastReply).count();
      if (us < 20000) engineUs.push_back(us);
    }
    return inner.SendPacket(packet, lead);
  }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}
  IBaseVarnetPacketSender& inner;
  Listener& listener;
  std::vector<double> engineUs;
};

bool RunUntilIdle(CD2FTransferStack& stack, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    stack.OnPacket(0, nullptr, nullptr);
    if (stack.GetPendingCount() == 0 && stack.GetTransfer()->GetBusyState() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the application's timer
  }
  return false;
}

}  // namespace

// Writes and reads back one file at one rate; false when the file did not come back whole.
bool RunAtRate(double baud, size_t size) {
  g_baud = baud;
  varnetsim::SimBus bus;
  auto owned = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
  varnetsim::SimFlashDevice* device = owned.get();
  bus.AddDevice(std::move(owned));
  bus.Start();
  PacedLine line(bus.SlavePath(), static_cast<unsigned>(baud));
  if (!line.IsValid()) {
    std::fprintf(stderr, "no paced line\n");
    return false;
  }
  setenv("KESTRUNE_COM1", line.ProgramPath().c_str(), 1);
  Listener listener;
  CVarnet link(&listener);
  if (!link.IsPortOpen()) {
    std::fprintf(stderr, "port: %s\n", link.LastOpenError().GetString());
    return false;
  }
  CVarnetPacketSender linkSender(nullptr, nullptr, 0, &link);
  TimedSender sender(linkSender, listener);
  CD2FTransferStack stack(&link, &sender);
  stack.SetRetryDelay(400);  // the settings' defaults
  stack.SetRetries(6);
  {
    std::lock_guard<std::mutex> g(listener.lock);
    listener.stack = &stack;
  }

  std::vector<BYTE> data(size);
  std::mt19937 rng(1);
  for (auto& b : data) b = static_cast<BYTE>(rng());
  CFFile file;
  file.SetName("BENCH0000001");
  file.SetDevice(207, 2);
  file.SetData(data.data(), static_cast<DWORD>(size));

  const double blocks = static_cast<double>((size + 107) / 108);
  const double last = static_cast<double>(size - (static_cast<size_t>(blocks) - 1) * 108);
  // Open, blocks, close, reset: what must cross the line at the least.
  const double writeFloor =
      ExchangeMs(32, 20) + blocks * ExchangeMs(124, 16) + ExchangeMs(20, 20) + ExchangeMs(12, 20);
  const double readFloor = ExchangeMs(32, 20) + (blocks - 1) * ExchangeMs(16, 124) +
                           ExchangeMs(16, 16 + 4 * ((last + 3) / 4)) + ExchangeMs(20, 20) +
                           ExchangeMs(12, 20);

  size_t before = bus.Received().size();
  auto t0 = Clock::now();
  stack.RequestWrite(&file, 0);
  bool wrote = RunUntilIdle(stack, 3600);
  double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  size_t writePackets = bus.Received().size() - before;
  bool stored = false;
  bus.Inspect([&] { stored = device->files["BENCH0000001"] == data; });
  delete stack.GetFinishedFile(0, true);

  before = bus.Received().size();
  t0 = Clock::now();
  stack.RequestRead("BENCH0000001", 207, 2);
  bool read = RunUntilIdle(stack, 3600);
  double readMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  size_t readPackets = bus.Received().size() - before;
  std::unique_ptr<CFFile> back(stack.GetFinishedFile(0, true));
  bool same = back && back->Data() == data;

  // The 200 ms poll adds up to one period after the last reply: it is the
  // application's, so it is shown apart from the ratio.
  std::printf("file of %zu bytes at %.0f baud, %.0f blocks (load average %.1f)\n", size, baud, blocks,
              bench::LoadAverage());
  std::printf("write: %9.0f ms, floor %9.0f ms, ratio %.3f, %zu packets sent (%s)\n", writeMs, writeFloor,
              writeMs / writeFloor, writePackets, wrote && stored ? "stored byte for byte" : "FAILED");
  std::printf("read:  %9.0f ms, floor %9.0f ms, ratio %.3f, %zu packets sent (%s)\n", readMs, readFloor,
              readMs / readFloor, readPackets, read && same ? "identical" : "FAILED");
  std::vector<double> us = sender.engineUs;
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    std::printf("engine: reply to next packet median %.0f us, 99th percentile %.0f us over %zu exchanges\n",
                us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.size());
  }
  {
    std::lock_guard<std::mutex> g(listener.lock);
    listener.stack = nullptr;
  }
  const std::string at = " at " + std::to_string(static_cast<int>(baud)) + " baud, " + std::to_string(size) + " bytes";
  bench::TableRow("transfer write" + at + " / protocol floor", writeMs, writeFloor, "ms", ">= 1, near 1");
  bench::TableRow("transfer read" + at + " / protocol floor", readMs, readFloor, "ms", ">= 1, near 1");
  return wrote && stored && read && same;
}

int main(int argc, char** argv) {
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  std::vector<std::pair<double, size_t>> runs;
  if (const char* b = bench::FlagValue(argc, argv, "--baud")) {
    runs.emplace_back(std::atof(b), 8192);
  } else {
    runs = {{9600, quick ? 540 : 8192}, {115200, quick ? 540 : 32768}};
  }
  if (const char* n = bench::FlagValue(argc, argv, "--bytes"))
    for (auto& r : runs) r.second = static_cast<size_t>(std::atol(n));
  bool ok = true;
  for (const auto& [baud, size] : runs) ok = RunAtRate(baud, size) && ok;
  return ok ? 0 : 1;
}
