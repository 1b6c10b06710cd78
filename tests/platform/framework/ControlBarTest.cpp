// The frame's bar layout: bars on the four sides in the order they were
// made, hidden and delayed bars, frames that snap to floating bars, and the
// query and extra-border forms of RepositionBars.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DockingTestSupport.h"
#include "FrameworkTestSupport.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/StatusBar.h"

namespace {

// A bar of one size whatever it is asked; it records the mode it was asked in.
class CFixedSizeBar : public CControlBar {
 public:
  explicit CFixedSizeBar(SIZE size) : m_size(size) {}
  // Makes the base class's CreateBar reachable under a name the tests can call.
  BOOL Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(parent, style, id); }
  // Ignores the request apart from recording it, so a test can see how the frame asked while the
  // layout works with known numbers.
  SIZE CalcDynamicLayout(int length, DWORD mode) override {
    m_lastLength = length;
    m_lastMode = mode;
    return m_size;
  }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  // Public so that a test can change the size between two layouts.
  SIZE m_size;
  int m_lastLength = 0;
  DWORD m_lastMode = 0;
};

// Gives the child's rectangle in the parent's client coordinates, which is what the expected
// values are written in. A RECT is two POINTs in a row, so each corner is converted through the
// address of its first member.
RECT ChildRect(CWnd* parent, HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::ScreenToClient(parent->m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(parent->m_hWnd, reinterpret_cast<POINT*>(&r.right));
  return r;
}

// Longer than either side of the 300 by 200 frame, so a bar of this length is cut down to the
// space that is left.
constexpr LONG kWide = 32767;

// The view has the id AFX_IDW_PANE_FIRST and takes whatever the bars leave over, so its rectangle
// shows the result of a layout. The bars belong to m_bars, which is destroyed after TearDown and
// so after the frame's window.
class ControlBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    // Must come from the heap, because the frame deletes itself when its window is destroyed.
    m_frame = new CFrameWnd;
    // A popup without caption or border, so the client area is the full 300 by 200 that the
    // expected rectangles rely on.
    ASSERT_TRUE(
        m_frame->CreateEx(0, nullptr, "bars", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // The starting size is of no importance: a layout replaces it.
    ASSERT_TRUE(m_view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, m_frame,
                                AFX_IDW_PANE_FIRST));
  }
  void TearDown() override {
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();  // the frame deletes itself
    DrainMessages();
  }
  // The fixture keeps ownership. The returned pointer stays good when further bars are added,
  // since a growing vector moves the unique_ptrs and not the bars.
  CFixedSizeBar* AddBar(SIZE size, DWORD style, UINT id) {
    m_bars.push_back(std::make_unique<CFixedSizeBar>(size));
    EXPECT_TRUE(m_bars.back()->Create(m_frame, WS_CHILD | WS_VISIBLE | style, id));
    return m_bars.back().get();
  }
  RECT ViewRect() { return ChildRect(m_frame, m_view.m_hWnd); }

  CFrameWnd* m_frame = nullptr;
  CWnd m_view;
  std::vector<std::unique_ptr<CFixedSizeBar>> m_bars;
};

