/*
 * Checks the toolbar at two levels. The ToolbarLayout tests call the layout functions directly
 * with made-up measures, so sizes, wrapping and hit tests can be compared to the pixel without a
 * window. The ToolbarTest tests create a real control, send it messages and read its answers, the
 * notices its parent recorded and sometimes painted pixels. Both rest on the same figures: a 16 by
 * 15 image with 7 pixels of padding gives a 23 by 22 button, a plain separator is 8 wide, and rows
 * start 2 pixels down unless CCS_NODIVIDER is set. The mouse positions in the control tests are
 * worked out from these.
 */
#include <vector>

#include "ControlTestSupport.h"
#include "platform/controls/CustomDraw.h"
#include "platform/controls/ToolbarInternal.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SystemTables.h"

namespace {

using controls::toolbar::LayoutInput;
using controls::toolbar::LayoutItem;
using controls::toolbar::Part;

// Text is given as a width in pixels, so no font is involved.
LayoutItem Btn(BYTE style = TBSTYLE_BUTTON, BYTE state = TBSTATE_ENABLED, int text = 0) {
  LayoutItem item;
  item.style = style;
  item.state = state;
  item.textWidth = text;
  return item;
}
// A width of 0 asks for the default, which comes out as 8 pixels in the layout cases below.
LayoutItem Sep(int width = 0) {
  LayoutItem item;
  item.style = TBSTYLE_SEP;
  item.separatorWidth = width;
  return item;
}

TEST(ToolbarLayout, ButtonSizeFollowsBitmapTextAndSetSize) {
  struct Case {
    const char* name;
    DWORD style;
    // The size the caller asked for. It acts as a minimum: 30 by 28 is taken, while 10 by 10 still
    // gives 23 by 22.
    SIZE set;
    int text;
    // Rows of text to leave room for; 0 hides the text and the button is sized as if it had none.
    int rows;
    SIZE expected;
    // Stands last with a default, so only the cases without an image place need to name it.
    SIZE bitmap = {16, 15};
  };
  // Text below the image makes a button as wide as the wider of the two plus 7: 40 gives 47, while
  // 5 stays at the image's 23. The height adds up to 15 + 7 + 13 + 1 = 36. In list style the text
  // stands beside the image, so the widths add up to 16 + 7 + 40 + 4 = 67 and the height stays 22.
  const Case cases[] = {
      {"images only", 0, {0, 0}, 0, 1, {23, 22}},
      {"set size larger", 0, {30, 28}, 0, 1, {30, 28}},
      {"set size smaller than contents", 0, {10, 10}, 0, 1, {23, 22}},
      {"text below", 0, {0, 0}, 40, 1, {47, 15 + 7 + 13 + 1}},
      {"short text below", 0, {0, 0}, 5, 1, {23, 15 + 7 + 13 + 1}},
      {"text hidden in tips", 0, {0, 0}, 40, 0, {23, 22}},
      {"list text", TBSTYLE_LIST, {0, 0}, 40, 1, {16 + 7 + 40 + 4, 22}},
      // Only a bitmap size of 0 leaves no room for an image above or beside a text.
      {"text only", 0, {0, 0}, 40, 1, {47, 7 + 13 + 1}, {0, 0}},
      {"text only in the set size", 0, {23, 22}, 20, 1, {27, 22}, {0, 0}},
      {"list text only", TBSTYLE_LIST, {0, 0}, 40, 1, {7 + 40 + 4, 20}, {0, 0}},
      {"no image place, no text", 0, {0, 0}, 0, 1, {7, 7}, {0, 0}},
  };
  for (const Case& c : cases) {
    LayoutInput in;
    in.bitmap = c.bitmap;
    in.style = c.style;
    in.button = c.set;
    // Fixed, so that the expected heights do not depend on a font.
    in.lineHeight = 13;
    in.textRows = c.rows;
    // The separator is passed along to show that it has no influence on the common button size.
    const SIZE got = controls::toolbar::ButtonSize(in, {Btn(0, TBSTATE_ENABLED, c.text), Sep()});
    EXPECT_EQ(got.cx, c.expected.cx) << c.name;
    EXPECT_EQ(got.cy, c.expected.cy) << c.name;
  }
}

TEST(ToolbarLayout, ItemsFollowEachOtherAndWrap) {
  struct Case {
    const char* name;
    DWORD style;
    DWORD exStyle;
    // The width at which TBSTYLE_WRAPABLE breaks rows; the cases that leave it at 0 do not wrap by
    // width.
    int width;
    std::vector<LayoutItem> items;
    std::vector<RECT> rects;
    int rows;
  };
  const BYTE on = TBSTATE_ENABLED;
  // In the wrapable case two buttons reach 46 of 50 pixels. The separator then runs to 54 without
  // wrapping, and only the button after it starts the second row at y = 2 + 22 = 24. A drop-down
  // arrow adds 14 pixels, 23 to 37, but only with TBSTYLE_EX_DRAWDDARROWS. A hidden item keeps its
  // entry as an empty rectangle, so indexes still match the items.
  const Case cases[] = {
      {"buttons and separators",
       0,
       0,
       0,
       {Btn(), Sep(), Btn(), Sep(12), Btn()},
       {{0, 2, 23, 24}, {23, 2, 31, 24}, {31, 2, 54, 24}, {54, 2, 66, 24}, {66, 2, 89, 24}},
       1},
      {"no divider starts at the top",
       CCS_NODIVIDER,
       0,
       0,
       {Btn(), Btn()},
       {{0, 0, 23, 22}, {23, 0, 46, 22}},
       1},
      {"hidden takes no room",
       0,
       0,
       0,
       {Btn(), Btn(0, on | TBSTATE_HIDDEN), Btn()},
       {{0, 2, 23, 24}, {0, 0, 0, 0}, {23, 2, 46, 24}},
       1},
      {"wrap state ends a row",
       0,
       0,
       0,
       {Btn(0, on | TBSTATE_WRAP), Btn(), Btn()},
       {{0, 2, 23, 24}, {0, 24, 23, 46}, {23, 24, 46, 46}},
       2},
      {"wrapable wraps at the width",
       TBSTYLE_WRAPABLE,
       0,
       50,
       {Btn(), Btn(), Sep(), Btn()},
       {{0, 2, 23, 24}, {23, 2, 46, 24}, {46, 2, 54, 24}, {0, 24, 23, 46}},
       2},
      {"drop-down arrow widens",
       0,
       TBSTYLE_EX_DRAWDDARROWS,
       0,
       {Btn(TBSTYLE_DROPDOWN), Btn()},
       {{0, 2, 37, 24}, {37, 2, 60, 24}},
       1},
      {"drop-down without arrows",
       0,
       0,
       0,
       {Btn(TBSTYLE_DROPDOWN), Btn()},
       {{0, 2, 23, 24}, {23, 2, 46, 24}},
       1},
  };
  for (const Case& c : cases) {
    LayoutInput in;
    in.style = c.style;
    in.exStyle = c.exStyle;
    in.width = c.width;
    const auto out = controls::toolbar::Layout(in, c.items);
    // Must stop the test on a mismatch, since the loop below indexes both lists.
    ASSERT_EQ(out.rects.size(), c.rects.size()) << c.name;
    for (size_t i = 0; i < c.rects.size(); ++i)
      EXPECT_TRUE(EqualRect(&out.rects[i], &c.rects[i]))
          << c.name << " item " << i << ": " << out.rects[i].left << "," << out.rects[i].top << ","
          << out.rects[i].right << "," << out.rects[i].bottom;
    EXPECT_EQ(out.rows, c.rows) << c.name;
  }
}

TEST(ToolbarLayout, AutosizeButtonsTakeTheirOwnWidth) {
  LayoutInput in;
  in.lineHeight = 13;
  // The widest text sets the common size: 60 + 7 = 67. ItemWidth gives this to buttons without
  // TBSTYLE_AUTOSIZE, whatever their own text.
  const SIZE button = controls::toolbar::ButtonSize(in, {Btn(0, TBSTATE_ENABLED, 60)});
  // Only its own text counts: 30 + 7 = 37 instead of the common 67.
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE, TBSTATE_ENABLED, 30), button), 37);
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_BUTTON, TBSTATE_ENABLED, 30), button), 67);
  in.style = TBSTYLE_LIST;
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE, TBSTATE_ENABLED, 30), button),
            16 + 7 + 30 + 4);
  // Without a text the list style's extra 4 pixels are dropped too, leaving 16 + 7.
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE), button), 23);
  // A short text keeps the image's width; with a bitmap size of 0 a text is as wide as itself and the
  // padding.
  in.style = 0;
  // The text alone would need 12 + 7 = 19, less than the 23 the image takes.
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE, TBSTATE_ENABLED, 12), button), 16 + 7);
  in.bitmap = SIZE{0, 0};
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE, TBSTATE_ENABLED, 12), button), 12 + 7);
  in.style = TBSTYLE_LIST;
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(TBSTYLE_AUTOSIZE, TBSTATE_ENABLED, 30), button), 7 + 30 + 4);
}

