/*
 * Keeps one process-wide function that finds the packet sender and calls it afresh for each send,
 * so no sender pointer is cached here. Both send functions go through WithMode, which gets the
 * sender, sets the mode and runs the lambda on it. Without a sender the send answers false and
 * nothing goes out.
 */
#include "panelcontent/dmx/ui/DMXPreview.h"

#include <algorithm>
#include <utility>

#include "comm/VarnetPacketSender.h"

namespace {

DMXSenderSource& Source() {
  static DMXSenderSource source;
  return source;
}

// Runs send with the sender's Varnet2 mode set to varnet2, and puts the mode back.
template <typename Send>
bool WithMode(bool varnet2, Send send) {
  IBaseVarnetPacketSender* sender = GetDMXSender();
  if (!sender) return false;
  // CVarnet2ModeScope is built from the concrete class, hence the cast; the scope lives until send
  // has returned.
  if (auto* full = dynamic_cast<CVarnetPacketSender*>(sender)) {
    CVarnet2ModeScope scope(full, varnet2);
    return send(full);
  }
  sender->SetVarnet2Mode(varnet2);
  return send(sender);
}

}  // namespace

DMXSenderSource SetDMXSenderSource(DMXSenderSource source) { return std::exchange(Source(), std::move(source)); }

IBaseVarnetPacketSender* GetDMXSender() { return Source() ? Source()() : nullptr; }

bool SendDMXChannelLevel(int deviceCode, int box, int channel, int level, bool varnet2) {
  const int held = std::clamp(level, 0, 255);
  return WithMode(varnet2, [&](IBaseVarnetPacketSender* sender) {
    return sender->SetPhysicalChannelLevel(deviceCode, box, channel, held, 2);
  });
}

bool SendDMXPreset(int area, int fade, int preset, bool varnet2) {
  return WithMode(varnet2, [&](IBaseVarnetPacketSender* sender) { return sender->SelectPreset(area, fade, 255, preset); });
}
