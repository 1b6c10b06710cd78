// The grids of an IR device's code database over an in-memory project: each
// column kind filled from the database and edited by typing, by the list
// editor's text, by a click and by a paste, with the database changing
// exactly as the edit says; the limits, the delete questions and the refusal
// on a device without the database.
#include "panelcontent/ir/ui/TPDIRGridCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHost.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Starts the Qt host once before the first test of the program and stops it after the last one, so
// the tests share one running host and must not start or stop it themselves.
class GridsHostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment, so the tests can be run
    // on a real display; without one they run offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants argc and argv to stay valid as long as its application object lives, which is
    // longer than this call, hence the statics.
    static int argc = 1;
    static char name[] = "ir_grids_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
  }
  void TearDown() override { StopQtHost(); }
};
// The initializer does the work: it registers the environment during static initialization, before
// the tests are run. googletest owns the object afterwards, so nothing here deletes it.
const auto* const g_gridsEnv = ::testing::AddGlobalTestEnvironment(new GridsHostEnvironment);

constexpr int kCode = 172;
constexpr int kBox = 4;

// With the default box this is the device whose database SetUp writes; any other box gives a
// device for which the project holds none.
CDeviceInfo Device(int box = kBox) {
  CDeviceInfo d;
  d.m_nDeviceCode = kCode;
  d.m_nBox = box;
  return d;
}

// The model of that name in a freshly read database (the reader puts the
// models in use first).
CTPDIRModel* ModelNamed(CTPDIRFileInfo& db, const char* name) {
  // The returned model belongs to db and is valid only as long as db is. Calls such as
  // ModelNamed(*Db(), "DVD")->m_bInUse work because the temporary lives to the end of the full
  // expression. With duplicate names the first one wins.
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i)
    if (db.GetModels().GetModel(i)->GetName() == name) return db.GetModels().GetModel(i);
  return nullptr;
}
// Gives the position in the reader's order, which is what LoadOperations takes, or -1 for an
// unknown name. The position can shift once a change of the in-use flags reorders the models.
int ModelIndex(CTPDIRFileInfo& db, const char* name) {
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i)
    if (db.GetModels().GetModel(i)->GetName() == name) return static_cast<int>(i);
  return -1;
}


// Everything the database stores, as read back from the project: components
// (their model by name), models and their operations in stored order. The ids
// the reader hands out are left out; they are not stored.
struct OpRecord {
  int number;
  std::string name;
  int delay;
  std::string hex;
  std::vector<int> code;
  // Text and code words are compared separately, so an edit that stored the new text but left the
  // old words behind does not pass as equal.
  bool operator==(const OpRecord& o) const {
    return number == o.number && name == o.name && delay == o.delay && hex == o.hex && code == o.code;
  }
};
struct ModelRecord {
  std::string name, description;
  int inUse;
  std::vector<OpRecord> ops;
  bool operator==(const ModelRecord& o) const {
    return name == o.name && description == o.description && inUse == o.inUse && ops == o.ops;
  }
};
struct ComponentRecord {
  int number;
  // The model is empty when the component refers to none, or to an id the database does not hold.
  std::string name, model;
  int output, power, carrier;
  bool operator==(const ComponentRecord& o) const {
    return number == o.number && name == o.name && model == o.model && output == o.output && power == o.power &&
           carrier == o.carrier;
  }
};
struct Records {
  std::vector<ComponentRecord> components;
  std::vector<ModelRecord> models;
  bool operator==(const Records& o) const { return components == o.components && models == o.models; }
  // Returns a reference so that a case can edit the expected records in place. An unknown name
  // fails the test but still returns the first component, so the list must not be empty. The
  // search goes by the current name: once a case has renamed a component, the old name no longer
  // finds it.
  ComponentRecord& Component(const char* name) {
    for (ComponentRecord& c : components)
      if (c.name == name) return c;
    ADD_FAILURE() << "no component " << name;
    return components.front();
  }
  // Works as Component does: lookup by the current name, and a failure plus the first model when
  // there is none.
  ModelRecord& Model(const char* name) {
    for (ModelRecord& m : models)
      if (m.name == name) return m;
    ADD_FAILURE() << "no model " << name;
    return models.front();
  }
  // The reader puts the models in use first.
  void InUseFirst() {
    // The sort is stable, so models with the same flag keep their order. With DVD at 0 and TV at
    // 1, the list DVD, TV becomes TV, DVD.
    std::stable_sort(models.begin(), models.end(),
                     [](const ModelRecord& a, const ModelRecord& b) { return a.inUse > b.inUse; });
  }
};
// googletest finds this function by its name and argument type and uses it to print both sides of
// a failed comparison. Code words appear as a count only.
void PrintTo(const Records& r, std::ostream* out) {
  for (const ComponentRecord& c : r.components)
    *out << "\n  component " << c.number << " '" << c.name << "' model '" << c.model << "' out " << c.output
         << " power " << c.power << " carrier " << c.carrier;
  for (const ModelRecord& m : r.models) {
    *out << "\n  model '" << m.name << "' '" << m.description << "' in use " << m.inUse;
    for (const OpRecord& o : m.ops)
      *out << "\n    op " << o.number << " '" << o.name << "' delay " << o.delay << " '" << o.hex << "' words "
           << o.code.size();
  }
}

