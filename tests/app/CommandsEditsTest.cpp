// What the transfers do to the project's changed copies: a saved file stops
// counting as changed only when its device took what was sent, a read that
// arrives over a copy changed since it was asked for asks first, Read From
// Device asks before its image replaces an edited one, and Delete File is
// offered for flash files only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CommandsFixture.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/TPNew.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/TestDevices.h"

// Named: the tests of this program are compiled in batches.
namespace edited_copies {

using test_devices::kBox;
using test_devices::kPanel;
using varnetsim::Bytes;
const char kPage[] = "PAGE0001PAG_";
const char kDimmerFile[] = "DIMMER__SYS_";

class EditsTest : public CommandsTest {
 protected:
  CFFile* Copy(const char* name) {
    CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
    int index = -1;
    return device && device->GetFlashFiles()->FindByName(name, &index)
               ? device->GetFlashFiles()->GetFile(index)
               : nullptr;
  }
  // Runs the transfers until the queue has ended everything it was asked
  // (and the status bar has said how), the message boxes answered as they come.
  // The box that tells how a batch ended is posted to the program's own loop
  // when the status bar says it: the wait ends once no posted command is left.
  bool Settle(int milliseconds = 20000) {
    return RunTransfers(
        [&] {
          CD2FTransferStack* stack = m_app->GetTransferStack();
          MSG waiting;
          return !stack->HasWork() && !stack->GetActivity(nullptr) &&
                 m_app->GetMainFrame()->GetIdleText().Right(1) == "." &&
                 !PeekMessage(&waiting, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE);
        },
        milliseconds);
  }
  bool Named(const Bytes& packet, const std::string& name) {
    return std::search(packet.begin(), packet.end(), name.begin(), name.end()) != packet.end();
  }
  std::string IdleText() { return m_app->GetMainFrame()->GetIdleText().str(); }
  bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
};

// Save to device leaves the file marked as changed until the device has
// taken what was sent: a device that does not answer, or refuses the file at
// its open or its close, leaves the mark, and so does a change made while
// the write ran. A later read over the copy then asks, and No keeps it.
TEST_F(EditsTest, ASavedFileStopsCountingAsChangedOnlyWhenTheDeviceTookWhatWasSent) {
  SetInt("Options", "RetryDelay", 100);
  SetInt("Options", "Retries", 1);
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  const std::vector<BYTE> edit = Pattern(300, 0x10), again = Pattern(300, 0x60);
  const Bytes old(20, 0x77);
  using Panel = varnetsim::SimFlashDevice;
  struct Case {
    const char* what;
    std::function<void(Panel&)> panelState;
    int answer;         // to "Over write existing data?"
    bool editAgain;     // the copy changed while the write ran
    bool taken;         // the panel holds the copy's first edit afterwards
    bool stillChanged;  // the copy still counts as changed
  };
  const Case cases[] = {
      {"taken over the old file", [](Panel&) {}, IDYES, false, true, false},
      {"taken as a new file, without leave to overwrite", [](Panel& p) { p.files.erase(kPage); }, IDNO, false,
       true, false},
      {"refused: no leave to overwrite", [](Panel&) {}, IDNO, false, false, true},
      {"the panel does not answer", [](Panel& p) { p.faults.switchedOff = true; }, IDYES, false, false, true},
      {"refused at its open", [](Panel& p) { p.faults.refuseOpens = 0x87; }, IDYES, false, false, true},
      {"discarded at its close", [](Panel& p) { p.faults.closeStatus = 0x86; }, IDYES, false, false, true},
      {"changed again while it was written", [](Panel&) {}, IDYES, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bus.Inspect([&] {
      panel->faults = {};
      panel->files[kPage] = old;
      c.panelState(*panel);
    });
    // A new copy, not one filed over the last case's: the panel's file was set behind the program's back,
    // so what the program last wrote to it is no measure.
    Doc()->DeleteDevice(kPanel, kBox);
    CFFile* file = AddProjectFile(kPanel, kBox, kPage, edit, true);
    ASSERT_NE(file, nullptr);
    Select(kPanel, kBox, kSelFlashFile, kPage);
    m_boxes->Clear();
    m_boxes->Answer({c.answer});
    Command(ID_FILE_WRITE);
    ASSERT_EQ(m_boxes->Count(), 1u);
    EXPECT_TRUE(file->IsModified()) << "not before the panel has the file";
    if (c.editAgain) ASSERT_TRUE(file->SetData(again.data(), static_cast<DWORD>(again.size())));
    ASSERT_TRUE(Settle());
    bus.Inspect([&] { panel->faults = {}; });
    Bytes onPanel;
    bus.Inspect([&] {
      auto it = panel->files.find(kPage);
      if (it != panel->files.end()) onPanel = it->second;
    });
    EXPECT_EQ(onPanel == Bytes(edit.begin(), edit.end()), c.taken);
    // A write that ended as asked comes back as an unchanged copy of what
    // was sent, which takes the copy's place unless it was changed again.
    CFFile* now = Copy(kPage);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Data(), c.editAgain ? again : edit);
    EXPECT_EQ(now->IsModified(), c.stillChanged);
    if (c.editAgain) EXPECT_TRUE(EndsWith(IdleText(), "Kept the changed PAGE0001PAG_.")) << IdleText();

    // Read from the device afterwards: a copy still changed is asked about, and No keeps it.
    const std::vector<BYTE> held = now->Data();
    const size_t asked = m_boxes->Count();
    m_boxes->Answer({IDNO});
    Command(ID_FILE_READ);
    ASSERT_EQ(m_boxes->Count(), asked + (c.stillChanged ? 1u : 0u));
    if (c.stillChanged) {
      EXPECT_EQ(m_boxes->Last().text.str().find("PAGE0001PAG_ in the project has changes that are not on"),
                0u);
      EXPECT_EQ(Copy(kPage)->Data(), held);
    } else {
      m_boxes->Clear();  // the unused answer
    }
    ASSERT_TRUE(Settle());
  }
}

// An edited EEPROM image saved to its device no longer counts as changed
// once the device took it, so that Read From Device does not claim changes
// the device lacks; one the device refused still does.
TEST_F(EditsTest, AnImageTheDeviceTookNoLongerCountsAsChanged) {
  SetInt("Options", "RetryDelay", 100);
  SetInt("Options", "Retries", 1);
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  struct Case {
    const char* what;
    bool refused;
  };
  for (const Case c : {Case{"taken", false}, Case{"refused", true}}) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> edit = Pattern(stored.size(), c.refused ? 0x55 : 0x21);
    bus.Inspect([&] { panel->faults.refuseMemoryWrites = c.refused; });
    Doc()->DeleteDevice(kPanel, kBox);
    auto* image = new CFFile;
    image->SetDevice(kPanel, kBox);
    image->SetName("readee");
    image->SetData(edit.data(), static_cast<DWORD>(edit.size()));
    image->SetModified(true);
    ASSERT_TRUE(Doc()->AddFile(image, true));
    Select(kPanel, kBox, kSelEeprom, "readee");
    m_boxes->Clear();
    OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
    Command(ID_FILE_WRITE);
    ASSERT_EQ(DialogsSeen(), 1u);
    EXPECT_TRUE(image->IsModified()) << "not before the device has the image";
    ASSERT_TRUE(Settle(30000));
    bus.Inspect([&] { panel->faults.refuseMemoryWrites = false; });
    Bytes now;
    bus.Inspect([&] { now = panel->eeprom[0]; });
    EXPECT_EQ(now == Bytes(edit.begin(), edit.end()), !c.refused);
    ASSERT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0), image);
    EXPECT_EQ(image->IsModified(), c.refused);
    // Read From Device asks only about changes the device lacks.
    const size_t asked = m_boxes->Count();
    m_boxes->Answer({IDCANCEL});
    Select(kPanel, kBox, kSelDevice);
    OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
    Command(ID_DEVICE_READ_DIRECTORY);
    ASSERT_EQ(m_boxes->Count(), asked + (c.refused ? 1u : 0u));
    m_boxes->Clear();
    ASSERT_TRUE(Settle(30000));
  }
}

