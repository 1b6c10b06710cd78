// The menu bar's layout, its three modes and its keyboard, in tables: keys
// given to the bar before the frame sees them, and scripts of keys played
// in each popup the bar opens.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/framework/DockContext.h"
#include "platform/framework/FrameWnd.h"
#include "tests/uitoolkit/menus/MenuTestSupport.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/menus/MenuBar.h"
#include "uitoolkit/menus/PopupMenu.h"

namespace {

constexpr UINT kNewBar = 200, kOpenBar = 201, kExitBar = 202, kUndoBar = 210, kCutBar = 211, kAboutBar = 230, kQuickBar = 240;
constexpr UINT kZoomIn = 220;

// Messages the bar is given before the frame dispatches them.
MSG KeyMsg(UINT message, WPARAM key, bool alt) {
  MSG msg{};
  msg.message = message;
  msg.wParam = key;
  msg.lParam = alt ? (1 << 29) : 0;
  return msg;
}

// A frame that counts the commands it gets, all of them enabled.
class CountingFrame : public CFrameWnd {
 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_UPDATE_COMMAND_UI && extra) {
      static_cast<CCmdUI*>(extra)->Enable(TRUE);
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, info);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  std::vector<UINT> commands;
};

// Plays one list of keys in each popup the bar opens and notes which bar item opened.
std::vector<std::vector<WPARAM>> g_scriptsBar;
size_t g_loopBar = 0;
std::vector<int> g_opened;
CKTMenuBar* g_bar = nullptr;

class Script : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      g_opened.push_back(g_bar->m_nOpenItem);
      if (g_loopBar < g_scriptsBar.size())
        for (WPARAM key : g_scriptsBar[g_loopBar]) ::PostMessage(m_hWnd, WM_KEYDOWN, key, 0);
      else
        ::PostMessage(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);  // never hang
      ++g_loopBar;
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};

class MenuBarTest : public MenuOwnerTest {
 protected:
  void SetUp() override {
    MenuOwnerTest::SetUp();
    frame = new CountingFrame;
    ASSERT_TRUE(
        frame->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr, nullptr));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar = new CKTMenuBar;
    ASSERT_TRUE(bar->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0xE81F));
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kNewBar, "&New");
    AppendMenu(file, MF_STRING, kOpenBar, "&Open...");
    AppendMenu(file, MF_STRING, kExitBar, "E&xit");
    HMENU zoom = CreatePopupMenu();
    AppendMenu(zoom, MF_STRING, kZoomIn, "Zoom &in");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING, kUndoBar, "&Undo");
    AppendMenu(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(zoom), "&Zoom");
    AppendMenu(edit, MF_STRING, kCutBar, "Cu&t");
    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, kAboutBar, "&About");
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenu(menu, MF_STRING, kQuickBar, "&Quick");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    bar->SetMDIMenu(menu, nullptr);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar);
    frame->RecalcLayout();
    g_bar = bar;
    g_scriptsBar.clear();
    g_opened.clear();
    g_loopBar = 0;
    script.HookWindow(frame->m_hWnd);
  }
  void TearDown() override {
    script.HookWindow(static_cast<HWND>(nullptr));
    frame->DestroyWindow();
    delete bar;
    DrainToolkitMessages();
    MenuOwnerTest::TearDown();
  }
  BOOL Give(UINT message, WPARAM key, bool alt = false) {
    MSG msg = KeyMsg(message, key, alt);
    msg.hwnd = frame->m_hWnd;
    return bar->TranslateFrameMessage(&msg);
  }
  void PressAlt() {
    Give(WM_SYSKEYDOWN, VK_MENU, true);
    Give(WM_SYSKEYUP, VK_MENU, false);
  }
  int Mode() { return bar->GetTrackingState(nullptr); }

  CountingFrame* frame = nullptr;
  CKTMenuBar* bar = nullptr;
  Script script;
};

// Items: 0 the MDI child's icon (hidden), 1 File, 2 Edit, 3 Quick, 4 Help, then the MDI buttons.

