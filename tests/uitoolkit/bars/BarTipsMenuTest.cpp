// What a toolbar tells about its buttons while the mouse rests on them (the
// tool tip and the status-bar prompt from the string table), and the bars
// menu of a bar and of a dock bar run as the toolkit's popup menu, with a
// choice in it showing or hiding the bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/controls/Menu.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/StatusBar.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/window/SystemMetrics.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/DockBar.h"
#include "uitoolkit/bars/DockWindow.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"
#include "uitoolkit/menus/MenuState.h"

namespace {

constexpr UINT kTipsBar = 7301;  // 7311, 0, 7312, 7313
constexpr UINT kOpen = 7311;     // "prompt\ntip"
constexpr UINT kSave = 7312;     // a prompt without a tip
constexpr UINT kBare = 7313;     // no string at all

void AddResources() {
  static bool added = false;
  if (added) return;
  added = true;
  AddToolbarResource(kTipsBar, 16, 15, {kOpen, 0, kSave, kBare});
  AddBitmapResource(kTipsBar, bartest::ImageStrip(3, 16, 15));
  AddStringResources({{kOpen, "Open an existing project\nOpen"}, {kSave, "Save the project"}});
}

class ToolBarTipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddResources();
    m_frame = new CFrameWnd;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "tips", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    ASSERT_TRUE(m_status.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
    static const UINT indicators[] = {ID_SEPARATOR};
    m_status.SetIndicators(indicators, 1);
  }
  void TearDown() override {
    if (m_bar.m_hWnd) m_bar.DestroyWindow();
    if (m_status.m_hWnd) m_status.DestroyWindow();
    if (m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  void Make(DWORD barBits) {
    ASSERT_TRUE(m_bar.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | barBits, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_bar.LoadToolBar(kTipsBar));
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
  POINT Centre(UINT id) {
    CRect r;
    m_bar.GetItemRect(m_bar.CommandToIndex(id), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The mouse moves over the bar as the message loop hands it on.
  void Hover(POINT client) {
    MSG m{};
    m.hwnd = m_bar.m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(client.x, client.y);
    CWnd::WalkPreTranslateTree(m_frame->m_hWnd, &m);
    ::DispatchMessage(&m);
  }
  std::string Prompt() const { return std::string(m_status.GetPaneText(0).GetString()); }
  // What the tool tip shows for a command: it asks the tool's window.
  std::string TipText(UINT id) {
    NMTTDISPINFO info;
    info.hdr.hwndFrom = AfxGetToolTipWindow();
    info.hdr.idFrom = id;
    info.hdr.code = TTN_GETDISPINFO;
    m_bar.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK) return info.lpszText;
    return info.szText;
  }

  CFrameWnd* m_frame = nullptr;
  CStatusBar m_status;
  CKTToolBar m_bar;
};

TEST_F(ToolBarTipsTest, HoverShowsThePromptAndTheTipOfTheCommandUnderTheMouse) {
  Make(CBRS_TOOLTIPS | CBRS_FLYBY);
  Hover(Centre(kOpen));
  EXPECT_EQ(Prompt(), "Open an existing project");
  ASSERT_NE(AfxGetToolTipWindow(), nullptr) << "the first hover makes the tool tip";
  EXPECT_EQ(TipText(kOpen), "Open");
  // The tip shows once the initial delay has passed.
  ::SendMessage(AfxGetToolTipWindow(), TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  Hover(Centre(kSave));
  Hover(Centre(kOpen));
  EXPECT_TRUE(::IsWindowVisible(AfxGetToolTipWindow()));

  // A prompt without a line break is all prompt; a command without a string has neither.
  Hover(Centre(kSave));
  EXPECT_EQ(Prompt(), "Save the project");
  Hover(Centre(kBare));
  EXPECT_EQ(Prompt(), "");
  EXPECT_EQ(TipText(kBare), "");

  // Off the buttons (the separator is not a tool) the idle prompt comes back.
  CRect sep;
  m_bar.GetItemRect(1, &sep);
  Hover(POINT{(sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2});
  EXPECT_EQ(Prompt(), "Ready");
  ::SendMessage(AfxGetToolTipWindow(), TTM_POP, 0, 0);
}

TEST_F(ToolBarTipsTest, PromptGoesWhenTheMouseLeavesTheBar) {
  Make(CBRS_TOOLTIPS | CBRS_FLYBY);
  POINT over = Centre(kOpen);
  Hover(over);
  EXPECT_EQ(Prompt(), "Open an existing project");
  // The bar looks now and then where the mouse is: still on it, the prompt stays.
  ::ClientToScreen(m_bar.m_hWnd, &over);
  ::SetCursorPos(over.x, over.y);
  m_bar.SendMessage(WM_TIMER, 0xE000, 0);
  EXPECT_EQ(Prompt(), "Open an existing project");
  ::SetCursorPos(over.x, over.y + 200);
  m_bar.SendMessage(WM_TIMER, 0xE000, 0);
  EXPECT_EQ(Prompt(), "Ready");
  ::SetCursorPos(0, 600);
}

TEST_F(ToolBarTipsTest, WithoutFlyByTheStatusBarKeepsItsText) {
  Make(CBRS_TOOLTIPS);
  m_status.SetPaneText(0, "Busy");
  Hover(Centre(kOpen));
  EXPECT_EQ(Prompt(), "Busy");
  EXPECT_EQ(TipText(kOpen), "Open");
}

// ---- The bars menu, tracked --------------------------------------------------------------

// Plays keys into the next popup menus: one script per menu, run once the
// menu's loop is running. It notes what each menu listed and whether the
// toolkit knew a popup of its own was open.
struct MenuScript {
  std::vector<std::vector<WPARAM>> keys;
  std::vector<std::vector<std::string>> seen;
  std::vector<BOOL> toolkitPopup;
  size_t loop = 0;
  HMENU open = nullptr;
};
MenuScript g_script;

std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.emplace_back("-");
      continue;
    }
    char text[64] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(std::string(text) + ((state & MF_CHECKED) ? " [x]" : ""));
  }
  return out;
}

LRESULT CALLBACK_MenuScriptFilter(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && msg->message == WM_NULL && msg->wParam == 0x5D) {
    g_script.seen.push_back(Items(g_script.open));
    g_script.toolkitPopup.push_back(ktPopupMenuActive);
    if (g_script.loop < g_script.keys.size())
      for (WPARAM key : g_script.keys[g_script.loop]) PostMessage(msg->hwnd, WM_KEYDOWN, key, 0);
    PostMessage(msg->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);  // never hang
    ++g_script.loop;
    return 1;
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// On the menu's owner: notes the popup and starts the script once the loop runs.
class MenuWatch : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITMENUPOPUP) g_script.open = reinterpret_cast<HMENU>(wParam);
    if (message == WM_ENTERMENULOOP) PostMessage(m_hWnd, WM_NULL, 0x5D, 0);
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};

class BarsMenuTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddResources();
    m_frame = new CKTFrameWnd;
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 360, nullptr, nullptr));
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY;
    ASSERT_TRUE(m_main.CreateEx(m_frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_main.LoadToolBar(kTipsBar));
    m_main.SetWindowText("Main");
    ASSERT_TRUE(m_panel.CreateEx(m_frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR + 4));
    ASSERT_TRUE(m_panel.LoadToolBar(kTipsBar));
    m_panel.SetWindowText("Panel");
    ASSERT_TRUE(m_project.Create(m_frame, 0xE820, "Project", SIZE{150, 100}, WS_CHILD | WS_VISIBLE | CBRS_LEFT,
                                 0x23));
    ASSERT_TRUE(m_status.Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
    static const UINT indicators[] = {ID_SEPARATOR};
    m_status.SetIndicators(indicators, 1);
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&m_main, &m_panel, &m_project}) {
      bar->EnableDocking(CBRS_ALIGN_ANY);
      m_frame->DockControlBar(bar);
    }
    m_frame->RecalcLayout();
    DrainToolkitMessages();
    m_watch.HookWindow(m_frame);
    m_filter = SetWindowsHookEx(WH_MSGFILTER, &CALLBACK_MenuScriptFilter, nullptr, GetCurrentThreadId());
    g_script = MenuScript{};
  }
  void TearDown() override {
    UnhookWindowsHookEx(m_filter);
    m_watch.HookWindow(static_cast<HWND>(nullptr));
    for (CWnd* w : std::initializer_list<CWnd*>{&m_main, &m_panel, &m_project, &m_status})
      if (w->m_hWnd) w->DestroyWindow();
    if (m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  // A right click at a point of a window (client coordinates); the chosen command runs after.
  static void RightClick(CWnd* wnd, POINT at) {
    wnd->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    DrainToolkitMessages();
  }

  CKTFrameWnd* m_frame = nullptr;
  CKTToolBar m_main;
  CKTToolBar m_panel;
  CKTDockWindow m_project;
  CStatusBar m_status;
  MenuWatch m_watch;
  HHOOK m_filter = nullptr;
};

TEST_F(BarsMenuTrackingTest, RightClickOnAToolbarTogglesTheChosenBarThroughTheToolkitPopup) {
  // Down, down: past "Project" and the separator to "Panel", which goes off, then on again.
  g_script.keys = {{VK_DOWN, VK_DOWN, VK_RETURN}, {VK_DOWN, VK_DOWN, VK_RETURN}};
  RightClick(&m_main, POINT{4, 4});
  ASSERT_EQ(g_script.seen.size(), 1U);
  const std::vector<std::string> all = {"Project [x]", "-", "Panel [x]", "Main [x]", "Status Bar [x]"};
  EXPECT_EQ(g_script.seen[0], all);
  EXPECT_TRUE(g_script.toolkitPopup[0]) << "the menu runs as the toolkit's popup";
  EXPECT_FALSE(ktPopupMenuActive) << "and says so only while it is open";
  EXPECT_FALSE(m_panel.GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(m_main.GetStyle() & WS_VISIBLE);

  RightClick(&m_main, POINT{4, 4});
  ASSERT_EQ(g_script.seen.size(), 2U);
  EXPECT_EQ(g_script.seen[1][2], "Panel");
  EXPECT_TRUE(m_panel.GetStyle() & WS_VISIBLE);
}

TEST_F(BarsMenuTrackingTest, EscapeLeavesEveryBarAsItWas) {
  g_script.keys = {{VK_DOWN}};
  RightClick(&m_panel, POINT{4, 4});
  ASSERT_EQ(g_script.seen.size(), 1U);
  for (CWnd* w : std::initializer_list<CWnd*>{&m_main, &m_panel, &m_project, &m_status})
    EXPECT_TRUE(w->GetStyle() & WS_VISIBLE);
}

TEST_F(BarsMenuTrackingTest, RightClickOnTheDockBarsFreeRoomOffersTheSameBars) {
  auto* top = static_cast<CKTDockBar*>(m_frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->IsKindOf(RUNTIME_CLASS(CKTDockBar)));
  CRect room;
  top->GetClientRect(&room);
  // The status bar is the last item: choosing it hides it.
  g_script.keys = {{VK_UP, VK_RETURN}};
  RightClick(top, POINT{room.right - 3, room.bottom - 3});
  ASSERT_EQ(g_script.seen.size(), 1U);
  const std::vector<std::string> all = {"Project [x]", "-", "Panel [x]", "Main [x]", "Status Bar [x]"};
  EXPECT_EQ(g_script.seen[0], all);
  EXPECT_TRUE(g_script.toolkitPopup[0]);
  EXPECT_FALSE(m_status.GetStyle() & WS_VISIBLE);

  // Bars that take no context menus are left out of the dock bar's menu; the status bar stays.
  m_panel.EnableContextMenu(FALSE);
  g_script.keys = {{}};
  RightClick(top, POINT{room.right - 3, room.bottom - 3});
  ASSERT_EQ(g_script.seen.size(), 2U);
  EXPECT_EQ(g_script.seen[1], (std::vector<std::string>{"Project [x]", "-", "Main [x]", "Status Bar"}));

  // Without dock-bar menus a right click there opens nothing.
  KTGlobalData().m_bDockBarMenus = FALSE;
  RightClick(top, POINT{room.right - 3, room.bottom - 3});
  KTGlobalData().m_bDockBarMenus = TRUE;
  EXPECT_EQ(g_script.seen.size(), 2U);
}

// ---- The floating toolbar's caption buttons ----------------------------------------------

// Notes what reaches a window and keeps TB_CUSTOMIZE (the modal dialog) from it.
class CustomizeWatch : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == TB_CUSTOMIZE) {
      ++m_customize;
      return TRUE;
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  int m_customize = 0;
};

class FloatingCaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddResources();
    m_frame = new CKTFrameWnd;
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "floating", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    CKTToolBar* bars[] = {&m_custom, &m_plain};
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(bars[i]->CreateEx(m_frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR + i));
      ASSERT_TRUE(bars[i]->LoadToolBar(kTipsBar));
      bars[i]->SetWindowText(i == 0 ? "Custom" : "Plain");
      bars[i]->EnableDocking(CBRS_ALIGN_ANY);
      m_frame->DockControlBar(bars[i]);
    }
    m_custom.SetCustomizable(1);
    m_frame->FloatControlBar(&m_custom, POINT{600, 100});
    m_frame->FloatControlBar(&m_plain, POINT{600, 300});
    DrainToolkitMessages();  // the floating frames set their captions up
  }
  void TearDown() override {
    m_watch.HookWindow(static_cast<HWND>(nullptr));
    for (CWnd* w : std::initializer_list<CWnd*>{&m_custom, &m_plain})
      if (w->m_hWnd) w->DestroyWindow();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  static CKTMiniDockFrameWnd* FloatingFrame(CKTToolBar& bar) {
    return DynamicDowncast<CKTMiniDockFrameWnd>(bar.GetParentFrame());
  }
  // The screen centre of a caption button, by kind.
  static POINT ButtonCentre(CKTMiniDockFrameWnd* floating, int kind) {
    CRect window;
    floating->GetWindowRect(&window);
    for (const auto& b : floating->Buttons())
      if (b->kind == kind) {
        const CRect r = floating->GetButtonRect(window, *b);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      }
    ADD_FAILURE() << "no button of kind " << kind;
    return POINT{0, 0};
  }
  static void NcMove(CKTMiniDockFrameWnd* floating, POINT screen) {
    floating->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
  // Press and release of the left button on a caption button.
  static void Click(CKTMiniDockFrameWnd* floating, POINT screen) {
    NcMove(floating, screen);
    floating->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    POINT client = screen;
    ::ScreenToClient(floating->m_hWnd, &client);
    floating->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    DrainToolkitMessages();
  }
  static std::string Tip(CKTMiniDockFrameWnd* floating) {
    if (floating->GetToolTip()->GetToolCount() == 0) return "(none)";
    CString text;
    floating->GetToolTip()->GetText(text, floating);
    return text.GetString();
  }

  CKTFrameWnd* m_frame = nullptr;
  CKTToolBar m_custom;
  CKTToolBar m_plain;
  CustomizeWatch m_watch;
};

TEST_F(FloatingCaptionTest, ACustomizableToolbarHasCloseAndOptionsAnotherOnlyClose) {
  CKTMiniDockFrameWnd* custom = FloatingFrame(m_custom);
  CKTMiniDockFrameWnd* plain = FloatingFrame(m_plain);
  ASSERT_NE(custom, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(custom->Buttons().size(), 2U);
  EXPECT_EQ(custom->Buttons()[0]->kind, CKTMiniDockFrameWnd::kClose);
  EXPECT_EQ(custom->Buttons()[1]->kind, CKTMiniDockFrameWnd::kOptions);
  ASSERT_EQ(plain->Buttons().size(), 1U);
  EXPECT_EQ(plain->Buttons()[0]->kind, CKTMiniDockFrameWnd::kClose);
  EXPECT_FALSE(custom->GetStyle() & WS_SYSMENU);
}

TEST_F(FloatingCaptionTest, EachButtonUnderTheMouseIsHotAndTipsItsName) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  const auto& buttons = floating->Buttons();
  const struct {
    int kind;
    bool closeHot, optionsHot;
    const char* tip;
  } cases[] = {
      {CKTMiniDockFrameWnd::kClose, true, false, "Close"},
      {CKTMiniDockFrameWnd::kOptions, false, true, "Toolbar Options"},
      {-1, false, false, "(none)"},  // on the title, away from both
  };
  CRect window;
  floating->GetWindowRect(&window);
  for (const auto& c : cases) {
    const POINT at = c.kind < 0 ? POINT{window.left + 8, window.top + 6} : ButtonCentre(floating, c.kind);
    NcMove(floating, at);
    EXPECT_EQ(buttons[0]->hot != FALSE, c.closeHot) << c.tip;
    EXPECT_EQ(buttons[1]->hot != FALSE, c.optionsHot) << c.tip;
    EXPECT_EQ(Tip(floating), c.tip);
  }
  // Without CBRS_TOOLTIPS the buttons still light up but no tip comes.
  m_custom.SetBarStyle(m_custom.GetBarStyle() & ~CBRS_TOOLTIPS);
  NcMove(floating, ButtonCentre(floating, CKTMiniDockFrameWnd::kClose));
  EXPECT_TRUE(buttons[0]->hot);
  EXPECT_EQ(Tip(floating), "(none)");
}

TEST_F(FloatingCaptionTest, TheOptionsButtonOpensThePopupWhoseCustomizeReachesTheToolbar) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  m_watch.HookWindow(&m_custom);
  Click(floating, ButtonCentre(floating, CKTMiniDockFrameWnd::kOptions));
  CKTExpMenuWnd* popup = floating->GetOptionsPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->m_hWnd);
  // Below the button, with "Customize..." in it.
  CRect window, at;
  floating->GetWindowRect(&window);
  popup->GetWindowRect(&at);
  EXPECT_GE(at.top, window.top + 2);
  EXPECT_LE(at.top, window.top + 2 + static_cast<LONG>(ktAfxData->m_cySmIcon));
  CKTToolBar* customize = popup->GetCustomizeToolbar();
  ASSERT_TRUE(customize->m_hWnd);
  EXPECT_EQ(customize->GetButtonText(0), CString("Customize..."));
  // Choosing it closes the popup and asks the toolbar for its customise dialog.
  popup->SendMessage(WM_COMMAND, ID_KT_CUSTOMIZE_TOOLBAR, 0);
  DrainToolkitMessages();
  EXPECT_EQ(floating->GetOptionsPopup(), nullptr);
  EXPECT_EQ(m_watch.m_customize, 1);
  for (const auto& b : floating->Buttons()) EXPECT_FALSE(b->hot || b->pressed);
}

