// The grid's geometry, scroll bars, scrolling, painting, content sizing,
// font and colour changes.
#include <algorithm>
#include <cstdlib>

#include "grid/GridCtrl.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"

namespace {

// One re-entry guard for all grids: a size change a grid causes itself is not handled again.
bool g_inOnSize = false;
bool g_inAddClientEdge = false;

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r;
}

void FillBox(HDC dc, RECT r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  FillSolidRect(dc, &r, colour);
}

// An off-screen surface over the target's clip box; copied back when it goes.
class CMemDC {
 public:
  explicit CMemDC(HDC target) : m_target(target) {
    GetClipBox(target, &m_rect);
    int w = m_rect.right - m_rect.left;
    int h = m_rect.bottom - m_rect.top;
    m_dc = CreateCompatibleDC(target);
    m_bitmap = CreateCompatibleBitmap(target, std::max(w, 1), std::max(h, 1));
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    SetWindowOrgEx(m_dc, m_rect.left, m_rect.top, nullptr);
    FillSolidRect(m_dc, &m_rect, GetBkColor(target));
  }
  ~CMemDC() {
    BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_dc,
           m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_dc, m_oldBitmap);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;
  HDC dc() const { return m_dc; }

 private:
  HDC m_target;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  RECT m_rect{};
};

}  // namespace

// ---- Geometry -------------------------------------------------------------------------

int CGridCtrl::ClientBottom() const {
  RECT r{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &r);
  return r.bottom;
}

int CGridCtrl::ClientRight() const {
  RECT r{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &r);
  return r.right;
}

int CGridCtrl::GetFixedRowHeight() const {
  return static_cast<int>(m_arRowHeights.Prefix(m_nFixedRows));
}
int CGridCtrl::GetFixedColumnWidth() const {
  return static_cast<int>(m_arColWidths.Prefix(m_nFixedCols));
}
int CGridCtrl::GetTotalWidth() const {
  return static_cast<int>(m_arColWidths.Total());
}
int CGridCtrl::GetTotalHeight() const {
  return static_cast<int>(m_arRowHeights.Total());
}

BOOL CGridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= m_nRows || height < 0) return FALSE;
  m_arRowHeights.Set(row, height);
  UpdateScrollBars();
  return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= m_nCols || width < 0) return FALSE;
  m_arColWidths.Set(col, width);
  UpdateScrollBars();
  return TRUE;
}

CCellID CGridCtrl::GetTopLeftScrolledCell(BOOL recompute) {
  if (!recompute && m_idTopLeftCell.row >= 0 && m_idTopLeftCell.col >= 0) return m_idTopLeftCell;
  int hpos = GetScrollPos32(SB_HORZ);
  int vpos = GetScrollPos32(SB_VERT);
  int col = m_nFixedCols;
  if (hpos > 0) {
    col = m_arColWidths.LowerBound(m_arColWidths.Prefix(m_nFixedCols) + hpos);
    col = std::max(m_nFixedCols, std::min(col, m_nCols - 1));
  }
  int row = m_nFixedRows;
  if (vpos > 0) {
    row = m_arRowHeights.LowerBound(m_arRowHeights.Prefix(m_nFixedRows) + vpos);
    row = std::max(m_nFixedRows, std::min(row, m_nRows - 1));
  }
  m_idTopLeftCell = CCellID(row, col);
  return m_idTopLeftCell;
}

CCellRange CGridCtrl::GetVisibleScrolledRange(RECT* rect, BOOL recompute) {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  CCellID tl = GetTopLeftScrolledCell(recompute);
  int bottom = GetFixedRowHeight();
  int maxRow = m_nRows - 1;
  bool rowsFill = false;
  for (int r = tl.row; r < m_nRows && r >= 0; ++r) {
    bottom += GetRowHeight(r);
    if (bottom >= client.bottom) {
      maxRow = r;
      rowsFill = true;
      break;
    }
  }
  int right = GetFixedColumnWidth();
  int maxCol = m_nCols - 1;
  bool colsFill = false;
  for (int c = tl.col; c < m_nCols && c >= 0; ++c) {
    right += GetColumnWidth(c);
    if (right >= client.right) {
      maxCol = c;
      colsFill = true;
      break;
    }
  }
  if (rect) *rect = RECT{0, 0, colsFill ? client.right : right, rowsFill ? client.bottom : bottom};
  return CCellRange(tl.row, tl.col, maxRow, maxCol);
}

