// The name grids over an in-memory project: filling from a name file, edits,
// pastes and clears stored back into the project's file, adding and deleting
// names, the refusal on a device without the file and the kept column layout.
#include "panelcontent/names/ui/NamesGridCtrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/GridCellSXNumeric.h"
#include "panelcontent/names/Names.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Starts the Qt host once for the whole run and stops it after the last test, so the tests share
// one host.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment; "offscreen" is only the
    // default and needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because Qt refers to argc and argv for as long as the application object lives, which
    // is longer than this call.
    static int argc = 1;
    static char name[] = "names_grid_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
  }
  void TearDown() override { StopQtHost(); }
};
// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

struct Name {
  int first;
  int second;
  std::string text;
  bool operator==(const Name& o) const { return first == o.first && second == o.second && text == o.text; }
};

// Lets GoogleTest print a name in readable form when two lists differ.
std::ostream& operator<<(std::ostream& out, const Name& n) {
  return out << "{" << n.first << "," << n.second << ",\"" << n.text << "\"}";
}

// The name-file layout written here, apart from the writer under test.
std::vector<BYTE> NameFileBytes(const std::vector<Name>& names) {
  std::vector<BYTE> head, texts;
  auto u16 = [](std::vector<BYTE>& v, unsigned x) {
    v.push_back(static_cast<BYTE>(x >> 8));
    v.push_back(static_cast<BYTE>(x));
  };
  u16(head, static_cast<unsigned>(names.size()));
  // The texts come after all records, so the first offset is 2 + 8 per name. For "Hall" and "Yard"
  // that is 18, and the second text starts at 18 + 5 = 23.
  unsigned offset = 2 + 8 * static_cast<unsigned>(names.size());
  for (const Name& n : names) {
    u16(head, static_cast<unsigned>(n.first));
    u16(head, static_cast<unsigned>(n.second));
    u16(head, offset);
    u16(head, static_cast<unsigned>(n.text.size() + 1));
    texts.insert(texts.end(), n.text.begin(), n.text.end());
    texts.push_back(0);
    offset += static_cast<unsigned>(n.text.size() + 1);
  }
  head.insert(head.end(), texts.begin(), texts.end());
  return head;
}

constexpr int kCode = 207;
constexpr int kBox = 3;

CDeviceInfo Panel() {
  CDeviceInfo info;
  info.m_nDeviceCode = kCode;
  info.m_nBox = kBox;
  return info;
}

std::unique_ptr<CTPNamesGridCtrl> MakeOf(int kind) {
  switch (kind) {
    case 1:
      return std::make_unique<CTPAreaNamesGridCtrl>(nullptr);
    case 2:
      return std::make_unique<CTPChannelNamesGridCtrl>(nullptr);
    case 3:
      return std::make_unique<CTPPresetNamesGridCtrl>(nullptr);
    default:
      return std::make_unique<CTPEventNamesGridCtrl>(nullptr);
  }
}