// Copies every string and number out of the database, so the result stays usable after db is gone.
// This is what lets a test keep the original records and compare them with a later reading.
Records RecordsOf(CTPDIRFileInfo& db) {
  Records r;
  for (INT_PTR i = 0; i < db.GetComponents().GetSize(); ++i) {
    const CTPDIRComponent* c = db.GetComponents().GetComponent(i);
    // The stored id is turned into a name because ids are handed out afresh by the reader and
    // could differ between two readings of the same data.
    const CTPDIRModel* m = db.FindModel(c->m_nModelId);
    r.components.push_back({c->m_nNumber, c->GetName().GetString(), m ? m->GetName().GetString() : "", c->m_nOutput,
                            c->m_nPowerType, c->m_nCarrier});
  }
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i) {
    const CTPDIRModel* m = db.GetModels().GetModel(i);
    ModelRecord model{m->GetName().GetString(), m->GetDescription().GetString(), m->m_bInUse, {}};
    for (INT_PTR k = 0; k < m->GetOperationCount(); ++k) {
      const CTPDIROperation* op = m->GetOperation(k);
      std::vector<int> words;
      for (INT_PTR w = 0; w < op->m_Code.GetSize(); ++w) words.push_back(op->m_Code[w]);
      model.ops.push_back({op->m_nNumber, op->GetName().GetString(), op->m_wLeadDelay, op->m_strHex.GetString(), words});
    }
    r.models.push_back(model);
  }
  return r;
}

// Handles queued messages until the queue is empty, including those that handlers post meanwhile.
// Posted keys, and work a grid posts to itself, take effect only here, so the checks come after
// it.
void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

class IRGrids : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemTables();
    // Registry values go to a folder of this test's own, set before the profile is put to use, so
    // settings kept by one test cannot reach another or the user's own.
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    // Kept so that TearDown can put it back; m_profile is a member of the fixture and must not
    // stay the current profile once the test object is gone.
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    // The parent is visible because the editing helpers work through the keyboard focus and look
    // up the list editor with GetFocus.
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "ir", WS_POPUP | WS_VISIBLE, 40, 40, 600, 300, nullptr, nullptr));
    // Two models (the second with three operations), three components.
    CTPDIRFileInfo info;
    info.CreateFiles(Device());
    info.Read(Device());
    info.AddModel("TV", "Lounge set");
    CTPDIRModel* dvd = info.AddModel("DVD", "Player");
    for (const char* name : {"Play", "Stop", "Eject"}) info.AddOperation(dvd, name)->SetCodeFromHex("0000 0067");
    // Index 1 is DVD here because it was added second and nothing has been read back yet. Giving
    // Eject the number 7 makes the numbers 1, 2, 7, so a test can tell an operation's number from
    // its position.
    info.GetModels().GetModel(1)->GetOperation(2)->m_nNumber = 7;
    CTPDIRComponent* amp = info.AddComponent("Amp");
    // Amp is the only component with a model. That makes DVD the one model in use, and so the
    // first in the list whenever the database is read back.
    amp->m_nModelId = dvd->m_nId;
    info.AddComponent("Screen");
    info.AddComponent("Lift");
    // Has to come after the model is assigned and before Save, since the flag is stored with the
    // model and the tests read it back.
    info.UpdateModelsInUse();
    ASSERT_TRUE(info.Save(FALSE));
    // The baseline leaves out the writes made by this setup, so Saves() starts at 0 in each test.
    m_calls = m_project.addCalls;
  }
  void TearDown() override {
    // The grid is a child of the parent window and goes first. The messages left over are handled
    // while the test's own profile and registry folder are still in place.
    m_grid.reset();
    m_parent.DestroyWindow();
    Pump();
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  template <typename Grid>
  Grid* Make() {
    // The new grid is created before the assignment to m_grid destroys the previous one. The
    // fixture keeps ownership; the returned pointer is good until the next Make or m_grid.reset().
    auto grid = std::make_unique<Grid>(nullptr);
    Grid* raw = grid.get();
    EXPECT_TRUE(raw->Create(RECT{0, 0, 580, 260}, &m_parent, 100));
    m_grid = std::move(grid);
    return raw;
  }
  // Reads a fresh copy from the project each time, so a check sees what was really stored and not
  // what the grid holds in memory.
  std::unique_ptr<CTPDIRFileInfo> Db() {
    auto info = std::make_unique<CTPDIRFileInfo>();
    info->Read(Device());
    return info;
  }
  // One save adds the three files of the database, hence the division. It rounds down: 3 calls are
  // one save, and so are 4 or 5.
  int Saves() const { return (m_project.addCalls - m_calls) / 3; }
  // The grid of that kind (0 components, 1 models, 2 the operations of DVD), loaded.
  CTPDIRGridCtrl* Open(int kind) {
    if (kind == 0) {
      auto* grid = Make<CTPDIRComGridCtrl>();
      grid->LoadComponents(Device());
      return grid;
    }
    if (kind == 1) {
      auto* grid = Make<CTPDIRModGridCtrl>();
      grid->LoadModels(Device());
      return grid;
    }
    // Only the index is kept; the database read to find it is gone at the end of this statement,
    // and the grid reads its own.
    const int dvd = ModelIndex(*Db(), "DVD");
    auto* grid = Make<CTPDIRMcdGridCtrl>();
    grid->LoadOperations(Device(), dvd);
    return grid;
  }
  // The raw bytes come in a fixed order of files that PutFiles relies on. Comparing them shows a
  // stored difference even where the records read back would look the same.
  std::vector<std::vector<BYTE>> FileBytes() {
    std::vector<std::vector<BYTE>> out;
    for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName})
      out.push_back(m_project.Bytes(kCode, kBox, name));
    return out;
  }
  void PutFiles(const std::vector<std::vector<BYTE>>& files) {
    // The names must be listed in the same order as in FileBytes, as the bytes are matched to them
    // by position alone.
    int i = 0;
    for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName})
      m_project.Put(kCode, kBox, name, files[static_cast<size_t>(i++)]);
  }
  // Types text into the cell's edit box and presses Enter.
  void Type(int row, int col, const char* text) {
    ::SetFocus(m_grid->m_hWnd);
    m_grid->SetFocusCell(row, col);
    m_grid->BeginCellEdit(row, col, POINT{-1, -1}, VK_LBUTTON);
    Pump();
    CGridCellBase* cell = m_grid->GetCell(row, col);
    // A failed assertion inside a helper returns from the helper only; the calling test goes on
    // and reports its own failures as well.
    ASSERT_TRUE(cell && cell->IsEditing());
    HWND editor = cell->GetEditor();
    ::SetWindowText(editor, text);
    // The key is posted rather than sent, so it travels through the queue like a real key press
    // and is handled by the Pump that follows.
    PostInputMessage(editor, WM_KEYDOWN, VK_RETURN, 1, POINT{0, 0}, VK_RETURN);
    Pump();
    // The cell is fetched again because ending the edit can sort or reload the rows, which leaves
    // the earlier pointer without a guarantee of being valid.
    ASSERT_FALSE(m_grid->GetCell(row, col) && m_grid->GetCell(row, col)->IsEditing());
  }
  // Opens the cell's list editor, steps one option down and presses Enter.
  void ChooseNext(int row, int col) {
    ::SetFocus(m_grid->m_hWnd);
    m_grid->SetFocusCell(row, col);
    m_grid->BeginCellEdit(row, col, POINT{-1, -1}, VK_LBUTTON);
    Pump();
    // The list editor is found through the focus it takes when it opens. If the focus is still on
    // the grid, no editor came up and the keys would go to the wrong window.
    HWND field = ::GetFocus();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field, m_grid->m_hWnd);
    for (UINT key : {static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_RETURN)}) {
      PostInputMessage(field, WM_KEYDOWN, key, 1, POINT{0, 0});
      Pump();
      // Enter can close the editor on the key-down already. The key-up then goes to the grid,
      // where the focus would be for a person at the keyboard.
      PostInputMessage(::IsWindow(field) ? field : m_grid->m_hWnd, WM_KEYUP, key, 1, POINT{0, 0});
      Pump();
    }
  }
  // A click on the on/off button of the cell.
  void Click(int row, int col) {
    m_grid->UpdateWindow();
    CGridCellBase* cell = m_grid->GetCell(row, col);
    ASSERT_NE(dynamic_cast<CGridCellSXOnOff*>(cell), nullptr);
    m_grid->SetFocusCell(row, col);
    // Calls the cell's click handler directly, without mouse messages to the grid window, so this
    // covers what the click does and not how the grid finds the cell under the mouse.
    cell->OnClick(POINT{2, 2});
    Pump();
  }
  // Starts at row 1 because row 0 holds the headings; a grid with headings only gives an empty
  // list.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int r = 1; r < m_grid->GetRowCount(); ++r) out.push_back(m_grid->GetCellText(r, col).GetString());
    return out;
  }

  // Members are destroyed from last to first, so the grid goes before the parent window, the
  // project and the profile it works with, and the folder goes last.
  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  MemoryProject m_project;
  CWnd m_parent;
  std::unique_ptr<CGridCtrlSX> m_grid;
  ScriptedMessageBox m_boxes;
  int m_calls = 0;
};