BOOL CGridCtrl::GetCellOrigin(int row, int col, POINT* point) {
  if (!IsValidCell(row, col)) return FALSE;
  CCellID tl(-1, -1);
  if (col >= m_nFixedCols || row >= m_nFixedRows) tl = GetTopLeftScrolledCell();
  if (col >= m_nFixedCols && col < tl.col) return FALSE;
  if (row >= m_nFixedRows && row < tl.row) return FALSE;
  int x = col < m_nFixedCols ? static_cast<int>(m_arColWidths.Prefix(col))
                             : GetFixedColumnWidth() +
                                   static_cast<int>(m_arColWidths.Prefix(col) - m_arColWidths.Prefix(tl.col));
  int y = row < m_nFixedRows ? static_cast<int>(m_arRowHeights.Prefix(row))
                             : GetFixedRowHeight() + static_cast<int>(m_arRowHeights.Prefix(row) -
                                                                      m_arRowHeights.Prefix(tl.row));
  point->x = x;
  point->y = y;
  return TRUE;
}

BOOL CGridCtrl::GetCellRect(int row, int col, RECT* rect) {
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  rect->left = origin.x;
  rect->top = origin.y;
  rect->right = origin.x + GetColumnWidth(col) - 1;
  rect->bottom = origin.y + GetRowHeight(row) - 1;
  return TRUE;
}

CCellID CGridCtrl::CellFromPoint(POINT point, BOOL allowFixed) {
  CCellID cell;
  CCellID tl = GetTopLeftScrolledCell();
  int fixedW = GetFixedColumnWidth();
  int fixedH = GetFixedRowHeight();
  if (!allowFixed && (tl.row < 0 || tl.col < 0 || tl.row >= m_nRows || tl.col >= m_nCols)) return cell;
  // Columns.
  if (point.x < 0) {
    cell.col = -1;
  } else if (point.x < fixedW) {
    cell.col = allowFixed ? m_arColWidths.LowerBound(point.x + 1) - 1 : -1;
  } else if (tl.col >= 0 && tl.col < m_nCols) {
    int64_t target = point.x - fixedW + m_arColWidths.Prefix(tl.col) + 1;
    int k = m_arColWidths.LowerBound(target);
    cell.col = m_arColWidths.Prefix(k) >= target ? k - 1 : -1;
  }
  // Rows.
  if (point.y < 0) {
    cell.row = -1;
  } else if (point.y < fixedH) {
    cell.row = allowFixed ? m_arRowHeights.LowerBound(point.y + 1) - 1 : -1;
  } else if (tl.row >= 0 && tl.row < m_nRows) {
    int64_t target = point.y - fixedH + m_arRowHeights.Prefix(tl.row) + 1;
    int k = m_arRowHeights.LowerBound(target);
    cell.row = m_arRowHeights.Prefix(k) >= target ? k - 1 : -1;
  }
  return cell;
}

BOOL CGridCtrl::IsCellShown(int row, int col) {
  if (!m_hWnd) return FALSE;
  CCellID tl = GetTopLeftScrolledCell();
  if (row >= m_nFixedRows && row < tl.row) return FALSE;
  if (col >= m_nFixedCols && col < tl.col) return FALSE;
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  return origin.x < ClientRight() && origin.y < ClientBottom();
}

POINT CGridCtrl::PointInCell(int row, int col, POINT point) {
  POINT origin;
  if (!IsCellShown(row, col) || !GetCellOrigin(row, col, &origin)) return POINT{0, 0};
  return POINT{point.x - origin.x, point.y - origin.y};
}

// ---- Scroll bars ------------------------------------------------------------------------

int CGridCtrl::GetScrollPos32(int bar, BOOL track) {
  if (!m_hWnd) return 0;
  SCROLLINFO si;
  si.fMask = SIF_POS | SIF_TRACKPOS;
  if (!GetScrollInfo(m_hWnd, bar, &si)) return 0;
  return track ? si.nTrackPos : si.nPos;
}

void CGridCtrl::SetScrollPos32(int bar, int pos) {
  m_idTopLeftCell = CCellID();
  if (!m_hWnd) return;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(m_hWnd, bar, &si, TRUE);
}

