/*
 * Finds a number field whose text its up-down control refuses, and words the message about it.
 * FindRefusedSpinField walks a window's children and recurses into panels; on a hit it fills the
 * refusal with the label from FieldLabel and the range from SpinRangeText. FieldRefusalText later
 * joins those parts with what the field holds.
 */
#include "platform/framework/FieldCheck.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/window/Window.h"

namespace {

bool IsClass(HWND hwnd, const char* name) {
  char buffer[64] = {};
  return GetClassName(hwnd, buffer, static_cast<int>(sizeof buffer)) > 0 && CString(buffer).CompareNoCase(name) == 0;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Looks at the window's own style bits only, so a field inside a hidden parent still counts as
// live.
bool IsLive(HWND hwnd) { return (StyleOf(hwnd) & WS_VISIBLE) && !(StyleOf(hwnd) & WS_DISABLED); }

}  // namespace

CString FieldLabel(HWND control) {
  // The label is the static just before the field; a control that takes the
  // focus in between belongs to another label.
  for (HWND c = control ? GetWindow(control, GW_HWNDPREV) : nullptr; c; c = GetWindow(c, GW_HWNDPREV)) {
    if (!IsClass(c, WC_STATIC)) {
      if (StyleOf(c) & WS_TABSTOP) break;
      continue;
    }
    CString text = GetWindowTextString(c);
    if (text.IsEmpty()) continue;
    CString label;
    for (int i = 0; i < text.GetLength(); ++i) {
      // Unless the static shows ampersands as they are, a single one is dropped and a double one
      // gives one: "&Start && Stop:" becomes "Start & Stop".
      if (text[i] == '&' && !(StyleOf(c) & SS_NOPREFIX)) {
        if (i + 1 < text.GetLength() && text[i + 1] == '&') label += text[++i];
        continue;
      }
      label += text[i];
    }
    label.TrimRight();
    if (!label.IsEmpty() && label[label.GetLength() - 1] == ':') label = label.Left(label.GetLength() - 1);
    label.TrimRight();
    return label;
  }
  return CString();
}

CString SpinRangeText(HWND spin) {
  int lower = 0, upper = 0;
  SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  // An up-down control may count downwards, with its lower limit above its upper one; a range of
  // 100 to 0 still reads "0 to 100".
  const int low = std::min(lower, upper), high = std::max(lower, upper);
  if (SendMessage(spin, UDM_GETBASE, 0, 0) == 16)
    return CString::Formatted("0x%04X to 0x%04X", static_cast<unsigned>(low), static_cast<unsigned>(high));
  return CString::Formatted("%d to %d", low, high);
}

bool FindRefusedSpinField(HWND window, FieldRefusal* refusal) {
  for (HWND c = window ? GetWindow(window, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // Fields inside a panel of the dialog are the dialog's; a dialog inside it
    // (a sheet's page) checks its own.
    if (GetWindow(c, GW_CHILD) && !dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(c)) &&
        FindRefusedSpinField(c, refusal))
      return true;
    if (!IsClass(c, UPDOWN_CLASS) || !(StyleOf(c) & UDS_SETBUDDYINT)) continue;
    auto* buddy = reinterpret_cast<HWND>(SendMessage(c, UDM_GETBUDDY, 0, 0));
    if (!buddy || !IsWindow(buddy) || !IsLive(buddy) || (StyleOf(buddy) & ES_READONLY)) continue;
    BOOL error = FALSE;
    // The control itself judges its buddy's text: error comes back nonzero when the text is no
    // number or lies outside the range.
    SendMessage(c, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
    if (!error) continue;
    if (refusal) {
      *refusal = FieldRefusal();
      refusal->control = buddy;
      refusal->field = FieldLabel(buddy);
      refusal->takes = SpinRangeText(c);
    }
    return true;
  }
  return false;
}

CString FieldRefusalText(const CString& where, const FieldRefusal& refusal, const CString& outcome) {
  // Without a text of its own, the refusal shows what the control holds now, when the message is
  // built.
  const CString text = refusal.text.IsEmpty() && refusal.control ? GetWindowTextString(refusal.control) : refusal.text;
  CString message;
  if (!where.IsEmpty()) message = where + ": ";
  message += CString::Formatted("the %s \"%s\" is not %s (%s).", refusal.field.GetString(), text.GetString(),
                                refusal.form.GetString(), refusal.takes.GetString());
  if (!outcome.IsEmpty()) message += " " + outcome;
  return message;
}
