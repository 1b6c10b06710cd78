// The cool menu's conversion, measuring, hiding and expanding of items, its
// recent-command list, its mnemonics and its drawn marks, and a whole popup
// loop through the toolkit's popup menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"
#include "tests/uitoolkit/menus/MenuTestSupport.h"
#include "uitoolkit/core/MenuItemInfo.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

// The ids run on from 100, but positions in the fixture's menu do not follow them, because
// separators stand between the items: New is at 0, Open at 1, Hidden A at 3, Hidden B at 5, Hidden
// C at 6 and Exit at 8, with separators at 2, 4 and 7. Tests that address an item by position rely
// on this.
constexpr UINT kNew = 100, kOpen = 101, kHiddenA = 102, kHiddenB = 103, kHiddenC = 104, kExit = 105;
constexpr UINT kExpand = ID_KT_MENU_EXPAND;

class CoolMenuTest : public MenuOwnerTest {
 protected:
  void SetUp() override {
    MenuOwnerTest::SetUp();
    cool.HookWindow(owner);
    menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, kNew, "&New\tCtrl+N");
    AppendMenu(menu, MF_STRING, kOpen, "&Open...");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kHiddenA, "Hidden &A");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kHiddenB, "Hidden &B");
    AppendMenu(menu, MF_STRING, kHiddenC, "Hidden &C");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kExit, "E&xit");
    // Taken while the menu is still untouched, so that tests can compare it with the menu after
    // hiding and restoring. A separator appears in it as 0.
    original = Ids(menu);
  }
  void TearDown() override {
    // The hook is taken off before the menu goes and before the base fixture tears down its owner
    // window.
    cool.HookWindow(static_cast<HWND>(nullptr));
    if (IsMenu(menu)) DestroyMenu(menu);
    MenuOwnerTest::TearDown();
  }
  // The order matters: a command enters the recent list only if it is already hidden or recent, so
  // the three are hidden first. A failed ASSERT here leaves only this helper, and the calling test
  // goes on.
  void HideThreeWithOneRecent() {
    const UINT hidden[] = {kHiddenA, kHiddenB, kHiddenC};
    ASSERT_TRUE(cool.AddHiddenCommands(hidden, 3));
    ASSERT_TRUE(cool.AddToRecentItems(kHiddenB));
  }
  // Builds the request the system would send for the item at this position. The item must have
  // been converted first, because the cool menu recognises its own items by their item data.
  MEASUREITEMSTRUCT Measure(int pos) {
    CKTMenuItemInfo info;
    info.fMask = MIIM_DATA | MIIM_ID;
    GetMenuItemInfo(menu, static_cast<UINT>(pos), TRUE, &info);
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = info.wID;
    mis.itemData = info.dwItemData;
    EXPECT_TRUE(cool.OnMeasureItem(&mis));
    return mis;
  }
  // Measures the raw string, so an ampersand counts as a character with its own width. The
  // expected text in the measuring test therefore keeps its "&".
  int TextWidth(const char* text, bool bold = false) {
    HDC dc = GetWindowDC(owner);
    HGDIOBJ old = SelectObject(
        dc, bold ? static_cast<HFONT>(ktAfxData->m_fontBold) : static_cast<HFONT>(ktAfxData->m_font));
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(owner, dc);
    return size.cx;
  }

  CKTCoolMenu cool;
  HMENU menu = nullptr;
  std::vector<UINT> original;
};

