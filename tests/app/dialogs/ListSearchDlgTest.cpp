// The device-search dialog alone: what it takes from the caller, the packets
// it listens for (given from another thread, as the serial link gives them),
// the layout flags, and what OK and Cancel hand back.
#include <thread>
#include <vector>

#include "DialogHost.h"
#include "app/dialogs/ListSearchDlg.h"
#include "comm/VarnetRawPacket.h"
#include "project/DeviceTypeName.h"
#include "platform/base/Beep.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

namespace {

// Copies the given bytes to the front of the packet. The list must not be longer than the packet's
// byte array, as nothing checks it here.
VarnetRawPacket Record(std::initializer_list<BYTE> bytes, DWORD flags = kPacketReceived) {
  VarnetRawPacket r;
  r.flags = flags;
  int i = 0;
  for (BYTE b : bytes) r.bytes[i++] = b;
  return r;
}

TEST(ListSearchPackets, SignOnsAndVersionRepliesNameADevice) {
  // In the 0x5C rows the device code is byte 1 and the box is byte 2, and byte 3 has to be 0. In
  // the 0xAC rows the code is byte 3 and the box takes bytes 4 and 5, high byte first: 0x01, 0x02
  // gives 256 + 2 = 258. There the last byte may be 0, 1, 2 or 4, but not 3 or 5. A packet marked
  // bad is refused although its bytes are right.
  const struct {
    VarnetRawPacket record;
    bool named;
    int code, box;
  } cases[] = {
      {Record({0x5C, 207, 3, 0x00, 0, 0, 0, 0}), true, 207, 3},
      {Record({0x5C, 207, 3, 0x01, 0, 0, 0, 0}), false, 0, 0},
      {Record({0x1C, 207, 3, 0x00, 0, 0, 0, 0}), false, 0, 0},
      {Record({0x5C, 207, 3, 0x00, 0, 0, 0, 0}, kPacketReceived | kPacketBad), false, 0, 0},
      {Record({0xAC, 3, 0x81, 172, 0x01, 0x02, 0, 1, 0, 0}), true, 172, 258},
      {Record({0xAC, 3, 0x81, 172, 0x00, 0x09, 0, 1, 0, 1}), true, 172, 9},
      {Record({0xAC, 3, 0x81, 172, 0x00, 0x09, 0, 1, 0, 2}), true, 172, 9},
      {Record({0xAC, 3, 0x81, 172, 0x00, 0x09, 0, 1, 0, 3}), false, 0, 0},
      {Record({0xAC, 3, 0x81, 172, 0x00, 0x09, 0, 1, 0, 4}), true, 172, 9},
      {Record({0xAC, 3, 0x81, 172, 0x00, 0x09, 0, 1, 0, 5}), false, 0, 0},
      {Record({0xAC, 3, 0x82, 172, 0x00, 0x09, 0, 1, 0, 0}), false, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    int code = 0, box = 0;
    EXPECT_EQ(CListSearchDlg::SignOnOf(c.record, &code, &box), c.named) << "case " << n;
    if (c.named) {
      EXPECT_EQ(code, c.code) << "case " << n;
      EXPECT_EQ(box, c.box) << "case " << n;
    }
    ++n;
  }
}

TEST(ListSearchDevice, CodeZeroAndBoxesOutOfRangeAreRefused) {
  CListSearchDlg dialog;
  // Marker values: a failed GetDevice must leave the code as it was.
  int code = -1, box = -1;
  EXPECT_FALSE(dialog.GetDevice(&code, &box)) << "no device yet";
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(dialog.SetDevice(207, 2));
  // The refused calls must not disturb the device already set, which is read back below as 207 and
  // 2.
  EXPECT_FALSE(dialog.SetDevice(0, 5));
  EXPECT_FALSE(dialog.SetDevice(256, 5));
  EXPECT_FALSE(dialog.SetDevice(207, 65536));
  EXPECT_FALSE(dialog.SetDevice(207, -1));
  ASSERT_TRUE(dialog.GetDevice(&code, &box));
  EXPECT_EQ(code, 207);
  EXPECT_EQ(box, 2);
  // Code 1 and box 65535 are still inside the range.
  EXPECT_TRUE(dialog.SetDevice(1, 65535));
}

class ListSearchDlgTest : public DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    RegisterListSearchResources();
    // Records beeps instead of sounding them. The handler is given a pointer to this fixture, so
    // TearDown has to put the earlier one back before the fixture is destroyed.
    m_previousBeep = SetBeepHandler([](DWORD f, DWORD d, void* self) {
      static_cast<ListSearchDlgTest*>(self)->beeps.emplace_back(f, d);
    }, this);
  }
  void TearDown() override {
    // Covers a test that ended before its hook cleared itself, since the hooks refer to locals of
    // the test.
    SetModalIdleHook(nullptr);
    SetBeepHandler(m_previousBeep);
    DialogHostTest::TearDown();
  }
  std::vector<std::pair<DWORD, DWORD>> beeps;
  BeepHandler m_previousBeep = nullptr;
};

