// The program's cell kinds: read-only at birth, the frame, numbers that
// follow their text, options, on/off buttons and toggle rectangles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "grid/GridCellSXCheckRect.h"
#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXJoin.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "grid/GridCtrlSX.h"
#include "grid/InPlaceList.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace {

// A program grid that records the cells its toggling cells report.
class ToggleGrid : public CGridCtrlSX {
 public:
  std::vector<CCellID> toggled;
  void OnCellToggled(const CCellID* cell) override { toggled.push_back(*cell); }
};

// A white memory picture to draw single cells into.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ old;
  Canvas(int w, int h) : bitmap(CreateCompatibleBitmap(nullptr, w, h)), old(SelectObject(dc, bitmap)) {
    FillSolidRect(dc, 0, 0, w, h, RGB(255, 255, 255));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

class SX : public GridTest {
 protected:
  ToggleGrid* Grid(int rows = 4, int cols = 4, int fixedRows = 1, int fixedCols = 1) {
    return MakeGridOf<ToggleGrid>(rows, cols, fixedRows, fixedCols, 300, 120, 60, 24);
  }
  template <class Cell>
  Cell* Make(int row, int col, bool editable = false) {
    EXPECT_TRUE(grid->SetCellType(row, col, Cell::GetThisClass()));
    auto* cell = dynamic_cast<Cell*>(grid->GetCell(row, col));
    if (cell && editable) grid->SetCellState(row, col, cell->GetCellState() & ~GVIS_READONLY);
    return cell;
  }
  RECT Rect(int row, int col) {
    RECT r{};
    grid->GetCellRect(row, col, &r);
    return r;
  }
  // A click on a cell as the user makes it: press and release at a point of the cell.
  void ClickAt(int row, int col, int dx, int dy) {
    RECT r = Rect(row, col);
    PaintNow(grid->m_hWnd);  // the cells know where they were drawn
    Click(POINT{r.left + dx, r.top + dy});
  }
};

TEST_F(SX, EveryKindAnswersItsTypeCodeAndStartsReadOnly) {
  struct Case {
    const CRuntimeClass* kind;
    int code;
  };
  const Case cases[] = {
      {RUNTIME_CLASS(CGridCellSX), 1},         {RUNTIME_CLASS(CGridCellSXCombo), 4},
      {RUNTIME_CLASS(CGridCellSXNumeric), 6},  {RUNTIME_CLASS(CGridCellSXOnOff), 8},
      {RUNTIME_CLASS(CGridCellSXCheckRect), 19}, {RUNTIME_CLASS(CGridCellSXJoin), 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::unique_ptr<CObject> object(c.kind->CreateObject());
    auto* cell = dynamic_cast<CGridCellSX*>(object.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetSXType(), c.code);
    EXPECT_TRUE(cell->IsReadOnly());
  }
  // The program grid makes program cells, and opens no editor on them until the bit is cleared.
  Grid();
  ASSERT_NE(dynamic_cast<CGridCellSX*>(grid->GetCell(2, 2)), nullptr);
  grid->BeginCellEdit(2, 2, POINT{-1, -1}, 'x');
  EXPECT_FALSE(grid->GetCell(2, 2)->IsEditing());
  grid->SetCellState(2, 2, grid->GetCellState(2, 2) & ~GVIS_READONLY);
  grid->BeginCellEdit(2, 2, POINT{-1, -1}, 'x');
  EXPECT_TRUE(grid->GetCell(2, 2)->IsEditing());
}

TEST_F(SX, TheFrameIsLeftOutAtMostAsFarInAsTheFixedCounts) {
  struct Case {
    int row, col;
    bool framed;
  };
  // One fixed row, no fixed column: column 0 of rows 0 and 1 has no frame.
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {0, 1, true}, {1, 1, true}, {3, 2, true}};
  Grid(4, 3, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    Canvas canvas(100, 60);
    RECT r{10, 10, 49, 33};  // inclusive, as the grid gives cells
    grid->GetCell(c.row, c.col)->Draw(canvas.dc, c.row, c.col, r);
    // The frame reaches one pixel past the cell's right and bottom edges.
    const COLORREF line = grid->GetGridLineColour();
    EXPECT_EQ(canvas.At(r.right + 1, r.bottom + 1) == line, c.framed);
    EXPECT_EQ(canvas.At(r.right + 1, (r.top + r.bottom) / 2) == line, c.framed);
    EXPECT_EQ(canvas.At(r.right + 2, r.bottom + 2), RGB(255, 255, 255));
  }
}

TEST_F(SX, ANumberFollowsItsTextClampedIntoTheRange) {
  struct Case {
    const char* text;
    int value;  // starting from 7, range 1..255
  };
  const Case cases[] = {{"300", 255}, {"0", 1}, {"-5", 1}, {"42", 42}, {" 12x", 12}, {"+9", 9},
                        {"abc", 7},   {"", 7},  {"99999999999999999999", 255}};
  CGridCellSXNumeric cell;
  cell.SetRange(255, 1);
  EXPECT_EQ(cell.GetMinimum(), 1);
  EXPECT_EQ(cell.GetMaximum(), 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cell.SetText("7");
    cell.SetText(c.text);
    EXPECT_EQ(cell.GetValue(), c.value);
    EXPECT_STREQ(cell.GetText(), c.text);  // the text stays as given
  }
  // SetValue shows a number; the value follows at the next SetText.
  cell.SetText("7");
  cell.SetValue(5);
  EXPECT_STREQ(cell.GetText(), "5");
  EXPECT_EQ(cell.GetValue(), 7);
}

TEST_F(SX, ANumericEditStartsFromTheShownNumberAndEndsShowingTheStoredValue) {
  Grid();
  auto* cell = Make<CGridCellSXNumeric>(1, 1, true);
  ASSERT_NE(cell, nullptr);
  cell->SetRange(1, 255);
  cell->SetValue(300);
  Pump();
  ::SetFocus(grid->m_hWnd);
  grid->SetFocusCell(1, 1);
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, VK_LBUTTON);
  HWND editor = cell->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(GetWindowTextString(editor), "255");  // the stored value, clamped when the edit began
  EXPECT_TRUE(::GetWindowLong(editor, GWL_STYLE) & ES_NUMBER);
  ::SetWindowText(editor, "300");
  ::SetFocus(grid->m_hWnd);
  Pump();
  // 300 is stored as 255, and the cell shows what is stored.
  EXPECT_EQ(cell->GetValue(), 255);
  EXPECT_STREQ(grid->GetCellText(1, 1), "255");
  // A text with no number keeps the value and shows it again.
  grid->OnCellEditEnd(1, 1, "none");
  EXPECT_EQ(cell->GetValue(), 255);
  EXPECT_STREQ(grid->GetCellText(1, 1), "255");
}