// Gives each test its own registry folder, profile, in-memory project and parent window. The
// project knows the device from the start but has no name file until PutFile adds one. A test then
// usually calls PutFile, Open and an action on the grid, and compares FileNames() with Rows():
// what the project holds against what the grid shows.
class NamesGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemTables();
    RegSetStoreFolder(m_dir.Path());
    m_profile.SetRegistryKey("Orvelion");
    m_profile.SetProfileName("Kestrune");
    m_previousProfile = AfxGetProfile();
    AfxSetProfile(&m_profile);
    m_project = std::make_unique<CMemoryProjectFiles>();
    m_project->AddDevice(kCode, kBox);
    m_scope = std::make_unique<CProjectFilesScope>(m_project.get());
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "names", WS_POPUP | WS_VISIBLE, 40, 40, 500, 300, nullptr, nullptr));
  }
  // The order matters. The grid goes first, because it writes its column layout to the profile as
  // it goes and its window belongs to m_parent. The scope goes before the project it points to,
  // and the old profile comes back only once the grid is gone.
  void TearDown() override {
    m_grid.reset();
    m_parent.DestroyWindow();
    Pump();
    m_scope.reset();
    m_project.reset();
    AfxSetProfile(m_previousProfile);
    RegSetStoreFolder(nullptr);
  }
  // Handles the messages already waiting and returns when the queue is empty; it doesn't wait for
  // later ones. Tests call it after edits, because the rows are rebuilt only after the edit has
  // ended.
  static void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void PutFile(int kind, const std::vector<Name>& names) {
    auto* file = new CFFile;
    file->SetDevice(kCode, kBox);
    file->SetName(NamesFileName(kind));
    const std::vector<BYTE> bytes = NameFileBytes(names);
    file->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_TRUE(m_project->AddFile(file, false));
    // Adding the file counts as a call too, so the count is taken afterwards and Stores() begins
    // at 0 for each new file.
    m_calls = m_project->AddFileCalls();
  }
  // The names the project's file holds now.
  std::vector<Name> FileNames(int kind) {
    // Reads through a fresh object, so the result comes from the project's file and not from the
    // list the grid keeps in memory.
    CTPNamesFileInfo info(kind);
    info.Load(Panel());
    std::vector<Name> out;
    for (INT_PTR i = 0; i < info.GetNames().GetSize(); ++i) {
      const CTPName* n = info.GetNames().GetName(i);
      out.push_back({n->GetFirst(), n->GetSecond(), n->GetName().GetString()});
    }
    return out;
  }
  bool HasFile(int kind) { return FindProjectFile(kCode, kBox, NamesFileName(kind)) != nullptr; }
  // Files handed to the project since the last PutFile. 0 proves that nothing was written, 1 that
  // one action stored once.
  int Stores() const { return m_project->AddFileCalls() - m_calls; }
  // The fixture keeps ownership; the returned pointer ends with m_grid. Tests that open a second
  // grid reset the first one before, so its layout is already stored when the new one is set up.
  CTPNamesGridCtrl* Open(int kind) {
    m_grid = MakeOf(kind);
    EXPECT_TRUE(m_grid->Create(RECT{0, 0, 400, 200}, &m_parent, 100));
    m_grid->LoadNames(Panel());
    return m_grid.get();
  }
  // The rows as they show: column texts joined by "|".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < m_grid->GetRowCount(); ++r) {
      std::string row;
      for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        row += (c ? "|" : "") + std::string(m_grid->GetCellText(r, c).GetString());
      rows.push_back(row);
    }
    return rows;
  }

  TempDir m_dir;
  CProfile m_profile;
  CProfile* m_previousProfile = nullptr;
  std::unique_ptr<CMemoryProjectFiles> m_project;
  std::unique_ptr<CProjectFilesScope> m_scope;
  CWnd m_parent;
  std::unique_ptr<CTPNamesGridCtrl> m_grid;
  ScriptedMessageBox m_boxes;
  int m_calls = 0;
};

