/*
 * Drives the tab control through its window messages and checks its answers, the notices its
 * parent records and the rectangles it reports. A test first calls MakeTabs, which stores the
 * handle in tabs, and the other helpers send their messages to that handle. The base fixture
 * supplies the recorded notices and notifyResult, the answer the parent gives to a notification,
 * so a test that changes notifyResult has to put it back before it goes on. Positions are mostly
 * taken from TabRect, because tab widths depend on the font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/gdi/ImageList.h"

namespace {

class TabTest : public ControlTest {
 protected:
  // Overwrites tabs, so a test that makes a second control has to destroy the first one itself.
  // Labels are inserted in order from index 0.
  HWND MakeTabs(DWORD style, std::initializer_list<const char*> labels, int cx = 300, int cy = 150) {
    tabs = Create(WC_TABCONTROL, "", style | WS_TABSTOP, 10, 10, cx, cy, 9);
    int i = 0;
    for (const char* l : labels) Insert(i++, l);
    // Drops whatever creation and insertion recorded, so that NotifyCodes later shows only what
    // the test itself caused.
    ClearNotices();
    return tabs;
  }
  // Gives back the index where the tab landed, or -1 on refusal. The lParam is built from the
  // index asked for, not the one given: Insert(9, "Log") stores 109 although the tab lands at 3.
  int Insert(int index, const char* label, int image = -1) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = const_cast<char*>(label);
    item.iImage = image;
    item.lParam = 100 + index;
    return static_cast<int>(SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
  }
  // Answers "<bad>" when the control refuses the index, a text that no test uses as a label, so a
  // failed query shows up in the comparison.
  std::string Label(int i) const {
    char buffer[64] = {};
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    if (!SendMessage(tabs, TCM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) return "<bad>";
    return buffer;
  }
  RECT TabRect(int i) const {
    RECT r{};
    SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Packs the middle of the tab in client coordinates, the form that mouse messages carry in
  // lParam.
  LPARAM Center(int i) const {
    RECT r = TabRect(i);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int Cur() const { return static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)); }
  // Keeps the order of arrival, so a test can compare whole sequences and not just the presence of
  // a code.
  std::vector<UINT> NotifyCodes() const {
    std::vector<UINT> out;
    for (const Notice& n : notices)
      if (n.message == WM_NOTIFY) out.push_back(n.code);
    return out;
  }
  // After DestroyWindow this still holds the dead handle until MakeTabs runs again.
  HWND tabs = nullptr;
};

TEST_F(TabTest, TabsKeepTheirOrderTextAndSelectionThroughInsertAndDelete) {
  MakeTabs(0, {"Files", "Devices"});
  EXPECT_EQ(Cur(), 0);  // the first tab starts selected
  // Inserting in front of the selected tab shifts it from 0 to 1; the selection belongs to the tab
  // and not to the index.
  EXPECT_EQ(Insert(0, "Scenes"), 0);
  EXPECT_EQ(Insert(9, "Log"), 3);  // past the end appends
  EXPECT_EQ(Insert(-1, "Bad"), -1);
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 4);
  EXPECT_EQ(Label(0) + "," + Label(1) + "," + Label(2) + "," + Label(3), "Scenes,Files,Devices,Log");
  EXPECT_EQ(Cur(), 1);  // still "Files"
  // TCM_SETCURSEL answers with the selection it replaces, here 1. An index past the end answers -1
  // and leaves the selection alone.
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 2, 0), 1);
  EXPECT_TRUE(NotifyCodes().empty());  // TCM_SETCURSEL is quiet
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_EQ(Cur(), 2);
  // Leaves Files, Devices, Log, so the selected tab slides from 2 to 1.
  EXPECT_TRUE(SendMessage(tabs, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(Cur(), 1);  // "Devices" moved down
  // Leaves Files, Log. No neighbour takes over the selection.
  EXPECT_TRUE(SendMessage(tabs, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(Cur(), -1);  // the selected tab went
  EXPECT_FALSE(SendMessage(tabs, TCM_DELETEITEM, 5, 0));
  TCITEM item;
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<char*>("Journal");
  item.lParam = 55;
  EXPECT_TRUE(SendMessage(tabs, TCM_SETITEM, 1, reinterpret_cast<LPARAM>(&item)));
  TCITEM back;
  // With only TCIF_PARAM in the mask the text pointer is not used and needs no buffer.
  back.mask = TCIF_PARAM;
  SendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(Label(1), "Journal");
  EXPECT_EQ(back.lParam, 55);
  EXPECT_TRUE(SendMessage(tabs, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(Cur(), -1);
}

TEST_F(TabTest, ClickAndArrowKeysChangeTheSelectionUnlessTheParentRefuses) {
  MakeTabs(TCS_FOCUSONBUTTONDOWN, {"Files", "Devices", "Scenes"});
  SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, Center(1));
  SendMessage(tabs, WM_LBUTTONUP, 0, Center(1));
  EXPECT_EQ(Cur(), 1);
  EXPECT_EQ(GetFocus(), tabs);
  // TCN_SELCHANGING has to come first, since the parent's answer to it decides whether the change
  // happens at all.
  EXPECT_EQ(NotifyCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
  // Refused: nothing changes.
  ClearNotices();
  notifyResult = TRUE;
  SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, Center(2));
  EXPECT_EQ(Cur(), 1);
  // Without this the parent would go on refusing and the key cases below would stay on tab 1.
  notifyResult = 0;
  struct Case {
    WPARAM key;
    int selected;
  };
  // The cases build on each other, starting from tab 1. Right at the last tab and Left at the
  // first stay where they are; the selection does not wrap round.
  const Case keys[] = {{VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_HOME, 0}, {VK_LEFT, 0}, {VK_END, 2}};
  for (const Case& k : keys) {
    ClearNotices();
    SendMessage(tabs, WM_KEYDOWN, k.key, 0);
    EXPECT_EQ(Cur(), k.selected) << "key " << k.key;
    // Keys that move nothing still send TCN_KEYDOWN. The assertion also guards front() against an
    // empty list.
    ASSERT_FALSE(NotifyCodes().empty());
    EXPECT_EQ(NotifyCodes().front(), TCN_KEYDOWN);
  }
  // A click outside every tab changes nothing.
  ClearNotices();
  // Close to the bottom right corner of the 300 by 150 control, below the row of tabs.
  SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(290, 140));
  EXPECT_EQ(Cur(), 2);
  EXPECT_TRUE(NotifyCodes().empty());
  // Without this flag a dialog would use the arrow keys to move between its controls.
  EXPECT_EQ(SendMessage(tabs, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
  // Focus shows on the selected tab; losing it hides it again.
  SetFocus(tabs);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURFOCUS, 0, 0), 2);
  SetFocus(parent);
  EXPECT_NE(GetFocus(), tabs);
}

TEST_F(TabTest, TooltipStyleGivesTheTabsATooltipThatCanBeReplaced) {
  MakeTabs(TCS_TOOLTIPS, {"Files"});
  HWND tip = reinterpret_cast<HWND>(SendMessage(tabs, TCM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  char cls[32] = {};
  GetClassName(tip, cls, sizeof cls);
  EXPECT_STREQ(cls, TOOLTIPS_CLASS);
  // Owned by the parent and not by the tab control; otherwise destroying tabs would take this
  // window along and the ownership check below would prove nothing.
  HWND other = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  SendMessage(tabs, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(other), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tabs, TCM_GETTOOLTIPS, 0, 0)), other);
  EXPECT_FALSE(IsWindow(tip));  // its own is gone
  DestroyWindow(tabs);
  EXPECT_TRUE(IsWindow(other));  // one it was given is not its to destroy
  DestroyWindow(other);
  MakeTabs(0, {"Files"});
  EXPECT_EQ(SendMessage(tabs, TCM_GETTOOLTIPS, 0, 0), 0);
}

TEST_F(TabTest, HitTestAndPageRectangleFollowTheTabs) {
  for (DWORD style : {DWORD{0}, TCS_BOTTOM}) {
    MakeTabs(style, {"Files", "Devices"});
    TCHITTESTINFO info;
    const RECT r0 = TabRect(0), r1 = TabRect(1);
    EXPECT_EQ(r0.right, r1.left);
    EXPECT_EQ(r0.top, r1.top);
    info.pt = POINT{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2};
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.flags, TCHT_ONITEMLABEL);
    // Level with the tabs but 20 pixels past the last one, so only the horizontal position misses.
    info.pt = POINT{r1.right + 20, r1.top + 2};
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), -1);
    EXPECT_EQ(info.flags, TCHT_NOWHERE);
    RECT client;
    GetClientRect(tabs, &client);
    RECT page = client;
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    // The page lies clear of the tabs, on the side away from them.
    if (style & TCS_BOTTOM) {
      EXPECT_LE(page.bottom, r0.top);
      EXPECT_GT(r0.top, client.bottom / 2);
    } else {
      EXPECT_GE(page.top, r0.bottom);
      EXPECT_LT(r0.bottom, client.bottom / 2);
    }
    RECT back = page;
    // TRUE turns a page rectangle back into the whole control's, so the round trip must give
    // exactly the client area.
    SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.left, client.left);
    EXPECT_EQ(back.top, client.top);
    EXPECT_EQ(back.right, client.right);
    EXPECT_EQ(back.bottom, client.bottom);
    DestroyWindow(tabs);
  }
}

TEST_F(TabTest, ManyTabsWrapIntoRowsWithTheSelectedRowAtThePage) {
  MakeTabs(TCS_MULTILINE, {"Network one", "Network two", "Network three", "Network four", "Network five"}, 200, 200);
  const int rows = static_cast<int>(SendMessage(tabs, TCM_GETROWCOUNT, 0, 0));
  // The exact number of rows depends on the font, so only wrapping itself is checked.
  EXPECT_GE(rows, 2);
  SendMessage(tabs, TCM_SETCURSEL, 0, 0);
  // Tab 0 is selected, so its row is the one at the page; this top is the reference for the next
  // selection.
  const int pageSideRowTop = TabRect(0).top;
  SendMessage(tabs, TCM_SETCURSEL, 4, 0);
  EXPECT_EQ(TabRect(4).top, pageSideRowTop);  // the selected tab's row moved next to the page
  EXPECT_LT(TabRect(0).top, pageSideRowTop);
  // Images widen the tabs and are found by the hit test.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HBITMAP bmp = CreateBitmap(16, 16, 1, 32, nullptr);
  ImageList_Add(images, bmp, nullptr);
  const int before = TabRect(0).right - TabRect(0).left;
  SendMessage(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  TCITEM item;
  item.mask = TCIF_IMAGE;
  item.iImage = 0;
  SendMessage(tabs, TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  const RECT r = TabRect(0);
  EXPECT_GT(r.right - r.left, before);
  TCHITTESTINFO info;
  // Seven pixels in from the left edge falls on the 16 pixel image.
  info.pt = POINT{r.left + 7, (r.top + r.bottom) / 2};
  EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.flags, TCHT_ONITEMICON);
  // The control goes before the image list it still refers to. The bitmap was copied by
  // ImageList_Add and stays the test's to delete.
  DestroyWindow(tabs);
  ImageList_Destroy(images);
  DeleteObject(bmp);
}

}  // namespace

namespace {

TEST_F(TabTest, ARowTooLongScrollsToShowTheSelectedTab) {
  MakeTabs(0, {"Network one", "Network two", "Network three", "Network four"}, 150, 80);
  HWND arrows = GetWindow(tabs, GW_CHILD);
  ASSERT_NE(arrows, nullptr);
  char cls[32] = {};
  GetClassName(arrows, cls, sizeof cls);
  EXPECT_STREQ(cls, UPDOWN_CLASS);
  EXPECT_TRUE(IsWindowVisible(arrows));
  RECT arrowRect;
  GetWindowRect(arrows, &arrowRect);
  POINT arrowCorner{arrowRect.left, arrowRect.top};
  // Tab rectangles are in client coordinates, so the corner of the arrows must be converted before
  // the two are compared.
  ScreenToClient(tabs, &arrowCorner);
  SendMessage(tabs, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(Cur(), 3);
  const RECT last = TabRect(3);
  EXPECT_LE(last.right, arrowCorner.x);  // in view, left of the arrows
  EXPECT_GE(last.left, 0);
  // The first tab scrolled out of view is not hit.
  TCHITTESTINFO info;
  info.pt = POINT{5, (last.top + last.bottom) / 2};
  const int hit = static_cast<int>(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  // Above 0 means that a tab is hit, but not the first one, whose place at x = 5 has been taken by
  // a later tab.
  EXPECT_GT(hit, 0);
  // The arrows scroll back to the start.
  SendMessage(tabs, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(arrows));
  // An unscrolled row starts 2 pixels in. Scrolling moves only the view, so the selection stays at
  // 3.
  EXPECT_EQ(TabRect(0).left, 2);
  EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(Cur(), 3);
  // Room enough again: no arrows.
  SetWindowPos(tabs, nullptr, 0, 0, 600, 80, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(IsWindowVisible(arrows));
  EXPECT_EQ(TabRect(0).left, 2);
}

}  // namespace
