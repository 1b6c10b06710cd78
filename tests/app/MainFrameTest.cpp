// The main frame as the program makes it: its bars and panes in their order,
// the progress control's place in the message pane, the timer, the packet
// hand-on from another thread, the editor commands and hot keys by the active
// view, the user toolbar and the layout kept across a restart.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "mainwindow/ViewDefault.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"

namespace {

class MainFrameTest : public AppTest {
 protected:
  CMainFrame* Frame() { return m_app->GetMainFrame(); }
  bool StartLite(bool keepTimer = false) {
    SetInt("Options", "Connection", kConnectionServerLite);
    return Start(keepTimer);
  }
};

struct CountingSink : CDevicePacketSink {
  void OnPacket(const BYTE*) override { ++count; }
  std::atomic<int> count{0};
};

// Records what an update handler sets.
class RecordingCmdUI : public CCmdUI {
 public:
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    enabled = on != FALSE;
  }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = -1;
};

RecordingCmdUI Update(CFrameWnd* frame, UINT id) {
  RecordingCmdUI ui(id);
  ui.DoUpdate(frame, TRUE);
  return ui;
}

TEST_F(MainFrameTest, TheBarsArePutUpInTheirOrderWithTheirButtons) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  struct Bar {
    UINT id;
    const char* caption;
    int buttons;
    UINT first;
  };
  const Bar bars[] = {{kMainToolBarId, "Main", 11, 57600},
                      {kPanelToolBarId, "Panel", 16, 32793},
                      {kUserToolBarId, "UB", 10, 32879},
                      {kControlsToolBarId, "Controls", 5, 32868}};
  RECT client{};
  frame->GetClientRect(&client);
  for (const Bar& b : bars) {
    auto* bar = dynamic_cast<CKTToolBar*>(frame->GetControlBar(b.id));
    ASSERT_NE(bar, nullptr) << b.caption;
    CString caption;
    bar->GetWindowText(caption);
    EXPECT_EQ(caption, b.caption);
    EXPECT_EQ(bar->GetButtonCount(), b.buttons) << b.caption;
    EXPECT_EQ(bar->GetItemID(0), b.first) << b.caption;
    EXPECT_TRUE(bar->IsVisible()) << b.caption;
    EXPECT_TRUE(bar->m_dwStyle & CBRS_ALIGN_TOP) << b.caption << " is docked along the top";
    RECT r{};
    bar->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_LT(r.top, 150) << b.caption << " is at the top of the window";
    EXPECT_LT(r.left, client.right / 2) << b.caption;
  }
  auto* project = dynamic_cast<CKTTabCtrlBar*>(frame->GetControlBar(kProjectBarId));
  ASSERT_EQ(project, frame->GetProjectBar());
  CString caption;
  project->GetWindowText(caption);
  EXPECT_EQ(caption, "Project");
  EXPECT_TRUE(project->m_dwStyle & CBRS_ALIGN_LEFT) << "the project bar docks on the left";
  EXPECT_EQ(CString(project->GetViewName(0)), "Files");
  CWnd* tree = project->GetView(0);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->IsKindOf(CMainFrame::GetProjectViewClass()));
  EXPECT_EQ(project->GetActiveView(), tree);
  EXPECT_EQ(frame->GetTabImages()->GetImageCount(), 1) << "the tab images are in use";
  EXPECT_EQ(frame->GetDataBar(), nullptr);
  EXPECT_EQ(frame->GetProgressCtrl(), nullptr) << "no progress control before the first tick";
}

TEST_F(MainFrameTest, TheStatusPanesAreTheLogoMessageProgressPositionAndLockKeys) {
  ASSERT_TRUE(StartLite());
  CKTStatusBar* bar = Frame()->GetStatusBar();
  const UINT ids[] = {kLogoPaneId, ID_SEPARATOR, 59143, 59144, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                      ID_INDICATOR_SCRL};
  ASSERT_EQ(bar->GetCount(), static_cast<int>(std::size(ids)));
  for (int i = 0; i < static_cast<int>(std::size(ids)); ++i) EXPECT_EQ(bar->GetItemID(i), ids[i]) << i;
  UINT id = 0, style = 0;
  int width = 0;
  bar->GetPaneInfo(0, id, style, width);
  CKTLabelPane* logo = Frame()->GetLogoPane();
  ASSERT_NE(logo->m_hWnd, nullptr);
  EXPECT_EQ(logo->GetLabelText(), "Orvelion");
  EXPECT_GT(logo->GetTextExtent().cx, 20);
  EXPECT_EQ(width, logo->GetTextExtent().cx + 2);
  EXPECT_TRUE(style & SBPS_POPOUT);
  // The logo window sits on the leftmost pane.
  RECT pane{}, window{};
  bar->GetItemRect(0, &pane);
  logo->GetWindowRect(&window);
  ::MapWindowPoints(nullptr, bar->m_hWnd, reinterpret_cast<POINT*>(&window), 2);
  EXPECT_GE(window.left, pane.left);
  EXPECT_LE(window.right, pane.right);
  // The panes the document writes.
  EXPECT_EQ(bar->CommandToIndex(ID_INDICATOR_PROGRESS), 2);
  EXPECT_EQ(bar->CommandToIndex(ID_INDICATOR_MOUSEPOS), 3);
}

