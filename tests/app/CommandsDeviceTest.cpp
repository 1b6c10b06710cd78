// The selected device's commands against the simulated network: read a
// device into the project, read and save all files, format, reset, screen
// capture, remove, add, firmware updates, and their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CommandsFixture.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/TPNew.h"
#include "mainwindow/MainFrame.h"
#include "platform/controls/ListView.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "devicecfg/UpdateFW.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/resources/Resources.h"
#include "project/DeviceTypeName.h"
#include "project/FirmwareImage.h"
#include "tests/support/TestDevices.h"

namespace {

using varnetsim::Bytes;
using test_devices::kBox;
using test_devices::kPanel;

// Sends an update request through the main frame the way a menu or toolbar does. The TRUE asks
// DoUpdate to disable a command that no handler claims, so a missing handler reads as greyed and
// not as enabled.
bool IsEnabled(CKestruneApp& app, UINT id) {
  RecordingCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(app.GetMainFrame(), TRUE);
  return ui.enabled;
}

// A download image of format 2 for the device, with the firmware's own
// header at its start, as the firmware loader makes it.
std::vector<BYTE> FirmwareFor(int code, BYTE fill, size_t dataLength = 64) {
  // The first 32 bytes are left for the download header and the firmware starts at offset 32. The
  // default 64 data bytes therefore make an image of 96 bytes, and 128 make 160, the sizes the
  // upgrade test counts on.
  std::vector<BYTE> image(32 + dataLength, fill);
  image[32] = 'S';
  image[33] = 1;
  image[34] = static_cast<BYTE>(code);
  image[35] = 2;
  image[36] = 5;
  // The header is built last and in place, over the buffer whose size includes the 32 bytes kept
  // for it. Changing the data after this call would leave a header made from other bytes.
  CUpdateFW loader;
  loader.SetTarget(code, 1);
  loader.BuildDownloadHeader(image.data(), static_cast<unsigned>(image.size()));
  return image;
}

// The lengths of the firmware images the program announced on the network,
// in order (a resent announcement counted once).
std::vector<unsigned> FirmwareOpens(const varnetsim::SimBus& bus) {
  std::vector<unsigned> lengths;
  for (const Bytes& p : bus.Received()) {
    // Short packets are dropped before any byte is indexed, so the reads up to p[14] below stay in
    // bounds. Of the rest, those with 0xAC first and 0x0F at byte 9 count as announcements.
    if (p.size() < 32 || p[0] != 0xAC || p[9] != 0x0F) continue;
    // The length is sent in three bytes, high byte first: 0x00, 0x00, 0x60 gives 96.
    const unsigned length = (p[12] << 16) | (p[13] << 8) | p[14];
    // A resend is recognised by having the same length as the entry before it. Two different
    // images of equal length in a row would count as one, so tests that count images must give
    // neighbours different lengths, as the upgrade test does with 96 and 160.
    if (lengths.empty() || lengths.back() != length) lengths.push_back(length);
  }
  return lengths;
}

TEST_F(CommandsTest, ReadFromDeviceStoresTheChoiceAndReadsTheListingAndTheImage) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files["PAGE0001PAG_"] = Bytes(30, 1); });
  // With nothing selected, the search dialog has only these stored values to propose, which is how
  // box 3 comes to stand in its edit field.
  SetInt("Loader", "DeviceCode", kPanel);
  SetInt("Loader", "Box", kBox);
  StartOnBus();
  Select(0, 0, 0);
  bool signOnHidden = false;
  CString box;
  // The handler has to be in place before the command, because the modal dialog runs inside it.
  // What the test wants to know is copied out while the dialog's window still exists, and the
  // checks follow once the command has returned.
  OnDialogs({[&](CWnd* d) {
    signOnHidden = !::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_SEARCH_ON_SIGNON));
    box = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOX));
    PressButton(d, IDOK);
  }});
  Command(ID_DEVICE_READ_DIRECTORY);
  EXPECT_TRUE(signOnHidden);
  EXPECT_EQ(box, "3") << "the device last named, without a selection";
  CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
  ASSERT_NE(device, nullptr) << "an empty image makes the device at once";
  EXPECT_NE(Doc()->FindEepromFile(kPanel, kBox, 0), nullptr);
  ASSERT_TRUE(RunTransfers([&] {
    // Looked up again on each poll, because reading the image puts a new file in place of the
    // empty one. A pointer taken before the transfers would not show the result.
    CFFile* image = Doc()->FindEepromFile(kPanel, kBox, 0);
    return device->GetDirectory()->GetCount() == 1 && image && image->GetDataLength() > 0;
  }));
  EXPECT_EQ(ProfileInt("Loader", "DeviceCode", 0), kPanel);
  EXPECT_EQ(ProfileInt("Loader", "Box", 0), kBox);
  // The default of -1 tells a value that was never stored from a stored 0, so these two checks
  // prove that accepting the dialog wrote the options.
  EXPECT_EQ(ProfileInt("Loader", "ReadEECfg", -1), 1);
  EXPECT_EQ(ProfileInt("Loader", "LoadFileData", -1), 1);
}

// Read All is tried twice: first on a selected device the project does not know, which queues
// nothing, then after an empty image has given the project that device. Only the second run may
// start transfers.
TEST_F(CommandsTest, ReadAllReadsTheImageTheListingAndEveryListedFile) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] {
    panel->files["PAGE0001PAG_"] = Bytes(200, 0x11);
    panel->files["PAGE0002PAG_"] = Bytes(90, 0x22);
  });
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  Command(ID_DEVICE_READ_ALL);
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount() + m_app->GetTransferStack()->GetStartedCount(), 0)
      << "a device unknown to the project: nothing";
  // A file named "readee" is what FindEepromFile returns for the device. Adding it, even without
  // data, is enough to make the device exist in the project. The test hands the object to the
  // document and does not delete it.
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  ASSERT_TRUE(Doc()->AddFile(image, true));
  Command(ID_DEVICE_READ_ALL);
  CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
  // The flag is up as soon as the command returns and must be down again when the last listed file
  // has arrived. While it is up, a listing that comes in leads to the listed files being read.
  EXPECT_TRUE(device->GetLoadAll());
  // The image read replaces the empty one.
  ASSERT_TRUE(RunTransfers(
      [&] {
        CFFile* read = Doc()->FindEepromFile(kPanel, kBox, 0);
        return device->GetFlashFiles()->GetCount() == 2 && read && read->GetDataLength() > 0;
      },
      30000));
  int index = -1;
  ASSERT_TRUE(device->GetFlashFiles()->FindByName("PAGE0001PAG_", &index));
  EXPECT_EQ(device->GetFlashFiles()->GetFile(index)->GetDataLength(), 200u);
  EXPECT_FALSE(device->GetLoadAll());
}

