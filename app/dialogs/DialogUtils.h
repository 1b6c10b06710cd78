// Small helpers that the dialogs and property pages of several parts of the
// program share: range checks of typed integers for dialog data exchange,
// and combo-box selection by item data.
#pragma once

#include "platform/base/String.h"
#include "platform/framework/Dialog.h"

// Reads the leading decimal integer of text (leading white space, an
// optional sign, then digits up to the first other character; 0 without
// digits). When the exchange stores what the user typed and the value lies
// outside min..max, shows "Please enter an integer between min and max."
// and fails the exchange; when it fills the controls, nothing is checked.
void DDV_MinMaxIntString(CDataExchange* dx, const CString& text, int minValue, int maxValue);
// The same check on the control's window text.
void DDV_MinMaxIntControl(CDataExchange* dx, CWnd* control, int minValue, int maxValue);

// The item data of the combo box's selected item; -1 when nothing is selected.
int GetComboSelItemData(HWND box);
// Selects the first item whose item data is data and returns its index; -1
// (selection unchanged) when no item has it.
int SelectComboItemByData(HWND box, int data);

// The leading decimal integer of text as the range checks read it; values
// beyond the range of long long are held at its ends.
long long ParseLeadingInteger(const char* text);
