// The toolkit tab control: tabs that own windows, the frame's active view
// following the selection, labels shortened to fit, keyboard cycling, the
// deferred initialisation and the flat look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FrameWnd.h"
#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/bars/TabCtrl.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"

namespace {

// The function keys have consecutive codes, so F1 + 5 is F6.
constexpr UINT kF6 = VK_F1 + 5;

// A view that counts its initial updates.
class CountingView : public CView {
  DECLARE_DYNCREATE(CountingView)
 public:
  void OnDraw(HDC dc) override {
    RECT r;
    GetClientRect(&r);
    FillSolidRect(dc, &r, RGB(250, 250, 240));
  }
  // Counts only, so that a test can tell a missing, a delayed and a repeated initial update apart.
  void OnInitialUpdate() override { ++initialUpdates; }
  int initialUpdates = 0;
};
IMPLEMENT_DYNCREATE(CountingView, CView)

// A frame that records the tab messages it hears.
class RecordingFrame : public CFrameWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> heard;

 protected:
  LRESULT OnTabMessage(WPARAM wParam, LPARAM) {
    // Both tab messages arrive here; the current message tells which one it is, and wParam carries
    // the control's id.
    heard.emplace_back(GetCurrentMessage()->message, wParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
  ON_MESSAGE(WM_KTTAB_SELCHANGE, &RecordingFrame::OnTabMessage)
  ON_MESSAGE(WM_KTTAB_SELCHANGING, &RecordingFrame::OnTabMessage)
END_MESSAGE_MAP()

class KTTabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved first, because the flat-look test changes this toolkit-wide flag and TearDown() puts
    // it back.
    m_flat = ktAfxData->m_bFlatLook;
    m_frame = new RecordingFrame;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "tabs", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr));
  }
  void TearDown() override {
    ktAfxData->m_bFlatLook = m_flat;
    // The tab control goes before the frame, its parent. The plain windows' objects are in m_plain
    // and outlast both.
    if (m_tab && m_tab->m_hWnd) m_tab->DestroyWindow();
    m_tab.reset();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  // Replaces the control by a new one, width by 200 pixels. With drain set to false the messages
  // posted during creation stay queued, which lets a test act before the deferred initialisation
  // runs.
  void Make(int width = 300, DWORD style = TCS_BOTTOM, bool drain = true) {
    m_tab = std::make_unique<CKTTabCtrl>();
    ASSERT_TRUE(m_tab->Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | TCS_TOOLTIPS | style, CRect(0, 0, width, 200),
                              m_frame, 0x3020));
    if (drain) DrainToolkitMessages();
  }
  // Creates a bare window as a child of the control and gives it a tab. An index of -1 appends,
  // and an icon of -1 asks for the image of the tab's index. m_plain owns the object, so it can
  // still be examined after its tab and window are gone.
  CWnd* AddPlain(const char* label, int index = -1, int icon = -1) {
    m_plain.push_back(std::make_unique<CWnd>());
    CWnd* w = m_plain.back().get();
    EXPECT_TRUE(w->CreateEx(0, AfxRegisterWndClass(0), label, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_tab.get(), 1));
    EXPECT_TRUE(m_tab->AddControl(label, w, index, icon));
    return w;
  }
  int ImageOf(int index) const {
    TCITEM tc;
    tc.mask = TCIF_IMAGE;
    m_tab->GetItem(index, &tc);
    return tc.iImage;
  }
  // The text the control itself holds for the tab, which may be a shortened label.
  std::string Shown(int index) const {
    char text[80] = {};
    TCITEM tc;
    tc.mask = TCIF_TEXT;
    tc.pszText = text;
    tc.cchTextMax = sizeof text;
    m_tab->GetItem(index, &tc);
    return text;
  }

  RecordingFrame* m_frame = nullptr;
  std::unique_ptr<CKTTabCtrl> m_tab;
  std::vector<std::unique_ptr<CWnd>> m_plain;
  BOOL m_flat = FALSE;
};

