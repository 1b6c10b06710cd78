// The learn, play and test dialogs against a simulated IR device: their
// workers on threads of their own, every control change and box marshalled
// to the user-interface thread, no closing while a worker runs.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDeviceDialogs.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "tests/panelcontent/ir/IRDeviceTestSupport.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/support/ScriptedMessageBox.h"

using namespace ir_test;

namespace {

// Starts the Qt host and registers the standard controls once before the first test, and stops the
// host after the last, so the dialogs of all tests share one host.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment; without one, the
    // offscreen platform lets the tests run with no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static, because Qt goes on using argc and argv for as long as its application object lives,
    // well after SetUp has returned.
    static int argc = 1;
    static char name[] = "panelcontent_ir_ui_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// The variable exists only to make the registration run before main starts the tests. GoogleTest
// owns the environment from then on and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// The link with calls from workers queued for the test's thread, which runs
// them while it waits, as the program's main window does.
class MarshallingLink : public TestLink {
 public:
  // The thread that builds the link counts as the user-interface thread, so it must also be the
  // one that later calls PumpUntil.
  MarshallingLink() : m_uiThread(std::this_thread::get_id()) {}
  // A call from another thread is queued and its worker is blocked until RunCalls has run it, so
  // the worker sees the call's effects when this returns. There is no time limit: a test that
  // stops pumping while a worker is in here leaves it waiting.
  bool RunOnUiThread(const std::function<void()>& call) override {
    if (std::this_thread::get_id() == m_uiThread) {
      // Queueing here would wait for a call that only this same thread can run, so it runs
      // directly.
      call();
      return true;
    }
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    {
      std::lock_guard<std::mutex> g(m_lock);
      // Only addresses are queued, of the caller's function and of the promise on this stack. They
      // stay valid because ran.wait() holds this frame until the call has been run.
      m_calls.push_back({&call, &done});
    }
    ran.wait();
    return true;
  }
  // A call the workers make that throws, when it is this one: "image" (the
  // project's EEPROM image, asked for before the code buffer is used) or
  // "settings" (the DIRSettings values a run starts with).
  std::string failOn;
  EepromImageCopy EepromImage(int deviceCode, int box) override {
    Fail("image");
    return TestLink::EepromImage(deviceCode, box);
  }
  IRSettings Settings() override {
    Fail("settings");
    return TestLink::Settings();
  }
  // Runs queued calls and window messages until the condition holds.
  bool PumpUntil(const std::function<bool()>& condition, int ms = 10000) {
    // The condition is looked at before the time, so one that already holds succeeds at once.
    // Otherwise each pass runs the queued calls, then the window messages, then sleeps a
    // millisecond; false means the time ran out.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunCalls();
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs what was queued since the last pass, so that calls waiting at this moment do not go on
    // blocking their worker.
    RunCalls();
    return true;
  }

 private:
  struct Call {
    const std::function<void()>* call;
    std::promise<void>* done;
  };
  void RunCalls() {
    for (;;) {
      Call c{};
      {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_calls.empty()) return;
        c = m_calls.front();
        m_calls.pop_front();
      }
      (*c.call)();
      // This frees the worker, whose frame holds the promise and may hold the function, so neither
      // pointer may be used after it.
      c.done->set_value();
    }
  }
  void Fail(const char* call) const {
    // Only workers are made to fail: a dialog may ask for the same values on the test's thread,
    // and failOn is set before the dialog is created. The message becomes, for example, "no image
    // for the run", which the tests expect at the end of the box's text.
    if (failOn == call && std::this_thread::get_id() != m_uiThread)
      throw std::runtime_error(std::string("no ") + call + " for the run");
  }
  std::thread::id m_uiThread;
  std::mutex m_lock;
  std::deque<Call> m_calls;
};

