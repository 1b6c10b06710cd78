// The hooks on popup-menu windows: one per open menu window, the system's
// menu settings switched while menus are open, the shadow decision and the
// expand-on-click.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/SystemTables.h"
#include "tests/uitoolkit/menus/MenuTestSupport.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/DropShadowWnd.h"
#include "uitoolkit/core/MemDC.h"

namespace {

// Drives real menu loops with posted keys or a timer and looks at the hook state from inside them,
// because TrackPopupMenu returns only after the menus have closed. A message filter or timer
// callback stores what it sees in globals, which the tests check afterwards and reset before
// another run. Other tests skip the loop: they build a menu-window hook by hand, set its members
// and check its decision or the messages it lets through.
struct Sample {
  int hooks;
  BOOL animation;
  BOOL dropShadow;
};
std::vector<Sample> g_samples;

// The filter sees a key before the menu loop acts on it, so a sample shows the state left by the
// previous key.
LRESULT CALLBACK_Sampler(int code, WPARAM w, LPARAM l) {
  auto* msg = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && msg->message == WM_KEYDOWN) {
    Sample s{MenuWindowHookCount(), FALSE, FALSE};
    SystemParametersInfo(SPI_GETMENUANIMATION, 0, &s.animation, 0);
    SystemParametersInfo(SPI_GETDROPSHADOW, 0, &s.dropShadow, 0);
    g_samples.push_back(s);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

class MenuWndHookTest : public MenuOwnerTest {
 protected:
  void SetUp() override {
    MenuOwnerTest::SetUp();
    // The submenu chain comes first, so a single Down selects it and Right can open it.
    menu = CreatePopupMenu();
    sub = CreatePopupMenu();
    subsub = CreatePopupMenu();
    AppendMenu(subsub, MF_STRING, 3, "&Deep");
    AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(subsub), "&Deeper");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    AppendMenu(menu, MF_STRING, 1, "&One");
    g_samples.clear();
  }
  void TearDown() override {
    // Destroying the top menu also destroys its submenus, so sub and subsub need no call of their
    // own.
    DestroyMenu(menu);
    // Back to Windows 2000, since a test may have switched the version record to XP.
    SetVersionRecord(5, 0, 2195, VER_PLATFORM_WIN32_NT);
    MenuOwnerTest::TearDown();
  }
  // These set actions take the BOOL itself in the pointer argument, whereas the matching get
  // actions take the address of a BOOL.
  static void SetFlag(UINT action, BOOL on) {
    SystemParametersInfo(action, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(on)), 0);
  }
  // Opens the menu, its submenu and the submenu's submenu, samples, and closes them all.
  void OpenThreeLevels() {
    HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, &CALLBACK_Sampler, nullptr, GetCurrentThreadId());
    // The keys must be queued first, as TrackPopupMenu blocks until the menu closes. Three Escapes
    // match the three open levels; with fewer, the loop would go on waiting for input.
    Keys({VK_DOWN, VK_RIGHT, VK_RIGHT, VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
    UnhookWindowsHookEx(filter);
  }
  HMENU menu = nullptr;
  HMENU sub = nullptr;
  HMENU subsub = nullptr;
};

TEST_F(MenuWndHookTest, EveryMenuWindowIsHookedAndTheAnimationStaysOffUntilTheLastCloses) {
  // Switched on first, so that the check after closing can tell a restored setting from one left
  // off.
  SetFlag(SPI_SETMENUANIMATION, TRUE);
  OpenThreeLevels();
  ASSERT_EQ(g_samples.size(), 6u);
  // Hooks present as each key arrives: Down and the first Right find one window, the second Right
  // finds two, and the Escapes find three, two and one.
  const int expectedHooks[] = {1, 1, 2, 3, 2, 1};
  for (size_t i = 0; i < g_samples.size(); ++i) {
    EXPECT_EQ(g_samples[i].hooks, expectedHooks[i]) << i;
    EXPECT_FALSE(g_samples[i].animation) << i;
  }
  EXPECT_EQ(MenuWindowHookCount(), 0);
  EXPECT_TRUE(KTMenuWndHooks().m_hooks.empty());
  BOOL animation = FALSE;
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &animation, 0);
  EXPECT_TRUE(animation);
}