// A file list that cannot be used ends Load All Files: it is told with what is
// wrong, no listed file is read, and a list read later loads nothing unasked.
TEST_F(CommandsTest, LoadAllEndsWithADamagedListAndReadsNoFile) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] {
    panel->files[""] = Bytes(20, 0x11);  // listed with a name length of 0
    panel->files["PAGE0001PAG_"] = Bytes(200, 0x22);
  });
  StartOnBus();
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  ASSERT_TRUE(Doc()->AddFile(image, true));
  Select(kPanel, kBox, kSelDevice);
  // Boxes are counted from here on, so that the wait below reacts only to one caused by this
  // command.
  const size_t boxes = m_boxes->Count();
  Command(ID_DEVICE_READ_ALL);
  CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
  ASSERT_TRUE(RunTransfers([&] { return !device->GetLoadAll(); }, 30000)) << "the failed list ends loading all";
  // A wait of its own, because the flag can fall before the message is on screen: messages about
  // transfers are shown from the program's own loop, after the transfer has ended.
  ASSERT_TRUE(RunTransfers([&] { return m_boxes->Count() > boxes; }, 10000));
  // The nameless entry stands first in the listing, hence entry 1 at byte 0. The well-formed
  // PAGE0001PAG_ does not rescue the list: the counts below show that neither the directory nor
  // the files take anything from it.
  EXPECT_NE(m_boxes->Last().text.str().find("Touch Panel Box 3 sent the file list, but it cannot be used: entry 1 "
                                            "(at byte 0) gives a name length of 0"),
            std::string::npos)
      << m_boxes->Last().text.str();
  EXPECT_EQ(device->GetFlashFiles()->GetCount(), 0);
  EXPECT_EQ(device->GetDirectory()->GetCount(), 0u);
}

// Load All Files over project copies with edits the panel lacks asks once,
// before anything starts, naming how many (and which) would be replaced: Yes
// replaces them, No loads the rest and keeps them (and says so when the
// loading ends), Cancel loads nothing. A copy the last listing does not name
// would not be replaced, and an unchanged project is not asked about.
TEST_F(CommandsTest, ReadAllAsksOnceAboutEditedCopiesItWouldReplace) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] {
    panel->files["PAGE0001PAG_"] = Bytes(200, 0x11);
    panel->files["PAGE0002PAG_"] = Bytes(90, 0x22);
  });
  StartOnBus();
  // Every source has its own length, so a length alone tells which copy the project holds: 30 for
  // an edit, 10 for an unchanged page, 64 for the project's image, and 200 and 90 for the panel's
  // two pages.
  const std::vector<BYTE> edit(30, 0x7E), old(10, 0x01), image(64, 0x33);
  struct Case {
    const char* what;
    bool pageEdited;
    bool imageEdited;
    // The answers are queued in the order the boxes appear. An empty list goes with a case in
    // which no box may open.
    std::initializer_list<int> answers;
    // Three states: null means that no box may appear, a text must match exactly, and "" means
    // that a box must appear but its wording is left unchecked.
    const char* question;  // null: none asked
    // What should end up replaced by the panel's copy: the edited or unedited PAGE0001PAG_, the
    // untouched PAGE0002PAG_, and the image. otherRead also tells the Cancel case from the rest,
    // since there nothing at all is loaded.
    bool pageRead, otherRead, imageRead;
    const char* kept;  // the end of the status line; null: nothing kept
  };
  // The question has a singular and a plural wording, and each is compared in full. NEWPAGE1PAG_
  // is edited in every case yet appears in neither text, because the listing does not name it.
  const char* one =
      "1 file in the project has changes that are not on Touch Panel Box 3:\r\nPAGE0001PAG_\r\n\r\n"
      "Load All Files would replace it with the device's copy.\r\n"
      "Yes: replace it.  No: load the other files and keep it.  Cancel: load nothing.";
  const char* two =
      "2 files in the project have changes that are not on Touch Panel Box 3:\r\nPAGE0001PAG_\r\n"
      "EEPROM image\r\n\r\nLoad All Files would replace them with the device's copies.\r\n"
      "Yes: replace them.  No: load the other files and keep them.  Cancel: load nothing.";
  const char* kept = "  Kept the changed PAGE0001PAG_.";
  const Case cases[] = {
      {"nothing edited: no question", false, false, {}, nullptr, true, true, true, nullptr},
      {"an edited page, Yes", true, false, {IDYES}, one, true, true, true, nullptr},
      {"an edited page, No", true, false, {IDNO}, one, false, true, true, kept},
      {"an edited page and image, No", true, true, {IDNO}, two, false, true, false, kept},
      {"an edited image, Yes", false, true, {IDYES}, "", true, true, true, nullptr},
      {"an edited page, Cancel", true, false, {IDCANCEL}, one, false, false, false, nullptr},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh device, so neither files nor flags of the case before can
    // answer for this one.
    Doc()->DeleteDevice(kPanel, kBox);
    // The last argument marks the file as modified. A page with old data and no mark differs from
    // the panel's copy in content too, but counts as having no edits of its own and is replaced
    // without a question.
    CFFile* page = AddProjectFile(kPanel, kBox, "PAGE0001PAG_", c.pageEdited ? edit : old, c.pageEdited);
    CFFile* other = AddProjectFile(kPanel, kBox, "PAGE0002PAG_", old, false);
    // Edited, but not on the panel as last listed: loading all would not replace it.
    CFFile* unlisted = AddProjectFile(kPanel, kBox, "NEWPAGE1PAG_", edit, true);
    ASSERT_TRUE(page && other && unlisted);
    auto* readee = new CFFile;
    readee->SetDevice(kPanel, kBox);
    readee->SetName("readee");
    readee->SetData(image.data(), static_cast<DWORD>(image.size()));
    // An edited image gets the modified flag and no baseline; an unedited one gets a baseline and
    // no flag. Only the first kind may be counted in the question.
    readee->SetModified(c.imageEdited);
    if (!c.imageEdited) readee->SetDeviceBaseline();  // as read from the panel
    ASSERT_TRUE(Doc()->AddFile(readee, true));
    CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
    // The listing is built by hand so that the device already knows what the panel holds before
    // the command runs. The question is asked ahead of any transfer, so it can rest only on a
    // listing parsed earlier.
    std::vector<BYTE> listing;
    for (const char* name : {"PAGE0001PAG_", "PAGE0002PAG_"}) {
      // Each record has six bytes ahead of the name, the last of them the name's length, 12. The
      // name follows without a terminator, so one record takes 18 bytes and the two together 36.
      listing.insert(listing.end(), {0, 0, 0, 100, 0, 12});
      listing.insert(listing.end(), name, name + 12);
    }
    ASSERT_TRUE(device->GetDirectory()->ParseListing(listing.data(), static_cast<int>(listing.size())));
    Select(kPanel, kBox, kSelDevice);
    m_boxes->Clear();
    m_boxes->Answer(c.answers);
    Command(ID_DEVICE_READ_ALL);
    // Checked straight after the command, without pumping transfers: the question has to come from
    // inside the command, before anything is queued.
    ASSERT_EQ(m_boxes->Count(), c.question ? 1u : 0u);
    if (c.question && *c.question) EXPECT_EQ(m_boxes->Last().text, c.question);
    if (c.question) EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
    // Searches the document anew on each call, since a file that has been read may be another
    // object than the one added above. It gives null when the device or the name is missing, which
    // the length helper turns into 0.
    auto file = [&](const char* name) {
      CDeviceData* d = Doc()->FindDevice(kPanel, kBox);
      int index = -1;
      return d && d->GetFlashFiles()->FindByName(name, &index) ? d->GetFlashFiles()->GetFile(index) : nullptr;
    };
    auto length = [&](const char* name) { return file(name) ? file(name)->GetDataLength() : 0u; };
    auto imageLength = [&] {
      CFFile* f = Doc()->FindEepromFile(kPanel, kBox, 0);
      return f ? f->GetDataLength() : 0u;
    };
    if (c.otherRead) {
      ASSERT_TRUE(RunTransfers(
          [&] {
            // Waiting for the expected lengths is not enough. A file that should be kept could
            // still be overwritten by a later transfer, so the queue must be empty too before the
            // checks below mean anything. The image counts as read once its length is no longer
            // 64.
            return length("PAGE0002PAG_") == 90 && (!c.pageRead || length("PAGE0001PAG_") == 200) &&
                   (!c.imageRead || imageLength() != image.size()) && !m_app->GetTransferStack()->HasWork();
          },
          30000));
      // The status bar's line once everything has ended.
      ASSERT_TRUE(RunTransfers([&] { return m_app->GetMainFrame()->GetIdleText().Right(1) == "."; }));
    } else {
      // A condition that is never met makes this a plain wait: the transfers get time to do
      // something they should not. The result is ignored because running out of time is the
      // expected end.
      RunTransfers([] { return false; }, 600);
      EXPECT_EQ(length("PAGE0002PAG_"), old.size()) << "nothing was read";
      EXPECT_FALSE(Doc()->FindDevice(kPanel, kBox)->GetLoadAll());
    }
    // The panel's 200 bytes if the page was read; otherwise the length it started with. After No
    // or Cancel on an edited page that is 30.
    EXPECT_EQ(length("PAGE0001PAG_"), c.pageRead ? 200u : (c.pageEdited ? edit.size() : old.size()));
    EXPECT_EQ(imageLength() == image.size(), !c.imageRead);
    // Compares pointers, not contents: the unlisted file must be the very object that was added,
    // neither replaced nor reloaded.
    EXPECT_EQ(file("NEWPAGE1PAG_"), unlisted);
    if (c.kept) {
      const CString line = m_app->GetMainFrame()->GetIdleText();
      EXPECT_EQ(line.Right(static_cast<int>(std::strlen(c.kept))), c.kept) << line.GetString();
    }
  }
}

