// The content pages: the listings' lines to the character, the page
// preview's two-step sizing and backdrop placement, the bitmap, the font's
// header and glyph lines, and the messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mainwindow/ContentPage.h"
#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPPageOb.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXScene.h"
#include "platform/window/Wheel.h"
#include "tests/mainwindow/MainViewTestSupport.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TestDevices.h"

namespace {

using namespace mainview_test;

using test_devices::kBox;
using test_devices::kPanel;

// Each test gets a document and a live view in a 720 x 560 host. Files are added to one device,
// kPanel and kBox, then either formatted straight by a page class through LinesOf or selected and
// painted in the view.
class ContentPageTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    EnsureFrameworkHost();
    // Chosen before the host exists, so that the view starts out in graphic mode.
    m_options.Get().SetViewIndex(kViewGraphic);
    m_host = std::make_unique<ViewHost>(720, 560);
    ASSERT_NE(m_host->View(), nullptr);
    DrainMessages();
  }
  void TearDown() override {
    // The view and document go first, while the profile they may use is still in place. Messages
    // left by their destruction are drained next, then the temporary CWnd wrappers are freed, and
    // the base class cleans up last.
    m_host.reset();
    DrainMessages();
    CWnd::DeleteTempMap();
    ProfileTest::TearDown();
  }
  CViewDefault* View() { return m_host->View(); }
  CKestruneDoc* Doc() { return m_host->Doc(); }
  CFFile* Add(const char* name, const std::vector<BYTE>& data) {
    CFFile* file = MakeFile(kPanel, kBox, name, data);
    // EXPECT and not ASSERT, because a function that returns a value cannot use GoogleTest's fatal
    // checks.
    EXPECT_TRUE(Doc()->AddFile(file, false));
    return file;
  }
  // Looks the file up in the document, so it also reaches files that the scene writer made and for
  // which the test holds no pointer. Returns null when the name is not found.
  CFFile* Find(const char* name) {
    CFFiles* files = Doc()->FindDevice(kPanel, kBox)->GetFlashFiles();
    int index = -1;
    return files->FindByName(name, &index) ? files->GetFile(index) : nullptr;
  }
  void SelectFile(const char* name) {
    m_host->Select(FileSelection(kPanel, kBox, name));
    m_host->Paint();
  }
  COLORREF Pixel(int x, int y) {
    // Reads what is already on the screen without painting first, so the caller must have painted
    // the view.
    HDC dc = ::GetDC(View()->m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(View()->m_hWnd, dc);
    return c;
  }
  template <class Page>
  std::vector<CString> LinesOf(const char* name) {
    // The page is used without a view, so the text can be compared apart from drawing. A new page
    // each time also means that an option changed between two calls takes effect.
    Page page;
    const CFFile* file = Find(name);
    EXPECT_NE(file, nullptr) << name;
    // The failed EXPECT does not stop the function, so a missing file yields an empty list instead
    // of a null dereference.
    return file ? page.AllLines(*file) : std::vector<CString>();
  }
  // Scenes written through the DMX editor's own writer.
  void MakeScenes() {
    // The index has to exist before it can be loaded; the scenes are then added to the loaded
    // index, and the last call writes them out.
    ASSERT_TRUE(CTPDMXIndexData::CreateSceneIndex(kPanel, kBox));
    CTPDMXIndexData index;
    ASSERT_TRUE(index.Load(kPanel, kBox));
    struct Recipe {
      int number;
      const char* name;
      int channels;
    } recipes[] = {{5, "Ten channels", 10}, {6, "Empty", 0}, {9, "Seven", 7}};
    // Ten, zero and seven channels give a listing with two full lines, one with none, and one
    // whose last line is short.
    for (const Recipe& r : recipes) {
      auto* scene = new CTPDMXScene;
      scene->SetNumber(r.number);
      scene->SetArea(2);
      // Gives preset 2 for scene 5, 3 for scene 6 and 2 for scene 9, as the expected listing
      // shows.
      scene->SetPreset(r.number % 4 + 1);
      scene->SetName(r.name);
      // Channels 3, 6, 9 and so on get levels 25, 50, 75. The listing shows level 25 as 10% and
      // level 250 as 100%, that is 2.5 steps to a percent.
      for (int c = 1; c <= r.channels; ++c) scene->SetLevel(c * 3, c * 25);
      ASSERT_TRUE(index.AddScene(scene));
    }
    ASSERT_TRUE(index.WriteSceneIndex());
  }

  OptionsScope m_options;
  ScriptedMessageBox m_boxes;
  std::unique_ptr<ViewHost> m_host;
};

