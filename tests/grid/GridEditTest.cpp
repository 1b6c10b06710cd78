// The in-place editors' keys and the grid's handling of the end of an edit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "GridTestSupport.h"
#include "grid/InPlaceEdit.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/InPlaceList.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace {

class Edit : public GridTest {
 protected:
  CGridCtrl* Grid() {
    MakeGrid(5, 4, 1, 1, 200, 100, 40, 20);
    Pump();  // the host activates the new parent window
    ::SetFocus(grid->m_hWnd);
    grid->SetFocusCell(1, 1);
    return grid.get();
  }
  HWND Editor(int row, int col) {
    CGridCellBase* cell = grid->GetCell(row, col);
    return cell && cell->IsEditing() ? cell->GetEditor() : nullptr;
  }
  static CString Text(HWND h) { return GetWindowTextString(h); }
  static std::pair<int, int> Sel(HWND h) {
    DWORD from = 0, to = 0;
    ::SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {static_cast<int>(from), static_cast<int>(to)};
  }
  // A key pressed in a window as the user would: down (with its character) and up.
  // The releases go to the parent, which outlives an editor the key closes.
  void Press(HWND h, UINT vk, DWORD ch = 0, bool ctrl = false) {
    if (ctrl) PostInputMessage(h, WM_KEYDOWN, VK_CONTROL, 1, POINT{0, 0});
    PostInputMessage(h, WM_KEYDOWN, vk, 1, POINT{0, 0}, ch);
    Pump();
    PostInputMessage(::IsWindow(h) ? h : parent, WM_KEYUP, vk, 1, POINT{0, 0});
    Pump();
    if (ctrl) PostInputMessage(parent, WM_KEYUP, VK_CONTROL, 1, POINT{0, 0});
    Pump();
  }
  int Count(int code) const {
    int n = 0;
    for (const GridNotice& g : notices) n += g.message == WM_NOTIFY && g.code == code;
    return n;
  }
};

