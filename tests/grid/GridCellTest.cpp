// The default cells' measuring, the grid's font, and the plain cell's editing hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "GridTestSupport.h"

namespace {

class Cells : public GridTest {};

// Measures text independently of the cells, in a memory DC. The old font goes back before the DC
// is deleted, so the caller's font is no longer selected anywhere.
SIZE Extent(HFONT font, const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{0, 0};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s);
  SelectObject(dc, old);
  DeleteDC(dc);
  return s;
}

TEST_F(Cells, DefaultCellsMeasureThemselvesFromTheirFont) {
  CGridDefaultCell def;
  EXPECT_EQ(def.GetFormat(), 0x8824u);
  EXPECT_EQ(def.GetCellState() & GVIS_READONLY, GVIS_READONLY);
  // Neither setter has an effect on a default cell: the state stays exactly GVIS_READONLY, without
  // the selected bit, and the data stays 0.
  def.SetCellState(GVIS_SELECTED);
  def.SetData(5);
  EXPECT_EQ(def.GetCellState(), GVIS_READONLY);
  EXPECT_EQ(def.GetData(), 0);
  LOGFONT lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Arial");
  def.SetFont(&lf);
  SIZE space = Extent(def.GetFontObject(), " ");
  SIZE wide = Extent(def.GetFontObject(), " XXXXXXXXXXXX ");
  // The margin is the width of one space, and the width is that of twelve X with a space on either
  // side. The height is one and a half text heights in integer arithmetic, so 23 gives 34.
  EXPECT_EQ(def.GetMargin(), static_cast<UINT>(space.cx));
  EXPECT_EQ(def.GetWidth(), wide.cx);
  EXPECT_EQ(def.GetHeight(), wide.cy * 3 / 2);
  EXPECT_EQ(def.GetFont()->lfHeight, -20);
  def.SetFont(nullptr);  // nothing happens
  EXPECT_EQ(def.GetFont()->lfHeight, -20);
}

// The fonts are compared by lfHeight, because the cells need not hold the handle that was sent.
// WM_GETFONT answers with the font object of the default cell for ordinary cells.
TEST_F(Cells, TheGridFontGoesToTheFourDefaultCells) {
  MakeGrid(3, 3, 1, 1);
  LOGFONT lf{};
  lf.lfHeight = -18;
  std::strcpy(lf.lfFaceName, "Courier New");
  HFONT font = CreateFontIndirect(&lf);
  grid->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  for (BOOL fr : {FALSE, TRUE})
    for (BOOL fc : {FALSE, TRUE}) EXPECT_EQ(grid->GetDefaultCell(fr, fc)->GetFont()->lfHeight, -18);
  EXPECT_EQ(reinterpret_cast<HFONT>(grid->SendMessage(WM_GETFONT, 0, 0)),
            grid->GetDefaultCell(FALSE, FALSE)->GetFontObject());
  // Existing rows keep their size; new ones take the new default.
  EXPECT_EQ(grid->GetRowHeight(1), 20);
  grid->SetRowCount(4);
  EXPECT_EQ(grid->GetRowHeight(3), grid->GetDefaultCell(FALSE, FALSE)->GetHeight());
  DeleteObject(font);
}

TEST_F(Cells, InsertedRowsAreAsHighAsTheirHeading) {
  MakeGrid(2, 2, 1, 0);
  grid->GetDefaultCell(TRUE, FALSE)->SetHeight(33);
  int row = grid->InsertRow("Heading");
  EXPECT_EQ(grid->GetRowHeight(row), grid->GetCell(row, 0)->GetTextExtent("Heading").cy);
  // An empty heading gives nothing to measure, so the row takes the 33 set above on the default
  // cell of the fixed rows.
  row = grid->InsertRow("");
  EXPECT_EQ(grid->GetRowHeight(row), 33);
  EXPECT_TRUE(grid->GetCell(row, 0)->IsModified());
}

// A window standing in for an open editor: it counts the characters it gets.
int g_chars = 0;
LRESULT EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) ++g_chars;
  return DefWindowProc(hwnd, message, wParam, lParam);
}
// What OpenEditor hands out. Null lets a test count the attempts to open an editor without
// creating a window.
HWND g_editor = nullptr;
int g_opens = 0;
// Has the signature that SetGridEditBoxFactory takes. It ignores its arguments and returns the
// same window each time, so g_opens is what tells a second opening from a reuse.
HWND OpenEditor(CGridCtrl*, RECT, DWORD, UINT, int, int, const CString&, UINT) {
  ++g_opens;
  return g_editor;
}

TEST_F(Cells, StartEditOnAnEditingCellOnlyForwardsTheCharacter) {
  WNDCLASS wc;
  wc.lpfnWndProc = EditorProc;
  wc.lpszClassName = "GridTestEditor";
  RegisterClass(&wc);
  MakeGrid(3, 3, 1, 1);
  // The editor is a child of the grid's window, so the grid has to be made first.
  g_editor = CreateWindowEx(0, "GridTestEditor", "", WS_CHILD, 0, 0, 10, 10, grid->m_hWnd, nullptr, nullptr,
                            nullptr);
  SetGridEditBoxFactory(OpenEditor);
  g_opens = g_chars = 0;
  CGridCellBase* cell = grid->GetCell(1, 1);
  EXPECT_TRUE(cell->StartEdit(1, 1, RECT{}, POINT{}, IDC_INPLACE_CONTROL, 'a'));
  EXPECT_TRUE(cell->IsEditing());
  EXPECT_EQ(cell->GetEditor(), g_editor);
  // The second start finds the editor open: the factory is not called again, and the one WM_CHAR
  // counted is the forwarded 'b'. The first character went to the factory as an argument instead.
  EXPECT_TRUE(cell->StartEdit(1, 1, RECT{}, POINT{}, IDC_INPLACE_CONTROL, 'b'));
  EXPECT_EQ(g_opens, 1);
  EXPECT_EQ(g_chars, 1);
  cell->OnEditEnded();
  EXPECT_FALSE(cell->IsEditing());
  EXPECT_EQ(cell->GetEditor(), nullptr);
  // The factory is set by a free function and not through a grid, so it would stay installed for
  // later tests if it were not taken out here.
  SetGridEditBoxFactory(nullptr);
  // Without an editor installed nothing opens.
  EXPECT_FALSE(cell->StartEdit(1, 1, RECT{}, POINT{}, IDC_INPLACE_CONTROL, 'c'));
  EXPECT_FALSE(cell->IsEditing());
  DestroyWindow(g_editor);
}

TEST_F(Cells, BeginEditAsksTheParentFirst) {
  SetGridEditBoxFactory(OpenEditor);
  g_editor = nullptr;
  g_opens = 0;
  MakeGrid(3, 3, 1, 1);
  // With -1 the parent refuses: it gets the begin notice, and the factory is never reached. With 0
  // the same call gets through to OpenEditor.
  notifyResult = -1;
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'x');
  EXPECT_EQ(g_opens, 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, GridNotifyBeginEdit);
  notifyResult = 0;
  grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'x');
  EXPECT_EQ(g_opens, 1);
  grid->GetCell(1, 1)->OnEditEnded();
  SetGridEditBoxFactory(nullptr);
}

}  // namespace
