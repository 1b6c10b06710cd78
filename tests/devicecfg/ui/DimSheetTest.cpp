// The device settings sheet against a simulated dimmer on the serial link:
// which pages a device gets; the channel levels read when the page opens; a
// slider setting the device's level live, one packet per movement; a device
// that stops answering; replies that are not the page's; closing mid-read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "comm/VarnetPacketSender.h"
#include "devicecfg/DeviceSettingsLink.h"
#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimDialogIds.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/DimSetupDialogIds.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "platform/controls/Controls.h"
#include "platform/com/OutsideServer.h"
#include "platform/controls/Trackbar.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "project/DeviceInfo.h"
#include "project/LevelConversion.h"
#include "project/OptKRN.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

using dim_test::Bytes;
using dim_test::Network;
using dim_test::Script;
using dim_test::Step;

// Starts the Qt host once for the whole test program and stops it after the last test. The
// windows, messages and controls used by the tests below need it, and the standard controls are
// registered only after the host has started.
class HostEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment, so the tests can be
    // watched on a real display by setting the variable before the run. Without one they run
    // offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because Qt keeps referring to argc and argv for as long as its application object
    // lives, which is longer than this call.
    static int argc = 1;
    static char name[] = "devicecfg_ui_tests";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(StartQtHost(argc, argv));
    RegisterStandardControls();
  }
  void TearDown() override { StopQtHost(); }
};
// Registered while the namespace's variables are initialised, thus before the tests run.
// GoogleTest takes ownership of the object and deletes it, so nothing here frees it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

constexpr int kDimmer = 72;  // twelve channels
constexpr int kBox = 3;

std::string Text(HWND window) { return GetWindowTextString(window).GetString(); }

// Fixture for one sheet on one simulated network. A test adds devices to net, opens it, enters the
// same devices in doc, and then calls Run, which shows the sheet and blocks until a step closes
// it. The members are destroyed in reverse order, so dim goes before the document it points to.
class DimSheetTest : public ::testing::Test {
 protected:
  // Run installs a hook that refers to its own local variables and clears it on the normal way
  // out. Clearing it again here keeps such a hook from outliving a test that left Run in another
  // way.
  void TearDown() override { SetModalIdleHook(nullptr); }

  // Finds a control of the channel level page. The page has a window only while the sheet is open,
  // so this and the helpers built on it are meant for the conditions and actions of steps, not for
  // use after Run.
  HWND Item(int id) { return ::GetDlgItem(dim.ChannelLevelPage().m_hWnd, id); }
  // The slider runs upside down: position 0 is 100 % and position 100 is 0 %. A level of 128 shows
  // 52 %, so its slider stands at 48.
  int SliderPos(int channel) {
    return static_cast<int>(::SendMessage(Item(IDC_CHL_SLIDER_FIRST + channel - 1), TBM_GETPOS, 0, 0));
  }
  // The text is a bare number such as "52". The preset page writes its levels with a percent sign,
  // so the expected strings of the two pages differ.
  std::string Percent(int channel) { return Text(Item(IDC_CHL_PERCENT_FIRST + channel - 1)); }
  // Moves a slider as a drag does: the position, then the page hears it.
  void Slide(int channel, int pos, WORD code = TB_THUMBTRACK) {
    // Both messages are needed, in this order. TBM_SETPOS moves the thumb without telling the
    // parent, and WM_VSCROLL is what makes the page take the new position and send the level. The
    // default code is one movement within a drag; TB_ENDTRACK stands for its end.
    HWND slider = Item(IDC_CHL_SLIDER_FIRST + channel - 1);
    ::SendMessage(slider, TBM_SETPOS, TRUE, pos);
    ::SendMessage(dim.ChannelLevelPage().m_hWnd, WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(slider));
  }
  // A step without a condition that sends the sheet its OK or Cancel command. Steps can also be
  // used outside the list: several tests call Close().act() within another step to close the sheet
  // at exactly that moment.
  Step Close(int command = IDOK) {
    return {"close", nullptr, [this, command] { dim.GetSheet()->SendMessage(WM_COMMAND, command, 0); }};
  }
  // Runs the sheet for the device with the steps; true when every step ran.
  bool Run(int code, int box, int kind, std::vector<Step> steps) {
    // The script lives only as long as this call, while ShowSettings blocks in the sheet's modal
    // loop. Each idle tick lets the script test the current step's condition and act on it. A list
    // whose steps do not close the sheet would leave the call inside that loop.
    Script script(net.inbox, &dim, std::move(steps));
    shown = false;
    // Idle calls from any other modal window are ignored, so steps do not run against a dialog
    // that is not this sheet. The same test sets shown, which stays false when ShowSettings
    // returns without having put a sheet on the screen.
    SetModalIdleHook([&](CWnd* d) {
      if (d != dim.GetSheet()) return;
      shown = true;
      script.Tick(d);
    });
    dim.ShowSettings(code, box, kind);
    SetModalIdleHook(nullptr);
    // Copied out because the script ends with this function, while the tests print the name of the
    // failed step after Run has returned.
    failed = script.failed;
    // Three things have to hold: the sheet was on the screen, the script came to its end, and no
    // step failed. A test that expects no sheet looks at shown by itself, since the result is
    // false in that case too.
    return shown && script.Finished() && failed.empty();
  }
  // Counts the level packets that reached the simulated network for one channel of the test
  // dimmer: 20 bytes long, 0xA0 in byte 2, the device code in byte 6, the box in byte 8 and the
  // channel in byte 11. Counting packets shows repeated or surplus sending that the final level
  // would hide.
  int LevelPackets(int channel) {
    return net.CountReceived([channel](const Bytes& p) {
      return p.size() == 20 && p[0] == 0xAC && p[2] == 0xA0 && p[6] == kDimmer && p[8] == kBox && p[11] == channel;
    });
  }

  // Declared before dim because the steps feed the packets of its inbox to dim. Its options member
  // also holds settings the pages follow, such as the retry delay and whether a page reads when it
  // opens.
  Network net;
  CKestruneDoc doc;
  CDim dim{&doc};
  ScriptedMessageBox boxes;
  bool shown = false;
  std::string failed;
};

TEST_F(DimSheetTest, ReadsTheLevelsAndSetsOneLiveFromItsSlider) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  // The list has both ends of the range, very small levels that lie close together, and 128, whose
  // percent is not half. Channels that the test leaves alone are compared with these values again
  // at the end.
  const int levels[12] = {255, 0, 128, 1, 2, 3, 4, 5, 6, 7, 8, 200};
  for (int c = 1; c <= 12; ++c) dimmer.SetLevel(c, static_cast<std::uint8_t>(levels[c - 1]));
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  // Compares the slider positions of all twelve channels, not just the last, so the step goes on
  // only when the whole answer is shown.
  auto read = [this, &levels] {
    for (int c = 1; c <= 12; ++c)
      if (SliderPos(c) != 100 - LevelToPercent(levels[c - 1])) return false;
    return true;
  };
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"levels read", read,
                    [&] {
                      EXPECT_EQ(Percent(1), "100");
                      EXPECT_EQ(Percent(2), "0");
                      EXPECT_EQ(Percent(3), "52");  // 128 shows 52 %, slider 48
                      // Position 25 is 75 %, which goes out as level 187. The percent text has to
                      // follow at once, from the slider itself and not from an answer of the
                      // device; the next step then waits for the device to hold 187.
                      Slide(3, 25);
                      EXPECT_EQ(Percent(3), "75");
                    }},
                   {"level set", [&] { return net.Inspect([&] { return dimmer.Level(3); }) == 187; }, nullptr},
                   // One packet per movement: each drag step sets the level.
                   {"drag",
                    nullptr,
                    [&] {
                      // Four movements and the end of the drag make five packets, although the
                      // last two carry the same position 60. Position 60 is 40 %, the level
                      // checked after the sheet has closed.
                      for (int pos : {30, 40, 50, 60}) Slide(5, pos);
                      Slide(5, 60, TB_ENDTRACK);
                    }},
                   {"drag levels", [&] { return LevelPackets(5) == 5; }, nullptr},
                   Close()}))
      << failed;
  EXPECT_EQ(net.Inspect([&] { return dimmer.Level(5); }), PercentToLevel(40));
  // One command for channel 3 and five for channel 5. A larger number would mean that showing the
  // levels read had itself sent levels back to the device.
  EXPECT_EQ(net.Inspect([&] { return dimmer.levelCommandsTaken; }), 6);
  // The others are as they were.
  for (int c : {1, 2, 4, 12}) EXPECT_EQ(net.Inspect([&] { return dimmer.Level(c); }), levels[c - 1]) << c;
  EXPECT_EQ(LevelPackets(3), 1);
  EXPECT_EQ(boxes.Count(), 0u);
}

