// The framework's tree view, tree control and tab control objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/TabCtrl.h"
#include "platform/framework/TreeView.h"

namespace {

// A tree view that hears its own selection changes and label edits, as the device tree will.
class CDeviceTreeLikeView : public CTreeView {
  DECLARE_DYNCREATE(CDeviceTreeLikeView)
 public:
  // Selections in the order they were notified, so a test can compare the whole history and catch
  // a repeated or missing notification.
  std::vector<HTREEITEM> selected;
  // The answer OnEndLabelEdit gives; cleared by a test to have a new label refused.
  bool acceptNames = true;
  void OnSelChanged(NMHDR* header, LRESULT* result) {
    // The cast holds because a TVN_SELCHANGED header is the first member of an NMTREEVIEW; itemNew
    // is the item that has just become selected.
    selected.push_back(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem);
    *result = 0;
  }
  // A nonzero result lets the tree take the typed text. A cancelled edit arrives with a null
  // pszText and gets zero, whatever acceptNames says.
  void OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
    *result = acceptNames && info->item.pszText != nullptr;
  }
  DECLARE_MESSAGE_MAP()
};
// A tree control sends its notifications to its parent. The reflect entries catch them when they
// are handed back to the view, so the frame needs no handlers for them.
IMPLEMENT_DYNCREATE(CDeviceTreeLikeView, CTreeView)
BEGIN_MESSAGE_MAP(CDeviceTreeLikeView, CTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CDeviceTreeLikeView::OnSelChanged)
  ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CDeviceTreeLikeView::OnEndLabelEdit)
END_MESSAGE_MAP()

class TreeTabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureFrameworkHost(); }
  // The frame comes from new and is not deleted here. The window test uses the saved handle, so it
  // does not read through m_frame, whose window may already be gone.
  void TearDown() override {
    if (m_frame && IsWindow(m_hwnd)) m_frame->DestroyWindow();
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  // The frame builds the view itself from the class named in the context. The result is null when
  // the active view is of another class, so callers that use the view check it first.
  CDeviceTreeLikeView* MakeFrame() {
    m_frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDeviceTreeLikeView);
    EXPECT_TRUE(m_frame->CreateEx(0, nullptr, "tree", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr,
                                  &context));
    m_hwnd = m_frame->m_hWnd;
    m_frame->InitialUpdateFrame(nullptr, TRUE);
    DrainMessages();
    return DynamicDowncast<CDeviceTreeLikeView>(m_frame->GetActiveView());
  }
  CFrameWnd* m_frame = nullptr;
  HWND m_hwnd = nullptr;
};

