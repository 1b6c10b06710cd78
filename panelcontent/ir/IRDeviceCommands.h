// The IR device (device code 172) as the program commands it: the 8-byte
// Varnet1 commands, the checks of the IR data in the project's copy of its
// EEPROM image, and EEPROM range reads and writes through the transfer
// queue. Everything here may run on a worker thread and waits there; none
// of it may be called on the user-interface thread except the builders that
// only queue a packet. The application's link (IRDeviceLink.h) provides the
// sender, the queue, the slots and the messages.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/base/Types.h"
#include "project/document/PacketSlots.h"

constexpr int kIRDeviceCode = 172;
constexpr int kIRDataMinLength = 170;  // an EEPROM image shorter than this has no IR data
constexpr int kIRCodeMaxRead = 1024;   // the longest learnt code the program reads
constexpr int kIRCodeBufferBytes = 980;  // the device's code buffer: 490 words

// The acknowledgement the device answers learn and transmit commands with.
constexpr BYTE kIRAcknowledge = 0xC2;

// Varnet1 carries boxes 0..255 only: a command for a higher box would reach
// the device at box & 0xFF. Says so and answers false for such a box.
bool CheckIRBox(int box);

// Fills the 8 bytes of an IR command (the checksum byte is left 0; the
// packet path completes it).
void BuildIRCommand(int box, BYTE b3, BYTE b4, BYTE b5, BYTE b6, BYTE packet[8]);

// The learn options of the start-learn command (bytes 4 and 5).
BYTE IRLearnOptions(bool dualCompare, bool disableSpecialCodes);
BYTE IRBufferOptions(bool buffer1, bool disableSpecialCodes);
// Byte 6 of transmit-from-buffer: the power type, plus 4 without carrier.
BYTE IRTransmitPower(int power, bool carrier);

// Sent straight through the packet sender; no reply is awaited.
bool IdentifyIRChannels(int deviceCode, int box);
bool SendEEAccessBegin(int deviceCode, int box);
bool SendEEAccessEnd(int deviceCode, int box);
// Queued as described custom packets on the transfer queue; the answer is
// the queue's. The device code never enters the packet (byte 1 is 172).
bool SendLearnMode(int deviceCode, int box);
bool SendTransmitMode(int deviceCode, int box);
bool SendStartLearn(int deviceCode, int box, bool dualCompare, bool disableSpecialCodes, bool buffer1);
bool SendTransmitFromDatabase(int deviceCode, int box, int componentNumber, int operationNumber, int sequenceCount);
bool SendTransmitFromBuffer(int deviceCode, int box, int channel, int power, bool carrier, int sequenceCount);

// The device's board-0 EEPROM image from the project, after the checks of
// its IR data; empty after the failing check's message.
std::vector<BYTE> GetIRVector(int deviceCode, int box);
// The start address of code buffer 0 or 1; 0 when the checks fail or the
// image names no buffer (an address below 170).
int GetIRBufferPointer(int deviceCode, int box, int buffer);

// Access to the device's EEPROM for one operation. Mode 2 (the IR
// operations) sends no bracket packets; mode 1 brackets the access with
// the begin and end packets.
class IREepromAccess {
 public:
  IREepromAccess(int deviceCode, int box, int accessMode);
  ~IREepromAccess();
  IREepromAccess(const IREepromAccess&) = delete;
  IREepromAccess& operator=(const IREepromAccess&) = delete;

  bool Begin();
  void End();
  bool IsOpen() const { return m_open; }
  int DeviceCode() const { return m_deviceCode; }
  int Box() const { return m_box; }
  int ReadFlags() const { return m_accessMode == 1 ? 4 : 8; }
  int WriteMode() const { return m_accessMode == 1 ? 20 : 24; }

 private:
  int m_deviceCode;
  int m_box;
  int m_accessMode;
  bool m_open = false;
  bool m_begun = false;
};

// Receives the block of one finished EEPROM range read from the
// application's slot and hands it over through its event.
class CTPDIRREADEERangeManager : public CTPNotifyREADEERange {
 public:
  CTPDIRREADEERangeManager();
  ~CTPDIRREADEERangeManager() override;
  CTPDIRREADEERangeManager(const CTPDIRREADEERangeManager&) = delete;
  CTPDIRREADEERangeManager& operator=(const CTPDIRREADEERangeManager&) = delete;

  void OnReadEERange(CFFile* block) override;
  // Forgets any block and makes the event non-signalled again.
  void Reset();
  // Waits at most ms for a block; the caller owns what it returns (null on
  // a time-out or when the event came without a block).
  CFFile* Wait(int ms);

 private:
  CEvent m_event{false, true};
  Mutex m_lock;  // the block, between the delivering thread and the worker
  CFFile* m_block = nullptr;
};

// Reads length bytes of the device's EEPROM from start into out.
bool ReadEERange(IREepromAccess& access, int start, int length, BYTE* out);
// Queues a write of length bytes to start .. start + length - 1, then lets
// the device settle; the answer is the queue's.
bool WriteEEBlock(IREepromAccess& access, int start, int length, const BYTE* data, const char* description);
// The code last learnt into the selected buffer; replaces code with it.
// When it fails without having said why, problem (if given) tells the reason.
bool ReadLearntCode(int deviceCode, int box, std::vector<BYTE>& code, CString* problem = nullptr);
// Writes code bytes into the device's EEPROM from start ("Writing IR Code").
bool WriteIRCode(int deviceCode, int box, int start, const BYTE* data, int length);
// Writes a code into the code buffer that starts at bufferStart: its length
// at bufferStart + 33 and its bytes from bufferStart + 35, in one write, so
// the device never sends a stale length. A code longer than the buffer, or
// one that would pass the end of the EEPROM, is refused with a message; so
// is a write the transfer queue does not take.
bool WriteIRCodeBuffer(int deviceCode, int box, int bufferStart, const std::vector<BYTE>& code);
