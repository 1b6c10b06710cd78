// The font picker: the file names of a device's font list, each entry
// carrying its font number.
#pragma once

#include "platform/framework/ComboBoxCtrl.h"

class CTPLCDFontCombo : public CComboBox {
 public:
  // Clears the picker and, when the device has a font list, adds one entry
  // per record and selects the first.
  void FillFonts(int deviceCode, int box);
  // Selects the first entry with the number; its index, -1 when none.
  int SelectFont(int number);
  // The selected entry's number, -1 when none is selected.
  int GetSelectedFont() const;
};
