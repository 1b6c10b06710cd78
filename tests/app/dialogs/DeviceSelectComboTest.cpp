/*
 * Drives CDeviceSelectCombo against real combo box, edit and up-down windows. The picker gets the
 * window handle on each call, and the tests compare its answers with what the control itself
 * reports through messages. A device entry is identified by the code stored as its item data, not
 * by its position, which is why sorted and unsorted lists are both covered. Boards and the box
 * number have their own fill and read calls, tested at the end with values in and out of range.
 */
#include <strings.h>

#include "DialogHost.h"
#include "app/dialogs/DeviceSelectCombo.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"
#include "project/DeviceTypeName.h"

namespace {

using DeviceSelectComboTest = DialogHostTest;

int Count(HWND combo) {
  return static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
}
// Gives CB_ERR, which is -1, when nothing is selected.
int Sel(HWND combo) {
  return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
}
int Data(HWND combo, int i) {
  return static_cast<int>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

TEST_F(DeviceSelectComboTest, ListsHoldTheirCodesInOrderWithLongNames) {
  struct Case {
    bool shortList;
    std::vector<int> codes;
  };
  // The full list has 29 codes and the short one 23. The short list isn't simply the full one with
  // six codes left out: 88 and 246 also move ahead of 194, so each order is spelled out.
  const Case cases[] = {
      {false, {207, 243, 244, 245, 80,  96,  72,  194, 104, 146, 145, 88,  246, 223, 241,
               234, 240, 165, 192, 171, 167, 235, 201, 172, 128, 120, 136, 177, 184}},
      {true, {207, 243, 244, 245, 80,  96,  72,  88,  246, 194, 104, 146,
              145, 223, 241, 235, 201, 172, 128, 120, 136, 177, 184}},
  };
  for (const Case& c : cases) {
    HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
    CDeviceSelectCombo picker;
    ASSERT_TRUE(picker.FillDeviceTypes(combo, 207, false, c.shortList));
    // This must stop the test on a mismatch, because the loop below uses the combo's count to
    // index the expected codes.
    ASSERT_EQ(Count(combo), static_cast<int>(c.codes.size())) << c.shortList;
    for (int i = 0; i < Count(combo); ++i) {
      EXPECT_EQ(Data(combo, i), c.codes[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(ComboText(combo, i),
                GetDeviceTypeNameString(c.codes[static_cast<size_t>(i)], 1, 1).GetString());
    }
    DestroyWindow(combo);
  }
}

TEST_F(DeviceSelectComboTest, AllDevicesComesLastAndCanBeSelected) {
  HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
  CDeviceSelectCombo picker;
  ASSERT_TRUE(picker.FillDeviceTypes(combo, 243, true, false));
  // The 29 codes of the full list plus the added entry, which therefore sits at index 29.
  ASSERT_EQ(Count(combo), 30);
  EXPECT_EQ(ComboText(combo, 29), "All Devices");
  EXPECT_EQ(Data(combo, 29), 170);
  EXPECT_EQ(Sel(combo), 1) << "the select code's item";
  EXPECT_TRUE(picker.SelectByDeviceCode(combo, 170));
  int code = 0;
  EXPECT_TRUE(picker.GetSelectedDeviceCode(combo, code));
  EXPECT_EQ(code, 170);
}

TEST_F(DeviceSelectComboTest, UnknownCodesLeaveTheSelectionAlone) {
  HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
  CDeviceSelectCombo picker;
  // No item has code 99, so the first one, 207, ends up selected.
  ASSERT_TRUE(picker.FillDeviceTypes(combo, 99, false, true));
  EXPECT_EQ(Sel(combo), 0);
  int code = 0;
  ASSERT_TRUE(picker.GetSelectedDeviceCode(combo, code));
  EXPECT_EQ(code, 207);
  // 234 is only in the full list; 170 only with the add-all flag.
  EXPECT_TRUE(picker.SelectByDeviceCode(combo, 88));
  EXPECT_FALSE(picker.SelectByDeviceCode(combo, 234));
  EXPECT_FALSE(picker.SelectByDeviceCode(combo, 170));
  // In the short list 88 is at index 7, and the two failed lookups must not move the selection
  // from it.
  EXPECT_EQ(Sel(combo), 7);
}

TEST_F(DeviceSelectComboTest, OnlyTheFirstThirtyItemsAreSearched) {
  HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
  CDeviceSelectCombo picker;
  ASSERT_TRUE(picker.FillDeviceTypes(combo, 207, true, false));
  // The fill already made 30 items, at indexes 0 to 29. An unsorted combo appends, so this one
  // lands at index 30, just past the searched range, and its code isn't found.
  LRESULT extra = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Extra"));
  SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(extra), 999);
  EXPECT_FALSE(picker.SelectByDeviceCode(combo, 999));
  EXPECT_EQ(Sel(combo), 0);
}

TEST_F(DeviceSelectComboTest, SortedCombosKeepEachItemsCode) {
  // With CBS_SORT a new string may land anywhere in the list, so a code has to be attached at the
  // index the insertion returned. Turning each item's data back into a name shows whether the
  // pairs stayed together.
  HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 200, 200);
  CDeviceSelectCombo picker;
  ASSERT_TRUE(picker.FillDeviceTypes(combo, 245, false, false));
  for (int i = 0; i < Count(combo); ++i) {
    EXPECT_EQ(ComboText(combo, i), GetDeviceTypeNameString(Data(combo, i), 1, 1).GetString());
    if (i > 0) {
      EXPECT_LE(strcasecmp(ComboText(combo, i - 1).c_str(), ComboText(combo, i).c_str()), 0)
          << "sorted without case";
    }
  }
  int code = 0;
  ASSERT_TRUE(picker.GetSelectedDeviceCode(combo, code));
  EXPECT_EQ(code, 245);
}

TEST_F(DeviceSelectComboTest, NullAndEmptyCombosAnswerFalse) {
  CDeviceSelectCombo picker;
  // A value no call here should produce: it must still be 5 after the failures, which shows that
  // the output is left untouched.
  int code = 5;
  EXPECT_FALSE(picker.FillDeviceTypes(nullptr, 207, true, true));
  EXPECT_FALSE(picker.SelectByDeviceCode(nullptr, 207));
  EXPECT_FALSE(picker.GetSelectedDeviceCode(nullptr, code));
  EXPECT_EQ(picker.GetBoardIndex(nullptr), -1);
  HWND empty = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
  EXPECT_FALSE(picker.GetSelectedDeviceCode(empty, code));
  EXPECT_EQ(code, 5);
  EXPECT_EQ(picker.GetBoardIndex(empty), -1);
}

TEST_F(DeviceSelectComboTest, BoardsSelectTheirItemAndOutOfRangeIsTheMotherBoard) {
  // Valid boards are 0 to 4. The values 5, 7 and -1 lie outside on either side and fall back to
  // item 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}, {7, 0}, {-1, 0}};
  for (auto [board, expected] : cases) {
    HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 200, 200);
    CDeviceSelectCombo picker;
    ASSERT_TRUE(picker.FillBoards(combo, board));
    ASSERT_EQ(Count(combo), 5);
    const char* names[] = {"Mother Board", "DAM 1", "DAM 2", "DAM 3", "DAM 4"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(ComboText(combo, i), names[i]);
      EXPECT_EQ(Data(combo, i), i);
    }
    EXPECT_EQ(picker.GetBoardIndex(combo), expected) << board;
    DestroyWindow(combo);
  }
}

TEST_F(DeviceSelectComboTest, BoxSpinHoldsTheLowSixteenBits) {
  // Only the low 16 bits survive: 70000 - 65536 = 4464, and 65536 itself wraps to 0.
  const std::pair<int, int> cases[] = {{0, 0}, {2, 2}, {65535, 65535}, {70000, 4464}, {65536, 0}};
  for (auto [box, shown] : cases) {
    // The edit has to exist before the spin, since UDS_AUTOBUDDY takes the previous window in
    // z-order as the buddy.
    HWND edit = CreateControl(WC_EDIT, WS_BORDER, 10, 40, 80, 20);
    HWND spin = CreateControl(
        UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, 0, 0, 16, 20);
    CDeviceSelectCombo picker;
    ASSERT_TRUE(picker.SetBoxSpin(spin, box));
    // Starting at -1 makes the checks fail if the message writes nothing.
    int lower = -1, upper = -1;
    SendMessage(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 65535);
    EXPECT_EQ(picker.GetBoxSpin(spin) & 0xFFFF, shown) << box;
    char text[16] = {};
    GetWindowText(edit, text, sizeof text);
    // UDS_NOTHOUSANDS matters here: with a separator, 65535 would not match the plain digits of
    // std::to_string.
    EXPECT_EQ(std::string(text), std::to_string(shown)) << "the buddy shows the box";
    DestroyWindow(spin);
    DestroyWindow(edit);
  }
}

}  // namespace