// A read that arrives over a copy changed since the read was asked for asks
// before it replaces the copy: No keeps the change (and the status bar says
// so), Yes takes the device's copy. Changes the user already let go when the
// read was asked for are not asked about again, and an unchanged copy is
// replaced without a word.
TEST_F(EditsTest, AReadArrivingOverACopyChangedMeanwhileAsksFirst) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  const Bytes stored(120, 0x5A);
  bus.Inspect([&] { panel->files[kPage] = stored; });
  StartOnBus();
  const std::vector<BYTE> old(40, 0x21), before = Pattern(60, 0x40), meanwhile = Pattern(70, 0x90);
  const std::vector<BYTE> device(stored.begin(), stored.end());
  enum Start { kNoCopy, kUnchanged, kEdited };
  enum Meanwhile { kNothing, kEdit, kNewCopy };
  struct Case {
    const char* what;
    Start start;
    Meanwhile meanwhile;
    std::initializer_list<int> answers;  // before the read, then when it arrives
    size_t questions;
    bool replaced;
  };
  const Case cases[] = {
      {"unchanged: replaced without a question", kUnchanged, kNothing, {}, 0, true},
      {"changed meanwhile, No: kept", kUnchanged, kEdit, {IDNO}, 1, false},
      {"changed meanwhile, Yes: replaced", kUnchanged, kEdit, {IDYES}, 1, true},
      {"edited and let go before the read: replaced", kEdited, kNothing, {IDYES}, 1, true},
      {"edited, let go, then changed again, No: kept", kEdited, kEdit, {IDYES, IDNO}, 2, false},
      {"no copy, one imported meanwhile, No: kept", kNoCopy, kNewCopy, {IDNO}, 1, false},
  };
  const std::string arrived =
      "PAGE0001PAG_ was changed in the project while it was being read from Touch Panel Box 3.\r\n\r\n"
      "Replace the changed copy with the device's copy?";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc()->DeleteDevice(kPanel, kBox);
    if (c.start == kNoCopy) {
      ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0002PAG_", old), nullptr);
    } else {
      ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, c.start == kEdited ? before : old, c.start == kEdited),
                nullptr);
    }
    Select(kPanel, kBox, kSelFlashFile, kPage);
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    Command(ID_FILE_READ);
    // While the read runs, before the timer work has filed anything.
    if (c.meanwhile == kEdit) {
      CFFile* copy = Copy(kPage);
      ASSERT_NE(copy, nullptr);
      ASSERT_TRUE(copy->SetData(meanwhile.data(), static_cast<DWORD>(meanwhile.size())));
      copy->SetModified(true);
    } else if (c.meanwhile == kNewCopy) {
      ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, meanwhile, true), nullptr);
    }
    ASSERT_TRUE(Settle());
    ASSERT_EQ(m_boxes->Count(), c.questions);
    if (c.meanwhile != kNothing) {
      EXPECT_EQ(m_boxes->Last().text.str(), arrived);
      EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNO);
    }
    ASSERT_NE(Copy(kPage), nullptr);
    EXPECT_EQ(Copy(kPage)->Data(), c.replaced ? device : meanwhile);
    EXPECT_EQ(Copy(kPage)->IsModified(), !c.replaced);
    if (!c.replaced) EXPECT_TRUE(EndsWith(IdleText(), "Kept the changed PAGE0001PAG_.")) << IdleText();
  }
}