// A flag marks the last button of a row. Six buttons over three rows stand two to a row, so 1 and
// 3 carry it. The last button of all has none, as no row follows, and asking for 10 rows gives the
// same as 6.
TEST(ToolbarLayout, WrapForRowsSpreadsTheButtons) {
  const LayoutInput in;
  const std::vector<LayoutItem> items(6, Btn());
  struct Case {
    int rows;
    std::vector<bool> wraps;
  };
  const Case cases[] = {
      {1, {false, false, false, false, false, false}}, {2, {false, false, true, false, false, false}},
      {3, {false, true, false, true, false, false}},   {6, {true, true, true, true, true, false}},
      {10, {true, true, true, true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(controls::toolbar::WrapForRows(in, items, c.rows), c.wraps) << c.rows;
}

TEST(ToolbarLayout, HitTestTellsButtonArrowAndSeparator) {
  LayoutInput in;
  in.exStyle = TBSTYLE_EX_DRAWDDARROWS;
  // Laid out as button 0 to 23, separator 23 to 31 and drop-down 31 to 68, whose arrow part begins
  // at 54. The hidden button has an empty rectangle and cannot be hit.
  const std::vector<LayoutItem> items{Btn(), Sep(), Btn(TBSTYLE_DROPDOWN), Btn(0, TBSTATE_HIDDEN)};
  const auto layout = controls::toolbar::Layout(in, items);
  struct Case {
    POINT p;
    int index;
    Part part;
  };
  // Left and top edges belong to an item, right and bottom edges do not: (22, 23) is still in the
  // first button, while y = 24 and x = 68 miss. A separator gives its index but no part.
  const Case cases[] = {
      {{0, 2}, 0, Part::kButton},      {{22, 23}, 0, Part::kButton}, {{25, 10}, 1, Part::kNone},
      {{31, 10}, 2, Part::kButton},    {{53, 10}, 2, Part::kButton}, {{54, 10}, 2, Part::kDropArrow},
      {{67, 10}, 2, Part::kDropArrow}, {{68, 10}, -1, Part::kNone},  {{5, 1}, -1, Part::kNone},
      {{5, 24}, -1, Part::kNone},
  };
  for (const Case& c : cases) {
    // Starts as a value that a miss must not leave behind, so the kNone cases prove that HitTest
    // writes the part.
    Part part = Part::kButton;
    EXPECT_EQ(controls::toolbar::HitTest(layout, items, in, c.p, &part), c.index) << c.p.x << "," << c.p.y;
    EXPECT_EQ(part, c.part) << c.p.x << "," << c.p.y;
  }
}

class ToolbarTest : public ControlTest {
 protected:
  // Does not clear the notices, so a test that counts those caused by painting or creation calls
  // ClearNotices itself.
  HWND Make(DWORD style, const std::vector<TBBUTTON>& buttons) {
    HWND tb = Create(TOOLBARCLASSNAME, nullptr, style, 0, 0, 300, 30, 50);
    // Tells the control how large the caller's TBBUTTON is; it has to come before buttons are
    // added, because the array is walked by that size.
    SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessage(tb, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    return tb;
  }
  static TBBUTTON B(int image, int command, BYTE style = TBSTYLE_BUTTON, BYTE state = TBSTATE_ENABLED) {
    TBBUTTON b;
    b.iBitmap = image;
    b.idCommand = command;
    b.fsStyle = style;
    b.fsState = state;
    return b;
  }
  // State 0 is enough for a separator, and command 0 stays clear of the ids used for buttons.
  static TBBUTTON S() { return B(0, 0, TBSTYLE_SEP, 0); }
  // Presses and releases at the same point. The release carries no MK_LBUTTON, as the button is up
  // by then.
  static void ClickAt(HWND tb, int x, int y) {
    SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(tb, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // The low word of wParam is the command id; the high word does not matter here.
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const Notice& n : notices)
      if (n.message == WM_COMMAND) out.push_back(LOWORD(n.wParam));
    return out;
  }
  // The notifications of events; the custom-draw questions of painting are counted apart.
  std::vector<UINT> NotifyCodes() const {
    std::vector<UINT> out;
    for (const Notice& n : notices)
      if (n.message == WM_NOTIFY && n.code != NM_CUSTOMDRAW) out.push_back(n.code);
    return out;
  }
  // Counts the questions only; which drawing stage each one was for is not kept.
  int CustomDraws() const {
    int n = 0;
    for (const Notice& notice : notices)
      n += notice.message == WM_NOTIFY && notice.code == NM_CUSTOMDRAW ? 1 : 0;
    return n;
  }
};

TEST_F(ToolbarTest, ButtonsAreAddedInsertedDeletedAndFound) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), S(), B(1, 101)});
  EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 3);
  TBBUTTON inserted = B(2, 102);
  EXPECT_TRUE(SendMessage(tb, TB_INSERTBUTTON, 1, reinterpret_cast<LPARAM>(&inserted)));
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 102, 0), 1);
  // The bar is now 100, 102, separator, 101, so the insertion pushed 101 from 2 to 3.
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 101, 0), 3);
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 999, 0), -1);
  TBBUTTON got;
  EXPECT_TRUE(SendMessage(tb, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, 101);
  EXPECT_EQ(got.iBitmap, 1);
  // Four buttons have the indexes 0 to 3, so 4 is the first one refused.
  EXPECT_FALSE(SendMessage(tb, TB_GETBUTTON, 4, reinterpret_cast<LPARAM>(&got)));
  EXPECT_TRUE(SendMessage(tb, TB_DELETEBUTTON, 0, 0));
  EXPECT_FALSE(SendMessage(tb, TB_DELETEBUTTON, 7, 0));
  EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 3);
  RECT r;
  // TB_GETITEMRECT takes an index, while TB_GETRECT below takes a command id.
  EXPECT_TRUE(SendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 23);
  EXPECT_TRUE(SendMessage(tb, TB_GETRECT, 101, reinterpret_cast<LPARAM>(&r)));
  // After the deletion the bar is 102, separator, 101, and the last one starts at 23 + 8 = 31.
  EXPECT_EQ(r.left, 31);
}

