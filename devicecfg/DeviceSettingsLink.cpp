/*
 * Keeps the one sender pointer in an atomic, so it can be swapped while other threads read it; the
 * pointer is borrowed and not deleted here.
 */
#include "devicecfg/DeviceSettingsLink.h"

#include <atomic>

#include "comm/VarnetPacketSender.h"

namespace {
std::atomic<CVarnetPacketSender*> g_sender{nullptr};
}  // namespace

CVarnetPacketSender* GetDeviceSettingsSender() { return g_sender.load(); }

CVarnetPacketSender* SetDeviceSettingsSender(CVarnetPacketSender* sender) { return g_sender.exchange(sender); }

CString DeviceSettingsLinkProblem() {
  const CVarnetPacketSender* sender = GetDeviceSettingsSender();
  return sender ? sender->LinkProblem() : CString();
}
