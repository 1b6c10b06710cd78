// The grid's rows, columns, cells, state and notifications.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "platform/gdi/SystemTables.h"

namespace {

class Structure : public GridTest {};

// A cell class that is not a grid cell.
class CNotACell : public CObject {
  // Dynamic creation gives this class a working RUNTIME_CLASS factory, so when the grid refuses it
  // the ground is its ancestry: it derives from CObject and not from a cell class.
  DECLARE_DYNCREATE(CNotACell)
};
IMPLEMENT_DYNCREATE(CNotACell, CObject)

class CMarkedCell : public CGridCell {
  // Adds nothing to CGridCell. Only its runtime class tells it apart, which is enough for IsKindOf
  // to prove that the grid really made a cell of this class.
  DECLARE_DYNCREATE(CMarkedCell)
};
IMPLEMENT_DYNCREATE(CMarkedCell, CGridCell)

TEST_F(Structure, InsertRowAndColumnIndexRules) {
  // One insertion per case into a fresh grid of 3 rows and 4 columns. `expect` is the index the
  // call returns, with -1 for a refusal.
  struct Case {
    const char* what;
    int fixedRows;
    int rows;
    bool column;
    int index;
    int expect;
  };
  // Rows and columns differ at the upper end: a row index equal to the row count (3) is refused,
  // while a column index equal to the column count (4) appends. Passing -1 appends in both, and an
  // index inside the fixed rows is refused for a row.
  const Case cases[] = {
      {"row inside the fixed rows", 1, 3, false, 0, -1},
      {"row appended with -1", 1, 3, false, -1, 3},
      {"row before an existing row", 1, 3, false, 2, 2},
      {"row at the row count", 1, 3, false, 3, -1},
      {"column at the column count appends", 1, 3, true, 4, 4},
      {"column one past the count", 1, 3, true, 5, -1},
      {"column appended with -1", 1, 3, true, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new grid for each case keeps one insertion from shifting the indices of the next.
    MakeGrid(c.rows, 4, c.fixedRows, 0);
    int got = c.column ? grid->InsertColumn("H", DT_LEFT, c.index) : grid->InsertRow("H", c.index);
    EXPECT_EQ(got, c.expect);
    // The heading given to a new column lands in row 0, and the one given to a new row lands in
    // column 0.
    if (got >= 0 && c.column) {
      EXPECT_EQ(grid->GetCellText(0, got), CString("H"));
    }
    if (got >= 0 && !c.column) {
      EXPECT_EQ(grid->GetCellText(got, 0), CString("H"));
    }
    // Only an insertion ahead of existing rows moves anything. With index 2 the old row 2 becomes
    // row 3, so (3, 1) still reads "2,1". The literal fits that case alone; a case inserting
    // elsewhere needs its own text.
    if (got >= 0 && !c.column && got < c.rows) {
      EXPECT_EQ(grid->GetCellText(got + 1, 1), CString("2,1"));
    }
  }
}

TEST_F(Structure, InsertColumnOnAnEmptyGridMakesTheHeadingRow) {
  // MakeGrid is bypassed because it sets row and column counts, and this test needs a grid that
  // has neither.
  grid = std::make_unique<CGridCtrl>();
  ASSERT_TRUE(grid->Create(GridWindowRect(0, 0, 200, 100), CWnd::FromHandle(parent), 101));
  // The heading text needs a cell to live in, so the first column also brings the row count from 0
  // to 1.
  EXPECT_EQ(grid->InsertColumn("Name", DT_LEFT, -1), 0);
  EXPECT_EQ(grid->GetRowCount(), 1);
  EXPECT_EQ(grid->GetCellText(0, 0), CString("Name"));
  SIZE extent = grid->GetCell(0, 0)->GetTextExtent("Name");
  // Guards the next check: without it a width of 0 would match an extent of 0 and prove nothing.
  EXPECT_GT(extent.cx, 0);
  EXPECT_EQ(grid->GetColumnWidth(0), extent.cx);
  EXPECT_EQ(grid->GetCell(0, 0)->GetFormat(), static_cast<DWORD>(DT_LEFT));
}

TEST_F(Structure, NewColumnsTakeTheFixedColumnDefaultWidth) {
  MakeGrid(2, 2, 1, 0);
  // The first flag stands for a fixed row and the second for a fixed column. Two different widths,
  // 77 and 33, show which default cell a new column reads.
  grid->GetDefaultCell(FALSE, TRUE)->SetWidth(77);
  grid->GetDefaultCell(FALSE, FALSE)->SetWidth(33);
  grid->SetColumnCount(3);
  EXPECT_EQ(grid->GetColumnWidth(2), 77);
  // Column 0 was made while the default width was 40 and keeps it: a changed default reaches new
  // columns only.
  EXPECT_EQ(grid->GetColumnWidth(0), 40);
}

TEST_F(Structure, ShrinkingAndDeletingClearFixedRowsFocusAndSelection) {
  MakeGrid(5, 3, 1, 0);
  grid->SetFocusCell(2, 1);
  // Rows 1 to 3 by columns 0 to 2 make 3 * 3 = 9 cells.
  grid->SelectRange(1, 0, 3, 2);
  EXPECT_EQ(grid->GetSelectedCount(), 9);
  // Row 3 is neither the focus row nor the whole selection, yet deleting it drops both, since the
  // positions below it no longer mean the same cells.
  ASSERT_TRUE(grid->DeleteRow(3));
  EXPECT_EQ(grid->GetSelectedCount(), 0);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(-1, -1));
  EXPECT_EQ(grid->GetRowCount(), 4);
  // Old row 4 moved up to index 3 and kept the text written for its first position.
  EXPECT_EQ(grid->GetCellText(3, 0), CString("4,0"));
  // Row 0 was the only fixed row, so the fixed count has to fall with it.
  ASSERT_TRUE(grid->DeleteRow(0));
  EXPECT_EQ(grid->GetFixedRowCount(), 0);
  // Puts back a fixed row and a focus, so that emptying the grid has something to clear.
  grid->SetFixedRowCount(1);
  grid->SetFocusCell(2, 1);
  ASSERT_TRUE(grid->SetRowCount(0));
  EXPECT_EQ(grid->GetFixedRowCount(), 0);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(-1, -1));
  EXPECT_FALSE(grid->DeleteRow(0));
}

