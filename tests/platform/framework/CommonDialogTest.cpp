// File and folder dialogs through the scripted service, and the message box
// shown as a real modal box.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/base/File.h"
#include "platform/controls/Controls.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/StandardDialogs.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// Checks how a filter string is parsed, how a default extension is added and how wildcard patterns
// match, then drives file dialogs, folder pickers and message boxes to an answer. Answers come in
// two ways. The scripted fixture queues them beforehand and inspects the requests that reached the
// service. The other fixtures install a service that shows real modal boxes and work those boxes
// from ModalScript steps, which must be queued before the modal call because that call blocks
// until the box closes. These fixtures keep the service that was installed before and put it back
// in TearDown.
TEST(FileFilter, SplitsIntoPairs) {
  struct Case {
    const char* filter;
    std::vector<std::pair<const char*, const char*>> expect;
  } cases[] = {
      {"Projects (*.qnp)|*.qnp|All Files (*.*)|*.*||", {{"Projects (*.qnp)", "*.qnp"}, {"All Files (*.*)", "*.*"}}},
      {"Pictures|*.bmp;*.BMP|", {{"Pictures", "*.bmp;*.BMP"}}},
      {"Text|*.txt", {{"Text", "*.txt"}}},
      {"", {}},
      {"Dangling", {}},
  };
  for (const Case& c : cases) {
    // A label and the pattern after it make one pair, so the first case gives two. A closing "||",
    // a single "|" or none at all makes no difference, and a label without a pattern, as in
    // "Dangling", gives no pair.
    auto pairs = ParseFileFilter(c.filter);
    // Stops the test on a mismatch, since the loop below indexes c.expect up to pairs.size().
    ASSERT_EQ(pairs.size(), c.expect.size()) << c.filter;
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].first, c.expect[i].first);
      EXPECT_EQ(pairs[i].second, c.expect[i].second);
    }
  }
  EXPECT_TRUE(ParseFileFilter(nullptr).empty());
}

// An extension already on the name stays, even when it differs from the default, as with
// "/p/show.txt". The default may be given with or without its dot: ".qnp" still yields one dot. An
// empty default adds nothing.
TEST(FileFilter, DefaultExtensionOnlyWhenTheNameHasNone) {
  struct Case {
    const char* name;
    const char* ext;
    const char* expect;
  } cases[] = {
      {"/p/show", "qnp", "/p/show.qnp"},
      {"/p/show.qnp", "qnp", "/p/show.qnp"},
      {"/p/show.txt", "qnp", "/p/show.txt"},
      {"/p.d/show", ".qnp", "/p.d/show.qnp"},  // a dot in the folder does not count
      {"/p/show", "", "/p/show"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyDefaultExtension(c.name, c.ext), c.expect) << c.name;
}

// Both scripted services are members, so they are constructed before SetUp runs and destroyed
// after TearDown.
class CommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFrameworkHost(); }
  void TearDown() override {
    // Messages go first: handling one can create temporary CWnd wrappers, which the next line then
    // drops.
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  ScriptedMessageBox m_boxes;
  ScriptedCommonDialogs m_service;
  TempDir m_dir;
};

TEST_F(CommonDialogTest, SaveAsksBeforeReplacingAFile) {
  CString existing = m_dir.File("there.qnp");
  TempDir::WriteBytes(existing, {1});
  CString other = m_dir.File("other");
  CFileDialog dialog(FALSE, "qnp", "there", OFN_OVERWRITEPROMPT, "Projects (*.qnp)|*.qnp||");
  // Two answers are needed: the No below refuses the existing file, and DoModal then asks the
  // service a second time instead of returning.
  m_service.Answer({existing, other});
  m_boxes.Answer({IDNO});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "there.qnp already exists.\nDo you want to replace it?");
  EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNO);
  // The answer "other" has no extension, so the dialog's default "qnp" is appended, and the name,
  // extension and title are all taken from the completed path.
  EXPECT_EQ(dialog.GetPathName(), other + ".qnp");
  EXPECT_EQ(dialog.GetFileName(), "other.qnp");
  EXPECT_EQ(dialog.GetFileExt(), "qnp");
  EXPECT_EQ(dialog.GetFileTitle(), "other");
  // One request per round: the first carries the name given to the constructor, the second the
  // name that was refused.
  ASSERT_EQ(m_service.m_fileRequests.size(), 2u);
  EXPECT_EQ(m_service.m_fileRequests[0].fileName, "there");
  EXPECT_EQ(m_service.m_fileRequests[1].fileName, existing);  // asked again with the refused name
  EXPECT_EQ(m_service.m_fileRequests[0].filters.size(), 1u);

  // Yes replaces; cancelling the dialog is IDCANCEL.
  m_boxes.Answer({IDYES});
  m_service.Answer({existing});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), existing);
  // An empty path from the service counts as a cancelled dialog.
  m_service.Answer({""});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogTest, WithoutAServiceEveryDialogIsCancelled) {
  // The call returns the service that was in place, which is kept so that it can go back at the
  // end of the test.
  ICommonDialogService* mine = SetCommonDialogService(nullptr);
  CFileDialog dialog(TRUE);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  CFolderDialog folder;
  // A folder dialog reports a cancel as 0, where a file dialog returns IDCANCEL.
  EXPECT_EQ(folder.DoBrowse(nullptr), 0);
  SetCommonDialogService(mine);
}

