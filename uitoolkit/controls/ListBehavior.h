// What the toolkit's list control does beyond the platform's list view,
// kept apart from the window class so that another list class can reuse it:
// column widths kept in the profile, sorting by a heading click with the
// flat header's arrow, column operations, row copies and the list's colours.
// Column operations work in report view only.
#pragma once

#include "platform/framework/ListCtrl.h"
#include "uitoolkit/controls/FlatHeaderCtrl.h"

class CKTListBehavior {
 public:
  explicit CKTListBehavior(CListCtrl* list);
  virtual ~CKTListBehavior();
  CKTListBehavior(const CKTListBehavior&) = delete;
  CKTListBehavior& operator=(const CKTListBehavior&) = delete;

  virtual void SetSortImage(int column, BOOL ascending);
  virtual int GetStoredColumnWidth(int index);
  virtual void RestoreColumnWidth(int index);
  virtual void RestoreColumnWidths();
  virtual void SaveColumnWidths();
  virtual void AutoSizeColumn(int column = -1);
  virtual void SetColumnWidthsKey(LPCTSTR section = nullptr, LPCTSTR entry = nullptr, LPCTSTR defaultValue = nullptr);
  virtual BOOL SubclassHeader(BOOL bold = FALSE);
  // Sorting itself is the list class's: this one leaves the rows as they are.
  virtual BOOL SortList(int column, BOOL ascending);
  virtual void SetExtendedStyle(DWORD styles);
  virtual DWORD GetExtendedStyle();
  virtual void LockColumnSizing(BOOL lock);
  virtual int HitTestEx(POINT point, int* column);
  virtual int AddColumn(LPCTSTR text, int width = -1, int format = LVCFMT_LEFT);
  virtual BOOL AddColumnsFromResources(int count, const int* widths, const UINT* stringIds);
  virtual BOOL AddColumns(int count, const int* widths, const LPCTSTR* texts);
  virtual void SetListColors(COLORREF text, COLORREF background);
  virtual int GetColumnCount();
  virtual BOOL CopyRow(int from, int to);
  virtual BOOL MoveRow(int from, int to);
  // Every notification the list hears; TRUE when it is answered here (result set) and goes no further.
  virtual BOOL OnHeaderNotify(NMHDR* notification, LRESULT* result);
  virtual void UpdateFont();

  CKTFlatHeaderCtrl& GetFlatHeader() { return m_header; }
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }
  void SetMinColumnWidth(int width) { m_nMinColWidth = width; }
  int GetMinColumnWidth() const { return m_nMinColWidth; }
  COLORREF GetListTextColor() const { return m_clrText; }
  COLORREF GetListBkColor() const { return m_clrBack; }
  BOOL IsColumnSizingLocked() const { return m_bLockColumnSizing; }
  BOOL SavesWidthsOnDestroy() const { return m_bSaveWidthsOnDestroy; }

 protected:
  BOOL IsReport() const;
  BOOL HeaderIsFlat() const;
  CString ReadWidths() const;

  CListCtrl* m_pList;
  BOOL m_bUseToolkitFont = TRUE;
  int m_nMinColWidth = 0;
  int m_nMaxColWidth = 0;
  int m_nSortColumn = -1;
  BOOL m_bSortAscending = TRUE;
  CKTFlatHeaderCtrl m_header;
  CString m_strSection;
  CString m_strEntry;
  CString m_strDefault;
  COLORREF m_clrText = 0;
  COLORREF m_clrBack = 0;
  BOOL m_bLockColumnSizing = FALSE;
  BOOL m_bSaveWidthsOnDestroy = FALSE;
};