TEST_F(KTTabCtrlTest, TabsWithoutAnIconTakeTheImageOfTheirIndex) {
  Make();
  AddPlain("one");
  AddPlain("two");
  // Inserted in front with an icon of its own, this tab pushes the others to 1 and 2. They keep
  // images 0 and 1: the image is chosen when a tab is added and is not renumbered later.
  AddPlain("three", 0, 5);
  EXPECT_EQ(m_tab->GetItemCount(), 3);
  EXPECT_EQ(ImageOf(0), 5);
  EXPECT_EQ(ImageOf(1), 0);
  EXPECT_EQ(ImageOf(2), 1);
  EXPECT_STREQ(m_tab->GetViewName(0), "three");
  // An index outside the tabs, on either side, gives null.
  EXPECT_EQ(m_tab->GetViewName(3), nullptr);
  EXPECT_EQ(m_tab->GetViewName(-1), nullptr);
  // The newest tab is shown, the others hidden.
  EXPECT_EQ(m_tab->GetCurSel(), 0);
  EXPECT_TRUE(m_tab->GetView(0)->IsWindowVisible());
  EXPECT_FALSE(m_tab->GetView(1)->IsWindowVisible());
}

TEST_F(KTTabCtrlTest, DeletingATabActivatesItsNeighbour) {
  const struct {
    int deleted;
    int active;
    const char* activeName;
  } cases[] = {{0, 0, "b"}, {2, 1, "b"}, {1, 0, "a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    Make();
    AddPlain("a");
    AddPlain("b");
    AddPlain("c");
    // Fetched before the deletion, since the index means another tab afterwards. Reading its
    // handle later is fine because m_plain still owns the object.
    CWnd* doomed = m_tab->GetView(c.deleted);
    m_tab->DeleteView(c.deleted, TRUE);
    EXPECT_EQ(doomed->m_hWnd, nullptr);
    EXPECT_EQ(m_tab->GetItemCount(), 2);
    EXPECT_EQ(m_tab->GetCurSel(), c.active);
    EXPECT_STREQ(m_tab->GetViewName(c.active), c.activeName);
    EXPECT_TRUE(m_tab->GetView(c.active)->IsWindowVisible());
    // The next pass replaces m_tab, so the old window is destroyed before its object.
    m_tab->DestroyWindow();
  }
}

TEST_F(KTTabCtrlTest, CtrlTabAndF6CycleThroughTheTabs) {
  Make();
  AddPlain("a");
  AddPlain("b");
  CWnd* last = AddPlain("c");
  // Presses a key while others are held. The held keys are posted and drained first, so that they
  // count as down when the control looks at the key state; the key itself goes straight to
  // PreTranslateMessage(), whose result tells whether the control took it.
  const auto press = [&](UINT vk, const std::vector<UINT>& held) {
    for (UINT k : held) PostInputMessage(last->m_hWnd, WM_KEYDOWN, k, 0, POINT{0, 0});
    DrainToolkitMessages();
    MSG msg{};
    msg.hwnd = last->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    const BOOL eaten = m_tab->PreTranslateMessage(&msg);
    // Releases the held keys, or the next press would still see Ctrl or Shift down.
    for (UINT k : held) PostInputMessage(last->m_hWnd, WM_KEYUP, k, 0, POINT{0, 0});
    DrainToolkitMessages();
    return eaten;
  };
  m_tab->SetActiveView(2);
  EXPECT_TRUE(press(VK_TAB, {VK_CONTROL}));
  EXPECT_EQ(m_tab->GetCurSel(), 0);  // after the last comes the first
  EXPECT_TRUE(press(kF6, {VK_SHIFT}));
  EXPECT_EQ(m_tab->GetCurSel(), 2);  // before the first comes the last
  EXPECT_TRUE(press(kF6, {}));
  EXPECT_EQ(m_tab->GetCurSel(), 0);
  // Without Ctrl, the message is left to others and the selection stays.
  EXPECT_FALSE(press(VK_TAB, {}));  // a plain Tab is not the control's
  EXPECT_EQ(m_tab->GetCurSel(), 0);
}

TEST_F(KTTabCtrlTest, ClickingATabSwitchesViewsAndTellsTheParent) {
  Make();
  ASSERT_TRUE(m_tab->AddView("first", RUNTIME_CLASS(CountingView)));
  ASSERT_TRUE(m_tab->AddView("second", RUNTIME_CLASS(CountingView)));
  CWnd* first = m_tab->GetView(0);
  CWnd* second = m_tab->GetView(1);
  // Adding a tab selects it, so the first is activated again to make the click on the second a
  // change; the drain and the clear() below drop what that sends.
  m_tab->SetActiveView(0);
  DrainToolkitMessages();
  CRect r;
  m_tab->GetItemRect(1, &r);
  const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  POINT screen = p;
  ClientToScreen(m_tab->m_hWnd, &screen);
  m_frame->heard.clear();
  PostInputMessage(m_tab->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y), screen);
  PostInputMessage(m_tab->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y), screen);
  DrainToolkitMessages();
  EXPECT_EQ(m_tab->GetCurSel(), 1);
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowVisible());
  // Besides showing the view, the click makes it the frame's active view.
  EXPECT_EQ(m_frame->GetActiveView(), second);
  const std::vector<std::pair<UINT, WPARAM>> expected{{WM_KTTAB_SELCHANGING, 0x3020}, {WM_KTTAB_SELCHANGE, 0x3020}};
  EXPECT_EQ(m_frame->heard, expected);
  // The visible view fills the page area.
  CRect page;
  m_tab->GetChildRect(&page);
  CRect view;
  second->GetWindowRect(&view);
  // The window rectangle is in screen coordinates, the page in the control's own, so one has to be
  // converted before they are compared.
  m_tab->ScreenToClient(&view);
  EXPECT_EQ(view, page);
}

