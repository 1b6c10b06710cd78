// Loading files from the PC: the dialog's filters, the bitmap conversion
// against bitmaps written by netpbm and by a format-level writer, fonts made
// by the project's font tool from an X11 font, firmware made by srec_cat, and
// every kind of bad file.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "PCFileTestSupport.h"
#include "tests/panelcontent/ir/CcfBuilder.h"
#include "mainwindow/pcfile/PCFileConversion.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/registry/Profile.h"

namespace pcfile_test {
namespace {

CString Script(const char* name) { return TestDataPath(name); }

// ---- Names and filters --------------------------------------------------------------------------

TEST(PCFileNames, ShortenKeepsShortNamesAndEndsLongOnesWithTheirExtension) {
  struct Case {
    // The expected results follow one pattern for names over twelve characters: the first eight
    // characters plus the last four. "averylongname.bmp" gives "averylon" and ".bmp";
    // "noextensionatall" has no dot and still gives "noextens" and "tall".
    const char* in;
    const char* out;
    // The value ShortenFileName returns: true when no letter was lost. "abcdefghijkl." counts as
    // whole because only its trailing dot goes, which brings it from thirteen characters down to
    // twelve.
    bool whole;
  } cases[] = {
      {"averylongname.bmp", "averylon.bmp", false},
      {"logo.bmp", "logo.bmp", true},
      {"abcdefghijkl", "abcdefghijkl", true},
      {"abcdefghijkl.", "abcdefghijkl", true},
      // Thirteen characters do not fit a flash name: shortened like longer ones.
      {"abcdefghi.bmp", "abcdefgh.bmp", false},
      {"firmware-release.s19", "firmware.s19", false},
      {"noextensionatall", "noextenstall", false},
  };
  for (const Case& c : cases) {
    // Preset so that a call that returned without writing its result would show up as "preset".
    CString out = "preset";
    EXPECT_EQ(ShortenFileName(c.in, &out), c.whole) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  // An empty or null name is refused and the output keeps its earlier value, so a caller may fill
  // in a default before the call.
  CString out = "kept";
  EXPECT_FALSE(ShortenFileName("", &out));
  EXPECT_FALSE(ShortenFileName(nullptr, &out));
  EXPECT_EQ(out, "kept");
}

TEST(PCFileNames, FlashNamesForBitmapsAndFontsAndDiskNamesForBitmaps) {
  struct Case {
    // The literals with \x81 are split because a hex escape takes in all the hex digits that
    // follow it; unsplit, "0065E5" would become part of the escape instead of six characters of
    // the name.
    const char* in;
    // A flash name is eight characters of base name, filled up with '_', plus a four-character
    // type. "logo" gets four fillers, "mypicture" loses its last letter, and a space or '-'
    // becomes '_'. A null here means that no name can be made, as for "abcd", which has no
    // extension.
    const char* bitmap;
    const char* font;
  } cases[] = {
      {"logo.bmp", "logo____BMP_", "logo____FNT_"},
      {"mypicture.bmp", "mypicturBMP_", "mypicturFNT_"},
      {"6x13.fnt", "6x13____BMP_", "6x13____FNT_"},
      {"my pic-1.bmp", "my_pic_1BMP_", "my_pic_1FNT_"},
      // One filling for each letter of a name in any script, as a path carries it.
      {"a\x81" "0065E5b.bmp", "a_b_____BMP_", "a_b_____FNT_"},
      {"\x81" "0065E5\x81" "00672C\x81" "01F600xyzuvw.bmp", "___xyzuvBMP_", "___xyzuvFNT_"},
      {"abcd", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // These defaults must survive a refusal: the null case below checks that neither call touched
    // its output.
    CString bitmap = "BITMAP__BMP_", font = "FONTDAT_FNT_";
    EXPECT_EQ(MakeBitmapFlashName(c.in, &bitmap), c.bitmap != nullptr) << c.in;
    EXPECT_EQ(MakeFontFlashName(c.in, &font), c.font != nullptr) << c.in;
    if (!c.bitmap) {
      EXPECT_EQ(bitmap, "BITMAP__BMP_");
      EXPECT_EQ(font, "FONTDAT_FNT_");
      continue;
    }
    EXPECT_EQ(bitmap, c.bitmap) << c.in;
    EXPECT_EQ(font, c.font) << c.in;
  }
  CString disk = "bitmap.bmp";
  // The reverse direction drops the four-character type and keeps the fillers. "BMP_" alone has
  // nothing left in front of the type, so it is refused and the preset name stays.
  EXPECT_TRUE(MakeBmpFileName("LOGO____BMP_", &disk));
  EXPECT_EQ(disk, "LOGO____.bmp");
  disk = "bitmap.bmp";
  EXPECT_FALSE(MakeBmpFileName("BMP_", &disk));
  EXPECT_EQ(disk, "bitmap.bmp");

  CString name;
  EXPECT_TRUE(ExtractShortFileName("/home/tech/fw/panel.s19", &name));
  EXPECT_EQ(name, "panel.s19");
  // A name that does not fit twelve characters is refused here rather than shortened, and so is a
  // path without a slash.
  EXPECT_FALSE(ExtractShortFileName("/home/averyverylongname.s19", &name));
  EXPECT_FALSE(ExtractShortFileName("noslash", &name));
  CString ext;
  EXPECT_TRUE(ExtractFileExtension("panel.s19", &ext));
  EXPECT_EQ(ext, "s19");
  // A flash name has no dot and therefore no extension; a four-letter extension such as "long" is
  // refused as well.
  EXPECT_FALSE(ExtractFileExtension("LOGO____BMP_", &ext));
  EXPECT_FALSE(ExtractFileExtension("name.long", &ext));
  // The comparison ignores case but wants the whole extension: "cc" is not enough, and neither is
  // the right extension with an empty path.
  EXPECT_TRUE(IsCcfExtension("/x/remote.CCF", "CCF"));
  EXPECT_FALSE(IsCcfExtension("", "ccf"));
  EXPECT_FALSE(IsCcfExtension("/x/remote.cc", "cc"));
}

TEST(PCFileFilters, ExtensionsPreselectTheirEntries) {
  struct Case {
    int kind;
    const char* ext;
    // Filter positions count from 1, as in the Windows file dialog. "fnt" of kind 1 loads with
    // position 5, which is element 4 of the parsed list checked below.
    int load;
    // Saving has its own, shorter list, so the same extension can sit elsewhere: "fnt" is 5 when
    // loading and 6 when saving. For kind 1, "ccf", "snd" and ".*" all share the last save entry.
    int save;
  } cases[] = {
      {1, "pag_", 1, 1}, {1, "BMP_", 2, 2}, {1, "bmp", 3, 3}, {1, "txt", 4, 5}, {1, "fnt", 5, 6},
      {1, "ccf", 6, 6},  {1, "snd", 7, 6},  {1, ".*", 8, 6},  {1, "bin", 8, 4}, {1, "", 4, 1},
      {2, "qfw", 1, 1},  {2, "q19", 2, 1},  {2, "S19", 3, 2}, {2, "mot", 4, 3}, {2, "hex", 5, 1},
      {2, "bin", 1, 4},  {2, "", 1, 1},     {3, "bin_", 1, 1}, {3, "kpf", 2, 1}, {3, "x", 1, 1},
      {5, "bmp", 3, 3},
  };
  // Kind 5 has no list of its own among these cases: "bmp" gets positions 3 and 3, just as for
  // kind 1. An unlisted extension falls back to a fixed entry that depends on the kind, such as 4
  // for loading "txt" as kind 1 but 1 for loading "x" as kind 3.
  for (const Case& c : cases) {
    EXPECT_EQ(LoadFilterIndexOf(c.kind, c.ext), c.load) << c.kind << " " << c.ext;
    EXPECT_EQ(SaveFilterIndexOf(c.kind, c.ext), c.save) << c.kind << " " << c.ext;
  }
  const auto panel = ParseFileFilter(LoadFilterOf(1));
  ASSERT_EQ(panel.size(), 8u);
  EXPECT_EQ(panel[4].first, "Vesk Font (*FNT)");
  EXPECT_EQ(panel[4].second, "*.FNT");
  EXPECT_EQ(panel[7].first, "All Files (*.*)");
  EXPECT_EQ(ParseFileFilter(LoadFilterOf(2)).size(), 6u);
  EXPECT_EQ(ParseFileFilter(LoadFilterOf(3))[0].first, "Bridge Filter images(*BIN_)");
  EXPECT_EQ(ParseFileFilter(SaveFilterOf(2))[3].first, "Firmware binaries(*.bin)");
  EXPECT_EQ(ParseFileFilter(SaveFilterOf(1)).size(), 6u);
}

TEST_F(PCFileTest, DialogTakesNameFolderAndFilterAndCancelChangesNothing) {
  CPCFile file;
  Own(&file);
  file.SetName("PAGE0001PAG_");
  ASSERT_TRUE(file.SetFolder(m_files.Path(), m_files.Path().GetLength()));
  // An empty path is how these tests answer the file dialog with Cancel. LoadFromDisk then returns
  // false without any message box, and the request it made can still be inspected.
  m_dialogs.Answer({""});
  EXPECT_FALSE(file.LoadFromDisk());
  ASSERT_EQ(m_dialogs.m_fileRequests.size(), 1u);
  const FileDialogRequest& r = m_dialogs.m_fileRequests[0];
  EXPECT_TRUE(r.open);
  EXPECT_EQ(r.fileName, "PAGE0001PAG_");
  EXPECT_EQ(r.initialDir, m_files.Path());
  EXPECT_EQ(r.filterIndex, 8) << "no profile value: \".*\" preselects All Files";
  // With this flag the dialog itself turns down a name that does not exist, before LoadFromDisk
  // gets a path.
  EXPECT_TRUE(r.flags & OFN_FILEMUSTEXIST);
  EXPECT_EQ(file.GetName(), "PAGE0001PAG_");
  EXPECT_EQ(file.GetDataLength(), 0u);
  EXPECT_EQ(m_boxes.Count(), 0u);

  char folder[256];
  EXPECT_EQ(file.GetFolder(folder), m_files.Path().GetLength());
  // The three refused calls cover a length of zero, a length of 256 and a null pointer. They must
  // leave the folder set earlier in place, which the last GetFolder confirms; with a null buffer
  // it only reports the length.
  EXPECT_FALSE(file.SetFolder("x", 0));
  EXPECT_FALSE(file.SetFolder(std::string(256, 'a').c_str(), 256));
  EXPECT_FALSE(file.SetFolder(nullptr, 3));
  EXPECT_EQ(file.GetFolder(nullptr), m_files.Path().GetLength());
}

TEST_F(PCFileTest, TheDialogOpensInTheFolderGivenElseInThatOfThePathTheFileHolds) {
  struct Case {
    const char* what;
    const char* folder;  // the file's own folder (empty: none)
    const char* text;    // the path the file holds
    const char* initialDir;
  };
  const Case cases[] = {
      {"the folder given wins", "/srv/images", "/home/tech/fw/panel.s19", "/srv/images"},
      {"the folder of the path held", "", "/home/tech/fw/panel.s19", "/home/tech/fw"},
      {"a path in the root", "", "/panel.s19", "/"},
      {"a bare name leaves it to the dialog", "", "panel.s19", ""},
      {"nothing held leaves it to the dialog", "", "", ""},
  };
  for (const Case& c : cases) {
    CPCFile file;
    file.SetFileKind(kPCFileFirmware);
    // SetFolder is called only for a case that has a folder, since it returns false for a length
    // of zero and the assertion would stop the test.
    if (*c.folder) ASSERT_TRUE(file.SetFolder(c.folder, static_cast<int>(std::strlen(c.folder))));
    file.SetText(c.text, static_cast<int>(std::strlen(c.text)));
    m_dialogs.Answer({""});
    EXPECT_FALSE(file.LoadFromDisk()) << c.what;
    // This has to be an assertion: back() on an empty vector is undefined, so the test must stop
    // here if no dialog was opened.
    ASSERT_FALSE(m_dialogs.m_fileRequests.empty());
    EXPECT_EQ(m_dialogs.m_fileRequests.back().initialDir, c.initialDir) << c.what;
  }
}

// The file keeps the path it was loaded from, so a path longer than it can
// keep is refused by name and the file is left as it was; one at the limit loads.
TEST_F(PCFileTest, APathLongerThanTheFileKeepsIsRefusedByName) {
  // The long folder takes up the bulk of the path, so the file name stays within what a file
  // system allows for one name and only the whole path reaches the limit.
  const CString folder = Path(std::string(200, 'd').c_str());
  ASSERT_EQ(::mkdir(folder.GetString(), 0755), 0);
  // Worked through with a folder of 220 characters: room is 255 - 220 - 1 = 34, the 1 being the
  // slash. Thirty 'f' and ".bin" fill it, giving a path of exactly 255; with extra = 1 it is 256
  // and must be refused.
  const int room = 255 - folder.GetLength() - 1;  // the name that fills the path to 255
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    const CString path =
        folder + "/" + CString(std::string(static_cast<size_t>(room - 4 + extra), 'f').c_str()) + ".bin";
    TempDir::WriteBytes(path, {1, 2, 3});
    CPCFile file;
    Own(&file);
    // The path held beforehand, 16 characters long. The refused load must leave it, while the
    // accepted one replaces it.
    file.SetText("/kept/before.bin", 16);
    m_boxes.Clear();
    m_dialogs.Answer({path});
    EXPECT_EQ(file.LoadFromDisk(), extra == 0);
    if (extra == 0) {
      EXPECT_EQ(file.GetText(), path);
      EXPECT_EQ(m_boxes.Count(), 0u);
      continue;
    }
    EXPECT_EQ(file.GetText(), "/kept/before.bin");
    EXPECT_TRUE(file.Data().empty());
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].text,
              "The path " + path +
                  "\nis longer than the 255 characters a loaded file's path can have\n"
                  "File not loaded");
  }
}

TEST_F(PCFileTest, LastExtensionIsRememberedShortenedToItsEnd) {
  TempDir::WriteBytes(Path("notes.backup"), {1, 2, 3});
  CPCFile file;
  Own(&file);
  m_dialogs.Answer({Path("notes.backup")});
  EXPECT_TRUE(file.LoadFromDisk());
  EXPECT_EQ(file.GetName(), "notes.backup");
  EXPECT_EQ(file.GetText(), Path("notes.backup"));
  // The stored extension is cut to its last four characters, so "backup" becomes "ckup". The name
  // itself has exactly twelve characters and is kept whole.
  EXPECT_EQ(AfxGetProfile()->GetProfileString("Settings", "LastLoadExt"), "ckup");

  // The next file dialog starts from it: "ckup" is no listed type.
  CPCFile next;
  m_dialogs.Answer({""});
  // The result is of no interest, since the dialog is cancelled; the call is made for the request
  // it leaves behind. A new object is used so that the extension can only come from the profile.
  next.LoadFromDisk();
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 8);
  // Writing the value directly shows that the profile decides the preselection: "bmp" gives
  // position 3, the same as in the filter table test.
  AfxGetProfile()->WriteProfileString("Settings", "LastLoadExt", "bmp");
  CPCFile third;
  m_dialogs.Answer({""});
  third.LoadFromDisk();
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 3);
}

