// The default push button of a dialog: the one Enter presses when the
// keyboard is on a control that is not a push button, drawn with the thick
// frame. A push button that has the keyboard is the one Enter presses, so it
// takes that look while it has it, and the dialog's default button (its
// answer to DM_GETDEFID) takes it back once the keyboard goes on to a control
// that is not a push button. A dialog inside a dialog (a property page in its
// sheet) is part of the outer one: the page's buttons and the sheet's OK,
// Cancel and Apply share one default.
#pragma once

#include "platform/window/Window.h"

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Marks a window as a dialog (dialog box, property sheet or page, dialog bar),
// which answers DM_GETDEFID.
void MarkDialogWindow(HWND dialog);
// The outermost of the dialogs that hold one another from window outwards
// (window itself when it is one and no dialog holds it), or null.
HWND OutermostDialog(HWND window);
// Gives the thick frame to `focus` when it is a push button inside the
// dialog, else to the dialog's default button; every other push button of the
// dialog looks plain (BM_SETSTYLE).
void ShowDialogDefaultButton(HWND dialog, HWND focus);