TEST_F(CoolMenuTest, ItemsAreMeasuredFromTheirTextWithTheShortcutAsThreeXs) {
  cool.ConvertMenu(menu, TRUE);
  const int cy = GetSystemMetrics(SM_CYMENU);
  const SIZE image = cool.ImageSize();
  // The menu is converted once and measured under both looks, so the look has to be read at each
  // measurement and not remembered from the conversion.
  for (const BOOL flat : {FALSE, TRUE}) {
    ktAfxData->m_bFlatLook = flat;
    SCOPED_TRACE(flat ? "flat" : "classic");
    const int tabbed = TextWidth("&NewXXXCtrl+N");
    // The flat look has one image column and 28 pixels of spacing, the classic look two image
    // widths and 2 pixels. With an image 16 wide that adds 44 or 34 to the text.
    const int expectedWidth = flat ? tabbed + image.cx + 28 : tabbed + 2 * image.cx + 2;
    const MEASUREITEMSTRUCT first = Measure(0);
    EXPECT_EQ(static_cast<int>(first.itemWidth), std::max(expectedWidth, 100));
    // The image's height with its margin competes with the system's menu line, and the larger
    // wins. An image 15 high asks for 21 in the flat look and 19 in the classic one.
    const int plainHeight = std::max<int>(image.cy + 4 + (flat ? 2 : 0), cy);
    EXPECT_EQ(static_cast<int>(first.itemHeight),
              plainHeight + (flat ? 2 : 0));  // the first item gets 2 more
    // A short text is still 100 wide; a separator is half a menu line and no width.
    EXPECT_EQ(Measure(8).itemWidth, std::max<UINT>(100u, Measure(8).itemWidth));
    EXPECT_GE(Measure(1).itemWidth, 100u);
    const MEASUREITEMSTRUCT separator = Measure(2);
    EXPECT_EQ(separator.itemWidth, 0u);
    EXPECT_EQ(static_cast<int>(separator.itemHeight), cy / 2);
    // The last item gives the frame's height to the flat look's border.
    const MEASUREITEMSTRUCT last = Measure(8);
    EXPECT_EQ(static_cast<int>(last.itemHeight), flat ? plainHeight + 2 - 2 * KTDialogFrameY() : plainHeight);
  }
  // Someone else's owner-drawn item is not measured.
  MEASUREITEMSTRUCT foreign;
  // This item data is a plain number that no conversion put there, so the request must be turned
  // down.
  foreign.CtlType = ODT_MENU;
  foreign.itemData = 0x1234;
  EXPECT_FALSE(cool.OnMeasureItem(&foreign));
}

TEST_F(CoolMenuTest, HiddenCommandsLeaveTheToolkitsPopupAndComeBackWhenExpanded) {
  HideThreeWithOneRecent();
  // The object is never attached to the menu. That it exists is enough, as the next test shows by
  // making the same call without one.
  CKTPopupMenu popup;  // hiding happens only in the toolkit's popups
  // Of nine entries A, C and one separator go, which leaves six, and the expand item makes seven.
  // B stays although it was hidden, because it is recent.
  cool.OnInitMenuPopup(menu, 0, FALSE);
  // Hidden A and C go, the separator left beside another goes, the expand item ends the menu.
  EXPECT_EQ(Ids(menu), (std::vector<UINT>{kNew, kOpen, 0, kHiddenB, 0, kExit, kExpand}));
  // Sets by hand the global flag that stands for a chosen expand item, so that restoring can be
  // tested without running a popup loop.
  ktMenuExpand = TRUE;
  EXPECT_TRUE(cool.RestoreHiddenItems(menu));
  EXPECT_EQ(Ids(menu), original);
  // The loop's end gives every item its own text back and drops every record.
  cool.OnMenuSelect(0, 0xFFFF, nullptr);
  // A menu select with flags 0xFFFF and no menu is how the system reports that the menu has
  // closed. The flag is global, so a value left set would carry over to later popups.
  EXPECT_FALSE(ktMenuExpand);
  EXPECT_EQ(Ids(menu), original);
  EXPECT_EQ(TextOf(menu, 3), CString("Hidden &A"));
  EXPECT_EQ(TextOf(menu, 0), CString("&New\tCtrl+N"));
  EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_EQ(cool.RecordCount(), 0);
}

TEST_F(CoolMenuTest, OutsideTheToolkitsPopupsNothingIsHidden) {
  HideThreeWithOneRecent();
  cool.OnInitMenuPopup(menu, 0, FALSE);
  EXPECT_EQ(Ids(menu), original);
  // Conversion does not depend on the toolkit's popup: the items become owner-drawn here too, and
  // only the hiding is left out.
  EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_OWNERDRAW);
  cool.OnMenuSelect(0, 0xFFFF, nullptr);
  EXPECT_EQ(cool.RecordCount(), 0);
}

