// Menu and Accelerator headers first: the resource header must precede the icon header.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/controls/Menu.h"

namespace {

// Builds small menu trees and checks that the menu calls read, change and destroy them as
// expected. This helper makes the shared tree: a bar holding the file popup, which in turn holds
// the recent popup, with both inner handles handed back through the out parameters. Command IDs
// are unique across the tree, so a by-command lookup started at the bar can reach an item at
// either depth. Tests that use it destroy only the bar, because attached popups go down with their
// parent.
HMENU Sample(HMENU* file, HMENU* recent) {
  HMENU bar = CreateMenu();
  *file = CreatePopupMenu();
  *recent = CreatePopupMenu();
  AppendMenu(*recent, MF_STRING, 200, "One");
  AppendMenu(*recent, MF_STRING, 201, "Two");
  AppendMenu(*file, MF_STRING, 100, "&Open...\tCtrl+O");
  AppendMenu(*file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(*file, MF_POPUP, reinterpret_cast<UINT_PTR>(*recent), "&Recent");
  AppendMenu(*file, MF_STRING | MF_GRAYED, 101, "&Save");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(*file), "&File");
  return bar;
}

TEST(MenuModelTest, ItemsByPositionAndByCommandReachIntoPopups) {
  HMENU file, recent;
  HMENU bar = Sample(&file, &recent);
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);                     // separator
  EXPECT_EQ(GetMenuItemID(file, 2), static_cast<UINT>(-1));  // popup
  EXPECT_EQ(GetMenuItemID(file, 9), static_cast<UINT>(-1));
  char text[32];
  // The search starts at the bar and descends through file into recent to find 201; the result is
  // the copied length without the terminator.
  EXPECT_EQ(GetMenuString(bar, 201, text, sizeof text, MF_BYCOMMAND), 3);
  EXPECT_STREQ(text, "Two");
  // A capacity of 6 includes the terminator, so "&Open...\tCtrl+O" is cut to the five characters
  // "&Open".
  EXPECT_EQ(GetMenuString(file, 0, text, 6, MF_BYPOSITION), 5);
  EXPECT_STREQ(text, "&Open");
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
  // For a popup item the state carries the submenu's item count in the high byte: recent has two
  // items, hence 2 << 8.
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  DestroyMenu(bar);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(recent));
}

TEST(MenuModelTest, CheckAndEnableAnswerThePreviousState) {
  HMENU file, recent;
  HMENU bar = Sample(&file, &recent);
  struct Case {
    UINT flags;
    DWORD previous;
  };
  // Order matters: each row acts on the state left by the row before, starting from the unchecked
  // item Sample appended.
  const Case checks[] = {{MF_CHECKED, MF_UNCHECKED}, {MF_CHECKED, MF_CHECKED}, {MF_UNCHECKED, MF_CHECKED}};
  for (const Case& c : checks) EXPECT_EQ(CheckMenuItem(bar, 200, c.flags), c.previous);
  EXPECT_EQ(CheckMenuItem(bar, 555, MF_CHECKED), static_cast<DWORD>(-1));
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  // Position 0 in file is command 100, which the next line looks up by ID to confirm that both
  // routes reach the same item.
  EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_DISABLED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND), MF_DISABLED);
  EXPECT_EQ(EnableMenuItem(bar, 555, MF_GRAYED), -1);
  DestroyMenu(bar);
}

