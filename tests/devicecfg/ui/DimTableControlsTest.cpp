// The table-driven controls: set up from a control table, read into a
// parameter record, and filled again from a reply built from that record,
// which gives the same controls back; values outside a combo's list are
// kept; values the reply does not hold leave their controls alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/ui/DimTableControls.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/ListCtrl.h"
#include "platform/resources/Resources.h"

namespace {

constexpr int kSpinEdit = 100, kSpin = 101, kCombo = 102, kActions = 103, kCheck = 104, kWideEdit = 105,
              kWideSpin = 106;

const DimComboItem kModes[] = {{"Off", 0}, {"On", 1}, {"Auto", 5}};
const DimComboList kModeList = {3, kModes};
const DimControlEntry kRows[] = {
    {kSpin, kDimControlSpin, 0, 2, nullptr, 0, 65535},
    {kCombo, kDimControlCombo, 2, 1, &kModeList, 0, 0},
    {kActions, kDimControlCombo, 3, 1, nullptr, 10, 0},
    {kCheck, kDimControlCheck, 4, 1, nullptr, 0, 1},
    {0, kDimControlIgnored, 5, 1, nullptr, 0, 0},
    // A range wider than the value's one byte is held to it.
    {kWideSpin, kDimControlSpin, 6, 1, nullptr, 0, 16777215},
};
const DimControlTable kTable = {6, kRows};

DialogTemplate Template() {
  DialogTemplate t;
  t.caption = "Table";
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 200;
  t.cy = 120;
  const DWORD spin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
  t.items = {
      DialogItem(WC_EDIT, kSpinEdit, "", ES_NUMBER | WS_BORDER, 7, 7, 50, 12),
      DialogItem(UPDOWN_CLASS, kSpin, "", spin, 57, 7, 10, 12),
      DialogItem(WC_COMBOBOX, kCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL, 7, 25, 80, 60),
      DialogItem(WC_COMBOBOX, kActions, "", CBS_DROPDOWNLIST | WS_VSCROLL, 7, 43, 80, 60),
      DialogItem(WC_BUTTON, kCheck, "Enabled", BS_AUTOCHECKBOX, 7, 61, 60, 10),
      DialogItem(WC_EDIT, kWideEdit, "", ES_NUMBER | WS_BORDER, 7, 75, 50, 12),
      DialogItem(UPDOWN_CLASS, kWideSpin, "", spin, 57, 75, 10, 12),
  };
  return t;
}

class TablePage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.CreateIndirect(&dialogTemplate, nullptr));
    InitTableControls(&page, &kTable);
  }
  void TearDown() override { page.DestroyWindow(); }
  HWND Item(int id) { return ::GetDlgItem(page.m_hWnd, id); }
  std::string Text(int id) { return GetWindowTextString(Item(id)).GetString(); }
  int Selected(int id) {
    const auto i = ::SendMessage(Item(id), CB_GETCURSEL, 0, 0);
    return i < 0 ? -1 : static_cast<int>(::SendMessage(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  }
  // A parameter reply (0x86, status 2) from device 30 box 1 with the data.
  static std::vector<BYTE> Reply(const std::vector<BYTE>& data, int n = 0) {
    std::vector<BYTE> p(128, 0);
    const int length = 16 + static_cast<int>(data.size()) + 2;
    p[0] = 0xAC;
    p[1] = static_cast<BYTE>(n ? n : (length - 4 + 3) / 4);
    p[2] = 0x86;
    p[3] = 30;
    p[5] = 1;
    p[9] = 2;
    p[10] = 4;
    std::memcpy(p.data() + 16, data.data(), data.size());
    return p;
  }

  DialogTemplate dialogTemplate = Template();
  CDialog page;
};

TEST_F(TablePage, SetUpFromTheTable) {
  int low = -1, high = -1;
  ::SendMessage(Item(kSpin), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 65535);
  ::SendMessage(Item(kWideSpin), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(high, 255);
  EXPECT_EQ(::SendMessage(Item(kCombo), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(Item(kActions), CB_GETCOUNT, 0, 0), 11);  // "Action 0" .. "Action 10"
}

TEST_F(TablePage, AReadFollowedByAWriteSendsBackWhatWasRead) {
  struct Case {
    const char* name;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {"small values", {0x00, 0x07, 1, 3, 1, 0xEE, 9}},
      {"large values", {0xFF, 0xFE, 5, 10, 0, 0xEE, 255}},
      // Values outside the combos' lists get items of their own and are kept.
      {"unlisted values", {0x12, 0x34, 7, 42, 1, 0xEE, 0}},
  };
  for (const Case& c : cases) {
    const auto reply = Reply(c.data);
    EXPECT_FALSE(SetControlsFromReply(&page, &kTable, reply.data()));
    BYTE buffer[128] = {};
    EntityParameterRecord record;
    record.data = buffer;
    ASSERT_TRUE(GetControlsIntoParameter(&page, &kTable, &record));
    EXPECT_EQ(record.dataLength, 6) << c.name;  // the ignored row's byte is not counted
    for (size_t i = 0; i < c.data.size(); ++i) {
      if (i == 5) continue;  // the ignored row
      EXPECT_EQ(buffer[i], c.data[i]) << c.name << " byte " << i;
    }
  }
  EXPECT_EQ(Selected(kActions), 42);
  EXPECT_EQ(Selected(kCombo), 7);
  EXPECT_EQ(Text(kSpinEdit), "4660");
}

TEST_F(TablePage, ValuesTheReplyDoesNotHoldAreLeftAlone) {
  const auto first = Reply({0x00, 0x07, 1, 3, 1, 0, 9});
  SetControlsFromReply(&page, &kTable, first.data());
  // n = 4: 20 bytes, so data bytes 0 and 1 only (16, 17) before the sums.
  const auto shortReply = Reply({0x01, 0x00, 5, 4, 0, 0, 8}, 4);
  SetControlsFromReply(&page, &kTable, shortReply.data());
  EXPECT_EQ(Text(kSpinEdit), "256");
  EXPECT_EQ(Selected(kCombo), 1);
  EXPECT_EQ(Selected(kActions), 3);
  EXPECT_EQ(::SendMessage(Item(kCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Text(kWideEdit), "9");
  // Not Varnet2 packets at all: nothing.
  auto bad = Reply({0x00, 0x01, 0, 0, 0, 0, 0});
  bad[1] = 40;
  SetControlsFromReply(&page, &kTable, bad.data());
  EXPECT_EQ(Text(kSpinEdit), "256");
  EntityParameterRecord none;
  EXPECT_FALSE(GetControlsIntoParameter(&page, &kTable, &none));
  EXPECT_FALSE(GetControlsIntoParameter(&page, &kTable, nullptr));
}

TEST_F(TablePage, TheFieldListShowsTheDecodedFields) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, &page, 300));
  const auto reply = Reply({0x00, 0x07, 1, 3, 1, 0, 9});
  FillFieldList(&list, reply.data());
  EXPECT_GT(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetColumnWidth(1), 100);
  for (int i = 0; i < list.GetItemCount(); ++i) EXPECT_FALSE(list.GetItemText(i, 0).IsEmpty()) << i;
  list.DestroyWindow();
}

}  // namespace
