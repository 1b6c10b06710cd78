// A cell holding a bounded integer, edited in a digits-only edit box. Its
// value follows its text: every text set through SetText is read as a
// decimal number and clamped into the range.
#pragma once

#include "grid/GridCellSX.h"

class CGridCellSXNumeric : public CGridCellSX {
  DECLARE_DYNCREATE(CGridCellSXNumeric)
 public:
  CGridCellSXNumeric() = default;
  ~CGridCellSXNumeric() override = default;

  // Minimum the smaller, maximum the larger of the two.
  void SetRange(int a, int b);
  int GetMinimum() const { return m_nMin; }
  int GetMaximum() const { return m_nMax; }
  // Shows the value (not clamped); the stored value follows at the next SetText.
  void SetValue(int value);
  int GetValue() const { return m_nValue; }

  // Takes a leading decimal number into the value, clamped; the text stays as given.
  void SetText(LPCSTR text) override;
  BOOL StartEdit(int row, int col, RECT rect, POINT point, UINT id, UINT ch) override;
  // A text that is no number, or a number the range clamped, gives way to the stored value.
  void OnEditEnded() override;
  int GetSXType() const override { return GRIDCELLSX_NUMERIC; }

  // The "%d" reading of the start of a text: false when no number begins it.
  static bool ReadNumber(LPCSTR text, long long* number);

 protected:
  int m_nValue = 0;
  int m_nMax = 0xFFFF;
  int m_nMin = 0;
};
