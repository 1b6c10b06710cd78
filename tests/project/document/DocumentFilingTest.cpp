/*
 * Checks how the document files what arrives for a device: by its name a file goes to the flash
 * files, becomes an EEPROM image, updates the directory or is refused. AddFile is the common
 * entry, and its result also settles ownership: true means the document has taken the file, false
 * leaves it with the caller. The fixture's host records requests such as reads and renames, its
 * view records hints, and its message box gives prepared answers. Most tests file something, then
 * compare those records with the state of the project. Further tests cover the modified flag, the
 * pane texts, deleting and renaming.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DocumentFixture.h"

namespace {

// An empty data vector skips SetData and gives a file without contents. The new file belongs to
// the caller until AddFile accepts it.
CFFile* NewFile(const char* name, int code, int box, std::vector<BYTE> data = {1, 2, 3}) {
  auto* f = new CFFile;
  f->SetName(name);
  f->SetDevice(code, box);
  if (!data.empty()) f->SetData(data.data(), static_cast<DWORD>(data.size()));
  return f;
}

// A directory reply: per entry a zero, three bytes of size, the short value,
// the name length and the name.
std::vector<BYTE> Listing(std::initializer_list<const char*> names) {
  std::vector<BYTE> out;
  // Counts the entries from 1 and goes into both the size and the short value, so no two entries
  // of a listing are alike.
  BYTE n = 1;
  for (const char* name : names) {
    // The name length is a single byte, so names must stay below 256 characters. A name of 12
    // characters gives an entry of 18 bytes.
    out.insert(out.end(), {0x00, n, 0x01, 0x02, n, static_cast<BYTE>(std::strlen(name))});
    out.insert(out.end(), name, name + std::strlen(name));
    ++n;
  }
  return out;
}

class DocumentFilingTest : public ::testing::Test {
 protected:
  // The view is attached before the new document is made, so it hears the hints of that step too.
  // They are cleared afterwards, and each test starts with empty records.
  void SetUp() override {
    doc.AddView(&view);
    ASSERT_TRUE(doc.OnNewDocument());
    view.hints.clear();
    view.objects.clear();
    view.flagSeen.clear();
  }
  // The view is declared after the document and is therefore destroyed first. Without this call
  // the document would keep a pointer to a view that is gone.
  void TearDown() override { doc.RemoveView(&view); }
  bool SawHint(LPARAM hint) const {
    return std::find(view.hints.begin(), view.hints.end(), hint) != view.hints.end();
  }

  // Members are destroyed in reverse order, so the host and the message box declared ahead of the
  // document outlive it.
  RecordingHost host;
  ScriptedMessageBox boxes;
  CKestruneDoc doc;
  RecordingView view;
};

TEST_F(DocumentFilingTest, FilesAreRoutedByTheirName) {
  struct Case {
    // The columns are the file's name, whether AddFile takes it, which of the device's two lists
    // it enters, and whether the views get kHintFile.
    const char* name;
    bool taken;
    bool entersFlashFiles;
    bool entersEeprom;
    bool hintOne;
  } cases[] = {
      {"PAGE0001PAG_", true, true, false, true}, {"readee", true, false, true, true},
      {"RdDFlsh", true, false, true, true},      {"readeerange", true, false, false, false},
      // The echoes of writes, firmware's among them, and the keywords that name no device's file: nothing
      // is filed, and no device joins the project for them.
      {"writeee", false, false, false, false},    {"writeeerange", false, false, false, false},
      {"WrDFlsh", false, false, false, false},    {"firmware", false, false, false, false},
      {"EEfirmware", false, false, false, false}, {"screendump", false, false, false, false},
      {"FWRange", false, false, false, false},    {"readee2", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a new document. Otherwise a device or a modified flag left by an
    // earlier name would hide a wrong result.
    ASSERT_TRUE(doc.OnNewDocument());
    view.hints.clear();
    CFFile* file = NewFile(c.name, 207, 5);
    bool taken = doc.AddFile(file, true);
    EXPECT_EQ(taken, c.taken);
    // A file that was taken may already be gone, as not every taken file enters a list. The
    // pointer is not used again after this line.
    if (!taken) delete file;
    CDeviceData* device = doc.FindDevice(207, 5);
    if (!c.taken) {
      EXPECT_EQ(device, nullptr) << "a refused file adds no device";
      EXPECT_FALSE(doc.IsModified());
      // A refused file has left no device behind, so the checks below would have nothing to look
      // at.
      continue;
    }
    ASSERT_NE(device, nullptr) << "a file's device joins the project";
    // The device was created for the file alone and nothing has told its version yet, which -1
    // stands for.
    EXPECT_EQ(device->GetVersion(), -1);
    EXPECT_EQ(device->GetFlashFiles()->GetCount(), c.entersFlashFiles ? 1 : 0);
    EXPECT_EQ(device->FindEepromFile(0) != nullptr, c.entersEeprom);
    EXPECT_EQ(SawHint(kHintFile), c.hintOne);
    EXPECT_EQ(doc.IsModified() != FALSE, c.taken);
  }
  // The host is not cleared between the cases, so this covers the whole table: of the twelve names
  // just one passed a block on to it, and that name is in neither list.
  EXPECT_EQ(host.rangeBlocks, std::vector<DWORD>{3});
}

TEST_F(DocumentFilingTest, ASecondFileOfTheSameNameReplacesTheFirst) {
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 5, {1}), true));
  CFFile* second = NewFile("PAGE0001PAG_", 207, 5, {9, 9});
  view.hints.clear();
  view.objects.clear();
  ASSERT_TRUE(doc.AddFile(second, true));
  CDeviceData* device = doc.FindDevice(207, 5);
  ASSERT_EQ(device->GetFlashFiles()->GetCount(), 1);
  // Comparing the pointers shows that the new record itself took the place, rather than its bytes
  // being copied into the old one.
  EXPECT_EQ(device->GetFlashFiles()->GetFile(0), second);
  EXPECT_EQ(second->GetDataLength(), 2u);
  auto at = std::find(view.hints.begin(), view.hints.end(), kHintFile);
  ASSERT_NE(at, view.hints.end());
  // The view keeps hints and objects in step, so the position of a hint is also the position of
  // its object.
  EXPECT_EQ(view.objects[static_cast<size_t>(at - view.hints.begin())], second);
}

// Loading all files reads no listed file whose project copy holds edits the
// device lacks, unless the user gave that copy up when asked; the copies kept
// are told to the application. Unchanged, empty and unlisted copies change nothing.
TEST_F(DocumentFilingTest, LoadingAllKeepsEditedCopiesTheUserDidNotGiveUp) {
  // The columns are the names the user agreed to lose, the reads the host must then be asked for,
  // and the copies it must be told are kept. Both results are expected in the order of the
  // listing.
  struct Case {
    const char* what;
    std::vector<CString> givenUp;
    std::vector<std::string> reads;
    std::vector<std::string> kept;
  } cases[] = {
      {"none given up",
       {},
       {"PLAIN001PAG_@207:5", "EMPTY001PAG_@207:5"},
       {"EDITED01PAG_@207:5", "EDITED02PAG_@207:5"}},
      {"one given up",
       {"EDITED02PAG_"},
       {"PLAIN001PAG_@207:5", "EDITED02PAG_@207:5", "EMPTY001PAG_@207:5"},
       {"EDITED01PAG_@207:5"}},
      {"both given up",
       {"EDITED01PAG_", "EDITED02PAG_"},
       {"PLAIN001PAG_@207:5", "EDITED01PAG_@207:5", "EDITED02PAG_@207:5", "EMPTY001PAG_@207:5"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's device, whose copies may have been left edited or marked.
    doc.DeleteContents();
    host.reads.clear();
    host.kept.clear();
    CFFile* plain = NewFile("PLAIN001PAG_", 207, 5, {1, 2});
    plain->SetDeviceBaseline();  // as read from the device
    ASSERT_TRUE(doc.AddFile(plain, false));
    // The third of these is edited like the others but missing from the listing below, so it must
    // appear neither among the reads nor among the kept copies.
    for (const char* name : {"EDITED01PAG_", "EDITED02PAG_", "UNLISTEDPAG_"}) {
      CFFile* edited = NewFile(name, 207, 5, {3, 4});
      edited->SetModified(true);
      ASSERT_TRUE(doc.AddFile(edited, false));
    }
    CFFile* empty = NewFile("EMPTY001PAG_", 207, 5, {});
    // Marked as modified but without any bytes: there are no edits to lose, so it is read in all
    // three cases.
    empty->SetModified(true);
    ASSERT_TRUE(doc.AddFile(empty, false));
    CDeviceData* device = doc.FindDevice(207, 5);
    // This has to come before the directory is filed, because filing it is what starts the reads.
    // With EDITED02PAG_ given up, the listing is worked through as read, keep, read, read.
    device->SetLoadAll(true, c.givenUp);
    ASSERT_TRUE(
        doc.AddFile(NewFile("directory", 207, 5,
                            Listing({"PLAIN001PAG_", "EDITED01PAG_", "EDITED02PAG_", "EMPTY001PAG_"})),
                    true));
    EXPECT_EQ(host.reads, c.reads);
    EXPECT_EQ(host.kept, c.kept);
    // The request is used up by one directory. If the flag or the names stayed, a later listing
    // would start reads again or overwrite copies nobody had been asked about.
    EXPECT_FALSE(device->GetLoadAll());
    EXPECT_TRUE(device->GetLoadAllReplaces().empty());
  }
}

// An editor's copy filed over a copy read from the device holds edits when
// its bytes differ from the device's, whether or not it is marked; the same
// bytes filed again hold none. The same for an EEPROM image, which a settings
// sheet only marks.
TEST_F(DocumentFilingTest, CopiesFiledOverReadOnesHoldEditsByTheirBytes) {
  // The mark and the expected result are separate columns, because the bytes alone decide: {1, 2,
  // 3} holds no edits even when marked, and {1, 2, 4} holds some even when unmarked.
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    bool marked;
    bool edited;
  };
  const Case cases[] = {
      {"the same bytes", {1, 2, 3}, false, false},
      {"the same bytes, marked", {1, 2, 3}, true, false},
      {"other bytes, unmarked", {1, 2, 4}, false, true},
      {"other bytes, marked", {1, 2, 4}, true, true},
  };
  // One name goes to the flash files and the other becomes an EEPROM image, so both ways of
  // replacing a copy are covered.
  for (const char* name : {"SCENE001SCN_", "readee"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      doc.DeleteContents();
      CFFile* read = NewFile(name, 207, 5, {1, 2, 3});
      read->SetDeviceBaseline();
      ASSERT_TRUE(doc.AddFile(read, false));
      // Looks the copy up afresh on every call. Filing replaces the record, so a pointer kept from
      // before could refer to one that is gone.
      auto copy = [&] {
        if (std::string(name) == "readee") return doc.FindEepromFile(207, 5, 0);
        CFFiles* files = doc.FindDevice(207, 5)->GetFlashFiles();
        int index = -1;
        return files->FindByName(name, &index) ? files->GetFile(index) : nullptr;
      };
      EXPECT_FALSE(CKestruneDoc::HoldsEdits(copy()));
      CFFile* editors = NewFile(name, 207, 5, c.bytes);
      editors->SetModified(c.marked);
      ASSERT_TRUE(doc.AddFile(editors, false));
      ASSERT_EQ(copy(), editors);
      // The editor's file never had SetDeviceBaseline called on it. It can only be compared with
      // the device's bytes if filing hands the replaced copy's baseline on to the new one.
      EXPECT_EQ(CKestruneDoc::HoldsEdits(copy()), c.edited);
      // And filed again with the device's bytes, it holds none.
      ASSERT_TRUE(doc.AddFile(NewFile(name, 207, 5, {1, 2, 3}), false));
      EXPECT_FALSE(CKestruneDoc::HoldsEdits(copy()));
    }
  }
}

TEST_F(DocumentFilingTest, ADirectoryAddsAnEmptyImageAndReadsEveryListedFileWhenLoadingAll) {
  auto* device = new CDeviceData;
  device->SetDevice(207, 5, 0x0123);
  // No names are given up here, and none need to be, since the project has no copies that the
  // reads could overwrite.
  device->SetLoadAll(true);
  ASSERT_TRUE(doc.Devices().Add(device));
  CFFile* listing = NewFile("directory", 207, 5, Listing({"PAGE0001PAG_", "BITMAP__BMP_", "A_NAMES_DAT_"}));
  view.hints.clear();
  view.objects.clear();
  ASSERT_TRUE(doc.AddFile(listing, true));  // taken and gone
  EXPECT_EQ(device->GetDirectory()->GetCount(), 3u);
  CFFile* image = device->FindEepromFile(0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetName(), "readee");
  // The added image carries the version of the device it was made for, not a blank one.
  EXPECT_EQ(image->DeviceInfo().GetVersion(0), 0x0123);
  EXPECT_FALSE(device->GetLoadAll());
  EXPECT_EQ(host.reads, (std::vector<std::string>{"PAGE0001PAG_@207:5", "BITMAP__BMP_@207:5", "A_NAMES_DAT_@207:5"}));
  // The listing file is never a hint object: it no longer exists. The views
  // hear of the new entries through the device's image.
  for (CObject* o : view.objects) EXPECT_NE(o, static_cast<CObject*>(listing));
  auto at = std::find(view.hints.begin(), view.hints.end(), kHintFile);
  ASSERT_NE(at, view.hints.end());
  // The object is the empty image just added, through which a view can reach the device and its
  // new entries.
  EXPECT_EQ(view.objects[static_cast<size_t>(at - view.hints.begin())], image);
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentFilingTest, AnUnreadableDirectoryWithAnImageAlreadyThereIsLeftToTheCaller) {
  auto* device = new CDeviceData;
  device->SetDevice(207, 5, 1);
  ASSERT_TRUE(doc.Devices().Add(device));
  // With an image already present there is none to add, so the directory is the only thing this
  // filing could change.
  ASSERT_TRUE(device->AddEepromFile(NewFile("readee", 207, 5)));
  // A single byte is too short for even the header of an entry, so the listing yields nothing.
  CFFile* listing = NewFile("directory", 207, 5, {0xFF});
  EXPECT_FALSE(doc.AddFile(listing, true));
  delete listing;  // still the caller's: the sanitizer sees any second delete
  EXPECT_TRUE(host.reads.empty());
}

TEST_F(DocumentFilingTest, TheModifiedHintComesBeforeTheFlagChanges) {
  doc.SetModifiedFlag(TRUE);
  doc.SetModifiedFlag(FALSE);
  ASSERT_EQ(view.hints, (std::vector<LPARAM>{kHintModified, kHintModified}));
  // The view notes the flag as it stands when the hint arrives. It sees false while the flag is
  // being set and true while it is being cleared, which is the old value both times.
  EXPECT_EQ(view.flagSeen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentFilingTest, ProgressPaneTexts) {
  struct Case {
    // Progress is in tenths of a percent from 0 to 1000, so 537 reads "53.7%". The order of the
    // cases matters: the refused values at the end must leave the text of the last accepted one,
    // 9.
    int progress;
    bool accepted;
    const char* text;
  } cases[] = {{0, true, "0.0%"}, {537, true, "53.7%"}, {1000, true, "100.0%"}, {9, true, "0.9%"},
               {-1, false, "0.9%"}, {1001, false, "0.9%"}};
  for (const Case& c : cases) {
    EXPECT_EQ(doc.SetProgress(c.progress), c.accepted) << c.progress;
    EXPECT_EQ(doc.ProgressText(), c.text) << c.progress;
  }
  // Unlike the progress, a mouse position may be negative and is shown as it is.
  doc.SetMousePosition(-3, 120);
  EXPECT_EQ(doc.MousePositionText(), "-3,120");
  EXPECT_EQ(doc.MessagesText(), "Messages:0");
}

TEST_F(DocumentFilingTest, DeletingDevicesAndFiles) {
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 5), false));
  ASSERT_TRUE(doc.AddFile(NewFile("readee", 207, 5), false));
  CSelObj sel;
  sel.SetDevice(207, 5);
  sel.SetName("PAGE0001PAG_");
  sel.SetKind(kSelFlashFile);
  EXPECT_NE(doc.GetSelectedFile(&sel), nullptr);
  EXPECT_TRUE(doc.DeleteSelectedFile(&sel));
  // The selection still names the file, so looking it up must give null instead of the deleted
  // record, and deleting it again must fail.
  EXPECT_EQ(doc.GetSelectedFile(&sel), nullptr);
  EXPECT_FALSE(doc.DeleteSelectedFile(&sel));
  CSelObj image;
  image.SetDevice(207, 5);
  image.SetName("readee");
  image.SetKind(kSelEeprom);
  EXPECT_NE(doc.GetSelectedFile(&image), nullptr);
  EXPECT_FALSE(doc.DeleteSelectedFile(&image)) << "an EEPROM image is never deleted this way";
  // Cleared so that a hint seen below can only come from the calls that delete the device.
  view.hints.clear();
  EXPECT_TRUE(doc.DeleteDevice(207, 5));
  EXPECT_FALSE(doc.DeleteDevice(207, 5));
  EXPECT_TRUE(SawHint(kHintDeviceDeleted));
  // The device still held its EEPROM image, which did not keep it in the project.
  EXPECT_EQ(doc.GetDeviceCount(), 0);
}

TEST_F(DocumentFilingTest, RenamingADeviceRenamesTheSelectionTheViewsShow) {
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 5), false));
  // Both devices have the same code and differ in the box alone, so a rename that compared only
  // codes would reach the wrong one.
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 6), false));
  CSelObj shown;
  shown.SetDevice(207, 5);
  shown.SetKind(kSelDevice);
  shown.SetName("Touch Panel Box 5");
  ASSERT_TRUE(doc.SetSelection(&shown));
  struct Case {
    int box;
    const char* name;
    bool result;
    const char* selected;  // the selection's name afterwards
    bool told;             // the views were told of the selection
  } cases[] = {
      {5, "Foyer", true, "Foyer", true},    // the selected device: the views show the new name
      {6, "Stage", true, "Foyer", false},   // another device: the selection stays
      {5, "", false, "Foyer", false},       // no name: nothing changes
      {9, "Lobby", false, "Foyer", false},  // no such device
  };
  // The cases share one document and build on each other: "Foyer" from the first stays the
  // selected name in all the later ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.hints.clear();
    CSelObj edited;
    edited.SetDevice(207, c.box);
    edited.SetKind(kSelDevice);
    edited.SetName(c.name);
    EXPECT_EQ(doc.RenameSelectedDevice(&edited), c.result);
    // Looked up only after success, because box 9 has no device to take a name from.
    if (c.result) EXPECT_EQ(doc.FindDevice(207, c.box)->GetName(), c.name);
    EXPECT_EQ(doc.GetSelection()->GetNameString(), c.selected);
    EXPECT_EQ(SawHint(kHintSelection), c.told);
  }
}

TEST_F(DocumentFilingTest, RenamingAFile) {
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 5), false));
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0002PAG_", 207, 5), false));
  CSelObj from;
  from.SetDevice(207, 5);
  from.SetKind(kSelFlashFile);
  from.SetName("PAGE0001PAG_");
  struct Case {
    const char* to;
    // The columns are the answers given to the questions, the number of boxes shown, the result of
    // RenameFile and whether the rename took place. A refused name shows one box and uses no
    // answer.
    std::vector<int> answers;
    size_t boxes;
    bool result;
    bool renamed;
  } cases[] = {
      {"X", {}, 1, false, false},                         // not a flash name
      {"PAGE0002PAG_", {}, 1, false, false},              // another file's name
      {"PAGE0009PAG_", {IDNO}, 1, false, false},          // not confirmed
      {"PAGE0009PAG_", {IDYES, IDNO}, 2, true, true},     // project only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    boxes.Clear();
    for (int a : c.answers) boxes.Answer({a});
    // Starting from a copy keeps device and kind the same, so the two selections differ in the
    // name only.
    CSelObj to = from;
    to.SetName(c.to);
    EXPECT_EQ(doc.RenameFile(&from, &to), c.result);
    EXPECT_EQ(boxes.Count(), c.boxes);
    CDeviceData* device = doc.FindDevice(207, 5);
    int index = -1;
    // PAGE0002PAG_ is found even though its rename was refused, because the other file has that
    // name all along.
    EXPECT_EQ(device->GetFlashFiles()->FindByName(c.to, &index), c.renamed || CString(c.to) == "PAGE0002PAG_");
  }
  // The boxes are cleared for each case, so the first one shown here belongs to the last case.
  EXPECT_EQ(boxes.Shown()[0].text, "Rename PAGE0001PAG_\r\nto\r\nPAGE0009PAG_?");
  boxes.Clear();
  // The last case renamed this file to PAGE0009PAG_, so it has to be filed again before it can be
  // renamed once more.
  ASSERT_TRUE(doc.AddFile(NewFile("PAGE0001PAG_", 207, 5), false));
  // With both questions answered yes the rename is also passed to the host.
  boxes.Answer({IDYES, IDYES});
  CSelObj to = from;
  to.SetName("PAGE0003PAG_");
  EXPECT_TRUE(doc.RenameFile(&from, &to));
  // The list holds this one entry, which also shows that the earlier rename in the project alone
  // never reached the host.
  EXPECT_EQ(host.renames, std::vector<std::string>{"PAGE0001PAG_->PAGE0003PAG_"});
  boxes.Clear();
  to.SetName("X");
  // The complaint is about the new name, although PAGE0001PAG_ itself has just been renamed and is
  // no longer in the project.
  EXPECT_FALSE(doc.RenameFile(&from, &to));
  EXPECT_EQ(boxes.Last().text, "X\r\nis not a valid flash filname.");
}

}  // namespace
