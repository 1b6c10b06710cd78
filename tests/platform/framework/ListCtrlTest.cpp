// CListCtrl, CHeaderCtrl and CSliderCtrl over their controls.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/ListCtrl.h"
#include "platform/framework/SliderCtrl.h"

namespace {

// Drives the list, header and slider wrappers against real controls, created as children of a
// parent window that the fixture makes before a test and destroys after it. The tests set values
// through a wrapper and read them back, sometimes by a second route: a column width set on the
// list is read from its header too. The list test is one long sequence, so its checks after the
// sort rely on the check mark and selection made before it.
class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFrameworkHost();
    ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "Lists", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  nullptr));
  }
  void TearDown() override {
    m_parent.DestroyWindow();
    DrainMessages();
    CWnd::DeleteTempMap();
  }
  CWnd m_parent;
};

// Compares the item data of two rows, not their text. The test stores a letter's code there, so 97
// for "a" sorts before 98 for "b".
int CompareData(LPARAM a, LPARAM b, LPARAM) {
  return a < b ? -1 : a > b ? 1 : 0;
}

TEST_F(ListCtrlTest, ListKeepsColumnsItemsChecksAndSortsThroughTheWrapper) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 5));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, "Level", LVCFMT_RIGHT, 60), 1);
  const char* names[] = {"c", "a", "b"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.InsertItem(i, names[i]), i);
    list.SetItemText(i, 1, CString(names[i]) + "!");
    list.SetItemData(i, static_cast<DWORD_PTR>(names[i][0]));
  }
  list.SetCheck(2);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(0));
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  ASSERT_TRUE(list.SortItems(&CompareData, 0));
  // Rows c, a, b become a, b, c: the checked b moves from row 2 to 1 and the selected c from row 0
  // to 2.
  EXPECT_EQ(list.GetItemText(0, 0), CString("a"));
  EXPECT_EQ(list.GetItemText(1, 1), CString("b!"));
  EXPECT_TRUE(list.GetCheck(1));  // "b" kept its check
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetItemData(2), static_cast<DWORD_PTR>('c'));
  // Widths, through the list and through its header.
  list.SetColumnWidth(1, 75);
  EXPECT_EQ(list.GetColumnWidth(1), 75);
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 2);
  header->SetSortArrow(1, -1);
  HDITEM item;
  item.mask = HDI_FORMAT | HDI_WIDTH;
  header->GetItem(1, &item);
  EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN), HDF_SORTDOWN);
  EXPECT_EQ(item.cxy, 75);
  RECT r;
  ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, r));
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(list.HitTest(POINT{r.left + 3, r.top + 2}), 1);  // full-row select
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, SliderKeepsRangePositionTicsAndSelection) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_AUTOTICKS | TBS_ENABLESELRANGE, CRect(0, 0, 200, 30), &m_parent, 6));
  slider.SetRange(-10, 10, TRUE);
  int lo = 0, hi = 0;
  slider.GetRange(lo, hi);
  EXPECT_EQ(lo, -10);
  EXPECT_EQ(hi, 10);
  // 25 is past the end of the range and is held at 10.
  slider.SetPos(25);
  EXPECT_EQ(slider.GetPos(), 10);
  slider.SetPos(-3);
  EXPECT_EQ(slider.GetPos(), -3);
  // The old size comes back: -10 to 10 spans 20, and a fifth of that is 4.
  EXPECT_EQ(slider.SetPageSize(5), 4);  // a fifth of the range until set
  EXPECT_EQ(slider.GetPageSize(), 5);
  slider.SetTicFreq(5);
  // Ticks 5 apart fall on -10, -5, 0, 5 and 10, both ends counted.
  EXPECT_EQ(slider.GetNumTics(), 5);
  slider.SetSelection(-5, 5);
  int a = 0, b = 0;
  slider.GetSelection(a, b);
  EXPECT_EQ(a, -5);
  EXPECT_EQ(b, 5);
  RECT thumb, channel;
  slider.GetThumbRect(&thumb);
  slider.GetChannelRect(&channel);
  EXPECT_GT(thumb.left, channel.left);
  EXPECT_LT(thumb.right, channel.right);
}

}  // namespace
