#include "panelcontent/ir/IRDeviceLink.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<IIRDeviceLink*> g_link{nullptr};
}  // namespace

void IIRDeviceLink::Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

IIRDeviceLink* GetIRDeviceLink() { return g_link.load(); }

IIRDeviceLink* SetIRDeviceLink(IIRDeviceLink* link) { return g_link.exchange(link); }
