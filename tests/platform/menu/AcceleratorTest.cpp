/*
 * Checks how accelerator tables are matched, copied, loaded and destroyed. A key message is posted
 * as input and retrieved again, because retrieval is what updates the key state that
 * TranslateAccelerator compares with a table entry. Modifiers therefore go down before the key and
 * come up after the translation. The resulting WM_COMMAND is looked for in the recorded notices.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "../controls/ControlTestSupport.h"
#include "platform/controls/Accelerator.h"
#include "platform/controls/Menu.h"
#include "platform/window/WindowHost.h"

namespace {

// The record is stored in the profile by the shortcut manager: six bytes, flags, pad, key, command.
static_assert(sizeof(ACCEL) == 6);
static_assert(offsetof(ACCEL, fVirt) == 0);
static_assert(offsetof(ACCEL, key) == 2);
static_assert(offsetof(ACCEL, cmd) == 4);

using AcceleratorTest = ControlTest;

// Delivers a key message the way the loop sees it, with the modifiers held
// (the thread's key state follows the key messages it retrieves).
void Deliver(HWND hwnd, UINT message, WPARAM key, MSG* out = nullptr) {
  PostInputMessage(hwnd, message, key, 0, POINT{0, 0});
  MSG msg;
  // The filter takes out just this message, and it is not dispatched, so the window procedure does
  // not see the key itself.
  EXPECT_TRUE(PeekMessage(&msg, hwnd, message, message, PM_REMOVE));
  if (out) *out = msg;
}

// Leaves the modifiers down, so that TranslateAccelerator still finds them held; Release with the
// same list must follow, or they would count for the next key.
MSG Retrieve(HWND hwnd, UINT message, WPARAM key, std::initializer_list<int> held) {
  for (int vk : held) Deliver(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk));
  MSG msg;
  Deliver(hwnd, message, key, &msg);
  return msg;
}

void Release(HWND hwnd, std::initializer_list<int> held) {
  for (int vk : held) Deliver(hwnd, WM_KEYUP, static_cast<WPARAM>(vk));
}

struct TranslateCase {
  UINT message;
  WPARAM key;
  std::initializer_list<int> held;
  WORD command;  // 0: not translated
};

TEST_F(AcceleratorTest, KeysMatchTheirModifiersExactly) {
  // S stands here twice: with Control and Shift down, the first entry must be passed over for the
  // second. The 'q' entry has no FVIRTKEY, so it is compared with a WM_CHAR character and 'Q' does
  // not match.
  const ACCEL table[] = {
      {FVIRTKEY | FCONTROL, 'S', 57603},
      {FVIRTKEY | FCONTROL | FSHIFT, 'S', 57604},
      {FVIRTKEY, VK_DELETE, 57632},
      {FVIRTKEY | FALT, VK_RETURN, 32900},
      {0, 'q', 40001},
  };
  HACCEL h = CreateAcceleratorTable(table, 5);
  ASSERT_NE(h, nullptr);
  const TranslateCase cases[] = {
      {WM_KEYDOWN, 'S', {VK_CONTROL}, 57603},
      {WM_KEYDOWN, 'S', {VK_CONTROL, VK_SHIFT}, 57604},
      {WM_KEYDOWN, 'S', {}, 0},
      {WM_KEYDOWN, VK_DELETE, {}, 57632},
      {WM_KEYDOWN, VK_DELETE, {VK_SHIFT}, 0},
      {WM_SYSKEYDOWN, VK_RETURN, {VK_MENU}, 32900},
      {WM_KEYDOWN, VK_RETURN, {}, 0},
      {WM_CHAR, 'q', {}, 40001},
      {WM_CHAR, 'Q', {}, 0},
      {WM_KEYUP, 'S', {VK_CONTROL}, 0},
  };
  for (const TranslateCase& c : cases) {
    ClearNotices();
    MSG msg = Retrieve(parent, c.message, c.key, c.held);
    const int r = TranslateAccelerator(parent, h, &msg);
    Release(parent, c.held);
    EXPECT_EQ(r != 0, c.command != 0) << c.key;
    if (c.command) {
      ASSERT_EQ(notices.size(), 1u) << c.key;
      // The high word 1 marks a command from an accelerator; a menu command has 0 there.
      EXPECT_EQ(notices[0].wParam, MAKEWPARAM(c.command, 1));
    } else {
      EXPECT_TRUE(notices.empty()) << c.key;
    }
  }
  DestroyAcceleratorTable(h);
}

TEST_F(AcceleratorTest, CopyAnswersTheCountAndTheEntries) {
  const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'C', 57634}, {FVIRTKEY | 0x40, 'V', 57637}};
  HACCEL h = CreateAcceleratorTable(table, 2);
  // With no buffer the answer is the number of entries; with one, it is the number copied, at most
  // the given size.
  EXPECT_EQ(CopyAcceleratorTable(h, nullptr, 0), 2);
  ACCEL out[4];
  EXPECT_EQ(CopyAcceleratorTable(h, out, 1), 1);
  EXPECT_EQ(out[0].cmd, 57634);
  EXPECT_EQ(CopyAcceleratorTable(h, out, 4), 2);
  EXPECT_EQ(out[1].fVirt, FVIRTKEY);  // undocumented bits are dropped
  EXPECT_TRUE(DestroyAcceleratorTable(h));
  // The handle is dead after the first call, so a second destroy and a copy both fail.
  EXPECT_FALSE(DestroyAcceleratorTable(h));
  EXPECT_EQ(CopyAcceleratorTable(h, nullptr, 0), 0);
  EXPECT_EQ(CreateAcceleratorTable(table, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTable(nullptr, 3), nullptr);
}

TEST_F(AcceleratorTest, DisabledMenuCommandIsTakenButNotSent) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING | MF_GRAYED, 57603, "&Save");
  AppendMenu(file, MF_STRING, 57601, "&Open");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND frame = CreateWindowEx(0, "ControlTestParent", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SetMenu(frame, bar);
  const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 57603}, {FVIRTKEY | FCONTROL, 'O', 57601}};
  HACCEL h = CreateAcceleratorTable(table, 2);
  ClearNotices();
  MSG save = Retrieve(frame, WM_KEYDOWN, 'S', {VK_CONTROL});
  // The answer is 1 although the command is grayed: the key counts as handled and is not to be
  // dispatched as a plain key.
  EXPECT_EQ(TranslateAccelerator(frame, h, &save), 1);
  Release(frame, {VK_CONTROL});
  EXPECT_TRUE(notices.empty());
  MSG open = Retrieve(frame, WM_KEYDOWN, 'O', {VK_CONTROL});
  EXPECT_EQ(TranslateAccelerator(frame, h, &open), 1);
  Release(frame, {VK_CONTROL});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(LOWORD(notices[0].wParam), 57601);
  DestroyAcceleratorTable(h);
  DestroyWindow(frame);
  DestroyMenu(bar);
}

TEST_F(AcceleratorTest, LoadAcceleratorsReadsTheResource) {
  AddAcceleratorResource(128, {{FVIRTKEY | FCONTROL, 'N', 57600}, {FVIRTKEY, VK_F1, 57670}});
  HACCEL h = LoadAccelerators(nullptr, MAKEINTRESOURCE(128));
  ASSERT_NE(h, nullptr);
  ACCEL out[2];
  ASSERT_EQ(CopyAcceleratorTable(h, out, 2), 2);
  EXPECT_EQ(out[0].key, 'N');
  EXPECT_EQ(out[1].cmd, 57670);
  DestroyAcceleratorTable(h);
  // No resource 129 was added, so there is no table to make.
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(129)), nullptr);
}

}  // namespace