TEST_F(PCFileTest, BridgeFiltersAndOtherKindsLoadAsTheyAreWithoutConversions) {
  // The leading "BM" marks the data as a Windows bitmap although the rest is far too short for
  // one. A kind that offered conversions would have to ask about it; kind 7 must load it silently.
  const std::vector<BYTE> bmp = {'B', 'M', 1, 2, 3};
  // A default ".kpf" filter (words low byte first) and a filter image (high
  // byte first) under a bitmap's extension: filters both, taken as they are.
  std::vector<BYTE> kpf = {0x2C, 0, 2, 0, 0xFF, 0x3F, 0, 4, 0, 4};
  // Both filters are 44 bytes long, and their first word is 0x2C = 44 in the respective byte
  // order. Bytes 10 to 25 are filled with one value and the remaining 18 are zero.
  kpf.resize(44, 0xAA);
  std::fill(kpf.begin() + 26, kpf.end(), 0);
  std::vector<BYTE> image = {0, 0x2C, 0, 2, 0xFF, 0xFF, 4, 0, 4, 0};
  image.resize(26, 0xFF);
  image.resize(44, 0);
  TempDir::WriteBytes(Path("filter.kpf"), kpf);
  TempDir::WriteBytes(Path("filter.bmp"), image);
  TempDir::WriteBytes(Path("pic.bmp"), bmp);
  struct Case {
    int kind;
    const char* file;
    int filterIndex;
    const char* filter0;
  } cases[] = {
      {kPCFileBridgeFilter, "filter.kpf", 2, "Bridge Filter images(*BIN_)"},
      {kPCFileBridgeFilter, "filter.bmp", 1, "Bridge Filter images(*BIN_)"},
      {7, "pic.bmp", 3, "Page data (*PAG_)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CPCFile file;
    Own(&file);
    file.SetFileKind(c.kind);
    // Sets the extension the dialog starts from. "kpf" is entry 2 of the bridge filter list; "bmp"
    // is not in that list and falls back to entry 1, but is entry 3 of the list that kind 7 gets.
    file.SetLoadExt(c.kind == kPCFileBridgeFilter && c.filterIndex == 2 ? "kpf" : "bmp");
    m_dialogs.Answer({Path(c.file)});
    ASSERT_TRUE(file.LoadFromDisk());
    EXPECT_EQ(m_boxes.Count(), 0u) << "no conversion is offered";
    EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, c.filterIndex);
    EXPECT_EQ(m_dialogs.m_fileRequests.back().filters[0].first, c.filter0);
    // Comparing with the bytes on disk shows that the two byte orders are both left alone: neither
    // filter is swapped into the order of the other.
    EXPECT_EQ(file.Data(), TempDir::ReadBytes(Path(c.file)));
    EXPECT_EQ(file.GetName(), c.file);
  }
  EXPECT_EQ(AfxGetProfile()->GetProfileString("Settings", "LastLoadExt"), "bmp");
}