TEST_F(IRGrids, ComponentsShowEachColumnKind) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
  // Three components and the heading row.
  ASSERT_EQ(grid->GetRowCount(), 4);
  const std::vector<std::string> headings = {"No.", "Component", "Model", "Output", "Power Type", "Carrier"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(std::string(grid->GetCellText(0, c).GetString()), headings[size_t(c)]);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Amp", "Screen", "Lift"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"DVD", "", ""}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"1A", "1A", "1A"}));
  EXPECT_EQ(Column(4), (std::vector<std::string>{"Low", "Low", "Low"}));
  auto* number = dynamic_cast<CGridCellSXNumeric*>(grid->GetCell(1, 0));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetMaximum(), 16);
  auto* carrier = dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(1, 5));
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->GetState(), 1);
  EXPECT_EQ(std::string(carrier->GetOnText()), "Yes");
  // Stops before column 5: the carrier is switched by a click and not by an editor, so whether it
  // counts as editable is left open here.
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(grid->IsCellEditable(1, c)) << c;
  // Loading and showing a database must not write it.
  EXPECT_EQ(Saves(), 0);
}

// A column hidden from the heading's menu comes back only through it: a drag
// on the divider after it sizes the shown column before it.
TEST_F(IRGrids, AColumnHiddenFromTheHeadingMenuIsNotShownAgainByADrag) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
  EXPECT_FALSE(grid->GetHiddenColUnhide());
  grid->ToggleColumn(2);
  ASSERT_EQ(grid->GetColumnWidth(2), 0);
  POINT second{}, fourth{};
  ASSERT_TRUE(grid->GetCellOrigin(0, 1, &second));
  ASSERT_TRUE(grid->GetCellOrigin(0, 3, &fourth));
  // Column 2 has no width, so the left edge of column 3 is also the right edge of column 1. The
  // press lands one pixel inside column 3, on the divider where both meet.
  const POINT down{fourth.x + 1, fourth.y + 5};
  const POINT up{fourth.x + 30, fourth.y + 5};
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(down.x, down.y));
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  EXPECT_EQ(grid->GetColumnWidth(2), 0);
  EXPECT_FALSE(grid->IsColumnShown(2));
  // The new width runs from the left edge of column 1 to the point of release. As up.x is fourth.x
  // + 30, the column grows by 30 pixels; the one pixel between the divider and the press is not
  // taken off.
  EXPECT_EQ(grid->GetColumnWidth(1), up.x - second.x);
  // The heading's menu shows it again.
  grid->ToggleColumn(2);
  EXPECT_GT(grid->GetColumnWidth(2), 0);
}

