// The device-search dialog in the running program against the simulated
// network: a device that signs on is named in the dialog, and OK gives it to
// the caller. The packets come on the serial link's dispatch thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "AppFixture.h"
#include "app/dialogs/ListSearchDlg.h"
#include "platform/base/Time.h"
#include "platform/controls/Controls.h"
#include "project/DeviceTypeName.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimWire.h"

namespace {

class ListSearchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(bus.IsValid());
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    SetInt("Options", "Connection", kConnectionSerial);
    SetInt("Options", "SerialPort", 1);
    RegisterListSearchResources();
  }
  void TearDown() override {
    SetModalIdleHook(nullptr);
    AppTest::TearDown();
    bus.Stop();
    unsetenv("KESTRUNE_COM1");
  }
  varnetsim::SimBus bus;
};

TEST_F(ListSearchTest, ADeviceThatSignsOnFillsTheDialogAndOkGivesItToTheCaller) {
  bus.AddDevice(207, 3);
  bus.AddDevice(172, 9);
  bus.Start();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(m_app->GetVarnet() && m_app->GetVarnet()->IsPortOpen());
  CListSearchDlg dialog(m_app->GetMainFrame());
  dialog.SetDevice(243, 1);
  dialog.SetFlags(kSearchHideOption1);
  m_app->SetOpenDialog(&dialog);
  CString shownDevice;
  CString shownBox;
  int step = 0;
  // However long a busy machine takes to carry the reset and the sign-on.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  SetModalIdleHook([&](CWnd* d) {
    HWND combo = ::GetDlgItem(d->m_hWnd, IDC_SEARCH_DEVICE);
    if (step == 0) {
      step = 1;
      // The IR device is reset; it signs on again with a version reply.
      BYTE reset[kVarnetMaxPacket] = {0xAC, 0x02, 0x80, 0xD1, 0x00, 0x01, 172, 0x00, 9, 0x00};
      m_app->GetSender()->SendPacket(reset, 0);
      return;
    }
    shownDevice = GetWindowTextString(combo);
    shownBox = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOX));
    if (shownBox == "9" || std::chrono::steady_clock::now() > end) {
      SetModalIdleHook(nullptr);
      d->SendMessage(WM_COMMAND, IDOK, 0);
    }
    Sleep(10);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  m_app->SetOpenDialog(nullptr);
  EXPECT_EQ(shownBox, "9");
  EXPECT_EQ(shownDevice, GetDeviceTypeNameString(172, 1, 1)) << "the device is named by its type";
  int code = 0, box = 0;
  ASSERT_TRUE(dialog.GetDevice(&code, &box));
  EXPECT_EQ(code, 172);
  EXPECT_EQ(box, 9);
  EXPECT_EQ(dialog.GetBoard(), 0);
}

}  // namespace
