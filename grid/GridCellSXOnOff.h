// A two-state cell drawn as a flat push button with the on or off text. A
// click on the button flips it, whether or not the cell is read-only, and
// tells the program grid (CGridCtrlSX::OnCellToggled).
#pragma once

#include "grid/GridCellSX.h"

class CGridCellSXOnOff : public CGridCellSX {
  DECLARE_DYNCREATE(CGridCellSXOnOff)
 public:
  CGridCellSXOnOff() = default;
  ~CGridCellSXOnOff() override = default;

  // Stores the state (0 off, anything else on), repaints the button when it
  // was ever drawn, and answers the previous state.
  int SetState(int state);
  int GetState() const { return m_nOnOff; }
  void SetOnText(LPCSTR text) { m_strOn = text ? text : ""; }
  void SetOffText(LPCSTR text) { m_strOff = text ? text : ""; }
  const CString& GetOnText() const { return m_strOn; }
  const CString& GetOffText() const { return m_strOff; }
  // Where the button was last drawn, in the grid's client coordinates (empty before).
  RECT GetButtonRect() const { return m_rcButton; }

  BOOL Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd = TRUE) override;
  // point: relative to the cell's top-left corner.
  void OnClick(POINT point) override;
  BOOL GetTextRect(RECT* rect) override;
  SIZE GetCellExtent(HDC dc) override;
  int GetSXType() const override { return GRIDCELLSX_ONOFF; }

 protected:
  int m_nOnOff = 0;
  RECT m_rcButton{};
  CString m_strOn = "On";
  CString m_strOff = "Off";
};
