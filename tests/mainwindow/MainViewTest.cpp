// The main view: which display type each selection gets, how long a content
// page lives, what each hint does, the page coordinates at every zoom and the
// view-mode and zoom commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "mainwindow/ContentPage.h"
#include "panelcontent/names/ui/NamesGridCtrl.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/Print.h"
#include "platform/framework/PropertySheet.h"
#include "platform/window/Clipboard.h"
#include "platform/window/GlobalMemory.h"
#include "resources/CommandIds.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TestDevices.h"

namespace {

using namespace mainview_test;

using test_devices::kBox;
using test_devices::kPanel;

// ---- The display type -------------------------------------------------------------------

struct TypeCase {
  const char* what;
  int kind;            // -1: no selection
  const char* name;    // the file's flash name; null: no file
  bool data;
  int mode;
  unsigned tba;
  int expected;
};

TEST(MainViewDisplayType, FollowsSelectionFileTypeDataModeAndDeveloperFlag) {
  const TypeCase cases[] = {
      {"nothing selected", -1, nullptr, false, kViewGraphic, 0, kDisplayNoSelection},
      {"a device", SELKIND_DEVICE, nullptr, false, kViewGraphic, 0, kDisplayDevice},
      {"a device in hex mode", SELKIND_DEVICE, nullptr, false, kViewHex, 0x100, kDisplayDevice},
      {"an IR model", SELKIND_IRMODEL | SELKIND_FLASHFILE, "IR_MODL_IMO_", true, kViewHex, 0, kDisplayIrModelCodes},
      {"a file not read", SELKIND_FLASHFILE, "PAGE0001PAG_", false, kViewGraphic, 0, kDisplayNotUploaded},
      {"an EEPROM image not read", SELKIND_EEPROM, "readee", false, kViewGraphic, 0, kDisplayNotUploaded},
      {"IR components without data", SELKIND_FLASHFILE, "IR_COMP_ICP_", false, kViewGraphic, 0, kDisplayIrComponents},
      {"IR components in hex mode", SELKIND_FLASHFILE, "IR_COMP_ICP_", true, kViewHex, 0x100, kDisplayIrComponents},
      {"IR models in text mode", SELKIND_FLASHFILE, "IR_MODL_IMO_", false, kViewText, 0, kDisplayIrModels},
      {"a page in hex mode", SELKIND_FLASHFILE, "PAGE0001PAG_", true, kViewHex, 0, kDisplayHexDump},
      {"a page with the hex editor on", SELKIND_FLASHFILE, "PAGE0001PAG_", true, kViewHex, 0x100, kDisplayHexEditor},
      {"other developer bits keep the dump", SELKIND_FLASHFILE, "PAGE0001PAG_", true, kViewHex, 0xFF, kDisplayHexDump},
      {"a page", SELKIND_FLASHFILE, "PAGE0001PAG_", true, kViewGraphic, 0, kDisplayPage},
      {"a page in text mode", SELKIND_FLASHFILE, "PAGE0001PAG_", true, kViewText, 0, kDisplayPage},
      {"a bitmap", SELKIND_FLASHFILE, "LOGO____BMP_", true, kViewGraphic, 0, kDisplayBitmap},
      {"a font", SELKIND_FLASHFILE, "ARIAL___FNT_", true, kViewText, 0, kDisplayFont},
      {"a font list", SELKIND_FLASHFILE, "FONTENUMFID_", true, kViewGraphic, 0, kDisplayFontList},
      {"a scene index", SELKIND_FLASHFILE, "SCENEIDXSCI_", true, kViewGraphic, 0, kDisplayDmxSceneIndex},
      {"scenes", SELKIND_FLASHFILE, "SCENE001SCN_", true, kViewGraphic, 0, kDisplayDmxScenes},
      {"scene names", SELKIND_FLASHFILE, "SCENE001SNM_", true, kViewText, 0, kDisplayDmxSceneNames},
      {"dimmer data", SELKIND_FLASHFILE, "DIMMER__SYS_", true, kViewGraphic, 0, kDisplayDimmerGrid},
      {"area names", SELKIND_FLASHFILE, "A_NAMES_DAT_", true, kViewGraphic, 0, kDisplayAreaNames},
      {"channel names", SELKIND_FLASHFILE, "CHNAMES_DAT_", true, kViewGraphic, 0, kDisplayChannelNames},
      {"preset names", SELKIND_FLASHFILE, "P_NAMES_DAT_", true, kViewGraphic, 0, kDisplayPresetNames},
      {"event names", SELKIND_FLASHFILE, "EVNAMES_DAT_", true, kViewGraphic, 0, kDisplayEventNames},
      {"area names as text", SELKIND_FLASHFILE, "A_NAMES_DAT_", true, kViewText, 0, kDisplayHexDump},
      {"event names as text", SELKIND_FLASHFILE, "EVNAMES_DAT_", true, kViewText, 0, kDisplayHexDump},
      {"an untyped file", SELKIND_FLASHFILE, "SETTINGS_XYZ", true, kViewGraphic, 0, kDisplayHexDump},
      {"a password file", SELKIND_FLASHFILE, "PASSWORDDAT_", true, kViewGraphic, 0, kDisplayHexDump},
      {"an EEPROM image", SELKIND_EEPROM, "readee", true, kViewGraphic, 0, kDisplayHexDump},
  };
  for (const TypeCase& c : cases) {
    CSelObj sel;
    if (c.kind >= 0) {
      sel.SetDevice(kPanel, kBox);
      sel.SetKind(c.kind);
      sel.SetName(c.name ? c.name : "Foyer");
    }
    CFFile file;
    if (c.name) {
      file.SetName(c.name);
      const BYTE bytes[] = {1, 2, 3};
      if (c.data) file.SetData(bytes, sizeof bytes);
    }
    EXPECT_EQ(CViewDefault::DisplayTypeFor(c.kind < 0 ? nullptr : &sel, c.name ? &file : nullptr, c.mode, c.tba),
              c.expected)
        << c.what;
    if (c.kind < 0) {
      EXPECT_EQ(CViewDefault::DisplayTypeFor(&sel, nullptr, c.mode, c.tba), c.expected) << c.what;
    }
  }
}

// A name the device lists that the project holds no copy of (a read that
// failed, a file deleted from the project only) is a file not read, never
// the device's own page.
TEST(MainViewDisplayType, AListedFileWithoutACopyIsAFileNotRead) {
  const struct {
    const char* what;
    int kind;
    int mode;
    int expected;
  } cases[] = {
      {"a listed file", SELKIND_FLASHFILE, kViewGraphic, kDisplayNotUploaded},
      {"a listed file in hex mode", SELKIND_FLASHFILE, kViewHex, kDisplayNotUploaded},
      {"an EEPROM image", SELKIND_EEPROM, kViewGraphic, kDisplayNotUploaded},
      {"the device itself", SELKIND_DEVICE, kViewGraphic, kDisplayDevice},
  };
  for (const auto& c : cases) {
    CSelObj sel;
    sel.SetDevice(kPanel, kBox);
    sel.SetKind(c.kind);
    sel.SetName("PAGE0004PAG_");
    EXPECT_EQ(CViewDefault::DisplayTypeFor(&sel, nullptr, c.mode, 0), c.expected) << c.what;
  }
}

TEST(MainViewDisplayType, EveryTypeButTheEditorHasItsPage) {
  CSelObj sel;
  sel.SetIndex(3);
  const int withPage[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  for (int type : withPage) EXPECT_NE(CViewDefault::CreateViewPage(type, &sel), nullptr) << type;
  for (int type : {0, 1, 10, 22, 23}) EXPECT_EQ(CViewDefault::CreateViewPage(type, &sel), nullptr) << type;
  EXPECT_EQ(CViewDefault::CreateViewPage(kDisplayIrModelCodes, nullptr), nullptr);
  auto codes = CViewDefault::CreateViewPage(kDisplayIrModelCodes, &sel);
  ASSERT_NE(dynamic_cast<CViewPageDIRModelCodes*>(codes.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CViewPageDIRModelCodes*>(codes.get())->GetModelIndex(), 3);
  struct KindCase {
    int type;
    int kind;
  } kinds[] = {{2, kViewPageDrawn}, {5, kViewPageDrawn}, {14, kViewPageDimmerGrid}, {15, kViewPageGrid},
               {18, kViewPageGrid}, {21, kViewPageGrid}};
  for (const KindCase& k : kinds) EXPECT_EQ(CViewDefault::CreateViewPage(k.type, &sel)->GetKind(), k.kind) << k.type;
}

// ---- The view in a frame ----------------------------------------------------------------

class MainViewTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    EnsureFrameworkHost();
    m_options.Get().SetViewIndex(kViewGraphic);
    m_host = std::make_unique<ViewHost>(640, 480);
    ASSERT_NE(m_host->View(), nullptr);
    DrainMessages();
  }
  void TearDown() override {
    m_host.reset();
    DrainMessages();
    CWnd::DeleteTempMap();
    ProfileTest::TearDown();
  }
  CViewDefault* View() { return m_host->View(); }
  CKestruneDoc* Doc() { return m_host->Doc(); }
  void Add(const char* name, const std::vector<BYTE>& data, int code = kPanel, int box = kBox) {
    ASSERT_TRUE(Doc()->AddFile(MakeFile(code, box, name, data), false));
  }
  void SelectFile(const char* name, int code = kPanel, int box = kBox) {
    m_host->Select(FileSelection(code, box, name));
    m_host->Paint();
  }
  // The grid of the names file on show (an empty one added first); null when none shows.
  CGridCtrlSX* ShowNamesGrid() {
    Add("A_NAMES_DAT_", {0, 0});
    SelectFile("A_NAMES_DAT_");
    auto* page = dynamic_cast<CViewPageGrid*>(View()->GetViewPage());
    return page ? page->GetGrid() : nullptr;
  }

  OptionsScope m_options;
  ScriptedMessageBox m_boxes;
  std::unique_ptr<ViewHost> m_host;
};

TEST_F(MainViewTest, KeepsItsContentPageWhileTypeAndSelectionStay) {
  Add("A_NAMES_DAT_", {0, 0});
  Add("A_NAMES_DAT_", {0, 0}, kPanel, kBox + 1);
  Add("PAGE0001PAG_", NewPageBytes());
  Add("PAGE0002PAG_", NewPageBytes());
  m_host->Paint();
  EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayNoSelection);

