// A panel project in memory for the LCD settings windows: a panel's pages
// (for the start-page picker) and an EEPROM image with known settings.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pageeditor/PanelProject.h"
#include "project/FFile.h"
#include "tests/pageeditor/PageBytes.h"
#include "tests/panelcontent/lcd/LCDImage.h"

namespace lcd_test {

class PanelProject : public IPanelProject {
 public:
  CFFiles* GetDeviceFiles(int deviceCode, int box) override {
    auto it = devices.find({deviceCode, box});
    return it == devices.end() ? nullptr : it->second.get();
  }
  bool AddFile(CFFile*, bool) override { return false; }
  void AddPage(int code, int box, const char* name, const std::string& title) {
    auto& slot = devices[{code, box}];
    if (!slot) slot = std::make_unique<CFFiles>();
    pagebytes::Head h;
    h.tag = "<page>";
    const auto bytes = pagebytes::V1Record(h, "", title, 0, pagebytes::Bytes(32, 0));
    auto file = std::make_unique<CFFile>();
    file->SetName(name);
    file->SetDevice(code, box);
    file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    slot->AddFile(file.release());
  }
  std::map<std::pair<int, int>, std::unique_ptr<CFFiles>> devices;
};

// Image settings used by the window tests and the pictures: beep on, rotation
// normal, contrast 113 (52 %), brightness 80, inactive 20, start page 12,
// time-out 300 s.
inline std::vector<BYTE> PanelImage() {
  auto bytes = PatternImage();
  bytes[6] = 0x24;
  bytes[96] = 113;
  bytes[97] = 80;
  bytes[98] = 20;
  const BYTE tail[] = {0x00, 0x0C, 0x00, 0x03, 0x00, 0x05, 0x01, 0x2C};
  for (size_t i = 0; i < sizeof tail; ++i) bytes[116 + i] = tail[i];
  return bytes;
}

}  // namespace lcd_test
