#include "devicecfg/DeviceSettingsLink.h"

#include <atomic>

namespace {
std::atomic<CVarnetPacketSender*> g_sender{nullptr};
}  // namespace

CVarnetPacketSender* GetDeviceSettingsSender() { return g_sender.load(); }

CVarnetPacketSender* SetDeviceSettingsSender(CVarnetPacketSender* sender) { return g_sender.exchange(sender); }