// Each test gets a new link with a simulated device at box 9, a project in memory, scripted
// message boxes and a database that is already read. Dialogs live in the test bodies, so they go
// before these members do.
class IRDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    link.device = &link.network.AddIR(9);
    info.m_nDeviceCode = 172;
    info.m_nBox = 9;
    database.CreateFiles(info);
    // Read comes after CreateFiles because it loads what the project holds; for a box without
    // files it leaves the database not loaded, as a later test shows.
    database.Read(info);
    ASSERT_TRUE(database.IsLoaded());
  }
  CTPDIRModel* ModelWithOperations(std::initializer_list<int> numbers) {
    CTPDIRModel* model = database.AddModel("TV", "The lounge television");
    for (int n : numbers) {
      CTPDIROperation* op = database.AddOperation(model, "op");
      op->m_nNumber = n;
      // The number is also the last code byte, so a transmission shows which operation it came
      // from: operation 3 is sent as 00 00 00 6D 00 03.
      const BYTE code[] = {0x00, 0x00, 0x00, 0x6D, 0x00, static_cast<BYTE>(n)};
      op->SetCodeBytes(code, sizeof code);
      op->m_strName.Format("Operation %d", n);
    }
    return model;
  }
  static CString Text(CDialog& d, int id) {
    char buffer[4096] = {};
    GetWindowText(::GetDlgItem(d.m_hWnd, id), buffer, sizeof buffer);
    return CString(buffer);
  }
  static bool Enabled(CDialog& d, int id) { return IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)) != FALSE; }
  static void Click(CDialog& d, int id) {
    // The command goes straight to the dialog and is handled before this returns. It also gets
    // through when the button is disabled, so a test that cares must check Enabled as well.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, id)));
  }
  template <typename F>
  auto Device(F f) {
    // Tests read and set the device's state through the network's Inspect, since a worker may be
    // talking to the same device meanwhile.
    return link.network.Inspect([&] { return f(*link.device); });
  }

  MarshallingLink link;
  MemoryProject project;
  ScriptedMessageBox boxes;
  CDeviceInfo info;
  CTPDIRFileInfo database;
};

TEST_F(IRDialogs, LearnProposesTheNextNumberAndAddsTheLearntCode) {
  CTPDIRModel* model = ModelWithOperations({1, 2, 7});
  CTPDIRLrnOpDlg dialog(172, 9, &database, model);
  ASSERT_TRUE(dialog.Create(IDD_TPDIR_LEARN, nullptr));
  // The proposal is one above the highest number, not the first gap: 1, 2 and 7 give 8, not 3.
  EXPECT_EQ(Text(dialog, IDC_IR_OPNAME), "<Operation 8>");
  EXPECT_EQ(Text(dialog, IDC_IR_OPNUMBER), "8");
  EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Ready.");
  EXPECT_FALSE(Enabled(dialog, IDC_IR_ADD));
  char title[64] = {};
  GetWindowText(dialog.m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "Learn Code - TV");

  const Bytes remote = {0x00, 0x00, 0x00, 0x6D, 0x12, 0x34};
  Device([&](varnetsim::SimIRDevice& d) { return d.remoteCode = remote, 0; });
  Click(dialog, IDC_IR_READ);
  // The run cannot have reported its end yet: its reports wait for the pump below.
  EXPECT_TRUE(dialog.IsRunning());
  EXPECT_FALSE(Enabled(dialog, IDOK));
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
  EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Learned OK.");
  EXPECT_TRUE(Enabled(dialog, IDC_IR_ADD));
  EXPECT_EQ(dialog.LearntCode(), remote);
  EXPECT_FALSE(Text(dialog, IDC_IR_CODETEXT).IsEmpty());
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(link.LastStatus(), "IR Device Box 9 learned a code for TV: Add or OK puts it into the model.");

  SetWindowText(::GetDlgItem(dialog.m_hWnd, IDC_IR_OPNAME), "Power");
  Click(dialog, IDC_IR_ADD);
  ASSERT_EQ(model->GetOperationCount(), 4);
  CTPDIROperation* added = model->GetOperation(3);
  EXPECT_EQ(added->m_nNumber, 8);
  EXPECT_EQ(added->GetName(), "Power");
  std::vector<BYTE> stored(static_cast<size_t>(added->GetCodeByteCount()));
  added->GetCodeBytes(stored.data());
  EXPECT_EQ(stored, remote);
  // After an add the dialog starts over: the next proposal is 9, and Add is disabled until another
  // code has been learnt.
  EXPECT_EQ(Text(dialog, IDC_IR_OPNAME), "<Operation 9>");
  EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Ready.");
  EXPECT_FALSE(Enabled(dialog, IDC_IR_ADD));
  ASSERT_FALSE(project.hints.empty());
  EXPECT_EQ(project.hints.back(), 16);
  dialog.DestroyWindow();
}

