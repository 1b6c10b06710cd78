// The commands of the device tree's context menus. The application carries
// them out; the tree only shows them.
#pragma once

#include "platform/base/Types.h"

namespace devicetree {

// Menu 151, a device.
constexpr UINT ID_TREE_CHANNEL_LEVELS = 32816;
constexpr UINT ID_TREE_DEVICE_CONFIG = 32817;
constexpr UINT ID_TREE_DIAGNOSTICS = 32818;
constexpr UINT ID_TREE_ENGINEERING = 32819;
constexpr UINT ID_TREE_READ_DEVICE = 32820;
constexpr UINT ID_TREE_UPDATE_FIRMWARE = 32822;
constexpr UINT ID_TREE_IMPORT_FILE = 32823;
constexpr UINT ID_TREE_RESET_DEVICE = 32824;
constexpr UINT ID_TREE_LOAD_ALL_FILES = 32825;
constexpr UINT ID_TREE_FORMAT_FLASH = 32827;
constexpr UINT ID_TREE_COMMS_SETTINGS = 32828;
constexpr UINT ID_TREE_EXPORT_DEVICE_FILE = 32829;
constexpr UINT ID_TREE_SET_TRANSLATION = 32830;
constexpr UINT ID_TREE_NEW_DEVICE = 32831;
constexpr UINT ID_TREE_SAVE_ALL_FILES = 32832;
constexpr UINT ID_TREE_DELETE_DEVICE = 32833;
constexpr UINT ID_TREE_SCREEN_CAPTURE = 32837;
constexpr UINT ID_TREE_LCD_SETTINGS = 32856;
constexpr UINT ID_TREE_SCENE_EDIT = 32857;
constexpr UINT ID_TREE_SET_SERIAL_NUMBER = 32862;
constexpr UINT ID_TREE_PASS_FILTER = 32918;

// Menu 150, a file, an EEPROM image or an IR model.
constexpr UINT ID_TREE_READ_FILE = 32806;
constexpr UINT ID_TREE_SAVE_FILE = 32807;
constexpr UINT ID_TREE_SAVE_ALL = 32808;
constexpr UINT ID_TREE_READ_ALL = 32809;
constexpr UINT ID_TREE_LOAD_FROM_DISK = 32810;
constexpr UINT ID_TREE_EXPORT_FILE = 32811;
constexpr UINT ID_TREE_DELETE_FILE = 32812;
constexpr UINT ID_TREE_RENAME_FILE = 32813;
constexpr UINT ID_TREE_PROPERTIES = 32814;
constexpr UINT ID_TREE_LEARN_IR = 32913;
constexpr UINT ID_TREE_PLAY_IR = 32914;
constexpr UINT ID_TREE_TEST_IR_MODEL = 32915;
constexpr UINT ID_TREE_IDENTIFY_IR = 32916;

}  // namespace devicetree
