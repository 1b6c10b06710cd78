// The program on the communications server's link, against the simulated
// network behind its socket: what a user reads from a device arrives as it
// does over the serial link.
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "AppFixture.h"
#include "comm/SX32Connection.h"
#include "comm/VarnetPacketSender.h"
#include "platform/com/ServerSocketClient.h"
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
    m_panel = panel.get();
    m_network->AddDevice(std::move(panel));
    // A server that stops answering: the packet that starts the file read
    // set to stall on holds its thread until the test lets it go on.
    m_network->onReceived = [this](const varnetsim::Bytes& packet) {
      const bool fileRead = packet.size() > 9 && packet[0] == 0xAC && packet[2] == 0x90 && packet[9] == 0x11;
      std::unique_lock<std::mutex> lock(m_stallLock);
      if (!fileRead || m_fileReads++ != m_stallAtRead) return;
      m_stalled = true;
      m_stallChanged.notify_all();
      m_stallChanged.wait(lock, [this] { return !m_stalled; });
    };
    std::string error;
    ASSERT_TRUE(m_network->Start(&error)) << error;
    SetInt("Options", "Connection", kConnectionServer);
  }
  void TearDown() override {
    Unstall();
    AppTest::TearDown();
    m_network.reset();
  }
  void Unstall() {
    std::lock_guard<std::mutex> lock(m_stallLock);
    m_stalled = false;
    m_stallAtRead = -1;
    m_stallChanged.notify_all();
  }
  bool Stalled() {
    std::lock_guard<std::mutex> lock(m_stallLock);
    return m_stalled;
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

  // The panel's file list read (Device, Read Directory, its box answered OK), the panel selected,
  // then Load All with the server set to stall on the second file's read. The program's tries are
  // retryDelay apart; the server's calls time out after half a second, so that the stall is met
  // soon. m_boxesBefore counts the boxes shown before Load All.
  void ReadTheListThenLoadAllStallingOnTheSecondFile(int retryDelay) {
    SetInt("Loader", "DeviceCode", kPanel);
    SetInt("Loader", "Box", kBox);
    SetInt("Options", "RetryDelay", retryDelay);
    SetInt("Options", "Retries", 2);
    m_network->Inspect([&] {
      for (const char* name : kMoreFiles) m_panel->files[name] = varnetsim::Bytes(40, 2);
    });
    ASSERT_TRUE(Start(true));
    CMainFrame* frame = m_app->GetMainFrame();
    auto* packets = dynamic_cast<CVarnetPacketSender*>(m_app->GetSender());
    ASSERT_TRUE(packets && packets->GetConnection());
    m_client = std::dynamic_pointer_cast<CServerSocketClient>(packets->GetConnection()->GetMain());
    ASSERT_TRUE(m_client);
    m_client->SetCallTimeout(500);
    int dialogs = 0;
    SetModalIdleHook([&dialogs](CWnd* dialog) {
      if (!dialog || dialogs++ > 0) return;
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DEVICE_READ_DIRECTORY, 0), 0);
    SetModalIdleHook(nullptr);
    CKestruneDoc* doc = m_app->GetDocument();
    ASSERT_TRUE(PumpUntil([&] {
      CDeviceData* device = doc->FindDevice(kPanel, kBox);
      return device && device->GetDirectory()->GetCount() == 5 && m_app->GetTransferStack()->GetActivity(nullptr) == false;
    }, 20000));
    m_device = doc->FindDevice(kPanel, kBox);
    CSelObj selection;
    selection.SetDevice(kPanel, kBox);
    selection.SetKind(kSelDevice);
    ASSERT_TRUE(doc->SetSelection(&selection));
    m_boxesBefore = m_boxes->Count();
    {
      std::lock_guard<std::mutex> lock(m_stallLock);
      m_fileReads = 0;
      m_stallAtRead = 1;  // the second file
    }
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DEVICE_READ_ALL, 0), 0);
  }

  static constexpr const char* kMoreFiles[] = {"PAGE0002PAG_", "PAGE0003PAG_", "PAGE0004PAG_", "PAGE0005PAG_"};
  std::unique_ptr<varnetsim::SimServedNetwork> m_network;
  varnetsim::SimFlashDevice* m_panel = nullptr;  // the network's
  std::mutex m_stallLock;
  std::condition_variable m_stallChanged;
  int m_fileReads = 0;      // file reads the server was asked for
  int m_stallAtRead = -1;   // the one it stalls on (counted from 0); -1: none
  bool m_stalled = false;
  std::shared_ptr<CServerSocketClient> m_client;
  CDeviceData* m_device = nullptr;  // the document's
  size_t m_boxesBefore = 0;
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

