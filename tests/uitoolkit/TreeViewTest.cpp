// The toolkit tree: depth-first navigation and search, item looks, the
// right-button selection, and the multiple-selection mode driven by mouse and
// key messages through the thread's queue (so key state follows as it would).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/ToolkitHost.h"
#include "uitoolkit/controls/TreeView.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

std::vector<UINT> g_codes;
LRESULT g_vetoSelChanging = 0;

// A parent that records what the tree tells it and reflects the rest back.
class RecordingParent : public CWnd {
 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* h = reinterpret_cast<NMHDR*>(lParam);
    g_codes.push_back(h->code);
    if (h->code == TVN_SELCHANGING && g_vetoSelChanging) {
      *result = g_vetoSelChanging;
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
  }
};

// A view that accepts only items whose text starts with "ok".
class NarrowTree : public CKTTreeView {
 public:
  BOOL IsFindValid(HTREEITEM item) override { return GetTreeCtrl().GetItemText(item).Left(2) == "ok"; }
};

class KTTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_codes.clear();
    g_vetoSelChanging = 0;
    m_parent = std::make_unique<RecordingParent>();
    ASSERT_TRUE(m_parent->CreateEx(0, AfxRegisterWndClass(0), "tree", WS_POPUP | WS_VISIBLE, 40, 40, 260, 300, nullptr,
                                   nullptr));
    parent = m_parent->m_hWnd;
  }
  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
    m_parent.reset();
    DrainToolkitMessages();
  }

  void Make(CKTTreeView* v = nullptr) {
    view = v ? v : new CKTTreeView;
    ASSERT_TRUE(view->Create(nullptr, nullptr,
                             WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                 TVS_SHOWSELALWAYS,
                             CRect(0, 0, 240, 280), m_parent.get(), 100));
    tree = &view->GetTreeCtrl();
  }
  // A: A1 (A1a), A2; B; C: C1 — everything expanded.
  void Build() {
    a = tree->InsertItem("A");
    a1 = tree->InsertItem("A1", a);
    a1a = tree->InsertItem("A1a", a1);
    a2 = tree->InsertItem("A2", a);
    b = tree->InsertItem("B");
    c = tree->InsertItem("C");
    c1 = tree->InsertItem("C1", c);
    for (HTREEITEM i : {a, a1, c}) tree->Expand(i, TVE_EXPAND);
    DrainToolkitMessages();
  }
  std::vector<HTREEITEM> Selected() const {
    std::vector<HTREEITEM> list;
    view->GetSelectedList(list);
    return list;
  }
  POINT LabelPoint(HTREEITEM item) const {
    CRect r;
    EXPECT_TRUE(tree->GetItemRect(item, &r, TRUE));
    return POINT{r.left + 3, (r.top + r.bottom) / 2};
  }
  void Post(UINT message, WPARAM wParam, POINT client) {
    POINT screen = client;
    ClientToScreen(view->m_hWnd, &screen);
    PostInputMessage(view->m_hWnd, message, wParam, MAKELPARAM(client.x, client.y), screen);
  }
  void Click(HTREEITEM item, WPARAM keys = 0, bool left = true) {
    const POINT p = LabelPoint(item);
    Post(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, (left ? MK_LBUTTON : MK_RBUTTON) | keys, p);
    Post(left ? WM_LBUTTONUP : WM_RBUTTONUP, keys, p);
    DrainToolkitMessages();
  }
  void Key(UINT vk, UINT modifier = 0) {
    if (modifier) PostInputMessage(view->m_hWnd, WM_KEYDOWN, modifier, 0, POINT{0, 0});
    PostInputMessage(view->m_hWnd, WM_KEYDOWN, vk, 0, POINT{0, 0});
    PostInputMessage(view->m_hWnd, WM_KEYUP, vk, 0, POINT{0, 0});
    if (modifier) PostInputMessage(view->m_hWnd, WM_KEYUP, modifier, 0, POINT{0, 0});
    DrainToolkitMessages();
  }
  bool Has(UINT code) const { return std::find(g_codes.begin(), g_codes.end(), code) != g_codes.end(); }

  std::unique_ptr<RecordingParent> m_parent;
  HWND parent = nullptr;
  CKTTreeView* view = nullptr;
  CTreeCtrl* tree = nullptr;
  HTREEITEM a{}, a1{}, a1a{}, a2{}, b{}, c{}, c1{};
};

