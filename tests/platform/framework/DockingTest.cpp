// Docking: the row arithmetic of dock bars (without windows), the frame's
// dock bars on four sides and bars docked on them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DockingTestSupport.h"
#include "FrameworkTestSupport.h"
#include "platform/framework/DockBar.h"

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
