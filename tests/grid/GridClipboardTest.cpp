// Copy, cut, paste and clear: the text that goes to the clipboard, the cells
// a paste reaches, the notifications and the store hook that follows every
// change the grid makes itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GridTestSupport.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/window/Clipboard.h"

namespace {

// A grid that records what its store hook is given.
class StoringGrid : public CGridCtrl {
 public:
  // One entry for each call of the hook, in call order, with the text copied so that it can be
  // compared after the cell has changed again.
  std::vector<std::pair<CCellID, std::string>> stored;
  void OnCellTextReplaced(int row, int col, LPCSTR text) override { stored.emplace_back(CCellID(row, col), text); }
};

// Takes the whole block by its size instead of stopping at the first zero, so that a test can see
// the terminator and anything behind it.
std::string BlockText(HGLOBAL block, size_t* size = nullptr) {
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  const size_t n = GlobalSize(block);
  if (size) *size = n;
  std::string text(bytes, n);
  GlobalUnlock(block);
  return text;
}

// The two markers in angle brackets keep a clipboard that would not open and one without text
// apart from an empty text. The block still belongs to the clipboard, so it is copied and not
// freed, and the text is cut at its first zero.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<closed>";
  if (auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
    text = BlockText(block);
    text.resize(std::strlen(text.c_str()));
  } else {
    text = "<none>";
  }
  CloseClipboard();
  return text;
}