TEST_F(KTTreeTest, WalksTheTreeDepthFirstBothWays) {
  Make();
  Build();
  tree->Expand(a, TVE_COLLAPSE);  // navigation follows the tree, not what is shown
  const std::vector<HTREEITEM> order{a, a1, a1a, a2, b, c, c1};
  std::vector<HTREEITEM> forward;
  for (HTREEITEM i = tree->GetRootItem(); i; i = view->GetNextTreeItem(i)) forward.push_back(i);
  EXPECT_EQ(forward, order);
  std::vector<HTREEITEM> backward;
  for (HTREEITEM i = view->GetLastTreeItem(nullptr); i; i = view->GetPrevTreeItem(i)) backward.push_back(i);
  EXPECT_EQ(backward, std::vector<HTREEITEM>(order.rbegin(), order.rend()));
  EXPECT_EQ(view->GetLastTreeItem(a), a2);
  EXPECT_EQ(view->GetLastTreeItem(b), b);
}

TEST_F(KTTreeTest, FindsTextAsWordOrPartInEitherDirection) {
  Make();
  const HTREEITEM i0 = tree->InsertItem("Gamma_delta");
  const HTREEITEM i1 = tree->InsertItem("alpha beta");
  const HTREEITEM i2 = tree->InsertItem("room2 lamp");
  const HTREEITEM i3 = tree->InsertItem("xdelta and delta");
  const HTREEITEM i4 = tree->InsertItem("Zeta");
  const HTREEITEM sub = tree->InsertItem("deltaX", i4);
  const struct {
    const char* text;
    BOOL caseSensitive, down, whole;
    HTREEITEM start, expected;
  } cases[] = {
      {"delta", FALSE, TRUE, TRUE, i0, i3},      // joined with '_' and inside a word: no; the second occurrence: yes
      {"delta", FALSE, TRUE, FALSE, i1, i3},     // part of a word is enough without whole word
      {"room", FALSE, TRUE, TRUE, i0, i2},       // followed by a digit: a word boundary
      {"eta", FALSE, TRUE, TRUE, i0, nullptr},   // only inside "beta" and "Zeta"
      {"eta", FALSE, TRUE, FALSE, i2, i4},
      {"zeta", FALSE, TRUE, TRUE, i0, i4},       // case folded
      {"zeta", TRUE, TRUE, TRUE, i0, nullptr},   // case kept
      {"gamma", FALSE, TRUE, FALSE, i4, i0},     // wraps to the root after the last item
      {"alpha", FALSE, FALSE, FALSE, i0, i1},    // upwards wraps to the last item
      {"deltax", FALSE, FALSE, FALSE, i4, sub},  // upwards reaches the child before its parent's earlier siblings
      {"Zeta", TRUE, TRUE, TRUE, i4, i4},        // the start item is tried first
      {"", FALSE, TRUE, FALSE, i0, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(view->FindItem(k.text, k.caseSensitive, k.down, k.whole, k.start), k.expected);
  }
  tree->SelectItem(i2);
  EXPECT_EQ(view->FindItem("delta", FALSE, TRUE, FALSE, nullptr), i3);  // from the caret
}

TEST_F(KTTreeTest, SearchStopsOnlyWhereTheSubclassAllows) {
  Make(new NarrowTree);
  const HTREEITEM x = tree->InsertItem("no match");
  tree->InsertItem("also no match");
  const HTREEITEM ok = tree->InsertItem("ok match");
  EXPECT_EQ(view->FindItem("match", FALSE, TRUE, TRUE, x), ok);
}

TEST_F(KTTreeTest, ItemColourAndFontKeepEachOther) {
  Make();
  Build();
  EXPECT_EQ(view->GetItemColor(b), static_cast<COLORREF>(-1));
  LOGFONT lf{};
  EXPECT_FALSE(view->GetItemFont(b, &lf));
  view->SetItemColor(b, RGB(200, 0, 0));
  EXPECT_FALSE(view->GetItemFont(b, &lf));  // a colour alone has no font
  LOGFONT want{};
  want.lfHeight = -16;
  std::strcpy(want.lfFaceName, "Arial");
  view->SetItemFont(b, want);
  EXPECT_EQ(view->GetItemColor(b), RGB(200, 0, 0));
  ASSERT_TRUE(view->GetItemFont(b, &lf));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfHeight, -16);
  // A deleted item takes its looks along.
  const HTREEITEM gone = tree->InsertItem("gone");
  view->SetItemColor(gone, RGB(1, 2, 3));
  tree->DeleteItem(gone);
  EXPECT_EQ(view->GetItemColor(gone), static_cast<COLORREF>(-1));
  view->SetItemBold(c, TRUE);
  EXPECT_TRUE(view->GetItemBold(c));
  view->SetItemBold(c, FALSE);
  EXPECT_FALSE(view->GetItemBold(c));
}

