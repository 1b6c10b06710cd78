// The ordinary cell (text, item data, format, colours, optional own font,
// margin) and the default cell that holds one kind of a grid's default look
// and the size new rows and columns take.
#pragma once

#include <memory>

#include "grid/GridCellBase.h"

// Opens the in-place edit box over a cell and returns its window; the
// grid puts its edit box (CInPlaceEdit) here when it is made and none is
// set; tests put their own.
using GridEditBoxFactory = HWND (*)(CGridCtrl* grid, RECT rect, DWORD style, UINT id, int row, int col,
                                    const CString& text, UINT firstChar);
void SetGridEditBoxFactory(GridEditBoxFactory factory);
GridEditBoxFactory GetGridEditBoxFactory();

class CGridCell : public CGridCellBase {
  DECLARE_DYNCREATE(CGridCell)
 public:
  CGridCell() = default;
  ~CGridCell() override = default;

  void SetText(LPCSTR text) override { m_strText = text ? text : ""; }
  void SetData(LPARAM data) override { m_lParam = data; }
  void SetFormat(DWORD format) override { m_nFormat = format; }
  void SetTextColour(COLORREF colour) override { m_crFgClr = colour; }
  void SetBackColour(COLORREF colour) override { m_crBkClr = colour; }
  void SetFont(const LOGFONT* font) override;
  void SetMargin(UINT margin) override { m_nMargin = margin; }
  void SetGrid(CGridCtrl* grid) override { m_pGrid = grid; }

  LPCSTR GetText() const override { return m_strText.GetString(); }
  LPARAM GetData() const override { return m_lParam; }
  DWORD GetFormat() const override;
  COLORREF GetTextColour() const override { return m_crFgClr; }
  COLORREF GetBackColour() const override { return m_crBkClr; }
  const LOGFONT* GetFont() const override;
  HFONT GetFontObject() const override;
  CGridCtrl* GetGrid() const override { return m_pGrid; }
  HWND GetEditor() const override { return m_pEditWnd; }
  UINT GetMargin() const override;
  bool IsDefaultFont() const override { return m_plfFont == nullptr; }
  bool IsEditing() const override { return m_bEditing; }

  BOOL StartEdit(int row, int col, RECT rect, POINT point, UINT id, UINT ch) override;
  void EndEdit() override;
  void OnEditEnded() override {
    m_bEditing = false;
    m_pEditWnd = nullptr;
  }

 protected:
  CString m_strText;
  LPARAM m_lParam = 0;
  DWORD m_nFormat = static_cast<DWORD>(-1);
  COLORREF m_crFgClr = CLR_DEFAULT;
  COLORREF m_crBkClr = CLR_DEFAULT;
  std::unique_ptr<LOGFONT> m_plfFont;
  UINT m_nMargin = static_cast<UINT>(-1);
  bool m_bEditing = false;
  CGridCtrl* m_pGrid = nullptr;
  HWND m_pEditWnd = nullptr;
};

class CGridDefaultCell : public CGridCell {
  DECLARE_DYNCREATE(CGridDefaultCell)
 public:
  CGridDefaultCell();
  ~CGridDefaultCell() override;

  void SetData(LPARAM) override {}
  void SetCellState(DWORD) override {}
  DWORD GetCellState() const override { return m_nState | GVIS_READONLY; }
  void SetFont(const LOGFONT* font) override;
  const LOGFONT* GetFont() const override { return m_plfFont.get(); }
  HFONT GetFontObject() const override { return m_font; }

  virtual int GetWidth() const { return m_Size.cx; }
  virtual int GetHeight() const { return m_Size.cy; }
  virtual void SetWidth(int width) { m_Size.cx = width; }
  virtual void SetHeight(int height) { m_Size.cy = height; }

 protected:
  SIZE m_Size{30, 10};
  HFONT m_font = nullptr;
};