TEST_F(MainFrameTest, TheProgressControlStaysInTheRightHalfOfTheMessagePaneWhenResized) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  ASSERT_EQ(frame->GetProgressCtrl(), nullptr);
  ::SendMessage(frame->m_hWnd, WM_TIMER, kMainFrameTimerId, 0);
  HWND progress = frame->GetProgressCtrl();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(progress), static_cast<int>(kProgressCtrlId));
  EXPECT_EQ(::GetParent(progress), frame->GetStatusBar()->m_hWnd);
  EXPECT_EQ(::SendMessage(progress, PBM_GETRANGE, FALSE, 0), 100);
  const SIZE sizes[] = {{800, 600}, {1200, 700}, {520, 400}, {300, 300}, {1000, 500}};
  for (const SIZE& s : sizes) {
    ::MoveWindow(frame->m_hWnd, 10, 10, s.cx, s.cy, TRUE);
    PumpFor(10);
    RECT pane{}, next{}, r{};
    frame->GetStatusBar()->GetItemRect(1, &pane);
    frame->GetStatusBar()->GetItemRect(2, &next);
    ::GetWindowRect(progress, &r);
    ::MapWindowPoints(nullptr, frame->GetStatusBar()->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, pane.left + (pane.right - pane.left) / 2) << s.cx;
    EXPECT_EQ(r.right, pane.right) << s.cx;
    EXPECT_EQ(r.top, pane.top + 1) << s.cx;
    EXPECT_EQ(r.bottom, pane.bottom - 1) << s.cx;
    EXPECT_LE(r.right, next.left) << "never in the progress text's pane, at width " << s.cx;
    EXPECT_EQ(CMainFrame::ProgressRect(pane).left, r.left);
  }
}

TEST_F(MainFrameTest, EveryTickRunsTheTimerWorkAndLaterTicksShowTheProgress) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  CKestruneDoc* doc = m_app->GetDocument();
  for (int tick = 1; tick <= 3; ++tick) {
    ::SendMessage(frame->m_hWnd, WM_TIMER, kMainFrameTimerId, 0);
    EXPECT_EQ(frame->GetTimerTicks(), tick);
  }
  HWND progress = frame->GetProgressCtrl();
  ASSERT_NE(progress, nullptr);
  // The timer work polls the idle transfer queue: the document shows 100.0% and hides the control.
  doc->SetProgress(250);
  frame->GetStatusBar()->SetPaneText(2, "");
  ::SendMessage(frame->m_hWnd, WM_TIMER, 7, 0);  // the id is not looked at
  EXPECT_EQ(frame->GetTimerTicks(), 4);
  EXPECT_EQ(frame->GetStatusBar()->GetPaneText(2), "100.0%");
  EXPECT_FALSE(::IsWindowVisible(progress));
}

