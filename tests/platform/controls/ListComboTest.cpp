/*
 * Drives list boxes and combo boxes through their messages and checks items, selection, scrolling,
 * notifications and painted rows. The list tests click on rows whose position is worked out from
 * the item height the control reports. A combo box is tested as a parent of other windows: its
 * edit is found by child id, and its open list through the mouse capture the list holds. User
 * actions are expected to notify the parent and program messages to stay silent, so tests clear
 * the notices once their preparation is done. Messages within one test build on each other, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ControlTestSupport.h"
#include "platform/gdi/SystemTables.h"

namespace {

using ListBoxTest = ControlTest;

// The message carries no buffer size, so items must be shorter than 64 characters. A failed query
// leaves the zeroed buffer alone and reads as an empty string.
std::string Text(HWND list, int i) {
  char buffer[64] = {};
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// Sends the items in the order given and ignores the returned indexes, so it suits tests that
// already know where each item lands.
void Add(HWND list, std::initializer_list<const char*> items, UINT message = LB_ADDSTRING) {
  for (const char* t : items) SendMessage(list, message, 0, reinterpret_cast<LPARAM>(t));
}

TEST_F(ListBoxTest, SortedListKeepsCaseInsensitiveOrderAndItemData) {
  HWND l = Create(WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 10, 10, 120, 80, 20);
  // The number is the index at the moment of adding, not the final one. "charlie" goes in at 1,
  // between "Alpha" and "delta", and moves to 2 when "bravo" takes that place.
  const std::pair<const char*, int> adds[] = {
      {"delta", 0}, {"Alpha", 0}, {"charlie", 1}, {"bravo", 1}, {"Echo", 4}};
  for (auto [text, where] : adds) {
    LRESULT i = SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(i, where) << text;
    // Ties the data to the text, for example 700 for "charlie" and 400 for "Echo". If later
    // insertions moved the strings without their data, the second loop would find a mismatch.
    SendMessage(l, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(std::strlen(text) * 100));
  }
  const char* order[] = {"Alpha", "bravo", "charlie", "delta", "Echo"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(l, i), order[i]);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, static_cast<WPARAM>(i), 0),
              static_cast<LRESULT>(std::strlen(order[i]) * 100));
  }
  EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 2, 0), 7);
  // Index 9 does not exist, so the query has to fail before the null buffer matters.
  EXPECT_EQ(SendMessage(l, LB_GETTEXT, 9, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 9, 0), LB_ERR);
}

TEST_F(ListBoxTest, FindAndSelectStrings) {
  HWND l = Create(WC_LISTBOX, "", 0, 10, 10, 120, 80, 20);
  Add(l, {"apple", "Banana", "band", "cherry"});
  struct Case {
    UINT message;
    int start;
    const char* text;
    LRESULT expect;
  };
  // The search begins after the start index and wraps round. From 1, "ban" finds "band" at 2; from
  // 2 it passes "cherry" and "apple" and finds "Banana" at 1. A start of -1 covers the list from
  // the top. The exact form refuses a mere prefix.
  const Case cases[] = {
      {LB_FINDSTRING, -1, "BAN", 1},
      {LB_FINDSTRING, 1, "ban", 2},
      {LB_FINDSTRING, 2, "ban", 1},
      {LB_FINDSTRINGEXACT, -1, "band", 2},
      {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR},
      {LB_FINDSTRING, -1, "z", LB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(l, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
              c.expect)
        << c.text << " from " << c.start;
  // Selecting by string also accepts a prefix, and its answer is the index that becomes current.
  EXPECT_EQ(SendMessage(l, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ch")), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(ListBoxTest, UserSelectionNotifiesButProgramSelectionDoesNot) {
  HWND l = Create(WC_LISTBOX, "", LBS_NOTIFY, 10, 10, 120, 80, 21);
  Add(l, {"one", "two", "three"});
  SendMessage(l, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Codes(21).empty());
  const int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  // Row 2 begins at twice the item height; one pixel more is safely inside it whatever the font.
  SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * h + 1));
  SendMessage(l, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * h + 1));
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  SendMessage(l, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  SendMessage(l, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 1));
  // The first click brings the focus and selects row 2, the Up key selects row 1, and the double
  // click selects row 0 before it reports itself. That makes three selection changes, with
  // LBN_DBLCLK last.
  std::vector<WORD> expect{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK};
  EXPECT_EQ(Codes(21), expect);
  // -1 clears and answers LB_ERR; a list without LBS_NOTIFY stays quiet.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  HWND quiet = Create(WC_LISTBOX, "", 0, 150, 10, 120, 80, 22);
  Add(quiet, {"a", "b"});
  SendMessage(quiet, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(Codes(22).empty());
}

TEST_F(ListBoxTest, DeletingShiftsTheSelection) {
  HWND l = Create(WC_LISTBOX, "", 0, 10, 10, 120, 80, 23);
  Add(l, {"a", "b", "c", "d"});
  SendMessage(l, LB_SETCURSEL, 2, 0);
  // The answer is the number of items left. Removing the item in front of the selected "c" moves
  // the selection from 2 to 1, so it stays on the same item.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);
  // This removes the selected item itself, and no neighbour inherits the selection.
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("x")), 1);
  // An insert index of -1 appends. The list is "b", "x", "d" by then, so the new item gets index
  // 3.
  EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("z")), 3);
  EXPECT_EQ(Text(l, 3), "z");
}

TEST_F(ListBoxTest, MultipleSelectionToggles) {
  HWND l = Create(WC_LISTBOX, "", LBS_MULTIPLESEL, 10, 10, 120, 80, 24);
  Add(l, {"a", "b", "c", "d"});
  const int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  // Row 2 is clicked twice and so ends up unselected, leaving rows 0 and 3.
  for (int row : {0, 2, 3, 2}) {
    SendMessage(l, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, row * h + 1));
    SendMessage(l, WM_LBUTTONUP, 0, MAKELPARAM(5, row * h + 1));
  }
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
  int items[4] = {};
  EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 3);
  // An item index of -1 applies the change to every item.
  SendMessage(l, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 4);
  // The current-selection message belongs to single-selection lists, so a multiple-selection list
  // refuses it.
  EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ListBoxTest, SelectedItemIsHighlighted) {
  HWND l = Create(WC_LISTBOX, "", 0, 10, 10, 120, 80, 25);
  Add(l, {"a", "b"});
  const int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
  // Column 100 lies to the right of the one-letter texts, so the pixel shows the row's background
  // and not a glyph.
  EXPECT_EQ(Pixel(l, 100, h + 2), GetSysColor(COLOR_WINDOW));
  SendMessage(l, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(Pixel(l, 100, h + 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(l, 100, 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheParent) {
  HWND l = Create(WC_LISTBOX, "", LBS_OWNERDRAWFIXED, 10, 10, 120, 80, 26);
  // The measure request comes while the list is being created, so the notices must not be cleared
  // before this check.
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front().message, WM_MEASUREITEM);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 20);
  // An owner-drawn list without its own strings takes the lParam as the item's data. These numbers
  // are not addresses, and the list must not read them as text.
  SendMessage(l, LB_ADDSTRING, 0, 0x1234);
  SendMessage(l, LB_ADDSTRING, 0, 0x5678);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 0x5678);
  ClearNotices();
  // Painting the parent takes the list with it, because PaintNow includes child windows. One draw
  // request per item is expected.
  PaintNow(parent);
  int draws = 0;
  for (const Notice& n : notices) draws += n.message == WM_DRAWITEM;
  EXPECT_EQ(draws, 2);
}

// A list made with WS_VSCROLL shows its bar while it holds more items than
// rows, however it was made: empty first and filled later, emptied, filled again.
TEST_F(ListBoxTest, ScrollBarComesAndGoesWithMoreItemsThanRows) {
  HWND l = Create(WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL, 10, 10, 120, 80, 21);
  // Demands three things together: the style bit, readable scroll information, and a range ending
  // at the last index. With 23 items the maximum must be 22, so a bar left with an outdated range
  // fails as well.
  auto barShown = [&] {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    return (GetWindowLong(l, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(l, SB_VERT, &si) &&
           si.nMax == static_cast<int>(SendMessage(l, LB_GETCOUNT, 0, 0)) - 1;
  };
  EXPECT_FALSE(barShown()) << "empty";
  for (int i = 0; i < 23; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
  EXPECT_TRUE(barShown()) << "23 items";
  while (SendMessage(l, LB_GETCOUNT, 0, 0) > 1) SendMessage(l, LB_DELETESTRING, 0, 0);
  EXPECT_FALSE(barShown()) << "one item";
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  // Filling again after a reset checks that hiding the bar did not lose the wish for one expressed
  // at creation.
  for (int i = 0; i < 23; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
  EXPECT_TRUE(barShown()) << "filled again";
  SendMessage(l, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 3) << "a notch of the wheel scrolls three items";
}

using ComboBoxTest = ControlTest;

// The open list of a combo box with more items than it shows: it has its
// scroll bar, never takes the activation, scrolls with the wheel given to its
// combo box, and the row under a pointer on its lowest (partly shown) row is
// the one a release there chooses.
TEST_F(ComboBoxTest, TheOpenListOfALongListScrollsAndChoosesTheRowUnderThePointer) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 120, 137, 37);
  for (int i = 0; i < 23; ++i) {
    const std::string t = "Device " + std::to_string(i);
    SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  SendMessage(c, CB_SETCURSEL, 0, 0);
  SetFocus(c);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  // The open list holds the mouse capture, which gives the test its handle without knowing how the
  // combo box stores it.
  HWND list = GetCapture();
  ASSERT_NE(list, nullptr);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  EXPECT_TRUE((GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(list, SB_VERT, &si) && si.nMax == 22)
      << "the open list shows its scroll bar";
  EXPECT_EQ(SendMessage(list, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  // Sent to the combo box and not to the list, as the combo box has the focus while its list is
  // open.
  SendMessage(c, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3) << "the wheel scrolls the open list";
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  const int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(client.bottom % h, 0) << "the open list shows whole rows";
  // Three rows are scrolled off, and the last client pixel divided by the row height gives the row
  // on screen. With 13 pixel rows and a client height of 130 that would be 3 + 129 / 13 = 12.
  const int lowest = 3 + (client.bottom - 1) / h;
  SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, client.bottom - 1));
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3) << "lighting a row does not scroll the list";
  // The release on the lit row both chooses it and closes the list.
  SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, client.bottom - 1));
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), lowest);
  // Closed and with the focus, the wheel steps the choice.
  SendMessage(c, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), lowest - 1);
}

// The edit of a drop-down combo box hands the list's keys to its combo box;
// while the list is open a dialog leaves Return and Escape to it.
TEST_F(ComboBoxTest, TheEditOfADropDownHandsTheListKeysToItsComboBox) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 120, 150, 38);
  for (const char* t : {"Alpha", "Bravo", "Charlie", "Delta"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(c, CB_SETCURSEL, 0, 0);
  HWND edit = GetDlgItem(c, kComboEditId);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  // A prepared Return key-down, reused after each step to ask the edit whether it wants that key
  // or leaves it to the dialog.
  MSG ret{};
  ret.hwnd = edit;
  ret.message = WM_KEYDOWN;
  ret.wParam = VK_RETURN;
  // A key to press and what must hold afterwards: whether the list is open, the edit's text, and
  // whether the edit claims Return.
  struct Step {
    WPARAM key;
    bool dropped;
    const char* text;
    bool dialogLeavesReturn;
  };
  // The steps run on one combo box that starts at "Alpha", so each depends on those before it.
  // Moving in the open list leaves the edit's text alone: Down lights "Charlie" while "Bravo"
  // stays until Return takes it. In the second round Down lights "Delta", which Escape gives up.
  const Step steps[] = {
      {VK_DOWN, false, "Bravo", false},                             // steps the choice, shows it
      {static_cast<WPARAM>(VK_F1) + 3, true, "Bravo", true},       // F4 opens the list
      {VK_DOWN, true, "Bravo", true},                              // moves in the open list
      {VK_RETURN, false, "Charlie", false},                        // Return takes it and closes
      {static_cast<WPARAM>(VK_F1) + 3, true, "Charlie", true},
      {VK_DOWN, true, "Charlie", true},
      {VK_ESCAPE, false, "Charlie", false},                        // Escape closes unchanged
  };
  for (const Step& st : steps) {
    SendMessage(edit, WM_KEYDOWN, st.key, 0);
    // In a real message loop the character follows the key-down by translation; sending bypasses
    // that, so it is sent by hand. The list is already closed by then, and the text check below
    // would show a stray character.
    if (st.key == VK_RETURN || st.key == VK_ESCAPE) SendMessage(edit, WM_CHAR, st.key == VK_RETURN ? '\r' : 27, 0);
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) != 0, st.dropped) << st.text;
    EXPECT_EQ(GetWindowTextString(edit), CString(st.text));
    const bool leaves = (SendMessage(edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&ret)) &
                         DLGC_WANTMESSAGE) != 0;
    EXPECT_EQ(leaves, st.dialogLeavesReturn) << st.text;
  }
}


TEST_F(ComboBoxTest, WindowKeepsTheFieldHeightAndRemembersTheDroppedExtent) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 30);
  RECT wr;
  GetWindowRect(c, &wr);
  // The height of 150 given at creation is the extent with the list open; the window itself
  // shrinks to the field.
  EXPECT_LT(RectHeight(wr), 30);
  RECT dropped;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(RectHeight(dropped), 150);
  // Resizing follows the same split: the width applies to the window at once, while the height of
  // 200 is remembered for the open list.
  MoveWindow(c, 10, 10, 140, 200, TRUE);
  GetWindowRect(c, &wr);
  EXPECT_LT(RectHeight(wr), 30);
  EXPECT_EQ(RectWidth(wr), 140);
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(RectHeight(dropped), 200);
}

TEST_F(ComboBoxTest, ItemsWithDataAndSelection) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 120, 150, 31);
  for (const char* t : {"9600", "19200", "115200"}) {
    LRESULT i = SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The returned index is the sorted place, which is 0 for all three since each new text sorts
    // before the earlier ones. Assuming the order of adding would put the data on the wrong items.
    SendMessage(c, CB_SETITEMDATA, static_cast<WPARAM>(i), std::atoi(t));
  }
  EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 115200);  // "115200" sorts first
  // Adding items selects none of them.
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(GetWindowTextString(c), CString("9600"));
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("192")), 1);
  EXPECT_EQ(GetWindowTextString(c), CString("19200"));
  EXPECT_TRUE(Codes(31).empty());
  // Deleting the selected item leaves two items and no selection, and moves "9600" from index 2 to
  // 1.
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  char buffer[16] = {};
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_STREQ(buffer, "9600");
}

TEST_F(ComboBoxTest, PickingFromTheDroppedListNotifiesInOrder) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 32);
  for (const char* t : {"a", "b", "c"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(c, CB_SETCURSEL, 0, 0);
  ClearNotices();
  // A press on the field opens the list and brings the focus, which accounts for the first two
  // codes expected below.
  SendMessage(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // The list has the capture; releasing on its third item picks it.
  HWND list = GetCapture();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  const int h = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  // Two pixels into the third row, counted from the list's own top edge.
  SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 2 * h + 2));
  SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * h + 2));
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  // The list is closed before the change of selection is reported, so a parent reacting to
  // CBN_SELCHANGE finds it already shut.
  std::vector<WORD> expect{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE};
  EXPECT_EQ(Codes(32), expect);
}

TEST_F(ComboBoxTest, CancellingTheDroppedListKeepsTheSelection) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 33);
  for (const char* t : {"a", "b", "c"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(c, CB_SETCURSEL, 1, 0);
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = GetCapture();
  ASSERT_NE(list, nullptr);
  // Lights row 0 first, so that the check below can tell the lit row from the selection, which
  // must stay at 1.
  SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 1));
  ClearNotices();
  // Negative coordinates are outside the list. A press there cancels, and no CBN_SELCHANGE
  // follows.
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, -20));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(33), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, ArrowKeysOnAClosedListChangeTheSelectionWithNotification) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 10, 120, 150, 34);
  for (const char* t : {"red", "green", "blue"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessage(c, CB_SETCURSEL, 0, 0);
  ClearNotices();
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(c, WM_KEYDOWN, VK_DOWN, 0);  // already last: nothing
  // Typing a letter jumps to the item that begins with it, from "blue" at 2 to "green" at 1. With
  // the two Down keys that moved, this makes three changes.
  SendMessage(c, WM_CHAR, 'g', 0);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(34), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, DropDownHasAnEditChildWhoseChangesReachTheParent) {
  HWND c = Create(WC_COMBOBOX, "", CBS_DROPDOWN, 10, 10, 120, 150, 35);
  HWND edit = GetDlgItem(c, kComboEditId);
  ASSERT_NE(edit, nullptr);
  SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("preset"));
  SendMessage(c, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), CString("preset"));
  ClearNotices();
  SendMessage(edit, WM_CHAR, 'x', 0);
  // The edit's own update and change codes go to the combo box, which reports them to the parent
  // under its own id and its own codes.
  EXPECT_EQ(Codes(35), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  SendMessage(c, CB_LIMITTEXT, 3, 0);
  SetWindowText(c, "");
  // The limit was set on the combo box but takes effect in its edit, so the fourth digit is
  // refused.
  for (char ch : {'1', '2', '3', '4'}) SendMessage(edit, WM_CHAR, static_cast<WPARAM>(ch), 0);
  EXPECT_EQ(GetWindowTextString(c), CString("123"));
  SetFocus(c);
  // The combo box does not keep the focus it is given but hands it to the edit.
  EXPECT_EQ(GetFocus(), edit);
}

}  // namespace

namespace {

using SimpleComboTest = ControlTest;

TEST_F(SimpleComboTest, ListStaysShownAndChoosingFillsTheEdit) {
  HWND c = Create(WC_COMBOBOX, "", CBS_SIMPLE, 10, 10, 120, 120, 36);
  RECT wr;
  GetWindowRect(c, &wr);
  // Unlike the drop-down kinds, this one keeps its full height, because its list is part of the
  // window.
  EXPECT_EQ(RectHeight(wr), 120);
  // A font, as a dialog gives every control, leaves it its height.
  SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  GetWindowRect(c, &wr);
  EXPECT_EQ(RectHeight(wr), 120);
  for (const char* t : {"north", "south"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  HWND edit = GetDlgItem(c, kComboEditId);
  ASSERT_NE(edit, nullptr);
  // The list is the edit's sibling, and the test accepts it on either side in the window order.
  HWND list = GetWindow(edit, GW_HWNDNEXT) ? GetWindow(edit, GW_HWNDNEXT) : GetWindow(edit, GW_HWNDPREV);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  // Asking to open the list has no effect here: it is visible already, yet does not count as
  // dropped.
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  ClearNotices();
  const int h = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, h + 1));
  SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, h + 1));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetWindowTextString(c), CString("south"));
  const std::vector<WORD> codes = Codes(36);
  // Checks just that the change was reported, leaving open which other codes come with it and in
  // what order.
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
}

}  // namespace
