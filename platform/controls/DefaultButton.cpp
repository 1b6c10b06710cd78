/*
 * Moves the thick default frame among the push buttons of a dialog. Dialogs are told apart by a
 * window property, so a window has to go through MarkDialogWindow before OutermostDialog or
 * ShowDialogDefaultButton will treat it as one. ShowDialogDefaultButton picks the target, either
 * the focused push button or the one named by DM_GETDEFID, and Restyle then walks the tree of
 * child windows and gives that look to the target alone.
 */
#include "platform/controls/DefaultButton.h"

#include <strings.h>

#include "platform/controls/Controls.h"

namespace {

constexpr char kDialogProp[] = "KestruneDialog";

bool IsPushButton(HWND hwnd) {
  char cls[16] = {};
  if (!hwnd || !GetClassName(hwnd, cls, sizeof cls) || strcasecmp(cls, WC_BUTTON) != 0) return false;
  const DWORD type = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsDialog(HWND hwnd) { return hwnd && GetProp(hwnd, kDialogProp) != nullptr; }

void Restyle(HWND parent, HWND target) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (IsPushButton(c)) {
      const DWORD want = c == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      // Buttons that already have the wanted type get no message and so no needless repaint.
      if ((static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK) != want)
        SendMessage(c, BM_SETSTYLE, want, TRUE);
    } else {
      Restyle(c, target);
    }
  }
}

}  // namespace

void MarkDialogWindow(HWND dialog) {
  if (dialog) SetProp(dialog, kDialogProp, reinterpret_cast<HANDLE>(1));
}

HWND OutermostDialog(HWND window) {
  HWND dialog = nullptr;
  // A window without WS_CHILD ends the walk, since GetParent would give its owner there, not a
  // window that contains it.
  for (HWND w = window; IsDialog(w); w = (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
    dialog = w;
  return dialog;
}

void ShowDialogDefaultButton(HWND dialog, HWND focus) {
  if (!IsDialog(dialog)) return;
  HWND target = nullptr;
  if (IsPushButton(focus) && IsChild(dialog, focus)) {
    target = focus;
  } else {
    const LRESULT id = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(id) == DC_HASDEFID) target = GetDlgItem(dialog, LOWORD(id));
  }
  Restyle(dialog, target);
}
