// Selection, focus, mouse and keyboard of the grid.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "platform/base/Time.h"
#include "platform/gdi/Icon.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/WindowHost.h"

namespace {

// Drives a live grid with the messages a user's mouse and keyboard would cause, then compares
// selection, focus, mouse mode and notifications with exact expected values. Mouse steps are
// mostly sent straight to the window, so their effect can be checked between press, move and
// release, while keys are posted and need the queue pumped. The tests build their grid through the
// fixture first, and table-driven ones build a new one per case so that sizes, focus and selection
// start afresh. Pixel positions rest on cells 40 wide and 20 high: column 1 spans x 40 to 79 and
// row 1 spans y 20 to 39.
class Input : public GridTest {
 protected:
  // A key pressed as the user would, with the modifiers held.
  void Key(int vk, std::initializer_list<int> mods = {}) {
    // The modifiers go down before the key and come up after it, so they count as held while the
    // key is handled. The messages are posted, so nothing has happened until the pump at the end
    // has run; without it the caller would check the old state.
    for (int m : mods) PostInputMessage(grid->m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(m), 1, POINT{0, 0});
    PostInputMessage(grid->m_hWnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, POINT{0, 0});
    PostInputMessage(grid->m_hWnd, WM_KEYUP, static_cast<WPARAM>(vk), 1, POINT{0, 0});
    for (int m : mods) PostInputMessage(grid->m_hWnd, WM_KEYUP, static_cast<WPARAM>(m), 1, POINT{0, 0});
    Pump();
  }
  // Centre of a shown cell.
  POINT At(int row, int col) {
    // The rectangle's right and bottom are the last pixels inside the cell. With nothing scrolled,
    // cell (2, 2) is 80 to 119 by 40 to 59, so its centre comes out as (99, 49). For a cell that
    // is not shown the check fails but the helper still returns a point, so the steps after it
    // prove nothing.
    RECT r{};
    EXPECT_TRUE(grid->GetCellRect(row, col, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Scans row by row, then by column, so expected lists have to be written in that order. Fixed
  // cells are scanned as well, so a heading that became selected would show up as an extra entry.
  std::vector<CCellID> Selected() {
    std::vector<CCellID> out;
    for (int r = 0; r < grid->GetRowCount(); ++r)
      for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (grid->IsCellSelected(r, c)) out.emplace_back(r, c);
    return out;
  }
};

TEST_F(Input, ClickSelectsAndNotifiesInOrder) {
  MakeGrid(5, 4, 1, 1);
  POINT p = At(2, 2);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  // After the press alone only the changing notice is out; the changed notice has to wait for the
  // release.
  EXPECT_EQ(Codes(), (std::vector<int>{GridNotifySelChanging}));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  Pump();
  // The list is cumulative: it still begins with the notice from the press. The order matters to
  // the two lines below, which pick the changed notice as entry 1 and the click as entry 2.
  EXPECT_EQ(Codes(), (std::vector<int>{GridNotifySelChanging, GridNotifySelChanged,
                                       static_cast<int>(NM_CLICK), 1000}));
  EXPECT_EQ(notices[1].row, 2);
  EXPECT_EQ(notices[2].col, 2);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{2, 2}}));
  // The focus bit is on exactly the focus cell.
  int focused = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) focused += (grid->GetCellState(r, c) & GVIS_FOCUSED) ? 1 : 0;
  EXPECT_EQ(focused, 1);
}

TEST_F(Input, ShiftAndCtrlClicks) {
  MakeGrid(6, 5, 1, 1);
  Click(At(1, 1));
  Click(At(3, 2), MK_SHIFT);
  // Shift+click spans the block from the first click to this one: rows 1 to 3 by columns 1 to 2,
  // six cells.
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
  // Ctrl+click adds one cell outside the block and keeps the rest, so 6 becomes 7. The later
  // Ctrl+click on (2, 2) takes it back to 6.
  Click(At(5, 4), MK_CONTROL);
  EXPECT_EQ(Selected().size(), 7u);
  EXPECT_TRUE(grid->IsCellSelected(5, 4));
  // Ctrl+click on a selected cell deselects it and gives it the focus.
  Click(At(2, 2), MK_CONTROL);
  EXPECT_FALSE(grid->IsCellSelected(2, 2));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
  EXPECT_EQ(Selected().size(), 6u);
  // A plain click starts again.
  Click(At(4, 3));
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{4, 3}}));
}

