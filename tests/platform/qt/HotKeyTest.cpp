// Global hot keys: the registration table and its rules, the report of a
// grabbed press as WM_HOTKEY, and the tables from the virtual keys and
// modifiers the profile stores to what the X server knows.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "HostEnvironment.h"
#include "platform/qt/X11HotKeys.h"
#include "platform/window/HotKey.h"
#include "platform/window/Window.h"

namespace {

// Takes the place of the system's grab and records what the table asks of it. One combination,
// Alt+F4, is refused as though another program held it, and a refused grab is not recorded.
class FakeBackend : public IHotKeyBackend {
 public:
  bool Grab(UINT modifiers, UINT virtualKey) override {
    if (std::make_pair(modifiers, virtualKey) == taken) return false;
    grabbed.emplace_back(modifiers, virtualKey);
    return true;
  }
  void Release(UINT modifiers, UINT virtualKey) override { released.emplace_back(modifiers, virtualKey); }
  std::pair<UINT, UINT> taken{MOD_ALT, UINT{VK_F1 + 3}};
  std::vector<std::pair<UINT, UINT>> grabbed, released;
};

// Gives each test a window and a fresh fake backend, and remembers the backend that was installed
// before so that it can be put back.
class HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtHost();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HotKeyTestWindow";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "HotKeyTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    previous = GetHotKeyBackend();
    SetHotKeyBackend(&backend);
  }
  void TearDown() override {
    // Identifiers 1 and 2 are released before the old backend returns, so the releases go to the
    // backend that made the grabs. A test that did not register them ignores the FALSE. Any other
    // identifier must be unregistered by the test itself.
    UnregisterHotKey(window, 1);
    UnregisterHotKey(window, 2);
    SetHotKeyBackend(previous);
    DestroyWindow(window);
  }
  // The WM_HOTKEY messages waiting for the window.
  std::vector<MSG> TakeHotKeys() {
    // The filter has WM_HOTKEY as both its lower and upper bound, so other messages stay queued.
    // Reading removes the messages, so a second call returns just what arrived since.
    std::vector<MSG> got;
    MSG m;
    while (PeekMessage(&m, window, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) got.push_back(m);
    return got;
  }

  FakeBackend backend;
  IHotKeyBackend* previous = nullptr;
  HWND window = nullptr;
};

TEST_F(HotKeyTest, RegistrationFollowsTheRulesOfTheTable) {
  EXPECT_TRUE(RegisterHotKey(window, 1, MOD_CONTROL | MOD_SHIFT, VK_F1 + 4));
  EXPECT_FALSE(RegisterHotKey(window, 1, MOD_CONTROL, 'A')) << "the window has that identifier";
  EXPECT_FALSE(RegisterHotKey(window, 2, MOD_CONTROL | MOD_SHIFT, VK_F1 + 4)) << "the combination is registered";
  EXPECT_FALSE(RegisterHotKey(window, 2, MOD_ALT, (VK_F1 + 3))) << "another program holds it";
  // A hot key needs a window here: null is refused even though identifier and combination are
  // free.
  EXPECT_FALSE(RegisterHotKey(nullptr, 2, MOD_CONTROL, 'B'));
  EXPECT_TRUE(RegisterHotKey(window, 2, MOD_CONTROL | MOD_NOREPEAT, 'B'));
  // Of the six attempts above just the first and the last succeeded, and the refused ones left no
  // grab behind.
  ASSERT_EQ(backend.grabbed.size(), 2U);
  EXPECT_EQ(backend.grabbed[1], std::make_pair(MOD_CONTROL, UINT{'B'})) << "the repeat flag is no part of the grab";
  EXPECT_EQ(RegisteredHotKeyCount(), 2);
  EXPECT_TRUE(UnregisterHotKey(window, 1));
  EXPECT_FALSE(UnregisterHotKey(window, 1));
  ASSERT_EQ(backend.released.size(), 1U);
  // The release must name the same modifiers and key as the grab, or the system's grab would stay
  // in place.
  EXPECT_EQ(backend.released[0], std::make_pair(MOD_CONTROL | MOD_SHIFT, UINT{VK_F1 + 4}));
}