TEST_F(MainFrameTest, APacketSentFromTheDispatchThreadIsHandedOnOnceWhileItWaits) {
  ASSERT_TRUE(StartLite());
  auto* sink = new CountingSink;
  m_app->SetSettingsController(sink);
  HWND frame = Frame()->m_hWnd;
  std::atomic<bool> done{false};
  std::atomic<int> seenWhenReturned{-1};
  std::thread sender([&] {
    ::SendMessage(frame, WM_COMMAND, MAKEWPARAM(ID_DISPATCH_PACKET, 0), 0);
    seenWhenReturned = sink->count.load();
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
  sender.join();
  EXPECT_EQ(seenWhenReturned.load(), 1) << "the hand-on ran before the send returned";
  // Another code, or a query for a handler, only routes.
  Frame()->OnCmdMsg(ID_DISPATCH_PACKET, 1, nullptr, nullptr);
  AFX_CMDHANDLERINFO info{};
  Frame()->OnCmdMsg(ID_DISPATCH_PACKET, CN_COMMAND, nullptr, &info);
  EXPECT_EQ(sink->count.load(), 1);
}

TEST_F(MainFrameTest, WithTheDeviceTreeActiveTheViewCommandsAreDisabled) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  auto* main = dynamic_cast<CViewDefault*>(frame->GetActiveView());
  ASSERT_NE(main, nullptr);
  const UINT viewCommands[] = {32863, 32864, 32865, 32868, 32869, 32870, 32871, 32872, 32873,
                               32858, 32859, 32860, 32861, 32855, 32853, 32854, 32839, 32840, 32841};
  // The main view active: the view modes are offered; whatever else is
  // offered has a handler in the main view (nothing enabled does nothing).
  for (UINT id : viewCommands) {
    RecordingCmdUI ui = Update(frame, id);
    AFX_CMDHANDLERINFO info{};
    if (id >= 32863 && id <= 32865) {
      EXPECT_TRUE(ui.enabled) << id;
    } else if (ui.enabled) {
      const bool handled = main->OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE ||
                           (id >= 32869 && id <= 32873 && id != 32872);
      EXPECT_TRUE(handled) << id << " is enabled with no one to carry it out";
    }
  }
  auto* tree = dynamic_cast<CView*>(frame->GetProjectBar()->GetView(0));
  ASSERT_NE(tree, nullptr);
  frame->SetActiveView(tree, FALSE);
  ASSERT_EQ(frame->GetMainView(), nullptr);
  for (UINT id : viewCommands) EXPECT_FALSE(Update(frame, id).enabled) << id;
  // Hot keys: the view modes still work, zoom and inserts do nothing.
  m_app->Options().SetViewIndex(1);
  ::SendMessage(frame->m_hWnd, WM_HOTKEY, 32865, 0);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 2);
  ::SendMessage(frame->m_hWnd, WM_HOTKEY, 32863, 0);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 0);
  // Editor commands from the "Controls" bar do nothing without the main view.
  ::SendMessage(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(32864, 0), 0);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 0);
  frame->SetActiveView(main, FALSE);
  ::SendMessage(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(32864, 0), 0);
  EXPECT_EQ(m_app->Options().GetViewIndex(), 1);
}

