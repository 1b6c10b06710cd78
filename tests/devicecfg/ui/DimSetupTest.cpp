// The engineering and battery test pages of the device settings sheet
// against simulated devices on the serial link: what a read shows, what a
// write leaves on the device, a box number changed on the device and in the
// project, replies too short for what they claim, the battery test's times.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimBatteryTest.h"
#include "devicecfg/ui/DimEng.h"
#include "devicecfg/ui/DimIREng.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSensorTables.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "devicecfg/ui/DimTableControls.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tools/varnet-sim/SimFlashDevice.h"
#include "tests/support/ScriptedMessageBox.h"
#include "comm/VarnetPacketSender.h"

namespace {

using dim_test::Bytes;
using dim_test::Network;
using dim_test::Script;
using dim_test::Step;

// Starts Qt once for the whole test program, since a process can hold one application object at a
// time. GoogleTest calls SetUp before the first test and TearDown after the last.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform the caller has already set, so the tests can also be
    // run on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // These are static because Qt's application object keeps references to argc and argv for as
    // long as it lives.
    static int argc = 1;
    static char name[] = "devicecfg_setup_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

constexpr int kDimmer = 72;  // twelve channels
constexpr int kBox = 3;
// A touch panel. Unlike the dimmer it has no channel levels, so its Engineering page hides the
// start preset.
constexpr int kPanel = 207;

std::string Text(HWND window) { return GetWindowTextString(window).GetString(); }

// A Varnet2 packet of n (4n + 4 bytes) from a device, with the given bytes
// from byte 2 on; the rest zero.
Bytes Reply(int n, int code, int box, std::vector<int> from2) {
  // The buffer is 128 bytes whatever n says. A page under test can therefore learn the packet's
  // length from byte 1 alone, and reading past it finds the bytes a test has placed there.
  Bytes p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<std::uint8_t>(n);
  for (size_t i = 0; i < from2.size(); ++i) p[2 + i] = static_cast<std::uint8_t>(from2[i]);
  // The sender is written after `from2` and replaces what the caller put in bytes 3 to 5. A body
  // that lists box 9 but is sent with box 10 comes from box 10. No checksum is filled in.
  p[3] = static_cast<std::uint8_t>(code);
  p[4] = static_cast<std::uint8_t>(box >> 8);
  p[5] = static_cast<std::uint8_t>(box);
  return p;
}

// Runs the real settings sheet against simulated devices. ShowSettings is modal, so a test hands
// Run a list of steps, and the idle hook waits for each condition and performs each action while
// the sheet is up. Members are destroyed from the last to the first, so `dim` goes before the
// project it points to and the network.
class DimSetupTest : public ::testing::Test {
 protected:
  // The hook is global and refers to the fixture's members, so it must not outlive the test.
  void TearDown() override { SetModalIdleHook(nullptr); }

  Step Close(int command = IDOK) {
    return {"close", nullptr, [this, command] { dim.GetSheet()->SendMessage(WM_COMMAND, command, 0); }};
  }
  // Shows the sheet and returns true if it came up, all steps were done and none failed. The name
  // of a failed step is kept in `failed`, which the assertions print.
  bool Run(int code, int box, int kind, std::vector<Step> steps) {
    Script script(net.inbox, &dim, std::move(steps));
    // Reset for each call, since some tests open the sheet more than once and an earlier sheet
    // must not count for a later one.
    shown = false;
    SetModalIdleHook([&](CWnd* d) {
      // Other modal windows call the same hook. The script advances for the settings sheet alone.
      if (d != dim.GetSheet()) return;
      shown = true;
      script.Tick(d);
    });
    dim.ShowSettings(code, box, kind);
    SetModalIdleHook(nullptr);
    failed = script.failed;
    return shown && script.Finished() && failed.empty();
  }
  // Handles are looked up at each use and not stored, because a page has its window just while the
  // sheet is up.
  HWND Eng(int id) { return ::GetDlgItem(dim.EngineeringPage().m_hWnd, id); }
  HWND Bat(int id) { return ::GetDlgItem(dim.BatteryTestPage()->m_hWnd, id); }
  void Click(HWND button) { ::SendMessage(button, BM_CLICK, 0, 0); }
  bool Checked(HWND box) { return ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Check(HWND box, bool on) { ::SendMessage(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
  // Engineering requests (box and port parameters, and 0x80) the device received at a box.
  int EngineeringRequests(int box, int entity = -1, int parameter = -1) {
    return net.CountReceived([=](const Bytes& p) {
      if (p.size() < 12 || p[0] != 0xAC || p[6] != kDimmer || p[8] != box) return false;
      // An 0x80 request names an item, not an entity and parameter, so it counts when the caller
      // has asked for all requests and not when one parameter is wanted.
      if (p[2] == 0x80) return entity < 0;
      // Of the 0x84 parameter requests, those for entity 0 or 2 with the index range 0 to 0 belong
      // to this page. Requests for channels, which the battery page sends, have other ranges and
      // are left out.
      if (p[2] != 0x84 || (p[9] != 0 && p[9] != 2) || p[11] != 0 || p[12] != 0 || p[13] != 0 || p[14] != 0)
        return false;
      // With both arguments given, as in EngineeringRequests(40, 0, 9), this counts the requests
      // for that one parameter.
      return entity < 0 || (p[9] == entity && p[10] == parameter);
    });
  }

  Network net{100};  // the shortest step the settings allow
  CKestruneDoc doc;
  CDim dim{&doc};
  ScriptedMessageBox boxes;
  bool shown = false;
  std::string failed;
};

// Adds a dimmer whose values are the ones kIdentity and the field table below expect; change them
// together. The tests call it before the network is opened. The reference stays with a device that
// `net` holds.
varnetsim::SimDimmer& SetUpEngineering(Network& net, int box = kBox) {
  auto& dimmer = net.AddDimmer(kDimmer, static_cast<std::uint16_t>(box), 12);
  dimmer.Set(0, 3, 0, 1);    // sign-on
  dimmer.Set(0, 12, 0, 0);   // Varnet2 native
  dimmer.Set(0, 13, 0, 17);  // start delay
  dimmer.Set(0, 4, 0, 5);    // start preset
  dimmer.Set(2, 0, 0, 9);    // comms delay
  dimmer.boards[0].version = 0x0124;
  dimmer.boards[0].build = 77;
  dimmer.boards[0].bootVersion = 0x0102;
  dimmer.boards[0].bootBuild = 5;
  dimmer.boards[0].hardwareId = 3;
  dimmer.boards[0].rxCode = 7;
  dimmer.boards[0].txCode = 31;
  return dimmer;
}

// Worked from the values above: 0x0124 is shown by its hex digits as 1.24 and 0x0102 as 1.02. The
// packet lengths are 4n + 4, so receive code 7 gives 32 and transmit code 31 gives 128.
const char* const kIdentity =
    "FW Version  1.24\r\nFW Build 77\r\nPCB Links (HW id) 03\r\nMax receive packet length 32\r\n"
    "Max transmit packet length 128\r\nBootloader Version  1.02\r\nBootloader Build 5";

// Read, change every control, write, read again: the device holds exactly
// the new values and nothing else of it changed.
TEST_F(DimSetupTest, EngineeringReadsWritesAndReadsBack) {
  auto& dimmer = SetUpEngineering(net);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  // One control of the page: the text or tick a read must show, the one the test then enters, and
  // where in the device the entered value must arrive.
  struct Field {
    int id;
    bool check;
    const char* read;
    const char* written;
    int entity, parameter;
    std::uint32_t stored;
  };
  // Each new value differs from the old one, so a write that leaves a field out is noticed. 300 is
  // above 255, so the start preset also needs more than one byte on the way.
  const Field fields[] = {
      {IDC_ENG_SIGNON, true, "1", "0", 0, 3, 0},
      {IDC_ENG_VARNET2, true, "0", "1", 0, 12, 1},
      {IDC_ENG_START_DELAY, false, "17", "200", 0, 13, 200},
      {IDC_ENG_START_PRESET, false, "5", "300", 0, 4, 300},
      {IDC_ENG_COMMS_DELAY, false, "9", "44", 2, 0, 44},
  };
  // True when the page shows all values of one set and has stopped stepping. It is used as a wait
  // condition, so a value still on its way just means another try.
  auto shows = [&](bool written) {
    for (const Field& f : fields) {
      const std::string want = written ? f.written : f.read;
      const std::string got = f.check ? (Checked(Eng(f.id)) ? "1" : "0") : Text(Eng(f.id));
      if (got != want) return false;
    }
    return Text(Eng(IDC_ENG_BOX)) == "3" && Text(Eng(IDC_ENG_MAX_CHANNEL)) == "Max Channel 12" &&
           Text(Eng(IDC_ENG_IDENTITY)) == kIdentity && !dim.EngineeringPage().IsStepping();
  };
  // What the device itself holds, read through Inspect like the other device state here, so the
  // test does not rely on the page's own view of its write.
  auto stored = [&] {
    return net.Inspect([&] {
      bool all = true;
      for (const Field& f : fields) all = all && dimmer.Get(f.entity, f.parameter, 0) == f.stored;
      return all;
    });
  };
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(&dim.EngineeringPage()); }},
                   {"read", [&] { return shows(false); },
                    [&] {
                      // Eleven items, one per step; the start preset is read for a dimmer.
                      EXPECT_EQ(EngineeringRequests(kBox), 11);
                      // A dimmer has the start preset; the touch panel test below checks that the
                      // same control is hidden there.
                      EXPECT_TRUE(::IsWindowVisible(Eng(IDC_ENG_START_PRESET)));
                      for (const Field& f : fields) {
                        if (f.check)
                          Check(Eng(f.id), f.written[0] == '1');
                        else
                          ::SetWindowText(Eng(f.id), f.written);
                      }
                      // The click is handled before SendMessage returns, while the write takes
                      // several steps. The lines below therefore see the page in the middle of
                      // writing.
                      Click(Eng(IDC_ENG_WRITE));
                      EXPECT_EQ(Text(Eng(IDC_ENG_CANCEL)), "Cancel Write");
                      EXPECT_FALSE(::IsWindowEnabled(Eng(IDC_ENG_REQUEST)));
                    }},
                   {"written", [&] { return stored() && !dim.EngineeringPage().IsStepping(); },
                    [&] {
                      // The old ticks and empty texts are put back first. The "read again" step
                      // can then hold only if the device's answers have filled the controls.
                      for (const Field& f : fields) {
                        if (f.check)
                          Check(Eng(f.id), f.read[0] == '1');
                        else
                          ::SetWindowText(Eng(f.id), "");
                      }
                      Click(Eng(IDC_ENG_REQUEST));
                    }},
                   {"read again", [&] { return shows(true); }, nullptr},
                   Close()}))
      << failed;
  // Values the page does not own: the box number, parameter 34 and a parameter of each channel,
  // where channel c still holds c.
  net.Inspect([&] {
    EXPECT_EQ(dimmer.Box(), kBox);
    EXPECT_EQ(dimmer.Get(0, 34, 0), 8u);  // the maximum preset is not this page's
    for (int c = 1; c <= 12; ++c) EXPECT_EQ(dimmer.Get(1, 1, c), static_cast<std::uint32_t>(c));
    return 0;
  });
  // An ordinary read and write raises no message.
  EXPECT_EQ(boxes.Count(), 0u);
}