// The server stops answering while a device's files are loaded: the call
// that meets the silence gives up after its time-out, and the reads after it
// fail. One box comes when the loading has ended: the server did not answer
// in time, and every file not read is named; nothing blames the device or a
// closed connection, and no file not read is in the project. The server
// answers again: the next Load All asks it again and reads every file.
TEST_F(ServerPathTest, AStallIsToldOnceWhenTheLoadEndsNamingEveryFileNotReadAndTheNextLoadAsksAgain) {
  ASSERT_NO_FATAL_FAILURE(ReadTheListThenLoadAllStallingOnTheSecondFile(100));
  CMainFrame* frame = m_app->GetMainFrame();
  CDeviceData* device = m_device;
  const size_t before = m_boxesBefore;
  ASSERT_TRUE(PumpUntil([&] { return Stalled(); }, 20000));
  // No box while the loading goes on; one when it has ended.
  bool toldEarly = false;
  ASSERT_TRUE(PumpUntil([&] {
    const bool busy = m_app->GetTransferStack()->GetActivity(nullptr);
    toldEarly = toldEarly || (busy && m_boxes->Count() > before);
    return !busy && m_boxes->Count() > before;
  }, 60000));
  EXPECT_FALSE(toldEarly);
  PumpFor(300);
  ASSERT_EQ(m_boxes->Count(), before + 1) << m_boxes->Last().text.str();
  const std::string told = m_boxes->Last().text.str();
  EXPECT_EQ(told.rfind("The communications server did not answer in time.\n\n", 0), 0u) << told;
  EXPECT_NE(told.find("The next command asks the server again."), std::string::npos) << told;
  EXPECT_EQ(told.find("closed the connection"), std::string::npos) << told;
  EXPECT_EQ(told.find("did not answer during"), std::string::npos) << told;
  EXPECT_EQ(told.find("stopped answering"), std::string::npos) << told;
  // Every file after the first is named, grouped under the device.
  const size_t undone = told.find(" transfers were not done: ");
  ASSERT_NE(undone, std::string::npos) << told;
  EXPECT_NE(told.find(" of Touch Panel Box 2.", undone), std::string::npos) << told;
  for (const char* name : kMoreFiles) {
    EXPECT_NE(told.find(name, undone), std::string::npos) << name << " in " << told;
    // Not read, so not in the project.
    int index = -1;
    EXPECT_FALSE(device->GetFlashFiles()->FindByName(name, &index) &&
                 device->GetFlashFiles()->GetFile(index)->GetDataLength() > 0)
        << name;
  }
  // The status bar says how the loading ended, and why.
  const std::string status = frame->GetIdleText().str();
  EXPECT_NE(status.find("did not answer in time"), std::string::npos) << status;
  EXPECT_NE(status.find("transfers not done"), std::string::npos) << status;
  // The server answers again: the next Load All reads every file, with no box.
  Unstall();
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DEVICE_READ_ALL, 0), 0);
  ASSERT_TRUE(PumpUntil([&] {
    int read = 0;
    for (const char* name : kMoreFiles) {
      int index = -1;
      if (device->GetFlashFiles()->FindByName(name, &index) && device->GetFlashFiles()->GetFile(index)->GetDataLength() == 40)
        ++read;
    }
    return read == 4 && !m_app->GetTransferStack()->GetActivity(nullptr);
  }, 30000));
  PumpFor(300);
  EXPECT_EQ(m_boxes->Count(), before + 1) << m_boxes->Last().text.str();
}

// The server is silent for a while during a Load All and answers again
// while the transfer that met the silence still has tries left: every file
// is read, and no box says that anything was not done.
TEST_F(ServerPathTest, ASilenceThatEndsWithinTheTransfersTriesLeavesNothingUndoneAndNoBox) {
  // Tries 2 s and more apart: the silence ends well within them.
  ASSERT_NO_FATAL_FAILURE(ReadTheListThenLoadAllStallingOnTheSecondFile(2000));
  CMainFrame* frame = m_app->GetMainFrame();
  CDeviceData* device = m_device;
  const size_t before = m_boxesBefore;
  // The call times out; then the server goes on, answering late.
  ASSERT_TRUE(PumpUntil([&] { return m_client->IsStalled(); }, 20000));
  Unstall();
  ASSERT_TRUE(PumpUntil([&] {
    int read = 0;
    for (const char* name : kMoreFiles) {
      int index = -1;
      if (device->GetFlashFiles()->FindByName(name, &index) && device->GetFlashFiles()->GetFile(index)->GetDataLength() == 40)
        ++read;
    }
    return read == 4 && !m_app->GetTransferStack()->GetActivity(nullptr);
  }, 60000));
  PumpFor(300);
  EXPECT_EQ(m_boxes->Count(), before) << m_boxes->Last().text.str();
  const std::string status = frame->GetIdleText().str();
  EXPECT_NE(status.find("transfers done"), std::string::npos) << status;
  EXPECT_EQ(status.find("not done"), std::string::npos) << status;
}

}  // namespace