// ---- Windows bitmaps ----------------------------------------------------------------------------

struct BitmapForm {
  const char* name;
  const char* command;  // {src} the plain PBM, {out} the bitmap, {py} the fixture writer
  // False means the file is still a bitmap but not one that can be converted, so the user is asked
  // whether to load it unchanged.
  bool converts;
};

// One bit per pixel is needed but not enough: the 1-bit forms with a 12-byte header or with the
// top row first are refused too. The two forms that convert are checked against the same picture,
// so a different colour table order must not invert the result.
const BitmapForm kForms[] = {
    {"netpbm 1 bit", "ppmtobmp -bpp 1 {src} > {out}", true},
    {"netpbm 1 bit, 12-byte header", "ppmtobmp -os2 -bpp 1 {src} > {out}", false},
    {"netpbm 4 bits, colour table", "ppmtobmp -bpp 4 {src} > {out}", false},
    {"netpbm 8 bits, colour table", "ppmtobmp -bpp 8 {src} > {out}", false},
    {"netpbm 24 bits, no colour table", "ppmtobmp -bpp 24 {src} > {out}", false},
    {"32 bits, no colour table", "python3 {py} rgb32 {src} {out}", false},
    {"1 bit stored top row first", "python3 {py} topdown {src} {out}", false},
    {"1 bit, 124-byte header, white first", "python3 {py} v5white {src} {out}", true},
};

std::string Expand(std::string command, const CString& src, const CString& out) {
  auto put = [&](const char* key, const std::string& value) {
    // The search starts again from the beginning after each replacement, so a value must not
    // contain its own key or the loop would not end. A key that the command lacks, such as {py} in
    // the netpbm commands, is simply passed over.
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, std::strlen(key), value);
  };
  put("{src}", src.str());
  put("{out}", out.str());
  put("{py}", Script("bmp_fixtures.py").str());
  return command;
}

