// The list view, its header and the trackbar: geometry and selection rules as
// tables without a window, then the controls driven by messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/controls/ListViewInternal.h"
#include "platform/gdi/SystemTables.h"

namespace {

using namespace controls::listview;

// ---- Tables without a window ---------------------------------------------------

// Three columns 100, 60 and 80 wide under a 20-pixel header; rows of 16; check boxes and icons.
Geometry Report(int top = 0, int scrollX = 0) {
  Geometry g;
  g.headerHeight = 20;
  g.rowHeight = 16;
  g.top = top;
  g.scrollX = scrollX;
  g.clientWidth = 200;
  // The height leaves 88 pixels below the header, and 88 / 16 gives 5 whole rows with 8 pixels
  // over. The paging and scrolling expectations count the whole rows, while the partly shown sixth
  // row still covers client area.
  g.clientHeight = 20 + 16 * 5 + 8;  // five whole rows and a part
  g.count = 50;
  // Each entry is a column index, its left edge in client coordinates and its width. The left
  // edges already have scrollX taken off, so a scroll of 50 puts column 1 at 50. Together the
  // columns are 240 wide in a client of 200, so there is something to scroll to sideways.
  g.columns = {{0, -scrollX, 100}, {1, 100 - scrollX, 60}, {2, 160 - scrollX, 80}};
  // Both widths come off the front of column 0. Unscrolled, the check box takes x 0 to 16, the
  // icon 17 to 34 and the label 35 to 99, and the points and rectangles in the tests rely on those
  // edges.
  g.stateWidth = 17;
  g.iconWidth = 18;
  return g;
}

// The row comes from the distance below the header divided by the row height, plus the top row.
// For y 53 that is (53 - 20) / 16 = 2, which becomes item 12 when top is 10. At top 48, y 68 gives
// row 3 and so index 51, beyond the 50 items, and the result is no item rather than the last one.
TEST(ListViewGeometry, HitTestFindsRowsPiecesAndSubitems) {
  struct Case {
    const char* what;
    int top;
    int scrollX;
    bool fullRow;
    bool subItems;
    POINT p;
    int item;
    int subItem;
    UINT flags;
  };
  const Case cases[] = {
      {"check box of row 0", 0, 0, false, false, {5, 25}, 0, 0, LVHT_ONITEMSTATEICON},
      {"icon of row 1", 0, 0, false, false, {20, 37}, 1, 0, LVHT_ONITEMICON},
      {"label of row 2", 0, 0, false, false, {50, 53}, 2, 0, LVHT_ONITEMLABEL},
      {"scrolled rows", 10, 0, false, false, {50, 53}, 12, 0, LVHT_ONITEMLABEL},
      {"subitem without full row", 0, 0, false, false, {120, 25}, -1, 0, LVHT_NOWHERE},
      {"subitem with full row", 0, 0, true, false, {120, 25}, 0, 0, LVHT_ONITEMLABEL},
      {"subitem hit test", 0, 0, false, true, {170, 25}, 0, 2, LVHT_ONITEMLABEL},
      {"scrolled left", 0, 50, false, true, {60, 25}, 0, 1, LVHT_ONITEMLABEL},
      {"right of the columns", 0, 0, false, true, {199, 25}, 0, 2, LVHT_ONITEMLABEL},
      {"header", 0, 0, false, false, {50, 5}, -1, 0, LVHT_NOWHERE},
      {"above", 0, 0, false, false, {50, -1}, -1, 0, LVHT_ABOVE},
      {"below", 0, 0, false, false, {50, 200}, -1, 0, LVHT_BELOW},
      {"right", 0, 0, false, false, {250, 30}, -1, 0, LVHT_TORIGHT},
      {"past the last item", 48, 0, false, false, {50, 20 + 16 * 3}, -1, 0, LVHT_NOWHERE},
  };
  for (const Case& c : cases) {
    Geometry g = Report(c.top, c.scrollX);
    // Two separate switches let a point beyond column 0 hit an item. Full-row selection lives in
    // the geometry and reports subitem 0, whereas the argument to HitTest reports the column
    // found. With neither set, x 120 belongs to no item. With the argument set, x 199 still lies
    // inside column 2, which runs from 160 to 240.
    g.fullRowSelect = c.fullRow;
    const Hit h = HitTest(g, c.p, c.subItems);
    EXPECT_EQ(h.item, c.item) << c.what;
    EXPECT_EQ(h.subItem, c.subItem) << c.what;
    EXPECT_EQ(h.flags, c.flags) << c.what;
  }
}

TEST(ListViewGeometry, ItemAndSubItemRectangles) {
  // With top 2 and a scroll of 10, item 3 is the second visible row, so it starts at 20 + 16 = 36.
  // The columns begin at -10, 90 and 150, and the last ends at 230. Left edges may be negative:
  // rectangles aren't clipped to the client area.
  const Geometry g = Report(2, 10);
  struct Case {
    const char* what;
    int item;
    int subItem;
    int code;
    RECT expect;
  };
  const Case cases[] = {
      {"bounds span every column", 3, 0, LVIR_BOUNDS, {-10, 36, 230, 52}},
      {"icon after the check box", 3, 0, LVIR_ICON, {7, 36, 25, 52}},
      {"label to the column's end", 3, 0, LVIR_LABEL, {25, 36, 90, 52}},
      {"select bounds: icon and label", 3, 0, LVIR_SELECTBOUNDS, {7, 36, 90, 52}},
      {"a subitem's cell", 2, 2, LVIR_LABEL, {150, 20, 230, 36}},
      {"a subitem's bounds", 2, 1, LVIR_BOUNDS, {90, 20, 150, 36}},
  };
  for (const Case& c : cases) {
    // Subitem 0 has to go through ItemRect, because there LVIR_BOUNDS means the whole row across
    // every column. SubItemRect answers with a single cell, such as 90 to 150 for column 1.
    const RECT r = c.subItem == 0 ? ItemRect(g, c.item, c.code) : SubItemRect(g, c.item, c.subItem, c.code);
    EXPECT_EQ(r.left, c.expect.left) << c.what;
    EXPECT_EQ(r.top, c.expect.top) << c.what;
    EXPECT_EQ(r.right, c.expect.right) << c.what;
    EXPECT_EQ(r.bottom, c.expect.bottom) << c.what;
  }
}

TEST(ListViewGeometry, KeysMoveTheFocusAsInEveryList) {
  // Five whole rows per page; items 0..49.
  struct Case {
    int top;
    int focus;
    int vk;
    int expect;
  };
  // Paging goes first to the edge of the visible page and then moves by one row less than a page.
  // With top 10 the whole rows are 10 to 14, so Page Down takes 12 to 14 and then 14 to 18.
  // Results are clamped to 0 and 49, a focus of -1 goes to item 0 on Down, and a key that doesn't
  // move returns the focus unchanged.
  const Case cases[] = {
      {0, 3, VK_DOWN, 4},    {0, 49, VK_DOWN, 49}, {0, 0, VK_UP, 0},     {0, -1, VK_DOWN, 0},
      {0, 7, VK_HOME, 0},    {0, 7, VK_END, 49},   {10, 12, VK_PRIOR, 10}, {10, 10, VK_PRIOR, 6},
      {0, 2, VK_PRIOR, 0},   {10, 12, VK_NEXT, 14}, {10, 14, VK_NEXT, 18}, {45, 49, VK_NEXT, 49},
      {0, 5, VK_SPACE, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyTarget(Report(c.top), c.focus, c.vk), c.expect) << "top " << c.top << " focus " << c.focus << " key " << c.vk;
  EXPECT_EQ(RowsPerPage(Report()), 5);
  // TopToShow scrolls as little as it can. An item above the page becomes the top row, and one
  // below becomes the last whole row, so item 20 gives 20 - 5 + 1 = 16. Item 12 already lies
  // within 10 to 14 and leaves the top alone.
  EXPECT_EQ(TopToShow(Report(10), 3), 3);
  EXPECT_EQ(TopToShow(Report(10), 20), 16);
  EXPECT_EQ(TopToShow(Report(10), 12), 10);
  EXPECT_EQ(TopToShow(Report(10), 49), 45);
}

// A list (LVS_LIST) of 50 items, five to a column of 60 pixels, three columns visible.
Geometry List(int firstColumn = 0) {
  Geometry g;
  g.rowHeight = 16;
  g.listColumnWidth = 60;
  // In this mode top counts columns, not items, so a top of 2 means that item 10 is the first one
  // shown. The header height stays unset because a list has no header, and rows start at y 0.
  g.top = firstColumn;
  g.clientWidth = 200;
  g.clientHeight = 16 * 5 + 8;
  g.count = 50;
  g.iconWidth = 18;
  return g;
}

TEST(ListViewGeometry, ListModeRunsItemsDownColumnsAndScrollsByColumns) {
  EXPECT_EQ(ItemsPerColumn(List()), 5);
  EXPECT_EQ(VisibleColumns(List()), 3);
  EXPECT_EQ(RowsPerPage(List()), 15);
  struct HitCase {
    int first;
    POINT p;
    int item;
    UINT flags;
  };
  // The item is (first column + x / 60) * 5 + y / 16. With first column 2, the point (150, 70)
  // gives column 4 and row 4, so item 24. A y of 84 falls in the strip under the five whole rows
  // and hits nothing. With first column 9, x 70 would be item 50, one past the end.
  const HitCase hits[] = {
      {0, {5, 5}, 0, LVHT_ONITEMICON},    {0, {30, 20}, 1, LVHT_ONITEMLABEL}, {0, {70, 5}, 5, LVHT_ONITEMICON},
      {2, {150, 70}, 24, LVHT_ONITEMLABEL}, {0, {30, 84}, -1, LVHT_NOWHERE}, {9, {70, 5}, -1, LVHT_NOWHERE},
  };
  for (const HitCase& c : hits) {
    const Hit h = HitTest(List(c.first), c.p, false);
    EXPECT_EQ(h.item, c.item) << c.p.x << "," << c.p.y;
    EXPECT_EQ(h.flags, c.flags) << c.p.x << "," << c.p.y;
  }
  // Item 12 is row 2 of column 2. With column 1 shown first it sits one column in from the left,
  // at x 60, and its top is 2 * 16 = 32.
  const RECT r = ItemRect(List(1), 12, LVIR_BOUNDS);
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.right, 120);
  struct KeyCase {
    int focus;
    int vk;
    int expect;
  };
  // Left and Right step by the five items of a column, and a step that would leave the list is
  // dropped, not clamped: 2 stays at 2 and 47 stays at 47. Page keys move by two columns, one less
  // than are visible, so 7 goes to 17.
  const KeyCase keys[] = {{7, VK_RIGHT, 12}, {7, VK_LEFT, 2},  {2, VK_LEFT, 2},   {47, VK_RIGHT, 47},
                          {7, VK_DOWN, 8},   {7, VK_NEXT, 17}, {17, VK_PRIOR, 7}, {3, VK_END, 49}};
  for (const KeyCase& c : keys) EXPECT_EQ(KeyTarget(List(), c.focus, c.vk), c.expect) << c.focus << " " << c.vk;
  // Results are column numbers. Item 20 is in column 4, and making that the last of three gives 4
  // - 3 + 1 = 2. Item 7 is in column 1, already in view from column 0.
  EXPECT_EQ(TopToShow(List(), 20), 2);  // column 4 is the last of three visible
  EXPECT_EQ(TopToShow(List(3), 2), 0);
  EXPECT_EQ(TopToShow(List(), 49), 7);  // ten columns, three visible
  EXPECT_EQ(TopToShow(List(), 7), 0);
}

// StepFor decides what a gesture does without touching a control, so each rule is checked from its
// inputs alone. A range is given with the lower index first whichever way it was extended, while
// the mark stays at its anchor: item 1 with mark 4 selects 1 to 4 and keeps mark 4. In single
// selection, Shift falls back to picking one item.
TEST(ListViewGeometry, SelectionRules) {
  struct Case {
    const char* what;
    Gesture gesture;
    bool single;
    bool keyboard;
    int item;
    int mark;
    SelectionStep expect;
  };
  //                                                   clear  toggle select from to mark
  const Case cases[] = {
      {"plain click", Gesture::Plain, false, false, 5, 2, {true, false, true, 5, 5, 5}},
      {"ctrl click toggles", Gesture::Ctrl, false, false, 5, 2, {false, true, true, 5, 5, 5}},
      {"shift click extends from the mark", Gesture::Shift, false, false, 5, 2, {true, false, true, 2, 5, 2}},
      {"shift upwards", Gesture::Shift, false, true, 1, 4, {true, false, true, 1, 4, 4}},
      {"shift without a mark", Gesture::Shift, false, false, 5, -1, {true, false, true, 5, 5, 5}},
      {"ctrl shift adds a range", Gesture::CtrlShift, false, false, 7, 3, {false, false, true, 3, 7, 3}},
      {"ctrl arrow only moves the focus", Gesture::Ctrl, false, true, 6, 2, {false, false, false, 6, 6, 2}},
      {"single: shift selects one", Gesture::Shift, true, false, 5, 2, {true, false, true, 5, 5, 5}},
      {"single: ctrl click toggles", Gesture::Ctrl, true, false, 5, 2, {true, true, true, 5, 5, 5}},
      {"single: ctrl arrow moves the focus", Gesture::Ctrl, true, true, 5, 2, {false, false, false, 5, 5, 2}},
  };
  for (const Case& c : cases) {
    const SelectionStep s = StepFor(c.gesture, c.single, c.keyboard, c.item, c.mark);
    EXPECT_EQ(s.clearOthers, c.expect.clearOthers) << c.what;
    EXPECT_EQ(s.toggle, c.expect.toggle) << c.what;
    EXPECT_EQ(s.select, c.expect.select) << c.what;
    // The range has no meaning when the step selects nothing, so it isn't compared then. The mark
    // is compared in every case, since a Ctrl arrow must leave the anchor for a later Shift
    // gesture where it was.
    if (c.expect.select) {
      EXPECT_EQ(s.from, c.expect.from) << c.what;
      EXPECT_EQ(s.to, c.expect.to) << c.what;
    }
    EXPECT_EQ(s.mark, c.expect.mark) << c.what;
  }
}

// ---- The control -----------------------------------------------------------------

// What the parent heard, copied while the notification was alive.
struct Heard {
  // Holds a notification code, or the message number itself for WM_CONTEXTMENU, WM_HSCROLL and
  // WM_VSCROLL, which don't arrive as WM_NOTIFY.
  UINT code;
  // The meaning depends on the code: an item or column index for notifications, the screen x for a
  // context menu, the scroll code for a scroll message. It is -1 for notifications whose details
  // aren't unpacked.
  int item;
  // Likewise this is a subitem index, a header item's width, the screen y of a context menu, or
  // the position carried by a scroll message.
  int subItem;
  UINT newState;
  UINT oldState;
  HWND from;
};
// Global because the window procedure is a plain function with no way to reach the fixture.
// Entries are in order of arrival, and the tests clear the list before a step whose messages they
// count.
std::vector<Heard> g_heard;
// The parent's reply to WM_NOTIFY; while it is empty the reply is 0. What a non-zero reply means
// depends on the notification: it refuses an LVN_ITEMCHANGING but accepts an LVN_ENDLABELEDIT.
// Many tests store lambdas that capture locals by reference, so it must not outlive the test body
// in use.
std::function<LRESULT(NMHDR*)> g_answer;

// Each notification is recorded before g_answer runs. That keeps the order right when the answer
// sends further messages, and leaves a record even when the answer destroys the sender, after
// which the notification structure is no longer read here.
LRESULT ListParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    Heard h{nm->code, -1, 0, 0, 0, nm->hwndFrom};
    // NMHDR is just the common head of several structures, so the code decides which one lParam
    // really points to. A new code must be added to the branch with the matching structure, or its
    // item stays -1 in the record.
    if (nm->code == LVN_ITEMCHANGING || nm->code == LVN_ITEMCHANGED || nm->code == LVN_COLUMNCLICK ||
        nm->code == LVN_INSERTITEM || nm->code == LVN_DELETEITEM) {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
      h = Heard{nm->code, lv->iItem, lv->iSubItem, lv->uNewState, lv->uOldState, nm->hwndFrom};
    } else if (nm->code == NM_CLICK || nm->code == NM_DBLCLK || nm->code == LVN_ITEMACTIVATE || nm->code == NM_RCLICK) {
      auto* a = reinterpret_cast<NMITEMACTIVATE*>(lParam);
      h = Heard{nm->code, a->iItem, a->iSubItem, 0, 0, nm->hwndFrom};
    } else if (nm->code >= HDN_TRACK && nm->code <= HDN_ITEMCHANGING) {
      // Header codes count downwards as unsigned numbers, which makes HDN_TRACK the low end of the
      // range test and HDN_ITEMCHANGING the high end. The item details are optional in NMHEADER,
      // so a missing pitem is recorded as width 0.
      auto* hd = reinterpret_cast<NMHEADER*>(lParam);
      h = Heard{nm->code, hd->iItem, hd->pitem ? hd->pitem->cxy : 0, 0, 0, nm->hwndFrom};
    }
    g_heard.push_back(h);
    return g_answer ? g_answer(nm) : 0;
  }
  if (message == WM_CONTEXTMENU) {
    // The coordinates are signed 16-bit values packed into lParam. Going through SHORT keeps
    // negative ones negative, including the -1, -1 that stands for a menu opened from the
    // keyboard.
    g_heard.push_back(Heard{message, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), 0, 0,
                            reinterpret_cast<HWND>(wParam)});
    // Returning here matters: DefWindowProc would pass WM_CONTEXTMENU on to the next parent up.
    return 0;
  }
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // A trackbar reports through scroll messages, with the scroll code in the low word, the
    // position in the high word and its own window in lParam.
    g_heard.push_back(Heard{message, LOWORD(wParam), HIWORD(wParam), 0, 0, reinterpret_cast<HWND>(lParam)});
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Fixture for list views, headers and trackbars. Controls are created as children of host, whose
// procedure fills g_heard and consults g_answer, so a test sets the answer, drives the control
// with messages and then reads back what was heard.
class ListViewTest : public ControlTest {
 protected:
  // The base set-up comes first because host is created as a child of parent.
  void SetUp() override {
    ControlTest::SetUp();
    // A window class is registered per process, not per test, and registering the same name twice
    // fails. The static flag carries over from one test to the next.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = ListParentProc;
      wc.lpszClassName = "ListTestParent";
      RegisterClass(&wc);
      registered = true;
    }
    host = CreateWindowEx(0, "ListTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, parent, nullptr, nullptr,
                          nullptr);
    // Done after host exists, so that neither messages from its creation nor anything left by the
    // previous test reaches the new one.
    g_heard.clear();
    g_answer = nullptr;
  }
  // By now the test body has returned and the locals captured by its answer are gone. Dropping the
  // answer before the base tears down keeps a late notification from calling into them.
  void TearDown() override {
    g_answer = nullptr;
    ControlTest::TearDown();
  }
  // Builds a report list with columns 100, 70 and 70 wide, the last right-aligned. A list with
  // LVS_OWNERDATA stores no rows, so it gets just a count and the parent must supply the text.
  // Since filling the list already notifies, a test that needs an answer during creation has to
  // set g_answer first.
  HWND MakeList(DWORD style, int rows, int cx = 300, int cy = 200) {
    HWND l = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | style, 0, 0, cx, cy,
                            host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    const char* heads[] = {"Name", "Type", "Size"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMN col;
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = const_cast<LPSTR>(heads[c]);
      col.cx = c == 0 ? 100 : 70;
      col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      SendMessage(l, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    if (!(style & LVS_OWNERDATA))
      for (int i = 0; i < rows; ++i) AddRow(l, i, "Item " + std::to_string(i), i);
    else
      SendMessage(l, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    // Drops the notifications caused by filling the list, so the tests can compare exact sequences
    // from here on.
    g_heard.clear();
    return l;
  }
  // Adds a row with the label in column 0 and data * 10 as text in column 2, and leaves column 1
  // empty. The result is the index the list reports, which in a sorted list can differ from the
  // one asked for.
  static int AddRow(HWND l, int at, const std::string& text, LPARAM data) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<LPSTR>(text.c_str());
    item.lParam = data;
    const int i = static_cast<int>(SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
    const std::string size = std::to_string(data * 10);
    LVITEM sub;
    sub.iSubItem = 2;
    sub.pszText = const_cast<LPSTR>(size.c_str());
    // The subitem goes to the returned index, not to the requested one; otherwise a sorted list
    // would put the text on another row.
    SendMessage(l, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    return i;
  }
  static std::string Text(HWND l, int i, int sub = 0) {
    // The buffer starts zeroed, so a subitem without text reads as an empty string. The text is
    // taken from this buffer and not from item.pszText, which also means that text supplied by a
    // callback must end up in the caller's buffer to be seen.
    char buffer[64] = {};
    LVITEM item;
    item.iSubItem = sub;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessage(l, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  static std::vector<int> SelectedItems(HWND l) {
    std::vector<int> out;
    // LVM_GETNEXTITEM looks strictly after the index it is given, so starting at -1 includes item
    // 0, and feeding back each result walks upwards until -1 ends the loop. The result is
    // therefore in ascending order.
    for (int i = -1; (i = static_cast<int>(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  }
  static int Focused(HWND l) {
    return static_cast<int>(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  }
  static POINT RowPoint(HWND l, int i, int subItem = 0) {
    RECT r;
    // For this message the rectangle is input as well as output: top carries the subitem and left
    // the part wanted, and the reply overwrites both. The returned point lies 5 pixels into the
    // label at half height. An item scrolled out of view gives a point outside the rows, so bring
    // it into view before clicking.
    r.top = subItem;
    r.left = LVIR_LABEL;
    SendMessage(l, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 5, (r.top + r.bottom) / 2};
  }
  static void Click(HWND l, POINT p, WPARAM keys = 0) {
    // Modifiers travel in wParam here, unlike in Key, because mouse messages carry the state of
    // Ctrl and Shift themselves. The release has no MK_LBUTTON, since the button is already up by
    // then.
    SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
    SendMessage(l, WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
  }
  // A key as the user presses it, with modifiers held (their state follows the queue).
  static void Key(HWND l, int vk, std::initializer_list<int> held = {}) {
    for (int m : held) PostMessage(l, WM_KEYDOWN, static_cast<WPARAM>(m), 0);
    PostMessage(l, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    PostMessage(l, WM_KEYUP, static_cast<WPARAM>(vk), 0);
    // The modifiers are released again after the key, or they would still count as held for the
    // next call.
    for (int m : held) PostMessage(l, WM_KEYUP, static_cast<WPARAM>(m), 0);
    Pump();
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    out.reserve(g_heard.size());
    for (const Heard& h : g_heard) out.push_back(h.code);
    return out;
  }
  HWND host = nullptr;
};

TEST_F(ListViewTest, ItemsSubitemsAndColumnsKeepWhatTheyAreGiven) {
  HWND l = MakeList(0, 3);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Text(l, 1), "Item 1");
  EXPECT_EQ(Text(l, 2, 2), "20");
  EXPECT_EQ(Text(l, 2, 1), "");
  LVITEM get;
  get.mask = LVIF_PARAM;
  get.iItem = 2;
  ASSERT_TRUE(SendMessage(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 2);
  // Insert in the middle; delete the first.
  EXPECT_EQ(AddRow(l, 1, "New", 99), 1);
  EXPECT_EQ(Text(l, 2), "Item 1");
  EXPECT_TRUE(SendMessage(l, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(Text(l, 0), "New");
  EXPECT_FALSE(SendMessage(l, LVM_DELETEITEM, 9, 0));
  // The middle entry comes from AddRow setting the text of column 2 after the insertion. The
  // failed deletion of index 9 adds nothing, so a refused request stays silent.
  EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_INSERTITEM, LVN_ITEMCHANGED, LVN_DELETEITEM}));
  // Columns: widths and texts; the header holds the same.
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 1, 0), 70);
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 3);
  // The width is set through the list and read through the header, which shows that the two don't
  // drift apart.
  SendMessage(l, LVM_SETCOLUMNWIDTH, 1, 45);
  HDITEM hdi;
  hdi.mask = HDI_WIDTH;
  SendMessage(header, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&hdi));
  EXPECT_EQ(hdi.cxy, 45);
  char buffer[32] = {};
  LVCOLUMN col;
  col.mask = LVCF_TEXT | LVCF_FMT;
  col.pszText = buffer;
  col.cchTextMax = sizeof buffer;
  SendMessage(l, LVM_GETCOLUMN, 2, reinterpret_cast<LPARAM>(&col));
  EXPECT_STREQ(buffer, "Size");
  EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  // Deleting everything tells the parent once when it asks for that.
  g_heard.clear();
  // A non-zero answer to LVN_DELETEALLITEMS tells the list to leave out the LVN_DELETEITEM for
  // each row, so the exact comparison below finds one entry for three rows.
  g_answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_DELETEALLITEMS; };
  SendMessage(l, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS}));
  EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, StateChangesAreAskedForAndReported) {
  HWND l = MakeList(0, 5);
  LVITEM st;
  st.state = LVIS_SELECTED | LVIS_FOCUSED;
  st.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  EXPECT_TRUE(SendMessage(l, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st)));
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(g_heard[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(g_heard[1].item, 2);
  // Selection and focus change in one step and are reported together, so one request gives one
  // question and one report instead of a pair for each state bit.
  EXPECT_EQ(g_heard[1].newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(g_heard[1].oldState, 0u);
  EXPECT_EQ(SelectedItems(l), std::vector<int>{2});
  EXPECT_EQ(Focused(l), 2);
  // A parent that refuses keeps the item as it was.
  g_answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_ITEMCHANGING; };
  st.state = LVIS_SELECTED;
  st.stateMask = LVIS_SELECTED;
  EXPECT_FALSE(SendMessage(l, LVM_SETITEMSTATE, 4, reinterpret_cast<LPARAM>(&st)));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{2});
  g_answer = nullptr;
  // All items at once.
  SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), 5);
  st.state = 0;
  SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // Single selection: selecting one deselects the other.
  SetWindowLong(l, GWL_STYLE, GetWindowLong(l, GWL_STYLE) | LVS_SINGLESEL);
  st.state = LVIS_SELECTED;
  SendMessage(l, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  SendMessage(l, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{3});
}

TEST_F(ListViewTest, SelectionFocusAndMarkFollowInsertionsAndDeletions) {
  HWND l = MakeList(0, 6);
  LVITEM st;
  st.state = LVIS_SELECTED;
  st.stateMask = LVIS_SELECTED;
  SendMessage(l, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  st.state = LVIS_SELECTED | LVIS_FOCUSED;
  st.stateMask = st.state;
  SendMessage(l, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&st));
  // Inserting at 2 pushes the focused item from 3 to 4, while item 1 lies before the gap and
  // stays. Deleting item 1 then brings it back to 3. Deleting the focused item itself leaves no
  // focus, not a neighbour with it.
  AddRow(l, 2, "Between", 50);
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{1, 4}));
  EXPECT_EQ(Focused(l), 4);
  SendMessage(l, LVM_DELETEITEM, 1, 0);
  EXPECT_EQ(SelectedItems(l), std::vector<int>{3});
  EXPECT_EQ(Focused(l), 3);
  EXPECT_EQ(Text(l, 3), "Item 3");
  SendMessage(l, LVM_DELETEITEM, 3, 0);
  EXPECT_TRUE(SelectedItems(l).empty());
  EXPECT_EQ(Focused(l), -1);
  // An item inserted selected is selected where it lands.
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_STATE;
  item.iItem = 0;
  item.pszText = const_cast<LPSTR>("Selected");
  item.state = LVIS_SELECTED;
  item.stateMask = LVIS_SELECTED;
  SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{0});
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViewTest, ClicksSelectWithCtrlAndShift) {
  HWND l = MakeList(0, 20);
  Click(l, RowPoint(l, 2));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{2});
  Click(l, RowPoint(l, 5), MK_SHIFT);
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{2, 3, 4, 5}));
  // Ctrl takes item 3 out of the selection but still moves the focus and the mark to it. The next
  // click depends on this: Ctrl with Shift adds 3 to 7 to what is left of 2, 4 and 5, giving 2 to
  // 7.
  Click(l, RowPoint(l, 3), MK_CONTROL);
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(Focused(l), 3);
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTIONMARK, 0, 0), 3);
  Click(l, RowPoint(l, 7), MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  // A subitem is no item without full-row select; a click there clears the selection.
  Click(l, RowPoint(l, 9, 2));
  EXPECT_TRUE(SelectedItems(l).empty());
  // wParam is the mask of extended styles to change and lParam their new values, so the other
  // extended styles keep theirs.
  SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  g_heard.clear();
  Click(l, RowPoint(l, 9, 2));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{9});
  // The click is reported with the item and subitem under the mouse.
  const auto click = std::find_if(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.code == NM_CLICK; });
  ASSERT_NE(click, g_heard.end());
  EXPECT_EQ(click->item, 9);
  EXPECT_EQ(click->subItem, 2);
  // A double click activates.
  g_heard.clear();
  const POINT p = RowPoint(l, 4);
  SendMessage(l, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(Codes(), (std::vector<UINT>{NM_DBLCLK, LVN_ITEMACTIVATE}));
  EXPECT_EQ(g_heard[1].item, 4);
}

