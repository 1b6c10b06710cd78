// The grids of an IR device's code database over an in-memory project: each
// column kind filled from the database and edited by typing, by the list
// editor's text, by a click and by a paste, with the database changing
// exactly as the edit says; the limits, the delete questions and the refusal
// on a device without the database.
#include "panelcontent/ir/ui/TPDIRGridCtrls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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

class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "ir_grids_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
  }
  void TearDown() override { StopQtHost(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

constexpr int kCode = 172;
constexpr int kBox = 4;

CDeviceInfo Device(int box = kBox) {
  CDeviceInfo d;
  d.m_nDeviceCode = kCode;
  d.m_nBox = box;
  return d;
}

// The model of that name in a freshly read database (the reader puts the
// models in use first).
CTPDIRModel* ModelNamed(CTPDIRFileInfo& db, const char* name) {
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i)
    if (db.GetModels().GetModel(i)->GetName() == name) return db.GetModels().GetModel(i);
  return nullptr;
}
int ModelIndex(CTPDIRFileInfo& db, const char* name) {
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i)
    if (db.GetModels().GetModel(i)->GetName() == name) return static_cast<int>(i);
  return -1;
}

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
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "ir", WS_POPUP | WS_VISIBLE, 40, 40, 600, 300, nullptr, nullptr));
    // Two models (the second with three operations), three components.
    CTPDIRFileInfo info;
    info.CreateFiles(Device());
    info.Read(Device());
    info.AddModel("TV", "Lounge set");
    CTPDIRModel* dvd = info.AddModel("DVD", "Player");
    for (const char* name : {"Play", "Stop", "Eject"}) info.AddOperation(dvd, name)->SetCodeFromHex("0000 0067");
    info.GetModels().GetModel(1)->GetOperation(2)->m_nNumber = 7;
    CTPDIRComponent* amp = info.AddComponent("Amp");
    amp->m_nModelId = dvd->m_nId;
    info.AddComponent("Screen");
    info.AddComponent("Lift");
    info.UpdateModelsInUse();
    ASSERT_TRUE(info.Save(FALSE));
    m_calls = m_project.addCalls;
  }
  void TearDown() override {
    m_grid.reset();
    m_parent.DestroyWindow();
    Pump();
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  template <typename Grid>
  Grid* Make() {
    auto grid = std::make_unique<Grid>(nullptr);
    Grid* raw = grid.get();
    EXPECT_TRUE(raw->Create(RECT{0, 0, 580, 260}, &m_parent, 100));
    m_grid = std::move(grid);
    return raw;
  }
  std::unique_ptr<CTPDIRFileInfo> Db() {
    auto info = std::make_unique<CTPDIRFileInfo>();
    info->Read(Device());
    return info;
  }
  int Saves() const { return (m_project.addCalls - m_calls) / 3; }
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int r = 1; r < m_grid->GetRowCount(); ++r) out.push_back(m_grid->GetCellText(r, col).GetString());
    return out;
  }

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
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(grid->IsCellEditable(1, c)) << c;
  EXPECT_EQ(Saves(), 0);
}

TEST_F(IRGrids, AComponentEditChangesExactlyItsField) {
  struct Case {
    const char* what;
    int row, col;
    const char* text;
    bool paste;
    std::function<bool(CTPDIRFileInfo&)> check;
  };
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
  dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(3, 5))->SetState(0);
  const CCellID cell(3, 5);
  grid->OnCellToggled(&cell);
  EXPECT_EQ(Db()->GetComponents().GetComponent(2)->m_nCarrier, 0);
  EXPECT_EQ(Db()->GetComponents().GetComponent(1)->m_nCarrier, 1);
}

TEST_F(IRGrids, ComponentLimitAndDeleteClearsInUse) {
  auto* grid = Make<CTPDIRComGridCtrl>();
  grid->LoadComponents(Device());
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
  auto inUseState = [&](int row) { return dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(row, 2))->GetState(); };
  EXPECT_EQ(inUseState(1), 1);
  EXPECT_EQ(inUseState(2), 0);
  EXPECT_FALSE(grid->IsCellEditable(1, 2));
  m_project.hints.clear();
  grid->OnCellEditEnd(2, 0, "Telly");
  grid->PasteFromClipboard(1, 1, "Blu-ray", FALSE);
  EXPECT_NE(ModelNamed(*Db(), "Telly"), nullptr);
  EXPECT_EQ(ModelNamed(*Db(), "DVD")->GetDescription(), "Blu-ray");
  EXPECT_EQ(m_project.hints, (std::vector<LPARAM>{128, 128}));
  // A click on "In Use" changes nothing.
  dynamic_cast<CGridCellSXOnOff*>(grid->GetCell(2, 2))->SetState(1);
  const CCellID inUse(2, 2);
  grid->OnCellToggled(&inUse);
  EXPECT_EQ(inUseState(2), 0);
  // Three selected, one in use: two go, one warning.
  grid->AddModel();
  EXPECT_EQ(Db()->GetModels().GetSize(), 3);
  grid->SelectRange(1, 0, 3, 1);
  m_boxes.Clear();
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
  grid->OnCellEditEnd(1, 3, "0000 6d 22");
  EXPECT_EQ(std::string(grid->GetCellText(1, 3).GetString()), "0000 006D 0022");
  auto db = Db();
  const CTPDIROperation* op = db->GetModels().GetModel(dvd)->GetOperation(0);
  ASSERT_EQ(op->m_Code.GetSize(), 3);
  EXPECT_EQ(op->m_Code[1], 0x006D);
  EXPECT_EQ(op->m_Code[2], 0x0022);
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
  for (int i = 0; i < 250; ++i) grid->AddOperation();
  EXPECT_EQ(Db()->GetModels().GetModel(dvd)->GetOperationCount(), 250);
  EXPECT_EQ(m_boxes.Count(), 0u);
  m_grid.reset();
  auto* beyond = Make<CTPDIRMcdGridCtrl>();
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
  grid->LoadModels(Device(9));
  EXPECT_EQ(grid->GetRowCount(), 1);
  const int before = m_project.addCalls;
  grid->AddModel();
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_project.addCalls, before);
  EXPECT_EQ(grid->GetRowCount(), 1);
}

}  // namespace