TEST_F(Input, HeadingClicksSelectWholeColumnsAndRows) {
  MakeGrid(5, 4, 1, 1);
  Click(At(0, 2));
  // A column heading selects the four scrolled cells below it but not the heading itself.
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
  // (-1, -1) stands for no cell: selecting through a heading leaves the grid without a focus cell.
  EXPECT_EQ(grid->GetFocusCell(), CCellID(-1, -1));
  // Dragging along the headings takes more columns.
  POINT a = At(0, 1), b = At(0, 3);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  // Columns 1 to 3 by the four scrolled rows make 12 cells, the same as the corner click at the
  // end, which selects everything that is not fixed.
  EXPECT_EQ(Selected().size(), 12u);
  Click(At(3, 0));
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{3, 1}, {3, 2}, {3, 3}}));
  Click(At(0, 0));
  EXPECT_EQ(Selected().size(), 12u);
}

TEST_F(Input, DragExtendsAndTheTimerScrollsBelowTheGrid) {
  MakeGrid(20, 4, 1, 1);
  POINT a = At(1, 1), b = At(3, 2);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  // Rows 1 to 3 by columns 1 to 2. The press fixes one corner, and the focus follows the pointer
  // to the other.
  EXPECT_EQ(Selected().size(), 6u);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 2));
  // The pointer below the window: each tick scrolls a row and extends.
  POINT below{b.x, 130};
  // A timer message carries no pointer position, so the real cursor is moved, and that takes
  // screen coordinates. The ticks are then sent by hand, which keeps the test from waiting for the
  // clock.
  ClientToScreen(grid->m_hWnd, &below);
  SetCursorPos(below.x, below.y);
  // The focus first reaches the last shown row, then each tick scrolls one row.
  for (int tick = 0; tick < 3; ++tick) grid->SendMessage(WM_TIMER, GRID_AUTOSCROLL_TIMER, 0);
  // Three ticks scroll only two rows of 20 pixels, as the first tick is spent on moving the focus
  // to the last shown row.
  EXPECT_EQ(GetScrollPos(grid->m_hWnd, SB_VERT), 40);
  CCellRange sel = grid->GetSelectedCellRange();
  // The row where the drag began stays selected although it has been scrolled out of view.
  EXPECT_EQ(sel.GetMinRow(), 1);
  EXPECT_GE(sel.GetMaxRow(), 6);
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.x, 99));
}

TEST_F(Input, ColumnAndRowDividers) {
  MakeGrid(5, 4, 1, 1);
  struct Case {
    const char* what;
    bool column;
    POINT down, up;
    int index, size;
  };
  // A new size is the release position minus the start of the column or row. Column 1 starts at
  // 40, so a release at 95 gives 55, at 70 gives 30, and at 10 would give -30, which is held at 0.
  // Row 1 starts at 20, so 50 gives 30. Releasing on the spot would give 79 - 40 = 39 by that sum,
  // yet the width has to stay 40.
  const Case cases[] = {
      {"right edge of column 1 dragged wider", true, {79, 5}, {95, 5}, 1, 55},
      {"left edge of column 2 belongs to column 1", true, {81, 5}, {70, 5}, 1, 30},
      {"dragged left of the column's edge hides it", true, {79, 5}, {10, 5}, 1, 0},
      {"released without moving keeps the width", true, {79, 5}, {79, 5}, 1, 40},
      {"bottom edge of row 1", false, {5, 39}, {5, 50}, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case resizes something, and the pixel positions in the table hold only for the starting
    // sizes.
    MakeGrid(5, 4, 1, 1);
    // Moving without a button first puts the grid in the hovering mode; the press then turns it
    // into the sizing mode, and the release ends in no mode at all.
    grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.down.x, c.down.y));
    EXPECT_EQ(grid->GetMouseMode(),
              c.column ? CGridCtrl::MOUSE_OVER_COL_DIVIDE : CGridCtrl::MOUSE_OVER_ROW_DIVIDE);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.down.x, c.down.y));
    EXPECT_EQ(grid->GetMouseMode(), c.column ? CGridCtrl::MOUSE_SIZING_COL : CGridCtrl::MOUSE_SIZING_ROW);
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.up.x, c.up.y));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.up.x, c.up.y));
    EXPECT_EQ(c.column ? grid->GetColumnWidth(c.index) : grid->GetRowHeight(c.index), c.size);
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
    // A resize sends no click.
    for (int code : Codes()) EXPECT_NE(code, static_cast<int>(NM_CLICK));
  }
  // A divider can be grabbed only inside the fixed row (columns) or column (rows).
  EXPECT_FALSE(grid->IsOnColumnDivider(POINT{79, 30}));
  // Both points lie on an edge line but outside the fixed part: (79, 30) is on column 1's right
  // edge in row 1, and (60, 39) is on row 1's bottom edge in column 1.
  EXPECT_FALSE(grid->IsOnRowDivider(POINT{60, 39}));
  EXPECT_FALSE(grid->IsOnColumnDivider(POINT{1, 5}));  // the left edge of column 0
}

