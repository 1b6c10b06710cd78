// The drop-down list a cell with a fixed set of options opens over itself:
// an editable combo box with its list already dropped, preselecting the
// cell's option. Its edit field is subclassed (CComboEdit) so that the keys
// that end the edit reach the combo box. At the end it hands the chosen
// option's value to the cell once, tells the grid the text and the key
// (WM_NOTIFY, GridNotifyEndEdit) and closes and deletes itself.
#pragma once

#include <vector>

#include "grid/CellID.h"
#include "platform/framework/Wnd.h"

// What the list editor needs of the cell that opened it: the value of the
// option the cell holds (-1 none) and where the chosen one goes.
class CInPlaceListCell {
 public:
  virtual ~CInPlaceListCell() = default;
  virtual int GetValue() const = 0;
  virtual void SetValue(int value) = 0;
};

class CComboEdit : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* newWnd);

 protected:
  DECLARE_MESSAGE_MAP()
};

class CInPlaceList : public CWnd {
 public:
  // textColour, backColour and the -1 (unused) are taken as the cells give them.
  CInPlaceList(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, int row, int col, COLORREF textColour,
               COLORREF backColour, const std::vector<CString>& items, const CString& initText,
               const std::vector<int>& values, int unused, CInPlaceListCell* cell, UINT firstChar);

  // Hands the chosen value to the cell once, reports the end to the grid once
  // and closes the window.
  void EndEdit();
  // Closes without handing over or reporting: the cell or grid is going away.
  void CancelEdit();

  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nCol; }
  UINT GetLastKey() const { return m_nLastChar; }
  CComboEdit& GetEditField() { return m_edit; }
  // The width the dropped list takes: the widest option, a scroll bar and a "0", at most 200.
  int GetCorrectDropWidth();

  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnDropdown();
  LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  LRESULT OnCancel(WPARAM wParam, LPARAM lParam);

 protected:
  void PostNcDestroy() override { delete this; }
  void KeepDroppedChoice();

  CComboEdit m_edit;
  int m_nNumLines = 4;
  CString m_sInitText;
  int m_nRow;
  int m_nCol;
  UINT m_nLastChar = 0;
  BOOL m_bExitOnArrows = FALSE;
  CInPlaceListCell* m_pCell;
  bool m_bNotified = false;
  bool m_bCancelled = false;

  DECLARE_MESSAGE_MAP()
};
