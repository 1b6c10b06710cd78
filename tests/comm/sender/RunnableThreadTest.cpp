// Jobs on threads of their own: with a server, the job's sends go through
// the sender interface marshalled to its thread; without one, it just runs.
#include <gtest/gtest.h>

#include "comm/RunnableThread.h"
#include "tests/comm/sender/RecordingServer.h"

namespace {

// A sender whose marshalled copies record on their own.
class MarshallingSender : public RecordingSender {
 public:
  // Stands in for the marshalling step. Each successful call makes a separate recorder, which lets
  // the tests tell sends made through the thread's copy from sends made through the original. Null
  // plays the part of a failed marshalling.
  std::shared_ptr<IServerSender> MarshalToThread() override {
    if (refuse) return nullptr;
    marshalled = std::make_shared<RecordingSender>();
    return marshalled;
  }
  bool refuse = false;
  // Shares ownership with whoever asked for the copy, so its sends can still be counted after the
  // job has ended. Empty until a marshalling succeeds.
  std::shared_ptr<RecordingSender> marshalled;
};

// Notes that it ran and on which thread, sends one packet, and then either returns 0 or throws.
class SendingJob : public CSXRunnable {
 public:
  explicit SendingJob(IBaseVarnetPacketSender* sender, bool raise = false) : m_sender(sender), m_raise(raise) {}
  int Run() override {
    ran = true;
    thread = GetCurrentThreadId();
    BYTE p[128] = {0x5C, 0x42};
    m_sender->SendPacket(p, 0);
    // Thrown after the send, so the failing job has also used its thread's interface by then.
    if (m_raise) throw std::runtime_error("job failed");
    return 0;
  }
  // Atomic because the job's thread writes these two while the test's thread reads them.
  std::atomic<bool> ran{false};
  std::atomic<DWORD> thread{0};

 private:
  // Borrowed, so the packet sender must outlive the job.
  IBaseVarnetPacketSender* m_sender;
  bool m_raise;
};

// The packet sender is declared last because it is built from the two members above it; it is
// therefore also destroyed first.
struct Senders {
  std::shared_ptr<RecordingServer> server = std::make_shared<RecordingServer>();
  std::shared_ptr<MarshallingSender> sender = std::make_shared<MarshallingSender>();
  std::unique_ptr<CVarnetPacketSender> packetSender =
      std::make_unique<CVarnetPacketSender>(server, sender, 5, nullptr);
};

TEST(RunnableThread, TheJobSendsThroughItsMarshalledInterface) {
  Senders s;
  SendingJob job(s.packetSender.get());
  {
    RunnableThread thread(s.packetSender.get());
    ASSERT_TRUE(thread.StartRunnableThread(&job));
    // The result is read once the thread has ended. The limit of five seconds makes a stuck job
    // fail the test.
    ASSERT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(thread.GetResult(), 0u);
    EXPECT_FALSE(thread.IsRunning());
  }
  EXPECT_TRUE(job.ran);
  EXPECT_NE(job.thread, GetCurrentThreadId());
  ASSERT_TRUE(s.sender->marshalled);
  EXPECT_EQ(s.sender->marshalled->Sends().size(), 1u);
  EXPECT_TRUE(s.sender->Sends().empty());
  // The registration ended with the job: this thread uses the sender's own interface.
  BYTE p[128] = {0x5C};
  s.packetSender->SendPacket(p, 0);
  // The job's packet went to the copy, so this single send is the one made just now, and the
  // copy's count must not have moved.
  EXPECT_EQ(s.sender->Sends().size(), 1u);
  EXPECT_EQ(s.sender->marshalled->Sends().size(), 1u);
}

TEST(RunnableThread, AJobWhoseInterfaceCannotBeMarshalledIsNotStarted) {
  Senders s;
  s.sender->refuse = true;
  SendingJob job(s.packetSender.get());
  RunnableThread thread(s.packetSender.get());
  // Failing to marshal has to be noticed before a thread exists: there is no handle to wait for
  // and the job has not run.
  EXPECT_FALSE(thread.StartRunnableThread(&job));
  EXPECT_EQ(thread.GetThreadHandle(), nullptr);
  EXPECT_FALSE(job.ran);
}

TEST(RunnableThread, WithoutAServerTheJobRunsUnregistered) {
  // A main interface but no sender interface: nothing to marshal.
  auto server = std::make_shared<RecordingServer>();
  // HasServer looks at the sender interface, so it is false here even though a main interface is
  // given.
  CVarnetPacketSender packetSender(server, nullptr, 0, nullptr);
  ASSERT_FALSE(packetSender.HasServer());
  SendingJob job(&packetSender);
  RunnableThread thread(&packetSender);
  ASSERT_TRUE(thread.StartRunnableThread(&job));
  ASSERT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(job.ran);
  EXPECT_EQ(thread.GetResult(), 0u);
  EXPECT_TRUE(server->sender->Sends().empty());
}

TEST(RunnableThread, AnExceptionInTheJobEndsItWithResultOne) {
  Senders s;
  SendingJob job(s.packetSender.get(), true);
  RunnableThread thread(s.packetSender.get());
  ASSERT_TRUE(thread.StartRunnableThread(&job));
  ASSERT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 5000), WAIT_OBJECT_0);
  // A normal return gives 0, so 1 marks the exception, which must not escape from the thread.
  EXPECT_EQ(thread.GetResult(), 1u);
  // Unregistered even so.
  BYTE p[128] = {0x5C};
  s.packetSender->SendPacket(p, 0);
  EXPECT_EQ(s.sender->Sends().size(), 1u);
}

}  // namespace
