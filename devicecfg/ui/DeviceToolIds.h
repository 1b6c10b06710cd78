// Dialog and control ids of the firmware update dialogs, the bridge filter
// sheet, the temporary port filter dialog and the translation settings page.
#pragma once

#include "platform/base/Types.h"

// Adds the templates below to the resources (again is harmless).
void RegisterDeviceToolResources();

// "Update Device Firmware".
constexpr UINT IDD_UPDATE_FW = 153;
// "Update a range of devices" and "Report".
constexpr UINT IDD_UPDATE_FW_RANGE = 117;
constexpr UINT IDD_UPDATE_FW_REPORT = 319;

constexpr int IDC_FW_BOX = 1003;
constexpr int IDC_FW_BOX_SPIN = 1004;
constexpr int IDC_FW_DEVICE = 1005;
constexpr int IDC_FW_BOARD = 1006;
constexpr int IDC_FW_BROWSE = 1013;
constexpr int IDC_FW_PATH = 1047;
constexpr int IDC_FW_INFO = 1049;
constexpr int IDC_FW_OPTION = 1071;  // "Old Style" / "PSoc Device"

constexpr int IDC_FWR_FORCE_D1 = 1499;
constexpr int IDC_FWR_RETRIES = 1500;
constexpr int IDC_FWR_RETRIES_SPIN = 1501;
constexpr int IDC_FWR_INFO = 1502;
constexpr int IDC_FWR_MIN_BOX = 1503;
constexpr int IDC_FWR_MIN_BOX_SPIN = 1504;
constexpr int IDC_FWR_MAX_BOX = 1505;
constexpr int IDC_FWR_MAX_BOX_SPIN = 1506;

// Report flag boxes: bit 0 is 1512, bits 1..5 are 1507..1511.
constexpr int IDC_FWP_DISABLE = 1512;
constexpr int IDC_FWP_FIRST_FLAG = 1507;

// The pass filter sheet's pages.
constexpr UINT IDD_COMM_PROTOCOL = 140;
constexpr UINT IDD_PASSFILT_LOG = 165;
constexpr UINT IDD_COMMFILT_AREA = 159;
constexpr UINT IDD_COMMFILT_DEVICE = 139;

constexpr int IDC_PORT1 = 1085;
constexpr int IDC_PORT2 = 1086;
constexpr int IDC_PORT_GROUP = 1084;

// Transmission rows: four radio buttons from the row's first id, the row's
// label at first + 4.
constexpr int IDC_PFL_V1_GROUP = 1093;
constexpr int IDC_PFL_V2_GROUP = 1094;
constexpr int IDC_PFL_LIMIT_SPIN = 1095;
constexpr int IDC_PFL_LIMIT = 1096;
constexpr int IDC_PFL_LIMIT_LABEL = 1097;
constexpr int IDC_PFL_FLAG_PASS = 1199;   // "3c Messages" / "6c Messages": TL + Pass
constexpr int IDC_PFL_FLAG_BLOCK = 1200;  // TL + Block
constexpr int IDC_PFL_FLAG_LABEL = 1203;
constexpr int IDC_PFL_FIRST_RADIO = 1087;
constexpr int IDC_PFL_LAST_RADIO = 1208;

// Range pages.
constexpr int IDC_RNG_PASS = 1022;
constexpr int IDC_RNG_BLOCK = 1023;
constexpr int IDC_RNG_LIST = 1024;
constexpr int IDC_RNG_ADD = 1025;
constexpr int IDC_RNG_REMOVE = 1026;
constexpr int IDC_RNG_DEVICE = 1027;
constexpr int IDC_RNG_MIN_LABEL = 1028;
constexpr int IDC_RNG_MIN = 1029;      // the area page's lowest edit
constexpr int IDC_RNG_MIN_DEV = 1098;  // the device page's lowest edit
constexpr int IDC_RNG_MIN_SPIN = 1030;
constexpr int IDC_RNG_MAX_LABEL = 1031;
constexpr int IDC_RNG_MAX = 1032;
constexpr int IDC_RNG_MAX_SPIN = 1033;
constexpr int IDC_RNG_DEVICE_LABEL = 1059;