TEST_F(CoolMenuTest, RecentCommandsKeepTheNewestFiveMostRecentFirst) {
  const UINT hidden[] = {1, 2, 3, 4, 5, 6, 7};
  cool.AddHiddenCommands(hidden, 7);
  EXPECT_FALSE(cool.AddToRecentItems(999));  // neither hidden nor recent
  // Six choices overflow the five places. The list ends as 6, 5, 4, 3, 2, and 1 has dropped out.
  for (UINT id = 1; id <= 6; ++id) EXPECT_TRUE(cool.AddToRecentItems(id));
  const struct {
    UINT id;
    bool recent;
  } cases[] = {{1, false}, {2, true}, {6, true}, {7, false}};
  for (const auto& c : cases) EXPECT_EQ(cool.IsRecentItem(c.id) != FALSE, c.recent) << c.id;
  // A command that is recent no longer counts as hidden, while 7, which has not been chosen yet,
  // still does.
  EXPECT_TRUE(cool.IsHiddenCommand(7));
  EXPECT_FALSE(cool.IsHiddenCommand(6));
  // Choosing a remembered one again moves it to the front: 3 now outlives 2.
  cool.AddToRecentItems(3);
  // Choosing 3 made the list 3, 6, 5, 4, 2. Adding 7 gives 7, 3, 6, 5, 4, so 2 falls off the end.
  cool.AddToRecentItems(7);
  EXPECT_TRUE(cool.IsRecentItem(3));
  EXPECT_FALSE(cool.IsRecentItem(2));
  // The list is also kept in the profile, with Item1 as the newest entry.
  EXPECT_EQ(m_profile.GetProfileInt("Recent Item List", "Item1", 0), 7);
  EXPECT_EQ(m_profile.GetProfileInt("Recent Item List", "Item2", 0), 3);
  cool.ClearRecentItems();
  // The default of -1 comes back because clearing removes the stored entries as well as those in
  // memory.
  EXPECT_EQ(m_profile.GetProfileInt("Recent Item List", "Item1", -1), -1);
}

TEST_F(CoolMenuTest, MnemonicsExecuteAUniqueItemAndStepThroughRepeatedOnes) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "&Apple");
  AppendMenu(m, MF_STRING, 2, "&Banana");
  AppendMenu(m, MF_STRING, 3, "&avocado");
  cool.ConvertMenu(m, TRUE);
  // The low word of the answer is an item's position and the high word the action. With "a" and
  // nothing highlighted, position 0 is selected; from 0 the next match is 2, and from 2 the search
  // wraps to 0. Letter case makes no difference, and a letter without a match gives 0.
  const struct {
    UINT ch;
    int highlighted;
    LRESULT expected;
  } cases[] = {
      {'b', -1, MAKELONG(1, MNC_EXECUTE)}, {'B', -1, MAKELONG(1, MNC_EXECUTE)},
      {'a', -1, MAKELONG(0, MNC_SELECT)},  {'a', 0, MAKELONG(2, MNC_SELECT)},
      {'A', 2, MAKELONG(0, MNC_SELECT)},   {'z', -1, 0},
  };
  for (const auto& c : cases) {
    // Every item's state is written for each case, so that the highlight of the case before does
    // not linger.
    for (int pos = 0; pos < 3; ++pos) {
      CKTMenuItemInfo state;
      state.fMask = MIIM_STATE;
      state.fState = pos == c.highlighted ? MFS_HILITE : 0;
      SetMenuItemInfo(m, static_cast<UINT>(pos), TRUE, &state);
    }
    // The call has no parameter for the current item; the starting point of the search is the
    // highlight set just above.
    EXPECT_EQ(cool.OnMenuChar(c.ch, MF_POPUP, m), c.expected)
        << static_cast<char>(c.ch) << " " << c.highlighted;
  }
  // The fixture's TearDown knows only its own menu, so the test turns this one back while it still
  // exists and then destroys it.
  cool.ConvertMenu(m, FALSE);
  DestroyMenu(m);
}

// Draws into a 40 by 40 memory bitmap, so that single pixels can be read back without a window on
// the screen.
class MarkPixels : public CoolMenuTest {
 protected:
  void SetUp() override {
    CoolMenuTest::SetUp();
    bitmap = CreateBitmap(40, 40, 1, 32, nullptr);
    dc.Attach(CreateCompatibleDC(nullptr));
    old = SelectObject(dc, bitmap);
    // A bitmap created without bits has undefined contents, so it is painted before anything is
    // drawn on it.
    FillSolidRect(dc, 0, 0, 40, 40, kPaper);
  }
  void TearDown() override {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first. Detaching leaves the CDC without a handle, and the DC is deleted just once.
    SelectObject(dc, old);
    DeleteDC(dc.Detach());
    DeleteObject(bitmap);
    CoolMenuTest::TearDown();
  }
  static constexpr COLORREF kPaper = RGB(1, 2, 3);
  HBITMAP bitmap = nullptr;
  CDC dc;
  HGDIOBJ old = nullptr;
};

