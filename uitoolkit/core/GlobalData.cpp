/*
 * Fills one process-wide settings object from the system. The constructor sets the version flags,
 * then InitResources reads colours, metrics and fonts, loads the cursors and checks the common
 * controls version. The update methods can run again and overwrite their earlier results. Fonts
 * and cursors hold system handles, so UpdateFontsFrom, SetInterfaceFont and LoadSysCursors free
 * the old ones before they make new ones.
 */
#include "uitoolkit/core/GlobalData.h"

#include <cstring>

#include "platform/base/MessageBox.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SystemTables.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/core/ColorValue.h"
#include "uitoolkit/core/OSVersion.h"
#include "uitoolkit/core/ToolkitCursors.h"
#include "uitoolkit/core/ToolkitResources.h"

namespace {

COLORREF Blend(COLORREF a, COLORREF b, int percent) { return CKTColorValue(a).BlendWith(b, percent); }

void SetFace(LOGFONT* lf, const char* face) {
  // Clearing the whole field and copying at most LF_FACESIZE - 1 characters keeps the name
  // zero-terminated, even when a long one is cut.
  std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
  std::strncpy(lf->lfFaceName, face, LF_FACESIZE - 1);
}

}  // namespace

CKTGlobalData& KTGlobalData() {
  // Nothing the constructor calls may come back to this function, because the static object is
  // still being built then.
  static CKTGlobalData data;
  return data;
}

CKTGlobalData::CKTGlobalData() {
  const OSVERSIONINFO& v = *GetOSVersionInfo();
  m_bWin95 = IsWin95(v);
  m_bWin98 = IsWin98(v);
  m_bWinNT4 = IsWinNT4(v);
  m_bWin2000 = IsWin2000(v);
  m_bWinXP = IsWinXP(v);
  InitResources(nullptr);
}

CKTGlobalData::~CKTGlobalData() {
  DeleteFonts();
  FreeSysCursors();
}

void CKTGlobalData::InitResources(HINSTANCE resources) {
  // The module is settled first, because LoadSysCursors below takes the toolkit's cursors from it.
  m_hResModule = resources ? resources : AfxGetInstanceHandle();
  AddToolkitResources(m_hResModule);
  UpdateSysColors();
  UpdateSysMetrics();
  UpdateFonts();
  LoadSysCursors();
  GetComCtlVersion();
  // An undetermined version is still -1 in the member, so it brings up the message as well.
  if (m_nComCtlVersion < kMinComCtlVersion) {
    const int answer = MessageBox(nullptr,
                                  "This program needs the common controls library (comctl32.dll) version 4.72 "
                                  "or higher.\nThe application will now end.",
                                  "Common Controls", MB_ICONERROR | MB_ABORTRETRYIGNORE);
    // This only queues WM_QUIT; the function still returns normally. Retry and Ignore carry on
    // without further action.
    if (answer == IDABORT) PostQuitMessage(0);
  }
}

bool CKTGlobalData::IsLightColor(COLORREF c) {
  // The weights add up to 1000, so white gives 255000. A grey of 148 gives exactly 148000 and is
  // not light, while 149 is.
  return 299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) > 148000;
}

