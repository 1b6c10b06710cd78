/*
 * Tests the integer range checks, the combo box helpers that work by item data, and the folder
 * browser. The range checks are driven with plain strings, through edit controls and through the
 * OK button of a modal dialog. The folder tests first replace the common dialog service with one
 * that records the request and gives a set answer, then run the standard picker itself. Modal
 * dialogs are driven from the idle hook and message boxes are caught by ScriptedMessageBox, so
 * nothing waits for a person. Hook and service are program-wide, so what one test leaves there the
 * next one finds.
 */
#include <sys/stat.h>

#include <climits>
#include <functional>

#include "DialogHost.h"
#include "app/dialogs/DialogUtils.h"
#include "app/dialogs/DirDialog.h"
#include "platform/controls/Controls.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/framework/StandardDialogs.h"
#include "platform/window/Window.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"

namespace {

using DialogUtilsTest = DialogHostTest;

TEST(LeadingIntegerTest, ReadsWhatTheRangeChecksSee) {
  // Blanks and one sign may come before the digits, and reading stops at the first other
  // character, so "12abc" gives 12 but "- 5" gives 0. 4294967298 is 2^32 + 2 and must come back
  // whole, since 32 bits would turn it into 2. Numbers too large for 64 bits stop at the nearest
  // limit.
  const std::pair<const char*, long long> cases[] = {
      {"12", 12},
      {"12abc", 12},
      {"  \t-5", -5},
      {"+7", 7},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"007", 7},
      {"3 4", 3},
      {"-0", 0},
      {"4294967298", 4294967298LL},
      {"99999999999999999999", LLONG_MAX},
      {"-99999999999999999999", LLONG_MIN},
      {"-9223372036854775808", LLONG_MIN},
  };
  for (auto [text, value] : cases) EXPECT_EQ(ParseLeadingInteger(text), value) << text;
  EXPECT_EQ(ParseLeadingInteger(nullptr), 0);
}

// Runs the check on an edit holding text; true when the exchange went through.
bool CheckControl(HWND parentWnd, const char* text, BOOL storing, int low, int high) {
  HWND edit = CreateWindowEx(0, WC_EDIT, text, WS_CHILD, 0, 0, 50, 20, parentWnd, nullptr, nullptr, nullptr);
  // Storing means from the control to the data, as when OK is pressed; FALSE is the direction that
  // fills the controls.
  CDataExchange dx(CWnd::FromHandle(parentWnd), storing);
  bool ok = true;
  try {
    DDV_MinMaxIntControl(&dx, CWnd::FromHandle(edit), low, high);
  } catch (const CUserException&) {
    ok = false;
  }
  DestroyWindow(edit);
  return ok;
}

TEST_F(DialogUtilsTest, RangeChecksPromptOnlyWhenStoringAValueOutside) {
  struct Case {
    const char* text;
    BOOL storing;
    bool accepted;
  };
  // Both bounds belong to the range, so 2 and 255 pass while 1 and 256 do not. Empty text and
  // "xyz" read as 0, which is below 2, and are refused for that reason. The last two rows would
  // fail if they were stored, but nothing is checked while the controls are being filled.
  const Case cases[] = {
      {"1", TRUE, false},          {"2", TRUE, true}, {"255", TRUE, true},  {"256", TRUE, false},
      {"12abc", TRUE, true},       {"", TRUE, false}, {"xyz", TRUE, false}, {"  100", TRUE, true},
      {"4294967298", TRUE, false},  // not wrapped into the range as 2
      {"1", FALSE, true},          {"", FALSE, true},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the count starts from zero.
    ScriptedMessageBox boxes;
    EXPECT_EQ(CheckControl(parent, c.text, c.storing, 2, 255), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(boxes.Count(), 0u) << c.text;
    } else {
      ASSERT_EQ(boxes.Count(), 1u) << c.text;
      EXPECT_EQ(boxes.Last().text, "Please enter an integer between 2 and 255.");
      EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
  }
}

TEST_F(DialogUtilsTest, NegativeBoundsAreShownAsTyped) {
  ScriptedMessageBox boxes;
  CDataExchange dx(CWnd::FromHandle(parent), TRUE);
  // -11 is one below the range. In the last check "-10x" passes, because it reads as -10, the
  // lower bound itself.
  EXPECT_THROW(DDV_MinMaxIntString(&dx, "-11", -10, -1), CUserException);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Please enter an integer between -10 and -1.");
  EXPECT_NO_THROW(DDV_MinMaxIntString(&dx, "-10x", -10, -1));
}

// A dialog whose OK stores a retry count only when it is in range.
class RetryDialog : public CDialog {
 public:
  explicit RetryDialog(const DialogTemplate* t) : CDialog(t, nullptr) {}
  // The check throws when the value is out of range, so the line that sets m_stored is reached
  // only with a value that passed.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 1001, m_text);
    DDV_MinMaxIntString(dx, m_text, 0, 20);
    m_stored = m_text;
  }
  CString m_text = "3";
  CString m_stored;
};