TEST_F(IRGrids, AComponentEditChangesExactlyItsField) {
  struct Case {
    const char* what;
    int row, col;
    const char* text;
    bool paste;
    std::function<bool(CTPDIRFileInfo&)> check;
  };
  // The cases run one after another on the same project, so each finds the changes of those before
  // it. The checks therefore look components up by position and not by a name an earlier case may
  // have changed.
  const Case cases[] = {
      {"name typed", 2, 1, "Projector", false,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(1)->GetName() == "Projector"; }},
      {"name pasted", 3, 1, "Blind", true,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(2)->GetName() == "Blind"; }},
      {"output chosen", 2, 3, "3B", false, [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(1)->m_nOutput == 5; }},
      {"power pasted", 1, 4, "Super High", true,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(0)->m_nPowerType == 3; }},
      {"model chosen sets it in use", 2, 2, "TV", false,
       [](CTPDIRFileInfo& db) {
         const CTPDIRModel* tv = ModelNamed(db, "TV");
         return tv && db.GetComponents().GetComponent(1)->m_nModelId == tv->m_nId && tv->m_bInUse;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* grid = Make<CTPDIRComGridCtrl>();
    grid->LoadComponents(Device());
    const int before = m_project.addCalls;
    if (c.paste)
      grid->PasteFromClipboard(c.row, c.col, c.text, FALSE);
    else
      grid->OnCellEditEnd(c.row, c.col, c.text);
    Pump();
    // One edit must lead to exactly one save, whether it was typed or pasted.
    EXPECT_EQ((m_project.addCalls - before) / 3, 1);
    auto db = Db();
    EXPECT_TRUE(c.check(*db));
    EXPECT_EQ(db->GetComponents().GetSize(), 3);
  }
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// The list editor as a person uses it: opened on the cell, one step down the
// list, Enter; the option's value is stored, and after Escape the old one.
TEST_F(IRGrids, AnOptionChosenInTheListEditorIsStored) {
  struct Case {
    const char* what;
    int row, col;
    UINT end;
    std::function<bool(CTPDIRFileInfo&)> check;
  };
  // One step down from 1A stores 1, but one step down from Low stores 2: what is stored is the
  // option's own value, not the number of steps. Each case uses another component, so the cases do
  // not disturb each other.
  const Case cases[] = {
      {"output one down from 1A", 2, 3, VK_RETURN,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(1)->m_nOutput == 1; }},
      {"power one down from Low", 3, 4, VK_RETURN,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(2)->m_nPowerType == 2; }},
      {"model one down from DVD", 1, 2, VK_ESCAPE,
       [](CTPDIRFileInfo& db) { return db.GetComponents().GetComponent(0)->m_nModelId == ModelNamed(db, "DVD")->m_nId; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* grid = Make<CTPDIRComGridCtrl>();
    grid->LoadComponents(Device());
    const int before = Saves();
    grid->SetFocusCell(c.row, c.col);
    grid->BeginCellEdit(c.row, c.col, POINT{-1, -1}, VK_LBUTTON);
    Pump();
    HWND field = ::GetFocus();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field, grid->m_hWnd);
    for (UINT key : {static_cast<UINT>(VK_DOWN), c.end}) {
      PostInputMessage(field, WM_KEYDOWN, key, 1, POINT{0, 0});
      Pump();
      PostInputMessage(::IsWindow(field) ? field : grid->m_hWnd, WM_KEYUP, key, 1, POINT{0, 0});
      Pump();
    }
    // The grid must have the keyboard back after Enter as well as after Escape, or the next key
    // would go nowhere.
    EXPECT_EQ(::GetFocus(), grid->m_hWnd);
    // Every ended edit stores the database once, Escape's too: with the value it had.
    EXPECT_EQ(Saves() - before, 1);
    auto db = Db();
    EXPECT_TRUE(c.check(*db));
  }
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(IRGrids, ANumberEditSortsAndKeepsDuplicates) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
  // Amp goes from 1 to 3, a number Lift already has. The duplicate is kept, and the sort leaves
  // Amp before Lift because it stood before it: 2, 3, 3.
  grid->OnCellEditEnd(1, 0, "3");
  Pump();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Screen", "Amp", "Lift"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "3", "3"}));
  // The model cell follows its component after the sort.
  EXPECT_EQ(Column(2), (std::vector<std::string>{"", "DVD", ""}));
}