TEST_F(MarkPixels, TickRadioDotAndChevronAreDrawnPixelByPixel) {
  ktAfxData->m_bFlatLook = FALSE;
  const COLORREF mark = ktAfxData->m_clr3DDkShadow;
  cool.DrawCheckMark(&dc, CRect(0, 0, 20, 20), TRUE, FALSE, nullptr);
  // The short stroke falls from (6,9) to (8,11) and the long one rises from (9,11) to (11,9). The
  // second line of each pair checks the stroke's other row, since the tick is two pixels thick.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GetPixel(dc, 6 + i, 9 + i), mark);
    EXPECT_EQ(GetPixel(dc, 6 + i, 10 + i), mark);
    EXPECT_EQ(GetPixel(dc, 9 + i, 11 - i), mark);
    EXPECT_EQ(GetPixel(dc, 9 + i, 10 - i), mark);
  }
  EXPECT_EQ(GetPixel(dc, 12, 7), mark);
  EXPECT_EQ(GetPixel(dc, 13, 7), ktAfxData->m_clrBtnHilite);  // the classic look's highlight when selected
  // A radio item shows a dot five rows high instead, drawn with the pen the DC holds
  // (here one of a colour nothing else uses), in either look and state.
  const COLORREF pen = RGB(200, 30, 90);
  HPEN dotPen = CreatePen(PS_SOLID, 1, pen);
  HGDIOBJ oldPen = SelectObject(dc, dotPen);
  for (const BOOL flat : {FALSE, TRUE})
    for (const BOOL disabled : {FALSE, TRUE}) {
      ktAfxData->m_bFlatLook = flat;
      // Each pass starts on clean paper, as the dot of the pass before would otherwise satisfy the
      // checks.
      FillSolidRect(dc, 0, 0, 40, 40, kPaper);
      // A non-null bitmap handle asks for the dot instead of the tick; the value 1 names no real
      // bitmap.
      cool.DrawCheckMark(&dc, CRect(0, 0, 20, 20), FALSE, disabled, reinterpret_cast<HBITMAP>(1));
      const int d = flat ? 2 : 0;  // the flat look's mark sits two pixels in
      const std::pair<int, int> dot[] = {{8, 8}, {10, 8}, {7, 9}, {11, 10}, {7, 11}, {8, 12}, {10, 12}};
      for (const auto& [px, py] : dot)
        EXPECT_EQ(GetPixel(dc, px + d, py + d), pen) << flat << disabled << " " << px << "," << py;
      // Two corners of the five by five square and two points just outside it must stay empty,
      // which is what makes the dot round and keeps it in its place.
      EXPECT_NE(GetPixel(dc, 7 + d, 8 + d), pen);
      EXPECT_NE(GetPixel(dc, 11 + d, 12 + d), pen);
      EXPECT_NE(GetPixel(dc, 12 + d, 10 + d), pen);
      EXPECT_NE(GetPixel(dc, 6 + d, 9 + d), pen);
    }
  ktAfxData->m_bFlatLook = FALSE;
  SelectObject(dc, oldPen);
  DeleteObject(dotPen);
  // The expand item's two chevrons: a "v" five pixels wide, two thick, four apart.
  FillSolidRect(dc, 0, 0, 40, 40, kPaper);
  cool.DrawChevron(&dc, CRect(0, 0, 25, 13), FALSE);
  // The pair of chevrons is five wide and eight high and sits in the middle of the rectangle: x is
  // 10, and y is 2 after rounding down. The tips of the two are then at (12,5) and (12,9).
  const int x = (25 - 5) / 2, y = (13 - 8) / 2;
  for (const int top : {y, y + 4}) {
    EXPECT_EQ(GetPixel(dc, x, top), ktAfxData->m_clrMenuText);
    EXPECT_EQ(GetPixel(dc, x + 2, top + 3), ktAfxData->m_clrMenuText);
    EXPECT_EQ(GetPixel(dc, x + 4, top), ktAfxData->m_clrMenuText);
  }
  // The space between the arms stays open at the top, so a filled triangle would fail here.
  EXPECT_NE(GetPixel(dc, x + 2, y), ktAfxData->m_clrMenuText);
}

