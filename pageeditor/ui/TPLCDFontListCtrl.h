// The list of a device's font list: one row per record, its font number and
// the font file's name; each row carries its font number.
#pragma once

#include "platform/framework/ListCtrl.h"

class CTPLCDFontListCtrl : public CListCtrl {
 public:
  // Refills the rows from the device's font list (none when it has no list)
  // and selects the first row.
  void FillFonts(int deviceCode, int box);
  // The font number of the first selected row, -1 when none is selected.
  int GetSelectedFont() const;

 private:
  bool m_columnsAdded = false;
};
