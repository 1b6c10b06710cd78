// Preset recall (the packets and the "Presets" dialog), the user buttons,
// the IR commands (their preconditions and the learn and test dialogs they
// open), the device settings sheet, and pictures of the Presets dialog and
// the commands' questions as the program shows them.
#include <gtest/gtest.h>

#include <string>

#include "CommandsFixture.h"
#include "app/PresetsDlg.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/controls/Menu.h"
#include "platform/framework/PrintSetup.h"
#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"
#include "tests/platform/framework/FrameworkTestSupport.h"

namespace {

using varnetsim::Bytes;

// One recall and the packet it should give. The expected bytes stop before the checksum, so they
// are one byte shorter than a Varnet1 packet and two shorter than a Varnet2 one.
struct PacketCase {
  const char* what;
  int preset;
  int area;
  int fade;
  bool varnet2;
  Bytes expected;  // checksum bytes left out
};

// In a Varnet1 packet the area's low byte comes second and the fade is counted in steps of 20:
// 2000 / 20 = 100 = 0x64. Area 300 is 0x012C, so 0x2C is sent. A fade of 1310720 gives 65536, one
// too many for 16 bits, and is held at 0xFFFF, its low byte third and its high byte fifth. Presets
// come in banks of eight: 12 is the fourth of bank 1, hence operation 3.
TEST(PresetPacket, BytesAsTheNetworkTakesThem) {
  // A Varnet2 packet carries the whole area in two bytes, the preset by its own number, and the
  // fade in steps of 10 over three bytes: 2000 / 10 = 200 = 0xC8, and 2000000 / 10 = 200000 =
  // 0x030D40.
  const PacketCase cases[] = {
      {"preset 1, defaults, Varnet1", 1, 1, 2000, false, {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF}},
      {"preset 5 is operation 0x0A", 5, 1, 2000, false, {0x1C, 0x01, 0x64, 0x0A, 0x00, 0x00, 0xFF}},
      {"preset 9 is bank 1, operation 0", 9, 1, 2000, false, {0x1C, 0x01, 0x64, 0x00, 0x00, 0x01, 0xFF}},
      {"preset 12 is bank 1, operation 3", 12, 1, 2000, false, {0x1C, 0x01, 0x64, 0x03, 0x00, 0x01, 0xFF}},
      {"a long fade is clamped", 2, 300, 1310720, false, {0x1C, 0x2C, 0xFF, 0x01, 0xFF, 0x00, 0xFF}},
      {"preset 12, defaults, Varnet2",
       12,
       1,
       2000,
       true,
       {0xAC, 0x03, 0x01, 0xD1, 0x00, 0x01, 0x00, 0x01, 0xFF, 0x00, 0x0C, 0x00, 0x00, 0xC8}},
      {"Varnet2 carries the long fade in 24 bits",
       3,
       0x1234,
       2000000,
       true,
       {0xAC, 0x03, 0x01, 0xD1, 0x00, 0x01, 0x12, 0x34, 0xFF, 0x00, 0x03, 0x03, 0x0D, 0x40}},
  };
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(c.what);
    PresetSettings settings;
    settings.area = c.area;
    settings.fade = c.fade;
    // Sixteen bytes hold the longer of the two formats; zeroed, so that bytes the builder leaves
    // alone read as zero.
    BYTE out[16] = {};
    const int length = BuildPresetPacket(c.preset, settings, c.varnet2, out);
    ASSERT_EQ(length, c.varnet2 ? 16 : 8);
    EXPECT_EQ(Bytes(out, out + c.expected.size()), c.expected);
    // The builder leaves the checksum places zero: one in a packet of 8 bytes, two in one of 16.
    for (int i = static_cast<int>(c.expected.size()); i < length; ++i) EXPECT_EQ(out[i], 0) << "checksum byte " << i;
  }
  BYTE out[16] = {};
  // Presets run from 1 to 12. Just outside either end no packet is built and the length is 0.
  EXPECT_EQ(BuildPresetPacket(0, PresetSettings{}, false, out), 0);
  EXPECT_EQ(BuildPresetPacket(13, PresetSettings{}, true, out), 0);
}