// Once SetClipboardData has taken the block, the system owns it, so there is no GlobalFree here.
// The block is one byte longer than the text because CF_TEXT ends with a zero.
void PutClipboardText(const char* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

class Clip : public GridTest {
 protected:
  // With one fixed row and one fixed column, the default size leaves rows 1 to 4 and columns 1 to
  // 3 as ordinary cells. The tests count on each cell starting with its own "row,col" as text.
  StoringGrid* Grid(int rows = 5, int cols = 4) {
    auto* g = MakeGridOf<StoringGrid>(rows, cols, 1, 1, 200, 120, 40, 20);
    return g;
  }
  // The range of -1 clears the old selection. The selected bit is then added to each cell's state,
  // so that other bits such as GVIS_READONLY survive and the cells need not form a rectangle.
  void Select(std::initializer_list<CCellID> cells) {
    grid->SelectRange(-1, -1, -1, -1);
    for (const CCellID& c : cells)
      grid->SetCellState(c.row, c.col, grid->GetCellState(c.row, c.col) | GVIS_SELECTED);
  }
};

TEST_F(Clip, CopyGivesTabSeparatedLinesOfTheSelectedRange) {
  struct Case {
    const char* name;
    std::vector<CCellID> selected;
    int hiddenRow, hiddenCol;  // 0: none
    const char* text;          // nullptr: nothing to copy
  };
  // The copy covers the rectangle around the selected cells, and an unselected cell in it gives an
  // empty field: (1,1) and (2,2) alone give "1,1", a tab, a line feed, a tab and "2,2". A hidden
  // row or column leaves no empty field behind.
  const Case cases[] = {
      {"two corners of a 2 x 2 range", {{1, 1}, {2, 2}}, 0, 0, "1,1\t\n\t2,2"},
      {"a row", {{1, 1}, {1, 2}, {1, 3}}, 0, 0, "1,1\t1,2\t1,3"},
      {"a hidden middle column is left out", {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}}, 0, 2, "1,1\t1,3\n2,1\t2,3"},
      {"a hidden row is left out with its line break", {{1, 1}, {2, 1}, {3, 1}}, 2, 0, "1,1\n3,1"},
      {"one cell", {{4, 3}}, 0, 0, "4,3"},
      {"nothing selected", {}, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid();
    // A height or width of 0 is what hides a row or column.
    if (c.hiddenRow) grid->SetRowHeight(c.hiddenRow, 0);
    if (c.hiddenCol) grid->SetColumnWidth(c.hiddenCol, 0);
    grid->SelectRange(-1, -1, -1, -1);
    for (const CCellID& cell : c.selected)
      grid->SetCellState(cell.row, cell.col, grid->GetCellState(cell.row, cell.col) | GVIS_SELECTED);
    HGLOBAL block = grid->CopyToDataSource();
    if (!c.text) {
      EXPECT_EQ(block, nullptr);
    } else {
      ASSERT_NE(block, nullptr);
      size_t size = 0;
      const std::string bytes = BlockText(block, &size);
      // The text and exactly one terminating zero byte.
      EXPECT_EQ(bytes, std::string(c.text) + '\0');
      EXPECT_EQ(size, std::strlen(c.text) + 1);
      // CopyToDataSource only returns the block and does not put it on the clipboard, so the test
      // has to free it.
      GlobalFree(block);
    }
    // Each case needs a new grid and an empty notice list, so the fixture is rebuilt inside the
    // loop. SetUp comes last because gtest runs TearDown once more after the test.
    TearDown();
    SetUp();
  }
}

TEST_F(Clip, PasteWritesFieldsFromTheTargetAndSelectsWhatItWrote) {
  struct Case {
    const char* name;
    const char* text;
    CCellID at;
    int hiddenRow, hiddenCol;
    std::vector<std::pair<CCellID, const char*>> cells;  // texts afterwards
    CCellRange selected;
  };
  // In the case at (3,2) the grid has 5 rows and 4 columns, so "z" and "w" would fall in column 4
  // and "q" in row 5, and all three are dropped. With row 2 hidden, the second line of text goes
  // to row 3, not to the next index.
  const Case cases[] = {
      {"comma, CR LF and tab", "1,2\r\n3\t4", {1, 1}, 0, 0,
       {{{1, 1}, "1"}, {{1, 2}, "2"}, {{2, 1}, "3"}, {{2, 2}, "4"}, {{1, 3}, "1,3"}, {{3, 1}, "3,1"}},
       CCellRange(1, 1, 2, 2)},
      {"a trailing tab adds no field", "a\t", {1, 1}, 0, 0, {{{1, 1}, "a"}, {{1, 2}, "1,2"}}, CCellRange(1, 1, 1, 1)},
      {"a leading tab clears the target", "\tb", {1, 1}, 0, 0, {{{1, 1}, ""}, {{1, 2}, "b"}}, CCellRange(1, 1, 1, 2)},
      {"fields are trimmed", "  x \t y\r", {2, 2}, 0, 0, {{{2, 2}, "x"}, {{2, 3}, "y"}}, CCellRange(2, 2, 2, 3)},
      {"nothing beyond the last row and column", "x,y,z\nu,v,w\nq", {3, 2}, 0, 0,
       {{{3, 2}, "x"}, {{3, 3}, "y"}, {{4, 2}, "u"}, {{4, 3}, "v"}}, CCellRange(3, 2, 4, 3)},
      {"a hidden row is passed over", "p,q\nr,s", {1, 1}, 2, 0,
       {{{1, 1}, "p"}, {{1, 2}, "q"}, {{2, 1}, "2,1"}, {{3, 1}, "r"}, {{3, 2}, "s"}}, CCellRange(1, 1, 3, 2)},
      {"a hidden column is passed over", "p,q", {1, 1}, 0, 2, {{{1, 1}, "p"}, {{1, 2}, "1,2"}, {{1, 3}, "q"}},
       CCellRange(1, 1, 1, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoringGrid* g = Grid();
    if (c.hiddenRow) grid->SetRowHeight(c.hiddenRow, 0);
    if (c.hiddenCol) grid->SetColumnWidth(c.hiddenCol, 0);
    Select({{4, 3}});  // an earlier selection goes
    EXPECT_TRUE(grid->PasteFromClipboard(c.at.row, c.at.col, c.text, TRUE));
    for (const auto& [cell, text] : c.cells) EXPECT_STREQ(grid->GetCellText(cell.row, cell.col), text) << cell.row << "," << cell.col;
    EXPECT_EQ(grid->GetSelectedCellRange(), c.selected);
    // The selection is the full rectangle, including hidden cells that were passed over: with row
    // 2 hidden, four cells are written but six are selected.
    EXPECT_EQ(grid->GetSelectedCount(), c.selected.Count());
    // The store hook saw each change the parent accepted, and the parent heard of each.
    int ends = 0;
    for (const GridNotice& n : notices) ends += n.code == GridNotifyEndEdit;
    EXPECT_EQ(static_cast<int>(g->stored.size()), ends);
    // The hook must get the text as the cell ends up holding it, after trimming, and not the raw
    // field.
    for (const auto& [cell, text] : g->stored) EXPECT_STREQ(grid->GetCellText(cell.row, cell.col), text.c_str());
    TearDown();
    SetUp();
  }
}

TEST_F(Clip, PasteRefusesReadOnlyTargetsAndMissingTextAndOwnersThatSayNo) {
  StoringGrid* g = Grid();
  grid->SetCellState(1, 1, grid->GetCellState(1, 1) | GVIS_READONLY);
  EXPECT_FALSE(grid->PasteFromClipboard(1, 1, "x", TRUE));
  EXPECT_FALSE(grid->PasteFromClipboard(2, 2, nullptr, TRUE));
  // Row 9 lies outside the five rows of the grid.
  EXPECT_FALSE(grid->PasteFromClipboard(9, 1, "x", TRUE));
  // A read-only cell inside the pasted block stays; the others change.
  EXPECT_TRUE(grid->PasteFromClipboard(1, 0, "a,b,c", TRUE));
  EXPECT_STREQ(grid->GetCellText(1, 0), "a");
  EXPECT_STREQ(grid->GetCellText(1, 1), "1,1");
  EXPECT_STREQ(grid->GetCellText(1, 2), "c");
  // Only "a" and "c" are stored. The read-only cell uses up the field "b" without passing it on to
  // the next cell.
  EXPECT_EQ(g->stored.size(), 2u);
  // An owner that refuses the end of the change gets the old text back, and nothing is stored.
  g->stored.clear();
  notifyResult = -1;
  // The call still answers TRUE although its only change was taken back. The last argument FALSE
  // asks for no selection, hence the count of 0 below.
  EXPECT_TRUE(grid->PasteFromClipboard(2, 2, "z", FALSE));
  EXPECT_STREQ(grid->GetCellText(2, 2), "2,2");
  EXPECT_TRUE(g->stored.empty());
  EXPECT_EQ(grid->GetSelectedCount(), 0);
}

TEST_F(Clip, CopyAndPasteGoThroughTheClipboardAndTheStoreHookAgreesWithTheCells) {
  StoringGrid* g = Grid();
  const char* texts[2][2] = {{"Hall", "12"}, {"Stage left", "7"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) grid->SetCellText(1 + r, 1 + c, texts[r][c]);
  grid->SelectRange(1, 1, 2, 2);
  grid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
  // The desktop's plain text has CR LF line ends; the grid's own block has line feeds.
  EXPECT_EQ(ClipboardText(), "Hall\t12\r\nStage left\t7");
  // The command runs while its update handler enables it: with an editable focus cell.
  grid->SetFocusCell(3, 2);
  grid->SelectRange(3, 2, 3, 2);
  // Drops the notices from filling, selecting and moving the focus, so that those checked below
  // come from the paste.
  notices.clear();
  grid->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  EXPECT_STREQ(grid->GetCellText(3, 2), "Hall");
  EXPECT_STREQ(grid->GetCellText(3, 3), "12");
  EXPECT_STREQ(grid->GetCellText(4, 2), "Stage left");
  EXPECT_STREQ(grid->GetCellText(4, 3), "7");
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(3, 2, 4, 3));
  const std::vector<std::pair<CCellID, std::string>> expected = {
      {{3, 2}, "Hall"}, {{3, 3}, "12"}, {{4, 2}, "Stage left"}, {{4, 3}, "7"}};
  EXPECT_EQ(g->stored, expected);
  // Begin and end of each change, in pairs.
  std::vector<int> codes;
  for (const GridNotice& n : notices)
    if (n.code == GridNotifyBeginEdit || n.code == GridNotifyEndEdit) codes.push_back(n.code);
  // Four cells give four pairs, each begin followed at once by its end, so one cell is finished
  // before the next is started.
  EXPECT_EQ(codes, (std::vector<int>{-105, -106, -105, -106, -105, -106, -105, -106}));
  // Text from elsewhere on the desktop.
  PutClipboardText("Lobby,3\r\n");
  // Only the selection is moved here, and the text lands at (1,1) although the focus cell was last
  // set to (3,2). The comma splits the text into two fields.
  grid->SelectRange(1, 1, 1, 1);
  grid->OnEditPaste();
  EXPECT_STREQ(grid->GetCellText(1, 1), "Lobby");
  EXPECT_STREQ(grid->GetCellText(1, 2), "3");
}

TEST_F(Clip, CutCopiesAllAndClearsTheEditableCellsAndClearGoesThroughTheHook) {
  StoringGrid* g = Grid();
  // The read-only cell sits in the middle of the selection: its text must reach the clipboard, but
  // it must be neither cleared nor reported to the hook.
  grid->SetCellState(1, 2, grid->GetCellState(1, 2) | GVIS_READONLY);
  grid->SelectRange(1, 1, 1, 3);
  grid->OnEditCut();
  EXPECT_EQ(ClipboardText(), "1,1\t1,2\t1,3");
  EXPECT_STREQ(grid->GetCellText(1, 1), "");
  EXPECT_STREQ(grid->GetCellText(1, 2), "1,2");
  EXPECT_STREQ(grid->GetCellText(1, 3), "");
  EXPECT_EQ(g->stored, (std::vector<std::pair<CCellID, std::string>>{{{1, 1}, ""}, {{1, 3}, ""}}));
  // Delete clears the selection the same way.
  g->stored.clear();
  grid->SetFocusCell(2, 1);
  grid->SelectRange(2, 1, 3, 1);
  grid->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_STREQ(grid->GetCellText(2, 1), "");
  EXPECT_STREQ(grid->GetCellText(3, 1), "");
  EXPECT_EQ(g->stored.size(), 2u);
  // Nothing selected: cut neither copies nor clears.
  PutClipboardText("kept");
  grid->SelectRange(-1, -1, -1, -1);
  grid->OnEditCut();
  EXPECT_EQ(ClipboardText(), "kept");
}

TEST_F(Clip, PasteIntoAnOpenEditBoxGoesToTheBox) {
  Grid();
  Pump();
  ::SetFocus(grid->m_hWnd);
  grid->SetFocusCell(1, 1);
  PutClipboardText("pasted");
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, VK_LBUTTON);
  Pump();
  HWND editor = grid->GetCell(1, 1)->GetEditor();
  ASSERT_NE(editor, nullptr);
  // With no cell selected, the paste can only show up in the open box, where it is added behind
  // the cell's text "1,1".
  grid->SelectRange(-1, -1, -1, -1);
  grid->OnEditPaste();
  EXPECT_STREQ(GetWindowTextString(editor), "1,1pasted");
  EXPECT_STREQ(grid->GetCellText(1, 1), "1,1");  // until the edit ends
}

// The states a menu item or button gets from the grid's update handlers.
struct RecordingCmdUI : CCmdUI {
  // Stays -1 if no handler calls Enable, so a command that nobody handles is not mistaken for a
  // disabled one.
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

TEST_F(Clip, EditCommandsAreEnabledByTheSelectionFocusAndClipboard) {
  Grid();
  // Sends one command id through the grid's own update handlers and returns what they decided.
  // Each call uses a new object, so no answer is left over from the one before.
  auto state = [&](UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(grid.get(), TRUE);
    return ui.enabled;
  };
  PutClipboardText("x");
  grid->SelectRange(-1, -1, -1, -1);
  grid->SetFocusCell(-1, -1);
  EXPECT_EQ(state(ID_EDIT_COPY), 0);
  EXPECT_EQ(state(ID_EDIT_CUT), 0);
  EXPECT_EQ(state(ID_EDIT_PASTE), 0);  // no focus cell
  EXPECT_EQ(state(ID_EDIT_SELECT_ALL), 1);
  grid->SetFocusCell(2, 2);
  grid->SelectRange(2, 2, 3, 3);
  EXPECT_EQ(state(ID_EDIT_COPY), 1);
  EXPECT_EQ(state(ID_EDIT_CUT), 1);
  EXPECT_EQ(state(ID_EDIT_PASTE), 1);
  grid->SetCellState(2, 2, grid->GetCellState(2, 2) | GVIS_READONLY);
  EXPECT_EQ(state(ID_EDIT_PASTE), 0);  // a read-only focus cell
  // Select all through the command: every cell, the focus stays.
  grid->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  // The fixed row 0 and column 0 stay out of the selection, so it starts at (1,1) and ends at the
  // last cell (4,3).
  EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(1, 1, 4, 3));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
}

}  // namespace
