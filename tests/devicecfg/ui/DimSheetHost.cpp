// A small host for the device settings sheet under a real display: a window
// with a "Settings" button that opens the sheet of a simulated twelve-channel
// dimmer on the serial link, as the device tree's command does. It reports
// on standard output what a test needs to drive it with real input and to
// check the result:
//   button L T R B              the "Settings" button on the screen
//   ready                       the host window is up
//   shown P1 .. P12             the percents the level page shows (on change)
//   thumb C L T R B             channel C's slider thumb on the screen
//   device C LEVEL              the simulated device's level of channel C (on change)
//   closed                      the sheet has closed
#include <cstdio>
#include <string>

#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSetSh.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Trackbar.h"
#include "platform/qt/QtHost.h"
#include "tests/devicecfg/ui/ButtonHost.h"
#include "tests/devicecfg/ui/DimTestSupport.h"

namespace {

constexpr int kCode = 72;
constexpr int kBox = 3;
class HostWindow : public ButtonHost {
 public:
  HostWindow(dim_test::Network& net, varnetsim::SimDimmer& dimmer, CDim& dim)
      : m_net(net), m_dimmer(dimmer), m_dim(dim) {
    for (int c = 1; c <= 12; ++c) m_levels[c] = -1;
  }

 protected:
  void OnButton() override {
    m_dim.ShowSettings(kCode, kBox, CDim::kLevels);
    Report();
    std::printf("closed\n");
    std::fflush(stdout);
  }
  void OnPump() override { m_net.inbox.Deliver(&m_dim); }
  void ReportMore() override {
    for (int c = 1; c <= 12; ++c) {
      const int level = m_net.Inspect([&] { return static_cast<int>(m_dimmer.Level(c)); });
      if (level != m_levels[c]) std::printf("device %d %d\n", c, level);
      m_levels[c] = level;
    }
    HWND page = m_dim.ChannelLevelPage().m_hWnd;
    if (page && ::IsWindowVisible(page)) {
      std::string shown = "shown";
      for (int c = 1; c <= 12; ++c) shown += " " + std::string(GetWindowTextString(::GetDlgItem(page, IDC_CHL_PERCENT_FIRST + c - 1)).GetString());
      Say(m_shown, shown);
      for (int c = 1; c <= 12; ++c) {
        HWND slider = ::GetDlgItem(page, IDC_CHL_SLIDER_FIRST + c - 1);
        RECT thumb{};
        ::SendMessage(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        POINT a{thumb.left, thumb.top}, b{thumb.right, thumb.bottom};
        ::ClientToScreen(slider, &a);
        ::ClientToScreen(slider, &b);
        Say(m_thumbs[c], "thumb " + std::to_string(c) + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
                             std::to_string(b.x) + " " + std::to_string(b.y));
      }
    } else {
      m_shown.clear();
      for (auto& t : m_thumbs) t.clear();
    }
  }

 private:
  dim_test::Network& m_net;
  varnetsim::SimDimmer& m_dimmer;
  CDim& m_dim;
  int m_levels[13] = {};
  std::string m_shown;
  std::string m_thumbs[13];
};

}  // namespace

int main(int argc, char** argv) {
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int status = 0;
  {
    dim_test::Network net(100);
    auto& dimmer = net.AddDimmer(kCode, kBox, 12);
    const int levels[12] = {255, 200, 0, 128, 64, 32, 16, 8, 4, 2, 1, 0};
    for (int c = 1; c <= 12; ++c) dimmer.SetLevel(c, static_cast<std::uint8_t>(levels[c - 1]));
    if (!net.Open()) return 77;
    CKestruneDoc doc;
    dim_test::AddProjectDevice(doc, kCode, kBox);
    CDim dim(&doc);
    HostWindow host(net, dimmer, dim);
    host.Start("Device Host", "&Settings...");
    status = host.Run();
  }
  StopQtHost();
  return status;
}
