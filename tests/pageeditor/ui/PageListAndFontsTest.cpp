// The page picker and the font windows on the platform list view: the
// fixed targets and a device's pages in their sort order, the selection in
// both modes; the font list, the picker and the character table; and the
// font-management page: a font added, made the default, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageStat.h"
#include "pageeditor/ui/TPLCDFontCharListCtrl.h"
#include "pageeditor/ui/TPLCDFontCombo.h"
#include "pageeditor/ui/TPLCDFontListCtrl.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "pageeditor/ui/TPPageListCtrl.h"
#include "tests/pageeditor/PageBytes.h"
#include "tests/pageeditor/graphics/FontFixtures.h"
#include "tests/pageeditor/graphics/GraphicsFixtures.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using graphics_test::Bytes;
using graphics_test::MemoryProject;
using graphics_test::operator+;
using graphics_test::Text;

// The device that the fixtures put their files under. No test stores anything under kBox + 1, so
// that address serves as the device without pages.
constexpr int kCode = 207;
constexpr int kBox = 3;

// High byte first: Word(207) gives 00 CF. Bits above the low sixteen are dropped, so a value over
// 0xFFFF does not survive.
Bytes Word(int v) { return {BYTE(v >> 8), BYTE(v)}; }

// Builds a font list as the device stores it: the text FONTID, a word 1, the record count, then
// for each record its number, a word 1 and the file name. The name goes in without padding or a
// length, so it must be the full 12 characters or the records after it would shift.
Bytes FontList(const std::vector<std::pair<int, const char*>>& records) {
  Bytes b = Text("FONTID") + Word(1) + Word(static_cast<int>(records.size()));
  for (const auto& [number, name] : records) b = b + Word(number) + Word(1) + Text(name);
  return b;
}

// A page file that holds the page record alone, without widgets, which is enough for the picker to
// read a title.
pagebytes::Bytes PageWithTitle(const std::string& title) {
  pagebytes::Head h;
  h.tag = "<page>";
  h.id = 0;
  h.style = 0;
  return pagebytes::V1Record(h, "", title, 0, pagebytes::Bytes(32, 0));
}

// Reads the rows from top to bottom as they stand now, so the result also shows the current sort
// order. Call it again after each sort or fill.
std::vector<std::string> Column(const CListCtrl& list, int column) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(list.GetItemCount()));
  for (int row = 0; row < list.GetItemCount(); ++row) out.emplace_back(list.GetItemText(row, column).GetString());
  return out;
}

// The page codes kept as item data, in row order. They tell rows apart that show no number, such
// as the fixed targets.
std::vector<int> Codes(const CListCtrl& list) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(list.GetItemCount()));
  for (int row = 0; row < list.GetItemCount(); ++row) out.push_back(static_cast<int>(list.GetItemData(row)));
  return out;
}

class UiWithProject : public ::testing::Test {
 protected:
  // A fixture that overrides this calls it first, before it makes its own windows.
  void SetUp() override { EnsureUiHost(); }
  // Declared before the scope, which takes its address: members go in reverse order, so the scope
  // ends while the project still exists.
  MemoryProject project;
  CPanelProjectScope scope{&project};
  TestParent parent{500, 400};
};

// ---- Page picker --------------------------------------------------------------

class PagePicker : public UiWithProject {
 protected:
  // The pages go in out of order, and one has a name without a number, so that a correct order in
  // the list can only come from sorting.
  void SetUp() override {
    UiWithProject::SetUp();
    for (const char* name : {"PAGE0012PAG_", "PAGE0002PAG_", "MENU____PAG_", "PAGE0001PAG_"})
      ASSERT_NE(project.Put(kCode, kBox, name, PageWithTitle(std::string("Title of ") + name)), nullptr);
    // A file of another kind on the same device. The row counts in the tests hold only if the
    // picker leaves it out.
    project.Put(kCode, kBox, "ARROW___BMP_", {0, 1});
    // The id 200 is the one that the heading-click test puts in its notification.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            RECT{10, 10, 410, 300}, &parent, 200));
  }
  CTPPageListCtrl list;
};

