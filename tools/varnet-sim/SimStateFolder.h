// What simulated devices store, kept in a folder between runs, so that a
// page written to a simulated panel today is on it tomorrow. One folder per
// device, named CODE-BOX, holds:
//
//   files/NAME       each flash file (characters other than letters, digits,
//                    '_', '-' and a '.' that does not lead written as %XX)
//   eeprom0..eeprom4 the EEPROM of each board
//   dataflash        the data flash
//   firmware         the last firmware image written and checked
//   identity         "board B version V build N" lines (hexadecimal version),
//                    and "bootloader 1" while the boot loader waits
//   settings         what a device keeps beside its memories, as its text
//                    (a dimmer's parameters, presets and levels)
//
// A piece the folder lacks leaves the device's own. The same layout serves
// as the content a fresh network starts with.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/varnet-sim/SimFlashDevice.h"

namespace varnetsim {

class SimStateFolder {
 public:
  explicit SimStateFolder(std::string root) : m_root(std::move(root)) {}
  SimStateFolder(const SimStateFolder&) = delete;
  SimStateFolder& operator=(const SimStateFolder&) = delete;
  ~SimStateFolder();

  const std::string& Root() const { return m_root; }
  static std::string DeviceFolderName(std::uint8_t code, std::uint16_t box);
  // A flash name as a file name, and back; false for a file name that is not one.
  static std::string EncodeName(const std::string& flashName);
  static bool DecodeName(const std::string& fileName, std::string* flashName);

  // Takes the folder for this process alone (creating it, and writing this
  // process's id into its varnet-sim.pid); false with the reason, naming the
  // process that holds it, while another has it.
  bool Lock(std::string* error);
  // Removes what the folder holds of every device (a fresh network).
  bool Clear(std::string* error);

  // Whether the folder holds anything of the device.
  bool Has(std::uint8_t code, std::uint16_t box) const;
  // Gives the device what the folder holds of it; false when it holds nothing.
  bool Load(SimFlashDevice& device);
  // Writes what the device holds, each piece only when it differs from what
  // was last loaded or written; false with the reason on failure.
  bool Save(const SimFlashDevice& device, std::string* error);

 private:
  std::string DeviceFolder(const SimFlashDevice& device) const;
  bool WritePiece(const std::string& path, const Bytes& data, std::string* error);

  std::string m_root;
  int m_lock = -1;
  // What each written or loaded path holds, to leave unchanged pieces alone.
  std::map<std::string, Bytes> m_written;
};

}  // namespace varnetsim
