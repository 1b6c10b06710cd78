/*
 * Checks that CKTDockState writes a bar layout to the profile and reads the same layout back. The
 * tests fill m_arrBarInfo by hand with records of dock bars and of single bars and save them under
 * one state name. They then look at the result from two sides: through a state object that loads
 * it, and through a profile store that reads or overwrites single entries. Both sides have to meet
 * in the same sections, so a test names a section with BarSection or spells its name out.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/window/SystemMetrics.h"
#include "tests/support/ProfileFixture.h"
#include "uitoolkit/bars/DockState.h"
#include "uitoolkit/core/ProfileStore.h"

namespace {

constexpr const char* kStateName = "Control Bar State";

// The id list is taken over whole, zeros included. A 0 ends a row and one more stands at the
// front, so {0, 101, 102, 0, 103, 0} means two rows, the first with two bars.
std::unique_ptr<CControlBarInfo> DockBarInfo(UINT id, std::vector<UINT> bars) {
  auto info = std::make_unique<CControlBarInfo>();
  info->m_nBarID = id;
  info->m_bDockBar = TRUE;
  info->m_arrBarID = std::move(bars);
  return info;
}

// Sets m_bDocking and gives the last-dock and last-float fields fixed values, which a save then
// has to carry. The visible flag is the one state a caller may leave out.
std::unique_ptr<CControlBarInfo> BarInfo(UINT id, POINT pos, BOOL visible = TRUE) {
  auto info = std::make_unique<CControlBarInfo>();
  info->m_nBarID = id;
  info->m_pointPos = pos;
  info->m_bVisible = visible;
  info->m_bDocking = TRUE;
  info->m_uMRUDockID = 59419;
  info->m_rectMRUDockPos = CRect(4, 0, 300, 26);
  info->m_dwMRUFloatStyle = 0x2000;
  info->m_ptMRUFloatPos = POINT{120, 140};
  return info;
}

class DockStateTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // Made after the base SetUp, so that the profile fixture is in place before a store is opened
    // on it.
    m_store = std::make_unique<CKTProfileStore>(HKEY_CURRENT_USER);
  }
  std::unique_ptr<CKTProfileStore> m_store;
  bool Has(const CString& section, const char* entry) {
    // GetProfileInt returns its default for a missing entry, so a default that no test stores
    // tells a missing entry from one that holds 0.
    return m_store->GetProfileInt(section, entry, -12345) != -12345;
  }
};

TEST_F(DockStateTest, ALayoutComesBackAsItWasSaved) {
  CKTDockState saved;
  // Bit 0x10000 on 103 has to survive the round trip too, since the id lists are compared whole
  // below.
  saved.m_arrBarInfo.push_back(DockBarInfo(59419, {0, 101, 102, 0, 103 | 0x10000, 0}));
  saved.m_arrBarInfo.push_back(DockBarInfo(59422, {0}));  // empty: no section
  saved.m_arrBarInfo.push_back(DockBarInfo(59420, {0, 201, 0}));
  auto floating = DockBarInfo(59423, {0, 104, 0});
  floating->m_bFloating = TRUE;
  floating->m_bHorz = FALSE;
  floating->m_pointPos = POINT{400, 300};
  saved.m_arrBarInfo.push_back(std::move(floating));
  saved.m_arrBarInfo.push_back(BarInfo(101, POINT{0, 0}));
  saved.m_arrBarInfo.push_back(BarInfo(103, POINT{30, 28}, FALSE));
  auto narrow = BarInfo(104, POINT{-1, -1});
  narrow->m_nMRUWidth = 140;
  // Never floated: the first float of it places it by the bar, not at the screen's corner.
  narrow->m_ptMRUFloatPos = POINT{-1, -1};
  saved.m_arrBarInfo.push_back(std::move(narrow));
  saved.SaveState(kStateName);

  // Seven records go in and the one whose list is just {0} is dropped, which leaves 6.
  EXPECT_EQ(m_store->GetProfileInt("Control Bar State-Summary", "Bars", 0), 6);
  EXPECT_EQ(m_store->GetProfileInt("Control Bar State-Summary", "ScreenCX", 0), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(m_store->GetProfileInt("Control Bar State-Bar1", "BarID", 0), 59420);  // the empty one took no number

  CKTDockState loaded;
  loaded.LoadState(kStateName);
  EXPECT_FALSE(loaded.IsDamaged());
  ASSERT_EQ(loaded.m_arrBarInfo.size(), 6u);
  const std::vector<const CControlBarInfo*> expected = {
      saved.m_arrBarInfo[0].get(), saved.m_arrBarInfo[2].get(), saved.m_arrBarInfo[3].get(),
      saved.m_arrBarInfo[4].get(), saved.m_arrBarInfo[5].get(), saved.m_arrBarInfo[6].get()};
  // Loaded records are compared by place, so this also checks that saving keeps their order: saved
  // record 2 is loaded as 1, saved record 6 as 5.
  for (size_t i = 0; i < expected.size(); ++i) {
    const CControlBarInfo& a = *expected[i];
    const CControlBarInfo& b = *loaded.m_arrBarInfo[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(b.m_nBarID, a.m_nBarID);
    EXPECT_EQ(b.m_bVisible, a.m_bVisible);
    EXPECT_EQ(b.m_bFloating, a.m_bFloating);
    EXPECT_EQ(b.m_bHorz, a.m_bHorz);
    EXPECT_EQ(b.m_pointPos.x, a.m_pointPos.x);
    EXPECT_EQ(b.m_pointPos.y, a.m_pointPos.y);
    EXPECT_EQ(b.m_nMRUWidth, a.m_nMRUWidth);
    EXPECT_EQ(b.m_bDocking, a.m_bDocking);
    EXPECT_EQ(b.m_arrBarID, a.m_arrBarID);
    // DockBarInfo leaves the last-dock and last-float fields alone, so they are compared just for
    // the records where BarInfo has set them.
    if (a.m_bDocking) {
      EXPECT_EQ(b.m_uMRUDockID, a.m_uMRUDockID);
      EXPECT_TRUE(b.m_rectMRUDockPos == a.m_rectMRUDockPos);
      EXPECT_EQ(b.m_dwMRUFloatStyle, a.m_dwMRUFloatStyle);
      EXPECT_EQ(b.m_ptMRUFloatPos.x, a.m_ptMRUFloatPos.x);
      EXPECT_EQ(b.m_ptMRUFloatPos.y, a.m_ptMRUFloatPos.y);
    }
  }
}

TEST_F(DockStateTest, ValuesAreWrittenOnlyWhereTheyDifferFromTheirDefaults) {
  CKTDockState state;
  // Nothing but the id is set here. Every other entry must therefore be missing from the section,
  // while the id has to be written because the section is found by it.
  auto plain = std::make_unique<CControlBarInfo>();
  plain->m_nBarID = 300;
  state.m_arrBarInfo.push_back(std::move(plain));
  state.m_arrBarInfo.push_back(DockBarInfo(59419, {0, 300, 0}));
  state.SaveState(kStateName);
  const CString bar0 = CKTDockState::BarSection(kStateName, 0);
  EXPECT_TRUE(Has(bar0, "BarID"));
  for (const char* entry : {"Visible", "Horz", "Floating", "XPos", "YPos", "MRUWidth", "Docking", "MRUDockID",
                            "MRUFloatXPos", "Bars", "Bar#0"})
    EXPECT_FALSE(Has(bar0, entry)) << entry;
  const CString bar1 = CKTDockState::BarSection(kStateName, 1);
  // The zeros count as ids: {0, 300, 0} gives Bars = 3, and with numbering from 0 the bar 300 is
  // stored as Bar#1.
  EXPECT_EQ(m_store->GetProfileInt(bar1, "Bars", 0), 3);
  EXPECT_EQ(m_store->GetProfileInt(bar1, "Bar#1", 0), 300);
}

TEST_F(DockStateTest, SavingASmallerLayoutRemovesTheSectionsItNoLongerUses) {
  CKTDockState big;
  for (UINT id = 100; id < 105; ++id) big.m_arrBarInfo.push_back(BarInfo(id, POINT{0, 0}));
  // This fills the sections 0 to 4. The second save needs section 0 alone and has to remove the
  // other four; sections 1 and 4 are the two ends of what it must clear.
  big.SaveState(kStateName);
  CKTDockState small;
  small.m_arrBarInfo.push_back(BarInfo(100, POINT{0, 0}));
  small.SaveState(kStateName);
  EXPECT_FALSE(Has(CKTDockState::BarSection(kStateName, 1), "BarID"));
  EXPECT_FALSE(Has(CKTDockState::BarSection(kStateName, 4), "BarID"));
  // So a search by bar id no longer finds a bar of the old layout.
  EXPECT_EQ(CKTDockState::FindBarSection(kStateName, 100), 0);
  EXPECT_EQ(CKTDockState::FindBarSection(kStateName, 103), -1);
}

TEST_F(DockStateTest, SectionsAreFoundByTheirBarIdUpToTheFirstWithoutOne) {
  m_store->WriteProfileInt(CKTDockState::BarSection(kStateName, 0), "BarID", 59419);
  // 0x10000 | 0xE900 is 0x1E900, whose low 16 bits are the 0xE900 searched for below.
  m_store->WriteProfileInt(CKTDockState::BarSection(kStateName, 1), "BarID", 0x10000 | 0xE900);
  m_store->WriteProfileInt(CKTDockState::BarSection(kStateName, 3), "BarID", 0xE901);
  EXPECT_EQ(CKTDockState::FindBarSection(kStateName, 59419), 0);
  EXPECT_EQ(CKTDockState::FindBarSection(kStateName, 0xE900), 1);  // 16 bits compared
  EXPECT_EQ(CKTDockState::FindBarSection(kStateName, 0xE901), -1);  // section 2 has none: the search ends
}

TEST_F(DockStateTest, NothingSavedLoadsEmptyAndUndamaged) {
  CKTDockState state;
  state.LoadState(kStateName);
  EXPECT_TRUE(state.m_arrBarInfo.empty());
  // An empty result doesn't tell a first run from a refused layout, so a caller needs IsDamaged to
  // keep them apart.
  EXPECT_FALSE(state.IsDamaged());
}

// Each writes a layout with one fault; none may load any part of it.
TEST_F(DockStateTest, DamagedLayoutsLoadNothing) {
  struct Damage {
    const char* what;
    const char* section;
    const char* entry;
    int value;
  };
  const Damage damages[] = {
      {"section count beyond reason", "Control Bar State-Summary", "Bars", 1 << 30},
      {"negative section count", "Control Bar State-Summary", "Bars", -3},
      {"bar-id count beyond reason", "Control Bar State-Bar1", "Bars", 1 << 24},
      {"negative bar-id count", "Control Bar State-Bar1", "Bars", -1},
  };
  // Each round saves the good layout again, which puts the entry spoiled in the round before back
  // to its right count: 2 in the summary, 3 in section 1. So one fault is tested at a time.
  for (const Damage& d : damages) {
    CKTDockState good;
    good.m_arrBarInfo.push_back(BarInfo(100, POINT{0, 0}));
    good.m_arrBarInfo.push_back(DockBarInfo(59419, {0, 100, 0}));
    good.SaveState(kStateName);
    m_store->WriteProfileInt(d.section, d.entry, d.value);
    CKTDockState state;
    state.LoadState(kStateName);
    EXPECT_TRUE(state.m_arrBarInfo.empty()) << d.what;
    EXPECT_TRUE(state.IsDamaged()) << d.what;
  }
}

TEST_F(DockStateTest, PositionsFollowAChangedScreen) {
  CKTDockState saved;
  auto floating = DockBarInfo(59423, {0, 104, 0});
  floating->m_bFloating = TRUE;
  floating->m_pointPos = POINT{200, 100};
  saved.m_arrBarInfo.push_back(std::move(floating));
  saved.SaveState(kStateName);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // The profile now claims a screen twice as wide and high as the real one. Loading scales by real
  // over saved size, so x = 200 becomes 100 and y = 100 becomes 50.
  m_store->WriteProfileInt("Control Bar State-Summary", "ScreenCX", cx * 2);
  m_store->WriteProfileInt("Control Bar State-Summary", "ScreenCY", cy * 2);
  CKTDockState loaded;
  loaded.LoadState(kStateName);
  ASSERT_EQ(loaded.m_arrBarInfo.size(), 1u);
  EXPECT_EQ(loaded.m_arrBarInfo[0]->m_pointPos.x, 100);
  EXPECT_EQ(loaded.m_arrBarInfo[0]->m_pointPos.y, 50);
  // A floating place off the screen comes back where its caption can be reached.
  m_store->WriteProfileInt(CKTDockState::BarSection(kStateName, 0), "XPos", 1 << 28);
  // With the saved width back at the real one, no scaling of x takes part, and x can get below cx
  // just by being pulled back onto the screen.
  m_store->WriteProfileInt("Control Bar State-Summary", "ScreenCX", cx);
  loaded.LoadState(kStateName);
  // The same object is loaded a second time: its old record must be replaced, or there would be 2
  // here.
  ASSERT_EQ(loaded.m_arrBarInfo.size(), 1u);
  EXPECT_LT(loaded.m_arrBarInfo[0]->m_pointPos.x, cx);
}

}  // namespace