// Each bar takes its strip from what the earlier ones left. With all four, top and bottom take 20
// and 16 of the height, so left and right run from 20 to 184, and the view keeps {30, 20, 260,
// 184}. Made first, a left bar gets the full height and the top bar starts at 30. A top bar of 500
// is cut to 200, which leaves the left bar and the view no height.
TEST_F(ControlBarTest, BarsTakeTheirSidesInTheOrderTheyWereMade) {
  struct Bar {
    SIZE size;
    DWORD style;
    RECT want;
  };
  struct Case {
    const char* name;
    std::vector<Bar> bars;
    RECT view;
  };
  const std::vector<Case> cases = {
      {"top", {{{kWide, 20}, CBRS_TOP, {0, 0, 300, 20}}}, {0, 20, 300, 200}},
      {"bottom", {{{kWide, 16}, CBRS_BOTTOM, {0, 184, 300, 200}}}, {0, 0, 300, 184}},
      {"left", {{{30, kWide}, CBRS_LEFT, {0, 0, 30, 200}}}, {30, 0, 300, 200}},
      {"right", {{{40, kWide}, CBRS_RIGHT, {260, 0, 300, 200}}}, {0, 0, 260, 200}},
      {"all four, top first",
       {{{kWide, 20}, CBRS_TOP, {0, 0, 300, 20}},
        {{kWide, 16}, CBRS_BOTTOM, {0, 184, 300, 200}},
        {{30, kWide}, CBRS_LEFT, {0, 20, 30, 184}},
        {{40, kWide}, CBRS_RIGHT, {260, 20, 300, 184}}},
       {30, 20, 260, 184}},
      {"left before top",
       {{{30, kWide}, CBRS_LEFT, {0, 0, 30, 200}}, {{kWide, 20}, CBRS_TOP, {30, 0, 300, 20}}},
       {30, 20, 300, 200}},
      {"two on top stack downwards",
       {{{kWide, 20}, CBRS_TOP, {0, 0, 300, 20}}, {{kWide, 25}, CBRS_TOP, {0, 20, 300, 45}}},
       {0, 45, 300, 200}},
      {"two at the bottom stack upwards",
       {{{kWide, 20}, CBRS_BOTTOM, {0, 180, 300, 200}}, {{kWide, 25}, CBRS_BOTTOM, {0, 155, 300, 180}}},
       {0, 0, 300, 155}},
      {"a short bar keeps its length", {{{120, 20}, CBRS_TOP, {0, 0, 120, 20}}}, {0, 20, 300, 200}},
      {"a bar larger than the frame gets the frame",
       {{{kWide, 500}, CBRS_TOP, {0, 0, 300, 200}}, {{30, kWide}, CBRS_LEFT, {0, 200, 30, 200}}},
       {30, 200, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UINT id = AFX_IDW_CONTROLBAR_FIRST + 0x20;
    for (const Bar& b : c.bars) AddBar(b.size, b.style, id++);
    m_frame->RecalcLayout();
    for (size_t i = 0; i < c.bars.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(SameRect(ChildRect(m_frame, m_bars[i]->m_hWnd), c.bars[i].want));
      const bool horizontal = c.bars[i].style & CBRS_ORIENT_HORZ;
      // Top and bottom bars are asked for a horizontal docked size, left and right bars for a
      // vertical one. All are asked to stretch.
      EXPECT_EQ(m_bars[i]->m_lastMode, LM_STRETCH | (horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
      // A length of -1 means that the frame asks for no particular length.
      EXPECT_EQ(m_bars[i]->m_lastLength, -1);
    }
    EXPECT_TRUE(SameRect(ViewRect(), c.view));
    // Every case shares one frame, so the bars must be gone from its list before the next case
    // begins.
    for (auto& bar : m_bars) bar->DestroyWindow();
    m_bars.clear();
    EXPECT_TRUE(m_frame->m_listControlBars.empty());
  }
}

TEST_F(ControlBarTest, ABarDeletedBeforeItsWindowLeavesTheFrame) {
  auto bar = std::make_unique<CFixedSizeBar>(SIZE{kWide, 20});
  ASSERT_TRUE(bar->Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE830));
  EXPECT_EQ(m_frame->GetControlBar(0xE830), bar.get());
  // The object goes while its window still exists. The frame holds plain pointers to its bars, so
  // it has to drop this one now, or the layout below would follow a pointer to a deleted bar.
  bar.reset();
  EXPECT_TRUE(m_frame->m_listControlBars.empty());
  EXPECT_EQ(m_frame->GetControlBar(0xE830), nullptr);
  m_frame->RecalcLayout();
  EXPECT_TRUE(SameRect(ViewRect(), {0, 0, 300, 200}));
}

// A hidden bar gives up its strip although it is aligned to the top. A bar with no side in its
// style is not placed by the layout and stays where MoveWindow put it.
TEST_F(ControlBarTest, HiddenAndUnalignedBarsTakeNothing) {
  CFixedSizeBar* hidden = AddBar({kWide, 20}, CBRS_TOP, 0xE820);
  hidden->ShowWindow(SW_HIDE);
  CFixedSizeBar* unaligned = AddBar({50, 50}, 0, 0xE821);
  unaligned->MoveWindow(RECT{5, 5, 15, 15});
  m_frame->RecalcLayout();
  EXPECT_TRUE(SameRect(ViewRect(), {0, 0, 300, 200}));
  EXPECT_TRUE(SameRect(ChildRect(m_frame, unaligned->m_hWnd), {5, 5, 15, 15}));
}

TEST_F(ControlBarTest, DelayedShowingWaitsForTheNextLayout) {
  CFixedSizeBar* bar = AddBar({kWide, 20}, CBRS_TOP, 0xE820);
  m_frame->RecalcLayout();
  // FALSE hides and the last TRUE delays: the request is noted and the idle layout flag set, but
  // the window keeps its style and the view its place.
  m_frame->ShowControlBar(bar, FALSE, TRUE);
  // Hidden in the frame's eyes at once, on screen with the next layout.
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(m_frame->m_nIdleFlags & CFrameWnd::idleLayout);
  EXPECT_TRUE(SameRect(ViewRect(), {0, 20, 300, 200}));
  // The idle message carries out the pending layout, so the bar disappears and the view moves up
  // together.
  m_frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(SameRect(ViewRect(), {0, 0, 300, 200}));

  // The same delay the other way round: IsVisible already says yes while the window still lacks
  // WS_VISIBLE.
  m_frame->ShowControlBar(bar, TRUE, TRUE);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
  // A query carries nothing out.
  RECT rest{};
  // The query counts the bar as it is going to be, so the rest starts at 20 although the bar is
  // not on screen yet.
  m_frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &rest);
  EXPECT_TRUE(SameRect(rest, {0, 20, 300, 200}));
  EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
  m_frame->RecalcLayout();
  EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(SameRect(ViewRect(), {0, 20, 300, 200}));
}

TEST_F(ControlBarTest, QueryMovesNothingAndExtraBordersInsetTheRest) {
  CFixedSizeBar* top = AddBar({kWide, 20}, CBRS_TOP, 0xE820);
  CFixedSizeBar* left = AddBar({30, kWide}, CBRS_LEFT, 0xE821);
  // A rectangle no layout would give this bar, so any move made by the query would show.
  top->MoveWindow(RECT{0, 0, 1, 1});
  RECT rest{};
  m_frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &rest);
  EXPECT_TRUE(SameRect(rest, {30, 20, 300, 200}));
  EXPECT_TRUE(SameRect(ChildRect(m_frame, top->m_hWnd), {0, 0, 1, 1}));
  // Even a query has to ask the bars for their sizes.
  EXPECT_EQ(left->m_lastMode, LM_STRETCH | LM_VERTDOCK);

  // The border narrows only what is left after the bars: {30, 20, 300, 200} becomes {30 + 1, 20 +
  // 2, 300 - 3, 200 - 4}. The top bar keeps the full width.
  m_frame->m_rectBorder = CRect(1, 2, 3, 4);
  m_frame->RecalcLayout();
  EXPECT_TRUE(SameRect(ViewRect(), {31, 22, 297, 196}));
  EXPECT_TRUE(SameRect(ChildRect(m_frame, top->m_hWnd), {0, 0, 300, 20}));
}

TEST_F(ControlBarTest, AFrameThatSnapsToItsBarsTakesTheSizeOfItsFloatingBars) {
  CFixedSizeBar* first = AddBar({120, 40}, CBRS_ALIGN_TOP | CBRS_FLOATING | CBRS_SIZE_DYNAMIC, 0xE820);
  CFixedSizeBar* second = AddBar({80, 30}, CBRS_ALIGN_LEFT | CBRS_FLOATING | CBRS_SIZE_DYNAMIC, 0xE821);
  m_frame->m_dwFrameStyle |= FWS_SNAPTOBARS;
  m_frame->RecalcLayout();
  RECT client;
  m_frame->GetClientRect(&client);
  // The width is that of the widest bar, 120, and the height is the sum, 40 + 30.
  EXPECT_TRUE(SameRect(client, {0, 0, 120, 70}));
  // Floating bars lie one below the other at their most recent floating width.
  EXPECT_TRUE(SameRect(ChildRect(m_frame, first->m_hWnd), {0, 0, 120, 40}));
  EXPECT_TRUE(SameRect(ChildRect(m_frame, second->m_hWnd), {0, 40, 80, 70}));
  EXPECT_EQ(first->m_lastMode, LM_STRETCH | LM_HORZ | LM_MRUWIDTH);
  // This bar is aligned to the left, but while it floats it is asked for a horizontal size like
  // the other one.
  EXPECT_EQ(second->m_lastMode, LM_STRETCH | LM_HORZ | LM_MRUWIDTH);

  // The frame follows a bar that grows.
  first->m_size = SIZE{150, 45};
  // The new client area is 150 wide and 45 + 30 high.
  m_frame->RecalcLayout();
  m_frame->GetClientRect(&client);
  EXPECT_TRUE(SameRect(client, {0, 0, 150, 75}));
}

TEST_F(ControlBarTest, StatusTextShowsEachPromptOnceAndRestoresTheIdlePrompt) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(m_frame));
  const UINT panes[] = {ID_SEPARATOR};
  status.SetIndicators(panes, 1);
  CFixedSizeBar* bar = AddBar({kWide, 20}, CBRS_TOP, 0xE820);
  // The bar sends its prompts to its owner, and the frame passes them on to the status bar.
  bar->SetOwner(m_frame);
  EXPECT_FALSE(bar->SetStatusText(-1));  // nothing shown yet
  EXPECT_TRUE(bar->SetStatusText(ID_FILE_OPEN));
  CString prompt;
  m_frame->GetMessageString(ID_FILE_OPEN, prompt);
  EXPECT_EQ(status.GetPaneText(0), prompt);
  EXPECT_FALSE(bar->SetStatusText(ID_FILE_OPEN));  // already shown
  EXPECT_TRUE(bar->SetStatusText(ID_FILE_SAVE));
  // Restoring works only after a prompt was shown, which is why the same call returned FALSE at
  // the start.
  EXPECT_TRUE(bar->SetStatusText(-1));
  CString idle;
  m_frame->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
  EXPECT_EQ(status.GetPaneText(0), idle);
  // The status bar sits at the bottom by default.
  EXPECT_EQ(status.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_BOTTOM);
  // The status bar is a local and ends with this test, so its window is taken down while the frame
  // still exists.
  status.DestroyWindow();
}

