// The program grid: its column layout in the profile (loaded, fitted, hidden
// and shown by the chooser, written back and read after a restart), the key
// notifications and the store path every change takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCtrlSX.h"
#include "platform/controls/Menu.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

namespace {

// A record grid in miniature: it names its layout key, turns the chooser on,
// and records what reaches its store step and which menus it would show.
class RecordGrid : public CGridCtrlSX {
 public:
  RecordGrid() {
    EnableColumnChooser(TRUE);
    SetLayoutKey("DMXSettings", "DMXDimSysInfo");
  }
  struct Item {
    std::string text;
    UINT id;
    bool checked;
  };
  std::vector<std::vector<Item>> menus;
  std::vector<std::pair<CCellID, std::string>> stored;
  void OnCellEditEnd(int row, int col, LPCSTR text) override {
    CGridCtrlSX::OnCellEditEnd(row, col, text);
    stored.emplace_back(CCellID(row, col), GetCellText(row, col).GetString());
  }

 protected:
  void TrackChooserMenu(HMENU menu, POINT) override {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[64] = {};
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      items.push_back({text, GetMenuItemID(menu, i),
                       (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0});
    }
    menus.push_back(items);
  }
};

class GridSX : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previous = AfxGetProfile();
    AfxSetProfile(&m_profile);
  }
  void TearDown() override {
    GridTest::TearDown();
    AfxSetProfile(m_previous);
    RegSetStoreFolder(nullptr);
  }
  void Store(const char* value) { m_profile.WriteProfileString("DMXSettings", "DMXDimSysInfo", value); }
  CString Stored() { return m_profile.GetProfileString("DMXSettings", "DMXDimSysInfo", "<none>"); }
  // A record grid as the owners build it: the key first, then the columns, then the fit.
  RecordGrid* Open(int columns = 3, bool chooser = true) {
    made = std::make_unique<RecordGrid>();
    auto* g = static_cast<RecordGrid*>(made.get());
    g->EnableColumnChooser(chooser);
    MakeGrid(0, 0, 0, 0, 300, 120, 40, 20, false);
    const char* headings[] = {"No.", "Area", "Join", "Level", "Fade"};
    for (int c = 0; c < columns; ++c) g->InsertColumn(headings[c]);
    g->SetFixedRowCount(1);
    g->SetRowCount(4);
    g->FitColumns();
    return g;
  }
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (int c = 0; c < grid->GetColumnCount(); ++c) w.push_back(grid->GetColumnWidth(c));
    return w;
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previous = nullptr;
};

TEST_F(GridSX, AStoredLayoutIsReadWholeOrNotAtAll) {
  struct Case {
    const char* value;
    bool loaded;
    std::vector<int> widths;
    std::vector<WORD> visible;
  };
  const Case cases[] = {
      {"3,40,1,120,1,95,0", true, {40, 120, 95}, {1, 1, 0}},
      {",,3,,40,1,120,1,,95,0,", true, {40, 120, 95}, {1, 1, 0}},  // empty pieces are skipped
      {"2,40,7,50,-1", true, {40, 50}, {1, 1}},                    // any non-zero visibility is 1
      {"5,10,1,20,1,30,1,40,1,50,1", true, {10, 20, 30, 40, 50}, {1, 1, 1, 1, 1}},
      {"", false, {}, {}},
      {"2,40,1", false, {}, {}},  // one pair short
      {"0", false, {}, {}},
      {"-3,1,1", false, {}, {}},
      {"abc,1,1", false, {}, {}},
      {"3,40,1,x,1,95,0", false, {}, {}},
      {"2000000000,1,1", false, {}, {}},          // a count the value does not hold allocates nothing
      {"99999999999999999999,1,1", false, {}, {}},  // beyond any count
      {"1,-40,1", false, {}, {}},
      {"1,99999999,1", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Store(c.value);
    CGridCtrlSX g;
    g.SetLayoutKey("DMXSettings", "DMXDimSysInfo");
    EXPECT_EQ(g.IsLayoutLoaded() != FALSE, c.loaded);
    EXPECT_EQ(g.GetSavedWidths(), c.widths);
    EXPECT_EQ(g.GetVisibility(), c.visible);
  }
  // Without a whole key nothing is read or written.
  Store("3,40,1,120,1,95,0");
  {
    CGridCtrlSX g;
    g.SetLayoutKey("DMXSettings", "");
    EXPECT_FALSE(g.IsLayoutKeySet());
    EXPECT_TRUE(g.GetSavedWidths().empty());
    g.InsertColumn("A");
  }
  EXPECT_STREQ(Stored(), "3,40,1,120,1,95,0");
}

TEST_F(GridSX, FittingAppliesStoredWidthsAndHidesHiddenColumnsWhenTheChooserIsOn) {
  Store("3,40,1,120,1,95,0");
  Open(3, true);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 120, 0}));
  TearDown();
  SetUp();
  Store("3,40,1,120,1,95,0");
  Open(3, false);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 120, 95}));
  TearDown();
  SetUp();
  // A newer owner's fourth column keeps its inserted width and is shown.
  Store("3,40,1,120,1,95,0");
  RecordGrid* g = Open(4, true);
  const int inserted = g->GetSavedWidths()[3];
  EXPECT_GT(inserted, 0);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 120, 0, inserted}));
  EXPECT_EQ(g->GetVisibility(), (std::vector<WORD>{1, 1, 0, 1}));
}