TEST_F(ListViewTest, KeyboardMovesFocusSelectionAndChecks) {
  HWND l = MakeList(0, 40);
  SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  SetFocus(l);
  // No item has the focus yet, so the first Down lands on item 0. The second moves focus and mark
  // to 1, and that mark is the anchor from which the two Shift steps reach 1 to 3.
  Key(l, VK_DOWN);
  EXPECT_EQ(SelectedItems(l), std::vector<int>{0});
  Key(l, VK_DOWN);
  Key(l, VK_DOWN, {VK_SHIFT});
  Key(l, VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{1, 2, 3}));
  Key(l, VK_DOWN, {VK_CONTROL});
  EXPECT_EQ(Focused(l), 4);
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{1, 2, 3}));
  Key(l, VK_SPACE, {VK_CONTROL});
  EXPECT_EQ(SelectedItems(l), (std::vector<int>{1, 2, 3, 4}));
  // Space checks the focus item.
  EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 4, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
  Key(l, VK_SPACE);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 4, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
  Key(l, VK_SPACE);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 4, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
  // End scrolls the last item into view; Home back.
  Key(l, VK_END);
  EXPECT_EQ(SelectedItems(l), std::vector<int>{39});
  // Asked from the control because it depends on the row height in use. With the last item as the
  // last whole row, the top index must be 40 minus this number.
  const int perPage = static_cast<int>(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 40 - perPage);
  Key(l, VK_HOME);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 0);
  // Page down goes to the bottom of the page first.
  Key(l, VK_NEXT);
  EXPECT_EQ(Focused(l), perPage - 1);
  // Typing finds an item by its label; the Space that checked a row just
  // before is no part of what is typed.
  Key(l, VK_HOME);
  SendMessage(l, WM_CHAR, ' ', 0);
  SendMessage(l, WM_CHAR, 'i', 0);
  SendMessage(l, WM_CHAR, 't', 0);
  // The leading space is ignored. The first letter searches from the item after the focus and
  // finds item 1, and the second refines the text to "it", which item 1 still matches, so the
  // focus stays there and doesn't move on.
  EXPECT_EQ(Focused(l), 1);
  // Every key went to the parent first.
  EXPECT_NE(std::count_if(g_heard.begin(), g_heard.end(), [](const Heard& h) { return h.code == LVN_KEYDOWN; }), 0);
  // The menu key asks the parent for a context menu; a right click reports NM_RCLICK first.
  g_heard.clear();
  SendMessage(l, WM_KEYDOWN, VK_APPS, 0);
  SendMessage(l, WM_KEYUP, VK_APPS, 0);
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard.back().code, static_cast<UINT>(WM_CONTEXTMENU));
  EXPECT_EQ(g_heard.back().from, l);
  g_heard.clear();
  const POINT p = RowPoint(l, 3);
  SendMessage(l, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
  SendMessage(l, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{3});
  std::vector<UINT> codes = Codes();
  ASSERT_GE(codes.size(), 2u);
  // The last two entries are compared from the end because the press has already reported the
  // selection of item 3 ahead of them.
  EXPECT_EQ(codes[codes.size() - 2], NM_RCLICK);
  EXPECT_EQ(codes.back(), static_cast<UINT>(WM_CONTEXTMENU));
}

