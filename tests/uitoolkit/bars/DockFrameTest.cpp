/*
 * Drives toolkit frames through the DockFrameTest fixture: bars are added, docked and laid out,
 * then window rectangles, styles, focus, paints and pixels are read back. Bar drags and resizes
 * run a loop inside StartDrag or StartResize, so their mouse and key messages are posted first and
 * the loop then takes them in order. Sash drags have no such loop and are sent message by message.
 * Probe windows get messages queued between the moves and record what holds while the loop runs.
 * The expected sizes rest on a client area of 800 by 600. Tests that change the global look write
 * the old value back at the end.
 */
#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "tests/uitoolkit/bars/DockFrameTestSupport.h"
#include "platform/framework/View.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/window/WindowHost.h"
#include "uitoolkit/bars/DockContext.h"
#include "uitoolkit/bars/DockState.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/bars/ToolBarPainter.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ProfileStore.h"
#include "uitoolkit/core/WndHook.h"

namespace {

// The damage table further down spells this name out in its section names, such as "Control Bar
// State-Bar0", so the two have to change together.
constexpr const char* kName = "Control Bar State";

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

TEST_F(DockFrameTest, EnableDockingMakesFourToolkitDockBarsOnce) {
  std::vector<UINT> ids;
  for (CControlBar* bar : m_frame->m_listControlBars)
    if (DynamicDowncast<CKTDockBar>(bar)) ids.push_back(static_cast<UINT>(bar->GetDlgCtrlID()));
  EXPECT_EQ(ids, (std::vector<UINT>{AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                    AFX_IDW_DOCKBAR_RIGHT}));
  // A second EnableDocking may change the style of the dock bars already there, but it must not
  // add another set. Both halves are checked: the count stays the same and 0x80 arrives.
  const size_t count = m_frame->m_listControlBars.size();
  m_frame->EnableDocking(CBRS_ALIGN_ANY, 0x80);
  EXPECT_EQ(m_frame->m_listControlBars.size(), count);
  EXPECT_EQ(DockBar(AFX_IDW_DOCKBAR_LEFT)->m_dwStyleEx, 0x80u);
  EXPECT_EQ(m_frame->m_pFloatingFrameClass, RUNTIME_CLASS(CKTMiniDockFrameWnd));
}

TEST_F(DockFrameTest, ALoneDockingWindowOnTheLeftSpansTheSideWithItsExpandButtonOff) {
  // The toolbar at the top makes the left dock bar shorter than the client area, so spanning the
  // side and spanning the whole frame give different heights.
  CBlockBar* top = AddBar(300, 26, CBRS_ALIGN_TOP, 0xE810);
  CKTDockWindow* w = AddWindow("Project", SIZE{200, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(top);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  const RECT dock = FrameRect(DockBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd);
  const RECT r = FrameRect(w->m_hWnd);
  EXPECT_EQ(Height(r), Height(dock));
  EXPECT_EQ(Height(dock), 600 - Height(FrameRect(DockBar(AFX_IDW_DOCKBAR_TOP)->m_hWnd)));
  EXPECT_EQ(Width(r), 200);
  // The row sash towards the view, of which the left dock bar shows 4 pixels.
  EXPECT_EQ(Width(dock), 200 + 4);
  ASSERT_EQ(DockBar(AFX_IDW_DOCKBAR_LEFT)->Sashes().size(), 1u);
  EXPECT_TRUE(w->IsAloneInRow());
  // The update is called by hand, because the expand button takes its state from it and the test
  // does not wait for an idle moment.
  w->OnUpdateCmdUI(m_frame, FALSE);
  EXPECT_EQ(w->GetExpandState(), 3);
  ASSERT_TRUE(w->GetExpandButton());
  EXPECT_FALSE(w->GetExpandButton()->IsWindowEnabled());
}

// A dock bar is as thick as its rows, their row sashes, and an allowance
// for its edge: top +6 (its closing sash) with docking windows in its last
// row, else +1; left +4, else 0 (its widest bar whole); bottom +1; right 0. One row of a 26-pixel
// bar or of a docking window 90 pixels thick; the bottom and right dock bars
// have the row's sash before the row (6 and 7 pixels).
TEST_F(DockFrameTest, EachSideAddsItsEdgeAllowanceToItsRows) {
  struct Case {
    UINT dockBar;
    DWORD align;
    bool window;
    int thickness;
  } cases[] = {
      {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, false, 26 + 1},
      {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, true, 90 + 6},
      {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, false, 26},
      {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, true, 90 + 4},
      {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, false, 26 + 1},
      {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, true, 6 + 90 + 1},
      {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, false, 26},
      {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, true, 7 + 90},
  };
  // Bars of earlier cases are only hidden and remain in the frame, so each case needs an id of its
  // own.
  UINT id = 0xE830;
  for (const Case& c : cases) {
    const bool horz = c.dockBar == AFX_IDW_DOCKBAR_TOP || c.dockBar == AFX_IDW_DOCKBAR_BOTTOM;
    CControlBar* bar = nullptr;
    if (c.window)
      bar = AddWindow("W", horz ? SIZE{300, 90} : SIZE{90, 300}, c.align, id++);
    else
      bar = AddBar(300, 26, c.align, id++);
    m_frame->DockControlBar(bar);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
    // The thickness is checked twice, as the dock bar computes it and as the frame then places it,
    // so a frame that ignored the computed size would show up.
    const SIZE size = DockBar(c.dockBar)->CalcFixedLayout(FALSE, horz ? TRUE : FALSE);
    EXPECT_EQ(horz ? size.cy : size.cx, c.thickness)
        << "dock bar " << c.dockBar << (c.window ? " with a docking window" : " with a bar");
    const RECT placed = FrameRect(DockBar(c.dockBar)->m_hWnd);
    EXPECT_EQ(horz ? Height(placed) : Width(placed), c.thickness) << "dock bar " << c.dockBar << " as placed";
    // The bar is hidden before the next case, because each side is used twice and a leftover row
    // would be added to the thickness measured there.
    m_frame->ShowControlBar(bar, FALSE, FALSE);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
}

TEST_F(DockFrameTest, TwoWindowsInARowShareTheFreeRoomAndNeverDoubleTheirBorders) {
  CKTDockWindow* a = AddWindow("A", SIZE{200, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  // The newcomer goes after the bar it is docked beside, so B stands to the right of A.
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(dock->FindBar(a) + 1, dock->FindBar(b));  // one row
  const RECT ra = FrameRect(a->m_hWnd), rb = FrameRect(b->m_hWnd);
  // 800 = both windows and the sash between them; the newcomer kept its length.
  EXPECT_EQ(Width(ra) + Width(rb) + ktdock::kSashSize, 800);
  // B keeps the 300 it was made with, and A takes what is left, 800 - 300 less the sash.
  EXPECT_EQ(Width(rb), 300);
  EXPECT_EQ(rb.left, ra.right + ktdock::kSashSize);
  EXPECT_EQ(Height(ra), Height(rb));
  // No border line faces the sash.
  EXPECT_FALSE(a->GetBarStyle() & CBRS_BORDER_RIGHT);
  EXPECT_FALSE(b->GetBarStyle() & CBRS_BORDER_LEFT);
}

// A bar's toolkit style reaches the dock bar it is docked on; with bit 0x80
// there a toolbar keeps its border line towards a row sash, a docking window
// still loses its own.
TEST_F(DockFrameTest, WithStyleBit0x80OnlyDockingWindowsLoseTheirBordersAtASash) {
  CKTDockWindow* w = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CBlockBar* bar = AddBar(200, 26, CBRS_ALIGN_TOP, 0xE810);
  m_frame->DockControlBar(w);
  m_frame->DockControlBar(bar);
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  // The checks below rely on the window's row lying above the toolbar's: only then does the one
  // sash face the window's bottom and the toolbar's top.
  ASSERT_LT(dock->FindBar(w), dock->FindBar(bar));
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "bit 0x80" : "no bit 0x80");
    // The first argument holds the bits to remove and the second those to add, so the first pass
    // clears 0x80 and the second sets it.
    bar->ModifyBarStyleEx(flat ? 0 : 0x80, flat ? 0x80 : 0, FALSE);
    EXPECT_EQ(dock->m_dwStyleEx & 0x80, flat ? 0x80u : 0u);
    // A layout strips borders from the style, so both bars get all of theirs back before each
    // pass. Otherwise the loss in the first pass would be taken for a result of the second.
    w->SetBarStyle(w->GetBarStyle() | CBRS_BORDER_ANY);
    bar->SetBarStyle(bar->GetBarStyle() | CBRS_BORDER_ANY);
    m_frame->RecalcLayout();
    // The window's row comes first, the toolbar's after the sash below it.
    EXPECT_FALSE(w->GetBarStyle() & CBRS_BORDER_BOTTOM);
    EXPECT_EQ((bar->GetBarStyle() & CBRS_BORDER_TOP) != 0, flat);
  }
}

// Drags a sash of the dock bar by messages, as the mouse would.
void DragSash(CKTDockBar* dock, const CKTSashTracker& sash, int dx, int dy) {
  // The sash rectangle is in the dock bar's client coordinates. The hit test and the press take
  // screen coordinates, while the moves and the release take client ones, so both forms are kept.
  POINT at{(sash.m_rect.left + sash.m_rect.right) / 2, (sash.m_rect.top + sash.m_rect.bottom) / 2};
  POINT screen = at;
  ::ClientToScreen(dock->m_hWnd, &screen);
  const LPARAM sp = MAKELPARAM(screen.x, screen.y);
  // A failed ASSERT leaves only this helper; the calling test goes on and then fails on its sizes.
  ASSERT_EQ(dock->SendMessage(WM_NCHITTEST, 0, sp), HTBORDER);
  dock->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, sp);
  // An intermediate move at half the way makes the drag arrive in steps, so the sash has to be
  // measured from where it started and not from the last move.
  dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + dx / 2, at.y + dy / 2));
  dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + dx, at.y + dy));
  dock->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + dx, at.y + dy));
}

