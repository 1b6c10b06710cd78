// Dialog and control ids of the device settings pages.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDD_DIM_CHLEVEL = 168;

// "Set Channel Level".
constexpr int IDC_CHL_SLIDER_FIRST = 1102;  // channels 1..12: 1102..1113
constexpr int IDC_CHL_PERCENT_FIRST = 1114;  // 1114..1125
constexpr int IDC_CHL_LABEL_FIRST = 1500;    // the row numbers above the sliders
constexpr int IDC_CHL_REQUEST_SELECTED = 1127;
constexpr int IDC_CHL_REQUEST_ALL = 1128;
constexpr int IDC_CHL_WRITE_SELECTED = 1129;
constexpr int IDC_CHL_WRITE_ALL = 1130;
constexpr int IDC_CHL_SELECTED = 1133;
constexpr int IDC_CHL_SELECTED_SPIN = 1134;
constexpr int IDC_CHL_MESSAGES = 1227;
constexpr int IDC_CHL_BASE_INTERFACE = 1228;
constexpr int IDC_CHL_CACHE = 1229;
constexpr int IDC_CHL_CONNECTION_GROUP = 1237;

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
constexpr int IDC_PRL_SELECT_LEVELS = 1306;
constexpr int IDC_PRL_MAX_REQUEST = 1307;
constexpr int IDC_PRL_MAX_WRITE = 1308;
constexpr int IDC_PRL_MESSAGES = 1235;
constexpr int IDC_PRL_BASE_INTERFACE = 1236;
constexpr int IDC_PRL_CONNECTION_GROUP = 1237;
constexpr int IDC_PRL_CACHE = 1238;