TEST_F(IRGrids, CarrierClickIsStored) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
  // Does by hand what a click does: the cell's state changes first, then the grid is told, and it
  // stores the state it finds in the cell.
  dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(3, 5))->SetState(0);
  const CCellID cell(3, 5);
  grid->OnCellToggled(&cell);
  EXPECT_EQ(Db()->GetComponents().GetComponent(2)->m_nCarrier, 0);
  EXPECT_EQ(Db()->GetComponents().GetComponent(1)->m_nCarrier, 1);
}

TEST_F(IRGrids, ComponentLimitAndDeleteClearsInUse) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
  // 3 components and 13 new ones make 16, the limit. With the heading that is 17 rows, and the
  // newest component is in row 16.
  for (int i = 0; i < 13; ++i) grid->AddComponent();
  EXPECT_EQ(Db()->GetComponents().GetSize(), 16);
  EXPECT_EQ(grid->GetRowCount(), 17);
  EXPECT_EQ(std::string(grid->GetCellText(16, 1).GetString()), "<New Component>");
  grid->AddComponent();
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Maximum number of components reached (16).");
  EXPECT_EQ(Db()->GetComponents().GetSize(), 16);
  // Deleting the only user of DVD clears its in-use flag.
  grid->SelectRange(1, 0, 1, 5);
  // The answer has to be set before the call, because the question comes up and is answered inside
  // it.
  m_boxes.Answer({IDYES});
  grid->DeleteSelectedComponents();
  EXPECT_EQ(m_boxes.Last().text, "Delete 'Amp'?");
  EXPECT_FALSE(ModelNamed(*Db(), "DVD")->m_bInUse);
  EXPECT_EQ(Db()->GetComponents().GetSize(), 15);
  grid->SelectRange(1, 0, 3, 0);
  m_boxes.Answer({IDNO});
  grid->DeleteSelectedComponents();
  EXPECT_EQ(m_boxes.Last().text, "Delete these 3 Components?");
  EXPECT_EQ(Db()->GetComponents().GetSize(), 15);
}

TEST_F(IRGrids, ModelsEditAndRefuseToDeleteOnesInUse) {
  auto* grid = Make<CTPDIRModGridCtrl>();
  grid->LoadModels(Device());
  // The models in use come first.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"DVD", "TV"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Player", "Lounge set"}));
  // Fetches the cell on every call instead of keeping a pointer, since edits between the calls may
  // replace the cells.
  auto inUseState = [&](int row) { return dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(row, 2))->GetState(); };
  EXPECT_EQ(inUseState(1), 1);
  EXPECT_EQ(inUseState(2), 0);
  EXPECT_FALSE(grid->IsCellEditable(1, 2));
  m_project.hints.clear();
  grid->OnCellEditEnd(2, 0, "Telly");
  grid->PasteFromClipboard(1, 1, "Blu-ray", FALSE);
  EXPECT_NE(ModelNamed(*Db(), "Telly"), nullptr);
  EXPECT_EQ(ModelNamed(*Db(), "DVD")->GetDescription(), "Blu-ray");
  // One hint for each of the two edits; the list was cleared just before them, so hints from
  // loading do not count.
  EXPECT_EQ(m_project.hints, (std::vector<LPARAM>{128, 128}));
  // A click on "In Use" changes nothing.
  dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(2, 2))->SetState(1);
  const CCellID inUse(2, 2);
  grid->OnCellToggled(&inUse);
  // The state was set to 1 by hand and is 0 again: the grid puts back what the database says,
  // since the flag follows from the components.
  EXPECT_EQ(inUseState(2), 0);
  // Three selected, one in use: two go, one warning.
  grid->AddModel();
  EXPECT_EQ(Db()->GetModels().GetSize(), 3);
  grid->SelectRange(1, 0, 3, 1);
  m_boxes.Clear();
  // The first answer is for the delete question, the second for the warning about DVD, which is in
  // use.
  m_boxes.Answer({IDYES, IDOK});
  grid->DeleteSelectedModels();
  ASSERT_EQ(m_boxes.Count(), 2u);
  EXPECT_EQ(m_boxes.Shown()[0].text, "Delete these 3 Models?");
  EXPECT_EQ(m_boxes.Shown()[1].text, "Cannot delete model used with one or more component(s)");
  EXPECT_EQ(m_boxes.Shown()[1].caption, "Warning");
  auto db = Db();
  ASSERT_EQ(db->GetModels().GetSize(), 1);
  EXPECT_EQ(db->GetModels().GetModel(0)->GetName(), "DVD");
}

TEST_F(IRGrids, OperationsEditEveryColumn) {
  auto* grid = Make<CTPDIRMcdGridCtrl>();
  const int dvd = ModelIndex(*Db(), "DVD");
  grid->LoadOperations(Device(), dvd);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "7"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"0000 0067", "0000 0067", "0000 0067"}));
  // Each group is read as one hexadecimal word and shown again as four capital digits, so 6d
  // becomes 006D and 22 becomes 0022.
  grid->OnCellEditEnd(1, 3, "0000 6d 22");
  EXPECT_EQ(std::string(grid->GetCellText(1, 3).GetString()), "0000 006D 0022");
  auto db = Db();
  const CTPDIROperation* op = db->GetModels().GetModel(dvd)->GetOperation(0);
  ASSERT_EQ(op->m_Code.GetSize(), 3);
  EXPECT_EQ(op->m_Code[1], 0x006D);
  EXPECT_EQ(op->m_Code[2], 0x0022);
  // The delay is limited to the largest 16-bit value. Merely cutting 70000 down to 16 bits would
  // have stored 4464.
  grid->OnCellEditEnd(2, 2, "70000");
  EXPECT_EQ(Db()->GetModels().GetModel(dvd)->GetOperation(1)->m_wLeadDelay, 65535);
  grid->PasteFromClipboard(3, 1, "Open", FALSE);
  EXPECT_EQ(Db()->GetModels().GetModel(dvd)->GetOperation(2)->GetName(), "Open");
  grid->OnCellEditEnd(1, 0, "9");
  Pump();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "7", "9"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Stop", "Open", "Play"}));
}