void CGridCtrl::UpdateScrollBars() {
  m_idTopLeftCell = CCellID();
  if (!m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  // Our bars take exactly their metric from the client area, with no border of their own.
  if (m_nBarState & 2) client.right += GetSystemMetrics(SM_CXVSCROLL);
  if (m_nBarState & 1) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
  int fixedH = GetFixedRowHeight();
  int fixedW = GetFixedColumnWidth();
  if (client.right - fixedW <= 0 || client.bottom - fixedH <= 0 ||
      (m_nRows == m_nFixedRows && m_nCols == m_nFixedCols)) {
    ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    m_nBarState = 0;
    m_nVScrollMax = m_nHScrollMax = 0;
    return;
  }
  int H = GetTotalHeight() - fixedH;
  int W = GetTotalWidth() - fixedW;
  int right = client.right;
  int bottom = client.bottom;
  if (bottom - fixedH < H) right -= GetSystemMetrics(SM_CXVSCROLL);
  int avail = right - fixedW;
  if (avail < W) bottom -= GetSystemMetrics(SM_CYHSCROLL);
  bool vert = bottom - fixedH < H;
  bool horz = avail < W;
  m_nVScrollMax = vert ? H - 1 : 0;
  m_nHScrollMax = horz ? W - 1 : 0;
  m_nBarState = (horz ? 1 : 0) | (vert ? 2 : 0);
  ShowScrollBar(m_hWnd, SB_VERT, vert);
  ShowScrollBar(m_hWnd, SB_HORZ, horz);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = m_nHScrollMax;
  si.nPage = m_nHScrollMax > 0 ? static_cast<UINT>(std::max(avail, 0)) : 0;
  SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  si.nMax = m_nVScrollMax;
  si.nPage = m_nVScrollMax > 0 ? static_cast<UINT>(std::max(bottom - fixedH, 0)) : 0;
  SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  m_idTopLeftCell = CCellID();
}

void CGridCtrl::OnVScroll(UINT code, UINT /*pos*/, CWnd* /*bar*/) {
  ScrollAxis(SB_VERT, code);
}

void CGridCtrl::OnHScroll(UINT code, UINT /*pos*/, CWnd* /*bar*/) {
  ScrollAxis(SB_HORZ, code);
}

// One scroll request on one axis: rows for the vertical bar, columns for the
// horizontal one. The request codes of the two bars have the same values
// (SB_LINEUP is SB_LINELEFT, and so on).
void CGridCtrl::ScrollAxis(int bar, UINT code) {
  EndCellEdit();
  const bool vert = bar == SB_VERT;
  auto size = [&](int i) { return vert ? GetRowHeight(i) : GetColumnWidth(i); };
  const int count = vert ? m_nRows : m_nCols;
  const int fixedCount = vert ? m_nFixedRows : m_nFixedCols;
  const int maxPos = vert ? m_nVScrollMax : m_nHScrollMax;
  int p = GetScrollPos32(bar);
  CCellID tl = GetTopLeftScrolledCell();
  const int first = vert ? tl.row : tl.col;
  int fixedExtent = vert ? GetFixedRowHeight() : GetFixedColumnWidth();
  // The scrolled part: below the fixed rows, or beside the fixed columns.
  RECT scrolled;
  ::GetClientRect(m_hWnd, &scrolled);
  (vert ? scrolled.top : scrolled.left) = fixedExtent;
  int page = (vert ? ClientBottom() : ClientRight()) - fixedExtent;
  switch (code) {
    case SB_LINEUP:
      if (p >= 1 && first > fixedCount) {
        int i = first - 1;
        while (i > fixedCount && size(i) < 1) --i;
        SetScrollPos32(bar, std::max(0, p - size(i)));
        InvalidateRect(m_hWnd, &scrolled, TRUE);
      }
      break;
    case SB_LINEDOWN:
      if (p < maxPos) {
        int i = first;
        while (i < count - 1 && size(i) == 0) ++i;
        SetScrollPos32(bar, p + size(i));
        if (GetScrollPos32(bar) != p) InvalidateRect(m_hWnd, &scrolled, TRUE);
      }
      break;
    case SB_PAGEUP:
      if (p >= 1) {
        SetScrollPos32(bar, std::max(0, p - page));
        InvalidateRect(m_hWnd, &scrolled, TRUE);
      }
      break;
    case SB_PAGEDOWN:
      if (p < maxPos) {
        SetScrollPos32(bar, std::min(maxPos, p + page));
        InvalidateRect(m_hWnd, &scrolled, TRUE);
      }
      break;
    case SB_TOP:
      if (p > 0) {
        SetScrollPos32(bar, 0);
        Invalidate();
      }
      break;
    case SB_BOTTOM:
      if (p < maxPos) {
        SetScrollPos32(bar, maxPos);
        Invalidate();
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SetScrollPos32(bar, GetScrollPos32(bar, TRUE));
      CCellID now = GetTopLeftScrolledCell();
      if (now != tl) InvalidateRect(m_hWnd, &scrolled, TRUE);
      break;
    }
    default:
      break;
  }
}

void CGridCtrl::PostWheelScroll(UINT message, WPARAM wParam) {
  const bool sideways =
      message == WM_MOUSEHWHEEL || ((wParam & MK_SHIFT) && ScrollBarScrolls(m_hWnd, SB_HORZ));
  const int bar = sideways ? SB_HORZ : SB_VERT;
  // -1 lines a notch is a page a notch.
  const WheelSteps steps =
      TakeWheelSteps(m_hWnd, bar, message, wParam, static_cast<UINT>(m_nRowsPerWheelNotch));
  const WORD code =
      steps.pages ? (steps.count > 0 ? SB_PAGEDOWN : SB_PAGEUP) : (steps.count > 0 ? SB_LINEDOWN : SB_LINEUP);
  for (int i = 0; i < std::abs(steps.count); ++i) PostMessage(sideways ? WM_HSCROLL : WM_VSCROLL, code, 0);
}

LRESULT CGridCtrl::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  PostWheelScroll(WM_MOUSEWHEEL, wParam);
  return CWnd::DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
}

