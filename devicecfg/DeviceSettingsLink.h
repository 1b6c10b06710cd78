// What the device settings pages need of the running application: the one
// packet sender. The application installs it at start; tests install their
// own. Null when there is none: the pages then send nothing.
#pragma once

class CVarnetPacketSender;

CVarnetPacketSender* GetDeviceSettingsSender();
// Returns the previous one.
CVarnetPacketSender* SetDeviceSettingsSender(CVarnetPacketSender* sender);
