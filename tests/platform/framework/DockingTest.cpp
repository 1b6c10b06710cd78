// Docking: the row arithmetic of dock bars (without windows), the frame's
// dock bars on four sides and bars docked on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DockingTestSupport.h"
#include "FrameworkTestSupport.h"
#include "platform/framework/DockBar.h"
#include "platform/framework/DockContext.h"
#include "platform/framework/MiniDockFrameWnd.h"

namespace {

using docklayout::Item;
using docklayout::Placed;

TEST(DockRowsTest, BarsKeepTheirPlacesWithinTheSide) {
  struct Case {
    const char* what;
    std::vector<Item> items;
    int length;
    bool horizontal;
    int thickness;
    std::vector<Placed> want;
  };
  const std::vector<Case> cases = {
      {"one bar at the start", {{0, {100, 26}, true}}, 300, true, 26, {{0, 0}}},
      {"a gap before a bar stays", {{50, {100, 26}, true}}, 300, true, 26, {{50, 0}}},
      {"a bar overlapping its neighbour moves after it",
       {{0, {100, 26}, false}, {10, {80, 26}, true}},
       300,
       true,
       26,
       {{0, 0}, {100, 0}}},
      {"a bar beyond the end is pulled back", {{250, {100, 26}, true}}, 300, true, 26, {{200, 0}}},
      {"but never before the bar ahead of it",
       {{0, {100, 26}, false}, {280, {250, 26}, true}},
       300,
       true,
       26,
       {{0, 0}, {100, 0}}},
      {"rows stack by their thickest bar",
       {{0, {100, 26}, false}, {120, {60, 30}, true}, {0, {90, 22}, true}},
       300,
       true,
       52,
       {{0, 0}, {120, 0}, {0, 30}}},
      {"a vertical side measures lengths downwards",
       {{0, {26, 100}, true}, {40, {24, 80}, true}},
       150,
       false,
       50,
       {{0, 0}, {40, 26}}},
      {"the last row ends without a mark", {{0, {100, 26}, false}}, 300, true, 26, {{0, 0}}},
      {"no bars take no room", {}, 300, true, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<Placed> placed;
    EXPECT_EQ(docklayout::PlaceRows(c.items, c.length, c.horizontal, &placed), c.thickness) << c.what;
    ASSERT_EQ(placed.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].along, c.want[i].along) << c.what << ", bar " << i;
      EXPECT_EQ(placed[i].across, c.want[i].across) << c.what << ", bar " << i;
    }
  }
}

class DockingTest : public DockingFrameTest {};

TEST_F(DockingTest, EnableDockingMakesOneDockBarPerSideInOrder) {
  m_frame->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  m_frame->EnableDocking(CBRS_ALIGN_ANY);  // none twice
  std::vector<UINT> ids;
  for (CControlBar* bar : m_frame->m_listControlBars)
    if (bar->IsDockBar()) ids.push_back(bar->GetDlgCtrlID());
  EXPECT_EQ(ids, (std::vector<UINT>{AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_BOTTOM,
                                     AFX_IDW_DOCKBAR_RIGHT}));
  // Empty dock bars take no room.
  m_frame->RecalcLayout();
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 0, 300, 200}));
}

