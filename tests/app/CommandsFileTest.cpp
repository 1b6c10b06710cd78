// The selected file's commands: read, save to the device, save to the PC,
// remove, settings; and the guard that lets one file command run at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "CommandsFixture.h"
#include "app/dialogs/ListSearchDlg.h"
#include "project/DeviceTypeName.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/TestDevices.h"

namespace {

using varnetsim::Bytes;
using test_devices::kBox;
using test_devices::kPanel;
// The same name keys the simulated device's file map, the project file and the selection. The
// expected box and status texts spell it out as literals, so changing it here means changing those
// strings too.
const char kPage[] = "PAGE0001PAG_";

// Looks the name up inside bus.Inspect, and copies the contents in that same call, so the answer
// and the bytes belong to one moment. When the file is absent, data is left untouched, so a caller
// has to check the result before using it.
bool DeviceHas(varnetsim::SimBus& bus, varnetsim::SimFlashDevice* device, const char* name, Bytes* data = nullptr) {
  bool has = false;
  bus.Inspect([&] {
    auto it = device->files.find(name);
    has = it != device->files.end();
    if (has && data) *data = it->second;
  });
  return has;
}

// One round of answers and what must follow. The answers are handed to the message boxes in order,
// and boxes is the exact number expected: Cancel in the first box ends the command after 1, while
// Yes or No leads on to the second.
struct RemoveCase {
  const char* what;
  std::initializer_list<int> answers;
  size_t boxes;
  bool goneFromDevice;
  bool goneFromProject;
};

// The two questions are independent: the first decides only about the device, the second only
// about the project. The cases cover one copy going without the other, in both directions, and
// neither going.
TEST_F(CommandsTest, RemoveFileAsksForTheDeviceThenForTheProject) {
  const RemoveCase cases[] = {
      {"Yes then Cancel: only the device loses it", {IDYES, IDCANCEL}, 2, true, false},
      {"No then OK: only the project loses it", {IDNO, IDOK}, 2, false, true},
      {"Cancel: nothing happens and nothing more is asked", {IDCANCEL}, 1, false, false},
  };
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both copies are put back at the start of a round because the round before may have removed
    // one of them; the first case empties the device, the second the project.
    bus.Inspect([&] { panel->files[kPage] = Bytes(50, 0x31); });
    ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(50, 0x31)), nullptr);
    Select(kPanel, kBox, kSelFlashFile, kPage);
    // Clearing comes before the answers are set, so the count and the indexes into the shown boxes
    // below refer to this round alone.
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    Command(ID_FILE_REMOVE);
    // This has to stop the test on failure, since the lines below index the texts and the shown
    // boxes by position.
    ASSERT_EQ(m_boxes->Count(), c.boxes);
    const std::vector<CString> texts = BoxTexts();
    EXPECT_EQ(texts[0], "Delete File\r\nPAGE0001PAG_\r\nfrom device");
    EXPECT_EQ(m_boxes->Shown()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    if (c.boxes > 1) {
      EXPECT_EQ(texts[1], "Delete File\r\nPAGE0001PAG_\r\nfrom Kestrune");
      EXPECT_EQ(m_boxes->Shown()[1].type & MB_TYPEMASK, MB_OKCANCEL);
    }
    if (c.goneFromDevice) {
      // The delete is only queued when the command returns, so the device is polled while
      // transfers run until the name is gone.
      EXPECT_TRUE(RunTransfers([&] { return !DeviceHas(bus, panel, kPage); }));
    } else {
      // Long enough for a queued delete to have reached the device.
      RunTransfers([] { return false; }, 400);
      EXPECT_TRUE(DeviceHas(bus, panel, kPage));
    }
    // The selection still names the file after the removal, so looking it up yields null exactly
    // when the project's copy is gone.
    CSelObj selection = *Doc()->GetSelection();
    EXPECT_EQ(Doc()->GetSelectedFile(&selection) == nullptr, c.goneFromProject);
  }
}