TEST_F(DockFrameTest, AWindowSashResizesItsNeighboursButNoneBelowItsCaption) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  const CKTSashTracker* sash = nullptr;
  // The dock bar keeps window sashes and row sashes in one list, so the type picks out the one
  // between A and B.
  for (const auto& s : dock->Sashes())
    if (dynamic_cast<const CKTWindowSash*>(s.get())) sash = s.get();
  ASSERT_TRUE(sash);
  const LONG before = Width(FrameRect(a->m_hWnd));
  DragSash(dock, *sash, 40, 0);
  m_frame->RecalcLayout();
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)), before + 40);
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)) + Width(FrameRect(b->m_hWnd)) + ktdock::kSashSize, 800);
  // Far to the right: B keeps its caption.
  for (const auto& s : dock->Sashes())
    if (dynamic_cast<const CKTWindowSash*>(s.get())) sash = s.get();
  // The sash is looked up again after the layout instead of reusing the earlier pointer, as a
  // layout may rebuild the list.
  DragSash(dock, *sash, 2000, 0);
  m_frame->RecalcLayout();
  EXPECT_EQ(Width(FrameRect(b->m_hWnd)), b->GetCaptionSize());
  // With B down to its caption, A gets everything else, so the two checks together show that no
  // room is lost at the limit.
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)), 800 - ktdock::kSashSize - b->GetCaptionSize());
}