// The status bar says a learnt code can be added while it waits; what
// became of it is its last word: added by Add or OK, given up by Cancel.
TEST_F(IRDialogs, TheStatusBarEndsOnWhatBecameOfTheLearntCode) {
  struct Row {
    int button;
    const char* status;
    int operations;
  };
  // The model starts with operation 1, so the learnt code is proposed as number 2; adding it gives
  // two operations, Cancel leaves one.
  const Row rows[] = {
      {IDC_IR_ADD, "Added the code IR Device Box 9 learned to TV as <Operation 2>.", 2},
      {IDOK, "Added the code IR Device Box 9 learned to TV as <Operation 2>.", 2},
      {IDCANCEL, "The code IR Device Box 9 learned was not added to TV.", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    database.CreateFiles(info);
    database.Read(info);
    CTPDIRModel* model = ModelWithOperations({1});
    CTPDIRLrnOpDlg dialog(172, 9, &database, model);
    ASSERT_TRUE(dialog.Create(IDD_TPDIR_LEARN, nullptr));
    Device([&](varnetsim::SimIRDevice& d) { return d.remoteCode = Bytes{0x00, 0x00, 0x00, 0x6D, 0x01, 0x02}, 0; });
    Click(dialog, IDC_IR_READ);
    ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
    ASSERT_EQ(link.LastStatus(), "IR Device Box 9 learned a code for TV: Add or OK puts it into the model.");
    Click(dialog, row.button);
    EXPECT_EQ(link.LastStatus(), row.status);
    EXPECT_EQ(model->GetOperationCount(), row.operations);
    dialog.DestroyWindow();
  }
}

TEST_F(IRDialogs, ALearntCodeForADeviceWithoutItsDatabaseIsRefusedAndKept) {
  // Box 10 answers on the network, but its IR files are not in the project.
  varnetsim::SimIRDevice& device = link.network.AddIR(10);
  const Bytes remote = {0x00, 0x00, 0x00, 0x6D, 0x56, 0x78};
  link.network.Inspect([&] { return device.remoteCode = remote, 0; });
  struct Row {
    int button;
    const char* name;
  };
  for (const Row& row : {Row{IDC_IR_ADD, "Add"}, Row{IDOK, "OK"}}) {
    SCOPED_TRACE(row.name);
    CDeviceInfo absent;
    absent.m_nDeviceCode = 172;
    absent.m_nBox = 10;
    CTPDIRFileInfo missing;
    missing.Read(absent);
    ASSERT_FALSE(missing.IsLoaded());
    // The model exists in memory although the database is not loaded, so the dialog opens and
    // learns as usual, and the refusal comes only when the code is to be stored.
    CTPDIRModel* model = missing.AddModel("Amplifier", "");
    ASSERT_NE(model, nullptr);
    CTPDIRLrnOpDlg dialog(172, 10, &missing, model);
    ASSERT_TRUE(dialog.Create(IDD_TPDIR_LEARN, nullptr));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(IsWindowVisible(dialog.m_hWnd));
    Click(dialog, IDC_IR_READ);
    ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
    ASSERT_EQ(dialog.LearntCode(), remote);
    const CString codeText = Text(dialog, IDC_IR_CODETEXT);
    // The counts are taken just before the click, because the project and the boxes are shared by
    // both rows and by the setup.
    const size_t files = project.FileCount();
    const int adds = project.addCalls;
    const size_t hints = project.hints.size();
    const size_t shown = boxes.Count();

    SetWindowText(::GetDlgItem(dialog.m_hWnd, IDC_IR_OPNAME), "Volume up");
    Click(dialog, row.button);

    ASSERT_EQ(boxes.Count(), shown + 1);
    EXPECT_GE(boxes.Last().text.Find("IR database is not in the project"), 0) << boxes.Last().text.GetString();
    EXPECT_TRUE(boxes.Last().type & MB_ICONERROR);
    // Nothing was stored or written, and nobody was told of a change.
    EXPECT_EQ(model->GetOperationCount(), 0);
    EXPECT_EQ(project.FileCount(), files);
    EXPECT_EQ(project.addCalls, adds);
    EXPECT_EQ(project.hints.size(), hints);
    EXPECT_TRUE(project.Bytes(172, 10, kIRDatasetName).empty());
    // The code stays in the dialog, ready to be added once the database is read.
    EXPECT_EQ(dialog.LearntCode(), remote);
    EXPECT_EQ(Text(dialog, IDC_IR_CODETEXT), codeText);
    EXPECT_EQ(Text(dialog, IDC_IR_OPNAME), "Volume up");
    EXPECT_TRUE(Enabled(dialog, IDC_IR_ADD));
    EXPECT_NE(Text(dialog, IDC_IR_STATUS), "Ready.") << "a refused add is not reported as done";
    EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Learned OK.");
    EXPECT_TRUE(IsWindow(dialog.m_hWnd) && IsWindowVisible(dialog.m_hWnd)) << "the dialog stays open";
    dialog.DestroyWindow();
  }
}

// One dialog goes through three failing runs: no acknowledgement, an acknowledgement with an error
// status, and a good learn whose code cannot be read back. Each adds one box, hence the counts 1,
// 2 and 3.
TEST_F(IRDialogs, AFailedLearnSaysWhyAndTheDialogCannotCloseMeanwhile) {
  CTPDIRModel* model = ModelWithOperations({});
  CTPDIRLrnOpDlg dialog(172, 9, &database, model);
  ASSERT_TRUE(dialog.Create(IDD_TPDIR_LEARN, nullptr));
  EXPECT_EQ(Text(dialog, IDC_IR_OPNAME), "<Operation 1>");
  // The first run does not get to see status 133, as its acknowledgement is withheld; the second
  // click reports it.
  Device([](varnetsim::SimIRDevice& d) { return d.learnStatus = 133; });
  // The acknowledgement is held back until Esc and the close box were tried.
  Device([](varnetsim::SimIRDevice& d) { return d.silentAcks = 1; });
  // Without an acknowledgement the run ends after these 400 ms; Cancel and WM_CLOSE are sent
  // before that, while it is still running.
  link.waits.learnAck = 400;
  Click(dialog, IDC_IR_READ);
  ASSERT_TRUE(dialog.IsRunning());
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Failed to learn code.\n(No response from device.)");
  EXPECT_TRUE(boxes.Last().type & MB_ICONERROR);
  EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Learn failed!");
  EXPECT_EQ(link.LastStatus(), "IR Device Box 9 learned no code (No response from device.)");
  // The device now answers, with its status.
  link.waits.learnAck = 10000;
  Click(dialog, IDC_IR_READ);
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last().text,
            "Failed to learn code.\n(Code 133 - Learn error: No signal detected within set time period.)");
  EXPECT_FALSE(Enabled(dialog, IDC_IR_ADD));
  EXPECT_EQ(link.LastStatus(),
            "IR Device Box 9 learned no code (Code 133 - Learn error: No signal detected within set time period.)");
  // Learnt, but the code is not read back: said, not only "Learn failed!".
  Device([](varnetsim::SimIRDevice& d) { return d.learnStatus = 0; });
  // The device learns, but the link holds back the range replies, so reading the code's length
  // runs into the 300 ms limit.
  link.holdRanges = true;
  link.waits.rangeRead = 300;
  Click(dialog, IDC_IR_READ);
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
  link.holdRanges = false;
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Last().text,
            "The learnt code was not read back from IR Device Box 9: the device did not send the code's length.");
  EXPECT_EQ(Text(dialog, IDC_IR_STATUS), "Learn failed!");
  EXPECT_FALSE(Enabled(dialog, IDC_IR_ADD));
  EXPECT_EQ(link.LastStatus(), "IR Device Box 9 learned no code (The learnt code was not read back from the device.)");
  // Every conversation put the device back into transmit mode.
  // (The transmit-mode command is queued; the queue sends it soon after.)
  EXPECT_TRUE(link.PumpUntil([&] {
    return Device([](varnetsim::SimIRDevice& d) { return d.mode; }) == varnetsim::SimIRDevice::Mode::Transmit;
  }));
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  // EndDialog only hides a dialog made with Create, so a hidden window counts as closed just as a
  // destroyed one does.
  EXPECT_FALSE(IsWindow(dialog.m_hWnd) && IsWindowVisible(dialog.m_hWnd)) << "idle again, Cancel closes";
}