// Area numbers show as stored, while channel, preset and event numbers show one higher: a stored
// channel 4 shows as 5 and preset 94 as 95. The ranges apply to the shown numbers.
TEST_F(NamesGrid, EachKindFillsItsColumnsFromTheFile) {
  struct Case {
    int kind;
    std::vector<Name> file;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> ranges;  // per numeric column
  };
  const Case cases[] = {
      {1, {{1, 0, "Hall"}, {7, 0, "Yard"}}, {"Area No.|Name", "1|Hall", "7|Yard"}, {{1, 255}}},
      {2, {{1, 0, "Spot"}, {1, 4, "Wash"}}, {"Area No.|Channel No.|Name", "1|1|Spot", "1|5|Wash"}, {{1, 255}, {1, 255}}},
      {3, {{2, 94, "Late"}}, {"Area No.|Preset No.|Name", "2|95|Late"}, {{1, 255}, {1, 95}}},
      {4, {{0, 0, "Open"}, {9, 0, "Close"}}, {"Event No.|Name", "1|Open", "10|Close"}, {{1, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PutFile(c.kind, c.file);
    Open(c.kind);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(m_grid->GetFixedRowCount(), 1);
    EXPECT_EQ(m_grid->GetFixedColumnCount(), 0);
    EXPECT_TRUE(m_grid->IsColumnChooserEnabled());
    // A hidden column comes back through the heading's menu only, not by a drag.
    EXPECT_FALSE(m_grid->GetHiddenColUnhide());
    for (int r = 1; r < m_grid->GetRowCount(); ++r) {
      for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        EXPECT_TRUE(m_grid->IsCellEditable(r, col)) << r << "," << col;
        auto* number = dynamic_cast<CGridCellSXNumeric*>(m_grid->GetCell(r, col));
        // The number columns come first and the name column last, so a column is numeric exactly
        // when it has an entry in ranges. Kind 2 has two entries: columns 0 and 1 are numeric,
        // column 2 is text.
        ASSERT_EQ(number != nullptr, col < static_cast<int>(c.ranges.size()));
        if (!number) continue;
        EXPECT_EQ(number->GetMinimum(), c.ranges[static_cast<size_t>(col)].first);
        EXPECT_EQ(number->GetMaximum(), c.ranges[static_cast<size_t>(col)].second);
        // An edit starts from the number shown.
        EXPECT_EQ(number->GetValue(), std::atoi(m_grid->GetCellText(r, col)));
      }
    }
    // Filling the grid must not write the file back.
    EXPECT_EQ(Stores(), 0);
    m_grid.reset();
  }
}

// A changed number sorts the list by its numbers, a changed text doesn't: 1, 7, 2 stays in that
// order after "Garden" is typed, while area 1 changed to 5 moves to the end. Numbers outside the
// range are clamped before they are stored, so preset 100 becomes 95 and is stored as 94.
TEST_F(NamesGrid, AnEditedCellIsStoredIntoTheProjectsFile) {
  struct Case {
    const char* what;
    int kind;
    std::vector<Name> file;
    int row, col;
    const char* typed;
    std::vector<Name> stored;
    std::vector<std::string> rows;  // without the heading
  };
  const Case cases[] = {
      {"a text keeps the row order", 1, {{1, 0, "Hall"}, {7, 0, "Yard"}, {2, 0, "Loft"}}, 2, 1, "Garden",
       {{1, 0, "Hall"}, {7, 0, "Garden"}, {2, 0, "Loft"}}, {"1|Hall", "7|Garden", "2|Loft"}},
      {"an unchanged text is stored again", 1, {{1, 0, "Hall"}}, 1, 1, "Hall", {{1, 0, "Hall"}}, {"1|Hall"}},
      {"an area number sorts the rows", 2, {{1, 0, "A"}, {2, 0, "B"}, {3, 1, "C"}}, 1, 0, "5",
       {{2, 0, "B"}, {3, 1, "C"}, {5, 0, "A"}}, {"2|1|B", "3|2|C", "5|1|A"}},
      {"a channel number is stored less one", 2, {{1, 0, "A"}}, 1, 1, "12", {{1, 11, "A"}}, {"1|12|A"}},
      {"preset 95 is stored as 94", 3, {{1, 0, "P"}}, 1, 1, "95", {{1, 94, "P"}}, {"1|95|P"}},
      {"preset 100 is clamped to 95", 3, {{1, 0, "P"}}, 1, 1, "100", {{1, 94, "P"}}, {"1|95|P"}},
      {"an event number is stored less one", 4, {{0, 0, "E"}}, 1, 0, "5", {{4, 0, "E"}}, {"5|E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(c.kind, c.file);
    Open(c.kind);
    // Reports the end of an edit directly, without an edit box. The row counts the heading, so row
    // 2 is the second name of the file.
    m_grid->OnCellEditEnd(c.row, c.col, c.typed);
    Pump();  // the rows follow once the edit has ended
    EXPECT_EQ(FileNames(c.kind), c.stored);
    EXPECT_EQ(Stores(), 1);
    EXPECT_TRUE(m_project->IsModified());
    std::vector<std::string> rows = Rows();
    rows.erase(rows.begin());
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(m_boxes.Count(), 0u);
    m_grid.reset();
  }
}

// Two names may not share the same number. The edit is dropped without a message or a store, and
// the cell goes back to 2.
TEST_F(NamesGrid, ANumberThatAnotherNameHoldsIsRefusedAndShownAgain) {
  PutFile(1, {{1, 0, "Hall"}, {2, 0, "Loft"}});
  Open(1);
  m_grid->OnCellEditEnd(2, 0, "1");
  Pump();
  EXPECT_EQ(FileNames(1), (std::vector<Name>{{1, 0, "Hall"}, {2, 0, "Loft"}}));
  EXPECT_EQ(Stores(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name", "1|Hall", "2|Loft"}));
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(NamesGrid, AnEditThroughTheEditBoxIsStoredAndTheRowsFollowTheFile) {
  // Enter closes the box; Tab moves on and opens the next cell's box, which the new order closes.
  for (UINT key : {static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_TAB)}) {
    SCOPED_TRACE(key);
    PutFile(1, {{1, 0, "Hall"}, {2, 0, "Loft"}});
    Open(1);
    ::SetFocus(m_grid->m_hWnd);
    m_grid->SetFocusCell(1, 0);
    // The key that opens the box replaces the old number, so the cell ends up as 9 and not 19.
    m_grid->BeginCellEdit(1, 0, POINT{-1, -1}, '9');
    Pump();
    CGridCellBase* cell = m_grid->GetCell(1, 0);
    ASSERT_TRUE(cell && cell->IsEditing());
    HWND editor = cell->GetEditor();
    // The key goes to the edit box through the queue, as a real key press would, so closing the
    // box, storing and rebuilding the rows all happen inside the next Pump().
    PostInputMessage(editor, WM_KEYDOWN, key, 1, POINT{0, 0}, key);
    Pump();
    EXPECT_EQ(FileNames(1), (std::vector<Name>{{2, 0, "Loft"}, {9, 0, "Hall"}}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name", "2|Loft", "9|Hall"}));
    EXPECT_EQ(Stores(), 1);
    m_grid.reset();
  }
}

TEST_F(NamesGrid, PastedAndClearedCellsAreStoredLikeTypedOnes) {
  PutFile(1, {{1, 0, "Hall"}, {2, 0, "Loft"}, {7, 0, "Yard"}});
  Open(1);
  // Both fields reach the name of the row they were pasted on, although
  // the new number puts that name last.
  EXPECT_TRUE(m_grid->PasteFromClipboard(1, 0, "9\tKitchen"));
  EXPECT_EQ(FileNames(1), (std::vector<Name>{{2, 0, "Loft"}, {7, 0, "Yard"}, {9, 0, "Kitchen"}}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name", "2|Loft", "7|Yard", "9|Kitchen"}));
  // The paste moved its row to the end, so rows 1 and 2 are now "Loft" and "Yard". Clearing
  // touches only their texts; the numbers stay. Neither the paste nor the clearing needs a Pump()
  // before its result is checked.
  m_grid->SelectRange(1, 1, 2, 1);
  m_grid->ClearSelectedText();
  EXPECT_EQ(FileNames(1), (std::vector<Name>{{2, 0, ""}, {7, 0, ""}, {9, 0, "Kitchen"}}));
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// A name longer than the file keeps is cut where it is typed or pasted,
// so the row shows what the file holds and what a reload shows.
TEST_F(NamesGrid, ANameLongerThanTheFileKeepsIsCutInTheCell) {
  const std::string longName(70, 'n');
  const std::string kept(62, 'n');
  for (bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "pasted" : "typed");
    PutFile(1, {{1, 0, "Hall"}});
    Open(1);
    ::SetFocus(m_grid->m_hWnd);
    m_grid->SetFocusCell(1, 1);
    if (paste) {
      EXPECT_TRUE(m_grid->PasteFromClipboard(1, 1, longName.c_str()));
    } else {
      // The opening key already types the first of the 70 characters, so the loop below sends the
      // other 69.
      m_grid->BeginCellEdit(1, 1, POINT{-1, -1}, 'n');
      Pump();
      CGridCellBase* cell = m_grid->GetCell(1, 1);
      ASSERT_TRUE(cell && cell->IsEditing());
      HWND editor = cell->GetEditor();
      for (size_t i = 1; i < longName.size(); ++i)
        ::SendMessage(editor, WM_CHAR, static_cast<WPARAM>(longName[i]), 0);
      // The box itself stops at 62 characters, so the cut is visible while typing and not only
      // after Enter.
      EXPECT_EQ(GetWindowTextString(editor).str(), kept);
      PostInputMessage(editor, WM_KEYDOWN, VK_RETURN, 1, POINT{0, 0}, VK_RETURN);
    }
    Pump();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name", "1|" + kept}));
    EXPECT_EQ(FileNames(1), (std::vector<Name>{{1, 0, kept}}));
    m_grid.reset();
    // A new grid reads the name back from the project and must show the same 62 characters.
    Open(1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name", "1|" + kept}));
    EXPECT_EQ(m_boxes.Count(), 0u);
    m_grid.reset();
  }
}

// The new name takes the last first number plus one and a second number of 0, whatever the last
// second number was: after {3, 5} comes {4, 0}, shown as "4|1". An empty list starts at 1, which
// the event grid shows as 2.
TEST_F(NamesGrid, InsertAddsANameAfterTheLastNumber) {
  struct Case {
    int kind;
    std::vector<Name> file;
    std::string row;
    Name stored;
  };
  const Case cases[] = {
      {1, {{1, 0, "A"}, {2, 0, "B"}, {7, 0, "C"}}, "8|<Edit Area Name Here>", {8, 0, "<Edit Area Name Here>"}},
      {2, {{3, 5, "A"}}, "4|1|<Edit Channel Name Here>", {4, 0, "<Edit Channel Name Here>"}},
      {3, {}, "1|1|<Edit Preset Name Here>", {1, 0, "<Edit Preset Name Here>"}},
      {4, {}, "2|<Edit Event Name Here>", {1, 0, "<Edit Event Name Here>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PutFile(c.kind, c.file);
    Open(c.kind);
    m_grid->SendMessage(WM_KEYDOWN, VK_INSERT, 0);
    std::vector<Name> expected = c.file;
    expected.push_back(c.stored);
    EXPECT_EQ(FileNames(c.kind), expected);
    EXPECT_EQ(Rows().back(), c.row);
    // The heading and the new name make two rows more than the file had names.
    EXPECT_EQ(m_grid->GetRowCount(), static_cast<int>(c.file.size()) + 2);
    EXPECT_EQ(Stores(), 1);
    m_grid.reset();
  }
  std::vector<Name> full;
  for (int i = 1; i <= 255; ++i) full.push_back({i, 0, "N"});
  PutFile(1, full);
  Open(1);
  m_grid->AddName();
  // 255 names are the limit: the list stays at 255 rows plus the heading, with no store and no
  // message.
  EXPECT_EQ(m_grid->GetRowCount(), 256);
  EXPECT_EQ(Stores(), 0);
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// Rows 2 to 4 are B, C and D because row 0 is the heading. A single name is quoted in the
// question, several are only counted. Only IDYES changes the file, and it stores once however many
// names go; deleting all of them leaves a file with an empty list.
TEST_F(NamesGrid, DeleteAsksAndRemovesTheSelectedNames) {
  const std::vector<Name> file = {{1, 0, "A"}, {1, 1, "B"}, {1, 2, "C"}, {1, 3, "D"}, {1, 4, "E"}};
  struct Case {
    int minRow, maxRow;
    int answer;
    const char* question;
    std::vector<Name> left;
  };
  const Case cases[] = {
      {2, 4, IDYES, "Delete these 3 Channel Names?", {{1, 0, "A"}, {1, 4, "E"}}},
      {2, 4, IDNO, "Delete these 3 Channel Names?", file},
      {3, 3, IDYES, "Delete Channel 'C'?", {{1, 0, "A"}, {1, 1, "B"}, {1, 3, "D"}, {1, 4, "E"}}},
      {1, 5, IDYES, "Delete these 5 Channel Names?", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    PutFile(2, file);
    Open(2);
    m_grid->SelectRange(c.minRow, 0, c.maxRow, 2);
    m_boxes.Clear();
    // The answer has to be queued before the key is sent, because the question is asked and
    // answered while SendMessage runs.
    m_boxes.Answer({c.answer});
    m_grid->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_STREQ(m_boxes.Last().text, c.question);
    EXPECT_EQ(m_boxes.Last().type, MB_YESNO);
    EXPECT_EQ(FileNames(2), c.left);
    EXPECT_EQ(m_grid->GetRowCount(), static_cast<int>(c.left.size()) + 1);
    EXPECT_EQ(Stores(), c.answer == IDYES ? 1 : 0);
    m_grid.reset();
  }
  PutFile(2, file);
  Open(2);
  m_boxes.Clear();
  m_grid->DeleteSelectedNames();  // nothing selected
  EXPECT_EQ(m_boxes.Count(), 0u);
  EXPECT_EQ(FileNames(2), file);
}

// Without PutFile the device is known but has no preset-name file. The grid then shows only its
// heading, and adding a name gives a message with the file's name instead of creating the file.
TEST_F(NamesGrid, ADeviceWithoutTheFileRefusesChangesWithAMessage) {
  Open(3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Preset No.|Name"}));
  m_grid->AddName();
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_NE(std::string(m_boxes.Last().text.GetString()).find("P_NAMES_DAT_"), std::string::npos);
  EXPECT_EQ(m_grid->GetRowCount(), 1);
  EXPECT_FALSE(HasFile(3));
  EXPECT_EQ(Stores(), 0);
  m_grid.reset();

  // A file that goes away under the grid: the edit is refused and the grid shows the project.
  PutFile(1, {{1, 0, "Hall"}});
  Open(1);
  CFFiles* files = m_project->GetDeviceFiles(kCode, kBox);
  int index = -1;
  ASSERT_TRUE(files->FindByName("A_NAMES_DAT_", &index));
  // RemoveAt hands the file over to the caller, who has to delete it.
  delete files->RemoveAt(index);
  m_boxes.Clear();
  // The grid still shows "Hall" at this point. The refused paste makes it follow the project
  // again, which leaves only the heading.
  m_grid->PasteFromClipboard(1, 0, "4\tHouse");
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Area No.|Name"}));
  EXPECT_FALSE(HasFile(1));
}

TEST_F(NamesGrid, TheColumnLayoutIsKept) {
  PutFile(2, {{1, 0, "A"}, {2, 0, "B"}});
  Open(2);
  m_grid->SetColumnWidth(0, 61);
  m_grid->SetColumnWidth(2, 143);
  m_grid->ToggleColumn(1);
  // A number edit rebuilds the rows; the columns stay as the user left them.
  m_grid->OnCellEditEnd(1, 0, "3");
  Pump();
  // Area 3 sorts "A" behind "B", so it is now in row 2, which shows that the rows really were
  // rebuilt.
  EXPECT_EQ(Rows()[2], "3|1|A");
  EXPECT_EQ(m_grid->GetColumnWidth(0), 61);
  EXPECT_EQ(m_grid->GetColumnWidth(1), 0);
  EXPECT_EQ(m_grid->GetColumnWidth(2), 143);
  // A hidden column reports width 0; the width it had before is kept apart and is needed to show
  // it again.
  const int hiddenWidth = m_grid->GetSavedWidths()[1];
  // The grid writes its layout to the profile when it is destroyed, so the entry can be read only
  // after this.
  m_grid.reset();
  CString stored = m_profile.GetProfileString("VeskEdit", "GridChannelNames", "");
  CString expected;
  // The entry holds the number of columns, then for each column its width and 1 for shown or 0 for
  // hidden. The hidden column keeps its earlier width here, not 0.
  expected.Format("3,61,1,%d,0,143,1", hiddenWidth);
  EXPECT_STREQ(stored, expected);
  // The next grid of the kind reads it back; the other kinds have their own entries.
  Open(2);
  EXPECT_EQ(m_grid->GetColumnWidth(0), 61);
  EXPECT_EQ(m_grid->GetColumnWidth(1), 0);
  EXPECT_EQ(m_grid->GetColumnWidth(2), 143);
  m_grid->ToggleColumn(1);
  EXPECT_EQ(m_grid->GetColumnWidth(1), hiddenWidth);
  m_grid.reset();
  // Getting the default back shows that the channel grid wrote nothing under the entry of the
  // preset grid.
  EXPECT_STREQ(m_profile.GetProfileString("VeskEdit", "GridPresetNames", "<none>"), "<none>");
}

}  // namespace