// While a sash is dragged its band shows what lies beneath it inverted:
// wholly with the flat look, every other pixel (the halftone) without it, so
// it shows over the white view as over the bars' face.
TEST_F(DockFrameTest, ADraggedSashsBandIsTheInverseOfWhatLiesBeneathIt) {
  // The look is a global setting; it is kept here and written back after the loop, so that later
  // tests do not run with the last case's value.
  CKTGlobalData& g = KTGlobalData();
  const BOOL flat = g.m_bFlatLook;
  CKTDockWindow* w = AddWindow("Project", SIZE{220, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_LEFT);
  ASSERT_EQ(dock->Sashes().size(), 1u);
  struct Case {
    BOOL flatLook;
    int dx;  // over the view (white), or back over the window's caption and face
  };
  for (const Case c : {Case{TRUE, 60}, Case{TRUE, -120}, Case{FALSE, 60}, Case{FALSE, -120}}) {
    SCOPED_TRACE(testing::Message() << "flat " << c.flatLook << ", moved " << c.dx);
    g.m_bFlatLook = c.flatLook;
    ::RedrawWindow(m_frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The picture is taken after a full redraw in the look under test, because every pixel of the
    // dragged state is compared with it.
    const QImage before = ComposeWindow(m_frame->m_hWnd);
    const CKTSashTracker& sash = *dock->Sashes()[0];
    // The press is at a fixed height of 300, well inside the side. Only x changes in the drag,
    // since this sash moves across.
    POINT at{(sash.m_rect.left + sash.m_rect.right) / 2, 300};
    POINT screen = at;
    ::ClientToScreen(dock->m_hWnd, &screen);
    ASSERT_EQ(dock->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTBORDER);
    dock->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(screen.x, screen.y));
    dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + c.dx, at.y));
    const QImage during = ComposeWindow(m_frame->m_hWnd);
    // The band: the tracking rectangle, a pixel thinner on each side across.
    CRect band = sash.m_rectTrack;
    ::InflateRect(&band, -1, 0);
    // An empty band would make every count below zero and the test would pass without having
    // looked at anything.
    ASSERT_FALSE(band.IsRectEmpty());
    int inverted = 0, kept = 0, wrong = 0, colours = 0;
    const unsigned first = before.pixel(band.left, band.top) & 0xFFFFFFu;
    // Which colour of the checkerboard the halftone inverts: the one at the band's corner, or the other.
    const int parity = ((band.left + band.top) & 1) ^ ((during.pixel(band.left, band.top) & 0xFFFFFFu) == first);
    // The scan goes two pixels past the band on each side, so that inversion spilling over its
    // edge is counted as wrong.
    for (int y = band.top - 2; y < band.bottom + 2; ++y)
      for (int x = band.left - 2; x < band.right + 2; ++x) {
        // Pixels outside the picture are skipped. If part of the band lay there, the total checked
        // below would come out too small.
        if (x < 0 || y < 0 || x >= before.width() || y >= before.height()) continue;
        const unsigned under = before.pixel(x, y) & 0xFFFFFFu, shown = during.pixel(x, y) & 0xFFFFFFu;
        if (!band.PtInRect(POINT{x, y})) {
          wrong += shown != under;  // nothing changes beside the band
          continue;
        }
        colours += under != first;
        // The halftone inverts the pixels of one colour of its checkerboard.
        const bool inverts = c.flatLook || ((x + y) & 1) == parity;
        // The mask drops the alpha byte, which the complement would flip too. A pixel is right
        // only if it is inverted where it should be and untouched where it should not.
        if (shown == (~under & 0xFFFFFFu) && inverts)
          ++inverted;
        else if (shown == under && !inverts)
          ++kept;
        else
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(inverted + kept, band.Width() * band.Height());
    EXPECT_EQ(kept, c.flatLook ? 0 : band.Width() * band.Height() / 2);
    if (c.dx < 0) EXPECT_GT(colours, 0) << "the band lies over the caption's lines as well as the face";
    // The cancel leaves the sash where it was, so the next case starts from the same layout, and
    // it has to give the mouse back too.
    dock->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
  g.m_bFlatLook = flat;
}

TEST_F(DockFrameTest, ARowSashSetsTheRowsThicknessWithinTheRoomLeft) {
  CKTDockWindow* w = AddWindow("Output", SIZE{400, 150}, CBRS_ALIGN_BOTTOM, 0xE820);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
  // The lone window at the bottom has one sash, the row's own, so index 0 is safe to use in the
  // drags below.
  ASSERT_EQ(dock->Sashes().size(), 1u);
  EXPECT_EQ(Height(FrameRect(w->m_hWnd)), 150);
  // On the bottom dock bar the row grows as its sash moves up.
  DragSash(dock, *dock->Sashes()[0], 0, -50);
  m_frame->RecalcLayout();
  // Moving the sash up by 50 takes the row from 150 to 200.
  EXPECT_EQ(Height(FrameRect(w->m_hWnd)), 200);
  DragSash(dock, *dock->Sashes()[0], 0, 5000);
  m_frame->RecalcLayout();
  EXPECT_EQ(Height(FrameRect(w->m_hWnd)), 2);  // the least a row of docking windows keeps
  // A drag far past the top must stop at the room there is: the dock bar may not become higher
  // than the client area.
  DragSash(dock, *dock->Sashes()[0], 0, -5000);
  m_frame->RecalcLayout();
  EXPECT_LE(Height(FrameRect(dock->m_hWnd)), 600);
}

TEST_F(DockFrameTest, TheLayoutComesBackAfterARestart) {
  // Both frames are built by the same steps with the same ids, since a saved layout finds its bars
  // by id. The order of the returned list gives the indexes used below.
  auto build = [this](CKTFrameWnd* frame, UINT base) {
    CBlockBar* t1 = AddBar(200, 26, CBRS_ALIGN_TOP, base, frame);
    CBlockBar* t2 = AddBar(150, 26, CBRS_ALIGN_TOP, base + 1, frame);
    CBlockBar* hidden = AddBar(120, 26, CBRS_ALIGN_TOP, base + 2, frame);
    CBlockBar* floating = AddBar(100, 26, CBRS_ALIGN_TOP, base + 3, frame);
    CKTDockWindow* project = AddWindow("Project", SIZE{220, 100}, CBRS_ALIGN_LEFT, base + 4, frame);
    CKTDockWindow* output = AddWindow("Output", SIZE{500, 140}, CBRS_ALIGN_BOTTOM, base + 5, frame);
    frame->DockControlBar(t1);
    frame->DockControlBar(t2);
    frame->DockControlBar(hidden);
    frame->DockControlBar(floating);
    frame->DockControlBar(project);
    frame->DockControlBar(output);
    frame->RecalcLayout();
    return std::vector<CControlBar*>{t1, t2, hidden, floating, project, output};
  };
  const std::vector<CControlBar*> first = build(m_frame, 0xE810);
  // The user's changes: a toolbar beside another, one hidden, one floating, sizes changed.
  m_frame->DockControlBarLeftOf(first[1], first[0]);
  m_frame->ShowControlBar(first[2], FALSE, FALSE);
  m_frame->FloatControlBar(first[3], POINT{500, 300});
  auto* project = static_cast<CKTDockWindow*>(first[4]);
  project->SetDockedSize(SIZE{260, 500});
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  // Docked bars in their frame's client coordinates, floating ones on the screen.
  auto place = [](CControlBar* bar, CFrameWnd* frame) {
    RECT r;
    ::GetWindowRect(bar->m_hWnd, &r);
    if (!bar->IsFloating()) {
      ::ScreenToClient(frame->m_hWnd, reinterpret_cast<POINT*>(&r.left));
      ::ScreenToClient(frame->m_hWnd, reinterpret_cast<POINT*>(&r.right));
    }
    return r;
  };
  std::vector<RECT> rects(first.size());
  // The places are read before the second frame exists, so that its creation cannot affect what is
  // compared.
  for (size_t i = 0; i < first.size(); ++i) rects[i] = place(first[i], m_frame);
  m_frame->SaveBarState(kName);

  CKTFrameWnd* again = NewFrame();
  ASSERT_TRUE(again);
  const std::vector<CControlBar*> second = build(again, 0xE810);
  again->LoadBarState(kName);
  again->RecalcLayout();
  DrainToolkitMessages();
  for (size_t i = 0; i < second.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(second[i]->IsVisible(), first[i]->IsVisible());
    EXPECT_EQ(second[i]->IsFloating(), first[i]->IsFloating());
    // The rectangle of a hidden bar says nothing about the layout, so only its visibility and
    // floating state are compared.
    if (!second[i]->IsVisible()) continue;
    const RECT a = rects[i], b = place(second[i], again);
    EXPECT_TRUE(EqualRect(&a, &b)) << a.left << "," << a.top << "," << a.right << "," << a.bottom << " / " << b.left
                                   << "," << b.top << "," << b.right << "," << b.bottom;
  }
  // 260 is the changed size and 220 the one build gives, so this shows that the size came from the
  // saved layout.
  EXPECT_EQ(static_cast<CKTDockWindow*>(second[4])->GetCurrentWidth(), 260);
  again->DestroyWindow();
}

TEST_F(DockFrameTest, ALayoutNamingAnUnknownBarIsIgnoredWhole) {
  CBlockBar* t1 = AddBar(200, 26, CBRS_ALIGN_TOP, 0xE810);
  CBlockBar* extra = AddBar(100, 26, CBRS_ALIGN_TOP, 0xE811);
  CKTDockWindow* w = AddWindow("Project", SIZE{220, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(t1);
  m_frame->DockControlBar(extra);
  m_frame->DockControlBar(w);
  // The toolbar floats when the layout is saved and is docked in the other frame. Applying even
  // that part of the layout would make it float there.
  m_frame->FloatControlBar(t1, POINT{400, 300});
  m_frame->RecalcLayout();
  m_frame->SaveBarState(kName);

  // A build without the extra toolbar.
  CKTFrameWnd* other = NewFrame();
  // This frame has the ids of the toolbar and the window but none for 0xE811, which the saved
  // layout also names.
  CBlockBar* o1 = AddBar(200, 26, CBRS_ALIGN_TOP, 0xE810, other);
  CKTDockWindow* ow = AddWindow("Project", SIZE{220, 100}, CBRS_ALIGN_LEFT, 0xE820, other);
  other->DockControlBar(o1);
  other->DockControlBar(ow);
  other->RecalcLayout();
  const RECT before = FrameRect(o1->m_hWnd, other);
  other->LoadBarState(kName);
  other->RecalcLayout();
  EXPECT_FALSE(o1->IsFloating());  // nothing of it was applied
  const RECT after = FrameRect(o1->m_hWnd, other);
  EXPECT_TRUE(EqualRect(&before, &after));
  other->DestroyWindow();
}

TEST_F(DockFrameTest, DamagedLayoutsNeverCrashAndChangeNothing) {
  CBlockBar* t1 = AddBar(200, 26, CBRS_ALIGN_TOP, 0xE810);
  CKTDockWindow* w = AddWindow("Project", SIZE{220, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(t1);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  // The change gets the number of the docking window's section, because that number is assigned
  // when the layout is saved and can only be looked up then.
  struct Damage {
    const char* what;
    std::function<void(CKTProfileStore&, int windowSection)> apply;
  };
  // Each entry spoils one thing in a layout that is otherwise whole: counts far beyond the real
  // ones, an id no bar has, size records too short or with an absurd value, and a missing section.
  const Damage damages[] = {
      {"huge section count", [](CKTProfileStore& s, int) { s.WriteProfileInt("Control Bar State-Summary", "Bars", 1 << 30); }},
      {"huge bar list", [](CKTProfileStore& s, int) { s.WriteProfileInt("Control Bar State-Bar0", "Bars", 1 << 26); }},
      {"a bar id of nothing", [](CKTProfileStore& s, int) { s.WriteProfileInt("Control Bar State-Bar0", "Bar#1", 0x7777); }},
      {"short size record", [](CKTProfileStore& s, int sec) {
         const BYTE few[3] = {1, 2, 3};
         s.WriteProfileBinary(CKTDockState::BarSection(kName, sec), "Bar Position", few, 3);
       }},
      {"size record of a giant", [](CKTProfileStore& s, int sec) {
         // Only the fourth byte is set. Read as a little-endian number, the first four bytes give
         // 0x7F000000, more than two billion.
         BYTE big[44] = {};
         big[3] = 0x7F;
         s.WriteProfileBinary(CKTDockState::BarSection(kName, sec), "Bar Position", big, 44);
       }},
      {"no section for the docking window", [](CKTProfileStore& s, int sec) {
         // A null entry name stands for the whole section, which is thereby removed.
         s.WriteProfileString(CKTDockState::BarSection(kName, sec), nullptr, nullptr);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The toolbar floats while the layout is saved and is docked again before it is loaded. If the
    // damaged layout were applied, the toolbar would float, so finding it docked shows that the
    // load was refused.
    m_frame->FloatControlBar(t1, POINT{400, 300});
    m_frame->RecalcLayout();
    m_frame->SaveBarState(kName);
    m_frame->DockControlBar(t1, AFX_IDW_DOCKBAR_TOP);
    m_frame->RecalcLayout();
    const int section = CKTDockState::FindBarSection(kName, 0xE820);
    ASSERT_GE(section, 0);
    CKTProfileStore store(HKEY_CURRENT_USER);
    // The damage comes after the save, and each pass saves afresh, so a pass does not depend on
    // what the one before it spoiled.
    d.apply(store, section);
    const RECT before = FrameRect(w->m_hWnd);
    m_frame->LoadBarState(kName);
    m_frame->RecalcLayout();
    EXPECT_FALSE(t1->IsFloating());
    const RECT after = FrameRect(w->m_hWnd);
    EXPECT_TRUE(EqualRect(&before, &after));
  }
}

TEST_F(DockFrameTest, ADoubleClickFloatsADockingWindowAtItsFloatingSizeAndBackIntoItsRow) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  ASSERT_TRUE(b->m_pDockContext);
  // With a remembered floating place set, the toggle does not have to fall back on the docked
  // corner.
  b->m_pDockContext->m_ptMRUFloatPos = POINT{300, 250};
  b->m_pDockContext->ToggleDocking();
  DrainToolkitMessages();
  EXPECT_TRUE(b->IsFloating());
  // The floating width is 120 although the window was docked 300 wide: the floating size is kept
  // apart from the docked one.
  EXPECT_EQ(b->GetCurrentWidth(), 120);  // its floating square
  // A fills the row alone now.
  m_frame->RecalcLayout();
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)), 800);
  // A double click on the caption of its floating frame (which could hold
  // several bars but holds this one) docks it again.
  ASSERT_TRUE(b->m_pDockBar);
  // A floating bar sits in a dock bar of its own, whose parent is the floating frame, so the frame
  // is reached through two steps up.
  HWND floating = ::GetParent(b->m_pDockBar->m_hWnd);
  RECT fr;
  ::GetWindowRect(floating, &fr);
  ::SendMessage(floating, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(fr.left + 20, fr.top + 4));
  DrainToolkitMessages();
  m_frame->RecalcLayout();
  EXPECT_FALSE(b->IsFloating());
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  // Equal row starts mean one row, so the window returned beside A and did not open a row of its
  // own.
  EXPECT_EQ(dock->RowStartOf(dock->FindBar(b)), dock->RowStartOf(dock->FindBar(a)));
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)) + Width(FrameRect(b->m_hWnd)) + ktdock::kSashSize, 800);
}