TEST_F(GridSX, ADamagedOrMissingLayoutSizesTheColumnsToTheirContent) {
  for (const char* value : {"", "2,40,1", "3,40,1,junk,1,95,0"}) {
    SCOPED_TRACE(value);
    Store(value);
    RecordGrid* g = Open(3, true);
    EXPECT_FALSE(g->IsLayoutLoaded());
    // Every column shown, and together they fill the client area.
    RECT client;
    ::GetClientRect(grid->m_hWnd, &client);
    EXPECT_EQ(grid->GetTotalWidth(), client.right);
    for (int w : Widths()) EXPECT_GT(w, 0);
    TearDown();
    SetUp();
  }
}

TEST_F(GridSX, TheLayoutSurvivesARestartThroughTheProfile) {
  Store("3,40,1,120,1,95,0");
  RecordGrid* g = Open(3, true);
  // The user shows the third column again, widens the second and hides it.
  g->ToggleColumn(2);
  EXPECT_EQ(grid->GetColumnWidth(2), 95);
  grid->SetColumnWidth(1, 130);
  g->ToggleColumn(1);
  EXPECT_EQ(grid->GetColumnWidth(1), 0);
  grid->SetColumnWidth(0, 44);
  grid.reset();  // the grid goes: its layout is written
  EXPECT_STREQ(Stored(), "3,44,1,130,0,95,1");
  // The profile is read afresh from its file, as by the next run of the program.
  RegSetStoreFolder(nullptr);
  RegSetStoreFolder(m_dir.Path());
  g = Open(3, true);
  EXPECT_TRUE(g->IsLayoutLoaded());
  EXPECT_EQ(Widths(), (std::vector<int>{44, 0, 95}));
  g->ToggleColumn(1);
  EXPECT_EQ(grid->GetColumnWidth(1), 130);
  // A stored layout with more columns than the grid has is written back with the grid's only.
  grid.reset();
  Store("5,10,1,20,1,30,1,40,1,50,1");
  Open(2, true);
  grid.reset();
  EXPECT_STREQ(Stored(), "2,10,1,20,1");
}

TEST_F(GridSX, TheChooserListsTheHeadingsAfterTheFirstAndTogglesByItsCommands) {
  Store("3,40,1,120,1,95,0");
  RecordGrid* g = Open(3, true);
  RECT heading{};
  grid->GetCellRect(0, 1, &heading);
  const POINT onHeading{heading.left + 5, heading.top + 5};
  grid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(onHeading.x, onHeading.y));
  ASSERT_EQ(g->menus.size(), 1u);
  ASSERT_EQ(g->menus[0].size(), 2u);  // column 0 is never listed
  EXPECT_EQ(g->menus[0][0].text, "Area");
  EXPECT_EQ(g->menus[0][0].id, 1000u);
  EXPECT_TRUE(g->menus[0][0].checked);
  EXPECT_EQ(g->menus[0][1].text, "Join");
  EXPECT_EQ(g->menus[0][1].id, 1001u);
  EXPECT_FALSE(g->menus[0][1].checked);
  ASSERT_NE(g->GetChooserMenu(), nullptr);
  // The command of the hidden column shows it with its saved width, and the menu goes.
  grid->SendMessage(WM_COMMAND, 1001, 0);
  EXPECT_EQ(grid->GetColumnWidth(2), 95);
  EXPECT_EQ(g->GetChooserMenu(), nullptr);
  grid->SendMessage(WM_COMMAND, 1000, 0);
  EXPECT_EQ(grid->GetColumnWidth(1), 0);
  EXPECT_EQ(g->GetVisibility()[1], 0);
  // Commands outside the columns, or not from a menu, change nothing.
  const std::vector<int> before = Widths();
  for (WPARAM w : {WPARAM{999}, WPARAM{1002}, WPARAM{0xFFFF}, MAKEWPARAM(1001, 1)}) grid->SendMessage(WM_COMMAND, w, 0);
  grid->SendMessage(WM_COMMAND, 1001, reinterpret_cast<LPARAM>(grid->m_hWnd));
  EXPECT_EQ(Widths(), before);
  // No menu on a data row, or without the chooser.
  RECT data{};
  grid->GetCellRect(2, 1, &data);
  grid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(data.left + 5, data.top + 5));
  g->EnableColumnChooser(FALSE);
  grid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(onHeading.x, onHeading.y));
  grid->SendMessage(WM_COMMAND, 1001, 0);
  EXPECT_EQ(g->menus.size(), 1u);
  EXPECT_EQ(Widths(), before);
  // No menu without a fixed row.
  g->EnableColumnChooser(TRUE);
  grid->SetFixedRowCount(0);
  grid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(onHeading.x, onHeading.y));
  EXPECT_EQ(g->menus.size(), 1u);
}

