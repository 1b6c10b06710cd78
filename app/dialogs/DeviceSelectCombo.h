// Fills and reads the device-type combo, the board combo and the box spin
// control of every dialog that names a device, so that they all offer the
// same device types in the same order with the same texts.
#pragma once

#include "platform/base/Types.h"

class CDeviceSelectCombo {
 public:
  // The device code of the "All Devices" entry.
  static constexpr int kAllDevices = 170;
  // Items that SelectByDeviceCode looks at.
  static constexpr int kSearchedItems = 30;

  virtual ~CDeviceSelectCombo() = default;

  // Adds the device types (the short list when shortList is set) with their
  // codes as item data, and "All Devices" after them when addAll is set;
  // selects item 0, then the item of selectCode. False only for a null combo.
  bool FillDeviceTypes(HWND combo, int selectCode, bool addAll, bool shortList);
  // Selects the first of items 0..29 whose item data is code; false (and the
  // selection unchanged) when none has it or the combo is null.
  bool SelectByDeviceCode(HWND combo, int code);
  // The item data of the selected item; false when nothing is selected.
  bool GetSelectedDeviceCode(HWND combo, int& code);
  // Adds "Mother Board" and "DAM 1".."DAM 4" (item data 0..4) and selects the
  // board's item; boards outside 0..4 select "Mother Board".
  bool FillBoards(HWND combo, int board);
  // The selected board (0..4), -1 when none is selected.
  int GetBoardIndex(HWND combo);
  // Range 0..65535, position the low 16 bits of the box.
  bool SetBoxSpin(HWND spin, int box);
  // The position as the spin control reports it: the box in the low 16 bits.
  int GetBoxSpin(HWND spin);
};

// The device codes of the full and the short device-type lists, in item order.
const int* DeviceSelectFullList(int& count);
const int* DeviceSelectShortList(int& count);
