// The hot-key table, the two modifier conversions, and the hot-key
// operations of the settings object against the profile.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "project/HotKeyData.h"
#include "project/OptKRN.h"
#include "tests/support/ProfileFixture.h"

namespace {

constexpr int kVkF5 = 0x74;

TEST(HotKeyData, RowsAndLookups) {
  const CHotKeyData table;
  ASSERT_EQ(table.GetCount(), 12);
  EXPECT_EQ(table.GetCommand(0), 32857);
  EXPECT_EQ(table.GetCommand(6), 32859);
  EXPECT_EQ(table.GetValueNameId(6), 263);
  EXPECT_EQ(table.GetDescriptionId(7), 265);
  EXPECT_EQ(table.GetCommand(11), 32841);
  for (int bad : {-1, 12, 1000}) {
    EXPECT_EQ(table.GetCommand(bad), 0);
    EXPECT_EQ(table.GetNameId(bad), 0);
    EXPECT_EQ(table.GetDescriptionId(bad), 0);
    EXPECT_EQ(table.GetValueNameId(bad), 0);
  }
  EXPECT_EQ(table.FindCommand(32859), 6);
  EXPECT_EQ(table.FindCommand(32841), 11);
  EXPECT_EQ(table.FindCommand(32862), -1);
  EXPECT_EQ(table.FindCommand(0), -1);
  // Every row's three texts exist, and no two rows share a value name.
  std::set<CString> names;
  for (int row = 0; row < table.GetCount(); ++row) {
    for (int id : {table.GetNameId(row), table.GetDescriptionId(row), table.GetValueNameId(row)})
      EXPECT_NE(HotKeyDefaultText(static_cast<UINT>(id)), nullptr) << id;
    names.insert(HotKeyDefaultText(static_cast<UINT>(table.GetValueNameId(row))));
  }
  EXPECT_EQ(names.size(), 12U);
  EXPECT_STREQ(HotKeyDefaultText(263), "ZoomX2");
  EXPECT_STREQ(HotKeyDefaultText(268), "Zoom the graphics view to 4 times scaling");
  EXPECT_EQ(HotKeyDefaultText(270), nullptr);
}

TEST(HotKeyData, ModifierConversionsBothWays) {
  // control flags (1 Shift, 2 Ctrl, 4 Alt, 8 extended) -> registration (1 Alt, 2 Ctrl, 4 Shift, 8 Win)
  const std::vector<std::tuple<int, int>> toModifiers = {
      {0, 0}, {1, 4}, {2, 2}, {4, 1}, {3, 6}, {7, 7},
      // The extended flag is the key's place on the keyboard, not a modifier.
      {8, 0}, {2 | 8, 2}, {15, 7},
      // Other bits are dropped.
      {0x10, 0}, {0xF0 | 2, 2},
  };
  for (auto [flags, expected] : toModifiers) {
    int mods = -1;
    HotKeyToModifiers(flags, &mods);
    EXPECT_EQ(mods, expected) << "control flags " << flags;
  }
  const std::vector<std::tuple<int, int>> toFlags = {
      {0, 0}, {4, 1}, {2, 2}, {1, 4}, {6, 3}, {7, 7},
      // A stored Windows-key bit keeps its place.
      {8, 8}, {15, 15}, {0x4000 | 2, 2}, {0x10, 0},
  };
  for (auto [mods, expected] : toFlags) {
    int flags = -1;
    ModifiersToHotKey(mods, &flags);
    EXPECT_EQ(flags, expected) << "modifiers " << mods;
  }
}

// The string table and the registration, as the application gives them.
class FakeHotKeyHost : public IHotKeyHost {
 public:
  bool LoadText(UINT id, CString* text) override {
    if (id == missingText) return false;
    const char* t = HotKeyDefaultText(id);
    if (!t) return false;
    *text = t;
    return true;
  }
  bool RegisterHotKey(int id, UINT modifiers, UINT virtualKey) override {
    registered.emplace_back(id, modifiers, virtualKey);
    return id != refusedId;
  }
  void UnregisterHotKey(int id) override { unregistered.push_back(id); }

