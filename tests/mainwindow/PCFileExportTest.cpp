// Exporting files to the PC: panel bitmaps as Windows bitmaps read back by
// netpbm, raw files byte for byte, DMX scene data as text and CSV listings
// read back by Python's csv module, the "Export File" dialog, and failures.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "PCFileTestSupport.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "platform/controls/Controls.h"
#include "project/LevelConversion.h"

namespace pcfile_test {
namespace {

// Reads the file as raw bytes rather than in text mode, so a carriage return would stay visible to
// the test that looks for one.
std::string TextOf(const CString& path) {
  const std::vector<BYTE> b = TempDir::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// Base of the export tests. Export runs its message boxes and file dialogs inside the call, so a
// test gives the answers to m_boxes and m_dialogs first, calls Export, and then checks what was
// asked and what reached the disk.
class PCFileExportTest : public PCFileTest {
 protected:
  void SetUp() override {
    PCFileTest::SetUp();
    RegisterPCFileResources();
  }
  // A panel bitmap file of the test device.
  void MakeBitmap(CPCFile* file, const char* name, const Picture& p) {
    Own(file);
    file->SetName(name);
    const std::vector<BYTE> bytes = PanelBitmapOf(p);
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function returning void.
    ASSERT_TRUE(file->SetData(bytes.data(), static_cast<DWORD>(bytes.size())));
  }
};

TEST_F(PCFileExportTest, PanelBitmapIsSavedAsAWindowsBitmapThatNetpbmReads) {
  // A width of 33 is chosen because it fits neither format evenly. The panel needs (33 + 15) / 16
  // = 3 units, or 6 bytes a row, while Windows bitmap rows are multiples of 4 bytes, so each row
  // grows to 8.
  const Picture picture = Pattern(33, 9);
  CPCFile file;
  MakeBitmap(&file, "LOGO____BMP_", picture);
  m_boxes.Answer({IDYES});
  m_dialogs.Answer({Path("LOGO____.bmp")});
  // The return value says nothing about success, so the tests judge an export by its boxes, its
  // dialog requests and the written file.
  EXPECT_FALSE(file.Export()) << "the export always answers false";
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text, "Convert file data to Windows Bitmap\nChange name from\nLOGO____BMP_\nto\nLOGO____.bmp");
  ASSERT_EQ(m_dialogs.m_fileRequests.size(), 1u);
  const FileDialogRequest& r = m_dialogs.m_fileRequests[0];
  EXPECT_FALSE(r.open);
  EXPECT_EQ(r.fileName, "LOGO____.bmp");
  // The filter index counts from 1 as in the Windows file dialogs, while the parsed filter list
  // counts from 0, so index 3 is entry [2] below.
  EXPECT_EQ(r.filterIndex, 3) << "Windows Bitmap (*.bmp)";
  EXPECT_TRUE(r.flags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(ParseFileFilter(SaveFilterOf(1))[2].first, "Windows Bitmap (*.bmp)");

  const std::vector<BYTE> bmp = TempDir::ReadBytes(Path("LOGO____.bmp"));
  // 62-byte header, then 9 rows of 3 units and a pad unit, bottom row first.
  ASSERT_EQ(bmp.size(), 62u + 9 * 8);
  EXPECT_EQ(bmp[0], 'B');
  // The header fields are little-endian. The whole file is 62 + 72 = 134 bytes, which fits in the
  // lowest byte, so one byte is enough to check here and in the fields below, except for the
  // resolution.
  EXPECT_EQ(bmp[2], 62 + 72);
  EXPECT_EQ(bmp[10], 62);
  EXPECT_EQ(bmp[14], 40);
  EXPECT_EQ(bmp[18], 33);
  EXPECT_EQ(bmp[22], 9);
  EXPECT_EQ(bmp[28], 1);
  EXPECT_EQ(bmp[34], 72);
  // The horizontal resolution in pixels per metre needs two bytes: 0xDF + 0x0A * 256 = 2783.
  EXPECT_EQ(bmp[38] | (bmp[39] << 8), 2783);
  // The two palette entries, stored as blue, green, red and a zero: index 0 is black and index 1
  // is white, so a set bit shows as white.
  EXPECT_EQ(std::vector<BYTE>(bmp.begin() + 54, bmp.begin() + 62),
            (std::vector<BYTE>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(file.GetName(), "LOGO____.bmp");

  // The byte checks above have already run at this point, so a machine without netpbm skips only
  // the round trip through an independent reader.
  if (!HasProgram("bmptopnm") || !HasProgram("pnmtopnm")) GTEST_SKIP() << "netpbm missing";
  Picture back;
  ASSERT_TRUE(ParsePlainPbm(ReadCommand("bmptopnm " + Path("LOGO____.bmp").str() + " 2>/dev/null | pnmtopnm -plain"),
                            &back));
  EXPECT_EQ(back.width, 33);
  EXPECT_EQ(back.height, 9);
  EXPECT_EQ(back.white, picture.white);
}

TEST_F(PCFileExportTest, ScreenCaptureIsConvertedWithoutAQuestion) {
  const Picture picture = Pattern(320, 240);
  CFFile capture;
  capture.SetName("ScrnDumpBMP_");
  capture.SetDevice(kCode, kBox);
  const std::vector<BYTE> bytes = PanelBitmapOf(picture);
  capture.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  m_dialogs.Answer({Path("capture.bmp")});
  ExportScreenCapture(&capture);
  EXPECT_EQ(m_boxes.Count(), 0u);
  ASSERT_EQ(m_dialogs.m_fileRequests.size(), 1u);
  EXPECT_EQ(m_dialogs.m_fileRequests[0].fileName, "ScrnDump.bmp");
  const std::vector<BYTE> bmp = TempDir::ReadBytes(Path("capture.bmp"));
  // 320 pixels are exactly 40 bytes, already a multiple of 4, so the rows have no padding. The top
  // row therefore starts at 62 + 239 * 40 = 9622, and within a byte the leftmost pixel is the
  // highest bit.
  ASSERT_EQ(bmp.size(), 62u + 240 * 40);
  // The picture's top row is the file's last row.
  for (int x = 0; x < 320; ++x)
    EXPECT_EQ((bmp[62 + 239 * 40 + x / 8] >> (7 - x % 8)) & 1, picture.white[0][x] ? 1 : 0) << x;
  EXPECT_EQ(capture.GetName(), "ScrnDumpBMP_") << "the capture itself is left as it was";
}

// The blocks share m_boxes and m_dialogs, which go on collecting from one block to the next. A
// block that counts boxes clears them first, and the dialog checks look at the last request.
TEST_F(PCFileExportTest, CancelAndFailuresWriteNothingAndSaySo) {
  const Picture picture = Pattern(16, 4);
  {
    CPCFile file;
    MakeBitmap(&file, "LOGO____BMP_", picture);
    // With the flag set, a panel bitmap still gets the conversion question. Cancel there must also
    // reset the flag, or the next export would start with it set.
    file.m_bAskExportFormat = 1;
    m_boxes.Answer({IDCANCEL});
    file.Export();
    EXPECT_TRUE(m_dialogs.m_fileRequests.empty()) << "Cancel in the question ends the export";
    EXPECT_EQ(file.m_bAskExportFormat, 0) << "every export clears the flag";
    EXPECT_EQ(file.GetName(), "LOGO____BMP_");
  }
  {
    // No: the panel data goes out as it is.
    CPCFile file;
    MakeBitmap(&file, "LOGO____BMP_", picture);
    m_boxes.Answer({IDNO});
    m_dialogs.Answer({Path("raw.bin")});
    file.Export();
    // Without the conversion the panel name is proposed unchanged, not the .bmp name.
    EXPECT_EQ(m_dialogs.m_fileRequests.back().fileName, "LOGO____BMP_");
    EXPECT_EQ(TempDir::ReadBytes(Path("raw.bin")), PanelBitmapOf(picture));
  }
  {
    CPCFile file;
    MakeBitmap(&file, "LOGO____BMP_", picture);
    file.SetModified(FALSE);
    // An empty path stands for a file dialog that was cancelled.
    m_dialogs.Answer({""});
    file.Export();
    EXPECT_FALSE(CFile::Exists(Path("LOGO____.bmp"))) << "a cancelled save writes nothing";
  }
  {
    // A damaged panel bitmap is not converted and keeps its name.
    CPCFile file;
    Own(&file);
    file.SetName("BROKEN__BMP_");
    // After the 8-byte panel header only one byte of picture data is left.
    const BYTE broken[] = {0, 40, 0, 40, 0, 3, 0, 1, 0xAA};
    file.SetData(broken, sizeof broken);
    file.SetModified(FALSE);
    m_boxes.Clear();
    m_dialogs.Answer({Path("broken.raw")});
    file.Export();
    // The notice of the damage is the only box: the question about converting is not asked for
    // data that cannot be converted.
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "The bitmap BROKEN__BMP_ is damaged and cannot be converted\nIt is saved as it is");
    EXPECT_EQ(m_dialogs.m_fileRequests.back().fileName, "BROKEN__BMP_");
    EXPECT_EQ(TempDir::ReadBytes(Path("broken.raw")), std::vector<BYTE>(broken, broken + sizeof broken));
  }
  {
    // A folder that does not exist, and a file without data.
    CPCFile file;
    Own(&file);
    file.SetName("PAGE0001PAG_");
    const BYTE page[] = {1, 2, 3};
    file.SetData(page, 3);
    m_boxes.Clear();
    m_dialogs.Answer({Path("no/such/folder/page.pag_")});
    file.Export();
    ASSERT_EQ(m_boxes.Count(), 1u);
    // The first 30 characters are the fixed sentence with its line feed. The reason after it is
    // only searched for the path, so its wording stays free.
    EXPECT_EQ(m_boxes.Last().text.Left(30), "The file could not be written\n");
    EXPECT_NE(m_boxes.Last().text.Find("no/such/folder"), -1);
    // A read-only file of the user's is not replaced, whoever runs the program.
    const CString locked = Path("locked.pag_");
    TempDir::WriteBytes(locked, {9, 9});
    // A superuser can open a file for writing despite mode 0444, so a failed open alone would not
    // give this result for every user.
    ASSERT_EQ(chmod(locked, 0444), 0);
    m_boxes.Clear();
    m_boxes.Answer({IDYES});  // the file dialog's question: replace it
    m_dialogs.Answer({locked});
    file.Export();
    // The first box is the question about replacing the file, the second reports the failure.
    ASSERT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_boxes.Last().text,
              "The file could not be written\nCannot write \"" + locked + "\": the file is read-only.");
    EXPECT_EQ(TempDir::ReadBytes(locked), (std::vector<BYTE>{9, 9}));
    // This file never gets data. The message names the chosen path, so the file dialog comes
    // before the check, and still no empty file may be left behind.
    CPCFile empty;
    empty.SetName("EMPTY___PAG_");
    m_boxes.Clear();
    m_dialogs.Answer({Path("empty.pag_")});
    empty.Export();
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, "EMPTY___PAG_ holds no data\nNothing was written to\n" + Path("empty.pag_"));
    EXPECT_FALSE(CFile::Exists(Path("empty.pag_")));
  }
}

TEST_F(PCFileExportTest, OtherFilesAreWrittenByteForByteReplacingAnOldOne) {
  std::vector<BYTE> bytes(5000);
  // Since 13 is odd, i * 13 runs through all 256 byte values every 256 bytes. Zeros, line feeds
  // and carriage returns are among them, so any treatment of the data as text would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 13);
  // The old file is a single byte long, so the comparison below fails if the export leaves it in
  // place.
  TempDir::WriteBytes(Path("PAGE0007PAG_"), {1});
  CPCFile file;
  Own(&file);
  file.SetName("PAGE0007PAG_");
  file.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
  m_dialogs.Answer({Path("PAGE0007PAG_")});
  m_boxes.Answer({IDYES});  // replace the old one
  file.Export();
  EXPECT_EQ(m_boxes.Last().text, "PAGE0007PAG_ already exists.\nDo you want to replace it?");
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 1);
  EXPECT_EQ(TempDir::ReadBytes(Path("PAGE0007PAG_")), bytes);