  SelectFile("A_NAMES_DAT_");
  CViewPage* names = View()->GetViewPage();
  const int made = View()->PagesMade();
  auto* grid = dynamic_cast<CViewPageGrid*>(names);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->GetGrid(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(grid->GetGrid()->m_hWnd));
  EXPECT_EQ(grid->GetGrid()->GetDlgCtrlID(), static_cast<int>(kContentGridId));
  CGridCtrlSX* firstGrid = grid->GetGrid();
  // A repaint keeps page and grid (the user's cell state lives there).
  View()->Invalidate(TRUE);
  m_host->Paint();
  EXPECT_EQ(View()->GetViewPage(), names);
  EXPECT_EQ(View()->PagesMade(), made);
  EXPECT_EQ(grid->GetGrid(), firstGrid);

  // The same file of another device: a new page with a grid for that device.
  SelectFile("A_NAMES_DAT_", kPanel, kBox + 1);
  EXPECT_EQ(View()->PagesMade(), made + 1);
  auto* other = dynamic_cast<CViewPageGrid*>(View()->GetViewPage());
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->GetGrid(), nullptr);
  EXPECT_EQ(dynamic_cast<CTPNamesGridCtrl*>(other->GetGrid())->GetDevice().m_nBox, kBox + 1);

  SelectFile("PAGE0001PAG_");
  EXPECT_NE(dynamic_cast<CViewPageVeskPage*>(View()->GetViewPage()), nullptr);
  EXPECT_EQ(::GetDlgItem(View()->m_hWnd, kContentGridId), nullptr);  // the grid went with its page
  const int pages = View()->PagesMade();
  SelectFile("PAGE0002PAG_");
  EXPECT_EQ(View()->PagesMade(), pages + 1);
}

