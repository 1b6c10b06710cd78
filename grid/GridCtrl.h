// The grid window: a child window showing a table of cells in rows and
// columns, with fixed heading rows and columns that stay in place while the
// rest scrolls. It keeps one cell object per position (made when the
// position is first needed, so that cost grows with what is shown and used,
// not with the number of rows), lets the user select cells, move the focus
// with the mouse and the keyboard and resize columns and rows by their
// dividers, and reports to its owner with WM_NOTIFY.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "grid/CellID.h"
#include "grid/ChunkedArray.h"
#include "grid/GridCell.h"
#include "platform/framework/Wnd.h"
#include "platform/window/TrackLoop.h"

// The window class every grid window is made of.
constexpr const char* GRIDCTRL_CLASSNAME = "KGridCtrlWnd";
// The control id of the in-place editor and the auto-scroll timer's id.
constexpr UINT IDC_INPLACE_CONTROL = 8;
constexpr UINT_PTR GRID_AUTOSCROLL_TIMER = 513;

class CGridCtrl : public CWnd {
  DECLARE_DYNCREATE(CGridCtrl)
 public:
  // Mouse modes.
  enum MouseMode {
    MOUSE_NOTHING = 0,
    MOUSE_SELECT_ALL = 1,
    MOUSE_SELECT_COL = 2,
    MOUSE_SELECT_ROW = 3,
    MOUSE_SELECT_CELLS = 4,
    MOUSE_OVER_ROW_DIVIDE = 6,
    MOUSE_SIZING_ROW = 7,
    MOUSE_OVER_COL_DIVIDE = 8,
    MOUSE_SIZING_COL = 9,
    MOUSE_PREPARE_EDIT = 10,
  };

  explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CGridCtrl() override;

