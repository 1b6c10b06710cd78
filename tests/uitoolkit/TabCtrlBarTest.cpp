// The tabbed docking window: views as tabs that switch by click and keep
// their state, tab images by index, the tab control's clipping while floating,
// and the selection messages relayed to the frame with the window's id.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/framework/FrameWnd.h"
#include "platform/framework/ImageList.h"
#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/controls/TreeView.h"
#include "uitoolkit/core/ToolkitMessages.h"

namespace {

// The id the frame must find in wParam of the relayed tab messages; the tab control inside the
// window has a different one, 0x3020.
constexpr UINT kBarId = 59493;

class PlainView : public CView {
  DECLARE_DYNCREATE(PlainView)
 public:
  void OnDraw(HDC) override {}
};
// AddView() is given only a runtime class and creates the view from it, which is why this view
// needs dynamic creation.
IMPLEMENT_DYNCREATE(PlainView, CView)

class BarFrame : public CKTFrameWnd {
 public:
  // Messages in order of arrival, so a test can check the sequence as well as the ids.
  std::vector<std::pair<UINT, WPARAM>> heard;

 protected:
  LRESULT OnTabMessage(WPARAM wParam, LPARAM) {
    // One handler serves both messages, so the number has to come from the message being handled.
    heard.emplace_back(GetCurrentMessage()->message, wParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarFrame, CKTFrameWnd)
  ON_MESSAGE(WM_KTTAB_SELCHANGE, &BarFrame::OnTabMessage)
  ON_MESSAGE(WM_KTTAB_SELCHANGING, &BarFrame::OnTabMessage)
END_MESSAGE_MAP()

class KTTabCtrlBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new BarFrame;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    // Docking is enabled on the frame and on the bar before DockControlBar() is called; the layout
    // after it gives the bar its place.
    m_frame->EnableDocking(CBRS_ALIGN_ANY);
    m_bar = std::make_unique<CKTTabCtrlBar>();
    ASSERT_TRUE(m_bar->Create(m_frame, kBarId, "Project", SIZE{200, 300},
                              WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER, KTDW_CAPTION | KTDW_BUTTONS));
    m_bar->EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(m_bar.get(), AFX_IDW_DOCKBAR_LEFT);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
  void TearDown() override {
    // The bar is destroyed before the frame that holds it, and its window before its object.
    if (m_bar && m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar.reset();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  // Posts a press and a release at the middle of the tab and lets the message loop deliver them,
  // so that the selection changes the way a user's click changes it. The same point goes along in
  // client coordinates in lParam and in screen coordinates beside it.
  void ClickTab(int index) {
    CKTTabCtrl* tabs = m_bar->GetTabCtrl();
    CRect r;
    tabs->GetItemRect(index, &r);
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    POINT screen = p;
    ClientToScreen(tabs->m_hWnd, &screen);
    PostInputMessage(tabs->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y), screen);
    PostInputMessage(tabs->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y), screen);
    DrainToolkitMessages();
  }

  BarFrame* m_frame = nullptr;
  std::unique_ptr<CKTTabCtrlBar> m_bar;
};

TEST_F(KTTabCtrlBarTest, TheTabControlFillsTheWindowWithTabsAtTheBottom) {
  CKTTabCtrl* tabs = m_bar->GetTabCtrl();
  ASSERT_NE(tabs->m_hWnd, nullptr);
  EXPECT_EQ(tabs->GetDlgCtrlID(), 0x3020);
  EXPECT_EQ(tabs->GetStyle() & (TCS_BOTTOM | TCS_TOOLTIPS | WS_CLIPCHILDREN),
            static_cast<DWORD>(TCS_BOTTOM | TCS_TOOLTIPS | WS_CLIPCHILDREN));
  EXPECT_EQ(tabs->GetParent(), m_bar.get());
  // Floating, the tab control stops clipping its views; docked again it clips them.
  m_frame->FloatControlBar(m_bar.get(), POINT{300, 200});
  DrainToolkitMessages();
  EXPECT_TRUE(m_bar->IsFloating());
  // The clipping style follows the docking state and is not fixed at creation: it goes when the
  // window floats and is back after docking and a new layout.
  EXPECT_EQ(tabs->GetStyle() & WS_CLIPCHILDREN, 0U);
  m_frame->DockControlBar(m_bar.get(), AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  EXPECT_FALSE(m_bar->IsFloating());
  EXPECT_NE(tabs->GetStyle() & WS_CLIPCHILDREN, 0U);
}

// The flat look lets a docked tabbed window's inside reach 5 pixels lower than
// a plain docking window's of the same place and size; floating, it is the same.
TEST_F(KTTabCtrlBarTest, WithTheFlatLookTheInsideReachesFivePixelsLower) {
  // The look is shared by the whole toolkit and this fixture's TearDown() does not restore it, so
  // the test has to do so itself.
  const BOOL flat = ktAfxData->m_bFlatLook;
  CKTDockWindow plain;
  ASSERT_TRUE(plain.Create(m_frame, kBarId + 1, "Plain", SIZE{200, 300},
                           WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER, KTDW_CAPTION | KTDW_BUTTONS));
  plain.EnableDocking(CBRS_ALIGN_ANY);
  m_frame->DockControlBar(&plain, AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  // Compare both at the tabbed window's size.
  CRect client;
  m_bar->GetClientRect(&client);
  // Inside rectangles can be compared only for windows of one size. The zero position is ignored
  // because of SWP_NOMOVE.
  plain.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const BOOL look : {FALSE, TRUE}) {
    SCOPED_TRACE(look ? "flat" : "plain");
    ktAfxData->m_bFlatLook = look;
    CRect tabbed, other;
    m_bar->GetInsideRect(tabbed);
    plain.GetInsideRect(other);
    EXPECT_EQ(tabbed.top, other.top);
    // Only the bottom differs: if the plain window's inside ends at 290, the tabbed one's ends at
    // 290 as well, or at 295 in the flat look.
    EXPECT_EQ(tabbed.bottom, other.bottom + (look ? 5 : 0));
  }
  ktAfxData->m_bFlatLook = flat;
  // The window must be gone before the local object leaves scope.
  plain.DestroyWindow();
  DrainToolkitMessages();
}

TEST_F(KTTabCtrlBarTest, TwoViewsSwitchByClickAndKeepTheirState) {
  ASSERT_TRUE(m_bar->AddView("Files", RUNTIME_CLASS(CKTTreeView)));
  ASSERT_TRUE(m_bar->AddView("Notes", RUNTIME_CLASS(PlainView)));
  auto* tree = static_cast<CKTTreeView*>(m_bar->GetView(0));
  CTreeCtrl& t = tree->GetTreeCtrl();
  const HTREEITEM lobby = t.InsertItem("Lobby");
  const HTREEITEM dimmer = t.InsertItem("Dimmer", lobby);
  t.Expand(lobby, TVE_EXPAND);
  t.SelectItem(dimmer);
  // Starts from the first tab, so that the click on the second is a real change; the list is
  // cleared after the drain, so it holds only what that click sends.
  m_bar->SetActiveView(0);
  DrainToolkitMessages();
  m_frame->heard.clear();
  ClickTab(1);
  EXPECT_EQ(m_bar->GetTabCtrl()->GetCurSel(), 1);
  EXPECT_FALSE(tree->IsWindowVisible());
  EXPECT_TRUE(m_bar->GetView(1)->IsWindowVisible());
  // The announcement comes before the change, each once, and both carry the docking window's id,
  // not the tab control's.
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_KTTAB_SELCHANGING, kBarId}, {WM_KTTAB_SELCHANGE, kBarId}};
  EXPECT_EQ(m_frame->heard, expected);
  ClickTab(0);
  EXPECT_TRUE(tree->IsWindowVisible());
  // Switching only hides a view. The tree's window lives on, so its selection and expanded item
  // are still there when the tab returns.
  EXPECT_EQ(t.GetSelectedItem(), dimmer);
  EXPECT_TRUE(t.GetItemState(lobby, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(KTTabCtrlBarTest, TabsAddedByClassTakeTheImageOfTheirIndex) {
  CImageList first, second;
  first.Create(16, 16, ILC_COLOR24, 2, 1);
  second.Create(16, 16, ILC_COLOR24, 2, 1);
  EXPECT_EQ(m_bar->SetTabImageList(&first), nullptr);
  // Each call hands back the list set before it, or null for the first.
  EXPECT_EQ(m_bar->SetTabImageList(&second), &first);
  ASSERT_TRUE(m_bar->AddView("Files", RUNTIME_CLASS(PlainView)));
  ASSERT_TRUE(m_bar->AddView("Notes", RUNTIME_CLASS(PlainView)));
  for (int i = 0; i < 2; ++i) {
    TCITEM tc;
    tc.mask = TCIF_IMAGE;
    m_bar->GetTabCtrl()->GetItem(i, &tc);
    EXPECT_EQ(tc.iImage, i);
  }
  EXPECT_EQ(m_bar->GetTabCtrl()->GetImageList(), second.GetSafeHandle());
  // Both lists are locals, so the control lets go of them before they are destroyed.
  m_bar->SetTabImageList(nullptr);
}
TEST_F(KTTabCtrlBarTest, LeavingTheWindowGivesTheActivationBackToTheMainView) {
  auto* main = new PlainView;
  ASSERT_TRUE(main->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_frame, AFX_IDW_PANE_FIRST));
  // Makes the main view the active one first, so that there is something to return to once a tab's
  // view has taken the activation.
  m_frame->SetActiveView(main, FALSE);
  m_frame->RecalcLayout();
  ASSERT_TRUE(m_bar->AddView("Files", RUNTIME_CLASS(CKTTreeView)));
  ASSERT_TRUE(m_bar->AddView("Notes", RUNTIME_CLASS(PlainView)));
  ClickTab(0);
  CWnd* tree = m_bar->GetView(0);
  // The click alone makes the tab's view the frame's active view.
  EXPECT_EQ(m_frame->GetActiveView(), tree);
  // While the focus is inside the window, the tree stays active.
  tree->SetFocus();
  // Called directly in place of the regular command update. It compares the focus with the window:
  // inside, nothing changes.
  m_bar->OnUpdateCmdUI(m_frame, FALSE);
  EXPECT_EQ(m_frame->GetActiveView(), tree);
  // The user clicks into the main view.
  main->SetFocus();
  // Now the focus lies outside the window, and the same call hands the activation back to the main
  // view.
  m_bar->OnUpdateCmdUI(m_frame, FALSE);
  EXPECT_EQ(m_frame->GetActiveView(), main);
}

}  // namespace