// The same for an EEPROM image read by Flash > Read, and for a file that
// Load All Files reads after the listing came: a change made while they run
// is asked about when they arrive.
TEST_F(EditsTest, ImageAndLoadAllReadsAskAboutChangesMadeWhileTheyRan) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files[kPage] = Bytes(150, 0x5A); });
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  const std::vector<BYTE> edit = Pattern(stored.size(), 0x33);
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  image->SetData(stored.data(), static_cast<DWORD>(stored.size()));
  // As read from the panel: the read asks nothing when it starts.
  image->SetDeviceBaseline();
  ASSERT_TRUE(Doc()->AddFile(image, true));
  Select(kPanel, kBox, kSelEeprom, "readee");
  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  m_boxes->Clear();
  m_boxes->Answer({IDNO});
  Command(ID_FILE_READ);
  ASSERT_EQ(m_boxes->Count(), 0u);
  ASSERT_EQ(DialogsSeen(), 1u);
  ASSERT_TRUE(image->SetData(edit.data(), static_cast<DWORD>(edit.size())));
  image->SetModified(true);
  ASSERT_TRUE(Settle(30000));
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(
      m_boxes->Last().text.str(),
      "The EEPROM image was changed in the project while it was being read from Touch Panel Box 3.\r\n\r\n"
      "Replace the changed copy with the device's copy?");
  ASSERT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0), image);
  EXPECT_EQ(image->Data(), edit);
  EXPECT_TRUE(EndsWith(IdleText(), "Kept the changed EEPROM image.")) << IdleText();

  // Load All Files: the image let go at its question; the page changed once the listing has come.
  ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(30, 1)), nullptr);
  Select(kPanel, kBox, kSelDevice);
  m_boxes->Clear();
  m_boxes->Answer({IDYES});
  Command(ID_DEVICE_READ_ALL);
  ASSERT_EQ(m_boxes->Count(), 1u) << "the edited image is asked about before anything starts";
  CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
  ASSERT_TRUE(RunTransfers([&] { return !device->GetLoadAll(); }, 30000));
  ASSERT_NE(Copy(kPage), nullptr);
  ASSERT_EQ(Copy(kPage)->GetDataLength(), 30u) << "the page has not arrived yet";
  const std::vector<BYTE> changed = Pattern(30, 0x70);
  ASSERT_TRUE(Copy(kPage)->SetData(changed.data(), static_cast<DWORD>(changed.size())));
  Copy(kPage)->SetModified(true);
  m_boxes->Answer({IDNO});
  ASSERT_TRUE(Settle(30000));
  ASSERT_EQ(m_boxes->Count(), 2u);
  EXPECT_EQ(
      m_boxes->Last().text.str().find("PAGE0001PAG_ was changed in the project while it was being read"), 0u);
  EXPECT_EQ(Copy(kPage)->Data(), changed);
  EXPECT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0)->Data(), std::vector<BYTE>(stored.begin(), stored.end()))
      << "the image the user let go was read";
}

