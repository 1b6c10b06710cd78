// The toolbar's customise dialog driven from its idle loop, and the saved
// button layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

namespace {

// None of these may be 0, because Commands() uses 0 to stand for a separator.
constexpr int kNew = 100, kOpen = 101, kSave = 102, kCut = 103, kCopy = 104, kLocked = 105;

// The parent's side: the buttons it offers and its answers.
struct Parent {
  // Runs parallel to names: the same item number indexes both, and only the size of offered is
  // checked, so the two must stay equally long.
  std::vector<TBBUTTON> offered;
  std::vector<std::string> names;
  std::vector<UINT> heard;
  bool allowInsert = true;
  int lockedCommand = kLocked;
  std::function<void()> onReset;
} g_parent;

// Plays the application's side of the customise dialog. Its answers come from g_parent, which a
// test can alter before or while the dialog runs.
LRESULT CustomizeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
    const UINT code = nm->hdr.code;
    // These codes count downwards from TBN_FIRST, so TBN_CUSTHELP is the low end of the range and
    // TBN_GETBUTTONINFO the high end. Notifications outside it are not recorded.
    if (code >= TBN_CUSTHELP && code <= TBN_GETBUTTONINFO) g_parent.heard.push_back(code);
    switch (code) {
      case TBN_GETBUTTONINFO:
        // FALSE past the end tells the asker that there are no more buttons to offer.
        if (nm->iItem < 0 || nm->iItem >= static_cast<int>(g_parent.offered.size())) return FALSE;
        nm->tbButton = g_parent.offered[static_cast<size_t>(nm->iItem)];
        // Cuts a long name to the caller's buffer and still ends it with a zero.
        std::snprintf(nm->pszText, static_cast<size_t>(nm->cchText), "%s", g_parent.names[static_cast<size_t>(nm->iItem)].c_str());
        return TRUE;
      case TBN_QUERYINSERT:
        return g_parent.allowInsert;
      case TBN_QUERYDELETE:
        return nm->tbButton.idCommand != g_parent.lockedCommand;
      case TBN_RESET:
        if (g_parent.onReset) g_parent.onReset();
        return 1;
      default:
        return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TBBUTTON Button(int command, int image) {
  TBBUTTON tb;
  tb.idCommand = command;
  tb.iBitmap = image;
  tb.fsState = TBSTATE_ENABLED;
  tb.fsStyle = TBSTYLE_BUTTON;
  return tb;
}

// Leaves the command unset; Commands() recognises a separator by its style and not by its id.
TBBUTTON Separator() {
  TBBUTTON tb;
  tb.fsStyle = TBSTYLE_SEP;
  return tb;
}

// Reads the bar back as a list of command ids, with 0 for a separator, so a whole layout compares
// in one line.
std::vector<int> Commands(HWND toolbar) {
  std::vector<int> out;
  const int n = static_cast<int>(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON tb;
    SendMessage(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tb));
    out.push_back((tb.fsStyle & TBSTYLE_SEP) ? 0 : tb.idCommand);
  }
  return out;
}

// Filled by a test before it opens the dialog, and used up from the front by RunStep.
std::vector<std::function<void(HWND)>> g_steps;

// Runs as the dialog's idle hook, one step per call. TB_CUSTOMIZE does not return while the dialog
// is open, so an empty queue closes it and keeps a test from hanging.
void RunStep(HWND dialog) {
  if (g_steps.empty()) {
    SendMessage(dialog, WM_CLOSE, 0, 0);
    return;
  }
  // Copied and taken off the queue before it runs, so the step outlives the erase and a nested
  // call of the hook cannot run it twice.
  auto step = g_steps.front();
  g_steps.erase(g_steps.begin());
  step(dialog);
}

void Press(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// LB_SETCURSEL does not notify the parent window, so the LBN_SELCHANGE that a user's click would
// cause is sent by hand.
void Select(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}
int Count(HWND dialog, int id) { return static_cast<int>(SendMessage(GetDlgItem(dialog, id), LB_GETCOUNT, 0, 0)); }

class ToolbarCustomizeTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    WNDCLASS wc;
    wc.lpfnWndProc = CustomizeParentProc;
    wc.lpszClassName = "CustomizeParent";
    RegisterClass(&wc);
    host = CreateWindowEx(0, "CustomizeParent", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 200, nullptr,
                          nullptr, nullptr, nullptr);
    toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_ADJUSTABLE | TBSTYLE_FLAT, 0, 0, 500,
                             30, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(59392)), nullptr, nullptr);
    // The global outlives a test, so answers and recorded codes from the one before must be
    // dropped here.
    g_parent = Parent{};
    g_parent.offered = {Button(kNew, 0), Button(kOpen, 1), Button(kSave, 2), Button(kCut, 3), Button(kCopy, 4),
                        Button(kLocked, 5)};
    g_parent.names = {"New", "Open", "Save", "Cut", "Copy", "Locked"};
    // The bar starts as New, Open, separator, Locked, which leaves Save, Cut and Copy to be
    // offered.
    const TBBUTTON initial[] = {Button(kNew, 0), Button(kOpen, 1), Separator(), Button(kLocked, 5)};
    SendMessage(toolbar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(initial));
    g_steps.clear();
    SetToolbarCustomizeIdleHook(RunStep);
  }
  void TearDown() override {
    // Taken out before the windows go, so the hook does not remain set after the test.
    SetToolbarCustomizeIdleHook(nullptr);
    DestroyWindow(host);
    ControlTest::TearDown();
  }
  HWND host = nullptr;
  HWND toolbar = nullptr;
};