// A new box number: the device answers there, the sheet follows it at once,
// the project's device and its image follow when the sheet closes, and no
// other device or setting changes.
TEST_F(DimSetupTest, ABoxNumberWrittenMovesTheDeviceAndTheProjectFollows) {
  auto& dimmer = SetUpEngineering(net);
  // A second dimmer of the same code at box 5, on the network and in the project. It shows whether
  // the move reaches a device it was not meant for.
  auto& other = net.AddDimmer(kDimmer, 5, 12);
  ASSERT_TRUE(net.Open());
  std::vector<BYTE> image(300, 0);
  // A marker byte. It is looked up again after the move to show that the image was renumbered and
  // its contents kept.
  image[97] = 80;
  CDeviceData* device = dim_test::AddProjectDevice(doc, kDimmer, kBox, image);
  CDeviceData* bystander = dim_test::AddProjectDevice(doc, kDimmer, 5, image);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(bystander, nullptr);
  const int devices = doc.GetDeviceCount();
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(&dim.EngineeringPage()); }},
                   {"read", [&] { return Text(Eng(IDC_ENG_IDENTITY)) == kIdentity && !dim.EngineeringPage().IsStepping(); },
                    [&] {
                      ::SetWindowText(Eng(IDC_ENG_BOX), "40");
                      // Only the box text was changed, so the write sends the other settings with
                      // the values just read.
                      Click(Eng(IDC_ENG_WRITE));
                    }},
                   {"moved", [&] { return !dim.EngineeringPage().IsStepping(); },
                    [&] {
                      EXPECT_EQ(net.Inspect([&] { return static_cast<int>(dimmer.Box()); }), 40);
                      int code = 0, box = 0;
                      // The sheet has to know the new box at once, since the requests that follow
                      // are addressed with it.
                      EXPECT_TRUE(dim.GetSheet()->GetDevice(&code, &box));
                      EXPECT_EQ(box, 40);
                      // Read again: the device answers at its new box.
                      ::SetWindowText(Eng(IDC_ENG_MAX_CHANNEL), "");
                      // The channel text was cleared just before, so the next step can pass only
                      // on a fresh answer.
                      Click(Eng(IDC_ENG_REQUEST));
                    }},
                   {"answers there", [&] { return Text(Eng(IDC_ENG_MAX_CHANNEL)) == "Max Channel 12"; },
                    [&] {
                      EXPECT_EQ(Text(Eng(IDC_ENG_BOX)), "40");
                      // Entity 0, parameter 9 is the channel count. A request for it at box 40
                      // shows that the page asked the new address.
                      EXPECT_GT(EngineeringRequests(40, 0, 9), 0);
                    }},
                   Close()}))
      << failed;
  // The page still gives the box after the sheet has closed, when its window is gone.
  EXPECT_EQ(dim.EngineeringPage().GetMovedBox(), 40);
  // The other settings of the run went out before the box, as they were read: nothing else changed.
  net.Inspect([&] {
    EXPECT_EQ(dimmer.Get(0, 3, 0), 1u);
    EXPECT_EQ(dimmer.Get(0, 13, 0), 17u);
    EXPECT_EQ(dimmer.Get(2, 0, 0), 9u);
    EXPECT_EQ(other.Box(), 5);
    EXPECT_EQ(other.writesTaken, 0);
    return 0;
  });
  EXPECT_EQ(doc.FindDevice(kDimmer, kBox), nullptr);
  // The same object is found under the new number, so pointers to it held elsewhere in the project
  // remain good. The device was not replaced by a copy.
  ASSERT_EQ(doc.FindDevice(kDimmer, 40), device);
  EXPECT_EQ(doc.FindDevice(kDimmer, 5), bystander);
  EXPECT_EQ(doc.GetDeviceCount(), devices);
  int code = 0, box = 0;
  // The image carries a code and box of its own, which have to follow the device's.
  ASSERT_TRUE(device->FindEepromFile(0)->GetDevice(&code, &box));
  EXPECT_EQ(box, 40);
  ASSERT_TRUE(bystander->FindEepromFile(0)->GetDevice(&code, &box));
  EXPECT_EQ(box, 5);
  const BYTE* data = nullptr;
  ASSERT_EQ(device->FindEepromFile(0)->GetData(&data), 300u);
  EXPECT_EQ(data[97], 80);
  EXPECT_TRUE(doc.IsModified());

  // A box another project device holds is not taken over in the project.
  ASSERT_TRUE(Run(kDimmer, 40, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(&dim.EngineeringPage()); }},
                   {"read", [&] { return Text(Eng(IDC_ENG_IDENTITY)) == kIdentity && !dim.EngineeringPage().IsStepping(); },
                    [&] {
                      ::SetWindowText(Eng(IDC_ENG_BOX), "5");
                      // Box 5 belongs to `bystander` in the project. Taking the number over would
                      // leave two devices with the same code and box, so the project keeps box 40.
                      Click(Eng(IDC_ENG_WRITE));
                    }},
                   {"written", [&] { return !dim.EngineeringPage().IsStepping(); }, nullptr},
                   Close()}))
      << failed;
  EXPECT_EQ(doc.FindDevice(kDimmer, 40), device);
  EXPECT_EQ(doc.FindDevice(kDimmer, 5), bystander);
}

// A touch panel given a new box number by its Engineering page: when the
// panel answers from there the sheet and the project follow it; when no
// answer comes (the panel switched off after the read), nothing moves, the
// technician is told so, and the box typed counts as not written.
TEST_F(DimSetupTest, APanelMovesOnlyWhenItAnswersAtItsNewBox) {
  // The two runs differ in one thing: whether the panel still answers when the new box number is
  // sent.
  struct Case {
    const char* name;
    bool answers;
  };
  for (const Case c : {Case{"answers", true}, Case{"switched off", false}}) {
    SCOPED_TRACE(c.name);
    // Each case has its own network, project and settings object, so the box number changed in the
    // first does not carry over to the second.
    Network network{100};
    auto panel = std::make_unique<varnetsim::SimFlashDevice>(kPanel, 2);
    // Taken before the pointer is moved into the bus. The move passes on ownership and leaves the
    // object where it is, so the reference stays good.
    varnetsim::SimFlashDevice& sim = *panel;
    network.bus.AddDevice(std::move(panel));
    ASSERT_TRUE(network.Open());
    CKestruneDoc project;
    CDim settings{&project};
    CDeviceData* device = dim_test::AddProjectDevice(project, kPanel, 2, std::vector<BYTE>(300, 0));
    ASSERT_NE(device, nullptr);
    // The message box recorder belongs to the fixture and is shared by both cases.
    boxes.Clear();
    // Run is tied to the fixture's own network and settings object, so this test builds its script
    // and hook itself.
    Script script(network.inbox, &settings,
                  {{"open", nullptr, [&] { settings.GetSheet()->SetActivePage(&settings.EngineeringPage()); }},
                   {"read",
                    [&] {
                      // Not stepping is also true before the read has begun. The ten packets seen
                      // by the panel show that the read has really taken place.
                      return !settings.EngineeringPage().IsStepping() &&
                             network.Inspect([&] { return static_cast<int>(sim.seen.size()); }) >= 10;
                    },
                    [&] {
                      // Switched off after the read and before the write, so the page has valid
                      // values and it is the new box number alone that gets no answer.
                      network.Inspect([&] { return sim.faults.switchedOff = !c.answers; });
                      ::SetWindowText(::GetDlgItem(settings.EngineeringPage().m_hWnd, IDC_ENG_BOX), "8");
                      Click(::GetDlgItem(settings.EngineeringPage().m_hWnd, IDC_ENG_WRITE));
                    }},
                   {"written", [&] { return !settings.EngineeringPage().IsStepping(); },
                    [&] {
                      int code = 0, box = 0;
                      EXPECT_TRUE(settings.GetSheet()->GetDevice(&code, &box));
                      EXPECT_EQ(box, c.answers ? 8 : 2);
                      const std::vector<int> unwritten = settings.EngineeringPage().UnwrittenControls();
                      // Unconfirmed, the box number stays listed as unwritten, and the close
                      // question is based on that list.
                      EXPECT_EQ(std::count(unwritten.begin(), unwritten.end(), IDC_ENG_BOX), c.answers ? 0 : 1);
                      // The answer is queued first, because Cancel raises the question inside the
                      // SendMessage call below.
                      boxes.Answer({IDNO});
                      settings.GetSheet()->SendMessage(WM_COMMAND, IDCANCEL, 0);
                    }}});
    SetModalIdleHook([&](CWnd* d) {
      if (d == settings.GetSheet()) script.Tick(d);
    });
    settings.ShowSettings(kPanel, 2, CDim::kNetworkElectrical);
    SetModalIdleHook(nullptr);
    EXPECT_TRUE(script.Finished() && script.failed.empty()) << script.failed;
    // A panel that is switched off does not take the new number either, so device and project both
    // stay at box 2.
    EXPECT_EQ(network.Inspect([&] { return static_cast<int>(sim.Box()); }), c.answers ? 8 : 2);
    EXPECT_EQ(project.FindDevice(kPanel, 8), c.answers ? device : nullptr);
    EXPECT_EQ(project.FindDevice(kPanel, 2), c.answers ? nullptr : device);
    const std::vector<MessageBoxRequest> said = boxes.Shown();
    if (c.answers) {
      EXPECT_TRUE(said.empty());
    } else {
      // Told at the end of the write, then asked on Cancel: the box typed is still to be written.
      ASSERT_EQ(said.size(), 2u);
      EXPECT_STREQ(said[0].text, "Touch Panel Box 2 did not answer at box 8: the new box number was sent, but the "
                                 "device did not confirm it. The project keeps it at box 2.");
      EXPECT_STREQ(said[1].text, "Write the changes to Touch Panel Box 2?");
    }
  }
}

