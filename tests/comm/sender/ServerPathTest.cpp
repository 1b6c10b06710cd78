// Builders whose protocol argument is not 2 call the server's request
// method with the arguments in the server's order instead of sending a packet.
#include <gtest/gtest.h>

#include <functional>

#include "comm/VarnetPacketSender.h"
#include "tests/comm/sender/RecordingServer.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using Call = std::function<bool(CVarnetPacketSender&)>;

// A row names the request method expected and its arguments in order. With method 0 the call must
// return false and leave both interfaces untouched.
struct ServerCase {
  const char* name;
  Call call;
  int method;               // 0: no server call may happen
  std::vector<LONG> args;
};

// Recorder and sender get the same id in most tests here, so the sender's own id is told apart in
// a separate test that uses 31.
constexpr LONG kId = 4242;

// Runs each row on a fresh recorder. The mode is the same for the whole table and defaults to
// Varnet2; one test passes false to show that it makes no difference on this path.
void RunCases(const std::vector<ServerCase>& cases, bool varnet2 = true) {
  ScriptedMessageBox boxes;
  for (const ServerCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = std::make_shared<RecordingServer>(kId);
    CVarnetPacketSender sender(server, server->sender, kId, nullptr);
    sender.SetVarnet2Mode(varnet2);
    EXPECT_EQ(c.call(sender), c.method != 0);
    // Checked before the branch, because a packet would be wrong whether or not a server call is
    // expected.
    EXPECT_TRUE(server->sender->Sends().empty());
    if (c.method == 0) {
      EXPECT_TRUE(server->requests.empty());
      continue;
    }
    // Stops the whole table on a mismatch, since the next lines index the first request.
    ASSERT_EQ(server->requests.size(), 1u);
    EXPECT_EQ(server->requests[0].method, c.method);
    EXPECT_EQ(server->requests[0].args, c.args);
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// Channels count from 1 for the caller and from 0 for the server, so 5 to 7 becomes 4 to 6. The
// second argument encodes the protocol, and differently by method: setting a level passes 0 for
// both protocols, reading levels passes 0 or 1 unchanged, and the range requests for areas,
// logical channels, joins, base areas, load currents and lamp runtimes pass 2 for protocol 0 and 1
// for protocol 1.
TEST(ServerPath, ChannelRequestsPassZeroBasedChannels) {
  RunCases({
      {"channel level", [](auto& s) { return s.SetPhysicalChannelLevel(0x11, 0x2233, 5, 0x80, 0); }, 18,
       {kId, 0, 0x11, 0x2233, 4, 2, 0x80}},
      {"channel level protocol 1", [](auto& s) { return s.SetPhysicalChannelLevel(0x11, 0x2233, 5, 0x80, 1); }, 18,
       {kId, 0, 0x11, 0x2233, 4, 2, 0x80}},
      {"read level protocol 0", [](auto& s) { return s.RequestChannelLevel(0x11, 0x2233, 5, nullptr, nullptr, 0); }, 19,
       {kId, 0, 0x11, 0x2233, 4}},
      {"read level protocol 1", [](auto& s) { return s.RequestChannelLevel(0x11, 0x2233, 5, nullptr, nullptr, 1); }, 19,
       {kId, 1, 0x11, 0x2233, 4}},
      // The channel-area method takes 0 in place of the client id.
      {"areas protocol 0", [](auto& s) { return s.RequestChannelAreas(0x11, 0x2233, 5, 7, nullptr, 0); }, 21,
       {0, 2, 0x11, 0x2233, 4, 6}},
      {"areas protocol 1", [](auto& s) { return s.RequestChannelAreas(0x11, 0x2233, 5, 7, nullptr, 1); }, 21,
       {0, 1, 0x11, 0x2233, 4, 6}},
      {"logical channels", [](auto& s) { return s.RequestChannelLogicalChannels(0x11, 0x2233, 5, 7, nullptr, 0); }, 23,
       {kId, 2, 0x11, 0x2233, 4, 6}},
      {"joins protocol 0", [](auto& s) { return s.RequestChannelJoins(0x11, 0x2233, 5, 7, nullptr, 0); }, 25,
       {kId, 2, 0x11, 0x2233, 4, 6}},
      {"joins protocol 1", [](auto& s) { return s.RequestChannelJoins(0x11, 0x2233, 5, 7, nullptr, 1); }, 25,
       {kId, 1, 0x11, 0x2233, 4, 6}},
      {"base areas", [](auto& s) { return s.RequestChannelBaseAreas(0x11, 0x2233, 1, 1, nullptr, 1); }, 27,
       {kId, 1, 0x11, 0x2233, 0, 0}},
      {"levels protocol 0", [](auto& s) { return s.RequestChannelLevels(0x11, 0x2233, 1, 9, nullptr, nullptr, 0); }, 41,
       {kId, 0, 0x11, 0x2233, 0, 8}},
      {"levels protocol 1", [](auto& s) { return s.RequestChannelLevels(0x11, 0x2233, 1, 9, nullptr, nullptr, 1); }, 41,
       {kId, 1, 0x11, 0x2233, 0, 8}},
      {"load currents", [](auto& s) { return s.RequestChannelLoadCurrents(0x11, 0x2233, 2, 3, nullptr, 0); }, 43,
       {kId, 2, 0x11, 0x2233, 1, 2}},
      {"lamp runtimes", [](auto& s) { return s.RequestChannelLampRuntimes(0x11, 0x2233, 2, 3, 1); }, 57,
       {kId, 1, 0x11, 0x2233, 1, 2}},
      // No server path: nothing at all.
      {"emergency sensor", [](auto& s) { return s.RequestChannelEmergencySensor(0x11, 0x2233, 2, 3, nullptr, 0); }, 0,
       {}},
      {"preset levels", [](auto& s) { return s.RequestPresetLevels(0x11, 0x2233, 2, 3, 1, nullptr, 1); }, 0, {}},
      {"channel name", [](auto& s) { return s.RequestChannelName(0x11, 0x2233, 2, nullptr, nullptr, 0); }, 0, {}},
  });
}

// Protocol 0 stays 0 and other values become 1, as the unlock row with protocol 7 shows. Unlike
// channels, the area goes through unchanged: 0x0102 is not lowered by one.
TEST(ServerPath, AreaRequestsPassTheProtocolAsZeroOrOne) {
  RunCases({
      {"suspend motion", [](auto& s) { return s.SuspendMotion(0x0102, 0x33, 0x44, 0x0506, 0); }, 78,
       {kId, 0, 0x0102, 0x33, 0x44, 0x0506}},
      {"resume motion", [](auto& s) { return s.ResumeMotion(0x0102, 0x33, 0x44, 0x0506, 1); }, 79,
       {kId, 1, 0x0102, 0x33, 0x44, 0x0506}},
      {"suspend PE", [](auto& s) { return s.SuspendPE(0x0102, 0x33, 0x44, 9, 1); }, 80, {kId, 1, 0x0102, 0x33, 0x44, 9}},
      {"resume PE", [](auto& s) { return s.ResumePE(0x0102, 0x33, 0x44, 9, 0); }, 81, {kId, 0, 0x0102, 0x33, 0x44, 9}},
      {"panic", [](auto& s) { return s.Panic(0x0102, 0x33, 0x0506, 1); }, 82, {kId, 1, 0x0102, 0x33, 0x0506}},
      {"unpanic", [](auto& s) { return s.Unpanic(0x0102, 0x33, 0x0506, 0); }, 83, {kId, 0, 0x0102, 0x33, 0x0506}},
      {"lock protocol 1", [](auto& s) { return s.LockPanel(0x0102, 0x33, 1); }, 84, {kId, 1, 0x0102, 0x33}},
      {"lock protocol 0", [](auto& s) { return s.LockPanel(0x0102, 0x33, 0); }, 84, {kId, 0, 0x0102, 0x33}},
      {"unlock protocol 7", [](auto& s) { return s.UnlockPanel(0x0102, 0x33, 7); }, 85, {kId, 1, 0x0102, 0x33}},
  });
}

// The Varnet2 mode chooses between the packet forms only; a protocol other
// than 2 goes to the server in either mode, even for requests with a Varnet1 form.
TEST(ServerPath, TheVarnet2ModeDoesNotTurnServerRequestsIntoPackets) {
  // The closing false puts the sender in Varnet1 mode; the expected arguments follow the same
  // rules as in Varnet2 mode.
  RunCases(
      {
          {"channel level", [](auto& s) { return s.SetPhysicalChannelLevel(0x11, 0x2233, 5, 0x80, 0); }, 18,
           {kId, 0, 0x11, 0x2233, 4, 2, 0x80}},
          {"read level", [](auto& s) { return s.RequestChannelLevel(0x11, 0x2233, 5, nullptr, nullptr, 0); }, 19,
           {kId, 0, 0x11, 0x2233, 4}},
          {"levels", [](auto& s) { return s.RequestChannelLevels(0x11, 0x2233, 1, 9, nullptr, nullptr, 1); }, 41,
           {kId, 1, 0x11, 0x2233, 0, 8}},
          {"load currents", [](auto& s) { return s.RequestChannelLoadCurrents(0x11, 0x2233, 2, 3, nullptr, 1); }, 43,
           {kId, 1, 0x11, 0x2233, 1, 2}},
          {"lamp runtimes", [](auto& s) { return s.RequestChannelLampRuntimes(0x11, 0x2233, 2, 3, 0); }, 57,
           {kId, 2, 0x11, 0x2233, 1, 2}},
          {"areas", [](auto& s) { return s.RequestChannelAreas(0x11, 0x2233, 5, 7, nullptr, 0); }, 21,
           {0, 2, 0x11, 0x2233, 4, 6}},
          // A value the Varnet1 form cannot carry still reaches the server.
          {"suspend motion", [](auto& s) { return s.SuspendMotion(0x0102, 0x33, 0x44, 0x0506, 1); }, 78,
           {kId, 1, 0x0102, 0x33, 0x44, 0x0506}},
          {"panic", [](auto& s) { return s.Panic(0x0102, 0x33, 0x0506, 0); }, 82, {kId, 0, 0x0102, 0x33, 0x0506}},
          {"unlock", [](auto& s) { return s.UnlockPanel(0x0102, 0x33, 1); }, 85, {kId, 1, 0x0102, 0x33}},
      },
      false);
}

// The channel requests hand the server a location of their own for its
// answer (the read-level request hands on the caller's two); the area
// requests hand none.
TEST(ServerPath, OutLocationsGoWithTheChannelRequestsOnly) {
  struct OutCase {
    const char* name;
    Call call;
    // Number of answer locations the recorder saw in the call, not the number the caller supplied:
    // the range requests pass null and still count 1.
    int outs;
  };
  const std::vector<OutCase> cases = {
      {"set level", [](auto& s) { return s.SetPhysicalChannelLevel(1, 2, 3, 4, 0); }, 0},
      {"read level", [](auto& s) {
         // Real locations, where the other rows with pointer arguments pass null.
         static int level, other;
         return s.RequestChannelLevel(1, 2, 3, &level, &other, 0);
       }, 2},
      {"areas", [](auto& s) { return s.RequestChannelAreas(1, 2, 3, 4, nullptr, 0); }, 1},
      {"logical channels", [](auto& s) { return s.RequestChannelLogicalChannels(1, 2, 3, 4, nullptr, 0); }, 1},
      {"joins", [](auto& s) { return s.RequestChannelJoins(1, 2, 3, 4, nullptr, 0); }, 1},
      {"base areas", [](auto& s) { return s.RequestChannelBaseAreas(1, 2, 3, 4, nullptr, 0); }, 1},
      {"levels", [](auto& s) { return s.RequestChannelLevels(1, 2, 3, 4, nullptr, nullptr, 0); }, 1},
      {"load currents", [](auto& s) { return s.RequestChannelLoadCurrents(1, 2, 3, 4, nullptr, 0); }, 1},
      {"lamp runtimes", [](auto& s) { return s.RequestChannelLampRuntimes(1, 2, 3, 4, 0); }, 1},
      {"resume PE", [](auto& s) { return s.ResumePE(1, 2, 3, 4, 0); }, 0},
      {"unpanic", [](auto& s) { return s.Unpanic(1, 2, 3, 0); }, 0},
      {"lock", [](auto& s) { return s.LockPanel(1, 2, 0); }, 0},
  };
  for (const OutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = std::make_shared<RecordingServer>(kId);
    CVarnetPacketSender sender(server, server->sender, kId, nullptr);
    // Must hold before the request is indexed; a refused call would have recorded none.
    ASSERT_TRUE(c.call(sender));
    ASSERT_EQ(server->requests.size(), 1u);
    EXPECT_EQ(server->requests[0].outs, c.outs);
  }
}

TEST(ServerPath, TheServerAnswersTheChannelLevelInTheCallersLocation) {
  auto server = std::make_shared<RecordingServer>(kId);
  // The two answers differ, so handing the locations over in the wrong order would be caught.
  server->out1Value = 0x7F;
  server->out2Value = 3;
  CVarnetPacketSender sender(server, server->sender, kId, nullptr);
  // Starting at -1 shows that both were really written. The answers are expected as soon as the
  // call returns.
  int level = -1, other = -1;
  ASSERT_TRUE(sender.RequestChannelLevel(0x11, 0x2233, 5, &level, &other, 1));
  EXPECT_EQ(level, 0x7F);
  EXPECT_EQ(other, 3);
}

TEST(ServerPath, AServerErrorIsShownAndReportedAsFailure) {
  ScriptedMessageBox boxes;
  auto server = std::make_shared<RecordingServer>(kId);
  // Stays set for all three calls below, so each of them meets the same error. The first text is
  // the one shown to the user.
  server->raise = std::make_pair(std::string("The device is busy."), std::string("busy"));
  CVarnetPacketSender sender(server, server->sender, kId, nullptr);
  EXPECT_FALSE(sender.LockPanel(1, 2, 0));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "The device is busy.");
  EXPECT_FALSE(sender.RequestChannelJoins(1, 2, 1, 1, nullptr, 0));
  EXPECT_EQ(boxes.Count(), 2u);
  // The channel-area request swallows the error and carries on.
  EXPECT_TRUE(sender.RequestChannelAreas(1, 2, 1, 1, nullptr, 0));
  // Still 2: the third call met the error as well but added no box.
  EXPECT_EQ(boxes.Count(), 2u);
}

TEST(ServerPath, WithoutAMainInterfaceNothingIsCalledOrSent) {
  ScriptedMessageBox boxes;
  auto sender = std::make_shared<RecordingSender>();
  // The reverse of a missing sender interface: HasServer is true, but the request methods need the
  // main interface and have nothing to call. The builders then return false without a message, and
  // do not fall back to a packet.
  CVarnetPacketSender packetSender(nullptr, sender, kId, nullptr);
  EXPECT_TRUE(packetSender.HasServer());
  EXPECT_FALSE(packetSender.LockPanel(1, 2, 0));
  EXPECT_FALSE(packetSender.SetPhysicalChannelLevel(1, 2, 3, 4, 1));
  // This request ignores a server error, yet without a main interface it fails like the others.
  EXPECT_FALSE(packetSender.RequestChannelAreas(1, 2, 1, 1, nullptr, 0));
  EXPECT_TRUE(sender->Sends().empty());
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(SenderSlots, ServerInterfacesAndClientId) {
  auto server = std::make_shared<RecordingServer>(kId);
  // Differs from the recorder's 4242 so that the last check can tell which of the two ids was
  // used.
  CVarnetPacketSender sender(server, server->sender, 31, nullptr);
  EXPECT_TRUE(sender.HasServer());
  EXPECT_EQ(sender.GetServer(), server->sender.get());
  // The connection was handed its interfaces and records that as its mode.
  EXPECT_EQ(sender.GetConnection()->GetMode(), CSX32Connection::kGivenServer);
  // The given id goes with every packet, not the server's own.
  BYTE p[128] = {0x5C, 1, 2, 3};
  ASSERT_TRUE(sender.SendPacket(p, 0));
  EXPECT_EQ(server->sender->Sends()[0].clientId, 31);
}

TEST(SenderSlots, ARefusedOrFailedSendIsFalse) {
  ScriptedMessageBox boxes;
  auto server = std::make_shared<RecordingServer>(kId);
  CVarnetPacketSender sender(server, server->sender, kId, nullptr);
  BYTE p[128] = {0x5C};
  // A failing HRESULT has its top bit set. Returned as a plain result, it makes the send false but
  // shows no box.
  server->sender->result = static_cast<HRESULT>(0x80004005u);
  EXPECT_FALSE(sender.SendPacket(p, 0));
  EXPECT_EQ(boxes.Count(), 0u);
  // A positive HRESULT is a success code, so comparing with zero alone would be wrong here.
  server->sender->result = 1;
  EXPECT_TRUE(sender.SendPacket(p, 0));
  // A raised error differs from a returned one: its text is shown as well.
  server->sender->raise = std::make_pair(E_FAIL, std::string("Send failed."));
  EXPECT_FALSE(sender.SendPacket(p, 0));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Send failed.");
  // An impossible Varnet2 length never reaches the server.
  server->sender->raise.reset();
  // The length byte 0x20 means 4 * 32 + 4 = 132 bytes, more than the 128 a packet can have.
  BYTE bad[128] = {0xAC, 0x20};
  // Compared with the count beforehand, so the check does not depend on whether the failed sends
  // above were recorded.
  size_t before = server->sender->Sends().size();
  EXPECT_FALSE(sender.SendPacket(bad, 0));
  EXPECT_EQ(server->sender->Sends().size(), before);
}

// Registration applies to the calling thread, so the worker has to register itself. Of its two
// sends, the first goes to its own interface and the second, after unregistering, to the
// connection's.
TEST(SenderSlots, AWorkerThreadSendsThroughItsOwnInterface) {
  auto server = std::make_shared<RecordingServer>(kId);
  CVarnetPacketSender sender(server, server->sender, kId, nullptr);
  auto workerSender = std::make_shared<RecordingSender>();
  BYTE p[128] = {0x5C, 9};
  std::thread worker([&] {
    // A bare pointer, so the interface must live until it is unregistered; here the shared pointer
    // outlives the thread.
    sender.SetThreadSink(workerSender.get());
    sender.SendPacket(p, 0);
    sender.SetThreadSink(nullptr);
    sender.SendPacket(p, 0);
  });
  worker.join();
  sender.SendPacket(p, 0);
  EXPECT_EQ(workerSender->Sends().size(), 1u);
  // Two sends: the worker's second one and the one made on this thread after the join.
  EXPECT_EQ(server->sender->Sends().size(), 2u);
}

// Keeps the worker registered while this thread sends, which proves that the registration does not
// leak to other threads.
TEST(SenderSlots, OnlyTheRegisteredThreadUsesTheThreadInterface) {
  auto server = std::make_shared<RecordingServer>(kId);
  CVarnetPacketSender sender(server, server->sender, kId, nullptr);
  auto workerSender = std::make_shared<RecordingSender>();
  BYTE p[128] = {0x5C, 9};
  // The flags fix the order: the worker registers, this thread sends, and then the worker
  // unregisters and ends. Without them the send could fall outside the registration and prove
  // nothing.
  std::atomic<bool> registered{false}, done{false};
  std::thread worker([&] {
    sender.SetThreadSink(workerSender.get());
    registered = true;
    while (!done) std::this_thread::yield();
    // Unregisters on the thread that registered, before it ends.
    sender.SetThreadSink(nullptr);
  });
  while (!registered) std::this_thread::yield();
  sender.SendPacket(p, 0);  // another thread: the connection's own interface
  done = true;
  // The recorders are read after the join, when no other thread can still touch them.
  worker.join();
  EXPECT_TRUE(workerSender->Sends().empty());
  EXPECT_EQ(server->sender->Sends().size(), 1u);
}

}  // namespace