TEST_F(IRGrids, OperationLimitAndAModelBeyondTheArray) {
  auto* grid = Make<CTPDIRMcdGridCtrl>();
  const int dvd = ModelIndex(*Db(), "DVD");
  grid->LoadOperations(Device(), dvd);
  // 3 operations plus 250 calls would be 253. The count stops at 250, so the last three calls add
  // nothing, and they do so without a message.
  for (int i = 0; i < 250; ++i) grid->AddOperation();
  EXPECT_EQ(Db()->GetModels().GetModel(dvd)->GetOperationCount(), 250);
  EXPECT_EQ(m_boxes.Count(), 0u);
  m_grid.reset();
  auto* beyond = Make<CTPDIRMcdGridCtrl>();
  // The database has two models, so index 5 names none. The grid shows only its heading, and
  // adding or deleting neither writes nor shows a message.
  beyond->LoadOperations(Device(), 5);
  EXPECT_EQ(beyond->GetRowCount(), 1);
  const int before = m_project.addCalls;
  beyond->AddOperation();
  beyond->DeleteSelectedOperations();
  EXPECT_EQ(m_project.addCalls, before);
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(IRGrids, ADeviceWithoutTheDatabaseRefusesWithAMessage) {
  auto* grid = Make<CTPDIRModGridCtrl>();
  // Box 9 holds no database. The load leaves the grid empty, and the load and the add together
  // bring up exactly one message.
  grid->LoadModels(Device(9));
  EXPECT_EQ(grid->GetRowCount(), 1);
  const int before = m_project.addCalls;
  grid->AddModel();
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_project.addCalls, before);
  EXPECT_EQ(grid->GetRowCount(), 1);
}