TEST_F(ToolbarTest, StateMessagesSetAndAnswer) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), B(1, 101)});
  struct Case {
    UINT set;
    UINT is;
    BYTE bit;
  };
  const Case cases[] = {
      {TB_CHECKBUTTON, TB_ISBUTTONCHECKED, TBSTATE_CHECKED},
      {TB_PRESSBUTTON, TB_ISBUTTONPRESSED, TBSTATE_PRESSED},
      {TB_HIDEBUTTON, TB_ISBUTTONHIDDEN, TBSTATE_HIDDEN},
      {TB_INDETERMINATE, TB_ISBUTTONINDETERMINATE, TBSTATE_INDETERMINATE},
  };
  // Each round works on 101, checks that 100 is untouched and clears the state again, so the next
  // round starts from the same bar.
  for (const Case& c : cases) {
    EXPECT_TRUE(SendMessage(tb, c.set, 101, TRUE));
    EXPECT_EQ(SendMessage(tb, c.is, 101, 0), TRUE);
    // The state must also show in the full state byte, not only in the answer to its own message.
    EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 101, 0) & c.bit, c.bit);
    EXPECT_EQ(SendMessage(tb, c.is, 100, 0), FALSE);
    EXPECT_TRUE(SendMessage(tb, c.set, 101, FALSE));
    EXPECT_EQ(SendMessage(tb, c.is, 101, 0), FALSE);
    EXPECT_FALSE(SendMessage(tb, c.set, 999, TRUE));
  }
  EXPECT_TRUE(SendMessage(tb, TB_ENABLEBUTTON, 100, FALSE));
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONENABLED, 100, 0), FALSE);
  // TB_SETSTATE replaces the whole state, so TBSTATE_ENABLED has to be given again; the button had
  // just been disabled.
  EXPECT_TRUE(SendMessage(tb, TB_SETSTATE, 100, TBSTATE_ENABLED | TBSTATE_CHECKED));
  EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 100, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 999, 0), -1);
  // Hiding a button moves the ones after it.
  SendMessage(tb, TB_HIDEBUTTON, 100, TRUE);
  RECT r;
  // A hidden button has no rectangle to give, so the message fails instead of returning an empty
  // one.
  EXPECT_FALSE(SendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_TRUE(SendMessage(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  // Button 1 has closed up from x = 23 to 0.
  EXPECT_EQ(r.left, 0);
}

TEST_F(ToolbarTest, ClickSendsCommandOnlyWhenReleasedOverAnEnabledButton) {
  // With buttons 23 pixels wide, x = 5 is on 100, x = 30 on the disabled 101 and x = 50 on 102.
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), B(1, 101, TBSTYLE_BUTTON, 0), B(2, 102)});
  ClickAt(tb, 5, 10);
  EXPECT_EQ(Commands(), std::vector<int>{100});
  EXPECT_EQ(NotifyCodes().back(), NM_CLICK);
  ClearNotices();
  ClickAt(tb, 30, 10);  // disabled
  EXPECT_TRUE(Commands().empty());
  // Pressed on one button, released over another: nothing.
  SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
  // The move carries the held button from 100 to 102. The command depends on where the press began
  // as well as on where it ends.
  SendMessage(tb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 10));
  SendMessage(tb, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
  EXPECT_TRUE(Commands().empty());
  // Escape while held cancels.
  SendMessage(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
  // Ends the press early, so the release that follows over the same button finds nothing to
  // complete.
  SendMessage(tb, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessage(tb, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ToolbarTest, CheckButtonsToggleAndGroupsKeepOneChecked) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100, TBSTYLE_CHECK), S(), B(1, 101, TBSTYLE_CHECKGROUP),
                                B(2, 102, TBSTYLE_CHECKGROUP), B(3, 103, TBSTYLE_CHECKGROUP)});
  // Asks the toolbar for the button's place and goes 3 pixels in, so the test need not work out
  // the offsets.
  auto x = [&](int command) {
    RECT r;
    SendMessage(tb, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.left + 3);
  };
  ClickAt(tb, x(100), 10);
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 100, 0), TRUE);
  ClickAt(tb, x(100), 10);
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 100, 0), FALSE);
  ClickAt(tb, x(102), 10);
  // Checking 103 releases 102, because neighbouring TBSTYLE_CHECKGROUP buttons form one group.
  ClickAt(tb, x(103), 10);
  ClickAt(tb, x(103), 10);  // a checked group button stays checked
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 101, 0), FALSE);
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 102, 0), FALSE);
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONCHECKED, 103, 0), TRUE);
  // A click sends its command even when it changes no state, as the second click on 103 does.
  EXPECT_EQ(Commands(), (std::vector<int>{100, 100, 102, 103, 103}));
}