LRESULT CGridCtrl::OnMouseHWheel(WPARAM wParam, LPARAM lParam) {
  PostWheelScroll(WM_MOUSEHWHEEL, wParam);
  return CWnd::DefWindowProc(WM_MOUSEHWHEEL, wParam, lParam);
}

int CGridCtrl::ReadWheelScrollLines() {
  // The desktop's wheel setting; the old per-user registry value has no meaning here.
  UINT lines = 3;
  if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  return static_cast<int>(lines);
}

void CGridCtrl::OnSize(UINT type, int cx, int cy) {
  if (g_inOnSize) return;
  if (m_hWnd) {
    g_inOnSize = true;
    EndCellEdit();
    CWnd::DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    UpdateScrollBars();
    g_inOnSize = false;
  }
}

void CGridCtrl::ScrollToCell(int row, int col) {
  if (!IsValidCell(row, col) || !m_hWnd) return;
  HWND focus = ::GetFocus();
  CCellRange vis = GetVisibleScrolledRange();
  // One line request for each shown column or row between the visible range
  // and the cell; their effect is worked out at once, so a far cell costs no
  // more than a near one.
  int lines = 0;
  for (int c = vis.GetMaxCol() + 1; c <= col; ++c)
    if (GetColumnWidth(c) > 0) ++lines;
  ScrollLines(SB_HORZ, lines, true);
  lines = 0;
  for (int c = vis.GetMinCol() - 1; c >= col && c >= m_nFixedCols; --c)
    if (GetColumnWidth(c) > 0) ++lines;
  ScrollLines(SB_HORZ, lines, false);
  lines = 0;
  for (int r = vis.GetMaxRow() + 1; r <= row; ++r)
    if (GetRowHeight(r) > 0) ++lines;
  ScrollLines(SB_VERT, lines, true);
  lines = 0;
  for (int r = vis.GetMinRow() - 1; r >= row && r >= m_nFixedRows; --r)
    if (GetRowHeight(r) > 0) ++lines;
  ScrollLines(SB_VERT, lines, false);
  // Then line by line until the cell is inside; a request that no longer
  // moves the position ends it (a small window, or the end of the range).
  RECT rect;
  int fixedW = GetFixedColumnWidth();
  while (GetCellRect(row, col, &rect) && rect.right > ClientRight() && fixedW < rect.left) {
    int before = GetScrollPos32(SB_HORZ);
    SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    if (GetScrollPos32(SB_HORZ) == before) break;
  }
  int fixedH = GetFixedRowHeight();
  while (GetCellRect(row, col, &rect) && rect.bottom > ClientBottom() && fixedH < rect.top) {
    int before = GetScrollPos32(SB_VERT);
    SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    if (GetScrollPos32(SB_VERT) == before) break;
  }
  if (focus && IsWindow(focus) && ::GetFocus() != focus) ::SetFocus(focus);
}

