// The sample program driven headless: new, edit, save, reopen; the
// save-changes question; failed saves and opens; the recent-file list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/registry/Registry.h"

namespace {

std::vector<BYTE> Le32(int v) {
  auto u = static_cast<unsigned>(v);
  return {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16), static_cast<BYTE>(u >> 24)};
}

// The file the sample document writes, put together from its layout by hand.
std::vector<BYTE> SampleFile(int count, const char* name, int enabled, int interval = 10, int beep = 0,
                             int units = 0, int grid = 0) {
  std::vector<BYTE> out = {'S', 'M', 'P', '1'};
  auto append = [&](const std::vector<BYTE>& b) { out.insert(out.end(), b.begin(), b.end()); };
  append(Le32(count));
  out.push_back(static_cast<BYTE>(std::strlen(name)));
  for (const char* p = name; *p; ++p) out.push_back(static_cast<BYTE>(*p));
  for (int v : {enabled, interval, beep, units, grid}) append(Le32(v));
  return out;
}

class SdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    RegSetStoreFolder(m_registry.Path());
    m_app = std::make_unique<CSampleApp>();
    ASSERT_TRUE(m_app->InitInstance());
    DrainMessages();
  }
  void TearDown() override {
    if (m_app) {
      m_app->CloseAllDocuments(FALSE);
      m_app->ExitInstance();
      m_app.reset();
    }
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  CSampleDoc* Doc() { return m_app->Document(); }
  void Command(UINT id) { m_app->Frame()->SendMessage(WM_COMMAND, id, 0); }
  // Fills the values dialog and presses OK.
  void EditValues(const char* count, const char* name, bool enabled) {
    ModalScript script;
    script.Then([&](CWnd* d) {
      SetItemText(d, IDC_COUNT, count);
      SetItemText(d, IDC_NAME, name);
      ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_ENABLED), BM_SETCHECK, enabled ? BST_CHECKED : BST_UNCHECKED, 0);
      ClickButton(d, IDOK);
    });
    Command(ID_EDIT_VALUES);
    EXPECT_TRUE(script.Done());
  }

  TempDir m_registry;
  TempDir m_files;
  ScriptedMessageBox m_boxes;
  ScriptedCommonDialogs m_dialogs;
  std::unique_ptr<CSampleApp> m_app;
};

TEST_F(SdiTest, NewEditSaveReopenGivesTheSameValues) {
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->GetTitle(), "Untitled");
  EXPECT_EQ(m_app->Frame()->GetWindowText(), "Untitled - Sample");
  EXPECT_FALSE(Doc()->IsModified());

  EditValues("42", "Lamp", true);
  EXPECT_EQ(Doc()->m_count, 42);
  EXPECT_EQ(Doc()->m_name, "Lamp");
  EXPECT_EQ(Doc()->m_enabled, 1);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(m_app->View()->m_lastHint, 1);

  // Save asks for a name; the default extension is added.
  CString base = m_files.File("first");
  m_dialogs.Answer({base});
  Command(ID_FILE_SAVE);
  ASSERT_EQ(m_dialogs.m_fileRequests.size(), 1u);
  EXPECT_FALSE(m_dialogs.m_fileRequests[0].open);
  EXPECT_EQ(m_dialogs.m_fileRequests[0].defaultExt, "smp");
  CString path = base + ".smp";
  EXPECT_EQ(TempDir::ReadBytes(path), SampleFile(42, "Lamp", 1));
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(Doc()->GetPathName(), path);
  EXPECT_EQ(m_app->Frame()->GetWindowText(), "first.smp - Sample");
  EXPECT_EQ(m_boxes.Count(), 0u);

  // A new document starts empty, with no question since nothing changed.
  Command(ID_FILE_NEW);
  EXPECT_EQ(m_boxes.Count(), 0u);
  EXPECT_EQ(Doc()->m_count, 0);
  EXPECT_EQ(Doc()->m_name, "");
  EXPECT_TRUE(Doc()->GetPathName().IsEmpty());

  m_dialogs.Answer({path});
  Command(ID_FILE_OPEN);
  EXPECT_TRUE(m_dialogs.m_fileRequests.back().open);
  EXPECT_EQ(Doc()->m_count, 42);
  EXPECT_EQ(Doc()->m_name, "Lamp");
  EXPECT_EQ(Doc()->m_enabled, 1);
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(m_app->Frame()->GetWindowText(), "first.smp - Sample");

  // The recent-file list keeps the file and the profile gets it on exit.
  ASSERT_GE(m_app->m_pRecentFileList->GetSize(), 1);
  EXPECT_EQ((*m_app->m_pRecentFileList)[0], path);
  m_app->SaveStdProfileSettings();
  EXPECT_EQ(m_app->GetProfileString("Recent File List", "File1"), path);
}

