// The toolbar's customise dialog (TB_CUSTOMIZE) and the saving and restoring
// of its buttons (TB_SAVERESTORE). The dialog lists the buttons the parent
// offers (TBN_GETBUTTONINFO) beside the toolbar's own; the user adds,
// removes and moves buttons and resets the bar; the parent is asked and told
// through the TBN_ notifications below.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/registry/Registry.h"

constexpr UINT TB_SAVERESTORE = WM_USER + 26;
constexpr UINT TB_CUSTOMIZE = WM_USER + 27;

constexpr UINT TBN_GETBUTTONINFO = TBN_FIRST - 0;
constexpr UINT TBN_BEGINDRAG = TBN_FIRST - 1;
constexpr UINT TBN_ENDDRAG = TBN_FIRST - 2;
constexpr UINT TBN_BEGINADJUST = TBN_FIRST - 3;
constexpr UINT TBN_ENDADJUST = TBN_FIRST - 4;
constexpr UINT TBN_RESET = TBN_FIRST - 5;
constexpr UINT TBN_QUERYINSERT = TBN_FIRST - 6;
constexpr UINT TBN_QUERYDELETE = TBN_FIRST - 7;
constexpr UINT TBN_TOOLBARCHANGE = TBN_FIRST - 8;
constexpr UINT TBN_CUSTHELP = TBN_FIRST - 9;

// TB_SAVERESTORE: wParam TRUE saves, FALSE restores; lParam points to this.
struct TBSAVEPARAMS {
  HKEY hkr = nullptr;
  LPCSTR pszSubKey = nullptr;
  LPCSTR pszValueName = nullptr;
};

// The dialog's controls, for tests that press them.
constexpr int IDC_TBCUST_AVAILABLE = 201;
constexpr int IDC_TBCUST_CURRENT = 202;
constexpr int IDC_TBCUST_ADD = 203;
constexpr int IDC_TBCUST_REMOVE = 204;
constexpr int IDC_TBCUST_RESET = 205;
constexpr int IDC_TBCUST_HELP = 206;
constexpr int IDC_TBCUST_UP = 207;
constexpr int IDC_TBCUST_DOWN = 208;
constexpr int IDC_TBCUST_CLOSE = 2;  // IDCANCEL: Escape and the close box close it
#define WC_TBCUSTOMIZE "KestruneToolbarCustomize"

// Runs the dialog for the toolbar, modal to the toolbar's top-level window.
LRESULT ToolbarCustomize(HWND toolbar);
// Saves the buttons (idCommand, image, state, style of each, in order) or
// restores them: each saved button is found among the toolbar's buttons or
// those the parent offers; buttons not offered any more are left out.
LRESULT ToolbarSaveRestore(HWND toolbar, BOOL save, const TBSAVEPARAMS* params);
// The dialog's window while it is open (null otherwise), and a hook that runs
// each time its loop is idle (tests and pictures drive the dialog from it).
HWND ToolbarCustomizeWindow();
void SetToolbarCustomizeIdleHook(void (*hook)(HWND dialog));
