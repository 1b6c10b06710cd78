// The main frame's services: the timer work and its panes, the command that
// hands packets on, and the IR power choices in a combo box.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "AppFixture.h"
#include "app/dialogs/IRPowerTypeCombo.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/VersionInfo.h"
#include "platform/controls/Menu.h"
#include "platform/controls/Controls.h"

namespace {

class FrameTest : public AppTest {};

struct CountingSink : CDevicePacketSink {
  void OnPacket(const BYTE*) override { ++count; }
  int count = 0;
};

TEST_F(FrameTest, FirstTickMakesTheProgressControlAndLaterTicksShowProgress) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start(true));
  CMainFrame* frame = m_app->GetMainFrame();
  EXPECT_EQ(frame->GetProgressCtrl(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return frame->GetTimerTicks() >= 1; }, 2000));
  HWND progress = frame->GetProgressCtrl();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(::SendMessage(progress, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(::SendMessage(progress, PBM_GETRANGE, FALSE, 0), 100);
  CKestruneDoc* doc = m_app->GetDocument();
  CStatusBar* bar = frame->GetStatusBar();
  int pane = bar->CommandToIndex(ID_INDICATOR_PROGRESS);
  ASSERT_EQ(pane, 2);
  // The queue is idle: the next ticks show 100.0% and hide the control.
  int ticks = frame->GetTimerTicks();
  ASSERT_TRUE(PumpUntil([&] { return frame->GetTimerTicks() >= ticks + 2; }, 2000));
  EXPECT_EQ(bar->GetPaneText(pane), "100.0%");
  EXPECT_FALSE(IsWindowVisible(progress));
  // A transfer at 53.7% as the document shows it.
  doc->SetProgress(537);
  doc->ShowProgress();
  EXPECT_EQ(bar->GetPaneText(pane), "53.7%");
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(::SendMessage(progress, PBM_GETPOS, 0, 0), 53);
  doc->SetProgress(0);
  doc->ShowProgress();
  EXPECT_EQ(bar->GetPaneText(pane), "0.0%");
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(::SendMessage(progress, PBM_GETPOS, 0, 0), 0);
}

TEST_F(FrameTest, OnlyCommand1236WithCodeZeroHandsThePacketOn) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  auto* sink = new CountingSink;
  m_app->SetSettingsController(sink);
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(ID_DISPATCH_PACKET, 0), 0);
  EXPECT_EQ(sink->count, 1);
  // A menu or accelerator command reaches the routing as code 0 too; any other code does not hand on.
  m_app->GetMainFrame()->OnCmdMsg(ID_DISPATCH_PACKET, 1, nullptr, nullptr);
  ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(ID_DISPATCH_PACKET + 1, 0), 0);
  EXPECT_EQ(sink->count, 1);
}

TEST_F(FrameTest, IRPowerChoicesAreAppendedWithTheirValues) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  HWND combo = ::CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 120, 200,
                                m_app->GetMainFrame()->m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Existing"));
  FillIRPowerTypeCombo(combo);
  ASSERT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(::SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing is selected";
  const char* names[] = {"Existing", "Low", "High", "Super High"};
  for (int i = 0; i < 4; ++i) {
    char text[64] = {};
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, names[i]);
    if (i > 0) {
      EXPECT_EQ(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
    }
  }
  ::DestroyWindow(combo);
}

}  // namespace

namespace {

TEST_F(FrameTest, TheExitCommandClosesTheWindowAndSavesItsPlacement) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  ::MoveWindow(frame, 12, 34, 640, 480, TRUE);
  // Every time the settings file is replaced on the way out.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, RegGetStoreFolder().GetString(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  // What the File menu's Exit item sends.
  ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0), 0);
  EXPECT_FALSE(::IsWindow(frame));
  int replaced = 0;
  alignas(inotify_event) char events[16384];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::strcmp(event->name, "user.reg") == 0) ++replaced;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  // The placement and the state of every bar (dozens of values) reach the
  // file in one write: never a file with half a layout in it.
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
  MSG quit{};
  EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(Stop(), 0);
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  std::vector<BYTE> placement;
  ASSERT_TRUE(profile.GetProfileBinary(kLayoutSection, kLayoutPlacement, placement));
  ASSERT_EQ(placement.size(), 48u);
  WINDOWPLACEMENT wp{};
  CKTWindowPlacement::Unpack(placement.data(), &wp);
  EXPECT_EQ(wp.rcNormalPosition.left, 12);
  EXPECT_EQ(wp.rcNormalPosition.top, 34);
  EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 640);
}

}  // namespace

namespace {

// What a SIGTERM or SIGINT turns into: the program ends as its Exit command ends it.
TEST_F(FrameTest, TheQuitMessageClosesTheMainWindowAsExitDoes) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_KESTRUNE_QUIT, 0, 0));
  // The bars' own posted messages may come first; the quit closes the window when its turn comes.
  for (int i = 0; i < 50 && ::IsWindow(frame); ++i) ASSERT_TRUE(m_app->PumpMessage());
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_FALSE(m_app->PumpMessage()) << "the loop ends with the quit that follows";
}

}  // namespace

namespace {

TEST_F(FrameTest, HelpAboutShowsTheProgramsVersion) {
  SetInt("Options", "Connection", kConnectionServerLite);
  ASSERT_TRUE(Start());
  HWND frame = m_app->GetMainFrame()->m_hWnd;
  HMENU bar = GetMenu(frame);
  ASSERT_NE(bar, nullptr);
  const int last = GetMenuItemCount(bar) - 1;
  char title[32] = {};
  GetMenuString(bar, static_cast<UINT>(last), title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "&Help");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, last), 0), ID_APP_ABOUT);

  const CVersionInfo version;
  ASSERT_TRUE(version.IsValid()) << "the program carries its version";
  CString caption, text;
  HWND owner = nullptr;
  SetModalIdleHook([&](CWnd* d) {
    SetModalIdleHook(nullptr);
    caption = GetWindowTextString(d->m_hWnd);
    text = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_ABOUT_VERSION));
    owner = ::GetWindow(d->m_hWnd, GW_OWNER);
    d->SendMessage(WM_COMMAND, IDOK, 0);
  });
  ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, 0), 0);
  SetModalIdleHook(nullptr);
  EXPECT_EQ(caption, "About Kestrune");
  EXPECT_EQ(text, AboutVersionText(version));
  EXPECT_EQ(text.Left(8), "Version ");
  EXPECT_EQ(owner, frame);
}

}  // namespace
