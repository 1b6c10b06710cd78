// A cell whose value is one of a list of options, each a text with a 32-bit
// value. It shows the chosen option's text, draws a drop button while the
// user may edit it, and is edited in a drop-down list (CInPlaceList).
#pragma once

#include <vector>

#include "grid/GridCellSX.h"
#include "grid/InPlaceList.h"
#include "platform/base/Collections.h"

class CGridCellSXCombo : public CGridCellSX, public CInPlaceListCell {
  DECLARE_DYNCREATE(CGridCellSXCombo)
 public:
  CGridCellSXCombo() = default;
  ~CGridCellSXCombo() override = default;

  // Replaces the options: text i with value i. A value list shorter than the
  // text list is refused and the options stay as they were (FALSE).
  BOOL SetOptions(const CStringArray* texts, const CDWordArray* values);
  BOOL SetOptions(const std::vector<CString>& texts, const std::vector<DWORD>& values);
  const std::vector<CString>& GetOptionTexts() const { return m_texts; }
  const std::vector<DWORD>& GetOptionValues() const { return m_values; }

  // Stores the value; the first option with it gives the cell its text (else the text stays).
  void SetValue(int value) override;
  // The value of the chosen option; -1 when none.
  int GetValue() const override { return m_nValue; }

  BOOL StartEdit(int row, int col, RECT rect, POINT point, UINT id, UINT ch) override;
  void EndEdit() override;
  // The list editor's edit field while the editor is open.
  HWND GetEditor() const override;
  BOOL Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd = TRUE) override;
  SIZE GetCellExtent(HDC dc) override;
  int GetSXType() const override { return GRIDCELLSX_COMBO; }

 protected:
  std::vector<CString> m_texts;
  std::vector<DWORD> m_values;
  int m_nValue = -1;
};