TEST_F(ToolbarTest, DropDownButtonsNotifyInsteadOfCommand) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100, TBSTYLE_DROPDOWN), B(1, 101, TBSTYLE_DROPDOWN)});
  // Widens the first button from 23 to 37 pixels. Without this style x = 30 would fall on the
  // second button.
  SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  ClickAt(tb, 30, 10);  // the arrow of the first
  // TBN_DROPDOWN stands alone: a press on the arrow causes neither NM_CLICK nor a command.
  EXPECT_EQ(NotifyCodes(), std::vector<UINT>{TBN_DROPDOWN});
  EXPECT_TRUE(Commands().empty());
  ClearNotices();
  ClickAt(tb, 5, 10);  // its button part clicks
  EXPECT_EQ(Commands(), std::vector<int>{100});
  EXPECT_EQ(SendMessage(tb, TB_ISBUTTONPRESSED, 100, 0), FALSE);
}

TEST_F(ToolbarTest, HotItemFollowsTheMouseAndNotifies) {
  // The buttons cover 0 to 23, 31 to 54 and 54 to 77, with the separator from 23 to 31 in between.
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), S(), B(1, 101, TBSTYLE_BUTTON, 0), B(2, 102)});
  SendMessage(tb, WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 0);
  EXPECT_EQ(NotifyCodes(), std::vector<UINT>{TBN_HOTITEMCHANGE});
  SendMessage(tb, WM_MOUSEMOVE, 0, MAKELPARAM(26, 10));  // separator
  // Moving onto a separator clears the hot item rather than leaving the last button hot, and the
  // disabled button cannot become hot either.
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  SendMessage(tb, WM_MOUSEMOVE, 0, MAKELPARAM(35, 10));  // disabled
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  SendMessage(tb, WM_MOUSEMOVE, 0, MAKELPARAM(60, 10));
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 3);
  SendMessage(tb, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  // The parent may refuse a change.
  notifyResult = 1;
  // A nonzero answer to TBN_HOTITEMCHANGE stops the change, so no item becomes hot although the
  // mouse is over an enabled button.
  SendMessage(tb, WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  notifyResult = 0;
  // Gives back the former hot item, which is -1 because the refused move above set none.
  EXPECT_EQ(SendMessage(tb, TB_SETHOTITEM, 3, 0), -1);
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 3);
}