TEST_F(GridSX, KeysAreReportedToTheOwner) {
  struct Case {
    UINT key;
    std::vector<GridNotice> told;  // the program grid's own notices (-101 to -103)
    CCellID focus;
  };
  const Case cases[] = {
      {VK_INSERT, {{WM_NOTIFY, -102, -1, -1}}, {2, 1}},
      {VK_DELETE, {{WM_NOTIFY, -103, -1, -1}}, {2, 1}},
      {VK_DOWN, {{WM_NOTIFY, -101, 3, 1}}, {3, 1}},
      {'Q', {{WM_NOTIFY, -101, 2, 1}}, {2, 1}},  // reported whether or not the focus moved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Open(3, true);
    grid->SetColumnWidth(0, 40);
    grid->SetFocusCell(2, 1);
    grid->SetCellText(2, 1, "kept");
    grid->SelectRange(2, 1, 2, 1);
    notices.clear();
    grid->SendMessage(WM_KEYDOWN, c.key, 0);
    std::vector<GridNotice> told;
    for (const GridNotice& n : notices)
      if (n.message == WM_NOTIFY && n.code <= -101 && n.code >= -103) told.push_back(n);
    // The grid's own navigation reports its selection change first; the program grid's notice is last.
    ASSERT_FALSE(told.empty());
    const GridNotice& last = told.back();
    EXPECT_EQ(last.code, c.told.back().code);
    EXPECT_EQ(last.row, c.told.back().row);
    EXPECT_EQ(last.col, c.told.back().col);
    EXPECT_EQ(grid->GetFocusCell(), c.focus);
    EXPECT_STREQ(grid->GetCellText(2, 1), "kept");  // Delete does not clear here
    TearDown();
    SetUp();
  }
}

TEST_F(GridSX, PastedAndCutTextTakesTheStorePathOfTypedText) {
  RecordGrid* g = Open(3, true);
  for (int r = 1; r < 4; ++r)
    for (int c = 0; c < 3; ++c) grid->SetCellState(r, c, grid->GetCellState(r, c) & ~GVIS_READONLY);
  grid->SetCellType(1, 1, CGridCellSXNumeric::GetThisClass());
  auto* level = static_cast<CGridCellSXNumeric*>(grid->GetCell(1, 1));
  level->SetRange(0, 255);
  grid->SetCellState(1, 1, level->GetCellState() & ~GVIS_READONLY);
  EXPECT_TRUE(grid->PasteFromClipboard(1, 1, "300\tStage\n17\tFoyer", TRUE));
  // The numeric cell took the clamped value, and the owner's store step saw every cell.
  EXPECT_EQ(level->GetValue(), 255);
  EXPECT_STREQ(grid->GetCellText(1, 1), "255");
  const std::vector<std::pair<CCellID, std::string>> expected = {
      {{1, 1}, "255"}, {{1, 2}, "Stage"}, {{2, 1}, "17"}, {{2, 2}, "Foyer"}};
  EXPECT_EQ(g->stored, expected);
  // A cut goes the same way.
  g->stored.clear();
  grid->SelectRange(2, 1, 2, 2);
  grid->OnEditCut();
  EXPECT_EQ(g->stored, (std::vector<std::pair<CCellID, std::string>>{{{2, 1}, ""}, {{2, 2}, ""}}));
}

}  // namespace