TEST_F(Structure, SetCellTypeKeepsTextAndBitsAndRefusesOtherClasses) {
  MakeGrid(3, 3, 1, 1);
  grid->SelectRange(1, 1, 1, 1);
  // The flag is ORed into the present state, because writing GVIS_READONLY alone would lose the
  // selected bit that the later checks need.
  grid->SetCellState(1, 1, grid->GetCellState(1, 1) | GVIS_READONLY);
  // The refused calls, one for a wrong class and one for row 7 of 3, come before the accepted one,
  // so the checks below also cover a cell they might have disturbed.
  EXPECT_FALSE(grid->SetCellType(1, 1, RUNTIME_CLASS(CNotACell)));
  EXPECT_FALSE(grid->SetCellType(7, 1, RUNTIME_CLASS(CMarkedCell)));
  ASSERT_TRUE(grid->SetCellType(1, 1, RUNTIME_CLASS(CMarkedCell)));
  // Fetched only now, since SetCellType puts a new object in the slot and an earlier pointer would
  // be stale.
  CGridCellBase* cell = grid->GetCell(1, 1);
  EXPECT_TRUE(cell->IsKindOf(RUNTIME_CLASS(CMarkedCell)));
  EXPECT_EQ(CString(cell->GetText()), CString("1,1"));
  EXPECT_TRUE(cell->IsSelected());
  EXPECT_TRUE(cell->IsReadOnly());
  // Asks the grid as well as the cell, because the two answers must stay in step when the cell
  // object is exchanged.
  EXPECT_TRUE(grid->IsCellSelected(1, 1));
  EXPECT_FALSE(grid->SetDefaultCellClass(RUNTIME_CLASS(CNotACell)));
  EXPECT_TRUE(grid->SetDefaultCellClass(RUNTIME_CLASS(CMarkedCell)));
  // The default class applies to cells made from now on; row 3 is new, so its cells are marked
  // ones.
  grid->SetRowCount(4);
  EXPECT_TRUE(grid->GetCell(3, 2)->IsKindOf(RUNTIME_CLASS(CMarkedCell)));
}