// No and Yes run through the same steps. With No the device keeps its 20 bytes and the project
// copy stays modified; with Yes the device ends up with the 300 edited bytes and the project copy
// is no longer marked. A directory listing arrives in both rounds.
TEST_F(CommandsTest, SaveToDeviceOverwritesOnYesAndAsksForTheDirectoryEitherWay) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  // The 300 bytes differ in length from the 20 bytes put on the device, so the comparison at the
  // end cannot match by chance when nothing was written.
  const std::vector<BYTE> edited = Pattern(300, 0x10);
  struct Case {
    int answer;
    bool written;
  };
  for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
    SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
    bus.Inspect([&] { panel->files[kPage] = Bytes(20, 0x77); });
    CFFile* file = AddProjectFile(kPanel, kBox, kPage, edited, true);
    ASSERT_NE(file, nullptr);
    CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
    // The listing is emptied before the command, so a count above 0 later shows that a listing has
    // arrived since.
    device->GetDirectory()->RemoveAll();
    Select(kPanel, kBox, kSelFlashFile, kPage);
    m_boxes->Clear();
    m_boxes->Answer({c.answer});
    Command(ID_FILE_WRITE);
    ASSERT_EQ(m_boxes->Count(), 1u);
    EXPECT_EQ(m_boxes->Last().text, CString("Over write existing data?\nFile::PAGE0001PAG_\n") +
                                        GetDeviceTypeNameString(kPanel, 2, kBox));
    EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_TRUE(file->IsModified()) << "not before the device has taken it";
    // The listing arrives afterwards in both cases.
    ASSERT_TRUE(RunTransfers([&] { return device->GetDirectory()->GetCount() > 0; })) << [&] {
      // This text is built only when the assertion fails, because gtest evaluates streamed
      // operands only then. It lists the boxes shown so far, which tells whether an unexpected one
      // held the transfer up.
      std::string told = "boxes:";
      for (const CString& t : BoxTexts()) told += "\n" + std::string(t.GetString());
      return told;
    }();
    // The copy the device took comes back as the project's copy: looked up again.
    int index = -1;
    ASSERT_TRUE(device->GetFlashFiles()->FindByName(kPage, &index));
    file = device->GetFlashFiles()->GetFile(index);
    EXPECT_EQ(file->IsModified(), !c.written);
    Bytes onDevice;
    ASSERT_TRUE(DeviceHas(bus, panel, kPage, &onDevice));
    // Equality is compared with the expected outcome, so the No round also proves that the edited
    // bytes did not reach the device.
    EXPECT_EQ(onDevice == Bytes(edited.begin(), edited.end()), c.written);
  }
}

// A modified project file exists throughout, so what stops the command is the selection: first a
// device node, then a file name that was never added. Neither may open a box or a dialog, or leave
// a transfer pending.
TEST_F(CommandsTest, SaveToDeviceWithoutAFileOrOfADeviceNodeDoesNothing) {
  AddSimDevice(kPanel, kBox);
  StartOnBus();
  AddProjectFile(kPanel, kBox, kPage, Pattern(10, 1), true);
  Select(kPanel, kBox, kSelDevice, "");
  Command(ID_FILE_WRITE);
  Select(kPanel, kBox, kSelFlashFile, "PAGE0009PAG_");
  Command(ID_FILE_WRITE);
  EXPECT_EQ(m_boxes->Count(), 0u);
  EXPECT_EQ(DialogsSeen(), 0u);
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount(), 0);
}

TEST_F(CommandsTest, ReadOfAFlashFileBringsItIntoTheProjectWithTheListing) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  const Bytes stored(500, 0x5A);
  bus.Inspect([&] { panel->files[kPage] = stored; });
  StartOnBus();
  Select(kPanel, kBox, kSelFlashFile, kPage);
  Command(ID_FILE_READ);
  // Waits for the data and the listing together, because the two come from separate answers. The
  // file is looked up afresh on each poll, as it does not exist in the project until the read has
  // delivered it.
  ASSERT_TRUE(RunTransfers([&] {
    CSelObj selection = *Doc()->GetSelection();
    CFFile* file = Doc()->GetSelectedFile(&selection);
    CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
    return file && file->GetDataLength() == stored.size() && device->GetDirectory()->GetCount() == 1;
  }));
  CSelObj selection = *Doc()->GetSelection();
  EXPECT_EQ(Doc()->GetSelectedFile(&selection)->Data(), std::vector<BYTE>(stored.begin(), stored.end()));
}