// Read, change each kind of control, write, read again: the simulated device
// holds exactly the new values and nothing else changed.
TEST_F(DimSheetTest, PresetLevelsAreReadWrittenAndReadAgain) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  const int levels[12] = {255, 128, 0, 1, 2, 50, 100, 150, 200, 250, 254, 3};
  for (int c = 1; c <= 12; ++c) {
    // The last argument is the preset number. Preset 1 holds the levels this page edits; preset 2
    // is filled with 77 in every channel so that a write which reaches the wrong preset is seen at
    // the end of the test.
    dimmer.Set(3, 3, c, static_cast<std::uint32_t>(levels[c - 1]), 1);
    dimmer.Set(3, 3, c, 77, 2);  // preset 2 is not this page's
  }
  // The maximum preset, a value of the device as a whole and not of a channel. It is read and
  // written by its own pair of buttons, so it has to come through the level writes unchanged until
  // that step.
  dimmer.Set(0, 34, 0, 20);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  auto page = [this] { return dim.PresetLevelPage()->m_hWnd; };
  auto level = [this](int c) { return Text(::GetDlgItem(dim.PresetLevelPage()->m_hWnd, IDC_PRL_LEVEL_FIRST + c - 1)); };
  auto setLevel = [this](int c, const char* text) {
    ::SetWindowText(::GetDlgItem(dim.PresetLevelPage()->m_hWnd, IDC_PRL_LEVEL_FIRST + c - 1), text);
  };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  // Builds the texts the page has to show from the levels the device holds: 128 gives "52%".
  // Several levels share one percent, so this proves what is displayed, while stored proves the
  // exact bytes.
  auto shows = [&](const std::vector<int>& device) {
    for (int c = 1; c <= 12; ++c)
      if (level(c) != std::to_string(LevelToPercent(device[static_cast<size_t>(c - 1)])) + "%") return false;
    return true;
  };
  // Reads preset 1 from the device itself. Inspect returns what the given function returns, here a
  // copy of the twelve levels that can be compared after the call.
  auto stored = [&] {
    return net.Inspect([&] {
      std::vector<int> out;
      for (int c = 1; c <= 12; ++c) out.push_back(static_cast<int>(dimmer.Get(3, 3, c, 1)));
      return out;
    });
  };
  // What the device has to hold at each moment. It is changed next to each write that is expected
  // to succeed and left alone where a write is refused, so one comparison covers changed and
  // unchanged channels alike.
  std::vector<int> expected(levels, levels + 12);
  int writes = 0;
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(1); }},
                   // The pass ends a step after the reply: then the writes are offered.
                   {"read", [&] { return shows(expected) && ::IsWindowEnabled(::GetDlgItem(page(), IDC_PRL_WRITE_ALL)); },
                    [&] {
                      // Channel 2 holds 128. Around it the state after a read is checked: the
                      // column is ticked and cannot be unticked, and the cancel button still
                      // carries the caption of the sequence that ran last.
                      EXPECT_EQ(level(2), "52%");
                      EXPECT_EQ(IsDlgButtonChecked(page(), IDC_PRL_SELECT_LEVELS), BST_CHECKED);
                      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page(), IDC_PRL_SELECT_LEVELS)));
                      EXPECT_EQ(Text(::GetDlgItem(page(), IDC_PRL_CANCEL)), "Cancel Read");
                      setLevel(4, "30%");
                      setLevel(7, "0%");
                      click(IDC_PRL_WRITE_ALL);
                      // Only two rows are typed, channel 4 as 30 % and channel 7 as 0 %. The other
                      // ten must return with the levels they were read with; 128 in channel 2
                      // shows "52%" and has to stay 128.
                      expected[3] = PercentToLevel(30);
                      expected[6] = 0;
                      // Unchanged rows go back byte for byte as read.
                      EXPECT_TRUE(dim.PresetLevelPage()->UnwrittenChannels().empty());
                      // The text stays as typed after the write, and the row already counts as
                      // written: the page's list of unwritten channels is empty once the write has
                      // been sent, without waiting for an answer.
                      EXPECT_EQ(level(4), "30%");
                    }},
                   {"written", [&] { return stored() == expected; },
                    [&] {
                      // Taken after the first write, so that the count at the end covers only what
                      // follows: one selected channel and one maximum preset. The two refused
                      // writes in between must leave it as it is.
                      writes = net.Inspect([&] { return dimmer.writesTaken; });
                      // The selected channel alone, its text without "%".
                      ::SetWindowText(::GetDlgItem(page(), IDC_PRL_SELECTED), "2");
                      // A percent may be typed without its sign. After the write the cell shows
                      // "75%", which the next step checks, so the page puts the text in its usual
                      // form.
                      setLevel(2, "75");
                      click(IDC_PRL_WRITE_SELECTED);
                      expected[1] = PercentToLevel(75);
                    }},
                   {"one written", [&] { return stored() == expected; },
                    [&] {
                      // A text that does not read stops the whole write, and says which cell.
                      EXPECT_EQ(level(2), "75%");
                      setLevel(9, "abc");
                      // The refused row still counts as unwritten, and a read-only look at the
                      // list names it before Write All is pressed.
                      EXPECT_EQ(dim.PresetLevelPage()->UnwrittenChannels(), std::vector<int>{9});
                      click(IDC_PRL_WRITE_ALL);
                      setLevel(9, "101%");
                      setLevel(11, "4.5%");
                      click(IDC_PRL_WRITE_ALL);
                      // Two rows cannot be read now, 101 % being out of range and 4.5 % no whole
                      // number. The list names both, while the message box names only the first,
                      // channel 9.
                      EXPECT_EQ(dim.PresetLevelPage()->UnwrittenChannels(), (std::vector<int>{9, 11}));
                      // The maximum preset does not depend on the level rows: it is read and
                      // written while channels 9 and 11 still hold text that keeps Write All from
                      // sending.
                      click(IDC_PRL_MAX_REQUEST);
                    }},
                   {"max preset read",
                    [&] { return Text(::GetDlgItem(page(), IDC_PRL_MAX_PRESET)) == "20"; },
                    [&] {
                      ::SetWindowText(::GetDlgItem(page(), IDC_PRL_MAX_PRESET), "33");
                      click(IDC_PRL_MAX_WRITE);
                    }},
                   {"max preset written", [&] { return net.Inspect([&] { return dimmer.Get(0, 34, 0); }) == 33u; },
                    [&] {
                      // The dashes remove every old text, so that the following condition can be
                      // met only by what the device answers. This also replaces the two texts that
                      // were refused.
                      for (int c = 1; c <= 12; ++c) setLevel(c, "-");
                      click(IDC_PRL_REQUEST_ALL);
                    }},
                   {"read again", [&] { return shows(expected); }, nullptr},
                   Close()}))
      << failed;
  // Channels 9 and 11 are back at 200 and 254, the levels they had before the refused texts were
  // typed; only channels 2, 4 and 7 differ from the start.
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), writes + 2);  // the channel and the maximum
  const std::vector<MessageBoxRequest> said = boxes.Shown();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_STREQ(said[0].text, "Preset Levels: the level of channel 9 \"abc\" is not a percent it can take (0% to "
                             "100%). Nothing was written.");
  EXPECT_STREQ(said[1].text, "Preset Levels: the level of channel 9 \"101%\" is not a percent it can take (0% to "
                             "100%). Nothing was written.");
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(net.Inspect([&] { return dimmer.Get(3, 3, c, 2); }), 77u) << c;
}

// The whole round trip through the preset page: every level 0..255 read and
// written back untouched is stored byte for byte; every percent 0..100 typed
// (with "%" or without), written and read again shows as typed.
TEST_F(DimSheetTest, PresetLevelsRoundTripEveryLevelAndEveryPercent) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  auto page = [this] { return dim.PresetLevelPage()->m_hWnd; };
  auto level = [&](int c) { return Text(::GetDlgItem(page(), IDC_PRL_LEVEL_FIRST + c - 1)); };
  auto setLevel = [&](int c, const std::string& text) {
    ::SetWindowText(::GetDlgItem(page(), IDC_PRL_LEVEL_FIRST + c - 1), text.c_str());
  };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  auto stored = [&](int c) { return net.Inspect([&] { return static_cast<int>(dimmer.Get(3, 3, c, 1)); }); };
  auto writes = [&] { return net.Inspect([&] { return dimmer.writesTaken; }); };
  // The device's write count just before a Write All. The steps share it by reference: one step
  // sets it and the next waits for the count to rise by one, which is enough because all twelve
  // channels travel in a single write.
  int before = 0;
  // The steps are built beforehand and run later inside the sheet. Their lambdas refer to this
  // function's variables, but what changes from pass to pass has to be captured by value, because
  // the loop variables are gone when the steps run.
  std::vector<Step> steps = {
      {"open", nullptr, [&] { dim.GetSheet()->SetActivePage(1); }},
      // The pass that reads on opening ends a step after its reply: then the writes are offered.
      {"first pass",
       [&] {
         return page() && !dim.PresetLevelPage()->IsStepping() &&
                ::IsWindowEnabled(::GetDlgItem(page(), IDC_PRL_WRITE_ALL)) != FALSE;
       },
       nullptr}};
  // Twelve levels per pass, one for each channel, take 22 passes. The last starts at 252 and would
  // run to 263; value holds everything beyond at 255, so channels 4 to 12 all get 255.
  for (int first = 0; first < 256; first += 12) {
    auto value = [first](int c) { return std::min(first + c - 1, 255); };
    // Sets the levels in the device behind the page's back and then asks for them. The function
    // given to Inspect returns 0 only because there is no result of interest.
    steps.push_back({"levels on the device", nullptr, [&, value] {
                       net.Inspect([&] {
                         for (int c = 1; c <= 12; ++c) dimmer.Set(3, 3, c, static_cast<std::uint32_t>(value(c)), 1);
                         return 0;
                       });
                       click(IDC_PRL_REQUEST_ALL);
                     }});
    // The page has to remember the level it read for a row that is not edited. The shown percent
    // alone would lose it: level 63 shows 26 %, but 26 % typed is sent as 65. Writing without
    // touching a row is what brings this out.
    steps.push_back({"levels read",
                     [&, value] {
                       for (int c = 1; c <= 12; ++c)
                         if (level(c) != std::to_string(LevelToPercent(value(c))) + "%") return false;
                       return true;
                     },
                     [&] {
                       before = writes();
                       click(IDC_PRL_WRITE_ALL);
                     }});
    // Waiting for exactly one more write also catches a page that sends a packet for each row: the
    // count would then pass the awaited number and could leave this condition unmet.
    steps.push_back({"written back untouched", [&] { return writes() == before + 1; }, [&, value] {
                       for (int c = 1; c <= 12; ++c) EXPECT_EQ(stored(c), value(c)) << "level " << value(c);
                     }});
  }
  // Nine passes: the last starts at 96, so its channels take 96 to 100 and the rest stay at 100.
  for (int first = 0; first <= 100; first += 12) {
    auto percent = [first](int c) { return std::min(first + c - 1, 100); };
    steps.push_back({"percents typed", nullptr, [&, percent] {
                       // Even channels are typed with the percent sign and odd ones without, so
                       // both forms are met in every pass: in the first, channel 1 is typed "0"
                       // and channel 2 "1%".
                       for (int c = 1; c <= 12; ++c)
                         setLevel(c, std::to_string(percent(c)) + (c % 2 == 0 ? "%" : ""));
                       before = writes();
                       click(IDC_PRL_WRITE_ALL);
                     }});
    // Checks the level each typed percent was turned into, then overwrites the rows with dashes.
    // Without the dashes the next condition would already be true from the typing and would prove
    // nothing about the reading.
    steps.push_back({"percents written", [&] { return writes() == before + 1; }, [&, percent] {
                       for (int c = 1; c <= 12; ++c) {
                         EXPECT_EQ(stored(c), PercentToLevel(percent(c))) << percent(c) << " %";
                         setLevel(c, "-");
                       }
                       click(IDC_PRL_REQUEST_ALL);
                     }});
    steps.push_back({"percents read back", [&, percent] {
                       for (int c = 1; c <= 12; ++c)
                         if (level(c) != std::to_string(percent(c)) + "%") return false;
                       return true;
                     },
                     nullptr});
  }
  steps.push_back(Close());
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels, std::move(steps))) << failed;
  EXPECT_EQ(boxes.Count(), 0u);
}

// Every percent 0..100 set on the channel level page's slider goes out as its
// level and reads back as the same percent at the same slider position; a
// slider left where the level read put it sends that level itself.
TEST_F(DimSheetTest, ChannelLevelsReadBackAsSet) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  dimmer.SetLevel(3, 63);  // shows 26 %, and 26 % alone would be sent as 65
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  auto page = [this] { return dim.ChannelLevelPage().m_hWnd; };
  auto level3 = [&] { return net.Inspect([&] { return static_cast<int>(dimmer.Level(3)); }); };
  // The first two steps run before any percent is set. Ending a drag at the position the reading
  // gave, 74, has to send 63 itself. The page must therefore keep the level it read and not work
  // it out again from 26 %.
  std::vector<Step> steps = {
      {"read", [&] { return Percent(3) == "26" && SliderPos(3) == 74; },
       [&] { Slide(3, SliderPos(3), TB_ENDTRACK); }},
      {"left as read", [&] { return LevelPackets(3) == 1; }, [&] { EXPECT_EQ(level3(), 63); }}};
  // Three steps for each of the 101 percents: set the slider, wait until the device holds the
  // level and spoil what is displayed, then wait for the answer to restore it.
  for (int percent = 0; percent <= 100; ++percent) {
    steps.push_back({"set", nullptr, [&, percent] { Slide(3, 100 - percent); }});
    steps.push_back({"sent", [&, percent] { return level3() == PercentToLevel(percent); }, [&] {
                       // Nothing of what the slide showed stays: the reply alone shows the level.
                       ::SetWindowText(Item(IDC_CHL_PERCENT_FIRST + 2), "-");
                       ::SendMessage(Item(IDC_CHL_SLIDER_FIRST + 2), TBM_SETPOS, TRUE, 50);
                       ::SendMessage(::GetDlgItem(page(), IDC_CHL_REQUEST_SELECTED), BM_CLICK, 0, 0);
                     }});
    // Text and position are both needed. At 50 % the spoiled slider already stands where the
    // answer would put it, so only the text, spoiled to a dash, shows that the answer came.
    steps.push_back({"read back",
                     [&, percent] { return Percent(3) == std::to_string(percent) && SliderPos(3) == 100 - percent; },
                     nullptr});
  }
  steps.push_back(Close());
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels, std::move(steps))) << failed;
}

