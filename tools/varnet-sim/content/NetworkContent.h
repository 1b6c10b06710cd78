// What the devices of the simulated network that scripts/run.sh starts hold
// when the network is new: what a commissioned site's devices would hold,
// made by the program's own file writers.
//
//   touch panel 207 box 2 and 243 box 5: pages with buttons (presets, channel
//     levels, goto page, area link), sliders and texts; panel bitmaps, one of
//     them the pages' backdrop; a large panel font with the font list; the
//     four name files (areas, channels, presets, events); the LCD settings in
//     the EEPROM image. The first panel drives the dimmer: it also holds the
//     dimmer data (the dimmer's channels by name) and the DMX scenes.
//   IR device 172 box 1: an IR database (components, models and their codes)
//   12-channel dimmer 72 box 3: its channels in the site's areas, its preset
//     levels and the levels it stands at, in its settings
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pageeditor/PanelProject.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/names/ProjectFiles.h"

namespace varnetsim {

// An in-memory project behind every file interface through which the
// writers and readers of panel content reach the program's document; a
// device is there as soon as anything asks for its files. Install it with
// Scope for the lifetime of one piece of work.
class ContentProject : public IPanelProject, public IIRProjectFiles {
 public:
  CFFiles* GetDeviceFiles(int code, int box) override;
  bool AddFile(CFFile* file, bool updateViews) override;
  CFFile* GetProjectFile(int code, int box, const char* name) override;
  bool AddFile(CFFile* file, BOOL updateViews) override { return AddFile(file, updateViews != FALSE); }
  void UpdateAllViews(LPARAM) override {}
  CMemoryProjectFiles& Files() { return m_files; }

  class Scope {
   public:
    explicit Scope(ContentProject& project)
        : m_files(&project.Files()), m_panel(&project), m_previousIR(SetIRProjectFiles(&project)) {}
    ~Scope() { SetIRProjectFiles(m_previousIR); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CProjectFilesScope m_files;
    CPanelProjectScope m_panel;
    IIRProjectFiles* m_previousIR;
  };

 private:
  CMemoryProjectFiles m_files;
};

struct DeviceContent {
  std::uint8_t code = 0;
  std::uint16_t box = 0;
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::uint8_t> eeprom;  // the main board's image; empty: the device's own
  std::string settings;              // as the device's SettingsText; empty: the device's own
};

// Empty, with the reason in *error, when a writer refused its content.
std::vector<DeviceContent> MakeNetworkContent(std::string* error);

}  // namespace varnetsim