// Device replies whose announced length does not cover the bytes a field
// needs change nothing; whole ones set the identity as the text shows it.
TEST_F(DimSetupTest, EngineeringTakesOnlyRepliesThatHoldTheirValues) {
  net.AddDimmer(kPanel, 9, 0);
  // With this option off the sheet asks the device for nothing when it opens. What the page shows
  // then comes from the replies fed by hand.
  net.options.SetOptReqestDeviceSettings(false);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kPanel, 9);
  // Hands a packet straight to the settings object, as if it had arrived from the link. The page
  // has handled it when the call returns, so its texts can be checked at once.
  auto feed = [this](const Bytes& p) { dim.OnPacket(p.data()); };
  HWND page = nullptr;
  ASSERT_TRUE(Run(kPanel, 9, CDim::kDiagnostics,
                  {{"open", nullptr,
                    [&] {
                      dim.GetSheet()->SetActivePage(&dim.EngineeringPage());
                      // The window exists from here on, and the next step uses this handle.
                      page = dim.EngineeringPage().m_hWnd;
                    }},
                   {"replies", nullptr,
                    [&] {
                      // Without channel levels there is no start preset.
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, IDC_ENG_START_PRESET)));
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, IDC_ENG_START_PRESET_LABEL)));
                      // n = 3: bytes 14-15 are the checksums, so the version reply is short.
                      feed(Reply(3, kPanel, 9, {0x81, kPanel, 0, 9, 0, 0, 0, 1, 0, 3, 1, 0x24, 7, 0x1F}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_IDENTITY)), "");
                      // n = 2 (12 bytes): the build's bytes 12-13 are past the end.
                      feed(Reply(2, kPanel, 9, {0x81, kPanel, 0, 9, 0, 0, 0, 6, 6, 0, 0x30}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_IDENTITY)), "");
                      // Another device's reply.
                      feed(Reply(4, kPanel, 10, {0x81, kPanel, 0, 9, 0, 0, 0, 1, 0, 3, 1, 0x24, 7, 0x1F}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_IDENTITY)), "");
                      // The same body with n = 4, 20 bytes: its last value is in byte 15 and the
                      // checksums have moved to 18 and 19. Bytes 14 and 15 hold 7 and 31, shown as
                      // packet lengths 32 and 128. No build reply has come, so there is no build
                      // line.
                      feed(Reply(4, kPanel, 9, {0x81, kPanel, 0, 9, 0, 0, 0, 1, 0, 3, 1, 0x24, 7, 0x1F}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_IDENTITY)),
                                "FW Version  1.24\r\nPCB Links (HW id) 03\r\nMax receive packet length 32\r\n"
                                "Max transmit packet length 128");
                      // The version is kept as the 16-bit number from bytes 12 and 13; the dot
                      // belongs to the text.
                      EXPECT_EQ(dim.EngineeringPage().Identity().GetVersion(0), 0x0124);
                      // A parameter reply of n = 3 has no room for a 16-bit value at 16-17.
                      feed(Reply(3, kPanel, 9, {0x86, kPanel, 0, 9, 0, 0, 0, 2, 0, 9, 0, 0, 0, 0}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_MAX_CHANNEL)), "");
                      // With n = 4 the value's bytes 16 and 17 lie ahead of the checksums: 0 and 4
                      // give 4.
                      feed(Reply(4, kPanel, 9, {0x86, kPanel, 0, 9, 0, 0, 0, 2, 0, 9, 0, 0, 0, 0, 0, 4}));
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_MAX_CHANNEL)), "Max Channel 4");
                      // A range other than 0..0 is not the box's.
                      feed(Reply(4, kPanel, 9, {0x86, kPanel, 0, 9, 0, 0, 0, 2, 0, 13, 0, 1, 0, 1, 99}));
                      // The reply is for indexes 1 to 1, so its 99 is not taken and the start
                      // delay keeps its 0.
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_ENG_START_DELAY)), "0");
                    }},
                   Close()}))
      << failed;
  // Nothing was read on opening.
  EXPECT_EQ(net.CountReceived([](const Bytes& p) { return p.size() > 2 && (p[2] == 0x84 || p[2] == 0x80); }), 0);
}

TEST(DimEngIdentity, LinesOnlyForKnownValues) {
  CDeviceInfo info;
  EXPECT_EQ(CDimEng::IdentityText(info), "");
  info.SetBuild(12, 0);
  info.SetBootBuild(3, 0);
  // The text describes board 0, so a version stored for board 1 adds no line.
  info.SetVersion(0x1A05, 1);  // another board's
  EXPECT_EQ(CDimEng::IdentityText(info), "FW Build 12\r\nBootloader Build 3");
}

