/*
 * Commands the IR device through the application's link: short packets go straight to the sender
 * or onto the transfer queue, and EEPROM ranges are read and written through that queue. Buffer
 * addresses come from the project's copy of the image once GetIRVector has checked it, while
 * learnt codes are read from the device itself. A range read queues its request and then blocks on
 * an event until the slot delivers the block. Operations that find no link, sender or queue fail
 * by their return value.
 */
#include "panelcontent/ir/IRDeviceCommands.h"

#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "comm/D2FTransferStack.h"
#include "comm/VarnetPacketSender.h"
#include "comm/VarnetRawPacket.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "project/FFile.h"

namespace {

// Without a link the text is dropped, so callers must also report the failure through what they
// return.
void ShowError(const char* text) {
  if (IIRDeviceLink* link = GetIRDeviceLink()) link->ShowError(CString(text));
}

IBaseVarnetPacketSender* Sender() {
  IIRDeviceLink* link = GetIRDeviceLink();
  return link ? link->Sender() : nullptr;
}

CD2FTransferStack* Queue() {
  IIRDeviceLink* link = GetIRDeviceLink();
  return link ? link->TransferQueue() : nullptr;
}

bool SendDirect(int box, BYTE b3, BYTE b4, BYTE b5, BYTE b6) {
  IBaseVarnetPacketSender* sender = Sender();
  // BuildIRCommand keeps only the low byte of the box, so box 300 would reach box 44. Refusing it
  // here keeps the command away from another device.
  if (!sender || box < 0 || box > 255) return false;
  BYTE packet[kVarnetMaxPacket] = {};
  BuildIRCommand(box, b3, b4, b5, b6, packet);
  return sender->SendPacket(packet, 0);
}

bool SendQueued(int box, const char* description, BYTE b3, BYTE b4, BYTE b5, BYTE b6) {
  CD2FTransferStack* queue = Queue();
  if (!queue || box < 0 || box > 255) return false;
  BYTE packet[8] = {};
  BuildIRCommand(box, b3, b4, b5, b6, packet);
  return queue->RequestCustomPacket(kIRDeviceCode, box, description, packet);
}

// The high byte comes first: 0x01, 0x2C gives 300.
int BigEndian16(const BYTE* p) { return (p[0] << 8) | p[1]; }

// Empties the application's range slot when it goes, whatever way the read
// ends: once the slot is empty the application can no longer call into the
// manager, so the manager may go too.
class RangeSlotGuard {
 public:
  RangeSlotGuard(IPacketSlots* slots, CTPNotifyREADEERange* manager) : m_slots(slots) {
    if (m_slots) m_slots->SetReadEERangeNotifier(manager);
  }
  ~RangeSlotGuard() {
    if (m_slots) m_slots->SetReadEERangeNotifier(nullptr);
  }
  RangeSlotGuard(const RangeSlotGuard&) = delete;
  RangeSlotGuard& operator=(const RangeSlotGuard&) = delete;

 private:
  IPacketSlots* m_slots;
};

}  // namespace

bool CheckIRBox(int box) {
  if (box >= 0 && box <= 255) return true;
  CString text;
  text.Format(
      "Box %d cannot be reached by IR commands: they address boxes 0 to 255 only.\r\nNothing was sent to the "
      "device.",
      box);
  if (IIRDeviceLink* link = GetIRDeviceLink()) link->ShowError(text);
  return false;
}

void BuildIRCommand(int box, BYTE b3, BYTE b4, BYTE b5, BYTE b6, BYTE packet[8]) {
  packet[0] = 0x5C;
  packet[1] = static_cast<BYTE>(kIRDeviceCode);
  packet[2] = static_cast<BYTE>(box & 0xFF);
  packet[3] = b3;
  packet[4] = b4;
  packet[5] = b5;
  packet[6] = b6;
  packet[7] = 0;
}

// The two options use separate bits and combine freely: both together give 0x13.
BYTE IRLearnOptions(bool dualCompare, bool disableSpecialCodes) {
  return static_cast<BYTE>((dualCompare ? 0x10 : 0x00) | (disableSpecialCodes ? 0x03 : 0x00));
}

