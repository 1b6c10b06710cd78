// Dialog and control ids of the panel settings pages.
#pragma once

#include "platform/base/Types.h"

constexpr UINT IDD_TPGENERAL = 204;
constexpr UINT IDD_TPLCD_STARTPAGE = 213;
constexpr UINT IDD_TPLCD_GLOBAL = 214;
constexpr UINT IDD_TPLCD_DISPLAY = 215;

// "General" (the device settings sheet's panel page).
constexpr int IDC_GEN_STARTPAGE = 1029;
constexpr int IDC_GEN_BRIGHTNESS = 1030;
constexpr int IDC_GEN_CONTRAST = 1031;
constexpr int IDC_GEN_INACTIVE = 1032;
constexpr int IDC_GEN_STARTPAGE_SPIN = 1210;
constexpr int IDC_GEN_BRIGHTNESS_SPIN = 1211;
constexpr int IDC_GEN_CONTRAST_SPIN = 1212;
constexpr int IDC_GEN_INACTIVE_SPIN = 1213;

// "Global".
constexpr int IDC_LCD_BEEP = 1258;
constexpr int IDC_LCD_NEVER = 1311;
constexpr int IDC_LCD_TIMEOUT_SPIN = 1312;
constexpr int IDC_LCD_TIMEOUT = 1313;
// "Start Page".
constexpr int IDC_LCD_PAGES = 1310;
// "LCD Display".
constexpr int IDC_LCD_NORMAL = 1314;
constexpr int IDC_LCD_REVERSE = 1315;
constexpr int IDC_LCD_BRIGHTNESS = 1316;
constexpr int IDC_LCD_CONTRAST = 1317;
constexpr int IDC_LCD_INACTIVE = 1318;
constexpr int IDC_LCD_BRIGHTNESS_VALUE = 1319;
constexpr int IDC_LCD_CONTRAST_VALUE = 1320;
constexpr int IDC_LCD_INACTIVE_VALUE = 1321;

// Adds the pages' dialog templates to the resources (again is harmless).
void RegisterLCDDialogResources();