// Finished transfers are handed on when they end, not at the timer's next
// tick: with the timer stopped and only the program's messages running, a
// read-all and a write-all still run to their end, each file filed in the
// order the device lists it.
TEST_F(CommandsTest, SetsOfFilesRunToTheirEndWithoutTimerTicksInTheListingsOrder) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  // The three files go in neither by name nor by size, and each has its own length and fill. A
  // file stored under the wrong entry would therefore show in the comparison with the listing
  // below.
  bus.Inspect([&] {
    panel->files["PAGE0002PAG_"] = Bytes(150, 0x22);
    panel->files["BMP00001BMP_"] = Bytes(300, 0x33);
    panel->files["PAGE0001PAG_"] = Bytes(20, 0x11);
  });
  StartOnBus();
  auto* image = new CFFile;
  image->SetDevice(kPanel, kBox);
  image->SetName("readee");
  ASSERT_TRUE(Doc()->AddFile(image, true));
  CDeviceData* device = Doc()->FindDevice(kPanel, kBox);
  Select(kPanel, kBox, kSelDevice);
  // Taken before the first command and compared at the very end, so the one check covers both the
  // read and the write. A tick in between would mean that the timer, and not the messages, could
  // have moved the queue on.
  const int ticks = m_app->GetMainFrame()->GetTimerTicks();

  Command(ID_DEVICE_READ_ALL);
  // PumpUntil runs the program's messages only, where the other tests use RunTransfers. Switching
  // to that here would defeat the purpose of the test.
  ASSERT_TRUE(PumpUntil(
      [&] {
        CFFile* ee = Doc()->FindEepromFile(kPanel, kBox, 0);
        return device->GetFlashFiles()->GetCount() == 3 && ee && ee->GetDataLength() > 0 &&
               m_app->GetTransferStack()->HasWork() == false;
      },
      20000))
      << device->GetFlashFiles()->GetCount() << " files";
  const CFlashDirectory* listing = device->GetDirectory();
  ASSERT_EQ(listing->GetCount(), 3u);
  // The file at index i must carry the name of listing entry i. This holds only if each file is
  // added in turn as the listing names it, and it checks order, name and content together.
  for (UINT i = 0; i < listing->GetCount(); ++i) {
    FLASH_DIR_ENTRY entry{};
    ASSERT_TRUE(listing->GetEntry(&entry, i));
    const CFFile* file = device->GetFlashFiles()->GetFile(static_cast<int>(i));
    EXPECT_EQ(file->GetName(), CString(entry.szName)) << i;
    bus.Inspect([&] { EXPECT_EQ(file->Data(), panel->files[entry.szName]) << entry.szName; });
  }

  // The project's files, changed, go back the same way.
  for (int i = 0; i < 3; ++i) {
    CFFile* file = device->GetFlashFiles()->GetFile(i);
    // New lengths of 40, 50 and 60 bytes with the fills 0x50, 0x51 and 0x52. None equals what the
    // panel already holds, so a match afterwards can only come from the write.
    std::vector<BYTE> data(40 + 10 * i, static_cast<BYTE>(0x50 + i));
    file->SetData(data.data(), static_cast<DWORD>(data.size()));
  }
  m_boxes->Answer({IDYES});
  Command(ID_DEVICE_WRITE_ALL);
  ASSERT_TRUE(PumpUntil(
      [&] {
        // FilesOf returns a map of its own that can be searched freely. A name the panel lacks
        // yields an empty entry in that map, which differs from the project's data, so the poll
        // simply goes on.
        std::map<std::string, Bytes> files = FilesOf(panel);
        for (int i = 0; i < 3; ++i) {
          const CFFile* file = device->GetFlashFiles()->GetFile(i);
          if (files[file->GetName().GetString()] != file->Data()) return false;
        }
        return m_app->GetTransferStack()->HasWork() == false;
      },
      20000));
  EXPECT_EQ(m_app->GetMainFrame()->GetTimerTicks(), ticks) << "no tick ran";
}

TEST_F(CommandsTest, SaveAllWritesEveryFileWithDataAfterTheQuestion) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files["PAGE0001PAG_"] = Bytes(5, 0); });
  StartOnBus();
  AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(70, 0x41));
  AddProjectFile(kPanel, kBox, "PAGE0002PAG_", std::vector<BYTE>(40, 0x42));
  // A project file with no data, there to show that Save all passes over it: the panel must end up
  // with two files, not three.
  AddProjectFile(kPanel, kBox, "PAGE0003PAG_", {});
  Select(kPanel, kBox, kSelDevice);
  m_boxes->Answer({IDCANCEL});
  Command(ID_DEVICE_WRITE_ALL);
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "Over write existing data?\nDevice::" + GetDeviceTypeNameString(kPanel, 2, kBox));
  // Pending and started transfers are counted together, because a transfer leaves the pending
  // count once it has begun. Only a sum of 0 shows that Cancel queued nothing.
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount() + m_app->GetTransferStack()->GetStartedCount(), 0);
  m_boxes->Answer({IDYES});
  Command(ID_DEVICE_WRITE_ALL);
  ASSERT_TRUE(RunTransfers([&] {
    std::map<std::string, Bytes> files = FilesOf(panel);
    const bool done = files["PAGE0001PAG_"] == Bytes(70, 0x41) && files.count("PAGE0002PAG_") == 1;
    // The project's listing reaches two entries only after the panel's list has been read again,
    // so this waits for the refresh behind the writes as well as for the writes themselves.
    return done && Doc()->FindDevice(kPanel, kBox)->GetDirectory()->GetCount() == 2;
  })) << [&] {
    // Built only if the assertion fails, because gtest evaluates what is streamed into it on
    // failure alone. It sets the project's listing beside what the device really holds.
    std::string s = "listing " + std::to_string(Doc()->FindDevice(kPanel, kBox)->GetDirectory()->GetCount()) + "; device:";
    for (auto& [name, data] : FilesOf(panel)) s += " " + name + "=" + std::to_string(data.size());
    return s + "\n" + ReceivedDump().substr(0, 1500);
  }();
  bus.Inspect([&] { EXPECT_EQ(panel->files.count("PAGE0003PAG_"), 0u) << "a file without data is not sent"; });
}