TEST_F(PCFileTest, WindowsBitmapsOfEveryFormConvertOrAreOfferedUnconverted) {
  if (!HasProgram("ppmtobmp") || !HasProgram("python3")) GTEST_SKIP() << "netpbm or python3 missing";
  // A width of 37 is not a multiple of 16, so a panel row takes three 16-bit units and leaves 48 -
  // 37 = 11 spare bits to check.
  const Picture picture = Pattern(37, 11);
  const CString pbm = Path("source.pbm");
  WritePlainPbm(pbm, picture);
  int n = 0;
  for (const BitmapForm& form : kForms) {
    SCOPED_TRACE(form.name);
    // The number keeps the files apart and returns in the expected texts. "form" and one digit
    // make five characters, so three fillers complete the eight; a tenth form would need one
    // filler fewer.
    const CString bmp = Path(("form" + std::to_string(++n) + ".bmp").c_str());
    ASSERT_EQ(Shell(Expand(form.command, pbm, bmp)), 0);
    const std::vector<BYTE> bytes = TempDir::ReadBytes(bmp);
    m_boxes.Clear();
    CPCFile file;
    Own(&file);
    m_dialogs.Answer({bmp});
    // Yes suits both questions: it accepts the conversion in one branch and the unconverted load
    // in the other. That is why the load must succeed for all forms.
    m_boxes.Answer({IDYES});
    ASSERT_TRUE(file.LoadFromDisk());
    ASSERT_EQ(m_boxes.Count(), 1u);
    if (form.converts) {
      EXPECT_EQ(m_boxes.Last().text, "Convert file data to Vesk Bitmap\nChange name from\nform" + std::to_string(n) +
                                         ".bmp\nto\nform" + std::to_string(n) + "___BMP_");
      EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNOCANCEL);
      EXPECT_EQ(file.GetName(), CString(("form" + std::to_string(n) + "___BMP_").c_str()));
      const std::vector<BYTE>& panel = file.Data();
      // Eight header bytes, then 11 rows of 3 units of 2 bytes: 74 bytes in all. The header holds
      // four words with the high byte first, so the odd bytes checked below are the low halves of
      // width, height, units per row and data length (11 * 6 = 66).
      ASSERT_EQ(panel.size(), 8u + 11 * 3 * 2);
      EXPECT_EQ(panel[1], 37);
      EXPECT_EQ(panel[3], 11);
      EXPECT_EQ(panel[5], 3);
      EXPECT_EQ(panel[7], 66);
      // A set bit in the panel bitmap is a white pixel, and row 0 is the top one. Comparing pixel
      // by pixel would catch a flipped, inverted or shifted conversion.
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(PanelPixel(panel, x, y), picture.white[y][x]) << x << "," << y;
      for (int x = 37; x < 48; ++x) EXPECT_FALSE(PanelPixel(panel, x, 0)) << "bits beyond the width are clear";
    } else {
      EXPECT_EQ(m_boxes.Last().text,
                "Bitmap not suitable for conversion\nLoad without conversion?\n\nFile cannot be displayed.");
      EXPECT_EQ(m_boxes.Last().type & MB_TYPEMASK, MB_YESNO);
      EXPECT_EQ(file.Data(), bytes) << "loaded as it is";
      EXPECT_EQ(file.GetName(), CString(("form" + std::to_string(n) + ".bmp").c_str()));
    }
  }
}

TEST_F(PCFileTest, LogoBitmapBecomesAPanelBitmapTopRowFirst) {
  if (!HasProgram("ppmtobmp")) GTEST_SKIP() << "netpbm missing";
  const Picture picture = Pattern(100, 50);
  WritePlainPbm(Path("logo.pbm"), picture);
  ASSERT_EQ(Shell("ppmtobmp -bpp 1 " + Path("logo.pbm").str() + " > " + Path("logo.bmp").str()), 0);
  CPCFile file;
  Own(&file);
  m_dialogs.Answer({Path("logo.bmp")});
  m_boxes.Answer({IDYES});
  ASSERT_TRUE(file.LoadFromDisk());
  EXPECT_EQ(file.GetName(), "logo____BMP_");
  // 100 pixels need seven 16-bit units, which hold 112, so the data is 50 * 14 = 700 bytes after
  // the 8-byte header.
  EXPECT_EQ(file.GetDataLength(), 8u + 50 * 7 * 2);
  EXPECT_EQ(file.Data(), PanelBitmapOf(picture));
  EXPECT_EQ(m_project.FileCount(), 0) << "loading files nothing into the project";

  // No keeps the Windows bitmap under its own name; Cancel loads nothing.
  CPCFile no;
  m_dialogs.Answer({Path("logo.bmp")});
  m_boxes.Answer({IDNO});
  ASSERT_TRUE(no.LoadFromDisk());
  EXPECT_EQ(no.GetName(), "logo.bmp");
  EXPECT_EQ(no.Data(), TempDir::ReadBytes(Path("logo.bmp")));
  CPCFile cancel;
  m_dialogs.Answer({Path("logo.bmp")});
  m_boxes.Answer({IDCANCEL});
  EXPECT_FALSE(cancel.LoadFromDisk());
  EXPECT_EQ(cancel.GetDataLength(), 0u);
  EXPECT_EQ(cancel.GetName(), "");
}