  CPCFile firmware;
  firmware.SetFileKind(kPCFileFirmware);
  firmware.SetName("panel.mot");
  firmware.SetData(bytes.data(), 10);
  m_dialogs.Answer({Path("panel.mot")});
  firmware.Export();
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 3);
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filters.size(), 5u);
}

// ---- DMX scene listings -------------------------------------------------------------------------

struct SceneRecipe {
  int number;
  const char* name;
  // Pairs of channel, 1 to 512, and raw level, 0 to 255.
  std::vector<std::pair<int, int>> levels;
};

// The same recipes feed MakeScenes and the expected values of the CSV test. They cover an empty
// name, a scene without channels and a number too large for one byte. Scene 300 has no levels here
// because MakeScenes computes them.
const std::vector<SceneRecipe>& Scenes() {
  static const std::vector<SceneRecipe> scenes = {
      {5, "Five channels", {{1, 0}, {2, 64}, {3, 128}, {4, 254}, {512, 255}}},
      {6, "", {{10, 1}, {20, 2}, {30, 3}, {40, 100}, {50, 200}, {60, 250}}},
      {70, "Stage wash", {}},
      {300, "Big", {}},
  };
  return scenes;
}

// Adds scene data to the export tests: MakeScenes builds the project's scene files and hands out a
// copy, and ExportAs sends such a copy through the format dialog.
class PCFileListingTest : public PCFileExportTest {
 protected:
  // Writes the scenes into the test device's DMX files and takes a copy of
  // its scene data file.
  void MakeScenes(CPCFile* file) {
    // Load needs an index file, so one is created first if the device has none.
    if (!CTPDMXIndexData::HasIndexFile(kCode, kBox)) {
      ASSERT_TRUE(CTPDMXIndexData::CreateSceneIndex(kCode, kBox));
    }
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kCode, kBox));
    for (const SceneRecipe& s : Scenes()) {
      auto* scene = new CTPDMXScene;
      scene->SetNumber(s.number);
      // Area and preset follow from the number, so the listings can be checked by hand: scene 5
      // gets area 5 % 7 + 1 = 6 and preset 5 % 5 + 1 = 1, scene 300 gets area 7 and preset 1.
      scene->SetArea(s.number % 7 + 1);
      scene->SetPreset(s.number % 5 + 1);
      scene->SetName(s.name);
      for (auto [c, l] : s.levels) scene->SetLevel(c, l);
      if (s.number == 300)
        for (int c = 1; c <= 512; ++c) scene->SetLevel(c, (c * 7) % 256);
      ASSERT_TRUE(index.AddScene(scene));
    }
    // The scenes are written out before the data file is looked up, so that the copy holds them.
    ASSERT_TRUE(index.WriteSceneIndex());
    CFFile* data = m_project.Find("SCENE001SCN_");
    ASSERT_NE(data, nullptr);
    file->CopyFrom(data, true);
  }
  // Exports with the format dialog answered by clicking the format's button.
  void ExportAs(CPCFile* file, int button, const CString& path) {
    // The script is prepared before Export because the dialog is modal and the steps run while
    // Export waits for it. A button of 0 leaves the preselected CSV choice alone.
    ModalScript script;
    script.Then([&](CWnd* dialog) {
      EXPECT_EQ(GetWindowTextString(dialog->m_hWnd), "Export File");
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, IDC_EXPORT_NATIVE)));
      EXPECT_EQ(IsDlgButtonChecked(dialog->m_hWnd, IDC_EXPORT_CSV), BST_CHECKED);
      EXPECT_EQ(IsDlgButtonChecked(dialog->m_hWnd, IDC_EXPORT_TEXT), 0u);
      EXPECT_TRUE(LayoutProblems(dialog->m_hWnd).empty());
      if (button) ClickButton(dialog, button);
      ClickButton(dialog, IDOK);
    });
    m_dialogs.Answer({path});
    // Without this flag Export would skip the format dialog and save the scene data as it is.
    file->m_bAskExportFormat = 1;
    file->Export();
    // Shows that the dialog really opened. Otherwise the checks inside the step would be passed
    // over silently.
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(file->m_bAskExportFormat, 0);
  }
};

