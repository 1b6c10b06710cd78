/*
 * These tests cover the toolkit's shared data (derived colours, fonts, the common controls version
 * check, cursors) and the helpers that tell Windows versions apart. They work on the one global
 * ktAfxData: a test changes an input, calls the matching update method and compares the members
 * with fixed results. Since that object outlives each test, the fixture restores the colours
 * afterwards, and tests that touch fonts or the version number put those back themselves. The
 * version helpers are fed hand-filled records instead, so they do not depend on the system the
 * tests run on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "tests/support/ScriptedMessageBox.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/OSVersion.h"
#include "uitoolkit/core/ToolkitCursors.h"

namespace {

class GlobalDataTest : public ::testing::Test {
 protected:
  // The tables are reset first, so that the recomputation reads the standard colours and not the
  // test's. Fonts are not rebuilt here.
  void TearDown() override {
    ResetSystemTables();
    ktAfxData->UpdateSysColors();
  }
  // Sets only the four system colours the palette tests vary. Callers follow it with
  // UpdateSysColors(), which brings the new values into the palette.
  static void SetScheme(COLORREF face, COLORREF shadow, COLORREF window, COLORREF highlight) {
    const INT indices[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_WINDOW, COLOR_HIGHLIGHT};
    const COLORREF colors[] = {face, shadow, window, highlight};
    SetSysColors(4, indices, colors);
  }
  static LOGFONT FontOf(const CFont& font) {
    LOGFONT lf;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a LOGFONT.
    EXPECT_NE(font.GetObject(sizeof lf, &lf), 0);
    return lf;
  }
};

TEST_F(GlobalDataTest, FlatPaletteFollowsTheScheme) {
  SetScheme(RGB(212, 208, 200), RGB(128, 128, 128), RGB(255, 255, 255), RGB(10, 36, 106));
  CKTGlobalData& d = *ktAfxData;
  d.UpdateSysColors();
  // Some results can be checked by hand: the light button colour is the face plus 18 in each
  // channel (212 + 18 = 230) and the light face is the face plus 30. The hot colour agrees with
  // three tenths highlight and seven tenths window, rounded down: 3 + 178.5 gives 181. The pressed
  // colour agrees with half of each: 5 + 127.5 gives 132.
  const struct {
    const char* name;
    COLORREF actual;
    COLORREF expected;
  } cases[] = {
      {"btn light", d.m_clrBtnLight, RGB(230, 226, 218)},
      {"flat face", d.m_clrFlatFace, RGB(219, 215, 209)},
      {"face shade", d.m_clrFlatFaceShade, RGB(203, 200, 192)},
      {"border", d.m_clrFlatBorder, RGB(102, 102, 102)},
      {"menu back", d.m_clrFlatMenuBack, RGB(248, 248, 247)},
      {"face dark", d.m_clrFlatFaceDark, RGB(175, 173, 170)},
      {"shadow light", d.m_clrFlatShadowLight, RGB(159, 159, 159)},
      {"face light", d.m_clrFlatFaceLight, RGB(242, 238, 230)},
      {"hot", d.m_clrFlatHot, RGB(181, 189, 210)},
      {"pressed", d.m_clrFlatPressed, RGB(132, 145, 180)},
      {"checked", d.m_clrFlatChecked, RGB(212, 214, 218)},
      {"pressed text", d.m_clrFlatPressedText, d.m_clrHighlightText},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

  // A white face saturates rather than wrapping.
  SetScheme(RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 255, 255), RGB(10, 36, 106));
  d.UpdateSysColors();
  // 255 + 18 is 273, which would wrap to 17 in a byte.
  EXPECT_EQ(d.m_clrBtnLight, RGB(255, 255, 255));
  EXPECT_EQ(d.m_clrFlatFaceLight, RGB(255, 255, 255));

  // A light pressed fill takes the menu text colour.
  SetScheme(RGB(212, 208, 200), RGB(128, 128, 128), RGB(255, 255, 255), RGB(250, 250, 250));
  d.UpdateSysColors();
  // Highlight 250 and window 255 mix to about 252, clearly light. In the first scheme the pressed
  // fill (132, 145, 180) weighs 145 103, just below the limit of 148 000, and so took the
  // highlight text colour.
  EXPECT_EQ(d.m_clrFlatPressedText, d.m_clrMenuText);
}

TEST_F(GlobalDataTest, LightnessBoundaryCountsAsDark) {
  // 299 * 148 + 587 * 148 + 114 * 148 = 148 000 exactly.
  EXPECT_FALSE(CKTGlobalData::IsLightColor(RGB(148, 148, 148)));
  // One more step of red adds 299 and passes the limit, so the comparison is strict.
  EXPECT_TRUE(CKTGlobalData::IsLightColor(RGB(149, 148, 148)));
}

TEST_F(GlobalDataTest, ColourChangesLeaveTheFontsAlone) {
  CKTGlobalData& d = *ktAfxData;
  // The handle is compared, not the font's description, because a rebuilt font could look the same
  // and still leave windows with a dead handle.
  HGDIOBJ font = d.m_font.GetSafeHandle();
  SetScheme(RGB(0, 0, 80), RGB(0, 0, 40), RGB(0, 0, 0), RGB(200, 0, 0));
  d.UpdateSysColors();
  EXPECT_EQ(d.m_clrBtnFace, RGB(0, 0, 80));
  EXPECT_EQ(d.m_font.GetSafeHandle(), font);
}

TEST_F(GlobalDataTest, FontsComeFromTheMenuFont) {
  CKTGlobalData& d = *ktAfxData;
  LOGFONT menu;
  menu.lfHeight = -13;
  std::strcpy(menu.lfFaceName, "Times New Roman");
  d.UpdateFontsFrom(menu);
  // Tahoma is installed: every font takes it, at the menu font's size.
  for (const CFont* f : {&d.m_font, &d.m_fontBold, &d.m_fontULine, &d.m_fontHorz, &d.m_fontVert90,
                         &d.m_fontVert90Bold, &d.m_fontVert270, &d.m_fontVert270Bold}) {
    LOGFONT lf = FontOf(*f);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    EXPECT_EQ(lf.lfHeight, -13);
  }
  EXPECT_EQ(FontOf(d.m_fontBold).lfWeight, FW_BOLD);
  EXPECT_EQ(FontOf(d.m_font).lfWeight, FW_NORMAL);
  EXPECT_TRUE(FontOf(d.m_fontULine).lfUnderline);
  EXPECT_FALSE(FontOf(d.m_fontHorz).lfUnderline);
  // Escapement and orientation count in tenths of a degree, so 900 is a quarter turn.
  EXPECT_EQ(FontOf(d.m_fontVert90).lfEscapement, 900);
  EXPECT_EQ(FontOf(d.m_fontVert90Bold).lfWeight, FW_BOLD);
  EXPECT_EQ(FontOf(d.m_fontVert270).lfOrientation, 2700);
  EXPECT_EQ(FontOf(d.m_fontVert270Bold).lfWeight, FW_BOLD);

  // Bit 1 of the character set skips the search: the face stays for the
  // first three, and the rotatable ones fall back to Arial.
  menu.lfCharSet = SYMBOL_CHARSET;
  // SYMBOL_CHARSET has the value 2, which is bit 1 alone.
  d.UpdateFontsFrom(menu);
  EXPECT_STREQ(FontOf(d.m_font).lfFaceName, "Times New Roman");
  EXPECT_STREQ(FontOf(d.m_fontULine).lfFaceName, "Times New Roman");
  EXPECT_STREQ(FontOf(d.m_fontHorz).lfFaceName, "Arial");
  EXPECT_STREQ(FontOf(d.m_fontVert270Bold).lfFaceName, "Arial");

  // A menu font already in a Tahoma of other letter case keeps it for the rotated ones too.
  std::strcpy(menu.lfFaceName, "tahoma");
  // The character set is still SYMBOL_CHARSET, so no search runs. The rotated fonts would get
  // Arial here if the face were compared with regard to case.
  d.UpdateFontsFrom(menu);
  EXPECT_STREQ(FontOf(d.m_fontVert90).lfFaceName, "tahoma");

  // Goes back to the fonts of the normal update, because TearDown() recomputes only colours.
  d.UpdateFonts();
  EXPECT_STREQ(FontOf(d.m_font).lfFaceName, "Tahoma");
}

TEST_F(GlobalDataTest, CommonControlsVersionIsChecked) {
  CKTGlobalData& d = *ktAfxData;
  EXPECT_GE(d.GetComCtlVersion(), CKTGlobalData::kMinComCtlVersion);
  const int saved = d.m_nComCtlVersion;
  // The major version is in the high word and the minor in the low one: 0x00040047 is 4.71,
  // 0x00040048 is 4.72 and 0x00050051 is 5.81. The minimum itself passes without a box.
  const struct {
    int version;
    bool box;
  } cases[] = {{0x00040047, true}, {0x00040048, false}, {0x00050051, false}};
  for (const auto& c : cases) {
    ScriptedMessageBox boxes;
    boxes.Answer({IDIGNORE});
    // InitResources() judges the stored number, so overwriting the member is enough to imitate an
    // older library.
    d.m_nComCtlVersion = c.version;
    d.InitResources();
    EXPECT_EQ(boxes.Count(), c.box ? 1U : 0U) << std::hex << c.version;
    if (c.box) {
      EXPECT_NE(boxes.Last().text.Find("4.72"), -1);
      EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_ICONERROR | MB_ABORTRETRYIGNORE));
    }
  }
  // Abort ends the message loop at its next turn.
  {
    ScriptedMessageBox boxes;
    boxes.Answer({IDABORT});
    d.m_nComCtlVersion = 0x00040047;
    d.InitResources();
    MSG m;
    bool quit = false;
    // PeekMessage returns WM_QUIT like any other message, and removing it keeps the quit request
    // from reaching a later test.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
  }
  d.m_nComCtlVersion = saved;
}

TEST_F(GlobalDataTest, CursorsAndMetrics) {
  CKTGlobalData& d = *ktAfxData;
  d.LoadSysCursors();
  for (HCURSOR c : {d.m_hcurDragCopy, d.m_hcurDragMove, d.m_hcurDragNone, d.m_hcurHand, d.m_hcurHandNone,
                    d.m_hcurSplitHorz, d.m_hcurSplitVert})
    EXPECT_NE(c, nullptr);
  EXPECT_EQ(d.m_hcurMove, LoadCursor(nullptr, IDC_SIZEALL));
  ICONINFO info;
  // GetIconInfo creates two bitmaps that belong to the caller, which is why both are deleted
  // below.
  ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(d.m_hcurSplitHorz), &info));
  EXPECT_EQ(info.xHotspot, 16U);
  EXPECT_EQ(info.yHotspot, 16U);
  // Mask and picture of the left-right split: the screen shows through the
  // corner, the left bar is black, and a white rim runs down its left side.
  {
    // A cursor is drawn by combining the screen with the mask by AND, then with the picture by
    // XOR. White mask and black picture leave the screen as it is; a black mask shows the
    // picture's own colour.
    const struct {
      int x, y;
      COLORREF mask, picture;
    } probes[] = {{0, 0, RGB(255, 255, 255), RGB(0, 0, 0)},
                  {14, 10, RGB(0, 0, 0), RGB(0, 0, 0)},
                  {13, 10, RGB(0, 0, 0), RGB(255, 255, 255)}};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmMask);
    for (const auto& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.mask) << p.x << "," << p.y;
    SelectObject(dc, info.hbmColor);
    for (const auto& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.picture) << p.x << "," << p.y;
    // The second SelectObject returned the mask, so the DC's original bitmap is still the one
    // saved by the first call.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_EQ(LoadToolkitCursor(nullptr, 4516), nullptr);
  EXPECT_EQ(d.m_cyMenu, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(d.m_cxSmIcon, GetSystemMetrics(SM_CXSMICON));
}

TEST(OSVersion, VersionTests) {
  // Platform 1 is the Windows 95 family and 2 is NT. The exact tests match one version each, while
  // the "or later" tests also accept 6.1, which no exact test knows.
  const struct {
    DWORD platform, major, minor;
    bool w95, w98, nt4, w2000, xp, from2000, fromXP;
  } cases[] = {
      {1, 4, 0, true, false, false, false, false, false, false},
      {1, 4, 10, false, true, false, false, false, false, false},
      {2, 4, 0, false, false, true, false, false, false, false},
      {2, 5, 0, false, false, false, true, false, true, false},
      {2, 5, 1, false, false, false, false, true, true, true},
      {2, 6, 1, false, false, false, false, false, true, true},
  };
  for (const auto& c : cases) {
    OSVERSIONINFO v;
    v.dwPlatformId = c.platform;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    EXPECT_EQ(IsWin95(v), c.w95);
    EXPECT_EQ(IsWin98(v), c.w98);
    EXPECT_EQ(IsWinNT4(v), c.nt4);
    EXPECT_EQ(IsWin2000(v), c.w2000);
    EXPECT_EQ(IsWinXP(v), c.xp);
    EXPECT_EQ(IsWin2000OrLater(v), c.from2000);
    EXPECT_EQ(IsWinXPOrLater(v), c.fromXP);
  }
  const OSVERSIONINFO* info = GetOSVersionInfo();
  // The same pointer both times means one shared record, which callers must not free.
  EXPECT_EQ(info, GetOSVersionInfo());
  // Five DWORDs make 20 bytes and the 128-character service pack text makes 148.
  EXPECT_EQ(info->dwOSVersionInfoSize, 148U);
  OSVERSIONINFO mine;
  // An impossible version, so the comparison below proves the record was overwritten.
  mine.dwMajorVersion = 99;
  EXPECT_EQ(FillOSVersionInfo(&mine), &mine);
  EXPECT_EQ(mine.dwMajorVersion, info->dwMajorVersion);
}

}  // namespace