TEST_F(PCFileTest, BadFilesGetAClearMessageAndChangeNothing) {
  if (!HasProgram("ppmtobmp") || !HasProgram("pbmmake")) GTEST_SKIP() << "netpbm missing";
  // In this file and the next only one dimension is too large and the other is small, so width and
  // height are each shown to be checked on their own.
  ASSERT_EQ(Shell("pbmmake -white 321 10 | ppmtobmp -bpp 1 > " + Path("wide.bmp").str()), 0);
  ASSERT_EQ(Shell("pbmmake -white 20 241 | ppmtobmp -bpp 1 > " + Path("tall.bmp").str()), 0);
  ASSERT_EQ(Shell("pbmmake -gray 64 40 | ppmtobmp -bpp 1 > " + Path("good.bmp").str()), 0);
  std::vector<BYTE> good = TempDir::ReadBytes(Path("good.bmp"));
  // A row of 64 pixels takes 8 bytes, so cutting 9 bytes removes one whole row and a byte of the
  // next. The headers still describe all 40 rows.
  std::vector<BYTE> truncated(good.begin(), good.end() - 9);
  TempDir::WriteBytes(Path("truncated.bmp"), truncated);
  std::vector<BYTE> magic = good;
  magic[0] = 'P';
  magic[1] = 'K';
  TempDir::WriteBytes(Path("magic.bmp"), magic);
  std::vector<BYTE> zeroWidth = good;
  // The width is stored low byte first from offset 18, and its two upper bytes are already zero
  // for a width of 64, so clearing two bytes is enough.
  zeroWidth[18] = zeroWidth[19] = 0;
  TempDir::WriteBytes(Path("zero.bmp"), zeroWidth);
  std::vector<BYTE> farPixels = good;
  farPixels[10] = 0xF0;
  farPixels[11] = 0xFF;  // pixels said to start at 65520
  TempDir::WriteBytes(Path("far.bmp"), farPixels);
  // Thirty bytes end inside the 40-byte information header that follows the 14-byte file header,
  // so some fields the check needs are not there at all.
  TempDir::WriteBytes(Path("header.bmp"), std::vector<BYTE>(good.begin(), good.begin() + 30));
  ASSERT_EQ(::mkdir(Path("folder.bmp"), 0755), 0);
  ASSERT_EQ(::mkfifo(Path("pipe.bmp"), 0644), 0);  // opened for reading, it would wait for a writer
  TempDir::WriteBytes(Path("empty.txt"), {});
  TempDir::WriteBytes(Path("huge.bin_"), std::vector<BYTE>(131072, 0x55));

  const char* unsuitable = "Bitmap not suitable for conversion\nLoad without conversion?\n\nFile cannot be displayed.";
  // The message names the file and says what is wrong with it.
  const std::string folderText = "Error reading file\n" + Path("folder.bmp").str() + "\nIt is a folder, not a file";
  const std::string pipeText = "Error reading file\n" + Path("pipe.bmp").str() + "\nIt is a named pipe, not a file";
  const std::string emptyText = "Error reading file\n" + Path("empty.txt").str() + "\nThe file is empty";
  const std::string hugeText = "Error reading file\n" + Path("huge.bin_").str() +
                               "\nThe file is 131072 bytes long\nFile should be no greater than 131071 bytes";
  struct Case {
    const char* file;
    // These are plain pointers. The composed messages are therefore kept in named strings that
    // live until the end of the test; a pointer into a temporary would be dangling by the time it
    // is compared.
    std::vector<const char*> boxes;
  } cases[] = {
      {"wide.bmp", {unsuitable}},
      {"tall.bmp", {unsuitable}},
      {"truncated.bmp", {unsuitable}},
      {"magic.bmp", {unsuitable}},
      {"zero.bmp", {unsuitable}},
      {"far.bmp", {unsuitable}},
      {"header.bmp", {unsuitable}},
      {"folder.bmp", {folderText.c_str()}},
      {"pipe.bmp", {pipeText.c_str()}},
      {"empty.txt", {emptyText.c_str()}},
      {"missing.bmp", {"missing.bmp\nFile not found.\nCheck the file name and try again."}},
      {"huge.bin_", {hugeText.c_str()}},
  };
  // Taken before the loop and compared after it, so a change made to the project by any of the
  // failed loads would be seen.
  const auto before = m_project.Contents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    m_boxes.Clear();
    CPCFile file;
    Own(&file);
    // Name and data are set before the load, because a failure must leave the object as it was and
    // not merely empty.
    file.SetName("KEEP____PAG_");
    const BYTE kept[] = {9, 8, 7};
    file.SetData(kept, 3);
    // "missing.bmp" is refused by the dialog itself; the user then cancels.
    m_dialogs.Answer({Path(c.file)});
    // No declines to load an unsuitable bitmap unconverted, which makes LoadFromDisk return false
    // as for the unreadable files. The second answer is a spare: a second box would still fail the
    // count below.
    m_boxes.Answer({IDNO, IDNO});
    EXPECT_FALSE(file.LoadFromDisk());
    std::vector<MessageBoxRequest> shown = m_boxes.Shown();
    ASSERT_EQ(shown.size(), c.boxes.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].text, c.boxes[i]);
    EXPECT_EQ(file.GetName(), "KEEP____PAG_");
    EXPECT_EQ(file.Data(), std::vector<BYTE>(kept, kept + 3));
    EXPECT_EQ(file.GetText(), "");
  }
  EXPECT_EQ(m_project.Contents(), before);
}

TEST(PCFileConversion, ChecksAndConversionsOnTheObject) {
  // A hand-made 1-bit bitmap, 17 x 2, palette black then white.
  std::vector<BYTE> bmp(62 + 2 * 4, 0);
  // The 62 bytes before the pixels are a 14-byte file header, a 40-byte information header and two
  // 4-byte colours. A 17-pixel row is rounded up to 4 bytes, so the bottom row starts at 62 and
  // the top row at 66.
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 62;
  bmp[14] = 40;
  bmp[18] = 17;
  bmp[22] = 2;
  bmp[26] = 1;
  bmp[28] = 1;
  // The second colour becomes white while the first stays black, so a set bit means a white pixel.
  bmp[58] = bmp[59] = bmp[60] = 0xFF;
  bmp[62] = 0x80;  // bottom row: first pixel white
  bmp[66 + 2] = 0x80;  // top row: pixel 16 white
  bmp[66 + 3] = 0x7F;  // beyond the width: ignored
  CPCFile file;
  ASSERT_TRUE(file.SetData(bmp.data(), static_cast<DWORD>(bmp.size())));
  EXPECT_TRUE(file.CheckWindowsBitmap());
  ASSERT_TRUE(file.ImportWindowsBitmap());
  // The header gives width 17, height 2, two units per row and 8 data bytes. The rows have changed
  // places: the top one (0, 0, 0x80, 0) comes first, and the 0x7F beyond pixel 16 has been
  // cleared.
  const std::vector<BYTE> panel = {0, 17, 0, 2, 0, 2, 0, 8, 0, 0, 0x80, 0, 0x80, 0, 0, 0};
  EXPECT_EQ(file.Data(), panel);
  EXPECT_FALSE(file.CheckWindowsBitmap());
  EXPECT_FALSE(file.ImportWindowsBitmap()) << "a panel bitmap is no Windows bitmap";

  // Back, in the two row forms.
  ASSERT_TRUE(file.ConvertToBmp(1));
  ASSERT_EQ(file.GetDataLength(), 62u + 2 * 4);
  // Bottom row first again, as a Windows bitmap stores it. Two units are already 4 bytes, so this
  // width needs no padding and the 33-pixel one below is used to tell the two row forms apart.
  EXPECT_EQ(std::vector<BYTE>(file.Data().begin() + 62, file.Data().end()),
            (std::vector<BYTE>{0x80, 0, 0, 0, 0, 0, 0x80, 0}));
  CPCFile wide;
  // 33 pixels need three units, which is 6 bytes. With argument 1 the row is padded to the
  // multiple of 4 that Windows bitmaps use, 8 bytes; with 0 it stays at 6.
  std::vector<BYTE> w33 = {0, 33, 0, 1, 0, 3, 0, 6, 0xFF, 0, 0, 0, 0x80, 0};
  wide.SetData(w33.data(), static_cast<DWORD>(w33.size()));
  ASSERT_TRUE(wide.ConvertToBmp(1));
  EXPECT_EQ(wide.GetDataLength(), 62u + 8) << "3 units and a pad unit";
  // The data is set again because the first conversion replaced the panel bitmap in the object
  // with a Windows bitmap.
  wide.SetData(w33.data(), static_cast<DWORD>(w33.size()));
  ASSERT_TRUE(wide.ConvertToBmp(0));
  EXPECT_EQ(wide.GetDataLength(), 62u + 6) << "rows keep their 16-bit length";

  CPCFile empty;
  // An object without data counts as converted and stays empty, which is not treated as an error.
  EXPECT_TRUE(empty.ConvertToBmp(1));
  EXPECT_EQ(empty.GetDataLength(), 0u);
  CPCFile broken;
  // The header announces 8 bytes of rows but only 2 follow. The conversion must refuse this and
  // leave all 10 bytes in place.
  const BYTE bad[] = {0, 17, 0, 2, 0, 2, 0, 8, 1, 2};  // rows missing
  broken.SetData(bad, sizeof bad);
  EXPECT_FALSE(broken.ConvertToBmp(1));
  EXPECT_EQ(broken.GetDataLength(), sizeof bad);
}

