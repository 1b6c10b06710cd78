// The "New" dialog: which rows it offers for a mode, a selected device and the
// Varnet2 features, and what OK and a double click hand back.
#include <algorithm>
#include <vector>

#include "DialogHost.h"
#include "app/dialogs/TPNew.h"
#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

namespace {

std::vector<int> Offered(int mode, int code, unsigned d2) {
  std::vector<int> rows;
  for (int row = 0; row < CTPNew::kRowCount; ++row)
    if (CTPNew::IsRowOffered(row, mode, code, d2)) rows.push_back(row);
  return rows;
}

bool Has(const std::vector<int>& rows, int row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); }

TEST(NewItemRows, TheFilterFollowsModeDeviceAndFeatures) {
  // A touch panel selected: every row but the never-offered scene data and the Varnet2 rows.
  const std::vector<int> panel = Offered(0, 207, 0);
  EXPECT_TRUE(Has(panel, CTPNew::kRowProject));
  EXPECT_TRUE(Has(panel, CTPNew::kRowPage));
  EXPECT_TRUE(Has(panel, CTPNew::kRowPcBitmap));
  EXPECT_TRUE(Has(panel, CTPNew::kRowPcFont));
  EXPECT_TRUE(Has(panel, CTPNew::kRowBothPanels));
  EXPECT_TRUE(Has(panel, CTPNew::kRowDmxDimmer));
  EXPECT_FALSE(Has(panel, CTPNew::kRowDmxScenes));
  // Code 243 offers row 8 but no other panel row.
  const std::vector<int> other = Offered(0, 243, 0);
  EXPECT_TRUE(Has(other, CTPNew::kRowBothPanels));
  for (int row : {CTPNew::kRowPage, CTPNew::kRowPcBitmap, CTPNew::kRowPcFont}) EXPECT_FALSE(Has(other, row)) << row;
  // Another device: neither.
  EXPECT_FALSE(Has(Offered(0, 172, 0), CTPNew::kRowBothPanels));
  EXPECT_FALSE(Has(Offered(0, -1, 0), CTPNew::kRowPage));
  // Mode 1 lists device rows only; the new project is not among them.
  for (int row : Offered(1, 207, 1)) EXPECT_TRUE(CTPNew::Row(row).deviceRow) << row;
  EXPECT_FALSE(Has(Offered(1, 207, 0), CTPNew::kRowProject));
  // Varnet2 rows need the features.
  int v2 = -1;
  for (int row = 0; row < CTPNew::kRowCount; ++row)
    if (CTPNew::Row(row).varnet2) v2 = row;
  ASSERT_GE(v2, 0);
  EXPECT_FALSE(Has(Offered(0, 207, 0), v2));
  EXPECT_TRUE(Has(Offered(0, 207, 1), v2));
  // Row 5 is never offered; nothing outside the table is.
  EXPECT_FALSE(CTPNew::IsRowOffered(CTPNew::kRowDmxScenes, 0, 207, 1));
  EXPECT_FALSE(CTPNew::IsRowOffered(35, 0, 207, 1));
  EXPECT_FALSE(CTPNew::IsRowOffered(-1, 0, 207, 1));
  // Every device row names a device type, and no two add the same one.
  std::vector<int> codes;
  for (int row = 0; row < CTPNew::kRowCount; ++row) {
    const NewItemRow& r = CTPNew::Row(row);
    if (!r.deviceRow) continue;
    EXPECT_FALSE(CTPNew::RowText(row).IsEmpty()) << row;
    EXPECT_FALSE(Has(codes, r.deviceCode)) << r.deviceCode;
    codes.push_back(r.deviceCode);
  }
}

class NewItemTest : public DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    RegisterNewItemResources();
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    DialogHostTest::TearDown();
  }
  static void Deselect(HWND list) {
    const auto count = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      LVITEM item;
      item.state = 0;
      item.stateMask = LVIS_SELECTED;
      ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
  }
  static void Select(HWND list, int index) {
    LVITEM item;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  static void DoubleClick(HWND dialog, HWND list) {
    NMITEMACTIVATE n{};
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = IDC_NEW_LIST;
    n.hdr.code = NM_DBLCLK;
    n.iItem = -1;
    ::SendMessage(dialog, WM_NOTIFY, IDC_NEW_LIST, reinterpret_cast<LPARAM>(&n));
  }
};

TEST_F(NewItemTest, OkAndDoubleClickHandBackTheSelectedRow) {
  // The new project is selected at first; OK gives it.
  {
    CTPNew dialog(CWnd::FromHandle(parent));
    dialog.SetDevice(207, 2);
    int count = 0;
    SetModalIdleHook([&](CWnd* d) {
      SetModalIdleHook(nullptr);
      count = static_cast<int>(::SendMessage(::GetDlgItem(d->m_hWnd, IDC_NEW_LIST), LVM_GETITEMCOUNT, 0, 0));
      d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectedRow(), CTPNew::kRowProject);
    EXPECT_EQ(count, static_cast<int>(Offered(0, 207, 0).size()));
  }
  // OK with nothing selected gives -1.
  {
    CTPNew dialog(CWnd::FromHandle(parent));
    SetModalIdleHook([&](CWnd* d) {
      SetModalIdleHook(nullptr);
      Deselect(::GetDlgItem(d->m_hWnd, IDC_NEW_LIST));
      d->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetSelectedRow(), -1);
  }
  // A double click with nothing selected keeps the dialog; with a row it closes on that row.
  {
    CTPNew dialog(CWnd::FromHandle(parent));
    dialog.SetDevice(172, 1);
    dialog.m_nMode = 1;
    bool stayed = false;
    int step = 0;
    SetModalIdleHook([&](CWnd* d) {
      HWND list = ::GetDlgItem(d->m_hWnd, IDC_NEW_LIST);
      if (step++ == 0) {
        Deselect(list);
        DoubleClick(d->m_hWnd, list);
        return;
      }
      stayed = ::IsWindow(d->m_hWnd) != FALSE;
      SetModalIdleHook(nullptr);
      Select(list, 2);
      DoubleClick(d->m_hWnd, list);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dialog.GetSelectedRow(), Offered(1, 172, 0)[2]);
  }
}

// The device tree keeps its own image strip under bitmap 289 in the same
// program; whichever registers last, the rows keep their own images.
TEST_F(NewItemTest, TheRowsKeepTheirImagesBesideTheDeviceTreesStrip) {
  constexpr UINT kDeviceTreeStrip = 289;
  std::vector<BYTE> other(sizeof(BITMAPINFOHEADER) + 52 * 16 * 16 * 3, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(other.data());
  header->biSize = sizeof *header;
  header->biWidth = 52 * 16;
  header->biHeight = 16;
  header->biPlanes = 1;
  header->biBitCount = 24;
  AddBitmapResource(kDeviceTreeStrip, other);
  CTPNew dialog(CWnd::FromHandle(parent));
  dialog.SetDevice(207, 2);
  int images = -1;
  SetModalIdleHook([&](CWnd* d) {
    SetModalIdleHook(nullptr);
    HWND list = ::GetDlgItem(d->m_hWnd, IDC_NEW_LIST);
    auto small = reinterpret_cast<HIMAGELIST>(::SendMessage(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    images = small ? ImageList_GetImageCount(small) : 0;
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(images, 8) << "one image for each kind of row";
  RemoveResource(RT_BITMAP, kDeviceTreeStrip);
}

}  // namespace
