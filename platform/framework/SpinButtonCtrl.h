// CSpinButtonCtrl: the up-down control ("msctls_updown32") as a CWnd, with
// its buddy, range and position.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/Wnd.h"

class CSpinButtonCtrl : public CWnd {
 public:
  CSpinButtonCtrl() = default;

  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  // The position in 16 bits: the previous one is returned.
  int SetPos(int pos);
  int GetPos() const;
  int SetPos32(int pos);
  int GetPos32(BOOL* error = nullptr) const;
  int SetBase(int base);
};