// A damaged file is never shown as if it held something: the view says which
// file and what is wrong in its place, and the hex view still shows its bytes.
TEST_F(MainViewTest, ADamagedFileShowsItsProblemInPlaceOfItsContents) {
  std::vector<BYTE> page = NewPageBytes();
  page[10] = page[11] = 0xFF;  // the page record runs past the end
  std::vector<BYTE> fonts = {'F', 'O', 'N', 'T', 'I', 'D', 0, 1, 0xDA, 0x3C, 1, 2, 3};
  std::vector<BYTE> dimmer(50, 0);
  std::memcpy(dimmer.data(), "DIMMER\0\x01\xFF\xFF", 10);
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"PAGE0001PAG_", page},
      {"A_NAMES_DAT_", {0xFF, 0xFF, 0, 1, 0, 0, 0, 10, 0, 5}},
      {"FONTENUMFID_", fonts},
      {"DIMMER__SYS_", dimmer},
      {"SCENE001SNM_", {0, 0x41, 0, 1, 'S', 'C', 'N', 'A', 'M', 'E', 0, 0, 7, 'W'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Add(c.name, c.bytes);
    m_options.Get().SetViewIndex(kViewGraphic);
    SelectFile(c.name);
    EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayDamaged);
    auto* shown = dynamic_cast<CViewPageDamaged*>(View()->GetViewPage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetText().Find(c.name), 0) << shown->GetText().GetString();
    EXPECT_NE(shown->GetText().Find("is damaged"), -1);
    m_options.Get().SetViewIndex(kViewHex);
    View()->Invalidate(TRUE);
    m_host->Paint();
    EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayHexDump);
  }
  m_options.Get().SetViewIndex(kViewGraphic);
}