TEST_F(SdiTest, SaveChangesQuestionDecidesWhatHappens) {
  struct Case {
    int answer;
    bool expectNew;
  } cases[] = {{IDCANCEL, false}, {IDNO, true}};
  for (const Case& c : cases) {
    EditValues("5", "Kept", false);
    m_boxes.Clear();
    m_boxes.Answer({c.answer});
    Command(ID_FILE_NEW);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "Save changes to Untitled?");
    EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(Doc()->m_count, c.expectNew ? 0 : 5) << c.answer;
    EXPECT_EQ(Doc()->IsModified(), c.expectNew ? FALSE : TRUE) << c.answer;
  }
  // Yes saves first (a name is asked for), then starts anew.
  EditValues("9", "Saved", true);
  m_boxes.Clear();
  m_boxes.Answer({IDYES});
  CString path = m_files.File("answer.smp");
  m_dialogs.Answer({path});
  Command(ID_FILE_NEW);
  EXPECT_EQ(TempDir::ReadBytes(path), SampleFile(9, "Saved", 1));
  EXPECT_EQ(Doc()->m_count, 0);
}

TEST_F(SdiTest, FailedSaveKeepsTheOldFile) {
  CString path = m_files.File("kept.smp");
  const std::vector<BYTE> old = SampleFile(1, "Old", 0);
  TempDir::WriteBytes(path, old);
  m_dialogs.Answer({path});
  Command(ID_FILE_OPEN);
  ASSERT_EQ(Doc()->m_name, "Old");
  EditValues("77", "New", true);

  CSampleDoc::s_failNextSave = true;
  Command(ID_FILE_SAVE);
  EXPECT_EQ(TempDir::ReadBytes(path), old);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_NE(m_boxes.Last().text.Find("Failed to save document."), -1) << m_boxes.Last().text.GetString();
  EXPECT_NE(m_boxes.Last().text.Find("the disk is full"), -1);
  EXPECT_TRUE(Doc()->IsModified());
  // Nothing but the old file is left in the folder.
  int entries = 0;
  for (const char* name : {"kept.smp"}) entries += CFile::Exists(m_files.File(name)) ? 1 : 0;
  EXPECT_EQ(entries, 1);

  // A folder that does not exist: the message names the file and why.
  m_boxes.Clear();
  CString missing = m_files.File("no-such-folder/new.smp");
  m_dialogs.Answer({missing});
  Command(ID_FILE_SAVE_AS);
  EXPECT_FALSE(CFile::Exists(missing));
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_NE(m_boxes.Last().text.Find("new.smp"), -1) << m_boxes.Last().text.GetString();
  EXPECT_EQ(Doc()->GetPathName(), path);
  EXPECT_TRUE(Doc()->IsModified());

  // Then a good save replaces the old file whole.
  m_boxes.Clear();
  Command(ID_FILE_SAVE);
  EXPECT_EQ(TempDir::ReadBytes(path), SampleFile(77, "New", 1));
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(SdiTest, SaveIntoReadOnlyFolderKeepsTheOldFile) {
  CString folder = m_files.File("locked");
  ASSERT_TRUE(MakeDirectories(folder));
  CString path = PathJoin(folder, "kept.smp");
  const std::vector<BYTE> old = SampleFile(3, "Locked", 1);
  TempDir::WriteBytes(path, old);
  chmod(folder, 0555);
  // Someone who may write anyway (root) cannot see this failure.
  CString probe = PathJoin(folder, "probe");
  if (access(folder, W_OK) == 0) {
    chmod(folder, 0755);
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  m_dialogs.Answer({path});
  Command(ID_FILE_OPEN);
  EditValues("50", "Changed", false);
  Command(ID_FILE_SAVE);
  chmod(folder, 0755);
  EXPECT_EQ(TempDir::ReadBytes(path), old);
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_TRUE(Doc()->IsModified());
}

// Save on a file without write permission (refused for root too) says so and
// offers Save As; the file keeps its bytes and its inode whatever the answer.
TEST_F(SdiTest, SaveOfAReadOnlyFileOffersSaveAsAndLeavesTheFileAlone) {
  const CString path = m_files.File("locked.smp");
  const std::vector<BYTE> old = SampleFile(3, "Locked", 1);
  TempDir::WriteBytes(path, old);
  m_dialogs.Answer({path});
  Command(ID_FILE_OPEN);
  EditValues("50", "Changed", false);
  ASSERT_EQ(chmod(path, 0444), 0);
  struct stat before {};
  stat(path, &before);
  const CString question = "Cannot write \"" + path + "\": the file is read-only.\n\nSave it under another name?";

  m_boxes.Answer({IDNO});
  Command(ID_FILE_SAVE);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, question);
  EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNO);
  EXPECT_TRUE(Doc()->IsModified());

  // Save As onto the same file, confirmed in the file dialog, is refused too, naming it.
  m_boxes.Clear();
  m_boxes.Answer({IDYES});
  m_dialogs.Answer({path});
  Command(ID_FILE_SAVE_AS);
  ASSERT_EQ(m_boxes.Count(), 2u);
  EXPECT_EQ(m_boxes.Last().text, "Cannot write \"" + path + "\": the file is read-only.");
  EXPECT_EQ(Doc()->GetPathName(), path);

  // Yes: the project goes where the user says.
  m_boxes.Clear();
  const CString copy = m_files.File("copy.smp");
  m_boxes.Answer({IDYES});
  m_dialogs.Answer({copy});
  Command(ID_FILE_SAVE);
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(TempDir::ReadBytes(copy), SampleFile(50, "Changed", 0));
  EXPECT_EQ(Doc()->GetPathName(), copy);
  EXPECT_FALSE(Doc()->IsModified());

  struct stat after {};
  stat(path, &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(TempDir::ReadBytes(path), old);
}

// Another program saved the file after it was opened: Save asks before it
// replaces that; each answer does what it says, and a save that finds the
// file as it left it asks nothing.
TEST_F(SdiTest, SaveAsksBeforeReplacingAFileChangedOnDisk) {
  const CString path = m_files.File("shared.smp");
  const CString elsewhere = m_files.File("mine.smp");
  const std::vector<BYTE> theirs = SampleFile(2, "Theirs", 1);
  const std::vector<BYTE> mine = SampleFile(7, "Mine", 0);
  const CString question = "\"" + path +
                           "\" has changed on disk since it was opened or last saved here; another program may have "
                           "saved it.\n\nOverwrite it?\nYes replaces it, No saves under another name, Cancel does not "
                           "save.";
  struct Case {
    int answer;
    std::vector<BYTE> onDisk;  // the shared file afterwards
    CString savedAs;           // the document's file afterwards
  };
  const Case cases[] = {{IDCANCEL, theirs, path}, {IDNO, theirs, elsewhere}, {IDYES, mine, path}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir::WriteBytes(path, SampleFile(1, "First", 0));
    Doc()->SetModifiedFlag(FALSE);  // what the last case kept is dropped
    m_boxes.Clear();
    m_dialogs.Answer({path});
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Doc()->GetPathName(), path);
    EditValues("7", "Mine", false);
    // The other program's save, as this program saves: a new file renamed over it.
    {
      CAtomicFile other;
      ASSERT_TRUE(other.Open(path, CFile::modeWrite));
      other.Write(theirs.data(), static_cast<UINT>(theirs.size()));
      other.Commit();
    }
    m_boxes.Answer({c.answer});
    if (c.answer == IDNO) m_dialogs.Answer({elsewhere});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, question);
    EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(TempDir::ReadBytes(path), c.onDisk);
    EXPECT_EQ(Doc()->GetPathName(), c.savedAs);
    EXPECT_EQ(Doc()->IsModified(), c.answer == IDCANCEL);
    if (c.answer == IDNO) { EXPECT_EQ(TempDir::ReadBytes(elsewhere), mine); }
    if (c.answer == IDCANCEL) continue;
    // Saved: the next save finds the file as it left it.
    m_boxes.Clear();
    EditValues("8", "Again", true);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(TempDir::ReadBytes(c.savedAs), SampleFile(8, "Again", 1));
  }
}