TEST_F(PagePicker, ListsPagesByNumberThenTheScreensThenStartAndNone) {
  list.FillList(kCode, kBox, CTPPageListCtrl::kAllTargets);
  // 22 fixed targets and the four pages put by SetUp.
  ASSERT_EQ(list.GetItemCount(), 22 + 4);
  const std::vector<int> codes = Codes(list);
  // The unnumbered page has code 0, which sorts as the start page.
  const std::vector<int> head = {1, 2, 12, 0xFFEB, 0xFFEC};
  // By number, not by text: 12 follows 2. The first fixed screens come right after the last
  // numbered page.
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5), head);
  EXPECT_EQ(codes[codes.size() - 4], 0xFFFE);  // Previous Page
  EXPECT_EQ(codes[codes.size() - 1], 0xFFFF);  // No Page Selected last
  // Code 0 does not sort by its value: both rows that have it stand between 0xFFFE and 0xFFFF.
  // Which of the two comes first is left open, so only the codes are checked here, and the page is
  // looked up by name further down.
  EXPECT_EQ(codes[codes.size() - 2], 0);
  EXPECT_EQ(codes[codes.size() - 3], 0);
  const auto numbers = Column(list, 0), names = Column(list, 1), titles = Column(list, 2);
  EXPECT_EQ(numbers[0], "#1");
  EXPECT_EQ(names[0], "PAGE0001PAG_");
  EXPECT_EQ(titles[0], "Title of PAGE0001PAG_");
  // Row 3 is the first fixed target (0xFFEB), which has a name but neither a number nor a title.
  EXPECT_EQ(numbers[3], "");
  EXPECT_EQ(names[3], "DMX Scene Edit");
  EXPECT_EQ(titles[3], "");
  // Every fixed target is there once, with its name.
  for (const auto& target : CTPPageListCtrl::kFixedTargets) {
    // Counts the matches rather than stopping at the first, so that a target listed twice fails as
    // well as one left out.
    int seen = 0;
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (names[static_cast<size_t>(row)] == target.name) {
        ++seen;
        EXPECT_EQ(codes[static_cast<size_t>(row)], target.code) << target.name;
      }
    EXPECT_EQ(seen, 1) << target.name;
  }
  // The unparsable name: no number, code 0.
  int menu = -1;
  for (int row = 0; row < list.GetItemCount(); ++row)
    if (names[static_cast<size_t>(row)] == "MENU____PAG_") menu = row;
  // Stops here if the row was not found, since -1 cast to size_t would index far outside the
  // columns.
  ASSERT_GE(menu, 0);
  EXPECT_EQ(numbers[static_cast<size_t>(menu)], "");
  EXPECT_EQ(codes[static_cast<size_t>(menu)], 0);
  // The free page number the new-page command gets.
  EXPECT_EQ(CTPPageStat().FindFreePageNumber(kCode, kBox), 3);
}