// Here too the bits are separate: buffer 1 with special codes disabled gives 0x82.
BYTE IRBufferOptions(bool buffer1, bool disableSpecialCodes) {
  return static_cast<BYTE>((buffer1 ? 0x02 : 0x00) | (disableSpecialCodes ? 0x80 : 0x00));
}

// Power 2 goes out as 2 with carrier and as 6 without.
BYTE IRTransmitPower(int power, bool carrier) { return static_cast<BYTE>(power + (carrier ? 0 : 4)); }

bool IdentifyIRChannels(int /*deviceCode*/, int box) { return SendDirect(box, 0x01, 0x33, 0x03, 0x00); }
// The begin and end packets differ only in byte 5, which is 1 to begin and 0 to end.
bool SendEEAccessBegin(int /*deviceCode*/, int box) { return SendDirect(box, 0x01, 0x01, 0x01, 0x00); }
bool SendEEAccessEnd(int /*deviceCode*/, int box) { return SendDirect(box, 0x01, 0x01, 0x00, 0x00); }

bool SendLearnMode(int /*deviceCode*/, int box) {
  return SendQueued(box, "Set To IR Learn Mode", 0x01, 0x33, 0x01, 0x00);
}

bool SendTransmitMode(int /*deviceCode*/, int box) {
  return SendQueued(box, "Set To IR Transmit Mode", 0x01, 0x33, 0x00, 0x00);
}

bool SendStartLearn(int /*deviceCode*/, int box, bool dualCompare, bool disableSpecialCodes, bool buffer1) {
  return SendQueued(box, "Start Learn IR code process", 0xC1, IRLearnOptions(dualCompare, disableSpecialCodes),
                    IRBufferOptions(buffer1, disableSpecialCodes), 0x10);
}

bool SendTransmitFromDatabase(int /*deviceCode*/, int box, int componentNumber, int operationNumber,
                              int sequenceCount) {
  // Each number is cut to its low byte, so 256 would go out as 0; callers must keep all three
  // within 0 to 255.
  return SendQueued(box, "Transmit IR code from Database", 0xC0, static_cast<BYTE>(componentNumber),
                    static_cast<BYTE>(operationNumber), static_cast<BYTE>(sequenceCount));
}

bool SendTransmitFromBuffer(int /*deviceCode*/, int box, int channel, int power, bool carrier, int sequenceCount) {
  return SendQueued(box, "Transmit IR code from Buffer", 0xC1, static_cast<BYTE>(channel),
                    static_cast<BYTE>(sequenceCount), IRTransmitPower(power, carrier));
}

std::vector<BYTE> GetIRVector(int deviceCode, int box) {
  IIRDeviceLink* link = GetIRDeviceLink();
  EepromImageCopy image = link ? link->EepromImage(deviceCode, box) : EepromImageCopy();
  if (!image.present) {
    ShowError("EEPROM file missing.");
    return {};
  }
  if (image.data.empty()) {
    ShowError("EEPROM file not yet uploaded.");
    return {};
  }
  // From here on the fixed offsets are valid: this function reads bytes 53 and 54, and
  // GetIRBufferPointer reads up to byte 149, without a check of their own.
  if (image.data.size() < static_cast<size_t>(kIRDataMinLength)) {
    ShowError("EEPROM data file appears to be invalid (length < 0x00AA).\r\nUnable to proceed.");
    return {};
  }
  if (BigEndian16(&image.data[53]) != 0x0080) {
    ShowError("IR data vector is incorrect.\r\nDevice needs to be factory-set before IR operations can be configured.");
    return {};
  }
  // A member of a local object is not moved by a plain return, so without std::move the whole
  // image would be copied once more.
  return std::move(image.data);
}

int GetIRBufferPointer(int deviceCode, int box, int buffer) {
  std::vector<BYTE> image = GetIRVector(deviceCode, box);
  if (image.empty()) return 0;
  // The image holds the address of buffer 1 at 148 and that of buffer 0 at 146; a buffer number
  // other than 1 selects buffer 0.
  const int start = BigEndian16(&image[buffer == 1 ? 148 : 146]);
  return start < kIRDataMinLength ? 0 : start;
}

