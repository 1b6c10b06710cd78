// Dialog and control ids of the device settings pages.
#pragma once

#include "platform/base/Types.h"

// A control id has to be unique only within its own dialog, and the pages reuse many numbers.
// 1160, for instance, is a select box on Device Config and on Lamp Runtime, but a test button on
// Load Current.
constexpr UINT IDD_DIM_CHLEVEL = 168;

// "Set Channel Level".
constexpr int IDC_CHL_SLIDER_FIRST = 1102;  // channels 1..12: 1102..1113
// Follows directly on the last slider id, 1113.
constexpr int IDC_CHL_PERCENT_FIRST = 1114;  // 1114..1125
// One label per row, 1500..1511; the other pages number their labels the same way.
constexpr int IDC_CHL_LABEL_FIRST = 1500;    // the row numbers above the sliders
constexpr int IDC_CHL_REQUEST_SELECTED = 1127;
constexpr int IDC_CHL_REQUEST_ALL = 1128;
constexpr int IDC_CHL_WRITE_SELECTED = 1129;
constexpr int IDC_CHL_WRITE_ALL = 1130;
constexpr int IDC_CHL_SELECTED = 1133;
constexpr int IDC_CHL_SELECTED_SPIN = 1134;
constexpr int IDC_CHL_MESSAGES = 1227;
// The three connection radio buttons have consecutive ids here, 1227..1229, with their group box
// outside that range.
constexpr int IDC_CHL_BASE_INTERFACE = 1228;
constexpr int IDC_CHL_CACHE = 1229;
constexpr int IDC_CHL_CONNECTION_GROUP = 1237;

// A row control's id is its block's first id plus the row, 0 to 11. The blocks are laid out for
// exactly this many rows: with 13, the last slider would get 1102 + 12 = 1114, which is the first
// percent box, and the last "Non dim" box would get 1223, the first "Duplicate" box.
constexpr int kDimRows = 12;

// Adds the pages' dialog templates to the resources (again is harmless).
void RegisterDimDialogResources();

constexpr UINT IDD_DIM_PRESETLEV = 209;

// "Preset Levels" (the level edits share the ids of the channel level page's).
constexpr int IDC_PRL_LEVEL_FIRST = 1114;  // 1114..1125
constexpr int IDC_PRL_LABEL_FIRST = 1500;
constexpr int IDC_PRL_REQUEST_SELECTED = 1153;
constexpr int IDC_PRL_REQUEST_ALL = 1154;
constexpr int IDC_PRL_WRITE_SELECTED = 1155;
constexpr int IDC_PRL_WRITE_ALL = 1156;
constexpr int IDC_PRL_SELECTED = 1158;
constexpr int IDC_PRL_SELECTED_SPIN = 1159;
constexpr int IDC_PRL_PRESET = 1161;
constexpr int IDC_PRL_PRESET_SPIN = 1162;
constexpr int IDC_PRL_CANCEL = 1163;
constexpr int IDC_PRL_MAX_PRESET = 1165;
constexpr int IDC_PRL_MAX_PRESET_SPIN = 1166;
// Stands outside the run of ids around it, because 1160 to 1162 are partly taken by the preset
// edit and its spin on this page.
constexpr int IDC_PRL_SELECT_LEVELS = 1306;
constexpr int IDC_PRL_MAX_REQUEST = 1307;
constexpr int IDC_PRL_MAX_WRITE = 1308;
constexpr int IDC_PRL_MESSAGES = 1235;
constexpr int IDC_PRL_BASE_INTERFACE = 1236;
// The group box's id lies between those of Base Interface and Cache, so a loop or range from 1235
// to 1238 takes in the group box as well as the radio buttons.
constexpr int IDC_PRL_CONNECTION_GROUP = 1237;
constexpr int IDC_PRL_CACHE = 1238;

constexpr UINT IDD_DIM_CONFIG = 170;

// "Device Config": six columns of channel parameters, each with a select box.
constexpr int IDC_CFG_AREA_FIRST = 1114;      // "Logical Area" edits 1114..1125
constexpr int IDC_CFG_CHANNEL_FIRST = 1127;   // "Logical Channel" edits 1127..1138
constexpr int IDC_CFG_BASE_FIRST = 1140;      // "Base Link Area" edits 1140..1151
constexpr int IDC_CFG_JOIN_FIRST = 1168;      // "Join" edits 1168..1179
constexpr int IDC_CFG_NONDIM_FIRST = 1211;    // "Non dim" boxes 1211..1222
constexpr int IDC_CFG_DUPLICATE_FIRST = 1223;  // "Duplicate" boxes 1223..1234
constexpr int IDC_CFG_LABEL_FIRST = 1500;
constexpr int IDC_CFG_SELECT_AREA = 1160;
constexpr int IDC_CFG_SELECT_CHANNEL = 1161;
constexpr int IDC_CFG_SELECT_BASE = 1162;
// The select box ids do not run in column order, so a box's column has to be looked up in a table
// and cannot be computed from its id.
constexpr int IDC_CFG_SELECT_JOIN = 1181;
constexpr int IDC_CFG_SELECT_NONDIM = 1166;
constexpr int IDC_CFG_SELECT_DUPLICATE = 1167;
constexpr int IDC_CFG_REQUEST_SELECTED = 1153;
constexpr int IDC_CFG_REQUEST_ALL = 1154;
constexpr int IDC_CFG_WRITE_SELECTED = 1155;
constexpr int IDC_CFG_WRITE_ALL = 1156;
constexpr int IDC_CFG_SELECTED = 1158;
constexpr int IDC_CFG_SELECTED_SPIN = 1159;
constexpr int IDC_CFG_CANCEL = 1163;
constexpr int IDC_CFG_MESSAGES = 1235;
constexpr int IDC_CFG_BASE_INTERFACE = 1236;
constexpr int IDC_CFG_CONNECTION_GROUP = 1237;
constexpr int IDC_CFG_CACHE = 1238;

