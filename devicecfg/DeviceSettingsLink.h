// What the device settings pages need of the running application: the one
// packet sender. The application installs it at start; tests install their
// own. Null when there is none: the pages then send nothing.
#pragma once

#include "platform/base/String.h"

class CVarnetPacketSender;

CVarnetPacketSender* GetDeviceSettingsSender();
// Returns the previous one.
CVarnetPacketSender* SetDeviceSettingsSender(CVarnetPacketSender* sender);
// Why nothing the pages send reaches the network (the server lost or silent,
// the serial line gone), for a sentence; empty while the link works or when
// there is no sender. A device that did not answer is then not to blame.
CString DeviceSettingsLinkProblem();
