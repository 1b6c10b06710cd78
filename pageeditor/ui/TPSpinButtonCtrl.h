// A spin control for values that may pass 16 bits: below 0xFFFF it keeps the
// position itself (and shows it in its buddy); at or above, the value lives
// only in the buddy edit's text, and reading the position reads that text.
// Thousands separators are never shown, so the buddy always reads back.
#pragma once

#include "platform/framework/SpinButtonCtrl.h"

class CTPSpinButtonCtrl : public CSpinButtonCtrl {
 public:
  static constexpr int kBuddyOnly = 0xFFFF;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

  // The buddy's text read as a decimal number; 0 without a buddy, for an
  // empty text or one that does not start with a number.
  int GetPos32() const;
  // Returns the previous position: the control's own (as a signed 16-bit
  // value) below 0xFFFF, else what the buddy held.
  int SetPos32(int value);
  int GetPos() const { return GetPos32(); }
  int SetPos(int value) { return SetPos32(value); }
};