TEST_F(DockingTest, BarsDockedTopAndLeftTakeTheirStripsAroundTheView) {
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  CBlockBar* top = AddBar(100, 26, CBRS_TOP | CBRS_GRIPPER, 0xE810);
  CBlockBar* left = AddBar(80, 24, CBRS_LEFT | CBRS_GRIPPER, 0xE811);
  top->EnableDocking(CBRS_ALIGN_ANY);
  left->EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(top);
  m_frame->DockControlBar(left);  // id 0: the side its alignment names
  ASSERT_NE(top->m_pDockBar, nullptr);
  ASSERT_NE(left->m_pDockBar, nullptr);
  EXPECT_EQ(static_cast<UINT>(top->m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(static_cast<UINT>(left->m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_LEFT);
  // The top dock bar spans the frame and has its border line below the bar;
  // the left one lies under it with its border at the right.
  EXPECT_TRUE(SameRect(FrameRect(m_frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->m_hWnd), RECT{0, 0, 300, 28}));
  EXPECT_TRUE(SameRect(FrameRect(m_frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd), RECT{0, 28, 26, 200}));
  EXPECT_TRUE(SameRect(FrameRect(top->m_hWnd), RECT{0, 0, 100, 26}));
  EXPECT_TRUE(SameRect(FrameRect(left->m_hWnd), RECT{0, 28, 24, 108}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{26, 28, 300, 200}));
  // The bars took their sides' alignment and still route to the frame.
  EXPECT_EQ(top->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(left->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
  EXPECT_EQ(top->GetOwner(), m_frame);
  EXPECT_EQ(top->GetDockingFrame(), m_frame);
}

TEST_F(DockingTest, ADropPlaceChoosesTheRowAndThePlaceInIt) {
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  CBlockBar* a = AddBar(100, 26, CBRS_TOP, 0xE810);
  CBlockBar* b = AddBar(80, 26, CBRS_TOP, 0xE811);
  CBlockBar* c = AddBar(60, 20, CBRS_TOP, 0xE812);
  CBlockBar* d = AddBar(40, 26, CBRS_TOP, 0xE813);
  m_frame->DockControlBar(a);
  auto* dock = static_cast<CDockBar*>(m_frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  // Into a's row, to its right, where the rectangle (screen) points.
  const RECT besideA = ScreenRect(RECT{150, 2, 230, 28});
  m_frame->DockControlBar(b, dock, &besideA);
  // Below the row: a row of its own.
  const RECT below = ScreenRect(RECT{10, 40, 70, 60});
  m_frame->DockControlBar(c, dock, &below);
  // Into the first row, before b.
  const RECT beforeB = ScreenRect(RECT{110, 0, 150, 26});
  m_frame->DockControlBar(d, dock, &beforeB);
  EXPECT_EQ(dock->m_arrBars, (std::vector<CControlBar*>{nullptr, a, d, b, nullptr, c, nullptr}));
  EXPECT_TRUE(SameRect(FrameRect(a->m_hWnd), RECT{0, 0, 100, 26}));
  EXPECT_TRUE(SameRect(FrameRect(d->m_hWnd), RECT{110, 0, 150, 26}));
  EXPECT_TRUE(SameRect(FrameRect(b->m_hWnd), RECT{150, 0, 230, 26}));
  EXPECT_TRUE(SameRect(FrameRect(c->m_hWnd), RECT{10, 26, 70, 46}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 48, 300, 200}));
  // Leaving closes the row up; the emptied row goes.
  m_frame->DockControlBar(c, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(dock->m_arrBars, (std::vector<CControlBar*>{nullptr, a, d, b, nullptr}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{22, 28, 300, 200}));
  EXPECT_EQ(c->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
}

TEST_F(DockingTest, HiddenBarsKeepTheirPlaceButTakeNoRoom) {
  m_frame->EnableDocking(CBRS_ALIGN_ANY);
  CBlockBar* a = AddBar(100, 26, CBRS_TOP, 0xE810);
  CBlockBar* b = AddBar(100, 30, CBRS_TOP, 0xE811);
  m_frame->DockControlBar(a);
  m_frame->DockControlBar(b);
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 58, 300, 200}));
  m_frame->ShowControlBar(a, FALSE, FALSE);
  EXPECT_TRUE(SameRect(FrameRect(b->m_hWnd), RECT{0, 0, 100, 30}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 32, 300, 200}));
  // A delayed show waits for the next layout.
  m_frame->ShowControlBar(a, TRUE, TRUE);
  EXPECT_FALSE(::IsWindowVisible(a->m_hWnd));
  EXPECT_TRUE(a->IsVisible());
  m_frame->RecalcLayout();
  EXPECT_TRUE(::IsWindowVisible(a->m_hWnd));
  EXPECT_TRUE(SameRect(FrameRect(b->m_hWnd), RECT{0, 26, 100, 56}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 58, 300, 200}));
}

}  // namespace

namespace {

class FloatingTest : public DockingFrameTest {
 protected:
  void SetUp() override {
    DockingFrameTest::SetUp();
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    m_top = AddBar(100, 26, CBRS_TOP | CBRS_GRIPPER, 0xE810);
    m_top->SetWindowText("Tools");
    m_top->EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(m_top);
  }
  // The floating frame the bar is in, or null.
  static CMiniDockFrameWnd* FloatingFrame(CControlBar* bar) {
    if (!bar->m_pDockBar || !bar->m_pDockBar->IsFloatingDockBar()) return nullptr;
    return DynamicDowncast<CMiniDockFrameWnd>(bar->m_pDockBar->GetParentFrame());
  }
  static UINT DockedOn(CControlBar* bar) {
    return bar->m_pDockBar ? static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID()) : 0;
  }
  // Posts a mouse message at a screen point to the bar, as the mouse would send it.
  static void PostMouse(CControlBar* bar, UINT message, WPARAM keys, POINT screen) {
    SetCursorPos(screen.x, screen.y);
    POINT client = screen;
    ::ScreenToClient(bar->m_hWnd, &client);
    PostMessage(bar->m_hWnd, message, keys,
                MAKELPARAM(static_cast<unsigned>(client.x) & 0xFFFF, static_cast<unsigned>(client.y) & 0xFFFF));
  }
  // A drag by the mouse from one screen point to another, with the keys held.
  void Drag(CControlBar* bar, POINT from, POINT to, WPARAM keys = 0) {
    const POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON | keys, middle);
    PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON | keys, to);
    PostMouse(bar, WM_LBUTTONUP, keys, to);
    SetCursorPos(from.x, from.y);
    bar->m_pDockContext->StartDrag(from);
    DrainMessages();
  }
  CBlockBar* m_top = nullptr;
};