// Every name, title and heading shows whole, in a list as wide as the LCD
// settings' start page has it and in a wider one, and the columns reach the
// list's right edge.
TEST_F(PagePicker, ColumnsShowTheirNamesAndHeadingsWhole) {
  // A longer number and title than SetUp's, so that the columns have to make room for them.
  ASSERT_NE(project.Put(kCode, kBox, "PAGE9999PAG_", PageWithTitle("Conference room, north wing")), nullptr);
  for (const int width : {279, 400}) {
    for (const int mode : {CTPPageListCtrl::kAllTargets, CTPPageListCtrl::kUtilsOnly}) {
      CTPPageListCtrl picker;
      ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | WS_BORDER,
                                RECT{10, 10, 10 + width, 200}, &parent, 201));
      picker.FillList(kCode, kBox, mode);
      RECT client{};
      // The client width, not the width asked for, since the border takes its share of the latter.
      picker.GetClientRect(&client);
      int total = 0;
      for (int column = 0; column < 3; ++column) {
        const int shown = picker.GetColumnWidth(column);
        total += shown;
        char heading[64] = {};
        LVCOLUMN info{};
        info.mask = LVCF_TEXT;
        info.pszText = heading;
        info.cchTextMax = sizeof heading;
        ASSERT_TRUE(picker.GetColumn(column, &info));
        // Text has to fit with 12 pixels to spare, not just barely; the cells below are held to
        // the same margin.
        EXPECT_LE(picker.GetStringWidth(heading) + 12, shown) << width << " heading " << heading;
        for (const std::string& text : Column(picker, column))
          EXPECT_LE(picker.GetStringWidth(text.c_str()) + 12, shown) << width << " column " << column << ": " << text;
      }
      // One-sided on purpose: columns with long texts may run past the right edge, but they may
      // not stop short of it.
      EXPECT_GE(total, client.right - client.left) << width;
      picker.DestroyWindow();
    }
  }
}

// SortColumn reverses the order when the column is the one already sorted by, and starts ascending
// on a different one. The selection is checked by page code, since the row it sits on changes with
// each sort.
TEST_F(PagePicker, SortingAColumnAgainReversesItAndKeepsTheSelection) {
  list.FillList(kCode, kBox, CTPPageListCtrl::kAllTargets);
  const std::vector<int> first = Codes(list);
  ASSERT_TRUE(list.SelectPage(0xFFF7));  // Clock
  list.SortColumn(0);  // the fill sorted ascending, so this is descending
  std::vector<int> reversed = Codes(list);
  // Equal codes (0) may come in either order; compare the keys.
  std::vector<int> expected(first.rbegin(), first.rend());
  // A plain mirror image of the first order is expected; rows with code 0 are equal here, so a
  // swap between them does not show.
  EXPECT_EQ(reversed, expected);
  int code = -1;
  ASSERT_TRUE(list.GetSelectedPage(&code));
  EXPECT_EQ(code, 0xFFF7);
  // A third sort by the same column, counting the fill's own, brings back the ascending order.
  list.SortColumn(0);
  EXPECT_EQ(Codes(list), first);
  // The name column, byte by byte: capitals before small letters, "#" pages by name.
  list.SortColumn(1);
  const auto names = Column(list, 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names.front();
  list.SortColumn(1);
  const auto back = Column(list, 1);
  // Sorted when read backwards, which means descending.
  EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend()));
  ASSERT_TRUE(list.GetSelectedPage(&code));
  EXPECT_EQ(code, 0xFFF7);
}

TEST_F(PagePicker, UtilsOnlyModeAndSelection) {
  list.FillList(kCode, kBox, CTPPageListCtrl::kUtilsOnly);
  // One fixed row, "Utils", and the four pages.
  ASSERT_EQ(list.GetItemCount(), 1 + 4);
  int code = -1;
  EXPECT_TRUE(list.SelectUtilsPage());
  ASSERT_TRUE(list.GetSelectedPage(&code));
  EXPECT_EQ(code, 0xFFFF);  // "Utils" reads as no page in this mode
  EXPECT_FALSE(list.SelectPage(0xFFF7));  // no Clock here
  // The argument is a page code, not a row: the list has five rows, yet 12 is found.
  EXPECT_TRUE(list.SelectPage(12));
  ASSERT_TRUE(list.GetSelectedPage(&code));
  EXPECT_EQ(code, 12);
}

TEST_F(PagePicker, ADeviceWithoutPagesShowsTheFixedTargets) {
  list.FillList(kCode, kBox + 1, CTPPageListCtrl::kAllTargets);
  EXPECT_EQ(list.GetItemCount(), 22);
  EXPECT_EQ(CTPPageStat().FindFreePageNumber(kCode, kBox + 1), 1);
  int code = -1;
  // Clears every row, so the refusal below does not depend on what the fill selected.
  for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemState(row, 0, LVIS_SELECTED);
  EXPECT_FALSE(list.GetSelectedPage(&code));
}

