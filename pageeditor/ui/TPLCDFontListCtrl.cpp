/*
 * Rebuilds a two-column report list from a device's font list and reads the chosen font back from
 * the row's item data rather than from its text.
 */
#include "pageeditor/ui/TPLCDFontListCtrl.h"

#include "pageeditor/TPLCDFontEnum.h"

void CTPLCDFontListCtrl::FillFonts(int deviceCode, int box) {
  // The columns outlive a refill, so they are added once, on the first call, when the window must
  // already exist.
  if (!m_columnsAdded) {
    RECT client;
    GetClientRect(&client);
    InsertColumn(0, "Num", LVCFMT_LEFT, 35);
    // 51 is the 35 of the first column plus 16 kept free: a client width of 251 gives 200.
    InsertColumn(1, "File Name", LVCFMT_LEFT, static_cast<int>(client.right - client.left) - 51);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_columnsAdded = true;
  }
  DeleteAllItems();
  if (!CTPLCDFontEnum::DeviceHasFontList(deviceCode, box)) return;
  CTPLCDFontEnum list;
  if (!list.ReadForDevice(deviceCode, box)) return;
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    int number = 0;
    CString name;
    if (!list.GetFontNumber(&number, i)) continue;
    // A record without a number is skipped, but one whose name cannot be read still gets a row.
    list.GetFileName(&name, i);
    CString text;
    text.Format("%d", number);
    const int row = InsertItem(GetItemCount(), text);
    if (row < 0) continue;
    SetItemData(row, static_cast<DWORD_PTR>(number));
    SetItemText(row, 1, name);
  }
  if (GetItemCount() > 0) {
    SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(0, FALSE);
  }
}

int CTPLCDFontListCtrl::GetSelectedFont() const {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? -1 : static_cast<int>(GetItemData(row));
}
