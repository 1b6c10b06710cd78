// What the IR device conversations need of the running application: its
// packet sender and transfer queue, its packet slots, the IR settings, a copy
// of a device's EEPROM image, a way to tell the user, and the waits. The
// application installs its link at start; tests install their own.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/base/Types.h"
#include "platform/base/String.h"

class IBaseVarnetPacketSender;
class CD2FTransferStack;
class IPacketSlots;

// The DIRSettings values the commands take their options from.
struct IRSettings {
  int learnBufferSelect = 0;
  int learnDualCompare = 0;
  int learnDisableSpecialCodes = 0;
  int testSeqCount = 1;
  int testPowerLevel = 1;
  int testUseCarrier = 1;
};

// The fixed waits of the conversations, in milliseconds.
struct IRWaits {
  int rangeRead = 10000;     // an EEPROM range read
  int writeSettle = 3000;    // after every EEPROM range write
  int learnAck = 10000;      // the learn acknowledgement
  int playAck = 11000;       // the play acknowledgement
  int transmitAck = 10000;   // each test transmission
};

// What the project holds as a device's board-0 EEPROM image.
struct EepromImageCopy {
  bool present = false;      // the project has an image of board 0
  std::vector<BYTE> data;    // empty: not yet read from the device
};

class IIRDeviceLink {
 public:
  virtual ~IIRDeviceLink() = default;
  // Null when the application has none. Both are safe to use from a worker
  // thread: the queue serialises its requests, the sender its packets.
  virtual IBaseVarnetPacketSender* Sender() = 0;
  virtual CD2FTransferStack* TransferQueue() = 0;
  virtual IPacketSlots* Slots() = 0;
  virtual IRSettings Settings() = 0;
  // A copy taken on the user-interface thread, so that a worker never reads
  // the project while the user edits it.
  virtual EepromImageCopy EepromImage(int deviceCode, int box) = 0;
  // A message box with the error icon, owned by the main window; callable
  // from any thread holding no lock, returns when the user has answered it
  // (a worker's box is shown by the user-interface thread: MessageBox).
  virtual void ShowError(const CString& text) = 0;
  // Runs call on the user-interface thread and returns when it has run (at
  // once there); a worker changes its dialog's controls this way, never
  // showing a box inside the call (MessageBox hands a worker's box to the
  // user-interface thread itself). False when it could not run.
  virtual bool RunOnUiThread(const std::function<void()>& call) {
    call();
    return true;
  }
  virtual IRWaits Waits() { return IRWaits(); }
  virtual void Sleep(int ms);
  // The status bar's line saying how an operation ended; callable from any
  // thread. Without a main window nobody is told.
  virtual void ShowStatus(const CString& text) { (void)text; }
  // The device as messages and the status bar name it ("IR Device Box 1").
  virtual CString DeviceName(int deviceCode, int box);
};

// A device as the IR code names it where no link names it: its type's name, or its code and box.
CString IRDeviceName(int deviceCode, int box);

// The installed link; null before the application installs one.
IIRDeviceLink* GetIRDeviceLink();
// Installs link (null removes it) and returns the one it replaced.
IIRDeviceLink* SetIRDeviceLink(IIRDeviceLink* link);