// The Edit menu's and the toolbar's edit commands reach a grid of records
// that has the keyboard focus, through the frame's routing; with the focus
// on the view itself they stay the view's.
TEST_F(MainViewTest, EditCommandsGoToTheFocusedGrid) {
  CGridCtrlSX* grid = ShowNamesGrid();
  ASSERT_NE(grid, nullptr);
  const UINT commands[] = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL};
  grid->SetFocus();
  for (UINT id : commands) {
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(m_host->Frame()->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
    EXPECT_EQ(info.pTarget, grid) << id;
  }
  View()->SetFocus();
  for (UINT id : commands) {
    AFX_CMDHANDLERINFO info;
    m_host->Frame()->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
    EXPECT_NE(info.pTarget, grid) << id;
  }
}

TEST_F(MainViewTest, TwoModelsOfOneNameGetAPageEach) {
  CSelObj first = FileSelection(172, 1, "IR_MODL_IMO_");
  first.SetKind(SELKIND_IRMODEL);
  first.SetName("Projector");
  first.SetIndex(0);
  CSelObj second = first;
  second.SetIndex(1);
  m_host->Select(first);
  m_host->Paint();
  auto* a = dynamic_cast<CViewPageDIRModelCodes*>(View()->GetViewPage());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetModelIndex(), 0);
  m_host->Select(second);
  m_host->Paint();
  auto* b = dynamic_cast<CViewPageDIRModelCodes*>(View()->GetViewPage());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetModelIndex(), 1);
}