// Reading a flash file over a project copy with edits the device lacks asks
// first, naming the file and the device; No reads nothing and keeps the edit.
// A copy with nothing to lose (unchanged, or without data) is read at once.
TEST_F(CommandsTest, ReadOverAnEditedCopyAsksAndNoKeepsTheEdit) {
  struct Case {
    const char* what;
    bool modified;
    std::vector<BYTE> copy;
    std::initializer_list<int> answers;
    size_t boxes;
    bool read;
  };
  // The edit has 60 bytes and the device's file 120, so the length alone tells which copy the
  // project holds.
  const std::vector<BYTE> edit = Pattern(60, 0x40);
  const Case cases[] = {
      {"unchanged: read without a question", false, edit, {}, 0, true},
      {"edited, Yes: read", true, edit, {IDYES}, 1, true},
      {"edited, No: the edit stays", true, edit, {IDNO}, 1, false},
      {"edited but empty: read without a question", true, {}, {}, 0, true},
  };
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  const Bytes stored(120, 0x5A);
  bus.Inspect([&] { panel->files[kPage] = stored; });
  StartOnBus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFFile* copy = AddProjectFile(kPanel, kBox, kPage, c.copy, c.modified);
    ASSERT_NE(copy, nullptr);
    Select(kPanel, kBox, kSelFlashFile, kPage);
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    // Marks where this round's packets begin. Earlier rounds did read the file, so their packets
    // may name it and must not be searched in the No case.
    const size_t sent = bus.Received().size();
    Command(ID_FILE_READ);
    ASSERT_EQ(m_boxes->Count(), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(m_boxes->Last().text,
                "PAGE0001PAG_ in the project has changes that are not on Touch Panel Box 3.\r\n\r\n"
                "Read it from the device and replace the changed copy?");
      EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNO);
    }
    // Looks the file up again at each call rather than keeping the pointer from AddProjectFile,
    // since a finished read may have put another object in its place.
    auto current = [&] {
      CSelObj selection = *Doc()->GetSelection();
      return Doc()->GetSelectedFile(&selection);
    };
    if (c.read) {
      ASSERT_TRUE(RunTransfers([&] { return current() && current()->GetDataLength() == stored.size(); }));
      EXPECT_FALSE(current()->IsModified());
      // The read and its listing have ended, and the status bar has said so.
      ASSERT_TRUE(RunTransfers([&] {
        // Both conditions are needed before the next round: no work left over that could send
        // packets after the next count is taken, and the final status text already set, so that it
        // cannot later overwrite the text the No case checks.
        return !m_app->GetTransferStack()->HasWork() &&
               m_app->GetMainFrame()->GetIdleText().Find("transfers done.") >= 0;
      }));
    } else {
      // Long enough for a queued read to have reached the device.
      RunTransfers([] { return false; }, 400);
      const std::vector<Bytes> received = bus.Received();
      const std::string name(kPage);
      // std::search returns the end of the packet when the name does not occur in it, so equality
      // with the end means the packet does not mention the file.
      for (size_t i = sent; i < received.size(); ++i)
        EXPECT_EQ(std::search(received[i].begin(), received[i].end(), name.begin(), name.end()),
                  received[i].end())
            << "nothing names the file on the network";
      // Compares pointers, so the very same object must still be there, not merely one with equal
      // contents. It is fatal because copy is dereferenced next.
      ASSERT_EQ(current(), copy);
      EXPECT_EQ(copy->Data(), edit);
      EXPECT_TRUE(copy->IsModified());
      EXPECT_EQ(m_app->GetMainFrame()->GetIdleText(),
                "Touch Panel Box 3: nothing read; the project keeps its changed PAGE0001PAG_.");
    }
  }
}

