// An owner window for the menu tests: a top-level window whose menus a cool
// menu hooks, with a fresh profile and the toolkit's menu-window hooks.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemTables.h"
#include "tests/support/ProfileFixture.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/MenuState.h"
#include "uitoolkit/menus/MenuWndHook.h"

// Builds the toolkit's global data and menu-window hooks on top of the profile fixture, then opens
// a visible window that owns the menus under test. The flat look is process-wide, so it is saved
// on the way in and put back on the way out, and a test may change it freely. Key presses are
// posted to the owner before a menu loop starts, and that loop then takes them from the queue.
class MenuOwnerTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    KTGlobalData();
    InstallMenuWindowHooks();
    // The static initializer runs once per process, so later tests reuse the class instead of
    // registering the same name again.
    static const bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
      wc.lpszClassName = "CoolMenuOwner";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    owner = CreateWindowEx(0, "CoolMenuOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    savedFlat = ktAfxData->m_bFlatLook;
    ktMenuExpand = FALSE;
    ktMenuAttachSide = 0;
  }
  void TearDown() override {
    ktAfxData->m_bFlatLook = savedFlat;
    ktMenuExpand = FALSE;
    DestroyWindow(owner);
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // Keys the next menu loop reads.
  void Keys(std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) PostMessage(owner, WM_KEYDOWN, k, 0);
  }
  // An item that opens a submenu yields UINT(-1), as it has no command ID.
  static std::vector<UINT> Ids(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    return ids;
  }
  static CString TextOf(HMENU menu, int pos) {
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(pos), text, sizeof text, MF_BYPOSITION);
    return CString(text);
  }

  HWND owner = nullptr;
  BOOL savedFlat = FALSE;
};
