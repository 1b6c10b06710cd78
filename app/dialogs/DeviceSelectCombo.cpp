/*
 * Keeps the device-type, board and box controls of the dialogs uniform. The fill methods store
 * each entry's number as item data, and the device type is later found and read through that data
 * rather than through text or position. The board is the exception: it is read back as an item
 * index. Nothing is cached, so each call works on the control it is given, and a null handle is
 * refused.
 */
#include "app/dialogs/DeviceSelectCombo.h"

#include <iterator>

#include "platform/controls/Controls.h"
#include "platform/window/Window.h"
#include "project/DeviceTypeName.h"

namespace {

// The order here is the order in which items are added. The 29 codes plus "All Devices" make 30
// entries, just what kSearchedItems covers; a longer list needs a higher limit, or
// SelectByDeviceCode misses its last items.
constexpr int kFullList[] = {207, 243, 244, 245, 80,  96,  72,  194, 104, 146, 145, 88,  246, 223, 241,
                             234, 240, 165, 192, 171, 167, 235, 201, 172, 128, 120, 136, 177, 184};
// Leaves out 234, 240, 165, 192, 171 and 167, and places 88 and 246 right after 72.
constexpr int kShortList[] = {207, 243, 244, 245, 80,  96,  72,  88,  246, 194, 104, 146,
                              145, 223, 241, 235, 201, 172, 128, 120, 136, 177, 184};

// The data goes to the index that CB_ADDSTRING returns, which is right even if the combo sorts. A
// negative index means that the item was not added.
void AddItem(HWND combo, const CString& text, int data) {
  LRESULT index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  if (index >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

}  // namespace

const int* DeviceSelectFullList(int& count) {
  count = static_cast<int>(std::size(kFullList));
  return kFullList;
}

const int* DeviceSelectShortList(int& count) {
  count = static_cast<int>(std::size(kShortList));
  return kShortList;
}

bool CDeviceSelectCombo::FillDeviceTypes(HWND combo, int selectCode, bool addAll, bool shortList) {
  if (!combo) return false;
  int count = 0;
  const int* codes = shortList ? DeviceSelectShortList(count) : DeviceSelectFullList(count);
  for (int i = 0; i < count; ++i) AddItem(combo, GetDeviceTypeNameString(codes[i], 1, 1), codes[i]);
  if (addAll) AddItem(combo, GetDeviceTypeNameString(kAllDevices, 1, 1), kAllDevices);
  ::SendMessage(combo, CB_SETCURSEL, 0, 0);
  // A code that is not in the list leaves item 0 selected, and the result is still true.
  SelectByDeviceCode(combo, selectCode);
  return true;
}

bool CDeviceSelectCombo::SelectByDeviceCode(HWND combo, int code) {
  if (!combo) return false;
  const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && i < kSearchedItems; ++i) {
    if (::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == code) {
      ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  return false;
}

bool CDeviceSelectCombo::GetSelectedDeviceCode(HWND combo, int& code) {
  if (!combo) return false;
  const LRESULT sel = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return false;
  code = static_cast<int>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
  return true;
}

// The combo must be empty beforehand: selection here and GetBoardIndex both treat the item index
// as the board number.
bool CDeviceSelectCombo::FillBoards(HWND combo, int board) {
  if (!combo) return false;
  AddItem(combo, "Mother Board", 0);
  for (int i = 1; i <= 4; ++i) AddItem(combo, CString::Formatted("DAM %d", i), i);
  const int index = (board >= 0 && board <= 4) ? board : 0;
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return true;
}

int CDeviceSelectCombo::GetBoardIndex(HWND combo) {
  if (!combo) return -1;
  return static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
}

bool CDeviceSelectCombo::SetBoxSpin(HWND spin, int box) {
  if (!spin) return false;
  // The 16-bit range message cannot hold 65535 as an upper bound.
  ::SendMessage(spin, UDM_SETRANGE32, 0, 65535);
  ::SendMessage(spin, UDM_SETPOS32, 0, static_cast<LPARAM>(box & 0xFFFF));
  return true;
}

int CDeviceSelectCombo::GetBoxSpin(HWND spin) {
  if (!spin) return 0;
  // UDM_GETPOS puts the position in the low word and an error flag in the high word, so a result
  // above 65535 signals an error.
  return static_cast<int>(::SendMessage(spin, UDM_GETPOS, 0, 0));
}
