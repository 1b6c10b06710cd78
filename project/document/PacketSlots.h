// The application's packet slots: one listener offered every good packet, one
// notifier given finished EEPROM range reads, one open dialog offered every
// good packet record. Owners fill a slot and empty it again; the application
// never deletes what a slot points to.
#pragma once

#include "platform/base/Types.h"

struct VarnetRawPacket;
class CFFile;

class CVarnetPacketListener {
 public:
  virtual ~CVarnetPacketListener() = default;
  // The bytes of every good received packet while installed.
  virtual void OnPacket(const BYTE* packet) = 0;
};

class CTPNotifyREADEERange {
 public:
  virtual ~CTPNotifyREADEERange() = default;
  // Takes ownership of the block.
  virtual void OnReadEERange(CFFile* block) = 0;
};

class CTPOpenDialog {
 public:
  CTPOpenDialog() = default;
  virtual ~CTPOpenDialog() = default;
  virtual void OnPacket(VarnetRawPacket* packet) { (void)packet; }
};

// What the settings controller and the serial-number dialog of the device
// configuration take from the fan-out, on the user-interface thread.
class CDevicePacketSink {
 public:
  virtual ~CDevicePacketSink() = default;
  virtual void OnPacket(const BYTE* packet) = 0;
};

// The slots as the application offers them. The last caller wins; null
// empties a slot. Each slot has its own lock, held while the application
// calls through it, so an owner that empties its slot can go away safely.
class IPacketSlots {
 public:
  virtual ~IPacketSlots() = default;
  virtual void SetPacketListener(CVarnetPacketListener* listener) = 0;
  virtual void SetReadEERangeNotifier(CTPNotifyREADEERange* notifier) = 0;
  virtual void SetOpenDialog(CTPOpenDialog* dialog) = 0;
};

// The running application's slots; null when there is no application.
IPacketSlots* GetPacketSlots();