TEST_F(PCFileListingTest, TextListingNamesEveryScenesAndListsItsChannelsFiveToALine) {
  CPCFile file;
  MakeScenes(&file);
  ExportAs(&file, IDC_EXPORT_TEXT, Path("scenes.txt"));
  // The listing's extension is added to the full name, whereas a converted bitmap has its BMP_
  // ending replaced.
  EXPECT_EQ(m_dialogs.m_fileRequests.back().fileName, "SCENE001SCN_.txt");
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 3) << "the load extension is \"bmp\" after a listing";
  EXPECT_EQ(file.GetText(), "SCENE001SCN_.txt");
  const std::string text = TextOf(Path("scenes.txt"));
  std::istringstream lines(text);
  std::vector<std::string> l;
  for (std::string line; std::getline(lines, line);) l.push_back(line);
  // Stops the test before the fixed indexes below could run past the end of a short listing.
  ASSERT_GE(l.size(), 12u);
  EXPECT_EQ(l[0], "Filename:: SCENE001SCN_");
  EXPECT_EQ(l[1], "Header ID:: SCENES");
  EXPECT_EQ(l[2], "Version::  0.01");
  EXPECT_EQ(l[3], "Number Scenes:: 4");
  EXPECT_EQ(l[4], "Scene Number:: 5, Name=\"Five channels\", Area=6, Preset=1, Number of Ch=5");
  // Number of Ch counts the channels that were set, including channel 1 at level 0.
  EXPECT_EQ(l[5], "  1:  0%,  2: 26%,  3: 52%,  4:100%,512:100%");
  // The percentages here and above fit two fifths of the level, rounded up and held at 100: level
  // 64 gives 25.6 and shows as 26, level 3 gives 1.2 and shows as 2, level 254 gives 101.6 and
  // shows as 100.
  EXPECT_EQ(l[6], "Scene Number:: 6, Name=\"\", Area=7, Preset=2, Number of Ch=6");
  EXPECT_EQ(l[7], " 10:  1%, 20:  1%, 30:  2%, 40: 40%, 50: 80%");
  EXPECT_EQ(l[8], " 60:100%");
  EXPECT_EQ(l[9], "Scene Number:: 70, Name=\"Stage wash\", Area=1, Preset=1, Number of Ch=0");
  EXPECT_EQ(l[10], "Scene Number:: 300, Name=\"Big\", Area=7, Preset=1, Number of Ch=512");
  // Eleven lines run up to the heading of scene 300. Its 512 channels then fill 512 / 5 = 102
  // lines of five and one last line of two, 114 lines in all.
  EXPECT_EQ(l.size(), 11u + 512 / 5 + 1);
  EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end with a line feed alone";
}

