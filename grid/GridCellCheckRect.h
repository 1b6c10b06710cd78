// Toggle rectangles: small labelled rectangles laid out in a matrix inside
// one grid cell, each showing one bit of a mask. CGridCellCheckRect is one
// rectangle; CGridCellCheckRects owns the rectangles of a cell, lays them
// out in columns and rows and reads their states as a 32-bit mask.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/gdi/Gdi.h"

class CGridCellCheckRect : public CObject {
 public:
  CGridCellCheckRect() = default;
  ~CGridCellCheckRect() override = default;

  // Draws the rectangle at its place in the cell rectangle and keeps that place
  // as the hit rectangle; answers TRUE.
  virtual BOOL Draw(HDC dc, int row, int col, RECT cellRect, BOOL eraseBkgnd = TRUE);
  // A point (grid client coordinates) in the hit rectangle flips the state: TRUE.
  virtual BOOL HitTest(POINT point);

  RECT m_rcHit{};
  RECT m_rcCell{};
  bool m_bState = false;
  CString m_strOn;
  CString m_strOff;
  int m_nColumns = 1;
  int m_nRows = 1;
  int m_nIndex = 0;
};

class CGridCellCheckRects : public CObject {
 public:
  CGridCellCheckRects() = default;
  ~CGridCellCheckRects() override = default;

  // Keeps the cell rectangle and draws every rectangle in index order.
  virtual BOOL Draw(HDC dc, int row, int col, RECT cellRect, BOOL eraseBkgnd = TRUE);
  // point: relative to the cell's top-left corner; TRUE when a rectangle flipped.
  virtual BOOL HitTest(POINT point);

  BOOL Add(LPCSTR onText, LPCSTR offText);
  // The matrix's columns; not 0 also sets every present rectangle's columns.
  void SetColumns(int columns);
  int GetColumns() const { return m_nColumns; }
  int GetRows() const { return m_nRows; }
  // An index at or beyond the count is ignored.
  void SetState(int index, bool on);
  // Bit i set when rectangle i is on (bit numbers wrap above 31).
  DWORD GetMask() const;
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CGridCellCheckRect* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
  }
  RECT GetCellRect() const { return m_rcCell; }

 protected:
  std::vector<std::unique_ptr<CGridCellCheckRect>> m_items;
  RECT m_rcCell{};
  int m_nColumns = 1;
  int m_nRows = 1;
};
