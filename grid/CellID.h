// Grid positions and ranges, and the record every grid notification carries.
#pragma once

#include "platform/base/String.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Gdi.h"

// A cell position; -1 in either part means no cell.
class CCellID {
 public:
  CCellID(int row = -1, int col = -1) : row(row), col(col) {}  // NOLINT(google-explicit-constructor)
  int row;
  int col;
  bool IsValid() const { return row >= 0 && col >= 0; }
  friend bool operator==(const CCellID& a, const CCellID& b) { return a.row == b.row && a.col == b.col; }
  friend bool operator!=(const CCellID& a, const CCellID& b) { return !(a == b); }
};

// A rectangle of positions; all four -1 means no range.
class CCellRange {
 public:
  CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
      : m_nMinRow(minRow), m_nMinCol(minCol), m_nMaxRow(maxRow), m_nMaxCol(maxCol) {}
  void Set(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1) {
    m_nMinRow = minRow;
    m_nMinCol = minCol;
    m_nMaxRow = maxRow;
    m_nMaxCol = maxCol;
  }
  // Usable: all four set and each maximum at least its minimum.
  bool IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow &&
           m_nMinCol <= m_nMaxCol;
  }
  bool InRange(int row, int col) const {
    return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
  }
  bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
  int GetMinRow() const { return m_nMinRow; }
  int GetMinCol() const { return m_nMinCol; }
  int GetMaxRow() const { return m_nMaxRow; }
  int GetMaxCol() const { return m_nMaxCol; }
  void SetMinRow(int v) { m_nMinRow = v; }
  void SetMinCol(int v) { m_nMinCol = v; }
  void SetMaxRow(int v) { m_nMaxRow = v; }
  void SetMaxCol(int v) { m_nMaxCol = v; }
  int Count() const { return (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1); }
  friend bool operator==(const CCellRange& a, const CCellRange& b) {
    return a.m_nMinRow == b.m_nMinRow && a.m_nMinCol == b.m_nMinCol && a.m_nMaxRow == b.m_nMaxRow &&
           a.m_nMaxCol == b.m_nMaxCol;
  }

 private:
  int m_nMinRow;
  int m_nMinCol;
  int m_nMaxRow;
  int m_nMaxCol;
};

// The record sent with every WM_NOTIFY from a grid.
struct GridNotify {
  NMHDR hdr;
  int iRow = -1;
  int iColumn = -1;
};

// Notification codes of the grid.
constexpr int GridNotifySelChanging = -100;
constexpr int GridNotifySelChanged = -101;
constexpr int GridNotifyBeginEdit = -105;
constexpr int GridNotifyEndEdit = -106;

// Cell state bits.
constexpr UINT GVIS_FOCUSED = 0x01;
constexpr UINT GVIS_SELECTED = 0x02;
constexpr UINT GVIS_DROPHILITED = 0x04;
constexpr UINT GVIS_READONLY = 0x08;
constexpr UINT GVIS_FIXED = 0x10;
constexpr UINT GVIS_FIXEDROW = 0x20;
constexpr UINT GVIS_FIXEDCOL = 0x40;
constexpr UINT GVIS_MODIFIED = 0x80;

// What an in-place editor hands the grid when an edit ends: the edited
// position, the key that ended the edit (lParam) and the text.
constexpr UINT GVIF_TEXT = 0x01;
constexpr UINT GVIF_PARAM = 0x04;
struct GV_ITEM {
  int row = -1;
  int col = -1;
  UINT mask = 0;
  UINT nState = 0;
  UINT nFormat = 0;
  int iImage = -1;
  COLORREF crBkClr = 0;
  COLORREF crFgClr = 0;
  LPARAM lParam = 0;
  LOGFONT lfFont{};
  UINT nMargin = 0;
  CString strText;
};
struct GridDispInfo {
  NMHDR hdr{};
  GV_ITEM item;
};

// Sent by the grid to its open in-place editor: close without reporting.
constexpr UINT WM_GRIDEDITOR_CANCEL = 0x8000 + 0x106;  // WM_APP + 0x106
