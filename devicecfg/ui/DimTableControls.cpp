/*
 * Moves parameter values between a page's controls and packet data, with a control table as the
 * only description of the page. Each table row names a control id, a kind, a byte position and a
 * width, and the set-up, fill and read-back functions walk the same rows, so a change to a row
 * affects all three. InitTableControls has to run first, because filling and reading combos relies
 * on the item data it attaches. The reply's field list is separate and takes its rows from the
 * packet decoder.
 */
#include "devicecfg/ui/DimTableControls.h"

#include <algorithm>

#include "comm/VarnetPacketSender.h"
#include "comm/VarnetString.h"
#include "devicecfg/DeviceReply.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/HeaderCtrl.h"
#include "platform/framework/ListCtrl.h"

namespace {

// The decoder's rows of a parameter reply's fields.
constexpr int kFirstFieldRow = 9;
constexpr int kLastFieldRow = 39;

// The largest value that fits in count bytes: 1 gives 255, 2 gives 65535, 3 gives 16777215. From 4
// on it is the largest signed int, as a spin range is signed and a shift by 32 would be undefined;
// a count below 1 is treated as 1.
int WidthMax(int count) { return count >= 4 ? 0x7FFFFFFF : (1 << (8 * std::clamp(count, 1, 3))) - 1; }

HWND Item(CDialog* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }

int FindComboData(HWND combo, int data) {
  const int items = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < items; ++i)
    if (static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) return i;
  return -1;
}

void AddComboItem(HWND combo, const char* text, int data) {
  const auto index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // The data goes to the index the combo returned, because a sorted combo may not add at the end;
  // a negative index means the add failed.
  if (index >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

}  // namespace

void InitTableControls(CDialog* page, const DimControlTable* table) {
  if (!page || !page->m_hWnd || !table) return;
  for (int r = 0; r < table->count; ++r) {
    const DimControlEntry& row = table->rows[r];
    HWND control = Item(page, row.id);
    if (!control) continue;
    if (row.kind == kDimControlSpin) {
      ::SendMessage(control, UDM_SETRANGE32, static_cast<WPARAM>(row.minimum),
                    std::min(row.maximum, WidthMax(row.count)));
    } else if (row.kind == kDimControlCombo) {
      ::SendMessage(control, CB_RESETCONTENT, 0, 0);
      if (row.list) {
        for (int i = 0; i < row.list->count; ++i) AddComboItem(control, row.list->items[i].text, row.list->items[i].data);
      } else {
        // For a combo without a list, minimum holds the highest action number, inclusive: 3 gives
        // Action 0 to Action 3.
        for (int action = 0; action <= row.minimum; ++action) {
          CString text;
          text.Format("Action %d", action);
          AddComboItem(control, text.GetString(), action);
        }
      }
    }
  }
}

bool SetControlsFromReply(CDialog* page, const DimControlTable* table, const BYTE* packet) {
  if (!page || !page->m_hWnd || !table || devicereply::Length(packet) == 0) return false;
  for (int r = 0; r < table->count; ++r) {
    const DimControlEntry& row = table->rows[r];
    HWND control = Item(page, row.id);
    unsigned value = 0;
    if (!control || row.kind == kDimControlIgnored ||
        !devicereply::ReadValue(packet, devicereply::kValues + row.position, row.count, &value))
      continue;
    if (row.kind == kDimControlSpin) {
      // The value is written as text to the buddy edit, so a spin without a buddy stays as it was.
      HWND buddy = reinterpret_cast<HWND>(::SendMessage(control, UDM_GETBUDDY, 0, 0));
      CString text;
      text.Format("%u", value);
      if (buddy) ::SetWindowText(buddy, text.GetString());
    } else if (row.kind == kDimControlCombo) {
      int index = FindComboData(control, static_cast<int>(value));
      if (index < 0) {
        CString text;
        text.Format("Action %u", value);
        AddComboItem(control, text.GetString(), static_cast<int>(value));
        index = FindComboData(control, static_cast<int>(value));
      }
      ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    } else if (row.kind == kDimControlCheck) {
      ::SendMessage(control, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  return false;
}

bool GetControlsIntoParameter(CDialog* page, const DimControlTable* table, EntityParameterRecord* record) {
  if (!record || !record->data || !page || !table) return false;
  int length = 0;
  for (int r = 0; r < table->count; ++r) {
    const DimControlEntry& row = table->rows[r];
    if (row.kind == kDimControlIgnored) continue;
    // A control missing from the page still writes 0 and counts towards the length, so the
    // record's layout does not depend on which controls exist.
    HWND control = Item(page, row.id);
    unsigned value = 0;
    if (control && row.kind == kDimControlSpin) {
      value = static_cast<unsigned>(::SendMessage(control, UDM_GETPOS32, 0, 0));
    } else if (control && row.kind == kDimControlCombo) {
      const auto index = ::SendMessage(control, CB_GETCURSEL, 0, 0);
      value = index >= 0 ? static_cast<unsigned>(::SendMessage(control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)) : 0;
    } else if (control && row.kind == kDimControlCheck) {
      value = ::SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }
    PutParameterValue(record, row.position, row.count, value);
    // The sum equals the end of the data only if the rows cover the bytes from 0 without gaps or
    // overlaps.
    length += row.count;
  }
  record->dataLength = length;
  return true;
}

bool FillFieldList(CListCtrl* list, const BYTE* packet) {
  if (!list || !list->m_hWnd || devicereply::Length(packet) == 0) return false;
  CVarnetString decoder;
  std::string text;
  decoder.DecodeToString(packet, 1, text);
  list->DeleteAllItems();
  const CHeaderCtrl* header = list->GetHeaderCtrl();
  // Columns are added only where missing, so refilling the same list does not pile them up.
  const int columns = header ? header->GetItemCount() : 0;
  if (columns < 1) list->InsertColumn(0, "Field");
  if (columns < 2) list->InsertColumn(1, "Value");
  RECT client;
  list->GetClientRect(&client);
  const int width = static_cast<int>(client.right - client.left);
  list->SetColumnWidth(0, width - 100);
  list->SetColumnWidth(1, 100);
  for (int row = kFirstFieldRow; row <= kLastFieldRow; ++row) {
    const CString label = decoder.GetRowLabelText(row);
    // Fields without a label are skipped, so a list index is not a decoder row number.
    if (label.IsEmpty()) continue;
    const int item = list->InsertItem(list->GetItemCount(), label.GetString());
    const CString value = decoder.GetRowValueText(row, 0);
    if (item >= 0 && !value.IsEmpty()) list->SetItemText(item, 1, value.GetString());
  }
  return false;
}
