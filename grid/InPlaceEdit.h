// The single-line edit box a cell opens over itself. It takes the keys, ends
// the edit by handing the focus back to the grid, and on losing the focus
// tells the grid the text and the key that ended the edit (WM_NOTIFY,
// GridNotifyEndEdit), then closes and deletes itself.
#pragma once

#include "grid/CellID.h"
#include "platform/framework/Wnd.h"

class CGridCtrl;

class CInPlaceEdit : public CWnd {
 public:
  // firstChar: 1 for a mouse click, else the key or character that opened the edit.
  CInPlaceEdit(CWnd* parent, const RECT& rect, DWORD style, UINT id, int row, int col, const CString& initText,
               UINT firstChar);

  // Reports the end of the edit to the grid once and closes the window.
  void EndEdit();
  // Closes the box without reporting: for cells and grids going away under it.
  void CancelEdit();

  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nColumn; }
  UINT GetLastKey() const { return m_nLastChar; }
  BOOL ExitsOnArrows() const { return m_bExitOnArrows; }
  RECT GetEditRect() const { return m_Rect; }

  // The message handlers, public so that tests can drive them.
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* newWnd);
  LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  LRESULT OnCancel(WPARAM wParam, LPARAM lParam);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PostNcDestroy() override { delete this; }
  // Widens the box to its text plus two spaces, up to the grid's right edge.
  void Grow();

  int m_nRow;
  int m_nColumn;
  CString m_sInitText;
  UINT m_nLastChar = 0;
  BOOL m_bExitOnArrows;
  RECT m_Rect;
  bool m_bCancelled = false;

  DECLARE_MESSAGE_MAP()
};

// Opens an edit box over a cell (the grid's default editor for text cells).
HWND OpenInPlaceEdit(CGridCtrl* grid, RECT rect, DWORD style, UINT id, int row, int col, const CString& text,
                     UINT firstChar);