TEST_F(DialogUtilsTest, AFailedCheckKeepsTheDialogOpenAndStoresNothing) {
  DialogTemplate t;
  t.caption = "Retries";
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 120;
  t.cy = 60;
  t.items = {{WC_EDIT, 1001, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 7, 7, 50, 12},
             {WC_BUTTON, IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 63, 39, 50, 14}};
  RetryDialog dialog(&t);
  ScriptedMessageBox boxes;
  int step = 0;
  bool stayedOpen = false;
  // The hook stays set and may run many times; step makes it act once. The first OK sends 21, one
  // above the limit, and has to leave the window open with one message box. The second sends 20,
  // the limit itself, and closes the dialog.
  SetModalIdleHook([&](CWnd* d) {
    if (step == 0) {
      ::SetWindowText(::GetDlgItem(d->m_hWnd, 1001), "21");
      d->SendMessage(WM_COMMAND, IDOK, 0);
      stayedOpen = ::IsWindow(d->m_hWnd) && boxes.Count() == 1;
      ::SetWindowText(::GetDlgItem(d->m_hWnd, 1001), "20");
      // Set before OK is sent, so a further idle call during the close does not start over.
      step = 1;
      d->SendMessage(WM_COMMAND, IDOK, 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The hook refers to locals of this test and must not outlive them.
  SetModalIdleHook(nullptr);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(dialog.m_stored, "20");
}

// Counts the item-data questions a combo box is asked.
int g_itemDataAsked = 0;
// The combo's own procedure, which still handles each message after the counting.
WNDPROC g_comboProc = nullptr;
LRESULT CountingComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CB_GETITEMDATA) ++g_itemDataAsked;
  return CallWindowProc(g_comboProc, hwnd, message, wParam, lParam);
}

TEST_F(DialogUtilsTest, CombosAreSelectedAndReadByItemData) {
  HWND combo = CreateControl(WC_COMBOBOX, CBS_DROPDOWNLIST, 10, 10, 120, 120);
  // The value 2 is there twice, to show that a search takes the first match.
  const std::pair<const char*, int> items[] = {{"one", 1}, {"two", 2}, {"three", 3}, {"two again", 2}};
  for (auto [text, data] : items) {
    LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
  }
  // Read before the procedure is replaced, because the counting one passes its messages on to it.
  g_comboProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(combo, GWLP_WNDPROC));
  SetWindowLongPtr(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingComboProc));
  // Reset after the combo is filled, so only questions from the helpers are counted.
  g_itemDataAsked = 0;
  EXPECT_EQ(GetComboSelItemData(combo), -1);
  EXPECT_EQ(g_itemDataAsked, 0) << "no item data is asked for without a selection";

  struct Case {
    int data;
    int index;     // the answer
    int selected;  // the selection afterwards
  };
  // The rows share one combo, so each starts from the selection the row before left. 3 selects
  // index 2; 5 is not found, so the answer is -1 and index 2 stays; 2 selects index 1 and not 3; 1
  // selects index 0; -1 is not found and index 0 stays.
  const Case cases[] = {{3, 2, 2}, {5, -1, 2}, {2, 1, 1}, {1, 0, 0}, {-1, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SelectComboItemByData(combo, c.data), c.index) << c.data;
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), c.selected) << c.data;
    EXPECT_EQ(GetComboSelItemData(combo), items[c.selected].second);
  }
  EXPECT_EQ(SelectComboItemByData(nullptr, 1), -1);
  EXPECT_EQ(GetComboSelItemData(nullptr), -1);
}