TEST_F(MainViewTest, HintsRepaintOrRenewAsTheyMean) {
  Add("LOGO____BMP_", PanelBitmapBytes(32, 16, 0));
  SelectFile("LOGO____BMP_");
  ASSERT_NE(View()->GetViewPage(), nullptr);
  struct HintCase {
    LPARAM hint;
    bool repaints;
    bool renews;
  } cases[] = {
      {kHintModified, false, false}, {kHintIRItem, false, false}, {kHintSelection, true, false},
      {kHintRefresh, true, false},   {kHintFileDeleted, true, false}, {kHintDeviceDeleted, true, false},
      {kHintFile, true, true},       {kHintViewMode, true, true},     {kHintNewPage, false, false},
  };
  // The new-page hint opens the new page's sheet (cancelled here) and nothing else.
  int sheets = 0;
  SetModalIdleHook([&](CWnd* dialog) {
    if (!dynamic_cast<CPropertySheet*>(dialog)) return;
    ++sheets;
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  for (const HintCase& c : cases) {
    m_host->Paint();
    const int made = View()->PagesMade();
    const int paints = View()->PaintCount();
    Doc()->UpdateAllViews(nullptr, c.hint, nullptr);
    m_host->Paint();
    EXPECT_EQ(View()->PaintCount() > paints, c.repaints) << c.hint;
    EXPECT_EQ(View()->PagesMade() > made, c.renews) << c.hint;
  }
  SetModalIdleHook(nullptr);
  EXPECT_EQ(sheets, 1);
}

TEST_F(MainViewTest, PagePointsFollowScrollAndZoom) {
  struct PointCase {
    float zoom;
    POINT scroll;
    POINT view;
    POINT page;
  } cases[] = {
      {1.0f, {0, 0}, {10, 10}, {0, 0}},      {1.0f, {0, 0}, {330, 250}, {320, 240}},
      {2.0f, {0, 0}, {11, 13}, {0, 1}},      {2.0f, {100, 40}, {10, 10}, {50, 20}},
      {3.0f, {0, 0}, {40, 70}, {10, 20}},    {4.0f, {0, 0}, {50, 90}, {10, 20}},
      {1.0f, {0, 0}, {4, 0}, {-6, -10}},     {2.0f, {0, 0}, {0, 5}, {-5, -2}},
      // A stored zoom outside 1..4 is taken as the nearest whole factor.
      {0.5f, {0, 0}, {20, 20}, {10, 10}},    {0.0f, {0, 0}, {20, 20}, {10, 10}},
      {9.0f, {0, 0}, {50, 90}, {10, 20}},    {2.7f, {0, 0}, {11, 13}, {0, 1}},
      {NAN, {0, 0}, {20, 20}, {10, 10}},
  };
  View()->SetScrollSizes(MM_TEXT_SCROLL, SIZE{4000, 4000});
  for (const PointCase& c : cases) {
    m_options.Get().SetZoom(c.zoom);
    View()->ScrollToPosition(c.scroll);
    const POINT page = View()->ViewToPage(c.view);
    EXPECT_EQ(page.x, c.page.x) << c.zoom << " " << c.view.x;
    EXPECT_EQ(page.y, c.page.y) << c.zoom << " " << c.view.y;
    if (c.page.x >= 0 && c.page.y >= 0) {
      // Back to the view: the first view pixel of that page pixel.
      const POINT back = View()->PageToView(page);
      EXPECT_LE(back.x, c.view.x);
      EXPECT_GT(back.x + CViewDefault::ZoomFactor(), c.view.x);
    }
  }
}

TEST_F(MainViewTest, ZoomAndModeCommandsSetTheSettings) {
  struct ZoomCase {
    UINT id;
    float zoom;
  } zooms[] = {{32861, 4.0f}, {32860, 3.0f}, {32859, 2.0f}, {32858, 1.0f}, {32862, 1.0f}, {0, 1.0f}};
  for (const ZoomCase& z : zooms) {
    m_options.Get().SetZoom(2.5f);
    View()->OnZoom(z.id);
    EXPECT_EQ(m_options.Get().GetZoom(), z.zoom) << z.id;
  }
  // Through the command route as the frame sends them.
  View()->SendMessage(WM_COMMAND, 32860, 0);
  EXPECT_EQ(m_options.Get().GetZoom(), 3.0f);
  View()->SendMessage(WM_COMMAND, 32865, 0);
  EXPECT_EQ(m_options.Get().GetViewIndex(), kViewText);
  View()->SendMessage(WM_COMMAND, 32863, 0);
  EXPECT_EQ(m_options.Get().GetViewIndex(), kViewHex);
  View()->SendMessage(WM_COMMAND, 32864, 0);
  EXPECT_EQ(m_options.Get().GetViewIndex(), kViewGraphic);
}

class RecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = -1;
  int checked = -1;
};

// The View menu's modes and the Controls bar are updated through the
// frame's command routing, as the menus and toolbars ask.
TEST_F(MainViewTest, EditorCommandsFollowModeAndPage) {
  Add("PAGE0001PAG_", NewPageBytes());
  Add("LOGO____BMP_", PanelBitmapBytes(16, 16, 0));
  auto update = [&](RecordingCmdUI* ui) { m_host->Frame()->OnCmdMsg(ui->m_nID, CN_UPDATE_COMMAND_UI, ui, nullptr); };
  // New page: only once the page editor holds a touch panel's page.
  RecordingCmdUI fresh;
  fresh.m_nID = 32873;
  update(&fresh);
  EXPECT_EQ(fresh.enabled, FALSE);
  struct Case {
    int mode;
    const char* file;
    UINT id;
    BOOL enabled;
    int checked;
  } cases[] = {
      {kViewHex, "PAGE0001PAG_", 32863, TRUE, 1},     {kViewHex, "PAGE0001PAG_", 32864, TRUE, 0},
      {kViewGraphic, "PAGE0001PAG_", 32864, TRUE, 1}, {kViewText, "PAGE0001PAG_", 32865, TRUE, 1},
      {kViewText, "PAGE0001PAG_", 32863, TRUE, 0},    {kViewGraphic, "PAGE0001PAG_", 32869, TRUE, -1},
      {kViewGraphic, "PAGE0001PAG_", 32871, TRUE, -1}, {kViewText, "PAGE0001PAG_", 32870, FALSE, -1},
      {kViewGraphic, "LOGO____BMP_", 32869, FALSE, -1}, {kViewGraphic, "PAGE0001PAG_", 32868, -1, -1},
      {kViewGraphic, "PAGE0001PAG_", 32872, -1, -1},
  };
  for (const Case& c : cases) {
    m_options.Get().SetViewIndex(c.mode);
    SelectFile(c.file);
    RecordingCmdUI ui;
    ui.m_nID = c.id;
    update(&ui);
    EXPECT_EQ(ui.enabled, c.enabled) << c.id << " " << c.file;
    EXPECT_EQ(ui.checked, c.checked) << c.id << " " << c.file;
  }
  RecordingCmdUI ui;
  ui.m_nID = 32873;
  update(&ui);
  EXPECT_EQ(ui.enabled, TRUE);
}

// Add Row and Delete Row act on the records of the grid on show; on a page
// they do nothing.
TEST_F(MainViewTest, RowCommandsAddAndDeleteRecordsOfTheGridShown) {
  Add("PAGE0001PAG_", NewPageBytes());
  CGridCtrlSX* grid = ShowNamesGrid();
  ASSERT_NE(grid, nullptr);
  const int rows = grid->GetRowCount();
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADD_ROW, 0), 0);
  EXPECT_EQ(grid->GetRowCount(), rows + 1);
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADD_ROW, 0), 0);
  ASSERT_EQ(grid->GetRowCount(), rows + 2);
  // The last record selected and deleted, the question answered Yes.
  ScriptedMessageBox boxes;
  boxes.Answer({IDYES});
  grid->SetFocusCell(rows + 1, 1);
  grid->SelectRange(rows + 1, 1, rows + 1, 1);
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DELETE_ROW, 0), 0);
  EXPECT_EQ(grid->GetRowCount(), rows + 1);

  SelectFile("PAGE0001PAG_");
  const CViewPage* shown = View()->GetViewPage();
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADD_ROW, 0), 0);
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DELETE_ROW, 0), 0);
  EXPECT_EQ(View()->GetViewPage(), shown) << "a page has no rows";
}

