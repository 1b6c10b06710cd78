// The live preview of the scene editor: levels and preset recalls sent
// through the application's packet sender, in the Varnet2 or Varnet1 form
// that the page's own check box chooses for each send. The application
// installs where its sender is found; tests install their own.
#pragma once

#include <functional>

class IBaseVarnetPacketSender;

using DMXSenderSource = std::function<IBaseVarnetPacketSender*()>;
// Installs the source (empty removes it) and returns the one it replaced.
DMXSenderSource SetDMXSenderSource(DMXSenderSource source);
// The sender now; null when the application has none.
IBaseVarnetPacketSender* GetDMXSender();

// One channel's level to the panel. The level travels in one byte, so it is
// held to 0..255 first: a typed 300 is sent as 255, as it is stored.
bool SendDMXChannelLevel(int deviceCode, int box, int channel, int level, bool varnet2);
// Recalls a preset of an area (join 255).
bool SendDMXPreset(int area, int fade, int preset, bool varnet2);
