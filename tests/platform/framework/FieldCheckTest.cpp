// What a number field can take, decided in one place: the edits that up-down
// controls read, refused by their label with the text and the range; OK
// keeps the dialog with the focus on the field; hidden, disabled and
// read-only fields are not the user's to mend.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowHost.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

constexpr UINT IDD_FIELDS = 4710;
constexpr int IDC_DELAY = 101, IDC_DELAY_SPIN = 102, IDC_CODE = 103, IDC_CODE_SPIN = 104, IDC_HIDDEN = 105,
              IDC_HIDDEN_SPIN = 106, IDC_OFF = 107, IDC_OFF_SPIN = 108;
// UDS_AUTOBUDDY pairs an up-down with the control just before it in the window order, and
// UDS_SETBUDDYINT makes it write its position into that edit.
constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The order of the items matters: label, edit, up-down. The up-down finds its edit as the item
// before it, and the edit's label is the static in front, so a control slipped in between would
// break a pair. In a caption "&" marks the access key and "&&" stands for a real ampersand.
void RegisterFieldsDialog() {
  DialogTemplate t;
  t.caption = "Timing";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 180;
  t.cy = 100;
  t.items = {
      DialogItem(WC_STATIC, -1, "Start &Delay:", SS_LEFT, 7, 9, 60, 8),
      DialogItem(WC_EDIT, IDC_DELAY, "", kEdit, 70, 7, 40, 12),
      DialogItem(UPDOWN_CLASS, IDC_DELAY_SPIN, "", kSpin, 0, 0, 10, 12),
      DialogItem(WC_STATIC, -1, "&Code && Mask", SS_LEFT, 7, 25, 60, 8),
      DialogItem(WC_EDIT, IDC_CODE, "", kEdit, 70, 23, 40, 12),
      DialogItem(UPDOWN_CLASS, IDC_CODE_SPIN, "", kSpin, 0, 0, 10, 12),
      DialogItem(WC_STATIC, -1, "Hidden", SS_LEFT, 7, 41, 60, 8),
      DialogItem(WC_EDIT, IDC_HIDDEN, "", kEdit, 70, 39, 40, 12),
      DialogItem(UPDOWN_CLASS, IDC_HIDDEN_SPIN, "", kSpin, 0, 0, 10, 12),
      DialogItem(WC_STATIC, -1, "Off", SS_LEFT, 7, 57, 60, 8),
      DialogItem(WC_EDIT, IDC_OFF, "", kEdit | WS_DISABLED, 70, 55, 40, 12),
      DialogItem(UPDOWN_CLASS, IDC_OFF_SPIN, "", kSpin, 0, 0, 10, 12),
      DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 80, 50, 14),
      DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 124, 80, 50, 14),
  };
  AddDialogResource(IDD_FIELDS, t);
}

class CFieldsDialog : public CDialog {
 public:
  CFieldsDialog() : CDialog(IDD_FIELDS) {}
  // Gives the up-downs their ranges, and the code field base 16, so its text is read and shown as
  // hex. The hidden and the disabled edit are both left holding "99", outside their range of 0 to
  // 9: the tests can only see a field accepted or OK go through if the check passes these two by.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_DELAY_SPIN), UDM_SETRANGE32, 0, 255);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_DELAY_SPIN), UDM_SETPOS32, 0, 10);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_CODE_SPIN), UDM_SETRANGE32, 1, 0xFFFF);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_CODE_SPIN), UDM_SETBASE, 16, 0);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_CODE_SPIN), UDM_SETPOS32, 0, 0x10);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_HIDDEN_SPIN), UDM_SETRANGE32, 0, 9);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HIDDEN), SW_HIDE);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_OFF_SPIN), UDM_SETRANGE32, 0, 9);
    ::SetWindowText(::GetDlgItem(m_hWnd, IDC_HIDDEN), "99");
    ::SetWindowText(::GetDlgItem(m_hWnd, IDC_OFF), "99");
    return TRUE;
  }
  // Counts how often OK gets as far as storing; a refused field must stop it before this handler
  // runs.
  void OnOK() override {
    ++m_stored;
    CDialog::OnOK();
  }
  int m_stored = 0;
};

class FieldCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    RegisterFieldsDialog();
    DrainMessages();
  }
  // Queued messages are dispatched before the temporary map is emptied, since handling them may
  // still create or use temporary CWnd objects.
  void TearDown() override {
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  ScriptedMessageBox m_boxes;
};