TEST_F(ContentPageTest, FontListMarksTheDefaultAndNumbersRecordsForDevelopers) {
  Add("FONTENUMFID_", FontListBytes({{1, "ARIAL___FNT_"}, {12, "TIMES___FNT_"}}));
  const std::vector<CString> expected = {
      "Filename:: FONTENUMFID_",
      "Header ID:: FONTID",
      "Version::  0.01",
      "Number Fonts:: 2",
      "Font number= 1, Font Language= 1, Filename=ARIAL___FNT_ (default font)",
      "Font number=12, Font Language= 1, Filename=TIMES___FNT_",
  };
  EXPECT_EQ(LinesOf<CViewPageVeskFontEnum>("FONTENUMFID_"), expected);
  // Switches on the record prefix. It counts positions from zero and not font numbers, so font 12,
  // the second record, is #01.
  m_options.Get().SetTBA(0x4);
  const std::vector<CString> lines = LinesOf<CViewPageVeskFontEnum>("FONTENUMFID_");
  // The prefix goes into the existing lines, so the count stays at 6; the fatal check also guards
  // the indexing below.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "#00::Font number= 1, Font Language= 1, Filename=ARIAL___FNT_ (default font)");
  EXPECT_EQ(lines[5], "#01::Font number=12, Font Language= 1, Filename=TIMES___FNT_");
  // A file that cannot be read shows its name only.
  Add("BROKEN__FID_", {'F', 'O'});
  EXPECT_EQ(LinesOf<CViewPageVeskFontEnum>("BROKEN__FID_"), std::vector<CString>{"Filename:: BROKEN__FID_"});
}

TEST_F(ContentPageTest, SceneListingsGiveFiveEntriesALine) {
  MakeScenes();
  const std::vector<CString> scenes = LinesOf<CViewPageDMXScn>("SCENE001SCN_");
  const std::vector<CString> expected = {
      "Filename:: SCENE001SCN_",
      "Header ID:: SCENES",
      "Version::  0.01",
      "Number Scenes:: 3",
      "Scene Number:: 5, Area=2,Preset=2,Number Ch=10",
      "  3: 10%,  6: 20%,  9: 30%, 12: 40%, 15: 50%",
      " 18: 60%, 21: 70%, 24: 80%, 27: 90%, 30:100%",
      "Scene Number:: 6, Area=2,Preset=3,Number Ch=0",
      "Scene Number:: 9, Area=2,Preset=2,Number Ch=7",
      "  3: 10%,  6: 20%,  9: 30%, 12: 40%, 15: 50%",
      " 18: 60%, 21: 70%",
  };
  EXPECT_EQ(scenes, expected);
  // With this option the levels appear as stored, without a percent sign: 25 where the first
  // listing had 10%. The line count must not change.
  COptKRN::SetDMXLastOptions(0x8);
  const std::vector<CString> raw = LinesOf<CViewPageDMXScn>("SCENE001SCN_");
  ASSERT_EQ(raw.size(), expected.size());
  EXPECT_EQ(raw[5], "  3: 25,  6: 50,  9: 75, 12:100, 15:125");
  for (const CString& line : raw) EXPECT_EQ(line.Find('%'), -1) << line;

  // The names are in a file of their own, written by the same MakeScenes call, so the numbers 5, 6
  // and 9 must match the scene listing.
  const std::vector<CString> names = LinesOf<CViewPageDMXSnm>("SCENE001SNM_");
  const std::vector<CString> expectedNames = {
      "Filename:: SCENE001SNM_",       "Header String:: SCNAME",
      "Version::  0.01",               "Number Scene Names:: 3",
      "Scene Number:: 5, Name=\"Ten channels\"", "Scene Number:: 6, Name=\"Empty\"",
      "Scene Number:: 9, Name=\"Seven\"",
  };
  EXPECT_EQ(names, expectedNames);

  const std::vector<CString> index = LinesOf<CViewPageDMXSci>("SCENE001SCI_");
  // Four heading lines and one for each of the three scenes. Only the start of a scene's line is
  // compared; the rest is left open.
  ASSERT_EQ(index.size(), 7u);
  EXPECT_EQ(index[1], "Header ID:: SCNIDX");
  EXPECT_EQ(index[3], "Number Scenes:: 3");
  EXPECT_EQ(index[4].Left(22), "ScnNum=5,ScnFNum=1,Scn");
  EXPECT_EQ(index[6].Left(9), "ScnNum=9,");
}