// A dimmer keeps no flash file system of its own type, yet takes the files
// the settings dialogs make: Save all asks before it writes them too. No
// leaves the file the dimmer has, and the refusal points back to the
// question; Yes replaces it.
TEST_F(CommandsTest, SaveAllAsksForADimmerAndNoKeepsTheFileItHas) {
  varnetsim::SimFlashDevice* dimmer = AddSimDevice(72, 3);
  bus.Inspect([&] { dimmer->files["D1TOD2__XLT_"] = Bytes(6, 1); });
  StartOnBus();
  AddProjectFile(72, 3, "D1TOD2__XLT_", std::vector<BYTE>(20, 0x41), true);
  AddProjectFile(72, 3, "PASSFLT0BIN_", std::vector<BYTE>(30, 0x42), true);
  Select(72, 3, kSelDevice);
  m_boxes->Answer({IDNO});
  Command(ID_DEVICE_WRITE_ALL);
  // At least one and not exactly one: the question opens first, and the refusal may follow it in a
  // box of its own. The check below therefore looks at the first box shown and not at the last.
  ASSERT_GE(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Shown()[0].text, "Over write existing data?\nDevice::" + GetDeviceTypeNameString(72, 2, 3));
  const CString refused =
      "12 Channel Dimmer Box 3 refused to take D1TOD2__XLT_: it already has a file of that name.\nAnswer Yes to "
      "\"Over write existing data?\" to replace the device's file.";
  // Two independent results are awaited: the new file has arrived, and the refusal of the existing
  // one has been told. Together they show that one refused file does not stop the others.
  ASSERT_TRUE(RunTransfers([&] {
    const std::vector<CString> texts = BoxTexts();
    return FilesOf(dimmer).count("PASSFLT0BIN_") == 1 && std::find(texts.begin(), texts.end(), refused) != texts.end();
  })) << [&] {
    std::string s;
    for (const CString& t : BoxTexts()) s += t.str() + "\n";
    return s;
  }();
  EXPECT_EQ(FilesOf(dimmer)["D1TOD2__XLT_"], Bytes(6, 1)) << "No keeps the dimmer's file";
  // The refusal from the first round is cleared away, since the search at the end goes through all
  // boxes still recorded and would find it.
  m_boxes->Clear();
  m_boxes->Answer({IDYES});
  Command(ID_DEVICE_WRITE_ALL);
  ASSERT_TRUE(RunTransfers([&] {
    return FilesOf(dimmer)["D1TOD2__XLT_"] == Bytes(20, 0x41) && !m_app->GetTransferStack()->HasWork();
  }));
  for (const CString& text : BoxTexts())
    EXPECT_EQ(text.str().find("refused"), std::string::npos) << text.str();
}

TEST_F(CommandsTest, FormatWithOldFormatWritesTheMarkerFileAndFormatsNothing) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files["PAGE0001PAG_"] = Bytes(5, 0); });
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  CString label;
  // The same option control that the read and add dialogs use under other terms is here the "Old
  // Format" check box. Ticking it turns the command from a real format into the writing of one
  // marker file.
  OnDialogs({[&](CWnd* d) {
    label = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_OPTION1));
    SetCheck(d, IDC_SEARCH_OPTION1, true);
    PressButton(d, IDOK);
  }});
  m_boxes->Answer({IDOK});
  Command(ID_DEVICE_FORMAT_FLASH);
  EXPECT_EQ(label, "Old Format");
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "Erase all data?");
  EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_OKCANCEL);
  ASSERT_TRUE(RunTransfers([&] { return FilesOf(panel).count("YornFmt.txt") == 1; }));
  const Bytes marker = FilesOf(panel)["YornFmt.txt"];
  EXPECT_EQ(std::string(marker.begin(), marker.end()), "Yorn has formatted the flash");
  bus.Inspect([&] {
    // A count of 0 formats, with the old page still there, shows that the panel was written to but
    // not erased, although the user did confirm "Erase all data?".
    EXPECT_EQ(panel->formats, 0);
    EXPECT_EQ(panel->files.count("PAGE0001PAG_"), 1u);
  });
  EXPECT_EQ(ProfileInt("Loader", "Box", 0), kBox);
}

TEST_F(CommandsTest, FormatEmptiesTheDeviceOnlyWhenEraseIsConfirmed) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->files["PAGE0001PAG_"] = Bytes(5, 0); });
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  // Accepting the dialog is only the first of two steps. The box that follows is cancelled here,
  // and that alone must keep the format from being sent.
  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  m_boxes->Answer({IDCANCEL});
  Command(ID_DEVICE_FORMAT_FLASH);
  RunTransfers([] { return false; }, 300);
  bus.Inspect([&] { EXPECT_EQ(panel->formats, 0); });
  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  m_boxes->Answer({IDOK});
  Command(ID_DEVICE_FORMAT_FLASH);
  ASSERT_TRUE(RunTransfers([&] {
    int formats = 0;
    // The count is copied out inside Inspect and compared outside it, as these tests do wherever
    // they poll a number kept by a simulated device.
    bus.Inspect([&] { formats = panel->formats; });
    return formats == 1;
  }));
  EXPECT_TRUE(FilesOf(panel).empty());
}

TEST_F(CommandsTest, ResetSendsTheResetMessageToTheSelectedDevice) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  Command(ID_DEVICE_RESET);
  Bytes sent;
  // Picks out the reset message by its length of 12 and two of its bytes. The packet found is
  // copied to sent for the closer comparison below.
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() == 12 && p[0] == 0xAC && p[2] == 0x80; },
                                  5000, &sent))
      << ReceivedDump();
  // The link puts its own node in as the source (byte 3).
  sent[3] = 0xD1;
  // Only the first ten of the twelve bytes are compared. The selected device appears in them as
  // its code at byte 6 and its box at byte 8.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 10), (Bytes{0xAC, 0x02, 0x80, 0xD1, 0x00, 0x01, kPanel, 0x00, kBox, 0x00}));
  // Seeing the packet on the line does not yet mean that the panel has acted on it, so the
  // device's own counter is awaited as well.
  ASSERT_TRUE(PumpUntil(
      [&] {
        int resets = 0;
        bus.Inspect([&] { resets = panel->resets; });
        return resets == 1;
      },
      5000));
}

TEST_F(CommandsTest, ScreenCaptureIsAskedOfTouchPanelsOnly) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  AddSimDevice(243, 1);
  bus.Inspect([&] { panel->screen = Bytes(400, 0x3C); });
  StartOnBus();
  std::vector<DWORD> captures;
  // Takes the place of the export, so that a finished capture ends in this list and no file dialog
  // or output is involved. Only the length is kept, and the pointer is not used after the call.
  m_app->SetScreenCaptureExport([&](CFFile* capture) { captures.push_back(capture->GetDataLength()); });
  Select(243, 1, kSelDevice);
  Command(ID_DEVICE_SCREEN_CAPTURE);
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount() + m_app->GetTransferStack()->GetStartedCount(), 0);
  Select(kPanel, kBox, kSelDevice);
  Command(ID_DEVICE_SCREEN_CAPTURE);
  ASSERT_TRUE(RunTransfers([&] { return captures.size() == 1; }));
  EXPECT_EQ(captures[0], 400u);
  EXPECT_EQ(Doc()->FindDevice(kPanel, kBox), nullptr) << "a capture never enters the project";
}