TEST_F(HotKeyTest, APressReachesTheRegisteringWindowOnce) {
  // 32859 is above 32767, so the identifier would come back negative if it passed through a signed
  // 16-bit value.
  ASSERT_TRUE(RegisterHotKey(window, 32859, MOD_CONTROL | MOD_SHIFT, VK_F1 + 4));
  EXPECT_TRUE(NotifyHotKeyPressed(MOD_CONTROL | MOD_SHIFT, VK_F1 + 4));
  EXPECT_FALSE(NotifyHotKeyPressed(MOD_CONTROL, VK_F1 + 4)) << "other modifiers are another combination";
  std::vector<MSG> got = TakeHotKeys();
  ASSERT_EQ(got.size(), 1U);
  EXPECT_EQ(got[0].wParam, 32859U);
  // The low word holds the modifiers and the high word the key: Control (2) and Shift (4) with F5
  // (0x74) give 0x00740006.
  EXPECT_EQ(LOWORD(got[0].lParam), MOD_CONTROL | MOD_SHIFT);
  EXPECT_EQ(HIWORD(got[0].lParam), VK_F1 + 4);
  // TearDown covers identifiers 1 and 2 alone, so this one has to go here.
  UnregisterHotKey(window, 32859);
  EXPECT_FALSE(NotifyHotKeyPressed(MOD_CONTROL | MOD_SHIFT, VK_F1 + 4));
  EXPECT_TRUE(TakeHotKeys().empty());
}

TEST_F(HotKeyTest, WithoutAGrabEveryRegistrationFails) {
  // TearDown reinstalls the previous backend, so the null does not reach later tests.
  SetHotKeyBackend(nullptr);
  EXPECT_FALSE(RegisterHotKey(window, 1, MOD_CONTROL, 'A'));
  EXPECT_EQ(RegisteredHotKeyCount(), 0);
}

// Letters map to the lower-case keysym, and the function keys run in step: F5 is 0xFFBE + 4 =
// 0xFFC2 and F24 is 0xFFBE + 23 = 0xFFD5. Zero means that the key cannot be grabbed.
TEST(X11HotKeyTables, VirtualKeysMapToKeysyms) {
  const struct {
    UINT vk;
    unsigned keysym;
  } cases[] = {
      {'A', 'a'},       {'Z', 'z'},       {'0', '0'},       {'9', '9'},       {VK_F1, 0xFFBE},  {VK_F1 + 4, 0xFFC2},
      {VK_F24, 0xFFD5}, {VK_NUMPAD0, 0xFFB0}, {VK_NUMPAD0 + 9, 0xFFB9}, {VK_DELETE, 0xFFFF}, {VK_INSERT, 0xFF63},
      {VK_HOME, 0xFF50}, {VK_PRIOR, 0xFF55}, {VK_NEXT, 0xFF56}, {VK_LEFT, 0xFF51}, {VK_DOWN, 0xFF54},
      {VK_SPACE, 0x20}, {VK_RETURN, 0xFF0D}, {VK_ESCAPE, 0xFF1B}, {VK_BACK, 0xFF08}, {VK_TAB, 0xFF09},
      {VK_MULTIPLY, 0xFFAA}, {VK_DIVIDE, 0xFFAF}, {VK_SNAPSHOT, 0xFF61}, {0xBA, ';'}, {0xBD, '-'}, {0xDE, '\''},
      // No keysym: the modifiers themselves, mouse buttons, unassigned codes.
      {VK_SHIFT, 0},    {VK_CONTROL, 0},  {VK_MENU, 0},     {VK_LBUTTON, 0},  {0x07, 0},        {0xFF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysymForVirtualKey(c.vk), c.keysym) << "virtual key " << c.vk;
}

TEST(X11HotKeyTables, ModifiersMapToTheCoreMaskAndBack) {
  const struct {
    UINT mods;
    unsigned mask;
  } cases[] = {
      {0, 0}, {MOD_SHIFT, 0x01}, {MOD_CONTROL, 0x04}, {MOD_ALT, 0x08}, {MOD_WIN, 0x40},
      {MOD_CONTROL | MOD_SHIFT, 0x05}, {MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN, 0x4D},
  };
  // Each row is checked in both directions, so a press reported by the X server finds the
  // combination that was registered. All four together are 0x01 + 0x04 + 0x08 + 0x40 = 0x4D.
  for (const auto& c : cases) {
    EXPECT_EQ(X11ModifierMask(c.mods), c.mask) << c.mods;
    EXPECT_EQ(HotKeyModifiersOfX11State(c.mask), c.mods) << c.mods;
  }
  // Caps Lock (0x02) and Num Lock (Mod2, 0x10) are no part of a combination.
  EXPECT_EQ(HotKeyModifiersOfX11State(0x04 | 0x02 | 0x10), MOD_CONTROL);
  // Checked apart from the table because it has no mask bit and could not be recovered on the way
  // back.
  EXPECT_EQ(X11ModifierMask(MOD_NOREPEAT), 0U);
}

TEST(X11HotKeys, OffscreenThereIsNoGrab) {
  EnsureQtHost();
  // Rests on the offscreen platform that EnsureQtHost selects when the environment names none.
  EXPECT_FALSE(InstallX11HotKeys());
}

}  // namespace
