#pragma once
// The control styles the settings pages' and device tools' dialog templates share.
#include <cstdio>

#include "devicecfg/ui/DimDialogIds.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

namespace dialogstyle {

constexpr int kStatic = -1;
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kNumber = ES_NUMBER | kEdit;
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Row labels need texts that live as long as the templates: "1".."12".
inline const char* RowNumber(int row) {
  static char numbers[kDimRows][12];
  std::snprintf(numbers[row], sizeof numbers[row], "%d", row + 1);
  return numbers[row];
}

}  // namespace dialogstyle