TEST_F(DockFrameTest, ExpandTakesTheRowAndContractGivesItBack) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  // The width before expanding is kept, because contracting has to bring back exactly this share
  // of the row.
  const LONG wa = Width(FrameRect(a->m_hWnd));
  a->SendMessage(WM_COMMAND, ID_KT_DOCKWINDOW_EXPAND, reinterpret_cast<LPARAM>(a->GetExpandButton()->m_hWnd));
  m_frame->RecalcLayout();
  EXPECT_TRUE(a->IsExpanded());
  // An expanded window leaves its neighbour just the caption, so the neighbour can still be
  // reached.
  EXPECT_EQ(Width(FrameRect(b->m_hWnd)), b->GetCaptionSize());
  // The button's state is brought up to date first; the tip read next belongs to the expanded
  // window, whose button contracts it.
  a->OnUpdateCmdUI(m_frame, FALSE);
  EXPECT_EQ(a->GetExpandState(), 6);
  CString tip;
  a->GetToolTip()->GetText(tip, a->GetExpandButton());
  EXPECT_EQ(tip, CString("Contract docked window"));
  a->GetToolTip()->GetText(tip, a->GetHideButton());
  EXPECT_EQ(tip, CString("Hide docked window"));
  a->SendMessage(WM_COMMAND, ID_KT_DOCKWINDOW_EXPAND, reinterpret_cast<LPARAM>(a->GetExpandButton()->m_hWnd));
  m_frame->RecalcLayout();
  EXPECT_FALSE(a->IsExpanded());
  EXPECT_EQ(Width(FrameRect(a->m_hWnd)), wa);
  // The hide button hides the window.
  a->SendMessage(WM_COMMAND, ID_KT_DOCKWINDOW_HIDE, reinterpret_cast<LPARAM>(a->GetHideButton()->m_hWnd));
  EXPECT_FALSE(a->IsVisible());
}

// A double click on a caption floats a docked window and docks a floating
// one, also when the whole gesture is queued before the program takes its
// first press (a busy program): the press starts the drag tracker, which
// must end at the release and leave the double click to the window.
TEST_F(DockFrameTest, ADoubleClickQueuedWholeOnACaptionFloatsAndDocksTheWindow) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  m_frame->DockControlBar(a);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  ASSERT_FALSE(a->IsFloating());
  // Docked: the caption is the window's own client area.
  CRect caption;
  a->GetCaptionRect(caption);
  POINT at{caption.left + 30, (caption.top + caption.bottom) / 2};
  // The caption may run across the window or down it. The point is taken 30 pixels along its
  // longer direction and halfway across the shorter one.
  if (caption.Width() < caption.Height()) at = POINT{(caption.left + caption.right) / 2, caption.top + 30};
  POINT screen = at;
  ::ClientToScreen(a->m_hWnd, &screen);
  // The mask keeps the low 16 bits of each coordinate, so a negative value cannot spill into the
  // other half of the message word.
  const LPARAM client = MAKELPARAM(static_cast<unsigned>(at.x) & 0xFFFF, static_cast<unsigned>(at.y) & 0xFFFF);
  // This is the order in which Windows reports a double click: press, release, double click,
  // release. All four are queued before any of them is dispatched.
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
    PostInputMessage(a->m_hWnd, m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, client, screen);
  DrainToolkitMessages();
  ASSERT_TRUE(a->IsFloating()) << "the docked window did not float";
  EXPECT_EQ(::GetCapture(), nullptr);
  // Floating: the caption is its frame's.
  ASSERT_TRUE(a->m_pDockBar);
  HWND floating = ::GetParent(a->m_pDockBar->m_hWnd);
  RECT fr;
  ::GetWindowRect(floating, &fr);
  // The client origin on the screen is where the floating frame's caption ends, so halfway between
  // the frame's top and this point lies inside the caption.
  POINT top{0, 0};
  ::ClientToScreen(floating, &top);
  const POINT on{fr.left + 24, (fr.top + top.y) / 2};
  const LPARAM where = MAKELPARAM(static_cast<unsigned>(on.x) & 0xFFFF, static_cast<unsigned>(on.y) & 0xFFFF);
  // Nonclient mouse messages carry screen coordinates, so the same point serves as the parameter
  // and as the input position.
  for (UINT m : {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP})
    PostInputMessage(floating, m, HTCAPTION, where, on);
  DrainToolkitMessages();
  EXPECT_FALSE(a->IsFloating()) << "the floating window did not dock";
  EXPECT_EQ(::GetCapture(), nullptr);
}

// A caption button acts once, when a click on it ends there: not when it is
// pressed or takes the focus, not later when the focus leaves it, and not for
// a press that is let go away from it.
TEST_F(DockFrameTest, ACaptionButtonActsOnceWhenAClickOnItEnds) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  HWND view = ::GetDlgItem(m_frame->m_hWnd, AFX_IDW_PANE_FIRST);
  ASSERT_TRUE(view);
  // The mouse as the input would give it: posted to the button, in its client coordinates.
  auto mouse = [](HWND button, UINT message, WPARAM keys, POINT at) {
    POINT screen = at;
    ::ClientToScreen(button, &screen);
    PostInputMessage(button, message, keys,
                     MAKELPARAM(static_cast<unsigned>(at.x) & 0xFFFF, static_cast<unsigned>(at.y) & 0xFFFF), screen);
  };
  // Each entry pairs a button with a check of its effect and a way to take the effect back, so
  // both go through the same steps. The functions refer to the test's locals and must not outlive
  // them.
  const struct {
    const char* what;
    CKTBarButton* button;
    std::function<bool()> acted;
    std::function<void()> undo;
  } buttons[] = {
      {"hide", a->GetHideButton(), [&] { return !a->IsVisible(); },
       [&] { m_frame->ShowControlBar(a, TRUE, FALSE); }},
      {"expand", a->GetExpandButton(), [&] { return a->IsExpanded() != FALSE; },
       [&] {
         // The undo sends the command as a click would, without going through the mouse, so it
         // does not depend on the behaviour under test.
         a->SendMessage(WM_COMMAND, MAKEWPARAM(ID_KT_DOCKWINDOW_EXPAND, BN_CLICKED),
                        reinterpret_cast<LPARAM>(a->GetExpandButton()->m_hWnd));
       }},
  };
  for (const auto& c : buttons) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.button && c.button->m_hWnd);
    HWND h = c.button->m_hWnd;
    RECT r;
    ::GetClientRect(h, &r);
    // The second point lies 40 pixels beyond the button's lower right corner, clearly outside it.
    const POINT inside{r.right / 2, r.bottom / 2}, away{r.right + 40, r.bottom + 40};
    ASSERT_FALSE(c.acted());
    mouse(h, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    DrainToolkitMessages();
    EXPECT_FALSE(c.acted()) << "acted on the press";
    mouse(h, WM_LBUTTONUP, 0, inside);
    DrainToolkitMessages();
    EXPECT_TRUE(c.acted()) << "the click did not act";
    // The effect is undone before the focus moves away, so a late second action would show as the
    // effect coming back.
    c.undo();
    DrainToolkitMessages();
    ASSERT_FALSE(c.acted());
    ::SetFocus(view);
    DrainToolkitMessages();
    EXPECT_FALSE(c.acted()) << "acted when the focus left the button";
    // Pressed, moved off and let go there: nothing.
    mouse(h, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    // The move takes the mouse off the button while it is still held, so the release that follows
    // belongs to no click.
    mouse(h, WM_MOUSEMOVE, MK_LBUTTON, away);
    mouse(h, WM_LBUTTONUP, 0, away);
    DrainToolkitMessages();
    EXPECT_FALSE(c.acted()) << "a press let go away from the button acted";
    ::SetFocus(view);
    DrainToolkitMessages();
    EXPECT_FALSE(c.acted()) << "acted when the focus left the button after the press";
  }
}

}  // namespace

