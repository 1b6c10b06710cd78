// Pixels of cells, headings, grid lines and the background on small grids.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "platform/gdi/SystemTables.h"

namespace {

class Draw : public GridTest {
 protected:
  // Whether any pixel of the rectangle has the colour.
  bool Has(RECT r, COLORREF colour) {
    Pixel(0, 0);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (PixelNoPaint(x, y) == colour) return true;
    return false;
  }
  COLORREF PixelNoPaint(int x, int y);
};

}  // namespace

#include <QImage>

#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"

namespace {

COLORREF Draw::PixelNoPaint(int x, int y) {
  QImage* s = WindowSurface(grid->m_hWnd);
  RECT off = GetClientOffsetRect(grid->m_hWnd);
  return PixelToColor(s->pixel(x + off.left, y + off.top));
}

// A sunken inner edge: dark shadow at the top and left, the 3-D light at the bottom and right.
void SunkenColours(COLORREF* top, COLORREF* right) {
  *top = GetSysColor(COLOR_3DDKSHADOW);
  *right = GetSysColor(COLOR_3DLIGHT);
}

// Grid 4 x 4 with one fixed row and column, cells 40 x 20, client 200 x 100:
// the cells end at x 160 and y 80.
TEST_F(Draw, PlainCellsLinesHeadingsAndBackground) {
  MakeGrid(4, 4, 1, 1);
  COLORREF window = GetSysColor(COLOR_WINDOW);
  COLORREF face = GetSysColor(COLOR_3DFACE);
  COLORREF lines = RGB(192, 192, 192);
  struct Case {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Case cases[] = {
      {"inside a scrolled cell", 42, 22, window},
      {"grid line right of a scrolled cell", 79, 30, lines},
      {"grid line below a scrolled cell", 50, 39, lines},
      {"a heading's raised top", 50, 0, GetSysColor(COLOR_3DHIGHLIGHT)},
      {"a heading's raised left", 40, 10, GetSysColor(COLOR_3DHIGHLIGHT)},
      {"a heading's dark right", 79, 10, GetSysColor(COLOR_3DDKSHADOW)},
      {"a heading's dark bottom", 50, 19, GetSysColor(COLOR_3DDKSHADOW)},
      {"inside a heading", 42, 2, face},
      {"the corner heading", 2, 2, face},
      {"beside the cells", 170, 10, GetSysColor(COLOR_3DSHADOW)},
      {"below the cells", 10, 90, GetSysColor(COLOR_3DSHADOW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pixel(c.x, c.y), c.colour);
  }
  EXPECT_TRUE(Has(RECT{41, 21, 78, 38}, GetSysColor(COLOR_WINDOWTEXT)));  // the text "1,1"
}

TEST_F(Draw, FocusSelectionAndSunkenHeadings) {
  MakeGrid(4, 4, 1, 1);
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF sunkenTop, sunkenRight;
  SunkenColours(&sunkenTop, &sunkenRight);
  grid->SetFocusCell(1, 1);
  grid->SelectRange(2, 2, 2, 3);
  struct Case {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Case cases[] = {
      {"focus frame, left", 40, 30, text},
      {"focus frame, top", 50, 20, text},
      {"inside the unselected focus cell", 75, 22, GetSysColor(COLOR_WINDOW)},
      {"a selected cell", 115, 42, highlight},
      {"a selected cell's right edge under the line", 159, 45, RGB(192, 192, 192)},
      {"the focus column's heading, sunken top", 50, 0, sunkenTop},
      {"the focus column's heading, sunken right", 79, 10, sunkenRight},
      {"the focus row's heading, sunken top", 10, 20, sunkenTop},
      {"another column's heading stays raised", 90, 0, GetSysColor(COLOR_3DHIGHLIGHT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Pixel(c.x, c.y), c.colour);
  }
  EXPECT_TRUE(Has(RECT{81, 41, 118, 58}, highlightText));

  // A selected focus cell is filled with the highlight and framed in the highlight text.
  grid->SelectRange(1, 1, 1, 1);
  EXPECT_EQ(Pixel(75, 22), highlight);
  EXPECT_EQ(Pixel(40, 30), highlightText);
  // Moving the focus moves the sunken headings, drawn at once without waiting for a paint.
  grid->SetFocusCell(2, 2);
  EXPECT_EQ(PixelNoPaint(50, 0), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(PixelNoPaint(90, 0), sunkenTop);
  EXPECT_EQ(PixelNoPaint(10, 40), sunkenTop);
  EXPECT_EQ(Pixel(50, 0), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(Pixel(90, 0), sunkenTop);
}

TEST_F(Draw, HiddenRowsAndColumnsAreNotDrawn) {
  MakeGrid(4, 4, 1, 1);
  grid->SetRowHeight(2, 0);
  grid->SetColumnWidth(2, 0);
  grid->Invalidate();
  // Row 3 now starts where row 2 did, column 3 where column 2 did.
  grid->SetCellText(3, 3, "");
  grid->GetCell(3, 3)->SetBackColour(RGB(0, 255, 0));
  EXPECT_EQ(Pixel(85, 45), RGB(0, 255, 0));
  EXPECT_EQ(Pixel(119, 50), RGB(192, 192, 192));
  EXPECT_EQ(Pixel(125, 50), GetSysColor(COLOR_3DSHADOW));
}

TEST_F(Draw, AnEmptyGridShowsItsBackground) {
  MakeGrid(0, 0, 0, 0);
  EXPECT_EQ(Pixel(10, 10), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(Pixel(199, 99), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(grid->CellFromPoint(POINT{10, 10}), CCellID(-1, -1));
  grid->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(-1, -1));
}

TEST_F(Draw, CellsWithoutAGridOrRoomDrawNothing) {
  CGridCell lone;
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(lone.Draw(dc, 0, 0, RECT{0, 0, 10, 10}));
  MakeGrid(2, 2, 1, 0);
  EXPECT_FALSE(grid->GetCell(1, 1)->Draw(dc, 1, 1, RECT{0, 0, 0, 10}));
  EXPECT_FALSE(grid->GetCell(1, 1)->Draw(nullptr, 1, 1, RECT{0, 0, 10, 10}));
  DeleteDC(dc);
  // Without a grid a cell has no default cell: format 0, margin 0 and no size.
  EXPECT_EQ(lone.GetFormat(), 0u);
  EXPECT_EQ(lone.GetMargin(), 0u);
  EXPECT_EQ(lone.GetFont(), nullptr);
  SIZE size = lone.GetTextExtent("");
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  EXPECT_STREQ(lone.GetText(), "");
}

TEST_F(Draw, CellsResolveUnsetPropertiesFromTheirDefaultCell) {
  MakeGrid(3, 3, 1, 1);
  struct Case {
    int row, col;
    BOOL fixedRow, fixedCol;
  };
  const Case cases[] = {{0, 0, TRUE, TRUE}, {0, 1, TRUE, FALSE}, {1, 0, FALSE, TRUE}, {1, 1, FALSE, FALSE}};
  int i = 0;
  for (const Case& c : cases) {
    CGridDefaultCell* def = grid->GetDefaultCell(c.fixedRow, c.fixedCol);
    def->SetFormat(DT_SINGLELINE | static_cast<DWORD>(++i));
    def->SetMargin(static_cast<UINT>(i));
  }
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    CGridCellBase* cell = grid->GetCell(c.row, c.col);
    cell->SetFormat(static_cast<DWORD>(-1));
    ++i;
    EXPECT_EQ(cell->GetDefaultCell(), grid->GetDefaultCell(c.fixedRow, c.fixedCol));
    EXPECT_EQ(cell->GetFormat(), DT_SINGLELINE | static_cast<DWORD>(i));
    EXPECT_EQ(cell->GetMargin(), static_cast<UINT>(i));
    EXPECT_TRUE(cell->IsDefaultFont());
  }
  // Copying resolves the source's format and margin; copying onto itself changes nothing.
  CGridCell copy;
  copy.CopyFrom(*grid->GetCell(1, 1));
  EXPECT_EQ(copy.GetFormat(), DT_SINGLELINE | 4u);
  EXPECT_EQ(copy.GetMargin(), 4u);
  EXPECT_STREQ(copy.GetText(), "1,1");
  grid->GetCell(1, 1)->CopyFrom(*grid->GetCell(1, 1));
  EXPECT_STREQ(grid->GetCell(1, 1)->GetText(), "1,1");
}

TEST_F(Draw, TextExtentRules) {
  MakeGrid(2, 2, 1, 0);
  CGridCellBase* cell = grid->GetCell(1, 1);
  cell->SetMargin(2);
  SIZE one = cell->GetTextExtent("Wide line");
  HDC dc = GetDC(grid->m_hWnd);
  SelectObject(dc, cell->GetFontObject());
  SIZE raw;
  GetTextExtentPoint32(dc, "Wide line", 9, &raw);
  ReleaseDC(grid->m_hWnd, dc);
  EXPECT_EQ(one.cx, raw.cx + 8);
  EXPECT_EQ(one.cy, raw.cy + 4);
  // Word-wrapped text measures as wide as its widest line.
  cell->SetFormat(DT_WORDBREAK);
  SIZE two = cell->GetTextExtent("Wide line\nab");
  EXPECT_EQ(two.cx, one.cx);
  EXPECT_GT(two.cy, one.cy);
  // A quarter-turned font swaps the sides.
  cell->SetFormat(DT_SINGLELINE);
  LOGFONT lf = *cell->GetFont();
  lf.lfEscapement = 900;
  cell->SetFont(&lf);
  SIZE turned = cell->GetTextExtent("Wide line");
  EXPECT_EQ(turned.cx, one.cy);
  EXPECT_EQ(turned.cy, one.cx + 8);
}

}  // namespace
