// A customizable toolbar's side of the customise dialog without a person:
// its arrangement kept in the profile across a restart, the answers to the
// dialog's questions, the names it offers, opening the dialog with buttons
// hidden for lack of room, and the reset to the buttons it was loaded with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

constexpr UINT kCustomizeBar = 7501;  // 501, 502, sep, 503, 504, 505
constexpr UINT kNamed = 501;     // "Open a file\nOpen"
constexpr UINT kStatusOnly = 502;  // "Save the file\n"
constexpr UINT kNoBreak = 503;   // "Print"

void AddCustomizeResources() {
  static bool added = false;
  if (added) return;
  added = true;
  AddToolbarResource(kCustomizeBar, 16, 15, {501, 502, 0, 503, 504, 505});
  AddBitmapResource(kCustomizeBar, bartest::ImageStrip(5, 16, 15));
  AddStringResources({{kNamed, "Open a file\nOpen"}, {kStatusOnly, "Save the file\n"}, {kNoBreak, "Print"}});
}

class ToolBarCustomizeTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    AddCustomizeResources();
    m_frame = new CFrameWnd;
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "customise", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
  }
  void TearDown() override {
    DestroyBar();
    if (m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
    ProfileTest::TearDown();
  }
  // A customizable bar as a program makes it: created, loaded, its saved
  // arrangement restored by EnableDocking, then docked.
  CKTToolBar* MakeBar(bool enableDockingFirst = true) {
    m_bar = std::make_unique<CKTToolBar>();
    m_bar->SetCustomizable(1);
    EXPECT_TRUE(m_bar->CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                                CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
    EXPECT_TRUE(m_bar->LoadToolBar(kCustomizeBar));
    if (!enableDockingFirst) m_frame->DockControlBar(m_bar.get(), AFX_IDW_DOCKBAR_TOP);
    m_bar->EnableDocking(CBRS_ALIGN_ANY);
    if (enableDockingFirst) m_frame->DockControlBar(m_bar.get(), AFX_IDW_DOCKBAR_TOP);
    m_frame->RecalcLayout();
    return m_bar.get();
  }
  void DestroyBar() {
    if (m_bar && m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar.reset();
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(m_bar->GetButtonCount()));
    for (int i = 0; i < m_bar->GetButtonCount(); ++i) ids.push_back(static_cast<int>(m_bar->GetItemID(i)));
    return ids;
  }
  // A notification as the dialog sends it: to the bar's parent, reflected to the bar.
  LRESULT Ask(UINT code, int item = 0, int command = 0, char* text = nullptr, int size = 0, TBBUTTON* out = nullptr) {
    NMTOOLBAR nm;
    nm.hdr.hwndFrom = m_bar->m_hWnd;
    nm.hdr.idFrom = AFX_IDW_TOOLBAR;
    nm.hdr.code = code;
    nm.iItem = item;
    nm.tbButton.idCommand = command;
    nm.pszText = text;
    nm.cchText = size;
    const LRESULT r =
        ::SendMessage(::GetParent(m_bar->m_hWnd), WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&nm));
    if (out) *out = nm.tbButton;
    m_lastLength = nm.cchText;
    return r;
  }

  CFrameWnd* m_frame = nullptr;
  std::unique_ptr<CKTToolBar> m_bar;
  int m_lastLength = 0;
};

TEST_F(ToolBarCustomizeTest, TheArrangementComesBackAfterARestart) {
  MakeBar();
  EXPECT_NE(m_bar->GetStyle() & CCS_ADJUSTABLE, 0U);
  // The user's changes: "Print" goes, the last button comes first.
  m_bar->DeleteButton(m_bar->CommandToIndex(kNoBreak));
  TBBUTTON last;
  m_bar->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(m_bar->GetButtonCount() - 1), reinterpret_cast<LPARAM>(&last));
  m_bar->DeleteButton(m_bar->GetButtonCount() - 1);
  m_bar->SendMessage(TB_INSERTBUTTON, 0, reinterpret_cast<LPARAM>(&last));
  const std::vector<int> arranged = Ids();
  EXPECT_EQ(arranged, (std::vector<int>{505, 501, 502, 0, 504}));
  DestroyBar();  // the program ends: the bar keeps its arrangement
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Orvelion\\Kestrune\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Kestrune-Bar59392", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_GT(size, 0U);
  RegCloseKey(key);
  // The next run loads the bar as built and gets the arrangement back.
  MakeBar();
  EXPECT_EQ(Ids(), arranged);
}

TEST_F(ToolBarCustomizeTest, ABarDockedBeforeEnableDockingLosesItsAdjustableStyles) {
  MakeBar(false);
  EXPECT_EQ(m_bar->GetStyle() & (CCS_ADJUSTABLE | TBSTYLE_ALTDRAG), 0U);
}

TEST_F(ToolBarCustomizeTest, WithoutARegistryKeyNothingIsKept) {
  m_profile.SetRegistryKey("");
  MakeBar();
  m_bar->DeleteButton(0);
  DestroyBar();
  MakeBar();
  EXPECT_EQ(Ids(), (std::vector<int>{501, 502, 0, 503, 504, 505}));
}