// Grids whose hidden columns stay hidden pass over a hidden column's divider:
// the drag sizes the nearest shown column before it. By default the hidden
// column is sized, and so shown again.
TEST_F(Input, AHiddenColumnIsShownAgainByADragOnlyWhereTheGridAllowsIt) {
  struct Case {
    const char* what;
    BOOL unhide;
    std::vector<int> hidden;
    POINT down, up;
    std::vector<int> widths;  // of the five columns after the drag
  };
  // With column 1 hidden, column 2 starts at 40, so x = 41 is its left edge. Kept hidden, column 0
  // is sized from 0 and a release at 60 gives 60; otherwise column 1 is sized from 40 and gets 20.
  // With columns 3 and 4 hidden, the shown ones end at 119: a release at 140 gives column 2 140 -
  // 80 = 60, or column 3 140 - 120 = 20, while column 4 stays hidden.
  const Case cases[] = {
      {"left edge after a hidden column, kept hidden", FALSE, {1}, {41, 5}, {60, 5}, {60, 0, 40, 40, 40}},
      {"left edge after a hidden column, shown again", TRUE, {1}, {41, 5}, {60, 5}, {40, 20, 40, 40, 40}},
      {"two hidden columns passed over", FALSE, {1, 2}, {41, 5}, {70, 5}, {70, 0, 0, 40, 40}},
      {"right end before hidden last columns, kept hidden", FALSE, {3, 4}, {119, 5}, {140, 5}, {40, 40, 60, 0, 0}},
      {"right end before hidden last columns, shown again", TRUE, {3, 4}, {119, 5}, {140, 5}, {40, 40, 40, 20, 0}},
      {"a shown column's own right edge", FALSE, {1}, {79, 5}, {90, 5}, {40, 0, 50, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGrid(5, 5, 1, 1);
    grid->SetHiddenColUnhide(c.unhide);
    // A width of 0 is what hides a column.
    for (int col : c.hidden) grid->SetColumnWidth(col, 0);
    grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.down.x, c.down.y));
    // Fatal on purpose: if the pointer is not on a divider, the press below would not start a
    // resize and the widths would say nothing about hidden columns.
    ASSERT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.down.x, c.down.y));
    grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.up.x, c.up.y));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.up.x, c.up.y));
    std::vector<int> widths;
    for (int col = 0; col < 5; ++col) widths.push_back(grid->GetColumnWidth(col));
    EXPECT_EQ(widths, c.widths);
  }
  // With every column before it hidden, a column's left edge is no divider at all.
  MakeGrid(5, 5, 1, 1);
  grid->SetColumnWidth(0, 0);
  grid->SetColumnWidth(1, 0);
  // Column 2 now starts at x = 0, so x = 1 is its left edge. By default that edge belongs to the
  // hidden column 1 and can be grabbed; once hidden columns stay hidden, no column is left before
  // it to size.
  EXPECT_TRUE(grid->IsOnColumnDivider(POINT{1, 5}));
  grid->SetHiddenColUnhide(FALSE);
  EXPECT_FALSE(grid->IsOnColumnDivider(POINT{1, 5}));
  EXPECT_TRUE(grid->IsOnColumnDivider(POINT{39, 5}));  // its own right edge still is
}

TEST_F(Input, DoubleClickOnADividerSizesToContent) {
  MakeGrid(5, 4, 1, 1, 300, 100);
  grid->SetCellText(3, 1, "A rather long text here");
  // The expected width is measured through the cell itself, so the test does not depend on which
  // font is in use.
  int wide = grid->GetCell(3, 1)->GetTextExtent("A rather long text here").cx;
  // The double click is sent to column 1's right edge without a move before it, so the grid has to
  // find the divider from the point in the message.
  grid->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(79, 5));
  EXPECT_EQ(grid->GetColumnWidth(1), wide);
}