// A folder browser that records what it was asked and answers from a script.
class RecordingBrowser : public ICommonDialogService {
 public:
  // Puts itself in place for its own lifetime and restores the earlier service when destroyed, so
  // it has to be a local that is created before DoBrowse is called.
  RecordingBrowser() { m_previous = SetCommonDialogService(this); }
  ~RecordingBrowser() override { SetCommonDialogService(m_previous); }
  FileDialogResult ShowFileDialog(const FileDialogRequest&) override { return {}; }
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest& request) override {
    ++calls;
    // Kept as a copy, so a test can look at the request, and call its callback, after DoBrowse has
    // returned.
    asked = request;
    return answer;
  }
  int calls = 0;
  FolderDialogRequest asked;
  FolderDialogResult answer;

 private:
  ICommonDialogService* m_previous;
};

TEST_F(DialogUtilsTest, TheBrowserIsOpenedOnTheFolderWithoutItsTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Logs\\  ", "C:\\Logs"},
      {"/var/log/kestrune/", "/var/log/kestrune"},
      {"/var/log  ", "/var/log"},
      {"/", "/"},
      {"", ""},
  };
  for (auto [first, opened] : cases) {
    RecordingBrowser browser;
    CDirDialog dialog;
    dialog.m_strSelDir = first;
    EXPECT_EQ(dialog.DoBrowse(nullptr), 0) << "cancelled";
    EXPECT_EQ(browser.asked.initial, opened) << first;
  }
}

TEST_F(DialogUtilsTest, PromptTitleRootAndStatusReachTheBrowser) {
  TempDir root;
  RecordingBrowser browser;
  CDirDialog dialog;
  EXPECT_EQ(dialog.DoBrowse(CWnd::FromHandle(parent)), 0);
  // With no title set, the prompt falls back to "Open".
  EXPECT_EQ(browser.asked.prompt, "Open");
  EXPECT_EQ(browser.asked.owner, parent);
  EXPECT_FALSE(browser.asked.statusText);

  dialog.m_strTitle = "Packet log folder";
  dialog.m_strWindowTitle = "Choose";
  dialog.m_strInitRoot = root.Path();
  dialog.m_bStatus = true;
  // The answer lies below the root that was set; a folder outside it would be refused.
  browser.answer = {true, root.Path() + "/sub"};
  ASSERT_EQ(dialog.DoBrowse(nullptr), 1);
  EXPECT_EQ(dialog.m_strPath, root.Path() + "/sub");
  EXPECT_EQ(browser.asked.prompt, "Packet log folder");
  EXPECT_EQ(browser.asked.title, "Choose");
  EXPECT_EQ(browser.asked.root, root.Path());
  EXPECT_TRUE(browser.asked.statusText);
  ASSERT_TRUE(browser.asked.selChanged);
  // A marker value: the default callback must allow the folder and leave the status text as it
  // was.
  CString status = "x";
  EXPECT_TRUE(browser.asked.selChanged("/anything", &status)) << "every folder is allowed by default";
  EXPECT_EQ(status, "x");
}

