// A small host for the single-device firmware update under a real display: a
// window with a "Firmware" button that runs "Update Device Firmware" for a
// simulated motion sensor behind the transfer queue, as the application's
// command does. The firmware file is written at start. It reports on
// standard output what a test needs to drive it and to check the result:
//   file PATH            the S-record file to type into the dialog
//   button L T R B       the "Firmware" button on the screen
//   ready                the host window is up
//   queued 0|1           the dialog closed; 1 when the write was queued
//   slot SIZE MATCH      the device's firmware slot (on change); MATCH 1 when
//                        it holds the header and exactly the file's bytes
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comm/D2FTransferStack.h"
#include "devicecfg/ui/FirmwareUpdate.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Wnd.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kCode = 177;
constexpr int kBox = 4;
constexpr UINT kFirmwareButton = 100;
constexpr UINT_PTR kPumpTimer = 7;

void WriteSRecords(const std::string& path, const std::vector<BYTE>& data) {
  std::ofstream out(path);
  for (size_t at = 0; at < data.size(); at += 16) {
    const size_t n = std::min<size_t>(16, data.size() - at);
    unsigned sum = static_cast<unsigned>(n + 3) + ((at >> 8) & 0xFF) + (at & 0xFF);
    char text[16];
    std::snprintf(text, sizeof text, "S1%02X%04X", static_cast<unsigned>(n + 3), static_cast<unsigned>(at));
    out << text;
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, "%02X", data[at + i]);
      out << text;
      sum += data[at + i];
    }
    std::snprintf(text, sizeof text, "%02X\n", (~sum) & 0xFF);
    out << text;
  }
  out << "S9030000FC\n";
}

class HostWindow : public CWnd {
 public:
  HostWindow(transfer_test::DirectNetwork& net, varnetsim::SimFlashDevice& sensor, CD2FTransferStack& stack,
             std::vector<BYTE> expected)
      : m_net(net), m_sensor(sensor), m_stack(stack), m_expected(std::move(expected)) {}

  void Start() {
    CreateEx(0, AfxWndClassName(), "Firmware Host", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 260,
             120, nullptr, nullptr);
    m_button.Create(WC_BUTTON, "&Firmware...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                    RECT{20, 20, 140, 50}, this, kFirmwareButton);
    m_button.SetFocus();
    SetTimer(kPumpTimer, 20);
    Report();
    std::printf("ready\n");
    std::fflush(stdout);
  }

 protected:
  void OnFirmware() {
    CDeviceInfo target;
    target.m_nDeviceCode = kCode;
    target.m_nBox = kBox;
    const bool queued = RunFirmwareUpdateSingle(&m_stack, target, nullptr, this);
    std::printf("queued %d\n", queued ? 1 : 0);
    std::fflush(stdout);
  }
  void OnTimer(UINT_PTR) { Report(); }
  void OnClose() { PostQuitMessage(0); }

 private:
  void Report() {
    RECT r{};
    m_button.GetWindowRect(&r);
    const std::string button = "button " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                               std::to_string(r.right) + " " + std::to_string(r.bottom);
    if (button != m_buttonLine) std::printf("%s\n", button.c_str());
    m_buttonLine = button;
    std::vector<BYTE> slot;
    m_net.Inspect([&] { slot = m_sensor.firmwareSlot; });
    if (slot.size() != m_slotSize) {
      m_slotSize = slot.size();
      const bool match = slot.size() == m_expected.size() + 32 && slot[0] == 'B' &&
                         std::equal(m_expected.begin(), m_expected.end(), slot.begin() + 32);
      std::printf("slot %zu %d\n", slot.size(), match ? 1 : 0);
    }
    std::fflush(stdout);
  }

  transfer_test::DirectNetwork& m_net;
  varnetsim::SimFlashDevice& m_sensor;
  CD2FTransferStack& m_stack;
  std::vector<BYTE> m_expected;
  CWnd m_button;
  std::string m_buttonLine;
  size_t m_slotSize = 0;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
ON_BN_CLICKED(kFirmwareButton, &HostWindow::OnFirmware)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int status = 0;
  {
    TempDir dir;
    RegSetStoreFolder(dir.Path());
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
    COptKRN options;
    SetAppOptions(&options);

    // 300 bytes of firmware from address 0: the image's data is them, padded to 320.
    std::vector<BYTE> firmware(300);
    for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<BYTE>(i * 29 + 5);
    const BYTE head[] = {'B', 2, kCode, 0x04, 0x01};
    std::copy(std::begin(head), std::end(head), firmware.begin());
    const std::string path = dir.File("sensor.s19").str();
    WriteSRecords(path, firmware);
    std::vector<BYTE> expected = firmware;
    expected.resize(320, 0);
    std::printf("file %s\n", path.c_str());

    transfer_test::DirectNetwork net;
    auto& sensor = net.Add(kCode, kBox);
    CD2FTransferStack stack(nullptr, &net);
    net.SetSink(&stack);
    auto clock = std::make_shared<transfer_test::DeliveredClock>(net, 0.05, 2);
    stack.GetTransfer()->SetClock(clock);
    stack.SetRetryDelay(100);
    {
      transfer_test::PollDriver poll(stack, 3);
      HostWindow host(net, sensor, stack, expected);
      host.Start();
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      status = static_cast<int>(msg.wParam);
      host.DestroyWindow();
    }
    net.SetSink(nullptr);
    SetAppOptions(nullptr);
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  StopQtHost();
  return status;
}