TEST_F(PCFileListingTest, CsvListingReadsBackToTheLevelsInPercent) {
  if (!HasProgram("python3")) GTEST_SKIP() << "python3 missing";
  CPCFile file;
  MakeScenes(&file);
  ExportAs(&file, 0, Path("scenes.csv"));  // CSV is preselected
  EXPECT_EQ(m_dialogs.m_fileRequests.back().fileName, "SCENE001SCN_.csv");
  std::istringstream rows(ReadCommand("python3 " + TestDataPath("csv_levels.py").str() + " " + Path("scenes.csv").str()));
  std::map<std::pair<int, int>, int> read;
  // The script's output is read as triples of scene, channel and percent. A scene without
  // channels, such as 70, adds nothing to either map.
  for (int scene, channel, percent; rows >> scene >> channel >> percent;) read[{scene, channel}] = percent;
  std::map<std::pair<int, int>, int> expected;
  for (const SceneRecipe& s : Scenes())
    for (auto [c, l] : s.levels) expected[{s.number, c}] = LevelToPercent(l);
  // Must use the same formula as MakeScenes for scene 300. The expected values come from
  // LevelToPercent itself, so this test checks that each level reaches its scene and channel,
  // while the text listing test holds the percentages as fixed numbers.
  for (int c = 1; c <= 512; ++c) expected[{300, c}] = LevelToPercent((c * 7) % 256);
  EXPECT_EQ(read, expected);
}

