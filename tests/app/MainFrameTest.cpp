// The main frame as the program makes it: its bars and panes in their order,
// the progress control's place in the message pane, the timer, the packet
// hand-on from another thread, the editor commands and hot keys by the active
// view, the user toolbar and the layout kept across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "app/dialogs/TPNew.h"
#include "mainwindow/PageEditMenu.h"
#include "mainwindow/ViewDefault.h"
#include "mainwindow/ViewDeviceTree.h"
#include "mainwindow/ViewDeviceTreeMenus.h"
#include "pageeditor/TPPageEd.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowHost.h"
#include "project/DeviceTypeName.h"
#include "resources/MainFrameResources.h"
#include "tests/mainwindow/DeviceTreeTestSupport.h"

namespace {

class MainFrameTest : public AppTest {
 protected:
  CMainFrame* Frame() { return m_app->GetMainFrame(); }
  bool StartLite(bool keepTimer = false) {
    SetInt("Options", "Connection", kConnectionServerLite);
    return Start(keepTimer);
  }
};

struct MainFrameCountingSink : CDevicePacketSink {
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
  auto* sink = new MainFrameCountingSink;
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
      // The "Controls" bar's commands are the frame's own (the pointer and
      // the empty button step the insert point on and do nothing else).
      const bool handled = main->OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE || (id >= 32868 && id <= 32873);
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

// The pointer (32868) and the empty button (32872) of the "Controls" bar are
// accepted by the frame: their update leaves the state they show, and each
// click puts the main view's insert point (10, 10) past the last insert and
// does nothing else.
TEST_F(MainFrameTest, ThePointerAndEmptyControlsButtonsKeepTheirStateAndStepTheInsertPoint) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  auto* main = dynamic_cast<CViewDefault*>(frame->GetActiveView());
  ASSERT_NE(main, nullptr);
  CKestruneDoc* doc = m_app->GetDocument();
  for (const UINT id : {32868U, 32872U}) {
    for (const BOOL shown : {TRUE, FALSE}) {
      RecordingCmdUI ui(id);
      ui.enabled = shown != FALSE;
      ui.DoUpdate(frame, TRUE);
      EXPECT_EQ(ui.enabled, shown != FALSE) << id << " keeps the state it shows";
      EXPECT_FALSE(ui.m_bEnableChanged) << id;
    }
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id << " has the frame's handler";
    const POINT before = main->GetLastInsertPoint();
    const bool modified = doc->IsModified() != FALSE;
    ::SendMessage(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(main->GetInsertPoint().x, before.x + 10) << id;
    EXPECT_EQ(main->GetInsertPoint().y, before.y + 10) << id;
    EXPECT_EQ(main->GetLastInsertPoint().x, before.x) << id << " inserted nothing";
    EXPECT_EQ(doc->IsModified() != FALSE, modified) << id << " changes nothing else";
  }
}

// The window's activation hot key (SC_HOTKEY) beeps once, high and short;
// other system commands do not.
TEST_F(MainFrameTest, TheActivationHotKeyBeepsOnce) {
  ASSERT_TRUE(StartLite());
  struct Beeps {
    std::vector<std::pair<DWORD, DWORD>> heard;
  } beeps;
  const BeepHandler previous = SetBeepHandler(
      [](DWORD frequency, DWORD duration, void* context) {
        static_cast<Beeps*>(context)->heard.emplace_back(frequency, duration);
      },
      &beeps);
  ::SendMessage(Frame()->m_hWnd, WM_SYSCOMMAND, SC_HOTKEY, 0);
  // Alt alone enters the menu bar with its first item lit, silently; the
  // Escape already waiting leaves the bar.
  ::PostMessage(Frame()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessage(Frame()->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
  SetBeepHandler(previous);
  ASSERT_EQ(beeps.heard.size(), 1U);
  EXPECT_EQ(beeps.heard[0], std::make_pair(DWORD{4000}, DWORD{20}));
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

TEST_F(MainFrameTest, ZoomGridAndSnapCheckMarksFollowTheSettings) {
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
    EXPECT_EQ(Update(Frame(), 32853).checked, (c.grid & 1) ? 1 : 0) << c.grid;  // View Grid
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
  // Each text stands in a box below the image place (the bar's image size, kept though the bar has no
  // images): from the button's top + image height + 5, as high as an image, centred across the button
  // from 3 pixels in on each side. The buttons hold that box; the bar has the other bars' margins.
  const SIZE image = bar->GetImageSizeMember();
  CRect userBar, mainBar;
  bar->GetWindowRect(&userBar);
  Frame()->GetMainBar()->GetWindowRect(&mainBar);
  RECT userItem{}, mainItem{};
  bar->GetItemRect(0, &userItem);
  Frame()->GetMainBar()->GetItemRect(0, &mainItem);
  const int boxTop = userItem.top + image.cy + 5, boxBottom = boxTop + image.cy;
  EXPECT_GE(userItem.bottom, boxBottom) << "the button holds the text box";
  EXPECT_EQ(userBar.Height() - (userItem.bottom - userItem.top), mainBar.Height() - (mainItem.bottom - mainItem.top))
      << "the user bar has the other bars' margins";
  ::RedrawWindow(bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // The picture is of the whole window: the client area starts after the gripper.
  const QImage picture = ComposeWindow(bar->m_hWnd);
  POINT origin{0, 0};
  ::ClientToScreen(bar->m_hWnd, &origin);
  origin.x -= userBar.left;
  origin.y -= userBar.top;
  const COLORREF face = bar->GetBackColor();
  int top = -1, bottom = -1, left = userItem.right, right = -1;
  for (int y = userItem.top; y < userItem.bottom; ++y)
    for (int x = userItem.left; x < userItem.right; ++x)
      if (PixelToColor(picture.pixel(origin.x + x, origin.y + y) & 0xFFFFFF) != face) {
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(top, 0) << "the text is drawn";
  EXPECT_GE(top, boxTop) << "text rows " << top << ".." << bottom << " below the image place";
  EXPECT_LT(bottom, boxBottom) << "text rows " << top << ".." << bottom << " in the box";
  // "B 1 " set in the middle of the box, its trailing blank included.
  CClientDC dc(bar);
  CFont* old = dc.SelectObject(CFont::FromHandle(bar->GetFont()));
  const int extent = dc.GetTextExtent(texts[0], 4).cx;
  dc.SelectObject(old);
  const int boxLeft = userItem.left + 3, boxWidth = userItem.right - userItem.left - 6;
  const int at = boxLeft + (boxWidth - extent) / 2;
  EXPECT_GE(left, at) << "text columns " << left << ".." << right << " set from " << at;
  EXPECT_LE(left, at + 2) << "text columns " << left << ".." << right << " set from " << at;
  EXPECT_LT(right, at + extent);
}

// A touch panel with a page, the page chosen in the device tree.
void AddPanelPageAndSelectIt(CKestruneApp* app) {
  CKestruneDoc* doc = app->GetDocument();
  auto* page = new CFFile;
  page->SetDevice(207, 3);
  page->SetName("PAGE0001PAG_");
  ASSERT_TRUE(CTPPageEd::InitNewPage(page));
  if (!doc->AddFile(page, true)) {
    delete page;
    FAIL() << "the page is not taken";
  }
  CSelObj selection;
  selection.SetDevice(207, 3);
  selection.SetKind(kSelDevice | kSelFlashFile);
  selection.SetName("PAGE0001PAG_");
  ASSERT_TRUE(doc->SetSelection(&selection));
  CWnd* tree = app->GetMainFrame()->GetProjectBar()->GetView(0);
  ASSERT_NE(tree, nullptr);
  ::SetFocus(tree->m_hWnd);
  PumpFor(50);
}

// The state the frame gives an item of its menu bar when its popup opens.
bool MenuItemGreyed(CFrameWnd* frame, UINT id) {
  HMENU bar = ::GetMenu(frame->m_hWnd);
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    HMENU popup = ::GetSubMenu(bar, i);
    if (!popup || ::GetMenuState(popup, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, FALSE));
    // Items of a submenu of the popup.
    for (int j = 0; j < ::GetMenuItemCount(popup); ++j)
      if (HMENU sub = ::GetSubMenu(popup, j))
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(j, FALSE));
    return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  }
  ADD_FAILURE() << id << " is not in the menu bar";
  return true;
}

// Page > Add Page is offered when a touch panel's page file is chosen in the
// device tree, also after the menu was opened while the tree was the active
// view (which greys every view command), and not for another device.
TEST_F(MainFrameTest, AddPageIsOfferedWithAPanelsPageChosenInTheTree) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  auto* main = dynamic_cast<CViewDefault*>(frame->GetActiveView());
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(MenuItemGreyed(frame, ID_NEW_PAGE)) << "nothing chosen";
  auto* tree = dynamic_cast<CView*>(frame->GetProjectBar()->GetView(0));
  ASSERT_NE(tree, nullptr);
  frame->SetActiveView(tree, FALSE);
  EXPECT_TRUE(MenuItemGreyed(frame, ID_NEW_PAGE)) << "the tree active";
  frame->SetActiveView(main, FALSE);
  AddPanelPageAndSelectIt(m_app.get());
  EXPECT_FALSE(MenuItemGreyed(frame, ID_NEW_PAGE));
  EXPECT_FALSE(MenuItemGreyed(frame, ID_INSERT_BUTTON)) << "and the other page commands";
  EXPECT_TRUE(Update(frame, ID_CONTROLS_PAGE).enabled) << "the Controls bar's Page button";
  // A dimmer chosen: no page to add.
  CSelObj dimmer;
  dimmer.SetDevice(80, 1);
  dimmer.SetKind(kSelDevice);
  ASSERT_TRUE(m_app->GetDocument()->SetSelection(&dimmer));
  EXPECT_TRUE(MenuItemGreyed(frame, ID_NEW_PAGE));
}

// "New Page" chosen in the New dialog with a panel's page chosen in the
// device tree: the page sheet opens and the confirmed page joins the panel.
TEST_F(MainFrameTest, NewPageOfTheNewDialogAddsAPageToThePanelChosenInTheTree) {
  ASSERT_TRUE(StartLite());
  AddPanelPageAndSelectIt(m_app.get());
  std::vector<CString> seen;
  HWND last = nullptr;
  SetModalIdleHook([&](CWnd* dialog) {
    if (!dialog || dialog->m_hWnd == last) return;
    last = dialog->m_hWnd;
    seen.push_back(GetWindowTextString(dialog->m_hWnd));
    if (seen.size() == 1) {
      HWND list = ::GetDlgItem(dialog->m_hWnd, IDC_NEW_LIST);
      const auto count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        ::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        LVITEM state{};
        state.stateMask = LVIS_SELECTED;
        state.state = item.lParam == CTPNew::kRowPage ? LVIS_SELECTED : 0;
        ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
      }
    }
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, IDOK)));
  });
  Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
  SetModalIdleHook(nullptr);
  ASSERT_EQ(seen.size(), 2u) << "the New dialog, then the page's sheet";
  EXPECT_EQ(seen[1], "Page Properties");
  CDeviceData* panel = m_app->GetDocument()->FindDevice(207, 3);
  ASSERT_NE(panel, nullptr);
  int index = -1;
  EXPECT_TRUE(panel->GetFlashFiles()->FindByName("PAGE0002PAG_", &index));
}