// The click is played as the notification that a list view sends to its parent, so this also
// covers the way from the parent back to the list.
TEST_F(PagePicker, AHeadingClickSorts) {
  list.FillList(kCode, kBox, CTPPageListCtrl::kAllTargets);
  const std::vector<int> first = Codes(list);
  NMLISTVIEW click;
  click.hdr.hwndFrom = list.m_hWnd;
  click.hdr.idFrom = 200;
  click.hdr.code = LVN_COLUMNCLICK;
  // A heading belongs to no row, hence -1; the column is in iSubItem.
  click.iItem = -1;
  click.iSubItem = 0;
  // Sent, not posted, so the sort is done on return. The fill had sorted column 0 ascending, so
  // one click reverses it.
  parent.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(Codes(list), std::vector<int>(first.rbegin(), first.rend()));
}

// ---- Fonts ----------------------------------------------------------------------

class Fonts : public UiWithProject {
 protected:
  // Two font files, but the list names only the fixed one, as number 2. That leaves a font for the
  // tests to add and number 1 free for the default.
  void SetUp() override {
    UiWithProject::SetUp();
    project.Put(kCode, kBox, "FIXEDFNTFNT_", graphics_test::FixedFont());
    project.Put(kCode, kBox, "PROPFONTFNT_", graphics_test::ProportionalFont());
    ASSERT_NE(project.Put(kCode, kBox, "FONTENUMFID_", FontList({{2, "FIXEDFNTFNT_"}})), nullptr);
  }
  // The stored bytes themselves, so that a comparison catches a change that the list windows would
  // not show.
  Bytes ListBytes() { return project.DataOf(kCode, kBox, "FONTENUMFID_"); }
};

TEST_F(Fonts, AddAFontMakeItTheDefaultAndSeeItsCharacters) {
  CTPLCDFontListCtrl fonts;
  ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{10, 10, 250, 200}, &parent, 300));
  fonts.FillFonts(kCode, kBox);
  EXPECT_EQ(Column(fonts, 0), (std::vector<std::string>{"2"}));
  EXPECT_EQ(fonts.GetSelectedFont(), 2);

  // Added: the next number, shown once the list is filled again.
  CTPLCDFontEnum list;
  int number = 0;
  ASSERT_TRUE(list.AddFont(kCode, kBox, &number, 1, "PROPFONTFNT_"));
  // One above the highest number in the list, which was 2.
  EXPECT_EQ(number, 3);
  fonts.FillFonts(kCode, kBox);
  EXPECT_EQ(Column(fonts, 0), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(Column(fonts, 1), (std::vector<std::string>{"FIXEDFNTFNT_", "PROPFONTFNT_"}));

  // Made the default: a record numbered 1 with its name.
  ASSERT_TRUE(list.ReadAndSetDefaultFont(kCode, kBox, 3));
  fonts.FillFonts(kCode, kBox);
  // The default is an extra record at the end: font 3 keeps its own, and the rows follow the order
  // of the records, not their numbers.
  EXPECT_EQ(Column(fonts, 0), (std::vector<std::string>{"2", "3", "1"}));
  EXPECT_EQ(Column(fonts, 1).back(), "PROPFONTFNT_");

  // The picker shows the same records.
  CTPLCDFontCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{260, 10, 400, 200}, &parent, 301));
  combo.FillFonts(kCode, kBox);
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.GetSelectedFont(), 2);
  // SelectFont takes a font number and returns its row: font 1 is the third record, so row 2. An
  // unknown number gives -1 and leaves the selection alone, as the last two checks show.
  EXPECT_EQ(combo.SelectFont(1), 2);
  EXPECT_EQ(combo.GetSelectedFont(), 1);
  EXPECT_EQ(combo.SelectFont(9), -1);
  EXPECT_EQ(combo.GetSelectedFont(), 1);

  // The default font's characters.
  CTPLCDFontCharListCtrl chars;
  ASSERT_TRUE(chars.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{10, 210, 250, 390}, &parent, 302));
  CFFile* file = nullptr;
  CTPLCDFontEnum reader;
  ASSERT_TRUE(reader.ReadForDevice(kCode, kBox));
  // Number 1 leads to the file named in the default record, here the proportional font. The list
  // has to be read for the device first.
  ASSERT_TRUE(reader.GetFontFile(&file, 1));
  chars.LoadFont(file);
  // Code 201's glyph lies past the end of the fixture file: the font does not have it.
  EXPECT_EQ(Column(chars, 1), (std::vector<std::string>{"77", "78", "199", "200"}));
  // The same codes in hexadecimal: 77 is 4d and 200 is c8.
  EXPECT_EQ(Column(chars, 2), (std::vector<std::string>{"4d", "4e", "c7", "c8"}));
  EXPECT_EQ(Column(chars, 0)[0], "M");  // a proportional font shows the character itself
  EXPECT_EQ(chars.GetSelectedChar(), 'M');
}

