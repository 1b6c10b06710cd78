// The toolkit's shared settings: system colours and the flat-look palette
// derived from them, fonts made from the system's menu font, cursors,
// metrics, the system-version flags and the switches that choose the
// toolkit's look. Drawing code reads these members and never asks the system
// itself; they change only on the system notifications the frame passes on.
#pragma once

#include "platform/base/String.h"
#include "platform/framework/GdiObject.h"
#include "platform/gdi/Gdi.h"

class CKTGlobalData {
 public:
  CKTGlobalData();
  virtual ~CKTGlobalData();
  CKTGlobalData(const CKTGlobalData&) = delete;
  CKTGlobalData& operator=(const CKTGlobalData&) = delete;

  // System colours.
  COLORREF m_clrBtnFace = 0;
  COLORREF m_clrBtnShadow = 0;
  COLORREF m_clr3DDkShadow = 0;
  COLORREF m_clrBtnHilite = 0;
  COLORREF m_clrBtnLight = 0;
  COLORREF m_clrBtnText = 0;
  COLORREF m_clrGrayText = 0;
  COLORREF m_clrHighlight = 0;
  COLORREF m_clrHighlightText = 0;
  COLORREF m_clrMenu = 0;
  COLORREF m_clrMenuText = 0;
  COLORREF m_clrWindow = 0;
  COLORREF m_clrWindowFrame = 0;
  COLORREF m_clrWindowText = 0;
  COLORREF m_clrActiveCaption = 0;
  COLORREF m_clrInactiveCaption = 0;
  COLORREF m_clrGradActiveCaption = 0;
  COLORREF m_clrGradInactiveCaption = 0;
  COLORREF m_clrCaptionText = 0;
  COLORREF m_clrInactiveCaptionText = 0;

  // The flat-look palette.
  COLORREF m_clrFlatFace = 0;
  COLORREF m_clrFlatFaceShade = 0;
  COLORREF m_clrFlatBorder = 0;
  COLORREF m_clrFlatMenuBack = 0;
  COLORREF m_clrFlatFaceDark = 0;
  COLORREF m_clrFlatShadowLight = 0;
  COLORREF m_clrFlatFaceLight = 0;
  COLORREF m_clrFlatHot = 0;
  COLORREF m_clrFlatPressed = 0;
  COLORREF m_clrFlatChecked = 0;
  COLORREF m_clrFlatPressedText = 0;

  // Cursors.
  HCURSOR m_hcurDragCopy = nullptr;
  HCURSOR m_hcurDragMove = nullptr;
  HCURSOR m_hcurDragNone = nullptr;
  HCURSOR m_hcurHand = nullptr;
  HCURSOR m_hcurHandNone = nullptr;
  HCURSOR m_hcurSplitHorz = nullptr;
  HCURSOR m_hcurSplitVert = nullptr;
  HCURSOR m_hcurMove = nullptr;

  // Metrics.
  int m_cxSmIcon = 0;
  int m_cySmIcon = 0;
  int m_cxHThumb = 0;
  int m_cyVThumb = 0;
  int m_cyMenu = 0;

  // Fonts.
  CFont m_font;
  CFont m_fontBold;
  CFont m_fontULine;
  CFont m_fontHorz;
  CFont m_fontVert90;
  CFont m_fontVert90Bold;
  CFont m_fontVert270;
  CFont m_fontVert270Bold;

  // System versions.
  BOOL m_bWin95 = FALSE;
  BOOL m_bWin98 = FALSE;
  BOOL m_bWinNT4 = FALSE;
  BOOL m_bWin2000 = FALSE;
  BOOL m_bWinXP = FALSE;

  // Look switches.
  BOOL m_bCoolMenus = FALSE;
  BOOL m_bFlatLook = FALSE;
  BOOL m_bMenuShadows = TRUE;
  BOOL m_bFullWindowDrag = TRUE;
  BOOL m_bBarMenus = TRUE;
  BOOL m_bDockBarMenus = TRUE;

  // (major << 16) | minor of the common controls, -1 until determined.
  int m_nComCtlVersion = -1;
  // When not empty, the profile store writes this INI file instead of the registry.
  CString m_strProfileFile;
  HINSTANCE m_hResModule = nullptr;

  void InitResources(HINSTANCE resources = nullptr);
  void UpdateSysColors();
  void UpdateSysMetrics();
  void UpdateFonts();
  // The fonts from a given menu font, with the face choices UpdateFonts makes.
  void UpdateFontsFrom(LOGFONT menuFont);
  void SetInterfaceFont(CFont* font);
  void CreateRotatedFonts(LOGFONT* lf);
  void LoadSysCursors();
  void FreeSysCursors();
  void DeleteFonts();
  int GetComCtlVersion();

  // The enumeration callback that looks for the "Tahoma" family: 0 (stop) on a match.
  static int IsTahomaFamily(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD fontType, LPARAM lParam);
  // Light when 299 r + 587 g + 114 b is above 148 000.
  static bool IsLightColor(COLORREF color);

  // The least common-controls version the toolkit works with (4.72).
  static constexpr int kMinComCtlVersion = 0x00040048;
};

// The one settings object, built on first use (after the host and the
// platform's tables exist) and destroyed at exit.
CKTGlobalData& KTGlobalData();

// `ktAfxData->m_clrBtnFace` reads the settings object.
struct CKTGlobalDataRef {
  CKTGlobalData* operator->() const { return &KTGlobalData(); }
  CKTGlobalData& operator*() const { return KTGlobalData(); }
};
inline constexpr CKTGlobalDataRef ktAfxData{};