TEST_F(IRDialogs, PlaySendsTheChosenComponentAndOperationOnly) {
  CTPDIRComponent* component = database.AddComponent("Projector");
  ASSERT_NE(component, nullptr);
  CTPDIRPlayIRCodeDlg dialog(172, 9, &database);
  ASSERT_TRUE(dialog.Create(IDD_TPDIR_PLAY, nullptr));
  EXPECT_FALSE(Enabled(dialog, IDC_IR_PLAY)) << "nothing selected yet";
  HWND list = ::GetDlgItem(dialog.m_hWnd, IDC_IR_COMPONENTS);
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL raises no LBN_SELCHANGE by itself; without this message the dialog would not hear
  // of the selection.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_COMPONENTS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_TRUE(Enabled(dialog, IDC_IR_PLAY));
  // 256 is refused by the field check; nothing is sent.
  SetWindowText(::GetDlgItem(dialog.m_hWnd, IDC_IR_PLAYNUMBER), "256");
  Click(dialog, IDC_IR_PLAY);
  EXPECT_FALSE(dialog.IsRunning());
  EXPECT_EQ(boxes.Count(), 1u);
  SetWindowText(::GetDlgItem(dialog.m_hWnd, IDC_IR_PLAYNUMBER), "255");
  Click(dialog, IDC_IR_PLAY);
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }));
  EXPECT_EQ(boxes.Count(), 1u) << "the play was acknowledged";
  const auto plays = Device([](varnetsim::SimIRDevice& d) { return d.plays; });
  // Exactly one play arrived, the one with 255; the refused 256 did not reach the device.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].component, component->m_nNumber);
  EXPECT_EQ(plays[0].operation, 255);
  EXPECT_TRUE(Enabled(dialog, IDOK));
  dialog.DestroyWindow();
}