TEST_F(MenuBarTest, ItemsStandInARowOfTheirTextWidths) {
  ASSERT_EQ(bar->m_items.size(), 8u);
  const char* const texts[] = {"&File", "&Edit", "&Quick", "&Help"};
  int x = 0;
  for (int i = 1; i <= 4; ++i) {
    auto* button = dynamic_cast<CKTMenuBarButton*>(bar->m_items[static_cast<size_t>(i)].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_strText, CString(texts[i - 1]));
    const CRect r = bar->GetItemRect(i);
    EXPECT_EQ(r.left, x) << i;
    EXPECT_EQ(r.Height(), ktAfxData->m_cyMenu);
    x = r.right;
  }
  EXPECT_TRUE(bar->m_items[0]->IsHidden());
  EXPECT_TRUE(bar->m_items[5]->IsHidden());
  // Mnemonics, and texts without one.
  const struct {
    const char* text;
    char mnemonic;
  } mnemonics[] = {{"&File", 'F'}, {"Save &As", 'A'}, {"R&&D", 0}, {"R&&&D", 'D'}, {"End&", 0}, {"None", 0}};
  for (const auto& m : mnemonics) EXPECT_EQ(MenuTextMnemonic(m.text), m.mnemonic) << m.text;
}

TEST_F(MenuBarTest, ANarrowLengthWrapsTheItemsIntoRows) {
  const int file = bar->m_items[1]->GetSize().cx, edit = bar->m_items[2]->GetSize().cx;
  const struct {
    int length;
    int rows;
  } cases[] = {{32767, 1}, {file + edit, 3}, {file, 4}, {0, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(bar->WrapItems(c.length), c.rows) << c.length;
    bar->LayoutItems(TRUE);
    EXPECT_EQ(bar->GetExtent().cy, c.rows * ktAfxData->m_cyMenu) << c.length;
  }
}

TEST_F(MenuBarTest, NextItemWalksTheVisibleMenuItemsAndWraps) {
  const struct {
    int item;
    BOOL backwards;
    int expected;
  } cases[] = {
      {0, FALSE, 2},  // the icon is hidden: the item after the first visible one
      {0, TRUE, 4},  {1, FALSE, 2}, {4, FALSE, 1},
      {1, TRUE, 4},  {3, TRUE, 2},  {6, FALSE, 1},  // beyond the menu items (an MDI button)
      {6, TRUE, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bar->GetNextItem(c.item, c.backwards), c.expected) << c.item << c.backwards;
}

TEST_F(MenuBarTest, AltEntersKeyboardSelectionAndTheArrowsMoveTheHotItem) {
  struct Step {
    UINT message;
    WPARAM key;
    bool alt;
    BOOL taken;
    int mode;
    int hot;
  };
  const Step steps[] = {
      {WM_SYSKEYDOWN, VK_MENU, true, TRUE, 0, -1},
      {WM_SYSKEYUP, VK_MENU, false, TRUE, 1, 0},
      {WM_KEYDOWN, VK_RIGHT, false, TRUE, 1, 2},
      {WM_KEYDOWN, VK_RIGHT, false, TRUE, 1, 3},
      {WM_KEYDOWN, VK_LEFT, false, TRUE, 1, 2},
      {WM_KEYDOWN, 'Z', false, TRUE, 1, 2},         // no such mnemonic: a beep, the key is taken
      {WM_KEYDOWN, VK_F1 + 4, false, FALSE, 1, 2},  // F1 to F11 stay the frame's
      {WM_KEYDOWN, VK_ESCAPE, false, TRUE, 0, -1},
      {WM_KEYDOWN, 'F', false, FALSE, 0, -1},         // a plain letter in idle mode is the frame's
      {WM_SYSKEYDOWN, VK_F1 + 9, false, TRUE, 1, 0},  // a plain F10 is a released Alt
      {WM_SYSKEYUP, VK_F1 + 9, false, TRUE, 1, 0},
      {WM_SYSKEYUP, VK_MENU, false, TRUE, 0, -1},
      {WM_SYSKEYDOWN, VK_F1 + 9, true, FALSE, 0, -1},  // Alt+F10 is not
  };
  int n = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(Give(s.message, s.key, s.alt), s.taken) << "step " << n;
    EXPECT_EQ(Mode(), s.mode) << "step " << n;
    EXPECT_EQ(bar->m_nHotItem, s.hot) << "step " << n;
    ++n;
  }
}

TEST_F(MenuBarTest, PopupsFollowTheArrowsAndEscapeClosesOneLevel) {
  const struct {
    const char* name;
    std::vector<bool> alt;  // how the bar is entered: Alt+F or Alt then Down
    std::vector<std::vector<WPARAM>> scripts;
    std::vector<int> opened;
    int modeAfter;
    int hotAfter;
  } cases[] = {
      // Quick has no popup: arriving there by the arrows selects it and runs nothing.
      {"right onto a command item stops on it", {true}, {{VK_RIGHT}, {VK_RIGHT}}, {1, 2}, 1, 3},
      {"left wraps to the last", {true}, {{VK_LEFT}, {VK_ESCAPE}}, {1, 4}, 1, 4},
      {"right after the last wraps", {true}, {{VK_LEFT}, {VK_RIGHT}, {VK_ESCAPE}}, {1, 4, 1}, 1, 1},
      // In Edit, Down twice reaches "Zoom": Right opens its submenu instead of the next bar item.
      {"right on a submenu opens it",
       {true},
       {{VK_RIGHT}, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}},
       {1, 2},
       1,
       2},
      {"alt, right and down open the hot item", {false}, {{VK_ESCAPE}}, {2}, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_scriptsBar = c.scripts;
    g_loopBar = 0;
    g_opened.clear();
    if (c.alt[0]) {
      EXPECT_TRUE(Give(WM_SYSKEYDOWN, 'F', true));
    } else {
      PressAlt();
      EXPECT_TRUE(Give(WM_KEYDOWN, VK_RIGHT));
      EXPECT_TRUE(Give(WM_KEYDOWN, VK_DOWN));
    }
    EXPECT_EQ(g_opened, c.opened);
    EXPECT_EQ(Mode(), c.modeAfter);
    EXPECT_EQ(bar->m_nHotItem, c.hotAfter);
    EXPECT_EQ(bar->m_nOpenItem, -1);
    EXPECT_TRUE(ktMenuBarIdle);
    Give(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Mode(), 0);
  }
  DrainToolkitMessages();
  EXPECT_TRUE(frame->commands.empty());
  // Enter on the selected command item runs it.
  g_scriptsBar = {{VK_RIGHT}, {VK_RIGHT}};
  g_loopBar = 0;
  EXPECT_TRUE(Give(WM_SYSKEYDOWN, 'F', true));
  EXPECT_TRUE(Give(WM_KEYDOWN, VK_RETURN));
  DrainToolkitMessages();
  EXPECT_EQ(frame->commands, std::vector<UINT>{kQuickBar});
}

TEST_F(MenuBarTest, AChosenCommandRunsOnceAndTheBarGoesIdle) {
  g_scriptsBar = {{VK_RIGHT}, {VK_DOWN, VK_RETURN}};  // File, then Edit's "Undo"
  EXPECT_TRUE(Give(WM_SYSKEYDOWN, 'F', true));
  DrainToolkitMessages();
  EXPECT_EQ(frame->commands, std::vector<UINT>{kUndoBar});
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(bar->m_nHotItem, -1);
  // A bar item without a popup is a command of its own.
  frame->commands.clear();
  EXPECT_TRUE(Give(WM_SYSKEYDOWN, 'Q', true));
  DrainToolkitMessages();
  EXPECT_EQ(frame->commands, std::vector<UINT>{kQuickBar});
}

TEST_F(MenuBarTest, PopupsOpenBesideTheItemOnTheSideTheBarIsDockedOn) {
  RECT desktop;
  ::GetWindowRect(GetDesktopWindow(), &desktop);
  CRect item(100, 20, 140, 39);
  const struct {
    DWORD side;
    POINT at;
    RECT exclude;
  } cases[] = {
      {CBRS_ALIGN_TOP, {100, 39}, desktop},
      {CBRS_ALIGN_LEFT, {140, 20}, {desktop.left, desktop.top, 140, desktop.bottom}},
      {CBRS_ALIGN_RIGHT, {100, 20}, {100, desktop.top, desktop.right, desktop.bottom}},
      {CBRS_ALIGN_BOTTOM, {100, 20}, {desktop.left, 20, desktop.right, desktop.bottom}},
  };
  const DWORD saved = bar->m_dwStyle;
  for (const auto& c : cases) {
    bar->m_dwStyle = (saved & ~CBRS_ALIGN_ANY) | c.side;
    TPMPARAMS params;
    const POINT at = bar->GetPopupPosition(&item, &params);
    EXPECT_EQ(at.x, c.at.x) << c.side;
    EXPECT_EQ(at.y, c.at.y) << c.side;
    EXPECT_TRUE(EqualRect(&params.rcExclude, &c.exclude)) << c.side;
  }
  bar->m_dwStyle = saved;
  CRect offScreen(-30, -5, 10, 14);
  TPMPARAMS params;
  const POINT at = bar->GetPopupPosition(&offScreen, &params);
  EXPECT_EQ(at.x, 0);
}

// The frame's activation as the menu bar shows it: active (black items)
// while the frame stays active for one of its floating frames, grey while
// the frame is disabled, else as the frame's caption is.
TEST_F(MenuBarTest, TheBarLooksActiveWhileItsFrameStaysActiveAndGreyWhileDisabled) {
  const struct {
    bool stayActive;
    bool disabled;
    WPARAM active;
    BOOL shown;
  } cases[] = {
      {false, false, TRUE, TRUE},  {false, false, FALSE, FALSE}, {true, false, FALSE, TRUE},
      {true, true, FALSE, TRUE},   {false, true, TRUE, FALSE},
  };
  for (const auto& c : cases) {
    frame->m_nFlags = c.stayActive ? (frame->m_nFlags | WF_STAYACTIVE) : (frame->m_nFlags & ~WF_STAYACTIVE);
    ::EnableWindow(frame->m_hWnd, c.disabled ? FALSE : TRUE);
    ::SendMessage(frame->m_hWnd, WM_NCACTIVATE, c.active, 0);
    EXPECT_EQ(bar->m_bFrameActive, c.shown) << c.stayActive << c.disabled << c.active;
  }
  ::EnableWindow(frame->m_hWnd, TRUE);
  frame->m_nFlags &= ~WF_STAYACTIVE;

  // A floating bar of the frame taking the activation keeps the bar active;
  // a window of no concern to the frame taking it from there makes it grey.
  // A plain toolkit bar to float.
  class CPlainBar : public CKTControlBar {
   public:
    BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, WS_CHILD | WS_VISIBLE | style, id); }
    SIZE CalcDynamicLayout(int, DWORD mode) override { return (mode & LM_HORZ) ? SIZE{120, 24} : SIZE{24, 120}; }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  };
  auto* floating = new CPlainBar;
  ASSERT_TRUE(floating->Create(frame, CBRS_TOP | CBRS_SIZE_DYNAMIC, 0xE830));
  floating->EnableDocking(CBRS_ALIGN_ANY);
  frame->FloatControlBar(floating, POINT{400, 400});
  DrainToolkitMessages();
  HWND palette = ::GetAncestor(floating->m_hWnd, GA_ROOT);
  ASSERT_NE(palette, frame->m_hWnd);
  ::SetActiveWindow(frame->m_hWnd);
  EXPECT_TRUE(bar->m_bFrameActive);
  ::SetActiveWindow(palette);
  EXPECT_TRUE(bar->m_bFrameActive) << "a floating bar of the frame is active";
  EXPECT_TRUE(frame->m_nFlags & WF_STAYACTIVE);
  ::SetActiveWindow(frame->m_hWnd);
  EXPECT_TRUE(bar->m_bFrameActive);
  EXPECT_FALSE(frame->m_nFlags & WF_STAYACTIVE);
  ::SetActiveWindow(palette);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  ::SetActiveWindow(other.m_hWnd);
  EXPECT_FALSE(bar->m_bFrameActive) << "another program window is active";
  EXPECT_FALSE(frame->m_nFlags & WF_STAYACTIVE);
  other.DestroyWindow();
  frame->DockControlBar(floating);
  floating->DestroyWindow();
  delete floating;
}