// The position `count` line requests (WM_VSCROLL or WM_HSCROLL, down or
// right when forward) would leave, set once, with one repaint beside the
// fixed part; a request that would not move ends the run, as it would end
// every later one.
void CGridCtrl::ScrollLines(int bar, int count, bool forward) {
  if (count <= 0 || !m_hWnd) return;
  EndCellEdit();
  bool vert = bar == SB_VERT;
  const CChunkedArray<int>& sizes = vert ? m_arRowHeights : m_arColWidths;
  int fixed = vert ? m_nFixedRows : m_nFixedCols;
  int n = vert ? m_nRows : m_nCols;
  int max = vert ? m_nVScrollMax : m_nHScrollMax;
  int64_t base = sizes.Prefix(fixed);
  int start = GetScrollPos32(bar);
  int p = start;
  for (int i = 0; i < count; ++i) {
    int tl = p <= 0 ? fixed : std::max(fixed, std::min(sizes.LowerBound(base + p), n - 1));
    int q = p;
    if (forward) {
      if (p >= max) break;
      int r = tl;
      while (r < n - 1 && sizes.Get(r) == 0) ++r;
      q = p + sizes.Get(r);
    } else {
      if (p < 1 || tl <= fixed) break;
      int r = tl - 1;
      while (r > fixed && sizes.Get(r) < 1) --r;
      q = std::max(0, p - sizes.Get(r));
    }
    if (q == p) break;
    p = q;
  }
  if (p == start) return;
  SetScrollPos32(bar, p);
  if (GetScrollPos32(bar) == start) return;
  RECT area;
  ::GetClientRect(m_hWnd, &area);
  if (vert)
    area.top = GetFixedRowHeight();
  else
    area.left = GetFixedColumnWidth();
  InvalidateRect(m_hWnd, &area, TRUE);
}

// ---- Painting -----------------------------------------------------------------------------------

BOOL CGridCtrl::OnEraseBkgnd(HDC) {
  return TRUE;
}

void CGridCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  {
    CMemDC mem(dc);
    OnDraw(mem.dc());
  }
  EndPaint(m_hWnd, &ps);
}

void CGridCtrl::PaintBackground(HDC dc) {
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) return;
  RECT vis;
  GetVisibleScrolledRange(&vis);
  int fw = GetFixedColumnWidth();
  int fh = GetFixedRowHeight();
  if (clip.left < fw && clip.top < fh)
    FillBox(dc, Intersect(clip, RECT{clip.left, clip.top, fw, fh}), m_cellFixedRowColDef.GetBackColour());
  if (clip.left < fw && clip.top < vis.bottom)
    FillBox(dc, Intersect(clip, RECT{clip.left, std::max(clip.top, fh), fw, vis.bottom}),
            m_cellFixedColDef.GetBackColour());
  if (clip.top < fh && clip.right > fw)
    FillBox(dc, Intersect(clip, RECT{fw - 1, clip.top, vis.right, fh}), m_cellFixedRowDef.GetBackColour());
  FillBox(dc, Intersect(clip, RECT{fw, fh, vis.right, vis.bottom}), m_cellDefault.GetBackColour());
  FillBox(dc, Intersect(clip, RECT{vis.right, clip.top, clip.right, clip.bottom}), m_crGridBkColour);
  FillBox(dc, Intersect(clip, RECT{clip.left, vis.bottom, vis.right, clip.bottom}), m_crGridBkColour);
}