TEST_F(ToolbarTest, HitTestAnswersButtonsSeparatorsAndEmptySpace) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), S(), B(1, 101)});
  struct Case {
    POINT p;
    LRESULT expected;
  };
  // A miss is answered as a negative number one past the index: the separator at 1 gives -2, and
  // the empty space after three items gives -(3 + 1) = -4.
  const Case cases[] = {{{5, 10}, 0}, {{25, 10}, -2}, {{40, 10}, 2}, {{200, 10}, -4}};
  for (Case c : cases) EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&c.p)), c.expected);
}

TEST_F(ToolbarTest, StringsAndButtonInfo) {
  HWND tb = Make(TBSTYLE_FLAT | TBSTYLE_LIST, {});
  // The text is a run of zero-ended strings closed by one more zero, which the literal's own
  // ending supplies. The answer is the index of the first string added, so the second call gets 2.
  EXPECT_EQ(SendMessage(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Open\0Save\0")), 0);
  EXPECT_EQ(SendMessage(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Print\0")), 2);
  TBBUTTON buttons[2] = {B(0, 100), B(1, 101)};
  // iString holds either an index into the added strings, here 2 for "Print", or a pointer to a
  // text, as in the next line.
  buttons[0].iString = 2;
  buttons[1].iString = reinterpret_cast<INT_PTR>("Own text");
  SendMessage(tb, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
  char text[32] = {};
  TBBUTTONINFO info;
  info.dwMask = TBIF_TEXT | TBIF_IMAGE | TBIF_STATE | TBIF_COMMAND;
  info.pszText = text;
  info.cchText = sizeof text;
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 100, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_STREQ(text, "Print");
  EXPECT_EQ(info.fsState, TBSTATE_ENABLED);
  // With TBIF_BYINDEX the number passed is an index; without it, it is a command id. Success is
  // answered with the button's index in both cases.
  info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_STREQ(text, "Own text");
  // A short buffer gets what fits, ended by a zero.
  info.cchText = 4;
  SendMessage(tb, TB_GETBUTTONINFO, 1, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, "Own");
  TBBUTTONINFO set;
  // Changes the width and the command id together, so the button must be looked up as 200 from
  // here on.
  set.dwMask = TBIF_SIZE | TBIF_COMMAND;
  set.cx = 80;
  set.idCommand = 200;
  EXPECT_TRUE(SendMessage(tb, TB_SETBUTTONINFO, 101, reinterpret_cast<LPARAM>(&set)));
  RECT r;
  EXPECT_TRUE(SendMessage(tb, TB_GETRECT, 200, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.right - r.left, 80);
  TBBUTTONINFO wrongSize;
  // A structure size the control does not know is refused with -1, though button 100 exists.
  wrongSize.cbSize = 4;
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 100, reinterpret_cast<LPARAM>(&wrongSize)), -1);
}

TEST_F(ToolbarTest, SetRowsWrapsAndAutoSizeFollowsTheParent) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 1), B(1, 2), B(2, 3), B(3, 4)});
  RECT r{};
  // Asks for two rows, with TRUE allowing more, and receives the resulting bounds in r. Four
  // buttons stand two to a row: 2 * 23 = 46 wide and 2 + 2 * 22 = 46 high.
  SendMessage(tb, TB_SETROWS, MAKEWPARAM(2, TRUE), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(r.right, 46);
  EXPECT_EQ(r.bottom, 2 + 44);
  // Command 2 is the second button, the last of the first row. The wrap is kept as a state on the
  // button, where the layout finds it.
  EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 2, 0) & TBSTATE_WRAP, TBSTATE_WRAP);
  SendMessage(tb, TB_AUTOSIZE, 0, 0);
  RECT client;
  RECT own;
  GetClientRect(parent, &client);
  GetClientRect(tb, &own);
  EXPECT_EQ(own.right, client.right);
  // The two rows with the 2 pixels above them, and 2 more below.
  EXPECT_EQ(own.bottom, 2 + 44 + 2);
}

}  // namespace