TEST_F(MenuBarTest, TheBarDocksOnEverySideAndFloatsWithItsItemsAlongIt) {
  const struct {
    UINT dockBar;  // 0: floating
    bool vertical;
  } cases[] = {
      {AFX_IDW_DOCKBAR_LEFT, true},  {AFX_IDW_DOCKBAR_BOTTOM, false},
      {AFX_IDW_DOCKBAR_RIGHT, true}, {0, false},
      {AFX_IDW_DOCKBAR_TOP, false},
  };
  for (const auto& c : cases) {
    if (c.dockBar)
      frame->DockControlBar(bar, c.dockBar);
    else
      frame->FloatControlBar(bar, POINT{300, 300});
    frame->RecalcLayout();
    DrainToolkitMessages();
    SCOPED_TRACE(c.dockBar);
    EXPECT_EQ(bar->IsFloating(), c.dockBar == 0);
    RECT window;
    ::GetWindowRect(bar->m_hWnd, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    EXPECT_EQ(height > width, c.vertical);
    // The items follow one another along the bar, each in the bar's client area.
    RECT client;
    ::GetClientRect(bar->m_hWnd, &client);
    for (int i = 1; i <= 4; ++i) {
      const CRect r = bar->GetItemRect(i);
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, client.right) << i;
      EXPECT_LE(r.bottom, client.bottom) << i;
      if (i > 1) {
        const CRect before = bar->GetItemRect(i - 1);
        if (c.vertical)
          EXPECT_EQ(r.top, before.bottom) << i;
        else
          EXPECT_EQ(r.left, before.right) << i;
      }
    }
    // A popup still opens from the keyboard wherever the bar is.
    g_scriptsBar = {{VK_ESCAPE}};
    g_loopBar = 0;
    g_opened.clear();
    EXPECT_TRUE(Give(WM_SYSKEYDOWN, 'E', true));
    EXPECT_EQ(g_opened, std::vector<int>{2});
    Give(WM_KEYDOWN, VK_ESCAPE);
  }
}