TEST_F(SX, AnOptionCellShowsTheOptionOfItsValue) {
  CGridCellSXCombo cell;
  EXPECT_EQ(cell.GetValue(), -1);
  EXPECT_TRUE(cell.SetOptions({"A", "B", "C"}, {1, 2, 3}));
  cell.SetValue(2);
  EXPECT_STREQ(cell.GetText(), "B");
  EXPECT_EQ(cell.GetValue(), 2);
  cell.SetValue(7);  // no option has it: stored, the text stays
  EXPECT_STREQ(cell.GetText(), "B");
  EXPECT_EQ(cell.GetValue(), 7);
  // Fewer values than texts is refused without change.
  EXPECT_FALSE(cell.SetOptions({"X", "Y"}, {9}));
  EXPECT_EQ(cell.GetOptionTexts().size(), 3u);
  CStringArray texts;
  CDWordArray values;
  texts.Add("Low");
  texts.Add("High");
  values.Add(1);
  values.Add(2);
  EXPECT_TRUE(cell.SetOptions(&texts, &values));
  cell.SetValue(2);
  EXPECT_STREQ(cell.GetText(), "High");
}

TEST_F(SX, AnEditableOptionCellDrawsADropButtonWhenItHasRoom) {
  struct Case {
    const char* name;
    bool editable;
    int height;
    bool button;
  };
  const int bar = GetSystemMetrics(SM_CYHSCROLL);
  const Case cases[] = {
      {"read-only", false, 30, false}, {"editable", true, 30, true}, {"editable but low", true, bar, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid();
    auto* cell = Make<CGridCellSXCombo>(1, 1, c.editable);
    cell->SetOptions({"Low", "High"}, {1, 2});
    cell->SetValue(1);
    Canvas plain(120, 60), drawn(120, 60);
    RECT r{10, 10, 89, 10 + c.height - 1};
    // The same cell drawn as a plain program cell, for comparison.
    CGridCellSX reference;
    reference.CopyFrom(*cell);
    reference.Draw(plain.dc, 1, 1, r);
    cell->Draw(drawn.dc, 1, 1, r);
    int differ = 0;
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    for (int x = r.right - w + 2; x < r.right; ++x)
      for (int y = r.top + 1; y < r.top + bar - 1; ++y) differ += plain.At(x, y) != drawn.At(x, y);
    EXPECT_EQ(differ > 0, c.button);
    TearDown();
    SetUp();
  }
}

TEST_F(SX, AnOptionCellIsEditedInAListThatHandsItTheChosenValue) {
  Grid();
  auto* cell = Make<CGridCellSXCombo>(1, 1, true);
  cell->SetOptions({"Low", "High", "Super High"}, {1, 2, 3});
  cell->SetValue(2);
  Pump();
  ::SetFocus(grid->m_hWnd);
  grid->SetFocusCell(1, 1);
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, VK_LBUTTON);
  ASSERT_TRUE(cell->IsEditing());
  HWND field = cell->GetEditor();
  ASSERT_NE(field, nullptr);
  char cls[16] = {};
  ::GetClassName(field, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");  // the list's edit field takes a paste
  HWND list = ::GetParent(field);
  EXPECT_EQ(::SendMessage(list, CB_GETCURSEL, 0, 0), 1);  // preselected by the value
  // Down moves to the next option, Enter ends the edit.
  ::SendMessage(field, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(::SendMessage(list, CB_GETCURSEL, 0, 0), 2);
  ::SendMessage(field, WM_KEYUP, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(cell->GetValue(), 3);
  EXPECT_STREQ(grid->GetCellText(1, 1), "Super High");
  EXPECT_FALSE(cell->IsEditing());
  EXPECT_EQ(cell->GetEditor(), nullptr);
}

TEST_F(SX, AnOnOffCellFlipsOnAClickInsideItsButtonAndTellsTheGridOnce) {
  ToggleGrid* g = Grid();
  auto* cell = Make<CGridCellSXOnOff>(2, 2);  // read-only: clicks still toggle
  // Before it was ever drawn: the state is stored, nothing repainted, the previous one answered.
  PaintNow(grid->m_hWnd);
  CGridCellSXOnOff undrawn;
  undrawn.SetGrid(grid.get());
  EXPECT_EQ(undrawn.SetState(1), 0);
  const RECT never = undrawn.GetButtonRect();
  EXPECT_TRUE(IsRectEmpty(&never));
  EXPECT_FALSE(::GetUpdateRect(grid->m_hWnd, nullptr, FALSE));
  EXPECT_EQ(undrawn.SetState(0), 1);
  undrawn.OnClick(POINT{1, 1});
  EXPECT_EQ(undrawn.GetState(), 0);
  // A click on the cell (it takes the focus first, then toggles on the release).
  ClickAt(2, 2, 10, 8);
  EXPECT_EQ(cell->GetState(), 1);
  EXPECT_EQ(g->toggled, (std::vector<CCellID>{{2, 2}}));
  EXPECT_TRUE(::GetUpdateRect(grid->m_hWnd, nullptr, FALSE));
  ClickAt(2, 2, 30, 12);
  EXPECT_EQ(cell->GetState(), 0);
  EXPECT_EQ(g->toggled.size(), 2u);
  // Outside the last drawn button nothing changes.
  cell->OnClick(POINT{500, 500});
  EXPECT_EQ(cell->GetState(), 0);
  EXPECT_EQ(g->toggled.size(), 2u);
  // Texts of its own.
  cell->SetOnText("Sw");
  cell->SetOffText("Dim");
  EXPECT_STREQ(cell->GetOffText(), "Dim");
}

TEST_F(SX, AJoinCellShowsItsMaskAsEightRectangles) {
  struct Case {
    int set;  // -1: a new cell
    std::string shown;
    int read;
  };
  const Case cases[] = {{-1, "11111111", 255}, {5, "10100000", 5}, {256, "00000000", 0}, {0x1FF, "11111111", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    CGridCellSXJoin cell;
    if (c.set >= 0) cell.SetJoin(c.set);
    std::string shown;
    const CGridCellCheckRects& rects = cell.GetCheckRects();
    ASSERT_EQ(rects.GetCount(), 8);
    for (int i = 0; i < 8; ++i) shown += rects.GetAt(i)->m_bState ? '1' : '0';
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(cell.GetJoin(), c.read);
    EXPECT_EQ(rects.GetColumns(), 8);
  }
}

TEST_F(SX, AClickOnAJoinRectangleFlipsItsBitAndTellsTheGrid) {
  ToggleGrid* g = Grid(4, 3, 1, 1);
  grid->SetColumnWidth(2, 86);  // 85 pixels from the left edge to the right one
  auto* cell = Make<CGridCellSXJoin>(2, 2);
  // Before the first drawing a click hits nothing.
  cell->OnClick(POINT{25, 5});
  EXPECT_EQ(cell->GetJoin(), 255);
  EXPECT_TRUE(g->toggled.empty());
  PaintNow(grid->m_hWnd);
  const RECT r = Rect(2, 2);
  // Eight rectangles of 10 pixels; the last 5 pixels stay undrawn.
  for (int i = 0; i < 8; ++i) {
    const RECT hit = cell->GetCheckRects().GetAt(i)->m_rcHit;
    EXPECT_EQ(hit.left, r.left + 10 * i);
    EXPECT_EQ(hit.right - hit.left, 10);
  }
  // The third rectangle (bit 2).
  ClickAt(2, 2, 25, 5);
  EXPECT_EQ(cell->GetJoin(), 251);
  EXPECT_EQ(g->toggled, (std::vector<CCellID>{{2, 2}}));
  // Past the last rectangle: nothing.
  cell->OnClick(POINT{82, 5});
  EXPECT_EQ(cell->GetJoin(), 251);
  EXPECT_EQ(g->toggled.size(), 1u);
}

TEST_F(SX, RectanglesWithEqualTextsAreWhiteWhenOnAndGreyWhenOff) {
  CGridCellCheckRects rects;
  rects.Add("X", "X");
  rects.Add("X", "X");
  rects.Add("on", "off");
  rects.SetColumns(3);
  rects.SetState(0, true);
  rects.SetState(9, true);  // beyond the count: ignored
  EXPECT_EQ(rects.GetMask(), 1u);
  Canvas canvas(100, 40);
  rects.Draw(canvas.dc, 1, 1, RECT{0, 0, 90, 30});
  // Inside each rectangle, off its outline and its label.
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(32, 2), RGB(192, 192, 192));
  EXPECT_EQ(canvas.At(62, 2), RGB(255, 255, 255));  // texts differ: white either way
  // Inside the outlines: the grey one's label is white, the white one's black.
  int white = 0, blackOnGrey = 0, black = 0;
  for (int x = 31; x < 59; ++x)
    for (int y = 1; y < 29; ++y) {
      white += canvas.At(x, y) == RGB(255, 255, 255);
      blackOnGrey += canvas.At(x, y) == RGB(0, 0, 0);
    }
  for (int x = 1; x < 29; ++x)
    for (int y = 1; y < 29; ++y) black += canvas.At(x, y) == RGB(0, 0, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(blackOnGrey, 0);
  EXPECT_GT(black, 0);
}

}  // namespace