TEST_F(KTTabCtrlTest, PageAreaLeavesRoomForTheTabsOnTheirSide) {
  for (DWORD style : {TCS_BOTTOM, DWORD{0}}) {
    SCOPED_TRACE(style);
    Make(300, style);
    CRect empty;
    m_tab->GetChildRect(&empty);
    EXPECT_TRUE(empty.IsRectEmpty());  // no tab selected
    AddPlain("a");
    CRect tab;
    m_tab->GetItemRect(0, &tab);
    CRect page;
    m_tab->GetChildRect(&page);
    // The page gives up the tab's height plus 5 on the side of the tabs and 3 on the other sides.
    // With tabs 18 high that is 23: the page runs from 3 to 177 with tabs at the bottom, and from
    // 23 to 197 with tabs at the top.
    const int thickness = tab.Height() + 5;
    if (style & TCS_BOTTOM)
      EXPECT_EQ(page, CRect(3, 3, 297, 200 - thickness));
    else
      EXPECT_EQ(page, CRect(3, thickness, 297, 197));
    m_tab->DestroyWindow();
  }
}

TEST_F(KTTabCtrlTest, LabelsShortenWidestFirstDownToTheirLimit) {
  Make(190);
  AddPlain("Files");
  AddPlain("A rather long label for a tab");
  AddPlain("Medium label");
  m_tab->SetAutoCondense(TRUE);
  // The shortest label stays whole while the longest is cut, because the widest one gives way
  // first.
  EXPECT_EQ(Shown(0), "Files");
  const std::string longest = Shown(1);
  ASSERT_GE(longest.size(), 3U);
  EXPECT_EQ(longest.substr(longest.size() - 3), "...");
  // Tabs fit (or could shrink no further).
  CRect last;
  m_tab->GetItemRect(2, &last);
  EXPECT_LE(last.right, 190);
  // With no room at all, every label stops at "..." or at its minimum width.
  m_tab->MoveWindow(CRect(0, 0, 20, 200));
  // Condenses again for the new width of 20, far less than three tabs need, so each label is
  // driven down to its limit.
  m_tab->CondenseLabels();
  for (int i = 0; i < 3; ++i) {
    const std::string s = Shown(i);
    SCOPED_TRACE(s);
    EXPECT_TRUE(s == "Files" || s.substr(s.size() - 3) == "...");
  }
  EXPECT_NE(Shown(1), "...");  // six average characters stay
  // A control with no room at all (not laid out yet) keeps the labels it shows.
  const std::string narrow = Shown(1);
  // A width of 0 must not count as "very narrow"; otherwise labels would be cut before the first
  // layout.
  m_tab->MoveWindow(CRect(0, 0, 0, 200));
  m_tab->CondenseLabels();
  EXPECT_EQ(Shown(1), narrow);
  // Switching it off brings the full labels back.
  m_tab->SetAutoCondense(FALSE);
  EXPECT_EQ(Shown(1), "A rather long label for a tab");
}

