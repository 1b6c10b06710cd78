// What a field of a dialog can take is decided here, once. An edit that an
// up-down control reads as its number takes the numbers of that control's
// range; a dialog names the fields of its own forms (times, packets, table
// cells) through CDialog::FindRefusedField. A value a field cannot take stops
// whatever would store or send it, with one message that names the field,
// the text and what the field takes, and the focus is left on the field.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

struct FieldRefusal {
  HWND control = nullptr;                 // the field, which gets the focus
  CString field;                          // "Start Delay", "runtime of channel 3"
  CString text;                           // what it holds; the control's text when empty
  CString form = "a number it can take";  // what that text is not
  CString takes;                          // "0 to 255"
};

// The label a control is known by: the text of the static control in front
// of it, without its mnemonic mark or closing colon; empty without one.
CString FieldLabel(HWND control);
// An up-down control's range as a field states it, in the control's base.
CString SpinRangeText(HWND spin);
// The first visible, enabled edit of the window that an up-down control reads
// as its number and whose text is no number of the control's range.
bool FindRefusedSpinField(HWND window, FieldRefusal* refusal);
// The one message: "<where>: the <field> "<text>" is not <form> (<takes>). <outcome>"
CString FieldRefusalText(const CString& where, const FieldRefusal& refusal, const CString& outcome);