TEST(DimBatteryTestTime, HoursAndMinutes) {
  struct Case {
    const char* text;
    bool ok;
    int minutes;
  };
  // A time is carried in 16 bits. 1092 * 60 + 15 is 65535, the largest that fits, and one minute
  // more is refused. Minutes above 59, a sign, a missing colon and trailing letters are refused as
  // well.
  const Case cases[] = {{"1:30", true, 90}, {"0:00", true, 0}, {"0:30", true, 30}, {"1092:15", true, 65535},
                        {"1092:16", false, 0}, {"1:75", false, 0}, {"abc", false, 0}, {"-1:30", false, 0},
                        {"1:3x", false, 0}, {"130", false, 0}, {"", false, 0}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a parse that reports success without storing its
    // result fails the comparison.
    int minutes = -1;
    EXPECT_EQ(CDimBatteryTest::ParseTestTime(c.text, &minutes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(minutes, c.minutes) << c.text;
    }
  }
}

// The sensor assignments are read on opening, written and read back; the
// test is started with its id and time; results and progress show per channel.
TEST_F(DimSetupTest, BatteryTestAssignsSensorsStartsTestsAndShowsResults) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  for (int c = 1; c <= 12; ++c) {
    dimmer.Set(1, 19, c, static_cast<std::uint32_t>(c * 1000));
    // The high byte is the time in minutes, the low byte the test id. Channel 3 gets 60 minutes
    // and id 3, channel 12 gets 240 minutes and id 12. Progress on the next line gives channel 1
    // 254 minutes and id 101.
    dimmer.SetStatus(14, 1, c, static_cast<std::uint32_t>((c * 20) << 8 | c));       // results
    dimmer.SetStatus(14, 0, c, static_cast<std::uint32_t>((255 - c) << 8 | (100 + c)));  // progress
  }
  // Another parameter of channel 4, checked at the end to show that writing sensors does not touch
  // it.
  dimmer.Set(1, 0, 4, 77);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  // The rows' control ids run on from the first, so channel c is at first + c - 1.
  auto sensor = [&](int c) { return Text(Bat(IDC_BAT_SENSOR_FIRST + c - 1)); };
  auto stored = [&] {
    return net.Inspect([&] {
      std::vector<int> out;
      for (int c = 1; c <= 12; ++c) out.push_back(static_cast<int>(dimmer.Get(1, 19, c)));
      return out;
    });
  };
  // Compares all twelve rows with the expected numbers, and is used to wait for a read to be
  // complete.
  auto shows = [&](const std::vector<int>& values) {
    for (int c = 1; c <= 12; ++c)
      if (sensor(c) != std::to_string(values[static_cast<size_t>(c - 1)])) return false;
    return true;
  };
  std::vector<int> expected;
  for (int c = 1; c <= 12; ++c) expected.push_back(c * 1000);
  int writes = 0;
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.BatteryTestPage()); }},
                   {"read", [&] { return shows(expected) && !dim.BatteryTestPage()->IsStepping(); },
                    [&] {
                      EXPECT_EQ(Text(Bat(IDC_BAT_TEST_TIME)), "0:30");
                      EXPECT_EQ(Text(Bat(IDC_BAT_TEST_ID)), "2");
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_TIME_FIRST)), "0:00");
                      // The sensor column starts ticked and cannot be unticked, whereas the result
                      // time column starts unticked.
                      EXPECT_TRUE(Checked(Bat(IDC_BAT_SELECT_SENSOR)));
                      EXPECT_FALSE(::IsWindowEnabled(Bat(IDC_BAT_SELECT_SENSOR)));
                      EXPECT_FALSE(Checked(Bat(IDC_BAT_SELECT_RESULT_TIME)));
                      for (int id : {IDC_BAT_REQUEST_SELECTED, IDC_BAT_REQUEST_ALL, IDC_BAT_WRITE_SELECTED,
                                     IDC_BAT_WRITE_ALL})
                        EXPECT_TRUE(::IsWindowEnabled(Bat(id))) << id;
                      // There is nothing to cancel once the read has finished.
                      EXPECT_FALSE(::IsWindowEnabled(Bat(IDC_BAT_CANCEL)));
                      ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + 1), "65535");
                      ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + 11), "0");
                      // The two ends of the 16-bit range, 65535 and 0, are both sensor numbers the
                      // page must accept.
                      expected[1] = 65535;
                      expected[11] = 0;
                      Click(Bat(IDC_BAT_WRITE_ALL));
                    }},
                   {"written", [&] { return stored() == expected; },
                    [&] {
                      // Taken after the full write has arrived. The "one written" step compares
                      // with it, so a write sent by either refused attempt would show.
                      writes = net.Inspect([&] { return dimmer.writesTaken; });
                      // A row that does not read, or does not fit 16 bits, stops the whole write.
                      boxes.Clear();
                      ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + 2), "abc");
                      Click(Bat(IDC_BAT_WRITE_ALL));
                      ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + 2), "65536");
                      Click(Bat(IDC_BAT_WRITE_ALL));
                      // One message for each of the two refused clicks. The last is about 65536,
                      // the first value that does not fit.
                      ASSERT_EQ(boxes.Count(), 2u);
                      EXPECT_EQ(boxes.Last().text, CString("Battery Test: the Sensor Assign of channel 3 \"65536\" is "
                                                           "not a number it can take (0 to 65535). Nothing was "
                                                           "written."));
                      // The selected channel alone.
                      ::SetWindowText(Bat(IDC_BAT_SELECTED), "5");
                      ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + 4), "4242");
                      Click(Bat(IDC_BAT_WRITE_SELECTED));
                      // Row 4 is channel 5, the one selected above. The text "65536" is still in
                      // channel 3's row and must not stop or join this write.
                      expected[4] = 4242;
                    }},
                   {"one written", [&] { return stored() == expected; },
                    [&] {
                      // Exactly one more write than before: the selected channel was sent by
                      // itself, and nothing came from the refused attempts.
                      EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), writes + 1);
                      // All rows are emptied, so the read that follows has to fill each of them.
                      for (int c = 1; c <= 12; ++c) ::SetWindowText(Bat(IDC_BAT_SENSOR_FIRST + c - 1), "");
                      Click(Bat(IDC_BAT_REQUEST_ALL));
                    }},
                   {"read again", [&] { return shows(expected); },
                    [&] {
                      ::SetWindowText(Bat(IDC_BAT_TEST_TIME), "1:30");
                      ::SetWindowText(Bat(IDC_BAT_TEST_ID), "7");
                      // The one start with a good time: 1:30 is 90 minutes. The three bad times
                      // after it raise a message each and must start nothing.
                      Click(Bat(IDC_BAT_INITIATE));
                      for (const char* bad : {"1:75", "abc", "-1:30"}) {
                        ::SetWindowText(Bat(IDC_BAT_TEST_TIME), bad);
                        Click(Bat(IDC_BAT_INITIATE));
                      }
                      Click(Bat(IDC_BAT_REQUEST_RESULTS));
                      Click(Bat(IDC_BAT_REQUEST_PROGRESS));
                    }},
                   {"results",
                    [&] {
                      // Waits for channel 12 in both columns, as results and progress come as
                      // separate answers.
                      return Text(Bat(IDC_BAT_RESULT_TIME_FIRST + 11)) == "4:00" &&
                             Text(Bat(IDC_BAT_PROGRESS_ID_FIRST + 11)) == "112";
                    },
                    [&] {
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_TIME_FIRST + 2)), "1:00");
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_ID_FIRST + 2)), "3");
                      // 255 - 1 = 254 minutes, which is 4 hours and 14 minutes.
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_TIME_FIRST)), "4:14");
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_ID_FIRST)), "101");
                    }},
                   Close()}))
      << failed;
  net.Inspect([&] {
    EXPECT_EQ(dimmer.Get(1, 0, 4), 77u);  // other channel parameters are as they were
    return 0;
  });
  const auto tests = net.Inspect([&] { return dimmer.tests; });
  // A single test reached the device although the start button was clicked four times.
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].command, 0);
  EXPECT_EQ(tests[0].first, 7);
  EXPECT_EQ(tests[0].second, 90);
  ASSERT_EQ(boxes.Count(), 5u);  // the two refused sensors, then the three times
  EXPECT_EQ(std::string(boxes.Last().text.GetString()), "Error in time string\r\nShould be hours:minutes");
}

// A result reply as the page's own bytes: 5A 03 01 07 for channels 1..2;
// a range that runs past the packet or the rows shows what fits.
TEST_F(DimSetupTest, BatteryResultsShowTimeAndIdPerChannel) {
  net.AddDimmer(kDimmer, kBox, 12);
  // Without this the page would read from the device on opening, and those answers would mix with
  // the replies made up here.
  net.options.SetOptReqestDeviceSettings(false);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.BatteryTestPage()); }},
                   {"replies", nullptr,
                    [&] {
                      // Byte 11 is 1 for results and 0 for progress, bytes 12 to 15 are the first
                      // and last channel, and a time and an id per channel start at byte 16. 0x5A
                      // is 90 minutes, shown as 1:30.
                      Bytes p = Reply(5, kDimmer, kBox, {0x83, kDimmer, 0, 3, 0, 0, 0, 0, 14, 1, 0, 1, 0, 2,
                                                         0x5A, 3, 1, 7});
                      dim.OnPacket(p.data());
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_TIME_FIRST)), "1:30");
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_ID_FIRST)), "3");
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_TIME_FIRST + 1)), "0:01");
                      EXPECT_EQ(Text(Bat(IDC_BAT_RESULT_ID_FIRST + 1)), "7");
                      // Channels 1..40 claimed in a 20-byte packet: only channel 1 fits.
                      p = Reply(4, kDimmer, kBox, {0x83, kDimmer, 0, 3, 0, 0, 0, 0, 14, 0, 0, 1, 0, 40, 0x3C, 9});
                      dim.OnPacket(p.data());
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_TIME_FIRST)), "1:00");
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_ID_FIRST)), "9");
                      // The reply claims channel 2 too, but bytes 18 and 19 of a 20-byte packet
                      // are the checksums, so its row keeps 0:00.
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_TIME_FIRST + 1)), "0:00");
                      // Channel 0 is no channel.
                      p = Reply(5, kDimmer, kBox, {0x83, kDimmer, 0, 3, 0, 0, 0, 0, 14, 0, 0, 0, 0, 1, 0x10, 1,
                                                   0x20, 2});
                      dim.OnPacket(p.data());
                      // The range is 0 to 1, so the first pair belongs to channel 0 and is passed
                      // over. The second, 0x20 = 32 minutes and id 2, goes to channel 1's row.
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_TIME_FIRST)), "0:32");
                      EXPECT_EQ(Text(Bat(IDC_BAT_PROGRESS_ID_FIRST)), "2");
                    }},
                   Close()}))
      << failed;
}