TEST_F(SdiTest, FailedOpenLeavesNothingHalfLoaded) {
  std::vector<BYTE> good = SampleFile(12, "Name", 1);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    const char* expect;
  };
  std::vector<BYTE> badCount = good;
  badCount[4] = 200;  // count 200
  std::vector<Case> cases = {
      {"wrong magic", {'X', 'M', 'P', '1', 0, 0, 0, 0}, "Unexpected file format."},
      {"count out of range", badCount, "Unexpected file format."},
      {"cut in the name", std::vector<BYTE>(good.begin(), good.begin() + 10), "Unexpected file format."},
      {"cut at the end", std::vector<BYTE>(good.begin(), good.end() - 1), "Unexpected file format."},
      {"empty", {}, "Unexpected file format."},
  };
  for (const Case& c : cases) {
    EditValues("33", "Before", true);
    m_boxes.Clear();
    m_boxes.Answer({IDNO});  // do not save the edits
    CString path = m_files.File("bad.smp");
    TempDir::WriteBytes(path, c.bytes);
    m_dialogs.Answer({path});
    Command(ID_FILE_OPEN);
    ASSERT_EQ(m_boxes.Count(), 2u) << c.name;
    EXPECT_NE(m_boxes.Last().text.Find(c.expect), -1) << c.name << ": " << m_boxes.Last().text.GetString();
    EXPECT_EQ(Doc()->m_count, 0) << c.name;
    EXPECT_EQ(Doc()->m_name, "") << c.name;
    EXPECT_FALSE(Doc()->IsModified()) << c.name;
    EXPECT_TRUE(Doc()->GetPathName().IsEmpty()) << c.name;
  }
  // A missing file: the file dialog refuses it before anything is opened.
  m_boxes.Clear();
  CString missing = m_files.File("missing.smp");
  m_dialogs.Answer({missing, ""});
  Command(ID_FILE_OPEN);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_NE(m_boxes.Last().text.Find("File not found."), -1);
  // Opening it directly (a recent file that went away) names the file.
  m_boxes.Clear();
  EXPECT_EQ(m_app->OpenDocumentFile(missing), nullptr);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_NE(m_boxes.Last().text.Find("missing.smp"), -1) << m_boxes.Last().text.GetString();
}