TEST_F(FloatingTest, AFloatingBarLivesInASmallFrameSizedAroundIt) {
  m_frame->FloatControlBar(m_top, POINT{400, 300});
  CMiniDockFrameWnd* floating = FloatingFrame(m_top);
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(m_top->IsFloating());
  EXPECT_EQ(static_cast<UINT>(m_top->m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_TRUE(floating->IsWindowVisible());
  EXPECT_EQ(floating->GetWindowText(), CString("Tools"));
  CRect window, client;
  floating->GetWindowRect(&window);
  floating->GetClientRect(&client);
  EXPECT_EQ(window.left, 400);
  EXPECT_EQ(window.top, 300);
  EXPECT_EQ(client.Width(), 100);
  EXPECT_EQ(client.Height(), 26);
  // The bar left the frame's top: the view has the whole frame again, and the
  // floating dock bar is in the frame's bar list.
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 0, 300, 200}));
  EXPECT_TRUE(std::find(m_frame->m_listControlBars.begin(), m_frame->m_listControlBars.end(), m_top->m_pDockBar) !=
              m_frame->m_listControlBars.end());
  // The close box hides the bar with its frame; showing the bar brings both back.
  floating->SendMessage(WM_CLOSE);
  EXPECT_FALSE(m_top->IsWindowVisible());
  EXPECT_FALSE(floating->IsWindowVisible());
  m_frame->ShowControlBar(m_top, TRUE, FALSE);
  EXPECT_TRUE(floating->IsWindowVisible());
  EXPECT_TRUE(m_top->IsWindowVisible());
  // Docking it again empties the floating frame, which then goes.
  HWND gone = floating->m_hWnd;
  m_frame->DockControlBar(m_top, AFX_IDW_DOCKBAR_LEFT);
  DrainMessages();
  EXPECT_FALSE(::IsWindow(gone));
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_LEFT);
}

TEST_F(FloatingTest, DoubleClicksSwitchBetweenTheLastDockedAndFloatingPlaces) {
  CBlockBar* second = AddBar(80, 26, CBRS_TOP, 0xE811);
  second->EnableDocking(CBRS_ALIGN_ANY);
  const RECT beside = ScreenRect(RECT{150, 0, 230, 26});
  m_frame->DockControlBar(second, AFX_IDW_DOCKBAR_TOP, &beside);
  ASSERT_TRUE(SameRect(FrameRect(second->m_hWnd), RECT{150, 0, 230, 26}));
  // Never floated: it floats where it was docked.
  second->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  CMiniDockFrameWnd* floating = FloatingFrame(second);
  ASSERT_NE(floating, nullptr);
  CRect window;
  floating->GetWindowRect(&window);
  const RECT screen = ScreenRect(RECT{150, 0, 230, 26});
  EXPECT_EQ(window.left, screen.left);
  EXPECT_EQ(window.top, screen.top);
  // Moved elsewhere, then docked by a double click on its caption: back in its row and place.
  m_frame->FloatControlBar(second, POINT{500, 400});
  floating = FloatingFrame(second);
  ASSERT_NE(floating, nullptr);
  floating->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(510, 405));
  DrainMessages();
  EXPECT_EQ(DockedOn(second), AFX_IDW_DOCKBAR_TOP);
  EXPECT_TRUE(SameRect(FrameRect(second->m_hWnd), RECT{150, 0, 230, 26}));
  EXPECT_EQ(second->m_pDockBar->m_arrBars, (std::vector<CControlBar*>{nullptr, m_top, second, nullptr}));
  // And floats again where it floated last.
  second->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
  floating = FloatingFrame(second);
  ASSERT_NE(floating, nullptr);
  floating->GetWindowRect(&window);
  EXPECT_EQ(window.left, 500);
  EXPECT_EQ(window.top, 400);
}