TEST_F(MenuWndHookTest, OnXPTheDropShadowIsTheToolkitsChoiceWhileMenusAreOpen) {
  // The toolkit's choice and the user's setting differ in every row, so the value seen while open
  // shows which of them won.
  const struct {
    DWORD minor;
    BOOL menuShadows;
    BOOL userSetting;
    BOOL whileOpen;
  } cases[] = {
      {1, TRUE, FALSE, TRUE},   // XP: the toolkit's choice
      {1, FALSE, TRUE, FALSE},  //
      {0, TRUE, FALSE, FALSE},  // 2000: the user's setting stays
  };
  const BOOL saved = ktAfxData->m_bMenuShadows;
  for (const auto& c : cases) {
    SetVersionRecord(5, c.minor, 2600, VER_PLATFORM_WIN32_NT);
    ktAfxData->m_bMenuShadows = c.menuShadows;
    SetFlag(SPI_SETDROPSHADOW, c.userSetting);
    g_samples.clear();
    OpenThreeLevels();
    // With no samples the loop below would pass without checking anything.
    ASSERT_FALSE(g_samples.empty());
    for (const Sample& s : g_samples) EXPECT_EQ(s.dropShadow, c.whileOpen) << c.minor;
    // Starts as the opposite of the expected value, so a query that writes nothing fails the test.
    BOOL after = !c.userSetting;
    SystemParametersInfo(SPI_GETDROPSHADOW, 0, &after, 0);
    EXPECT_EQ(after, c.userSetting);
  }
  ktAfxData->m_bMenuShadows = saved;
}

TEST_F(MenuWndHookTest, TheHookDrawsItsOwnShadowOnlyWhereTheSystemDrawsNone) {
  const BOOL saved = ktAfxData->m_bMenuShadows;
  CKTCoolMenu cool;
  // Rows two and three differ only in the kind of loop: with the same cool menu, a popup loop
  // wants the shadow and the menu bar's loop does not. The last row shows that a background
  // already held rules it out.
  const struct {
    BOOL menuShadows;
    int coolMenu;  // 0 none, 1 a popup loop, 2 the menu bar's loop
    bool background;
    BOOL expected;
  } cases[] = {
      {TRUE, 0, false, TRUE},   {TRUE, 1, false, TRUE}, {TRUE, 2, false, FALSE},
      {FALSE, 0, false, FALSE}, {TRUE, 0, true, FALSE},
  };
  for (const auto& c : cases) {
    ktAfxData->m_bMenuShadows = c.menuShadows;
    CKTMenuWndHook hook;  // on Windows 2000: the system draws no menu shadows
    cool.m_bPopupLoop = c.coolMenu == 1;
    hook.m_pCoolMenu = c.coolMenu ? &cool : nullptr;
    if (c.background) hook.m_pBackground = new CKTMemDC(hook.m_pScreenDC, CRect(0, 0, 4, 4));
    EXPECT_EQ(hook.WantsOwnShadow(), c.expected) << c.menuShadows << c.coolMenu << c.background;
    hook.m_pCoolMenu = nullptr;
  }
  ktAfxData->m_bMenuShadows = saved;
}

