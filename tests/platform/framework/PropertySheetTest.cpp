// The sample program's "Options" sheet: pages made when first shown, Apply
// for modified pages only, OK for every shown page, and checks that keep the
// sheet on the failing page.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    RegisterSampleResources();
    m_sheet.AddPage(&m_general);
    m_sheet.AddPage(&m_display);
    m_general.m_doc = &m_doc;
    m_display.m_doc = &m_doc;
  }
  void TearDown() override {
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  static CPropertySheet* Sheet(CWnd* w) { return static_cast<CPropertySheet*>(w); }
  static bool ApplyEnabled(CWnd* sheet) {
    return ::IsWindowEnabled(::GetDlgItem(sheet->m_hWnd, static_cast<int>(ID_APPLY_NOW))) != FALSE;
  }
  // Chooses a tab the way a click on it does.
  static void ClickTab(CWnd* sheet, int index) {
    CWnd* tabs = Sheet(sheet)->GetTabControl();
    RECT r;
    ASSERT_TRUE(tabs->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    tabs->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  ScriptedMessageBox m_boxes;
  CSampleDoc m_doc;
  CGeneralPage m_general;
  CDisplayPage m_display;
  CPropertySheet m_sheet{"Options"};
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndApplyRunsOnlyOnModifiedPages) {
  ModalScript script;
  script.Then([&](CWnd* s) {
    EXPECT_NE(m_general.m_hWnd, nullptr);
    EXPECT_EQ(m_display.m_hWnd, nullptr);  // not shown yet
    EXPECT_EQ(s->GetWindowText(), "Options");
    EXPECT_EQ(s->SendMessage(PSM_GETTABCONTROL), reinterpret_cast<LRESULT>(Sheet(s)->GetTabControl()->m_hWnd));
    EXPECT_EQ(Sheet(s)->GetTabControl()->GetDlgCtrlID(), static_cast<int>(AFX_IDC_TAB_CONTROL));
    EXPECT_EQ(Sheet(s)->GetTabControl()->SendMessage(TCM_GETITEMCOUNT), 2);
    EXPECT_FALSE(ApplyEnabled(s));
    EXPECT_EQ(ItemText(&m_general, IDC_INTERVAL), "10");
    SetItemText(&m_general, IDC_INTERVAL, "25");  // EN_CHANGE marks the page modified
    EXPECT_TRUE(m_general.IsModified());
    EXPECT_TRUE(ApplyEnabled(s));
    ClickButton(s, static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(m_general.m_applied, 1);
    EXPECT_EQ(m_display.m_applied, 0);
    EXPECT_EQ(m_doc.m_interval, 25);
    EXPECT_FALSE(ApplyEnabled(s));
    // Apply again with nothing modified runs nothing.
    ClickButton(s, static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(m_general.m_applied, 1);
    ClickTab(s, 1);
  });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(Sheet(s)->GetActiveIndex(), 1);
    ASSERT_NE(m_display.m_hWnd, nullptr);
    EXPECT_TRUE(m_display.IsWindowVisible());
    EXPECT_FALSE(m_general.IsWindowVisible());
    ClickButton(&m_display, IDC_IMPERIAL);
    EXPECT_TRUE(m_display.IsModified());
    ClickButton(s, static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(m_display.m_applied, 1);
    EXPECT_EQ(m_general.m_applied, 1);
    EXPECT_EQ(m_doc.m_units, 1);
    ClickButton(s, IDOK);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDOK);
  // OK applies every page that was shown.
  EXPECT_EQ(m_general.m_applied, 2);
  EXPECT_EQ(m_display.m_applied, 2);
  EXPECT_TRUE(script.Done());
}

TEST_F(PropertySheetTest, TypedValuesSurviveSwitchingTabs) {
  ModalScript script;
  script.Then([&](CWnd* s) {
    SetItemText(&m_general, IDC_INTERVAL, "42");
    ClickTab(s, 1);
  });
  script.Then([&](CWnd* s) { ClickTab(s, 0); });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(ItemText(&m_general, IDC_INTERVAL), "42");
    ClickButton(s, IDCANCEL);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(m_general.m_applied, 0);
  EXPECT_EQ(m_display.m_applied, 0);
  EXPECT_EQ(m_doc.m_interval, 10);
}

// Return and Escape pressed while a page's drop-down list is open close the
// list, not the sheet; with the list closed they are the sheet's again.
TEST_F(PropertySheetTest, ReturnAndEscapeWithAListOpenAreTheLists) {
  ModalScript script;
  script.Then([&](CWnd* s) {
    struct Case {
      DWORD style;
      WPARAM key;
    };
    int id = 1200;
    for (const Case& c : {Case{CBS_DROPDOWNLIST, VK_RETURN}, Case{CBS_DROPDOWNLIST, VK_ESCAPE},
                          Case{CBS_DROPDOWN, VK_RETURN}, Case{CBS_DROPDOWN, VK_ESCAPE}}) {
      HWND combo = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | c.style, 10, 60, 100, 120,
                                  m_general.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr,
                                  nullptr);
      for (const char* t : {"COM1", "COM2", "COM3"}) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      ::SendMessage(combo, CB_SETCURSEL, 0, 0);
      ::SetFocus(combo);
      ::SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
      MSG key{};
      key.hwnd = ::GetFocus();
      key.message = WM_KEYDOWN;
      key.wParam = c.key;
      EXPECT_FALSE(Sheet(s)->PreTranslateMessage(&key)) << "the sheet leaves the key to the open list";
      ::SendMessage(key.hwnd, WM_KEYDOWN, c.key, 0);
      EXPECT_FALSE(::SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
      EXPECT_TRUE(IsWindowVisible(s->m_hWnd));
      ::DestroyWindow(combo);
    }
    // With no list open, Escape is the sheet's Cancel.
    MSG escape{};
    escape.hwnd = ::GetDlgItem(m_general.m_hWnd, IDC_INTERVAL);
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    ::SetFocus(escape.hwnd);
    EXPECT_TRUE(Sheet(s)->PreTranslateMessage(&escape));
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetTest, FailingCheckKeepsTheSheetOnThePage) {
  ModalScript script;
  script.Then([&](CWnd* s) {
    SetItemText(&m_general, IDC_INTERVAL, "0");
    ClickTab(s, 1);  // refused: the page cannot be left
  });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(Sheet(s)->GetActiveIndex(), 0);
    EXPECT_EQ(Sheet(s)->GetTabControl()->SendMessage(TCM_GETCURSEL), 0);
    EXPECT_EQ(m_display.m_hWnd, nullptr);
    EXPECT_EQ(m_boxes.Count(), 1u);
    ClickButton(s, IDOK);  // refused as well
  });
  script.Then([&](CWnd* s) {
    EXPECT_TRUE(IsWindowVisible(s->m_hWnd));
    EXPECT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_general.m_applied, 0);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(m_general.m_hWnd, IDC_INTERVAL));
    SetItemText(&m_general, IDC_INTERVAL, "60");
    ClickButton(s, IDOK);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDOK);
  ASSERT_EQ(m_boxes.Count(), 2u);
  EXPECT_EQ(m_boxes.Last().text, "Please enter an integer between 1 and 60.");
  EXPECT_EQ(m_doc.m_interval, 60);
  EXPECT_EQ(m_general.m_applied, 1);
  EXPECT_EQ(m_display.m_applied, 0);  // never shown
}

TEST_F(PropertySheetTest, LayoutHasNoOverlapsAndTextsFit) {
  std::vector<std::string> sheetProblems, generalProblems, displayProblems;
  ModalScript script;
  script.Then([&](CWnd* s) {
    sheetProblems = LayoutProblems(s->m_hWnd);
    generalProblems = LayoutProblems(m_general.m_hWnd);
    ClickTab(s, 1);
  });
  script.Then([&](CWnd* s) {
    displayProblems = LayoutProblems(m_display.m_hWnd);
    // The page lies inside the tab control, below its tabs.
    RECT tabs, page;
    Sheet(s)->GetTabControl()->GetWindowRect(&tabs);
    m_display.GetWindowRect(&page);
    RECT both;
    IntersectRect(&both, &tabs, &page);
    EXPECT_TRUE(EqualRect(&both, &page));
    ClickButton(s, IDCANCEL);
  });
  m_sheet.DoModal();
  // The pages sit over the tab control on purpose; everything else stands apart.
  std::vector<std::string> unexpected;
  for (const std::string& p : sheetProblems)
    if (p.find("overlap") == std::string::npos) unexpected.push_back(p);
  EXPECT_TRUE(unexpected.empty()) << ::testing::PrintToString(unexpected);
  EXPECT_TRUE(generalProblems.empty()) << ::testing::PrintToString(generalProblems);
  EXPECT_TRUE(displayProblems.empty()) << ::testing::PrintToString(displayProblems);
}

TEST_F(PropertySheetTest, SheetWithoutApplyHasNoApplyButton) {
  m_sheet.m_dwFlags |= PSH_NOAPPLYNOW;
  ModalScript script;
  script.Then([&](CWnd* s) {
    EXPECT_EQ(::GetDlgItem(s->m_hWnd, static_cast<int>(ID_APPLY_NOW)), nullptr);
    PressKey(::GetFocus(), VK_ESCAPE);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
}

}  // namespace