// An owned pop-up (the splash is one) never stays behind its frame: when the
// window manager raises the frame as it shows or activates it, the frame
// puts its caption-less owned windows back above itself, in their order.
TEST_F(MainFrameTest, OwnedPopupsGoBackAboveTheFrameWhenItIsActivatedOrShown) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  auto make = [&](DWORD style) {
    return ::CreateWindowEx(0, "STATIC", "", style | WS_VISIBLE, 10, 10, 40, 20, frame->m_hWnd, nullptr, nullptr,
                            nullptr);
  };
  HWND lower = make(WS_POPUP);
  HWND upper = make(WS_POPUP);
  HWND dialog = make(WS_POPUP | WS_CAPTION);
  HWND hidden = ::CreateWindowEx(0, "STATIC", "", WS_POPUP, 10, 10, 40, 20, frame->m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_TRUE(lower && upper && dialog && hidden);
  // The z position of each window, 0 at the top.
  auto rank = [&](HWND w) {
    int n = 0;
    for (HWND i = ::GetWindow(frame->m_hWnd, GW_HWNDFIRST); i; i = ::GetWindow(i, GW_HWNDNEXT), ++n)
      if (i == w) return n;
    return -1;
  };
  struct Case {
    const char* what;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"activated", [&] { ::SendMessage(frame->m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0); }},
      {"shown", [&] { ::SendMessage(frame->m_hWnd, WM_SHOWWINDOW, TRUE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SetWindowPos(frame->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_LT(rank(frame->m_hWnd), rank(lower));
    c.raise();
    EXPECT_LT(rank(lower), rank(frame->m_hWnd));
    EXPECT_LT(rank(upper), rank(lower)) << "they keep their order among themselves";
    EXPECT_GT(rank(dialog), rank(frame->m_hWnd)) << "a captioned window is left to the window manager";
    EXPECT_GT(rank(hidden), rank(frame->m_hWnd)) << "a hidden window stays where it is";
  }
  // An inactive frame changes nothing.
  ::SetWindowPos(frame->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessage(frame->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_LT(rank(frame->m_hWnd), rank(lower));
  for (HWND w : {lower, upper, dialog, hidden}) ::DestroyWindow(w);
}

TEST_F(MainFrameTest, ZoomAndSnapCheckMarksFollowTheSettings) {
  ASSERT_TRUE(StartLite());
  struct Case {
    float zoom;
    int grid;
    int checkedZoom;  // 0: none
    bool snap;
  };
  const Case cases[] = {{1.0f, 0, 32858, false}, {2.0f, 2, 32859, true}, {3.0f, 3, 32860, true},
                        {4.0f, 1, 32861, false}, {2.5f, 0, 0, false}};
  for (const Case& c : cases) {
    m_app->Options().SetZoom(c.zoom);
    m_app->Options().SetGridFlags(c.grid);
    for (UINT id = 32858; id <= 32861; ++id)
      EXPECT_EQ(Update(Frame(), id).checked, static_cast<int>(id) == c.checkedZoom ? 1 : 0) << c.zoom << " " << id;
    EXPECT_EQ(Update(Frame(), 32855).checked, c.snap ? 1 : 0) << c.grid;
  }
}

TEST_F(MainFrameTest, TheUserBarHoldsTenTextButtonsInOrder) {
  ASSERT_TRUE(StartLite());
  CTPUserBar* bar = Frame()->GetUserBar();
  ASSERT_EQ(bar->GetButtonCount(), 10);
  const char* texts[] = {"B 1 ", "B 2 ", "B 3 ", "B 4 ", "B 5 ", "B 6 ", "B 7 ", "B 8 ", "B 9 ", "B 10"};
  for (int i = 0; i < 10; ++i) {
    UINT id = 0, style = 0;
    int image = 0;
    bar->GetButtonInfo(i, id, style, image);
    EXPECT_EQ(id, 32879u + static_cast<UINT>(i));
    EXPECT_EQ(image, -1) << "no image";
    EXPECT_TRUE(style & kButtonShowsText);
    EXPECT_EQ(bar->GetButtonText(i), texts[i]);
    RECT r{};
    bar->GetItemRect(i, &r);
    EXPECT_GT(r.right - r.left, 16) << "the text has room: " << texts[i];
  }
}

TEST_F(MainFrameTest, AMissingToolbarResourceFailsTheFrameAndAMissingTabBitmapDoesNot) {
  ASSERT_TRUE(StartLite());
  struct Case {
    LPCSTR type;
    UINT name;
    bool created;
  };
  const Case cases[] = {{RT_TOOLBAR, IDR_MAIN_TOOLBAR, false},
                        {RT_TOOLBAR, IDR_PANEL_TOOLBAR, false},
                        {RT_TOOLBAR, IDR_CONTROLS_TOOLBAR, false},
                        {RT_BITMAP, IDB_PROJECT_TABS, true}};
  for (const Case& c : cases) {
    // Kept aside and put back afterwards.
    const std::vector<BYTE>* bytes = FindResourceBytes(c.type, MAKEINTRESOURCE(c.name));
    ASSERT_NE(bytes, nullptr) << c.name;
    const std::vector<BYTE> kept = *bytes;
    ASSERT_TRUE(RemoveResource(c.type, MAKEINTRESOURCE(c.name)));
    auto* frame = new CMainFrame;
    const BOOL made = frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr);
    EXPECT_EQ(made != FALSE, c.created) << c.name;
    if (made) {
      EXPECT_EQ(frame->GetTabImages()->GetSafeHandle(), nullptr);
      EXPECT_EQ(CString(frame->GetProjectBar()->GetViewName(0)), "Files") << "the tab is there without its image";
      frame->DestroyWindow();  // the frame deletes itself with its window
    }  // a frame whose window was not made has deleted itself already
    if (c.type == RT_TOOLBAR) {
      const WORD width = static_cast<WORD>(kept[2] | (kept[3] << 8));
      const WORD height = static_cast<WORD>(kept[4] | (kept[5] << 8));
      std::vector<WORD> ids;
      for (size_t at = 8; at + 1 < kept.size(); at += 2) ids.push_back(static_cast<WORD>(kept[at] | (kept[at + 1] << 8)));
      AddToolbarResource(MAKEINTRESOURCE(c.name), width, height, ids);
    } else {
      AddBitmapResource(MAKEINTRESOURCE(c.name), kept);
    }
  }
}

TEST_F(MainFrameTest, TheBarLayoutAndPlacementComeBackAfterARestart) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  ::MoveWindow(frame->m_hWnd, 30, 40, 900, 640, TRUE);
  frame->ShowControlBar(frame->GetPanelBar(), FALSE, FALSE);
  frame->RecalcLayout();
  Stop();
  std::vector<BYTE> placement;
  ASSERT_TRUE(m_profile.GetProfileBinary(kLayoutSection, kLayoutPlacement, placement));
  EXPECT_EQ(placement.size(), 48u);

  ASSERT_TRUE(StartLite());
  frame = Frame();
  EXPECT_FALSE(frame->GetPanelBar()->IsVisible()) << "the hidden bar stays hidden";
  EXPECT_TRUE(frame->GetMainBar()->IsVisible());
  RECT r{};
  ::GetWindowRect(frame->m_hWnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, 900);
  EXPECT_EQ(r.bottom - r.top, 640);
}

TEST_F(MainFrameTest, APlacementOffEveryScreenIsNotKept) {
  ASSERT_TRUE(StartLite());
  ::MoveWindow(Frame()->m_hWnd, 30000, 30000, 700, 500, TRUE);
  Stop();
  ASSERT_TRUE(StartLite());
  RECT r{};
  ::GetWindowRect(Frame()->m_hWnd, &r);
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT visible{};
  EXPECT_TRUE(::IntersectRect(&visible, &r, &screen)) << "the window is on the screen";
}

}  // namespace