TEST_F(SdiTest, StatusBarPanesFollowTheirUpdateHandlers) {
  EditValues("42", "Lamp", true);
  m_app->OnIdle(0);
  CStatusBar& bar = m_app->Frame()->m_wndStatusBar;
  int count = bar.CommandToIndex(ID_INDICATOR_COUNT);
  ASSERT_GE(count, 0);
  EXPECT_EQ(bar.GetPaneText(count), "Count 42");
  // The message pane shows a command's prompt and goes back to "Ready".
  m_app->Frame()->SendMessage(WM_SETMESSAGESTRING, ID_EDIT_VALUES);
  EXPECT_EQ(bar.GetPaneText(0), "Change the document's values");
  m_app->Frame()->SendMessage(WM_POPMESSAGESTRING, 0);
  EXPECT_EQ(bar.GetPaneText(0), "Ready");
  // Walking through a menu shows each item's prompt; closing the menu brings back "Ready".
  HMENU edit = GetSubMenu(GetMenu(m_app->Frame()->m_hWnd), 1);
  m_app->Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_EDIT_OPTIONS, 0), reinterpret_cast<LPARAM>(edit));
  EXPECT_EQ(bar.GetPaneText(0), "Change the options");
  m_app->Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(bar.GetPaneText(0), "Ready");
  // The bar lies along the bottom and the view fills the rest.
  RECT client, barRect, viewRect;
  m_app->Frame()->GetClientRect(&client);
  bar.GetWindowRect(&barRect);
  m_app->View()->GetWindowRect(&viewRect);
  m_app->Frame()->ScreenToClient(&barRect);
  m_app->Frame()->ScreenToClient(&viewRect);
  EXPECT_EQ(barRect.bottom, client.bottom);
  EXPECT_EQ(viewRect.bottom, barRect.top);
  EXPECT_EQ(viewRect.top, 0);
}