TEST_F(MarkPixels, FlatItemsHaveAnImageColumnAndAFramedHotItem) {
  ktAfxData->m_bFlatLook = TRUE;
  cool.ConvertMenu(menu, TRUE);
  CKTMenuItemInfo info;
  info.fMask = MIIM_DATA;
  // Position 1 is neither the first nor the last item, both of which the flat look measures
  // differently.
  GetMenuItemInfo(menu, 1, TRUE, &info);
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_MENU;
  dis.hDC = dc;
  dis.itemData = info.dwItemData;
  dis.rcItem = RECT{0, 0, 30, 22};
  dis.itemState = 0;
  ASSERT_TRUE(cool.OnDrawItem(&dis));
  EXPECT_EQ(GetPixel(dc, 0, 5), ktAfxData->m_clrFlatBorder);     // the menu's one-pixel border
  EXPECT_EQ(GetPixel(dc, 5, 5), ktAfxData->m_clrFlatFace);       // the image column
  EXPECT_EQ(GetPixel(dc, 27, 5), ktAfxData->m_clrFlatMenuBack);  // the text area
  // The item is drawn again over the same pixels, so the image column at (5,5) must change from
  // the face colour to the hot one.
  dis.itemState = ODS_SELECTED;
  ASSERT_TRUE(cool.OnDrawItem(&dis));
  EXPECT_EQ(GetPixel(dc, 2, 1), ktAfxData->m_clrHighlight);  // the hot frame
  EXPECT_EQ(GetPixel(dc, 5, 5), ktAfxData->m_clrFlatHot);
  cool.ConvertMenu(menu, FALSE);
}

TEST_F(CoolMenuTest, ImagesOfABitmapStripGoToTheirCommands) {
  HBITMAP strip = CreateBitmap(48, 15, 1, 32, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, strip);
  FillSolidRect(mem, 0, 0, 48, 15, ktAfxData->m_clrBtnFace);
  FillSolidRect(mem, 2, 2, 10, 10, RGB(200, 0, 0));
  // A bitmap can be selected into only one DC at a time, so the strip is released before the cool
  // menu gets it.
  SelectObject(mem, old);
  DeleteDC(mem);
  // The 0 names no command and gets no image, so three entries give two images, numbered 0 and 1
  // without a gap.
  const UINT ids[] = {kNew, 0, kOpen};
  EXPECT_FALSE(cool.AddImages(static_cast<HBITMAP>(nullptr), ids, 3));
  EXPECT_TRUE(cool.AddImages(strip, ids, 3));
  // The cool menu keeps the images in a list of its own, so the caller may delete the strip at
  // once.
  DeleteObject(strip);
  EXPECT_EQ(cool.ImageCount(), 2);
  EXPECT_EQ(cool.ImageOf(kNew), 0);
  EXPECT_EQ(cool.ImageOf(kOpen), 1);
  EXPECT_EQ(cool.ImageOf(kExit), -1);
  // A second image for a command is ignored.
  HICON icon = ImageList_GetIcon(cool.m_images, 0, ILD_NORMAL);
  cool.AddImage(kNew, icon, 16, 15);
  EXPECT_EQ(cool.ImageCount(), 2);
  cool.ConvertMenu(menu, TRUE);
  CKTMenuItemInfo info;
  info.fMask = MIIM_DATA;
  GetMenuItemInfo(menu, 0, TRUE, &info);
  ASSERT_NE(CKTCoolMenuItem::FromItemData(info.dwItemData), nullptr);
  EXPECT_EQ(CKTCoolMenuItem::FromItemData(info.dwItemData)->m_nImage, 0);
  cool.ConvertMenu(menu, FALSE);
}

TEST_F(CoolMenuTest, AToolbarResourceGivesItsButtonsImagesAndAMissingOneStopsTheList) {
  // Three buttons and a separator; the strip's light grey is the transparent face.
  constexpr UINT kBar = 7811, kMissing = 7812;
  // A bitmap resource starts at the info header, without a file header. The 40 bytes of header are
  // followed by 15 rows of 144 bytes, already a multiple of four, which makes 2200 bytes.
  std::vector<BYTE> bmp(40 + static_cast<size_t>(((48 * 3 + 3) & ~3) * 15), 0);
  // The header's fields are little-endian and these values all fit in one byte, so setting the
  // lowest byte of each is enough: header size, width, height, planes and bits per pixel.
  bmp[0] = 40;
  bmp[4] = 48;
  bmp[8] = 15;
  bmp[12] = 1;
  bmp[14] = 24;
  for (size_t i = 40; i < bmp.size(); ++i) bmp[i] = 192;
  // The separator has no picture in the strip: its 48 pixels hold three images of 16, for New,
  // Open and Exit.
  AddToolbarResource(kBar, 16, 15, {kNew, 0, kOpen, kExit});
  AddBitmapResource(kBar, bmp);
  EXPECT_TRUE(cool.LoadToolbar(kBar));
  EXPECT_EQ(cool.ImageCount(), 3);
  EXPECT_EQ(cool.ImageOf(kNew), 0);
  EXPECT_EQ(cool.ImageOf(kOpen), 1);
  EXPECT_EQ(cool.ImageOf(kExit), 2);
  EXPECT_EQ(cool.ImageSize().cx, 16);
  EXPECT_EQ(cool.ImageSize().cy, 15);
  EXPECT_FALSE(cool.LoadToolbar(kMissing));
  const UINT ids[] = {kBar, kMissing, kBar};
  EXPECT_FALSE(cool.LoadToolbars(ids, 3));
  EXPECT_TRUE(cool.LoadToolbars(ids, 1));
  // An empty list counts as success, since nothing in it failed.
  EXPECT_TRUE(cool.LoadToolbars(ids, 0));
  EXPECT_EQ(cool.ImageCount(), 3);  // a command keeps its first image
}