// One image makes the full round: read through the dialog, changed in one byte, written back, then
// a read that is cancelled. The board number 1 ties the steps together, as it selects the
// simulated EEPROM, the project image and the lookup afterwards.
TEST_F(CommandsTest, ReadAndWriteOfAnEepromImageGoThroughTheFixedSearchDialog) {
  // A device whose accessory-module image is small, so that the test is quick.
  constexpr int kDevice = 80;
  varnetsim::SimFlashDevice* panel = AddSimDevice(kDevice, kBox);
  Bytes expected;
  bus.Inspect([&] { expected = panel->eeprom[1]; });
  StartOnBus();
  // The image gets a device, a board and a name but no data, so a length equal to the device's
  // image can only come from the read.
  auto* image = new CFFile;
  image->SetDevice(kDevice, kBox);
  image->SetBoard(1);
  image->SetName("readee");
  ASSERT_TRUE(Doc()->AddFile(image, true));
  Select(kDevice, kBox, kSelEeprom, "readee", 1);
  bool fixed = false, option = false, hidden = false;
  // The callback runs while the command is still inside its dialog, so it records what it sees in
  // captured flags and presses OK; the expectations follow once the command has returned.
  OnDialogs({[&](CWnd* d) {
    fixed = !::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_SEARCH_DEVICE)) &&
            !::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOARD));
    option = ::SendMessage(::GetDlgItem(d->m_hWnd, IDC_SEARCH_OPTION1), BM_GETCHECK, 0, 0) == BST_CHECKED;
    hidden = !::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_SEARCH_ON_SIGNON));
    PressButton(d, IDOK);
  }});
  Command(ID_FILE_READ);
  EXPECT_EQ(DialogsSeen(), 1u);
  EXPECT_TRUE(fixed);
  EXPECT_TRUE(option);
  EXPECT_TRUE(hidden);
  ASSERT_TRUE(RunTransfers([&] {
    CFFile* read = Doc()->FindEepromFile(kDevice, kBox, 1);
    return read && read->GetDataLength() == expected.size();
  }, 20000)) << [&] {
    std::string s = "expected " + std::to_string(expected.size()) + ";";
    // On a timeout the lengths of boards 0 to 4 are listed, so an image that landed on the wrong
    // board shows up in the message.
    for (int b = 0; b < 5; ++b)
      if (CFFile* f = Doc()->FindEepromFile(kDevice, kBox, b)) s += " board " + std::to_string(b) + ": " + std::to_string(f->GetDataLength());
    return s + "\n" + std::to_string(bus.Received().size()) + " packets\n" + ReceivedDump().substr(ReceivedDump().size() - 600);
  }();
  CFFile* read = Doc()->FindEepromFile(kDevice, kBox, 1);
  EXPECT_EQ(read->Data(), std::vector<BYTE>(expected.begin(), expected.end())) << "the selected board's image";

  // Written back with a change: the device's EEPROM takes it.
  std::vector<BYTE> changed = read->Data();
  // Exclusive-or with 0xFF flips the whole byte, so it differs whatever the image held (0x5A would
  // become 0xA5), and the length stays the same.
  changed[5] ^= 0xFF;
  ASSERT_TRUE(read->SetData(changed.data(), static_cast<DWORD>(changed.size())));
  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_FILE_WRITE);
  EXPECT_EQ(DialogsSeen(), 1u);
  // The device's image is copied under Inspect and compared as a whole. It differed in byte 5
  // before the write, so a match means the change has arrived.
  ASSERT_TRUE(RunTransfers([&] {
    Bytes now;
    bus.Inspect([&] { now = panel->eeprom[1]; });
    return now == Bytes(changed.begin(), changed.end());
  })) << ReceivedDump().substr(0, 3000);

  // Cancelled, nothing is read.
  OnDialogs({});
  // The count is taken just before the command and compared with itself afterwards, so the check
  // does not depend on the queue being empty.
  const int pending = m_app->GetTransferStack()->GetPendingCount();
  Command(ID_FILE_READ);
  EXPECT_EQ(DialogsSeen(), 1u);
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount(), pending);
}

// Renaming to a name another file of the device has, in the project or in
// the device's listing, is refused before anything is asked of the device.
TEST_F(CommandsTest, ARenameToATakenNameIsRefusedBeforeAnyDeviceRequest) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] {
    panel->files[kPage] = Bytes(30, 1);
    panel->files["PAGE0002PAG_"] = Bytes(30, 2);
  });
  StartOnBus();
  Select(kPanel, kBox, kSelFlashFile, kPage);
  Command(ID_FILE_READ);
  CDeviceData* device = nullptr;
  // With two names in the listing but one file in the project, PAGE0002PAG_ is known only from the
  // listing, and that is the source the refusal below relies on.
  ASSERT_TRUE(RunTransfers([&] {
    device = Doc()->FindDevice(kPanel, kBox);
    return device && device->GetDirectory()->GetCount() == 2 && device->GetFlashFiles()->GetCount() == 1;
  }));
  CSelObj from = *Doc()->GetSelection();
  CSelObj to = from;
  to.SetName("PAGE0002PAG_");
  m_boxes->Clear();
  EXPECT_FALSE(Doc()->RenameFile(&from, &to));
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "PAGE0002PAG_\r\nis already the name of a file of this device.");
  RunTransfers([] { return false; }, 300);
  // The size is tested first so that byte 9 is never read from a shorter packet. The preceding
  // wait gives a queued request time to show up here.
  for (const Bytes& p : bus.Received()) EXPECT_FALSE(p.size() > 9 && p[0] == 0xAC && p[9] == 0x80) << "no rename was sent";
  EXPECT_EQ(FilesOf(panel).count(kPage), 1u);

  // A free name is renamed on the device when the user asks for it.
  to.SetName("PAGE0003PAG_");
  m_boxes->Answer({IDYES, IDYES});
  EXPECT_TRUE(Doc()->RenameFile(&from, &to));
  ASSERT_TRUE(RunTransfers([&] { return FilesOf(panel).count("PAGE0003PAG_") == 1; }));
  // The old name must be gone as well, which tells a rename from a copy under a new name.
  EXPECT_EQ(FilesOf(panel).count(kPage), 0u);
}

