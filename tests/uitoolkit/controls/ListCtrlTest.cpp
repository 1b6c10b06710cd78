/*
 * Drives a report list and its header with window messages and checks sorting, column widths, row
 * moves, hit testing and colours. The fixture creates a parent window, and MakeList puts a filled
 * list into it; mouse helpers then press and drag on the header at positions read from it. Sort
 * requests end in SortingList::SortList, which counts them, so a test can tell a repeated sort
 * from an ignored one. Tests that use the flat header call SubclassHeader before they reach for
 * it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Wnd.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/MenuScript.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/ListCtrl.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/WindowMap.h"

namespace {

// A list that sorts its rows by the text of the sorted column.
class SortingList : public CKTListCtrl {
 public:
  // The callback of SortItemsEx gets the rows' current indices rather than their item data, which
  // is why it can read the cell texts straight from the list. Descending order negates the
  // comparison.
  BOOL SortList(int column, BOOL ascending) override {
    ++sorts;
    struct Key {
      SortingList* list;
      int column;
      BOOL ascending;
    } key{this, column, ascending};
    return SortItemsEx(
        [](LPARAM a, LPARAM b, LPARAM data) -> int {
          auto* k = reinterpret_cast<Key*>(data);
          const CString ta = k->list->GetItemText(static_cast<int>(a), k->column);
          const CString tb = k->list->GetItemText(static_cast<int>(b), k->column);
          const int c = std::strcmp(ta.GetString(), tb.GetString());
          return k->ascending ? c : -c;
        },
        reinterpret_cast<DWORD_PTR>(&key));
  }
  int sorts = 0;
};

class ListCtrlTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    KTGlobalData();
    ASSERT_TRUE(m_parent.CreateEx(0, AfxWndClassName(), "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                                  nullptr, nullptr));
  }
  // Takes things down in reverse: the list, its parent, the messages they left, and the profile
  // base last.
  void TearDown() override {
    m_list.reset();
    if (m_parent.m_hWnd) m_parent.DestroyWindow();
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // Builds the list that a test works on. The reference is good until the next MakeList or
  // TearDown, as both replace the object behind it. At most four columns can be asked for, the
  // length of the two tables below. The checks are EXPECTs because a gtest ASSERT cannot be used
  // in a function that returns a value.
  SortingList& MakeList(DWORD extraStyle = 0, int rows = 0, int columns = 3) {
    m_list = std::make_unique<SortingList>();
    EXPECT_TRUE(m_list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | extraStyle, CRect(0, 0, 500, 300), &m_parent, 100));
    const int widths[] = {120, 80, 236, 60};
    const LPCTSTR texts[] = {"Command", "Keys", "Description", "Fourth"};
    EXPECT_TRUE(m_list->AddColumns(columns, widths, texts));
    for (int i = 0; i < rows; ++i) {
      char a[16], b[16];
      // Shuffles the first column without repeats as long as the row count shares no factor with
      // 7919. With 10000 rows, row 1 gets 07919 and row 2 gets 15838 % 10000 = 05838. The second
      // column counts down from the row count to 1. Padding to five digits makes text order the
      // same as number order, which the strcmp in SortList relies on.
      std::snprintf(a, sizeof a, "%05d", (i * 7919) % rows);
      std::snprintf(b, sizeof b, "%05d", rows - i);
      m_list->InsertItem(i, a);
      m_list->SetItemText(i, 1, b);
    }
    DrainToolkitMessages();
    return *m_list;
  }
  HWND Header() const { return reinterpret_cast<HWND>(m_list->SendMessage(LVM_GETHEADER)); }
  // Clicks the middle of a heading, well away from the dividers at its edges, where a press would
  // start a resize instead.
  void ClickHeading(int column) {
    RECT r;
    ::SendMessage(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessage(Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessage(Header(), WM_LBUTTONUP, 0, at);
  }
  // Grabs the divider at the column's right edge and moves it by dx, where a negative value
  // narrows the column. The rectangle is read afresh on each call, so a drag starts from the width
  // the last one left.
  void DragDivider(int column, int dx) {
    RECT r;
    ::SendMessage(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    ::SendMessage(Header(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right, 5));
    ::SendMessage(Header(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + dx, 5));
    ::SendMessage(Header(), WM_LBUTTONUP, 0, MAKELPARAM(r.right + dx, 5));
  }
  // Repaints the window at once and reads one pixel of its surface. The point is in client
  // coordinates while the surface covers the frame too, so the client offset is added. A window
  // without a surface gives CLR_INVALID.
  static COLORREF Pixel(HWND hwnd, int x, int y) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    QImage* s = WindowSurface(hwnd);
    const RECT off = GetClientOffsetRect(hwnd);
    return s ? PixelToColor(s->pixel(x + off.left, y + off.top)) : CLR_INVALID;
  }

  CWnd m_parent;
  std::unique_ptr<SortingList> m_list;
};

TEST_F(ListCtrlTest, TenThousandRowsSortByHeadingClicksThatToggleTheDirection) {
  SortingList& list = MakeList(0, 10000);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  list.GetFlatHeader().ShowSortArrow(TRUE);
  const struct {
    int column;
    const char* first;
    BOOL ascending;
  } clicks[] = {{0, "00000", TRUE}, {0, "09999", FALSE}, {0, "00000", TRUE}, {1, "00001", TRUE}, {1, "10000", FALSE}};
  for (const auto& c : clicks) {
    ClickHeading(c.column);
    EXPECT_EQ(list.GetSortColumn(), c.column);
    EXPECT_EQ(list.IsSortAscending(), c.ascending);
    EXPECT_STREQ(list.GetItemText(0, c.column).GetString(), c.first);
    // The arrow follows the sort.
    EXPECT_EQ(list.GetFlatHeader().GetSortColumn(), c.column);
    // The header gives its direction as 1 for ascending and 0 for descending.
    EXPECT_EQ(list.GetFlatHeader().GetSortDirection(), c.ascending ? 1 : 0);
  }
  EXPECT_EQ(list.sorts, 5);
}

TEST_F(ListCtrlTest, TheColumnMenuSortsOnlyWhatIsNotSortedThatWayAlready) {
  SortingList& list = MakeList(0, 50);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  // A right click on "Keys" is remembered; with the menu off none opens, so the test gives the commands.
  list.GetFlatHeader().EnableContextMenu(FALSE);
  RECT r;
  ::SendMessage(Header(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  ::SendMessage(Header(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 5, 5));
  ::SendMessage(Header(), WM_COMMAND, ID_KT_HEADER_SORTDESC, 0);
  // The command itself carries no column; it acts on the heading that was right-clicked, column 1.
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_FALSE(list.IsSortAscending());
  EXPECT_EQ(list.sorts, 1);
  EXPECT_STREQ(list.GetItemText(0, 1).GetString(), "00050");
  // The same again does nothing.
  ::SendMessage(Header(), WM_COMMAND, ID_KT_HEADER_SORTDESC, 0);
  EXPECT_EQ(list.sorts, 1);
  ::SendMessage(Header(), WM_COMMAND, ID_KT_HEADER_SORTASC, 0);
  // Ascending differs from the present order, so this request does sort.
  EXPECT_EQ(list.sorts, 2);
  EXPECT_TRUE(list.IsSortAscending());
  // Alignment of the clicked column.
  ::SendMessage(Header(), WM_COMMAND, ID_KT_HEADER_ALIGNRIGHT, 0);
  LVCOLUMN lvc;
  // Just the format is asked for; the mask in the checks then cuts it down to the alignment bits.
  lvc.mask = LVCF_FMT;
  list.GetColumn(1, &lvc);
  EXPECT_EQ(lvc.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  ::SendMessage(Header(), WM_COMMAND, ID_KT_HEADER_ALIGNCENTER, 0);
  list.GetColumn(1, &lvc);
  EXPECT_EQ(lvc.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
}

TEST_F(ListCtrlTest, TheColumnMenuIsACoolMenuWithItsImagesThatShowsTheColumnsSortAndSortsTheOtherWay) {
  SortingList& list = MakeList(0, 50);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  InstallMenuWindowHooks();
  ClickHeading(1);
  ClickHeading(1);  // "Keys" sorted descending
  ASSERT_FALSE(list.IsSortAscending());
  ContextMenuScript script;
  script.m_keys = {VK_DOWN, VK_RETURN};  // the first item, "Sort Ascending"
  script.HookWindow(Header());
  RECT r;
  ::SendMessage(Header(), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  ::SendMessage(Header(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 5, 5));
  DrainToolkitMessages();
  // The cool menu went with the call: the script's hook is the newest again.
  EXPECT_EQ(KTWindowMap().Lookup(Header()), &script);
  script.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(script.m_loops, 1);
  EXPECT_TRUE(script.m_coolMenuKnown) << "a cool menu drew the popup";
  // Two sorts, a separator and "Alignment".
  ASSERT_EQ(script.m_ids.size(), 4U);
  EXPECT_EQ(script.m_ids[0], ID_KT_HEADER_SORTASC);
  EXPECT_EQ(script.m_ids[1], ID_KT_HEADER_SORTDESC);
  for (size_t i = 0; i < script.m_ids.size(); ++i) EXPECT_TRUE(script.m_types[i] & MFT_OWNERDRAW) << i;
  // The two sorts have their images; the separator and "Alignment" none.
  EXPECT_GE(script.m_images[0], 0);
  EXPECT_GE(script.m_images[1], 0);
  EXPECT_LT(script.m_images[2], 0);
  EXPECT_LT(script.m_images[3], 0);
  // The column is sorted descending, and that is what the menu shows.
  EXPECT_FALSE(script.m_states[0] & MFS_CHECKED);
  EXPECT_TRUE(script.m_states[1] & MFS_CHECKED);
  // The choice reached the list through the header.
  EXPECT_EQ(list.GetSortColumn(), 1);
  EXPECT_TRUE(list.IsSortAscending());
  // Two heading clicks and the menu's choice.
  EXPECT_EQ(list.sorts, 3);
  EXPECT_STREQ(list.GetItemText(0, 1).GetString(), "00001");
}

TEST_F(ListCtrlTest, ANoSortHeaderListIgnoresHeadingClicks) {
  SortingList& list = MakeList(LVS_NOSORTHEADER, 20);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  ClickHeading(0);
  // A sort column of -1 means the list has not been sorted.
  EXPECT_EQ(list.GetSortColumn(), -1);
  EXPECT_EQ(list.sorts, 0);
}

TEST_F(ListCtrlTest, ColumnWidthsAreStoredEachFollowedByACommaAndRestored) {
  {
    SortingList& list = MakeList();
    // Setting the key restores the widths at once, replacing those given by AddColumns. Without
    // arguments it uses the "Settings" section and the "Column Info" entry read back below.
    list.SetColumnWidthsKey();
    // Nothing stored yet: every column restores to 0 (a missing field).
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    list.SetColumnWidth(0, 120);
    list.SetColumnWidth(1, 80);
    list.SetColumnWidth(2, 236);
    // The widths must be in the profile once the window is gone, because the next part reads them
    // from there.
    list.DestroyWindow();
  }
  CKTProfileStore store(HKEY_CURRENT_USER);
  EXPECT_STREQ(store.GetProfileString("Settings", "Column Info").GetString(), "120,80,236,");
  // One column more than was stored: the saved text has three fields, so the fourth column
  // restores to 0.
  SortingList& list = MakeList(0, 0, 4);
  list.SetColumnWidthsKey();
  const int expected[] = {120, 80, 236, 0};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(list.GetStoredColumnWidth(c), expected[c]);
    EXPECT_EQ(list.GetColumnWidth(c), expected[c]);
  }
  // A section and entry of the caller's.
  store.WriteProfileString("Grid", "Widths", "7,8");
  // The stored entry wins over the default given here. The default does not fill in missing fields
  // either: "7,8" has two, and column 2 gets 0 rather than 1.
  list.SetColumnWidthsKey("Grid", "Widths", "1,1,1,1,");
  EXPECT_EQ(list.GetColumnWidth(0), 7);
  EXPECT_EQ(list.GetColumnWidth(1), 8);
  EXPECT_EQ(list.GetColumnWidth(2), 0);
}

TEST_F(ListCtrlTest, FrozenColumnsAndTheMinimumWidthLimitDividerDrags) {
  SortingList& list = MakeList(0, 5, 4);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  CKTFlatHeaderCtrl& header = list.GetFlatHeader();
  header.FreezeColumn(0);
  header.SetMinColumnWidth(20);
  list.SetMinColumnWidth(20);
  // A frozen column keeps its 120 whichever way its divider is pulled.
  DragDivider(0, 40);
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  DragDivider(0, -40);
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  // 80 - 75 would leave 5, so the minimum of 20 takes over; the next drag starts from there and
  // reaches 50.
  DragDivider(1, -75);
  EXPECT_EQ(list.GetColumnWidth(1), 20);
  DragDivider(1, 30);
  EXPECT_EQ(list.GetColumnWidth(1), 50);
  header.ThawColumn(0);
  DragDivider(0, 10);
  EXPECT_EQ(list.GetColumnWidth(0), 130);
  EXPECT_EQ(header.GetFrozenColumnsWidth(), 0);
  header.FreezeColumn(3);
  // Column 3 is the one frozen column now, and its width is 60.
  EXPECT_EQ(header.GetFrozenColumnsWidth(), 60);
}

TEST_F(ListCtrlTest, DistributingAWidthSkipsFrozenColumnsAndRespectsTheMinimum) {
  const struct {
    int minimum;
    int expected;
  } cases[] = {{0, 100}, {99, 100}, {100, -1}, {150, -1}};
  for (const auto& c : cases) {
    SortingList& list = MakeList(0, 0, 4);
    ASSERT_TRUE(list.SubclassHeader(FALSE));
    CKTFlatHeaderCtrl& header = list.GetFlatHeader();
    header.FreezeColumn(2);
    header.SetMinColumnWidth(c.minimum);
    header.DistributeColumnWidth(300);
    const int before[] = {120, 80, 236, 60};
    for (int col = 0; col < 4; ++col) {
      const int want = col == 2 || c.expected < 0 ? before[col] : c.expected;
      EXPECT_EQ(list.GetColumnWidth(col), want) << "minimum " << c.minimum << " column " << col;
    }
    list.DestroyWindow();
  }
  // All frozen: nothing happens.
  SortingList& list = MakeList(0, 0, 2);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  list.GetFlatHeader().FreezeColumn(0);
  list.GetFlatHeader().FreezeColumn(1);
  list.GetFlatHeader().DistributeColumnWidth(300);
  EXPECT_EQ(list.GetColumnWidth(0), 120);
}

TEST_F(ListCtrlTest, LockedColumnSizingRefusesDragsAndDoubleClicks) {
  SortingList& list = MakeList(0, 3);
  // The header is not subclassed in this test, so the lock has to work through the list alone.
  list.LockColumnSizing(TRUE);
  DragDivider(0, 30);
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  // A double click on a divider normally fits the column to its content, which would change the
  // width as well.
  RECT r;
  ::SendMessage(Header(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  ::SendMessage(Header(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.right, 5));
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  list.LockColumnSizing(FALSE);
  DragDivider(0, 30);
  EXPECT_EQ(list.GetColumnWidth(0), 150);
}

TEST_F(ListCtrlTest, RowsCopyAndMoveAndHitTestFindsTheCell) {
  SortingList& list = MakeList(0, 0, 2);
  for (int i = 0; i < 4; ++i) {
    list.InsertItem(i, std::string(1, static_cast<char>('a' + i)).c_str());
    list.SetItemText(i, 1, std::to_string(i).c_str());
  }
  // A row cannot be copied onto itself, nor from an index below 0.
  EXPECT_FALSE(list.CopyRow(1, 1));
  EXPECT_FALSE(list.CopyRow(-1, 2));
  EXPECT_TRUE(list.CopyRow(3, 0));  // the source counted after the insertion
  EXPECT_STREQ(list.GetItemText(0, 0).GetString(), "d");
  EXPECT_STREQ(list.GetItemText(0, 1).GetString(), "3");
  EXPECT_EQ(list.GetItemCount(), 5);
  // The rows read d a b c d before this call. The target is counted with the moved row still in
  // place: "a" goes in front of the old row 4 and, once its old place closes up, ends at row 3.
  EXPECT_TRUE(list.MoveRow(1, 4));  // "a" moves below "c"
  std::string order;
  for (int i = 0; i < list.GetItemCount(); ++i) order += list.GetItemText(i, 0).GetString();
  EXPECT_EQ(order, "dbcad");
  EXPECT_TRUE(list.MoveRow(3, 0));
  order.clear();
  for (int i = 0; i < list.GetItemCount(); ++i) order += list.GetItemText(i, 0).GetString();
  EXPECT_EQ(order, "adbcd");
  RECT row;
  list.GetItemRect(2, &row, LVIR_BOUNDS);
  int column = -1;
  // Column 0 covers x from 0 to 120 and column 1 from 120 to 200, so 125 falls in the second. The
  // 450 tried below is past both columns and hits no row.
  EXPECT_EQ(list.HitTestEx(POINT{125, row.top + 2}, &column), 2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(list.HitTestEx(POINT{5, row.top + 2}, &column), 2);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(list.HitTestEx(POINT{450, row.top + 2}, &column), -1);
  // A new column without a width takes the last one's.
  EXPECT_EQ(list.AddColumn("Third"), 2);
  EXPECT_EQ(list.GetColumnWidth(2), 80);
  EXPECT_EQ(list.GetColumnCount(), 3);
}

TEST_F(ListCtrlTest, AutoSizeFitsTheWiderOfTextAndHeadingWithinTheLimits) {
  SortingList& list = MakeList(0, 0, 3);
  ASSERT_TRUE(list.SubclassHeader(FALSE));
  list.InsertItem(0, "a rather long row text in the first column");
  list.SetItemText(0, 1, "x");
  // An index of -1 fits the columns in one call; the checks below read two of them.
  list.AutoSizeColumn(-1);
  const int textWide = list.GetColumnWidth(0);
  const int headingWide = list.GetColumnWidth(1);  // "Keys" is wider than "x"
  EXPECT_GE(textWide, list.GetStringWidth("a rather long row text in the first column"));
  EXPECT_GE(headingWide, list.GetStringWidth("Keys") + 12);
  // The sort arrow takes room in the sorted column's heading.
  list.GetFlatHeader().ShowSortArrow(TRUE);
  // Marks column 1 as sorted without sorting any rows, so the extra 24 in its width come from the
  // arrow alone.
  list.SetSortImage(1, TRUE);
  list.AutoSizeColumn(1);
  EXPECT_EQ(list.GetColumnWidth(1), headingWide + 24);
  // The minimum width holds.
  list.SetMinColumnWidth(150);
  list.AutoSizeColumn(2);
  EXPECT_EQ(list.GetColumnWidth(2), 150);
}

TEST_F(ListCtrlTest, RowsThatAreNotSelectedTakeTheListsColours) {
  // This style keeps a selection visible in a list without the focus, and the test never gives the
  // list the focus.
  SortingList& list = MakeList(LVS_SHOWSELALWAYS, 3);
  list.SetListColors(RGB(200, 0, 0), RGB(0, 0, 120));
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  RECT r0, r1;
  list.GetItemRect(0, &r0, LVIR_BOUNDS);
  list.GetItemRect(1, &r1, LVIR_BOUNDS);
  // One pixel below the row's top edge the sample shows the background rather than the text. The
  // selected row is sampled in the same way and must differ.
  EXPECT_EQ(Pixel(list.m_hWnd, 60, r0.top + 1), RGB(0, 0, 120));
  EXPECT_NE(Pixel(list.m_hWnd, 3, r1.top + 1), RGB(0, 0, 120));
  // Below the rows: the background colour too.
  EXPECT_EQ(Pixel(list.m_hWnd, 300, 280), RGB(0, 0, 120));
}

TEST_F(ListCtrlTest, TheListTakesTheToolkitFontOnceTheLoopRuns) {
  SortingList& list = MakeList(0, 1);
  EXPECT_EQ(list.GetFont(), static_cast<HFONT>(ktAfxData->m_font));
  // TRUE gives the header the bold toolkit font, while the list itself keeps the regular one.
  list.SubclassHeader(TRUE);
  EXPECT_EQ(list.GetFlatHeader().GetFont(), static_cast<HFONT>(ktAfxData->m_fontBold));
  DrainToolkitMessages();
  // The header's deferred set-up clips the list's painting to what the header leaves.
  EXPECT_TRUE(list.GetStyle() & WS_CLIPCHILDREN);
}

}  // namespace