// The configuration page: the chosen columns read one per step, each kind of
// control changed and written, and read again with nothing else changed.
TEST_F(DimSheetTest, DeviceConfigReadsChangesWritesAndReadsAgain) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);  // four channels
  // One column of the page: its parameter number on the device and the values of channels 1 to 4.
  // The rows checked below show which is which: 0 logical area, 1 logical channel, 2 base, 3 join,
  // 9 dimming or not, 5 duplicate.
  struct Parameter {
    int parameter;
    std::vector<std::uint32_t> values;
  };
  // The values include the ones that display in a special way. Area 0xFFFF shows as "-1" and has
  // to be written back as 0xFFFF, while join 0xFF shows as plain "255".
  const Parameter initial[] = {
      {0, {1, 2, 0xFFFF, 300}}, {1, {5, 6, 7, 8}}, {2, {0, 10, 20, 30}},
      {3, {0xFF, 0, 1, 2}},     {9, {0, 1, 1, 0}}, {5, {0, 0, 1, 0}},
  };
  for (const auto& p : initial)
    for (int c = 1; c <= 4; ++c) dimmer.Set(1, p.parameter, c, p.values[static_cast<size_t>(c - 1)]);
  COptKRN::SetLastCfgSettings(0x40 | 0x3F);  // all six columns, and a bit that is not the page's
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  auto page = [this] { return dim.ConfigPage().m_hWnd; };
  auto text = [&](int id) { return Text(::GetDlgItem(page(), id)); };
  auto ticked = [&](int id) { return IsDlgButtonChecked(page(), id) == BST_CHECKED; };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  // Reads one column of the device, channels 1 to 4, so that a comparison also catches a change in
  // a row that was not meant to be written.
  auto store = [&](int parameter) {
    return net.Inspect([&] {
      std::vector<std::uint32_t> out;
      for (int c = 1; c <= 4; ++c) out.push_back(dimmer.Get(1, parameter, c));
      return out;
    });
  };
  // Counts parameter requests, marked 0x84 in byte 2. Each ticked column costs one request for all
  // its channels, so the number tells how many columns were read.
  const auto requests = [this] {
    return net.CountReceived([](const Bytes& p) { return p.size() >= 16 && p[0] == 0xAC && p[2] == 0x84; });
  };
  ASSERT_TRUE(Run(145, kBox, CDim::kLevels,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(2); }},
                   {"read",
                    [&] { return text(IDC_CFG_AREA_FIRST + 2) == "-1" && ticked(IDC_CFG_DUPLICATE_FIRST + 2) && !dim.ConfigPage().IsStepping(); },
                    [&] {
                      // Six ticked columns give six requests; the extra bit 0x40 in the stored
                      // choice must not lead to a seventh.
                      EXPECT_EQ(requests(), 6);  // one per column
                      EXPECT_EQ(text(IDC_CFG_AREA_FIRST + 3), "300");
                      EXPECT_EQ(text(IDC_CFG_CHANNEL_FIRST), "5");
                      EXPECT_EQ(text(IDC_CFG_BASE_FIRST + 3), "30");
                      EXPECT_EQ(text(IDC_CFG_JOIN_FIRST), "255");
                      EXPECT_TRUE(ticked(IDC_CFG_NONDIM_FIRST));       // 0: non-dim
                      EXPECT_FALSE(ticked(IDC_CFG_NONDIM_FIRST + 1));  // 1: dims
                      EXPECT_FALSE(ticked(IDC_CFG_DUPLICATE_FIRST));
                      // The dialog has rows for twelve channels, and this device has four: the
                      // fifth row has to be hidden.
                      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page(), IDC_CFG_AREA_FIRST + 4)));
                      // One of each kind of control changed.
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_AREA_FIRST + 1), "4000");
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_JOIN_FIRST + 3), "17");
                      // The box is the reverse of the stored value. Ticking "non-dim" for channel
                      // 2 turns its 1 into 0. The duplicate box in the next line is not reversed:
                      // ticking it turns 0 into 1.
                      click(IDC_CFG_NONDIM_FIRST + 1);
                      click(IDC_CFG_DUPLICATE_FIRST);
                      click(IDC_CFG_WRITE_ALL);
                      // The click only starts the write, which goes on in steps. The button
                      // therefore already offers to cancel a write at this moment, and the next
                      // step has to wait for the end.
                      EXPECT_EQ(text(IDC_CFG_CANCEL), "Cancel Write");
                    }},
                   {"written", [&] { return !dim.ConfigPage().IsStepping() && store(5)[0] == 1; },
                    [&] {
                      // Both text columns are emptied before reading again, so "17", "4000" and
                      // "-1" in the next step can come only from the device.
                      for (int c = 1; c <= 4; ++c) {
                        ::SetWindowText(::GetDlgItem(page(), IDC_CFG_AREA_FIRST + c - 1), "");
                        ::SetWindowText(::GetDlgItem(page(), IDC_CFG_JOIN_FIRST + c - 1), "");
                      }
                      click(IDC_CFG_REQUEST_ALL);
                    }},
                   {"read again",
                    [&] { return text(IDC_CFG_JOIN_FIRST + 3) == "17" && !dim.ConfigPage().IsStepping(); },
                    [&] {
                      EXPECT_EQ(text(IDC_CFG_AREA_FIRST + 1), "4000");
                      EXPECT_EQ(text(IDC_CFG_AREA_FIRST + 2), "-1");
                      EXPECT_TRUE(ticked(IDC_CFG_NONDIM_FIRST + 1));
                      EXPECT_TRUE(ticked(IDC_CFG_DUPLICATE_FIRST));
                    }},
                   Close()}))
      << failed;
  // Each column is compared as a whole. Channel 3 was displayed as "-1" and written along with the
  // rest, yet the device still holds 0xFFFF; only channel 2 has changed, to 4000.
  EXPECT_EQ(store(0), (std::vector<std::uint32_t>{1, 4000, 0xFFFF, 300}));
  EXPECT_EQ(store(1), (std::vector<std::uint32_t>{5, 6, 7, 8}));
  EXPECT_EQ(store(2), (std::vector<std::uint32_t>{0, 10, 20, 30}));
  EXPECT_EQ(store(3), (std::vector<std::uint32_t>{0xFF, 0, 1, 17}));
  EXPECT_EQ(store(9), (std::vector<std::uint32_t>{0, 0, 1, 0}));
  EXPECT_EQ(store(5), (std::vector<std::uint32_t>{1, 0, 1, 0}));
  // The stored choice was 0x40 plus the six column bits, 0x7F together, and has to be the same
  // after OK: the page replaces its own six bits and leaves the seventh.
  EXPECT_EQ(COptKRN::GetLastCfgSettings(), 0x7F);  // OK keeps the choice and the other bits
}

TEST_F(DimSheetTest, DeviceConfigWritesOnlyColumnsWhoseRowsRead) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  COptKRN::SetLastCfgSettings(1 | 4);  // logical area and join
  // Without the reading on opening, the rows hold only what the test types. An empty cell
  // therefore stays empty and can stand for a value that does not read.
  net.options.SetOptReqestDeviceSettings(false);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  auto page = [this] { return dim.ConfigPage().m_hWnd; };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  ASSERT_TRUE(Run(145, kBox, CDim::kSettings,
                  {{"written", nullptr,
                    [&] {
                      // Areas become 11 to 14. Every join is "3" except channel 2, which is left
                      // empty: one unreadable row in a ticked column is enough to stop the areas
                      // as well.
                      for (int c = 1; c <= 4; ++c) {
                        ::SetWindowText(::GetDlgItem(page(), IDC_CFG_AREA_FIRST + c - 1), std::to_string(10 + c).c_str());
                        ::SetWindowText(::GetDlgItem(page(), IDC_CFG_JOIN_FIRST + c - 1), c == 2 ? "" : "3");
                      }
                      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page(), IDC_CFG_REQUEST_SELECTED)));  // two ticked
                      // A ticked column whose row does not read stops the whole write, and says so.
                      click(IDC_CFG_WRITE_ALL);
                      // The refusal comes before the first step is started, so no half of the
                      // write has gone out. The box names column, channel, text and range, and the
                      // focus moves to the cell concerned.
                      EXPECT_FALSE(dim.ConfigPage().IsStepping());
                      ASSERT_EQ(boxes.Count(), 1u);
                      EXPECT_EQ(boxes.Last().text, CString("Device Config: the Join of channel 2 \"\" is not a number "
                                                           "it can take (0 to 255). Nothing was written."));
                      EXPECT_EQ(::GetFocus(), ::GetDlgItem(page(), IDC_CFG_JOIN_FIRST + 1));
                      // Unticking Join takes the unreadable column out of the write. The same
                      // button now sends the areas, although the empty join cell is still there.
                      click(IDC_CFG_SELECT_JOIN);
                      click(IDC_CFG_WRITE_ALL);
                    }},
                   {"done", [&] { return !dim.ConfigPage().IsStepping(); },
                    [&] {
                      // A join of 300 does not fit its byte: nothing is sent for it.
                      click(IDC_CFG_SELECT_AREA);
                      // The choice is turned round: areas off, joins on. A box is a toggle here,
                      // so the result depends on the clicks made before; at this point Join was
                      // off and Logical Area on.
                      click(IDC_CFG_SELECT_JOIN);
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_JOIN_FIRST), "300");
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_SELECTED), "1");
                      click(IDC_CFG_WRITE_SELECTED);
                      EXPECT_EQ(boxes.Count(), 2u);
                      EXPECT_EQ(boxes.Last().text, CString("Device Config: the Join of channel 1 \"300\" is not a "
                                                           "number it can take (0 to 255). Nothing was written."));
                      // Write Selected Channel sends one row: the rows it does not send may hold anything.
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_JOIN_FIRST + 2), "9");
                      ::SetWindowText(::GetDlgItem(page(), IDC_CFG_SELECTED), "3");
                      // Only row 3 is checked and sent, with join 9. Row 1 still holds the refused
                      // "300" and row 2 is empty, and neither stands in the way.
                      click(IDC_CFG_WRITE_SELECTED);
                    }},
                   {"one join", [&] { return net.Inspect([&] { return dimmer.Get(1, 3, 3); }) == 9u; },
                    [&] {
                      // The refused join is still typed: the sheet asks, and No leaves it unwritten.
                      boxes.Answer({IDNO});
                      Close(IDCANCEL).act();
                    }}}))
      << failed;
  // The areas arrived for all channels. Of the joins only channel 3 changed; the rest hold 0xFF,
  // the simulated device's value from the start, not the "3" typed for channel 4.
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, c); }), static_cast<std::uint32_t>(10 + c)) << c;
    EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 3, c); }), c == 3 ? 9u : 0xFFu) << c;
  }
  // Two writes: the column of areas and the single join. The refused attempts and the No on
  // closing add nothing.
  EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), 2);
  // At closing the page has only Join ticked, which alone would be 4. Finding 5 shows that Cancel
  // left the earlier choice in place.
  EXPECT_EQ(COptKRN::GetLastCfgSettings(), 1 | 4);  // Cancel stores nothing
}

// Values typed on Device Config, Engineering and Lamp Runtime and not written: OK, Escape
// (Cancel) and the close box ask whether to write them. Cancel in the
// question keeps the sheet, No drops them, Yes writes them, reads them back
// and says so. Values read and left alone ask nothing.
class DimSheetCloseTest : public DimSheetTest, public ::testing::WithParamInterface<std::tuple<UINT, int>> {};

// Types one value on each of three pages, answers the question with Cancel and finds the sheet
// still open, then closes again with the answer under test. The values in the device and the
// number of boxes show whether the write took place.
TEST_P(DimSheetCloseTest, ClosingWithValuesNotWrittenAsksFirst) {
  const UINT how = std::get<0>(GetParam());  // the sheet's command, or WM_CLOSE for the close box
  const int answer = std::get<1>(GetParam());
  const bool written = answer == IDYES;
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  COptKRN::SetLastCfgSettings(1);
  auto config = [this] { return dim.ConfigPage().m_hWnd; };
  auto eng = [this] { return dim.EngineeringPage().m_hWnd; };
  auto lamp = [this](int channel) { return ::GetDlgItem(dim.LampRuntimePage()->m_hWnd, IDC_LRT_RUNTIME_FIRST + channel - 1); };
  // The close box sends WM_CLOSE, while OK and Escape arrive as commands. The three ways have to
  // lead to the same question.
  auto close = [this, how] {
    if (how == WM_CLOSE)
      dim.GetSheet()->SendMessage(WM_CLOSE, 0, 0);
    else
      dim.GetSheet()->SendMessage(WM_COMMAND, how, 0);
  };
  auto idle = [this] { return !dim.ConfigPage().IsStepping() && !dim.EngineeringPage().IsStepping(); };
  ASSERT_TRUE(Run(
      kDimmer, kBox, CDim::kSettings,
      {// Leaving a page stops its reading: Engineering is opened once Device Config has read.
       {"config read", [&] { return idle() && Text(::GetDlgItem(config(), IDC_CFG_AREA_FIRST + 1)) == "1"; },
        [&] { dim.GetSheet()->SetActivePage(1); }},
       {"engineering read", [&] { return idle() && Text(::GetDlgItem(eng(), IDC_ENG_IDENTITY)) != ""; },
        [&] { dim.GetSheet()->SetActivePage(2); }},
       {"read", [&] { return !dim.LampRuntimePage()->IsStepping() && Text(lamp(1)) == "0:00"; },
        [&] {
          // The three pages have been read and nothing typed, so none may count as unwritten.
          // Filling the fields from the device must not be taken for typing.
          EXPECT_TRUE(dim.GetSheet()->PagesWithUnwritten().empty());
          ::SetWindowText(::GetDlgItem(eng(), IDC_ENG_COMMS_DELAY), "3");
          ::SetWindowText(::GetDlgItem(config(), IDC_CFG_AREA_FIRST + 1), "7");
          ::SetWindowText(lamp(1), "5:30");
          // Each of the three pages reports its own change, including the two that are not in
          // front. The question on closing covers the whole sheet, so it is asked once and not
          // once per page.
          EXPECT_EQ(dim.GetSheet()->PagesWithUnwritten().size(), 3u);
          // Cancel in the question leaves the sheet open with the typed values. That is why close
          // can be called a second time in the same step and ask again.
          boxes.Answer({IDCANCEL});
          close();
          EXPECT_EQ(boxes.Count(), 1u);
          EXPECT_EQ(boxes.Last().text, CString("Write the changes to 12 Channel Dimmer Box 3?"));
          EXPECT_EQ(boxes.Last().type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
          // Two answers are queued: the one for the question and an OK for the report that follows
          // a write. With No the report does not come and the second answer stays unused.
          boxes.Answer({answer, IDOK});
          close();
        }}}))
      << failed;
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(2, 0, 0); }), written ? 3u : 0u);
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, 2); }), written ? 7u : 1u);
  // "5:30" is 5 * 60 + 30 = 330 minutes, the unit in which the device keeps runtimes.
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 18, 1); }), written ? 330u : 0u);
  if (written) {
    // The question cancelled, the question answered Yes, and the report. After No there are just
    // the two questions, and the device has not taken a single write.
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Last().text, CString("Wrote the changes to 12 Channel Dimmer Box 3."));
  } else {
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), 0);
  }
}