namespace {
TEST_F(DockFrameTest, AWindowMovedBesideAnotherSharesItsColumn) {
  CKTDockWindow* a = AddWindow("A", SIZE{190, 100}, CBRS_ALIGN_LEFT, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{190, 100}, CBRS_ALIGN_LEFT, 0xE821);
  m_frame->DockControlBar(a);
  // B first gets a column of its own, so the move that follows has something to change.
  m_frame->DockControlBar(b, AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  const RECT ra = FrameRect(a->m_hWnd), rb = FrameRect(b->m_hWnd);
  EXPECT_EQ(ra.left, rb.left);
  // The whole height of 600 is used up by the two windows and one sash. B keeps its 100 and A has
  // the rest.
  EXPECT_EQ(Height(ra) + Height(rb) + ktdock::kSashSize, 600) << Height(ra) << " " << Height(rb);
  EXPECT_EQ(Height(rb), 100);
}
}  // namespace

namespace {

// Posts a mouse message at a screen point to the bar, as the mouse would send it.
void PostMouse(CControlBar* bar, UINT message, WPARAM keys, POINT screen) {
  // The cursor is moved along with each post, but the messages are read later. After several posts
  // it stands at the last point, and callers put it back before a drag starts.
  SetCursorPos(screen.x, screen.y);
  POINT client = screen;
  ::ScreenToClient(bar->m_hWnd, &client);
  PostMessage(bar->m_hWnd, message, keys,
              MAKELPARAM(static_cast<unsigned>(client.x) & 0xFFFF, static_cast<unsigned>(client.y) & 0xFFFF));
}

// A drag by the mouse through the points; with `escape` it is cancelled at the last one.
void Drag(CControlBar* bar, POINT from, const std::vector<POINT>& through, bool escape = false) {
  // The whole gesture is queued first, because StartDrag does not return until the drag ends.
  // Without a release or an Escape in the queue it would go on waiting. The list must hold at
  // least one point, as its last one is used for the release.
  for (POINT p : through) PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, p);
  if (escape)
    PostMessage(bar->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  else
    PostMouse(bar, WM_LBUTTONUP, 0, through.back());
  // Posting left the cursor at the last point; the drag has to begin with it at the place of the
  // press.
  SetCursorPos(from.x, from.y);
  bar->m_pDockContext->StartDrag(from);
  DrainToolkitMessages();
}

// A bar that belongs to no dock bar gives 0, which none of the dock bars' ids is.
UINT DockId(CControlBar* bar) { return bar->m_pDockBar ? static_cast<UINT>(bar->m_pDockBar->GetDlgCtrlID()) : 0; }

TEST_F(DockFrameTest, AToolbarMovesLiveToTheLeftOutToFloatAndBack) {
  CBlockBar* bar = AddBar(200, 26, CBRS_ALIGN_TOP | CBRS_GRIPPER, 0xE810);
  m_frame->DockControlBar(bar);
  m_frame->RecalcLayout();
  RECT r;
  ::GetWindowRect(bar->m_hWnd, &r);
  // Three pixels in from the left edge is the gripper, so the press starts a drag.
  const POINT grip{r.left + 3, r.top + 10};
  // To the frame's left edge: docked there, standing.
  Drag(bar, grip, {POINT{grip.x + 40, grip.y + 100}, POINT{3, 300}});
  EXPECT_EQ(DockId(bar), AFX_IDW_DOCKBAR_LEFT);
  ::GetWindowRect(bar->m_hWnd, &r);
  EXPECT_GT(Height(r), Width(r));
  // Out into the open: floating.
  const POINT top{r.left + 10, r.top + 3};
  // The first point only leads away from the side, and the second, at 400, 300, is far from every
  // edge, where no dock bar takes the drop.
  Drag(bar, top, {POINT{top.x + 100, top.y}, POINT{400, 300}});
  EXPECT_EQ(DockId(bar), AFX_IDW_DOCKBAR_FLOAT);
  // A drag cancelled with Escape leaves it where it was.
  ::GetWindowRect(bar->m_hWnd, &r);
  const RECT before = r;
  const POINT inside{r.left + 5, r.top + 5};
  // The last point is the one that docked the toolbar on the left before, so only the Escape can
  // keep it floating here.
  Drag(bar, inside, {POINT{inside.x + 60, inside.y}, POINT{3, 300}}, true);
  EXPECT_EQ(DockId(bar), AFX_IDW_DOCKBAR_FLOAT);
  ::GetWindowRect(bar->m_hWnd, &r);
  EXPECT_TRUE(EqualRect(&r, &before));
  // A double click docks it where it was last docked.
  bar->m_pDockContext->ToggleDocking();
  DrainToolkitMessages();
  EXPECT_EQ(DockId(bar), AFX_IDW_DOCKBAR_LEFT);
}

// Counts the paints that draw in a window (a paint while its drawing is held back draws nothing).
class PaintCount : public CKTWndHook {
 public:
  // The paint is counted before it is passed on to the window, which then handles it as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT && !IsWindowUpdateLocked(m_hWnd)) ++paints;
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
  int paints = 0;
};

// Between two moves of a drag: lets the pending paints happen, then keeps
// how often each window was painted since the last time.
class StepProbe : public CWnd {
 public:
  // The counters belong to the test; the probe only reads them and sets them back to zero.
  std::vector<PaintCount*> counts;
  std::vector<std::vector<int>> steps;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // On WM_APP the pending paints are dispatched first and then counted, so they belong to the
    // move just made. Each counter is set back to zero, so an entry in steps covers only the time
    // since the last WM_APP.
    if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
    MSG m;
    while (PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessage(&m);
    steps.emplace_back();
    for (PaintCount* c : counts) {
      steps.back().push_back(c->paints);
      c->paints = 0;
    }
    return 0;
  }
};

// A bar that paints itself at once whenever it is moved or sized, as a
// toolbar whose buttons follow its place does.
class CEagerBar : public CBlockBar {
 public:
  CEagerBar() : CBlockBar(200, 26) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The base class goes first, so the bar already has its new place when it paints.
    // RDW_UPDATENOW makes that happen inside this message and not later from the queue.
    const LRESULT result = CBlockBar::WindowProc(message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGED) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return result;
  }
};

// Each step of a docked toolbar's live drag paints what it changed once,
// after the step: the bar and the dock bars it lays out, never the view or a
// bar it does not move; and the screen shows afterwards what a whole redraw
// shows.
TEST_F(DockFrameTest, EachStepOfALiveDragPaintsWhatItChangedOnce) {
  CEagerBar eager;
  CBlockBar* bar = &eager;
  ASSERT_TRUE(eager.Create(m_frame, CBRS_ALIGN_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY, 0xE810));
  eager.EnableDocking(CBRS_ALIGN_ANY);
  // This toolbar stands on the left side, which the first two moves do not touch, so a paint of it
  // in those steps would be needless work.
  CBlockBar* other = AddBar(200, 26, CBRS_ALIGN_LEFT | CBRS_GRIPPER, 0xE811);
  m_frame->DockControlBar(bar);
  m_frame->DockControlBar(other, AFX_IDW_DOCKBAR_LEFT);
  m_frame->RecalcLayout();
  DrainToolkitMessages();
  const HWND view = ::GetDlgItem(m_frame->m_hWnd, AFX_IDW_PANE_FIRST);
  ASSERT_TRUE(view);
  const std::vector<HWND> windows{m_frame->m_hWnd, view, DockBar(AFX_IDW_DOCKBAR_TOP)->m_hWnd,
                                  DockBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd, bar->m_hWnd, other->m_hWnd};
  // The names index the windows in the order of the list above, and the counts follow the same
  // order. A window added to one has to be added to the other at the same place.
  enum { kFrame, kView, kTop, kLeft, kBar, kOther };
  std::vector<std::unique_ptr<PaintCount>> hooks;
  StepProbe probe;
  ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  for (HWND h : windows) {
    hooks.push_back(std::make_unique<PaintCount>());
    hooks.back()->HookWindow(h);
    probe.counts.push_back(hooks.back().get());
  }
  RECT r;
  ::GetWindowRect(bar->m_hWnd, &r);
  const POINT grip{r.left + 3, r.top + 10};
  // Along the top row twice, then over to the left side.
  const std::vector<POINT> moves{POINT{grip.x + 60, grip.y}, POINT{grip.x + 150, grip.y}, POINT{3, 300}};
  // This first message closes step 0, which takes in the paints left from setting up. The checks
  // therefore begin at step 1, the first move.
  PostMessage(probe.m_hWnd, WM_APP, 0, 0);
  for (POINT p : moves) {
    PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, p);
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
  }
  PostMouse(bar, WM_LBUTTONUP, 0, moves.back());
  SetCursorPos(grip.x, grip.y);
  bar->m_pDockContext->StartDrag(grip);
  DrainToolkitMessages();
  // The hooks are taken off while all the windows still exist, before the counters go away with
  // their list.
  for (auto& h : hooks) h->HookWindow(static_cast<HWND>(nullptr));
  EXPECT_EQ(DockId(bar), AFX_IDW_DOCKBAR_LEFT);
  // One entry for the start and one for each move; a missing one would mean that the loop did not
  // dispatch the probe's message.
  ASSERT_EQ(probe.steps.size(), moves.size() + 1);
  for (size_t i = 1; i < probe.steps.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    const std::vector<int>& n = probe.steps[i];
    for (int k = kFrame; k <= kOther; ++k) EXPECT_LE(n[k], 1) << "window " << k;
    EXPECT_EQ(n[kBar], 1) << "the bar moved";
    // The last move takes the bar from the top to the left side. That changes the room of the view
    // and of the other toolbar, so these may then be painted, though still not more than once.
    if (i < moves.size()) {
      EXPECT_EQ(n[kTop], 1) << "the dock bar the toolbar moves along";
      EXPECT_EQ(n[kView], 0);
      EXPECT_EQ(n[kOther], 0);
    }
  }
  // Nothing held back stays unpainted.
  const QImage shown = ComposeWindow(m_frame->m_hWnd);
  ::RedrawWindow(m_frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_TRUE(shown == ComposeWindow(m_frame->m_hWnd));
  probe.DestroyWindow();
  eager.DestroyWindow();
}

TEST_F(DockFrameTest, ADockingWindowDraggedToTheTopFillsTheRowThere) {
  CKTDockWindow* w = AddWindow("Project", SIZE{200, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  RECT r;
  ::GetWindowRect(w->m_hWnd, &r);
  const POINT caption{r.left + 20, r.top + 8};
  // The drag starts on the caption and ends two pixels below the frame's top edge, where the empty
  // dock bar catches the drop.
  Drag(w, caption, {POINT{caption.x + 100, caption.y + 50}, POINT{400, 2}});
  m_frame->RecalcLayout();
  EXPECT_EQ(DockId(w), AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(Width(FrameRect(w->m_hWnd)), 800);
  // The thickness comes from the window's size for the top and bottom, not from the width it had
  // on the left.
  EXPECT_EQ(Height(FrameRect(w->m_hWnd)), w->Sizes().topBottom.cy);
}

}  // namespace

namespace {

TEST_F(DockFrameTest, EscapeOrALostMouseLeavesASashWhereItWas) {
  CKTDockWindow* a = AddWindow("A", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE820);
  CKTDockWindow* b = AddWindow("B", SIZE{300, 120}, CBRS_ALIGN_TOP, 0xE821);
  m_frame->DockControlBar(a);
  m_frame->DockControlBarLeftOf(b, a);
  m_frame->RecalcLayout();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_TOP);
  const LONG before = Width(FrameRect(a->m_hWnd));
  // The second pass starts from the layout the first one left, so a cancelled drag that still
  // moved the sash would upset both.
  for (const bool escape : {true, false}) {
    const CKTSashTracker* sash = nullptr;
    for (const auto& s : dock->Sashes())
      if (dynamic_cast<const CKTWindowSash*>(s.get())) sash = s.get();
    ASSERT_TRUE(sash);
    POINT at{(sash->m_rect.left + sash->m_rect.right) / 2, (sash->m_rect.top + sash->m_rect.bottom) / 2};
    POINT screen = at;
    ::ClientToScreen(dock->m_hWnd, &screen);
    ASSERT_EQ(dock->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTBORDER);
    dock->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(screen.x, screen.y));
    dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 60, at.y));
    if (escape)
      dock->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    else
      ::ReleaseCapture();  // another window takes the mouse
    // The release comes after the drag was broken off and must not apply the 60 pixels after all.
    dock->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 60, at.y));
    m_frame->RecalcLayout();
    EXPECT_EQ(Width(FrameRect(a->m_hWnd)), before) << (escape ? "escape" : "capture lost");
  }
}

}  // namespace