TEST_F(ContentPageTest, AListingSizesTheViewBeforeItWritesTheLines) {
  Add("FONTENUMFID_", FontListBytes({{1, "ARIAL___FNT_"}, {2, "TIMES___FNT_"}, {3, "COUR____FNT_"}}));
  // A size the listing would not choose, so that the totals checked below can only come from its
  // own sizing.
  View()->SetScrollSizes(MM_TEXT_SCROLL, SIZE{100, 100});
  SelectFile("FONTENUMFID_");
  CClientDC dc(View());
  CFont font;
  // The same font as the listing's, so the expected size follows from the machine's real metrics
  // and not from fixed pixel counts.
  MakeListingFont(&font);
  dc.SelectObject(&font);
  const SIZE m = dc.GetTextExtent("M", 1);
  EXPECT_EQ(View()->GetTotalSize().cx, 62 * m.cx + 1);
  // Three fonts and four heading lines (name, header ID, version, count) make 7 lines of text,
  // plus one pixel.
  EXPECT_EQ(View()->GetTotalSize().cy, (3 + 4) * m.cy + 1);
}

// A listing longer than the view scrolls by its lines of text under the
// wheel, as many a notch as the desktop says.
TEST_F(ContentPageTest, AListingScrollsByItsLinesUnderTheWheel) {
  std::vector<std::pair<int, std::string>> fonts;
  // Starting from 101 keeps the number at three digits, so each name has the same 12 characters,
  // from FONT101_FNT_ to FONT160_FNT_.
  for (int i = 1; i <= 60; ++i) fonts.emplace_back(i, "FONT" + std::to_string(100 + i) + "_FNT_");
  Add("FONTENUMFID_", FontListBytes(fonts));
  SelectFile("FONTENUMFID_");
  m_host->Paint();
  CClientDC dc(View());
  CFont font;
  MakeListingFont(&font);
  dc.SelectObject(&font);
  const int h = dc.GetTextExtent("M", 1).cy;
  // The listing must be taller than the 560 pixel host, otherwise the wheel would have nowhere to
  // scroll.
  ASSERT_GT(View()->GetTotalSize().cy, 560);
  const int lines = static_cast<int>(GetWheelScrollLines());
  // The delta sits in the high word as a signed 16-bit value. The cast keeps its bits, so -120
  // travels as 65416 and is read back as a turn towards the user, which scrolls down.
  View()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(View()->GetScrollPosition().y, lines * h);
  // Painting a listing also sizes the view, and that must not send the scroll position back to the
  // top.
  m_host->Paint();
  EXPECT_EQ(View()->GetScrollPosition().y, lines * h) << "a repaint keeps the place";
}