// The packets the simulated network received that start as given.
std::vector<Bytes> ReceivedStarting(const varnetsim::SimBus& bus, BYTE first) {
  // The bus keeps earlier packets too, so callers compare the size of this list before and after a
  // command.
  std::vector<Bytes> found;
  for (const Bytes& p : bus.Received())
    if (!p.empty() && p[0] == first) found.push_back(p);
  return found;
}

// D2Presets is stored as on while D2Features is not set, so the box must be hidden and pressing OK
// must store it cleared. The area and fade entered here then have to show in the next recall's
// packet.
TEST_F(CommandsTest, PresetsDialogSetsAreaAndFadeAndHidesTheVarnet2BoxWithoutTheFeatures) {
  AddSimDevice(207, 3);
  SetInt("Options", "D2Presets", 1);
  StartOnBus();
  // Filled in while the dialog is open and checked after Command returns, when its controls are
  // gone.
  bool hidden = false, messages = false, disabled = false;
  OnDialogs({[&](CWnd* d) {
    hidden = !::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_PRESET_VARNET2));
    messages = ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_PRESET_MESSAGES), BM_GETCHECK, 0, 0) == BST_CHECKED;
    disabled = !::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_PRESET_CACHE)) &&
               !::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_PRESET_CONNECTION));
    EXPECT_EQ(ItemText(d, IDC_PRESET_AREA), "1");
    EXPECT_EQ(ItemText(d, IDC_PRESET_FADE), "2000");
    SetItemText(d, IDC_PRESET_AREA, "7");
    SetItemText(d, IDC_PRESET_FADE, "3000");
    PressButton(d, IDOK);
  }});
  Command(ID_PRESET_CONFIG);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(messages);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(m_app->GetPresetSettings().area, 7);
  EXPECT_EQ(m_app->GetPresetSettings().fade, 3000);
  EXPECT_EQ(m_app->GetPresetSettings().delivery, kPresetMessages);
  EXPECT_EQ(ProfileInt("Options", "D2Presets", -1), 0) << "the hidden box is stored cleared";

  // Cancel keeps what was set.
  OnDialogs({[](CWnd* d) {
    // If Cancel stored anything, the area would be 99 here and in the packet of the recall below.
    SetItemText(d, IDC_PRESET_AREA, "99");
    PressButton(d, IDCANCEL);
  }});
  Command(ID_PRESET_CONFIG);
  EXPECT_EQ(m_app->GetPresetSettings().area, 7);

  // Preset 5 with the values set above: area 7, fade 3000 / 20 = 150 = 0x96, operation 0x0A. The
  // eighth byte, the checksum, is left out of the comparison.
  Command(ID_PRESET_5);
  Bytes sent;
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() == 8 && p[0] == 0x1C; }, 5000, &sent));
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7), (Bytes{0x1C, 0x07, 0x96, 0x0A, 0x00, 0x00, 0xFF}));
}

// With both options on, a recall goes out in the 16-byte form. Clearing the box alone, with
// D2Features still on, is enough to bring back the 8-byte form.
TEST_F(CommandsTest, Varnet2PresetsAreSentWhenTheFeaturesAndTheBoxAreOn) {
  AddSimDevice(207, 3);
  SetInt("Options", "D2Features", 1);
  SetInt("Options", "D2Presets", 1);
  StartOnBus();
  Command(ID_PRESET_12);
  Bytes sent;
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() == 16 && p[0] == 0xAC && p[2] == 0x01; }, 5000,
                                  &sent));
  // Bytes 6 to 13 are compared: area 1, 0xFF, preset 12, and the fade 2000 / 10 = 200 = 0xC8 in
  // three bytes. The six bytes before them and the two checksum bytes are left out.
  EXPECT_EQ(Bytes(sent.begin() + 6, sent.begin() + 14), (Bytes{0x00, 0x01, 0xFF, 0x00, 0x0C, 0x00, 0x00, 0xC8}));

  // The box shows the stored value; cleared, the next recall is a Varnet1 message.
  bool shown = false, checked = false;
  OnDialogs({[&](CWnd* d) {
    shown = ::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_PRESET_VARNET2)) != FALSE;
    checked = ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_PRESET_VARNET2), BM_GETCHECK, 0, 0) == BST_CHECKED;
    SetCheck(d, IDC_PRESET_VARNET2, false);
    PressButton(d, IDOK);
  }});
  Command(ID_PRESET_CONFIG);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(checked);
  EXPECT_EQ(ProfileInt("Options", "D2Presets", -1), 0);
  Command(ID_PRESET_1);
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() == 8 && p[0] == 0x1C; }, 5000, &sent));
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7), (Bytes{0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF}));
}