// The scripted file dialog supplies the path, and the one request it records must be a save, not
// an open. The result is checked by reading the file back from disk.
TEST_F(CommandsTest, SaveToThePCWritesTheSelectedFileToTheChosenPath) {
  AddSimDevice(kPanel, kBox);
  StartOnBus();
  const std::vector<BYTE> data = Pattern(64, 0x21);
  ASSERT_NE(AddProjectFile(kPanel, kBox, "NAMESAREAANM", data), nullptr);
  Select(kPanel, kBox, kSelFlashFile, "NAMESAREAANM");
  ScriptedCommonDialogs files;
  const CString path = m_dir.File("areas.anm");
  files.Answer({path.GetString()});
  Command(ID_FILE_EXPORT);
  ASSERT_EQ(files.m_fileRequests.size(), 1u);
  EXPECT_FALSE(files.m_fileRequests[0].open);
  // Binary mode keeps the C++ runtime from translating line ends or stopping at a Ctrl-Z byte,
  // either of which would spoil the comparison.
  std::ifstream in(path.GetString(), std::ios::binary);
  // The extra parentheses around the first iterator are needed; without them the line would
  // declare a function instead of a vector.
  const std::vector<BYTE> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, data);
}

// The settings command picks the translation sheet, the font manager, the
// pass filters or the device sheet, in that order of precedence.
TEST_F(CommandsTest, SettingsChoosesTheTranslationSheetThenPassFiltersByTheVarnet2Features) {
  SetInt("Options", "D2Features", 1);
  AddSimDevice(243, 1);
  StartOnBus();
  AddProjectFile(243, 1, "D1TOD2__XLT_", Pattern(16, 0));
  Select(243, 1, kSelFlashFile, "D1TOD2__XLT_");
  // The same command runs twice with different selections: the translation file gives the
  // translation sheet, the device row the pass filters. The two device commands after it keep the
  // device row selected, so their sheets follow from the command itself.
  Command(ID_FILE_SETTINGS);
  Select(243, 1, kSelDevice, "");
  Command(ID_FILE_SETTINGS);
  Command(ID_DEVICE_COMMS_SETTINGS);
  Command(ID_DEVICE_TRANSLATION);
  // Fatal, because the four recorded calls are then indexed in the order the commands were issued.
  ASSERT_EQ(dialogs->calls.size(), 4u);
  EXPECT_STREQ(dialogs->calls[0].what, "translation");
  EXPECT_EQ(dialogs->calls[0].command, ID_FILE_SETTINGS);
  EXPECT_STREQ(dialogs->calls[1].what, "pass filters");
  EXPECT_STREQ(dialogs->calls[2].what, "pass filters");
  EXPECT_EQ(dialogs->calls[2].command, ID_DEVICE_COMMS_SETTINGS);
  EXPECT_STREQ(dialogs->calls[3].what, "translation");
}

// The second command is issued from inside the first one's dialog, where the guard is set. It must
// be dropped without a box or dialog, and the guard must be released once the first command ends,
// even though that ended by Cancel.
TEST_F(CommandsTest, ASecondFileCommandWhileOneRunsDoesNothing) {
  AddSimDevice(kPanel, kBox);
  StartOnBus();
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  ASSERT_TRUE(Doc()->AddFile(image, true));
  ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(8, 1)), nullptr);
  Select(kPanel, kBox, kSelEeprom, "readee");
  bool running = false;
  OnDialogs({[&](CWnd* d) {
    running = m_app->IsInFileCommand();
    // A hot key or a menu command from the dialog's own loop.
    Select(kPanel, kBox, kSelFlashFile, kPage);
    Command(ID_FILE_REMOVE);
    m_app->OnFileCommand(ID_LCD_SETTINGS);
    PressButton(d, IDCANCEL);
  }});
  Command(ID_FILE_READ);
  EXPECT_TRUE(running);
  EXPECT_EQ(DialogsSeen(), 1u) << "no other dialog or sheet opened";
  EXPECT_EQ(m_boxes->Count(), 0u) << "the removal asked nothing";
  EXPECT_FALSE(m_app->IsInFileCommand());
  // Afterwards the commands work again.
  m_boxes->Answer({IDCANCEL});
  // The selection is still the page chosen inside the callback, so the same removal that was
  // ignored there now reaches its first question. No box had been shown before, so the count is
  // exactly 1.
  Command(ID_FILE_REMOVE);
  EXPECT_EQ(m_boxes->Count(), 1u);
}