TEST_F(FloatingTest, DraggingABarDocksItWhereItIsDroppedOrFloatsIt) {
  const RECT bar = ScreenRect(RECT{0, 0, 100, 26});
  const POINT grip{bar.left + 3, bar.top + 12};
  // To the left side, a few pixels inside the frame: it docks there, standing.
  const RECT leftEdge = ScreenRect(RECT{3, 120, 4, 121});
  Drag(m_top, grip, POINT{leftEdge.left, leftEdge.top});
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(m_top->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
  EXPECT_TRUE(SameRect(ViewRect(), RECT{28, 0, 300, 200}));
  // Out into the open: it floats in a frame around the cursor.
  CRect r;
  m_top->GetWindowRect(&r);
  Drag(m_top, POINT{r.left + 12, r.top + 3}, POINT{600, 500});
  CMiniDockFrameWnd* floating = FloatingFrame(m_top);
  ASSERT_NE(floating, nullptr);
  floating->GetWindowRect(&r);
  EXPECT_TRUE(r.PtInRect(POINT{600, 500}));
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 0, 300, 200}));
  // By its caption back to the top: docked there, lying.
  const RECT topEdge = ScreenRect(RECT{120, 3, 121, 4});
  Drag(m_top, POINT{r.left + 30, r.top + 8}, POINT{topEdge.left, topEdge.top});
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_TOP);
  EXPECT_TRUE(SameRect(ViewRect(), RECT{0, 28, 300, 200}));
}

TEST_F(FloatingTest, CtrlKeepsADragFromDockingAndEscapeOrTheRightButtonCancelsIt) {
  const RECT bar = ScreenRect(RECT{0, 0, 100, 26});
  const POINT grip{bar.left + 3, bar.top + 12};
  const RECT leftEdge = ScreenRect(RECT{3, 120, 4, 121});
  const POINT left{leftEdge.left, leftEdge.top};
  Drag(m_top, grip, left, MK_CONTROL);
  EXPECT_NE(FloatingFrame(m_top), nullptr);
  m_frame->DockControlBar(m_top, AFX_IDW_DOCKBAR_TOP);
  DrainMessages();
  // Escape halfway: nothing moves.
  PostMouse(m_top, WM_MOUSEMOVE, MK_LBUTTON, left);
  PostMessage(m_top->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMouse(m_top, WM_LBUTTONUP, 0, left);
  SetCursorPos(grip.x, grip.y);
  m_top->m_pDockContext->StartDrag(grip);
  DrainMessages();
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_TOP);
  // The right button: nothing moves either.
  PostMouse(m_top, WM_MOUSEMOVE, MK_LBUTTON, left);
  PostMouse(m_top, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, left);
  PostMouse(m_top, WM_LBUTTONUP, 0, left);
  SetCursorPos(grip.x, grip.y);
  m_top->m_pDockContext->StartDrag(grip);
  DrainMessages();
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_TOP);
  // A press without a move is no drag.
  PostMouse(m_top, WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 1, grip.y});
  PostMouse(m_top, WM_LBUTTONUP, 0, POINT{grip.x + 1, grip.y});
  m_top->m_pDockContext->StartDrag(grip);
  EXPECT_EQ(DockedOn(m_top), AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(m_top->m_pDockBar->m_arrBars, (std::vector<CControlBar*>{nullptr, m_top, nullptr}));
}

}  // namespace