// ---- EEPROM access ----------------------------------------------------------------------

IREepromAccess::IREepromAccess(int deviceCode, int box, int accessMode)
    : m_deviceCode(deviceCode), m_box(box), m_accessMode(accessMode == 1 ? 1 : 2) {}

// Closes the access on early returns as well, so a begin packet that was sent gets its end packet.
IREepromAccess::~IREepromAccess() { End(); }

bool IREepromAccess::Begin() {
  if (m_open) return true;
  // Mode 2 sends nothing, so it opens even without a link; a missing link shows only at the first
  // read or write.
  if (m_accessMode == 2) {
    m_open = true;
    return true;
  }
  // Reads and writes go through the queue, so without one the begin packet is not sent at all.
  if (!Queue()) return false;
  m_begun = SendEEAccessBegin(m_deviceCode, m_box);
  m_open = m_begun;
  return m_open;
}

void IREepromAccess::End() {
  // Depends on m_begun and not on m_open, because a mode 2 access has no bracket to close.
  // Clearing both flags makes a second End, such as the destructor's, do nothing.
  if (m_begun) SendEEAccessEnd(m_deviceCode, m_box);
  m_begun = false;
  m_open = false;
}

// ---- Range receiver ------------------------------------------------------------------------

CTPDIRREADEERangeManager::CTPDIRREADEERangeManager() = default;

// Frees a block that arrived but was not collected, for instance after a time-out.
CTPDIRREADEERangeManager::~CTPDIRREADEERangeManager() { delete m_block; }

// Takes ownership of the block. One that was not collected yet is deleted, so the latest wins. The
// event is signalled after the lock is released, so the woken worker need not wait for it.
void CTPDIRREADEERangeManager::OnReadEERange(CFFile* block) {
  {
    MutexLock guard(m_lock);
    delete m_block;
    m_block = block;
  }
  m_event.SetEvent();
}

void CTPDIRREADEERangeManager::Reset() {
  m_event.ResetEvent();
  MutexLock guard(m_lock);
  delete m_block;
  m_block = nullptr;
}

// A negative time counts as 0. Exchanging the pointer for null hands the block to the caller, so
// neither Reset nor the destructor deletes it a second time.
CFFile* CTPDIRREADEERangeManager::Wait(int ms) {
  if (!m_event.Lock(static_cast<DWORD>(ms < 0 ? 0 : ms))) return nullptr;
  MutexLock guard(m_lock);
  return std::exchange(m_block, nullptr);
}

// ---- Range reads and writes ---------------------------------------------------------------------

