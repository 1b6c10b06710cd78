// A small host for the engineering page under a real display: a window with
// a "Settings" button that opens the settings sheet of a simulated device
// whose only page is "Engineering". It reports on standard output what a
// test needs to drive it with real input and to check the result:
//   button L T R B        the "Settings" button on the screen
//   ready                 the host window is up
//   read DELAY            the page has read the device (its start delay shown)
//   control NAME L T R B  a control of the page on the screen: delay, write
//   device DELAY          the simulated device's start delay (on change)
//   stepping 0|1          whether the page is reading or writing (on change)
//   closed                the sheet has closed
#include <cstdio>
#include <string>

#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "tests/devicecfg/ui/ButtonHost.h"
#include "tests/devicecfg/ui/DimTestSupport.h"

namespace {

constexpr int kCode = 207;
constexpr int kBox = 9;

class HostWindow : public ButtonHost {
 public:
  HostWindow(dim_test::Network& net, varnetsim::SimDimmer& device, CDim& dim)
      : m_net(net), m_device(device), m_dim(dim) {}

 protected:
  void OnButton() override {
    m_dim.ShowSettings(kCode, kBox, CDim::kSettings);
    Report();
    std::printf("closed\n");
    std::fflush(stdout);
  }
  void OnPump() override { m_net.inbox.Deliver(&m_dim); }
  void ReportMore() override {
    const int delay = m_net.Inspect([&] { return static_cast<int>(m_device.Get(0, 13, 0)); });
    Say(m_deviceLine, "device " + std::to_string(delay));
    CDimEng& page = m_dim.EngineeringPage();
    if (page.m_hWnd && ::IsWindowVisible(page.m_hWnd)) {
      Say(m_steppingLine, page.IsStepping() ? "stepping 1" : "stepping 0");
      if (!page.IsStepping() && !GetWindowTextString(::GetDlgItem(page.m_hWnd, IDC_ENG_IDENTITY)).IsEmpty())
        Say(m_readLine, "read " + std::string(GetWindowTextString(::GetDlgItem(page.m_hWnd, IDC_ENG_START_DELAY)).GetString()));
      Say(m_delayLine, "control delay " + Rect(::GetDlgItem(page.m_hWnd, IDC_ENG_START_DELAY)));
      Say(m_writeLine, "control write " + Rect(::GetDlgItem(page.m_hWnd, IDC_ENG_WRITE)));
    } else {
      m_readLine.clear();
      m_delayLine.clear();
      m_writeLine.clear();
      m_steppingLine.clear();
    }
  }

 private:
  dim_test::Network& m_net;
  varnetsim::SimDimmer& m_device;
  CDim& m_dim;
  std::string m_deviceLine, m_readLine, m_delayLine, m_writeLine, m_steppingLine;
};

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int status = 0;
  {
    dim_test::Network net(100);
    auto& device = net.AddDimmer(kCode, kBox, 0);
    device.Set(0, 13, 0, 17);
    device.boards[0].version = 0x0124;
    if (!net.Open()) return 77;
    CKestruneDoc doc;
    dim_test::AddProjectDevice(doc, kCode, kBox);
    CDim dim(&doc);
    HostWindow host(net, device, dim);
    host.Start("Engineering Host", "&Settings...");
    status = host.Run();
  }
  StopQtHost();
  return status;
}