TEST_F(Fonts, FixedFontsShowGlyphPicturesAndTheHintFollowsTheSelection) {
  constexpr int kHint = 310;
  CWnd hint;
  ASSERT_TRUE(hint.CreateEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, RECT{260, 210, 400, 300}, &parent, kHint));
  CTPLCDFontCharListCtrl chars;
  ASSERT_TRUE(chars.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, RECT{10, 210, 250, 390}, &parent, 302));
  // The table is given only the id, so the hint is made under the same parent, where it can be
  // found.
  chars.SetHintCtrlId(kHint);
  CTPLCDFontEnum reader;
  CFFile* file = nullptr;
  ASSERT_TRUE(reader.ReadForDevice(kCode, kBox));
  ASSERT_TRUE(reader.GetFontFile(&file, 2));
  chars.LoadFont(file);
  EXPECT_EQ(Column(chars, 1), (std::vector<std::string>{"65", "66", "200"}));
  EXPECT_EQ(Column(chars, 0), (std::vector<std::string>{"", "", ""}));  // pictures, no text
  EXPECT_NE(chars.GetImageList(LVSIL_SMALL), nullptr);
  // The code is padded to four digits, 65 to 0065. The first row is already selected after the
  // load.
  EXPECT_STREQ(hint.GetWindowText(), "Double click list\nto enter character\n\nAlt+0065");
  // The new row is selected before the old one is cleared, so the late clearing of row 0 must not
  // wipe the hint for 200.
  chars.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  chars.SetItemState(0, 0, LVIS_SELECTED);
  EXPECT_STREQ(hint.GetWindowText(), "Double click list\nto enter character\n\nAlt+0200");
  chars.SetItemState(2, 0, LVIS_SELECTED);
  EXPECT_EQ(chars.GetSelectedChar(), -1);
  // With nothing selected, the Alt line goes and the general advice stays.
  EXPECT_STREQ(hint.GetWindowText(), "Double click list\nto enter character");
  // The glyph pictures stay the font's: destroying the table leaves them.
  const CGlyphImageList* images = chars.Font().GetImageList();
  ASSERT_NE(images, nullptr);
  // Only the window is destroyed. The chars object and the font in it live on, so the pointer
  // taken above can still be read.
  chars.DestroyWindow();
  EXPECT_EQ(images->GetImageCount(), 3);
  // A file that is no font leaves the table empty.
  CTPLCDFontCharListCtrl empty;
  ASSERT_TRUE(empty.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 210, 250, 390}, &parent, 303));
  empty.LoadFont(nullptr);
  EXPECT_EQ(empty.GetItemCount(), 0);
}