TEST_F(FloatingCaptionTest, ThePopupClosesOnAPressElsewhereOnTheCaption) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  Click(floating, ButtonCentre(floating, CKTMiniDockFrameWnd::kOptions));
  ASSERT_NE(floating->GetOptionsPopup(), nullptr);
  CRect window;
  floating->GetWindowRect(&window);
  floating->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(window.left + 8, window.top + 6));
  DrainToolkitMessages();
  EXPECT_EQ(floating->GetOptionsPopup(), nullptr);
}

// The toolbar and then the main frame going while the toolbar's popup is open
// take the popup with them; the floating frame, going after it, must not
// reach the deleted popup.
TEST_F(FloatingCaptionTest, TheBarAndFrameGoingWithThePopupOpenTakeThePopupAlong) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  Click(floating, ButtonCentre(floating, CKTMiniDockFrameWnd::kOptions));
  CKTExpMenuWnd* popup = floating->GetOptionsPopup();
  ASSERT_NE(popup, nullptr);
  const HWND popupWindow = popup->m_hWnd;
  m_custom.DestroyWindow();
  m_frame->DestroyWindow();  // a frame window deletes itself as it goes
  m_frame = nullptr;
  DrainToolkitMessages();
  EXPECT_FALSE(::IsWindow(popupWindow));
}

