// The abstract grid cell: its state word and the shared behaviour every cell
// kind inherits (resolving unset properties from the grid's default cells,
// drawing, measuring, editing and mouse hooks). The grid never draws or edits
// a cell's content itself; it calls these operations.
#pragma once

#include "grid/CellID.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/gdi/Gdi.h"

class CGridCtrl;
class CGridDefaultCell;

class CGridCellBase : public CObject {
  DECLARE_DYNAMIC(CGridCellBase)
 public:
  CGridCellBase() = default;
  ~CGridCellBase() override = default;

  virtual void SetText(LPCSTR text) = 0;
  virtual void SetData(LPARAM data) = 0;
  virtual void SetCellState(DWORD state) { m_nState = state; }
  virtual void SetFormat(DWORD format) = 0;
  virtual void SetTextColour(COLORREF colour) = 0;
  virtual void SetBackColour(COLORREF colour) = 0;
  virtual void SetFont(const LOGFONT* font) = 0;
  virtual void SetMargin(UINT margin) = 0;
  virtual void SetGrid(CGridCtrl* grid) = 0;
  virtual void SetPosition(int /*row*/, int /*col*/) {}

  virtual LPCSTR GetText() const = 0;
  virtual LPARAM GetData() const = 0;
  virtual DWORD GetCellState() const { return m_nState; }
  virtual DWORD GetFormat() const = 0;
  virtual COLORREF GetTextColour() const = 0;
  virtual COLORREF GetBackColour() const = 0;
  virtual const LOGFONT* GetFont() const = 0;
  virtual HFONT GetFontObject() const = 0;
  virtual CGridCtrl* GetGrid() const = 0;
  virtual HWND GetEditor() const = 0;
  virtual UINT GetMargin() const = 0;
  virtual CGridDefaultCell* GetDefaultCell() const;
  virtual bool IsDefaultFont() const = 0;
  virtual bool IsEditing() const = 0;

  bool IsFocused() const { return (m_nState & GVIS_FOCUSED) != 0; }
  bool IsSelected() const { return (m_nState & GVIS_SELECTED) != 0; }
  bool IsDropHighlighted() const { return (m_nState & GVIS_DROPHILITED) != 0; }
  bool IsReadOnly() const { return (m_nState & GVIS_READONLY) != 0; }
  bool IsFixed() const { return (m_nState & GVIS_FIXED) != 0; }
  bool IsFixedRow() const { return (m_nState & GVIS_FIXEDROW) != 0; }
  bool IsFixedCol() const { return (m_nState & GVIS_FIXEDCOL) != 0; }
  bool IsModified() const { return (m_nState & GVIS_MODIFIED) != 0; }

  virtual void CopyFrom(const CGridCellBase& other);
  virtual BOOL Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd = TRUE);
  virtual BOOL GetTextRect(RECT* /*rect*/) { return TRUE; }
  virtual SIZE GetTextExtent(LPCSTR text, HDC dc = nullptr);
  virtual SIZE GetCellExtent(HDC dc) { return GetTextExtent(GetText(), dc); }
  virtual BOOL StartEdit(int /*row*/, int /*col*/, RECT /*rect*/, POINT /*point*/, UINT /*id*/, UINT /*ch*/) {
    return FALSE;
  }
  virtual BOOL ValidateEdit(LPCSTR /*text*/) { return TRUE; }
  virtual void EndEdit() {}
  virtual void OnEditEnded() {}
  virtual void OnMouseOver() {}
  virtual void OnClick(POINT /*point*/) {}
  virtual void OnClickDown(POINT /*point*/) {}
  virtual void OnRightClick(POINT /*point*/) {}
  virtual void OnDoubleClick(POINT /*point*/) {}
  virtual BOOL OnSetCursor();

 protected:
  DWORD m_nState = 0;
};
