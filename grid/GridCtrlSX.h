// The program's grid, the base of every record grid. Its cells are program
// cells (read-only until the owner clears the bit); it keeps each column's
// width and visibility in the user profile under a key the record grid
// names, offers a column chooser on a right click in the heading row, tells
// its parent of Insert, Delete and the focus cell after other keys, and has
// the hooks through which record grids store what the user changed.
#pragma once

#include <vector>

#include "grid/GridCtrl.h"

// Notifications of the program grid (besides the grid's own).
constexpr int GridNotifyInsertKey = -102;
constexpr int GridNotifyDeleteKey = -103;
// The chooser menu's command of column c is c + GRIDSX_CHOOSER_BASE (columns from 1).
constexpr UINT GRIDSX_CHOOSER_BASE = 999;

class CGridCtrlSX : public CGridCtrl {
  DECLARE_DYNCREATE(CGridCtrlSX)
 public:
  CGridCtrlSX();
  // Writes the column layout back when a layout key is set.
  ~CGridCtrlSX() override;

  // Names the profile section and entry of the layout and loads it when both are given.
  void SetLayoutKey(LPCSTR section, LPCSTR entry);
  BOOL IsLayoutKeySet() const { return m_bLayoutKeySet; }
  BOOL IsLayoutLoaded() const { return m_bLayoutLoaded; }
  void EnableColumnChooser(BOOL enable = TRUE) { m_bChooserEnabled = enable; }
  BOOL IsColumnChooserEnabled() const { return m_bChooserEnabled; }

  // The grid's column insertion; a column beyond the stored layout is shown with its width.
  int InsertColumn(LPCSTR heading, DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int col = -1);
  // Applies the stored widths and hidden columns, or without a stored layout
  // sizes the columns to their content and spreads the spare width.
  void FitColumns();

  // Reads the stored layout; FALSE (and both lists empty) when it is missing or damaged.
  BOOL LoadLayout();
  // Takes the shown columns' widths and writes the layout.
  void SaveLayout();
  // The layout text for the grid's columns now ("n,w0,v0,w1,v1,...").
  CString FormatLayout() const;
  const std::vector<int>& GetSavedWidths() const { return m_arSavedWidths; }
  const std::vector<WORD>& GetVisibility() const { return m_arVisible; }
  // Shown: a column the lists do not cover counts as shown.
  BOOL IsColumnShown(int col) const;

  // Called by the toggling cells after a click flipped them; record grids store there.
  virtual void OnCellToggled(const CCellID* cell);
  void OnCellEditEnd(int row, int col, LPCSTR text) override;
  // Text the grid changed itself (paste, cut, clear) goes the way of an edit.
  void OnCellTextReplaced(int row, int col, LPCSTR text) override;

  // The chooser menu while it exists (null otherwise).
  HMENU GetChooserMenu() const { return m_hChooserMenu; }
  // Hides a shown column, keeping its width, or shows a hidden one with that width.
  void ToggleColumn(int col);

  void OnRButtonDown(UINT flags, POINT point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  // Shows the chooser menu at a screen position; its command comes to this window.
  virtual void TrackChooserMenu(HMENU menu, POINT screen);
  // Makes both lists cover the columns up to col: missing ones as shown with their width.
  void CoverColumns(int col);
  void DestroyChooserMenu();

  HMENU m_hChooserMenu = nullptr;
  std::vector<int> m_arSavedWidths;
  std::vector<WORD> m_arVisible;
  BOOL m_bChooserEnabled = FALSE;
  BOOL m_bLayoutKeySet = FALSE;
  BOOL m_bLayoutLoaded = FALSE;
  CString m_strLayoutSection;
  CString m_strLayoutEntry;

  DECLARE_MESSAGE_MAP()
};