// Every command of the menu bar and of the toolbars has someone to carry it
// out in the command route.
TEST_F(MainFrameTest, EveryMenuAndToolbarCommandIsCarriedOut) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  AddPanelPageAndSelectIt(m_app.get());
  std::vector<UINT> ids;
  std::function<void(const std::vector<MenuTemplateItem>&)> walk = [&](const std::vector<MenuTemplateItem>& items) {
    for (const MenuTemplateItem& item : items) {
      if (item.flags & MF_POPUP)
        walk(item.items);
      else if (!(item.flags & MF_SEPARATOR) && item.id != 0)
        ids.push_back(item.id);
    }
  };
  const MenuTemplate* menu = FindMenuTemplate(MAKEINTRESOURCE(IDR_MAINFRAME_MENU));
  ASSERT_NE(menu, nullptr);
  walk(menu->items);
  for (UINT bar : {kMainToolBarId, kPanelToolBarId, kUserToolBarId, kControlsToolBarId}) {
    auto* toolbar = dynamic_cast<CKTToolBar*>(frame->GetControlBar(bar));
    ASSERT_NE(toolbar, nullptr) << bar;
    for (int i = 0; i < toolbar->GetButtonCount(); ++i) {
      UINT id = 0, style = 0;
      int image = 0;
      toolbar->GetButtonInfo(i, id, style, image);
      if (id != 0) ids.push_back(id);
    }
  }
  // Cut, Copy and Paste act on the grid or hex editor that has the keyboard,
  // and the tree has it here.
  const UINT elsewhere[] = {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
  for (UINT id : ids) {
    if (std::find(std::begin(elsewhere), std::end(elsewhere), id) != std::end(elsewhere)) continue;
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id << " has no one to carry it out";
  }
}