TEST_F(PCFileListingTest, ExportWithoutASceneIndexLeavesANewOneAndNativeKeepsTheData) {
  // Kept unexported as the source of the copies below, because an export can change the name of
  // the file it works on.
  CPCFile pristine;
  MakeScenes(&pristine);
  CPCFile file;
  file.CopyFrom(&pristine, true);
  {
    // The same scene data in a project that has no index for the device.
    TestProject other;
    ASSERT_EQ(other.Find("SCENE001SCI_"), nullptr);
    ExportAs(&file, IDC_EXPORT_TEXT, Path("bare.txt"));
    EXPECT_NE(other.Find("SCENE001SCI_"), nullptr);
    const std::string text = TextOf(Path("bare.txt"));
    // The name field is missing altogether here, unlike the Name="" of a scene that the index
    // holds with an empty name. Area and preset are still listed.
    EXPECT_NE(text.find("Scene Number:: 5, Area=6, Preset=1, Number of Ch=5\n"), std::string::npos)
        << "no names without an index that holds them\n"
        << text;
  }

  // Cancel in the format dialog writes nothing; the flag is cleared all the same.
  CPCFile again;
  again.CopyFrom(&pristine, true);
  ModalScript script;
  script.Then([](CWnd* dialog) { ClickButton(dialog, IDCANCEL); });
  again.m_bAskExportFormat = 1;
  // The requests of the earlier export are still in the list, so the test compares the count
  // before and after instead of expecting none.
  const size_t requests = m_dialogs.m_fileRequests.size();
  again.Export();
  EXPECT_EQ(m_dialogs.m_fileRequests.size(), requests);
  EXPECT_EQ(again.m_bAskExportFormat, 0);

  // Without the flag the scene data is saved as it is.
  CPCFile raw;
  raw.CopyFrom(&pristine, true);
  // Copied before the export, so the comparison does not depend on what Export does to the file
  // object.
  const std::vector<BYTE> data = raw.Data();
  m_dialogs.Answer({Path("SCENE001SCN_")});
  raw.Export();
  EXPECT_EQ(TempDir::ReadBytes(Path("SCENE001SCN_")), data);
}