TEST_F(KTTreeTest, AnItemDrawsInItsOwnColourAndSelectedInTheHighlight) {
  Make();
  Build();
  view->SetItemColor(b, RGB(200, 0, 0));
  const auto count = [&](HTREEITEM item, COLORREF colour) {
    RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect r;
    tree->GetItemRect(item, &r, TRUE);
    HDC dc = GetDC(view->m_hWnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right + 4; ++x) n += GetPixel(dc, x, y) == colour;
    ReleaseDC(view->m_hWnd, dc);
    return n;
  };
  EXPECT_GT(count(b, RGB(200, 0, 0)), 3);
  EXPECT_EQ(count(a, RGB(200, 0, 0)), 0);
  view->SetItemState(b, TVIS_SELECTED, TVIS_SELECTED);
  EXPECT_EQ(count(b, RGB(200, 0, 0)), 0);
  EXPECT_GT(count(b, ktAfxData->m_clrHighlight), 20);
}

// The caret's dotted focus rectangle shows where the keyboard is: only while the tree has the
// focus, for a plain item and for one drawn in its own colour, and never twice over itself.
TEST_F(KTTreeTest, TheCaretShowsItsFocusRectangleOnlyWhileTheTreeHasTheFocus) {
  Make();
  Build();
  // Labels long enough for a dotted line to show as one.
  tree->SetItemText(b, "Bedroom lights");
  tree->SetItemText(c, "Corridor lights");
  view->SetItemColor(c, RGB(200, 0, 0));
  // A row of the label's band in which at least 12 pixels alternate, as a dotted line does.
  const auto dotted = [&](HTREEITEM item) {
    RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect r;
    EXPECT_TRUE(tree->GetItemRect(item, &r, TRUE));
    ::InflateRect(&r, 4, 0);
    HDC dc = GetDC(view->m_hWnd);
    bool found = false;
    for (int y = r.top; y < r.bottom && !found; ++y) {
      int run = 0;
      for (int x = r.left; x + 2 < r.right && !found; ++x) {
        const COLORREF p = GetPixel(dc, x, y);
        run = p != GetPixel(dc, x + 1, y) && p == GetPixel(dc, x + 2, y) ? run + 1 : 0;
        found = run >= 12;
      }
    }
    ReleaseDC(view->m_hWnd, dc);
    return found;
  };
  HWND other = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 285, 40, 10, parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  const struct {
    HTREEITEM item;
    const char* what;
  } cases[] = {{b, "a plain item"}, {c, "an item in its own colour"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    tree->SelectItem(k.item);
    view->SetFocus();
    DrainToolkitMessages();
    EXPECT_TRUE(dotted(k.item));
    EXPECT_FALSE(dotted(a));
    ::SetFocus(other);
    DrainToolkitMessages();
    EXPECT_FALSE(dotted(k.item));
  }
}

TEST_F(KTTreeTest, SingleModeStateOnlyHighlightsAndTheCaretStays) {
  Make();
  Build();
  tree->SelectItem(a);
  EXPECT_TRUE(view->SetItemState(b, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_EQ(tree->GetSelectedItem(), a);
  EXPECT_TRUE(view->IsSelected(b));
  EXPECT_EQ(view->GetItemState(a, TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED | TVIS_SELECTED);
  EXPECT_EQ(view->GetItemState(b, TVIS_FOCUSED), 0U);
}

TEST_F(KTTreeTest, RightClickSelectsTheItemUnderItOrClearsAndAlwaysTellsTheParent) {
  Make();
  Build();
  tree->SelectItem(a);
  view->SetItemState(b, TVIS_SELECTED, TVIS_SELECTED);
  Click(c, 0, false);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{c});
  EXPECT_TRUE(Has(NM_RCLICK));
  g_codes.clear();
  // Empty space below the last item.
  Post(WM_RBUTTONDOWN, MK_RBUTTON, POINT{100, 260});
  Post(WM_RBUTTONUP, 0, POINT{100, 260});
  DrainToolkitMessages();
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(Has(NM_RCLICK));
}

TEST_F(KTTreeTest, CtrlAndShiftClicksBuildASelection) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  Click(a1);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{a1});
  EXPECT_EQ(tree->GetSelectedItem(), a1);
  EXPECT_TRUE(Has(NM_CLICK));
  Click(b, MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, b}));
  EXPECT_EQ(tree->GetSelectedItem(), b);
  // Ctrl+click on a selected item clears it and makes it the caret.
  Click(a1, MK_CONTROL);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{b});
  EXPECT_EQ(tree->GetSelectedItem(), a1);
  EXPECT_EQ(view->GetItemState(a1, TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED);
  // Shift+click: the range from the anchor (the caret) to the item, nothing else.
  Click(c, MK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, a1a, a2, b, c}));
  EXPECT_EQ(tree->GetSelectedItem(), c);
  EXPECT_EQ(view->GetAnchor(), a1);
  // A plain click leaves one.
  Click(a2);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{a2});
  EXPECT_EQ(view->GetAnchor(), nullptr);
  EXPECT_EQ(view->GetSelectedCount(), 1U);
}