// The tab captions of the sensor and button devices' sheets.
TEST_F(DimSetupTest, SensorDevicesGetTheirPages) {
  // No device is simulated: the choice of pages depends on the device code and the kind of sheet,
  // not on any answer.
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 165, 1);
  dim_test::AddProjectDevice(doc, 192, 2);
  dim_test::AddProjectDevice(doc, 172, 3);
  struct Case {
    int code, box, kind;
    std::vector<std::string> tabs;
  };
  // Code 165 appears twice because the kind changes its pages: the settings sheet has "PE", the
  // network one "PEIR Enable" instead.
  const Case cases[] = {
      {165, 1, CDim::kSettings, {"PE", "PE Engineering", "Engineering"}},
      {192, 2, CDim::kSettings, {"Motion", "Buttons", "Engineering"}},
      {165, 1, CDim::kNetworkElectrical, {"Engineering", "PE Engineering", "PEIR Enable"}},
      {172, 3, CDim::kSettings, {"Engineering"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> tabs;
    ASSERT_TRUE(Run(c.code, c.box, c.kind,
                    {{"tabs", nullptr,
                      [&] {
                        CDimSetSh* sheet = dim.GetSheet();
                        for (int i = 0; i < sheet->GetPageCount(); ++i)
                          tabs.emplace_back(sheet->GetPage(i)->GetCaption().GetString());
                      }},
                     Close(IDCANCEL)}))
        << failed;
    EXPECT_EQ(tabs, c.tabs) << c.code << " kind " << c.kind;
  }
}

// Each table page against a simulated device: what it reads is what "Write
// Data" would send back, byte for byte; every control changed and written
// lands in the device's bytes at its place; a new read shows the device's
// new bytes. What a table page shows after a read or its own write is no
// change for the sheet's close question; a control changed since is.
TEST_F(DimSetupTest, TablePagesReadWriteAndReadBackExactly) {
  struct Case {
    const char* name;
    int code;
    const DimTablePage* layout;
    int instance;
  };
  // The last number is the instance the page reads and writes. The PE engineering page uses 0, the
  // others 1.
  const Case cases[] = {
      {"motion", 192, &kDimMotionPage, 1},
      {"buttons", 192, &kDimButtonPage, 1},
      {"PE functions", 165, &kDimPEFunctionPage, 1},
      {"PE engineering", 165, &kDimPEEngineeringPage, 0},
  };
  auto& motionSensor = net.AddDimmer(192, 2, 0);
  auto& peSensor = net.AddDimmer(165, 1, 0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 192, 2);
  dim_test::AddProjectDevice(doc, 165, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    varnetsim::SimDimmer& device = c.code == 192 ? motionSensor : peSensor;
    const DimControlTable& table = *c.layout->table;
    // Bytes every control can show as they are: combo values among their
    // items (or kept as an item of their own), check boxes 0 or 1.
    auto block = [&](int seed) {
      // Makes a block that differs in each place, so bytes put in the wrong position show. With
      // seed 1, the first byte of row 0 is 31 and its second 44. The checked access throws if a
      // table row reaches past the page's data.
      Bytes b(static_cast<size_t>(c.layout->dataBytes), 0);
      for (int r = 0; r < table.count; ++r) {
        const DimControlEntry& row = table.rows[r];
        for (int i = 0; i < row.count; ++i) b.at(static_cast<size_t>(row.position) + static_cast<size_t>(i)) =
              static_cast<std::uint8_t>(seed * 31 + r * 7 + i * 13);
        // The high bytes of a combo are cleared and the last byte gets a number from 0 to 11, so
        // the whole value stays small.
        if (row.kind == kDimControlCombo) {
          for (int i = 0; i < row.count - 1; ++i) b.at(static_cast<size_t>(row.position) + static_cast<size_t>(i)) = 0;
          b[static_cast<size_t>(row.position + row.count - 1)] = static_cast<std::uint8_t>((seed + r) % 12);
        }
        if (row.kind == kDimControlCheck) b[static_cast<size_t>(row.position)] = static_cast<std::uint8_t>((seed + r) % 2);
      }
      return b;
    };
    const Bytes first = block(1);
    net.Inspect([&] {
      device.SetBlock(c.layout->entity, c.layout->parameter, c.instance, first);
      // Instance 2 is filled with 0x55. After the run it must still read so, which shows that the
      // write named its own instance.
      device.SetBlock(c.layout->entity, c.layout->parameter, 2, Bytes(first.size(), 0x55));  // another instance
      return 0;
    });
    CDimParameterPage* page = nullptr;
    // What the page would send if "Write Data" were clicked now. When a control cannot be read the
    // result is empty, which equals no block, so a wait on it simply goes on.
    auto gathered = [&] {
      std::array<BYTE, 128> data{};
      EntityParameterRecord record;
      record.data = data.data();
      if (!page->GatherParameter(&record)) return Bytes();
      EXPECT_EQ(record.entity, c.layout->entity);
      EXPECT_EQ(record.firstIndex, c.instance);
      return Bytes(data.begin(), data.begin() + record.dataLength);
    };
    auto stored = [&] { return net.Inspect([&] { return device.Block(c.layout->entity, c.layout->parameter, c.instance); }); };
    HWND hwnd = nullptr;
    auto item = [&](int id) { return ::GetDlgItem(hwnd, id); };
    Bytes expected;
    // A third pattern, which the page has neither read nor written. It can reach the controls only
    // by a new request.
    const Bytes third = block(5);
    const bool ran = Run(c.code, c.code == 192 ? 2 : 1, CDim::kSettings,
        {{"open", nullptr,
          [&] {
            // One page object serves two layouts: MotionPage shows the motion table for code 192
            // and the PE functions for code 165. The casts give the three page types a common one.
            page = c.layout == &kDimButtonPage ? static_cast<CDimParameterPage*>(dim.ButtonsPage())
                   : c.layout == &kDimPEEngineeringPage ? static_cast<CDimParameterPage*>(dim.PEEngineeringPage())
                                                         : static_cast<CDimParameterPage*>(dim.MotionPage());
            dim.GetSheet()->SetActivePage(page);
            hwnd = page->m_hWnd;
          }},
         {"read", [&] { return gathered() == first && !page->IsStepping(); },
          [&] {
            // The list must have rows as well, since bytes that match say nothing about what the
            // list shows.
            EXPECT_GT(page->List().GetItemCount(), 0);
            // Read and left alone: nothing for the sheet's close question.
            EXPECT_TRUE(page->UnwrittenControls().empty());
            // Every control changed: spins to a value of their width, combos to their last item, boxes flipped.
            expected = first;
            for (int r = 0; r < table.count; ++r) {
              const DimControlEntry& row = table.rows[r];
              unsigned value = 0;
              if (row.kind == kDimControlSpin) {
                // The largest value the field's bytes hold, less the row number: row 3 with one
                // byte gets 252. Neighbouring fields of the same width thus get different values,
                // and a swap would show.
                const unsigned top = row.count == 1 ? 0xFF : row.count == 2 ? 0xFFFF : 0xFFFFFF;
                value = (top - static_cast<unsigned>(r)) & top;
                ::SetWindowText(item(row.id + kDimTableBuddyOffset), std::to_string(value).c_str());
              } else if (row.kind == kDimControlCombo) {
                const auto count = ::SendMessage(item(row.id), CB_GETCOUNT, 0, 0);
                ::SendMessage(item(row.id), CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
                // The item's data is the value that goes to the device. It need not equal the
                // item's position in the list.
                value = static_cast<unsigned>(::SendMessage(item(row.id), CB_GETITEMDATA, static_cast<WPARAM>(count - 1), 0));
              } else {
                value = Checked(item(row.id)) ? 0 : 1;
                Check(item(row.id), value != 0);
              }
              // The high byte goes first. In a three-byte field the shifts are 16, 8 and 0, so
              // 0x011170 becomes 01 11 70.
              for (int i = 0; i < row.count; ++i)
                expected.at(static_cast<size_t>(row.position) + static_cast<size_t>(i)) =
                    static_cast<std::uint8_t>(value >> (8 * (row.count - 1 - i)));
            }
            // Changed and not written: the close question would name the page.
            EXPECT_FALSE(page->UnwrittenControls().empty());
            Click(item(IDC_MOT_WRITE));
            // The page counts the values as written once it has sent them; the device's copy is
            // checked in the next step.
            EXPECT_TRUE(page->UnwrittenControls().empty());
          }},
         {"written", [&] { return stored() == expected; },
          [&] {
            net.Inspect([&] {
              // The device's bytes are changed without the page knowing, so what it shows after
              // the request must have come from a new read.
              device.SetBlock(c.layout->entity, c.layout->parameter, c.instance, third);
              return 0;
            });
            Click(item(IDC_MOT_REQUEST));
          }},
         {"read again", [&] { return gathered() == third; },
          [&] { EXPECT_TRUE(page->UnwrittenControls().empty()); }},
         Close()});
    EXPECT_TRUE(ran) << failed;
    EXPECT_EQ(net.Inspect([&] { return device.Block(c.layout->entity, c.layout->parameter, 2); }), Bytes(first.size(), 0x55));
    // The page read the parameter once on opening and once on "Request Data".
    const int requests = net.CountReceived([&](const Bytes& p) {
      return p.size() >= 16 && p[2] == 0x84 && p[6] == c.code && p[9] == c.layout->entity &&
             p[10] == c.layout->parameter;
    });
    // A third request would mean that the page also reads by itself, for instance after a write.
    EXPECT_EQ(requests, 2);
  }
}

// "Fade" 70000 goes as 01 11 70; a value its bytes cannot hold sends
// nothing; the inverted areas count down; the motion page leaves a buttons
// reply to the buttons page; one request on opening, the timer gone by the
// third step.
TEST_F(DimSetupTest, TablePagesPackByTheTableAndTakeOnlyTheirReplies) {
  auto& device = net.AddDimmer(192, 2, 0);
  auto& pe = net.AddDimmer(165, 1, 0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 192, 2);
  dim_test::AddProjectDevice(doc, 165, 1);
  HWND motion = nullptr, buttons = nullptr;
  // Entity 5 is the motion data, while the buttons page uses entity 7, so requests of the two
  // pages are not mixed up.
  auto motionRequests = [&] {
    return net.CountReceived([](const Bytes& p) { return p.size() >= 16 && p[2] == 0x84 && p[9] == 5; });
  };
  ASSERT_TRUE(Run(192, 2, CDim::kSettings,
                  {{"open", nullptr,
                    [&] {
                      // Each page is made active once so that it has a window and reads its data.
                      // The motion page comes last and stays in front.
                      motion = dim.MotionPage()->m_hWnd;
                      dim.GetSheet()->SetActivePage(dim.ButtonsPage());
                      buttons = dim.ButtonsPage()->m_hWnd;
                      dim.GetSheet()->SetActivePage(dim.MotionPage());
                    }},
                   {"opened", [&] { return !dim.MotionPage()->IsStepping() && !dim.ButtonsPage()->IsStepping(); },
                    [&] {
                      // Opening the page and returning to it later made one request, not two.
                      EXPECT_EQ(motionRequests(), 1);
                      ::SetWindowText(::GetDlgItem(motion, 1185 + kDimTableBuddyOffset), "70000");
                      Click(::GetDlgItem(motion, IDC_MOT_WRITE));
                    }},
                   {"fade", [&] {
                      // "Fade" has three bytes at 12 to 14, high byte first: 70000 is 0x011170.
                      const Bytes b = net.Inspect([&] { return device.Block(5, 1, 1); });
                      return b[12] == 0x01 && b[13] == 0x11 && b[14] == 0x70;
                    },
                    [&] {
                      const int writes = net.Inspect([&] { return device.writesTaken; });
                      // 300 does not fit "Delay"'s byte: nothing is written.
                      ::SetWindowText(::GetDlgItem(motion, 1188 + kDimTableBuddyOffset), "300");
                      Click(::GetDlgItem(motion, IDC_MOT_WRITE));
                      ::SetWindowText(::GetDlgItem(motion, 1188 + kDimTableBuddyOffset), "abc");
                      Click(::GetDlgItem(motion, IDC_MOT_WRITE));
                      std::array<BYTE, 128> data{};
                      EntityParameterRecord record;
                      record.data = data.data();
                      // Gathering fails for text that is no number, and the write count below
                      // shows that neither click sent anything.
                      EXPECT_FALSE(dim.MotionPage()->GatherParameter(&record));
                      EXPECT_EQ(net.Inspect([&] { return device.writesTaken; }), writes);
                      // A buttons reply: area 0x0102 for button 1.
                      Bytes p = Reply(9, 192, 2, {0x86, 192, 0, 2, 0, 0, 0, 2, 7, 1, 0, 1, 0, 1, 1, 2});
                      ::SetWindowText(::GetDlgItem(motion, 1072 + kDimTableBuddyOffset), "5");
                      dim.OnPacket(p.data());
                      EXPECT_EQ(Text(::GetDlgItem(motion, 1072 + kDimTableBuddyOffset)), "5");
                      // 0x0102 is 258. The motion page has been given the same packet, and its
                      // field keeps the 5 typed before, because the entity is 7.
                      EXPECT_EQ(Text(::GetDlgItem(buttons, 1210 + kDimTableBuddyOffset)), "258");
                      // A reply claiming more than its packet holds fills only what it holds.
                      p = Reply(4, 192, 2, {0x86, 192, 0, 2, 0, 0, 0, 2, 5, 1, 0, 1, 0, 1, 0x12, 0x34});
                      dim.OnPacket(p.data());
                      // Bytes 16 and 17 of the 20-byte packet give 0x1234, which is 4660. The
                      // field after it lies beyond the data and shows 0.
                      EXPECT_EQ(Text(::GetDlgItem(motion, 1072 + kDimTableBuddyOffset)), "4660");
                      EXPECT_EQ(Text(::GetDlgItem(motion, 1174 + kDimTableBuddyOffset)), "0");
                    }},
                   Close()}))
      << failed;
  EXPECT_EQ(motionRequests(), 1);
  ASSERT_TRUE(Run(165, 1, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.PEEngineeringPage()); }},
                   {"inverted", [&] { return !dim.PEEngineeringPage()->IsStepping(); },
                    [&] {
                      HWND page = dim.PEEngineeringPage()->m_hWnd;
                      // These two areas are measured the other way round: the Up key takes 100 to
                      // 99. Control 1210 further down is an ordinary one and goes to 101.
                      for (int id : {1213, 1214}) {
                        HWND edit = ::GetDlgItem(page, id + kDimTableBuddyOffset);
                        ::SetWindowText(edit, "100");
                        ::SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
                        EXPECT_EQ(Text(edit), "99") << id;
                      }
                      HWND edit = ::GetDlgItem(page, 1210 + kDimTableBuddyOffset);
                      ::SetWindowText(edit, "100");
                      ::SendMessage(edit, WM_KEYDOWN, VK_UP, 0);
                      EXPECT_EQ(Text(edit), "101");
                      // "Motion Sensitivity" and "Motion Window" hold a byte each.
                      int low = -1, high = -1;
                      ::SendMessage(::GetDlgItem(page, 1217), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                                    reinterpret_cast<LPARAM>(&high));
                      EXPECT_EQ(high, 255);
                      Click(::GetDlgItem(page, IDC_MOT_WRITE));
                    }},
                   {"written", [&] { return net.Inspect([&] { return pe.writesTaken; }) == 1; },
                    [&] {
                      const Bytes b = net.Inspect([&] { return pe.Block(0, 5, 0); });
                      EXPECT_EQ(b.size(), 25u);
                      // The inverted field is stored as shown: 99 in bytes 4 and 5, high byte
                      // first. The inversion concerns the keys and not the number sent.
                      EXPECT_EQ(b[4], 0);
                      EXPECT_EQ(b[5], 99);
                      EXPECT_EQ(b[1], 101);
                    }},
                   Close()}))
      << failed;
}