TEST_F(CommandsTest, RemoveDeviceAsksWithTheTypeNameAndDeletesOnYes) {
  StartOnBus();
  AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  Select(kPanel, kBox, kSelDevice);
  m_boxes->Answer({IDNO});
  Command(ID_DEVICE_REMOVE);
  ASSERT_EQ(m_boxes->Count(), 1u);
  EXPECT_EQ(m_boxes->Last().text, "Delete\r\n" + GetDeviceTypeNameString(kPanel, 1, kBox) + "\r\nfrom the project?");
  EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, MB_YESNO);
  EXPECT_NE(Doc()->FindDevice(kPanel, kBox), nullptr);
  m_boxes->Answer({IDYES});
  Command(ID_DEVICE_REMOVE);
  EXPECT_EQ(Doc()->FindDevice(kPanel, kBox), nullptr);
  // A device the project does not have is not asked about.
  Command(ID_DEVICE_REMOVE);
  // Three commands but two boxes: one answered No, one answered Yes, and none for the third, when
  // the device was already gone.
  EXPECT_EQ(m_boxes->Count(), 2u);
}

TEST_F(CommandsTest, AddDeviceProposesTheFirstFreeBoxAndMakesTheIRDeviceItsFiles) {
  StartOnBus();
  // Boxes 1 and 2 are taken, so 3 is the first free one. For type 172 further down the project has
  // no device at all, and the same rule gives box 1.
  AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  AddProjectFile(kPanel, 2, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  CString box;
  bool optionHidden = false;
  OnDialogs({[&](CWnd* d) {
    box = GetWindowTextString(::GetDlgItem(d->m_hWnd, IDC_SEARCH_BOX));
    optionHidden = !::IsWindowVisible(::GetDlgItem(d->m_hWnd, IDC_SEARCH_OPTION1));
    PressButton(d, IDOK);
  }});
  m_app->AddDevice(kPanel);
  EXPECT_EQ(box, "3");
  EXPECT_TRUE(optionHidden);
  EXPECT_NE(Doc()->FindDevice(kPanel, 3), nullptr);
  EXPECT_NE(Doc()->FindEepromFile(kPanel, 3, 0), nullptr);
  EXPECT_EQ(ProfileInt("Loader", "Box", 0), 3);

  OnDialogs({[](CWnd* d) { PressButton(d, IDOK); }});
  m_app->AddDevice(172);
  CDeviceData* ir = Doc()->FindDevice(172, 1);
  ASSERT_NE(ir, nullptr);
  int index = -1;
  for (const char* name : {kIRDatasetName, kIRComponentsName, kIRModelsName})
    EXPECT_TRUE(ir->GetFlashFiles()->FindByName(name, &index)) << name;

  // Cancelled: no device.
  OnDialogs({});
  m_app->AddDevice(243);
  EXPECT_EQ(Doc()->FindDevice(243, 1), nullptr);
}

TEST_F(CommandsTest, AddDeviceCommandOpensTheNewDialogForDevicesOnly) {
  StartOnBus();
  Select(kPanel, 1, kSelDevice);
  OnDialogs({});
  Command(ID_DEVICE_ADD);
  EXPECT_EQ(DialogsSeen(), 1u) << "the New dialog, cancelled";
  EXPECT_EQ(Doc()->GetDeviceCount(), 0);
}

TEST_F(CommandsTest, NewAddsTheChosenDeviceOrImportsThePCFileOfTheChosenKind) {
  StartOnBus();
  Select(0, 0, 0);
  bool offered = false;
  // Two handlers for two dialogs in a row: the first picks the row for device 172 and records
  // whether the dialog had it, the second accepts the search for a box.
  OnDialogs({[&](CWnd* d) { offered = ChooseNewRow(d, RowOfDevice(172)); }, [](CWnd* d) { PressButton(d, IDOK); }});
  Command(ID_FILE_NEW);
  EXPECT_TRUE(offered);
  EXPECT_EQ(DialogsSeen(), 2u) << "the New dialog, then the device search";
  EXPECT_NE(Doc()->FindDevice(172, 1), nullptr);

  // A bitmap for the selected panel: the open-file dialog preselects bitmaps.
  AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  Select(kPanel, 1, kSelDevice);
  ScriptedCommonDialogs files;
  files.Answer({""});
  OnDialogs({[&](CWnd* d) { offered = ChooseNewRow(d, CTPNew::kRowPcBitmap); }});
  Command(ID_FILE_NEW);
  EXPECT_TRUE(offered);
  ASSERT_EQ(files.m_fileRequests.size(), 1u);
  EXPECT_TRUE(files.m_fileRequests[0].open);
  // The filter index of a file dialog counts from 1 and the vector from 0, hence the subtraction.
  const auto& filter = files.m_fileRequests[0].filters[static_cast<size_t>(files.m_fileRequests[0].filterIndex - 1)];
  EXPECT_NE(filter.second.Find("bmp"), -1) << filter.second.GetString();
}

// "New Page" of the New dialog opens the new page's sheet for the selected
// panel, and the page confirmed there is the panel's next free page.
TEST_F(CommandsTest, NewPageOfTheNewDialogMakesTheSelectedPanelsNextPage) {
  StartOnBus();
  AddProjectFile(kPanel, 1, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  Select(kPanel, 1, kSelFlashFile, "PAGE0001PAG_");
  bool offered = false;
  CString sheet;
  OnDialogs({[&](CWnd* d) { offered = ChooseNewRow(d, CTPNew::kRowPage); },
             [&](CWnd* d) {
               sheet = GetWindowTextString(d->m_hWnd);
               PressButton(d, IDOK);
             }});
  Command(ID_FILE_NEW);
  EXPECT_TRUE(offered);
  EXPECT_EQ(DialogsSeen(), 2u) << "the New dialog, then the page's sheet";
  EXPECT_EQ(sheet, "Page Properties");
  CDeviceData* panel = Doc()->FindDevice(kPanel, 1);
  ASSERT_NE(panel, nullptr);
  int index = -1;
  ASSERT_TRUE(panel->GetFlashFiles()->FindByName("PAGE0002PAG_", &index));
  EXPECT_EQ(panel->GetFlashFiles()->GetFile(index)->GetDataLength(), 160u);

  // Cancelled on the sheet: no page is left behind.
  OnDialogs({[&](CWnd* d) { ChooseNewRow(d, CTPNew::kRowPage); }});
  Command(ID_FILE_NEW);
  EXPECT_EQ(DialogsSeen(), 2u);
  EXPECT_FALSE(panel->GetFlashFiles()->FindByName("PAGE0003PAG_", &index));
  EXPECT_EQ(panel->GetFlashFiles()->GetCount(), 2);
}

TEST_F(CommandsTest, CodeUpgradeOfAPanelSendsTheLoaderFirstOtherDevicesOneImage) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  varnetsim::SimFlashDevice* bridge = AddSimDevice(243, 1);
  StartOnBus();
  // Only a project device can be updated.
  Select(kPanel, kBox, kSelDevice);
  Command(ID_DEVICE_CODE_UPGRADE);
  // The command is sent for a panel that is on the network but not in the project. It must stop
  // before the firmware dialog is even opened.
  EXPECT_TRUE(dialogs->singleCalls.empty());

  AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1));
  dialogs->firmware = FirmwareFor(kPanel, 0x5E);
  Command(ID_DEVICE_CODE_UPGRADE);
  ASSERT_EQ(dialogs->singleCalls.size(), 1u);
  EXPECT_EQ(dialogs->singleCalls[0].code, kPanel);
  EXPECT_EQ(dialogs->singleCalls[0].box, kBox);
  ASSERT_TRUE(RunTransfers(
      [&] {
        int writes = 0;
        bus.Inspect([&] { writes = panel->firmwareWrites; });
        // One upgrade of a panel makes two writes, first the loader and then the chosen firmware.
        // Waiting for just one would let the checks below run in the middle of the upgrade.
        return writes == 2;
      },
      60000));
  // The slot keeps what was written last, so finding the chosen image in it confirms the order
  // from the device's side, as the announced lengths do from the network's.
  bus.Inspect([&] { EXPECT_EQ(panel->firmwareSlot, Bytes(dialogs->firmware.begin(), dialogs->firmware.end())); });
  CFFile loader;
  ASSERT_TRUE(CKestruneApp::LoadFirmwareHelper(&loader));
  EXPECT_EQ(FirmwareOpens(bus), (std::vector<unsigned>{loader.GetDataLength(), 96u})) << "the loader first";

  AddProjectFile(243, 1, "D1TOD2__XLT_", std::vector<BYTE>(4, 1));
  Select(243, 1, kSelDevice);
  dialogs->firmware = FirmwareFor(243, 0x6E, 128);
  m_app->OnCmdMsg(ID_FIRMWARE_UPDATE_SINGLE, CN_COMMAND, nullptr, nullptr);
  ASSERT_TRUE(RunTransfers(
      [&] {
        int writes = 0;
        bus.Inspect([&] { writes = bridge->firmwareWrites; });
        return writes == 1;
      },
      60000));
  // The wait above ends at the first write, so some more time is allowed for a second one to turn
  // up. For this device no loader may go out.
  RunTransfers([] { return false; }, 300);
  bus.Inspect([&] { EXPECT_EQ(bridge->firmwareWrites, 1); });
  // Two announcements from the panel's upgrade and one from this device. Its 160 bytes differ from
  // the 96 before them, so FirmwareOpens does not take it for a resend.
  EXPECT_EQ(FirmwareOpens(bus).size(), 3u);

  // Cancelled: nothing is queued.
  dialogs->firmware.clear();
  Command(ID_DEVICE_CODE_UPGRADE);
  EXPECT_EQ(m_app->GetTransferStack()->GetPendingCount(), 0);
}

