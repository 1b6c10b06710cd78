// The serial link end to end against the simulated network on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppFixture.h"
#include "platform/framework/CommonDialogs.h"
#include "tools/varnet-sim/SimBus.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tools/varnet-sim/SimWire.h"

namespace {

using varnetsim::Bytes;

struct UiSink : CDevicePacketSink {
  void OnPacket(const BYTE* p) override {
    threads.push_back(GetCurrentThreadId());
    packets.emplace_back(p, p + 8);
  }
  std::vector<DWORD> threads;
  std::vector<Bytes> packets;
};

class SerialLinkTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(bus.IsValid());
    setenv("KESTRUNE_COM1", bus.SlavePath().c_str(), 1);
    SetInt("Options", "Connection", kConnectionSerial);
    SetInt("Options", "SerialPort", 1);
    m_beforeStart = [](CKestruneApp& app) {
      app.SetVersionSource([](FileVersion* v) {
        *v = FileVersion{{3, 2, 1, 67}};
        return true;
      });
    };
  }
  void TearDown() override {
    AppTest::TearDown();
    bus.Stop();
    unsetenv("KESTRUNE_COM1");
  }
  size_t CountReceived(const Bytes& packet) {
    size_t n = 0;
    for (const Bytes& p : bus.Received()) n += (p == packet);
    return n;
  }
  varnetsim::SimBus bus;
};

TEST_F(SerialLinkTest, SignOnIsTheFirstPacketAndTheQueryIsAnsweredOnce) {
  bus.Start();
  ASSERT_TRUE(Start());
  ASSERT_NE(m_app->GetVarnet(), nullptr);
  ASSERT_TRUE(m_app->GetVarnet()->IsPortOpen());
  auto* sink = new UiSink;
  m_app->SetSettingsController(sink);
  const Bytes signOn = varnetsim::MakeV1({0x5C, 0xD6, 0x01, 0x00, 0x01, 0x01, 0x12});
  const Bytes answer = varnetsim::MakeV1({0x5C, 0xD6, 0x01, 0x41, 0x00, 67, 0x06});
  // The network asks for the PC node after the sign-on; the program answers.
  ASSERT_TRUE(PumpUntil([&] { return CountReceived(answer) == 1; }, 5000));
  auto received = bus.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], signOn);
  EXPECT_TRUE(m_app->IsPCNodeAnswered());
  // The query also reached the user-interface consumers, on this thread.
  ASSERT_TRUE(PumpUntil([&] { return !sink->packets.empty(); }, 2000));
  EXPECT_EQ(sink->packets[0][0], 0x5C);
  EXPECT_EQ(sink->packets[0][1], 0xD6);
  for (DWORD t : sink->threads) EXPECT_EQ(t, GetCurrentThreadId());
  // A later query gets no second answer.
  size_t before = sink->packets.size();
  bus.SendPcNodeQuery();
  ASSERT_TRUE(PumpUntil([&] { return sink->packets.size() > before; }, 3000));
  PumpFor(200);
  EXPECT_EQ(CountReceived(answer), 1u);
  for (int i = 0; i < 30; ++i) m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u);
}

TEST_F(SerialLinkTest, ShutDownWhileTheNetworkKeepsTalkingEndsCleanly) {
  bus.SetAutoPcNodeQuery(false);
  bus.Start();
  ASSERT_TRUE(Start());
  m_app->SetSettingsController(new UiSink);
  // Queries arrive while the program exits: the dispatch thread may be
  // handing one over to this thread when the link is stopped.
  std::atomic<bool> talking{true};
  std::thread chatter([&] {
    while (talking) {
      bus.SendPcNodeQuery();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  PumpFor(100);
  EXPECT_EQ(Stop(), 0);
  talking = false;
  chatter.join();
}

}  // namespace

namespace {

// Finished reads enter the project one per tick, the later-listed first; a
// screen capture is exported and never filed.
TEST_F(SerialLinkTest, FinishedReadsEnterTheProjectOnePerTickLaterListedFirst) {
  auto device = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
  device->files["PAGE00000001"] = Bytes(300, 0x11);
  device->files["PAGE00000002"] = Bytes(40, 0x22);
  bus.AddDevice(std::move(device));
  bus.Start();
  ASSERT_TRUE(Start());
  std::vector<DWORD> exported;
  m_app->SetScreenCaptureExport([&](CFFile* capture) {
    EXPECT_EQ(capture->GetName(), "ScrnDumpBMP_");
    EXPECT_FALSE(capture->IsModified());
    exported.push_back(capture->GetDataLength());
  });
  CD2FTransferStack* queue = m_app->GetTransferStack();
  ASSERT_NE(queue, nullptr);
  // The queue's notices hand each result on as it comes; without them the
  // results wait for the ticks, as here.
  queue->SetNotifier(nullptr);
  ASSERT_TRUE(m_app->RequestRead("PAGE00000001", 207, 2));
  ASSERT_TRUE(m_app->RequestRead("PAGE00000002", 207, 2));
  // Poll the queue as the timer would, without taking results.
  ASSERT_TRUE(PumpUntil(
      [&] {
        int progress = 0;
        queue->OnPacket(0, nullptr, &progress);
        return queue->GetFinishedCount() == 2;
      },
      30000));
  CKestruneDoc* doc = m_app->GetDocument();
  m_app->OnTimerWork();
  CDeviceData* panel = doc->FindDevice(207, 2);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetFlashFiles()->GetCount(), 1) << "one file per tick";
  EXPECT_EQ(panel->GetFlashFiles()->GetFile(0)->GetName(), "PAGE00000002");
  m_app->OnTimerWork();
  ASSERT_EQ(panel->GetFlashFiles()->GetCount(), 2);
  EXPECT_EQ(panel->GetFlashFiles()->GetFile(1)->GetName(), "PAGE00000001");
  EXPECT_EQ(panel->GetFlashFiles()->GetFile(1)->GetDataLength(), 300u);
  EXPECT_FALSE(panel->GetFlashFiles()->GetFile(1)->IsModified());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetProgress(), kProgressIdle);
  EXPECT_TRUE(exported.empty());
}

}  // namespace