// Every way a cell is edited, on every editable column kind of the three
// grids: the stored database afterwards is the one before with exactly that
// change, record by record and field by field.
TEST_F(IRGrids, EveryEditChangesExactlyItsFieldOfTheStoredRecords) {
  enum Action { kTyped, kList, kToggle, kPaste, kClear, kDeleteKey };
  struct Case {
    const char* what;
    int grid;  // 0 components, 1 models, 2 operations of DVD
    Action action;
    int row, col;
    // For a toggle the text is only a flag: anything but null makes the loop click a second time.
    const char* text;  // typed or pasted
    int lastRow, lastCol;  // a cleared range ends here
    std::function<void(Records&)> change;
    // Belongs to the edited row and column, not to the edited record. After Stop is deleted from
    // row 2, that cell shows the 7 of Eject, which moved up. Null skips the check.
    const char* shown;  // the cell afterwards, when checked
  };
  // Stable like the sort the grid must make, so records that share a number keep their order in
  // the expected list too.
  auto byNumber = [](Records& r) {
    std::stable_sort(r.components.begin(), r.components.end(),
                     [](const ComponentRecord& a, const ComponentRecord& b) { return a.number < b.number; });
  };
  auto opsByNumber = [](Records& r) {
    auto& ops = r.Model("DVD").ops;
    std::stable_sort(ops.begin(), ops.end(), [](const OpRecord& a, const OpRecord& b) { return a.number < b.number; });
  };
  // A row number in a case is one more than the index in the records, because of the heading.
  // Clearing a whole component row empties the name only; number, output, power type and carrier
  // keep their values.
  const Case cases[] = {
      // Components: Amp (DVD), Screen, Lift.
      {"component name typed", 0, kTyped, 2, 1, "Projector", 0, 0,
       [](Records& r) { r.Component("Screen").name = "Projector"; }, "Projector"},
      {"component number typed", 0, kTyped, 1, 0, "3", 0, 0,
       [&](Records& r) {
         // Amp moves to the end with 3, so the edited cell in row 1 now shows the 2 of Screen.
         r.Component("Amp").number = 3;
         byNumber(r);
       },
       "2"},
      {"output from the list", 0, kList, 2, 3, nullptr, 0, 0, [](Records& r) { r.Component("Screen").output = 1; },
       nullptr},
      {"power type from the list", 0, kList, 3, 4, nullptr, 0, 0, [](Records& r) { r.Component("Lift").power = 2; },
       "High"},
      {"model from the list", 0, kList, 1, 2, nullptr, 0, 0,
       [](Records& r) {
         r.Component("Amp").model = "TV";
         r.Model("TV").inUse = 1;
         r.Model("DVD").inUse = 0;
         // Amp was the only user of DVD, so the flags of the two models swap and the reader
         // returns TV first.
         r.InUseFirst();
       },
       "TV"},
      {"carrier clicked off", 0, kToggle, 3, 5, nullptr, 0, 0, [](Records& r) { r.Component("Lift").carrier = 0; },
       nullptr},
      {"carrier clicked off and on", 0, kToggle, 1, 5, "twice", 0, 0, [](Records&) {}, nullptr},
      {"name, no model and output pasted", 0, kPaste, 3, 1, "Blind\t\t3B", 0, 0,
       [](Records& r) {
         // The output is set before the name because Component looks up by name and would not find
         // Lift once it is called Blind. The empty middle field of the paste leaves the component
         // without a model.
         r.Component("Lift").output = 5;
         r.Component("Lift").name = "Blind";
       },
       "Blind"},
      {"number pasted", 0, kPaste, 1, 0, "9", 0, 0,
       [&](Records& r) {
         r.Component("Amp").number = 9;
         byNumber(r);
       },
       "2"},
      {"model pasted", 0, kPaste, 2, 2, "TV", 0, 0,
       [](Records& r) {
         r.Component("Screen").model = "TV";
         // DVD is still used by Amp, so both models are now in use and their order stays as it
         // was.
         r.Model("TV").inUse = 1;
       },
       "TV"},
      {"a component deleted with the Delete key", 0, kDeleteKey, 3, 1, nullptr, 0, 0,
       [](Records& r) { r.components.pop_back(); }, nullptr},
      {"a whole component row cleared", 0, kClear, 2, 0, nullptr, 2, 5, [](Records& r) { r.Component("Screen").name = ""; },
       "2"},
      // Models: DVD (in use), TV.
      {"model name typed", 1, kTyped, 2, 0, "Telly", 0, 0, [](Records& r) { r.Model("TV").name = "Telly"; }, "Telly"},
      {"description typed", 1, kTyped, 1, 1, "Blu-ray", 0, 0, [](Records& r) { r.Model("DVD").description = "Blu-ray"; },
       "Blu-ray"},
      {"a model deleted with the Delete key", 1, kDeleteKey, 2, 0, nullptr, 0, 0,
       [](Records& r) { r.models.pop_back(); }, nullptr},
      {"in use clicked", 1, kToggle, 2, 2, nullptr, 0, 0, [](Records&) {}, nullptr},
      {"name and description pasted", 1, kPaste, 2, 0, "Telly\tBig set", 0, 0,
       [](Records& r) {
         // The name comes last here as well, since the lookup needs the old one.
         r.Model("TV").description = "Big set";
         r.Model("TV").name = "Telly";
       },
       "Telly"},
      {"description and in use cleared", 1, kClear, 1, 1, nullptr, 1, 2,
       [](Records& r) { r.Model("DVD").description = ""; }, ""},
      // Operations of DVD: Play 1, Stop 2, Eject 7.
      {"operation number typed", 2, kTyped, 1, 0, "9", 0, 0,
       [&](Records& r) {
         r.Model("DVD").ops[0].number = 9;
         opsByNumber(r);
       },
       "2"},
      {"operation name typed", 2, kTyped, 3, 1, "Open", 0, 0, [](Records& r) { r.Model("DVD").ops[2].name = "Open"; },
       "Open"},
      {"lead delay typed beyond its range", 2, kTyped, 2, 2, "70000", 0, 0,
       [](Records& r) { r.Model("DVD").ops[1].delay = 65535; }, "65535"},
      {"code typed", 2, kTyped, 1, 3, "0000 6d 22", 0, 0,
       [](Records& r) {
         // The typed text must be stored both in its tidied form and as the three words it stands
         // for.
         r.Model("DVD").ops[0].hex = "0000 006D 0022";
         r.Model("DVD").ops[0].code = {0, 0x6D, 0x22};
       },
       "0000 006D 0022"},
      {"name, delay and code pasted", 2, kPaste, 3, 1, "Open\t250\t0000 0001", 0, 0,
       [](Records& r) {
         OpRecord& op = r.Model("DVD").ops[2];
         op.name = "Open";
         op.delay = 250;
         op.hex = "0000 0001";
         op.code = {0, 1};
       },
       "Open"},
      {"an operation deleted with the Delete key", 2, kDeleteKey, 2, 0, nullptr, 0, 0,
       [](Records& r) { r.Model("DVD").ops.erase(r.Model("DVD").ops.begin() + 1); }, "7"},
      {"a lead delay cleared keeps its value", 2, kClear, 3, 2, nullptr, 3, 2, [](Records&) {}, "0"},
      {"a whole operation row cleared", 2, kClear, 2, 0, nullptr, 2, 3,
       [](Records& r) {
         // The name and the code are emptied, the code both as text and as words. The number and
         // the lead delay have no empty state and keep their values.
         OpRecord& op = r.Model("DVD").ops[1];
         op.name = "";
         op.hex = "";
         op.code.clear();
       },
       "2"},
  };
  // Taken before any case has run, and put back before each one, so the cases are independent and
  // can be reordered or run alone.
  const auto fixture = FileBytes();
  const Records original = RecordsOf(*Db());
  // The cases reach into these lists by fixed index, such as ops[2], so a wrong size has to stop
  // the test before they run.
  ASSERT_EQ(original.components.size(), 3u);
  ASSERT_EQ(original.models.size(), 2u);
  ASSERT_EQ(original.models[0].ops.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before Open, because the grid reads the database when it is loaded.
    PutFiles(fixture);
    Open(c.grid);
    switch (c.action) {
      case kTyped: Type(c.row, c.col, c.text); break;
      case kList: ChooseNext(c.row, c.col); break;
      case kToggle:
        Click(c.row, c.col);
        if (c.text) Click(c.row, c.col);
        break;
      case kPaste: m_grid->PasteFromClipboard(c.row, c.col, c.text, FALSE); break;
      case kClear:
        m_grid->SelectRange(c.row, c.col, c.lastRow, c.lastCol);
        m_grid->ClearSelectedText();
        break;
      case kDeleteKey:
        m_grid->SelectRange(c.row, c.col, c.row, c.col);
        // The Delete key is sent and not posted, so the question is asked and answered before
        // SendMessage returns.
        m_boxes.Answer({IDYES});
        m_grid->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        ASSERT_EQ(m_boxes.Count(), 1u);
        // rfind with position 0 finds the text only at the very start, so this checks that the
        // question begins with "Delete '".
        EXPECT_EQ(std::string(m_boxes.Last().text.GetString()).rfind("Delete '", 0), 0u);
        // Leaves no box behind, so the next delete counts from 0 and the final check can demand
        // that no other edit brought up a box.
        m_boxes.Clear();
        break;
    }
    Pump();
    Records expected = original;
    c.change(expected);
    // Compares the whole database and not just the edited field, so a side effect on any other
    // record fails the case.
    EXPECT_EQ(RecordsOf(*Db()), expected);
    // The grid shows what is stored.
    if (c.shown) {
      EXPECT_EQ(std::string(m_grid->GetCellText(c.row, c.col).GetString()), c.shown);
    }
    m_grid.reset();
  }
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// The database went away under a grid that shows it: every change of every
// grid is refused with the message and the project is not written.
TEST_F(IRGrids, ADeviceWithoutTheDatabaseRefusesEveryChangeWithAMessage) {
  struct Case {
    const char* what;
    int grid;
    std::function<void(CTPDIRGridCtrl*)> act;
    bool showsNothing;  // the grid follows the project afterwards
  };
  // Builds the action for a case. The inner lambdas here capture by value because the parameters
  // of the outer ones are gone when the case is run.
  auto edit = [](int row, int col, const char* text) {
    return [=](CTPDIRGridCtrl* g) { g->OnCellEditEnd(row, col, text); };
  };
  auto paste = [](int row, int col, const char* text) {
    return [=](CTPDIRGridCtrl* g) { g->PasteFromClipboard(row, col, text, FALSE); };
  };
  auto clear = [](int row, int col, int lastRow, int lastCol) {
    return [=](CTPDIRGridCtrl* g) {
      g->SelectRange(row, col, lastRow, lastCol);
      g->ClearSelectedText();
    };
  };
  auto remove = [](int row) {
    return [=](CTPDIRGridCtrl* g) {
      g->SelectRange(row, 0, row, 0);
      g->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    };
  };
  auto insert = [](CTPDIRGridCtrl* g) { g->SendMessage(WM_KEYDOWN, VK_INSERT, 0); };
  auto toggle = [](int row, int col) {
    return [=](CTPDIRGridCtrl* g) {
      auto* cell = dynamic_cast<CGridCellSXOnOff*>(g->GetCell(row, col));
      // Flips the cell first, as a click would, so that the grid is asked to store a real change.
      cell->SetState(cell->GetState() ? 0 : 1);
      const CCellID id(row, col);
      g->OnCellToggled(&id);
    };
  };
  const Case cases[] = {
      {"component name typed", 0, edit(1, 1, "X"), true},
      {"component output chosen", 0, edit(1, 3, "3B"), true},
      {"component names pasted", 0, paste(1, 1, "A\nB\nC"), true},
      {"component names cleared", 0, clear(1, 1, 3, 1), true},
      {"carrier clicked", 0, toggle(2, 5), true},
      {"component added", 0, insert, false},
      {"component deleted", 0, remove(2), false},
      {"model name typed", 1, edit(2, 0, "X"), true},
      {"model descriptions pasted", 1, paste(1, 1, "A\nB"), true},
      {"model added", 1, insert, false},
      {"model deleted", 1, remove(2), false},
      {"operation code typed", 2, edit(1, 3, "0000 0001"), true},
      {"operation names pasted", 2, paste(1, 1, "A\nB"), true},
      {"operation added", 2, insert, false},
      {"operation deleted", 2, remove(1), false},
  };
  const auto fixture = FileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened while the project still holds the database, so there are rows to act on. The database
    // disappears only in the block below.
    auto* grid = Open(c.grid);
    ASSERT_GT(grid->GetRowCount(), 1);
    m_boxes.Clear();
    m_boxes.Answer({IDYES});  // a delete question is answered Yes
    {
      // While this object lives it stands in for m_project. It must end before the next case,
      // whose Open needs the database again, and before the bytes of m_project are compared.
      MemoryProject without;  // the project the grid now reads holds no database
      c.act(grid);
      // Stays inside the block so that work the grid posted to itself also runs against the
      // project without the database.
      Pump();
      EXPECT_EQ(without.addCalls, 0);
      if (c.showsNothing) {
        EXPECT_EQ(grid->GetRowCount(), 1);
      }
    }
    std::vector<std::string> refusals;
    // Delete questions are left out, as they come before the refusal and are not part of it.
    // Exactly one message must remain, even for a paste or a clear that covers three rows.
    for (const auto& box : m_boxes.Shown())
      if (std::string(box.text.GetString()).rfind("Delete", 0) != 0) refusals.push_back(box.text.GetString());
    EXPECT_EQ(refusals,
              std::vector<std::string>{"The project holds no IR database for this device, so the change cannot be kept."});
    // Neither project may be written: the empty one counted no calls, and the one with the
    // database still holds the same bytes.
    EXPECT_EQ(FileBytes(), fixture);
    m_grid.reset();
  }
}

}  // namespace