constexpr UINT IDD_DIM_LAMPRUNTIME = 208;

// "Lamp Runtime": one column of runtimes (hours:minutes).
constexpr int IDC_LRT_RUNTIME_FIRST = 1114;  // 1114..1125
constexpr int IDC_LRT_LABEL_FIRST = 1500;
constexpr int IDC_LRT_SELECT = 1160;
constexpr int IDC_LRT_REQUEST_SELECTED = 1153;
constexpr int IDC_LRT_REQUEST_ALL = 1154;
constexpr int IDC_LRT_WRITE_SELECTED = 1155;
constexpr int IDC_LRT_WRITE_ALL = 1156;
constexpr int IDC_LRT_SELECTED = 1158;
constexpr int IDC_LRT_SELECTED_SPIN = 1159;
constexpr int IDC_LRT_CANCEL = 1163;
constexpr int IDC_LRT_MESSAGES = 1235;
constexpr int IDC_LRT_BASE_INTERFACE = 1236;
constexpr int IDC_LRT_CONNECTION_GROUP = 1237;
constexpr int IDC_LRT_CACHE = 1238;

constexpr UINT IDD_DIM_LOADCURRENT = 210;

// "Load Current": reference, detailed and instant currents per channel.
constexpr int IDC_LDC_REFERENCE_FIRST = 1114;  // 1114..1125
constexpr int IDC_LDC_DETAILED_FIRST = 1127;   // 1127..1138
// This column has no select box; the template's column table gives it 0 instead.
constexpr int IDC_LDC_DETAILED_ID_FIRST = 1140;  // 1140..1151
constexpr int IDC_LDC_INSTANT_FIRST = 1168;    // 1168..1179
constexpr int IDC_LDC_LABEL_FIRST = 1500;
constexpr int IDC_LDC_SELECT_REFERENCE = 1309;
constexpr int IDC_LDC_SELECT_DETAILED = 1161;
constexpr int IDC_LDC_SELECT_INSTANT = 1181;
constexpr int IDC_LDC_REQUEST_SELECTED = 1153;
constexpr int IDC_LDC_REQUEST_ALL = 1154;
constexpr int IDC_LDC_WRITE_SELECTED = 1155;
constexpr int IDC_LDC_WRITE_ALL = 1156;
constexpr int IDC_LDC_SELECTED = 1158;
constexpr int IDC_LDC_SELECTED_SPIN = 1159;
constexpr int IDC_LDC_CANCEL = 1163;
// 1160 and 1162 are select boxes on Device Config but push buttons here, so code shared between
// pages must not judge a control by its number alone.
constexpr int IDC_LDC_INIT_REFERENCE = 1160;
constexpr int IDC_LDC_INIT_DETAILED = 1162;
constexpr int IDC_LDC_TEST_ID = 1165;
constexpr int IDC_LDC_TEST_ID_SPIN = 1166;
constexpr int IDC_LDC_MESSAGES = 1235;
constexpr int IDC_LDC_BASE_INTERFACE = 1236;
constexpr int IDC_LDC_CONNECTION_GROUP = 1237;
constexpr int IDC_LDC_CACHE = 1238;

constexpr UINT IDD_DIM_DIAGS = 175;

// "Diagnostics": a panel's communications ports.
constexpr int IDC_DIAG_PORT1 = 1085;
// Has to stay next to IDC_DIAG_PORT1: the page uses the two as the bounds of a radio button range
// and of a message map range.
constexpr int IDC_DIAG_PORT2 = 1086;
constexpr int IDC_DIAG_CONNECTED = 1185;
constexpr int IDC_DIAG_ERRORS = 1186;
constexpr int IDC_DIAG_CLEAR = 1187;
constexpr int IDC_DIAG_BUFFER = 1188;
constexpr int IDC_DIAG_QUEUE = 1189;
// Lies apart from the other retrieve ids, so the message map gives it a range of its own.
constexpr int IDC_DIAG_TYPE = 1206;
constexpr int IDC_DIAG_LIST = 1207;
constexpr int IDC_DIAG_TEXT = 1208;