// The pixels of an item's button drawn in the text colour, as the bar draws it.
std::vector<std::pair<int, int>> TextPixels(CKTMenuBar* bar, int item) {
  const CRect r = bar->GetItemRect(item);
  HBITMAP bitmap = CreateBitmap(r.right + 8, r.bottom + 8, 1, 32, nullptr);
  CDC dc;
  dc.Attach(CreateCompatibleDC(nullptr));
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillSolidRect(dc, 0, 0, r.right + 8, r.bottom + 8, ktAfxData->m_clrBtnFace);
  bar->DrawItem(&dc, item);
  std::vector<std::pair<int, int>> ink;
  for (int y = r.top; y < r.bottom + 8; ++y)
    for (int x = r.left; x < r.right + 8; ++x)
      if (GetPixel(dc, x, y) == ktAfxData->m_clrMenuText) ink.emplace_back(x, y);
  SelectObject(dc, old);
  DeleteDC(dc.Detach());
  DeleteObject(bitmap);
  return ink;
}

TEST_F(MenuBarTest, APressedButtonsTextStaysInItsRectangleUnlessItIsRotated) {
  // The classic look: a hot button is raised, and sunken while its popup is open.
  const BOOL flat = ktAfxData->m_bFlatLook;
  ktAfxData->m_bFlatLook = FALSE;
  HMENU popup = ::GetSubMenu(bar->m_hMenu, 0);
  const struct {
    UINT dockBar;
    int dx, dy;  // how far the text moves when the button is pressed
  } cases[] = {{AFX_IDW_DOCKBAR_TOP, 0, 0}, {AFX_IDW_DOCKBAR_BOTTOM, 0, 0}, {AFX_IDW_DOCKBAR_LEFT, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dockBar);
    frame->DockControlBar(bar, c.dockBar);
    frame->RecalcLayout();
    DrainToolkitMessages();
    bar->m_bFrameActive = TRUE;
    bar->m_nHotItem = 1;
    bar->m_nOpenItem = -1;
    bar->m_hOpenPopup = nullptr;
    const auto raised = TextPixels(bar, 1);
    bar->m_nOpenItem = 1;
    bar->m_hOpenPopup = popup;
    const auto sunken = TextPixels(bar, 1);
    ASSERT_FALSE(raised.empty());
    std::vector<std::pair<int, int>> moved;
    for (const auto& [x, y] : raised) moved.emplace_back(x + c.dx, y + c.dy);
    EXPECT_EQ(sunken, moved);
  }
  bar->m_nHotItem = bar->m_nOpenItem = -1;
  bar->m_hOpenPopup = nullptr;
  ktAfxData->m_bFlatLook = flat;
}