std::vector<UINT> g_received;
// Sits beneath the hook, so it records what the hook passes on rather than what was sent.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_NULL) g_received.push_back(message);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(MenuWndHookTest, AClickOnAHighlightedExpandItemExpandsInsteadOfChoosing) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "FakeMenuWindow";
  RegisterClass(&wc);
  HWND window =
      CreateWindowEx(0, "FakeMenuWindow", "", WS_POPUP, 10, 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CKTCoolMenu cool;
  cool.HookWindow(owner);
  // The window covers 10 to 110 in both directions, so (20, 20) lies inside it and (200, 20)
  // outside. Only the first row meets all three conditions: expand item highlighted, cool menu
  // known, click inside. There the click arrives as WM_NULL.
  const struct {
    BOOL expandSelected;
    bool knowsCoolMenu;
    POINT at;
    UINT passedOn;
  } cases[] = {
      {TRUE, true, {20, 20}, WM_NULL},
      {FALSE, true, {20, 20}, WM_LBUTTONDOWN},
      {TRUE, false, {20, 20}, WM_LBUTTONDOWN},
      {TRUE, true, {200, 20}, WM_LBUTTONDOWN},  // outside the menu
  };
  for (const auto& c : cases) {
    CKTMenuWndHook hook;
    hook.HookWindow(window);
    hook.m_pCoolMenu = c.knowsCoolMenu ? &cool : nullptr;
    ktExpandSelected = c.expandSelected;
    ktMenuExpand = FALSE;
    g_received.clear();
    SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(g_received, std::vector<UINT>{c.passedOn});
    EXPECT_EQ(ktMenuExpand, c.passedOn == WM_NULL);  // the expand command reached the cool menu
    hook.m_pCoolMenu = nullptr;
  }
  ktExpandSelected = FALSE;
  ktMenuExpand = FALSE;
  DestroyWindow(window);
}

TEST_F(MenuWndHookTest, ACoolMenuHandsItsMenuToTheWaitingHookAndTheFlatLookDropsTheFrame) {
  ktAfxData->m_bFlatLook = TRUE;
  CKTCoolMenu cool;
  cool.HookWindow(owner);
  // Static, so that the lambda below can reach them without a capture; a capturing lambda would
  // not convert to a hook procedure. They are reset by hand because the initializers run only
  // once.
  static DWORD exStyleSeen = 0;
  static HMENU menuSeen = nullptr;
  exStyleSeen = 0;
  menuSeen = nullptr;
  HHOOK filter = SetWindowsHookEx(
      WH_MSGFILTER,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == MSGF_MENU && reinterpret_cast<MSG*>(l)->message == WM_KEYDOWN && !menuSeen) {
          CKTMenuWndHook* hook = KTMenuWndHooks().Newest();
          if (hook) {
            menuSeen = hook->m_hMenu;
            exStyleSeen = static_cast<DWORD>(GetWindowLong(hook->GetHookedWindow(), GWL_EXSTYLE));
          }
        }
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  Keys({VK_ESCAPE});
  TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
  UnhookWindowsHookEx(filter);
  EXPECT_EQ(menuSeen, menu);
  EXPECT_FALSE(exStyleSeen & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE));
}

bool g_hadBackground = false;
bool g_hadShadow = false;
// Runs inside the menu loop, while the hook and its shadow still exist. Killing the timer makes it
// fire once, and the posted Escape ends the loop so that TrackPopupMenu can return.
void CALLBACK_LookAtShadow(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  if (CKTMenuWndHook* hook = KTMenuWndHooks().Newest()) {
    g_hadBackground = hook->m_pBackground != nullptr;
    g_hadShadow = hook->m_pShadow != nullptr && IsWindowVisible(hook->m_pShadow->GetShadowWnd()->m_hWnd);
  }
  PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(MenuWndHookTest, ACoolMenuPopupCastsTheToolkitsShadowWhereTheSystemDrawsNone) {
  const BOOL saved = ktAfxData->m_bMenuShadows;
  for (const BOOL shadows : {TRUE, FALSE}) {
    ktAfxData->m_bMenuShadows = shadows;
    CKTCoolMenu cool;
    cool.HookWindow(owner);
    // Cleared on each pass, so a callback that finds no hook cannot leave the previous pass's
    // result standing.
    g_hadBackground = g_hadShadow = false;
    SetTimer(owner, 5, 150, CALLBACK_LookAtShadow);
    TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
    EXPECT_EQ(g_hadBackground, shadows != FALSE);
    EXPECT_EQ(g_hadShadow, shadows != FALSE);
    EXPECT_TRUE(KTMenuWndHooks().m_hooks.empty());
  }
  ktAfxData->m_bMenuShadows = saved;
}

}  // namespace
