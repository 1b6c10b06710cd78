// While a modal dialog, sheet or message box runs, every other window of the
// program is disabled, whatever it was opened from, and afterwards exactly
// those windows are enabled again and the owner is active; loops nest; and a
// loop started with a lock held is reported before it runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/base/HeldLocks.h"
#include "platform/base/ThreadAnnotations.h"
#include "platform/controls/Controls.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/PropertySheet.h"
#include "platform/window/ModalState.h"

namespace {

// Compares the enabled, active and focus state of a fixed set of windows during and after modal
// loops. The fixture builds a frame with a child view, an owned floating bar, an unrelated window
// and one already disabled. A modal call blocks, so tests queue ModalScript steps beforehand; a
// step runs inside the loop, takes a snapshot with Look and closes the window. The snapshots are
// judged by ExpectHeld, the state afterwards by ExpectGivenBack. Other tests use CModalState
// directly or record what the held-lock check reports.
constexpr UINT kPageTemplate = 9731;

// Builds a small dialog with an edit field, OK and Cancel. The edit field is a tab stop, so focus
// has a place to go inside the dialog, and Cancel gives the scripts a way to close it.
DialogTemplate Template(const char* caption) {
  DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 140;
  t.cy = 60;
  t.items.push_back(DialogItem(WC_EDIT, 100, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 8, 8, 124, 14));
  t.items.push_back(DialogItem(WC_BUTTON, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 36, 40, 14));
  t.items.push_back(DialogItem(WC_BUTTON, IDCANCEL, "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 76, 36, 40, 14));
  return t;
}

// What the other windows of the program looked like while a modal window was up.
struct Seen {
  // Apart from view, the fields start at the opposite of what ExpectHeld wants, so a snapshot that
  // was never taken fails.
  bool frame = true, view = true, floating = true, other = true, disabledBefore = true;
  bool modalEnabled = false, modalActive = false, focusInside = false, isModalWindow = false;
};

class ModalStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    DrainMessages();
    // Message boxes become framework dialogs, which lets a ModalScript drive them. The service
    // that was in use before is kept for TearDown.
    m_boxes = InstallDialogMessageBoxes();
    DialogTemplate page = Template("Page");
    // A page sits inside its sheet, so the popup style and caption of the template give way to a
    // child style.
    page.style = WS_CHILD | DS_CONTROL;
    AddDialogResource(MAKEINTRESOURCE(kPageTemplate), page);
    const LPCSTR cls = AfxRegisterWndClass(0);
    m_frame = CreateWindowEx(0, cls, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                             nullptr, nullptr, nullptr);
    m_view =
        CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, m_frame, nullptr, nullptr, nullptr);
    // A floating bar: a tool window the frame owns.
    m_floating = CreateWindowEx(WS_EX_TOOLWINDOW, cls, "Tools", WS_POPUP | WS_CAPTION | WS_VISIBLE, 620, 0,
                                120, 60, m_frame, nullptr, nullptr, nullptr);
    // A modeless window of the program's, and one that was disabled already.
    m_other = CreateWindowEx(0, cls, "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 620, 100, 120, 60, nullptr,
                             nullptr, nullptr, nullptr);
    m_disabled = CreateWindowEx(0, cls, "Disabled", WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_DISABLED, 620,
                                200, 120, 60, nullptr, nullptr, nullptr, nullptr);
    // Active frame and focused view are the starting state that ExpectGivenBack looks for after a
    // loop.
    SetActiveWindow(m_frame);
    SetFocus(m_view);
    DrainMessages();
  }
  void TearDown() override {
    // Destroying an owner also destroys the windows it owns, so each handle is tested first. The
    // view is not listed because it goes with the frame.
    for (HWND h : {m_disabled, m_other, m_floating, m_frame})
      if (IsWindow(h)) DestroyWindow(h);
    SetMessageBoxService(m_boxes);
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  // Has to be called from a script step, while the loop runs; after it the windows are enabled
  // again. Focus counts as inside when it is on the modal window itself or on one of its
  // descendants.
  Seen Look(CWnd* modal) const {
    Seen s;
    s.frame = IsWindowEnabled(m_frame) != FALSE;
    s.view = IsWindowEnabled(m_view) != FALSE;
    s.floating = IsWindowEnabled(m_floating) != FALSE;
    s.other = IsWindowEnabled(m_other) != FALSE;
    s.disabledBefore = IsWindowEnabled(m_disabled) != FALSE;
    s.modalEnabled = IsWindowEnabled(modal->m_hWnd) != FALSE;
    s.modalActive = GetActiveWindow() == modal->m_hWnd;
    const HWND focus = GetFocus();
    s.focusInside = focus == modal->m_hWnd || IsChild(modal->m_hWnd, focus);
    s.isModalWindow = GetModalWindow() == modal->m_hWnd;
    return s;
  }
  void ExpectHeld(const Seen& s, const char* what) const {
    EXPECT_FALSE(s.frame) << what;
    EXPECT_TRUE(s.view) << what << ": a child keeps its own state; its top-level window is what is disabled";
    EXPECT_FALSE(s.floating) << what;
    EXPECT_FALSE(s.other) << what;
    EXPECT_FALSE(s.disabledBefore) << what;
    EXPECT_TRUE(s.modalEnabled) << what;
    EXPECT_TRUE(s.modalActive) << what;
    EXPECT_TRUE(s.focusInside) << what;
    EXPECT_TRUE(s.isModalWindow) << what;
  }
  // Call it after the modal window has closed. Besides the enabled states it checks that
  // activation and focus returned and that no loop is left running.
  void ExpectGivenBack(const char* what) const {
    EXPECT_TRUE(IsWindowEnabled(m_frame)) << what;
    EXPECT_TRUE(IsWindowEnabled(m_floating)) << what;
    EXPECT_TRUE(IsWindowEnabled(m_other)) << what;
    EXPECT_FALSE(IsWindowEnabled(m_disabled)) << what << ": a window disabled before stays so";
    EXPECT_EQ(GetActiveWindow(), m_frame) << what;
    EXPECT_EQ(GetFocus(), m_view) << what << ": the keyboard is back with the control that had it";
    EXPECT_FALSE(IsModalLoopRunning()) << what;
  }

  IMessageBoxService* m_boxes = nullptr;
  HWND m_frame = nullptr, m_view = nullptr, m_floating = nullptr, m_other = nullptr, m_disabled = nullptr;
};

TEST_F(ModalStateTest, EveryModalWindowHoldsEveryOtherWindowOfTheProgramWhereverItIsOpenedFrom) {
  struct Case {
    const char* what;
    std::function<void()> open;  // runs the modal window; the script below closes it
  };
  DialogTemplate dialogTemplate = Template("Modal");
  Case cases[] = {
      {"a dialog opened from the view",
       [&] {
         CDialog d(&dialogTemplate, CWnd::FromHandle(m_view));
         d.DoModal();
       }},
      {"a dialog opened from the frame",
       [&] {
         CDialog d(&dialogTemplate, CWnd::FromHandle(m_frame));
         d.DoModal();
       }},
      {"a dialog with no parent",
       [&] {
         CDialog d(&dialogTemplate, nullptr);
         d.DoModal();
       }},
      {"a sheet opened from the view",
       [&] {
         CPropertyPage page(kPageTemplate);
         CPropertySheet sheet("Sheet", CWnd::FromHandle(m_view));
         sheet.AddPage(&page);
         sheet.DoModal();
       }},
      {"a message box for the view", [&] { MessageBox(m_view, "Question?", "Kestrune", MB_OKCANCEL); }},
      {"a message box for nobody", [&] { AfxMessageBox("Told"); }},
  };
  for (const Case& c : cases) {
    Seen seen;
    bool looked = false;
    {
      // The script has to be in place before the modal call, which does not return until a step
      // closes the window. The braces end the script before the results are judged.
      ModalScript script;
      script.Then([&](CWnd* modal) {
        // The snapshot comes before the cancel command, which starts to undo the state being
        // examined.
        seen = Look(modal);
        looked = true;
        modal->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      c.open();
    }
    // If no loop ran the step, seen would hold just its defaults; this stops the test with the
    // name of the case.
    ASSERT_TRUE(looked) << c.what;
    ExpectHeld(seen, c.what);
    ExpectGivenBack(c.what);
  }
}

TEST_F(ModalStateTest, ABoxOverADialogHoldsTheDialogAndGivesItBack) {
  DialogTemplate dialogTemplate = Template("Outer");
  CDialog outer(&dialogTemplate, CWnd::FromHandle(m_view));
  Seen inner, outerAfterBox;
  bool outerStillDisabledInside = false;
  ModalScript script;
  // MessageBox blocks inside this step, so the next step runs in the box's own loop while this one
  // is still waiting. The third runs once the box has closed and the outer dialog's loop goes on.
  script.Then([&](CWnd*) { MessageBox(outer.m_hWnd, "Sure?", "Kestrune", MB_OKCANCEL); });
  script.Then([&](CWnd* box) {
    inner = Look(box);
    // The box's owner is itself a modal window, and it has to be disabled like the others while
    // the box is up.
    outerStillDisabledInside = !IsWindowEnabled(outer.m_hWnd);
    box->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  script.Then([&](CWnd* modal) {
    outerAfterBox = Look(modal);
    modal->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  outer.DoModal();
  ExpectHeld(inner, "the box over the dialog");
  EXPECT_TRUE(outerStillDisabledInside);
  ExpectHeld(outerAfterBox, "the dialog after its box");
  ExpectGivenBack("the dialog");
}

TEST_F(ModalStateTest, ALoopOfTheHostsOwnWindowTakesTheActivationAndGivesItBack) {
  {
    // No window is passed, as for a dialog that is not one of the framework's. The owner is still
    // worked out from the view: its top-level window, the frame. Leaving the braces ends the state
    // and gives activation and focus back.
    CModalState state(nullptr, m_view, "a dialog of the host's own");
    EXPECT_EQ(state.Owner(), m_frame);
    EXPECT_NE(GetActiveWindow(), m_frame);
    const HWND focus = GetFocus();
    EXPECT_FALSE(focus == m_frame || IsChild(m_frame, focus));
  }
  ExpectGivenBack("a dialog of the host's own");
}

TEST_F(ModalStateTest, TheModalWindowsOwnPopUpsStayEnabled) {
  const LPCSTR cls = AfxRegisterWndClass(0);
  HWND modal = CreateWindowEx(0, cls, "Modal", WS_POPUP | WS_CAPTION, 100, 100, 200, 100, m_frame, nullptr,
                              nullptr, nullptr);
  // The list is owned by the modal window, while the floating bar is owned by the frame. That
  // difference decides which of them stays enabled below.
  HWND list = CreateWindowEx(0, cls, "", WS_POPUP, 100, 200, 100, 100, modal, nullptr, nullptr, nullptr);
  {
    CModalState state(modal, m_view, "a window");
    EXPECT_EQ(state.Owner(), m_frame);
    EXPECT_TRUE(IsWindowEnabled(modal));
    EXPECT_TRUE(IsWindowEnabled(list));
    EXPECT_FALSE(IsWindowEnabled(m_frame));
    EXPECT_FALSE(IsWindowEnabled(m_floating));
    // Enabled meanwhile by someone else: still given back once, harmlessly.
    EnableWindow(m_other, TRUE);
  }
  EXPECT_TRUE(IsWindowEnabled(m_frame));
  EXPECT_TRUE(IsWindowEnabled(m_other));
  EXPECT_FALSE(IsWindowEnabled(m_disabled));
  // The list goes too, as a window owned by this one.
  DestroyWindow(modal);
}

// The lock check of the loops themselves: what tests install to fail a case
// is replaced here by a recorder.
std::vector<std::string> g_reports;
// Keeps the report's text and returns, so the test can count reports instead of failing at the
// first.
void Record(const char* what, int) {
  g_reports.emplace_back(what);
}

TEST_F(ModalStateTest, ALoopStartedWithALockHeldIsReportedBeforeItRuns) {
  HeldLockHandler previous = SetHeldLockHandler(&Record);
  g_reports.clear();
  DialogTemplate dialogTemplate = Template("Held");
  Mutex transfers;
  {
    // Held across DoModal and released at the closing brace, so the first dialog runs with the
    // lock and the second without it.
    MutexLock guard(transfers);
    ModalScript script;
    script.Then([&](CWnd* modal) { modal->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    CDialog d(&dialogTemplate, CWnd::FromHandle(m_view));
    d.DoModal();
  }
  // Taken between the two dialogs, to tell a report made under the lock from one made after it.
  const size_t whileHeld = g_reports.size();
  {
    ModalScript script;
    script.Then([&](CWnd* modal) { modal->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    CDialog d(&dialogTemplate, CWnd::FromHandle(m_view));
    d.DoModal();
  }
  // Put back before the checks, because a failing ASSERT leaves the test at once and would leave
  // the recorder installed.
  SetHeldLockHandler(previous);
  ASSERT_EQ(whileHeld, 1u);
  // "Held" is the dialog's caption, so the report has to say which window was opened under the
  // lock.
  EXPECT_NE(g_reports[0].find("Held"), std::string::npos) << g_reports[0];
  EXPECT_EQ(g_reports.size(), 1u) << "nothing to report once the lock is given back";
}

}  // namespace