// The first id of the range makes the ten buttons in an empty project; the tenth is then given a
// packet of its own and run by its command.
TEST_F(CommandsTest, UserButtonTenIsMadeWithTheOthersAndRunsItsPacket) {
  AddSimDevice(207, 3);
  StartOnBus();
  CTPUserButtons* buttons = Doc()->GetUserButtons();
  ASSERT_EQ(buttons->GetCount(), 0);
  Command(ID_USER_BUTTONS_FIRST);
  ASSERT_EQ(buttons->GetCount(), 10) << "the ten buttons are made first";
  const BYTE packet[8] = {0x1C, 0x05, 0x0A, 0x02, 0x00, 0x00, 0xFF, 0x00};
  // Buttons are counted from 0, so number ten is at index 9.
  ASSERT_TRUE(buttons->GetButton(9)->GetTask()->SetPacket(packet));
  // Taken after the packet is stored and before the command, so the check for exactly one more
  // covers the run alone.
  const size_t before = ReceivedStarting(bus, 0x1C).size();
  Command(ID_USER_BUTTON_10);
  Bytes sent;
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() == 8 && p[0] == 0x1C && p[1] == 0x05; }, 5000,
                                  &sent));
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7), Bytes(packet, packet + 7));
  EXPECT_EQ(ReceivedStarting(bus, 0x1C).size(), before + 1);
  // A button that has a packet runs without opening its editor; the test with Ctrl held covers the
  // other way.
  EXPECT_EQ(DialogsSeen(), 0u);
}

// Every button of the "UB" bar runs its own button's packet and no other.
TEST_F(CommandsTest, EachUserButtonSendsItsOwnPacket) {
  AddSimDevice(207, 3);
  StartOnBus();
  CTPUserButtons* buttons = Doc()->GetUserButtons();
  const size_t atStart = ReceivedStarting(bus, 0x1C).size();
  Command(ID_USER_BUTTONS_FIRST);
  ASSERT_EQ(buttons->GetCount(), 10);
  // Gives a packet sent by mistake time to reach the bus before the count is compared.
  PumpFor(50);
  EXPECT_EQ(ReceivedStarting(bus, 0x1C).size(), atStart) << "the range's first id runs no button";
  // Button n recalls preset n of area 0x40 + n.
  auto packetOf = [](int n) {
    // For n = 3 this is 0x1C, 0x43, 0x0A, 0x02, 0x00, 0x00, 0xFF. The second byte differs for each
    // button, so a packet on the bus tells which button sent it.
    return Bytes{0x1C, static_cast<BYTE>(0x40 + n), 0x0A, static_cast<BYTE>(n - 1), 0x00, 0x00, 0xFF};
  };
  // All ten packets are stored before the first button runs: a command that reached the wrong
  // button would then send that button's packet instead of nothing.
  for (int n = 1; n <= 10; ++n) {
    Bytes packet = packetOf(n);
    // SetPacket takes eight bytes; the last, the checksum place, is left zero and is not compared
    // later.
    packet.push_back(0x00);
    ASSERT_TRUE(buttons->GetButton(n - 1)->GetTask()->SetPacket(packet.data())) << n;
  }
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const size_t before = ReceivedStarting(bus, 0x1C).size();
    // This counts on the ten button ids following one another without a gap.
    Command(ID_USER_BUTTON_1 + static_cast<UINT>(n - 1));
    Bytes sent;
    ASSERT_TRUE(WaitSent([&](const Bytes& p) { return p.size() == 8 && p[0] == 0x1C && p[1] == 0x40 + n; }, 5000,
                         &sent));
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 7), packetOf(n));
    // WaitSent returns at the first match, so the bus gets a little longer to receive a second
    // packet before the count is checked.
    PumpFor(50);
    EXPECT_EQ(ReceivedStarting(bus, 0x1C).size(), before + 1) << "one packet, of this button only";
  }
  EXPECT_EQ(DialogsSeen(), 0u);
}