TEST_F(ListViewTest, CheckBoxClickTogglesWithoutChangingTheSelection) {
  HWND l = MakeList(0, 5);
  SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  Click(l, RowPoint(l, 1));
  RECT r;
  r.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  LVHITTESTINFO hit;
  // Six pixels from the left edge of the row falls inside the check box. The hit test confirms
  // this before the same point is clicked, so a changed layout fails there first and not in the
  // toggle.
  hit.pt = POINT{r.left + 6, (r.top + r.bottom) / 2};
  EXPECT_EQ(SendMessage(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 3);
  EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
  Click(l, hit.pt);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMSTATE, 3, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
  EXPECT_EQ(SelectedItems(l), std::vector<int>{1});
}

// Sorts by the number kept in lParam, in the direction the caller passes.
int CALLBACK_ByParam(LPARAM a, LPARAM b, LPARAM descending) {
  // Compares instead of subtracting, so large values can't overflow the int result. Negating the
  // result for descending order works because it is -1, 0 or 1.
  const int r = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -r : r;
}

TEST_F(ListViewTest, TenThousandRowsSortByAColumnClickThroughTheCallersComparison) {
  HWND l = MakeList(0, 0);
  // Redrawing is off while the rows go in, so ten thousand insertions don't each cause painting.
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  // 7919 shares no factor with 10000, so the products modulo 10000 give each number from 0 to 9999
  // exactly once. After an ascending sort, row k must therefore hold the value k, and no ties can
  // blur the expected order.
  for (int i = 0; i < 10000; ++i) AddRow(l, i, "Row " + std::to_string(i), (i * 7919) % 10000);
  SendMessage(l, WM_SETREDRAW, TRUE, 0);
  // The selected, focused item follows the sort.
  LVITEM st;
  st.state = LVIS_SELECTED | LVIS_FOCUSED;
  st.stateMask = st.state;
  SendMessage(l, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));  // lParam 7919
  int sortedColumn = -1;
  bool descending = false;
  g_answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == LVN_COLUMNCLICK) {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
      // A click on the column already sorted reverses the direction, and another column starts
      // ascending. With sortedColumn at -1 the first click is ascending.
      descending = sortedColumn == lv->iSubItem ? !descending : false;
      sortedColumn = lv->iSubItem;
      // The list is sorted from inside its own notification, so it has to cope with its rows being
      // reordered before the parent returns. The direction goes in wParam and reaches the
      // comparison as its third argument.
      SendMessage(nm->hwndFrom, LVM_SORTITEMS, descending, reinterpret_cast<LPARAM>(&CALLBACK_ByParam));
    }
    return 0;
  };
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  RECT hr;
  SendMessage(header, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&hr));
  const LPARAM at = MAKELPARAM((hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2);
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(header, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(sortedColumn, 2);
  // A step of 997 samples eleven rows spread over the whole list, from 0 to 9970, which is enough
  // because the values form a complete sequence.
  for (int i = 0; i < 10000; i += 997) EXPECT_EQ(Text(l, i, 2), std::to_string(i * 10)) << i;
  EXPECT_EQ(SelectedItems(l), std::vector<int>{7919});
  EXPECT_EQ(Focused(l), 7919);
  EXPECT_EQ(Text(l, 7919), "Row 1");
  // A second click sorts the other way.
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(header, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(Text(l, 0, 2), "99990");
  // In descending order the value v stands at row 9999 - v, so the selected row moves to 2080.
  EXPECT_EQ(SelectedItems(l), std::vector<int>{9999 - 7919});
  // The column widths stayed as they were.
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 100);
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 2, 0), 70);
}