// Being inside the root is decided by whole folder names, not by leading characters: "/database"
// starts with "/data" but is refused. The root itself is accepted, with or without a closing slash
// on m_strRoot. The initial folder loses its trailing slash and blanks before it reaches the
// service.
TEST_F(CommonDialogTest, FolderPickerStaysInsideItsRoot) {
  struct Case {
    const char* root;
    const char* initial;
    const char* answer;
    int expect;
    const char* expectInitial;
  } cases[] = {
      {"", "/data/logs/ ", "/data/logs", 1, "/data/logs"},
      {"", "/data/logs/", "", 0, "/data/logs"},
      {"/data", "", "/data/shows", 1, ""},
      {"/data/", "", "/data", 1, ""},
      {"/data", "", "/database", 0, ""},
      {"/data", "", "/etc", 0, ""},
  };
  for (const Case& c : cases) {
    CFolderDialog folder;
    folder.m_strRoot = c.root;
    folder.m_strInitial = c.initial;
    m_service.Answer({c.answer});
    EXPECT_EQ(folder.DoBrowse(nullptr), c.expect) << c.answer;
    // The service lives through all the cases and its request list grows, so back() is the request
    // of this case.
    EXPECT_EQ(m_service.m_folderRequests.back().initial, c.expectInitial);
    // m_strPrompt is left unset here, and "Open" is the prompt used in its place.
    EXPECT_EQ(m_service.m_folderRequests.back().prompt, "Open");
    if (c.expect) {
      EXPECT_EQ(folder.m_strPath, c.answer);
    }
  }
}

// ---- The message box as a modal box --------------------------------------------------

class MessageBoxDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    m_previous = InstallDialogMessageBoxes();
  }
  void TearDown() override {
    SetMessageBoxService(m_previous);
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  IMessageBoxService* m_previous = nullptr;
};

// Walks the direct children in window order and keeps the texts of the buttons, so the result also
// shows the order of the buttons. The class name is compared without case, and labels or icons are
// passed over.
std::vector<CString> ButtonTexts(CWnd* box) {
  std::vector<CString> texts;
  for (HWND c = GetWindow(box->m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(c, cls, sizeof cls);
    if (CString(cls).CompareNoCase("Button") == 0) texts.push_back(GetWindowTextString(c));
  }
  return texts;
}

TEST_F(MessageBoxDialogTest, ButtonsDefaultsAndKeysFollowTheType) {
  struct Case {
    UINT type;
    std::vector<const char*> buttons;
    int enterResult;
    int escapeResult;  // 0: Escape does nothing
  } cases[] = {
      {MB_OK, {"OK"}, IDOK, IDOK},
      {MB_OKCANCEL, {"OK", "Cancel"}, IDOK, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {"&Yes", "&No"}, IDYES, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, {"&Yes", "&No"}, IDNO, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {"&Abort", "&Retry", "&Ignore"}, IDRETRY, 0},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, {"&Yes", "&No", "Cancel"}, IDYES, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {"&Yes", "&No", "Cancel"}, IDCANCEL, IDCANCEL},
      {MB_RETRYCANCEL | MB_ICONHAND, {"&Retry", "Cancel"}, IDRETRY, IDCANCEL},
  };
  for (const Case& c : cases) {
    // Each type is shown twice because either key normally closes the box.
    for (int key : {VK_RETURN, VK_ESCAPE}) {
      std::vector<CString> texts;
      std::vector<std::string> problems;
      ModalScript script;
      script.Then([&](CWnd* box) {
        texts = ButtonTexts(box);
        problems = LayoutProblems(box->m_hWnd);
        EXPECT_EQ(box->GetWindowText(), "Caption");
        // The key goes to the control with the focus, so Return answers with the default button.
        // With MB_YESNO | MB_DEFBUTTON2 that is No.
        PressKey(::GetFocus(), key);
      });
      const int expect = key == VK_RETURN ? c.enterResult : c.escapeResult;
      // Abort, Retry and Ignore offer no way to cancel, so Escape leaves the box open. This second
      // step closes it with Ignore; without it the modal call below would not return.
      if (expect == 0) script.Then([&](CWnd* box) { ClickButton(box, IDIGNORE); });
      // Blocks while the script runs, so the locals captured by reference are filled once it
      // returns.
      int result = MessageBox(nullptr, "Line one\r\nLine two", "Caption", c.type);
      EXPECT_EQ(result, expect == 0 ? IDIGNORE : expect) << c.type << " key " << key;
      ASSERT_EQ(texts.size(), c.buttons.size());
      for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], c.buttons[i]);
      EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
      EXPECT_TRUE(script.Done());
    }
  }
}