TEST_F(CommandsTest, SingleFirmwareUpdateIsEnabledOnlyWithASelectedDevice) {
  StartOnBus();
  Select(0, 0, 0);
  EXPECT_FALSE(IsEnabled(*m_app, ID_DEVICE_CODE_UPGRADE));
  EXPECT_FALSE(IsEnabled(*m_app, ID_FIRMWARE_UPDATE_SINGLE));
  EXPECT_TRUE(IsEnabled(*m_app, ID_FIRMWARE_UPDATE_RANGE));
  EXPECT_TRUE(IsEnabled(*m_app, ID_TEMPORARY_PASS_FILTER));
  // The update works on a device of the project: one the project lacks is greyed too.
  Select(kPanel, kBox, kSelDevice);
  EXPECT_FALSE(IsEnabled(*m_app, ID_DEVICE_CODE_UPGRADE));
  EXPECT_FALSE(IsEnabled(*m_app, ID_FIRMWARE_UPDATE_SINGLE));
  ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0001PAG_", Pattern(40, 1)), nullptr);
  EXPECT_TRUE(IsEnabled(*m_app, ID_DEVICE_CODE_UPGRADE));
  EXPECT_TRUE(IsEnabled(*m_app, ID_FIRMWARE_UPDATE_SINGLE));
}

TEST_F(CommandsTest, TheLoaderImageIsAValidPanelDownloadImage) {
  StartOnBus();
  CFFile loader;
  ASSERT_TRUE(CKestruneApp::LoadFirmwareHelper(&loader));
  EXPECT_EQ(loader.GetName(), "FWLoad__HEX_");
  EXPECT_EQ(loader.GetMaxLength(), 0x1000000u);
  const std::vector<BYTE>& image = loader.Data();
  ASSERT_GE(image.size(), 56u);
  int code = 0, version = 0, build = 0;
  ASSERT_TRUE(GetFirmwareImageInfo(image.data(), static_cast<unsigned>(image.size()), &code, &version, &build));
  EXPECT_EQ(code, kPanel);
  // The header is the one the firmware loader builds over the same data.
  std::vector<BYTE> rebuilt = image;
  CUpdateFW builder;
  builder.SetTarget(kPanel, 1);
  ASSERT_TRUE(builder.BuildDownloadHeader(rebuilt.data(), static_cast<unsigned>(rebuilt.size())));
  EXPECT_EQ(rebuilt, image);
  // A program without the resource says so.
  ASSERT_TRUE(RemoveResource("BinaryData", 314));
  CFFile none;
  EXPECT_FALSE(CKestruneApp::LoadFirmwareHelper(&none));
  EXPECT_EQ(none.GetDataLength(), 0u);
  // Put back because other tests, the panel upgrade among them, need the resource. Since its
  // removal only EXPECT checks have run, which do not leave the test on failure, so this line is
  // reached even if one of them fails.
  AddBinaryResource("BinaryData", 314, image);
}

TEST_F(CommandsTest, RangeUpdatePresetsFromTheSearchSettingsAndStoresTheAnswer) {
  // The key ends in the device code in hexadecimal: 177 is 0xB1. That is why this path is proposed
  // below, where no device code is stored and 177 is used.
  SetString("Search", "LastFWFileb1", "/tmp/old.s19");
  StartOnBus();
  // This first run has no rangeAnswer set, so it only shows what the dialog was given. The second
  // run fills in the request as a user would, and its values must reach the settings.
  m_app->OnCmdMsg(ID_FIRMWARE_UPDATE_RANGE, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(dialogs->rangeSeen.deviceCode, 177) << "no stored device code";
  EXPECT_EQ(dialogs->rangeFileName, "Firmware.qwf");
  EXPECT_EQ(dialogs->rangeFileText, "/tmp/old.s19");
  const CString report = m_dir.File("range report.txt");
  dialogs->rangeAnswer = [&](FirmwareRangeRequest* r) {
    r->firstBox = 4;
    r->lastBox = 9;
    r->deviceCode = 207;
    r->retries = 3;
    r->reportFile = report;
    r->reportFlags = 1;
    // The file's text is the path itself, 12 characters long. It is stored for the device code
    // chosen in the dialog, so it has to be found again under 207 and not under the 177 proposed
    // at first.
    r->file->SetText("/tmp/new.s19", 12);
  };
  m_app->OnCmdMsg(ID_FIRMWARE_UPDATE_RANGE, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(ProfileInt("Search", "BMin", 0), 4);
  EXPECT_EQ(ProfileInt("Search", "BMax", 0), 9);
  EXPECT_EQ(ProfileInt("Search", "DCode", 0), 207);
  EXPECT_EQ(ProfileString("Search", "ReportFile"), report);
  EXPECT_EQ(COpt::GetLastFWFile(207, 0), "/tmp/new.s19");
}

// A file that does not exist yet and one that is still empty both give false, so this can be
// polled while the report is yet to be created.
bool FileHasText(const CString& path) {
  FILE* f = std::fopen(path.GetString(), "rb");
  if (!f) return false;
  const bool text = std::fgetc(f) != EOF;
  std::fclose(f);
  return text;
}

// The range update reports where the user asked, or beside the packet log.
TEST_F(CommandsTest, RangeUpdateUpdatesTheDevicesAndReportsToTheChosenFile) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 4);
  StartOnBus();
  const std::vector<BYTE> image = FirmwareFor(kPanel, 0x2B);
  const CString chosen = m_dir.File("chosen report.txt");
  // The second pass leaves the report name empty, which makes the program fall back on its own
  // file name in the test's directory.
  for (const CString& reportFile : {chosen, CString()}) {
    SCOPED_TRACE(reportFile.IsEmpty() ? "no report file chosen" : "a report file chosen");
    dialogs->rangeAnswer = [&](FirmwareRangeRequest* r) {
      r->firstBox = 4;
      r->lastBox = 4;
      r->deviceCode = kPanel;
      r->reportFile = reportFile;
      r->file->SetDevice(kPanel, 1);
      r->file->SetData(image.data(), static_cast<DWORD>(image.size()));
    };
    // The panel counts its writes over both passes, so each pass is measured from where it starts:
    // from 0 to 1 in the first, from 1 to 2 in the second.
    const int before = [&] {
      int writes = 0;
      bus.Inspect([&] { writes = panel->firmwareWrites; });
      return writes;
    }();
    m_app->OnCmdMsg(ID_FIRMWARE_UPDATE_RANGE, CN_COMMAND, nullptr, nullptr);
    const CString report = reportFile.IsEmpty() ? m_dir.File("Kestrune FW Report.txt") : reportFile;
    ASSERT_TRUE(RunTransfers(
        [&] {
          int writes = 0;
          bus.Inspect([&] { writes = panel->firmwareWrites; });
          return writes == before + 1 && FileHasText(report);
        },
        60000));
  }
}