TEST_F(Input, RightClickMovesFocusButNotSelection) {
  MakeGrid(5, 4, 1, 1);
  grid->SelectRange(1, 1, 2, 2);
  POINT p = At(0, 3);
  grid->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  // The click lands on the heading of column 3. A fixed cell can't hold the focus, so it goes to
  // the first scrolled row of that column, while the notice still names the heading's row 0.
  EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 3));
  EXPECT_EQ(Selected().size(), 4u);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().code, static_cast<int>(NM_RCLICK));
  EXPECT_EQ(notices.back().row, 0);
  // Four columns of 40 end at 159, so x = 190 is beyond the last one; the notice is still sent,
  // with row -1 for no cell.
  grid->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(190, 90));
  EXPECT_EQ(notices.back().row, -1);
}

TEST_F(Input, KeyboardNavigation) {
  struct Case {
    const char* what;
    CCellID from;
    int key;
    // An initializer_list only refers to its numbers. They live as long as the table because the
    // cases are initialised in place; a copy of a case that outlived the table would point at
    // numbers that are gone.
    std::initializer_list<int> mods;
    CCellID to;
  };
  // 8 rows x 5 columns, one fixed row and column; row 3 and column 3 hidden.
  const Case cases[] = {
      {"left stops at the fixed column", {2, 1}, VK_LEFT, {}, {2, 1}},
      {"right skips a hidden column", {2, 2}, VK_RIGHT, {}, {2, 4}},
      {"right in the last column stays", {2, 4}, VK_RIGHT, {}, {2, 4}},
      {"down skips a hidden row", {2, 2}, VK_DOWN, {}, {4, 2}},
      {"up stops at the fixed row", {1, 2}, VK_UP, {}, {1, 2}},
      {"down on the last row does nothing", {7, 2}, VK_DOWN, {}, {7, 2}},
      {"tab moves right", {2, 1}, VK_TAB, {}, {2, 2}},
      {"tab wraps to the next row", {2, 4}, VK_TAB, {}, {4, 1}},
      {"tab in the last cell stays", {7, 4}, VK_TAB, {}, {7, 4}},
      {"shift+tab wraps to the row above", {4, 1}, VK_TAB, {VK_SHIFT}, {2, 4}},
      {"shift+tab in the first cell stays", {1, 1}, VK_TAB, {VK_SHIFT}, {1, 1}},
      {"home goes to the first column", {5, 4}, VK_HOME, {}, {5, 1}},
      {"ctrl+home goes to the first cell", {5, 4}, VK_HOME, {VK_CONTROL}, {1, 1}},
      {"end goes to the last column", {5, 1}, VK_END, {}, {5, 4}},
      {"ctrl+end goes to the last cell", {1, 1}, VK_END, {VK_CONTROL}, {7, 4}},
      {"page down without scrolling goes to the last row", {1, 2}, VK_NEXT, {}, {7, 2}},
      {"page up without scrolling goes to the first row", {6, 2}, VK_PRIOR, {}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Eight rows take 160 pixels and five columns 200, so everything fits in the 300 x 200 client.
    // That is why the paging cases go to the first or last row instead of scrolling.
    MakeGrid(8, 5, 1, 1, 300, 200);
    grid->SetRowHeight(3, 0);
    grid->SetColumnWidth(3, 0);
    grid->SetFocusCell(c.from);
    Key(c.key, c.mods);
    EXPECT_EQ(grid->GetFocusCell(), c.to);
    if (c.to != c.from) {
      EXPECT_EQ(Selected(), (std::vector<CCellID>{c.to}));
      // The list holds just the key's two notices, so placing the focus beforehand must not report
      // a selection change.
      EXPECT_EQ(Codes(), (std::vector<int>{GridNotifySelChanging, GridNotifySelChanged}));
    }
  }
}

TEST_F(Input, PagingMovesByTheRowsScrolled) {
  MakeGrid(30, 3, 1, 1, 200, 100, 40, 20);  // four scrolled rows per page
  grid->SetFocusCell(2, 1);
  Key(VK_NEXT);
  // Paging moves the first row from 1 to 5, and the focus moves by the same four rows, from 2 to
  // 6, so it keeps its place on the screen.
  EXPECT_EQ(grid->GetTopLeftScrolledCell().row, 5);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(6, 1));
  Key(VK_PRIOR);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
  // The moved cell is brought into view.
  grid->SetFocusCell(4, 1);
  // Row 4 is the last row that fits, at y 80 to 99. Row 5 would end at 119, so the grid has to
  // scroll before it is in view.
  Key(VK_DOWN);
  EXPECT_TRUE(grid->IsCellShown(5, 1));
  RECT r;
  grid->GetCellRect(5, 1, &r);
  EXPECT_LE(r.bottom, 100);
}