TEST_F(KTTreeTest, ShiftArrowsExtendAndPlainArrowsCollapse) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  Click(a1);
  view->SetFocus();
  Key(VK_DOWN, VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, a1a}));
  Key(VK_DOWN, VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, a1a, a2}));
  EXPECT_EQ(tree->GetSelectedItem(), a2);
  Key(VK_UP, VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, a1a}));
  Key(VK_DOWN);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{a2});
  EXPECT_EQ(tree->GetSelectedItem(), a2);
  // Ctrl moves the caret only.
  Key(VK_DOWN, VK_CONTROL);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{a2});
  EXPECT_EQ(tree->GetSelectedItem(), b);
}

TEST_F(KTTreeTest, CollapsingTheCaretsBranchLeavesNoCaret) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  Click(a1a);
  Click(b, MK_CONTROL);
  Click(a1a, MK_CONTROL);  // the caret, not selected
  EXPECT_EQ(tree->GetSelectedItem(), a1a);
  EXPECT_FALSE(view->IsSelected(a1));
  // The user collapses A1 by its button.
  CRect r;
  tree->GetItemRect(a1, &r, FALSE);
  UINT flags = 0;
  POINT button{};
  for (int x = 0; x < r.right; ++x)
    if (tree->HitTest(POINT{x, (r.top + r.bottom) / 2}, &flags) && (flags & TVHT_ONITEMBUTTON)) {
      button = POINT{x, (r.top + r.bottom) / 2};
      break;
    }
  ASSERT_NE(button.x, 0);
  Post(WM_LBUTTONDOWN, MK_LBUTTON, button);
  Post(WM_LBUTTONUP, 0, button);
  DrainToolkitMessages();
  EXPECT_FALSE(tree->GetItemState(a1, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(tree->GetSelectedItem(), nullptr);
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{b});
}

TEST_F(KTTreeTest, TheParentMayRefuseASelectionChange) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  g_vetoSelChanging = 1;
  EXPECT_FALSE(view->SetItemState(b, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_FALSE(view->IsSelected(b));
  g_vetoSelChanging = 0;
  g_codes.clear();
  EXPECT_TRUE(view->SetItemState(b, TVIS_SELECTED, TVIS_SELECTED));
  EXPECT_EQ(g_codes, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
}

TEST_F(KTTreeTest, LeavingMultipleSelectionKeepsTheCaretOnly) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  Click(a);
  Click(c, MK_SHIFT);
  EXPECT_EQ(view->GetSelectedCount(), 6U);
  EXPECT_TRUE(view->EnableMultiSelect(FALSE));
  EXPECT_EQ(Selected(), std::vector<HTREEITEM>{c});
  EXPECT_EQ(tree->GetSelectedItem(), c);
}

TEST_F(KTTreeTest, RubberBandSelectsTheRowsItCrossesAndEscapeClears) {
  Make();
  Build();
  view->EnableMultiSelect(TRUE);
  Click(c1);
  const POINT from{200, LabelPoint(a1).y};
  const POINT to{5, LabelPoint(b).y};
  Post(WM_LBUTTONDOWN, MK_LBUTTON, from);
  Post(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x - 10, from.y + 10});
  Post(WM_MOUSEMOVE, MK_LBUTTON, to);
  Post(WM_LBUTTONUP, 0, to);
  DrainToolkitMessages();
  EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{a1, a1a, a2, b}));
  // With Ctrl the earlier selection stays; Escape clears everything.
  Post(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, from);
  Post(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, POINT{from.x - 10, from.y + 10});
  PostInputMessage(view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, POINT{0, 0});
  DrainToolkitMessages();
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(GetCapture(), nullptr);
  // The hand lets go of the button, so that the tests after this one find it up.
  Post(WM_LBUTTONUP, MK_CONTROL, from);
  DrainToolkitMessages();
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