TEST_F(MenuBarTest, DraggedOverADockBarTheBarTakesTheWholeRowOrColumn) {
  ASSERT_NE(bar->m_pDockContext, nullptr);
  const struct {
    UINT dockBar;
    DWORD mode;
    bool horizontal;
  } cases[] = {{AFX_IDW_DOCKBAR_TOP, LM_HORZDOCK | LM_HORZ, true}, {AFX_IDW_DOCKBAR_LEFT, LM_VERTDOCK, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dockBar);
    frame->DockControlBar(bar, c.dockBar);
    frame->RecalcLayout();
    DrainToolkitMessages();
    CRect inset(0, 0, 0, 0);
    bar->CalcInsideRect(inset, c.horizontal);
    const int whole = bar->GetRowLength(c.horizontal) +
                      (c.horizontal ? inset.left - inset.right : inset.top - inset.bottom);
    auto along = [&](SIZE s) { return c.horizontal ? s.cx : s.cy; };
    bar->m_pDockContext->m_bDragging = FALSE;
    EXPECT_LT(along(bar->CalcLayout(c.mode, -1)), whole) << "at rest the bar is as long as its items";
    bar->m_pDockContext->m_bDragging = TRUE;
    EXPECT_EQ(along(bar->CalcLayout(c.mode, -1)), whole);
    bar->m_pDockContext->m_bDragging = FALSE;
  }
}

TEST_F(MenuBarTest, ASettingChangeLaysTheWholeFrameOutAgainAndKeepsItsSize) {
  class Sizes : public CKTWndHook {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(pos->flags & SWP_NOSIZE)) sizes.push_back(SIZE{pos->cx, pos->cy});
      }
      return CKTWndHook::WindowProc(message, wParam, lParam);
    }
    std::vector<SIZE> sizes;
  } sizes;
  RECT before;
  ::GetWindowRect(frame->m_hWnd, &before);
  sizes.HookWindow(frame->m_hWnd);
  ::SendMessage(bar->m_hWnd, WM_SETTINGCHANGE, 0, 0);
  sizes.HookWindow(static_cast<HWND>(nullptr));
  const int w = before.right - before.left, h = before.bottom - before.top;
  ASSERT_EQ(sizes.sizes.size(), 2u);
  EXPECT_EQ(sizes.sizes[0].cx, w + 1);
  EXPECT_EQ(sizes.sizes[0].cy, h + 1);
  EXPECT_EQ(sizes.sizes[1].cx, w);
  EXPECT_EQ(sizes.sizes[1].cy, h);
  RECT after;
  ::GetWindowRect(frame->m_hWnd, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