// The questions before a read see a copy's edits by its bytes: a copy that
// an editor filed without marking it (the scene editor's rewrite, the IR and
// dimmer grids) is asked about and No keeps it, while an image a settings
// sheet only marked on its close is read without a question.
TEST_F(EditsTest, LoadAllAsksAboutCopiesChangedWithoutAMarkAndNotAboutCopiesOnlyMarked) {
  const char kScenes[] = "SCENE001SCN_";
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files[kScenes] = Bytes(60, 0x5C); });
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  ASSERT_NE(AddProjectFile(kPanel, kBox, "readee", {}), nullptr);
  m_boxes->Clear();
  Command(ID_DEVICE_READ_ALL);
  ASSERT_TRUE(Settle(30000));
  ASSERT_EQ(m_boxes->Count(), 0u);
  ASSERT_NE(Copy(kScenes), nullptr);
  CFFile* image = Doc()->FindEepromFile(kPanel, kBox, 0);
  ASSERT_NE(image, nullptr);
  ASSERT_GT(image->GetDataLength(), 0u);
  const std::vector<BYTE> readImage = image->Data();

  // A settings sheet closed without a change marks the image; an editor files a new scene copy unmarked.
  image->SetModified(true);
  const std::vector<BYTE> moved = Pattern(60, 0x21);
  auto* scenes = new CFFile;
  scenes->SetDevice(kPanel, kBox);
  scenes->SetName(kScenes);
  scenes->SetData(moved.data(), static_cast<DWORD>(moved.size()));
  ASSERT_TRUE(Doc()->AddFile(scenes, true));
  EXPECT_TRUE(CKestruneDoc::HoldsEdits(scenes));
  EXPECT_FALSE(CKestruneDoc::HoldsEdits(image));

  m_boxes->Answer({IDNO});
  Command(ID_DEVICE_READ_ALL);
  ASSERT_EQ(m_boxes->Count(), 1u);
  const std::string question = m_boxes->Last().text.str();
  EXPECT_EQ(question.find("1 file in the project has changes that are not on Touch Panel Box 3:\r\nSCENE001SCN_\r\n"),
            0u)
      << question;
  EXPECT_EQ(question.find("EEPROM image"), std::string::npos) << question;
  ASSERT_TRUE(Settle(30000));
  EXPECT_EQ(m_boxes->Count(), 1u) << "nothing more is asked";
  ASSERT_EQ(Copy(kScenes), scenes);
  EXPECT_EQ(scenes->Data(), moved);
  EXPECT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0)->Data(), readImage);
  EXPECT_TRUE(EndsWith(IdleText(), "Kept the changed SCENE001SCN_.")) << IdleText();
  Bytes onPanel;
  bus.Inspect([&] { onPanel = panel->files[kScenes]; });
  EXPECT_EQ(onPanel, Bytes(60, 0x5C));
}

