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
#include "tests/devicecfg/SrecTool.h"
#include "tests/devicecfg/ui/ButtonHost.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kCode = 177;
constexpr int kBox = 4;

class HostWindow : public ButtonHost {
 public:
  HostWindow(transfer_test::DirectNetwork& net, varnetsim::SimFlashDevice& sensor, CD2FTransferStack& stack,
             std::vector<BYTE> expected)
      : m_net(net), m_sensor(sensor), m_stack(stack), m_expected(std::move(expected)) {}

 protected:
  void OnButton() override {
    CDeviceInfo target;
    target.m_nDeviceCode = kCode;
    target.m_nBox = kBox;
    const bool queued = RunFirmwareUpdateSingle(&m_stack, target, nullptr, this);
    std::printf("queued %d\n", queued ? 1 : 0);
    std::fflush(stdout);
  }
  void ReportMore() override {
    std::vector<BYTE> slot;
    m_net.Inspect([&] { slot = m_sensor.firmwareSlot; });
    if (slot.size() != m_slotSize) {
      m_slotSize = slot.size();
      const bool match = slot.size() == m_expected.size() + 32 && slot[0] == 'B' &&
                         std::equal(m_expected.begin(), m_expected.end(), slot.begin() + 32);
      std::printf("slot %zu %d\n", slot.size(), match ? 1 : 0);
    }
  }

 private:
  transfer_test::DirectNetwork& m_net;
  varnetsim::SimFlashDevice& m_sensor;
  CD2FTransferStack& m_stack;
  std::vector<BYTE> m_expected;
  size_t m_slotSize = 0;
};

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
    WriteS1Records(path, firmware);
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
      host.Start("Firmware Host", "&Firmware...");
      status = host.Run();
    }
    net.SetSink(nullptr);
    SetAppOptions(nullptr);
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  StopQtHost();
  return status;
}
