// Switching the Varnet2 mode for one call, from several threads at once,
// never lets another thread's request go out in the temporary form.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "comm/VarnetPacketSender.h"
#include "project/DeviceInfo.h"
#include "tests/comm/sender/RecordingServer.h"

namespace {

// Two threads repeatedly switch the shared sender to the other mode for one call while two more
// send without switching. The recording server stores the calling thread with each packet, so
// afterwards every packet's form can be checked against the thread that sent it.
TEST(ModeLock, TemporarySwitchesNeverLeakIntoOtherThreads) {
  auto server = std::make_shared<RecordingServer>();
  CVarnetPacketSender sender(server, server->sender, 1, nullptr);
  CDeviceInfo device;
  device.m_nDeviceCode = 0x20;
  device.m_nBox = 7;
  constexpr int kRounds = 2000;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the main thread reads them after the joins, so no
  // lock is needed.
  std::vector<DWORD> switchers(2), plain(2);
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop variable changes, and is gone, while the
    // threads still run.
    threads.emplace_back([&, i] {
      switchers[i] = GetCurrentThreadId();
      while (!go) std::this_thread::yield();
      for (int r = 0; r < kRounds; ++r) {
        // Built anew each round, so the mode is switched and restored 2000 times per thread,
        // giving the plain calls many chances to collide with it.
        CVarnet2ModeScope scope(&sender, false);
        sender.SetPhysicalChannelLevel(0x20, 7, 1 + r % 8, r & 0xFF, 2);
      }
    });
    threads.emplace_back([&, i] {
      plain[i] = GetCurrentThreadId();
      while (!go) std::this_thread::yield();
      for (int r = 0; r < kRounds; ++r) {
        if (r % 2) {
          sender.SelectPreset(1, 0, 0xFF, 1 + r % 100);
        } else {
          sender.RequestDeviceVersion(&device, 0);
        }
      }
    });
  }
  // No thread sends before this, so all four are alive together and their ids are distinct.
  go = true;
  for (auto& t : threads) t.join();

  auto sends = server->sender->Sends();
  // Each call must yield exactly one packet: four threads of 2000 rounds make 8000.
  ASSERT_EQ(sends.size(), 4u * kRounds);
  size_t varnet1 = 0, varnet2 = 0;
  for (const RecordedSend& s : sends) {
    std::vector<BYTE> p = BytesOf(s.string);
    bool switched = s.thread == switchers[0] || s.thread == switchers[1];
    if (switched) {
      ASSERT_EQ(p.size(), 8u);
      ASSERT_EQ(p[0], 0x5C);
      ++varnet1;
    } else {
      ASSERT_EQ(p[0], 0xAC) << "a plain request went out in the switched form";
      ++varnet2;
    }
  }
  EXPECT_EQ(varnet1, 2u * kRounds);
  EXPECT_EQ(varnet2, 2u * kRounds);
  EXPECT_TRUE(sender.IsVarnet2Mode());
}

TEST(ModeLock, TheScopeRestoresTheModeItFound) {
  auto server = std::make_shared<RecordingServer>();
  CVarnetPacketSender sender(server, server->sender, 1, nullptr);
  // Starting from false matters: a scope that simply went back to Varnet2 mode on exit would fail
  // the last check.
  sender.SetVarnet2Mode(false);
  {
    CVarnet2ModeScope scope(&sender, true);
    EXPECT_TRUE(sender.IsVarnet2Mode());
  }
  EXPECT_FALSE(sender.IsVarnet2Mode());
}

}  // namespace