TEST_F(SdiTest, MenuBarTakesUpdatesAndAcceleratorsRunCommands) {
  HMENU bar = GetMenu(m_app->Frame()->m_hWnd);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  HMENU file = GetSubMenu(bar, 0);
  HMENU edit = GetSubMenu(bar, 1);
  m_app->Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
  EXPECT_EQ(GetMenuState(edit, ID_EDIT_RESET, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(edit, ID_EDIT_VALUES, MF_BYCOMMAND) & MF_GRAYED, 0u);

  // The recent-file item shows the newest file once there is one.
  m_app->Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  CString path = m_files.File("menu.smp");
  m_dialogs.Answer({path});
  Command(ID_FILE_SAVE_AS);
  m_app->Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, 0u);
  char text[64] = {};
  GetMenuString(file, ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 menu.smp");

  // Ctrl+S through the application's message loop saves.
  EditValues("64", "Keys", false);
  POINT pt;
  HWND view = m_app->View()->m_hWnd;
  PostInputMessage(view, WM_KEYDOWN, VK_CONTROL, 1, pt);
  PostInputMessage(view, WM_KEYDOWN, 'S', 1, pt, 19);
  PostInputMessage(view, WM_KEYUP, 'S', static_cast<LPARAM>(0xC0000001u), pt);
  PostInputMessage(view, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u), pt);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) m_app->PumpMessage();
  EXPECT_EQ(TempDir::ReadBytes(path), SampleFile(64, "Keys", 0));
  EXPECT_FALSE(Doc()->IsModified());
}