// Yes is tried with each of the three ways to close, No with OK alone. It is not the full table of
// ways and answers.
INSTANTIATE_TEST_SUITE_P(OkEscapeCloseBox, DimSheetCloseTest,
                         ::testing::Values(std::make_tuple(static_cast<UINT>(IDOK), static_cast<int>(IDNO)),
                                           std::make_tuple(static_cast<UINT>(IDCANCEL), static_cast<int>(IDYES)),
                                           std::make_tuple(static_cast<UINT>(WM_CLOSE), static_cast<int>(IDYES)),
                                           std::make_tuple(static_cast<UINT>(IDOK), static_cast<int>(IDYES))));

// A value that is no number is named and nothing is sent; a device that
// does not answer the reading back is said not to have confirmed the
// write, and the sheet stays with the values typed.
TEST_F(DimSheetTest, AWriteOnClosingThatCannotBeSentOrIsNotConfirmedIsSaid) {
  // Two attempts in one run of the sheet. The first fails before anything is sent, the second is
  // sent but cannot be read back. In both cases the sheet stays open with the typed text.
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  COptKRN::SetLastCfgSettings(1);
  auto config = [this] { return dim.ConfigPage().m_hWnd; };
  auto area = [&](int channel) { return ::GetDlgItem(config(), IDC_CFG_AREA_FIRST + channel - 1); };
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings,
                  {{"read", [&] { return !dim.ConfigPage().IsStepping() && Text(area(2)) == "1"; },
                    [&] {
                      ::SetWindowText(area(2), "seven");
                      boxes.Answer({IDYES, IDOK});
                      Close().act();
                      ASSERT_EQ(boxes.Count(), 2u);
                      EXPECT_EQ(boxes.Last().text, CString("Device Config: the Logical Area of channel 2 \"seven\" is "
                                                           "not a number it can take (-32768 to 65535). Nothing was "
                                                           "written."));
                      // The refusal ends the attempt at once. If the sheet still counted as
                      // writing here, the second attempt below could not begin afresh.
                      EXPECT_FALSE(dim.GetSheet()->IsWritingOnClose());
                      ::SetWindowText(area(2), "7");
                      // It takes writes but says nothing.
                      net.Inspect([&] {
                        // From here on the device carries out writes but sends no answers, so the
                        // change arrives while the sheet has no way to learn of it.
                        dimmer.withholdReplies = true;
                        return 0;
                      });
                      boxes.Answer({IDYES, IDOK});
                      Close().act();
                      EXPECT_TRUE(dim.GetSheet()->IsWritingOnClose());
                    }},
                   {"read back", [&] { return !dim.GetSheet()->IsWritingOnClose(); },
                    [&] {
                      // Two boxes from the first attempt, then the second question and the notice
                      // that the device did not confirm. The text is searched for its telling part
                      // only, not compared whole.
                      ASSERT_EQ(boxes.Count(), 4u);
                      EXPECT_NE(boxes.Last().text.Find("did not answer: the changes were sent, but it did not confirm"),
                                -1)
                          << boxes.Last().text.GetString();
                      EXPECT_EQ(Text(area(2)), "7");
                      // Sent is written: closing asks nothing more.
                      Close().act();
                    }}}))
      << failed;
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, 2); }), 7u);
  // Still four: the last close asked nothing. A write that was sent counts as done even though it
  // was not confirmed, and the device does hold 7.
  EXPECT_EQ(boxes.Count(), 4u);
}

// A write that a page's Write button started, closed while it goes on (OK,
// Escape, the close box): it stops where closing stops the pages' steps,
// and one box says what it sent and what not; no question offers it again,
// and nothing more goes out. Device Config is closed between its two
// columns, Engineering after its second item, Lamp Runtime before anything.
enum class Writer { kConfig, kEngineering, kLampRuntime };
class DimSheetStopTest : public DimSheetTest, public ::testing::WithParamInterface<std::tuple<UINT, Writer>> {};

// Each case starts a write with the page's own button and closes the sheet at a chosen point of
// it. The test then compares three things: the text of the one box, the number of write packets,
// and the values in the device.
TEST_P(DimSheetStopTest, ClosingDuringAWriteStopsItAndSaysWhatWasSent) {
  const UINT how = std::get<0>(GetParam());  // the sheet's command, or WM_CLOSE for the close box
  const Writer writer = std::get<1>(GetParam());
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  net.options.SetRetryDelay(1000);  // a step the test can act within
  COptKRN::SetLastCfgSettings(1 | 2);  // logical areas and logical channels
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  auto config = [this](int id) { return ::GetDlgItem(dim.ConfigPage().m_hWnd, id); };
  auto eng = [this](int id) { return ::GetDlgItem(dim.EngineeringPage().m_hWnd, id); };
  auto lamp = [this](int id) { return ::GetDlgItem(dim.LampRuntimePage()->m_hWnd, id); };
  auto click = [](HWND button) { ::SendMessage(button, BM_CLICK, 0, 0); };
  // Counts write packets, marked 0x85 in byte 2, as the network received them. Each column or item
  // of the stepped write is one packet, so the count tells how far the write has come.
  auto writes = [this] { return net.CountReceived([](const Bytes& p) { return p.size() > 2 && p[2] == 0x85; }); };
  auto close = [this, how] {
    boxes.Answer({IDNO});  // a question, if one came, would be answered No
    if (how == WM_CLOSE)
      dim.GetSheet()->SendMessage(WM_CLOSE, 0, 0);
    else
      dim.GetSheet()->SendMessage(WM_COMMAND, how, 0);
  };
  std::vector<Step> steps;
  std::string said;
  switch (writer) {
    case Writer::kConfig:
      // The areas go out first and the logical channels a step later. Closing as soon as one write
      // is counted falls between the two, so area 7 arrives and channel 9 does not.
      steps = {{"read", [&] { return !dim.ConfigPage().IsStepping() && Text(config(IDC_CFG_CHANNEL_FIRST + 1)) == "2"; },
                [&] {
                  ::SetWindowText(config(IDC_CFG_AREA_FIRST), "7");
                  ::SetWindowText(config(IDC_CFG_CHANNEL_FIRST), "9");
                  click(config(IDC_CFG_WRITE_ALL));
                }},
               {"areas written", [&] { return writes() == 1; }, close}};
      said = "\"Device Config\": Logical Area was sent; Logical Channel was not sent.";
      break;
    case Writer::kEngineering:
      // Only the comms delay is typed, but the page writes its items in order and that one is
      // last. Stopped after two, it has sent Box Number and Enable Signon, and the typed 3 has not
      // gone out.
      steps = {{"config read", [&] { return !dim.ConfigPage().IsStepping(); }, [&] { dim.GetSheet()->SetActivePage(1); }},
               {"read", [&] { return !dim.EngineeringPage().IsStepping() && Text(eng(IDC_ENG_IDENTITY)) != ""; },
                [&] {
                  ::SetWindowText(eng(IDC_ENG_COMMS_DELAY), "3");
                  click(eng(IDC_ENG_WRITE));
                }},
               {"two items written", [&] { return writes() == 2; }, close}};
      said = "\"Engineering\": Box Number and Enable Signon were sent; Default to Varnet 2, Start Delay, Start Preset "
             "and Comms Delay were not sent.";
      break;
    // Write All and the close happen within one action, so no step of the write can run between
    // them: nothing is sent, and the box has to say so.
    case Writer::kLampRuntime:
      steps = {{"config read", [&] { return !dim.ConfigPage().IsStepping(); }, [&] { dim.GetSheet()->SetActivePage(2); }},
               {"read", [&] { return !dim.LampRuntimePage()->IsStepping() && Text(lamp(IDC_LRT_RUNTIME_FIRST)) == "0:00"; },
                [&] {
                  ::SetWindowText(lamp(IDC_LRT_RUNTIME_FIRST), "5:30");
                  click(lamp(IDC_LRT_WRITE_ALL));
                  close();
                }}};
      said = "\"Lamp Runtime\": Runtime was not sent.";
      break;
  }
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kSettings, std::move(steps))) << failed;
  // One box in all. A question about unwritten values would have been a second one, and its answer
  // No was queued only so that such a failure would not hang the test.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, CString(("The write to 12 Channel Dimmer Box 3 was stopped.\n\n" + said).c_str()));
  EXPECT_EQ(boxes.Last().type & 0xF, static_cast<UINT>(MB_OK));
  // What goes out after the close comes after all that the sheet sent.
  CDeviceInfo device;
  device.m_nDeviceCode = kDimmer;
  device.m_nBox = kBox;
  // Recognises the request sent by RequestMaxChannel: a parameter request with 0 in byte 9 and 9
  // in byte 10.
  const auto marker = [](const Bytes& p) { return p.size() > 10 && p[2] == 0x84 && p[9] == 0 && p[10] == 9; };
  // Counted beforehand because the sheet may have sent the same request itself; what matters is
  // the one that is added now.
  const int markers = net.CountReceived(marker);
  net.sender->RequestMaxChannel(&device);
  // Waits up to 500 * 10 ms = 5 seconds for the marker. Once it has arrived, the write packets
  // sent before it have arrived too, so the counts below are final and not merely early.
  for (int i = 0; i < 500 && net.CountReceived(marker) == markers; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(net.CountReceived(marker), markers + 1);
  EXPECT_EQ(writes(), writer == Writer::kConfig ? 1 : writer == Writer::kEngineering ? 2 : 0);
  // Only the Device Config case gets its area across. The checks that follow hold for all three
  // pages: logical channel, comms delay and runtime are still the simulated device's first values.
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, 1); }), writer == Writer::kConfig ? 7u : 1u);
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 1, 1); }), 1u);
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(2, 0, 0); }), 0u);
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 18, 1); }), 0u);
}

// Each page is paired with two ways of closing, and each way appears twice, so six cases cover the
// three ways without the full nine.
INSTANTIATE_TEST_SUITE_P(
    OkEscapeCloseBox, DimSheetStopTest,
    ::testing::Values(std::make_tuple(static_cast<UINT>(IDCANCEL), Writer::kConfig),
                      std::make_tuple(static_cast<UINT>(IDOK), Writer::kConfig),
                      std::make_tuple(static_cast<UINT>(WM_CLOSE), Writer::kEngineering),
                      std::make_tuple(static_cast<UINT>(IDCANCEL), Writer::kEngineering),
                      std::make_tuple(static_cast<UINT>(IDOK), Writer::kLampRuntime),
                      std::make_tuple(static_cast<UINT>(WM_CLOSE), Writer::kLampRuntime)));