TEST_F(ContentPageTest, APageIsSizedFirstThenDrawnWithItsBackdropCentred) {
  // A page whose backdrop is a fully lit 160 x 120 bitmap.
  CFFile* page = Add("PAGE0001PAG_", NewPageBytes());
  CTPPageEd editor;
  ASSERT_TRUE(editor.SetFile(page));
  ASSERT_TRUE(editor.SetBackdropName("BACK____BMP_", 0, 0));
  // Carries the page, now naming its backdrop, back to the file that the document shows.
  page->SetData(editor.Data().data(), static_cast<DWORD>(editor.Data().size()));
  std::vector<BYTE> back = PanelBitmapBytes(160, 120, 0);
  // The first 8 bytes stay as PanelBitmapBytes made them; only the data after them is overwritten.
  std::fill(back.begin() + 8, back.end(), 0x00);  // every pixel dark
  Add("BACK____BMP_", back);
  m_options.Get().SetZoom(2.0f);
  // Deliberately wrong, so that the first paint finds a size to correct.
  View()->SetScrollSizes(MM_TEXT_SCROLL, SIZE{300, 2000});

  // SelectFile would paint at once. Selecting without it lets the test take the paint count first
  // and then step through the paints one at a time.
  m_host->Select(FileSelection(kPanel, kBox, "PAGE0001PAG_"));
  const int paints = View()->PaintCount();
  View()->UpdateWindow();
  // The first paint only sized the view: the second one drew.
  EXPECT_EQ(View()->GetTotalSize().cx, 660);
  // The 320 x 240 page at zoom 2 is 640 x 480, and 10 pixels on each side make 660 x 500.
  EXPECT_EQ(View()->GetTotalSize().cy, 500);
  // UpdateWindow paints only when part of the window is invalid, so this second paint depends on
  // the first one having left the view to be redrawn.
  View()->UpdateWindow();
  EXPECT_GE(View()->PaintCount(), paints + 2);
  EXPECT_TRUE(View()->GetPageEditor().IsAttached());
  EXPECT_TRUE(View()->GetPageEditor().IsSameFile(page));
  const COLORREF white = RGB(255, 255, 255);
  // Origin (10, 10) + 2 * ((320 - 160) / 2, (240 - 120) / 2) = (170, 130).
  EXPECT_NE(Pixel(175, 135), white);
  // At zoom 2 the backdrop is 320 x 240 and covers x 170 to 489 and y 130 to 369. This point,
  // (485, 365), is just inside the far corner; the three white points lie to the left, above and
  // to the right.
  EXPECT_NE(Pixel(170 + 315, 130 + 235), white);
  EXPECT_EQ(Pixel(160, 135), white);
  EXPECT_EQ(Pixel(175, 120), white);
  EXPECT_EQ(Pixel(170 + 330, 135), white);
  // The screen's red outline just outside 640 x 480.
  EXPECT_EQ(Pixel(9, 200), RGB(255, 0, 0));
  // The page covers x 10 to 649, so the outline stands at x 9 and x 650.
  EXPECT_EQ(Pixel(10 + 640, 200), RGB(255, 0, 0));
}

TEST_F(ContentPageTest, ABitmapIsDrawnAtTheOriginAndAFileNotReadSaysSo) {
  std::vector<BYTE> lit = PanelBitmapBytes(32, 8, 0);
  std::fill(lit.begin() + 8, lit.end(), 0x00);
  Add("LOGO____BMP_", lit);
  SelectFile("LOGO____BMP_");
  m_host->Paint();
  EXPECT_NE(dynamic_cast<CViewPageVeskBMP*>(View()->GetViewPage()), nullptr);
  // The 32 x 8 bitmap starts at (10, 10) and ends before x 42, so (12, 12) is inside and (52, 12)
  // is past its right edge.
  EXPECT_NE(Pixel(12, 12), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(12 + 40, 12), RGB(255, 255, 255));
  // The file exists but holds no bytes, which the view reports as not uploaded instead of drawing
  // an empty bitmap.
  Add("EMPTY___BMP_", {});
  SelectFile("EMPTY___BMP_");
  EXPECT_EQ(View()->GetRememberedDisplayType(), kDisplayNotUploaded);
}