TEST_F(Fonts, RefusalsLeaveTheListUnchanged) {
  const Bytes before = ListBytes();
  CTPLCDFontEnum list;
  int number = 0;
  EXPECT_FALSE(list.AddFont(kCode, kBox, &number, 1, "SHORT_FNT_"));  // not 12 characters
  EXPECT_FALSE(list.ReadAndSetDefaultFont(kCode, kBox, 7));           // no such font
  EXPECT_EQ(ListBytes(), before);

  CTPLCDFontSh sheet("Font Management");
  // Each pair has one value just outside its range: code 0 or 256, box -1 or 0x10000.
  for (const auto& [code, box] : std::vector<std::pair<int, int>>{{0, 1}, {256, 1}, {1, -1}, {1, 0x10000}})
    EXPECT_FALSE(sheet.SetDevice(code, box)) << code << "," << box;
  int code = -1, box = -1;
  // None of the refused calls may have left a device behind, so there is still none to get.
  EXPECT_FALSE(sheet.GetDevice(&code, &box));
  EXPECT_TRUE(sheet.SetDevice(kCode, kBox));
  // A refusal after a good call keeps the device set before, as the checks below confirm.
  EXPECT_FALSE(sheet.SetDevice(0, 5));
  ASSERT_TRUE(sheet.GetDevice(&code, &box));
  EXPECT_EQ(code, kCode);
  EXPECT_EQ(box, kBox);
}

}  // namespace

namespace {

// The running sheet, driven one step per idle turn of its modal loop.
class SheetScript {
 public:
  // Make it before the modal call and keep it until that returns: the hook holds a pointer to this
  // object.
  explicit SheetScript(std::vector<std::function<void(CWnd*)>> steps) : m_steps(std::move(steps)) {
    m_previous = SetModalIdleHook([this](CWnd* sheet) {
      if (m_next < m_steps.size()) {
        // The index moves on before the step runs, so an idle turn that comes while the step is
        // still busy would not start the same step again.
        m_steps[m_next++](sheet);
        return;
      }
      ADD_FAILURE() << "the sheet is still open with no step left";
      // Closes the sheet after the failure is noted; otherwise its modal loop would go on and the
      // test would hang.
      sheet->PostMessage(WM_COMMAND, IDCANCEL);
    });
  }
  // Puts back the hook found at construction, so that no later modal loop calls into a destroyed
  // script.
  ~SheetScript() { SetModalIdleHook(std::move(m_previous)); }
  size_t Done() const { return m_next; }