// The write asked for on closing, closed again while it is read back: it
// stops, the sheet says the device has not confirmed what was sent, and
// closes; Cancel is there to do it.
TEST_F(DimSheetTest, ClosingAgainDuringTheWriteOnClosingStopsIt) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  net.options.SetRetryDelay(1000);
  COptKRN::SetLastCfgSettings(1);
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  auto area = [this](int channel) { return ::GetDlgItem(dim.ConfigPage().m_hWnd, IDC_CFG_AREA_FIRST + channel - 1); };
  auto sent = [this](BYTE opcode) {
    return net.CountReceived([opcode](const Bytes& p) { return p.size() > 2 && p[2] == opcode; });
  };
  // The number of parameter requests before the write. Only a higher number shows that the reading
  // back has begun, since the page sent requests on opening too.
  int asked = 0;
  bool stuck = false;
  // The result of Run is not checked. The last step applies only if Cancel failed to stop the
  // write, so in a good run the sheet closes before the script has finished; failed and stuck are
  // checked instead.
  Run(kDimmer, kBox, CDim::kSettings,
      {{"read", [&] { return !dim.ConfigPage().IsStepping() && Text(area(2)) == "1"; },
        [&] {
          ::SetWindowText(area(2), "7");
          // It takes the write but does not answer the reading back.
          net.Inspect([&] {
            dimmer.withholdReplies = true;
            return 0;
          });
          // Taken just before closing, so the next step can tell requests of the reading back from
          // those already sent.
          asked = sent(0x84);
          boxes.Answer({IDYES});
          Close(IDCANCEL).act();
          // While the write on closing runs, OK is greyed and Cancel stays available. Without
          // Cancel the user would have to wait until the sheet gives up on the silent device.
          EXPECT_TRUE(dim.GetSheet()->IsWritingOnClose());
          EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dim.GetSheet()->m_hWnd, IDCANCEL)));
          EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dim.GetSheet()->m_hWnd, IDOK)));
        }},
       {"read back", [&] { return sent(0x85) == 1 && sent(0x84) > asked; },
        [&] {
          // The change has gone out, since one write was counted, and the reading back is under
          // way. The second Cancel arrives in that state and must end it at once.
          Close(IDCANCEL).act();
          stuck = dim.GetSheet()->IsWritingOnClose();
        }},
       // Only when Cancel did not stop it: the sheet ends once it has given up on the device.
       {"given up", [&] { return stuck && !dim.GetSheet()->IsWritingOnClose(); }, [this] { Close(IDCANCEL).act(); }}});
  EXPECT_TRUE(failed.empty()) << failed;
  EXPECT_FALSE(stuck) << "Cancel did not stop the write on closing";
  // The question and the notice. The write itself was taken by the device, as the last check
  // shows, so the text says that it was sent but not confirmed and does not call it undone.
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last().text, CString("The write to 12 Channel Dimmer Box 3 was stopped while it was read back: the "
                                       "changes were sent, but 12 Channel Dimmer Box 3 has not confirmed them."));
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, 2); }), 7u);
}

// The minutes part runs from 0 to 59, and the total has to fit 24 bits: 279620 * 60 + 15 =
// 16777215 = 0xFFFFFF, so one minute more is refused. A sign, trailing characters, a missing colon
// and an empty text are refused as well.
TEST(LampRuntimeText, HoursAndMinutes) {
  struct Case {
    const char* text;
    bool read;
    int minutes;
  };
  for (const Case c : {Case{"1:30", true, 90}, {"0:00", true, 0}, {"100:00", true, 6000}, {"2:05", true, 125},
                       {"279620:15", true, 0xFFFFFF}, {"279620:16", false, 0}, {"1:75", false, 0}, {"1:60", false, 0},
                       {"abc", false, 0}, {"", false, 0}, {"-1:00", false, 0}, {"1:30x", false, 0}, {"130", false, 0}}) {
    int minutes = -1;
    EXPECT_EQ(CDimLampRuntime::ParseRuntime(c.text, &minutes), c.read) << c.text;
    // The result is compared only for texts that read. What happens to the variable when a text is
    // refused is not part of this test.
    if (c.read) {
      EXPECT_EQ(minutes, c.minutes) << c.text;
    }
  }
}

TEST_F(DimSheetTest, LampRuntimesAreReadWrittenAndReadAgain) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  // Minutes, as the device stores them: 6000 shows as "100:00", 0 as "0:00", 125 as "2:05" and 59
  // as "0:59". Hours are not padded, minutes have two digits.
  const std::uint32_t runtimes[4] = {6000, 0, 125, 59};
  for (int c = 1; c <= 4; ++c) dimmer.Set(1, 18, c, runtimes[c - 1]);
  COptKRN::SetLastCfgSettings(0);  // the configuration page reads only its duplicates
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  auto page = [this] { return dim.LampRuntimePage()->m_hWnd; };
  auto text = [&](int c) { return Text(::GetDlgItem(page(), IDC_LRT_RUNTIME_FIRST + c - 1)); };
  auto setText = [&](int c, const char* t) { ::SetWindowText(::GetDlgItem(page(), IDC_LRT_RUNTIME_FIRST + c - 1), t); };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  auto store = [&] {
    return net.Inspect([&] {
      std::vector<std::uint32_t> out;
      for (int c = 1; c <= 4; ++c) out.push_back(dimmer.Get(1, 18, c));
      return out;
    });
  };
  int writes = 0;
  ASSERT_TRUE(Run(145, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.LampRuntimePage()); }},
                   {"read", [&] { return text(4) == "0:59" && !dim.LampRuntimePage()->IsStepping(); },
                    [&] {
                      EXPECT_EQ(text(1), "100:00");
                      EXPECT_EQ(text(2), "0:00");
                      EXPECT_EQ(text(3), "2:05");
                      // 3:20 is 200 minutes. The next step waits for that number in the device and
                      // for the end of the stepping, since Write All sends the other rows too.
                      setText(2, "3:20");
                      click(IDC_LRT_WRITE_ALL);
                    }},
                   {"written", [&] { return store()[1] == 200u && !dim.LampRuntimePage()->IsStepping(); },
                    [&] {
                      // The write count before the refused texts. At the end it must be unchanged,
                      // which shows that neither Write Selected nor Write All sent anything for
                      // them.
                      writes = net.Inspect([&] { return dimmer.writesTaken; });
                      // A text that does not read sends nothing.
                      setText(3, "1:75");
                      ::SetWindowText(::GetDlgItem(page(), IDC_LRT_SELECTED), "3");
                      boxes.Clear();
                      click(IDC_LRT_WRITE_SELECTED);
                      setText(3, "279620:16");  // one minute past what 24 bits hold
                      click(IDC_LRT_WRITE_ALL);
                      // One box for each refusal, with the same range in both. The first text has
                      // too many minutes in the hour, the second is too large as a whole.
                      ASSERT_EQ(boxes.Count(), 2u);
                      EXPECT_EQ(boxes.Shown()[0].text,
                                CString("Lamp Runtime: the runtime of channel 3 \"1:75\" is not hours:minutes it can "
                                        "take (0:00 to 279620:15). Nothing was written."));
                      EXPECT_EQ(boxes.Shown()[1].text,
                                CString("Lamp Runtime: the runtime of channel 3 \"279620:16\" is not hours:minutes it "
                                        "can take (0:00 to 279620:15). Nothing was written."));
                      EXPECT_FALSE(dim.LampRuntimePage()->IsStepping());
                    }},
                   {"refused", [&] { return !dim.LampRuntimePage()->IsStepping(); },
                    [&] {
                      // Clears all rows, the refused text among them, so that each value in the
                      // next step has to come from the device. Channel 3 then shows "2:05" again.
                      for (int c = 1; c <= 4; ++c) setText(c, "");
                      click(IDC_LRT_REQUEST_ALL);
                    }},
                   {"read again", [&] { return text(2) == "3:20" && !dim.LampRuntimePage()->IsStepping(); },
                    [&] {
                      EXPECT_EQ(text(1), "100:00");
                      EXPECT_EQ(text(3), "2:05");
                      EXPECT_EQ(text(4), "0:59");
                    }},
                   Close()}))
      << failed;
  EXPECT_EQ(store(), (std::vector<std::uint32_t>{6000, 200, 125, 59}));
  EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), writes);
}

// Runtimes typed across the whole 24-bit range, written and read again on the
// page, show as typed; the device holds the minutes they name.
TEST_F(DimSheetTest, LampRuntimesReadBackAsTypedAcrossTheRange) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  COptKRN::SetLastCfgSettings(0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  // Values around the places where something changes: the turn of the hour at 59 to 61, the 16-bit
  // border at 65535 and 65536, and the last two numbers that 24 bits hold. Twelve of them make
  // three passes of four channels.
  const std::vector<std::uint32_t> minutes = {0,     1,     59,      60,      61,      599,
                                              6000,  65535, 65536,   1000000, 16777214, 16777215};
  auto page = [this] { return dim.LampRuntimePage()->m_hWnd; };
  auto text = [&](int c) { return Text(::GetDlgItem(page(), IDC_LRT_RUNTIME_FIRST + c - 1)); };
  // Writes minutes as the page does, hours and two digits: 61 gives "1:01" and 1000000 gives
  // "16666:40". The same text serves for typing and for the comparison after reading.
  auto typed = [&](size_t i) {
    char t[32];
    std::snprintf(t, sizeof t, "%u:%02u", minutes[i] / 60, minutes[i] % 60);
    return std::string(t);
  };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  std::vector<Step> steps = {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.LampRuntimePage()); }},
                             {"read", [&] { return !dim.LampRuntimePage()->IsStepping(); }, nullptr}};
  for (size_t first = 0; first < minutes.size(); first += 4) {
    steps.push_back({"typed", nullptr, [&, first] {
                       for (int c = 1; c <= 4; ++c)
                         ::SetWindowText(::GetDlgItem(page(), IDC_LRT_RUNTIME_FIRST + c - 1),
                                         typed(first + static_cast<size_t>(c - 1)).c_str());
                       click(IDC_LRT_WRITE_ALL);
                     }});
    // Waits for the device's own values before the rows are emptied and asked for again. Otherwise
    // the request could be answered with the old runtimes.
    steps.push_back({"written",
                     [&, first] {
                       return !dim.LampRuntimePage()->IsStepping() && net.Inspect([&] {
                         for (int c = 1; c <= 4; ++c)
                           if (dimmer.Get(1, 18, c) != minutes[first + static_cast<size_t>(c - 1)]) return false;
                         return true;
                       });
                     },
                     [&] {
                       for (int c = 1; c <= 4; ++c)
                         ::SetWindowText(::GetDlgItem(page(), IDC_LRT_RUNTIME_FIRST + c - 1), "");
                       click(IDC_LRT_REQUEST_ALL);
                     }});
    // The stepping test comes first: the rows are compared only after the whole reading has ended.
    steps.push_back({"read back",
                     [&, first] {
                       if (dim.LampRuntimePage()->IsStepping()) return false;
                       for (int c = 1; c <= 4; ++c)
                         if (text(c) != typed(first + static_cast<size_t>(c - 1))) return false;
                       return true;
                     },
                     nullptr});
  }
  steps.push_back(Close());
  ASSERT_TRUE(Run(145, kBox, CDim::kSettings, steps)) << failed;
}

// The argument is in milliamperes and the text in amperes. The part after the point keeps its
// zeros: 2005 gives "2.005" and 0 gives "0.000".
TEST(LoadCurrentText, AmperesWithThreeDecimals) {
  for (auto [mA, text] : {std::pair{2005u, "2.005"}, {2500u, "2.500"}, {0u, "0.000"}, {999u, "0.999"}, {65535u, "65.535"}})
    EXPECT_EQ(std::string(CDimLoadCurr::FormatCurrent(mA).GetString()), text) << mA;
}