namespace {

TEST_F(DockFrameTest, ADockingWindowsOutlineOverADockBarRunsItsWholeLength) {
  CBlockBar* bar = AddBar(200, 26, CBRS_ALIGN_TOP, 0xE810);
  CKTDockWindow* w = AddWindow("Project", SIZE{200, 100}, CBRS_ALIGN_LEFT, 0xE820);
  m_frame->DockControlBar(bar);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  RECT r;
  ::GetWindowRect(w->m_hWnd, &r);
  CDockContext* context = w->m_pDockContext;
  ASSERT_TRUE(context);
  // The context is driven step by step here, without StartDrag and its loop, so that the drop
  // rectangle can be read in the middle of a drag.
  context->InitDrag(POINT{r.left + 20, r.top + 8});
  // Over the toolbar's row at the top, well right of the toolbar.
  context->Move(POINT{600, 10});
  CRect drop;
  // CanDock gives both the dock bar that would take the drop and, through the argument, the
  // outline shown for it.
  CDockBar* target = context->CanDock(&drop);
  ASSERT_TRUE(target);
  EXPECT_EQ(static_cast<UINT>(target->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
  RECT dock;
  ::GetWindowRect(target->m_hWnd, &dock);
  EXPECT_EQ(drop.left, dock.left);
  EXPECT_EQ(drop.right, dock.right);
  // A toolbar's outline keeps its own length.
  RECT b;
  ::GetWindowRect(bar->m_hWnd, &b);
  CDockContext* barContext = bar->m_pDockContext;
  barContext->InitDrag(POINT{b.left + 3, b.top + 5});
  // The toolbar is first moved out into the open and then back over the row, so the outline is
  // worked out anew when it reaches the dock bar.
  barContext->Move(POINT{300, 300});
  barContext->Move(POINT{600, 10});
  ASSERT_TRUE(barContext->CanDock(&drop));
  EXPECT_EQ(drop.Width(), b.right - b.left);
}

}  // namespace

namespace {

TEST_F(DockFrameTest, AFloatingDockingWindowResizedByACornerKeepsBothSides) {
  CKTDockWindow* w = AddWindow("Output", SIZE{300, 160}, CBRS_ALIGN_BOTTOM, 0xE820);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  w->RestoreFloatSize();
  m_frame->FloatControlBar(w, POINT{300, 200});
  DrainToolkitMessages();
  ASSERT_TRUE(w->IsFloating());
  // The floating size is read after the window has floated, so the growth is measured from the
  // size the frame really has.
  const SIZE before = w->Sizes().floating;
  RECT frame;
  ::GetWindowRect(::GetParent(w->m_pDockBar->m_hWnd), &frame);
  // Two pixels in from the corner lies on the frame's sizing border.
  const POINT corner{frame.right - 2, frame.bottom - 2};
  // The moves and the release are queued before StartResize, which reads them and returns at the
  // release.
  PostMouse(w, WM_MOUSEMOVE, MK_LBUTTON, POINT{corner.x + 30, corner.y + 20});
  PostMouse(w, WM_MOUSEMOVE, MK_LBUTTON, POINT{corner.x + 60, corner.y + 40});
  PostMouse(w, WM_LBUTTONUP, 0, POINT{corner.x + 60, corner.y + 40});
  SetCursorPos(corner.x, corner.y);
  w->m_pDockContext->StartResize(HTBOTTOMRIGHT, corner);
  DrainToolkitMessages();
  // Both sides are remembered from one drag: 60 more in width and 40 more in height, measured from
  // the start and not added up over the two moves.
  EXPECT_EQ(w->Sizes().floating.cx, before.cx + 60);
  EXPECT_EQ(w->Sizes().floating.cy, before.cy + 40);
  RECT after;
  ::GetWindowRect(::GetParent(w->m_pDockBar->m_hWnd), &after);
  // The frame grows by the same amounts as the window in it, so its borders and caption kept their
  // thickness.
  EXPECT_EQ(after.right - after.left, frame.right - frame.left + 60);
  EXPECT_EQ(after.bottom - after.top, frame.bottom - frame.top + 40);
}

}  // namespace

namespace {

class CFirstView : public CView {
  // ReplaceView gets nothing but a runtime class, so the view must be creatable from it, with a
  // default constructor.
  DECLARE_DYNCREATE(CFirstView)
 public:
  void OnDraw(HDC) override {}
  // Counts the calls, so the test can tell a view that was started once from one that was left out
  // or started twice.
  void OnInitialUpdate() override { ++m_updates; }
  int m_updates = 0;
};
IMPLEMENT_DYNCREATE(CFirstView, CView)

class CSecondView : public CFirstView {
  // It derives from the first view and would also pass a cast to that type, so the test casts to
  // this type to know which view is active.
  DECLARE_DYNCREATE(CSecondView)
};
IMPLEMENT_DYNCREATE(CSecondView, CFirstView)

TEST_F(DockFrameTest, ReplaceViewPutsTheNewViewInPlaceOfTheOld) {
  m_frame->ReplaceView(RUNTIME_CLASS(CFirstView));
  auto* first = DynamicDowncast<CFirstView>(m_frame->GetActiveView());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->m_updates, 1);
  // The handle is kept because the view object may be gone after the next replacement; only the
  // window's existence is asked about then.
  const HWND firstWindow = first->m_hWnd;
  m_frame->ReplaceView(RUNTIME_CLASS(CSecondView));
  auto* second = DynamicDowncast<CSecondView>(m_frame->GetActiveView());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->m_updates, 1);
  // The new view has to carry the pane id, since the frame's layout finds the view by it.
  EXPECT_EQ(static_cast<UINT>(second->GetDlgCtrlID()), AFX_IDW_PANE_FIRST);
  EXPECT_FALSE(::IsWindow(firstWindow));
}

}  // namespace

namespace {

TEST_F(DockFrameTest, ALayoutDuringASashDragLeavesTheDragGoing) {
  CKTDockWindow* w = AddWindow("Output", SIZE{400, 150}, CBRS_ALIGN_BOTTOM, 0xE820);
  m_frame->DockControlBar(w);
  m_frame->RecalcLayout();
  CKTDockBar* dock = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
  ASSERT_EQ(dock->Sashes().size(), 1u);
  // The rectangle is copied, because the layout in the middle of the drag may replace the sash it
  // came from.
  const CRect sash = dock->Sashes()[0]->m_rect;
  POINT at{(sash.left + sash.right) / 2, (sash.top + sash.bottom) / 2};
  POINT screen = at;
  ::ClientToScreen(dock->m_hWnd, &screen);
  ASSERT_EQ(dock->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTBORDER);
  dock->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(screen.x, screen.y));
  dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y - 30));
  m_frame->RecalcLayout();  // an idle layout on the way
  dock->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y - 40));
  dock->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y - 40));
  m_frame->RecalcLayout();
  // 150 + 40 = 190: the second move is measured from the press. A drag that started over at the
  // layout would give a different height.
  EXPECT_EQ(Height(FrameRect(w->m_hWnd)), 190);
}

}  // namespace

