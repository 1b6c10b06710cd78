// Geometry, scroll bars, scrolling, wheel and content sizing of the grid.
#include <gtest/gtest.h>

#include <vector>

#include "GridTestSupport.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/ScrollBar.h"

namespace {

// Checks the grid's geometry against pixel sums worked out by hand: scroll ranges and pages, which
// cell lies where, wheel requests, and column widths and row heights fitted to text or window.
// Most tests use a client of 200 x 100 with cells of 40 x 20, where a scroll bar takes 16 pixels,
// so a different default size or bar width would change the expected numbers. The position lives
// in the window's scroll bar, while the grid keeps a remembered first scrolled cell. Tests that
// set the position directly therefore ask for that cell with TRUE to have it worked out again
// before going on.
class Layout : public GridTest {
 protected:
  int VPos() { return GetScrollPos(grid->m_hWnd, SB_VERT); }
  int HPos() { return GetScrollPos(grid->m_hWnd, SB_HORZ); }
};

TEST_F(Layout, ScrollBarsShowWhenTheScrolledPartDoesNotFit) {
  struct Case {
    const char* what;
    int rows, cols, cellW;
    int bars;  // bit 0 horizontal, bit 1 vertical
    int vmax, vpage, hmax;
  };
  // One fixed row of 20 pixels, client 200 x 100: 80 pixels for scrolled rows.
  const Case cases[] = {
      {"four rows fit", 5, 4, 40, 0, 0, 0, 0},
      {"five rows need a vertical bar", 6, 4, 40, 2, 99, 80, 0},
      {"wide columns need a horizontal bar", 3, 4, 60, 1, 0, 0, 239},
      {"the horizontal bar makes the vertical one needed", 5, 4, 60, 3, 79, 64, 239},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid(c.rows, c.cols, 1, 0, 200, 100, c.cellW, 20);
    EXPECT_EQ(grid->GetScrollBarState(), c.bars);
    EXPECT_EQ(grid->GetVScrollMax(), c.vmax);
    EXPECT_EQ(grid->GetHScrollMax(), c.hmax);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->m_hWnd, SB_VERT, &si);
    EXPECT_EQ(static_cast<int>(si.nPage), c.vpage);
  }
}