// Write Motion with presets 1 and 3: suspend with mask FA, then resume with
// 05, to the area with join 255; panic, unpanic, panels locked and unlocked.
// The lines of text a push button shows: bands of rows inked in the
// button's text colour, inside its edges and focus rectangle, each taller
// than an access key's underline.
int TextLines(HWND button) {
  ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client{};
  ::GetClientRect(button, &client);
  HDC dc = ::GetDC(button);
  int lines = 0;
  int band = 0;
  // The loop includes one row past the area it examines. There the inner loop does not run, the
  // row counts as blank, and a band that reaches the bottom is still closed and counted.
  for (int y = 4; y <= client.bottom - 4; ++y) {
    bool row = false;
    for (int x = 5; y < client.bottom - 4 && x < client.right - 5 && !row; ++x)
      row = ::GetPixel(dc, x, y) == ::GetSysColor(COLOR_BTNTEXT);
    if (row) {
      ++band;
      continue;
    }
    // A band of one or two rows is taken for an underline. Taller ones are lines of text.
    if (band > 2) ++lines;
    band = 0;
  }
  ::ReleaseDC(button, dc);
  return lines;
}

TEST_F(DimSetupTest, PEIRPageSendsItsAreaMessages) {
  net.AddDimmer(165, 1, 0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 165, 1);
  // The page is looked up at each click, since its window is there only while the sheet is up.
  auto click = [&](int id) { Click(::GetDlgItem(dim.PEIREnablePage()->m_hWnd, id)); };
  ASSERT_TRUE(Run(165, 1, CDim::kNetworkElectrical,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.PEIREnablePage()); }},
                   {"send", nullptr,
                    [&] {
                      HWND page = dim.PEIREnablePage()->m_hWnd;
                      // Each Write button reads "Write" over what it writes.
                      EXPECT_EQ(TextLines(::GetDlgItem(page, IDC_PIR_WRITE_MOTION)), 2);
                      EXPECT_EQ(TextLines(::GetDlgItem(page, IDC_PIR_WRITE_PE)), 2);
                      // The area starts at 1. The test uses 500, which needs both area bytes:
                      // 0x01F4.
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_PIR_AREA)), "1");
                      ::SetWindowText(::GetDlgItem(page, IDC_PIR_AREA), "500");
                      Check(::GetDlgItem(page, IDC_PIR_MOTION_FIRST), true);
                      // The boxes' ids are two apart, so +4 is the third preset, bit 2 of the
                      // mask. With the first box that makes 0x05. The PE box at +14 is the eighth,
                      // 0x80.
                      Check(::GetDlgItem(page, IDC_PIR_MOTION_FIRST + 4), true);
                      Check(::GetDlgItem(page, IDC_PIR_PE_FIRST + 14), true);
                      // Ticked and not sent: the close question would name the page; each
                      // Write sends its own row only.
                      EXPECT_EQ(dim.PEIREnablePage()->UnwrittenControls().size(), 3u);
                      click(IDC_PIR_WRITE_MOTION);
                      // Sending the motion row settles its two boxes and leaves the PE box open.
                      EXPECT_EQ(dim.PEIREnablePage()->UnwrittenControls(), std::vector<int>{IDC_PIR_PE_FIRST + 14});
                      click(IDC_PIR_WRITE_PE);
                      EXPECT_TRUE(dim.PEIREnablePage()->UnwrittenControls().empty());
                      click(IDC_PIR_PANIC);
                      click(IDC_PIR_UNPANIC);
                      click(IDC_PIR_PANEL_ENABLE);
                      click(IDC_PIR_PANEL_DISABLE);
                    }},
                   {"sent", [&] {
                      // Two messages for each Write button and one for each of the four buttons
                      // after them.
                      return net.CountReceived([](const Bytes& p) { return p.size() > 9 && (p[2] == 0x51 || p[2] == 0x54); }) == 8;
                    },
                    nullptr},
                   Close()}))
      << failed;
  // Each packet is reduced to its opcode, the 16-bit area, the join, the command byte, the mask
  // byte and the 16-bit value in bytes 12 and 13.
  std::vector<std::vector<int>> sent;
  for (const Bytes& p : net.bus.Received())
    if (p.size() > 13 && (p[2] == 0x51 || p[2] == 0x54))
      sent.push_back({p[2], (p[6] << 8) | p[7], p[8], p[9], p[11], (p[12] << 8) | p[13]});
  // In the order of the clicks. Each Write sends a pair of masks that are complements of each
  // other: FA with 05, and 7F with 80.
  const std::vector<std::vector<int>> expected = {
      {0x51, 500, 255, 0, 0xFA, 0}, {0x51, 500, 255, 1, 0x05, 0}, {0x51, 500, 255, 2, 0x7F, 0},
      {0x51, 500, 255, 3, 0x80, 0}, {0x54, 500, 255, 2, 0, 100},  {0x54, 500, 255, 3, 0, 100},
      {0x54, 500, 255, 1, 0, 0},    {0x54, 500, 255, 0, 0, 0},
  };
  EXPECT_EQ(sent, expected);
}

// An IR device's image as a factory-set device holds it.
std::vector<BYTE> IRImage(size_t length = 256) {
  std::vector<BYTE> image(length);
  // Fills the image with changing values, cut to a byte, so that a byte the page moves or
  // overwrites by mistake shows in a comparison. The length has to be above 153, the last byte set
  // below.
  for (size_t i = 0; i < length; ++i) image[i] = static_cast<BYTE>(i * 7 + 3);
  image[53] = 0x00;
  // Bytes 53 and 54 are the data vector. The page accepts 0080 and refuses 0081, as a test below
  // shows.
  image[54] = 0x80;
  image[6] = 0xF3;                      // beep off, other bits set
  image[144] = 0xF2;                    // green, other bits set
  image[146] = 0x02, image[147] = 0x00;  // vector 0 0200
  image[148] = 0x07, image[149] = 0x00;  // vector 1 0700
  image[150] = 0x01, image[151] = 0x2C;  // end time 300
  image[152] = 2;                       // sync to the configured time
  image[153] = 5;                       // the application's acquisition time-out
  return image;
}

