#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>

#include "DocumentFixture.h"
#include "project/RecordArena.h"

namespace {

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override { RegSetStoreFolder(m_profileDir.Path()); }
  void TearDown() override { RegSetStoreFolder(nullptr); }

  // A document holding one device "Old" and the path of a file it came from.
  void LoadOldProject(CKestruneDoc& doc) {
    CString path = m_dir.File("old.qnp");
    TempDir::WriteBytes(path, TableProject(6, {MakeTableDevice(96, 40, "Old", 7)}, {}));
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.SetPathName(path, FALSE);
    ASSERT_EQ(doc.GetDeviceCount(), 1);
  }
  void ExpectOldProject(CKestruneDoc& doc) {
    ASSERT_EQ(doc.GetDeviceCount(), 1);
    EXPECT_EQ(doc.GetDevice(0)->GetName(), "Old");
    EXPECT_EQ(doc.GetPathName(), m_dir.File("old.qnp"));
    EXPECT_FALSE(doc.IsModified());
  }

  TempDir m_profileDir;
  TempDir m_dir;
  ScriptedMessageBox m_boxes;
};

TEST_F(ProjectFileTest, NewProjectIsTheTitleTheVersionAnEmptyDeviceListAndNoButtons) {
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  CString path = m_dir.File("new.qnp");
  ASSERT_TRUE(doc.OnSaveDocument(path));
  std::vector<BYTE> bytes = TempDir::ReadBytes(path);
  std::vector<BYTE> head = {24};
  for (char c : std::string("Kestrune Project File v6")) head.push_back(static_cast<BYTE>(c));
  head.insert(head.end(), {6, 0, 0, 0});
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(bytes, TableProject(6, {}, {}));
  EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(ProjectFileTest, ProjectSurvivesOpenSaveReopenByteIdentical) {
  std::vector<BYTE> fixture = TableProject(6, TwoTableDevices(), TwoTableButtons());
  CString in = m_dir.File("in.qnp"), out = m_dir.File("out.qnp"), again = m_dir.File("again.qnp");
  TempDir::WriteBytes(in, fixture);
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(in));
  ASSERT_EQ(doc.GetDeviceCount(), 2);
  EXPECT_EQ(doc.GetDevice(1)->GetName(), "IR unit");
  EXPECT_EQ(doc.GetDevice(0)->GetFlashFiles()->GetCount(), 2);
  EXPECT_EQ(doc.GetUserButtons()->GetCount(), 2);
  ASSERT_TRUE(doc.OnSaveDocument(out));
  EXPECT_EQ(TempDir::ReadBytes(out), fixture);
  CKestruneDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(out));
  ASSERT_TRUE(reopened.OnSaveDocument(again));
  EXPECT_EQ(TempDir::ReadBytes(again), fixture);
  EXPECT_EQ(m_boxes.Count(), 0u);
}