// A report file that is read-only is not appended to (not even by root), and
// the user is told which file and why, while the update itself goes on.
TEST_F(CommandsTest, ARangeUpdateWhoseReportIsReadOnlySaysSoAndUpdatesAllTheSame) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, 4);
  StartOnBus();
  const std::vector<BYTE> image = FirmwareFor(kPanel, 0x2B);
  const CString report = m_dir.File("read-only report.txt");
  {
    // The inner block closes the file before chmod takes its write permission away, so the five
    // bytes are on disk by the time the update tries to append.
    CFile file(report, CFile::modeCreate | CFile::modeWrite);
    file.Write("kept\n", 5);
  }
  ASSERT_EQ(chmod(report, 0444), 0);
  dialogs->rangeAnswer = [&](FirmwareRangeRequest* r) {
    r->firstBox = 4;
    r->lastBox = 4;
    r->deviceCode = kPanel;
    r->reportFile = report;
    r->file->SetDevice(kPanel, 1);
    r->file->SetData(image.data(), static_cast<DWORD>(image.size()));
  };
  m_app->OnCmdMsg(ID_FIRMWARE_UPDATE_RANGE, CN_COMMAND, nullptr, nullptr);
  const CString told =
      "The firmware report cannot be written to \"" + report + "\": the file is read-only. Its lines are lost until it can be.";
  // Returns how many boxes hold the message, not merely whether one does. The wait needs at least
  // one, and the check after it insists on exactly one, however many lines the report lost.
  auto toldOnce = [&] {
    int count = 0;
    for (const CString& text : BoxTexts()) count += text.Find(told) >= 0 ? 1 : 0;
    return count;
  };
  ASSERT_TRUE(RunTransfers(
      [&] {
        int writes = 0;
        bus.Inspect([&] { writes = panel->firmwareWrites; });
        return writes == 1 && toldOnce() > 0;
      },
      60000));
  EXPECT_EQ(toldOnce(), 1);
  EXPECT_EQ(CFile::ReadAll(report), (std::vector<BYTE>{'k', 'e', 'p', 't', '\n'}));
}

TEST_F(CommandsTest, SerialNumberDialogTakesPacketsWhileItRuns) {
  StartOnBus();
  Select(kPanel, kBox, kSelDevice);
  bool filled = false;
  dialogs->whileSerialNumberRuns = [&](CDevicePacketSink*) {
    // Opened again from its own loop: nothing more is made.
    Command(ID_DEVICE_SERIAL_NUMBER);
    filled = true;
  };
  Command(ID_DEVICE_SERIAL_NUMBER);
  EXPECT_TRUE(filled);
  ASSERT_EQ(dialogs->calls.size(), 2u);
  EXPECT_STREQ(dialogs->calls[0].what, "serial number");
  // Code and box are packed into one number, with the box in the last five decimal digits: box 3
  // adds 3 to the code times 100000.
  EXPECT_EQ(dialogs->calls[0].command, static_cast<UINT>(kPanel * 100000 + kBox));
  Command(ID_TEMPORARY_PASS_FILTER);
  ASSERT_EQ(dialogs->calls.size(), 3u);
  EXPECT_STREQ(dialogs->calls[2].what, "temporary filter");
}

// A read from a panel that does not answer: the status bar follows it, Exit
// asks before it stops it (No keeps it running), Stop Transfer Queue ends it
// and what waits behind it, and nothing more goes to the panel afterwards.
TEST_F(CommandsTest, RunningTransfersAreToldStoppedAndAskedAboutBeforeExit) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->faults.switchedOff = true; });
  SetInt("Options", "RetryDelay", 100);  // a running read asks again every ~100 ms ...
  SetInt("Options", "Retries", 20);      // ... for seconds
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1)), nullptr);
  EXPECT_FALSE(IsEnabled(*m_app, ID_TRANSFERS_STOP));
  Select(kPanel, kBox, kSelFlashFile, "PAGE0001PAG_");
  Command(ID_FILE_READ);
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() > 9 && p[0] == 0xAC && p[2] == 0x90; }, 5000));
  // Does the timer's work at once, so that the status line is up to date without waiting for a
  // tick. The one transfer it gives as waiting is the file list that is queued behind the read.
  m_app->OnTimerWork();
  CMainFrame* frame = m_app->GetMainFrame();
  EXPECT_EQ(frame->GetIdleText(), "Touch Panel Box 3: reading PAGE0001PAG_ (1 more waiting)");
  EXPECT_TRUE(IsEnabled(*m_app, ID_TRANSFERS_STOP));

  const size_t boxes = m_boxes->Count();
  m_boxes->Answer({IDNO});
  // A result of false means that the program must not go on leaving. Just one box has appeared by
  // then: after No, the question about unsaved changes is not reached.
  EXPECT_FALSE(m_app->SaveAllModified());
  ASSERT_EQ(m_boxes->Count(), boxes + 1);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this sentence. Whatever follows it is left open.
  EXPECT_EQ(m_boxes->Last().text.str().rfind(
                "A transfer is still running: reading PAGE0001PAG_ from Touch Panel Box 3. 1 more waits behind it.", 0),
            0u)
      << m_boxes->Last().text.str();
  EXPECT_EQ(m_boxes->Last().type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  TransferOutcome running;
  EXPECT_TRUE(m_app->GetTransferStack()->GetActivity(&running)) << "No keeps it running";

  Command(ID_TRANSFERS_STOP);
  EXPECT_EQ(frame->GetIdleText(), "Stopped reading PAGE0001PAG_ from Touch Panel Box 3.  Dropped 1 waiting transfer.");
  EXPECT_FALSE(m_app->GetTransferStack()->GetActivity(&running));
  EXPECT_FALSE(IsEnabled(*m_app, ID_TRANSFERS_STOP));
  EXPECT_EQ(m_boxes->Count(), boxes + 1) << "a read is stopped without a question";
  PumpFor(100);  // what was on the line already
  const size_t sent = bus.Received().size();
  // With a retry every 100 ms or so, a read that was still alive would send several more packets
  // in this time. An unchanged count therefore means that it has really ended.
  RunTransfers([] { return false; }, 500);
  EXPECT_EQ(bus.Received().size(), sent) << "nothing more goes to the panel";
  // Nothing runs: Exit asks nothing about transfers.
  EXPECT_TRUE(m_app->ConfirmStopTransfers("exit"));
  EXPECT_EQ(m_boxes->Count(), boxes + 1);
}