// After LCD Settings the selection names the panel's image, whatever was
// selected before (the image, the panel's row, a page): Read then reads the
// image, and only after its dialog, whose Cancel reads nothing and keeps the
// edit.
TEST_F(CommandsTest, AnImageReadAfterLCDSettingsStillAsksAndCancelKeepsTheEdit) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(8, 1)), nullptr);
  // What the start asked of the panel ends first.
  PumpFor(20);
  m_app->OnTimerWork();
  PumpFor(20);
  struct Case {
    const char* what;
    int kind;
    const char* name;
  };
  const Case cases[] = {
      {"the image selected", kSelEeprom, "readee"},
      {"the panel's row selected", kSelDevice, "Touch Panel Box 2"},
      {"a page selected", kSelFlashFile, kPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts again from the device's own bytes. Without this the second round's flips
    // could undo the first round's, and the image would then equal the stored one although the
    // sheet had worked.
    CFFile* image = AddProjectFile(kPanel, kBox, "readee", std::vector<BYTE>(stored.begin(), stored.end()));
    ASSERT_NE(image, nullptr);
    Select(kPanel, kBox, c.kind, c.name);
    OnDialogs({[](CWnd* sheet) {
      // The Global page's check boxes (the time-out and the beep) flipped, then OK.
      ::EnumChildWindows(
          sheet->m_hWnd,
          [](HWND child, LPARAM) -> BOOL {
            char cls[32] = {};
            ::GetClassName(child, cls, sizeof cls);
            const LONG style = static_cast<LONG>(::GetWindowLong(child, GWL_STYLE));
            // The low four bits of a button's style hold its type, so they are masked before the
            // comparison. Other children are skipped by returning TRUE, since FALSE would end the
            // enumeration.
            if (std::string(cls) != WC_BUTTON || (style & 0x0F) != BS_AUTOCHECKBOX || !::IsWindowVisible(child))
              return TRUE;
            // BM_SETCHECK changes the mark without notifying anyone, so the click is sent to the
            // parent by hand, after the new state is set, for the page to notice it.
            const LRESULT now = ::SendMessage(child, BM_GETCHECK, 0, 0);
            ::SendMessage(child, BM_SETCHECK, now == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            ::SendMessage(::GetParent(child), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(child), BN_CLICKED),
                          reinterpret_cast<LPARAM>(child));
            return TRUE;
          },
          0);
      sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }});
    Command(ID_LCD_SETTINGS);
    ASSERT_EQ(DialogsSeen(), 1u);
    EXPECT_EQ(Doc()->GetSelection()->GetKind(), kSelFlashFile | kSelEeprom) << "the selection names the image";
    ASSERT_NE(image->Data(), std::vector<BYTE>(stored.begin(), stored.end())) << "the sheet changed the image";
    // Copied after the sheet has closed, so it holds the edit that the cancelled read must leave
    // alone.
    const std::vector<BYTE> edited = image->Data();
    const int pending = m_app->GetTransferStack()->GetPendingCount();
    OnDialogs({});
    Command(ID_FILE_READ);
    EXPECT_EQ(DialogsSeen(), 1u) << "the image's read asks first";
    // Messages are pumped on both sides of the timer work, so a read queued by mistake would have
    // had its chance to start before the checks.
    PumpFor(50);
    m_app->OnTimerWork();
    PumpFor(50);
    EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount(), pending) << "nothing is queued";
    EXPECT_FALSE(m_app->GetTransferStack()->GetActivity(nullptr)) << "nothing runs";
    // The pointer comparison shows that the image was not replaced, and makes sure the one
    // inspected next is the one the project holds.
    ASSERT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0), image);
    EXPECT_EQ(image->Data(), edited) << "the image keeps the edit";
  }
}

}  // namespace