TEST_F(ToolbarCustomizeTest, ButtonsAreAddedRemovedAndMovedWithTheParentsConsent) {
  g_steps.push_back([&](HWND d) {
    EXPECT_EQ(d, ToolbarCustomizeWindow());
    // Available: the separator, then what the parent offers and the bar lacks.
    EXPECT_EQ(Count(d, IDC_TBCUST_AVAILABLE), 4);  // Separator, Save, Cut, Copy
    EXPECT_EQ(Count(d, IDC_TBCUST_CURRENT), 5);    // four buttons and the place at the end
    // Add "Cut" before "Open".
    Select(d, IDC_TBCUST_AVAILABLE, 2);
    // Index 2 of Separator, Save, Cut, Copy is Cut, and index 1 of the bar is Open. Adding inserts
    // in front of the selected place.
    Select(d, IDC_TBCUST_CURRENT, 1);
    Press(d, IDC_TBCUST_ADD);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kNew, kCut, kOpen, 0, kLocked}));
    EXPECT_EQ(Count(d, IDC_TBCUST_AVAILABLE), 3);
    // A separator stays available after it is added at the end.
    Select(d, IDC_TBCUST_AVAILABLE, 0);
    // The bar now has five buttons at 0 to 4, so 5 is the place at the end.
    Select(d, IDC_TBCUST_CURRENT, 5);
    Press(d, IDC_TBCUST_ADD);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kNew, kCut, kOpen, 0, kLocked, 0}));
    EXPECT_EQ(Count(d, IDC_TBCUST_AVAILABLE), 3);
    // The locked button cannot be removed; "New" can, and goes back in the parent's order.
    Select(d, IDC_TBCUST_CURRENT, 4);
    // Index 4 is Locked, for which the parent answers TBN_QUERYDELETE with FALSE. Pressing the
    // disabled button must leave all six entries.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_TBCUST_REMOVE)));
    Press(d, IDC_TBCUST_REMOVE);
    EXPECT_EQ(Commands(toolbar).size(), 6U);
    Select(d, IDC_TBCUST_CURRENT, 0);
    Press(d, IDC_TBCUST_REMOVE);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kCut, kOpen, 0, kLocked, 0}));
    EXPECT_EQ(Count(d, IDC_TBCUST_AVAILABLE), 4);
    // Move "Open" up.
    Select(d, IDC_TBCUST_CURRENT, 1);
    Press(d, IDC_TBCUST_UP);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kOpen, kCut, 0, kLocked, 0}));
    // No new Select is needed: the selection moved up with Open, so Down puts the same button
    // back.
    Press(d, IDC_TBCUST_DOWN);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kCut, kOpen, 0, kLocked, 0}));
    Press(d, IDC_TBCUST_HELP);
    Press(d, IDC_TBCUST_CLOSE);
  });
  // Returns only once the dialog has closed, so the checks below see the finished run.
  EXPECT_TRUE(SendMessage(toolbar, TB_CUSTOMIZE, 0, 0));
  EXPECT_TRUE(g_steps.empty());
  EXPECT_EQ(ToolbarCustomizeWindow(), nullptr);
  // The parent heard the dialog open and close, changes, and the help button.
  ASSERT_FALSE(g_parent.heard.empty());
  EXPECT_EQ(g_parent.heard.front(), TBN_BEGINADJUST);
  EXPECT_EQ(g_parent.heard.back(), TBN_ENDADJUST);
  auto heard = [](UINT code) { return std::count(g_parent.heard.begin(), g_parent.heard.end(), code); };
  // Two adds, one removal, one move up and one move down. The refused removal does not count.
  EXPECT_EQ(heard(TBN_TOOLBARCHANGE), 5);
  EXPECT_EQ(heard(TBN_CUSTHELP), 1);
  // A modal dialog disables its owner, which must be usable again afterwards.
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(ToolbarCustomizeTest, ResetAsksTheParentAndEscapeCloses) {
  // Empties and refills the bar from inside the notification, so the dialog has to read the
  // buttons again once the parent has answered.
  g_parent.onReset = [&] {
    while (SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(toolbar, TB_DELETEBUTTON, 0, 0);
    const TBBUTTON again[] = {Button(kSave, 2), Button(kCopy, 4)};
    SendMessage(toolbar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(again));
  };
  g_steps.push_back([&](HWND d) {
    Press(d, IDC_TBCUST_RESET);
    EXPECT_EQ(Commands(toolbar), (std::vector<int>{kSave, kCopy}));
    // Save, Copy and the place at the end.
    EXPECT_EQ(Count(d, IDC_TBCUST_CURRENT), 3);
    EXPECT_EQ(Count(d, IDC_TBCUST_AVAILABLE), 5);  // Separator, New, Open, Cut, Locked
    // Posted and not sent, so the key passes through the dialog's message loop instead of going
    // straight to the list box.
    PostMessage(GetDlgItem(d, IDC_TBCUST_AVAILABLE), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  SendMessage(toolbar, TB_CUSTOMIZE, 0, 0);
  EXPECT_EQ(ToolbarCustomizeWindow(), nullptr);
}

TEST_F(ToolbarCustomizeTest, ADoubleClickBesideTheButtonsOpensTheDialog) {
  int opened = 0;
  g_steps.push_back([&](HWND d) {
    ++opened;
    SendMessage(d, WM_CLOSE, 0, 0);
  });
  // x = 450 lies far to the right of the four buttons on the 500 pixel bar. The call returns after
  // the dialog has closed, so opened can be checked at once.
  SendMessage(toolbar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(450, 10));
  EXPECT_EQ(opened, 1);
  // On a button it is a click, and a bar that is not adjustable opens nothing.
  SendMessage(toolbar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 10));
  SendMessage(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(5, 10));
  SetWindowLong(toolbar, GWL_STYLE, GetWindowLong(toolbar, GWL_STYLE) & ~static_cast<LONG>(CCS_ADJUSTABLE));
  SendMessage(toolbar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(450, 10));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ToolbarCustomizeWindow(), nullptr);
}

// With TBN_QUERYINSERT refused, TB_CUSTOMIZE fails, yet the parent still hears TBN_ENDADJUST last.
TEST_F(ToolbarCustomizeTest, NoPlaceToInsertMeansNoDialog) {
  g_parent.allowInsert = false;
  EXPECT_FALSE(SendMessage(toolbar, TB_CUSTOMIZE, 0, 0));
  EXPECT_EQ(g_parent.heard.back(), TBN_ENDADJUST);
}

TEST_F(ToolbarCustomizeTest, TheLayoutIsSavedAndRestoredInItsOrder) {
  TempDir dir;
  // Points the registry store at the temporary folder for this test. The call with nullptr at the
  // end undoes it while dir still exists.
  RegSetStoreFolder(dir.Path());
  TBSAVEPARAMS params;
  params.hkr = HKEY_CURRENT_USER;
  params.pszSubKey = "Software\\Orvelion\\Kestrune\\Settings";
  params.pszValueName = "Kestrune-Bar59392";
  // Nothing saved: the buttons stay.
  EXPECT_FALSE(SendMessage(toolbar, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params)));
  EXPECT_EQ(Commands(toolbar), (std::vector<int>{kNew, kOpen, 0, kLocked}));
  // Rearranged and saved ...
  SendMessage(toolbar, TB_DELETEBUTTON, 0, 0);
  const TBBUTTON cut = Button(kCut, 3);
  // Cut takes the place of New at index 0, so the saved order differs from the initial one.
  SendMessage(toolbar, TB_INSERTBUTTON, 0, reinterpret_cast<LPARAM>(&cut));
  EXPECT_TRUE(SendMessage(toolbar, TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&params)));
  // ... the bar is loaded again as it was made, and restored.
  while (SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(toolbar, TB_DELETEBUTTON, 0, 0);
  const TBBUTTON initial[] = {Button(kNew, 0), Button(kOpen, 1), Separator(), Button(kLocked, 5)};
  SendMessage(toolbar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(initial));
  EXPECT_TRUE(SendMessage(toolbar, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params)));
  // Cut returns although the reloaded bar did not have it, and New, which was not saved, is gone.
  EXPECT_EQ(Commands(toolbar), (std::vector<int>{kCut, kOpen, 0, kLocked}));
  // A torn value changes nothing.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, params.pszSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE torn[5] = {1, 2, 3, 4, 5};
  // Replaces the good layout under the same key and value name, so the restore finds data it
  // cannot use. It must answer FALSE before it touches a button.
  RegSetValueEx(key, params.pszValueName, 0, REG_BINARY, torn, 5);
  RegCloseKey(key);
  EXPECT_FALSE(SendMessage(toolbar, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params)));
  EXPECT_EQ(Commands(toolbar), (std::vector<int>{kCut, kOpen, 0, kLocked}));
  RegSetStoreFolder(nullptr);
}

}  // namespace
