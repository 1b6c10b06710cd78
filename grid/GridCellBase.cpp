/*
 * Draws, measures and copies cells through their virtual getters, so each kind of cell supplies
 * its content while the look stays common. Draw lays down background, focus frame, heading edge
 * and text in that order, shrinking the rectangle as it goes. GetTextExtent measures with the same
 * font and format and adds room for margins. Both fall back on the default cell that the state
 * bits select.
 */
#include "grid/GridCellBase.h"

#include <cstring>

#include "grid/GridCell.h"
#include "grid/GridCtrl.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNAMIC(CGridCellBase, CObject)

CGridDefaultCell* CGridCellBase::GetDefaultCell() const {
  CGridCtrl* grid = GetGrid();
  if (!grid) return nullptr;
  // The choice rests on GVIS_FIXEDROW and GVIS_FIXEDCOL; GVIS_FIXED alone gets the same default as
  // an ordinary cell.
  return grid->GetDefaultCell(IsFixedRow(), IsFixedCol());
}

void CGridCellBase::CopyFrom(const CGridCellBase& other) {
  if (&other == this) return;
  SetGrid(other.GetGrid());
  SetText(other.GetText());
  SetData(other.GetData());
  SetCellState(other.GetCellState());
  // For a CGridCell, this getter and GetMargin return the default cell's value when none is set,
  // so the copy holds a fixed value and stops following the default. An unset font stays unset.
  SetFormat(other.GetFormat());
  SetTextColour(other.GetTextColour());
  SetBackColour(other.GetBackColour());
  SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
  SetMargin(other.GetMargin());
}

namespace {

void FillGrown(HDC dc, const RECT& r, COLORREF colour) {
  // FillRect leaves out the right and bottom edges, so growing by one also paints the pixel after
  // the cell: a right of 9 fills column 9 too.
  RECT grown{r.left, r.top, r.right + 1, r.bottom + 1};
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;  // a brush that cannot be made is skipped
  FillRect(dc, &grown, brush);
  DeleteObject(brush);
}

}  // namespace

BOOL CGridCellBase::Draw(HDC dc, int row, int col, RECT rect, BOOL eraseBkgnd) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !dc || rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return FALSE;
  (void)row;
  (void)col;
  int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);

  CGridDefaultCell* def = GetDefaultCell();
  COLORREF text = GetTextColour();
  if (text == CLR_DEFAULT && def) text = def->GetTextColour();
  COLORREF back = GetBackColour();
  if (back == CLR_DEFAULT) {
    if (def) back = def->GetBackColour();
  } else {
    // A colour of the cell's own is painted even when the caller asked for no erase.
    eraseBkgnd = TRUE;
  }

  if (IsFocused() || IsDropHighlighted()) {
    if (IsSelected()) {
      back = GetSysColor(COLOR_HIGHLIGHT);
      text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      eraseBkgnd = TRUE;
    }
    if (eraseBkgnd) FillGrown(dc, rect, back);
    HBRUSH frame = CreateSolidBrush(text);
    if (frame) {
      FrameRect(dc, &rect, frame);
      DeleteObject(frame);
    }
    SetTextColor(dc, text);
    rect.top += 1;
    rect.right -= 1;
    rect.bottom -= 1;
  } else if (IsSelected()) {
    FillGrown(dc, rect, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    if (eraseBkgnd) FillGrown(dc, rect, back);
    SetTextColor(dc, text);
  }

  if (IsFixed()) {
    // Headings of the focus cell's row and column are sunken, the others
    // raised: button highlight at the top and left, dark shadow at the
    // bottom and right, around the cell and the pixel after it.
    CCellID focus = grid->GetFocusCell();
    RECT edge{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    if (grid->IsValidCell(focus) && (focus.row == row || focus.col == col))
      StylePainter::Edge(dc, &edge, BDR_SUNKENINNER, BF_RECT);
    else
      StylePainter::Edge(dc, &edge, BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
    rect.left += 1;
    rect.top += 1;
    rect.right -= 1;
    rect.bottom -= 1;
  }

  HFONT font = GetFontObject();
  if (font) SelectObject(dc, font);
  UINT margin = GetMargin();
  // With a margin of 4, an unfocused heading from 0 to 100 has already shrunk to 1 to 99, so its
  // text gets 5 to 95.
  rect.left += static_cast<int>(margin);
  rect.right -= static_cast<int>(margin);
  GetTextRect(&rect);
  DrawText(dc, GetText(), -1, &rect, GetFormat() | DT_NOPREFIX);
  // Also deselects the font, which may be the shared one that the next cell with its own font
  // deletes.
  RestoreDC(dc, saved);
  return TRUE;
}

SIZE CGridCellBase::GetTextExtent(LPCSTR text, HDC dc) {
  CGridDefaultCell* def = GetDefaultCell();
  HDC own = nullptr;
  CGridCtrl* grid = GetGrid();
  if (!dc && text && grid && grid->GetSafeHwnd()) dc = own = GetDC(grid->GetSafeHwnd());
  if (!text || !*text || !dc) {
    if (own) ReleaseDC(grid->GetSafeHwnd(), own);
    // A cell that has no grid yet has no default cell and so no size.
    return def ? SIZE{def->GetWidth(), def->GetHeight()} : SIZE{0, 0};
  }
  HFONT font = GetFontObject();
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  DWORD format = GetFormat();
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
    GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &size);
  } else {
    int widest = 0;
    const char* line = text;
    while (true) {
      const char* end = strchr(line, '\n');
      int len = end ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
      SIZE s{0, 0};
      GetTextExtentPoint32(dc, line, len, &s);
      if (s.cx > widest) widest = s.cx;
      if (!end) break;
      line = end + 1;
    }
    // One pixel wider than the longest line, so that DrawText breaks only at the newlines already
    // in the text.
    RECT r{0, 0, widest + 1, 0};
    DrawText(dc, text, -1, &r, format | DT_CALCRECT);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
  }
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int margin = static_cast<int>(GetMargin());
  // Text of 50 by 13 with margin 4 and no overhang becomes 66 by 21.
  size.cx += tm.tmOverhang + 4 * margin;
  size.cy += 2 * margin;
  const LOGFONT* lf = GetFont();
  // Escapement counts tenths of a degree, so these are quarter turns: 66 by 21 becomes 21 by 82,
  // the old width plus four more margins.
  if (lf && (lf->lfEscapement == 900 || lf->lfEscapement == -900)) {
    int width = size.cx;
    size.cx = size.cy;
    size.cy = width + 4 * margin;
  }
  if (oldFont) SelectObject(dc, oldFont);
  if (own) ReleaseDC(grid->GetSafeHwnd(), own);
  return size;
}

BOOL CGridCellBase::OnSetCursor() {
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}