TEST_F(DimSheetTest, LoadCurrentsAreReadColumnByColumnAndTestsStarted) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  const std::uint32_t reference[4] = {1000, 2005, 0, 65535};
  const std::uint32_t detailed[4] = {2500, 1, 2, 3};
  const std::uint32_t instant[4] = {100, 200, 300, 400};
  for (int c = 1; c <= 4; ++c) {
    // In the first two readings the current lies above the lowest byte. For the reference that
    // byte is filled with 0x5A, which must not show in the current. The detailed reading has a
    // test number there, 6 + c. The instant current has no such byte.
    dimmer.SetStatus(15, 0, c, (reference[c - 1] << 8) | 0x5A);
    dimmer.SetStatus(15, 1, c, (detailed[c - 1] << 8) | static_cast<std::uint32_t>(6 + c));
    dimmer.SetStatus(1, 2, c, instant[c - 1]);
  }
  COptKRN::SetLastCfgSettings(0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  auto page = [this] { return dim.LoadCurrentPage()->m_hWnd; };
  auto text = [&](int id) { return Text(::GetDlgItem(page(), id)); };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  ASSERT_TRUE(Run(145, kBox, CDim::kSettings,
                  {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(dim.LoadCurrentPage()); }},
                   {"reference", [&] { return text(IDC_LDC_REFERENCE_FIRST + 3) == "65.535" && !dim.LoadCurrentPage()->IsStepping(); },
                    [&] {
                      EXPECT_EQ(text(IDC_LDC_REFERENCE_FIRST + 1), "2.005");
                      // The cell keeps the dialog's own "0". A value read from the device would
                      // have three decimals, so the plain zero shows that the column was left out.
                      EXPECT_EQ(text(IDC_LDC_DETAILED_FIRST), "0");  // not chosen: not read
                      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page(), IDC_LDC_WRITE_ALL)));
                      click(IDC_LDC_SELECT_DETAILED);
                      click(IDC_LDC_SELECT_INSTANT);
                      // With more than one column ticked, Request Selected is greyed, while
                      // Request All goes through the ticked columns one after another.
                      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page(), IDC_LDC_REQUEST_SELECTED)));
                      click(IDC_LDC_REQUEST_ALL);
                    }},
                   {"all", [&] { return text(IDC_LDC_INSTANT_FIRST + 3) == "0.400" && !dim.LoadCurrentPage()->IsStepping(); },
                    [&] {
                      EXPECT_EQ(text(IDC_LDC_DETAILED_FIRST), "2.500");
                      EXPECT_EQ(text(IDC_LDC_DETAILED_FIRST + 3), "0.003");
                      // The number of the detailed test, from the lowest byte: channel 2 has 6 + 2
                      // = 8. Its current is 1 mA and is shown separately.
                      EXPECT_EQ(text(IDC_LDC_DETAILED_ID_FIRST + 1), "8");
                      click(IDC_LDC_INIT_REFERENCE);
                      ::SetWindowText(::GetDlgItem(page(), IDC_LDC_TEST_ID), "5");
                      click(IDC_LDC_INIT_DETAILED);
                    }},
                   {"tests", [&] { return net.Inspect([&] { return dimmer.tests.size(); }) == 2u; }, nullptr},
                   Close()}))
      << failed;
  // The tests arrive in the order of the clicks: command 2 for the reference test, then command 3
  // for the detailed one, which carries the typed number 5 as its first value.
  const auto tests = net.Inspect([&] { return dimmer.tests; });
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].command, 2);
  EXPECT_EQ(tests[1].command, 3);
  EXPECT_EQ(tests[1].first, 5);
}

TEST_F(DimSheetTest, DiagnosticsFindTheConnectedPortAndReadAndClearAPortsStatus) {
  auto& panel = net.AddDimmer(207, 9, 0);
  panel.SetStatus(2, 0, 0, 1);  // the panel is connected on its second port
  // The error status of the second port. It is not zero, so the step that presses Clear can tell
  // from the device that the value was really reset.
  panel.SetStatus(2, 1, 1, 0x0102);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 207, 9);
  auto page = [this] { return dim.DiagnosticsPage().m_hWnd; };
  auto text = [&](int id) { return Text(::GetDlgItem(page(), id)); };
  auto click = [&](int id) { ::SendMessage(::GetDlgItem(page(), id), BM_CLICK, 0, 0); };
  // Counts the questions about the connected port only, item 0 of entity 2. Requests for a port's
  // status have the same 2 in byte 9 but another item in byte 10.
  const auto polls = [this] {
    return net.CountReceived([](const Bytes& p) { return p.size() >= 16 && p[0] == 0xAC && p[2] == 0x82 && p[9] == 2 && p[10] == 0; });
  };
  // A slow machine may poll again before the first answer is handled; what
  // matters is that the answer ends the polls.
  int answered = 0;
  ASSERT_TRUE(Run(207, 9, CDim::kDiagnostics,
                  {{"connected", [&] { return text(IDC_DIAG_PORT2) == "Comm Port &2 (RJ - isolated) (Connected)" && !dim.DiagnosticsPage().IsStepping(); },
                    [&] {
                      // Remembered so that the polls caused by the Connected button can be told
                      // from these. Between one and three are accepted, as the timing of the
                      // answer decides how many go out.
                      answered = polls();
                      EXPECT_GE(answered, 1);
                      EXPECT_LE(answered, 3);
                      EXPECT_EQ(text(IDC_DIAG_PORT1), "Comm Port &1 (non isolated)");
                      EXPECT_GT(dim.DiagnosticsPage().List().GetItemCount(), 0);
                      EXPECT_EQ(std::string(dim.DiagnosticsPage().List().GetItemText(0, 1).GetString()), "Port 1");
                      // Choosing another port empties the list, since its rows belong to the port
                      // shown before. That makes a list with rows in the next step proof of a
                      // fresh answer.
                      click(IDC_DIAG_PORT2);
                      EXPECT_EQ(dim.DiagnosticsPage().List().GetItemCount(), 0);
                      click(IDC_DIAG_ERRORS);
                    }},
                   {"errors", [&] { return dim.DiagnosticsPage().List().GetItemCount() > 0; },
                    [&] {
                      click(IDC_DIAG_CLEAR);
                      click(IDC_DIAG_CONNECTED);
                    }},
                   // The Connected button polls again: once, or up to three times if the answer comes late.
                   {"cleared",
                    [&] {
                      // Looks at the device for the cleared status and at the number of polls for
                      // the second button. With two polls at first, three, four or five now are
                      // accepted.
                      const int now = polls();
                      return net.Inspect([&] { return panel.GetStatus(2, 1, 1); }) == 0u && now > answered &&
                             now <= answered + 3;
                    },
                    nullptr},
                   {"answered",
                    [&] {
                      auto& list = dim.DiagnosticsPage().List();
                      return list.GetItemCount() > 0 && std::string(list.GetItemText(0, 1).GetString()) == "Port 2";
                    },
                    [&] {
                      // A later connected-port reply does not mark a port again.
                      EXPECT_EQ(text(IDC_DIAG_PORT1), "Comm Port &1 (non isolated)");
                      EXPECT_EQ(text(IDC_DIAG_PORT2), "Comm Port &2 (RJ - isolated) (Connected)");
                    }},
                   Close()}))
      << failed;
  EXPECT_EQ(net.Inspect([&] { return panel.GetStatus(2, 1, 0); }), 0u);
}

TEST_F(DimSheetTest, DiagnosticsPollThreeTimesAtMost) {
  auto& panel = net.AddDimmer(207, 9, 0);
  panel.withholdReplies = true;
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 207, 9);
  // Wider than the count in the test above: any request of entity 2 counts, whatever its item, so
  // a surplus request of another kind would be noticed too.
  const auto polls = [this] {
    return net.CountReceived([](const Bytes& p) { return p.size() >= 16 && p[0] == 0xAC && p[2] == 0x82 && p[9] == 2; });
  };
  // The panel stays silent, so only the page's own limit can end the polling. After the third poll
  // the step waits another 400 ms, and the count must still be three when the sheet has closed.
  ASSERT_TRUE(Run(207, 9, CDim::kDiagnostics,
                  {{"polled", [&] { return polls() == 3 && !dim.DiagnosticsPage().IsStepping(); }, nullptr},
                   {"no more", nullptr, [&] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }},
                   Close()}))
      << failed;
  EXPECT_EQ(polls(), 3);
}

TEST_F(DimSheetTest, ADeviceWithFourChannelsShowsFourRows) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  // The rows show "100" until an answer comes. Level 0 makes the awaited "0" a sure sign that the
  // device was read.
  dimmer.SetLevel(4, 0);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  ASSERT_TRUE(Run(145, kBox, CDim::kLevels,
                  {{"rows",
                    [&] { return Percent(4) == "0"; },
                    [&] {
                      for (int c = 1; c <= 12; ++c) {
                        EXPECT_EQ(::IsWindowVisible(Item(IDC_CHL_SLIDER_FIRST + c - 1)) != 0, c <= 4) << c;
                        EXPECT_EQ(::IsWindowVisible(Item(IDC_CHL_LABEL_FIRST + c - 1)) != 0, c <= 4) << c;
                      }
                      // The channel spinner has to follow the device as the rows do: its range is
                      // 1 to 4, so a channel the device does not have cannot be chosen.
                      int low = 0, high = 0;
                      ::SendMessage(Item(IDC_CHL_SELECTED_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                                    reinterpret_cast<LPARAM>(&high));
                      EXPECT_EQ(low, 1);
                      EXPECT_EQ(high, 4);
                      // Both write buttons are greyed on this page, where a slider sends its level
                      // as it moves.
                      EXPECT_FALSE(::IsWindowEnabled(Item(IDC_CHL_WRITE_SELECTED)));
                      EXPECT_FALSE(::IsWindowEnabled(Item(IDC_CHL_WRITE_ALL)));
                      EXPECT_EQ(IsDlgButtonChecked(dim.ChannelLevelPage().m_hWnd, IDC_CHL_MESSAGES), BST_CHECKED);
                      // The connection choice is off in the default settings.
                      EXPECT_FALSE(::IsWindowVisible(Item(IDC_CHL_CONNECTION_GROUP)));
                    }},
                   Close(IDCANCEL)}))
      << failed;
}

TEST_F(DimSheetTest, ADeviceThatStopsAnsweringLeavesThePageUsable) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  // The device holds 0 while the page starts at 100 %. If an answer did come through, channel 2
  // would show it, and the check for "100" would fail.
  dimmer.SetLevel(2, 0);
  dimmer.withholdReplies = true;
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  // Counts level requests, marked 0x82 in byte 2. The first comes from opening the page, the
  // second and third from Request All.
  const auto requests = [this] {
    return net.CountReceived([](const Bytes& p) { return p.size() >= 16 && p[0] == 0xAC && p[2] == 0x82; });
  };
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"asked", [&] { return requests() == 1 && !dim.ChannelLevelPage().IsStepping(); },
                    [&] {
                      // No answer: the controls keep what they showed.
                      EXPECT_EQ(Percent(2), "100");
                      EXPECT_EQ(SliderPos(2), 0);
                      ::SendMessage(Item(IDC_CHL_REQUEST_ALL), BM_CLICK, 0, 0);
                    }},
                   {"asked again", [&] { return requests() == 2; },
                    [&] {
                      // Sending does not depend on having read: the slider works on a device that
                      // does not answer, and the level arrives there.
                      Slide(2, 50);
                      EXPECT_EQ(Percent(2), "50");
                    }},
                   {"still taken", [&] { return net.Inspect([&] { return dimmer.Level(2); }) == PercentToLevel(50); },
                    nullptr},
                   // The silence is said once, naming the device, however often it is asked.
                   {"told", [&] { return boxes.Count() == 1; },
                    [&] {
                      // Only the beginning of the message is compared: rfind with position 0 finds
                      // the text at the very start or not at all.
                      EXPECT_EQ(boxes.Last().text.str().rfind("12 Channel Dimmer Box 3 did not answer: ", 0), 0u)
                          << boxes.Last().text.str();
                      ::SendMessage(Item(IDC_CHL_REQUEST_ALL), BM_CLICK, 0, 0);
                    }},
                   {"asked a third time", [&] { return requests() == 3; }, nullptr},
                   Close()}))
      << failed;
  EXPECT_EQ(boxes.Count(), 1u);
}