TEST_F(ListViewTest, HeadingsOfANoSortHeaderListAreNoButtonsAndADividerDoubleClickFitsTheColumn) {
  HWND l = MakeList(LVS_NOSORTHEADER, 3);
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  RECT hr;
  SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hr));
  const LPARAM at = MAKELPARAM((hr.left + hr.right) / 2, 5);
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(header, WM_LBUTTONUP, 0, at);
  const std::vector<UINT> codes = Codes();
  EXPECT_EQ(std::find(codes.begin(), codes.end(), LVN_COLUMNCLICK), codes.end());
  // A double click on the divider after "Name" fits the column to its widest label.
  SendMessage(header, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(hr.left, 5));
  const int fitted = static_cast<int>(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0));
  const int text = static_cast<int>(SendMessage(l, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>("Item 0")));
  EXPECT_LT(fitted, 100);
  // The fitted width must hold the text and some margin, yet be less than the original 100. A
  // range is used because text width depends on the font.
  EXPECT_GE(fitted, text + 4);
  // Subitem images are kept per subitem.
  LVITEM sub;
  sub.mask = LVIF_IMAGE;
  sub.iItem = 1;
  sub.iSubItem = 2;
  sub.iImage = 4;
  SendMessage(l, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&sub));
  LVITEM get;
  get.mask = LVIF_IMAGE;
  get.iItem = 1;
  get.iSubItem = 2;
  SendMessage(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(get.iImage, 4);
  get.iSubItem = 1;
  SendMessage(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get));
  EXPECT_EQ(get.iImage, -1);
}