// "Communications Protocol".
constexpr int IDC_CP_PROTOCOL_FIRST = 1034;  // 7 buttons
constexpr int IDC_CP_DUPLEX_FIRST = 1041;    // 4 buttons
constexpr int IDC_CP_BAUD_FIRST = 1048;      // 14 buttons
constexpr int IDC_CP_PARITY_FIRST = 1284;    // 3 buttons
constexpr int IDC_CP_DATA_FIRST = 1426;      // "8 Data Bits", "7 Data Bits"
constexpr int IDC_CP_STOP_FIRST = 1428;      // "1 Stop Bit", "2 Stop Bits"
constexpr int IDC_CP_SPIN_FIRST = 1210;      // 9 spins, 1210..1218
constexpr int IDC_CP_OPTION_A = 1412;
constexpr int IDC_CP_OPTION_B = 1413;
constexpr int IDC_CP_PASS_VARNET = 1224;
constexpr int IDC_CP_PASS_OTHER = 1225;
constexpr int IDC_CP_DECODE_VARNET = 1226;
constexpr int IDC_CP_HANDSHAKE = 1441;
constexpr int IDC_CP_HANDSHAKE_LABEL = 1442;
// The spins' buddy edits in spin order.
constexpr int kCommSpinBuddies[9] = {1029, 1030, 1031, 1032, 1033, 1062, 1063, 1064, 1065};

// "Dynamic Port Transmission Filter Setting".
constexpr UINT IDD_TEMP_FILTER = 161;
constexpr int IDC_TPF_BOX = 1003;
constexpr int IDC_TPF_BOX_SPIN = 1004;
constexpr int IDC_TPF_DEVICE = 1005;
constexpr int IDC_TPF_BROWSE1 = 1013;
constexpr int IDC_TPF_FILE1 = 1014;
constexpr int IDC_TPF_FILE2 = 1015;
constexpr int IDC_TPF_BROWSE2 = 1016;
constexpr int IDC_TPF_DEVICE_LABEL = 1045;
constexpr int IDC_TPF_BOX_LABEL = 1046;
constexpr int IDC_TPF_LIST = 1074;
constexpr int IDC_TPF_SEND = 1075;
constexpr int IDC_TPF_USE = 1076;
constexpr int IDC_TPF_REVERT = 1077;
constexpr int IDC_TPF_BEEP = 1078;
constexpr int IDC_TPF_DEFAULTS = 1079;
constexpr int IDC_TPF_LIST_LABEL = 1081;
constexpr int IDC_TPF_LOADED = 1082;
constexpr int IDC_TPF_LISTED = 1083;

// "Varnet 1-2 translation".
constexpr UINT IDD_TRANSLATE = 155;
constexpr int IDC_XLT_ENABLE = 1060;
constexpr int IDC_XLT_PROCESSES = 1061;
constexpr int IDC_XLT_PHYSICAL = 1062;
constexpr int IDC_XLT_LOGICAL_1C = 1063;
constexpr int IDC_XLT_PHYSICAL_5C = 1064;
constexpr int IDC_XLT_BLOCK_6C = 1065;
constexpr int IDC_XLT_BOX = 1069;
constexpr int IDC_XLT_BOX_SPIN = 1067;
constexpr int IDC_XLT_AREA = 1070;
constexpr int IDC_XLT_AREA_SPIN = 1071;
constexpr int IDC_XLT_CHANNEL = 1073;
constexpr int IDC_XLT_CHANNEL_SPIN = 1074;
constexpr int IDC_XLT_PRESET = 1076;
constexpr int IDC_XLT_PRESET_SPIN = 1077;
constexpr int IDC_XLT_BOX_HEX = 1099;
constexpr int IDC_XLT_AREA_HEX = 1100;