// A project saved while the echo of a firmware update was filed as a file
// "firmware" opens without it, and without any file named as a transfer
// keyword: one box names each, the project is marked changed, and saved it
// is the project without them.
TEST_F(ProjectFileTest, FilesNamedAsTransferKeywordsAreLeftOutWhenAProjectOpens) {
  std::vector<TableDevice> devices = {MakeTableDevice(72, 3, "", 1), MakeTableDevice(207, 3, "Foyer panel", 2)};
  const std::vector<TableDevice> without = devices;
  TableFile firmware = devices[0].files[0];
  firmware.name = "firmware";
  firmware.data = std::vector<std::uint8_t>(96, 0x42);
  devices[0].files.insert(devices[0].files.begin() + 1, firmware);
  TableFile listing = devices[1].files[0];
  listing.name = "directory";
  devices[1].files.push_back(listing);
  CString in = m_dir.File("in.qnp"), out = m_dir.File("out.qnp");
  TempDir::WriteBytes(in, TableProject(6, devices, {}));
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(in));
  ASSERT_EQ(doc.GetDeviceCount(), 2);
  for (int d = 0; d < 2; ++d) {
    const CFFiles* files = doc.GetDevice(d)->GetFlashFiles();
    ASSERT_EQ(files->GetCount(), 2) << d;
    EXPECT_EQ(files->GetFile(0)->GetName(), "PAGE0001PAG_");
    EXPECT_EQ(files->GetFile(1)->GetName(), "A_NAMES_DAT_");
  }
  ASSERT_EQ(m_boxes.Count(), 1u);
  const std::string text = m_boxes.Last().text.str();
  EXPECT_EQ(text.find("in.qnp held files that are no device's files; they were left out:\r\n"), 0u) << text;
  EXPECT_NE(text.find("firmware of 12 Channel Dimmer Box 3\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("directory of Touch Panel Box 3\r\n"), std::string::npos) << text;
  EXPECT_TRUE(doc.IsModified()) << "the project is no longer what its file holds";
  ASSERT_TRUE(doc.OnSaveDocument(out));
  EXPECT_EQ(TempDir::ReadBytes(out), TableProject(6, without, {}));
}

// "Save changes?" comes only when the project as it would be saved differs
// from the file it was opened from: a project marked by transfers that
// failed, or whose EEPROM image a settings sheet marked without changing it,
// is let go without a question.
TEST_F(ProjectFileTest, SaveChangesIsAskedOnlyWhenTheProjectDiffersFromItsFile) {
  struct Case {
    const char* what;
    std::function<void(CKestruneDoc&, const CString& path)> change;
    bool asks;
  };
  const std::vector<BYTE> edit = {9, 9, 9};
  const Case cases[] = {
      {"nothing done", [](CKestruneDoc&, const CString&) {}, false},
      {"marked only, as by transfers that failed", [](CKestruneDoc& doc, const CString&) { doc.SetModifiedFlag(); },
       false},
      {"the image marked modified by a sheet closed without a change",
       [](CKestruneDoc& doc, const CString&) {
         doc.GetDevice(0)->FindEepromFile(0)->SetModified(true);
         doc.SetModifiedFlag();
       },
       false},
      {"a file's bytes changed by an editor that marks nothing",
       [&](CKestruneDoc& doc, const CString&) {
         doc.GetDevice(0)->GetFlashFiles()->GetFile(1)->SetData(edit.data(), 3);
         doc.SetModifiedFlag();
       },
       true},
      {"the device renamed",
       [](CKestruneDoc& doc, const CString&) {
         doc.GetDevice(0)->SetName("New", 3);
         doc.SetModifiedFlag();
       },
       true},
      {"marked, and the file replaced on disk by another program since",
       [](CKestruneDoc& doc, const CString& path) {
         TempDir::WriteBytes(path, TableProject(6, {MakeTableDevice(96, 40, "Old", 7)}, {}));
         doc.SetModifiedFlag();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKestruneDoc doc;
    LoadOldProject(doc);
    c.change(doc, doc.GetPathName());
    m_boxes.Clear();
    m_boxes.Answer({IDNO});
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(m_boxes.Count(), c.asks ? 1u : 0u);
    if (!c.asks) { EXPECT_FALSE(doc.IsModified()); }
    if (c.asks) { EXPECT_NE(m_boxes.Last().text.str().find("Save changes"), std::string::npos) << m_boxes.Last().text.str(); }
  }
  // A project never saved is measured against the project New made.
  CKestruneDoc fresh;
  ASSERT_TRUE(fresh.OnNewDocument());
  fresh.SetModifiedFlag();
  m_boxes.Clear();
  EXPECT_TRUE(fresh.SaveModified());
  EXPECT_EQ(m_boxes.Count(), 0u);
  auto* image = new CFFile;
  image->SetName("readee");
  image->SetDevice(207, 2);
  ASSERT_TRUE(fresh.AddFile(image, false));
  m_boxes.Answer({IDNO});
  EXPECT_TRUE(fresh.SaveModified());
  EXPECT_EQ(m_boxes.Count(), 1u);
}

// Each stored version: whether a box is shown, its answer, and what the open gives.
struct VersionCase {
  int version;
  bool asks;         // the older-version question
  bool refusedText;  // the incompatible-version message
  int answer;
  bool opens;
  bool notProject = false;  // no version a project ever had: not a project
};

TEST_F(ProjectFileTest, VersionsAreReadAskedOrRefused) {
  const VersionCase cases[] = {
      {6, false, false, 0, true},      {5, true, false, IDYES, true}, {5, true, false, IDNO, false},
      {4, true, false, IDYES, true},   {3, true, false, IDYES, true}, {1, true, false, IDYES, true},
      {7, false, true, 0, false},      {0, false, false, 0, false, true}, {-1, false, false, 0, false, true},
      {1000, false, true, 0, false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.version);
    CKestruneDoc doc;
    LoadOldProject(doc);
    m_boxes.Clear();
    if (c.answer) m_boxes.Answer({c.answer});
    CString path = m_dir.File("versioned.qnp");
    TempDir::WriteBytes(path, TableProject(c.version, TwoTableDevices(), TwoTableButtons(), "Whatever title"));
    BOOL opened = doc.OnOpenDocument(path);
    EXPECT_EQ(opened != FALSE, c.opens);
    ASSERT_EQ(m_boxes.Count(), (c.asks || c.refusedText || c.notProject) ? 1u : 0u);
    if (c.notProject) {
      EXPECT_EQ(m_boxes.Last().text, path + "\r\nis not a Kestrune project file\r\n(it does not begin with a project "
                                            "title and version)");
    }
    if (c.asks) {
      CString expected;
      expected.Format(
          "Project file different version\r\nThis version of Kestrune uses v6\r\nthis file is v%d\r\nIf you save "
          "this file using this version of KQ\r\nit will not be able to be loaded into\r\nprevious releases of "
          "Kestrune\r\n\r\nContinue to load?",
          c.version);
      EXPECT_EQ(m_boxes.Last().text, expected);
      EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNO);
    }
    if (c.refusedText) {
      CString expected;
      expected.Format("Project file incompatible version\r\nVersion 6 or less required\r\n (this file is v%d)",
                      c.version);
      EXPECT_EQ(m_boxes.Last().text, expected);
    }
    if (c.opens) {
      ASSERT_EQ(doc.GetDeviceCount(), 2);
      EXPECT_EQ(doc.GetDevice(0)->GetName(), "Foyer panel");
      EXPECT_EQ(doc.GetDevice(0)->GetFlashFiles()->GetCount(), 2);
      // Buttons came with version 5; older files give none stored, ten empty ones.
      EXPECT_EQ(doc.GetUserButtons()->GetCount(), c.version >= 5 ? 2 : 10);
    } else {
      ExpectOldProject(doc);
    }
  }
}

// What each head of a file is told as: not a project at all, a project of a
// newer version, or a project cut short. None replaces the open project.
TEST_F(ProjectFileTest, FileHeadsAreToldAsWhatTheyAre) {
  enum class Told { kNotAProject, kNewerVersion, kCutShort };
  std::vector<BYTE> randomBytes(4096);
  std::mt19937 random(8011);
  for (BYTE& b : randomBytes) b = static_cast<BYTE>(random());
  const std::vector<BYTE> good = TableProject(6, TwoTableDevices(), TwoTableButtons());
  // A title in the long form of an archive text, before a whole project.
  TableWriter longTitle;
  longTitle.Text(std::string(0x10000, 'K')).I32(6);
  WriteDeviceList(longTitle, {}, 6);
  WriteButtons(longTitle, {}, 6);
  TableWriter emptyTitle;
  emptyTitle.Text("").I32(0);
  WriteDeviceList(emptyTitle, TwoTableDevices(), 6);
  struct Head {
    const char* what;
    std::vector<BYTE> bytes;
    Told told;
  };
  const Head heads[] = {
      {"zeros", std::vector<BYTE>(4096, 0), Told::kNotAProject},
      {"random bytes", randomBytes, Told::kNotAProject},
      {"an empty title and version 0 before a device list", emptyTitle.Bytes(), Told::kNotAProject},
      {"a good title and version 0", TableProject(0, {}, {}, "Kestrune Project File v6"), Told::kNotAProject},
      {"a good title and version -1", TableProject(-1, {}, {}, "Kestrune Project File v6"), Told::kNotAProject},
      {"a good title and version 7", TableProject(7, {}, {}), Told::kNewerVersion},
      {"a title in the long form", longTitle.Bytes(), Told::kNotAProject},
      {"no bytes", {}, Told::kCutShort},
      {"three zeros", std::vector<BYTE>(3, 0), Told::kCutShort},
      {"a project cut in its title", std::vector<BYTE>(good.begin(), good.begin() + 10), Told::kCutShort},
      {"a project cut in its version", std::vector<BYTE>(good.begin(), good.begin() + 27), Told::kCutShort},
  };
  for (const Head& head : heads) {
    SCOPED_TRACE(head.what);
    CKestruneDoc doc;
    LoadOldProject(doc);
    m_boxes.Clear();
    m_boxes.Answer({IDYES});
    const CString path = m_dir.File("head.qnp");
    TempDir::WriteBytes(path, head.bytes);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    ASSERT_EQ(m_boxes.Count(), 1u);
    const std::string text = m_boxes.Last().text.str();
    switch (head.told) {
      case Told::kNotAProject:
        EXPECT_EQ(text, path.str() +
                            "\r\nis not a Kestrune project file\r\n(it does not begin with a project title and "
                            "version)");
        break;
      case Told::kNewerVersion:
        EXPECT_EQ(text, "Project file incompatible version\r\nVersion 6 or less required\r\n (this file is v7)");
        break;
      case Told::kCutShort:
        EXPECT_EQ(text.rfind("Unexpected file format.", 0), 0u) << text;
        EXPECT_NE(text.find(path.str()), std::string::npos) << text;
        break;
    }
    ExpectOldProject(doc);
  }
}

// The selection never outlives the project it names: an opened project
// starts with none (its views choose one), a refused open keeps both.
TEST_F(ProjectFileTest, AnOpenedProjectStartsWithoutTheOldSelection) {
  CKestruneDoc doc;
  LoadOldProject(doc);
  CSelObj old;
  old.SetDevice(96, 40);
  old.SetKind(SELKIND_DEVICE);
  old.SetName("Old");
  ASSERT_TRUE(doc.SetSelection(&old));
  const CString refused = m_dir.File("newer.qnp");
  TempDir::WriteBytes(refused, TableProject(7, {}, {}));
  EXPECT_FALSE(doc.OnOpenDocument(refused));
  EXPECT_TRUE(doc.GetSelection()->IsEqual(&old)) << "the project stays, and what was selected in it";
  const CString empty = m_dir.File("empty.qnp");
  TempDir::WriteBytes(empty, TableProject(6, {}, {}));
  ASSERT_TRUE(doc.OnOpenDocument(empty));
  CSelObj none;
  EXPECT_TRUE(doc.GetSelection()->IsEqual(&none));
  int code = -1, box = -1;
  doc.GetSelection()->GetDevice(&code, &box);
  EXPECT_EQ(doc.FindDevice(code, box), nullptr);
}

TEST_F(ProjectFileTest, MalformedFilesEndWithOneMessageAndLeaveThePreviousProject) {
  std::vector<BYTE> good = TableProject(6, TwoTableDevices(), TwoTableButtons());
  std::vector<std::vector<BYTE>> bad;
  for (size_t cut : {size_t{0}, size_t{1}, size_t{20}, size_t{25}, size_t{29}, size_t{60}, good.size() / 2,
                     good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  // A device count far beyond the bytes that follow.
  TableWriter huge;
  huge.Text("Kestrune Project File v6").I32(6).Text("Number of devices=1").U32(0x7FFFFFFF);
  bad.push_back(huge.Bytes());
  // A button whose task length does not match its packet.
  TableWriter task;
  task.Text("Kestrune Project File v6").I32(6);
  WriteDeviceList(task, {}, 6);
  task.U32(1).U32(1).I32(1).I32(-1).U32(200);
  bad.push_back(task.Bytes());
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    CKestruneDoc doc;
    LoadOldProject(doc);
    m_boxes.Clear();
    CString path = m_dir.File("bad.qnp");
    TempDir::WriteBytes(path, bad[i]);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(m_boxes.Count(), 1u);
    ExpectOldProject(doc);
  }
}

// The project's open remembers the file it read: after another instance
// saved the project, Save asks before it replaces that instance's work.
TEST_F(ProjectFileTest, SaveAfterAnotherInstanceSavedAsksFirst) {
  CKestruneDoc doc;
  LoadOldProject(doc);
  const CString path = m_dir.File("old.qnp");
  {
    CKestruneDoc other;
    ASSERT_TRUE(other.OnOpenDocument(path));
    auto* device = new CDeviceData;
    device->SetDevice(207, 9, 0x100);
    ASSERT_TRUE(other.Devices().Add(device));
    ASSERT_TRUE(other.OnSaveDocument(path));
  }
  const std::vector<BYTE> theirs = TempDir::ReadBytes(path);
  m_boxes.Answer({IDCANCEL});
  EXPECT_FALSE(doc.DoFileSave());
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text.Find("\"" + path + "\" has changed on disk"), 0) << m_boxes.Last().text.GetString();
  EXPECT_EQ(TempDir::ReadBytes(path), theirs);
  // Overwrite is the user's choice; after it the project saves without a question.
  m_boxes.Clear();
  m_boxes.Answer({IDYES});
  EXPECT_TRUE(doc.DoFileSave());
  EXPECT_EQ(TempDir::ReadBytes(path), TableProject(6, {MakeTableDevice(96, 40, "Old", 7)}, {}));
  EXPECT_TRUE(doc.DoFileSave());
  EXPECT_EQ(m_boxes.Count(), 1u);
}

TEST_F(ProjectFileTest, AProjectsRecordsAreGivenBackWhenTheProjectGoes) {
  const std::size_t blocks = record_arena::LiveBlocks();
  std::vector<BYTE> good = TableProject(6, TwoTableDevices(), TwoTableButtons());
  CString path = m_dir.File("in.qnp"), cut = m_dir.File("cut.qnp");
  TempDir::WriteBytes(path, good);
  TempDir::WriteBytes(cut, std::vector<BYTE>(good.begin(), good.end() - 1));
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  // The devices are in blocks; their files are made when they are first
  // asked for, their data where they lie in the file.
  const CFFile* file = doc.GetDevice(0)->GetFlashFiles()->GetFile(0);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(record_arena::InBlock(doc.GetDevice(0)));
  EXPECT_GT(record_arena::LiveBlocks(), blocks);
  // A file that fails leaves nothing of itself behind.
  const std::size_t opened = record_arena::LiveBlocks();
  EXPECT_FALSE(doc.OnOpenDocument(cut));
  EXPECT_EQ(record_arena::LiveBlocks(), opened);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(record_arena::LiveBlocks(), blocks);
  // Files made later are the program's own, from the heap.
  auto* made = new CFFile;
  made->SetName("PAGE0009PAG_");
  made->SetDevice(96, 40);
  EXPECT_FALSE(record_arena::InBlock(made));
  EXPECT_TRUE(doc.AddFile(made, false));
}

TEST_F(ProjectFileTest, SaveOnAFullDiskKeepsTheOldFile) {
  CString path = m_dir.File("kept.qnp");
  std::vector<BYTE> old = TableProject(6, {MakeTableDevice(96, 40, "Old", 7)}, {});
  TempDir::WriteBytes(path, old);
  CKestruneDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  // Grow the project well past the space the file system will give.
  auto* device = new CDeviceData;
  device->SetDevice(207, 9, 0x100);
  auto* big = new CFFile;
  big->SetName("BIGDATA_DAT_");
  big->SetMaxLength(400000);
  std::vector<BYTE> data(300000, 0x5A);
  ASSERT_TRUE(big->SetData(data.data(), static_cast<DWORD>(data.size())));
  big->SetDevice(207, 9);
  ASSERT_TRUE(device->GetFlashFiles()->AddFile(big));
  ASSERT_TRUE(doc.Devices().Add(device));

  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  BOOL saved = doc.OnSaveDocument(path);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(TempDir::ReadBytes(path), old);
}

}  // namespace