TEST_F(PCFileExportTest, ExportFileDialogWorksFromTheKeyboard) {
  struct Case {
    std::vector<int> keys;  // pressed once the focus has gone round to the chosen format
    int result;
    int format;
  } cases[] = {
      {{VK_RETURN}, IDOK, kExportCsv},
      {{VK_ESCAPE}, IDCANCEL, kExportNative},
      {{VK_UP, VK_RETURN}, IDOK, kExportText},
      // Going round the group passes over the greyed choice.
      {{VK_DOWN, VK_RETURN}, IDOK, kExportText},
      {{VK_UP, VK_UP, VK_RETURN}, IDOK, kExportCsv},
  };
  // Only CSV and text can be chosen, so one arrow key in either direction moves from the
  // preselected CSV to text, and a second one moves back to CSV.
  for (const Case& c : cases) {
    CPCFileExport dialog;
    std::vector<int> order;
    ModalScript script;
    for (int i = 0; i < 3; ++i)
      script.Then([&](CWnd*) {
        // Each of the three steps notes the focused control and then presses Tab. The fourth step
        // notes where the round ended and presses the first key of the case.
        order.push_back(::GetDlgCtrlID(::GetFocus()));
        PressKey(::GetFocus(), VK_TAB);
      });
    // Round once: the keys below are pressed on the chosen format again.
    script.Then([&](CWnd*) {
      order.push_back(::GetDlgCtrlID(::GetFocus()));
      PressKey(::GetFocus(), c.keys[0]);
    });
    // The step runs later, inside DoModal, when this loop is over, so k is captured by value. The
    // case c outlives the dialog and can be captured by reference.
    for (size_t k = 1; k < c.keys.size(); ++k) script.Then([&c, k](CWnd*) { PressKey(::GetFocus(), c.keys[k]); });
    EXPECT_EQ(dialog.DoModal(), c.result);
    // The checked choice holds the group's stop; the greyed choice is passed over.
    EXPECT_EQ(order, (std::vector<int>{IDC_EXPORT_CSV, IDOK, IDCANCEL, IDC_EXPORT_CSV}));
    EXPECT_TRUE(script.Done());
    // The format counts only after OK, so the value given for the Escape case is not compared.
    if (c.result == IDOK) {
      EXPECT_EQ(dialog.m_nFormat, c.format);
    }
  }
}

// The last argument of AppendText is the limit for the whole listing, with the 16 characters of
// the end mark included. Text that fits is added unchanged: 10 + 26 = 36 is below 40.
TEST(PCFileListing, ListingEndsWithAMarkWhenItReachesItsLimit) {
  std::string listing;
  CPCFile::AppendText(&listing, "0123456789", 40);
  CPCFile::AppendText(&listing, "abcdefghijklmnopqrstuvwxyz", 40);
  EXPECT_EQ(listing.size(), 36u);
  // Ten more characters would make 46, so the listing is cut back to 40 - 16 = 24 characters and
  // the mark fills the rest. The cut also removes text that was already there, from "o" onwards.
  CPCFile::AppendText(&listing, "ABCDEFGHIJ", 40);
  EXPECT_EQ(listing, std::string("0123456789abcdefghijklmn") + "\nNot enough data");
  EXPECT_EQ(listing.size(), 40u);
  CPCFile::AppendText(&listing, "more", 40);
  EXPECT_EQ(listing.size(), 40u) << "nothing is added after the mark";

  // The same at the default limit: only 3 characters are free and the line has 17, so the listing
  // ends at exactly kListingLimit with the mark.
  std::string big(CPCFile::kListingLimit - 3, 'x');
  CPCFile::AppendText(&big, "Scene Number:: 1\n");
  ASSERT_EQ(big.size(), CPCFile::kListingLimit);
  EXPECT_EQ(big.substr(big.size() - 16), "\nNot enough data");
}

}  // namespace
}  // namespace pcfile_test