// Delete File is offered for a flash file only, in the main menu as in the
// tree's: an EEPROM image is the device's memory, and a device, an IR model
// or nothing names no file. Sent all the same, it deletes nothing, asks
// nothing of the device and says why, without the image's inner name.
TEST_F(EditsTest, DeleteFileIsOfferedForAFlashFileOnlyAndOtherwiseSaysWhyNothingWasDeleted) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files[kPage] = Bytes(30, 1); });
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(30, 1)), nullptr);
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  image->SetData(Pattern(64, 2).data(), 64);
  ASSERT_TRUE(Doc()->AddFile(image, true));
  struct Case {
    const char* what;
    int kind;
    const char* name;
    bool offered;
    const char* reason;  // the start of what is said when it comes all the same
  };
  const Case cases[] = {
      {"a flash file", kSelFlashFile, kPage, true, nullptr},
      {"the EEPROM image", kSelEeprom, "readee", false,
       "Nothing was deleted: the EEPROM image of Touch Panel Box 3 is the device's settings memory"},
      {"the EEPROM image as LCD Settings names it", kSelFlashFile | kSelEeprom, "readee", false,
       "Nothing was deleted: the EEPROM image of Touch Panel Box 3 is the device's settings memory"},
      {"the device", kSelDevice, "Touch Panel Box 3", false, "Nothing was deleted: no file is selected."},
      {"an IR model", kSelIRModel, "Model 1", false, "Nothing was deleted: no file is selected."},
      {"nothing", 0, "", false, "Nothing was deleted: no file is selected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(kPanel, kBox, c.kind, c.name);
    RecordingCmdUI ui;
    ui.m_nID = ID_FILE_REMOVE;
    ui.DoUpdate(m_app->GetMainFrame(), TRUE);
    EXPECT_EQ(ui.enabled, c.offered);
    if (c.offered) continue;
    m_boxes->Clear();
    Command(ID_FILE_REMOVE);
    EXPECT_EQ(m_boxes->Count(), 0u) << "the menu's command does nothing while greyed";
    const size_t sent = bus.Received().size();
    m_app->OnFileCommand(ID_FILE_REMOVE);
    ASSERT_EQ(m_boxes->Count(), 1u);
    EXPECT_EQ(m_boxes->Last().text.str().find(c.reason), 0u) << m_boxes->Last().text.str();
    EXPECT_EQ(m_boxes->Last().text.str().find("readee"), std::string::npos);
    EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_OK);
    RunTransfers([] { return false; }, 300);
    const std::vector<Bytes> received = bus.Received();
    for (size_t i = sent; i < received.size(); ++i) EXPECT_FALSE(Named(received[i], "readee"));
    EXPECT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0), image);
    EXPECT_NE(Copy(kPage), nullptr);
    EXPECT_EQ(FilesOf(panel).count(kPage), 1u);
  }
}

// Device > Read From Device with "Load EE Config" asks before the device's
// image replaces an edited one: Yes replaces it, No reads the file list and
// keeps it (the status bar says so), Cancel reads nothing. An unchanged image
// is read without a question, and none is asked when the image is not read.
TEST_F(EditsTest, ReadFromDeviceAsksBeforeItsImageReplacesAnEditedOne) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files[kPage] = Bytes(30, 1); });
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  const std::vector<BYTE> device(stored.begin(), stored.end()), edit = Pattern(stored.size(), 0x44);
  struct Case {
    const char* what;
    bool edited;
    bool loadImage;  // "Load EE Config"
    std::initializer_list<int> answers;
    bool asked, listingRead, imageRead;
    const char* status;  // the end of the status bar's line
  };
  const Case cases[] = {
      {"unchanged", false, true, {}, false, true, true, nullptr},
      {"edited, Yes", true, true, {IDYES}, true, true, true, nullptr},
      {"edited, No", true, true, {IDNO}, true, true, false, "  Kept the changed EEPROM image."},
      {"edited, Cancel",
       true,
       true,
       {IDCANCEL},
       true,
       false,
       false,
       "Touch Panel Box 3: nothing read; the project keeps its changed EEPROM image."},
      {"edited, without Load EE Config", true, false, {}, false, true, false, nullptr},
  };
  const std::string question =
      "The EEPROM image of Touch Panel Box 3 in the project has changes that are not on the device.\r\n\r\n"
      "Read From Device would replace it with the device's image.\r\n"
      "Yes: replace it.  No: read the file list and keep it.  Cancel: read nothing.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc()->DeleteDevice(kPanel, kBox);
    auto* image = new CFFile;
    image->SetDevice(kPanel, kBox);
    image->SetName("readee");
    const std::vector<BYTE>& held = c.edited ? edit : std::vector<BYTE>(device.size(), 0);
    image->SetData(held.data(), static_cast<DWORD>(held.size()));
    image->SetModified(c.edited);
    // Unchanged: as last read from the panel, which has changed its image since.
    if (!c.edited) image->SetDeviceBaseline();
    ASSERT_TRUE(Doc()->AddFile(image, true));
    Select(kPanel, kBox, kSelDevice);
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    OnDialogs({[&](CWnd* d) {
      SetCheck(d, IDC_SEARCH_OPTION1, c.loadImage);
      PressButton(d, IDOK);
    }});
    Command(ID_DEVICE_READ_DIRECTORY);
    ASSERT_EQ(DialogsSeen(), 1u);
    ASSERT_EQ(m_boxes->Count(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(m_boxes->Last().text.str(), question);
      EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
    }
    CDeviceData* project = Doc()->FindDevice(kPanel, kBox);
    if (c.listingRead) {
      ASSERT_TRUE(Settle(30000));
      EXPECT_EQ(project->GetDirectory()->GetCount(), 1u);
    } else {
      EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount(), 0);
      EXPECT_FALSE(m_app->GetTransferStack()->GetActivity(nullptr)) << "nothing was asked of the panel";
      RunTransfers([] { return false; }, 300);
      EXPECT_EQ(project->GetDirectory()->GetCount(), 0u);
    }
    ASSERT_EQ(Doc()->FindEepromFile(kPanel, kBox, 0) == image, !c.imageRead);
    CFFile* now = Doc()->FindEepromFile(kPanel, kBox, 0);
    EXPECT_EQ(now->Data(), c.imageRead ? device : held);
    EXPECT_EQ(now->IsModified(), c.edited && !c.imageRead);
    if (c.status) EXPECT_TRUE(EndsWith(IdleText(), c.status)) << IdleText();
  }
}