  static BOOL RegisterWindowClass();
  BOOL Create(const RECT& rect, CWnd* parent, UINT id,
              DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

  // ---- Structure -----------------------------------------------------------
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  BOOL SetRowCount(int rows = 10);
  BOOL SetColumnCount(int cols = 10);
  BOOL SetFixedRowCount(int fixedRows = 1);
  BOOL SetFixedColumnCount(int fixedCols = 1);
  int InsertRow(LPCSTR heading, int row = -1);
  int InsertColumn(LPCSTR heading, DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int col = -1);
  BOOL DeleteRow(int row);
  BOOL DeleteAllItems();

  CGridCellBase* GetCell(int row, int col) const;
  BOOL SetCellType(int row, int col, const CRuntimeClass* cellClass);
  BOOL SetDefaultCellClass(const CRuntimeClass* cellClass);
  const CRuntimeClass* GetDefaultCellClass() const { return m_pRtcDefault; }
  BOOL PutCell(int row, int col, CGridCellBase* cell);
  // The default cell for cells in a fixed row and/or a fixed column.
  CGridDefaultCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const;

  UINT GetCellState(int row, int col) const;
  BOOL SetCellState(int row, int col, UINT state);
  CString GetCellText(int row, int col) const;
  BOOL SetCellText(int row, int col, LPCSTR text);
  void MarkModified(BOOL modified = TRUE, int row = -1, int col = -1);
  BOOL GetModified() const { return m_bModified; }

  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  BOOL SetRowHeight(int row, int height);
  BOOL SetColumnWidth(int col, int width);
  BOOL IsValidCell(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
  BOOL IsValidCell(const CCellID& cell) const { return IsValidCell(cell.row, cell.col); }

  COLORREF GetGridLineColour() const { return m_crGridColour; }
  void SetGridLineColour(COLORREF colour) { m_crGridColour = colour; }
  COLORREF GetGridBkColour() const { return m_crGridBkColour; }
  void SetGridBkColour(COLORREF colour) { m_crGridBkColour = colour; }

  LRESULT NotifyParent(int row, int col, int code);

  // ---- Geometry and scrolling --------------------------------------------------
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  CCellID GetTopLeftScrolledCell(BOOL recompute = FALSE);
  CCellRange GetVisibleScrolledRange(RECT* rect = nullptr, BOOL recompute = FALSE);
  BOOL GetCellOrigin(int row, int col, POINT* point);
  virtual BOOL GetCellRect(int row, int col, RECT* rect);
  CCellID CellFromPoint(POINT point, BOOL allowFixed = TRUE);
  BOOL IsCellShown(int row, int col);
  POINT PointInCell(int row, int col, POINT point);
  void UpdateScrollBars();
  void ScrollToCell(int row, int col);
  int GetScrollBarState() const { return m_nBarState; }
  int GetVScrollMax() const { return m_nVScrollMax; }
  int GetHScrollMax() const { return m_nHScrollMax; }
  int GetWheelScrollLines() const { return m_nRowsPerWheelNotch; }
  void SetWheelScrollLines(int lines) { m_nRowsPerWheelNotch = lines; }
  static int ReadWheelScrollLines();

  // ---- Painting ----------------------------------------------------------------
  virtual void OnDraw(HDC dc);
  void PaintBackground(HDC dc);
  BOOL RepaintCell(int row, int col, HDC dc = nullptr);
  BOOL InvalidateCell(int row, int col);

  // ---- Content sizing -------------------------------------------------------------
  BOOL SizeColumnToContent(int col, UINT style = 0, BOOL updateScrollBars = TRUE);
  BOOL SizeRowToContent(int row, BOOL updateScrollBars = TRUE);
  void SizeColumnsToContent(UINT style = 0);
  void SpreadColumnsToWidth(BOOL includeFixed = TRUE);

  // ---- Focus and selection -----------------------------------------------------------
  virtual CCellID SetFocusCell(CCellID cell);
  virtual CCellID SetFocusCell(int row, int col);
  CCellID GetFocusCell() const { return m_idCurrentCell; }
  CCellID GetSelectionStartCell() const { return m_SelectionStartCell; }
  CCellID GetClickCell() const { return m_LeftClickDownCell; }
  int GetMouseMode() const { return m_MouseMode; }
  int GetResizeZone() const { return m_nResizeCaptureRange; }
  // Whether a column of width 0 is shown again by dragging its divider (on by
  // default). Off, its divider is passed over: the drag sizes the nearest
  // shown column left of it, so a hidden column comes back only as its owner
  // shows it (the record grids' column chooser).
  void SetHiddenColUnhide(BOOL unhide) { m_bHiddenColUnhide = unhide; }
  BOOL GetHiddenColUnhide() const { return m_bHiddenColUnhide; }
  BOOL GetSelectedCellRange(CCellRange* range) const;
  CCellRange GetSelectedCellRange() const {
    CCellRange r;
    GetSelectedCellRange(&r);
    return r;
  }
  // How many cells are selected (it walks the selected ranges: for tests and small grids).
  int GetSelectedCount() const;
  BOOL IsCellSelected(int row, int col) const;
  BOOL IsCellEditable(int row, int col) const;
  BOOL SelectRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = FALSE,
                   BOOL select = TRUE);
  void SelectAllCells();
  void SelectColumnsTo(CCellID cell, BOOL forceRepaint = FALSE, BOOL select = TRUE);
  void SelectRowsTo(CCellID cell, BOOL forceRepaint = FALSE, BOOL select = TRUE);
  void SelectCellsTo(CCellID cell, BOOL forceRepaint = FALSE, BOOL select = TRUE);
  void ExtendSelection(CCellID cell);
  void ClearSelection();
  BOOL IsOnColumnDivider(POINT point);
  BOOL IsOnRowDivider(POINT point);

  // ---- Editing and clipboard (the editors and the clipboard build on these) -------------------
  // A change of a cell's text made by the grid (clear, paste), with both
  // notifications; an accepted change then runs OnCellTextReplaced.
  void ReplaceCellText(int row, int col, LPCSTR text);
  virtual void ClearSelectedText();
  // The selected range's text as a CF_TEXT block (fields split by tabs, rows by
  // line feeds, then a zero byte), or null when nothing usable is selected.
  virtual HGLOBAL CopyToDataSource();
  // Pastes CF_TEXT text (null: the clipboard held none) with its top-left at (row, col).
  virtual BOOL PasteFromClipboard(int row, int col, LPCSTR text, BOOL selectPasted = TRUE);
  virtual void OnEditCut();
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  virtual void OnEditSelectAll();
  void OnUpdateEditCut(CCmdUI* cmdUI);
  void OnUpdateEditCopy(CCmdUI* cmdUI);
  void OnUpdateEditPaste(CCmdUI* cmdUI);
  void OnUpdateEditSelectAll(CCmdUI* cmdUI);
  virtual void OnRowHeaderClick(CCellID cell);
  virtual void OnColumnHeaderClick(CCellID cell);
  virtual void BeginCellEdit(int row, int col, POINT point, UINT ch);
  virtual void OnCellEditEnd(int row, int col, LPCSTR text);
  virtual BOOL ValidateCellText(int row, int col, LPCSTR text);
  // The most bytes of text the cell's store keeps (0: no limit). The cell's
  // editor stops there and a text put in whole (paste) is cut there, as an
  // edit with a limit does, so that what the cell shows is what is kept.
  virtual int CellTextLimit(int /*row*/, int /*col*/) const { return 0; }
  virtual void EndCellEdit();
  // Runs after the grid itself changed a cell's text and the parent accepted
  // it, so that grids which store what the user typed store this too.
  virtual void OnCellTextReplaced(int /*row*/, int /*col*/, LPCSTR /*text*/) {}
  // Closes an open editor without storing its text: before the cells under it go away.
  void CancelCellEdit();
  // The editor's end-of-edit notice: stores the text and moves on by the key that ended it.
  void OnEditorEndEdit(NMHDR* header, LRESULT* result);

  // ---- Cells made and deleted ----------------------------------------------------------
  virtual CGridCellBase* CreateCell(int row, int col);
  virtual void DestroyCell(int row, int col);

  // The message handlers, public so that tests and subclasses can drive them.
  void OnPaint();
  BOOL OnEraseBkgnd(HDC dc);
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT pos, CWnd* bar);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseHWheel(WPARAM wParam, LPARAM lParam);
  // Posts the scroll requests of a wheel message: Shift with the wheel, and
  // the horizontal wheel, move the columns when the grid scrolls sideways.
  void PostWheelScroll(UINT message, WPARAM wParam);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetFont(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnRButtonUp(UINT flags, POINT point);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnTimer(UINT_PTR id);
  LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);