TEST_F(ListViewTest, SortItemsExComparesByIndexBeforeTheSort) {
  HWND l = MakeList(0, 0);
  const char* names[] = {"pear", "Apple", "fig", "banana"};
  for (int i = 0; i < 4; ++i) AddRow(l, i, names[i], 0);
  struct Ctx {
    HWND list;
  } ctx{l};
  // A lambda without captures converts to a plain function pointer, which the unary plus below
  // forces, so the list has to come in through the data argument. The comparison receives row
  // indexes and reads texts back from the list in mid-sort, so the list must go on answering with
  // the old order until sorting is done.
  auto byText = [](LPARAM a, LPARAM b, LPARAM data) -> int {
    HWND list = reinterpret_cast<Ctx*>(data)->list;
    const std::string x = Text(list, static_cast<int>(a)), y = Text(list, static_cast<int>(b));
    return strcasecmp(x.c_str(), y.c_str());
  };
  SendMessage(l, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(&ctx), reinterpret_cast<LPARAM>(+byText));
  EXPECT_EQ(Text(l, 0), "Apple");
  EXPECT_EQ(Text(l, 1), "banana");
  EXPECT_EQ(Text(l, 2), "fig");
  EXPECT_EQ(Text(l, 3), "pear");
}

TEST_F(ListViewTest, HeaderDividerDragSizesTheColumnAndEscapePutsItBack) {
  HWND l = MakeList(0, 5);
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  RECT hr;
  SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&hr));
  HDHITTESTINFO info;
  // One pixel inside the right edge still counts as the divider, while 20 pixels inside is the
  // heading itself. The grab zone thus reaches to the left of the exact edge.
  info.pt = POINT{hr.right - 1, 5};
  EXPECT_EQ(SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.flags, HHT_ONDIVIDER);
  info.pt = POINT{hr.right - 20, 5};
  SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.flags, HHT_ONHEADER);
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hr.right, 5));
  // The width follows the pointer while the button is down: the starting 100 plus the 30 pixels
  // moved since the press. The second move is also measured from the press, giving 140 and not
  // 170.
  SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(hr.right + 30, 5));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(hr.right + 40, 5));
  SendMessage(header, WM_LBUTTONUP, 0, MAKELPARAM(hr.right + 40, 5));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 140);
  // The subitem cells moved with it.
  RECT cell;
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(cell.left, 140);
  // The list's parent heard the header: begin, tracks, changes, end.
  std::vector<UINT> header_codes;
  // The parent hears both the list and its header, so entries are filtered by sender. Otherwise
  // the list's own notifications could stand at either end.
  for (const Heard& h : g_heard)
    if (h.from == header) header_codes.push_back(h.code);
  ASSERT_FALSE(header_codes.empty());
  EXPECT_EQ(header_codes.front(), HDN_BEGINTRACK);
  EXPECT_EQ(header_codes.back(), HDN_ENDTRACK);
  // Escape during a drag puts the width back.
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 5));
  SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 5));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 60);
  // The drag began at 140 and had reached 60. Escape restores the width from the start of this
  // drag, not the original 100.
  SendMessage(header, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 140);
  // The key reaches the list, which has the focus; it cancels the header's drag too.
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 5));
  SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 5));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 90);
  SendMessage(l, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 140);
  // Cancelling must also release the mouse capture, or the header would go on receiving mouse
  // moves meant for other windows.
  EXPECT_NE(GetCapture(), header);
  // A parent may refuse the drag.
  g_answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_BEGINTRACK; };
  SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 5));
  SendMessage(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 5));
  SendMessage(header, WM_LBUTTONUP, 0, MAKELPARAM(180, 5));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 140);
}