// The Page menu's commands are offered where they act on what the view
// shows: inserting and the properties on a page (not its dump), deleting on a
// selected widget of it, the rows on a grid of records (deleting on selected
// rows); anywhere else they are greyed, since they would do nothing.
TEST_F(MainViewTest, PageMenuCommandsAreOfferedWhereTheyAct) {
  Add("PAGE0001PAG_", NewPageBytes());
  Add("LOGO____BMP_", PanelBitmapBytes(16, 16, 0));
  auto offered = [&](UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    m_host->Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.enabled;
  };
  struct Case {
    const char* what;
    std::vector<BOOL> offered;  // Insert Button, Text, Slider, Delete, Properties, Add Row, Delete Row
  };
  const UINT ids[] = {ID_INSERT_BUTTON, ID_INSERT_TEXT,  ID_INSERT_SLIDER, ID_DELETE_WIDGET,
                      ID_EDIT_PROPERTIES, ID_ADD_ROW, ID_DELETE_ROW};
  auto expect = [&](const Case& c) {
    for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(offered(ids[i]), c.offered[i]) << c.what << " " << ids[i];
  };
  SelectFile("PAGE0001PAG_");
  expect({"a page", {TRUE, TRUE, TRUE, FALSE, TRUE, FALSE, FALSE}});
  View()->SetInsertPoint(POINT{40, 40});
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_INSERT_BUTTON, 0), 0);
  View()->SetInsertPoint(POINT{45, 45});
  ASSERT_TRUE(View()->SelectAt());
  expect({"a page with a widget selected", {TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE}});
  m_options.Get().SetViewIndex(kViewHex);
  SelectFile("PAGE0001PAG_");
  expect({"a page's dump", {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE}});
  m_options.Get().SetViewIndex(kViewGraphic);
  SelectFile("LOGO____BMP_");
  expect({"a bitmap", {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE}});
  CGridCtrlSX* grid = ShowNamesGrid();
  ASSERT_NE(grid, nullptr);
  expect({"a grid of names", {FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, FALSE}});
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADD_ROW, 0), 0);
  grid->SetFocusCell(grid->GetRowCount() - 1, 1);
  grid->SelectRange(grid->GetRowCount() - 1, 1, grid->GetRowCount() - 1, 1);
  expect({"a grid of names with a row selected", {FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, TRUE}});
}

