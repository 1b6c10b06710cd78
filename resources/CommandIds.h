// The program's own command ids: menus, toolbars, hot keys and context menus
// send these; the application, the document, the frame and the views handle
// them. The framework's standard commands (ID_FILE_NEW, ID_APP_ABOUT ...)
// are in platform/framework/FrameworkIds.h.
#pragma once

#include "platform/base/Types.h"

// The document template's resources: menu, accelerators, main toolbar, document string.
constexpr UINT IDR_MAINFRAME = 128;

// Hand-on of a received packet from the serial dispatch thread to the user-interface thread.
constexpr UINT ID_DISPATCH_PACKET = 1236;
// Shows the transfer failures collected so far, from the program's own loop.
constexpr UINT ID_SHOW_TRANSFER_PROBLEMS = 1238;

// Preset recall, "Message 1" .. "Message 12" of the "Panel" toolbar.
constexpr UINT ID_PRESET_1 = 32793;
constexpr UINT ID_PRESET_2 = 32794;
constexpr UINT ID_PRESET_3 = 32795;
constexpr UINT ID_PRESET_4 = 32796;
constexpr UINT ID_PRESET_5 = 32797;
constexpr UINT ID_PRESET_6 = 32798;
constexpr UINT ID_PRESET_7 = 32799;
constexpr UINT ID_PRESET_8 = 32800;
constexpr UINT ID_PRESET_9 = 32801;
constexpr UINT ID_PRESET_10 = 32802;
constexpr UINT ID_PRESET_11 = 32803;
constexpr UINT ID_PRESET_12 = 32804;
// "Panel Config": the "Presets" dialog (area, fade time).
constexpr UINT ID_PRESET_CONFIG = 32805;

// Read the selected file or EEPROM image from its device.
constexpr UINT ID_FILE_READ = 32806;
// Save the selected file or EEPROM image to its device.
constexpr UINT ID_FILE_WRITE = 32807;
// Save all files to the device (always greyed in the file menu).
constexpr UINT ID_FILE_WRITE_ALL = 32808;
// Read all files (always greyed in the file menu).
constexpr UINT ID_FILE_READ_ALL = 32809;
// Load a file from disk (never offered).
constexpr UINT ID_FILE_LOAD = 32810;
// Save the selected file to the PC ("Export File").
constexpr UINT ID_FILE_EXPORT = 32811;
// Remove the selected file from the device and/or the project.
constexpr UINT ID_FILE_REMOVE = 32812;
// Rename the selected file.
constexpr UINT ID_FILE_RENAME = 32813;
// Settings of the selected item ("Properties", Alt+Enter).
constexpr UINT ID_FILE_SETTINGS = 32814;
// "Save data" (no action of its own).
constexpr UINT ID_FILE_SAVE_DATA = 32815;
// The device settings sheet on its dimmer-levels page ("Channel Levels").
constexpr UINT ID_DEVICE_DIMMER_LEVELS = 32816;
// The device settings sheet on its settings page ("Device Config").
constexpr UINT ID_DEVICE_SETTINGS = 32817;
// The device settings sheet on its diagnostics page.
constexpr UINT ID_DEVICE_DIAGNOSTICS = 32818;
// The device settings sheet on its network-electrical page ("Engineering").
constexpr UINT ID_DEVICE_NETWORK_ELECTRICAL = 32819;
// Read a device's directory and EEPROM image into the project ("Read From Device").
constexpr UINT ID_DEVICE_READ_DIRECTORY = 32820;
// "Search" (no action of its own).
constexpr UINT ID_DEVICE_SEARCH = 32821;
// Firmware update of the selected device ("Update Firmware").
constexpr UINT ID_DEVICE_CODE_UPGRADE = 32822;
// Copy a file from the PC into the project ("Import File").
constexpr UINT ID_DEVICE_IMPORT_FILE = 32823;
// Reset the selected device.
constexpr UINT ID_DEVICE_RESET = 32824;
// Read the EEPROM image and every listed file of the device ("Load All Files from Device").
constexpr UINT ID_DEVICE_READ_ALL = 32825;
// "Format drive" (no action of its own).
constexpr UINT ID_DEVICE_FORMAT_DRIVE = 32826;
// Format the device's flash file system ("Format flash").
constexpr UINT ID_DEVICE_FORMAT_FLASH = 32827;
// The pass-filter settings ("Comms Settings").
constexpr UINT ID_DEVICE_COMMS_SETTINGS = 32828;
// "Export File" of the device menu (no action of its own; removed from the menu).
constexpr UINT ID_DEVICE_EXPORT_FILE = 32829;
// The translation settings ("Set Translation").
constexpr UINT ID_DEVICE_TRANSLATION = 32830;
// Add a device to the project ("New device").
constexpr UINT ID_DEVICE_ADD = 32831;
// Save every file of the device to it ("Save all files to Device").
constexpr UINT ID_DEVICE_WRITE_ALL = 32832;
// Remove the device from the project ("Delete device").
constexpr UINT ID_DEVICE_REMOVE = 32833;
// Preferences: the options sheet.
constexpr UINT ID_APP_OPTIONS = 32835;
// A touch panel's screen capture ("Printscreen").
constexpr UINT ID_DEVICE_SCREEN_CAPTURE = 32837;