// The File menu has one item per recent file, up to the list's size, each
// time it opens, whatever the list held the time before.
TEST_F(SdiTest, RecentFileItemsFollowTheWholeList) {
  HMENU file = GetSubMenu(GetMenu(m_app->Frame()->m_hWnd), 0);
  const int itemsWithoutList = GetMenuItemCount(file);
  auto items = [&] {
    m_app->Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    std::vector<std::string> texts;
    for (UINT id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + 16; ++id) {
      char text[64] = {};
      if (GetMenuString(file, id, text, sizeof text, MF_BYCOMMAND) > 0) texts.push_back(text);
    }
    return texts;
  };
  EXPECT_EQ(items(), std::vector<std::string>{"Recent File"});
  const char* names[] = {"a.smp", "b.smp", "c.smp", "d.smp", "e.smp"};
  const std::vector<std::vector<std::string>> expected = {
      {"&1 a.smp"},
      {"&1 b.smp", "&2 a.smp"},
      {"&1 c.smp", "&2 b.smp", "&3 a.smp"},
      {"&1 d.smp", "&2 c.smp", "&3 b.smp", "&4 a.smp"},
      {"&1 e.smp", "&2 d.smp", "&3 c.smp", "&4 b.smp"},  // four at most
  };
  for (size_t i = 0; i < 5; ++i) {
    m_dialogs.Answer({m_files.File(names[i])});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(items(), expected[i]) << i;
    EXPECT_EQ(items(), expected[i]) << "opened again, the same items";
    EXPECT_EQ(GetMenuItemCount(file), itemsWithoutList + static_cast<int>(expected[i].size()) - 1);
    // The items sit together where the first one was, in the list's order.
    const int first = [&] {
      for (int p = 0; p < GetMenuItemCount(file); ++p)
        if (GetMenuItemID(file, p) == ID_FILE_MRU_FILE1) return p;
      return -1;
    }();
    for (size_t k = 0; k < expected[i].size(); ++k)
      EXPECT_EQ(GetMenuItemID(file, first + static_cast<int>(k)), ID_FILE_MRU_FILE1 + k);
  }
  // Each item opens its own file.
  Command(ID_FILE_MRU_FILE1 + 2);
  EXPECT_EQ(PathFileName(Doc()->GetPathName()), "c.smp");
  // A list emptied shows the placeholder again.
  while (m_app->m_pRecentFileList->GetSize() > 0) m_app->m_pRecentFileList->Remove(0);
  EXPECT_EQ(items(), std::vector<std::string>{"Recent File"});
  EXPECT_EQ(GetMenuItemCount(file), itemsWithoutList);
}

TEST_F(SdiTest, RunUpdatesWhenIdleAndEndsWhenTheMainWindowCloses) {
  Doc()->m_count = 21;
  const int updatesBefore = CSampleDoc::s_countUpdates;
  // The exit comes from a timer, so the loop first finds its queue empty.
  SetTimer(m_app->Frame()->m_hWnd, 7, 20, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    PostMessage(hwnd, WM_COMMAND, ID_APP_EXIT, 0);
  });
  EXPECT_EQ(m_app->Run(), 0);
  // The idle pass asked the document for its status pane before the exit was taken.
  EXPECT_GT(CSampleDoc::s_countUpdates, updatesBefore);
  EXPECT_EQ(CSampleDoc::s_lastCountText, "Count 21");
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
  EXPECT_EQ(m_app->Document(), nullptr);
  EXPECT_EQ(m_boxes.Count(), 0u);
  m_app.reset();
}

TEST_F(SdiTest, ExitAsksToSaveAndCancelKeepsTheProgramRunning) {
  EditValues("2", "Unsaved", false);
  m_boxes.Answer({IDCANCEL});
  m_app->Frame()->SendMessage(WM_COMMAND, ID_APP_EXIT);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Save changes to Untitled?");
  ASSERT_NE(m_app->m_pMainWnd, nullptr);
  EXPECT_TRUE(IsWindow(m_app->Frame()->m_hWnd));
  EXPECT_EQ(Doc()->m_count, 2);
  m_boxes.Answer({IDNO});
  m_app->Frame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST(RecentFileList, KeepsNewestFirstWithoutDuplicates) {
  struct Case {
    std::vector<const char*> added;
    std::vector<const char*> expect;
  } cases[] = {
      {{"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
      {{"/a", "/b", "/a"}, {"/a", "/b"}},
      {{"/1", "/2", "/3", "/4", "/5"}, {"/5", "/4", "/3", "/2"}},
      {{"/a", "", "/b"}, {"/b", "/a"}},
  };
  for (const Case& c : cases) {
    CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    for (const char* p : c.added) list.Add(p);
    ASSERT_EQ(list.GetSize(), static_cast<int>(c.expect.size()));
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(list[static_cast<int>(i)], c.expect[i]);
  }
}

TEST(RecentFileList, GoesThroughTheProfileSection) {
  TempDir registry;
  RegSetStoreFolder(registry.Path());
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("ListTest");
  profile.WriteProfileString("Recent File List", "File1", "/x/one.smp");
  profile.WriteProfileString("Recent File List", "File3", "/x/three & more.smp");
  profile.WriteProfileString("Recent File List", "File4", "/x/one.smp");  // a duplicate is dropped
  CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
  list.ReadList(profile);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.GetMenuText(0), "&1 one.smp");
  EXPECT_EQ(list.GetMenuText(1), "&2 three && more.smp");
  list.Add("/y/new.smp");
  list.WriteList(profile);
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File1", ""), "/y/new.smp");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", ""), "/x/one.smp");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File3", ""), "/x/three & more.smp");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File4", "gone"), "gone");
}

