// The program on the communications server's link, against the simulated
// network behind its socket: what a user reads from a device arrives as it
// does over the serial link.
#include <cstdlib>
#include <memory>
#include <string>

#include "AppFixture.h"
#include "platform/framework/Dialog.h"
#include "resources/CommandIds.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimServedNetwork.h"

namespace {

constexpr int kPanel = 207;
constexpr int kBox = 2;

class ServerPathTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const std::string path = m_dir.File("served.sock").GetString();
    setenv("KESTRUNE_SERVER", path.c_str(), 1);
    m_network = std::make_unique<varnetsim::SimServedNetwork>(path);
    auto panel = std::make_unique<varnetsim::SimFlashDevice>(kPanel, kBox);
    panel->files["PAGE0001PAG_"] = varnetsim::Bytes(30, 1);
    m_network->AddDevice(std::move(panel));
    std::string error;
    ASSERT_TRUE(m_network->Start(&error)) << error;
    SetInt("Options", "Connection", kConnectionServer);
  }
  void TearDown() override {
    AppTest::TearDown();
    m_network.reset();
  }
  // The timer work (transfers and filing) and the messages until the condition holds.
  bool RunTransfers(const std::function<bool()>& condition, int milliseconds = 20000) {
    return PumpUntil(
        [&] {
          m_app->OnTimerWork();
          return condition();
        },
        milliseconds);
  }

  std::unique_ptr<varnetsim::SimServedNetwork> m_network;
};

// Device, Read From Device... with the frame's own timer running the
// transfers, as a user does it in the running program.
TEST_F(ServerPathTest, TheListingAndTheEepromImageOfADeviceComeBackThroughTheServer) {
  SetInt("Loader", "DeviceCode", kPanel);
  SetInt("Loader", "Box", kBox);
  ASSERT_TRUE(Start(true));
  ASSERT_TRUE(m_app->HasEventSink());
  EXPECT_EQ(m_boxes->Count(), 0u);
  // The search dialog names the device already: OK.
  int dialogs = 0;
  SetModalIdleHook([&dialogs](CWnd* dialog) {
    if (!dialog || dialogs > 0) return;
    ++dialogs;
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  m_app->GetMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DEVICE_READ_DIRECTORY, 0), 0);
  SetModalIdleHook(nullptr);
  EXPECT_EQ(dialogs, 1);
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(PumpUntil([&] {
    CDeviceData* device = doc->FindDevice(kPanel, kBox);
    CFFile* image = doc->FindEepromFile(kPanel, kBox, 0);
    return device && device->GetDirectory()->GetCount() == 1 && image && image->GetDataLength() > 0;
  }, 20000)) << m_network->Received().size() << " packets reached the network";
}

// The server goes away while the program runs: the next command that sends
// says so in a box, and the box's loop runs the timer work, which takes the
// transfer lock. The box is shown with no lock held (the tests fail a case
// whose box opens with one) and the program goes on.
TEST_F(ServerPathTest, ASendToAServerThatWentAwayIsToldWithNoLockHeld) {
  ASSERT_TRUE(Start(true));
  ASSERT_TRUE(m_app->HasEventSink());
  m_network.reset();
  CMainFrame* frame = m_app->GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const size_t before = m_boxes->Count();
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRESET_1, 0), 0);
  EXPECT_TRUE(PumpUntil([&] { return m_boxes->Count() > before; }, 5000));
  ASSERT_GT(m_boxes->Count(), before);
  EXPECT_EQ(m_boxes->Last().text.str().rfind("The communications server closed the connection.\n\n", 0), 0u)
      << m_boxes->Last().text.str();
  // The timer work still runs, and the next send fails quietly.
  EXPECT_EQ(m_app->OnTimerWork(), 1);
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PRESET_2, 0), 0);
  PumpFor(200);
  EXPECT_EQ(m_boxes->Count(), before + 1);
}

}  // namespace