TEST_F(Edit, FirstCharacterSetsCaretSelectionAndText) {
  struct Case {
    UINT ch;
    std::pair<int, int> sel;  // after the first character is handled
    const char* text;
    bool exitOnArrows;
  };
  // Cell (1,1) reads "1,1".
  const Case cases[] = {
      {VK_LBUTTON, {3, 3}, "1,1", false}, {VK_RETURN, {3, 3}, "1,1", true},
      {VK_BACK, {2, 2}, "1,", true},      {VK_TAB, {0, 3}, "1,1", true},
      {VK_SPACE, {0, 3}, "1,1", true},    {VK_LEFT, {0, 3}, "1,1", true},
      {VK_NEXT, {0, 3}, "1,1", true},     {'x', {1, 1}, "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    Grid();
    grid->BeginCellEdit(1, 1, POINT{-1, -1}, c.ch);
    HWND ed = Editor(1, 1);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(::GetFocus(), ed);
    Pump();
    EXPECT_EQ(Sel(ed), c.sel);
    EXPECT_STREQ(Text(ed), c.text);
    auto* box = dynamic_cast<CInPlaceEdit*>(CWnd::FromHandlePermanent(ed));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ExitsOnArrows(), c.exitOnArrows);
    EXPECT_EQ(GetDlgCtrlID(ed), static_cast<int>(IDC_INPLACE_CONTROL));
    EXPECT_EQ(::SendMessage(ed, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    TearDown();
    SetUp();
  }
}

// Keys typed quickly after the one that opens the box may already be waiting
// when the box opens: the opening key is in the box at once, before them.
TEST_F(Edit, TheOpeningKeyIsInTheBoxBeforeAnyKeyAfterIt) {
  const struct {
    UINT opener;
    const char* text;
  } cases[] = {{'a', "a"}, {'7', "7"}, {VK_BACK, "1,"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    Grid();
    grid->BeginCellEdit(1, 1, POINT{-1, -1}, c.opener);
    HWND ed = Editor(1, 1);
    ASSERT_NE(ed, nullptr);
    char text[32] = {};
    ::GetWindowText(ed, text, sizeof text);
    EXPECT_STREQ(text, c.text) << "before the queue is pumped";
    ::PostMessage(ed, WM_CHAR, 'b', 0);
    Pump();
    ::GetWindowText(ed, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(c.text) + "b");
    TearDown();
    SetUp();
  }
}

TEST_F(Edit, KeysThatEndTheEdit) {
  struct Case {
    UINT opener;         // first character
    UINT message;        // the key gives a character (WM_CHAR) or only WM_KEYDOWN
    UINT key;
    bool ctrl;
    const char* stored;  // text of (1,1) afterwards
    CCellID focus;       // the grid's focus cell afterwards
    bool stillOpen;      // the box at (1,1) is still open
    bool nextOpen;       // an editor is open on the new focus cell
  };
  const Case cases[] = {
      {'x', WM_CHAR, VK_RETURN, false, "x", {1, 1}, false, false},
      {'x', WM_CHAR, VK_TAB, false, "x", {1, 2}, false, true},
      {'x', WM_CHAR, VK_ESCAPE, false, "1,1", {1, 1}, false, false},
      {'x', WM_KEYDOWN, VK_RIGHT, false, "x", {1, 2}, false, true},
      {'x', WM_KEYDOWN, VK_DOWN, false, "x", {2, 1}, false, true},
      {'x', WM_KEYDOWN, VK_NEXT, false, "x", {4, 1}, false, true},
      {VK_LBUTTON, WM_KEYDOWN, VK_RIGHT, false, "1,1", {1, 1}, true, false},
      {VK_LBUTTON, WM_KEYDOWN, VK_RIGHT, true, "1,1", {1, 2}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opener << " " << c.key << " " << c.ctrl);
    Grid();
    grid->BeginCellEdit(1, 1, POINT{-1, -1}, c.opener);
    Pump();
    HWND ed = Editor(1, 1);
    ASSERT_NE(ed, nullptr);
    notices.clear();
    Press(ed, c.key, c.message == WM_CHAR ? c.key : 0, c.ctrl);
    EXPECT_STREQ(grid->GetCellText(1, 1), c.stored);
    EXPECT_EQ(grid->GetFocusCell(), c.focus);
    EXPECT_EQ(Editor(1, 1) != nullptr, c.stillOpen);
    EXPECT_EQ(::IsWindow(ed) != FALSE, c.stillOpen);
    if (!c.stillOpen) {
      CCellID f = grid->GetFocusCell();
      EXPECT_EQ(Editor(f.row, f.col) != nullptr, c.nextOpen);
    }
    // The parent hears of a change only when the text changed.
    EXPECT_EQ(Count(GridNotifyEndEdit), std::strcmp(c.stored, "1,1") != 0 ? 1 : 0);
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

// The option cell's side of the list editor: the value it holds and each value handed to it.
struct OptionCell : CInPlaceListCell {
  int value = -1;
  std::vector<int> handed;
  int GetValue() const override { return value; }
  void SetValue(int v) override {
    handed.push_back(v);
    value = v;
  }
};

class List : public Edit {
 protected:
  CInPlaceList* Open(int cellValue, const char* text, UINT firstChar = VK_LBUTTON, int rowHeight = 0) {
    Grid();
    if (rowHeight > 0) {
      EXPECT_TRUE(grid->SetRowHeight(1, rowHeight));
    }
    cell.value = cellValue;
    cell.handed.clear();
    grid->SetCellText(1, 1, text);
    RECT r{};
    EXPECT_TRUE(grid->GetCellRect(1, 1, &r));
    auto* list = new CInPlaceList(grid.get(), r, CBS_DROPDOWN, IDC_INPLACE_CONTROL, 1, 1, 0, 0,
                                  {"Off", "On", "Toggle", "On again"}, text, {10, 20, 30, 20}, -1, &cell,
                                  firstChar);
    EXPECT_NE(list->m_hWnd, nullptr);
    hwnd = list->m_hWnd;
    return list;
  }
  int Selected() const { return static_cast<int>(::SendMessage(hwnd, CB_GETCURSEL, 0, 0)); }
  HWND Field() const { return ::GetDlgItem(hwnd, 1001); }
  OptionCell cell;
  HWND hwnd = nullptr;
};

TEST_F(List, PreselectsByValueElseByText) {
  struct Case {
    int value;
    const char* text;
    int selected;
    const char* field;
  };
  const Case cases[] = {
      {20, "Off", 3, "On again"},  // the value wins; the last option with it stays selected
      {30, "", 2, "Toggle"},       {-1, "tog", 2, "Toggle"},  // a prefix, without regard to case
      {-1, "On", 1, "On"},         {-1, "xyz", -1, "xyz"},    // no option: the text stays
      {99, "Off", 0, "Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CInPlaceList* list = Open(c.value, c.text);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_STREQ(GetWindowTextString(hwnd), c.field);
    EXPECT_TRUE(::SendMessage(hwnd, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(::GetFocus(), Field());
    EXPECT_EQ(&list->GetEditField(), CWnd::FromHandlePermanent(Field()));
    EXPECT_EQ(::SendMessage(hwnd, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    const int width = list->GetCorrectDropWidth();
    EXPECT_GT(width, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_LE(width, 200);
    TearDown();
    SetUp();
  }
}

// The closed field covers its cell exactly, whatever the row's height: it
// neither reaches into the next row of a short row nor leaves a strip of a
// tall one; the dropped list starts at the cell's bottom.
TEST_F(List, TheClosedFieldIsAsHighAsItsCell) {
  for (const int rowHeight : {15, 19, 27}) {
    SCOPED_TRACE(rowHeight);
    Open(-1, "On", VK_LBUTTON, rowHeight);
    RECT cell{};
    ASSERT_TRUE(grid->GetCellRect(1, 1, &cell));
    RECT field{};
    ::GetWindowRect(hwnd, &field);
    ::ScreenToClient(grid->m_hWnd, reinterpret_cast<POINT*>(&field.left));
    ::ScreenToClient(grid->m_hWnd, reinterpret_cast<POINT*>(&field.right));
    // The cell is the row less its grid line.
    EXPECT_EQ(cell.bottom - cell.top, rowHeight - 1);
    EXPECT_EQ(field.top, cell.top);
    EXPECT_EQ(field.bottom, cell.bottom);
    EXPECT_EQ(::SendMessage(hwnd, CB_GETHORIZONTALEXTENT, 0, 0), 0);
    RECT dropped{};
    ::SendMessage(hwnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT cellOnScreen = cell;
    ::ClientToScreen(grid->m_hWnd, reinterpret_cast<POINT*>(&cellOnScreen.left));
    ::ClientToScreen(grid->m_hWnd, reinterpret_cast<POINT*>(&cellOnScreen.right));
    EXPECT_EQ(dropped.top, cellOnScreen.top);
    // The field's text stays inside the field.
    RECT text{};
    ::GetWindowRect(Field(), &text);
    EXPECT_GE(text.top, cellOnScreen.top);
    EXPECT_LE(text.bottom, cellOnScreen.bottom);
    TearDown();
    SetUp();
  }
}

TEST_F(List, EndingKeysHandTheValueOnce) {
  struct Case {
    const char* name;
    UINT key;
    bool ctrl;
    std::vector<int> handed;  // values the cell received
    const char* stored;       // text of (1,1) afterwards
    CCellID focus;
  };
  // Opened on "On" (value 20), the user moves down to "Toggle" first.
  const Case cases[] = {
      {"enter keeps the choice", VK_RETURN, false, {30}, "Toggle", {1, 1}},
      {"tab keeps it and moves on", VK_TAB, false, {30}, "Toggle", {1, 2}},
      {"escape hands no value", VK_ESCAPE, false, {}, "On", {1, 1}},
      {"ctrl+down ends and moves", VK_DOWN, true, {30}, "Toggle", {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInPlaceList* list = Open(-1, "On");
    (void)list;
    Pump();
    Press(Field(), VK_DOWN);
    EXPECT_EQ(Selected(), 2);
    Press(Field(), c.key, 0, c.ctrl);
    EXPECT_EQ(cell.handed, c.handed);
    EXPECT_STREQ(grid->GetCellText(1, 1), c.stored);
    EXPECT_EQ(grid->GetFocusCell(), c.focus);
    EXPECT_FALSE(::IsWindow(hwnd));  // closed by the posted close
    TearDown();
    SetUp();
  }
}

TEST_F(List, LosingTheFocusEndsOnceAndASecondEndChangesNothing) {
  CInPlaceList* list = Open(10, "Off");
  notices.clear();
  ::SetFocus(grid->m_hWnd);  // a click elsewhere
  EXPECT_EQ(cell.handed, (std::vector<int>{10}));
  EXPECT_EQ(list->GetLastKey(), 0u);
  list->EndEdit();  // before the posted close arrives
  EXPECT_EQ(cell.handed, (std::vector<int>{10}));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 1));
  Pump();
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(List, TypingOpensWithTheCharacterInTheField) {
  Open(-1, "On", 'T');
  Pump();
  EXPECT_STREQ(GetWindowTextString(Field()), "T");
}

}  // namespace

namespace {

TEST_F(Edit, TypingWidensTheBoxUpToTheGridsEdge) {
  Grid();
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'a');
  Pump();
  HWND ed = Editor(1, 1);
  ASSERT_NE(ed, nullptr);
  auto width = [&] {
    RECT r;
    ::GetWindowRect(ed, &r);
    return r.right - r.left;
  };
  RECT cellRect{};
  grid->GetCellRect(1, 1, &cellRect);
  EXPECT_EQ(width(), cellRect.right - cellRect.left);  // the cell's width while the text fits
  for (const char* piece : {"bcdefgh", "ijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}) {
    int before = width();
    for (const char* p = piece; *p; ++p) ::SendMessage(ed, WM_CHAR, static_cast<WPARAM>(*p), 0);
    EXPECT_GE(width(), before);  // never shrinks
  }
  RECT cell{}, box{}, client{};
  grid->GetCellRect(1, 1, &cell);
  ::GetWindowRect(ed, &box);
  ::ScreenToClient(grid->m_hWnd, reinterpret_cast<POINT*>(&box.left));
  ::ScreenToClient(grid->m_hWnd, reinterpret_cast<POINT*>(&box.right));
  ::GetClientRect(grid->m_hWnd, &client);
  EXPECT_EQ(box.left, cell.left);
  EXPECT_EQ(box.right, client.right);  // stopped at the grid's right edge
}

TEST_F(Edit, AnOpenEditorClosesWithoutStoringWhenItsCellsGoAway) {
  struct Case {
    const char* name;
    std::function<void(CGridCtrl*)> change;
  };
  const Case cases[] = {
      {"delete the row", [](CGridCtrl* g) { g->DeleteRow(1); }},
      {"fewer rows", [](CGridCtrl* g) { g->SetRowCount(1); }},
      {"another cell type", [](CGridCtrl* g) { g->SetCellType(1, 1, RUNTIME_CLASS(CGridCell)); }},
      {"delete everything", [](CGridCtrl* g) { g->DeleteAllItems(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid();
    grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'z');
    Pump();
    HWND ed = Editor(1, 1);
    ASSERT_NE(ed, nullptr);
    notices.clear();
    c.change(grid.get());
    Pump();
    EXPECT_FALSE(::IsWindow(ed));
    EXPECT_EQ(Count(GridNotifyEndEdit), 0);
    if (grid->GetRowCount() > 1 && grid->GetColumnCount() > 1) {
      EXPECT_STRNE(grid->GetCellText(1, 1), "z");
    }
    TearDown();
    SetUp();
  }
  // A grid destroyed under an open list editor: the cell is not touched.
  OptionCell option;
  Grid();
  RECT r{};
  grid->GetCellRect(1, 1, &r);
  new CInPlaceList(grid.get(), r, CBS_DROPDOWN, IDC_INPLACE_CONTROL, 1, 1, 0, 0, {"a", "b"}, "a", {1, 2}, -1,
                   &option, VK_LBUTTON);
  grid.reset();
  Pump();
  EXPECT_TRUE(option.handed.empty());
}

}  // namespace

namespace {

TEST_F(Edit, AnOwnerMayCloseTheEditorWhileItHearsTheEndOfTheEdit) {
  // The owner deletes the edited row when it hears the edit end: the editor
  // goes inside its own end notice and must touch nothing of itself after it.
  for (UINT key : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_TAB)}) {
    SCOPED_TRACE(key);
    Grid();
    grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'q');
    Pump();
    HWND ed = Editor(1, 1);
    ASSERT_NE(ed, nullptr);
    onNotify = [this](int code) {
      if (code == GridNotifyEndEdit) grid->DeleteRow(1);
    };
    Press(ed, key, key);
    onNotify = nullptr;
    EXPECT_FALSE(::IsWindow(ed));
    EXPECT_EQ(grid->GetRowCount(), 4);
    TearDown();
    SetUp();
  }
}

TEST_F(Edit, TabInTheLastColumnMovesToTheNextRowAndOpensItsEditor) {
  Grid();
  grid->SetFocusCell(1, 3);
  grid->BeginCellEdit(1, 3, POINT{-1, -1}, 'q');
  Pump();
  HWND ed = Editor(1, 3);
  ASSERT_NE(ed, nullptr);
  Press(ed, VK_TAB, VK_TAB);
  EXPECT_STREQ(grid->GetCellText(1, 3), "q");
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
  EXPECT_NE(Editor(2, 1), nullptr);
}

}  // namespace

namespace {

// A grid whose owner puts each edited text in its own form, as the record
// grids do (a code rebuilt from the typed words).
class FormingGrid : public CGridCtrl {
 public:
  void OnCellEditEnd(int row, int col, LPCSTR text) override {
    CGridCtrl::OnCellEditEnd(row, col, text);
    if (col != 1) return;
    CString formed(text);
    formed.MakeUpper();
    SetCellText(row, col, formed);
  }
  void OnCellTextReplaced(int row, int col, LPCSTR text) override { OnCellEditEnd(row, col, text); }
};

class Shown : public Edit {
 protected:
  // The cell's picture as the window shows it now, without painting it again.
  std::vector<unsigned> Picture(int row, int col) {
    RECT r{};
    EXPECT_TRUE(grid->GetCellRect(row, col, &r));
    const RECT off = GetClientOffsetRect(grid->m_hWnd);
    const QImage* s = WindowSurface(grid->m_hWnd);
    std::vector<unsigned> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(s->pixel(x + off.left, y + off.top));
    return out;
  }
};

// After an edit the cell shows the text it ended with, in the form the cell
// (a bounded number) or the grid's owner gave it, and not what was typed.
TEST_F(Shown, AnEditedCellShowsItsTextAsTheEditLeftIt) {
  struct Case {
    const char* what;
    int col;           // 1: the owner forms the text; 2: a number cell of 0..255
    bool paste;        // typed into the editor, or pasted
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"typed, formed by the owner", 1, false, "abc", "ABC"},
      {"pasted, formed by the owner", 1, true, "abc", "ABC"},
      {"typed beyond the number's range", 2, false, "300", "255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGridOf<FormingGrid>(5, 4, 1, 1, 200, 100, 40, 20);
    Pump();
    ASSERT_TRUE(grid->SetCellType(1, 2, RUNTIME_CLASS(CGridCellSXNumeric)));
    auto* number = static_cast<CGridCellSXNumeric*>(grid->GetCell(1, 2));
    number->SetRange(0, 255);
    number->SetCellState(number->GetCellState() & ~GVIS_READONLY);
    number->SetValue(7);
    PaintNow(grid->m_hWnd);
    ::SetFocus(grid->m_hWnd);
    grid->SetFocusCell(1, c.col);
    if (c.paste) {
      grid->PasteFromClipboard(1, c.col, c.typed, FALSE);
    } else {
      grid->BeginCellEdit(1, c.col, POINT{-1, -1}, c.typed[0]);
      Pump();
      HWND ed = Editor(1, c.col);
      ASSERT_NE(ed, nullptr);
      ::SetWindowText(ed, c.typed);
      Press(ed, VK_RETURN, VK_RETURN);
      ASSERT_FALSE(::IsWindow(ed));
    }
    Pump();
    ASSERT_STREQ(grid->GetCellText(1, c.col), c.stored);
    const std::vector<unsigned> shown = Picture(1, c.col);
    PaintNow(grid->m_hWnd);
    EXPECT_EQ(shown, Picture(1, c.col)) << "the cell shows what a repaint would show";
    TearDown();
    SetUp();
  }
}

// A grid whose second column keeps at most eight bytes of text.
class LimitedGrid : public CGridCtrl {
 public:
  int CellTextLimit(int /*row*/, int col) const override { return col == 1 ? 8 : 0; }
};

// A cell keeps no more than its store does: typing stops at the limit, a
// text put in whole is cut there, never inside a character, and a cell
// without a limit takes it all. What the cell shows is what is kept.
TEST_F(Edit, ACellWithALimitTakesNoMoreThanItKeeps) {
  const CString marked = CString("\x81") + "0065E5";  // one character, seven bytes
  struct Case {
    const char* what;
    int col;
    bool paste;
    CString text;
    CString kept;
  };
  const Case cases[] = {
      {"typed to the limit", 1, false, "abcdefgh", "abcdefgh"},
      {"typed beyond the limit", 1, false, "abcdefghijkl", "abcdefgh"},
      {"pasted beyond the limit", 1, true, "abcdefghijkl", "abcdefgh"},
      {"pasted with a character across the limit", 1, true, "abc" + marked + "d", "abc"},
      {"pasted with a character within the limit", 1, true, "a" + marked + "bc", "a" + marked},
      {"typed into a cell without a limit", 2, false, "abcdefghijkl", "abcdefghijkl"},
      {"pasted into a cell without a limit", 2, true, "abcdefghijkl", "abcdefghijkl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeGridOf<LimitedGrid>(5, 4, 1, 1, 200, 100, 40, 20);
    Pump();
    ::SetFocus(grid->m_hWnd);
    grid->SetFocusCell(1, c.col);
    if (c.paste) {
      grid->PasteFromClipboard(1, c.col, c.text, FALSE);
    } else {
      grid->BeginCellEdit(1, c.col, POINT{-1, -1}, c.text[0]);
      Pump();
      HWND ed = Editor(1, c.col);
      ASSERT_NE(ed, nullptr);
      for (int i = 1; i < c.text.GetLength(); ++i)
        ::SendMessage(ed, WM_CHAR, static_cast<WPARAM>(c.text[i]), 0);
      EXPECT_EQ(Text(ed), c.kept) << "the editor shows what the cell will keep";
      Press(ed, VK_RETURN, VK_RETURN);
      ASSERT_FALSE(::IsWindow(ed));
    }
    Pump();
    EXPECT_EQ(CString(grid->GetCellText(1, c.col)), c.kept);
    TearDown();
    SetUp();
  }
}

}  // namespace