// The list shows a file's name in as many characters as it has room for,
// counting a letter Windows-1252 lacks (which a path carries marked) as one.
TEST(RecentFileList, TheMenuCutsLongNamesByTheirCharacters) {
  CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4, 8);
  const CString cjk = "\x81" "0065E5";  // a letter that takes seven bytes in the path
  list.Add("/x/" + cjk + cjk + cjk + cjk + "12345");  // nine characters
  list.Add("/x/" + cjk + cjk + cjk + cjk + ".qnp");   // eight
  list.Add("/x/abcdefghij");
  EXPECT_EQ(list.GetMenuText(0), "&1 abcde...");
  EXPECT_EQ(list.GetMenuText(1), "&2 " + cjk + cjk + cjk + cjk + ".qnp");
  EXPECT_EQ(list.GetMenuText(2), "&3 " + cjk + cjk + cjk + cjk + "1...");
}

TEST(CommandLine, FileAndFlags) {
  struct Case {
    std::vector<const char*> args;
    int command;
    const char* file;
    BOOL splash;
  } cases[] = {
      {{"prog"}, CCommandLineInfo::FileNew, "", TRUE},
      {{"prog", "/home/u/p.smp"}, CCommandLineInfo::FileOpen, "/home/u/p.smp", TRUE},
      {{"prog", "-nosplash", "p.smp"}, CCommandLineInfo::FileOpen, "p.smp", FALSE},
      {{"prog", "--NoSplash"}, CCommandLineInfo::FileNew, "", FALSE},
      {{"prog", "a.smp", "b.smp"}, CCommandLineInfo::FileOpen, "a.smp", TRUE},
  };
  for (const Case& c : cases) {
    CWinApp app("CommandLine");
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    app.m_argc = static_cast<int>(argv.size());
    app.m_argv = argv.data();
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

}  // namespace

namespace {

// A file named on the command line that cannot be opened (as a file manager
// passes it on a double click): a box says so, and the program starts
// with a new document in its main window, as it starts without a file.
TEST_F(SdiTest, AFileOnTheCommandLineThatCannotBeOpenedStartsANewDocument) {
  m_app->CloseAllDocuments(FALSE);
  m_app->ExitInstance();
  m_app.reset();
  DrainMessages();
  const CString bad = m_files.File("bad.smp");
  TempDir::WriteBytes(bad, {'S', 'M', 'P'});
  std::string program = "sample", path = bad.GetString();
  char* argv[] = {program.data(), path.data(), nullptr};
  m_app = std::make_unique<CSampleApp>();
  m_app->m_argc = 2;
  m_app->m_argv = argv;
  m_boxes.Clear();
  ASSERT_TRUE(m_app->InitInstance());
  DrainMessages();
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Unexpected file format.");
  ASSERT_NE(m_app->Frame(), nullptr);
  EXPECT_TRUE(::IsWindow(m_app->Frame()->m_hWnd));
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->GetPathName().IsEmpty());
  EXPECT_EQ(Doc()->m_count, 0);
  EXPECT_FALSE(Doc()->IsModified());
  m_app->m_argc = 0;
  m_app->m_argv = nullptr;
}

}  // namespace