bool ReadEERange(IREepromAccess& access, int start, int length, BYTE* out) {
  // A length of 0 is allowed, and out may then be null.
  if (!access.IsOpen() || start < 0 || length < 0 || (length > 0 && !out)) return false;
  IIRDeviceLink* link = GetIRDeviceLink();
  if (!link) return false;
  try {
    CTPDIRREADEERangeManager manager;
    // Declared after the manager so that it is destroyed first: the slot must be empty before the
    // object it points to goes.
    RangeSlotGuard slot(link->Slots(), &manager);
    CD2FTransferStack* queue = link->TransferQueue();
    if (!queue) return false;
    // Must precede the request, since afterwards it could throw away a block that had already come
    // in.
    manager.Reset();
    // The end address is one past the last byte: start 333 with length 2 passes 333 and 335.
    if (!queue->RequestReadEERange(access.DeviceCode(), access.Box(), 0, static_cast<unsigned>(start),
                                   static_cast<unsigned>(start + length), access.ReadFlags())) {
      return false;
    }
    std::unique_ptr<CFFile> block(manager.Wait(link->Waits().rangeRead));
    if (!block) return false;
    BYTE* data = nullptr;
    const DWORD got = block->GetData(&data);
    // A block of another size counts as a failure, and out is left untouched rather than partly
    // filled.
    if (got != static_cast<DWORD>(length) || (length > 0 && !data)) return false;
    if (length > 0) std::memcpy(out, data, static_cast<size_t>(length));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// True means that the queue took the write, not that the device has stored it; nothing is read
// back here.
bool WriteEEBlock(IREepromAccess& access, int start, int length, const BYTE* data, const char* description) {
  IIRDeviceLink* link = GetIRDeviceLink();
  CD2FTransferStack* queue = link ? link->TransferQueue() : nullptr;
  if (!access.IsOpen() || !queue || start < 0 || length < 0) return false;
  const bool queued = queue->RequestWriteEERange(access.DeviceCode(), access.Box(), 0, static_cast<unsigned>(start),
                                                 static_cast<unsigned>(start + length), data, access.WriteMode(),
                                                 description);
  // The device needs this long before it takes the next command, whatever
  // became of the write.
  link->Sleep(link->Waits().writeSettle);
  return queued;
}

bool ReadLearntCode(int deviceCode, int box, std::vector<BYTE>& code, CString* problem) {
  auto fail = [problem](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  IIRDeviceLink* link = GetIRDeviceLink();
  const bool buffer1 = link && link->Settings().learnBufferSelect == 1;
  const int start = GetIRBufferPointer(deviceCode, box, buffer1 ? 1 : 0);
  if (start == 0) return false;
  IREepromAccess access(deviceCode, box, 2);
  if (!access.Begin()) return fail("the device's EEPROM could not be opened for reading");
  BYTE lengthBytes[2] = {};
  // The length sits 33 bytes into the buffer and the code follows at 35. For a buffer at 300, the
  // bytes 0x00, 0x64 at 333 announce 100 code bytes at 335 to 434.
  if (!ReadEERange(access, start + 33, 2, lengthBytes)) return fail("the device did not send the code's length");
  const int length = BigEndian16(lengthBytes);
  // Two bytes can state up to 65535, so the value is checked before it sizes the vector and the
  // read.
  if (length > kIRCodeMaxRead) return fail("the device reports a code longer than any it can learn");
  // The vector already has its final size before the read. If that read fails it holds zeros, so
  // callers may use code only after true.
  code.assign(static_cast<size_t>(length), 0);
  // An empty buffer is a success with an empty code, and no second read is queued.
  if (length == 0) return true;
  if (!ReadEERange(access, start + 35, length, code.data())) return fail("the device did not send the code");
  return true;
}

bool WriteIRCode(int deviceCode, int box, int start, const BYTE* data, int length) {
  IREepromAccess access(deviceCode, box, 2);
  if (!access.Begin()) return false;
  const bool written = WriteEEBlock(access, start, length, data, "Writing IR Code");
  access.End();
  return written;
}

bool WriteIRCodeBuffer(int deviceCode, int box, int bufferStart, const std::vector<BYTE>& code) {
  const int length = static_cast<int>(code.size());
  if (length > kIRCodeBufferBytes) {
    CString text;
    text.Format("The IR code is too long for the device's code buffer (%d bytes; at most %d).", length,
                kIRCodeBufferBytes);
    if (IIRDeviceLink* link = GetIRDeviceLink()) link->ShowError(text);
    return false;
  }
  std::vector<BYTE> image = GetIRVector(deviceCode, box);
  if (image.empty()) return false;
  // The 35 is the 33 bytes before the length plus its 2 bytes. With an image of 8192 bytes and a
  // code of 980, the highest bufferStart that passes is 7177.
  if (bufferStart + 35 + length > static_cast<int>(image.size())) {
    ShowError("The IR code does not fit into the device's EEPROM at the code buffer's address.");
    return false;
  }
  std::vector<BYTE> block;
  block.reserve(static_cast<size_t>(length) + 2);
  // High byte first, the order in which ReadLearntCode takes the length apart: 980 is written as
  // 0x03, 0xD4.
  block.push_back(static_cast<BYTE>(length >> 8));
  block.push_back(static_cast<BYTE>(length & 0xFF));
  block.insert(block.end(), code.begin(), code.end());
  if (WriteIRCode(deviceCode, box, bufferStart + 33, block.data(), static_cast<int>(block.size()))) return true;
  ShowError("The IR code was not written to the device: there is no connection to the network.");
  return false;
}
