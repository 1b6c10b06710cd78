// The resources of the toolkit's list, header, hex editor and shortcut sheet:
// strings, the dialogs of the two shortcut pages, the context menus and the
// images of the edit commands. They are added
// to the toolkit's resource module on first use.
#pragma once

#include "platform/base/Types.h"

constexpr UINT kIdrKTPopupMenus = 4519;      // popup 1 "RClickHexEdit", popup 2 "RClickHeader"
constexpr int kKTHexEditPopupIndex = 1;
constexpr UINT kIdrKTHeaderImages = 4520;    // toolbar: Sort Ascending, Sort Descending, the three alignments
constexpr UINT kIdrKTEditImages = 4524;      // toolbar: Undo, Cut, Copy, Paste, Delete (16 x 15)
constexpr int kKTHeaderPopupIndex = 2;
constexpr UINT kIdsKTColumnInfo = 4542;      // "Column Info"
constexpr UINT kIdsKTResetToolbar = 4652;    // the toolbar's reset question
constexpr UINT kIddKTAccelPage1 = 4654;      // "Shortcut Assignments"; string: the sheet's caption
constexpr UINT kIddKTAccelPage2 = 4655;      // "Configure Shortcuts"; string: "Command"
constexpr UINT kIdsKTAccelSheet = 4654;
constexpr UINT kIdsKTColCommand = 4655;
constexpr UINT kIdsKTColKeys = 4656;
constexpr UINT kIdsKTColDescription = 4657;
constexpr UINT kIdsKTAllCommands = 4658;
constexpr UINT kIdsKTReassign = 4659;

// The shortcut pages' controls.
constexpr int IDC_KT_COMMANDS = 5561;
constexpr int IDC_KT_ASSIGNMENTS = 5562;
constexpr int IDC_KT_COMMANDLIST = 5563;
constexpr int IDC_KT_KEYEDIT = 5564;
constexpr int IDC_KT_CATEGORY = 5565;
constexpr int IDC_KT_ASSIGN = 5566;
constexpr int IDC_KT_RESETALL = 5567;
constexpr int IDC_KT_REMOVE = 5568;
constexpr int IDC_KT_EXPORT = 5569;
constexpr int IDC_KT_KEYLABEL = 5570;
constexpr int IDC_KT_HEADING = 5572;
constexpr int IDC_KT_DESCRIPTION = 5573;
constexpr int IDC_KT_DESCLABEL = 5574;    // "Description:"
constexpr int IDC_KT_ASSIGNLABEL = 5575;  // "Current Assignments:"

// Adds the resources to the toolkit's resource module once.
void EnsureKTControlResources();