// The IR page loads the image's settings, refuses bad vectors with the
// page's words, and an update changes only the settings' bytes.
TEST_F(DimSetupTest, IRPropertiesEditOnlyTheirBytesOfTheImage) {
  ASSERT_TRUE(net.Open());
  // The same time-out as byte 153 of the image, so opening the page changes nothing and raises no
  // message.
  net.options.m_nLearnAcqTimeout = 5;
  const std::vector<BYTE> original = IRImage();
  CDeviceData* device = dim_test::AddProjectDevice(doc, 172, 3, original);
  ASSERT_NE(device, nullptr);
  // Copies the image as it is now. The pointer is fetched anew each time, so an update that
  // replaces the data does not leave an old one in use.
  auto image = [&] {
    const BYTE* data = nullptr;
    const DWORD length = device->FindEepromFile(0)->GetData(&data);
    return std::vector<BYTE>(data, data + length);
  };
  HWND page = nullptr;
  auto item = [&](int id) { return ::GetDlgItem(page, id); };
  struct Refusal {
    const char* vector0;
    const char* vector1;
    const char* message;
  };
  // One row for each limit. 0400 - 0100 is 0300 hex, less than the 0400 needed; 00A0 is below
  // 00AA; 7C00 is past 7BFF. The order is refused when the vectors are reversed and also when they
  // are equal.
  const Refusal refusals[] = {
      {"0100", "0400", "Need to allow for least 0400 hex bytes between IR buffers.\r\nEEPROM file has not been updated."},
      {"00A0", "0500", "Buffer vectors must be bigger than 00AA hex.\r\nEEPROM file has not been updated."},
      {"0100", "7C00", "Buffer address 1 must be before 7BFF hex.\r\nEEPROM file has not been updated."},
      {"0600", "0500", "Buffer address 1 must be after Buffer address 0.\r\nEEPROM file has not been updated."},
      {"0500", "0500", "Buffer address 1 must be after Buffer address 0.\r\nEEPROM file has not been updated."},
      // Text that is no hex number is refused by name, not read as another address (01Z0 as 0100).
      {"zz", "0500",
       "IR Properties: the IR Buffer 0 Vector (hex) \"zz\" is not a hex number it can take (0000 to FFFF). The "
       "EEPROM file has not been updated."},
      {"0100", "05 0",
       "IR Properties: the IR Buffer 1 Vector (hex) \"05 0\" is not a hex number it can take (0000 to FFFF). The "
       "EEPROM file has not been updated."},
      {"01Z0", "0500",
       "IR Properties: the IR Buffer 0 Vector (hex) \"01Z0\" is not a hex number it can take (0000 to FFFF). The "
       "EEPROM file has not been updated."},
  };
  ASSERT_TRUE(Run(172, 3, CDim::kNetworkElectrical,
                  {{"open", nullptr,
                    [&] {
                      dim.GetSheet()->SetActivePage(dim.IRPropertiesPage());
                      page = dim.IRPropertiesPage()->m_hWnd;
                    }},
                   {"loaded", nullptr,
                    [&] {
                      EXPECT_TRUE(dim.IRPropertiesPage()->IsLoaded());
                      EXPECT_EQ(boxes.Count(), 0u);
                      EXPECT_EQ(Text(item(IDC_IRE_VECTOR0)), "0200");
                      EXPECT_EQ(Text(item(IDC_IRE_VECTOR1)), "0700");
                      EXPECT_EQ(Text(item(IDC_IRE_SYNC_MODE)), "Sync. to Configured Time");
                      EXPECT_EQ(Text(item(IDC_IRE_LED_COLOUR)), "Green");
                      EXPECT_EQ(Text(item(IDC_IRE_END_TIME)), "300");
                      EXPECT_EQ(Text(item(IDC_IRE_ACQ_TIMEOUT)), "5");
                      EXPECT_FALSE(Checked(item(IDC_IRE_BEEP)));
                      for (const Refusal& r : refusals) {
                        ::SetWindowText(item(IDC_IRE_VECTOR0), r.vector0);
                        ::SetWindowText(item(IDC_IRE_VECTOR1), r.vector1);
                        const size_t before = boxes.Count();
                        Click(item(IDC_IRE_UPDATE));
                        // One message per refused update: the page stops at the first rule that is
                        // broken.
                        ASSERT_EQ(boxes.Count(), before + 1) << r.vector0 << " " << r.vector1;
                        EXPECT_EQ(std::string(boxes.Last().text.GetString()), r.message);
                        // A text that cannot be read comes with the exclamation icon, a vector
                        // that breaks a rule with the error icon. The messages are told apart by
                        // their opening words.
                        EXPECT_EQ(boxes.Last().type & MB_ICONMASK,
                                  std::string(r.message).rfind("IR Properties: ", 0) == 0 ? MB_ICONEXCLAMATION
                                                                                           : MB_ICONERROR);
                        EXPECT_EQ(image(), original) << r.vector0 << " " << r.vector1;
                        // Refused: still typed, not stored, for the close question.
                        EXPECT_FALSE(dim.IRPropertiesPage()->UnwrittenControls().empty());
                      }
                      // 0100 and 0500 go in, with everything else the page shows.
                      ::SetWindowText(item(IDC_IRE_VECTOR0), "0100");
                      ::SetWindowText(item(IDC_IRE_VECTOR1), "0500");
                      ::SendMessage(item(IDC_IRE_SYNC_MODE), CB_SETCURSEL, 3, 0);
                      ::SendMessage(item(IDC_IRE_LED_COLOUR), CB_SETCURSEL, 0, 0);
                      ::SetWindowText(item(IDC_IRE_END_TIME), "65535");
                      Check(item(IDC_IRE_BEEP), true);
                      const size_t before = boxes.Count();
                      Click(item(IDC_IRE_UPDATE));
                      EXPECT_EQ(boxes.Count(), before);
                      std::vector<BYTE> expected = original;
                      // Beep sets bit 2 and leaves the others: F3 becomes F7.
                      expected[6] = 0xF7;
                      // The colour is held in the low bits and the upper ones stay: F2 for green
                      // becomes F1 for amber, the first item of the list.
                      expected[144] = 0xF1;
                      expected[146] = 0x01, expected[147] = 0x00;
                      expected[148] = 0x05, expected[149] = 0x00;
                      // 65535, the largest end time two bytes can hold.
                      expected[150] = 0xFF, expected[151] = 0xFF;
                      expected[152] = 3;
                      EXPECT_EQ(image(), expected);
                      EXPECT_TRUE(dim.IRPropertiesPage()->UnwrittenControls().empty());
                      // Defaults show, and are not stored until the next update.
                      Click(item(IDC_IRE_DEFAULTS));
                      EXPECT_EQ(Text(item(IDC_IRE_VECTOR1)), "0500");
                      EXPECT_EQ(Text(item(IDC_IRE_SYNC_MODE)), "Immediate");
                      EXPECT_EQ(Text(item(IDC_IRE_LED_COLOUR)), "Amber");
                      EXPECT_EQ(Text(item(IDC_IRE_END_TIME)), "0");
                      // The Defaults button fills the controls and not the image, so the image
                      // still equals the last update.
                      EXPECT_EQ(image(), expected);
                      EXPECT_FALSE(dim.IRPropertiesPage()->UnwrittenControls().empty());
                    }},
                   Close()}))
      << failed;
  // The image is marked as changed, which the refused updates before the good one would not have
  // justified.
  EXPECT_TRUE(device->FindEepromFile(0)->IsModified());
}

// Sync and LED bytes that no item stands for are kept as they are; the
// time-out the application uses replaces the image's (and says so).
TEST_F(DimSetupTest, IRPropertiesKeepBytesNoItemStandsFor) {
  ASSERT_TRUE(net.Open());
  net.options.m_nLearnAcqTimeout = 9;
  // 170 bytes is 0x00AA, the shortest image the page accepts.
  std::vector<BYTE> original = IRImage(170);
  original[152] = 7;     // no sync mode
  original[144] = 0xF0;  // LED bits 0
  CDeviceData* device = dim_test::AddProjectDevice(doc, 172, 3, original);
  ASSERT_TRUE(Run(172, 3, CDim::kNetworkElectrical,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.IRPropertiesPage()); }},
                   {"update", nullptr,
                    [&] {
                      HWND page = dim.IRPropertiesPage()->m_hWnd;
                      // The message came on opening: the image says 5, the application 9.
                      ASSERT_EQ(boxes.Count(), 1u);
                      EXPECT_EQ(std::string(boxes.Last().text.GetString()),
                                "EEPROM Acquisition Timeout value differs from application setting.\r\nValue has "
                                "been updated.");
                      EXPECT_EQ(boxes.Last().type & MB_ICONMASK, 0u);
                      // No item stands for sync byte 7, so the list shows no choice. The update
                      // then has nothing to store there and the 7 stays.
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_IRE_SYNC_MODE)), "");
                      EXPECT_EQ(Text(::GetDlgItem(page, IDC_IRE_ACQ_TIMEOUT)), "9");
                      Click(::GetDlgItem(page, IDC_IRE_UPDATE));
                    }},
                   Close()}))
      << failed;
  const BYTE* data = nullptr;
  ASSERT_EQ(device->FindEepromFile(0)->GetData(&data), 170u);
  std::vector<BYTE> expected = original;
  // The time-out is the one byte that differs after the update; sync byte 7 and LED byte F0 are as
  // before.
  expected[153] = 9;
  EXPECT_EQ(std::vector<BYTE>(data, data + 170), expected);
}