// The close box answers as Escape does: what changes nothing.
TEST_F(MessageBoxDialogTest, CloseBoxAnswersWhatChangesNothing) {
  const struct {
    UINT type;
    int result;
  } cases[] = {{MB_OK, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
  for (const auto& c : cases) {
    ModalScript script;
    // This is the command a click on the close box produces. A box with only Yes and No has no
    // Cancel, so there the answer is No.
    script.Then([&](CWnd* box) { box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.type), c.result) << c.type;
    EXPECT_TRUE(script.Done());
  }
}

TEST_F(MessageBoxDialogTest, LongTextWrapsAndStaysVisible) {
  CString text = "A message that goes on for quite a while, so that the box has to wrap it onto more than one "
                 "line rather than grow wider than a person's screen.\nAnd a second paragraph.";
  // Measured inside the script, because the window no longer exists once AfxMessageBox returns.
  RECT window{}, label{};
  std::vector<std::string> problems;
  ModalScript script;
  script.Then([&](CWnd* box) {
    box->GetWindowRect(&window);
    GetWindowRect(GetWindow(box->m_hWnd, GW_CHILD), &label);
    problems = LayoutProblems(box->m_hWnd);
    ClickButton(box, IDOK);
  });
  EXPECT_EQ(AfxMessageBox(text, MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_LT(RectWidth(window), 520);
  EXPECT_GT(RectHeight(label), 2 * 13);  // more than two lines of the 8-point font
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace

// ---- The program's own file and folder dialogs ----------------------------------------

namespace {

// A pattern has to cover the whole name, so "*.qnp" refuses "show.qnp.bak". "*.*" also takes a
// name without a dot, "?" stands for exactly one character, and an empty pattern list accepts
// everything.
TEST(FilePatterns, MatchWithoutCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool expect;
  } cases[] = {
      {"show.qnp", "*.qnp", true},     {"SHOW.QNP", "*.qnp", true},     {"show.qnp.bak", "*.qnp", false},
      {"page.bmp", "*.fnt;*.bmp", true}, {"mainpag_", "*PAG_", true},        {"x", "*.*", true},
      {"noext", "*", true},            {"a.txt", "?.txt", true},        {"ab.txt", "?.txt", false},
      {"a.txt", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFilePatterns(c.name, c.patterns), c.expect) << c.name << " " << c.patterns;
}

class StandardDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    m_previous = InstallStandardCommonDialogs();
    // The mixed case checks that the filter ignores case, "c.txt" is there to be filtered out, and
    // the dot file is there to stay unlisted.
    for (const char* f : {"a.smp", "B.SMP", "c.txt", ".hidden.smp"}) TempDir::WriteBytes(m_dir.File(f), {1});
    // The folder has to exist before the file inside it can be written.
    MakeDirectories(m_dir.File("sub"));
    TempDir::WriteBytes(m_dir.File("sub/inner.smp"), {2});
  }
  void TearDown() override {
    SetCommonDialogService(m_previous);
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  // An unchecked cast, valid only for the boxes that the standard dialog service opens.
  static CFileDialogBox* Box(CWnd* w) { return static_cast<CFileDialogBox*>(w); }
  // Acts on the row at this index in the current listing, so the caller must know what the folder
  // shows at that moment. LB_SETCURSEL sends no notification, which is why the double click is
  // reported to the box by hand.
  static void DoubleClick(CWnd* box, int index) {
    HWND list = ::GetDlgItem(box->m_hWnd, IDC_FILE_LIST);
    ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    box->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  }
  ICommonDialogService* m_previous = nullptr;
  TempDir m_dir;
  ScriptedMessageBox m_boxes;
};

TEST_F(StandardDialogsTest, SaveDialogBrowsesFiltersAndNames) {
  CFileDialog dialog(FALSE, "smp", nullptr, OFN_OVERWRITEPROMPT, "Sample files (*.smp)|*.smp|All Files (*.*)|*.*||");
  dialog.m_request.initialDir = m_dir.Path();
  std::vector<std::string> problems;
  ModalScript script;
  script.Then([&](CWnd* box) {
    EXPECT_EQ(box->GetWindowText(), "Save As");
    // The way up comes first, then folders, then files sorted without regard to case.
    // ".hidden.smp" fits the filter but is not listed.
    EXPECT_EQ(Box(box)->ListedEntries(), (std::vector<CString>{"[..]", "[sub]", "a.smp", "B.SMP"}));
    problems = LayoutProblems(box->m_hWnd);
    // Another type lists the other files.
    HWND types = ::GetDlgItem(box->m_hWnd, IDC_FILE_TYPE);
    ::SendMessage(types, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent either, so the change of type is sent explicitly.
    box->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    EXPECT_EQ(Box(box)->ListedEntries(), (std::vector<CString>{"[..]", "[sub]", "a.smp", "B.SMP", "c.txt"}));
    DoubleClick(box, 1);  // into "sub"
    EXPECT_EQ(Box(box)->Folder(), m_dir.File("sub"));
    EXPECT_EQ(ItemText(box, IDC_FILE_FOLDER), m_dir.File("sub"));
    // Choosing a file puts its name in the name box.
    HWND list = ::GetDlgItem(box->m_hWnd, IDC_FILE_LIST);
    ::SendMessage(list, LB_SETCURSEL, 1, 0);
    // In "sub" row 0 is the way up, so row 1 is "inner.smp".
    box->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(ItemText(box, IDC_FILE_NAME), "inner.smp");
    SetItemText(box, IDC_FILE_NAME, "fresh");
    ClickButton(box, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The typed name "fresh" replaces the chosen one, is resolved in the folder being shown and gets
  // the default extension.
  EXPECT_EQ(dialog.GetPathName(), m_dir.File("sub/fresh.smp"));
  // No file of that name exists, so OFN_OVERWRITEPROMPT has nothing to ask about.
  EXPECT_EQ(m_boxes.Count(), 0u);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(StandardDialogsTest, OpenDialogCancelAndFolderNames) {
  CFileDialog dialog(TRUE, "smp", nullptr, OFN_FILEMUSTEXIST, "Sample files (*.smp)|*.smp||");
  dialog.m_request.initialDir = m_dir.Path();
  ModalScript script;
  script.Then([&](CWnd* box) {
    EXPECT_EQ(box->GetWindowText(), "Open");
    SetItemText(box, IDC_FILE_NAME, "sub");  // a folder's name opens the folder
    // OK on a folder's name moves into it and leaves the box open, so the same step can go on
    // using it.
    ClickButton(box, IDOK);
    EXPECT_EQ(Box(box)->Folder(), m_dir.File("sub"));
    DoubleClick(box, 0);  // back up
    EXPECT_EQ(Box(box)->Folder(), m_dir.Path());
    ClickButton(box, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(StandardDialogsTest, FolderPickerChoosesAFolderInsideItsRoot) {
  CFolderDialog folder;
  folder.m_strRoot = m_dir.Path();
  folder.m_strPrompt = "Choose the log folder";
  ModalScript script;
  script.Then([&](CWnd* box) {
    EXPECT_EQ(ItemText(box, IDC_FILE_PROMPT), "Choose the log folder");
    EXPECT_EQ(Box(box)->ListedEntries(), (std::vector<CString>{"[sub]"}));  // no way above the root
    ::SendMessage(::GetDlgItem(box->m_hWnd, IDC_FILE_LIST), LB_SETCURSEL, 0, 0);
    // OK takes the selected row as the answer, without the folder being opened first.
    ClickButton(box, IDOK);
  });
  EXPECT_EQ(folder.DoBrowse(nullptr), 1);
  EXPECT_EQ(folder.m_strPath, m_dir.File("sub"));
}

}  // namespace
