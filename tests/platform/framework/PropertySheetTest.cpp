// The sample program's "Options" sheet: pages made when first shown, Apply
// for modified pages only, OK for every shown page, and checks that keep the
// sheet on the failing page.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr int IDC_PAGE_BUTTON = 1300;

// A page that gives its first control the keyboard when it is made, as most
// of the program's pages do, and counts the presses of a push button that a
// test may put on it.
class CFocusingDisplayPage : public CDisplayPage {
 public:
  int m_pressed = 0;

 protected:
  BOOL OnInitDialog() override {
    CDisplayPage::OnInitDialog();
    return TRUE;
  }
  void OnPageButton() { ++m_pressed; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFocusingDisplayPage, CDisplayPage)
  ON_BN_CLICKED(IDC_PAGE_BUTTON, &CFocusingDisplayPage::OnPageButton)
END_MESSAGE_MAP()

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
  CFocusingDisplayPage m_display;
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
    EXPECT_FALSE(Sheet(s)->WasApplied());
    ClickButton(s, static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(m_general.m_applied, 1);
    EXPECT_EQ(m_display.m_applied, 0);
    EXPECT_EQ(m_doc.m_interval, 25);
    EXPECT_TRUE(Sheet(s)->WasApplied());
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

// Keys as the keyboard sends them to the focus: the modifiers go down
// first, so that the sheet reads them with the key, and up after it.
void PressWith(std::initializer_list<int> modifiers, int vk) {
  POINT pt{};
  for (int m : modifiers) PostInputMessage(::GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(m), 1, pt, 0);
  PressKey(::GetFocus(), vk);
  for (int m : modifiers)
    PostInputMessage(::GetFocus(), WM_KEYUP, static_cast<WPARAM>(m), static_cast<LPARAM>(0xC0000001u), pt, 0);
}

// What has the focus, by its control id (the tab strip's is AFX_IDC_TAB_CONTROL).
int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }

constexpr int kTabs = static_cast<int>(AFX_IDC_TAB_CONTROL);
constexpr int kApply = static_cast<int>(ID_APPLY_NOW);

// Tab goes round the page's controls, the sheet's buttons (not a grey Apply)
// and the tab strip; Shift+Tab goes round the other way.
TEST_F(PropertySheetTest, TabGoesRoundThePageTheButtonsAndTheTabStrip) {
  const struct {
    bool modified;  // Apply is enabled
    bool back;
    std::vector<int> order;
  } cases[] = {
      {false, false, {IDC_INTERVAL, IDC_BEEP, IDOK, IDCANCEL, kTabs, IDC_INTERVAL}},
      {false, true, {IDC_INTERVAL, kTabs, IDCANCEL, IDOK, IDC_BEEP, IDC_INTERVAL}},
      {true, false, {IDC_INTERVAL, IDC_BEEP, IDOK, IDCANCEL, kApply, kTabs, IDC_INTERVAL}},
      {true, true, {IDC_INTERVAL, kTabs, kApply, IDCANCEL, IDOK, IDC_BEEP, IDC_INTERVAL}},
  };
  for (const auto& c : cases) {
    std::vector<int> seen;
    ModalScript script;
    script.Then([&](CWnd*) {
      if (c.modified) SetItemText(&m_general, IDC_INTERVAL, "20");
      ::SetFocus(::GetDlgItem(m_general.m_hWnd, IDC_INTERVAL));
      seen.push_back(FocusId());
      PressWith(c.back ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{}, VK_TAB);
    });
    for (size_t i = 1; i < c.order.size(); ++i)
      script.Then([&](CWnd*) {
        seen.push_back(FocusId());
        if (seen.size() < c.order.size())
          PressWith(c.back ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{}, VK_TAB);
        else
          PressKey(::GetFocus(), VK_ESCAPE);
      });
    EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, c.order) << "modified " << c.modified << ", back " << c.back;
  }
}

// Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
// Ctrl+Page Up to the previous one, round; the new page has the keyboard.
TEST_F(PropertySheetTest, CtrlTabAndCtrlPageKeysChangePages) {
  const struct {
    std::initializer_list<int> modifiers;
    int key;
    int page;
    int focus;
  } steps[] = {
      {{VK_CONTROL}, VK_TAB, 1, IDC_METRIC},
      {{VK_CONTROL}, VK_TAB, 0, IDC_INTERVAL},
      {{VK_CONTROL}, VK_NEXT, 1, IDC_METRIC},
      {{VK_CONTROL}, VK_NEXT, 0, IDC_INTERVAL},
      {{VK_CONTROL}, VK_PRIOR, 1, IDC_METRIC},
      {{VK_CONTROL, VK_SHIFT}, VK_TAB, 0, IDC_INTERVAL},
  };
  std::vector<std::pair<int, int>> seen;
  ModalScript script;
  script.Then([&](CWnd*) { PressWith(steps[0].modifiers, steps[0].key); });
  for (size_t i = 0; i < std::size(steps); ++i)
    script.Then([&, i](CWnd* s) {
      seen.emplace_back(Sheet(s)->GetActiveIndex(), FocusId());
      if (i + 1 < std::size(steps))
        PressWith(steps[i + 1].modifiers, steps[i + 1].key);
      else
        PressKey(::GetFocus(), VK_ESCAPE);
    });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].page) << "step " << i;
    EXPECT_EQ(seen[i].second, steps[i].focus) << "step " << i;
  }
}

// The tab strip with the keyboard frames its tab; Right and Left change
// pages and it keeps the keyboard; a click on a tab gives it the keyboard.
TEST_F(PropertySheetTest, TheTabStripTakesTheArrowsAndClicksGiveItTheKeyboard) {
  std::vector<std::pair<int, int>> seen;
  auto note = [&](CWnd* s) { seen.emplace_back(Sheet(s)->GetActiveIndex(), FocusId()); };
  ModalScript script;
  script.Then([&](CWnd*) { PressWith({VK_SHIFT}, VK_TAB); });  // from Interval back to the strip
  script.Then([&](CWnd*) { PressKey(::GetFocus(), VK_RIGHT); });
  script.Then([&](CWnd* s) {
    note(s);
    PressKey(::GetFocus(), VK_RIGHT);  // no page beyond the last
  });
  script.Then([&](CWnd* s) {
    note(s);
    PressKey(::GetFocus(), VK_LEFT);
  });
  script.Then([&](CWnd* s) {
    note(s);
    PressKey(::GetFocus(), VK_TAB);  // into the page
  });
  script.Then([&](CWnd* s) {
    note(s);
    ClickTab(s, 1);
  });
  script.Then([&](CWnd* s) {
    note(s);
    PressKey(::GetFocus(), VK_ESCAPE);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, kTabs}, {1, kTabs}, {0, kTabs}, {0, IDC_INTERVAL}, {1, kTabs}}));
}

