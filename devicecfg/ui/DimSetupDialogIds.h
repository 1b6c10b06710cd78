// Dialog and control ids of the battery test, engineering, IR properties,
// sensor and button pages of the device settings sheet, and of the device
// model dialog.
#pragma once

#include "platform/base/Types.h"

// Adds these dialogs' templates to the resources (again is harmless).
void RegisterDimSetupDialogResources();

constexpr UINT IDD_DIM_BATTERYTEST = 211;

// "Battery Test": five columns of channel rows.
constexpr int IDC_BAT_RESULT_TIME_FIRST = 1114;    // 1114..1125
constexpr int IDC_BAT_RESULT_ID_FIRST = 1127;      // 1127..1138
constexpr int IDC_BAT_SENSOR_FIRST = 1140;         // 1140..1151
constexpr int IDC_BAT_PROGRESS_TIME_FIRST = 1168;  // 1168..1179
constexpr int IDC_BAT_PROGRESS_ID_FIRST = 1187;    // 1187..1198
constexpr int IDC_BAT_LABEL_FIRST = 1500;
constexpr int IDC_BAT_SELECT_RESULT_TIME = 1160;
constexpr int IDC_BAT_SELECT_RESULT_ID = 1161;
constexpr int IDC_BAT_SELECT_SENSOR = 1162;
constexpr int IDC_BAT_SELECT_PROGRESS_TIME = 1181;
constexpr int IDC_BAT_SELECT_PROGRESS_ID = 1200;
constexpr int IDC_BAT_REQUEST_SELECTED = 1153;
constexpr int IDC_BAT_REQUEST_ALL = 1154;
constexpr int IDC_BAT_WRITE_SELECTED = 1155;
constexpr int IDC_BAT_WRITE_ALL = 1156;
constexpr int IDC_BAT_SELECTED = 1158;
constexpr int IDC_BAT_SELECTED_SPIN = 1159;
constexpr int IDC_BAT_CANCEL = 1163;
constexpr int IDC_BAT_INITIATE = 1164;
constexpr int IDC_BAT_TEST_ID = 1167;
constexpr int IDC_BAT_TEST_ID_SPIN = 1182;
constexpr int IDC_BAT_TEST_TIME = 1184;
constexpr int IDC_BAT_REQUEST_RESULTS = 1186;
constexpr int IDC_BAT_REQUEST_PROGRESS = 1201;
constexpr int IDC_BAT_MESSAGES = 1235;
constexpr int IDC_BAT_BASE_INTERFACE = 1236;
constexpr int IDC_BAT_CONNECTION_GROUP = 1237;
constexpr int IDC_BAT_CACHE = 1238;

constexpr UINT IDD_DIM_ENGINEERING = 173;

// "Engineering": device-wide settings and the firmware identity.
constexpr int IDC_ENG_BOX = 1003;
constexpr int IDC_ENG_BOX_SPIN = 1004;
constexpr int IDC_ENG_START_DELAY = 1029;
constexpr int IDC_ENG_START_DELAY_SPIN = 1210;
constexpr int IDC_ENG_START_PRESET = 1030;
constexpr int IDC_ENG_START_PRESET_SPIN = 1211;
constexpr int IDC_ENG_START_PRESET_LABEL = 1520;
constexpr int IDC_ENG_COMMS_DELAY = 1031;
constexpr int IDC_ENG_COMMS_DELAY_SPIN = 1214;
constexpr int IDC_ENG_VARNET2 = 1212;
constexpr int IDC_ENG_SIGNON = 1213;
constexpr int IDC_ENG_REQUEST = 1153;
constexpr int IDC_ENG_WRITE = 1155;
constexpr int IDC_ENG_CANCEL = 1163;
constexpr int IDC_ENG_MAX_CHANNEL = 1226;
constexpr int IDC_ENG_IDENTITY = 1303;

constexpr UINT IDD_DIM_IRPROPERTIES = 318;

// "IR Properties": the IR device's transmitter settings in its EEPROM image.
constexpr int IDC_IRE_VECTOR0 = 1488;
constexpr int IDC_IRE_VECTOR1 = 1489;
constexpr int IDC_IRE_SYNC_MODE = 1490;
constexpr int IDC_IRE_LED_COLOUR = 1491;
constexpr int IDC_IRE_ACQ_TIMEOUT = 1492;
constexpr int IDC_IRE_END_TIME = 1493;
constexpr int IDC_IRE_END_TIME_SPIN = 1494;
constexpr int IDC_IRE_DEFAULTS = 1495;
constexpr int IDC_IRE_UPDATE = 1496;
constexpr int IDC_IRE_BEEP = 1498;

// The table pages: "Motion", "PE Functions", "Buttons" and "PE Engineering".
// A table spin's buddy edit has the spin's id + kDimTableBuddyOffset.
constexpr UINT IDD_DIM_MOTION = 174;
constexpr UINT IDD_DIM_PEFUNCTIONS = 177;
constexpr UINT IDD_DIM_PEENGINEERING = 179;
constexpr UINT IDD_DIM_BUTTONS = 180;
constexpr int kDimTableBuddyOffset = 1000;
constexpr int IDC_MOT_REQUEST = 1153;
constexpr int IDC_MOT_WRITE = 1155;
constexpr int IDC_MOT_INSTANCE_SPIN = 1167;
constexpr int IDC_MOT_INSTANCE = 1168;
constexpr int IDC_MOT_LIST = 1207;

constexpr UINT IDD_DIM_PEIRENABLE = 242;

// "PEIR Enable": logical messages to an area.
constexpr int IDC_PIR_AREA_SPIN = 1072;
constexpr int IDC_PIR_AREA = 1073;
constexpr int IDC_PIR_MOTION_FIRST = 1224;  // presets 1..8: 1224, 1226, .., 1238
constexpr int IDC_PIR_PE_FIRST = 1225;      // presets 1..8: 1225, 1227, .., 1239
constexpr int IDC_PIR_WRITE_MOTION = 1156;
constexpr int IDC_PIR_WRITE_PE = 1400;
constexpr int IDC_PIR_PANIC = 1401;
constexpr int IDC_PIR_UNPANIC = 1402;
constexpr int IDC_PIR_PANEL_ENABLE = 1403;
constexpr int IDC_PIR_PANEL_DISABLE = 1404;
constexpr int IDC_PIR_CONNECTION_GROUP = 1240;
constexpr int IDC_PIR_MESSAGES = 1241;
constexpr int IDC_PIR_BASE_INTERFACE = 1242;
constexpr int IDC_PIR_CACHE = 1243;

constexpr UINT IDD_SERIALNUMBER = 301;

// "Device Model Settings".
constexpr int IDC_SN_SERIAL = 1444;
constexpr int IDC_SN_MODEL = 1445;
constexpr int IDC_SN_CAPTION = 1446;
constexpr int IDC_SN_APPLY_SERIAL = 1447;
constexpr int IDC_SN_APPLY_MODEL = 1448;
