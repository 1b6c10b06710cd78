/*
 * Builds the learn, play and test dialog templates in code and adds each to the program's
 * resources under its id. A template gets its caption, style and size first and then its controls,
 * whose order is also the tab order. All of it happens in the initializer of one static local, so
 * the first call does the work and later calls find it done.
 */
#include "panelcontent/ir/ui/IRDialogIds.h"

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

namespace {
constexpr int kStatic = -1;  // labels and frames nobody addresses
}  // namespace

void RegisterIRDialogResources() {
  // The language runs this initializer once, even when threads call together; if it throws, the
  // next call tries again. The bool exists only to carry it.
  static const bool registered = [] {
    const DWORD popup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // SS_NOPREFIX shows an ampersand as it is. Labels with a shortcut letter, such as "Operation
    // &Name:", use plain SS_LEFT instead, or the letter would not work.
    const DWORD label = SS_LEFT | SS_NOPREFIX;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;

    DialogTemplate learn;
    learn.caption = "Learn Code";
    learn.style = popup;
    learn.cx = 246;
    learn.cy = 161;
    // A label's shortcut letter moves to the next control that can take the focus, so each such
    // label must stand directly before its edit box.
    learn.items = {
        DialogItem(WC_STATIC, kStatic, "Operation &Name:", SS_LEFT, 7, 9, 58, 8),
        DialogItem(WC_EDIT, IDC_IR_OPNAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 68, 7, 112, 12),
        DialogItem(WC_STATIC, kStatic, "Operation &ID", SS_LEFT, 7, 25, 58, 8),
        DialogItem(WC_EDIT, IDC_IR_OPNUMBER, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 68, 23, 40, 12),
        DialogItem(WC_BUTTON, kStatic, "Settings", BS_GROUPBOX, 7, 40, 173, 36),
        DialogItem(WC_STATIC, kStatic, "Dual Compare:", label, 15, 52, 60, 8),
        DialogItem(WC_STATIC, IDC_IR_DUALCOMPARE, "", label, 80, 52, 40, 8),
        DialogItem(WC_STATIC, kStatic, "Disabled Codes:", label, 15, 63, 60, 8),
        DialogItem(WC_STATIC, IDC_IR_DISABLEDCODES, "", label, 80, 63, 40, 8),
        DialogItem(WC_STATIC, kStatic, "Status:", label, 7, 83, 30, 8),
        DialogItem(WC_STATIC, IDC_IR_STATUS, "", label, 40, 83, 140, 8),
        DialogItem(WC_EDIT, IDC_IR_CODETEXT, "",
                   ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 95, 232, 59),
        // OK is the default: Return after a learn keeps the code (Read would start
        // another learn and give it up).
        DialogItem(WC_BUTTON, IDC_IR_READ, "&Read", button | WS_GROUP, 189, 7, 50, 14),
        DialogItem(WC_BUTTON, IDC_IR_ADD, "&Add", button, 189, 24, 50, 14),
        DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 189, 45, 50, 14),
        DialogItem(WC_BUTTON, IDCANCEL, "Cancel", button, 189, 62, 50, 14),
    };
    AddDialogResource(IDD_TPDIR_LEARN, learn);

    DialogTemplate play;
    play.caption = "Play IR Codes";
    play.style = popup;
    play.cx = 186;
    play.cy = 129;
    // The button that reads Cancel carries IDOK, so pressing it arrives as OK, while Esc and the
    // close box arrive as IDCANCEL. Return presses Play, the default button.
    play.items = {
        DialogItem(WC_STATIC, kStatic, "&Select Component", SS_LEFT, 7, 7, 118, 8),
        DialogItem(WC_LISTBOX, IDC_IR_COMPONENTS, "",
                   LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, 18, 118, 78),
        DialogItem(WC_STATIC, kStatic, "&Enter Operation Number:", SS_LEFT, 7, 104, 86, 8),
        DialogItem(WC_EDIT, IDC_IR_PLAYNUMBER, "0", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 95, 102, 30,
                   12),
        DialogItem(WC_BUTTON, IDC_IR_PLAY, "&Play", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 131, 18, 48, 14),
        DialogItem(WC_BUTTON, IDOK, "Cancel", button, 131, 35, 48, 14),
    };
    AddDialogResource(IDD_TPDIR_PLAY, play);

    DialogTemplate test;
    test.caption = "Test Model";
    test.style = popup;
    test.cx = 186;
    test.cy = 90;
    // The height of 70 given to the combo box includes its dropped list, not just the closed
    // field.
    test.items = {
        DialogItem(WC_STATIC, kStatic, "&Select Operation:", SS_LEFT, 7, 7, 118, 8),
        DialogItem(WC_COMBOBOX, IDC_IR_OPERATIONS, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 7, 18, 118,
                   70),
        DialogItem(WC_BUTTON, IDC_IR_TEST, "&Test", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 131, 18, 48, 14),
        DialogItem(WC_BUTTON, IDOK, "Cancel", button, 131, 35, 48, 14),
    };
    AddDialogResource(IDD_TPDIR_TEST, test);
    return true;
  }();
  (void)registered;
}
