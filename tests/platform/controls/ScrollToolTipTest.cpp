/*
 * Exercises scroll bar controls and tooltips through their messages and checks positions,
 * visibility and what the parent is told. The scroll bar tests set range, page and position
 * together and rely on the largest position being max - page + 1. The tooltip tests share a
 * fixture that creates the tip with no initial delay, so a relayed mouse move can show it before
 * the call returns. Their usual path is to add a tool, relay a move over it, and look at the tip
 * window or the recorded notices; the delay test and the menu test need messages to be dispatched
 * as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/base/Time.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/WindowHost.h"

namespace {

using ScrollBarControlTest = ControlTest;

TEST_F(ScrollBarControlTest, PositionKeepsToTheLastFullPage) {
  HWND b = Create(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 16, 150, 60);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // The last full page starts at 99 - 10 + 1 = 90, so 95 is cut to 90. This message answers with
  // the new position, while SBM_SETPOS below answers with the old one.
  EXPECT_EQ(SendMessage(b, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si)), 90);
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 90);
  EXPECT_EQ(SendMessage(b, SBM_SETPOS, static_cast<WPARAM>(-4), TRUE), 90);
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 0);
  SendMessage(b, SBM_SETPOS, 50, FALSE);
  EXPECT_EQ(SendMessage(b, SBM_SETRANGE, 0, 20), 50);
  // The page of 10 outlives the new range, so the limit becomes 20 - 10 + 1 = 11 and the position
  // 50 drops to it.
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 11);
  int lo = -1, hi = -1;
  SendMessage(b, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 20);
}

TEST_F(ScrollBarControlTest, WindowScrollCallsWithSbCtlReachTheControl) {
  HWND b = Create(WC_SCROLLBAR, "", SBS_HORZ, 10, 10, 150, 16, 61);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 49;
  si.nPage = 10;
  si.nPos = 45;
  // The limit is 49 - 10 + 1 = 40. As with the messages, SetScrollInfo returns the position now in
  // force and SetScrollPos the one it replaced.
  EXPECT_EQ(SetScrollInfo(b, SB_CTL, &si, TRUE), 40);
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(GetScrollPos(b, SB_CTL), 40);
  EXPECT_EQ(SetScrollPos(b, SB_CTL, 7, FALSE), 40);
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 7);
  // The range changes while the page stays 10. Positions may now run from 5 to 25 - 10 + 1 = 16,
  // so 7 is kept, as the query at the end confirms.
  EXPECT_TRUE(SetScrollRange(b, SB_CTL, 5, 25, FALSE));
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(b, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 25);
  SCROLLINFO out;
  out.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(b, SB_CTL, &out));
  EXPECT_EQ(out.nPage, 10u);
  EXPECT_EQ(out.nPos, 7);
}

struct PartCase {
  int y;  // where the click lands on a 16 x 150 bar
  WORD code;
};

TEST_F(ScrollBarControlTest, ClicksReportLinesAndPagesToTheParent) {
  HWND b = Create(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 16, 150, 61);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 20;
  si.nPos = 40;
  SendMessage(b, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  // 3 and 146 hit the arrows at the two ends. 20 and 130 fall on the track between an arrow and
  // the thumb, which stands at 40 of 0 to 99.
  const PartCase cases[] = {{3, SB_LINEUP}, {146, SB_LINEDOWN}, {20, SB_PAGEUP}, {130, SB_PAGEDOWN}};
  for (const PartCase& c : cases) {
    ClearNotices();
    SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, c.y));
    SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(8, c.y));
    // Press and release make exactly two notices: the part that was hit, then SB_ENDSCROLL. lParam
    // carries the control's handle, which tells the parent that this is a control and not its own
    // window scroll bar.
    ASSERT_EQ(notices.size(), 2u) << c.y;
    EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(LOWORD(notices[0].wParam), c.code) << c.y;
    EXPECT_EQ(reinterpret_cast<HWND>(notices[0].lParam), b);
    EXPECT_EQ(LOWORD(notices[1].wParam), SB_ENDSCROLL);
  }
  // The control itself does not move: the parent does that.
  EXPECT_EQ(SendMessage(b, SBM_GETPOS, 0, 0), 40);
}

TEST_F(ScrollBarControlTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  HWND b = Create(WC_SCROLLBAR, "", SBS_HORZ, 10, 10, 216, 16, 62);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 100;
  // A page of 1 lets the position reach the full maximum: 100 - 1 + 1 = 100.
  si.nPage = 1;
  si.nPos = 0;
  SendMessage(b, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  // The thumb starts right after the left arrow.
  SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 8));
  // 500 lies far beyond the 216 pixel bar, so the thumb stops at its end and tracks 100. The track
  // position is read before the button is released, while the drag still runs.
  SendMessage(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 8));
  SCROLLINFO track;
  track.fMask = SIF_TRACKPOS;
  SendMessage(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&track));
  EXPECT_EQ(track.nTrackPos, 100);
  SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(500, 8));
  // The closing pair is counted from the end, so the check holds however many track notices the
  // drag sends before it.
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(LOWORD(notices[0].wParam), SB_THUMBTRACK);
  EXPECT_EQ(HIWORD(notices[0].wParam), 100);
  EXPECT_EQ(notices[0].message, static_cast<UINT>(WM_HSCROLL));
  EXPECT_EQ(LOWORD(notices[notices.size() - 2].wParam), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(notices[notices.size() - 2].wParam), 100);
  EXPECT_EQ(LOWORD(notices.back().wParam), SB_ENDSCROLL);
}

TEST_F(ScrollBarControlTest, DisabledArrowsIgnoreClicks) {
  HWND b = Create(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 16, 150, 63);
  SendMessage(b, SBM_ENABLE_ARROWS, ESB_DISABLE_LTUP, 0);
  SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 3));
  SendMessage(b, WM_LBUTTONUP, 0, MAKELPARAM(8, 3));
  // Not even SB_ENDSCROLL may arrive: a press on a disabled arrow starts nothing that a release
  // could end.
  EXPECT_TRUE(notices.empty());
}

// Adds a tooltip window to the control fixture. The base SetUp must run first because the tip is
// created with its parent window, and a failed creation ends the test before its body runs.
class ToolTipTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                         nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  }
  // Hands the tip a mouse move as an application's message loop would. The window named in over
  // does not receive the message itself; x and y are in its client coordinates.
  void Move(HWND over, int x, int y) {
    MSG m;
    m.hwnd = over;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(x, y);
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  HWND tip = nullptr;
};

TEST_F(ToolTipTest, RectToolShowsItsTextWhileThePointerIsInside) {
  TOOLINFO ti;
  ti.hwnd = parent;
  ti.uId = 7;
  ti.rect = RECT{10, 10, 60, 40};
  char text[] = "Open a project";
  ti.lpszText = text;
  EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  Move(parent, 100, 100);
  EXPECT_FALSE(IsWindowVisible(tip));
  Move(parent, 20, 20);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Pixel(tip, 1, 1), GetSysColor(COLOR_INFOBK));
  RECT wr;
  GetWindowRect(tip, &wr);
  // The window was created 0 by 0, so this width shows that the tip sized itself to its text.
  EXPECT_GT(RectWidth(wr), 40);
  // TTN_SHOW went to the tool's window.
  bool shown = false;
  for (const Notice& n : notices) shown |= n.message == WM_NOTIFY && n.code == TTN_SHOW;
  EXPECT_TRUE(shown);
  Move(parent, 100, 100);
  EXPECT_FALSE(IsWindowVisible(tip));
  // A click hides it too.
  Move(parent, 20, 20);
  MSG click;
  click.hwnd = parent;
  click.message = WM_LBUTTONDOWN;
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&click));
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, TipWaitsTheInitialDelayAndPopsAfterTheAutoPopDelay) {
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 40);
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 80);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 40);
  TOOLINFO ti;
  ti.hwnd = parent;
  ti.uId = 9;
  ti.rect = RECT{0, 0, 100, 100};
  char text[] = "Later";
  ti.lpszText = text;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  Move(parent, 10, 10);
  EXPECT_FALSE(IsWindowVisible(tip));
  // The tip tells its tool's window when it shows and when it pops: the test
  // waits for those. Sampling the tip's visibility instead, a busy machine
  // may look only after the pop, 80 ms after the show.
  auto told = [&](UINT code) {
    for (const Notice& n : notices)
      if (n.message == WM_NOTIFY && n.code == code) return true;
    return false;
  };
  // Dispatches messages until the notice arrives or ten seconds pass, sleeping at most 5 ms at a
  // time, so that the tip's timers can run. It returns the elapsed time in either case, so callers
  // must check told() afterwards. The unsigned subtraction stays right when the tick count wraps.
  auto waitFor = [&](UINT code) {
    const DWORD start = GetTickCount();
    while (!told(code) && GetTickCount() - start < 10000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Pump();
    }
    return GetTickCount() - start;
  };
  const DWORD shownAfter = waitFor(TTN_SHOW);
  EXPECT_TRUE(told(TTN_SHOW));
  // The bound is below the 40 ms delay because the clock starts only after the move was sent and
  // ticks are coarse.
  EXPECT_GE(shownAfter, 30u);
  waitFor(TTN_POP);
  EXPECT_TRUE(told(TTN_POP));
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, CallbackTextIsAskedOfTheToolWindow) {
  // Static because the procedure below must capture nothing to convert to a WNDPROC.
  static int asked = 0;
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_GETDISPINFO) {
      auto* info = reinterpret_cast<NMTTDISPINFO*>(l);
      ++asked;
      std::strcpy(info->szText, info->hdr.idFrom == 3 ? "Three" : "");
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  // The new procedure passes other messages to DefWindowProc and not to the one it replaces, so
  // from here on the test counts in asked and does not look at notices.
  SetWindowLong(parent, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(proc)));
  HWND button = Create(WC_BUTTON, "B", BS_PUSHBUTTON, 100, 100, 50, 20, 3);
  TOOLINFO ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = parent;
  ti.uId = 3;  // not a window: no tool under the pointer
  ti.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  TOOLINFO byWindow;
  byWindow.uFlags = TTF_IDISHWND;
  byWindow.hwnd = parent;
  byWindow.uId = reinterpret_cast<UINT_PTR>(button);
  byWindow.lpszText = LPSTR_TEXTCALLBACK;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&byWindow));
  // Counts only what the move causes, not anything asked while the tools were added.
  asked = 0;
  // The tool for the button matches by window handle. Its idFrom is that handle and not 3, so the
  // procedure answers with an empty string.
  Move(button, 5, 5);
  EXPECT_EQ(asked, 1);
  // The callback gave no text for this tool: nothing shows.
  EXPECT_FALSE(IsWindowVisible(tip));
  // hwnd and uId are enough to find a tool. The query gives back the callback marker itself, not a
  // text fetched through it.
  TOOLINFO query;
  query.hwnd = parent;
  query.uId = reinterpret_cast<UINT_PTR>(button);
  EXPECT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&query)));
  EXPECT_EQ(query.lpszText, LPSTR_TEXTCALLBACK);
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&query));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ToolTipTest, GetTextCutsTheTextToTheCallersBufferAndWritesNothingPastIt) {
  TOOLINFO ti;
  ti.hwnd = parent;
  ti.uId = 11;
  ti.rect = RECT{0, 0, 40, 40};
  char text[] = "Open a project";  // 14 characters
  ti.lpszText = text;
  ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  struct Row {
    size_t size;
    const char* expected;
  };
  // The size counts the terminator. 1 leaves room for nothing else, 14 is one short of the text's
  // 15 bytes and loses the last letter, 15 fits exactly, and 40 changes nothing more.
  const Row rows[] = {
      {1, ""}, {2, "O"}, {5, "Open"}, {14, "Open a projec"}, {15, "Open a project"}, {40, "Open a project"},
  };
  // Nonzero, so that even a single stray terminator past the buffer shows up.
  constexpr char kGuard = '\x5A';
  constexpr size_t kGuardBytes = 16;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    // The caller's buffer sits in a larger block; the bytes after it are guards that must survive.
    std::vector<char> block(row.size + kGuardBytes, kGuard);
    TOOLINFO query;
    query.hwnd = parent;
    query.uId = 11;
    query.lpszText = block.data();
    SendMessage(tip, TTM_GETTEXT, row.size, reinterpret_cast<LPARAM>(&query));
    EXPECT_STREQ(block.data(), row.expected);
    EXPECT_EQ(std::strlen(block.data()) + 1, std::min(row.size, std::strlen(text) + 1));
    for (size_t i = row.size; i < block.size(); ++i) EXPECT_EQ(block[i], kGuard) << "byte " << i;
  }
  // A tool the control does not know gives an empty text, also within the buffer.
  std::vector<char> block(1 + kGuardBytes, kGuard);
  // Id 12 was never added. The block starts filled with the guard value, so a zero in its first
  // byte proves that the control wrote the empty text.
  TOOLINFO unknown;
  unknown.hwnd = parent;
  unknown.uId = 12;
  unknown.lpszText = block.data();
  SendMessage(tip, TTM_GETTEXT, 1, reinterpret_cast<LPARAM>(&unknown));
  EXPECT_EQ(block[0], 0);
  for (size_t i = 1; i < block.size(); ++i) EXPECT_EQ(block[i], kGuard) << "byte " << i;
}

// A move that reaches the tip while a menu is open (as when the menu takes the pointer over a tool)
// brings no tip over the menu; the first move after the menu closed does.
TEST_F(ToolTipTest, NoTipShowsWhileAMenuIsOpen) {
  TOOLINFO ti;
  ti.hwnd = parent;
  ti.uId = 12;
  ti.rect = RECT{10, 10, 60, 40};
  char text[] = "Open a project";
  ti.lpszText = text;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 100, "&First");
  // The timer callback captures nothing, so it shares its findings with the test through statics,
  // which are set afresh before the menu opens.
  static HWND tipWindow;
  static bool menuOpen;
  static bool shownOverMenu;
  tipWindow = tip;
  menuOpen = shownOverMenu = false;
  // TrackPopupMenu does not return while the menu is up, so the move has to come from a timer that
  // its message loop dispatches. The callback stops the timer to run once, and EndMenu at its end
  // lets TrackPopupMenu return; without it the test would hang.
  SetTimer(parent, 81, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
    KillTimer(h, id);
    menuOpen = GetOpenMenuWindow() != nullptr;
    MSG m;
    m.hwnd = h;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(20, 20);
    SendMessage(tipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    shownOverMenu = IsWindowVisible(tipWindow) != FALSE;
    EndMenu();
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, parent, nullptr);
  DestroyMenu(menu);
  // Without this check the next one could pass simply because no menu was open when the move was
  // sent.
  EXPECT_TRUE(menuOpen);
  EXPECT_FALSE(shownOverMenu);
  EXPECT_FALSE(IsWindowVisible(tip));
  Move(parent, 21, 20);
  EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, UpdatedTextAndSubclassedToolWindow) {
  HWND button = Create(WC_BUTTON, "B", BS_PUSHBUTTON, 100, 100, 50, 20, 4);
  TOOLINFO ti;
  // With TTF_SUBCLASS the tip watches the button by itself, so the moves below go straight to the
  // button and need no TTM_RELAYEVENT.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  char first[] = "First";
  ti.lpszText = first;
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  char second[] = "Second text";
  ti.lpszText = second;
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  char buffer[80] = {};
  // The same struct still names the tool; only its text pointer changes, now to the buffer that
  // receives the text.
  ti.lpszText = buffer;
  SendMessage(tip, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buffer, "Second text");
  // The button's own mouse messages reach the tooltip.
  SendMessage(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(IsWindowVisible(tip));
  SendMessage(tip, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
  SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
  // Takes the pointer off the button first, so the following move enters the tool anew and only
  // the switched-off state can keep the tip hidden.
  Move(parent, 1, 1);
  SendMessage(button, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6));
  EXPECT_FALSE(IsWindowVisible(tip));
  // Switched on again, the next move over the same tool brings its tip back.
  SendMessage(tip, TTM_ACTIVATE, TRUE, 0);
  SendMessage(button, WM_MOUSEMOVE, 0, MAKELPARAM(7, 7));
  EXPECT_TRUE(IsWindowVisible(tip));
  // The shown tip's text emptied: the tip goes, and no stale text stays on the screen.
  char empty[] = "";
  ti.lpszText = empty;
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