// ---- Fonts --------------------------------------------------------------------------------------

TEST_F(PCFileTest, FontMadeFromAnX11FontLoadsRenamedAndEnumerated) {
  const char* source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
  if (!HasProgram("pcf2bdf") || !HasProgram("python3") || !std::ifstream(source).good())
    GTEST_SKIP() << "pcf2bdf, python3 or the X11 fonts missing";
  const CString fnt = Path("6x13.fnt");
  ASSERT_EQ(Shell("python3 " + TestDataPath("../../tools/fontgen/make_system_font.py").str() + " " + source +
                " --bin " + fnt.str() + " >/dev/null"),
            0);
  const std::vector<BYTE> made = TempDir::ReadBytes(fnt);
  ASSERT_FALSE(made.empty());

  CPCFile file;
  Own(&file);
  m_dialogs.Answer({fnt});
  // Two questions come in this order: converting, which gives the flash name, and then entering
  // the font in the device's font list. The second already shows the new name.
  m_boxes.Answer({IDYES, IDYES});
  ASSERT_TRUE(file.LoadFromDisk());
  const auto shown = m_boxes.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Convert file data to Vesk Font data file\nChange name from\n6x13.fnt\nto\n6x13____FNT_");
  EXPECT_EQ(shown[1].text, "Enumerate font file\n6x13____FNT_");
  EXPECT_EQ(file.GetName(), "6x13____FNT_");
  EXPECT_EQ(file.GetFileType(), kFileFont);
  EXPECT_EQ(file.Data(), made) << "a font's data is taken as it is";

  // It is the panel font of the cell the tool describes, glyph for glyph the panel's own system font.
  CTPLCDFont font;
  ASSERT_TRUE(font.Load(&file));
  EXPECT_EQ(font.GetFlags(), 0u);
  EXPECT_EQ(font.GetMaxWidth(), 6);
  EXPECT_EQ(font.GetMaxHeight(), 13);
  AddPanelResources();
  CFFile system;
  ASSERT_TRUE(CTPLCDFontEnum::GetSystemFontFile(&system));
  CTPLCDFont reference;
  ASSERT_TRUE(reference.Load(&system));
  // The characters are drawn from both fonts and compared as bitmaps, so the two files need not be
  // laid out alike. 0xE9 lies beyond ASCII and covers the upper half of the character set.
  for (int ch : {int('A'), int('g'), int('0'), int('~'), 0xE9}) {
    std::vector<BYTE> a, b;
    ASSERT_TRUE(font.RenderCharBitmap(ch, &a)) << ch;
    ASSERT_TRUE(reference.RenderCharBitmap(ch, &b)) << ch;
    EXPECT_EQ(a, b) << ch;
  }

  // The device had no font list: one was made, and holds the new font under language 1.
  CTPLCDFontEnum list;
  ASSERT_TRUE(list.ReadForDevice(kCode, kBox));
  // The position in the list is not fixed by the test, so the entry is looked up by name; -1
  // remains if the font was never added.
  int found = -1;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString name;
    if (list.GetFileName(&name, i) && name == "6x13____FNT_") found = i;
  }
  ASSERT_GE(found, 0);
  int language = 0;
  ASSERT_TRUE(list.GetFontLanguage(&language, found));
  EXPECT_EQ(language, 1);

  // Cut short, the same font is no panel font any more.
  std::vector<BYTE> cut(made.begin(), made.end() - 20);
  TempDir::WriteBytes(Path("cut.fnt"), cut);
  const auto project = m_project.Contents();
  m_boxes.Clear();
  CPCFile truncated;
  Own(&truncated);
  m_dialogs.Answer({Path("cut.fnt")});
  // No declines the unconverted load, so the load fails. The project must then match the snapshot
  // taken after the first font was added, with no trace of the cut one.
  m_boxes.Answer({IDNO});
  EXPECT_FALSE(truncated.LoadFromDisk());
  EXPECT_EQ(m_boxes.Last().text,
            "Font file not suitable for conversion\nLoad without conversion?\n\nFile cannot be displayed.");
  EXPECT_EQ(m_project.Contents(), project);
}

TEST(PCFileConversion, FontCheckWantsAWholeFontWithAKnownLayout) {
  const std::vector<BYTE> fixed = {0x00, 5, 3, 0x00, 0xFF, 0x01, 0xFF, 1, 0, 2, 'A', 'A', 0x88, 0xA8};
  EXPECT_TRUE(CheckPanelFontData(fixed.data(), fixed.size()));
  // An empty buffer passes, while a buffer with data but too short for its header, checked below
  // with 9 bytes, does not.
  EXPECT_TRUE(CheckPanelFontData(nullptr, 0)) << "nothing read yet";
  // Proportional: one range 'M'..'N', the offset table, then each record and its bits.
  const std::vector<BYTE> proportional = {0x07, 8, 10, 0, 0xFE, 1, 0, 1, 1, 0, 'M', 'N', 0, 0, 0, 9,
                                          5,    7, 0,  0, 0x8C, 0x6B, 0x18, 0xC6, 0x20,
                                          3,    2, 0,  0, 0xA8};
  EXPECT_TRUE(CheckPanelFontData(proportional.data(), proportional.size()));
  std::vector<BYTE> lost = proportional;
  // Offsets count from the end of the table, at byte 16. The 9 stored for 'N' therefore leads to
  // byte 25, where the second record begins, while 40 leads to byte 56 of a font that has only 30.
  lost[15] = 40;  // 'N' points past the end
  EXPECT_FALSE(CheckPanelFontData(lost.data(), lost.size()));
  std::vector<BYTE> flags = fixed;
  // Of the layouts tried here, 0 and 7 are accepted and 3 is not, although nothing else in the
  // data has changed.
  flags[0] = 3;
  EXPECT_FALSE(CheckPanelFontData(flags.data(), flags.size()));
  // The check wants the data complete to the last byte of the last glyph: the full 14 bytes pass
  // and 13 do not.
  EXPECT_FALSE(CheckPanelFontData(fixed.data(), fixed.size() - 1));
  EXPECT_FALSE(CheckPanelFontData(fixed.data(), 9));
  std::vector<BYTE> ranges = fixed;
  // Raises the number of character ranges from 1 to 4 without adding any, so the data no longer
  // matches its header.
  ranges[7] = 4;
  EXPECT_FALSE(CheckPanelFontData(ranges.data(), ranges.size()));
}

// ---- Firmware -----------------------------------------------------------------------------------