// A bars menu names the toolbar its "Customize..." would customise; the
// frame keeps only a toolbar (not a docking window or another bar) for it.
TEST_F(DockFrameTest, OnlyAToolbarWaitsForCustomisation) {
  CKTToolBar bar;
  ASSERT_TRUE(bar.CreateEx(m_frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0),
                           AFX_IDW_TOOLBAR));
  CKTDockWindow* window = AddWindow("Project", SIZE{200, 100}, CBRS_ALIGN_LEFT, 0xE820);
  CBlockBar* block = AddBar(100, 20, CBRS_ALIGN_TOP, 0xE810);
  EXPECT_EQ(m_frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, reinterpret_cast<WPARAM>(&bar), 0), 0);
  EXPECT_EQ(m_frame->GetWaitingToolbar(), &bar);
  for (CControlBar* other : std::initializer_list<CControlBar*>{window, block}) {
    // The toolbar is set again before each other bar is sent. An empty answer then shows that this
    // bar cleared it, and not that it was empty already.
    m_frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, reinterpret_cast<WPARAM>(&bar), 0);
    EXPECT_EQ(m_frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, reinterpret_cast<WPARAM>(other), 0), 0);
    EXPECT_EQ(m_frame->GetWaitingToolbar(), nullptr) << other->GetWindowText().GetString();
  }
  m_frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, reinterpret_cast<WPARAM>(&bar), 0);
  // Without a bar the message answers -1 in place of 0, and it still clears the waiting toolbar.
  EXPECT_EQ(m_frame->SendMessage(WM_KTFRAME_CUSTOMIZEBAR, 0, 0), -1);
  EXPECT_EQ(m_frame->GetWaitingToolbar(), nullptr);
}

// The frame's PreCreateWindow with an icon gives the window a class of its
// own that carries the icon from the resources (no class style, cursor or
// background); an icon that is not there leaves the class without one.
TEST_F(DockFrameTest, PreCreateWindowWithAnIconRegistersAClassCarryingIt) {
  constexpr UINT kIcon = 7301;
  constexpr DWORD kKey = 0xFF00FF;
  // The picture is all key colour except for a block in the middle, columns 2 to 13 and rows 4 to
  // 11.
  std::vector<DWORD> pixels(16 * 16, kKey);
  for (int y = 4; y < 12; ++y)
    for (int x = 2; x < 14; ++x) pixels[static_cast<size_t>(y * 16 + x)] = 0x0000C0;
  AddBinaryResource(RT_ICON, MAKEINTRESOURCE(kIcon), PackedIcon24(16, 16, pixels, kKey), AfxGetResourceHandle());
  // Only kIcon was added to the resources, so the second case asks for an icon that does not
  // exist. Registering the class must succeed all the same.
  struct Case {
    UINT icon;
    bool hasIcon;
  } cases[] = {{kIcon, true}, {kIcon + 1, false}};
  for (const Case& c : cases) {
    CKTFrameWnd frame;
    CREATESTRUCT cs{};
    cs.style = WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(frame.PreCreateWindow(cs, c.icon)) << c.icon;
    // The caller left the class name null, so a name here was put in by PreCreateWindow.
    ASSERT_NE(cs.lpszClass, nullptr);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), cs.lpszClass, &wc)) << c.icon;
    EXPECT_EQ(wc.style, 0u);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, nullptr);
    ASSERT_EQ(wc.hIcon != nullptr, c.hasIcon) << c.icon;
    if (!c.hasIcon) continue;
    // The icon is the resource's picture, transparent where the key colour was.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The ground is green, which occurs neither in the block nor as the key colour, so a green
    // pixel afterwards is one the icon left alone.
    FillSolidRect(dc, 0, 0, 16, 16, RGB(0, 255, 0));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, wc.hIcon, 16, 16, 0, nullptr, DI_NORMAL));
    // The point 5, 6 lies in the block. 0x0000C0 has its blue in the low byte, which is 192.
    EXPECT_EQ(GetPixel(dc, 5, 6), RGB(0, 0, 192));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    // Column 15 and row 13 lie just past the block's ends at 14 and 12, so this checks the
    // transparency at the far corner.
    EXPECT_EQ(GetPixel(dc, 15, 13), RGB(0, 255, 0));
    // The bitmap is taken out of the device context before it is deleted, since a selected object
    // must not be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

namespace {

// Paints button 0 of a toolbar with the flat painter, with the cursor over it,
// whenever it is sent WM_APP, and keeps the fill it got.
class PressedProbe : public CWnd {
 public:
  explicit PressedProbe(CKTToolBar* bar) : m_bar(bar) {}
  std::vector<COLORREF> fills;

 protected:
  // Drawing happens on request, so a message queued between two moves shows how the button looks
  // while the drag is still going on.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
    CRect r;
    m_bar->GetItemRect(0, &r);
    POINT saved, over{r.left + r.Width() / 2, r.top + r.Height() / 2};
    GetCursorPos(&saved);
    ::ClientToScreen(m_bar->m_hWnd, &over);
    SetCursorPos(over.x, over.y);
    // The surface is filled with a colour of its own, so the sample does not match a look by
    // accident when nothing is drawn.
    bartest::Surface s(r.right + 4, r.bottom + 4, RGB(1, 2, 3));
    GetTheme()->GetToolBarPainter()->DrawToolBarButton(s.dc(), m_bar, 0);
    // One pixel in from the corner avoids the button's border line and lies in the fill.
    fills.push_back(s.At(r.left + 1, r.top + 1));
    // The cursor goes back where it was, so the drag that is going on does not notice the detour.
    SetCursorPos(saved.x, saved.y);
    return 0;
  }

 private:
  CKTToolBar* m_bar;
};

TEST_F(DockFrameTest, WhileABarIsDraggedTheButtonUnderThePressedMouseDoesNotLookPressed) {
  constexpr UINT kButtons = 7301;
  AddToolbarResource(kButtons, 16, 15, {401, 402, 403});
  AddBitmapResource(kButtons, bartest::ImageStrip(3, 16, 15));
  CKTGlobalData& g = KTGlobalData();
  // Both settings are global and are written back at the end of the test.
  const BOOL flat = g.m_bFlatLook, fullWindow = g.m_bFullWindowDrag;
  g.m_bFlatLook = TRUE;
  // Toolbars move live; with full-window dragging off, by an outline.
  for (const BOOL live : {TRUE, FALSE}) {
    SCOPED_TRACE(live ? "live" : "outline");
    g.m_bFullWindowDrag = live;
    CKTToolBar bar;
    ASSERT_TRUE(bar.CreateEx(m_frame, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC,
                             CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR));
    ASSERT_TRUE(bar.LoadToolBar(kButtons));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(&bar);
    m_frame->RecalcLayout();
    PressedProbe probe(&bar);
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    RECT r;
    ::GetWindowRect(bar.m_hWnd, &r);
    const POINT grip{r.left + 3, r.top + 10};
    // The loop hands the probe its message between moves with the left button down.
    PostMouse(&bar, WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 30, grip.y + 60});
    // The probe's message stands between the two moves, so it is handled while the loop runs and
    // before the release ends it.
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
    PostMouse(&bar, WM_MOUSEMOVE, MK_LBUTTON, POINT{grip.x + 30, grip.y + 80});
    PostMouse(&bar, WM_LBUTTONUP, 0, POINT{grip.x + 30, grip.y + 80});
    SetCursorPos(grip.x, grip.y);
    bar.m_pDockContext->StartDrag(grip);
    DrainToolkitMessages();
    // Exactly one fill must be there; with none, the comparison below would read past the end of
    // the list.
    ASSERT_EQ(probe.fills.size(), 1u);
    EXPECT_NE(probe.fills[0], g.m_clrFlatPressed);
    // Once the drag is over, a button under the pressed mouse looks pressed again.
    PostMessage(probe.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
    // The move before this carries MK_LBUTTON, so the button counts as held when the probe draws,
    // this time with no drag going on.
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
    DrainToolkitMessages();
    ASSERT_EQ(probe.fills.size(), 2u);
    EXPECT_EQ(probe.fills[1], g.m_clrFlatPressed);
    // A move without keys ends the pressed state, so it does not reach into the next pass.
    PostMessage(probe.m_hWnd, WM_MOUSEMOVE, 0, 0);
    DrainToolkitMessages();
    // The probe goes before the toolbar, because it holds a plain pointer to it.
    probe.DestroyWindow();
    bar.DestroyWindow();
    m_frame->RecalcLayout();
  }
  g.m_bFlatLook = flat;
  g.m_bFullWindowDrag = fullWindow;
}

}  // namespace