TEST_F(ControlBarTest, WhatTheBarsChildrenReportReachesTheBarsOwner) {
  // Static because a lambda used as a window procedure cannot capture anything. It would keep its
  // entries if the test were repeated, hence the clear.
  static std::vector<UINT> heard;
  heard.clear();
  WNDCLASS wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COMMAND || m == WM_NOTIFY || m == WM_DRAWITEM) {
      heard.push_back(m);
      // The 7 is an arbitrary mark: seeing it come back from the bar shows that the owner's answer
      // to WM_NOTIFY is returned to the sender.
      return m == WM_NOTIFY ? 7 : 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "BarOwnerRecorder";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "BarOwnerRecorder", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  CFixedSizeBar* bar = AddBar({kWide, 30}, CBRS_TOP, 0xE820);
  CWnd ownerWnd;
  ownerWnd.Attach(owner);
  bar->SetOwner(&ownerWnd);
  HWND button =
      CreateWindowEx(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 2, 2, 40, 20, bar->m_hWnd,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(5511)), nullptr, nullptr);
  // The owner-drawn button asks to be drawn, and a click is reported.
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The button reports the click to its parent, the bar, which has to hand the WM_COMMAND on to
  // its owner.
  SendMessage(button, BM_CLICK, 0, 0);
  NMHDR header{button, 5511, 0};
  EXPECT_EQ(bar->SendMessage(WM_NOTIFY, 5511, reinterpret_cast<LPARAM>(&header)), 7);
  DrainMessages();
  EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<UINT>(WM_DRAWITEM)), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<UINT>(WM_COMMAND)), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<UINT>(WM_NOTIFY)), heard.end());
  // The bar lets go of its owner before ownerWnd goes out of scope, and Detach leaves the window
  // handle for DestroyWindow to end.
  bar->SetOwner(nullptr);
  ownerWnd.Detach();
  DestroyWindow(owner);
}

}  // namespace
