// The values dialog of the sample program: data exchange, failing checks
// that keep it open, the dialog keyboard and its layout.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "SampleApp.h"
#include "platform/controls/Controls.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    RegisterSampleResources();
    DrainMessages();
  }
  void TearDown() override {
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  ScriptedMessageBox m_boxes;
};

TEST_F(DialogTest, FieldsFillFromMembersAndStoreOnOk) {
  CValuesDialog dialog;
  dialog.m_count = 17;
  dialog.m_name = "Hall";
  dialog.m_enabled = 1;
  ModalScript script;
  script.Then([&](CWnd* d) {
    EXPECT_EQ(ItemText(d, IDC_COUNT), "17");
    EXPECT_EQ(ItemText(d, IDC_NAME), "Hall");
    EXPECT_EQ(::SendMessage(::GetDlgItem(d->m_hWnd, IDC_ENABLED), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The first tab stop has the focus.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(d->m_hWnd, IDC_COUNT));
    SetItemText(d, IDC_COUNT, "99");
    SetItemText(d, IDC_NAME, "Stage");
    ClickButton(d, IDC_ENABLED);  // an automatic check box toggles
    ClickButton(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_count, 99);
  EXPECT_EQ(dialog.m_name, "Stage");
  EXPECT_EQ(dialog.m_enabled, 0);
  EXPECT_EQ(m_boxes.Count(), 0u);
  EXPECT_FALSE(IsWindow(dialog.m_hWnd));
}

TEST_F(DialogTest, FailingCheckShowsItsMessageAndKeepsTheDialogOpen) {
  struct Case {
    const char* count;
    const char* name;
    const char* message;
    int focus;
  } cases[] = {
      {"150", "A", "Please enter an integer between 0 and 100.", IDC_COUNT},
      {"-1", "A", "Please enter an integer between 0 and 100.", IDC_COUNT},
      {"12x", "A", "Please enter an integer.", IDC_COUNT},
      {"", "A", "Please enter an integer.", IDC_COUNT},
      {"5", "A name far longer than twenty", "Please enter no more than 20 characters.", IDC_NAME},
  };
  for (const Case& c : cases) {
    m_boxes.Clear();
    CValuesDialog dialog;
    dialog.m_count = 3;
    dialog.m_name = "Old";
    bool stillOpen = false;
    HWND focused = nullptr;
    ModalScript script;
    script.Then([&](CWnd* d) {
      SetItemText(d, IDC_COUNT, c.count);
      SetItemText(d, IDC_NAME, c.name);
      ClickButton(d, IDOK);
    });
    script.Then([&](CWnd* d) {
      stillOpen = IsWindow(d->m_hWnd) && IsWindowVisible(d->m_hWnd);
      focused = ::GetFocus();
      EXPECT_EQ(focused, ::GetDlgItem(d->m_hWnd, c.focus)) << c.count;
      // The user puts it right.
      SetItemText(d, IDC_COUNT, "8");
      SetItemText(d, IDC_NAME, "Fixed");
      ClickButton(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.count;
    EXPECT_TRUE(stillOpen) << c.count;
    ASSERT_EQ(m_boxes.Count(), 1u) << c.count;
    EXPECT_EQ(m_boxes.Last().text, c.message);
    EXPECT_EQ(m_boxes.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(dialog.m_count, 8);
    EXPECT_EQ(dialog.m_name, "Fixed");
  }
}

TEST_F(DialogTest, CancelStoresNothingEvenWithBadFields) {
  CValuesDialog dialog;
  dialog.m_count = 4;
  ModalScript script;
  script.Then([&](CWnd* d) {
    SetItemText(d, IDC_COUNT, "1000");
    ClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_count, 4);
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(DialogTest, KeyboardMovesFocusAndPressesTheButtons) {
  struct Case {
    int key;
    int expectResult;
  } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
  for (const Case& c : cases) {
    CValuesDialog dialog;
    dialog.m_count = 1;
    std::vector<int> order;
    ModalScript script;
    script.Then([&](CWnd* d) {
      order.push_back(::GetDlgCtrlID(::GetFocus()));
      PressKey(::GetFocus(), VK_TAB);
    });
    for (int i = 0; i < 5; ++i)
      script.Then([&](CWnd*) {
        order.push_back(::GetDlgCtrlID(::GetFocus()));
        PressKey(::GetFocus(), VK_TAB);
      });
    script.Then([&](CWnd* d) {
      // Back on the count: type a new value and finish with the key.
      SetItemText(d, IDC_COUNT, "55");
      PressKey(::GetFocus(), c.key);
    });
    EXPECT_EQ(dialog.DoModal(), c.expectResult);
    EXPECT_EQ(order, (std::vector<int>{IDC_COUNT, IDC_NAME, IDC_ENABLED, IDOK, IDCANCEL, IDC_COUNT}));
    EXPECT_EQ(dialog.m_count, c.key == VK_RETURN ? 55 : 1);
  }
}

// A push button that has the keyboard wears the default button's thick
// frame; once the keyboard is on anything else, OK wears it again. A default
// changed meanwhile shows once no push button has the keyboard, and Return presses it.
TEST_F(DialogTest, TheFocusedPushButtonLooksLikeTheDefaultOne) {
  const struct {
    int focus;
    std::vector<int> framed;
  } steps[] = {
      {IDC_COUNT, {IDOK}},   {IDC_NAME, {IDOK}}, {IDCANCEL, {IDCANCEL}}, {IDC_ENABLED, {IDOK}},
      {IDCANCEL, {IDCANCEL}}, {IDOK, {IDOK}},     {IDCANCEL, {IDCANCEL}}, {IDC_COUNT, {IDOK}},
  };
  CValuesDialog dialog;
  std::vector<std::vector<int>> seen, expected;
  std::vector<int> afterSetDefId, whileButtonHasIt;
  ModalScript script;
  for (const auto& step : steps) {
    expected.push_back(step.framed);
    script.Then([&](CWnd* d) {
      ::SetFocus(::GetDlgItem(d->m_hWnd, step.focus));
      seen.push_back(DefaultFramedButtons(d->m_hWnd));
    });
  }
  script.Then([&](CWnd* d) {
    ::SetFocus(::GetDlgItem(d->m_hWnd, IDOK));
    static_cast<CDialog*>(d)->SetDefID(IDCANCEL);
    whileButtonHasIt = DefaultFramedButtons(d->m_hWnd);
    ::SetFocus(::GetDlgItem(d->m_hWnd, IDC_NAME));
    afterSetDefId = DefaultFramedButtons(d->m_hWnd);
    PressKey(::GetFocus(), VK_RETURN);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(whileButtonHasIt, std::vector<int>{IDOK}) << "OK keeps the frame while it has the keyboard";
  EXPECT_EQ(afterSetDefId, std::vector<int>{IDCANCEL});
}

TEST_F(DialogTest, MnemonicsGoToTheirControls) {
  CValuesDialog dialog;
  dialog.m_count = 1;
  std::vector<int> focus;
  ModalScript script;
  // Alt+N: the label "&Name:" gives the focus to the edit after it.
  script.Then([&](CWnd*) { ::PostMessage(::GetFocus(), WM_SYSCHAR, 'n', 0); });
  // A plain letter in an edit is the edit's; Alt+E ticks "&Enabled".
  script.Then([&](CWnd*) {
    focus.push_back(::GetDlgCtrlID(::GetFocus()));
    ::PostMessage(::GetFocus(), WM_CHAR, 'c', 0);
  });
  script.Then([&](CWnd*) {
    focus.push_back(::GetDlgCtrlID(::GetFocus()));
    ::PostMessage(::GetFocus(), WM_SYSCHAR, 'E', 0);
  });
  // On the check box, which takes no characters, a plain C goes to the count.
  script.Then([&](CWnd*) {
    focus.push_back(::GetDlgCtrlID(::GetFocus()));
    ::PostMessage(::GetFocus(), WM_CHAR, 'c', 0);
  });
  script.Then([&](CWnd* d) {
    focus.push_back(::GetDlgCtrlID(::GetFocus()));
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(focus, (std::vector<int>{IDC_NAME, IDC_NAME, IDC_ENABLED, IDC_COUNT}));
  EXPECT_EQ(dialog.m_enabled, 1);
}

// Alt with a letter is a mnemonic wherever the focus is, except in a control
// that takes the combination itself: from a multi-line edit Alt+E ticks
// "&Enabled", from a hot-key control it is the control's.
TEST_F(DialogTest, AltLetterIsAMnemonicUnlessTheFocusTakesTheCombination) {
  const struct {
    const char* cls;
    DWORD style;
    int ticks;  // 1: Alt+E ticked the check box
  } cases[] = {
      {WC_EDIT, ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP | WS_BORDER, 1},
      {WC_EDIT, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 1},
      {HOTKEY_CLASS, WS_TABSTOP, 0},
  };
  for (const auto& c : cases) {
    CValuesDialog dialog;
    ModalScript script;
    script.Then([&](CWnd* d) {
      HWND control = CreateWindowEx(0, c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 10, 150, 80, 30, d->m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(1200)), nullptr, nullptr);
      ::SetFocus(control);
      ::PostMessage(control, WM_SYSCHAR, 'e', 0);
    });
    script.Then([&](CWnd* d) { ClickButton(d, IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_enabled, c.ticks) << c.cls << " " << c.style;
  }
}

// Tab from the edit inside a drop-down combo box goes on from the combo box,
// both ways: the combo box is the dialog's first control here.
TEST_F(DialogTest, TabFromInsideAComboBoxGoesOnFromTheComboBox) {
  for (const bool back : {false, true}) {
    CValuesDialog dialog;
    bool onExpected = false;
    HWND next = nullptr;
    ModalScript script;
    script.Then([&](CWnd* d) {
      HWND combo = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 10, 150, 80,
                                  80, d->m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1200)), nullptr, nullptr);
      ::SetWindowPos(combo, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ::SetFocus(combo);
      ASSERT_TRUE(::IsChild(combo, ::GetFocus())) << "the combo box's edit has the focus";
      POINT pt{};
      if (back) PostInputMessage(::GetFocus(), WM_KEYDOWN, VK_SHIFT, 1, pt, 0);
      PressKey(::GetFocus(), VK_TAB);
      if (back) PostInputMessage(::GetFocus(), WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u), pt, 0);
    });
    script.Then([&](CWnd* d) {
      next = ::GetFocus();
      onExpected = next == ::GetDlgItem(d->m_hWnd, back ? IDCANCEL : IDC_COUNT);
      ClickButton(d, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(onExpected) << "back " << back << ": the focus is on control " << ::GetDlgCtrlID(next);
  }
}

TEST_F(DialogTest, LayoutHasNoOverlapsAndTextsFit) {
  CValuesDialog dialog;
  std::vector<std::string> problems;
  RECT window{};
  ModalScript script;
  script.Then([&](CWnd* d) {
    problems = LayoutProblems(d->m_hWnd);
    d->GetWindowRect(&window);
    ClickButton(d, IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // 186 x 95 dialog units in the 8-point dialog font, plus the frame.
  DialogBaseUnits base = GetDialogBaseUnitsOf("MS Sans Serif", 8);
  RECT client = DialogUnitsToPixels(RECT{0, 0, 186, 95}, base);
  EXPECT_GE(RectWidth(window), client.right);
  EXPECT_LE(RectWidth(window), client.right + 20);
  EXPECT_GE(RectHeight(window), client.bottom);
}

TEST_F(DialogTest, ModelessDialogFromATemplate) {
  CValuesDialog dialog;
  dialog.m_count = 12;
  ASSERT_TRUE(dialog.Create(IDD_VALUES));
  EXPECT_EQ(ItemText(&dialog, IDC_COUNT), "12");
  SetItemText(&dialog, IDC_COUNT, "13");
  EXPECT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_count, 13);
  SetItemText(&dialog, IDC_COUNT, "101");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, IDC_COUNT));
  // Filling the controls never fails, whatever the member holds.
  dialog.m_count = 500;
  EXPECT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(ItemText(&dialog, IDC_COUNT), "500");
  EXPECT_EQ(m_boxes.Count(), 1u);
  dialog.DestroyWindow();
}

TEST_F(DialogTest, MissingTemplateFails) {
  CDialog dialog(4999);
  EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