TEST_F(Input, ShiftArrowExtendsFromTheAnchor) {
  MakeGrid(6, 5, 1, 1);
  Click(At(1, 1));
  Key(VK_DOWN, {VK_SHIFT});
  Key(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  // Without Shift the move starts from the focus cell (2, 2), not from the anchor, and the
  // extended block is dropped for the single new cell.
  Key(VK_RIGHT);
  EXPECT_EQ(Selected(), (std::vector<CCellID>{{2, 3}}));
}

TEST_F(Input, FocusNeverRestsOnAFixedCell) {
  MakeGrid(5, 4, 2, 1);
  // The call returns the previous focus cell, here none. The requested cell is moved out of the
  // two fixed rows and the fixed column to (2, 1).
  EXPECT_EQ(grid->SetFocusCell(0, 0), CCellID(-1, -1));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
  EXPECT_EQ(grid->GetDlgCtrlID(), 101);
  // The mask keeps the check to the three bits that matter here: without them a dialog would use
  // the arrows and Tab to move between controls. Other bits may be set too.
  EXPECT_EQ(grid->SendMessage(WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB),
            DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

// An editor stand-in: remembers what the grid opened.
struct OpenedEditor {
  int row = -1, col = -1;
  UINT ch = 0;
  int count = 0;
};
// The factory is a plain function with no object to keep results in, so they go here. Tests must
// reset this before each step that counts openings.
OpenedEditor g_opened;

// Returns no window: the test wants only the arguments the grid passes, above all the character or
// button that opened the editor.
HWND FakeEditBox(CGridCtrl*, RECT, DWORD, UINT, int row, int col, const CString&, UINT ch) {
  g_opened.row = row;
  g_opened.col = col;
  g_opened.ch = ch;
  ++g_opened.count;
  return nullptr;
}

TEST_F(Input, TypingAndClickingTheFocusCellOpenTheEditor) {
  // The factory stays in force beyond this grid, so the last line of the test has to put the
  // default back. The checks here are non-fatal, so a failed one does not skip that line.
  SetGridEditBoxFactory(FakeEditBox);
  MakeGrid(5, 4, 1, 1);
  grid->SetFocusCell(2, 2);
  struct Case {
    UINT ch;
    bool opens;
  };
  // Escape (27) and Tab (9) must not open an editor; an ordinary letter and Enter (13) must.
  const Case cases[] = {{'a', true}, {27, false}, {9, false}, {13, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    g_opened = OpenedEditor{};
    // No editor window exists that could report its end, so the test does it. This way each
    // character meets a cell that is not being edited.
    grid->GetCell(2, 2)->OnEditEnded();
    grid->SendMessage(WM_CHAR, c.ch, 0);
    EXPECT_EQ(g_opened.count, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(g_opened.ch, c.ch);
    }
  }
  // Read-only cells open nothing.
  g_opened = OpenedEditor{};
  grid->GetCell(2, 2)->OnEditEnded();
  grid->SetCellState(2, 2, grid->GetCellState(2, 2) | GVIS_READONLY);
  grid->SendMessage(WM_CHAR, 'b', 0);
  EXPECT_EQ(g_opened.count, 0);
  // Clears just the read-only bit and leaves the other state bits alone; the click below could not
  // open the editor otherwise.
  grid->SetCellState(2, 2, grid->GetCellState(2, 2) & ~GVIS_READONLY);
  // A click on the focus cell's text opens the editor on release; with Ctrl it does not.
  POINT p = At(2, 2);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
  EXPECT_NE(grid->GetMouseMode(), CGridCtrl::MOUSE_PREPARE_EDIT);
  grid->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(g_opened.count, 0);
  Click(p);
  EXPECT_EQ(g_opened.count, 1);
  // For a mouse click the character argument carries the left button's key code, which tells this
  // opening apart from one by typing.
  EXPECT_EQ(g_opened.ch, static_cast<UINT>(VK_LBUTTON));
  EXPECT_EQ(g_opened.row, 2);
  grid->GetCell(2, 2)->OnEditEnded();
  SetGridEditBoxFactory(nullptr);
}

}  // namespace

namespace {

TEST_F(Input, DoubleClickOnACellAndCursors) {
  MakeGrid(5, 4, 1, 1);
  POINT p = At(2, 2);
  Click(p);
  // Drops the notices of the first click, so that the list below holds those of the double click
  // alone: editing begins first, then the double click is reported.
  notices.clear();
  grid->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(Codes(), (std::vector<int>{GridNotifyBeginEdit, static_cast<int>(NM_DBLCLK)}));
  EXPECT_EQ(notices.back().row, 2);
  // Over a divider the sizing cursor shows, elsewhere the arrow.
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(79, 5));
  // The message holds no position, only the hit-test code and the mouse message, so the cursor
  // depends on the mode that the move just before has set.
  grid->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 39));
  grid->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS));
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
}