TEST_F(FieldCheckTest, EachFieldTakesItsRangeAndRefusesTheRestByName) {
  CFieldsDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  // The cases sit on both sides of each limit: 255 is taken and 256 refused; in hex, FFFF (65535)
  // is taken and 10000 (65536) refused. Others try surrounding blanks, a 0x prefix, empty text, an
  // exponent and a number too large for 32 bits. A message quotes the text as typed, with the
  // range in the field's own base.
  struct Case {
    int id;
    const char* text;
    const char* message;  // null: taken
  } cases[] = {
      {IDC_DELAY, "0", nullptr},
      {IDC_DELAY, "255", nullptr},
      {IDC_DELAY, " 7 ", nullptr},
      {IDC_DELAY, "-1", "Timing: the Start Delay \"-1\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_DELAY, "256", "Timing: the Start Delay \"256\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_DELAY, "300", "Timing: the Start Delay \"300\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_DELAY, "", "Timing: the Start Delay \"\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_DELAY, "1e2", "Timing: the Start Delay \"1e2\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_DELAY, "99999999999",
       "Timing: the Start Delay \"99999999999\" is not a number it can take (0 to 255). Nothing was changed."},
      {IDC_CODE, "1", nullptr},
      {IDC_CODE, "FFFF", nullptr},
      {IDC_CODE, "0x00ff", nullptr},
      {IDC_CODE, "0",
       "Timing: the Code & Mask \"0\" is not a number it can take (0x0001 to 0xFFFF). Nothing was changed."},
      {IDC_CODE, "10000",
       "Timing: the Code & Mask \"10000\" is not a number it can take (0x0001 to 0xFFFF). Nothing was changed."},
      {IDC_CODE, "G1",
       "Timing: the Code & Mask \"G1\" is not a number it can take (0x0001 to 0xFFFF). Nothing was changed."},
  };
  for (const Case& c : cases) {
    // Both fields go back to a text within their range, so a bad value from the case before cannot
    // cause this case's refusal. "10" suits either: ten in the delay field, sixteen in the code
    // field.
    SetItemText(&dialog, IDC_DELAY, "10");
    SetItemText(&dialog, IDC_CODE, "10");
    SetItemText(&dialog, c.id, c.text);
    // Earlier boxes are dropped so the count belongs to this case, and the focus is parked on OK
    // so that finding it on the field later proves the refusal moved it.
    m_boxes.Clear();
    ::SetFocus(::GetDlgItem(dialog.m_hWnd, IDOK));
    const BOOL taken = dialog.UpdateData(TRUE);
    EXPECT_EQ(taken != FALSE, c.message == nullptr) << c.text;
    if (c.message) {
      // This has to be an ASSERT: the next line reads the last box, which needs one to be there.
      ASSERT_EQ(m_boxes.Count(), 1u) << c.text;
      EXPECT_EQ(m_boxes.Last().text, CString(c.message));
      // The focus is left on the field, its text selected for typing over.
      EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, c.id)) << c.text;
    } else {
      EXPECT_EQ(m_boxes.Count(), 0u) << c.text;
    }
  }
  // The dialog object lives on the stack, so its window is destroyed before the object goes out of
  // scope.
  dialog.DestroyWindow();
}

TEST_F(FieldCheckTest, OkStoresNothingWhileAFieldHoldsWhatItCannotTake) {
  CFieldsDialog dialog;
  ModalScript script;
  // DoModal does not return until the dialog ends, so the step is queued beforehand and runs from
  // the modal loop's idle hook. The first click is refused and leaves the dialog open; the second,
  // with 200, ends it. Were it still open after that, the script would have no step left and would
  // fail the test.
  script.Then([&](CWnd* d) {
    SetItemText(d, IDC_DELAY, "300");
    ClickButton(d, IDOK);
    EXPECT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(dialog.m_stored, 0);
    EXPECT_EQ(ItemText(d, IDC_DELAY), "300");  // what was typed stays, to be mended
    SetItemText(d, IDC_DELAY, "200");
    ClickButton(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_stored, 1);
  // Still one box in all: the second OK raised none.
  EXPECT_EQ(m_boxes.Count(), 1u);
}

TEST_F(FieldCheckTest, ALabelIsTheStaticInFrontWithoutItsMarks) {
  CFieldsDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_FIELDS));
  // The access key mark and the closing colon are dropped, so "Start &Delay:" gives "Start Delay",
  // while the doubled ampersand of the next label comes out as a single one.
  EXPECT_EQ(FieldLabel(::GetDlgItem(dialog.m_hWnd, IDC_DELAY)), CString("Start Delay"));
  EXPECT_EQ(FieldLabel(::GetDlgItem(dialog.m_hWnd, IDC_CODE)), CString("Code & Mask"));
  // The OK button's nearest static belongs to the field in front of it, which takes the focus.
  EXPECT_EQ(FieldLabel(::GetDlgItem(dialog.m_hWnd, IDOK)), CString());
  dialog.DestroyWindow();
}

}  // namespace