TEST_F(ToolBarCustomizeTest, AnswersTheDialogsQuestions) {
  MakeBar();
  m_bar->SendMessage(TB_HIDEBUTTON, 504, TRUE);  // hidden by its state
  const struct {
    UINT code;
    int command;
    LRESULT want;
  } cases[] = {
      {TBN_BEGINDRAG, 501, 1},  {TBN_ENDDRAG, 501, 1},     {TBN_QUERYINSERT, 501, TRUE},
      {TBN_QUERYDELETE, 501, TRUE},  // a visible button may go
      {TBN_QUERYDELETE, 504, FALSE},  // a button hidden by its state may not
      {TBN_QUERYDELETE, 0, TRUE},     // nor is a separator held back
  };
  for (const auto& c : cases) EXPECT_EQ(Ask(c.code, 0, c.command), c.want) << c.code << " " << c.command;
}

TEST_F(ToolBarCustomizeTest, OffersTheLoadedButtonsUnderTheirTooltipNames) {
  MakeBar();
  const struct {
    int item;
    int command;
    const char* name;
  } cases[] = {{0, 501, "Open"}, {1, 502, "Save the file"}, {2, 0, ""}, {3, 503, ""}, {4, 504, ""}};
  for (const auto& c : cases) {
    char text[64] = "unchanged";
    if (c.command == 0 || c.command >= 503) text[0] = '\0';
    TBBUTTON button;
    EXPECT_EQ(Ask(TBN_GETBUTTONINFO, c.item, 0, text, sizeof text, &button), TRUE) << c.item;
    EXPECT_EQ(button.idCommand, c.command) << c.item;
    EXPECT_STREQ(text, c.name) << c.item;
  }
  // A short buffer gets what fits, terminated.
  char small[4] = {};
  Ask(TBN_GETBUTTONINFO, 1, 0, small, sizeof small);
  EXPECT_STREQ(small, "Sav");
  EXPECT_EQ(m_lastLength, 3);
  // Past the list the dialog's list ends.
  EXPECT_EQ(Ask(TBN_GETBUTTONINFO, 6), FALSE);
}

TEST_F(ToolBarCustomizeTest, OpeningTheDialogShowsButtonsHiddenForLackOfRoomAndClosingSaves) {
  MakeBar();
  const int needed = m_bar->CalcFixedLayout(FALSE, TRUE).cx;
  m_bar->HideOverflowButtons(needed, needed / 2, TRUE);
  ASSERT_TRUE(m_bar->HasHiddenButtons());
  EXPECT_EQ(Ask(TBN_BEGINADJUST), 0);
  EXPECT_FALSE(m_bar->HasHiddenButtons());
  EXPECT_FALSE(m_bar->HasExpandButton());  // while the dialog is open
  CKTExpButton* expand = m_bar->GetExpandButton();
  ASSERT_NE(expand, nullptr);
  CRect at;
  expand->GetWindowRect(&at);
  m_bar->ScreenToClient(&at);
  CRect client;
  m_bar->GetClientRect(&client);
  EXPECT_GE(at.left, client.right);  // out of sight
  m_bar->DeleteButton(0);
  Ask(TBN_ENDADJUST);
  EXPECT_TRUE(m_bar->HasExpandButton());
  const std::vector<int> arranged = Ids();
  // Saved at the dialog's end: a bar that goes without WM_DESTROY's save still comes back so.
  m_bar->SetCustomizable(0);
  DestroyBar();
  MakeBar();
  EXPECT_EQ(Ids(), arranged);
}

TEST_F(ToolBarCustomizeTest, ResetAsksAndBringsBackTheButtonsVisibleAtLoad) {
  // Buttons set one by one, 504 hidden when the list of loaded buttons is taken.
  m_bar = std::make_unique<CKTToolBar>();
  m_bar->SetCustomizable(1);
  ASSERT_TRUE(m_bar->CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                              CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
  ASSERT_TRUE(m_bar->LoadBitmap(kCustomizeBar));
  const UINT ids[] = {501, 502, 0, 503, 504, 505};
  ASSERT_TRUE(m_bar->SetButtons(ids, 6));
  m_bar->SendMessage(TB_HIDEBUTTON, 504, TRUE);
  m_bar->SaveInitialButtons();
  m_bar->EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(m_bar.get(), AFX_IDW_DOCKBAR_TOP);
  // The user removed two buttons and moved one.
  m_bar->DeleteButton(0);
  m_bar->DeleteButton(0);
  ScriptedMessageBox boxes;
  boxes.Answer({IDNO, IDYES});
  EXPECT_EQ(Ask(TBN_RESET), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{0, 503, 504, 505}));  // No: nothing changes
  EXPECT_EQ(boxes.Last().text,
            CString("This will restore the toolbar to it's original state, do you wish to continue?"));
  EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Ask(TBN_RESET), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{501, 502, 0, 503, 505}));  // Yes: as loaded, without 504
  EXPECT_EQ(boxes.Count(), 2U);
}

TEST_F(ToolBarCustomizeTest, TheHelpButtonSaysThereIsNoHelp) {
  MakeBar();
  ScriptedMessageBox boxes;
  Ask(TBN_CUSTHELP);
  ASSERT_EQ(boxes.Count(), 1U);
  EXPECT_EQ(boxes.Last().text, CString("Help not implemented!"));
  EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_ICONINFORMATION));
}

}  // namespace