TEST(MenuModelTest, RadioCheckMarksOneItemOfTheRange) {
  HMENU m = CreatePopupMenu();
  for (UINT id = 10; id < 14; ++id) AppendMenu(m, MF_STRING, id, "x");
  EXPECT_TRUE(CheckMenuRadioItem(m, 10, 13, 12, MF_BYCOMMAND));
  for (UINT id = 10; id < 14; ++id)
    EXPECT_EQ((GetMenuState(m, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == 12) << id;
  MENUITEMINFO info;
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfo(m, 12, FALSE, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  // Item 13 lies outside the range 10 to 11, so the call must fail.
  EXPECT_FALSE(CheckMenuRadioItem(m, 10, 11, 13, MF_BYCOMMAND));
  DestroyMenu(m);
}

TEST(MenuModelTest, RemoveKeepsThePopupAndDeleteDestroysIt) {
  HMENU file, recent;
  HMENU bar = Sample(&file, &recent);
  // Removal only detaches recent, so its handle stays valid and can be attached again below.
  EXPECT_TRUE(RemoveMenu(file, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(recent));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Again");
  // Three items were left, so the re-added popup sits at position 3; deleting it also destroys the
  // submenu.
  EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_TRUE(DeleteMenu(bar, 100, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(file), 2);
  EXPECT_FALSE(DeleteMenu(bar, 100, MF_BYCOMMAND));
  DestroyMenu(bar);
}

TEST(MenuModelTest, InsertModifyAndItemInfo) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "First");
  AppendMenu(m, MF_STRING, 3, "Third");
  // By command, the second argument names the item to insert before, so 2 lands ahead of 3.
  InsertMenu(m, 3, MF_BYCOMMAND | MF_STRING, 2, "Second");
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 0x55, "Zero");
  const UINT order[] = {0x55, 1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetMenuItemID(m, i), order[i]);
  ModifyMenu(m, 2, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 22, "Changed");
  EXPECT_EQ(GetMenuItemID(m, 2), 22u);
  EXPECT_EQ(GetMenuState(m, 22, MF_BYCOMMAND), MF_CHECKED);
  MENUITEMINFO set;
  set.fMask = MIIM_DATA | MIIM_STRING;
  set.dwItemData = 0xABCD;
  char renamed[] = "Renamed";
  set.dwTypeData = renamed;
  // TRUE selects by position; position 1 holds command 1, which the later FALSE lookup finds by
  // ID.
  EXPECT_TRUE(SetMenuItemInfo(m, 1, TRUE, &set));
  MENUITEMINFO get;
  char buffer[4];
  get.fMask = MIIM_DATA | MIIM_STRING | MIIM_ID;
  get.dwTypeData = buffer;
  // On input cch is the buffer capacity, on return the characters copied: 4 gives "Ren" and 3.
  get.cch = sizeof buffer;
  ASSERT_TRUE(GetMenuItemInfo(m, 1, FALSE, &get));
  EXPECT_EQ(get.dwItemData, 0xABCDu);
  EXPECT_STREQ(buffer, "Ren");
  EXPECT_EQ(get.cch, 3u);
  EXPECT_EQ(get.wID, 1u);
  EXPECT_TRUE(SetMenuDefaultItem(m, 3, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 3u);
  // TRUE asks for a position; command 3 is also at position 3, so both queries answer 3.
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 3u);
  DestroyMenu(m);
}

TEST(MenuModelTest, LoadMenuBuildsTheResourceTemplate) {
  MenuTemplate t;
  t.items.push_back(MenuPopup("&Edit", {MenuCommand(57634, "&Copy\tCtrl+C"), MenuSeparator(),
                                        MenuCommand(57637, "&Paste", MF_STRING | MF_GRAYED),
                                        MenuPopup("&More", {MenuCommand(7, "Deep", MF_CHECKED)})}));
  // The template must be registered under 4519 before LoadMenu can find it.
  AddMenuResource(4519, t);
  HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(4519));
  ASSERT_NE(menu, nullptr);
  HMENU edit = GetSubMenu(menu, 0);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetMenuItemCount(edit), 4);
  EXPECT_EQ(GetMenuItemID(edit, 0), 57634u);
  EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(edit, 57637, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 7, MF_BYCOMMAND), MF_CHECKED);
  char text[32];
  GetMenuString(edit, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&More");
  DestroyMenu(menu);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(4518)), nullptr);
}

}  // namespace