void CGridCtrl::OnDraw(HDC dc) {
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) return;
  PaintBackground(dc);
  RECT visRect;
  CCellRange vis = GetVisibleScrolledRange(&visRect);
  int fixedW = GetFixedColumnWidth();
  int fixedH = GetFixedRowHeight();
  auto drawCell = [&](int row, int col, const RECT& r) {
    if (CGridCellBase* cell = GetCell(row, col)) {
      cell->SetPosition(row, col);
      cell->Draw(dc, row, col, r, FALSE);
    }
  };
  RECT rect;
  // Where fixed rows meet fixed columns.
  rect.bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    int h = GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + h - 1;
    rect.right = -1;
    for (int col = 0; col < m_nFixedCols; ++col) {
      int w = GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + w - 1;
      drawCell(row, col, rect);
    }
  }
  // Fixed columns of the visible rows.
  rect.bottom = fixedH - 1;
  for (int row = vis.GetMinRow(); row >= 0 && row <= vis.GetMaxRow(); ++row) {
    int h = GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + h - 1;
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    rect.right = -1;
    for (int col = 0; col < m_nFixedCols; ++col) {
      int w = GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + w - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }
  // Fixed rows of the visible columns.
  rect.bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    int h = GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + h - 1;
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    rect.right = fixedW - 1;
    for (int col = vis.GetMinCol(); col >= 0 && col <= vis.GetMaxCol(); ++col) {
      int w = GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + w - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }
  // The scrolled cells.
  rect.bottom = fixedH - 1;
  for (int row = vis.GetMinRow(); row >= 0 && row <= vis.GetMaxRow(); ++row) {
    int h = GetRowHeight(row);
    if (h <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + h - 1;
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    rect.right = fixedW - 1;
    for (int col = vis.GetMinCol(); col >= 0 && col <= vis.GetMaxCol(); ++col) {
      int w = GetColumnWidth(col);
      if (w <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + w - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }
  // Grid lines along the last pixel of each visible scrolled column and row.
  HPEN pen = CreatePen(PS_SOLID, 1, m_crGridColour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int x = fixedW;
  for (int col = vis.GetMinCol(); col >= 0 && col <= vis.GetMaxCol(); ++col) {
    int w = GetColumnWidth(col);
    if (w <= 0) continue;
    x += w;
    MoveToEx(dc, x - 1, fixedH, nullptr);
    LineTo(dc, x - 1, visRect.bottom);
  }
  int y = fixedH;
  for (int row = vis.GetMinRow(); row >= 0 && row <= vis.GetMaxRow(); ++row) {
    int h = GetRowHeight(row);
    if (h <= 0) continue;
    y += h;
    MoveToEx(dc, fixedW, y - 1, nullptr);
    LineTo(dc, visRect.right, y - 1);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, GetStockObject(NULL_PEN));
  DeleteObject(pen);
}

BOOL CGridCtrl::RepaintCell(int row, int col, HDC dc) {
  RECT rect;
  if (!IsCellShown(row, col) || !GetCellRect(row, col, &rect)) return FALSE;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return FALSE;
  HDC own = nullptr;
  if (!dc) {
    dc = own = GetDC(m_hWnd);
    if (!dc) {
      InvalidateCell(row, col);
      return TRUE;
    }
  }
  cell->SetPosition(row, col);
  BOOL result = cell->Draw(dc, row, col, rect, TRUE);
  if (row >= m_nFixedRows && col >= m_nFixedCols) {
    HPEN pen = CreatePen(PS_SOLID, 1, m_crGridColour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, rect.left, rect.bottom, nullptr);
    LineTo(dc, rect.right + 1, rect.bottom);
    MoveToEx(dc, rect.right, rect.top, nullptr);
    LineTo(dc, rect.right, rect.bottom + 1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (own) ReleaseDC(m_hWnd, own);
  return result;
}

BOOL CGridCtrl::InvalidateCell(int row, int col) {
  RECT rect;
  if (!m_hWnd || !IsCellShown(row, col) || !GetCellRect(row, col, &rect)) return FALSE;
  rect.right += 1;
  rect.bottom += 1;
  InvalidateRect(m_hWnd, &rect, TRUE);
  return TRUE;
}

// ---- Content sizing ------------------------------------------------------------------------------

BOOL CGridCtrl::SizeColumnToContent(int col, UINT style, BOOL updateScrollBars) {
  if (col < 0 || col >= m_nCols || GetColumnWidth(col) == 0) return FALSE;
  HDC dc = m_hWnd ? GetDC(m_hWnd) : nullptr;
  if (!dc) return FALSE;
  if (style == 0) style = 3;
  int first = (style & 1) ? 0 : m_nFixedRows;
  int last = (style & 2) ? m_nRows : m_nFixedRows;
  int width = 0;
  for (int row = first; row < last; ++row)
    if (CGridCellBase* cell = GetCell(row, col)) width = std::max<int>(width, cell->GetCellExtent(dc).cx);
  ReleaseDC(m_hWnd, dc);
  m_arColWidths.Set(col, width);
  if (updateScrollBars) UpdateScrollBars();
  return TRUE;
}

BOOL CGridCtrl::SizeRowToContent(int row, BOOL updateScrollBars) {
  if (row < 0 || row >= m_nRows || GetRowHeight(row) == 0) return FALSE;
  HDC dc = m_hWnd ? GetDC(m_hWnd) : nullptr;
  if (!dc) return FALSE;
  int height = 0;
  for (int col = 0; col < m_nCols; ++col)
    if (CGridCellBase* cell = GetCell(row, col)) height = std::max<int>(height, cell->GetCellExtent(dc).cy);
  ReleaseDC(m_hWnd, dc);
  m_arRowHeights.Set(row, height);
  if (updateScrollBars) UpdateScrollBars();
  return TRUE;
}

void CGridCtrl::SizeColumnsToContent(UINT style) {
  if (style == 0) style = 3;
  for (int col = 0; col < m_nCols; ++col)
    if (GetColumnWidth(col) > 0) SizeColumnToContent(col, style, FALSE);
  UpdateScrollBars();
}

void CGridCtrl::SpreadColumnsToWidth(BOOL includeFixed) {
  int first = includeFixed ? 0 : m_nFixedCols;
  if (first >= m_nCols || !m_hWnd) return;
  if (m_nBarState & 1) {
    ShowScrollBar(m_hWnd, SB_HORZ, FALSE);
    m_nBarState &= ~1;
  }
  int n = 0;
  for (int col = first; col < m_nCols; ++col)
    if (GetColumnWidth(col) != 0) ++n;
  if (n == 0) return;
  int d = ClientRight() - GetTotalWidth();
  int each = d / n;
  for (int col = first; col < m_nCols; ++col)
    if (GetColumnWidth(col) != 0) m_arColWidths.Set(col, std::max(0, GetColumnWidth(col) + each));
  int rest = d > 0 ? d % n : (-d) % n;
  int step = d > 0 ? 1 : -1;
  for (int col = first; col < m_nCols && rest > 0; ++col) {
    if (GetColumnWidth(col) == 0) continue;
    // Widths never go below 0.
    m_arColWidths.Set(col, std::max(0, GetColumnWidth(col) + step));
    --rest;
  }
  Invalidate();
  UpdateScrollBars();
}

// ---- Font, colours and frame ------------------------------------------------------------------------

LRESULT CGridCtrl::OnSetFont(WPARAM wParam, LPARAM lParam) {
  LRESULT result = CWnd::DefWindowProc(WM_SETFONT, wParam, lParam);
  auto font = reinterpret_cast<HFONT>(wParam);
  LOGFONT lf;
  if (font && GetObject(font, sizeof(lf), &lf)) {
    m_cellDefault.SetFont(&lf);
    m_cellFixedColDef.SetFont(&lf);
    m_cellFixedRowDef.SetFont(&lf);
    m_cellFixedRowColDef.SetFont(&lf);
  }
  if (m_hWnd) Invalidate();
  return result;
}

LRESULT CGridCtrl::OnGetFont(WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>(m_cellDefault.GetFontObject());
}

LRESULT CGridCtrl::OnSysColorChange(WPARAM wParam, LPARAM lParam) {
  CWnd::DefWindowProc(WM_SYSCOLORCHANGE, wParam, lParam);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF window = GetSysColor(COLOR_WINDOW);
  for (CGridDefaultCell* d :
       {&m_cellDefault, &m_cellFixedRowDef, &m_cellFixedColDef, &m_cellFixedRowColDef}) {
    if (d->GetTextColour() == m_crWindowText) d->SetTextColour(text);
    if (d->GetBackColour() == m_crWindowColour) d->SetBackColour(window);
  }
  if (m_crGridBkColour == m_crShadow) m_crGridBkColour = GetSysColor(COLOR_3DSHADOW);
  m_crWindowText = text;
  m_crWindowColour = window;
  m_cr3DFace = GetSysColor(COLOR_3DFACE);
  m_crShadow = GetSysColor(COLOR_3DSHADOW);
  return 0;
}

void CGridCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  AddClientEdge();
}

void CGridCtrl::AddClientEdge() {
  if (g_inAddClientEdge || !m_hWnd) return;
  g_inAddClientEdge = true;
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  HWND parent = ::GetParent(m_hWnd);
  if (parent) {
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, parent, pts, 2);
    r = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  }
  ::MoveWindow(m_hWnd, r.left - 1, r.top - 1, r.right - r.left + 2, r.bottom - r.top + 2, FALSE);
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  g_inAddClientEdge = false;
}