TEST_F(Structure, BadPositionsAndEmptySlotsAreNothingToDo) {
  MakeGrid(3, 3, 1, 1);
  // Positions outside the 3 x 3 grid get a neutral answer: empty text, state 0, size -1, or FALSE
  // from a setter.
  EXPECT_EQ(grid->GetCellText(-1, 0), CString());
  EXPECT_EQ(grid->GetCellText(3, 0), CString());
  EXPECT_EQ(grid->GetCellState(0, 9), 0u);
  EXPECT_EQ(grid->GetRowHeight(3), -1);
  EXPECT_EQ(grid->GetColumnWidth(-1), -1);
  EXPECT_FALSE(grid->SetCellText(5, 5, "x"));
  // An empty slot: no cell, so no selection key either.
  CGridCellBase* old = grid->GetCell(2, 2);
  grid->PutCell(2, 2, nullptr);  // the caller keeps the cell that was there
  delete old;
  EXPECT_EQ(grid->GetCellState(2, 2), 0u);
  EXPECT_FALSE(grid->SetCellState(2, 2, GVIS_SELECTED));
  grid->SelectRange(1, 1, 2, 2);
  // The range covers 2 * 2 = 4 positions, but the empty slot at (2, 2) does not count, which
  // leaves 3.
  EXPECT_EQ(grid->GetSelectedCount(), 3);
  // The bounds come from (1, 1), (1, 2) and (2, 1), so they still reach row 2 and column 2
  // although that corner has no cell.
  CCellRange range = grid->GetSelectedCellRange();
  EXPECT_EQ(range, CCellRange(1, 1, 2, 2));
}

TEST_F(Structure, SelectionMapAgreesWithTheSelectedBits) {
  MakeGrid(6, 6, 1, 1);
  grid->SelectRange(1, 1, 3, 3);
  // A second SelectRange replaces the first: 4 rows by 3 columns give 12. Had both stayed, the
  // overlap of 4 would make it 9 + 12 - 4 = 17.
  grid->SelectRange(2, 2, 5, 4);
  // Counts the state bit cell by cell, so that GetSelectedCount is checked against a figure it did
  // not supply.
  int bits = 0;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) bits += (grid->GetCellState(r, c) & GVIS_SELECTED) ? 1 : 0;
  EXPECT_EQ(bits, 12);
  EXPECT_EQ(grid->GetSelectedCount(), 12);
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(2, 2, 5, 4));
  grid->ClearSelection();
  EXPECT_EQ(grid->GetSelectedCount(), 0);
  // With nothing selected the range is inverted: the minimum is the row and column count (6, 6)
  // and the maximum is -1, which is why IsValid fails. Callers have to test it before using the
  // corners.
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(6, 6, -1, -1));
  EXPECT_FALSE(grid->GetSelectedCellRange().IsValid());
}

TEST_F(Structure, SelectionIsKeyedByTheWholePosition) {
  // Rows past 65535 keep their own keys.
  MakeGrid(70000, 3, 1, 0, 200, 100, 40, 20, false);
  // 65537 is 65536 + 1, so its low 16 bits equal those of row 1. If the key kept only those bits,
  // selecting row 1 would make row 65537 read as selected too.
  grid->SelectRange(65537, 1, 65537, 1);
  grid->SelectRange(1, 1, 1, 1);
  EXPECT_FALSE(grid->IsCellSelected(65537, 1));
  EXPECT_TRUE(grid->IsCellSelected(1, 1));
  EXPECT_EQ(grid->GetSelectedCount(), 1);
}