// Images the page cannot use: each says why, and nothing can be updated.
TEST_F(DimSetupTest, IRPropertiesRefuseImagesTheyCannotUse) {
  ASSERT_TRUE(net.Open());
  struct Case {
    int box;
    std::vector<BYTE> image;
    bool file;
    const char* message;
  };
  std::vector<BYTE> vector = IRImage();
  vector[54] = 0x81;
  const Case cases[] = {
      {1, {}, false, "EEPROM file missing.\r\nUnable to configure IR settings."},
      {2, std::vector<BYTE>(160, 0), true,
       "EEPROM data file appears to be invalid (length < 0x00AA).\r\nUnable to configure IR settings."},
      {3, vector, true,
       "IR data vector is incorrect.\r\nDevice needs to be factory-set before IR operations can be configured."},
  };
  for (const Case& c : cases) {
    // Each case uses a box of its own, so the devices of all three can stay in the same project.
    CDeviceData* device = dim_test::AddProjectDevice(doc, 172, c.box, c.image);
    ASSERT_NE(device, nullptr);
    boxes.Clear();
    // Both start as true, the opposite of what is expected, so the checks fail if the step that
    // sets them does not run.
    bool loaded = true, updatable = true;
    ASSERT_TRUE(Run(172, c.box, CDim::kNetworkElectrical,
                    {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.IRPropertiesPage()); }},
                     {"refused", nullptr,
                      [&] {
                        loaded = dim.IRPropertiesPage()->IsLoaded();
                        updatable = ::IsWindowEnabled(::GetDlgItem(dim.IRPropertiesPage()->m_hWnd, IDC_IRE_UPDATE));
                      }},
                     Close()}))
        << failed;
    EXPECT_FALSE(loaded) << c.message;
    EXPECT_FALSE(updatable) << c.message;
    // One message per image: the page stops at the first thing that is wrong with it.
    ASSERT_EQ(boxes.Count(), 1u) << c.message;
    EXPECT_EQ(std::string(boxes.Last().text.GetString()), c.message);
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, MB_ICONERROR);
    if (c.file) {
      // A refused image is left exactly as it was.
      EXPECT_EQ(device->FindEepromFile(0)->Data(), c.image);
    }
  }
}

// The reader itself is lenient: a character that is no hex digit counts as 0, so 1g2 gives 0x102,
// and digits after the fourth are dropped. The refusal of such text, tested above, is therefore a
// separate check by the page.
TEST(DimIREngVector, FourHexDigitsOthersCountZero) {
  EXPECT_EQ(CDimIREng::ReadVector("0100"), 0x100);
  EXPECT_EQ(CDimIREng::ReadVector("7bff"), 0x7BFF);
  EXPECT_EQ(CDimIREng::ReadVector("1g2"), 0x102);
  EXPECT_EQ(CDimIREng::ReadVector("123456"), 0x1234);
  EXPECT_EQ(CDimIREng::ReadVector(""), 0);
}

// The device model dialog asks a simulated device for its serial number and
// model code, one per tick, and shows the answers; a silent device leaves
// both fields empty, with no message.
class SerialNumberDialogTest : public ::testing::Test {
 protected:
  // Run clears the hook itself; this also covers a test that ends before Run gets that far.
  void TearDown() override { SetModalIdleHook(nullptr); }
  // Runs the dialog until the step holds (or 5 s pass); false on time-out.
  bool Run(CSerialNumberDlg& dialog, const std::function<bool()>& done) {
    bool ok = false;
    const DWORD start = GetTickCount();
    // The dialog has no script. The hook hands it the packets that have arrived and then asks
    // `done`, so `done` sees the fields with the newest answers in them.
    SetModalIdleHook([&](CWnd* d) {
      if (d != &dialog) return;
      net.inbox.Deliver(&dialog);
      if (done()) {
        ok = true;
        dialog.EndDialog(IDCANCEL);
      } else if (GetTickCount() - start > 5000) {
        dialog.EndDialog(IDCANCEL);
      }
    });
    dialog.DoModal();
    SetModalIdleHook(nullptr);
    return ok;
  }
  Network net{100};
  ScriptedMessageBox boxes;
};

TEST_F(SerialNumberDialogTest, ShowsTheSerialNumberAndModelOfTheDevice) {
  auto& device = net.AddDimmer(kDimmer, kBox, 12);
  device.serialNumber = 123456;
  // All 32 bits set: the model must be shown as an unsigned number and not as -1.
  device.hardwareId = 0xFFFFFFFF;
  ASSERT_TRUE(net.Open());
  CSerialNumberDlg dialog;
  // One past each limit: the code has to fit a byte and the box two bytes. A refused call must not
  // prevent the good one below.
  EXPECT_FALSE(dialog.SetDevice(256, 1));
  EXPECT_FALSE(dialog.SetDevice(1, 65536));
  ASSERT_TRUE(dialog.SetDevice(kDimmer, kBox));
  std::string serial, model, caption;
  ASSERT_TRUE(Run(dialog, [&] {
    // The hook can be called before polling has started or the window exists, so neither the texts
    // nor the end of polling are judged until the window is there.
    if (dialog.IsPolling() || !dialog.m_hWnd) return false;
    serial = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_SERIAL));
    model = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_MODEL));
    caption = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_CAPTION));
    return !serial.empty() && !model.empty();
  }));
  EXPECT_EQ(serial, "123456");
  EXPECT_EQ(model, "4294967295");
  EXPECT_EQ(caption.rfind("Apply new values to\n", 0), 0u) << caption;
  // Something follows the fixed words; the exact description of the device is left open.
  EXPECT_GT(caption.size(), std::string("Apply new values to\n").size());
  EXPECT_EQ(dialog.GetSerialNumber(), 123456u);
  // One request each, serial number first.
  std::vector<int> items;
  // Byte 9 of a request names the item: 10 is the serial number and 11 the model code. The list
  // shows their order and also that neither was asked for twice.
  for (const Bytes& p : net.bus.Received())
    if (p.size() > 9 && p[0] == 0xAC && p[2] == 0x80 && p[6] == kDimmer) items.push_back(p[9]);
  EXPECT_EQ(items, (std::vector<int>{10, 11}));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SerialNumberDialogTest, ASilentDeviceLeavesTheFieldsEmpty) {
  auto& device = net.AddDimmer(kDimmer, kBox, 12);
  // The device receives the requests but does not answer, so the dialog has to finish polling by
  // itself.
  device.withholdReplies = true;
  ASSERT_TRUE(net.Open());
  CSerialNumberDlg dialog;
  ASSERT_TRUE(dialog.SetDevice(kDimmer, kBox));
  // Starts as "?", so the empty text compared below must have been read from the field.
  std::string serial = "?", model = "?";
  ASSERT_TRUE(Run(dialog, [&] {
    if (dialog.IsPolling() || !dialog.m_hWnd) return false;
    serial = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_SERIAL));
    model = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_MODEL));
    return true;
  }));
  EXPECT_EQ(serial, "");
  EXPECT_EQ(model, "");
  EXPECT_EQ(boxes.Count(), 0u);
}

// Replies from elsewhere, of another opcode, of a bad length or too short
// for their value change nothing; a good one is taken also after polling.
TEST_F(SerialNumberDialogTest, TakesOnlyWholeRepliesOfItsDevice) {
  // The simulated device keeps silent, so the packets fed below are the only replies the dialog
  // gets.
  net.AddDimmer(kDimmer, kBox, 12).withholdReplies = true;
  ASSERT_TRUE(net.Open());
  CSerialNumberDlg dialog;
  ASSERT_TRUE(dialog.SetDevice(kDimmer, kBox));
  std::string serial = "?";
  ASSERT_TRUE(Run(dialog, [&] {
    if (dialog.IsPolling() || !dialog.m_hWnd) return false;
    auto feed = [&](Bytes p) { dialog.OnPacket(p.data()); };
    // Byte 9 is item 10, the serial number. Its four bytes are 11 to 14: 00 01 E2 40, which is
    // 123456.
    const std::vector<int> body = {0x81, kDimmer, 0, kBox, 0, 1, 2, 10, 0, 0, 1, 0xE2, 0x40};
    Bytes other = Reply(4, kDimmer, kBox + 1, body);
    feed(other);
    std::vector<int> request = body;
    // A request with the same contents. The opcode alone tells it from a reply.
    request[0] = 0x80;
    feed(Reply(4, kDimmer, kBox, request));
    feed(Reply(1, kDimmer, kBox, body));
    // n = 32 would mean 132 bytes, more than the longest packet of 128.
    feed(Reply(32, kDimmer, kBox, body));
    feed(Reply(2, kDimmer, kBox, body));  // 12 bytes: the value runs past the end
    feed(Reply(3, kDimmer, kBox, body));  // 16 bytes: bytes 14-15 are the checksums
    serial = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_SERIAL));
    EXPECT_EQ(serial, "");
    // With n = 4 the packet has 20 bytes, the value ends ahead of the checksums, and the serial
    // number is taken although polling is over.
    feed(Reply(4, kDimmer, kBox, body));
    serial = Text(::GetDlgItem(dialog.m_hWnd, IDC_SN_SERIAL));
    return true;
  }));
  EXPECT_EQ(serial, "123456");
  // The serial number reply leaves the model code at 0, as no model reply has been fed.
  EXPECT_EQ(dialog.GetModelCode(), 0u);
}

}  // namespace