TEST_F(PCFileTest, FirmwareIsReadForTheDeviceAndNeedsAnExtension) {
  if (!HasProgram("srec_cat")) GTEST_SKIP() << "srecord missing";
  std::vector<BYTE> blob(48);
  // The cast keeps the low byte, so the values wrap: i = 7 gives 264, stored as 8. As 37 is odd,
  // all 48 bytes differ.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 37 + 5);
  TempDir::WriteBytes(Path("blob.bin"), blob);
  ASSERT_EQ(Shell("srec_cat " + Path("blob.bin").str() + " -binary -o " + Path("image.S19").str() +
                " -motorola -address-length=2"),
            0);
  // The same records under a name without an extension. The refusal further down can then only be
  // due to the name, not to the contents.
  TempDir::WriteBytes(Path("image"), TempDir::ReadBytes(Path("image.S19")));

  CPCFile file;
  file.SetDevice(207, 0);
  file.SetFileKind(kPCFileFirmware);
  file.SetFirmwareOptions(1);
  m_dialogs.Answer({Path("image.S19")});
  ASSERT_TRUE(file.LoadFromDisk());
  EXPECT_EQ(m_dialogs.m_fileRequests.back().filterIndex, 1);
  EXPECT_EQ(file.GetName(), "image.S19");
  EXPECT_EQ(file.GetText(), Path("image.S19"));
  EXPECT_GT(file.GetDataLength(), 32u);
  EXPECT_EQ(file.Data()[0], 'B');
  // This is the size of the text file on disk, not of the image decoded from it, which
  // GetDataLength gives.
  EXPECT_EQ(file.GetDiskFileSize(), static_cast<int>(TempDir::ReadBytes(Path("image.S19")).size()));
  // The default "none" comes back, so loading firmware leaves the remembered extension unset,
  // unlike loading an ordinary file.
  EXPECT_EQ(AfxGetProfile()->GetProfileString("Settings", "LastLoadExt", "none"), "none");
  EXPECT_EQ(m_boxes.Count(), 0u);

  CPCFile bare;
  bare.SetDevice(207, 0);
  bare.SetFileKind(kPCFileFirmware);
  m_dialogs.Answer({Path("image")});
  EXPECT_FALSE(bare.LoadFromDisk());
  EXPECT_EQ(m_boxes.Last().text, "File is not correct Format\nFile not loaded");

  CPCFile wrongDevice;
  wrongDevice.SetDevice(0, 1);
  wrongDevice.SetFileKind(kPCFileFirmware);
  m_dialogs.Answer({Path("image.S19")});
  EXPECT_FALSE(wrongDevice.LoadFromDisk());
  // "File " has 5 characters, so this compares exactly the start of the message up to the end of
  // the path. The reason is then looked for anywhere in the rest.
  EXPECT_EQ(m_boxes.Last().text.Left(5 + Path("image.S19").GetLength()), "File " + Path("image.S19"));
  EXPECT_NE(m_boxes.Last().text.Find("Is not suitable for the device"), -1);
  EXPECT_EQ(wrongDevice.GetDataLength(), 0u);

  // An image the file cannot hold is no loaded firmware.
  CPCFile small;
  small.SetDevice(207, 0);
  small.SetFileKind(kPCFileFirmware);
  // The records hold 48 bytes, but the image built from them is longer than that and does not fit
  // under 50.
  small.SetMaxLength(50);
  m_boxes.Clear();
  m_dialogs.Answer({Path("image.S19")});
  EXPECT_FALSE(small.LoadFromDisk());
  ASSERT_EQ(m_boxes.Count(), 1u);
  EXPECT_EQ(m_boxes.Last().text.Left(33), "File data exceeds maximum length.");
  EXPECT_EQ(small.GetDataLength(), 0u);
  EXPECT_EQ(small.GetText(), "");

  // Intel hex goes through the other reader.
  std::vector<BYTE> code(0x1000);
  // Mixing in the upper byte makes the 256-byte pages differ: offset 0 holds 0 but offset 0x100
  // holds 1. An image taken from the wrong page would therefore not compare equal.
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<BYTE>(i ^ (i >> 8));
  TempDir::WriteBytes(Path("code.bin"), code);
  ASSERT_EQ(Shell("srec_cat " + Path("code.bin").str() + " -binary -o " + Path("fw.hex").str() + " -intel"), 0);
  CPCFile hex;
  hex.SetDevice(165, 1);
  hex.SetFileKind(kPCFileFirmware);
  m_dialogs.Answer({Path("fw.hex")});
  ASSERT_TRUE(hex.LoadFromDisk());
  // The image is 32 leading bytes followed by the code from address 0x720 onwards: 32 + 4096 -
  // 1824 = 2304 bytes. What lies below 0x720 is not part of it for this device.
  EXPECT_EQ(hex.GetDataLength(), 32u + 0x1000 - 0x720);
  EXPECT_EQ(hex.GetName(), "fw.hex");
  EXPECT_TRUE(std::equal(code.begin() + 0x720, code.end(), hex.Data().begin() + 32));

  BYTE* image = nullptr;
  // LoadSRecord allocates the image and hands it over through the pointer; the caller releases it
  // with delete[].
  const int length = file.LoadSRecord(Path("image.S19"), &image);
  EXPECT_GT(length, 0);
  delete[] image;
  EXPECT_TRUE(CPCFile::IsSRecordFile(Path("image.S19"), "S19"));
  EXPECT_FALSE(CPCFile::IsIntelHexFile(Path("image.S19"), "S19"));
  // The contents alone do not decide: the same file is not accepted as S-records when the
  // extension is empty.
  EXPECT_FALSE(CPCFile::IsSRecordFile(Path("image.S19"), ""));
}