// Page or widget properties in the main view.
constexpr UINT ID_EDIT_PROPERTIES = 32838;
// Insert a button widget.
constexpr UINT ID_INSERT_BUTTON = 32839;
// Insert a text widget.
constexpr UINT ID_INSERT_TEXT = 32840;
// Insert a slider widget.
constexpr UINT ID_INSERT_SLIDER = 32841;
// Insert a spin widget (removed from the menu; does nothing).
constexpr UINT ID_INSERT_SPIN = 32842;
// Insert items "5" .. "12" (removed from the menu; do nothing).
constexpr UINT ID_INSERT_5 = 32843;
constexpr UINT ID_INSERT_12 = 32850;
// Delete the selected widget.
constexpr UINT ID_DELETE_WIDGET = 32851;
// Create a page file for the device ("Add Page").
constexpr UINT ID_NEW_PAGE = 32852;
// Show or hide the alignment grid ("View Grid").
constexpr UINT ID_SHOW_GRID = 32853;
// The "Editor view settings" sheet ("Grid Settings").
constexpr UINT ID_GRID_SETTINGS = 32854;
// Snap to the alignment grid on or off.
constexpr UINT ID_SNAP_TO_GRID = 32855;
// The selected panel's "LCD Settings" sheet ("Touch Panel").
constexpr UINT ID_LCD_SETTINGS = 32856;
// "Edit DMX scenes": the scene editor for the selected panel.
constexpr UINT ID_EDIT_DMX_SCENES = 32857;
// Zoom factors one to four times.
constexpr UINT ID_ZOOM_1 = 32858;
constexpr UINT ID_ZOOM_2 = 32859;
constexpr UINT ID_ZOOM_3 = 32860;
constexpr UINT ID_ZOOM_4 = 32861;
// Set a device's serial number ("Set Serial Number").
constexpr UINT ID_DEVICE_SERIAL_NUMBER = 32862;
// View modes: "Hex Data", "Graphics", "Text".
constexpr UINT ID_VIEW_HEX = 32863;
constexpr UINT ID_VIEW_GRAPHIC = 32864;
constexpr UINT ID_VIEW_TEXT = 32865;
// The status bar's logo pane.
constexpr UINT ID_INDICATOR_LOGO = 32867;
// "Controls" toolbar: the pointer (no action), text, button, slider, (none), page.
constexpr UINT ID_CONTROLS_POINTER = 32868;
constexpr UINT ID_CONTROLS_TEXT = 32869;
constexpr UINT ID_CONTROLS_BUTTON = 32870;
constexpr UINT ID_CONTROLS_SLIDER = 32871;
constexpr UINT ID_CONTROLS_NONE = 32872;
constexpr UINT ID_CONTROLS_PAGE = 32873;

// The document's user-button range; 32878 itself acts on no button.
constexpr UINT ID_USER_BUTTONS_FIRST = 32878;
// User buttons "B 1 " .. "B 10".
constexpr UINT ID_USER_BUTTON_1 = 32879;
constexpr UINT ID_USER_BUTTON_10 = 32888;
constexpr UINT ID_USER_BUTTONS_LAST = 32888;

// Add or delete a row of the grid on show.
constexpr UINT ID_ADD_ROW = 32911;
constexpr UINT ID_DELETE_ROW = 32912;
// IR device operations: learn, play, test a model's codes, identify the channels.
constexpr UINT ID_IR_LEARN_CODES = 32913;
constexpr UINT ID_IR_PLAY_CODES = 32914;
constexpr UINT ID_IR_TEST_CODE = 32915;
constexpr UINT ID_IR_IDENTIFY_CHANNELS = 32916;
// "Temparary Pass Filter": the dynamic port transmission filter dialog.
constexpr UINT ID_TEMPORARY_PASS_FILTER = 32918;
// Firmware update of the selected device.
constexpr UINT ID_FIRMWARE_UPDATE_SINGLE = 32919;
// Firmware update over a range of devices ("FW Update").
constexpr UINT ID_FIRMWARE_UPDATE_RANGE = 32920;
// Device > Stop Transfer Queue: the running transfer or firmware update and the waiting ones.
constexpr UINT ID_TRANSFERS_STOP = 32921;