TEST_F(Input, ThePressStartsTheAutoScrollTimerAndLosingTheCaptureStopsIt) {
  MakeGrid(20, 4, 1, 1);
  POINT p = At(2, 2);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(GetCapture(), grid->m_hWnd);
  ReleaseCapture();
  // Sent by hand as well, so the test does not rely on the release above to deliver it.
  grid->SendMessage(WM_CAPTURECHANGED, 0, 0);
  // With the timer gone, no tick arrives to scroll.
  POINT below{p.x, 150};
  ClientToScreen(grid->m_hWnd, &below);
  SetCursorPos(below.x, below.y);
  MSG msg;
  bool tick = false;
  // Waits 5 x 30 = 150 ms in all. The filter takes only the grid's timer messages, and one of them
  // in any round is enough to fail.
  for (int i = 0; i < 5; ++i) {
    Sleep(30);
    while (PeekMessage(&msg, grid->m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) tick = true;
  }
  EXPECT_FALSE(tick);
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

}  // namespace

namespace {

TEST_F(Input, HomeAndEndStepOverHiddenColumnsAndRows) {
  struct Case {
    const char* what;
    std::initializer_list<int> hiddenCols;
    std::initializer_list<int> hiddenRows;
    CCellID from;
    int key;
    CCellID to;
  };
  // 7 rows x 6 columns, one fixed row and column.
  const Case cases[] = {
      {"home skips a hidden first column", {1}, {}, {3, 4}, VK_HOME, {3, 2}},
      {"end skips hidden last columns", {4, 5}, {}, {3, 1}, VK_END, {3, 3}},
      {"end stops at the second scrolled column", {2, 3, 4, 5}, {}, {3, 1}, VK_END, {3, 2}},
      {"home moves off a hidden row downwards", {}, {3}, {3, 4}, VK_HOME, {4, 1}},
      {"end moves off a hidden row upwards", {}, {3}, {3, 1}, VK_END, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Six columns need 240 pixels and seven rows 140, so nothing scrolls and only the hidden
    // columns and rows shape the result.
    MakeGrid(7, 6, 1, 1, 400, 200);
    for (int col : c.hiddenCols) grid->SetColumnWidth(col, 0);
    for (int row : c.hiddenRows) grid->SetRowHeight(row, 0);
    grid->SetFocusCell(c.from);
    Key(c.key);
    EXPECT_EQ(grid->GetFocusCell(), c.to);
  }
}

}  // namespace

namespace {

TEST_F(Input, ADividerDragThatLosesTheMouseKeepsTheSize) {
  MakeGrid(5, 4, 1, 1);
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(79, 5));
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(79, 5));
  EXPECT_EQ(GetCapture(), grid->m_hWnd);
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 5));
  SetCapture(parent);  // another window takes the mouse
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(130, 5));
  ReleaseCapture();
  // The drag had reached 120, which would have made column 1 80 wide if released there. Losing the
  // mouse drops that size instead of applying it.
  EXPECT_EQ(grid->GetColumnWidth(1), 40);
  EXPECT_NE(grid->GetMouseMode(), CGridCtrl::MOUSE_SIZING_COL);
  // The grid answers the mouse as before.
  Click(At(2, 2));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
}

}  // namespace