void CKTGlobalData::UpdateSysColors() {
  m_clrBtnFace = GetSysColor(COLOR_BTNFACE);
  m_clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
  m_clr3DDkShadow = GetSysColor(COLOR_3DDKSHADOW);
  m_clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrBtnText = GetSysColor(COLOR_BTNTEXT);
  m_clrGrayText = GetSysColor(COLOR_GRAYTEXT);
  m_clrHighlight = GetSysColor(COLOR_HIGHLIGHT);
  m_clrHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_clrMenu = GetSysColor(COLOR_MENU);
  m_clrMenuText = GetSysColor(COLOR_MENUTEXT);
  m_clrWindow = GetSysColor(COLOR_WINDOW);
  m_clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
  m_clrWindowText = GetSysColor(COLOR_WINDOWTEXT);
  m_clrActiveCaption = GetSysColor(COLOR_ACTIVECAPTION);
  m_clrInactiveCaption = GetSysColor(COLOR_INACTIVECAPTION);
  m_clrGradActiveCaption = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
  m_clrGradInactiveCaption = GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
  m_clrCaptionText = GetSysColor(COLOR_CAPTIONTEXT);
  m_clrInactiveCaptionText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);

  // Comes before the palette, since m_clrFlatChecked is blended from it.
  m_clrBtnLight = CKTColorValue(m_clrBtnFace) + 18;

  const COLORREF face = m_clrBtnFace;
  const COLORREF shadow = m_clrBtnShadow;
  const COLORREF window = m_clrWindow;
  const COLORREF highlight = m_clrHighlight;
  const COLORREF black = RGB(0, 0, 0);
  m_clrFlatMenuBack = Blend(window, face, 14);
  m_clrFlatFace = Blend(face, window, 17);
  m_clrFlatFaceShade = Blend(face, shadow, 10);
  m_clrFlatFaceDark = Blend(Blend(face, black, 33), window, 30);
  m_clrFlatBorder = Blend(shadow, black, 20);
  m_clrFlatShadowLight = Blend(shadow, window, 25);
  m_clrFlatHot = Blend(window, highlight, 30);
  m_clrFlatChecked = Blend(Blend(m_clrBtnLight, highlight, 20), window, 39);
  m_clrFlatPressed = Blend(window, highlight, 50);
  m_clrFlatFaceLight = CKTColorValue(face) + 30;
  // The text colour depends on how light the pressed background came out, so m_clrFlatPressed must
  // be set by now.
  m_clrFlatPressedText = IsLightColor(m_clrFlatPressed) ? m_clrMenuText : m_clrHighlightText;
}

void CKTGlobalData::UpdateSysMetrics() {
  m_cxSmIcon = GetSystemMetrics(SM_CXSMICON);
  m_cySmIcon = GetSystemMetrics(SM_CYSMICON);
  m_cxHThumb = GetSystemMetrics(SM_CXHTHUMB);
  m_cyVThumb = GetSystemMetrics(SM_CYVTHUMB);
  m_cyMenu = GetSystemMetrics(SM_CYMENU);
}

int CKTGlobalData::IsTahomaFamily(const LOGFONT* font, const TEXTMETRIC* /*metrics*/, DWORD /*fontType*/,
                                  LPARAM /*lParam*/) {
  // A nonzero result lets the enumeration go on. The comparison is case-sensitive.
  return std::strcmp(font->lfFaceName, "Tahoma");
}

void CKTGlobalData::UpdateFonts() {
  NONCLIENTMETRICS metrics;
  // The system reads cbSize to learn which layout of the record it is given, so it is set before
  // the call.
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  UpdateFontsFrom(metrics.lfMenuFont);
}

void CKTGlobalData::UpdateFontsFrom(LOGFONT lf) {
  DeleteFonts();
  // Character sets with this bit set, such as SYMBOL_CHARSET (2), keep the face they came with.
  if ((lf.lfCharSet & 2) == 0) {
    // Only the face in question is enumerated: each face enumerated is
    // measured, and the others would load font files nothing else needs yet.
    LOGFONT tahoma;
    tahoma.lfCharSet = DEFAULT_CHARSET;
    SetFace(&tahoma, "Tahoma");
    // Any DC of the screen knows its fonts; a memory one needs no picture of the screen.
    HDC screen = CreateCompatibleDC(nullptr);
    // The call returns the callback's last result, so 0 means that the search stopped at Tahoma.
    const int found = EnumFontFamiliesEx(screen, &tahoma, &CKTGlobalData::IsTahomaFamily, 0, 0);
    DeleteDC(screen);
    if (found == 0) SetFace(&lf, "Tahoma");
  }
  lf.lfWeight = FW_BOLD;
  m_fontBold.CreateFontIndirect(&lf);
  lf.lfWeight = FW_NORMAL;
  m_font.CreateFontIndirect(&lf);
  lf.lfUnderline = TRUE;
  m_fontULine.CreateFontIndirect(&lf);
  lf.lfUnderline = FALSE;
  // The upright fonts already exist and keep their face; only the rotated set changes to Arial
  // when the face is not Tahoma.
  if (CString(lf.lfFaceName).CompareNoCase("Tahoma") != 0) SetFace(&lf, "Arial");
  CreateRotatedFonts(&lf);
}

