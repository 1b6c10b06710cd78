// A simulated device with storage: a flash file system, EEPROM per board, a
// data flash and a firmware slot, answering every file-transfer message from
// the device's side. Repeated messages are answered the same way again: the
// program resends after every time-out and cannot tell a lost request from a
// lost reply.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tools/varnet-sim/SimDevice.h"

namespace varnetsim {

// What the device does wrong on purpose.
struct DeviceFaults {
  int refuseOpens = 0;              // answer file opens with this status (0: accept)
  bool wrongBlockCount = false;     // read blocks announce more bytes than the packet carries
  bool neverSignOnAgain = false;    // after a reset the device stays silent
  int silentBlocks = 0;             // the next N block requests or blocks get no answer
  int memoryReadLimit = 0;          // answer memory reads with at most this many bytes (0: as asked)
  int memoryWriteLimit = 0;         // refuse memory writes above this many bytes (0: none)
  bool refuseMemoryWrites = false;  // every memory write is refused with an error status
  int closeStatus = -1;             // answer closes with this status (-1: by the checksum)
  bool switchedOff = false;         // the device is on the list but powered down: it answers nothing
  long announcedLength = -1;        // every file or list it sends is announced as this many bytes (-1: as long as it is)
};

class SimFlashDevice : public SimDevice {
 public:
  SimFlashDevice(std::uint8_t code, std::uint16_t box, bool varnet2 = true);

  std::vector<Bytes> Answer(const Bytes& packet) override;
  // A device that is switched off, or stays silent after a reset, signs on
  // no more; every sign-on is counted.
  std::vector<Bytes> SignOn(bool afterReset) override;
  // Switched off and on again: what it was doing is forgotten, what it
  // stores is kept, and it signs on.
  std::vector<Bytes> PowerCycle() override;

  // Counts every message the device took that may have changed what it
  // stores, so that a keeper of its state knows when to look.
  std::uint64_t Generation() const { return m_generation; }
  // Settings a device keeps beside its memories, as text for its keeper;
  // none here.
  virtual std::string SettingsText() const { return {}; }
  virtual void TakeSettingsText(const std::string&) {}

  // Storage. The EEPROM and data flash sizes follow the device code.
  std::map<std::string, Bytes> files;
  Bytes eeprom[5];
  Bytes dataFlash;
  Bytes firmwareSlot;  // the last firmware image that was written and checked
  int firmwareWrites = 0;
  // What a screen capture sends when set; otherwise a touch panel sends
  // what it shows (ScreenPicture) and any other device, having no screen,
  // refuses the capture.
  Bytes screen;
  std::uint8_t packetSizeCode = 30;  // m of the file replies: blocks of 4m + 4 bytes
  std::uint32_t freeSpace = 1u << 20;
  DeviceFaults faults;
  // The touch panels' communications ports: the one the network is on (0 or
  // 1) and the error status of each.
  int connectedPort = 0;
  std::uint16_t portErrors[2] = {0, 0};
  // The touch panels' own settings other than their box and sign-on, by
  // entity and parameter (start delay, Varnet2 native mode, communications
  // delay), and how many setting writes they took.
  std::map<std::pair<int, int>, std::uint32_t> panelSettings;
  int settingsWrites = 0;
  std::uint32_t PanelSetting(int entity, int parameter) const;

  // What the device did that its user would notice ("read NAME", "wrote
  // NAME", "deleted NAME", "renamed A to B", "formatted", "read its EEPROM",
  // "wrote its EEPROM", "took firmware"), oldest first; whoever reports them
  // takes them.
  std::vector<std::string> events;

  // What happened, for tests.
  int resets = 0;
  int formats = 0;
  int signOns = 0;
  std::vector<Bytes> seen;

  // The EEPROM size by device code and board, as the device has it.
  static std::size_t EepromSize(std::uint8_t code, int board);

  // Whether the device is a touch panel (codes 207 and 243), with a screen.
  bool HasScreen() const { return Code() == 207 || Code() == 243; }
  // A touch panel's screen, 320 x 240, as a panel bitmap: an 8-byte header
  // (width, height, 16-bit units per row, bytes of rows; big-endian), then
  // the rows from the top, each pixel a bit from a unit's top bit on, a set
  // bit white. The simulated panel shows the backdrop of its first page
  // (PAGE0001PAG_) on white, and nothing of its widgets.
  Bytes ScreenPicture() const;

 protected:
  // Keeps the packet among those seen and counts it as a possible change.
  void Remember(const Bytes& packet);
  void Note(const std::string& event);

 private:
  struct Transfer {
    bool sending = false;  // the device sends (a read)
    std::string name;
    std::uint8_t subOperation = 0;
    Bytes data;
    std::uint32_t expected = 0;  // bytes announced by a write
    int blocksDone = 0;          // written blocks stored
    bool closed = false;
    std::uint8_t closeStatus = 0;
    bool firmware = false;
    int payload = 108;  // file bytes per block, fixed when the write opened
  };
  static bool V1SumOkBlock(const Bytes& packet);

  std::vector<Bytes> AnswerFile(const Bytes& p);
  std::vector<Bytes> AnswerBlockRequest(const Bytes& p);
  std::vector<Bytes> AnswerBlockData(const Bytes& p);
  std::vector<Bytes> AnswerMemoryRead(const Bytes& p);
  std::vector<Bytes> AnswerMemoryWrite(const Bytes& p);
  std::vector<Bytes> AnswerDevice(const Bytes& p);
  std::vector<Bytes> AnswerV1Storage(const Bytes& p);
  std::vector<Bytes> AnswerPortStatus(const Bytes& p);
  std::vector<Bytes> AnswerPanelSettings(const Bytes& p);
  static int PanelSettingWidth(int entity, int parameter);
  Bytes FileReply(const Bytes& request, std::uint8_t status, std::uint8_t handle, std::uint32_t length);
  Bytes Directory() const;
  Bytes* Memory(int code, int board);
  void Reset();
  int Payload() const { return std::min(4 * packetSizeCode + 4, 128) - 16; }
  bool Silent() const { return m_rebooted && faults.neverSignOnAgain; }

  std::map<int, Transfer> m_transfers;
  int m_nextHandle = 1;
  std::string m_renameFrom;
  std::string m_lastRenameFrom, m_lastRenameTo;
  bool m_formatArmed = false;
  bool m_dataFlashStarted = false;
  bool m_rebooted = false;
  bool m_bootLoaderEntry = false;
  std::uint32_t m_v1Pointer = 0;  // byte address of the next Varnet1 block
  bool m_v1WriteEnabled = false;
  bool m_memoryStart = false;
  int m_dataFlashStep = 0;
  std::uint64_t m_generation = 0;

 public:
  int firmwareConfirms = 0;
};

}  // namespace varnetsim