TEST_F(ListSearchDlgTest, FlagsShapeTheDialog) {
  // Each bit acts alone: 1 changes the first option's label, 2 disables the device controls, 8
  // hides the first option and 16 hides the sign-on check box. 4 changes nothing that is looked at
  // here. 17 is 16 + 1, and 30 is 16 + 8 + 4 + 2.
  const struct {
    int flags;
    const char* option1;
    bool option1Shown, signOnShown, deviceEnabled;
  } cases[] = {
      {0, "Load &EE Config", true, true, true},
      {1, "Old Format", true, true, true},
      {2, "Load &EE Config", true, true, false},
      {4, "Load &EE Config", true, true, true},
      {8, "Load &EE Config", false, true, true},
      {16, "Load &EE Config", true, false, true},
      {17, "Old Format", true, false, true},
      {30, "Load &EE Config", false, false, false},
  };
  for (const auto& c : cases) {
    CListSearchDlg dialog(CWnd::FromHandle(parent));
    dialog.SetFlags(c.flags);
    SetModalIdleHook([&](CWnd* d) {
      SetModalIdleHook(nullptr);
      HWND h = d->m_hWnd;
      EXPECT_EQ(GetWindowTextString(::GetDlgItem(h, IDC_SEARCH_OPTION1)), c.option1) << c.flags;
      EXPECT_EQ(::IsWindowVisible(::GetDlgItem(h, IDC_SEARCH_OPTION1)) != FALSE, c.option1Shown) << c.flags;
      // The second option is hidden whatever the flags are.
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_SEARCH_OPTION2))) << c.flags;
      EXPECT_EQ(::IsWindowVisible(::GetDlgItem(h, IDC_SEARCH_ON_SIGNON)) != FALSE, c.signOnShown) << c.flags;
      for (int id : {IDC_SEARCH_BOX, IDC_SEARCH_BOX_SPIN, IDC_SEARCH_DEVICE, IDC_SEARCH_BOARD})
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(h, id)) != FALSE, c.deviceEnabled) << c.flags << " " << id;
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
  }
}

TEST_F(ListSearchDlgTest, ASignOnFromAnotherThreadFillsTheControlsAndOnlyOkKeepsIt) {
  for (int button : {IDCANCEL, IDOK}) {
    beeps.clear();
    CListSearchDlg dialog(CWnd::FromHandle(parent));
    // Differs from the sign-on's 207 and 3 in both values, so the end result shows which of them
    // was kept.
    dialog.SetDevice(243, 1);
    dialog.SetBoard(2);
    CString device, box;
    int step = 0;
    SetModalIdleHook([&](CWnd* d) {
      // The first idle call delivers the packets and returns, so that the message loop can run.
      // Later calls read the controls until the box shows 3, and give up after 200 so that a
      // failure does not hang the test.
      if (step++ == 0) {
        // The dispatch thread delivers: an opcode-1 packet, then a sign-on.
        std::thread([&dialog] {
          // The dialog's thread waits in join while OnPacket runs, so OnPacket must not wait for
          // that thread. Both packets are gone once the join is over, so whatever is needed from
          // them has to be taken during the call.
          VarnetRawPacket other = Record({0x5C, 207, 3, 0x01, 0, 0, 0, 0});
          dialog.OnPacket(&other);
          VarnetRawPacket signOn = Record({0x5C, 207, 3, 0x00, 0, 0, 0, 0});
          dialog.OnPacket(&signOn);
        }).join();
        return;
      }
      device = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_DEVICE));
      box = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOX));
      if (box == "3" || step > 200) {
        SetModalIdleHook(nullptr);
        d->SendMessage(WM_COMMAND, static_cast<WPARAM>(button), 0);
      }
    });
    dialog.DoModal();
    EXPECT_EQ(box, "3");
    EXPECT_EQ(device, GetDeviceTypeNameString(207, 1, 1));
    // Two packets were given, but the one with opcode 1 makes no sound.
    ASSERT_EQ(beeps.size(), 1U) << "one beep for the sign-on";
    EXPECT_EQ(beeps[0], std::make_pair(DWORD{2000}, DWORD{20}));
    int code = 0, b = 0;
    ASSERT_TRUE(dialog.GetDevice(&code, &b));
    // Both buttons close a dialog that shows 207 and 3; only OK moves those values into what
    // GetDevice returns. The board stays 2 either way.
    if (button == IDCANCEL) {
      EXPECT_EQ(code, 243) << "Cancel hands back nothing";
      EXPECT_EQ(b, 1);
      EXPECT_EQ(dialog.GetBoard(), 2);
    } else {
      EXPECT_EQ(code, 207);
      EXPECT_EQ(b, 3);
      EXPECT_EQ(dialog.GetBoard(), 2);
    }
    // Closed, it takes nothing more.
    VarnetRawPacket late = Record({0x5C, 96, 7, 0x00, 0, 0, 0, 0});
    // Nothing is checked afterwards: the call only has to return with the window gone.
    dialog.OnPacket(&late);
  }
}

TEST_F(ListSearchDlgTest, UntickedItDoesNotListen) {
  CListSearchDlg dialog(CWnd::FromHandle(parent));
  dialog.SetDevice(243, 1);
  CString box;
  int step = 0;
  SetModalIdleHook([&](CWnd* d) {
    if (step++ == 0) {
      ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_SEARCH_ON_SIGNON), BM_CLICK, 0, 0);
      // The same sign-on that fills the controls in the test above, so only the cleared check box
      // makes the difference.
      VarnetRawPacket signOn = Record({0x5C, 207, 3, 0x00, 0, 0, 0, 0});
      dialog.OnPacket(&signOn);
      return;
    }
    // Waits until the twenty-first idle call, so that a packet taken by mistake would have had
    // time to reach the box.
    if (step > 20) {
      box = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOX));
      SetModalIdleHook(nullptr);
      d->SendMessage(WM_COMMAND, IDOK, 0);
    }
  });
  dialog.DoModal();
  // Still the box number set before the dialog opened.
  EXPECT_EQ(box, "1");
  EXPECT_TRUE(beeps.empty());
}

}  // namespace
