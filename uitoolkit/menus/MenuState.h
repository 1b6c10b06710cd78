// What the popup menus, the cool menus and the menu bar share while menus
// are open. Only the user-interface thread reads or writes these, and only
// one menu loop runs at a time.
#pragma once

#include "platform/base/Rect.h"
#include "platform/resources/Resources.h"

// TRUE while menus are shown in full: set by the expand command, cleared by
// any other command and when a menu loop ends.
extern BOOL ktMenuExpand;
// TRUE while a CKTPopupMenu exists.
extern BOOL ktPopupMenuActive;
// TRUE except while the menu bar tracks its popups; the expand timer runs only then.
extern BOOL ktMenuBarIdle;
// TRUE when the last expand item drawn was highlighted.
extern BOOL ktExpandSelected;
// TRUE once the expand command passed the menu bar's frame hook in this tracking loop.
extern BOOL ktExpandCommand;
// TRUE while the menu bar draws its mnemonics although the keyboard cues are off.
extern BOOL ktShowMnemonics;
// The side (CBRS_ALIGN_ bits) and rectangle of the bar button the next popup
// drops from; the next WM_INITMENUPOPUP of a cool menu takes the side back to 0.
extern UINT ktMenuAttachSide;
extern CRect ktMenuAttachRect;
// Popups to leave to the system's drawing (a child's system menu shown by the menu bar).
extern int ktSysMenuSkipCount;
// Margins around a command's image in its cell: (4, 3) in the flat look, (1, 1) otherwise.
extern int ktMenuImageMarginX;
extern int ktMenuImageMarginY;

// The dialog-frame sizes, read once.
int KTDialogFrameX();
int KTDialogFrameY();
// TRUE on the systems whose menus have no expand-on-click or hover timers (Windows 95, NT 4.0).
BOOL KTIsWin95OrNT4();

// The menus' string resources.
constexpr UINT kIdsRecentItemSection = 4539;  // "Recent Item List"
constexpr UINT kIdsRecentItemEntry = 4540;    // "Item%d"
constexpr UINT kIdsMenuBarTitle = 4644;       // "Menu Bar"
constexpr UINT kIdsMoreWindows = 4653;        // "More Windows..."
constexpr UINT kIdsMinimizeWindow = 4660;     // "Minimize Window"
constexpr UINT kIdsRestoreWindow = 4661;      // "Restore Window"
constexpr UINT kIdsCloseWindow = 4662;        // "Close Window"
constexpr UINT kIdsDisplayFullMenus = 52783;  // the expand command's prompt
// Adds the strings above to the toolkit's resource module (once).
void AddMenuResources();
// A menu string resource (empty when missing).
CString LoadMenuString(UINT id);