// A panel that does not answer, with short waits: the failures are said in one
// message naming the device and the files, shown from the program's own loop.
TEST_F(CommandsTest, AReadFromASilentDeviceEndsInAMessageNamingIt) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->faults.switchedOff = true; });
  SetInt("Options", "RetryDelay", 100);
  // One retry in place of the 20 used above lets the read give up quickly, because here its
  // failure is what the test is after.
  SetInt("Options", "Retries", 1);
  StartOnBus();
  ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1)), nullptr);
  Select(kPanel, kBox, kSelFlashFile, "PAGE0001PAG_");
  const size_t boxes = m_boxes->Count();
  Command(ID_FILE_READ);
  ASSERT_TRUE(RunTransfers([&] { return m_boxes->Count() > boxes; }, 10000));
  // Told when the batch has ended, in one box for the read and the file list behind it.
  EXPECT_EQ(m_boxes->Last().text.str().rfind(
                "Touch Panel Box 3 did not answer: PAGE0001PAG_ and the file list were not read.", 0),
            0u)
      << m_boxes->Last().text.str();
  EXPECT_EQ(m_boxes->Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  // Nothing more to tell once the queue has ended its work and no box waits in the program's loop.
  MSG waiting;
  // An empty queue alone would not do, because the message box is triggered by a command that may
  // still be waiting in the loop. PM_NOREMOVE only looks at that command and leaves it for the
  // program to handle.
  ASSERT_TRUE(RunTransfers([&] {
    return !m_app->GetTransferStack()->HasWork() && !PeekMessage(&waiting, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE);
  }));
  EXPECT_EQ(m_boxes->Count(), boxes + 1);
}

// Every way of leaving the project while a transfer runs (the main window's
// close, which Exit, the close box, Alt+F4 and SIGTERM all are; New; Open)
// asks about the transfers and then about the changes, and stops nothing
// until both let it go on: No or Cancel leaves the read running and the
// project as it was.
TEST_F(CommandsTest, LeavingTheProjectAsksEveryQuestionBeforeItStopsTheTransfers) {
  varnetsim::SimFlashDevice* panel = AddSimDevice(kPanel, kBox);
  bus.Inspect([&] { panel->faults.switchedOff = true; });
  SetInt("Options", "RetryDelay", 100);  // a running read asks again every ~100 ms ...
  SetInt("Options", "Retries", 20);      // ... for seconds
  StartOnBus();
  const std::string other = std::string(m_dir.Path().GetString()) + "/other.qnp";
  // Saved while the project is still empty, so that opening it later must give no devices. Once
  // the page below is added, the current project has changes to ask about.
  ASSERT_TRUE(Doc()->OnSaveDocument(other.c_str()));  // an empty project to open
  ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1)), nullptr);
  ASSERT_TRUE(Doc()->IsModified());
  Select(kPanel, kBox, kSelFlashFile, "PAGE0001PAG_");
  Command(ID_FILE_READ);
  ASSERT_TRUE(WaitSent([](const Bytes& p) { return p.size() > 9 && p[0] == 0xAC && p[2] == 0x90; }, 5000));
  m_app->OnTimerWork();
  CMainFrame* frame = m_app->GetMainFrame();
  HWND window = frame->m_hWnd;
  const auto closeWindow = [&] { ::SendMessage(window, WM_CLOSE, 0, 0); };
  const auto newProject = [&] { m_app->GetFirstDocTemplate()->OpenDocumentFile(nullptr); };
  // Each of the three ways runs the program's own entry point for it, so the questions are reached
  // just as they are when a user closes, starts or opens a project.
  const auto openProject = [&] { m_app->OpenDocumentFile(other.c_str()); };
  struct Case {
    const char* what;
    std::function<void()> leave;
    std::vector<int> answers;
    const char* action;
  };
  // The first answer belongs to the question about transfers and the second to the one about
  // changes. {IDYES, IDCANCEL} is the telling case: stopping was agreed to, yet the read must go
  // on because the user then backed out.
  const Case cases[] = {
      {"Exit, No to stopping", closeWindow, {IDNO}, "exit"},
      {"Exit, Cancel on the save question", closeWindow, {IDYES, IDCANCEL}, "exit"},
      {"New, No to stopping", newProject, {IDNO}, "start a new project"},
      {"New, Cancel on the save question", newProject, {IDYES, IDCANCEL}, "start a new project"},
      {"Open, Cancel on the save question", openProject, {IDYES, IDCANCEL}, "open another project"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared with the waiting count afterwards, to show that the file list behind the read was
    // not dropped either.
    const int pending = m_app->GetTransferStack()->GetPendingCount();
    const size_t boxes = m_boxes->Count();
    for (int answer : c.answers) m_boxes->Answer({answer});
    c.leave();
    // As many boxes as answers: no question was left out and none was asked twice. The box at
    // index boxes is then the first one of this case.
    ASSERT_EQ(m_boxes->Count(), boxes + c.answers.size());
    const std::string asked = m_boxes->Shown()[boxes].text.str();
    EXPECT_NE(asked.find(std::string("Stop them and ") + c.action + "?"), std::string::npos) << asked;
    if (c.answers.size() > 1) EXPECT_EQ(m_boxes->Last().text.str().rfind("Save changes", 0), 0u);
    EXPECT_TRUE(::IsWindow(window)) << "the program stays";
    TransferOutcome running;
    EXPECT_TRUE(m_app->GetTransferStack()->GetActivity(&running)) << "the read goes on";
    EXPECT_EQ(running.waiting, pending);
    EXPECT_NE(Doc()->FindDevice(kPanel, kBox), nullptr) << "the project stays";
    EXPECT_TRUE(Doc()->IsModified());
  }
  // Answered to the end, Open replaces the project and the old one's transfers end with it.
  m_boxes->Answer({IDYES, IDNO});
  EXPECT_NE(m_app->OpenDocumentFile(other.c_str()), nullptr);
  EXPECT_FALSE(m_app->GetTransferStack()->GetActivity(nullptr));
  EXPECT_EQ(Doc()->GetDeviceCount(), 0);
  // Time for a late answer or retry of the old project to arrive. If one were still filed, it
  // would bring its device back into the new project.
  RunTransfers([] { return false; }, 300);
  EXPECT_EQ(Doc()->GetDeviceCount(), 0) << "nothing of the old project's reads enters the new one";
  // And Exit, answered to the end, stops what runs only then.
  ASSERT_NE(AddProjectFile(kPanel, kBox, "PAGE0001PAG_", std::vector<BYTE>(4, 1)), nullptr);
  Select(kPanel, kBox, kSelFlashFile, "PAGE0001PAG_");
  Command(ID_FILE_READ);
  m_app->OnTimerWork();
  ASSERT_TRUE(m_app->GetTransferStack()->GetActivity(nullptr));
  m_boxes->Answer({IDYES, IDNO});
  // Here true means that leaving may go on, the opposite of the refused cases above, and only now
  // has the running read been stopped.
  EXPECT_TRUE(m_app->SaveAllModified());
  EXPECT_FALSE(m_app->GetTransferStack()->GetActivity(nullptr));
}

}  // namespace
