#include "devicecfg/ui/DimDialogIds.h"

#include <cstdio>

#include "platform/controls/Controls.h"
#include "platform/controls/Trackbar.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kStatic = -1;
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;

// Row labels need texts that live as long as the table: "1".."12".
const char* RowNumber(int row) {
  static char numbers[kDimRows][4];
  std::snprintf(numbers[row], sizeof numbers[row], "%d", row + 1);
  return numbers[row];
}

}  // namespace

void RegisterDimDialogResources() {
  static const bool registered = [] {
    DialogTemplate level;
    level.caption = "Set Channel Level";
    level.style = kPage;
    level.cx = 300;
    level.cy = 178;
    for (int row = 0; row < kDimRows; ++row) {
      const auto x = static_cast<short>(8 + 24 * row);
      level.items.push_back(DialogItem(WC_STATIC, IDC_CHL_LABEL_FIRST + row, RowNumber(row), SS_CENTER, x, 7, 20, 8));
      level.items.push_back(DialogItem(TRACKBAR_CLASS, IDC_CHL_SLIDER_FIRST + row, "",
                                       TBS_VERT | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP | (row == 0 ? WS_GROUP : 0), x,
                                       17, 20, 80));
      level.items.push_back(DialogItem(WC_EDIT, IDC_CHL_PERCENT_FIRST + row, "",
                                       ES_READONLY | ES_CENTER | WS_BORDER, x, 100, 20, 12));
    }
    const DialogItemTemplate rest[] = {
        DialogItem(WC_BUTTON, IDC_CHL_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 8, 120, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_CHL_REQUEST_ALL, "Request &All Channels", kButton, 8, 137, 100, 14),
        DialogItem(WC_BUTTON, IDC_CHL_WRITE_SELECTED, "Write Selected Channel", kButton, 112, 120, 100, 14),
        DialogItem(WC_BUTTON, IDC_CHL_WRITE_ALL, "Write All Channels", kButton, 112, 137, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected &Channel", SS_LEFT, 8, 159, 60, 8),
        DialogItem(WC_EDIT, IDC_CHL_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 157, 30,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_CHL_SELECTED_SPIN, "", kSpin, 100, 157, 10, 12),
        DialogItem(WC_BUTTON, IDC_CHL_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 218, 117, 74, 54),
        DialogItem(WC_BUTTON, IDC_CHL_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 224, 129,
                   64, 10),
        DialogItem(WC_BUTTON, IDC_CHL_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 224, 142, 64, 10),
        DialogItem(WC_BUTTON, IDC_CHL_CACHE, "Cac&he", BS_AUTORADIOBUTTON, 224, 155, 64, 10),
    };
    for (const auto& item : rest) level.items.push_back(item);
    AddDialogResource(IDD_DIM_CHLEVEL, level);

    DialogTemplate preset;
    preset.caption = "Preset Levels";
    preset.style = kPage;
    preset.cx = 300;
    preset.cy = 178;
    for (int row = 0; row < kDimRows; ++row) {
      const auto x = static_cast<short>(8 + 24 * row);
      preset.items.push_back(DialogItem(WC_STATIC, IDC_PRL_LABEL_FIRST + row, RowNumber(row), SS_CENTER, x, 7, 22, 8));
      preset.items.push_back(DialogItem(WC_EDIT, IDC_PRL_LEVEL_FIRST + row, "",
                                        ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (row == 0 ? WS_GROUP : 0),
                                        x, 17, 22, 12));
    }
    const DialogItemTemplate presetRest[] = {
        DialogItem(WC_BUTTON, IDC_PRL_SELECT_LEVELS, "Preset &Level", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 8, 36,
                   80, 10),
        DialogItem(WC_BUTTON, IDC_PRL_REQUEST_SELECTED, "Request &Selected Channel", kButton | WS_GROUP, 8, 52, 100,
                   14),
        DialogItem(WC_BUTTON, IDC_PRL_REQUEST_ALL, "Request &All Channels", kButton, 8, 69, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_WRITE_SELECTED, "&Write Selected Channel", kButton, 112, 52, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_WRITE_ALL, "Write All &Channels", kButton, 112, 69, 100, 14),
        DialogItem(WC_BUTTON, IDC_PRL_CANCEL, "Cancel Write", kButton, 112, 86, 100, 14),
        DialogItem(WC_STATIC, kStatic, "Selected C&hannel", SS_LEFT, 8, 90, 60, 8),
        DialogItem(WC_EDIT, IDC_PRL_SELECTED, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 88, 30, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_SELECTED_SPIN, "", kSpin, 100, 88, 10, 12),
        DialogItem(WC_STATIC, kStatic, "Selected &Preset", SS_LEFT, 8, 106, 60, 8),
        DialogItem(WC_EDIT, IDC_PRL_PRESET, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 104, 30, 12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_PRESET_SPIN, "", kSpin, 100, 104, 10, 12),
        DialogItem(WC_BUTTON, kStatic, "Maximum Preset", BS_GROUPBOX, 8, 122, 204, 30),
        DialogItem(WC_STATIC, kStatic, "Ma&x Preset", SS_LEFT, 14, 136, 40, 8),
        DialogItem(WC_EDIT, IDC_PRL_MAX_PRESET, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 56, 134, 40,
                   12),
        DialogItem(UPDOWN_CLASS, IDC_PRL_MAX_PRESET_SPIN, "", kSpin, 96, 134, 10, 12),
        DialogItem(WC_BUTTON, IDC_PRL_MAX_REQUEST, "Re&quest", kButton, 108, 133, 48, 14),
        DialogItem(WC_BUTTON, IDC_PRL_MAX_WRITE, "W&rite", kButton, 158, 133, 48, 14),
        DialogItem(WC_BUTTON, IDC_PRL_CONNECTION_GROUP, "Connection Type", BS_GROUPBOX, 218, 117, 74, 54),
        DialogItem(WC_BUTTON, IDC_PRL_MESSAGES, "&Messages", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 224, 129,
                   64, 10),
        DialogItem(WC_BUTTON, IDC_PRL_BASE_INTERFACE, "&Base Interface", BS_AUTORADIOBUTTON, 224, 142, 64, 10),
        DialogItem(WC_BUTTON, IDC_PRL_CACHE, "Cach&e", BS_AUTORADIOBUTTON, 224, 155, 64, 10),
    };
    for (const auto& item : presetRest) preset.items.push_back(item);
    AddDialogResource(IDD_DIM_PRESETLEV, preset);
    return true;
  }();
  (void)registered;
}