// Cut, Copy and Paste of the menu bar and the "Main" bar reach the grid on
// show while it has the keyboard, and nothing else takes them.
TEST_F(MainViewTest, ClipboardCommandsGoToTheGridThatHasTheKeyboard) {
  CGridCtrlSX* grid = ShowNamesGrid();
  ASSERT_NE(grid, nullptr);
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADD_ROW, 0), 0);
  const int row = grid->GetRowCount() - 1;
  auto handled = [&](UINT id) {
    AFX_CMDHANDLERINFO info{};
    return View()->OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE;
  };
  ::SetFocus(View()->m_hWnd);
  for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) EXPECT_FALSE(handled(id)) << id << " without the grid";
  ::SetFocus(grid->m_hWnd);
  for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) EXPECT_TRUE(handled(id)) << id;
  // Copy puts the new record's name on the clipboard.
  grid->SetFocusCell(row, 1);
  grid->SelectRange(row, 1, row, 1);
  const CString name = grid->GetCellText(row, 1);
  ASSERT_FALSE(name.IsEmpty());
  View()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
  std::string copied;
  if (block) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    copied.assign(bytes, GlobalSize(block));
    GlobalUnlock(block);
  }
  CloseClipboard();
  EXPECT_NE(copied.find(name.GetString()), std::string::npos) << copied;
}

// ---- Printing -------------------------------------------------------------------------

// Whether a page of the view holds ink within the page rectangle.
bool InkIn(HDC page, RECT r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPrinterPagePixel(page, x, y) != RGB(255, 255, 255)) return true;
  return false;
}

TEST_F(MainViewTest, PrintsWhatItShowsAndIsOffWhileAChildWindowShowsTheItem) {
  Add("A_NAMES_DAT_", {0, 0});
  Add("LOGO____BMP_", PanelBitmapBytes(32, 16, 0));
  struct Case {
    const char* file;  // null: nothing selected
    BOOL enabled;
    RECT ink;          // page pixels that hold some of the view's drawing (empty: not printed)
  } cases[] = {
      {nullptr, TRUE, {30, 30, 90, 90}},             // "??" at view pixel (10, 10)
      {"LOGO____BMP_", TRUE, {30, 30, 600, 600}},    // the bitmap from the page origin
      {"A_NAMES_DAT_", FALSE, {0, 0, 0, 0}},         // a grid: a child window, nothing drawn
  };
  for (const Case& c : cases) {
    if (c.file)
      SelectFile(c.file);
    else
      m_host->Select(CSelObj());
    m_host->Paint();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
      RecordingCmdUI ui;
      ui.m_nID = id;
      m_host->Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
      EXPECT_EQ(ui.enabled, c.enabled) << id << " " << (c.file ? c.file : "none");
    }
    if (IsRectEmpty(&c.ink)) continue;
    CPrintInfo info;
    info.m_bDirect = TRUE;
    ASSERT_TRUE(View()->OnPreparePrinting(&info));
    HDC page = CreatePrinterDC(PageFormatFor(info.m_setup));
    ASSERT_NE(page, nullptr);
    View()->OnBeginPrinting(page, &info);
    ASSERT_TRUE(View()->PrintPage(page, &info));
    EXPECT_TRUE(InkIn(page, c.ink)) << (c.file ? c.file : "none");
    // Nothing lands left of or above the view's origin: scrolling is for the screen.
    EXPECT_FALSE(InkIn(page, RECT{0, 0, 24, 24})) << (c.file ? c.file : "none");
    info.m_nCurPage = 2;
    EXPECT_FALSE(View()->PrintPage(page, &info));  // one page: the view gives no count
    View()->OnEndPrinting(page, &info);
    DeleteDC(page);
  }
}

}  // namespace