TEST_F(ListViewTest, VirtualListAsksForWhatItShowsAndSelectsRanges) {
  int asked = 0;
  int highest = -1;
  g_answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
      ++asked;
      // Keeps the largest index asked for, to tell whether painting stays with the visible rows or
      // walks the whole list.
      highest = std::max(highest, di->item.iItem);
      if (di->item.mask & LVIF_TEXT)
        std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "V%d.%d", di->item.iItem,
                      di->item.iSubItem);
    }
    return 0;
  };
  // The answer is installed before the list exists, so text is available for any request made
  // during creation. The list itself receives a count and no rows.
  HWND l = MakeList(LVS_OWNERDATA, 100000);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 100000);
  EXPECT_EQ(Text(l, 77777, 1), "V77777.1");
  // Reset because the Text call above asked for item 77777, which would spoil the check on
  // painting. The limit below is a little above one page to allow for a partly shown row.
  asked = 0;
  highest = -1;
  PaintNow(l);
  const int perPage = static_cast<int>(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GT(asked, 0);
  EXPECT_LE(highest, perPage + 1);
  Click(l, RowPoint(l, 2));
  Key(l, VK_END, {VK_SHIFT});
  // Shift+End extends from the mark at 2 to 99999, which is 99998 items. A change over a range in
  // a virtual list is reported by LVN_ODSTATECHANGED, which covers the whole range in one
  // notification.
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), 99998);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 100000 - perPage);
  const std::vector<UINT> codes = Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), LVN_ODSTATECHANGED), codes.end());
  EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, 50000, LVNI_SELECTED), 50001);
}