TEST_F(DialogUtilsTest, FailuresLeaveThePathAlone) {
  TempDir root;
  struct Case {
    const char* what;
    CString root;
    FolderDialogResult answer;
    int calls;
  };
  // The last number is how often the browser is opened. A missing root fails before that, so it is
  // 0 there. The row "beside the root" adds an "x" to the root's own name, which a plain
  // comparison of the first characters would wrongly take for a folder inside it.
  const Case cases[] = {
      {"cancelled", "", {false, "/tmp"}, 1},
      {"no path", "", {true, ""}, 1},
      {"root missing", root.Path() + "/missing", {true, root.Path() + "/missing"}, 0},
      {"outside the root", root.Path(), {true, "/tmp"}, 1},
      {"beside the root", root.Path(), {true, root.Path() + "x"}, 1},
  };
  for (const Case& c : cases) {
    RecordingBrowser browser;
    browser.answer = c.answer;
    CDirDialog dialog;
    dialog.m_strPath = "unchanged";
    dialog.m_strInitRoot = c.root;
    EXPECT_EQ(dialog.DoBrowse(nullptr), 0) << c.what;
    EXPECT_EQ(dialog.m_strPath, "unchanged") << c.what;
    EXPECT_EQ(browser.calls, c.calls) << c.what;
  }
  SetCommonDialogService(nullptr);
  CDirDialog none;
  EXPECT_EQ(none.DoBrowse(nullptr), 0) << "no browser";
}

// Refuses folders named "Other" and says so on the status line.
class LogFolderDialog : public CDirDialog {
 public:
  bool SelChanged(const char* path, CString* statusText) override {
    // Each question is recorded, whether the folder is then refused or allowed.
    asked.push_back(path);
    const CString p = path;
    // The slash is part of the six characters, so "/Mother" is not refused.
    if (p.Right(6) == "/Other") {
      *statusText = "Not a log folder";
      return false;
    }
    *statusText = p;
    return true;
  }
  std::vector<CString> asked;
};

HWND ListOf(CWnd* d) {
  return ::GetDlgItem(d->m_hWnd, IDC_FILE_LIST);
}
// LB_SETCURSEL does not notify the dialog, so LBN_SELCHANGE is sent by hand, as a click in the
// list would do.
void SelectEntry(CWnd* d, const char* entry) {
  HWND list = ListOf(d);
  LRESULT i =
      ::SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

TEST_F(DialogUtilsTest, TheOwnerDecidesWhichFoldersOKMayChoose) {
  TempDir root;
  ::mkdir(root.File("Logs"), 0755);
  ::mkdir(root.File("Other"), 0755);
  // Returns the service that was in place, which is put back once the dialog has closed.
  ICommonDialogService* previous = InstallStandardCommonDialogs();
  LogFolderDialog dialog;
  dialog.m_strSelDir = root.Path() + "/";
  dialog.m_bStatus = true;
  dialog.m_strWindowTitle = "Log Folder";
  bool refused = false, allowed = false, enterIgnored = false;
  CString caption, refusedStatus;
  SetModalIdleHook([&](CWnd* d) {
    SetModalIdleHook(nullptr);
    caption = GetWindowTextString(d->m_hWnd);
    HWND ok = ::GetDlgItem(d->m_hWnd, IDOK);
    SelectEntry(d, "[Other]");
    refused = !::IsWindowEnabled(ok);
    refusedStatus = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_FILE_STATUS));
    // Sent straight to the dialog, a command is not stopped by the disabled button. The window
    // still being there afterwards shows that the dialog itself refuses it.
    d->SendMessage(WM_COMMAND, IDOK, 0);
    enterIgnored = ::IsWindow(d->m_hWnd);
    SelectEntry(d, "[Logs]");
    allowed = ::IsWindowEnabled(ok);
    // This time the folder is allowed, so OK closes the dialog and DoBrowse returns 1.
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoBrowse(nullptr), 1);
  SetCommonDialogService(previous);
  EXPECT_EQ(caption, "Log Folder");
  EXPECT_TRUE(refused);
  EXPECT_EQ(refusedStatus, "Not a log folder");
  EXPECT_TRUE(enterIgnored);
  EXPECT_TRUE(allowed);
  EXPECT_EQ(dialog.m_strPath, root.File("Logs"));
  ASSERT_FALSE(dialog.asked.empty());
  // The start folder was given with a trailing slash, but the question is asked without it.
  EXPECT_EQ(dialog.asked.front(), root.Path()) << "the folder shown at first is asked about";
}

}  // namespace