TEST_F(IRDialogs, TestStopsAtTheFirstOutputThatIsNotAcknowledged) {
  CTPDIRModel* model = ModelWithOperations({3, 4});
  CTPDIRTestModelDlg dialog(172, 9, &database, model);
  ASSERT_TRUE(dialog.Create(IDD_TPDIR_TEST, nullptr));
  EXPECT_TRUE(Enabled(dialog, IDC_IR_TEST));
  // Channel 2 is the third output, as counting starts at 0: 1A and 1B answer, 2A does not, and the
  // remaining five are not tried. The device records the unanswered transmission as well, so three
  // are expected below.
  Device([](varnetsim::SimIRDevice& d) { return d.silentChannels = {2}, 0; });
  link.waits.transmitAck = 300;
  Click(dialog, IDC_IR_TEST);
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }, 20000));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "Code test failed.\n(No response from device.)");
  const auto sent = Device([](varnetsim::SimIRDevice& d) { return d.transmissions; });
  ASSERT_EQ(sent.size(), 3u);
  const Bytes expected = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x03};
  for (const auto& t : sent) EXPECT_EQ(t.code, expected) << "the code went to the buffer with its length";
  EXPECT_TRUE(Enabled(dialog, IDC_IR_TEST));
  EXPECT_EQ(link.LastStatus(),
            "The code test of Operation 3 on IR Device Box 9 failed at output 2A (No response from device.)");
  // Every output answers: the status bar says the test went through.
  Device([](varnetsim::SimIRDevice& d) { return d.silentChannels.clear(), 0; });
  Click(dialog, IDC_IR_TEST);
  ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); }, 20000));
  EXPECT_EQ(boxes.Count(), 1u);
  // The record of the first test is not cleared: its 3 transmissions plus one for each of the 8
  // outputs make 11.
  EXPECT_EQ(Device([](varnetsim::SimIRDevice& d) { return d.transmissions.size(); }), 3u + 8u);
  EXPECT_EQ(link.LastStatus(), "IR Device Box 9 sent Operation 3 on all 8 outputs.");
  dialog.DestroyWindow();

  // A model without operations can only be closed.
  CTPDIRModel* empty = database.AddModel("Empty", "");
  CTPDIRTestModelDlg none(172, 9, &database, empty);
  ASSERT_TRUE(none.Create(IDD_TPDIR_TEST, nullptr));
  EXPECT_FALSE(Enabled(none, IDC_IR_TEST));
  EXPECT_FALSE(Enabled(none, IDC_IR_OPERATIONS));
  EXPECT_TRUE(Enabled(none, IDOK));
  none.DestroyWindow();
}