TEST_F(ListViewTest, TextCallbackAsksTheParent) {
  g_answer = [](NMHDR* nm) -> LRESULT {
    if (nm->code == LVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
      static const char kText[] = "from parent";
      // Here the parent replaces the pointer instead of writing into the buffer it was given, and
      // the list has to accept both ways. The text is static, so it is still valid after the
      // answer returns.
      di->item.pszText = const_cast<LPSTR>(kText);
    }
    return 0;
  };
  HWND l = MakeList(0, 1);
  LVITEM item;
  item.mask = LVIF_TEXT;
  item.iItem = 0;
  item.pszText = LPSTR_TEXTCALLBACK;
  SendMessage(l, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(Text(l, 0), "from parent");
}

TEST_F(ListViewTest, LabelEditingAsksBeforeAndKeepsTheTextOnlyWhenTheParentAgrees) {
  HWND l = MakeList(LVS_EDITLABELS, 3);
  bool accept = true;
  std::string ended;
  g_answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == LVN_ENDLABELEDIT) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
      // A null text is how the list says that the edit was cancelled, so it is checked before the
      // string is built. The answer returned afterwards decides whether an entered text is kept.
      ended = di->item.pszText ? di->item.pszText : "(cancelled)";
      return accept;
    }
    return 0;
  };
  HWND edit = reinterpret_cast<HWND>(SendMessage(l, LVM_EDITLABEL, 1, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(l, LVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(GetWindowTextString(edit), CString("Item 1"));
  SetWindowText(edit, "Renamed");
  SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(ended, "Renamed");
  EXPECT_EQ(Text(l, 1), "Renamed");
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
  // Escape cancels; a refusing parent keeps the old text.
  edit = reinterpret_cast<HWND>(SendMessage(l, LVM_EDITLABEL, 2, 0));
  SetWindowText(edit, "Nope");
  SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(ended, "(cancelled)");
  EXPECT_EQ(Text(l, 2), "Item 2");
  accept = false;
  // Every edit creates a new edit window, so the handle is fetched again after the previous one
  // has ended.
  edit = reinterpret_cast<HWND>(SendMessage(l, LVM_EDITLABEL, 2, 0));
  SetWindowText(edit, "Refused");
  SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(ended, "Refused");
  EXPECT_EQ(Text(l, 2), "Item 2");
  // F2 opens the focus item; a parent can forbid it.
  g_answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_BEGINLABELEDIT; };
  Click(l, RowPoint(l, 0));
  // VK_F1 + 1 is F2. The answer now in force refuses LVN_BEGINLABELEDIT, so no edit window may
  // appear even though the click has given item 0 the focus.
  SendMessage(l, WM_KEYDOWN, VK_F1 + 1, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(ListViewTest, SortedStylesFindItemAndTheSecondClickThatEditsALabel) {
  HWND l = MakeList(LVS_SORTASCENDING | LVS_EDITLABELS, 0);
  // Every row is inserted at 0, so the final order can come from the sort style alone. The second
  // letter is kept as lParam, which is how the search for 'e' finds "delta" in row 3.
  for (const char* t : {"delta", "Alpha", "charlie", "bravo"}) AddRow(l, 0, t, static_cast<LPARAM>(t[1]));
  EXPECT_EQ(Text(l, 0), "Alpha");
  EXPECT_EQ(Text(l, 1), "bravo");
  EXPECT_EQ(Text(l, 3), "delta");
  struct Case {
    UINT flags;
    const char* text;
    LPARAM param;
    int start;
    int expect;
  };
  // The search begins after the start index, so starting at 1 misses "bravo" in row 1 unless
  // wrapping brings it round again. LVFI_STRING ignores case but needs the whole label, which is
  // why "char" fails where a partial search would match.
  const Case cases[] = {
      {LVFI_STRING, "CHARLIE", 0, -1, 2},  {LVFI_STRING, "char", 0, -1, -1},   {LVFI_PARTIAL, "br", 0, -1, 1},
      {LVFI_PARTIAL, "b", 0, 1, -1},       {LVFI_PARTIAL | LVFI_WRAP, "b", 0, 1, 1}, {LVFI_PARAM, nullptr, 'e', -1, 3},
  };
  for (const Case& c : cases) {
    LVFINDINFO find;
    find.flags = c.flags;
    find.psz = c.text;
    find.lParam = c.param;
    EXPECT_EQ(SendMessage(l, LVM_FINDITEM, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.expect)
        << (c.text ? c.text : "param");
  }
  // A click on the label of the item that is already the only selection opens
  // it for editing once the double-click time has passed.
  SetFocus(l);
  Click(l, RowPoint(l, 2));
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
  Click(l, RowPoint(l, 2));
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
  // The timer message is sent directly so the test needn't wait for the double-click time. Until
  // it arrives the second click has merely armed the edit, which is why no edit window exists just
  // before.
  SendMessage(l, WM_TIMER, 1, 0);
  HWND edit = reinterpret_cast<HWND>(SendMessage(l, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetFocus(), edit);
  // A click elsewhere in the list ends the edit.
  SetWindowText(edit, "charlie 2");
  Click(l, RowPoint(l, 0));
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
  EXPECT_EQ(GetFocus(), l);
  // A double click does not open the label.
  const POINT p = RowPoint(l, 0);
  // Item 0 is the sole selection already, so this click arms the edit as before. The double click
  // must disarm it, and the timer message then finds nothing to open.
  Click(l, p);
  SendMessage(l, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessage(l, WM_TIMER, 1, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETEDITCONTROL, 0, 0), 0);
}

TEST_F(ListViewTest, AParentMayDestroyTheListInANotification) {
  const UINT codes[] = {NM_DBLCLK, NM_CLICK, LVN_ITEMCHANGED, LVN_KEYDOWN, HDN_ITEMCLICK};
  for (UINT code : codes) {
    HWND l = MakeList(0, 5);
    g_answer = [code](NMHDR* nm) -> LRESULT {
      // Header notifications come from the header window, so its parent is the list to destroy. In
      // the other cases the sender is the list itself. The control must not touch its own data
      // after such a notification returns.
      if (nm->code == code) DestroyWindow(nm->code == HDN_ITEMCLICK ? GetParent(nm->hwndFrom) : nm->hwndFrom);
      return 0;
    };
    const POINT p = RowPoint(l, 1);
    if (code == HDN_ITEMCLICK) {
      HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
      SendMessage(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 5));
      SendMessage(header, WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
    } else if (code == LVN_KEYDOWN) {
      SendMessage(l, WM_KEYDOWN, VK_DOWN, 0);
    } else {
      Click(l, p);
      // For NM_CLICK and LVN_ITEMCHANGED the click has already destroyed the list. It is still
      // alive in the NM_DBLCLK round, which needs the double click to set the destruction off.
      if (IsWindow(l)) SendMessage(l, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    EXPECT_FALSE(IsWindow(l)) << code;
    // Cleared before the next round, because filling a new list reports LVN_ITEMCHANGED and the
    // old answer could destroy it while it is being built.
    g_answer = nullptr;
  }
}

TEST_F(ListViewTest, CustomDrawLetsTheParentColourRowsAndCells) {
  std::vector<std::pair<DWORD, int>> stages;
  g_answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    stages.emplace_back(cd->nmcd.dwDrawStage, static_cast<int>(cd->nmcd.dwItemSpec));
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT:
        // Later stages arrive only when asked for: this reply requests one call per row and one
        // after painting, and row 2 in turn asks for its cells. Colours written into the structure
        // are picked up by the list when the answer returns.
        return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPREPAINT:
        if (cd->nmcd.dwItemSpec == 1) {
          cd->clrTextBk = RGB(255, 255, 0);
          return CDRF_DODEFAULT;
        }
        return cd->nmcd.dwItemSpec == 2 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        if (cd->iSubItem == 2) cd->clrTextBk = RGB(0, 255, 255);
        return CDRF_DODEFAULT;
      default:
        return CDRF_DODEFAULT;
    }
  };
  HWND l = MakeList(0, 4);
  const POINT label1 = RowPoint(l, 1), cell2 = RowPoint(l, 2, 2), label3 = RowPoint(l, 3);
  // The sample points avoid the text so that they read background colour. Sixty pixels into the
  // label lies beyond the short "Item 1", and the cell in column 2 is sampled near its left edge
  // because its text is right-aligned.
  EXPECT_EQ(Pixel(l, label1.x + 55, label1.y - 4), RGB(255, 255, 0));
  EXPECT_EQ(Pixel(l, cell2.x - 3, cell2.y - 4), RGB(0, 255, 255));
  EXPECT_EQ(Pixel(l, label3.x + 55, label3.y - 4), GetSysColor(COLOR_WINDOW));
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front().first, CDDS_PREPAINT);
  EXPECT_EQ(stages.back().first, CDDS_POSTPAINT);
  EXPECT_NE(std::find(stages.begin(), stages.end(), std::make_pair(CDDS_ITEMPREPAINT, 3)), stages.end());
  // A parent that draws everything itself leaves the list unpainted by it.
  g_answer = [](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(nm);
    if (cd->dwDrawStage == CDDS_ITEMPREPAINT) {
      FillSolidRect(cd->hdc, &cd->rc, RGB(10, 20, 30));
      // Skipping the default is what preserves the fill. Without it the list would paint its own
      // background and text over the colour afterwards.
      return CDRF_SKIPDEFAULT;
    }
    return cd->dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  };
  EXPECT_EQ(Pixel(l, label3.x, label3.y), RGB(10, 20, 30));
}

TEST_F(ListViewTest, EnsureVisibleAndScrolling) {
  HWND l = MakeList(0, 100);
  const int perPage = static_cast<int>(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(perPage, 3);
  SendMessage(l, LVM_ENSUREVISIBLE, 50, FALSE);
  // Item 50 is below the page and becomes the last whole row, while item 10 below is above the
  // page and becomes the top one. Both are the smallest scroll that works.
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 50 - perPage + 1);
  SendMessage(l, LVM_ENSUREVISIBLE, 10, FALSE);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 10);
  SendMessage(l, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 11);
  SendMessage(l, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 11 + perPage);
  SendMessage(l, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 100 - perPage);
  RECT r;
  r.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETITEMRECT, 99, reinterpret_cast<LPARAM>(&r));
  RECT c;
  GetClientRect(l, &c);
  EXPECT_LE(r.bottom, c.bottom);
  // Horizontal scrolling moves the cells and the header together.
  SetWindowPos(l, nullptr, 0, 0, 150, 200, SWP_NOZORDER | SWP_NOMOVE);
  SendMessage(l, LVM_SCROLL, 40, 0);
  RECT cell;
  cell.top = 1;
  cell.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETSUBITEMRECT, 99, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(cell.left, 60);
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  RECT hw;
  GetWindowRect(header, &hw);
  POINT origin{hw.left, hw.top};
  ScreenToClient(l, &origin);
  // The header is moved as a window, not scrolled inside, so its own origin goes to -40.
  // Converting to client coordinates takes the list's border out of the comparison.
  EXPECT_EQ(origin.x, -40);
}

TEST_F(ListViewTest, ListModeScrollsSidewaysAndMovesByColumns) {
  HWND l = MakeList(0, 100);
  SetWindowLong(l, GWL_STYLE, (GetWindowLong(l, GWL_STYLE) & ~LVS_TYPEMASK) | LVS_LIST);
  // Sent explicitly so the list rebuilds its layout for the new view; the check that follows needs
  // the header hidden by then.
  SendMessage(l, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
  HWND header = reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(IsWindowVisible(header));
  SendMessage(l, LVM_SETCOLUMNWIDTH, 0, 90);
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 90);
  RECT first, next;
  first.left = next.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessage(l, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&next));
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(next.left, 0);
  EXPECT_EQ(next.top, first.bottom);
  // Finds how many items fit in a column by looking for the first one whose left edge is no longer
  // 0. That works only while the list is unscrolled, so it runs before any key is pressed.
  const int perColumn = [&] {
    for (int i = 1; i < 100; ++i) {
      RECT r;
      r.left = LVIR_BOUNDS;
      SendMessage(l, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
      if (r.left != 0) return i;
    }
    return 0;
  }();
  ASSERT_GT(perColumn, 2);
  SetFocus(l);
  Click(l, RowPoint(l, 1));
  Key(l, VK_RIGHT);
  EXPECT_EQ(Focused(l), 1 + perColumn);
  Key(l, VK_END);
  EXPECT_EQ(Focused(l), 99);
  EXPECT_GT(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 0);  // the first column shown moved right
  RECT last;
  last.left = LVIR_BOUNDS;
  SendMessage(l, LVM_GETITEMRECT, 99, reinterpret_cast<LPARAM>(&last));
  RECT c;
  GetClientRect(l, &c);
  EXPECT_LE(last.right, c.right);
  EXPECT_GE(last.left, 0);
  LVHITTESTINFO hit;
  hit.pt = POINT{last.left + 30, (last.top + last.bottom) / 2};
  EXPECT_EQ(SendMessage(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 99);
  SendMessage(l, WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, HeaderHitTestsDividersItemsAndKeepsItsOrder) {
  HWND h = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 300, 20, host,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(8)), nullptr, nullptr);
  const int widths[] = {50, 0, 70};  // the middle item is closed
  for (int i = 0; i < 3; ++i) {
    HDITEM item;
    item.mask = HDI_WIDTH | HDI_TEXT;
    item.cxy = widths[i];
    item.pszText = const_cast<LPSTR>("Head");
    EXPECT_EQ(SendMessage(h, HDM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
  }
  struct Case {
    int x;
    int item;
    UINT flags;
  };
  // Item 1 has no width, so both its edges lie at x 50. Up to the edge the divider belongs to item
  // 0, and just right of it the closed item can be grabbed to open it, reported as HHT_ONDIVOPEN.
  // Item 2 then fills 50 to 120.
  const Case cases[] = {
      {10, 0, HHT_ONHEADER}, {47, 0, HHT_ONDIVIDER}, {50, 0, HHT_ONDIVIDER}, {53, 1, HHT_ONDIVOPEN},
      {60, 2, HHT_ONHEADER}, {118, 2, HHT_ONDIVIDER}, {200, -1, HHT_NOWHERE},
  };
  for (const Case& c : cases) {
    HDHITTESTINFO info;
    info.pt = POINT{c.x, 10};
    EXPECT_EQ(SendMessage(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.x;
    EXPECT_EQ(info.flags, c.flags) << c.x;
  }
  // A new order moves the items' rectangles; a bad order is refused.
  int order[] = {2, 0, 1};
  EXPECT_TRUE(SendMessage(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  RECT r;
  SendMessage(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(SendMessage(h, HDM_ORDERTOINDEX, 0, 0), 2);
  int bad[] = {0, 0, 1};
  EXPECT_FALSE(SendMessage(h, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(bad)));
  // A parent that refuses a change keeps the item as it was.
  g_answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_ITEMCHANGING; };
  HDITEM wide;
  wide.mask = HDI_WIDTH;
  wide.cxy = 99;
  EXPECT_FALSE(SendMessage(h, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&wide)));
  HDITEM got;
  got.mask = HDI_WIDTH;
  SendMessage(h, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.cxy, 50);
  // A click reports the item; a press released elsewhere does not.
  g_answer = nullptr;
  g_heard.clear();
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
  // The move to y 40 leaves the 20-pixel header while the button is still down, so the second
  // press ends without a click and a single entry remains.
  SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40));
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].code, HDN_ITEMCLICK);
  EXPECT_EQ(g_heard[0].item, 2);  // order 2, 0, 1: the first 70 pixels are item 2
}

// ---- Trackbar -------------------------------------------------------------------

TEST_F(ListViewTest, TrackbarKeysAndClicksMoveAndReport) {
  HWND t = CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 0, 0, 200, 32, host,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(9)), nullptr, nullptr);
  SendMessage(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  SendMessage(t, TBM_SETPOS, TRUE, 60);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 50);
  SendMessage(t, TBM_SETPOS, TRUE, 20);
  // No page size was set, so the default of a fifth of the range applies: 50 / 5 = 10.
  EXPECT_EQ(SendMessage(t, TBM_GETPAGESIZE, 0, 0), 10);
  SendMessage(t, TBM_SETTICFREQ, 10, 0);
  // A tick every 10 from 0 to 50 makes six, counting both ends. TBM_GETTIC numbers just the ones
  // between the ends, so its index 0 is the tick at 10.
  EXPECT_EQ(SendMessage(t, TBM_GETNUMTICS, 0, 0), 6);
  EXPECT_EQ(SendMessage(t, TBM_GETTIC, 0, 0), 10);
  g_heard.clear();
  struct Case {
    int vk;
    int pos;
    WORD code;
  };
  // The rows depend on their order, as each key starts from the position the previous one left:
  // 20, 21, 20, 30, 20, 50, 0. The last row shows that a key which can't move the thumb any
  // further still reports.
  const Case cases[] = {{VK_RIGHT, 21, TB_LINEDOWN}, {VK_UP, 20, TB_LINEUP},  {VK_NEXT, 30, TB_PAGEDOWN},
                        {VK_PRIOR, 20, TB_PAGEUP},   {VK_END, 50, TB_BOTTOM}, {VK_HOME, 0, TB_TOP},
                        {VK_LEFT, 0, TB_LINEUP}};
  for (const Case& c : cases) {
    g_heard.clear();
    SendMessage(t, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 0);
    SendMessage(t, WM_KEYUP, static_cast<WPARAM>(c.vk), 0);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), c.pos) << c.vk;
    // The key press reports the movement and its release reports TB_ENDTRACK, so one stroke gives
    // two messages.
    ASSERT_EQ(g_heard.size(), 2u) << c.vk;
    EXPECT_EQ(g_heard[0].code, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(g_heard[0].item, c.code) << c.vk;
    EXPECT_EQ(g_heard[0].from, t);
    EXPECT_EQ(g_heard[1].item, TB_ENDTRACK);
  }
  // A click in the channel right of the thumb pages towards it.
  RECT thumb;
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  g_heard.clear();
  SendMessage(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, (thumb.top + thumb.bottom) / 2));
  SendMessage(t, WM_LBUTTONUP, 0, MAKELPARAM(150, (thumb.top + thumb.bottom) / 2));
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 10);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].item, TB_PAGEDOWN);
  EXPECT_EQ(g_heard[1].item, TB_ENDTRACK);
  // Dragging the thumb tracks, then reports the final position.
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
  RECT channel;
  SendMessage(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  g_heard.clear();
  SendMessage(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
  // The pointer goes 40 pixels past the channel to show that the position is held at the maximum
  // of 50. The tracking message carries that position in its high word.
  SendMessage(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(channel.right + 40, cy));
  SendMessage(t, WM_LBUTTONUP, 0, MAKELPARAM(channel.right + 40, cy));
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 50);
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].item, TB_THUMBTRACK);
  EXPECT_EQ(g_heard[0].subItem, 50);
  EXPECT_EQ(g_heard[1].item, TB_THUMBPOSITION);
  EXPECT_EQ(g_heard[2].item, TB_ENDTRACK);
  // The wheel moves a line a notch, up towards the minimum.
  g_heard.clear();
  // The wheel distance is in the high word of wParam. One notch is WHEEL_DELTA, and turning it
  // forward lowers the position from 50 to 49.
  SendMessage(t, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 49);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].item, TB_LINEUP);
  EXPECT_EQ(g_heard[1].item, TB_ENDTRACK);
  // Vertical trackbars report WM_VSCROLL.
  HWND v = CreateWindowEx(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | TBS_VERT, 210, 0, 32, 120, host, nullptr,
                          nullptr, nullptr);
  g_heard.clear();
  SendMessage(v, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(v, TBM_GETPOS, 0, 0), 1);
  // One message, not two, because no key release is sent here.
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].code, static_cast<UINT>(WM_VSCROLL));
}

}  // namespace