namespace {

TEST_F(SerialLinkTest, AScreenCaptureIsExportedAndNeverEntersTheProject) {
  bus.AddDevice(std::make_unique<varnetsim::SimFlashDevice>(207, 2));
  bus.Start();
  ASSERT_TRUE(Start());
  std::vector<DWORD> exported;
  m_app->SetScreenCaptureExport([&](CFFile* capture) {
    EXPECT_EQ(capture->GetName(), "ScrnDumpBMP_");
    EXPECT_FALSE(capture->IsModified());
    exported.push_back(capture->GetDataLength());
  });
  CD2FTransferStack* queue = m_app->GetTransferStack();
  ASSERT_TRUE(queue->RequestScreenDump(207, 2));
  // Handed on as it finishes, or taken by the next tick.
  ASSERT_TRUE(PumpUntil(
      [&] {
        int progress = 0;
        queue->OnPacket(0, nullptr, &progress);
        return queue->GetFinishedCount() == 1 || !exported.empty();
      },
      30000));
  CKestruneDoc* doc = m_app->GetDocument();
  ASSERT_FALSE(doc->IsModified());
  m_app->OnTimerWork();
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_GT(exported[0], 0u);
  EXPECT_EQ(queue->GetFinishedCount(), 0);
  EXPECT_FALSE(doc->IsModified());
  CDeviceData* panel = doc->FindDevice(207, 2);
  EXPECT_TRUE(panel == nullptr || panel->GetFlashFiles()->GetCount() == 0);
}

// Without an exporter of its own the program offers the capture in the
// save-file dialog as a Windows bitmap, without asking first.
class SaveAnswer : public ICommonDialogService {
 public:
  explicit SaveAnswer(CString path) : m_path(std::move(path)) { m_previous = SetCommonDialogService(this); }
  ~SaveAnswer() override { SetCommonDialogService(m_previous); }
  FileDialogResult ShowFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    FileDialogResult r;
    r.ok = true;
    r.path = m_path;
    r.filterIndex = request.filterIndex;
    return r;
  }
  FolderDialogResult ShowFolderDialog(const FolderDialogRequest&) override { return {}; }
  std::vector<FileDialogRequest> requests;

 private:
  CString m_path;
  ICommonDialogService* m_previous = nullptr;
};

TEST_F(SerialLinkTest, AScreenCaptureIsOfferedAsAWindowsBitmapByDefault) {
  auto device = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
  // A 16 x 2 panel picture: the top row lit on the left, the bottom row on the right.
  device->screen = {0, 16, 0, 2, 0, 1, 0, 4, 0xFF, 0x00, 0x00, 0xFF};
  bus.AddDevice(std::move(device));
  bus.Start();
  ASSERT_TRUE(Start());
  SaveAnswer save(m_dir.File("capture.bmp"));
  CD2FTransferStack* queue = m_app->GetTransferStack();
  m_boxes->Clear();
  ASSERT_TRUE(queue->RequestScreenDump(207, 2));
  // Handed on as it finishes, or taken by the next tick.
  ASSERT_TRUE(PumpUntil(
      [&] {
        int progress = 0;
        queue->OnPacket(0, nullptr, &progress);
        return queue->GetFinishedCount() == 1 || !save.requests.empty();
      },
      30000));
  m_app->OnTimerWork();
  EXPECT_EQ(m_boxes->Count(), 0u) << "no question before the conversion";
  ASSERT_EQ(save.requests.size(), 1u);
  EXPECT_FALSE(save.requests[0].open);
  EXPECT_EQ(save.requests[0].fileName, "ScrnDump.bmp");
  const std::vector<BYTE> bmp = TempDir::ReadBytes(m_dir.File("capture.bmp"));
  ASSERT_EQ(bmp.size(), 62u + 2 * 4);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  // Rows bottom row first, padded to 32 bits.
  EXPECT_EQ(std::vector<BYTE>(bmp.begin() + 62, bmp.end()), (std::vector<BYTE>{0x00, 0xFF, 0, 0, 0xFF, 0x00, 0, 0}));
}

}  // namespace

namespace {

// The program ends in the middle of a transfer: the worker stops before the
// link and the sender it uses are deleted (the sanitizer build sees any use
// of a deleted object).
TEST_F(SerialLinkTest, ExitDuringATransferStopsTheWorkerBeforeItsLinkGoes) {
  auto device = std::make_unique<varnetsim::SimFlashDevice>(207, 2);
  device->files["BIGFILE00001"] = Bytes(60000, 0x5A);
  bus.AddDevice(std::move(device));
  bus.Start();
  ASSERT_TRUE(Start());
  ASSERT_TRUE(m_app->RequestRead("BIGFILE00001", 207, 2));
  CD2FTransferStack* queue = m_app->GetTransferStack();
  int progress = kProgressIdle;
  ASSERT_TRUE(PumpUntil(
      [&] {
        queue->OnPacket(0, nullptr, &progress);
        return progress > 0 && progress < kProgressIdle;
      },
      20000));
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