 private:
  std::vector<std::function<void(CWnd*)>> m_steps;
  size_t m_next = 0;
  ModalIdleHook m_previous;
};

TEST_F(Fonts, TheSheetRebuildsTheListOnlyWhenTheUserAgrees) {
  // The list as its device holds it; changed later, the question names it.
  int index = -1;
  CFFiles* files = project.GetDeviceFiles(kCode, kBox);
  ASSERT_TRUE(files && files->FindByName("FONTENUMFID_", &index));
  CFFile* list = files->GetFile(index);
  // Takes the present bytes as what the device holds. Without it there would be nothing for the
  // later edit to differ from.
  list->SetDeviceBaseline();
  const Bytes before = ListBytes();
  Bytes edited = before;
  // One bit in the last byte: the size stays the same, so only the content marks the list as
  // changed.
  edited.back() ^= 0x01;
  ScriptedMessageBox boxes;
  // Used up in order, one for each of the three clicks on the create button.
  boxes.Answer({IDCANCEL, IDCANCEL, IDOK});
  CTPLCDFontSh sheet("Font Management");
  ASSERT_TRUE(sheet.SetDevice(kCode, kBox));
  CTPLCDFontPgEnum& page = sheet.EnumPage();
  // Sent directly, so it returns only after the box has been answered and the command is done; the
  // checks can follow at once.
  auto click = [&page](UINT id) { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  SheetScript script({
      [&](CWnd*) {
        EXPECT_EQ(Column(page.List(), 0), (std::vector<std::string>{"2"}));
        click(IDC_CREATE_ENUM_FILE);  // answered Cancel
        EXPECT_EQ(ListBytes(), before);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_STREQ(boxes.Shown()[0].text, "File already exists\r\nOverwrite?");
        // The second button, Cancel, is the default, so a bare Enter does not overwrite.
        EXPECT_EQ(boxes.Shown()[0].type, MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2);
        ASSERT_TRUE(list->SetData(edited.data(), static_cast<DWORD>(edited.size())));
        click(IDC_CREATE_ENUM_FILE);  // answered Cancel: the changed list stays
        EXPECT_EQ(ListBytes(), edited);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        const std::string text = boxes.Shown()[1].text.str();
        // rfind with position 0 tests for a prefix. The device's name, which comes between this
        // part and the next, is not checked.
        EXPECT_EQ(text.rfind("File already exists\r\nOverwrite?\r\n\r\n1 file in the project has changes that are not "
                             "on ", 0), 0u) << text;
        EXPECT_NE(text.find(":\r\nFONTENUMFID_\r\n\r\nOverwriting it loses the changes."), std::string::npos) << text;
      },
      [&](CWnd*) {
        click(IDC_CREATE_ENUM_FILE);  // answered OK: one record per font file
        // Rebuilt from the font files, so the unlisted one now appears too. Numbering starts at 2
        // and leaves 1 for the default.
        EXPECT_EQ(Column(page.List(), 0), (std::vector<std::string>{"2", "3"}));
        EXPECT_EQ(Column(page.List(), 1), (std::vector<std::string>{"FIXEDFNTFNT_", "PROPFONTFNT_"}));
      },
      [&](CWnd*) {
        // The default-font command takes the selected row.
        page.List().SetItemState(0, 0, LVIS_SELECTED);
        // Row 1 is font 3, so the new default record carries that font's name.
        page.List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        page.SendMessage(WM_COMMAND, ID_FONT_MAKE_DEFAULT, 0);
        EXPECT_EQ(Column(page.List(), 0), (std::vector<std::string>{"2", "3", "1"}));
        EXPECT_EQ(Column(page.List(), 1).back(), "PROPFONTFNT_");
      },
      [&](CWnd* running) { running->PostMessage(WM_COMMAND, IDOK); },
  });
  sheet.DoModal();
  // All four steps ran, so the sheet did not close early and skip the checks in the later ones.
  EXPECT_EQ(script.Done(), 4u);
}

TEST_F(Fonts, ManagementOpensForTheFilesDevice) {
  CFFiles* files = project.GetDeviceFiles(kCode, kBox);
  ASSERT_NE(files, nullptr);
  // Filled in by the step while the sheet is open, since its windows are gone once ManageFonts
  // returns.
  CString caption;
  int rows = -1;
  SheetScript script({[&](CWnd* sheet) {
    caption = sheet->GetWindowText();
    // The page's list, wherever the sheet put it.
    HWND list = nullptr;
    // Goes through the children of children too, so the list is found inside its page. The
    // callback captures nothing, so the result travels through the LPARAM.
    EnumChildWindows(
        sheet->m_hWnd,
        [](HWND child, LPARAM found) -> BOOL {
          // TRUE goes on to the next window; FALSE, once the list is found, ends the search.
          if (GetDlgCtrlID(child) != static_cast<int>(IDC_FONT_LIST)) return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&list));
    // Stays -1 if no list was found, which the row check below then reports.
    rows = list ? static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
    sheet->PostMessage(WM_COMMAND, IDCANCEL);
  }});
  // Any file of the device will do: the sheet takes the device from it, not the font.
  CTPLCDFontSet::ManageFonts(files->GetFile(0));
  EXPECT_STREQ(caption, "Font Management");
  // The single record that SetUp wrote; the font file not in the list does not count.
  EXPECT_EQ(rows, 1);
}

}  // namespace