// Holding Ctrl turns the same command from running the button into editing it. The dialog's
// caption, "Action", tells that the editor is what opened.
TEST_F(CommandsTest, UserButtonWithCtrlHeldOpensItsEditor) {
  StartOnBus();
  CMainFrame* frame = m_app->GetMainFrame();
  // Ctrl goes down as a key of the program: the command sees it held.
  PostInputMessage(frame->m_hWnd, WM_KEYDOWN, VK_CONTROL, 0, POINT{0, 0});
  // The posted key has to be taken from the queue before the command runs, or Ctrl would not yet
  // count as held.
  PumpFor(30);
  CString caption;
  OnDialogs({[&](CWnd* d) {
    caption = GetWindowTextString(d->m_hWnd);
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  Command(ID_USER_BUTTON_1);
  // Releases the key, so that Ctrl does not stay held once the test is over.
  PostInputMessage(frame->m_hWnd, WM_KEYUP, VK_CONTROL, 0, POINT{0, 0});
  PumpFor(30);
  EXPECT_EQ(DialogsSeen(), 1u);
  EXPECT_EQ(caption, "Action");
}

// No simulated device is added: what is tried is how the commands judge the selection, which needs
// nothing on the bus.
TEST_F(CommandsTest, IRCommandsActOnlyForTheIRDeviceAndLearnAndTestNeedAModel) {
  StartOnBus();
  // Another device, and the IR device without a model selected: nothing opens.
  Select(207, 3, kSelDevice);
  for (UINT id : {ID_IR_LEARN_CODES, ID_IR_PLAY_CODES, ID_IR_TEST_CODE}) Command(id);
  // The right device, but a file rather than a model is selected, so learning and testing still
  // have nothing to work on.
  Select(172, 1, kSelFlashFile, "IR_MODL_IMO_");
  Command(ID_IR_LEARN_CODES);
  Command(ID_IR_TEST_CODE);
  // No script has been set yet, so this covers the five commands sent so far.
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_EQ(m_boxes->Count(), 0u);
  // Playing needs no model: its dialog opens.
  OnDialogs({});
  Command(ID_IR_PLAY_CODES);
  // Either a dialog or a message box will do, but exactly one of them.
  EXPECT_EQ(DialogsSeen() + m_boxes->Count(), 1u);
}

// What a dialog control shows: an edit's text, or a combo box's entries.
std::vector<std::string> Shown(CWnd* dialog, int id, bool listed) {
  HWND control = ::GetDlgItem(dialog->m_hWnd, id);
  std::vector<std::string> shown;
  char text[256] = {};
  if (!listed) {
    ::GetWindowText(control, text, sizeof text);
    shown.emplace_back(text);
    return shown;
  }
  const LRESULT count = ::SendMessage(control, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Cleared for each entry, so a failed read gives an empty string and not the entry before.
    // CB_GETLBTEXT is given no buffer size, so an entry has to fit in 255 characters.
    text[0] = 0;
    ::SendMessage(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    shown.emplace_back(text);
  }
  return shown;
}

// Learning and testing open their dialog on the model selected under the IR
// device, read from the project's IR database; cancelled, they send nothing
// to the device and leave the project as it was.
TEST_F(CommandsTest, IRLearnAndTestOpenTheirDialogOnTheSelectedModelAndCancelChangesNothing) {
  // Builds a database of two models, notes the state of its files, then opens each dialog, reads
  // one control and cancels. The noted state, the document's modified mark and the packet count
  // must be the same afterwards.
  StartOnBus();
  CDeviceInfo device;
  device.m_nDeviceCode = 172;
  device.m_nBox = 1;
  {
    CTPDIRFileInfo database;
    database.CreateFiles(device);
    database.Read(device);
    ASSERT_TRUE(database.IsLoaded());
    // Put in first, so that the model under test is at index 1 and a command that took the first
    // model would show the wrong caption.
    CTPDIRModel* tv = database.AddModel("TV set", "");
    CTPDIROperation* power = database.AddOperation(tv, "Power");
    power->m_nNumber = 1;
    CTPDIRModel* projector = database.AddModel("Projector", "The meeting room projector");
    // Numbers 3 and 4 tell two rules apart: the number after the last operation is 5, while one
    // more than the count of operations would be 3.
    for (int n : {3, 4}) {
      CTPDIROperation* op = database.AddOperation(projector, n == 3 ? "Lamp on" : "Lamp off");
      op->m_nNumber = n;
      // The last byte is the operation's number, so the two codes differ.
      const BYTE code[] = {0x00, 0x00, 0x00, 0x6D, 0x00, static_cast<BYTE>(n)};
      op->SetCodeBytes(code, sizeof code);
    }
    ASSERT_TRUE(database.Save(FALSE));
  }
  IIRProjectFiles* project = GetIRProjectFiles();
  ASSERT_NE(project, nullptr);
  // What is compared of a database file. The pointer is part of it, so a file replaced by another
  // with the same bytes also counts as a change.
  struct Held {
    const CFFile* file;
    std::vector<BYTE> data;
    bool modified;
    bool operator==(const Held& o) const { return file == o.file && data == o.data && modified == o.modified; }
  };
  // Takes a snapshot of the database's three files. A file the project lacks gives a null pointer,
  // no data and an unmodified mark.
  auto files = [&] {
    std::vector<Held> held;
    for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName}) {
      const CFFile* file = project->GetProjectFile(172, 1, name);
      held.push_back({file, file ? file->Data() : std::vector<BYTE>(), file && file->IsModified()});
    }
    return held;
  };
  const std::vector<Held> before = files();
  // Without this, a missing file would be null before and after and pass as unchanged.
  for (const Held& h : before) ASSERT_NE(h.file, nullptr);
  // Saving the database may already have marked the document, so the later check compares with
  // this value and not with FALSE.
  const BOOL docModified = Doc()->IsModified();
  // Counts the packets that start with 0xAC, whichever device they are for; the comparison adds 1
  // or 0 for each.
  auto sentToIR = [&] {
    size_t n = 0;
    for (const Bytes& p : bus.Received()) n += !p.empty() && p[0] == 0xAC;
    return n;
  };

  struct Case {
    UINT command;
    const char* caption;
    int control;
    bool listed;  // a combo box's entries rather than a text
    std::vector<std::string> shown;
  };
  // Learning is opened twice because each case reads a single control: once the proposed number,
  // once the name made from it.
  const Case cases[] = {
      // The number after the model's last operation is proposed for the code to learn.
      {ID_IR_LEARN_CODES, "Learn Code - Projector", IDC_IR_OPNUMBER, false, {"5"}},
      {ID_IR_LEARN_CODES, "Learn Code - Projector", IDC_IR_OPNAME, false, {"<Operation 5>"}},
      // The model's operations, to pick the one to send.
      {ID_IR_TEST_CODE, "Test Model - Projector", IDC_IR_OPERATIONS, true, {"Lamp on", "Lamp off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Index 1 is the Projector's place in the model list, after the TV set.
    Select(172, 1, kSelIRModel, "Projector", 0, 1);
    const size_t sent = sentToIR();
    CString caption;
    std::vector<std::string> shown;
    OnDialogs({[&](CWnd* d) {
      // Both are read before the Cancel, while the dialog and its controls still exist.
      caption = GetWindowTextString(d->m_hWnd);
      shown = Shown(d, c.control, c.listed);
      PressButton(d, IDCANCEL);
    }});
    Command(c.command);
    EXPECT_EQ(DialogsSeen(), 1u);
    EXPECT_EQ(std::string(caption.GetString()), c.caption);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(m_boxes->Count(), 0u);
    // Leaves time for a packet to go out, so that an equal count means nothing was sent and not
    // that it was still on its way.
    PumpFor(100);
    EXPECT_EQ(sentToIR(), sent) << ReceivedDump();
    EXPECT_TRUE(files() == before);
    EXPECT_EQ(Doc()->IsModified(), docModified);
  }
}

TEST_F(CommandsTest, DeviceSettingsSheetOpensForAProjectDeviceAndItsControllerGoesAfterwards) {
  // A dimmer: its levels sheet.
  AddSimDevice(72, 1);
  StartOnBus();
  // Puts the dimmer into the project, which the sheet needs; four zero bytes are enough content
  // for this test.
  ASSERT_NE(AddProjectFile(72, 1, "DIMMER01DIM_", std::vector<BYTE>(4, 0)), nullptr);
  Select(72, 1, kSelDevice);
  CString caption;
  OnDialogs({[&](CWnd* d) {
    caption = GetWindowTextString(d->m_hWnd);
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  Command(ID_DEVICE_DIMMER_LEVELS);
  EXPECT_EQ(DialogsSeen(), 1u);
  // Twenty characters cover "Controller Settings " with its trailing space; what follows in the
  // caption is not checked.
  EXPECT_EQ(caption.Left(20), "Controller Settings ");
  // The controller went with the sheet: the command runs again.
  OnDialogs({});
  // The second run has no script, so the hook cancels the sheet; seeing one dialog again shows
  // that the first run left nothing behind to block it.
  Command(ID_DEVICE_DIMMER_LEVELS);
  EXPECT_EQ(DialogsSeen(), 1u);
}

// ---- Pictures ------------------------------------------------------------------------------

std::string ShotPath(const char* name) {
  // The folder comes from a macro and is made on each call; mkdir -p leaves an existing one as it
  // is.
  const std::string folder = KESTRUNE_COMMANDS_SHOTS;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

// Saves a picture of the window and checks its layout. The pending messages run first and the
// redraw is forced at once, frame and child windows included, so the picture does not catch a
// half-painted window.
void Shot(CWnd* window, const char* name) {
  PumpFor(30);
  ::RedrawWindow(window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = ShotPath(name);
  EXPECT_TRUE(SaveWindowPng(window->m_hWnd, path.c_str())) << path;
  std::vector<std::string> problems;
  for (const std::string& problem : LayoutProblems(window->m_hWnd)) {
    // An up-down control sits on the edge of the edit box it belongs to.
    const std::string spin = "\" and \"\"";
    if (problem.rfind("overlap:", 0) == 0 && problem.size() > spin.size() &&
        problem.compare(problem.size() - spin.size(), spin.size(), spin) == 0)
      continue;
    problems.push_back(problem);
  }
  // Only the first problem is quoted in the failure; the rest show once it is solved.
  EXPECT_TRUE(problems.empty()) << name << ": " << (problems.empty() ? "" : problems[0]);
}

TEST_F(CommandsTest, PicturesOfThePresetsDialogAndTheQuestions) {
  // Turned on so that the Varnet2 box, hidden without it, is in the picture.
  SetInt("Options", "D2Features", 1);
  AddSimDevice(207, 3);
  StartOnBus();
  OnDialogs({[](CWnd* d) {
    Shot(d, "presets.png");
    PressButton(d, IDCANCEL);
  }});
  Command(ID_PRESET_CONFIG);

  // The questions as real boxes.
  IMessageBoxService* previous = InstallDialogMessageBoxes();
  AddProjectFile(207, 3, "PAGE0001PAG_", std::vector<BYTE>(10, 1));
  Select(207, 3, kSelFlashFile, "PAGE0001PAG_");
  // The first question, about the device, gets No and leads on to the second, about the project.
  // Cancel there keeps the file for the write command below.
  OnDialogs({[](CWnd* box) {
               Shot(box, "remove-file-device.png");
               box->SendMessage(WM_COMMAND, IDNO, 0);
             },
             [](CWnd* box) {
               Shot(box, "remove-file-project.png");
               box->SendMessage(WM_COMMAND, IDCANCEL, 0);
             }});
  Command(ID_FILE_REMOVE);
  OnDialogs({[](CWnd* box) {
    Shot(box, "overwrite-file.png");
    box->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  Command(ID_FILE_WRITE);
  Select(207, 3, kSelDevice);
  // The first dialog has to be confirmed to reach the erase question; cancelling that one leaves
  // the flash as it is.
  OnDialogs({[](CWnd* d) {
               Shot(d, "format-search.png");
               PressButton(d, IDOK);
             },
             [](CWnd* box) {
               Shot(box, "format-erase.png");
               box->SendMessage(WM_COMMAND, IDCANCEL, 0);
             }});
  Command(ID_DEVICE_FORMAT_FLASH);
  OnDialogs({[](CWnd* box) {
    Shot(box, "remove-device.png");
    box->SendMessage(WM_COMMAND, IDNO, 0);
  }});
  Command(ID_DEVICE_REMOVE);
  // The count restarts with each OnDialogs, so this checks the device removal question alone.
  EXPECT_EQ(DialogsSeen(), 1u);
  // The scripted boxes go back in before the fixture is torn down. The test uses EXPECT checks,
  // which carry on after a failure, so this line is still reached.
  SetMessageBoxService(previous);
}

TEST_F(CommandsTest, PrintSetupFromTheFileMenuKeepsTheChoiceForTheRun) {
  StartOnBus();
  // A copy, so it keeps the old values while the program's own setup changes.
  const PrintSetup before = m_app->m_printSetup;
  // Cancel keeps the setup as it was.
  OnDialogs({[](CWnd* d) {
    // Both radio buttons are set by hand, because SetCheck does not clear the other one as a click
    // would. The choice differs from the start value only if that was portrait.
    SetCheck(d, IDC_PRINT_PORTRAIT, false);
    SetCheck(d, IDC_PRINT_LANDSCAPE, true);
    PressButton(d, IDCANCEL);
  }});
  Command(ID_FILE_PRINT_SETUP);
  ASSERT_EQ(DialogsSeen(), 1u);
  EXPECT_EQ(m_app->m_printSetup.orientation, before.orientation);
  CString caption;
  OnDialogs({[&](CWnd* d) {
    caption = GetWindowTextString(d->m_hWnd);
    Shot(d, "print-setup.png");
    // CB_SETCURSEL tells the dialog nothing, so Letter counts only because the selection is read
    // when OK is pressed.
    HWND sizes = ::GetDlgItem(d->m_hWnd, IDC_PRINT_SIZE);
    ::SendMessage(sizes, CB_SETCURSEL, 0, 0);  // Letter
    SetCheck(d, IDC_PRINT_PORTRAIT, false);
    SetCheck(d, IDC_PRINT_LANDSCAPE, true);
    PressButton(d, IDOK);
  }});
  Command(ID_FILE_PRINT_SETUP);
  EXPECT_EQ(caption, "Print Setup");
  EXPECT_EQ(m_app->m_printSetup.paper, PaperSize::Letter);
  EXPECT_EQ(m_app->m_printSetup.orientation, PageOrientation::Landscape);
  // The printer was not touched in the dialog, so pressing OK must hand it back unchanged.
  EXPECT_EQ(m_app->m_printSetup.printer, before.printer);
  // It is an item of the File menu.
  HMENU menu = ::GetMenu(m_app->GetMainFrame()->m_hWnd);
  ASSERT_NE(menu, nullptr);
  // GetMenuState gives -1 for an id the menu does not hold; submenu 0 is the File menu.
  EXPECT_NE(::GetMenuState(::GetSubMenu(menu, 0), ID_FILE_PRINT_SETUP, MF_BYCOMMAND), static_cast<UINT>(-1));
}

}  // namespace