// A server that did not answer in time, or is gone: nothing the page sends
// reaches the device, so its message names the link's failure and does not
// blame the device.
TEST_F(DimSheetTest, AReadThatNeverReachedTheDeviceNamesTheLinkNotTheDevice) {
  // Stands in for the connection to the server and throws on each packet, as a timeout or a closed
  // connection would. Nothing reaches the simulated network, although the device is there and
  // could answer.
  class FailingServer : public IServerSender {
   public:
    explicit FailingServer(HRESULT error, const char* text) : m_error(error), m_text(text) {}
    HRESULT Send(LONG, LONG, const CPacketString&) override { throw CServerError(m_error, m_text); }

   private:
    HRESULT m_error;
    const char* m_text;
  };
  const struct {
    HRESULT error;
    const char* text;
    // The same sentence with a small first letter, because the message puts it after a colon.
    const char* named;
  } cases[] = {
      {RPC_E_TIMEOUT, "The communications server did not answer in time.",
       "the communications server did not answer in time."},
      {RPC_E_DISCONNECTED, "The communications server closed the connection.",
       "the communications server closed the connection."},
  };
  net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    boxes.Clear();
    CVarnetPacketSender server(nullptr, std::make_shared<FailingServer>(c.error, c.text), 1, nullptr);
    // The sender is a local of this loop, so the one used before has to be put back before the
    // pass ends. The checks in between are EXPECT and not ASSERT, so a failure does not leave the
    // function before that.
    CVarnetPacketSender* previous = SetDeviceSettingsSender(&server);
    const std::string wanted = std::string("The values shown were not read from 12 Channel Dimmer Box 3: ") + c.named;
    // Looks through all boxes shown so far and not only the last, so the order of the messages
    // does not matter.
    const auto told = [&] {
      for (const MessageBoxRequest& box : boxes.Shown())
        if (box.text.str() == wanted) return true;
      return false;
    };
    EXPECT_TRUE(Run(kDimmer, kBox, CDim::kLevels, {{"told", told, nullptr}, Close(IDCANCEL)})) << failed;
    // The opposite check: no box of this run may say that the device did not answer, since it was
    // never asked.
    for (const MessageBoxRequest& box : boxes.Shown())
      EXPECT_EQ(box.text.Find("did not answer:"), -1) << box.text.str();
    SetDeviceSettingsSender(previous);
  }
}

TEST_F(DimSheetTest, RepliesThatAreNotThePagesChangeNothing) {
  net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  net.options.SetOptReqestDeviceSettings(false);  // no read: the page shows only what is fed here
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  // Builds a level reply for one channel: length number n in byte 1, 0x83 in byte 2, the device
  // code, the box with its high byte first, entity and item, the channel in bytes 13 and 15, and
  // the level in byte 16. The buffer is 128 bytes whatever n says.
  auto reply = [](int code, int box, int n, int entity, int item, int channel, int level) {
    Bytes p(128, 0);
    p[0] = 0xAC;
    p[1] = static_cast<BYTE>(n);
    p[2] = 0x83;
    p[3] = static_cast<BYTE>(code);
    p[4] = static_cast<BYTE>(box >> 8);
    p[5] = static_cast<BYTE>(box);
    p[10] = static_cast<BYTE>(entity);
    p[11] = static_cast<BYTE>(item);
    p[13] = static_cast<BYTE>(channel);
    p[15] = static_cast<BYTE>(channel);
    p[16] = static_cast<BYTE>(level);
    return p;
  };
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"fed",
                    nullptr,
                    [&] {
                      // Each packet differs from a matching reply in one respect. The matching one
                      // has the test dimmer's code and box, n = 4, entity 1, item 1 and a channel
                      // from 1 to 12.
                      struct Case {
                        const char* name;
                        Bytes packet;
                      };
                      const Case cases[] = {
                          {"another device", reply(kDimmer, kBox + 1, 4, 1, 1, 1, 0)},
                          {"another code", reply(kDimmer + 1, kBox, 4, 1, 1, 1, 0)},
                          {"n 1", reply(kDimmer, kBox, 1, 1, 1, 1, 0)},
                          {"n 0", reply(kDimmer, kBox, 0, 1, 1, 1, 0)},
                          {"n 32", reply(kDimmer, kBox, 32, 1, 1, 1, 0)},
                          {"other item", reply(kDimmer, kBox, 4, 1, 2, 1, 0)},
                          {"other entity", reply(kDimmer, kBox, 4, 3, 1, 1, 0)},
                          {"channel 0", reply(kDimmer, kBox, 4, 1, 1, 0, 0)},
                          {"channel 13", reply(kDimmer, kBox, 4, 1, 1, 13, 0)},
                          // n = 3: the level byte would be a checksum.
                          {"too short", reply(kDimmer, kBox, 3, 1, 1, 1, 0)},
                      };
                      // All twelve channels are checked after each packet, so a reply put in the
                      // wrong row is found as well. The level 0 in the packets would show as "0"
                      // against the "100" the page starts with.
                      for (const Case& c : cases) {
                        dim.OnPacket(c.packet.data());
                        for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(Percent(ch), "100") << c.name << " " << ch;
                      }
                      // A matching Varnet2 reply and a Varnet1 reply do show.
                      dim.OnPacket(reply(kDimmer, kBox, 4, 1, 1, 2, 0).data());
                      EXPECT_EQ(SliderPos(2), 100);
                      EXPECT_EQ(Percent(2), "0");
                      Bytes v1(128, 0);
                      // The older form is shorter: code and box follow the first byte directly,
                      // then 0x90, the channel and the level. Channel 7 at 128 shows "52".
                      const BYTE head[] = {0x5C, kDimmer, kBox, 0x90, 7, 128};
                      std::copy(std::begin(head), std::end(head), v1.begin());
                      dim.OnPacket(v1.data());
                      EXPECT_EQ(Percent(7), "52");
                      // With "Base Interface" chosen the replies are not the page's.
                      ::CheckRadioButton(dim.ChannelLevelPage().m_hWnd, IDC_CHL_MESSAGES, IDC_CHL_CACHE,
                                         IDC_CHL_BASE_INTERFACE);
                      // The packet is of the kind that was accepted for channel 2 above. Only the
                      // chosen connection differs, so channel 9 has to stay at "100".
                      dim.OnPacket(reply(kDimmer, kBox, 4, 1, 1, 9, 0).data());
                      EXPECT_EQ(Percent(9), "100");
                    }},
                   Close()}))
      << failed;
  // Confirms the premise of the test: no level request was sent, so what the page showed came from
  // the packets fed by hand.
  EXPECT_EQ(net.CountReceived([](const Bytes& p) { return p[0] == 0xAC && p[2] == 0x82; }), 0);
}

TEST_F(DimSheetTest, ClosingMidReadStopsTheTimerAndLeavesNothingListening) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, kDimmer, kBox);
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"reading", [&] { return dim.ChannelLevelPage().IsStepping(); }, nullptr}, Close(IDCANCEL)}))
      << failed;
  // After closing the page no longer steps, the sheet is gone and the page has no window. OnPacket
  // can still be called on dim in this state, which is tried next.
  EXPECT_FALSE(dim.ChannelLevelPage().IsStepping());
  EXPECT_EQ(dim.GetSheet(), nullptr);
  EXPECT_EQ(dim.ChannelLevelPage().m_hWnd, nullptr);
  // A reply after the sheet has gone finds no window and changes nothing.
  dimmer.SetLevel(1, 0);
  Bytes late(128, 0);
  // A reply that would have been accepted while the sheet was open: right code and box, n = 4,
  // channel 1, level 0.
  const BYTE head[] = {0xAC, 4, 0x83, kDimmer, 0, kBox, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0};
  std::copy(std::begin(head), std::end(head), late.begin());
  dim.OnPacket(late.data());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The timer is gone: no request follows the close.
  const int before = net.CountReceived([](const Bytes& p) { return p[0] == 0xAC && p[2] == 0x82; });
  // The pause of 300 ms before the count lets packets already on their way arrive. The 1200 ms
  // after it give a timer left running the time to send another request.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(net.CountReceived([](const Bytes& p) { return p[0] == 0xAC && p[2] == 0x82; }), before);
}

TEST_F(DimSheetTest, PagesByKindAndTheImageMarkedAfterClosing) {
  ASSERT_TRUE(net.Open());
  // Byte 97 of the EEPROM image is what the General page shows in control 1030, so the 80 set here
  // is found again as the text "80".
  std::vector<BYTE> image(300, 0);
  image[97] = 80;
  CDeviceData* dimmer = dim_test::AddProjectDevice(doc, kDimmer, kBox, image);
  CDeviceData* panel = dim_test::AddProjectDevice(doc, 207, 9, image);
  ASSERT_NE(dimmer, nullptr);
  ASSERT_NE(panel, nullptr);

  // Not in the project: nothing shows.
  EXPECT_FALSE(Run(kDimmer, kBox + 1, CDim::kLevels, {Close()}));
  EXPECT_FALSE(shown);

  // The expected tabs stand in the order of the sheet. select tells whether an EEPROM file of the
  // device is the project's selection, which decides whether the panel gets its General page.
  struct Case {
    const char* name;
    int code, box, kind;
    bool select;
    std::vector<std::string> tabs;
    std::string caption;
  };
  const Case cases[] = {
      {"dimmer levels", kDimmer, kBox, CDim::kLevels, false, {"Set Channel Level", "Preset Levels", "Device Config"}, ""},
      {"dimmer settings", kDimmer, kBox, CDim::kSettings, false,
       {"Device Config", "Engineering", "Lamp Runtime", "Load Current", "Battery Test"}, ""},
      {"panel network", 207, 9, CDim::kNetworkElectrical, true, {"General", "Engineering"}, ""},
      {"panel network, nothing selected", 207, 9, CDim::kNetworkElectrical, false, {"Engineering"}, ""},
      {"dimmer diagnostics", kDimmer, kBox, CDim::kDiagnostics, false, {}, ""},
      {"panel diagnostics", 207, 9, CDim::kDiagnostics, false, {"Diagnostics", "Engineering"}, ""},
  };
  for (const Case& c : cases) {
    CSelObj selection;
    if (c.select) {
      selection.SetDevice(c.code, c.box);
      selection.SetKind(kSelEeprom);
      selection.SetName("readee");
    }
    doc.SetSelection(&selection);
    // The marks are taken away before each run, from the project and from both images. The marks
    // found afterwards are then those of this run.
    doc.SetModifiedFlag(FALSE);
    panel->FindEepromFile(0)->SetModified(false);
    dimmer->FindEepromFile(0)->SetModified(false);
    std::vector<std::string> tabs;
    std::string caption;
    const bool ran = Run(c.code, c.box, c.kind,
                    {{"tabs", nullptr,
                      [&] {
                        // The page objects are asked for their captions while the sheet is open,
                        // and the results are kept in locals, because GetSheet gives null once it
                        // has closed.
                        CDimSetSh* sheet = dim.GetSheet();
                        caption = sheet->GetWindowText().GetString();
                        for (int i = 0; i < sheet->GetPageCount(); ++i)
                          tabs.emplace_back(sheet->GetPage(i)->GetCaption().GetString());
                        if (c.kind == CDim::kNetworkElectrical && c.select) {
                          sheet->SetActivePage(0);
                          EXPECT_EQ(Text(::GetDlgItem(sheet->GetPage(0)->m_hWnd, 1030)), "80");
                        }
                      }},
                     Close(IDCANCEL)});
    EXPECT_EQ(tabs, c.tabs) << c.name;
    // Diagnostics of a dimmer has no pages. No sheet appears and the steps do not run, so ran is
    // false there and only shown is checked. The marks below are expected all the same.
    if (c.tabs.empty()) {
      // A sheet without pages is not shown; closing it still counts.
      EXPECT_FALSE(shown) << c.name;
    } else {
      EXPECT_TRUE(ran) << c.name << " " << failed;
      EXPECT_EQ(caption.rfind("Controller Settings ", 0), 0u) << c.name << ": " << caption;
    }
    // Closed by Cancel, the image and the project are still marked.
    CDeviceData* device = c.code == 207 ? panel : dimmer;
    EXPECT_TRUE(device->FindEepromFile(0)->IsModified()) << c.name;
    EXPECT_TRUE(doc.IsModified()) << c.name;
  }
}

}  // namespace

namespace {

// Types into an edit as the keyboard does: everything selected, then the characters.
void TypeInto(HWND edit, const char* text) {
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  // The first character replaces the selected text and the others follow it, so the edit goes
  // through the same changes as with real keys.
  for (const char* c = text; *c; ++c) ::SendMessage(edit, WM_CHAR, static_cast<WPARAM>(*c), 0);
}

}  // namespace