namespace {

TEST(ToolbarLayout, AWrappingSeparatorLeavesAGapAsHighAsItIsWide) {
  LayoutInput in;
  in.style = CCS_NODIVIDER;
  // As a row break the separator's width of 6 is also the gap between rows: its rectangle runs to
  // 22 + 6 = 28, where the next row starts. It ends the first row and does not make one of its
  // own, so there are two rows and the total height is 28 + 22 = 50.
  LayoutItem sep = Sep(6);
  sep.state = TBSTATE_ENABLED | TBSTATE_WRAP;
  const auto out = controls::toolbar::Layout(in, {Btn(), sep, Btn()});
  const RECT want[] = {{0, 0, 23, 22}, {23, 0, 29, 28}, {0, 28, 23, 50}};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(EqualRect(&out.rects[i], &want[i]))
        << i << ": " << out.rects[i].left << "," << out.rects[i].top << "," << out.rects[i].right << ","
        << out.rects[i].bottom;
  EXPECT_EQ(out.rows, 2);
  EXPECT_EQ(out.extent.cy, 50);
}

TEST(ToolbarLayout, PaddingAndButtonWidthLimits) {
  LayoutInput in;
  in.pad = SIZE{3, 7};
  EXPECT_EQ(controls::toolbar::ButtonSize(in, {Btn()}).cx, 16 + 3);
  in.pad = SIZE{7, 7};
  in.minWidth = 40;
  // Computed as 23 wide, so that the limits below are seen to act in ItemWidth: a minimum of 40
  // raises it and a maximum of 20 cuts it.
  const SIZE button = controls::toolbar::ButtonSize(in, {Btn()});
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(), button), 40);
  in.minWidth = 0;
  in.maxWidth = 20;
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Btn(), button), 20);
  EXPECT_EQ(controls::toolbar::ItemWidth(in, Sep(6), button), 6);  // separators keep their width
}