TEST_F(TreeTabCtrlTest, TreeViewIsATreeWhoseNotificationsComeBackToTheView) {
  CDeviceTreeLikeView* view = MakeFrame();
  ASSERT_NE(view, nullptr);
  char cls[32] = {};
  GetClassName(view->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, WC_TREEVIEW);
  view->ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
  CTreeCtrl& tree = view->GetTreeCtrl();
  HTREEITEM lobby = tree.InsertItem("Lobby");
  HTREEITEM dimmer = tree.InsertItem("Dimmer 1", 1, 2, lobby);
  // TVIS_BOLD is passed as both the state and its mask. TVI_FIRST puts Panel ahead of Dimmer 1,
  // although it was inserted later, which the child and sibling checks below rely on.
  HTREEITEM panel = tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, "Panel", 0, 0, TVIS_BOLD, TVIS_BOLD, 42, lobby,
                                    TVI_FIRST);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetRootItem(), lobby);
  EXPECT_EQ(tree.GetChildItem(lobby), panel);
  EXPECT_EQ(tree.GetNextSiblingItem(panel), dimmer);
  EXPECT_EQ(tree.GetParentItem(dimmer), lobby);
  EXPECT_EQ(tree.GetItemData(panel), 42u);
  EXPECT_EQ(tree.GetItemState(panel, TVIS_BOLD), TVIS_BOLD);
  EXPECT_TRUE(tree.ItemHasChildren(lobby));
  EXPECT_FALSE(tree.ItemHasChildren(dimmer));
  int image = -1, selectedImage = -1;
  EXPECT_TRUE(tree.GetItemImage(dimmer, image, selectedImage));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selectedImage, 2);
  EXPECT_TRUE(tree.SetItemText(dimmer, "Dimmer A"));
  EXPECT_EQ(tree.GetItemText(dimmer), "Dimmer A");
  // Long enough to show that reading the text back does not cut it at a small fixed buffer.
  const std::string longName(600, 'x');
  tree.SetItemText(panel, longName.c_str());
  EXPECT_EQ(tree.GetItemText(panel).GetLength(), 600);
  tree.SetItemText(panel, "Panel");
  // Selecting opens the branch and tells the view.
  EXPECT_TRUE(tree.SelectItem(dimmer));
  EXPECT_EQ(tree.GetSelectedItem(), dimmer);
  EXPECT_EQ(tree.GetItemState(lobby, TVIS_EXPANDED), TVIS_EXPANDED);
  // Exactly one entry: inserting items and opening the branch must not report a selection.
  EXPECT_EQ(view->selected, (std::vector<HTREEITEM>{dimmer}));
  // Rectangles and hit tests agree.
  RECT r{};
  // TRUE asks for the rectangle of the text alone, so a point two pixels inside it hits the label
  // and not the indent or the image.
  ASSERT_TRUE(tree.GetItemRect(dimmer, &r, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(POINT{r.left + 2, (r.top + r.bottom) / 2}, &flags), dimmer);
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));
  // The label edit goes through the view's answer.
  CWnd* edit = tree.EditLabel(dimmer);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(tree.GetEditControl()->m_hWnd, edit->m_hWnd);
  ::SetWindowText(edit->m_hWnd, "Relay");
  // FALSE means the edit is kept, not cancelled, so the view is asked and its yes stores "Relay".
  EXPECT_TRUE(tree.EndEditLabelNow(FALSE));
  EXPECT_EQ(tree.GetItemText(dimmer), "Relay");
  view->acceptNames = false;
  edit = tree.EditLabel(dimmer);
  ASSERT_NE(edit, nullptr);
  ::SetWindowText(edit->m_hWnd, "Nope");
  tree.EndEditLabelNow(FALSE);
  EXPECT_EQ(tree.GetItemText(dimmer), "Relay");
  // Check boxes are state images 1 and 2.
  tree.SetCheck(panel, TRUE);
  EXPECT_TRUE(tree.GetCheck(panel));
  tree.SetCheck(panel, FALSE);
  EXPECT_FALSE(tree.GetCheck(panel));
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeTabCtrlTest, TabCtrlWrapsTheTabControl) {
  MakeFrame();
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, RECT{0, 0, 200, 120}, m_frame, 5));
  EXPECT_EQ(tabs.InsertItem(0, "Files"), 0);
  EXPECT_EQ(tabs.InsertItem(1, "Scenes", 0), 1);
  // Position 5 is past the end, so with two tabs present the new one is appended at index 2. It
  // has no image and carries 7 as its parameter.
  EXPECT_EQ(tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 5, "Log", -1, 7), 2);
  EXPECT_EQ(tabs.GetItemCount(), 3);
  // SetCurSel returns the previous selection, which is 0 because the first tab inserted became the
  // selected one.
  EXPECT_EQ(tabs.SetCurSel(2), 0);
  EXPECT_EQ(tabs.GetCurSel(), 2);
  TCITEM item;
  item.mask = TCIF_PARAM;
  EXPECT_TRUE(tabs.GetItem(2, &item));
  EXPECT_EQ(item.lParam, 7);
  EXPECT_EQ(tabs.GetRowCount(), 1);
  // SetItemSize returns the size it replaces: zero width before one is set, then 60 by 22 on the
  // second call.
  const SIZE none = tabs.SetItemSize(SIZE{60, 22});
  EXPECT_EQ(none.cx, 0);
  const SIZE old = tabs.SetItemSize(SIZE{50, 20});
  EXPECT_EQ(old.cx, 60);
  EXPECT_EQ(old.cy, 22);
  RECT page{0, 0, 200, 120};
  // FALSE turns the window rectangle into the page area. With TCS_BOTTOM the tabs lie below it, so
  // the page must end at or above their top edge.
  tabs.AdjustRect(FALSE, &page);
  RECT tab{};
  ASSERT_TRUE(tabs.GetItemRect(0, &tab));
  EXPECT_EQ(tab.bottom - tab.top, 20);
  EXPECT_LE(page.bottom, tab.top);
  TCHITTESTINFO info;
  info.pt = POINT{tab.left + 3, tab.top + 3};
  EXPECT_EQ(tabs.HitTest(&info), 0);
  EXPECT_TRUE(tabs.DeleteItem(0));
  // The selection stays with "Log", whose index drops from 2 to 1 when the tab before it goes.
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_TRUE(tabs.DeleteAllItems());
  EXPECT_EQ(tabs.GetItemCount(), 0);
  // Done while both the local object and its parent frame still exist; TearDown destroys the frame
  // later.
  tabs.DestroyWindow();
}

}  // namespace