// A reply to a request sent before the technician typed into a field does not
// replace what was typed, which then counts as not written; "Request ..."
// pressed after the typing asks again, and that answer replaces it.
TEST_F(DimSheetTest, ALateReplyLeavesWhatWasTypedAndARequestAfterwardsReplacesIt) {
  // One editable field on each of three pages. entity and parameter identify the request that
  // reads it, request is the button that asks again, and typed differs from device so that the two
  // cannot be confused.
  struct Case {
    const char* name;
    int kind;
    int page;
    int edit;
    int entity;
    int parameter;
    int request;
    const char* typed;
    const char* device;  // what the device's answer shows
  };
  const Case cases[] = {
      {"preset level", CDim::kLevels, 1, IDC_PRL_LEVEL_FIRST, 3, 3, IDC_PRL_REQUEST_ALL, "5%", "100%"},
      {"logical area", CDim::kLevels, 2, IDC_CFG_AREA_FIRST, 1, 0, IDC_CFG_REQUEST_ALL, "7", "1"},
      {"start delay", CDim::kSettings, 1, IDC_ENG_START_DELAY, 0, 13, IDC_ENG_REQUEST, "42", "17"},
  };
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  dimmer.Set(0, 13, 0, 17);
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes asked;
    auto page = [&] { return dim.GetSheet()->GetPage(c.page); };
    auto edit = [&] { return ::GetDlgItem(page()->m_hWnd, c.edit); };
    // Asks the page itself whether the field counts as not written. The page comes from the sheet
    // as a general one and is cast to CDimPage, which keeps that list.
    auto unwritten = [&] {
      const std::vector<int> ids = dynamic_cast<CDimPage*>(page())->UnwrittenControls();
      return std::find(ids.begin(), ids.end(), c.edit) != ids.end();
    };
    size_t before = 0;
    // Looks only at packets received since this case began and keeps the last one that fits.
    // Requests of the earlier cases are still in the record and must not be taken for this one.
    auto askedNow = [&] {
      const std::vector<Bytes> received = net.bus.Received();
      for (size_t i = before; i < received.size(); ++i)
        if (const Bytes& p = received[i]; p.size() > 14 && p[0] == 0xAC && p[2] == 0x84 && p[6] == kDimmer && p[9] == c.entity &&
            p[10] == c.parameter)
          asked = p;
      return !asked.empty();
    };
    // The device has to be silent while the page opens. Its request is then recorded but
    // unanswered, and the answer can be delivered later, after the typing.
    net.Inspect([&] { return dimmer.withholdReplies = true; });
    before = net.bus.Received().size();
    ASSERT_TRUE(Run(kDimmer, kBox, c.kind,
                    {{"open", nullptr, [&] { dim.GetSheet()->SetActivePage(c.page); }},
                     {"asked", askedNow, [&] { TypeInto(edit(), c.typed); }},
                     {"late reply", nullptr,
                      [&] {
                        // Lets the device work out its answer to the recorded request and gives it
                        // to the dialog by hand. Answers are allowed again from here on, so the
                        // request made by the button below gets a normal reply.
                        std::vector<Bytes> replies = net.Inspect([&] {
                          dimmer.withholdReplies = false;
                          return dimmer.Answer(asked);
                        });
                        ASSERT_EQ(replies.size(), 1u);
                        // OnPacket receives only a pointer and no length, so the reply is extended
                        // with zeros to a buffer of fixed size.
                        replies[0].resize(256, 0);
                        dim.OnPacket(replies[0].data());
                        EXPECT_EQ(Text(edit()), c.typed);
                        EXPECT_TRUE(unwritten());
                        ::SendMessage(::GetDlgItem(page()->m_hWnd, c.request), BM_CLICK, 0, 0);
                      }},
                     {"asked again", [&] { return Text(edit()) == c.device; },
                      [&] { EXPECT_FALSE(unwritten()); }},
                     Close()}))
        << failed;
  }
}

// A slider sends its level as it moves. The answer to the levels asked for
// before the slider moved leaves it, and its percent, where the technician put
// them (the device holds what was sent); the other channels show the answer.
// "Request All" afterwards asks again, and its answer shows on every slider.
TEST_F(DimSheetTest, ALateReplyLeavesAMovedSliderWhereItWasPut) {
  auto& dimmer = net.AddDimmer(kDimmer, kBox, 12);
  // Two channels at the same level: channel 1 is left alone and has to show 26 % from the late
  // answer, while channel 3 is moved and must not.
  dimmer.SetLevel(1, 63);  // 26 %
  dimmer.SetLevel(3, 63);
  ASSERT_TRUE(net.Open());
  ASSERT_NE(dim_test::AddProjectDevice(doc, kDimmer, kBox), nullptr);
  Bytes asked;
  // Picks the page's request for the levels of this dimmer, entity 1 and item 1, from the packets
  // received.
  auto askedNow = [&] {
    for (const Bytes& p : net.bus.Received())
      if (p.size() > 14 && p[0] == 0xAC && p[2] == 0x82 && p[6] == kDimmer && p[9] == 1 && p[10] == 1) asked = p;
    return !asked.empty();
  };
  auto level3 = [&] { return net.Inspect([&] { return static_cast<int>(dimmer.Level(3)); }); };
  net.Inspect([&] { return dimmer.withholdReplies = true; });
  ASSERT_TRUE(Run(kDimmer, kBox, CDim::kLevels,
                  {{"asked", askedNow, [&] { Slide(3, 100 - 40, TB_ENDTRACK); }},
                   {"sent", [&] { return level3() == PercentToLevel(40); },
                    [&] {
                      // The answer as the device gave it when asked: channel 3 at 63.
                      std::vector<Bytes> replies = net.Inspect([&] {
                        dimmer.withholdReplies = false;
                        const std::uint8_t sent = dimmer.Level(3);
                        // The answer has to be the one of the time of asking, but the device
                        // already holds the new level. It is set back to 63 for the answer and
                        // restored, all within one Inspect call.
                        dimmer.SetLevel(3, 63);
                        std::vector<Bytes> answer = dimmer.Answer(asked);
                        dimmer.SetLevel(3, sent);
                        return answer;
                      });
                      ASSERT_EQ(replies.size(), 1u);
                      Bytes late = replies[0];
                      late.resize(256, 0);
                      dim.OnPacket(late.data());
                      // Channel 1 shows that the late answer was taken as a whole; only the moved
                      // channel was passed over. Slider and percent stay together at position 60
                      // and 40 %.
                      EXPECT_EQ(Percent(1), "26");
                      EXPECT_EQ(SliderPos(3), 60);
                      EXPECT_EQ(Percent(3), "40");
                      // Still the one packet from the slide: passing over the answer must not make
                      // the page send the level again.
                      EXPECT_EQ(LevelPackets(3), 1);
                      EXPECT_EQ(level3(), PercentToLevel(40));
                      // Level 0 differs from both 63 and the 40 % that was set, so "0" on the page
                      // can come only from the answer to the new request. The comma makes the
                      // function return true, as SetLevel gives nothing of use.
                      net.Inspect([&] { return dimmer.SetLevel(3, 0), true; });
                      ::SendMessage(Item(IDC_CHL_REQUEST_ALL), BM_CLICK, 0, 0);
                    }},
                   {"asked again", [&] { return Percent(3) == "0" && SliderPos(3) == 100; }, nullptr},
                   Close()}))
      << failed;
}

// Each page's "Cancel Read"/"Cancel Write" button stops the sequence it runs,
// at once: the opening read, a "Request All Channels" that steps, and a
// "Write All Channels" before its first step, which then sends nothing and
// leaves what was typed as typed. It is greyed whenever nothing runs.
TEST_F(DimSheetTest, EveryCancelButtonStopsItsPagesSequenceAndIsGreyWhenNoneRuns) {
  auto& dimmer = net.AddDimmer(145, kBox, 4);
  for (int c = 1; c <= 4; ++c) dimmer.Set(1, 18, c, 60);
  net.options.SetRetryDelay(2000);  // the first step of a sequence is far off
  ASSERT_TRUE(net.Open());
  dim_test::AddProjectDevice(doc, 145, kBox);
  const std::uint32_t area = net.Inspect([&] { return dimmer.Get(1, 0, 1); });
  // The same control number is looked up on each page, so one check serves them all.
  constexpr int kCancel = 1163;
  // Describes what can be started on a page. A button number of 0 leaves that part out: Battery
  // Test and Preset Levels are tried with the opening read only, Load Current also with its
  // request.
  struct Case {
    const char* name;
    int kind;
    std::function<CDimPage*()> page;
    int requestAll;  // a Request button whose read steps, or 0
    int writeAll;    // a Write button whose write steps, or 0
    int field;       // what is typed before the write, in this many rows
    int rows;
    const char* typed;
  };
  const Case cases[] = {
      {"Device Config", CDim::kSettings, [this] { return &dim.ConfigPage(); }, IDC_CFG_REQUEST_ALL, IDC_CFG_WRITE_ALL,
       IDC_CFG_AREA_FIRST, 4, "77"},
      {"Engineering", CDim::kSettings, [this] { return &dim.EngineeringPage(); }, IDC_ENG_REQUEST, IDC_ENG_WRITE,
       IDC_ENG_START_DELAY, 1, "5"},
      {"Lamp Runtime", CDim::kSettings, [this] { return dim.LampRuntimePage(); }, IDC_LRT_REQUEST_ALL,
       IDC_LRT_WRITE_ALL, IDC_LRT_RUNTIME_FIRST + 1, 1, "3:20"},
      {"Load Current", CDim::kSettings, [this] { return dim.LoadCurrentPage(); }, IDC_LDC_REQUEST_ALL, 0, 0, 0, nullptr},
      {"Battery Test", CDim::kSettings, [this] { return dim.BatteryTestPage(); }, 0, 0, 0, 0, nullptr},
      {"Preset Levels", CDim::kLevels, [this] { return dim.PresetLevelPage(); }, 0, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = [&](int id) { return ::GetDlgItem(c.page()->m_hWnd, id); };
    auto click = [&](int id) { ::SendMessage(item(id), BM_CLICK, 0, 0); };
    // Started and stopped within one act: no step can come between.
    auto startsAndStops = [&](int button, const char* caption) {
      click(button);
      EXPECT_TRUE(c.page()->IsStepping());
      EXPECT_TRUE(::IsWindowEnabled(item(kCancel)));
      EXPECT_EQ(Text(item(kCancel)), caption);
      click(kCancel);
      EXPECT_FALSE(c.page()->IsStepping());
      EXPECT_FALSE(::IsWindowEnabled(item(kCancel)));
    };
    boxes.Clear();
    // The typed values stay unwritten, so OK at the end brings up the question; No closes the
    // sheet without sending them.
    boxes.Answer({IDNO});  // the sheet asks about what was typed and not written
    ASSERT_TRUE(Run(145, kBox, c.kind,
                    {{"cancel", nullptr,
                      [&] {
                        dim.GetSheet()->SetActivePage(c.page());
                        // Changing to the page starts its reading at once, and the long retry
                        // delay keeps it running until the button is pressed.
                        EXPECT_TRUE(c.page()->IsStepping()) << "the opening read";
                        EXPECT_TRUE(::IsWindowEnabled(item(kCancel)));
                        click(kCancel);
                        EXPECT_FALSE(c.page()->IsStepping());
                        EXPECT_FALSE(::IsWindowEnabled(item(kCancel)));
                        if (c.requestAll) startsAndStops(c.requestAll, "Cancel Read");
                        if (c.writeAll) {
                          // The opening read was stopped: every row written is typed.
                          for (int row = 0; row < c.rows; ++row) ::SetWindowText(item(c.field + row), c.typed);
                          startsAndStops(c.writeAll, "Cancel Write");
                          // After cancelling, the write can be started again, the text is still
                          // there, and the field counts as not written. A stopped write must not
                          // be taken for one that was sent.
                          EXPECT_TRUE(::IsWindowEnabled(item(c.writeAll)));
                          EXPECT_EQ(Text(item(c.field)), c.typed);
                          const auto typed = c.page()->UnwrittenControls();
                          EXPECT_NE(std::find(typed.begin(), typed.end(), c.field), typed.end());
                        }
                      }},
                     Close()}))
        << failed;
  }
  // Checked after all pages have had their turn: no write reached the device, and the runtimes and
  // the first area are what they were at the start.
  EXPECT_EQ(net.Inspect([&] { return dimmer.writesTaken; }), 0);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 18, c); }), 60u);
  EXPECT_EQ(net.Inspect([&] { return dimmer.Get(1, 0, 1); }), area);
}
