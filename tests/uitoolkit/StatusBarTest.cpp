// The toolkit status bar: panes inserted and removed with the others kept,
// child windows kept on their panes as the frame resizes, flat frames, and the
// label pane.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/FrameWnd.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/bars/StatusBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Make() puts kA and kB on panes; kNew is on none, so it serves both as a fresh id to insert and
// as an id that lookups must miss.
constexpr UINT kA = 32801;
constexpr UINT kB = 32802;
constexpr UINT kNew = 32867;

// A copy of what a pane holds, taken by value, so that whole lists of panes can be compared with
// one == and a list read earlier stays as it was while the bar changes.
struct PaneState {
  UINT id;
  int width;
  UINT style;
  std::string text;
  bool operator==(const PaneState&) const = default;
};

// Each test gets a fresh visible frame, 400 pixels wide, but builds its bar itself through Make(),
// since the control style and the number of rebuilds differ.
class KTStatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new CFrameWnd;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "status", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    m_flat = ktAfxData->m_bFlatLook;
  }
  void TearDown() override {
    // The look is a flag shared by the whole toolkit, so a test that switches it must not pass its
    // choice on to the next one.
    ktAfxData->m_bFlatLook = m_flat;
    // The bar's window goes before its object and before the frame, which is its parent; the drain
    // then handles what the destruction has posted.
    if (m_bar && m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar.reset();
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    DrainToolkitMessages();
  }
  // Builds a bar with three panes: kA 40 wide, kB 60 wide and a separator left with its defaults.
  // A second call replaces the bar, so a test can start over from the same panes.
  void Make(DWORD ctrlStyle = 0) {
    m_bar = std::make_unique<CKTStatusBar>();
    ASSERT_TRUE(m_bar->CreateEx(m_frame, ctrlStyle));
    const UINT ids[] = {kA, kB, ID_SEPARATOR};
    m_bar->SetIndicators(ids, 3);
    m_bar->SetPaneInfo(0, kA, SBPS_NORMAL, 40);
    m_bar->SetPaneText(0, "alpha");
    m_bar->SetPaneInfo(1, kB, SBPS_POPOUT, 60);
    m_bar->SetPaneText(1, "beta");
    // The bar gets its place in the frame only through the layout, and the rectangles the tests
    // read depend on that place.
    m_frame->RecalcLayout();
    DrainToolkitMessages();
  }
  std::vector<PaneState> Panes() const {
    std::vector<PaneState> out;
    for (int i = 0; i < m_bar->GetCount(); ++i) {
      CKTStatusBarPaneInfo info;
      EXPECT_TRUE(m_bar->ReadPaneInfo(i, &info));
      out.push_back({info.m_nID, info.m_cxText, info.m_nStyle, std::string(info.m_strText.GetString())});
    }
    return out;
  }
  // Turns the child's screen rectangle into the bar's client coordinates, the ones GetItemRect()
  // uses, so that the two can be compared directly.
  CRect ChildRect(CWnd* child) const {
    CRect r;
    child->GetWindowRect(&r);
    m_bar->ScreenToClient(&r);
    return r;
  }
  // The label must be a child of the bar before it is tied to a pane. Passing FALSE leaves its
  // deletion to m_labels. The checks are EXPECTs because an ASSERT cannot stand in a function that
  // returns a value.
  CKTLabelPane* AddLabel(UINT paneId, const char* text = "Orvelion") {
    m_labels.push_back(std::make_unique<CKTLabelPane>());
    CKTLabelPane* label = m_labels.back().get();
    EXPECT_TRUE(label->Create(text, m_bar.get(), WS_CHILD | WS_VISIBLE, 0xFFFF));
    EXPECT_TRUE(m_bar->AddPaneControl(label, paneId, FALSE));
    return label;
  }

  CFrameWnd* m_frame = nullptr;
  std::unique_ptr<CKTStatusBar> m_bar;
  // Lasts until the fixture itself goes, after TearDown() has reset the bar, so a label object is
  // still there while the bar's windows are being destroyed.
  std::vector<std::unique_ptr<CKTLabelPane>> m_labels;
  BOOL m_flat = FALSE;
};

// These two repeat what Make() sets and have to change with it. The separator has no such
// constant; its state is read from the bar.
const PaneState kAlpha{kA, 40, SBPS_NORMAL, "alpha"};
const PaneState kBeta{kB, 60, SBPS_POPOUT, "beta"};

