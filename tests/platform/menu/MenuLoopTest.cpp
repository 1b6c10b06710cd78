/*
 * Drives the modal menu loop and checks what it chooses, what it tells its owner and what it puts
 * on the screen. TrackPopupMenu and a press on the menu bar do not return until the loop ends, so
 * a test queues its keys or sets a timer first, starts the loop and looks at the results
 * afterwards. The owners' window procedures record notifications and owner-draw requests in
 * globals shared by the tests. A posted WM_COMMAND arrives when the queue is pumped after the
 * loop. Hooks and a subclassed pop-up procedure look into a loop while it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../controls/ControlTestSupport.h"
#include "platform/base/Sync.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> g_seen;
// Copies of the last structures received, since the pointer in lParam is good only while the
// message is handled.
MEASUREITEMSTRUCT g_measured;
DRAWITEMSTRUCT g_drawn;
int g_draws = 0;

// Notes the menu messages and answers them itself; the rest goes to DefWindowProc, which must see
// the bar clicks and Alt keys that start a menu loop.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_UNINITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_MENUCHAR:
      g_seen.push_back({message, wParam, lParam});
      // The answer carries an item position in its low word and the action in its high one: here,
      // execute item 0. The 0 below leaves the character unused.
      if (message == WM_MENUCHAR && LOWORD(wParam) == 'z') return MAKELONG(0, MNC_EXECUTE);
      return 0;
    case WM_MEASUREITEM:
      // Copied before the size is filled in, so it holds what the menu asked with.
      g_measured = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemWidth = 80;
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 30;
      return TRUE;
    case WM_DRAWITEM:
      g_drawn = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      ++g_draws;
      return TRUE;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MenuLoopTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The static is set once per process: the class is registered for the first test and stays for
    // the rest.
    static bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = OwnerProc;
      wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
      wc.lpszClassName = "MenuOwner";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    owner = CreateWindowEx(0, "MenuOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
    g_seen.clear();
    g_draws = 0;
    // By position the items are Open 0, the separator 1, the grayed Save 2, More 3 and Close 4;
    // clicks and selection go by these positions, commands by the ids.
    menu = CreatePopupMenu();
    sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 300, "&Inner");
    AppendMenu(menu, MF_STRING, 100, "&Open");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 101, "&Save");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    AppendMenu(menu, MF_STRING, 102, "&Close");
  }
  void TearDown() override {
    // Takes sub along, as it is attached to menu. A test that hands menu to a bar must leave a new
    // pop-up here before it ends.
    DestroyMenu(menu);
    DestroyWindow(owner);
    ControlTest::TearDown();
  }
  // Queues the keys ahead of the loop, which then takes them from the queue in this order.
  void Keys(std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) PostMessage(owner, WM_KEYDOWN, k, 0);
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    out.reserve(g_seen.size());
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
  }
  std::vector<Seen> Of(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
      if (s.message == message) out.push_back(s);
    return out;
  }
  HWND owner = nullptr;
  HMENU menu = nullptr;
  HMENU sub = nullptr;
};

struct KeyCase {
  std::vector<WPARAM> keys;
  UINT chosen;  // 0: cancelled
};

TEST_F(MenuLoopTest, KeyboardChoosesSkippingSeparatorsAndRefusingGrayedItems) {
  // In the second case the first two Downs go to Open and, past the separator, to Save; Return is
  // refused there, and two more Downs pass More and reach Close, 102. A grayed item can be
  // selected, a separator cannot.
  const KeyCase cases[] = {
      {{VK_DOWN, VK_RETURN}, 100},
      {{VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN},
       102},                                                    // Return on the grayed Save does nothing
      {{VK_UP, VK_RETURN}, 102},                                // up from no selection wraps to the last
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 300},  // Right opens More at its first item
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN}, 0},  // back out; Save is refused
      {{VK_ESCAPE}, 0},
  };
  for (const KeyCase& c : cases) {
    for (WPARAM k : c.keys) PostMessage(owner, WM_KEYDOWN, k, 0);
    // An Escape at the end ends any loop the keys did not end.
    PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
    // With TPM_RETURNCMD the answer is the chosen id, and 0 for a cancelled menu.
    const BOOL r = TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
    EXPECT_EQ(static_cast<UINT>(r), c.chosen) << c.keys.size();
    // Takes out the closing Escape when the keys ended the loop before it; left in the queue, it
    // would cancel the next case.
    Pump();
  }
  // With TPM_RETURNCMD nothing is posted.
  EXPECT_TRUE(Of(WM_COMMAND).empty());
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
}

TEST_F(MenuLoopTest, OwnerHearsTheLoopInOrderAndGetsThePostedCommand) {
  Keys({VK_DOWN, VK_RETURN});
  // Without TPM_RETURNCMD the answer tells success, not the id; the command goes to the owner's
  // queue.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 150, 150, 0, owner, nullptr));
  EXPECT_TRUE(Of(WM_COMMAND).empty());  // posted, not sent
  Pump();
  // The select message between the two pop-up messages is for Open; the second, after the pop-up
  // closed, reports that nothing is selected any more. WM_COMMAND is last because it waits for the
  // pump. No WM_INITMENU comes, as there is no bar.
  std::vector<UINT> expect{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_UNINITMENUPOPUP,
                           WM_MENUSELECT,    WM_EXITMENULOOP,  WM_COMMAND};
  EXPECT_EQ(Messages(), expect);
  // TRUE stands for a loop started by TrackPopupMenu; the bar's loop gives FALSE.
  EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(reinterpret_cast<HMENU>(g_seen[1].wParam), menu);
  EXPECT_EQ(LOWORD(g_seen[2].wParam), 100);
  EXPECT_TRUE(HIWORD(g_seen[2].wParam) & MF_HILITE);
  EXPECT_EQ(reinterpret_cast<HMENU>(g_seen[2].lParam), menu);
  // Flags 0xFFFF with a null menu mean that the menu is closed.
  EXPECT_EQ(g_seen[4].wParam, MAKEWPARAM(0, 0xFFFF));
  EXPECT_EQ(g_seen[4].lParam, 0);
  EXPECT_EQ(g_seen[6].wParam, MAKEWPARAM(100, 0));
}

TEST_F(MenuLoopTest, SubmenuOpeningNamesItsPositionAndPopupItemsReportTheirIndex) {
  // Three Downs go through Open and Save to More; Right opens it at Inner, id 300.
  Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 300);
  auto popups = Of(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(reinterpret_cast<HMENU>(popups[1].wParam), sub);
  // For a submenu lParam holds the position of the item it opened from, 3 for More.
  EXPECT_EQ(LOWORD(popups[1].lParam), 3);
  bool sawPopupSelect = false;
  // The closing message has 0xFFFF as flags, MF_POPUP included, so it is left out. For an item
  // with a pop-up the low word is its position rather than an id.
  for (const Seen& s : Of(WM_MENUSELECT))
    if (HIWORD(s.wParam) != 0xFFFF && (HIWORD(s.wParam) & MF_POPUP)) {
      sawPopupSelect = true;
      EXPECT_EQ(LOWORD(s.wParam), 3);
    }
  EXPECT_TRUE(sawPopupSelect);
}

TEST_F(MenuLoopTest, MnemonicsChooseAndUnknownCharactersAskTheOwner) {
  // A lower-case 'c' matches the mnemonic of "&Close", and the match chooses at once, with no
  // Return.
  PostMessage(owner, WM_CHAR, 'c', 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 102);
  // 'z' is no mnemonic: the owner answers MNC_EXECUTE for item 0.
  PostMessage(owner, WM_CHAR, 'z', 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 100);
  ASSERT_EQ(Of(WM_MENUCHAR).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HMENU>(Of(WM_MENUCHAR)[0].lParam), menu);
  // A grayed item's mnemonic selects but does not choose.
  PostMessage(owner, WM_CHAR, 's', 0);
  // The refused item leaves the loop running, so something must end it.
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
}

TEST_F(MenuLoopTest, NoNotifyKeepsTheOwnerUninformed) {
  Keys({VK_DOWN, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, owner, nullptr), 100);
  // Pumped first, so that a message merely posted would show up as well.
  Pump();
  EXPECT_TRUE(g_seen.empty());
}

// Clicks are posted by a timer once the pop-up is on the screen.
HMENU g_clickMenu;
HWND g_clickOwner;
int g_clickItem;
bool g_clickOutside;
// Runs as a timer procedure inside the loop and gets no argument from the test, so its target is
// in globals. It posts a move, a press and a release at one point.
void CALLBACK_Click(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(g_clickOwner, id);
  HWND popup = GetOpenMenuWindow();
  if (!popup) return;
  RECT r;
  POINT p;
  if (g_clickOutside) {
    GetWindowRect(popup, &r);
    p = POINT{r.right + 30, r.bottom + 30};
  } else {
    GetMenuItemRect(g_clickOwner, g_clickMenu, static_cast<UINT>(g_clickItem), &r);
    p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The message carries client coordinates of the pop-up, the input record the screen point, so
  // both are kept.
  POINT client = p;
  ScreenToClient(popup, &client);
  const LPARAM at = MAKELPARAM(static_cast<unsigned>(client.x), static_cast<unsigned>(client.y));
  PostInputMessage(popup, WM_MOUSEMOVE, 0, at, p);
  PostInputMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, at, p);
  PostInputMessage(popup, WM_LBUTTONUP, 0, at, p);
}

TEST_F(MenuLoopTest, ClickOnAnItemChoosesItAndAClickOutsideCancels) {
  g_clickMenu = menu;
  g_clickOwner = owner;
  g_clickItem = 4;
  g_clickOutside = false;
  SetTimer(owner, 77, 1, CALLBACK_Click);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 102);
  g_clickItem = 2;  // grayed: the click does nothing, the outside click then cancels
  SetTimer(owner, 78, 1, CALLBACK_Click);
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  g_clickOutside = true;
  SetTimer(owner, 79, 1, CALLBACK_Click);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
}

TEST_F(MenuLoopTest, PopupStaysOnTheScreenAndFollowsAlignment) {
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  struct Case {
    UINT flags;
    POINT at;
  };
  const Case cases[] = {{TPM_LEFTALIGN, {150, 150}},
                        {TPM_RIGHTALIGN, {300, 150}},
                        {TPM_BOTTOMALIGN, {150, 400}},
                        {TPM_LEFTALIGN, {screen.right - 5, screen.bottom - 5}}};
  for (const Case& c : cases) {
    // A timer procedure can be a lambda only if it captures nothing, so what it shares with the
    // test is static.
    static RECT seen;
    static HWND who;
    who = owner;
    SetTimer(owner, 80, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(who, id);
      GetWindowRect(GetOpenMenuWindow(), &seen);
      // Ends the loop, without which TrackPopupMenu would not return.
      EndMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD | c.flags, c.at.x, c.at.y, 0, owner, nullptr);
    EXPECT_GE(seen.left, screen.left);
    EXPECT_LE(seen.right, screen.right);
    EXPECT_LE(seen.bottom, screen.bottom);
    // The last case has the same flags but starts five pixels from the screen's corner, where the
    // pop-up has to move; x 150 tells the two apart.
    if (c.flags == TPM_LEFTALIGN && c.at.x == 150) {
      EXPECT_EQ(seen.left, 150);
    }
    if (c.flags == TPM_RIGHTALIGN) {
      EXPECT_EQ(seen.right, 300);
    }
    if (c.flags == TPM_BOTTOMALIGN) {
      EXPECT_EQ(seen.bottom, 400);
    }
  }
}

TEST_F(MenuLoopTest, ExcludedRectangleIsLeftUncovered) {
  struct Case {
    UINT flags;
    RECT exclude;
  };
  // The point (150, 150) lies inside the excluded rectangle. Without TPM_VERTICAL the pop-up moves
  // sideways, to left 260; with it, down, to top 170.
  const Case cases[] = {{TPM_LEFTALIGN, {140, 140, 260, 170}},
                        {TPM_LEFTALIGN | TPM_VERTICAL, {140, 140, 260, 170}}};
  for (const Case& c : cases) {
    static RECT seen;
    static HWND who;
    who = owner;
    SetTimer(owner, 81, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(who, id);
      GetWindowRect(GetOpenMenuWindow(), &seen);
      EndMenu();
    });
    TPMPARAMS params;
    params.rcExclude = c.exclude;
    TrackPopupMenuEx(menu, TPM_RETURNCMD | c.flags, 150, 150, owner, &params);
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &seen, &c.exclude)) << c.flags;
    if (c.flags & TPM_VERTICAL) {
      EXPECT_EQ(seen.top, c.exclude.bottom);
    } else {
      EXPECT_EQ(seen.left, c.exclude.right);
    }
  }
}

TEST_F(MenuLoopTest, BitmapItemsAreSizedAndDrawnFromTheirBitmap) {
  HDC screen = GetDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, picture);
  RECT all{0, 0, 40, 30};
  FillSolidRect(mem, &all, RGB(200, 0, 0));
  // A bitmap can be selected into one DC at a time, so it is freed here before the menu draws it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_BITMAP, 61, reinterpret_cast<LPCSTR>(picture));
  AppendMenu(m, MF_STRING, 62, "Text");
  static RECT item;
  static COLORREF middle;
  static HWND who;
  static HMENU which;
  who = owner;
  which = m;
  SetTimer(owner, 82, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(who, id);
    GetMenuItemRect(who, which, 0, &item);
    HWND popup = GetOpenMenuWindow();
    RECT wr;
    GetWindowRect(popup, &wr);
    HDC dc = GetWindowDC(popup);
    // The item's rectangle is in screen coordinates and the window DC starts at the window's
    // corner, so the corner is subtracted.
    middle = GetPixel(dc, (item.left + item.right) / 2 - wr.left, (item.top + item.bottom) / 2 - wr.top);
    ReleaseDC(popup, dc);
    EndMenu();
  });
  TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
  EXPECT_EQ(RectHeight(item), 32);
  EXPECT_EQ(middle, RGB(200, 0, 0));
  DestroyMenu(m);
  // Destroying the menu leaves the bitmap alone, so it is deleted here.
  DeleteObject(picture);
}

TEST_F(MenuLoopTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU m = CreatePopupMenu();
  // For an owner-drawn item the text argument is a value of the owner's, handed back as itemData.
  AppendMenu(m, MF_OWNERDRAW | MF_CHECKED, 55, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(0xBEEF)));
  AppendMenu(m, MF_STRING, 56, "Plain");
  PostMessage(owner, WM_KEYDOWN, VK_DOWN, 0);
  PostMessage(owner, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 55);
  EXPECT_EQ(g_measured.CtlType, ODT_MENU);
  EXPECT_EQ(g_measured.itemID, 55u);
  EXPECT_EQ(g_measured.itemData, 0xBEEFu);
  EXPECT_GT(g_draws, 0);
  EXPECT_EQ(g_drawn.CtlType, ODT_MENU);
  EXPECT_EQ(reinterpret_cast<HMENU>(g_drawn.hwndItem), m);
  EXPECT_TRUE(g_drawn.itemState & ODS_CHECKED);
  EXPECT_EQ(RectHeight(g_drawn.rcItem), 30);
  DestroyMenu(m);
}

TEST_F(MenuLoopTest, MessageFilterHooksSeeTheLoopsMessages) {
  static int filtered = 0;
  filtered = 0;
  HHOOK hook = SetWindowsHookEx(
      WH_MSGFILTER,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* msg = reinterpret_cast<MSG*>(l);
        if (code == MSGF_MENU && msg->message == WM_KEYDOWN) {
          ++filtered;
          // The hook swallows Down keys.
          if (msg->wParam == VK_DOWN) return 1;
        }
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  // With both Downs swallowed, Up starts from no selection and wraps to Close, 102. Had they
  // arrived, Up would lead from Save back to Open, 100. The hook counts all four keys.
  Keys({VK_DOWN, VK_DOWN, VK_UP, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 102);
  EXPECT_EQ(filtered, 4);
  UnhookWindowsHookEx(hook);
}

// Tests that put menu into a bar lose it with the bar, so they take the bar off the window,
// destroy it and give the fixture a new pop-up to destroy.
class MenuBarTest : public MenuLoopTest {};

TEST_F(MenuBarTest, SetMenuMakesRoomForTheBarAndPaintsIt) {
  RECT before, after;
  GetClientRect(owner, &before);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "&File");
  AppendMenu(bar, MF_STRING, 900, "&Help");
  ASSERT_TRUE(SetMenu(owner, bar));
  EXPECT_EQ(GetMenu(owner), bar);
  GetClientRect(owner, &after);
  EXPECT_EQ(RectHeight(before) - RectHeight(after), GetSystemMetrics(SM_CYMENU));
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 0, &item));
  const POINT mid{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  EXPECT_EQ(SendMessage(owner, WM_NCHITTEST, 0, MAKELPARAM(mid.x, mid.y)), HTMENU);
  // The bar is painted in the menu colour in the window's frame.
  PaintNow(owner);
  RECT wr;
  GetWindowRect(owner, &wr);
  HDC dc = GetWindowDC(owner);
  EXPECT_EQ(GetPixel(dc, item.right - wr.left + 40, item.top - wr.top + 2), GetSysColor(COLOR_MENU));
  ReleaseDC(owner, dc);
  // Removing the menu gives the room back.
  SetMenu(owner, nullptr);
  GetClientRect(owner, &after);
  EXPECT_EQ(RectHeight(after), RectHeight(before));
  DestroyMenu(bar);
  menu = CreatePopupMenu();  // the bar took the test's pop-up with it
}

TEST_F(MenuBarTest, DecoratedTopLevelWindowsGetTheBarAtTheTopOfTheirSurface) {
  HWND frame = CreateWindowEx(WS_EX_APPWINDOW, "MenuOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                              300, 200, nullptr, nullptr, nullptr, nullptr);
  RECT before, after;
  GetClientRect(frame, &before);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&Only");
  SetMenu(frame, bar);
  GetClientRect(frame, &after);
  EXPECT_EQ(RectHeight(before) - RectHeight(after), GetSystemMetrics(SM_CYMENU));
  // The offset is the bar's height alone: no caption or border lies above the client area on this
  // surface.
  EXPECT_EQ(GetClientOffsetRect(frame).top, GetSystemMetrics(SM_CYMENU));
  PaintNow(frame);
  HDC dc = GetWindowDC(frame);
  EXPECT_EQ(GetPixel(dc, 250, 3), GetSysColor(COLOR_MENU));
  // Counts pixels of exactly the text colour, so softened letter edges are left out.
  int dark = 0;
  for (int y = 0; y < GetSystemMetrics(SM_CYMENU); ++y)
    for (int x = 0; x < 40; ++x) dark += GetPixel(dc, x, y) == GetSysColor(COLOR_MENUTEXT);
  EXPECT_GT(dark, 10);  // the item's text
  ReleaseDC(frame, dc);
  DestroyWindow(frame);
  DestroyMenu(bar);
}

TEST_F(MenuBarTest, ClickingABarItemOpensItsPopupAndPostsTheCommand) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Edit");
  SetMenu(owner, bar);
  RECT item;
  GetMenuItemRect(owner, bar, 0, &item);
  // Queued before the click, because the SendMessage below runs the whole loop and returns when it
  // is over. Opened by the mouse, the pop-up has nothing selected, so Down goes to Open.
  Keys({VK_DOWN, VK_RETURN});
  SendMessage(owner, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTMENU), MAKELPARAM(item.left + 3, item.top + 3));
  Pump();
  std::vector<UINT> seen = Messages();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], static_cast<UINT>(WM_ENTERMENULOOP));
  EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(seen[1], static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(reinterpret_cast<HMENU>(g_seen[1].wParam), bar);
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Of(WM_COMMAND)[0].wParam, MAKEWPARAM(100, 0));
  // Alt with a bar mnemonic opens that pop-up; Left goes to the previous one.
  g_seen.clear();
  // Alt+E drops Edit, position 1; Left moves on to File and selects its first item, so Return
  // posts 100.
  PostMessage(owner, WM_KEYDOWN, VK_LEFT, 0);
  PostMessage(owner, WM_KEYDOWN, VK_RETURN, 0);
  SendMessage(owner, WM_SYSCHAR, 'e', 0);
  Pump();
  auto popups = Of(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(LOWORD(popups[0].lParam), 1);
  EXPECT_EQ(reinterpret_cast<HMENU>(popups[1].wParam), menu);
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Of(WM_COMMAND)[0].wParam), 100);
  // Taken off the window before it is destroyed, so the window does not keep a dead handle.
  SetMenu(owner, nullptr);
  DestroyMenu(bar);
  menu = CreatePopupMenu();
}


// Alt alone (SC_KEYMENU) and F10 light the bar's first item and drop
// nothing; Down or Return drops its pop-up, Left and Right move the light
// while nothing is down. Escape closes a pop-up and leaves its item lit; an
// Escape with nothing down leaves the bar.
TEST_F(MenuBarTest, AltAloneAndF10LightTheFirstItemAndTheKeysDropItsPopup) {
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, 400, "&Undo");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  SetMenu(owner, bar);
  // The drops field counts WM_INITMENUPOPUP messages, so File opened, closed and opened again
  // counts as 2.
  const struct {
    std::vector<WPARAM> keys;
    UINT chosen;   // 0: none
    size_t drops;  // pop-ups opened
  } cases[] = {
      {{VK_ESCAPE}, 0, 0},                                 // lit only: one Escape leaves
      {{VK_RETURN, VK_RETURN}, 100, 1},                    // Return drops File, its first item is selected
      {{VK_DOWN, VK_RETURN}, 100, 1},
      {{VK_RIGHT, VK_DOWN, VK_RETURN}, 400, 1},            // Right lights Edit without dropping File
      {{VK_RIGHT, VK_LEFT, VK_RETURN, VK_RETURN}, 100, 1},
      {{VK_LEFT, VK_RETURN, VK_RETURN}, 400, 1},           // round from the first to the last
      {{VK_RETURN, VK_ESCAPE, VK_DOWN, VK_RETURN}, 100, 2},  // Escape closes File, Down drops it again
      {{VK_RETURN, VK_RIGHT, VK_RETURN}, 400, 2},          // with File down, Right drops Edit
      {{VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0, 1},
  };
  for (const bool f10 : {false, true}) {
    for (const auto& c : cases) {
      g_seen.clear();
      for (WPARAM k : c.keys) PostMessage(owner, WM_KEYDOWN, k, 0);
      // Escapes at the end end any loop the keys did not end.
      for (int i = 0; i < 3; ++i) PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
      // VK_F1 + 9 is F10. Either message runs the loop until the queued keys end it.
      if (f10)
        SendMessage(owner, WM_SYSKEYDOWN, VK_F1 + 9, 0);
      else
        SendMessage(owner, WM_SYSCOMMAND, SC_KEYMENU, 0);
      // Delivers the posted command and uses up the Escapes the loop did not need, which would
      // otherwise end the next case.
      Pump();
      EXPECT_EQ(GetOpenMenuWindow(), nullptr);
      EXPECT_FALSE(Of(WM_ENTERMENULOOP).empty()) << "the bar was entered";
      EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), c.drops) << c.keys.size() << " keys, F10 " << f10;
      const auto commands = Of(WM_COMMAND);
      if (c.chosen) {
        ASSERT_EQ(commands.size(), 1u) << c.keys.size() << " keys, F10 " << f10;
        EXPECT_EQ(LOWORD(commands[0].wParam), c.chosen);
      } else {
        EXPECT_TRUE(commands.empty());
      }
    }
  }
  SetMenu(owner, nullptr);
  DestroyMenu(bar);
  menu = CreatePopupMenu();
}

// With a bar item lit and nothing down (after Escape closed its pop-up),
// pointing at another item moves the light and a click there drops that
// item's pop-up; pointing alone drops nothing.
TEST_F(MenuBarTest, AClickOnAnotherItemAfterEscapeDropsItsPopup) {
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, 400, "&Undo");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  SetMenu(owner, bar);
  RECT file, second;
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 0, &file));
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 1, &second));
  // The points as the owner's (capturing) window gets them: client coordinates.
  POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  ScreenToClient(owner, &at);
  // The bar lies above the client area, so y is negative; the mask keeps its low word, 0xFFF6 for
  // -10, which is read back as signed.
  const LPARAM point = MAKELPARAM(static_cast<unsigned>(at.x) & 0xFFFF, static_cast<unsigned>(at.y) & 0xFFFF);
  // The press sent below drops File, and the loop then takes these in order: Escape closes File,
  // the move lights Edit, the press drops it. Down and Return then choose Undo, 400.
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessage(owner, WM_MOUSEMOVE, 0, point);
  PostMessage(owner, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessage(owner, WM_LBUTTONUP, 0, point);
  Keys({VK_DOWN, VK_RETURN});
  SendMessage(owner, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTMENU),
              MAKELPARAM(file.left + 3, file.top + 3));
  Pump();
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
  const auto popups = Of(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 2u) << "File by the first click, Edit by the second, nothing by pointing";
  EXPECT_EQ(reinterpret_cast<HMENU>(popups[1].wParam), edit);
  const auto commands = Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 400);
  SetMenu(owner, nullptr);
  DestroyMenu(bar);
  menu = CreatePopupMenu();
}

// An owner that paints its owner-drawn items: green at rest, red selected,
// blue hot; it measures its bar item 70 wide and pop-up items 90 x 26, and
// names bar item 1 by the letter 'q'.
constexpr COLORREF kRest = RGB(0, 160, 0);
constexpr COLORREF kSelected = RGB(200, 0, 0);
constexpr COLORREF kHot = RGB(0, 0, 200);
// All requests in order, where g_drawn and g_measured keep the last one.
std::vector<DRAWITEMSTRUCT> g_painted;
std::vector<MEASUREITEMSTRUCT> g_sized;

LRESULT PaintingOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      g_sized.push_back(*m);
      // The bar item was added with the value 0xBA and the pop-up's with 0x5A, which is how the
      // two are told apart.
      const bool onTheBar = m->itemData == 0xBA;
      m->itemWidth = onTheBar ? 70 : 90;
      // A bar item's height is left as it came; the bar's row is as high as the system says.
      if (!onTheBar) m->itemHeight = 26;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      g_painted.push_back(*d);
      // Selected wins over hot, so an item with both states is red.
      const COLORREF c = (d->itemState & ODS_SELECTED) ? kSelected : (d->itemState & ODS_HOTLIGHT) ? kHot : kRest;
      FillSolidRect(d->hDC, &d->rcItem, c);
      return TRUE;
    }
    case WM_MENUCHAR:
      g_seen.push_back({message, wParam, lParam});
      return LOWORD(wParam) == 'q' ? MAKELONG(1, MNC_EXECUTE) : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class OwnerDrawnMenuTest : public MenuLoopTest {
 protected:
  void SetUp() override {
    MenuLoopTest::SetUp();
    static bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = PaintingOwnerProc;
      wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
      wc.lpszClassName = "PaintingMenuOwner";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    painter = CreateWindowEx(0, "PaintingMenuOwner", "Painter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 120, 400,
                             300, nullptr, nullptr, nullptr, nullptr);
    // Emptied before the menu is set, so that the measuring which follows is kept.
    g_painted.clear();
    g_sized.clear();
    swatches = CreatePopupMenu();
    AppendMenu(swatches, MF_OWNERDRAW, 55, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(0x5A)));
    AppendMenu(swatches, MF_STRING, 56, "&Plain");
    bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 900, "&File");
    // MF_POPUP makes the third argument the submenu, and MF_OWNERDRAW makes the last one a value
    // for the owner.
    AppendMenu(bar, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(swatches),
               reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(0xBA)));
    ASSERT_TRUE(SetMenu(painter, bar));
  }
  void TearDown() override {
    DestroyWindow(painter);
    DestroyMenu(bar);
    MenuLoopTest::TearDown();
  }
  // Colour at the middle of a rectangle in screen coordinates, read from
  // the window's whole surface.
  static COLORREF MiddleOf(HWND hwnd, const RECT& screen) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    HDC dc = GetWindowDC(hwnd);
    const COLORREF c =
        GetPixel(dc, (screen.left + screen.right) / 2 - wr.left, (screen.top + screen.bottom) / 2 - wr.top);
    ReleaseDC(hwnd, dc);
    return c;
  }
  // What the open menus look like a moment after the loop started; the
  // loop is then ended.
  struct Open {
    // No pixel has this value, so a field that was not filled in fails an equality check with a
    // colour.
    COLORREF barItem = CLR_INVALID;
    COLORREF ownerItem = CLR_INVALID;
    COLORREF plainItem = CLR_INVALID;
    RECT ownerRect{};
  };
  // The start function must run a menu loop and return when it ends. The timer fires inside that
  // loop, reads the colours and rectangles and calls EndMenu, which lets start return. Its
  // procedure captures nothing, so the arguments and the result pass through statics.
  static Open LookWhileOpen(HWND window, HMENU barMenu, HMENU popup, const std::function<void()>& start) {
    static Open seen;
    static HWND who;
    static HMENU top, pop;
    // Values of an earlier call must not pass for this one's.
    seen = Open{};
    who = window;
    top = barMenu;
    pop = popup;
    SetTimer(window, 83, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(who, id);
      RECT r;
      if (GetMenuItemRect(who, top, 1, &r)) seen.barItem = MiddleOf(who, r);
      if (HWND open = GetOpenMenuWindow()) {
        if (GetMenuItemRect(who, pop, 0, &seen.ownerRect)) seen.ownerItem = MiddleOf(open, seen.ownerRect);
        if (GetMenuItemRect(who, pop, 1, &r)) seen.plainItem = MiddleOf(open, r);
      }
      EndMenu();
    });
    start();
    Pump();
    return seen;
  }
  HWND painter = nullptr;
  HMENU bar = nullptr;
  HMENU swatches = nullptr;
};

TEST_F(OwnerDrawnMenuTest, BarItemsTakeTheOwnersWidthAndPicture) {
  RECT first, item;
  ASSERT_TRUE(GetMenuItemRect(painter, bar, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(painter, bar, 1, &item));
  EXPECT_EQ(RectWidth(item), 70);
  EXPECT_EQ(RectHeight(item), GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(item.left, first.right);
  ASSERT_FALSE(g_sized.empty());
  EXPECT_EQ(g_sized.back().CtlType, ODT_MENU);
  EXPECT_EQ(g_sized.back().itemData, 0xBAu);
  // Emptied so that the last entry comes from this paint.
  g_painted.clear();
  PaintNow(painter);
  EXPECT_EQ(MiddleOf(painter, item), kRest);
  ASSERT_FALSE(g_painted.empty());
  const DRAWITEMSTRUCT& d = g_painted.back();
  EXPECT_EQ(d.CtlType, ODT_MENU);
  EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), bar);
  EXPECT_EQ(d.itemData, 0xBAu);
  EXPECT_EQ(d.itemState, 0u);
  // The text item beside it is drawn by the bar as before.
  int dark = 0;
  RECT wr;
  GetWindowRect(painter, &wr);
  HDC dc = GetWindowDC(painter);
  for (int y = first.top; y < first.bottom; ++y)
    for (int x = first.left; x < first.right; ++x) dark += GetPixel(dc, x - wr.left, y - wr.top) == GetSysColor(COLOR_MENUTEXT);
  ReleaseDC(painter, dc);
  EXPECT_GT(dark, 10);
}

TEST_F(OwnerDrawnMenuTest, ClickingAnOwnerDrawnBarItemShowsItPressedAndItsOwnerDrawnPopup) {
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(painter, bar, 1, &item));
  const Open seen = LookWhileOpen(painter, bar, swatches, [&] {
    SendMessage(painter, WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTMENU), MAKELPARAM(item.left + 3, item.top + 3));
  });
  EXPECT_EQ(seen.barItem, kSelected);
  EXPECT_EQ(seen.ownerItem, kRest);  // opened by the mouse: nothing selected yet
  EXPECT_NE(seen.plainItem, kRest);  // the string item is the menu's own
  EXPECT_EQ(RectHeight(seen.ownerRect), 26);
  // The pop-up's owner-drawn item was measured with its own data.
  bool measured = false;
  for (const MEASUREITEMSTRUCT& m : g_sized) measured |= m.itemID == 55 && m.itemData == 0x5Au;
  EXPECT_TRUE(measured);
  // Closed, the bar item is at rest again.
  PaintNow(painter);
  EXPECT_EQ(MiddleOf(painter, item), kRest);
}

TEST_F(OwnerDrawnMenuTest, TheOwnersLetterOpensAnOwnerDrawnBarItemWithItsFirstItemSelected) {
  // An owner-drawn item has no letter of its own, so the bar asks the owner, whose answer for 'q'
  // is to execute position 1.
  const Open seen = LookWhileOpen(painter, bar, swatches, [&] { SendMessage(painter, WM_SYSCHAR, 'q', 0); });
  auto chars = Of(WM_MENUCHAR);
  ASSERT_FALSE(chars.empty());
  EXPECT_EQ(LOWORD(chars[0].wParam), 'q');
  EXPECT_EQ(HIWORD(chars[0].wParam), 0);  // asked for the bar, not a pop-up
  EXPECT_EQ(reinterpret_cast<HMENU>(chars[0].lParam), bar);
  EXPECT_EQ(seen.barItem, kSelected);
  // Opened by the keyboard, the pop-up has its first item selected, unlike one opened by the
  // mouse.
  EXPECT_EQ(seen.ownerItem, kSelected);
  bool selectedState = false;
  // The bar item is selected as well, so the id 55 is needed to find the pop-up's.
  for (const DRAWITEMSTRUCT& d : g_painted) selectedState |= d.itemID == 55 && (d.itemState & ODS_SELECTED);
  EXPECT_TRUE(selectedState);
  // A letter the owner does not know opens nothing.
  g_seen.clear();
  SendMessage(painter, WM_SYSCHAR, 'k', 0);
  Pump();
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
  // The owner was asked once and answered 0, which opens nothing.
  EXPECT_EQ(Of(WM_MENUCHAR).size(), 1u);
}

}  // namespace

// ---- The pieces the toolkit's menus build on -------------------------------

namespace {

std::vector<std::pair<int, std::string>> g_cbt;
// With both codes wParam is the window. Windows of other classes are passed over, and the call
// goes on to the next hook, since a nonzero answer would stop the creation.
LRESULT CALLBACK_Cbt(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND || code == HCBT_DESTROYWND) {
    char name[64] = {};
    GetClassName(reinterpret_cast<HWND>(w), name, sizeof name);
    if (std::string(name) == MENU_POPUP_CLASS) g_cbt.emplace_back(code, name);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

std::vector<UINT> g_buttons;
bool g_swallowButtonUp = false;
WNDPROC g_popupProc = nullptr;
// Stands in for the pop-up's procedure, notes the two messages and passes everything on, except
// 0x01EF while g_swallowButtonUp is set.
LRESULT ButtonSpy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x01ED || message == 0x01EF) {
    g_buttons.push_back(message);
    if (message == 0x01EF && g_swallowButtonUp) return 0;
  }
  return CallWindowProc(g_popupProc, hwnd, message, wParam, lParam);
}
// Replaces the procedure while the window is being created, so that ButtonSpy has it before the
// first click. A new window starts with its class's procedure, so one variable serves for all of
// them.
LRESULT CALLBACK_SubclassPopup(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND) {
    char name[64] = {};
    GetClassName(reinterpret_cast<HWND>(w), name, sizeof name);
    if (std::string(name) == MENU_POPUP_CLASS)
      g_popupProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(reinterpret_cast<HWND>(w), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonSpy)));
  }
  return CallNextHookEx(nullptr, code, w, l);
}

}  // namespace

TEST_F(MenuLoopTest, EveryPopupWindowIsOfTheMenuClassAndAThreadCbtHookSeesItComeAndGo) {
  g_cbt.clear();
  HHOOK hook = SetWindowsHookEx(WH_CBT, &CALLBACK_Cbt, nullptr, GetCurrentThreadId());
  // The two Ups reach Close and then More; Right opens the submenu, and the Escapes close it and
  // then the menu: two windows made, then two destroyed.
  Keys({VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_ESCAPE});  // "&More" and its pop-up
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  UnhookWindowsHookEx(hook);
  const std::vector<std::pair<int, std::string>> expected = {
      {HCBT_CREATEWND, MENU_POPUP_CLASS},
      {HCBT_CREATEWND, MENU_POPUP_CLASS},
      {HCBT_DESTROYWND, MENU_POPUP_CLASS},
      {HCBT_DESTROYWND, MENU_POPUP_CLASS},
  };
  EXPECT_EQ(g_cbt, expected);
}

TEST_F(MenuLoopTest, MouseButtonsReachThePopupWindowWhichMayRefuseThem) {
  // The hook stays for both loops, as each makes a new pop-up window.
  HHOOK hook = SetWindowsHookEx(WH_CBT, &CALLBACK_SubclassPopup, nullptr, GetCurrentThreadId());
  g_clickMenu = menu;
  g_clickOwner = owner;
  g_clickItem = 4;
  g_clickOutside = false;
  g_buttons.clear();
  g_swallowButtonUp = false;
  SetTimer(owner, 77, 1, CALLBACK_Click);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 102);
  EXPECT_EQ(g_buttons, (std::vector<UINT>{0x01ED, 0x01EF}));
  // A window that keeps the release to itself: the item is not chosen.
  g_swallowButtonUp = true;
  SetTimer(owner, 78, 1, CALLBACK_Click);
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  UnhookWindowsHookEx(hook);
}

TEST_F(MenuLoopTest, OwnerDrawnItemsAreNamedByTheirOwnerNotByTheirText) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 70, "&Zero");
  AppendMenu(m, MF_STRING, 71, "&Alpha");
  MENUITEMINFO info;
  info.fMask = MIIM_TYPE | MIIM_DATA;
  info.fType = MFT_OWNERDRAW;
  info.dwItemData = 1;
  SetMenuItemInfo(m, 0, TRUE, &info);  // keeps "&Zero" as its text
  // 'z' is not matched against the owner-drawn item's text: the owner answers (position 0, execute).
  PostMessage(owner, WM_CHAR, 'z', 0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 70);
  // The id 70 alone proves little, since a match on the text would choose it too; the single
  // WM_MENUCHAR shows that the owner was asked.
  ASSERT_EQ(Of(WM_MENUCHAR).size(), 1u);
  EXPECT_EQ(LOWORD(Of(WM_MENUCHAR)[0].wParam), 'z');
  g_seen.clear();
  PostMessage(owner, WM_CHAR, 'a', 0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 71);
  EXPECT_TRUE(Of(WM_MENUCHAR).empty());
  DestroyMenu(m);
}

namespace {
HMENU g_growMenu;
int g_heightBefore = 0, g_heightAfter = 0;
// VK_F1 + 1 is F2. On that key the open menu gets two items from inside its own loop, and the
// answer 1 keeps the key from the menu.
LRESULT CALLBACK_Grow(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 + 1) {
    HWND popup = GetOpenMenuWindow();
    RECT r;
    GetWindowRect(popup, &r);
    g_heightBefore = r.bottom - r.top;
    AppendMenu(g_growMenu, MF_STRING, 90, "&Grown");
    AppendMenu(g_growMenu, MF_STRING, 91, "&Taller");
    // Repaints before it returns, so the height measured next is that of the longer menu.
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GetWindowRect(popup, &r);
    g_heightAfter = r.bottom - r.top;
    return 1;
  }
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

TEST_F(MenuLoopTest, AMenuChangedWhileOpenIsShownAnewAndItsNewItemsCanBeChosen) {
  g_growMenu = menu;
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &CALLBACK_Grow, nullptr, GetCurrentThreadId());
  // F2 adds the items, End goes to the last of them, Taller, and Return chooses 91; before the
  // change the last item was Close, 102.
  Keys({VK_F1 + 1, VK_END, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 91);
  UnhookWindowsHookEx(hook);
  EXPECT_GT(g_heightAfter, g_heightBefore);
}

TEST_F(MenuLoopTest, AWindowHasOneSystemMenuUntilItIsReverted) {
  // FALSE gives the window its own menu, the same handle at the next call.
  HMENU sys = GetSystemMenu(owner, FALSE);
  ASSERT_TRUE(IsMenu(sys));
  EXPECT_EQ(GetSystemMenu(owner, FALSE), sys);
  EXPECT_EQ(GetMenuItemID(sys, 0), SC_RESTORE);
  EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), SC_CLOSE);
  // TRUE destroys the window's own menu and answers null, so sys is no handle any more.
  EXPECT_EQ(GetSystemMenu(owner, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
}