TEST_F(FloatingCaptionTest, TheCloseButtonHidesTheToolbarAndItsBarsMenuEntryIsUnchecked) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_plain);
  ASSERT_NE(floating, nullptr);
  Click(floating, ButtonCentre(floating, CKTMiniDockFrameWnd::kClose));
  EXPECT_FALSE(m_plain.IsWindowVisible());
  HMENU menu = m_custom.CreateBarsMenu(m_frame);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Plain", "Custom [x]", "-", "Customize..."}));
  DestroyMenu(menu);
}

TEST_F(FloatingCaptionTest, ANarrowCaptionHidesTheOptionsButtonFirstThenClose) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  const int edge = GetSystemMetrics(SM_CXEDGE), icon = ktAfxData->m_cxSmIcon;
  // The options button's left edge is at width - edge - 2 icons, the close button's at width - edge - icon;
  // a button starting within two edges of the left is hidden.
  const struct {
    int width;
    bool closeHidden, optionsHidden;
  } cases[] = {
      {3 * edge + 2 * icon, false, false},
      {3 * edge + 2 * icon - 1, false, true},
      {3 * edge + icon, false, true},
      {3 * edge + icon - 1, true, true},
  };
  const BOOL flat = ktAfxData->m_bFlatLook;
  ktAfxData->m_bFlatLook = TRUE;
  for (const auto& c : cases) {
    floating->HideButtonsBeyond(c.width);
    EXPECT_EQ(floating->Buttons()[0]->hidden != FALSE, c.closeHidden) << c.width;
    EXPECT_EQ(floating->Buttons()[1]->hidden != FALSE, c.optionsHidden) << c.width;
  }
  ktAfxData->m_bFlatLook = flat;
}