  UINT missingText = 0;
  int refusedId = 0;
  std::vector<std::tuple<int, UINT, UINT>> registered;
  std::vector<int> unregistered;
};

class HotKeySettingsTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    COptKRN::SetHotKeyHost(&host);
    opt.Load();
  }
  void TearDown() override {
    COptKRN::SetHotKeyHost(nullptr);
    ProfileTest::TearDown();
  }
  FakeHotKeyHost host;
  COptKRN opt;
};

TEST_F(HotKeySettingsTest, AnEmptySectionRegistersNothing) {
  opt.RegisterHotKeys();
  opt.UnregisterHotKeys();
  EXPECT_TRUE(host.registered.empty());
  EXPECT_TRUE(host.unregistered.empty());
}

TEST_F(HotKeySettingsTest, SetHotKeyStoresModifiersAboveTheKey) {
  int flags = 1 | 2;  // Shift + Ctrl in the control's form
  int mods = 0;
  HotKeyToModifiers(flags, &mods);
  opt.SetHotKey(32859, kVkF5, mods);
  EXPECT_EQ(m_profile.GetProfileInt("Hotkeys", "ZoomX2", 0), (6U << 16) | kVkF5);
  int vk = 0, gotMods = 0;
  EXPECT_EQ(opt.GetHotKey(32859, &vk, &gotMods), static_cast<int>((6U << 16) | kVkF5));
  EXPECT_EQ(vk, kVkF5);
  EXPECT_EQ(gotMods, 6);
  opt.RegisterHotKeys();
  ASSERT_EQ(host.registered.size(), 1U);
  EXPECT_EQ(host.registered[0], std::make_tuple(32859, 6U, UINT{kVkF5}));
  // A command without a row stores nothing and reads 0.
  opt.SetHotKey(32862, 'A', 2);
  EXPECT_EQ(opt.GetHotKey(32862, &vk, &gotMods), 0);
  EXPECT_EQ(vk, 0);
  EXPECT_EQ(gotMods, 0);
  // An empty control stores 0, which removes the hot key.
  opt.SetHotKey(32859, 0, 0);
  EXPECT_EQ(m_profile.GetProfileInt("Hotkeys", "ZoomX2", 99), 0U);
}

TEST_F(HotKeySettingsTest, RegistrationSkipsRefusedAndUnnamedRows) {
  opt.SetHotKey(32857, 'D', 2);  // row 0
  opt.SetHotKey(32863, 'H', 2);  // row 2
  opt.SetHotKey(32841, 'S', 3);  // row 11
  host.refusedId = 32863;
  host.missingText = 248;  // row 0's value name does not load
  opt.RegisterHotKeys();
  ASSERT_EQ(host.registered.size(), 2U);
  EXPECT_EQ(std::get<0>(host.registered[0]), 32863);
  EXPECT_EQ(std::get<0>(host.registered[1]), 32841) << "a refused row does not stop the others";
  // Unregistering follows the profile as it is now.
  opt.SetHotKey(32841, 0, 0);
  opt.UnregisterHotKeys();
  EXPECT_EQ(host.unregistered, std::vector<int>{32863});
  int vk = -1, mods = -1;
  EXPECT_EQ(opt.GetHotKey(32857, &vk, &mods), 0) << "a value name that does not load reads 0";
}

TEST_F(HotKeySettingsTest, AStoredWindowsKeyBitRegistersAsIs) {
  m_profile.WriteProfileInt("Hotkeys", "ViewText", static_cast<int>((8U << 16) | 'T'));
  opt.RegisterHotKeys();
  ASSERT_EQ(host.registered.size(), 1U);
  EXPECT_EQ(host.registered[0], std::make_tuple(32865, 8U, UINT{'T'}));
}

}  // namespace