TEST_F(Layout, LineScrollsSkipHiddenRowsAndStopAtTheEnds) {
  MakeGrid(12, 3, 1, 0, 200, 100, 40, 20);  // 11 scrolled rows: 220 pixels, page 80
  grid->SetRowHeight(2, 0);
  // Hiding row 2 takes its 20 pixels out of the range: 220 becomes 200, so the maximum is 199.
  ASSERT_EQ(grid->GetVScrollMax(), 199);
  grid->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(VPos(), 0);
  grid->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(VPos(), 20);
  EXPECT_EQ(grid->GetTopLeftScrolledCell().row, 2);  // hidden, so row 3 is the first drawn
  grid->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  // The hidden row 2 adds no height, so this line scrolls past row 3 as well, from 20 to 40. A
  // line that stopped at the hidden row would leave the position unchanged.
  EXPECT_EQ(VPos(), 40);
  grid->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(VPos(), 20);
  grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page is the 80 pixels of scrolled rows in view: 20 + 80.
  EXPECT_EQ(VPos(), 100);
  grid->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  int bottom = VPos();
  EXPECT_EQ(bottom, 200 - 80);  // the position stops where the last page begins
  grid->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(VPos(), bottom);
  grid->SendMessage(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(VPos(), 0);
}

TEST_F(Layout, APositionInsideARowMakesTheNextRowFirst) {
  MakeGrid(12, 3, 1, 0, 200, 100, 40, 20);
  SetScrollPos(grid->m_hWnd, SB_VERT, 10, FALSE);
  // The position was set behind the grid's back, so TRUE makes it work out the first cell anew. At
  // 10 the view starts inside row 1, and at 20 exactly at row 2, so both give row 2; 21 is already
  // inside row 2 and gives row 3.
  EXPECT_EQ(grid->GetTopLeftScrolledCell(TRUE).row, 2);
  SetScrollPos(grid->m_hWnd, SB_VERT, 20, FALSE);
  EXPECT_EQ(grid->GetTopLeftScrolledCell(TRUE).row, 2);
  SetScrollPos(grid->m_hWnd, SB_VERT, 21, FALSE);
  EXPECT_EQ(grid->GetTopLeftScrolledCell(TRUE).row, 3);
}

TEST_F(Layout, CellsAndPointsRoundTrip) {
  MakeGrid(12, 8, 1, 1, 200, 100, 40, 20);
  grid->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  grid->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  CCellID tl = grid->GetTopLeftScrolledCell();
  EXPECT_EQ(tl, CCellID(2, 2));
  struct Case {
    int row, col;
    bool shown;
  };
  // Fixed cells stay shown after scrolling. (1, 1) has gone both up and left, while (2, 1) is in a
  // shown row but in the column scrolled away.
  const Case cases[] = {{0, 0, true}, {0, 3, true}, {2, 0, true}, {3, 4, true}, {1, 1, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    RECT r;
    EXPECT_EQ(grid->GetCellRect(c.row, c.col, &r), c.shown);
    if (!c.shown) continue;
    // Right is the last pixel inside the cell, hence the + 1. For the same reason both corners
    // below must map back to this cell and not to its neighbour.
    EXPECT_EQ(r.right - r.left + 1, 40);
    EXPECT_EQ(grid->CellFromPoint(POINT{r.left, r.top}), CCellID(c.row, c.col));
    EXPECT_EQ(grid->CellFromPoint(POINT{r.right, r.bottom}), CCellID(c.row, c.col));
  }
  RECT r;
  grid->GetCellRect(3, 4, &r);
  // The fixed column comes first, then the scrolled columns 2 and 3, giving 120. The top is the
  // fixed row plus row 2, giving 40.
  EXPECT_EQ(r.left, 40 + 2 * 40);
  EXPECT_EQ(r.top, 20 + 20);
  EXPECT_EQ(grid->CellFromPoint(POINT{-1, 5}).col, -1);
  // The point is in the fixed corner, and with FALSE fixed cells don't count as a hit.
  EXPECT_EQ(grid->CellFromPoint(POINT{5, 5}, FALSE), CCellID(-1, -1));
  EXPECT_EQ(grid->CellFromPoint(POINT{5000, 5000}), CCellID(-1, -1));
  CCellRange vis = grid->GetVisibleScrolledRange();
  // Cells cut off by the edge count as visible. The bars leave 184 x 84, and without the fixed
  // part 144 x 64: that is 3.6 columns and 3.2 rows, so four of each, 2 to 5.
  EXPECT_EQ(vis, CCellRange(2, 2, 5, 5));
}

TEST_F(Layout, WheelPostsScrollRequests) {
  struct Case {
    int lines;
    std::vector<int> deltas;  // one wheel message each
    UINT message;
    WPARAM keys;
    int cellW;    // 60: the columns do not fit, so the grid scrolls sideways
    UINT scroll;  // the requests' message
    int lineUps, lineDowns, pageUps, pageDowns;
  };
  // A notch is 120, and each notch makes the set number of lines, or one page when that is -1:
  // -240 at 3 lines gives 6. Three parts of -20 make half a notch, 1.5 lines, so one request goes
  // out. Turning the vertical wheel forward scrolls up, while a positive sideways delta scrolls
  // right, counted as line down.
  const Case cases[] = {
      {3, {120}, WM_MOUSEWHEEL, 0, 40, WM_VSCROLL, 3, 0, 0, 0},
      {-1, {120}, WM_MOUSEWHEEL, 0, 40, WM_VSCROLL, 0, 0, 1, 0},
      {3, {-240}, WM_MOUSEWHEEL, 0, 40, WM_VSCROLL, 0, 6, 0, 0},
      {-1, {-360}, WM_MOUSEWHEEL, 0, 40, WM_VSCROLL, 0, 0, 0, 3},
      // A high-resolution wheel's parts of a notch, once they make a line.
      {3, {-20, -20, -20}, WM_MOUSEWHEEL, 0, 40, WM_VSCROLL, 0, 1, 0, 0},
      // Sideways: Shift with the wheel when the columns scroll, else rows.
      {3, {-120}, WM_MOUSEWHEEL, MK_SHIFT, 60, WM_HSCROLL, 0, 3, 0, 0},
      {3, {-120}, WM_MOUSEWHEEL, MK_SHIFT, 40, WM_VSCROLL, 0, 3, 0, 0},
      {3, {120}, WM_MOUSEHWHEEL, 0, 60, WM_HSCROLL, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.deltas.front() << ", message " << c.message
                                    << ", keys " << c.keys << ", cells " << c.cellW);
    MakeGrid(3, 4, 1, 0, 200, 100, c.cellW, 20);
    grid->SetWheelScrollLines(c.lines);
    for (int delta : c.deltas)
      grid->SendMessage(c.message, MAKEWPARAM(c.keys, static_cast<WORD>(static_cast<SHORT>(delta))), 0);
    int counts[4] = {};
    MSG msg;
    // Takes the requests from the queue without dispatching them, so the grid does not scroll. The
    // left and right codes have the same values as up and down, so one set of counters serves both
    // bars; codes beyond a page down are ignored.
    while (PeekMessage(&msg, grid->m_hWnd, c.scroll, c.scroll, PM_REMOVE))
      if (LOWORD(msg.wParam) <= SB_PAGEDOWN) ++counts[LOWORD(msg.wParam)];
    EXPECT_EQ(counts[SB_LINEUP], c.lineUps);
    EXPECT_EQ(counts[SB_LINEDOWN], c.lineDowns);
    EXPECT_EQ(counts[SB_PAGEUP], c.pageUps);
    EXPECT_EQ(counts[SB_PAGEDOWN], c.pageDowns);
    const UINT other = c.scroll == WM_VSCROLL ? WM_HSCROLL : WM_VSCROLL;
    EXPECT_FALSE(PeekMessage(&msg, grid->m_hWnd, other, other, PM_REMOVE)) << "requests for the other bar";
  }
}

TEST_F(Layout, SpreadingSharesTheSpareWidth) {
  struct Case {
    int spare;
    int first, second;
  };
  // The spare width is split between the two shown columns, and the odd pixel goes to the first: 7
  // gives 40 + 3 + 1 and 40 + 3, and -7 gives 40 - 3 - 1 and 40 - 3.
  const Case cases[] = {{7, 44, 43}, {-7, 36, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spare);
    MakeGrid(2, 3, 1, 0, 80 + c.spare, 100);
    grid->SetColumnWidth(1, 0);  // a hidden column takes no share
    grid->SpreadColumnsToWidth(TRUE);
    EXPECT_EQ(grid->GetColumnWidth(0), c.first);
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_EQ(grid->GetColumnWidth(2), c.second);
  }
  // Widths never go below zero.
  MakeGrid(2, 2, 1, 0, 30, 100, 40, 20);
  grid->SetColumnWidth(0, 2);
  grid->SpreadColumnsToWidth(TRUE);
  EXPECT_EQ(grid->GetColumnWidth(0), 0);  // 2 - 6 would be below zero
  // The widths 2 and 40 are 12 too wide for 30, so each column loses 6. What column 0 could not
  // give up is not taken from column 1, which ends at 34.
  EXPECT_EQ(grid->GetColumnWidth(1), 34);
}

TEST_F(Layout, ScrollToCellBringsTheCellIntoViewAndEnds) {
  MakeGrid(40, 12, 1, 1, 200, 100, 40, 20);
  grid->ScrollToCell(30, 10);
  EXPECT_TRUE(grid->IsCellShown(30, 10));
  RECT r;
  ASSERT_TRUE(grid->GetCellRect(30, 10, &r));
  EXPECT_LE(r.bottom, 100);
  EXPECT_LE(r.right, 200);
  grid->ScrollToCell(1, 1);
  EXPECT_EQ(grid->GetTopLeftScrolledCell(), CCellID(1, 1));
  // A window too small to show the cell: the scrolling stops at the end of the range.
  MoveWindow(grid->m_hWnd, 10, 10, 60, 30, TRUE);
  grid->ScrollToCell(39, 11);
  EXPECT_EQ(grid->GetTopLeftScrolledCell().row, 39);
}

TEST_F(Layout, SizingToContent) {
  MakeGrid(3, 3, 1, 0, 300, 100);
  grid->SetCellText(2, 1, "A much longer text than the others");
  CGridCellBase* cell = grid->GetCell(2, 1);
  int wide = cell->GetTextExtent(cell->GetText()).cx;
  ASSERT_TRUE(grid->SizeColumnToContent(1));
  EXPECT_EQ(grid->GetColumnWidth(1), wide);
  // Only the heading rows.
  ASSERT_TRUE(grid->SizeColumnToContent(1, 1));
  EXPECT_EQ(grid->GetColumnWidth(1), grid->GetCell(0, 1)->GetTextExtent("0,1").cx);
  grid->SetColumnWidth(2, 0);
  // A hidden column is refused, so fitting to content does not bring it back into view.
  EXPECT_FALSE(grid->SizeColumnToContent(2));
  ASSERT_TRUE(grid->SizeRowToContent(1));
  EXPECT_EQ(grid->GetRowHeight(1), grid->GetCell(1, 0)->GetTextExtent("1,0").cy);
}

TEST_F(Layout, SystemColourChangeFollowsOnlyDefaultColours) {
  MakeGrid(3, 3, 1, 0);
  // Taken before the change, as the fixed cells' colour has to come out the same afterwards.
  COLORREF face = grid->GetDefaultCell(TRUE, FALSE)->GetBackColour();
  INT index = COLOR_WINDOW;
  COLORREF pink = RGB(255, 200, 200);
  SetSysColors(1, &index, &pink);
  grid->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(grid->GetDefaultCell(FALSE, FALSE)->GetBackColour(), pink);
  EXPECT_EQ(grid->GetDefaultCell(TRUE, FALSE)->GetBackColour(), face);
  // The point is in row 1, column 1, so this shows that the new colour was really painted and not
  // just stored.
  EXPECT_EQ(Pixel(60, 25), pink);
  // The colour table is shared beyond this grid; left pink, it would change what later tests see.
  ResetSystemTables();
}

}  // namespace

namespace {

TEST_F(Layout, ResizingTheWindowUpdatesTheBars) {
  MakeGrid(5, 4, 1, 0, 200, 100, 40, 20);
  EXPECT_EQ(grid->GetScrollBarState(), 0);
  RECT r = GridWindowRect(10, 10, 100, 60);
  MoveWindow(grid->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  // The grid needs 160 x 100, so the small window is too narrow and too low and gets both bars.
  // The larger one has room for everything, and both have to go again.
  EXPECT_EQ(grid->GetScrollBarState(), 3);
  r = GridWindowRect(10, 10, 300, 200);
  MoveWindow(grid->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  EXPECT_EQ(grid->GetScrollBarState(), 0);
}

}  // namespace

namespace {

TEST_F(Layout, ScrollToCellScrollsNoFurtherThanNeeded) {
  struct Case {
    const char* what;
    int startPos;
    int target;
  };
  const Case cases[] = {
      {"from the top", 0, 60},
      {"from inside a row", 10, 60},
      {"back up", 900, 7},
      {"to the last row", 0, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid(200, 3, 1, 0, 200, 100, 40, 20, false);
    // Hides rows 3, 8, 13 and so on up to 198. The targets 60, 7 and 199 are not among them, so
    // each can be brought into view.
    for (int r = 3; r < 200; r += 5) grid->SetRowHeight(r, 0);
    SetScrollPos(grid->m_hWnd, SB_VERT, c.startPos, FALSE);
    // Brings the grid's remembered first cell in line with the position just set, so that the
    // scrolling starts from there.
    grid->GetTopLeftScrolledCell(TRUE);
    grid->ScrollToCell(c.target, 1);
    RECT r;
    ASSERT_TRUE(grid->GetCellRect(c.target, 1, &r));
    EXPECT_LE(r.bottom, 100);
    // The cell must not end up behind the fixed row, which takes the top 20 pixels. Scrolling back
    // up to row 7 is the case that could cause it.
    EXPECT_GE(r.top, 20);
    // One row less scrolled and the cell would not be fully shown.
    int next = c.target + 1;
    while (next < 200 && grid->GetRowHeight(next) == 0) ++next;
    // Holds only when scrolling down from the top, where the target should end as the last full
    // row. The next row that is not hidden must then be out of view or cut off, its bottom beyond
    // y = 99. Row 199 has no row after it.
    if (c.startPos == 0 && next < 200) {
      EXPECT_TRUE(!grid->IsCellShown(next, 1) || (grid->GetCellRect(next, 1, &r) && r.bottom > 99));
    }
  }
}

}  // namespace

namespace {

TEST_F(Layout, ChangingTheFixedCountsUpdatesTheBarsOfAScrolledGrid) {
  struct Case {
    const char* what;
    bool rows;  // SetFixedRowCount, else SetFixedColumnCount
    int count;
    int bars;
    int vmax, vpage, hmax, hpage;
  };
  // 12 rows of 20 pixels and 8 columns of 40 in a client of 200 x 100, with both bars (16 pixels):
  // one fixed row leaves 11 scrolled rows (220 pixels) in a page of 64, and 320 pixels of columns
  // in a page of 184.
  const Case cases[] = {
      {"three fixed rows", true, 3, 3, 179, 24, 319, 184},
      {"no fixed row", true, 0, 3, 239, 84, 319, 184},
      {"two fixed columns", false, 2, 3, 219, 64, 239, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid(12, 8, 1, 0, 200, 100, 40, 20);
    ASSERT_EQ(grid->GetScrollBarState(), 3);
    ASSERT_EQ(grid->GetVScrollMax(), 219);
    // Scrolled down and right to the ends.
    SetScrollPos(grid->m_hWnd, SB_VERT, 219 - 64 + 1, FALSE);
    SetScrollPos(grid->m_hWnd, SB_HORZ, 319 - 184 + 1, FALSE);
    ASSERT_EQ(grid->GetTopLeftScrolledCell(TRUE).row, 9);

    if (c.rows)
      ASSERT_TRUE(grid->SetFixedRowCount(c.count));
    else
      ASSERT_TRUE(grid->SetFixedColumnCount(c.count));

    EXPECT_EQ(grid->GetScrollBarState(), c.bars);
    EXPECT_EQ(grid->GetVScrollMax(), c.vmax);
    EXPECT_EQ(grid->GetHScrollMax(), c.hmax);
    SCROLLINFO v;
    v.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid->m_hWnd, SB_VERT, &v));
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, c.vmax);
    EXPECT_EQ(static_cast<int>(v.nPage), c.vpage);
    EXPECT_GE(v.nPos, 0);
    // The old position must still be within the new range, or the grid would be scrolled past its
    // end. For three fixed rows the limit is 179 - 24 + 1 = 156.
    EXPECT_LE(v.nPos, c.vmax - c.vpage + 1);
    SCROLLINFO h;
    h.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid->m_hWnd, SB_HORZ, &h));
    EXPECT_EQ(h.nMax, c.hmax);
    EXPECT_EQ(static_cast<int>(h.nPage), c.hpage);
    EXPECT_LE(h.nPos, c.hmax - c.hpage + 1);
    // The first scrolled cell follows the new counts without being asked to recompute.
    const CCellID topLeft = grid->GetTopLeftScrolledCell();
    EXPECT_GE(topLeft.row, grid->GetFixedRowCount());
    EXPECT_GE(topLeft.col, grid->GetFixedColumnCount());
    EXPECT_EQ(topLeft, grid->GetTopLeftScrolledCell(TRUE));
    // Still at the ends: the last row and column are in view.
    EXPECT_TRUE(grid->IsCellShown(11, 7));
  }
}

}  // namespace