// A mnemonic is looked for among the page's controls first, then among the
// sheet's buttons, which a grey one never answers; typed into an edit the
// letter is the edit's. Pressing Apply, by its letter or with the keyboard on
// it, leaves the keyboard on a live control.
TEST_F(PropertySheetTest, MnemonicsPressThePagesControlsThenTheSheetsButtons) {
  std::vector<int> focus;
  ModalScript script;
  script.Then([&](CWnd*) {
    ::SetFocus(::GetDlgItem(m_general.m_hWnd, IDC_BEEP));
    ::PostMessage(::GetFocus(), WM_SYSCHAR, 'a', 0);  // Apply is grey: nothing
  });
  script.Then([&](CWnd*) {
    EXPECT_EQ(m_general.m_applied, 0);
    ::PostMessage(::GetFocus(), WM_SYSCHAR, 'i', 0);  // the page's "&Interval" label
  });
  script.Then([&](CWnd*) {
    focus.push_back(FocusId());
    ::PostMessage(::GetFocus(), WM_CHAR, 'a', 0);  // typed into the interval
  });
  script.Then([&](CWnd*) {
    EXPECT_EQ(ItemText(&m_general, IDC_INTERVAL), "a");
    SetItemText(&m_general, IDC_INTERVAL, "30");
    ::PostMessage(::GetFocus(), WM_SYSCHAR, 'A', 0);  // Apply, now live
  });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(m_general.m_applied, 1);
    EXPECT_EQ(m_doc.m_interval, 30);
    focus.push_back(FocusId());  // the keyboard stayed in the interval
    SetItemText(&m_general, IDC_INTERVAL, "31");
    ::SetFocus(::GetDlgItem(s->m_hWnd, IDOK));
    ::PostMessage(::GetFocus(), WM_CHAR, 'a', 0);  // on a button a plain letter is a mnemonic
  });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(m_general.m_applied, 2);
    SetItemText(&m_general, IDC_INTERVAL, "32");
    ::SetFocus(::GetDlgItem(s->m_hWnd, kApply));
    PressKey(::GetFocus(), VK_SPACE);  // Apply greys itself out under the keyboard
  });
  script.Then([&](CWnd* s) {
    EXPECT_EQ(m_general.m_applied, 3);
    focus.push_back(FocusId());
    ClickTab(s, 1);
  });
  script.Then([&](CWnd*) {
    ::PostMessage(::GetFocus(), WM_SYSCHAR, 'i', 0);  // the Display page's "&Imperial"
  });
  script.Then([&](CWnd* s) {
    focus.push_back(FocusId());
    EXPECT_EQ(::SendMessage(::GetDlgItem(m_display.m_hWnd, IDC_IMPERIAL), BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickButton(s, IDCANCEL);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(focus, (std::vector<int>{IDC_INTERVAL, IDC_INTERVAL, IDOK, IDC_IMPERIAL}));
  EXPECT_EQ(m_doc.m_interval, 32);
}

// Apply takes the first letter of its word that none of the sheet's pages
// marks, so that its key and theirs each reach one control.
TEST(SheetApplyText, ApplyTakesALetterThePagesLeaveFree) {
  auto page = [](std::vector<const char*> texts) {
    DialogTemplate t;
    t.style = WS_CHILD;
    for (const char* text : texts) t.items.push_back(DialogItem(WC_BUTTON, 1, text, BS_PUSHBUTTON, 0, 0, 10, 8));
    return t;
  };
  const DialogTemplate plain = page({"&Beep", "Un&marked"});
  const DialogTemplate add = page({"&Add Range", "&Remove Range"});
  const DialogTemplate pass = page({"&Pass", "Ap&ply here"});
  const DialogTemplate rest = page({"&Lamp", "&Yes", "&A"});
  const DialogTemplate escaped = page({"Fish && Chips"});
  struct Case {
    std::vector<const DialogTemplate*> pages;
    const char* apply;
  };
  const Case cases[] = {
      {{&plain}, "&Apply"},        {{&escaped}, "&Apply"},          {{&plain, &add}, "A&pply"},
      {{&add, &pass}, "App&ly"},   {{&add, &pass, &rest}, "Apply"},  {{}, "&Apply"},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetApplyText(c.pages), CString(c.apply)) << c.apply;
}

// A key is marked by a button's or a label's text only: an edit that holds
// an ampersand, or a label that shows one as it is, takes no key.
TEST_F(PropertySheetTest, OnlyButtonsAndLabelsMarkKeys) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxWndClassName(), "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  struct Case {
    const char* cls;
    const char* text;
    DWORD style;
    int key;
  };
  const Case cases[] = {{WC_BUTTON, "&Go", BS_PUSHBUTTON, 'g'},       {WC_BUTTON, "&Group", BS_GROUPBOX, 'g'},
                        {WC_STATIC, "&Name", SS_LEFT, 'n'},           {WC_STATIC, "R&D", SS_LEFT | SS_NOPREFIX, -1},
                        {WC_EDIT, "R&D", ES_AUTOHSCROLL, -1},         {WC_BUTTON, "Fish && Chips", BS_PUSHBUTTON, -1}};
  for (const Case& c : cases) {
    HWND h = ::CreateWindowEx(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, 50, 12, parent.m_hWnd, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DlgControlMnemonic(h), c.key) << c.cls << " " << c.text;
    // The letter in an edit's text does not take the keyboard there.
    if (c.key < 0) EXPECT_FALSE(PressDlgMnemonic({h}, 'd')) << c.cls << " " << c.text;
    ::DestroyWindow(h);
  }
  parent.DestroyWindow();
}

// The arrows move among a page's radio buttons and choose the one they come
// to, passing by a label that lies inside the group.
TEST_F(PropertySheetTest, ArrowsChooseAmongThePagesRadioButtons) {
  std::vector<int> focus;
  ModalScript script;
  script.Then([&](CWnd* s) { ClickTab(s, 1); });
  script.Then([&](CWnd*) {
    HWND imperial = ::GetDlgItem(m_display.m_hWnd, IDC_IMPERIAL);
    ASSERT_NE(imperial, nullptr);
    HWND label = CreateWindowEx(0, WC_STATIC, "Units of length", WS_CHILD | WS_VISIBLE | SS_LEFT, 120, 20, 60, 12,
                                m_display.m_hWnd, nullptr, nullptr, nullptr);
    ::SetWindowPos(label, imperial, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(::GetWindow(imperial, GW_HWNDNEXT), label);
    PressKey(::GetFocus(), VK_TAB);  // from the strip into the page: Metric, the chosen one
  });
  for (int i = 0; i < 3; ++i)
    script.Then([&](CWnd*) {
      focus.push_back(FocusId());
      PressKey(::GetFocus(), VK_DOWN);
    });
  script.Then([&](CWnd* s) {
    focus.push_back(FocusId());
    EXPECT_EQ(::SendMessage(::GetDlgItem(m_display.m_hWnd, IDC_IMPERIAL), BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickButton(s, IDOK);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDOK);
  EXPECT_EQ(focus, (std::vector<int>{IDC_METRIC, IDC_IMPERIAL, IDC_METRIC, IDC_IMPERIAL}));
  EXPECT_EQ(m_doc.m_units, 1);
}

// Return presses the push button that has the keyboard, a page's as well as
// the sheet's; elsewhere it is OK.
TEST_F(PropertySheetTest, ReturnPressesTheFocusedButtonElseOk) {
  bool open = false;
  ModalScript script;
  script.Then([&](CWnd* s) { ClickTab(s, 1); });
  script.Then([&](CWnd*) {
    HWND button = CreateWindowEx(0, WC_BUTTON, "Test", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 50, 60,
                                 20, m_display.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PAGE_BUTTON)),
                                 nullptr, nullptr);
    ::SetFocus(button);
    PressKey(button, VK_RETURN);
  });
  script.Then([&](CWnd* s) {
    open = IsWindowVisible(s->m_hWnd) != FALSE;
    ::SetFocus(::GetDlgItem(m_display.m_hWnd, IDC_GRID));
    PressKey(::GetFocus(), VK_RETURN);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDOK);
  EXPECT_EQ(m_display.m_pressed, 1);
  EXPECT_TRUE(open) << "Return on the page's button left the sheet open";
}

// In a sheet the page's push buttons and the sheet's OK, Cancel and Apply
// share one default: the push button that has the keyboard wears the thick
// frame, OK wears it whenever the keyboard is on anything else (the page's
// check box, the tab strip). A default named with DM_SETDEFID takes OK's place.
TEST_F(PropertySheetTest, TheFocusedPushButtonOfPageOrSheetLooksLikeTheDefaultOne) {
  const struct {
    int focus;  // on the page, the sheet or the tab strip
    std::vector<int> framed;
  } steps[] = {
      {IDC_GRID, {IDOK}},    {IDC_PAGE_BUTTON, {IDC_PAGE_BUTTON}}, {kApply, {kApply}},
      {IDC_GRID, {IDOK}},    {IDCANCEL, {IDCANCEL}},               {IDC_PAGE_BUTTON, {IDC_PAGE_BUTTON}},
      {kTabs, {IDOK}},       {kApply, {kApply}},                   {IDOK, {IDOK}},
      {IDC_GRID, {IDOK}},
  };
  std::vector<std::vector<int>> seen, expected;
  std::vector<int> renamed;
  ModalScript script;
  script.Then([&](CWnd* s) { ClickTab(s, 1); });
  script.Then([&](CWnd* s) {
    CreateWindowEx(0, WC_BUTTON, "...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 50, 20, 20,
                   m_display.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PAGE_BUTTON)), nullptr, nullptr);
    // A change on the page enables Apply.
    s->SendMessage(PSM_CHANGED, reinterpret_cast<WPARAM>(m_display.m_hWnd));
  });
  for (const auto& step : steps) {
    expected.push_back(step.framed);
    script.Then([&](CWnd* s) {
      HWND target = step.focus == kTabs ? Sheet(s)->GetTabControl()->m_hWnd
                    : step.focus == IDC_GRID || step.focus == IDC_PAGE_BUTTON
                        ? ::GetDlgItem(m_display.m_hWnd, step.focus)
                        : ::GetDlgItem(s->m_hWnd, step.focus);
      ::SetFocus(target);
      seen.push_back(DefaultFramedButtons(s->m_hWnd));
    });
  }
  script.Then([&](CWnd* s) {
    s->SendMessage(DM_SETDEFID, IDCANCEL);
    renamed = DefaultFramedButtons(s->m_hWnd);
    PressKey(::GetFocus(), VK_RETURN);
  });
  EXPECT_EQ(m_sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(renamed, std::vector<int>{IDCANCEL});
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
