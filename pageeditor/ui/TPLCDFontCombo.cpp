/*
 * Loads a device's font list into a combo box and keeps each font's number as item data, so that
 * selecting by number and reading the selection need no second look at the list.
 */
#include "pageeditor/ui/TPLCDFontCombo.h"

#include "pageeditor/TPLCDFontEnum.h"

void CTPLCDFontCombo::FillFonts(int deviceCode, int box) {
  ResetContent();
  if (!CTPLCDFontEnum::DeviceHasFontList(deviceCode, box)) return;
  CTPLCDFontEnum list;
  if (!list.ReadForDevice(deviceCode, box)) return;
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    CString name;
    int number = 0;
    if (!list.GetFileName(&name, i) || !list.GetFontNumber(&number, i)) continue;
    // Item data goes to the index AddString returns, which can differ from i once a record is
    // skipped or the box sorts.
    const int index = AddString(name);
    if (index >= 0) SetItemData(index, static_cast<DWORD_PTR>(number));
  }
  if (GetCount() > 0) SetCurSel(0);
}

int CTPLCDFontCombo::SelectFont(int number) {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(GetItemData(i)) == number) {
      SetCurSel(i);
      return i;
    }
  }
  return -1;
}

int CTPLCDFontCombo::GetSelectedFont() const {
  const int selected = GetCurSel();
  return selected < 0 ? -1 : static_cast<int>(GetItemData(selected));
}