TEST_F(ContentPageTest, FontHeaderAndGlyphLines) {
  CTPLCDFont font;
  const std::vector<BYTE> bytes = FixedFontBytes();
  // Loaded straight from bytes, so the header and glyph lines are checked without a document or a
  // view.
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size()));
  const std::vector<CString> header = CViewPageVeskFont::HeaderLines(font);
  ASSERT_GE(header.size(), 9u);
  EXPECT_EQ(header[0], "Font Data");
  EXPECT_EQ(header[1], "Flags=0");
  EXPECT_EQ(header[2], "BBxs=5,BBys=7,BBxb=0,BByb=0");
  EXPECT_EQ(header[3], "BMSize=5");
  // The last header line gives the range in decimal and hex: 65 to 67 is A to C. The lines between
  // the fourth and this one are not compared.
  EXPECT_EQ(header.back(), "Range 1, 1st=65, last=67, 1st=0x41, last=0x43");
  CString line;
  ASSERT_TRUE(CViewPageVeskFont::GlyphLine(font, 'A', &line));
  EXPECT_EQ(line.Left(30), "Char=65(41hex),\"A\", 74, Inx=00");
  EXPECT_NE(line.Find("w=5, h=7, bbx=0, bby=0"), -1) << line;
  // 'Z' is 90, outside the range 65 to 67, so there is no line to give.
  EXPECT_FALSE(CViewPageVeskFont::GlyphLine(font, 'Z', &line));

  Add("SMALL___FNT_", bytes);
  SelectFile("SMALL___FNT_");
  m_host->Paint();
  // Graphic mode: a table of 32 x 8 cells of (7 + 2) x (9 + 2) at zoom 1.
  EXPECT_EQ(View()->GetTotalSize().cx, 32 * 7);
  // A cell is the 5 x 7 glyph box plus 2 each way, so 7 x 9, and the whole table measures 224 x
  // 72.
  EXPECT_EQ(View()->GetTotalSize().cy, 8 * 9);
}

TEST_F(ContentPageTest, MessagesNameTheDeviceOrThatNothingIsThere) {
  // Painted before anything is selected, which must give the page for no object.
  m_host->Paint();
  EXPECT_NE(dynamic_cast<CViewPageNoObj*>(View()->GetViewPage()), nullptr);
  Add("PAGE0001PAG_", NewPageBytes());
  // 11 is the length of "Foyer panel" without its terminator.
  Doc()->FindDevice(kPanel, kBox)->SetName("Foyer panel", 11);
  m_host->Select(DeviceSelection(kPanel, kBox, "Foyer panel"));
  m_host->Paint();
  auto* device = dynamic_cast<CViewPageDeviceSelected*>(View()->GetViewPage());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetText(), "Foyer panel");
  // The same device with an empty name in the selection. The message follows the selection,
  // although the device itself is still called "Foyer panel" and holds a file.
  m_host->Select(DeviceSelection(kPanel, kBox, ""));
  m_host->Paint();
  // Asked for again, because a new selection may have replaced the page the old pointer meant.
  device = dynamic_cast<CViewPageDeviceSelected*>(View()->GetViewPage());
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetText(), "Empty Project");
  // The text stands in the middle of the view.
  CRect client;
  View()->GetClientRect(&client);
  // Looks for one pixel that is not white in a 60 x 16 box around the centre and stops at the
  // first. The exact glyph shapes depend on the font, so no single point is tested.
  bool inked = false;
  for (int x = client.Width() / 2 - 30; x < client.Width() / 2 + 30 && !inked; ++x)
    for (int y = client.Height() / 2 - 8; y < client.Height() / 2 + 8 && !inked; ++y)
      inked = Pixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(inked);
}

}  // namespace
