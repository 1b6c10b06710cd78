/*
 * Holds the flags that the menu code shares during a menu loop, and answers a few questions about
 * the system and the string resources. LoadMenuString registers the strings itself, so callers
 * need no setup first.
 */
#include "uitoolkit/menus/MenuState.h"

#include <mutex>

#include "platform/window/SystemMetrics.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/OSVersion.h"

BOOL ktMenuExpand = FALSE;
BOOL ktPopupMenuActive = FALSE;
BOOL ktMenuBarIdle = TRUE;
BOOL ktExpandSelected = FALSE;
BOOL ktExpandCommand = FALSE;
BOOL ktShowMnemonics = FALSE;
UINT ktMenuAttachSide = 0;
CRect ktMenuAttachRect;
int ktSysMenuSkipCount = 0;
int ktMenuImageMarginX = 1;
int ktMenuImageMarginY = 1;

int KTDialogFrameX() {
  static const int size = GetSystemMetrics(SM_CXDLGFRAME);
  return size;
}

int KTDialogFrameY() {
  static const int size = GetSystemMetrics(SM_CYDLGFRAME);
  return size;
}

BOOL KTIsWin95OrNT4() {
  const OSVERSIONINFO& v = *GetOSVersionInfo();
  // Platform 1 is the Windows 95 line and 2 is NT. Windows 98 reports 4.10, so the minor version
  // test leaves it out.
  return (v.dwPlatformId == 1 && v.dwMajorVersion == 4 && v.dwMinorVersion < 10) ||
         (v.dwPlatformId == 2 && v.dwMajorVersion == 4 && v.dwMinorVersion == 0);
}

void AddMenuResources() {
  static std::once_flag once;
  // Later calls pass straight through, so the strings are added once however often a text is
  // loaded.
  std::call_once(once, [] {
    AddStringResources(
        {
            {kIdsRecentItemSection, "Recent Item List"},
            {kIdsRecentItemEntry, "Item%d"},
            {kIdsMenuBarTitle, "Menu Bar"},
            {kIdsMoreWindows, "More Windows..."},
            {kIdsMinimizeWindow, "Minimize Window"},
            {kIdsRestoreWindow, "Restore Window"},
            {kIdsCloseWindow, "Close Window"},
            {kIdsDisplayFullMenus, "Display full menus"},
        },
        KTGlobalData().m_hResModule);
  });
}

CString LoadMenuString(UINT id) {
  AddMenuResources();
  // Zeroed, so a failed load gives an empty string; longer texts are cut at 255 characters.
  char buffer[256] = {};
  LoadString(KTGlobalData().m_hResModule, id, buffer, static_cast<int>(sizeof buffer));
  return CString(buffer);
}