TEST_F(KTTabCtrlTest, DeferredInitialisationActsOnlyForTheNewestPosting) {
  // Nothing is drained, so the initialisation posted during creation is still waiting in the
  // queue.
  Make(300, TCS_BOTTOM, false);
  m_tab->SendInitialUpdate(TRUE);
  // Called directly only to post a second initialisation, so two are queued when the view is
  // added.
  m_tab->PreSubclassWindow();  // a second posting supersedes the first
  ASSERT_TRUE(m_tab->AddView("view", RUNTIME_CLASS(CountingView)));
  auto* view = static_cast<CountingView*>(m_tab->GetView(0));
  EXPECT_EQ(view->initialUpdates, 0);  // held back until the initialisation
  DrainToolkitMessages();
  // Both postings have been delivered by now, yet the view was updated once: the older one is
  // ignored.
  EXPECT_EQ(view->initialUpdates, 1);
  // The deferred step has also found the frame that the control belongs to.
  EXPECT_EQ(m_tab->GetFrame(), m_frame);
  // Views added after it get their initial update at once.
  ASSERT_TRUE(m_tab->AddView("later", RUNTIME_CLASS(CountingView)));
  EXPECT_EQ(static_cast<CountingView*>(m_tab->GetView(1))->initialUpdates, 1);
}

TEST_F(KTTabCtrlTest, FlatLookFramesThePageAndDropsViewBorders) {
  for (BOOL flat : {TRUE, FALSE}) {
    SCOPED_TRACE(flat);
    // Set before the control and its view are made, so both are built under the look being tested.
    ktAfxData->m_bFlatLook = flat;
    Make();
    ASSERT_TRUE(m_tab->AddView("view", RUNTIME_CLASS(CountingView)));
    // The view has a border of its own only outside the flat look, where the control draws the
    // frame itself.
    EXPECT_EQ((m_tab->GetView(0)->GetStyle() & WS_BORDER) != 0, !flat);
    RedrawWindow(m_tab->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect page;
    m_tab->GetChildRect(&page);
    HDC dc = GetDC(m_tab->m_hWnd);
    // The column just left of the page, half way down, is where the flat frame's line runs.
    const COLORREF frame = GetPixel(dc, page.left - 1, (page.top + page.bottom) / 2);
    ReleaseDC(m_tab->m_hWnd, dc);
    // Only the flat look fixes this colour; for the other one the test checks just the view's
    // border.
    if (flat) {
      EXPECT_EQ(frame, ktAfxData->m_clrBtnShadow);
    }
    m_tab->DestroyWindow();
  }
}

TEST_F(KTTabCtrlTest, EachTabShowsItsOwnTip) {
  Make();
  AddPlain("Files");
  AddPlain("Scenes");
  m_tab->UpdateTabTip(1, "Scenes of the stage");
  CToolTipCtrl* tips = m_tab->GetToolTips();
  ASSERT_NE(tips, nullptr);
  const auto tipAt = [&](int tab) {
    CRect r;
    m_tab->GetItemRect(tab, &r);
    TTHITTESTINFO hit;
    hit.hwnd = m_tab->m_hWnd;
    hit.pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (!tips->SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) return std::string("<none>");
    CString text;
    tips->GetText(text, m_tab.get(), hit.ti.uId);
    if (text.IsEmpty()) {
      // A tab whose text comes when asked.
      NMTTDISPINFO info;
      // Asks the control for the text with the notification a tooltip sends when it needs one; the
      // id from the hit test tells which tab is meant.
      info.hdr.hwndFrom = tips->m_hWnd;
      info.hdr.idFrom = hit.ti.uId;
      info.hdr.code = TTN_GETDISPINFO;
      m_tab->SendMessage(WM_NOTIFY, hit.ti.uId, reinterpret_cast<LPARAM>(&info));
      text = info.lpszText ? info.lpszText : "";
    }
    return std::string(text.GetString());
  };
  EXPECT_EQ(tipAt(0), "Files");
  // A text set with UpdateTabTip() replaces the label as the tip, while the other tab goes on
  // showing its label.
  EXPECT_EQ(tipAt(1), "Scenes of the stage");
  EXPECT_TRUE(m_tab->EnableToolTips(FALSE));
}

}  // namespace