TEST_F(Structure, MarkModified) {
  MakeGrid(3, 3, 1, 0);
  // Filling in the texts has already marked the grid and its cells, so the test starts by clearing
  // the flags.
  grid->MarkModified(FALSE);
  EXPECT_FALSE(grid->GetModified());
  EXPECT_FALSE(grid->GetCell(1, 1)->IsModified());
  grid->SetCellText(1, 1, "x");
  EXPECT_TRUE(grid->GetModified());
  EXPECT_TRUE(grid->GetCell(1, 1)->IsModified());
  // With a position, only that cell is cleared; without one, as further down, the cells' own flags
  // go along with the grid's.
  grid->MarkModified(FALSE, 1, 1);
  EXPECT_FALSE(grid->GetCell(1, 1)->IsModified());
  grid->SetCellText(2, 2, "y");
  grid->MarkModified(FALSE);
  EXPECT_FALSE(grid->GetCell(2, 2)->IsModified());
}

TEST_F(Structure, FixedRowsChangeBitsAndColours) {
  MakeGrid(4, 3, 0, 1);
  // A colour of the cell's own would hide the fixed look, so becoming fixed has to reset it to
  // CLR_DEFAULT.
  grid->GetCell(1, 1)->SetBackColour(RGB(1, 2, 3));
  grid->SetFixedRowCount(2);
  EXPECT_EQ(grid->GetCellState(1, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW);
  EXPECT_EQ(grid->GetCell(1, 1)->GetBackColour(), CLR_DEFAULT);
  // Cell (1, 1) lies in a fixed row only, while (1, 0) also lies in the fixed column, so each
  // takes a different default cell.
  EXPECT_EQ(grid->GetCell(1, 1)->GetDefaultCell(), grid->GetDefaultCell(TRUE, FALSE));
  EXPECT_EQ(grid->GetCell(1, 0)->GetDefaultCell(), grid->GetDefaultCell(TRUE, TRUE));
  // Row 1 is released again. Cell (1, 1) loses both bits, but (1, 0) keeps GVIS_FIXED because
  // column 0 is still fixed.
  grid->SetFixedRowCount(1);
  EXPECT_EQ(grid->GetCellState(1, 1) & (GVIS_FIXED | GVIS_FIXEDROW), 0u);
  EXPECT_EQ(grid->GetCellState(1, 0) & (GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL),
            GVIS_FIXED | GVIS_FIXEDCOL);
}

TEST_F(Structure, NotificationsGoToTheParentWithThePosition) {
  MakeGrid(3, 3, 1, 1);
  // SetUp leaves the reply at 0, so getting -1 back shows that the parent's answer travels through
  // NotifyParent.
  notifyResult = -1;
  EXPECT_EQ(grid->NotifyParent(2, 1, GridNotifyBeginEdit), -1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, GridNotifyBeginEdit);
  EXPECT_EQ(notices[0].row, 2);
  EXPECT_EQ(notices[0].col, 1);
}

}  // namespace

namespace {

TEST_F(Structure, TheObjectOutlivesItsWindow) {
  MakeGrid(5, 4, 1, 1);
  grid->SetFocusCell(2, 2);
  grid->SelectRange(1, 1, 3, 3);
  // Destroying the parent also destroys its child window, while the C++ grid object stays with the
  // fixture.
  DestroyWindow(parent);
  // Cleared so that TearDown does not hand a dead handle to DestroyWindow.
  parent = nullptr;
  EXPECT_EQ(grid->m_hWnd, nullptr);
  EXPECT_EQ(grid->GetCellText(2, 2), CString("2,2"));
  grid->ClearSelection();
  grid->SetRowCount(2);
  EXPECT_EQ(grid->GetRowCount(), 2);
  // Destroyed inside the test, so that the destructor is seen to run without a window.
  grid.reset();
}

}  // namespace