TEST_F(ToolbarTest, CustomDrawAsksBeforeEachButtonWhenTheParentWantsIt) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), S(), B(1, 101)});
  // Creation may already have painted, so earlier custom-draw questions are dropped before
  // counting.
  ClearNotices();
  notifyResult = CDRF_DODEFAULT;
  PaintNow(tb);
  EXPECT_EQ(CustomDraws(), 1);  // the whole toolbar only
  ClearNotices();
  notifyResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
  // Invalidates and paints before returning, so the count below is complete.
  RedrawWindow(tb, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The answer to the first question decides how many follow, so the two runs differ only in
  // notifyResult.
  EXPECT_EQ(CustomDraws(), 1 + 2 + 1);  // before, each button (not the separator), after
  notifyResult = 0;
}

TEST_F(ToolbarTest, CustomDrawCanTakeOverTheWholePainting) {
  HWND tb = Make(TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, {B(0, 100)});
  SendMessage(tb, TB_PRESSBUTTON, 100, TRUE);  // a pressed button draws a sunken face
  notifyResult = CDRF_SKIPDEFAULT;
  RECT client;
  GetClientRect(tb, &client);
  HDC dc = GetDC(tb);
  // A colour the toolbar would not draw by itself, so a pixel that still has it was not painted
  // over.
  FillSolidRect(dc, &client, RGB(1, 2, 3));
  // Passing the context in wParam makes the toolbar paint into the one just filled.
  SendMessage(tb, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  // On the left edge of the pressed button, where a sunken border would show.
  EXPECT_EQ(GetPixel(dc, 0, 4), RGB(1, 2, 3));  // neither background nor button
  ReleaseDC(tb, dc);
  notifyResult = 0;
}

TEST_F(ToolbarTest, ANewParentHearsTheCommands) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100)});
  // A static control ignores commands and does not record them, so a redirected click leaves no
  // trace in the notices.
  HWND other = Create("Static", "", WS_CHILD, 0, 40, 10, 10, 51);
  // Answers with the former receiver. Only the target of the messages changes here.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(other), 0)),
            parent);
  ClearNotices();
  ClickAt(tb, 5, 5);
  EXPECT_TRUE(Commands().empty());  // the static heard it instead
  SendMessage(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(parent), 0);
  ClickAt(tb, 5, 5);
  EXPECT_EQ(Commands(), std::vector<int>{100});
}

TEST_F(ToolbarTest, StyleDrawTextFlagsPaddingAndBitmapReplacement) {
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), B(1, 101)});
  EXPECT_EQ(SendMessage(tb, TB_GETSTYLE, 0, 0) & TBSTYLE_FLAT, static_cast<LRESULT>(TBSTYLE_FLAT));
  EXPECT_EQ(SendMessage(tb, TB_GETBITMAP, 101, 0), 1);
  EXPECT_EQ(SendMessage(tb, TB_GETBITMAP, 999, 0), -1);
  EXPECT_EQ(SendMessage(tb, TB_SETDRAWTEXTFLAGS, DT_CENTER, DT_CENTER), 0);
  // Answers with the padding it replaces, the default of 7 by 7.
  EXPECT_EQ(SendMessage(tb, TB_SETPADDING, 0, MAKELONG(3, 5)), MAKELONG(7, 7));
  EXPECT_EQ(SendMessage(tb, TB_GETPADDING, 0, 0), MAKELONG(3, 5));

  // 32 pixels wide, which makes two images of 16.
  HBITMAP first = CreateBitmap(32, 15, 1, 32, nullptr);
  TBADDBITMAP add;
  // nID carries the bitmap handle itself here and not a resource id. The same handle later names
  // the bitmap to be replaced.
  add.nID = reinterpret_cast<UINT_PTR>(first);
  EXPECT_EQ(SendMessage(tb, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add)), 0);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(tb, TB_GETIMAGELIST, 0, 0));
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  HBITMAP second = CreateBitmap(48, 15, 1, 32, nullptr);
  TBREPLACEBITMAP replace;
  replace.nIDOld = reinterpret_cast<UINT_PTR>(first);
  replace.nIDNew = reinterpret_cast<UINT_PTR>(second);
  // The new bitmap is 48 pixels wide, so it holds three images instead of two.
  replace.nButtons = 3;
  EXPECT_TRUE(SendMessage(tb, TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace)));
  // Read through the handle fetched earlier: the replacement changes the toolbar's list in place
  // and does not give it a new one.
  EXPECT_EQ(ImageList_GetImageCount(images), 3);
  DeleteObject(first);
  DeleteObject(second);
}

