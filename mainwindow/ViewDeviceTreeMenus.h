// The device tree's context menus and images: menu 151 for devices (and
// items that name no file), menu 150 for files, EEPROM images and IR models,
// and the 52 item images of bitmap 289. Which entries a menu keeps, greys or
// renames depends on the device; the rules are plain functions over a loaded
// menu so that they can be checked without a window.
#pragma once

#include <vector>

#include "platform/controls/Menu.h"

class CFFile;

constexpr UINT IDR_TREE_FILE_MENU = 150;
constexpr UINT IDR_TREE_DEVICE_MENU = 151;
constexpr UINT IDB_DEVICE_TREE = 289;
constexpr int kDeviceTreeImageCount = 52;
constexpr COLORREF kDeviceTreeImageMask = RGB(0, 128, 0);

// Adds menus 150 and 151 and bitmap 289 to the program's resources (once).
void RegisterDeviceTreeResources();

// What the device menu's rules look at besides the menu.
struct DeviceMenuFacts {
  int kind = 0;  // the selection's kind flags
  int code = 0;
  int box = 0;
  unsigned d2Features = 0;  // Options/D2Features
  unsigned tba = 0;         // Options/TBA
  // The device's main-board EEPROM image; null when it has none.
  const CFFile* eeprom = nullptr;
};

// What the file menu's rules look at besides the menu.
struct FileMenuFacts {
  int kind = 0;  // 2 project file, 4 EEPROM image, 8 IR model
  int code = 0;
  const char* name = "";  // the selection's name
  // The file the selection names; null when the project has none.
  const CFFile* file = nullptr;
};

// Removes, greys and renames the entries of menu 151's popup for a device
// item (kind bit 1) or an item that names no file (kind 0).
void PrepareDeviceMenu(HMENU popup, const DeviceMenuFacts& facts);
// The same for menu 150's popup and a file, EEPROM image or model item.
void PrepareFileMenu(HMENU popup, const FileMenuFacts& facts);

// The commands of the entries a popup shows greyed.
std::vector<UINT> GreyedEntries(HMENU popup);