// The leftmost column of the rows that differs from the fill, from `from`, or -1.
int FirstInk(const QImage& image, int from, int to, int top, int bottom, unsigned fill) {
  for (int x = from; x < to; ++x)
    for (int y = top; y < bottom; ++y)
      if ((image.pixel(x, y) & 0xFFFFFFu) != (fill & 0xFFFFFFu)) return x;
  return -1;
}

// The title begins one edge width in from the frame's left, in both looks:
// its first ink lies where the same text drawn from that column has it.
TEST_F(FloatingCaptionTest, TheTitleBeginsOneEdgeInFromTheFramesLeft) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_custom);
  ASSERT_NE(floating, nullptr);
  CKTGlobalData& g = KTGlobalData();
  const BOOL flat = g.m_bFlatLook;
  const int e = GetSystemMetrics(SM_CXEDGE), f = GetSystemMetrics(SM_CYEDGE);
  for (const BOOL look : {TRUE, FALSE}) {
    SCOPED_TRACE(look ? "flat" : "raised");
    g.m_bFlatLook = look;
    const COLORREF band = look ? g.m_clrBtnShadow : g.m_clrActiveCaption;
    const int height = g.m_cySmIcon;
    // The text alone, drawn from column 0 of a band of the caption's height.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 200, height);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    RECT all{0, 0, 200, height};
    FillSolidRect(mem, &all, band);
    HGDIOBJ oldFont = SelectObject(mem, g.m_fontBold.m_hObject);
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, g.m_clrCaptionText);
    DrawText(mem, "Custom", -1, &all, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    const int bearing = FirstInk(*DcImage(mem), 0, 200, 0, height, ColorToPixel(band));
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ASSERT_GE(bearing, 0);
    floating->SetUp();
    floating->SendMessage(WM_NCPAINT, 1, 0);
    const QImage caption = ComposeWindow(floating->m_hWnd);
    EXPECT_EQ(FirstInk(caption, e, caption.width() / 2, f, f + height, ColorToPixel(band)), e + bearing);
  }
  g.m_bFlatLook = flat;
  floating->SetUp();
}