TEST_F(IRDialogs, ABoxAboveVarnet1sRangeIsRefusedBeforeAnythingIsSent) {
  CTPDIRModel* model = ModelWithOperations({1});
  // 265 is 256 + 9, so cut to one byte it would be 9, the box of the simulated device, and a
  // command sent by mistake would show up in IRCommands.
  CTPDIRLrnOpDlg dialog(172, 265, &database, model);
  ASSERT_TRUE(dialog.Create(IDD_TPDIR_LEARN, nullptr));
  Click(dialog, IDC_IR_READ);
  EXPECT_FALSE(dialog.IsRunning());
  // The condition cannot hold, so this just pumps for 50 ms and gives a command time to go out
  // before the test says that none did.
  link.PumpUntil([] { return false; }, 50);
  EXPECT_TRUE(link.network.IRCommands().empty());
  ASSERT_EQ(link.Messages().size(), 1u);
  EXPECT_NE(link.Messages()[0].find("Box 265"), std::string::npos);
  dialog.DestroyWindow();
}

TEST_F(IRDialogs, TestingWithoutAModelSaysSo) {
  // TestIRCode is given numbers, not this database object, so the database is saved first. No
  // model was added to it, and the call ends in a box.
  database.Save(TRUE);
  TestIRCode(172, 9, 5);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, "No model selected.");
}

// The button that started a run is disabled meanwhile and loses the focus;
// once idle the keyboard is the dialog's again (Esc and Enter work), also
// after the run's message box.
TEST_F(IRDialogs, ReturnAfterALearnKeepsTheLearntCodeAndCloses) {
  CTPDIRModel* model = ModelWithOperations({4});
  CTPDIRLrnOpDlg learn(172, 9, &database, model);
  ASSERT_TRUE(learn.Create(IDD_TPDIR_LEARN, nullptr));
  learn.ShowWindow(SW_SHOW);
  ::SetActiveWindow(learn.m_hWnd);
  ::SetFocus(::GetDlgItem(learn.m_hWnd, IDC_IR_READ));
  const Bytes remote = {0x00, 0x00, 0x00, 0x6D, 0x42, 0x24};
  Device([&](varnetsim::SimIRDevice& d) { return d.remoteCode = remote, 0; });
  Click(learn, IDC_IR_READ);
  ASSERT_TRUE(link.PumpUntil([&] { return !learn.IsRunning(); }));
  ASSERT_EQ(Text(learn, IDC_IR_STATUS), "Learned OK.");
  // Return where the keyboard is after the run: the default button runs, not Read.
  MSG key{};
  // The key goes to whatever has the focus, as a real one would. On a focused push button Return
  // presses that button, so with the focus still on Read it would start a second learn.
  key.hwnd = ::GetFocus() ? ::GetFocus() : learn.m_hWnd;
  key.message = WM_KEYDOWN;
  key.wParam = VK_RETURN;
  ASSERT_TRUE(learn.IsDialogMessage(&key));
  EXPECT_FALSE(learn.IsRunning()) << "no second learn started";
  ASSERT_EQ(model->GetOperationCount(), 2) << "the learnt code was added";
  std::vector<BYTE> stored(static_cast<size_t>(model->GetOperation(1)->GetCodeByteCount()));
  model->GetOperation(1)->GetCodeBytes(stored.data());
  EXPECT_EQ(stored, remote);
  EXPECT_FALSE(learn.IsWindowVisible()) << "OK ended the dialog";
  learn.DestroyWindow();
}

