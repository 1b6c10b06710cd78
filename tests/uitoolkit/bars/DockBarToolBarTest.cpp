// The toolkit frame's dock bars and the bars in their rows: the last toolbar
// of a row hides buttons from its end behind its chevron when the row is too
// short and takes them back when there is room again, a toolbar with bars
// after it shows all its buttons, and a menu bar keeps a row of its own.
#include <memory>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "tests/uitoolkit/bars/DockFrameTestSupport.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/menus/MenuBar.h"

namespace {

constexpr UINT kSix = 7301;    // 301 .. 306
constexpr UINT kEight = 7302;  // 401 .. 404, a separator, 405 .. 408
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC;

// A toolbar of its own kind, as the main frame's user toolbar is.
class COwnToolBar : public CKTToolBar {};

class DockToolBarTest : public DockFrameTest {
 protected:
  void SetUp() override {
    static bool added = false;
    if (!added) {
      added = true;
      AddToolbarResource(kSix, 16, 15, {301, 302, 303, 304, 305, 306});
      AddBitmapResource(kSix, bartest::ImageStrip(6, 16, 15));
      AddToolbarResource(kEight, 16, 15, {401, 402, 403, 404, 0, 405, 406, 407, 408});
      AddBitmapResource(kEight, bartest::ImageStrip(8, 16, 15));
    }
    DockFrameTest::SetUp();
  }
  void TearDown() override {
    DockFrameTest::TearDown();
    m_toolbars.clear();
    m_menuBar.reset();
  }
  CKTToolBar* AddToolBar(UINT resource, UINT id, std::unique_ptr<CKTToolBar> bar = nullptr) {
    m_toolbars.push_back(bar ? std::move(bar) : std::make_unique<CKTToolBar>());
    CKTToolBar* made = m_toolbars.back().get();
    EXPECT_TRUE(made->CreateEx(m_frame, TBSTYLE_FLAT, kStyle, CRect(0, 0, 0, 0), id));
    EXPECT_TRUE(made->LoadToolBar(resource));
    made->EnableDocking(CBRS_ALIGN_ANY);
    return made;
  }
  // The frame made w wide, its bars laid out and painted.
  void Width(int w) {
    m_frame->SetWindowPos(nullptr, 0, 0, w, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
  static std::vector<bool> Hidden(CKTToolBar* bar) {
    std::vector<bool> hidden;
    for (int i = 0; i < bar->GetButtonCount(); ++i)
      if (bar->GetItemID(i) != 0) hidden.push_back(bar->IsButtonHidden(bar->GetItemID(i)) != FALSE);
    return hidden;
  }
  static int HiddenCount(CKTToolBar* bar) {
    int n = 0;
    for (bool h : Hidden(bar)) n += h ? 1 : 0;
    return n;
  }
  // Hidden buttons are the last ones, and the first button always shows.
  static bool HiddenFromTheEnd(CKTToolBar* bar) {
    const std::vector<bool> hidden = Hidden(bar);
    if (hidden.empty() || hidden.front()) return false;
    for (size_t i = 1; i < hidden.size(); ++i)
      if (hidden[i - 1] && !hidden[i]) return false;
    return true;
  }
  static bool ChevronShows(CKTToolBar* bar) {
    CKTExpButton* expand = bar->GetExpandButton();
    return expand && (expand->GetStyle() & WS_VISIBLE);
  }
  static int DockedLength(CKTToolBar* bar) { return bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK).cx; }

  std::vector<std::unique_ptr<CKTToolBar>> m_toolbars;
  std::unique_ptr<CKTMenuBar> m_menuBar;
};

TEST_F(DockToolBarTest, TheLastToolbarOfANarrowedRowHidesItsEndBehindTheChevronAndTakesItBackWhenWidened) {
  CKTToolBar* first = AddToolBar(kSix, 0xE810);
  CKTToolBar* last = AddToolBar(kEight, 0xE811);
  m_frame->DockControlBar(first, AFX_IDW_DOCKBAR_TOP);
  m_frame->DockControlBarLeftOf(last, first);
  Width(800);
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  ASSERT_EQ(dock->FindBar(first) + 1, dock->FindBar(last));  // one row
  const int firstLength = DockedLength(first);
  const int lastLength = DockedLength(last);
  EXPECT_EQ(HiddenCount(last), 0);
  EXPECT_FALSE(ChevronShows(last));

  // Each width leaves the last toolbar room for fewer of its buttons; the first keeps all of its.
  int before = 0;
  for (const int room : {lastLength - 20, lastLength - 60, lastLength - 110, 30}) {
    SCOPED_TRACE(room);
    Width(firstLength + room);
    EXPECT_EQ(HiddenCount(first), 0);
    EXPECT_GT(HiddenCount(last), before);
    before = HiddenCount(last);
    EXPECT_TRUE(HiddenFromTheEnd(last));
    EXPECT_TRUE(ChevronShows(last));
    // Both stay in their row; the last reaches to the row's end with its chevron there.
    EXPECT_EQ(dock->FindBar(first) + 1, dock->FindBar(last));
    const RECT a = FrameRect(first->m_hWnd), b = FrameRect(last->m_hWnd);
    EXPECT_EQ(b.top, a.top);
    EXPECT_EQ(b.left, a.right);
    if (DockedLength(last) <= room) {
      EXPECT_EQ(b.right, firstLength + room);
      const RECT chevron = FrameRect(last->GetExpandButton()->m_hWnd);
      EXPECT_LE(chevron.right, b.right);
      EXPECT_GE(chevron.left, b.right - 12 - 12);
      // The buttons left show before it.
      for (int i = 0; i < last->GetButtonCount(); ++i) {
        if (last->IsButtonHidden(last->GetItemID(i)) || last->GetItemID(i) == 0) continue;
        CRect r;
        last->GetItemRect(i, &r);
        last->ClientToScreen(&r);
        m_frame->ScreenToClient(&r);
        EXPECT_LE(r.right, chevron.left);
      }
    }
  }
  EXPECT_EQ(Hidden(last), (std::vector<bool>{false, true, true, true, true, true, true, true}));

  // Wider again: the buttons come back from the first hidden on, each only while the bar fits.
  for (const int room : {lastLength - 60, lastLength - 20}) {
    SCOPED_TRACE(room);
    Width(firstLength + room);
    EXPECT_LT(HiddenCount(last), before);
    before = HiddenCount(last);
    EXPECT_GT(before, 0);
    EXPECT_TRUE(HiddenFromTheEnd(last));
    EXPECT_LE(DockedLength(last), room);
  }
  Width(800);
  EXPECT_EQ(HiddenCount(last), 0);
  EXPECT_FALSE(ChevronShows(last));
  EXPECT_EQ(FrameRect(last->m_hWnd).right - FrameRect(last->m_hWnd).left, lastLength);
}

// Docked at the left, a toolbar too long for the frame's height gives up
// buttons from its end behind its chevron, and takes them back when taller.
TEST_F(DockToolBarTest, AToolbarDockedAtTheLeftIsShortenedToTheHeightAndShowsItsChevron) {
  CKTToolBar* bar = AddToolBar(kEight, 0xE810);
  m_frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  const int length = bar->CalcDynamicLayout(-1, LM_VERTDOCK).cy;
  auto height = [&](int h) {
    m_frame->SetWindowPos(nullptr, 0, 0, 800, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  };
  height(length - 60);
  EXPECT_GT(HiddenCount(bar), 0);
  EXPECT_TRUE(HiddenFromTheEnd(bar));
  EXPECT_TRUE(ChevronShows(bar));
  RECT client;
  m_frame->GetClientRect(&client);
  const RECT r = FrameRect(bar->m_hWnd);
  EXPECT_LE(r.bottom, client.bottom) << "the bar ends within the frame";
  const RECT chevron = FrameRect(bar->GetExpandButton()->m_hWnd);
  EXPECT_LE(chevron.bottom, r.bottom);
  height(length + 100);
  EXPECT_EQ(HiddenCount(bar), 0);
  EXPECT_FALSE(ChevronShows(bar));
}

// A toolbar docked alone at the left: the dock bar is as wide as the bar, and the last column of its
// buttons shows (a hot button's frame on both sides).
TEST_F(DockToolBarTest, AToolbarDockedAloneAtTheLeftShowsItsButtonsWhole) {
  const BOOL flat = KTGlobalData().m_bFlatLook;
  KTGlobalData().m_bFlatLook = TRUE;
  CKTToolBar* bar = AddToolBar(kSix, 0xE810);
  m_frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  const RECT placed = FrameRect(bar->m_hWnd);
  const RECT dock = FrameRect(DockBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd);
  EXPECT_LE(placed.right, dock.right) << "the dock bar holds the whole bar";
  CRect item;
  bar->GetItemRect(1, &item);
  POINT over{item.left + 4, item.top + 4};
  ::ClientToScreen(bar->m_hWnd, &over);
  SetCursorPos(over.x, over.y);
  bar->SendMessage(TB_SETHOTITEM, 1);
  RedrawWindow(m_frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  bar->ClientToScreen(&item);
  m_frame->ScreenToClient(&item);
  const QImage picture = ComposeWindow(m_frame->m_hWnd);
  const int middle = (item.top + item.bottom) / 2;
  const COLORREF frame = KTGlobalData().m_clrHighlight;
  EXPECT_EQ(PixelToColor(picture.pixel(item.left, middle) & 0xFFFFFF), frame) << "the hot frame's left line";
  EXPECT_EQ(PixelToColor(picture.pixel(item.right - 1, middle) & 0xFFFFFF), frame) << "and its right line";
  SetCursorPos(0, 0);
  KTGlobalData().m_bFlatLook = flat;
}

TEST_F(DockToolBarTest, AToolbarWithABarAfterItInItsRowShowsAllItsButtons) {
  CKTToolBar* first = AddToolBar(kEight, 0xE810);
  CKTToolBar* last = AddToolBar(kSix, 0xE811);
  m_frame->DockControlBar(first, AFX_IDW_DOCKBAR_TOP);
  const int firstLength = DockedLength(first);
  Width(firstLength - 40);
  EXPECT_GT(HiddenCount(first), 0);  // alone in its row, it was short of room
  Width(800);
  m_frame->DockControlBarLeftOf(last, first);
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  ASSERT_EQ(dock->FindBar(first) + 1, dock->FindBar(last));
  // With a bar after it the toolbar shows every button, though the row has room for
  // only 30 pixels more; the row's last bar makes do with what is left.
  Width(firstLength + 30);
  EXPECT_EQ(HiddenCount(first), 0);
  EXPECT_FALSE(ChevronShows(first));
  EXPECT_EQ(FrameRect(first->m_hWnd).right - FrameRect(first->m_hWnd).left, firstLength);
  EXPECT_EQ(FrameRect(last->m_hWnd).left, firstLength);
  EXPECT_GT(HiddenCount(last), 0);
  // Hidden by hand while a bar follows it, its buttons come straight back.
  first->HideOverflowButtons(firstLength, 80, TRUE);
  ASSERT_GT(HiddenCount(first), 0);
  m_frame->RecalcLayout();
  EXPECT_EQ(HiddenCount(first), 0);
  EXPECT_EQ(dock->FindBar(first) + 1, dock->FindBar(last));
}

TEST_F(DockToolBarTest, OnlyPlainToolbarsAreFittedToTheirRow) {
  CKTToolBar* own = AddToolBar(kEight, 0xE810, std::make_unique<COwnToolBar>());
  CKTToolBar* plain = AddToolBar(kEight, 0xE811);
  CKTToolBar* bottom = AddToolBar(kEight, 0xE812);
  CKTToolBar* left = AddToolBar(kEight, 0xE813);
  m_frame->DockControlBar(own, AFX_IDW_DOCKBAR_TOP);
  m_frame->DockControlBar(plain, AFX_IDW_DOCKBAR_TOP);
  m_frame->DockControlBar(bottom, AFX_IDW_DOCKBAR_BOTTOM);
  m_frame->DockControlBar(left, AFX_IDW_DOCKBAR_LEFT);
  Width(120);
  // Each alone in its row, too short for it: the plain ones give up buttons, the
  // toolbar of a derived kind keeps them however short its row.
  EXPECT_GT(HiddenCount(plain), 0);
  EXPECT_TRUE(ChevronShows(plain));
  EXPECT_GT(HiddenCount(bottom), 0);
  EXPECT_EQ(HiddenCount(own), 0);
  EXPECT_FALSE(ChevronShows(own));
  // On the left, one button a row, the bar fits the frame's height and keeps them all.
  EXPECT_EQ(HiddenCount(left), 0);
}

TEST_F(DockToolBarTest, AMenuBarDockedBesideAToolbarMovesToARowOfItsOwnOnTheNextIdleLayout) {
  CKTToolBar* toolbar = AddToolBar(kSix, 0xE810);
  m_frame->DockControlBar(toolbar, AFX_IDW_DOCKBAR_TOP);
  m_menuBar = std::make_unique<CKTMenuBar>();
  ASSERT_TRUE(m_menuBar->Create(m_frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0xE812));
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 0xE100, "&New");
  HMENU menu = CreateMenu();
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(menu, MF_STRING, 0xE140, "&Help");
  m_menuBar->SetMDIMenu(menu, nullptr);
  m_menuBar->EnableDocking(CBRS_ALIGN_ANY);
  Width(800);
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  m_frame->DockControlBarLeftOf(m_menuBar.get(), toolbar);
  // Docked beside the toolbar, it is given a row of its own in the bar array, and the
  // frame lays its bars out again when it is next idle.
  const int at = dock->FindBar(m_menuBar.get());
  ASSERT_GT(at, dock->FindBar(toolbar));
  EXPECT_EQ(dock->m_arrBars[static_cast<size_t>(at) - 1], nullptr);
  EXPECT_EQ(dock->m_arrBars[static_cast<size_t>(at) + 1], nullptr);
  EXPECT_NE(m_frame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
  EXPECT_EQ(FrameRect(m_menuBar->m_hWnd).top, FrameRect(toolbar->m_hWnd).top);  // still where it was dropped
  m_frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  DrainToolkitMessages();
  const RECT t = FrameRect(toolbar->m_hWnd), m = FrameRect(m_menuBar->m_hWnd);
  EXPECT_EQ(m.left, 0);
  EXPECT_GE(m.top, t.bottom);
  // Both rows, and the top dock bar's one-pixel edge.
  EXPECT_EQ(FrameRect(dock->m_hWnd).bottom - FrameRect(dock->m_hWnd).top,
            (t.bottom - t.top) + (m.bottom - m.top) + 1);
  // Alone in its row, it stays there.
  m_frame->RecalcLayout();
  EXPECT_EQ(dock->FindBar(m_menuBar.get()), at);
  EXPECT_EQ(m_frame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
}

}  // namespace