namespace {

// Counts constructions and never goes down, so it gives the cells ever made, not those alive.
int g_made = 0;
class CCountedCell : public CGridCell {
  DECLARE_DYNCREATE(CCountedCell)
 public:
  CCountedCell() { ++g_made; }
};
IMPLEMENT_DYNCREATE(CCountedCell, CGridCell)

TEST_F(Structure, SelectingEverythingCostsWhatIsShownNotWhatTheGridHolds) {
  grid = std::make_unique<CGridCtrl>();
  ASSERT_TRUE(grid->Create(GridWindowRect(10, 10, 200, 100), CWnd::FromHandle(parent), 101));
  grid->SetDefaultCellClass(RUNTIME_CLASS(CCountedCell));
  // Zeroed once the class is installed, so that only cells made by the calls below are counted.
  g_made = 0;
  grid->SetColumnCount(20);
  grid->SetRowCount(100000);
  grid->SetFixedRowCount(1);
  grid->SetFixedColumnCount(1);
  // 100000 rows by 20 columns are 2,000,000 positions, and neither sizing nor fixing them makes a
  // cell.
  EXPECT_EQ(g_made, 0);
  PaintNow(grid->m_hWnd);
  int shown = g_made;
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 200);
  // The count runs on from the first paint. Staying below twice `shown` means that selecting all
  // made no cell per position.
  grid->SelectAllCells();
  PaintNow(grid->m_hWnd);
  EXPECT_LT(g_made, 2 * shown);
  // Select all leaves out the fixed row and column, so the range starts at (1, 1) and (0, 5) stays
  // unselected.
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 99999, 19));
  EXPECT_TRUE(grid->IsCellSelected(99999, 19));
  EXPECT_FALSE(grid->IsCellSelected(0, 5));
  // A far cell scrolled into view is drawn selected.
  grid->ScrollToCell(50000, 10);
  RECT r;
  ASSERT_TRUE(grid->GetCellRect(50000, 10, &r));
  EXPECT_EQ(Pixel(r.right - 3, r.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_LT(g_made, 4 * shown);
  // Rows that come back after the grid shrank are not selected.
  grid->SetRowCount(10);
  grid->SetRowCount(20);
  EXPECT_TRUE(grid->IsCellSelected(5, 2));
  EXPECT_FALSE(grid->IsCellSelected(15, 2));
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 9, 19));
  grid->ClearSelection();
  EXPECT_FALSE(grid->IsCellSelected(5, 2));
  EXPECT_EQ(grid->GetSelectedCount(), 0);
}

TEST_F(Structure, CtrlSelectionKeepsEarlierRanges) {
  MakeGrid(8, 6, 1, 1, 200, 100, 40, 20, false);
  grid->SelectRange(1, 1, 2, 2);
  // What a Ctrl press does: the selection so far is kept beside the new range.
  POINT p;
  RECT r;
  grid->GetCellRect(4, 4, &r);
  p = POINT{r.left + 5, r.top + 5};
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(p.x, p.y));
  // On release the left button is no longer held but Ctrl still is, so only MK_CONTROL remains.
  grid->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(p.x, p.y));
  EXPECT_TRUE(grid->IsCellSelected(1, 1));
  EXPECT_TRUE(grid->IsCellSelected(2, 2));
  EXPECT_TRUE(grid->IsCellSelected(7, 5) == FALSE);
  EXPECT_TRUE(grid->IsCellSelected(4, 4));
  // Four cells from the first range and the clicked one make 5. The bounding range below is wider
  // than the selection and takes in unselected cells such as (3, 3).
  EXPECT_EQ(grid->GetSelectedCount(), 5);
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 4, 4));
}

}  // namespace