// The letters after '&' in the items of one popup, lower case ("&&" is a plain ampersand).
void CollectDuplicateMnemonics(const std::vector<MenuTemplateItem>& items, const std::string& path,
                               std::vector<std::string>* duplicates) {
  std::map<char, std::string> seen;
  for (const MenuTemplateItem& item : items) {
    const std::string text = item.text.GetString();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
      auto [at, fresh] = seen.emplace(letter, text);
      if (!fresh) {
        std::string both = path;
        both += ": '";
        both += at->second;
        both += "' and '";
        both += text;
        both += "'";
        duplicates->push_back(both);
      }
      break;
    }
    if (item.flags & MF_POPUP) {
      std::string sub = path;
      sub += " > ";
      sub += text;
      CollectDuplicateMnemonics(item.items, sub, duplicates);
    }
  }
}

// No two items of one menu share an access key, so that every key chooses one command.
TEST_F(MainFrameTest, NoMenuHasTwoItemsWithTheSameAccessKey) {
  ASSERT_TRUE(StartLite());
  // The views' menus are made when first shown.
  RegisterPageEditResources();
  RegisterDeviceTreeResources();
  const struct {
    const char* what;
    UINT id;
  } menus[] = {{"main menu", IDR_MAINFRAME_MENU},
               {"main view popup", IDR_VIEW_POPUP},
               {"device tree file menu", IDR_TREE_FILE_MENU},
               {"device tree device menu", IDR_TREE_DEVICE_MENU}};
  for (const auto& m : menus) {
    const MenuTemplate* menu = FindMenuTemplate(MAKEINTRESOURCE(m.id));
    ASSERT_NE(menu, nullptr) << m.what;
    std::vector<std::string> duplicates;
    CollectDuplicateMnemonics(menu->items, m.what, &duplicates);
    for (const std::string& d : duplicates) ADD_FAILURE() << d;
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

// ---- The device tree's context menus, as the menu loop shows them ----------------------------

// One entry of a shown menu: its command and whether it is greyed.
struct ShownEntry {
  UINT id;
  bool grey;
  bool operator==(const ShownEntry& o) const { return id == o.id && grey == o.grey; }
};
void PrintTo(const ShownEntry& e, std::ostream* os) {
  *os << e.id << (e.grey ? " greyed" : "");
}

std::vector<ShownEntry> g_shownMenu;
WNDPROC g_frameProc = nullptr;
WNDPROC g_treeProc = nullptr;

// Takes the menu as its owner leaves it after the command update, then ends it.
LRESULT RecordShownMenu(WNDPROC previous, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ::CallWindowProc(previous, hwnd, message, wParam, lParam);
  if (message == WM_INITMENUPOPUP) {
    auto* popup = reinterpret_cast<HMENU>(wParam);
    g_shownMenu.clear();
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i) {
      const UINT id = ::GetMenuItemID(popup, i);
      if (id == 0) continue;
      g_shownMenu.push_back(
          {id, (::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
    }
    ::PostMessage(hwnd, WM_CANCELMODE, 0, 0);
  }
  return result;
}
LRESULT FrameMenuProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return RecordShownMenu(g_frameProc, h, m, w, l);
}
LRESULT TreeMenuProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return RecordShownMenu(g_treeProc, h, m, w, l);
}

HTREEITEM FindTreeItem(CTreeCtrl& tree, HTREEITEM from, const CString& text) {
  for (HTREEITEM i = from; i; i = tree.GetNextSiblingItem(i)) {
    if (tree.GetItemText(i) == text) return i;
    tree.Expand(i, TVE_EXPAND);
    if (HTREEITEM found = FindTreeItem(tree, tree.GetChildItem(i), text)) return found;
  }
  return nullptr;
}

// Every entry of the tree's menus for each kind of item, as the user sees it
// once the owner's command update has run: what the item greys stays greyed.
TEST_F(MainFrameTest, TheDeviceTreesMenusShowWhatEachItemOffers) {
  ASSERT_TRUE(StartLite());
  CMainFrame* frame = Frame();
  auto* tree = dynamic_cast<CViewDeviceTree*>(frame->GetProjectBar()->GetView(0));
  ASSERT_NE(tree, nullptr);
  CKestruneDoc* doc = m_app->GetDocument();
  g_frameProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameMenuProc)));
  g_treeProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(tree->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeMenuProc)));
  auto rightClick = [&](const CString& text) {
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    HTREEITEM item = FindTreeItem(ctrl, ctrl.GetRootItem(), text);
    EXPECT_NE(item, nullptr) << text.GetString();
    if (!item) return;
    ctrl.EnsureVisible(item);
    CRect r;
    ctrl.GetItemRect(item, &r, TRUE);
    POINT p{r.left + 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(tree->m_hWnd, &p);
    NoteCursorPos(p);
    g_shownMenu.clear();
    NMHDR header{tree->m_hWnd, static_cast<UINT_PTR>(tree->GetDlgCtrlID()), NM_RCLICK};
    ::SendMessage(::GetParent(tree->m_hWnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  };
  struct Case {
    const char* item;
    std::vector<ShownEntry> shown;
  };
  constexpr bool kGrey = true, kOn = false;
  // Without devices: only reading a device and adding one.
  const std::vector<ShownEntry> nothingNamed = {
      {32820, kOn},   {32822, kGrey}, {32824, kGrey}, {32825, kGrey}, {32832, kGrey}, {32827, kGrey},
      {32831, kOn},   {32833, kGrey}, {32837, kGrey}, {32823, kGrey}, {32829, kGrey}, {32818, kGrey},
      {32816, kGrey}, {32817, kGrey}, {32819, kGrey}, {32830, kGrey}, {32828, kGrey}};
  rightClick("No devices");
  EXPECT_EQ(g_shownMenu, nothingNamed) << "the placeholder";

  // A touch panel with its images, a page, an empty file and a file only its listing names.
  ASSERT_TRUE(treetest::File(*doc, treetest::NewFile("PAGE0001PAG_", 207, 2)));
  ASSERT_TRUE(treetest::File(*doc, treetest::NewFile("EMPTY001PAG_", 207, 2, {})));
  ASSERT_TRUE(treetest::AddEeprom(*doc, treetest::NewEeprom(207, 2, 0)));
  ASSERT_TRUE(treetest::AddEeprom(*doc, treetest::NewEeprom(207, 2, 2)));
  treetest::SetListing(*doc, 207, 2, {"LISTED01PAG_"});
  // A dimmer whose project copy holds no file: nothing to save to it.
  ASSERT_TRUE(doc->AddFile(treetest::NewEeprom(72, 3, 0), false));
  doc->UpdateAllViews(nullptr, kHintRefresh, nullptr);
  const CString panel = GetDeviceTypeNameString(207, 2, 2);
  const CString dimmer = GetDeviceTypeNameString(72, 2, 3);
  const std::vector<ShownEntry> panelMenu = {{32820, kOn}, {32822, kOn}, {32824, kOn}, {32825, kOn},
                                             {32832, kOn}, {32827, kOn}, {32831, kOn}, {32833, kOn},
                                             {32837, kOn}, {32823, kOn}, {32856, kOn}, {32857, kOn},
                                             {32819, kOn}, {32830, kOn}, {32828, kOn}};
  const Case cases[] = {
      {panel.GetString(), panelMenu},
      {dimmer.GetString(),
       {{32820, kOn}, {32822, kOn}, {32824, kOn}, {32825, kOn}, {32832, kGrey}, {32827, kOn}, {32831, kOn},
        {32833, kOn}, {32837, kGrey}, {32823, kOn}, {32819, kOn}}},
      // An accessory module's image names no file of the device.
      {"EEPROM AM1", nothingNamed},
      {"PAGE0001PAG_", {{32806, kOn}, {32807, kOn}, {32823, kOn}, {32811, kOn}, {32812, kOn}, {32814, kOn}}},
      // An empty file has nothing to save to the device either.
      {"EMPTY001PAG_",
       {{32806, kOn}, {32807, kGrey}, {32823, kOn}, {32811, kGrey}, {32812, kOn}, {32814, kGrey}}},
      {"LISTED01PAG_", {{32806, kOn}, {32823, kOn}, {32812, kOn}, {32814, kGrey}}},
      // The main board's image is no file that can be deleted.
      {"EEPROM", {{32806, kOn}, {32807, kOn}, {32823, kOn}, {32811, kOn}, {32812, kGrey}, {32814, kOn}}},
  };
  for (const Case& c : cases) {
    rightClick(c.item);
    EXPECT_EQ(g_shownMenu, c.shown) << c.item;
  }
  ::SetWindowLongPtr(tree->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
  ::SetWindowLongPtr(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
}

}  // namespace