void CKTGlobalData::SetInterfaceFont(CFont* font) {
  LOGFONT lf;
  // The description is read before DeleteFonts, so `font` may be one of this object's own fonts. A
  // null or unreadable font leaves the current set in place.
  if (!font || font->GetObject(sizeof lf, &lf) == 0) return;
  DeleteFonts();
  lf.lfWeight = FW_BOLD;
  m_fontBold.CreateFontIndirect(&lf);
  lf.lfWeight = FW_NORMAL;
  m_font.CreateFontIndirect(&lf);
  lf.lfUnderline = TRUE;
  m_fontULine.CreateFontIndirect(&lf);
  // Unlike UpdateFontsFrom, this keeps the given face for the rotated fonts too.
  CreateRotatedFonts(&lf);
}

// Changes the caller's record and leaves it bold and turned by 270 degrees, so callers use it as
// their last step. It deletes nothing: the old fonts must be gone already.
void CKTGlobalData::CreateRotatedFonts(LOGFONT* lf) {
  lf->lfUnderline = FALSE;
  lf->lfWeight = FW_NORMAL;
  m_fontHorz.CreateFontIndirect(lf);
  // The angles are in tenths of a degree, counterclockwise: 900 is a quarter turn, with text
  // running upwards, and 2700 makes it run downwards.
  lf->lfEscapement = lf->lfOrientation = 900;
  m_fontVert90.CreateFontIndirect(lf);
  lf->lfWeight = FW_BOLD;
  m_fontVert90Bold.CreateFontIndirect(lf);
  lf->lfWeight = FW_NORMAL;
  lf->lfEscapement = lf->lfOrientation = 2700;
  m_fontVert270.CreateFontIndirect(lf);
  lf->lfWeight = FW_BOLD;
  m_fontVert270Bold.CreateFontIndirect(lf);
}

void CKTGlobalData::DeleteFonts() {
  // Only the font handles go. The CFont members stay, so pointers to them remain usable once new
  // fonts are made.
  for (CFont* f : {&m_font, &m_fontBold, &m_fontULine, &m_fontHorz, &m_fontVert90, &m_fontVert90Bold,
                   &m_fontVert270, &m_fontVert270Bold})
    f->DeleteObject();
}

void CKTGlobalData::LoadSysCursors() {
  // Lets the method run again, as InitResources does, without leaking the earlier cursors.
  FreeSysCursors();
  m_hcurDragCopy = LoadToolkitCursor(m_hResModule, kIdcDragCopy);
  m_hcurDragMove = LoadToolkitCursor(m_hResModule, kIdcDragMove);
  m_hcurDragNone = LoadToolkitCursor(m_hResModule, kIdcDragNone);
  m_hcurHand = LoadToolkitCursor(m_hResModule, kIdcHand);
  m_hcurHandNone = LoadToolkitCursor(m_hResModule, kIdcHandNone);
  m_hcurSplitHorz = LoadToolkitCursor(m_hResModule, kIdcSplitHorz);
  m_hcurSplitVert = LoadToolkitCursor(m_hResModule, kIdcSplitVert);
  m_hcurMove = LoadCursor(nullptr, IDC_SIZEALL);
}

void CKTGlobalData::FreeSysCursors() {
  for (HCURSOR* c : {&m_hcurDragCopy, &m_hcurDragMove, &m_hcurDragNone, &m_hcurHand, &m_hcurHandNone,
                     &m_hcurSplitHorz, &m_hcurSplitVert}) {
    // Each handle is cleared once destroyed, so a second call finds nothing to destroy.
    if (*c) DestroyCursor(*c);
    *c = nullptr;
  }
  m_hcurMove = nullptr;  // a shared system cursor: never destroyed
}

int CKTGlobalData::GetComCtlVersion() {
  if (m_nComCtlVersion != -1) return m_nComCtlVersion;
  const DWORD version = GetCommonControlsVersion();
  // Major goes into the high word and minor into the low one: 4.72 becomes 0x00040048.
  if (version != 0) m_nComCtlVersion = static_cast<int>((HIWORD(version) << 16) | LOWORD(version));
  // Callers get 0 for an unknown version, but the member stays -1, so the next call asks again.
  return m_nComCtlVersion == -1 ? 0 : m_nComCtlVersion;
}