namespace {

// Keeps the focus it finds when sent WM_APP; destroys `victim` when sent WM_APP + 1.
class FocusProbe : public CWnd {
 public:
  std::vector<HWND> seen;
  // Must be set before WM_APP + 1 is sent, as the probe destroys whatever window this names.
  HWND victim = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      seen.push_back(::GetFocus());
      return 0;
    }
    if (message == WM_APP + 1) {
      ::DestroyWindow(victim);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// While a bar is dragged or resized the keyboard is the bar's; afterwards the
// window that had it has it again, however the loop ended; when that window
// went meanwhile, the frame takes it.
TEST_F(DockFrameTest, TheKeyboardIsTheBarsWhileItMovesAndComesBackAfterwards) {
  enum Kind { kLive, kOutline, kResize };
  enum End { kDrop, kEscape, kRightButton };
  // The table mixes the three kinds of movement with the ways to end them. The last two cases also
  // destroy the window that had the keyboard while the loop runs.
  struct Case {
    const char* what;
    Kind kind;
    End end;
    bool destroyed;
  } cases[] = {
      {"a toolbar moved live", kLive, kDrop, false},
      {"a toolbar's live move cancelled by Escape", kLive, kEscape, false},
      {"a toolbar's live move cancelled by the right button", kLive, kRightButton, false},
      {"a docking window moved by its outline", kOutline, kDrop, false},
      {"a docking window's move cancelled by Escape", kOutline, kEscape, false},
      {"a floating docking window resized", kResize, kDrop, false},
      {"a floating docking window's resize cancelled by Escape", kResize, kEscape, false},
      {"a toolbar moved while the focused window goes", kLive, kDrop, true},
      {"a docking window resized while the focused window goes", kResize, kDrop, true},
  };
  HWND view = ::GetDlgItem(m_frame->m_hWnd, AFX_IDW_PANE_FIRST);
  UINT id = 0xE830;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CControlBar* bar = nullptr;
    POINT from{0, 0};
    RECT r;
    if (c.kind == kLive) {
      bar = AddBar(200, 26, CBRS_ALIGN_TOP | CBRS_GRIPPER, id++);
      m_frame->DockControlBar(bar);
      m_frame->RecalcLayout();
      ::GetWindowRect(bar->m_hWnd, &r);
      from = POINT{r.left + 3, r.top + 10};
    } else {
      // The window is docked at the bottom in both remaining kinds; for a resize it is then
      // floated, as only a floating frame has borders to pull.
      CKTDockWindow* w = AddWindow("Output", SIZE{300, 160}, CBRS_ALIGN_BOTTOM, id++);
      bar = w;
      m_frame->DockControlBar(w);
      m_frame->RecalcLayout();
      if (c.kind == kResize) {
        w->RestoreFloatSize();
        m_frame->FloatControlBar(w, POINT{300, 200});
        DrainToolkitMessages();
        ASSERT_TRUE(w->IsFloating());
        ::GetWindowRect(::GetParent(w->m_pDockBar->m_hWnd), &r);
        from = POINT{r.right - 2, r.bottom - 2};
      } else {
        ::GetWindowRect(w->m_hWnd, &r);
        // At the bottom the window is gripped near its left end, halfway up.
        from = POINT{r.left + 8, r.top + (r.bottom - r.top) / 2};
      }
    }
    // The edit control is a child of the view, so the focus to be given back lies deeper than the
    // frame's own children.
    HWND edit = ::CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, view, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(edit);
    ::SetActiveWindow(m_frame->m_hWnd);
    ::SetFocus(edit);
    // The test means something only if the edit control really has the focus before the bar takes
    // it.
    ASSERT_EQ(::GetFocus(), edit);
    FocusProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    probe.victim = edit;
    const POINT to{from.x + 40, from.y - 120};
    PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 20, from.y - 60});
    // Queued after the first move, so it is read when the drag is already going on and not at its
    // very start.
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
    // The focus is recorded first and the control destroyed after it, still within the loop, and
    // another move follows before the end.
    if (c.destroyed) PostMessage(probe.m_hWnd, WM_APP + 1, 0, 0);
    PostMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, to);
    if (c.end == kDrop) PostMouse(bar, WM_LBUTTONUP, 0, to);
    if (c.end == kEscape) PostMessage(bar->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    if (c.end == kRightButton) PostMouse(bar, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, to);
    // The posts left the cursor at the end point; the loop has to start from the press.
    SetCursorPos(from.x, from.y);
    if (c.kind == kResize)
      bar->m_pDockContext->StartResize(HTBOTTOMRIGHT, from);
    else
      bar->m_pDockContext->StartDrag(from);
    // Checked straight after the loop returns, before any draining, so the focus below is the one
    // the loop itself left.
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0], bar->m_hWnd) << "the bar has the keyboard while the loop runs";
    if (c.destroyed) {
      EXPECT_FALSE(::IsWindow(edit));
      EXPECT_EQ(::GetFocus(), m_frame->m_hWnd);
    } else {
      EXPECT_EQ(::GetFocus(), edit);
    }
    DrainToolkitMessages();
    probe.DestroyWindow();
    // In the cases that destroy it the control is already gone, and the handle must not be
    // destroyed twice.
    if (::IsWindow(edit)) ::DestroyWindow(edit);
    // The bar is hidden so that it takes no room at the edge where the next case docks its own.
    m_frame->ShowControlBar(bar, FALSE, FALSE);
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
}


// A floating toolbar follows the edge it is resized by while the mouse moves,
// as it moves live when dragged; Escape gives it back its size at the start.
class StretchBar : public CBlockBar {
 public:
  StretchBar() : CBlockBar(200, 26) {}
  // Only a horizontal request with a positive width changes the answer; LM_LENGTHY means that the
  // length is a height. The width never falls below 40, so a request for 10 gives 40. All other
  // requests get the current size.
  SIZE CalcDynamicLayout(int length, DWORD mode) override {
    if ((mode & LM_HORZ) && !(mode & LM_LENGTHY) && length > 0) {
      const int l = std::max(40, length);
      // The width is kept only on a commit, so mere trials during the resize leave the bar's own
      // size alone.
      if (mode & LM_COMMIT) m_length = l;
      return SIZE{l, m_thickness};
    }
    return SIZE{m_length, m_thickness};
  }
};

class WidthProbe : public CWnd {
 public:
  HWND frame = nullptr;
  std::vector<LONG> widths;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The frame handle must be set before the first of these arrives. The width is taken at that
    // moment, in the middle of the resize.
    if (message == WM_APP) {
      RECT r;
      ::GetWindowRect(frame, &r);
      widths.push_back(r.right - r.left);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(DockFrameTest, AFloatingToolbarIsResizedLiveAndEscapeGivesItsSizeBack) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "cancelled by Escape" : "released");
    StretchBar bar;
    ASSERT_TRUE(bar.Create(m_frame, CBRS_ALIGN_TOP | CBRS_BORDER_ANY | CBRS_SIZE_DYNAMIC, 0xE840));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(&bar);
    m_frame->FloatControlBar(&bar, POINT{200, 200});
    DrainToolkitMessages();
    ASSERT_TRUE(bar.IsFloating());
    const HWND frame = ::GetParent(bar.m_pDockBar->m_hWnd);
    RECT r;
    ::GetWindowRect(frame, &r);
    // All the expected widths are measured from this one, so the thickness of the frame's borders
    // does not matter.
    const LONG start = r.right - r.left;
    WidthProbe probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "probe", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    probe.frame = frame;
    // The point lies two pixels inside the right edge and halfway down, away from the corners, so
    // that only the width is pulled.
    const POINT from{r.right - 2, (r.top + r.bottom) / 2};
    PostMouse(&bar, WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 30, from.y});
    // One reading is queued after each move and before the end, so each shows the frame as that
    // move left it.
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
    PostMouse(&bar, WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 80, from.y});
    PostMessage(probe.m_hWnd, WM_APP, 0, 0);
    if (escape)
      PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    else
      PostMouse(&bar, WM_LBUTTONUP, 0, POINT{from.x + 80, from.y});
    SetCursorPos(from.x, from.y);
    bar.m_pDockContext->StartResize(HTRIGHT, from);
    ASSERT_EQ(probe.widths.size(), 2u);
    EXPECT_EQ(probe.widths[0], start + 30) << "the frame follows the first move while the mouse is down";
    // The second width is 80 over the start, not 30 + 80: each move counts from the press.
    EXPECT_EQ(probe.widths[1], start + 80);
    ::GetWindowRect(frame, &r);
    // Both passes reach start + 80 on the way, so in the Escape pass the old width has to be put
    // back, not merely left unchanged.
    EXPECT_EQ(r.right - r.left, escape ? start : start + 80);
    probe.DestroyWindow();
    m_frame->ShowControlBar(&bar, FALSE, FALSE);
    // The bar is a local of the loop, so its window has to go before the object does, and the
    // layout then runs without it.
    bar.DestroyWindow();
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
}

}  // namespace