TEST_F(PCFileTest, FirmwareTheFileCannotHoldFailsTheLoadAndLeavesTheFileAsItWas) {
  if (!HasProgram("srec_cat")) GTEST_SKIP() << "srecord missing";
  std::vector<BYTE> code(0x1000);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<BYTE>(i * 13 + (i >> 7));
  TempDir::WriteBytes(Path("code.bin"), code);
  ASSERT_EQ(Shell("srec_cat " + Path("code.bin").str() + " -binary -o " + Path("fw.S19").str() +
                " -motorola -address-length=2"),
            0);
  ASSERT_EQ(Shell("srec_cat " + Path("code.bin").str() + " -binary -o " + Path("fw.hex").str() + " -intel"), 0);
  struct Format {
    const char* file;
    int code, box;
    int options;
  };
  const Format formats[] = {{"fw.S19", 207, 0, 1}, {"fw.hex", 165, 1, 0}};
  for (const Format& format : formats) {
    SCOPED_TRACE(format.file);
    // Used for the unlimited file and for the limited ones alike, so that both build the same
    // image and its length can serve as the yardstick for the limits.
    auto Prepare = [&](CPCFile& f) {
      f.SetDevice(format.code, format.box);
      f.SetFileKind(kPCFileFirmware);
      f.SetFirmwareOptions(format.options);
    };
    // The image's length with room enough.
    CPCFile roomy;
    Prepare(roomy);
    m_boxes.Clear();
    m_dialogs.Answer({Path(format.file)});
    ASSERT_TRUE(roomy.LoadFromDisk());
    ASSERT_EQ(m_boxes.Count(), 0u);
    const std::vector<BYTE> image = roomy.Data();
    const DWORD length = static_cast<DWORD>(image.size());
    // Keeps the halved limit at 32 bytes or more, so even the smallest limit is well above the 4
    // bytes the file holds already.
    ASSERT_GT(length, 64u);

    // A file holds strictly less than its maximum length.
    struct Limit {
      DWORD max;
      bool loads;
    };
    // For an image of 2304 bytes the limits are 1152, 2303, 2304 and 2305, and only the last one
    // loads. The middle two pin down the boundary: a limit equal to the length is still too small.
    const Limit limits[] = {{length / 2, false}, {length - 1, false}, {length, false}, {length + 1, true}};
    for (const Limit& limit : limits) {
      SCOPED_TRACE(limit.max);
      CPCFile file;
      Prepare(file);
      // The file already holds an earlier image.
      const std::vector<BYTE> earlier = {0x42, 0x01, 0x02, 0x03};
      ASSERT_TRUE(file.SetData(earlier.data(), static_cast<DWORD>(earlier.size())));
      file.SetName("OLDFW");
      file.SetText("/earlier/firmware.S19", 21);
      // Set after the earlier image, which fits under each of the limits, so only the load that
      // follows can run into it.
      file.SetMaxLength(limit.max);
      m_boxes.Clear();
      m_dialogs.Answer({Path(format.file)});
      EXPECT_EQ(file.LoadFromDisk(), limit.loads);
      if (limit.loads) {
        EXPECT_EQ(m_boxes.Count(), 0u);
        EXPECT_EQ(file.Data(), image);
        EXPECT_EQ(file.GetName(), format.file);
        EXPECT_EQ(file.GetText(), Path(format.file));
        continue;
      }
      ASSERT_EQ(m_boxes.Count(), 1u) << "the refusal is said once";
      EXPECT_EQ(m_boxes.Last().text.Left(33), "File data exceeds maximum length.");
      // The length reported is that of the complete image, not of the part that would have fitted,
      // so the user can see how much room is needed.
      EXPECT_NE(m_boxes.Last().text.Find(("File Length: " + std::to_string(length)).c_str()), -1)
          << m_boxes.Last().text.GetString();
      // Data, name and path are checked together, because a load that replaced only some of them
      // would leave the old image described as the new one, or the reverse.
      EXPECT_EQ(file.Data(), earlier);
      EXPECT_EQ(file.GetName(), "OLDFW");
      EXPECT_EQ(file.GetText(), "/earlier/firmware.S19");
    }
  }
}

// The models are named after the file in the device's own text: a letter that
// text lacks becomes '?', as anywhere the device keeps text.
TEST_F(PCFileTest, CcfFileAddsItsModelsToTheDeviceButLoadsNoFile) {
  irtest::CcfBuilder c;
  // The file is built from the inside out: each call returns where its record was placed, and the
  // enclosing record needs that position. The code must therefore exist before the action list,
  // and the list before the device.
  const size_t list = c.ActionList({{1, static_cast<unsigned>(c.Code("Power", {0x0000, 0x006D, 0x0001}))}});
  const size_t tv = c.Device("TV", {static_cast<unsigned>(list)});
  const std::vector<BYTE> ccf = c.Finish(2, 0, static_cast<unsigned>(tv), 0);
  const struct {
    std::string name;  // on disk
    CString model;
  } cases[] = {
      {"living.CCF", "living TV"},
      {"Wohnzimmer \u00e4.ccf", "Wohnzimmer \xE4 TV"},
      {"\u5c45\u9593-\U0001F4FA.ccf", "?" "?-? TV"},
  };
  {
    // The device's IR files, empty, as the IR editor first writes them.
    CPCFile file;
    Own(&file);
    CTPDIRFileInfo empty;
    empty.Read(file.DeviceInfo());
    ASSERT_TRUE(empty.Save(TRUE));
  }
  // The models stay in the project from one pass to the next, so the list is expected to hold 1,
  // then 2, then 3 entries. The counter goes up inside the comparison below, which evaluates it
  // once.
  int models = 0;
  for (const auto& n : cases) {
    SCOPED_TRACE(n.name);
    CPCFile file;
    Own(&file);
    // The names in the table are UTF-8, as on disk. PathFromSystem turns them into the form that
    // the program's own paths use before the file is written and offered to the dialog.
    const CString path = Path(PathFromSystem(n.name));
    TempDir::WriteBytes(path, ccf);
    m_dialogs.Answer({path});
    EXPECT_FALSE(file.LoadFromDisk()) << "the file itself is not loaded";
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(file.GetDataLength(), 0u);
    CTPDIRFileInfo database;
    database.Read(file.DeviceInfo());
    CStringArray names;
    CDWordArray ids;
    database.GetModelList(names, ids);
    ASSERT_EQ(names.GetSize(), ++models);
    bool named = false;
    // Looks through the whole list instead of at a fixed place, so the test does not depend on the
    // order in which models are kept.
    for (int i = 0; i < names.GetSize(); ++i) named = named || names[i] == n.model;
    EXPECT_TRUE(named) << n.model.GetString();
    EXPECT_EQ(AfxGetProfile()->GetProfileString("Settings", "LastLoadExt", "none"), "none");
  }
}

TEST_F(PCFileTest, UnreadableCcfFileAddsNothing) {
  TempDir::WriteBytes(Path("remote.ccf"), {'n', 'o', 't', ' ', 'c', 'c', 'f'});
  CPCFile file;
  Own(&file);
  m_dialogs.Answer({Path("remote.ccf")});
  EXPECT_FALSE(file.LoadFromDisk());
  EXPECT_EQ(m_boxes.Last().text, "Error reading CCF file\n" + Path("remote.ccf") +
                                     "\na record or reference reaches past its end: nothing was imported");
  // An import that fails must not leave empty IR files behind either, so the project still has no
  // file at all.
  EXPECT_EQ(m_project.FileCount(), 0);
  EXPECT_EQ(AfxGetProfile()->GetProfileString("Settings", "LastLoadExt", "none"), "none");
}

TEST_F(PCFileTest, AFileNameThatGivesNoFlashNameIsRefused) {
  // A cp1252 letter cannot be part of a flash name.
  const CString odd = Path("caf\xE9.txt");
  // The contents are harmless and the name is short enough to be kept whole, which leaves its one
  // letter outside ASCII as the reason for the refusal.
  TempDir::WriteBytes(odd, {1, 2, 3});
  CPCFile file;
  Own(&file);
  m_dialogs.Answer({odd});
  EXPECT_FALSE(file.LoadFromDisk());
  EXPECT_EQ(m_boxes.Last().text, "The file name caf\xE9.txt\ngives no valid flash file name\nFile not loaded");
  EXPECT_EQ(file.GetDataLength(), 0u);
}

}  // namespace
}  // namespace pcfile_test