// ---- A whole popup loop --------------------------------------------------------

std::vector<std::vector<MSG>> g_scripts;
size_t g_loop = 0;
std::vector<int> g_countsSeen;

// Sees the messages a menu's modal loop takes from the queue. The marker is a WM_NULL with 0x5C
// and the menu's handle, and a return of 1 keeps it from going further. The script goes to the
// marker's window, whatever window its messages name.
LRESULT CALLBACK_ScriptFilter(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && msg->message == WM_NULL && msg->wParam == 0x5C) {
    // The loop has started: its popup is open; play this loop's script.
    HMENU shown = reinterpret_cast<HMENU>(msg->lParam);
    // Counted while the popup is open, because the menu is back to its full length once the loop
    // has ended.
    g_countsSeen.push_back(GetMenuItemCount(shown));
    if (g_loop < g_scripts.size())
      for (const MSG& m : g_scripts[g_loop]) PostMessage(msg->hwnd, m.message, m.wParam, m.lParam);
    ++g_loop;
    return 1;
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// Posts the marker that starts the script once the loop runs, every time a popup opens.
class ScriptHook : public CKTWndHook {
 public:
  explicit ScriptHook(HMENU menu) : m_menu(menu) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Posted and not sent, so that it waits in the queue until the loop is fetching messages and
    // the filter can see it.
    if (message == WM_ENTERMENULOOP) PostMessage(m_hWnd, WM_NULL, 0x5C, reinterpret_cast<LPARAM>(m_menu));
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  HMENU m_menu;
};

TEST_F(CoolMenuTest, ChoosingTheExpandItemShowsThePopupAgainInFullAndTheChoiceBecomesRecent) {
  HideThreeWithOneRecent();
  auto message = [&](UINT m, WPARAM w) {
    MSG msg{};
    msg.hwnd = owner;
    msg.message = m;
    msg.wParam = w;
    return msg;
  };
  // One script for each loop. In the first, End goes to the last item and Return chooses it; in
  // the second, "a" belongs to one item only and so runs it at once.
  g_scripts = {
      {message(WM_KEYDOWN, VK_END), message(WM_KEYDOWN, VK_RETURN)},  // the expand item
      {message(WM_CHAR, 'a')},                                        // "Hidden &A"
  };
  g_loop = 0;
  g_countsSeen.clear();
  HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, &CALLBACK_ScriptFilter, nullptr, GetCurrentThreadId());
  ScriptHook script(menu);
  script.HookWindow(owner);
  UINT chosen = 0;
  {
    CKTPopupMenu popup;
    popup.Attach(menu);
    chosen = popup.TrackPopupMenuEx(0, 150, 150, owner, nullptr, TRUE);
    // Detached so that the menu outlives the popup object: the checks below and the fixture's
    // TearDown still need it.
    popup.Detach();
  }
  UnhookWindowsHookEx(filter);
  script.HookWindow(static_cast<HWND>(nullptr));
  // The first popup ended with the expand item, the second showed every item.
  EXPECT_EQ(g_countsSeen, (std::vector<int>{7, 9}));
  // The one call covers both loops: its result is the command chosen in the second, not the expand
  // item that ended the first.
  EXPECT_EQ(chosen, kHiddenA);
  DrainToolkitMessages();  // the posted command reaches the owner
  EXPECT_TRUE(cool.IsRecentItem(kHiddenA));
  EXPECT_FALSE(ktMenuExpand);
  EXPECT_EQ(Ids(menu), original);
  EXPECT_EQ(TextOf(menu, 5), CString("Hidden &B"));
  EXPECT_EQ(cool.RecordCount(), 0);
}

}  // namespace