TEST_F(IRDialogs, AfterARunTheKeyboardIsTheDialogsAgain) {
  CTPDIRModel* model = ModelWithOperations({});
  CTPDIRLrnOpDlg learn(172, 9, &database, model);
  ASSERT_TRUE(learn.Create(IDD_TPDIR_LEARN, nullptr));
  learn.ShowWindow(SW_SHOW);
  ::SetActiveWindow(learn.m_hWnd);
  ::SetFocus(::GetDlgItem(learn.m_hWnd, IDC_IR_READ));
  // This run ends in a message box, so the focus is checked after one; the learn in the test
  // before ends without a box.
  Device([](varnetsim::SimIRDevice& d) { return d.learnStatus = 133; });
  Click(learn, IDC_IR_READ);
  ASSERT_TRUE(link.PumpUntil([&] { return !learn.IsRunning(); }));
  ASSERT_EQ(boxes.Count(), 1u);
  HWND focus = ::GetFocus();
  EXPECT_TRUE(focus && ::IsChild(learn.m_hWnd, focus) && ::IsWindowEnabled(focus))
      << "the focus is on an enabled control of the dialog";
  EXPECT_EQ(focus, ::GetDlgItem(learn.m_hWnd, IDOK)) << "OK, the default button, has it";
  learn.DestroyWindow();

  CTPDIRComponent* component = database.AddComponent("Projector");
  ASSERT_NE(component, nullptr);
  CTPDIRPlayIRCodeDlg play(172, 9, &database);
  ASSERT_TRUE(play.Create(IDD_TPDIR_PLAY, nullptr));
  play.ShowWindow(SW_SHOW);
  ::SetActiveWindow(play.m_hWnd);
  HWND list = ::GetDlgItem(play.m_hWnd, IDC_IR_COMPONENTS);
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  play.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_COMPONENTS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  ::SetFocus(::GetDlgItem(play.m_hWnd, IDC_IR_PLAYNUMBER));
  Click(play, IDC_IR_PLAY);
  ASSERT_TRUE(link.PumpUntil([&] { return !play.IsRunning(); }));
  focus = ::GetFocus();
  EXPECT_TRUE(focus && ::IsChild(play.m_hWnd, focus) && ::IsWindowEnabled(focus))
      << "the focus is on an enabled control of the dialog";
  play.DestroyWindow();
}

}  // namespace