// Notes which window was active when the bar first moved.
class ActiveAtMove : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_WINDOWPOSCHANGING && !m_seen) {
      m_seen = true;
      m_active = ::GetActiveWindow();
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  bool m_seen = false;
  HWND m_active = nullptr;
};

// A double click on the caption of a floating toolbar makes its frame the
// active window first, then docks the bar, even while another window is active.
TEST_F(FloatingCaptionTest, ADoubleClickOnTheCaptionActivatesTheFrameBeforeItDocksTheBar) {
  CKTMiniDockFrameWnd* floating = FloatingFrame(m_plain);
  ASSERT_NE(floating, nullptr);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 400, 200, 500}, nullptr, 0));
  ::SetActiveWindow(other.m_hWnd);
  ASSERT_EQ(::GetActiveWindow(), other.m_hWnd);
  ActiveAtMove watch;
  watch.HookWindow(&m_plain);
  CRect window;
  floating->GetWindowRect(&window);
  floating->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(window.left + 8, window.top + 6));
  DrainToolkitMessages();
  watch.HookWindow(static_cast<HWND>(nullptr));
  EXPECT_FALSE(m_plain.IsFloating());
  ASSERT_TRUE(watch.m_seen);
  EXPECT_EQ(watch.m_active, m_frame->m_hWnd);
  other.DestroyWindow();
  DrainToolkitMessages();
}

}  // namespace