TEST_F(KTStatusBarTest, InsertingAPaneKeepsEveryOtherPane) {
  Make();
  const std::vector<PaneState> before = Panes();
  const PaneState& tail = before[2];
  // An inserted pane starts with no width, no style and no text, only its id.
  const PaneState fresh{kNew, 0, 0, ""};
  struct Case {
    int index;
    UINT id;
    bool ok;
    std::vector<PaneState> after;
  };
  const Case cases[] = {
      {4, kNew, false, before},                  // past the end
      {-1, kNew, false, before},                 // negative
      {0, kB, false, before},                    // an id a pane has already
      {0, kNew, true, {fresh, kAlpha, kBeta, tail}},
      {3, kNew, true, {kAlpha, kBeta, tail, fresh}},  // index = count appends
      {1, kNew, true, {kAlpha, fresh, kBeta, tail}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Every case starts from the three panes again; otherwise a successful insertion would shift
    // the indices of the next case.
    Make();
    EXPECT_EQ(m_bar->InsertIndicator(c.id, c.index) != FALSE, c.ok);
    EXPECT_EQ(Panes(), c.after);
  }
}

TEST_F(KTStatusBarTest, RemovingAPaneTakesItsControlAlong) {
  Make();
  CKTLabelPane* label = AddLabel(kB);
  // An id that no pane has is refused, and the count of 2 further down shows that only the second
  // call took a pane away.
  EXPECT_FALSE(m_bar->RemoveIndicator(kNew));
  EXPECT_TRUE(m_bar->RemoveIndicator(kB));
  EXPECT_EQ(m_bar->GetCount(), 2);
  EXPECT_EQ(Panes()[0], kAlpha);
  EXPECT_EQ(label->m_hWnd, nullptr);  // destroyed, not deleted (no auto-delete)
  EXPECT_EQ(m_bar->FindPaneControl(kB), nullptr);
}

TEST_F(KTStatusBarTest, AControlNeedsAPaneAndSitsInsideItsBorder) {
  Make();
  CKTLabelPane stray;
  EXPECT_FALSE(m_bar->AddPaneControl(&stray, kNew, FALSE));
  CKTLabelPane* label = AddLabel(kA);
  const int e = GetSystemMetrics(SM_CXEDGE);
  CRect pane;
  m_bar->GetItemRect(0, &pane);
  // With borders, the control is inset by one edge width on all four sides; SM_CXEDGE is used for
  // the vertical inset as well.
  EXPECT_EQ(ChildRect(label), CRect(pane.left + e, pane.top + e, pane.right - e, pane.bottom - e));
  // Without borders the control covers the whole pane.
  m_bar->SetPaneInfo(0, kA, SBPS_NOBORDERS, 40);
  m_bar->PositionControls();
  EXPECT_EQ(ChildRect(label), pane);
  // A wider pane widens its control.
  m_bar->ResizePane(0, 90);
  m_bar->GetItemRect(0, &pane);
  EXPECT_EQ(ChildRect(label).Width(), pane.Width());
  m_bar->ResizePane(7, 10);  // nothing to resize
  EXPECT_EQ(m_bar->FindPaneControl(kA)->m_pWnd, label);
}

TEST_F(KTStatusBarTest, TheLastStretchingPaneStopsBeforeTheSizeGrip) {
  const int e = GetSystemMetrics(SM_CXEDGE);
  for (DWORD grip : {DWORD{0}, SBARS_SIZEGRIP}) {
    SCOPED_TRACE(grip);
    Make(grip);
    m_bar->SetPaneInfo(2, ID_SEPARATOR, SBPS_STRETCH, 10);
    CKTLabelPane* label = AddLabel(ID_SEPARATOR);
    CRect client;
    m_bar->GetClientRect(&client);
    // The right end gives up one edge for the border and, with a grip, another edge plus a small
    // icon's width. With an edge of 2, an icon of 16 and a client width of 400, that is 398
    // without the grip and 380 with it.
    const int end = client.right - (grip ? e + ktAfxData->m_cxSmIcon : 0) - e;
    EXPECT_EQ(ChildRect(label).right, end);
    // It follows the frame.
    m_frame->MoveWindow(CRect(0, 0, 520, 200));
    m_frame->RecalcLayout();
    DrainToolkitMessages();
    m_bar->GetClientRect(&client);
    EXPECT_EQ(ChildRect(label).right, client.right - (grip ? e + ktAfxData->m_cxSmIcon : 0) - e);
    // Both passes share one frame, so its first width is put back before the next bar is made.
    m_frame->MoveWindow(CRect(0, 0, 400, 200));
    m_bar->DestroyWindow();
  }
}

TEST_F(KTStatusBarTest, TheLastFixedPaneEndsAtItsWidth) {
  Make();
  const UINT ids[] = {kA, kB};
  // Replaces the three panes by two, which makes kB the last one.
  m_bar->SetIndicators(ids, 2);
  m_bar->SetPaneInfo(1, kB, 0, 50);
  CKTLabelPane* label = AddLabel(kB);
  const int e = GetSystemMetrics(SM_CXEDGE);
  CRect pane;
  m_bar->GetItemRect(1, &pane);
  // The pane reaches 50 + 3 * e from its left, and the control stops one border short of that.
  // With an edge of 2 the control ends 54 pixels from the pane's left.
  EXPECT_EQ(ChildRect(label).right, pane.left + 50 + 3 * e - e);
}

TEST_F(KTStatusBarTest, FlatLookDrawsOnePixelGreyFrames) {
  Make();
  const auto corner = [&](bool flat) {
    ktAfxData->m_bFlatLook = flat;
    // RDW_UPDATENOW paints before the call returns, so GetPixel() reads the look just set and not
    // the one before it.
    RedrawWindow(m_bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect pane = m_bar->PaneRect(1);
    HDC dc = GetDC(m_bar->m_hWnd);
    const COLORREF c = GetPixel(dc, pane.right - 1, pane.bottom - 1);
    ReleaseDC(m_bar->m_hWnd, dc);
    return c;
  };
  EXPECT_EQ(corner(true), ktAfxData->m_clrBtnShadow);
  EXPECT_NE(corner(false), ktAfxData->m_clrBtnShadow);
}

// The last pane, of fixed width, in the flat look: its grey frame is all that shows of its border; no
// line of the sunken edge lies beside it.
TEST_F(KTStatusBarTest, TheLastFixedPaneShowsOnlyItsFlatFrame) {
  Make();
  const UINT ids[] = {kA, kB};
  m_bar->SetIndicators(ids, 2);
  m_bar->SetPaneInfo(1, kB, 0, 50);
  ktAfxData->m_bFlatLook = TRUE;
  RedrawWindow(m_bar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const CRect frame = m_bar->PaneRect(1);
  // Half way down, the probe stays clear of the frame's top and bottom lines, which would give the
  // same grey.
  const int middle = (frame.top + frame.bottom) / 2;
  HDC dc = GetDC(m_bar->m_hWnd);
  EXPECT_EQ(GetPixel(dc, frame.right - 1, middle), ktAfxData->m_clrBtnShadow) << "the frame's right line";
  for (int x = frame.right; x < frame.right + 4; ++x)
    EXPECT_EQ(GetPixel(dc, x, middle), ktAfxData->m_clrBtnFace) << "column " << x - frame.right << " beyond it";
  // The rows leave out the frame's own top and bottom lines; a white pixel in this column would be
  // the light line of a sunken edge.
  for (int y = frame.top + 1; y < frame.bottom - 1; ++y)
    EXPECT_NE(GetPixel(dc, frame.right - 2, y), RGB(255, 255, 255)) << "row " << y << " inside it";
  ReleaseDC(m_bar->m_hWnd, dc);
}

TEST_F(KTStatusBarTest, LabelMeasuresOnlyWhenAskedAndDrawsGrey) {
  Make();
  CKTLabelPane* label = AddLabel(kB, "Orvelion");
  label->CalcTextExtent();
  const SIZE first = label->GetTextExtent();
  EXPECT_GT(first.cx, 20);
  label->SetLabelText("Orvelion Lighting Systems");
  // SetLabelText() leaves the stored extent alone, so the longer text still reports the old width
  // until CalcTextExtent() runs. SetLabelFont() further down needs no such call: the height grows
  // at once.
  EXPECT_EQ(label->GetTextExtent().cx, first.cx);
  EXPECT_EQ(label->GetLabelText(), "Orvelion Lighting Systems");
  label->CalcTextExtent();
  EXPECT_GT(label->GetTextExtent().cx, first.cx);
  label->SetLabelFont("Arial", -20, FW_NORMAL, FALSE, FALSE);
  EXPECT_GT(label->GetTextExtent().cy, first.cy);
  RedrawWindow(label->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect client;
  label->GetClientRect(&client);
  HDC dc = GetDC(label->m_hWnd);
  int grey = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) grey += GetPixel(dc, x, y) == ktAfxData->m_clrBtnShadow;
  ReleaseDC(label->m_hWnd, dc);
  // A few pixels in the shadow colour are enough to show that text was drawn in it; an exact count
  // would depend on the font's glyphs.
  EXPECT_GT(grey, 5);
}

}  // namespace