// Every command that replaces or drops project copies asks first when one of
// them holds edits, naming it, and No keeps the copy as it was: a read of the
// file or of the EEPROM image, Load All Files, Read From Device with the
// image, a file imported over it, Delete File from the project, Delete
// device, a new page given the number of the edited one and a new DMX dimmer
// data file over the edited one. A copy the program made with a new device holds no edits: Load All
// Files on that device asks nothing.
TEST_F(EditsTest, EveryCommandThatReplacesOrDropsAnEditedCopyAsksFirstNamingItAndNoKeepsIt) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files[kPage] = Bytes(30, 1); });
  AddSimDevice(172, 1);
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  const std::vector<BYTE> edit = Pattern(50, 0x31), imageEdit = Pattern(stored.size(), 0x44);
  // A PC file of the name of a project copy, other than the copy.
  const char kAreas[] = "areas.anm";
  const std::string areas = "Area names from the PC";
  const CString pcFile = m_dir.File(kAreas);
  TempDir::WriteBytes(pcFile, std::vector<BYTE>(areas.begin(), areas.end()));
  struct Case {
    const char* what;
    bool image;  // the edited copy is the EEPROM image, else the page
    int kind;    // what is selected
    UINT command;
    std::vector<std::function<void(CWnd*)>> dialogs;
    std::initializer_list<int> answers;  // the edits question's No last
    const char* named;                   // the question names it
  };
  auto ok = [](CWnd* d) { PressButton(d, IDOK); };
  // The new page's sheet given page 1's number: No to the question leaves the
  // sheet open, and Cancel then ends it.
  auto pageOne = [](CWnd* d) {
    auto* sheet = dynamic_cast<CPropertySheet*>(d);
    ASSERT_NE(sheet, nullptr);
    ::SetWindowText(::GetDlgItem(sheet->GetPage(0)->m_hWnd, IDC_PG_NUMBER), "1");
    d->SendMessage(WM_COMMAND, IDOK, 0);
    if (::IsWindow(d->m_hWnd)) d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  const Case cases[] = {
      {"Flash > Read from device, a file", false, kSelFlashFile, ID_FILE_READ, {}, {IDNO}, kPage},
      {"Flash > Read from device, the EEPROM image",
       true,
       kSelEeprom,
       ID_FILE_READ,
       {ok},
       {IDNO},
       "EEPROM image"},
      {"Load All Files from Device", false, kSelDevice, ID_DEVICE_READ_ALL, {}, {IDNO}, kPage},
      {"Read From Device with the image",
       true,
       kSelDevice,
       ID_DEVICE_READ_DIRECTORY,
       {ok},
       {IDNO},
       "EEPROM image"},
      {"Import File over the copy", false, kSelDevice, ID_DEVICE_IMPORT_FILE, {}, {IDNO}, kAreas},
      {"Delete File from the project", false, kSelFlashFile, ID_FILE_REMOVE, {}, {IDNO, IDCANCEL}, kPage},
      {"Delete device", false, kSelDevice, ID_DEVICE_REMOVE, {}, {IDNO}, kPage},
      {"Delete device, the image", true, kSelDevice, ID_DEVICE_REMOVE, {}, {IDNO}, "EEPROM image"},
      {"New page with the number of the edited one",
       false,
       kSelFlashFile,
       ID_FILE_NEW,
       {[](CWnd* d) { ChooseNewRow(d, CTPNew::kRowPage); }, pageOne},
       {IDNO},
       kPage},
      {"New DMX dimmer data file over the edited one",
       false,
       kSelDevice,
       ID_FILE_NEW,
       {[](CWnd* d) { ChooseNewRow(d, CTPNew::kRowDmxDimmer); }, ok},
       {IDNO},
       kDimmerFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc()->DeleteDevice(kPanel, kBox);
    ASSERT_NE(AddProjectFile(kPanel, kBox, kPage, Pattern(30, 0x70)), nullptr);
    ASSERT_NE(AddProjectFile(kPanel, kBox, kAreas, Pattern(30, 0x72)), nullptr);
    ASSERT_NE(AddProjectFile(kPanel, kBox, kDimmerFile, Pattern(30, 0x74)), nullptr);
    auto* image = new CFFile;
    image->SetDevice(kPanel, kBox);
    image->SetName("readee");
    image->SetData(stored.data(), static_cast<DWORD>(stored.size()));
    image->SetDeviceBaseline();
    ASSERT_TRUE(Doc()->AddFile(image, true));
    CFFile* edited = image;
    if (c.image) {
      ASSERT_TRUE(image->SetData(imageEdit.data(), static_cast<DWORD>(imageEdit.size())));
    } else {
      edited = Copy(c.named);
      ASSERT_TRUE(edited->SetData(edit.data(), static_cast<DWORD>(edit.size())));
    }
    ASSERT_TRUE(CKestruneDoc::HoldsEdits(edited));
    const std::vector<BYTE> held = edited->Data();
    ScriptedCommonDialogs files;
    files.Answer({pcFile.GetString()});
    Select(kPanel, kBox, c.kind, c.kind == kSelDevice ? "" : (c.image ? "readee" : c.named));
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    OnDialogs(c.dialogs);
    Command(c.command);
    const std::vector<CString> texts = BoxTexts();
    ASSERT_EQ(texts.size(), c.answers.size());
    const std::string question = texts.back().str();
    EXPECT_NE(question.find("changes that are not on"), std::string::npos) << question;
    EXPECT_NE(question.find("Touch Panel Box 3"), std::string::npos) << question;
    EXPECT_NE(question.find(c.named), std::string::npos) << question;
    ASSERT_TRUE(Settle(30000));
    ASSERT_NE(Doc()->FindDevice(kPanel, kBox), nullptr);
    CFFile* now = c.image ? Doc()->FindEepromFile(kPanel, kBox, 0) : Copy(c.named);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Data(), held);
    EXPECT_TRUE(CKestruneDoc::HoldsEdits(now));
  }

  // A new IR device: its database, components and models are the program's
  // and hold no edits, so Load All asks nothing about them.
  m_boxes->Clear();
  Select(kPanel, kBox, kSelDevice);
  OnDialogs({[](CWnd* d) { ChooseNewRow(d, RowOfDevice(172)); }, [](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_DEVICE_ADD);
  CDeviceData* ir = Doc()->FindDevice(172, 1);
  ASSERT_NE(ir, nullptr);
  ASSERT_EQ(ir->GetFlashFiles()->GetCount(), 3);
  for (INT_PTR i = 0; i < ir->GetFlashFiles()->GetCount(); ++i)
    EXPECT_FALSE(CKestruneDoc::HoldsEdits(ir->GetFlashFiles()->GetFile(i)))
        << ir->GetFlashFiles()->GetFile(i)->GetName();
  Select(172, 1, kSelDevice);
  Command(ID_DEVICE_READ_ALL);
  EXPECT_EQ(m_boxes->Count(), 0u) << (m_boxes->Count() ? m_boxes->Last().text.str() : "");
  ASSERT_TRUE(Settle(30000));
}

// A part of the EEPROM image written to the device (as the IR commands write
// theirs) is the device's once it took it: an image edited only there no
// longer counts as edited; one edited elsewhere too still does.
TEST_F(EditsTest, APartOfTheImageTheDeviceTookNoLongerCountsAsEdited) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  Bytes stored;
  bus.Inspect([&] { stored = panel->eeprom[0]; });
  ASSERT_GT(stored.size(), 0x100u);
  constexpr unsigned kStart = 0x40, kLength = 16;
  for (const bool elsewhereToo : {false, true}) {
    SCOPED_TRACE(elsewhereToo ? "edited elsewhere too" : "edited only in the part");
    Doc()->DeleteDevice(kPanel, kBox);
    auto* image = new CFFile;
    image->SetDevice(kPanel, kBox);
    image->SetName("readee");
    image->SetData(stored.data(), static_cast<DWORD>(stored.size()));
    image->SetDeviceBaseline();
    ASSERT_TRUE(Doc()->AddFile(image, true));
    std::vector<BYTE> edit(stored.begin(), stored.end());
    for (unsigned i = 0; i < kLength; ++i) edit[kStart + i] = static_cast<BYTE>(edit[kStart + i] ^ 0xA5);
    if (elsewhereToo) edit[0x100] = static_cast<BYTE>(edit[0x100] ^ 0xFF);
    ASSERT_TRUE(image->SetData(edit.data(), static_cast<DWORD>(edit.size())));
    ASSERT_TRUE(CKestruneDoc::HoldsEdits(image));
    ASSERT_TRUE(m_app->GetTransferStack()->RequestWriteEERange(kPanel, kBox, 0, kStart, kStart + kLength,
                                                               edit.data() + kStart, 8, "part"));
    ASSERT_TRUE(Settle(30000));
    Bytes now;
    bus.Inspect([&] { now = panel->eeprom[0]; });
    ASSERT_EQ(Bytes(now.begin() + kStart, now.begin() + kStart + kLength),
              Bytes(edit.begin() + kStart, edit.begin() + kStart + kLength))
        << "the panel took the part";
    EXPECT_EQ(CKestruneDoc::HoldsEdits(Doc()->FindEepromFile(kPanel, kBox, 0)), elsewhereToo);
    bus.Inspect([&] { panel->eeprom[0] = stored; });
  }
}

// The IR device keeps its components and models in its database: its other
// files take no read, save, export, deletion or import of their own, however
// the command comes (the menus do not offer them), while the database does.
TEST_F(EditsTest, TheIRDevicesFilesBesideItsDatabaseTakeNoCommandOfTheirOwn) {
  AddSimDevice(172, 1);
  StartOnBus();
  for (const char* name : {"default.qds", "IR_COMP_ICP_", "IR_MODL_IMO_"})
    ASSERT_NE(AddProjectFile(172, 1, name, Pattern(20, 3)), nullptr) << name;
  for (const char* name : {"IR_COMP_ICP_", "IR_MODL_IMO_", "default.qds"}) {
    const bool database = std::string(name) == "default.qds";
    for (UINT id : {ID_FILE_READ, ID_FILE_WRITE, ID_FILE_EXPORT, ID_FILE_REMOVE, ID_DEVICE_IMPORT_FILE}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(id));
      EXPECT_EQ(CKestruneDoc::TakesFileCommand(id, 172, kSelFlashFile, name), database);
      Select(172, 1, kSelFlashFile, name);
      EXPECT_EQ(Doc()->TakesFileCommand(id), database);
      if (database) continue;
      ScriptedCommonDialogs files;
      m_boxes->Clear();
      OnDialogs({});
      const size_t sent = bus.Received().size();
      Command(id);
      EXPECT_EQ(m_boxes->Count(), 0u);
      EXPECT_EQ(DialogsSeen(), 0u);
      EXPECT_TRUE(files.m_fileRequests.empty());
      EXPECT_FALSE(m_app->GetTransferStack()->HasWork());
      EXPECT_EQ(bus.Received().size(), sent) << ReceivedDump();
      EXPECT_NE(Doc()->FindDevice(172, 1)->GetFlashFiles()->GetCount(), 0);
    }
  }
  // The database's Save to device asks, as any file's does.
  Select(172, 1, kSelFlashFile, "default.qds");
  m_boxes->Clear();
  m_boxes->Answer({IDCANCEL});
  Command(ID_FILE_WRITE);
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text.str().find("Over write existing data?"), 0u);
}

}  // namespace edited_copies