// A run that meets an error, wherever in its conversation, ends: the box says
// which run and why, the dialog is idle again, the slots are empty, and the
// dialog closes.
TEST_F(IRDialogs, ARunThatMeetsAnErrorEndsSaysWhyAndTheDialogCloses) {
  CTPDIRModel* model = ModelWithOperations({1});
  database.AddComponent("Projector");
  // Runs a dialog into the error and out again. The box and the status bar must carry the same
  // text, and the button that started the run must be enabled again. A failed ASSERT in here
  // leaves only the lambda, so the caller's own checks still run.
  auto endsAndCloses = [&](CTPIRWorkerDialog& dialog, int start, int close, const char* box) {
    const size_t before = boxes.Count();
    Click(dialog, start);
    ASSERT_TRUE(link.PumpUntil([&] { return !dialog.IsRunning(); })) << "the run ends";
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().text, box);
    EXPECT_TRUE(boxes.Last().type & MB_ICONERROR);
    EXPECT_EQ(link.LastStatus(), box);
    // An exception leaves the conversation early, so its listener and range notifier must be taken
    // off on that way too.
    EXPECT_FALSE(link.packetSlots.HasListener());
    EXPECT_FALSE(link.packetSlots.HasRangeNotifier());
    EXPECT_TRUE(Enabled(dialog, start)) << "it may be tried again";
    Click(dialog, close);
    EXPECT_EQ(dialog.m_nModalResult, close) << "and the dialog closes";
  };
  {
    SCOPED_TRACE("learn");
    link.failOn = "image";  // the learnt code is read back from the buffer
    CTPDIRLrnOpDlg learn(172, 9, &database, model);
    ASSERT_TRUE(learn.Create(IDD_TPDIR_LEARN, nullptr));
    endsAndCloses(learn, IDC_IR_READ, IDCANCEL,
                  "Learning a code with IR Device Box 9 stopped on an error: no image for the run");
    EXPECT_EQ(Text(learn, IDC_IR_STATUS), "Learn failed!");
    EXPECT_FALSE(Enabled(learn, IDC_IR_ADD));
    // The image is asked for only when the code is read back, so the device has already counted
    // one learn: the error comes late in the conversation.
    EXPECT_EQ(Device([](varnetsim::SimIRDevice& d) { return d.learns; }), 1) << "the learn itself went out";
    learn.DestroyWindow();
  }
  {
    SCOPED_TRACE("play");
    link.failOn = "settings";
    CTPDIRPlayIRCodeDlg play(172, 9, &database);
    ASSERT_TRUE(play.Create(IDD_TPDIR_PLAY, nullptr));
    HWND list = ::GetDlgItem(play.m_hWnd, IDC_IR_COMPONENTS);
    ::SendMessage(list, LB_SETCURSEL, 0, 0);
    play.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_COMPONENTS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    endsAndCloses(play, IDC_IR_PLAY, IDOK, "Playing an IR code on IR Device Box 9 stopped on an error: no settings for the run");
    EXPECT_TRUE(Enabled(play, IDC_IR_COMPONENTS));
    // The settings are asked for before the run sends its play, so this error must leave the
    // device with none.
    EXPECT_TRUE(Device([](varnetsim::SimIRDevice& d) { return d.plays.empty(); }));
    play.DestroyWindow();
  }
  {
    SCOPED_TRACE("test");
    link.failOn = "image";  // the code buffer's address
    CTPDIRTestModelDlg test(172, 9, &database, model);
    ASSERT_TRUE(test.Create(IDD_TPDIR_TEST, nullptr));
    endsAndCloses(test, IDC_IR_TEST, IDOK, "The code test on IR Device Box 9 stopped on an error: no image for the run");
    EXPECT_TRUE(Enabled(test, IDC_IR_OPERATIONS));
    // The buffer's address is needed before the first output, so nothing was transmitted.
    EXPECT_TRUE(Device([](varnetsim::SimIRDevice& d) { return d.transmissions.empty(); }));
    test.DestroyWindow();
  }
}

// The worker's routine tells the job how Run ended, once, whatever way it
// ended: returned, or left by an exception of any kind.
TEST(IRWorkerThread, EveryWayOutOfRunIsToldToTheJobOnce) {
  // Records each report of an end, so a second one would show. A null failure means that Run
  // returned; it is kept as a text of its own so that a row can name it.
  struct Job : CTPRunnable {
    std::function<void()> body;
    std::vector<std::string> ends;
    void Run() override { body(); }
    void RunEnded(const char* failure) override { ends.push_back(failure ? failure : "<returned>"); }
  };
  struct Row {
    const char* what;
    std::function<void()> body;
    int code;
    const char* told;
  };
  // An exception derived from std::exception is told by its what() text, one of another type, such
  // as an int, by a fixed text. The wording std::bad_alloc is that of libstdc++ and libc++.
  const Row rows[] = {
      {"returned", [] {}, 0, "<returned>"},
      {"a standard exception", [] { throw std::runtime_error("the link went away"); }, 1, "the link went away"},
      {"an allocation", [] { throw std::bad_alloc(); }, 1, "std::bad_alloc"},
      {"anything else", [] { throw 42; }, 1, "an error of unknown kind"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Job job;
    job.body = row.body;
    // Routine is called directly on the test's thread, so the end has been told when it returns
    // and nothing has to be pumped.
    EXPECT_EQ(CTPWorkerThread::Routine(&job), row.code);
    EXPECT_EQ(job.ends, std::vector<std::string>{row.told});
  }
}
