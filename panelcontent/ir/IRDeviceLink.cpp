/*
 * Keeps the one installed link in an atomic pointer, so threads can fetch or swap it without a
 * lock, and supplies the link's default wait and device naming.
 */
#include "panelcontent/ir/IRDeviceLink.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "project/DeviceTypeName.h"

namespace {
std::atomic<IIRDeviceLink*> g_link{nullptr};
}  // namespace

void IIRDeviceLink::Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

CString IIRDeviceLink::DeviceName(int deviceCode, int box) { return IRDeviceName(deviceCode, box); }

CString IRDeviceName(int deviceCode, int box) {
  const CString name = GetDeviceTypeNameString(deviceCode, 2, box);
  return name.IsEmpty() ? CString::Formatted("device %d Box %d", deviceCode, box) : name;
}

IIRDeviceLink* GetIRDeviceLink() { return g_link.load(); }

// The old pointer is handed back, not deleted.
IIRDeviceLink* SetIRDeviceLink(IIRDeviceLink* link) { return g_link.exchange(link); }
