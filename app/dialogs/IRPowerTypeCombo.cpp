/*
 * Copies the power names and their values from the shared option list into a combo, stopping at
 * the shorter array so that each name has its value.
 */
#include "app/dialogs/IRPowerTypeCombo.h"

#include "panelcontent/ir/IROptionLists.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

void FillIRPowerTypeCombo(HWND combo) {
  if (!combo) return;
  CStringArray names;
  CDWordArray values;
  GetIRPowerTypes(names, values);
  for (INT_PTR i = 0; i < names.GetSize() && i < values.GetSize(); ++i) {
    LRESULT index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].GetString()));
    if (index >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(values[i]));
  }
}
