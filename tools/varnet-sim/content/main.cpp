// varnet-sim-content FOLDER: writes what the devices of the run command's
// simulated network hold when it is new, in the layout of the network's
// state folder (see SimStateFolder.h): FOLDER/CODE-BOX/files/NAME, for the
// panels FOLDER/CODE-BOX/eeprom0 and for the dimmer FOLDER/CODE-BOX/settings.
// What the folder held before goes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/Registry.h"
#include "tools/varnet-sim/SimStateFolder.h"
#include "tools/varnet-sim/content/NetworkContent.h"

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& path, const std::vector<std::uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varnet-sim-content FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  // The writers read a few settings; none of the user's.
  std::error_code ec;
  const fs::path profile = folder.string() + ".profile";
  fs::create_directories(profile, ec);
  RegSetStoreFolder(profile.string().c_str());
  std::string error;
  const std::vector<varnetsim::DeviceContent> devices = varnetsim::MakeNetworkContent(&error);
  RegSetStoreFolder(nullptr);
  fs::remove_all(profile, ec);
  if (devices.empty()) {
    std::fprintf(stderr, "varnet-sim-content: %s\n", error.c_str());
    return 1;
  }
  fs::remove_all(folder, ec);
  for (const varnetsim::DeviceContent& d : devices) {
    const fs::path device = folder / varnetsim::SimStateFolder::DeviceFolderName(d.code, d.box);
    fs::create_directories(device / "files", ec);
    bool ok = !ec;
    for (const auto& [name, data] : d.files)
      ok = ok && Write(device / "files" / varnetsim::SimStateFolder::EncodeName(name), data);
    if (!d.eeprom.empty()) ok = ok && Write(device / "eeprom0", d.eeprom);
    if (!d.settings.empty())
      ok = ok && Write(device / "settings", std::vector<std::uint8_t>(d.settings.begin(), d.settings.end()));
    if (!ok) {
      std::fprintf(stderr, "varnet-sim-content: cannot write %s\n", device.c_str());
      return 1;
    }
  }
  return 0;
}