 protected:
  void PreSubclassWindow() override;
  // Feeds the divider drag's tracker before the message map sees the message.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ScrollAxis(int bar, UINT code);
  bool BeginDividerDrag(bool columns, POINT& point, const RECT& client);
  // The nearest column before col that is not of width 0; -1 when none.
  int ShownColumnBefore(int col);
  void EndDividerDrag(bool columns, POINT point, POINT line);
  void BeginSizing(POINT point);
  void SizingMove(POINT point);
  void EndSizing(TrackEnd end);
  void AddClientEdge();
  // Row storage: a row's cells are made when one of them is first needed.
  struct GridRow {
    std::vector<CGridCellBase*> cells;
    std::vector<unsigned char> made;
  };
  GridRow* MakeRow(int row) const;
  CGridCellBase* CellSlot(int row, int col) const;
  void ForEachMadeCell(const std::function<void(int row, int col, CGridCellBase* cell)>& visit) const;
  void ForEachMadeCellIn(const CCellRange& range,
                         const std::function<void(int row, int col, CGridCellBase* cell)>& visit);
  bool InSelectedRanges(int row, int col) const;
  bool AnyCellSelected() const;
  // Hands a CF_TEXT block to the clipboard (which then owns it); false when it could not.
  bool PutOnClipboard(HGLOBAL block);
  // The made cells that are selected, by row and then column.
  std::vector<CCellID> SelectedCells() const;
  // Keeps the selected ranges inside the grid when it shrinks, so that rows
  // and columns added later are not selected.
  void ClipSelectedRanges();
  void DestroyRow(int row);
  void SetScrollPos32(int bar, int pos);
  void ScrollLines(int bar, int count, bool forward);
  int GetScrollPos32(int bar, BOOL track = FALSE);
  int ClientBottom() const;
  int ClientRight() const;
  void RepaintFixedRowCells(int col);
  void RepaintFixedColCells(int row);
  void DrawSizingLine(int pos, bool vertical);
  POINT ConfinedPoint(POINT point) const;
  static uint64_t SelectionKey(int row, int col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(col);
  }

  // Colours.
  COLORREF m_crGridBkColour;
  COLORREF m_crGridColour = RGB(192, 192, 192);
  COLORREF m_crWindowText;
  COLORREF m_crWindowColour;
  COLORREF m_cr3DFace;
  COLORREF m_crShadow;

  // Structure.
  BOOL m_bModified = FALSE;
  int m_nBarState = 0;
  int m_nRows = 0;
  int m_nFixedRows = 0;
  int m_nCols = 0;
  int m_nFixedCols = 0;
  CChunkedArray<int> m_arRowHeights;
  CChunkedArray<int> m_arColWidths;
  int m_nVScrollMax = 0;
  int m_nHScrollMax = 0;
  const CRuntimeClass* m_pRtcDefault;
  CGridDefaultCell m_cellDefault;
  CGridDefaultCell m_cellFixedColDef;
  CGridDefaultCell m_cellFixedRowDef;
  CGridDefaultCell m_cellFixedRowColDef;
  mutable CChunkedArray<GridRow*> m_RowData;

  // Interaction.
  int m_MouseMode = MOUSE_NOTHING;
  BOOL m_bLMouseButtonDown = FALSE;
  POINT m_LeftClickDownPoint{};
  POINT m_LastMousePoint{};
  CCellID m_LeftClickDownCell;
  CCellID m_SelectionStartCell;
  CCellID m_idCurrentCell;
  CCellID m_idTopLeftCell;
  UINT_PTR m_nTimerID = 0;
  int m_nTimerInterval = 25;
  int m_nResizeCaptureRange = 3;
  BOOL m_bHiddenColUnhide = TRUE;
  int m_nRowsPerWheelNotch = 3;
  std::unordered_map<uint64_t, CCellID> m_SelectedCellMap;
  std::unordered_map<uint64_t, CCellID> m_PrevSelectedCellMap;
  // Selected ranges whose cells are not all made yet: a cell made inside one
  // is made selected and joins the map, so selecting a whole column or all
  // cells costs what is made, not what the grid holds.
  std::vector<CCellRange> m_SelectedRanges;
  std::vector<CCellRange> m_PrevSelectedRanges;
  // While a divider is dragged: the tracker that holds the mouse, and the
  // rectangle the sizing line stays inside.
  std::unique_ptr<MouseTracker> m_pSizingTracker;
  RECT m_rcConfine{};
  bool m_bConfine = false;

  DECLARE_MESSAGE_MAP()
};