// Text buttons made at run time on a toolbar that has no image list: the image place stays above
// their texts as the bitmap size gives it, and only a bitmap size of 0 takes it away.
TEST_F(ToolbarTest, TextButtonsKeepTheImagePlaceWithoutAnImageList) {
  HWND tb = Make(TBSTYLE_FLAT | CCS_NODIVIDER, {});
  // Image -1 means none, and TBSTYLE_AUTOSIZE lets the width follow the button's own text.
  TBBUTTON text = B(-1, 100, TBSTYLE_AUTOSIZE);
  text.iString = reinterpret_cast<INT_PTR>("1");
  SendMessage(tb, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&text));
  ASSERT_EQ(SendMessage(tb, TB_GETIMAGELIST, 0, 0), 0);
  // Asks again at each call, since the rectangle changes with the bitmap size.
  auto item = [tb] {
    RECT r{};
    SendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  };
  SendMessage(tb, TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
  const RECT none = item();
  SendMessage(tb, TB_SETBITMAPSIZE, 0, MAKELONG(16, 15));
  const RECT kept = item();
  EXPECT_EQ(none.top, 0);
  EXPECT_EQ(kept.top, 0);
  // Comparing the two heights cancels out the font's line height, which leaves the 15 of the image
  // place.
  EXPECT_EQ((kept.bottom - kept.top) - (none.bottom - none.top), 15) << "the image's height above the text";
  EXPECT_GE(kept.right - kept.left, 16 + 7) << "at least the image's width and the padding";
  EXPECT_LT(none.right - none.left, 16 + 7) << "the short text alone and the padding";
}

// The hot and disabled image lists are kept as set, and the control draws a disabled or hot
// button's image from its own list.
TEST_F(ToolbarTest, HotAndDisabledImageListsAreKeptAndDrawn) {
  // Both buttons use image 0, so a difference in colour can only come from the list chosen. State
  // 0 makes the second one disabled.
  HWND tb = Make(TBSTYLE_FLAT, {B(0, 100), B(0, 101, TBSTYLE_BUTTON, 0)});
  // Makes a list holding one image of a single colour. The caller owns the list and has to destroy
  // it.
  auto solid = [](COLORREF colour) {
    HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR24, 1, 1);
    HBITMAP picture = CreateBitmap(16, 15, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    RECT all{0, 0, 16, 15};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The bitmap must be out of the context before it is added, since a bitmap can be selected
    // into only one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(list, picture, nullptr);
    // The list keeps its own copy of the pixels, so the bitmap can go.
    DeleteObject(picture);
    return list;
  };
  HIMAGELIST normal = solid(RGB(200, 0, 0));
  HIMAGELIST hot = solid(RGB(230, 180, 20));
  HIMAGELIST disabled = solid(RGB(90, 90, 90));
  SendMessage(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal));
  struct Case {
    UINT set, get;
    HIMAGELIST list;
  };
  for (const Case& c : {Case{TB_SETHOTIMAGELIST, TB_GETHOTIMAGELIST, hot},
                        Case{TB_SETDISABLEDIMAGELIST, TB_GETDISABLEDIMAGELIST, disabled}}) {
    EXPECT_EQ(SendMessage(tb, c.get, 0, 0), 0) << "none at first";
    EXPECT_EQ(SendMessage(tb, c.set, 0, reinterpret_cast<LPARAM>(c.list)), 0) << "no list before";
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(tb, c.get, 0, 0)), c.list);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(tb, c.set, 0, reinterpret_cast<LPARAM>(c.list))), c.list)
        << "setting again gives back the list set before";
  }
  // The middle of each button's image: the disabled one shows the disabled list's image as it is.
  RECT first{}, second{};
  SendMessage(tb, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessage(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  PaintNow(parent);
  // The 16 by 15 image covers the middle of the 23 by 22 button, so this pixel belongs to the
  // image and not to the background.
  EXPECT_EQ(Pixel(tb, (first.left + first.right) / 2, (first.top + first.bottom) / 2), RGB(200, 0, 0));
  EXPECT_EQ(Pixel(tb, (second.left + second.right) / 2, (second.top + second.bottom) / 2), RGB(90, 90, 90));
  // Hot: the hot list's image.
  SendMessage(tb, TB_SETHOTITEM, 0, 0);
  PaintNow(parent);
  EXPECT_EQ(Pixel(tb, (first.left + first.right) / 2, (first.top + first.bottom) / 2), RGB(230, 180, 20));
  // The toolbar goes first, as it still refers to the lists. It does not own them, so the test
  // destroys them afterwards.
  DestroyWindow(tb);
  for (HIMAGELIST list : {normal, hot, disabled}) ImageList_Destroy(list);
}

}  // namespace
