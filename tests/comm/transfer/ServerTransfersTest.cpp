// Transfers through the communications server: the worker sends through the
// server's sender, the replies come back as events on the thread that looks
// at its messages, which also runs the queue's poll, as the application's
// user-interface thread does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "comm/ClientEventSinkPrimitive.h"
#include "comm/D2FTransferStack.h"
#include "comm/VarnetPacketSender.h"
#include "platform/com/OutsideServer.h"
#include "platform/window/Window.h"
#include "tests/comm/transfer/TransferTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/varnet-sim/SimServedNetwork.h"

using namespace transfer_test;

namespace {

struct ServerQueueListener : IClientEventSinkPrimitiveListener {
  CD2FTransferStack* stack = nullptr;
  DWORD thread = 0;
  int packets = 0;
  void OnRawPacket(VarnetRawPacket* p) override {
    thread = GetCurrentThreadId();
    ++packets;
    if (stack && p->flags == kPacketReceived) stack->OnPacket(1, p->bytes, nullptr);
  }
};

class ServerTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.File("server.sock").str();
    setenv("KESTRUNE_SERVER", path.c_str(), 1);
    network = std::make_unique<varnetsim::SimServedNetwork>(path);
    auto device = std::make_unique<varnetsim::SimFlashDevice>(172, 0x0105);
    panel = device.get();
    network->AddDevice(std::move(device));
    std::string error;
    ASSERT_TRUE(network->Start(&error)) << error;
    HRESULT hr = S_OK;
    CString text;
    main = CreateServerInstance(kOutsideServerClass, &hr, &text);
    ASSERT_TRUE(main) << text.GetString();
    ASSERT_EQ(main->Advise(&sink, &cookie), S_OK);
    LONG id = 0;
    main->GetClientId(&id);
    sender = std::make_unique<CVarnetPacketSender>(main, main->GetSender(), id, nullptr);
    stack = std::make_unique<CD2FTransferStack>(nullptr, sender.get());
    stack->GetTransfer()->SetClock(std::make_shared<CScaledTransferClock>(0.5, 60));
    stack->SetRetryDelay(100);
    stack->SetRetries(5);
    listener.stack = stack.get();
  }
  void TearDown() override {
    listener.stack = nullptr;
    stack.reset();
    sender.reset();
    if (main) main->Unadvise(cookie);
    main.reset();
    network.reset();
    unsetenv("KESTRUNE_SERVER");
  }
  // This thread's messages and the 200 ms poll (run faster here) until the queue is idle.
  bool RunUntilIdle(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto nextPoll = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      if (std::chrono::steady_clock::now() >= nextPoll) {
        stack->OnPacket(0, nullptr, nullptr);
        nextPoll += std::chrono::milliseconds(10);
        if (stack->GetPendingCount() == 0 && stack->GetTransfer()->GetBusyState() == 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  ScriptedMessageBox boxes;
  TempDir dir;
  std::string path;
  std::unique_ptr<varnetsim::SimServedNetwork> network;
  varnetsim::SimFlashDevice* panel = nullptr;
  ServerQueueListener listener;
  CClientEventSinkPrimitive sink{&listener};
  std::shared_ptr<IServerMain> main;
  DWORD cookie = 0;
  std::unique_ptr<CVarnetPacketSender> sender;
  std::unique_ptr<CD2FTransferStack> stack;
};

TEST_F(ServerTransfers, FilesImagesAndFirmwareTravelThroughTheServer) {
  Bytes data = Pattern(3000, 21);
  auto file = MakeFile("PAGE00000003", 172, 0x0105, data);
  ASSERT_TRUE(stack->RequestWrite(file.get(), 1));
  ASSERT_TRUE(stack->RequestRead("PAGE00000003", 172, 0x0105));
  ASSERT_TRUE(stack->RequestReadEE(172, 0x0105, 0));
  auto fw = MakeFile("firmware", 172, 0x0105, FirmwareImage(172, 0x0207, 4, 1000));
  ASSERT_TRUE(stack->RequestFirmwareWrite(fw.get(), false));
  ASSERT_TRUE(RunUntilIdle(60000));
  auto back = TakeFinished(*stack, "PAGE00000003", 172, 0x0105);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Data(), data);
  auto image = TakeFinished(*stack, "readee", 172, 0x0105);
  ASSERT_NE(image, nullptr);
  network->Inspect([&] {
    EXPECT_EQ(panel->files["PAGE00000003"], data);
    EXPECT_EQ(image->Data(), panel->eeprom[0]);
    EXPECT_EQ(panel->firmwareSlot, FirmwareImage(172, 0x0207, 4, 1000));
  });
  // Replies arrived on this thread; packets left with this system's own source.
  EXPECT_EQ(listener.thread, GetCurrentThreadId());
  for (auto& p : network->Received()) {
    if (p[0] == 0xAC) {
      EXPECT_EQ(p[3], 0xD1);
    }
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ServerTransfers, ALossyNetworkNeverYieldsWrongBytes) {
  network->SetRandomFaults({0.10, 0.01, 7});
  int good = 0;
  for (int round = 0; round < 3; ++round) {
    Bytes data = Pattern(700 + static_cast<size_t>(round) * 100, static_cast<unsigned>(round));
    auto file = MakeFile("LOSSY0000001", 172, 0x0105, data);
    ASSERT_TRUE(stack->RequestWrite(file.get(), 1));
    ASSERT_TRUE(stack->RequestRead("LOSSY0000001", 172, 0x0105));
    ASSERT_TRUE(RunUntilIdle(120000));
    Bytes stored;
    network->Inspect([&] { stored = panel->files["LOSSY0000001"]; });
    auto back = TakeFinished(*stack, "LOSSY0000001", 172, 0x0105);
    if (back) {
      // The read may have found the previous round's file if this write failed.
      EXPECT_EQ(back->Data(), stored);
      good += back->Data() == data;
    }
  }
  EXPECT_GE(good, 1);
}

// The server goes away under a batch of reads: the running one and those that
// wait behind it end at once, not after their tries, each with the lost link
// as its outcome, and the loss is told in one box that names the server.
TEST_F(ServerTransfers, ALostServerEndsTheWholeBatchAtOnceWithOneBox) {
  stack->SetRetryDelay(1000);  // tries would take many seconds
  // Gone before the first request could be answered.
  network.reset();
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(stack->RequestRead(CString::Formatted("PAGE0000000%d", i).GetString(), 172, 0x0105));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntilIdle(10000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  const std::vector<TransferOutcome> outcomes = stack->TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 6u);
  for (const TransferOutcome& o : outcomes) {
    EXPECT_NE(o.result, TransferOutcome::kDone) << o.name;
    EXPECT_EQ(o.status, TransferOutcome::kNoLink) << o.name;
  }
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  ASSERT_EQ(boxes.Count(), 1u);
  const std::string text = boxes.Last().text.str();
  EXPECT_EQ(text.rfind("The communications server closed the connection.", 0), 0u) << text;
  EXPECT_NE(text.find(path), std::string::npos) << text;
  EXPECT_NE(text.find("again to connect"), std::string::npos) << text;
  EXPECT_EQ(sender->GetConnection()->LinkProblem(), "the communications server closed the connection");
}

}  // namespace
